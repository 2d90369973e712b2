// The material file reader on any bytes: no crash, no write past the table,
// no loop on a ")" without "(".
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "materials/gradebook/Material.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Material m;
    m.ParseBytes(reinterpret_cast<const char*>(data), size);
    if (m.BlockCount() > Material::kMaxBlocks || m.VWidthCount() > Material::kMaxVWidths) std::abort();
    for (int b = 0; b < m.BlockCount(); ++b)
        if (m.RowCount(b) > Material::kMaxRows) std::abort();
    // The lookups over whatever table came out.
    for (int b = 0; b < m.BlockCount(); ++b) {
        m.GetVsizebendDeduction(1.0, 8, b);
        m.GetAnglebendDeduction(1.5, 9, b);
    }
    return 0;
}
