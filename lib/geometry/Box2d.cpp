// Growth, containment, line tests and the dump of 2D boxes.
#include "lib/geometry/Box2d.h"

#include <cmath>
#include <cstdlib>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Space2d.h"
#include "platform/core/Crt.h"

Box2d::Box2d(const Point2d* min, const Point2d* max) {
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

Point2d Box2d::Center() const { return {(minX + maxX) / 2, (minY + maxY) / 2}; }

double Box2d::HalfDiagonal() const { return Distance2d(Min(), Max()) / 2; }

int Box2d::IncludePoint(const Point2d& p) {
    bool changed = false;
    if (p.x() < minX) minX = p.x(), changed = true;
    if (p.x() > maxX) maxX = p.x(), changed = true;
    if (p.y() < minY) minY = p.y(), changed = true;
    if (p.y() > maxY) maxY = p.y(), changed = true;
    return changed ? 1 : 0;
}

int Box2d::IncludeBox(const Box2d* b) {
    if (b == nullptr) return 0;
    bool changed = false;
    if (b->minX < minX) minX = b->minX, changed = true;
    if (b->maxX > maxX) maxX = b->maxX, changed = true;
    if (b->minY < minY) minY = b->minY, changed = true;
    if (b->maxY > maxY) maxY = b->maxY, changed = true;
    return changed ? 1 : 0;
}

int Box2d::IsOutside(const Point2d& p, double t) const {
    return (p.x() + t < minX || p.y() + t < minY || p.x() - t > maxX || p.y() - t > maxY) ? 1 : 0;
}

int Box2d::IsOutsideBox(const Box2d* b, double t) const {
    if (b == nullptr) return 0;
    return (b->maxX + t < minX || b->maxY + t < minY || b->minX - t > maxX || b->minY - t > maxY) ? 1 : 0;
}

int Box2d::ContainsPointInset(const Point2d& p, double t) const {
    return (minX + t <= p.x() && p.x() <= maxX - t && minY + t <= p.y() && p.y() <= maxY - t) ? 1 : 0;
}

int Box2d::ContainsBox(const Box2d* b, double t) const {
    if (b == nullptr) return 0;
    return (b->minX >= minX + t && b->minY >= minY + t && b->maxX <= maxX - t && b->maxY <= maxY - t) ? 1 : 0;
}

int Box2d::IsClearOfLine(const Space2d* s, double t) const {
    if (s == nullptr) return 0;
    int side = 0;
    for (int k = 0; k < 4; ++k) {
        const double y = s->ToLocal(Corner(k)).y();
        int here;
        if (y > t) {
            here = 1;
        } else if (y < -t) {
            here = -1;
        } else {
            return 0;
        }
        if (side != 0 && here != side) return 0;
        side = here;
    }
    return 1;
}

int Box2d::LiesOnLine(const Space2d* s, double t) const {
    if (s == nullptr) return 0;
    for (int k = 0; k < 4; ++k) {
        const double y = s->ToLocal(Corner(k)).y();
        if (y < -t || y > t) return 0;
    }
    return 1;
}

void Box2d::Dump(std::FILE* f, long index) const {
    std::FILE* out = f ? f : OpenDebugFile();
    if (out == nullptr) return;
    if (index <= 1)
        plat::FPrintfC(out,
                       "   #  minX    minY  "
                       " maxX    maxY\n");
    if (index != 0) {
        // Magnitude without overflow for the most negative index.
        const unsigned long magnitude =
            index < 0 ? 0UL - static_cast<unsigned long>(index) : static_cast<unsigned long>(index);
        plat::FPrintfC(out, "%4lu) ", magnitude);
    } else {
        plat::FPrintfC(out, "      ");
    }
    plat::FPrintfC(out, "% .4e % .4e % .4e % .4e\n", minX, minY, maxX, maxY);
    if (f == nullptr) std::fclose(out);
}
