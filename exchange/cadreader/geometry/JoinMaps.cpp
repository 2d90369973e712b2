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

CFuncLinesMap::CFuncLinesMap()
    : angleTolerance_(floatgeom::ImportAngleTolerance),
      held_(std::pmr::polymorphic_allocator<>(&pool_).new_object<Held>(&pool_)) {}

// The pool's own destructor frees the entries, the map and their storage.
CFuncLinesMap::~CFuncLinesMap() {}

void CFuncLinesMap::OrderNew() const {
    if (unordered_.empty()) return;
    std::sort(unordered_.begin(), unordered_.end(),
              [](const std::pair<Order, Node*>& a, const std::pair<Order, Node*>& b) { return a.first < b.first; });
    // Keys are unique (a line equal to an entry's key joins that entry), so
    // each goes in at the end when it follows the map, else where it belongs.
    for (const auto& [order, n] : unordered_) held_->order.emplace_hint(held_->order.end(), order, n);
    unordered_.clear();
}

namespace {

// Offset slots on two grids: 64 a unit, and one every 4 units for the
// lookups whose reach is wider (far from the origin, steep lines), each for
// offsets up to a billion. A lookup reads at most kSlotReach + 1 slots of
// a cell on the finest grid that serves it.
constexpr double kSlotsPerUnit[2] = {64.0, 0.25};
constexpr float kSlotLimit = 1.0e9f;
constexpr int64_t kSlotReach = 16;
constexpr int64_t kCellLimit = 4096;

bool SlotOf(int grid, float offset, int64_t& slot) {
    if (!(std::fabs(offset) <= kSlotLimit)) return false;
    slot = static_cast<int64_t>(std::floor(static_cast<double>(offset) * kSlotsPerUnit[grid]));
    return true;
}

uint64_t SlotKey(int grid, bool vertical, int64_t cell, int64_t slot) {
    const uint64_t s = static_cast<uint64_t>(slot + (int64_t(1) << 40));
    const uint64_t c = static_cast<uint64_t>(cell + kCellLimit);
    return (((((s << 13) | c) << 1) | (vertical ? 1u : 0u)) << 1) | static_cast<uint64_t>(grid);
}

}  // namespace

bool CFuncLinesMap::Matches(const Node& node, bool vertical, float angle, float offset, float tol) const {
    const Order& o = node.first;
    if (o.offset < offset - 2 * tol || o.offset > offset + 2 * tol) return false;
    const Entry& e = node.second;
    float t = std::max(tol, CoordinateTolerance(e.scale));
    if (std::fabs(e.key.position - offset) >= t) return false;
    if (!vertical && std::fabs(e.angle - angle) >= angleTolerance_) return false;
    return true;
}

// Every entry of the cell that matches: the map is walked from the lower
// end of the offset's reach to its upper end.
void CFuncLinesMap::ScanMap(bool vertical, int64_t cell, float angle, float offset, float tol) {
    OrderNew();
    auto& order = held_->order;
    for (auto it = order.lower_bound(Order{vertical, cell, offset - 2 * tol, kLow}); it != order.end(); ++it) {
        const Order& o = it->first;
        if (o.vertical != vertical || o.angleCell != cell || o.offset > offset + 2 * tol) break;
        if (Matches(*it->second, vertical, angle, offset, tol)) found_.push_back(it->second);
    }
}

// The same from the slots; false (and nothing found) when the reach is
// not one the slots serve.
bool CFuncLinesMap::ScanSlots(bool vertical, int64_t cell, float angle, float offset, float tol) {
    if (cell <= -kCellLimit || cell >= kCellLimit) return false;
    int64_t lo = 0, hi = 0;
    int grid = 0;
    for (; grid < 2; ++grid) {
        if (!SlotOf(grid, offset - 2 * tol, lo) || !SlotOf(grid, offset + 2 * tol, hi)) return false;
        if (hi - lo <= kSlotReach) break;
    }
    if (grid == 2) return false;
    for (int64_t slot = lo; slot <= hi; ++slot) {
        auto head = slots_.find(SlotKey(grid, vertical, cell, slot));
        if (head == slots_.end()) continue;
        for (uint32_t i = head->second; i != kNoSlot; i = slotted_[i].next)
            if (Matches(*slotted_[i].node, vertical, angle, offset, tol)) found_.push_back(slotted_[i].node);
    }
    return true;
}

// A line can match keys that were made apart: the offset of a slope that
// floats do not hold exactly comes out a little different from pieces at
// different distances from the origin. Those keys describe one line, so
// the pieces of all of them go to the least in key order, where they join,
// and the others pass every later line on to it.
CFuncLinesMap::Entry* CFuncLinesMap::MergeFound() {
    Node* target = nullptr;
    for (Node*& n : found_) {
        while (n->second.into) n = n->second.into;
        if (!target || n->first < target->first) target = n;
    }
    if (!target) return nullptr;
    for (Node* n : found_) {
        if (n == target) continue;
        Entry& from = n->second;
        if (from.into) continue;  // met twice
        from.into = target;
        ++merged_;
        std::vector<pattern_line> moved;
        for (size_t i = 0; i < from.lines.size(); ++i)
            if (from.held[i]) moved.push_back(from.lines[i]);
        count_ -= from.count;
        from.count = 0;
        from.lines.clear();
        from.held.clear();
        from.index.clear();
        for (const pattern_line& l : moved) Insert(target->second, l);
    }
    return &target->second;
}

CFuncLinesMap::Entry* CFuncLinesMap::Find(bool vertical, float angle, float offset, float scale) {
    float tol = CoordinateTolerance(scale);
    found_.clear();
    auto scan = [&](int64_t cell) {
        if (!ScanSlots(vertical, cell, angle, offset, tol)) ScanMap(vertical, cell, angle, offset, tol);
    };
    if (vertical) {
        scan(0);
    } else {
        int64_t cell = static_cast<int64_t>(std::floor(angle / angleTolerance_));
        for (int64_t c = cell - 1; c <= cell + 1; ++c)
            if (cells_.count(c)) scan(c);
    }
    return MergeFound();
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
    const Order order{vertical, cell, key.position, angle};
    Node* node = &held_->nodes.emplace_back(order, Entry{key, angle, scale, vertical, steep, Lines(&pool_),
                                                         std::pmr::vector<bool>(&pool_), 0, Index(&pool_)});
    if (!vertical) cells_.insert(cell);
    int64_t slot = 0;
    if (cell > -kCellLimit && cell < kCellLimit && SlotOf(0, key.position, slot)) {
        for (int grid = 0; grid < 2; ++grid) {
            SlotOf(grid, key.position, slot);
            auto head = slots_.try_emplace(SlotKey(grid, vertical, cell, slot), kNoSlot).first;
            slotted_.push_back(Slotted{node, head->second});
            head->second = static_cast<uint32_t>(slotted_.size() - 1);
        }
        unordered_.emplace_back(order, node);
    } else {
        // Keys past the slots go into the map at once, as any key would
        // before: one the map holds as equal takes the line instead.
        OrderNew();
        auto placed = held_->order.emplace(order, node);
        if (!placed.second) {
            held_->nodes.pop_back();
            node = placed.first->second;
            while (node->second.into) node = node->second.into;
            Insert(node->second, stored);
            return;
        }
    }
    Entry& e = node->second;
    float c0 = steep ? stored.start.y : stored.start.x, c1 = steep ? stored.End().y : stored.End().x;
    e.Add(stored, std::min(c0, c1));
    ++count_;
}

bool CFuncLinesMap::Overlaps(const pattern_line& in) {
    float x1 = in.start.x, y1 = in.start.y, x2 = in.start.x + in.dx, y2 = in.start.y + in.dy;
    CLineDirectPos key(0, 0, 0);
    if (!CLineDirectPos::FromLine(x1, y1, x2, y2, &key)) return false;
    const bool vertical = key.Vertical();
    const float angle = vertical ? 0.0f : std::atan(key.direction.y);
    const float scale =
        vertical ? std::fabs(x1) : std::max({std::fabs(y2), std::fabs(x2 * key.direction.y), std::fabs(key.position)});
    Entry* e = Find(vertical, angle, key.position, scale);
    if (!e) return false;
    const float lo = e->steep ? std::min(y1, y2) : std::min(x1, x2);
    const float hi = e->steep ? std::max(y1, y2) : std::max(x1, x2);
    const float tol = 2 * CoordinateTolerance(std::max(std::fabs(lo), std::fabs(hi)));
    // Held pieces never overlap one another: walked down from the last one
    // starting below hi, as Insert walks them, until they end below lo.
    auto it = e->index.upper_bound({in.kind, hi});
    while (it != e->index.begin()) {
        --it;
        if (it->first.first != in.kind) break;
        const pattern_line& l = e->lines[it->second];
        const float a = e->steep ? l.start.y : l.start.x, b = e->steep ? l.End().y : l.End().x;
        const float elo = std::min(a, b), ehi = std::max(a, b);
        if (std::min(hi, ehi) - std::max(lo, elo) > tol) return true;
        if (ehi < lo) break;
    }
    return false;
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
            ++count_;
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
            --count_;
            entry.index.erase(h);
        }
        line = joined;
    }
}



ComparablePoint2d CFuncLinesMap::GetMinPoint() const { return Corner(*this, true); }
ComparablePoint2d CFuncLinesMap::GetMaxPoint() const { return Corner(*this, false); }

void CFuncLinesMap::Translate(float dx, float dy) {
    for (Node& node : held_->nodes)
        for (pattern_line& l : node.second.lines) l.start = ComparablePoint2d(l.start.x + dx, l.start.y + dy);
}

size_t CFuncLinesMap::GetCount() const { return count_; }

// ---- arcs ---------------------------------------------------------------

CFuncArcsMap::CFuncArcsMap() : angleTolerance_(floatgeom::ImportAngleTolerance), map_(&pool_) {}

CFuncArcsMap::~CFuncArcsMap() {}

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
    ++count_;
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

void CFuncArcsMap::Insert(Arcs& arcs, pattern_arc arc) {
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
            ++count_;
            return;
        }
        arcs.erase(hit);
        --count_;
        arc = joined;
    }
}



ComparablePoint2d CFuncArcsMap::GetMinPoint() const { return Corner(*this, true); }
ComparablePoint2d CFuncArcsMap::GetMaxPoint() const { return Corner(*this, false); }

void CFuncArcsMap::Translate(float dx, float dy) {
    for (auto& [key, entry] : map_)
        for (pattern_arc& a : entry.arcs) a.centre = ComparablePoint2d(a.centre.x + dx, a.centre.y + dy);
}

size_t CFuncArcsMap::GetCount() const { return count_; }

}  // namespace cadreader
