/*
 * Reads the bytes of a pattern file into a PatternList and implements that list's storage. ReadSpt
 * steps through the header, converts each stored record with FromStored, lets LinkArrayBases
 * rebuild the list with every array directly followed by its base, and last has ContainmentSound
 * refuse groups and arrays that contain themselves. Behind its record numbers, which start at 1,
 * the list keeps one slot per record pointing into one of three stores: whole records, copies held
 * as differences from a whole record, and small generated ones. TakeDrawn finally hands over the
 * circles, lines and arcs and leaves the list empty.
 */
#include "exchange/patternfeed/SptFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "exchange/partdowngrade/PatternRecord.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BinaryIO.h"
#include "platform/core/Paths.h"

namespace patternfeed {

RecordKind KindOf(int type) {
    if (type >= 10 && type <= 13) return RecordKind::Array;
    if (type == 7) return RecordKind::Group;
    // Type 17, which expanded shapes and arrays become, is not among these: it counts as plain and
    // can still be copied.
    if (type < 1 || type > 25 || type == 18 || type == 19 || type == 22 || type == 24) return RecordKind::NotDrawn;
    return RecordKind::Plain;
}

// ---- PatternList

bool PatternList::Read(std::size_t n, SptPatternRecord& out) const {
    // Number 0 stands for no record, so a link of 0 can be passed in and simply fails.
    if (n == 0 || n > slots_.size()) return false;
    const std::uint32_t s = slots_[n - 1];
    if (s & kCompactBit) {
        const DrawnRecord& c = compact_[s & kIndexMask];
        // The compact store keeps only type, position and three values; everything else reads as
        // its default.
        out = SptPatternRecord{};
        out.type = c.type;
        out.x = c.x;
        out.y = c.y;
        out.values[0] = c.v0;
        out.values[1] = c.v1;
        out.values[2] = c.v2;
    } else if (s & kCopyBit) {
        const CopyRecord& c = copies_[s & kIndexMask];
        // A copy is its source record with type, position, flags and at most one value replaced;
        // valueAt is -1 when no value differs.
        out = full_[c.source];
        out.type = c.type;
        out.x = c.x;
        out.y = c.y;
        out.flags = c.flags;
        if (c.valueAt >= 0) out.values[c.valueAt] = c.value;
    } else {
        out = full_[s];
    }
    return true;
}

std::int8_t PatternList::TypeAt(std::size_t n) const {
    if (n == 0 || n > slots_.size()) return 0;
    const std::uint32_t s = slots_[n - 1];
    if (s & kCompactBit) return compact_[s & kIndexMask].type;
    if (s & kCopyBit) return copies_[s & kIndexMask].type;
    return full_[s].type;
}

namespace {

template <class T>
bool SameBits(const T& a, const T& b) {
    // Compares bytes rather than values, so a NaN equals itself and 0 differs from -0: a copy
    // reads back bit for bit.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// Tries to express r as a difference from the whole record w. It fails when a field that
// CopyRecord cannot hold differs, as for a copied array with a new link, or when a second value
// differs. On failure c may be half filled and must not be used.
bool PatternList::AsCopy(const SptPatternRecord& w, std::uint32_t source, const SptPatternRecord& r, CopyRecord& c) {
    if (!SameBits(w.link, r.link) || !SameBits(w.word1, r.word1) || !SameBits(w.word2, r.word2) ||
        !SameBits(w.extra, r.extra) || !SameBits(w.textLength, r.textLength) || !SameBits(w.word3, r.word3) ||
        !SameBits(w.word4, r.word4) || !SameBits(w.word5, r.word5) || !SameBits(w.trailing, r.trailing))
        return false;
    c = {source, r.x, r.y, r.flags, 0, r.type, -1};
    for (int i = 0; i < 9; ++i) {
        if (SameBits(w.values[i], r.values[i])) continue;
        if (c.valueAt >= 0) return false;
        c.valueAt = static_cast<std::int8_t>(i);
        c.value = r.values[i];
    }
    return true;
}

std::uint32_t PatternList::AppendWhole(const SptPatternRecord& r) {
    const auto s = static_cast<std::uint32_t>(full_.size());
    full_.push_back(r);
    // Kept in step with full_: one mark for each whole record, set once a copy depends on it.
    shared_.push_back(0);
    return s;
}

bool PatternList::Update(std::size_t n, const SptPatternRecord& r) {
    if (n == 0 || n > slots_.size()) return false;
    std::uint32_t& s = slots_[n - 1];
    if (s & kCompactBit) {
        // Generated records are never changed by the expansion; one that is
        // changed here becomes a whole record.
        s = AppendWhole(r);
    } else if (s & kCopyBit) {
        CopyRecord& c = copies_[s & kIndexMask];
        CopyRecord changed;
        // Built in a separate record, so that a failed attempt does not damage the copy. The
        // source stays the same and is not written to.
        if (AsCopy(full_[c.source], c.source, r, changed)) c = changed;
        else s = AppendWhole(r);
    } else if (shared_[s]) {
        s = AppendWhole(r);  // the copies made from it keep what they were made from
    } else {
        full_[s] = r;
    }
    return true;
}

void PatternList::Append(const SptPatternRecord& r) { slots_.push_back(AppendWhole(r)); }

void PatternList::AppendCopyOf(std::size_t n, const SptPatternRecord& r) {
    if (n >= 1 && n <= slots_.size() && !(slots_[n - 1] & kCompactBit)) {
        const std::uint32_t s = slots_[n - 1];
        // A copy of a copy refers to the first whole record, so sources never form a chain and
        // Read needs a single lookup.
        const std::uint32_t source = (s & kCopyBit) ? copies_[s & kIndexMask].source : s;
        CopyRecord c;
        if (AsCopy(full_[source], source, r, c)) {
            // From now on Update must leave this source as it is.
            shared_[source] = 1;
            slots_.push_back(static_cast<std::uint32_t>(copies_.size()) | kCopyBit);
            copies_.push_back(c);
            return;
        }
    }
    Append(r);
}

void PatternList::AppendGenerated(std::int8_t type, float x, float y, float v0, float v1, float v2) {
    slots_.push_back(static_cast<std::uint32_t>(compact_.size()) | kCompactBit);
    compact_.push_back({type, x, y, v0, v1, v2});
}

void PatternList::Clear() {
    slots_.clear();
    full_.clear();
    shared_.clear();
    copies_.clear();
    compact_.clear();
}

DrawnList PatternList::TakeDrawn() {
    auto drawn = [](int t) { return t == 1 || t == 4 || t == 5; };
    bool whole = true;  // the compact store, in order, is every drawn record
    std::size_t nextCompact = 0;
    for (std::size_t i = 0; whole && i < slots_.size(); ++i) {
        const std::uint32_t s = slots_[i];
        // Compact slots must come in the order 0, 1, 2 and so on, and no circle, line or arc may
        // lie in another store, for example one read from the file. Then the store is already the
        // result.
        if (s & kCompactBit) whole = (s & kIndexMask) == nextCompact++;
        else whole = !drawn(TypeAt(i + 1));
    }
    DrawnList out;
    // The count catches compact entries at the end that no slot uses any more. If both tests hold,
    // the store is moved out rather than copied record by record.
    if (whole && nextCompact == compact_.size()) {
        out = std::move(compact_);
    } else {
        SptPatternRecord r;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            const std::uint32_t s = slots_[i];
            if (s & kCompactBit) {
                out.push_back(compact_[s & kIndexMask]);
            } else if (drawn(TypeAt(i + 1))) {
                Read(i + 1, r);
                out.push_back({r.type, r.x, r.y, r.values[0], r.values[1], r.values[2]});
            }
        }
    }
    Clear();
    return out;
}

// ---- Reading

namespace {

bool AcceptedVersion(int v) {
    switch (v) {
        case 0: case 1: case 52: case 54: case 60: case 90: case 91: case 92: case 100: case 101: case 102:
        case 110: case 111: case 112: case 120: case 121:
            return true;
        default:
            return false;
    }
}

// Brings an angle into [-pi, pi] the way the stored shapes expect: whole
// turns of 6.28318530718 taken off one at a time, so ordinary angles keep
// their rounding; far-off angles jump close first rather than loop for ever.
float NormaliseFlatAngle(float a) {
    constexpr double kTurn = 6.28318530718, kPi = 3.14159265358979;
    // An infinite angle would never leave the loops below.
    if (!std::isfinite(a)) return a;
    // At 1e10 neighbouring floats are 1024 apart, so taking 6.28 off would change nothing. fmod
    // keeps the sign, which is why both loops are still needed after it.
    if (std::fabs(a) > 64 * kTurn) a = static_cast<float>(std::fmod(static_cast<double>(a), kTurn));
    while (a > kPi) a = static_cast<float>(a - kTurn);
    while (a < -kPi) a = static_cast<float>(a + kTurn);
    return a;
}

SptPatternRecord FromStored(const partrecords::StoredPatternRecord& s) {
    SptPatternRecord r;
    r.type = s.type;
    r.link = s.link;
    r.flags = s.flags;
    r.x = s.x;
    r.y = s.y;
    for (int i = 0; i < 9; ++i) r.values[i] = s.values[static_cast<std::size_t>(i)];
    r.word1 = s.word1;
    r.word2 = s.word2;
    r.extra[0] = s.extra[0];
    r.extra[1] = s.extra[1];
    r.textLength = s.textLength;
    r.word3 = s.word3;
    r.word4 = s.word4;
    r.word5 = s.word5;
    // For lines and arcs the extra real takes the place of word5 with its bits unchanged, not
    // converted to an integer.
    if (s.hasExtraReal && (s.type == 4 || s.type == 5)) std::memcpy(&r.word5, &s.extraReal, 4);
    if (r.type == 15) r.values[2] = NormaliseFlatAngle(r.values[2]);
    // ExpandShape takes the tangent of half this angle; at 0 its two lines would fall together, so
    // angles below 1e-4 become a right angle.
    if (r.type == 9 && r.values[4] < 1e-4f) r.values[4] = 1.5707964f;
    return r;
}

// A group's member range as record numbers; false when it has none.
bool MemberRange(const SptPatternRecord& g, std::size_t count, std::size_t& first, std::size_t& last, bool& bad) {
    bad = false;
    const double f = std::trunc(static_cast<double>(g.values[0]));
    const double c = std::trunc(static_cast<double>(g.values[1]));
    if (!(c >= 1)) {
        bad = std::isnan(c);
        return false;
    }
    // Done in doubles and written as negations, so huge or NaN numbers are refused before the
    // casts below.
    if (!(f >= 1) || !(f + c - 1 <= static_cast<double>(count))) {
        bad = true;
        return false;
    }
    first = static_cast<std::size_t>(f);
    last = static_cast<std::size_t>(f + c - 1);
    return true;
}

// Every group's members lie inside the list, and no group or array
// contains itself: not directly, not through the groups among its members,
// not through the base an array repeats (copying such a record would never
// end).
bool ContainmentSound(const PatternList& list) {
    const std::size_t n = list.Count();
    std::vector<std::size_t> nodes;  // groups and arrays, in list order
    for (std::size_t i = 1; i <= n; ++i) {
        const RecordKind k = KindOf(list.TypeAt(i));
        if (k == RecordKind::Group || k == RecordKind::Array) nodes.push_back(i);
    }
    if (nodes.empty()) return true;
    // First 1, last 0 is an empty range: groups without members and arrays without a base have
    // nothing inside.
    std::vector<std::pair<std::size_t, std::size_t>> range(nodes.size(), {1, 0});
    SptPatternRecord r;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        list.Read(nodes[k], r);
        if (r.type == 7) {
            bool bad = false;
            if (!MemberRange(r, n, range[k].first, range[k].second, bad) && bad) return false;
        } else if (r.link > 0) {
            // An array contains just one record, its base.
            range[k] = {static_cast<std::size_t>(r.link), static_cast<std::size_t>(r.link)};
        }
    }
    auto firstInside = [&](std::size_t k) {
        // The binary search relies on nodes being in ascending order, as the loop above collects
        // them.
        return static_cast<std::size_t>(std::lower_bound(nodes.begin(), nodes.end(), range[k].first) - nodes.begin());
    };
    // Depth first; 1 on the path, 2 done.
    std::vector<std::uint8_t> state(nodes.size(), 0);
    struct Frame {
        std::size_t node, next;  // next: index into nodes of the next candidate inside
    };
    for (std::size_t start = 0; start < nodes.size(); ++start) {
        if (state[start]) continue;
        std::vector<Frame> stack{{start, firstInside(start)}};
        state[start] = 1;
        while (!stack.empty()) {
            Frame& f = stack.back();
            const std::size_t k = f.next;
            if (k < nodes.size() && nodes[k] <= range[f.node].second) {
                // Moved on before the push below, which may reallocate the stack and leave f
                // dangling.
                ++f.next;
                // Meeting a record that is still on the path means that it contains itself. One
                // already done is skipped, so each node is entered once.
                if (state[k] == 1) return false;
                if (state[k] == 0) {
                    state[k] = 1;
                    stack.push_back({k, firstInside(k)});
                }
            } else {
                state[f.node] = 2;
                stack.pop_back();
            }
        }
    }
    return true;
}

}  // namespace

// Rebuilds the list from a snapshot so that the base of array i is record i + 1. Array (link 3),
// line, circle marked kBaseOnly becomes array (link 2), circle, line. When it returns false the
// list is only partly rebuilt.
bool LinkArrayBases(PatternList& list) {
    const std::size_t n = list.Count();
    std::vector<SptPatternRecord> t(n);
    for (std::size_t i = 0; i < n; ++i) list.Read(i + 1, t[i]);
    list.Clear();
    for (std::size_t i = 0; i < n; ++i) {
        // These appear only behind the arrays that name them, once for each such array.
        if (t[i].flags & kBaseOnly) continue;
        list.Append(t[i]);
        const SptPatternRecord* cur = &t[i];
        std::size_t steps = 0;
        while (KindOf(cur->type) == RecordKind::Array) {
            if (cur->link == 0) {
                // A blank record of type 0, which is not drawn, fills the place of the missing
                // base; otherwise the link i + 1 set below would name an unrelated record.
                SptPatternRecord fresh;
                fresh.type = 0;
                list.Append(fresh);
                break;
            }
            if (cur->link < 1 || static_cast<std::size_t>(cur->link) > n) return false;
            if (++steps > n) return false;  // the chain comes back to an array already on it
            cur = &t[static_cast<std::size_t>(cur->link) - 1];
            list.Append(*cur);
            // Tested inside the chain too, since each array can add up to n records of its own.
            if (list.Count() > kMostRecords) return false;
        }
        if (list.Count() > kMostRecords) return false;
    }
    SptPatternRecord r;
    for (std::size_t i = 1; i <= list.Count(); ++i) {
        list.Read(i, r);
        // Valid for every array, because each was followed above by its base or by a blank record.
        // Other records lose whatever link they had.
        r.link = KindOf(r.type) == RecordKind::Array ? static_cast<std::int32_t>(i + 1) : 0;
        list.Update(i, r);
    }
    return true;
}

bool ReadSpt(std::span<const std::uint8_t> bytes, PatternList& list) {
    plat::ByteReader in(bytes);
    const int version = in.ReadI16();
    if (!in.Ok() || !AcceptedVersion(version)) return false;
    // These versions succeed with nothing more read and leave the list as it was.
    if (version == 0 || version == 1) return true;
    in.Skip(4);                                   // header word 0
    const std::int32_t kind = in.ReadI32();       // header kind
    if (kind == 108 && version >= 90) in.Skip(24);
    // 68 bytes. For version 100 and a kind other than 108, the list's first word then starts at
    // byte 150 of the file.
    in.Skip(4 + 4 + 12 + 4 + 16 + 4 + 16 + 4 + 4);  // words 2-7, the reals and blocks between them
    if (version >= 60) in.Skip(8);
    in.Skip(60 + 4);  // unit block and the real after it
    // Tested before Clear, so a header that is cut short leaves the caller's list untouched. Later
    // failures leave it partly filled.
    if (!in.Ok()) return false;
    list.Clear();
    list.word1 = in.ReadI32();
    list.word2 = in.ReadI32();
    const std::int32_t count = in.ReadI32();
    if (!in.Ok()) return false;
    // The smallest record is 49 bytes: a count the file cannot hold fails
    // before any work is done for it.
    if (count > 0 && static_cast<std::size_t>(count) > in.Remaining() / 49) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        partrecords::StoredPatternRecord s;
        if (!partrecords::ReadStoredPatternRecord(in, version, s)) return false;
        list.Append(FromStored(s));
    }
    // The order matters: the containment test has to see the links and record numbers that
    // LinkArrayBases has just set. Its Clear drops the records but not word1 and word2 read above.
    return LinkArrayBases(list) && ContainmentSound(list);
}

// The list is not touched when the file cannot be read or is larger than the limit.
bool ReadSptFile(const std::string& path, PatternList& list) {
    std::vector<std::uint8_t> bytes;
    // Pattern files hold a few hundred records: 16 MB is far past any.
    constexpr std::uint64_t kMaxPatternFileBytes = std::uint64_t{16} << 20;
    if (!plat::ReadFileBytes(plat::MapPath(path), bytes, nullptr, kMaxPatternFileBytes)) return false;
    return ReadSpt(bytes, list);
}

}  // namespace patternfeed
