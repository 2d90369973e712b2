// Builds part files of the newer layout byte by byte for the tests, the
// fuzz seeds and the benchmark.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/BinaryIO.h"

namespace part52 {

// One element of the newer layout. The values vector gives the value count written ahead of it,
// and text adds a block of 256 bytes. Tests fill it by position, so the order of the fields
// matters.
struct Elem {
    std::int8_t type = 0;
    std::int32_t link = 0;
    std::uint32_t flags = 0;
    float x = 0, y = 0;
    std::vector<float> values;
    std::int32_t words = 2;  // CadReader writes two in the word list
    bool text = false;
};

using Dim = std::array<std::uint8_t, 42>;

// Packs the arguments at fixed byte offsets with no padding, which is why ref2 sits at the odd
// offset 5. Bytes 28 to 33 have no argument and stay zero.
inline Dim MakeDim(std::int16_t type, std::int16_t ref1, std::int8_t sel1, std::int16_t ref2, std::int8_t sel2,
                   std::int16_t ref3 = 0, std::int8_t sel3 = 0, float x = 0, float y = 0, float valueA = 0,
                   std::uint8_t mode = 0, float valueB = 0, float valueD = 0, float valueE = 0) {
    Dim d{};
    auto put = [&d](std::size_t at, const void* p, std::size_t n) { std::memcpy(d.data() + at, p, n); };
    put(0, &type, 2), put(2, &ref1, 2), put(4, &sel1, 1), put(5, &ref2, 2), put(7, &sel2, 1);
    put(8, &ref3, 2), put(10, &sel3, 1), put(11, &x, 4), put(15, &y, 4), put(19, &valueA, 4);
    d[23] = mode;
    put(24, &valueB, 4), put(34, &valueD, 4), put(38, &valueE, 4);
    return d;
}

// Holds type 8 in the first two bytes and up to 40 characters behind them. Longer text is cut,
// shorter text is filled with zeros.
inline Dim TextDim(const std::string& text) {
    Dim d{};
    d[0] = 8;
    std::memcpy(d.data() + 2, text.data(), std::min<std::size_t>(text.size(), 40));
    return d;
}

inline std::vector<std::uint8_t> Build(const std::vector<Elem>& elems, const std::vector<Dim>& dims = {},
                                       const Dim& leading = {}, std::int16_t version = 80,
                                       std::uint32_t word1 = 0x11223344, std::uint32_t word2 = 0x55667788) {
    plat::ByteWriter w;
    w.WriteI16(version);
    w.WriteU32(word1);
    w.WriteU32(word2);
    // The two bytes of the version, the two words, these 63 bytes and the six words after them
    // come to 97, so the element count stands at 97 and the first element at 101.
    // PartConverterTest.cpp patches and cuts files at these offsets.
    for (int i = 0; i < 63; ++i) w.WriteU8(0x5A);  // three fields the conversion drops
    w.WriteU32(1), w.WriteU32(1), w.WriteU32(0), w.WriteU32(11);
    w.WriteU32(0xFFFFFFFFu), w.WriteU32(1);
    w.WriteU32(static_cast<std::uint32_t>(elems.size()));
    for (const Elem& e : elems) {
        w.WriteI8(e.type);
        w.WriteI32(e.link);
        w.WriteU32(e.flags);
        w.WriteF32(e.x), w.WriteF32(e.y);
        w.WriteI32(static_cast<std::int32_t>(e.values.size()));
        for (float v : e.values) w.WriteF32(v);
        w.WriteU32(0xFFFFFFFFu), w.WriteU32(0);
        w.WriteI32(e.words);
        for (int i = 0; i < e.words; ++i) w.WriteU32(7);
        w.WriteI32(e.text ? 1 : 0);
        if (e.text)
            for (int i = 0; i < 256; ++i) w.WriteU8('t');
        w.WriteU32(0), w.WriteU32(0), w.WriteU32(0);
        // The additional word closes an element, so a reader that misses it starts the next
        // element four bytes early.
        if (version >= 112 && version <= 120) w.WriteU32(0xABCDEF01u);
    }
    w.WriteU32(static_cast<std::uint32_t>(dims.size()));
    // With no dimensions the section ends at its zero count, and the leading item is left out too.
    if (!dims.empty()) {
        for (const Dim& d : dims) w.WriteBytes(d.data(), d.size());
        w.WriteBytes(leading.data(), leading.size());
        w.WriteF32(1), w.WriteF32(2), w.WriteU32(3), w.WriteU32(4);
    }
    // What CadReader writes after the sections; never read.
    for (int i = 0; i < 40; ++i) w.WriteU8(0xEE);
    return w.Take();
}

}  // namespace part52
