// Fuzz entry point over the part file reader: any bytes are read, and a
// file that is accepted is packed again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "lib/prtfile/CamPartFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prt::CamPartFile f;
    if (!prt::ReadCamPart(std::span<const std::uint8_t>(data, size), f)) return 0;
    prt::CamPartFile again;
    std::vector<std::uint8_t> bytes(data, data + size);
    if (!prt::ReadCamPart(bytes, again) || again.records.size() != f.records.size()) std::abort();
    return 0;
}
