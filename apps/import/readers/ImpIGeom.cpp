// IGES geometry entities as wireframe elements: arcs, lines, points, conic
// arcs, parametric and rational B-spline curves, copious data and composite
// curves.
#include <cmath>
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
            SplineCurve spline(static_cast<int>(n), t.back(), static_cast<int>(ctype), static_cast<int>(h),
                               static_cast<int>(ndim));
            Attributes(spline);
            // N pieces from the breakpoints; the terminal data group that
            // follows them is not a piece.
            for (long i = 0; i < n; ++i) {
                double k[12];
                for (double& v : k) v = f.Real();
                spline.AddSegment(t[static_cast<std::size_t>(i)], k);
            }
            spline.AddToList(list, mode, conv_.Bulge());
            break;
        }
        case 116: {
            const double x = f.Real(), y = f.Real(), z = f.Real();
            const double s = conv_.Global().scale;
            const Point3d p = transform_.TransformPoint(Point3d(x * s, y * s, z * s));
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

int ImpICcrv::Process() {
    detail::IgesFields f;
    if (!Parameters(f)) return 0;
    BeginOutput();
    const long n = f.Int();
    std::vector<std::int32_t> members;
    for (long i = 0; i < n && !f.AtEnd(); ++i) members.push_back(static_cast<std::int32_t>(f.Int()));
    int result = 0;
    for (std::int32_t m : members) {
        ImpIDirEntry e;
        if (!conv_.Refs().Find(m, e) || e.kind != kIgesGeometry || e.type == 116) continue;
        if (!conv_.Enter(e.sequence)) continue;
        // Each member is a chain of its own: a member may run against the
        // direction its entity is stored in, and chains that meet at their
        // ends are joined again by the figure grouping.
        if (ImpIGeom(conv_, e, output_, 3).Process()) result = 1;
        conv_.Leave();
    }
    EndOutput(nullptr, 1.0, 1);
    return result;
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
