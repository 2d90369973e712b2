// Part outlines of a .tsl job and the sheet pictures (see TslOutlines.h).
#include "tools/host/layout/TslOutlines.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include "platform/core/AtomicFile.h"
#include <sstream>
#include <strings.h>

namespace hostlayout {
namespace {

// Turns the text of a nesting job into a map of part outlines and draws sheets of placed parts
// from that map as SVG or DXF text. The reader keeps each part as a flat list of lines and arcs;
// loops are regrouped from that list whenever an area or an SVG path is needed. Both writers look
// a placement up by name, carry its elements into sheet coordinates with the same mapping helpers
// and return a string, which a separate function puts on disk. The map must be filled first,
// because a placement whose name it lacks is skipped without an error.
constexpr double kPi = 3.14159265358979323846;
// Counted after a trailing carriage return is removed: 198 characters pass, 199 fail the whole
// read.
constexpr std::size_t kMaxLineChars = 198;
// A nesting job is a few thousand lines; the engine refuses far less.
constexpr std::uint64_t kMaxTslBytes = std::uint64_t{64} << 20;

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// The whole word has to be a number: "12x" leaves end at the x and is refused. strtod also accepts
// "inf" and "nan", hence the isfinite test. v is overwritten even when the result is false.
bool Number(const std::string& s, double& v) {
    errno = 0;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && end != s.c_str() && errno != ERANGE && std::isfinite(v);
}

// The leading integer of a line, as the engine's line reader takes it;
// -999 for a line that does not start with a number.
int LineCode(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos) return -999;
    const char* s = line.c_str() + i;
    char* end = nullptr;
    errno = 0;
    // Only the leading integer counts, so "7 1 PLATE" gives 7 and "1.5" gives 1. The range test
    // that follows keeps the cast to int from changing the value.
    const long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || v < -2147483647L || v > 2147483647L) return -999;
    return static_cast<int>(v);
}

// For an arc (x, y) is the centre, so both ends are computed from the angles. Centre (10, 0), r 5,
// start 0 and sweep pi/2 end at (10, 5).
double ElementEndX(const Element& e) { return e.arc ? e.x + e.r * std::cos(e.start + e.sweep) : e.x + e.dx; }
double ElementEndY(const Element& e) { return e.arc ? e.y + e.r * std::sin(e.start + e.sweep) : e.y + e.dy; }
double ElementStartX(const Element& e) { return e.arc ? e.x + e.r * std::cos(e.start) : e.x; }
double ElementStartY(const Element& e) { return e.arc ? e.y + e.r * std::sin(e.start) : e.y; }

// Consecutive elements of one boundary kind whose ends meet form a loop.
std::vector<std::vector<const Element*>> Loops(const Outline& o) {
    // The loops hold pointers into o.elements, so the outline must outlive them and its element
    // list must not change meanwhile.
    std::vector<std::vector<const Element*>> loops;
    const Element* prev = nullptr;
    for (const Element& e : o.elements) {
        const double gap = prev ? std::hypot(ElementStartX(e) - ElementEndX(*prev), ElementStartY(e) - ElementEndY(*prev)) : 0;
        // A gap of 0.0005 continues the loop, one of 0.002 starts another. Only neighbours in the
        // list are compared; whether the last end meets the first start is not tested.
        if (!prev || prev->boundary != e.boundary || gap > 1e-3) loops.emplace_back();
        loops.back().push_back(&e);
        prev = &e;
    }
    return loops;
}

// Signed area, positive for a counter-clockwise loop: the shoelace sum over the chords plus a
// segment for each arc. A full circle of r 1 has a chord of no length, so its area comes from the
// segment alone: 1/2 * (2 pi - 0) = pi. The sum is an area only for a loop that closes.
double LoopArea(const std::vector<const Element*>& loop) {
    double a = 0;
    for (const Element* e : loop) {
        const double x0 = ElementStartX(*e), y0 = ElementStartY(*e), x1 = ElementEndX(*e), y1 = ElementEndY(*e);
        a += (x0 * y1 - x1 * y0) / 2;
        // The circular segment between the chord and the arc.
        if (e->arc) a += e->r * e->r / 2 * (e->sweep - std::sin(e->sweep));
    }
    return a;
}

std::string Num(double v) {
    char buf[40];
    // Tiny values become a plain zero, since -0.0000001 would otherwise print as "-0.000000".
    std::snprintf(buf, sizeof buf, "%.6f", std::fabs(v) < 5e-7 ? 0.0 : v);
    return buf;
}

struct Mapped {
    double x, y;
};

// The order is mirror, turn, shift, and changing it moves the part. Point (10, 0), mirrored,
// turned by 90 degrees and placed at (100, 50), goes to (-10, 0), then (0, -10), then (100, 40).
Mapped Map(const Placement& p, double x, double y) {
    if (p.mirrored) x = -x;
    const double c = std::cos(p.angle), s = std::sin(p.angle);
    return {x * c - y * s + p.x, x * s + y * c + p.y};
}

// An arc's start angle and sweep after the placement.
void MapArc(const Placement& p, const Element& e, double& start, double& sweep) {
    // Mirroring about x = 0 sends angle t to pi - t and reverses the direction of travel. Start 0
    // with sweep pi/2 becomes start pi with sweep -pi/2, which ends at pi/2.
    start = (p.mirrored ? kPi - e.start : e.start) + p.angle;
    sweep = p.mirrored ? -e.sweep : e.sweep;
}

std::string XmlText(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '&': o += "&amp;"; break;
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            case '"': o += "&quot;"; break;
            default: o += c;
        }
    }
    return o;
}

// DXF layer names may not hold these characters.
std::string LayerName(const std::string& s) {
    // "A/B 1" becomes "A_B_1". Different part names can therefore share one layer.
    std::string o;
    for (char c : s) o += std::string("<>/\\\":;?*|=`, ").find(c) == std::string::npos ? c : '_';
    return o.empty() ? std::string("PART") : o;
}

// The pointer leads into the map and holds only while that entry stays there.
const Outline* Find(const OutlineMap& outlines, const std::string& name) {
    auto it = outlines.find(name);
    return it == outlines.end() ? nullptr : &it->second;
}

}  // namespace

// Names that differ only in case are one key, so "Plate" finds "PLATE".
bool NameLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

bool ReadTslOutlines(const std::string& text, OutlineMap& out, std::string& error) {
    // Earlier contents go even if the read then fails; after a failure the map holds the parts
    // completed before the bad line.
    out.clear();
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLineChars) {
            error = "line " + std::to_string(lines.size() + 1) + " is longer than 198 characters";
            return false;
        }
        lines.push_back(line);
    }
    // Takes a zero-based index and reports it counted from one. It returns false so that callers
    // can report and leave in one statement.
    auto fail = [&](std::size_t i, const std::string& why) {
        error = "line " + std::to_string(i + 1) + ": " + why;
        return false;
    };
    // The first line is the job's title.
    std::size_t i = lines.empty() ? 0 : 1;
    while (i < lines.size()) {
        // Lines between parts are passed over until a part record, code 7, turns up.
        if (LineCode(lines[i]) != 7) {
            ++i;
            continue;
        }
        // The name is the third word, so it ends at the first blank.
        const auto w = Words(lines[i]);
        if (w.size() < 3) return fail(i, "part record without a name");
        Outline o;
        o.name = w[2];
        ++i;
        // Past the last line the code is -1, which none of the tests below match, so the skipping
        // loops stop at the end of the text.
        auto code = [&](std::size_t k) { return k < lines.size() ? LineCode(lines[k]) : -1; };
        while (i < lines.size()) {
            const int c = code(i);
            if (c == 6) {
                // A tool-hit block and its locations.
                for (++i; code(i) == 5; ++i) {
                }
                continue;
            }
            if (c == 11) {
                // A lead-in: its elements, then its end line when there is one.
                for (++i; code(i) == 1 || code(i) == 2; ++i) {
                }
                if (code(i) == 12) ++i;
                continue;
            }
            // Any other code, or a blank line, ends the part. The line is not consumed, so a
            // following part record is seen by the outer loop.
            if (c != 1 && c != 2) break;
            const auto v = Words(lines[i]);
            // The code and the boundary come first, then four numbers for a line (x, y, dx, dy) or
            // five for an arc (x, y, r, start, sweep). Further words are ignored.
            const std::size_t need = c == 1 ? 6 : 7;
            if (v.size() < need) return fail(i, "element line with too few numbers");
            Element e;
            e.arc = c == 2;
            double b = 0;
            double n[5] = {0, 0, 0, 0, 0};
            if (!Number(v[1], b)) return fail(i, "bad boundary code");
            for (std::size_t k = 0; k + 2 < need; ++k)
                if (!Number(v[2 + k], n[k])) return fail(i, "bad number '" + v[2 + k] + "'");
            // The boundary is read as a real number and sorted at the half marks, so 0.9 counts as
            // outside and 0.5 as a hole.
            e.boundary = b > 0.5 ? 1 : (b < -0.5 ? -1 : 0);
            e.x = n[0];
            e.y = n[1];
            if (e.arc) {
                e.r = n[2];
                e.start = n[3];
                e.sweep = n[4];
                if (!(e.r > 0)) return fail(i, "arc without a radius");
            } else {
                e.dx = n[2];
                e.dy = n[3];
            }
            o.elements.push_back(e);
            ++i;
        }
        // Absolute areas make the drawing direction of a loop irrelevant, and open cuts add
        // nothing. A 100 by 50 plate with a hole of r 10 nets 5000 - 314.16 = 4685.84.
        double outside = 0, holes = 0;
        bool hasOutside = false;
        for (const auto& loop : Loops(o)) {
            if (loop.front()->boundary == 1) {
                outside += std::fabs(LoopArea(loop));
                hasOutside = true;
            } else if (loop.front()->boundary == 0) {
                holes += std::fabs(LoopArea(loop));
            }
        }
        if (!hasOutside) {
            error = "part " + o.name + " has no outside loop";
            return false;
        }
        o.netArea = outside - holes;
        const std::string name = o.name;
        // A later part of the same name, case aside, replaces the earlier one.
        out[name] = std::move(o);
    }
    return true;
}

bool ReadTslOutlineFile(const std::string& path, OutlineMap& out, std::string& error) {
    // Read whole under the job file's bar, into one string (no second copy).
    std::string text;
    if (!plat::ReadFileText(path, text, &error, kMaxTslBytes)) {
        // Used only where error is still empty after the failed read. The map is untouched in that
        // case, as the parser that clears it has not run.
        if (error.empty()) error = "cannot open " + path;
        return false;
    }
    return ReadTslOutlines(text, out, error);
}

// Appends to out, and only after every check has passed, so a refused text adds nothing. "P1 10 20
// 90 100 50 3 2" gives six placements at angle pi/2: x 10, 110, 210 at y 20, then the same at y
// 70.
bool ExpandGridText(const std::string& text, std::vector<Placement>& out) {
    const auto w = Words(text);
    if (w.size() < 8) return false;
    double x, y, deg, sx, sy, cx, cy;
    if (!Number(w[1], x) || !Number(w[2], y) || !Number(w[3], deg) || !Number(w[4], sx) || !Number(w[5], sy) ||
        !Number(w[6], cx) || !Number(w[7], cy))
        return false;
    // Bounds the number of placements and keeps both counts within int for the casts below, which
    // drop any fraction.
    if (cx < 1 || cy < 1 || cx * cy > 1e7) return false;
    for (int j = 0; j < static_cast<int>(cy); ++j)
        for (int i = 0; i < static_cast<int>(cx); ++i) {
            Placement p;
            p.name = w[0];
            p.x = x + i * sx;
            p.y = y + j * sy;
            p.angle = deg * kPi / 180;
            out.push_back(p);
        }
    return true;
}

namespace {

// The placement's outline; a name with the mirror mark "_M" names the
// mirrored copy unless a part of that very name exists.
const Outline* OutlineOf(const OutlineMap& outlines, Placement& p) {
    // The exact name wins, so a part really called "_MA" is not taken for the mirrored "A".
    if (const Outline* o = Find(outlines, p.name)) return o;
    if (p.name.size() > 2 && (p.name.compare(0, 2, "_M") == 0 || p.name.compare(0, 2, "_m") == 0)) {
        if (const Outline* o = Find(outlines, p.name.substr(2))) {
            // Changes the caller's placement, which is why both writers work on copies.
            p.mirrored = true;
            return o;
        }
    }
    return nullptr;
}

}  // namespace

std::string SvgText(const SheetPicture& sheet, const OutlineMap& outlines) {
    std::string s;
    const std::string w = Num(sheet.width), h = Num(sheet.height);
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + w + " " + h + "\" width=\"" + w +
         "mm\" height=\"" + h + "mm\">\n";
    // The even-odd rule leaves holes unfilled whichever way their loops run.
    s += "<style>.sheet{fill:#f4f4f4;stroke:#333;stroke-width:1}.part{fill:#8cb4d8;fill-rule:evenodd;"
         "stroke:#1f4e79;stroke-width:0.5}</style>\n";
    // The drawing's y axis points up, as the layout's does.
    s += "<g transform=\"translate(0 " + h + ") scale(1 -1)\">\n";
    s += "<rect class=\"sheet\" x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\"/>\n";
    for (Placement p : sheet.placements) {
        const Outline* o = OutlineOf(outlines, p);
        if (!o) continue;
        std::string d;
        for (const auto& loop : Loops(*o)) {
            bool first = true;
            for (const Element* e : loop) {
                const Mapped a = Map(p, ElementStartX(*e), ElementStartY(*e));
                // Only the first element moves the pen; the later ones start where the previous
                // one ended.
                if (first) d += "M" + Num(a.x) + " " + Num(a.y);
                first = false;
                if (!e->arc) {
                    const Mapped b = Map(p, ElementEndX(*e), ElementEndY(*e));
                    d += " L" + Num(b.x) + " " + Num(b.y);
                    continue;
                }
                double start, sweep;
                MapArc(p, *e, start, sweep);
                const Mapped c = Map(p, e->x, e->y);
                // Arcs of a half turn or more are drawn in two halves.
                const int pieces = std::fabs(sweep) > kPi * 0.999 ? 2 : 1;
                for (int k = 1; k <= pieces; ++k) {
                    const double t = start + sweep * k / pieces;
                    const double ex = c.x + e->r * std::cos(t), ey = c.y + e->r * std::sin(t);
                    d += " A" + Num(e->r) + " " + Num(e->r) + " 0 0 " + (sweep > 0 ? "1" : "0") + " " + Num(ex) +
                         " " + Num(ey);
                }
            }
            // Closing an open cut would stroke an edge from its end back to its start.
            if (loop.front()->boundary != -1) d += " Z";
            d += " ";
        }
        s += "<path class=\"part\" data-name=\"" + XmlText(o->name) + "\" d=\"" + d + "\"/>\n";
    }
    s += "</g>\n</svg>\n";
    return s;
}

std::string DxfText(const SheetPicture& sheet, const OutlineMap& outlines) {
    std::string s;
    auto pair = [&s](int code, const std::string& v) { s += std::to_string(code) + "\n" + v + "\n"; };
    std::vector<std::string> layers{"SHEET"};
    std::vector<Placement> placed = sheet.placements;
    // A first pass gathers the layers, because the table with their count is written before the
    // entities.
    for (Placement& p : placed) {
        const Outline* o = OutlineOf(outlines, p);
        if (!o) continue;
        const std::string l = LayerName(o->name);
        bool seen = false;
        // Compared without case, so "Part" and "PART" get one table entry.
        for (const std::string& k : layers) seen = seen || strcasecmp(k.c_str(), l.c_str()) == 0;
        if (!seen) layers.push_back(l);
    }
    pair(0, "SECTION");
    pair(2, "HEADER");
    pair(9, "$ACADVER");
    pair(1, "AC1009");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "TABLE");
    pair(2, "LAYER");
    pair(70, std::to_string(layers.size()));
    int colour = 7;
    for (const std::string& l : layers) {
        pair(0, "LAYER");
        pair(2, l);
        pair(70, "0");
        pair(62, std::to_string(colour));
        pair(6, "CONTINUOUS");
        // The sheet gets 7; the part layers then run 2, 3, 4, 5, 6, 1 and round again, never
        // returning to 7.
        colour = colour % 6 + 1;
    }
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    auto line = [&](const std::string& layer, double x0, double y0, double x1, double y1) {
        pair(0, "LINE");
        pair(8, layer);
        pair(10, Num(x0));
        pair(20, Num(y0));
        pair(30, "0.0");
        pair(11, Num(x1));
        pair(21, Num(y1));
        pair(31, "0.0");
    };
    const double w = sheet.width, h = sheet.height;
    line("SHEET", 0, 0, w, 0);
    line("SHEET", w, 0, w, h);
    line("SHEET", w, h, 0, h);
    line("SHEET", 0, h, 0, 0);
    for (Placement& p : placed) {
        const Outline* o = OutlineOf(outlines, p);
        if (!o) continue;
        const std::string layer = LayerName(o->name);
        for (const Element& e : o->elements) {
            if (!e.arc) {
                const Mapped a = Map(p, ElementStartX(e), ElementStartY(e));
                const Mapped b = Map(p, ElementEndX(e), ElementEndY(e));
                line(layer, a.x, a.y, b.x, b.y);
                continue;
            }
            const Mapped c = Map(p, e.x, e.y);
            double start, sweep;
            MapArc(p, e, start, sweep);
            // A full turn would give an ARC equal start and end directions, so it goes out as a
            // CIRCLE.
            if (std::fabs(sweep) >= 2 * kPi - 1e-9) {
                pair(0, "CIRCLE");
                pair(8, layer);
                pair(10, Num(c.x));
                pair(20, Num(c.y));
                pair(30, "0.0");
                pair(40, Num(e.r));
                continue;
            }
            // DXF arcs run counter-clockwise from the start angle.
            const double a0 = sweep >= 0 ? start : start + sweep;
            // A clockwise arc is written from its far end: start 90 degrees with sweep -90 gives 0
            // to 90. Angles are radians up to here and degrees in the file.
            const double a1 = a0 + std::fabs(sweep);
            pair(0, "ARC");
            pair(8, layer);
            pair(10, Num(c.x));
            pair(20, Num(c.y));
            pair(30, "0.0");
            pair(40, Num(e.r));
            pair(50, Num(a0 * 180 / kPi));
            pair(51, Num(a1 * 180 / kPi));
        }
    }
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return s;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
    // Written beside the target and renamed over it, so a failed write leaves the old file in
    // place.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        // The flush brings out errors of buffered output before the rename, and the block closes
        // the stream.
        if (!f || !(f << text) || !f.flush()) {
            error = "cannot write " + path;
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace hostlayout
