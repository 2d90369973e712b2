// Fuzz entry point of the own CADL reader: any input is read to its end or
// refused, and the work file never stays behind.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/readers/ImpCadl.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteInput("cadl", data, size).string();
    cadreader::Impfile file;
    if (!file.Open(path.c_str())) return 0;
    std::string work;
    {
        cadreader::ImpCadl reader(&file, 1, 1);
        std::unique_ptr<floatgeom::GeomList> list(reader.Stores().list);
        std::unique_ptr<cadreader::ImpDrawing> drawing(reader.Stores().drawing);
        work = reader.WorkFile();
        if (!reader.Error())
            for (std::size_t steps = 0; steps < 2 * size + 64 && !reader.Read(); ++steps) {
            }
    }
    if (!work.empty() && std::filesystem::exists(work)) std::abort();
    return 0;
}
