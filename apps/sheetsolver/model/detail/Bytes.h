// Little-endian field access on record byte arrays. Model records are packed
// byte layouts with fields at odd offsets; reading them through casts would
// be misaligned (and the layout of compiler bit fields is not portable), so
// every field goes through these copies.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace model_detail {

// On a little-endian machine a field is its bytes as they stand: one copy
// (a single load or store) instead of a byte at a time.
inline constexpr bool kLittleEndian = std::endian::native == std::endian::little;

inline std::uint16_t Get16(const std::uint8_t* p) {
    if constexpr (kLittleEndian) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void Put16(std::uint8_t* p, std::uint16_t v) {
    if constexpr (kLittleEndian) {
        std::memcpy(p, &v, 2);
        return;
    }
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint32_t Get24(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
}
inline void Put24(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
}
inline std::uint32_t GetU32(const std::uint8_t* p) {
    if constexpr (kLittleEndian) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
    if constexpr (kLittleEndian) {
        std::memcpy(p, &v, 4);
        return;
    }
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }
inline void PutI32(std::uint8_t* p, std::int32_t v) { PutU32(p, static_cast<std::uint32_t>(v)); }
inline double GetF64(const std::uint8_t* p) {
    std::uint64_t u = 0;
    if constexpr (kLittleEndian)
        std::memcpy(&u, p, 8);
    else
        for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
inline void PutF64(std::uint8_t* p, double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    if constexpr (kLittleEndian) {
        std::memcpy(p, &u, 8);
        return;
    }
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
inline float GetF32(const std::uint8_t* p) {
    const std::uint32_t u = GetU32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline void PutF32(std::uint8_t* p, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    PutU32(p, u);
}

// Bit field [shift, shift + width) of a word.
inline std::uint32_t Bits(std::uint32_t word, int shift, int width) {
    return (word >> shift) & ((1u << width) - 1u);
}
inline std::uint32_t WithBits(std::uint32_t word, int shift, int width, std::uint32_t value) {
    const std::uint32_t mask = ((1u << width) - 1u) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

}  // namespace model_detail
