// Builds SPT files byte by byte for the tests, the fuzz seeds and the
// benchmark.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace sptbuild {

// One record in the field order that Record writes. The defaults give a valid record of type 0
// with no values, no extras and no text, so a test sets only the fields it is about.
struct Rec {
    std::int8_t type = 0;
    std::int32_t link = 0;
    std::uint32_t flags = 0;
    float x = 0, y = 0;
    std::vector<float> values;
    std::int32_t word1 = 0, word2 = 0;
    std::vector<std::int32_t> extra;
    // Decides only whether a text block is written. The block is 256 bytes whatever the length,
    // and zero or a negative length writes none.
    std::int32_t textLength = 0;
    std::int32_t word3 = 0, word4 = 0, word5 = 0;
    float extraReal = 0;
    // Overrides for damaged records.
    std::int32_t valueCount = -100, extraCount = -100;
};

// Appends each number on its own, in the machine's byte order, so no struct padding can slip into
// the file.
class Bytes {
public:
    std::string s;
    void I8(std::int8_t v) { s.push_back(static_cast<char>(v)); }
    void I16(std::int16_t v) { Raw(&v, 2); }
    void I32(std::int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void Zeros(std::size_t n) { s.append(n, '\0'); }
    void Raw(const void* p, std::size_t n) { s.append(static_cast<const char*>(p), n); }
};

// Without text, a record of n values and m extras takes 49 + 4n + 4m bytes, and 4 more in versions
// 112 to 120.
inline void Record(Bytes& b, const Rec& r, int version) {
    b.I8(r.type);
    b.I32(r.link);
    b.I32(static_cast<std::int32_t>(r.flags));
    b.F32(r.x);
    b.F32(r.y);
    // -100 marks an override as unset, which leaves -1 free to be written as a damaged count. The
    // values that follow still number values.size(), so an override makes count and data disagree.
    b.I32(r.valueCount != -100 ? r.valueCount : static_cast<std::int32_t>(r.values.size()));
    for (float v : r.values) b.F32(v);
    b.I32(r.word1);
    b.I32(r.word2);
    b.I32(r.extraCount != -100 ? r.extraCount : static_cast<std::int32_t>(r.extra.size()));
    for (auto w : r.extra) b.I32(w);
    b.I32(r.textLength);
    if (r.textLength > 0) b.Zeros(256);
    b.I32(r.word3);
    b.I32(r.word4);
    b.I32(r.word5);
    if (version >= 112 && version <= 120) b.F32(r.extraReal);
}

// The header up to the record count for a version and header kind.
inline void Header(Bytes& b, int version, int kind) {
    b.I16(static_cast<std::int16_t>(version));
    // These versions consist of the two-byte version word alone, which is why File stops after it
    // too.
    if (version == 0 || version == 1) return;
    b.I32(0x11111111);
    b.I32(kind);
    if (kind == 108 && version >= 90) b.Zeros(24);
    b.I32(2);
    b.I32(3);
    b.F32(1), b.F32(2), b.F32(3);
    b.I32(4);
    b.Zeros(16);
    b.I32(5);
    b.Zeros(16);
    b.I32(6);
    b.I32(7);
    if (version >= 60) b.Zeros(8);
    b.I8(1);
    b.Zeros(59);
    b.F32(25.4f);
}

inline std::string File(const std::vector<Rec>& recs, int version = 100, int kind = 107, std::int32_t word1 = -1,
                        std::int32_t word2 = 1) {
    Bytes b;
    Header(b, version, kind);
    if (version == 0 || version == 1) return b.s;
    b.I32(word1);
    b.I32(word2);
    b.I32(static_cast<std::int32_t>(recs.size()));
    for (const Rec& r : recs) Record(b, r, version);
    return b.s;
}

inline Rec Make(int type, float x, float y, std::initializer_list<float> values, std::uint32_t flags = 0,
                std::int32_t link = 0) {
    Rec r;
    r.type = static_cast<std::int8_t>(type);
    r.x = x;
    r.y = y;
    r.values = values;
    r.flags = flags;
    r.link = link;
    return r;
}

}  // namespace sptbuild
