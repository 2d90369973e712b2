// The IGES driver of the export job: the float list handed to the part
// exporter's IGES writer, which owns the file's layout (start, global,
// directory and parameter sections, one matrix 124 per arc normal).
#include "apps/outwriter/ElementWalk.h"
#include "apps/outwriter/IgesWriter.h"
#include "lib/importgeom/Space.h"
#include "exchange/cadwriter/LoadExp.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"

namespace cadwriter {

namespace {

const char* const kStartText = "  This IGES file was created by the QUORVELIN 3-D EXPORTER";

// Values widen exactly: the writer prints what the float list holds.
::Point3d Wide(const Point3d& p) { return ::Point3d(p.x, p.y, p.z); }

}  // namespace

int CLoadExp::WriteIges(std::FILE* out, int firstElement, std::uint32_t lastElement) {
    if (!elements_) return 0;
    GeomList& list = *elements_;
    const float scale = unitFlag_ == 1 ? 25.4f : 1.0f;
    outwriter::IgesWriter w;
    const std::string name = plat::SplitPath(outputPath_).fname;
    if (!w.Open(out, scale, lengthTolerance_, angleTolerance_, kStartText, name,
                static_cast<std::time_t>(plat::NowSeconds()))) {
        w.Close();
        return 0;
    }
    bool ok = true;
    outwriter::WalkElements(list, firstElement, static_cast<int>(lastElement), [&](int kind) {
        if (kind == floatgeom::GLINE) {
            ok = w.WriteLine(Wide(list.GetPoint()), Wide(list.GetSecondPoint()), list.CurrentAttributes().style == 1);
        } else if (kind == floatgeom::GARC) {
            const Point3d start = list.GetPoint(), centre = list.GetSecondPoint();
            const std::unique_ptr<Arc3d> arc(list.MakeArc3d());  // moves the second point to the arc's end
            const Vector3d n = arc->Normal;
            ok = w.WriteArc(Wide(start), Wide(centre), Wide(list.GetSecondPoint()), ::Vector3d(n.x, n.y, n.z));
        } else {
            ok = w.WritePoint(Wide(list.GetPoint()));
        }
        return ok;
    });
    const bool closed = w.Close();
    return ok && closed ? 1 : 0;
}

}  // namespace cadwriter
