// IGES geometry entities as wireframe elements: arcs, lines, points, conic
// arcs, parametric and rational B-spline curves, copious data and composite
// curves.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "apps/import/readers/BSplineCurve.h"
#include "apps/import/readers/ImpIConv.h"
#include "apps/import/readers/IgesSurfaces.h"
#include "apps/import/readers/detail/IgesText.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/SplineCurve.h"

namespace imp {

namespace {
// Counts beyond this are not a drawing but a damaged or hostile file.
constexpr long kMaxCount = 10000000;
}  // namespace

int ImpIGeom::Process() {
    GeomList& list = *output_.geometry;
    const int before = list.GetCount();
    detail::IgesFields f;
    if (!Parameters(f)) return 0;
    const int mode = chainCode_;
    switch (entry_.type) {
        case 100: {
            const double zt = f.Real(), x1 = f.Real(), y1 = f.Real(), x2 = f.Real(), y2 = f.Real(), x3 = f.Real(),
                         y3 = f.Real();
            GeomArc arc(x1, y1, x2, y2, x3, y3, zt);
            // A full circle when the start and the terminate point are the
            // same point; any gap, however short, leaves an arc (an arc of
            // r 100 over 0.0005 degrees ends 0.0009 from its start).
            const double r = std::hypot(x2 - x1, y2 - y1);
            double sweep = 2 * std::numbers::pi;
            if (std::hypot(x3 - x2, y3 - y2) > 1e-12 * std::max(1.0, r)) {
                sweep = std::atan2(y3 - y1, x3 - x1) - std::atan2(y2 - y1, x2 - x1);
                while (sweep <= 0.0) sweep += 2 * std::numbers::pi;
                while (sweep > 2 * std::numbers::pi) sweep -= 2 * std::numbers::pi;
            }
            arc.SetSweep(sweep);
            Attributes(arc);
            list.AddArc(arc, mode);
            break;
        }
        case 102: ImpICcrv(conv_, entry_, output_).Process(); break;
        case 104: {
            double c[6];
            for (double& v : c) v = f.Real();
            const double zt = f.Real(), x1 = f.Real(), y1 = f.Real(), x2 = f.Real(), y2 = f.Real();
            ConicArc conic(c[0], c[1], c[2], c[3], c[4], c[5], entry_.fullForm);
            Attributes(conic);
            conic.SetPlacement(Point3d(x1, y1, zt), Point3d(x2, y2, zt));
            conic.AddToList(list, mode, conv_.Bulge());
            break;
        }
        case 106: ImpICups(conv_, entry_, output_).Process(); break;
        case 110: {
            const double x1 = f.Real(), y1 = f.Real(), z1 = f.Real(), x2 = f.Real(), y2 = f.Real(), z2 = f.Real();
            GeomElem line(x1, y1, z1, x2, y2, z2);
            Attributes(line);
            list.AddLine(line, mode);
            break;
        }
        case 112: {
            const long ctype = f.Int(), h = f.Int(), ndim = f.Int(), n = f.Int();
            if (n < 1 || n > kMaxCount || static_cast<std::size_t>(n + 1) * 13 > f.Count() + 13) break;
            std::vector<double> t(static_cast<std::size_t>(n + 1));
            for (double& v : t) v = f.Real();
            for (std::size_t i = 1; i < t.size(); ++i)
                if (!(t[i] > t[i - 1])) return 0;
            // N + 1 coefficient groups: the N pieces and the terminal point
            // data at T(N+1), a piece of no length. A file that leaves the
            // terminal group out still gives its N pieces.
            std::vector<std::array<double, 12>> groups(static_cast<std::size_t>(n));
            for (auto& k : groups)
                for (double& v : k) v = f.Real();
            if (!f.AtEnd()) {
                groups.emplace_back();
                for (double& v : groups.back()) v = f.Real();
            }
            SplineCurve spline(static_cast<int>(groups.size()), t.back(), static_cast<int>(ctype),
                               static_cast<int>(h), static_cast<int>(ndim));
            Attributes(spline);
            for (std::size_t i = 0; i < groups.size(); ++i)
                spline.AddSegment(t[std::min(i, t.size() - 1)], groups[i].data());
            spline.AddToList(list, mode, conv_.Bulge());
            break;
        }
        case 116: {
            // The model scale is not applied to points.
            const double x = f.Real(), y = f.Real(), z = f.Real();
            const Point3d p = transform_.TransformPoint(Point3d(x, y, z));
            list.EndChain();
            const std::uint32_t a =
                list.SetAttributes(conv_.Global().LineWidth(entry_.lineWeight), entry_.lineFont, entry_.level);
            list.AddPoint(p, 3, 1, a);
            break;
        }
        case 120: {
            const auto axisPointer = static_cast<std::int32_t>(f.Int());
            const auto generatrixPointer = static_cast<std::int32_t>(f.Int());
            const double sa = f.Real(), ta = f.Real();
            // The axis and the generatrix are converted on their own; the
            // output keeps its list whatever happens.
            const ImpIOutput keep = output_;
            GeomList axisList, curve;
            output_.geometry = &axisList;
            ConvertReferenced(axisPointer);
            output_ = keep;
            int kind = axisList.Rewind() ? axisList.NextElement(0) : GDONE;
            if (kind == GSINGLE_ELEMENT) kind = axisList.NextElement(0);
            if (kind != GLINE) break;
            const GeomElem axis(axisList.GetPoint(), axisList.GetSecondPoint());
            output_.geometry = &curve;
            const int ok = ConvertReferenced(generatrixPointer);
            output_ = keep;
            curve.EndChain();
            if (!ok || curve.GetCount() == 0) break;
            RevolvedSurface surface(sa, ta, &axis, &curve);
            surface.Set(conv_.Global().LineWidth(entry_.lineWeight), entry_.lineFont, entry_.level, 1.0,
                        transform_.Type() != VOIDALL_TM ? &transform_ : nullptr);
            surface.Generate(list, conv_.Bulge(), 1, 7);
            break;
        }
        case 122: ImpICyl(conv_, entry_, output_).Process(); break;
        case 126: {
            const long K = f.Int(), M = f.Int();
            int props[4];
            for (int& p : props) p = static_cast<int>(f.Int());
            const long N = K - M + 1, A = N + 2 * M;
            if (K < 1 || M < 1 || N < 1 || K > kMaxCount || M > 1000) break;
            // Knots, weights and points must all be present.
            if (static_cast<std::size_t>(A + 1 + 4 * (K + 1) + 2) > f.Count()) break;
            std::vector<double> knots(static_cast<std::size_t>(A + 1)), weights(static_cast<std::size_t>(K + 1));
            std::vector<Point3d> points(static_cast<std::size_t>(K + 1));
            for (double& v : knots) v = f.Real();
            for (double& v : weights) v = f.Real();
            for (Point3d& p : points) {
                const double x = f.Real(), y = f.Real(), z = f.Real();
                p = Point3d(x, y, z);
            }
            const double v0 = f.Real(), v1 = f.Real();
            Vector3d normal;
            if (props[0] != 0) {
                const double nx = f.Real(), ny = f.Real(), nz = f.Real();
                normal = Vector3d(nx, ny, nz);
            }
            BSplineCurve curve(entry_.fullForm, static_cast<int>(K), static_cast<int>(M), props, v0, v1, normal);
            Attributes(curve);
            if (curve.SetKnots(knots) && curve.SetWeightsAndPoints(weights, points))
                curve.Convert(list, mode, conv_.Bulge());
            break;
        }
        default: break;
    }
    return list.GetCount() != before ? 1 : 0;
}

namespace {

// The first start and the last end of the elements of a list, and how many
// chains they form.
int ChainEnds(GeomList& list, Point3d& first, Point3d& last) {
    int chains = 0, kind = list.NextElement(1);
    bool any = false;
    for (; kind != GDONE; kind = list.NextElement(0)) {
        if (kind == GSINGLE_ELEMENT) {
            ++chains;
            continue;
        }
        if (kind != GLINE && kind != GARC) return 0;
        if (!any) first = list.GetPoint();
        any = true;
        if (kind == GARC) {
            list.GetSecondPoint();  // the centre
            list.ArcAxis();
        }
        last = list.GetSecondPoint();
    }
    return any ? std::max(chains, 1) : 0;
}

}  // namespace

int ImpICcrv::Process() {
    detail::IgesFields f;
    if (!Parameters(f)) return 0;
    BeginOutput();
    const long n = f.Int();
    std::vector<std::int32_t> members;
    for (long i = 0; i < n && !f.AtEnd(); ++i) members.push_back(static_cast<std::int32_t>(f.Int()));
    // Each member on its own first, then joined into one chain where one
    // ends at the next one's start (a member may run against the direction
    // its entity is stored in). Points, unresolved pointers and other kinds
    // of entity are skipped.
    struct Part {
        std::unique_ptr<GeomList> list;
        Point3d first, last;
        int chains = 0;
        bool reverse = false;
    };
    std::vector<Part> parts;
    for (std::int32_t m : members) {
        ImpIDirEntry e;
        if (!conv_.Refs().Find(m, e) || e.kind != kIgesGeometry || e.type == 116) continue;
        if (!conv_.Enter(e.sequence)) continue;
        Part part;
        part.list = std::make_unique<GeomList>();
        ImpIGeom(conv_, e, ImpIOutput{part.list.get(), output_.drawing}, 3).Process();
        conv_.Leave();
        part.list->EndChain();
        part.chains = ChainEnds(*part.list, part.first, part.last);
        // Anything but lines and arcs is kept as it came.
        if (part.chains == 0 && part.list->GetCount() > 0) part.chains = 2;
        if (part.chains > 0) parts.push_back(std::move(part));
    }
    const double tol = std::max(CoordTolerance(), 1e-6);
    auto meets = [&](const Point3d& a, const Point3d& b) { return Distance3d(a, b) <= tol; };
    auto end = [](const Part& p) { return p.reverse ? p.first : p.last; };
    // Which way each member runs, and whether it continues the one before.
    std::vector<bool> joins(parts.size(), false);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Part& p = parts[i];
        if (p.chains != 1) continue;
        if (i > 0 && parts[i - 1].chains == 1) {
            const Point3d e = end(parts[i - 1]);
            if (meets(p.first, e)) {
                joins[i] = true;
            } else if (meets(p.last, e)) {
                p.reverse = true;
                joins[i] = true;
            }
        }
        if (!joins[i] && i + 1 < parts.size() && parts[i + 1].chains == 1) {
            // A chain's first member: its end must reach the next member.
            const Part& q = parts[i + 1];
            const bool endMeets = meets(p.last, q.first) || meets(p.last, q.last);
            if (!endMeets && (meets(p.first, q.first) || meets(p.first, q.last))) p.reverse = true;
        }
    }
    GeomList& list = *output_.geometry;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Part& p = parts[i];
        if (p.chains != 1) {
            p.list->CopyInto(list, 0, nullptr, 1.0);
            continue;
        }
        const bool opens = !joins[i];
        const bool closes = i + 1 >= parts.size() || !joins[i + 1];
        const int mode = opens ? (closes ? CHAIN_SINGLE : CHAIN_FIRST) : (closes ? CHAIN_LAST : CHAIN_INTERIOR);
        p.list->AppendChain(list, 1, mode, p.reverse ? 1 : 0);
    }
    EndOutput(nullptr, 1.0, 1);
    return parts.empty() ? 0 : 1;
}

int ImpICups::Process() {
    detail::IgesFields f;
    if (!Parameters(f)) return 0;
    const int form = entry_.fullForm;
    const long ip = f.Int();
    if (!((form < 22 || form == 63) && ip >= 1 && ip <= 3)) return 0;
    const long count = f.Int();
    if (count < 2 || count > kMaxCount) return 0;
    double zt = 0.0;
    if (ip == 1) zt = f.Real();
    const bool polyline = form == 11 || form == 12 || form == 13 || form == 63;
    GeomList& list = *output_.geometry;
    auto read = [&]() {
        if (ip == 1) {
            const double x = f.Real(), y = f.Real();
            return Point3d(x, y, zt);
        }
        const double x = f.Real(), y = f.Real(), z = f.Real();
        if (ip == 3) f.Skip(3);
        return Point3d(x, y, z);
    };
    int result = 0;
    Point3d end;
    const long lines = polyline ? count - 1 : count / 2;
    for (long k = 0; k < lines && !f.AtEnd(); ++k) {
        const Point3d start = (polyline && k > 0) ? end : read();
        end = read();
        int mode = 3;
        if (polyline && lines > 1) mode = k == 0 ? 0 : (k + 1 == lines ? 2 : 1);
        GeomElem line(start, end);
        line.Set(0.0, 1, entry_.level, conv_.Global().scale, &transform_);
        list.AddLine(line, mode);
        result = 1;
    }
    list.EndChain();
    return result;
}

int ImpICyl::Process() {
    detail::IgesFields f;
    if (!Parameters(f)) return 0;
    const auto directrix = static_cast<std::int32_t>(f.Int());
    const double lx = f.Real(), ly = f.Real(), lz = f.Real();
    ImpIDirEntry e;
    if (!conv_.Refs().Find(directrix, e) || e.kind != kIgesGeometry || e.type == 116) return 0;
    if (!conv_.Enter(e.sequence)) return 0;
    // The directrix in the cylinder's own space: the cylinder's matrix acts
    // once, on the rulings and the copies.
    GeomList curve;
    ImpIGeom(conv_, e, ImpIOutput{&curve, nullptr}, 3).Process();
    conv_.Leave();
    curve.EndChain();
    if (curve.GetCount() == 0) return 0;
    const double s = conv_.Global().scale;
    TabulatedCylinder cylinder(Point3d(lx * s, ly * s, lz * s), &curve);
    cylinder.Set(conv_.Global().LineWidth(entry_.lineWeight), entry_.lineFont, entry_.level, 1.0,
                 transform_.Type() != VOIDALL_TM ? &transform_ : nullptr);
    cylinder.Generate(*output_.geometry, conv_.Bulge() / 10, 3, 2);
    return 0;
}

}  // namespace imp
