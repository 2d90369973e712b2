// GeometryRecord: a point or vector of the GEOMETRY table: three doubles in a
// 3D model (24 bytes), two in a flat model (16 bytes), little-endian. Records
// are shared between elements by holder count (the store's trailer).
#pragma once

#include <cstdint>

class GeometryRecord {
public:
    static constexpr std::uint32_t SizeFor(int mode) { return mode == 4 ? 16u : 24u; }

    GeometryRecord() = default;
    GeometryRecord(double x, double y, double z = 0.0) : x(x), y(y), z(z) {}

    void Encode(std::uint8_t* bytes, int mode) const;
    static GeometryRecord Decode(const std::uint8_t* bytes, int mode);

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
