// GeometryRecord: a point or vector of the GEOMETRY table: three doubles in a
// 3D model (24 bytes), two in a flat model (16 bytes), little-endian. Records
// are shared between elements by holder count (the store's trailer).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

class GeometryRecord {
public:
    static constexpr std::uint32_t SizeFor(int mode) { return mode == 4 ? 16u : 24u; }

    GeometryRecord() = default;
    GeometryRecord(double x, double y, double z = 0.0) : x(x), y(y), z(z) {}

    // Inline: every element read decodes two or three of them.
    void Encode(std::uint8_t* bytes, int mode) const {
        PutF64(bytes, x);
        PutF64(bytes + 8, y);
        if (mode != 4) PutF64(bytes + 16, z);
    }
    static GeometryRecord Decode(const std::uint8_t* bytes, int mode) {
        return GeometryRecord(GetF64(bytes), GetF64(bytes + 8), mode != 4 ? GetF64(bytes + 16) : 0.0);
    }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

private:
    // A double as its eight little-endian bytes: on a little-endian machine
    // the bytes as they stand.
    static double GetF64(const std::uint8_t* p) {
        std::uint64_t u = 0;
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(&u, p, 8);
        else
            for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    static void PutF64(std::uint8_t* p, double d) {
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(p, &u, 8);
            return;
        }
        for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
};
