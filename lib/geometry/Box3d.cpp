// Growth, containment, plane tests and the dump of 3D boxes.
#include "lib/geometry/Box3d.h"

#include "lib/geometry/Box2d.h"
#include "lib/geometry/Space.h"
#include "lib/geometry/detail/BoxCommon.h"
#include "platform/core/Crt.h"

Box3d::Box3d(const Point3d* min, const Point3d* max) {
    if (min) minX = min->x(), minY = min->y(), minZ = min->z();
    if (max) maxX = max->x(), maxY = max->y(), maxZ = max->z();
}

void Box3d::Reset() { *this = Box3d(); }

// The corners are taken as given and not sorted: a min x of 5 with a max x of 2 makes a box that
// counts as empty.
void Box3d::Set(const Point3d& min, const Point3d& max) { *this = Box3d(&min, &max); }

Point3d Box3d::Corner(int k) const {
    // Without this check a stray k would still pick bounds through its low bits, as 9 would pick
    // maxX. Within range, k = 5 (binary 101) gives (maxX, minY, maxZ).
    if (k < 0 || k > 7) k = 0;
    return {(k & 1) ? maxX : minX, (k & 2) ? maxY : minY, (k & 4) ? maxZ : minZ};
}

Point3d Box3d::Center() const { return {(minX + maxX) / 2, (minY + maxY) / 2, (minZ + maxZ) / 2}; }

double Box3d::HalfDiagonal() const { return Distance3d(Min(), Max()) / 2; }

using geometry_detail::GrowRange;

// The z bounds are not touched, so a box fed only by this method keeps minZ above maxZ and is
// still empty; IncludeBox2d does bring z in.
int Box3d::IncludePoint2d(const Point2d& p) {
    bool changed = GrowRange(minX, maxX, p.x());
    changed |= GrowRange(minY, maxY, p.y());
    return changed ? 1 : 0;
}

int Box3d::IncludeBox(const Box3d* b) {
    if (b == nullptr) return 0;
    bool changed = GrowRange(minX, maxX, b->minX, b->maxX);
    changed |= GrowRange(minY, maxY, b->minY, b->maxY);
    changed |= GrowRange(minZ, maxZ, b->minZ, b->maxZ);
    return changed ? 1 : 0;
}

int Box3d::IncludeBox2d(const Box2d* b) {
    if (b == nullptr) return 0;
    bool changed = GrowRange(minX, maxX, b->minX, b->maxX);
    changed |= GrowRange(minY, maxY, b->minY, b->maxY);
    // The 2D box is taken to lie in the plane z = 0: a z range of 2 to 5 becomes 0 to 5.
    changed |= GrowRange(minZ, maxZ, 0.0);
    return changed ? 1 : 0;
}

Box2d Box3d::ToBox2d() const {
    // The x and y bounds go over unchanged, so an empty box gives an empty rectangle.
    const Point2d min(minX, minY), max(maxX, maxY);
    return Box2d(&min, &max);
}

int Box3d::IsOutside(const Point3d& p, double t) const {
    // Each side is loosened by t and the tests are strict: with maxZ 4 and t 0.5, z = 4.5 is not
    // outside but z = 4.75 is.
    return (p.x() + t < minX || p.y() + t < minY || p.z() + t < minZ || p.x() - t > maxX || p.y() - t > maxY ||
            p.z() - t > maxZ)
               ? 1
               : 0;
}

int Box3d::IsOutsideBox(const Box3d* b, double t) const {
    if (b == nullptr) return 0;
    // One separating axis is enough, so boxes that overlap in x and y are still apart when their z
    // ranges are more than t from each other.
    return (b->maxX + t < minX || b->maxY + t < minY || b->maxZ + t < minZ || b->minX - t > maxX ||
            b->minY - t > maxY || b->minZ - t > maxZ)
               ? 1
               : 0;
}

int Box3d::ContainsPointInset(const Point3d& p, double t) const {
    // The thinnest extent decides: with z from 0 to 2 and t = 1.5, z would need to be at least 1.5
    // and at most 0.5, so no point passes.
    return (minX + t <= p.x() && p.x() <= maxX - t && minY + t <= p.y() && p.y() <= maxY - t && minZ + t <= p.z() &&
            p.z() <= maxZ - t)
               ? 1
               : 0;
}

int Box3d::ContainsBox(const Box3d* b, double t) const {
    if (b == nullptr) return 0;
    // As in Box2d, an empty b counts as contained.
    return (b->minX >= minX + t && b->minY >= minY + t && b->minZ >= minZ + t && b->maxX <= maxX - t &&
            b->maxY <= maxY - t && b->maxZ <= maxZ - t)
               ? 1
               : 0;
}

int Box3d::IsClearOfPlane(const Space* s, double t) const {
    if (s == nullptr) return 0;
    // Local z is the signed distance from the plane. The box is convex, so its eight corners speak
    // for its faces and inside too.
    return geometry_detail::CornersClearOf(8, [&](int k) { return s->ToLocal(Corner(k)).z(); }, t);
}

int Box3d::LiesInPlane(const Space* s, double t) const {
    if (s == nullptr) return 0;
    return geometry_detail::CornersWithin(8, [&](int k) { return s->ToLocal(Corner(k)).z(); }, t);
}

void Box3d::Dump(std::FILE* f, long index) const {
    std::FILE* out = geometry_detail::BeginBoxDumpRow(f, index,
                                                      "   #  minX    minY    minZ   "
                                                      " maxX    maxY    maxZ \n");
    // There is no stream, for one, when f is null while debug output is off; the row is then
    // dropped.
    if (out == nullptr) return;
    plat::FPrintfC(out, "% .4e % .4e % .4e  % .4e % .4e % .4e\n", minX, minY, minZ, maxX, maxY, maxZ);
    geometry_detail::EndBoxDumpRow(f, out);
}
