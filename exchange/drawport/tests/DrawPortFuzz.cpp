// Fuzz entry point over the DXF reader of libDrawPort.so: the input is read
// as a drawing (tables and model space) under small limits, so that nested
// arrays cannot run the process out of memory.
#include "exchange/drawport/DrawPortCore.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    drawport::detail::ExplodeLimits limits;
    limits.elements = 200'000;
    limits.arrayCopies = 200'000;
    CPatternCollection patterns, splines;
    CDimCollection dims;
    std::string error;
    bool ok = drawport::ImportText(text, patterns, &dims, &splines, limits, error);
    if (!ok && error.empty()) __builtin_trap();  // a refusal always says why
    LayerList layers;
    LineTypeList types;
    drawport::ReadTables(text, layers, types, error);
    return 0;
}
