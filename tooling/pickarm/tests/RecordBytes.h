// A test-side encoder of the unloader's binary record, written from the
// record layout, and stream helpers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace recordtest {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first whatever the machine's own byte order. The cast to unsigned makes the
// shifts well defined for negative values: -2 becomes FE FF FF FF.
inline void I32(Bytes& b, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}
inline void F32(Bytes& b, float f) {
    std::uint32_t u;
    // Copies the bit pattern rather than converting the value: 1.0f is 0x3F800000 and is written
    // as 00 00 80 3F.
    std::memcpy(&u, &f, 4);
    I32(b, static_cast<std::int32_t>(u));
}

struct Cup {
    std::int32_t group, link, model, plc;
    float r, x, y;
};
struct Arm {
    float length, width;
    std::vector<Cup> cups;
};
struct Unloader {
    bool cut = true, autoDetect = true;
    float table[6] = {};  // length, height, max storage, min, max, arm distance
    std::int32_t speed = 1;
    std::vector<Arm> arms;
    float offsets[8] = {};
    std::int32_t moved = 1;
};

// Both counts come from the vectors, so they cannot disagree with the data that follows. The size
// is 34 bytes up to the arm count, 12 for each arm, 28 for each cup and 36 at the end.
inline Bytes Encode(const Unloader& u) {
    Bytes b;
    b.push_back(u.cut ? 1 : 0);
    b.push_back(u.autoDetect ? 1 : 0);
    for (float f : u.table) F32(b, f);
    I32(b, u.speed);
    I32(b, static_cast<std::int32_t>(u.arms.size()));
    for (const Arm& a : u.arms) {
        F32(b, a.length);
        F32(b, a.width);
        I32(b, static_cast<std::int32_t>(a.cups.size()));
        for (const Cup& c : a.cups) {
            I32(b, c.group);
            I32(b, c.link);
            I32(b, c.model);
            I32(b, c.plc);
            F32(b, c.r);
            F32(b, c.x);
            F32(b, c.y);
        }
    }
    for (float f : u.offsets) F32(b, f);
    I32(b, u.moved);
    return b;
}

// A temporary stream holding the bytes, positioned at the start.
inline std::FILE* StreamOf(const Bytes& b) {
    // The caller closes the stream, which also deletes the temporary file.
    std::FILE* f = std::tmpfile();
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::rewind(f);
    return f;
}

inline Bytes Contents(std::FILE* f) {
    Bytes b;
    std::rewind(f);
    // An int, so that a byte of 0xFF is not mistaken for EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) b.push_back(static_cast<std::uint8_t>(c));
    return b;
}

}  // namespace recordtest
