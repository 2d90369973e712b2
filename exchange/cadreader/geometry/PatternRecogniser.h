// The patterns of one drawing: points, circles, ellipses and rectangles in
// sets that keep one of equal shapes; lines and arcs in the joining maps.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <vector>

#include "exchange/cadreader/geometry/JoinMaps.h"
#include "exchange/cadreader/geometry/Patterns.h"

namespace cadreader {

// How many values identify a shape of a set.
template <class T>
inline constexpr size_t kPatternKeySize = 0;
template <>
inline constexpr size_t kPatternKeySize<pattern_space::pattern_point> = 2;
template <>
inline constexpr size_t kPatternKeySize<pattern_space::pattern_circle> = 3;
template <>
inline constexpr size_t kPatternKeySize<pattern_space::pattern_ellipse> = 6;
template <>
inline constexpr size_t kPatternKeySize<pattern_space::pattern_rectangle> = 5;

// Shapes ordered on their exact values (centre or corner x first), found
// again within the tolerance (1e-6 or a few float steps) of every value.
template <class T>
class PatternSet {
public:
    // False (and nothing kept) when an equal shape is held.
    bool Add(const T& shape);
    size_t Size() const { return items_.size(); }
    template <class F>
    void ForEach(F&& f) const {
        for (const auto& [key, item] : items_) f(item);
    }
    template <class F>
    void ForEachMutable(F&& f) {
        std::multimap<Key, T> moved;
        for (auto& [key, item] : items_) {
            f(item);
            // A move keeps the order mostly: the end is the place, or a
            // plain insertion finds it (equal keys go last either way).
            moved.emplace_hint(moved.end(), KeyOf(item), item);
        }
        items_.swap(moved);
    }

private:
    using Key = std::array<float, kPatternKeySize<T>>;
    static Key KeyOf(const T& shape);
    std::multimap<Key, T> items_;
};

class PatternRecogniser {
public:
    PatternRecogniser() = default;
    virtual ~PatternRecogniser() = default;
    PatternRecogniser(const PatternRecogniser&) = delete;
    PatternRecogniser& operator=(const PatternRecogniser&) = delete;

    void AddPoint(const pattern_space::pattern_point& p) { points_.Add(p); }
    void AddLine(const pattern_space::pattern_line& l);
    void AddSplineLine(const pattern_space::pattern_line& l);
    void AddArc(const pattern_space::pattern_arc& a);
    void AddCircle(const pattern_space::pattern_circle& c) { circles_.Add(c); }
    void AddEllipse(const pattern_space::pattern_ellipse& e) { ellipses_.Add(e); }
    void AddTriangle(const pattern_space::pattern_triangle& t) { triangles_.push_back(t); }
    void AddRectangle(const pattern_space::pattern_rectangle& r) { rectangles_.Add(r); }

    // Points, lines, arcs, circles, ellipses and rectangles (what a part
    // file holds; triangles and spline lines are not counted).
    size_t Count() const;
    // (0, 0) when empty; spline lines count, triangles do not.
    ComparablePoint2d MinCorner() const;
    ComparablePoint2d MaxCorner() const;
    // Moves everything but triangles and spline lines.
    void Translate(float dx, float dy);
    // A rectangle with an edge on a stretch that a line or another
    // rectangle covers too becomes its four edges, which join the lines:
    // no stretch is then held by two records (a cutter would cut it
    // twice). Called once all shapes are in, before the part is written.
    void JoinRectangleEdges();

    const PatternSet<pattern_space::pattern_point>& Points() const { return points_; }
    const CFuncLinesMap& Lines() const { return lines_; }
    const CFuncArcsMap& Arcs() const { return arcs_; }
    const PatternSet<pattern_space::pattern_circle>& Circles() const { return circles_; }
    const PatternSet<pattern_space::pattern_ellipse>& Ellipses() const { return ellipses_; }
    const PatternSet<pattern_space::pattern_rectangle>& Rectangles() const { return rectangles_; }
    const std::vector<pattern_space::pattern_triangle>& Triangles() const { return triangles_; }
    const CFuncLinesMap& SplineLines() const { return splineLines_; }

private:
    PatternSet<pattern_space::pattern_point> points_;
    CFuncLinesMap lines_;
    CFuncArcsMap arcs_;
    PatternSet<pattern_space::pattern_circle> circles_;
    PatternSet<pattern_space::pattern_ellipse> ellipses_;
    std::vector<pattern_space::pattern_triangle> triangles_;
    PatternSet<pattern_space::pattern_rectangle> rectangles_;
    CFuncLinesMap splineLines_;
};

}  // namespace cadreader
