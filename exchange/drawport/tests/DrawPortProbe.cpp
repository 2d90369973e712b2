// Test driver of libDrawPort.so for the outside judges (ezdxf):
//   drawport_probe read DRAWING [apart]   prints every element, a line each
//   drawport_probe copy DRAWING OUT.dxf   reads and writes back as R12
//   drawport_probe tables DRAWING         prints the layer and line-type tables
//   drawport_probe synth OUT.dxf          writes a collection filled here: a line,
//       arcs starting below 0 and sweeping past 360 degrees, a circle, an
//       ellipse, a rectangle, a triangle and a point
//   drawport_probe batch LIST OUTDIR      for each drawing named in LIST (a path a
//       line): read, write back as OUTDIR/<n>.dxf, read that again and compare;
//       prints "ok N", "refused N: TEXT" or "differs N: WHAT" per drawing
// Exit 0 on success; 1 with "error: TEXT" on stderr.
#include "exchange/drawport/DrawPort.h"
#include "platform/core/Module.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <cstring>

namespace {

// Prints only the head of a line; the printf that follows each call adds the numbers and the line
// end.
void Element(const char* kind, const DrawElement& e) { std::printf("%s\t%s\t%s", kind, e.layer.c_str(), e.lineType.c_str()); }

// 17 significant digits are enough to read back the same double, so a judge can compare values
// without loss. lineKind lets the caller mark the lines of splines apart from plain ones.
void Print(const CPatternCollection& pc, const char* lineKind) {
    for (const auto& p : pc.points) Element("P", p), std::printf("\t%.17g\t%.17g\n", p.x, p.y);
    for (const auto& l : pc.lines) Element(lineKind, l), std::printf("\t%.17g\t%.17g\t%.17g\t%.17g\n", l.x, l.y, l.dx, l.dy);
    for (const auto& a : pc.arcs)
        Element("A", a), std::printf("\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\n", a.cx, a.cy, a.radius, a.start, a.sweep);
    for (const auto& c : pc.circles) Element("C", c), std::printf("\t%.17g\t%.17g\t%.17g\n", c.cx, c.cy, c.radius);
    for (const auto& e : pc.ellipses)
        Element("E", e), std::printf("\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\n", e.cx, e.cy, e.axis1, e.axis2, e.angle);
}

// The tolerance is absolute near zero and grows with the first value: 1e-9 at 0, about 1e-6 at
// 1000. A NaN on either side compares as not near.
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * (1 + std::fabs(a)); }

bool NearAngle(double a, double b) {
    // remainder takes off the nearest whole number of turns, so -45 and 315 degrees agree. This is
    // needed because the writer brings arc angles into [0, 360).
    double d = std::remainder(a - b, 2 * 3.14159265358979323846);
    return std::fabs(d) <= 1e-9 * (1 + std::fabs(a));
}

// The writer's rule for names a table cannot hold.
std::string TableName(const std::string& s, const char* fallback) {
    if (s.empty()) return fallback;
    std::string r = s;
    // This character set must stay equal to that of Name in R12Writer.cpp, or names that either
    // side maps differently are reported as differences.
    for (char& c : r)
        if (static_cast<unsigned char>(c) < 32 || std::strchr("<>/\\\":;?*|=`", c)) c = '_';
    return r;
}

// a is the collection before writing and b the one read back. Only a is mapped, since b's names
// have already been through the writer. An empty line type is expected back as "ByLayer", because
// the writer leaves its group out.
template <class T>
bool SameAttributes(const T& a, const T& b) {
    return TableName(a.layer, "0") == b.layer && TableName(a.lineType, "ByLayer") == b.lineType;
}

// What a written and re-read collection must give back: every element as
// it was, whole ellipses as 72 chords each (R12 has no ellipse).
std::string Compare(const CPatternCollection& a, const CPatternCollection& b) {
    // The counts are settled first, as the loops below index b up to the sizes of a.
    if (a.points.size() != b.points.size()) return "point count";
    if (a.arcs.size() != b.arcs.size()) return "arc count";
    if (a.circles.size() != b.circles.size()) return "circle count";
    // Closed polylines come back as one line per side: 10 lines, an ellipse and a rectangle must
    // give 10 + 72 + 4 = 86. The 72 must match kVertices in the writer.
    if (a.lines.size() + 72 * a.ellipses.size() + 4 * a.rectangles.size() != b.lines.size()) return "line count";
    for (size_t i = 0; i < a.points.size(); ++i)
        if (!SameAttributes(a.points[i], b.points[i]) || !Near(a.points[i].x, b.points[i].x) ||
            !Near(a.points[i].y, b.points[i].y))
            return "point " + std::to_string(i);
    // The writer puts its LINE entities ahead of the polylines, so the first lines of b are
    // compared with those of a. The chords that follow are checked by count alone.
    for (size_t i = 0; i < a.lines.size(); ++i) {
        const DrawLine &x = a.lines[i], &y = b.lines[i];
        // End points are compared rather than dx and dy, because the file holds end points and the
        // differences are formed again on reading.
        if (!SameAttributes(x, y) || !Near(x.x, y.x) || !Near(x.y, y.y) || !Near(x.x + x.dx, y.x + y.dx) ||
            !Near(x.y + x.dy, y.y + y.dy))
            return "line " + std::to_string(i);
    }
    for (size_t i = 0; i < a.arcs.size(); ++i) {
        const DrawArc &x = a.arcs[i], &y = b.arcs[i];
        // The start may differ by whole turns, but the sweep must agree in size and sign.
        if (!SameAttributes(x, y) || !Near(x.cx, y.cx) || !Near(x.cy, y.cy) || !Near(x.radius, y.radius) ||
            !NearAngle(x.start, y.start) || !Near(x.sweep, y.sweep))
            return "arc " + std::to_string(i);
    }
    for (size_t i = 0; i < a.circles.size(); ++i) {
        const DrawCircle &x = a.circles[i], &y = b.circles[i];
        if (!SameAttributes(x, y) || !Near(x.cx, y.cx) || !Near(x.cy, y.cy) || !Near(x.radius, y.radius))
            return "circle " + std::to_string(i);
    }
    // An empty result means that no difference was found.
    return "";
}

// Call it directly after the failing function, before another library call can change the message.
// The 1 it returns is the exit code.
int Fail(drawport::DrawPortLastErrorFn lastError) {
    std::fprintf(stderr, "error: %s\n", lastError());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage exits with 2, apart from the 1 of a failed operation. From here on argv[2]
    // exists, but a mode that uses argv[3] must check argc itself.
    if (argc < 3) {
        std::fprintf(stderr, "usage: drawport_probe read|copy|tables DRAWING [OUT|apart]\n");
        return 2;
    }
    win::HMODULE m = win::LoadLibrary("DrawPort.dll");
    if (!m) {
        std::fprintf(stderr, "error: %s\n", plat::LastModuleError().c_str());
        return 1;
    }
    auto import = plat::GetProc<drawport::ImportDxfDwgFn>(m, "ImportDxfDwg");
    auto write = plat::GetProc<drawport::CadWriterAFn>(m, "CadWriterA");
    auto tables = plat::GetProc<drawport::GetLayerLineTypeFn>(m, "GetLayerLineType");
    auto splines = plat::GetProc<drawport::GetSplineListFn>(m, "GetSplineList");
    auto alone = plat::GetProc<drawport::SetIsStoreSplineAloneFn>(m, "SetIsStoreSplineAlone");
    auto lastError = plat::GetProc<drawport::DrawPortLastErrorFn>(m, "DrawPortLastError");
    // All six functions are tested here, whichever mode runs, so the calls below need no null
    // checks.
    if (!import || !write || !tables || !splines || !alone || !lastError) {
        std::fprintf(stderr, "error: a DrawPort function is missing\n");
        return 1;
    }
    const char* mode = argv[1];
    CPatternCollection pc;
    CDimCollection dims;
    // Works from the path alone and returns before the import, so pc and dims stay unused.
    if (std::strcmp(mode, "tables") == 0) {
        LayerList layers;
        LineTypeList types;
        if (!tables(&layers, &types, argv[2])) return Fail(lastError);
        for (const Layer& l : layers.GetList()) std::printf("LAYER\t%s\t%s\t%d\n", l.name.c_str(), l.lineType.c_str(), l.visible);
        for (const LineType& t : types.GetList()) std::printf("LTYPE\t%s\t%s\n", t.name.c_str(), t.description.c_str());
        return 0;
    }
    if (std::strcmp(mode, "synth") == 0) {
        DrawLine l;
        l.x = 0, l.y = 0, l.dx = 100, l.dy = 0;
        pc.lines.push_back(l);
        DrawArc a;
        // The writer gives this arc as 315 to 225 degrees.
        a.cx = 20, a.cy = 20, a.radius = 5, a.start = -M_PI / 4, a.sweep = 3 * M_PI / 2;  // -45 sweeping 270
        pc.arcs.push_back(a);
        // cy and radius carry over from the first arc. The end, 270 + 180 = 450 degrees, is
        // written as 90.
        a.cx = 40, a.start = 3 * M_PI / 2, a.sweep = M_PI;  // 270 through 360 to 90
        pc.arcs.push_back(a);
        DrawCircle c;
        c.cx = 60, c.cy = 20, c.radius = 4;
        pc.circles.push_back(c);
        DrawEllipse e;
        e.cx = 80, e.cy = 20, e.axis1 = 10, e.axis2 = 6;
        pc.ellipses.push_back(e);
        DrawRectangle r;
        r.x = 10, r.y = 40, r.width = 20, r.height = 10;
        pc.rectangles.push_back(r);
        DrawTriangle t;
        t.x = 50, t.y = 40, t.a = 10, t.b = 8;
        pc.triangles.push_back(t);
        DrawPoint p;
        p.x = 90, p.y = 50;
        pc.points.push_back(p);
        return write(&pc, &dims, argv[2], "R12", "") == 1 ? 0 : Fail(lastError);
    }
    if (std::strcmp(mode, "batch") == 0 && argc > 3) {
        std::FILE* list = std::fopen(argv[2], "r");
        if (!list) return 2;
        char path[4096];
        int n = 0;
        while (std::fgets(path, sizeof path, list)) {
            // Cuts the line at the first CR or LF, so lists with either line ending work. Blank
            // lines are skipped before n is raised and take no number.
            path[std::strcspn(path, "\r\n")] = 0;
            if (!*path) continue;
            ++n;
            std::string out = std::string(argv[3]) + "/" + std::to_string(n) + ".dxf";
            // A refused drawing is reported and the batch goes on. The exit code stays 0 whatever
            // the drawings give, so the printed lines are the result.
            if (import(&pc, &dims, path) != 1) {
                std::printf("refused %d: %s\n", n, lastError());
                continue;
            }
            CPatternCollection back;
            CDimCollection backDims;
            // The || chain reads the file back only after it was written, and lastError then
            // speaks for whichever of the two calls failed.
            if (write(&pc, &dims, out.c_str(), "R12", "") != 1 || import(&back, &backDims, out.c_str()) != 1) {
                std::printf("differs %d: %s\n", n, lastError());
                continue;
            }
            std::string what = Compare(pc, back);
            // Dimensions are compared by number only, and only once the patterns agree, so the
            // first difference found is the one printed.
            if (what.empty() && dims.GetList().size() != backDims.GetList().size()) what = "dimension count";
            if (what.empty()) std::printf("ok %d\n", n);
            else std::printf("differs %d: %s\n", n, what.c_str());
        }
        std::fclose(list);
        return 0;
    }
    // Set before the import that it is meant to affect. Without "apart" the setting is passed as
    // false.
    alone(argc > 3 && std::strcmp(argv[3], "apart") == 0);
    if (import(&pc, &dims, argv[2]) != 1) return Fail(lastError);
    if (std::strcmp(mode, "copy") == 0) {
        if (argc < 4) return 2;
        return write(&pc, &dims, argv[3], "R12", "") == 1 ? 0 : Fail(lastError);
    }
    Print(pc, "L");
    // The list is only read through this pointer and not freed here.
    CPatternCollectionList* list = nullptr;
    if (splines(&list) && list)
        for (const CPatternCollection& s : *list) Print(s, "S");
    for (const Dim& d : dims.GetList())
        std::printf("D\t%s\t%d\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\n", d.layer.c_str(), d.type,
                    d.x1, d.y1, d.x2, d.y2, d.x3, d.y3, d.textX, d.textY, d.distance);
    return 0;
}
