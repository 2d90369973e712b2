// Copies of a geometry list into another: block inserts (uniform or per-axis
// scale, optionally breaking arcs into chords) and chain output forwards or
// reversed. Every point leaves through the source's placement, so the
// destination holds plain coordinates; its attribute table is rebuilt.
#include "lib/importgeom/GeomList.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "lib/importgeom/Space.h"

namespace imp {

namespace {

// The sign continued from a list's chain over the links of t.
int ContinueSign(int sign, const Transform3d* listChain, const Transform3d* t) {
    int previous = 0;
    for (const Transform3d* l = listChain; l; l = l->Next()) previous = l->Form();
    for (const Transform3d* l = t; l; l = l->Next()) {
        if (l->Form() != previous) sign = -sign;
        previous = l->Form();
    }
    return sign;
}

Point3d TurnAbout(const Point3d& a, const Point3d& c, const Vector3d& n, double angle) {
    const Vector3d x(a.x() - c.x(), a.y() - c.y(), a.z() - c.z());
    const Vector3d y = Cross3d(n, x);
    const double ca = std::cos(angle), sa = std::sin(angle);
    return {c.x() + ca * x.x() + sa * y.x(), c.y() + ca * x.y() + sa * y.y(), c.z() + ca * x.z() + sa * y.z()};
}

}  // namespace

double GeomList::ArcScaleFactor(double f0, const Vector3d* sv) const {
    if (!sv) return f0;
    const double tol = CoordTolerance();
    const double ax = std::fabs(sv->x()), ay = std::fabs(sv->y()), az = std::fabs(sv->z());
    if (f0 > 0.0 && !(Near(ay, ax, tol) && Near(az, ax, tol) && Near(ay, az, tol))) f0 = -f0;
    // The deviation before the scaling: over the largest of the scales, so
    // that a chord keeps it along the axis stretched most (over their mean
    // an arc scaled 2.32 by 0.456 came out 0.09 off for 0.05).
    const double q = std::max({ax, ay, az});
    if (!Near(q, 0.0, tol)) f0 /= q;
    return f0;
}

int GeomList::CopyOut(GeomList& dest, int n, const Transform3d* t, double k, const Vector3d* sv, double deviation,
                      int sign) {
    auto place = [&](const Point3d& local) {
        Point3d p = PointToWorld(local);
        if (sv) {
            p = Point3d(p.x() * sv->x(), p.y() * sv->y(), p.z() * sv->z());
        } else if (k != 1.0) {
            p = p * k;
        }
        return t ? t->TransformPoint(p) : p;
    };
    auto placeVector = [&](const Vector3d& v) {
        Vector3d w = VectorToWorld(v * static_cast<double>(sign));
        if (sv) {
            // An arc's axis turns with the cofactor of the scaling: the
            // sense follows the scaling of the arc's own plane only.
            const Vector3d c(w.x() * sv->y() * sv->z(), w.y() * sv->x() * sv->z(), w.z() * sv->x() * sv->y());
            const double lc = c.Length();
            if (lc > 0.0) w = c * (w.Length() / lc);
        }
        return t ? t->TransformVector(w) : w;
    };
    // Whether the scaling keeps an arc (start a, centre c, axis v, all
    // local) a circular arc: its plane scaled alike in every direction.
    auto keepsArc = [&](const Point3d& a, const Point3d& c, const Vector3d& v) {
        if (!sv) return true;
        const Vector3d n = VectorToWorld(v), x = PointToWorld(a) - PointToWorld(c);
        if (!(n.Length() > 0.0) || !(x.Length() > 0.0)) return false;
        const Vector3d u1 = x / x.Length(), u2 = Cross3d(n / n.Length(), u1);
        const Vector3d s1(u1.x() * sv->x(), u1.y() * sv->y(), u1.z() * sv->z());
        const Vector3d s2(u2.x() * sv->x(), u2.y() * sv->y(), u2.z() * sv->z());
        const double l1 = s1.Length(), l2 = s2.Length();
        return l1 > 0.0 && std::fabs(l1 - l2) <= 1e-9 * l1 && std::fabs(Dot3d(s1, s2)) <= 1e-9 * l1 * l2;
    };
    const double widthFactor = sv ? 1.0 : k;
    dest.EndChain();
    if (n > 0) {
        Seek(n);
    } else {
        Rewind();
    }
    GeomRecord p;
    bool carried = false;  // p is an arc's computed end that starts another arc
    while (carried || records_.ReadNext(p)) {
        carried = false;
        GeomRecord out = p;
        out.SetPoint(place(p.Point()));
        // A chain's last point carries no attributes of its own.
        if (!(p.Attribute() == 0 && p.S() == 2)) {
            SetAttributeIndex(p.Attribute());
            GeomAttributes a = currentAttr_;
            a.width = ScaledCurrentWidth() * widthFactor;
            out.SetAttribute(dest.SetAttributeRecord(a));
        }
        const bool arc = p.T() == 0 && p.S() < 2;
        if (!arc) {
            if (!dest.AddRecord(out)) return 0;
            if (n > 0 && p.S() >= 2) return 1;
            continue;
        }
        GeomRecord v;
        if (!records_.ReadNext(v)) return 0;
        bool keep = deviation >= 0.0;
        if (!keep) {
            // A scaling that is not uniform may still leave the arc's plane
            // alike in every direction (a planar arc scaled in z): the
            // arc stays one.
            GeomRecord centre;
            const int at = records_.Position();
            if (records_.ReadNext(centre)) keep = keepsArc(p.Point(), centre.Point(), v.Vector());
            records_.SetPosition(at);
        }
        if (keep) {
            if (!dest.AddRecord(out)) return 0;
            GeomRecord vo = v;
            vo.SetPoint(placeVector(v.Vector()));
            if (!dest.AddVRecord(vo)) return 0;
            continue;
        }
        // Chords in place of the arc: its start becomes a segment start,
        // interior points follow, and the arc's end takes the place of the
        // centre record (keeping what that record says follows).
        GeomRecord centre;
        if (!records_.ReadNext(centre)) return 0;
        out.SetT(1);
        if (!dest.AddRecord(out)) return 0;
        const Vector3d axis = v.Vector();
        const double sweep = axis.Length();
        const Point3d a = p.Point(), c = centre.Point();
        const double r = Distance3d(a, c);
        const double dev = std::fabs(deviation);
        double step = std::numbers::pi / 2.0;
        if (dev < r && !Near(dev, r, CoordTolerance())) step = 2.0 * std::acos(1.0 - dev / r);
        Point3d endLocal = a;
        if (sweep > 0.0 && r > 0.0) {
            const Vector3d nrm = axis / sweep;
            const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / step - 1e-9)));
            for (int i = 1; i < pieces; ++i) {
                GeomRecord q;
                q.AssignP(place(TurnAbout(a, c, nrm, sweep * i / pieces)), 1, 1, 0);
                if (!dest.AddRecord(q)) return 0;
            }
            endLocal = TurnAbout(a, c, nrm, sweep);
        }
        p = centre;
        p.SetPoint(endLocal);
        if (p.T() == 0 && p.S() < 2) {
            carried = true;
            continue;
        }
        GeomRecord end = p;
        end.SetPoint(place(endLocal));
        if (!(p.Attribute() == 0 && p.S() == 2)) {
            SetAttributeIndex(p.Attribute());
            GeomAttributes at = currentAttr_;
            at.width = ScaledCurrentWidth();
            end.SetAttribute(dest.SetAttributeRecord(at));
        }
        if (!dest.AddRecord(end)) return 0;
        if (n > 0 && p.S() >= 2) return 1;
    }
    return 1;
}

int GeomList::CopyInto(GeomList& dest, int n, const Transform3d* chain, double scale) {
    const int sign = ContinueSign(OrientationSign(), chain_, chain);
    return CopyOut(dest, n, chain, scale, nullptr, 0.0, sign);
}

int GeomList::CopyIntoScaled(GeomList& dest, int n, double chordDeviation, double sx, double sy, double sz,
                             const Transform3d* chain) {
    // The sense of each kept arc follows the scaling of its own plane (the
    // cofactor, in CopyOut), not the sign of the whole scaling.
    const int sign = ContinueSign(OrientationSign(), chain_, chain);
    const Vector3d sv(sx, sy, sz);
    const double f = ArcScaleFactor(ArcScaleFactor(chordDeviation, &sv), &scale_);
    return CopyOut(dest, n, chain, 1.0, &sv, f, sign);
}

int GeomList::AppendChain(GeomList& dest, int n, int mode, int reverse) {
    struct Piece {
        int kind;
        Point3d start, end, centre;
        Vector3d axis;
        GeomAttributes attr;
    };
    std::vector<Piece> pieces;
    int kind = NextElement(n);
    if (kind == GSINGLE_ELEMENT) kind = NextElement(0);
    while (kind == GLINE || kind == GARC || kind == GSINGLE_POINT) {
        Piece p{};
        p.kind = kind;
        p.attr = currentAttr_;
        p.attr.width = ScaledCurrentWidth();
        p.start = GetPoint();
        if (kind == GARC) {
            p.centre = GetSecondPoint();
            p.axis = ArcAxis();
            p.end = GetSecondPoint();
        } else if (kind == GLINE) {
            p.end = GetSecondPoint();
        } else {
            p.end = p.start;
        }
        pieces.push_back(p);
        const int pos = ChainPosition();
        if (kind == GSINGLE_POINT || pos == CHAIN_LAST || pos == CHAIN_SINGLE) break;
        kind = NextElement(0);
    }
    if (pieces.empty()) return 1;
    if (pieces.size() == 1 && pieces[0].kind == GSINGLE_POINT) {
        dest.EndChain();
        const std::uint32_t a = dest.SetAttributeRecord(pieces[0].attr);
        return dest.AddPoint(pieces[0].start, 3, 1, a);
    }
    if (reverse) {
        std::vector<Piece> rev;
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            Piece p = *it;
            std::swap(p.start, p.end);
            p.axis = -p.axis;
            rev.push_back(p);
        }
        pieces.swap(rev);
    }
    const bool opening = mode == CHAIN_FIRST || mode == CHAIN_SINGLE;
    const bool closing = mode == CHAIN_LAST || mode == CHAIN_SINGLE;
    const std::size_t m = pieces.size();
    for (std::size_t i = 0; i < m; ++i) {
        const bool first = i == 0, last = i + 1 == m;
        int em;
        if (first && opening) {
            em = (last && closing) ? CHAIN_SINGLE : CHAIN_FIRST;
        } else {
            em = (last && closing) ? CHAIN_LAST : CHAIN_INTERIOR;
        }
        const Piece& p = pieces[i];
        const std::uint32_t a = dest.SetAttributeRecord(p.attr);
        const int ok = p.kind == GARC ? dest.AddArcAxis(p.start, p.axis, p.centre, em, a)
                                      : dest.AddLinePoints(p.start, p.end, em, a);
        if (!ok) return 0;
    }
    return 1;
}

}  // namespace imp
