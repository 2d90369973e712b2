#include "exchange/cadreader/geometry/JoinMaps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "exchange/floatgeom/Tolerances.h"

namespace cadreader {

using pattern_space::pattern_arc;
using pattern_space::pattern_line;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;
constexpr float kLow = -std::numeric_limits<float>::infinity();

float NormaliseAngle(float a) {
    while (a >= kTwoPi) a -= kTwoPi;
    while (a < 0) a += kTwoPi;
    return a;
}

// Does a piece of [lo, hi] meet [lo2, hi2] (touching counts)?
bool Meets(float lo, float hi, float lo2, float hi2) {
    float t1 = CoordinateTolerance(std::max(std::fabs(hi2), std::fabs(lo)));
    float t2 = CoordinateTolerance(std::max(std::fabs(hi), std::fabs(lo2)));
    return (hi2 >= lo || std::fabs(hi2 - lo) < t1) && (hi >= lo2 || std::fabs(hi - lo2) < t2);
}

// The component-wise least (or greatest) corner of the elements; the first
// element seeds it, (0, 0) when there is none.
template <class Map>
ComparablePoint2d Corner(const Map& m, bool lowest) {
    bool first = true;
    ComparablePoint2d r;
    m.ForEach([&](const auto& shape) {
        ComparablePoint2d c = lowest ? shape.MinCorner() : shape.MaxCorner();
        if (first) r = c, first = false;
        else if (lowest) r = ComparablePoint2d(std::min(r.x, c.x), std::min(r.y, c.y));
        else r = ComparablePoint2d(std::max(r.x, c.x), std::max(r.y, c.y));
    });
    return r;
}

}  // namespace

// ---- lines --------------------------------------------------------------

CFuncLinesMap::CFuncLinesMap() : angleTolerance_(floatgeom::ImportAngleTolerance), map_(&pool_) {}

CFuncLinesMap::Entry* CFuncLinesMap::Find(bool vertical, float angle, float offset, float scale) {
    float tol = CoordinateTolerance(scale);
    auto scan = [&](int64_t cell) -> Entry* {
        for (auto it = map_.lower_bound(Order{vertical, cell, offset - 2 * tol, kLow}); it != map_.end(); ++it) {
            const Order& o = it->first;
            if (o.vertical != vertical || o.angleCell != cell || o.offset > offset + 2 * tol) break;
            const Entry& e = it->second;
            float t = std::max(tol, CoordinateTolerance(e.scale));
            if (std::fabs(e.key.position - offset) >= t) continue;
            if (!vertical && std::fabs(e.angle - angle) >= angleTolerance_) continue;
            return &it->second;
        }
        return nullptr;
    };
    if (vertical) return scan(0);
    int64_t cell = static_cast<int64_t>(std::floor(angle / angleTolerance_));
    for (int64_t c = cell - 1; c <= cell + 1; ++c)
        if (cells_.count(c))
            if (Entry* e = scan(c)) return e;
    return nullptr;
}

void CFuncLinesMap::AddLine(const pattern_line& in) {
    float x1 = in.start.x, y1 = in.start.y, x2 = in.start.x + in.dx, y2 = in.start.y + in.dy;
    CLineDirectPos key(0, 0, 0);
    if (!CLineDirectPos::FromLine(x1, y1, x2, y2, &key)) return;  // no length
    bool vertical = key.Vertical();
    // The stored form starts at the lower end (vertical) or the left end.
    pattern_line stored = in;
    bool fromFirst = vertical ? y1 <= y2 : x1 <= x2;
    if (!fromFirst) {
        stored.start = ComparablePoint2d(x2, y2);
        stored.dx = x1 - x2;
        stored.dy = y1 - y2;
    }
    if (!in.attributes.present) stored.attributes = pattern_space::LineAttributeBlock{};
    float angle = vertical ? 0.0f : std::atan(key.direction.y);
    float scale = vertical ? std::fabs(x1) : std::max({std::fabs(y2), std::fabs(x2 * key.direction.y), std::fabs(key.position)});
    if (Entry* e = Find(vertical, angle, key.position, scale)) {
        Insert(*e, stored);
        return;
    }
    int64_t cell = vertical ? 0 : static_cast<int64_t>(std::floor(angle / angleTolerance_));
    bool steep = vertical || std::fabs(key.direction.y) >= 1;
    auto placed = map_.emplace(Order{vertical, cell, key.position, angle},
                               Entry{key, angle, scale, vertical, steep, Lines(&pool_),
                                     std::pmr::vector<bool>(&pool_), 0, Index(&pool_)});
    if (!vertical) cells_.insert(cell);
    Entry& e = placed.first->second;
    float c0 = steep ? stored.start.y : stored.start.x, c1 = steep ? stored.End().y : stored.End().x;
    e.Add(stored, std::min(c0, c1));
}

void CFuncLinesMap::Entry::Add(const pattern_line& line, float lower) {
    // Once gaps outnumber the held pieces three to one they are closed up
    // (in order), so that joining many pieces into few keeps little memory.
    if (lines.size() >= 64 && count * 4 <= lines.size()) {
        std::pmr::vector<uint32_t> slot(lines.size(), 0, lines.get_allocator());
        size_t kept = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!held[i]) continue;
            slot[i] = static_cast<uint32_t>(kept);
            if (kept != i) lines[kept] = lines[i];
            ++kept;
        }
        lines.resize(kept);
        held.assign(kept, true);
        for (auto& [key, at] : index) at = slot[at];
    }
    index.emplace(std::make_pair(line.kind, lower), static_cast<uint32_t>(lines.size()));
    lines.push_back(line);
    held.push_back(true);
    ++count;
}

void CFuncLinesMap::Insert(Entry& entry, pattern_line line) {
    auto coord = [&](const ComparablePoint2d& p) { return entry.steep ? p.y : p.x; };
    for (;;) {
        ComparablePoint2d a0 = line.start, a1 = line.End();
        float lo = std::min(coord(a0), coord(a1)), hi = std::max(coord(a0), coord(a1));
        // Pieces of the same line type whose lower end lies at or below
        // this one's upper end, walked downwards while they still reach it.
        std::vector<Index::iterator>& hits = hits_;
        hits.clear();
        auto it = entry.index.upper_bound({line.kind, hi + 2 * CoordinateTolerance(hi)});
        while (it != entry.index.begin()) {
            --it;
            if (it->first.first != line.kind) break;
            const pattern_line& e = entry.lines[it->second];
            float elo = std::min(coord(e.start), coord(e.End())), ehi = std::max(coord(e.start), coord(e.End()));
            if (Meets(lo, hi, elo, ehi)) {
                hits.push_back(it);
                continue;
            }
            if (ehi < lo) break;  // the pieces below reach less far still
        }
        if (hits.empty()) {
            line.Normalise();
            entry.Add(line, lo);
            return;
        }
        // The join runs from the lowest to the highest of the ends (on x,
        // or y for a vertical line); on a tie a held piece's end.
        auto key = [&](const ComparablePoint2d& p) { return entry.vertical ? p.y : p.x; };
        std::vector<ComparablePoint2d>& ends = ends_;
        ends.clear();
        for (auto& h : hits) {
            const pattern_line& piece = entry.lines[h->second];
            ends.push_back(piece.start), ends.push_back(piece.End());
        }
        ends.push_back(a0), ends.push_back(a1);
        const ComparablePoint2d* lowEnd = &ends[0];
        const ComparablePoint2d* highEnd = &ends[0];
        for (const ComparablePoint2d& p : ends) {
            if (key(p) < key(*lowEnd)) lowEnd = &p;
            if (key(p) > key(*highEnd)) highEnd = &p;
        }
        pattern_line joined;
        joined.kind = line.kind;
        joined.start = *lowEnd;
        joined.dx = highEnd->x - lowEnd->x;
        joined.dy = highEnd->y - lowEnd->y;
        for (auto& h : hits) {
            entry.held[h->second] = false;
            --entry.count;
            entry.index.erase(h);
        }
        line = joined;
    }
}



ComparablePoint2d CFuncLinesMap::GetMinPoint() const { return Corner(*this, true); }
ComparablePoint2d CFuncLinesMap::GetMaxPoint() const { return Corner(*this, false); }

void CFuncLinesMap::Translate(float dx, float dy) {
    for (auto& [key, entry] : map_)
        for (pattern_line& l : entry.lines) l.start = ComparablePoint2d(l.start.x + dx, l.start.y + dy);
}

size_t CFuncLinesMap::GetCount() const {
    size_t n = 0;
    for (const auto& [key, entry] : map_) n += entry.count;
    return n;
}

// ---- arcs ---------------------------------------------------------------

CFuncArcsMap::CFuncArcsMap() : angleTolerance_(floatgeom::ImportAngleTolerance), map_(&pool_) {}

CFuncArcsMap::Entry* CFuncArcsMap::Find(const CCircle& key) {
    float tx = CoordinateTolerance(key.centre.x), ty = CoordinateTolerance(key.centre.y);
    float tr = std::max(CCircle::kRadiusTol, CoordinateTolerance(key.radius));
    auto matches = [&](const CCircle& k) {
        return !(std::fabs(k.centre.x - key.centre.x) >= std::max(tx, CoordinateTolerance(k.centre.x))) &&
               !(std::fabs(k.centre.y - key.centre.y) >= std::max(ty, CoordinateTolerance(k.centre.y))) &&
               !(std::fabs(k.radius - key.radius) >= tr);
    };
    auto it = map_.lower_bound(Order{key.centre.x - 2 * tx, kLow, kLow});
    if (!std::isfinite(key.centre.x) || !std::isfinite(key.centre.y)) {
        for (; it != map_.end() && !(it->first.x > key.centre.x + 2 * tx); ++it)
            if (matches(it->second.key)) return &it->second;
        return nullptr;
    }
    // Circles of one column share the centre's x: within each x met, only
    // the centres whose y lies near are looked at, in map order (farther
    // ones lie beyond both tolerances), so the first match is the one a
    // walk of the whole column would find.
    constexpr float kHigh = std::numeric_limits<float>::infinity();
    while (it != map_.end() && !(it->first.x > key.centre.x + 2 * tx)) {
        const float x = it->first.x;
        for (auto jt = map_.lower_bound(Order{x, key.centre.y - 4 * ty, kLow});
             jt != map_.end() && jt->first.x == x && !(jt->first.y > key.centre.y + 4 * ty); ++jt)
            if (matches(jt->second.key)) return &jt->second;
        it = map_.upper_bound(Order{x, kHigh, kHigh});
    }
    return nullptr;
}

void CFuncArcsMap::AddArc(const pattern_arc& arc) {
    CCircle key(arc.centre, arc.radius);
    if (Entry* e = Find(key)) {
        Insert(e->arcs, arc);
        return;
    }
    Entry entry{key, Arcs(&pool_)};
    entry.arcs.push_back(arc);
    map_.emplace(Order{arc.centre.x, arc.centre.y, arc.radius}, std::move(entry));
}

bool CFuncArcsMap::MergeArcs(const pattern_arc& a, const pattern_arc& b, float tol, pattern_arc& joined) {
    float sa = NormaliseAngle(a.start), sb = NormaliseAngle(b.start);
    float wa = a.sweep, wb = b.sweep;
    float ea = sa + wa, eb = sb + wb;
    const pattern_arc* from = nullptr;
    float sweep = 0;
    if (sa == sb) {
        from = &a;
        sweep = std::max(wa, wb);
    } else if (sa < sb) {
        if (ea >= sb - tol) from = &a, sweep = std::max(ea, eb) - sa;
        else if (eb - kTwoPi >= sa - tol) from = &b, sweep = std::max(eb, ea + kTwoPi) - sb;
    } else {
        if (eb >= sa - tol) from = &b, sweep = std::max(ea, eb) - sb;
        else if (ea - kTwoPi >= sb - tol) from = &a, sweep = std::max(ea, eb + kTwoPi) - sa;
    }
    if (!from) return false;
    if (sweep > kTwoPi) sweep = kTwoPi;  // the join closed the circle
    ComparablePoint2d s = from->StartPoint();
    joined = pattern_arc();
    joined.kind = a.kind;
    joined.centre = from->centre;
    joined.radius = std::hypot(s.x - from->centre.x, s.y - from->centre.y);
    joined.start = std::atan2(s.y - from->centre.y, s.x - from->centre.x);
    if (joined.start <= -kPi) joined.start += kTwoPi;
    joined.sweep = sweep;
    return true;
}

void CFuncArcsMap::Insert(Arcs& arcs, pattern_arc arc) const {
    for (;;) {
        auto hit = arcs.end();
        pattern_arc joined;
        for (auto it = arcs.begin(); it != arcs.end(); ++it) {
            // Arcs of other line types stay apart, as lines do.
            if (it->kind != arc.kind) continue;
            if (MergeArcs(arc, *it, angleTolerance_, joined)) {
                hit = it;
                break;
            }
        }
        if (hit == arcs.end()) {
            arc.Normalise();
            arcs.push_back(arc);
            return;
        }
        arcs.erase(hit);
        arc = joined;
    }
}



ComparablePoint2d CFuncArcsMap::GetMinPoint() const { return Corner(*this, true); }
ComparablePoint2d CFuncArcsMap::GetMaxPoint() const { return Corner(*this, false); }

void CFuncArcsMap::Translate(float dx, float dy) {
    for (auto& [key, entry] : map_)
        for (pattern_arc& a : entry.arcs) a.centre = ComparablePoint2d(a.centre.x + dx, a.centre.y + dy);
}

size_t CFuncArcsMap::GetCount() const {
    size_t n = 0;
    for (const auto& [key, entry] : map_) n += entry.arcs.size();
    return n;
}

}  // namespace cadreader
