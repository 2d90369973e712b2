// GeometryRecord: a point or vector of the GEOMETRY table: three doubles in a
// 3D model (24 bytes), two in a flat model (16 bytes), little-endian. Records
// are shared between elements by holder count (the store's trailer).
#pragma once

#include <cstdint>

#include "apps/sheetsolver/model/detail/Bytes.h"

class GeometryRecord {
public:
    static constexpr std::uint32_t SizeFor(int mode) { return mode == 4 ? 16u : 24u; }

    GeometryRecord() = default;
    GeometryRecord(double x, double y, double z = 0.0) : x(x), y(y), z(z) {}

    // Inline: every element read decodes two or three of them.
    void Encode(std::uint8_t* bytes, int mode) const {
        model_detail::PutF64(bytes, x);
        model_detail::PutF64(bytes + 8, y);
        if (mode != 4) model_detail::PutF64(bytes + 16, z);
    }
    static GeometryRecord Decode(const std::uint8_t* bytes, int mode) {
        return GeometryRecord(model_detail::GetF64(bytes), model_detail::GetF64(bytes + 8),
                              mode != 4 ? model_detail::GetF64(bytes + 16) : 0.0);
    }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
