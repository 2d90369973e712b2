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

// Does a piece of [lo, hi] meet [lo2, hi2] (touching counts)? An end found
// again as a start plus a step is off by the rounding of the pieces' own
// coordinates, not of the point where they meet: `reach` is the tolerance
// of those coordinates.
bool Meets(float lo, float hi, float lo2, float hi2, float reach) {
    float t1 = std::max(reach, CoordinateTolerance(std::max(std::fabs(hi2), std::fabs(lo))));
    float t2 = std::max(reach, CoordinateTolerance(std::max(std::fabs(hi), std::fabs(lo2))));
    return (hi2 >= lo || std::fabs(hi2 - lo) < t1) && (hi >= lo2 || std::fabs(hi - lo2) < t2);
}

// How far the corner two pieces share may lie off the line joined from
// them. Pieces of one drawn line meet within the rounding of their float
// coordinates (a couple of float steps); chords of a curve meet at a
// corner off the line through their outer ends. The join's allowance for
// rounding grows with the coordinates (about 0.04 at 40000): two chords
// joined within it put the curve that much further than the curve
// tolerance off its lines. So a join bends a line by no more than a tenth
// of the curve tolerance, or the rounding of the coordinates where that is
// coarser, and never more than the join's allowance.
double BendAllowance(float magnitude) {
    const double rounding = 0.5 * CoordinateTolerance(magnitude);
    return std::min<double>(JoinTolerance(magnitude),
                            std::max<double>(0.1 * floatgeom::ImportCurveTolerance, rounding));
}

// The largest distance of the ends of `a` and `b` from the line through the
// lowest and highest of them on the compared coordinate.
double Bend(const pattern_line& a, const pattern_line& b, bool steep) {
    const ComparablePoint2d ends[4] = {a.start, a.End(), b.start, b.End()};
    auto key = [&](const ComparablePoint2d& p) { return steep ? p.y : p.x; };
    int lo = 0, hi = 0;
    for (int i = 1; i < 4; ++i) {
        if (key(ends[i]) < key(ends[lo])) lo = i;
        if (key(ends[i]) > key(ends[hi])) hi = i;
    }
    const double dx = double(ends[hi].x) - ends[lo].x, dy = double(ends[hi].y) - ends[lo].y;
    const double len = std::hypot(dx, dy);
    if (!(len > 0)) return 0;
    double worst = 0;
    for (const ComparablePoint2d& p : ends)
        worst = std::max(worst, std::fabs(dx * (double(p.y) - ends[lo].y) - dy * (double(p.x) - ends[lo].x)) / len);
    return worst;
}

float MagnitudeOf(const pattern_line& l) {
    const ComparablePoint2d e = l.End();
    return std::max({std::fabs(l.start.x), std::fabs(l.start.y), std::fabs(e.x), std::fabs(e.y)});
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
    std::stable_sort(unordered_.begin(), unordered_.end(),
                     [](const std::pair<Order, Node*>& a, const std::pair<Order, Node*>& b) { return a.first < b.first; });
    // Each goes in at the end when it follows the map, else where it
    // belongs. Two keys can be equal: short pieces far apart on one line
    // whose directions, worked out from float ends, part by more than the
    // tolerance; both are kept (after the keys made before them), or the
    // later one's pieces would never be written.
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

// A float end of a piece may be off by a few steps; the direction worked
// out from two of them by that over the length. The reach of a lookup's
// angle is capped: a piece short beside its coordinates has no direction
// worth the name, and it joins (or not) by its ends.
namespace {
constexpr double kMaxAngleError = 0.01;
double AngleError(float tolerance, double length) {
    return std::min(kMaxAngleError, 0.5 * tolerance / std::max(length, 1e-30));
}
double DistanceFromLine(double px, double py, double rx, double ry, double ux, double uy) {
    return std::fabs(ux * (py - ry) - uy * (px - rx));
}
}  // namespace

CFuncLinesMap::Piece CFuncLinesMap::PieceOf(const pattern_line& line, const CLineDirectPos& key) {
    Piece p;
    const ComparablePoint2d e = line.End();
    p.ax = line.start.x, p.ay = line.start.y, p.bx = e.x, p.by = e.y;
    p.length = std::hypot(p.bx - p.ax, p.by - p.ay);
    p.magnitude = std::max({std::fabs(line.start.x), std::fabs(line.start.y), std::fabs(e.x), std::fabs(e.y)});
    p.tolerance = JoinTolerance(p.magnitude);
    p.vertical = key.Vertical();
    p.offset = key.position;
    if (p.vertical) {
        p.angle = 0.5 * 3.14159265358979323846;
        p.distance = -0.5 * (p.ax + p.bx);
    } else {
        double dx = p.bx - p.ax, dy = p.by - p.ay;
        if (dx < 0) dx = -dx, dy = -dy;
        p.angle = std::atan2(dy, dx);
        const double ux = dx / p.length, uy = dy / p.length;
        p.distance = ux * 0.5 * (p.ay + p.by) - uy * 0.5 * (p.ax + p.bx);
    }
    return p;
}

bool CFuncLinesMap::OnLine(const Entry& e, const Piece& p) const {
    const double tol = std::max(p.tolerance, e.tolerance);
    // The directions agree within the angle tolerance: chords of a gentle
    // curve, each within the tolerance of its neighbour's line, are not one
    // line. The direction of a piece worked out from float ends is itself
    // off by as much as its ends' tolerance over its length: a piece short
    // beside its coordinates (far from the origin) has no direction worth
    // the name, and it joins (or not) by its ends.
    const double pux = (p.bx - p.ax) / p.length, puy = (p.by - p.ay) / p.length;
    const double slack = p.tolerance / p.length + e.tolerance / std::max(e.length, 1e-30);
    if (!(std::fabs(pux * e.uy - puy * e.ux) < angleTolerance_ + slack)) return false;
    if (e.length >= p.length)
        return DistanceFromLine(p.ax, p.ay, e.rx, e.ry, e.ux, e.uy) < tol &&
               DistanceFromLine(p.bx, p.by, e.rx, e.ry, e.ux, e.uy) < tol;
    const double ux = (p.bx - p.ax) / p.length, uy = (p.by - p.ay) / p.length;
    const double h = 0.5 * e.length;
    return DistanceFromLine(e.rx - h * e.ux, e.ry - h * e.uy, p.ax, p.ay, ux, uy) < tol &&
           DistanceFromLine(e.rx + h * e.ux, e.ry + h * e.uy, p.ax, p.ay, ux, uy) < tol;
}

bool CFuncLinesMap::Matches(const Node& node, double offset, double reach, const Piece& p) const {
    const Order& o = node.first;
    if (o.offset < offset - reach || o.offset > offset + reach) return false;
    return OnLine(node.second, p);
}

// Every entry of the cell that matches: the map is walked from the lower
// end of the offset's reach to its upper end.
void CFuncLinesMap::ScanMap(bool vertical, int64_t cell, double offset, double reach, const Piece& p) {
    OrderNew();
    auto& order = held_->order;
    const float lo = static_cast<float>(offset - reach), hi = static_cast<float>(offset + reach);
    for (auto it = order.lower_bound(Order{vertical, cell, lo, kLow}); it != order.end(); ++it) {
        const Order& o = it->first;
        if (o.vertical != vertical || o.angleCell != cell || o.offset > hi) break;
        if (Matches(*it->second, offset, reach, p)) found_.push_back(it->second);
    }
}

// The same from the slots; false (and nothing found) when the reach is
// not one the slots serve.
bool CFuncLinesMap::ScanSlots(bool vertical, int64_t cell, double offset, double reach, const Piece& p) {
    if (cell <= -kCellLimit || cell >= kCellLimit) return false;
    int64_t lo = 0, hi = 0;
    int grid = 0;
    for (; grid < 2; ++grid) {
        if (!SlotOf(grid, static_cast<float>(offset - reach), lo) || !SlotOf(grid, static_cast<float>(offset + reach), hi))
            return false;
        if (hi - lo <= kSlotReach) break;
    }
    if (grid == 2) return false;
    for (int64_t slot = lo; slot <= hi; ++slot) {
        auto head = slots_.find(SlotKey(grid, vertical, cell, slot));
        if (head == slots_.end()) continue;
        for (uint32_t i = head->second; i != kNoSlot; i = slotted_[i].next)
            if (Matches(*slotted_[i].node, offset, reach, p)) found_.push_back(slotted_[i].node);
    }
    return true;
}

void CFuncLinesMap::ScanView(bool vertical, double angle, double offset, double angleReach, double reach,
                             const Piece& p) {
    auto scan = [&](int64_t cell) {
        if (!ScanSlots(vertical, cell, offset, reach, p)) ScanMap(vertical, cell, offset, reach, p);
    };
    if (vertical) {
        scan(0);
        return;
    }
    const int64_t lo = static_cast<int64_t>(std::floor((angle - angleReach) / angleTolerance_));
    const int64_t hi = static_cast<int64_t>(std::floor((angle + angleReach) / angleTolerance_));
    for (int64_t c = lo; c <= hi; ++c)
        if (cells_.count(c)) scan(c);
}

// A line can match keys that were made apart: the offset of a slope that
// floats do not hold exactly comes out a little different from pieces at
// different distances from the origin. Those keys describe one line, so
// the pieces of all of them go to the least in key order, where they join,
// and the others pass every later line on to it.
//
// A short piece can lie within the tolerance of two lines that cross near
// it: only keys whose lines are one (the others' longest pieces on the
// line of the longest of all) are merged; the rest keep their pieces.
CFuncLinesMap::Entry* CFuncLinesMap::MergeFound() {
    Node* longest = nullptr;
    for (Node*& n : found_) {
        while (n->second.into) n = n->second.into;
        if (!longest || n->second.length > longest->second.length) longest = n;
    }
    if (!longest) return nullptr;
    auto sameLine = [&](const Node* n) {
        if (n == longest) return true;
        const Entry& e = n->second;
        const double h = 0.5 * e.length;
        Piece p{};
        p.ax = e.rx - h * e.ux, p.ay = e.ry - h * e.uy, p.bx = e.rx + h * e.ux, p.by = e.ry + h * e.uy;
        p.length = e.length;
        p.tolerance = e.tolerance;
        p.magnitude = e.tolerance / (8 * 1.1920929e-7f);
        return OnLine(longest->second, p);
    };
    found_.erase(std::remove_if(found_.begin(), found_.end(), [&](Node* n) { return !sameLine(n); }), found_.end());
    Node* target = nullptr;
    for (Node* n : found_)
        if (!target || n->first < target->first) target = n;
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

// A piece meets the keys of its line near its own direction and offset,
// and a line near the vertical also those across the turn at +-pi/2: the
// vertical key (offset x, about minus the distance) and the keys of
// directions a half turn away (the distance negated).
CFuncLinesMap::Entry* CFuncLinesMap::Find(const Piece& p) {
    found_.clear();
    constexpr double kHalfPi = 0.5 * 3.14159265358979323846, kPiD = 3.14159265358979323846;
    const double angleReach = AngleError(p.tolerance, p.length) + keyAngleError_;
    const double reach = 2.0 * std::max(p.tolerance, heldTolerance_) + 1.5 * p.magnitude * angleReach;
    if (p.vertical) ScanView(true, 0, p.offset, 0, reach, p);
    ScanView(false, p.angle, p.distance, angleReach, reach, p);
    if (p.angle + angleReach >= kHalfPi) {
        if (!p.vertical) ScanView(true, 0, -p.distance, 0, reach, p);
        ScanView(false, p.angle - kPiD, -p.distance, angleReach, reach, p);
    }
    if (p.angle - angleReach <= -kHalfPi) {
        ScanView(true, 0, p.distance, 0, reach, p);
        ScanView(false, p.angle + kPiD, -p.distance, angleReach, reach, p);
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
    const Piece piece = PieceOf(stored, key);
    if (Entry* e = Find(piece)) {
        Insert(*e, stored);
        return;
    }
    float angle = vertical ? 0.0f : key.Angle();
    float scale = piece.magnitude;
    int64_t cell = vertical ? 0 : static_cast<int64_t>(std::floor(angle / angleTolerance_));
    bool steep = vertical || std::fabs(key.direction.y) >= std::fabs(key.direction.x);
    if (!vertical) keyAngleError_ = std::max(keyAngleError_, AngleError(piece.tolerance, piece.length));
    heldTolerance_ = std::max(heldTolerance_, piece.tolerance);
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
        auto equal = held_->order.find(order);
        if (equal == held_->order.end()) {
            held_->order.emplace_hint(held_->order.upper_bound(order), order, node);
        } else {
            held_->nodes.pop_back();
            node = equal->second;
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
    Entry* e = Find(PieceOf(in, key));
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
    const ComparablePoint2d end = line.End();
    const double len = std::hypot(double(end.x) - line.start.x, double(end.y) - line.start.y);
    if (len > length) {
        length = len;
        rx = 0.5 * (double(line.start.x) + end.x), ry = 0.5 * (double(line.start.y) + end.y);
        ux = (double(end.x) - line.start.x) / len, uy = (double(end.y) - line.start.y) / len;
        tolerance = JoinTolerance(
            std::max({std::fabs(line.start.x), std::fabs(line.start.y), std::fabs(end.x), std::fabs(end.y)}));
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
        const float reach = std::max(entry.tolerance, JoinTolerance(MagnitudeOf(line)));
        auto it = entry.index.upper_bound({line.kind, hi + std::max(reach, 2 * CoordinateTolerance(hi))});
        while (it != entry.index.begin()) {
            --it;
            if (it->first.first != line.kind) break;
            const pattern_line& e = entry.lines[it->second];
            float elo = std::min(coord(e.start), coord(e.End())), ehi = std::max(coord(e.start), coord(e.End()));
            if (Meets(lo, hi, elo, ehi, std::max(reach, JoinTolerance(MagnitudeOf(e))))) {
                // Pieces that only meet at their ends join when they run on
                // as one line; overlapping ones always do, or a stretch
                // would be drawn twice.
                const float overlap = std::min(hi, ehi) - std::max(lo, elo);
                const float magnitude = std::max(MagnitudeOf(line), MagnitudeOf(e));
                if (overlap > 2 * CoordinateTolerance(std::max(std::fabs(lo), std::fabs(hi))) ||
                    Bend(line, e, entry.steep) <= BendAllowance(magnitude))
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
        // The join runs from the lowest to the highest of the ends on the
        // compared coordinate (x, or y for a steep line, whose x may run
        // back and forth by rounding near the vertical); on a tie a held
        // piece's end.
        auto key = [&](const ComparablePoint2d& p) { return entry.steep ? p.y : p.x; };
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

// The tolerance of a circle's centre and radius follows the largest
// coordinate its points were worked out from (centre and radius), as for
// lines: a block arc turned in floats has its centre off by the rounding
// of its insertion point and radius, not of the centre's own magnitude.
namespace {
float CircleTolerance(const CCircle& c) {
    return JoinTolerance(std::max(std::fabs(c.centre.x), std::fabs(c.centre.y)) + std::fabs(c.radius));
}
}  // namespace

CFuncArcsMap::Entry* CFuncArcsMap::Find(const CCircle& key) {
    const float t = CircleTolerance(key);
    float tx = t, ty = t;
    float tr = std::max(CCircle::kRadiusTol, t);
    auto matches = [&](const CCircle& k) {
        const float tk = std::max(t, CircleTolerance(k));
        return !(std::fabs(k.centre.x - key.centre.x) >= tk) && !(std::fabs(k.centre.y - key.centre.y) >= tk) &&
               !(std::fabs(k.radius - key.radius) >= std::max(tr, tk));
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

// Arcs are joined and held with positive sweeps: a mirrored arc (drawn
// clockwise) is turned round first, so that the join meets it where it lies.
void CFuncArcsMap::AddArc(const pattern_arc& in) {
    pattern_arc arc = in;
    arc.Normalise();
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
    // The first arc's own radius and start angle: worked out again from
    // its start point, they took the rounding of a point far from the
    // origin (a small arc there came out turned by hundredths of a degree).
    joined = pattern_arc();
    joined.kind = a.kind;
    joined.centre = from->centre;
    joined.radius = from->radius;
    joined.start = from == &a ? sa : sb;
    if (joined.start > kPi) joined.start -= kTwoPi;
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
