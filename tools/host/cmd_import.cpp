// import-drawing: the import driver as the importer runs it, on the command
// line. It opens the drawing, steps its reader to the end, takes the result
// and writes it through the wireframe text writer, then prints a summary.
//
//   import-drawing [--type dxf|iges|cadl] [--units in|mm] [--no-text]
//                  [--no-dims] [--tolerance T] [--binary OUT.prt [--no-group]]
//                  DRAWING [OUT.imp]
//
// The type comes from the extension unless given. Counts are over the
// result's geometry list, all layers; an arc of at least a full turn less
// the angle tolerance counts as a circle. A failure prints "error: CODE
// TEXT" on stderr, exits 1 and leaves no output file (an existing one is
// untouched); reports about single entities print "warning: CODE TEXT".
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>

#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpCadl.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpDxf.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/ImpOut.h"
#include "apps/import/readers/Impiges.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"
#include "platform/core/Ascii.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "tools/host/Command.h"

namespace {

std::string Real(double v) {
    if (std::fabs(v) < 5e-7) v = 0.0;  // no "-0.000000" in the summary
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

int Run(host::Context& ctx, const host::Args& args) {
    std::string type, drawing, out;
    int units = 0;
    int text = 1, dims = 1, group = 1;
    std::string binary;
    double tolerance = -1.0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
        if (a == "--type") {
            type = plat::LowerAscii(value());
        } else if (a == "--units") {
            const std::string u = plat::LowerAscii(value());
            if (u != "in" && u != "mm") {
                ctx.err << "error: --units is in or mm\n";
                return host::kUsage;
            }
            units = u == "mm" ? 1 : 0;
        } else if (a == "--no-text") {
            text = 0;
        } else if (a == "--no-dims") {
            dims = 0;
        } else if (a == "--no-group") {
            group = 0;
        } else if (a == "--binary") {
            binary = value();
            if (binary.empty()) {
                ctx.err << "error: --binary needs a file name\n";
                return host::kUsage;
            }
        } else if (a == "--tolerance") {
            std::size_t used = 0;
            const std::string t = value();
            if (!plat::ParseDouble(t, tolerance, &used) || used != t.size() || !(tolerance > 0.0)) {
                ctx.err << "error: --tolerance needs a positive number\n";
                return host::kUsage;
            }
        } else if (drawing.empty()) {
            drawing = a;
        } else if (out.empty()) {
            out = a;
        } else {
            ctx.err << "error: unexpected argument '" << a << "'\n";
            return host::kUsage;
        }
    }
    if (drawing.empty()) {
        ctx.err << "error: no drawing given\n";
        return host::kUsage;
    }
    if (type.empty()) {
        const std::string ext = plat::LowerAscii(std::filesystem::path(drawing).extension().string());
        type = ext == ".dxf" ? "dxf" : (ext == ".igs" || ext == ".iges" ? "iges" : (ext == ".cdl" || ext == ".cad" || ext == ".cadl" ? "cadl" : ext));
    }
    if (type != "dxf" && type != "iges" && type != "cadl") {
        ctx.err << "error: 1 " << imp::ImpError("Impf", 1).Text() << "\n";
        return host::kFailed;
    }
    imp::ClearImportFatal();
    imp::SetErrorReporter([&ctx](const char*, int code, const std::string& msg, bool quit) {
        if (quit) return;
        // Code 0: a warning in words of its own (what was left out and why).
        if (code == 0) {
            ctx.err << "warning: " << msg << "\n";
        } else {
            ctx.err << "warning: " << code << " " << msg << "\n";
        }
    });
    struct Restore {
        ~Restore() {
            imp::SetErrorReporter({});
            imp::ClearImportFatal();
        }
    } restore;

    imp::Impfile input(plat::MapPath(drawing).string(),
                       type == "cadl" ? imp::Impfile::kMaxCadlBytes : imp::Impfile::kMaxDrawingBytes);
    if (input.Status() != imp::Impfile::kOk) {
        ctx.err << "error: 1 " << input.Error() << "\n";
        return host::kFailed;
    }
    // An empty file holds no drawing of any format: bad input, code 2.
    {
        std::error_code ec;
        if (std::filesystem::file_size(plat::MapPath(drawing), ec) == 0 && !ec) {
            ctx.err << "error: 2 " << drawing << ": the file is empty\n";
            return 2;
        }
    }
    // The reader by drawing type; the stores of its result come to us.
    std::unique_ptr<imp::Imptask> task;
    imp::ImpDxf* dxf = nullptr;
    imp::Impiges* iges = nullptr;
    imp::ImpCadl* cadl = nullptr;
    if (type == "dxf") {
        task = std::make_unique<imp::ImpDxf>(&input, dims, text);
        dxf = static_cast<imp::ImpDxf*>(task.get());
    } else if (type == "cadl") {
        task = std::make_unique<imp::ImpCadl>(&input, dims, text);
        cadl = static_cast<imp::ImpCadl*>(task.get());
    } else {
        task = std::make_unique<imp::Impiges>(&input, dims, text);
        iges = static_cast<imp::Impiges*>(task.get());
    }
    imp::Imptask& reader = *task;
    if (reader.HasStatus()) {
        ctx.err << "error: 2 " << reader.Status() << "\n";
        // A drawing cut short before anything in it is bad input: code 2.
        return reader.CutShort() ? 2 : host::kFailed;
    }
    if (dxf) dxf->SetTolerance(tolerance > 0.0 ? tolerance : (units == 1 ? 1.27 : 0.05));
    if (iges && tolerance > 0.0) iges->SetBulgeFactor(tolerance);
    while (!reader.Read()) {
        if (imp::ImportFatal()) break;
    }
    if (imp::ImportFatal()) {
        const int code = imp::FatalCode();
        ctx.err << "error: " << code << " " << imp::ImpError("Impf", code).Text() << "\n";
        return host::kFailed;
    }
    if (reader.HasStatus()) {
        ctx.err << "error: 2 " << reader.Status() << "\n";
        // A drawing cut short before anything in it is bad input: code 2.
        return reader.CutShort() ? 2 : host::kFailed;
    }
    reader.CloseInput();
    imp::ImpResult result = *reader.Result();
    // DXF coordinates are in the importer's units; an IGES drawing says its own.
    if (!iges) result.SetUnits(units);
    std::unique_ptr<imp::GeomList> list = dxf ? dxf->TakeGeometry() : cadl ? cadl->TakeGeometry() : iges->TakeGeometry();
    std::unique_ptr<imp::ImpDrawing> annotation =
        dxf ? dxf->TakeDrawing() : cadl ? cadl->TakeDrawing() : iges->TakeDrawing();
    std::unique_ptr<imp::ImpBlocks> blocks = dxf ? dxf->TakeBlocks() : cadl ? cadl->TakeBlocks() : iges->TakeBlocks();
    const imp::ImpLayerMap* layerMap = dxf ? dxf->Layers() : cadl ? cadl->Layers() : iges->Layers();
    if (!annotation) annotation = std::make_unique<imp::ImpDrawing>();
    result.SetGeometry(list.get());
    result.SetDrawing(annotation.get());
    result.SetBlocks(blocks.get());
    if (iges) iges->ReleaseDirectory();

    long lines = 0, arcs = 0, circles = 0, points = 0;
    const double fullTurn = 2.0 * std::numbers::pi - imp::AngleTolerance();
    list->Rewind();
    for (int k = list->NextElement(0); k != imp::GDONE; k = list->NextElement(0)) {
        // A line of no length is not written: it is not counted either.
        if (k == imp::GLINE && Distance3d(list->GetPoint(), list->GetSecondPoint()) > 0.0) ++lines;
        if (k == imp::GSINGLE_POINT) ++points;
        if (k == imp::GARC) {
            const double sweep = list->ArcAxis().Length();
            (sweep >= fullTurn ? circles : arcs) += 1;
        }
    }
    long records = 0;
    if (!out.empty()) {
        imp::ImpOut writer(plat::MapPath(out).string(), imp::ImpOut::kText, 1);
        writer.SetResult(result);
        const std::string message = writer.Write(1);
        if (!message.empty()) {
            ctx.err << "error: " << writer.ErrorCode() << " " << message << "\n";
            return host::kFailed;
        }
        records = writer.RecordsWritten();
        // The wireframe text file has no record for a point: say what it
        // leaves out rather than count points it does not hold.
        if (writer.PointsLeftOut() > 0)
            ctx.err << "warning: points left out of " << out << ": " << writer.PointsLeftOut()
                    << " (the wireframe text file holds lines and arcs only; --binary keeps points)\n";
    }
    if (!binary.empty()) {
        // The 2-D output: the binary import file, grouped into figures.
        imp::ImpOut writer(plat::MapPath(binary).string(), imp::ImpOut::kBinary, group);
        writer.SetResult(result);
        const std::string message = writer.Write(1);
        if (!message.empty()) {
            ctx.err << "error: " << writer.ErrorCode() << " " << message << "\n";
            return host::kFailed;
        }
        records = writer.RecordsWritten();
    }
    std::ostringstream s;
    static const char* const unitNames[] = {"IN", "MM", "FT", "MI", "M", "KM", "MIL", "UM", "CM", "UIN"};
    const int u = result.Units();
    s << "type: " << (dxf ? "DXF" : cadl ? "CADL" : "IGES") << "\n"
      << "units: " << (u >= 0 && u <= 9 ? unitNames[u] : "IN") << "\n"
      << "lines: " << lines << "\n"
      << "arcs: " << arcs << "\n"
      << "circles: " << circles << "\n"
      << "points: " << points << "\n";
    if (list->GetCount() > 0 && (lines + arcs + circles + points) > 0) {
        list->ComputeExtents(0);
        const Point3d lo = list->GetLocation(), hi = list->GetEnd();
        s << "extents: " << Real(lo.x()) << " " << Real(lo.y()) << " " << Real(lo.z()) << " " << Real(hi.x()) << " "
          << Real(hi.y()) << " " << Real(hi.z()) << "\n";
    } else {
        s << "extents: none\n";
    }
    s << "layers: " << (layerMap ? layerMap->Count() : 0) << "\n"
      << "blocks: " << (blocks ? blocks->Count() : 0) << "\n";
    imp::ImpDrawing& d = *annotation;
    s << "annotation: notes=" << d.Notes().Count() << " labels=" << d.Labels().Count()
      << " flagnotes=" << d.FlagNotes().Count() << " leaders=" << d.Leaders().Count()
      << " witness=" << d.Witnesses().Count() << " centrelines=" << d.CentreLines().Count()
      << " angular=" << d.Angular().Count() << " diameter=" << d.Diameters().Count()
      << " linear=" << d.Linears().Count() << " ordinate=" << d.Ordinates().Count()
      << " point=" << d.PointDims().Count() << " radius=" << d.Radii().Count() << "\n"
      << "records: " << records << "\n";
    ctx.out << s.str();
    return host::kOk;
}

const host::CommandRegistrar reg({"import-drawing",
                                  "[--type dxf|iges|cadl] [--units in|mm] [--no-text] [--no-dims] [--tolerance T] "
                                  "[--binary OUT.prt [--no-group]] DRAWING [OUT.imp]",
                                  "read a drawing as the importer does, write its wireframe and print a summary", 1,
                                  -1, Run});

}  // namespace
