// The maps that join the lines of one straight line and the arcs of one
// circle as they arrive: overlapping or touching pieces become one.
//
// Keys are found by tolerance, so the maps are ordered strictly on exact
// values and a lookup searches the neighbourhood of the new key: every held
// line within the tolerances is met, whatever order the pieces came in. A
// piece lies on a held line when the ends of the shorter of it and the
// line's longest piece lie within JoinTolerance of the longer one; an arc
// lies on a held circle when the centres lie that near and the radii within
// 1e-4 or that.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "exchange/cadreader/geometry/ComparablePoint2d.h"
#include "exchange/cadreader/geometry/Patterns.h"

namespace cadreader {

// How far apart two float coordinates may lie and still count as one:
// 1e-6, or four float steps where those are coarser. The step is that to
// the next float away from zero, taken from the bits (every lookup asks
// for a few); infinities and NaN give 1e-6.
inline float CoordinateTolerance(float v) {
    float a = std::fabs(v);
    uint32_t bits = std::bit_cast<uint32_t>(a);
    if (bits >= 0x7F800000u) return 1e-6f;
    float step = std::bit_cast<float>(bits + 1) - a;
    return std::max(1e-6f, 4 * step);
}

// How far a drawn end may lie from the line (or a centre from the centre)
// it belongs to: a few float steps of the largest coordinate it was worked
// out from, and at least 1e-6. Drawn coordinates like 1432.2 are not exact
// in floats, and a block turned and moved in floats carries the rounding of
// its larger coordinates into every end it places.
inline float JoinTolerance(float magnitude) {
    if (!(magnitude < 3.0e38f)) return 1e-6f;
    return std::max(1e-6f, 8 * 1.1920929e-7f * magnitude);
}

class CFuncLinesMap {
public:
    CFuncLinesMap();
    virtual ~CFuncLinesMap();
    CFuncLinesMap(const CFuncLinesMap&) = delete;
    CFuncLinesMap& operator=(const CFuncLinesMap&) = delete;

    // Takes a normalised line; a line of zero length is dropped.
    void AddLine(const pattern_space::pattern_line& line);
    // Whether a held piece of the same line type covers a stretch of the
    // line (more than the coordinate tolerance; touching ends do not
    // count). Keys found to describe one line are merged as AddLine does;
    // nothing else changes.
    bool Overlaps(const pattern_space::pattern_line& line);
    ComparablePoint2d GetMinPoint() const;
    ComparablePoint2d GetMaxPoint() const;
    void Translate(float dx, float dy);
    size_t GetCount() const;

    // Entries in key order, each with its lines in list order.
    template <class F>
    void ForEach(F&& f) const {
        OrderNew();
        for (const auto& [key, node] : held_->order) {
            const Entry& entry = node->second;
            for (size_t i = 0; i < entry.lines.size(); ++i)
                if (entry.held[i]) f(entry.lines[i]);
        }
    }
    // Keys that still take lines of their own (a key merged into another
    // passes its lines on).
    size_t KeyCount() const { return held_->nodes.size() - merged_; }

private:
    // Vertical lines first (by offset), then by direction cell, offset and
    // the exact direction angle: a strict order on exact values.
    struct Order {
        bool vertical;
        int64_t angleCell;
        float offset;
        float angle;
        bool operator<(const Order& o) const {
            if (vertical != o.vertical) return vertical;
            if (angleCell != o.angleCell) return angleCell < o.angleCell;
            if (offset != o.offset) return offset < o.offset;
            return angle < o.angle;
        }
    };
    // The pieces of a line in the order they came (a piece absorbed by a
    // join stays as a gap, so that the order of the others never changes),
    // and their slots by line type and lower end on the compared coordinate:
    // pieces never overlap, so a join looks at its neighbours only.
    using Lines = std::pmr::vector<pattern_space::pattern_line>;
    using Index = std::pmr::multimap<std::pair<int32_t, float>, uint32_t>;
    struct Entry;
    using Node = std::pair<const Order, Entry>;
    struct Entry {
        CLineDirectPos key;
        float angle;  // of the direction
        float scale;  // magnitude the offset was computed from
        bool vertical;
        bool steep;   // pieces compared on y (vertical, or slope of 1 or more)
        Lines lines;
        std::pmr::vector<bool> held;  // false: absorbed by a join
        size_t count = 0;             // pieces held
        Index index;
        // Set once a later line showed this key and another to describe one
        // line: the pieces moved there, and lines found by this key go there.
        Node* into = nullptr;
        // The longest piece held: the line the others are measured from
        // (its midpoint, unit direction, length and tolerance).
        double rx = 0, ry = 0, ux = 1, uy = 0, length = -1;
        float tolerance = 1e-6f;
        void Add(const pattern_space::pattern_line& line, float lower);
    };
    // A piece looked up: its ends, length, tolerance, the angle of its
    // direction in (-pi/2, pi/2] and its signed distance from the origin.
    struct Piece {
        double ax, ay, bx, by, length;
        float tolerance, magnitude;
        double angle, distance;
        bool vertical;
        float offset;  // as the key holds it: x for a vertical line
    };
    static Piece PieceOf(const pattern_space::pattern_line& line, const CLineDirectPos& key);
    // Whether the piece lies on the entry's line.
    bool OnLine(const Entry& e, const Piece& p) const;
    // Puts the entries made since into the ordered map.
    void OrderNew() const;
    Entry* Find(const Piece& piece);
    // Find's search of the keys near a direction and offset (within the
    // angle and offset reaches given), by cell, in the map or in the slots.
    // Every entry the piece lies on goes into found_.
    void ScanView(bool vertical, double angle, double offset, double angleReach, double reach, const Piece& p);
    void ScanMap(bool vertical, int64_t cell, double offset, double reach, const Piece& p);
    bool ScanSlots(bool vertical, int64_t cell, double offset, double reach, const Piece& p);
    // The entries of all the keys found, merged into the least of them.
    Entry* MergeFound();
    bool Matches(const Node& node, double offset, double reach, const Piece& p) const;
    void Insert(Entry& entry, pattern_space::pattern_line line);

    float angleTolerance_;
    // Every entry, the ordered map and all the entries' storage come from
    // this pool, which reuses the nodes of joined pieces and goes as a
    // whole with the map: a drawing of many lines costs no allocation of
    // its own per line. Nothing is taken apart node by node: it all is
    // memory of the pool, which the pool gives back at once.
    std::pmr::unsynchronized_pool_resource pool_;
    struct Held {
        explicit Held(std::pmr::memory_resource* r) : nodes(r), order(r) {}
        std::pmr::deque<Node> nodes;        // in the order made
        std::pmr::multimap<Order, Node*> order;  // key order (equal keys in the order made)
    };
    Held* held_;
    // Entries made but not yet in the ordered map, which the lookups do not
    // need while the slots serve them: they go in, sorted, when the order is
    // asked for, at the end for most drawings, not one walk down the map
    // for every new line.
    mutable std::vector<std::pair<Order, Node*>> unordered_;  // the key beside: sorted in place
    size_t count_ = 0;  // pieces held
    // The direction cells that hold lines (not vertical ones): a lookup
    // searches only those of the three next to a direction.
    std::unordered_set<int64_t> cells_;
    // The entries again by direction cell and a slot of the offset, each
    // slot a chain in slotted_: a lookup reads the few slots its reach
    // covers, where a walk down the map would miss the cache at every
    // level. Entries too far out for a slot, and lookups that reach over
    // many slots, go by the map alone.
    struct Slotted {
        Node* node;
        uint32_t next;  // kNoSlot at the end of a chain
    };
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    std::unordered_map<uint64_t, uint32_t> slots_;  // first of each chain
    std::vector<Slotted> slotted_;
    // Scratch of Insert, kept for the next join.
    std::vector<Index::iterator> hits_;
    std::vector<ComparablePoint2d> ends_;
    // Scratch of Find.
    std::vector<Node*> found_;
    size_t merged_ = 0;  // keys merged into others
    // The most a key's direction (and the largest tolerance a held line's)
    // may be off: a lookup reaches that much further.
    double keyAngleError_ = 0;
    float heldTolerance_ = 1e-6f;
};

class CFuncArcsMap {
public:
    using Arcs = std::pmr::list<pattern_space::pattern_arc>;

    CFuncArcsMap();
    virtual ~CFuncArcsMap();
    CFuncArcsMap(const CFuncArcsMap&) = delete;
    CFuncArcsMap& operator=(const CFuncArcsMap&) = delete;

    void AddArc(const pattern_space::pattern_arc& arc);
    ComparablePoint2d GetMinPoint() const;
    ComparablePoint2d GetMaxPoint() const;
    void Translate(float dx, float dy);
    size_t GetCount() const;

    template <class F>
    void ForEach(F&& f) const {
        for (const auto& [key, entry] : map_)
            for (const auto& arc : entry.arcs) f(arc);
    }

    // The join of two arcs of one circle, or false when a gap larger than
    // the tolerance parts them.
    static bool MergeArcs(const pattern_space::pattern_arc& a, const pattern_space::pattern_arc& b, float tolerance,
                          pattern_space::pattern_arc& joined);

private:
    // By centre x, centre y, radius: exact values.
    struct Order {
        float x, y, radius;
        bool operator<(const Order& o) const {
            if (x != o.x) return x < o.x;
            if (y != o.y) return y < o.y;
            return radius < o.radius;
        }
    };
    struct Entry {
        CCircle key;
        Arcs arcs;
    };
    Entry* Find(const CCircle& key);
    void Insert(Arcs& arcs, pattern_space::pattern_arc arc);

    float angleTolerance_;
    std::pmr::unsynchronized_pool_resource pool_;  // as for the lines
    union {
        std::pmr::map<Order, Entry> map_;
    };
    size_t count_ = 0;  // arcs held
};

}  // namespace cadreader
