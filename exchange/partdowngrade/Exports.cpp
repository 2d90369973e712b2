// The library's one entry point, under its plain name.
#include <cstdint>

#include "exchange/partdowngrade/PartConverter.h"

extern "C" __attribute__((visibility("default"))) std::int16_t ConvertPartFrom52To51(const char* source,
                                                                                     const char* destination) {
    if (source == nullptr || destination == nullptr) return 0;
    try {
        partdowngrade::PartConverter converter;
        return converter.Convert(source, destination) ? 1 : 0;
    } catch (...) {
        // Out of memory on a part too large for the machine: no result but 0
        // may leave the library.
        return 0;
    }
}
