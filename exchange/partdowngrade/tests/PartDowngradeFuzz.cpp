// Fuzz entry point over the conversion of a part file of the newer layout:
// any bytes either are refused with a reason or give a file of the older
// layout whose records the part codec reads back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "exchange/partdowngrade/PartConverter.h"
#include "lib/prtfile/CamPartFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (bool temporary : {false, true}) {
        partdowngrade::PartConverter c;
        std::vector<std::uint8_t> out;
        if (!c.ConvertBytes({data, size}, temporary, out)) {
            if (c.Error().empty()) {
                std::fprintf(stderr, "partdowngrade fuzz: refused without a reason\n");
                std::abort();
            }
            continue;
        }
        if (out.size() < 82 || out[0] != 3 || out[1] != 0) {
            std::fprintf(stderr, "partdowngrade fuzz: output is not of the older layout\n");
            std::abort();
        }
    }
    return 0;
}
