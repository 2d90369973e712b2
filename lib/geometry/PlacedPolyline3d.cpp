// PlacedPolyline3d: the terminator outlines of dimension lines.
#include "lib/geometry/PlacedPolyline3d.h"

#include <cmath>

#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Intersect3d.h"

// Turns the size, tip and placement of a terminator into an outline of points. The constructor
// scales these values once, AddPoint gathers the chain in global coordinates, and Build works in
// the local frame reached through the inverse placement. Its direction runs from the tip to the
// first chain point or, with a reference point, to a meeting point of two circles, so the chain
// needs a point before Build is called. The finished outline goes back through the same placement.
PlacedPolyline3d::PlacedPolyline3d(const Point3d* origin, int kind, double a, double b, double s,
                                   const Transform3d* t, int tag)
    : kind_(kind),
      length_(a * s),
      width_(b * s),
      points_(std::make_unique<Point3dList>()),
      tag_(tag),
      placement_(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0) {
    if (t && t->Type() != VOIDALL_TM) placement_.SetMatrix(t->Matrix().Scaled(s), 0);
    const Point3d o = origin ? *origin : Point3d();
    origin_ = (t ? t->TransformPoint(o) : o) * s;
}

void PlacedPolyline3d::AddPoint(double x, double y, double z, double s, const Transform3d& t) {
    const Point3d p = t.TransformPoint(Point3d(x, y, z)) * s;
    points_->Append(&p);
    ++count_;
}

void PlacedPolyline3d::Build(Point3dList& out, const Point3d* q) {
    int k = kind_;
    // Only the local k changes, so Kind() still reports 3 or 11.
    if (q && (k == 3 || k == 11)) k = 1;
    points_->Rewind();
    Point3d first;
    // Later chain points play no part in the outline; an empty chain ends here with out untouched.
    if (!points_->ReadNext(&first)) return;
    const MatrixT mi = placement_.Matrix().Inverse();
    Point3d p = mi.TransformPoint(first);
    const Point3d o = mi.TransformPoint(origin_);
    const double x0 = o.x(), y0 = o.y(), z0 = o.z();
    const double a = length_;
    if (k == 4) out.Append(&o);

    if (q) {
        const Point3d ql = mi.TransformPoint(*q);
        Entity3d around, tipCircle;
        around.SetArcByAxis(o, ql, Vector3d(0, 0, 1));
        tipCircle.SetArcByAxis(Point3d(x0 + a, y0, z0), o, Vector3d(0, 0, 1));
        Intersect3d x(&around);
        const int code = x.With(&tipCircle);
        // Circles that do not meet leave the chain's own direction in use.
        if (code == 1 || code == 2) {
            const Point3d i1 = x.Points()[0], i2 = x.Points()[1];
            const double d1 = std::hypot(i1.x() - p.x(), i1.y() - p.y());
            const double d2 = std::hypot(i2.x() - p.x(), i2.y() - p.y());
            // Side 0 takes the meeting point nearer the first chain point, a non-zero side the
            // farther one: with d1 = 5 and d2 = 3, side 0 picks i2.
            if (d1 >= d2)
                p = side_ ? i1 : i2;
            else
                p = side_ ? i2 : i1;
        }
    }

    const double l = std::hypot(p.x() - x0, p.y() - y0);
    // A direction this short cannot be normalised reliably, and a zero l would divide by zero
    // below.
    if (l < 1e-05) return;
    const double ux = (p.x() - x0) / l, uy = (p.y() - y0) / l;
    const double nx = -uy, ny = ux;
    const double h = width_ / 2.0;
    double bx = x0, by = y0;
    // Stepping the base back by half the length centres these shapes on o: with a = 4, tip lands 2
    // beyond o.
    if (k >= 5 && k <= 9) {
        bx -= a / 2.0 * ux;
        by -= a / 2.0 * uy;
    }
    const Point3d c1(bx + a * ux + h * nx, by + a * uy + h * ny, z0);
    const Point3d c2(bx + a * ux - h * nx, by + a * uy - h * ny, z0);
    const Point3d tip(bx + a * ux, by + a * uy, z0);
    const Point3d d1(bx + h * nx, by + h * ny, z0);
    const Point3d d2(bx - h * nx, by - h * ny, z0);
    auto put = [&out](std::initializer_list<Point3d> pts) {
        for (const Point3d& pt : pts) out.Append(&pt);
    };
    switch (k) {
    case 1:
        put({c1, o, c2, o});
        break;
    case 2:
        put({c1, o, c2, c1, o});
        break;
    case 3:
    case 11:
        put({c1, o, c2, c1, tip});
        break;
    case 5:
    case 6:
        put({o, tip});
        break;
    case 7:
    case 8:
        put({c1, d1, d2, c2, c1, tip});
        break;
    case 9:
        put({c1, d2, o});
        break;
    default:
        break;
    }
    out.Rewind();
    Point3d r;
    while (out.ReadNext(&r)) {
        const Point3d g = placement_.TransformPoint(r);
        out.Update(&g);
    }
    out.Rewind();
}
