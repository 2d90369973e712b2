/*
 * Turns a geometry list into DXF text, where a line with a group code precedes the line with its
 * value. WriteDxf puts the sections in order and has WalkElements hand it the elements; DxfOut
 * scales, formats and writes each one. Section lines and entities share one TextOut, while a
 * dimension source writes to the same FILE itself, between them. A failed write ends the run with
 * 0 and ctx.error, whereas a stop still closes the section and the file.
 */
#include "exchange/outwriter/DxfWriter.h"

#include <cmath>
#include <memory>

#include "exchange/outwriter/ElementWalk.h"
#include "exchange/outwriter/detail/ArcAngles.h"
#include "exchange/outwriter/detail/TextOut.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Vector2d.h"
#include "lib/importgeom/Space.h"

namespace outwriter {

namespace {

using detail::kDegrees;
// The bound of DXF's arbitrary axis algorithm. Readers rebuild an arc's X axis from its normal
// with this same value, so changing it would turn the angles of some arcs.
constexpr double kArbitraryAxis = 1.0 / 64.0;

// Scale and decimals are taken from the context once, at construction. A writing method returns
// false at the first line that fails, so an entity can be left half written.
class DxfOut {
public:
    DxfOut(std::FILE* f, const ExportContext& ctx)
        : out_(f), scale_(ctx.Scale()), coord_(PrecisionFor(ctx.coordTolerance)),
          angle_(PrecisionFor(ctx.angleTolerance)), angleTol_(ctx.angleTolerance) {}

    detail::TextOut& Out() { return out_; }

    bool Point(const char* codes[3], const Point3d& p) {
        return out_.Line(codes[0]) && out_.NumLine(p.x() * scale_, coord_) && out_.Line(codes[1]) &&
               out_.NumLine(p.y() * scale_, coord_) && out_.Line(codes[2]) && out_.NumLine(p.z() * scale_, coord_);
    }

    bool Line(const Line3d& l, int style) {
        static const char* start[3] = {" 10", " 20", " 30"};
        static const char* end[3] = {" 11", " 21", " 31"};
        if (!(out_.Line("  0") && out_.Line("LINE") && out_.Line("  8") && out_.Line("0"))) return false;
        // DASHED must be defined earlier in the file, by the header template or by the table
        // WriteDxf adds after HasDashedLine.
        if (style == 2 && !(out_.Line("  6") && out_.Line("DASHED"))) return false;
        return Point(start, l.StartPoint()) && Point(end, l.EndPoint());
    }

    bool Arc(const Arc3d& arc) {
        static const char* centre[3] = {" 10", " 20", " 30"};
        Vector3d n = arc.Normal();
        n.Normalize();
        const bool nearZ = std::fabs(n.x()) < kArbitraryAxis && std::fabs(n.y()) < kArbitraryAxis;
        // World Y cross n near the Z axis, else world Z cross n, which would shrink towards zero
        // length there. A normal of (0, 0, -1) gives the X axis (-1, 0, 0).
        Vector3d x = nearZ ? Vector3d(n.z(), 0, -n.x()) : Vector3d(-n.y(), n.x(), 0);
        x.Normalize();
        const Point3d origin(0, 0, 0);
        const imp::Space space(&origin, &n, &x);
        const detail::ArcAngles ang = detail::ArcAnglesIn(space, arc, angleTol_);
        // Readers assume (0, 0, 1) when group 210 is absent, so an arc counted as near +Z goes
        // without it. With an extrusion, the centre is given in the arc's own frame.
        const bool extrusion = !(nearZ && n.z() >= 0.0);
        Point3d c = arc.Loc();
        if (extrusion) c = space.ToLocal(c);
        if (!(out_.Line("  0") && out_.Line(ang.circle ? "CIRCLE" : "ARC") && out_.Line("  8") && out_.Line("0")))
            return false;
        // The extrusion fixes the arc's frame: it keeps every digit it needs.
        auto unit = [&](double v) { return out_.NumLine(v, detail::TextOut::RotationPrecision(v, coord_)); };
        if (extrusion && !(out_.Line(" 210") && unit(n.x()) && out_.Line(" 220") && unit(n.y()) &&
                           out_.Line(" 230") && unit(n.z())))
            return false;
        if (!Point(centre, c) || !out_.Line(" 40") || !out_.NumLine(arc.Radius() * scale_, coord_)) return false;
        // ang.start is in radians and converted here; endDegrees already is in degrees.
        if (!ang.circle && !(out_.Line(" 50") && out_.NumLine(ang.start * kDegrees, angle_) && out_.Line(" 51") &&
                             out_.NumLine(ang.endDegrees, angle_)))
            return false;
        return true;
    }

    bool PointEntity(const Point3d& p) {
        static const char* codes[3] = {" 10", " 20", " 30"};
        return out_.Line("  0") && out_.Line("POINT") && out_.Line("  8") && out_.Line("0") && Point(codes, p);
    }

private:
    detail::TextOut out_;
    double scale_;
    int coord_, angle_;
    double angleTol_;
};

bool HasDashedLine(imp::GeomList& list, int start, int count) {
    bool dashed = false;
    WalkElements(list, start, count, [&](int kind) {
        // The walk ends at the first dashed line, so no later element can set the flag back.
        dashed = kind == imp::GLINE && list.GetS() == 2;
        return !dashed;
    });
    return dashed;
}

}  // namespace

// Codes and values alternate. For DASHED, 73 counts the pattern elements, each 49 is one of them
// (negative for a gap) and 40 is their total length, 0.5 + 0.25 = 0.75; they have to change
// together.
const char* const kLineTypeTables[] = {
    "  0", "SECTION", "  2", "TABLES", "  0", "TABLE", "  2", "LTYPE", " 70", "     2",
    "  0", "LTYPE", "  2", "CONTINUOUS", " 70", "     0", "  3", "Solid line", " 72", "    65", " 73", "     0",
    " 40", "0.0",
    "  0", "LTYPE", "  2", "DASHED", " 70", "     0", "  3", "Dashed __ __ __ __", " 72", "    65", " 73", "     2",
    " 40", "0.75", " 49", "0.5", " 49", "-0.25",
    "  0", "ENDTAB", "  0", "ENDSEC", nullptr};

int WriteDxf(imp::GeomList& list, std::FILE* out, int start, int count, ExportContext& ctx,
             DxfDimensionSource* dimensions) {
    ctx.entities = 0;
    ctx.interrupted = false;
    ctx.error.clear();
    DxfOut w(out, ctx);
    detail::TextOut& o = w.Out();
    auto failed = [&](const char* what) {
        ctx.error = what;
        return 0;
    };
    const bool dims = dimensions != nullptr && dimensions->HasDimensions();
    if (dims) {
        if (!dimensions->CopyDxfHeader(out)) return failed("the DXF header template cannot be copied");
        // The source writes only the blocks; the section's start and end are written here.
        if (!(o.Line("  0") && o.Line("SECTION") && o.Line("  2") && o.Line("BLOCKS"))) return failed("write failed");
        if (!dimensions->WriteBlocks(out)) return failed("the dimension blocks cannot be written");
        if (!(o.Line("  0") && o.Line("ENDSEC"))) return failed("write failed");
    }
    // The header template defines the line types; without it the table
    // is written when a line needs it.
    if (!dims && HasDashedLine(list, start, count))
        for (const char* const* l = kLineTypeTables; *l; ++l)
            if (!o.Line(*l)) return failed("write failed");
    if (!(o.Line("  0") && o.Line("SECTION") && o.Line("  2") && o.Line("ENTITIES"))) return failed("write failed");
    bool ok = true;
    // The callback returns false for a failed write and for a stop alike; ok tells them apart
    // afterwards.
    WalkElements(list, start, count, [&](int kind) {
        if (kind == imp::GLINE) {
            const int style = list.GetS();
            std::unique_ptr<Line3d> l(list.MakeLine3d());
            ok = w.Line(*l, style);
        } else if (kind == imp::GARC) {
            std::unique_ptr<Arc3d> a(list.MakeArc3d());
            ok = w.Arc(*a);
        } else {
            ok = w.PointEntity(list.GetPoint());
        }
        if (!ok) return false;
        // Counted before the stop poll: a stop after the fifth entity leaves 5 here and all five
        // in the file.
        ++ctx.entities;
        if (ctx.stop && ctx.stop()) {
            ctx.interrupted = true;
            return false;
        }
        if (ctx.progress) ctx.progress(ctx.entities);
        return true;
    });
    if (!ok) return failed("write failed");
    // DIMENSION entities belong to the ENTITIES section, so they precede its ENDSEC.
    if (dims && !ctx.interrupted && !dimensions->WriteDimensions(out)) return failed("the dimensions cannot be written");
    // "EOF" is the last line and has no line end.
    if (!(o.Line("  0") && o.Line("ENDSEC") && o.Line("  0") && o.Put("EOF") && o.Finish()))
        return failed("write failed");
    if (!ctx.interrupted) ctx.exported = 1;
    return 1;
}

}  // namespace outwriter
