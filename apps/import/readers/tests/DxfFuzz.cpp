// Fuzz entry point over the DXF reader: the input is read as a drawing to
// its end and the result walked. Built into the seeded-mutation test here;
// the libFuzzer build links the same function.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "apps/import/readers/ImpDxf.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("dxf-fuzz-" + std::to_string(::getpid()))).string();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    imp::SetErrorReporter([](const char*, int, const std::string&, bool) {});
    {
        imp::Impfile file(path);
        imp::ImpDxf reader(&file, 1, 1);
        if (!reader.HasStatus()) {
            // Each step consumes at least one pair; the bound guards only
            // against a step that would not.
            for (std::size_t step = 0; step < size + 16 && !reader.Read(); ++step) {
            }
            auto list = reader.TakeGeometry();
            list->ComputeExtents(0);
        }
    }
    std::remove(path.c_str());
    imp::ClearImportFatal();
    imp::SetErrorReporter({});
    return 0;
}
