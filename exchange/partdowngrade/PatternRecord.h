// The element and dimension records of the newer part file layout (version
// word 52 and up, written by CadReader with 80) and of the SPT pattern
// file, and the reader of such a part file into an element list and a
// dimension list. Every value is kept as a 32-bit float, as stored.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/BinaryIO.h"

namespace partrecords {

// Element flag bits.
inline constexpr std::uint32_t kLinkUsed = 0x01, kSeed = 0x02, kMember = 0x80;
inline constexpr std::uint32_t kHiddenA = 0x8000, kHiddenB = 0x10000, kKeepC = 0x20000;

inline constexpr int kMostType = 25;  // element types run from 0 to 25
inline constexpr int kMostValues = 9;

struct PatternRecord {
    std::int8_t type = 0;
    std::int32_t link = 0;  // 1-based element number; 0 none
    std::uint32_t flags = 0;
    float x = 0, y = 0;
    std::array<float, kMostValues> values{};
};

// One dimension as stored: 42 packed bytes, kept whole so that fields the
// conversion does not interpret travel unchanged.
struct DimRecord {
    static constexpr std::size_t kSize = 42;
    std::array<std::uint8_t, kSize> raw{};

    std::int16_t Type() const { return I16(0); }
    // Reference i (1..3): element number and point selector.
    std::int16_t Ref(int i) const { return I16(kRefAt[i - 1]); }
    std::int8_t Sel(int i) const { return static_cast<std::int8_t>(raw[kRefAt[i - 1] + 2]); }
    void SetRef(int i, std::int16_t ref, std::int8_t sel);
    float X() const { return F32(11); }
    float Y() const { return F32(15); }
    float ValueA() const { return F32(19); }
    std::uint8_t Mode() const { return raw[23]; }
    float ValueB() const { return F32(24); }
    // The text of a continuation record (type 8): up to 40 characters.
    std::string Text() const;

    std::int16_t I16(std::size_t at) const {
        return static_cast<std::int16_t>(raw[at] | (raw[at + 1] << 8));
    }
    float F32(std::size_t at) const;

private:
    static constexpr std::size_t kRefAt[3] = {2, 5, 8};
};

inline constexpr std::int16_t kTextDim = 8;
// Number of element references a dimension type uses.
int DimRefCount(int type);
// Dimension types whose ref2 is the number of text records that follow.
bool IsTextDim(int type);

// A whole part file of the newer layout.
struct Part52 {
    std::int16_t version = 0;
    std::uint32_t word1 = 0, word2 = 0;  // header words carried into the older layout
    std::vector<PatternRecord> elements; // kept records, numbered from 1
    std::vector<DimRecord> dims;
    DimRecord leading;                   // counts only when its type is 10
};

// One element record with every field the file holds, the words the
// conversion does not interpret included (the SPT pattern reader carries
// them). No check of the type.
struct StoredPatternRecord {
    std::int8_t type = 0;
    std::int32_t link = 0;
    std::uint32_t flags = 0;
    float x = 0, y = 0;
    std::array<float, kMostValues> values{};
    std::int32_t word1 = 0, word2 = 0;
    std::array<std::int32_t, 2> extra{};
    std::int32_t textLength = 0;
    std::int32_t word3 = 0, word4 = 0, word5 = 0;
    bool hasExtraReal = false;  // versions 112 to 120 store a real after word 5
    float extraReal = 0;
};

// Reads the stored layout of one record: false for a short record, a value
// count outside 0 to 9 or an extra count outside 0 to 2.
bool ReadStoredPatternRecord(plat::ByteReader& in, int version, StoredPatternRecord& out);

// Reads one element record at the reader's position. False for a short
// record or one that holds more than a record can (over nine values, over
// two words in its word list, negative counts, a type outside 0 to 25).
// `dropped` tells a record flagged hidden twice, which the list leaves out.
bool ReadPatternRecord(plat::ByteReader& in, int version, PatternRecord& out, bool& dropped);

// Reads a whole file; false with a reason for any damage.
bool ReadPart52(std::span<const std::uint8_t> bytes, Part52& out, std::string* error = nullptr);

}  // namespace partrecords
