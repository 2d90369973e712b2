/*
 * Turns the elements of a geometry list into CADL text. WalkElements drives the work: it hands the
 * callback an element kind, and the callback takes the matching geometry from the list and writes
 * it through one shared TextOut. The list of view normals lives across the whole walk, so arcs
 * with equal normals share a VIEW statement. Stop requests, progress, the entity count and the
 * error text travel through the ExportContext.
 */
#include "exchange/outwriter/CadlWriter.h"

#include <memory>
#include <string>
#include <vector>

#include "exchange/outwriter/ElementWalk.h"
#include "exchange/outwriter/detail/ArcAngles.h"
#include "exchange/outwriter/detail/TextOut.h"

namespace outwriter {

int WriteCadl(imp::GeomList& list, std::FILE* out, int start, int count, ExportContext& ctx) {
    ctx.entities = 0;
    ctx.interrupted = false;
    ctx.error.clear();
    detail::TextOut o(out);
    const double scale = ctx.Scale();
    const int cp = PrecisionFor(ctx.coordTolerance), ap = PrecisionFor(ctx.angleTolerance);
    auto num = [&](double v, int p) { return detail::TextOut::Num(v, p); };
    auto len = [&](double v) { return num(v * scale, cp); };
    // The unit normals of the views written so far; a view's number is its
    // place in the list.
    std::vector<Vector3d> views;
    // Style 2 is kept; any other style is written as 1.
    auto tail = [&](int style) { return ", 1, 1, " + std::to_string(style == 2 ? 2 : 1) + ", 0, 0"; };
    bool ok = true;
    WalkElements(list, start, count, [&](int kind) {
        const int style = list.GetS();
        if (kind == imp::GLINE) {
            std::unique_ptr<Line3d> l(list.MakeLine3d());
            const Point3d a = l->StartPoint(), b = l->EndPoint();
            ok = o.Line("LINE " + len(a.x()) + ", " + len(a.y()) + ", " + len(a.z()) + ", " + len(b.x()) + ", " +
                        len(b.y()) + ", " + len(b.z()) + tail(style));
        } else if (kind == imp::GARC) {
            std::unique_ptr<Arc3d> arc(list.MakeArc3d());
            Vector3d n = arc->Normal();
            n.Normalize();
            const Point3d origin(0, 0, 0);
            // With the origin fixed at zero, the axes depend on the normal alone. Arcs with equal
            // normals can therefore share a view, and the centre and angles below are local to it.
            const imp::Space space(origin, n);
            const detail::ArcAngles ang = detail::ArcAnglesIn(space, *arc, ctx.angleTolerance);
            const Point3d c = space.ToLocal(arc->Loc());
            int view = 0;
            for (std::size_t i = 0; i < views.size() && view == 0; ++i)
                if (views[i] == n) view = static_cast<int>(i) + 1;
            // A new view takes the next number, starting at 1, and must be written before the arc
            // that names it. If its line fails, the arc is not attempted.
            if (view == 0) {
                views.push_back(n);
                view = static_cast<int>(views.size());
                double r[9];
                space.Return().Get(&r[0], &r[1], &r[2], &r[3], &r[4], &r[5], &r[6], &r[7], &r[8], nullptr, nullptr,
                                   nullptr);
                std::string s = "VIEW " + std::to_string(view);
                for (double x : r) s += ", " + num(x, detail::TextOut::RotationPrecision(x, cp));
                ok = o.Line(s);
            }
            if (ok) {
                std::string s = ang.circle ? "CIRCLE " : "ARC ";
                s += len(c.x()) + ", " + len(c.y()) + ", " + len(c.z()) + ", " + len(arc->Radius());
                // The start angle comes in radians and is converted here; the end angle is already
                // in degrees.
                if (!ang.circle) s += ", " + num(ang.start * detail::kDegrees, ap) + ", " + num(ang.endDegrees, ap);
                s += ", " + std::to_string(view) + tail(style);
                ok = o.Line(s);
            }
        } else {
            const Point3d p = list.GetPoint();
            ok = o.Line("POINT " + len(p.x()) + ", " + len(p.y()) + ", " + len(p.z()) + tail(style));
        }
        if (!ok) return false;
        ++ctx.entities;
        // Asked after the element is written and counted, so a stop leaves whole statements
        // behind. The result is still 1, but ctx.exported is not set.
        if (ctx.stop && ctx.stop()) {
            ctx.interrupted = true;
            return false;
        }
        if (ctx.progress) ctx.progress(ctx.entities);
        return true;
    });
    if (!ok || !o.Finish()) {
        ctx.error = "write failed";
        return 0;
    }
    if (!ctx.interrupted) ctx.exported = 1;
    return 1;
}

}  // namespace outwriter
