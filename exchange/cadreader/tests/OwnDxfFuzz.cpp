// Fuzz entry point of the own DXF reader: any input is read to its end or
// refused; nothing may crash, hang, grow without bound or read outside its
// buffers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/geometry/GeomListPatterns.h"
#include "exchange/cadreader/geometry/PatternRecogniser.h"
#include "exchange/cadreader/readers/ImpDxf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One input file a process, removed as the process ends.
    static const struct InputFile {
        std::string path;
        ~InputFile() { std::remove(path.c_str()); }
    } input{(std::filesystem::temp_directory_path() / ("cadreader-owndxf-" + std::to_string(::getpid()))).string()};
    const std::string& path = input.path;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    cadreader::Impfile file;
    if (!file.Open(path.c_str())) return 0;
    cadreader::ImpDxf reader(&file, 0, 0);
    std::unique_ptr<floatgeom::GeomList> list(reader.Stores().list);
    std::unique_ptr<cadreader::ImpDrawing> drawing(reader.Stores().drawing);
    std::unique_ptr<cadreader::PatternRecogniser> patterns(reader.Stores().patterns);
    if (reader.Error()) return 0;
    try {
        // Every step reads at least one line; the bound only guards a step
        // that would not.
        for (std::size_t steps = 0; steps < size + 16 && !reader.Read(); ++steps) {
        }
    } catch (const cadreader::DxfFormatError&) {
        return 0;
    }
    cadreader::AppendGeomListToPatterns(*list, *patterns);
    return 0;
}
