#include "exchange/cadreader/geometry/PatternRecogniser.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cadreader {

using namespace pattern_space;

template <>
PatternSet<pattern_point>::Key PatternSet<pattern_point>::KeyOf(const pattern_point& p) {
    return {p.point.x, p.point.y};
}
template <>
PatternSet<pattern_circle>::Key PatternSet<pattern_circle>::KeyOf(const pattern_circle& c) {
    return {c.centre.x, c.centre.y, c.radius};
}
template <>
PatternSet<pattern_ellipse>::Key PatternSet<pattern_ellipse>::KeyOf(const pattern_ellipse& e) {
    return {e.centre.x, e.centre.y, e.axis1, e.axis2, static_cast<float>(e.segments), e.angle};
}
template <>
PatternSet<pattern_rectangle>::Key PatternSet<pattern_rectangle>::KeyOf(const pattern_rectangle& r) {
    return {r.corner.x, r.corner.y, r.width, r.height, r.angle};
}

template <class T>
bool PatternSet<T>::Add(const T& shape) {
    Key key = KeyOf(shape);
    constexpr float kInf = std::numeric_limits<float>::infinity();
    auto equalTo = [&](const Key& held) {
        for (size_t i = 0; i < key.size(); ++i) {
            float t = std::max(CoordinateTolerance(key[i]), CoordinateTolerance(held[i]));
            if (!(std::fabs(key[i] - held[i]) < t)) return false;
        }
        return true;
    };
    float t0 = CoordinateTolerance(key[0]);
    // Below every key whose first value is at least the bound.
    Key from;
    from.fill(-kInf);
    from[0] = key[0] - 2 * t0;
    auto it = items_.lower_bound(from);
    if (!std::isfinite(key[0]) || !std::isfinite(key[1])) {
        for (; it != items_.end() && it->first[0] <= key[0] + 2 * t0; ++it)
            if (equalTo(it->first)) return false;
    } else {
        // Shapes on one column share the first value: within each first
        // value met, only the keys whose second value lies near are
        // looked at (a drawing of many equal columns would otherwise
        // walk a whole column per shape). Farther second values lie
        // beyond both tolerances, so no equal shape is passed over.
        float t1 = CoordinateTolerance(key[1]);
        while (it != items_.end() && it->first[0] <= key[0] + 2 * t0) {
            Key bound;
            bound.fill(-kInf);
            bound[0] = it->first[0];
            bound[1] = key[1] - 4 * t1;
            auto jt = items_.lower_bound(bound);
            for (; jt != items_.end() && jt->first[0] == bound[0] && jt->first[1] <= key[1] + 4 * t1; ++jt)
                if (equalTo(jt->first)) return false;
            bound.fill(kInf);
            bound[0] = it->first[0];
            it = items_.upper_bound(bound);
        }
    }
    items_.emplace(std::move(key), shape);
    return true;
}

template class PatternSet<pattern_point>;
template class PatternSet<pattern_circle>;
template class PatternSet<pattern_ellipse>;
template class PatternSet<pattern_rectangle>;

void PatternRecogniser::AddLine(const pattern_line& l) { lines_.AddLine(l); }
void PatternRecogniser::AddSplineLine(const pattern_line& l) { splineLines_.AddLine(l); }
void PatternRecogniser::AddArc(const pattern_arc& a) { arcs_.AddArc(a); }

size_t PatternRecogniser::Count() const {
    return points_.Size() + lines_.GetCount() + arcs_.GetCount() + circles_.Size() + ellipses_.Size() +
           rectangles_.Size();
}

namespace {

// The component-wise least (or greatest) corner of every shape; the first
// shape seeds it, (0, 0) when there is none.
class Corner {
public:
    explicit Corner(bool lowest) : lowest_(lowest) {}
    template <class Shape>
    void Take(const Shape& s) {
        const ComparablePoint2d c = lowest_ ? s.MinCorner() : s.MaxCorner();
        if (!any_) {
            at_ = c, any_ = true;
            return;
        }
        at_ = lowest_ ? ComparablePoint2d(std::min(at_.x, c.x), std::min(at_.y, c.y))
                      : ComparablePoint2d(std::max(at_.x, c.x), std::max(at_.y, c.y));
    }
    ComparablePoint2d At() const { return at_; }

private:
    bool lowest_;
    bool any_ = false;
    ComparablePoint2d at_;
};

ComparablePoint2d Extent(const PatternRecogniser& r, bool lowest) {
    Corner c(lowest);
    auto take = [&](const auto& shape) { c.Take(shape); };
    r.Points().ForEach(take);
    r.Lines().ForEach(take);
    r.Arcs().ForEach(take);
    r.Circles().ForEach(take);
    r.Ellipses().ForEach(take);
    r.Rectangles().ForEach(take);
    r.SplineLines().ForEach(take);
    return c.At();
}

}  // namespace

ComparablePoint2d PatternRecogniser::MinCorner() const { return Extent(*this, true); }
ComparablePoint2d PatternRecogniser::MaxCorner() const { return Extent(*this, false); }

void PatternRecogniser::Translate(float dx, float dy) {
    auto move = [&](ComparablePoint2d& p) { p = ComparablePoint2d(p.x + dx, p.y + dy); };
    points_.ForEachMutable([&](pattern_point& p) { move(p.point); });
    lines_.Translate(dx, dy);
    arcs_.Translate(dx, dy);
    circles_.ForEachMutable([&](pattern_circle& c) { move(c.centre); });
    ellipses_.ForEachMutable([&](pattern_ellipse& e) { move(e.centre); });
    rectangles_.ForEachMutable([&](pattern_rectangle& r) { move(r.corner); });
}

namespace {

// The four edges of a rectangle, corner to corner around it.
void EdgesOf(const pattern_rectangle& r, pattern_line (&e)[4]) {
    const double c = std::cos(static_cast<double>(r.angle)), s = std::sin(static_cast<double>(r.angle));
    const double x = r.corner.x, y = r.corner.y, w = r.width, h = r.height;
    const double px[4] = {x, x + c * w, x + c * w - s * h, x - s * h};
    const double py[4] = {y, y + s * w, y + s * w + c * h, y + c * h};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const float ax = static_cast<float>(px[i]), ay = static_cast<float>(py[i]);
        e[i] = pattern_line();
        e[i].kind = r.kind;
        e[i].start = ComparablePoint2d(ax, ay);
        e[i].dx = static_cast<float>(px[j]) - ax;
        e[i].dy = static_cast<float>(py[j]) - ay;
        e[i].Normalise();
    }
}

}  // namespace

void PatternRecogniser::JoinRectangleEdges() {
    // A pass keeps the rectangles that overlap neither a line nor one kept
    // before them in the pass; those it lets go go to the lines, so a later
    // pass meets the rectangles they overlap. No pass lets go: done.
    for (bool changed = rectangles_.Size() > 0; changed;) {
        changed = false;
        CFuncLinesMap kept;
        PatternSet<pattern_rectangle> stay;
        std::vector<pattern_rectangle> gone;
        rectangles_.ForEach([&](const pattern_rectangle& r) {
            pattern_line e[4];
            EdgesOf(r, e);
            bool overlaps = false;
            for (const pattern_line& l : e)
                if (lines_.Overlaps(l) || kept.Overlaps(l)) {
                    overlaps = true;
                    break;
                }
            if (overlaps) {
                gone.push_back(r);
                return;
            }
            stay.Add(r);
            for (const pattern_line& l : e) kept.AddLine(l);
        });
        if (gone.empty()) break;
        changed = true;
        rectangles_ = std::move(stay);
        for (const pattern_rectangle& r : gone) {
            pattern_line e[4];
            EdgesOf(r, e);
            for (const pattern_line& l : e) lines_.AddLine(l);
        }
    }
}

}  // namespace cadreader
