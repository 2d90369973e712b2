/*
 * Builds the text of an R12 DXF drawing in one string in memory. The collection is walked twice:
 * first to gather the layer and line-type names in use, then to write the entities, because the
 * tables stand ahead of the entities that refer to them. Both walks send names through the same
 * mapping, so an entity's name matches its table entry. Shapes that R12 has no entity for are
 * turned into corner points and written as closed polylines. Dimensions are tied to their blocks
 * by position, so both loops over them must number alike.
 */
#include "exchange/drawport/detail/R12Writer.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <strings.h>

namespace drawport::detail {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Names are written on one line of their own: control characters would
// break the pair structure, and table names cannot hold <>/\":;?*|=`, so
// all of these become '_'.
std::string Name(const std::string& s, const char* fallback) {
    // The fallback is returned as it is, without the mapping below.
    if (s.empty()) return fallback;
    std::string r = s;
    for (char& c : r)
        if (static_cast<unsigned char>(c) < 32 || std::strchr("<>/\\\":;?*|=`", c)) c = '_';
    return r;
}

// Texts (dimension texts) only lose their line breaks.
std::string Text(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c == '\n' || c == '\r') c = ' ';
    return r;
}

// An empty line type counts as ByLayer, and case does not matter. Such elements get neither a
// group 6 nor a table entry.
bool IsByLayer(const std::string& t) { return t.empty() || strcasecmp(t.c_str(), "ByLayer") == 0; }

// Collects code and value pairs in the order of the calls and checks nothing: a value holding a
// line break would shift every pair after it, so names and texts from outside must pass Name or
// Text first.
class Out {
public:
    void Pair(int code, std::string_view value) {
        Code(code);
        text_.append(value);
        text_.push_back('\n');
    }
    void Real(int code, double v) {
        char buf[32];
        // Adding no sign to zero: -0.0 is written as 0. Without a precision, to_chars gives the
        // shortest digits that read back as the same double, whatever the locale; these fit in 32
        // characters.
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v == 0 ? 0.0 : v);
        Code(code);
        text_.append(buf, ec == std::errc() ? p : buf);
        text_.push_back('\n');
    }
    void Int(int code, long v) { Pair(code, std::to_string(v)); }
    // Belongs directly after the pair that opens the entity, since readers assign these groups to
    // the last entity begun.
    void Attributes(const DrawElement& e) {
        Pair(8, Name(e.layer, "0"));
        if (!IsByLayer(e.lineType)) Pair(6, Name(e.lineType, "CONTINUOUS"));
    }
    // xy holds n points as x, y pairs, 2 * n doubles in all.
    void Polyline(const DrawElement& e, const double* xy, size_t n) {
        Pair(0, "POLYLINE");
        Attributes(e);
        Int(66, 1);
        Real(10, 0), Real(20, 0), Real(30, 0);
        // Flag 1 closes the polyline, so the first vertex must not be repeated at the end: 4
        // vertices give 4 sides.
        Int(70, 1);
        for (size_t i = 0; i < n; ++i) {
            Pair(0, "VERTEX");
            Pair(8, Name(e.layer, "0"));
            Real(10, xy[2 * i]), Real(20, xy[2 * i + 1]), Real(30, 0);
        }
        // SEQEND ends the vertex list that the 66 group announced.
        Pair(0, "SEQEND");
        Pair(8, Name(e.layer, "0"));
    }
    // Moves the text out, so it is the last call on an Out.
    std::string Take() { return std::move(text_); }

private:
    void Code(int code) {
        char buf[8];
        int n = std::snprintf(buf, sizeof buf, "%3d\n", code);
        text_.append(buf, static_cast<size_t>(n));
    }
    std::string text_;
};

double Degrees(double r) { return r * 180.0 / kPi; }

// An angle in radians as degrees in [0, 360).
double DegreesInTurn(double r) {
    double d = std::fmod(Degrees(r), 360.0);
    // fmod keeps the sign of its argument: -45 stays -45 and becomes 315 here.
    if (d < 0) d += 360.0;
    // A tiny negative angle such as -1e-20 plus 360 rounds to exactly 360, which is outside the
    // range and is given as 0.
    return d >= 360.0 ? 0.0 : d;
}

}  // namespace

std::string WriteR12(const CPatternCollection& pc, const CDimCollection* dims) {
    // Tables hold what the entities use, in first-use order.
    std::vector<std::string> layers{"0"}, types;
    std::set<std::string> seenLayers{"0"}, seenTypes;
    auto use = [&](const DrawElement& e) {
        std::string l = Name(e.layer, "0");
        // The set holds mapped names, so "A/B" and "A:B" share the one entry A_B.
        if (seenLayers.insert(l).second) layers.push_back(l);
        // ByBlock is still written on the entity but is no line type of its own, so it gets no
        // table entry. CONTINUOUS is left out below because the table always starts with it.
        if (!IsByLayer(e.lineType) && strcasecmp(e.lineType.c_str(), "ByBlock") != 0) {
            std::string t = Name(e.lineType, "CONTINUOUS");
            if (strcasecmp(t.c_str(), "CONTINUOUS") != 0 && seenTypes.insert(t).second) types.push_back(t);
        }
    };
    for (const auto& e : pc.points) use(e);
    for (const auto& e : pc.lines) use(e);
    for (const auto& e : pc.arcs) use(e);
    for (const auto& e : pc.circles) use(e);
    for (const auto& e : pc.ellipses) use(e);
    for (const auto& e : pc.rectangles) use(e);
    for (const auto& e : pc.triangles) use(e);
    // Null dims mean no dimensions: dimCount is then 0, and the loops that would read through
    // dimList do not run.
    const std::vector<Dim>* dimList = dims ? &dims->GetList() : nullptr;
    if (dimList)
        for (const Dim& d : *dimList) {
            std::string l = Name(d.layer, "0");
            if (seenLayers.insert(l).second) layers.push_back(l);
        }

    Out o;
    o.Pair(0, "SECTION"), o.Pair(2, "HEADER");
    o.Pair(9, "$ACADVER"), o.Pair(1, "AC1009");
    o.Pair(0, "ENDSEC");

    o.Pair(0, "SECTION"), o.Pair(2, "TABLES");
    // One more than the collected types, for CONTINUOUS.
    o.Pair(0, "TABLE"), o.Pair(2, "LTYPE"), o.Int(70, static_cast<long>(types.size() + 1));
    auto ltype = [&](const std::string& name, const char* description) {
        o.Pair(0, "LTYPE"), o.Pair(2, name), o.Int(70, 0), o.Pair(3, description), o.Int(72, 65), o.Int(73, 0);
        o.Real(40, 0);
    };
    ltype("CONTINUOUS", "Solid line");
    for (const std::string& t : types) ltype(t, "");
    o.Pair(0, "ENDTAB");
    o.Pair(0, "TABLE"), o.Pair(2, "LAYER"), o.Int(70, static_cast<long>(layers.size()));
    for (const std::string& l : layers) {
        // Only names of layers reach this function, so every layer gets the same colour and line
        // type.
        o.Pair(0, "LAYER"), o.Pair(2, l), o.Int(70, 0), o.Int(62, 7), o.Pair(6, "CONTINUOUS");
    }
    o.Pair(0, "ENDTAB");
    o.Pair(0, "TABLE"), o.Pair(2, "STYLE"), o.Int(70, 1);
    o.Pair(0, "STYLE"), o.Pair(2, "STANDARD"), o.Int(70, 0), o.Real(40, 0), o.Real(41, 1), o.Real(50, 0);
    o.Int(71, 0), o.Real(42, 2.5), o.Pair(3, "txt"), o.Pair(4, "");
    o.Pair(0, "ENDTAB");
    o.Pair(0, "ENDSEC");

    // Every dimension names a block of its own, as the format wants; the
    // blocks stay empty (the reader keeps dimensions as records).
    o.Pair(0, "SECTION"), o.Pair(2, "BLOCKS");
    size_t dimCount = dimList ? dimList->size() : 0;
    for (size_t i = 0; i < dimCount; ++i) {
        // Written without Name, which would turn the '*' into '_'. The DIMENSION loop below builds
        // the same name from the same index.
        std::string name = "*D" + std::to_string(i + 1);
        o.Pair(0, "BLOCK"), o.Pair(8, "0"), o.Pair(2, name), o.Int(70, 1);
        o.Real(10, 0), o.Real(20, 0), o.Real(30, 0), o.Pair(3, name);
        o.Pair(0, "ENDBLK"), o.Pair(8, "0");
    }
    o.Pair(0, "ENDSEC");

    o.Pair(0, "SECTION"), o.Pair(2, "ENTITIES");
    for (const DrawPoint& p : pc.points) {
        o.Pair(0, "POINT"), o.Attributes(p);
        o.Real(10, p.x), o.Real(20, p.y), o.Real(30, 0);
    }
    for (const DrawLine& l : pc.lines) {
        o.Pair(0, "LINE"), o.Attributes(l);
        o.Real(10, l.x), o.Real(20, l.y), o.Real(30, 0);
        o.Real(11, l.x + l.dx), o.Real(21, l.y + l.dy), o.Real(31, 0);
    }
    for (const DrawArc& a : pc.arcs) {
        // A sweep of a full turn or more draws the whole circle.
        if (std::fabs(a.sweep) >= 2 * kPi) {
            o.Pair(0, "CIRCLE"), o.Attributes(a);
            o.Real(10, a.cx), o.Real(20, a.cy), o.Real(30, 0), o.Real(40, a.radius);
            continue;
        }
        // DXF arcs run counter-clockwise from 50 to 51: a clockwise sweep
        // starts at its other end.
        const double from = a.sweep < 0 ? a.start + a.sweep : a.start;
        o.Pair(0, "ARC"), o.Attributes(a);
        o.Real(10, a.cx), o.Real(20, a.cy), o.Real(30, 0), o.Real(40, a.radius);
        o.Real(50, DegreesInTurn(from)), o.Real(51, DegreesInTurn(from + std::fabs(a.sweep)));
    }
    for (const DrawCircle& c : pc.circles) {
        o.Pair(0, "CIRCLE"), o.Attributes(c);
        o.Real(10, c.cx), o.Real(20, c.cy), o.Real(30, 0), o.Real(40, c.radius);
    }
    for (const DrawEllipse& e : pc.ellipses) {
        constexpr int kVertices = 72;
        double xy[2 * kVertices];
        double c = std::cos(e.angle), s = std::sin(e.angle);
        for (int i = 0; i < kVertices; ++i) {
            double t = 2 * kPi * i / kVertices;
            // The axes are full lengths, hence the halves. With axes 10 and 6 about (80, 20) and
            // no turn, vertex 0 is (85, 20) and vertex 18, a quarter turn on, is (80, 23).
            double u = 0.5 * e.axis1 * std::cos(t), v = 0.5 * e.axis2 * std::sin(t);
            xy[2 * i] = e.cx + c * u - s * v;
            xy[2 * i + 1] = e.cy + s * u + c * v;
        }
        o.Polyline(e, xy, kVertices);
    }
    for (const DrawTriangle& t : pc.triangles) {
        // Base a centred on the reference point, apex at height b, turned
        // by the angle about the reference point (the part file's triangle).
        const double c = std::cos(t.angle), s = std::sin(t.angle);
        // With a = 10 and b = 8 at (50, 40) and no turn, the corners are (45, 40), (55, 40) and
        // (50, 48).
        const double local[6] = {-t.a / 2, 0, t.a / 2, 0, 0, t.b};
        double xy[6];
        for (int i = 0; i < 3; ++i) {
            xy[2 * i] = t.x + c * local[2 * i] - s * local[2 * i + 1];
            xy[2 * i + 1] = t.y + s * local[2 * i] + c * local[2 * i + 1];
        }
        o.Polyline(t, xy, 3);
    }
    for (const DrawRectangle& r : pc.rectangles) {
        double c = std::cos(r.angle), s = std::sin(r.angle);
        // The corners go round the outline from the reference corner: along the width, up the
        // height and back. Another order would make the sides cross.
        double xy[8] = {r.x, r.y, r.x + r.width * c, r.y + r.width * s,
                        r.x + r.width * c - r.height * s, r.y + r.width * s + r.height * c,
                        r.x - r.height * s, r.y + r.height * c};
        o.Polyline(r, xy, 4);
    }
    for (size_t i = 0; i < dimCount; ++i) {
        const Dim& d = (*dimList)[i];
        int kind = d.type == 4 ? 5 : d.type == 13 ? 4 : d.type == 11 ? 6 : 1;
        o.Pair(0, "DIMENSION"), o.Pair(8, Name(d.layer, "0"));
        o.Pair(2, "*D" + std::to_string(i + 1));
        // Kind 4 puts its first point in group 10 and its second in 15; the other kinds put the
        // third point in 10 and the first two in 13 and 14.
        double dx = kind == 4 ? d.x1 : d.x3, dy = kind == 4 ? d.y1 : d.y3;
        o.Real(10, dx), o.Real(20, dy), o.Real(30, 0);
        o.Real(11, d.textX), o.Real(21, d.textY), o.Real(31, 0);
        // The low three bits come from kind and bits 3 to 7 from the stored flags: kind 5 with
        // flags 128 gives 133.
        o.Int(70, kind | (d.flags & 0xF8));
        if (!d.text.empty()) o.Pair(1, Text(d.text));
        if (kind == 4) {
            o.Real(15, d.x2), o.Real(25, d.y2), o.Real(35, 0);
        } else {
            o.Real(13, d.x1), o.Real(23, d.y1), o.Real(33, 0);
            o.Real(14, d.x2), o.Real(24, d.y2), o.Real(34, 0);
            if (kind == 5) o.Real(15, d.x3), o.Real(25, d.y3), o.Real(35, 0);
        }
    }
    o.Pair(0, "ENDSEC");
    o.Pair(0, "EOF");
    return o.Take();
}

}  // namespace drawport::detail
