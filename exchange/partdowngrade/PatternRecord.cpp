/*
 * Turns the bytes of a newer-layout part into a list of elements and a list of dimensions,
 * refusing damage by returning false. ReadPart52 walks the header, the element records and the
 * dimension section in file order, since each part begins where the one before ended. Each element
 * passes through ReadStoredPatternRecord, which decodes its fields, and ReadPatternRecord, which
 * checks the type and keeps what the conversion uses. Dimensions stay as raw bytes that the
 * DimRecord methods decode on demand.
 */
#include "exchange/partdowngrade/PatternRecord.h"

#include <cstring>

namespace partrecords {

// The index i must be 1 to 3, as it picks an entry of kRefAt unchecked. The low byte goes first,
// matching I16.
void DimRecord::SetRef(int i, std::int16_t ref, std::int8_t sel) {
    const std::size_t at = kRefAt[i - 1];
    raw[at] = static_cast<std::uint8_t>(ref & 0xFF);
    raw[at + 1] = static_cast<std::uint8_t>((ref >> 8) & 0xFF);
    raw[at + 2] = static_cast<std::uint8_t>(sel);
}

float DimRecord::F32(std::size_t at) const {
    // The top byte is widened to unsigned before the shift, because 0x80 or more shifted by 24
    // would not fit a signed int.
    const std::uint32_t bits = raw[at] | (raw[at + 1] << 8) | (raw[at + 2] << 16) |
                               (static_cast<std::uint32_t>(raw[at + 3]) << 24);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::string DimRecord::Text() const {
    std::string s;
    for (std::size_t i = 2; i < kSize && raw[i] != 0; ++i) s += static_cast<char>(raw[i]);
    return s;
}

int DimRefCount(int type) {
    switch (type) {
        case 1: case 2: case 3: case 5: case 6: return 2;
        case 4: return 3;
        case 7: case 10: case 11: case 12: case 13: case 14: return 1;
        // Type 7 counts one reference although it is also a text dimension, as its ref2 holds a
        // number of text records.
        default: return 0;
    }
}

bool IsTextDim(int type) { return type == 7 || type == 9 || type == 15 || type == 16 || type == 17; }

bool ReadStoredPatternRecord(plat::ByteReader& in, int version, StoredPatternRecord& out) {
    StoredPatternRecord r;
    r.type = in.ReadI8();
    r.link = in.ReadI32();
    r.flags = in.ReadU32();
    r.x = in.ReadF32();
    r.y = in.ReadF32();
    const std::int32_t n = in.ReadI32();
    // The bound must hold before the loop, which indexes a fixed array of nine; values past n stay
    // zero.
    if (!in.Ok() || n < 0 || n > kMostValues) return false;
    for (std::int32_t i = 0; i < n; ++i) r.values[static_cast<std::size_t>(i)] = in.ReadF32();
    r.word1 = in.ReadI32();
    r.word2 = in.ReadI32();
    const std::int32_t m = in.ReadI32();
    if (!in.Ok() || m < 0 || m > 2) return false;
    for (std::int32_t i = 0; i < m; ++i) r.extra[static_cast<std::size_t>(i)] = in.ReadI32();
    r.textLength = in.ReadI32();
    // A text takes a fixed 256 bytes whatever its length, and none at all when the length is zero.
    if (r.textLength > 0) in.Skip(256);
    r.word3 = in.ReadI32();
    r.word4 = in.ReadI32();
    r.word5 = in.ReadI32();
    if (version >= 112 && version <= 120) {
        r.hasExtraReal = true;
        r.extraReal = in.ReadF32();
    }
    if (!in.Ok()) return false;
    out = r;
    return true;
}

bool ReadPatternRecord(plat::ByteReader& in, int version, PatternRecord& out, bool& dropped) {
    StoredPatternRecord s;
    if (!ReadStoredPatternRecord(in, version, s) || s.type < 0 || s.type > kMostType) return false;
    PatternRecord r;
    r.type = s.type;
    r.link = s.link;
    r.flags = s.flags;
    r.x = s.x;
    r.y = s.y;
    r.values = s.values;
    // Both bits are needed: a record with just one of them set is kept.
    dropped = (r.flags & kHiddenA) != 0 && (r.flags & kHiddenB) != 0;
    out = r;
    return true;
}

bool ReadPart52(std::span<const std::uint8_t> bytes, Part52& out, std::string* error) {
    auto fail = [&](const std::string& why, std::size_t at) {
        if (error) *error = why + " at byte " + std::to_string(at);
        return false;
    };
    plat::ByteReader in(bytes);
    Part52 p;
    p.version = in.ReadI16();
    if (!in.Ok()) return fail("no version word", 0);
    if (p.version <= 51) return fail("version " + std::to_string(p.version) + " is not of the newer layout", 0);
    p.word1 = in.ReadU32();
    p.word2 = in.ReadU32();
    // After 2 + 4 + 4 bytes these 87 bring the reader to byte 97, where the element count stands.
    in.Skip(3 * 21 + 16 + 8);
    const std::int32_t count = in.ReadI32();
    if (!in.Ok()) return fail("short header", in.Pos());
    if (count < 0) return fail("negative element count", 97);
    // The smallest element record is 49 bytes: a count the file cannot
    // hold is refused before any work is done for it.
    if (static_cast<std::size_t>(count) > in.Remaining() / 49) return fail("element count past the end", 97);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::size_t at = in.Pos();
        PatternRecord r;
        bool dropped = false;
        if (!ReadPatternRecord(in, p.version, r, dropped))
            return fail("damaged element record " + std::to_string(i + 1), at);
        // Skipping a record moves later ones up: with the second of three dropped, the third
        // becomes element 2.
        if (!dropped) p.elements.push_back(r);
    }
    const std::int32_t dims = in.ReadI32();
    if (!in.Ok()) return fail("no dimension count", in.Pos());
    if (dims < 0) return fail("negative dimension count", in.Pos() - 4);
    if (dims > 0) {
        // The extra one is the leading record, so one dimension needs 84 bytes.
        if (static_cast<std::size_t>(dims) + 1 > in.Remaining() / DimRecord::kSize)
            return fail("dimension count past the end", in.Pos() - 4);
        p.dims.resize(static_cast<std::size_t>(dims));
        for (DimRecord& d : p.dims) in.ReadBytes(d.raw.data(), DimRecord::kSize);
        in.ReadBytes(p.leading.raw.data(), DimRecord::kSize);
        in.Skip(16);  // two floats and two words the older layout does not carry
        if (!in.Ok()) return fail("short dimension section", in.Pos());
    }
    out = std::move(p);
    return true;
}

}  // namespace partrecords
