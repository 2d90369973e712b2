// Growth, containment, line tests and the dump of 2D boxes.
#include "lib/geometry/Box2d.h"

#include "lib/geometry/Space2d.h"
#include "lib/geometry/detail/BoxCommon.h"
#include "platform/core/Crt.h"

Box2d::Box2d(const Point2d* min, const Point2d* max) {
    // A null argument leaves its pair of bounds at the empty value, so a box given only one corner
    // still has minima above its maxima.
    if (min) minX = min->x(), minY = min->y();
    if (max) maxX = max->x(), maxY = max->y();
}

void Box2d::Reset() { *this = Box2d(); }

void Box2d::Set(const Point2d& min, const Point2d& max) { *this = Box2d(&min, &max); }

Point2d Box2d::Corner(int k) const {
    switch (k) {
        case 1: return {maxX, minY};
        case 2: return {minX, maxY};
        case 3: return {maxX, maxY};
        default: return {minX, minY};
    }
}

// An empty box gives (0, 0), since +1e308 and -1e308 cancel; test for emptiness before using the
// centre.
Point2d Box2d::Center() const { return {(minX + maxX) / 2, (minY + maxY) / 2}; }

double Box2d::HalfDiagonal() const { return Distance2d(Min(), Max()) / 2; }

int Box2d::IncludePoint(const Point2d& p) {
    bool changed = geometry_detail::GrowRange(minX, maxX, p.x());
    // The |= makes sure y is grown even when x has already changed; a short-circuiting || would
    // skip it.
    changed |= geometry_detail::GrowRange(minY, maxY, p.y());
    return changed ? 1 : 0;
}

int Box2d::IncludeBox(const Box2d* b) {
    if (b == nullptr) return 0;
    bool changed = geometry_detail::GrowRange(minX, maxX, b->minX, b->maxX);
    changed |= geometry_detail::GrowRange(minY, maxY, b->minY, b->maxY);
    return changed ? 1 : 0;
}

int Box2d::IsOutside(const Point2d& p, double t) const {
    // The comparisons are strict, so a point exactly t away is not outside: with minX 0 and t 1, x
    // = -1 still counts as near and x = -1.5 is outside.
    return (p.x() + t < minX || p.y() + t < minY || p.x() - t > maxX || p.y() - t > maxY) ? 1 : 0;
}

int Box2d::IsOutsideBox(const Box2d* b, double t) const {
    if (b == nullptr) return 0;
    // A gap wider than t along one axis is enough to part the boxes; boxes that touch or overlap
    // fail all four tests.
    return (b->maxX + t < minX || b->maxY + t < minY || b->minX - t > maxX || b->minY - t > maxY) ? 1 : 0;
}

int Box2d::ContainsPoint(const Point2d& p) const {
    return (minX <= p.x() && p.x() <= maxX && minY <= p.y() && p.y() <= maxY) ? 1 : 0;
}

int Box2d::ContainsPointInset(const Point2d& p, double t) const {
    // An inset above half the width leaves no room: for x from 0 to 10 and t = 6, x would have to
    // be at least 6 and at most 4.
    return (minX + t <= p.x() && p.x() <= maxX - t && minY + t <= p.y() && p.y() <= maxY - t) ? 1 : 0;
}

int Box2d::ContainsBox(const Box2d* b, double t) const {
    if (b == nullptr) return 0;
    // An empty b passes all four tests with its reversed bounds and so counts as contained.
    return (b->minX >= minX + t && b->minY >= minY + t && b->maxX <= maxX - t && b->maxY <= maxY - t) ? 1 : 0;
}

int Box2d::IsClearOfLine(const Space2d* s, double t) const {
    if (s == nullptr) return 0;
    // Local y is the signed distance from the axis. A rectangle is convex, so when its corners are
    // all beyond t on one side, so is everything between them.
    return geometry_detail::CornersClearOf(4, [&](int k) { return s->ToLocal(Corner(k)).y(); }, t);
}

int Box2d::LiesOnLine(const Space2d* s, double t) const {
    if (s == nullptr) return 0;
    return geometry_detail::CornersWithin(4, [&](int k) { return s->ToLocal(Corner(k)).y(); }, t);
}

void Box2d::Dump(std::FILE* f, long index) const {
    std::FILE* out = geometry_detail::BeginBoxDumpRow(f, index,
                                                      "   #  minX    minY  "
                                                      " maxX    maxY\n");
    if (out == nullptr) return;
    plat::FPrintfC(out, "% .4e % .4e % .4e % .4e\n", minX, minY, maxX, maxY);
    geometry_detail::EndBoxDumpRow(f, out);
}
