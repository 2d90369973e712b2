// wireframe-info: loads a wireframe text file (.imp) with the importer's
// loading rule and tolerances, and reports its shape, extents, duplicate
// removal and picks, the way the importer's window would see them.
//
//   wireframe-info FILE.imp [--remove-duplicates] [--view X,Y,Z] [--pick X,Y,Z]...
//
// The tolerances are the importer's defaults or the profile's
// CoordTolerance and AngleTolerance in [Morvalen] of WIN.INI.
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/importgeom/ElementPicker.h"
#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/WireframeInfo.h"
#include "lib/importgeom/WireframeReader.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "tools/host/Command.h"

namespace {

// The parser must use the whole text, so "1.5x" fails, and infinities and NaN are refused because
// they would upset later comparisons. Callers use out only when the result is true.
bool ReadNumber(const std::string& text, double& out) {
    std::size_t used = 0;
    return !text.empty() && plat::ParseDouble(text, out, &used) && used == text.size() && std::isfinite(out);
}

// Needs exactly three numbers: "0,0,1" gives (0, 0, 1), while "0,0" and "0,,1" are refused. out is
// written only on success.
bool ReadTriple(const std::string& text, Point3d& out) {
    std::vector<double> v;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, ',')) {
        double d;
        if (!ReadNumber(part, d)) return false;
        v.push_back(d);
    }
    if (v.size() != 3) return false;
    out = Point3d(v[0], v[1], v[2]);
    return true;
}


// The tolerances are shared state of the imp library. Each profile entry is judged separately: one
// that ReadNumber refuses keeps its default while the other still applies.
void ApplyProfileTolerances() {
    imp::ResetTolerances();
    double coord = imp::kDefaultCoordTolerance, angle = imp::kDefaultAngleTolerance;
    double v;
    if (ReadNumber(win::GetProfileString("Morvalen", "CoordTolerance", ""), v)) coord = v;
    if (ReadNumber(win::GetProfileString("Morvalen", "AngleTolerance", ""), v)) angle = v;
    imp::SetTolerances(coord, angle);
}

int Run(host::Context& ctx, const host::Args& args) {
    std::string file;
    bool dedup = false;
    Vector3d view(0, 0, 1);
    std::vector<Point3d> picks;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--remove-duplicates") {
            dedup = true;
        } else if (a == "--view" || a == "--pick") {
            Point3d p;
            // The triple is taken whole from the next argument and skipped by the ++i below, so a
            // value such as -1,0,0 is not tested as an option or a file name.
            if (i + 1 >= args.size() || !ReadTriple(args[i + 1], p)) {
                ctx.err << "error: " << a << " needs X,Y,Z\n";
                return host::kUsage;
            }
            ++i;
            if (a == "--view") {
                view = Vector3d(p.x(), p.y(), p.z());
                // A zero vector gives no direction to look along. When --view is repeated the last
                // one holds, whereas picks add up in order.
                if (view.Length() == 0.0) {
                    ctx.err << "error: --view needs a direction, not 0,0,0\n";
                    return host::kUsage;
                }
            } else {
                picks.push_back(p);
            }
        } else if (file.empty() && a.rfind("--", 0) != 0) {
            // Only the first such argument becomes the file; a second one finds file already
            // filled and ends in the error below.
            file = a;
        } else {
            ctx.err << "error: unexpected argument '" << a << "'\n";
            return host::kUsage;
        }
    }
    if (file.empty()) {
        ctx.err << "error: no wireframe file given\n";
        return host::kUsage;
    }
    // Has to come before the load and the picks, which work with the tolerances set here.
    ApplyProfileTolerances();
    imp::ClearImportFatal();
    imp::SetErrorReporter([&ctx](const char*, int, const std::string& text, bool) { ctx.err << "Error! " << text << "\n"; });
    // The reporter holds a reference to ctx and must not outlive this call, so the destructor
    // clears it on every return, the failures included.
    struct Restore {
        ~Restore() { imp::SetErrorReporter({}); }
    } restore;

    imp::GeomList list;
    imp::WireframeLoad load;
    if (!imp::LoadWireframeFile(plat::MapPath(file).string(), list, imp::WireframeRule::Importer, &load)) {
        ctx.err << "error: " << file << ": " << load.error << "\n";
        return host::kFailed;
    }
    list.ComputeExtents(0);
    imp::ElementPicker picker(&list);
    int removed = 0;
    // An empty list skips the removal and leaves removed at 0, so it reports "removed 0" instead
    // of failing.
    if (dedup && list.GetCount() > 0 && !picker.RemoveDuplicates(5, &removed)) {
        ctx.err << "error: " << file << ": duplicate removal failed\n";
        return host::kFailed;
    }
    // The same lines the importer's "info" prints.
    std::ostringstream out;
    // Taken after the removal, so the summary and the counts describe the reduced list.
    out << imp::WireframeSummary(list);
    const imp::WireframeCounts counts = imp::CountElements(list);
    const long lines = counts.lines, arcs = counts.arcs, points = counts.points;
    const Point3d lo = list.GetLocation(), hi = list.GetEnd();
    if (dedup) out << "removed " << removed << "\n";
    if (!picks.empty()) {
        picker.SetViewDirection(view);
        // The middle and the diagonal of the extents tell the picker where the model lies and how
        // large it is. Corners (0,0,0) and (30,40,0) give the centre (15,20,0) and a diagonal of
        // 50.
        const Point3d centre((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, (lo.z() + hi.z()) / 2);
        const double diagonal = Distance3d(lo, hi);
        for (const Point3d& p : picks) {
            if (lines + arcs + points == 0) {
                out << "pick none\n";
                continue;
            }
            // Must run before NearestChain and NearestElement, which report the result of this
            // search. Chain 0 means nothing was found; that prints "pick none" and the command
            // still succeeds.
            const double d = picker.FindNearest(p, imp::CoordTolerance(), centre, diagonal, 5);
            if (picker.NearestChain() == 0) {
                out << "pick none\n";
            } else {
                out << "pick " << picker.NearestChain() << " " << picker.NearestElement() << " " << imp::InfoReal(d) << "\n";
            }
        }
    }
    ctx.out << out.str();
    return host::kOk;
}

const host::CommandRegistrar reg({"wireframe-info", "FILE.imp [--remove-duplicates] [--view X,Y,Z] [--pick X,Y,Z]...",
                                  "load a wireframe text file as the importer does and report its shape and picks",
                                  1, -1, Run});

}  // namespace
