// Growth, containment, plane tests and the dump of 3D boxes.
#include "lib/geometry/Box3d.h"

#include <cmath>
#include <cstdlib>

#include "lib/geometry/Box2d.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Space.h"
#include "platform/core/Crt.h"

Box3d::Box3d(const Point3d* min, const Point3d* max) {
    if (min) minX = min->x(), minY = min->y(), minZ = min->z();
    if (max) maxX = max->x(), maxY = max->y(), maxZ = max->z();
}

void Box3d::Reset() { *this = Box3d(); }

void Box3d::Set(const Point3d& min, const Point3d& max) { *this = Box3d(&min, &max); }

Point3d Box3d::Corner(int k) const {
    if (k < 0 || k > 7) k = 0;
    return {(k & 1) ? maxX : minX, (k & 2) ? maxY : minY, (k & 4) ? maxZ : minZ};
}

Point3d Box3d::Center() const { return {(minX + maxX) / 2, (minY + maxY) / 2, (minZ + maxZ) / 2}; }

double Box3d::HalfDiagonal() const { return Distance3d(Min(), Max()) / 2; }

namespace {

// Grows [lo, hi] to include v; true when a bound moved.
bool Grow(double& lo, double& hi, double v) {
    bool changed = false;
    if (v < lo) lo = v, changed = true;
    if (v > hi) hi = v, changed = true;
    return changed;
}

bool GrowRange(double& lo, double& hi, double otherLo, double otherHi) {
    bool changed = false;
    if (otherLo < lo) lo = otherLo, changed = true;
    if (otherHi > hi) hi = otherHi, changed = true;
    return changed;
}

}  // namespace

int Box3d::IncludePoint(const Point3d& p) {
    bool changed = Grow(minX, maxX, p.x());
    changed |= Grow(minY, maxY, p.y());
    changed |= Grow(minZ, maxZ, p.z());
    return changed ? 1 : 0;
}

int Box3d::IncludePoint2d(const Point2d& p) {
    bool changed = Grow(minX, maxX, p.x());
    changed |= Grow(minY, maxY, p.y());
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
    changed |= Grow(minZ, maxZ, 0.0);
    return changed ? 1 : 0;
}

Box2d Box3d::ToBox2d() const {
    const Point2d min(minX, minY), max(maxX, maxY);
    return Box2d(&min, &max);
}

int Box3d::IsOutside(const Point3d& p, double t) const {
    return (p.x() + t < minX || p.y() + t < minY || p.z() + t < minZ || p.x() - t > maxX || p.y() - t > maxY ||
            p.z() - t > maxZ)
               ? 1
               : 0;
}

int Box3d::IsOutsideBox(const Box3d* b, double t) const {
    if (b == nullptr) return 0;
    return (b->maxX + t < minX || b->maxY + t < minY || b->maxZ + t < minZ || b->minX - t > maxX ||
            b->minY - t > maxY || b->minZ - t > maxZ)
               ? 1
               : 0;
}

int Box3d::ContainsPointInset(const Point3d& p, double t) const {
    return (minX + t <= p.x() && p.x() <= maxX - t && minY + t <= p.y() && p.y() <= maxY - t && minZ + t <= p.z() &&
            p.z() <= maxZ - t)
               ? 1
               : 0;
}

int Box3d::ContainsBox(const Box3d* b, double t) const {
    if (b == nullptr) return 0;
    return (b->minX >= minX + t && b->minY >= minY + t && b->minZ >= minZ + t && b->maxX <= maxX - t &&
            b->maxY <= maxY - t && b->maxZ <= maxZ - t)
               ? 1
               : 0;
}

int Box3d::IsClearOfPlane(const Space* s, double t) const {
    if (s == nullptr) return 0;
    int side = 0;
    for (int k = 0; k < 8; ++k) {
        const double z = s->ToLocal(Corner(k)).z();
        int here;
        if (z > t) {
            here = 1;
        } else if (z < -t) {
            here = -1;
        } else {
            return 0;
        }
        if (side != 0 && here != side) return 0;
        side = here;
    }
    return 1;
}

int Box3d::LiesInPlane(const Space* s, double t) const {
    if (s == nullptr) return 0;
    for (int k = 0; k < 8; ++k) {
        const double z = s->ToLocal(Corner(k)).z();
        if (z < -t || z > t) return 0;
    }
    return 1;
}

void Box3d::Dump(std::FILE* f, long index) const {
    std::FILE* out = f ? f : OpenDebugFile();
    if (out == nullptr) return;
    if (index <= 1)
        plat::FPrintfC(out,
                       "   #  minX    minY    minZ   "
                       " maxX    maxY    maxZ \n");
    if (index != 0) {
        // Magnitude without overflow for the most negative index.
        const unsigned long magnitude =
            index < 0 ? 0UL - static_cast<unsigned long>(index) : static_cast<unsigned long>(index);
        plat::FPrintfC(out, "%4lu) ", magnitude);
    } else {
        plat::FPrintfC(out, "      ");
    }
    plat::FPrintfC(out, "% .4e % .4e % .4e  % .4e % .4e % .4e\n", minX, minY, minZ, maxX, maxY, maxZ);
    if (f == nullptr) std::fclose(out);
}
