// Fuzz entry point over the CADL reader: the input is read as a drawing to
// its end and the result walked.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "apps/import/readers/ImpCadl.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"

extern "C" int CadlFuzzOne(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("cadl-fuzz-" + std::to_string(::getpid()))).string();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        imp::Impfile file(path);
        imp::ImpCadl reader(&file, 1, 1);
        if (!reader.HasStatus()) {
            for (std::size_t step = 0; step < size + 16 && !reader.Read(); ++step) {
            }
            if (auto list = reader.TakeGeometry()) list->ComputeExtents(0);
        }
    }
    std::remove(path.c_str());
    imp::ClearImportFatal();
    return 0;
}
