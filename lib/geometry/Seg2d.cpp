// Seg2d: the base segment's defaults and the arc helpers.
#include "lib/geometry/Seg2d.h"

#include <cstdio>

#include "platform/core/Crt.h"

// Gives the base segment neutral answers (a box shrunk to its reference point, zero distances,
// moves that do nothing) and adds the rigid-move matrix and small angle and rectangle helpers.
Rect2d Seg2d::Box() const {
    Rect2d r;
    r.Set(loc_, loc_);
    return r;
}

double Seg2d::Distance(const Point2d&) const { return 0.0; }
double Seg2d::DistanceSquared(const Point2d&) const { return 0.0; }
void Seg2d::Relocate(const Point2d&, const Vector2d&, const Point2d&, const Vector2d&) {}
Matrix3d Seg2d::RelocationMatrix(const Point2d& fromPt, const Vector2d& fromDir, const Point2d& toPt,
                                 const Vector2d& toDir) {
    Matrix3d m;
    m.RotateBetweenAbout(fromPt, fromDir, toDir);
    // The turn about fromPt leaves that point in place, so the plain difference toPt - fromPt then
    // brings it onto toPt.
    m.Translate(Vector2d(toPt - fromPt));
    return m;
}

void Seg2d::Transform(const Matrix3d&) {}

void Seg2d::Print() const {
    std::FILE* f = std::fopen("debug.txt", "a+");
    if (!f) return;
    const Point2d e = EndPoint();
    plat::FPrintfC(f, "Seg2d loc= %lf, %lf endPt= %lf, %lf\n", loc_.x(), loc_.y(), e.x(), e.y());
    std::fclose(f);
}

int AngleQuadrant(double a) {
    constexpr double kHalfPi = 1.5707963267948966;
    if (a <= -kHalfPi) return 3;
    if (a <= 0.0) return 4;
    if (a <= kHalfPi) return 1;
    return 2;
}

double Sign(double v) { return v < 0.0 ? -1.0 : 1.0; }

// Start r from a real box: a default Rect2d is all zeros and pulls in the origin, so covering (5,
// 5, 8, 8) would give (0, 0, 8, 8).
void ExtendRect2d(Rect2d& r, const Rect2d& other) {
    if (other.X1() < r.X1()) r.SetX1(other.X1());
    if (other.Y1() < r.Y1()) r.SetY1(other.Y1());
    if (other.X2() > r.X2()) r.SetX2(other.X2());
    if (other.Y2() > r.Y2()) r.SetY2(other.Y2());
}
