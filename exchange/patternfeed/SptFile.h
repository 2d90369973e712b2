// The SPT pattern file as PatternFeed reads it: a version word, a header
// whose layout depends on the version and the header kind, a unit block and
// the pattern records of one flat part, in the record layout of the part
// store (read by the shared `partrecords` reader). Values stay 32-bit floats.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace patternfeed {

struct SptPatternRecord {
    std::int8_t type = 0;
    std::int32_t link = 0;
    std::uint32_t flags = 0;
    float x = 0, y = 0;
    float values[9] = {};
    std::int32_t word1 = -1, word2 = 0;
    std::int32_t extra[2] = {};
    std::int32_t textLength = 0;
    std::int32_t word3 = 0, word4 = 0;
    std::int32_t word5 = 0;  // a real's bits for lines and arcs of versions 112 to 120
    std::uint8_t trailing = 0;
};

// Record flags.
inline constexpr std::uint32_t kArrayNamesBase = 0x01, kBaseOnly = 0x02, kGroupMember = 0x80;
inline constexpr std::uint32_t kShapeOption = 0x400, kInnerEdge = 0x800, kOuterEdge = 0x1000;

enum class RecordKind { Plain, Array, Group, NotDrawn };
RecordKind KindOf(int type);

// The ordered record list, numbered from 1. Plain lines and arcs made by
// the expansion are kept in a compact store of their own (a grid of a
// million shapes makes millions of them); every other record is kept whole.
class PatternList {
public:
    std::int32_t word1 = -1;
    std::int32_t word2 = 1;

    std::size_t Count() const { return slots_.size(); }
    // Record n (1-based); false when n names no record.
    bool Read(std::size_t n, SptPatternRecord& out) const;
    std::int8_t TypeAt(std::size_t n) const;  // 0 when n names no record
    // Overwrites record n; false when n names no record.
    bool Update(std::size_t n, const SptPatternRecord& r);
    void Append(const SptPatternRecord& r);
    // A fresh generated line (type 4) or arc (type 5) record.
    void AppendGenerated(std::int8_t type, float x, float y, float v0, float v1, float v2);
    void Clear();
    void Reserve(std::size_t n) { slots_.reserve(n); }

private:
    struct Compact {
        std::int8_t type;
        float x, y, v0, v1, v2;
    };
    static constexpr std::uint32_t kCompactBit = 0x80000000u;
    std::vector<std::uint32_t> slots_;  // index into full_ or, with the bit, compact_
    std::vector<SptPatternRecord> full_;
    std::vector<Compact> compact_;
};

// Records a file may make, copies of arrays included; more refuses the file.
inline constexpr std::size_t kMostRecords = 10'000'000;
inline constexpr double kMostCopiesPerArray = 1e6;

// Reads an SPT file's bytes into the list and links arrays to their
// bases. False for any damage (the caller discards the list): an unknown
// version word, a short read, a value or extra count out of range, an array
// link or group range that names no record, a cycle of arrays, a group that
// contains itself, more records than kMostRecords after linking.
bool ReadSpt(std::span<const std::uint8_t> bytes, PatternList& list);
// The same from a file (a Windows or POSIX path, mapped).
bool ReadSptFile(const std::string& path, PatternList& list);
// Every array followed by its own copy of its base; false when a link names
// no record, the chain of an array comes back to itself, or the list grows
// past kMostRecords.
bool LinkArrayBases(PatternList& list);

}  // namespace patternfeed
