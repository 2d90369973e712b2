/*
 * Draws a surface of revolution as a wireframe: first the arcs traced by the profile's vertices,
 * then turned copies of the whole profile. Both rest on the same rotation about the axis, which
 * the copies use as a matrix built from it. The profile list is only borrowed, so it must still
 * exist when conversion runs.
 */
#include "exchange/cadreader/curves/RevolutionWireframe.h"

#include <cmath>
#include <numbers>

#include "exchange/cadreader/curves/CylinderWireframe.h"
#include "exchange/cadreader/curves/detail/CurveChain.h"

namespace cadreader::curves {

using floatgeom::Point3d;
using floatgeom::Transform3d;
using floatgeom::Vector3d;

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
}

RevolutionWireframe::RevolutionWireframe(float startAngle, float terminateAngle, const Point3d& axisStart,
                                         const Point3d& axisEnd, floatgeom::GeomList* generatrix)
    : sa_(startAngle), ta_(terminateAngle), origin_(axisStart), direction_(axisEnd - axisStart),
      generatrix_(generatrix) {}

double RevolutionWireframe::EndAngle() const {
    // A start beyond the end wraps round: from 3 pi/2 to pi/2 the end becomes 5 pi/2, a sweep of
    // pi.
    if (sa_ > ta_) return ta_ + kTwoPi;
    if (ta_ - sa_ >= kTwoPi) return sa_ + kTwoPi;
    return ta_;
}

Point3d RevolutionWireframe::Turn(const Point3d& p, double angle) const {
    const double l = direction_.Length();
    // Rodrigues' rotation about the unit axis. The division needs an axis with a length, which
    // Convert checks before the first call.
    const double ux = direction_.x / l, uy = direction_.y / l, uz = direction_.z / l;
    const double vx = p.x - origin_.x, vy = p.y - origin_.y, vz = p.z - origin_.z;
    const double c = std::cos(angle), s = std::sin(angle);
    const double dot = ux * vx + uy * vy + uz * vz;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return Point3d(static_cast<float>(origin_.x + vx * c + cx * s + ux * dot * (1 - c)),
                   static_cast<float>(origin_.y + vy * c + cy * s + uy * dot * (1 - c)),
                   static_cast<float>(origin_.z + vz * c + cz * s + uz * dot * (1 - c)));
}

bool RevolutionWireframe::Convert(floatgeom::GeomList& list, float tolerance, int s, int n) {
    if (!generatrix_ || generatrix_->GetCount() == 0) return false;
    if (!(direction_.Length() > floatgeom::ImportCoordTolerance)) return false;
    const double end = EndAngle();
    const double sweep = end - sa_;
    if (!(sweep > 0)) return false;
    const double step = sweep / (n + 1);
    const double coord = floatgeom::ImportCoordTolerance;
    bool ok = true;
    // The arcs swept by the vertices.
    detail::WalkVertices(*generatrix_, tolerance, [&](const std::vector<Point3d>& chain) {
        const int last = static_cast<int>(chain.size()) - 1;
        // The callback cannot stop the walk, so ok keeps later chains from adding anything after a
        // refusal.
        for (int v = 0; v <= last && ok; ++v) {
            if (!DrawsConnection(v, last, s)) continue;
            const Point3d p = chain[static_cast<std::size_t>(v)];
            const Point3d a = Turn(p, sa_);
            const Point3d q = Turn(p, sa_ + sweep / 4), h = Turn(p, sa_ + sweep / 2);
            if (!((q - a).Length() > coord)) continue;  // a vertex on the axis sweeps nothing
            ok = detail::AppendArc(list, Width() * ScaleX(), Style(), Layer(), PointToWorld(a), PointToWorld(q),
                                   PointToWorld(h), static_cast<float>(sweep));
        }
    });
    if (!ok) return false;
    // The generatrix turned to the start, to each step and to the end.
    auto copy = [&](double angle) {
        // The image of the origin is the translation, and the images of the unit points minus it
        // are the matrix columns. About an axis along z through (1,0,0), half a turn gives o =
        // (2,0,0) and a first column of (-1,0,0).
        const Point3d o = Turn(Point3d(0, 0, 0), angle);
        const Point3d ex = Turn(Point3d(1, 0, 0), angle), ey = Turn(Point3d(0, 1, 0), angle),
                      ez = Turn(Point3d(0, 0, 1), angle);
        Transform3d t(ex.x - o.x, ey.x - o.x, ez.x - o.x, ex.y - o.y, ey.y - o.y, ez.y - o.y, ex.z - o.z, ey.z - o.z,
                      ez.z - o.z, o.x, o.y, o.z, 0);
        if (Matrix()) {
            const float sc = ScaleX();
            t.AppendCopy(Transform3d(sc, 0, 0, 0, sc, 0, 0, 0, sc, 0, 0, 0, 0));
            t.AppendCopy(*Matrix());
        }
        return generatrix_->AppendTransformed(list, 0, t.Type() == floatgeom::kVoidAll ? nullptr : &t, 1) != 0;
    };
    if (!copy(sa_)) return false;
    const double margin = floatgeom::ImportAngleTolerance / 2;
    // Step n + 1 would land on the end, which is handled below; the margin keeps it out despite
    // rounding. With a sweep of pi and n = 1, only the copy pi/2 past the start is made here.
    for (int k = 1; sa_ + k * step < end - margin && k <= 100000; ++k)
        if (!copy(sa_ + k * step)) return false;
    // After a full turn the end copy would lie on the start copy, so it is left out.
    if (!(std::fabs(sweep - kTwoPi) < floatgeom::ImportAngleTolerance) && !copy(ta_)) return false;
    return true;
}

}  // namespace cadreader::curves
