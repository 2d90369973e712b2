// Fuzz entry point of the IGES reader: any bytes read as a drawing to the
// end, with every annotation wanted. Nothing may crash, hang, read outside
// its buffers or grow without bound.

#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/cadreader/readers/Impiges.h"
#include "exchange/cadreader/tests/IgesFixture.h"
#include "exchange/floatgeom/Tolerances.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteInput("iges", data, size).string();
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
