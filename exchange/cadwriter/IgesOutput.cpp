// The IGES driver of the export job: the values worked out in single
// precision (scaled, arcs taken into their plane) and handed to the part
// exporter's IGES writer, which owns the file's layout (start, global,
// directory and parameter sections, one matrix 124 per arc normal).
#include "exchange/outwriter/ElementWalk.h"
#include "exchange/outwriter/IgesWriter.h"
#include "lib/importgeom/Space.h"  // the writer holds one
#include "exchange/cadwriter/LoadExp.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"

namespace cadwriter {

namespace {

const char* const kStartText = "  This IGES file was created by the QUORVELIN 3-D EXPORTER";

::Point3d Wide(const Point3d& p, double scale) { return ::Point3d(p.x * scale, p.y * scale, p.z * scale); }

// The arc in the plane of its normal: the matrix of that plane and the
// scaled centre height, centre, start and end in it (a full circle ends on
// its start).
bool WriteArc(outwriter::IgesWriter& w, const Point3d& start, const Point3d& centre, const Point3d& end,
              const Vector3d& normal, double scale, bool full) {
    const Vector3d n = Unit3d(normal);
    const Space plane(Point3d(0, 0, 0), n);
    double r[12];
    const auto& m = plane.Return;
    const double rows[12] = {m.R11, m.R12, m.R13, m.T1, m.R21, m.R22, m.R23, m.T2, m.R31, m.R32, m.R33, m.T3};
    for (int i = 0; i < 12; ++i) r[i] = rows[i];
    const Point3d s = plane.ToLocal(start), c = plane.ToLocal(centre), e = plane.ToLocal(end);
    const double local[7] = {c.z * scale, c.x * scale, c.y * scale, s.x * scale, s.y * scale, e.x * scale, e.y * scale};
    double wide[7];
    for (int i = 0; i < 7; ++i) wide[i] = local[i];
    return w.WriteArcInPlane(::Vector3d(n.x, n.y, n.z), r, wide, full);
}

}  // namespace

int CLoadExp::WriteIges(std::FILE* out, int firstElement, std::uint32_t lastElement) {
    if (!elements_) return 0;
    GeomList& list = *elements_;
    const double scale = unitFlag_ == 1 ? 25.4 : 1.0;
    outwriter::IgesWriter w;
    const std::string name = plat::SplitPath(outputPath_).fname;
    if (!w.Open(out, scale, lengthTolerance_, angleTolerance_, kStartText, name,
                static_cast<std::time_t>(plat::NowSeconds()))) {
        w.Close();
        return 0;
    }
    w.SetValuesScaled(true);
    bool ok = true;
    outwriter::WalkElements(list, firstElement, static_cast<int>(lastElement), [&](int kind) {
        if (kind == floatgeom::GLINE) {
            ok = w.WriteLine(Wide(list.GetPoint(), scale), Wide(list.GetSecondPoint(), scale),
                             list.CurrentAttributes().style == 1);
        } else if (kind == floatgeom::GARC) {
            const Point3d start = list.GetPoint(), centre = list.GetSecondPoint();
            const std::unique_ptr<Arc3d> arc(list.MakeArc3d());  // moves the second point to the arc's end
            ok = WriteArc(w, start, centre, list.GetSecondPoint(), arc->Normal, scale, w.IsFullTurn(arc->Angle));
        } else {
            ok = w.WritePoint(Wide(list.GetPoint(), scale));
        }
        return ok;
    });
    const bool closed = w.Close();
    return ok && closed ? 1 : 0;
}

}  // namespace cadwriter
