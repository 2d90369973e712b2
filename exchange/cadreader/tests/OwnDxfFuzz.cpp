// Fuzz entry point of the own DXF reader: any input is read to its end or
// refused; nothing may crash, hang, grow without bound or read outside its
// buffers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/geometry/GeomListPatterns.h"
#include "exchange/cadreader/geometry/PatternRecogniser.h"
#include "exchange/cadreader/readers/ImpDxf.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteInput("owndxf", data, size).string();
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
