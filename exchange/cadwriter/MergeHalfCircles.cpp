#include "exchange/cadwriter/MergeHalfCircles.h"

#include <cmath>
#include <optional>

#include "exchange/outwriter/ElementWalk.h"

namespace cadwriter {

namespace {

struct Pending {
    Arc3d arc;
    int s, l;
};

bool Near(double a, double b, double tolerance) { return floatgeom::NearlyEqualT<double>(a, b, tolerance); }

// a starts where the half circle p ends. A part's second half starts at the
// 32-bit pi, a gap that grows with the radius: it is judged against the
// radius (an angle seen from the centre) as well as the kernel's tolerance.
bool StartsWhereItEnds(const Pending& p, const Arc3d& a, double angleTol) {
    const double gap = (a.StartVect() + p.arc.StartVect()).Length();
    return gap < ExportPolicy::KernelCoord() || gap < angleTol * p.arc.Radius;
}

bool Joins(const Pending& p, const Arc3d& a, double lengthTol, double angleTol) {
    return a.location == p.arc.location && Near(a.Angle, p.arc.Angle, angleTol) && Near(a.Angle, kPi, angleTol) &&
           Near(a.Radius, p.arc.Radius, lengthTol) && a.Normal == p.arc.Normal && StartsWhereItEnds(p, a, angleTol);
}

// The start point of `arc` with the attributes of `by`, the normal of `by`
// scaled to `angle`, the centre of `arc`.
int WriteArc(GeomList& out, double width, const Pending& by, const Arc3d& arc, double angle) {
    const std::uint32_t n = out.SetAttributes(width, by.s, by.l);
    int ok = out.AddPoint(arc.StartPoint(), 0, 0, n);
    Vector3d axis = by.arc.Normal;
    axis.SetLength(angle);
    GeomList::Record v;
    v.AssignV(axis, 0);
    ok &= out.AddVRecord(v);
    ok &= out.AddPoint(arc.location, 2, 1, 0);
    return ok;
}

}  // namespace

std::unique_ptr<GeomList> MergeHalfCircles(GeomList& list, float lengthTolerance, float angleTolerance) {
    auto out = std::make_unique<GeomList>();
    std::optional<Pending> pending;
    bool merged = false;
    list.Rewind();
    outwriter::WalkElements(list, 1, 0, [&](int kind) {
        const int s = list.CurrentAttributes().style, l = list.CurrentAttributes().layer;
        if (kind == floatgeom::GLINE) {
            const Point3d a = list.GetPoint(), b = list.GetSecondPoint();
            GeomElem e(a.x, a.y, a.z, b.x, b.y, b.z);
            e.Set(list.Width(), s, l, 1.0f, nullptr);
            out->AddLine(e, floatgeom::CHAIN_SINGLE);
        } else if (kind == floatgeom::GSINGLE_POINT) {
            out->AddPoint(list.GetPoint(), 3, 1, 0);
        } else {
            std::unique_ptr<Arc3d> a(list.MakeArc3d());
            if (!pending) {
                pending = Pending{*a, s, l};
            } else if (Joins(*pending, *a, lengthTolerance, angleTolerance)) {
                // The circle takes the second arc's attributes and the first's start and centre.
                WriteArc(*out, list.Width(), Pending{*a, s, l}, pending->arc, kTwoPi);
                pending.reset();
                merged = true;
            } else {
                WriteArc(*out, list.Width(), *pending, pending->arc, pending->arc.Angle);
                pending = Pending{*a, s, l};
            }
        }
        return true;
    });
    if (pending) WriteArc(*out, list.Width(), *pending, pending->arc, pending->arc.Angle);
    if (!merged) return nullptr;
    return out;
}

}  // namespace cadwriter
