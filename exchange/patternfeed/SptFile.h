// The SPT pattern file as PatternFeed reads it: a version word, a header
// whose layout depends on the version and the header kind, a unit block and
// the pattern records of one flat part, in the record layout of the part
// store (read by the shared `partrecords` reader). Values stay 32-bit floats.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "exchange/patternfeed/detail/BlockStore.h"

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

// A circle (type 1), line (4) or arc (5) as it is delivered: its type, its
// reference point and its first three values.
struct DrawnRecord {
    std::int8_t type;
    float x, y, v0, v1, v2;
};
using DrawnList = detail::BlockStore<DrawnRecord>;

// The ordered record list, numbered from 1. Plain lines and arcs made by
// the expansion are kept in a compact store of their own (a grid of a
// million shapes makes millions of them); a copy that differs from the
// whole record it was made from only in its type, place, flags and one
// value keeps just those; every other record is kept whole.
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
    // Appends r, a copy of record n with some fields changed (the same as
    // Append; only the storage differs).
    void AppendCopyOf(std::size_t n, const SptPatternRecord& r);
    // A fresh generated line (type 4) or arc (type 5) record.
    void AppendGenerated(std::int8_t type, float x, float y, float v0, float v1, float v2);
    void Clear();
    // The circles, lines and arcs in list order, and the list cleared. When
    // they are exactly the compact store (the usual case after an
    // expansion) it is handed over whole rather than copied.
    DrawnList TakeDrawn();

private:
    // A record held as the whole record `source` with these fields changed.
    struct CopyRecord {
        std::uint32_t source;  // index into full_
        float x, y;
        std::uint32_t flags;
        float value;           // values[valueAt] when valueAt >= 0
        std::int8_t type;
        std::int8_t valueAt;
    };
    static constexpr std::uint32_t kCompactBit = 0x80000000u, kCopyBit = 0x40000000u;
    static constexpr std::uint32_t kIndexMask = 0x3FFFFFFFu;
    // The copy of full_[source] that r is, if it can be held as one.
    static bool AsCopy(const SptPatternRecord& whole, std::uint32_t source, const SptPatternRecord& r, CopyRecord& c);
    std::uint32_t AppendWhole(const SptPatternRecord& r);

    // Index into full_, or with kCompactBit into compact_, with kCopyBit
    // into copies_.
    detail::BlockStore<std::uint32_t> slots_;
    detail::BlockStore<SptPatternRecord> full_;
    detail::BlockStore<std::uint8_t> shared_;  // per full_ record: copies refer to it, so it never changes
    detail::BlockStore<CopyRecord> copies_;
    DrawnList compact_;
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
