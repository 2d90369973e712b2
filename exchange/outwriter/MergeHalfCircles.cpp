#include "exchange/outwriter/MergeHalfCircles.h"

#include <cmath>
#include <optional>

#include "exchange/outwriter/ElementWalk.h"
#include "lib/geometry/GlobalTolerance.h"

namespace outwriter {

namespace {

struct Attributes {
    double width;
    int s, l;
};

struct Pending {
    Arc3d arc;
    Attributes attr;
};

// a starts where the half circle p ends. The halves of a stored circle meet
// only as closely as the stored pi allows, a gap that grows with the radius,
// so the gap is judged against the radius (as an angle seen from the
// centre) as well as against the kernel's coordinate tolerance.
bool StartsWhereItEnds(const Arc3d& p, const Arc3d& a, double angleTol) {
    const double gap = (a.StartVect() + p.StartVect()).Length();
    return gap < GlobalCoordTolerance || gap < angleTol * p.Radius();
}

bool Joins(const Arc3d& p, const Arc3d& a, double coordTol, double angleTol) {
    return a.Loc() == p.Loc() && NearlyEqual(a.Angle(), p.Angle(), angleTol) &&
           NearlyEqual(a.Angle(), M_PI, angleTol) && NearlyEqual(a.Radius(), p.Radius(), coordTol) &&
           a.Normal() == p.Normal() && StartsWhereItEnds(p, a, angleTol);
}

// The arc's start and axis; its centre follows once the next arc is known.
void WriteStart(imp::GeomList& out, const Pending& p) {
    const std::uint32_t n = out.SetAttributes(p.attr.width, p.attr.s, p.attr.l);
    out.AddPoint(p.arc.StartPoint(), 0, 0, n);
}

void WriteRest(imp::GeomList& out, const Pending& p, double angle) {
    out.AddVector(Unit3d(p.arc.Normal()) * angle, 0);
    out.AddPoint(p.arc.Loc(), 2, 1, 0);
}

}  // namespace

std::unique_ptr<imp::GeomList> MergeHalfCircles(imp::GeomList& list, double coordTolerance, double angleTolerance) {
    auto out = std::make_unique<imp::GeomList>();
    std::optional<Pending> pending;
    bool joined = false;
    list.Rewind();
    WalkElements(list, 1, 0, [&](int kind) {
        const Attributes attr{list.ScaledCurrentWidth(), list.GetS(), list.GetL()};
        if (kind == imp::GLINE) {
            imp::GeomElem e(list.GetPoint(), list.GetSecondPoint());
            e.Set(attr.width, attr.s, attr.l, 1.0, nullptr);
            out->AddLine(e, 3);
        } else if (kind == imp::GSINGLE_POINT) {
            out->AddPoint(list.GetPoint(), 3, 1, 0);
        } else {
            std::unique_ptr<Arc3d> a(list.MakeArc3d());
            if (!pending) {
                pending = Pending{*a, attr};
                return true;
            }
            WriteStart(*out, *pending);
            if (Joins(pending->arc, *a, coordTolerance, angleTolerance)) {
                WriteRest(*out, *pending, 2.0 * M_PI);
                pending.reset();
                joined = true;
            } else {
                WriteRest(*out, *pending, pending->arc.Angle());
                pending = Pending{*a, attr};
            }
        }
        return true;
    });
    if (pending) {
        WriteStart(*out, *pending);
        WriteRest(*out, *pending, pending->arc.Angle());
    }
    if (!joined) return nullptr;
    return out;
}

}  // namespace outwriter
