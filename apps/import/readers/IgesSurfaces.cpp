/*
 * Draws two kinds of surface as wireframe. WalkCurvePoints runs along a curve list and hands
 * chosen points to a callback; each Generate lays an arc or a line through every such point, then
 * adds copies of the whole curve, turned or shifted. The walk moves the curve list's own cursor,
 * so the callbacks must not step that list. A failed add ends Generate with 0, and what was added
 * before it stays in the output list.
 */
#include "apps/import/readers/IgesSurfaces.h"

#include <cmath>
#include <numbers>

#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpTypes.h"
#include "lib/importgeom/Space.h"

namespace imp {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// A walk along an arc never takes more steps than this.
constexpr double kMinStep = kTwoPi / 100000;

// Leaves the cursor on the first element past a leading GSINGLE_ELEMENT, so that GetPoint right
// after it gives the curve's first point.
int FirstKind(GeomList& g) {
    g.Rewind();
    int kind = g.NextElement(0);
    if (kind == GSINGLE_ELEMENT) kind = g.NextElement(0);
    return kind;
}

// A chain of its own with this transformation first, then a copy of chain.
struct LinkedChain {
    // The copies linked behind head are cut off in the destructor, so whatever is given &head must
    // be done with it before this object goes.
    Transform3d head;
    LinkedChain(const MatrixT& m, const Transform3d* then) : head(m, 0) {
        if (then != nullptr && then->Type() != VOIDALL_TM) head.AppendCopy(then);
    }
    ~LinkedChain() { head.Truncate(); }
};

}  // namespace

// c counts the points passed since the last emitted one and S holds a candidate. S is emitted only
// once enough points follow it, so no point lands close before a chain's end. With k = 2 (T = 3)
// and a chain of six lines, points 0 to 6: point 0 is emitted, 2 is held, at 4 it is emitted and 4
// is held, and the last line brings c to 4, so 4 and 6 follow. With k of 0 or -1 only chain ends
// are emitted.
bool WalkCurvePoints(GeomList& g, double tolerance, int k, const std::function<bool(const Point3d&)>& emit) {
    int kind = FirstKind(g);
    int c = -1;
    Point3d S = g.GetPoint();
    const int T = k * 150 / 100;
    for (; kind != GDONE; kind = g.NextElement(0)) {
        if (kind == GSINGLE_POINT || kind == GSINGLE_ELEMENT) continue;
        const int pos = g.ChainPosition();
        if (k == -1 || k == 0) {
            if (kind == GARC) g.ArcAxis();
            if (pos == 0) {
                if ((k == 0 || c < 0) && !emit(g.GetPoint())) return false;
                c = 0;
            } else if (pos == 1) {
                ++c;
            } else if (pos == 2) {
                if (!emit(g.GetSecondPoint())) return false;
                c = -1;
            } else {
                if ((k == 0 || c < 0) && !emit(g.GetPoint())) return false;
                if (!emit(g.GetSecondPoint())) return false;
                c = -1;
            }
            continue;
        }
        if (kind == GLINE) {
            const Point3d first = g.GetPoint();
            if (pos == 0) {
                ++c;
                if (c > T && !emit(S)) return false;
                if (!emit(first)) return false;
                c = 0;
            } else if (pos == 1) {
                ++c;
                if (c == 2 * k) {
                    if (!emit(S)) return false;
                    S = first;
                    c = k;
                } else if (c == k) {
                    S = first;
                }
            } else if (pos == 2) {
                // The last line brings two points at once, its start and its end.
                c += 2;
                if (c > T && !emit(S)) return false;
                if (!emit(g.GetSecondPoint())) return false;
                c = -1;
            } else {
                ++c;
                if (c > T && !emit(S)) return false;
                if (!emit(first) || !emit(g.GetSecondPoint())) return false;
                c = -1;
            }
            continue;
        }
        // An arc.
        const Point3d P = g.GetPoint(), Z = g.GetSecondPoint();
        const Vector3d V = g.ArcAxis();
        const double sweep = V.Length(), r = Distance3d(P, Z);
        // A chord over the angle step stands r * (1 - cos(step / 2)) off the arc, and this solves
        // for step. Tolerance 0.1 at radius 5 gives 2 * acos(0.98), about 0.4 radians. A tolerance
        // of at least the radius, or none, gives quarter turns.
        double step = (tolerance > r || Near(tolerance, r, CoordTolerance()) || !(tolerance > 0.0))
                          ? std::numbers::pi / 2
                          : 2 * std::acos(1 - tolerance / r);
        // Written as a negation so that a NaN step is replaced too.
        if (!(step >= kMinStep)) step = kMinStep;
        const Vector3d x = P - Z;
        Space frame(&Z, &V, &x);
        const Point3d p = frame.ToLocal(P);
        double a = 0.0;
        // Only an arc that opens a chain emits its start. Any other begins at a = 0 and counts its
        // start as an ordinary point, because the element before left it out.
        if (pos == 0 || pos == 3) {
            ++c;
            if (c > T && !emit(S)) return false;
            if (!emit(P)) return false;
            c = 0;
            a = step;
        }
        for (; a < sweep; a += step) {
            ++c;
            const Point3d q = frame.ToGlobal(Rotation(a, 2).TransformPoint(p));
            if (c == 2 * k) {
                if (!emit(S)) return false;
                S = q;
                c = k;
            } else if (c == k) {
                S = q;
            }
        }
        if (pos == 2 || pos == 3) {
            ++c;
            if (c > T && !emit(S)) return false;
            if (!emit(g.GetSecondPoint())) return false;
            c = -1;
        }
    }
    return true;
}

RevolvedSurface::RevolvedSurface(double sa, double ta, const GeomElem* axis, GeomList* generatrix)
    : sa_(sa), ta_(ta), axis_(axis), generatrix_(generatrix) {}

int RevolvedSurface::Generate(GeomList& out, double tolerance, int k, int n) {
    if (!axis_ || !generatrix_ || generatrix_->GetCount() == 0) return 0;
    const double s = sa_;
    // An end below the start gets one more turn, and the sweep is held to one turn: 5.5 to 1.0
    // becomes 5.5 to about 7.28.
    const double e = ta_ < sa_ ? ta_ + kTwoPi : (ta_ - sa_ < kTwoPi ? ta_ : sa_ + kTwoPi);
    const double delta = n >= 1 ? (e - s) / (n + 1) : e - s;
    const Point3d A = axis_->GetWorldLocation();
    const Vector3d D = axis_->GetWorldDirection();
    FirstKind(*generatrix_);
    const Vector3d towards = generatrix_->GetPoint() - A;
    if (D.Length() == 0.0) return 0;
    const Space F(&A, &D, &towards);
    // Rs and Re take a world point into the axis frame and turn it there to the start and end
    // angle. The arcs are built in that frame, centred on its z axis, and arcChain brings them
    // back.
    const MatrixT Rs = Rotation(s, 2) * F.Translate(), Re = Rotation(e, 2) * F.Translate();
    const LinkedChain arcChain(F.Return(), Chain());
    GeomArc arc;
    // The generatrix already carries the model scale.
    arc.Set(Width(), S(), L(), 1.0, &arcChain.head);
    const bool ok = WalkCurvePoints(*generatrix_, tolerance, k, [&](const Point3d& p) {
        const Point3d p1 = Rs.TransformPoint(p), p2 = Re.TransformPoint(p);
        arc.Set(Point3d(0, 0, p1.z()), p1, p2);
        return out.AddArc(arc, CHAIN_SINGLE) != 0;
    });
    if (!ok) return 0;
    auto copy = [&](double phi) {
        const LinkedChain c(F.Return() * Rotation(phi, 2) * F.Translate(), Chain());
        return generatrix_->CopyInto(out, 0, &c.head, 1.0) != 0;
    };
    const double at = AngleTolerance();
    if (!copy(s)) return 0;
    if (n == -1) {
        // After a full turn the end copy would lie on the start copy, so it is left out.
        if (!Near(delta, kTwoPi, at) && !copy(e)) return 0;
    } else if (n == 0) {
        if (delta > std::numbers::pi + at && !copy(std::numbers::pi)) return 0;
        if (!Near(delta, kTwoPi, at) && !copy(e)) return 0;
    } else {
        // The small margin keeps rounding from making a second copy at e. With n = 3 the sweep has
        // four parts and this loop makes the three inner copies.
        for (int i = 1; s + i * delta < e - 1e-12; ++i)
            if (!copy(s + i * delta)) return 0;
        if (!Near(e - s, kTwoPi, at) && !copy(e)) return 0;
    }
    return 1;
}

// The directrix must not be null, since it is read here already. It is not owned and must outlive
// this object.
TabulatedCylinder::TabulatedCylinder(const Point3d& terminate, GeomList* directrix) : directrix_(directrix) {
    FirstKind(*directrix_);
    direction_ = terminate - directrix_->GetPoint();
}

int TabulatedCylinder::Generate(GeomList& out, double tolerance, int k, int n) {
    const int copies = n == -1 ? 1 : (n == 0 ? 2 : n - 1);
    GeomElem line;
    line.Set(Width(), S(), L(), 1.0, Chain());
    const bool ok = WalkCurvePoints(*directrix_, tolerance, k, [&](const Point3d& p) {
        line.SetPlacement(p, p + direction_);
        return out.AddLine(line, CHAIN_SINGLE) != 0;
    });
    if (!ok) return 0;
    if (!directrix_->CopyInto(out, 0, Chain(), 1.0)) return 0;
    for (int i = 0; i < copies; ++i) {
        // The last copy has the fraction 1 and so lies at the far end; n = 5 gives four copies, at
        // 1/4, 1/2, 3/4 and 1.
        const Vector3d d = direction_ * (static_cast<double>(i + 1) / copies);
        MatrixT m;
        m.SetTranslationXYZ(d.x(), d.y(), d.z());
        const LinkedChain c(m, Chain());
        if (!directrix_->CopyInto(out, 0, &c.head, 1.0)) return 0;
    }
    return 1;
}

}  // namespace imp
