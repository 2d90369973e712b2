// Fuzz entry point of the IGES reader: any bytes read as a drawing to the
// end, with every annotation wanted. Nothing may crash, hang, read outside
// its buffers or grow without bound.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "exchange/cadreader/readers/Impiges.h"
#include "exchange/cadreader/tests/IgesFixture.h"
#include "exchange/floatgeom/Tolerances.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One input file a process, removed as the process ends.
    static const struct InputFile {
        std::string path;
        ~InputFile() { std::remove(path.c_str()); }
    } input{(std::filesystem::temp_directory_path() / ("cadreader-iges-" + std::to_string(::getpid()))).string()};
    const std::string& path = input.path;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    floatgeom::ResetTolerances();
    cadreader::Impfile file;
    if (!file.Open(path.c_str())) return 0;
    cadreader::Impiges reader(&file, 1, 1);
    igesfixture::Taken taken;
    taken.From(reader.Stores());
    // A step converts one directory entry; there are at most 32768.
    for (int steps = 0; steps < 40000 && !reader.Read(); ++steps) {
    }
    return 0;
}
