// Fuzz entry of the export loader: any bytes as a part file, loaded into the
// element list, merged and written as DXF and IGES. Nothing may crash, hang
// or grow without bound; a file that loads writes a complete drawing.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "exchange/cadwriter/LoadExp.h"
#include "platform/core/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (plat::TempFolder() / ("cadwriter_fuzz_" + std::to_string(::getpid()) + ".prt")).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    {
        cadwriter::CLoadExp job(path.c_str(), "fuzz.dxf");
        // Lower bounds keep one input quick: a small file may repeat its
        // shapes up to the shipped bound of millions of segments, more than
        // one input's time allows under the sanitizers.
        job.SetLoadLimits(200000, 400000);
        job.LoadPart();
        if (job.IsLoaded()) {
            job.MergeHalfCircles();
            std::FILE* out = std::tmpfile();
            if (out) {
                if (job.WriteDxf(out, 1, 0) != 1) __builtin_trap();
                job.WriteIges(out, 1, 0);
                std::fclose(out);
            }
        }
    }
    ::unlink(path.c_str());
    return 0;
}
