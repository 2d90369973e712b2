/*
 * Rewrites a part file for an older layout in which V shapes (type 9) are replaced by plain lines.
 * Convert handles the files and ConvertBytes runs the stages, which share part_. Its element list
 * grows only at the end, because links, groups and dimensions name elements by number, counted
 * from 1. Writing follows arrays and groups and may write one element several times, so element
 * numbers are mapped to written positions before the dimensions go out. The first failure is kept
 * in error_ and ends the conversion.
 */
#include "exchange/partdowngrade/PartConverter.h"

#include <cmath>
#include <limits>

#include "lib/prtfile/CamPartFile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

namespace partdowngrade {

using namespace partrecords;

namespace {

// How many leading values a record of each type carries, indexed by type. Emit cuts the values to
// this length and the header holds the sum, so both must use this table.
constexpr int kPayload[26] = {0, 1, 4, 3, 4, 5, 3, 9, 7, 5, 3, 5, 6, 6, 3, 3, 3, 0, 4, 5, 4, 3, 0, 0, 0, 4};
// Highest key point index of each type, point 0 not counted. Type 0 has -1 so that this number
// plus one, the share a record takes in pointSums_, comes to nothing.
constexpr int kKeyPoints[26] = {-1, 1, 2, 4, 2, 2, 2, 0, 3, 3, 2, 4, 2, 3, 4, 4, 4, 0, 2, 2, 4, 3, 0, 0, 0, 5};
constexpr float kHalfPi = 1.570796326795f;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kNear = 0.0001f;

bool IsArray(int t) { return t >= 10 && t <= 13; }

Point Dir(float a) { return {std::cos(a), std::sin(a)}; }
Point Add(Point p, Point v, float k = 1.0f) { return {p.x + k * v.x, p.y + k * v.y}; }
Point Rot(float a, float u, float v) {
    const float c = std::cos(a), s = std::sin(a);
    return {u * c - v * s, u * s + v * c};
}

// Truncated toward zero and held to a range every loop can count in;
// NaN counts nothing.
std::int64_t Trunc(float v) {
    if (!(v == v)) return 0;
    const double d = std::trunc(static_cast<double>(v));
    // The bound also lets a group add its first number and its count without overflow.
    if (d > 1e12) return static_cast<std::int64_t>(1e12);
    if (d < -1e12) return static_cast<std::int64_t>(-1e12);
    return static_cast<std::int64_t>(d);
}

// The angle of the turned unit direction, in (-pi, pi].
float Turned(float angle, float by) {
    // Going through the direction folds the sum: 3.0 turned by 1.0 gives about -2.283, not 4.0.
    const Point d = Dir(angle);
    const Point r = Rot(by, d.x, d.y);
    return std::atan2(r.y, r.x);
}

// Carries a point from the innermost frame, which is last in the lists, out to the part. With
// frames at (10, 0) unturned and then (0, 5) turned by 90 degrees, (1, 0) becomes (0, 6) and then
// (10, 6).
Point ThroughFrames(Point p, const std::vector<Point>& origins, const std::vector<float>& angles) {
    for (std::size_t i = origins.size(); i-- > 0;) {
        const Point r = Rot(angles[i], p.x, p.y);
        p = {origins[i].x + r.x, origins[i].y + r.y};
    }
    return p;
}

// A type 4 record holds its end relative to its start: from (2, 3) to (5, 7) the values are 3 and
// 4.
PatternRecord LineFromTo(Point a, Point b) {
    PatternRecord l;
    l.type = 4;
    l.x = a.x;
    l.y = a.y;
    l.values[0] = b.x - a.x;
    l.values[1] = b.y - a.y;
    return l;
}

}  // namespace

// A type outside the tables gives 0 here and below, so its record writes no values but still takes
// one point number.
int PayloadWords(int type) { return type >= 0 && type <= 25 ? kPayload[type] : 0; }
int KeyPointCount(int type) { return type >= 0 && type <= 25 ? kKeyPoints[type] : 0; }

// Finds the point that selector k names on an element. Selector 0 is the record's own position for
// every type, and a selector the type lacks gives (0, 0). The frame of an enclosing group is not
// applied; callers that need it do so themselves.
Point KeyPoint(const PatternRecord& e, int k) {
    const Point P{e.x, e.y};
    if (k == 0) return P;
    const auto& v = e.values;
    auto rot = [&](float a, float u, float w) { return Add(P, Rot(a, u, w)); };
    switch (e.type) {
        case 1:
            if (k == 1) return {P.x + v[0], P.y};
            break;
        case 2:
        case 5:
            if (k == 1) return Add(P, Dir(v[1]), v[0]);
            if (k == 2) return Add(P, Dir(v[1] + v[2]), v[0]);
            break;
        case 3:
            if (k == 1) return rot(v[2], v[0], 0);
            if (k == 2) return rot(v[2], v[0], v[1]);
            if (k == 3) return rot(v[2], 0, v[1]);
            if (k == 4) return rot(v[2], v[0] / 2, v[1] / 2);
            break;
        case 4:
            if (k == 1) return {P.x + v[0], P.y + v[1]};
            if (k == 2) return {(P.x + P.x + v[0]) / 2, (P.y + P.y + v[1]) / 2};
            break;
        case 6:
            if (k == 1) return Add(P, Dir(v[2]), v[0] / 2);
            if (k == 2) return Add(P, Dir(v[2]), -(v[0] / 2));
            break;
        case 8:
            if (k == 1) return rot(v[4], v[0], 0);
            if (k == 2) return rot(v[4], v[0], v[1]);
            if (k == 3) return rot(v[4], 0, v[1]);
            if (k == 4) return P;
            break;
        case 9: {
            // Point 2 is the apex, and 1 and 3 are the open ends on either side of the position.
            // At the origin with v[0] = 10, v[1] = 0 and v[4] a right angle, t is 1 and the points
            // are (0, -10), (10, 0) and (0, 10).
            const float t = std::tan(v[4] / 2);
            if (k == 1) return Add(P, Dir(v[1] - kHalfPi), v[0] * t);
            if (k == 2) return Add(P, Dir(v[1]), v[0]);
            if (k == 3) return Add(P, Dir(v[1] - kHalfPi), -(v[0] * t));
            break;
        }
        case 10:
            // The last place of the row: four places at step (5, 0) end 15 from the first.
            if (k == 1) return {P.x + (v[2] - 1) * v[0], P.y + (v[2] - 1) * v[1]};
            if (k == 2) return {P.x + v[0], P.y + v[1]};
            break;
        case 11:
            if (k == 1) return rot(v[4], 0, (v[3] - 1) * v[1]);
            if (k == 2) return rot(v[4], (v[2] - 1) * v[0], (v[3] - 1) * v[1]);
            if (k == 3) return rot(v[4], (v[2] - 1) * v[0], 0);
            if (k == 4) return rot(v[4], v[0], v[1]);
            break;
        case 12:
            if (k == 1) return Add(P, Dir(v[1]), v[0]);
            if (k == 2) return Add(P, Dir(v[1] + kTwoPi / v[2]), v[0]);
            break;
        case 13:
            if (k == 1) return Add(P, Dir(v[1]), v[0]);
            if (k == 2) return Add(P, Dir(v[1] + v[2]), v[0]);
            if (k == 3) return Add(P, Dir(v[1] + (v[3] - 1) * v[2]), v[0]);
            break;
        case 14:
        case 20:
            if (k == 1) return rot(v[2], -v[0] / 2, -v[1] / 2);
            if (k == 2) return rot(v[2], v[0] / 2, -v[1] / 2);
            if (k == 3) return rot(v[2], v[0] / 2, v[1] / 2);
            if (k == 4) return rot(v[2], -v[0] / 2, v[1] / 2);
            break;
        case 15: {
            const float s = std::sin(v[2]), c = std::cos(v[2]);
            if (k == 1) return Add(P, {s, -c}, v[1]);
            if (k == 2) return Add(P, Dir(v[2]), -v[0]);
            if (k == 3) return Add(P, {-s, c}, v[0]);
            if (k == 4) return Add(P, Dir(v[2]), v[0]);
            break;
        }
        case 16:
            if (k == 1) return Add(P, Dir(v[2] - kHalfPi), v[1]);
            if (k == 2) return Add(P, Dir(v[2] - static_cast<float>(3.141592653589793)), v[0]);
            if (k == 3) return Add(P, Dir(v[2] + kHalfPi), v[1]);
            if (k == 4) return Add(P, Dir(v[2]), v[0]);
            break;
        case 21:
            if (k == 1) return rot(v[2], -v[0] / 2, 0);
            if (k == 2) return rot(v[2], v[0] / 2, 0);
            if (k == 3) return rot(v[2], 0, v[1]);
            if (k == 4) return P;
            break;
        case 25:
            if (k == 1) return rot(v[2], v[0] / 2, 0);
            if (k == 2) return rot(v[2], 0, v[1] / 2);
            if (k == 3) return rot(v[2], -v[0] / 2, 0);
            if (k == 4) return rot(v[2], 0, -v[1] / 2);
            break;
        default: break;
    }
    return {};
}

// Moves a record from a group's frame into the one around it. The position is turned and shifted;
// which value holds the angle to be turned depends on the type, so a new type with an angle needs
// a case here.
PatternRecord InFrame(const PatternRecord& e, float ox, float oy, float a) {
    PatternRecord r = e;
    const Point p = Rot(a, e.x, e.y);
    r.x = ox + p.x;
    r.y = oy + p.y;
    switch (e.type) {
        case 2: case 5: case 9: case 12: case 13: r.values[1] = Turned(e.values[1], a); break;
        case 3: case 6: case 7: case 14: case 15: case 16: case 20: case 21: case 23:
            r.values[2] = Turned(e.values[2], a);
            break;
        case 8: case 11: r.values[4] = Turned(e.values[4], a); break;
        case 4: case 10: {
            // These types hold an offset rather than an angle, so it is turned but not shifted.
            const Point v = Rot(a, e.values[0], e.values[1]);
            r.values[0] = v.x;
            r.values[1] = v.y;
            break;
        }
        default: break;
    }
    return r;
}

// Keeps the first reason only, as a later one would be a consequence. Returning false lets callers
// fail in one statement; HasV discards that and returns -1.
bool PartConverter::Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
}

// Any number outside the list gives a default record. The result is a copy on purpose: placing
// shapes appends to part_.elements, which may move its storage while a caller still uses the
// record.
PatternRecord PartConverter::Element(std::int64_t n) const {
    if (n < 1 || n > static_cast<std::int64_t>(part_.elements.size())) return {};
    return part_.elements[static_cast<std::size_t>(n - 1)];
}

// Refuses what no conversion can give a meaning to: selectors that name no
// point and text records that are not there.
bool PartConverter::Check() {
    auto checkDim = [&](const DimRecord& d) {
        const int uses = DimRefCount(d.Type());
        for (int i = 1; i <= uses; ++i) {
            // Reference 2 of a text dimension counts text records and names no element, so it has
            // no selector to check.
            if (i == 2 && IsTextDim(d.Type())) continue;
            if (d.Sel(i) < 0 || d.Sel(i) > 4) return Fail("a dimension names point " + std::to_string(d.Sel(i)));
        }
        return true;
    };
    if (part_.leading.Type() == 10 && !checkDim(part_.leading)) return false;
    const auto& dims = part_.dims;
    for (std::size_t i = 0; i < dims.size(); ++i) {
        if (dims[i].Type() == kTextDim) continue;
        if (!checkDim(dims[i])) return false;
        if (IsTextDim(dims[i].Type())) {
            const std::int16_t texts = dims[i].Ref(2);
            // There are size - i - 1 records after this one: of 5, the one at index 2 may claim 2.
            // Write indexes that far without testing again.
            if (texts < 0 || static_cast<std::size_t>(texts) > dims.size() - i - 1)
                return Fail("a text dimension counts text records past the end");
        }
    }
    return true;
}

// Whether placing the element can reach a V shape; refuses a group or array
// that contains itself.
int PartConverter::HasV(std::int64_t n, int depth) {
    const std::int64_t count = static_cast<std::int64_t>(part_.elements.size());
    if (n < 1 || n > count) return 2;
    // The lines the V shapes placed so far are elements too (a group may
    // name them), and they reach no V shape.
    if (static_cast<std::size_t>(n) > vState_.size()) return 2;
    // States are 0 for not seen, 1 for being walked, 2 for no V shape and 3 for one within reach.
    // Meeting a 1 means the walk has come back to an element it is still inside. Settled answers
    // are kept, so an element shared by many groups is walked once.
    std::uint8_t& state = vState_[static_cast<std::size_t>(n - 1)];
    if (state == 1) return Fail("a group or array contains itself"), -1;
    if (state >= 2) return state;
    if (depth > kMostDepth) return Fail("groups and arrays nest too deep"), -1;
    state = 1;
    const PatternRecord e = part_.elements[static_cast<std::size_t>(n - 1)];
    int result = e.type == 9 ? 3 : 2;
    if (IsArray(e.type)) {
        result = HasV(e.link, depth + 1);
    } else if (e.type == 7) {
        const std::int64_t first = std::max<std::int64_t>(Trunc(e.values[0]), 1);
        const std::int64_t end = std::min<std::int64_t>(Trunc(e.values[0]) + Trunc(e.values[1]), count + 1);
        // The loop goes on after a V shape is found, since a later member may still close a circle
        // that must be refused.
        for (std::int64_t m = first; m < end && result != -1; ++m) {
            if (part_.elements[static_cast<std::size_t>(m - 1)].flags & kSeed) continue;
            const int r = HasV(m, depth + 1);
            if (r == -1 || r == 3) result = r;
        }
    }
    if (result == -1) return -1;
    vState_[static_cast<std::size_t>(n - 1)] = static_cast<std::uint8_t>(result);
    return result;
}

// Appends two lines for each V shape reached from this element, in part coordinates. Arrays repeat
// their seed, groups add a frame for their members, and other types place nothing. The lists hold
// the frames of the groups entered so far.
bool PartConverter::Place(const PatternRecord& e, std::int64_t number, std::vector<Point>& origins,
                          std::vector<float>& angles, int depth) {
    if (e.type == 9) {
        if (part_.elements.size() + 2 > kMostElements) return Fail("the V shapes place too many lines");
        // Every leg is a record of its own in the older layout, so legs past
        // what it can count are refused now rather than after placing them.
        if (part_.elements.size() - vState_.size() + 2 > kMostWritten)
            return Fail("the V shapes place more than 32767 records for the older layout");
        const Point p1 = ThroughFrames(KeyPoint(e, 1), origins, angles);
        const Point p2 = ThroughFrames(KeyPoint(e, 2), origins, angles);
        const Point p3 = ThroughFrames(KeyPoint(e, 3), origins, angles);
        part_.elements.push_back(LineFromTo(p1, p2));
        part_.elements.push_back(LineFromTo(p2, p3));
        return true;
    }
    if (depth > kMostDepth) return Fail("groups and arrays nest too deep");
    const auto& v = e.values;
    if (IsArray(e.type)) {
        const int hv = HasV(e.link, depth + 1);
        if (hv == -1) return false;
        // Leaves before the loops below, whose counts come from the file and may be huge, when
        // there is nothing to place.
        if (hv != 3) return true;
        PatternRecord seed = Element(e.link);
        auto at = [&](Point q) {
            seed.x = q.x;
            seed.y = q.y;
            return Place(seed, e.link, origins, angles, depth + 1);
        };
        const Point P{e.x, e.y};
        if (e.type == 10) {
            Point q = P;
            // The counter is a float, so a count of 2.5 gives three places, where Trunc in the
            // other arrays would give two. From 16777216 on, adding 1 no longer changes a float
            // and the loop would never end, hence the refusal.
            for (float i = 0; i < v[2]; i += 1.0f) {
                if (!at(q)) return false;
                q = {q.x + v[0], q.y + v[1]};
                if (i >= 16777216.0f) return Fail("an array counts past what can be placed");
            }
        } else if (e.type == 11) {
            const std::int64_t ni = Trunc(v[2]), nj = Trunc(v[3]);
            float u = 0;
            // A grid without rows or columns places nothing, however many
            // of the other it claims.
            if (nj < 1) return true;
            for (std::int64_t i = 0; i < ni; ++i, u += v[0]) {
                float w = 0;
                for (std::int64_t j = 0; j < nj; ++j, w += v[1])
                    if (!at(Add(P, Rot(v[4], u, w)))) return false;
            }
        } else if (e.type == 12) {
            const std::int64_t n = Trunc(v[2]);
            // The full circle is shared by the whole count: 4 gives quarter turns. Multiplying by
            // k keeps rounding errors from adding up.
            const float step = kTwoPi / std::floor(v[2]);
            for (std::int64_t k = 0; k < n; ++k)
                if (!at(Add(P, Dir(v[1] + static_cast<float>(k) * step), v[0]))) return false;
        } else {
            const std::int64_t n = Trunc(v[3]);
            for (std::int64_t k = 0; k < n; ++k)
                if (!at(Add(P, Dir(v[1] + static_cast<float>(k) * v[2]), v[0]))) return false;
        }
        return true;
    }
    if (e.type == 7) {
        const int hv = HasV(number, depth);
        if (hv == -1) return false;
        if (hv != 3) return true;
        const std::int64_t count = static_cast<std::int64_t>(part_.elements.size());
        const std::int64_t first = std::max<std::int64_t>(Trunc(v[0]), 1);
        // The end is reckoned from the unclamped start: start -1 with count 4 covers -1 to 2,
        // which leaves elements 1 and 2.
        const std::int64_t end = std::min<std::int64_t>(Trunc(v[0]) + Trunc(v[1]), count + 1);
        // The frame applies only to the members, so it is taken off again below even when one of
        // them fails.
        origins.push_back({e.x, e.y});
        angles.push_back(v[2]);
        bool ok = true;
        for (std::int64_t m = first; m < end && ok; ++m) {
            const PatternRecord member = Element(m);
            if (member.flags & kSeed) continue;
            ok = Place(member, m, origins, angles, depth + 1);
        }
        origins.pop_back();
        angles.pop_back();
        return ok;
    }
    return true;
}

bool PartConverter::PlaceLegs() {
    // This size marks where the file's elements end and the appended lines begin. HasV and Place
    // both rely on that, so it must not change during the walk.
    vState_.assign(part_.elements.size(), 0);
    std::vector<Point> origins;
    std::vector<float> angles;
    // The lines appended on the way place nothing, so the walk may stop at
    // the elements the file brought.
    const std::size_t count = part_.elements.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied because Place appends to the vector this record sits in.
        const PatternRecord e = part_.elements[i];
        // Seeds and members are placed through the array or group that holds them; taking them
        // here too would place their legs again, outside its frame.
        if (e.flags & (kSeed | kMember)) continue;
        if (!Place(e, static_cast<std::int64_t>(i + 1), origins, angles, 0)) return false;
    }
    return true;
}

// Gives each reference to an element of type 9, 20 or 21 a point record of its own at the place
// the selector names, so the dimension no longer depends on that element.
void PartConverter::MoveReferences(DimRecord& d, const std::vector<std::int64_t>& groupOf) {
    const int uses = DimRefCount(d.Type());
    for (int i = uses; i >= 1; --i) {
        const std::int16_t ref = d.Ref(i);
        const PatternRecord e = Element(ref);
        if (e.type != 9 && e.type != 20 && e.type != 21) continue;
        Point p = KeyPoint(e, d.Sel(i));
        if ((e.flags & kMember) && ref >= 1) {
            const PatternRecord g = Element(groupOf[static_cast<std::size_t>(ref - 1)]);
            // A member's coordinates are local to its group. For a group at (10, 0) turned by 90
            // degrees, the local point (2, 0) lies at (10, 2).
            const Point r = Rot(g.values[2], p.x, p.y);
            p = {g.x + r.x, g.y + r.y};
        }
        PatternRecord point = e;
        point.type = 17;
        point.x = p.x;
        point.y = p.y;
        // Without these flags Write treats the point as a record standing on its own. Selector 0
        // below then names its one key point.
        point.flags &= ~(kSeed | kMember);
        part_.elements.push_back(point);
        d.SetRef(i, static_cast<std::int16_t>(part_.elements.size()), 0);
    }
}

void PartConverter::MoveDimensionReferences() {
    // The group of a member is the nearest group before it.
    std::vector<std::int64_t> groupOf(part_.elements.size(), 0);
    std::int64_t last = 0;
    for (std::size_t i = 0; i < part_.elements.size(); ++i) {
        // Stored before `last` moves on, so a group's own entry names the group before it and not
        // itself.
        groupOf[i] = last;
        if (part_.elements[i].type == 7) last = static_cast<std::int64_t>(i + 1);
    }
    if (part_.leading.Type() == 10) MoveReferences(part_.leading, groupOf);
    for (DimRecord& d : part_.dims)
        if (d.Type() != kTextDim) MoveReferences(d, groupOf);
}

// Takes the V shapes out without shifting any element number. It wipes the type and values that
// Place and MoveReferences read, so it has to run after both.
void PartConverter::ReplaceVShapes() {
    const std::size_t count = part_.elements.size();
    for (std::size_t i = 0; i < count; ++i) {
        PatternRecord& e = part_.elements[i];
        if (e.type != 9) continue;
        if (e.flags & (kSeed | kMember)) {
            // One record stays one record, so group ranges and array links still meet the same
            // elements.
            e.type = 17;
            continue;
        }
        e.type = 11;
        // Leaves a grid with no rows, columns, steps or angle.
        for (int k = 0; k < 5; ++k) e.values[static_cast<std::size_t>(k)] = 0;
        e.flags |= kLinkUsed;
        PatternRecord point;
        point.type = 17;
        point.x = e.x;
        point.y = e.y;
        point.flags = kSeed;
        // The number the point is about to get: with 40 elements in the list it is 41. The seed
        // flag keeps the point from being written except through this link.
        e.link = static_cast<std::int32_t>(part_.elements.size() + 1);
        part_.elements.push_back(point);  // e is not used past this
    }
}

// Writes one record and notes it in written_, whose order gives the positions that dimensions
// refer to. Links change from counting from 1 to counting from 0, so 1 is stored as 0 and 0 as
// 65535.
bool PartConverter::Emit(const PatternRecord& e, std::int64_t number) {
    if (written_.size() >= kMostWritten) return Fail("more than 32767 records for the older layout");
    prt::CamPartRecord r;
    r.kind = static_cast<std::uint8_t>(e.type);
    r.indexA = 0;
    r.indexB = 0;
    // Kept to 16 bits as the older layout stores it; no overflow at INT32_MIN.
    r.link = static_cast<std::uint16_t>(static_cast<std::int64_t>(e.link) - 1);
    std::uint16_t word = static_cast<std::uint16_t>(e.flags & 0xFFFF);
    // With both flags set, kKeepC wins and only 0x8000 is added.
    if (e.flags & kKeepC)
        word |= 0x8000;
    else if (e.flags & kHiddenB)
        word |= 0x6000;
    r.attr = word;
    r.x = e.x;
    r.y = e.y;
    r.values.assign(e.values.begin(), e.values.begin() + PayloadWords(e.type));
    prt::AppendRecord(w_, r);
    written_.push_back(e);
    writtenNumbers_.push_back(number);
    // emplace leaves an existing entry alone, so an element written several times keeps its first
    // position.
    firstWritten_.emplace(number, static_cast<std::int32_t>(written_.size()));
    return true;
}

// Writes an element followed at once by what it holds: an array's seed, or a group's members, each
// with its own linked tree. The number n is kept with the record for Renumber.
bool PartConverter::WriteTree(std::int64_t n, int depth) {
    if (depth > kMostDepth) return Fail("groups and arrays nest too deep");
    const bool inList = n >= 1 && n <= static_cast<std::int64_t>(part_.elements.size());
    // Only elements still open above this one count. A seed shared by two arrays is written twice,
    // while an array linking to itself is refused.
    if (inList && onStack_[static_cast<std::size_t>(n - 1)]) return Fail("a group or array contains itself");
    const PatternRecord e = Element(n);
    if (!Emit(e, n)) return false;
    if (inList) onStack_[static_cast<std::size_t>(n - 1)] = 1;
    bool ok = true;
    if (IsArray(e.type)) {
        ok = WriteTree(e.link, depth + 1);
    } else if (e.type == 7) {
        const std::int64_t first = Trunc(e.values[0]);
        const std::int64_t end = first + Trunc(e.values[1]);
        for (std::int64_t m = first; m < end && ok; ++m) {
            // Members are written in the frame around the group, already turned and shifted. A
            // linked tree is written from its stored records instead.
            const PatternRecord member = InFrame(Element(m), e.x, e.y, e.values[2]);
            if (!(member.flags & kSeed)) ok = Emit(member, m);
            if (ok && (member.flags & kLinkUsed)) ok = WriteTree(member.link, depth + 1);
        }
    }
    if (inList) onStack_[static_cast<std::size_t>(n - 1)] = 0;
    return ok;
}

// Turns an element number into the position of its first written record; a number that was not
// written comes back unchanged.
std::int32_t PartConverter::Renumber(std::int32_t ref) const {
    auto it = firstWritten_.find(ref);
    return it == firstWritten_.end() ? ref : it->second;
}

PatternRecord PartConverter::Written(std::int32_t position) const {
    if (position < 1 || static_cast<std::size_t>(position) > written_.size()) return {};
    return written_[static_cast<std::size_t>(position - 1)];
}

// Numbers the key points of all written records in one run from 0. After two type 4 records, which
// take 3 numbers each, selector 1 of the third record is 6 + 1 = 7. pointSums_ must be filled
// before this is called.
std::uint16_t PartConverter::PointNumber(std::int32_t ref, std::int8_t sel) const {
    if (ref < 1) return 0;
    const std::size_t before = std::min<std::size_t>(static_cast<std::size_t>(ref - 1), written_.size());
    return static_cast<std::uint16_t>(pointSums_[before] + static_cast<std::uint32_t>(static_cast<std::int32_t>(sel)));
}

void PartConverter::WriteDimension(const DimRecord& src, bool leading) {
    const int type = src.Type();
    const bool text = !leading && IsTextDim(type);
    // For a text dimension the second entry is a count of text records, so it must not be
    // renumbered.
    std::int32_t ref[4] = {0, Renumber(src.Ref(1)), text ? src.Ref(2) : Renumber(src.Ref(2)), Renumber(src.Ref(3))};
    std::uint8_t mode = src.Mode();
    // Type 4 knows only zero and nonzero here. A mode of 3 becomes 1 and then 0, while 0 wraps to
    // 255 in the unsigned byte.
    if (type == 4 && mode != 0) mode = 1;
    if (type == 4 || type == 5 || type == 6) mode = static_cast<std::uint8_t>(mode - 1);
    float at16 = src.X(), at20 = src.Y(), at24 = src.ValueA();
    if (type == 11 || type == 12) mode = 0;
    // Types 11 and 12 swap ValueA with one coordinate, unless the other coordinate is within kNear
    // of zero.
    if (type == 11 && !(std::fabs(src.X()) < kNear)) at24 = src.Y(), at20 = src.ValueA();
    if (type == 12 && !(std::fabs(src.Y()) < kNear)) at24 = src.X(), at16 = src.ValueA();
    w_.WriteI16(src.Type());
    w_.WriteU16(PointNumber(ref[1], src.Sel(1)));
    w_.WriteU16(text ? static_cast<std::uint16_t>(ref[2]) : PointNumber(ref[2], src.Sel(2)));
    w_.WriteU16(PointNumber(ref[3], src.Sel(3)));
    w_.WriteF32(src.ValueB() / 5);
    w_.WriteF32(src.ValueB());
    w_.WriteF32(at16);
    w_.WriteF32(at20);
    w_.WriteF32(at24);
    w_.WriteU8(mode);
    auto refPoint = [&](int i) { return KeyPoint(Written(ref[i]), src.Sel(i)); };
    if (!leading && (type == 13 || type == 14)) {
        const PatternRecord e = Written(ref[1]);
        float extra;
        // A length taken from the element the dimension measures. The last branch uses the
        // distance from key point 1 to the chosen point: for type 2 with v[0] = 10 and selector 0,
        // that is the radius, 10.
        if (e.type == 2 && src.Sel(1) != 0)
            extra = 0.5f * e.values[3];
        else if (e.type == 6 && src.Sel(1) != 0)
            extra = 0.5f * e.values[1];
        else if (e.type == 15 || e.type == 16)
            extra = e.values[0];
        else {
            const Point a = KeyPoint(e, 1), b = refPoint(1);
            extra = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
        }
        // A zero is left out altogether, so the record is 4 bytes shorter then.
        if (extra != 0) w_.WriteF32(extra);
    }
    const int uses = DimRefCount(type);
    for (int i = 1; i <= uses; ++i) {
        const Point p = refPoint(i);
        w_.WriteF32(p.x);
        w_.WriteF32(p.y);
    }
}

// Writes the header, the records and then the dimensions. The records must come first, because the
// dimensions need their positions and point sums. `out` is set only on success.
bool PartConverter::Write(bool temporary, std::vector<std::uint8_t>& out) {
    const auto& elements = part_.elements;
    w_ = plat::ByteWriter();
    w_.WriteU16(3);
    w_.WriteU32(part_.word1);
    w_.WriteU32(part_.word2);
    for (int i = 0; i < 52; ++i) w_.WriteU8(0);
    for (int i = 0; i < 12; ++i) w_.WriteU8(1);
    for (int i = 0; i < 3; ++i) w_.WriteU16(0);  // the counts, once the records are written
    onStack_.assign(elements.size(), 0);
    written_.clear();
    writtenNumbers_.clear();
    firstWritten_.clear();
    const std::size_t count = elements.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (elements[i].flags & (kSeed | kMember)) continue;
        if (!WriteTree(static_cast<std::int64_t>(i + 1), 0)) return false;
    }
    // The counts are those of the records written, so that a loader reads
    // every seed and member as often as it was placed.
    std::uint32_t payload = 0, keys = 0;
    for (const PatternRecord& e : written_) {
        payload += static_cast<std::uint32_t>(PayloadWords(e.type));
        keys += static_cast<std::uint32_t>(KeyPointCount(e.type));
    }
    const std::int16_t counts[3] = {static_cast<std::int16_t>(written_.size()), static_cast<std::int16_t>(payload),
                                    static_cast<std::int16_t>(keys)};
    // A count of 32767 marks an empty part in the older layout; a part that
    // is not empty must not be written as one.
    if (!temporary && (counts[0] == 32767 || counts[1] == 32767 || counts[2] == 32767))
        return Fail("a count of 32767 would be read as an empty part");
    // The counts start at byte 74, after 2 + 4 + 4 + 52 + 12 bytes of header; any change to the
    // header moves this offset.
    for (int i = 0; i < 3; ++i) w_.PatchU16(74 + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(counts[i]));
    // Entry k is the total of point numbers taken by the first k records, hence one entry more
    // than there are records.
    pointSums_.assign(written_.size() + 1, 0);
    for (std::size_t k = 0; k < written_.size(); ++k)
        pointSums_[k + 1] = pointSums_[k] + static_cast<std::uint32_t>(KeyPointCount(written_[k].type) + 1);

    const auto& dims = part_.dims;
    const bool leading = part_.leading.Type() == 10;
    if (dims.size() + (leading ? 1 : 0) > 0xFFFF) return Fail("more dimensions than the older layout can count");
    w_.WriteU16(static_cast<std::uint16_t>(dims.size() + (leading ? 1 : 0)));
    if (leading) WriteDimension(part_.leading, true);
    for (std::size_t i = 0; i < dims.size(); ++i) {
        const DimRecord& d = dims[i];
        if (d.Type() == kTextDim) continue;
        WriteDimension(d, false);
        if (!IsTextDim(d.Type())) continue;
        std::string joined;
        const std::size_t texts = static_cast<std::size_t>(d.Ref(2));
        for (std::size_t t = 0; t < texts; ++t) joined += dims[i + 1 + t].Text();
        // Steps over the text records just joined, which Check has made sure exist.
        i += texts;
        // The joined text is cut anew into pieces of 27: 60 characters give 27, 27 and 6, and an
        // empty text gives none.
        for (std::size_t at = 0; at < joined.size(); at += 27) {
            w_.WriteU16(8);
            w_.WriteFixedString(joined.substr(at, 27), 27);
        }
    }
    // Eight raw bytes of each entry in dims follow in the same order, text records included; the
    // leading dimension has none here.
    for (const DimRecord& d : dims) w_.WriteBytes(d.raw.data() + 34, 8);
    out = w_.Take();
    return true;
}

// Clears the state of an earlier run first, so one converter can be used again. Check comes before
// the other stages, which rely on valid selectors and text counts.
bool PartConverter::ConvertBytes(std::span<const std::uint8_t> source, bool temporary, std::vector<std::uint8_t>& out) {
    error_.clear();
    part_ = {};
    std::string why;
    if (!ReadPart52(source, part_, &why)) return Fail(why);
    if (!Check()) return false;
    if (!PlaceLegs()) return false;
    // Needs the V shapes still intact to find their key points, so it runs before they are
    // replaced.
    MoveDimensionReferences();
    ReplaceVShapes();
    return Write(temporary, out);
}

bool PartConverter::Convert(const std::string& source, const std::string& destination) {
    std::vector<std::uint8_t> in, out;
    std::string why;
    if (!plat::ReadFileBytes(plat::MapPath(source), in, &why, prt::kMaxPartFileBytes)) return Fail(why);
    std::string ext = std::filesystem::path(destination).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A destination ending in .tmp, in upper or lower case, counts as temporary, which lifts the
    // refusal of counts equal to 32767.
    if (!ConvertBytes(in, ext == ".tmp", out)) return false;
    // Through a temporary renamed over the destination: a failed write
    // leaves no cut part behind.
    if (!plat::WriteFileAtomic(plat::MapPath(destination), out, &why)) return Fail(why);
    return true;
}

}  // namespace partdowngrade
