// Sheet-metal parts a shop meets, read as text parts: a plate with tabs
// narrower than or as wide as their edges, with and without relief slots,
// L, U, hat and a box with corner reliefs, holes through. Each part loads
// (unfold, strip rebuild, refold), and its flat area, its export outline
// and the flat of its saved and reloaded model all equal an area worked out
// here from the part's own flanges: every flange's outline, less each
// bend's two outside setbacks, plus its allowance, over the bend's width.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/fold/detail/FoldCheck.h"
#include "apps/sheetsolver/fold/tests/ExportReference.h"
#include "apps/sheetsolver/fold/tests/FigureList.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity3d.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Pt {
    double x, y;
};

// A round hole (centre and radius, drawn counterclockwise unless cw) or,
// where poly is given, a polygon hole drawn in the order of its corners.
struct Hole {
    double x, y, r;
    bool cw = false;
    std::vector<Pt> poly;
    double start = 0;  // where a round hole's circle starts, in radians
    // Where given, the polygon's edge from corner i to corner i + 1 is an
    // arc turning by sweeps[i] radians (positive counterclockwise) instead
    // of a line where sweeps[i] is not 0: two corners and one arc make a
    // circle's cap cut off by its chord.
    std::vector<double> sweeps = {};
};

double PolygonArea(const std::vector<Pt>& v) {
    double a = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Pt u = v[i], w = v[(i + 1) % v.size()];
        a += u.x * w.y - w.x * u.y;
    }
    return std::fabs(a) / 2;
}

// The area of a polygon outline lying at or past x = depth: a tab's
// material beyond its far line, the tab's outline measured from its mold
// line along x.
double OutlineAreaPast(const std::vector<Pt>& outline, double depth) {
    std::vector<Pt> kept;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Pt a = outline[i], b = outline[(i + 1) % outline.size()];
        if (a.x >= depth) kept.push_back(a);
        if ((a.x < depth) != (b.x < depth))
            kept.push_back({depth, a.y + (b.y - a.y) * (depth - a.x) / (b.x - a.x)});
    }
    return kept.size() < 3 ? 0.0 : PolygonArea(kept);
}

// The radius and centre of the arc from a to b turning by sweep: the centre
// lies left of the chord for a counterclockwise turn, right of it for a
// clockwise one.
double ArcRadius(Pt a, Pt b, double sweep) {
    return std::hypot(b.x - a.x, b.y - a.y) / (2 * std::sin(std::fabs(sweep) / 2));
}
Pt ArcCentre(Pt a, Pt b, double sweep) {
    const double c = std::hypot(b.x - a.x, b.y - a.y);
    const double off = (sweep > 0 ? 1 : -1) * ArcRadius(a, b, sweep) * std::cos(sweep / 2);
    return {(a.x + b.x) / 2 - (b.y - a.y) / c * off, (a.y + b.y) / 2 + (b.x - a.x) / c * off};
}

double HoleArea(const Hole& h) {
    if (h.poly.empty()) return kPi * h.r * h.r;
    if (h.sweeps.empty()) return PolygonArea(h.poly);
    // Twice the signed area: the polygon's, and each arc's circle segment
    // over its chord on the side it bulges to.
    double a = 0;
    for (std::size_t i = 0; i < h.poly.size(); ++i) {
        const Pt u = h.poly[i], v = h.poly[(i + 1) % h.poly.size()];
        a += u.x * v.y - v.x * u.y;
        if (const double sweep = i < h.sweeps.size() ? h.sweeps[i] : 0.0; sweep != 0) {
            const double r = ArcRadius(u, v, sweep);
            a += (sweep > 0 ? 1 : -1) * r * r * (std::fabs(sweep) - std::sin(std::fabs(sweep)));
        }
    }
    return std::fabs(a) / 2;
}

// One flange of the text part, in its own plane: a polygon outline, holes,
// and the bend it hangs on.
struct FlangeDef {
    int id = 1, parent = 0;
    Pt p1{0, 0}, v1{0, 1}, p2{0, 0}, v2{0, 1};
    double angle = 0, radius = 0, k = 0.44;
    std::vector<Pt> outline;
    std::vector<Hole> holes;
    double width = 0;  // along its bend line (0 for the root)
    double edge = 0;   // its parent's edge under it, where shorter than width
    // Where given, the outline's edge from corner i to corner i + 1 is an
    // arc turning by sweeps[i] radians (positive counterclockwise) instead
    // of a line where sweeps[i] is not 0.
    std::vector<double> sweeps;
};

double SweepOf(const FlangeDef& f, std::size_t i) { return i < f.sweeps.size() ? f.sweeps[i] : 0.0; }

struct PartDef {
    double t = 2;
    std::vector<FlangeDef> flanges;
    std::string what;
    bool boxKnown = false;
    double box[3] = {0, 0, 0};
};

std::string Num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

std::string Text(const PartDef& p) {
    std::ostringstream s;
    s << "Part { 1\n  " << Num(p.t) << "\n  0 0 0  0 0 1  1 0 0\n";
    for (const FlangeDef& f : p.flanges) {
        s << "  Flange { " << f.id << " " << f.parent << "\n    " << Num(f.p1.x) << " " << Num(f.p1.y) << " "
          << Num(f.v1.x) << " " << Num(f.v1.y) << "\n    " << Num(f.p2.x) << " " << Num(f.p2.y) << " " << Num(f.v2.x)
          << " " << Num(f.v2.y) << "\n    " << (f.parent ? 1 : 0) << "\n    Bend { " << Num(f.angle) << " 0 "
          << Num(f.radius) << " " << (f.parent ? 1 : 0) << " " << Num(f.k) << " }\n";
        s << "    MultiLoop2d {\n      Loop2d { 0 0\n";
        for (std::size_t i = 0; i < f.outline.size(); ++i) {
            const Pt a = f.outline[i], b = f.outline[(i + 1) % f.outline.size()];
            if (const double sweep = SweepOf(f, i); sweep != 0) {
                const Pt centre = ArcCentre(a, b, sweep);
                s << "        Arc2d { " << Num(centre.x) << " " << Num(centre.y) << " " << Num(ArcRadius(a, b, sweep)) << " "
                  << Num(std::atan2(a.y - centre.y, a.x - centre.x)) << " " << Num(sweep) << " }\n";
                continue;
            }
            s << "        Line2d { " << Num(a.x) << " " << Num(a.y) << " " << Num(b.x - a.x) << " " << Num(b.y - a.y)
              << " }\n";
        }
        s << "      }\n";
        for (const Hole& h : f.holes) {
            s << "      Loop2d { 1 0\n";
            if (h.poly.empty())
                s << "        Arc2d { " << Num(h.x) << " " << Num(h.y) << " " << Num(h.r) << " " << Num(h.start)
                  << (h.cw ? " -6.283185307179586 }\n" : " 6.283185307179586 }\n");
            for (std::size_t i = 0; i < h.poly.size(); ++i) {
                const Pt a = h.poly[i], b = h.poly[(i + 1) % h.poly.size()];
                if (const double sweep = i < h.sweeps.size() ? h.sweeps[i] : 0.0; sweep != 0) {
                    const Pt centre = ArcCentre(a, b, sweep);
                    s << "        Arc2d { " << Num(centre.x) << " " << Num(centre.y) << " "
                      << Num(ArcRadius(a, b, sweep)) << " " << Num(std::atan2(a.y - centre.y, a.x - centre.x)) << " "
                      << Num(sweep) << " }\n";
                    continue;
                }
                s << "        Line2d { " << Num(a.x) << " " << Num(a.y) << " " << Num(b.x - a.x) << " "
                  << Num(b.y - a.y) << " }\n";
            }
            s << "      }\n";
        }
        s << "    }\n  }\n";
    }
    s << "}\n";
    return s.str();
}

// The judge: the flat area from the flanges as drawn (to their mold lines).
double ExpectedArea(const PartDef& p) {
    double area = 0;
    for (const FlangeDef& f : p.flanges) {
        double a = 0;
        for (std::size_t i = 0; i < f.outline.size(); ++i) {
            const Pt u = f.outline[i], v = f.outline[(i + 1) % f.outline.size()];
            a += u.x * v.y - v.x * u.y;
            // An arc adds the circle segment over its chord on the side it
            // bulges to: outwards of a counterclockwise outline where it
            // turns counterclockwise.
            if (const double sweep = SweepOf(f, i); sweep != 0) {
                const double c = std::hypot(v.x - u.x, v.y - u.y), r = c / (2 * std::sin(std::fabs(sweep) / 2));
                a += (sweep > 0 ? 1 : -1) * r * r * (std::fabs(sweep) - std::sin(std::fabs(sweep)));
            }
        }
        area += std::fabs(a) / 2;
        for (const Hole& h : f.holes) area -= HoleArea(h);
        if (f.parent) {
            const double A = std::fabs(f.angle);
            // The outside setback: to the mold lines' corner up to a right
            // angle, the outside radius beyond it.
            const double setback = (f.radius + p.t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0);
            const double allowance = A * (f.radius + f.k * p.t);
            // Each side gives up its setback over its own edge on the line.
            area += f.width * (allowance - setback) - (f.edge > 0 ? f.edge : f.width) * setback;
        }
    }
    return area;
}

// The root's four edges, run counterclockwise: start, direction, inward
// normal and length; the span [a, a + w] of a tab in the edge's own
// coordinate (y on the sides, x on top and bottom) maps to [t0, t1] along
// the run.
struct EdgeRun {
    Pt s, d, n;
    double len;
};

struct Notch {
    double t0, t1, depth;
};

class RootShape {
public:
    RootShape(double w, double h) : w_(w), h_(h) {}
    EdgeRun Run(int e) const {
        switch (e) {
            case 0: return {{w_, 0}, {0, 1}, {-1, 0}, h_};   // right, x = W
            case 1: return {{w_, h_}, {-1, 0}, {0, -1}, w_};  // top, y = H
            case 2: return {{0, h_}, {0, -1}, {1, 0}, h_};   // left, x = 0
            default: return {{0, 0}, {1, 0}, {0, 1}, w_};    // bottom, y = 0
        }
    }
    // Where a along-edge span [a, b] lies on the counterclockwise run.
    void RunSpan(int e, double a, double b, double* t0, double* t1) const {
        if (e == 0 || e == 3) {
            *t0 = a;
            *t1 = b;
        } else {
            const double len = Run(e).len;
            *t0 = len - b;
            *t1 = len - a;
        }
    }
    void AddNotch(int e, double a, double b, double depth) {
        double t0, t1;
        RunSpan(e, a, b, &t0, &t1);
        notches_[e].push_back({t0, t1, depth});
    }
    void SetCorner(double c) { corner_ = c; }
    std::vector<Pt> Outline() const {
        // Start at the bottom edge (run 3), then right, top, left.
        std::vector<Pt> out;
        const int order[4] = {3, 0, 1, 2};
        for (int e : order) {
            const EdgeRun r = Run(e);
            auto at = [&](double t, double in) {
                return Pt{r.s.x + r.d.x * t + r.n.x * in, r.s.y + r.d.y * t + r.n.y * in};
            };
            std::vector<Notch> ns = notches_[e];
            std::sort(ns.begin(), ns.end(), [](const Notch& x, const Notch& y) { return x.t0 < y.t0; });
            if (corner_ > 0) {
                out.push_back(at(corner_, corner_));
                out.push_back(at(corner_, 0));
            } else {
                out.push_back(at(0, 0));
            }
            for (const Notch& n : ns) {
                out.push_back(at(n.t0, 0));
                out.push_back(at(n.t0, n.depth));
                out.push_back(at(n.t1, n.depth));
                out.push_back(at(n.t1, 0));
            }
            if (corner_ > 0) out.push_back(at(r.len - corner_, 0));
        }
        return out;
    }

private:
    double w_, h_;
    double corner_ = 0;
    std::vector<Notch> notches_[4];
};

std::vector<Pt> Rect(double l, double w) { return {{0, 0}, {l, 0}, {l, w}, {0, w}}; }

// A flange on edge e of a W x H root over [a, a + w], length l; its bend
// line runs clockwise round the root, so the flange lifts towards the root's
// normal for a positive angle.
FlangeDef OnRootEdge(int id, int e, double W, double H, double a, double w, double l, double angle, double r,
                     double k) {
    FlangeDef f;
    f.id = id;
    f.parent = 1;
    f.p1 = {0, 0};
    f.v1 = {0, -1};
    switch (e) {
        case 0: f.p2 = {W, a}, f.v2 = {0, -1}; break;
        case 1: f.p2 = {a + w, H}, f.v2 = {1, 0}; break;
        case 2: f.p2 = {0, a + w}, f.v2 = {0, 1}; break;
        default: f.p2 = {a, 0}, f.v2 = {-1, 0}; break;
    }
    f.angle = angle;
    f.radius = r;
    f.k = k;
    f.outline = Rect(l, w);
    f.width = w;
    return f;
}

FlangeDef Root(const std::vector<Pt>& outline) {
    FlangeDef f;
    f.outline = outline;
    f.v1 = {0, 1};
    f.v2 = {0, 1};
    return f;
}

struct Gen {
    std::mt19937 rng;
    explicit Gen(unsigned seed) : rng(seed) {}
    double U(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    int I(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool Coin() { return I(0, 1) == 1; }
};

struct Bending {
    double t, r, k, angle;
    double Setback() const { return (r + t) * std::tan(std::fabs(angle) / 2); }
};

Bending SomeBending(Gen& g, bool rightAngle) {
    const double ts[] = {1, 1.5, 2, 3};
    Bending b;
    b.t = ts[g.I(0, 3)];
    b.r = std::round(g.U(0.5, 3) * b.t * 4) / 4;
    b.k = std::round(g.U(0.3, 0.5) * 100) / 100;
    b.angle = rightAngle ? kPi / 2 : kPi / 180 * g.I(30, 90);
    return b;
}

// Holes through the flange, kept clear of its edges by `clear` and of each
// other.
void AddHoles(Gen& g, FlangeDef* f, double x0, double y0, double x1, double y1, int count) {
    for (int i = 0; i < count * 4 && static_cast<int>(f->holes.size()) < count; ++i) {
        const double r = g.U(1, 4);
        if (x1 - x0 < 2 * r + 2 || y1 - y0 < 2 * r + 2) return;
        const Hole h{g.U(x0 + r + 1, x1 - r - 1), g.U(y0 + r + 1, y1 - r - 1), r, false, {}};
        bool clear = true;
        for (const Hole& o : f->holes) clear = clear && std::hypot(o.x - h.x, o.y - h.y) > o.r + h.r + 1;
        if (clear) f->holes.push_back(h);
    }
}

// A plate with 1-8 tabs on its four edges: narrower than their edge (with
// or without relief slots beside them) or, on an edge of its own, as wide.
PartDef Plate(Gen& g, int tabs) {
    const Bending b = SomeBending(g, g.I(0, 3) != 0);
    const double so = b.Setback();
    const bool reliefs = g.Coin();
    const double slot = reliefs ? std::round(g.U(0.5, 2) * 4) / 4 : 0;
    const double depth = so + std::round(g.U(1, 4) * 4) / 4;
    // Slots on two edges that meet keep clear of each other at the corner.
    const double margin = std::max(so + slot + 3, depth + slot + 1);
    const double W = std::round(g.U(80, 220)), H = std::round(g.U(60, 180));
    PartDef p;
    p.t = b.t;
    RootShape root(W, H);
    std::vector<FlangeDef> children;
    // Spans are laid along each edge one after another from a random start.
    std::vector<std::vector<std::pair<double, double>>> spans(4);
    int full = -1;
    if (tabs == 1 || g.I(0, 3) == 0) full = g.I(0, 3);
    std::string what = "plate";
    double maxLen = 0;
    for (int i = 0; i < tabs; ++i) {
        int e = g.I(0, 3);
        const double len = (e == 0 || e == 2) ? H : W;
        const double l = std::round(g.U(so + 5, so + 60));
        if (e == full) {
            if (!spans[e].empty()) continue;
            spans[e].push_back({0, len});
            children.push_back(OnRootEdge(0, e, W, H, 0, len, l, b.angle, b.r, b.k));
            maxLen = std::max(maxLen, l);
            what += " full" + std::to_string(e);
            continue;
        }
        // The edges beside a full-width flange keep their corners free.
        const double lo0 = margin + ((e + 1) % 4 == full || (e + 3) % 4 == full ? so + 2 : 0);
        double lo = lo0;
        if (!spans[e].empty()) lo = spans[e].back().second + 2 * slot + 3;
        const double hi = len - lo0;
        if (hi - lo < 8) continue;
        const double w = std::round(g.U(6, std::min(hi - lo, 60.0)));
        const double a = std::round(g.U(lo, hi - w));
        if (a < lo || a + w > hi) continue;
        spans[e].push_back({a, a + w});
        if (reliefs) {
            root.AddNotch(e, a - slot, a, depth);
            root.AddNotch(e, a + w, a + w + slot, depth);
        }
        children.push_back(OnRootEdge(0, e, W, H, a, w, l, b.angle, b.r, b.k));
        maxLen = std::max(maxLen, l);
    }
    p.flanges.push_back(Root(root.Outline()));
    AddHoles(g, &p.flanges.back(), depth + 3, depth + 3, W - depth - 3, H - depth - 3, g.I(0, 3));
    int id = 2;
    for (FlangeDef& c : children) {
        c.id = id++;
        if (g.I(0, 2) == 0) {
            const double l = c.outline[1].x;
            AddHoles(g, &c, so + 2, 0, l - 1, c.width, 1);
        }
        p.flanges.push_back(c);
    }
    p.what = what + (reliefs ? " reliefs" : "") + " tabs " + std::to_string(children.size());
    if (std::fabs(b.angle - kPi / 2) < 1e-12) {
        p.boxKnown = true;
        p.box[0] = W;
        p.box[1] = H;
        // A plate whose tabs found no room is the plate alone, as thick
        // as the sheet.
        p.box[2] = std::max(maxLen, b.t);
    }
    return p;
}

// L (one side), U (two opposite sides), hat (U whose sides carry brims bent
// back), box (four sides between corner reliefs).
PartDef Shape(Gen& g, int kind) {
    const Bending b = SomeBending(g, true);
    const double so = b.Setback();
    const double W = std::round(g.U(60, 160)), H = std::round(g.U(40, 140));
    PartDef p;
    p.t = b.t;
    RootShape root(W, H);
    double c = 0;
    if (kind == 3) {
        c = std::ceil(so + g.U(1, 4));
        root.SetCorner(c);
    }
    p.flanges.push_back(Root(root.Outline()));
    AddHoles(g, &p.flanges.back(), so + 3 + c, so + 3 + c, W - so - 3 - c, H - so - 3 - c, g.I(0, 2));
    std::vector<int> edges = kind == 0 ? std::vector<int>{0} : kind == 3 ? std::vector<int>{0, 1, 2, 3}
                                                                         : std::vector<int>{0, 2};
    // A hat's side carries two bends: it must be longer than both setbacks.
    const double l = std::round(g.U((kind == 2 ? 2 : 1) * so + 8, so + 50));
    int id = 2;
    for (int e : edges) {
        const double len = (e == 0 || e == 2) ? H : W;
        FlangeDef f = OnRootEdge(id++, e, W, H, c, len - 2 * c, l, b.angle, b.r, b.k);
        p.flanges.push_back(f);
        if (kind == 2) {
            // The brim on the side's far edge, bent back the other way.
            const FlangeDef& side = p.flanges.back();
            FlangeDef brim;
            brim.id = id++;
            brim.parent = side.id;
            brim.p1 = {0, 0};
            brim.v1 = {0, -1};
            brim.p2 = {l, 0};
            brim.v2 = {0, -1};
            brim.angle = -b.angle;
            brim.radius = b.r;
            brim.k = b.k;
            const double bl = std::round(g.U(so + 6, so + 30));
            brim.outline = Rect(bl, side.width);
            brim.width = side.width;
            p.flanges.push_back(brim);
        }
    }
    const char* names[] = {"L", "U", "hat", "box"};
    p.what = names[kind];
    if (kind != 2) {
        p.boxKnown = true;
        p.box[0] = W;
        p.box[1] = H;
        p.box[2] = l;
    }
    return p;
}

// Flat area of the part's flange tree (the export records after it left
// out).
double FlatArea(ModelDb* flat) {
    double area = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
        }
        fold_detail::Piece piece;
        if (fold_detail::ReadPiece(flat, id, &piece)) area += fold_detail::PieceArea(piece);
    }
    return area;
}

// The engine's own check of a fold result over the flange tree's pieces:
// closed loops holding the expected material; empty when they do.
std::string FlatFault(ModelDb* flat, double expected) {
    std::vector<fold_detail::Piece> pieces;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
        }
        fold_detail::Piece piece;
        if (fold_detail::ReadPiece(flat, id, &piece)) pieces.push_back(std::move(piece));
    }
    std::vector<const fold_detail::Piece*> refs;
    for (const fold_detail::Piece& p : pieces) refs.push_back(&p);
    return fold_detail::FoldResultFault(refs, expected, "the flat pattern");
}

// The plain (no bend line) outline elements of a flat flange: each one's
// element id with its ends.
struct PlainEdge {
    std::int32_t element;
    double sx, sy, ex, ey;
};
std::vector<PlainEdge> PlainEdgesOf(ModelDb* flat, std::int32_t id) {
    std::vector<PlainEdge> edges;
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, id, &piece)) return edges;
    for (const fold_detail::Sub& sub : piece.subs)
        for (const fold_detail::Edge& e : sub.outline)
            if (!e.IsBendLine()) edges.push_back({e.source, e.S().x(), e.S().y(), e.E().x(), e.E().y()});
    return edges;
}

// Every plain outline element of the flange before an edit is still one of
// it after, the same element at the same place: an edit that leaves the
// flange's material as it was keeps its records rather than writing the
// flange anew.
void ExpectPlainEdgesKept(ModelDb* flat, std::int32_t id, const std::vector<PlainEdge>& before) {
    const std::vector<PlainEdge> after = PlainEdgesOf(flat, id);
    for (const PlainEdge& b : before) {
        bool kept = false;
        for (const PlainEdge& a : after)
            kept = kept || (a.element == b.element && std::fabs(a.sx - b.sx) < 1e-9 && std::fabs(a.sy - b.sy) < 1e-9 &&
                            std::fabs(a.ex - b.ex) < 1e-9 && std::fabs(a.ey - b.ey) < 1e-9);
        EXPECT_TRUE(kept) << "element " << b.element << " of flange " << id << " from " << b.sx << "," << b.sy
                          << " to " << b.ex << "," << b.ey << " not kept";
    }
}

double LargestBreakInLoops(ModelDb* flat);
double LargestBreakInPiece(const fold_detail::Piece& piece);

// The largest step from an element's end to the next one's start in the
// loops of the export record, read as a program reading the export reads
// them: a loop open by more than the rounding is a contour a cutter cannot
// close. -1 where the record cannot be read.
double LargestBreakInExport(ModelDb* flat, std::uint32_t id) {
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, static_cast<std::int32_t>(id), &piece)) return -1;
    return LargestBreakInPiece(piece);
}

// How far an element's end may lie from the next one's start in a closed
// loop: an arc's end is worked out from its start and sweep, off by the
// rounding of that sum; a gap the cuts or joins leave is far larger.
constexpr double kRoundingBreak = 1e-9;

// The area of the export record's outline.
double ExportArea(ModelDb* flat, std::uint32_t id) {
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, static_cast<std::int32_t>(id), &piece)) return -1;
    return fold_detail::PieceArea(piece);
}

// The part's flat exports, and the export record's outline has the
// expected area.
void ExpectExportedArea(PartModel* part, double expected) {
    OperationVisitor exporter(part, nullptr);
    const std::uint32_t id = exporter.CollectFlatLoops(1, 0, 0, 0);
    ASSERT_NE(id, 0u);
    EXPECT_NEAR(ExportArea(part->FlatDb(), id), expected, 1e-6 * expected);
    EXPECT_LE(LargestBreakInExport(part->FlatDb(), id), kRoundingBreak) << "an exported loop left open";
}

// Every bend line of the flange tree names a live partner in another
// record that names it back; the number of bend lines.
int ExpectBendLinesMated(ModelDb* flat) {
    int lines = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
        }
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, id, &piece)) continue;
        for (const fold_detail::Sub& s : piece.subs)
            for (const fold_detail::Edge& e : s.outline) {
                if (!e.IsBendLine()) continue;
                ++lines;
                EXPECT_GT(e.partner, 0) << "line " << e.source << " of flange " << id << " from " << e.S().x() << ","
                                        << e.S().y() << " to " << e.E().x() << "," << e.E().y() << " mode " << e.pointMode;
                if (e.partner <= 0) continue;
                ElementHandle other(flat, e.partner);
                EXPECT_GT(other.Id(), 0);
                if (other.Id() <= 0) continue;
                int mode = 0;
                EXPECT_EQ(other.Buffer().Partner(&mode), e.source) << "line " << e.source << " of flange " << id;
                EXPECT_NE(flat->OwningFlange(1, e.partner, nullptr), id);
            }
    }
    return lines;
}


std::string DataFile(const char* name) {
    const char* source = std::getenv("SUITE_SOURCE_DIR");
    if (!source) return "";
    std::ifstream in(std::string(source) + "/apps/sheetsolver/fold/tests/data/" + name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SheetPartsTest : public foldtest::FoldTest {
public:
    // Case i of a seeded family, checked against its own text and area;
    // false, with the case printed, where it fails.
    // Live FLANGE records of the flat pattern outside its flange tree (the
    // root is the first record).
    static int StrayFlanges(ModelDb* flat) {
        int stray = 0;
        for (std::int32_t id = 2; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
            FlangeHandle h(flat, id);
            if (h.RawId() > 0 && h.Buffer().Parent() == 0) ++stray;
        }
        return stray;
    }

    // A part of the fold test data given new values for a bend (every bend
    // with others) and the outside kept or not, against the flats expected
    // before and after: the area, the pieces' material, the bend lines mated
    // (lineChange more after, where a count is asked) and the export.
    void CheckFileEdit(const char* file, std::int32_t bend, double radius, double degrees, double factor, int keep,
                       int others, double loaded, double edited, const int* lineChange) {
        const std::string text = DataFile(file);
        ASSERT_FALSE(text.empty());
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        // The judge's shapes hold within a few 1e-4 mm2 of their outlines.
        EXPECT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        const int lines = lineChange ? ExpectBendLinesMated(part.FlatDb()) : 0;
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(bend, radius, 1, degrees * kPi / 180, factor, keep, others, 0, 0, 0), 0)
            << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-6 * edited);
        EXPECT_EQ(FlatFault(part.FlatDb(), edited), "");
        if (lineChange)
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines + *lineChange);
        else
            ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, edited);
    }

    bool CheckCase(int i, const PartDef& def) {
        Check(def, Text(def), ExpectedArea(def));
        if (!HasFailure()) return true;
        std::printf("fails at case %d: %s\n%s", i, def.what.c_str(), Text(def).c_str());
        return false;
    }

    // Loads, measures, exports, saves and reloads the part; the failures
    // name the part.
    void Check(const PartDef& def, const std::string& text, double expected) {
        SCOPED_TRACE(def.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0) << "the part does not load:\n" << text;
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0) << "work records left in the flat pattern:\n" << text;
        const double rel = 1e-6 * expected;
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, rel) << text;
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "") << text;
        const int lines = ExpectBendLinesMated(part.FlatDb());
        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak) << "a loop left open by the load\n" << text;
        if (def.boxKnown) {
            const foldtest::Box b = foldtest::ModelBox(*part.ModelDb());
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(b.hi[i] - b.lo[i], def.box[i], 1e-6) << "axis " << i;
        }
        {
            OperationVisitor op(&part, nullptr);
            const std::uint32_t id = op.CollectFlatLoops(1, 0, 0, 0);
            ASSERT_NE(id, 0u) << "no export";
            EXPECT_NEAR(ExportArea(part.FlatDb(), id), expected, rel) << "export";
            EXPECT_LE(LargestBreakInExport(part.FlatDb(), id), kRoundingBreak) << "an exported loop left open\n" << text;
            EXPECT_EQ(foldtest::ExportDiffersFromAllAtOnce(part, 0), "") << text;
        }
        {
            // The first bend given its own values again: the edit cuts the
            // strip out of its flanges and again along the same lines.
            const foldtest::Box before = foldtest::ModelBox(*part.ModelDb());
            std::int32_t bend = 0;
            double r = 0, a = 0, na = 0;
            for (std::int32_t id = 2; id <= static_cast<std::int32_t>(part.ModelDb()->Count(4)) && !bend; ++id) {
                FlangeHandle h(part.ModelDb(), id);
                if (h.Id() <= 0 || h.Buffer().Type() != 11 || h.Buffer().Child() == 0) continue;
                bend = id;
                h.Buffer().GetBendValues(&r, &a, &na);
                FlangeHandle c(part.ModelDb(), static_cast<std::int32_t>(h.Buffer().Child()));
                a = c.Buffer().Angle();
            }
            if (bend) {
                OperationVisitor op(&part, nullptr);
                const int inside = a <= 0 ? 1 : 0;
                ASSERT_EQ(op.ModifyBend(bend, r, inside, std::fabs(a), na, 0, 0, 0, 0, 0), 0) << "bend " << bend << "\n" << text;
                EXPECT_NEAR(FlatArea(part.FlatDb()), expected, rel) << "after an edit of bend " << bend;
                EXPECT_EQ(FlatFault(part.FlatDb(), expected), "") << "after an edit of bend " << bend;
                EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak) << "a loop left open by an edit of bend " << bend;
                EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines) << "after an edit of bend " << bend;
                const foldtest::Box after = foldtest::ModelBox(*part.ModelDb());
                for (int i = 0; i < 3; ++i) EXPECT_NEAR(after.hi[i] - after.lo[i], before.hi[i] - before.lo[i], 1e-6);
            }
        }
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, def.t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << "the saved part does not unfold again: " << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, rel) << "after reload";
        EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
        EXPECT_LE(LargestBreakInLoops(copy.FlatDb()), kRoundingBreak) << "a loop left open after reload";
        ExpectBendLinesMated(copy.FlatDb());
    }

    // The load alone: its flat area, bend lines mated where asked, its
    // export, and the saved and reloaded part unfolded again.
    void CheckLoad(const PartDef& def, double expected, bool mated) {
        SCOPED_TRACE(def.what);
        const std::string text = Text(def);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0) << "the part does not load:\n" << text;
        const double rel = 1e-6 * expected;
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, rel) << text;
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "") << text;
        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak) << "a loop left open by the load\n" << text;
        if (mated) ExpectBendLinesMated(part.FlatDb());
        if (def.boxKnown) {
            const foldtest::Box b = foldtest::ModelBox(*part.ModelDb());
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(b.hi[i] - b.lo[i], def.box[i], 1e-6) << "axis " << i;
        }
        {
            OperationVisitor op(&part, nullptr);
            const std::uint32_t id = op.CollectFlatLoops(1, 0, 0, 0);
            ASSERT_NE(id, 0u) << "no export";
            EXPECT_NEAR(ExportArea(part.FlatDb(), id), expected, rel) << "export";
            EXPECT_LE(LargestBreakInExport(part.FlatDb(), id), kRoundingBreak) << "an exported loop left open\n" << text;
        }
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, def.t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << "the saved part does not unfold again: " << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, rel) << "after reload";
    }
};

}  // namespace

// A tab narrower than its parent's edge was refused as a file in
// the wrong format (no relief slots), or its parent lost the material
// beside it (relief slots). Areas: the root less its slots, trimmed only
// under the tab, the strip and the tab.
TEST_F(SheetPartsTest, ATabNarrowerThanItsEdgeKeepsItsParentsMaterial) {
    const double so = 5, ba = kPi / 2 * (3 + 0.44 * 2);
    struct Case {
        const char* file;
        double area;
    } cases[] = {
        {"tab.3d", 6000 - 30 * so + 30 * ba + 30 * (40 - so)},
        {"tab_relief.3d", 6000 - 20 - 30 * so + 30 * ba + 30 * (40 - so)},
        {"twotabs.3d", 6000 - 40 + 2 * (-20 * so + 20 * ba + 20 * (40 - so))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = DataFile(c.file);
        ASSERT_FALSE(text.empty());
        PartDef def;
        def.what = c.file;
        def.boxKnown = true;
        def.box[0] = 100;
        def.box[1] = 60;
        def.box[2] = 40;
        Check(def, text, c.area);
    }
}

namespace {

// The seed and the number of parts of a seeded family: its own, or for a
// soak run (make soak) its own moved by FOLD_PARTS_SEED and
// FOLD_SOAK_FACTOR times as many parts.
unsigned FamilySeed(unsigned own) {
    const char* s = std::getenv("FOLD_PARTS_SEED");
    return s ? own + static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : own;
}

int FamilyParts(int own) {
    const char* s = std::getenv("FOLD_SOAK_FACTOR");
    const long factor = s ? std::strtol(s, nullptr, 10) : 1;
    return own * static_cast<int>(factor > 1 && factor < 1000 ? factor : 1);
}

// Seeds that failed once, kept; each runs as the generator runs it.
const std::vector<unsigned> kFixedSeeds = {20261217u};

void RunSeed(SheetPartsTest* t, unsigned seed, int parts) {
    Gen g(seed);
    for (int i = 0; i < parts; ++i) {
        const int kind = g.I(0, 5);
        PartDef def = kind < 2 ? Plate(g, g.I(1, 8)) : Shape(g, kind - 2);
        def.what += " (seed " + std::to_string(seed) + ", part " + std::to_string(i) + ")";
        t->Check(def, Text(def), ExpectedArea(def));
        if (::testing::Test::HasFailure()) {
            std::printf("FOLD_PARTS_SEED=%u fails at part %d: %s\n", seed, i, def.what.c_str());
            return;
        }
    }
}

}  // namespace

TEST_F(SheetPartsTest, EveryGeneratedPartUnfoldsToTheAreaOfItsFlanges) {
    unsigned seed = 20261218u;
    if (const char* s = std::getenv("FOLD_PARTS_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    std::printf("FOLD_PARTS_SEED=%u\n", seed);
    RunSeed(this, seed, FamilyParts(40));
}

TEST_F(SheetPartsTest, SeedsThatFailedOnce) {
    for (unsigned seed : kFixedSeeds) RunSeed(this, seed, 40);
}

// As many tabs as a part text holds (99 flanges beside the root), on the
// two long edges of one plate.
TEST_F(SheetPartsTest, NinetyNineTabsOnOnePlate) {
    const int n = 50;
    const double pitch = 14, w = 8, l = 20;
    const double W = pitch * n + 20, H = 80;
    const Bending b{2, 2, 0.4, kPi / 2};
    PartDef def;
    def.t = b.t;
    def.flanges.push_back(Root(RootShape(W, H).Outline()));
    int id = 2;
    for (int i = 0; i < n; ++i) {
        const double a = 10 + pitch * i + 3;
        for (int e : {1, 3}) {
            if (id > 100) break;
            FlangeDef f = OnRootEdge(id++, e, W, H, a, w, l, b.angle, b.r, b.k);
            def.flanges.push_back(f);
        }
    }
    ASSERT_EQ(def.flanges.size(), 100u);
    def.what = "99 tabs";
    def.boxKnown = true;
    def.box[0] = W;
    def.box[1] = H;
    def.box[2] = l;
    Check(def, Text(def), ExpectedArea(def));
}

// Tabs on the two long edges of a plate whose sides lie on one line: the
// cut along one tab's side runs along the side of the other's notch or
// through its corner, and crosses the plate's material only beyond it. The
// same spans, spans meeting end to end either way round, and spans that
// overlap in part, bent either way.
TEST_F(SheetPartsTest, TabsWhoseSidesLieOnOneLineAcrossThePlate) {
    const double W = 100, H = 60, l = 20;
    struct Case {
        double top0, top1, bottom0, bottom1;
    } cases[] = {{30, 60, 30, 60}, {20, 50, 50, 80}, {50, 80, 20, 50}, {20, 50, 35, 65}, {10, 40, 40, 90}};
    for (double sign : {1.0, -1.0})
        for (const Case& c : cases) {
            const Bending b{2, 3, 0.4, sign * kPi / 2};
            PartDef def;
            def.t = b.t;
            def.flanges.push_back(Root(RootShape(W, H).Outline()));
            def.flanges.push_back(OnRootEdge(2, 1, W, H, c.top0, c.top1 - c.top0, l, b.angle, b.r, b.k));
            def.flanges.push_back(OnRootEdge(3, 3, W, H, c.bottom0, c.bottom1 - c.bottom0, l, b.angle, b.r, b.k));
            def.what = "tabs over " + Num(c.top0) + ".." + Num(c.top1) + " and " + Num(c.bottom0) + ".." +
                       Num(c.bottom1) + ", bent " + Num(sign * 90);
            Check(def, Text(def), ExpectedArea(def));
            if (HasFailure()) return;
        }
}

// A tab on one edge of a plate and a flange as wide as the plate on the
// opposite edge: the cuts along the tab's sides run right across the plate
// and through the wide flange's bend line, whether that flange is laid
// flat before the tab (its line mated) or after it (its line still
// waiting for its strip). Both bend signs, a shallow and a deep bend zone.
TEST_F(SheetPartsTest, ATabsSidesCrossTheBendLineOfAFlangeOnTheOppositeEdge) {
    const double W = 216, H = 114;
    for (const Bending& b : {Bending{3, 7.75, 0.49, kPi / 2}, Bending{2, 2, 0.4, kPi / 2}})
        for (double sign : {1.0, -1.0})
            for (bool tabFirst : {true, false}) {
                const Bending s{b.t, b.r, b.k, sign * b.angle};
                PartDef def;
                def.t = s.t;
                def.flanges.push_back(Root(RootShape(W, H).Outline()));
                FlangeDef tab = OnRootEdge(0, 1, W, H, 66, 63, 15, s.angle, s.r, s.k);
                FlangeDef wide = OnRootEdge(0, 3, W, H, 0, W, 30, s.angle, s.r, s.k);
                tab.id = tabFirst ? 2 : 3;
                wide.id = tabFirst ? 3 : 2;
                def.flanges.push_back(tabFirst ? tab : wide);
                def.flanges.push_back(tabFirst ? wide : tab);
                def.what = std::string(tabFirst ? "tab first" : "wide flange first") + ", radius " + Num(s.r) +
                           ", bent " + Num(sign * 90);
                Check(def, Text(def), ExpectedArea(def));
                if (HasFailure()) return;
            }
}

// A plate in inches (tolerance 0.001) with a tab on its top edge and a
// narrower one on its bottom edge ending 0.01 mm (0.0004 in) short of where
// the top tab ends, the top tab carrying a sharp flange on its far edge.
// The bottom tab's side cut across the plate passes that close to the end
// of the top tab's near line: the crossing was taken on the cut, off the
// line's end, so the line lost its last 0.0004 in and the plate's edge
// beside the strip was slanted to meet it (the flat 6.6e-5 in2 and the
// export 8.2e-4 in2 over the flanges' own area).
TEST_F(SheetPartsTest, ASideCutPassingJustBesideTheEndOfAnotherStripsNearLine) {
    const double in = 1 / 25.4, t = 2.5 * in;
    const double W = 230.22 * in, H = 105.84 * in;
    PartDef def;
    def.t = t;
    def.flanges.push_back(Root(RootShape(W, H).Outline()));
    const double a2 = 34.39 * in, w2 = 48.11 * in, l2 = 72.26 * in, r2 = 6.07 * in;
    FlangeDef top = OnRootEdge(2, 1, W, H, a2, w2, l2, 140 * kPi / 180, r2, 0.32);
    def.flanges.push_back(top);
    FlangeDef sharp;
    sharp.id = 3;
    sharp.parent = 2;
    sharp.p1 = {0, 0};
    sharp.v1 = {0, -1};
    sharp.p2 = {l2, 0};
    sharp.v2 = {0, -1};
    sharp.angle = 35.5 * kPi / 180;
    sharp.radius = 0;
    sharp.k = 0.39;
    sharp.outline = Rect(43.52 * in, w2);
    sharp.width = w2;
    def.flanges.push_back(sharp);
    // Its span ends at 82.49 mm, the top tab's at 82.5.
    const double a4 = 64.84 * in, w4 = 17.65 * in, r4 = 7.36 * in;
    def.flanges.push_back(OnRootEdge(4, 3, W, H, a4, w4, 68.63 * in, 80 * kPi / 180, r4, 0.46));
    def.what = "tabs ending 0.0004 in apart on opposite edges, in inches";
    Check(def, Text(def), ExpectedArea(def));
    // The plate's own piece: its rectangle less each tab's setback over
    // the tab's width (past a right angle the setback is r + t).
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
    const double plate = W * H - w2 * (r2 + t) - w4 * (r4 + t) * std::tan(40 * kPi / 180);
    fold_detail::Piece root;
    ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 1, &root));
    EXPECT_NEAR(fold_detail::PieceArea(root), plate, 1e-9 * plate);
}

// Modify Bend on a tab narrower than its edge, the outside kept: the
// relieved tabs take the new radius with their parents' material whole; a
// tab without relief slots made wider is refused (code 3), the part left as
// it was.
TEST_F(SheetPartsTest, AWiderTabBendKeepsTheOutsideAndTheParentsMaterial) {
    const double t = 2, k = 0.44, rIn = 4;
    const double change = kPi / 2 * (rIn + k * t) - 2 * (rIn + t);
    const double before = kPi / 2 * (3 + k * t) - 2 * (3 + t);
    struct Case {
        const char* file;
        double base;    // the flanges' outlines
        double width;   // of the edited bend
        double others;  // what the other bends add
        int code;
    } cases[] = {
        {"tab.3d", 6000 + 1200, 30, 0, 0},
        {"tab_relief.3d", 6000 - 20 + 1200, 30, 0, 0},
        {"twotabs.3d", 6000 - 40 + 800 + 800, 20, 20 * before, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, DataFile(c.file)), 0);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, rIn, 1, kPi / 2, k, 1, 0, 0, 0, 0), c.code);
        const double expected = c.base + c.width * (c.code ? before : change) + c.others;
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        const foldtest::Box b = foldtest::ModelBox(*part.ModelDb());
        EXPECT_NEAR(b.hi[0] - b.lo[0], 100, 1e-6);
        EXPECT_NEAR(b.hi[1] - b.lo[1], 60, 1e-6);
        EXPECT_NEAR(b.hi[2] - b.lo[2], 40, 1e-6);
        ExpectExportedArea(&part, expected);
    }
}

namespace {

// The ends of the part's 3D elements, sorted and rounded to 1e-6.
std::vector<std::string> Corners3d(ModelDb& m) {
    std::vector<std::string> out;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m.Count(1)); ++id) {
        Entity3d e;
        if (m.ReadElementEntity3d(&e, id, 0, nullptr) <= 0) continue;
        for (const Point3d* p : {e.StartPoint(), e.EndPoint()}) {
            if (!p) continue;
            char b[120];
            std::snprintf(b, sizeof b, "%.6f %.6f %.6f", p->x() + 0.0, p->y() + 0.0, p->z() + 0.0);
            std::string s = b;
            for (std::size_t at = s.find("-0.000000"); at != std::string::npos; at = s.find("-0.000000"))
                s.replace(at, 9, "0.000000");
            out.push_back(s);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

// A tab given new bend values, the outside kept: the refolded part is the
// part a file with those values describes (the tab on the same plane, its
// bend zone between the same edges, the parent notched under the tab only),
// corner for corner, and so is its flat area; a larger radius moves the near
// line into the parent, a smaller one into the strip. Without relief slots
// a larger radius used to be refused. A radius so much larger that the
// strip turns over (its old width plus the change of the flat length is
// negative) cuts into the parent and the moved tab alike.
TEST_F(SheetPartsTest, ATabGivenNewBendValuesRefoldsToThePartOfThem) {
    struct Values {
        const char* text;
        double radius, factor;
    } values[] = {{"4 1 0.44", 4, 0.44}, {"2 1 0.44", 2, 0.44}, {"3 1 0.3", 3, 0.3}, {"20 1 0.44", 20, 0.44}};
    for (const char* file : {"tab.3d", "tab_relief.3d", "twotabs.3d"})
        for (const Values& v : values) {
            SCOPED_TRACE(std::string(file) + " " + v.text);
            const std::string text = DataFile(file);
            ASSERT_FALSE(text.empty());
            std::string changed = text;
            const std::string bend = "Bend { 1.5707963267948966 0 3 1 0.44 }";
            // Bend record 2 of the 3D model is the last tab's.
            const std::size_t at = changed.rfind(bend);
            ASSERT_NE(at, std::string::npos);
            changed.replace(at, bend.size(), std::string("Bend { 1.5707963267948966 0 ") + v.text + " }");
            PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(edited, text), 0);
            ASSERT_EQ(foldtest::LoadPartText(made, changed), 0);
            OperationVisitor op(&edited, nullptr);
            ASSERT_EQ(op.ModifyBend(2, v.radius, 1, kPi / 2, v.factor, 1, 0, 0, 0, 0), 0);
            EXPECT_EQ(Corners3d(*edited.ModelDb()), Corners3d(*made.ModelDb()));
            EXPECT_NEAR(FlatArea(edited.FlatDb()), FlatArea(made.FlatDb()), 1e-6 * FlatArea(made.FlatDb()));
            EXPECT_EQ(ExpectBendLinesMated(edited.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
        }
}


// The bend lines of the tab parts are mated in pairs when loaded and after
// a bend edit, the tab edited and the one beside it alike.
TEST_F(SheetPartsTest, TheBendLinesOfTabsAreMatedInPairs) {
    for (const char* file : {"tab.3d", "tab_relief.3d", "twotabs.3d"}) {
        SCOPED_TRACE(file);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, DataFile(file)), 0);
        int loaded = 0;
        {
            SCOPED_TRACE("loaded");
            loaded = ExpectBendLinesMated(part.FlatDb());
        }
        EXPECT_GE(loaded, 2);
        for (int keep : {1, 0}) {
            SCOPED_TRACE(keep ? "edited, flanges kept" : "edited");
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, 4 + keep, 1, kPi / 2, 0.44, keep, 0, 0, 0, 0), 0);
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), loaded);
        }
    }
}

namespace {

// A root with a round hole near the edge a flange hangs on (the flange as
// wide as the edge, or a tab of 30 without relief slots), its bend radius
// given: the part text.
std::string HoleNearTheBend(double width, double radius) {
    char text[2000];
    std::snprintf(text, sizeof text,
                  "Part { 1\n  2.0\n  0 0 0  0 0 1  1 0 0\n"
                  "  Flange { 1 0\n    0 0 0 1\n    0 0 0 1\n    0\n    Bend { 0 0 0 0 0.44 }\n"
                  "    MultiLoop2d {\n      Loop2d { 0 0\n        Line2d { 0 0 100 0 }\n        Line2d { 100 0 0 60 }\n"
                  "        Line2d { 100 60 -100 0 }\n        Line2d { 0 60 0 -60 }\n      }\n"
                  "      Loop2d { 1 0\n        Arc2d { 93 30 1.5 0 6.283185307179586 }\n      }\n    }\n  }\n"
                  "  Flange { 2 1\n    0 0 0 -1\n    100 %.17g 0 -1\n    1\n    Bend { 1.5707963267948966 0 %.17g 1 0.44 }\n"
                  "    MultiLoop2d {\n      Loop2d { 0 0\n        Line2d { 0 0 40 0 }\n        Line2d { 40 0 0 %.17g }\n"
                  "        Line2d { 40 %.17g -40 0 }\n        Line2d { 0 %.17g 0 %.17g }\n      }\n    }\n  }\n}\n",
                  (60 - width) / 2, radius, width, width, width, -width);
    return text;
}

}  // namespace

// A larger radius whose new near bend line runs through a hole of the
// parent, the outside kept: the hole's two sides go to the flange and the
// bend zone, the flat area is that of the flanges with the new allowance,
// and the refolded part has the root flat up to the new bend zone and the
// flange on its plane.
TEST_F(SheetPartsTest, ANewStripAcrossAHoleKeepsTheMaterialAroundIt) {
    const double t = 2, k = 0.44, rIn = 6, hole = 1.5, tol = 1e-6;
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, HoleNearTheBend(60, 3)), 0);
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.ModifyBend(2, rIn, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0);
    const double so = rIn + t, ba = kPi / 2 * (rIn + k * t);
    const double expected = 6000 - kPi * hole * hole + 60 * (40 - 2 * so + ba);
    EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), 6) << "the near line in two, the far line";
    const foldtest::Box b = foldtest::ModelBox(*part.ModelDb());
    EXPECT_NEAR(b.hi[0] - b.lo[0], 100, tol);
    EXPECT_NEAR(b.hi[1] - b.lo[1], 60, tol);
    EXPECT_NEAR(b.hi[2] - b.lo[2], 40, tol);
    ModelDb& m = *part.ModelDb();
    int root = 0, flange = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m.Count(1)); ++id) {
        Entity3d e;
        if (m.ReadElementEntity3d(&e, id, 0, nullptr) <= 0) continue;
        for (const Point3d* p : {e.StartPoint(), e.EndPoint()}) {
            if (!p) continue;
            if (p->x() < 100 - so - tol) {
                ++root;
                EXPECT_TRUE(std::fabs(p->z()) < tol || std::fabs(p->z() - t) < tol) << p->x() << " " << p->z();
            }
            if (p->z() > so + tol) {
                ++flange;
                EXPECT_TRUE(std::fabs(p->x() - 100) < tol || std::fabs(p->x() - 100 + t) < tol) << p->x() << " " << p->z();
            }
        }
    }
    EXPECT_GT(root, 0);
    EXPECT_GT(flange, 0);
}

namespace {

// A root of 100 x 60 with a flange as wide as its right edge and one round
// hole at (x, 30) of radius r: beside the bend zone, touching its near
// line or straddling it.
PartDef HoleByTheBend(double radius, double x, double r, double width = 60) {
    PartDef p;
    p.t = 2;
    FlangeDef root;
    root.outline = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
    root.holes.push_back({x, 30, r, false, {}});
    p.flanges.push_back(root);
    FlangeDef f;
    f.id = 2;
    f.parent = 1;
    f.p1 = {0, 0};
    f.v1 = {0, -1};
    f.p2 = {100, (60 - width) / 2};
    f.v2 = {0, -1};
    f.angle = kPi / 2;
    f.radius = radius;
    f.width = width;
    f.outline = {{0, 0}, {40, 0}, {40, width}, {0, width}};
    p.flanges.push_back(f);
    char what[120];
    std::snprintf(what, sizeof what, "radius %g, hole at %g of radius %g, flange %g wide", radius, x, r, width);
    p.what = what;
    p.boxKnown = true;
    p.box[0] = 100;
    p.box[1] = 60;
    p.box[2] = 40;
    return p;
}

}  // namespace

// A hole of the root reaching into the bend zone left the root
// untrimmed on load (its material up to the mold line kept beside the
// strip). Seeded holes beside the zone and across its near line: the flat
// keeps the hole's parts on the root and on the strip, its area that of the
// flanges less the whole hole, through the edit, export and reload.
TEST_F(SheetPartsTest, AHoleAcrossTheNearBendLineLoadsWithTheRootTrimmed) {
    const double t = 2, k = 0.44;
    std::mt19937 rng(20261218u);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 12; ++i) {
        const double radius = i % 3 == 0 ? 3 : 6 + 4 * unit(rng);
        const double so = radius + t, ba = kPi / 2 * (radius + k * t);
        const double r = 1 + 2 * unit(rng);
        const double nearLine = 100 - so;
        // Beside the zone (the hole's edge up to 3 short of the near line)
        // or across it, its far side short of the strip's far edge.
        const double x = i % 4 == 0 ? nearLine - r - 3 * unit(rng) - 0.1
                                    : nearLine - r + 0.2 + (std::min(2 * r, std::min(ba, so) - 0.5) - 0.2) * unit(rng);
        if (!CheckCase(i, HoleByTheBend(radius, x, r))) return;
    }
    // The hole's far part so shallow that the refolded bend zone holds it as
    // three chords: the reload fits them back into the arc.
    const PartDef shallow = HoleByTheBend(6.21376, 90.7644, 1.40726);
    Check(shallow, Text(shallow), ExpectedArea(shallow));
}

// A round root hole crossing the near line at a shallow angle, its circle
// starting a fraction of the tolerance off the line: the start lies more
// than twice the tolerance along the circle from where it crosses, so it
// was left where it was and the cut put it on the line square to it. The
// circle restarted there had its radius short by the offset, the hole's
// loop was open by a few ten-thousandths and the flat 0.008 mm2 short (a
// soak part with a tab hole meeting it: 0.0175 too much). The hole mostly
// in the band with a thin cap over the line in the root, or mostly in the
// root with a thin cap in the band; the start either side of the line,
// drawn either way round: each to the flanges' area less the whole hole,
// through the edit, the export and the reload.
TEST_F(SheetPartsTest, ARoundHoleWhoseCircleStartsJustOffTheNearLineWhereItCrossesShallowKeepsItsRadius) {
    const double radius = 5.5, so = radius + 2, nearLine = 100 - so, r = 2.8408559584201978;
    struct Case {
        double cap;     // how far the hole reaches over the line, from the side its centre is on
        double offset;  // the start's distance from the line, positive towards the root's inside
        bool cw;
    } cases[] = {{0.114, 0.00058, false}, {0.114, -0.0006, true},   {0.114, 0.0009, true},
                 {-0.12, 0.0006, false},  {-0.12, -0.00058, false}, {-0.12, -0.0009, true}};
    for (const Case& c : cases) {
        // The centre on the band's side of the line for a cap into the root,
        // on the root's for one into the band.
        const double x = c.cap > 0 ? nearLine - c.cap + r : nearLine - c.cap - r;
        PartDef def = HoleByTheBend(radius, x, r);
        Hole& h = def.flanges[0].holes[0];
        h.cw = c.cw;
        h.start = std::acos((nearLine - c.offset - x) / r);
        def.what += ", its circle starting " + Num(c.offset) + " off the near line" + (c.cw ? ", clockwise" : "");
        if (!CheckCase(static_cast<int>(&c - cases), def)) return;
    }
}

// A tab without relief slots (30 of the root's 60) whose root has a hole
// reaching over the near bend line: the root keeps its material beside the
// tab, gives up only the band under it, and the hole's two parts lie on the
// root and on the strip. It loads, and a larger radius that moves the near
// line over a hole beside the zone (the last one so large that the strip
// turns over) or a smaller one that moves it off a hole is the part loaded
// with that radius. Both used to be refused.
TEST_F(SheetPartsTest, ATabWithoutReliefsOverAHoleOfItsParent) {
    const double t = 2, k = 0.44;
    {
        SCOPED_TRACE("loaded");
        std::mt19937 rng(20261219u);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < 8; ++i) {
            const double radius = i % 2 == 0 ? 3 : 6 + 4 * unit(rng);
            const double so = radius + t, ba = kPi / 2 * (radius + k * t);
            const double r = 1 + 2 * unit(rng);
            const double x = 100 - so - r + 0.2 + (std::min(2 * r, std::min(ba, so) - 0.5) - 0.2) * unit(rng);
            if (!CheckCase(i, HoleByTheBend(radius, x, r, 30))) return;
        }
    }
    struct Case {
        double from, to, x, r;
    } cases[] = {{3, 6, 93, 1.5}, {3, 8, 91.5, 2}, {6, 9, 89, 1.5}, {8, 3, 90, 1.5}, {3, 20, 78, 1.5}};
    for (const Case& c : cases) {
        const PartDef before = HoleByTheBend(c.from, c.x, c.r, 30), after = HoleByTheBend(c.to, c.x, c.r, 30);
        SCOPED_TRACE(before.what + " given radius " + std::to_string(c.to));
        PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
        OperationVisitor op(&edited, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.to, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0);
        const double expected = ExpectedArea(after);
        EXPECT_NEAR(FlatArea(edited.FlatDb()), expected, 1e-6 * expected);
        // Corner for corner outside the hole, whose arcs the edit may split
        // at other points than a load does.
        auto outside = [&](std::vector<std::string> corners) {
            corners.erase(std::remove_if(corners.begin(), corners.end(),
                                         [&](const std::string& p) {
                                             double x = 0, y = 0, z = 0;
                                             std::sscanf(p.c_str(), "%lf %lf %lf", &x, &y, &z);
                                             return std::fabs(y - 30) < c.r + 1e-6;
                                         }),
                          corners.end());
            return corners;
        };
        EXPECT_EQ(outside(Corners3d(*edited.ModelDb())), outside(Corners3d(*made.ModelDb())));
        EXPECT_EQ(ExpectBendLinesMated(edited.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
        ExpectExportedArea(&edited, expected);
    }
}

// A tab without relief slots (30 of the root's 60, from 15 to 45) whose
// root has a hole across the line of its near bend line but beside the tab,
// as another tab's hole on the same edge lies: the hole is the root's
// alone, whole, and the tab takes its notch as if it were not there. The
// load stopped on the check of the cut along the near line, which ran from
// the hole to the root's edge beside the tab; with a second hole across the
// line under the tab it was refused. Areas from the flanges' own numbers.
TEST_F(SheetPartsTest, AHoleAcrossTheNearLineBesideATabIsTheParentsAlone) {
    struct Case {
        double radius;     // of the bend: the near line lies at 100 - radius - 2
        double dx, y, r;   // the hole beside: its centre past the near line, its radius
        bool slot;         // drawn as a slot along the edge, 3r long, in place of a circle
        bool under;        // a second hole across the near line under the tab
    } cases[] = {
        {3, 0.5, 52, 1.5, false, false},  {3, 0.5, 8, 1.5, false, false},   {8, -1, 50, 2, false, false},
        {3, 0.4, 52, 1.2, true, false},   {6, 0.6, 7, 1.5, true, false},    {3, 0.5, 52, 1.5, false, true},
        {3, 0.4, 8, 1.2, true, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        const double nearLine = 100 - (c.radius + 2);
        PartDef p = HoleByTheBend(c.radius, nearLine + 0.6, 1.5, 30);
        if (!c.under) p.flanges[0].holes.clear();
        Hole beside{nearLine + c.dx, c.y, c.r, false, {}};
        if (c.slot) {
            const double x0 = beside.x - c.r, x1 = beside.x + c.r, y0 = c.y - 1.5 * c.r, y1 = c.y + 1.5 * c.r;
            beside.poly = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        }
        p.flanges[0].holes.push_back(beside);
        char what[160];
        std::snprintf(what, sizeof what, "radius %g, a %s of %g at %g across the near line beside the tab%s",
                      c.radius, c.slot ? "slot" : "hole", c.r, c.y, c.under ? ", another under it" : "");
        p.what = what;
        if (!CheckCase(i++, p)) return;
    }
    // Seeded: the bend, the tab's width, the hole's side, gap, size, shape
    // and place across the line, and a hole under the tab or none.
    Gen g(FamilySeed(20261230u));
    for (int n = 0; n < FamilyParts(10); ++n, ++i) {
        const double radius = g.Coin() ? 3 : std::round(g.U(4, 9) * 4) / 4;
        const double nearLine = 100 - (radius + 2), width = std::round(g.U(20, 36));
        PartDef p = HoleByTheBend(radius, nearLine + g.U(0.3, 1), 1.5, width);
        if (g.Coin()) p.flanges[0].holes.clear();
        const bool slot = g.Coin(), past = g.Coin();
        const double r = g.U(1, 2), gap = g.U(1.5, 5), reach = slot ? 1.5 * r : r;
        double dx = g.U(-r + 0.2, r - 0.2);
        if (std::fabs(dx) < 0.05) dx = 0.05;
        const double y = past ? (60 + width) / 2 + gap + reach : (60 - width) / 2 - gap - reach;
        Hole beside{nearLine + dx, y, r, false, {}};
        if (slot)
            beside.poly = {{beside.x - r, y - reach}, {beside.x + r, y - reach}, {beside.x + r, y + reach},
                           {beside.x - r, y + reach}};
        p.flanges[0].holes.push_back(beside);
        p.what = "seeded case " + std::to_string(n) + ": " + p.what + (slot ? ", a slot" : ", a hole") + " beside";
        if (!CheckCase(i, p)) return;
    }
}

// A tab without relief slots over a hole across its near line given a new
// neutral factor, the flange positions kept: the near line moves into the
// parent (a larger factor) or into the strip (a smaller one) by half the
// change of the allowance, the far line into the tab as far, and the flat
// keeps its area, the hole whole (the parent's loss is the strip's gain).
TEST_F(SheetPartsTest, ATabWithoutReliefsOverAHoleTakesANewFactorInPlace) {
    struct Case {
        double x, r, k, radius;
        int keep, code;
    } cases[] = {
        {95, 3, 0.46, 3, 0, 0},   {95, 3, 0.40, 3, 0, 0},   {94, 2, 0.5, 3, 0, 0},
        {96.5, 2.5, 0.48, 3, 0, 0}, {93.5, 2, 0.3, 3, 0, 0},
        // The outside kept, a larger radius: the strip changes its length
        // along a line clear of the hole's part in it (which reaches over
        // its middle), the hole staying whole; the flat is that of the part
        // drawn with the new radius (at a right angle the kept outside
        // moves each setback by the change of the radius). It was refused.
        {96, 2.5, 0.44, 4, 1, 0},
        // The outside kept, a smaller factor: the strip narrows by 0.597
        // about its middle, which the hole's part in it (2.9 deep of 6.09)
        // does not cross, but the narrowing band does; it is taken where
        // the whole band is clear, the hole staying whole. It cut a sliver
        // off the hole.
        {95.4, 2.5, 0.25, 3, 1, 0},
    };
    for (const Case& c : cases) {
        const PartDef before = HoleByTheBend(3, c.x, c.r, 30);
        SCOPED_TRACE(before.what + " given factor " + std::to_string(c.k) + ", radius " + std::to_string(c.radius));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
        PartDef after = HoleByTheBend(c.radius, c.x, c.r, 30);
        after.flanges[1].k = c.k;
        const double expected = ExpectedArea(c.keep ? after : before);
        const int lines = ExpectBendLinesMated(part.FlatDb());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.radius, 1, kPi / 2, c.k, c.keep, 0, 0, 0, 0), c.code);
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
        ExpectExportedArea(&part, expected);
    }
}

// A tab without relief slots given a new factor with the outside kept, its
// radius and angle its own as entered in degrees: the setback worked out
// again differs from the old one by rounding only, which leaves the near
// line where it is. The plate keeps its material beside the tab, the strip
// is the band over the tab's width alone, each record the part's own.
// The rounding put the line a hair into the plate, the look for the band
// it takes landed on the line and found none, and the plate's band beside
// the tab along the whole edge went to the strip (the outline and the total
// area unchanged; another tab's strip on the next edge left unmated).
TEST_F(SheetPartsTest, AKeptSetbackChangedByRoundingLeavesThePlateItsMaterialBesideTheTab) {
    const double t = 1.5, r = 3, W = 100, H = 60, a = 70, w = 20, l = 30;
    struct Case {
        double x0, y0, angle, k0, k1;
    } cases[] = {
        {3.3, 57.3, 75 * kPi / 180, 0.49, 0.26},
        {0, 18, 0.6335545184739416, 0.49, 0.26},
        {0, 18, 0.9512044423369096, 0.26, 0.49},
        {-40, 18, 1.5009831567151235, 0.49, 0.26},
    };
    for (const Case& c : cases) {
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(RootShape(W, H).Outline()));
        p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, l, c.angle, r, c.k0));
        for (Pt& q : p.flanges[0].outline) q = {q.x + c.x0, q.y + c.y0};
        p.flanges[1].p2 = {p.flanges[1].p2.x + c.x0, p.flanges[1].p2.y + c.y0};
        SCOPED_TRACE("the edge at y " + Num(c.y0) + ", angle " + Num(c.angle) + ", factor " + Num(c.k1));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
        const int lines = ExpectBendLinesMated(part.FlatDb());
        const double degrees = c.angle * 180 / kPi;
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, r, 1, degrees * kPi / 180, c.k1, 1, 0, 0, 0, 0), 0) << op.Failure();
        const double setback = (r + t) * std::tan(c.angle / 2), allowance = c.angle * (r + c.k1 * t);
        const double plate = W * H - w * setback, strip = w * allowance, tab = w * (l - setback);
        double got[3] = {-1, -1, -1};
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(part.FlatDb()->Count(4)); ++id) {
            int type = 0;
            {
                FlangeHandle h(part.FlatDb(), id);
                if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
                type = h.Buffer().Type();
            }
            fold_detail::Piece piece;
            if (!fold_detail::ReadPiece(part.FlatDb(), id, &piece)) continue;
            got[id == 1 ? 0 : type == 11 ? 1 : 2] = fold_detail::PieceArea(piece);
        }
        EXPECT_NEAR(got[0], plate, 1e-9 * plate) << "the plate";
        EXPECT_NEAR(got[1], strip, 1e-9 * plate) << "the strip";
        EXPECT_NEAR(got[2], tab, 1e-9 * plate) << "the tab";
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
        ExpectExportedArea(&part, plate + strip + tab);
    }
}

namespace {

// The ends of the 3D elements of one FLANGE record, sorted.
std::vector<std::string> CornersOf(ModelDb& m, std::int32_t record) {
    std::vector<std::string> out;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(m.Count(1)); ++id) {
        Entity3d e;
        if (m.OwningFlange(1, id, nullptr) != record || m.ReadElementEntity3d(&e, id, 0, nullptr) <= 0) continue;
        for (const Point3d* p : {e.StartPoint(), e.EndPoint()}) {
            if (!p) continue;
            char b[120];
            std::snprintf(b, sizeof b, "%.6f %.6f %.6f", p->x() + 0.0, p->y() + 0.0, p->z() + 0.0);
            out.push_back(b);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The BEND record of the 3D model that a change of one bend's radius in
// the text moves: of two loads of the same topology, the only BEND record
// whose elements lie elsewhere (0 when there is not exactly one).
std::int32_t ChangedBendRecord(ModelDb& before, ModelDb& after) {
    if (before.Count(4) != after.Count(4)) return 0;
    std::int32_t found = 0;
    for (std::int32_t r = 2; r <= static_cast<std::int32_t>(before.Count(4)); ++r) {
        FlangeHandle h(&before, r);
        if (h.Id() <= 0 || h.Buffer().Type() != 11) continue;
        h.Release(0);
        if (CornersOf(before, r) == CornersOf(after, r)) continue;
        if (found) return 0;
        found = r;
    }
    return found;
}

}  // namespace

// Generated parts, the last flange's bend given a new radius with the
// outside kept: the part keeps its outside dimensions, its flat area is the
// judge's for the new radius, and it is the part whose text has that radius
// (its 3D corners and mates). The radii move the near line into the
// parent, into the strip, and so far that the strip turns over; the brims
// of hats are bent back. The bend edited is the one the loads of the two
// texts tell apart; a hole the new bend zone would reach is left out (the
// text would draw it on the flat of a bent face).
TEST_F(SheetPartsTest, GeneratedPartsGivenANewRadiusAreThePartsOfIt) {
    Gen g(20261220u);
    int compared = 0, turned = 0, bentBack = 0;
    for (int i = 0; i < 60; ++i) {
        const int kind = g.I(0, 5);
        const PartDef def = kind < 2 ? Plate(g, g.I(1, 4)) : Shape(g, kind - 2);
        if (def.flanges.size() < 2) continue;
        const std::size_t f = def.flanges.size() - 1;
        const FlangeDef& bent = def.flanges[f];
        const double A = std::fabs(bent.angle), t = def.t;
        const double scale[] = {0.5, 1.6, 4};
        PartDef changed = def;
        const double R = std::round(bent.radius * scale[i % 3] * 4) / 4 + (i % 3 == 2 ? 6 : 0);
        changed.flanges[f].radius = R;
        const double so = (R + t) * std::tan(A / 2);
        if (bent.outline[1].x < so + 4 || R == bent.radius) continue;
        bool clear = true;
        for (const Hole& h : bent.holes) clear = clear && h.x - h.r > so + 2;
        if (bent.parent == 1)
            for (const Hole& h : def.flanges[0].holes)
                clear = clear && std::fabs((h.x - bent.p2.x) * bent.v2.y - (h.y - bent.p2.y) * bent.v2.x) - h.r > so + 2;
        if (!clear) continue;
        char what[160];
        std::snprintf(what, sizeof what, " (part %d, flange %d radius %g to %g)", i, bent.id, bent.radius, R);
        SCOPED_TRACE(def.what + what);
        PartModel part(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(changed)), 0);
        const foldtest::Box before = foldtest::ModelBox(*part.ModelDb());
        OperationVisitor op(&part, nullptr);
        const std::int32_t bend = ChangedBendRecord(*part.ModelDb(), *made.ModelDb());
        ASSERT_NE(bend, 0);
        {
            FlangeHandle h(part.ModelDb(), bend);
            double r0 = 0, a0 = 0, k0 = 0;
            h.Buffer().GetBendValues(&r0, &a0, &k0);
            ASSERT_EQ(h.Buffer().Type(), 11) << "record " << bend;
            ASSERT_NEAR(a0, bent.angle, 1e-9) << "record " << bend;
        }
        ASSERT_EQ(op.ModifyBend(bend, R, 1, A, bent.k, 1, 0, 0, 0, 0), 0);
        const double expected = ExpectedArea(changed);
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        const foldtest::Box after = foldtest::ModelBox(*part.ModelDb());
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(after.hi[k] - after.lo[k], before.hi[k] - before.lo[k], 1e-6);
        // The old strip plus the change of the flat length: below zero it
        // turns over.
        const double narrowed = A * (R + bent.k * t) - 2 * std::tan(A / 2) * (R - bent.radius);
        turned += narrowed < 0;
        bentBack += bent.angle < 0;
        ++compared;
        EXPECT_EQ(Corners3d(*part.ModelDb()), Corners3d(*made.ModelDb()));
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
        if (HasFailure()) return;
    }
    EXPECT_GT(compared, 15);
    EXPECT_GT(turned, 3);
    EXPECT_GT(bentBack, 3);
}

// A hat: sides bent up on two opposite edges of the root, each with a brim
// bent back. Either brim given a larger or a smaller radius with the outside
// kept is the part whose text has that radius: the brim starts further out
// (or in) by the change of the radius and the side ends lower (or higher).
// The two chains are alike, so the records of both brims hold the same
// values; the edit reaches the one asked for.
TEST_F(SheetPartsTest, ABrimBentBackGivenANewRadiusIsThePartOfIt) {
    auto hat = [](double t, double r, double k) {
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(Rect(125, 132)));
        auto flange = [&](int id, int parent, Pt p2, Pt v2, double angle, double l) {
            FlangeDef f;
            f.id = id;
            f.parent = parent;
            f.p1 = {0, 0};
            f.v1 = {0, -1};
            f.p2 = p2;
            f.v2 = v2;
            f.angle = angle;
            f.radius = r;
            f.k = k;
            f.width = 132;
            f.outline = Rect(l, 132);
            p.flanges.push_back(f);
        };
        flange(2, 1, {125, 0}, {0, -1}, kPi / 2, 55);
        flange(3, 2, {55, 0}, {0, -1}, -kPi / 2, 22);
        flange(4, 1, {0, 132}, {0, 1}, kPi / 2, 55);
        flange(5, 4, {55, 0}, {0, -1}, -kPi / 2, 31);
        return p;
    };
    struct Case {
        double t, r, k;
        std::size_t brim;
        double to;
    } cases[] = {{3, 4.5, 0.43, 4, 7.25}, {3, 4.5, 0.43, 2, 7.25}, {3, 4.5, 0.43, 4, 2},
                 {1, 0.75, 0.44, 4, 1.25}, {1, 0.75, 0.44, 2, 0.5}};
    for (const Case& c : cases) {
        const PartDef def = hat(c.t, c.r, c.k);
        PartDef changed = def;
        changed.flanges[c.brim].radius = c.to;
        char what[120];
        std::snprintf(what, sizeof what, "t %g, brim %d radius %g to %g", c.t, def.flanges[c.brim].id, c.r, c.to);
        SCOPED_TRACE(what);
        PartModel part(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(changed)), 0);
        const std::int32_t bend = ChangedBendRecord(*part.ModelDb(), *made.ModelDb());
        ASSERT_NE(bend, 0);
        const foldtest::Box before = foldtest::ModelBox(*part.ModelDb());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(bend, c.to, 1, kPi / 2, c.k, 1, 0, 0, 0, 0), 0);
        const double expected = ExpectedArea(changed);
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        const foldtest::Box after = foldtest::ModelBox(*part.ModelDb());
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(after.hi[k] - after.lo[k], before.hi[k] - before.lo[k], 1e-6);
        EXPECT_EQ(Corners3d(*part.ModelDb()), Corners3d(*made.ModelDb()));
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
    }
}

namespace {

// The part turned by `degrees` in its plane about the origin: the root's
// outline and holes, and where its flanges hang on it. Flanges on flanges
// are drawn in their parents' own axes and do not change.
PartDef Turned(PartDef p, double degrees) {
    const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    auto turn = [&](Pt q) { return Pt{c * q.x - s * q.y, s * q.x + c * q.y}; };
    FlangeDef& root = p.flanges.front();
    for (Pt& q : root.outline) q = turn(q);
    for (Hole& h : root.holes) {
        const Pt at = turn({h.x, h.y});
        h.x = at.x;
        h.y = at.y;
        for (Pt& q : h.poly) q = turn(q);
    }
    for (FlangeDef& f : p.flanges)
        if (f.parent == root.id) {
            f.p2 = turn(f.p2);
            f.v2 = turn(f.v2);
        }
    p.boxKnown = false;
    p.what += " turned by " + Num(degrees) + " degrees";
    return p;
}

}  // namespace

// A part turned a little in its plane is the same part: the flanges hang on
// their edges, not on the axes, and unfold to the same area. Turns of a
// thousandth of a degree up to a few degrees used to be dropped as no turn,
// the flange loaded skewed or the part refused.
TEST_F(SheetPartsTest, APartTurnedInItsPlaneUnfoldsAsWhenSquare) {
    const double turns[] = {0.001, -0.001, 0.01, 0.0573, 0.1, -0.5, 0.5, 1, -1, 2, 2.5625, -2.6, 3, 10};
    const PartDef l = HoleByTheBend(3, 50, 4);
    for (double d : turns)
        if (!CheckCase(0, Turned(l, d))) return;
    Gen g(FamilySeed(20261220u));
    for (int i = 0; i < FamilyParts(12); ++i) {
        const int kind = g.I(0, 5);
        PartDef def = kind < 2 ? Plate(g, g.I(1, 4)) : Shape(g, kind - 2);
        const double d = i % 3 == 0 ? g.U(-10, 10) : (g.Coin() ? 1 : -1) * std::pow(10, g.U(-3, 1));
        if (!CheckCase(i, Turned(def, d))) return;
    }
}

namespace {

// A hole of the flange of HoleByTheBend (no hole in the root) whose near
// side lies at x0 of the flange's own axes: round of radius r (either way
// round), a square of side 2r, or a hexagon, drawn either way round.
PartDef FlangeHole(double radius, double width, int shape, bool cw, double x0, double r) {
    PartDef p = HoleByTheBend(radius, 50, 1, width);
    p.flanges[0].holes.clear();
    Hole h{x0 + r, width / 2, r, cw, {}};
    if (shape == 1) h.poly = {{x0, width / 2 - r}, {x0 + 2 * r, width / 2 - r}, {x0 + 2 * r, width / 2 + r}, {x0, width / 2 + r}};
    if (shape == 2)
        for (int i = 0; i < 6; ++i)
            h.poly.push_back({x0 + r + r * std::cos(kPi / 3 * i), width / 2 + r * std::sin(kPi / 3 * i)});
    if (cw) std::reverse(h.poly.begin(), h.poly.end());
    p.flanges[1].holes.push_back(h);
    char what[160];
    std::snprintf(what, sizeof what, "radius %g, flange %g wide, hole shape %d %s from %g of size %g", radius, width,
                  shape, cw ? "clockwise" : "counterclockwise", x0, r);
    p.what = what;
    return p;
}

}  // namespace

// A hole of a flange across its far bend line (the tangent line, at the
// outside setback from its bend edge), drawn either way round, is shared as
// a parent's hole across the near line is: its far part a notch of the
// flange's edge, its near part one of the strip's, the bend lines between
// mated; the flat is that of the flanges less the whole hole, through the
// edit, export and reload. A hole drawn counterclockwise, as
// text parts draw circles, was cut on the wrong side of the line: the two
// pieces overlapped and the export cut the strip.
TEST_F(SheetPartsTest, AFlangesHoleAcrossItsFarBendLineStaysOnTheFlange) {
    std::mt19937 rng(FamilySeed(20261221u));
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < FamilyParts(16); ++i) {
        const double t = 2, radius = i % 4 < 2 ? 3 : 4 + 4 * unit(rng), so = radius + t;
        const double width = i % 2 ? 30 : 60, r = 1.5 + 2 * unit(rng);
        const double ba = kPi / 2 * (radius + 0.44 * t);
        // Across the line, its near part inside the flange and the strip.
        const double x0lo = std::max({0.2, so - 2 * r + 0.2, so - ba + 0.2}), x0hi = so - 0.2;
        double x0 = x0lo + (x0hi - x0lo) * unit(rng);
        // No corner, centre or start of the hole within a hundredth of the
        // far line: closer, it lies on the line under the application's
        // tolerance, a part of another kind.
        for (double off : {0.0, 0.5, 1.0, 1.5, 2.0})
            if (std::fabs(x0 + off * r - so) < 0.01) x0 -= 0.03;
        const PartDef def = FlangeHole(radius, width, i % 3, (i / 2) % 2 == 1, x0, r);
        Check(def, Text(def), ExpectedArea(def));
        if (HasFailure()) {
            std::printf("fails at case %d: %s\n", i, def.what.c_str());
            return;
        }
    }
}

// A round hole of the flange whose centre lies just off its far bend line,
// within a couple of coordinate tolerances (0.001), on the strip's side or
// the flange's: the strip and the flange each hold about half of it, a
// little more or less. The reloaded part's flat made the strip's half,
// which comes back from the bend as chords, an arc centred on the line,
// 0.0014 off the hole's own centre, and counted the difference (0.0098
// mm2) against the hole. Radius 4.75 and thickness 2: the far line at 6.75
// of the flange's axes, the strip 8.844 wide.
TEST_F(SheetPartsTest, AFlangesHoleCentredJustOffItsFarLineKeepsItsCentreThroughReload) {
    const double so = 4.75 + 2, r = 3.5289766165934591;
    for (double sign : {-1.0, 1.0})
        for (bool cw : {true, false})
            for (double off : {0.00139, 0.0011, -0.0012, -0.0019, 0.0005}) {
                PartDef def = FlangeHole(4.75, 60, 0, cw, so - off - r, r);
                def.flanges[1].angle = sign * kPi / 2;
                char what[80];
                std::snprintf(what, sizeof what, ", sign %g, centre %g into the strip", sign, off);
                def.what += what;
                Check(def, Text(def), ExpectedArea(def));
                if (HasFailure()) return;
            }
}

namespace {

// The part with each bend's sign turned now and then, and now and then a
// sharp inside corner (inside radius 0): the flat takes the same outlines
// and, for a radius 0, only the allowance of k times the thickness.
PartDef SignsAndSharpBends(PartDef p, Gen& g) {
    for (FlangeDef& f : p.flanges) {
        if (!f.parent) continue;
        if (g.Coin()) f.angle = -f.angle;
        if (g.I(0, 2) == 0) f.radius = 0;
    }
    p.boxKnown = false;
    p.what += " (signs and radii varied)";
    return p;
}

}  // namespace

// A bend of either sign with inside radius 0 unfolds to its flanges'
// outlines joined by the allowance, on a flange as wide as its edge and on
// a tab. A negative one had its bend lines developed to single points:
// refused as wide as its edge, loaded as a tab without bend lines and
// with no export.
TEST_F(SheetPartsTest, ASharpBendOfEitherSignUnfoldsWithItsBendLines) {
    for (double degrees : {90.0, -90.0, 45.0, -45.0, 135.0, -135.0})
        for (double width : {60.0, 30.0}) {
            PartDef def = HoleByTheBend(0, 50, 4, width);
            def.flanges[1].angle = degrees * kPi / 180;
            def.boxKnown = std::fabs(std::fabs(degrees) - 90) < 1e-9;
            def.what += " at " + Num(degrees) + " degrees";
            // Loaded, exported, given its own bend values again, saved
            // and reloaded.
            Check(def, Text(def), ExpectedArea(def));
            if (HasFailure()) return;
        }
    Gen g(FamilySeed(20261222u));
    for (int i = 0; i < FamilyParts(16); ++i) {
        const int kind = g.I(0, 5);
        const PartDef def = SignsAndSharpBends(kind < 2 ? Plate(g, g.I(1, 6)) : Shape(g, kind - 2), g);
        Check(def, Text(def), ExpectedArea(def));
        if (HasFailure()) {
            std::printf("fails at case %d: %s\n", i, def.what.c_str());
            return;
        }
    }
}

// A flange wider than its parent's edge, running on past one or both of
// the edge's ends, on an edge of a plate (two at most, on opposite edges):
// the flat is a T, the parent giving up its setback over its own edge only,
// through the export and reload. It used to be refused as a file in the
// wrong format. Modify Bend gives such strips their new values: the parts
// past the edge keep a free near edge on the new line (they were refused).
TEST_F(SheetPartsTest, AFlangeWiderThanItsEdgeUnfoldsToAT) {
    auto check = [&](const PartDef& p, const Bending& b) {
        const double expected = ExpectedArea(p);
        CheckLoad(p, expected, true);
        // Every bend given a larger or a smaller radius, the outside kept or
        // not. Each bend's setbacks change by half the change of its
        // allowance, or with the outside kept by tan(A/2)(R - R0): the
        // strip over the flange's width, the parent's setback over its edge.
        for (const double dr : {1.0, -std::min(1.0, b.r / 2)})
            for (int keep : {0, 1}) {
                SCOPED_TRACE("radius " + Num(b.r + dr) + (keep ? ", the outside kept" : ""));
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
                const int lines = ExpectBendLinesMated(part.FlatDb());
                const double A = b.angle, R = b.r + dr;
                const double dBA = A * dr, dTau = keep ? std::tan(A / 2) * dr : dBA / 2;
                double edited = expected;
                for (const FlangeDef& f : p.flanges)
                    if (f.parent) edited += f.width * (dBA - dTau) - f.edge * dTau;
                OperationVisitor op(&part, nullptr);
                ASSERT_EQ(op.ModifyBend(2, R, 1, A, b.k, keep, 1, 0, 0, 0), 0) << p.what << ": " << op.Failure();
                EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-6 * edited) << p.what;
                EXPECT_EQ(FlatFault(part.FlatDb(), edited), "") << p.what;
                EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines) << p.what;
                OperationVisitor exporter(&part, nullptr);
                const std::uint32_t id = exporter.CollectFlatLoops(1, 0, 0, 0);
                ASSERT_NE(id, 0u);
                EXPECT_NEAR(ExportArea(part.FlatDb(), id), edited, 1e-6 * edited) << p.what;
            }
    };
    {
        // A 100 x 60 plate, a flange 10 past one end of its right edge, and
        // one 10 past both ends.
        const Bending b{2, 3, 0.44, kPi / 2};
        for (double before : {0.0, 10.0}) {
            PartDef p;
            p.t = b.t;
            p.flanges.push_back(Root(RootShape(100, 60).Outline()));
            FlangeDef f = OnRootEdge(2, 0, 100, 60, -before, 70 + before, 40, b.angle, b.r, b.k);
            f.edge = 60;
            p.flanges.push_back(f);
            p.what = before > 0 ? "a flange 10 past both ends of its edge" : "a flange 10 past one end of its edge";
            check(p, b);
        }
    }
    {
        // A 103 x 41 plate with a flange 5 past one end of its bottom edge
        // and one 18 past one end of its top edge, bent opposite ways: the
        // plate's flat between the two near lines (17.5) is narrower than
        // the strip plus 3, so the top bend's line of the plate lies within
        // that of the bottom strip's wing, on the plate's own side. The
        // bottom strip's wing kept its old near edge through the edit: the
        // flat 5 times the setback's change off, reported as a success.
        const Bending b{3, 8.75, 0.49, kPi / 2};
        PartDef p;
        p.t = b.t;
        p.flanges.push_back(Root(RootShape(103, 41).Outline()));
        FlangeDef bottom = OnRootEdge(2, 3, 103, 41, -5, 108, 33, b.angle, b.r, b.k);
        bottom.edge = 103;
        FlangeDef top = OnRootEdge(3, 1, 103, 41, 0, 121, 27, -b.angle, b.r, b.k);
        top.edge = 103;
        p.flanges.push_back(bottom);
        p.flanges.push_back(top);
        p.what = "flanges past one end of the bottom and of the top edge of a 103 x 41 plate";
        check(p, b);
        // With the outside kept the flat is that of the part drawn with the
        // new radius.
        for (const double R : {9.75, 7.75}) {
            SCOPED_TRACE("every bend given radius " + Num(R) + ", the outside kept");
            PartDef after = p;
            for (FlangeDef& f : after.flanges)
                if (f.parent) f.radius = R;
            const double expected = ExpectedArea(after);
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
            const int lines = ExpectBendLinesMated(part.FlatDb());
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, R, 1, b.angle, b.k, 1, 1, 0, 0, 0), 0) << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
            ExpectExportedArea(&part, expected);
        }
        if (HasFailure()) return;
    }
    Gen g(FamilySeed(20261223u));
    for (int i = 0; i < FamilyParts(16); ++i) {
        const Bending b = SomeBending(g, i % 2 == 0);
        const double W = std::round(g.U(60, 160)), H = std::round(g.U(40, 120));
        PartDef p;
        p.t = b.t;
        p.flanges.push_back(Root(RootShape(W, H).Outline()));
        const int e = g.I(0, 3);
        const int id = 2;
        for (int side : {e, (e + 2) % 4}) {
            if (side != e && g.Coin()) continue;
            const double len = (side == 0 || side == 2) ? H : W;
            // Past one end, the other or both, by 3 to 20.
            const int ends = g.I(1, 3);
            const double before = ends & 1 ? std::round(g.U(3, 20)) : 0, after = ends & 2 ? std::round(g.U(3, 20)) : 0;
            const double l = std::round(g.U(b.Setback() + 8, b.Setback() + 40));
            FlangeDef f = OnRootEdge(id + static_cast<int>(p.flanges.size()) - 1, side, W, H, -before,
                                     len + before + after, l, (g.Coin() ? 1 : -1) * b.angle, b.r, b.k);
            f.edge = len;
            p.flanges.push_back(f);
        }
        p.what = "wide flanges on a " + Num(W) + " x " + Num(H) + " plate, edge " + std::to_string(e);
        check(p, b);
        if (HasFailure()) {
            std::printf("fails at case %d: %s\n", i, p.what.c_str());
            return;
        }
    }
}

// A flange wider than its edge given new values that move its near line by
// less than the tolerance (a change of radius or angle of a few thousandths
// of a degree's worth), either way: the plate's side at an end of its edge
// ends on the new line, its loop closed. Where the new line lay a hair into
// the plate and the cut had already put a side's end on it, the end was
// moved by the setback's change once more, the plate's loop left open by
// that much (the export, made from the outlines joined, still looked right;
// seen on a generated part, the near line moved 0.00099 into the plate).
TEST_F(SheetPartsTest, AWideFlangesNearLineMovedByLessThanTheToleranceLeavesThePlateClosed) {
    const Bending b{2, 3, 0.44, kPi / 2};
    struct Case {
        const char* what;
        double start, width;
    };
    const Case cases[] = {
        {"a flange 10 past the top end of the left edge", 0, 70},
        {"a flange 10 past the bottom end of the left edge", -10, 70},
        {"a flange 10 past both ends of the left edge", -10, 80},
    };
    for (const Case& c : cases)
        for (double dTau : {0.0009, -0.0009, 0.0004})
            for (int keep : {0, 1}) {
                SCOPED_TRACE(std::string(c.what) + ", setback changed by " + Num(dTau) +
                             (keep ? ", the outside kept" : ""));
                PartDef p;
                p.t = b.t;
                p.flanges.push_back(Root(RootShape(100, 60).Outline()));
                FlangeDef f = OnRootEdge(2, 2, 100, 60, c.start, c.width, 40, b.angle, b.r, b.k);
                f.edge = 60;
                p.flanges.push_back(f);
                const double loaded = ExpectedArea(p);
                // At a right angle the setback changes by half the change of
                // the allowance (pi/2 dR), or with the outside kept by dR.
                const double dR = keep ? dTau : 2 * dTau / (kPi / 2), dBA = kPi / 2 * dR;
                const double edited = loaded + c.width * (dBA - dTau) - f.edge * dTau;
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
                const int lines = ExpectBendLinesMated(part.FlatDb());
                OperationVisitor op(&part, nullptr);
                ASSERT_EQ(op.ModifyBend(2, b.r + dR, 1, b.angle, b.k, keep, 0, 0, 0, 0), 0) << op.Failure();
                EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak) << "a loop left open by the edit";
                EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-6 * edited);
                EXPECT_EQ(FlatFault(part.FlatDb(), edited), "");
                EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
                ExpectExportedArea(&part, edited);
                if (HasFailure()) return;
            }
}

// A hole of the root across a flange's near bend line, on any edge of the
// plate (the bottom one is where the root's outline starts), under a
// flange as wide as the edge or a tab with relief slots beside it, round or
// a polygon, drawn either way round: the hole's near part stays a notch of
// the root's edge, its far part becomes one of the strip's, and the flat is
// that of the flanges less the whole hole, through the edit, export and
// reload. The bottom edge and the relief slots were refused.
TEST_F(SheetPartsTest, ARootHoleAcrossTheNearLineOfAnyFlange) {
    Gen g(FamilySeed(20261224u));
    for (int i = 0; i < FamilyParts(24); ++i) {
        const Bending b = SomeBending(g, true);
        const double so = b.Setback(), ba = kPi / 2 * (b.r + b.k * b.t);
        const double W = std::round(g.U(80, 140)), H = std::round(g.U(60, 100));
        const int e = i % 4;
        const bool tab = i % 8 >= 4;
        RootShape root(W, H);
        const double len = (e == 0 || e == 2) ? H : W;
        const double w = tab ? std::round(g.U(24, len - 30)) : len, a = tab ? std::round(g.U(12, len - w - 12)) : 0;
        const double slot = 1, depth = so + 2;
        if (tab) {
            root.AddNotch(e, a - slot, a, depth);
            root.AddNotch(e, a + w, a + w + slot, depth);
        }
        PartDef p;
        p.t = b.t;
        p.flanges.push_back(Root(root.Outline()));
        p.flanges.push_back(OnRootEdge(2, e, W, H, a, w, std::round(g.U(so + 8, so + 30)), b.angle, b.r, b.k));
        // The hole in the edge's own terms: along the run, and inwards.
        const EdgeRun run = root.Run(e);
        double t0 = 0, t1 = 0;
        root.RunSpan(e, a, a + w, &t0, &t1);
        const double r = g.U(1.5, std::min(4.0, w / 2 - 3));
        const double farMost = std::min(ba, so) - 0.5;
        const double inLo = std::max(so - r + 0.2, so - farMost + r), inHi = so + r - 0.2;
        double in = inLo + (inHi - inLo) * g.U(0, 1);
        const double along = (t0 + t1) / 2;
        // No centre or corner of the hole within a hundredth of the near
        // line: closer, it lies on the line under the application's
        // tolerance, which is a part of another kind.
        for (double din : {0.0, r / 2, -r / 2})
            if (std::fabs(in + din - so) < 0.01) in += 0.03;
        auto at = [&](double dt, double din) {
            return Pt{run.s.x + run.d.x * (along + dt) + run.n.x * (in + din),
                      run.s.y + run.d.y * (along + dt) + run.n.y * (in + din)};
        };
        const Pt c = at(0, 0);
        Hole h{c.x, c.y, r, g.Coin(), {}};
        const int shape = g.I(0, 2);
        if (shape == 1) h.poly = {at(-r, -r), at(r, -r), at(r, r), at(-r, r)};
        // The hexagon stands on a corner inwards, so that it reaches as far
        // across the line as the circle and the square do.
        if (shape == 2)
            for (int k = 0; k < 6; ++k)
                h.poly.push_back(at(r * std::cos(kPi / 3 * k + kPi / 6), r * std::sin(kPi / 3 * k + kPi / 6)));
        // The run goes counterclockwise round the root, its inward normal on
        // its left: these corners run counterclockwise too.
        if (h.cw) std::reverse(h.poly.begin(), h.poly.end());
        p.flanges[0].holes.push_back(h);
        p.what = std::string(tab ? "tab with relief slots" : "flange as wide as the edge") + " on edge " +
                 std::to_string(e) + ", hole shape " + std::to_string(shape) + (h.cw ? " clockwise" : "");
        if (!CheckCase(i, p)) return;
    }
    // The root's run-on beyond the line deeper than the strip is wide (a
    // setback of 5 over an allowance of 4.84): the hexagon's far part, 0.96
    // deep, still goes to the strip. It was refused.
    PartDef deep;
    deep.t = 3;
    deep.flanges.push_back(Root(Rect(124, 77)));
    deep.flanges.push_back(OnRootEdge(2, 0, 124, 77, 0, 77, 15, kPi / 2, 2, 0.36));
    Hole hex{116.84678330266371, 38.5, 3.6, true, {}};
    for (int k = 6; k-- > 0;)
        hex.poly.push_back({hex.x + 3.6 * std::cos(kPi / 3 * k + kPi / 6), hex.y + 3.6 * std::sin(kPi / 3 * k + kPi / 6)});
    deep.flanges[0].holes.push_back(hex);
    deep.what = "hexagon across the near line, the run-on deeper than the strip";
    CheckCase(0, deep);
    // A hexagon whose near part is a sliver 0.09 deep: its far part has
    // five edges, more than the band's sides and far edge, and the strip's
    // new near edge was taken the wrong way round the band. It was refused.
    PartDef sliver;
    sliver.t = 3;
    sliver.flanges.push_back(Root(Rect(88, 74)));
    sliver.flanges.push_back(OnRootEdge(2, 2, 88, 74, 0, 74, 35, kPi / 2, 6.75, 0.4));
    Hole six{6.8385330338989467, 37, 3.4631246572453165, true, {}};
    six.poly = {{3.839379104252223, 35.268437671377342},  {3.8393791042522252, 38.731562328622658},
                {6.8385330338989467, 40.463124657245316}, {9.8376869635456696, 38.731562328622658},
                {9.8376869635456696, 35.268437671377342}, {6.8385330338989467, 33.536875342754684}};
    sliver.flanges[0].holes.push_back(six);
    sliver.what = "hexagon across the near line, its near part a sliver";
    CheckCase(1, sliver);
    // A tab with relief slots over a hexagon lying wholly in the root's
    // run-on beyond the near line, short of it by 0.05: the hexagon is the
    // strip's. The band holding it was dropped with it.
    RootShape slots(105, 83);
    slots.AddNotch(2, 34, 35, 7.5);
    slots.AddNotch(2, 67, 68, 7.5);
    PartDef beyond;
    beyond.t = 2;
    beyond.flanges.push_back(Root(slots.Outline()));
    beyond.flanges.push_back(OnRootEdge(2, 2, 105, 83, 35, 32, 17, kPi / 2, 3.5, 0.42));
    Hole hexagon{3.3829000953276549, 51, 2.3870816771487711, false, {}};
    hexagon.poly = {{3.3829000953276549, 48.612918322851229}, {5.4501734686468559, 49.806459161425614},
                    {5.4501734686468559, 52.193540838574386}, {3.3829000953276553, 53.387081677148771},
                    {1.3156267220084543, 52.193540838574393}, {1.3156267220084525, 49.806459161425614}};
    beyond.flanges[0].holes.push_back(hexagon);
    beyond.what = "tab with relief slots, a hexagon of the root wholly beyond the near line";
    CheckCase(2, beyond);
}

namespace {

// Loads the text, expecting it refused as a part read whole whose flat
// cannot be made; the reader's message.
std::string RefusalOf(const std::string& text, const std::string& what) {
    std::FILE* f = std::tmpfile();
    if (!f) return "no temporary file";
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    PartModel part(nullptr, nullptr);
    int r = 0;
    std::string failure;
    {
        PartTextReader reader(&part);
        r = reader.Load(f);
        failure = reader.Failure();
    }
    std::fclose(f);
    EXPECT_EQ(r, -3) << what;
    EXPECT_EQ(part.ModelDb()->HasRecords(4), 0) << what;
    EXPECT_EQ(part.ModelDb()->HasRecords(1), 0) << what;
    return failure;
}

std::string RefusalOf(const PartDef& def) { return RefusalOf(Text(def), def.what); }

}  // namespace

// Two tabs on edges that meet at a corner, each ending nearer the corner
// than the other's setback: their bend zones would take the same corner of
// the root (an inside radius 7.5 at 106 degrees takes 9.5 of it, 5.5 at
// 149 degrees 7.5), and no flat exists. Refused for that reason, naming
// both; moved 10 apart along the top edge the two load to their area.
TEST_F(SheetPartsTest, TabsWhoseBendZonesMeetAtACornerAreRefusedByName) {
    auto corner = [](double gap) {
        PartDef p;
        p.t = 2;
        p.flanges.push_back(Root(Rect(128, 60)));
        // On the top edge up to gap from the right corner, on the right
        // edge from 0.4 below it.
        p.flanges.push_back(OnRootEdge(2, 1, 128, 60, 6, 122 - gap, 33, -106 * kPi / 180, 7.5, 0.32));
        p.flanges.push_back(OnRootEdge(3, 0, 128, 60, 5, 54.6, 57, -149 * kPi / 180, 5.5, 0.49));
        p.what = "tabs " + Num(gap) + " and 0.4 from a corner";
        return p;
    };
    const std::string failure = RefusalOf(corner(2.2));
    EXPECT_NE(failure.find("flat pattern could not be built: the bend zones of the flanges 2 and 3 would take the "
                           "same material of the flange 1"),
              std::string::npos)
        << failure;
    const PartDef apart = corner(12.2);
    CheckLoad(apart, ExpectedArea(apart), true);
}

// A part read whole whose flat pattern cannot be made (a box whose four
// flanges, each as wide as its edge, would overlap at the corners) is no
// file in the wrong format: the load says the flat pattern could not be
// built and at which flanges, and leaves nothing in the model.
TEST_F(SheetPartsTest, APartThatCannotBeLaidFlatIsRefusedByName) {
    PartDef box;
    box.flanges.push_back(Root(Rect(100, 60)));
    for (int e = 0; e < 4; ++e) {
        const double len = (e == 0 || e == 2) ? 60 : 100;
        box.flanges.push_back(OnRootEdge(e + 2, e, 100, 60, 0, len, 30, kPi / 2, 3, 0.44));
    }
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string text = Text(box);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    PartModel part(nullptr, nullptr);
    int r = 0;
    std::string failure;
    {
        PartTextReader reader(&part);
        r = reader.Load(f);
        failure = reader.Failure();
    }
    std::fclose(f);
    EXPECT_EQ(r, -3);
    EXPECT_NE(failure.find("flat pattern could not be built"), std::string::npos) << failure;
    EXPECT_NE(failure.find("the bend zones of the flanges 2 and 3 would take the same material of the flange 1"),
              std::string::npos)
        << failure;
    EXPECT_EQ(failure.find("format"), std::string::npos) << failure;
    EXPECT_EQ(part.ModelDb()->HasRecords(4), 0);
    EXPECT_EQ(part.ModelDb()->HasRecords(1), 0);
}

// A hat's side between its bend and its brim's, bent back with inside
// radius 8.25 on a 3 thick sheet, needs 11.25 + 11.25 of its length for
// the two bend zones: a side of 22 has none left for its flat, and no flat
// pattern exists. It is refused for that reason, naming the side and its
// brim; a side of 23 loads to the flanges' area.
TEST_F(SheetPartsTest, AFlangeShorterThanItsTwoSetbacksIsRefusedByName) {
    auto hat = [](double side, double brimSign) {
        PartDef p;
        p.t = 3;
        p.flanges.push_back(Root(Rect(79, 99)));
        p.flanges.push_back(OnRootEdge(2, 0, 79, 99, 0, 99, side, kPi / 2, 8.25, 0.36));
        FlangeDef brim = OnRootEdge(3, 0, 79, 99, 0, 99, 24, brimSign * kPi / 2, 8.25, 0.36);
        brim.parent = 2;
        brim.p2 = {side, 0};
        p.flanges.push_back(brim);
        p.what = "hat side " + Num(side) + ", brim bent " + (brimSign < 0 ? "back" : "on");
        return p;
    };
    for (double sign : {-1.0, 1.0}) {
        const PartDef shortSide = hat(22, sign);
        SCOPED_TRACE(shortSide.what);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        const std::string text = Text(shortSide);
        std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
        PartModel part(nullptr, nullptr);
        int r = 0;
        std::string failure;
        {
            PartTextReader reader(&part);
            r = reader.Load(f);
            failure = reader.Failure();
        }
        std::fclose(f);
        EXPECT_EQ(r, -3);
        EXPECT_NE(failure.find("the flange 2 runs 22 between its bend line and that of the flange 3"),
                  std::string::npos)
            << failure;
        EXPECT_NE(failure.find("setbacks (22.5)"), std::string::npos) << failure;
        EXPECT_EQ(part.ModelDb()->HasRecords(4), 0);
        const PartDef room = hat(23, sign);
        CheckLoad(room, ExpectedArea(room), true);
    }
}

// A tab ending g short of a corner of its parent narrower than a right
// angle (cot c of the corner's angle), the bend taking D of the parent:
// the parent's other edge cuts across the bend zone beside the tab's end,
// so the parent gives up only what it holds of the zone, (c D - g)^2 / 2c
// less than the full D over the tab's width, and keeps the sliver of its
// corner beside the tab. Such a tab was refused as a bend line missing the
// flange it lies on. Modify Bend does not reshape it: it refuses by name
// and leaves the part as it was.
TEST_F(SheetPartsTest, ATabBesideASharpCornerOfItsParentUnfolds) {
    struct Case {
        double corner, gap, degrees, radius;
    } cases[] = {{61, 0.31, 90, 3}, {61, 0.31, -117.7, 1.915}, {75, 0.2, 60, 2}, {45, 1, -90, 4}};
    for (const Case& c : cases) {
        const double t = 1, W = 100, H = 60, cot = 1 / std::tan(c.corner * kPi / 180);
        const double angle = c.degrees * kPi / 180, A = std::fabs(angle);
        const double D = (c.radius + t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0);
        ASSERT_GT(cot * D, c.gap) << "the corner's edge must cross the bend zone";
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root({{0, 0}, {W, 0}, {W - H * cot, H}, {0, H}}));
        const double w = 30, a = W - c.gap - w;
        p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, 20, angle, c.radius, 0.44));
        p.what = "tab " + Num(c.gap) + " from a " + Num(c.corner) + " degree corner, bent " + Num(c.degrees);
        const double missing = (cot * D - c.gap) * (cot * D - c.gap) / (2 * cot);
        const double expected = ExpectedArea(p) + missing;
        CheckLoad(p, expected, true);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
        OperationVisitor op(&part, nullptr);
        EXPECT_EQ(op.ModifyBend(2, c.radius + 1, angle <= 0 ? 1 : 0, A, 0.44, 0, 0, 0, 0, 0), 3) << p.what;
        EXPECT_NE(op.Failure().find("a corner of the flange the bend's strip hangs on cuts across the strip"),
                  std::string::npos)
            << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected) << p.what;
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "") << p.what;
        if (HasFailure()) return;
    }
}

namespace {

// A convex root of 5 to 8 corners on a turned ellipse (no corner sharper
// than 40 degrees) with tabs on some of its edges, each kept clear of the
// edge's ends by three of its setbacks and two more (bend zones of tabs on
// edges that meet cannot reach each other), the bend line running against
// the root's counterclockwise outline as on the plates.
PartDef PolygonRoot(Gen& g, const Bending& b) {
    for (;;) {
        const int n = g.I(5, 8);
        const double ax = g.U(50, 90), by = g.U(40, 70), turn = g.U(0, 2 * kPi);
        std::vector<double> at;
        for (int i = 0; i < n; ++i) at.push_back(g.U(0, 2 * kPi));
        std::sort(at.begin(), at.end());
        std::vector<Pt> v;
        for (double a : at) {
            const double x = ax * std::cos(a), y = by * std::sin(a);
            v.push_back({x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn)});
        }
        bool sharp = false;
        for (int i = 0; i < n; ++i) {
            const Pt p = v[(i + n - 1) % n], q = v[i], r = v[(i + 1) % n];
            const double ux = p.x - q.x, uy = p.y - q.y, wx = r.x - q.x, wy = r.y - q.y;
            const double angle = std::acos((ux * wx + uy * wy) / std::hypot(ux, uy) / std::hypot(wx, wy));
            sharp = sharp || angle < 40 * kPi / 180 || std::hypot(wx, wy) < 1;
        }
        if (sharp) continue;
        PartDef p;
        p.t = b.t;
        p.flanges.push_back(Root(v));
        const double D = b.Setback(), margin = 3 * D + 2;
        int id = 2;
        for (int i = 0; i < n; ++i) {
            const Pt s = v[i], e = v[(i + 1) % n];
            const double len = std::hypot(e.x - s.x, e.y - s.y);
            if (len < 2 * margin + 8 || !g.Coin()) continue;
            const Pt d{(e.x - s.x) / len, (e.y - s.y) / len};
            const double w = g.U(6, len - 2 * margin), a = g.U(margin, len - margin - w);
            FlangeDef f;
            f.id = id++;
            f.parent = 1;
            f.p1 = {0, 0};
            f.v1 = {0, -1};
            f.p2 = {s.x + d.x * a, s.y + d.y * a};
            f.v2 = {-d.x, -d.y};
            f.angle = (g.Coin() ? 1 : -1) * b.angle;
            f.radius = b.r;
            f.k = b.k;
            f.outline = Rect(std::round(g.U(D + 6, D + 40)), w);
            f.width = w;
            // The tab's bend zone clear of the root's other edges by more
            // than another zone's depth: a root too thin for two zones
            // across it is refused by name, a part of another kind.
            bool clear = true;
            const Pt in{-d.y, d.x};
            for (double along : {a, a + w}) {
                const Pt q{s.x + d.x * along + in.x * D, s.y + d.y * along + in.y * D};
                for (int j = 0; j < n; ++j) {
                    if (j == i) continue;
                    const Pt s1 = v[j], e1 = v[(j + 1) % n];
                    const double l1 = std::hypot(e1.x - s1.x, e1.y - s1.y);
                    const double inward = ((e1.x - s1.x) * (q.y - s1.y) - (e1.y - s1.y) * (q.x - s1.x)) / l1;
                    clear = clear && inward > D + 1;
                }
            }
            if (clear) p.flanges.push_back(f);
        }
        if (p.flanges.size() < 2) continue;
        p.what = "polygon root of " + std::to_string(n) + " corners, " + std::to_string(p.flanges.size() - 1) + " tabs";
        return p;
    }
}

// The depth of a point into the root from a tab's bend line, and where
// along the tab it lies (0 to its width).
void TabCoordinates(const FlangeDef& f, Pt q, double* depth, double* along) {
    const double dx = q.x - f.p2.x, dy = q.y - f.p2.y;
    *along = -(f.v2.x * dx + f.v2.y * dy);
    // The root lies on the left of its counterclockwise run, -v2.
    *depth = -f.v2.x * dy + f.v2.y * dx;
}

// The band of the root a tab's bend takes: its edge on the bend line, as
// deep into the root as the setback, run counterclockwise.
std::vector<Pt> BendBandOf(const FlangeDef& f, double setback) {
    auto at = [&](double along, double depth) {
        return Pt{f.p2.x - f.v2.x * along + f.v2.y * depth, f.p2.y - f.v2.y * along - f.v2.x * depth};
    };
    std::vector<Pt> band = {at(0, 0), at(f.width, 0), at(f.width, setback), at(0, setback)};
    double a = 0;
    for (std::size_t i = 0; i < band.size(); ++i) {
        const Pt u = band[i], v = band[(i + 1) % band.size()];
        a += u.x * v.y - v.x * u.y;
    }
    if (a < 0) std::reverse(band.begin(), band.end());
    return band;
}

// The area two convex counterclockwise polygons share: the one clipped by
// each edge of the other in turn.
double SharedArea(const std::vector<Pt>& p, const std::vector<Pt>& q) {
    std::vector<Pt> out = p;
    for (std::size_t i = 0; i < q.size() && !out.empty(); ++i) {
        const Pt a = q[i], b = q[(i + 1) % q.size()];
        auto side = [&](Pt x) { return (b.x - a.x) * (x.y - a.y) - (b.y - a.y) * (x.x - a.x); };
        std::vector<Pt> in = std::move(out);
        out.clear();
        for (std::size_t k = 0; k < in.size(); ++k) {
            const Pt u = in[k], v = in[(k + 1) % in.size()];
            const double su = side(u), sv = side(v);
            if (su >= 0) out.push_back(u);
            if ((su >= 0) != (sv >= 0)) {
                const double r = su / (su - sv);
                out.push_back({u.x + (v.x - u.x) * r, u.y + (v.y - u.y) * r});
            }
        }
    }
    double a = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Pt u = out[i], v = out[(i + 1) % out.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::fabs(a) / 2;
}

}  // namespace

// Generated convex polygon roots, turned at random, with tabs of either
// sign on their edges: each loads to the flanges' area (load, edit with its
// own values, export, reload). Then the first tab's bend is given a larger
// inside radius with the outside kept, its bend zone reaching into the root
// by the change, where a hole is drawn across or just inside the new near
// line: the edit gives the part whose text has the new radius, the hole cut
// by the new line.
TEST_F(SheetPartsTest, PolygonRootsAndEditsThatMoveTheNearLineAcrossAHole) {
    Gen g(FamilySeed(20261225u));
    int edited = 0;
    for (int i = 0; i < FamilyParts(16); ++i) {
        const Bending b = SomeBending(g, g.Coin());
        PartDef p = PolygonRoot(g, b);
        p.what += " (case " + std::to_string(i) + ")";
        const FlangeDef tab = p.flanges[1];
        const double A = std::fabs(tab.angle), t = p.t;
        const double R = tab.radius + std::round(g.U(1, 4) * 4) / 4;
        const double D = (tab.radius + t) * std::tan(A / 2), Dn = (R + t) * std::tan(A / 2);
        // A hole by the middle of the tab: crossed by the new near line
        // (its centre at the new depth), or just inside it.
        const double r = std::min(g.U(0.6, 2.5), tab.width / 2 - 1.5);
        const bool across = g.Coin();
        double depth = across ? Dn + g.U(-0.4, 0.4) * r : Dn + r + 0.3;
        if (depth - r < D + 0.3) continue;  // the old near line stays clear of it
        // Nor do the circle's centre and its start (on the root's x axis)
        // lie within a hundredth of the new near line: closer, they lie on
        // the line under the application's tolerance, a part of another kind.
        for (double off : {0.0, r * tab.v2.y})
            if (std::fabs(depth + off - Dn) < 0.01) depth += 0.03;
        const double along = tab.width / 2;
        const Pt c{tab.p2.x - tab.v2.x * along + tab.v2.y * depth, tab.p2.y - tab.v2.y * along - tab.v2.x * depth};
        double dd = 0, aa = 0;
        TabCoordinates(tab, c, &dd, &aa);
        ASSERT_NEAR(dd, depth, 1e-9);
        ASSERT_NEAR(aa, along, 1e-9);
        // The hole and the new bend zone inside the root, clear of its other
        // edges (a narrow root has no room for them).
        {
            const std::vector<Pt>& v = p.flanges[0].outline;
            auto clearance = [&](Pt q) {
                double best = 1e300;
                for (std::size_t k = 0; k < v.size(); ++k) {
                    const Pt s0 = v[k], e0 = v[(k + 1) % v.size()];
                    const double len = std::hypot(e0.x - s0.x, e0.y - s0.y);
                    const double inward = ((e0.x - s0.x) * (q.y - s0.y) - (e0.y - s0.y) * (q.x - s0.x)) / len;
                    const double dx = q.x - tab.p2.x, dy = q.y - tab.p2.y;
                    if (std::fabs(dx * tab.v2.y - dy * tab.v2.x) < 1e-9 &&
                        std::fabs((e0.x - s0.x) / len + tab.v2.x) < 1e-9 &&
                        std::fabs((e0.y - s0.y) / len + tab.v2.y) < 1e-9)
                        continue;  // the tab's own edge
                    best = std::min(best, inward);
                }
                return best;
            };
            const double far = Dn + 2 * r + 2;
            const Pt corners[] = {
                c,
                {tab.p2.x + tab.v2.y * far, tab.p2.y - tab.v2.x * far},
                {tab.p2.x - tab.v2.x * tab.width + tab.v2.y * far, tab.p2.y - tab.v2.y * tab.width - tab.v2.x * far}};
            bool room = clearance(corners[0]) > r + 1;
            for (int k = 1; k < 3; ++k) room = room && clearance(corners[k]) > 1;
            if (!room) continue;
        }
        p.flanges[0].holes.push_back({c.x, c.y, r, g.Coin(), {}});
        if (!CheckCase(i, p)) return;
        PartDef changed = p;
        changed.flanges[1].radius = R;
        // The larger radius's bend zone reaching into another tab's (tabs on
        // two edges converging on the root's far side): no flat exists, and
        // the edit is refused with the part left as it was. The bend is the
        // one a hundredth more radius in the text moves.
        bool meets = false;
        for (std::size_t k = 2; k < p.flanges.size(); ++k) {
            const FlangeDef& o = p.flanges[k];
            if (o.parent != p.flanges[0].id) continue;
            const double Ao = std::fabs(o.angle);
            const double So = (o.radius + t) * (Ao <= kPi / 2 ? std::tan(Ao / 2) : 1.0);
            meets = meets || SharedArea(BendBandOf(tab, Dn), BendBandOf(o, So)) > 1e-6;
        }
        if (meets) {
            PartDef nudged = p;
            nudged.flanges[1].radius += 0.01;
            PartModel part(nullptr, nullptr), moved(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
            ASSERT_EQ(foldtest::LoadPartText(moved, Text(nudged)), 0) << Text(nudged);
            const std::int32_t bend = ChangedBendRecord(*part.ModelDb(), *moved.ModelDb());
            ASSERT_NE(bend, 0);
            const double before = FlatArea(part.FlatDb());
            OperationVisitor op(&part, nullptr);
            EXPECT_NE(op.ModifyBend(bend, R, 1, A, tab.k, 1, 0, 0, 0, 0), 0) << Text(p);
            EXPECT_NEAR(FlatArea(part.FlatDb()), before, 1e-9 * before) << Text(p);
            if (HasFailure()) {
                std::printf("fails at case %d: %s\n", i, p.what.c_str());
                return;
            }
            continue;
        }
        PartModel part(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(changed)), 0) << Text(changed);
        const double expected = ExpectedArea(changed);
        // The judge's part as a text loads to the judge's area.
        EXPECT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected) << Text(changed);
        // The bend edited is the one the loads of the two texts tell apart.
        const std::int32_t bend = ChangedBendRecord(*part.ModelDb(), *made.ModelDb());
        ASSERT_NE(bend, 0);
        OperationVisitor op(&part, nullptr);
        const int code = op.ModifyBend(bend, R, 1, A, tab.k, 1, 0, 0, 0, 0);
        SCOPED_TRACE(p.what + (across ? ", hole across the new near line" : ", hole inside it"));
        ASSERT_EQ(code, 0) << op.Failure() << "\nbend " << bend << " given inside radius " << Num(R) << "\n" << Text(p);
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected) << Text(p) << Text(changed);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        ExpectBendLinesMated(part.FlatDb());
        ++edited;
        if (HasFailure()) {
            std::printf("fails at case %d: %s\n", i, p.what.c_str());
            return;
        }
    }
    EXPECT_GT(edited, FamilyParts(16) / 3);
}

// Modify Bend over a hole's part in the strip. A new bend line across it
// (the hole reaching past the line) crosses its arc twice, and the cut must
// hand each side its own part of the strip, not both the whole of it; a
// change of the strip's length must not pull that part apart.
// The expected areas are those of a flat built from the flanges alone with
// the new values (the outside kept: the setback grows by tan(A/2) of the
// change of radius up to a right angle, by the change itself beyond it).
TEST_F(SheetPartsTest, ANewBendLineAcrossAHolesPartInTheStrip) {
    struct Case {
        const char* what;
        const char* text;
        std::int32_t bend;
        double radius, degrees, factor;
        int keep;
        double loaded, edited;
    } cases[] = {
        {"a tab on a turned root over a hole across its near line, the outside kept, a larger radius",
         R"(Part { 1
  3.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 16.272894027680945 -26.73088955880165 -30.18678370173992 -11.851706903663015 }
        Line2d { -13.913889674058977 -38.582596462464664 -51.05330225539144 -117.05452837062433 }
        Line2d { -64.96719192945042 -155.637124833089 12.075744547752727 -30.75741677241541 }
        Line2d { -52.891447381697695 -186.3945416055044 92.24321208326549 -40.23185307777436 }
        Line2d { 39.351764701567795 -226.62639468327876 64.09716323980956 146.96136942127956 }
        Line2d { 103.44892794137735 -79.6650252619992 -7.064471385178621 17.99349843908199 }
        Line2d { 96.38445655619873 -61.671526822917215 -80.11156252851778 34.940637264115566 }
      }
      Loop2d { 1 0
        Arc2d { -16.292066578109708 -190.90539277274928 3.189189029533555 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    -38.156218655595524 -192.82130780094883 -0.9166112318012061 0.39977975153311057
    1
    Bend { 1.9929927329245076 0 10.0 0 0.32 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 36.824416922275326 0.0 }
        Line2d { 36.824416922275326 0.0 0.0 42.41424242553752 }
        Line2d { 36.824416922275326 42.41424242553752 -36.824416922275326 0.0 }
        Line2d { 0.0 42.41424242553752 0.0 -42.41424242553752 }
      }
    }
  }
}
)",
         2, 6.41, 135.4568, 0.35, 1, 22301.206382857, 22426.432941331},
        // The strip narrows where a hole across the far line reaches over its
        // middle: the hole's part in the strip moves with the tab, the hole
        // stays round.
        {"a tab with a hole across its far line, the outside kept, a smaller radius",
         R"(Part { 1
  3.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 7.16987279614542 -0.8797876853272095 9.704794168868801 22.953945199824418 }
        Line2d { 16.87466696501422 22.07415751449721 -28.023402423913197 69.07680302294628 }
        Line2d { -11.148735458898976 91.1509605374435 -20.62411198759795 8.7197542737389 }
        Line2d { -31.772847446496925 99.8707148111824 -109.49905003865395 -44.422089760727424 }
        Line2d { -141.27189748515087 55.44862505045497 34.32800269905189 -84.61744383294813 }
        Line2d { -106.94389478609898 -29.168818782493155 21.732816102281816 -9.18850790774458 }
        Line2d { -85.21107868381716 -38.357326690237734 92.38095147996259 37.477539004910525 }
      }
      Loop2d { 1 0
        Arc2d { -50.32913058561475 28.591217822217136 11.206250673317248 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    7.93720556220717 44.10471795494061 0.3759273777437086 -0.9266491281292715
    1
    Bend { 1.5707963267948966 0 1.5 1 0.4 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 28.024637076152285 0.0 }
        Line2d { 28.024637076152285 0.0 0.0 41.704129552342806 }
        Line2d { 28.024637076152285 41.704129552342806 -28.024637076152285 0.0 }
        Line2d { 0.0 41.704129552342806 0.0 -41.704129552342806 }
      }
      Loop2d { 1 0
        Arc2d { 5.158151480762957 5.474233083997181 2.940536292506089 0.0 6.283185307179586 }
      }
    }
  }
}
)",
         2, 0.48, 90.0, 0.4, 1, 14600.799107396, 14619.056664300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, c.text), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.loaded, 1e-6 * c.loaded);
        const int lines = ExpectBendLinesMated(part.FlatDb());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(c.bend, c.radius, 1, c.degrees * kPi / 180, c.factor, c.keep, 0, 0, 0, 0), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.edited, 1e-6 * c.edited);
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
        ExpectExportedArea(&part, c.edited);
    }
}

// A tapering tab's bend given a radius whose band reaches past the tab's
// straight stub: its new far line crosses the taper's slanted sides. The
// strip is laid whole over the tab's edge up to that line and the tab keeps
// what lies past it, alone or with the plate's other bend (reshaped first
// or after it): the flat of the part drawn with the new values, the tab
// giving up to the zone only what its outline holds short of the far line
// (less than its width times the setback, by the taper's corners there).
// A smaller radius keeps the band in the stub and gives the flat of the
// kept outside: past a right angle each setback is the outside radius, so
// it grows by R - R0 (1.49 moves the far line 1.49 into the tab's 2 of
// stub; taken as tan(A/2)(R - R0) it was 3.43 and refused).
TEST_F(SheetPartsTest, ABendWhoseNewBandReachesItsTaperingTabsSlantedSides) {
    const double t = 1.5, A = 150 * kPi / 180, k = 0.32, W = 100, H = 80;
    const double w = 40, stub = 3.5, l = 40;
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(RootShape(W, H).Outline()));
    FlangeDef taper = OnRootEdge(2, 3, W, H, 30, w, l, A, 0, k);
    taper.outline = {{0, 0}, {stub, 0}, {l, 4}, {l, w - 4}, {stub, w}, {0, w}};
    p.flanges.push_back(taper);
    p.flanges.push_back(OnRootEdge(3, 1, W, H, 50, 30, 20, A, 0, k));
    p.what = "a plate with a rectangular and a tapering tab bent 150 degrees sharp";
    const double expected = ExpectedArea(p);
    // Setback beyond a right angle: the outside radius.
    const double tauOld = t, baOld = A * (0 + k * t);
    for (std::int32_t bend : {2, 4})
        for (int others : {0, 1}) {
            // Bend 4 is the tapering tab's; bend 2, the rectangular tab's.
            if (bend == 2 && !others) continue;
            SCOPED_TRACE("bend " + std::to_string(bend) + (others ? " and the other" : ""));
            // The far line moves 2.5 past the old one, 2 of stub.
            const double R = 2.5, An = 133 * kPi / 180, kn = 0.38, tauNew = R + t;
            PartDef after = p;
            for (std::size_t i = 1; i < after.flanges.size(); ++i)
                if (i == 1 || others) {
                    after.flanges[i].radius = R;
                    after.flanges[i].angle = An;
                    after.flanges[i].k = kn;
                }
            const double inZone = PolygonArea(taper.outline) - OutlineAreaPast(taper.outline, tauNew);
            const double edited = ExpectedArea(after) + w * tauNew - inZone;
            PartModel part(nullptr, nullptr), made(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
            ASSERT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
            ASSERT_NEAR(FlatArea(made.FlatDb()), edited, 1e-6 * edited) << "the part drawn with the new values";
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(bend, R, 1, An, kn, 1, others, 0, 0, 0), 0) << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-6 * edited);
            EXPECT_EQ(FlatFault(part.FlatDb(), edited), "");
            EXPECT_EQ(SheetPartsTest::StrayFlanges(part.FlatDb()), 0);
            EXPECT_EQ(Corners3d(*part.ModelDb()), Corners3d(*made.ModelDb()));
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
            ExpectExportedArea(&part, edited);
            PartModel copy(nullptr, nullptr);
            ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, t, copy));
            OperationVisitor again(&copy, nullptr);
            ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
            EXPECT_NEAR(FlatArea(copy.FlatDb()), edited, 1e-6 * edited) << "after reload";
        }
    for (double R : {0.5, 1.49}) {
        SCOPED_TRACE("inside radius " + std::to_string(R));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
        const int lines = ExpectBendLinesMated(part.FlatDb());
        const double An = 133 * kPi / 180, kn = 0.38;
        const double tauNew = tauOld + R, baNew = An * (R + kn * t);
        const double edited = expected + w * ((baNew - 2 * tauNew) - (baOld - 2 * tauOld));
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(4, R, 1, An, kn, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-6 * edited);
        EXPECT_EQ(FlatFault(part.FlatDb(), edited), "");
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
    }
}

// Modify Bend on parts with holes by their bend lines, against the flat of
// the flanges with the new values (holes at their place on the flat):
// a factor a little larger, so that the near line moves into the parent by
// less than the depth at which its material beside the strip is looked
// for (the strip still meets the parent in a notch, where it was cut along
// the whole edge, running round the hole); and a larger radius with the
// outside kept, narrowing a strip whose near edge holds most of a hole of
// the parent (no clear band of the strip is as wide as the narrowing: the
// child gives up its plain edge band instead); and a flange as wide as
// its edge whose parent runs on past an open corner beside it, over a hole
// across the near line (the band is cut off the parent in pieces round the
// hole, the strip's length changed along a line clear of it). Each used to
// be refused.
TEST_F(SheetPartsTest, EditsBesideHolesInTheStrip) {
    struct Case {
        const char* file;
        std::int32_t bend;
        double radius, degrees, factor;
        int keep;
        double loaded, edited;
        int lineChange;  // the new near line passing a hole it crossed: one line each side for two
    } cases[] = {
        {"tab_by_a_hole_near_its_end.3d", 2, 0.25, 90, 0.4923, 0, 17835.858674518, 17835.858674518, 0},
        {"tabs_with_holes_across_their_far_lines.3d", 4, 1.25, 90, 0.3223, 0, 11387.623278332, 11387.623278332, 0},
        {"flange_over_a_hole_deep_in_its_strip.3d", 2, 1.59, 128.4540710763689, 0.38, 1, 15693.435720078,
         15710.050184714, 0},
        {"flange_with_a_hole_by_an_open_corner.3d", 2, 2.87, 104.53788177774436, 0.44, 1, 34642.822777572,
         34810.486704441, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CheckFileEdit(c.file, c.bend, c.radius, c.degrees, c.factor, c.keep, 0, c.loaded, c.edited, &c.lineChange);
    }
}

// The outside kept, a tab by a hole near its end given a radius of 6: its
// strip would narrow past nothing and is laid anew, and the parent's edge
// under the new near line is opened by the hole: the parent joined with its
// part of the old strip makes the hole whole again, and the new strip takes
// the hole's part beyond the new near line. The flat built with shapely for
// the part drawn with the new values (17759.5994 at factor 0.47, 17752.8896
// at 0.4), the hole now wholly in the strip: two bend lines fewer. It was
// refused, and before that stopped on the fold check.
TEST_F(SheetPartsTest, ATabByAHoleNearItsEndIsLaidAnewAtItsNewRadius) {
    for (const auto& [k, edited] : {std::pair{0.47, 17759.5994}, std::pair{0.4, 17752.8896}}) {
        SCOPED_TRACE("factor " + std::to_string(k));
        const std::string text = DataFile("tab_by_a_hole_near_its_end.3d");
        ASSERT_FALSE(text.empty());
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        const double loaded = 17835.858674518;
        ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        const int lines = ExpectBendLinesMated(part.FlatDb());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 6, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-6 * edited);
        EXPECT_EQ(FlatFault(part.FlatDb(), edited), "");
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines - 2);
        ExpectExportedArea(&part, edited);
    }
}

// Edits whose new near line runs into the parent across a hole of the
// parent already opened onto its edge under the strip: the band the strip
// takes holds the hole's part, so the parent's edge is crossed again and
// again along the new line. A cut of the parent along that line paired the
// crossings wrongly (twice the material, stopped by the fold result check);
// these keep to the judge's flat, the hole's part going with the band.
TEST_F(SheetPartsTest, ANearLineMovedAcrossAHoleOpenedOntoTheParentsEdge) {
    struct Case {
        const char* file;
        std::int32_t bend;
        double radius, degrees, factor;
        int others;
        double loaded, edited;
        int lineChange;  // a near line moved off a hole it crossed: one line where there were two
    } cases[] = {
        // A new factor only, and a new radius and angle.
        {"flange_as_wide_as_its_edge_over_an_opened_hole.3d", 2, 4.75, 59.99262931117357, 0.5023, 0,
         12912.187920226, 12912.187920226, 0},
        {"flange_as_wide_as_its_edge_over_an_opened_hole.3d", 2, 5.82, 49.079077789944456, 0.47, 0,
         12912.187920226, 12912.187920226, 0},
        // Every bend given the new values.
        {"tabs_over_holes_and_slots_across_their_near_lines.3d", 6, 3.07, 53.50513144299078, 0.36, 1,
         20273.515601893, 20273.515601893, -2},
        {"tabs_over_holes_by_the_roots_corners.3d", 2, 1.78, 107.88080655476718, 0.44, 0, 17401.587734935,
         17401.587734935, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " radius " + std::to_string(c.radius));
        CheckFileEdit(c.file, c.bend, c.radius, c.degrees, c.factor, 0, c.others, c.loaded, c.edited, &c.lineChange);
    }
}

// A tab bent 130 degrees with a hole across its far line reaching over the
// strip's middle, given a larger radius and a smaller angle with the
// outside kept: the strip narrows by more than its part clear of the hole
// while the near line moves into the root. The root's band up to the new
// line joins the strip first, the narrowing is taken where the joined band
// is clear, and the hole, now wholly in the bend zone, stays whole: the flat
// changes by the width times the change of the flat length, whether the
// tab is narrower than its edge or as wide. A narrowing with no such band
// (the near line staying, the hole's part so deep that it runs right
// across the narrowed strip into the root) gives the flat of the part drawn
// with the new values: the hole cut out of all three flanges, the flanges'
// own area less the whole hole, the strip parted (a line more each side of
// the hole on either bend line). Both used to cut a sliver off the hole,
// reported as done.
TEST_F(SheetPartsTest, AStripNarrowingPastAHolesPartTakesTheParentsBandFirst) {
    const double t = 2, A0 = 130 * kPi / 180, R0 = 0.75, k0 = 0.43;
    struct Case {
        double width, x0, r, R, degrees, k;
        int code;
        double drawn;  // the flat of the part drawn with the new values, 0 where the formula gives it
    } cases[] = {
        {30, 0.35, 1.6, 1.89, 107.13, 0.26, 0, 0},
        {60, 0.35, 1.6, 1.89, 107.13, 0.26, 0, 0},
        {30, 0.05, 1.6, 0.75, 90, 0.43, 0, 7102.826985391},
    };
    for (const Case& c : cases) {
        PartDef def = FlangeHole(R0, c.width, 0, false, c.x0, c.r);
        def.flanges[1].angle = A0;
        def.flanges[1].k = k0;
        def.boxKnown = false;
        SCOPED_TRACE(def.what + ", given radius " + std::to_string(c.R) + " and angle " + std::to_string(c.degrees));
        const double loaded = ExpectedArea(def);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        const int lines = ExpectBendLinesMated(part.FlatDb());
        const double An = c.degrees * kPi / 180;
        // Past a right angle the setback is the outside radius: it moves
        // with the radius.
        const double shift = An * (c.R + c.k * t) - A0 * (R0 + k0 * t) - 2 * (c.R - R0);
        const double expected = c.code ? loaded : c.drawn > 0 ? c.drawn : loaded + c.width * shift;
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.R, 1, An, c.k, 1, 0, 0, 0, 0), c.code) << op.Failure();
        if (c.code) {
            EXPECT_NE(op.Failure().find("narrows across the part of a hole"), std::string::npos) << op.Failure();
        }
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        // The hole no longer reaches the far line: one line on each side
        // where the hole split it in two. Run right across the strip, it
        // parts the near line as well.
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), c.code ? lines : c.drawn > 0 ? lines + 2 : lines - 2);
        ExpectExportedArea(&part, expected);
    }
}

// The outside kept while the radius grows from 0.5 to about 5.5: the strip
// would narrow to less than 0.04 before the flanges' bands join it, two
// slivers its cuts cannot tell from its edges. It is laid at its new width
// as a strip turned over is, and the flat is that of the part drawn with the
// new radius (at a right angle the kept outside moves each setback by the
// change of the radius), for a tab and a flange as wide as its edge. Both
// were refused with "decrease the coordinate tolerance".
TEST_F(SheetPartsTest, AStripNarrowedToASliverIsLaidAtItsNewWidth) {
    for (double width : {30.0, 60.0})
        for (double R : {5.45, 5.47, 5.5, 5.52}) {
            const PartDef before = HoleByTheBend(0.5, 50, 1, width), after = HoleByTheBend(R, 50, 1, width);
            SCOPED_TRACE(before.what + " given radius " + std::to_string(R));
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
            const int lines = ExpectBendLinesMated(part.FlatDb());
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, R, 1, kPi / 2, 0.44, 1, 0, 0, 0, 0), 0) << op.Failure();
            const double expected = ExpectedArea(after);
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
            ExpectExportedArea(&part, expected);
        }
}

// A rectangular hole of the root across the near line whose part in the
// strip ends 0.008 short of where a narrowing about the strip's middle
// would cut (a smaller factor with the outside kept): the cut would run
// along the hole's edge there and could not be told from it, so the
// narrowing is taken where its cuts keep clear of the hole, and the flat
// is that of the part drawn with the new factor, for a tab and a flange as
// wide as its edge. It was refused with "decrease the coordinate tolerance".
TEST_F(SheetPartsTest, ANarrowingCutsClearOfAHolesEdgeInTheStrip) {
    const double t = 2, R = 3, k0 = 0.44, k = 0.30;
    const double ba = kPi / 2 * (R + k0 * t), shift = kPi / 2 * (k - k0) * t;
    // The hole's far side: 0.008 short of the narrowing band's near cut.
    const double depth = ba / 2 + shift / 2 - 0.008, nearLine = 100 - (R + t);
    for (double width : {30.0, 60.0}) {
        PartDef before = HoleByTheBend(R, 50, 1, width);
        before.flanges[0].holes = {{0, 0, 0, false, {{nearLine - 2, 26}, {nearLine + depth, 26}, {nearLine + depth, 34}, {nearLine - 2, 34}}}};
        PartDef after = before;
        after.flanges[1].k = k;
        SCOPED_TRACE(before.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(before), 1e-6 * ExpectedArea(before));
        const int lines = ExpectBendLinesMated(part.FlatDb());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, R, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
        const double expected = ExpectedArea(after);
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
        ExpectExportedArea(&part, expected);
    }
}

// Modify Bend moving the near line across a root hole that crosses the old
// one: the new line crosses twice the arc of the hole's part on the side it
// moves into (the root's part for a larger radius, the strip's for a
// smaller one), under a flange as wide as its edge, a tab between relief
// slots and a tab without them, the circle drawn either way round. Without
// the outside kept the flanges keep their flat places and the flat its
// area; with it, the flat is that of the part drawn with the new radius.
TEST_F(SheetPartsTest, ANewNearLineAcrossTheArcOfAHoleAcrossTheOldOne) {
    struct Case {
        double from, to, x, r;
    } cases[] = {{3, 6, 94, 3}, {3, 5, 94.5, 2.5}, {6, 3, 93, 3}, {5.5, 3, 93, 2.8}};
    for (const Case& c : cases)
        for (int kind = 0; kind < 3; ++kind)
            for (bool cw : {false, true})
                for (int keep : {0, 1}) {
                    auto make = [&](double radius) {
                        PartDef p = HoleByTheBend(radius, c.x, c.r, kind == 0 ? 60 : 30);
                        p.flanges[0].holes[0].cw = cw;
                        if (kind == 1) {
                            // Slots 1 wide beside the tab, deeper than either
                            // setback.
                            RootShape root(100, 60);
                            root.AddNotch(0, 14, 15, 10);
                            root.AddNotch(0, 45, 46, 10);
                            p.flanges[0].outline = root.Outline();
                        }
                        return p;
                    };
                    const PartDef before = make(c.from), after = make(c.to);
                    SCOPED_TRACE(before.what + (kind == 1 ? " between relief slots" : "") +
                                 (cw ? ", the hole clockwise" : "") + ", given radius " + Num(c.to) +
                                 (keep ? ", the outside kept" : ""));
                    const double expected = ExpectedArea(keep ? after : before);
                    PartModel part(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
                    ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(before), 1e-6 * expected);
                    const int lines = ExpectBendLinesMated(part.FlatDb());
                    OperationVisitor op(&part, nullptr);
                    ASSERT_EQ(op.ModifyBend(2, c.to, 1, kPi / 2, 0.44, keep, 0, 0, 0, 0), 0) << op.Failure();
                    EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
                    EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
                    EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
                    ExpectExportedArea(&part, expected);
                    if (HasFailure()) return;
                }
}

// Modify Bend where a new bend line meets the piece left by the other's cut
// in an unusual place. A tab between relief slots over a root hole that
// reaches past both new lines (a smaller factor narrows the strip about its
// middle): the near line's cut opens the hole onto the strip's near edge,
// and the far line crosses that notch's arc twice. A tab tapering from a
// stub just shorter than its new setback: the far line crosses the taper
// 0.0192 past its corners, where the strip's sides end. Both were refused
// (the first stopped on the fold check). Without the outside kept the
// flanges keep their flat places and the flat its area; with it, the flat
// is that of the part drawn with the new factor.
TEST_F(SheetPartsTest, ANewBendLinePastTheCornersOfTheCutBeforeIt) {
    {
        const double t = 1.5, W = 100, H = 60, a = 20, w = 20, slot = 0.5, depth = 4.5, r = 1.735;
        RootShape root(W, H);
        root.AddNotch(0, a - slot, a, depth);
        root.AddNotch(0, a + w, a + w + slot, depth);
        PartDef before;
        before.t = t;
        before.flanges.push_back(Root(root.Outline()));
        // The hole reaches 0.87 past the near line (the setback is t).
        before.flanges[0].holes.push_back({W - t + 0.87 - r, a + w / 2, r, false, {}});
        before.flanges.push_back(OnRootEdge(2, 0, W, H, a, w, 40, kPi / 2, 0, 0.5));
        before.what = "a tab between relief slots over a hole across its near line";
        for (int keep : {0, 1}) {
            SCOPED_TRACE(keep ? "the outside kept" : "the flanges kept");
            PartDef after = before;
            after.flanges[1].k = 0.22;
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
            ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(before), 1e-6 * ExpectedArea(before));
            const int lines = ExpectBendLinesMated(part.FlatDb());
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, 0, 1, kPi / 2, 0.22, keep, 0, 0, 0, 0), 0) << op.Failure();
            const double expected = ExpectedArea(keep ? after : before);
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            // The far line now crosses the hole too: a line each side of it.
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines + 2);
            ExpectExportedArea(&part, expected);
        }
    }
    {
        const double t = 2, W = 130, H = 92, A = 43.16941516746316 * kPi / 180, R0 = 3.75, R = 9.11, k = 0.43;
        const double w = 14.93, l = 29.74;
        const double tauOld = (R0 + t) * std::tan(A / 2);
        const double tauNew = tauOld + A * (R - R0) / 2;  // the flat length kept
        const double stub = tauNew - 0.0192;
        PartDef before;
        before.t = t;
        before.flanges.push_back(Root(RootShape(W, H).Outline()));
        FlangeDef taper = OnRootEdge(2, 3, W, H, 40, w, l, A, R0, k);
        taper.outline = {{0, 0}, {stub, 0}, {l, 0.63}, {l, w - 3.2}, {stub, w}, {0, w}};
        before.flanges.push_back(taper);
        before.what = "a tab tapering from a stub just shorter than its new setback";
        SCOPED_TRACE(before.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
        const double expected = ExpectedArea(before);
        ASSERT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        const int lines = ExpectBendLinesMated(part.FlatDb());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, R, 1, A, k, 0, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
        ExpectExportedArea(&part, expected);
    }
}

// A root hole lying wholly between the root's edge and the near line
// (inside the bend zone) stays a hole of the strip at its flat place, as
// the far part of a hole across the line does, for a tab and for a flange
// as wide as the edge.
TEST_F(SheetPartsTest, ARootHoleInsideTheBendZoneStaysInTheStrip) {
    for (double width : {60.0, 30.0}) {
        const PartDef inside = HoleByTheBend(6, 96, 2, width);
        CheckLoad(inside, ExpectedArea(inside), true);
    }
}

// A tab without relief slots on a turned root over a round hole of the
// root across its near line, beside it a slot of the root reaching over
// the near line's run-on past the tab's end: the hole's near part stays a
// notch of the root's new edge, its far part becomes one of the strip's,
// the slot stays whole in the root's material beside the tab, and the flat
// is that of the flanges less both, through the edit, export and reload.
// It was refused as "a bend line misses the flange". The area is that of
// the flat built from the flanges with shapely, arcs in 72000 steps a turn
// (the same to 1e-9 at 144000).
TEST_F(SheetPartsTest, ATabOverARootHoleBesideASlotAcrossItsNearLineLoads) {
    const std::string text = DataFile("tab_over_a_root_hole_and_slot.3d");
    ASSERT_FALSE(text.empty());
    PartDef def;
    def.what = "tab_over_a_root_hole_and_slot.3d";
    def.t = 1.5;
    Check(def, text, 17662.459367);
}

// A generated part: a tab bent -90 degrees at inside radius 0 over a
// plate hole across its near line, its own hole across its far line, on a
// plate with another tab. Writing the plate, strip and tab one after the
// other after the holes were cut, a line of the tab still naming an
// element of the plate by the id the pieces were read with took the new
// element of that id, no partner of it: the plate's hole was lost from the
// flat (3.14 mm2 too much) and its records no longer made one region. The
// area is that of the flat built from the flanges with shapely.
TEST_F(SheetPartsTest, ATabOverAPlateHoleWithItsOwnHoleAcrossItsFarLineKeepsBothHoles) {
    const std::string text = DataFile("tab_over_a_plate_hole_with_its_own_hole_across_its_far_line.3d");
    ASSERT_FALSE(text.empty());
    PartDef def;
    def.what = "tab_over_a_plate_hole_with_its_own_hole_across_its_far_line.3d";
    def.t = 1;
    Check(def, text, 6005.020106);
}

// A circle starting 0.0012 from a tab's near line (past the tolerance,
// inside twice it) on a turned hexagon root loads to the flat of its
// flanges, exports and reloads: the circle cut where it crosses the line
// left a sliver of arc from its start to the crossing, hugging the line,
// and the load was refused as "a bend line misses the flange".
TEST_F(SheetPartsTest, ACircleStartingJustOffTheNearLineLoads) {
    const std::string circle = R"(Part { 1
  1.5
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 70.137276275308864 -0.47584905372226949 -24.404856055216058 35.126628630724838 }
        Line2d { 45.732420220092806 34.650779577002567 -44.640693206913028 16.259821515060246 }
        Line2d { 1.0917270131797778 50.910601092062812 -55.663609789824449 -13.4785033620566 }
        Line2d { -54.571882776644671 37.432097730006213 -14.579459308475535 -20.658970597484963 }
        Line2d { -69.151342085120206 16.77312713252125 104.82848273660055 -64.101581148817516 }
        Line2d { 35.677140651480343 -47.328454016296263 34.460135623828521 46.852604962573992 }
      }
      Loop2d { 1 0
        Arc2d { 21.387550414561137 33.874994475075511 1.6419233907961144 0 -6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    31.163675139946193 39.957265155163618 0.93961183672500892 -0.34224201420377237
    1
    Bend { -1.5707963267948966 0 7 1 0.41999999999999998 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 18 0 }
        Line2d { 18 0 0 14.208307881571848 }
        Line2d { 18 14.208307881571848 -18 0 }
        Line2d { 0 14.208307881571848 0 -14.208307881571848 }
      }
    }
  }
}
)";
    // The root's shoelace area less the hole, the tab (18 long, 14.208 wide
    // along its bend line), and the tab's width times the allowance less
    // two setbacks (inside radius 7, thickness 1.5, factor 0.42).
    const double expected = 7781.888576504;
    PartDef def;
    def.t = 1.5;
    def.what = "a circle starting just off a tab's near line";
    Check(def, circle, expected);
}

// Root holes crossing, or just clear of, a near line with their start or a
// corner 0.0005 to 0.003 from it, on the strip's side of the line and on
// the root's: circles drawn either way round (their start where the line
// crosses them steeply), a pentagon across the line with two corners off
// it either way round, a triangle on one side of the line with its apex
// just past it or just short of it.
// A 100 x 60 root with a flange on its top edge (a tab, a tab between
// relief slots, a flange as wide as the edge), bent up and down, the hole
// under the strip or, for the tab, beside it; each flat is that of its
// flanges less the hole, through the export and a reload.
TEST_F(SheetPartsTest, RootHolesWithAPointJustOffTheNearLine) {
    const double t = 2, R = 3, H = 60, nearLine = H - (R + t);
    for (double off : {0.0005, 0.0013, 0.003})
        for (int side : {1, -1})
            for (int shape = 0; shape < 6; ++shape) {
                const double y = nearLine + side * off;
                Hole h{50, y, 2, shape == 1, {}};
                if (shape == 2) h.poly = {{47, 53}, {53, 53}, {53, y}, {50, 57.5}, {47, y}};
                if (shape == 3) h.poly = {{47, y}, {50, 57.5}, {53, y}, {53, 53}, {47, 53}};
                // The apex past the line, the rest on the other side; the
                // apex short of the line, the whole on its side.
                if (shape == 4) h.poly = {{47, y - side * 3}, {53, y - side * 3}, {50, y}};
                if (shape == 5) h.poly = {{47, y + side * 3}, {50, y}, {53, y + side * 3}};
                // A tab, a tab between relief slots 6 deep, a flange as wide
                // as the edge.
                for (int kind = 0; kind < 3; ++kind)
                    for (double shift : {0.0, -30.0}) {
                        if (kind > 0 && shift != 0) continue;
                        const double width = kind == 2 ? 100 : 30;
                        Hole moved = h;
                        moved.x += shift;
                        for (Pt& q : moved.poly) q.x += shift;
                        for (double angle : {kPi / 2, -kPi / 2}) {
                            PartDef p;
                            p.t = t;
                            if (kind == 1)
                                p.flanges.push_back(Root({{0, 0}, {100, 0}, {100, H}, {66, H}, {66, H - 6}, {65, H - 6},
                                                          {65, H}, {35, H}, {35, H - 6}, {34, H - 6}, {34, H}, {0, H}}));
                            else
                                p.flanges.push_back(Root({{0, 0}, {100, 0}, {100, H}, {0, H}}));
                            p.flanges[0].holes.push_back(moved);
                            p.flanges.push_back(OnRootEdge(2, 1, 100, H, (100 - width) / 2, width, 40, angle, R, 0.44));
                            char what[160];
                            std::snprintf(what, sizeof what, "shape %d, %g %s the near line, flange %g wide%s, %s, angle %g",
                                          shape, off, side > 0 ? "into the bend zone from" : "short of", width,
                                          kind == 1 ? " between relief slots" : "", shift != 0 ? "beside the strip" : "under it",
                                          angle * 180 / kPi);
                            p.what = what;
                            CheckLoad(p, ExpectedArea(p), true);
                        }
                    }
            }
}

// A slot of the plate drawn in its run-on under a flange as wide as the
// plate's edge, laid flat in the strip and on past the far line into the
// flange, its straight back side on the near line, or 0.0003 or 0.0008
// past it or short of it. One within the tolerance of the line is cut out
// as one on it: its side was put onto the line while its round ends kept
// their place, and the exported contour was open by the step (a program
// reading the export took the slot for not cut). Drawn either way round,
// bent up and down, sharp and with a 0.5 inside radius: each loads,
// exports with every loop closed and reloads to the flat of its flanges
// less the slot, its bend lines mated. Its bend given its own values again
// lays the same flat: the cut along the near line ran along the slot's
// side, gave the plate the whole line and left the strip one piece round a
// slit, two of its eight lines gone, and the edit reported success.
TEST_F(SheetPartsTest, APlateSlotInTheStripWithItsSideJustOffTheNearLineExportsClosed) {
    const double W = 80, H = 50, t = 2, k = 0.44;
    for (double radius : {0.0, 0.5}) {
        // Half as high as the setback and the allowance together: past the
        // far line, short of the plate's edge as drawn.
        const double setback = radius + t, allowance = kPi / 2 * (radius + k * t), ends = (setback + allowance) / 4;
        for (double off : {0.0, 0.0003, -0.0003, 0.0008, -0.0008})
            for (bool cw : {false, true})
                for (double angle : {kPi / 2, -kPi / 2}) {
                    const double x0 = 30, x1 = 42, y0 = H - setback + off, y1 = y0 + 2 * ends;
                    Hole slot{0, 0, 0, false, {}};
                    slot.poly = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
                    slot.sweeps = {0, kPi, 0, kPi};
                    if (cw) {
                        slot.poly = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
                        slot.sweeps = {-kPi, 0, -kPi, 0};
                    }
                    PartDef p;
                    p.t = t;
                    p.flanges.push_back(Root(Rect(W, H)));
                    p.flanges[0].holes.push_back(slot);
                    p.flanges.push_back(OnRootEdge(2, 1, W, H, 0, W, 30, angle, radius, k));
                    char what[160];
                    std::snprintf(what, sizeof what, "slot side %g past the near line, %s, radius %g, angle %g", off,
                                  cw ? "clockwise" : "counterclockwise", radius, angle * 180 / kPi);
                    p.what = what;
                    Check(p, Text(p), ExpectedArea(p));
                }
    }
}

// A flange's hexagon with corners 0.0012 from its far line loads to the
// flat of its flanges, its bend lines mated. It came out 1.3 mm2 too large
// with two bend lines without a mate: the hole's stubs between the line and
// those corners, whose middles lie within the tolerance of the line, could
// not be told to a side, and the strip lost its part of the hole.
TEST_F(SheetPartsTest, AHexagonWithCornersJustOffTheFarLineLoads) {
    const PartDef hexagon = FlangeHole(5.5538368644336638, 30, 2, true, 6.6831322141484666, 1.7389387721096714);
    CheckLoad(hexagon, ExpectedArea(hexagon), true);
}

// Holes of a flange with a corner or a circle's start just off its far line
// (0.0005 to 0.003, inside and past the tolerance, on either side), drawn
// either way round, bent either way: each loads, edits, exports and reloads to the flat of
// its flanges less the whole hole, its bend lines mated.
TEST_F(SheetPartsTest, AHoleWithAPointJustOffTheFarLineLoads) {
    const double t = 2, r = 1.7389387721096714;
    struct Shape {
        int shape;
        double at;  // where the point lies from the hole's near side, in radii
    } shapes[] = {
        {2, 0.5},  // two hexagon corners, the hole across the line
        {2, 1.5},  // the two corners on the far side of the hexagon
        {2, 0.0},  // the near corner: the hexagon almost wholly on the flange
        {2, 2.0},  // the far corner: the hexagon almost wholly in the strip
        {0, 2.0},  // a circle's start: the circle almost wholly in the strip
        {0, 0.0},  // a circle's near side: the circle almost wholly on the flange
    };
    int i = 0;
    for (double radius : {5.5538368644336638, 3.0})
        for (const Shape& s : shapes)
            for (double off : {-0.003, -0.0012, -0.0005, 0.0005, 0.0012, 0.003})
                for (bool cw : {true, false}) {
                    const double x0 = radius + t + off - s.at * r;
                    PartDef def = FlangeHole(radius, 30, s.shape, cw, x0, r);
                    // The smaller radius bent the other way.
                    if (radius < 4) def.flanges[1].angle = -def.flanges[1].angle;
                    if (!CheckCase(i++, def)) return;
                }
}

// A hole wholly inside the bend zone, of the flange (short of its far line)
// or of the root (beyond its near line), stays in the strip at its flat
// place through the load, Modify Bend, export and reload. The flange's was
// dropped with the part cut off along the far line; a whole circle of
// either, laid flat again from the bend as one closed polyline after the
// edit, came back from the saved part as chords.
TEST_F(SheetPartsTest, AHoleWhollyInTheBendZoneStaysInTheStripThroughAnEdit) {
    const double t = 2, r = 1.7389387721096714;
    int i = 0;
    for (double radius : {5.5538368644336638, 3.0})
        for (int shape : {0, 2})
            for (bool cw : {true, false})
                if (!CheckCase(i++, FlangeHole(radius, 30, shape, cw, radius + t - 0.5 - 2 * r, r))) return;
    for (double width : {60.0, 30.0})
        if (!CheckCase(i++, HoleByTheBend(6, 96, 2, width))) return;
}

// Two tabs on one edge of a turned root, each over a root hole across its
// near line: each hole crosses the other tab's near line too, beside that
// tab, and each strip's notch keeps clear of the other's hole. Either hole
// alone loaded, the two together were refused as "a bend line misses the
// flange". The area is that of the flat built from the flanges with
// shapely, whose arcs are polygons: good to a hundredth.
TEST_F(SheetPartsTest, TwoTabsOnOneEdgeOverNearLineHolesLoad) {
    const std::string twoTabs = R"(Part { 1
  1.5
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 31.39692878112733 19.508502550182868 115.50613592559903 73.67043208463652 }
        Line2d { 146.90306470672635 93.17893463481938 -38.44162398357051 60.271717151677294 }
        Line2d { 108.46144072315585 153.45065178649668 -2.3185538233240663 -1.4787860454945303 }
        Line2d { 106.14288689983178 151.97186574100215 -0.8066105702697541 1.2646657218131168 }
        Line2d { 105.33627632956203 153.23653146281526 2.3185538233240663 1.4787860454945303 }
        Line2d { 107.65483015288609 154.7153175083098 -7.176936066404522 11.2525490805196 }
        Line2d { 100.47789408648157 165.9678665888294 -2.3185538233240663 -1.4787860454945303 }
        Line2d { 98.1593402631575 164.48908054333486 -0.8066105702697541 1.2646657218131168 }
        Line2d { 97.35272969288775 165.75374626514798 2.3185538233240663 1.4787860454945303 }
        Line2d { 99.67128351621182 167.2325323106425 -22.674468232863177 35.55076488131465 }
        Line2d { 76.99681528334864 202.78329719195716 -115.50613592559903 -73.67043208463653 }
        Line2d { -38.50932064225039 129.11286510732063 69.90624942337772 -109.60436255713776 }
      }
      Loop2d { 1 0
        Arc2d { -5.906250033108183 82.61253223612657 1.2821033686883823 0.0 6.283185307179586 }
      }
      Loop2d { 1 0
        Arc2d { 20.975971010507994 38.928262325153014 1.2269075891401227 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    -19.822640397729757 99.81445912210677 -0.5377403801798286 0.843110481208752
    1
    Bend { 2.102643105241138 0 2.0 0 0.33 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 4.0 0.0 }
        Line2d { 4.0 0.0 30.536935298395363 9.048864073823873 }
        Line2d { 34.53693529839536 9.048864073823873 0.0 38.32799481838371 }
        Line2d { 34.53693529839536 47.37685889220758 -30.536935298395363 2.545950555309986 }
        Line2d { 4.0 49.922809447517565 -4.0 0.0 }
        Line2d { 0.0 49.922809447517565 0.0 -49.922809447517565 }
      }
    }
  }
  Flange { 4 1
    0.0 0.0 0.0 -1.0
    13.19270567365114 48.05047534947883 -0.5377403801798286 0.843110481208752
    1
    Bend { 1.0079561087992472 0 2.25 0 0.26 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 18.380986572890965 0.0 }
        Line2d { 18.380986572890965 0.0 0.0 10.662829150831818 }
        Line2d { 18.380986572890965 10.662829150831818 -4.2621866548680885 0.0 }
        Line2d { 14.118799918022876 10.662829150831818 0.0 10.079210494786661 }
        Line2d { 14.118799918022876 20.74203964561848 4.2621866548680885 0.0 }
        Line2d { 18.380986572890965 20.74203964561848 0.0 8.633582728850552 }
        Line2d { 18.380986572890965 29.37562237446903 -18.380986572890965 0.0 }
        Line2d { 0.0 29.37562237446903 0.0 -29.37562237446903 }
      }
    }
  }
}
)";
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, twoTabs), 0);
    EXPECT_NEAR(FlatArea(part.FlatDb()), 19701.604, 0.01);
}

// Two tabs of 20 on the right edge of a 100 x 60 root, no relief slots,
// each over a 4 x 6 rectangular hole reaching 2 over its near line (x =
// 95): the one near line runs through both holes, each beside the other
// tab. The flat: the root and the tabs less the holes, and for each tab its
// width times the allowance less the two setbacks of 5.
TEST_F(SheetPartsTest, TwoTabsOnOneEdgeOverRectangularHolesByTheirNumbers) {
    const double t = 2, R = 3, k = 0.44;
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(Rect(100, 60)));
    p.flanges[0].holes.push_back({0, 0, 0, false, {{93, 15}, {97, 15}, {97, 21}, {93, 21}}});
    p.flanges[0].holes.push_back({0, 0, 0, false, {{93, 44}, {97, 44}, {97, 38}, {93, 38}}});
    p.flanges.push_back(OnRootEdge(2, 0, 100, 60, 8, 20, 15, kPi / 2, R, k));
    p.flanges.push_back(OnRootEdge(3, 0, 100, 60, 32, 20, 15, kPi / 2, R, k));
    p.what = "two tabs over rectangular holes, one each way round";
    const double expected = 100 * 60 + 2 * 20 * 15 - 2 * 4 * 6 + 2 * 20 * (kPi / 2 * (R + k * t) - 2 * (R + t));
    Check(p, Text(p), expected);
}

// Two tabs of 20 with relief slots (1 wide, 7 deep) on one edge of a 100 x
// 60 root, one of them over a round hole of radius 2 reaching 2.5 over the
// near line: the other tab's strip, built along the same line, leaves the
// hole to its own tab, and the hole's part in the strip stays one arc
// through the edit and the reload. On the top and bottom edges it came
// back from the bend in two parts, the shorter as a single chord, and the
// reload was 0.011 too large. The flat: the root less its slots and
// the hole, the tabs, and each tab's width times the allowance less the two
// setbacks of 5.
TEST_F(SheetPartsTest, TwoTabsWithReliefSlotsOverOneRoundHoleByTheirNumbers) {
    const double t = 2, R = 3, k = 0.44;
    for (int e : {0, 1, 2, 3})
        for (double at : {18.0, 42.0})
            for (bool cw : {false, true}) {
                RootShape slots(100, 60);
                for (double a : {8.0, 32.0}) {
                    slots.AddNotch(e, a - 1, a, 7);
                    slots.AddNotch(e, a + 20, a + 21, 7);
                }
                PartDef p;
                p.t = t;
                p.flanges.push_back(Root(slots.Outline()));
                // The hole's centre 4.5 in from the edge, under the middle
                // of the tab over at - 10 .. at + 10.
                const EdgeRun run = slots.Run(e);
                double t0 = 0, t1 = 0;
                slots.RunSpan(e, at - 10, at + 10, &t0, &t1);
                const double along = (t0 + t1) / 2, in = 4.5;
                p.flanges[0].holes.push_back(
                    {run.s.x + run.d.x * along + run.n.x * in, run.s.y + run.d.y * along + run.n.y * in, 2, cw, {}});
                p.flanges.push_back(OnRootEdge(2, e, 100, 60, 8, 20, 15, kPi / 2, R, k));
                p.flanges.push_back(OnRootEdge(3, e, 100, 60, 32, 20, 15, kPi / 2, R, k));
                p.what = "edge " + std::to_string(e) + ", the hole under the tab at " + Num(at) + (cw ? ", clockwise" : "");
                const double expected =
                    100 * 60 - 4 * 1 * 7 - kPi * 2 * 2 + 2 * 20 * 15 + 2 * 20 * (kPi / 2 * (R + k * t) - 2 * (R + t));
                Check(p, Text(p), expected);
            }
}

// Two tabs on the bottom edge of a 100 x 80 root with a gap between them,
// a round hole of the root across the gap: it crosses the near line the
// two share under both tabs and in the gap, and the side line of each tab
// facing the gap. The root's material below the hole in the gap meets the
// rest of the root nowhere but round the strips. Each tab alone loaded;
// together the second strip was refused as "a bend line misses the
// flange". Both bend signs, a sharp and a rounded inside corner, right,
// sharper and blunter angles. The flat is that of the flanges less the
// whole hole, through the edit, export and reload.
TEST_F(SheetPartsTest, AHoleAcrossTheGapBetweenTwoTabsOnOneEdgeLoads) {
    const struct {
        double t, degrees, r, k;
        double a0, w0, a1, w1;  // the tabs' spans along the edge
        double hx, dy, hr;      // the hole's centre, dy past the near line
    } cases[] = {
        {2, 60, 3.62, 0.38, 28.8, 18.4, 50.26, 12.3, 50.011452713801795, 2.2614241, 4.45},
        {2, -60, 3.62, 0.38, 28.8, 18.4, 50.26, 12.3, 50.011452713801795, 2.2614241, 4.45},
        {2, 135, 3.19, 0.45, 18.3, 22.7, 47.84, 22.8, 44.56387824046922, -0.565, 4.0},
        {2, -120, 4.95, 0.44, 29.0, 10.6, 45.32, 9.4, 43.83615647631052, 1.2396, 4.69},
        {1.5, 120, 2.07, 0.46, 14.3, 12.9, 29.44, 23.8, 28.42898986422008, -0.0783, 1.38},
        {2, 90, 0, 0.38, 28.8, 18.4, 48.2, 12.3, 47.7, 0.4, 1.5},
        {2, -90, 0, 0.38, 28.8, 18.4, 48.2, 12.3, 47.7, 0.4, 1.5},
        {3, -90, 0, 0.38, 28.8, 18.4, 48.8, 12.3, 48.4, 0.8, 2.4},
    };
    int i = 0;
    for (const auto& c : cases) {
        const double A = c.degrees * kPi / 180;
        const double setback = (c.r + c.t) * (std::fabs(A) <= kPi / 2 ? std::tan(std::fabs(A) / 2) : 1.0);
        PartDef p;
        p.t = c.t;
        p.flanges.push_back(Root(Rect(100, 80)));
        p.flanges[0].holes.push_back({c.hx, setback + c.dy, c.hr, false, {}});
        p.flanges.push_back(OnRootEdge(2, 3, 100, 80, c.a0, c.w0, 20, A, c.r, c.k));
        p.flanges.push_back(OnRootEdge(3, 3, 100, 80, c.a1, c.w1, 20, A, c.r, c.k));
        p.what = Num(c.degrees) + " degrees, inside radius " + Num(c.r);
        const double allowance = std::fabs(A) * (c.r + c.k * c.t);
        const double expected = 100 * 80 - kPi * c.hr * c.hr + 20 * (c.w0 + c.w1) +
                                (c.w0 + c.w1) * (allowance - 2 * setback);
        EXPECT_NEAR(ExpectedArea(p), expected, 1e-9);
        if (!CheckCase(i++, p)) return;
    }
}

// A round hole of a 100 x 80 root across the near line of a tab on its
// bottom edge, crossing the tab's low or high side line just outside the
// tab (by cross) wholly between the root's edge and the near line: the
// band's corner between the near line, the side and the hole is cut off
// from the rest of the band, and the part was refused as "a bend line
// misses the flange it lies on". That corner meets only the root, and the
// flat is that of the flanges less the whole hole, through the edit, export
// and reload. Both bend signs, sharp and rounded inside corners: at a sharp
// one the strip is narrow, and where the hole's notch reaches past its
// middle at the side the edit tells the strip's sides at the far cut by a
// line nearer the near line than the far one. Then the two two-tab parts
// the fault was found in, as drawn.
TEST_F(SheetPartsTest, AHoleAcrossATabsNearLineAndItsSideBesideTheCornerLoads) {
    const struct {
        double t, degrees, r, k;
        double hr, inBand;  // the hole's radius; its centre this far short of the near line
        double cross;       // how far the hole reaches past the side line, outside the tab
    } cases[] = {
        {2, 60, 3, 0.4, 1.2, 0.9, 0.04},   {2, 60, 3, 0.4, 1.2, 0.9, 0.2},   {2, 60, 3, 0.4, 1.2, 0.9, 0.34},
        {2, -60, 3, 0.4, 1.2, 0.9, 0.04},  {2, -60, 3, 0.4, 1.2, 0.9, 0.2},  {2, -60, 3, 0.4, 1.2, 0.9, 0.34},
        {2, 90, 3, 0.44, 2, 1.3, 0.04},    {2, 90, 3, 0.44, 2, 1.3, 0.2},    {2, 90, 3, 0.44, 2, 1.3, 0.34},
        {2, -120, 1.47, 0.44, 1.2, 0.9, 0.04}, {2, -120, 1.47, 0.44, 1.2, 0.9, 0.2},
        {2, -120, 1.47, 0.44, 1.2, 0.9, 0.34},
        {3, 90, 0, 0.38, 0.8, 0.6, 0.04},  {3, 90, 0, 0.38, 0.8, 0.6, 0.2},   {3, 90, 0, 0.38, 0.8, 0.6, 0.34},
        {3, -90, 0, 0.38, 0.8, 0.6, 0.04}, {3, -90, 0, 0.38, 0.8, 0.6, 0.2},  {3, -90, 0, 0.38, 0.8, 0.6, 0.34},
    };
    const double a = 40, w = 18, l = 20;
    int i = 0;
    for (const auto& c : cases)
        for (const bool low : {true, false}) {
            const double A = c.degrees * kPi / 180;
            const double setback = (c.r + c.t) * (std::fabs(A) <= kPi / 2 ? std::tan(std::fabs(A) / 2) : 1.0);
            const double hx = low ? a - c.cross + c.hr : a + w + c.cross - c.hr;
            PartDef p;
            p.t = c.t;
            p.flanges.push_back(Root(Rect(100, 80)));
            p.flanges[0].holes.push_back({hx, setback - c.inBand, c.hr, false, {}});
            p.flanges.push_back(OnRootEdge(2, 3, 100, 80, a, w, l, A, c.r, c.k));
            p.what = Num(c.degrees) + " degrees, inside radius " + Num(c.r) + ", " + (low ? "low" : "high") +
                     " side crossed by " + Num(c.cross);
            const double allowance = std::fabs(A) * (c.r + c.k * c.t);
            const double expected = 100 * 80 - kPi * c.hr * c.hr + l * w + w * (allowance - 2 * setback);
            EXPECT_NEAR(ExpectedArea(p), expected, 1e-9);
            CheckCase(i++, p);
        }
    const struct {
        double t, degrees, r, k;
        double a0, w0, a1, w1;
        double hx, hy, hr;
    } found[] = {
        {1.5, 90, 4.14, 0.44, 28.5, 23.2, 58.95, 17.8, 59.955722895974944, 5.019742806114432, 1.05},
        {2, -120, 1.47, 0.44, 29.4, 18.1, 48.03, 8.5, 46.473976234602304, 2.3356114757922164, 1.36},
    };
    for (const auto& c : found) {
        const double A = c.degrees * kPi / 180;
        const double setback = (c.r + c.t) * (std::fabs(A) <= kPi / 2 ? std::tan(std::fabs(A) / 2) : 1.0);
        PartDef p;
        p.t = c.t;
        p.flanges.push_back(Root(Rect(100, 80)));
        p.flanges[0].holes.push_back({c.hx, c.hy, c.hr, false, {}});
        p.flanges.push_back(OnRootEdge(2, 3, 100, 80, c.a0, c.w0, l, A, c.r, c.k));
        p.flanges.push_back(OnRootEdge(3, 3, 100, 80, c.a1, c.w1, l, A, c.r, c.k));
        p.what = "two tabs, " + Num(c.degrees) + " degrees";
        const double allowance = std::fabs(A) * (c.r + c.k * c.t);
        const double expected = 100 * 80 - kPi * c.hr * c.hr + l * (c.w0 + c.w1) +
                                (c.w0 + c.w1) * (allowance - 2 * setback);
        EXPECT_NEAR(ExpectedArea(p), expected, 1e-9);
        CheckCase(i++, p);
    }
}

// A root's hole across the near line of a tab as wide as the bottom edge,
// opened onto the root's edge there by that strip, whose cap reaches a
// little past the line of the right edge's tab below that tab's relief
// slots: the cap crosses that line twice just above the opened edge, and
// what lies between the crossings and the edge is the root's material
// beside the tab, which the tab's cut does not part. The tab's strip was
// refused as if the hole parted the root under it. The right tab is built
// after the bottom one. A round hole and a slot along the edge; the flat
// is that of the flanges less the whole hole, through the edit, export and
// reload.
TEST_F(SheetPartsTest, ANearLineHoleOpenedByOneStripReachingPastAnotherStripsLineBesideItsReliefs) {
    const double t = 2, R = 3, k = 0.44, W = 100, H = 60;
    // The right tab's near line lies at x = W - (R + t) = 95, the bottom
    // tab's at y = 5; each hole crosses y = 5 left of x = 95 and bulges
    // past x = 95 above it.
    const double sx = 95.1 - 1.2, sy = 6.1, sr = 1.2;
    Hole slot{0, 0, 0, false, {{30, sy - sr}, {sx, sy - sr}, {sx, sy + sr}, {30, sy + sr}}, 0, {0, kPi, 0, kPi}};
    const struct {
        const char* what;
        Hole hole;
    } cases[] = {
        {"a round hole", {93.1, 6, 2, false, {}}},
        {"a slot along the edge", slot},
    };
    for (const auto& c : cases) {
        RootShape root(W, H);
        root.AddNotch(0, 19, 20, 7);
        root.AddNotch(0, 40, 41, 7);
        PartDef p;
        p.t = t;
        p.what = c.what;
        p.flanges.push_back(Root(root.Outline()));
        p.flanges[0].holes.push_back(c.hole);
        p.flanges.push_back(OnRootEdge(2, 0, W, H, 20, 20, 15, kPi / 2, R, k));
        p.flanges.push_back(OnRootEdge(3, 3, W, H, 0, W, 12, kPi / 2, R, k));
        // The root less its slots and hole, the tabs, and each strip's
        // allowance less its two setbacks.
        const double hole = c.hole.poly.empty() ? kPi * c.hole.r * c.hole.r
                                                : (sx - 30) * 2 * sr + kPi * sr * sr;
        const double strips = (20 + W) * (kPi / 2 * (R + k * t) - 2 * (R + t));
        const double expected = W * H - 2 * 7 - hole + 20 * 15 + W * 12 + strips;
        EXPECT_NEAR(ExpectedArea(p), expected, 1e-9);
        Check(p, Text(p), expected);
    }
}

// Two or three tabs on one edge of a root, square or turned, with or
// without relief slots, all bent alike (one near line through every hole)
// or each its own way; each tab over none, one or two holes of the root
// across its near line, round or rectangular, drawn either way round. The
// flat is that of the flanges less the whole holes, through the edit,
// export and reload. The second tab's strip was refused where a hole under
// the first crossed its near line beside it.
TEST_F(SheetPartsTest, SeveralTabsOnOneEdgeEachOverNearLineHoles) {
    Gen g(FamilySeed(20261226u));
    for (int i = 0; i < FamilyParts(24); ++i) {
        const Bending first = SomeBending(g, g.Coin());
        const bool alike = g.Coin(), reliefs = g.Coin();
        const int count = g.I(2, 3), e = g.I(0, 3);
        const double W = std::round(g.U(110, 180)), H = std::round(g.U(90, 150));
        const double len = (e == 0 || e == 2) ? H : W;
        std::vector<Bending> bends;
        double deepest = 0;
        for (int j = 0; j < count; ++j) {
            Bending b = first;
            if (!alike && j > 0) {
                b.r = std::round(g.U(0.5, 3) * b.t * 4) / 4;
                b.k = std::round(g.U(0.3, 0.5) * 100) / 100;
                b.angle = g.Coin() ? kPi / 2 : kPi / 180 * g.I(30, 90);
            }
            bends.push_back(b);
            deepest = std::max(deepest, b.Setback());
        }
        const double slot = reliefs ? std::round(g.U(0.5, 2) * 4) / 4 : 0;
        // The corners and the gaps between tabs keep clear of each other's
        // slots and bend zones.
        const double margin = deepest + slot + 4, gap = 2 * slot + 3;
        const double room = len - 2 * margin - (count - 1) * gap;
        std::vector<double> shares;
        double total = 0;
        for (int j = 0; j < count; ++j) total += shares.emplace_back(g.U(0.6, 1));
        RootShape root(W, H);
        PartDef p;
        p.t = first.t;
        std::vector<std::pair<double, double>> spans;
        double a = margin;
        for (int j = 0; j < count; ++j) {
            const double w = std::floor(room * shares[j] / total);
            spans.push_back({a, a + w});
            if (reliefs) {
                const double depth = bends[j].Setback() + 2;
                root.AddNotch(e, a - slot, a, depth);
                root.AddNotch(e, a + w, a + w + slot, depth);
            }
            a += w + gap;
        }
        p.flanges.push_back(Root(root.Outline()));
        const EdgeRun run = root.Run(e);
        std::string what = std::to_string(count) + " tabs on edge " + std::to_string(e) +
                           (alike ? " bent alike" : " bent each its own way") + (reliefs ? ", relief slots" : "");
        for (int j = 0; j < count; ++j) {
            const Bending& b = bends[j];
            const double w = spans[j].second - spans[j].first;
            p.flanges.push_back(OnRootEdge(2 + j, e, W, H, spans[j].first, w, std::round(g.U(b.Setback() + 8, b.Setback() + 30)),
                                           b.angle, b.r, b.k));
            const double so = b.Setback(), ba = std::fabs(b.angle) * (b.r + b.k * b.t);
            const int holes = g.I(0, 2);
            double t0 = 0, t1 = 0;
            root.RunSpan(e, spans[j].first, spans[j].second, &t0, &t1);
            for (int h = 0; h < holes; ++h) {
                // Each hole in its own share of the tab's span, clear of
                // the tab's sides.
                const double share = (t1 - t0) / holes, along = t0 + share * (h + 0.5);
                const double r = g.U(1, std::min(4.0, share / 2 - 2));
                if (r < 1) continue;
                const double farMost = std::min(ba, so) - 0.5;
                const double inLo = std::max(so - r + 0.2, so - farMost + r), inHi = so + r - 0.2;
                if (inHi <= inLo) continue;
                double in = inLo + (inHi - inLo) * g.U(0, 1);
                // No centre or side of a hole within a hundredth of any
                // tab's near line.
                for (int pass = 0; pass < 4; ++pass)
                    for (const Bending& other : bends)
                        for (double din : {0.0, r, -r})
                            if (std::fabs(in + din - other.Setback()) < 0.01) in += 0.03;
                if (in - r >= so || in + r <= so || in - r < so - farMost) continue;
                auto at = [&](double dt, double din) {
                    return Pt{run.s.x + run.d.x * (along + dt) + run.n.x * (in + din),
                              run.s.y + run.d.y * (along + dt) + run.n.y * (in + din)};
                };
                const Pt c = at(0, 0);
                Hole hole{c.x, c.y, r, g.Coin(), {}};
                const bool square = g.Coin();
                if (square) hole.poly = {at(-r, -r), at(r, -r), at(r, r), at(-r, r)};
                if (hole.cw) std::reverse(hole.poly.begin(), hole.poly.end());
                p.flanges[0].holes.push_back(hole);
                what += std::string(", tab ") + std::to_string(j + 2) + (square ? " square" : " round") +
                        (hole.cw ? " clockwise" : "");
            }
        }
        p.what = what;
        if (i % 3 == 2) p = Turned(p, g.U(-10, 10));
        if (!CheckCase(i, p)) return;
    }
}

// Two root holes beside a tab, in the part of the root that its notch's
// cut along the tab's side leaves on their side, stay two holes, each where
// it was. The second join of the notch lost one of them (a loop without
// edges) and wrote the other twice: the holes carried into the first join's
// result were stored one inside the other.
TEST_F(SheetPartsTest, RootHolesBesideATabStayEachInItsPlace) {
    const std::string part = R"(Part { 1
  2.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 109.0 0.0 }
        Line2d { 109.0 0.0 0.0 156.0 }
        Line2d { 109.0 156.0 -109.0 0.0 }
        Line2d { 0.0 156.0 0.0 -156.0 }
      }
      Loop2d { 1 0
        Arc2d { 94.79380074012342 93.9448314092635 1.5740823257165673 0.0 6.283185307179586 }
      }
      Loop2d { 1 0
        Arc2d { 91.88287006681755 126.10817086979067 1.574760337475032 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    28.0 0.0 -1.0 0.0
    1
    Bend { 0.6283185307179586 0 1.25 1 0.46 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 19.0 0.0 }
        Line2d { 19.0 0.0 0.0 47.0 }
        Line2d { 19.0 47.0 -19.0 0.0 }
        Line2d { 0.0 47.0 0.0 -47.0 }
      }
    }
  }
}
)";
    // The plate less its holes, less the tab's width times its setback,
    // plus the strip (width times allowance) and the tab less its setback:
    // setback 3.25 tan 18 deg, allowance 36 deg times (1.25 + 0.46 x 2).
    const double r0 = 1.5740823257165673, r1 = 1.574760337475032;
    const double sb = 3.25 * std::tan(kPi / 10), ba = kPi / 5 * (1.25 + 0.46 * 2);
    const double expected = 109.0 * 156 - kPi * (r0 * r0 + r1 * r1) - 47 * sb + 47 * ba + 47 * (19 - sb);
    PartModel model(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(model, part), 0);
    EXPECT_NEAR(FlatArea(model.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(FlatFault(model.FlatDb(), expected), "");
    // Each hole once: two cut-outs of the tree, apart by their centres' 32.3.
    std::vector<Point2d> marks;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(model.FlatDb()->Count(4)); ++id) {
        {
            FlangeHandle h(model.FlatDb(), id);
            if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
        }
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(model.FlatDb(), id, &piece)) continue;
        for (const fold_detail::Sub& s : piece.subs)
            for (const fold_detail::Loop& h : s.cutouts) {
                ASSERT_FALSE(h.empty()) << "a cut-out without edges in record " << id;
                marks.push_back(h.front().geom.PointAt(0.5));
            }
    }
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_GT(std::hypot(marks[0].x() - marks[1].x(), marks[0].y() - marks[1].y()), 25.0);
    ExpectExportedArea(&model, expected);
}

// A tab ending 0.21 from a 45 degree corner of its parent (and 1.48 from a
// 47 degree one at its other end): the parent keeps the slivers of its
// corners beside the tab's ends, within the bend zone's depth, as it keeps
// any material beside a tab; they went with the strip, the flat 1.207 mm2
// short. The area: the root's shoelace area less the part of the tab's
// setback band (113.496 x 4.064) inside the root, the strip (width times
// allowance) and the tab less its setback, from shapely.
TEST_F(SheetPartsTest, ATabBesideSharpCornersLeavesItsParentTheCornersSlivers) {
    const std::string part = R"(Part { 1
  1.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 1.0 0.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 59.25282278081341 22.036058811067225 -17.133777437272457 25.107030977024042 }
        Line2d { 42.119045343540954 47.14308978809127 -41.070529119293894 16.065972134601303 }
        Line2d { 1.048516224247056 63.20906192269257 45.73874900438979 -105.7230208990627 }
        Line2d { 46.78726522863685 -42.51395897637014 16.162618476070286 36.70043706765242 }
        Line2d { 62.94988370470713 -5.813521908717717 -3.697060923893723 27.849580719784942 }
      }
    }
  }
  Flange { 3 1
    0.0 113.49587834501676 0.0 -1.0
    46.199075637016236 -41.15438570772764 -0.3970624314855177 0.9177916024364183
    1
    Bend { -0.901276324221952 0 7.399920009695226 1 0.41525858064967414 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 20.835983370973167 0.0 }
        Line2d { 20.835983370973167 0.0 0.0 113.49587834501676 }
        Line2d { 20.835983370973167 113.49587834501676 -20.835983370973167 0.0 }
        Line2d { 0.0 113.49587834501676 0.0 -113.49587834501676 }
      }
    }
  }
}
)";
    PartModel model(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(model, part), 0);
    const double expected = 5057.844887014787;
    EXPECT_NEAR(FlatArea(model.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(FlatFault(model.FlatDb(), expected), "");
    ExpectExportedArea(&model, expected);
}

// A tab along the whole bottom edge of a 180 x 25 root but for a gap at
// each end, next to corners of 20 to 90 degrees, either end, both bend
// signs: where a corner's edge cuts across the bend zone (its cotangent
// times the setback past the gap) the root keeps the corner's sliver beside
// the tab and cannot give the zone's part outside it, (cD - g)^2 / 2c; a
// corner that does not reach the zone is a plain run-on. A right angle with
// no gap leaves nothing beside that end. Modify Bend keeps such a tab's
// values, as it does beside one sharp corner.
TEST_F(SheetPartsTest, TabsEndingBesideSharpCornersAtEitherEndKeepTheSlivers) {
    struct Case {
        double left, gapLeft, right, gapRight, degrees, radius;
    } cases[] = {{20, 0.5, 90, 0, 90, 2},   {90, 0, 20, 0.5, -90, 2},  {25, 5, 90, 0, -60, 4},
                 {90, 0, 35, 2, 90, 3},     {45, 1, 60, 0.5, -90, 2},  {70, 0.5, 50, 2, 120, 2},
                 {80, 0.5, 80, 0.5, -90, 4}, {30, 3, 75, 1, 45, 6},    {60, 4, 40, 0.5, -45, 3},
                 {50, 1, 90, 40, 90, 2},
                 // Corners a fraction of a degree narrower than a right
                 // angle, the tab a few hundredths short: the corner's edge
                 // crosses the near line less than the probes' depth inside
                 // the span, and the corner read as the root holding
                 // material under the tab's end (the sliver went with the
                 // strip, the edit went through).
                 {89.6, 0.04, 90, 0, -90, 6.6}, {90, 0, 89.7, 0.025, 90, 5}, {89.5, 0.065, 89.5, 0.065, -120, 8}};
    for (const Case& c : cases) {
        const double t = 1, W = 180, H = 25, k = 0.44;
        const double cl = 1 / std::tan(c.left * kPi / 180), cr = 1 / std::tan(c.right * kPi / 180);
        const double angle = c.degrees * kPi / 180, A = std::fabs(angle);
        const double D = (c.radius + t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0);
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root({{0, 0}, {W, 0}, {W - H * cr, H}, {H * cl, H}}));
        p.flanges.push_back(
            OnRootEdge(2, 3, W, H, c.gapLeft, W - c.gapLeft - c.gapRight, 20, angle, c.radius, k));
        p.what = "corners " + Num(c.left) + " and " + Num(c.right) + " degrees, gaps " + Num(c.gapLeft) + " and " +
                 Num(c.gapRight) + ", bent " + Num(c.degrees) + " on radius " + Num(c.radius);
        double missing = 0;
        for (const auto& [cot, gap] : {std::pair{cl, c.gapLeft}, std::pair{cr, c.gapRight}})
            if (cot * D > gap) missing += (cot * D - gap) * (cot * D - gap) / (2 * cot);
        const double expected = ExpectedArea(p) + missing;
        CheckLoad(p, expected, true);
        // Modify Bend keeps a corner tab's values, by name, the flat as it
        // was.
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0) << p.what;
        OperationVisitor op(&part, nullptr);
        if (missing > 0) {
            EXPECT_EQ(op.ModifyBend(2, c.radius + 1, angle <= 0 ? 1 : 0, A, k, 0, 0, 0, 0, 0), 3) << p.what;
            EXPECT_NE(op.Failure().find("a corner of the flange the bend's strip hangs on cuts across the strip"),
                      std::string::npos)
                << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected) << p.what;
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "") << p.what;
        }
        if (HasFailure()) return;
    }
}

// Two flanges wider than their edges on opposite edges of a 157 x 42
// plate (161 wide, 4 past one end of the bottom edge; 177 wide, 14 and 6
// past the ends of the top one): Modify Bend gives both a larger radius
// and both strips change as each alone does. The bottom flange's bend took
// its new values and its wing kept its old near edge, reported as success
// (the flat 4 x dTau short): the other strip's near line, across the plate
// from the wing, was taken for a strip running beside it.
TEST_F(SheetPartsTest, TwoWideFlangesOnOppositeEdgesBothTakeANewRadius) {
    const std::string part = R"(Part { 1
  3
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 157 0 }
        Line2d { 157 0 0 42 }
        Line2d { 157 42 -157 0 }
        Line2d { 0 42 0 -42 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    -0 0 -1 0
    1
    Bend { -1.5707963267948966 0 8.5 1 0.46000000000000002 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 20 0 }
        Line2d { 20 0 0 161 }
        Line2d { 20 161 -20 0 }
        Line2d { 0 161 0 -161 }
      }
    }
  }
  Flange { 3 1
    0 0 0 -1
    171 42 1 0
    1
    Bend { 1.5707963267948966 0 8.5 1 0.46000000000000002 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 32 0 }
        Line2d { 32 0 0 177 }
        Line2d { 32 177 -32 0 }
        Line2d { 0 177 0 -177 }
      }
    }
  }
}
)";
    // Each flange less its setback 11.5 over its width, the root less both
    // setbacks over its 157, the strips: allowance pi/2 (8.5 + 0.46 x 3).
    const double ba = kPi / 2 * (8.5 + 0.46 * 3);
    const double loaded = 157.0 * 42 - 2 * 157 * 11.5 + 161 * (20 - 11.5) + 177 * (32 - 11.5) + (161 + 177) * ba;
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep ? "the outside kept" : "the setbacks by half the allowance");
        PartModel model(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(model, part), 0);
        EXPECT_NEAR(FlatArea(model.FlatDb()), loaded, 1e-6 * loaded);
        // Radius 8.5 to 9.5: the allowance grows by pi/2, each setback by
        // half that, or with the outside kept by tan(45 deg) x 1.
        const double dBA = kPi / 2, dTau = keep ? 1.0 : dBA / 2;
        const double edited = loaded + (161 + 177) * (dBA - dTau) - 2 * 157 * dTau;
        OperationVisitor op(&model, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 9.5, 1, kPi / 2, 0.46, keep, 1, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(model.FlatDb()), edited, 1e-6 * edited);
        EXPECT_EQ(FlatFault(model.FlatDb(), edited), "");
    }
}

// A root hole beside a tab, 5 from its side, across the line the tab's
// near line runs on through the root (9.15 to 11.35 deep, setback 10):
// the tab's notch does not reach it, and the part loads to the flat of its
// flanges. It was refused as "a bend line misses the flange it lies on".
// The area: the root's shoelace area less the hole, the tab's width times
// (allowance pi/2 (7 + 0.34 x 3) less two setbacks of 10) and its 20.
TEST_F(SheetPartsTest, ARootHoleBesideATabAcrossItsNearLinesRunLoads) {
    const std::string part = R"(Part { 1
  3
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 79.316194897382161 7.2501965826624648 -63.39907928688784 38.803048925163793 }
        Line2d { 15.917115610494324 46.053245507826261 -45.97919508483546 -1.1103974916547372 }
        Line2d { -30.062079474341136 44.942848016171524 -27.181008286277258 -76.820787060765767 }
        Line2d { -57.243087760618394 -31.877939044594243 70.108948388837121 -15.345866973647539 }
        Line2d { 12.865860628218726 -47.223806018241781 66.450334269163434 54.474002600904242 }
      }
      Loop2d { 1 0
        Arc2d { -15.948113656240766 -30.438641450083317 1.0962226066422076 0 -6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    -24.204990992461902 -39.109515750818943 -0.97687227525485187 0.21382366061408856
    1
    Bend { -1.5707963267948966 0 7 1 0.34000000000000002 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 20 0 }
        Line2d { 20 0 0 12.42375293245329 }
        Line2d { 20 12.42375293245329 -20 0 }
        Line2d { 0 12.42375293245329 0 -12.42375293245329 }
      }
    }
  }
}
)";
    const double w = 12.42375293245329, r = 1.0962226066422076;
    const double expected = 8060.216778744604 - kPi * r * r + w * (kPi / 2 * (7 + 0.34 * 3) - 10) + w * (20 - 10);
    PartModel model(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(model, part), 0);
    EXPECT_NEAR(FlatArea(model.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(FlatFault(model.FlatDb(), expected), "");
}

// Two tabs on converging edges of a hexagon root, a hole under the first
// one (9.3 to 11.45 deep). Given inside radius 7 with the outside kept the
// first tab's bend zone (setback 10) runs across the hole, clear of the
// second tab's zone (setback 7.5): the part of that radius. Given 7.75
// (setback 10.75) the two zones would share 0.035 mm2 of the root (a
// shapely clip of the two bands), a part that has no flat: its text is
// refused by name, and so is the edit, the part left as it was. The edit
// was made, its flat 20.2 mm2 short of the part as loaded. The area: the
// root's shoelace area less the hole; each tab its own area and its width
// times (allowance less two setbacks).
TEST_F(SheetPartsTest, ABendWhoseNewZoneReachesAnotherBendsZoneIsRefused) {
    auto part = [](double R) {
        return std::string(R"(Part { 1
  3
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 63.89908928799543 14.14581006742997 -2.325396622498296 4.3681017652372134 }
        Line2d { 61.573692665497134 18.513911832667183 -25.60993684407115 18.030131006050922 }
        Line2d { 35.963755821425984 36.544042838718106 -6.3981996874252403 1.8799012313925232 }
        Line2d { 29.565556134000744 38.423944070110629 -84.569516921389209 -19.224317834965223 }
        Line2d { -55.003960787388472 19.199626235145406 -7.2524152790406049 -9.503313081118268 }
        Line2d { -62.256376066429077 9.6963131540271377 126.15546535442451 4.4494969134028324 }
      }
      Loop2d { 1 0
        Arc2d { -0.81305785230542815 20.881986588560309 1.0764977470758095 0 -6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    3.9601562946581126 32.603332072758761 0.97512295453216546 0.22166466462758591
    1
    Bend { -1.5707963267948966 0 )" + Num(R) + R"( 1 0.34999999999999998 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 30 0 }
        Line2d { 30 0 0 14.505357594681474 }
        Line2d { 30 14.505357594681474 -30 0 }
        Line2d { 0 14.505357594681474 0 -14.505357594681474 }
      }
    }
  }
  Flange { 3 1
    0 0 0 -1
    -7.0164738629521821 11.644621724413021 -0.99937859502170323 -0.035248032745764608
    1
    Bend { 1.5707963267948966 0 4.5 1 0.34999999999999998 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 27 0 }
        Line2d { 27 0 0 25.667437180134108 }
        Line2d { 27 25.667437180134108 -27 0 }
        Line2d { 0 25.667437180134108 0 -25.667437180134108 }
      }
    }
  }
})");
    };
    const double t = 3, k = 0.35, w2 = 14.505357594681474, w3 = 25.667437180134108, r = 1.0764977470758095;
    auto area = [&](double R) {
        return 2020.293202796061 - kPi * r * r + 30 * w2 + w2 * (kPi / 2 * (R + k * t) - 2 * (R + t)) + 27 * w3 +
               w3 * (kPi / 2 * (4.5 + k * t) - 2 * (4.5 + t));
    };
    {
        PartModel refused(nullptr, nullptr);
        EXPECT_EQ(foldtest::LoadPartText(refused, part(7.75)), -3);
    }
    PartModel nudged(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(nudged, part(4.75)), 0);
    for (double R : {7.0, 7.75}) {
        SCOPED_TRACE("inside radius " + Num(R));
        PartModel model(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(model, part(4.5)), 0);
        const double loaded = FlatArea(model.FlatDb());
        EXPECT_NEAR(loaded, area(4.5), 1e-6 * loaded);
        const std::int32_t bend = ChangedBendRecord(*model.ModelDb(), *nudged.ModelDb());
        ASSERT_NE(bend, 0);
        OperationVisitor op(&model, nullptr);
        const int code = op.ModifyBend(bend, R, 1, kPi / 2, k, 1, 0, 0, 0, 0);
        if (R < 7.5) {
            ASSERT_EQ(code, 0) << op.Failure();
            EXPECT_NEAR(FlatArea(model.FlatDb()), area(R), 1e-6 * loaded);
            EXPECT_EQ(FlatFault(model.FlatDb(), area(R)), "");
            ExpectBendLinesMated(model.FlatDb());
        } else {
            EXPECT_EQ(code, 3);
            EXPECT_NE(op.Failure().find("another of its bends"), std::string::npos) << op.Failure();
            EXPECT_NEAR(FlatArea(model.FlatDb()), loaded, 1e-9 * loaded);
        }
    }
}

// A tab 7.39 wide without relief slots over a root hole (radius 4.37)
// that crosses its near line and runs on past the tab's side, and crosses
// the near line of the root's other flange (60.26 wide) as well. The
// other flange's strip opens the hole onto the root's edge; the tab's
// near line then meets the root's edge over part of its span only, with
// root material under the rest. That load once reported success with
// pieces overlapping by 51.9 mm2 and three bend lines without a mate, and
// was then refused. Cut through the hole along the tab's side, the root
// falls in two faces that meet only round the tab, and the flat is the
// flanges' flat by shapely (each outline less its setbacks over the bend's
// span, the wide flange's band clipped by the root's corner, the strips of
// the allowances), less the hole, which lies wholly over the flat's
// material: 3761.7013117 mm2 with the circle's area exact; through the
// export, and the part saved and unfolded again. The wide flange's bend
// given its own values keeps the flat; the tab's, whose strip a corner of
// the root cuts across beside its end, is refused by name and changes
// nothing.
TEST_F(SheetPartsTest, ARootHoleAcrossANearLineAndATabsSideLoads) {
    const std::string part = R"(Part { 1
  0.5
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 1 0
    0 0 0 1
    1
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 2.419969268318972 42.09998086798655 -20.716932994824823 -4.106747802934414 }
        Line2d { -18.29696372650585 37.99323306505214 -0.778773707443662 -0.3849775658208685 }
        Line2d { -19.075737433949513 37.60825549923127 -15.74095303790724 -13.81618318656037 }
        Line2d { -34.81669047185675 23.7920723126709 4.544372521985206 -53.149378154425634 }
        Line2d { -30.272317949871546 -29.357305841754734 32.692287218190515 71.45728670974128 }
      }
      Loop2d { 1 0
        Arc2d { -20.00834806277294 22.427247180637227 4.372225745637677 0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 7.38955969634581 0.0 -1.0
    -27.998614699351258 29.776448457236853 0.751561922016289 0.659662548107123
    1
    Bend { 2.02390303101561 0 6.9371881850325074 1 0.4964083160990481 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 49.169605607136646 0.0 }
        Line2d { 49.169605607136646 0.0 0.0 7.38955969634581 }
        Line2d { 49.169605607136646 7.38955969634581 -49.169605607136646 0.0 }
        Line2d { 0.0 7.38955969634581 0.0 -7.38955969634581 }
      }
    }
  }
  Flange { 3 1
    0.0 60.259329416055834 0.0 -1.0
    -2.1628817197167933 32.08299750997058 -0.41603446051126836 -0.9093488481694458
    1
    Bend { -1.5707963267948966 0 7.921947934619317 0 0.4433759863557853 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 42.02978993021588 0.0 }
        Line2d { 42.02978993021588 0.0 0.0 60.259329416055834 }
        Line2d { 42.02978993021588 60.259329416055834 -42.02978993021588 0.0 }
        Line2d { 0.0 60.259329416055834 0.0 -60.259329416055834 }
      }
    }
  }
}
)";
    PartModel model(nullptr, nullptr);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(part.data(), 1, part.size(), f);
    std::rewind(f);
    int code = 0;
    std::string why;
    {
        PartTextReader reader(&model);
        code = reader.Load(f);
        why = reader.Failure();
    }
    std::fclose(f);
    ASSERT_EQ(code, 0) << why;
    const double expected = 3761.7013117, rel = 1e-6 * expected;
    EXPECT_NEAR(FlatArea(model.FlatDb()), expected, rel);
    EXPECT_EQ(FlatFault(model.FlatDb(), expected), "");
    EXPECT_EQ(StrayFlanges(model.FlatDb()), 0);
    const int lines = ExpectBendLinesMated(model.FlatDb());
    ExpectExportedArea(&model, expected);
    // Bend 2 is the tab's, bend 4 the wide flange's.
    for (std::int32_t bend : {2, 4}) {
        double r = 0, a = 0, na = 0;
        {
            FlangeHandle h(model.ModelDb(), bend);
            ASSERT_EQ(h.Buffer().Type(), 11);
            h.Buffer().GetBendValues(&r, &a, &na);
            FlangeHandle c(model.ModelDb(), static_cast<std::int32_t>(h.Buffer().Child()));
            a = c.Buffer().Angle();
        }
        OperationVisitor op(&model, nullptr);
        const int edited = op.ModifyBend(bend, r, a <= 0 ? 1 : 0, std::fabs(a), na, 0, 0, 0, 0, 0);
        if (bend == 2) {
            EXPECT_EQ(edited, 3);
            EXPECT_NE(op.Failure().find("cuts across the strip beside its end"), std::string::npos) << op.Failure();
        } else {
            EXPECT_EQ(edited, 0) << op.Failure();
        }
        EXPECT_NEAR(FlatArea(model.FlatDb()), expected, rel) << "bend " << bend;
        EXPECT_EQ(FlatFault(model.FlatDb(), expected), "") << "bend " << bend;
        EXPECT_EQ(ExpectBendLinesMated(model.FlatDb()), lines) << "bend " << bend;
    }
    std::FILE* g = std::tmpfile();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(model.ModelDb()->WriteImage(g, 2, 1), 1);
    model.ModelDb()->EndIdMap();
    std::rewind(g);
    PartModel copy(nullptr, nullptr);
    copy.SetFlatDb(nullptr);
    copy.SetThickness(0.5);
    const int read = copy.ModelDb()->ReadImage(g);
    std::fclose(g);
    ASSERT_EQ(read, 2);
    OperationVisitor again(&copy, nullptr);
    ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
    EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, rel) << "after reload";
    EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
    EXPECT_EQ(ExpectBendLinesMated(copy.FlatDb()), lines) << "after reload";
}

// A tab with relief slots over a round root hole across its near line
// (the near-line family's case 221 of FOLD_PARTS_SEED=1694): loaded,
// edited with its own values, saved and reloaded, the flat keeps the area
// of its flanges less the hole. The reload was 0.011 mm2 short (and the
// refolded model, reloaded by host unfold, 0.036 mm2 over): the hole's
// part came back as chords.
TEST_F(SheetPartsTest, ANearLineHoleBesideReliefSlotsKeepsItsAreaThroughAReload) {
    const std::string part = R"(Part { 1
  2
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 130 0 }
        Line2d { 130 0 0 66 }
        Line2d { 130 66 -37 0 }
        Line2d { 93 66 0 -6.5 }
        Line2d { 93 59.5 -1 0 }
        Line2d { 92 59.5 0 6.5 }
        Line2d { 92 66 -72 0 }
        Line2d { 20 66 0 -6.5 }
        Line2d { 20 59.5 -1 0 }
        Line2d { 19 59.5 0 6.5 }
        Line2d { 19 66 -19 0 }
        Line2d { 0 66 0 -66 }
      }
      Loop2d { 1 0
        Arc2d { 56 61.847874944925991 1.5569705387353936 0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    92 66 1 0
    1
    Bend { 1.5707963267948966 0 2.5 1 0.35999999999999999 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 17 0 }
        Line2d { 17 0 0 72 }
        Line2d { 17 72 -17 0 }
        Line2d { 0 72 0 -72 }
      }
    }
  }
}
)";
    PartDef def;
    def.t = 2;
    def.what = "tab with relief slots on edge 1 over a round hole across its near line";
    Check(def, part, 9499.5577057697119);
}

// A tab of 20 on the right edge of a 100 x 60 root whose sides, run on
// across the root, go through holes of it: a circle of radius 3 on the
// lower side and a 6 x 6 square on the upper one, each drawn either way
// round, both clear of the near line. The notch's cuts along the sides
// open the holes and its joins close them again. The flat: the root less
// both holes, the tab, and its width times the allowance less the two
// setbacks of 5.
TEST_F(SheetPartsTest, ATabWhoseSidesRunThroughRootHolesKeepsThemWhole) {
    const double t = 2, R = 3, k = 0.44;
    for (bool cw : {false, true})
        for (double x : {30.0, 80.0}) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(Rect(100, 60)));
            p.flanges[0].holes.push_back({x, 8, 3, cw, {}});
            std::vector<Pt> square = {{x - 3, 25}, {x + 3, 25}, {x + 3, 31}, {x - 3, 31}};
            if (cw) std::reverse(square.begin(), square.end());
            p.flanges[0].holes.push_back({0, 0, 0, false, square});
            p.flanges.push_back(OnRootEdge(2, 0, 100, 60, 8, 20, 15, kPi / 2, R, k));
            p.what = "holes at x " + Num(x) + (cw ? ", clockwise" : "");
            const double expected = 100 * 60 - kPi * 3 * 3 - 6 * 6 + 20 * 15 + 20 * (kPi / 2 * (R + k * t) - 2 * (R + t));
            Check(p, Text(p), expected);
        }
}

// A root hole crossing a tab's near line by a shallow cap (0.4 of a radius
// of 3), its circle starting 45 degrees off the cap, so that neither its
// start nor its quarter points lie beyond the line; a second tab, without
// relief slots, on the opposite edge takes its notch out of the root first
// (which leaves the hole one circle from that start). The cap is a part of the
// hole in the strip, whichever way round the circle runs, and the part
// loads with the hole whole; the bend given a larger radius in place (the
// flat keeps its area) and with the outside kept (the part drawn with that
// radius) keeps it whole. The cap was dropped: the strip kept material
// where the root was drawn with a hole, and the edit in place left the hole
// cut to the old near line only.
TEST_F(SheetPartsTest, AShallowCapOfARootHoleAcrossTheNearLineWhereverItsCircleStarts) {
    const double W = 100, H = 60, t = 2, R0 = 1, k = 0.44, a = 20, w = 40, cap = 0.4, r = 3;
    auto part = [&](double R, bool reliefs, bool cw) {
        const double depth = R0 + t + 1;
        RootShape root(W, H);
        if (reliefs) {
            root.AddNotch(3, a - 1, a, depth);
            root.AddNotch(3, a + w, a + w + 1, depth);
        }
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(root.Outline()));
        p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, 20, kPi / 2, R, k));
        p.flanges.push_back(OnRootEdge(3, 1, W, H, 50, 30, 20, kPi / 2, R0, k));
        // The tab on the bottom edge, the first flange of the text, has its
        // near line at R0 + t: the hole keeps its place as the radius changes.
        Hole h{a + w / 2, R0 + t - cap + r, r, cw, {}};
        h.start = kPi / 4;
        p.flanges[0].holes.push_back(h);
        p.what = std::string(reliefs ? "a tab with relief slots" : "a tab") + (cw ? ", the hole clockwise" : "") +
                 ", radius " + std::to_string(R);
        return p;
    };
    for (bool reliefs : {true, false})
        for (bool cw : {false, true}) {
            const PartDef before = part(R0, reliefs, cw);
            CheckCase(0, before);
            for (int keep : {0, 1}) {
                const double R = 1.6;
                const PartDef after = part(R, reliefs, cw);
                SCOPED_TRACE(before.what + (keep ? ", the outside kept" : ", in place"));
                PartModel edited(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
                const double loaded = ExpectedArea(before);
                ASSERT_NEAR(FlatArea(edited.FlatDb()), loaded, 1e-6 * loaded);
                const int lines = ExpectBendLinesMated(edited.FlatDb());
                // Bend 4 is the bottom tab's: the bends of the 3D model come
                // in the reverse order of the text's flanges.
                OperationVisitor op(&edited, nullptr);
                ASSERT_EQ(op.ModifyBend(4, R, 1, kPi / 2, k, keep, 0, 0, 0, 0), 0) << op.Failure();
                const double expected = keep ? ExpectedArea(after) : loaded;
                EXPECT_NEAR(FlatArea(edited.FlatDb()), expected, 1e-6 * expected);
                EXPECT_EQ(FlatFault(edited.FlatDb(), expected), "");
                EXPECT_EQ(ExpectBendLinesMated(edited.FlatDb()), lines);
                ExpectExportedArea(&edited, expected);
            }
        }
}

// The outside kept, a tab bent 30 degrees over an inside radius of 3 given
// 105 degrees and a smaller radius: the flanges' outer faces stay, and each
// bend line lies the new outside setback inside them, which past a right
// angle is the outside radius (R + t), so the flat is the plate's with the
// tab's setback and allowance of the new values. Taken as tan(A/2) times
// the radius change alone, 5 tan(15) + tan(52.5)(0.5 - 3) = -1.92 put the
// lines past the outer faces: the edit with radius 0.5 was reported done
// with a flat the size of neither, then refused for a negative setback.
TEST_F(SheetPartsTest, AKeptOutsideGivenANewAngleKeepsTheOuterFaces) {
    const double t = 2, A0 = kPi / 6, R0 = 3, k = 0.44, w = 40, An = 105 * kPi / 180;
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(Rect(100, 60)));
    p.flanges.push_back(OnRootEdge(2, 3, 100, 60, 30, w, 20, A0, R0, k));
    p.what = "a plate with a tab bent 30 degrees";
    const double loaded = ExpectedArea(p);
    const double tauOld = (R0 + t) * std::tan(A0 / 2), baOld = A0 * (R0 + k * t);
    for (double R : {0.5, 2.5}) {
        SCOPED_TRACE("inside radius " + std::to_string(R));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        const int lines = ExpectBendLinesMated(part.FlatDb());
        const double tauNew = R + t, baNew = An * (R + k * t);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, R, 1, An, k, 1, 0, 0, 0, 0), 0) << op.Failure();
        const double expected = loaded + w * ((baNew - 2 * tauNew) - (baOld - 2 * tauOld));
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
        ExpectExportedArea(&part, expected);
    }
}

// The outside kept, a tab bent past a right angle given a new inside
// radius: beyond a right angle the outside setback is the outside radius,
// so keeping the flanges where they are moves each bend line by the change
// of the radius, and the flat is that of the part drawn with the new
// radius. The bend lines were moved by tan(A/2) times that change, as if
// the setback ran on to the crossing of the outer faces: 144.4 degrees
// from 2.25 to 2.67 gave a flat 1.78 too short per mm of the tab's width,
// reported as a success.
TEST_F(SheetPartsTest, AKeptOutsidePastARightAngleMovesTheLinesByTheRadiusChange) {
    struct Case {
        double degrees, r0, r, k;
    } cases[] = {
        {144.43236509485467, 2.25, 2.67, 0.41}, {-144.43236509485467, 2.25, 2.67, 0.41},
        {120, 3, 1.5, 0.44},  {-120, 3, 1.5, 0.3},  {100, 1, 4, 0.5},
        {90, 2, 3, 0.44},     {60, 2, 3, 0.44},
    };
    for (const Case& c : cases) {
        const double t = 2, w = 40;
        PartDef before;
        before.t = t;
        before.flanges.push_back(Root(Rect(100, 60)));
        before.flanges.push_back(OnRootEdge(2, 3, 100, 60, 30, w, 20, c.degrees * kPi / 180, c.r0, c.k));
        before.what = "a plate with a tab bent " + std::to_string(c.degrees) + " degrees";
        SCOPED_TRACE(before.what + " given inside radius " + std::to_string(c.r));
        PartDef after = before;
        after.flanges[1].radius = c.r;
        const double expected = ExpectedArea(after);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(before), 1e-6 * expected);
        const int lines = ExpectBendLinesMated(part.FlatDb());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.r, 1, std::fabs(c.degrees) * kPi / 180, c.k, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
        ExpectExportedArea(&part, expected);
    }
}

namespace {

// The area of the flat pattern's strips (its bend records in the flange
// tree).
double StripsArea(ModelDb* flat) {
    double area = 0;
    for (std::int32_t id = 2; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || h.Buffer().Parent() == 0 || h.Buffer().Type() != 11) continue;
        }
        fold_detail::Piece piece;
        if (fold_detail::ReadPiece(flat, id, &piece)) area += fold_detail::PieceArea(piece);
    }
    return area;
}

}  // namespace

// A tab bent 37.6 degrees over a sharp inside corner (t 1, k 0.49) given a
// smaller angle, a small inside radius and a new factor: its setback
// shrinks from 0.3404 to (R + 1) tan(A / 2). With the outside kept the near
// line moves into the old strip by that change and the child by the change
// of length, which the strip takes along its old middle line (0.1608 from
// the near edge). At 16.83 degrees and 0.22 the new near line falls
// 0.0008 short of that middle line, within the tolerance: the cut along
// the line ended the plate's and the strip's sides at the joint the change
// of length left there, their new edges on the line, and both loops stayed
// open (no area in either record) while the edit was reported done and the
// export outline came out right. Rows: angles from 5 to 90 degrees, the
// near line on either side of the middle line by a hair, the outside kept
// or not; a plate without holes, with a slot
// and a round hole across another tab's near line, and with a round hole
// across the edited tab's own near line. The flat is that of the part
// drawn with the new values where the outside is kept, else the part's own
// area (the strip takes its change of allowance from its two flanges). The
// records sum to it and their union (the export) does too, so none overlaps
// another; the edited strip holds its width times its new allowance.
TEST_F(SheetPartsTest, AKeptOutsideWhoseNearLineFallsOnTheStripsMiddleLeavesEveryLoopClosed) {
    const double t = 1, A0 = 0.656157027969428, k0 = 0.49, w = 35.82683432835373, l = 40;
    // The second tab's numbers: 90 degrees over 2.25, k 0.41, on the top edge.
    const double w2 = 22.156525260889914, A2 = kPi / 2, R2 = 2.25, k2 = 0.41;
    const double setback0 = t * std::tan(A0 / 2), half0 = A0 * k0 * t / 2;
    // The inside radius that puts the new near line `off` past the old
    // strip's middle line (negative: short of it) at the given angle.
    auto radiusFor = [&](double degrees, double off) {
        return (setback0 - half0 - off) / std::tan(degrees * kPi / 360) - t;
    };
    struct Row {
        double degrees, radius, k;
        const char* what;
    } rows[] = {
        {16.826456847462758, 0.22, 0.35, "16.83 degrees over 0.22: the near line 0.0008 short of the middle line"},
        {16.826456847462758, radiusFor(16.826456847462758, -0.0005), 0.35, "the near line 0.0005 short of it"},
        {16.826456847462758, radiusFor(16.826456847462758, 0.0005), 0.35, "the near line 0.0005 past it"},
        {10, radiusFor(10, -0.0008), 0.35, "10 degrees, the near line 0.0008 short of it"},
        {5, radiusFor(5, 0.0008), 0.44, "5 degrees, the near line 0.0008 past it"},
        {10, 0.22, 0.35, "10 degrees over 0.22"},
        {37.5950284, 0.22, 0.35, "its own angle over 0.22"},
        {60, 0.22, 0.35, "60 degrees over 0.22"},
        {90, 1, 0.44, "90 degrees over 1"},
    };
    enum Holes { kNone, kByTheOtherTab, kAcrossItsNearLine };
    for (const Holes holes : {kNone, kByTheOtherTab, kAcrossItsNearLine}) {
        for (const Row& row : rows) {
            for (int keep : {1, 0}) {
                PartDef before;
                before.t = t;
                before.flanges.push_back(Root(Rect(120, 70)));
                before.flanges.push_back(OnRootEdge(2, 3, 120, 70, 30, w, l, A0, 0, k0));
                before.flanges.push_back(OnRootEdge(3, 1, 120, 70, 70, w2, 25, A2, R2, k2));
                if (holes == kByTheOtherTab) {
                    // An obround slot and a round hole across the second
                    // tab's near line (3.25 inside the top edge).
                    before.flanges[0].holes.push_back(
                        Hole{0, 0, 0, false, {{80, 65.8}, {88, 65.8}, {88, 67.8}, {80, 67.8}}, 0, {0, kPi, 0, kPi}});
                    before.flanges[0].holes.push_back(Hole{74, 66, 1.5, false, {}});
                } else if (holes == kAcrossItsNearLine) {
                    before.flanges[0].holes.push_back(Hole{45, 1.1, 1, false, {}});
                }
                PartDef after = before;
                after.flanges[1].angle = row.degrees * kPi / 180;
                after.flanges[1].radius = row.radius;
                after.flanges[1].k = row.k;
                const double expected = keep ? ExpectedArea(after) : ExpectedArea(before);
                SCOPED_TRACE(testing::Message() << row.what << (keep ? ", the outside kept" : "")
                                                << (holes == kByTheOtherTab       ? ", holes by the other tab"
                                                    : holes == kAcrossItsNearLine ? ", a hole across its near line"
                                                                                  : ""));
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
                ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(before), 1e-6 * expected);
                const int lines = ExpectBendLinesMated(part.FlatDb());
                const double stripsBefore = StripsArea(part.FlatDb());
                // The folded part's bend of the edited tab: the one its
                // angle hangs on.
                std::int32_t bend = 0;
                for (std::int32_t id = 2; id <= static_cast<std::int32_t>(part.ModelDb()->Count(4)) && !bend; ++id) {
                    FlangeHandle h(part.ModelDb(), id);
                    if (h.Id() <= 0 || h.Buffer().Type() != 11 || h.Buffer().Child() == 0) continue;
                    FlangeHandle c(part.ModelDb(), static_cast<std::int32_t>(h.Buffer().Child()));
                    if (std::fabs(c.Buffer().Angle() - A0) < 1e-9) bend = id;
                }
                ASSERT_NE(bend, 0);
                OperationVisitor op(&part, nullptr);
                ASSERT_EQ(op.ModifyBend(bend, row.radius, 1, row.degrees * kPi / 180, row.k, keep, 0, 0, 0, 0), 0)
                    << op.Failure();
                EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
                EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
                EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak) << "a loop left open by the edit";
                // A hole across the near line gives the strip its part, and
                // parts the far line too where the edit brings that line
                // onto it.
                const int linesAfter = ExpectBendLinesMated(part.FlatDb());
                if (holes != kAcrossItsNearLine) {
                    const double change = w * (row.degrees * kPi / 180 * (row.radius + row.k * t) - A0 * k0 * t);
                    EXPECT_NEAR(StripsArea(part.FlatDb()) - stripsBefore, change, 1e-6 * w) << "the strips";
                    EXPECT_EQ(linesAfter, lines);
                }
                ExpectExportedArea(&part, expected);
            }
        }
    }
}

// The outside kept, a tab bent over an inside radius of 0.5 given 6: its
// strip would narrow past nothing (2.17 + 2 (1.38 - 5.5) < 0) and is laid
// anew at its new width. The tab's hole across its far line reaches 1.5
// into the strip, its far part a notch of the tab's edge; the new far line
// lies past the whole hole, which the strip now holds whole, and the flat
// is that of the part drawn with the new radius. Such edits were refused:
// the notch of the flange's edge cannot be cut along the new line, but the
// flange joined with its part of the strip has the hole whole again, and
// that is notched along the new line. The parts from the generator have
// their flats from its judge, holes opened onto the root's edge under the
// strip (one a slot along the bend line, wholly in the new strip) and onto
// the child's edge over it, with and without relief slots.
TEST_F(SheetPartsTest, AStripLaidAnewOverAHoleOpenedOntoAFlangesEdge) {
    for (bool cw : {false, true}) {
        const PartDef p = FlangeHole(0.5, 30, 0, cw, 1.0, 1.5), after = FlangeHole(6, 30, 0, cw, 1.0, 1.5);
        SCOPED_TRACE(p.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
        const double loaded = ExpectedArea(p), expected = ExpectedArea(after);
        ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        ASSERT_EQ(ExpectBendLinesMated(part.FlatDb()), 6);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 6, 1, kPi / 2, 0.44, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        // The far line no longer crosses the hole: one line where there
        // were two.
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), 4);
        ExpectExportedArea(&part, expected);
    }
    struct Case {
        const char* file;
        std::int32_t bend;
        double radius, degrees, factor;
        int others;
        double loaded, edited;
    } cases[] = {
        {"tab_in_a_notch_over_a_hole_opened_onto_its_roots_edge.3d", 2, 2.9, 150, 0.35, 0, 15900.174779787,
         15957.6726},
        {"flange_over_a_slot_opened_onto_its_roots_edge.3d", 6, 7.4, 149.52820136981668, 0.27, 0, 15584.092703140,
         15791.5445},
        {"flange_as_wide_as_its_edge_with_a_hole_opened_onto_its_far_edge.3d", 2, 3.0, 148.93984353362316, 0.43, 1,
         34652.358491328, 35033.6796},
        {"tabs_with_relief_slots_and_holes_opened_onto_their_far_edges.3d", 4, 1.95, 133.828347496974, 0.28, 0,
         7017.938731893, 7016.9002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CheckFileEdit(c.file, c.bend, c.radius, c.degrees, c.factor, 1, c.others, c.loaded, c.edited, nullptr);
    }
    // Radius 8 at 150 degrees with the outside kept: the lines move by the
    // change of the outside setback (the outside radius past a right
    // angle), and the strip is laid anew over the opened holes: the flat of
    // the part drawn with the new values, built with shapely (20444.6012;
    // taken as tan(A/2) times the radius change, the new far line fell
    // behind the old near line and the edit was refused).
    {
        const std::string text = DataFile("tabs_over_holes_and_slots_across_their_near_lines.3d");
        ASSERT_FALSE(text.empty());
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        const double edited = 20444.6012;
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 8, 1, 150 * kPi / 180, 0.3, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-6 * edited);
        EXPECT_EQ(FlatFault(part.FlatDb(), edited), "");
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, edited);
    }
}

// A flange as wide as the root's bottom edge over a root hole across its
// near line, and a tab on the right edge between relief slots, the lower
// slot reaching a little way into the flange's band: the band's side is not
// one straight edge, so the strip is laid by the plain cuts and joins, which
// dropped the hole's part beyond the near line with the band (a flat 1.07
// mm2 too large, reported as loaded). The flat is that of the flanges less
// the whole hole, the strip whole under the slot, either way round, through
// the export, an edit and a reload; where the slot stays clear of the band
// the same.
TEST_F(SheetPartsTest, AWideFlangesNearLineHoleBesideAReliefSlotReachingItsBand) {
    const double W = 151, H = 73, t = 3, R = 5.25, a = 9.3271, w = 52.4806;
    for (double slot : {1.25, 1.0})
        for (bool cw : {false, true}) {
            RootShape root(W, H);
            root.AddNotch(0, a - slot, a, 3.8939);
            root.AddNotch(0, a + w, a + w + 1.25, 3.8939);
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(root.Outline()));
            p.flanges.push_back(OnRootEdge(2, 3, W, H, 0, W, 25.4265, kPi / 2, R, 0.28));
            p.flanges.push_back(OnRootEdge(3, 0, W, H, a, w, 21.4226, 0.86196, 2.75, 0.46));
            p.flanges[0].holes.push_back(Hole{69.768, 9.6930, 2.0037, cw, {}});
            p.what = std::string("a relief slot ") + (a - slot < R + t ? "reaching into" : "clear of") +
                     " the band" + (cw ? ", the hole clockwise" : "");
            // The slot's part inside the band lies under the strip, which
            // is whole there: the root's outline lacks it, and the band
            // the flange gives up is counted in full.
            const double underStrip = 3.8939 * std::max(0.0, R + t - (a - slot));
            Check(p, Text(p), ExpectedArea(p) + underStrip);
        }
}

// Modify Bend on a tab whose parent has a slot across the near line and
// which has a hole of its own across the far line, the two parts in the
// strip side by side: the near line's cut leaves the slot's far part a
// notch in the strip's near edge reaching past the strip's middle, and the
// line across the middle that tells the far line's cut the strip's two
// sides crossed that notch too. The far line's cut then left the tab's
// hole whole in the tab, its cap lying over the strip (the flat's pieces
// overlapping by the cap, the outline still right), even where the edit
// changed nothing. Areas from the flanges with the new values (holes at
// their place on the flat, shapely).
TEST_F(SheetPartsTest, EditsOfATabBetweenASlotAcrossItsNearLineAndAHoleAcrossItsFarLine) {
    struct Case {
        double radius, degrees, factor;
    } cases[] = {{0, 90, 0.32}, {0, 90, 0.36}, {0, 75, 0.32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " " << c.degrees << " " << c.factor);
        CheckFileEdit("tab_between_a_slot_and_a_hole.3d", 2, c.radius, c.degrees, c.factor, 0, 0, 17622.75301352,
                      17622.75301352, nullptr);
    }
}

// A tab tapering past the bend carries a round hole whose edge touches the
// bend's far line at one point: the tab's far edge has no notch there. A
// larger radius at a larger angle with the outside kept moves the far line
// 3.05 into the tab, across the hole and the tapering sides. The cut back to
// the new line was refused as running past the tab, as no notch led into
// the hole; the hole is now parted by that line, its part in the band a
// notch of the strip, the rest one of the tab's new edge. Areas from the
// flanges with the new values less the holes at their flat place
// (shapely); the strip's pieces joined, loops closed, and the far line,
// now parted by the hole, two mated lines on each side where it was one.
TEST_F(SheetPartsTest, AKeptOutsideEditMovesATabsFarLineAcrossAHoleTouchingIt) {
    const int partedFarLine = 2;
    CheckFileEdit("tapering_tab_with_a_hole_touching_its_far_line.3d", 4, 5.44, 68.96880846222771, 0.25, 1, 0,
                  9741.786001398885, 9704.364997842571, &partedFarLine);
}

// A plate with its four corners cut square and a flange on each edge
// between the cuts: one bend given so large a radius with the outside kept
// that its strip turns over and is laid anew at its new width, its near
// line moved deep into the plate. The strip's sides run along the walls of
// the corner cuts at both of its ends and through the plate between them,
// crossing no edge of it; the band the plate gives up is cut out of its
// records along them. The flat is that of the part drawn with the new
// radius (its area from the flanges' own numbers, its 3D corners and mates
// those of that part), through the export and a save and reload.
TEST_F(SheetPartsTest, ATurnedOverStripBetweenCornerCutsTakesItsBandAlongTheirWalls) {
    const double W = 130, H = 120, c = 4, t = 2, k = 0.44;
    struct Case {
        int edge;
        double degrees, from, to;
    } cases[] = {{3, 90, 1, 12}, {3, -90, 1, 12}, {1, 90, 1.5, 14}, {0, 60, 1, 22}, {2, -90, 1, 9.5}};
    for (const Case& cs : cases) {
        auto def = [&](double radius) {
            RootShape root(W, H);
            root.SetCorner(c);
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(root.Outline()));
            int id = 2;
            for (int e : {0, 1, 2, 3})
                if (e != cs.edge) {
                    const double len = e == 0 || e == 2 ? H : W;
                    p.flanges.push_back(OnRootEdge(id++, e, W, H, c, len - 2 * c, 20, kPi / 2, 1, k));
                }
            const double len = cs.edge == 0 || cs.edge == 2 ? H : W;
            p.flanges.push_back(OnRootEdge(id, cs.edge, W, H, c, len - 2 * c, 25, cs.degrees * kPi / 180, radius, k));
            p.what = "edge " + std::to_string(cs.edge) + " at " + Num(cs.degrees) + " degrees, radius " +
                     Num(cs.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(cs.from), after = def(cs.to);
        SCOPED_TRACE(after.what);
        // Narrowed past nothing: the old strip less twice the outside
        // setback's change is below zero.
        const double A = std::fabs(cs.degrees) * kPi / 180;
        const double per = A > kPi / 2 + 1e-9 ? 1 : std::tan(A / 2);
        ASSERT_LT(A * (cs.from + k * t) - 2 * per * (cs.to - cs.from), 0);
        PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
        const std::int32_t bend = ChangedBendRecord(*edited.ModelDb(), *made.ModelDb());
        ASSERT_NE(bend, 0);
        OperationVisitor op(&edited, nullptr);
        ASSERT_EQ(op.ModifyBend(bend, cs.to, 1, A, k, 1, 0, 0, 0, 0), 0) << op.Failure();
        const double expected = ExpectedArea(after);
        EXPECT_NEAR(FlatArea(edited.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(edited.FlatDb(), expected), "");
        EXPECT_EQ(StrayFlanges(edited.FlatDb()), 0);
        EXPECT_EQ(Corners3d(*edited.ModelDb()), Corners3d(*made.ModelDb()));
        EXPECT_EQ(ExpectBendLinesMated(edited.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
        ExpectExportedArea(&edited, expected);
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(edited, t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
        EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
        ExpectBendLinesMated(copy.FlatDb());
    }
}

// A tapering tab whose straight stub ends within the coordinate tolerance
// of its far line, short of it or past it, drawn so or given the radius by
// an edit with the outside kept: the cut along the far line meets the
// stub's corner there. A corner 0.0005-0.001 off the line on either side
// left a sliver thinner than the tolerance: the tab's whole piece was lost
// from the flat or the export's loop was left open, reported as done. The
// flat is the plate's and the tab's with the setback and allowance of the
// values, through the export, an edit and a reload.
TEST_F(SheetPartsTest, ATaperingTabsStubEndingWithinTheToleranceOfItsFarLine) {
    const double t = 1.5, k = 0.32, W = 100, H = 80, w = 40, stub = 3.5, l = 40;
    auto plate = [&](double degrees, double R) {
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(RootShape(W, H).Outline()));
        FlangeDef taper = OnRootEdge(2, 3, W, H, 30, w, l, degrees * kPi / 180, R, k);
        taper.outline = {{0, 0}, {stub, 0}, {l, 4}, {l, w - 4}, {stub, w}, {0, w}};
        p.flanges.push_back(taper);
        p.what = "a plate with a tab tapering past a stub of 3.5, bent " + std::to_string(degrees) +
                 " degrees over an inside radius of " + std::to_string(R);
        return p;
    };
    // Past a right angle, and at one, the setback is the outside radius:
    // the far line lies R + t into the tab, `off` past the stub's end.
    for (double degrees : {150.0, -150.0, 90.0, -90.0})
        for (double off : {-0.0009, -0.0005, -0.0001, 0.0001, 0.0005, 0.0009}) {
            const PartDef p = plate(degrees, stub - t + off);
            Check(p, Text(p), ExpectedArea(p));
        }
    for (double degrees : {150.0, -150.0})
        for (double off : {-0.0009, -0.0005, 0.0005, 0.0009, 0.001}) {
            const PartDef before = plate(degrees, 0), after = plate(degrees, stub - t + off);
            SCOPED_TRACE(after.what + ", by an edit");
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
            ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(before), 1e-6 * ExpectedArea(before));
            const int lines = ExpectBendLinesMated(part.FlatDb());
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, stub - t + off, 1, kPi * 150 / 180, k, 1, 0, 0, 0, 0), 0) << op.Failure();
            const double expected = ExpectedArea(after);
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
            ExpectExportedArea(&part, expected);
        }
}

// A tapering tab whose far line lies past its straight stub, in the taper:
// the strip is as wide as the bend line, the tab's edge on the far line
// narrower by the taper there, and the strip's line was left unmated over
// its whole length (the flat check's two loose lines). The strip's line is
// mated over the tab's edge and plain beyond it. The flat keeps the two
// corners of the taper inside the band, off^2 (4 / (l - stub)) / 2 each.
TEST_F(SheetPartsTest, ATaperingTabsFarLinePastItsStubIsMatedOverTheTabsEdge) {
    const double t = 1.5, k = 0.32, W = 100, H = 80, w = 40, stub = 3.5, l = 40;
    for (double degrees : {150.0, -150.0, 90.0, -90.0})
        for (double off : {0.01, 0.1, 1.0}) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(RootShape(W, H).Outline()));
            FlangeDef taper = OnRootEdge(2, 3, W, H, 30, w, l, degrees * kPi / 180, stub - t + off, k);
            taper.outline = {{0, 0}, {stub, 0}, {l, 4}, {l, w - 4}, {stub, w}, {0, w}};
            p.flanges.push_back(taper);
            p.what = "a plate with a tab tapering past a stub of 3.5, its far line " + std::to_string(off) +
                     " past it, bent " + std::to_string(degrees) + " degrees";
            Check(p, Text(p), ExpectedArea(p) + off * off * 4 / (l - stub));
        }
}

// A tab tapering unevenly (its sides slanting in by 0.8 and 0.55 over
// 37.4 past a straight stub of 4.25) given by an edit with the outside kept
// a setback reaching `off` past the stub: the far line crosses the slanted
// sides a few thousandths inside the strip's ends, less than the depth the
// band's test looked in from them, and the strip was cut along the sides
// (the flat short by the two corners of the taper in the band: 0.0026 at
// 0.38 past). At 0.05 past one side comes in by less than the tolerance,
// the other by more: the strip's line is cut at the one and meets the
// tab's end at the other, its loop closed. The strip is as wide as the bend
// line up to the far line: the flat is the part drawn with the new values,
// the tab's outline past the setback plus the two corners, off^2 s / 2
// each (s = 0.8 / 37.4, 0.55 / 37.4), with relief slots beside the tab or
// not. A side coming in by no more than the coordinate tolerance (0.001)
// at the line meets the strip's end there and leaves no corner.
TEST_F(SheetPartsTest, AnEditLayingAFarLineJustPastAnUnevenTapersStub) {
    const double t = 1, k = 0.38, W = 100, H = 80, a = 30, w = 10, stub = 4.25, l = stub + 37.4, R0 = 1.25;
    auto plate = [&](double degrees, double R, bool reliefs) {
        PartDef p;
        p.t = t;
        RootShape root(W, H);
        if (reliefs) {
            root.AddNotch(3, a - 1, a, 6);
            root.AddNotch(3, a + w, a + w + 1, 6);
        }
        p.flanges.push_back(Root(root.Outline()));
        FlangeDef taper = OnRootEdge(2, 3, W, H, a, w, l, degrees * kPi / 180, R, k);
        taper.outline = {{0, 0}, {stub, 0}, {l, 0.8}, {l, w - 0.55}, {stub, w}, {0, w}};
        p.flanges.push_back(taper);
        p.what = std::string("a plate ") + (reliefs ? "with" : "without") + " relief slots, its tab bent " +
                 std::to_string(degrees) + " degrees over an inside radius of " + std::to_string(R);
        return p;
    };
    // At a right angle the setback is the outside radius: R + t = stub + off.
    for (bool reliefs : {false, true})
        for (double degrees : {90.0, -90.0})
            for (double off : {-0.5, 0.0, 0.05, 0.38, 1.0}) {
                const PartDef before = plate(degrees, R0, reliefs), after = plate(degrees, stub - t + off, reliefs);
                SCOPED_TRACE(after.what + ", by an edit with the outside kept");
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
                ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(before), 1e-6);
                const int lines = ExpectBendLinesMated(part.FlatDb());
                OperationVisitor op(&part, nullptr);
                ASSERT_EQ(op.ModifyBend(2, stub - t + off, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
                // A side coming in by no more than the tolerance at the far
                // line meets the strip's end there: no corner of its own.
                double corners = 0;
                for (double in : {0.8, 0.55})
                    if (off * in / 37.4 > 0.001) corners += off * off * in / 37.4 / 2;
                const double expected = ExpectedArea(after) + corners;
                EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6);
                EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
                EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
                ExpectExportedArea(&part, expected);
            }
}

// The uneven taper above with a hole of its own 0.0008 past the old far
// line, which the far line laid `off` past the stub crosses: the child
// cannot be cut back to the line round the hole, and the strip takes the
// band as it does straight sides, the hole shared across the new far line.
// The edit is made, the flat the part drawn with the new values, or short
// of it by no more than the taper's two corners in the band.
TEST_F(SheetPartsTest, AnEditLayingAFarLineJustPastAnUnevenTapersStubAcrossItsHole) {
    const double t = 1, k = 0.38, W = 100, H = 80, a = 30, w = 10, stub = 4.25, l = stub + 37.4, R0 = 1.25, r = 2.7;
    auto plate = [&](double degrees, double R) {
        PartDef p;
        p.t = t;
        RootShape root(W, H);
        p.flanges.push_back(Root(root.Outline()));
        FlangeDef taper = OnRootEdge(2, 3, W, H, a, w, l, degrees * kPi / 180, R, k);
        taper.outline = {{0, 0}, {stub, 0}, {l, 0.8}, {l, w - 0.55}, {stub, w}, {0, w}};
        // The old setback at a right angle is R0 + t: the hole's edge lies
        // 0.0008 past the old far line.
        taper.holes.push_back(Hole{R0 + t + 0.0008 + r, w / 2, r, false, {}});
        p.flanges.push_back(taper);
        p.what = "a plate, its tab bent " + std::to_string(degrees) + " degrees over an inside radius of " +
                 std::to_string(R);
        return p;
    };
    for (double degrees : {90.0, -90.0})
        for (double off : {0.2, 0.38}) {
            const PartDef before = plate(degrees, R0), after = plate(degrees, stub - t + off);
            SCOPED_TRACE(after.what + ", by an edit with the outside kept");
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
            ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(before), 1e-6);
            const int lines = ExpectBendLinesMated(part.FlatDb());
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, stub - t + off, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
            const double corners = off * off * (0.8 + 0.55) / 37.4 / 2, expected = ExpectedArea(after);
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected + corners / 2, corners / 2 + 1e-6);
            // The hole shared across the far line parts both lines on it.
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines + 2);
        }
}

// A tab over a hole of its parent across the near line with a hole of its
// own across the far line: the child's hole is shared across the far line
// on the records, the strip cut along a line between the hole's near part
// and the strip's near line, which here ran through the notch the parent's
// hole left in the strip's near edge (the cut's pieces twice the strip's
// area: the fold check's stop, a fallback in a release build). The line is
// taken clear of that notch. Areas from the flanges (holes at their place
// on the flat, shapely), loaded and through edits that change nothing or
// the factor only.
TEST_F(SheetPartsTest, TabsWithHolesAcrossBothTheirBendLinesLoad) {
    struct Case {
        const char* file;
        double radius, degrees, factor, area;
    } cases[] = {
        {"tab_with_holes_across_both_lines.3d", 0.75, 90, 0.3, 12616.842240304},
        {"tab_with_holes_across_both_lines.3d", 0.75, 90, 0.4, 12616.842240304},
        {"negative_tab_with_holes_across_both_lines.3d", 0.75, 124.46559622931574, 0.43, 11527.136084007},
        {"negative_tab_with_holes_across_both_lines.3d", 0.75, 124.46559622931574, 0.36, 11527.136084007},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " " << c.factor);
        CheckFileEdit(c.file, 2, c.radius, c.degrees, c.factor, 0, 0, c.area, c.area, nullptr);
    }
}

// Every bend of the part given the new values, the outside kept: a tab bent
// 90 degrees (inside radius 1) between relief slots over a root slot across
// its near line, and a tab bent -23.04 degrees (outside radius 6.75) over a
// root circle across its near line, both to 100.39 degrees, inside radius
// 2.16, factor 0.34. Past a right angle the setback is the outside radius,
// 4.16, deeper than either hole reaches: both strips are laid anew with the
// holes in them. The two zones lie on edges 60 mm apart and meet nowhere,
// so the edit has a flat: the root's shoelace area, each tab's, their widths
// (40.779, 37.964) times allowance less two setbacks, less the slot (radius
// 2.620, 5.680 long) and the circle (radius 1.435). Where the new values
// make the zones of two tabs on converging edges of a hexagon meet (both
// setbacks 10 or more, where one of 10 beside the other's 7.5 stays clear:
// 1.55 mm2 shared at inside radius 7 by a shapely clip, 9.0 with the
// outside kept), the edit is refused by name on both keep rules, the part
// as it was; inside radius 5 has the flat of its numbers.
TEST_F(SheetPartsTest, EveryBendTakingTheNewValuesIsRefusedOnlyWhereTheirZonesMeet) {
    {
        const double root = 22656.18817594985, tab2 = 972.8276718150854, tab3 = 822.0982727595989;
        const double w2 = 40.77860364867601, w3 = 37.96350938163714;
        const double slot = kPi * 2.620193257256043 * 2.620193257256043 + 2 * 2.620193257256043 * 5.679780820285574;
        const double holes = slot + kPi * 1.4350314569506974 * 1.4350314569506974;
        const double a3 = 0.4021471475646852;
        const double loaded = root + tab2 + tab3 + w2 * (kPi / 2 * (1 + 0.35 * 2) - 2 * 3) +
                              w3 * (a3 * (4.75 + 0.41 * 2) - 2 * 6.75 * std::tan(a3 / 2)) - holes;
        const double A = 100.39344019675374 * kPi / 180;
        const double edited = root + tab2 + tab3 + (w2 + w3) * (A * (2.16 + 0.34 * 2) - 2 * 4.16) - holes;
        CheckFileEdit("two_tabs_over_holes_across_their_near_lines_bent_each_way.3d", 4, 2.16, 100.39344019675374,
                      0.34, 1, 1, loaded, edited, nullptr);
    }
    const std::string text = DataFile("two_tabs_on_converging_edges_over_a_root_hole.3d");
    ASSERT_FALSE(text.empty());
    const double t = 3, k = 0.35, w2 = 14.505357594681474, w3 = 25.667437180134108, r = 1.0764977470758095;
    auto area = [&](double R2, double R3) {
        return 2020.293202796061 - kPi * r * r + 30 * w2 + w2 * (kPi / 2 * (R2 + k * t) - 2 * (R2 + t)) + 27 * w3 +
               w3 * (kPi / 2 * (R3 + k * t) - 2 * (R3 + t));
    };
    struct Case {
        double R;
        int keep;
        bool met;
    } cases[] = {{5, 1, false}, {5, 0, false}, {7, 1, true}, {7, 0, true}, {9, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("inside radius " + Num(c.R) + (c.keep ? ", the outside kept" : ""));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        const double loaded = FlatArea(part.FlatDb());
        ASSERT_NEAR(loaded, area(4.5, 4.5), 1e-6 * loaded);
        OperationVisitor op(&part, nullptr);
        const int code = op.ModifyBend(2, c.R, 1, kPi / 2, k, c.keep, 1, 0, 0, 0);
        if (!c.met) {
            ASSERT_EQ(code, 0) << op.Failure();
            // With the outside kept the lines move by the setbacks' change;
            // otherwise by half the allowance's, the flat's size unchanged.
            const double expected = c.keep ? area(c.R, c.R) : loaded;
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            ExpectBendLinesMated(part.FlatDb());
        } else {
            EXPECT_EQ(code, 3);
            EXPECT_NE(op.Failure().find("another of its bends takes (the bends at part records "), std::string::npos)
                << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-9 * loaded);
            EXPECT_EQ(FlatFault(part.FlatDb(), loaded), "");
        }
    }
}

// A tab 8 deep and 40 wide on a 100 x 60 root, a tab 30 wide on its far
// edge, both bent 90 degrees over inside radius 1 (setbacks 3, thickness
// 2): the middle tab keeps 2 of flat between its bends. Its bend from the
// root given inside radius 4 moves the far line 2.356 into it, past the
// other bend's near line, with the positions kept as with the outside kept
// (setback 6, 6 + 3 > 8): no flat exists, and both are refused by name as
// a bend running into another (4), the part as it was. The edit was made,
// a flat with the two strips overlapping by 0.356 x 30 reported as loaded.
// Radius 3 (far line 1.571 in) and 2.5 with the outside kept (4.5 + 3 < 8)
// have a flat. The middle tab tapered (16 deep at its far end, the outer
// tab on the slanted edge from 5 to 35 along it): the outer bend given
// inside radius 4.5 with the outside kept (setback 6.5) takes material of
// the middle tab that its bend from the root takes (the zone's corner
// reaches 2.607 from the root's bend line, whose setback is 3), as radius
// 6 without keeping does (the near line 5.498 in, the corner at 0.647):
// those edits gave flats with pieces overlapping (0.40 and 1.71 mm2 by
// shapely) and six unmated lines. Radius 4 with the outside kept (the
// corner at 3.097) has a flat. The root's bend given 4.5 with the outside
// kept reaches the outer bend's zone from the other side (made, 60.09 mm2
// short): refused as well.
// The flats: the flanges' areas and each bend's width times allowance less
// two setbacks.
TEST_F(SheetPartsTest, ABendWhoseNewZoneReachesTheZoneOfABendOnItsChildIsRefused) {
    const double k = 0.35, t = 2;
    auto strip = [&](double R) { return kPi / 2 * (R + k * t) - 2 * (R + t); };
    struct Case {
        const char* file;
        double middle;
        std::int32_t bend;
        double R;
        int keep;
        const char* met;
    };
    const char* child = "another bend of that flange takes (the bends at part records 2 and 4)";
    const char* parent = "the bend that flange hangs on takes (the bends at part records 4 and 2)";
    const Case cases[] = {
        {"tab_on_a_tab_eight_deep.3d", 8 * 40, 2, 4, 0, child},
        {"tab_on_a_tab_eight_deep.3d", 8 * 40, 2, 4, 1, child},
        {"tab_on_a_tab_eight_deep.3d", 8 * 40, 2, 3, 0, nullptr},
        {"tab_on_a_tab_eight_deep.3d", 8 * 40, 2, 2.5, 1, nullptr},
        {"tab_on_a_tapered_tab.3d", 12 * 40, 4, 4.5, 1, parent},
        {"tab_on_a_tapered_tab.3d", 12 * 40, 4, 6, 0, parent},
        {"tab_on_a_tapered_tab.3d", 12 * 40, 4, 4, 1, nullptr},
        {"tab_on_a_tapered_tab.3d", 12 * 40, 2, 4.5, 1, child},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", bend " + std::to_string(c.bend) + ", inside radius " + Num(c.R) +
                     (c.keep ? ", the outside kept" : ""));
        const std::string text = DataFile(c.file);
        ASSERT_FALSE(text.empty());
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        const double loaded = FlatArea(part.FlatDb());
        ASSERT_NEAR(loaded, 6000 + c.middle + 20 * 30 + 40 * strip(1) + 30 * strip(1), 1e-6 * loaded);
        OperationVisitor op(&part, nullptr);
        const int code = op.ModifyBend(c.bend, c.R, 1, kPi / 2, k, c.keep, 0, 0, 0, 0);
        if (!c.met) {
            ASSERT_EQ(code, 0) << op.Failure();
            const double width = c.bend == 2 ? 40 : 30;
            const double expected = c.keep ? loaded + width * (strip(c.R) - strip(1)) : loaded;
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            ExpectBendLinesMated(part.FlatDb());
            ExpectExportedArea(&part, expected);
        } else {
            EXPECT_EQ(code, 4);
            EXPECT_NE(op.Failure().find(c.met), std::string::npos) << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-9 * loaded);
            EXPECT_EQ(FlatFault(part.FlatDb(), loaded), "");
        }
    }
}

namespace {

// The first corner of a hole of the flat pattern's flange tree lying
// outside its own piece's outline by more than the application's
// tolerance (0.001), or empty: the material beside such a corner belongs
// to another piece, which holds it where the part is drawn with a hole.
std::string HoleCornerOutsideItsPiece(ModelDb* flat) {
    auto toSegment = [](const Point2d& q, const Point2d& a, const Point2d& b) {
        const double dx = b.x() - a.x(), dy = b.y() - a.y(), len2 = dx * dx + dy * dy;
        const double s = len2 > 0 ? std::clamp(((q.x() - a.x()) * dx + (q.y() - a.y()) * dy) / len2, 0.0, 1.0) : 0;
        return std::hypot(q.x() - a.x() - s * dx, q.y() - a.y() - s * dy);
    };
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
        }
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, id, &piece)) continue;
        for (const fold_detail::Sub& sub : piece.subs)
            for (const fold_detail::Loop& hole : sub.cutouts)
                for (const fold_detail::Edge& corner : hole) {
                    const Point2d q = corner.S();
                    if (fold_detail::PointInLoop(sub.outline, q)) continue;
                    double off = 1e300;
                    for (const fold_detail::Edge& e : sub.outline)
                        for (int k = 0; k < 64; ++k)
                            off = std::min(off, toSegment(q, e.geom.PointAt(k / 64.0), e.geom.PointAt((k + 1) / 64.0)));
                    if (off > 1e-3) {
                        char at[160];
                        std::snprintf(at, sizeof at, "a hole's corner %.4f,%.4f lies %.4f outside flange %d", q.x(),
                                      q.y(), off, static_cast<int>(id));
                        return at;
                    }
                }
    }
    return "";
}

}  // namespace

// A tab on a 100 x 60 root (near line 55, bend zone 6.09 deep) over holes
// of the root wholly in its bend zone, one touching the near line within
// the tolerance, two at once, or over a triangle whose apex lies 0.0013
// past the near line, bent either way: the notch is cut by the cuts and
// joins, the holes in the zone going to the strip at their place and the
// apex's tip becoming a notch of the strip's near edge. Each loads,
// exports, takes an edit and reloads to the flanges' flat less the whole
// holes, its bend lines mated, and every hole lies within its own piece:
// the triangle's apex stuck out of the root's new edge into the strip,
// which kept its material there.
TEST_F(SheetPartsTest, TabsOverRootHolesInTheirBendZoneOrJustPastTheNearLine) {
    const double t = 2, R = 3, H = 60, nearLine = H - (R + t);
    struct Case {
        const char* what;
        std::vector<Hole> holes;
    } cases[] = {
        {"a circle in the zone", {Hole{50, nearLine + 3, 1.5, false, {}}}},
        {"a clockwise square in the zone", {Hole{0, 0, 0, false, {{48, 56}, {48, 59}, {51, 59}, {51, 56}}}}},
        {"a circle touching the near line 0.0005 into the zone", {Hole{50, nearLine + 0.0005 + 1.5, 1.5, true, {}}}},
        {"two circles in the zone",
         {Hole{42, nearLine + 3, 1.2, false, {}}, Hole{58, nearLine + 3, 1.2, true, {}}}},
        {"a triangle whose apex lies 0.0013 past the near line",
         {Hole{0, 0, 0, false, {{47, nearLine + 0.0013 - 3}, {53, nearLine + 0.0013 - 3}, {50, nearLine + 0.0013}}}}},
    };
    for (const Case& c : cases)
        for (double angle : {kPi / 2, -kPi / 2}) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root({{0, 0}, {100, 0}, {100, H}, {0, H}}));
            p.flanges[0].holes = c.holes;
            p.flanges.push_back(OnRootEdge(2, 1, 100, H, 35, 30, 40, angle, R, 0.44));
            p.what = std::string(c.what) + (angle > 0 ? ", bent up" : ", bent down");
            Check(p, Text(p), ExpectedArea(p));
            SCOPED_TRACE(p.what);
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
            EXPECT_EQ(HoleCornerOutsideItsPiece(part.FlatDb()), "");
        }
}

// A tab along the bottom edge of a 180 x 25 root beside sharp corners (as
// above), the root with holes inside the tab's bend zone: round or square,
// either way round, one or two. The notch is cut by the cuts and joins, the
// corner's sliver left the root's own face and the holes going to the strip
// at their place; the flat is the flanges' less the holes, with the
// slivers' (cD - g)^2 / 2c, through export and reload.
TEST_F(SheetPartsTest, TabsBesideSharpCornersOverHolesInTheirBendZone) {
    struct Case {
        double left, gapLeft, right, gapRight, degrees;
        std::vector<Hole> holes;
    } cases[] = {
        {20, 0.5, 90, 0, 90, {Hole{90, 1.5, 1, false, {}}}},
        {90, 0, 30, 1, -90, {Hole{60, 1.5, 1, true, {}}, Hole{120, 1.5, 0.8, false, {}}}},
        {45, 1, 60, 0.5, 90, {Hole{0, 0, 0, false, {{80, 0.5}, {84, 0.5}, {84, 2.5}, {80, 2.5}}}}},
        {70, 0.5, 50, 2, -60, {Hole{0, 0, 0, false, {{80, 0.3}, {80, 1.2}, {84, 1.2}, {84, 0.3}}}}},
    };
    for (const Case& c : cases) {
        const double t = 1, W = 180, H = 25, k = 0.44, radius = 2;
        const double cl = 1 / std::tan(c.left * kPi / 180), cr = 1 / std::tan(c.right * kPi / 180);
        const double angle = c.degrees * kPi / 180, A = std::fabs(angle);
        const double D = (radius + t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0);
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root({{0, 0}, {W, 0}, {W - H * cr, H}, {H * cl, H}}));
        p.flanges[0].holes = c.holes;
        p.flanges.push_back(OnRootEdge(2, 3, W, H, c.gapLeft, W - c.gapLeft - c.gapRight, 20, angle, radius, k));
        p.what = "corners " + Num(c.left) + " and " + Num(c.right) + " degrees, gaps " + Num(c.gapLeft) + " and " +
                 Num(c.gapRight) + ", bent " + Num(c.degrees) + ", " + std::to_string(c.holes.size()) +
                 " holes in the zone";
        double missing = 0;
        for (const auto& [cot, gap] : {std::pair{cl, c.gapLeft}, std::pair{cr, c.gapRight}})
            if (cot * D > gap) missing += (cot * D - gap) * (cot * D - gap) / (2 * cot);
        ASSERT_GT(missing, 0) << p.what;
        CheckLoad(p, ExpectedArea(p) + missing, true);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0) << p.what;
        EXPECT_EQ(HoleCornerOutsideItsPiece(part.FlatDb()), "") << p.what;
        if (HasFailure()) return;
    }
}

// A flange along the whole bottom edge of a 142 x 137 plate whose corners
// are notched n x n, its bend so large that the near line lies past the
// notches: each side of the strip runs on along the notch walls at both
// ends of the plate's material beside it. The flat is the plate's less the
// strip's setback band, the bend zone and the flange's rest, by the part's
// numbers, bent either way, through the export, an edit and a reload.
TEST_F(SheetPartsTest, AStripWhoseSidesRunAlongReliefWallsAtBothEnds) {
    struct Case {
        double notch, radius, degrees, k;
        bool allCorners;
    } cases[] = {{7, 13, 90, 0.42, true}, {7, 13, -90, 0.42, true}, {5, 10, 90, 0.44, true},
                 {7, 13, 90, 0.42, false}, {6, 9, 60, 0.40, true}};
    for (const Case& c : cases) {
        const double t = 3, W = 142, H = 137, n = c.notch, l = 52, w = W - 2 * n;
        const double A = std::fabs(c.degrees) * kPi / 180, so = (c.radius + t) * std::tan(A / 2);
        ASSERT_GT(so, n);
        PartDef p;
        p.t = t;
        std::vector<Pt> root = {{n, n}, {n, 0}, {W - n, 0}, {W - n, n}, {W, n}};
        if (c.allCorners) {
            for (Pt q : std::vector<Pt>{{W, H - n}, {W - n, H - n}, {W - n, H}, {n, H}, {n, H - n}, {0, H - n}})
                root.push_back(q);
        } else {
            root.push_back({W, H});
            root.push_back({0, H});
        }
        root.push_back({0, n});
        p.flanges.push_back(Root(root));
        p.flanges.push_back(OnRootEdge(2, 3, W, H, n, w, l, c.degrees * kPi / 180, c.radius, c.k));
        p.what = "notches " + Num(n) + (c.allCorners ? " at every corner" : " at the bottom corners") + ", radius " +
                 Num(c.radius) + ", bent " + Num(c.degrees);
        const double rootArea = W * H - (c.allCorners ? 4 : 2) * n * n;
        const double expected = rootArea + w * l - 2 * so * w + w * A * (c.radius + c.k * t);
        Check(p, Text(p), expected);
        if (HasFailure()) return;
    }
}

// The outside kept while the radius grows at a right angle, over a root
// hole across the near line whose part in the strip (a circle's cap, a
// slot's end) reaches so deep that the narrowing's only clear band lies
// next to the strip's far edge. Ending 0.006 or 0.016 short of it, the
// band's cuts leave a sliver there that the resize's check took for no
// material (it cut the strip, and a cut tells its sides by points 0.02 off
// the line): the debug build stopped on the check, the release refused a
// flat that exists. Ending 0.0014 short of it, the cut beyond the band ran
// past the strip and the edit was refused without a reason; the band now
// keeps clear of the edge by more than its cuts' margin, looked for between
// the places of the coarse search. The flat is that of the part drawn with
// the new radius, for a tab and a flange as wide as its edge, through the
// export.
TEST_F(SheetPartsTest, ANarrowingBandEndingJustShortOfTheStripsFarEdge) {
    struct Case {
        double t, R0, k, R1;
        bool round, cw;
        double depth;  // how far the hole's part reaches into the strip
    } cases[] = {
        {3, 0, 0.33, 1.33, true, false, 0.914},
        {3, 0, 0.33, 1.33, true, true, 0.914},
        {2, 0, 0.44, 1.0, true, false, 0.895},
        {2, 0, 0.44, 1.0, false, false, 0.895},
        {2, 0.25, 0.44, 1.5, false, true, 1.08},
    };
    for (const Case& c : cases)
        for (double width : {30.0, 60.0}) {
            const double nearLine = 100 - (c.R0 + c.t), r = 1.5;
            PartDef before = HoleByTheBend(c.R0, nearLine + c.depth - r, r, width);
            before.t = c.t;
            before.flanges[1].k = c.k;
            before.flanges[0].holes[0].cw = c.cw;
            if (!c.round) {
                // A slot 6 long and 3 wide with square ends, its end the
                // hole's deepest point in the strip.
                const double x1 = nearLine + c.depth, x0 = x1 - 6;
                before.flanges[0].holes[0] = Hole{0, 0, 0, c.cw, {{x0, 28.5}, {x1, 28.5}, {x1, 31.5}, {x0, 31.5}}};
                if (c.cw) std::reverse(before.flanges[0].holes[0].poly.begin(), before.flanges[0].holes[0].poly.end());
            }
            PartDef after = before;
            after.flanges[1].radius = c.R1;
            SCOPED_TRACE(before.what + (c.round ? "" : ", a slot") + (c.cw ? ", clockwise" : "") + ", given radius " +
                         std::to_string(c.R1));
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
            ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(before), 1e-6 * ExpectedArea(before));
            const int lines = ExpectBendLinesMated(part.FlatDb());
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, c.R1, 1, kPi / 2, c.k, 1, 0, 0, 0, 0), 0) << op.Failure();
            const double expected = ExpectedArea(after);
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
            ExpectExportedArea(&part, expected);
        }
}

// A tab without relief slots over a root hole of straight sides across its
// near line, Modify Bend moving that line into the root: the band the strip
// takes from the root between the two lines holds part of the hole, which
// the root's outline leads out of the band and in again (the hole is opened
// onto its edge). The band was taken as plain material, the flat 3 mm2 too
// large per mm of the slot in the band, reported as success; so it was
// where a hole of the child by the far line makes the root give its band
// before the strip narrows (the narrowing then has to find room beside the
// hole's part in the grown strip). The flat is that of the part drawn with
// the new radius where the outside is kept, the one loaded where it is not,
// also where no band of the grown strip is clear of the hole for the
// narrowing (the strip is then laid anew between the new lines, where the
// edit was refused). A slot drawn either way
// round, one ending between the two lines, a diamond; a flange as wide as
// its edge alongside; through the export.
TEST_F(SheetPartsTest, ABandTakenFromTheParentOverAHolesPartKeepsTheHole) {
    const double R0 = 0.25, nearLine = 100 - (R0 + 2), depth = 0.5;
    auto slot = [&](double from, double reach = 0.5) {  // reach: into the strip
        const double to = nearLine + reach;
        return std::vector<Pt>{{from, 28.5}, {to, 28.5}, {to, 31.5}, {from, 31.5}};
    };
    std::vector<Pt> clockwise = slot(nearLine - 5);
    std::reverse(clockwise.begin(), clockwise.end());
    const std::vector<Pt> diamond = {{nearLine - 4, 30}, {nearLine - 1.8, 28}, {nearLine + depth, 30}, {nearLine - 1.8, 32}};
    struct Case {
        const char* what;
        std::vector<Pt> corners;
        bool childHole;
        double R;
        int keep, code, codeAsWide;  // for the tab, and for the flange as wide as its edge
        bool clearOfNewLine = false;   // the hole no longer crosses the near line
    } cases[] = {
        {"a slot", slot(nearLine - 5), false, 1.5, 1, 0, 0},
        {"a slot", slot(nearLine - 5), false, 2.5, 1, 0, 0},
        {"a slot", slot(nearLine - 5), false, 1.5, 0, 0, 0},
        {"a slot drawn clockwise", clockwise, false, 1.5, 1, 0, 0},
        {"a slot drawn clockwise", clockwise, false, 1.5, 0, 0, 0},
        {"a diamond", diamond, false, 1.5, 1, 0, 0},
        {"a diamond", diamond, false, 2.5, 1, 0, 0},
        {"a diamond", diamond, false, 1.5, 0, 0, 0},
        {"a slot ending between the lines", slot(nearLine - 0.75), true, 2.5, 1, 0, 0, true},
        {"a slot ending between the lines", slot(nearLine - 0.75), true, 1.5, 1, 0, 0, true},
        // Reaching 1.3 into the strip 1.775 wide: the narrowing finds no
        // room there, and the root's band taken first would move the
        // slot's part with the child, so the strip is laid anew. At radius
        // 2.5 the slot, wholly past the new near line, meets the child's
        // hole moved with the child (its centre 3 + 5.309 - 9 past the
        // root's edge): one hole, their common part counted once.
        {"a deep slot ending between the lines", slot(nearLine - 0.75, 1.3), true, 2.5, 1, 0, 0, true},
        {"a deep slot ending between the lines", slot(nearLine - 0.75, 1.3), true, 1.5, 1, 0, 0, true},
        {"a deep slot", slot(nearLine - 5, 1.3), true, 1.5, 1, 0, 0},
        {"a slot", slot(nearLine - 5), true, 2.5, 1, 0, 0},
    };
    for (const Case& c : cases)
        for (double width : {30.0, 60.0}) {
            PartDef before = HoleByTheBend(R0, 50, 1, width);
            before.flanges[0].holes[0] = Hole{0, 0, 0, false, c.corners};
            if (c.childHole) before.flanges[1].holes.push_back(Hole{3, width / 2, 0.4, false, {}});
            PartDef after = before;
            after.flanges[1].radius = c.R;
            SCOPED_TRACE(before.what + ", " + c.what + (c.childHole ? ", a child hole" : "") + ", given radius " +
                         std::to_string(c.R) + (c.keep ? ", the outside kept" : ""));
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
            const double loaded = ExpectedArea(before);
            ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
            const int lines = ExpectBendLinesMated(part.FlatDb());
            OperationVisitor op(&part, nullptr);
            const int code = width < 60 ? c.code : c.codeAsWide;
            ASSERT_EQ(op.ModifyBend(2, c.R, 1, kPi / 2, 0.44, c.keep, 0, 0, 0, 0), code) << op.Failure();
            if (code) {
                EXPECT_NE(op.Failure().find("no band of it clear of the hole"), std::string::npos) << op.Failure();
            }
            // Where the child's hole, at its flat place past the root's
            // edge, reaches over the square end of the root's slot, the
            // two share a segment of the circle (radius 0.4, its centre on
            // the slot's middle line).
            double common = 0;
            if (c.childHole && c.keep && !code) {
                const double BA = kPi / 2 * (c.R + 0.44 * 2), cx = 100 + BA - 2 * (c.R + 2) + 3, r = 0.4;
                double end = -1e300;
                for (const Pt& q : c.corners) end = std::max(end, q.x);
                const double d = cx - end;
                if (d >= 0 && d < r) common = r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
            }
            const double expected = code || !c.keep ? loaded : ExpectedArea(after) + common;
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            // A hole no longer across the near line splits it no more.
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), !code && c.clearOfNewLine ? lines - 2 : lines);
            ExpectExportedArea(&part, expected);
        }
}

// A tab's strip holding part of a plate slot across its near line and part
// of a round hole of the tab across its far line, given a larger radius with
// the outside kept: the strip narrows with no band clear of the two parts,
// so it is laid anew between the new lines, the slot whole in it at its
// place on the plate and the hole whole in it moved with the tab. There the
// hole lies 0.33 off the slot's rounded end (centres 5.0 apart, radii 3.45
// and 1.22) though their boxes overlap: it was refused as if they met. The
// flat is the plate, the strip of the new allowance and the tab less the new
// setback (the plate's is over the strip's span), less the two holes.
TEST_F(SheetPartsTest, AStripLaidAnewHoldsHolesWhoseBoxesOverlapApart) {
    const std::string part = R"(Part { 1
  3.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 36.835190570129896 -44.58570049972522 164.0 0.0 }
        Line2d { 200.8351905701299 -44.58570049972522 0.0 102.0 }
        Line2d { 200.8351905701299 57.41429950027478 -164.0 0.0 }
        Line2d { 36.835190570129896 57.41429950027478 0.0 -102.0 }
      }
      Loop2d { 1 0
        Line2d { 89.29887098524648 -43.14417419833585 1.1350369700997476 0.0 }
        Arc2d { 90.43390795534623 -39.690404059981304 3.4537701383545443 -1.5707963267948966 3.141592653589793 }
        Line2d { 90.43390795534623 -36.23663392162676 -1.1350369700997476 0.0 }
        Arc2d { 89.29887098524648 -39.690404059981304 3.4537701383545443 1.5707963267948966 3.141592653589793 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    82.9757021696136 -44.58570049972522 -1.0 -0.0
    1
    Bend { -1.5707963267948966 0 6.75 0 0.33 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 47.690968776306676 0.0 }
        Line2d { 47.690968776306676 0.0 0.0 16.004300436172137 }
        Line2d { 47.690968776306676 16.004300436172137 -47.690968776306676 0.0 }
        Line2d { 0.0 16.004300436172137 0.0 -16.004300436172137 }
      }
      Loop2d { 1 0
        Arc2d { 6.074883783001858 10.698303316920272 1.216804793240979 0.0 6.283185307179586 }
      }
    }
  }
}
)";
    const double t = 3, k = 0.33, w = 16.004300436172137, tab = 47.690968776306676;
    const double rs = 3.4537701383545443, ls = 1.1350369700997476, rh = 1.216804793240979;
    const double holes = 2 * rs * ls + kPi * rs * rs + kPi * rh * rh;
    // Outside radius 6.75 loaded, inside 6.31 given: setback (r + t) tan 45.
    auto flat = [&](double rin) {
        const double sb = rin + t, ba = kPi / 2 * (rin + k * t);
        return 164.0 * 102 + w * (tab + ba - 2 * sb) - holes;
    };
    PartModel model(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(model, part), 0);
    ASSERT_NEAR(FlatArea(model.FlatDb()), flat(6.75 - t), 1e-6 * flat(6.75 - t));
    const int lines = ExpectBendLinesMated(model.FlatDb());
    ASSERT_EQ(lines, 8);
    OperationVisitor op(&model, nullptr);
    ASSERT_EQ(op.ModifyBend(2, 6.31, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
    const double expected = flat(6.31);
    EXPECT_NEAR(FlatArea(model.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(FlatFault(model.FlatDb(), expected), "");
    // Both holes lie between the new lines: each line, parted by a hole
    // before, is whole on the two records it mates.
    EXPECT_EQ(ExpectBendLinesMated(model.FlatDb()), lines - 4);
    // The records' sum is the exported outline's area: none overlap.
    ExpectExportedArea(&model, expected);
}

// A plate slot across a notched tab's near line, its straight side 2.55
// from the plate's edge, meeting in the strip a round hole of the tab whose
// edge lies 0.0012 past the far line (the tab's outside radius 7, inside
// 4, k 0.41, thickness 3: setback 7, allowance 8.215). The hole crosses the
// slot's side 0.0146 from where the side runs into the slot's rounded end:
// that short piece of the side has both ends within the tolerance of the
// round end's circle, and was made an arc of it from the hole's end, which
// missed the rounded end beyond it by 4e-5 and left the strip's loop and
// the exported outline open there. The flat: the plate, the tab less the
// setback and its notch, the strip of the allowance, less the slot and the
// hole as one opening (59.70478981 mm2, their union at their flat places
// as shapely gives it).
TEST_F(SheetPartsTest, AStripHoldingASlotsSideCutShortByATabHoleStaysClosed) {
    const std::string part = R"(Part { 1
  3.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 29.127094538323746 42.24519149964458 90.0 0.0 }
        Line2d { 119.127094538323746 42.24519149964458 0.0 64.0 }
        Line2d { 119.127094538323746 106.24519149964458 -90.0 0.0 }
        Line2d { 29.127094538323746 106.24519149964458 0.0 -64.0 }
      }
      Loop2d { 1 0
        Line2d { 31.67268167604142 72.44063492262924 0.0 -3.482649663380414 }
        Arc2d { 34.4617444486952 68.95798525924883 2.7890627726537804 -3.141592653589793 3.141592653589793 }
        Line2d { 37.25080722134898 68.95798525924883 0.0 3.482649663380414 }
        Arc2d { 34.4617444486952 72.44063492262924 2.7890627726537804 0.0 3.141592653589793 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    29.127094538323746 77.95337296766479 -0.0 1.0
    1
    Bend { 1.5707963267948966 0 7.0 0 0.41 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 13.286884239631016 0.0 }
        Line2d { 13.286884239631016 0.0 0.0 4.46083206541879 }
        Line2d { 13.286884239631016 4.46083206541879 -1.5411233414759948 0.0 }
        Line2d { 11.745760898155021 4.46083206541879 0.0 4.9287973084998065 }
        Line2d { 11.745760898155021 9.389629373918597 1.5411233414759948 0.0 }
        Line2d { 13.286884239631016 9.389629373918597 0.0 4.819134181278923 }
        Line2d { 13.286884239631016 14.20876355519752 -13.286884239631016 0.0 }
        Line2d { 0.0 14.20876355519752 0.0 -14.20876355519752 }
      }
      Loop2d { 1 0
        Arc2d { 4.503414346182485 7.678755657056296 2.4953856538175145 0.0 6.283185307179586 }
      }
    }
  }
})";
    const double t = 3, k = 0.41, rin = 4, w = 14.20876355519752, tab = 13.286884239631016;
    const double sb = rin + t, ba = kPi / 2 * (rin + k * t);
    const double notch = 1.5411233414759948 * 4.9287973084998065, opening = 59.70478980951017;
    const double expected = 90.0 * 64 + w * (tab - sb) - notch + w * (ba - sb) - opening;
    PartDef def;
    def.t = t;
    def.what = "plate slot and tab hole meeting in the strip";
    Check(def, part, expected);
    // The bend given the outside radius 5.5 with the outside kept (setback
    // 5.5, allowance 5.859): the tab and its hole move 1.5 nearer the plate,
    // the opening then 62.13578937 mm2 as shapely gives it. The hole, now
    // 1.5 across the far line, parts it on the strip and on the tab.
    PartModel model(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(model, part), 0);
    const int lines = ExpectBendLinesMated(model.FlatDb());
    OperationVisitor op(&model, nullptr);
    ASSERT_EQ(op.ModifyBend(2, 5.5, 0, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
    const double sb2 = 5.5, ba2 = kPi / 2 * (5.5 - t + k * t);
    const double edited = 90.0 * 64 + w * (tab - sb2) - notch + w * (ba2 - sb2) - 62.135789369;
    EXPECT_NEAR(FlatArea(model.FlatDb()), edited, 1e-6 * edited);
    EXPECT_EQ(FlatFault(model.FlatDb(), edited), "");
    EXPECT_LE(LargestBreakInLoops(model.FlatDb()), kRoundingBreak) << "a loop left open by the edit";
    EXPECT_EQ(ExpectBendLinesMated(model.FlatDb()), lines + 2);
    ExpectExportedArea(&model, edited);
}

// A tab without relief slots (30 of the root's 120, from 40 to 70, 20
// long) whose side runs through a root hole short of its near line (y 75)
// and, beyond the hole, across the root's edge where a flange as wide as
// the bottom edge hangs (its bend line still waiting for its strip where
// the tab is built first, already mated where it comes second), or along
// a relief slot's wall where the slots (1.5 wide) end short of the near
// line. Round holes (radius 4) and square ones (6 x 6) about y 40, drawn
// either way round, across the left or the right side, both bend signs:
// the part loads to the area of its flanges (load, edit, export, reload),
// and the hole comes back as it was drawn, with no corner where the side
// crossed it (the join closed the circle as two arcs meeting there, a
// corner of the refolded model no drawing of the part has). Shapely gives
// the flat of the round hole across the left side beside the slots,
// bent up, 9600 - 9 - 16 pi + 30 (20 - 2 x 5 + pi/2 (3 + 0.44 x 2)) =
// 10023.575210 mm2; the part's numbers give it too.
TEST_F(SheetPartsTest, ATabsSideThroughARootHoleAndPastItKeepsTheHoleAsDrawn) {
    const double W = 120, H = 80, t = 2, R = 3, k = 0.44, a = 40, w = 30, l = 20, r = 4, cy = 40;
    enum Beyond { kLineWaiting, kLineMated, kSlotWall };
    int i = 0;
    for (Beyond beyond : {kLineWaiting, kLineMated, kSlotWall})
        for (bool square : {false, true})
            for (bool cw : {false, true})
                for (bool right : {false, true})
                    for (double sign : {1.0, -1.0}) {
                        const double side = right ? a + w : a, cx = right ? a + w - 1.5 : a + 1.5;
                        RootShape root(W, H);
                        if (beyond == kSlotWall) {
                            root.AddNotch(1, a - 1.5, a, 3);
                            root.AddNotch(1, a + w, a + w + 1.5, 3);
                        }
                        PartDef p;
                        p.t = t;
                        p.flanges.push_back(Root(root.Outline()));
                        Hole hole{cx, cy, r, cw, {}};
                        if (square) {
                            hole.poly = {{cx - 3, cy - 3}, {cx + 3, cy - 3}, {cx + 3, cy + 3}, {cx - 3, cy + 3}};
                            if (cw) std::reverse(hole.poly.begin(), hole.poly.end());
                        }
                        p.flanges[0].holes.push_back(hole);
                        FlangeDef tab = OnRootEdge(2, 1, W, H, a, w, l, sign * kPi / 2, R, k);
                        if (beyond == kSlotWall) {
                            p.flanges.push_back(tab);
                        } else {
                            FlangeDef wide = OnRootEdge(3, 3, W, H, 0, W, 15, sign * kPi / 2, R, k);
                            if (beyond == kLineMated) std::swap(tab.id, wide.id);
                            p.flanges.push_back(beyond == kLineMated ? wide : tab);
                            p.flanges.push_back(beyond == kLineMated ? tab : wide);
                        }
                        const char* past[] = {"a bend line still waiting", "a mated bend line", "a slot's wall"};
                        p.what = std::string(square ? "square" : "round") + (cw ? " clockwise" : "") +
                                 " hole across the " + (right ? "right" : "left") + " side, then " +
                                 past[beyond] + ", bent " + Num(sign * 90);
                        const double expected = ExpectedArea(p);
                        if (beyond == kSlotWall && !square && !cw && !right && sign > 0) {
                            EXPECT_NEAR(expected, 10023.575210, 1e-6);
                        }
                        Check(p, Text(p), expected);
                        // Where the side crosses the hole's edge.
                        const double h = square ? 3 : std::sqrt(r * r - (side - cx) * (side - cx));
                        PartModel part(nullptr, nullptr);
                        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0) << p.what;
                        for (const std::string& c : Corners3d(*part.ModelDb())) {
                            double x = 0, y = 0, z = 0;
                            ASSERT_EQ(std::sscanf(c.c_str(), "%lf %lf %lf", &x, &y, &z), 3);
                            EXPECT_FALSE(std::fabs(x - side) < 1e-4 && std::fabs(std::fabs(y - cy) - h) < 1e-4)
                                << p.what << ": a corner at " << c;
                        }
                        ++i;
                        if (HasFailure()) return;
                    }
    EXPECT_EQ(i, 48);
}

// A tab without relief slots (30 of the root's 120, from 40 to 70, near
// line at y 75) with a root hole at a corner of its bend zone: the tab's
// side runs through the hole and the hole crosses the near line both
// under the tab and beside it (a circle of radius 2 centred on the side 1
// past the near line, a 4 x 4 square about the same point), drawn either
// way round, at the left or the right side, both bend signs.
PartDef HoleAtATabsCorner(bool square, bool cw, bool right, double sign) {
    const double W = 120, H = 80, a = 40, w = 30, cx = right ? a + w : a, cy = 76;
    PartDef p;
    p.t = 2;
    p.flanges.push_back(Root(Rect(W, H)));
    Hole hole{cx, cy, 2, cw, {}};
    if (square) {
        hole.poly = {{cx - 2, cy - 2}, {cx + 2, cy - 2}, {cx + 2, cy + 2}, {cx - 2, cy + 2}};
        if (cw) std::reverse(hole.poly.begin(), hole.poly.end());
    }
    p.flanges[0].holes.push_back(hole);
    p.flanges.push_back(OnRootEdge(2, 1, W, H, a, w, 20, sign * kPi / 2, 3, 0.44));
    p.what = std::string(square ? "square" : "round") + (cw ? " clockwise" : "") + " hole at the " +
             (right ? "right" : "left") + " corner, bent " + Num(sign * 90);
    return p;
}

// The hole's part under the tab is the strip's, the rest the root's, the
// hole whole in the flat: the area of the flanges less the hole (for the
// round one 9600 - 4 pi + 30 (20 - 2 x 5 + pi/2 (3 + 0.44 x 2)) =
// 10070.274322 mm2), the pieces' loops whole, every bend line mated, the
// side beyond the hole a slit of the export as beside any such tab; the
// bend given its own values again keeps it. The debug build stopped on the
// fold check's loop without edges; the release build refused the part, "a
// bend line misses the flange it lies on".
TEST_F(SheetPartsTest, AHoleAtATabsCornerAcrossItsSideAndNearLineLoads) {
    EXPECT_NEAR(ExpectedArea(HoleAtATabsCorner(false, false, false, 1)), 10070.274322, 1e-6);
    for (bool square : {false, true})
        for (bool cw : {false, true})
            for (bool right : {false, true})
                for (double sign : {1.0, -1.0}) {
                    const PartDef p = HoleAtATabsCorner(square, cw, right, sign);
                    SCOPED_TRACE(p.what);
                    const double expected = ExpectedArea(p), rel = 1e-6 * expected;
                    PartModel part(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
                    EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
                    EXPECT_NEAR(FlatArea(part.FlatDb()), expected, rel);
                    EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
                    const int lines = ExpectBendLinesMated(part.FlatDb());
                    {
                        OperationVisitor op(&part, nullptr);
                        const std::uint32_t id = op.CollectFlatLoops(1, 0, 0, 0);
                        ASSERT_NE(id, 0u);
                        EXPECT_NEAR(ExportArea(part.FlatDb(), id), expected, rel);
                        EXPECT_EQ(foldtest::ExportDiffersFromAllAtOnce(part, 0), "");
                    }
                    // The bend given its own values, as the load check does.
                    std::int32_t bend = 0;
                    double r = 0, angle = 0, na = 0;
                    for (std::int32_t id = 2; id <= static_cast<std::int32_t>(part.ModelDb()->Count(4)) && !bend; ++id) {
                        FlangeHandle h(part.ModelDb(), id);
                        if (h.Id() <= 0 || h.Buffer().Type() != 11 || h.Buffer().Child() == 0) continue;
                        bend = id;
                        h.Buffer().GetBendValues(&r, &angle, &na);
                        FlangeHandle c(part.ModelDb(), static_cast<std::int32_t>(h.Buffer().Child()));
                        angle = c.Buffer().Angle();
                    }
                    ASSERT_NE(bend, 0);
                    OperationVisitor op(&part, nullptr);
                    ASSERT_EQ(op.ModifyBend(bend, r, angle <= 0 ? 1 : 0, std::fabs(angle), na, 0, 0, 0, 0, 0), 0)
                        << op.Failure();
                    EXPECT_NEAR(FlatArea(part.FlatDb()), expected, rel);
                    EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
                    EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
                    if (HasFailure()) return;
                }
}

// The same parts saved and read again: the refolded model, with the hole
// across the root's face and the bend zone, unfolds to the same flat. It
// was refused, "a bend line misses the flange it lies on": the far line's
// cut missed the tab joined with the strip, whose part of the hole comes
// back from the bend as chords.
TEST_F(SheetPartsTest, AHoleAtATabsCornerAcrossItsSideAndNearLineReloads) {
    for (bool square : {false, true})
        for (bool cw : {false, true})
            for (bool right : {false, true})
                for (double sign : {1.0, -1.0}) {
                    const PartDef p = HoleAtATabsCorner(square, cw, right, sign);
                    Check(p, Text(p), ExpectedArea(p));
                    if (HasFailure()) return;
                }
}

// A tab without relief slots (30 of the root's 60) over a root hole across
// its near line, given a larger radius with the outside kept: the near line
// moves into the root over the hole's part opened onto the root's edge, and
// the band the strip takes from the root is broken by it: in two pieces
// where the new line crosses that part (round or square, either way round,
// however thin the band), one piece with a notch where the line passes
// beyond it. A hole of the root short of the old line that the new one
// crosses leaves a notch in the band and one in the root's new edge. A
// second root hole on the line of the tab's side, short of the new line,
// is cut across with the root and made whole again. The flat is that of
// the part drawn with the new radius, the holes whole at their flat place,
// through the export and a reload, and its bend lines mated as that part's
// are.
TEST_F(SheetPartsTest, ANearLineMovedIntoTheRootOverAnOpenedHoleTakesTheBandInPieces) {
    struct Case {
        double x, r, R;
        bool cw, square;
        double start;
        double side = 0;  // where a hole of radius 2 on the tab's side line lies, 0 for none
    } cases[] = {
        // The new line at 94 across the root's part of the hole (to 91.5).
        {94, 2.5, 4, false, false, 0},
        {94, 2.5, 4, true, false, 0},
        {94, 2.5, 4, false, false, kPi},
        // A band 0.02 wide, thinner than the look inside a band's edges.
        {94, 2.5, 3.02, false, false, 0},
        {94, 2.5, 3.02, true, false, kPi / 2},
        // The new line at 93 past the root's part of the hole (to 94.5).
        {96.5, 2, 5, false, false, 0},
        {96.5, 2, 5, true, false, 0},
        // A square hole from 93 to 97: the new line at 94 across its part.
        {95, 2, 4, false, true, 0},
        {95, 2, 4, true, true, 0},
        // A hole from 90.5 to 93.5, the new line at 92 across it.
        {92, 1.5, 6, false, false, 0},
        {92, 1.5, 6, true, false, kPi},
        {92, 1.5, 6, true, true, 0},
        // A hole across the tab's side line at y 15, from 83 to 87.
        {94, 2.5, 4, false, false, 0, 85},
        {96.5, 2, 5, true, false, 0, 85},
    };
    for (const Case& c : cases) {
        auto draw = [&](double radius) {
            PartDef p = HoleByTheBend(radius, c.x, c.r, 30);
            Hole& h = p.flanges[0].holes[0];
            h.cw = c.cw;
            h.start = c.start;
            if (c.square) {
                h.poly = {{c.x - c.r, 30 - c.r}, {c.x + c.r, 30 - c.r}, {c.x + c.r, 30 + c.r}, {c.x - c.r, 30 + c.r}};
                if (c.cw) std::reverse(h.poly.begin(), h.poly.end());
            }
            if (c.side > 0) p.flanges[0].holes.push_back({c.side, 15, 2, false, {}});
            return p;
        };
        const PartDef before = draw(3), after = draw(c.R);
        SCOPED_TRACE(before.what + (c.square ? ", square" : "") + (c.cw ? ", clockwise" : "") +
                     (c.side > 0 ? ", a hole on the side line" : "") + ", given radius " + std::to_string(c.R));
        PartModel part(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
        const double expected = ExpectedArea(after);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.R, 1, kPi / 2, 0.44, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        // Corner for corner away from the holes, whose outlines the edit
        // may split at other points than a load does.
        auto awayFromHoles = [&](std::vector<std::string> corners) {
            corners.erase(std::remove_if(corners.begin(), corners.end(),
                                         [&](const std::string& q) {
                                             double x = 0, y = 0, z = 0;
                                             std::sscanf(q.c_str(), "%lf %lf %lf", &x, &y, &z);
                                             for (const Hole& h : after.flanges[0].holes)
                                                 if (std::hypot(x - h.x, y - h.y) < h.r * std::sqrt(2.0) + 1e-6)
                                                     return true;
                                             return false;
                                         }),
                          corners.end());
            return corners;
        };
        EXPECT_EQ(awayFromHoles(Corners3d(*part.ModelDb())), awayFromHoles(Corners3d(*made.ModelDb())));
        ExpectExportedArea(&part, expected);
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, before.t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
        EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
        ExpectBendLinesMated(copy.FlatDb());
        EXPECT_EQ(StrayFlanges(copy.FlatDb()), 0) << "after reload";
        ExpectExportedArea(&copy, expected);
    }
}

namespace {

// Where two holes meet: round ones (the lens of two circles d apart) or
// squares on a common axis (the rectangle both cover).
double LensArea(double r1, double r2, double d) {
    if (d >= r1 + r2) return 0;
    if (d <= std::fabs(r1 - r2)) return kPi * std::min(r1, r2) * std::min(r1, r2);
    const double a1 = std::acos((d * d + r1 * r1 - r2 * r2) / (2 * d * r1));
    const double a2 = std::acos((d * d + r2 * r2 - r1 * r1) / (2 * d * r2));
    return r1 * r1 * a1 + r2 * r2 * a2 -
           0.5 * std::sqrt((-d + r1 + r2) * (d + r1 - r2) * (d - r1 + r2) * (d + r1 + r2));
}

// The length [-a, a] and [at - b, at + b] share.
double Common(double a, double at, double b) { return std::max(0.0, std::min(a, at + b) - std::max(-a, at - b)); }

// A square hole of half side h about (x, y), drawn either way round.
Hole SquareHole(double x, double y, double h, bool cw) {
    Hole s{x, y, h, cw, {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}}};
    if (cw) std::reverse(s.poly.begin(), s.poly.end());
    return s;
}

// The 100 x 60 root with a tab on its right edge (width wide, centred),
// bent by a right angle either way; a hole of the root reaching nearReach
// over the tab's near line and one of the tab reaching farReach back over
// its far line, dy along the line from the root's, each round (radius
// r1, r2) or square (half sides r1, r2), drawn either way round. The holes
// lie at their flat place: they meet in the strip where the two reaches
// together pass the allowance. `overlap` is the area both cover there,
// from the part's numbers.
struct HolesPair {
    double radius, sign, width, r1, nearReach, r2, farReach, dy;
    bool square, cw1, cw2;
    double start1 = 0, start2 = 0;
};

PartDef HolesAcrossBothLines(const HolesPair& c, double* overlap) {
    const double t = 2, k = 0.44;
    const double so = c.radius + t, ba = kPi / 2 * (c.radius + k * t), nearLine = 100 - so;
    const double xr = nearLine + c.nearReach - c.r1;  // the root hole's centre
    const double xt = so - c.farReach + c.r2;         // the tab hole's, in the tab
    PartDef p = HoleByTheBend(c.radius, xr, c.r1, c.width);
    p.flanges[1].angle = c.sign * kPi / 2;
    Hole& h1 = p.flanges[0].holes[0];
    h1.cw = c.cw1;
    h1.start = c.start1;
    Hole h2{xt, c.width / 2 + c.dy, c.r2, c.cw2, {}};
    h2.start = c.start2;
    if (c.square) {
        h1 = SquareHole(xr, 30, c.r1, c.cw1);
        h2 = SquareHole(xt, c.width / 2 + c.dy, c.r2, c.cw2);
    }
    p.flanges[1].holes.push_back(h2);
    // In the flat the tab's x runs on from the strip's far edge at its far
    // line; the tab is centred on the root's edge.
    const double dx = (nearLine + ba - c.farReach + c.r2) - xr;
    if (c.square)
        *overlap = Common(c.r1, dx, c.r2) * Common(c.r1, c.dy, c.r2);
    else
        *overlap = LensArea(c.r1, c.r2, std::hypot(dx, c.dy));
    char what[200];
    std::snprintf(what, sizeof what,
                  "radius %g sign %g width %g, %s root hole %g reaching %g%s, tab hole %g reaching %g%s, dy %g", c.radius,
                  c.sign, c.width, c.square ? "square" : "round", c.r1, c.nearReach, c.cw1 ? " cw" : "", c.r2,
                  c.farReach, c.cw2 ? " cw" : "", c.dy);
    p.what = what;
    p.boxKnown = false;
    return p;
}

}  // namespace

// A hole of the root across a tab's near line and one of the tab across its
// far line meeting in the strip: the strip's two notches overlapped and the
// flat counted the material where both holes are twice over (the overlap's
// area too much in the flat, the export and the reload). The strip now keeps
// only the material beside the two holes, in two pieces either side of where
// they meet; the flat is the flanges' less both holes with their common part
// counted once. A little and right across, round and square, both bend
// signs, either way round, a tab as wide as its edge and one narrower.
TEST_F(SheetPartsTest, HolesAcrossBothBendLinesMeetingInTheStripAreOneHole) {
    const double ba = kPi / 2 * (3 + 0.44 * 2);  // 6.094, radius 3
    const HolesPair cases[] = {
        // Not meeting: the strip whole between the two notches.
        {3, 1, 60, 3, 2.5, 3, 2.5, 0, false, false, false},
        // Meeting a little (0.05 past each other) and right across.
        {3, 1, 60, 3, ba / 2 + 0.025, 3, ba / 2 + 0.025, 0, false, false, false},
        {3, -1, 60, 3, ba / 2 + 0.025, 3, ba / 2 + 0.025, 0, false, true, false},
        {3, 1, 60, 3.5, 4, 3, 4, 0, false, false, true},
        {3, -1, 60, 3.5, 4, 3, 4, 1.5, false, true, true},
        {3, 1, 30, 2.5, 3.5, 3, 4.5, -1, false, false, false},
        {3, -1, 30, 2.5, 3.5, 3, 4.5, 1, false, false, true},
        // Squares: a little and deep, offset along the line.
        {3, 1, 60, 3, ba / 2 + 0.025, 2.5, ba / 2 + 0.025, 0, true, false, false},
        {3, -1, 60, 3, 4, 2.5, 4, 2, true, true, false},
        {3, 1, 30, 2.5, 3.5, 3, 4.5, -1.5, true, false, true},
    };
    for (const HolesPair& c : cases) {
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c, &overlap);
        Check(def, Text(def), ExpectedArea(def) + overlap);
        if (HasFailure()) {
            std::printf("fails: %s (overlap %g)\n%s", def.what.c_str(), overlap, Text(def).c_str());
            return;
        }
    }
}

// The generator's family of such tabs: radius, sign, width, shapes,
// directions, where each circle starts, how far each hole reaches and how
// far along the line the tab's lies, meeting in the strip or not; judged
// from the part's numbers as above.
TEST_F(SheetPartsTest, GeneratedHolesAcrossBothBendLines) {
    Gen g(FamilySeed(20261230u));
    for (int i = 0; i < FamilyParts(24); ++i) {
        HolesPair c{};
        c.radius = std::round(g.U(1, 6) * 4) / 4;
        c.sign = g.Coin() ? 1 : -1;
        c.width = g.Coin() ? 60 : 30;
        c.square = g.I(0, 2) == 0;
        c.cw1 = g.Coin();
        c.cw2 = g.Coin();
        c.start1 = g.Coin() ? 0 : g.U(0, 2 * kPi);
        c.start2 = g.Coin() ? 0 : g.U(0, 2 * kPi);
        const double ba = kPi / 2 * (c.radius + 0.44 * 2);
        c.r1 = g.U(1.5, 4);
        c.r2 = g.U(1.5, 4);
        // Each reach inside the strip, short of the hole's far side and of
        // its flange's edge on the bend (the outside setback), clear of the
        // lines by a tenth; together past the allowance two times in three.
        const double so = c.radius + 2;
        const double max1 = std::min({ba, 2 * c.r1, so}) - 0.1, max2 = std::min({ba, 2 * c.r2, so}) - 0.1;
        c.nearReach = g.U(0.1, max1);
        c.farReach = g.U(0.1, max2);
        if (g.I(0, 2) > 0 && c.nearReach + c.farReach < ba + 0.01 && max1 + max2 > ba + 0.1) {
            const double want = ba + g.U(0.01, std::min(0.5 * ba, max1 + max2 - ba - 0.05));
            c.nearReach = std::min(std::max(c.nearReach, want - max2), max1);
            c.farReach = want - c.nearReach;
        }
        c.dy = g.U(-1, 1) * std::min(c.r1, c.r2);
        // No corner of a square within a hundredth of the other's side
        // along the line: closer, they meet under the tolerance.
        if (c.square && std::fabs(std::fabs(c.dy) - std::fabs(c.r1 - c.r2)) < 0.01) c.dy += 0.05;
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c, &overlap);
        Check(def, Text(def), ExpectedArea(def) + overlap);
        if (HasFailure()) {
            std::printf("fails at case %d: %s (overlap %g)\n%s", i, def.what.c_str(), overlap, Text(def).c_str());
            return;
        }
    }
}

// A hole of the root lying wholly past the near line (in the band the strip
// takes from the root, so a hole of the strip) meeting the tab's hole across
// the far line, whose part in the strip is a notch of the strip's far edge:
// the hole crossed the notch and the flat counted their common part off
// twice (4.95 mm2 short on a generated part). One opening now, the common
// part counted once. Round and square, both bend signs, either way round.
TEST_F(SheetPartsTest, ARootHoleWhollyInTheBandMeetingTheTabsNotchIsOneOpening) {
    // Radius 3 and thickness 2: the near line 5 short of the root's edge,
    // the strip 6.094 wide. The root hole (1.5) spans 1 to 4 past the near
    // line, the tab's (2) reaches 3 into the strip from its far line.
    const HolesPair cases[] = {
        {3, 1, 60, 1.5, 4, 2, 3, 0, false, false, false},
        {3, -1, 60, 1.5, 4, 2, 3, 0.5, false, true, false},
        {3, 1, 60, 1.5, 4, 2, 3, 0, true, false, true},
        {3, -1, 60, 1.5, 4.2, 2, 3.4, 0, true, true, true},
    };
    for (const HolesPair& c : cases) {
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c, &overlap);
        SCOPED_TRACE(def.what);
        ASSERT_GT(overlap, 0.1);
        Check(def, Text(def), ExpectedArea(def) + overlap);
        if (HasFailure()) return;
    }
}

// Such a strip given a larger allowance with the outside kept: every line
// across it runs through a hole's part, and the growth along one pulled
// that part apart (the hole stretched, 1.66 mm2 off on a generated part).
// The strip is laid anew between the holes instead, the tab's moved on with
// the tab: the part drawn with the new factor, its holes' common part
// counted once. Without the outside kept a new factor moves the bend lines
// within the flat, which stays as it was.
TEST_F(SheetPartsTest, AStripWhoseHolesMeetAcrossItGrowsWithTheOutsideKept) {
    const double ba = kPi / 2 * (3 + 0.44 * 2), reach = ba / 2 + 0.5;
    for (double sign : {1.0, -1.0}) {
        double overlap = 0;
        const HolesPair pair{3, sign, 60, 3, reach, 3, reach, 0, false, false, false};
        const PartDef def = HolesAcrossBothLines(pair, &overlap);
        SCOPED_TRACE(def.what);
        const double expected = ExpectedArea(def) + overlap;
        struct Edit {
            double k;
            int keep;
        } edits[] = {{0.5, 1}, {0.5, 0}, {0.38, 0}};
        for (const Edit& e : edits) {
            SCOPED_TRACE(testing::Message() << "factor " << e.k << " keep " << e.keep);
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
            ASSERT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            // The bend's radius as its record gives it (the outside one for
            // a bend away from the inside face), as the edit takes it.
            std::int32_t bend = 0;
            double r = 0, a = 0, na = 0;
            for (std::int32_t id = 2; id <= static_cast<std::int32_t>(part.ModelDb()->Count(4)) && !bend; ++id) {
                FlangeHandle h(part.ModelDb(), id);
                if (h.Id() <= 0 || h.Buffer().Type() != 11 || h.Buffer().Child() == 0) continue;
                bend = id;
                h.Buffer().GetBendValues(&r, &a, &na);
                FlangeHandle c(part.ModelDb(), static_cast<std::int32_t>(h.Buffer().Child()));
                a = c.Buffer().Angle();
            }
            ASSERT_NE(bend, 0);
            OperationVisitor op(&part, nullptr);
            const int code = op.ModifyBend(bend, r, a <= 0 ? 1 : 0, std::fabs(a), e.k, e.keep, 0, 0, 0, 0);
            if (e.keep) {
                // The tab's hole lies further off the root's by the
                // allowance's change.
                PartDef drawn = def;
                drawn.flanges[1].k = e.k;
                const double dx = kPi / 2 * (3 + e.k * 2) - 2 * reach + 6;
                const double grown = ExpectedArea(drawn) + LensArea(3, 3, dx);
                ASSERT_EQ(code, 0) << op.Failure();
                EXPECT_NEAR(FlatArea(part.FlatDb()), grown, 1e-6 * grown);
                EXPECT_EQ(FlatFault(part.FlatDb(), grown), "");
                ExpectBendLinesMated(part.FlatDb());
                ExpectExportedArea(&part, grown);
            } else {
                ASSERT_EQ(code, 0) << op.Failure();
                EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
                EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
                ExpectExportedArea(&part, expected);
            }
        }
    }
}

// A tab whose side line runs through a round root hole that also reaches
// past the tab's near line: across the near line's run beside the tab
// only, or across the near line under the tab's corner too (the
// polygon-root soak's parts of seeds 1647 and 1650, cut down to the tab
// the hole meets). The load stopped on the fold check, or in a release
// build was refused with "a bend line misses the flange it lies on". Each
// circle drawn both ways round, the bend both ways: the root less the band
// under the tab (the setback over its width), the strip of the allowance,
// the tab less its setback, less the hole, which lies wholly over the
// flat's material (checked with shapely); load, edit, export and reload.
TEST_F(SheetPartsTest, ARootHoleAcrossATabsSideLineAndPastItsNearLineLoads) {
    struct Case {
        const char* what;
        std::vector<Pt> root;
        Hole hole;
        Pt p2, v2;
        double angle, radius, k, width, length;
    };
    const Case cases[] = {
        {"beside the tab (seed 1647)",
         {{-21.440479735077624, -55.006202500779644},
          {-6.7028415750964285, -51.410520480653858},
          {30.25358455351865, 55.273605510938623},
          {19.23358919951491, 54.699714720771567},
          {-52.068073316217991, -44.376686051095639}},
         {-2.3944677551395817, 10.007476713821468, 2.4827085587689224, false, {}, 0},
         {-10.09796177807171, 13.942397185930155},
         {0.58412479785890259, 0.8116638593200366},
         kPi / 2,
         7.75,
         0.31,
         30.906167339329542,
         33},
        {"under the tab's corner (seed 1650)",
         {{-27.585946197452522, -47.362372193851648},
          {16.046693623663657, -37.791086835924219},
          {12.231804878968916, 48.193168290867789},
          {9.5660088273732846, 47.829410485116767},
          {-2.4183749866741842, 44.60100526774179}},
         {-0.68984066739348648, 11.914376551066987, 1.4669563967703299, false, {}, 0},
         {-10.492267352539709, 15.098658576918371},
         {0.26396319307274657, 0.96453275356663748},
         -kPi / 2,
         6.25,
         0.45,
         33.528644501364241,
         31},
    };
    const double t = 3;
    for (const Case& c : cases)
        for (bool cw : {false, true})
            for (double sign : {1.0, -1.0}) {
                PartDef p;
                p.t = t;
                p.what = std::string(c.what) + (cw ? ", hole clockwise" : ", hole counterclockwise") +
                         (sign * c.angle > 0 ? ", bent up" : ", bent down");
                p.flanges.push_back(Root(c.root));
                Hole h = c.hole;
                h.cw = cw;
                p.flanges[0].holes.push_back(h);
                FlangeDef f;
                f.id = 2;
                f.parent = 1;
                f.p1 = {0, 0};
                f.v1 = {0, -1};
                f.p2 = c.p2;
                f.v2 = c.v2;
                f.angle = sign * c.angle;
                f.radius = c.radius;
                f.k = c.k;
                f.outline = Rect(c.length, c.width);
                f.width = c.width;
                p.flanges.push_back(f);
                const double setback = c.radius + t, allowance = kPi / 2 * (c.radius + c.k * t);
                const double expected = PolygonArea(c.root) + c.width * (allowance - setback) +
                                        c.width * (c.length - setback) - kPi * c.hole.r * c.hole.r;
                Check(p, Text(p), expected);
            }
}

namespace {

// The wide flange past its root's corner over a near-line hole, the hole
// drawn both ways round and the bend both ways: the load's flat, no work
// record left, its mates and export, and the same of the reopened part.
void ExpectWideFlangePastCornerFlat(const std::string& part, double expected) {
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
    };
    const double rel = 1e-6 * expected;
    for (bool cw : {false, true})
        for (bool up : {false, true}) {
            std::string text = part;
            if (cw) text = replaced(text, " 0 6.283185307179586 }", " 0 -6.283185307179586 }");
            if (up) text = replaced(text, "Bend { -1.5707963267948966 ", "Bend { 1.5707963267948966 ");
            ASSERT_FALSE(text.empty());
            SCOPED_TRACE(std::string(cw ? "hole clockwise" : "hole counterclockwise") + (up ? ", bent up" : ""));
            PartModel model(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(model, text), 0);
            EXPECT_EQ(SheetPartsTest::StrayFlanges(model.FlatDb()), 0);
            EXPECT_NEAR(FlatArea(model.FlatDb()), expected, rel);
            EXPECT_EQ(FlatFault(model.FlatDb(), expected), "");
            ExpectBendLinesMated(model.FlatDb());
            ExpectExportedArea(&model, expected);
            PartModel copy(nullptr, nullptr);
            ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(model, 0.5, copy));
            OperationVisitor again(&copy, nullptr);
            ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
            EXPECT_EQ(SheetPartsTest::StrayFlanges(copy.FlatDb()), 0);
            EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, rel);
            EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "");
            ExpectBendLinesMated(copy.FlatDb());
            ExpectExportedArea(&copy, expected);
        }
}

}  // namespace

// A flange wider than its root's edge at one end (the root's corner cuts
// across its band there) over a root hole across its near line: the
// strip's near line ran on past the root's corner as one bend line, left
// without a mate on either side (as was the root's). The strip's near edge
// beyond the corner is a plain edge, the rest mated. The flat: the root
// less the band under the flange (clipped by the corner), the strip and
// the flange less its setback, less the hole, which lies wholly over the
// flat's material: 3400.81172017 mm2 (shapely, the circle's area exact).
// The hole drawn both ways round, the bend both ways; load, mates, export,
// reload.
TEST_F(SheetPartsTest, AWideFlangePastItsRootsCornerOverANearLineHoleMatesItsLines) {
    const std::string part = R"(Part { 1
  0.5
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 1 0
    0 0 0 1
    1
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 2.419969268318972 42.09998086798655 -20.716932994824823 -4.106747802934414 }
        Line2d { -18.29696372650585 37.99323306505214 -0.778773707443662 -0.3849775658208685 }
        Line2d { -19.075737433949513 37.60825549923127 -15.74095303790724 -13.81618318656037 }
        Line2d { -34.81669047185675 23.7920723126709 4.544372521985206 -53.149378154425634 }
        Line2d { -30.272317949871546 -29.357305841754734 32.692287218190515 71.45728670974128 }
      }
      Loop2d { 1 0
        Arc2d { -20.00834806277294 22.427247180637227 4.372225745637677 0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 60.259329416055834 0.0 -1.0
    -2.1628817197167933 32.08299750997058 -0.41603446051126836 -0.9093488481694458
    1
    Bend { -1.5707963267948966 0 7.921947934619317 0 0.4433759863557853 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 42.02978993021588 0.0 }
        Line2d { 42.02978993021588 0.0 0.0 60.259329416055834 }
        Line2d { 42.02978993021588 60.259329416055834 -42.02978993021588 0.0 }
        Line2d { 0.0 60.259329416055834 0.0 -60.259329416055834 }
      }
    }
  }
})";
    ExpectWideFlangePastCornerFlat(part, 3400.81172017);
}


namespace {

// Bend record `bend` of the part drawn as `before` given the radius R,
// angle A and factor k with the outside kept: the flat is that of the part
// drawn as `after` (its area from the flanges' own numbers), folding as that
// part does (the holes' circles may be split at other points, so their
// chords' corners differ: the boxes are compared), through the export and
// a save and reload.
void ExpectKeptOutsideEditFoldsAs(const PartDef& before, const PartDef& after, double R, double A, double k) {
    PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
    ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
    const double loaded = ExpectedArea(before), expected = ExpectedArea(after);
    ASSERT_NEAR(FlatArea(edited.FlatDb()), loaded, 1e-6 * loaded);
    ASSERT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected);
    const std::int32_t bend = ChangedBendRecord(*edited.ModelDb(), *made.ModelDb());
    ASSERT_NE(bend, 0);
    OperationVisitor op(&edited, nullptr);
    ASSERT_EQ(op.ModifyBend(bend, R, 1, A, k, 1, 0, 0, 0, 0), 0) << op.Failure();
    EXPECT_NEAR(FlatArea(edited.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(FlatFault(edited.FlatDb(), expected), "");
    EXPECT_EQ(SheetPartsTest::StrayFlanges(edited.FlatDb()), 0);
    {
        const foldtest::Box got = foldtest::ModelBox(*edited.ModelDb()), want = foldtest::ModelBox(*made.ModelDb());
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(got.lo[i], want.lo[i], 1e-6);
            EXPECT_NEAR(got.hi[i], want.hi[i], 1e-6);
        }
    }
    ExpectBendLinesMated(edited.FlatDb());
    ExpectExportedArea(&edited, expected);
    PartModel copy(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(edited, before.t, copy));
    OperationVisitor again(&copy, nullptr);
    ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
    EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
    EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
}

}  // namespace

// A tab with a round hole of the plate across its near line and one of its
// own across its far line, beside each other along the strip, each reaching
// so far into the strip that every line across it meets one of them. An
// edit of the radius (and the factor) with the outside kept changes the
// strip's length where no line across it is clear to change it along: it
// was refused (narrowing), or a cut through a hole's part stopped on the
// fold check (growing). The flat is that of the part drawn with the new
// values (the plate's hole at its place, the tab's moved with the tab; the
// area from the flanges' own numbers, its 3D corners those of that part),
// through the export and a save and reload.
TEST_F(SheetPartsTest, KeptOutsideEditsOfAStripHoldingHolePartsFromBothEdgesWithNoClearLineAcross) {
    const double W = 100, H = 60, t = 2, l = 30, a = 30, w = 40, R0 = 2, k0 = 0.44, r = 2.5;
    auto def = [&](double R, double k) {
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(Rect(W, H)));
        // The plate's hole centred on the plate's edge of the flat (the
        // outside setback R0 + t in from its outline).
        p.flanges[0].holes.push_back(Hole{38, H - (R0 + t), r, false, {}});
        p.flanges.push_back(OnRootEdge(2, 1, W, H, a, w, l, kPi / 2, R, k));
        // The tab's centred on its edge of the flat, in the middle of it.
        p.flanges[1].holes.push_back(Hole{R0 + t, w / 2, r, true, {}});
        p.what = "radius " + Num(R0) + " to " + Num(R) + ", factor " + Num(k);
        return p;
    };
    struct Case {
        double radius, factor;
    } cases[] = {{3, 0.44}, {2.5, 0.44}, {1.5, 0.3}, {3, 0.5}, {1, 0.44}, {1.5, 0.5}};
    const PartDef before = def(R0, k0);
    // Every line across the loaded strip meets a hole part: together they
    // reach further into it than it is long.
    ASSERT_GT(2 * r, kPi / 2 * (R0 + k0 * t));
    for (const Case& cs : cases) {
        const PartDef after = def(cs.radius, cs.factor);
        SCOPED_TRACE(after.what);
        // Still no clear line across the new strip: each hole's centre lies
        // the setback's change past its new line, into the strip.
        const double reach = r + cs.radius - R0, length = kPi / 2 * (cs.radius + cs.factor * t);
        ASSERT_GT(2 * reach, length);
        ASSERT_LT(reach, length);
        ExpectKeptOutsideEditFoldsAs(before, after, cs.radius, kPi / 2, cs.factor);
    }
}

// The tab between a slot of the plate across its near line and a hole of
// its own across its far line, edited with the outside kept so that the
// two parts in the strip overlap along it, every line across the strip
// meeting one of them: growing (a cut through the slot's part left a loop
// open) and narrowing (refused). Areas from the flanges with the new
// values, the holes at their place on the flat (shapely).
TEST_F(SheetPartsTest, KeptOutsideEditsOfATabBetweenASlotAndAHoleWithNoClearLineAcrossTheStrip) {
    struct Case {
        double radius, degrees, factor, area;
    } cases[] = {{1, 100, 0.4, 17624.16308429}, {1.5, 90, 0.44, 17609.54432392}, {0.5, 90, 0.32, 17614.90226294}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " " << c.degrees << " " << c.factor);
        CheckFileEdit("tab_between_a_slot_and_a_hole.3d", 2, c.radius, c.degrees, c.factor, 1, 0, 17622.75301352, c.area,
                      nullptr);
    }
}

// Such a strip in two pieces given another factor, the flange positions
// kept: the near line moves into the root by half the allowance's change
// and the band the root gives up was taken in pieces round its hole, which
// then had to leave the strip in one piece and refused the edit. The holes
// keep their places on the flat and the flanges theirs: the area is the
// loaded one.
TEST_F(SheetPartsTest, AStripInPiecesWhereHolesMeetTakesANewFactor) {
    const double ba = kPi / 2 * (3 + 0.44 * 2);
    const HolesPair cases[] = {
        {3, 1, 60, 3, ba / 2 + 0.025, 3, ba / 2 + 0.025, 0, false, false, false},
        {3, -1, 60, 3.5, 4, 3, 4, 1.5, false, true, true},
        {3, 1, 30, 2.5, 3.5, 3, 4.5, -1, false, false, false},
        {3, -1, 60, 3, 4, 2.5, 4, 2, true, true, false},
    };
    for (const HolesPair& c : cases) {
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c, &overlap);
        SCOPED_TRACE(def.what);
        const double expected = ExpectedArea(def) + overlap;
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        for (double factor : {0.46, 0.4}) {
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, 3, 1, kPi / 2, factor, 0, 0, 0, 0, 0), 0) << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected) << "factor " << factor;
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "") << "factor " << factor;
            ExpectBendLinesMated(part.FlatDb());
            ExpectExportedArea(&part, expected);
        }
    }
}

// Such a tab given another factor with the outside kept: the root's hole
// stays where it is, the tab's moves on with the tab by the allowance's
// change, and the strip is laid anew between them. Where the two holes'
// parts meet in the new strip (they met at the load, or a narrowing brings
// them together) it was refused although the part drawn with the new
// factor loads: the strip in pieces where they meet, their common part
// counted once. Growing and narrowing, holes meeting before and after,
// meeting only after, parting on the growth; both bend signs. The area is
// the part drawn with the new factor; edit, export and reload.
TEST_F(SheetPartsTest, KeptOutsideEditsOfAStripWhoseHolesMeetInIt) {
    const double ba = kPi / 2 * (3 + 0.44 * 2), across = ba / 2 + 0.025;
    struct Case {
        HolesPair pair;
        double k;
    } cases[] = {
        // Meeting at the load: deeper on a narrowing, less on a growth,
        // apart after a larger one (0.19 more allowance, 0.05 of overlap).
        {{3, 1, 60, 3.5, 4, 3, 4, 0, false, false, false}, 0.38},
        {{3, 1, 60, 3.5, 4, 3, 4, 0, false, false, false}, 0.5},
        {{3, -1, 60, 3.5, 4, 3, 4, 1.5, false, true, true}, 0.38},
        {{3, -1, 60, 3.5, 4, 3, 4, 1.5, false, true, true}, 0.5},
        {{3, 1, 60, 3, across, 3, across, 0, false, false, false}, 0.5},
        {{3, 1, 30, 2.5, 3.5, 3, 4.5, -1, false, false, true}, 0.4},
        // Apart at the load (1.09 between them), meeting after the
        // narrowing.
        {{3, 1, 60, 3, 2.5, 3, 2.5, 0, false, false, false}, 0.05},
        {{3, -1, 60, 3, 2.5, 3, 2.5, 0.5, false, true, false}, 0},
    };
    for (const Case& c : cases) {
        double overlap = 0;
        PartDef def = HolesAcrossBothLines(c.pair, &overlap);
        SCOPED_TRACE(testing::Message() << def.what << ", factor " << c.k);
        const double loaded = ExpectedArea(def) + overlap;
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        // The part drawn with the new factor: the tab's hole lies further
        // off the root's by the allowance's change.
        const HolesPair& h = c.pair;
        const double baNew = kPi / 2 * (h.radius + c.k * 2);
        const double dx = baNew - h.farReach + h.r2 - h.nearReach + h.r1;
        def.flanges[1].k = c.k;
        const double expected = ExpectedArea(def) + LensArea(h.r1, h.r2, std::hypot(dx, h.dy));
        std::int32_t bend = 0;
        double r = 0, a = 0, na = 0;
        for (std::int32_t id = 2; id <= static_cast<std::int32_t>(part.ModelDb()->Count(4)) && !bend; ++id) {
            FlangeHandle fh(part.ModelDb(), id);
            if (fh.Id() <= 0 || fh.Buffer().Type() != 11 || fh.Buffer().Child() == 0) continue;
            bend = id;
            fh.Buffer().GetBendValues(&r, &a, &na);
            FlangeHandle child(part.ModelDb(), static_cast<std::int32_t>(fh.Buffer().Child()));
            a = child.Buffer().Angle();
        }
        ASSERT_NE(bend, 0);
        OperationVisitor op(&part, nullptr);
        const int code = op.ModifyBend(bend, r, a <= 0 ? 1 : 0, std::fabs(a), c.k, 1, 0, 0, 0, 0);
        EXPECT_EQ(code, 0) << op.Failure();
        if (code != 0) continue;
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, expected);
    }
}

// A tab whose own round hole across its far line reaches a hair short of
// the near line: the strip holds its part from the far edge almost right
// across, the near edge none, so no line across the strip is clear of it
// with room for a cut. An edit of the radius with the outside kept that
// moves the near line into the plate was refused although the part drawn
// with the new values loads: the hole moves on with the tab, whole in the
// new strip and the tab. Both bend signs; the area from the flanges' own
// numbers, its 3D corners those of the drawn part; edit, export, reload.
TEST_F(SheetPartsTest, KeptOutsideEditsOfAStripATabsHoleAlmostCrosses) {
    const double W = 100, H = 60, t = 2, l = 30, a = 10, w = 40, R0 = 0.5, k0 = 0.32, r = 2.54;
    const double ba0 = kPi / 2 * (R0 + k0 * t);
    struct Case {
        double sign, gap, radius, factor;  // gap: from the hole to the loaded near line
    } cases[] = {{1, 0.0012, 1.75, 0.32}, {-1, 0.0012, 1.75, 0.32}, {1, 0.005, 1.25, 0.4}, {-1, 0.005, 1.25, 0.4}};
    for (const Case& cs : cases) {
        auto def = [&](double R, double k) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(Rect(W, H)));
            p.flanges.push_back(OnRootEdge(2, 0, W, H, a, w, l, cs.sign * kPi / 2, R, k));
            // Its centre the loaded setback in from the tab's mold line,
            // less what reaches into the loaded strip.
            p.flanges[1].holes.push_back(Hole{R0 + t + r - (ba0 - cs.gap), w / 2, r, true, {}});
            p.what = "sign " + Num(cs.sign) + ", gap " + Num(cs.gap) + ", radius " + Num(R) + ", factor " + Num(k);
            return p;
        };
        const PartDef before = def(R0, k0), after = def(cs.radius, cs.factor);
        SCOPED_TRACE(after.what);
        // In the new strip the hole keeps off the new near line (it reaches
        // the setback's change further in, the strip grows by more).
        ASSERT_LT(ba0 - cs.gap + cs.radius - R0, kPi / 2 * (cs.radius + cs.factor * t));
        ExpectKeptOutsideEditFoldsAs(before, after, cs.radius, kPi / 2, cs.factor);
        if (HasFailure()) return;
    }
}

// A plate's hole lying whole in the tab's strip (off the near line by a
// hair or by more) beside the part of the tab's hole across the far line,
// reaching past where that part begins: no line across the strip keeps
// the plate's hole before it and the tab's part past it, so the strip is
// laid anew. The cut between the flanges' pieces of the old strip parted
// the plate's hole and laid its two halves apart with the tab, and the
// edit was refused. The plate's hole stays whole at its place; the flat
// is that of the part drawn with the new values.
TEST_F(SheetPartsTest, KeptOutsideEditsOfAStripHoldingAPlateHoleWholeBesideATabsHolePart) {
    const double W = 100, H = 60, t = 2, l = 30, a = 30, w = 40, R0 = 2, k0 = 0.47, r1 = 1.5, r2 = 3, reach = 1.8;
    const double ba0 = kPi / 2 * (R0 + k0 * t), nearLine = H - (R0 + t);
    struct Case {
        double sign, gap, radius, factor;  // gap: from the plate's hole to the loaded near line
    } cases[] = {{1, 0.005, 2, 0.36},  {-1, 0.005, 2, 0.36}, {1, 0.4, 2, 0.36},   {-1, 0.4, 2, 0.36},
                 {1, 0.005, 2, 0.55},  {-1, 0.005, 2, 0.55}, {1, 0.005, 2.5, 0.47}, {-1, 0.4, 2.5, 0.47}};
    for (const Case& cs : cases) {
        auto def = [&](double R, double k) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(Rect(W, H)));
            // Inside the plate as drawn, in the strip of the flat.
            p.flanges[0].holes.push_back(Hole{a + w / 2, nearLine + cs.gap + r1, r1, false, {}});
            p.flanges.push_back(OnRootEdge(2, 1, W, H, a, w, l, cs.sign * kPi / 2, R, k));
            // Across the loaded far line (the outside setback into the tab),
            // 12 along from the plate's: the two keep apart.
            p.flanges[1].holes.push_back(Hole{R0 + t + r2 - reach, 8, r2, true, {}});
            p.what = "sign " + Num(cs.sign) + ", gap " + Num(cs.gap) + ", radius " + Num(R) + ", factor " + Num(k);
            return p;
        };
        const PartDef before = def(R0, k0), after = def(cs.radius, cs.factor);
        SCOPED_TRACE(after.what);
        // The plate's hole lies in the plate as drawn and reaches past the
        // tab's part in the loaded strip, which stays clear of the near line.
        ASSERT_LT(nearLine + cs.gap + 2 * r1, H);
        ASSERT_GT(cs.gap + 2 * r1, ba0 - reach);
        ASSERT_LT(reach, ba0);
        ExpectKeptOutsideEditFoldsAs(before, after, cs.radius, kPi / 2, cs.factor);
        if (HasFailure()) return;
    }
}

// A strip holding the part of a plate's hole across its near line (and of
// the tab's across its far line, or none) with a clear line across it but
// no clear band as wide as a kept-outside narrowing: the band the plate
// gives up joined to the strip still left none, and the edit was refused.
// The strip is laid anew between the new lines, each flange's hole whole
// at its place on it; the flat is that of the part drawn with the new
// values.
TEST_F(SheetPartsTest, KeptOutsideNarrowingsOfAStripWithAClearLineButNoClearBandAcrossIt) {
    const double W = 60, H = 100, t = 1, l = 30, a = 30, w = 40, R0 = 1.25, k0 = 0.42;
    const double ba0 = kPi / 2 * (R0 + k0 * t);
    struct Holes {
        double r1, nearReach, r2, farReach;  // reaches into the loaded strip; r2 0: no tab hole
    } holes[] = {{1.5, 1.0, 1.5, 1.3}, {2.0, 2.2, 0, 0}, {1.2, 0.6, 1.8, 1.8}};
    struct Edit {
        double radius, factor;
    } edits[] = {{2.5, 0.42}, {2.09, 0.3}, {2.3, 0.35}};
    for (const Holes& h : holes) {
        auto def = [&](double R, double k) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(Rect(W, H)));
            // Placed from the loaded part's flat: its near line R0 + t in
            // from the plate's left edge, its far line R0 + t into the tab.
            const double nearLine = R0 + t;
            p.flanges[0].holes.push_back(Hole{nearLine - h.nearReach + h.r1, 50, h.r1, false, {}});
            p.flanges.push_back(OnRootEdge(2, 2, W, H, a, w, l, kPi / 2, R, k));
            if (h.r2 > 0) p.flanges[1].holes.push_back(Hole{R0 + t - h.farReach + h.r2, 8, h.r2, true, {}});
            p.what = "holes " + Num(h.r1) + " reaching " + Num(h.nearReach) + ", " + Num(h.r2) + " reaching " +
                     Num(h.farReach) + "; radius " + Num(R) + ", factor " + Num(k);
            return p;
        };
        const PartDef before = def(R0, k0);
        // A clear line across the loaded strip, but no band as wide as the
        // narrowing of any edit.
        const double gap = ba0 - h.nearReach - h.farReach;
        ASSERT_GT(gap, 0.05);
        for (const Edit& e : edits) {
            const PartDef after = def(e.radius, e.factor);
            SCOPED_TRACE(after.what);
            const double narrowing = 2 * (e.radius - R0) - (kPi / 2 * (e.radius + e.factor * t) - ba0);
            ASSERT_GT(narrowing, gap);
            ExpectKeptOutsideEditFoldsAs(before, after, e.radius, kPi / 2, e.factor);
            if (HasFailure()) return;
        }
    }
}

// The cut-outs of the part's exported flat: the centre of each (its
// outline's centroid, sampled along every element) and its area (a little
// short of a circle's: the samples are chords).
struct CutOutPlace {
    double x, y, area;
};
std::vector<CutOutPlace> ExportedCutOuts(PartModel* part) {
    OperationVisitor exporter(part, nullptr);
    const std::uint32_t id = exporter.CollectFlatLoops(1, 0, 0, 0);
    fold_detail::Piece piece;
    std::vector<CutOutPlace> out;
    if (id == 0 || !fold_detail::ReadPiece(part->FlatDb(), static_cast<std::int32_t>(id), &piece)) return out;
    for (const fold_detail::Sub& sub : piece.subs)
        for (const fold_detail::Loop& loop : sub.cutouts) {
            std::vector<Point2d> q;
            for (const fold_detail::Edge& e : loop)
                for (int i = 0; i < 64; ++i) q.push_back(e.geom.PointAt(i / 64.0));
            double a = 0, cx = 0, cy = 0;
            for (std::size_t i = 0; i < q.size(); ++i) {
                const Point2d& p0 = q[i];
                const Point2d& p1 = q[(i + 1) % q.size()];
                const double c = p0.x() * p1.y() - p1.x() * p0.y();
                a += c;
                cx += (p0.x() + p1.x()) * c;
                cy += (p0.y() + p1.y()) * c;
            }
            if (std::fabs(a) > 0) out.push_back({cx / (3 * a), cy / (3 * a), std::fabs(a) / 2});
        }
    return out;
}

// Kept-outside edits of tabs whose strips hold the part of a root hole
// across the near line and the part of the tab's own hole across the far
// line, too close for the narrowing between them: the root's band was
// taken into the strip and the narrowing made there moved the root's hole
// with the tab (same area, the hole 1.03 mm off its place). Each hole stays
// with its flange: the centres and the area of the flat with the holes at
// their places (shapely, from the flanges with the new values).
TEST_F(SheetPartsTest, KeptOutsideNarrowingsLeaveTheRootsHoleInTheStripWhereItIs) {
    struct Case {
        const char* file;
        std::int32_t bend;
        double radius, degrees, factor, loaded, edited;
        std::vector<Pt> centres;
        std::vector<double> radii;
    } cases[] = {
        {"plate_with_a_hole_across_a_tabs_near_line_and_one_across_its_far_line.3d",
         2,
         5.29,
         82.3759118614478,
         0.45,
         12162.23083847,
         12116.21894221,
         {{-27.524286, 4.304677},
          {-10.129999, 82.643115},
          {-13.826000, 164.504235},
          {-20.715160, 162.137728},
          {-37.732845, 48.733213}},
         {3.0515, 4.7510, 1.0340, 1.6825, 1.9872}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CheckFileEdit(c.file, c.bend, c.radius, c.degrees, c.factor, 1, 0, c.loaded, c.edited, nullptr);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, DataFile(c.file)), 0);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(c.bend, c.radius, 1, c.degrees * kPi / 180, c.factor, 1, 0, 0, 0, 0), 0) << op.Failure();
        const std::vector<CutOutPlace> got = ExportedCutOuts(&part);
        ASSERT_EQ(c.centres.size(), c.radii.size());
        for (std::size_t i = 0; i < c.centres.size(); ++i) {
            const Pt& h = c.centres[i];
            const double r = c.radii[i];
            const bool found = std::any_of(got.begin(), got.end(), [&](const CutOutPlace& g) {
                return std::hypot(g.x - h.x, g.y - h.y) < 1e-3 && std::fabs(std::sqrt(g.area / kPi) - r) < 5e-3;
            });
            EXPECT_TRUE(found) << "no hole of radius " << r << " at " << h.x << ", " << h.y;
        }
    }
}

// So for a root slot across the tab's near line (0.5 or 1.3 into the strip
// 1.775 wide, from 0.75 or 5 before the line) and a hole of the tab 3 from
// its bend edge, the radius 0.25 to 1.5 or 2.5, the outside kept: the
// narrowing made in the band the root gave the strip moved the slot with
// the tab (or the edit was refused). The slot stays where it is drawn on
// the root; the tab's hole lies the tab's new setback R + 2 less 3 before
// its new far line: 100 - (R + 2) + pi/2 (R + 0.44 x 2) - (R + 2 - 3)
// across, in the middle along. The export lays the plate turned a quarter
// round: (x, y) of the plate at (-y, x).
TEST_F(SheetPartsTest, KeptOutsideNarrowingsLeaveARootSlotInTheStripWhereItIs) {
    const double nearLine = 100 - 2.25;
    struct Case {
        double from, reach, R;
    } cases[] = {{nearLine - 0.75, 1.3, 1.5}, {nearLine - 5, 1.3, 1.5}, {nearLine - 0.75, 0.5, 2.5}, {nearLine - 5, 0.5, 2.5}};
    for (const Case& c : cases)
        for (double width : {30.0, 60.0}) {
            const double to = nearLine + c.reach, sb = c.R + 2;
            const double hx = 100 - sb + kPi / 2 * (c.R + 0.44 * 2) - (sb - 3);
            PartDef before = HoleByTheBend(0.25, 50, 1, width);
            before.flanges[0].holes[0] = Hole{0, 0, 0, false, {{c.from, 28.5}, {to, 28.5}, {to, 31.5}, {c.from, 31.5}}};
            before.flanges[1].holes.push_back(Hole{3, width / 2, 0.4, false, {}});
            PartDef after = before;
            after.flanges[1].radius = c.R;
            SCOPED_TRACE(before.what + ", the slot from " + Num(c.from) + " to " + Num(to) + ", given radius " + Num(c.R));
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, c.R, 1, kPi / 2, 0.44, 1, 0, 0, 0, 0), 0) << op.Failure();
            const double expected = ExpectedArea(after);
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            ExpectBendLinesMated(part.FlatDb());
            const std::vector<CutOutPlace> got = ExportedCutOuts(&part);
            const CutOutPlace want[] = {{-30, (c.from + to) / 2, (to - c.from) * 3}, {-30, hx, kPi * 0.4 * 0.4}};
            EXPECT_EQ(got.size(), 2u);
            for (const CutOutPlace& h : want) {
                const bool found = std::any_of(got.begin(), got.end(), [&](const CutOutPlace& g) {
                    return std::hypot(g.x - h.x, g.y - h.y) < 1e-6 && std::fabs(g.area - h.area) < 5e-3 * h.area;
                });
                EXPECT_TRUE(found) << "no cut-out of area " << h.area << " at " << h.x << ", " << h.y;
            }
        }
}

// A tab on a tab whose middle flange is 8 long (thickness 2, both bends
// 90 degrees of inside radius 1, the tab on it bent either way), edited
// with the outside kept to inside radius 2: each setback is then 4 and the
// middle keeps no flat between its two bends, the new line of the second
// edit lying on the other bend's line. The edit was refused with no reason
// (the cut along that line found no material); it is refused by name, as
// a bend meeting another, the part as it was.
TEST_F(SheetPartsTest, AKeptOutsideEditLeavingAMiddleFlangeNoFlatIsRefusedByName) {
    const std::string base = DataFile("tab_on_a_tab_two_setbacks_long_once_bent_round_two.3d");
    ASSERT_FALSE(base.empty());
    struct Case {
        double first, second;  // the inside radii loaded
        std::int32_t bend;
        int others;
        const char* line;
    } cases[] = {
        {1, 1, 2, 1, "near"},  // the second bend edited after the first
        {1, 2, 2, 0, "far"},   // the first bend's far line on the second's
        {2, 1, 4, 0, "near"},  // the second bend's near line on the first's
    };
    for (const Case& c : cases)
        for (const char* sign : {"-", ""}) {
            std::string text = base;
            auto put = [&](const std::string& from, const std::string& to) {
                const std::size_t at = text.find(from);
                ASSERT_NE(at, std::string::npos) << from;
                text.replace(at, from.size(), to);
            };
            put("Bend { 1.5707963267948966 0 1.0 1 0.28 }", "Bend { 1.5707963267948966 0 " + Num(c.first) + " 1 0.28 }");
            put("Bend { -1.5707963267948966 0 1.0 1 0.46 }",
                "Bend { " + std::string(sign) + "1.5707963267948966 0 " + Num(c.second) + " 1 0.46 }");
            SCOPED_TRACE(testing::Message() << "radii " << c.first << " and " << c.second << ", bend " << c.bend
                                            << (c.others ? " and the other" : "") << (*sign ? ", a Z" : ", a U"));
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
            const double loaded = FlatArea(part.FlatDb());
            const foldtest::Box box = foldtest::ModelBox(*part.ModelDb());
            OperationVisitor op(&part, nullptr);
            EXPECT_EQ(op.ModifyBend(c.bend, 2, 1, kPi / 2, c.bend == 2 ? 0.28 : 0.46, 1, c.others, 0, 0, 0), 4);
            EXPECT_NE(op.Failure().find(std::string("new ") + c.line + " line lies on the line of another bend"),
                      std::string::npos)
                << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-9 * loaded);
            EXPECT_EQ(FlatFault(part.FlatDb(), loaded), "");
            const foldtest::Box after = foldtest::ModelBox(*part.ModelDb());
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(after.lo[i], box.lo[i], 1e-9);
                EXPECT_NEAR(after.hi[i], box.hi[i], 1e-9);
            }
        }
}

// A narrow tab whose side runs through a hole of the root and, with the
// root already cut back for the tab on the opposite edge, through a corner
// of what is left of it: the cut along the side left the hole's loop open
// and stopped on the fold check. The area is the one of the flanges'
// outlines less their setbacks with the strips between, computed apart.
TEST_F(SheetPartsTest, ATabsSideThroughARootHoleAndACornerOfTheRootUnfolds) {
    const std::string text = R"(Part { 1
  2
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 106 0 }
        Line2d { 106 0 0 104 }
        Line2d { 106 104 -106 0 }
        Line2d { 0 104 0 -104 }
      }
      Loop2d { 1 0
        Arc2d { 70.882784293467623 26.13843024061806 2.092534111223185 0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    72 0 -1 0
    1
    Bend { 1.5707963267948966 0 3.25 1 0.48 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 25 0 }
        Line2d { 25 0 0 20 }
        Line2d { 25 20 -25 0 }
        Line2d { 0 20 0 -20 }
      }
      Loop2d { 1 0
        Arc2d { 9.6358794896261148 13.41205702471048 1.3030546934632705 0 6.283185307179586 }
      }
    }
  }
  Flange { 5 1
    0 0 0 -1
    96 104 1 0
    1
    Bend { 1.5707963267948966 0 3.25 1 0.48 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 45 0 }
        Line2d { 45 0 0 24 }
        Line2d { 45 24 -45 0 }
        Line2d { 0 24 0 -24 }
      }
    }
  }
  Flange { 6 1
    0 0 0 -1
    0 69 0 1
    1
    Bend { 1.5707963267948966 0 3.25 1 0.48 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 13 0 }
        Line2d { 13 0 0 38 }
        Line2d { 13 38 -13 0 }
        Line2d { 0 38 0 -38 }
      }
    }
  }
}
)";
    const double expected = 12760.18018887;
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
    ExpectBendLinesMated(part.FlatDb());
    ExpectExportedArea(&part, expected);
}

namespace {

// Where a flat pattern's records are not what the cuts and joins make: a
// bend line whose partner does not lie on it the other way, or a loop
// running across itself (two of its edges, arcs taken as fine chords,
// crossing inside both). Empty when none.
std::string RecordsFault(ModelDb* flat) {
    struct Line {
        Point2d s, e;
    };
    std::vector<std::pair<std::int32_t, Line>> lines;
    std::vector<fold_detail::Piece> pieces;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
        }
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, id, &piece)) continue;
        for (const fold_detail::Sub& s : piece.subs)
            for (const fold_detail::Edge& e : s.outline)
                if (e.source) lines.push_back({e.source, {e.S(), e.E()}});
        pieces.push_back(std::move(piece));
    }
    auto near = [](const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6; };
    char what[200];
    for (const fold_detail::Piece& piece : pieces)
        for (const fold_detail::Sub& s : piece.subs) {
            for (const fold_detail::Edge& e : s.outline) {
                if (!e.IsBendLine() || e.partner <= 0) continue;
                const auto mate = std::find_if(lines.begin(), lines.end(),
                                               [&](const auto& l) { return l.first == e.partner; });
                if (mate == lines.end() || !near(mate->second.s, e.E()) || !near(mate->second.e, e.S())) {
                    std::snprintf(what, sizeof what, "line %d from %g,%g to %g,%g: its partner %d lies elsewhere",
                                  e.source, e.S().x(), e.S().y(), e.E().x(), e.E().y(), e.partner);
                    return what;
                }
            }
            std::vector<const fold_detail::Loop*> loops{&s.outline};
            for (const fold_detail::Loop& c : s.cutouts) loops.push_back(&c);
            for (const fold_detail::Loop* loop : loops) {
                std::vector<Point2d> pts;
                for (const fold_detail::Edge& e : *loop) {
                    const int n = e.IsLine() ? 1 : 48;
                    for (int k = 0; k < n; ++k) pts.push_back(k == 0 ? e.S() : e.geom.PointAt(double(k) / n));
                }
                const std::size_t n = pts.size();
                auto turn = [](const Point2d& a, const Point2d& b, const Point2d& c) {
                    return (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
                };
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = i + 2; j < n; ++j) {
                        if (i == 0 && j == n - 1) continue;
                        const Point2d &a = pts[i], &b = pts[(i + 1) % n], &c = pts[j], &d = pts[(j + 1) % n];
                        const double eps = 1e-9;
                        const double t1 = turn(a, b, c), t2 = turn(a, b, d), t3 = turn(c, d, a), t4 = turn(c, d, b);
                        if (((t1 > eps && t2 < -eps) || (t1 < -eps && t2 > eps)) &&
                            ((t3 > eps && t4 < -eps) || (t3 < -eps && t4 > eps))) {
                            std::snprintf(what, sizeof what, "a loop crosses itself near %g,%g", a.x(), a.y());
                            return what;
                        }
                    }
            }
        }
    return {};
}

// The sub-figures of the flat's strips (its BEND records).
int StripPieces(ModelDb* flat) {
    int count = 0;
    for (std::int32_t id = 2; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || h.Buffer().Parent() == 0 || h.Buffer().Type() != 11) continue;
        }
        fold_detail::Piece piece;
        if (fold_detail::ReadPiece(flat, id, &piece)) count += static_cast<int>(piece.subs.size());
    }
    return count;
}

}  // namespace

// Where a root hole across a tab's near line and a tab hole across its far
// line meet in the strip, the flat's records are the material itself: the
// strip in two pieces either side of the two holes (they run right across
// it once they meet), one where they keep apart, no loop running across
// itself, each bend line lying on its partner the other way; the export has
// the material's area, and the part saved and loaded again unfolds to the
// same records.
TEST_F(SheetPartsTest, HolesMeetingInTheStripLeaveRecordsThatMateAndNeverCrossThemselves) {
    const double ba = kPi / 2 * (3 + 0.44 * 2);
    const HolesPair cases[] = {
        {3, 1, 60, 3, 2.5, 3, 2.5, 0, false, false, false},
        {3, 1, 60, 3, ba / 2 + 0.025, 3, ba / 2 + 0.025, 0, false, false, false},
        {3, -1, 60, 3.5, 4, 3, 4, 1.5, false, true, true},
        {3, -1, 30, 2.5, 3.5, 3, 4.5, 1, false, false, true},
        {3, -1, 60, 3, 4, 2.5, 4, 2, true, true, false},
    };
    for (const HolesPair& c : cases) {
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c, &overlap);
        SCOPED_TRACE(def.what);
        const double expected = ExpectedArea(def) + overlap;
        const int strips = overlap > 0 ? 2 : 1;
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        EXPECT_EQ(StripPieces(part.FlatDb()), strips);
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        ExpectExportedArea(&part, expected);
        EXPECT_EQ(RecordsFault(part.FlatDb()), "") << "after the export";
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, def.t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
        EXPECT_EQ(StripPieces(copy.FlatDb()), strips) << "after reload";
        EXPECT_EQ(RecordsFault(copy.FlatDb()), "") << "after reload";
        ExpectExportedArea(&copy, expected);
        if (HasFailure()) return;
    }
}

// A generated part: a turned root with a slot across the near line of a
// tab bent 62.6 degrees at inside radius 0 (thickness 1.5, factor 0.39),
// the slot reaching 0.327 into the strip 0.639 wide. Modify Bend to 80
// degrees and factor 0.26, the outside kept: the strip would narrow past
// nothing and is laid anew, 0.544 wide, its near line 0.347 into the root;
// the slot, 0.585 to 2.631 in from the root's edge, then runs right across
// it and 0.129 into the tab. It was refused, though the same part drawn
// with those values loads: the slot is cut out of the root, the strip
// (parted) and the tab, as that part's load cuts it. The area is shapely's
// flat of the part drawn so, the slot at its flat place; exported and
// reloaded.
TEST_F(SheetPartsTest, ATurnedOverStripThatARootSlotWouldCrossWhollyHasTheSlotCutAcrossIt) {
    const double loaded = 12930.85304665987, edited = 12912.459534258;
    const std::string text = DataFile("slot_across_a_turned_over_strip.3d");
    ASSERT_FALSE(text.empty());
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.ModifyBend(2, 0.0, 1, 79.97624264406598 * kPi / 180, 0.26, 1, 0, 0, 0, 0), 0) << op.Failure();
    EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-6 * edited);
    EXPECT_EQ(FlatFault(part.FlatDb(), edited), "");
    EXPECT_EQ(RecordsFault(part.FlatDb()), "");
    EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
    EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
    ExpectBendLinesMated(part.FlatDb());
    ExpectExportedArea(&part, edited);
    {
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, part.Thickness(), copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), edited, 1e-6 * edited) << "after reload";
        EXPECT_EQ(FlatFault(copy.FlatDb(), edited), "") << "after reload";
    }
}

namespace {

// A round or polygon hole of the root as drawn: a circle starting at
// `start`, and no corner of the 3D model where a side of a tab crosses the
// hole's edge (the join after a cut along that side closed it there).
struct DrawnHole {
    bool round;
    Pt start;
    std::vector<Pt> crossings;
};

void ExpectHoleAsDrawn(ModelDb& m, const DrawnHole& h, const char* where) {
    bool started = false;
    for (const std::string& c : Corners3d(m)) {
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(c.c_str(), "%lf %lf %lf", &x, &y, &z), 3);
        if (std::fabs(z) > 1e-4) continue;
        started = started || (std::fabs(x - h.start.x) < 1e-4 && std::fabs(y - h.start.y) < 1e-4);
        for (const Pt& q : h.crossings)
            EXPECT_FALSE(std::fabs(x - q.x) < 1e-4 && std::fabs(y - q.y) < 1e-4) << where << ": a corner at " << c;
    }
    if (h.round) {
        EXPECT_TRUE(started) << where << ": the circle does not start where it was drawn";
    }
}

// Bend record `bend` of the part drawn as `before` given the radius R with
// the outside kept: the flat is that of the part drawn as `after` (its
// area from the flanges' own numbers, its 3D corners and mates those of
// that part), with no work record left, through the export and a save and
// reload. Where a root hole is named, it comes back as drawn in the load
// and in the edit (ExpectHoleAsDrawn).
void ExpectKeptOutsideEditIs(const PartDef& before, const PartDef& after, double R, double A, double k,
                             const DrawnHole* hole = nullptr) {
    PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
    ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
    const std::int32_t bend = ChangedBendRecord(*edited.ModelDb(), *made.ModelDb());
    ASSERT_NE(bend, 0);
    OperationVisitor op(&edited, nullptr);
    if (hole) ExpectHoleAsDrawn(*edited.ModelDb(), *hole, "loaded");
    ASSERT_EQ(op.ModifyBend(bend, R, 1, A, k, 1, 0, 0, 0, 0), 0) << op.Failure();
    if (hole) ExpectHoleAsDrawn(*edited.ModelDb(), *hole, "edited");
    const double expected = ExpectedArea(after);
    EXPECT_NEAR(FlatArea(edited.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(FlatFault(edited.FlatDb(), expected), "");
    EXPECT_EQ(SheetPartsTest::StrayFlanges(edited.FlatDb()), 0);
    EXPECT_EQ(Corners3d(*edited.ModelDb()), Corners3d(*made.ModelDb()));
    EXPECT_EQ(ExpectBendLinesMated(edited.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
    ExpectExportedArea(&edited, expected);
    PartModel copy(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(edited, before.t, copy));
    OperationVisitor again(&copy, nullptr);
    ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
    EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
    EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
    ExpectBendLinesMated(copy.FlatDb());
}

}  // namespace

// A tab on a tab, narrower than its parent's far edge and without relief
// slots, given a larger radius with the outside kept: its near line moves
// into the parent, which gives up the band between the old and the new
// line as a deeper notch. The notch's sides run on across the parent to
// the parent's own bend line, both of them through that one line; the
// band is cut on the records along them.
TEST_F(SheetPartsTest, ATabOnATabGivenALargerRadiusTakesItsBandAcrossItsParentsBendLine) {
    const double W = 120, H = 90, t = 1.5, k = 0.4;
    struct Case {
        double parentDegrees, degrees, from, to, at, width;
    } cases[] = {{90, 90, 1, 3, 12, 30},    {90, -90, 0.5, 2.5, 20, 18}, {-75, 60, 1, 4.5, 8, 40},
                 {60, 120, 1, 2, 15, 22.5}, {90, 135, 2, 3.25, 5, 45}};
    for (const Case& c : cases) {
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(RootShape(W, H).Outline()));
            const double l2 = 30, w2 = 60;
            p.flanges.push_back(OnRootEdge(2, 3, W, H, 25, w2, l2, c.parentDegrees * kPi / 180, 2, k));
            FlangeDef tab = OnRootEdge(3, 0, W, H, c.at, c.width, 20, c.degrees * kPi / 180, radius, k);
            tab.parent = 2;
            tab.p2 = {l2, c.at};
            p.flanges.push_back(tab);
            p.what = "parent at " + Num(c.parentDegrees) + ", tab at " + Num(c.degrees) + " degrees over " +
                     Num(c.at) + ".." + Num(c.at + c.width) + ", radius " + Num(c.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        ExpectKeptOutsideEditIs(before, after, c.to, std::fabs(c.degrees) * kPi / 180, k);
    }
}

// A tab without relief slots given a larger radius with the outside kept,
// where the line of a side of the tab runs on across its parent through a
// hole of the parent well short of the bend: the notch the band leaves is
// cut along the sides through the hole, and the hole is closed again as
// drawn, round (either way) or square. The load and the edit used to give
// the circle back starting where the side crossed it.
TEST_F(SheetPartsTest, ATabWhoseSideLineCrossesAHoleOfItsParentTakesALargerRadius) {
    const double W = 120, H = 100, t = 2, k = 0.36;
    struct Case {
        double degrees, from, to;
        int shape;  // 0 round counterclockwise, 1 round clockwise, 2 square
        bool lowSide;
    } cases[] = {{90, 1, 3.5, 0, true}, {90, 1, 3.5, 1, false}, {-90, 2, 4, 2, true},
                 {60, 0.5, 5, 0, false}, {120, 1, 2.5, 1, true}};
    for (const Case& c : cases) {
        const double a = 35, w = 40, y = 55, r = 5, start = 0.7;
        const double x = c.lowSide ? a : a + w;
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            FlangeDef root = Root(RootShape(W, H).Outline());
            Hole h;
            h.x = x;
            h.y = y;
            h.r = r;
            h.cw = c.shape == 1;
            h.start = start;
            if (c.shape == 2) h.poly = {{x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}};
            root.holes.push_back(h);
            p.flanges.push_back(root);
            p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, 25, c.degrees * kPi / 180, radius, k));
            p.what = "tab at " + Num(c.degrees) + " degrees, hole " + std::to_string(c.shape) + " on its " +
                     (c.lowSide ? "low" : "high") + " side line, radius " + Num(c.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        // A clockwise circle runs the other way from the same start.
        const DrawnHole drawn{c.shape != 2, {x + r * std::cos(start), y + r * std::sin(start)}, {{x, y - r}, {x, y + r}}};
        ExpectKeptOutsideEditIs(before, after, c.to, std::fabs(c.degrees) * kPi / 180, k, &drawn);
    }
}

// A root hole whose edge a tab's side line crosses in a shallow cap, beside
// a second tab whose bend zone the part builds first: the cut along the
// side and the join after it closed the circle as one arc starting where
// the side crossed it, in the load and in an edit of that tab with a
// larger radius. The hole comes back as drawn (the flat's area is the
// flanges' own either way).
TEST_F(SheetPartsTest, ARootHoleCutInACapByATabsSideStartsWhereItWasDrawn) {
    const double W = 133, H = 106, t = 2, k = 0.36, cx = 66.5, cy = 53, r = 3.7916305516113153;
    const double a = 49.2566722, w = 37.0433278;
    auto def = [&](double radius) {
        PartDef p;
        p.t = t;
        FlangeDef root = Root(Rect(W, H));
        Hole h;
        h.x = cx;
        h.y = cy;
        h.r = r;
        root.holes.push_back(h);
        p.flanges.push_back(root);
        p.flanges.push_back(OnRootEdge(2, 2, W, H, a, w, 40, kPi / 2, radius, k));
        p.flanges.push_back(OnRootEdge(3, 1, W, H, 43.8552143, 59.6447857, 31.6, 2.3647450749725007, 6, 0.27));
        p.what = "the tab on the left edge at radius " + Num(radius);
        return p;
    };
    const double dx = std::sqrt(r * r - (cy - a) * (cy - a));
    const DrawnHole drawn{true, {cx + r, cy}, {{cx - dx, a}, {cx + dx, a}}};
    const PartDef before = def(5), after = def(7.5);
    CheckLoad(before, ExpectedArea(before), true);
    ExpectKeptOutsideEditIs(before, after, 7.5, kPi / 2, k, &drawn);
}

// A tab without relief slots whose new values move its near line into the
// plate by less than a hundredth of a millimetre (a radius 0.004-0.008
// larger with the outside kept): the band the plate gives up is thinner
// than the look the cut takes inside its edges, and is cut on the records
// all the same.
TEST_F(SheetPartsTest, ANearLineMovedIntoThePlateByAHairTakesItsThinBand) {
    const double W = 100, H = 80, t = 1, k = 0.4;
    struct Case {
        double degrees, from, to;
    } cases[] = {{90, 0.5, 0.508}, {-90, 1, 1.006}, {60, 2, 2.012}, {135, 1, 1.004}};
    for (const Case& c : cases) {
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(RootShape(W, H).Outline()));
            p.flanges.push_back(OnRootEdge(2, 3, W, H, 30, 40, 20, c.degrees * kPi / 180, radius, k));
            p.what = "tab at " + Num(c.degrees) + " degrees, radius " + Num(c.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        ExpectKeptOutsideEditIs(before, after, c.to, std::fabs(c.degrees) * kPi / 180, k);
    }
}

// Edits (most with the outside kept, the strip laid anew) of a strip
// holding the parts of a root hole across its near line and of the tab's
// own hole across its far line, the two meeting in it, on parts cut down
// from generated ones; each is
// loaded, edited, measured, exported, saved and loaded again. The areas
// are those of the parts drawn with the new values, holes at their place
// on the flat (shapely, from the flanges alone).
class EditsOfStripsWhereHolesMeet : public SheetPartsTest {
protected:
    struct Edit {
        const char* file;
        double radius, degrees, factor, loaded, edited;
        int keep = 1;
    };
    void CheckAndReload(const Edit& e) {
        SCOPED_TRACE(e.file);
        CheckFileEdit(e.file, 2, e.radius, e.degrees, e.factor, e.keep, 0, e.loaded, e.edited, nullptr);
        if (HasFailure()) return;
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, DataFile(e.file)), 0);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, e.radius, 1, e.degrees * kPi / 180, e.factor, e.keep, 0, 0, 0, 0), 0)
            << op.Failure();
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, part.Thickness(), copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), e.edited, 1e-6 * e.edited) << "after reload";
        EXPECT_EQ(FlatFault(copy.FlatDb(), e.edited), "") << "after reload";
        ExpectBendLinesMated(copy.FlatDb());
    }
};

// A slot of the root (two straight sides along the bend line, round ends)
// across the near line: the strip in pieces where it meets the tab's hole
// was refused, the slot's notch in the root taken for a circle's. A narrow
// tab, a flange as wide as a trapezoid's edge, a notched one.
TEST_F(EditsOfStripsWhereHolesMeet, ASlotAcrossTheNearLineIsMadeWholeFromItsNotch) {
    const Edit edits[] = {
        {"tab_over_a_slot_meeting_its_own_hole_in_the_strip.3d", 2.87, 114.07734221263777, 0.38, 9968.24931116,
         9982.39508126},
        {"wide_tab_over_a_slot_meeting_its_own_hole_in_the_strip.3d", 1.34, 84.3580313016991, 0.42, 15123.41627531,
         15205.16069492},
        {"notched_flange_over_a_slot_meeting_its_own_hole_in_the_strip.3d", 1.25, 90, 0.4, 12651.39778231,
         12675.38036168},
    };
    for (const Edit& e : edits) CheckAndReload(e);
}

// A growth whose new near line lies past the tab's hole part in the old
// strip: the tab's hole moves off with the tab, and the root takes the
// strip's material up to its new line (refused as if the hole stayed).
TEST_F(EditsOfStripsWhereHolesMeet, AGrowthWhoseNearLinePassesTheTabsHolePart) {
    const Edit edits[] = {
        {"tapered_tab_over_holes_across_both_lines_meeting_in_the_strip.3d", 0, 60.84640469389073, 0.44,
         13065.44678208, 13125.78366601},
        {"shallow_tab_over_a_slot_and_a_hole_meeting_in_the_strip.3d", 0.83, 29.968269453634633, 0.48, 7553.85822833,
         7586.67679771},
    };
    for (const Edit& e : edits) CheckAndReload(e);
}

// A new factor alone: both bend lines stay where the flanges have them,
// and the notch cut along a flange's own edge through its hole's joints
// was refused. The flange keeps its edge and its hole's part in the strip
// is opened onto the new strip's edge.
TEST_F(EditsOfStripsWhereHolesMeet, ANewFactorLeavesTheFlangesOnTheirLines) {
    const Edit edits[] = {
        {"tab_over_holes_across_both_lines_meeting_in_the_strip.3d", 0.5, 90, 0.24, 8279.65341478, 8274.49501350},
        {"tapered_tab_over_a_slot_meeting_its_own_hole_in_the_strip.3d", 0.5, 90, 0.23, 21491.29159979,
         21459.82054314},
    };
    for (const Edit& e : edits) CheckAndReload(e);
}

// A hole of the root beside the tab's span, as deep in from the root's edge
// as the new near line (a hole another tab's strip once held): it stays in
// the root's material beside the strip, where it was taken for a hole
// running on across the new line and the growth was refused.
TEST_F(EditsOfStripsWhereHolesMeet, ARootHoleBesideTheStripsSpanStaysTheRoots) {
    CheckAndReload({"tab_beside_a_root_hole_over_a_slot_meeting_its_own_hole.3d", 0.47, 63.68516371773983, 0.38,
                    24764.00309118, 24781.27290951});
}

// The same strip, in two pieces where the slot and the tab's hole meet,
// given a larger radius (the outside not kept): the near line moves into
// the root past the slot, and the band the root gives up, taken in pieces
// round the slot, joins the two pieces into one with the slot wholly in
// it. It was refused for leaving the strip in fewer pieces than before.
TEST_F(EditsOfStripsWhereHolesMeet, ABandFromTheRootJoinsTheStripsPiecesIntoOne) {
    CheckAndReload({"tab_over_a_slot_meeting_its_own_hole_given_a_larger_radius.3d", 5.23, 90, 0.43, 11368.40482211,
                    11368.40482211, 0});
}

// A larger radius with the outside kept brings the root's hole (or slot)
// wholly into the new strip, where it meets the tab's hole, also whole
// there now: one hole, their common part material once. It was refused
// for holes meeting in the strip.
TEST_F(EditsOfStripsWhereHolesMeet, HolesMeetingWholeInTheNewStripAreOneHole) {
    const Edit edits[] = {
        {"tab_over_holes_meeting_whole_in_the_strip_once_bent_round_more.3d", 11.31, 90, 0.28, 6853.63488235,
         6795.77419614},
        {"notched_tab_over_a_slot_meeting_its_hole_whole_in_the_strip.3d", 8.84, 90, 0.36, 12878.18518409,
         12841.18182953},
        {"flange_over_a_slot_meeting_its_hole_whole_in_the_strip.3d", 6.98, 90, 0.32, 11876.32314562,
         11740.50155434},
    };
    for (const Edit& e : edits) CheckAndReload(e);
}

// A hole whole in the new strip meeting the part of the other flange's
// hole opened onto the strip's edge: the notch takes it in. It was refused
// for holes meeting in the strip.
TEST_F(EditsOfStripsWhereHolesMeet, AHoleWholeInTheNewStripMeetingANotchJoinsIt) {
    const Edit edits[] = {
        {"tapered_tab_with_a_hole_meeting_the_roots_in_the_strip.3d", 1.44, 122.24677654547732, 0.38, 9859.25788857,
         9861.19555204},
        {"tab_by_a_relief_over_a_slot_meeting_a_notch_in_the_new_strip.3d", 5.77, 90, 0.46, 7921.22008602,
         7860.71694340},
        {"notched_tab_over_a_slot_meeting_its_hole_in_the_new_strip.3d", 4.27, 90, 0.32, 4833.27725129,
         4814.24255578},
    };
    for (const Edit& e : edits) CheckAndReload(e);
}

// A tab without relief slots (30 of the root's 120, from 40 to 70, near
// line at y 75) over a root hole across its near line, with a second root
// hole far from the strip that the line of one of the tab's sides, or of
// each, runs across: the cuts along the sides open that hole and the joins
// close it again, and the near-line hole is shared between the root's new
// edge and the strip's. The area is the one of the flanges' outlines less
// their setbacks with the strips between, and the far hole is given back
// as drawn: as many holes in the flat as the root had, less the one shared.
TEST_F(SheetPartsTest, ATabOverANearLineHoleWhoseSidesRunAcrossARootHoleFarFromTheStrip) {
    const double W = 120, H = 80, t = 2, R = 3, k = 0.44, a = 40, w = 30, l = 20;
    enum Sides { kLow, kHigh, kBoth };
    int i = 0;
    for (Sides sides : {kLow, kHigh, kBoth})
        for (bool square : {false, true})
            for (double sign : {1.0, -1.0}) {
                const bool cw = (i % 2) == 1;
                PartDef p;
                p.t = t;
                p.flanges.push_back(Root(RootShape(W, H).Outline()));
                // The near-line hole, under the middle of the strip.
                p.flanges[0].holes.push_back(Hole{a + w / 2, H - 5, 2, cw, {}});
                auto far = [&](double cx, double cy) {
                    Hole h{cx, cy, 3, !cw, {}};
                    if (square) {
                        h.poly = {{cx - 3, cy - 3}, {cx + 3, cy - 3}, {cx + 3, cy + 3}, {cx - 3, cy + 3}};
                        if (h.cw) std::reverse(h.poly.begin(), h.poly.end());
                    }
                    p.flanges[0].holes.push_back(h);
                };
                if (sides != kHigh) far(a + 1, 25);
                if (sides != kLow) far(a + w - 1, 40);
                p.flanges.push_back(OnRootEdge(2, 1, W, H, a, w, l, sign * kPi / 2, R, k));
                const char* which[] = {"its low side", "its high side", "both its sides"};
                p.what = std::string(square ? "square" : "round") + (cw ? " clockwise" : "") + " holes across " +
                         which[sides] + ", bent " + Num(sign * 90);
                const double expected = ExpectedArea(p);
                if (sides == kLow && !square && sign > 0) {
                    // 120 x 80 less the band of 30 x 5 under the strip, the
                    // tab's 30 x 15 and the strip's 30 x pi/2 (3 + 0.44 x 2),
                    // less the holes of radius 2 and 3.
                    EXPECT_NEAR(expected, 9900 + 45.2 * kPi, 1e-6);
                }
                Check(p, Text(p), expected);
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0) << p.what;
                std::size_t holes = 0;
                for (std::int32_t id = 1; id <= static_cast<std::int32_t>(part.FlatDb()->Count(4)); ++id) {
                    fold_detail::Piece piece;
                    if (!fold_detail::ReadPiece(part.FlatDb(), id, &piece)) continue;
                    for (const fold_detail::Sub& s : piece.subs) holes += s.cutouts.size();
                }
                EXPECT_EQ(holes, p.flanges[0].holes.size() - 1) << p.what;
                ++i;
                if (HasFailure()) return;
            }
    EXPECT_EQ(i, 12);
}

// A strip that a hole of the root across its near line and one of the tab
// across its far line, meeting in it, leave in two pieces, grown with the
// flange positions kept where they were not: the near line moves past the
// root hole's part in the root, so the band the root gives runs whole
// along the strip and joins its two pieces into one round the holes (the
// edit was refused for that). The holes keep their places on the flat and
// the material only changes flange: the area is the loaded one. Both
// lines move past the holes' parts beyond them (1.5 deep each) by 0.07,
// 0.86 and 1.64; both bend signs.
TEST_F(SheetPartsTest, AGrowthJoiningAStripLeftInPiecesByMeetingHoles) {
    struct Case {
        HolesPair pair;
        double radius;
    } cases[] = {
        {{3, 1, 30, 2.5, 3.5, 3, 4.5, -1, false, false, false}, 5},
        {{3, 1, 30, 2.5, 3.5, 3, 4.5, -1, false, false, false}, 6},
        {{3, -1, 30, 2.5, 3.5, 3, 4.5, 1, false, false, true}, 6},
        {{3, 1, 30, 2.5, 3.5, 3, 4.5, -1, false, false, false}, 7},
    };
    for (const Case& c : cases) {
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c.pair, &overlap);
        SCOPED_TRACE(testing::Message() << def.what << ", radius " << c.radius);
        const double expected = ExpectedArea(def) + overlap;
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        OperationVisitor op(&part, nullptr);
        const int code = op.ModifyBend(2, c.radius, 1, kPi / 2, 0.44, 0, 0, 0, 0, 0);
        EXPECT_EQ(code, 0) << op.Failure();
        if (code != 0) continue;
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, expected);
    }
}

// A bend given a radius so little changed that its lines move by less than
// the tolerance. On a flange wider than its edge the cut along the new near
// line ran on across the parts past the edge (the wings), which kept their
// sides ending on the old line, short of their free edge on the new one;
// with the outside kept the child was left where it was when its move was
// that small, short of the strip's new far line. Either way the flat came
// out off by the share of the change those parts had, reported as a
// success, and edits in a row added it up. A flange past one end of its
// edge, past both and a narrower tab; growing and narrowing, the outside
// kept or not, one edit and three in a row. The area from the plate's and
// the flange's own numbers (the strip's change over the flange's width,
// the setback's over the edge), through the export.
TEST_F(SheetPartsTest, ABendWhoseLinesMoveByLessThanTheTolerance) {
    const Bending b{2, 3, 0.44, kPi / 2};
    struct Shape {
        double from, to;
        const char* what;
    } shapes[] = {{0, 70, "past one end"}, {-10, 70, "past both ends"}, {15, 45, "a tab"}};
    for (const Shape& s : shapes) {
        PartDef p;
        p.t = b.t;
        p.flanges.push_back(Root(RootShape(100, 60).Outline()));
        FlangeDef f = OnRootEdge(2, 0, 100, 60, s.from, s.to - s.from, 40, b.angle, b.r, b.k);
        f.edge = s.to - s.from > 60 ? 60 : 0;
        p.flanges.push_back(f);
        const double expected = ExpectedArea(p);
        struct Case {
            double dr;
            int keep, edits;
        } cases[] = {{0.0008, 0, 1}, {-0.0008, 0, 1}, {0.0006, 1, 1}, {-0.0006, 1, 1}, {0.0008, 0, 3}, {-0.0006, 1, 3}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << s.what << ", radius change " << c.dr << " x" << c.edits
                                            << (c.keep ? ", the outside kept" : ""));
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
            ASSERT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            const double A = b.angle;
            for (int i = 1; i <= c.edits; ++i) {
                OperationVisitor op(&part, nullptr);
                ASSERT_EQ(op.ModifyBend(2, b.r + c.dr * i, 1, A, b.k, c.keep, 0, 0, 0, 0), 0) << op.Failure();
            }
            const double dr = c.dr * c.edits, dBA = A * dr, dTau = c.keep ? std::tan(A / 2) * dr : dBA / 2;
            const double edited = expected + f.width * (dBA - dTau) - (f.edge > 0 ? f.edge : f.width) * dTau;
            EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-7 * edited);
            EXPECT_EQ(FlatFault(part.FlatDb(), edited), "");
            ExpectBendLinesMated(part.FlatDb());
            ExpectExportedArea(&part, edited);
        }
    }
}

// Holes of the root and the tab across the strip's two lines on a common
// axis across it: where they meet, the strip is cut along the line through
// the two points where their outlines cross and joined again, each of its
// two pieces half of the strip less both holes' caps with their common lens
// counted once; where they keep apart, the strip is cut along a line
// between them and joined again, one piece less both caps (both from the
// part's numbers). Either way each piece's side is one straight element
// from bend line to bend line: a strip notched round the holes in one go
// (and parted at its crossings) keeps the side broken where the notch was
// cut.
TEST_F(SheetPartsTest, HolesOnACommonAxisAcrossTheStripAreSharedOnTheRecords) {
    const double ba = kPi / 2 * (3 + 0.44 * 2);
    const HolesPair cases[] = {
        {3, 1, 60, 3, 2.5, 3, 2.5, 0, false, false, false},
        {3, -1, 30, 2.5, 2, 3, 2.5, 0, false, true, false},
        {3, 1, 60, 3, ba / 2 + 0.025, 3, ba / 2 + 0.025, 0, false, false, false},
        {3, -1, 60, 3, ba / 2 + 0.025, 3, ba / 2 + 0.025, 0, false, true, false},
        {3, 1, 60, 3.5, 4, 3, 4, 0, false, false, true},
        {3, -1, 30, 2.5, 3.5, 3, 4.5, 0, false, true, true},
    };
    // The cap of a circle of radius r a depth h past a line.
    auto cap = [](double r, double h) { return r * r * std::acos((r - h) / r) - (r - h) * std::sqrt(2 * r * h - h * h); };
    for (const HolesPair& c : cases) {
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c, &overlap);
        SCOPED_TRACE(def.what);
        const int expected = overlap > 0 ? 2 : 1;
        const double piece = (c.width * ba - cap(c.r1, c.nearReach) - cap(c.r2, c.farReach) + overlap) / expected;
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        ModelDb* flat = part.FlatDb();
        int pieces = 0;
        for (std::int32_t id = 2; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
            {
                FlangeHandle h(flat, id);
                if (h.RawId() <= 0 || h.Buffer().Parent() == 0 || h.Buffer().Type() != 11) continue;
            }
            fold_detail::Piece strip;
            ASSERT_TRUE(fold_detail::ReadPiece(flat, id, &strip));
            for (const fold_detail::Sub& sub : strip.subs) {
                ++pieces;
                EXPECT_NEAR(fold_detail::LoopArea(sub.outline), piece, 1e-6 * piece);
                double dx = 0, dy = 0;
                for (const fold_detail::Edge& e : sub.outline)
                    if (e.IsBendLine()) {
                        dx = e.E().x() - e.S().x();
                        dy = e.E().y() - e.S().y();
                    }
                const double bl = std::hypot(dx, dy);
                ASSERT_GT(bl, 0);
                std::vector<double> sides;
                for (const fold_detail::Edge& e : sub.outline) {
                    const double ex = e.E().x() - e.S().x(), ey = e.E().y() - e.S().y();
                    if (e.IsLine() && !e.IsBendLine() && std::fabs(ex * dx + ey * dy) < 1e-9 * bl * (1 + std::hypot(ex, ey)))
                        sides.push_back(std::hypot(ex, ey));
                }
                ASSERT_EQ(sides.size(), static_cast<std::size_t>(3 - expected));
                for (double side : sides) EXPECT_NEAR(side, ba, 1e-9);
            }
        }
        EXPECT_EQ(pieces, expected);
        if (HasFailure()) return;
    }
}

// A root hole reaching half a millimetre into the strip and a tab hole
// reaching past its notch (the two meet, 0.22 mm2 in common, off each other
// along the line): the line found clear of the root's notch ran through the
// tab hole's part in the band, whose reach was only sampled, and the cut
// along it left the band's material twice over. Such a line is kept clear
// of the band's holes as well.
TEST_F(SheetPartsTest, ATabHoleReachingPastAShallowRootNotchInTheStripIsNotCutThrough) {
    HolesPair c{1, -1, 60, 2.2316297964266525, 0.4958875915129437, 1.8377768778214865, 2.8530970943744052,
                1.0809064141344289, false, true, false};
    c.start2 = 3.9144156564401258;
    double overlap = 0;
    const PartDef def = HolesAcrossBothLines(c, &overlap);
    EXPECT_GT(overlap, 0.2);
    Check(def, Text(def), ExpectedArea(def) + overlap);
}

// A tab on a 100 x 60 plate (thickness 2) bent over a small inside radius,
// whose setback is more than its allowance, with a round hole (radius 2)
// across the tab's far line. Where the hole's part before that line is
// 0.05 deeper than the strip, laid flat it runs right across the strip and
// 0.05 into the plate: the load kept the strip's material over it (the
// cut along the far line dropped that part with the tab's), the flat
// 1 to 6.9 mm2 too large. The flat now cuts the hole at its flat place,
// the strip parted either side of it, the plate and the tab notched, as a
// plate's hole running right across the strip into the tab is cut (the
// mirrored rows); 0.05 shallower than the strip, each hole ends inside it.
// Areas from the flanges' own numbers (every hole inside the material laid
// flat, as a shapely union of the pieces less the holes gives), through the
// own-values edit, the export and a reload.
TEST_F(SheetPartsTest, AHoleRunningRightAcrossASharpBendsStripIsCutOutOfAllThreeFlanges) {
    const double W = 100, H = 60, a = 30, w = 40, l = 20, R = 2;
    struct Bent {
        double radius, degrees, k;
    };
    const Bent bends[] = {{0, 90, 0.44}, {0, -45, 0.3}, {0.5, 90, 0.3}, {1, -80, 0.25}, {0.3, 60, 0.3}};
    for (const Bent& b : bends)
        for (bool onTab : {true, false})
            for (double over : {0.05, -0.05}) {
                PartDef def;
                def.t = 2;
                def.flanges.push_back(Root(RootShape(W, H).Outline()));
                def.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, l, b.degrees * kPi / 180, b.radius, b.k));
                const double A = std::fabs(b.degrees) * kPi / 180;
                const double setback = (b.radius + def.t) * std::tan(A / 2), allowance = A * (b.radius + b.k * def.t);
                ASSERT_GT(setback - allowance - std::fabs(over), 0);
                // The hole reaches `allowance + over` from the bend line it
                // crosses towards the other: the tab's line at its setback
                // along its length, the plate's at its setback in from the
                // edge.
                const double centre = setback - (allowance + over) + R;
                if (onTab)
                    def.flanges[1].holes.push_back({centre, w / 2, R, false, {}});
                else
                    def.flanges[0].holes.push_back({a + w / 2, centre, R, false, {}});
                std::ostringstream what;
                what << (onTab ? "the tab's hole" : "the plate's hole") << (over > 0 ? " past" : " short of")
                     << " the strip, inside radius " << b.radius << ", " << b.degrees << " degrees";
                def.what = what.str();
                const double expected = ExpectedArea(def);
                Check(def, Text(def), expected);
                SCOPED_TRACE(def.what);
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
                fold_detail::Piece strip;
                ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
                EXPECT_EQ(strip.subs.size(), over > 0 ? 2u : 1u);
                EXPECT_EQ(RecordsFault(part.FlatDb()), "");
            }
}

// A tab on a 100 x 60 plate (thickness 2) over a sharp bend, whose setback
// is more than its allowance, with a round plate hole (radius 2) across its
// near line reaching only a few thousandths past the far line laid flat:
// the hole runs right across the strip, parting it, and notches the tab.
// The notch of the strip's part by the hole kept the sliver of its far
// edge between the hole's arc and the cut across the hole's middle, a
// point there tested against the arc's chords (up to 0.0024 inside a
// circle of radius 2): the part was refused as a hole parting the flanges
// (0.01 past the line it loaded). The circle drawn as one arc or as two
// halves, either way round, the halves joined across the strip or along
// it. Areas from the flanges' own
// numbers (the hole lies wholly in the material laid flat, as a shapely
// union of the pieces less the hole at its flat place gives), through the
// own-values edit, the export and a reload.
TEST_F(SheetPartsTest, APlateHoleReachingJustPastTheFarLinePartsTheStripWhateverItsCircleIsDrawnAs) {
    const double W = 100, H = 60, a = 30, w = 40, l = 20, R = 2;
    enum Drawn { kOneArc, kHalvesJoinedAcross, kHalvesJoinedAlong };
    for (double over : {0.0024, 0.002, 0.01})
        for (Drawn drawn : {kOneArc, kHalvesJoinedAcross, kHalvesJoinedAlong})
            for (bool cw : {false, true}) {
                PartDef def;
                def.t = 2;
                def.flanges.push_back(Root(RootShape(W, H).Outline()));
                def.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, l, kPi / 2, 0.5, 0.3));
                const double setback = 0.5 + def.t, allowance = kPi / 2 * (0.5 + 0.3 * def.t);
                ASSERT_GT(setback - allowance - over, 0);
                // The plate's near line lies at the setback in from its
                // edge (y = 0); the hole reaches `allowance + over` past it
                // towards the edge.
                const double cx = a + w / 2, cy = setback - (allowance + over) + R;
                Hole h{cx, cy, R, cw, {}};
                const double s = cw ? -kPi : kPi;
                if (drawn == kHalvesJoinedAcross) {
                    h.poly = {{cx + R, cy}, {cx - R, cy}};
                    h.sweeps = {s, s};
                } else if (drawn == kHalvesJoinedAlong) {
                    h.poly = {{cx, cy - R}, {cx, cy + R}};
                    h.sweeps = {s, s};
                }
                def.flanges[0].holes.push_back(h);
                std::ostringstream what;
                what << "the plate's hole " << over << " past the far line, "
                     << (drawn == kOneArc ? "one arc" : drawn == kHalvesJoinedAcross ? "halves joined across the strip"
                                                                                      : "halves joined along it")
                     << (cw ? ", clockwise" : "");
                def.what = what.str();
                if (!CheckCase(static_cast<int>(over * 1e4), def)) return;
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
                fold_detail::Piece strip;
                ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
                EXPECT_EQ(strip.subs.size(), 2u) << def.what;
                EXPECT_EQ(RecordsFault(part.FlatDb()), "") << def.what;
            }
}

// A 100 x 60 plate (thickness 2) with a 40-long tab over its whole right
// edge, and one round hole drawn wholly in a flange's run-on (between its
// edge line and its bend line), on the plate or on the tab. Laid flat the
// hole sits at its flat place: the plate's where the plate has it, the
// tab's moved with the tab by the allowance less two setbacks. Reaching
// across the strip's other line, or lying wholly past it, it cuts the
// other flange; the load dropped it (the flat the area without the hole)
// or refused the part. Spans are depths in from the hole's own bend line,
// the strip from 0 to the allowance: every hole lies inside the material
// laid flat, so the area is the flanges' own less each hole (as a shapely
// union of the flanges laid flat less the holes at their flat places
// gives), through the own-values edit, the export and a reload.
TEST_F(SheetPartsTest, AHoleInAFlangesRunOnIsCutAtItsFlatPlace) {
    const double W = 100, H = 60, l = 40;
    struct Bent {
        double radius, degrees, k;
    };
    const Bent bends[] = {{0.5, 90, 0.1}, {0.5, -90, 0.1}, {0, 90, 0.1}, {0, -60, 0.3}};
    enum Lies { kAcrossOtherLine, kPastOtherLine, kInsideStrip };
    for (const Bent& b : bends)
        for (bool onTab : {false, true})
            for (Lies lies : {kAcrossOtherLine, kPastOtherLine, kInsideStrip}) {
                PartDef def;
                def.t = 2;
                def.flanges.push_back(Root(RootShape(W, H).Outline()));
                def.flanges.push_back(OnRootEdge(2, 0, W, H, 0, H, l, b.degrees * kPi / 180, b.radius, b.k));
                const double A = std::fabs(b.degrees) * kPi / 180;
                const double setback = (b.radius + def.t) * std::tan(A / 2), allowance = A * (b.radius + b.k * def.t);
                ASSERT_GT(setback, allowance);
                const double margin = (setback - allowance) / 4;
                const double from = lies == kAcrossOtherLine ? allowance / 2
                                    : lies == kPastOtherLine ? allowance + margin
                                                             : allowance / 4;
                const double to = lies == kAcrossOtherLine ? (allowance + setback) / 2
                                  : lies == kPastOtherLine ? setback - margin
                                                           : 3 * allowance / 4;
                const double r = (to - from) / 2, depth = (from + to) / 2;
                // The plate's bend line lies its setback in from its edge,
                // the tab's its setback along its length from its mold line.
                if (onTab)
                    def.flanges[1].holes.push_back({setback - depth, H / 2, r, false, {}});
                else
                    def.flanges[0].holes.push_back({W - setback + depth, H / 2, r, false, {}});
                std::ostringstream what;
                what << (onTab ? "the tab's hole" : "the plate's hole")
                     << (lies == kAcrossOtherLine ? " across the other line"
                         : lies == kPastOtherLine ? " past the other line"
                                                  : " inside the strip")
                     << ", inside radius " << b.radius << ", " << b.degrees << " degrees";
                def.what = what.str();
                Check(def, Text(def), ExpectedArea(def));
                SCOPED_TRACE(def.what);
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
                EXPECT_EQ(RecordsFault(part.FlatDb()), "");
            }
}

// The plate and the tab of the part above, the tab bent at inside radius 6
// or 9, each with a round hole drawn in its run-on, both at the middle of
// the edge. Laid flat the plate's run-on covers the strip from the near
// line to the setback, the tab's from the allowance less the setback to
// the allowance: two such holes can land on the same place of the strip.
// There the tab's hole was added to the strip beside the plate's without a
// look at it, and the flat, the export and the reload came out with both
// loops, one inside the other or the two crossing, their common part cut
// out twice (reported done). The strip holds the one opening they make:
// the area is the flanges' less both holes, their common part once (the
// lens of the two circles, or the smaller where one holds the other).
// Depths and radii are in halves of the stretch the two run-ons share,
// from its middle. A plate hole centred on the near line (its radius
// reaching past the tab run-on's start by plateR halves) is shared with
// the strip as a notch of its near edge: a tab hole inside its far part
// adds nothing either (it was left in the strip as a loop outside its
// material), one crossing it widens the notch.
TEST_F(SheetPartsTest, HolesOfBothRunOnsMeetingInTheFlatAreOneOpening) {
    const double W = 100, H = 60, l = 40, t = 2;
    struct Case {
        const char* what;
        double plateAt, plateR, tabAt, tabR;  // in halves of the shared stretch
        bool acrossNear = false;
    };
    const Case cases[] = {
        {"the tab's hole inside the plate's", 0, 0.85, 0.2, 0.4},
        {"the plate's hole inside the tab's", 0.2, 0.4, 0, 0.85},
        {"the two crossing", -0.45, 0.5, 0.45, 0.5},
        {"the two crossing, the tab's the smaller", -0.3, 0.6, 0.5, 0.3},
        {"the tab's hole inside the plate's across the near line", 0, 1, -0.5, 0.3, true},
        {"the tab's hole crossing the plate's across the near line", 0, 0.5, -0.4, 0.3, true},
    };
    for (const double radius : {6.0, 9.0})
        for (const double degrees : {90.0, -90.0})
            for (const Case& c : cases) {
                const double k = 0.3, A = kPi / 2;
                const double setback = radius + t, allowance = A * (radius + k * t);
                // The shared stretch, in from the near line laid flat.
                const double mid = allowance / 2, half = setback - allowance / 2;
                ASSERT_GT(half, 0);
                const double plateAt = c.acrossNear ? 0 : mid + c.plateAt * half, tabAt = mid + c.tabAt * half;
                const double plateR = (c.acrossNear ? allowance - setback : 0) + c.plateR * half, tabR = c.tabR * half;
                PartDef def;
                def.t = t;
                def.flanges.push_back(Root(RootShape(W, H).Outline()));
                def.flanges.push_back(OnRootEdge(2, 0, W, H, 0, H, l, degrees * kPi / 180, radius, k));
                def.flanges[0].holes.push_back({W - setback + plateAt, H / 2, plateR, false, {}});
                def.flanges[1].holes.push_back({setback - allowance + tabAt, H / 2, tabR, false, {}});
                std::ostringstream what;
                what << c.what << ", inside radius " << radius << ", " << degrees << " degrees";
                def.what = what.str();
                SCOPED_TRACE(def.what);
                const double common = LensArea(plateR, tabR, std::fabs(plateAt - tabAt));
                ASSERT_GT(common, 0.1);
                Check(def, Text(def), ExpectedArea(def) + common);
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
                EXPECT_EQ(RecordsFault(part.FlatDb()), "");
                OperationVisitor exporter(&part, nullptr);
                const std::uint32_t id = exporter.CollectFlatLoops(1, 0, 0, 0);
                ASSERT_NE(id, 0u);
                fold_detail::Piece flat;
                ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), static_cast<std::int32_t>(id), &flat));
                std::size_t loops = 0;
                for (const fold_detail::Sub& s : flat.subs) loops += s.cutouts.size();
                EXPECT_EQ(flat.subs.size(), 1u);
                EXPECT_EQ(loops, 1u) << "the export's cut-outs";
            }
}

namespace {

// A 100 x 60 plate (thickness 1.5) with a tab 20 long on its bottom edge,
// a to a + w, bent at inside radius 0; a hole of the plate (radius r1, at
// x1 along the edge) reaching reach1 past the tab's near line into the
// strip, and a hole of the tab (radius r2, at x2 along the edge) across
// its far line whose part before it is deeper than the strip: it reaches
// reach2 past the near line into the plate. In the flat the tab's hole
// lies reach2 + reach1 - r1 - r2 from the plate's across the line.
struct DeepTabHole {
    double degrees, k, a, w, r1, reach1, x1, r2, reach2, x2;
};

PartDef PlateAndDeepTabHoles(const DeepTabHole& c) {
    const double W = 100, H = 60, t = 1.5, A = std::fabs(c.degrees) * kPi / 180;
    const double setback = t * (A <= kPi / 2 ? std::tan(A / 2) : 1.0), allowance = A * c.k * t;
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(Rect(W, H)));
    p.flanges[0].holes.push_back({c.x1, setback - c.reach1 + c.r1, c.r1, false, {}});
    p.flanges.push_back(OnRootEdge(2, 3, W, H, c.a, c.w, 20, c.degrees * kPi / 180, 0, c.k));
    p.flanges[1].holes.push_back({setback - allowance - c.reach2 + c.r2, c.x2 - c.a, c.r2, false, {}});
    char what[400];
    std::snprintf(what, sizeof what,
                  "%g degrees, factor %g, tab %g wide, plate hole %g at %g %g into the strip, tab hole %g at %g %g "
                  "into the plate",
                  c.degrees, c.k, c.w, c.r1, c.x1, c.reach1, c.r2, c.x2, c.reach2);
    p.what = what;
    return p;
}

}  // namespace

// The tab's deep hole clear of the plate's in the flat: it is cut out of
// the three flanges at its flat place. With the tab as wide as its edge,
// the pieces written after the cut named each other's old elements, and
// the strip's line was linked into an element of the plate that had taken
// such an id (the arc of a hole): the hole's loop was left open and the
// flat, the export and the reload came out with a whole hole filled
// (reported done). The holes apart, the area is the flanges' less both
// holes; a narrower tab as a control.
TEST_F(SheetPartsTest, ADeepTabHoleBesideAPlateHoleAcrossTheNearLineIsCutOutOfTheFlat) {
    const DeepTabHole cases[] = {
        {-90, 0.37, 0, 100, 1.0628, 0.458, 40, 2.6825, 0.305, 26},
        {-90, 0.37, 0, 100, 1.0628, 0.458, 26, 2.6825, 0.305, 40},
        {90, 0.36, 0, 100, 1.0628, 0.458, 40, 2.6825, 0.305, 26},
        {-95.3366, 0.31, 0, 100, 1.43, 0.59, 40, 2.05, 0.27, 60},
        {-60, 0.3, 0, 100, 1.0628, 0.3, 40, 2.6825, 0.1, 26},
        {-90, 0.37, 30, 40, 1.0628, 0.458, 40, 2.6825, 0.305, 56},
    };
    for (const DeepTabHole& c : cases) {
        const PartDef def = PlateAndDeepTabHoles(c);
        SCOPED_TRACE(def.what);
        Check(def, Text(def), ExpectedArea(def));
    }
}

// The tab's deep hole meeting the plate's hole across the near line in the
// flat (its part in the plate poking out beside the plate's hole): the
// child's hole was not taken aside, and the far line's cut left the strip
// and the plate whole over its part before the far line. The two are one
// opening now, cut out of the three flanges, the strip parted where the
// tab's hole spans it; where the tab's hole meets another of its own that
// no opening takes, the load is refused by name. Areas from the part's
// numbers: the flanges' less both holes, their lens once.
// With the tab's hole poking out at the plate hole's side, the two circles
// also cross just inside the strip: the material between them and the near
// line (about 0.0014 mm2, 0.02 deep) was taken for a strip piece that is
// not one loop and the part refused. It is a third piece of the strip,
// bending on its stretch of the near line only. Brought to within 0.0016
// of the line (0.00001 mm2), it is a sliver no cut makes: it goes to the
// opening, the plate's line beside it a plain edge, and the strip is two
// pieces.
TEST_F(SheetPartsTest, ADeepTabHoleMeetingAPlateHoleAcrossTheNearLineIsOneOpening) {
    const double r1 = 1.23, reach1 = 0.576, r2 = 2.93, reach2 = 0.017;
    struct Case {
        DeepTabHole holes;
        std::size_t stripPieces;
    };
    const Case cases[] = {
        {{90, 0.36, 30, 40, r1, reach1, 50, r2, reach2, 50.5}, 2},
        {{-90, 0.37, 30, 40, r1, reach1, 50, r2, reach2, 49.5}, 2},
        {{90, 0.36, 0, 100, r1, reach1, 50, r2, reach2, 50.5}, 2},
        {{90, 0.36, 30, 40, r1, reach1, 50, r2, reach2, 51.5}, 3},
        {{-90, 0.37, 30, 40, r1, reach1, 50, r2, reach2, 48.5}, 3},
        {{90, 0.36, 30, 40, r1, reach1, 50, r2, reach2, 51.37}, 2},
    };
    for (const Case& c : cases) {
        const DeepTabHole& h = c.holes;
        const PartDef def = PlateAndDeepTabHoles(h);
        SCOPED_TRACE(def.what);
        if (c.stripPieces == 0) {
            const std::string failure = RefusalOf(def);
            EXPECT_NE(failure.find("a hole of one of its flanges runs right across it into the other"),
                      std::string::npos)
                << failure;
            continue;
        }
        const double lens = LensArea(h.r1, h.r2, std::hypot(h.x2 - h.x1, h.r1 - h.reach1 + h.r2 - h.reach2));
        ASSERT_GT(lens, 0.1);
        Check(def, Text(def), ExpectedArea(def) + lens);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        fold_detail::Piece strip;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
        EXPECT_EQ(strip.subs.size(), c.stripPieces);
        for (const fold_detail::Sub& sub : strip.subs) {
            int lines = 0;
            for (const fold_detail::Edge& e : sub.outline) lines += e.IsBendLine() ? 1 : 0;
            EXPECT_GE(lines, 1);
        }
    }
    PartDef def = PlateAndDeepTabHoles({-90, 0.37, 30, 40, r1, reach1, 20, 2.6825, 0.305, 50});
    def.flanges[0].holes.clear();
    const Hole& deep = def.flanges[1].holes[0];
    def.flanges[1].holes.push_back({deep.x + 2.5, deep.y + 2, 1.5, false, {}});
    const std::string failure = RefusalOf(def);
    EXPECT_NE(failure.find("a hole of one of its flanges runs right across it into the other"), std::string::npos)
        << failure;
}

// Two holes meeting in the strip, each reaching one of its lines only: the
// plate's laid in the strip with its cap's point on the far line, the
// tab's crossing the near line by a hair more than the tolerance. Their
// opening parts the strip, but along no line square across it, and the
// load was refused as if no flat existed. The strip is two pieces, each
// with its stretches of both lines. Areas the flanges' less both holes,
// their lens once (the part's numbers); for a generated part with a
// tapering tab, from a shapely union of the flanges and strips at their
// flat places less the holes.
TEST_F(SheetPartsTest, HolesMeetingInAStripEachReachingOneOfItsLinesPartIt) {
    const double r1 = 0.35, r2 = 0.34, past = 0.0012;
    const DeepTabHole cases[] = {
        {90, 0.37, 30, 40, r1, 0, 50, r2, past, 50.25},
        {-90, 0.37, 30, 40, r1, 0, 50, r2, past, 50.25},
        {90, 0.37, 30, 40, r1, 0, 50, r2, past, 49.75},
        {90, 0.37, 0, 100, r1, 0, 50, r2, past, 50.3},
    };
    for (DeepTabHole h : cases) {
        // The plate's hole reaching the far line: as deep into the strip as
        // the strip is wide.
        h.reach1 = std::fabs(h.degrees) * kPi / 180 * h.k * 1.5;
        const PartDef def = PlateAndDeepTabHoles(h);
        SCOPED_TRACE(def.what);
        const double lens = LensArea(h.r1, h.r2, std::hypot(h.x2 - h.x1, h.r1 - h.reach1 + h.r2 - h.reach2));
        ASSERT_GT(lens, 0.1);
        Check(def, Text(def), ExpectedArea(def) + lens);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        fold_detail::Piece strip;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
        EXPECT_EQ(strip.subs.size(), 2u);
        for (const fold_detail::Sub& sub : strip.subs) {
            int lines = 0;
            for (const fold_detail::Edge& e : sub.outline) lines += e.IsBendLine() ? 1 : 0;
            EXPECT_EQ(lines, 2);
        }
    }
    const char* file = "tapering_tab_over_a_plate_hole_capped_on_its_far_line_meeting_a_tab_hole_past_its_near_line.3d";
    PartDef def;
    def.t = 3;
    def.what = file;
    const std::string text = DataFile(file);
    ASSERT_FALSE(text.empty()) << file;
    Check(def, text, 10354.295315);
}

// A plate hole across the near line whose cap runs a hair (more than the
// tolerance) past the far line notches the tab there, while a tab hole
// clear of it along the line touches the far line at its cap's point
// (brought onto it from within the tolerance). The tab's notch took the
// touching hole for an opening of its outline too, failed on the touch,
// and the load was refused as if the plate hole ran into the tab with no
// flat. Areas the flanges' less both holes (the part's numbers); for a
// generated part with a tapering tab, from a shapely union of the flanges
// and strip at their flat places less the holes.
TEST_F(SheetPartsTest, APlateHoleCappedPastTheFarLineNotchesATabWithAHoleTouchingIt) {
    struct Case {
        double degrees, k, a, w, r1, x1, past1, r2, x2, short2;
    };
    const Case cases[] = {
        {-90, 0.37, 0, 100, 1.0, 30, 0.0012, 3.1, 70, 0.0003},
        {90, 0.37, 0, 100, 1.0, 30, 0.0012, 3.1, 70, 0},
        {95, 0.37, 0, 100, 1.0, 30, 0.0012, 3.1, 70, 0},
        {90, 0.37, 30, 40, 0.8, 40, 0.05, 2.5, 60, 0.0008},
        {90, 0.37, 30, 40, 0.8, 60, 0.0012, 2.5, 40, 0.0003},
    };
    for (const Case& c : cases) {
        const double t = 1.5, allowance = std::fabs(c.degrees) * kPi / 180 * c.k * t;
        const DeepTabHole h{c.degrees, c.k, c.a, c.w, c.r1, allowance + c.past1, c.x1, c.r2, c.short2 - allowance, c.x2};
        const PartDef def = PlateAndDeepTabHoles(h);
        SCOPED_TRACE(def.what);
        Check(def, Text(def), ExpectedArea(def));
    }
    const char* file = "tapering_tab_hole_touching_its_far_line_beside_a_plate_hole_capped_past_it.3d";
    PartDef def;
    def.t = 1;
    def.what = file;
    const std::string text = DataFile(file);
    ASSERT_FALSE(text.empty()) << file;
    Check(def, text, 26731.674453);
}

namespace {

// A 100 x 60 plate (thickness 1.5) with a tab as wide as its bottom edge,
// 20 long, bent `degrees` at inside radius `radius` (factor k), and, where
// `past` is not negative, a round hole of the plate (radius 1, at x = 30)
// across the near line whose cap, laid flat, lies `past` beyond the far
// line: it parts the strip and notches the tab. The strip is narrower than
// the setback, so that the hole lies within the plate as drawn.
PartDef WideTabOverPlateHole(double degrees, double radius, double k, double past) {
    const double W = 100, H = 60, t = 1.5, A = degrees * kPi / 180, R = radius + t;
    const double setback = R * (A <= kPi / 2 ? std::tan(A / 2) : 1.0), allowance = A * (radius + k * t);
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(Rect(W, H)));
    if (past >= 0) p.flanges[0].holes.push_back({30, setback - allowance - past + 1, 1, false, {}});
    p.flanges.push_back(OnRootEdge(2, 3, W, H, 0, W, 20, A, radius, k));
    char what[200];
    std::snprintf(what, sizeof what, "%g degrees, inside radius %g, factor %g, plate hole %g past the far line",
                  degrees, radius, k, past);
    p.what = what;
    return p;
}

}  // namespace

// A hole of the plate across the near line and past the far line of a tab
// as wide as its edge is cut out of the plate, the strip and the tab at its
// flat place. Its edges in the strip kept the plate's cut-out layer, which
// the fold lays flat: the folded part had them at their flat place in the
// plate's plane, off the bend and apart from the rest of the strip's
// outline. An edit of the bend to its own values put them on the bend, so
// it moved the folded part (0.0033 at 95 degrees, 0.19 at 120). Now every
// element of the folded strip lies on the bend's inside or outside surface
// after the load and after such an edit, the edit changes neither the
// folded extent nor the flat (the flanges' area less the hole), and the
// extent is the part's own: the plate's 100 and 60, the tab rising from the
// far tangent (the setback from the mould line's corner, R tan(A/2) up to a
// right angle, R past it, R the outside radius) over its length less the
// setback. The strip's lowest point lies on the outside surface between
// its bottom and the far tangent.
TEST_F(SheetPartsTest, APlateHoleAcrossAWideTabsStripIsFoldedOntoTheBend) {
    const struct Bending {
        double radius, k;
    } bendings[] = {{0, 0.37}, {0, 0.25}, {0.5, 0.2}};
    for (double degrees : {90.0, 95.0, 120.0, 135.0})
        for (const Bending& b : bendings)
            for (double past : {-1.0, 0.0012, 0.08}) {
                const PartDef def = WideTabOverPlateHole(degrees, b.radius, b.k, past);
                SCOPED_TRACE(def.what);
                Check(def, Text(def), ExpectedArea(def));
                const double t = def.t, A = degrees * kPi / 180, R = b.radius + t, L = 20;
                const double s = R * (A <= kPi / 2 ? std::tan(A / 2) : 1.0);
                // The far tangent on the outside surface; the bend's axis at
                // (s, R) over y and z.
                const double farY = s - R * std::sin(A), farZ = R - R * std::cos(A);
                const double topZ = std::max(farZ + (L - s) * std::sin(A), farZ + (L - s) * std::sin(A) + t * std::cos(A));
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
                for (int edit = 0; edit < 2; ++edit) {
                    SCOPED_TRACE(edit ? "after an edit to its own values" : "as loaded");
                    ModelDb& model = *part.ModelDb();
                    int onBend = 0;
                    for (std::uint32_t id = 1; id <= model.Count(1); ++id) {
                        Entity3d en;
                        if (model.ReadElementEntity3d(&en, static_cast<std::int32_t>(id), 0, nullptr) <= 0) continue;
                        const std::int32_t owner = model.OwningFlange(1, static_cast<std::int32_t>(id), nullptr);
                        {
                            FlangeHandle h(&model, owner);
                            if (h.Id() <= 0 || h.Buffer().Type() != 11) continue;
                        }
                        for (const Point3d* q : {en.StartPoint(), en.EndPoint()}) {
                            if (!q) continue;
                            const double d = std::hypot(q->y() - s, q->z() - R);
                            EXPECT_TRUE(std::fabs(d - R) < 1e-6 || std::fabs(d - b.radius) < 1e-6)
                                << "element " << id << " of the strip at " << q->x() << " " << q->y() << " " << q->z()
                                << ", " << d << " from the bend's axis";
                            ++onBend;
                        }
                    }
                    EXPECT_GT(onBend, 0);
                    const foldtest::Box box = foldtest::ModelBox(model);
                    EXPECT_NEAR(box.lo[0], 0, 1e-6);
                    EXPECT_NEAR(box.hi[0], 100, 1e-6);
                    EXPECT_NEAR(box.hi[1], 60, 1e-6);
                    EXPECT_NEAR(box.lo[2], 0, 1e-6);
                    EXPECT_NEAR(box.hi[2], topZ, 1e-6);
                    if (past < 0) {
                        EXPECT_NEAR(box.lo[1], farY, 1e-6);
                    } else {
                        EXPECT_GE(box.lo[1], s - R - 1e-6);
                        EXPECT_LE(box.lo[1], farY + 1e-6);
                    }
                    if (edit || HasFailure()) break;
                    std::int32_t bend = 0;
                    double r = 0, a = 0, na = 0;
                    for (std::int32_t id = 2; id <= static_cast<std::int32_t>(model.Count(4)) && !bend; ++id) {
                        FlangeHandle h(&model, id);
                        if (h.Id() <= 0 || h.Buffer().Type() != 11 || h.Buffer().Child() == 0) continue;
                        bend = id;
                        h.Buffer().GetBendValues(&r, &a, &na);
                        FlangeHandle c(&model, static_cast<std::int32_t>(h.Buffer().Child()));
                        a = c.Buffer().Angle();
                    }
                    ASSERT_NE(bend, 0);
                    OperationVisitor op(&part, nullptr);
                    ASSERT_EQ(op.ModifyBend(bend, r, a <= 0 ? 1 : 0, std::fabs(a), na, 0, 0, 0, 0, 0), 0) << op.Failure();
                    EXPECT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(def), 1e-6 * ExpectedArea(def));
                }
                if (HasFailure()) return;
            }
}

// Generated parts whose tab hole runs right across the strip and meets a
// plate hole reaching into it, the two circles crossing again just inside
// the strip: the material between them at the near line (0.00005, 0.013
// and 0.003 mm2) made the strip's piece beside the opening two loops, and
// the parts were refused. Areas from a shapely union of the flanges and
// strips at their flat places less the holes, arcs in 40000 steps a turn.
TEST_F(SheetPartsTest, HolesMeetingAcrossAStripKeepTheMaterialBetweenThemAtTheNearLine) {
    struct Case {
        const char* file;
        double t, area;
    };
    const Case cases[] = {
        {"tab_hole_across_its_strip_meeting_a_plate_hole_with_material_between_them_a.3d", 1.5, 11515.393090},
        {"tab_hole_across_its_strip_meeting_a_plate_hole_with_material_between_them_b.3d", 1.5, 12042.396371},
        {"tab_hole_across_its_strip_meeting_a_plate_hole_with_material_between_them_c.3d", 3.0, 8675.481230},
    };
    for (const Case& c : cases) {
        const std::string text = DataFile(c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        PartDef def;
        def.t = c.t;
        def.what = c.file;
        Check(def, text, c.area);
    }
}

namespace {

// A 100 x 60 plate (thickness 2) with a tab 30 long and 16 wide on its
// bottom edge over 40..56, bent a right angle at inside radius `radius`
// (factor 0.41), and a hole of the tab across its far line whose back end,
// laid flat, lies `past` beyond the strip's near line (into the plate;
// negative: short of it, in the strip): round (radius 1.5, 8 in from the
// tab's side), or a slot along the bend (2.4 wide, straight from 5.5 to
// 10.5 with round ends) whose straight side is that back end.
PartDef TabHoleBackByNearLine(double degrees, double radius, double past, bool slot) {
    const double W = 100, H = 60, t = 2, k = 0.41, A = std::fabs(degrees) * kPi / 180;
    const double setback = radius + t, allowance = A * (radius + k * t);
    const double back = setback - allowance - past;
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(Rect(W, H)));
    p.flanges.push_back(OnRootEdge(2, 3, W, H, 40, 16, 30, degrees * kPi / 180, radius, k));
    if (slot)
        p.flanges[1].holes.push_back(
            {0, 0, 0, false, {{back, 10.5}, {back, 5.5}, {back + 2.4, 5.5}, {back + 2.4, 10.5}}, 0, {0, kPi, 0, kPi}});
    else
        p.flanges[1].holes.push_back({back + 1.5, 8, 1.5, false, {}});
    char what[200];
    std::snprintf(what, sizeof what, "%g degrees, inside radius %g, the tab's %s back %g past the near line", degrees,
                  radius, slot ? "slot's" : "hole's", past);
    p.what = what;
    return p;
}

}  // namespace

// A hole of the tab across its far line whose back end, laid flat, lies
// within the tolerance of the strip's near line (a few ten-thousandths
// short of it or past it) reaches that line: it runs right across the
// strip, parting it in two, and the plate's edge runs on along the line
// past it. The strip kept its part of the hole as material (its share
// across the far line found no room between the hole's back and the near
// line), the flat 5 to 14 mm2 too large, reported done. Just past the
// tolerance the hole crosses the line and is cut out of the plate as well;
// just short of it the strip keeps the band behind it, one piece. Round,
// and a slot whose straight side is its back; up and down, inside radius 0
// and 0.5: the flat is the flanges' less the hole (the part's numbers),
// through the export, an edit to its own values and a reload (the edits
// cut the strip without the hole and the hole out again after, as the
// first build does: joined and cut along the line again, the cut would
// meet the hole's cap at a point only). Kept-outside edits moving the hole
// off the line and back, and the hole meeting a plate hole across the near
// line, have their flats too.
TEST_F(SheetPartsTest, ATabHoleWhoseBackEndsWithinTheToleranceOfTheNearLineRunsRightAcrossTheStrip) {
    const struct Case {
        double past;
        std::size_t pieces;  // of the strip
    } cases[] = {{0.0012, 2}, {0.0008, 2}, {0.0003, 2}, {0, 2}, {-0.0003, 2}, {-0.0008, 2}, {-0.0012, 1}};
    for (bool slot : {false, true})
        for (double degrees : {90.0, -90.0})
            for (double radius : {0.0, 0.5})
                for (const Case& c : cases) {
                    const PartDef def = TabHoleBackByNearLine(degrees, radius, c.past, slot);
                    Check(def, Text(def), ExpectedArea(def));
                    PartModel part(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0) << def.what;
                    fold_detail::Piece strip;
                    ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
                    EXPECT_EQ(strip.subs.size(), c.pieces) << def.what;
                    if (HasFailure()) return;
                }
    // Kept outside, the radius grown to 1 (the tab moved on with the hole,
    // its back now in the strip) and back to 0.5 (on the line again): each
    // flat the part's drawn with those values.
    for (double degrees : {90.0, -90.0})
        for (double past : {0.0003, -0.0008}) {
            const PartDef def = TabHoleBackByNearLine(degrees, 0.5, past, false);
            SCOPED_TRACE(def.what);
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
            for (double radius : {1.0, 0.5}) {
                OperationVisitor op(&part, nullptr);
                ASSERT_EQ(op.ModifyBend(2, radius, 1, kPi / 2, 0.41, 1, 0, 0, 0, 0), 0) << op.Failure();
                const double area = ExpectedArea(TabHoleBackByNearLine(degrees, radius, past, false));
                EXPECT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area) << "inside radius " << radius;
                EXPECT_EQ(FlatFault(part.FlatDb(), area), "") << "inside radius " << radius;
                EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak) << "inside radius " << radius;
            }
        }
    // Such a hole meeting a plate hole across the near line in the strip:
    // the two one opening, cut out of the three flanges, their lens once.
    // With the tab hole's back 0.01 off where the plate hole leaves the
    // line (at 51.0417), the two circles cross again 0.0005 inside the
    // strip, closer than the tolerance to that point: the plate's and the
    // strip's loops ended the plate hole's arc at the circles' crossing and
    // began the line beside it on the line, left open by that step.
    const double r1 = 1.23, reach1 = 0.576, r2 = 2.93;
    for (double degrees : {90.0, -90.0})
        for (double past : {0.0008, 0.0, -0.0008})
            for (double x2 : {50.5, 50.99}) {
                const DeepTabHole h{degrees, degrees > 0 ? 0.36 : 0.37, 30, 40, r1, reach1, 50, r2, past, x2};
                const PartDef def = PlateAndDeepTabHoles(h);
                const double lens = LensArea(r1, r2, std::hypot(h.x2 - h.x1, r1 - reach1 + r2 - past));
                ASSERT_GT(lens, 0.1);
                Check(def, Text(def), ExpectedArea(def) + lens);
                if (HasFailure()) return;
            }
}

// A hole of the tab across its far line whose back, laid flat, lies within
// the tolerance of the near line inside a plate hole reaching over that
// line into the strip: the plate and the strip are open round the back, so
// the hole is cut where it is drawn, the two one opening. It was brought
// onto the line as if it met the plate's material there, and the step
// moved its part beyond the plate hole's edge in the strip with it: the
// opening larger or smaller by that edge's chord in the tab's circle times
// the step (a thousandth of a mm2 or more), reported done. The plate's
// hole round (the plate and deep tab holes above, the tab's circle 0.5
// along the line from the plate's), or a slot along the line (3 wide,
// straight from 45 to 55, its lower side 0.5 into the strip) whose side the
// tab's circle (radius 2, at 50) crosses in the strip. Areas: the flanges'
// less both holes plus their common part (the lens of the two circles; the
// circle's segment beyond the slot's side), to a millionth of a mm2.
TEST_F(SheetPartsTest, ATabHoleWhoseBackLiesInAPlateHoleOverTheNearLineIsCutWhereItIsDrawn) {
    const double r1 = 1.23, reach1 = 0.576, r2 = 2.93, rs = 1.5, slotReach = 0.5, rc = 2;
    for (bool slot : {false, true})
        for (double degrees : {90.0, -90.0})
            for (double past : {0.0008, -0.0008}) {
                const double k = degrees > 0 ? 0.36 : 0.37;
                DeepTabHole h{degrees, k, 30, 40, r1, reach1, 50, r2, past, 50.5};
                double common = LensArea(r1, r2, std::hypot(h.x2 - h.x1, r1 - reach1 + r2 - past));
                if (slot) {
                    h.r2 = rc;
                    h.x2 = 50;
                    // Across the line, the slot's lower side is 1.5 - past
                    // from the tab circle's centre.
                    const double d = rc - slotReach - past;
                    common = rc * rc * std::acos(d / rc) - d * std::sqrt(rc * rc - d * d);
                }
                PartDef def = PlateAndDeepTabHoles(h);
                if (slot) {
                    const double y0 = 1.5 - slotReach, y1 = y0 + 2 * rs;  // the setback of a right angle is t
                    def.flanges[0].holes[0] = {0, 0, 0, false, {{45, y0}, {55, y0}, {55, y1}, {45, y1}}, 0,
                                               {0, kPi, 0, kPi}};
                    char what[200];
                    std::snprintf(what, sizeof what,
                                  "%g degrees, factor %g, a plate slot along the line %g into the strip, tab hole %g "
                                  "at 50 %g into the plate",
                                  degrees, k, slotReach, rc, past);
                    def.what = what;
                }
                const double area = ExpectedArea(def) + common;
                SCOPED_TRACE(def.what);
                Check(def, Text(def), area);
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
                EXPECT_NEAR(FlatArea(part.FlatDb()), area, 1e-6);
                OperationVisitor op(&part, nullptr);
                ASSERT_EQ(op.ModifyBend(2, 0, 1, kPi / 2, k, 0, 0, 0, 0, 0), 0) << op.Failure();
                EXPECT_NEAR(FlatArea(part.FlatDb()), area, 1e-6) << "after an edit to its own values";
                if (HasFailure()) return;
            }
}

// A tab hole across the far line whose back lies within the tolerance of
// the near line (a few ten-thousandths either side of it, brought onto it)
// meeting a plate hole across the near line in the strip, its cap's point
// on the near line beside the plate hole's chord there (1.8 or 2 from the
// plate hole's centre, which reaches 0.6 into the strip; the chord's half
// is 1.2): the two are one opening, and the strip lies in three pieces, one
// each side of the opening and the sliver between the two holes along the
// near line, which meets the plate from the chord's end to the cap's point.
// Whether the plate's line was parted at the cap's point hung on the
// rounding of the hole brought onto the line (square, it was; the part
// turned 5 or 17 degrees in its plane, often not): unparted, it ran on past
// the point, mated with one of the strip's two lines beside it only, and
// the flat, reported done, had bend lines without a partner (an edit of the
// bend was refused). The flat is the flanges' less both holes plus their
// lens once; loaded, exported and reloaded, every bend line mated, and
// edited to its own values, square or turned. Turned, the edit's cuts met
// the cap's end a rounding's width off the line and parted only one of the
// plate's and the strip's lines there, or neither: refused as a bend
// leaving its flange, or done with fewer bend lines than the load's.
TEST_F(SheetPartsTest, ATabHoleOnTheNearLineBesideAPlateHoleItMeetsPartsThePlatesLineAtItsCap) {
    const double r1 = 1.5, reach1 = 0.6, r2 = 2.6, x1 = 50;
    for (double turn : {0.0, 5.0, 17.0})
        for (double degrees : {90.0, -90.0})
            for (double dx : {1.8, 2.0, -1.8})
                for (double past : {0.0008, 0.0003, 0.0, -0.0003, -0.0008}) {
                    const DeepTabHole h{degrees, degrees > 0 ? 0.36 : 0.37, 30, 40, r1, reach1, x1, r2, past, x1 + dx};
                    const PartDef def = Turned(PlateAndDeepTabHoles(h), turn);
                    // Brought onto the line, the tab hole's centre lies r2
                    // beyond it, the plate hole's r1 - reach1 before it.
                    const double lens = LensArea(r1, r2, std::hypot(dx, r1 - reach1 + r2));
                    ASSERT_GT(lens, 0.03);
                    Check(def, Text(def), ExpectedArea(def) + lens);
                    PartModel part(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0) << def.what;
                    fold_detail::Piece strip;
                    ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
                    EXPECT_EQ(strip.subs.size(), 3u) << def.what;
                    if (HasFailure()) return;
                }
}

namespace {

// A 100 x 60 plate (thickness 3) with a tab 60 long on its bottom edge
// from x = 20, bent at inside radius 1.5 with factor 0.39 (setback 4.5,
// allowance 4.194): a slot of the plate drawn in its run-on, 2 * rs wide
// with its round ends' centres at xs0 and xs1, its straight side on the far
// line; and a round hole of the tab (radius r2, at x2 along the edge) across
// the far line whose back lies `past` beyond the near line (into the plate)
// in the flat.
struct SlotOnFarLine {
    double degrees, rs, xs0, xs1, r2, x2, past;
};

PartDef PlateSlotOnFarLineAndTabHole(const SlotOnFarLine& c, double* overlap) {
    const double W = 100, H = 60, t = 3, r = 1.5, k = 0.39, A = std::fabs(c.degrees) * kPi / 180;
    const double setback = (r + t) * std::tan(A / 2), allowance = A * (r + k * t), far = setback - allowance;
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(Rect(W, H)));
    Hole slot{0, 0, 0, false, {}};
    slot.poly = {{c.xs0, far}, {c.xs1, far}, {c.xs1, far + 2 * c.rs}, {c.xs0, far + 2 * c.rs}};
    slot.sweeps = {0, kPi, 0, kPi};
    p.flanges[0].holes.push_back(slot);
    p.flanges.push_back(OnRootEdge(2, 3, W, H, 20, 60, 20, c.degrees * kPi / 180, r, k));
    // In the tab, the near line lies the allowance short of its far line.
    p.flanges[1].holes.push_back({setback - allowance - c.past + c.r2, c.x2 - 20, c.r2, false, {}});
    // Brought onto the near line, the hole's centre lies r2 beyond it. It
    // lies along the slot's straight sides, so the two share the band of
    // the circle between the slot's sides: the cap past the far line less
    // the cap past the slot's inner side.
    auto cap = [&](double h) { return c.r2 * c.r2 * std::acos(h / c.r2) - h * std::sqrt(c.r2 * c.r2 - h * h); };
    const double centre = setback - c.r2;
    *overlap = cap(far - centre) - cap(far + 2 * c.rs - centre);
    char what[300];
    std::snprintf(what, sizeof what,
                  "%g degrees, plate slot %g wide from %g to %g on the far line, tab hole %g at %g %g past the "
                  "near line",
                  c.degrees, 2 * c.rs, c.xs0, c.xs1, c.r2, c.x2, c.past);
    p.what = what;
    return p;
}

}  // namespace

// A slot of the plate drawn in its run-on with its straight side on the
// far line, met there by a tab hole across the far line whose back lies
// within the tolerance of the near line (a few ten-thousandths either side
// of it, brought onto it): the two make one opening running right across
// the strip, touching the near line at the hole's cap, and each of the
// strip's two parts keeps a stretch of both lines (the near line to the
// cap's point, the far line beyond the slot's ends). The load was refused
// as a hole cutting a corner of the strip off: the union was judged by the
// slot alone, left the hair off the near line (nicking the plate), and the
// child's notch ran the slot's side back into the strip across the tab
// hole. Once loaded, an edit of the bend was refused too, as the plate's
// slot, no notch of the plate's edge, was not found for the opening. The
// flat is the flanges' less both holes plus their common part once, the
// strip in two pieces; loaded, edited to its own values, exported and
// reloaded, every bend line mated.
TEST_F(SheetPartsTest, APlateSlotOnTheFarLineMetByATabHoleOnTheNearLinePartsTheStrip) {
    for (double turn : {0.0, 17.0})
        for (double degrees : {90.0, -90.0})
            for (const double x2 : {50.0, 33.0})
                for (double past : {0.0008, 0.0003, 0.0, -0.0003, -0.0008}) {
                    double overlap = 0;
                    const PartDef def = Turned(
                        PlateSlotOnFarLineAndTabHole({degrees, 1.2, 30, 70, 2.9, x2, past}, &overlap), turn);
                    ASSERT_GT(overlap, 1);
                    Check(def, Text(def), ExpectedArea(def) + overlap);
                    PartModel part(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0) << def.what;
                    fold_detail::Piece strip;
                    ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
                    EXPECT_EQ(strip.subs.size(), 2u) << def.what;
                    if (HasFailure()) return;
                }
}

namespace {

// A 100 x 60 plate (thickness 2) with a tab 60 long on its bottom edge from
// x = 20, bent by `degrees` at inside radius 0 with factor 0.29 (setback 2,
// allowance 0.9111): a slot of the plate 2.9108 wide, lying along the edge,
// its lower side 0.529 into the strip and its left end's centre at 41.1837;
// and a round hole of the tab (radius 1.0545, centre at x = 40) whose back
// lies `past` beyond the near line in the flat, brought onto it: it touches
// the near line at x = 40, where the slot's end crosses the line at
// 40.0612, and the two overlap in the strip (their common part 0.132327,
// shapely).
PartDef PlateSlotBesideTabHoleOnNearLine(double degrees, double past) {
    const double W = 100, H = 60, t = 2, r = 0, k = 0.29, A = std::fabs(degrees) * kPi / 180;
    const double setback = (r + t) * std::tan(A / 2), allowance = A * (r + k * t);
    const double rs = 1.4554, lower = setback - 0.529, r2 = 1.0545;
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(Rect(W, H)));
    Hole slot{0, 0, 0, false, {}};
    slot.poly = {{41.1837, lower}, {50, lower}, {50, lower + 2 * rs}, {41.1837, lower + 2 * rs}};
    slot.sweeps = {0, kPi, 0, kPi};
    p.flanges[0].holes.push_back(slot);
    p.flanges.push_back(OnRootEdge(2, 3, W, H, 20, 60, 20, degrees * kPi / 180, r, k));
    p.flanges[1].holes.push_back({setback - allowance - past + r2, 40 - 20, r2, false, {}});
    char what[200];
    std::snprintf(what, sizeof what, "%g degrees, tab hole %g past the near line", degrees, past);
    p.what = what;
    return p;
}

}  // namespace

// A hole of the tab brought onto the near line touches it at one point, and
// a slot of the plate crosses the line 0.0612 beside that point, the two
// overlapping in the strip: together they part it. Cut at the touching
// point and notched by the opening, the strip also left a wedge between
// the hole, the slot's end and the near line (3.8e-5 mm2, at most 0.0019
// deep, 0.0006 wide on the whole), a piece no cut can lay and no line of
// which bends, and the load was refused. The wedge is the opening's, the
// plate's line beside it a plain edge: the flat is the flanges' less both
// holes plus their common part once, the strip in two pieces; loaded,
// exported and reloaded, every bend line mated.
TEST_F(SheetPartsTest, ATabHoleTouchingTheNearLineBesideAPlateSlotCrossingItPartsTheStrip) {
    const double common = 0.13232654350339948;
    for (double turn : {0.0, 17.0})
        for (double degrees : {90.0, -90.0})
            for (double past : {-0.0008, -0.0003, 0.0, 0.0003}) {
                const PartDef def = Turned(PlateSlotBesideTabHoleOnNearLine(degrees, past), turn);
                CheckLoad(def, ExpectedArea(def) + common, true);
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0) << def.what;
                EXPECT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(def) + common, 1e-3) << def.what;
                fold_detail::Piece strip;
                ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
                EXPECT_EQ(strip.subs.size(), 2u) << def.what;
                if (HasFailure()) return;
            }
}

// The part the hole-pair family found it in: three tabs on a plate, the
// plate's slot and the hole of the 90-degree tab as above. The flat from
// the flanges (shapely, arcs in steps of a hundredth of a degree, the
// tab's hole left where drawn, 0.0008 short of the line: brought onto it,
// it meets the slot over 0.0008 more) is 23544.11996; a larger factor
// (0.35, the outside kept) moves the tab's hole 0.094 off the near line,
// clear of the slot's end, and leaves the flat's area as it was.
TEST_F(SheetPartsTest, AFileTabHoleTouchingTheNearLineBesideAPlateSlotLoadsAndEdits) {
    const char* file = "plate_slot_beside_a_tab_hole_touching_the_near_line.3d";
    const double judged = 23544.119964220114;
    {
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, DataFile(file)), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), judged, 1e-3);
        fold_detail::Piece strip;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 4, &strip));
        EXPECT_EQ(strip.subs.size(), 2u);
    }
    CheckFileEdit(file, 4, 0, 90, 0.35, 0, 0, judged, 23544.119964220117, nullptr);
}

// A hole of the plate across the near line whose cap ends a hair past the
// far line, met in the strip by a hole of the tab across the far line: the
// opening parts the strip, and a sliver it leaves at the far line goes to
// the opening, the tab's line parted there. The strip's far line came in
// two parts, its link cleared, but the tab's line beside them still named
// the old element, whose id the strip's plain end beside it had taken by
// then: written so, that end came out a bend line mated with the tab, the
// strip's far line left unmated, and an edit of the bend with its own
// values was refused. The flat from the flanges (shapely) is 19856.33726;
// every bend line mated, loaded and after the edit.
TEST_F(SheetPartsTest, AFilePlateHoleCappedAtTheFarLineMeetingATabHoleMatesEveryLine) {
    const char* file = "plate_hole_capped_at_the_far_line_meeting_a_tab_hole.3d";
    const double judged = 19856.337257494986;
    {
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, DataFile(file)), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), judged, 1e-6 * judged);
        EXPECT_EQ(FlatFault(part.FlatDb(), judged), "");
        ExpectBendLinesMated(part.FlatDb());
        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
    }
    CheckFileEdit(file, 4, 2.0, 113.61547923048985, 0.3723, 0, 0, judged, judged, nullptr);
}

namespace {

// A 100 x 60 plate (thickness 1.5) with a tab 20 long on its bottom edge
// over a to a + w, and two holes each running right across the strip laid
// flat, apart along it: the plate's (radius 1.2, at 40) from the plate
// past the far line into the tab, halfway between the strip's width and
// the plate's setback past the near line; the tab's (radius 1.5, at 60)
// from its run-on past the near line into the plate by half of what the
// run-on holds beyond the strip. Laid flat the strip is in three pieces.
PartDef PlateAndTabHolesEachAcrossTheStrip(double degrees, double k, double radius, double a, double w) {
    const double W = 100, H = 60, t = 1.5, A = std::fabs(degrees) * kPi / 180, r1 = 1.2, r2 = 1.5;
    const double setback = (radius + t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0), allowance = A * (radius + k * t);
    const double reach1 = (allowance + setback) / 2, reach2 = (setback - allowance) / 2;
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(Rect(W, H)));
    p.flanges[0].holes.push_back({40, setback - reach1 + r1, r1, false, {}});
    p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, 20, degrees * kPi / 180, radius, k));
    p.flanges[1].holes.push_back({setback - allowance - reach2 + r2, 60 - a, r2, false, {}});
    char what[200];
    std::snprintf(what, sizeof what, "%g degrees, radius %g, factor %g, tab %g wide at %g", degrees, radius, k, w, a);
    p.what = what;
    return p;
}

}  // namespace

// A hole of the plate and one of the tab each running right across the
// strip, apart along it: the first parted the strip, and the second was
// refused as a hole running right across it, since only a strip still in
// one piece could be parted. Each now parts the piece it spans, the strip
// three pieces of the one bend. The holes clear of each other, the area is
// the flanges' less both holes.
TEST_F(SheetPartsTest, TwoHolesEachRunningRightAcrossTheStripPartItIntoThreePieces) {
    struct Case {
        double degrees, k, radius, a, w;
    };
    const Case cases[] = {
        {90, 0.37, 0, 30, 40}, {-90, 0.37, 0, 30, 40}, {90, 0.37, 0.5, 30, 40},
        {-90, 0.37, 0.5, 0, 100}, {120, 0.2, 0, 30, 40}, {-120, 0.2, 0.5, 30, 40},
    };
    for (const Case& c : cases) {
        const PartDef def = PlateAndTabHolesEachAcrossTheStrip(c.degrees, c.k, c.radius, c.a, c.w);
        SCOPED_TRACE(def.what);
        Check(def, Text(def), ExpectedArea(def));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        fold_detail::Piece strip;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
        EXPECT_EQ(strip.subs.size(), 3u);
        for (const fold_detail::Sub& sub : strip.subs) {
            int lines = 0;
            for (const fold_detail::Edge& e : sub.outline) lines += e.IsBendLine() ? 1 : 0;
            EXPECT_EQ(lines, 2);
        }
    }
}

// A hole of the tab lying in its run-on, in the strip laid flat, its cap
// on the far line (touching it, a hair short of it or a hair past it) and
// meeting a plate hole across the near line: together the two part the
// strip, which the opening laid over the strip's notch could not do, and
// the tab's hole was dropped with the run-on by the cut along the far
// line (the flat a whole hole less the lens too large, reported done).
// The opening cuts the strip into its pieces. Sizes in strip widths (the
// plate's hole 0.72 reaching 0.58 into the strip, the tab's 0.36 from the
// far line, 0.3 apart along it): the area is the flanges' less both holes,
// their lens once; and a generated part of the same shape, its area from a
// shapely union of the flanges and strips at their flat places less the
// holes.
TEST_F(SheetPartsTest, ATabHoleOnTheFarLineMeetingAPlateHoleAcrossTheNearLinePartsTheStrip) {
    const double W = 100, H = 60, t = 2, k = 0.44, A = kPi / 2;
    for (const double radius : {0.0, 0.5})
        for (const double degrees : {90.0, -90.0})
            for (const double off : {0.0003, 0.0, -0.0003}) {
                const double setback = radius + t, width = A * (radius + k * t);
                const double r1 = 0.72 * width, reach1 = 0.58 * width, r2 = 0.36 * width, apart = 0.3 * width;
                PartDef def;
                def.t = t;
                def.flanges.push_back(Root(Rect(W, H)));
                def.flanges[0].holes.push_back({48, setback - reach1 + r1, r1, false, {}});
                def.flanges.push_back(OnRootEdge(2, 3, W, H, 40, 16, 30, degrees * kPi / 180, radius, k));
                def.flanges[1].holes.push_back({setback - off - r2, 8 + apart, r2, false, {}});
                char what[160];
                std::snprintf(what, sizeof what, "%g degrees, inside radius %g, the tab hole's cap %g short of the far line",
                              degrees, radius, off);
                def.what = what;
                // The centres' distance: across the strip from the plate's
                // (r1 - reach1 before the near line) to the tab's (r2 short
                // of the far line), and apart along it.
                const double lens = LensArea(r1, r2, std::hypot(apart, (r1 - reach1) + (width - off - r2)));
                ASSERT_GT(lens, 0.1);
                Check(def, Text(def), ExpectedArea(def) + lens);
                if (HasFailure()) return;
            }
    PartDef def;
    def.t = 2;
    def.what = "relief_tabs_with_a_run_on_hole_on_a_far_line_meeting_a_plate_hole.3d";
    const std::string text = DataFile(def.what.c_str());
    ASSERT_FALSE(text.empty());
    Check(def, text, 10221.578199);
}

// A generated part cut down: a turned root (thickness 1.5) with a tab bent
// 80 degrees at inside radius 0 (factor 0.26) over a root slot, and a
// second slot beside the tab, both across the tab's near line. The strip is
// 0.544 wide, its near line 1.259 in from the root's edge: the slot under
// the tab, 0.585 to 2.631 in, runs right across the strip and 0.129 into
// the tab. It was refused (the near line's cut under the tab ended in the
// slot, leaving its loop open). The flat cuts the slot at its flat place:
// the root notched, the strip parted into two pieces of the one bend, the
// tab notched by the slot's part beyond the far line; the same part with
// the slot 0.25 further in, ending inside the strip, keeps its flat. Areas
// from the judge's shapely union of the flanges less the slots, through
// the export and a reload of the folded part.
TEST_F(SheetPartsTest, ARootSlotRunningRightAcrossATabsStripPartsTheStripAndNotchesTheTab) {
    struct Case {
        const char* file;
        double area;
        std::size_t stripPieces;
    };
    const Case cases[] = {
        {"tab_over_a_root_slot_across_its_strip_beside_another_slot.3d", 11870.626365907796, 2},
        {"tab_over_a_root_slot_across_its_strip.3d", 11904.615826979292, 2},
        {"tab_over_a_root_slot_ending_in_its_strip_beside_another_slot.3d", 11870.626365907796, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = DataFile(c.file);
        ASSERT_FALSE(text.empty());
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        ExpectBendLinesMated(part.FlatDb());
        fold_detail::Piece strip;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
        EXPECT_EQ(strip.subs.size(), c.stripPieces);
        // Each piece of a parted strip bends on its own part of both lines.
        if (c.stripPieces > 1)
            for (const fold_detail::Sub& sub : strip.subs) {
                int lines = 0;
                for (const fold_detail::Edge& e : sub.outline) lines += e.IsBendLine() ? 1 : 0;
                EXPECT_EQ(lines, 2);
            }
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(part.ModelDb()->WriteImage(f, 2, 1), 1);
        part.ModelDb()->EndIdMap();
        std::rewind(f);
        PartModel copy(nullptr, nullptr);
        copy.SetFlatDb(nullptr);
        copy.SetThickness(part.Thickness());
        const int read = copy.ModelDb()->ReadImage(f);
        std::fclose(f);
        ASSERT_EQ(read, 2);
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), c.area, 1e-6 * c.area) << "after reload";
        EXPECT_EQ(FlatFault(copy.FlatDb(), c.area), "") << "after reload";
        ExpectBendLinesMated(copy.FlatDb());
        ExpectExportedArea(&part, c.area);
    }
    // Modify Bend on the parted strip: a larger radius at 90 degrees, the
    // lines moving apart about the bend's middle (the judge's areas).
    CheckFileEdit("tab_over_a_root_slot_across_its_strip.3d", 2, 2, 90, 0.4, 0, 0, 11904.615826979292,
                  11904.615826979292, nullptr);
    CheckFileEdit("tab_over_a_root_slot_across_its_strip_beside_another_slot.3d", 2, 2, 90, 0.4, 0, 0,
                  11870.626365907796, 11870.6263659078, nullptr);
}

namespace {

// The circles the arcs of the exported flat lie on, outline and holes:
// centre and radius of each. Where a hole lies on the flat tells the part
// apart from one with the hole elsewhere, which the area does not.
std::vector<std::array<double, 3>> ExportedCircles(PartModel* part) {
    std::vector<std::array<double, 3>> circles;
    OperationVisitor exporter(part, nullptr);
    const std::uint32_t id = exporter.CollectFlatLoops(1, 0, 0, 0);
    fold_detail::Piece piece;
    if (id == 0 || !fold_detail::ReadPiece(part->FlatDb(), static_cast<std::int32_t>(id), &piece)) return circles;
    auto add = [&](const fold_detail::Loop& loop) {
        for (const fold_detail::Edge& e : loop)
            if (Entity2d::IsArc(e.geom.Type()) && e.geom.Center()) {
                const Point2d c = *e.geom.Center();
                circles.push_back({c.x(), c.y(), std::hypot(e.S().x() - c.x(), e.S().y() - c.y())});
            }
    };
    for (const fold_detail::Sub& s : piece.subs) {
        add(s.outline);
        for (const fold_detail::Loop& c : s.cutouts) add(c);
    }
    return circles;
}

// The circles of `of` that `in` has none within `within` of, as text.
std::string CirclesMissing(const std::vector<std::array<double, 3>>& of, const std::vector<std::array<double, 3>>& in,
                           double within) {
    std::string missing;
    for (const std::array<double, 3>& q : of)
        if (std::none_of(in.begin(), in.end(), [&](const std::array<double, 3>& c) {
                return std::hypot(c[0] - q[0], c[1] - q[1]) <= within && std::fabs(c[2] - q[2]) <= within;
            }))
            missing += " (" + Num(q[0]) + ", " + Num(q[1]) + " r " + Num(q[2]) + ")";
    return missing;
}

// Whether the edit's exported arcs (its holes' above all) lie on the
// circles of the part drawn with the new values and back, to within 1e-7.
void ExpectHolesAtOnePlace(PartModel* edited, PartModel* drawn) {
    const std::vector<std::array<double, 3>> a = ExportedCircles(edited), b = ExportedCircles(drawn);
    EXPECT_FALSE(b.empty()) << "the part drawn with the new values has round edges";
    EXPECT_EQ(CirclesMissing(b, a, 1e-7), "") << "circles of the part drawn so the edit lacks";
    EXPECT_EQ(CirclesMissing(a, b, 1e-7), "") << "circles of the edit the part drawn so lacks";
}

}  // namespace

// A generated part: a tab (thickness 3, inside radius 2.25, 90 degrees,
// factor 0.42) whose hole across its far line reaches 4.741 back into the
// strip, 5.513 wide. Drawn with 0.21 (the strip 4.524 wide), the hole runs
// right across the strip and 0.217 into the root: the load cuts it out of
// all three flanges, the strip parted (shapely: the union of the flanges
// laid flat less the whole holes). On the part drawn with 0.42, narrowing
// the strip to factor 0.21 with the outside kept was refused for want of
// a band clear of the hole, then kept the strip's material where the
// hole's part runs across it; it now gives the flat of the part drawn
// with 0.21. Modify Bend with the outside kept on that part failed
// whatever the values. Narrowing or growing it moves the tab's hole on
// with the tab: the hole reaches past the root's edge as drawn (its
// setback past the near line), so it is the tab's, and the flat is that of
// the part drawn with the new factor, the hole at its place there. Each
// flat has its lines mated, through the export.
TEST_F(SheetPartsTest, KeptOutsideEditsOfAStripAcrossWhichAChildsHoleWouldRun) {
    const std::string drawn = DataFile("tab_with_a_hole_across_its_far_line_deep_in_its_strip.3d");
    ASSERT_FALSE(drawn.empty());
    const std::string bend = "Bend { 1.5707963267948966 0 5.25 0 0.42 }";
    const std::size_t at = drawn.find(bend);
    ASSERT_NE(at, std::string::npos);
    std::string capped = drawn;
    capped.replace(at, bend.size(), "Bend { 1.5707963267948966 0 5.25 0 0.21 }");
    // The flat with another factor: the one drawn with 0.21 and the tab's
    // width times the allowance's change (the hole lies wholly in the
    // flanges' material either way).
    const double tabWidth = 15.567189173802053;
    auto area = [&](double k) { return 4694.853080178 + tabWidth * kPi / 2 * 3 * (k - 0.21); };
    struct Case {
        const std::string* text;
        double factor;
    };
    // Narrowing and growing the part drawn with 0.21 (the hole's strip part
    // right across it) once gave a flat of the right area with the tab's
    // hole at its old place (shapely: 5.8 off), then were refused.
    const Case cases[] = {{&capped, 0.21}, {&capped, 0.1}, {&capped, 0.4}, {&drawn, 0.21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text == &drawn ? "drawn with 0.42" : "drawn with 0.21") + ", to factor " +
                     Num(c.factor));
        const double expected = area(c.factor);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, *c.text), 0);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 2.25, 1, kPi / 2, c.factor, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, expected);
        // The hole where the part drawn with the new factor has it.
        std::string made = drawn;
        made.replace(at, bend.size(), "Bend { 1.5707963267948966 0 5.25 0 " + Num(c.factor) + " }");
        PartModel redrawn(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(redrawn, made), 0);
        ExpectHolesAtOnePlace(&part, &redrawn);
    }
    // The load of the part drawn with 0.21, which the edits above start
    // from or give.
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, capped), 0);
    EXPECT_NEAR(FlatArea(part.FlatDb()), 4694.853080178, 1e-6 * 4694.853080178);
    EXPECT_EQ(FlatFault(part.FlatDb(), 4694.853080178), "");
    ExpectBendLinesMated(part.FlatDb());
}

// A generated part: a tab tapering off its strip (thickness 1.5, inside
// radius 3, 90 degrees, factor 0.5; 41.840 wide on the plate's edge) over
// a plate hole (r 2.998) whose centre lies 0.0105 short of the near line,
// and a tab hole (r 1.482) wholly in the strip, its edge touching the far
// line, its circle drawn from that point. Every line across the strip runs
// through one of the two. With the outside kept, a change of the factor
// lays the strip anew between the lines, each hole with its flange: the
// plate's stays, the tab's moves with the tab. The tab's hole, cut out of
// the old strip beside its touch, was dropped (its start on the strip's
// edge told it outside), and a narrowing was refused for want of a line
// across; a growth too. Once the tab hole meets the plate hole across the
// strip, the strip's far line is parted where the opening touches it, and
// so must the tab's be, or it is left unmated.
// Expected: the two flanges less their setbacks (4.5, over the tab's
// width), the strip the width times A * (r + k * t), less the two holes
// and plus their common part at their flat places (across the strip, the
// plate's centre at 169.610 - (174.120 - 4.5), the tab's at the allowance
// + 3.018 - 4.5; along it 97.353 - (62.063 + 34.363) apart).
TEST_F(SheetPartsTest, KeptOutsideFactorEditsOfAStripBetweenAPlateHoleAndATabHoleOnItsFarLine) {
    const std::string drawn =
        DataFile("tapering_tab_with_a_hole_on_its_far_line_beside_a_plate_hole_across_its_near_line.3d");
    ASSERT_FALSE(drawn.empty());
    const double t = 1.5, R = 3, setback = R + t, w = 41.84020168282234;
    const double rP = 2.998074482338798, rK = 1.481619190711452;
    auto shoelace = [](const std::vector<Point2d>& c) {
        double a = 0;
        for (std::size_t i = 0; i < c.size(); ++i)
            a += c[i].x() * c[(i + 1) % c.size()].y() - c[(i + 1) % c.size()].x() * c[i].y();
        return std::fabs(a) / 2;
    };
    const double plate = shoelace({{-18.879889694129048, -6.806101259674108},
                                   {9.303789911983692, -34.98978086578685},
                                   {174.12011030587095, -34.98978086578685},
                                   {174.12011030587095, 118.01021913421314},
                                   {17.799179069011537, 118.01021913421314},
                                   {-18.879889694129048, 81.33115037107257}});
    const double tab = shoelace({{0, 0},
                                 {6.499999999999999, 0},
                                 {29.338254104289234, 4.713060106960091},
                                 {29.338254104289234, 33.43817453807947},
                                 {6.499999999999999, 41.84020168282234},
                                 {0, 41.84020168282234}});
    auto lens = [&](double d) {
        if (d >= rP + rK) return 0.0;
        return rP * rP * std::acos((d * d + rP * rP - rK * rK) / (2 * d * rP)) +
               rK * rK * std::acos((d * d + rK * rK - rP * rP) / (2 * d * rK)) -
               0.5 * std::sqrt((-d + rP + rK) * (d + rP - rK) * (d - rP + rK) * (d + rP + rK));
    };
    auto area = [&](double k) {
        const double ba = kPi / 2 * (R + k * t);
        const double across =
            (ba + 3.018380809288547 - setback) - (169.60959698016563 - (174.12011030587095 - setback));
        const double along = 97.35280679978538 - (62.063258760517336 + 34.362811328289474);
        return plate + tab - 2 * setback * w + ba * w - kPi * (rP * rP + rK * rK) + lens(std::hypot(across, along));
    };
    const std::string bend = "Bend { 1.5707963267948966 0 3.0 1 0.5 }";
    const std::size_t at = drawn.find(bend);
    ASSERT_NE(at, std::string::npos);
    // The holes apart as drawn and at 0.6; meeting at the others (0.2: a
    // common part of 0.956 mm2).
    for (double k : {0.2, 0.35, 0.45, 0.6}) {
        SCOPED_TRACE("to factor " + Num(k));
        const double expected = area(k);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, drawn), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), area(0.5), 1e-6 * area(0.5));
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, R, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, expected);
        std::string made = drawn;
        made.replace(at, bend.size(), "Bend { 1.5707963267948966 0 3.0 1 " + Num(k) + " }");
        PartModel redrawn(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(redrawn, made), 0);
        ExpectHolesAtOnePlace(&part, &redrawn);
    }
}

// A hole of a flange drawn in its run-on, laid flat wholly in the strip,
// meeting a hole of the plate across the near line: the two make one
// notch of the plate's edge. A kept-outside edit took that notch for the
// plate's and left the flange's hole at its old place while the flange
// moved (a generated part 1.915 mm2 short, reported done). Each edit gives
// the flat of the part drawn with the new values (shapely), the holes
// where that part has them, its loops closed through the export.
TEST_F(SheetPartsTest, KeptOutsideEditsMoveAFlangesHoleMeetingAPlateHoleInTheStrip) {
    const std::string drawn = DataFile("flange_hole_in_its_run_on_meeting_a_plate_hole_across_the_near_line.3d");
    ASSERT_FALSE(drawn.empty());
    const std::string bend = "Bend { -1.5707963267948966 0 5.25 1 0.44 }";
    const std::size_t at = drawn.find(bend);
    ASSERT_NE(at, std::string::npos);
    struct Case {
        double radius, degrees, factor, area;
    } cases[] = {
        {5.82, 96.19798916923685, 0.26, 12519.561563}, {5.5, 90, 0.44, 12526.461103}, {5, 90, 0.44, 12531.921072},
        {4, 80, 0.3, 12561.968885},                    {6, 100, 0.4, 12548.276180},   {3, 70, 0.5, 12617.244387},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("radius " + Num(c.radius) + ", " + Num(c.degrees) + " degrees, factor " + Num(c.factor));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, drawn), 0);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.radius, 1, c.degrees * kPi / 180, c.factor, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, c.area);
        std::string made = drawn;
        made.replace(at, bend.size(),
                     "Bend { " + Num(-c.degrees * kPi / 180) + " 0 " + Num(c.radius) + " 1 " + Num(c.factor) + " }");
        PartModel redrawn(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(redrawn, made), 0);
        ExpectHolesAtOnePlace(&part, &redrawn);
    }
}

// The generated part whose tab's hole (radius 2.109) is drawn in its
// run-on with its cap on the far line (the setback 5.5 from the tab's
// edge) and meets the plate's hole (radius 3.684) across the near line,
// the two parting the strip. Every kept-outside edit of that bend was
// refused: no line across the strip is clear of the holes, and the route
// that takes them aside and cuts them out again where the edit leaves them
// took the tab's hole, ending on the far line, for none laid in the strip,
// then refused each hole the edit takes clear of the lines (the tab's
// wholly in the new strip or touching its far line at a point, the
// plate's wholly in the plate). Each edit gives the flat of the part drawn
// with the new values (shapely: the flanges laid flat less the holes at
// their flat places), the holes where that part has them, its lines mated.
// The part's other tab, bent past a right angle, gives that part's flat
// too: its setback there is held at the outside radius.
TEST_F(SheetPartsTest, KeptOutsideEditsOfATabWhoseHoleEndsOnTheFarLineMeetingAPlateHole) {
    const std::string drawn = DataFile("relief_tabs_with_a_run_on_hole_on_a_far_line_meeting_a_plate_hole.3d");
    ASSERT_FALSE(drawn.empty());
    const std::string holed = "Bend { 1.5707963267948966 0 5.5 0 0.44 }";
    const std::string plain = "Bend { 1.5707963267948966 0 2.5 0 0.32 }";
    struct Case {
        const std::string* bend;
        double radius, degrees, factor, area;
    } cases[] = {
        // The holes meeting still, the tab's now across the far line or
        // wholly in the strip.
        {&holed, 2, 90, 0.44, 10241.737212},
        {&holed, 4, 90, 0.44, 10215.088345},
        {&holed, 3, 70, 0.44, 10281.449417},
        // Still one opening right across the strip, the holes meeting
        // inside it: a line across through the middle of the plate's hole
        // runs over a sliver of material between them, which the strip's
        // cut cannot part there (refused).
        {&holed, 3, 100, 0.3, 10234.015956},
        {&holed, 2.5, 95, 0.3, 10229.551221},
        {&holed, 3.25, 105, 0.25, 10236.829010},
        // Apart: the tab's hole wholly inside the new strip, the plate's
        // wholly in the plate, the tab's touching the new far line.
        {&holed, 4, 100, 0.44, 10241.518540},
        {&holed, 2, 45, 0.44, 10321.019494},
        {&holed, 3.5, 135, 0.44, 10333.181369},
        {&plain, 1, 100, 0.32, 10222.198811},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bend == &holed ? "the tab with the hole" : "the plain tab") + ", inside radius " +
                     Num(c.radius) + ", " + Num(c.degrees) + " degrees, factor " + Num(c.factor));
        const std::size_t at = drawn.find(*c.bend);
        ASSERT_NE(at, std::string::npos);
        std::string made = drawn;
        made.replace(at, c.bend->size(),
                     "Bend { " + Num(c.degrees * kPi / 180) + " 0 " + Num(c.radius) + " 1 " + Num(c.factor) + " }");
        PartModel part(nullptr, nullptr), redrawn(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, drawn), 0);
        ASSERT_EQ(foldtest::LoadPartText(redrawn, made), 0);
        EXPECT_NEAR(FlatArea(redrawn.FlatDb()), c.area, 1e-6 * c.area) << "the part drawn with the new values";
        const std::int32_t bend = ChangedBendRecord(*part.ModelDb(), *redrawn.ModelDb());
        ASSERT_NE(bend, 0);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(bend, c.radius, 1, c.degrees * kPi / 180, c.factor, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_EQ(op.Failure(), "");
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(redrawn.FlatDb()));
        ExpectExportedArea(&part, c.area);
        ExpectHolesAtOnePlace(&part, &redrawn);
    }
}

// A plate (60 x 40, thickness 1.5) with a tab as wide as its edge (20
// long, factor 0.32): the tab's hole (radius 3.2) crosses the far line by a
// hair, a little or half a millimetre, and a hole of the plate (radius 1.2)
// crosses the near line, so no line across the strip is clear for the
// change of its length. Given a larger inside radius with the outside kept,
// the narrowing was taken off the tab's edge though the hole opens it: the
// tab's part of the hole moved on with the tab while the strip's part kept
// its old place, the hole left cut off at the old far line with material
// under the chord (1.045 mm2 too much, reported done). Each edit gives the
// flat of the part drawn with the new values: the flanges laid flat (the
// outside setback (r + t) tan(A/2) off each, the allowance A (r + k t)
// between) less both holes whole, the holes where that part has them.
TEST_F(SheetPartsTest, KeptOutsideEditsOfATabWhoseHoleCrossesTheFarLineByAHair) {
    const double t = 1.5, W = 60, H = 40, L = 20, k = 0.32, rP = 1.2, rK = 3.2;
    // The tab's hole placed against the far line of the tab drawn with
    // inside radius `from`; the bend drawn with `radius`.
    auto text = [&](double degrees, double from, double radius, double past) {
        const double A = degrees * kPi / 180;
        const double across = (from + t) * std::tan(std::fabs(A) / 2) - past + rK;
        return "Part { 1\n  " + Num(t) +
               "\n  0 0 0  0 0 1  1 0 0\n"
               "  Flange { 1 0\n    0.0 0.0 0.0 1.0\n    0.0 0.0 0.0 1.0\n    0\n"
               "    Bend { 0.0 0 0.0 0 0.44 }\n    MultiLoop2d {\n      Loop2d { 0 0\n"
               "        Line2d { 0 0 " + Num(W) + " 0 }\n        Line2d { " + Num(W) + " 0 0 " + Num(H) +
               " }\n        Line2d { " + Num(W) + " " + Num(H) + " " + Num(-W) + " 0 }\n        Line2d { 0 " +
               Num(H) + " 0 " + Num(-H) + " }\n      }\n      Loop2d { 1 0\n        Arc2d { 15 " +
               Num(H - 1.1 - rP) + " " + Num(rP) +
               " 0 6.283185307179586 }\n      }\n    }\n  }\n"
               "  Flange { 2 1\n    0.0 0.0 0.0 -1.0\n    " + Num(W) + " " + Num(H) + " 1 0\n    1\n    Bend { " +
               Num(A) + " 0 " + Num(radius) + " 1 " + Num(k) + " }\n    MultiLoop2d {\n      Loop2d { 0 0\n"
               "        Line2d { 0 0 " + Num(L) + " 0 }\n        Line2d { " + Num(L) + " 0 0 " + Num(W) +
               " }\n        Line2d { " + Num(L) + " " + Num(W) + " " + Num(-L) + " 0 }\n        Line2d { 0 " +
               Num(W) + " 0 " + Num(-W) + " }\n      }\n      Loop2d { 1 0\n        Arc2d { " + Num(across) +
               " 15 " + Num(rK) + " 0 6.283185307179586 }\n      }\n    }\n  }\n}\n";
    };
    auto area = [&](double degrees, double radius) {
        const double A = std::fabs(degrees) * kPi / 180;
        const double setback = (radius + t) * std::tan(A / 2), allowance = A * (radius + k * t);
        return W * (H + L - 2 * setback + allowance) - kPi * (rP * rP + rK * rK);
    };
    struct Case {
        double degrees, from, to;
    } bends[] = {{90, 0, 1.08}, {-90, 0, 1.08}, {90, 1.08, 0.3}, {-90, 1.08, 0.3}};
    for (const Case& c : bends)
        for (double past : {0.0012, 0.01, 0.5}) {
            SCOPED_TRACE(Num(c.degrees) + " degrees, inside radius " + Num(c.from) + " to " + Num(c.to) +
                         ", the tab's hole " + Num(past) + " past the far line");
            const double expected = area(c.degrees, c.to);
            PartModel part(nullptr, nullptr), redrawn(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, text(c.degrees, c.from, c.from, past)), 0);
            ASSERT_EQ(foldtest::LoadPartText(redrawn, text(c.degrees, c.from, c.to, past)), 0);
            EXPECT_NEAR(FlatArea(redrawn.FlatDb()), expected, 1e-6 * expected) << "the part drawn with the new values";
            const std::int32_t bend = ChangedBendRecord(*part.ModelDb(), *redrawn.ModelDb());
            ASSERT_NE(bend, 0);
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(bend, c.to, 1, std::fabs(c.degrees) * kPi / 180, k, 1, 0, 0, 0, 0), 0)
                << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            EXPECT_EQ(RecordsFault(part.FlatDb()), "");
            EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
            ExpectBendLinesMated(part.FlatDb());
            ExpectExportedArea(&part, expected);
            ExpectHolesAtOnePlace(&part, &redrawn);
        }
}

// A tab without relief slots given a larger radius with the outside kept,
// over a hole of its parent well short of the bend that is wider than the
// tab: the lines of both the tab's sides run across the hole. Cut along
// one side, the hole opens; the other side then crosses its edge twice,
// parting the parent between the sides. The notch is cut with the hole
// left whole, which comes back as drawn: round (either way) or square,
// centred under the tab or off to one side.
TEST_F(SheetPartsTest, ATabOverAParentHoleWiderThanItTakesALargerRadius) {
    const double W = 120, H = 100, t = 2, k = 0.4;
    struct Case {
        double degrees, from, to, a, w, dx, y, r;
        int shape;  // 0 round counterclockwise, 1 round clockwise, 2 square
    } cases[] = {{90, 1, 3.5, 40, 20, 0, 45, 14, 0},    {-90, 2, 5, 50, 12, 3, 30, 10.5, 1},
                 {60, 0.5, 4, 30, 30, -4, 50, 22, 2},   {120, 1, 2.5, 45, 16, 0, 25, 10.5, 0},
                 {90, 2.75, 5.98, 55, 17.5, -1, 36, 11.2, 1}, {-135, 1, 6, 35, 24, 5, 60, 18, 2}};
    for (const Case& c : cases) {
        const double x = c.a + c.w / 2 + c.dx, start = 0.9;
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            FlangeDef root = Root(RootShape(W, H).Outline());
            if (c.shape == 2) {
                root.holes.push_back(SquareHole(x, c.y, c.r, false));
            } else {
                Hole h{x, c.y, c.r, c.shape == 1, {}};
                h.start = start;
                root.holes.push_back(h);
            }
            p.flanges.push_back(root);
            p.flanges.push_back(OnRootEdge(2, 3, W, H, c.a, c.w, 25, c.degrees * kPi / 180, radius, k));
            p.what = "tab " + Num(c.w) + " wide at " + Num(c.degrees) + " degrees over hole " +
                     std::to_string(c.shape) + " of " + Num(2 * c.r) + " at " + Num(x) + ", radius " + Num(c.from) +
                     " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        std::vector<Pt> crossings;
        for (double side : {c.a, c.a + c.w}) {
            const double dy = c.shape == 2 ? c.r : std::sqrt(c.r * c.r - (side - x) * (side - x));
            crossings.push_back({side, c.y - dy});
            crossings.push_back({side, c.y + dy});
        }
        const DrawnHole drawn{c.shape != 2, {x + c.r * std::cos(start), c.y + c.r * std::sin(start)}, crossings};
        ExpectKeptOutsideEditIs(before, after, c.to, std::fabs(c.degrees) * kPi / 180, k, &drawn);
    }
}

// As above, with a second hole of the parent short of the bend: one that a
// single side line of the tab runs across (the side cut opens it and the
// join closes it again) or one that spans the tab as well. Both holes come
// back where they were drawn, the flat's area the flanges' own.
TEST_F(SheetPartsTest, ATabOverAParentHoleWiderThanItBesideAnotherHoleItsSidesCrossTakesALargerRadius) {
    const double W = 120, H = 100, t = 2, k = 0.4, a = 40, w = 20;
    struct Case {
        double degrees, from, to;
        Hole second;
    } cases[] = {{90, 1, 3.5, {a, 22, 5, false, {}}},
                 {-90, 1.5, 4, {a + w, 20, 6, true, {}}},
                 {75, 1, 4.5, {a + w / 2 + 2, 21, 13, false, {}}},
                 {-120, 2, 5, SquareHole(a + w / 2, 80, 12, true)}};
    for (const Case& c : cases) {
        const Hole wide{a + w / 2, 50, 14, false, {}};
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            FlangeDef root = Root(RootShape(W, H).Outline());
            root.holes = {wide, c.second};
            p.flanges.push_back(root);
            p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, 25, c.degrees * kPi / 180, radius, k));
            p.what = "tab at " + Num(c.degrees) + " degrees, second hole at " + Num(c.second.x) + ", " +
                     Num(c.second.y) + ", radius " + Num(c.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        const double dy = std::sqrt(wide.r * wide.r - w * w / 4);
        const DrawnHole drawn{true,
                              {wide.x + wide.r, wide.y},
                              {{a, wide.y - dy}, {a, wide.y + dy}, {a + w, wide.y - dy}, {a + w, wide.y + dy}}};
        ExpectKeptOutsideEditIs(before, after, c.to, std::fabs(c.degrees) * kPi / 180, k, &drawn);
    }
}

// A tab without relief slots given a larger radius with the outside kept,
// whose parent has a slot cut in from one of its other edges, well short of
// the bend, that a side line of the tab (or both) runs across: such a side
// meets the parent's outline four times. The notch is cut in the part of
// the parent between the bend and a clear line across it short of the slot.
TEST_F(SheetPartsTest, ATabWhoseSideLinesCrossASlotInItsParentsOtherEdgeTakesALargerRadius) {
    const double W = 120, H = 100, t = 2, k = 0.4, a = 45, w = 25;
    struct Case {
        double degrees, from, to, y0, y1, tip;
        bool fromRight, topTab;
    } cases[] = {{90, 1, 3.5, 40, 48, a - 6, true, false},    {-90, 1.5, 5, 55, 70, a + w / 2, true, false},
                 {60, 0.5, 4, 30, 36, a + w + 8, false, false}, {120, 1, 3, 62, 75, a + 4, false, false},
                 {-135, 2, 6, 45, 52, a - 20, true, false},     {90, 1, 4, 40, 48, a - 6, true, true},
                 {-60, 2, 4.5, 58, 66, a + w + 5, false, true}};
    for (const Case& c : cases) {
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            std::vector<Pt> outline =
                c.fromRight ? std::vector<Pt>{{0, 0}, {W, 0}, {W, c.y0}, {c.tip, c.y0}, {c.tip, c.y1}, {W, c.y1}, {W, H}, {0, H}}
                            : std::vector<Pt>{{0, 0}, {W, 0}, {W, H}, {0, H}, {0, c.y1}, {c.tip, c.y1}, {c.tip, c.y0}, {0, c.y0}};
            p.flanges.push_back(Root(outline));
            p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, 25, c.degrees * kPi / 180, radius, k));
            // A second tab on the edge facing the first: its bend line lies
            // in the part of the parent past the clear line.
            if (c.topTab) p.flanges.push_back(OnRootEdge(3, 1, W, H, 30, 50, 20, kPi / 2, 2, k));
            p.what = std::string(c.topTab ? "with a tab on the top edge, " : "") + "tab at " + Num(c.degrees) + " degrees, slot from the " + (c.fromRight ? "right" : "left") +
                     " to " + Num(c.tip) + " over " + Num(c.y0) + ".." + Num(c.y1) + ", radius " + Num(c.from) +
                     " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        ExpectKeptOutsideEditIs(before, after, c.to, std::fabs(c.degrees) * kPi / 180, k);
    }
}

// The strip laid anew between hole parts of both its edges, where another
// tab on the same edge of the plate has its near line on the edited strip's
// new one (the same setback: a factor changed alone, or the other tab
// already bent with the new radius): the plate's line beside the strip is
// no part of the strip's and the edit goes through. Areas from the
// flanges with the new values.
TEST_F(SheetPartsTest, KeptOutsideEditsOfAStripWithNoClearLineBesideATabOnTheSameLine) {
    const double W = 100, H = 60, t = 2, l = 30, a = 30, w = 40, R0 = 2, k0 = 0.44, r = 2.5;
    auto def = [&](double R, double k, double Rother) {
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(Rect(W, H)));
        p.flanges[0].holes.push_back(Hole{38, H - (R0 + t), r, false, {}});
        p.flanges.push_back(OnRootEdge(2, 1, W, H, a, w, l, kPi / 2, R, k));
        p.flanges[1].holes.push_back(Hole{R0 + t, w / 2, r, true, {}});
        p.flanges.push_back(OnRootEdge(3, 1, W, H, 75, 20, l, kPi / 2, Rother, 0.44));
        p.what = "radius " + Num(R0) + " to " + Num(R) + ", factor " + Num(k) + ", other tab's radius " +
                 Num(Rother);
        return p;
    };
    struct Case {
        double radius, factor, other;
    } cases[] = {{2, 0.5, 2}, {2, 0.3, 2}, {3, 0.44, 3}, {1.5, 0.5, 1.5}};
    for (const Case& cs : cases) {
        const PartDef before = def(R0, k0, cs.other), after = def(cs.radius, cs.factor, cs.other);
        SCOPED_TRACE(after.what);
        // No clear line across the new strip, and neither hole crosses it.
        const double reach = r + cs.radius - R0, length = kPi / 2 * (cs.radius + cs.factor * t);
        ASSERT_GT(2 * reach, length);
        ASSERT_LT(reach, length);
        PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
        const std::int32_t bend = ChangedBendRecord(*edited.ModelDb(), *made.ModelDb());
        ASSERT_NE(bend, 0);
        OperationVisitor op(&edited, nullptr);
        ASSERT_EQ(op.ModifyBend(bend, cs.radius, 1, kPi / 2, cs.factor, 1, 0, 0, 0, 0), 0) << op.Failure();
        const double expected = ExpectedArea(after);
        EXPECT_NEAR(FlatArea(edited.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(edited.FlatDb(), expected), "");
        EXPECT_EQ(StrayFlanges(edited.FlatDb()), 0);
        ExpectBendLinesMated(edited.FlatDb());
        ExpectExportedArea(&edited, expected);
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(edited, t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
        EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
    }
}

// A strip in two pieces where a plate hole across its near line and a tab
// hole across its far line meet in it, edited with the outside kept so that
// it narrows past nothing (the angle up, the radius down): in the strip laid
// at its new width the plate's hole would run right across it into the tab.
// Each hole then lies wholly past the other flange's new line, so that no
// cut along the new lines lays it. Refused by that reason, the flat as it
// was; holes deep enough to reach back over the new lines are cut across
// the new strip (ATurnedOverStripInPiecesWhereHolesMeetHasTheHolesCutAcrossTheNewStrip).
TEST_F(SheetPartsTest, ATurnedOverStripInPiecesWhereHolesMeetIsRefusedByTheHoleRunningAcrossIt) {
    const double t = 2, R = 3, k = 0.44, A = 0.6, r = 1;
    const double setback = (R + t) * std::tan(A / 2), ba = A * (R + k * t);
    // Each hole 0.3 inside its flange's outline, past its bend line by
    // more than half the strip: they meet across it.
    PartDef def = HoleByTheBend(R, 100 - 0.3 - r, r);
    def.flanges[1].angle = A;
    def.flanges[1].holes.push_back(Hole{0.3 + r, 30, r, false, {}});
    const double reach = setback - 0.3;
    ASSERT_GT(2 * reach, ba);
    ASSERT_LT(reach, ba);
    struct Case {
        double radius, degrees, factor;
    } cases[] = {{0.5, 90, 0.1}, {0.5, 120, 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << ", " << c.degrees << " degrees, factor " << c.factor);
        const double a = c.degrees * kPi / 180, rout = c.radius + t;
        const double newSetback = rout * (a <= kPi / 2 ? std::tan(a / 2) : 1.0), newBa = a * (c.radius + c.factor * t);
        // Laid at its new width: the flanges' new lines cross over, and the
        // plate's hole reaches past the new far line.
        ASSERT_LT(newBa - 2 * (newSetback - setback), 0);
        ASSERT_GT(reach + newSetback - setback, newBa);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        const double loaded = FlatArea(part.FlatDb());
        ASSERT_EQ(FlatFault(part.FlatDb(), loaded), "");
        std::int32_t bend = 0;
        for (std::int32_t id = 2; id <= static_cast<std::int32_t>(part.ModelDb()->Count(4)) && !bend; ++id) {
            FlangeHandle fh(part.ModelDb(), id);
            if (fh.Id() > 0 && fh.Buffer().Type() == 11 && fh.Buffer().Child() != 0) bend = id;
        }
        ASSERT_NE(bend, 0);
        OperationVisitor op(&part, nullptr);
        EXPECT_EQ(op.ModifyBend(bend, c.radius, 1, a, c.factor, 1, 0, 0, 0, 0), 3);
        EXPECT_NE(op.Failure().find("run right across the new strip"), std::string::npos) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-9 * loaded);
        EXPECT_EQ(FlatFault(part.FlatDb(), loaded), "");
        ExpectBendLinesMated(part.FlatDb());
    }
}

// The wide flange past its root's corner over a near-line hole, drawn the
// other way round (the root mirrored across its y axis): the root's corner
// now cuts across the band at the strip's first end, the hole lies towards
// its last. The same flat as the part drawn the first way, 3400.81172017
// mm2 (the mirror keeps every area); the strip's near edge beyond the corner
// a plain edge, the rest mated, no work record left; export and reload
// keep it.
TEST_F(SheetPartsTest, AWideFlangePastItsRootsCornerAtItsFirstEndOverANearLineHoleMatesItsLines) {
    const std::string part = R"(Part { 1
  0.5
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 1 0
    0 0 0 1
    1
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { -2.419969268318969 42.099980867986545 32.692287218190515 -71.45728670974128 }
        Line2d { 30.272317949871546 -29.357305841754734 4.544372521985206 53.149378154425634 }
        Line2d { 34.81669047185675 23.7920723126709 -15.74095303790724 13.81618318656037 }
        Line2d { 19.075737433949513 37.60825549923127 -0.778773707443662 0.3849775658208685 }
        Line2d { 18.29696372650585 37.99323306505214 -20.716932994824823 4.106747802934414 }
      }
      Loop2d { 1 0
        Arc2d { 20.00834806277294 22.427247180637227 4.372225745637677 0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 60.259329416055834 0.0 -1.0
    27.232839324096386 -22.713754285982994 -0.41603446051126836 0.9093488481694458
    1
    Bend { -1.5707963267948966 0 7.921947934619317 0 0.4433759863557853 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 42.02978993021588 0.0 }
        Line2d { 42.02978993021588 0.0 0.0 60.259329416055834 }
        Line2d { 42.02978993021588 60.259329416055834 -42.02978993021588 0.0 }
        Line2d { 0.0 60.259329416055834 0.0 -60.259329416055834 }
      }
    }
  }
})";
    ExpectWideFlangePastCornerFlat(part, 3400.81172017);
}

namespace {

// Neighbouring arcs of one circle in the loops of the flat's root piece:
// an element a cut split that the joins did not make whole again.
int SplitCircles(ModelDb* flat) {
    int count = 0;
    {
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, 1, &piece)) return -1;
        for (const fold_detail::Sub& s : piece.subs) {
            std::vector<const fold_detail::Loop*> loops{&s.outline};
            for (const fold_detail::Loop& c : s.cutouts) loops.push_back(&c);
            for (const fold_detail::Loop* loop : loops) {
                const std::size_t n = loop->size();
                for (std::size_t i = 0; n > 1 && i < n; ++i) {
                    const fold_detail::Edge &a = (*loop)[i], &b = (*loop)[(i + 1) % n];
                    if (a.IsLine() || b.IsLine() || !a.geom.Center() || !b.geom.Center()) continue;
                    const Point2d ca = *a.geom.Center(), cb = *b.geom.Center();
                    const double ra = std::hypot(a.S().x() - ca.x(), a.S().y() - ca.y());
                    const double rb = std::hypot(b.S().x() - cb.x(), b.S().y() - cb.y());
                    if (std::hypot(ca.x() - cb.x(), ca.y() - cb.y()) < 1e-9 && std::fabs(ra - rb) < 1e-9) ++count;
                }
            }
        }
    }
    return count;
}

}  // namespace

// A tab whose sides run on through the root past the strip's band, each
// meeting the root's material more than once in and once out: across a
// root hole beside the strip (both bend signs, inside radius 0 past a right
// angle or 2 at one), or into another strip's notch, where that strip has
// opened a root hole across its near line onto the root's edge (a generated
// part cut down to the two tabs and that hole), or along the wall of its
// own relief slot where the flange runs past the root's corner at its
// other end (a generated part). Each loads, takes an edit, exports
// and reloads to the flanges' flat with no work records left and its bend
// lines mated, and the root's hole comes back as drawn: one circle, or one
// arc where the other strip opened it, not arcs split where the sides
// crossed it.
TEST_F(SheetPartsTest, ATabsSidesRunningOnThroughTheRootPastItsBandKeepTheRootsHoleWhole) {
    struct Row {
        double x, y, r, angle, radius;
    };
    const Row rows[] = {
        {60, 46, 12.5, -2.1721599143056234, 0},
        {60, 46, 12.5, 2.1721599143056234, 0},
        {60, 46, 12.5, kPi / 2, 2},
        {60, 46, 12.5, -kPi / 2, 2},
        {30, 46, 12.5, -kPi / 2, 2},
    };
    auto records = [&](const PartDef& def, const std::string& text) {
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0) << def.what;
        EXPECT_EQ(SplitCircles(part.FlatDb()), 0) << def.what;
        EXPECT_EQ(RecordsFault(part.FlatDb()), "") << def.what;
    };
    for (const Row& row : rows) {
        PartDef p;
        p.t = 1;
        p.flanges.push_back(Root(Rect(120, 116)));
        p.flanges[0].holes.push_back({row.x, row.y, row.r, false, {}});
        p.flanges.push_back(OnRootEdge(2, 2, 120, 116, 42, 8, 24, row.angle, row.radius, 0.34));
        p.what = "a hole of radius " + Num(row.r) + " at " + Num(row.x) + ", " + Num(row.y) + " across both sides, bent " +
                 Num(row.angle * 180 / kPi) + " at radius " + Num(row.radius);
        Check(p, Text(p), ExpectedArea(p));
        records(p, Text(p));
        if (HasFailure()) return;
    }
    // The other strip's notch round the opened hole: the root's hexagon
    // less the hole of radius 3.0372, the tab 35.468 x 57.793 bent 137.00
    // degrees at radius 0 (factor 0.4) and the rounded tab 16.318 x 37.893
    // (corners of radius 4.5046) bent 129.67 degrees at radius 1 (factor
    // 0.47), thickness 1, each less its setback twice over its width and
    // with its allowance: 11836.2877015 + 1989.4763969 + 584.1312437.
    PartDef opened;
    opened.t = 1;
    opened.what = "a side through a hole another strip opened onto the root's edge";
    const std::string openedText = R"(Part { 1
  1.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { -6.745076476750825 42.65743019576125 62.104213876807016 0.0 }
        Line2d { 55.35913740005619 42.65743019576125 22.895786123192984 22.89578612319299 }
        Line2d { 78.25492352324918 65.55321631895424 0.0 120.10421387680702 }
        Line2d { 78.25492352324918 185.65743019576126 -77.5670711482363 0.0 }
        Line2d { 0.6878523750128762 185.65743019576126 -7.432928851763701 -7.432928851763734 }
        Line2d { -6.745076476750825 178.22450134399753 0.0 -135.56707114823627 }
      }
      Loop2d { 1 0
        Arc2d { 74.55555237372575 155.30063962773573 3.037183593937248 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 3 1
    0.0 0.0 0.0 -1.0
    72.61361080737892 185.65743019576126 1.0 -0.0
    1
    Bend { 2.3911437605405985 0 0.0 1 0.4 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 35.46799039560949 0.0 }
        Line2d { 35.46799039560949 0.0 0.0 57.79254333043369 }
        Line2d { 35.46799039560949 57.79254333043369 -35.46799039560949 0.0 }
        Line2d { 0.0 57.79254333043369 0.0 -57.79254333043369 }
      }
    }
  }
  Flange { 4 1
    0.0 0.0 0.0 -1.0
    78.25492352324918 123.81621137092587 -0.0 -1.0
    1
    Bend { 2.263160697351758 0 1.0 1 0.47 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 11.813757000834544 0.0 }
        Arc2d { 11.813757000834544 4.504567873363603 4.504567873363603 -1.5707963267948966 1.5707963267948966 }
        Line2d { 16.318324874198147 4.504567873363603 0.0 28.883723858985462 }
        Arc2d { 11.813757000834544 33.38829173234907 4.504567873363603 0.0 1.5707963267948966 }
        Line2d { 11.813757000834544 37.89285960571267 -11.813757000834544 0.0 }
        Line2d { 0.0 37.89285960571267 0.0 -37.89285960571267 }
      }
    }
  }
}
)";
    Check(opened, openedText, 14409.895342079542);
    records(opened, openedText);
    // A side along the wall of the flange's relief slot, the flange past
    // the root's corner at its other end: the flat from a shapely union of
    // the flanges less their setbacks and the strips.
    PartDef slotted;
    slotted.t = 2;
    slotted.what = "a side along the wall of the flange's relief slot";
    const std::string slottedText = R"(Part { 1
  2.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { -25.452462618040293 32.23043234203537 6.914195012351232 -18.130970461191527 }
        Line2d { -18.53826760568906 14.099461880843844 6.774145896329724 2.583301642325022 }
        Line2d { -11.764121709359337 16.682763523168866 0.35631746790690144 -0.9343649512178942 }
        Line2d { -11.407804241452435 15.748398571950972 -6.774145896329724 -2.583301642325022 }
        Line2d { -18.18195013778216 13.16509692962595 3.2389322486279504 -8.493394360553928 }
        Line2d { -14.94301788915421 4.671702569072021 6.774145896329724 2.583301642325023 }
        Line2d { -8.168871992824485 7.255004211397044 0.35631746790690055 -0.9343649512178942 }
        Line2d { -7.8125545249175845 6.32063926017915 -6.774145896329725 -2.583301642325023 }
        Line2d { -14.58670042124731 3.737337617854127 50.420842283193764 -132.21767688529636 }
        Line2d { 35.834141861946456 -128.48033926744222 53.258802219419884 20.310095670693258 }
        Line2d { 89.09294408136634 -108.17024359674896 -61.286604479986735 160.7107716094776 }
        Line2d { 27.806339601379605 52.54052801272866 -53.2588022194199 -20.310095670693286 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    -6.099696676129021 39.610555652984175 0.934364951217893 0.3563174679068998
    1
    Bend { 0.7125995285372512 0 0.0 1 0.42 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 12.752501727281524 0.0 }
        Arc2d { 12.752501727281524 3.1279240608112193 3.1279240608112193 -1.5707963267948966 1.5707963267948966 }
        Line2d { 15.880425788092744 3.1279240608112193 0.0 10.536543538622052 }
        Arc2d { 12.752501727281524 13.664467599433271 3.1279240608112193 0.0 1.5707963267948966 }
        Line2d { 12.752501727281524 16.79239166024449 -12.752501727281524 0.0 }
        Line2d { 0.0 16.79239166024449 0.0 -16.79239166024449 }
      }
    }
  }
  Flange { 3 1
    0.0 0.0 0.0 -1.0
    -18.18195013778216 13.16509692962595 -0.3563174679068997 0.9343649512178931
    1
    Bend { 1.9949752534266665 0 5.25 0 0.25 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 25.79647987879941 0.0 }
        Line2d { 25.79647987879941 0.0 0.0 9.090018144926411 }
        Line2d { 25.79647987879941 9.090018144926411 -25.79647987879941 0.0 }
        Line2d { 0.0 9.090018144926411 0.0 -9.090018144926411 }
      }
    }
  }
}
)";
    Check(slotted, slottedText, 10244.072178485032);
    records(slotted, slottedText);
}

// A tab over a root hole across its near line whose side runs on through
// the root past the band, across another root hole beside the strip (a
// generated part): the hole across the near line is shared between the
// root's new edge and the strip's on the records, the band cut off the root
// first, deeper than that hole reaches. It loads, takes an edit, exports
// and reloads to the flanges' flat (a shapely union of the flanges less
// their setbacks and the strips) with no work records left and its bend
// lines mated, the root's hole beside the strip one circle as drawn.
TEST_F(SheetPartsTest, ATabsSideRunningOnPastItsBandOverARootHoleAcrossItsNearLineKeepsTheRootsOtherHoleWhole) {
    PartDef def;
    def.t = 1;
    def.what = "a side across a root hole past the band of a tab over a near-line hole";
    const std::string text = R"(Part { 1
  1.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 2.215721990648156 28.069574726346573 -109.72725264104076 -7.741448691892991 }
        Line2d { -107.51153065039261 20.328126034453582 4.2226083773961705 -59.851228713294965 }
        Line2d { -103.28892227299644 -39.52310267884138 109.72725264104078 7.741448691892991 }
        Line2d { 6.438330368044332 -31.781653986948392 -4.222608377396176 59.851228713294965 }
      }
      Loop2d { 1 0
        Arc2d { -70.03066917736344 20.930161895917323 1.2498356178301295 0.0 6.283185307179586 }
      }
      Loop2d { 1 0
        Arc2d { -98.9426372297279 -21.785280519654865 3.2048404836780193 0.0 6.283185307179586 }
      }
      Loop2d { 1 0
        Arc2d { -50.53660014117415 -5.726763976247405 5.017520797653642 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    -59.581094324125786 23.709701756700873 0.997520478554916 0.07037680628993628
    1
    Bend { 1.5707963267948966 0 1.25 0 0.27 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 42.82468415567663 0.0 }
        Line2d { 42.82468415567663 0.0 0.0 40.51260044642551 }
        Line2d { 42.82468415567663 40.51260044642551 -42.82468415567663 0.0 }
        Line2d { 0.0 40.51260044642551 0.0 -40.51260044642551 }
      }
    }
  }
  Flange { 3 1
    0.0 0.0 0.0 -1.0
    -106.85471455317862 11.018418161148775 -0.07037680628993617 0.9975204785549161
    1
    Bend { 1.661851733087259 0 1.75 1 0.3 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 29.360172251799018 0.0 }
        Line2d { 29.360172251799018 0.0 0.0 42.1684813405345 }
        Line2d { 29.360172251799018 42.1684813405345 -29.360172251799018 0.0 }
        Line2d { 0.0 42.1684813405345 0.0 -42.1684813405345 }
      }
      Loop2d { 1 0
        Arc2d { 3.526994990010458 24.836206406189902 1.3753666675532359 0.0 6.283185307179586 }
      }
    }
  }
}
)";
    Check(def, text, 9294.348562896035);
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    EXPECT_EQ(SplitCircles(part.FlatDb()), 0);
    EXPECT_EQ(RecordsFault(part.FlatDb()), "");
}

// A 100 x 24 plate, 2 thick, with tabs over 10..90 of its top and bottom
// edges (90 degrees, inside radius 4: each takes 6 of the plate) and one
// round hole. A hole of radius 7 about the plate's middle line crosses both
// tabs' near lines and parts what is left of the plate between them into
// two faces joined only through the bend zones: no flat is built for that,
// wherever the hole lies along the tabs. Away from the tabs' middle the
// hole used to load with the plate still lying under the second tab's bend
// zone, a flat 115 short. A hole clear of both near lines, or crossing one
// only, loads to the flanges' area less the whole hole.
TEST_F(SheetPartsTest, AHoleThatPartsThePlateBetweenTwoBendZonesIsRefusedByName) {
    struct Case {
        double H, x, y, r;
        bool refused;
    } cases[] = {
        {24, 50, 12, 7, true},    // about the tabs' middle
        {24, 30, 12, 7, true},    // off it: the flat lost the band's material
        {24, 78, 12, 7, true},    // near the tabs' ends
        {24, 30, 12, 5, false},   // between the near lines
        {40, 30, 12, 7, false},   // across the bottom tab's near line only
    };
    for (const Case& c : cases) {
        PartDef p;
        p.t = 2;
        p.flanges.push_back(Root(Rect(100, c.H)));
        p.flanges[0].holes.push_back({c.x, c.y, c.r, false, {}});
        p.flanges.push_back(OnRootEdge(2, 1, 100, c.H, 10, 80, 30, kPi / 2, 4, 0.44));
        p.flanges.push_back(OnRootEdge(3, 3, 100, c.H, 10, 80, 30, kPi / 2, 4, 0.44));
        p.what = "plate " + Num(c.H) + " high, hole of radius " + Num(c.r) + " at " + Num(c.x) + ", " + Num(c.y);
        if (!c.refused) {
            CheckLoad(p, ExpectedArea(p), true);
            continue;
        }
        const std::string failure = RefusalOf(p);
        EXPECT_NE(failure.find("could not be laid flat: a hole of its parent crosses its near line and another bend's "
                               "too"),
                  std::string::npos)
            << p.what << ": " << failure;
    }
}

// A plate with a corner of 71.6 degrees (its left edge rising 60 over 20)
// and two tabs, 1 thick, both bent 90 degrees: one on the left edge 10 to
// 21 from that corner (inside radius 3), then one on the bottom edge from
// 1 to 60 (inside radius 5, taking 6 of the plate). The left edge cuts
// across the second tab's band beside its end, where the plate keeps the
// corner's sliver beside the strip as a face of its own; the cut of the
// plate along the strip's side then lost that face, which stopped the
// debug build's check of the cut. The flat is the flanges' area with the
// band's corner beyond the left edge (the triangle between x = 1 and the
// edge for depths 3 to 6: 1.5) not taken off the plate.
TEST_F(SheetPartsTest, ACornersSliverBesideAStripSurvivesTheCutAlongTheStripsSide) {
    PartDef p;
    p.t = 1;
    p.flanges.push_back(Root({{0, 0}, {100, 0}, {100, 60}, {20, 60}}));
    const double len = std::hypot(20.0, 60.0);
    const Pt d{-20 / len, -60 / len};  // the left edge, from its top down to the corner
    FlangeDef left;
    left.id = 2;
    left.parent = 1;
    left.p1 = {0, 11};
    left.v1 = {0, -1};
    left.p2 = {20 + d.x * (len - 10), 60 + d.y * (len - 10)};
    left.v2 = {-d.x, -d.y};
    left.angle = kPi / 2;
    left.radius = 3;
    left.k = 0.4;
    left.outline = Rect(30, 11);
    left.width = 11;
    p.flanges.push_back(left);
    FlangeDef bottom = OnRootEdge(3, 3, 100, 60, 1, 59, 30, kPi / 2, 5, 0.4);
    p.flanges.push_back(bottom);
    p.what = "a tab beside a corner of 71.6 degrees after a tab on the corner's other edge";
    CheckLoad(p, ExpectedArea(p) + 1.5, true);
}

// A tab over 10..90 of a 100 x 60 plate's bottom edge, 1.5 thick, and a
// tab on its far edge ending a few hundredths short of the first tab's
// corner (both 90 degrees, inside radius 3): the first tab keeps that
// sliver beside the second's bend zone. Narrower than the depth at which
// the strip's ends are probed, the sliver was not found: the part was
// refused as a bend line missing its flange, or the flat lost the sliver.
// Each loads to the flanges' area, the sliver the first tab's own.
TEST_F(SheetPartsTest, ATabEndingHundredthsShortOfItsParentsCornerLoadsToTheFlangesArea) {
    for (double gap : {0.003, 0.005, 0.01, 0.015, 0.05}) {
        PartDef p;
        p.t = 1.5;
        p.flanges.push_back(Root(Rect(100, 60)));
        p.flanges.push_back(OnRootEdge(2, 3, 100, 60, 10, 80, 30, kPi / 2, 3, 0.4));
        FlangeDef far;
        far.id = 3;
        far.parent = 2;
        far.p1 = {0, 80 - gap};
        far.v1 = {0, -1};
        far.p2 = {30, 80};
        far.v2 = {0, -1};
        far.angle = kPi / 2;
        far.radius = 3;
        far.k = 0.4;
        far.outline = Rect(30, 80 - gap);
        far.width = 80 - gap;
        p.flanges.push_back(far);
        p.what = "a tab " + Num(gap) + " short of its parent's corner";
        CheckLoad(p, ExpectedArea(p), true);
    }
}

// A saved model image of the fold test data read into the part, its flat
// built (the image is followed by the sheet thickness, as saved).
static void LoadSavedPart(PartModel* part, const std::string& image, double thickness) {
    ASSERT_FALSE(image.empty());
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const bool written = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    std::rewind(f);
    part->SetFlatDb(nullptr);
    part->SetThickness(thickness);
    const int read = written ? part->ModelDb()->ReadImage(f) : 0;
    std::fclose(f);
    ASSERT_EQ(read, 2) << "the image could not be read";
    OperationVisitor op(part, nullptr);
    ASSERT_EQ(op.BuildFlat(), 0) << op.Failure();
}

// The tab of the part above, saved with its hole the cap beyond the far
// line alone (the circle clipped to the far line, factor 0.21, as a
// narrowing edit that kept the strip's material over the hole's part used
// to leave it), edited again and again with the outside kept, its far line each time on the edge the tab has
// moved to, where the part of its hole opened onto that edge stays the
// tab's: every edit of the records the last one left gives the flat of the
// tab with that cap and the new factor (the judge's shapely areas, the
// hole clipped to the tab), the records sound and the strip's lines mated,
// through the export.
TEST_F(SheetPartsTest, RepeatedKeptOutsideEditsOfATabWithAHolePartOnItsEdge) {
    const std::pair<double, double> steps[] = {
        {0.1, 4709.160543265848}, {0.4, 4731.1681384813055}, {0.21, 4717.229994844848}, {0.1, 4709.160543265848}};
    PartModel part(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(LoadSavedPart(&part, DataFile("tab_with_its_holes_cap_ending_on_its_far_line.mdl"), 3));
    ASSERT_NEAR(FlatArea(part.FlatDb()), 4717.229994844848, 1e-6 * 4717.229994844848);
    for (const auto& [factor, area] : steps) {
        SCOPED_TRACE("to factor " + Num(factor));
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 2.25, 1, kPi / 2, factor, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area);
        EXPECT_EQ(FlatFault(part.FlatDb(), area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        // The near line one line each side, the far line two each side of
        // the hole's opening.
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), 6);
        ExpectExportedArea(&part, area);
    }
}

// A tab without relief slots given a larger radius with the outside kept,
// whose parent has slots cut in from the opposite edge ending in a half
// circle, one under a side line of the tab (or one under each): the side
// leaves the parent through the slot's rounded end only, which a cut along
// the side and the join after it would leave in two arcs. The notch is cut
// in the part of the parent between the bend and a clear line across it
// short of the slots. Areas from the flanges' own numbers, the half
// circles' included.
TEST_F(SheetPartsTest, ATabWhoseSideLineLeavesItsParentThroughASlotsRoundedEndTakesALargerRadius) {
    const double W = 120, H = 100, t = 2, k = 0.4, l = 25;
    struct Slot {
        double x, r, depth;
    };
    struct Case {
        double a, w, degrees, from, to;
        std::vector<Slot> slots;
    } cases[] = {{40, 30, 90, 1, 4, {{45, 6, 30}}},
                 {40, 30, -90, 1, 3, {{65, 6, 30}}},
                 {40, 30, 120, 0.5, 3, {{41, 8, 60}}},
                 {30, 50, 60, 1, 5, {{78, 5, 20}}},
                 {35, 40, -135, 2, 4, {{38, 6, 25}, {72, 4, 40}}}};
    for (const Case& c : cases) {
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            FlangeDef root = Root({});
            root.outline.push_back({0, 0});
            for (const Slot& s : c.slots) {
                root.outline.push_back({s.x - s.r, 0});
                root.outline.push_back({s.x - s.r, s.depth});
                root.sweeps.resize(root.outline.size(), 0.0);
                root.sweeps.back() = -kPi;
                root.outline.push_back({s.x + s.r, s.depth});
                root.outline.push_back({s.x + s.r, 0});
            }
            for (const Pt q : {Pt{W, 0}, Pt{W, H}, Pt{0, H}}) root.outline.push_back(q);
            p.flanges.push_back(root);
            p.flanges.push_back(OnRootEdge(2, 1, W, H, c.a, c.w, l, c.degrees * kPi / 180, radius, k));
            p.what = "tab over " + Num(c.a) + ".." + Num(c.a + c.w) + " at " + Num(c.degrees) + " degrees, " +
                     Num(static_cast<double>(c.slots.size())) + " slot(s), the first at " + Num(c.slots[0].x) +
                     ", radius " + Num(c.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        // Each slot's rounded end lies under a side line of the tab, its
        // walls clear of it.
        for (const Slot& s : c.slots) {
            const bool under = std::fabs(s.x - c.a) < s.r || std::fabs(s.x - c.a - c.w) < s.r;
            ASSERT_TRUE(under);
        }
        const double drawn = W * H + l * c.w;
        double slots = 0;
        for (const Slot& s : c.slots) slots += 2 * s.r * s.depth + kPi * s.r * s.r / 2;
        const double A = std::fabs(c.degrees) * kPi / 180;
        const double setback = (c.to + t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0);
        ASSERT_NEAR(ExpectedArea(after), drawn - slots + c.w * (A * (c.to + k * t) - 2 * setback), 1e-9);
        ExpectKeptOutsideEditIs(before, after, c.to, A, k);
    }
}

// As above, where a flange runs along the whole of the parent's side edge
// next to the slot: every clear line across the parent short of the slot
// crosses that flange's bend line, which the cut leaves in two and the
// join makes one again, mated with the flange's strip. Areas from the
// flanges' own numbers.
TEST_F(SheetPartsTest, ATabWhoseSideLineLeavesItsParentThroughASlotBesideAFlangeAlongAWholeSideTakesALargerRadius) {
    const double W = 120, H = 100, t = 2, k = 0.4, l = 25, a = 40, w = 30, r = 6, depth = 30;
    struct Case {
        double degrees, from, to, slotX;
        int sideEdge;
        double sideDegrees, sideRadius;
    } cases[] = {{90, 1, 4, 45, 2, 90, 1},      {-90, 1, 3, 45, 2, -60, 2}, {120, 0.5, 3, 45, 2, 90, 1},
                 {90, 1, 4, 66, 0, 90, 1.5},    {-90, 1, 3, 66, 0, -120, 1}};
    for (const Case& c : cases) {
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            FlangeDef root = Root({{0, 0}, {c.slotX - r, 0}, {c.slotX - r, depth}, {c.slotX + r, depth},
                                   {c.slotX + r, 0}, {W, 0}, {W, H}, {0, H}});
            root.sweeps = {0, 0, -kPi};
            p.flanges.push_back(root);
            p.flanges.push_back(OnRootEdge(2, 1, W, H, a, w, l, c.degrees * kPi / 180, radius, k));
            p.flanges.push_back(OnRootEdge(3, c.sideEdge, W, H, 0, H, 20, c.sideDegrees * kPi / 180, c.sideRadius, k));
            p.what = "tab at " + Num(c.degrees) + " degrees, slot at " + Num(c.slotX) + ", flange on edge " +
                     Num(c.sideEdge) + " at " + Num(c.sideDegrees) + ", radius " + Num(c.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        ASSERT_TRUE(std::fabs(c.slotX - a) < r || std::fabs(c.slotX - a - w) < r);
        ExpectKeptOutsideEditIs(before, after, c.to, std::fabs(c.degrees) * kPi / 180, k);
    }
}

// A tab with relief slots over a root hole across its near line, given a
// larger radius: the band its new near line takes is in pieces round the
// hole, and a side of the tab leaves the root through the rounded end of
// a slot across another flange's near line further in. The notch is cut
// short of a clear line across the root, which crosses the bend line of a
// flange along the root's side (in the second part also cut short by that
// slot). Parts from the generator; the areas the judge's (shapely, holes
// at their place on the flat).
TEST_F(EditsOfStripsWhereHolesMeet, ARelievedTabOverANearLineHoleBesideAFlangeAlongItsRootsSideTakesALargerRadius) {
    const Edit edits[] = {
        {"relief_tab_over_a_near_line_hole_beside_a_flange_along_its_roots_side.3d", 11.42, 50.80390820921969, 0.32,
         20853.95746563822, 20853.95746563822, 0},
        {"relief_tab_over_a_near_line_hole_beside_a_flange_over_a_slot.3d", 6.07, 90.0, 0.38, 14894.959247336323,
         14894.959247336317, 0}};
    for (const Edit& e : edits) CheckAndReload(e);
}

// The part saved as a 3D model image and loaded again: it unfolds to a
// flat of the area expected, its pieces' material and records whole, its
// bend lines mated, through the export.
static void ExpectReloadedFlat(PartModel* part, double area) {
    PartModel copy(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(*part, part->Thickness(), copy));
    OperationVisitor again(&copy, nullptr);
    ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
    EXPECT_NEAR(FlatArea(copy.FlatDb()), area, 1e-6 * area) << "after reload";
    EXPECT_EQ(FlatFault(copy.FlatDb(), area), "") << "after reload";
    EXPECT_EQ(RecordsFault(copy.FlatDb()), "") << "after reload";
    ExpectBendLinesMated(copy.FlatDb());
    ExpectExportedArea(&copy, area);
}

// The places where a loop of the flat's pieces runs straight on and
// straight back along the same line (a zero-width slit into or out of the
// material), none in a sound flat: the area and the export cannot see them.
static int SlitsIn(ModelDb* flat) {
    int slits = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, id, &piece)) continue;
        for (const fold_detail::Sub& sub : piece.subs) {
            std::vector<const fold_detail::Loop*> loops{&sub.outline};
            for (const fold_detail::Loop& c : sub.cutouts) loops.push_back(&c);
            for (const fold_detail::Loop* loop : loops)
                for (std::size_t i = 0; loop->size() > 2 && i < loop->size(); ++i) {
                    const fold_detail::Edge& a = (*loop)[i];
                    const fold_detail::Edge& b = (*loop)[(i + 1) % loop->size()];
                    if (!a.IsLine() || !b.IsLine()) continue;
                    const double ax = a.E().x() - a.S().x(), ay = a.E().y() - a.S().y();
                    const double bx = b.E().x() - b.S().x(), by = b.E().y() - b.S().y();
                    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
                    if (la < 1e-9 || lb < 1e-9) continue;
                    if (std::fabs(ax * by - ay * bx) < 1e-9 * la * lb && ax * bx + ay * by < 0) ++slits;
                }
        }
    }
    return slits;
}

// A 100 x 60 plate with a hole across the near line of a tab on its top
// edge, drawn at radius 2, and the tab (radius R, factor k) with a hole of
// its own across its far line: every line across the strip meets a part
// of one of them.
PartDef PlateAndTabHolesAcrossBothLines(double R, double k) {
    const double W = 100, H = 60, t = 2, l = 30, a = 30, w = 40, R0 = 2, r = 2.5;
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(Rect(W, H)));
    p.flanges[0].holes.push_back(Hole{38, H - (R0 + t), r, false, {}});
    p.flanges.push_back(OnRootEdge(2, 1, W, H, a, w, l, kPi / 2, R, k));
    p.flanges[1].holes.push_back(Hole{R0 + t, w / 2, r, true, {}});
    p.what = "radius " + Num(R) + ", factor " + Num(k);
    return p;
}

// A strip laid anew between the parts of a plate's hole across its near
// line and of the tab's own across its far line (every line across it
// meets one), then edited again, back to the values it was drawn with and
// on to others, the outside kept each time: each flat is that of the part
// drawn with the values of the last edit (the flanges' own numbers), its
// records whole (no outline left with a slit where a flange's old corner
// was) and its bend lines mated, through the export and a save and reload.
TEST_F(SheetPartsTest, AStripLaidAnewBetweenHolePartsOfBothEdgesTakesFurtherEdits) {
    const double R0 = 2, k0 = 0.44;
    auto def = [](double R, double k) { return PlateAndTabHolesAcrossBothLines(R, k); };
    struct Step {
        double radius, factor;
    };
    const std::vector<std::vector<Step>> runs = {
        {{3, 0.44}, {R0, k0}},
        {{1.5, 0.3}, {R0, k0}},
        {{3, 0.5}, {1.5, 0.5}},
        {{2.5, 0.44}, {3, 0.44}, {R0, k0}},
    };
    for (const std::vector<Step>& run : runs) {
        PartModel edited(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(edited, Text(def(R0, k0))), 0);
        std::string trace = "from radius " + Num(R0);
        for (const Step& s : run) {
            const PartDef after = def(s.radius, s.factor);
            trace += " to " + after.what;
            SCOPED_TRACE(trace);
            PartModel made(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
            OperationVisitor op(&edited, nullptr);
            ASSERT_EQ(op.ModifyBend(2, s.radius, 1, kPi / 2, s.factor, 1, 0, 0, 0, 0), 0) << op.Failure();
            const double expected = ExpectedArea(after);
            EXPECT_NEAR(FlatArea(edited.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(edited.FlatDb(), expected), "");
            EXPECT_EQ(RecordsFault(edited.FlatDb()), "");
            EXPECT_EQ(SlitsIn(edited.FlatDb()), 0);
            EXPECT_EQ(StrayFlanges(edited.FlatDb()), 0);
            ExpectBendLinesMated(edited.FlatDb());
            ExpectExportedArea(&edited, expected);
            ExpectReloadedFlat(&edited, expected);
        }
    }
}

// A 100 x 60 plate with a tab of radius 3 (factor k) on its right edge and
// a slot of the plate lying in the tab's strip, its straight back offset
// by less than the coordinate tolerance across the near line (into the
// strip where offset is negative); the tab's
// hole across its far line meets the slot's far side in the strip, so the
// two make one opening right across it.
PartDef PlateSlotOnNearLineMeetingTabHole(double k, double offset) {
    const double W = 100, H = 60, t = 2, R = 3, a = 10, w = 40, l = 30;
    const double setback = R + t, slot = 2.4, y0 = 24, y1 = 36;
    const double x0 = W - setback - offset;
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(Rect(W, H)));
    Hole s{0, 0, 0, false, {{x0 + slot, y0}, {x0 + slot, y1}, {x0, y1}, {x0, y0}}};
    s.sweeps = {0, kPi, 0, kPi};
    p.flanges[0].holes.push_back(s);
    p.flanges.push_back(OnRootEdge(2, 0, W, H, a, w, l, kPi / 2, R, k));
    p.flanges[1].holes.push_back(Hole{3.5, 30 - a, 2.5, false, {}});
    p.what = "factor " + Num(k) + ", the slot's back " + Num(offset) + " across the near line";
    return p;
}

// The slot and the tab's hole of PlateSlotOnNearLineMeetingTabHole leave no
// line across the strip clear of them. A kept-outside change of the factor
// narrows or widens the strip with the near line where it was: the slot
// keeps its place on the plate (on the near line, where the load lays it),
// the tab's hole moves with the tab, and the two still meet. The flat is
// the flanges' own material less the one opening they make (their common
// part a circle segment cut off by the slot's far side), its records whole
// and its bend lines mated, through the export and a save and reload.
TEST_F(SheetPartsTest, APlatesSlotOnTheNearLineMeetingTheTabsHoleTakesAKeptOutsideFactorChange) {
    const double t = 2, R = 3, setback = R + t, slot = 2.4, cx = 3.5, r = 2.5;
    // The circle segment the slot's far side (as drawn) cuts off the tab's
    // hole, its centre at the far line less the tab's setback plus its own x.
    auto common = [&](double k, double offset) {
        const double d = kPi / 2 * (R + k * t) - setback + cx - (slot - offset);
        return r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
    };
    for (double offset : {-0.0008})
        for (double factor : {0.3, 0.5}) {
            const PartDef before = PlateSlotOnNearLineMeetingTabHole(0.44, offset);
            const PartDef after = PlateSlotOnNearLineMeetingTabHole(factor, offset);
            SCOPED_TRACE(after.what);
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
            const double loaded = ExpectedArea(before) + common(0.44, offset);
            ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, R, 1, kPi / 2, factor, 1, 0, 0, 0, 0), 0) << op.Failure();
            const double expected = ExpectedArea(after) + common(factor, offset);
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            EXPECT_EQ(RecordsFault(part.FlatDb()), "");
            EXPECT_EQ(SlitsIn(part.FlatDb()), 0);
            EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
            ExpectBendLinesMated(part.FlatDb());
            ExpectExportedArea(&part, expected);
            ExpectReloadedFlat(&part, expected);
        }
}

// A 100 x 60 plate, 1.5 thick, with a tab of inside radius R (factor 0.32)
// on its right edge, a slot of the plate along the edge 1.1 to 3.9 from it
// and a hole of the tab 1.2 to 5.8 from its edge, level with the slot's
// straight sides: while the radius is 0 each crosses its own bend line
// into the strip and they keep apart there.
PartDef PlateSlotAndTabHoleAcrossBothLines(double R) {
    const double W = 100, H = 60, t = 1.5, a = 10, w = 36, l = 30;
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(Rect(W, H)));
    Hole s{0, 0, 0, false, {{W - 1.1, 15}, {W - 1.1, 37}, {W - 3.9, 37}, {W - 3.9, 15}}};
    s.sweeps = {0, kPi, 0, kPi};
    p.flanges[0].holes.push_back(s);
    p.flanges.push_back(OnRootEdge(2, 0, W, H, a, w, l, kPi / 2, R, 0.32));
    p.flanges[1].holes.push_back(Hole{3.5, 30 - a, 2.3, false, {}});
    p.what = "inside radius " + Num(R);
    return p;
}

// A kept-outside radius change of the tab of PlateSlotAndTabHoleAcrossBothLines
// from 0 widens the strip past both holes: the slot keeps its place on the
// plate, the tab's hole moves with the tab, and the two now meet in the
// strip, one opening right across it. The strip is the material beside
// them in two pieces; laid as one outline running across itself, it read
// as their common part filled. The flat is the flanges' own material less
// the holes, their common part (a circle segment cut off by the slot's
// straight side) counted once.
TEST_F(SheetPartsTest, APlatesSlotAndATabsHoleMeetingInTheStripAfterAKeptOutsideRadiusChange) {
    const double t = 1.5, k = 0.32, r = 2.3;
    const PartDef before = PlateSlotAndTabHoleAcrossBothLines(0);
    for (double R : {2.0, 2.12}) {
        const PartDef after = PlateSlotAndTabHoleAcrossBothLines(R);
        SCOPED_TRACE(after.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(before), 1e-6 * ExpectedArea(before));
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, R, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
        // Across the strip from the near line (its outside setback R + t
        // from the plate's edge): the slot's side in the strip, and the
        // hole's centre (the allowance to the far line, then 3.5 into the
        // tab less the setback).
        const double setback = R + t, side = setback - 1.1, centre = kPi / 2 * (R + k * t) + 3.5 - setback;
        const double d = centre - side;
        ASSERT_LT(d, r);
        const double common = r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
        const double expected = ExpectedArea(after) + common;
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(SlitsIn(part.FlatDb()), 0);
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, expected);
        ExpectReloadedFlat(&part, expected);
    }
}

// The tab whose hole across its far line reaches deep into its strip (as
// above), saved with the hole the tab's cap beyond the far line alone and
// factor 0.21, the strip's far edge straight across the cap: edited with
// its own values and then on from there, it gives the flats of that part
// with the new factor (the judge's shapely areas, the hole clipped to the
// tab), its records whole, also once saved and loaded again.
TEST_F(SheetPartsTest, AStripThatKeptItsMaterialAcrossAChildsHolePartTakesFurtherEdits) {
    const std::string saved = DataFile("tab_with_its_holes_cap_ending_on_its_far_line.mdl");
    struct Case {
        double factor, area;
    };
    const Case cases[] = {{0.1, 4709.160543265848}, {0.4, 4731.1681384813055}, {0.21, 4717.229994844848}};
    for (const Case& c : cases) {
        SCOPED_TRACE("to factor 0.21, then " + Num(c.factor));
        PartModel part(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(LoadSavedPart(&part, saved, 3));
        for (double factor : {0.21, c.factor}) {
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, 2.25, 1, kPi / 2, factor, 1, 0, 0, 0, 0), 0) << op.Failure();
        }
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, c.area);
        ExpectReloadedFlat(&part, c.area);
    }
}

// A tab whose hole's cap ends on its bend line (the hole across the far
// line clipped to the tab, as a kept-outside narrowing used to leave it):
// unfolded from the saved part, and saved and loaded again, it unfolds to
// the flat it was saved with, the strip's far edge straight across the cap
// (the judge's shapely area).
TEST_F(SheetPartsTest, ATabWhoseHolesCapEndsOnItsBendLineReloadsToItsFlat) {
    const double area = 4717.229994844848;
    PartModel part(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(LoadSavedPart(&part, DataFile("tab_with_its_holes_cap_ending_on_its_far_line.mdl"), 3));
    ASSERT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area);
    EXPECT_EQ(FlatFault(part.FlatDb(), area), "");
    ExpectReloadedFlat(&part, area);
}

// A tab (40 wide, 20 long, on a 100 x 60 plate, thickness 3, inside
// radius 2.25, either way up, two factors) whose hole is the cap of a
// circle of radius 2.8 cut off by a chord 1 from its centre, the chord on
// the tab's far line or 0.0005 off it either way (within the tolerance):
// the arc beyond the line, the cap in the tab, or bulging back over it into
// the strip. The far line's cut crossed no element of the hole and, its
// chord lying along the cut, took it for inside neither side: the pieces
// filled the cap (the debug build stopped at the cut's check, the release
// build refused the flat). Each part gives the flanges' own area less the
// cap (the judge's shapely area 6.836479 of the cap), through the edit, the
// export and a reload, and the cap is taken out of the piece its arc lies
// in: the tab beyond the far line, the strip before it.
TEST_F(SheetPartsTest, ATabHoleWhoseChordLiesOnTheFarLineIsCutFromThePieceItsArcLiesIn) {
    const double W = 100, H = 60, a = 30, w = 40, l = 20, t = 3, r = 2.25, R = 2.8, e = 1;
    const double half = std::sqrt(R * R - e * e), sweep = 2 * std::acos(e / R);
    for (double degrees : {90.0, -90.0})
        for (double k : {0.42, 0.1})
            for (bool beyond : {true, false})
                for (double off : {0.0, 0.0005, -0.0005}) {
                    const double A = degrees * kPi / 180, setback = (r + t) * std::tan(std::fabs(A) / 2);
                    const double x = setback + off;
                    PartDef p;
                    p.t = t;
                    p.flanges.push_back(Root(RootShape(W, H).Outline()));
                    p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, l, A, r, k));
                    // Counterclockwise: the arc turns away from the chord
                    // to the side the cap lies on.
                    Hole cap{0, 0, R, false, {}};
                    cap.poly = beyond ? std::vector<Pt>{{x, w / 2 - half}, {x, w / 2 + half}}
                                      : std::vector<Pt>{{x, w / 2 + half}, {x, w / 2 - half}};
                    cap.sweeps = {sweep};
                    p.flanges[1].holes.push_back(cap);
                    p.what = Num(degrees) + " degrees, factor " + Num(k) + ", the cap " +
                             (beyond ? "beyond the far line" : "in the strip") + ", its chord " + Num(off) +
                             " off the line";
                    const double expected = ExpectedArea(p), hole = HoleArea(cap);
                    ASSERT_NEAR(hole, 6.836479, 1e-6);
                    Check(p, Text(p), expected);
                    if (HasFatalFailure()) return;
                    SCOPED_TRACE(p.what);
                    PartModel part(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
                    const double strip = w * std::fabs(A) * (r + k * t);
                    const double pieces[3] = {W * H - w * setback, strip - (beyond ? 0 : hole),
                                              (l - setback) * w - (beyond ? hole : 0)};
                    for (std::int32_t id = 1; id <= 3; ++id) {
                        fold_detail::Piece piece;
                        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), id, &piece)) << "flange " << id;
                        EXPECT_NEAR(fold_detail::PieceArea(piece), pieces[id - 1], 1e-6 * expected) << "flange " << id;
                    }
                }
}

// A tab on a 100 x 60 plate (thickness 3, inside radius 2.25, factor
// 0.42, either way up) with a round hole (radius 2.8) across its far line,
// whose part before that line ends inside the 5.513 wide strip. The strip
// narrowed with the outside kept, to factor 0.21 (4.524) or 0.1 (4.006):
// where the hole's part reaches 0.05 deeper than the new strip, the part
// drawn with the new factor has the hole run right across the strip and
// 0.05 into the plate, cut out of all three flanges; the edit filled the
// part over the strip and kept only the tab's cap beyond the far line
// (the flat 1.4 to 2 mm2 too large, the saved part's hole clipped to that
// cap). 0.05 shallower, the hole ends inside the narrowed strip. Each edit
// gives the flat of the part drawn with the new factor: the flanges' own
// area less the whole hole (the hole inside the material laid flat), each
// flange's material as that part loads it, the records sound, the lines
// mated, through the export, and saved and loaded again (the model keeps
// the whole hole).
TEST_F(SheetPartsTest, AKeptOutsideNarrowingGivesAChildsHoleRunningAcrossTheNewStripItsRedrawnFlat) {
    const double W = 100, H = 60, a = 30, w = 40, l = 20, t = 3, r = 2.25, R = 2.8, k0 = 0.42;
    const double setback = (r + t) * std::tan(kPi / 4);
    auto def = [&](double degrees, double k, double reach) {
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(RootShape(W, H).Outline()));
        p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, l, degrees * kPi / 180, r, k));
        // The hole reaches `reach` back from the far line towards the near.
        p.flanges[1].holes.push_back({setback - reach + R, w / 2, R, false, {}});
        p.what = "drawn with factor " + Num(k) + ", " + Num(degrees) + " degrees, the hole reaching " +
                 Num(reach) + " back";
        return p;
    };
    for (double degrees : {90.0, -90.0})
        for (double k1 : {0.21, 0.1})
            for (double over : {0.05, -0.05}) {
                const double reach = kPi / 2 * (r + k1 * t) + over;
                ASSERT_LT(reach, kPi / 2 * (r + k0 * t));
                const PartDef drawn = def(degrees, k0, reach), redrawn = def(degrees, k1, reach);
                SCOPED_TRACE("from factor " + Num(k0) + " to " + Num(k1) + ", " + Num(degrees) +
                             " degrees, the hole reaching " + Num(reach) + " back");
                const double expected = ExpectedArea(redrawn);
                PartModel made(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(made, Text(redrawn)), 0);
                ASSERT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected);
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(drawn)), 0);
                ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(drawn), 1e-6 * expected);
                OperationVisitor op(&part, nullptr);
                ASSERT_EQ(op.ModifyBend(2, r, 1, kPi / 2, k1, 1, 0, 0, 0, 0), 0) << op.Failure();
                EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
                for (std::int32_t id = 1; id <= static_cast<std::int32_t>(made.FlatDb()->Count(4)); ++id) {
                    fold_detail::Piece edited, loaded;
                    if (!fold_detail::ReadPiece(made.FlatDb(), id, &loaded)) continue;
                    ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), id, &edited)) << "flange " << id;
                    EXPECT_NEAR(fold_detail::PieceArea(edited), fold_detail::PieceArea(loaded), 1e-6 * expected)
                        << "flange " << id;
                }
                EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
                EXPECT_EQ(RecordsFault(part.FlatDb()), "");
                EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
                EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
                ExpectExportedArea(&part, expected);
                ExpectReloadedFlat(&part, expected);
            }
}

// A tab between relief slots deeper than the band its parent gives up,
// given a radius so much larger with the outside kept that its strip would
// narrow past nothing: the strip is laid anew and its near line moves into
// the parent short of the slots' ends. The parent holds no material beside
// the band (the slots are there), but the new line runs on through it past
// each slot, so the notch is cut across there. A slot on one side only
// leaves plain material on the other. Areas from the flanges with the new
// values; the export and the part saved and loaded again keep them.
TEST_F(SheetPartsTest, ATabBetweenDeepReliefSlotsTurnedOverByALargerRadiusKeepsTheParentsSlots) {
    const double W = 120, H = 100, t = 1, k = 0.4;
    struct Case {
        double degrees, from, to;
        int edge;
        double a, w, slot, depth;
        bool lowSlot, highSlot;
    } cases[] = {{90, 0.5, 4, 3, 40, 30, 1, 8, true, true},     {-90, 0.5, 4, 2, 30, 25, 0.75, 7, true, true},
                 {60, 0, 5, 1, 35, 40, 1.5, 6, true, true},      {75, 1, 12, 0, 20, 30, 1, 13, false, true},
                 {-60, 0, 5, 3, 50, 20, 2, 6, true, false},      {45, 0, 9, 1, 10, 50, 1, 6, true, true}};
    for (const Case& c : cases) {
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            RootShape root(W, H);
            if (c.lowSlot) root.AddNotch(c.edge, c.a - c.slot, c.a, c.depth);
            if (c.highSlot) root.AddNotch(c.edge, c.a + c.w, c.a + c.w + c.slot, c.depth);
            p.flanges.push_back(Root(root.Outline()));
            p.flanges.push_back(OnRootEdge(2, c.edge, W, H, c.a, c.w, 25, c.degrees * kPi / 180, radius, k));
            p.what = "tab " + Num(c.w) + " on edge " + std::to_string(c.edge) + " at " + Num(c.degrees) +
                     " degrees, slots " + Num(c.slot) + " by " + Num(c.depth) + (c.lowSlot ? " low" : "") +
                     (c.highSlot ? " high" : "") + ", radius " + Num(c.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        ExpectKeptOutsideEditIs(before, after, c.to, std::fabs(c.degrees) * kPi / 180, k);
    }
}

namespace {

// As ExpectKeptOutsideEditIs, the folded corners aside: a hole lying in the
// bend zone is folded round it from wherever its circle is split, which the
// edit and the load choose apart.
void ExpectKeptOutsideEditHasTheFlangesFlat(const PartDef& before, const PartDef& after, double R, double A,
                                            double k, double expected = 0) {
    PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
    ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
    const std::int32_t bend = ChangedBendRecord(*edited.ModelDb(), *made.ModelDb());
    ASSERT_NE(bend, 0);
    OperationVisitor op(&edited, nullptr);
    ASSERT_EQ(op.ModifyBend(bend, R, 1, A, k, 1, 0, 0, 0, 0), 0) << op.Failure();
    EXPECT_EQ(op.Failure(), "") << "an edit done names no failure";
    if (expected == 0) expected = ExpectedArea(after);
    EXPECT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected) << "the part drawn with the new values";
    EXPECT_NEAR(FlatArea(edited.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(FlatFault(edited.FlatDb(), expected), "");
    EXPECT_EQ(RecordsFault(edited.FlatDb()), "");
    EXPECT_EQ(SheetPartsTest::StrayFlanges(edited.FlatDb()), 0);
    EXPECT_EQ(ExpectBendLinesMated(edited.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
    ExpectExportedArea(&edited, expected);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(edited.ModelDb()->WriteImage(f, 2, 1), 1);
    edited.ModelDb()->EndIdMap();
    std::rewind(f);
    PartModel copy(nullptr, nullptr);
    copy.SetFlatDb(nullptr);
    copy.SetThickness(before.t);
    const int read = copy.ModelDb()->ReadImage(f);
    std::fclose(f);
    ASSERT_EQ(read, 2);
    OperationVisitor again(&copy, nullptr);
    ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
    EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
    EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
    ExpectBendLinesMated(copy.FlatDb());
}

}  // namespace

// A tab whose own hole across its far line runs right across the strip
// into the plate and past the plate's edge as drawn (the setback past the
// near line), so that it can be no hole of the plate, alone or beside a
// plate hole across the near line, given a new radius with the outside
// kept. No line across the strip is clear of the hole. The tab's hole
// moves on with the tab, across the strip still or back short of the new
// near line, and the plate's stays where it is. It was refused, although
// the part drawn with the new values loads; the flat is that part's, its
// area from the flanges with the new values and its holes where that
// part's load has them.
TEST_F(SheetPartsTest, KeptOutsideEditsOfATabWhoseHoleRunsAcrossTheStripIntoThePlate) {
    const double W = 100, H = 60, t = 2, k = 0.4, a = 30, w = 40, l = 25;
    struct Case {
        double degrees, from, to;
        double x, r;            // the tab's hole, from the tab's edge as drawn
        double plateY, plateR;  // the plate's hole across the near line (none: 0)
    } cases[] = {
        // Still across after the edit.
        {90, 0, 0.5, 1.6, 1.5, 0, 0},
        {-90, 0.5, 0, 1.6, 1.5, 0, 0},
        {60, 0.5, 0, 1.04, 1, 0, 0},
        // Back short of the new near line, as a larger radius leaves it.
        {90, 0, 0.5, 1.8, 1.2, 0, 0},
        {-90, 0, 0.5, 1.8, 1.2, 0, 0},
        {60, 0, 0.5, 1.2, 1, 0, 0},
        // Beside a plate hole across the near line.
        {90, 0, 0.5, 1.8, 1.2, H - 1.8, 0.9},
        {-90, 0.5, 0, 1.6, 1.5, H - 1.8, 0.9},
        {60, 0, 0.5, 1.2, 1, H - 1.1, 0.5},
    };
    for (const Case& c : cases) {
        const double A = std::fabs(c.degrees) * kPi / 180;
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(Rect(W, H)));
            if (c.plateR > 0) p.flanges[0].holes.push_back(Hole{a + 8, c.plateY, c.plateR, false, {}});
            p.flanges.push_back(OnRootEdge(2, 1, W, H, a, w, l, c.degrees * kPi / 180, radius, k));
            p.flanges[1].holes.push_back(Hole{c.x, w / 2, c.r, true, {}});
            p.what = "tab at " + Num(c.degrees) + " degrees, hole " + Num(c.r) + " at " + Num(c.x) +
                     (c.plateR > 0 ? ", plate hole " + Num(c.plateR) : std::string()) + ", radius " + Num(c.from) +
                     " to " + Num(radius);
            return p;
        };
        SCOPED_TRACE(def(c.to).what);
        // The tab's hole before the edit: across the old strip into the
        // plate, and past the plate's edge as drawn.
        const double setback = (c.from + t) * std::tan(A / 2), allowance = A * (c.from + k * t);
        ASSERT_LT(c.x - c.r, setback - allowance);
        ASSERT_GT(c.x + c.r, 2 * setback - allowance);
        ExpectKeptOutsideEditHasTheFlangesFlat(def(c.from), def(c.to), c.to, A, k);
        // The holes where the part drawn with the new radius has them: the
        // tab's moved on with the tab, the plate's in place.
        PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(edited, Text(def(c.from))), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(def(c.to))), 0);
        OperationVisitor op(&edited, nullptr);
        const int code =
            op.ModifyBend(ChangedBendRecord(*edited.ModelDb(), *made.ModelDb()), c.to, 1, A, k, 1, 0, 0, 0, 0);
        EXPECT_EQ(code, 0) << op.Failure();
        if (code != 0) continue;
        const std::vector<std::array<double, 3>> got = ExportedCircles(&edited), want = ExportedCircles(&made);
        EXPECT_EQ(want.size(), c.plateR > 0 ? 2u : 1u);
        EXPECT_EQ(CirclesMissing(want, got, 1e-7), "") << "circles of the part drawn so the edit lacks";
        EXPECT_EQ(CirclesMissing(got, want, 1e-7), "") << "circles of the edit the part drawn so lacks";
        // The flat made again from the folded part, whose strip records hold
        // the holes with no word of whose each is: reaching past the plate's
        // edge as drawn, the tab's hole is the tab's all the same; a plate
        // hole reaching no further than the plate's edge and, before the
        // tab's edge as drawn, is the plate's, else it could be either's and
        // the edit is refused by name.
        PartModel folded(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(folded, Text(def(c.from))), 0);
        OperationVisitor again(&folded, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        const double loaded = FlatArea(folded.FlatDb());
        const int redone =
            again.ModifyBend(ChangedBendRecord(*folded.ModelDb(), *made.ModelDb()), c.to, 1, A, k, 1, 0, 0, 0, 0);
        const double plateHoleFrom = c.plateY - c.plateR - (H - setback);  // across the strip from its near line
        if (c.plateR > 0 && !(plateHoleFrom < allowance - setback - 1e-3)) {
            EXPECT_NE(redone, 0);
            EXPECT_NE(again.Failure().find("drawn by neither of its flanges"), std::string::npos) << again.Failure();
            EXPECT_NEAR(FlatArea(folded.FlatDb()), loaded, 1e-6 * loaded) << "the flat as it was";
            continue;
        }
        ASSERT_EQ(redone, 0) << "made again from the folded part: " << again.Failure();
        const double expected = ExpectedArea(def(c.to));
        EXPECT_NEAR(FlatArea(folded.FlatDb()), expected, 1e-6 * expected) << "made again from the folded part";
        const std::vector<std::array<double, 3>> again_got = ExportedCircles(&folded);
        EXPECT_EQ(CirclesMissing(want, again_got, 1e-7), "") << "made again from the folded part";
        EXPECT_EQ(CirclesMissing(again_got, want, 1e-7), "") << "made again from the folded part";
    }
}

// A plate hole across the near line whose far end lies a hair (at most a
// little more than the tolerance) either side of the far line: a round
// hole's cap a little more than the tolerance off it, or a slot along the
// line whose straight side lies there, the load bringing a side within the
// tolerance onto the line. Given a new radius or angle with the outside
// kept, alone on the plate's edge or beside a second tab bending on the
// same line. No line across the strip is clear of the hole's part, and the
// edit was refused although the part drawn with the new values loads; the
// hole stays on the plate, where that part has it (where it was drawn, not
// where the load brought it onto the line), the flat is that part's (its
// area from the flanges' own numbers), and the other tab's bend line keeps
// its partner.
TEST_F(SheetPartsTest, KeptOutsideEditsOfAPlateHoleEndingAHairFromTheFarLine) {
    const double W = 100, H = 60, t = 2, k = 0.4, a = 30, w = 40, l = 25, r = 1.5;
    struct Case {
        double degrees, toDegrees, from, to;
        double eps;  // the hole's far end past the strip's far line (short of it: negative)
        bool slot, twin;
    } cases[] = {
        // A round hole's cap a little more than the tolerance off the line.
        {90, 90, 0, 0.5, -0.0012, false, false},
        {90, 60, 0, 0, -0.0012, false, false},
        {-90, -90, 0, 0.5, -0.0012, false, false},
        {90, 90, 0.5, 0, 0.0012, false, true},
        // A slot's straight side along the line.
        {90, 90, 0, 0.5, 0.0008, true, false},
        {-90, -90, 0, 0.5, 0, true, false},
        {90, 90, 0.5, 0, -0.0003, true, false},
        {90, 90, 0, 0.5, -0.0012, true, false},
        {90, 60, 0.5, 0.5, 0.0008, true, false},
        {-90, -90, 0, 0.5, -0.0003, true, true},
        {90, 90, 0, 0.5, 0.0012, true, true},
    };
    for (const Case& c : cases) {
        const double A = std::fabs(c.degrees) * kPi / 180, toA = std::fabs(c.toDegrees) * kPi / 180;
        // The strip's lines on the plate as laid flat before the edit: the
        // setback short of its edge, and the allowance past that.
        const double nearY = H - (c.from + t) * std::tan(A / 2), farY = nearY + A * (c.from + k * t);
        const double x = a + w / 2, y = farY + c.eps - r;
        ASSERT_LT(y - r, nearY);
        auto def = [&](double degrees, double radius) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(Rect(W, H)));
            if (c.slot)
                p.flanges[0].holes.push_back(Hole{0, 0, 0, false,
                                                  {{x - 5, y - r}, {x + 5, y - r}, {x + 5, y + r}, {x - 5, y + r}},
                                                  0, {0, kPi, 0, kPi}});
            else
                p.flanges[0].holes.push_back(Hole{x, y, r, false, {}});
            p.flanges.push_back(OnRootEdge(2, 1, W, H, a, w, l, degrees * kPi / 180, radius, k));
            if (c.twin) p.flanges.push_back(OnRootEdge(3, 1, W, H, a + w + 5, 20, l, c.degrees * kPi / 180, c.from, k));
            p.what = std::string(c.slot ? "slot" : "round hole") + " ending " + Num(c.eps) + " past the far line, " +
                     (c.twin ? "beside a second tab, " : "") + "tab at " + Num(c.degrees) + " to " + Num(degrees) +
                     " degrees, radius " + Num(c.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.degrees, c.from), after = def(c.toDegrees, c.to);
        SCOPED_TRACE(after.what);
        ExpectKeptOutsideEditHasTheFlangesFlat(before, after, c.to, toA, k);
        // The hole where the part drawn with the new values has it.
        PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
        OperationVisitor op(&edited, nullptr);
        const int code =
            op.ModifyBend(ChangedBendRecord(*edited.ModelDb(), *made.ModelDb()), c.to, 1, toA, k, 1, 0, 0, 0, 0);
        EXPECT_EQ(code, 0) << op.Failure();
        if (code == 0) ExpectHolesAtOnePlace(&edited, &made);
    }
}

// Holes the strip's records share out with its two flanges, given a new
// radius or factor with the outside kept: a tab's hole lying wholly in the
// old strip, nearer its near line than its middle; a tab's hole across the
// whole strip into the plate that stops short of the plate's edge as
// drawn; a plate slot across the old strip, its round ends past both lines
// and its straight sides in the strip, that the new strip holds whole.
// Whose each is, the flat's records do not say: the tab's were left at
// their place on the plate, the slot cut in two with one end moved with
// the tab. The tab's hole moves on with the tab, the plate's slot stays:
// the flat is that of the part drawn with the new values, its area from
// the flanges and its holes where that part's load has them. Where the
// part's own drawing is not at hand (the flat made again from the folded
// part, whose strip records hold the hole), the edit that has to tell
// whose a hole is is refused by name.
TEST_F(SheetPartsTest, KeptOutsideEditsMoveTheHolesOfTheStripWithTheFlangeThatDrawsThem) {
    const double W = 100, H = 60, t = 2, a = 10, w = 40, l = 30;
    enum Kind { kTabHoleInStrip, kTabHoleAcrossStrip, kPlateSlotAcrossStrip };
    struct Case {
        Kind kind;
        double degrees, fromR, toR, fromK, toK;
        double x, r;        // the tab's hole, from the tab's edge as drawn
        double s0, s1, sr;  // the plate's slot: its round ends' centres along x, their radius
    } cases[] = {
        {kTabHoleInStrip, 90, 3, 2, 0.4, 0.4, 1.1, 1, 0, 0, 0},
        {kTabHoleInStrip, -90, 3, 2, 0.4, 0.4, 1.1, 1, 0, 0, 0},
        {kTabHoleInStrip, 60, 4, 3, 0.4, 0.4, 0.85, 0.8, 0, 0, 0},
        {kTabHoleAcrossStrip, 90, 0, 0, 0.3, 0.5, 1.2, 1, 0, 0, 0},
        {kTabHoleAcrossStrip, -90, 0, 0, 0.3, 0.5, 1.2, 1, 0, 0, 0},
        {kTabHoleAcrossStrip, 60, 0, 0, 0.3, 0.5, 0.65, 0.6, 0, 0, 0},
        {kPlateSlotAcrossStrip, 90, 0.5, 1.5, 0.44, 0.44, 0, 0, 98.2, 98.8, 1},
        {kPlateSlotAcrossStrip, 90, 0.5, 1.5, 0.44, 0.44, 0, 0, 98.4, 98.8, 1},
        {kPlateSlotAcrossStrip, -90, 0.5, 1.5, 0.44, 0.44, 0, 0, 98.2, 98.8, 1},
    };
    for (const Case& c : cases) {
        const double A = std::fabs(c.degrees) * kPi / 180;
        auto def = [&](double radius, double k) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(Rect(W, H)));
            if (c.kind == kPlateSlotAcrossStrip) {
                const double y = a + w / 2;
                p.flanges[0].holes.push_back(Hole{0, 0, 0, false,
                                                  {{c.s0, y - c.sr}, {c.s1, y - c.sr}, {c.s1, y + c.sr}, {c.s0, y + c.sr}},
                                                  0, {0, kPi, 0, kPi}});
            }
            p.flanges.push_back(OnRootEdge(2, 0, W, H, a, w, l, c.degrees * kPi / 180, radius, k));
            if (c.kind != kPlateSlotAcrossStrip) p.flanges[1].holes.push_back(Hole{c.x, w / 2, c.r, true, {}});
            p.what = "tab at " + Num(c.degrees) + " degrees" +
                     (c.kind != kPlateSlotAcrossStrip ? ", its hole " + Num(c.r) + " at " + Num(c.x)
                              : ", a plate slot " + Num(c.s0) + " to " + Num(c.s1)) +
                     ", radius " + Num(c.fromR) + " to " + Num(radius) + ", factor " + Num(c.fromK) + " to " + Num(k);
            return p;
        };
        const PartDef before = def(c.fromR, c.fromK), after = def(c.toR, c.toK);
        SCOPED_TRACE(after.what);
        // Where the hole lies before the edit, from the tab's numbers: the
        // strip's near line is the setback short of the plate's edge, its
        // far line the allowance past that.
        const double setback = (c.fromR + t) * std::tan(A / 2), allowance = A * (c.fromR + c.fromK * t);
        if (c.kind != kPlateSlotAcrossStrip) {
            const double nearU = allowance - setback + c.x - c.r, farU = allowance - setback + c.x + c.r;
            if (c.kind == kTabHoleInStrip) {
                // Its middle nearer the near line than the strip's.
                ASSERT_GT(nearU, 0);
                ASSERT_LT(farU, allowance);
                ASSERT_LT(nearU + farU, allowance);
            } else {
                ASSERT_LT(nearU, 0);
                ASSERT_GT(farU, allowance);
                ASSERT_LT(farU, setback);
            }
        } else {
            const double nearLine = W - setback;
            ASSERT_LT(c.s0 - c.sr, nearLine);
            ASSERT_GT(c.s0, nearLine);
            ASSERT_LT(c.s1, nearLine + allowance);
            ASSERT_GT(c.s1 + c.sr, nearLine + allowance);
        }
        ExpectKeptOutsideEditHasTheFlangesFlat(before, after, c.toR, A, c.toK);
        PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
        const std::int32_t bend = ChangedBendRecord(*edited.ModelDb(), *made.ModelDb());
        {
            OperationVisitor op(&edited, nullptr);
            ASSERT_EQ(op.ModifyBend(bend, c.toR, 1, A, c.toK, 1, 0, 0, 0, 0), 0) << op.Failure();
        }
        const std::vector<std::array<double, 3>> got = ExportedCircles(&edited), want = ExportedCircles(&made);
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(CirclesMissing(want, got, 1e-7), "") << "circles of the part drawn so the edit lacks";
        EXPECT_EQ(CirclesMissing(got, want, 1e-7), "") << "circles of the edit the part drawn so lacks";
        // The flat made again from the folded part, loaded as before.
        PartModel folded(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(folded, Text(before)), 0);
        {
            OperationVisitor again(&folded, nullptr);
            ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
            const double loaded = FlatArea(folded.FlatDb());
            EXPECT_NE(again.ModifyBend(bend, c.toR, 1, A, c.toK, 1, 0, 0, 0, 0), 0);
            if (c.kind == kTabHoleInStrip) {
                EXPECT_NE(again.Failure().find("drawn by neither of its flanges"), std::string::npos)
                    << again.Failure();
            }
            EXPECT_NEAR(FlatArea(folded.FlatDb()), loaded, 1e-6 * loaded) << "the flat as it was";
        }
    }
}

// An inside radius smaller than the thickness leaves the strip narrower
// than the setback, so the bend zone as drawn reaches past the strip: a
// plate hole drawn a little inside the plate's edge lies over the strip's
// far line in the flat, in the strip and the tab, and a tab hole drawn
// close to the tab's edge reaches back into the strip. Given a new radius
// or factor with the outside kept, the tab moves and the plate's hole stays
// where it is: it moved on with the tab (0.0558 off, a cut-out at another
// place). A narrowing that brings the tab's hole a little past the new
// near line cuts the plate's edge too: it was refused, although the part
// drawn with the new values loads. The flat is that part's, its area from
// the flanges with the new values and every hole where that part's load
// has it.
TEST_F(SheetPartsTest, KeptOutsideEditsOfAStripNarrowerThanItsSetbackKeepEachHoleWithItsFlange) {
    const double W = 100, H = 60, a = 20, w = 40, l = 25;
    struct Case {
        bool plateHole;  // the plate's hole over the far line, else the tab's
        double degrees, t, fromR, toR, fromK, toK;
        double at, r;  // the hole's centre from its flange's edge as drawn, its radius
    } cases[] = {
        // The plate's hole, across the far line before the edit and after it.
        {true, -90, 3, 0, 0.13, 0.43, 0.43, 1.63, 1.225},
        {true, 90, 3, 0, 0.13, 0.43, 0.43, 1.63, 1.225},
        {true, -90, 3, 0, 0, 0.43, 0.3, 1.63, 1.225},
        // The tab's hole, its end 0.0017 and 0.05 past the new near line.
        {false, -90, 1.5, 0, 0, 0.3, 0.21, 0, 3.4247},
        {false, 90, 1.5, 0, 0, 0.3, 0.21, 0, 3.4247},
        {false, -90, 1.5, 0, 0, 0.3, 0.21, -0.05 + 0.0017, 3.4247},
    };
    for (const Case& c : cases) {
        const double A = std::fabs(c.degrees) * kPi / 180;
        const double newSetback = (c.toR + c.t) * std::tan(A / 2), newAllowance = A * (c.toR + c.toK * c.t);
        // The tab's hole: its end past the new near line by 0.0017 less
        // `at`, measured from the tab's edge as drawn.
        const double x = c.plateHole ? c.at : newSetback - newAllowance - 0.0017 + c.at + c.r;
        auto def = [&](double radius, double k) {
            PartDef p;
            p.t = c.t;
            p.flanges.push_back(Root(Rect(W, H)));
            p.flanges.push_back(OnRootEdge(2, 0, W, H, a, w, l, c.degrees * kPi / 180, radius, k));
            if (c.plateHole)
                p.flanges[0].holes.push_back(Hole{W - x, a + w / 2, c.r, false, {}});
            else
                p.flanges[1].holes.push_back(Hole{x, w / 2, c.r, true, {}});
            p.what = std::string(c.plateHole ? "plate" : "tab") + " hole " + Num(c.r) + " at " + Num(x) +
                     ", tab at " + Num(c.degrees) + " degrees, radius " + Num(c.fromR) + " to " + Num(radius) +
                     ", factor " + Num(c.fromK) + " to " + Num(k);
            return p;
        };
        const PartDef before = def(c.fromR, c.fromK), after = def(c.toR, c.toK);
        SCOPED_TRACE(after.what);
        // Where the hole lies across the strip (from its near line, the
        // setback short of the plate's edge as drawn), from the part's
        // numbers.
        for (const double R : {c.fromR, c.toR}) {
            const double K = R == c.fromR ? c.fromK : c.toK;
            const double setback = (R + c.t) * std::tan(A / 2), allowance = A * (R + K * c.t);
            ASSERT_LT(allowance, setback);
            if (c.plateHole) {
                ASSERT_GT(setback - x - c.r, 0) << "short of the near line";
                ASSERT_LT(setback - x - c.r, allowance) << "before the far line";
                ASSERT_GT(setback - x + c.r, allowance) << "past the far line";
            }
        }
        if (!c.plateHole) {
            const double oldAllowance = A * (c.fromR + c.fromK * c.t);
            ASSERT_GT(oldAllowance + x - c.r - newSetback, 0) << "inside the old strip";
            ASSERT_NEAR(newAllowance + x - c.r - newSetback, -0.0017 + c.at, 1e-12) << "past the new near line";
        }
        ExpectKeptOutsideEditHasTheFlangesFlat(before, after, c.toR, A, c.toK);
        PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
        OperationVisitor op(&edited, nullptr);
        ASSERT_EQ(op.ModifyBend(ChangedBendRecord(*edited.ModelDb(), *made.ModelDb()), c.toR, 1, A, c.toK, 1, 0, 0, 0,
                                0),
                  0)
            << op.Failure();
        const std::vector<std::array<double, 3>> got = ExportedCircles(&edited), want = ExportedCircles(&made);
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(CirclesMissing(want, got, 1e-7), "") << "circles of the part drawn so the edit lacks";
        EXPECT_EQ(CirclesMissing(got, want, 1e-7), "") << "circles of the edit the part drawn so lacks";
    }
}

namespace {

// The plate and tab of TabHoleBackByNearLine with a hole of the tab lying
// wholly in its run-on (laid flat, in the strip short of the far line)
// whose back lies `past` beyond the strip's near line (into the plate;
// negative: short of it): round (radius 0.5, 8 in from the tab's side), or
// a slot along the bend (0.8 wide, straight from 5.5 to 10.5 with round
// ends) whose straight side is that back.
PartDef TabRunOnHoleBackByNearLine(double degrees, double radius, double past, bool slot) {
    PartDef p = TabHoleBackByNearLine(degrees, radius, past, slot);
    const double t = 2, k = 0.41, A = std::fabs(degrees) * kPi / 180;
    const double back = radius + t - A * (radius + k * t) - past;
    if (slot)
        p.flanges[1].holes[0] = {0, 0, 0, false, {{back, 10.5}, {back, 5.5}, {back + 0.8, 5.5}, {back + 0.8, 10.5}},
                                 0, {0, kPi, 0, kPi}};
    else
        p.flanges[1].holes[0] = {back + 0.5, 8, 0.5, false, {}};
    char what[200];
    std::snprintf(what, sizeof what, "%g degrees, inside radius %g, the tab's run-on %s back %g past the near line",
                  degrees, radius, slot ? "slot's" : "hole's", past);
    p.what = what;
    return p;
}

}  // namespace

// A hole of the tab lying wholly in its run-on (laid flat, in the strip)
// whose back lies within the tolerance of the strip's near line, a few
// ten-thousandths past it into the plate or short of it, touches that line
// (at a point, or along the slot's side): the strip holds the hole whole,
// no sliver of the strip behind it and no nick of the plate. The hole was
// lost with the tab's run-on (the flat the hole's area too large, reported
// done). 0.0012 past the line it crosses the line and 0.0012 short of it
// lies in the strip. Round and a slot, up and down, inside radius 0 and
// 0.5: the flat is the flanges' less the hole (the part's numbers), through
// the export, an edit to its own values and a reload.
TEST_F(SheetPartsTest, ATabRunOnHoleWhoseBackEndsWithinTheToleranceOfTheNearLineStaysInTheStrip) {
    for (bool slot : {false, true})
        for (double degrees : {90.0, -90.0})
            for (double radius : {0.0, 0.5})
                for (double past : {0.0012, 0.0008, 0.0003, 0.0, -0.0003, -0.0008, -0.0012}) {
                    const PartDef def = TabRunOnHoleBackByNearLine(degrees, radius, past, slot);
                    Check(def, Text(def), ExpectedArea(def));
                    if (HasFailure()) return;
                }
    // Kept outside, the inside radius grown from 0.5 to 1: the tab moves on
    // with the hole, its back then 0.29 inside the new strip, where no line
    // across the old strip runs before the hole to take the change of
    // length (the edit was refused). The flat is the part's drawn with the
    // new values, the round hole where that part's load has it (not where
    // the first build brought it onto the line).
    for (bool slot : {false, true})
        for (double degrees : {90.0, -90.0})
            for (double past : {0.0003, -0.0008}) {
                const PartDef before = TabRunOnHoleBackByNearLine(degrees, 0.5, past, slot);
                PartDef after = before;
                after.flanges[1].radius = 1;
                SCOPED_TRACE(before.what + ", grown to inside radius 1");
                ExpectKeptOutsideEditHasTheFlangesFlat(before, after, 1, kPi / 2, 0.41);
                if (slot || HasFailure()) continue;
                PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
                ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
                OperationVisitor op(&edited, nullptr);
                ASSERT_EQ(op.ModifyBend(ChangedBendRecord(*edited.ModelDb(), *made.ModelDb()), 1, 1, kPi / 2, 0.41,
                                        1, 0, 0, 0, 0),
                          0)
                    << op.Failure();
                const std::vector<std::array<double, 3>> got = ExportedCircles(&edited), want = ExportedCircles(&made);
                EXPECT_EQ(want.size(), 1u);
                EXPECT_EQ(CirclesMissing(want, got, 1e-7), "");
                EXPECT_EQ(CirclesMissing(got, want, 1e-7), "");
            }
    // A generated part (thickness 3): a tab's hole (radius 1.0046) wholly
    // in its run-on whose back lies 0.0008 past the near line, the plate
    // without holes. Loaded, and given inside radius 0.54 with the outside
    // kept: each flat a shapely construction's of the flanges drawn so,
    // less the holes' exact circles.
    CheckFileEdit("tab_run_on_hole_a_hair_past_the_near_line.3d", 4, 0.54, 90.0, 0.47, 1, 0, 20624.649621,
                  20616.115961, nullptr);
}

// A generated part: a tab (thickness 3, inside radius 0, factor 0.27)
// whose hole across its far line runs right across the strip into a slot
// of the plate across the near line, the two one opening in the flat. A
// new factor with the outside kept was refused: the cut across the strip
// through the middle of the opening ran over a sliver of material between
// the holes. It gives the flat of the part drawn with the new factor
// (shapely: 5084.765015), the holes where that part has them, its lines
// mated as that part's load mates them.
TEST_F(SheetPartsTest, AKeptOutsideEditOfATabWhoseHoleMeetsAPlateSlotAcrossTheStripGivesTheDrawnFlat) {
    const std::string text = DataFile("tab_hole_across_its_strip_meeting_a_plate_slot.3d");
    ASSERT_FALSE(text.empty());
    const std::string bend = "Bend { 1.5707963267948966 0 3.0 0 0.27 }";
    const std::size_t at = text.find(bend);
    ASSERT_NE(at, std::string::npos);
    std::string made = text;
    made.replace(at, bend.size(), "Bend { 1.5707963267948966 0 0 1 0.25 }");
    const double loaded = 5085.968462, expected = 5084.765015;
    PartModel part(nullptr, nullptr), redrawn(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    ASSERT_EQ(foldtest::LoadPartText(redrawn, made), 0);
    ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
    EXPECT_NEAR(FlatArea(redrawn.FlatDb()), expected, 1e-6 * expected) << "the part drawn with the new factor";
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.ModifyBend(2, 0, 1, kPi / 2, 0.25, 1, 0, 0, 0, 0), 0) << op.Failure();
    EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
    EXPECT_EQ(RecordsFault(part.FlatDb()), "");
    EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
    EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(redrawn.FlatDb()));
    ExpectExportedArea(&part, expected);
    ExpectHolesAtOnePlace(&part, &redrawn);
}

// A tab without relief slots over a root hole across its near line, given
// a radius so much larger with the outside kept that its strip would
// narrow past nothing: the strip is laid anew, its near line moved into the
// root past the hole or across it. The hole's part in the root breaks the
// band the root gives up; the root is cut along the new line on its
// records in pieces, and its new edge mated piece by piece with the laid
// strip's. Round and square holes drawn either way round; areas from the
// flanges with the new values; the export and the part saved and loaded
// again keep them.
TEST_F(SheetPartsTest, ATurnedOverStripOverARootHoleAcrossItsNearLineCutsTheRootOnItsRecords) {
    const double W = 120, H = 100, t = 1, k = 0.4, a = 40, w = 30;
    struct Case {
        double degrees, from, to, x, y, r;
        int shape;  // 0 round counterclockwise, 1 round clockwise, 2 square, 3 square clockwise
        bool second;  // a tab on the root's left edge as well
    } cases[] = {{90, 0.5, 4, 55, 2.2, 1.1, 0, false},  {-90, 0.5, 4, 48, 2.4, 1.2, 1, false},
                 {90, 0.5, 4, 60, 2.5, 1.2, 2, false},  {90, 0.5, 4, 52, 3, 2.5, 0, false},
                 {-90, 0.5, 4, 57, 3.2, 2.4, 1, false}, {90, 0.5, 4, 50, 3, 2.4, 3, false},
                 {60, 0, 5, 62, 1.5, 1.2, 0, false},    {90, 0.5, 4, 55, 2.2, 1.1, 0, true},
                 {-90, 0.5, 4, 52, 3, 2.5, 1, true},    {90, 0.5, 4, 60, 2.5, 1.2, 2, true}};
    for (const Case& c : cases) {
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            FlangeDef root = Root(RootShape(W, H).Outline());
            if (c.shape >= 2)
                root.holes.push_back(SquareHole(c.x, c.y, c.r, c.shape == 3));
            else
                root.holes.push_back(Hole{c.x, c.y, c.r, c.shape == 1, {}});
            p.flanges.push_back(root);
            p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, 25, c.degrees * kPi / 180, radius, k));
            if (c.second) p.flanges.push_back(OnRootEdge(3, 2, W, H, 30, 40, 20, kPi / 2, 2, k));
            p.what = std::string(c.second ? "with a second tab, " : "") + "tab at " + Num(c.degrees) +
                     " degrees over hole " + std::to_string(c.shape) + " of " + Num(c.r) + " at " + Num(c.x) + ", " +
                     Num(c.y) + ", radius " + Num(c.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        ExpectKeptOutsideEditHasTheFlangesFlat(before, after, c.to, std::fabs(c.degrees) * kPi / 180, k);
    }
}

// A sharp tab given a radius so much larger with the outside kept that its
// strip would narrow past nothing, over a root slot across its near line:
// the strip is laid anew, the slot opened onto the new near line. The old
// strip holds the slot's part nearly to its far edge, or side by side along
// it with the part of a tab hole across the far line reaching back past
// the slot's end, so that no line across the old strip keeps clear of
// both. Each flange takes the old strip to make its holes whole before it
// is cut along its new line. In the root's frame the old strip runs from
// the setback (1 at a right angle) down by the allowance; in the tab's
// from the setback back by it. Areas from the flanges with the new values;
// the slot's sides in the bend zone are split where the edit and the load
// choose apart, so the folded corners are not compared.
TEST_F(SheetPartsTest, ATurnedOverStripHoldingARootSlotWithNoClearLineAcrossItIsLaidAnew) {
    const double W = 120, H = 100, t = 1, k = 0.4, a = 40, w = 30;
    struct Case {
        double degrees, to;
        double slotBottom;         // the slot's end in the old strip (root y)
        double holeX, holeY, holeR;  // the tab's hole (holeR 0: none)
    } cases[] = {
        {90, 4, 0.6, 3.7, 10, 3},     // each part reaches past the other's end across the strip
        {-90, 4, 0.6, 3.7, 20, 3},    // bent the other way, the hole on the slot's other side
        {90, 4, 0.42, 0, 0, 0},       // the slot alone, 0.05 short of the far edge
        {90, 4, 0.8, 3.45, 10, 3},    // the hole's part the deeper one
        {60, 5, 0.45, 3.2, 10, 2.9},  // the setbacks from the tangent of half the angle
        {-75, 6, 0.5, 3.5, 12, 3},
    };
    for (const Case& c : cases) {
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            FlangeDef root = Root(RootShape(W, H).Outline());
            root.holes.push_back(Hole{0, 0, 0, false, {{42, c.slotBottom}, {45, c.slotBottom}, {45, 10}, {42, 10}}});
            p.flanges.push_back(root);
            FlangeDef tab = OnRootEdge(2, 3, W, H, a, w, 25, c.degrees * kPi / 180, radius, k);
            if (c.holeR > 0) tab.holes.push_back(Hole{c.holeX, c.holeY, c.holeR, false, {}});
            p.flanges.push_back(tab);
            p.what = "tab at " + Num(c.degrees) + " degrees, root slot from " + Num(c.slotBottom) +
                     (c.holeR > 0 ? ", tab hole at " + Num(c.holeX) + ", " + Num(c.holeY) : std::string()) +
                     ", radius 0 to " + Num(radius);
            return p;
        };
        const PartDef before = def(0), after = def(c.to);
        SCOPED_TRACE(after.what);
        ExpectKeptOutsideEditHasTheFlangesFlat(before, after, c.to, std::fabs(c.degrees) * kPi / 180, k);
    }
}

// A strip in two pieces where a plate hole across its near line and a tab
// hole across its far line meet in it, edited with the outside kept so that
// it narrows past nothing (the angle up, the radius down, bent either way):
// laid at its new width, the plate's hole runs right across the new strip
// into the tab, and the tab's across it into the plate. The holes reach
// past the new lines, so that the part drawn with the new values holds them
// in its flat: the edit gives that flat. Each hole 0.3 inside its flange's
// outline; in the flat they lie 2 setbacks less the allowance less 0.6
// less their diameter apart, and the area is the flat's rectangle less the
// two circles plus their lens.
TEST_F(SheetPartsTest, ATurnedOverStripInPiecesWhereHolesMeetHasTheHolesCutAcrossTheNewStrip) {
    const double t = 2, R = 3, k = 0.44, A = 0.6;
    struct Case {
        double r, radius, degrees, factor, sign;
    } cases[] = {{1.2, 0.5, 90, 0.1, 1},  {1.2, 0.5, 120, 0.2, 1}, {1.5, 0.5, 90, 0.1, 1},
                 {1.5, 0.5, 120, 0.2, -1}, {1.2, 0.5, 90, 0.1, -1}, {1.35, 0.75, 100, 0.3, 1}};
    for (const Case& c : cases) {
        auto def = [&](double radius, double angle, double factor) {
            PartDef p = HoleByTheBend(radius, 100 - 0.3 - c.r, c.r);
            p.flanges[1].angle = c.sign * angle;
            p.flanges[1].k = factor;
            p.flanges[1].holes.push_back(Hole{0.3 + c.r, 30, c.r, false, {}});
            p.what += ", angle " + Num(c.sign * angle) + ", factor " + Num(factor);
            return p;
        };
        const double a = c.degrees * kPi / 180;
        const PartDef before = def(R, A, k), after = def(c.radius, a, c.factor);
        SCOPED_TRACE(after.what);
        const double setback = (R + t) * std::tan(A / 2), ba = A * (R + k * t);
        const double newSetback = (c.radius + t) * (a <= kPi / 2 ? std::tan(a / 2) : 1.0),
                     newBa = a * (c.radius + c.factor * t);
        // Before: the holes meet in the old strip, neither across it. After:
        // each runs past the new lines across the whole new strip.
        ASSERT_GT(2 * (setback - 0.3), ba);
        ASSERT_LT(setback - 0.3, ba);
        ASSERT_GT(0.3 + 2 * c.r, newSetback);
        ASSERT_GT(newSetback - 0.3, newBa);
        const double gap = std::fabs(2 * newSetback - newBa - 0.6 - 2 * c.r);
        ASSERT_LT(gap, 2 * c.r);
        const double lens = 2 * c.r * c.r * std::acos(gap / (2 * c.r)) - gap / 2 * std::sqrt(4 * c.r * c.r - gap * gap);
        const double expected = 60 * (140 - 2 * newSetback + newBa) - 2 * kPi * c.r * c.r + lens;
        ExpectKeptOutsideEditHasTheFlangesFlat(before, after, c.radius, a, c.factor, expected);
        if (HasFailure()) return;
    }
}

// A sharp tab at 30 degrees given a radius and a steeper angle with the
// outside kept, so that its strip would narrow past nothing, over a plate
// hole across the near line whose cap ends a hair past the far line, bent
// either way. The old strip is in two pieces where
// the hole crosses it, so that neither flange can take it whole; the new
// strip, its near line past the hole, holds the whole hole at its place on
// the plate, as the part drawn with the new values loads. It was refused.
// In the plate's frame the old far line lies the setback less the
// allowance short of the plate's edge; the area is the flanges' with the
// new values less the circle.
TEST_F(SheetPartsTest, ATurnedOverStripPartedByAPlateHoleCappedAtTheFarLineHoldsTheWholeHole) {
    const double t = 3, A = 30 * kPi / 180, k = 0.29, r = 0.83;
    const double to = 0.96, toA = 56.13 * kPi / 180, toK = 0.32;
    const double setback = t * std::tan(A / 2), ba = A * k * t;
    const double newSetback = (to + t) * std::tan(toA / 2), newBa = toA * (to + toK * t);
    struct Case {
        double sign, past;  // the bend's sign; the cap past the old far line
    } cases[] = {{1, 0.0012}, {-1, 0.0012}, {1, 0.004}};
    for (const Case& c : cases) {
        const double x = 100 - (setback - ba) + c.past - r;
        auto def = [&](double radius, double angle, double factor) {
            PartDef p = HoleByTheBend(radius, x, r, 40);
            p.t = t;
            p.flanges[1].angle = c.sign * angle;
            p.flanges[1].k = factor;
            p.what += ", angle " + Num(c.sign * angle) + ", factor " + Num(factor);
            return p;
        };
        const PartDef before = def(0, A, k), after = def(to, toA, toK);
        SCOPED_TRACE(after.what);
        // Before: the hole across the near line and the whole old strip.
        // After: wholly between the new lines.
        ASSERT_LT(100 - setback, x + r);
        ASSERT_GT(100 - setback, x - r);
        ASSERT_LT(newBa - 2 * (newSetback - setback), 0);
        ASSERT_GT(x - r, 100 - newSetback);
        ASSERT_LT(x + r, 100 - newSetback + newBa);
        ExpectKeptOutsideEditHasTheFlangesFlat(before, after, to, toA, toK);
        if (HasFailure()) return;
    }
}

// A tab hole across the far line that reaches back past the strip's new
// near line once an edit with the outside kept narrows the strip (a
// sharper radius, a smaller factor), over a plate slot across the near
// line that the near line, moving out into the strip, still crosses: the
// tab's hole and the slot meet in the new strip and in the plate, one hole
// of the flat, as the part drawn with the new values loads. No band of the
// old strip clear of both parts is as wide as the narrowing. The tab as
// wide as the plate's edge or narrower (the plate running on beside the
// strip), bent either way, its hole drawn either way round. Area: the
// flanges with the new values less the slot and the circle, plus their
// common part, the circle's segment past the slot's far side.
TEST_F(SheetPartsTest, ANarrowingStripWhoseTabHoleRunsBackIntoAPlateSlotIsLaidAnewWithOneHole) {
    const double t = 2, l = 40, slotWidth = 2.65;
    struct Case {
        double from, fromRadius, fromFactor, to, toRadius, toFactor;  // degrees, radius, factor
        double w;          // the tab's width, centred on the plate's 60 edge
        double slotFar;    // the slot's far side short of the plate's edge
        double holeX, holeR;  // the tab hole's centre off the bend line, its radius
        bool clockwise;
    } cases[] = {
        {90, 0.25, 0.49, 89.1642608523541, 0, 0.3, 60, 1.78, 2.96, 1.98, false},
        {-90, 0.25, 0.49, -89.1642608523541, 0, 0.3, 60, 1.78, 2.96, 1.98, false},
        {90, 0.25, 0.49, 89.1642608523541, 0, 0.3, 60, 1.78, 2.96, 1.98, true},
        {90, 0.25, 0.49, 90, 0, 0.3, 60, 1.78, 2.9, 1.98, false},
        {90, 0.25, 0.49, 89.1642608523541, 0, 0.3, 40, 1.78, 2.96, 1.98, false},
    };
    for (const Case& c : cases) {
        const double y0 = (60 - c.w) / 2;
        auto def = [&](double degrees, double radius, double factor) {
            PartDef p;
            p.t = t;
            FlangeDef root = Root({{0, 0}, {100, 0}, {100, 60}, {0, 60}});
            const double s1 = 100 - c.slotFar, s0 = s1 - slotWidth;
            root.holes.push_back(Hole{0, 0, 0, false, {{s0, y0 + 5}, {s1, y0 + 5}, {s1, y0 + c.w - 5}, {s0, y0 + c.w - 5}}});
            p.flanges.push_back(root);
            FlangeDef tab;
            tab.id = 2;
            tab.parent = 1;
            tab.v1 = {0, -1};
            tab.p2 = {100, y0};
            tab.v2 = {0, -1};
            tab.angle = degrees * kPi / 180;
            tab.radius = radius;
            tab.k = factor;
            tab.width = c.w;
            tab.outline = Rect(l, c.w);
            tab.holes.push_back(Hole{c.holeX, c.w / 2, c.holeR, c.clockwise, {}});
            p.flanges.push_back(tab);
            p.what = "tab " + Num(c.w) + " wide at " + Num(degrees) + " degrees, radius " + Num(radius) + ", factor " +
                     Num(factor) + ", hole " + Num(c.holeR) + " at " + Num(c.holeX) +
                     (c.clockwise ? " clockwise" : "") + ", slot " + Num(c.slotFar) + " short of the edge";
            return p;
        };
        const PartDef before = def(c.from, c.fromRadius, c.fromFactor), after = def(c.to, c.toRadius, c.toFactor);
        SCOPED_TRACE(after.what);
        const double A = std::fabs(c.to) * kPi / 180;
        const double setback = (c.toRadius + t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0),
                     ba = A * (c.toRadius + c.toFactor * t);
        // In the plate's frame the tab's flat begins at 100 - setback + ba.
        const double centre = 100 - setback + ba + c.holeX - setback, far = 100 - c.slotFar, h = centre - far;
        ASSERT_LT(std::fabs(h), c.holeR);
        ASSERT_LT(centre - c.holeR, 100 - setback) << "the tab's hole reaches into the plate";
        ASSERT_GT(far, 100 - setback) << "the slot reaches into the new strip";
        const double segment = c.holeR * c.holeR * std::acos(h / c.holeR) - h * std::sqrt(c.holeR * c.holeR - h * h);
        const double expected = 6000 - slotWidth * (c.w - 10) + l * c.w - kPi * c.holeR * c.holeR +
                                c.w * (ba - 2 * setback) + segment;
        ExpectKeptOutsideEditHasTheFlangesFlat(before, after, c.toRadius, A, c.toFactor, expected);
        if (HasFailure()) return;
    }
}

// A tab hole running right across the strip into the plate, past the
// plate's own edge as drawn (so no hole of the plate's), edited with the
// outside kept so that the strip grows: every line across the strip runs
// through the hole, so no cut of it can take the growth. The strip is made
// without the hole, which moves on with the tab and is cut where the part
// drawn with the new values has it: across the new strip into the plate
// again, or, where the strip grows past its near end, in the strip and the
// tab only. Bent either way, sharp or round, to a new factor or a smaller
// angle; the tab as wide as the plate's edge or narrower. The hole lies
// inside the tab and its flat place inside the flanges' material, so the
// area is the flanges' with the new values less the circle.
TEST_F(SheetPartsTest, AGrowingStripWithATabHoleRightAcrossItIntoThePlateMovesTheHoleWithTheTab) {
    const double W = 100, H = 60, t = 2, l = 30;
    struct Case {
        double from, to, radius, fromFactor, toFactor;  // degrees, inside radius, factors
        double x, r;                                    // the tab hole's centre off the tab's edge, its radius
        double a, w;                                    // the tab's span on the plate's right edge
        bool acrossAfter;                               // the hole runs right across the new strip too
    } cases[] = {
        {90, 90, 0, 0.3, 0.5, 1.8, 1.5, 0, 60, true},       {-90, -90, 0, 0.3, 0.5, 1.8, 1.5, 0, 60, true},
        {90, 90, 0.5, 0.3, 0.4, 1.9, 1.6, 15, 30, true},    {-90, -90, 0.5, 0.3, 0.5, 1.9, 1.6, 0, 60, false},
        {60, 60, 0.5, 0.3, 0.4, 1.1, 1.0, 15, 30, false},   {-60, -50, 0, 0.3, 0.3, 1.1, 0.9, 0, 60, true},
    };
    for (const Case& c : cases) {
        auto def = [&](double degrees, double factor) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(RootShape(W, H).Outline()));
            FlangeDef tab = OnRootEdge(2, 0, W, H, c.a, c.w, l, degrees * kPi / 180, c.radius, factor);
            tab.holes.push_back(Hole{c.x, c.w / 2, c.r, false, {}});
            p.flanges.push_back(tab);
            p.what = "tab " + Num(c.w) + " wide at " + Num(degrees) + " degrees, radius " + Num(c.radius) +
                     ", factor " + Num(factor) + ", hole " + Num(c.r) + " at " + Num(c.x);
            return p;
        };
        const PartDef before = def(c.from, c.fromFactor), after = def(c.to, c.toFactor);
        SCOPED_TRACE(after.what);
        auto setback = [&](double degrees) {
            const double A = std::fabs(degrees) * kPi / 180;
            return (c.radius + t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0);
        };
        auto allowance = [&](double degrees, double factor) {
            return std::fabs(degrees) * kPi / 180 * (c.radius + factor * t);
        };
        const double sb0 = setback(c.from), ba0 = allowance(c.from, c.fromFactor), sb1 = setback(c.to),
                     ba1 = allowance(c.to, c.toFactor);
        // In the tab's frame the old strip runs from its far line at the
        // setback back by the allowance, and the plate as drawn reaches the
        // allowance short of two setbacks.
        ASSERT_GT(c.x - c.r, 0) << "the hole lies inside the tab";
        ASSERT_LT(c.x - c.r, sb0 - ba0) << "the hole crosses the old near line";
        ASSERT_GT(c.x + c.r, 2 * sb0 - ba0) << "the hole reaches past the plate's edge as drawn";
        ASSERT_GT(ba1 - ba0 - 2 * (sb1 - sb0), 1e-3) << "the strip grows";
        ASSERT_EQ(c.x - c.r < sb1 - ba1, c.acrossAfter);
        ExpectKeptOutsideEditHasTheFlangesFlat(before, after, c.radius, std::fabs(c.to) * kPi / 180, c.toFactor);
        if (HasFailure()) return;
        // The hole where the part drawn with the new values has it: left
        // at its old place, the area would be the same.
        PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
        OperationVisitor op(&edited, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.radius, 1, std::fabs(c.to) * kPi / 180, c.toFactor, 1, 0, 0, 0, 0), 0);
        ExpectHolesAtOnePlace(&edited, &made);
    }
}

// A tab narrowing past a square run shorter than its new setback, over a
// plate hole across the strip's near line: an edit with the outside kept
// moves the near line into the plate past the hole and the far line across
// the tab's slanting sides, the strip narrowing in its middle with no band
// of it clear of the hole's part as wide as that. The strip is laid anew
// between the new lines, the hole wholly its own, the far line's rest
// beside the narrower tab a plain edge of the strip, as the part drawn with
// the new values loads. Bent either way, the hole drawn either way round,
// the tab on three of the plate's edges. Area: the plate less its band to
// the new near line and the hole, the strip over the tab's width, the tab's
// outline past its new setback.
TEST_F(SheetPartsTest, ANarrowingStripOverAPlateHoleItTakesWholeMeetsATabNarrowingAcrossTheNewFarLine) {
    const double W = 120, H = 100, t = 2, a = 40, w = 35.5, l = 43;
    struct Case {
        double from, fromRadius, fromFactor, to, toRadius, toFactor;  // degrees, radius, factor
        double stub;               // the tab's square run
        double along, in, r;       // the hole: along the edge over the tab (a share of w), inside the edge
        bool clockwise;
        int edge;
    } cases[] = {
        {-67.406, 2.5, 0.4, -87.94435436163722, 3.69, 0.35, 5, 0.7, 1.87, 1.487, false, 3},
        {67.406, 2.5, 0.4, 87.94435436163722, 3.69, 0.35, 5, 0.7, 1.87, 1.487, false, 3},
        {-67.406, 2.5, 0.4, -87.94435436163722, 3.69, 0.35, 5, 0.3, 1.87, 1.487, true, 3},
        {-60, 2, 0.4, -90, 3, 0.35, 4.5, 0.5, 1.8, 1.3, false, 0},
        // The old strip clear up to its far edge and the tab square over
        // the narrowing beyond it: the narrowing is taken off the tab, and
        // the tab cut back to the new far line across its slanting sides.
        {75, 1.5, 0.4, 90, 3, 0.4, 4.4, 0.5, 1.6, 1.2, false, 1},
    };
    for (const Case& c : cases) {
        const std::vector<Pt> outline = {{0, 0}, {c.stub, 0}, {l, 5.16}, {l, w - 4.42}, {c.stub, w}, {0, w}};
        auto def = [&](double degrees, double radius, double factor) {
            PartDef p;
            p.t = t;
            FlangeDef root = Root(RootShape(W, H).Outline());
            const double s = w * c.along;
            const Pt centre = c.edge == 3   ? Pt{a + s, c.in}
                              : c.edge == 1 ? Pt{a + w - s, H - c.in}
                                            : Pt{W - c.in, a + s};
            root.holes.push_back(Hole{centre.x, centre.y, c.r, c.clockwise, {}});
            p.flanges.push_back(root);
            FlangeDef tab = OnRootEdge(2, c.edge, W, H, a, w, l, degrees * kPi / 180, radius, factor);
            tab.outline = outline;
            p.flanges.push_back(tab);
            p.what = "tab on edge " + std::to_string(c.edge) + " at " + Num(degrees) + " degrees, radius " +
                     Num(radius) + ", factor " + Num(factor) + ", " + Num(c.stub) + " square, hole " + Num(c.r) +
                     " at " + Num(c.in) + " in" + (c.clockwise ? " clockwise" : "");
            return p;
        };
        const PartDef before = def(c.from, c.fromRadius, c.fromFactor), after = def(c.to, c.toRadius, c.toFactor);
        SCOPED_TRACE(after.what);
        auto setback = [&](double degrees, double radius) {
            const double A = std::fabs(degrees) * kPi / 180;
            return (radius + t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0);
        };
        const double A = std::fabs(c.to) * kPi / 180, depth = setback(c.to, c.toRadius),
                     ba = A * (c.toRadius + c.toFactor * t);
        // Before, the hole crosses the near line and the tab is square at
        // the far one; after, the hole lies wholly in the strip and the far
        // line crosses the tab's slanting sides.
        ASSERT_LT(setback(c.from, c.fromRadius), c.in + c.r);
        ASSERT_GT(setback(c.from, c.fromRadius), c.in - c.r);
        ASSERT_LT(setback(c.from, c.fromRadius), c.stub);
        ASSERT_GT(depth, c.in + c.r);
        ASSERT_GT(depth, c.stub);
        const double expected = W * H - w * depth - kPi * c.r * c.r + w * ba + OutlineAreaPast(outline, depth);
        ExpectKeptOutsideEditHasTheFlangesFlat(before, after, c.toRadius, A, c.toFactor, expected);
        if (HasFailure()) return;
    }
}

// As above, the tab's side lines running on across the root to meet it
// again further in: a slot cut in from the root's right edge, or a hole of
// the root, lies across one side line or both. The notch is cut in the part of the
// root short of a clear line across it past the relief slots' ends.
TEST_F(SheetPartsTest, ATabBetweenDeepReliefSlotsWhoseSidesMeetTheRootAgainTurnsOver) {
    const double W = 120, H = 100, t = 1, k = 0.4, a = 40, w = 30;
    struct Case {
        double degrees, from, to, slotFrom, slotTo, slotDepth;
        bool hole;  // a root hole across the low side line instead
    } cases[] = {{90, 0.5, 4, 40, 48, 60, false}, {-90, 0.5, 4, 55, 70, 90, false},
                 {60, 0, 5, 30, 36, 85, false},   {90, 0.5, 4, 0, 0, 0, true},
                 {-60, 0, 5, 0, 0, 0, true}};
    for (const Case& c : cases) {
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            RootShape root(W, H);
            root.AddNotch(3, a - 1, a, 8);
            root.AddNotch(3, a + w, a + w + 1, 8);
            if (!c.hole) root.AddNotch(0, c.slotFrom, c.slotTo, c.slotDepth);
            p.flanges.push_back(Root(root.Outline()));
            if (c.hole) p.flanges.back().holes.push_back(Hole{a + 2, 50, 6, false, {}});
            p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, 25, c.degrees * kPi / 180, radius, k));
            p.what = std::string(c.hole ? "a hole on the low side line" : "a slot from the right over " +
                                 Num(c.slotFrom) + ".." + Num(c.slotTo)) + ", tab at " + Num(c.degrees) +
                     " degrees, radius " + Num(c.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        ExpectKeptOutsideEditIs(before, after, c.to, std::fabs(c.degrees) * kPi / 180, k);
    }
}

// A strip turned over by a kept-outside edit (the radius up at the angle,
// or the angle up and the radius down so far that the new strip lies
// wholly past the old one in the plate), then edited again with the
// outside kept: after the first edit each strip's outline is marked as a
// bend line along its two lines only, its sides plain, and the second
// edit gives the flat of the part drawn with its values. A plain tab,
// one between relief slots running deep into the plate, and one between
// the plate's corner cuts, bent either way.
TEST_F(SheetPartsTest, ATurnedOverStripTakesASecondKeptOutsideEdit) {
    const double t = 2, W = 120, H = 100, a = 40, w = 30;
    struct Values {
        double degrees, radius, k;
    };
    struct Case {
        int shape;  // 0 plain tab, 1 between deep relief slots, 2 between corner cuts
        double sign;
        Values from, first, second;
    } cases[] = {
        {0, 1, {90, 0.5, 0.4}, {90, 4, 0.4}, {90, 6, 0.4}},      {0, -1, {90, 0.5, 0.4}, {90, 4, 0.4}, {90, 22, 0.4}},
        {0, 1, {30, 3, 0.44}, {90, 0.1, 0.1}, {90, 0.3, 0.1}},   {0, -1, {30, 3, 0.44}, {60, 0.5, 0.2}, {90, 0.1, 0.1}},
        {1, 1, {90, 0.5, 0.4}, {90, 4, 0.4}, {90, 12, 0.4}},     {1, -1, {20, 4, 0.44}, {100, 0.2, 0.1}, {100, 0.5, 0.1}},
        {2, 1, {90, 0.5, 0.4}, {90, 2, 0.4}, {90, 12, 0.4}},     {2, -1, {30, 3, 0.44}, {90, 0.1, 0.1}, {30, 3, 0.44}},
    };
    for (const Case& c : cases) {
        auto def = [&](const Values& v) {
            PartDef p;
            p.t = t;
            const double angle = c.sign * v.degrees * kPi / 180;
            if (c.shape == 2) {
                const double Wc = 130, Hc = 120, corner = 4;
                RootShape root(Wc, Hc);
                root.SetCorner(corner);
                p.flanges.push_back(Root(root.Outline()));
                int id = 2;
                for (int e : {0, 1, 2})
                    p.flanges.push_back(OnRootEdge(id++, e, Wc, Hc, corner, (e == 1 ? Wc : Hc) - 2 * corner, 20,
                                                   kPi / 2, 1, 0.44));
                p.flanges.push_back(OnRootEdge(id, 3, Wc, Hc, corner, Wc - 2 * corner, 25, angle, v.radius, v.k));
            } else {
                RootShape root(W, H);
                if (c.shape == 1) {
                    root.AddNotch(3, a - 1, a, 8);
                    root.AddNotch(3, a + w, a + w + 1, 8);
                    root.AddNotch(0, 40, 48, 60);
                }
                p.flanges.push_back(Root(root.Outline()));
                p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, 25, angle, v.radius, v.k));
            }
            p.what = std::string(c.shape == 0 ? "plain tab" : c.shape == 1 ? "tab between deep slots" : "corner cuts") +
                     " at " + Num(c.sign * v.degrees) + " degrees, radius " + Num(v.radius) + ", factor " + Num(v.k);
            return p;
        };
        const PartDef before = def(c.from), first = def(c.first), second = def(c.second);
        SCOPED_TRACE(first.what + " then " + second.what);
        PartModel part(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(first)), 0);
        const std::int32_t bend = ChangedBendRecord(*part.ModelDb(), *made.ModelDb());
        ASSERT_NE(bend, 0);
        {
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(bend, c.first.radius, 1, c.first.degrees * kPi / 180, c.first.k, 1, 0, 0, 0, 0), 0)
                << op.Failure();
        }
        const double once = ExpectedArea(first);
        EXPECT_NEAR(FlatArea(part.FlatDb()), once, 1e-6 * once);
        // Every strip: its bend-line marks lie on two parallel lines, each
        // marked from end to end (one element each, the strips here holding
        // no hole), and none on its sides.
        ModelDb* flat = part.FlatDb();
        for (std::int32_t id = 2; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
            {
                FlangeHandle h(flat, id);
                if (h.RawId() <= 0 || h.Buffer().Type() != 11 || h.Buffer().Parent() == 0) continue;
            }
            fold_detail::Piece strip;
            ASSERT_TRUE(fold_detail::ReadPiece(flat, id, &strip));
            ASSERT_EQ(strip.subs.size(), 1u) << "strip " << id;
            int marked = 0, plain = 0;
            for (const fold_detail::Edge& e : strip.subs[0].outline) {
                (e.IsBendLine() ? marked : plain) += 1;
                EXPECT_TRUE(e.IsLine()) << "strip " << id;
            }
            EXPECT_EQ(marked, 2) << "strip " << id;
            EXPECT_EQ(plain, 2) << "strip " << id;
            const fold_detail::Loop& loop = strip.subs[0].outline;
            for (std::size_t i = 0; i < loop.size(); ++i) {
                // Marked and plain edges take turns round the rectangle.
                EXPECT_NE(loop[i].IsBendLine(), loop[(i + 1) % loop.size()].IsBendLine())
                    << "strip " << id << " edge from " << loop[i].S().x() << "," << loop[i].S().y();
            }
        }
        ExpectBendLinesMated(flat);
        {
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(bend, c.second.radius, 1, c.second.degrees * kPi / 180, c.second.k, 1, 0, 0, 0, 0),
                      0)
                << op.Failure();
        }
        const double twice = ExpectedArea(second);
        EXPECT_NEAR(FlatArea(part.FlatDb()), twice, 1e-6 * twice);
        EXPECT_EQ(FlatFault(part.FlatDb(), twice), "");
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        PartModel drawn(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(drawn, Text(second)), 0);
        EXPECT_EQ(Corners3d(*part.ModelDb()), Corners3d(*drawn.ModelDb()));
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(drawn.FlatDb()));
        ExpectExportedArea(&part, twice);
    }
}

// A tab as wide as its edge over a plate hole across its near line
// (HoleByTheBend: the hole 1.5 in from the plate's edge, 1.2 round), bent
// 30 degrees at R3 and turned over by a kept-outside edit to 60 degrees at
// R0.5: the hole then runs right across the narrow new strip, which it
// parts in two. A second kept-outside edit of the same bend, to 90 degrees
// at R0.1 (the new strip again inside the hole's reach), gives the flat of
// the part drawn with those values (its area from the flanges' numbers
// less the hole), through the export and a save and reload; it was
// refused (no plain edge along the new near line). Bent either way; a slot
// with round ends (straight along the bend line) instead of the round
// hole.
TEST_F(SheetPartsTest, ATurnedOverStripPartedByAHoleRightAcrossItTakesASecondKeptOutsideEdit) {
    const double t = 2, r = 1.2, in = 1.5, slotHalf = 4;
    struct Values {
        double degrees, radius, k;
    };
    struct Case {
        bool slot;
        double sign;
        Values from, first, second;
    } cases[] = {
        {false, 1, {30, 3, 0.44}, {60, 0.5, 0.2}, {90, 0.1, 0.1}},
        {false, -1, {30, 3, 0.44}, {60, 0.5, 0.2}, {90, 0.1, 0.1}},
        {true, 1, {30, 3, 0.44}, {60, 0.5, 0.2}, {90, 0.1, 0.1}},
        {true, -1, {30, 3, 0.44}, {60, 0.5, 0.2}, {90, 0.1, 0.1}},
    };
    for (const Case& c : cases) {
        auto def = [&](const Values& v) {
            PartDef p = HoleByTheBend(v.radius, 100 - in, r);
            p.flanges[1].angle = c.sign * v.degrees * kPi / 180;
            p.flanges[1].k = v.k;
            p.what = std::string(c.slot ? "a slot" : "a hole") + ", angle " + Num(c.sign * v.degrees) + ", radius " +
                     Num(v.radius) + ", factor " + Num(v.k);
            return p;
        };
        // The slot: the round hole's circle split into two half circles
        // slotHalf either side of its centre along the bend line (y), with
        // straight sides between them.
        auto text = [&](const PartDef& p) {
            std::string s = Text(p);
            if (!c.slot) return s;
            const double x = 100 - in;
            const std::string circle = "Arc2d { " + Num(x) + " 30 " + Num(r) + " 0 6.283185307179586 }\n";
            const std::size_t at = s.find(circle);
            EXPECT_NE(at, std::string::npos);
            if (at == std::string::npos) return s;
            const std::string lo = Num(30 - slotHalf), hi = Num(30 + slotHalf);
            s.replace(at, circle.size(),
                      "Line2d { " + Num(x + r) + " " + lo + " 0 " + Num(2 * slotHalf) + " }\n" +
                          "        Arc2d { " + Num(x) + " " + hi + " " + Num(r) + " 0 3.141592653589793 }\n" +
                          "        Line2d { " + Num(x - r) + " " + hi + " 0 " + Num(-2 * slotHalf) + " }\n" +
                          "        Arc2d { " + Num(x) + " " + lo + " " + Num(r) + " 3.141592653589793 "
                          "3.141592653589793 }\n");
            return s;
        };
        auto area = [&](const PartDef& p) { return ExpectedArea(p) - (c.slot ? 2 * r * 2 * slotHalf : 0.0); };
        // The strip's lines across the flat for the values v, the plate's
        // edge line at x = 100.
        auto lines = [&](const Values& v, double* nearLine, double* farLine) {
            const double a = v.degrees * kPi / 180;
            *nearLine = 100 - (v.radius + t) * std::tan(a / 2);
            *farLine = *nearLine + a * (v.radius + v.k * t);
        };
        const PartDef before = def(c.from), first = def(c.first), second = def(c.second);
        SCOPED_TRACE(first.what + " then " + second.what);
        {
            // Before: the hole (100 - in - r to 100 - in + r) across the
            // near line only; after each edit, right across the strip.
            const double h0 = 100 - in - r, h1 = 100 - in + r;
            double n = 0, f = 0;
            lines(c.from, &n, &f);
            ASSERT_TRUE(h0 < n && h1 > n && h1 < f);
            for (const Values& v : {c.first, c.second}) {
                lines(v, &n, &f);
                ASSERT_LT(h0, n - 0.1);
                ASSERT_GT(h1, f + 0.1);
            }
        }
        PartModel part(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text(before)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, text(first)), 0);
        const std::int32_t bend = ChangedBendRecord(*part.ModelDb(), *made.ModelDb());
        ASSERT_NE(bend, 0);
        {
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(bend, c.first.radius, 1, c.first.degrees * kPi / 180, c.first.k, 1, 0, 0, 0, 0), 0)
                << op.Failure();
        }
        const double once = area(first);
        ASSERT_NEAR(FlatArea(part.FlatDb()), once, 1e-6 * once) << "after the first edit";
        ExpectBendLinesMated(part.FlatDb());
        {
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(bend, c.second.radius, 1, c.second.degrees * kPi / 180, c.second.k, 1, 0, 0, 0, 0),
                      0)
                << op.Failure();
        }
        const double twice = area(second);
        PartModel drawn(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(drawn, text(second)), 0);
        EXPECT_NEAR(FlatArea(drawn.FlatDb()), twice, 1e-6 * twice) << "the part drawn with the second values";
        EXPECT_NEAR(FlatArea(part.FlatDb()), twice, 1e-6 * twice);
        EXPECT_EQ(FlatFault(part.FlatDb(), twice), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(drawn.FlatDb()));
        ExpectExportedArea(&part, twice);
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), twice, 1e-6 * twice) << "after reload";
        EXPECT_EQ(FlatFault(copy.FlatDb(), twice), "") << "after reload";
        ExpectBendLinesMated(copy.FlatDb());
        if (HasFailure()) return;
    }
}

// A tab as wide as its edge over a plate hole (HoleByTheBend: 1.2 round,
// 1.5 in from the plate's edge) that runs right across its narrow strip at
// R0.5, edited with the outside kept to a radius so much larger that the
// new strip, its near line moved into the plate past the hole and its far
// line past the plate's edge, holds the hole whole. The hole crosses no
// flange's outline then: it is the strip's own cut-out, as the part drawn
// with the new values has it, which the edit refused (holes opened onto
// both edges with no clear line). The flat is the flanges' area less the
// hole, through the export and a save and reload; the strip's record in
// the same form (one outline, one cut-out) as the drawn part's, its bend
// lines mated with the flanges' (the plate's line left whole by the cut
// named a partner the write of the plate had given to another element).
// Bent either way.
TEST_F(SheetPartsTest, AKeptOutsideEditLeavingAPlateHoleWhollyInsideTheNewStripCutsItOutOfTheStrip) {
    const double t = 2, k = 0.44, from = 0.5, x = 98.5, r = 1.2;
    struct Case {
        double to, sign;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, -1}, {2, -1}, {3, -1}, {4, -1}};
    // Each strip's sub-figures and cut-outs.
    auto forms = [](ModelDb* flat) {
        std::vector<std::pair<std::size_t, std::size_t>> out;
        for (std::int32_t id = 2; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
            {
                FlangeHandle h(flat, id);
                if (h.RawId() <= 0 || h.Buffer().Type() != 11 || h.Buffer().Parent() == 0) continue;
            }
            fold_detail::Piece strip;
            if (!fold_detail::ReadPiece(flat, id, &strip)) continue;
            std::size_t cutouts = 0;
            for (const fold_detail::Sub& sub : strip.subs) cutouts += sub.cutouts.size();
            out.emplace_back(strip.subs.size(), cutouts);
        }
        return out;
    };
    for (const Case& c : cases) {
        auto def = [&](double radius) {
            PartDef p = HoleByTheBend(radius, x, r);
            p.flanges[1].angle = c.sign * kPi / 2;
            p.what += ", angle " + Num(c.sign * 90) + ", radius " + Num(from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(from), after = def(c.to);
        SCOPED_TRACE(after.what);
        {
            // Before: the hole past both of the strip's lines; after, both
            // lines past the hole.
            const double h0 = x - r, h1 = x + r;
            auto nearLine = [&](double R) { return 100 - (R + t); };
            auto farLine = [&](double R) { return nearLine(R) + kPi / 2 * (R + k * t); };
            ASSERT_TRUE(h0 < nearLine(from) && h1 > farLine(from));
            ASSERT_TRUE(nearLine(c.to) < h0 - 0.1 && farLine(c.to) > h1 + 0.1);
        }
        // The flanges' own numbers: the plate to the new near line, the
        // allowance, the tab past its setback, less the hole.
        const double so = c.to + t, expected = 60 * (100 - so + kPi / 2 * (c.to + k * t) + 40 - so) - kPi * r * r;
        ExpectKeptOutsideEditHasTheFlangesFlat(before, after, c.to, kPi / 2, k, expected);
        PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
        const std::int32_t bend = ChangedBendRecord(*edited.ModelDb(), *made.ModelDb());
        OperationVisitor op(&edited, nullptr);
        ASSERT_EQ(op.ModifyBend(bend, c.to, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
        const auto want = forms(made.FlatDb());
        EXPECT_EQ(want, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}})) << "the drawn part's strip";
        EXPECT_EQ(forms(edited.FlatDb()), want);
        if (HasFailure()) return;
    }
}

// Two tabs on one edge of a plate, the first bent at a larger radius: its
// notch runs deeper into the plate than the second's band, and a plate
// hole under the second runs across both its side lines. A cut across the
// plate along a side would open the hole; a band cut close behind the
// second's near line would cross the first's notch and fall apart. The
// band is cut past the deeper notch (or past relief slots deeper than the
// band beside the tab, and a hole behind them: a generated part, cut down),
// the notch cut across it alone and the band joined back. Each loads to
// the flanges' area (the generated part's from a shapely union of its
// flanges less their setbacks), exports, takes its first bend again and
// reloads; the plate's hole stays one circle.
TEST_F(SheetPartsTest, ATabBesideADeeperNotchOnItsEdgeHasItsNotchCutPastThatNotch) {
    auto records = [&](const std::string& what, const std::string& text) {
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0) << what;
        EXPECT_EQ(SplitCircles(part.FlatDb()), 0) << what;
        EXPECT_EQ(RecordsFault(part.FlatDb()), "") << what;
    };
    struct Tab {
        int edge;
        double a, w, angle, radius, k;
    };
    struct Row {
        const char* what;
        double t, W, H;
        std::vector<Hole> holes;
        std::vector<Tab> tabs;  // in the order the text gives them
    };
    const Row rows[] = {
        {"a shallow tab, then a deeper one beside it", 2, 120, 80, {{50, 40, 14, false, {}}},
         {{1, 40, 20, kPi / 2, 1, 0.4}, {1, 10, 20, kPi / 2, 8, 0.4}}},
        {"a deeper one, then the shallow tab", 2, 120, 80, {{50, 40, 14, false, {}}},
         {{1, 10, 20, kPi / 2, 8, 0.4}, {1, 40, 20, kPi / 2, 1, 0.4}}},
        {"a shallow tab bent the other way, a deeper one past a right angle", 2, 120, 80, {{50, 40, 14, false, {}}},
         {{1, 40, 20, -kPi / 2, 0.5, 0.4}, {1, 70, 20, 2.2, 6, 0.3}}},
        {"a shallow tab between two deeper ones", 2, 120, 80, {{50, 40, 14, false, {}}},
         {{1, 10, 20, kPi / 2, 8, 0.4}, {1, 40, 20, kPi / 2, 1, 0.4}, {1, 70, 20, -kPi / 2, 4, 0.4}}},
        {"a tab near a corner beside a tab on the next edge, a hole across its near line", 2, 120, 100,
         {{18, 4, 3, false, {}}, {7, 60, 2, false, {}}},
         {{2, 1, 50, kPi / 2, 4, 0.4}, {3, 7, 25, kPi / 2, 2, 0.4}}},
    };
    for (const Row& row : rows) {
        PartDef p;
        p.t = row.t;
        p.flanges.push_back(Root(Rect(row.W, row.H)));
        p.flanges[0].holes = row.holes;
        int id = 2;
        for (const Tab& tab : row.tabs)
            p.flanges.push_back(OnRootEdge(id++, tab.edge, row.W, row.H, tab.a, tab.w, 20, tab.angle, tab.radius, tab.k));
        p.what = row.what;
        Check(p, Text(p), ExpectedArea(p));
        records(p.what, Text(p));
        if (HasFailure()) return;
    }
    PartDef slots;
    slots.t = 3;
    slots.what = "a tab beside relief slots deeper than its band, a plate hole behind them";
    const std::string slotsText = R"(Part { 1
  3.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { -2.181207909898305 -44.13921653701287 40.520233470526755 112.04841769934531 }
        Line2d { 38.33902556062845 67.90920116233244 -11.990067851911192 4.3359858056231815 }
        Line2d { 26.348957708717258 72.24518696795562 0.2550579885660724 0.7052981089359491 }
        Line2d { 26.60401569728333 72.95048507689157 11.990067851911192 -4.3359858056231815 }
        Line2d { 38.59408354919452 68.61449927126839 7.859604371161083 21.733740358925175 }
        Line2d { 46.453687920355605 90.34823963019356 -11.990067851911192 4.3359858056231815 }
        Line2d { 34.46362006844441 94.68422543581674 0.2550579885660724 0.7052981089359491 }
        Line2d { 34.718678057010486 95.38952354475269 11.990067851911192 -4.3359858056231815 }
        Line2d { 46.70874590892168 91.05353773912951 8.923190256155799 24.674817082673513 }
        Line2d { 55.63193616507748 115.72835482180302 -64.45694284159431 23.309658684747873 }
        Line2d { -8.825006676516836 139.0380135065509 -3.9959084875350914 -11.049670373329917 }
        Line2d { -12.820915164051927 127.98834313322098 -1.8807949571625358 0.6801546361761837 }
        Line2d { -14.701710121214463 128.66849776939716 3.9959084875350914 11.049670373329917 }
        Line2d { -10.705801633679371 139.71816814272708 -41.054795994425845 14.84670603062608 }
        Line2d { -51.76059762810522 154.56487417335316 -3.9959084875350896 -11.049670373329917 }
        Line2d { -55.756506115640306 143.51520380002324 -1.8807949571625358 0.6801546361761837 }
        Line2d { -57.63730107280284 144.19535843619943 3.9959084875350896 11.049670373329917 }
        Line2d { -53.64139258526775 155.24502880952934 -33.6670879940078 12.175078361663793 }
        Line2d { -87.30848057927555 167.42010717119314 -57.81314407497577 -159.8675713588159 }
        Line2d { -145.12162465425132 7.552535812377236 142.940416744353 -51.69175234939011 }
      }
    }
  }
  Flange { 4 1
    0.0 0.0 0.0 -1.0
    49.98179283658946 100.10431800098645 -0.34007731808809283 -0.94039747858127
    1
    Bend { 1.5707963267948966 0 4.25 0 0.46 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 35.50596600608469 0.0 }
        Line2d { 35.50596600608469 0.0 0.0 9.129523621791577 }
        Line2d { 35.50596600608469 9.129523621791577 -35.50596600608469 0.0 }
        Line2d { 0.0 9.129523621791577 0.0 -9.129523621791577 }
      }
    }
  }
}
)";
    Check(slots, slotsText, 26058.1424409);
    records(slots.what, slotsText);
}

// A tab near a corner of a turned plate over a plate hole (a slot) across
// its near line, its side running on through another plate hole far from
// the strip, and beside it a tab on the next edge whose bend line the band
// behind the first tab's near line has to cross: the band is cut off
// across that line, the hole shared on it, the band joined back, and the
// crossed line made one element again and mated with its strip. Two
// generated parts, cut down; their flats from a shapely union of the
// flanges less their setbacks (arcs at 0.005 degree steps). Each loads,
// exports, takes its first bend again and reloads, every bend line mated
// with its partner's.
TEST_F(SheetPartsTest, ATabOverANearLineHoleSharesItOnABandCutAcrossItsNeighboursBendLine) {
    struct Row {
        const char* what;
        double t;
        std::string text;
        double area;
    };
    const Row rows[] = {
        {"a slot across the near line, a negative tab along the next edge", 3, R"(Part { 1
  3.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { -41.161240386422826 26.095276685388285 17.17589766314876 15.161337188934056 }
        Line2d { -23.985342723274066 41.25661387432234 10.61883572645823 170.45096890229712 }
        Line2d { -13.366506996815836 211.70758277661946 -3.7609745350331956 4.260713479454012 }
        Line2d { -17.127481531849032 215.96829625607347 -17.831352840664355 1.110866120708664 }
        Line2d { -34.95883437251339 217.07916237678214 -0.32053789488844586 -5.1451963436542485 }
        Line2d { -35.27937226740183 211.9339660331279 -1.4970976204365058 0.0932669013280929 }
        Line2d { -36.77646988783834 212.02723293445598 0.32053789488844586 5.1451963436542485 }
        Line2d { -36.45593199294989 217.17242927811023 -49.90868304150229 3.1092349310455916 }
        Line2d { -86.36461503445219 220.28166420915582 -0.32053789488844586 -5.1451963436542485 }
        Line2d { -86.68515292934063 215.13646786550157 -1.4970976204365058 0.09326690132806448 }
        Line2d { -88.18225054977714 215.22973476682964 0.32053789488844586 5.1451963436542485 }
        Line2d { -87.86171265488869 220.37493111048389 -15.080782095907267 0.9395097530642147 }
        Line2d { -102.94249475079596 221.3144408635481 -11.875985435775988 -190.63043033558216 }
        Line2d { -114.81848018657195 30.684010527965953 73.65723980014911 -4.588733842577668 }
      }
      Loop2d { 1 0
        Line2d { -97.16318221525702 30.046955211023047 15.386253857627935 -0.9585401785154204 }
        Arc2d { -81.5384369768018 32.91662068367603 3.835627281992685 -1.6330143951813554 3.141592653589793 }
        Line2d { -81.29994559597452 36.74482633484443 -15.386253857627935 0.9585401785154204 }
        Arc2d { -96.92469083442974 33.87516086219145 3.835627281992685 1.5085782584084377 3.141592653589793 }
      }
      Loop2d { 1 0
        Arc2d { -100.48203128251535 95.08866523942855 1.4553213123343913 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    -103.54100856958645 29.981441224419154 -0.9980650802910059 0.06217793421872244
    1
    Bend { 1.5707963267948966 0 4.0 0 0.5 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 17.002700290834998 0.0 }
        Line2d { 17.002700290834998 0.0 0.0 11.317590719783711 }
        Line2d { 17.002700290834998 11.317590719783711 -3.6415406906812233 0.0 }
        Line2d { 13.361159600153774 11.317590719783711 0.0 10.717508994595415 }
        Line2d { 13.361159600153774 22.035099714379125 3.6415406906812233 0.0 }
        Line2d { 17.002700290834998 22.035099714379125 0.0 6.5896393371822555 }
        Line2d { 17.002700290834998 28.62473905156138 -17.002700290834998 0.0 }
        Line2d { 0.0 28.62473905156138 0.0 -28.62473905156138 }
      }
    }
  }
  Flange { 3 1
    0.0 0.0 0.0 -1.0
    -102.94249475079596 221.3144408635481 0.06217793421872244 0.9980650802910059
    1
    Bend { -1.5707963267948966 0 7.0 1 0.27 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 20.62901120857032 0.0 }
        Line2d { 20.62901120857032 0.0 0.0 191.00000000000003 }
        Line2d { 20.62901120857032 191.00000000000003 -20.62901120857032 0.0 }
        Line2d { 0.0 191.00000000000003 0.0 -191.00000000000003 }
      }
    }
  }
}
)", 19658.5012619},
        {"a slanted slot across the near line beside a negative tab", 3, R"(Part { 1
  3.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { -41.34299648852681 -49.609219214141476 80.0 0.0 }
        Line2d { 38.65700351147319 -49.609219214141476 0.0 77.38042673709637 }
        Line2d { 38.65700351147319 27.771207522954896 -23.61957326290362 23.61957326290363 }
        Line2d { 15.03743024856957 51.390780785858524 -9.655173519007823 0.0 }
        Line2d { 5.382256729561748 51.390780785858524 0.0 -5.75 }
        Line2d { 5.382256729561748 45.640780785858524 -0.75 0.0 }
        Line2d { 4.632256729561748 45.640780785858524 0.0 5.75 }
        Line2d { 4.632256729561748 51.390780785858524 -27.412793130831176 0.0 }
        Line2d { -22.78053640126943 51.390780785858524 0.0 -5.75 }
        Line2d { -22.78053640126943 45.640780785858524 -0.75 0.0 }
        Line2d { -23.53053640126943 45.640780785858524 0.0 5.75 }
        Line2d { -23.53053640126943 51.390780785858524 -8.00126332150905 0.0 }
        Line2d { -31.53179972277848 51.390780785858524 -9.811196765748328 -9.811196765748335 }
        Line2d { -41.34299648852681 41.57958402011019 0.0 -91.18880323425167 }
      }
      Loop2d { 1 0
        Line2d { 24.027104764405774 35.53127199905409 -0.7534603999501712 0.7534603999501712 }
        Arc2d { 20.531104862806814 33.54219289735548 3.8785365585756657 0.7853981633974483 3.141592653589793 }
        Line2d { 17.788565361158025 30.799653395706688 0.7534603999501712 -0.7534603999501712 }
        Arc2d { 21.284565262756985 32.788732497405306 3.8785365585756657 3.9269908169872414 3.141592653589793 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    31.946817283663233 34.48139375076486 0.7071067811865475 -0.7071067811865477
    1
    Bend { 1.5707963267948966 0 5.75 0 0.33 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 41.395177441676964 0.0 }
        Line2d { 41.395177441676964 0.0 0.0 14.312579193428085 }
        Line2d { 41.395177441676964 14.312579193428085 -41.395177441676964 0.0 }
        Line2d { 0.0 14.312579193428085 0.0 -14.312579193428085 }
      }
    }
  }
  Flange { 3 1
    0.0 0.0 0.0 -1.0
    -41.34299648852681 -20.83498168812624 -0.0 1.0
    1
    Bend { -2.255187333608958 0 6.5 1 0.32 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 20.445717400636045 0.0 }
        Line2d { 20.445717400636045 0.0 0.0 9.324310407053282 }
        Line2d { 20.445717400636045 9.324310407053282 -20.445717400636045 0.0 }
        Line2d { 0.0 9.324310407053282 0.0 -9.324310407053282 }
      }
    }
  }
  Flange { 4 1
    0.0 0.0 0.0 -1.0
    4.632256729561748 51.390780785858524 1.0 -0.0
    1
    Bend { -2.5336238656265984 0 3.0 0 0.43 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 5.0 0.0 }
        Line2d { 5.0 0.0 41.98409742703547 2.494170340274195 }
        Line2d { 46.98409742703547 2.494170340274195 0.0 19.333678809000386 }
        Line2d { 46.98409742703547 21.82784914927458 -41.98409742703547 5.584943981556595 }
        Line2d { 5.0 27.412793130831176 -5.0 0.0 }
        Line2d { 0.0 27.412793130831176 0.0 -27.412793130831176 }
      }
    }
  }
}
)", 9414.5751108},
    };
    for (const Row& row : rows) {
        PartDef p;
        p.t = row.t;
        p.what = row.what;
        Check(p, row.text, row.area);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, row.text), 0) << row.what;
        EXPECT_EQ(RecordsFault(part.FlatDb()), "") << row.what;
        if (HasFailure()) return;
    }
}

// A tab near a corner of a plate over a plate hole whose circle is centred
// on the tab's near line and starts on it, beside a tab on the next edge
// built first, the tab's side running through another plate hole (or both
// sides through one each): the cut along the near line found the circle's
// crossing at its start only where the hole was the first loop walked, and
// left the hole open (the debug build stopped there). Each loads to the
// flanges' area, the hole coming off the flat whole, and keeps its circles
// whole.
TEST_F(SheetPartsTest, AHoleCentredOnATabsNearLineWhoseCircleStartsThereIsCutWhole) {
    struct Row {
        const char* what;
        std::vector<Hole> holes;
        double angle;
    };
    const Row rows[] = {
        {"a side through a hole far from the strip", {{18, 4, 3, false, {}}, {7, 60, 2, false, {}}}, kPi / 2},
        {"the other side through a hole", {{18, 4, 3, false, {}}, {32, 60, 2, false, {}}}, kPi / 2},
        {"both sides through holes, bent the other way",
         {{18, 4, 3, false, {}}, {7, 60, 2, false, {}}, {32, 60, 2, false, {}}},
         -kPi / 2},
    };
    for (const Row& row : rows) {
        PartDef p;
        p.t = 2;
        p.flanges.push_back(Root(Rect(120, 100)));
        p.flanges[0].holes = row.holes;
        p.flanges.push_back(OnRootEdge(2, 3, 120, 100, 7, 25, 20, row.angle, 2, 0.4));
        p.flanges.push_back(OnRootEdge(3, 2, 120, 100, 1, 50, 20, kPi / 2, 4, 0.4));
        p.what = row.what;
        Check(p, Text(p), ExpectedArea(p));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0) << row.what;
        EXPECT_EQ(SplitCircles(part.FlatDb()), 0) << row.what;
        EXPECT_EQ(RecordsFault(part.FlatDb()), "") << row.what;
        if (HasFailure()) return;
    }
}

// A tab near a corner of a plate beside a tab along the whole next edge
// (bent either way), a plate hole wholly in its band and another its side
// runs through far from the strip: the band behind its near line can only
// be cut off across the other tab's bend line, which is made one element
// again and mated with its strip after the band is joined back. Each loads
// to the flanges' area and keeps its circles whole.
TEST_F(SheetPartsTest, ATabBesideATabAlongTheWholeNextEdgeHasItsBandCutAcrossThatTabsBendLine) {
    for (double angle : {-kPi / 2, kPi / 2}) {
        PartDef p;
        p.t = 3;
        p.flanges.push_back(Root(Rect(120, 100)));
        p.flanges[0].holes = {{18, 4, 3, false, {}}, {11.3, 60, 2, false, {}}};
        p.flanges.push_back(OnRootEdge(2, 3, 120, 100, 11.3, 25, 20, kPi / 2, 4, 0.5));
        p.flanges.push_back(OnRootEdge(3, 2, 120, 100, 0, 100, 20, angle, 7, 0.27));
        p.what = "the tab along the next edge bent " + Num(angle * 180 / kPi);
        Check(p, Text(p), ExpectedArea(p));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0) << p.what;
        EXPECT_EQ(SplitCircles(part.FlatDb()), 0) << p.what;
        EXPECT_EQ(RecordsFault(part.FlatDb()), "") << p.what;
        if (HasFailure()) return;
    }
}

// A generated text part: a tab (thickness 0.5, inside radius 6.94, -90
// degrees) on the long edge of a turned five-sided plate, over a root hole
// (radius 7.92) across its near line and across the strip's end, the plate
// running on 32 mm beside that end; at the other end a corner of the plate
// cuts across the band. The cut along the near line lost the plate's run-on
// beside the strip: the flat came 241 mm2 short of the flanges' material,
// silently. The plate keeps its run-on, the hole cut out of plate, strip
// and tab where its circle lies; the same part with the hole 8 mm further
// along, crossing the near line inside the strip's span only, as a control.
// Each through the export, a reload and Modify Bend (refused by name: the
// corner). The areas are shapely's of the flanges' model (arcs at 40000
// steps a turn).
TEST_F(SheetPartsTest, ARootHoleAcrossANearLineAtTheStripsEndKeepsTheRunOnBesideIt) {
    const std::string drawn = DataFile("tab_over_a_root_hole_across_its_near_line_at_its_end.3d");
    ASSERT_FALSE(drawn.empty());
    const std::string hole = "Arc2d { 26.357857722095492 -7.690051083919249 7.922634628095043";
    const std::size_t at = drawn.find(hole);
    ASSERT_NE(at, std::string::npos);
    std::string inside = drawn;
    inside.replace(at, hole.size(), "Arc2d { 26.11684928910758 0.30631777545865635 7.922634628095043");
    struct Row {
        const char* what;
        std::string text;
        double area;
    };
    const Row rows[] = {
        {"the hole across the strip's end", drawn, 2915.287579896448},
        {"the hole inside the strip's span", inside, 2915.28757989643},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, row.text), 0);
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), row.area, 1e-6 * row.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), row.area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(SplitCircles(part.FlatDb()), 0);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, row.area);
        {
            PartModel copy(nullptr, nullptr);
            ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, part.Thickness(), copy));
            OperationVisitor again(&copy, nullptr);
            ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
            EXPECT_NEAR(FlatArea(copy.FlatDb()), row.area, 1e-6 * row.area) << "after reload";
            EXPECT_EQ(FlatFault(copy.FlatDb(), row.area), "") << "after reload";
            ExpectBendLinesMated(copy.FlatDb());
        }
        OperationVisitor op(&part, nullptr);
        // The plate's corner across the band beside the strip's other end
        // is a shape whose strip keeps its bend values: the edit is refused
        // by that name, the flat as it was.
        EXPECT_EQ(op.ModifyBend(2, 8, 1, kPi / 2, 0.4509921452441432, 0, 0, 0, 0, 0), 3);
        EXPECT_NE(op.Failure().find("a corner of the flange the bend's strip hangs on cuts across the strip"),
                  std::string::npos)
            << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), row.area, 1e-6 * row.area) << "after the refused edit";
        EXPECT_EQ(FlatFault(part.FlatDb(), row.area), "") << "after the refused edit";
        EXPECT_EQ(RecordsFault(part.FlatDb()), "") << "after the refused edit";
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, row.area);
        if (HasFailure()) return;
    }
}

// Holes of the root and the tab across the strip's two lines meeting in it
// off a common axis: their common chord runs aslant the bend lines and
// meets one or both of them inside the strip's span. The strip is cut along
// the chord only between two lines parallel to the bend lines, just past
// each hole's deepest point, and keeps the root's side of the chord there,
// the tab's below it; the pieces joined. The flat is the flanges' less both
// holes with their lens counted once (the part's own numbers), through the
// export, an edit and a reload; the strip's records, in two pieces either
// side of the holes, each with its sides one straight element from bend
// line to bend line (a strip notched round the holes in one go and parted
// at its crossings keeps them broken where the notches were cut).
TEST_F(SheetPartsTest, HolesMeetingInTheStripOffACommonAxisAreSharedOnTheRecords) {
    struct Case {
        HolesPair pair;
        double small, large;  // the strip's two pieces (shapely, extrapolated to the true circles)
    } cases[] = {
        // The chord meets both bend lines inside the span.
        {{3, 1, 30, 2.5, 3.5, 3, 4.5, -1, false, false, false}, 71.491479109, 78.832320204},
        {{3, -1, 30, 2.5, 3.5, 3, 4.5, 1, false, false, true}, 71.491479109, 78.832320204},
        {{3, -1, 60, 3.5, 4, 3, 4, 1.5, false, true, true}, 159.503880745, 168.370360608},
        // A generated part: the tab hole all but whole in the strip, reaching
        // past the root hole's deepest point; the chord leaves through a side.
        {{2.75, -1, 30, 1.6642325723461975, 1.7733582730242112, 2.1185582205743261, 4.1371164411486525,
          0.38131465710541967, false, false, false},
         74.697208473, 77.782210771},
    };
    for (const Case& row : cases) {
        const HolesPair& c = row.pair;
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c, &overlap);
        ASSERT_GT(overlap, 0) << def.what;
        Check(def, Text(def), ExpectedArea(def) + overlap);
        SCOPED_TRACE(def.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        ModelDb* flat = part.FlatDb();
        std::vector<double> areas;
        for (std::int32_t id = 2; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
            {
                FlangeHandle h(flat, id);
                if (h.RawId() <= 0 || h.Buffer().Parent() == 0 || h.Buffer().Type() != 11) continue;
            }
            fold_detail::Piece strip;
            ASSERT_TRUE(fold_detail::ReadPiece(flat, id, &strip));
            for (const fold_detail::Sub& sub : strip.subs) {
                areas.push_back(fold_detail::LoopArea(sub.outline));
                double dx = 0, dy = 0;
                for (const fold_detail::Edge& e : sub.outline)
                    if (e.IsBendLine()) {
                        dx = e.E().x() - e.S().x();
                        dy = e.E().y() - e.S().y();
                    }
                const double bl = std::hypot(dx, dy);
                ASSERT_GT(bl, 0);
                int sides = 0;
                for (const fold_detail::Edge& e : sub.outline) {
                    const double ex = e.E().x() - e.S().x(), ey = e.E().y() - e.S().y();
                    if (e.IsLine() && !e.IsBendLine() && std::fabs(ex * dx + ey * dy) < 1e-9 * bl * (1 + std::hypot(ex, ey))) {
                        ++sides;
                        EXPECT_NEAR(std::hypot(ex, ey), kPi / 2 * (c.radius + 0.44 * 2), 1e-9);
                    }
                }
                EXPECT_EQ(sides, 1);
            }
        }
        ASSERT_EQ(areas.size(), 2u);
        std::sort(areas.begin(), areas.end());
        EXPECT_NEAR(areas[0], row.small, 1e-6 * row.small);
        EXPECT_NEAR(areas[1], row.large, 1e-6 * row.large);
        if (HasFailure()) return;
    }
}

namespace {

// A shop's part drawn in the ways the text takes it: outlines of lines and
// arcs (rounded corners) drawn either way round, round holes starting
// anywhere and drawn either way, polygon holes and slots with round ends,
// holes in every flange, tabs on the root's edges, children on a flange's
// far edge and on its sides down to three bends from the root, bends of
// either sign, inside radius 0, the radius given inside or outside,
// dimensions to any number of decimals, in millimetres or in inches, the
// root turned by any angle in its plane and the part placed in any frame.
// The judge is this model's own: each outline's area (the chords' shoelace
// sum and each arc's segment), less its holes, each bend's allowance over
// its width and both its outside setbacks.
// Ways of drawing the generator leaves out, for narrowing a failure down
// (FOLD_SHOP_OFF, a sum of these bits).
enum ShopWay : unsigned {
    kShopTurn = 1, kShopFrame = 2, kShopInch = 4, kShopRound = 8, kShopClockwise = 16, kShopSides = 32,
    kShopFar = 64, kShopHoles = 128, kShopSigns = 256, kShopSharp = 512, kShopOutside = 1024, kShopFull = 2048,
    kShopTabs = 4096
};

bool ShopDraws(unsigned way) {
    static const unsigned off = [] {
        const char* s = std::getenv("FOLD_SHOP_OFF");
        return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 0u;
    }();
    return (off & way) == 0;
}

struct ShopSeg {
    Pt a;
    double sweep = 0;  // to the next corner: a line (0) or an arc of this turn
};

struct ShopLoop {
    std::vector<ShopSeg> segs;
    bool circle = false;
    Pt c{0, 0};
    double r = 0, start = 0, sweep = 0;  // a circle's own fields
};

struct ShopFlange {
    int id = 1, parent = 0;
    Pt p1{0, 0}, v1{0, 1}, p2{0, 0}, v2{0, 1};
    double angle = 0, inside = 0, k = 0.44;
    int radiusKind = 1;  // 1: the inside radius is written, 0: the outside one
    double l = 0, w = 0;  // a child's rectangle: l from its bend line, w along it
    std::vector<ShopSeg> outline;
    std::vector<ShopLoop> holes;
};

struct ShopPart {
    double t = 2;
    double frame[9] = {0, 0, 0, 0, 0, 1, 1, 0, 0};
    std::vector<ShopFlange> flanges;
    std::string what;
};

// The centre, radius and start of the arc from a to b turning by sweep.
void ArcFields(Pt a, Pt b, double sweep, Pt* c, double* r, double* start) {
    const double dx = b.x - a.x, dy = b.y - a.y, L = std::hypot(dx, dy);
    const double h = L / 2 / std::tan(sweep / 2);
    *c = {(a.x + b.x) / 2 - dy / L * h, (a.y + b.y) / 2 + dx / L * h};
    *r = L / 2 / std::fabs(std::sin(sweep / 2));
    *start = std::atan2(a.y - c->y, a.x - c->x);
}

double LoopArea(const ShopLoop& loop) {
    if (loop.circle) return kPi * loop.r * loop.r;
    double twice = 0;
    for (std::size_t i = 0; i < loop.segs.size(); ++i) {
        const Pt a = loop.segs[i].a, b = loop.segs[(i + 1) % loop.segs.size()].a;
        twice += a.x * b.y - b.x * a.y;
        const double s = loop.segs[i].sweep;
        if (s != 0) {
            Pt c;
            double r, st;
            ArcFields(a, b, s, &c, &r, &st);
            twice += r * r * (s - std::sin(s));
        }
    }
    return std::fabs(twice) / 2;
}

double ShopSetback(const ShopPart& p, const ShopFlange& f) {
    const double A = std::fabs(f.angle);
    return (f.inside + p.t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0);
}

double ShopArea(const ShopPart& p) {
    double area = 0;
    for (const ShopFlange& f : p.flanges) {
        ShopLoop outer;
        outer.segs = f.outline;
        area += LoopArea(outer);
        for (const ShopLoop& h : f.holes) area -= LoopArea(h);
        if (f.parent) {
            const double A = std::fabs(f.angle);
            area += f.w * (A * (f.inside + f.k * p.t) - 2 * ShopSetback(p, f));
        }
    }
    return area;
}

std::string ShopLoopText(const ShopLoop& loop, int kind) {
    std::ostringstream s;
    s << "      Loop2d { " << kind << " 0\n";
    if (loop.circle)
        s << "        Arc2d { " << Num(loop.c.x) << " " << Num(loop.c.y) << " " << Num(loop.r) << " "
          << Num(loop.start) << " " << Num(loop.sweep) << " }\n";
    for (std::size_t i = 0; i < loop.segs.size(); ++i) {
        const Pt a = loop.segs[i].a, b = loop.segs[(i + 1) % loop.segs.size()].a;
        if (loop.segs[i].sweep == 0) {
            s << "        Line2d { " << Num(a.x) << " " << Num(a.y) << " " << Num(b.x - a.x) << " " << Num(b.y - a.y)
              << " }\n";
        } else {
            Pt c;
            double r, st;
            ArcFields(a, b, loop.segs[i].sweep, &c, &r, &st);
            s << "        Arc2d { " << Num(c.x) << " " << Num(c.y) << " " << Num(r) << " " << Num(st) << " "
              << Num(loop.segs[i].sweep) << " }\n";
        }
    }
    s << "      }\n";
    return s.str();
}

std::string ShopText(const ShopPart& p) {
    std::ostringstream s;
    s << "Part { 1\n  " << Num(p.t) << "\n ";
    for (double v : p.frame) s << " " << Num(v);
    s << "\n";
    for (const ShopFlange& f : p.flanges) {
        const double written = f.parent ? (f.radiusKind ? f.inside : f.inside + p.t) : 0;
        s << "  Flange { " << f.id << " " << f.parent << "\n    " << Num(f.p1.x) << " " << Num(f.p1.y) << " "
          << Num(f.v1.x) << " " << Num(f.v1.y) << "\n    " << Num(f.p2.x) << " " << Num(f.p2.y) << " " << Num(f.v2.x)
          << " " << Num(f.v2.y) << "\n    " << (f.parent ? 1 : 0) << "\n    Bend { " << Num(f.angle) << " 0 "
          << Num(written) << " " << (f.parent ? f.radiusKind : 0) << " " << Num(f.k) << " }\n";
        s << "    MultiLoop2d {\n";
        ShopLoop outer;
        outer.segs = f.outline;
        s << ShopLoopText(outer, 0);
        for (const ShopLoop& h : f.holes) s << ShopLoopText(h, 1);
        s << "    }\n  }\n";
    }
    s << "}\n";
    return s.str();
}

// The loop run the other way: corners in reverse, each arc turning back.
std::vector<ShopSeg> Reversed(const std::vector<ShopSeg>& segs) {
    std::vector<ShopSeg> out;
    const std::size_t n = segs.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The segment from corner j to j + 1 becomes the one from j + 1 to j.
        const std::size_t j = n - 1 - i;
        out.push_back({segs[(j + 1) % n].a, -segs[j].sweep});
    }
    return out;
}

// The outline of an l x w rectangle (w x h for the root) run
// counterclockwise from (0, 0), each corner rounded by its radius in
// round[] (0: sharp), corners in the order (0,0), (l,0), (l,w), (0,w).
std::vector<ShopSeg> RoundedRect(double l, double w, const double round[4]) {
    const Pt corner[4] = {{0, 0}, {l, 0}, {l, w}, {0, w}};
    const Pt in[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};  // the edge leaving each corner
    std::vector<ShopSeg> out;
    for (int i = 0; i < 4; ++i) {
        const double r = round[i];
        const Pt q = corner[i], d = in[i], back = in[(i + 3) % 4];
        if (r > 0) {
            out.push_back({{q.x - back.x * r, q.y - back.y * r}, kPi / 2});
            out.push_back({{q.x + d.x * r, q.y + d.y * r}, 0});
        } else {
            out.push_back({q, 0});
        }
    }
    return out;
}

// The shop's dimensions: to a grid of 1, 0.5, 0.1, 0.01 or 0.001, or as
// drawn.
struct ShopGen {
    Gen& g;
    double grid = 0;
    int nextId = 2;
    double R(double v) const { return grid > 0 ? std::round(v / grid) * grid : v; }
};

// A hole of random shape whose circle round (x, y) of radius rho holds it:
// a circle starting anywhere, a turned rectangle or regular polygon, or a
// slot with round ends; drawn either way round.
ShopLoop SomeHole(Gen& g, Pt at, double rho) {
    ShopLoop h;
    const bool cw = g.Coin();
    const double turn = g.U(0, 2 * kPi);
    auto place = [&](double x, double y) {
        return Pt{at.x + x * std::cos(turn) - y * std::sin(turn), at.y + x * std::sin(turn) + y * std::cos(turn)};
    };
    switch (g.I(0, 3)) {
        case 0:
            h.circle = true;
            h.c = at;
            h.r = rho;
            h.start = g.Coin() ? 0 : g.U(-kPi, kPi);
            h.sweep = cw ? -2 * kPi : 2 * kPi;
            return h;
        case 1: {
            const double a = g.U(0.3, 0.95) * rho, b = std::sqrt(rho * rho - a * a);
            h.segs = {{place(-a, -b), 0}, {place(a, -b), 0}, {place(a, b), 0}, {place(-a, b), 0}};
            break;
        }
        case 2: {
            const int n = g.I(3, 8);
            for (int i = 0; i < n; ++i) h.segs.push_back({place(rho * std::cos(2 * kPi * i / n), rho * std::sin(2 * kPi * i / n)), 0});
            break;
        }
        default: {
            // A slot: two straight sides and two half circles.
            const double e = g.U(0.2, 0.6) * rho, a = rho - e;
            h.segs = {{place(-a, -e), 0}, {place(a, -e), kPi}, {place(a, e), 0}, {place(-a, e), kPi}};
            break;
        }
    }
    if (cw) h.segs = Reversed(h.segs);
    return h;
}

// Up to count holes inside [x0, x1] x [y0, y1], apart from each other and
// from the rounded corners of an l x w outline (round[] as RoundedRect's).
void AddShopHoles(ShopGen& s, ShopFlange* f, double x0, double y0, double x1, double y1, int count, double l,
                  double w, const double round[4]) {
    std::vector<std::pair<Pt, double>> placed;
    const Pt fillet[4] = {{round[0], round[0]}, {l - round[1], round[1]}, {l - round[2], w - round[2]},
                          {round[3], w - round[3]}};
    for (int i = 0; i < count * 6 && static_cast<int>(placed.size()) < count; ++i) {
        const double rho = s.R(s.g.U(1, 6));
        if (rho < 1 || x1 - x0 < 2 * rho + 2 || y1 - y0 < 2 * rho + 2) return;
        const Pt c{s.R(s.g.U(x0 + rho + 1, x1 - rho - 1)), s.R(s.g.U(y0 + rho + 1, y1 - rho - 1))};
        if (c.x - rho < x0 + 0.5 || c.x + rho > x1 - 0.5 || c.y - rho < y0 + 0.5 || c.y + rho > y1 - 0.5) continue;
        bool clear = true;
        for (const auto& o : placed) clear = clear && std::hypot(o.first.x - c.x, o.first.y - c.y) > o.second + rho + 1;
        for (int k = 0; k < 4; ++k) {
            if (round[k] <= 0) continue;
            const bool inCornerX = k == 0 || k == 3 ? c.x - rho < round[k] : c.x + rho > l - round[k];
            const bool inCornerY = k < 2 ? c.y - rho < round[k] : c.y + rho > w - round[k];
            if (inCornerX && inCornerY)
                clear = clear && std::hypot(c.x - fillet[k].x, c.y - fillet[k].y) + rho + 1 < round[k];
        }
        if (!clear) continue;
        placed.push_back({c, rho});
        f->holes.push_back(SomeHole(s.g, c, rho));
    }
}

void SomeShopBending(ShopGen& s, const ShopPart& p, ShopFlange* f) {
    const double degrees = s.g.Coin() ? s.g.I(15, 165) : s.g.U(15, 165);
    f->angle = (s.g.Coin() && ShopDraws(kShopSigns) ? -1 : 1) * degrees * kPi / 180;
    f->inside = s.g.I(0, 3) == 0 && ShopDraws(kShopSharp) ? 0 : std::max(0.1, s.R(s.g.U(0.5, 3) * p.t));
    f->k = std::round(s.g.U(0.3, 0.5) * 100) / 100;
    f->radiusKind = s.g.I(0, 3) == 0 && ShopDraws(kShopOutside) ? 0 : 1;
}

// Children of the flange at index fi (an l x w rectangle in its own axes,
// bend line along x = 0) on its far edge and sides, and holes clear of every
// bend zone; its far corners rounded where nothing hangs beside them.
void GrowShopFlange(ShopGen& s, ShopPart* p, std::size_t fi, int depth) {
    Gen& g = s.g;
    const double t = p->t, zone = 4 * t;  // no bend's setback is deeper than 4t
    const double l = p->flanges[fi].l, w = p->flanges[fi].w, own = ShopSetback(*p, p->flanges[fi]);
    const int id = p->flanges[fi].id;
    double round[4] = {0, 0, 0, 0};
    std::vector<ShopFlange> kids;
    bool far = false, side[2] = {false, false};
    if (depth < 3 && g.I(0, 2) != 0 && ShopDraws(kShopFar)) {
        far = true;
        const bool full = w < 10 || g.Coin();
        const double a = full ? 0 : s.R(g.U(2, w / 3)), ws = full ? w : s.R(g.U(4, w - a - 2));
        if (ws >= 4 && a + ws <= w + 1e-9) {
            FlangeDef e = OnRootEdge(0, 0, l, w, a, ws, 0, 0, 0, 0);
            ShopFlange c;
            c.parent = id;
            c.p1 = e.p1, c.v1 = e.v1, c.p2 = e.p2, c.v2 = e.v2;
            c.w = ws;
            kids.push_back(c);
        } else {
            far = false;
        }
    }
    if (!far && g.Coin() && ShopDraws(kShopRound)) {
        const double rc = s.R(g.U(0.5, std::min(0.45 * w, l - own - zone - 6)));
        if (rc > 0.2 && 2 * rc < w - 0.5) round[1] = round[2] = rc;
    }
    const double lo = own + zone + 3, hi = l - std::max(round[1], far ? zone : 0.0) - 3;
    for (int k = 0; k < 2; ++k) {
        if (depth >= 3 || hi - lo < 8 || w < (side[0] ? 2 : 1) * zone + 4 || g.I(0, 2) != 0 || !ShopDraws(kShopSides))
            continue;
        side[k] = true;
        const double a = s.R(g.U(lo, hi - 8)), ws = s.R(g.U(6, hi - a));
        if (ws < 4 || a + ws > hi) {
            side[k] = false;
            continue;
        }
        FlangeDef e = OnRootEdge(0, k == 0 ? 3 : 1, l, w, a, ws, 0, 0, 0, 0);
        ShopFlange c;
        c.parent = id;
        c.p1 = e.p1, c.v1 = e.v1, c.p2 = e.p2, c.v2 = e.v2;
        c.w = ws;
        kids.push_back(c);
    }
    ShopFlange& f = p->flanges[fi];
    f.outline = RoundedRect(l, w, round);
    AddShopHoles(s, &f, own + 1, side[0] ? zone + 1 : 0, far ? l - zone - 1 : l, side[1] ? w - zone - 1 : w,
                 ShopDraws(kShopHoles) ? g.I(0, 2) : 0, l, w, round);
    for (ShopFlange& c : kids) {
        c.id = s.nextId++;
        SomeShopBending(s, *p, &c);
        const double D = ShopSetback(*p, c);
        c.l = s.R(g.U(D + zone + 8, D + zone + 50));
        p->flanges.push_back(c);
        GrowShopFlange(s, p, p->flanges.size() - 1, depth + 1);
    }
}

// Where each flange lies in the flat, as a rotation (c, s) and a shift:
// a child's axes hang on its parent's edge, moved out by its allowance less
// its two setbacks. Parts whose flanges would overlap in the flat (or come
// within a millimetre) cannot be cut from one sheet: such flanges are left
// out with everything hanging on them.
struct FlatPlace {
    double c = 1, s = 0, x = 0, y = 0;
    Pt At(Pt q) const { return {x + c * q.x - s * q.y, y + s * q.x + c * q.y}; }
};

void DropOverlappingShopFlanges(ShopPart* p) {
    std::vector<FlatPlace> at(p->flanges.size());
    auto index = [&](int id) {
        for (std::size_t i = 0; i < p->flanges.size(); ++i)
            if (p->flanges[i].id == id) return i;
        return std::size_t{0};
    };
    for (std::size_t i = 1; i < p->flanges.size(); ++i) {
        const ShopFlange& f = p->flanges[i];
        const FlatPlace& up = at[index(f.parent)];
        // The turn taking the child's bend line (0, -1) onto the parent's
        // v2, and the child's x axis with it.
        const double c = -f.v2.y, s = f.v2.x;
        const double A = std::fabs(f.angle);
        const double out = A * (f.inside + f.k * p->t) - 2 * ShopSetback(*p, f);
        const Pt o{f.p2.x + c * out, f.p2.y + s * out};
        FlatPlace q;
        q.c = up.c * c - up.s * s;
        q.s = up.s * c + up.c * s;
        const Pt w = up.At(o);
        q.x = w.x;
        q.y = w.y;
        at[i] = q;
    }
    auto box = [&](std::size_t i) {
        const ShopFlange& f = p->flanges[i];
        const double m = 1;
        std::vector<Pt> r = {{-m, -m}, {f.l + m, -m}, {f.l + m, f.w + m}, {-m, f.w + m}};
        for (Pt& q : r) q = at[i].At(q);
        return r;
    };
    std::vector<bool> drop(p->flanges.size(), false);
    for (std::size_t j = 1; j < p->flanges.size(); ++j) {
        if (drop[index(p->flanges[j].parent)]) {
            drop[j] = true;
            continue;
        }
        for (std::size_t i = 0; i < j && !drop[j]; ++i) {
            if (drop[i] || p->flanges[j].parent == p->flanges[i].id) continue;
            drop[j] = SharedArea(box(i), box(j)) > 0;
        }
    }
    std::vector<ShopFlange> kept;
    for (std::size_t i = 0; i < p->flanges.size(); ++i)
        if (!drop[i]) kept.push_back(p->flanges[i]);
    p->flanges = kept;
}

ShopPart SomeShopPart(Gen& g) {
    ShopPart p;
    const double grids[] = {1, 0.5, 0.1, 0.01, 0.001, 0};
    ShopGen s{g, grids[g.I(0, 5)]};
    const double ts[] = {0.8, 1, 1.25, 1.5, 2, 2.5, 3};
    p.t = ts[g.I(0, 6)];
    const double zone = 4 * p.t;
    const double W = s.R(g.U(100, 240)), H = s.R(g.U(80, 180));
    ShopFlange root;
    root.l = W;
    root.w = H;
    // Edges 0 right, 1 top, 2 left, 3 bottom as RootShape runs them; at most
    // two opposite edges carry a flange as wide as the edge.
    int full[4] = {0, 0, 0, 0};
    if (g.I(0, 2) == 0 && ShopDraws(kShopFull)) {
        const int e = g.I(0, 3);
        full[e] = 1;
        if (g.Coin()) full[(e + 2) % 4] = 1;
    }
    // The two edges beside each corner of RoundedRect: (0, 0) between the
    // bottom and the left, (W, 0) the bottom and the right, and so on.
    const int besideA[4] = {3, 3, 1, 1}, besideB[4] = {2, 0, 0, 2};
    double round[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        if (!full[besideA[k]] && !full[besideB[k]] && g.Coin() && ShopDraws(kShopRound)) round[k] = s.R(g.U(1, 12));
    p.flanges.push_back(root);
    std::vector<ShopFlange> tabs;
    bool carries[4] = {false, false, false, false};
    for (int e = 0; e < 4; ++e) {
        const double len = (e == 0 || e == 2) ? H : W;
        if (full[e]) {
            FlangeDef d = OnRootEdge(0, e, W, H, 0, len, 0, 0, 0, 0);
            ShopFlange c;
            c.parent = 1;
            c.p1 = d.p1, c.v1 = d.v1, c.p2 = d.p2, c.v2 = d.v2;
            c.w = len;
            tabs.push_back(c);
            carries[e] = true;
            continue;
        }
        // Corner rounding at either end of the edge, in the edge's own
        // coordinate (y on the sides, x on top and bottom).
        const int lowCorner = e == 0 ? 1 : e == 1 ? 3 : 0;
        const int highCorner = e == 0 ? 2 : e == 1 ? 2 : e == 2 ? 3 : 1;
        const bool nearFull = full[(e + 1) % 4] || full[(e + 3) % 4];
        double at = std::max(round[lowCorner], nearFull ? zone : 0.0) + 2 * zone + 3;
        const double end = len - std::max(round[highCorner], nearFull ? zone : 0.0) - 2 * zone - 3;
        for (int n = ShopDraws(kShopTabs) ? g.I(0, 2) : 0; n > 0 && end - at >= 8; --n) {
            const double ws = s.R(g.U(6, std::min(70.0, end - at)));
            const double a = s.R(g.U(at, at + std::min(20.0, end - at - ws)));
            if (a < at || a + ws > end) break;
            FlangeDef d = OnRootEdge(0, e, W, H, a, ws, 0, 0, 0, 0);
            ShopFlange c;
            c.parent = 1;
            c.p1 = d.p1, c.v1 = d.v1, c.p2 = d.p2, c.v2 = d.v2;
            c.w = ws;
            tabs.push_back(c);
            carries[e] = true;
            at = a + ws + 3;
        }
    }
    p.flanges[0].outline = RoundedRect(W, H, round);
    {
        const double inR = carries[0] ? zone + 1 : 0, inT = carries[1] ? zone + 1 : 0;
        const double inL = carries[2] ? zone + 1 : 0, inB = carries[3] ? zone + 1 : 0;
        AddShopHoles(s, &p.flanges[0], inL, inB, W - inR, H - inT, ShopDraws(kShopHoles) ? g.I(0, 4) : 0, W, H, round);
    }
    for (ShopFlange& c : tabs) {
        c.id = s.nextId++;
        SomeShopBending(s, p, &c);
        const double D = ShopSetback(p, c);
        c.l = s.R(g.U(D + zone + 8, D + zone + 60));
        p.flanges.push_back(c);
        GrowShopFlange(s, &p, p.flanges.size() - 1, 1);
    }
    DropOverlappingShopFlanges(&p);
    // Outlines drawn clockwise now and then.
    for (ShopFlange& f : p.flanges)
        if (g.I(0, 3) == 0 && ShopDraws(kShopClockwise)) f.outline = Reversed(f.outline);
    char what[200];
    std::snprintf(what, sizeof what, "shop part of %zu flanges, %g thick, grid %g", p.flanges.size(), p.t, s.grid);
    p.what = what;
    // The root turned in its plane: by a hair, a few degrees or any angle.
    if (g.Coin() && ShopDraws(kShopTurn)) {
        const double d = g.Coin() ? g.U(-180, 180) : (g.Coin() ? 1 : -1) * std::pow(10, g.U(-3, 1));
        const double a = d * kPi / 180, c = std::cos(a), sn = std::sin(a);
        auto turn = [&](Pt q) { return Pt{c * q.x - sn * q.y, sn * q.x + c * q.y}; };
        ShopFlange& r = p.flanges.front();
        for (ShopSeg& q : r.outline) q.a = turn(q.a);
        for (ShopLoop& h : r.holes) {
            h.c = turn(h.c);
            h.start += a;
            for (ShopSeg& q : h.segs) q.a = turn(q.a);
        }
        for (ShopFlange& f : p.flanges)
            if (f.parent == 1) {
                f.p2 = turn(f.p2);
                f.v2 = turn(f.v2);
            }
        p.what += ", turned by " + Num(d);
    }
    // Placed anywhere in space.
    if (g.I(0, 2) == 0 && ShopDraws(kShopFrame)) {
        const double th = g.U(0, kPi), ph = g.U(0, 2 * kPi), ps = g.U(0, 2 * kPi);
        const double n[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
        // Two unit vectors across n, and x among them at angle ps.
        double u[3] = {-std::sin(ph), std::cos(ph), 0};
        const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2], n[0] * u[1] - n[1] * u[0]};
        for (int i = 0; i < 3; ++i) u[i] = std::cos(ps) * u[i] + std::sin(ps) * v[i];
        const double o[3] = {s.R(g.U(-500, 500)), s.R(g.U(-500, 500)), s.R(g.U(-500, 500))};
        for (int i = 0; i < 3; ++i) {
            p.frame[i] = o[i];
            p.frame[3 + i] = n[i];
            p.frame[6 + i] = u[i];
        }
        p.what += ", placed in space";
    }
    // In inches now and then: every length over 25.4.
    if (g.I(0, 3) == 0 && ShopDraws(kShopInch)) {
        const double in = 1 / 25.4;
        p.t *= in;
        for (int i = 0; i < 3; ++i) p.frame[i] *= in;
        for (ShopFlange& f : p.flanges) {
            f.p1 = {f.p1.x * in, f.p1.y * in};
            f.p2 = {f.p2.x * in, f.p2.y * in};
            f.inside *= in;
            f.l *= in;
            f.w *= in;
            for (ShopSeg& q : f.outline) q.a = {q.a.x * in, q.a.y * in};
            for (ShopLoop& h : f.holes) {
                h.c = {h.c.x * in, h.c.y * in};
                h.r *= in;
                for (ShopSeg& q : h.segs) q.a = {q.a.x * in, q.a.y * in};
            }
        }
        p.what += ", in inches";
    }
    return p;
}

// The first `count` parts of a seed: each loads, exports, takes its first
// bend's own values again and reloads to the judge's area; false, with the
// seed and part named (and the text written to FOLD_SHOP_DUMP if set),
// where one does not.
bool RunShopSeed(SheetPartsTest* t, unsigned seed, int parts) {
    Gen g(seed);
    for (int i = 0; i < parts; ++i) {
        ShopPart shop = SomeShopPart(g);
        PartDef def;
        def.t = shop.t;
        def.what = shop.what + " (seed " + std::to_string(seed) + ", part " + std::to_string(i) + ")";
        t->Check(def, ShopText(shop), ShopArea(shop));
        if (::testing::Test::HasFailure()) {
            std::printf("FOLD_SHOP_SEED=%u fails at part %d: %s\n", seed, i, def.what.c_str());
            if (const char* dump = std::getenv("FOLD_SHOP_DUMP")) std::ofstream(dump) << ShopText(shop);
            return false;
        }
    }
    return true;
}

}  // namespace

// Generated shop parts drawn in every way the text takes them each load to
// their flanges' area, export, take their first bend's own values again and
// reload to it.
TEST_F(SheetPartsTest, ShopPartsDrawnInEveryWayTheTextTakesUnfoldToTheirFlangesArea) {
    unsigned seed = FamilySeed(20261230u);
    if (const char* s = std::getenv("FOLD_SHOP_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    int parts = FamilyParts(12);
    if (const char* s = std::getenv("FOLD_SHOP_PARTS")) parts = std::atoi(s);
    // Seeds whose first part failed once (a tab drawn clockwise, a thin
    // sheet's shallow bend drawn in inches, bend lines left unmated beside
    // such a bend's sliver), each one part, then the seed's run.
    std::vector<std::pair<unsigned, int>> runs = {{4, 1}, {11, 1}, {125, 1}, {168, 1}, {212, 1}, {282, 1}};
    if (std::getenv("FOLD_SHOP_SEED")) runs.clear();
    runs.push_back({seed, parts});
    for (const auto& [first, count] : runs) {
        if (!RunShopSeed(this, first, count)) return;
    }
}


// A tab's side passing a hair (less than the tolerance) beside the corner
// of the notch another tab on the opposite edge cut: the cut across the
// root along the side ran along the notch's side and took the corner where
// it projects onto the side line, so the root's loop was left open there
// by the distance (seen on a generated shop part turned by a hundredth of
// a degree). The side passes the corner on either side, the tabs in
// either order; each loads to the flanges' area with every loop closed,
// takes its first bend's own values again and reloads.
TEST_F(SheetPartsTest, ATabSidePassingANotchCornerByAHairLeavesTheLoopsClosed) {
    const double W = 130, H = 94, at = 40.7542;
    for (double off : {-0.0007, 0.0004, 0.0007})
        for (bool topFirst : {true, false}) {
            PartDef p;
            p.t = 2.5;
            p.flanges.push_back(Root(Rect(W, H)));
            const double w = 6.44;
            FlangeDef top = OnRootEdge(topFirst ? 2 : 3, 1, W, H, at + off - w, w, 25, 1.0, 4, 0.36);
            FlangeDef bottom = OnRootEdge(topFirst ? 3 : 2, 3, W, H, at, 15, 30, -2.8, 5.6, 0.33);
            p.flanges.push_back(topFirst ? top : bottom);
            p.flanges.push_back(topFirst ? bottom : top);
            p.what = "a side " + Num(off) + " beside the notch's corner" + (topFirst ? ", the top tab first" : "");
            Check(p, Text(p), ExpectedArea(p));
            if (HasFailure()) return;
        }
}

// A tab bent sharp (inside radius 0) on a thin sheet drawn in inches over
// a round root hole across its near line: the hole's arc inside the bend
// zone is wrapped onto the bend in straight pieces, as is an oblique edge
// of the zone. Where the bend's neutral radius is below half the bulge
// tolerance the piece's chord had no root, its count overflowed and the
// arc was wrapped in no piece at all, so the folded part lost it and its
// saved model unfolded with the loop open (seen on a generated shop part,
// an oblique strip end there). Bent past and at a right angle, the hole
// reaching two depths into the zone; each loads to the flanges' area,
// takes its first bend's own values again and reloads.
TEST_F(SheetPartsTest, ASharpBendOnAThinInchSheetKeepsTheRootHoleInItsZoneWhenFolded) {
    const double in = 1 / 25.4, W = 5.6, H = 4.3, a = 1.2, w = 0.4;
    for (double degrees : {-141.0, -90.0})
        for (double dy : {0.03, 0.045}) {
            PartDef p;
            p.t = in;
            p.flanges.push_back(Root(Rect(W, H)));
            p.flanges[0].holes.push_back({a + w / 2, H - dy, 0.025, false, {}});
            p.flanges.push_back(OnRootEdge(2, 1, W, H, a, w, 1.2, degrees * kPi / 180, 0, 0.33));
            p.what = "a tab bent " + Num(degrees) + " degrees over a root hole " + Num(dy) + " below the edge";
            Check(p, Text(p), ExpectedArea(p));
            if (HasFailure()) return;
        }
}

// Outlines drawn clockwise are the same flanges: a tab, its root and a
// flange on the tab's far edge each drawn either way round, holes either
// way too, load to the flanges' area. A tab drawn clockwise was refused as
// a bend line missing the flange it lies on (its bend zone laid from the
// edge's run the wrong way across the flange), and with the root drawn
// clockwise too it loaded some 300 mm2 short.
TEST_F(SheetPartsTest, FlangesDrawnClockwiseUnfoldAsDrawnCounterclockwise) {
    for (int ways = 1; ways < 8; ++ways) {
        PartDef p;
        p.t = 2;
        p.flanges.push_back(Root(Rect(120, 80)));
        p.flanges[0].holes.push_back({60, 40, 5, (ways & 2) != 0, {}});
        p.flanges.push_back(OnRootEdge(2, 1, 120, 80, 30, 40, 35, 2.2, 2.5, 0.42));
        FlangeDef far = OnRootEdge(3, 0, 35, 40, 5, 30, 20, -kPi / 2, 0, 0.4);
        far.parent = 2;
        far.holes.push_back({12, 15, 3, (ways & 4) != 0, {}});
        p.flanges.push_back(far);
        for (int k = 0; k < 3; ++k)
            if (ways & (1 << k)) std::reverse(p.flanges[k].outline.begin(), p.flanges[k].outline.end());
        p.what = "outlines of the root, the tab and its child drawn clockwise: " + std::to_string(ways);
        Check(p, Text(p), ExpectedArea(p));
        if (HasFailure()) return;
    }
}

// A bend of a few degrees with a sharp inside corner has an outside setback
// of hundredths: a tab narrower than its edge bent so was refused as a bend
// line missing its flange (its parent sampled past the setback read as
// ending on the near line), as was a thin sheet's shallow bend drawn in
// inches. Each loads to the flanges' area, takes its own values again and
// reloads, on a tab and on a flange as wide as its edge.
TEST_F(SheetPartsTest, ABendOfAFewDegreesWithASharpInsideCornerUnfolds) {
    struct Case {
        double t, degrees, radius, scale;
    } cases[] = {
        {1, 1, 0, 1},     {1, 2, 0, 1},      {1, -2, 0, 1},         {1, 2, 0.005, 1},
        {0.8, 2.5, 0, 1}, {3, 0.5, 0, 1},   {0.8, 36.5, 0, 1 / 25.4}, {0.8, -57, 0, 1 / 25.4},
    };
    for (const Case& c : cases)
        for (double width : {40.0, 100.0}) {
            const double k = c.scale;
            PartDef p;
            p.t = c.t * k;
            p.flanges.push_back(Root(Rect(100 * k, 60 * k)));
            const double a = width < 100 ? 30 : 0;
            p.flanges.push_back(
                OnRootEdge(2, 1, 100 * k, 60 * k, a * k, width * k, 30 * k, c.degrees * kPi / 180, c.radius * k, 0.4));
            p.what = "a " + Num(width) + " wide flange bent " + Num(c.degrees) + " degrees at inside radius " +
                     Num(c.radius) + ", " + Num(c.t) + " thick, drawn at scale " + Num(k);
            Check(p, Text(p), ExpectedArea(p));
            if (HasFailure()) return;
        }
}

// A hole of a tab whose circle starts on the side line of a flange hanging
// on the tab's side (the line its notch is cut along, here tangent to the
// circle at its start): the hole stays a hole. The cut's test of which
// side a cut-out lies on read the circle's start and then the second
// half's end, the same point on the line, never deciding: the hole was
// lost with the cut (the debug build's stop on the cut's material).
// Expected: the flanges' outlines (arcs by their segments) less the hole,
// with each bend's allowance less its two setbacks over its width.
TEST_F(SheetPartsTest, AHoleWhoseCircleStartsOnASideFlangesSideLineStaysAHole) {
    const std::string text = R"(Part { 1
  2
  0 0 0 0 0 1 1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Arc2d { 5.5 5.5 5.5 3.1415926535897931 1.5707963267948966 }
        Line2d { 5.5 0 161.5 0 }
        Arc2d { 167 5.5 5.5 -1.5707963267948966 1.5707963267948966 }
        Line2d { 172.5 5.5 0 151 }
        Arc2d { 164.5 156.5 8.0000000000000018 0 1.5707963267948966 }
        Line2d { 164.5 164.5 -164.5 0 }
        Line2d { 0 164.5 0 -159 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    172.5 38.5 0 -1
    1
    Bend { 1.7976891295541593 0 0 1 0.38 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 60.5 0 }
        Line2d { 60.5 0 0 49 }
        Line2d { 60.5 49 -60.5 0 }
        Line2d { 0 49 0 -49 }
      }
    }
  }
  Flange { 3 2
    0 0 0 -1
    60.5 0 0 -1
    1
    Bend { 1.3788101090755203 0 2.5 1 0.39000000000000001 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 36 0 }
        Arc2d { 36 4 4.0000000000000009 -1.5707963267948966 1.5707963267948966 }
        Line2d { 40 4 0 41 }
        Arc2d { 36 45 4.0000000000000009 0 1.5707963267948966 }
        Line2d { 36 49 -36 0 }
        Line2d { 0 49 0 -49 }
      }
      Loop2d { 1 0
        Arc2d { 21.5 19.5 1 0 6.2831853071795862 }
      }
    }
  }
  Flange { 5 3
    0 0 0 -1
    22.5 49 1 0
    1
    Bend { 1.6231562043547263 0 2 0 0.37 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 56.5 0 }
        Arc2d { 56.5 0.5 0.50000000000000011 -1.5707963267948966 1.5707963267948966 }
        Line2d { 57 0.5 0 6 }
        Arc2d { 56.5 6.5 0.50000000000000011 0 1.5707963267948966 }
        Line2d { 56.5 7 -56.5 0 }
        Line2d { 0 7 0 -7 }
      }
    }
  }
}
)";
    PartDef def;
    def.t = 2;
    def.what = "a tab's hole starting on the side line of a flange on the tab's side";
    Check(def, text, 33372.339825908);
}

// The same tangent start with flanges on both sides of the tab, the other
// flange's notch cut first: that cut copies the hole as one whole circle,
// whose start and end are the one point on the second side's line, and
// the second cut lost it (the debug build's stop on the cut's material).
// Expected as above, from the flanges' own numbers (shapely 40382.3718).
TEST_F(SheetPartsTest, AHoleStartingOnASideLineBetweenFlangesOnBothSidesOfItsTabStaysAHole) {
    const std::string text = R"(Part { 1
  1.5
  0 0 0 0 0 1 1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Arc2d { 10.400240746380142 10.399759248046767 10.400000000000002 3.1415695046314558 1.5707963267948966 }
        Line2d { 10.399999997213454 -0.0002407491666879478 180.49999995163736 -0.0041783869795360175 }
        Line2d { 190.89999994885082 -0.004419136146223965 0.0038820803128487569 167.69999995506697 }
        Line2d { 190.90388202916367 167.69558081892075 -190.89999994885082 0.0044191361462253553 }
        Line2d { 0.0038820803128431585 167.69999995506697 -0.0036413311461552106 -157.29999995785352 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    190.89999994885082 -0.004419136146223965 -2.3148958335379595e-05 -0.99999999973206288
    1
    Bend { -1.3788101090755203 0 2.6000000000000001 0 0.32000000000000001 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 39.700000000000003 0 }
        Line2d { 39.700000000000003 0 0 167.70000000000002 }
        Line2d { 39.700000000000003 167.70000000000002 -39.700000000000003 0 }
        Line2d { 0 167.70000000000002 0 -167.70000000000002 }
      }
    }
  }
  Flange { 3 2
    0 0 0 -1
    39.700000000000003 37.399999999999999 0 -1
    1
    Bend { 1.4660765716752369 0 0 1 0.40999999999999998 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 0 43.800000000000004 }
        Line2d { 0 43.800000000000004 34.700000000000003 0 }
        Line2d { 34.700000000000003 43.800000000000004 0 -43.800000000000004 }
        Line2d { 34.700000000000003 0 -34.700000000000003 0 }
      }
      Loop2d { 1 0
        Arc2d { 18.5 33.800000000000004 1.2000000000000002 0 -6.2831853071795862 }
      }
    }
  }
  Flange { 5 3
    0 0 0 -1
    11.200000000000001 0 -1 0
    1
    Bend { -1.8892207505976084 0 4.4000000000000004 0 0.39000000000000001 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 55.200000000000003 0 }
        Line2d { 55.200000000000003 0 0 8.5 }
        Line2d { 55.200000000000003 8.5 -55.200000000000003 0 }
        Line2d { 0 8.5 0 -8.5 }
      }
    }
  }
  Flange { 6 3
    0 0 0 -1
    20.300000000000004 43.800000000000004 1 0
    1
    Bend { -2.4018424930988442 0 3.5 1 0.46000000000000002 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 24.400000000000002 0 }
        Line2d { 24.400000000000002 0 0 8.2000000000000011 }
        Line2d { 24.400000000000002 8.2000000000000011 -24.400000000000002 0 }
        Line2d { 0 8.2000000000000011 0 -8.2000000000000011 }
      }
    }
  }
}
)";
    PartDef def;
    def.t = 1.5;
    def.what = "a tab's hole starting on the side line of one of two flanges on the tab's sides";
    Check(def, text, 40382.372828658);
}

// A tab between relief slots whose slots end a hair (a few thousandths)
// short of its near line: the look for the plate's material beside the
// strip, a little inside the band, finds the slots, so the plate was taken
// to end with the strip. The part drawn so was refused on load ("a bend
// line misses the flange it lies on", or the cut along the near line
// across the plate's whole edge), and a larger radius with the outside
// kept moving the line there cut the joined piece along the new line over
// the plate's whole edge, handing the strip the plate's band beside it
// (the flat's area unchanged, the refolded plate short of that band, and
// another tab's line the cut crossed left unmated). The band under the
// strip is cut out of the plate as a notch; the areas are the flanges' own.
TEST_F(SheetPartsTest, ATabBetweenReliefSlotsEndingJustShortOfItsNewNearLineTakesOnlyItsOwnBand) {
    const double W = 100, H = 80, t = 1, k = 0.4, a = 30, w = 40, slot = 0.75;
    struct Case {
        double degrees, from, to, hair;
        bool both;
    } cases[] = {{90, 1, 2, 0.003, true}, {-90, 0.5, 1.5, 0.01, true}, {60, 1, 3, 0.005, true},
                 {90, 1, 2, 0.003, false}};
    for (const Case& c : cases) {
        const double A = c.degrees * kPi / 180;
        const double depth = (c.to + t) * std::tan(std::fabs(A) / 2) - c.hair;
        ASSERT_GT(depth, (c.from + t) * std::tan(std::fabs(A) / 2));
        auto def = [&](double radius) {
            RootShape root(W, H);
            root.AddNotch(3, a - slot, a, depth);
            if (c.both) root.AddNotch(3, a + w, a + w + slot, depth);
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(root.Outline()));
            p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, 20, A, radius, k));
            p.what = "tab at " + Num(c.degrees) + " degrees between slots " + Num(depth) + " deep" +
                     (c.both ? "" : " (one slot)") + ", radius " + Num(c.from) + " to " + Num(radius);
            return p;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        CheckLoad(after, ExpectedArea(after), true);
        ExpectKeptOutsideEditIs(before, after, c.to, std::fabs(A), k);
    }
}

// A narrowing across whose new strip the part of the tab's hole would run
// (the tab's hole at 0.05 from its corner, given radius 0.75 and 90
// degrees with the outside kept): the edit kept the strip's material there,
// the hole clipped to the tab. The hole now runs across the strip into the
// root as where the part is drawn with the new values: the strip parted in
// two either side of it, no hole of its own, each flange's material and the
// bend lines mated as that part loads them, the flat the flanges' own area
// less the whole hole, after a save and a reload too.
TEST_F(SheetPartsTest, AStripNarrowedPastAChildsHolePartIsPartedByTheHoleAsDrawn) {
    const double A0 = 130 * kPi / 180;
    PartDef def = FlangeHole(0.75, 30, 0, false, 0.05, 1.6);
    def.flanges[1].angle = A0;
    def.flanges[1].k = 0.43;
    def.boxKnown = false;
    PartDef redrawn = def;
    redrawn.flanges[1].angle = kPi / 2;
    const double drawn = ExpectedArea(redrawn);
    PartModel made(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(made, Text(redrawn)), 0);
    ASSERT_NEAR(FlatArea(made.FlatDb()), drawn, 1e-6 * drawn);
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.ModifyBend(2, 0.75, 1, kPi / 2, 0.43, 1, 0, 0, 0, 0), 0) << op.Failure();
    ModelDb* flat = part.FlatDb();
    EXPECT_NEAR(FlatArea(flat), drawn, 1e-6 * drawn);
    EXPECT_EQ(FlatFault(flat, drawn), "");
    EXPECT_EQ(RecordsFault(flat), "");
    EXPECT_EQ(ExpectBendLinesMated(flat), ExpectBendLinesMated(made.FlatDb()));
    int strips = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(made.FlatDb()->Count(4)); ++id) {
        fold_detail::Piece edited, loaded;
        if (!fold_detail::ReadPiece(made.FlatDb(), id, &loaded)) continue;
        ASSERT_TRUE(fold_detail::ReadPiece(flat, id, &edited)) << "flange " << id;
        EXPECT_NEAR(fold_detail::PieceArea(edited), fold_detail::PieceArea(loaded), 1e-6 * drawn) << "flange " << id;
        FlangeHandle h(flat, id);
        if (h.RawId() <= 0 || h.Buffer().Parent() == 0 || h.Buffer().Type() != 11) continue;
        ++strips;
        ASSERT_EQ(edited.subs.size(), 2u);
        for (const fold_detail::Sub& sub : edited.subs) EXPECT_TRUE(sub.cutouts.empty());
    }
    EXPECT_EQ(strips, 1);
    ExpectExportedArea(&part, drawn);
    ExpectReloadedFlat(&part, drawn);
}

// A tab ending a few thousandths short of its parent's corners, more than
// the tolerance (0.001): the parent's sides run parallel to the tab's ends,
// so the parent keeps a run-on that thin beside each end. The look for the
// parent's material beside an end, a few tolerances off it, missed it: the
// part was refused ("a bend line misses the flange it lies on"), or, with
// material beside the other end, the thin run-on went with the band and
// the flat came out short by it (0.002 x the setback, 1.2e-6 of the area).
// The tabs hang on a root's edge or on a tab's far edge; the areas are the
// flanges' own.
namespace {
PartDef TabShortOfItsParentsCorners(double lowGap, double highGap, double degrees, bool onATab) {
    const double W = 80, H = 60, k = 0.407;
    PartDef p;
    p.t = 3;
    p.flanges.push_back(Root(Rect(W, H)));
    const double A = degrees * kPi / 180;
    if (!onATab) {
        p.flanges.push_back(OnRootEdge(2, 3, W, H, lowGap, W - lowGap - highGap, 20, A, 1.72, k));
    } else {
        const double w = 50, l = 40;
        p.flanges.push_back(OnRootEdge(2, 1, W, H, 10, w, l, -2.6738, 4.96, 0.431));
        FlangeDef child;
        child.id = 3;
        child.parent = 2;
        child.p1 = {0, 0};
        child.v1 = {0, -1};
        child.p2 = {l, lowGap};
        child.v2 = {0, -1};
        child.angle = A;
        child.radius = 1.72;
        child.k = k;
        child.width = w - lowGap - highGap;
        child.outline = Rect(20, child.width);
        p.flanges.push_back(child);
    }
    p.what = "tab at " + Num(degrees) + " degrees " + Num(lowGap) + " and " + Num(highGap) +
             " short of its parent's corners" + (onATab ? " on a tab" : "");
    return p;
}
}  // namespace

TEST_F(SheetPartsTest, ATabEndingAFewThousandthsShortOfItsParentsCornersKeepsThatRunOnBesideIt) {
    struct Case {
        double lowGap, highGap, degrees;
        bool onATab, edits;
    } cases[] = {{0.0024, 0.0029, 90, false, false}, {0.0012, 0.0012, -90, false, false},
                 {0.002, 0.05, 90, false, true},     {0.0024, 0.0029, 90, true, true},
                 {0.0015, 0.0015, -60, true, true}};
    for (const Case& c : cases) {
        const PartDef p = TabShortOfItsParentsCorners(c.lowGap, c.highGap, c.degrees, c.onATab);
        if (c.edits)
            Check(p, Text(p), ExpectedArea(p));
        else
            CheckLoad(p, ExpectedArea(p), true);
    }
}

// The bend of such a root's tab given its own values again: the strip meets
// its root in a notch with the thin run-on beside each end, which the edit
// has to find as the load does; taken for a plain edge, the root was joined
// with the strip and its run-ons cut along the far line with the child (the
// debug build stopped on the cut's check; the release build refused).
TEST_F(SheetPartsTest, ATabEndingAFewThousandthsShortOfBothItsRootsCornersTakesItsOwnValuesAgain) {
    const PartDef p = TabShortOfItsParentsCorners(0.0024, 0.0029, 90, false);
    Check(p, Text(p), ExpectedArea(p));
}

// A root corner a hair narrower than a right angle (its side leaning in by
// lean over 120) beside a tab ending a hair short of it, more than the
// tolerance: the root's side runs out through the tab's band past its end,
// so the root holds nothing beside that end at the near line and only a
// sliver (a few ten-thousandths of a square millimetre) beside it near the
// edge. With a flange on the root's other side whose strip the tab's far
// side line crosses, the part was refused ("a bend line misses the flange
// it lies on"). The areas are shapely's, from the flanges laid flat with
// the root cut back by each setback under its tab and each strip its bend
// allowance wide (the sliver, kept there, is below the tolerance).
TEST_F(SheetPartsTest, ATabEndingAHairShortOfANarrowCornerOfItsRootLoads) {
    struct Case {
        double gap, lean, degrees, area;
    } cases[] = {{0.0014, 0.8, 45, 21287.1232},
                 {0.002, 0.8, -45, 21287.0891},
                 {0.0014, 0.3, 90, 21137.0796},
                 {0.0014, 2, 45, 21215.1291}};
    for (const Case& c : cases) {
        PartDef p;
        p.t = 1.5;
        p.flanges.push_back(Root({{0, 0}, {100, 0}, {100 - c.lean, 120}, {0, 120}}));
        p.flanges.push_back(OnRootEdge(2, 3, 100, 120, 1, 99 - c.gap, 57, c.degrees * kPi / 180, 1.135, 0.32));
        p.flanges.push_back(OnRootEdge(3, 2, 100, 120, 30, 70, 55, kPi / 4, 3.31, 0.36));
        p.what = "tab at " + Num(c.degrees) + " degrees " + Num(c.gap) + " short of a corner leaning in by " +
                 Num(c.lean);
        Check(p, Text(p), c.area);
    }
    // Both corners under the tab as narrow (sides leaning in by 0.8 over
    // 120), the tab 0.01 short of each: at the near line the plate runs on
    // only 0.0027 beside each end, which the look beside the ends missed
    // (refused, "a bend line misses the flange it lies on"). Shapely's area
    // as above. The part saved after its bend is given its own values again
    // unfolds again to that area.
    PartDef both;
    both.t = 1.5;
    both.flanges.push_back(Root({{0, 0}, {100, 0}, {99.2, 120}, {0.8, 120}}));
    both.flanges.push_back(OnRootEdge(2, 3, 100, 120, 0.01, 99.98, 57, kPi / 4, 1.135, 0.32));
    both.what = "tab 0.01 short of two narrow corners";
    Check(both, Text(both), 17511.429546);
}

// A plate thinner than a tab's outside setback under the whole tab: the
// tab's near line runs past the plate's far side, and the bend zone would
// take all of the plate's material there, so no flat exists. A generated
// five-sided plate (at most 7.3 deep under its -90 degree tab of outside
// radius 7.88, thickness 1) loaded silently to 957.89 mm2, its material in
// the zone kept (the plate less the zone and the tab laid flat make
// 885.98); a 60 x 4 plate under a tab of setback 8 was refused as "a bend
// line misses the flange it lies on". Both are refused by that name now,
// nothing kept; the 60 x 12 plate loads to its flanges' area.
TEST_F(SheetPartsTest, APlateThinnerThanItsTabsSetbackUnderItIsRefusedByName) {
    const std::string generated = R"(Part { 1
  1.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 1 0
    0 0 0 1
    1
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 41.19011274315981 11.42615128295205 -1.1864127561496005 3.63659442572944 }
        Line2d { 40.00369998701021 15.06274570868149 -14.387329792922547 19.156896297256857 }
        Line2d { 25.61637019408766 34.21964200593835 -2.393708686046491 1.6675467028204594 }
        Line2d { 23.22266150804117 35.887188708758806 -17.495498421613693 6.472956757428932 }
        Line2d { 5.7271630864274785 42.36014546618774 35.46294965673233 -30.93399418323569 }
      }
    }
  }
  Flange { 2 1
    0.0 13.694754754493317 0.0 -1.0
    26.71518169741156 32.7565617594729 0.6005249933198431 -0.7996059857193432
    1
    Bend { -1.5707963267948966 0 7.8841016481857995 0 0.3193048230399494 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 53.01153398850993 0.0 }
        Line2d { 53.01153398850993 0.0 0.0 13.694754754493317 }
        Line2d { 53.01153398850993 13.694754754493317 -53.01153398850993 0.0 }
        Line2d { 0.0 13.694754754493317 0.0 -13.694754754493317 }
      }
    }
  }
}
)";
    auto plate = [](double H) {
        PartDef p;
        p.t = 1;
        p.flanges.push_back(Root(Rect(60, H)));
        p.flanges.push_back(OnRootEdge(2, 1, 60, H, 10, 40, 20, -kPi / 2, 7, 0.4));
        p.what = "a 60 x " + Num(H) + " plate under a tab of setback 8";
        return p;
    };
    for (const std::string& text : {generated, Text(plate(4))}) {
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
        PartModel part(nullptr, nullptr);
        int r = 0;
        std::string failure;
        {
            PartTextReader reader(&part);
            r = reader.Load(f);
            failure = reader.Failure();
        }
        std::fclose(f);
        EXPECT_EQ(r, -3) << text;
        EXPECT_NE(failure.find("the bend zone of the flange at part record 3 (on the flange at part record 1) could "
                               "not be laid flat: its parent is thinner than the bend's setback under it"),
                  std::string::npos)
            << failure;
        EXPECT_EQ(part.ModelDb()->HasRecords(4), 0);
    }
    const PartDef thick = plate(12);
    Check(thick, Text(thick), ExpectedArea(thick));
}

// A plate's slot across a tab's near line and the tab's hole across its
// far line meet in the strip (it is in two pieces); a smaller factor, the
// outside kept, narrows the strip and brings the tab back over the slot's
// far end. The slot, where it lies, now cuts the tab's edge too, and with
// the tab's hole it is one notch of the strip's two pieces; at the
// smallest factors the tab's hole in turn runs on past the near line into
// the plate's edge. The edit was refused as though no line across the
// strip could change its length. Where the tab's hole stays off the plate,
// the plate keeps its outline's elements.
// Expected: shapely's union of the flanges' flat pieces less the holes at
// their flat places (arcs at 20000 steps a turn).
TEST_F(SheetPartsTest, APlateSlotRunningPastANarrowedStripCutsTheTabsEdgeToo) {
    const std::string text = R"(Part { 1
  3.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 23.201562358135703 -3.9427719634167104 91.93412085180015 0.0 }
        Line2d { 115.13568320993585 -3.9427719634167104 19.065879148199855 19.065879148199862 }
        Line2d { 134.2015623581357 15.123107184783152 0.0 125.93412085180015 }
        Line2d { 134.2015623581357 141.0572280365833 -96.17899451665775 0.0 }
        Line2d { 38.022567841477944 141.0572280365833 -14.82100548334224 -14.821005483342248 }
        Line2d { 23.201562358135703 126.23622255324105 0.0 -130.17899451665775 }
      }
      Loop2d { 1 0
        Line2d { 60.134098724672555 -3.107250380408398 1.7886432609991232 0.0 }
        Arc2d { 61.92274198567168 0.06174379155830323 3.1689941719667014 -1.5707963267948966 3.141592653589793 }
        Line2d { 61.92274198567168 3.2307379635250046 -1.7886432609991232 0.0 }
        Arc2d { 60.134098724672555 0.06174379155830323 3.1689941719667014 1.5707963267948966 3.141592653589793 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    47.48776405431441 -3.9427719634167104 -1.0 -0.0
    1
    Bend { 1.5707963267948966 0 3.25 0 0.5 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 21.979040617140864 0.0 }
        Line2d { 21.979040617140864 0.0 0.0 6.313046002541146 }
        Line2d { 21.979040617140864 6.313046002541146 -3.462164658856679 0.0 }
        Line2d { 18.516875958284185 6.313046002541146 0.0 8.882887286057322 }
        Line2d { 18.516875958284185 15.195933288598468 3.462164658856679 0.0 }
        Line2d { 21.979040617140864 15.195933288598468 0.0 6.658471098795371 }
        Line2d { 21.979040617140864 21.85440438739384 -21.979040617140864 0.0 }
        Line2d { 0.0 21.85440438739384 0.0 -21.85440438739384 }
      }
      Loop2d { 1 0
        Arc2d { 4.414961531710616 9.43683864142746 2.635291582090646 0.0 6.283185307179586 }
      }
    }
  }
}
)";
    // plateCut: the tab's hole runs on past the near line into the plate's
    // edge; else the plate keeps its outline's elements.
    struct Case {
        double factor, area;
        bool plateCut;
    };
    const Case cases[] = {{0.1, 16069.324438453734, true},   {0.2, 16078.415247604336, true},
                          {0.22, 16080.237800604918, true},  {0.24, 16082.063245998646, false},
                          {0.26, 16083.892234051777, false}, {0.3, 16087.56358709908, false},
                          {0.34, 16091.257769766726, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("factor 0.5 to " + Num(c.factor));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), 16106.434997041582, 1e-6 * 16106.434997041582);
        const std::vector<PlainEdge> plate = PlainEdgesOf(part.FlatDb(), 1);
        ASSERT_FALSE(plate.empty());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 0.25, 1, kPi / 2, c.factor, 1, 0, 0, 0, 0), 0) << op.Failure();
        if (!c.plateCut) ExpectPlainEdgesKept(part.FlatDb(), 1, plate);
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(SlitsIn(part.FlatDb()), 0);
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, c.area);
        ExpectReloadedFlat(&part, c.area);
    }
}

// Generated text parts: a tab over a root hole across its near line where
// corners of the plate cut across the tab's band beside both ends of the
// strip (the plate keeping each corner's sliver as a face of its own), on
// a plate with a second tab, and with a tab on the tab. The cut along the
// whole near line lost the slivers; each was refused by name ("would cut
// off the parent's material beside it"). Each loads to the flanges' flat
// (each flange less its bands, the strips, the holes cut where their
// outlines lie: shapely, arcs at 40000 steps a turn), through the export
// and a reload.
TEST_F(SheetPartsTest, ARootHoleAcrossANearLineBetweenCornersAtBothEndsOfTheStripIsSharedOnTheRecords) {
    const struct {
        const char* file;
        double area;
    } rows[] = {
        {"tab_between_corners_over_a_root_hole_across_its_near_line.3d", 3165.785140602},
        {"two_tabs_beside_corners_over_a_root_hole_across_a_near_line.3d", 5134.379734822},
        {"tab_on_a_tab_beside_corners_over_a_root_hole_across_a_near_line.3d", 4832.427783385},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const std::string text = DataFile(row.file);
        ASSERT_FALSE(text.empty());
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), row.area, 1e-6 * row.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), row.area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, row.area);
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, part.Thickness(), copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), row.area, 1e-6 * row.area) << "after reload";
        EXPECT_EQ(FlatFault(copy.FlatDb(), row.area), "") << "after reload";
        ExpectBendLinesMated(copy.FlatDb());
        if (HasFailure()) return;
    }
}

namespace {

// The areas of the strips' pieces, in order, each piece's outline holding
// `sides` straight sides across the strip (from bend line to bend line,
// the allowance long), one on each end it has on the strip's sides.
std::vector<double> StripPieceAreasWithWholeSides(ModelDb* flat, double allowance, int sides) {
    std::vector<double> areas;
    for (std::int32_t id = 2; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || h.Buffer().Parent() == 0 || h.Buffer().Type() != 11) continue;
        }
        fold_detail::Piece strip;
        EXPECT_TRUE(fold_detail::ReadPiece(flat, id, &strip));
        for (const fold_detail::Sub& sub : strip.subs) {
            areas.push_back(fold_detail::LoopArea(sub.outline));
            double dx = 0, dy = 0;
            for (const fold_detail::Edge& e : sub.outline)
                if (e.IsBendLine()) {
                    dx = e.E().x() - e.S().x();
                    dy = e.E().y() - e.S().y();
                }
            const double bl = std::hypot(dx, dy);
            EXPECT_GT(bl, 0);
            int whole = 0, across = 0;
            for (const fold_detail::Edge& e : sub.outline) {
                const double ex = e.E().x() - e.S().x(), ey = e.E().y() - e.S().y();
                if (!e.IsLine() || e.IsBendLine() ||
                    std::fabs(ex * dx + ey * dy) > 1e-9 * bl * (1 + std::hypot(ex, ey)))
                    continue;
                ++across;
                if (std::fabs(std::hypot(ex, ey) - allowance) < 1e-9) ++whole;
            }
            EXPECT_EQ(whole, sides) << across << " plain edges across the strip";
        }
    }
    std::sort(areas.begin(), areas.end());
    return areas;
}

}  // namespace

// Square holes of the root and the tab across the strip's two lines,
// meeting in it where one square's straight edge is their common chord:
// the root's far edge across the tab hole's sides, or the tab hole's near
// edge across the root's. The strip is cut along that edge, parted there
// into the material either side of the hole, and joined to the tab's band
// cut along it: the flat is the flanges' less both squares with their
// common part counted once (the part's own numbers), through the export
// and a reload, and the strip in two pieces each of the area shapely
// gives and each with its side one straight element from bend line to
// bend line (notched round the holes in one go, the pieces kept their
// sides broken where the notches were cut). Both signs, both ways round.
TEST_F(SheetPartsTest, SquareHolesMeetingAlongAStraightEdgeInTheStripAreSharedOnTheRecords) {
    struct Case {
        HolesPair pair;
        double small, large;  // the strip's two pieces (shapely)
    } cases[] = {
        // The root's far edge is the chord.
        {{3, 1, 60, 3, 4, 2, 2.6, 0.5, true, false, false}, 165.6039680690154, 167.69865781697962},
        {{3, -1, 60, 3, 3.5, 2.5, 3, -0.3, true, true, true}, 165.07556114462614, 166.63237499340465},
        {{2, 1, 60, 3, 3, 2.5, 2, 0, true, false, true}, 122.90706908215589, 122.90706908215589},
        // The tab hole's near edge is the chord.
        {{3, -1, 30, 2, 3.5, 3, 3.2, -0.5, true, true, false}, 74.43096672353454, 77.63096672353456},
        {{3, 1, 30, 2.5, 3, 3, 3.5, 0.25, true, false, true}, 73.55862184955245, 75.30862184955245},
    };
    for (const Case& row : cases) {
        const HolesPair& c = row.pair;
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c, &overlap);
        ASSERT_GT(overlap, 0) << def.what;
        Check(def, Text(def), ExpectedArea(def) + overlap);
        SCOPED_TRACE(def.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        const std::vector<double> areas =
            StripPieceAreasWithWholeSides(part.FlatDb(), kPi / 2 * (c.radius + 0.44 * 2), 1);
        ASSERT_EQ(areas.size(), 2u);
        EXPECT_NEAR(areas[0], row.small, 1e-6 * row.small);
        EXPECT_NEAR(areas[1], row.large, 1e-6 * row.large);
        if (HasFailure()) return;
    }
}

// Holes of the root and the tab across the strip's two lines, not meeting
// but together reaching further into the strip than it is long: every
// line parallel to the bend lines runs through one of them. The strip is
// cut along two such lines, past each hole's reach, and between them along
// a line between the holes (square across the strip where they lie apart
// along it, aslant where they overlap along it), and the pieces joined: one strip,
// its area the strip's less the holes' parts in it (shapely), its sides
// one straight element each from bend line to bend line, and the flat the
// flanges' less both holes (the part's own numbers) through the export and
// a reload. Round and square, both signs, both ways round.
TEST_F(SheetPartsTest, HolesOfBothEdgesNotMeetingWithNoClearLineAcrossTheStripAreSharedOnTheRecords) {
    struct Case {
        HolesPair pair;
        double strip;  // the strip's area (shapely)
    } cases[] = {
        {{3, 1, 60, 2.5, 3.5, 2.5, 3.5, 8, false, false, false}, 336.3198946739562},
        {{3, -1, 60, 2.5, 3.5, 2.5, 3.5, -8, false, true, true}, 336.3198946739562},
        {{3, 1, 30, 2.5, 3.2, 2, 3.4, 6, true, false, true}, 153.24069243892586},
        {{2, -1, 60, 3, 2.5, 2.5, 2.5, -7, false, false, true}, 250.46501408284453},
        // Overlapping along the lines, apart aslant.
        {{3, 1, 60, 2.5, 3.5, 2.5, 3.5, 4, false, false, false}, 336.3198946739562},
        {{3, -1, 30, 2.5, 3.5, 2.5, 3.5, -4.2, false, true, false}, 153.47920223503093},
        {{2, 1, 60, 3, 2.6, 2, 2.4, 3.6, false, false, true}, 251.81685454814104},
    };
    for (const Case& row : cases) {
        const HolesPair& c = row.pair;
        ASSERT_GT(c.nearReach + c.farReach, kPi / 2 * (c.radius + 0.44 * 2));
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c, &overlap);
        ASSERT_EQ(overlap, 0) << def.what;
        Check(def, Text(def), ExpectedArea(def));
        SCOPED_TRACE(def.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        const std::vector<double> areas =
            StripPieceAreasWithWholeSides(part.FlatDb(), kPi / 2 * (c.radius + 0.44 * 2), 2);
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_NEAR(areas[0], row.strip, 1e-6 * row.strip);
        if (HasFailure()) return;
    }
}

// The record numbers of a flange's elements, outlines and cut-outs alike.
static std::vector<std::int32_t> ElementIds(ModelDb* flat, std::int32_t flange) {
    std::vector<std::int32_t> ids;
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, flange, &piece)) return ids;
    for (const fold_detail::Sub& sub : piece.subs) {
        for (const fold_detail::Edge& e : sub.outline) ids.push_back(e.source);
        for (const fold_detail::Loop& c : sub.cutouts)
            for (const fold_detail::Edge& e : c) ids.push_back(e.source);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The plate's hole across the near line and the tab's across the far line
// leave no line across the strip clear of them, so each edit lays the
// strip anew between its new lines. The plate and the tab are brought to
// their new lines on their own records: cut back where a line moves into
// them, given the band of the old strip where they grow, and left as they
// are where a new factor with the outside kept leaves both lines where
// they were (then every element keeps its record). Each flat is the part
// drawn with the edit's values (the flanges' own numbers), its records
// whole and free of slits, its bend lines mated, through the export and a
// save and reload.
TEST_F(SheetPartsTest, FlangesBesideAStripLaidAnewBetweenHolePartsTakeTheirNewLinesOnTheirRecords) {
    const double R0 = 2, k0 = 0.44;
    auto def = [](double R, double k) { return PlateAndTabHolesAcrossBothLines(R, k); };
    struct Case {
        const char* what;
        double radius, factor;
        bool linesStay;
    };
    const Case cases[] = {
        {"a new factor, the lines where they were", R0, 0.3, true},
        {"a larger radius, the lines into the flanges", 3, 0.44, false},
        {"a larger radius and factor", 2.75, 0.5, false},
        {"a smaller radius, the flanges growing", 1.5, 0.44, false},
        {"a smaller radius and factor", 1.25, 0.3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def(R0, k0))), 0);
        const std::vector<std::int32_t> plate = ElementIds(part.FlatDb(), 1);
        ASSERT_FALSE(plate.empty());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.radius, 1, kPi / 2, c.factor, 1, 0, 0, 0, 0), 0) << op.Failure();
        const double expected = ExpectedArea(def(c.radius, c.factor));
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(SlitsIn(part.FlatDb()), 0);
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        ExpectBendLinesMated(part.FlatDb());
        if (c.linesStay) {
            EXPECT_EQ(ElementIds(part.FlatDb(), 1), plate);
        }
        ExpectExportedArea(&part, expected);
        ExpectReloadedFlat(&part, expected);
    }
}

// The strip of a tab over a hole opened onto its edge, laid anew at a
// larger radius with the outside kept (the tab moving back past the
// root's old edge, both flanges' parts of the old strip overlapping
// there): the tab's edge, broken by the hole's part, gives up its band in
// pieces as the root's does. The flat is that of the part drawn with the
// new radius (the judge's shapely area), through the export and after a
// save and a reload, and the edit back to the old radius gives the loaded
// flat again.
TEST_F(SheetPartsTest, ATabOverAHoleOpenedOntoItsEdgeLaidAnewTakesFurtherEdits) {
    for (bool cw : {false, true}) {
        const PartDef p = FlangeHole(0.5, 30, 0, cw, 1.0, 1.5), after = FlangeHole(6, 30, 0, cw, 1.0, 1.5);
        SCOPED_TRACE(p.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
        const double loaded = ExpectedArea(p), expected = ExpectedArea(after);
        ModelDb* flat = part.FlatDb();
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 6, 1, kPi / 2, 0.44, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(flat), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(flat, expected), "");
        EXPECT_EQ(ExpectBendLinesMated(flat), 4);
        ExpectExportedArea(&part, expected);
        {
            PartModel copy(nullptr, nullptr);
            ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, 2, copy));
            OperationVisitor again(&copy, nullptr);
            ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
            EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
        }
        OperationVisitor back(&part, nullptr);
        ASSERT_EQ(back.ModifyBend(2, 0.5, 1, kPi / 2, 0.44, 1, 0, 0, 0, 0), 0) << back.Failure();
        EXPECT_NEAR(FlatArea(flat), loaded, 1e-6 * loaded) << "the edit back";
        EXPECT_EQ(FlatFault(flat, loaded), "");
        ExpectBendLinesMated(flat);
        ExpectExportedArea(&part, loaded);
    }
}

// A kept-outside narrowing of a tab between relief slots deeper than its
// new near line, whose strip holds most of the tab's hole across its far
// line (no clear band as wide as the narrowing): the plate gives up its
// band between the slots on its records, the cuts along the strip's sides
// running on through the plate past the slots' walls, and the flat is that
// of the part drawn with the new values, through the export and after a
// save and a reload.
TEST_F(SheetPartsTest, AKeptOutsideNarrowingBetweenDeepReliefSlotsTakesThePlatesBandBetweenThem) {
    const double W = 60, H = 100, t = 1, l = 30, a = 30, w = 40, R0 = 1.25, k0 = 0.42, r = 1.8, reach = 2.0;
    const double ba0 = kPi / 2 * (R0 + k0 * t);
    auto def = [&](double R, double k, double depth) {
        RootShape root(W, H);
        root.AddNotch(2, a - 1, a, depth);
        root.AddNotch(2, a + w, a + w + 1, depth);
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(root.Outline()));
        p.flanges.push_back(OnRootEdge(2, 2, W, H, a, w, l, kPi / 2, R, k));
        p.flanges[1].holes.push_back(Hole{R0 + t - reach + r, 8, r, true, {}});
        p.what = "slots " + Num(depth) + " deep; radius " + Num(R) + ", factor " + Num(k);
        return p;
    };
    struct Edit {
        double radius, factor;
    } edits[] = {{3.5, 0.42}, {3.0, 0.3}};
    for (double depth : {6.0, 5.0})
        for (const Edit& e : edits) {
            const PartDef before = def(R0, k0, depth), after = def(e.radius, e.factor, depth);
            SCOPED_TRACE(after.what);
            // No band of the loaded strip clear of the hole's part is as
            // wide as the narrowing, and the new near line lies short of
            // the slots' ends.
            const double narrowing = 2 * (e.radius - R0) - (kPi / 2 * (e.radius + e.factor * t) - ba0);
            ASSERT_GT(narrowing, ba0 - reach);
            ASSERT_LT(e.radius + t, depth);
            PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
            ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
            const double expected = ExpectedArea(after);
            ASSERT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected);
            const std::int32_t bend = ChangedBendRecord(*edited.ModelDb(), *made.ModelDb());
            ASSERT_NE(bend, 0);
            OperationVisitor op(&edited, nullptr);
            ASSERT_EQ(op.ModifyBend(bend, e.radius, 1, kPi / 2, e.factor, 1, 0, 0, 0, 0), 0) << op.Failure();
            EXPECT_NEAR(FlatArea(edited.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(edited.FlatDb(), expected), "");
            EXPECT_EQ(StrayFlanges(edited.FlatDb()), 0);
            ExpectBendLinesMated(edited.FlatDb());
            ExpectExportedArea(&edited, expected);
            PartModel copy(nullptr, nullptr);
            ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(edited, t, copy));
            OperationVisitor again(&copy, nullptr);
            ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
            EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
            EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
        }
}

// A larger radius with the outside kept moving a narrow tab's near line
// across a hole of the plate under its middle, the tab beside another
// hole of the plate that its side runs on through further in: the plate's
// band is cut off short of a line clear of that hole, the hole under the
// strip opened onto the plate's new edge (one hole fewer, which the cut
// counted as a failure and left to the cut in memory). The flat is that of
// the part drawn with the new radius, through the export and after a save
// and a reload.
TEST_F(SheetPartsTest, ANearLineMovedAcrossAPlateHoleBesideAHoleItsSideRunsThroughIsCutOnTheRecords) {
    const double W = 100, H = 60, t = 2, R0 = 1, k = 0.44, a = 40, w = 8, r = 1.5;
    for (bool cw : {false, true})
        for (double R : {3.0, 3.5}) {
            auto part = [&](double radius) {
                PartDef p;
                p.t = t;
                p.flanges.push_back(Root(Rect(W, H)));
                p.flanges.push_back(OnRootEdge(2, 3, W, H, a, w, 20, kPi / 2, radius, k));
                // Across the new near line (R + t in from the bottom edge)
                // under the tab's middle, and on the line of its side further in.
                p.flanges[0].holes.push_back(Hole{a + w / 2, R + t, r, cw, {}});
                p.flanges[0].holes.push_back(Hole{a, R + t + 8, 2, !cw, {}});
                p.what = std::string("radius ") + Num(radius) + (cw ? ", the holes clockwise" : "");
                return p;
            };
            const PartDef before = part(R0), after = part(R);
            SCOPED_TRACE(after.what);
            PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
            ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
            const double expected = ExpectedArea(after);
            ASSERT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected);
            const std::int32_t bend = ChangedBendRecord(*edited.ModelDb(), *made.ModelDb());
            ASSERT_NE(bend, 0);
            OperationVisitor op(&edited, nullptr);
            ASSERT_EQ(op.ModifyBend(bend, R, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
            EXPECT_NEAR(FlatArea(edited.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(edited.FlatDb(), expected), "");
            EXPECT_EQ(StrayFlanges(edited.FlatDb()), 0);
            ExpectBendLinesMated(edited.FlatDb());
            ExpectExportedArea(&edited, expected);
            PartModel copy(nullptr, nullptr);
            ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(edited, t, copy));
            OperationVisitor again(&copy, nullptr);
            ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
            EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
        }
}

namespace {

// The widest gap between an edge's end and the next edge's start in the
// piece's loops.
double LargestBreakInPiece(const fold_detail::Piece& piece) {
    double worst = 0;
    for (const fold_detail::Sub& s : piece.subs) {
        std::vector<const fold_detail::Loop*> loops{&s.outline};
        for (const fold_detail::Loop& c : s.cutouts) loops.push_back(&c);
        for (const fold_detail::Loop* l : loops)
            for (std::size_t i = 0; i < l->size(); ++i) {
                const Point2d a = (*l)[i].E(), b = (*l)[(i + 1) % l->size()].S();
                worst = std::max(worst, std::hypot(a.x() - b.x(), a.y() - b.y()));
            }
    }
    return worst;
}

// The largest step from an edge's end to the next edge's start over every
// loop of the flange tree's pieces: 0 where each loop closes exactly.
double LargestBreakInLoops(ModelDb* flat) {
    double worst = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
        }
        fold_detail::Piece piece;
        if (fold_detail::ReadPiece(flat, id, &piece)) worst = std::max(worst, LargestBreakInPiece(piece));
    }
    return worst;
}

// One part of a seed of the shop family, the ones before it drawn only.
void CheckShopPart(SheetPartsTest* t, unsigned seed, int index) {
    Gen g(seed);
    for (int i = 0; i < index; ++i) SomeShopPart(g);
    const ShopPart shop = SomeShopPart(g);
    PartDef def;
    def.t = shop.t;
    def.what = shop.what + " (seed " + std::to_string(seed) + ", part " + std::to_string(index) + ")";
    t->Check(def, ShopText(shop), ShopArea(shop));
}

}  // namespace

// A side line of a strip running past a corner of its parent closer than
// the coordinate tolerance (the corner where another tab's strip ends on
// the opposite edge): the cut along the side left the corner's short piece
// of edge out of one part while the cut line began at the crossing, so the
// parent's outline stayed open by that gap after the parts were joined
// again, the flat short by it (0.95 mm2 on a generated inch part) and the
// export's contour broken there. Built in the other order, the right
// strip's near line, cut by the left strip's side and made one line again,
// ended at its own end while the edge after it began at the side: open the
// same way. Tabs on opposite edges of a plate, the left one ending 0.0004
// mm past or short of the right one's end, with and without a flange on
// the right tab's far edge (which has the right strip built first), each
// to the flanges' area with every loop closed, through an edit and a
// reload; and the generated part it was found on.
TEST_F(SheetPartsTest, AStripsSideLineJustPastACornerOfItsParentLeavesTheParentsOutlineClosed) {
    for (const double end : {50.0004, 49.9996})
        for (const bool far : {false, true}) {
            PartDef p;
            p.t = 2;
            p.flanges.push_back(Root(Rect(120, 80)));
            p.flanges.push_back(OnRootEdge(2, 0, 120, 80, 20, 30, 30, kPi / 2, 2, 0.4));
            p.flanges.push_back(OnRootEdge(3, 2, 120, 80, 10, end - 10, 25, kPi / 2, 2, 0.4));
            if (far) {
                FlangeDef f = OnRootEdge(4, 0, 30, 30, 6, 15, 20, 0.5, 3, 0.4);
                f.parent = 2;
                p.flanges.push_back(f);
            }
            p.what = "the left tab ending at " + Num(end) + (far ? ", a flange on the right tab" : "");
            Check(p, Text(p), ExpectedArea(p));
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
            EXPECT_EQ(LargestBreakInLoops(part.FlatDb()), 0.0) << p.what;
            if (HasFailure()) return;
        }
    CheckShopPart(this, 20261232, 73);
}

// Tabs on opposite edges of a plate, one beginning a fraction of the
// tolerance past or short of where the other ends: the side line of the
// strip built second runs past the corner of the first one's notch a hair
// off it and crosses that strip's near line right beside its end. The cut
// left the line's piece up to the crossing out as too short while the
// notch's side running along the cut still ended at the corner, so the
// plate's outline stayed open by the distance (0.000134 in on a generated
// inch part, its flat short by it). Each to the flanges' area with every
// loop closed, through an edit and a reload, in millimetres and inches,
// either tab built first; and the generated part.
TEST_F(SheetPartsTest, AStripsSideLineJustBesideTheEndOfAnotherStripsNearLineLeavesThePlateClosed) {
    struct Case {
        double scale, off;
    } cases[] = {{1, 0.0004}, {1, -0.0004}, {1, 0.000134}, {1 / 25.4, 0.000134}, {1 / 25.4, -0.000134}};
    for (const Case& c : cases)
        for (const bool bottomFirst : {true, false}) {
            const double k = c.scale;
            PartDef p;
            p.t = 2 * k;
            p.flanges.push_back(Root(Rect(120 * k, 80 * k)));
            FlangeDef bottom = OnRootEdge(2, 3, 120 * k, 80 * k, 50 * k, 20 * k, 30 * k, kPi / 2, 2 * k, 0.4);
            FlangeDef top = OnRootEdge(3, 1, 120 * k, 80 * k, 30 * k + c.off, 20 * k, 25 * k, -kPi / 2, 2 * k, 0.4);
            if (!bottomFirst) std::swap(bottom.id, top.id);
            p.flanges.push_back(bottomFirst ? bottom : top);
            p.flanges.push_back(bottomFirst ? top : bottom);
            p.what = "the top tab ending " + Num(c.off) + " past the bottom one's start at scale " + Num(k) +
                     (bottomFirst ? ", the bottom tab first" : ", the top tab first");
            Check(p, Text(p), ExpectedArea(p));
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
            EXPECT_EQ(LargestBreakInLoops(part.FlatDb()), 0.0) << p.what;
            if (HasFailure()) return;
        }
    CheckShopPart(this, 40522542, 216);
    if (HasFailure()) return;
    CheckShopPart(this, 40522541, 67);
    if (HasFailure()) return;
    CheckShopPart(this, 40522541, 405);
}

// The same tabs with their low ends a hair apart instead: the left strip's
// side line runs 0.0004 mm past or short of the corner where the right
// strip's bend line begins. The cut along the side found that corner at
// its foot on the line, so one part began the bend line at the foot while
// the other ended its edge before it at the corner: joined again, that edge
// was drawn slanting out to the foot, and the export, whose splice took
// the two ends for one, kept the gap between them and came out 0.024 mm2
// short. Either tab's strip built first, with and without a flange on the
// right tab's far edge; each to the flanges' area through an edit and a
// reload, every edge of the flat square to the plate as drawn, and the
// export's loops closed. Then the generated inch part it was found on.
TEST_F(SheetPartsTest, AStripsSideLineJustPastWhereAnotherStripsBendLineBeginsLeavesTheOutlineSquareAndClosed) {
    for (const double start : {20.0004, 19.9996})
        for (const bool far : {false, true})
            for (const bool leftFirst : {false, true}) {
                PartDef p;
                p.t = 2;
                p.flanges.push_back(Root(Rect(120, 80)));
                FlangeDef right = OnRootEdge(2, 0, 120, 80, 20, 30, 30, kPi / 2, 2, 0.4);
                FlangeDef left = OnRootEdge(3, 2, 120, 80, start, 40 - start, 25, kPi / 2, 2, 0.4);
                if (leftFirst) std::swap(right.id, left.id);
                p.flanges.push_back(leftFirst ? left : right);
                p.flanges.push_back(leftFirst ? right : left);
                if (far) {
                    FlangeDef f = OnRootEdge(4, 0, 30, 30, 6, 15, 20, 0.5, 3, 0.4);
                    f.parent = right.id;
                    p.flanges.push_back(f);
                }
                p.what = "the left tab starting at " + Num(start) + (far ? ", a flange on the right tab" : "") +
                         (leftFirst ? ", the left tab first" : "");
                Check(p, Text(p), ExpectedArea(p));
                SCOPED_TRACE(p.what);
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
                ModelDb* flat = part.FlatDb();
                EXPECT_EQ(LargestBreakInLoops(flat), 0.0);
                for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
                    fold_detail::Piece piece;
                    if (!fold_detail::ReadPiece(flat, id, &piece)) continue;
                    for (const fold_detail::Sub& sub : piece.subs)
                        for (const fold_detail::Edge& e : sub.outline) {
                            if (!e.IsLine()) continue;
                            EXPECT_LT(std::min(std::fabs(e.E().x() - e.S().x()), std::fabs(e.E().y() - e.S().y())), 1e-9)
                                << "flange " << id << " from " << e.S().x() << "," << e.S().y() << " to " << e.E().x()
                                << "," << e.E().y();
                        }
                }
                OperationVisitor op(&part, nullptr);
                const std::uint32_t exported = op.CollectFlatLoops(1, 0, 0, 0);
                ASSERT_NE(exported, 0u);
                fold_detail::Piece outline;
                ASSERT_TRUE(fold_detail::ReadPiece(flat, static_cast<std::int32_t>(exported), &outline));
                EXPECT_LE(LargestBreakInPiece(outline), kRoundingBreak);
                if (HasFailure()) return;
            }
    CheckShopPart(this, 40522535, 174);
    // A plain slanted corner 0.0003 off a near line is no bend line's end:
    // cut through at its foot, the strip's bend line stays straight and the
    // part saved unfolds again.
    CheckShopPart(this, 40522535, 524);
}

namespace {

// Every straight edge of the flat's outlines runs along an axis, as the
// square parts below are drawn: a corner put on a line past where the cut
// along it runs slants the edge beside it.
void ExpectSquareOutlines(ModelDb* flat, const char* when) {
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, id, &piece)) continue;
        for (const fold_detail::Sub& sub : piece.subs)
            for (const fold_detail::Edge& e : sub.outline) {
                if (!e.IsLine()) continue;
                EXPECT_LT(std::min(std::fabs(e.E().x() - e.S().x()), std::fabs(e.E().y() - e.S().y())), 1e-9)
                    << when << ", flange " << id << " from " << e.S().x() << "," << e.S().y() << " to " << e.E().x()
                    << "," << e.E().y();
            }
    }
}

// A tab 12 wide and 12 long (x from the mould line, y along its bend line)
// whose side at y = 0 runs on past the far line (setback from the mould
// line) to 1.5 past it, steps 4 out past the strip's end and comes back to
// end `off` past the far line's carrier, 26 along it: a hook beside the
// strip whose end the cut along the far line never meets. Where notchEnd
// is given, a notch 4 wide (y 4..8) is cut into the tab's free edge down
// to notchEnd from the mould line.
std::vector<Pt> HookedTab(double setback, double off, double notchEnd) {
    const double l = 12, w = 12, e = setback + off;
    std::vector<Pt> o = {{0, 0}, {setback + 1.5, 0}, {setback + 1.5, -4}, {e, -4}, {e, -30}, {l, -30}};
    if (notchEnd > 0) o.insert(o.end(), {{l, 4}, {notchEnd, 4}, {notchEnd, 8}, {l, 8}});
    o.insert(o.end(), {{l, w}, {0, w}});
    return o;
}

}  // namespace

// A tab on the plate's bottom edge whose strip's side ends a hair (less
// than the tolerance) beside the carrier of the near line of a tab on the
// right edge, well below that tab: the corner where the bottom tab's notch
// meets the plate's bottom edge was put on the right tab's near line as if
// the cut along it ran there, and the plate's bottom edge came out drawn
// slanting to the line, the flat short by the sliver (4.1e-5 in2 on the
// inch shop part, only once reloaded, when the flat holds both notches
// before either strip is built). Each to the flanges' area with every loop
// closed, through an edit and a reload, the hair either side of the line,
// either tab built first; and the shop part.
TEST_F(SheetPartsTest, ACornerBesideANearLinesCarrierPastTheStripsEndStaysWhereItIs) {
    const double t = 2, W = 40, H = 40, r = 8;
    const double setback = (r + t) * std::tan(kPi / 4);
    for (const double off : {0.0009, -0.0009})
        for (const bool bottomFirst : {true, false}) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(Rect(W, H)));
            FlangeDef right = OnRootEdge(2, 0, W, H, 20, 12, 15, kPi / 2, r, 0.4);
            FlangeDef bottom = OnRootEdge(3, 3, W, H, W - setback - off - 15, 15, 12, kPi / 2, r, 0.4);
            if (bottomFirst) std::swap(right.id, bottom.id);
            p.flanges.push_back(bottomFirst ? bottom : right);
            p.flanges.push_back(bottomFirst ? right : bottom);
            p.what = "the bottom tab's side " + Num(off) + " beside the right tab's near line" +
                     (bottomFirst ? ", the bottom tab first" : "");
            Check(p, Text(p), ExpectedArea(p));
            SCOPED_TRACE(p.what);
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
            PartModel copy(nullptr, nullptr);
            ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, t, copy));
            OperationVisitor again(&copy, nullptr);
            ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
            ExpectSquareOutlines(copy.FlatDb(), "reloaded");
            if (HasFailure()) return;
        }
    CheckShopPart(this, 40522737, 52);
}

// A tab on the plate's right edge with a hook beside its strip: its side
// runs on past the far line, steps out past the strip's end and comes back
// to end a hair (less than the tolerance) past the far line's carrier, or
// short of it. The hook's end was put on the far line as if the cut along
// it ran there, and the flat came out short or long by the sliver (0.0234
// mm2 at 0.0009). Each to the flanges' area with every loop closed,
// through an edit and a reload, the hair either side of the line.
TEST_F(SheetPartsTest, ACornerOfTheChildBesideAFarLinesCarrierPastTheStripsEndStaysWhereItIs) {
    const double t = 2, W = 40, H = 40, r = 8;
    for (const double off : {0.0009, -0.0009, 0.0004}) {
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(Rect(W, H)));
        FlangeDef tab = OnRootEdge(2, 0, W, H, 20, 12, 12, kPi / 2, r, 0.4);
        tab.outline = HookedTab(r + t, off, 0);
        p.flanges.push_back(tab);
        p.what = "the hook's end " + Num(off) + " past the far line";
        Check(p, Text(p), ExpectedArea(p));
        if (HasFailure()) return;
    }
}

// Modify Bend to a larger radius, the outside and the flange positions
// kept, moving a strip's line onto the carrier of a corner past the
// strip's end, a hair (less than the tolerance) beside it: the corner was
// put on the line as if the cut along it ran there. Rows: the new near line
// of the right tab by the corner where the bottom tab's notch meets the
// plate's bottom edge (that edge came out slanting, the flat short or long
// by 0.0045 mm2 at 0.0009), either tab built first; the new far line by
// the end of a hook of the tab beside its strip (0.0234 mm2), the tab
// joined to the strip along its old edge, or cut back to the new line on
// its records where a notch of its free edge runs into the zone (the
// notch's part inside the zone filled). Each to the area of the part
// drawn with the new radius, every straight edge square, every loop
// closed, through the export and a reload.
TEST_F(SheetPartsTest, AnEditsNewLineByACornerPastTheStripsEndLeavesTheCornerWhereItIs) {
    const double t = 2, W = 40, H = 40, r0 = 6, r = 8, k = 0.4;
    const double setback = r + t;  // the new one
    struct Row {
        std::string what;
        PartDef drawn, changed;
        double filled = 0;  // the notch's part inside the new zone
    };
    std::vector<Row> rows;
    for (const double off : {0.0009, -0.0009}) {
        for (const bool bottomFirst : {true, false}) {
            Row row;
            for (PartDef* p : {&row.drawn, &row.changed}) {
                p->t = t;
                p->flanges.push_back(Root(Rect(W, H)));
                FlangeDef right = OnRootEdge(2, 0, W, H, 20, 12, 15, kPi / 2, p == &row.drawn ? r0 : r, k);
                FlangeDef bottom = OnRootEdge(3, 3, W, H, W - setback - off - 15, 15, 12, kPi / 2, r, k);
                if (bottomFirst) std::swap(right.id, bottom.id);
                p->flanges.push_back(bottomFirst ? bottom : right);
                p->flanges.push_back(bottomFirst ? right : bottom);
            }
            row.what = "the bottom tab's side " + Num(off) + " beside the right tab's new near line" +
                       (bottomFirst ? ", the bottom tab first" : "");
            rows.push_back(row);
        }
        for (const double notchEnd : {0.0, 9.0}) {
            Row row;
            for (PartDef* p : {&row.drawn, &row.changed}) {
                p->t = t;
                p->flanges.push_back(Root(Rect(W, H)));
                FlangeDef tab = OnRootEdge(2, 0, W, H, 20, 12, 12, kPi / 2, p == &row.drawn ? r0 : r, k);
                tab.outline = HookedTab(setback, off, notchEnd);
                p->flanges.push_back(tab);
            }
            row.filled = notchEnd > 0 ? 4 * (setback - notchEnd) : 0;
            row.what = "the hook's end " + Num(off) + " past the new far line" +
                       (notchEnd > 0 ? ", a notch of the tab's free edge running into the zone" : "");
            rows.push_back(row);
        }
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PartModel part(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(row.drawn)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), ExpectedArea(row.drawn), 1e-6 * ExpectedArea(row.drawn));
        ASSERT_EQ(foldtest::LoadPartText(made, Text(row.changed)), 0);
        const std::int32_t bend = ChangedBendRecord(*part.ModelDb(), *made.ModelDb());
        ASSERT_NE(bend, 0);
        const double expected = ExpectedArea(row.changed) + row.filled;
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(bend, r, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
        ExpectSquareOutlines(part.FlatDb(), "edited");
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, expected);
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
        ExpectSquareOutlines(copy.FlatDb(), "reloaded");
        if (HasFailure()) return;
    }
}

// A generated part: a tab over a root slot across its near line and with a
// round hole of its own across its far line, the hole's circle crossing the
// slot's straight far edge once mid-edge and once right where that edge
// meets the slot's rounded end. The edge is the holes' common chord and
// together they part the strip: it is cut along the edge and joined to the
// tab's band on the records, as where square holes meet along an edge. The
// flat is the flanges' less both holes (shapely, extrapolated to the true
// circles), through an edit, the export and a reload, and the strip's two
// pieces each of shapely's area with its side one straight element from
// bend line to bend line.
TEST_F(SheetPartsTest, AHoleMeetingARootSlotsEdgeWhereItsRoundedEndBeginsIsSharedOnTheRecords) {
    const std::string text = R"(Part { 1
  2.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { -36.59862039201134 47.553281468643036 99.0063013265136 56.460664338929945 }
        Line2d { 62.40768093450225 104.01394580757298 -2.3530660071259533 4.12620653459183 }
        Line2d { 60.0546149273763 108.14015234216481 1.737350119828136 0.9907646345793495 }
        Line2d { 61.791965047204435 109.13091697674416 2.3530660071259533 -4.12620653459183 }
        Line2d { 64.14503105433039 105.00471044215233 15.744568798978577 8.97870945798337 }
        Line2d { 79.88959985330897 113.9834199001357 -2.3530660071259604 4.12620653459183 }
        Line2d { 77.536533846183 118.10962643472753 1.737350119828136 0.9907646345793495 }
        Line2d { 79.27388396601114 119.10039106930688 2.3530660071259604 -4.12620653459183 }
        Line2d { 81.6269499731371 114.97418453471505 19.85609914752949 11.323406025965255 }
        Line2d { 101.48304912066659 126.2975905606803 5.988869538628336 21.884062405940057 }
        Line2d { 107.47191865929493 148.18165296662036 -46.613820279698075 81.7394196583979 }
        Line2d { 60.85809837959685 229.92107262501827 -22.99798456083947 6.293709395969898 }
        Line2d { 37.860113818757384 236.21478202098817 -116.68551388903806 -66.54264975698314 }
        Line2d { -78.82540007028068 169.67213226400503 2.2052935180539777 -3.8670808627257713 }
        Line2d { -76.6201065522267 165.80505140127926 -0.434337529957034 -0.24769115864484093 }
        Line2d { -77.05444408218374 165.55736024263442 -2.2052935180539777 3.8670808627257713 }
        Line2d { -79.25973760023771 169.4244411053602 -6.871773849777242 -3.9187901330216164 }
        Line2d { -86.13151145001495 165.50565097233857 2.2052935180539777 -3.8670808627257713 }
        Line2d { -83.92621793196098 161.6385701096128 -0.434337529957034 -0.24769115864484093 }
        Line2d { -84.36055546191801 161.39087895096796 -2.2052935180539777 3.8670808627257713 }
        Line2d { -86.56584897997199 165.25795981369373 -12.94632570782808 -7.382945735963915 }
        Line2d { -99.51217468780007 157.87501407772982 62.91355429578873 -110.32173260908678 }
      }
      Loop2d { 1 0
        Line2d { 67.03302082088922 107.87922463956079 8.170559038792874 4.659452834515264 }
        Arc2d { 74.34978446812909 114.03584589738489 1.723508009378031 -1.0525214349449294 3.141592653589793 }
        Line2d { 73.49598907657608 115.53301432069372 -8.170559038792874 -4.659452834515264 }
        Arc2d { 66.17922542933621 109.37639306286962 1.723508009378031 2.0890712186448637 3.141592653589793 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    64.14503105433039 105.00471044215233 -0.8686750599140692 -0.49538231728967497
    1
    Bend { -1.5707963267948966 0 0.0 1 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 4.0 0.0 }
        Line2d { 4.0 0.0 31.143540438315085 2.123210745059089 }
        Line2d { 35.143540438315085 2.123210745059089 0.0 12.974955863032308 }
        Line2d { 35.143540438315085 15.098166608091397 -31.143540438315085 3.0266415342490305 }
        Line2d { 4.0 18.124808142340427 -4.0 0.0 }
        Line2d { 0.0 18.124808142340427 0.0 -18.124808142340427 }
      }
      Loop2d { 1 0
        Arc2d { 2.0559643924907283 4.871256607421888 1.0656254021822897 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 3 1
    0.0 0.0 0.0 -1.0
    -79.25973760023771 169.4244411053602 0.8686750599140691 0.495382317289675
    1
    Bend { -0.8239509210738306 0 0.75 1 0.5 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 8.676968849541216 0.0 }
        Line2d { 8.676968849541216 0.0 0.0 7.910637897739349 }
        Line2d { 8.676968849541216 7.910637897739349 -8.676968849541216 0.0 }
        Line2d { 0.0 7.910637897739349 0.0 -7.910637897739349 }
      }
    }
  }
}
)";
    PartDef def;
    def.t = 2.0;
    def.what = "a tab hole meeting a root slot's edge at its rounded end";
    Check(def, text, 22456.519376331);
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    EXPECT_EQ(RecordsFault(part.FlatDb()), "");
    // The strip of the first bend (the second's lies far from the holes).
    fold_detail::Piece strip;
    ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
    const double allowance = kPi / 2 * (0.44 * 2);
    std::vector<double> areas;
    for (const fold_detail::Sub& sub : strip.subs) {
        areas.push_back(fold_detail::LoopArea(sub.outline));
        int whole = 0;
        for (const fold_detail::Edge& e : sub.outline) {
            const double length = std::hypot(e.E().x() - e.S().x(), e.E().y() - e.S().y());
            if (e.IsLine() && !e.IsBendLine() && std::fabs(length - allowance) < 1e-9) ++whole;
        }
        EXPECT_EQ(whole, 1) << "a side of the strip in pieces";
    }
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], 4.379031553, 1e-6 * 4.379031553);
    EXPECT_NEAR(areas[1], 8.936810509, 1e-6 * 8.936810509);
}

// A plate's hole across a tab's near line whose centre lies in the bend
// zone (most of the hole in the strip) and a tab's hole across its far line
// farther along: between them the strip is clear only 0.37 wide. A smaller
// factor, the outside kept, narrows the strip by more than that and brings
// the tab back over the plate's hole, which now cuts the tab's edge too.
// The edit was refused as though no band of the strip could take the
// narrowing. The holes keep apart, so the flat loses the narrowing over
// the strip's length and nothing else; the plate, whose edge stays on the
// near line round its hole's notch, keeps its outline's elements.
TEST_F(SheetPartsTest, ANarrowingStripLaidAnewBetweenHolePartsTakesAPlateHoleReachingPastItsNewFarLine) {
    const std::string text = R"(Part { 1
  3.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 37.33347120286214 -17.54940131183127 8.098144783675373 -8.098144783675373 }
        Line2d { 45.431615986537516 -25.647546095506645 68.7819618011655 0.0 }
        Line2d { 114.213577787703 -25.647546095506645 0.0 7.75 }
        Line2d { 114.213577787703 -17.897546095506645 2.0 0.0 }
        Line2d { 116.213577787703 -17.897546095506645 0.0 -7.75 }
        Line2d { 116.213577787703 -25.647546095506645 55.30538593806881 0.0 }
        Line2d { 171.5189637257718 -25.647546095506645 0.0 7.75 }
        Line2d { 171.5189637257718 -17.897546095506645 2.0 0.0 }
        Line2d { 173.5189637257718 -17.897546095506645 0.0 -7.75 }
        Line2d { 173.5189637257718 -25.647546095506645 48.81450747709033 0.0 }
        Line2d { 222.33347120286214 -25.647546095506645 0.0 37.15649612762693 }
        Line2d { 222.33347120286214 11.508950032120286 -15.843503872373077 15.84350387237307 }
        Line2d { 206.48996733048907 27.352453904493355 -169.15649612762692 0.0 }
        Line2d { 37.33347120286214 27.352453904493355 0.0 -44.90185521632463 }
      }
      Loop2d { 1 0
        Arc2d { 121.49439751317277 -22.40646561177192 2.6218600803589363 0.0 6.283185307179586 }
      }
      Loop2d { 1 0
        Arc2d { 128.54257802141254 -0.43843927695626067 4.07401170830722 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    116.213577787703 -25.647546095506645 -1.0 -0.0
    1
    Bend { 1.5707963267948966 0 1.75 1 0.47 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 17.429605645896977 0.0 }
        Line2d { 17.429605645896977 0.0 0.0 55.30538593806881 }
        Line2d { 17.429605645896977 55.30538593806881 -17.429605645896977 0.0 }
        Line2d { 0.0 55.30538593806881 0.0 -55.30538593806881 }
      }
      Loop2d { 1 0
        Arc2d { 5.646569141309816 24.593224352750102 1.3568304989247582 0.0 6.283185307179586 }
      }
    }
  }
}
)";
    // Shapely's union of the flanges' flat pieces less the holes at their
    // flat places (arcs at 20000 steps a turn).
    const double loaded = 10249.250650022012, length = 55.30538593806881;
    for (double factor : {0.3, 0.22, 0.1}) {
        SCOPED_TRACE("factor 0.47 to " + Num(factor));
        const double edited = loaded - length * kPi / 2 * 3 * (0.47 - factor);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        const std::vector<PlainEdge> plate = PlainEdgesOf(part.FlatDb(), 1);
        ASSERT_FALSE(plate.empty());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 1.75, 1, kPi / 2, factor, 1, 0, 0, 0, 0), 0) << op.Failure();
        ExpectPlainEdgesKept(part.FlatDb(), 1, plate);
        EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-6 * edited);
        EXPECT_EQ(FlatFault(part.FlatDb(), edited), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(SlitsIn(part.FlatDb()), 0);
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, edited);
        ExpectReloadedFlat(&part, edited);
    }
}

// A plate's slot across a tab's near line and the tab's hole across its
// far line meeting in the strip (every line across it runs through one of
// them), the tab's bend given a smaller angle, the outside kept: each
// flange grows into the bend zone past its own hole's part, so the new
// strip is plain and each hole whole on its flange. The edit was refused
// as though no line across the strip could take its growth. Expected:
// shapely's union of the flanges laid flat with the new values less the
// holes (arcs at 20000 steps a turn); the last row gives every bend the
// new angle and factor.
TEST_F(SheetPartsTest, AStripWhoseFlangesGrowPastMeetingHolePartsTakesAKeptOutsideEdit) {
    const std::string text = R"(Part { 1
  1.5
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { -9.595723050066233 4.55527838811463 12.878988671106214 -25.129806943260448 }
        Line2d { 3.2832656210399804 -20.574528555145818 49.66159305823648 -16.006693762013555 }
        Line2d { 52.94485867927646 -36.58122231715937 1.046304040358308 3.2462122559484996 }
        Line2d { 53.991162719634765 -33.33501006121087 0.713836774421317 -0.2300805499901486 }
        Line2d { 54.70499949405608 -33.56509061120102 -1.046304040358308 -3.2462122559484996 }
        Line2d { 53.658695453697774 -36.81130286714952 39.9527447456709 -12.877382917336476 }
        Line2d { 93.61144019936867 -49.688685784486 1.046304040358308 3.2462122559484996 }
        Line2d { 94.65774423972698 -46.4424735285375 0.7138367744213383 -0.2300805499901415 }
        Line2d { 95.37158101414832 -46.67255407852764 -1.046304040358308 -3.2462122559484996 }
        Line2d { 94.32527697379001 -49.91876633447614 4.522976359006094 -1.4578247094598709 }
        Line2d { 98.8482533327961 -51.37659104393601 30.993825575742335 15.884289495955727 }
        Line2d { 129.84207890853844 -35.49230154798028 18.422739735509936 57.15750031614315 }
        Line2d { 148.26481864404838 21.665198768162867 -2.1416802566693605 4.178900436882685 }
        Line2d { 146.12313838737902 25.844099205045552 -120.22589538166235 38.750651582631434 }
        Line2d { 25.897243005716653 64.59475078767699 -19.335235318372614 -9.909279334327628 }
        Line2d { 6.562007687344039 54.68547145334936 -16.157730737410272 -50.13019306523473 }
      }
      Loop2d { 1 0
        Line2d { 57.51286002513322 -37.17772719006538 3.254949139005973 -1.0491200718813332 }
        Arc2d { 61.08956718325351 -37.228576410635746 1.0488436086669426 -1.8825981390834694 3.141592653589793 }
        Line2d { 61.41132520236782 -36.230305559324776 -3.254949139005973 1.0491200718813332 }
        Arc2d { 57.834618044247534 -36.17945633875441 1.0488436086669426 1.2589945145063237 3.141592653589793 }
      }
      Loop2d { 1 0
        Arc2d { 68.65313531709954 7.98767218191091 7.208522727620977 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    28.732354370981607 -28.777160509882503 -0.9517823658950931 0.3067740666535214
    1
    Bend { 1.5707963267948966 0 4.25 0 0.31 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 33.36658654792739 0.0 }
        Line2d { 33.36658654792739 0.0 0.0 2.9662630866779827 }
        Line2d { 33.36658654792739 2.9662630866779827 -1.7294247376132503 0.0 }
        Line2d { 31.63716181031414 2.9662630866779827 0.0 5.3288632390371165 }
        Line2d { 31.63716181031414 8.2951263257151 1.7294247376132503 0.0 }
        Line2d { 33.36658654792739 8.2951263257151 0.0 3.5496785604096033 }
        Line2d { 33.36658654792739 11.844804886124702 -33.36658654792739 0.0 }
        Line2d { 0.0 11.844804886124702 0.0 -11.844804886124702 }
      }
    }
  }
  Flange { 3 1
    0.0 0.0 0.0 -1.0
    53.658695453697774 -36.81130286714952 -0.9517823658950931 0.3067740666535214
    1
    Bend { -1.3170919346152248 0 1.5 0 0.33 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 32.080997268985136 0.0 }
        Line2d { 32.080997268985136 0.0 0.0 10.458969389942709 }
        Line2d { 32.080997268985136 10.458969389942709 -5.226032832347023 0.0 }
        Line2d { 26.854964436638113 10.458969389942709 0.0 18.5107735022222 }
        Line2d { 26.854964436638113 28.96974289216491 5.226032832347023 0.0 }
        Line2d { 32.080997268985136 28.96974289216491 0.0 13.007022151278385 }
        Line2d { 32.080997268985136 41.976765043443294 -32.080997268985136 0.0 }
        Line2d { 0.0 41.976765043443294 0.0 -41.976765043443294 }
      }
      Loop2d { 1 0
        Arc2d { 4.140373022230577 8.270935992068136 3.3214492383484266 0.0 6.283185307179586 }
      }
    }
  }
}
)";
    struct Case {
        double degrees, factor;
        int others;
        double area;
    };
    const Case cases[] = {{47.2872536792084, 0.29, 0, 13475.25162406253},
                          {60, 0.29, 0, 13461.72904689184},
                          {40, 0.2, 0, 13478.269935757913},
                          {47.2872536792084, 0.4, 0, 13480.967915601424},
                          {47.2872536792084, 0.29, 1, 13503.172905476627}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Num(c.degrees) + " degrees, factor " + Num(c.factor) + (c.others ? ", every bend" : ""));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), 13445.238362552001, 1e-6 * 13445.238362552001);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 0.0, 1, c.degrees * kPi / 180, c.factor, 1, c.others, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(SlitsIn(part.FlatDb()), 0);
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, c.area);
        ExpectReloadedFlat(&part, c.area);
    }
}

namespace {

// A text figure holding one point, added to the flange's first sub-figure
// of the flat where the piece holds the point a little off the middle of
// its bend line, by `off`: the point, or (0, 0) with a failure where the
// flange has no such line.
Point2d AddTextBesideBendLine(ModelDb* flat, std::int32_t flange, double off) {
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, flange, &piece) || piece.subs.empty()) {
        ADD_FAILURE() << "flange " << flange << " cannot be read";
        return Point2d(0, 0);
    }
    for (const fold_detail::Edge& e : piece.subs.front().outline) {
        if (!e.IsBendLine() || !e.IsLine()) continue;
        const Point2d m = e.geom.PointAt(0.5);
        const double dx = e.E().x() - e.S().x(), dy = e.E().y() - e.S().y(), len = std::hypot(dx, dy);
        Point2d at(m.x() - dy / len * off, m.y() + dx / len * off);
        if (!fold_detail::PieceHolds(piece, at)) at = Point2d(m.x() + dy / len * off, m.y() - dx / len * off);
        EXPECT_TRUE(fold_detail::PieceHolds(piece, at));
        fold_detail::Figure text;
        text.type = 19;
        fold_detail::Edge point;
        point.geom.SetPoint(at);
        point.pointMode = 0;
        text.elements.push_back(point);
        text.order.push_back(0);
        piece.subs.front().kept.push_back(text);
        EXPECT_TRUE(fold_detail::WritePiece(flat, flange, &piece, 0));
        return at;
    }
    ADD_FAILURE() << "flange " << flange << " has no bend line";
    return Point2d(0, 0);
}

// A text's point as "record x y" (to 1e-6).
std::string TextPoint(std::int32_t record, const Point2d& q) {
    char b[120];
    std::snprintf(b, sizeof b, "%d %.6f %.6f", record, q.x() + 0.0, q.y() + 0.0);
    return b;
}

// The points of the text figures of the flange tree (TextPoint), sorted.
std::vector<std::string> TextPoints(ModelDb* flat) {
    std::vector<std::string> out;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
        }
        for (const foldtest::FigureEntry& f : foldtest::ListFigures(*flat, id)) {
            if (f.type != 19) continue;
            for (const Point2d& q : f.points) out.push_back(TextPoint(id, q));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// A tab without relief slots (30 wide on a 100 x 60 plate, thickness 2,
// inside radius 3: setback 5) given inside radius 6 with the outside kept:
// the near line moves 3 into the plate, which gives up the band between
// the two lines on its records. A text the plate had on that band was lost
// with it; it stays the plate's where it was, as does one on the rest of
// the plate. The area is the tab's drawn with the new radius (setback 8).
TEST_F(SheetPartsTest, ATextOnTheBandAPlateGivesUpToANewRadiusStaysThePlates) {
    const std::string text = DataFile("tab.3d");
    ASSERT_FALSE(text.empty());
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    const Point2d onBand = AddTextBesideBendLine(part.FlatDb(), 1, 1.5),
                  beyond = AddTextBesideBendLine(part.FlatDb(), 1, 20);
    std::vector<std::string> texts = {TextPoint(1, onBand), TextPoint(1, beyond)};
    std::sort(texts.begin(), texts.end());
    ASSERT_EQ(TextPoints(part.FlatDb()), texts);
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.ModifyBend(2, 6, 1, kPi / 2, 0.44, 1, 0, 0, 0, 0), 0) << op.Failure();
    const double expected = 6000 - 30 * 8 + 30 * kPi / 2 * (6 + 0.44 * 2) + 30 * (40 - 8);
    EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
    EXPECT_EQ(TextPoints(part.FlatDb()), texts);
}

// A plate as the unfold lays it from the drawn part, running on over its
// tab's strip to the mould line (the flat the strips are first built on),
// and texts on it: under the strip, on its run-on beside the strip, and
// well inside. The tab (tab.3d, 30 wide on the 100 x 60 plate's edge, in
// its middle and at its corner) is given inside radius 6: the edit builds
// the strip first, cutting its notch out of the plate on the records and
// dropping the part under the strip, and the text there went with it.
// Every text stays the plate's where it was, through the edit and a save
// and reload. The areas are the tab's drawn with the new radius (setback
// 8): with the outside kept, the plate and the tab each lose the setback's
// growth; with the flange positions kept, the flat length is the load's.
TEST_F(SheetPartsTest, TextsOnAPlateRunningOnOverItsStripStayThePlatesWhenTheStripCutsItsNotch) {
    const double loaded = 6000 - 30 * 5 + 30 * kPi / 2 * (3 + 0.44 * 2) + 30 * (40 - 5),
                 kept = 6000 - 30 * 8 + 30 * kPi / 2 * (6 + 0.44 * 2) + 30 * (40 - 8);
    const std::string middle = DataFile("tab.3d");
    ASSERT_FALSE(middle.empty());
    std::string corner = middle;
    const std::size_t at = corner.find("100 15 0 -1");
    ASSERT_NE(at, std::string::npos);
    corner.replace(at, 11, "100 0 0 -1");
    struct Case {
        const char* what;
        const std::string* text;
        int keep;
        double area;
        Point2d under, beside;  // texts under the strip and beside it, past its near line
    };
    const Case cases[] = {{"in the middle", &middle, 0, loaded, {-30, 97}, {-5, 97}},
                          {"in the middle", &middle, 1, kept, {-30, 97}, {-55, 99}},
                          {"at the corner", &corner, 0, loaded, {-15, 97}, {-45, 97}},
                          {"at the corner", &corner, 1, kept, {-1, 99.5}, {-31, 96}}};
    const Point2d drawn[] = {{0, 0}, {0, 100}, {-60, 100}, {-60, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("the tab ") + c.what +
                     (c.keep ? ", the outside kept" : ", the flange positions kept"));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, *c.text), 0);
        ModelDb* flat = part.FlatDb();
        fold_detail::Piece plate;
        ASSERT_TRUE(fold_detail::ReadPiece(flat, 1, &plate));
        ASSERT_EQ(plate.subs.size(), 1u);
        plate.subs[0].outline.clear();
        for (std::size_t k = 0; k < 4; ++k) {
            fold_detail::Edge e;
            e.geom.SetLine(drawn[k], drawn[(k + 1) % 4]);
            plate.subs[0].outline.push_back(e);
        }
        std::vector<std::string> texts;
        for (const Point2d& at : {c.under, c.beside, Point2d(-37, 50)}) {
            fold_detail::Figure text;
            text.type = 19;
            fold_detail::Edge point;
            point.geom.SetPoint(at);
            point.pointMode = 0;
            text.elements.push_back(point);
            text.order.push_back(0);
            plate.subs[0].kept.push_back(text);
            texts.push_back(TextPoint(1, at));
        }
        std::sort(texts.begin(), texts.end());
        ASSERT_TRUE(fold_detail::WritePiece(flat, 1, &plate, 0));
        ASSERT_EQ(TextPoints(flat), texts);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 6, 1, kPi / 2, 0.44, c.keep, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_EQ(TextPoints(flat), texts) << "the plate keeps its texts where they were";
        EXPECT_NEAR(FlatArea(flat), c.area, 1e-6 * c.area);
        EXPECT_EQ(FlatFault(flat, c.area), "");
        EXPECT_EQ(RecordsFault(flat), "");
        EXPECT_EQ(SlitsIn(flat), 0);
        EXPECT_EQ(StrayFlanges(flat), 0);
        ExpectBendLinesMated(flat);
        ExpectReloadedFlat(&part, c.area);
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, part.Thickness(), copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_EQ(TextPoints(copy.FlatDb()), texts) << "after reload";
    }
}

// The part above with a shorter tab (35 mm): no corner of the plate at
// either end of the strip, the plate running on beside both, the root hole
// across the near line at the strip's end. The hole's notch in the plate
// beside that end was taken for the plate's edge ending inside the strip's
// span, and the run-on beyond it for a corner cutting across the strip:
// Modify Bend refused the edit by that name. A new radius with the flange
// positions kept leaves the flat length as it was (the area is the load's);
// with the outside kept, shapely's areas of the flanges' model laid flat
// with the new radius (arcs at 40000 steps a turn).
TEST_F(SheetPartsTest, ARootHoleAcrossANearLineAtTheEndOfAStripWithNoCornerBesideItTakesANewRadius) {
    std::string text = DataFile("tab_over_a_root_hole_across_its_near_line_at_its_end.3d");
    ASSERT_FALSE(text.empty());
    const std::pair<const char*, const char*> shorter[] = {
        {"0.0 43.244839525990194 0.0 -1.0", "0.0 35.0 0.0 -1.0"},
        {"39.61291728037297 0.0 0.0 43.244839525990194", "39.61291728037297 0.0 0.0 35.0"},
        {"39.61291728037297 43.244839525990194 -39.61291728037297", "39.61291728037297 35.0 -39.61291728037297"},
        {"0.0 43.244839525990194 0.0 -43.244839525990194", "0.0 35.0 0.0 -35.0"}};
    for (const auto& [from, to] : shorter) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, std::string(from).size(), to);
    }
    const double loaded = 2618.102429088397;
    struct Case {
        double radius;
        int keep;
        double area;
    };
    const Case cases[] = {{8, 0, loaded}, {5, 0, loaded}, {8, 1, 2602.1855470041874}, {5, 1, 2647.251932690721}};
    for (const Case& c : cases) {
        SCOPED_TRACE("inside radius " + Num(c.radius) + (c.keep ? ", the outside kept" : ""));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        ExpectBendLinesMated(part.FlatDb());
        // A text of the plate 0.3 short of the old near line: on the band
        // it gives up at inside radius 8 (the new line some 0.8 further in,
        // more with the outside kept), on the plate still at 5.
        const std::vector<std::string> texts = {TextPoint(1, AddTextBesideBendLine(part.FlatDb(), 1, 0.3))};
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.radius, 1, kPi / 2, 0.4509921452441432, c.keep, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_EQ(TextPoints(part.FlatDb()), texts) << "the plate keeps its text where it was";
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(SplitCircles(part.FlatDb()), 0);
        EXPECT_EQ(SlitsIn(part.FlatDb()), 0);
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, c.area);
        ExpectReloadedFlat(&part, c.area);
    }
}

// A tab without relief slots whose radius grows so far with the flange
// positions kept that its strip turns over and is laid anew, the root's
// round hole crossing the new near line under the strip. The root gives up
// the band past that line on its own records, in pieces round the hole,
// the hole's near part a notch of its new edge and its far part one of the
// laid strip. Each flat is the part drawn with the new radius (the
// flanges' own numbers), its records whole and free of slits, through the
// export and a save and reload.
TEST_F(SheetPartsTest, AStripTurnedOverAcrossARootHoleLeavesTheRootOnItsRecords) {
    const double k = 0.44;
    struct Case {
        double from, to, x, r;  // the hole at (x, 30) crossing the new near line at 98 - to
    } cases[] = {{3, 20, 78, 1.5}, {3, 18, 79.2, 1.5}, {3, 16, 82.6, 1.2}, {4, 22, 75.4, 2}};
    for (const Case& c : cases) {
        const PartDef before = HoleByTheBend(c.from, c.x, c.r, 30), after = HoleByTheBend(c.to, c.x, c.r, 30);
        SCOPED_TRACE(before.what + " given radius " + Num(c.to));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.to, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
        const double expected = ExpectedArea(after);
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(SlitsIn(part.FlatDb()), 0);
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, expected);
        ExpectReloadedFlat(&part, expected);
    }
}

// A 40 wide tab 20 deep on a 100 x 60 plate, a notch 5 deep and 10 wide
// cut into its far edge, bent 90 degrees over inside radius 2 (thickness
// 2, factor 0.4: setback 4). Modify Bend with the outside kept growing the
// bend's zone on the tab past the notch's inner end (15 from the mould
// line) leaves the tab in two pieces beyond the new far line and the strip
// whole: the notch's part inside the zone was never material of the flat
// tab, as where the part drawn with the new radius is loaded. Such edits
// were refused. The outside kept, the plate and the tab each lose the
// setback's growth and the strip grows by the allowance's, the notch
// taking off only what lies beyond the new far line; the flange positions
// kept, the flat length is the load's, less the notch's part inside the
// zone where the zone grows past the notch's end (that part filled; such
// an edit was refused too). A notch ending in a half circle (5 across the
// notch's width, or a narrow one 1.5 wide whose end lies 0.05 inside the
// new zone) with the strip turned over and laid anew was refused as well:
// the tab is cut back to the new far line on its records, the half
// circle's part inside the zone filled, as the redrawn part loads and
// reloads (shapely: 6420.693739 for the half circle at inside radius 13.5,
// 6458.980666 for the narrow one at 13.05); so with the flange positions
// kept (inside radius 18, the zone 16.566 deep on the tab).
TEST_F(SheetPartsTest, ABendWhoseZoneGrowsPastANotchInItsTabsFarEdgeLaysTheStripWhole) {
    const std::string text = DataFile("tab_with_a_notch_in_its_far_edge.3d");
    ASSERT_FALSE(text.empty());
    const double t = 2, k = 0.4, width = 40, notchEnd = 15, notchWidth = 10;
    const double flanges = 100 * 60 + 20 * 40 - 5 * 10;
    auto allowance = [&](double R) { return kPi / 2 * (R + k * t); };
    const double loaded = flanges + width * (allowance(2) - 2 * (2 + t));
    const std::string bend = "Bend { 1.5707963267948966 0 2.0 1 0.4 }";
    ASSERT_NE(text.find(bend), std::string::npos);
    // The notch with a round end: a half circle 5 deep, its end where the
    // straight notch ends.
    std::string rounded = text;
    {
        const std::string straight = "        Line2d { 20 15 -5 0 }\n        Line2d { 15 15 0 10 }\n"
                                     "        Line2d { 15 25 5 0 }\n";
        const std::size_t at = rounded.find(straight);
        ASSERT_NE(at, std::string::npos);
        rounded.replace(at, straight.size(),
                        "        Arc2d { 20 20 5 -1.5707963267948966 -3.141592653589793 }\n");
    }
    // The notch with a slanted end: 4 deep at one side, 6 at the other
    // (the same area), its end running from 16 to 14 from the mould line.
    std::string slanted = text;
    {
        const std::string end = "        Line2d { 20 15 -5 0 }\n        Line2d { 15 15 0 10 }\n"
                                "        Line2d { 15 25 5 0 }\n";
        const std::size_t at = slanted.find(end);
        ASSERT_NE(at, std::string::npos);
        slanted.replace(at, end.size(),
                        "        Line2d { 20 15 -4 0 }\n        Line2d { 16 15 -2 10 }\n        Line2d { 14 25 6 0 }\n");
    }
    // A narrow notch 1.5 wide ending in a half circle at 15 from the mould
    // line (its centre at 15.75), in place of the straight one.
    const double nr = 0.75;
    std::string narrow = text;
    {
        const std::string end = "        Line2d { 20 15 -5 0 }\n        Line2d { 15 15 0 10 }\n"
                                "        Line2d { 15 25 5 0 }\n        Line2d { 20 25 0 15 }\n";
        const std::size_t at = narrow.find(end);
        ASSERT_NE(at, std::string::npos);
        narrow.replace(at, end.size(),
                       "        Line2d { 20 15 0 4.25 }\n        Line2d { 20 19.25 -4.25 0 }\n"
                       "        Arc2d { 15.75 20 0.75 -1.5707963267948966 -3.141592653589793 }\n"
                       "        Line2d { 15.75 20.75 4.25 0 }\n        Line2d { 20 20.75 0 19.25 }\n");
    }
    // The part of a disc of radius r lying more than d from its centre on
    // one side.
    auto cap = [](double r, double d) {
        return d >= r ? 0.0 : r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
    };
    // The notch's area and its part inside a zone of setback s on the tab:
    // a strip of the straight notch, a triangle of the slanted one, a cap
    // of a half circle's disc short of its centre.
    auto notchArea = [&](const std::string* body) {
        return body == &rounded ? kPi * 25 / 2 : body == &narrow ? 2 * nr * 4.25 + kPi * nr * nr / 2 : 5 * notchWidth;
    };
    auto inZone = [&](const std::string* body, double s) {
        if (body == &rounded) return cap(5, 20 - s);
        if (body == &narrow) return cap(nr, 15 + nr - s);
        return body == &slanted ? 2.5 * std::pow(std::clamp(s - 14, 0.0, 2.0), 2) + notchWidth * std::max(0.0, s - 16)
                                : notchWidth * std::max(0.0, s - notchEnd);
    };
    struct Case {
        const std::string* body;
        double radius;
        int keep;
    };
    // The zone on the tab: the outside kept, the new setback R + t; the
    // positions kept, the old setback and half the allowance's growth.
    const Case cases[] = {{&text, 12, 1},     {&text, 13.5, 1},    {&text, 14, 1},    {&text, 16, 1},
                          {&text, 14, 0},     {&text, 18, 0},      {&rounded, 13.5, 1}, {&rounded, 14, 1},
                          {&slanted, 11.5, 1}, {&slanted, 13.5, 1}, {&slanted, 14, 1}, {&narrow, 13.05, 1},
                          {&narrow, 13.5, 1},  {&rounded, 18, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("inside radius " + Num(c.radius) + (c.keep ? ", the outside kept" : "") +
                     (c.body == &rounded   ? ", the notch's end round"
                      : c.body == &narrow  ? ", the narrow notch's end round"
                      : c.body == &slanted ? ", the notch's end slanted"
                                           : ""));
        const double before = loaded - (notchArea(c.body) - notchWidth * 5);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, *c.body), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), before, 1e-6 * before);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.radius, 1, kPi / 2, k, c.keep, 0, 0, 0, 0), 0) << op.Failure();
        // The positions kept, the zone on the tab reaches half the
        // allowance's growth past the old setback.
        const double ownFlanges = before - width * (allowance(2) - 2 * (2 + t));
        const double expected =
            c.keep ? ownFlanges + width * (allowance(c.radius) - 2 * (c.radius + t)) + inZone(c.body, c.radius + t)
                   : before + inZone(c.body, 2 + t + (allowance(c.radius) - allowance(2)) / 2);
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, expected);
        ExpectReloadedFlat(&part, expected);
        if (c.keep) {
            // The part drawn with the new radius loads to the same flat.
            std::string drawn = *c.body;
            drawn.replace(drawn.find(bend), bend.size(), "Bend { 1.5707963267948966 0 " + Num(c.radius) + " 1 0.4 }");
            PartModel again(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(again, drawn), 0);
            EXPECT_NEAR(FlatArea(again.FlatDb()), expected, 1e-6 * expected);
        }
    }
}

// The 100 x 60 plate's tab (thickness 2, factor 0.4) drawn with a notch in
// its far edge ending in a half circle whose end lies inside the bend zone
// on the tab (the far line R + 2 from the mould line crossing the half
// circle short of its centre): the load lays the strip whole up to its far
// line, the circle's part inside the zone filled, the tab keeping the rest
// of the circle. Saved and reloaded, the strip's straight edge across the
// notch's mouth, whose ends lie on the circle, was taken for the part of a
// hole the bend gave back as one chord and made an arc of the circle
// biting into the strip: the flat short by that cap (1.468 mm2 for the
// notch 10 wide at inside radius 13.5). Rows: the half circle r (centre c
// from the mould line; the notch 2r wide from it to the far edge at 20),
// the inside radius. Areas from the part's own numbers (shapely agrees:
// 6420.693739, 6414.729046, 6458.865068, 6454.238648, 6446.470995).
TEST_F(SheetPartsTest, ATabsNotchEndingInAHalfCircleInsideTheZoneReloadsWithTheStripWhole) {
    const std::string text = DataFile("tab_with_a_notch_in_its_far_edge.3d");
    ASSERT_FALSE(text.empty());
    const std::string notch = "        Line2d { 20 0 0 15 }\n        Line2d { 20 15 -5 0 }\n"
                              "        Line2d { 15 15 0 10 }\n        Line2d { 15 25 5 0 }\n"
                              "        Line2d { 20 25 0 15 }\n";
    const std::string bend = "Bend { 1.5707963267948966 0 2.0 1 0.4 }";
    ASSERT_NE(text.find(notch), std::string::npos);
    ASSERT_NE(text.find(bend), std::string::npos);
    const double t = 2, k = 0.4, width = 40;
    struct Row {
        double r, c, radius;
    } rows[] = {{5, 20, 13.5}, {5, 20, 14}, {0.5, 15.5, 13.2}, {1, 16, 13.2}, {1, 16, 13.7}};
    for (const Row& row : rows) {
        SCOPED_TRACE("half circle r " + Num(row.r) + " at " + Num(row.c) + ", inside radius " + Num(row.radius));
        const double y0 = 20 - row.r, y1 = 20 + row.r, straight = 20 - row.c;
        std::string loop = "        Line2d { 20 0 0 " + Num(y0) + " }\n";
        if (straight > 0) loop += "        Line2d { 20 " + Num(y0) + " " + Num(-straight) + " 0 }\n";
        loop += "        Arc2d { " + Num(row.c) + " 20 " + Num(row.r) + " " + Num(-kPi / 2) + " " + Num(-kPi) + " }\n";
        if (straight > 0) loop += "        Line2d { " + Num(row.c) + " " + Num(y1) + " " + Num(straight) + " 0 }\n";
        loop += "        Line2d { 20 " + Num(y1) + " 0 " + Num(40 - y1) + " }\n";
        std::string drawn = text;
        drawn.replace(drawn.find(notch), notch.size(), loop);
        drawn.replace(drawn.find(bend), bend.size(), "Bend { 1.5707963267948966 0 " + Num(row.radius) + " 1 0.4 }");
        // The flanges less their setbacks over the tab, the strip, and the
        // notch less its cap inside the zone (the disc's part more than
        // d = c - s from its centre, s the far line).
        const double s = row.radius + t, d = row.c - s;
        ASSERT_GT(d, 0);
        ASSERT_LT(d, row.r);
        const double cap = row.r * row.r * std::acos(d / row.r) - d * std::sqrt(row.r * row.r - d * d);
        const double notchArea = 2 * row.r * straight + kPi * row.r * row.r / 2;
        const double expected =
            100 * 60 + 20 * width - notchArea + width * (kPi / 2 * (row.radius + k * t) - 2 * s) + cap;
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, drawn), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected) << "as loaded";
        ExpectReloadedFlat(&part, expected);
        if (HasFailure()) return;
    }
}

namespace {

// The radius and factor of the folded part's bend record id, and the
// angle its child is turned by (signed, as an edit takes it).
void ReadBendRecord(ModelDb* model, std::int32_t id, double* r, double* a, double* na) {
    FlangeHandle h(model, id);
    ASSERT_GT(h.Id(), 0);
    ASSERT_EQ(h.Buffer().Type(), 11);
    h.Buffer().GetBendValues(r, a, na);
    FlangeHandle k(model, static_cast<std::int32_t>(h.Buffer().Child()));
    ASSERT_GT(k.Id(), 0);
    *a = k.Buffer().Angle();
}

}  // namespace

// A long slot of a turned plate (thickness 3) running along a 104 wide
// tab's near line at a slant, bent 90.49 degrees over inside radius 0
// (factor 0.32: setback 3, allowance 1.516): the slot reaches 0.05 past
// the strip's far line, so it runs right across the strip. A hole of the
// tab across its far line meets the slot in the flat. The strip is parted
// by the slot and the tab's hole joins the slot's notch in the tab: one
// opening, their common part taken once (the two taken apart would leave
// 4.8 mm2 less); so with two such holes, and with a further hole of the
// tab meeting one of them only. So is the strip without the tab's hole,
// or with it moved clear of the slot. Shapely's flat of the flanges with each hole at its
// flat place, the meeting ones as their union (arcs at 40000 steps a
// turn); the strip's two parts beside the slot (9.304 and 25.398) and the
// other bend's whole strip (91.374) alike; exported, given its own values
// again, and reloaded.
TEST_F(SheetPartsTest, ARootSlotRunningRightAcrossAStripWhereATabHoleMeetsItIsCutOutWithTheHoleAsOneOpening) {
    const std::string text = DataFile("root_slot_across_a_narrow_strip_meeting_a_tab_hole.3d");
    ASSERT_FALSE(text.empty());
    const std::string hole = "      Loop2d { 1 0\n        Arc2d { 3.9097027406260714 82.96361435361979 2.3711771538421273";
    const std::size_t at = text.find(hole);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find("      }\n", at);
    ASSERT_NE(end, std::string::npos);
    std::string without = text;
    without.erase(at, end + 8 - at);
    std::string moved = text;
    moved.replace(moved.find("3.9097027406260714 82.96361435361979"), 36, "12.0 50.0");
    ASSERT_NE(moved.find("Arc2d { 12.0 50.0 2.3711771538421273"), std::string::npos);
    // More holes of the tab: one more across the far line meeting the slot
    // 63 further along it, and one further into the tab meeting that hole
    // only, which joins the opening through it.
    auto tabHole = [](const char* x, const char* y) {
        return std::string("      Loop2d { 1 0\n        Arc2d { ") + x + " " + y +
               " 2.3711771538421273 0.0 6.283185307179586 }\n      }\n";
    };
    const std::size_t after = end + 8;
    std::string two = text, chain = text;
    two.insert(after, tabHole("3.9097027406260714", "20.0"));
    chain.insert(after, tabHole("3.9097027406260714", "20.0") + tabHole("7.5", "20.0"));
    const struct {
        const char* what;
        const std::string* body;
        double area;
    } cases[] = {
        {"the tab's hole meeting the slot", &text, 16857.930368545},
        {"two holes of the tab meeting the slot", &two, 16845.108681458},
        {"a hole of the tab meeting one that meets the slot", &chain, 16829.889334259},
        {"without the tab's hole", &without, 16870.752065334},
        {"the tab's hole moved clear of the slot", &moved, 16853.088520104},
    };
    const double stripParts[] = {9.303863359684, 25.398273026617, 91.373699784232};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, *c.body), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
        ExpectBendLinesMated(part.FlatDb());
        std::vector<double> parts;
        for (std::int32_t id = 2; id <= static_cast<std::int32_t>(part.FlatDb()->Count(4)); ++id) {
            {
                FlangeHandle h(part.FlatDb(), id);
                if (h.RawId() <= 0 || h.Buffer().Parent() == 0 || h.Buffer().Type() != 11) continue;
            }
            fold_detail::Piece strip;
            ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), id, &strip));
            for (const fold_detail::Sub& sub : strip.subs) {
                fold_detail::Piece one;
                one.subs.push_back(sub);
                parts.push_back(fold_detail::PieceArea(one));
            }
        }
        std::sort(parts.begin(), parts.end());
        ASSERT_EQ(parts.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(parts[i], stripParts[i], 1e-6 * stripParts[i]) << i;
        ExpectExportedArea(&part, c.area);
        {
            // The slot's bend (the tab's, record 4 of the folded part)
            // given its own values again.
            double r = -1, a = 0, na = 0;
            ASSERT_NO_FATAL_FAILURE(ReadBendRecord(part.ModelDb(), 4, &r, &a, &na));
            ASSERT_NEAR(std::fabs(a), 1.5794021964889722, 1e-12);
            ASSERT_NEAR(na, 0.32, 1e-12);
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(4, r, a <= 0 ? 1 : 0, std::fabs(a), na, 0, 0, 0, 0, 0), 0) << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area) << "after its own values";
            EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "") << "after its own values";
            ExpectBendLinesMated(part.FlatDb());
        }
        ExpectReloadedFlat(&part, c.area);
    }
}

// That part's slot bend given other values. Drawn with 73.9 degrees and
// factor 0.48 (setback 2.257, allowance 1.858) the slot crosses the near
// line only and meets the tab's hole across the far line in the strip.
// With the outside kept, from either shape to the other's values: the
// slot keeps its place on the plate and the tab's hole moves on with the
// tab, so that the slot runs right across the 90.49 degree strip, or no
// longer does (it was refused both ways, though the part drawn so loads):
// the flat is the other drawn part's. With the flanges kept where they lie
// in the flat (to the other shape, to larger radii and to a sharper
// angle) the flat keeps its outline and its one opening, and so its area.
// The areas are shapely's flats of the two drawn parts; each edit
// exported, given the values it started with again, and reloaded.
TEST_F(SheetPartsTest, EditsOfAStripARootSlotRunsRightAcrossBuildTheOpeningWhereTheHolesGo) {
    const std::string drawn = DataFile("root_slot_across_a_narrow_strip_meeting_a_tab_hole.3d");
    ASSERT_FALSE(drawn.empty());
    const std::string bend = "Bend { 1.5794021964889722 0 0.0 1 0.32 }";
    const std::size_t at = drawn.find(bend);
    ASSERT_NE(at, std::string::npos);
    std::string sharper = drawn;
    sharper.replace(at, bend.size(), "Bend { 1.2901360772475687 0 0.0 1 0.48 }");
    const double drawnArea = 16857.930368545, sharperArea = 17043.082644932;
    const struct Case {
        const std::string* text;
        double radius, degrees, factor;
        int keep;
        double area;
    } cases[] = {
        {&sharper, 0, 90.49308001251008, 0.32, 1, drawnArea},
        {&drawn, 0, 73.91935222384964, 0.48, 1, sharperArea},
        {&sharper, 0, 90.49308001251008, 0.32, 0, sharperArea},
        {&drawn, 0, 73.91935222384964, 0.48, 0, drawnArea},
        {&drawn, 1, 90, 0.44, 0, drawnArea},
        {&drawn, 2, 90, 0.44, 0, drawnArea},
        {&drawn, 0, 60, 0.32, 0, drawnArea},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.text == &drawn ? "drawn at 90.49 degrees" : "drawn at 73.9 degrees")
                                        << ", to radius " << c.radius << ", " << c.degrees << " degrees, factor "
                                        << c.factor << (c.keep ? ", outside kept" : ", flanges kept in place"));
        const double start = c.text == &drawn ? drawnArea : sharperArea;
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, *c.text), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), start, 1e-6 * start);
        double r = -1, a = 0, na = 0;
        ASSERT_NO_FATAL_FAILURE(ReadBendRecord(part.ModelDb(), 4, &r, &a, &na));
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(4, c.radius, 1, c.degrees * kPi / 180, c.factor, c.keep, 0, 0, 0, 0), 0)
            << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, c.area);
        ExpectReloadedFlat(&part, c.area);
        OperationVisitor back(&part, nullptr);
        ASSERT_EQ(back.ModifyBend(4, r, a <= 0 ? 1 : 0, std::fabs(a), na, c.keep, 0, 0, 0, 0), 0) << back.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), start, 1e-6 * start) << "back to its own values";
        EXPECT_EQ(FlatFault(part.FlatDb(), start), "") << "back to its own values";
        ExpectBendLinesMated(part.FlatDb());
    }
}

namespace {

// The 50 x 40 plate and tab of the two slot-side tests below, drawn as
// `text`: loaded to `area`, its bend made sharp (inside radius 0, 60
// degrees, factor 0.39, the flanges kept) and given its own values again
// (outside radius 2.5, 90 degrees, 0.41), the flat `area` each time with
// its loops closed, records sound, lines mated, exported and reloaded.
void ExpectSharpEditAndBackKeepTheFlat(const std::string& text, double area) {
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    ASSERT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area);
    const int lines = ExpectBendLinesMated(part.FlatDb());
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.ModifyBend(2, 0.0, 1, kPi / 3, 0.39, 0, 0, 0, 0, 0), 0) << op.Failure();
    EXPECT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area);
    EXPECT_EQ(FlatFault(part.FlatDb(), area), "");
    EXPECT_EQ(RecordsFault(part.FlatDb()), "");
    EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
    EXPECT_EQ(SheetPartsTest::StrayFlanges(part.FlatDb()), 0);
    EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
    ExpectExportedArea(&part, area);
    OperationVisitor back(&part, nullptr);
    ASSERT_EQ(back.ModifyBend(2, 2.5, 0, kPi / 2, 0.41, 0, 0, 0, 0, 0), 0) << back.Failure();
    EXPECT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area) << "back to its own values";
    EXPECT_EQ(FlatFault(part.FlatDb(), area), "") << "back to its own values";
    EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak) << "back to its own values";
    ExpectBendLinesMated(part.FlatDb());
    ExpectReloadedFlat(&part, area);
}

}  // namespace

// A plate (50 by 40, 2 thick) with a slot along its edge (straight from 24
// to 29 along it, 2.4 wide with round ends) across the near line of a tab's
// 90 degree bend (outside radius 2.5, factor 0.41: allowance 2.0735, the
// near line 2.5 in from the plate's edge), and a hole of the tab (1.6 round,
// 0.3 past the far line) reaching across it into the strip, where it meets
// the slot's side. The bend made sharp (inside radius 0, 60 degrees, factor
// 0.39: allowance 0.8168) with the flanges kept where they lie in the flat:
// the strip keeps its middle, its new far line 1.0549 in from the plate's
// edge, and the slot's side is drawn a few ten-thousandths short of it or
// past it. That side and the line are one to the coordinate tolerance: the
// cut along the line ends where the slot's round ends touch it, the slot on
// one side and the hole's mouth on the other between them. The edit was
// refused (the cut's pieces held the hole's part beyond the line as
// material on both sides), or made with the hole's mouth cut across and
// loops left open by the gap (the flat 0.009 mm2 short). The flat keeps
// the plate's outline and the opening, so its area (shapely's flat of the
// part); the loops closed, the lines mated, exported, given its own values
// again and reloaded.
TEST_F(SheetPartsTest, AFarLineOnASlotsSideWithinTheToleranceEndsItsCutWhereTheSlotTouchesIt) {
    auto drawn = [](double side) {
        const std::string y0 = Num(side), y1 = Num(side + 2.4), yc = Num(side + 1.2);
        return std::string(R"(Part { 1
  2.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 50 0 }
        Line2d { 50 0 0 40 }
        Line2d { 50 40 -50 0 }
        Line2d { 0 40 0 -40 }
      }
      Loop2d { 1 0
        Line2d { 24 )") + y0 + R"( 5 0 }
        Arc2d { 29 )" + yc + R"( 1.2 -1.5707963267948966 3.141592653589793 }
        Line2d { 29 )" + y1 + R"( -5 0 }
        Arc2d { 24 )" + yc + R"( 1.2 1.5707963267948966 3.141592653589793 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    20 0 -1 0
    1
    Bend { 1.5707963267948966 0 2.5 0 0.41 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 30 0 }
        Line2d { 30 0 0 16 }
        Line2d { 30 16 -30 0 }
        Line2d { 0 16 0 -16 }
      }
      Loop2d { 1 0
        Arc2d { 2.8 6.5 1.6 0 6.283185307179586 }
      }
    }
  }
}
)";
    };
    const struct Case {
        double side;  // the slot's side, in from the plate's edge
        double area;
    } cases[] = {
        {1.0552, 2409.83490132905},
        {1.0558, 2409.833338078724},
        {1.0545, 2409.8367257696596},
        {1.0539, 2409.8382901312357},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("the slot's side " + Num(c.side) + " in from the plate's edge");
        ExpectSharpEditAndBackKeepTheFlat(drawn(c.side), c.area);
        if (HasFailure()) return;
    }
}

// The mirror of the part above: the tab holds the slot (along the bend,
// straight from 4 to 9, 2.4 wide with round ends) across the far line, and
// a hole of the plate (1.6 round at 26.5, 2.7) reaches across the near line
// into the strip, where it meets the slot's side. The same sharp bend with
// the flanges kept puts the new near line 1.8717 in from the plate's edge,
// 1.0549 along the tab, and the slot's side is drawn a few ten-thousandths
// short of it or past it: the near line moves into the strip, and the band
// between the old and the new line is cut off the strip for the plate. The
// cut along the line ends where the slot's round ends touch it; taken at the
// crossings the search projects onto the line, the pieces ended off the
// slot's side by that offset, loops open and the flat up to 0.036 mm2 off,
// reported done. A side 0.005 off the line is a plain edge beside it. Given
// its own values again, the band the plate gives back joins the strip along
// the plate's bend lines only: the slot's sides on the line stay plain
// edges (they were left bend lines naming no partner). The flat keeps the
// plate's outline and the opening, so its area (shapely's flat of the
// part); the loops closed, the records sound, the lines mated, exported,
// given its own values again and reloaded.
TEST_F(SheetPartsTest, ANearLineOnASlotsSideWithinTheToleranceEndsItsCutWhereTheSlotTouchesIt) {
    auto drawn = [](double side) {
        const std::string x0 = Num(side), x1 = Num(side + 2.4), xc = Num(side + 1.2);
        return std::string(R"(Part { 1
  2.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 50 0 }
        Line2d { 50 0 0 40 }
        Line2d { 50 40 -50 0 }
        Line2d { 0 40 0 -40 }
      }
      Loop2d { 1 0
        Arc2d { 26.5 2.7 1.6 0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0 0 0 -1
    20 0 -1 0
    1
    Bend { 1.5707963267948966 0 2.5 0 0.41 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 30 0 }
        Line2d { 30 0 0 16 }
        Line2d { 30 16 -30 0 }
        Line2d { 0 16 0 -16 }
      }
      Loop2d { 1 0
        Line2d { )") + x0 + R"( 9 0 -5 }
        Arc2d { )" + xc + R"( 4 1.2 3.141592653589793 3.141592653589793 }
        Line2d { )" + x1 + R"( 4 0 5 }
        Arc2d { )" + xc + R"( 9 1.2 0 3.141592653589793 }
      }
    }
  }
}
)";
    };
    const struct Case {
        double side;  // the slot's side along the tab, the new near line at 1.05487
        double area;
    } cases[] = {
        {1.0552, 2410.10224241849},    // 0.0003 short of the line, into the tab
        {1.0558, 2410.1006001976057},  // 0.0009 short
        {1.0545, 2410.104158893763},   // 0.0004 past it, into the strip's band
        {1.0539, 2410.1058020585733},  // 0.001 past
        {1.0599, 2410.0893900555675},  // 0.005 short: a plain edge beside the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("the slot's side " + Num(c.side) + " along the tab");
        ExpectSharpEditAndBackKeepTheFlat(drawn(c.side), c.area);
        if (HasFailure()) return;
    }
}

// The loop of a plate hole whose top lies at y top: a slot along the
// plate's bottom edge from x 24 to 29 with round ends of radius r, or a
// round hole of that radius at x 27.
std::string PlateHoleBelowText(bool slot, double r, double top) {
    const double yc = top - r;
    const std::string hole =
        slot ? "        Line2d { 24 " + Num(yc - r) + " 5 0 }\n        Arc2d { 29 " + Num(yc) + " " + Num(r) +
                   " -1.5707963267948966 3.141592653589793 }\n        Line2d { 29 " + Num(top) + " -5 0 }\n        Arc2d { 24 " +
                   Num(yc) + " " + Num(r) + " 1.5707963267948966 3.141592653589793 }\n"
             : "        Arc2d { 27 " + Num(yc) + " " + Num(r) + " 0 6.283185307179586 }\n";
    return "      Loop2d { 1 0\n" + hole + "      }\n";
}

// The text of a 100 x 60 plate 2 thick with a 30 x 16 tab on its bottom
// edge from x 20 to 50, bent by angle at the outside radius with the
// factor given: the plate's further loops, the tab's, and the plate's
// bottom edge (relief slots in it, say) as text of their own.
std::string PlateAndBottomTabText(double angle, double outside, double factor, const std::string& plateLoops,
                                  const std::string& tabLoops = "",
                                  const std::string& bottomEdge = "        Line2d { 0 0 100 0 }\n") {
    return std::string(R"(Part { 1
  2.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
)") + bottomEdge + R"(        Line2d { 100 0 0 60 }
        Line2d { 100 60 -100 0 }
        Line2d { 0 60 0 -60 }
      }
)" + plateLoops + R"(    }
  }
  Flange { 2 1
    0 0 0 -1
    20 0 -1 0
    1
    Bend { )" + Num(angle) + " 0 " + Num(outside) + " 0 " + Num(factor) + R"( }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 30 0 }
        Line2d { 30 0 0 16 }
        Line2d { 30 16 -30 0 }
        Line2d { 0 16 0 -16 }
      }
)" + tabLoops + R"(    }
  }
}
)";
}

// A plate (100 by 60, 2 thick) with a tab over 20..36 of its edge, and a
// slot of the plate along that edge (straight from 24 to 29 along it, 2.4
// wide with round ends) across the near line whose straight side lies a
// few ten-thousandths past the far line, on it, or short of it. Side and
// line are one to the coordinate tolerance: the slot runs right across the
// strip and ends on the far line, the strip parted by it into two pieces
// and the tab's edge along the line running straight along the slot's
// side. The part was refused (a bend line missing its flange: the cuts
// along the far line found a sliver thinner than the tolerance). Up and
// down, outside radius 2.5 (inside 0.5) and 2 (inside 0, a sharp corner),
// factor 0.41: the flat is the plate less the band under the tab past its
// near line, the strip, the tab less its own band and the slot, each from
// the part's numbers; loaded, exported, edited to its own values and
// reloaded.
TEST_F(SheetPartsTest, APlateSlotsSideWithinTheToleranceOfTheFarLineEndsOnIt) {
    const double t = 2, factor = 0.41;
    auto drawn = [&](double angle, double outside, double side) {
        const std::string y0 = Num(side), y1 = Num(side + 2.4), yc = Num(side + 1.2);
        return PlateAndBottomTabText(angle, outside, factor,
                                     "      Loop2d { 1 0\n        Line2d { 24 " + y0 + " 5 0 }\n        Arc2d { 29 " +
                                         yc + " 1.2 -1.5707963267948966 3.141592653589793 }\n        Line2d { 29 " +
                                         y1 + " -5 0 }\n        Arc2d { 24 " + yc +
                                         " 1.2 1.5707963267948966 3.141592653589793 }\n      }\n");
    };
    const double slot = 5 * 2.4 + kPi * 1.2 * 1.2;
    for (double angle : {kPi / 2, -kPi / 2})
        for (double outside : {2.5, 2.0}) {
            // A right angle: the setback is the outside radius.
            const double setback = outside, allowance = kPi / 2 * (outside - t + factor * t);
            const double area = 6000 - 16 * setback + 16 * allowance + 16 * (30 - setback) - slot;
            const double far = setback - allowance;
            for (double past : {0.0008, 0.0, -0.0008}) {
                PartDef def;
                def.t = t;
                def.what = "bend " + Num(angle) + ", outside radius " + Num(outside) + ", the slot's side " +
                           Num(past) + " past the far line";
                Check(def, drawn(angle, outside, far - past), area);
                if (HasFailure()) return;
            }
        }
}

// A plate (100 by 60, 2 thick) with a tab over 20..36 of its edge and a
// hole of the plate lying in its run-on, from a hair off the near line
// (0.0008 or 0.0003 on P's side of it or the strip's) across the strip
// into the tab: a slot along the edge (straight from 24 to 29, round ends)
// whose straight side lies by the line, or a round hole whose cap's end
// does, 0.1 narrower than the setback. Side or end and line are one to the
// coordinate tolerance: P's line is parted where the hole meets it and the
// strip's parts end at the same points. The slot's side a hair on P's
// side left the strip's parts ending where its round ends cross the line,
// P's where the side ends, the lines between them named no partner; a
// hair on the strip's side took a sliver of the strip besides the slot;
// the round hole was refused, or a hair into the strip lost the strip's
// material under it. Up and down, outside radius 2.5 (inside 0.5) and 2
// (inside 0, a sharp corner), factor 0.41: the flat is the plate less the
// band under the tab past its near line, the strip, the tab less its own
// band, less the hole, each from the part's numbers; loaded with every
// bend line mated, exported, edited to its own values and reloaded.
TEST_F(SheetPartsTest, APlateHoleEndingWithinTheToleranceOfTheNearLinePartsBothLinesAtTheSamePoints) {
    const double t = 2, factor = 0.41;
    enum Shape { kSlot, kRound };
    auto drawn = [&](Shape shape, double angle, double outside, double end) {
        const double r = (outside - 0.1) / 2;
        return PlateAndBottomTabText(angle, outside, factor, PlateHoleBelowText(shape == kSlot, r, end));
    };
    for (Shape shape : {kSlot, kRound})
        for (double angle : {kPi / 2, -kPi / 2})
            for (double outside : {2.5, 2.0}) {
                // A right angle: the setback is the outside radius, the near
                // line that far in from the plate's edge.
                const double setback = outside, allowance = kPi / 2 * (outside - t + factor * t);
                const double r = (outside - 0.1) / 2;
                const double hole = (shape == kSlot ? 5 * 2 * r : 0) + kPi * r * r;
                const double area = 6000 - 16 * setback + 16 * allowance + 16 * (30 - setback) - hole;
                for (double past : {0.0008, 0.0003, 0.0, -0.0003, -0.0008}) {
                    PartDef def;
                    def.t = t;
                    def.what = std::string(shape == kSlot ? "the slot's side " : "the round hole's end ") + Num(past) +
                               " past the near line into the plate, bend " + Num(angle) + ", outside radius " +
                               Num(outside);
                    Check(def, drawn(shape, angle, outside, setback + past), area);
                    if (HasFailure()) return;
                }
            }
}

// Where a cut-out of a record of the flat reaches outside that record's
// outline (a point of it more than 1e-7 outside): the record's material
// read from its loops then runs past its outline, and over the record
// beside it. Empty where every cut-out lies within its outline.
std::string CutOutPastItsOutline(ModelDb* flat) {
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
        }
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, id, &piece)) continue;
        for (const fold_detail::Sub& s : piece.subs)
            for (const fold_detail::Loop& c : s.cutouts)
                for (const fold_detail::Edge& e : c)
                    for (double t : {0.0, 0.25, 0.5, 0.75}) {
                        const Point2d q = e.geom.PointAt(t);
                        double off = 1e300;
                        for (const fold_detail::Edge& o : s.outline) off = std::min(off, o.geom.Distance(q));
                        if (off > 1e-7 && !fold_detail::PointInLoop(s.outline, q))
                            return "flange " + std::to_string(id) + ": a cut-out at " + Num(q.x()) + "," +
                                   Num(q.y()) + " lies " + Num(off) + " outside its outline";
                    }
    }
    return "";
}

// The checks of an edited plate, strip and tab (records 1 to 3): the flat's
// area and soundness, no cut-out past its record's outline, every bend line
// mated, each record's area (within `within`: a hole the load brought onto
// a line moves its part in a record by that hair) and the export.
void ExpectEditedPlateStripTab(PartModel* part, double area, const double (&records)[3], double within) {
    EXPECT_NEAR(FlatArea(part->FlatDb()), area, 1e-6 * area);
    EXPECT_EQ(FlatFault(part->FlatDb(), area), "");
    EXPECT_EQ(RecordsFault(part->FlatDb()), "");
    EXPECT_EQ(CutOutPastItsOutline(part->FlatDb()), "");
    ExpectBendLinesMated(part->FlatDb());
    for (std::int32_t id = 1; id <= 3; ++id) {
        fold_detail::Piece laid;
        ASSERT_TRUE(fold_detail::ReadPiece(part->FlatDb(), id, &laid));
        EXPECT_NEAR(fold_detail::PieceArea(laid), records[id - 1], within) << "record " << id;
    }
    ExpectExportedArea(part, area);
}

// A plate (100 by 60, 2 thick) with a tab over 20..36 of its edge and a
// hole of the plate lying in its run-on, laid flat wholly in the strip
// short of the far line, whose back lies a few ten-thousandths past the
// near line into the plate, on it, or short of it: a slot along the edge
// (straight from 24 to 29, 0.8 wide, round ends) whose straight side is
// that back, or a round hole (radius 0.4) whose cap's end is. Back and line
// are one to the coordinate tolerance. Past the line the strip's record
// held the slot where it was drawn, crossing the record's outline, while
// the plate's record kept the sliver of it beyond the line as material:
// the two records overlapped there, the flat read from them too large by
// twice the sliver. Every cut-out lies within its record's outline, and
// the flat is the plate less the band under the tab past its near line,
// the strip, the tab less its own band, less the hole, each from the
// part's numbers. Up and down, outside radius 2.5 and 2, factor 0.41.
TEST_F(SheetPartsTest, APlateHoleInTheStripWhoseBackEndsWithinTheToleranceOfTheNearLineStaysInTheStrip) {
    const double t = 2, factor = 0.41, r = 0.4;
    enum Shape { kSlot, kRound };
    auto drawn = [&](Shape shape, double angle, double outside, double back) {
        return PlateAndBottomTabText(angle, outside, factor, PlateHoleBelowText(shape == kSlot, r, back));
    };
    for (Shape shape : {kSlot, kRound})
        for (double angle : {kPi / 2, -kPi / 2})
            for (double outside : {2.5, 2.0}) {
                // A right angle: the setback is the outside radius, the near
                // line that far in from the plate's edge; the strip, the
                // allowance wide, holds the hole's 0.8.
                const double setback = outside, allowance = kPi / 2 * (outside - t + factor * t);
                const double hole = (shape == kSlot ? 5 * 2 * r : 0) + kPi * r * r;
                const double area = 6000 - 16 * setback + 16 * allowance + 16 * (30 - setback) - hole;
                for (double past : {0.0008, 0.0003, 0.0, -0.0003, -0.0008}) {
                    PartDef def;
                    def.t = t;
                    def.what = std::string(shape == kSlot ? "the slot's back " : "the round hole's back ") + Num(past) +
                               " past the near line into the plate, bend " + Num(angle) + ", outside radius " +
                               Num(outside);
                    const std::string text = drawn(shape, angle, outside, setback + past);
                    Check(def, text, area);
                    PartModel part(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(part, text), 0) << def.what;
                    EXPECT_EQ(CutOutPastItsOutline(part.FlatDb()), "") << def.what;
                    if (HasFailure()) return;
                }
            }
}

// A plate (100 by 60, 2 thick) with a flange on its top edge, a tab 30
// wide between relief slots (1 wide, 6 deep) or one as wide as the edge,
// and a slot of the plate lying in the run-on under it, laid flat wholly
// in the strip short of the far line (10 long, 0.8 wide, round or square
// ends), whose back lies 0.0003 or 0.0008 past the near line into the
// plate, within the tolerance of it. The strip's record held a
// round-ended slot where it was drawn, crossing the record's outline,
// while the plate's record kept the sliver of it beyond the line as
// material: the two records overlapped there. A square-ended one had the
// corners of its back put square onto the line, the slot cut short by the
// sliver. Every cut-out lies within its record's outline, the records'
// cut-outs are the slot's area, and the flat is that of the flanges less
// the slot. Up and down, inside radius 0.5 and 0, factor 0.44.
TEST_F(SheetPartsTest, APlateSlotBesideReliefsOrUnderAFullFlangeWithItsBackJustPastTheNearLineStaysInTheStrip) {
    const double W = 100, H = 60, t = 2, k = 0.44;
    for (bool reliefs : {true, false})
        for (bool round : {true, false})
            for (double radius : {0.5, 0.0})
                for (double angle : {kPi / 2, -kPi / 2})
                    for (double past : {0.0003, 0.0008}) {
                        // A right angle: the near line lies the setback in
                        // from the edge; the strip, the allowance wide (1.38
                        // at least), holds the slot's 0.8.
                        const double setback = radius + t, y0 = H - setback - past, y1 = y0 + 0.8;
                        Hole slot{0, 0, 0, false, {{45, y0}, {55, y0}, {55, y1}, {45, y1}}};
                        if (round) slot.sweeps = {0, kPi, 0, kPi};
                        PartDef p;
                        p.t = t;
                        RootShape root(W, H);
                        if (reliefs) {
                            root.AddNotch(1, 34, 35, 6);
                            root.AddNotch(1, 65, 66, 6);
                        }
                        p.flanges.push_back(Root(root.Outline()));
                        p.flanges[0].holes.push_back(slot);
                        p.flanges.push_back(reliefs ? OnRootEdge(2, 1, W, H, 35, 30, 30, angle, radius, k)
                                                    : OnRootEdge(2, 1, W, H, 0, W, 30, angle, radius, k));
                        p.what = std::string(round ? "a round-ended" : "a square-ended") + " slot whose back lies " +
                                 Num(past) + " past the near line, " +
                                 (reliefs ? "a tab between relief slots" : "a flange as wide as the edge") +
                                 ", inside radius " + Num(radius) + ", bend " + Num(angle);
                        const std::string text = Text(p);
                        Check(p, text, ExpectedArea(p));
                        PartModel part(nullptr, nullptr);
                        ASSERT_EQ(foldtest::LoadPartText(part, text), 0) << p.what;
                        EXPECT_EQ(CutOutPastItsOutline(part.FlatDb()), "") << p.what;
                        // The slot cut whole, not short by the sliver.
                        double cut = 0;
                        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(part.FlatDb()->Count(4)); ++id) {
                            {
                                FlangeHandle h(part.FlatDb(), id);
                                if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
                            }
                            fold_detail::Piece piece;
                            if (!fold_detail::ReadPiece(part.FlatDb(), id, &piece)) continue;
                            for (const fold_detail::Sub& s : piece.subs)
                                for (const fold_detail::Loop& c : s.cutouts) cut += std::fabs(fold_detail::LoopArea(c));
                        }
                        EXPECT_NEAR(cut, HoleArea(slot), 1e-9) << p.what;
                        if (HasFailure()) return;
                    }
}

namespace {

// A 100 x 60 plate (thickness 2) with relief slots (1 wide, 6.25 deep)
// beside a tab 30 long and 16 wide on its bottom edge over 20..36, bent a
// right angle either way at inside radius 0.5 (factor 0.41); a round hole
// of the plate (radius 0.8, at 28) in its run-on, laid flat in the strip
// with its back `past` beyond the near line into the plate (negative:
// short of it), and a hole of the tab across its far line meeting it
// there: round (radius 1) or square (half side 1), its centre laid flat
// 0.5 inside the strip from the far line, at 28.6 along the edge.
PartDef PlateRunOnHoleMeetingTabHole(double sign, double past, bool square) {
    const double W = 100, H = 60, t = 2, k = 0.41, radius = 0.5;
    RootShape root(W, H);
    root.AddNotch(3, 19, 20, 6.25);
    root.AddNotch(3, 36, 37, 6.25);
    PartDef p;
    p.t = t;
    p.flanges.push_back(Root(root.Outline()));
    p.flanges[0].holes.push_back({28, radius + t + past - 0.8, 0.8, false, {}});
    p.flanges.push_back(OnRootEdge(2, 3, W, H, 20, 16, 30, sign * kPi / 2, radius, k));
    // The tab's x runs from its edge on the bend line: laid flat, its
    // setback back from the edge lies on the far line.
    const double x = radius + t - 0.5, y = 28.6 - 20;
    p.flanges[1].holes.push_back(square ? SquareHole(x, y, 1, false) : Hole{x, y, 1, false, {}});
    char what[200];
    std::snprintf(what, sizeof what, "bend %g, the plate hole's back %g past the near line, %s tab hole", sign * 90,
                  past, square ? "a square" : "a round");
    p.what = what;
    return p;
}

}  // namespace

// A plate hole in the strip whose back lies a hair past the near line
// (within the tolerance) meeting a hole of the tab across the far line:
// the two are one opening in the strip, their common part once. The strip
// held them as two overlapping loops, the plate's crossing the strip's
// notch, the common part taken off twice (the flat that much too small,
// reported done). Within the tolerance the
// plate hole is brought onto the line; short of it, it stays. The flat is
// the flanges' less both holes plus their common part: two circles' lens
// (exact), or the circle's share of the square (computed apart, by
// polygon clipping of the two shapes). Brought onto the line, the opening
// touches it at a point (at 28) and parts the strip there: the plate's
// line is parted at that point too, each part of the strip meeting the
// plate along a line of its own, after the load and after the edit alike
// (a stretch of the strip's line was left with no partner, and the edit
// laid one line fewer). Loaded, exported, edited to its own values and
// reloaded.
TEST_F(SheetPartsTest, APlateHoleByTheNearLineMeetingATabHoleAcrossTheFarLineIsOneOpening) {
    const double allowance = kPi / 2 * (0.5 + 0.41 * 2), far = 2.5 - allowance;
    const struct {
        double past, square;  // the plate hole's share of the square
    } cases[] = {{0.0008, 1.0781767150240478},
                 {0.0003, 1.0781767150240478},
                 {0.0, 1.0781767150240478},
                 {-0.0003, 1.0785268773277823}};
    for (bool square : {false, true})
        for (double sign : {1.0, -1.0})
            for (const auto& c : cases) {
                const PartDef def = PlateRunOnHoleMeetingTabHole(sign, c.past, square);
                // The plate hole's centre laid flat, its back on the line
                // where it lies within the tolerance beyond it.
                const double centre = 2.5 + std::min(c.past, 0.0) - 0.8;
                const double common = square ? c.square : LensArea(0.8, 1, std::hypot(0.6, centre - (far + 0.5)));
                const double area = ExpectedArea(def) + common;
                Check(def, Text(def), area);
                if (HasFailure()) return;
            }
}

// A plate (100 by 60, 2 thick) with a tab over 20..36 of its edge, and a
// hole of the plate across the near line whose round cap lies on the
// strip's far line, a few ten-thousandths past it or short of it, or
// 0.0012 off either way: a circle (radius 1.5) or a slot running across
// the strip (radius 1.2, its ends' centres 3 apart), its cap's point at 28
// along the edge. Within the tolerance the cap touches the line at that
// point: the strip is parted there, a piece each side with its stretch of
// both lines, the tab's line parted at the point too. The part was refused
// (a bend line missing its flange: the cut along the far line found a
// sliver thinner than the tolerance). Past the tolerance the hole crosses
// the line and runs right across the strip, parting it as well; short of
// it, it notches the strip, one piece. Up and down, outside radius 2.5
// (inside 0.5) and 2 (inside 0), factor 0.41: the flat is the plate less
// the band under the tab past its near line, the strip, the tab less its
// own band, less the hole, each from the part's numbers; loaded, exported,
// edited to its own values and reloaded.
TEST_F(SheetPartsTest, APlateHolesCapWithinTheToleranceOfTheFarLinePartsTheStripThere) {
    const double t = 2, factor = 0.41;
    enum Shape { kCircle, kSlot };
    auto holeText = [](Shape shape, double end) {
        std::string loop = "      Loop2d { 1 0\n";
        if (shape == kSlot) {
            const std::string y0 = Num(end + 1.2), y1 = Num(end + 4.2);
            for (const std::string& e : {"Arc2d { 28 " + y0 + " 1.2 3.141592653589793 3.141592653589793 }",
                                         "Line2d { 29.2 " + y0 + " 0 3 }", "Arc2d { 28 " + y1 + " 1.2 0 3.141592653589793 }",
                                         "Line2d { 26.8 " + y1 + " 0 -3 }"})
                loop += "        " + e + "\n";
        } else {
            loop += "        Arc2d { 28 " + Num(end + 1.5) + " 1.5 0 6.283185307179586 }\n";
        }
        return loop + "      }\n";
    };
    auto drawn = [&](double angle, double outside, const std::string& hole, const std::string& tabHole = "") {
        return PlateAndBottomTabText(angle, outside, factor, hole, tabHole);
    };
    const struct {
        Shape shape;
        const char* name;
        double area;
    } shapes[] = {
        {kCircle, "a circle", kPi * 1.5 * 1.5},
        {kSlot, "a slot", kPi * 1.2 * 1.2 + 3 * 2.4},
    };
    const struct {
        double past;
        std::size_t pieces;  // of the strip
    } cases[] = {{0.0012, 2}, {0.0008, 2}, {0.0003, 2}, {0, 2}, {-0.0003, 2}, {-0.0008, 2}, {-0.0012, 1}};
    for (const auto& shape : shapes)
        for (double angle : {kPi / 2, -kPi / 2})
            for (double outside : {2.5, 2.0}) {
                // A right angle: the setback is the outside radius.
                const double setback = outside, allowance = kPi / 2 * (outside - t + factor * t);
                const double area = 6000 - 16 * setback + 16 * allowance + 16 * (30 - setback) - shape.area;
                const double far = setback - allowance;
                for (const auto& c : cases) {
                    PartDef def;
                    def.t = t;
                    def.what = std::string(shape.name) + ", bend " + Num(angle) + ", outside radius " +
                               Num(outside) + ", its cap " + Num(c.past) + " past the far line";
                    const std::string text = drawn(angle, outside, holeText(shape.shape, far - c.past));
                    Check(def, text, area);
                    PartModel part(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(part, text), 0) << def.what;
                    fold_detail::Piece strip;
                    ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
                    EXPECT_EQ(strip.subs.size(), c.pieces) << def.what;
                    if (HasFailure()) return;
                }
            }
    // The circle meeting a hole of the tab (radius 2 about 2.2 from the
    // tab's edge, at 28) drawn across its far line and over its run-on past
    // the near line into the plate: the two one opening right across the
    // strip, parting it, cut out of the three flanges, their lens once. The
    // opening was refused as a hole notching the strip it parts. The cap
    // lies inside the tab's hole, so the circle stays where it is drawn: it
    // was moved by the hair onto the far line, the opening then taking
    // that hair times the circle's width more of the plate than the tab's
    // hole gave back (0.0024 mm2 at 0.0008), under the relative measure
    // of the whole flat but not under 1e-4.
    for (double angle : {kPi / 2, -kPi / 2})
        for (double outside : {2.5, 2.0})
            for (double past : {0.0008, 0.0003, 0.0, -0.0003, -0.0008}) {
                const double setback = outside, allowance = kPi / 2 * (outside - t + factor * t);
                const double far = setback - allowance;
                // Laid flat, the tab's hole lies about 2.2 short of the tab's
                // edge, the setback past the far line.
                const double tabCentre = far + setback - 2.2, plateCentre = far - past + 1.5;
                const double area = 6000 - 16 * setback + 16 * allowance + 16 * (30 - setback) - kPi * 1.5 * 1.5 -
                                    kPi * 2 * 2 + LensArea(1.5, 2, plateCentre - tabCentre);
                PartDef def;
                def.t = t;
                def.what = "a circle meeting the tab's hole, bend " + Num(angle) + ", outside radius " + Num(outside) +
                           ", its cap " + Num(past) + " past the far line";
                const std::string text =
                    drawn(angle, outside, holeText(kCircle, far - past),
                          "      Loop2d { 1 0\n        Arc2d { 2.2 8 2 0 6.283185307179586 }\n      }\n");
                Check(def, text, area);
                PartModel part(nullptr, nullptr);
                ASSERT_EQ(foldtest::LoadPartText(part, text), 0) << def.what;
                EXPECT_NEAR(FlatArea(part.FlatDb()), area, 1e-4) << def.what;
                {
                    OperationVisitor op(&part, nullptr);
                    const std::uint32_t id = op.CollectFlatLoops(1, 0, 0, 0);
                    ASSERT_NE(id, 0u) << def.what;
                    EXPECT_NEAR(ExportArea(part.FlatDb(), id), area, 1e-4) << def.what;
                }
                if (HasFailure()) return;
            }
    // Where the drawing is no longer at hand, the circle is read from the
    // plate's notch on the near line: the own-values edit parts the strip
    // and the tab's line at the cap's point all the same.
    for (double angle : {kPi / 2, -kPi / 2})
        for (double past : {0.0008, 0.0, -0.0008}) {
            const double outside = 2.5, allowance = kPi / 2 * (outside - t + factor * t), far = outside - allowance;
            const double area = 6000 - 16 * outside + 16 * allowance + 16 * (30 - outside) - kPi * 1.5 * 1.5;
            SCOPED_TRACE("the drawing cleared, bend " + Num(angle) + ", its cap " + Num(past) + " past the far line");
            PartModel part(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, drawn(angle, outside, holeText(kCircle, far - past))), 0);
            const int lines = ExpectBendLinesMated(part.FlatDb());
            part.DrawnHoles().clear();
            FlangeHandle h(part.ModelDb(), 2);
            ASSERT_EQ(h.Buffer().Type(), 11);
            double r = 0, a = 0, na = 0;
            h.Buffer().GetBendValues(&r, &a, &na);
            a = FlangeHandle(part.ModelDb(), static_cast<std::int32_t>(h.Buffer().Child())).Buffer().Angle();
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, r, a <= 0 ? 1 : 0, std::fabs(a), na, 0, 0, 0, 0, 0), 0) << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area);
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
            fold_detail::Piece strip;
            ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &strip));
            EXPECT_EQ(strip.subs.size(), 2u);
            if (HasFailure()) return;
        }
}

namespace {

// The plate with the tab on its bottom edge (PlateAndBottomTabText, bent
// by angle at outside radius 2.5, factor 0.41), a circle of the plate
// (radius 1.5, at 28) across the near line whose cap lies `past` beyond
// the far line, and, where tabHole, a circle of the tab (radius 1.2 about
// 2.6 from its edge, at 32.5) across the far line, given the outside
// radius 2.5 + dr and the factor 0.41 + dk with the outside not kept: the
// strip's middle line stays, each flange giving up (or taking back) half
// its change of width. The flat keeps its area (the plate, the strip at
// its old width and the tab each from the part's numbers, less the
// holes), no record's cut-out reaches past its outline, and the strip
// holds the band of its new width between the moved lines less the
// holes' parts in it (exact circle segments).
void ExpectEditBesideAPlateHolesCapOnTheFarLine(double angle, double past, bool tabHole, double dr, double dk,
                                                 bool linesWithinTolerance = false) {
    const double t = 2, factor = 0.41, outside = 2.5, r = 1.5, rt = 1.2;
    // Of a circle about height c, the part between heights a < b.
    auto between = [](double c, double radius, double a, double b) {
        auto beyond = [&](double h) {
            h = std::clamp(h, -radius, radius);
            return radius * radius * std::acos(h / radius) - h * std::sqrt(radius * radius - h * h);
        };
        return beyond(a - c) - beyond(b - c);
    };
    // A right angle: the setback is the outside radius.
    const double setback = outside, allowance = kPi / 2 * (outside - t + factor * t), far = setback - allowance;
    const double newAllowance = kPi / 2 * (outside + dr - t + (factor + dk) * t);
    const double half = (newAllowance - allowance) / 2;
    const double nearAt = setback + half, farAt = far - half;
    // The plate's hole at its drawn place; the tab's laid from the far line
    // on, 2.6 in from the tab's edge.
    const double plateCentre = far - past + r, tabCentre = far + setback - 2.6;
    const double holes = kPi * r * r + (tabHole ? kPi * rt * rt : 0);
    const double area = 6000 - 16 * setback + 16 * allowance + 16 * (30 - setback) - holes;
    const double strip = 16 * newAllowance - between(plateCentre, r, farAt, nearAt) -
                         (tabHole ? between(tabCentre, rt, farAt, nearAt) : 0);
    SCOPED_TRACE("bend " + Num(angle) + ", the cap " + Num(past) + " past the far line" +
                 (tabHole ? ", the tab's hole" : "") + ", factor " + Num(factor + dk) + ", outside radius " +
                 Num(outside + dr));
    const std::string text = PlateAndBottomTabText(
        angle, outside, factor,
        "      Loop2d { 1 0\n        Arc2d { 28 " + Num(plateCentre) + " 1.5 0 6.283185307179586 }\n      }\n",
        tabHole ? "      Loop2d { 1 0\n        Arc2d { 2.6 12.5 1.2 0 6.283185307179586 }\n      }\n" : "");
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    ASSERT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area);
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.ModifyBend(2, outside + dr, 0, kPi / 2, factor + dk, 0, 0, 0, 0, 0), 0) << op.Failure();
    EXPECT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area);
    EXPECT_EQ(FlatFault(part.FlatDb(), area), "");
    EXPECT_EQ(CutOutPastItsOutline(part.FlatDb()), "");
    ExpectBendLinesMated(part.FlatDb());
    fold_detail::Piece laid;
    ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &laid));
    // The load brings a cap 0.0003 past the far line onto it: the circle's
    // part in the strip differs by that shift across its chord (under
    // 0.001). Where the lines move by less than the tolerance, each line
    // and the holes brought onto it lie within that move of their exact
    // places: the holes' parts in the strip are known to their widths
    // (under 3) at each of the two lines times it.
    EXPECT_NEAR(fold_detail::PieceArea(laid), strip, 2e-3 + (linesWithinTolerance ? 2 * 3 * std::fabs(half) : 0));
    ExpectExportedArea(&part, area);
}

}  // namespace

// The plate and tab above, the circle's cap 0.0003 past the far line
// (brought onto it by the load) or 0.0012 short of it, with or without a
// hole of the tab (radius 1.2 about 2.6 from its edge, at 32.5) across
// the far line beside it, edited to a new factor (0.01 up or down) with
// the outside radius kept or changed by 0.01, the outside not kept: the
// strip's middle line stays, each flange giving up (or taking back) half
// its change of width. Grown by a few hundredths, the near line's notch
// the circle leaves in the strip ends that little short of the new far
// line, and the line telling the strip's sides at the far cut was looked
// for in steps coarser than that: found through the notch, it left the
// tab's hole whole in the strip and the tab without its part, and the edit
// was refused as a strip that could not be laid along its bend lines. The
// flat keeps its area (the plate, the strip at its old width and the tab
// each from the part's numbers, less the holes); the strip holds the band
// of its new width between the moved lines less the holes' parts in it.
TEST_F(SheetPartsTest, AFactorEditBesideAPlateHolesCapOnTheFarLineKeepsTheTabsHoleAcrossIt) {
    const struct {
        double dk, dr;
    } edits[] = {{0.01, 0}, {-0.01, 0}, {0.01, -0.01}, {-0.01, 0.01}};
    for (double angle : {kPi / 2, -kPi / 2})
        for (double past : {0.0003, -0.0012})
            for (bool tabHole : {false, true})
                for (const auto& e : edits) {
                    ExpectEditBesideAPlateHolesCapOnTheFarLine(angle, past, tabHole, e.dr, e.dk);
                    if (HasFailure()) return;
                }
}

// The plate and tab above, the circle's cap 0.0003 past the far line
// (brought onto it by the load) or 0.0012 short of it, with or without the
// tab's hole across the far line, edited to its own outside radius, a
// hair or a little off it, or to a much smaller or larger one, the factor
// and the outside not kept. Given its own values (or within a few
// thousandths of them) the strip was made with the plate's hole set aside
// and only that hole cut out again: the tab's hole stayed whole in the
// tab, reaching past its far line over the strip, and the strip kept the
// hole's part, the two records holding it both. With the cap 0.0012 short
// of the far line (closer than the far cut could find a line clear of its
// notch) the strip was cut through the notch and the tab's hole stayed
// whole past the tab's outline the same way. The flat keeps its area;
// the strip holds the band of its new width less the holes' parts in it,
// and no record's cut-out reaches past its outline.
TEST_F(SheetPartsTest, ARadiusEditBesideAPlateHolesCapOnTheFarLineLeavesNoRecordsOverlapping) {
    for (double angle : {kPi / 2, -kPi / 2})
        for (double past : {0.0003, -0.0012})
            for (bool tabHole : {false, true})
                for (double dr : {0.0, 0.003, 0.01, -0.003, -0.01, -0.5, 1.0}) {
                    ExpectEditBesideAPlateHolesCapOnTheFarLine(angle, past, tabHole, dr, 0);
                    if (HasFailure()) return;
                }
}

// Two generated parts whose plate hole crosses a relief tab's near line with
// its cap on the tab's far line (exactly, or brought onto it by the load):
// the strip's outline touches itself there, its far line in two parts
// meeting at the cap. Beside the tab a flange as wide as its edge over a
// slot (a), or a round tab and a shallow flange with a hole, the tab a hole
// of its own reaching to its far line (b). A new factor with the outside
// not kept moves both lines by half the allowance's change: the joins that
// lay the strip again closed the hole into the outline, and the cut along
// the new near line found more material than the part has, so the edit was
// refused with no reason. The flat keeps the part's material: the
// expected areas are the flanges' own outlines less their holes, each
// bend's band of the setback off both flanges and the strip of its
// allowance, and the edited strip's band of the new allowance less the
// plate hole's part in it (shapely, arcs in 200000 steps a turn). The sum of
// the records is the exported outline's area: no two records overlap.
TEST_F(SheetPartsTest, AFactorEditOfAReliefTabOverAPlateHoleCappedOnItsFarLine) {
    const struct {
        const char* file;
        double radius;
        int inside;
        double factor, area;
        std::int32_t strip;
        double stripArea;
    } cases[] = {
        {"relief_tab_over_a_plate_hole_capped_on_its_far_line_a.3d", 0.0, 1, 0.4023, 7493.690359292, 2, 25.462840626},
        {"relief_tab_over_a_plate_hole_capped_on_its_far_line_b.3d", 1.75, 0, 0.3923, 7370.866965583, 4, 42.445771905},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = DataFile(c.file);
        ASSERT_FALSE(text.empty());
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(4, c.radius, c.inside, kPi / 2, c.factor, 0, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-6 * c.area);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(CutOutPastItsOutline(part.FlatDb()), "");
        ExpectBendLinesMated(part.FlatDb());
        {
            FlangeHandle h(part.FlatDb(), c.strip);
            ASSERT_GT(h.Id(), 0);
            ASSERT_EQ(h.Buffer().Type(), 11);
            double r = 0, a = 0, k = 0;
            h.Buffer().GetBendValues(&r, &a, &k);
            EXPECT_NEAR(k, c.factor, 1e-12);
        }
        fold_detail::Piece laid;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), c.strip, &laid));
        // The load brings a cap 0.0003 past the far line onto it (b): the
        // hole's part in the strip differs by that shift across its chord.
        EXPECT_NEAR(fold_detail::PieceArea(laid), c.stripArea, 2e-3);
        ExpectExportedArea(&part, c.area);
    }
}

// Two generated parts whose plate cut-out crosses a relief tab's near line
// and ends a hair (0.0008) past its far line, inside a hole of the tab
// drawn across that line: a circle (radius 2.988, bend 90 at 3.5, factor
// 0.31, then edited to inside radius 0.83, the outside not kept) or a slot
// lying along the line whose straight side ends there (a third tab bent
// -90 at inside radius 0, beside two other tabs). The cut-out was moved by
// the hair onto the far line although the tab's hole holds its end there:
// the opening took that hair times the cut-out's width more of the plate
// along its other side than the tab's hole gave back, 0.0030 and 0.0022
// mm2 short. The expected areas are the flanges' own outlines less their
// holes at their flat place, each bend's band of the setback off both
// flanges and the strip of its allowance (shapely, arcs in 200000 steps a
// turn); the edit keeps the strip's middle line, so the flat keeps its
// area.
TEST_F(SheetPartsTest, APlateCutOutEndingInsideATabsHoleAcrossTheFarLineStaysWhereItIsDrawn) {
    const struct {
        const char* file;
        double area;
        bool edit;
    } cases[] = {
        {"relief_tab_over_a_plate_hole_capped_inside_the_tabs_hole.3d", 23302.694391249, true},
        {"relief_tab_over_a_plate_slot_sided_inside_the_tabs_hole.3d", 12495.871474215, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = DataFile(c.file);
        ASSERT_FALSE(text.empty());
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-4);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_EQ(CutOutPastItsOutline(part.FlatDb()), "");
        ExpectBendLinesMated(part.FlatDb());
        {
            OperationVisitor op(&part, nullptr);
            const std::uint32_t id = op.CollectFlatLoops(1, 0, 0, 0);
            ASSERT_NE(id, 0u);
            EXPECT_NEAR(ExportArea(part.FlatDb(), id), c.area, 1e-4);
        }
        if (!c.edit) continue;
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 0.83, 1, kPi / 2, 0.31, 0, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), c.area, 1e-4);
        EXPECT_EQ(FlatFault(part.FlatDb(), c.area), "");
        EXPECT_EQ(CutOutPastItsOutline(part.FlatDb()), "");
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, c.area);
    }
}

// The plate and tab above edited to an outside radius a thousandth or half
// a thousandth off its own, the factor and the outside not kept: each bend
// line moves by under the coordinate tolerance (about 0.0008 or 0.0004),
// the strip's width by up to twice that. The near line beside a tab with
// no relief slots was left where it was while the far line moved by its
// half, the strip narrower than its new width by that half (the flat
// pattern losing it), and the band between the plate's notch and the moved
// far line too thin to tell the strip's sides by: the tab's hole stayed
// whole in the tab, past its outline over the strip, the strip holding its
// part as well. The flat keeps its area; the strip holds the band of its
// new width less the holes' parts in it, and no record's cut-out reaches
// past its outline.
TEST_F(SheetPartsTest, ARadiusEditMovingTheBendLinesByLessThanTheToleranceLeavesNoRecordsOverlapping) {
    for (double angle : {kPi / 2, -kPi / 2})
        for (double past : {0.0003, -0.0012})
            for (bool tabHole : {false, true})
                for (double dr : {0.001, -0.001, 0.0005, -0.0005}) {
                    ExpectEditBesideAPlateHolesCapOnTheFarLine(angle, past, tabHole, dr, 0, true);
                    if (HasFailure()) return;
                }
    // A plate (181 by 54, 3 thick) with a tab (a trapezoid 29.25 long) bent
    // up at inside radius 1.25, factor 0.34, a plate hole (radius 2.518)
    // across the near line whose cap ends 0.0003 past the far line, and a
    // tab hole (radius 3.087) across the far line; edited to inside radius
    // 1.249 or 1.251. The records overlapped by the tab hole's part in the
    // strip (5.3 mm2). Expected areas worked out with polygon clipping from
    // the flanges, their setback and allowance: the flat keeps its area,
    // the strip is its band of the new allowance (pi/2 * (r + 0.34 * 3))
    // less the two holes' parts, known to the holes' widths (under 6.2)
    // times the lines' offset from their exact places (under 0.0008).
    const std::string text = R"(Part { 1
  3.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { -13.917102681563307 -37.63688476356931 181.0 0.0 }
        Line2d { 167.0828973184367 -37.63688476356931 0.0 54.0 }
        Line2d { 167.0828973184367 16.363115236430687 -181.0 0.0 }
        Line2d { -13.917102681563307 16.363115236430687 0.0 -54.0 }
      }
      Loop2d { 1 0
        Arc2d { 163.8798897116081 -7.7220755386587 2.518415268653019 0.0 6.283185307179586 }
      }
      Loop2d { 1 0
        Arc2d { 76.5828973184367 -10.636884763569313 3.4226375143473167 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    167.0828973184367 -24.30221689082949 -0.0 -1.0
    1
    Bend { 1.5707963267948966 0 4.25 0 0.34 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 6.249999999999999 0.0 }
        Line2d { 6.249999999999999 0.0 22.965429084955353 2.8485385324615105 }
        Line2d { 29.215429084955353 2.8485385324615105 0.0 24.07281507647058 }
        Line2d { 29.215429084955353 26.92135360893209 -22.965429084955353 2.3316269515665162 }
        Line2d { 6.249999999999999 29.252980560498607 -6.249999999999999 0.0 }
        Line2d { 0.0 29.252980560498607 0.0 -29.252980560498607 }
      }
      Loop2d { 1 0
        Arc2d { 5.890666871618301 6.744011163051111 3.0870005766726565 0.0 6.283185307179586 }
      }
    }
  }
}
)";
    const double area = 10338.149013284;
    const struct {
        double inside, strip;
    } edits[] = {{1.249, 83.850600117}, {1.251, 83.927060048}};
    for (const auto& e : edits) {
        SCOPED_TRACE("inside radius " + Num(e.inside));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, e.inside, 1, kPi / 2, 0.34, 0, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area);
        EXPECT_EQ(FlatFault(part.FlatDb(), area), "");
        EXPECT_EQ(CutOutPastItsOutline(part.FlatDb()), "");
        ExpectBendLinesMated(part.FlatDb());
        fold_detail::Piece laid;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 2, &laid));
        EXPECT_NEAR(fold_detail::PieceArea(laid), e.strip, 5e-3);
        ExpectExportedArea(&part, area);
    }
}

// A plate (100 by 60, 2 thick) with a tab over 20..36 of its edge, with or
// without relief slots (1 wide, 6.25 deep) beside it, and a hole of the
// plate lying wholly in its run-on under the strip whose round end lies on
// the strip's far line, a few ten-thousandths past it or short of it, or
// 0.0012 short: a circle (radius 0.5) or a slot running across the strip
// (radius 0.4, its ends' centres 0.4 apart). Within the tolerance the end
// touches the line at a point: the hole is cut out of the strip whole, no
// sliver of the strip beside it and no nick of the tab. The part was
// refused, and beside relief slots the hole was lost (the flat a hole's
// area too large), 0.0012 short of the line too. Up and down, outside radius 2.5
// (inside 0.5) and 2 (inside 0), factor 0.41: the flat is the plate less
// the relief slots and the band under the tab past its near line, the
// strip, the tab less its own band, less the hole, each from the part's
// numbers; loaded, exported, edited to its own values and reloaded.
TEST_F(SheetPartsTest, APlateRunOnHolesRoundEndWithinTheToleranceOfTheFarLineTouchesIt) {
    const double t = 2, factor = 0.41, deep = 6.25;
    enum Shape { kCircle, kSlot };
    auto holeText = [](Shape shape, double end) {
        std::string loop = "      Loop2d { 1 0\n";
        if (shape == kSlot) {
            const std::string y0 = Num(end + 0.4), y1 = Num(end + 0.8);
            for (const std::string& e : {"Arc2d { 28 " + y0 + " 0.4 3.141592653589793 3.141592653589793 }",
                                         "Line2d { 28.4 " + y0 + " 0 0.4 }", "Arc2d { 28 " + y1 + " 0.4 0 3.141592653589793 }",
                                         "Line2d { 27.6 " + y1 + " 0 -0.4 }"})
                loop += "        " + e + "\n";
        } else {
            loop += "        Arc2d { 28 " + Num(end + 0.5) + " 0.5 0 6.283185307179586 }\n";
        }
        return loop + "      }\n";
    };
    auto drawn = [&](double angle, double outside, bool relief, const std::string& hole) {
        const std::string d = Num(deep), nd = Num(-deep);
        std::string edge = "        Line2d { 0 0 100 0 }\n";
        if (relief) {
            // The plate's edge with a slot each side of the tab.
            edge.clear();
            for (const std::string& l : {std::string("0 0 19 0"), "19 0 0 " + d, "19 " + d + " 1 0", "20 " + d + " 0 " + nd,
                                         std::string("20 0 16 0"), "36 0 0 " + d, "36 " + d + " 1 0",
                                         "37 " + d + " 0 " + nd, std::string("37 0 63 0")})
                edge += "        Line2d { " + l + " }\n";
        }
        return PlateAndBottomTabText(angle, outside, factor, hole, "", edge);
    };
    const struct {
        Shape shape;
        const char* name;
        double area;
    } shapes[] = {
        {kCircle, "a circle", kPi * 0.5 * 0.5},
        {kSlot, "a slot", kPi * 0.4 * 0.4 + 0.8 * 0.4},
    };
    for (const auto& shape : shapes)
        for (bool relief : {true, false})
            for (double angle : {kPi / 2, -kPi / 2})
                for (double outside : {2.5, 2.0}) {
                    // A right angle: the setback is the outside radius.
                    const double setback = outside, allowance = kPi / 2 * (outside - t + factor * t);
                    const double area = 6000 - (relief ? 2 * deep : 0) - 16 * setback + 16 * allowance +
                                        16 * (30 - setback) - shape.area;
                    const double far = setback - allowance;
                    for (double past : {0.0008, 0.0003, 0.0, -0.0008, -0.0012}) {
                        PartDef def;
                        def.t = t;
                        def.what = std::string(shape.name) + (relief ? ", relief slots" : "") + ", bend " +
                                   Num(angle) + ", outside radius " + Num(outside) + ", its end " + Num(past) +
                                   " past the far line";
                        Check(def, drawn(angle, outside, relief, holeText(shape.shape, far - past)), area);
                        if (HasFailure()) return;
                    }
                }
    // A plate hole across the near line (radius 1.2) whose cap reaches the
    // far line within a hair, beside relief slots: its part under the strip
    // could not be opened onto the strip there, and the strip's material
    // was left filling it (the flat a part of the hole too large, reported
    // done), then refused. The cap touches the line at a point: the strip
    // is parted there, the flat the plate less the relief slots and the
    // hole, the band under the tab, the strip and the tab.
    for (double angle : {kPi / 2, -kPi / 2})
        for (double past : {0.0003, 0.0, -0.0003}) {
            const double outside = 2.5, allowance = kPi / 2 * (outside - t + factor * t), far = outside - allowance;
            const std::string hole =
                "      Loop2d { 1 0\n        Arc2d { 28 " + Num(far - past + 1.2) + " 1.2 0 6.283185307179586 }\n      }\n";
            PartDef def;
            def.t = t;
            def.what = "a hole across the near line, bend " + Num(angle) + ", its cap " + Num(past) +
                       " past the far line";
            const double area = 6000 - 2 * deep - 16 * outside + 16 * allowance + 16 * (30 - outside) - kPi * 1.2 * 1.2;
            Check(def, drawn(angle, outside, true, hole), area);
            if (HasFailure()) return;
        }
}

// A plate (100 by 60, 2 thick) with a tab over 20..36 of its edge and a
// slot of the plate lying wholly in its run-on under the strip, along the
// edge (straight from 24 to 29, 1 wide with round ends), whose straight
// side lies on the far line or a few ten-thousandths either side of it.
// Side and line are one to the coordinate tolerance: the slot's side is a
// stretch of the far line, the strip and the tab's line parted along it.
// Three bend lines were left naming no partner. Up and down, outside
// radius 2.5 (inside 0.5) and 2 (inside 0, a sharp corner), factor 0.41:
// the flat is the plate less the band under the tab past its near line,
// the strip, the tab less its own band, less the slot, each from the
// part's numbers; loaded with every bend line mated, exported, edited to
// its own values and reloaded.
TEST_F(SheetPartsTest, APlateSlotInTheRunOnWhoseSideLiesOnTheFarLineMatesEveryBendLine) {
    const double t = 2, factor = 0.41, r = 0.5;
    const double slot = 5 * 2 * r + kPi * r * r;
    for (double angle : {kPi / 2, -kPi / 2})
        for (double outside : {2.5, 2.0}) {
            // A right angle: the setback is the outside radius.
            const double setback = outside, allowance = kPi / 2 * (outside - t + factor * t);
            const double area = 6000 - 16 * setback + 16 * allowance + 16 * (30 - setback) - slot;
            const double far = setback - allowance;
            for (double past : {0.0008, 0.0003, 0.0, -0.0003, -0.0008}) {
                PartDef def;
                def.t = t;
                def.what = "bend " + Num(angle) + ", outside radius " + Num(outside) + ", the slot's side " +
                           Num(past) + " past the far line";
                Check(def, PlateAndBottomTabText(angle, outside, factor, PlateHoleBelowText(true, r, far - past + 2 * r)),
                      area);
                if (HasFailure()) return;
            }
        }
}

// The plate, tab and slot above (the slot's side on the far line, 0.0003
// either side of it or exactly), with or without a hole of the tab (radius
// 1.2 about 2.6 from its edge, at 32.5) across the far line beside it, bent
// up or down at outside radius 2.5, factor 0.41, edited to another factor
// alone or to an outside radius 1 larger or 0.3 smaller, with the outside
// kept or not. The strip was refused by name: joined and cut along its new
// lines, the slot would have been carried off its place on the plate. The
// strip is laid whole and the slot cut out again at its place, which the
// plate's side of the strip does not move: within the strip, across the
// new far line into the tab, or clear of both lines; the tab's hole moves
// with the tab. The outside kept, each flange's setback grows by
// the change of radius (a right angle); not kept, the strip's middle line
// stays, each flange giving up (or taking back) half the strip's change of
// width. Each record holds its flange's material between the new lines
// less its part of the slot (the part's own numbers): no two records
// overlap, every bend line is mated and the export is the flat.
TEST_F(SheetPartsTest, AChangeOfAStripHoldingAPlateSlotOnItsFarLineCutsTheSlotAtItsPlace) {
    const double t = 2, factor = 0.41, r = 0.5, outside = 2.5, rt = 1.2;
    // Of a circle about height c, the part between heights a < b.
    auto between = [](double c, double radius, double a, double b) {
        auto beyond = [&](double h) {
            h = std::clamp(h, -radius, radius);
            return radius * radius * std::acos(h / radius) - h * std::sqrt(radius * radius - h * h);
        };
        return beyond(a - c) - beyond(b - c);
    };
    // The slot (straight from 24 to 29, 2r wide, round ends) from height
    // y0 up: its part between heights a < b.
    auto slotBetween = [&](double y0, double a, double b) {
        return 5 * std::max(0.0, std::min(b, y0 + 2 * r) - std::max(a, y0)) + between(y0 + r, r, a, b);
    };
    const double slot = 5 * 2 * r + kPi * r * r;
    const std::string tabCircle = "      Loop2d { 1 0\n        Arc2d { 2.6 12.5 1.2 0 6.283185307179586 }\n      }\n";
    const struct {
        const char* name;
        double dk, dr;
    } edits[] = {
        {"a factor 0.0123 up", 0.0123, 0}, {"a factor 0.05 down", -0.05, 0}, {"an outside radius 1 up", 0, 1},
        {"an outside radius 0.3 down", 0, -0.3}};
    for (double angle : {kPi / 2, -kPi / 2})
        for (double past : {0.0003, 0.0, -0.0003})
            for (bool tabHole : {false, true})
                for (const auto& e : edits)
                    for (int keep : {0, 1}) {
                        // A right angle: the setback is the outside radius.
                        const double setback = outside, allowance = kPi / 2 * (outside - t + factor * t);
                        const double far = setback - allowance, y0 = far - past;
                        const double newAllowance = kPi / 2 * (outside + e.dr - t + (factor + e.dk) * t);
                        const double grow = keep ? e.dr : (newAllowance - allowance) / 2;
                        const double nearAt = setback + grow, farAt = nearAt - newAllowance;
                        // The tab's hole lies 2.6 - the tab's setback past the
                        // far line.
                        const double tabCentre = farAt + setback + grow - 2.6, inTab = tabHole ? kPi * rt * rt : 0;
                        const double inStrip = tabHole ? between(tabCentre, rt, farAt, nearAt) : 0;
                        const double plate = 6000 - 16 * nearAt - slotBetween(y0, nearAt, 60);
                        const double strip = 16 * newAllowance - slotBetween(y0, farAt, nearAt) - inStrip;
                        const double tab =
                            16 * (30 - setback - grow) - slotBetween(y0, -100, farAt) - (inTab - inStrip);
                        const double area = plate + strip + tab;
                        SCOPED_TRACE(std::string(e.name) + (keep ? ", the outside kept" : "") + ", bend " + Num(angle) +
                                     ", the slot's side " + Num(past) + " past the far line" +
                                     (tabHole ? ", the tab's hole" : ""));
                        ASSERT_NEAR(area,
                                    6000 - 16 * (setback + grow) + 16 * newAllowance + 16 * (30 - setback - grow) -
                                        slot - inTab,
                                    1e-9);
                        PartModel part(nullptr, nullptr);
                        ASSERT_EQ(foldtest::LoadPartText(
                                      part, PlateAndBottomTabText(angle, outside, factor,
                                                                  PlateHoleBelowText(true, r, y0 + 2 * r),
                                                                  tabHole ? tabCircle : "")),
                                  0);
                        OperationVisitor op(&part, nullptr);
                        ASSERT_EQ(op.ModifyBend(2, outside + e.dr, 0, kPi / 2, factor + e.dk, keep, 0, 0, 0, 0), 0)
                            << op.Failure();
                        // The load brings a side 0.0003 past the far line onto
                        // it: the slot's part in a record differs by that shift
                        // along its 6 (under 0.002).
                        ExpectEditedPlateStripTab(&part, area, {plate, strip, tab}, 2e-3);
                        if (HasFailure()) return;
                    }
}

// A plate (100 by 60, 2 thick) with a tab over 20..36 of its edge, a slot
// of the plate along the edge (straight from 24 to 29, 2.4 wide with round
// ends) across the near line whose straight side lies a few
// ten-thousandths either side of the far line, and a hole of the tab
// (radius 2, at 28 along the edge) across its far line whose back lies a
// few ten-thousandths either side of the near line, inside the slot. Laid
// flat the two meet in the strip, one opening right across it: the strip
// parted, the slot's side brought onto the far line and the tab's edge
// running along it up to the circle, the tab notched by the circle. Some
// of these were refused as a hole parting the strip. Up and down, outside
// radius 2.5 (inside 0.5) and 2 (inside 0, a sharp corner), factor 0.41:
// the flat is the plate less the band under the tab past its near line,
// the strip, the tab less its own band, less the slot on the line and the
// circle at its flat place less their lens (shapely).
TEST_F(SheetPartsTest, APlateSlotOnTheFarLineMeetingATabHoleOnTheNearLineIsOneOpening) {
    const double t = 2, factor = 0.41, r = 1.2;
    const double slot = 5 * 2 * r + kPi * r * r, circle = kPi * 2 * 2;
    const struct {
        double outside, back, lens;  // the lens of slot and circle (shapely)
    } lenses[] = {
        {2.5, -0.0008, 6.421476840}, {2.5, -0.0003, 6.423455442}, {2.5, 0.0003, 6.425829807},
        {2.5, 0.0008, 6.427808478},  {2.0, -0.0008, 3.415041528}, {2.0, -0.0003, 3.416849476},
        {2.0, 0.0003, 3.419019267},  {2.0, 0.0008, 3.420827637},
    };
    for (double angle : {kPi / 2, -kPi / 2})
        for (const auto& c : lenses) {
            // A right angle: the setback is the outside radius.
            const double setback = c.outside, allowance = kPi / 2 * (c.outside - t + factor * t);
            const double far = setback - allowance;
            const double area = 6000 - 16 * setback + 16 * allowance + 16 * (30 - setback) - slot - circle + c.lens;
            // Laid flat, the tab's own band (the setback deep) and the strip
            // lie before its edge: the back is the allowance short of the
            // band's end.
            const std::string tabHole = "      Loop2d { 1 0\n        Arc2d { " + Num(setback - allowance - c.back + 2) +
                                        " 8 2 0 6.283185307179586 }\n      }\n";
            for (double past : {0.0008, 0.0003, -0.0003, -0.0008}) {
                PartDef def;
                def.t = t;
                def.what = "bend " + Num(angle) + ", outside radius " + Num(c.outside) + ", the slot's side " +
                           Num(past) + " past the far line, the circle's back " + Num(c.back) + " past the near line";
                Check(def,
                      PlateAndBottomTabText(angle, c.outside, factor, PlateHoleBelowText(true, r, far - past + 2 * r),
                                            tabHole),
                      area);
                if (HasFailure()) return;
            }
        }
}

// Holes of the root and the tab across the strip's two lines lying one
// beyond the other across it, a few hundredths or thousandths apart: only
// lines parallel to the bend lines in that narrow gap run clear of both,
// and the steps the band's cut looks for one at stepped over it. The strip
// is cut there on the records and the band joined to it: one strip, its
// area the strip's less the holes' segments in it (the part's own numbers,
// shapely alike), its sides one straight element each from bend line to
// bend line, the flat the flanges' less both holes through the export and
// a reload. Round and square, both signs, gaps down to twice the
// tolerance.
TEST_F(SheetPartsTest, HolesOfBothEdgesAHairApartAcrossTheStripAreSharedOnTheRecords) {
    struct Case {
        HolesPair pair;
        double gap;    // between the holes across the strip
        double strip;  // the strip's area (shapely)
    } cases[] = {
        {{3, 1, 60, 3, 0, 2.5, 2.5, 0.5, false, false, false}, 0.02, 338.29980912983086},
        {{3, -1, 60, 3, 0, 2.5, 2.5, -0.5, false, true, true}, 0.0025, 338.1968141050378},
        {{3, 1, 30, 2.5, 0, 2.5, 2.4, 0.3, true, false, true}, 0.01, 152.41724369910497},
        {{2, -1, 30, 2.5, 0, 2, 2.2, 0, true, true, false}, 0.0022, 115.30833552923255},
    };
    for (const Case& row : cases) {
        HolesPair c = row.pair;
        const double ba = kPi / 2 * (c.radius + 0.44 * 2);
        c.nearReach = ba - c.farReach - row.gap;
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c, &overlap);
        ASSERT_EQ(overlap, 0) << def.what;
        Check(def, Text(def), ExpectedArea(def));
        SCOPED_TRACE(def.what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        const std::vector<double> areas = StripPieceAreasWithWholeSides(part.FlatDb(), ba, 2);
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_NEAR(areas[0], row.strip, 1e-6 * row.strip);
        if (HasFailure()) return;
    }
}

// A generated part: a plate slot across a tab's near line (1.5 thick,
// inside radius 0.5, bent -100.1 degrees, factor 0.28) whose straight side
// lies on the far line, met beside its rounded end by a hole of the tab
// across that line. The cap touches the far line at a tangent, and the
// tab's circle crosses the cap 0.00006 off the line. The bend given its
// own values was refused: cut along the lines again, the strip's part
// beside the slot went to the tab, its line against the plate's with no
// strip between. The edit keeps the load's flat: the flanges less the
// holes (shapely, 14439.335615), every loop closed, each bend line lying on
// its partner, and the export the same.
TEST_F(SheetPartsTest, APlateSlotAlongTheFarLineMetByATabHoleTakesItsOwnValuesAgain) {
    const std::string text = R"(Part { 1
  1.5
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 23.05039864407368 -8.470154694405785 104.39291616809963 0.0 }
        Line2d { 127.44331481217331 -8.470154694405785 5.607083831900368 5.6070838319003675 }
        Line2d { 133.05039864407368 -2.8630708625054178 0.0 103.75589452797817 }
        Line2d { 133.05039864407368 100.89282366547275 -4.637021640121475 4.637021640121475 }
        Line2d { 128.4133770039522 105.52984530559422 -93.38008788740056 0.0 }
        Line2d { 35.03328911655164 105.52984530559422 -11.982890472477962 -11.982890472477976 }
        Line2d { 23.05039864407368 93.54695483311625 0.0 -102.01710952752202 }
      }
      Loop2d { 1 0
        Line2d { 23.442929870873613 45.287337037625896 0.0 -15.633572874319341 }
        Arc2d { 25.269651119395096 29.653764163306555 1.8267212485214817 -3.141592653589793 3.141592653589793 }
        Line2d { 27.09637236791658 29.653764163306555 0.0 15.633572874319341 }
        Arc2d { 25.269651119395096 45.287337037625896 1.8267212485214817 0.0 3.141592653589793 }
      }
      Loop2d { 1 0
        Arc2d { 86.15593935842455 55.099441265494356 8.767969267120105 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    23.05039864407368 71.53065573958361 -0.0 1.0
    1
    Bend { -1.7472486665218112 0 0.5 1 0.28 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 46.43689634845575 0.0 }
        Line2d { 46.43689634845575 0.0 0.0 51.76428684009534 }
        Line2d { 46.43689634845575 51.76428684009534 -46.43689634845575 0.0 }
        Line2d { 0.0 51.76428684009534 0.0 -51.76428684009534 }
      }
      Loop2d { 1 0
        Arc2d { 4.199684933955582 28.690460397982495 3.301200298019826 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 3 1
    0.0 0.0 0.0 -1.0
    23.05039864407368 9.53024290039076 -0.0 1.0
    1
    Bend { 1.5707963267948966 0 1.25 1 0.28 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 10.885227586442031 0.0 }
        Line2d { 10.885227586442031 0.0 0.0 7.151167930724839 }
        Line2d { 10.885227586442031 7.151167930724839 -10.885227586442031 0.0 }
        Line2d { 0.0 7.151167930724839 0.0 -7.151167930724839 }
      }
    }
  }
}
)";
    const double expected = 14439.335615;
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.ModifyBend(4, 0.5, 1, 100.1099743515608 * kPi / 180, 0.28, 0, 0, 0, 0, 0), 0) << op.Failure();
    EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
    EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
    EXPECT_EQ(RecordsFault(part.FlatDb()), "");
    ExpectBendLinesMated(part.FlatDb());
    ExpectExportedArea(&part, expected);
}

// A generated part: a tab over a root slot across its near line and with a
// round hole of its own across its far line, the hole's circle crossing
// the slot's straight far edge and again on the slot's rounded end just
// past that edge's end, so that their common chord runs aslant the bend
// lines and leaves the strip through the far line. Sampling the slot's
// rounded end as chords put a point of the tab's circle just inside it on
// the strip's material, and the share along the chord was declined for
// it. The strip is cut along the chord and joined on the records: the
// flat the flanges' less both holes (shapely, extrapolated to the true
// circles), through an edit, the export and a reload, and the strip's two
// pieces each of shapely's area with its sides one straight element each.
TEST_F(SheetPartsTest, AHoleMeetingARootSlotJustPastItsStraightEdgesEndIsSharedAlongTheSlantChord) {
    const std::string text = R"(Part { 1
  1.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 28.918182954705046 -28.607814721904624 126.95158130891225 0.0 }
        Line2d { 155.8697642636173 -28.607814721904624 16.04841869108776 16.04841869108774 }
        Line2d { 171.91818295470506 -12.559396030816885 0.0 66.95158130891227 }
        Line2d { 171.91818295470506 54.392185278095376 -30.868405950953047 0.0 }
        Line2d { 141.049777003752 54.392185278095376 0.0 -5.5 }
        Line2d { 141.049777003752 48.892185278095376 -1.5 0.0 }
        Line2d { 139.549777003752 48.892185278095376 0.0 5.5 }
        Line2d { 139.549777003752 54.392185278095376 -30.973797875269526 0.0 }
        Line2d { 108.57597912848249 54.392185278095376 0.0 -5.5 }
        Line2d { 108.57597912848249 48.892185278095376 -1.5 0.0 }
        Line2d { 107.07597912848249 48.892185278095376 0.0 5.5 }
        Line2d { 107.07597912848249 54.392185278095376 -64.25310837731539 0.0 }
        Line2d { 42.8228707511671 54.392185278095376 -13.904687796462056 -13.904687796462056 }
        Line2d { 28.918182954705046 40.48749748163332 0.0 -69.09531220353794 }
      }
      Loop2d { 1 0
        Line2d { 134.46565561858682 53.968174990949905 -11.12408214092386 0.0 }
        Arc2d { 123.34157347766296 51.20642085831243 2.761754132637476 1.5707963267948966 3.141592653589793 }
        Line2d { 123.34157347766296 48.44466672567495 11.12408214092386 0.0 }
        Arc2d { 134.46565561858682 51.20642085831243 2.761754132637476 4.71238898038469 3.141592653589793 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    139.549777003752 54.392185278095376 1.0 -0.0
    1
    Bend { 1.5707963267948966 0 2.0 0 0.43 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 4.0 0.0 }
        Line2d { 4.0 0.0 18.38391233558956 0.9022995463809961 }
        Line2d { 22.38391233558956 0.9022995463809961 0.0 26.123642645871616 }
        Line2d { 22.38391233558956 27.02594219225261 -18.38391233558956 3.9478556830169076 }
        Line2d { 4.0 30.97379787526952 -4.0 0.0 }
        Line2d { 0.0 30.97379787526952 0.0 -30.97379787526952 }
      }
      Loop2d { 1 0
        Arc2d { 2.9664291179553235 5.896058115053591 2.465456066259219 0.0 6.283185307179586 }
      }
    }
  }
}
)";
    PartDef def;
    def.t = 1.0;
    def.what = "a tab hole meeting a root slot's rounded end just past its straight edge";
    Check(def, text, 12119.0274576);
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    EXPECT_EQ(RecordsFault(part.FlatDb()), "");
    // The outside radius 2 less the thickness, the factor 0.43.
    const std::vector<double> areas = StripPieceAreasWithWholeSides(part.FlatDb(), kPi / 2 * (1 + 0.43), 1);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NEAR(areas[0], 7.696093624, 1e-6 * 7.696093624);
    EXPECT_NEAR(areas[1], 35.864457597, 1e-6 * 35.864457597);
}

// A strip laid anew between a plate's hole across its near line and the
// tab's own across its far line, the tab moving off further than the two
// holes' parts overlap across it (a larger factor, the lines where they
// were; a larger radius and factor, the lines moving into the flanges; a
// smaller radius and a larger factor, the lines moving into the strip): a
// line across the new strip runs clear of both, and the strip is made from
// its two pieces on either side of the holes' parts (with the flanges'
// bands up to lines moved into them). The flat is that of the part drawn with the new values
// (the flanges' own numbers; where the lines stay, the loaded flat longer
// by the growth over the strip's 40 mm), its records whole, the plate's
// elements those it had where its line stays, through the export and a
// save and reload, and an edit back gives the loaded flat again.
TEST_F(SheetPartsTest, AStripGrowingPastTheOverlapOfItsEdgesHolePartsIsMadeOfItsTwoPieces) {
    const double R0 = 2, k0 = 0.44, t = 2, r = 2.5, w = 40;
    auto def = [](double R, double k) { return PlateAndTabHolesAcrossBothLines(R, k); };
    auto ba = [&](double R, double k) { return kPi / 2 * (R + k * t); };
    // Each hole is centred on its line: its part reaches r into the strip.
    const double overlap = 2 * r - ba(R0, k0);
    ASSERT_GT(overlap, 0);
    struct Case {
        double radius, factor;
    };
    const Case cases[] = {{R0, 0.62}, {R0, 0.8}, {R0, 1.0}, {2.5, 1.0}, {2.25, 0.9}, {1.5, 1.0}};
    for (const Case& c : cases) {
        // The outside kept, each line moves by the change of the outside
        // setback (R + t at a right angle): the tab moves by the growth
        // less both moves.
        const double growth = ba(c.radius, c.factor) - ba(R0, k0), move = growth - 2 * (c.radius - R0);
        ASSERT_GT(move, overlap);
        const bool linesStay = c.radius == R0;
        SCOPED_TRACE(def(c.radius, c.factor).what);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def(R0, k0))), 0);
        const double loaded = ExpectedArea(def(R0, k0)), expected = ExpectedArea(def(c.radius, c.factor));
        ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        const std::vector<std::int32_t> plate = ElementIds(part.FlatDb(), 1);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.radius, 1, kPi / 2, c.factor, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        if (linesStay) {
            EXPECT_NEAR(expected - loaded, growth * w, 1e-6 * expected);
            EXPECT_EQ(ElementIds(part.FlatDb(), 1), plate);
        }
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(SlitsIn(part.FlatDb()), 0);
        EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, expected);
        ExpectReloadedFlat(&part, expected);
        OperationVisitor back(&part, nullptr);
        ASSERT_EQ(back.ModifyBend(2, R0, 1, kPi / 2, k0, 1, 0, 0, 0, 0), 0) << back.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded) << "the edit back";
        EXPECT_EQ(FlatFault(part.FlatDb(), loaded), "");
        ExpectBendLinesMated(part.FlatDb());
    }
}

namespace {

// The thickness points of flange id of the flat that lie on a corner of
// its outlines, sorted.
std::vector<std::pair<double, double>> CornerThicknessPoints(ModelDb* flat, std::int32_t id) {
    std::vector<std::pair<double, double>> at;
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, id, &piece)) return at;
    for (const fold_detail::Sub& s : piece.subs)
        for (const fold_detail::Edge& w : s.width) {
            bool corner = false;
            for (const fold_detail::Edge& e : s.outline)
                corner = corner || std::hypot(w.S().x() - e.S().x(), w.S().y() - e.S().y()) < 1e-6;
            if (corner) at.emplace_back(w.S().x(), w.S().y());
        }
    std::sort(at.begin(), at.end());
    return at;
}

}  // namespace

// A generated part: a plate with round holes and three tabs, the plate's
// holes crossing and lying close behind the tabs' near lines, a side of a
// strip running on through the plate past its band. The line the band
// is cut off along, just past the depth the holes across the near line
// reach, runs through the holes behind them; a line past their far side
// meets none, and the notch is cut and the holes shared on the records.
// Cut round the holes in one step instead, the plate kept thickness points
// at the corners where the strip's sides leave its edge, which the part
// drawn without the holes does not. The flat is the flanges' (shapely,
// arcs refined and extrapolated to the true circles), through an edit,
// the export and a reload.
TEST_F(SheetPartsTest, PlateHolesBehindTheHolesAcrossANearLineAreClearedByADeeperBandOnTheRecords) {
    const std::string text = R"(Part { 1
  3.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 4.59794715907699 28.817361318140218 -17.980782141245818 18.618705577564715 }
        Line2d { -13.382834982168827 47.43606689570493 -115.44042334514013 2.0121088064462427 }
        Line2d { -128.82325832730896 49.448175702151175 -42.96922103636538 -41.4969880164451 }
        Line2d { -171.79247936367435 7.951187685706074 -2.01738094152509 -115.74290077751637 }
        Line2d { -173.80986030519944 -107.7917130918103 170.42373707167795 -2.970459499825097 }
        Line2d { -3.3861232335214826 -110.76217259163539 5.6462621940134206 5.452807124531972 }
        Line2d { 2.260138960491938 -105.30936546710342 2.3378081985850523 134.12672678524365 }
      }
      Loop2d { 1 0
        Arc2d { -5.53014444573485 30.864694239027692 3.7431669524271354 0.0 6.283185307179586 }
      }
      Loop2d { 1 0
        Arc2d { -41.977215071133614 43.879803155210084 2.681542403402449 0.0 6.283185307179586 }
      }
      Loop2d { 1 0
        Arc2d { -69.19092429890058 -27.172922792692386 15.731310417524275 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    4.59794715907699 28.817361318140218 0.6946765056660752 -0.7193222869309497
    1
    Bend { 1.128319138262482 0 8.75 0 0.33 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 11.706748519200733 0.0 }
        Arc2d { 11.706748519200733 4.170104884041368 4.170104884041368 -1.5707963267948966 1.5707963267948966 }
        Line2d { 15.876853403242102 4.170104884041368 0.0 17.543467014688755 }
        Arc2d { 11.706748519200733 21.713571898730123 4.170104884041368 0.0 1.5707963267948966 }
        Line2d { 11.706748519200733 25.88367678277149 -11.706748519200733 0.0 }
        Line2d { 0.0 25.88367678277149 0.0 -25.88367678277149 }
      }
    }
  }
  Flange { 3 1
    0.0 0.0 0.0 -1.0
    2.702853328881539 -79.90957896244787 -0.01742719906003308 -0.9998481348349468
    1
    Bend { -1.9391442977481872 0 5.5 1 0.34 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 10.5 0.0 }
        Line2d { 10.5 0.0 18.396542188522915 3.143024181369774 }
        Line2d { 28.896542188522915 3.143024181369774 0.0 17.48857967184702 }
        Line2d { 28.896542188522915 20.631603853216795 -18.396542188522915 4.75194816327145 }
        Line2d { 10.5 25.383552016488245 -10.5 0.0 }
        Line2d { 0.0 25.383552016488245 0.0 -25.383552016488245 }
      }
    }
  }
  Flange { 4 1
    0.0 0.0 0.0 -1.0
    -24.434227268303168 47.62869096185151 0.9998481348349467 -0.017427199060033077
    1
    Bend { 1.5707963267948966 0 4.75 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 12.022954831381634 0.0 }
        Line2d { 12.022954831381634 0.0 0.0 24.12471468792676 }
        Line2d { 12.022954831381634 24.12471468792676 -12.022954831381634 0.0 }
        Line2d { 0.0 24.12471468792676 0.0 -24.12471468792676 }
      }
    }
  }
}
)";
    PartDef def;
    def.t = 3.0;
    def.what = "plate holes across and behind near lines";
    Check(def, text, 26930.147863233);
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    EXPECT_EQ(RecordsFault(part.FlatDb()), "");
    EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
    // The holes lie away from the plate's corners: the plate keeps the
    // thickness points at its corners the part drawn without them has.
    std::string plain = text;
    for (std::size_t at = plain.find("      Loop2d { 1 0"); at != std::string::npos;
         at = plain.find("      Loop2d { 1 0")) {
        const std::size_t end = plain.find("      }\n", at);
        ASSERT_NE(end, std::string::npos);
        plain.erase(at, end + 8 - at);
    }
    PartModel without(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(without, plain), 0);
    const auto corners = CornerThicknessPoints(part.FlatDb(), 1);
    const auto plainCorners = CornerThicknessPoints(without.FlatDb(), 1);
    ASSERT_EQ(corners.size(), plainCorners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(corners[i].first, plainCorners[i].first, 1e-6);
        EXPECT_NEAR(corners[i].second, plainCorners[i].second, 1e-6);
    }
}

// tab_relief.3d (a 30 wide tab over relief slots 1 wide beside it, inside
// radius 3: setback 5) with slots shallower, their bottoms short of the
// plate's edge under the tab, given inside radius 6. Where a bottom lies
// between the old near line and the new one, the plate gives up the band
// between the lines and keeps the slots' corners on the strip's sides:
// the thickness points at those two corners went with the band. Every
// thickness point at a corner of the plate before the edit that is still
// a corner of it after stays. A bottom short of the new line is a control.
TEST_F(SheetPartsTest, ThicknessPointsAtPlateCornersOnTheSidesOfTheBandANewRadiusTakesStayThePlates) {
    struct Case {
        double depth;  // the slots' depth from the mould line
        int keep;
    } cases[] = {{6.5, 1}, {6.5, 0}, {7.5, 1}, {7.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slots " + Num(c.depth) + " deep" +
                     (c.keep ? ", the outside kept" : ", the flange positions kept"));
        std::string text = DataFile("tab_relief.3d");
        ASSERT_FALSE(text.empty());
        const std::string bottom = Num(100 - c.depth), d = Num(c.depth);
        const std::pair<std::string, std::string> slots[] = {
            {"Line2d { 100 14 -10 0 }", "Line2d { 100 14 -" + d + " 0 }"},
            {"Line2d { 90 14 0 1 }", "Line2d { " + bottom + " 14 0 1 }"},
            {"Line2d { 90 15 10 0 }", "Line2d { " + bottom + " 15 " + d + " 0 }"},
            {"Line2d { 100 45 -10 0 }", "Line2d { 100 45 -" + d + " 0 }"},
            {"Line2d { 90 45 0 1 }", "Line2d { " + bottom + " 45 0 1 }"},
            {"Line2d { 90 46 10 0 }", "Line2d { " + bottom + " 46 " + d + " 0 }"}};
        for (const auto& [from, to] : slots) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        // The slots' corners on the strip's sides, in the flat (the plate's
        // x along the flat's y, its y against the flat's x).
        const std::pair<double, double> sides[] = {{-15, 100 - c.depth}, {-45, 100 - c.depth}};
        auto holds = [](const std::vector<std::pair<double, double>>& points, double x, double y) {
            return std::any_of(points.begin(), points.end(), [&](const std::pair<double, double>& q) {
                return std::hypot(q.first - x, q.second - y) < 1e-6;
            });
        };
        const auto before = CornerThicknessPoints(part.FlatDb(), 1);
        for (const auto& [x, y] : sides) ASSERT_TRUE(holds(before, x, y)) << "loaded at (" << x << ", " << y << ")";
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 6, 1, kPi / 2, 0.44, c.keep, 0, 0, 0, 0), 0) << op.Failure();
        const double area = 6000 - 2 * c.depth - 30 * (c.keep ? 8 : 5) + 30 * kPi / 2 * (c.keep ? 6 + 0.88 : 3 + 0.88) +
                            30 * (40 - (c.keep ? 8 : 5));
        EXPECT_NEAR(FlatArea(part.FlatDb()), area, 1e-6 * area);
        EXPECT_EQ(FlatFault(part.FlatDb(), area), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        fold_detail::Piece plate;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 1, &plate));
        const auto after = CornerThicknessPoints(part.FlatDb(), 1);
        for (const auto& [x, y] : before) {
            bool corner = false;
            for (const fold_detail::Sub& s : plate.subs)
                for (const fold_detail::Edge& e : s.outline)
                    corner = corner || std::hypot(e.S().x() - x, e.S().y() - y) < 1e-6;
            if (corner) {
                EXPECT_TRUE(holds(after, x, y)) << "the plate's corner (" << x << ", " << y << ")";
            }
        }
        for (const auto& [x, y] : sides)
            EXPECT_TRUE(holds(after, x, y)) << "a slot's corner (" << x << ", " << y << ")";
    }
}

// A tab ending a few thousandths short of one corner of its root (more than
// the tolerance, less than the probes' depth) and a few hundredths short of
// the other, where another tab's notch along the next edge starts a little
// past the first tab's band: the first tab's low side, run on through the
// root, meets that notch, so its band is cut off the root first and the
// notch cut across it. That cut took only the sides the usual probes found,
// and the thin run-on beside the high end went with the band: the flat came
// out short by the gap times the setback. The areas are the flanges' own
// (each root edge gives up its setback under its tab only).
TEST_F(SheetPartsTest, AThinRunOnBesideATabsEndStaysWhenItsBandIsCutOffForAnotherTabsNotch) {
    struct Case {
        double lowGap, highGap, degrees;
        bool notchBeside;
    } cases[] = {{0.025, 0.008, -90, true}, {0.025, 0.0048, -90, true}, {0.025, 0.0048, 60, true},
                 {0.025, 0.008, -90, false}};
    const double W = 60, H = 40;
    for (const Case& c : cases) {
        PartDef p;
        p.t = 3;
        p.flanges.push_back(Root(Rect(W, H)));
        p.flanges.push_back(OnRootEdge(2, 2, W, H, c.lowGap, H - c.lowGap - c.highGap, 20, c.degrees * kPi / 180, 8,
                                       0.4));
        if (c.notchBeside) p.flanges.push_back(OnRootEdge(3, 3, W, H, 13, W - 19, 15, kPi / 2, 3, 0.42));
        p.what = "tab " + Num(c.lowGap) + " and " + Num(c.highGap) + " short of its root's corners at " +
                 Num(c.degrees) + " degrees" + (c.notchBeside ? ", another tab's notch beside its band" : "");
        CheckLoad(p, ExpectedArea(p), true);
    }
}

// A tab ending less than the tolerance short of its root's corner: the
// piece of the root's near line between the strip's end and the corner is
// no edge of its own, and the root's bend line ran on to the corner while
// the strip's stopped at its end, so the outlines the export joins along
// the mated lines were left apart by that gap (the export's area 2.5e-6
// off for 0.0008). The flat is the flanges' own area within what the
// tolerance allows, and its loops close.
TEST_F(SheetPartsTest, ATabEndingLessThanTheToleranceShortOfACornerLeavesTheOutlineClosed) {
    struct Case {
        double gap, degrees;
    } cases[] = {{0.0008, 90}, {0.0008, -90}, {0.0004, 45}, {0.0008, -135}};
    const double W = 80, H = 60;
    for (const Case& c : cases) {
        PartDef p;
        p.t = 2;
        p.flanges.push_back(Root(Rect(W, H)));
        p.flanges.push_back(OnRootEdge(2, 3, W, H, 5, W - 5 - c.gap, 25, c.degrees * kPi / 180, 4, 0.4));
        p.what = "tab " + Num(c.gap) + " short of its root's corner at " + Num(c.degrees) + " degrees";
        CheckLoad(p, ExpectedArea(p), true);
    }
}

namespace {

// The largest step from an element's end to the next one's start over the
// loops of one record (an export record too): 0 where each closes exactly.
double LargestBreakInRecord(ModelDb* flat, std::int32_t id) {
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, id, &piece)) return -1;
    double worst = 0;
    for (const fold_detail::Sub& s : piece.subs) {
        std::vector<const fold_detail::Loop*> loops{&s.outline};
        for (const fold_detail::Loop& c : s.cutouts) loops.push_back(&c);
        for (const fold_detail::Loop* l : loops)
            for (std::size_t i = 0; i < l->size(); ++i) {
                const Point2d a = (*l)[i].E(), b = (*l)[(i + 1) % l->size()].S();
                worst = std::max(worst, std::hypot(a.x() - b.x(), a.y() - b.y()));
            }
    }
    return worst;
}

}  // namespace

// A flange wider than its plate's edge whose far corners are rounded, its
// straight sides only 10.62 long before the arcs: a new radius moves the
// far line 5.37 into it, to 0.00027 short of where the arcs begin. The cut
// along that line left the sides' stubs between the line and the arcs out
// of the flange (shorter than the tolerance) while the strip's side kept
// its part down to the arc on one side and the flange's line began on the
// line on the other: both records open by the stub and the exported
// contour broken there, the area right all the same. The load and the edit
// against the flanges' model laid flat (the bend's allowance from its
// radius, angle and factor, the corners' arcs polygonised finely: shapely),
// every loop of every record and of the export closing exactly, and the
// edited part saved and reloaded.
TEST_F(SheetPartsTest, ARoundedFlangeWhoseNewFarLinePassesJustShortOfItsArcsKeepsEveryOutlineClosed) {
    const std::string text = R"(Part { 1
  2.0
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0.0 0.0 0.0 1.0
    0.0 0.0 0.0 1.0
    0
    Bend { 0.0 0 0.0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { -15.491202746194269 5.446342072386955 96.0 0.0 }
        Line2d { 80.50879725380574 5.446342072386955 0.0 132.0 }
        Line2d { 80.50879725380574 137.44634207238695 -96.0 0.0 }
        Line2d { -15.491202746194269 137.44634207238695 0.0 -132.0 }
      }
      Loop2d { 1 0
        Arc2d { 32.50879725380574 71.44634207238695 7.250804782319228 0.0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 0.0 0.0 -1.0
    -15.491202746194269 137.44634207238695 -0.0 1.0
    1
    Bend { 2.56495078058665 0 5.25 0 0.3 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 10.623840572819114 0.0 }
        Arc2d { 10.623840572819114 3.3007436952131286 3.3007436952131286 -1.5707963267948966 1.5707963267948966 }
        Line2d { 13.924584268032243 3.3007436952131286 0.0 134.89806771667438 }
        Arc2d { 10.623840572819114 138.1988114118875 3.3007436952131286 0.0 1.5707963267948966 }
        Line2d { 10.623840572819114 141.49955510710063 -10.623840572819114 0.0 }
        Line2d { 0.0 141.49955510710063 0.0 -141.49955510710063 }
      }
    }
  }
})";
    const double loaded = 14433.925597386573, edited = 14484.972139633217;
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    EXPECT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
    EXPECT_EQ(LargestBreakInLoops(part.FlatDb()), 0.0) << "after the load";
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.ModifyBend(2, 7.44, 1, 2.56495078058665, 0.3, 0, 0, 0, 0, 0), 0) << op.Failure();
    EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-6 * edited);
    EXPECT_EQ(LargestBreakInLoops(part.FlatDb()), 0.0) << "after the edit";
    EXPECT_EQ(FlatFault(part.FlatDb(), edited), "");
    EXPECT_EQ(RecordsFault(part.FlatDb()), "");
    EXPECT_EQ(StrayFlanges(part.FlatDb()), 0);
    ExpectBendLinesMated(part.FlatDb());
    {
        OperationVisitor exporter(&part, nullptr);
        const std::uint32_t id = exporter.CollectFlatLoops(1, 0, 0, 0);
        ASSERT_NE(id, 0u);
        EXPECT_NEAR(ExportArea(part.FlatDb(), id), edited, 1e-6 * edited);
        EXPECT_EQ(LargestBreakInRecord(part.FlatDb(), static_cast<std::int32_t>(id)), 0.0) << "the export";
    }
    ExpectReloadedFlat(&part, edited);
}

// The plate's hole across the near line at the end of a tab with no corner
// beside it (the part of the test above with the shorter tab): the side
// cut along the strip's end crossed the hole's circle, and the load left
// the plate's part of the circle in three arcs (split at the crossing and
// at the circle's seam) where the edit makes it one. After the load the
// plate holds one arc of the hole's circle, ending where the strip's part
// begins, the two a full turn of the drawn circle; the plate's outline is
// its four other edges, the edge the tab hangs on in its two pieces either
// side of the strip, the notch's two sides, the near line and the arc: ten
// elements.
TEST_F(SheetPartsTest, ARootHoleOpenedAtAStripsEndWithNoCornerBesideItIsOneArcOfTheRootAfterTheLoad) {
    std::string text = DataFile("tab_over_a_root_hole_across_its_near_line_at_its_end.3d");
    ASSERT_FALSE(text.empty());
    const std::pair<const char*, const char*> shorter[] = {
        {"0.0 43.244839525990194 0.0 -1.0", "0.0 35.0 0.0 -1.0"},
        {"39.61291728037297 0.0 0.0 43.244839525990194", "39.61291728037297 0.0 0.0 35.0"},
        {"39.61291728037297 43.244839525990194 -39.61291728037297", "39.61291728037297 35.0 -39.61291728037297"},
        {"0.0 43.244839525990194 0.0 -43.244839525990194", "0.0 35.0 0.0 -35.0"}};
    for (const auto& [from, to] : shorter) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, std::string(from).size(), to);
    }
    const double loaded = 2618.102429088397;
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
    EXPECT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
    EXPECT_EQ(SplitCircles(part.FlatDb()), 0);
    EXPECT_EQ(LargestBreakInLoops(part.FlatDb()), 0.0);
    // The arcs of the plate and of the strip.
    std::vector<fold_detail::Edge> arcs[2];
    std::size_t plateEdges = 0;
    for (std::int32_t id : {1, 2}) {
        fold_detail::Piece piece;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), id, &piece));
        ASSERT_EQ(piece.subs.size(), 1u) << "flange " << id;
        EXPECT_TRUE(piece.subs[0].cutouts.empty()) << "flange " << id;
        if (id == 1) plateEdges = piece.subs[0].outline.size();
        for (const fold_detail::Edge& e : piece.subs[0].outline)
            if (!e.IsLine()) arcs[id - 1].push_back(e);
    }
    EXPECT_EQ(plateEdges, 10u);
    ASSERT_EQ(arcs[0].size(), 1u);
    ASSERT_EQ(arcs[1].size(), 1u);
    const fold_detail::Edge &plate = arcs[0][0], &strip = arcs[1][0];
    ASSERT_TRUE(plate.geom.Center() && strip.geom.Center());
    const Point2d c = *plate.geom.Center(), cs = *strip.geom.Center();
    EXPECT_LT(std::hypot(c.x() - cs.x(), c.y() - cs.y()), 1e-9);
    EXPECT_NEAR(std::hypot(plate.S().x() - c.x(), plate.S().y() - c.y()), 7.922634628095043, 1e-9);
    EXPECT_LT(std::hypot(plate.E().x() - strip.S().x(), plate.E().y() - strip.S().y()), 1e-9);
    EXPECT_LT(std::hypot(strip.E().x() - plate.S().x(), strip.E().y() - plate.S().y()), 1e-9);
    EXPECT_NEAR(std::fabs(plate.geom.Angle() + strip.geom.Angle()), 2 * kPi, 1e-9);
    ExpectExportedArea(&part, loaded);
    ExpectReloadedFlat(&part, loaded);
}

// A tab whose side lines touch a round hole of its root at the hole's
// extreme point, where the circle's arcs join: the side cut across the
// root left the hole out of both its pieces (the debug build stopped on
// the lost area, the release build fell back to another path). The
// tab's span reaching each side of a hole 10 across, the circle starting
// at the touching point or a quarter turn from it; each loads to the area
// of its flanges, the hole kept whole: the root 50 x 40 less the hole and
// the tab's setback, the strip of the allowance, the tab 10 long less its
// setback.
TEST_F(SheetPartsTest, ATabsSideTouchingARoundHoleOfItsRootAtAPointKeepsTheHole) {
    struct Case {
        double a, w, start;
    } cases[] = {
        {27, 10, 0}, {27, 10, kPi}, {27, 10, kPi / 2},  // both sides touch
        {31, 6, 0},  {31, 6, kPi},                       // its right side
        {27, 6, 0},  {27, 6, kPi},                       // its left side
    };
    const double t = 0.8, r = 1, k = 0.32, angle = -1.0297442586766543;
    for (const Case& c : cases) {
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(Rect(50, 40)));
        Hole hole{32, 22, 5, false, {}};
        hole.start = c.start;
        p.flanges[0].holes.push_back(hole);
        p.flanges.push_back(OnRootEdge(2, 1, 50, 40, c.a, c.w, 10, angle, r, k));
        char what[120];
        std::snprintf(what, sizeof what, "a tab from %g, %g wide, over a hole starting at %g", c.a, c.w, c.start);
        p.what = what;
        const double setback = (r + t) * std::tan(std::fabs(angle) / 2);
        const double allowance = std::fabs(angle) * (r + k * t);
        const double area = 50 * 40 - kPi * 25 + c.w * (allowance + 10 - 2 * setback);
        EXPECT_NEAR(ExpectedArea(p), area, 1e-9) << what;
        Check(p, Text(p), area);
    }
}

// A generated 9-flange part whose round hole lies between the two level
// side lines of a strip, touching one where its circle starts and the
// other halfway round it. The test for a hole touching the side's loop
// judged it by that halfway point alone, which lay on the second cut
// line: the inside test's ray ran along the line and called it outside,
// so the hole went to neither piece and the debug build stopped on the
// cut's area (28.27 mm2 too much). It loads to the flanges' area, through
// an edit, the export and a reload.
TEST_F(SheetPartsTest, ARoundHoleTouchingBothSideLinesOfAStripGoesToThePieceBetweenThem) {
    CheckShopPart(this, 40522542, 369);
}

// A tab ending less than the tolerance short of a corner of its root wider
// than a right angle: the root runs on past the strip's side there, and the
// piece of its old edge between the corner and the side line is too short
// to be an element, so the root's own loop was left open by it (the
// export's area off by the gap times its distance from the origin). The
// root is a 120 x 90 plate with its top left corner cut off at 45 degrees;
// the tab on its left edge ends the gap short of where the cut begins.
// Every element of every flange ends where the next one begins; areas from
// the test's own flange model.
TEST_F(SheetPartsTest, ATabEndingLessThanTheToleranceShortOfAWideCornerLeavesTheRootsLoopClosed) {
    struct Case {
        double gap, degrees;
    } cases[] = {{0.0004, -90}, {0.0004, 90}, {0.0008, -90}, {0.0006, 60}};
    const double W = 120, H = 90, C = 30;
    for (const Case& c : cases) {
        PartDef p;
        p.t = 2;
        p.flanges.push_back(Root({{0, 0}, {W, 0}, {W, H}, {C, H}, {0, H - C}}));
        p.flanges.push_back(OnRootEdge(2, 2, W, H, 5, H - C - 5 - c.gap, 25, c.degrees * kPi / 180, 4, 0.4));
        p.what = "tab " + Num(c.gap) + " short of a wide corner at " + Num(c.degrees) + " degrees";
        CheckLoad(p, ExpectedArea(p), true);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
        for (std::int32_t id = 1; id <= static_cast<std::int32_t>(part.FlatDb()->Count(4)); ++id) {
            fold_detail::Piece piece;
            if (!fold_detail::ReadPiece(part.FlatDb(), id, &piece)) continue;
            for (const fold_detail::Sub& s : piece.subs)
                for (std::size_t k = 0; k < s.outline.size(); ++k) {
                    const Point2d e = s.outline[k].E(), n = s.outline[(k + 1) % s.outline.size()].S();
                    EXPECT_LT(std::hypot(e.x() - n.x(), e.y() - n.y()), 1e-9)
                        << p.what << ": flange record " << id << " open after element " << k << " at " << e.x() << ","
                        << e.y();
                }
        }
    }
}

// A seven-corner root with tabs on two edges meeting at a slant: the side
// line of the strip on the lower edge runs 0.00027 past the corner where
// the other tab's notch leaves the root's edge. The cut along that side
// crossed the root at the corner's foot on the line, so the part beside
// the strip kept the corner while the part under it began the notch's side
// at the foot; joined again, the root's outline stayed open there and the
// flat came out 0.0115 mm2 short. Drawn with and without a hole in the
// root, each to the flanges' area with every loop closed, through an edit,
// the export and a reload.
TEST_F(SheetPartsTest, AStripsSideLinePassingAnotherTabsNotchCornerLeavesTheRootsOutlineClosed) {
    const std::vector<Pt> root = {{16.128930548093177, -57.926623918379562}, {65.273929911443929, 10.084261253912111},
                                  {58.533153245736038, 33.511346584190655},  {43.688716322347773, 50.333324613694039},
                                  {2.2188859137954537, 61.714756869661123},  {-64.637393214436372, 2.3853941537251337},
                                  {-60.970341849195613, -28.561023580890261}};
    auto tab = [](int id, Pt p2, Pt v2, double depth, double width) {
        FlangeDef f;
        f.id = id;
        f.parent = 1;
        f.p1 = {0, 0};
        f.v1 = {0, -1};
        f.p2 = p2;
        f.v2 = v2;
        f.angle = -1.4311699866353502;
        f.radius = 5.25;
        f.k = 0.42;
        f.outline = Rect(depth, width);
        f.width = width;
        return f;
    };
    for (const bool hole : {false, true}) {
        PartDef p;
        p.t = 2;
        p.flanges.push_back(Root(root));
        if (hole) p.flanges[0].holes.push_back({31.454844372263672, -18.920711347864156, 1.8651767082300301, false, {}});
        p.flanges.push_back(tab(2, {35.191190338949468, -31.546703711744581},
                                {-0.58569438479779234, -0.81053197815776257}, 34, 16.090827429102106));
        p.flanges.push_back(tab(3, {-28.577594992878502, 34.385452727832202},
                                {0.74795592290343571, 0.66374839916467565}, 16, 10.901686621004934));
        p.what = std::string("two tabs on a seven-corner root") + (hole ? ", a hole in the root" : "");
        Check(p, Text(p), ExpectedArea(p));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
        EXPECT_EQ(LargestBreakInLoops(part.FlatDb()), 0.0) << p.what;
        if (HasFailure()) return;
    }
}

// A generated plate (four slanted sides, a round hole) with four tabs, one
// of them (45 degrees, on the bottom edge) ending gap short of the plate's
// bottom right corner, a hair narrower than a right angle: the plate's side
// crosses the line of the tab's end inside the tab's band a few thousandths
// past the end. Ending 0.0025 or more short of it, the notch was cut out of
// the plate's outline in memory, which left the wedge between the side and
// the end a face of the plate of its own (an extra contour in the export).
// The notch is cut on the records: the plate one face, its lines mated. The
// area from the part's own numbers: the flanges' areas less the hole and
// each bend's deduction over its width (the wedge is below the tolerance).
TEST_F(SheetPartsTest, ATabAFewThousandthsShortOfANarrowCornerLeavesItsPlateOneFace) {
    const double expected = 24021.812462392933;
    const double cx = 84.41909880725794, vx = -0.9999914173139628, vy = 0.0041431025104361205;
    for (double gap : {0.001, 0.002, 0.0025, 0.003, 0.004}) {
        SCOPED_TRACE("the tab " + Num(gap) + " short of the corner");
        const std::string text = R"(Part { 1
  1.5
  0 0 0  0 0 1  1 0 0
  Flange { 1 0
    0 0 1 0
    0 0 0 1
    1
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { -2.793312584232609 0.3613330617854964 87.21241139149055 -0.3613330617854964 }
        Line2d { 84.41909880725794 0.0 -0.263142935210368 120.874933166336 }
        Line2d { 84.15595587204757 120.874933166336 -84.45683031906435 -0.19349234739493681 }
        Line2d { -0.30087444701678157 120.68144081894107 -2.4924381372158275 -120.32010775715557 }
      }
      Loop2d { 1 0
        Arc2d { 41.37021691201403 60.479426761765644 2.6908782790449286 0 6.283185307179586 }
      }
    }
  }
  Flange { 2 1
    0.0 84.92724160519961 0.0 -1.0
    84.22404426197141 89.59847280889565 0.0021769799971553903 -0.9999976303762383
    1
    Bend { 1.767163477267147 0 5.924168257699389 0 0.4388919679348866 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 42.22524748089971 0.0 }
        Line2d { 42.22524748089971 0.0 0.0 84.92724160519961 }
        Line2d { 42.22524748089971 84.92724160519961 -42.22524748089971 0.0 }
        Line2d { 0.0 84.92724160519961 0.0 -84.92724160519961 }
      }
    }
  }
  Flange { 3 1
    0.0 51.82972813121078 0.0 -1.0
    24.981574645709223 120.7393634334219 0.9999973756223833 0.002291014697887315
    1
    Bend { -2.0051427788435308 0 0.594505224308393 1 0.39034448380896347 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 33.83744954111866 0.0 }
        Line2d { 33.83744954111866 0.0 0.0 51.82972813121078 }
        Line2d { 33.83744954111866 51.82972813121078 -33.83744954111866 0.0 }
        Line2d { 0.0 51.82972813121078 0.0 -51.82972813121078 }
      }
    }
  }
  Flange { 4 1
    0.0 84.58331941933181 0.0 -1.0
    )" + Num(cx + gap * vx) + " " + Num(gap * vy) + " " + Num(vx) + " " + Num(vy) + R"(
    1
    Bend { 0.7853981633974483 0 2.6354137972565983 0 0.3166679520447861 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 57.191142495974645 0.0 }
        Line2d { 57.191142495974645 0.0 0.0 84.58331941933181 }
        Line2d { 57.191142495974645 84.58331941933181 -57.191142495974645 0.0 }
        Line2d { 0.0 84.58331941933181 0.0 -84.58331941933181 }
      }
    }
  }
  Flange { 5 1
    0.0 71.63759289616345 0.0 -1.0
    -2.1704872286473034 30.427641540607965 0.020710615923412216 0.9997855121915263
    1
    Bend { 0.7853981633974483 0 3.313609289166848 1 0.36219520748206263 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0.0 0.0 55.837172651405055 0.0 }
        Line2d { 55.837172651405055 0.0 0.0 71.63759289616345 }
        Line2d { 55.837172651405055 71.63759289616345 -55.837172651405055 0.0 }
        Line2d { 0.0 71.63759289616345 0.0 -71.63759289616345 }
      }
    }
  }
}
)";
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        fold_detail::Piece plate;
        ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), 1, &plate));
        EXPECT_EQ(plate.subs.size(), 1u);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, expected);
    }
}

// A bend sharper than a right angle with no inside radius has outside
// setbacks longer than its allowance: its flange lies a few thousandths
// of an inch back from the origin of the flat. Where a side flange of it
// was laid before the flange on its far edge, that far bend was placed
// from the flange's stored frame, whose origin had been dropped as zero
// within the tolerance: the far flange and all it carries came out
// (allowance - t) x width short (0.000934 in2 here). The root, a flange
// on its top edge bent 164 degrees sharp, one on that flange's far edge
// with a flange on its own far edge, and a narrow side flange; the area
// from the flanges' rectangles and each bend's allowance less its two
// outside setbacks.
TEST_F(SheetPartsTest, ASideFlangeLaidBeforeTheFarFlangeOfASharpBendKeepsTheFarFlangeInPlace) {
    const std::string text = R"(Part { 1
  0.098425196850393692
  -2.0314960629921259 -6.3818897637795287 10.633858267716537 -0.26081233038937091 0.90981242904287007 0.32282854935085592 -0.91155248872176031 -0.12197852056260125 -0.39267454822858605
  Flange { 1 0
    0 0 0 1
    0 0 0 1
    0
    Bend { 0 0 0 0 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 4.4960629921259843 0 }
        Line2d { 4.4960629921259843 0 0 6.28740157480315 }
        Line2d { 4.4960629921259843 6.28740157480315 -4.4960629921259843 0 }
        Line2d { 0 6.28740157480315 0 -6.28740157480315 }
      }
    }
  }
  Flange { 12 1
    0 0 0 -1
    0 6.28740157480315 0 1
    1
    Bend { 2.8614553632411508 0 0 1 0.34999999999999998 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 1.5433070866141734 0 }
        Line2d { 1.5433070866141734 0 0 6.28740157480315 }
        Line2d { 1.5433070866141734 6.28740157480315 -1.5433070866141734 0 }
        Line2d { 0 6.28740157480315 0 -6.28740157480315 }
      }
    }
  }
  Flange { 13 12
    0 0 0 -1
    1.5433070866141734 0 0 -1
    1
    Bend { 2.5406959279579602 0 0.33858267716535434 0 0.33000000000000002 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 1.7440944881889766 0 }
        Line2d { 1.7440944881889766 0 0 6.28740157480315 }
        Line2d { 1.7440944881889766 6.28740157480315 -1.7440944881889766 0 }
        Line2d { 0 6.28740157480315 0 -6.28740157480315 }
      }
    }
  }
  Flange { 14 13
    0 0 0 -1
    1.7440944881889766 0.95275590551181111 0 -1
    1
    Bend { 0.87397882764623236 0 0.24015748031496065 1 0.34000000000000002 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 2.3976377952755907 0 }
        Line2d { 2.3976377952755907 0 0 3.2834645669291342 }
        Line2d { 2.3976377952755907 3.2834645669291342 -2.3976377952755907 0 }
        Line2d { 0 3.2834645669291342 0 -3.2834645669291342 }
      }
    }
  }
  Flange { 15 12
    0 0 0 -1
    0.94094488188976366 6.28740157480315 1 0
    1
    Bend { -1.2279674590857224 0 0.098425196850393692 1 0.44 }
    MultiLoop2d {
      Loop2d { 0 0
        Line2d { 0 0 1.9685039370078741 0 }
        Line2d { 1.9685039370078741 0 0 0.3110236220472441 }
        Line2d { 1.9685039370078741 0.3110236220472441 -1.9685039370078741 0 }
        Line2d { 0 0.3110236220472441 0 -0.3110236220472441 }
      }
    }
  }
}
)";
    const double t = 0.098425196850393692;
    struct Bent {
        double angle, inside, k, w;
    } bends[] = {
        {2.8614553632411508, 0, 0.35, 6.28740157480315},
        {2.5406959279579602, 0.33858267716535434 - t, 0.33, 6.28740157480315},
        {0.87397882764623236, 0.24015748031496065, 0.34, 3.2834645669291342},
        {1.2279674590857224, 0.098425196850393692, 0.44, 0.3110236220472441},
    };
    double area = 4.4960629921259843 * 6.28740157480315 + 1.5433070866141734 * 6.28740157480315 +
                  1.7440944881889766 * 6.28740157480315 + 2.3976377952755907 * 3.2834645669291342 +
                  1.9685039370078741 * 0.3110236220472441;
    for (const Bent& b : bends) {
        const double setback = (b.inside + t) * (b.angle <= kPi / 2 ? std::tan(b.angle / 2) : 1.0);
        area += b.w * (b.angle * (b.inside + b.k * t) - 2 * setback);
    }
    PartDef def;
    def.t = t;
    def.what = "a side flange before the far flange of a 164 degree sharp bend, in inches";
    Check(def, text, area);
}

// Holes of both edges sharing the strip, cut along lines across it halfway
// into the room beside the holes, where such a line passes a joint of the
// child hole's circle (a start of its arcs) closer than the tolerance: the
// cut ended at the joint and redrew the arc beyond it off its circle. Where
// the holes meet off a common axis the joined strip's loops stayed open by
// 0.0004 and load, export and reload each came out a little off (by up to
// 0.014 mm2); where they lie apart along the lines the debug build stopped
// on the open loop the cut left. The lines are laid clear of such joints
// now. The generator's three such parts, judged from their own numbers as
// the family is.
TEST_F(SheetPartsTest, HolesOfBothEdgesWithAJointBesideACutLineCloseTheirLoops) {
    const HolesPair cases[] = {
        // Meeting off a common axis.
        {1.25, -1, 60, 1.9236988466671718, 2.2190598535658532, 1.8082967478604082, 2.7551604004027777,
         1.2416167228195552, false, false, false, 0, 4.4989320201925613},
        {4.25, 1, 30, 1.5090456669293419, 2.8349528431876845, 3.5928102921741134, 6.1500000000000004,
         -0.68026981323183511, false, false, false, 3.8644881595002714, 1.5861443424730535},
        // Apart along the lines, the root's circle drawn clockwise.
        {3.75, -1, 60, 2.5195961522523493, 3.8004053375988769, 1.8077331357079509, 3.5154662714159017,
         -0.96576792203417683, false, true, false, 0, 4.6964358749665145},
    };
    for (const HolesPair& c : cases) {
        double overlap = 0;
        const PartDef def = HolesAcrossBothLines(c, &overlap);
        Check(def, Text(def), ExpectedArea(def) + overlap);
        if (HasFailure()) {
            std::printf("fails: %s (overlap %g)\n%s", def.what.c_str(), overlap, Text(def).c_str());
            return;
        }
    }
}

// A tab (thickness 3) whose far edge has a notch 1.43 deep and 26.1 wide,
// its inner end 12.77 from the mould line, on a plate with slots beside
// the strip's near line. Modify Bend to a larger radius grows the zone on
// the tab past the notch's end: the strip is laid whole up to its new far
// line and the tab keeps what lies past that line, the notch running
// through it onto the line, as the part drawn with the new values loads.
// The join along the tab's old edge carried the notch's part inside the
// zone into the strip: refused, the outside kept or not, and with a notch
// end a few thousandths inside the zone (too shallow to be seen as a
// notch, too deep to be put on the line) a sliver of it left in the strip,
// 0.026 mm2 short at 0.001, 0.13 at 0.005.
// Rows: inside radius 10.64 with the outside kept (the new far line 13.64
// from the mould line, the tab keeping 0.567 past it: shapely 18177.095, as
// the redrawn part loads); the notch's end rounded (r 0.5, the rounding
// wholly inside the zone; r 1, the far line crossing the arcs, whose
// material past it the tab keeps); the end 0.001 and 0.005 inside the
// zone; inside radius 12 with the flange positions kept (the lines move
// 5.498 into the root and the tab, the tab keeping 0.709 of its 6.207: the
// notch's 0.7235 inside the zone filled). Areas from the part's own
// numbers: as drawn (shapely 18370.6129) and with the new radius, the
// outside kept, less or plus what the row's notch changes.
TEST_F(SheetPartsTest, ANotchedTabsStripGrowingPastTheNotchIsLaidWholeAndTheTabKeepsTheNotch) {
    const std::string drawn = DataFile("tab_notched_shallow_over_root_slots.3d");
    ASSERT_FALSE(drawn.empty());
    const double t = 3, k = 0.49, asDrawn = 18370.612910332806, outsideKept = 18177.09512;
    const double far = 14.20702368765282, inner = 12.77450583375098, y0 = 29.91942797197121,
                 width = 26.123491259602034;
    const std::string notch = "        Line2d { 14.20702368765282 29.91942797197121 -1.4325178539018388 0.0 }\n"
                              "        Line2d { 12.77450583375098 29.91942797197121 0.0 26.123491259602034 }\n"
                              "        Line2d { 12.77450583375098 56.042919231573244 1.4325178539018388 0.0 }\n";
    ASSERT_NE(drawn.find(notch), std::string::npos);
    // The notch with its end `end` from the mould line and its two inner
    // corners rounded by r (concave: the arcs turn clockwise).
    auto notched = [&](double end, double r) {
        const double d = far - end, y1 = y0 + width;
        std::string loop = "        Line2d { " + Num(far) + " " + Num(y0) + " " + Num(-(d - r)) + " 0.0 }\n";
        if (r > 0)
            loop += "        Arc2d { " + Num(end + r) + " " + Num(y0 + r) + " " + Num(r) + " " + Num(-kPi / 2) + " " +
                    Num(-kPi / 2) + " }\n";
        loop += "        Line2d { " + Num(end) + " " + Num(y0 + r) + " 0.0 " + Num(width - 2 * r) + " }\n";
        if (r > 0)
            loop += "        Arc2d { " + Num(end + r) + " " + Num(y1 - r) + " " + Num(r) + " " + Num(kPi) + " " +
                    Num(-kPi / 2) + " }\n";
        loop += "        Line2d { " + Num(end + r) + " " + Num(y1) + " " + Num(d - r) + " 0.0 }\n";
        std::string text = drawn;
        text.replace(text.find(notch), notch.size(), loop);
        return text;
    };
    // The material a corner of the notch rounded by r holds, all of it and
    // the part of it m short of the arc's centre (past a line crossing it).
    auto fillet = [](double r) { return r * r * (1 - kPi / 4); };
    auto filletPast = [](double r, double m) {
        return m <= 0 ? 0.0 : r * m - (m * std::sqrt(r * r - m * m) + r * r * std::asin(m / r)) / 2;
    };
    // The allowance at inside radius R, 90 degrees.
    auto allowance = [&](double R) { return kPi / 2 * (R + k * t); };
    const double farLine = 13.64;  // the new outside setback, inside radius 10.64
    const double g = (allowance(12) - allowance(5)) / 2;
    struct Row {
        const char* what;
        double end, r, radius;
        int keep;
    } rows[] = {
        {"the outside kept", inner, 0, 10.64, 1},
        {"the notch's end rounded inside the zone", inner, 0.5, 10.64, 1},
        {"the notch's end rounded across the far line", inner, 1, 10.64, 1},
        {"the notch's end 0.001 inside the zone", 13.639, 0, 10.64, 1},
        {"the notch's end 0.005 inside the zone", 13.635, 0, 10.64, 1},
        {"the flange positions kept", inner, 0, 12, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string text = notched(row.end, row.r);
        // As drawn the notch lies wholly in the tab's flat.
        const double loaded = asDrawn + (row.end - inner) * width + 2 * fillet(row.r);
        const double expected =
            row.keep ? outsideKept + 2 * filletPast(row.r, row.end + row.r - farLine)
                     : loaded + (8 + g - row.end) * width;
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, text), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, row.radius, 1, kPi / 2, k, row.keep, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, expected);
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
        EXPECT_EQ(RecordsFault(copy.FlatDb()), "") << "after reload";
        EXPECT_LE(LargestBreakInLoops(copy.FlatDb()), kRoundingBreak) << "after reload";
        if (HasFailure()) return;
    }
}

// The notched tab of a 100 x 60 plate (12 long, 2 thick, inside radius
// 2.25; its far edge notched 3 deep over 20..35) with a round hole of 1.5
// crossing its far line, so opened onto its edge there: inside radius
// 10.21 with the flange positions kept moves the far line 6.25 into the
// tab, past the notch's end and over the hole's part in the tab. The tab was
// cut back to the new line and the strip laid whole up to it, the hole's
// part on the tab dropped with the cut: the flat 26.81 mm2 too much, the
// hole nearly gone, reported done. The band the strip gains is laid less
// the hole's part in it, the hole whole in the new strip: with or without
// the hole, the notch is filled up to the new line, the flat length as it
// was (the flanges' own numbers), through the export and a reload.
TEST_F(SheetPartsTest, ANotchedTabWhoseHoleCrossesItsFarLineKeepsTheHoleWholeInTheNewStrip) {
    const double t = 2, r = 2.25, k = 0.44, so = r + t, ba = kPi / 2 * (r + k * t);
    for (const bool hole : {true, false}) {
        SCOPED_TRACE(hole ? "with the hole" : "without the hole");
        PartDef def = HoleByTheBend(r, 50, 1, 60);
        def.flanges[0].holes.clear();
        FlangeDef& tab = def.flanges[1];
        tab.outline = {{0, 0}, {12, 0}, {12, 20}, {9, 20}, {9, 35}, {12, 35}, {12, 60}, {0, 60}};
        if (hole) tab.holes.push_back({4.5, 45, 1.5, false, {}});
        const double loaded = (100 - so) * 60 + ba * 60 + (12 - so) * 60 - 3 * 15 - (hole ? kPi * 1.5 * 1.5 : 0);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(def)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 10.21, 1, kPi / 2, k, 0, 0, 0, 0, 0), 0) << op.Failure();
        // The far line half the allowance's growth into the tab, 1.5017 past
        // the notch's end: that much of the notch's 15 filled, the flat
        // length as it was.
        const double grown = (kPi / 2 * (10.21 + k * t) - ba) / 2;
        const double filled = loaded + (so + grown - 9) * 15;
        EXPECT_NEAR(FlatArea(part.FlatDb()), filled, 1e-6 * filled);
        EXPECT_EQ(FlatFault(part.FlatDb(), filled), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
        ExpectBendLinesMated(part.FlatDb());
        ExpectExportedArea(&part, filled);
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), filled, 1e-6 * filled) << "after reload";
    }
}

// A tab between relief slots whose near line lies a hair (less than the
// tolerance) short of the slots' bottoms or past them: the cut along the
// line ended the root's edge at each bottom corner and began the new edge
// on the line beside it, the piece of wall between too short for an
// element, so the root's loop and the export's outline stayed open by the
// hair (seen on a generated part given a new radius, angle and factor).
// Drawn so (the setback of an inside radius 3.25 at 105.8 degrees is 4.25)
// the part loads and reloads with every loop closed, and so do the slots
// exactly as deep as the setback; the bend given its own values again
// keeps the root whole (the cut along the near line, meeting the strip's
// sides only at their ends on the slots' bottoms, ran on along the whole
// line and folded the root's edge beside the slots into the bend, the
// part 99.839 wide instead of 100). Loaded at 90 degrees
// and given those values, with the flanges kept where they lie flat (the
// strip grows about its middle, the new line 4.24908 from the mould line)
// or the outside kept (4.25), likewise.
// Areas from the flanges as drawn: the slots' bottoms move onto the line
// by the hair, well inside the relative 1e-6.
TEST_F(SheetPartsTest, ANearLineAHairOffTheReliefSlotsBottomsLeavesTheLoopsClosed) {
    const double t = 1, W = 100, H = 80, a = 30, w = 20, slot = 1.5;
    const double R = 3.25, A = 105.80660951464614 * kPi / 180, k = 0.32;
    auto plate = [&](double depth, double angle, double radius, double factor) {
        RootShape root(W, H);
        root.AddNotch(0, a - slot, a, depth);
        root.AddNotch(0, a + w, a + w + slot, depth);
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(root.Outline()));
        p.flanges.push_back(OnRootEdge(2, 0, W, H, a, w, 30, angle, radius, factor));
        p.what = "slots " + Num(depth) + " deep";
        return p;
    };
    for (double depth : {4.25, 4.25 + 0.00092, 4.25 - 0.00092}) {
        const PartDef drawn = plate(depth, A, R, k);
        Check(drawn, Text(drawn), ExpectedArea(drawn));
        if (HasFailure()) return;
    }
    struct Case {
        double depth;
        int keep;
    } cases[] = {{4.25, 0}, {4.2482, 0}, {4.2492, 1}, {4.2508, 1}};
    for (const Case& c : cases) {
        const PartDef before = plate(c.depth, kPi / 2, 1.5, 0.47), after = plate(c.depth, A, R, k);
        SCOPED_TRACE(before.what + (c.keep ? ", the outside kept" : ", the flanges kept"));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
        const int lines = ExpectBendLinesMated(part.FlatDb());
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, R, 1, A, k, c.keep, 0, 0, 0, 0), 0) << op.Failure();
        const double expected = ExpectedArea(c.keep ? after : before);
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
        {
            OperationVisitor exporter(&part, nullptr);
            const std::uint32_t id = exporter.CollectFlatLoops(1, 0, 0, 0);
            ASSERT_NE(id, 0u);
            EXPECT_NEAR(ExportArea(part.FlatDb(), id), expected, 1e-6 * expected);
            EXPECT_LE(LargestBreakInRecord(part.FlatDb(), static_cast<std::int32_t>(id)), kRoundingBreak) << "export";
        }
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
        EXPECT_LE(LargestBreakInLoops(copy.FlatDb()), kRoundingBreak) << "after reload";
        if (HasFailure()) return;
    }
}

namespace {

// The corners of the outline the part's flat exports as (a point between
// two collinear straight edges is none), in the flat's coordinates.
std::vector<Point2d> ExportedCorners(PartModel* part) {
    std::vector<Point2d> corners;
    OperationVisitor exporter(part, nullptr);
    const std::uint32_t id = exporter.CollectFlatLoops(1, 0, 0, 0);
    fold_detail::Piece piece;
    if (id == 0 || !fold_detail::ReadPiece(part->FlatDb(), static_cast<std::int32_t>(id), &piece)) return corners;
    for (const fold_detail::Sub& s : piece.subs) {
        const fold_detail::Loop& l = s.outline;
        for (std::size_t i = 0; i < l.size(); ++i) {
            const fold_detail::Edge &in = l[(i + l.size() - 1) % l.size()], &out = l[i];
            if (in.IsLine() && out.IsLine()) {
                const double ax = in.E().x() - in.S().x(), ay = in.E().y() - in.S().y();
                const double bx = out.E().x() - out.S().x(), by = out.E().y() - out.S().y();
                const double cross = ax * by - ay * bx;
                if (std::fabs(cross) <= 1e-12 * std::hypot(ax, ay) * std::hypot(bx, by) && ax * bx + ay * by > 0) continue;
            }
            corners.push_back(out.S());
        }
    }
    return corners;
}

// The corners of `of` farther than `within` from every corner of `in`, as
// text.
std::string CornersMissing(const std::vector<Point2d>& of, const std::vector<Point2d>& in, double within) {
    std::string missing;
    for (const Point2d& q : of)
        if (std::none_of(in.begin(), in.end(),
                         [&](const Point2d& c) { return std::hypot(c.x() - q.x(), c.y() - q.y()) <= within; }))
            missing += " (" + Num(q.x()) + ", " + Num(q.y()) + ")";
    return missing;
}

}  // namespace

// A tab square to its bend for a short run only, then narrowing (its sides
// slanting in, or stepping in) or widening, or one whose far edge slants
// across the zone from a short side to a long one, given a larger radius
// so that its new far line lies past the square run: with the outside kept
// (the far line at the new setback) or the flange positions kept (at the
// old setback and half the allowance's growth). The strip is laid whole
// over the tab's edge up to the far line, and the tab keeps what its
// outline holds past that line, as the part drawn with the new values
// loads: the flat area is the plate's less its band to the far line, the
// strip over the edge, and the tab's outline past the line. A narrowing
// tab was refused as running past the flange's edge; a widening one kept
// its flared sides short of the far line beside the strip. Where the new
// far line passes the tab's far edge no tab is left, and the edit is
// refused, the flat as loaded. The outside kept, the edit exports the
// outline of the part drawn so, corner for corner. Tabs tapering or flaring
// along a long run at slopes unlike on each side, the far line a few
// tenths into that run: the strip's ends are square up to the line, the
// tab's sides stepping in (or out) there. A tapering tab's short runs in
// the zone were missed as running into it, and the strip, joined to the
// tab and cut back, kept their slant: short by the two corners between
// the square run's end and the line. A tab whose far corners are rounded
// from the end of its square run, the far line a little into their reach:
// the strip is square up to the line there too, the tab's arcs starting
// on it. The arcs, met only at points along them, were missed beside the
// strip's ends, and the flat kept the slivers of the rounding inside the
// zone (short by about a thousandth of a square millimetre each).
TEST_F(SheetPartsTest, ATabNarrowingOrWideningInsideItsNewZoneTakesTheNewValues) {
    const double W = 100, H = 60, t = 2, k = 0.4, a = 30, w = 40, flare = 5;
    enum Shape { kNarrows, kWidens, kStepsIn, kSlantedEnd, kTapers, kFlares, kRounded };
    // The slopes of a tapering or flaring tab's low and high sides.
    const double lowSlope = 11.29 / 35.5, highSlope = 14.31 / 35.5;
    // A 60 degree bend's setback over its outside radius.
    const double at60 = std::tan(kPi / 6);
    struct Case {
        double degrees, from, to;
        int keep;
        Shape shape;
        double stub, length;  // the square run, and the tab's whole length
        bool refused;
    } cases[] = {
        {90, 1, 4, 1, kNarrows, 4.5, 30, false},   {-90, 1, 4, 1, kWidens, 4.5, 30, false},
        {60, 1, 5, 1, kNarrows, 3, 30, false},     {-120, 0.5, 3, 1, kWidens, 4, 30, false},
        {90, 1, 4, 1, kStepsIn, 4, 30, false},     {-90, 1, 4, 1, kSlantedEnd, 5, 30, false},
        {-90, 1, 4, 0, kNarrows, 4.5, 30, false},  {90, 1, 4, 0, kWidens, 4.5, 30, false},
        {90, 1, 4, 0, kSlantedEnd, 5, 30, false},  {90, 1, 4, 1, kNarrows, 3.5, 5.5, true},
        {-90, 1, 4, 0, kWidens, 3.5, 5, true},
        // The far line 0.1 to 0.3 into the slanted run.
        {90, 1, 3.1, 1, kTapers, 5, 40.5, false},  {-90, 1, 3.2, 1, kTapers, 5, 40.5, false},
        {90, 1, 3.3, 1, kFlares, 5, 40.5, false},  {-90, 1, 3.1, 1, kFlares, 5, 40.5, false},
        {60, 1, 3.15 / at60 - 2, 1, kTapers, 3, 38.5, false},
        {-120, 0.5, 1.2, 1, kFlares, 3, 38.5, false},
        // The flanges kept: the far line at 3 + (allowance's growth) / 2.
        {90, 1, 1 + 2.2 * 4 / kPi, 0, kTapers, 5, 40.5, false},
        // Far corners rounded (radius length - stub) from the stub on, the
        // far line 0.17 to 0.22 into their reach: each corner reaches into
        // the zone less than an arc's probes' pitch beside the strip's end.
        {90, 1, 2.17, 1, kRounded, 4, 5, false},   {-90, 1, 2.18, 1, kRounded, 4, 5, false},
        {90, 1, 2.2, 1, kRounded, 4, 5.5, false},  {-90, 1, 2.22, 1, kRounded, 4, 6, false},
        {90, 1, 1 + 1.17 * 4 / kPi, 0, kRounded, 4, 5, false},
        {-90, 1, 1 + 1.2 * 4 / kPi, 0, kRounded, 4, 5.5, false},
    };
    const char* const names[] = {"narrowing",  "widening", "stepping in", "slanted ending",
                                 "tapering",   "flaring",  "rounded-cornered"};
    for (const Case& c : cases) {
        const double A = std::fabs(c.degrees) * kPi / 180;
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(RootShape(W, H).Outline()));
            FlangeDef tab = OnRootEdge(2, 3, W, H, a, w, c.length, c.degrees * kPi / 180, radius, k);
            const double f = c.shape == kWidens ? -flare : flare, l = c.length, s0 = c.stub;
            switch (c.shape) {
                case kStepsIn:
                    tab.outline = {{0, 0},     {s0, 0},          {s0 + 0.5, 2}, {l, 2},
                                   {l, w - 2}, {s0 + 0.5, w - 2}, {s0, w},       {0, w}};
                    break;
                case kSlantedEnd: tab.outline = {{0, 0}, {s0, 0}, {l, w}, {0, w}}; break;
                case kTapers:
                case kFlares: {
                    const double in = c.shape == kTapers ? 1 : -1;
                    const double low = in * lowSlope * (l - s0), high = in * highSlope * (l - s0);
                    tab.outline = {{0, 0}, {s0, 0}, {l, low}, {l, w - high}, {s0, w}, {0, w}};
                    break;
                }
                case kRounded:
                    tab.outline = {{0, 0}, {s0, 0}, {l, l - s0}, {l, w - (l - s0)}, {s0, w}, {0, w}};
                    tab.sweeps = {0, kPi / 2, 0, kPi / 2, 0, 0};
                    break;
                default: tab.outline = {{0, 0}, {s0, 0}, {l, f}, {l, w - f}, {s0, w}, {0, w}}; break;
            }
            p.flanges.push_back(tab);
            p.what = std::string(names[c.shape]) + " tab at " + Num(c.degrees) + " degrees, " +
                     Num(c.stub) + " square of " + Num(c.length) + ", radius " + Num(c.from) + " to " + Num(radius) +
                     (c.keep ? ", the outside kept" : ", the flanges kept");
            return p;
        };
        auto setback = [&](double r) { return (r + t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0); };
        auto allowance = [&](double r) { return A * (r + k * t); };
        // The zone's depth into each flange, from its mold line.
        // A rounded tab's width at x past the stub is w less two corners'
        // r - sqrt(r^2 - (x - stub)^2); its area past the depth, integrated.
        auto roundedPast = [&](double depth) {
            const double r = c.length - c.stub, u = std::clamp(depth - c.stub, 0.0, r);
            auto quarter = [&](double v) { return v / 2 * std::sqrt(r * r - v * v) + r * r / 2 * std::asin(v / r); };
            return std::max(c.stub - depth, 0.0) * w + (w - 2 * r) * (r - u) + 2 * (quarter(r) - quarter(u));
        };
        auto flatArea = [&](const PartDef& p, double depth, double ba) {
            const double past = c.shape == kRounded ? roundedPast(depth) : OutlineAreaPast(p.flanges[1].outline, depth);
            return W * H - w * depth + w * ba + past;
        };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        const double loaded = flatArea(before, setback(c.from), allowance(c.from));
        const double depth = c.keep ? setback(c.to) : setback(c.from) + (allowance(c.to) - allowance(c.from)) / 2;
        const double expected = flatArea(after, depth, allowance(c.to));
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        const int lines = ExpectBendLinesMated(part.FlatDb());
        OperationVisitor op(&part, nullptr);
        const int code = op.ModifyBend(2, c.to, 1, A, k, c.keep, 0, 0, 0, 0);
        if (c.refused) {
            EXPECT_EQ(code, 3);
            EXPECT_NE(op.Failure().find("the bend's new far line runs past the edge of the flange hanging on the strip"),
                      std::string::npos)
                << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
            EXPECT_EQ(FlatFault(part.FlatDb(), loaded), "");
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
            continue;
        }
        EXPECT_EQ(code, 0) << op.Failure();
        if (code != 0) continue;
        // A slanted run's corners in the zone are a few thousandths of a
        // square millimetre: the flat is held to the rounding of its sums.
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-9 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(SheetPartsTest::StrayFlanges(part.FlatDb()), 0);
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
        if (c.keep) {
            // The part drawn with the new values loads to the same flat.
            PartModel made(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
            EXPECT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected) << "the part drawn so";
            EXPECT_EQ(Corners3d(*part.ModelDb()), Corners3d(*made.ModelDb()));
            // Its outline, corner for corner.
            EXPECT_NEAR(FlatArea(part.FlatDb()), FlatArea(made.FlatDb()), 1e-9 * expected) << "the part drawn so";
            const std::vector<Point2d> edited = ExportedCorners(&part), drawn = ExportedCorners(&made);
            EXPECT_GE(drawn.size(), 8u) << "the plate's four and the tab's";
            EXPECT_EQ(edited.size(), drawn.size());
            EXPECT_EQ(CornersMissing(drawn, edited, 1e-7), "") << "corners of the part drawn so the edit lacks";
            EXPECT_EQ(CornersMissing(edited, drawn, 1e-7), "") << "corners of the edit the part drawn so lacks";
        }
        ExpectExportedArea(&part, expected);
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
        EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
        ExpectBendLinesMated(copy.FlatDb());
    }
}

// A tab with a round hole across its old far line, given a larger radius
// with the outside kept so that the new far line lies in the hole's reach
// too, or past it: the hole's part in the old strip is a notch of the
// tab's edge, which the cut back to the new far line takes with the band
// it drops; the band the strip gains is laid less the hole's part in it,
// in two pieces round a hole crossing both lines, and the tab keeps the
// rest of the hole as a notch of its new edge. A tab square to its bend
// for a short run only, then narrowing (its sides slanting across the new
// far line), was refused as running past the flange's edge; a square tab
// is the plain case beside it. The flat area is the plate's less its band
// to the far line, the strip over the edge and the tab's outline past the
// line, less the hole; the part drawn with the new values loads to it,
// corner for corner.
TEST_F(SheetPartsTest, ATabsHoleAcrossItsOldFarLineKeepsItsPlaceWhenTheKeptOutsideMovesTheLinePast) {
    const double W = 100, H = 60, t = 2, k = 0.4, a = 30, w = 40, flare = 5;
    struct Case {
        double degrees, from, to;
        bool narrows;
        double stub, x, y, r;  // the square run; the hole's centre and radius in the tab
    } cases[] = {
        // The hole across both far lines.
        {90, 1, 4, true, 4.5, 4.5, 20, 2.5},   {-90, 1, 4, true, 4.5, 4.5, 20, 2.5},
        {90, 1, 4, true, 4.5, 4.4, 4.2, 2.7},  {-90, 1, 4, true, 4.5, 4.6, 35, 2.6},
        {60, 1, 5, true, 3, 2.9, 14, 1.6},     {-60, 1, 5, true, 3, 2.9, 26, 1.6},
        {90, 1, 4, false, 4.5, 4.5, 20, 2.5},  {-90, 1, 4, false, 4.5, 4.4, 5, 2.7},
        // Across the old far line only: whole in the new strip.
        {90, 1, 4, true, 4.5, 3.5, 20, 1.2},   {-60, 1, 5, true, 3, 2.3, 20, 1.1},
    };
    for (const Case& c : cases) {
        const double A = std::fabs(c.degrees) * kPi / 180, l = 30;
        auto def = [&](double radius) {
            PartDef p;
            p.t = t;
            p.flanges.push_back(Root(RootShape(W, H).Outline()));
            FlangeDef tab = OnRootEdge(2, 3, W, H, a, w, l, c.degrees * kPi / 180, radius, k);
            if (c.narrows) tab.outline = {{0, 0}, {c.stub, 0}, {l, flare}, {l, w - flare}, {c.stub, w}, {0, w}};
            tab.holes.push_back(Hole{c.x, c.y, c.r, false, {}});
            p.flanges.push_back(tab);
            p.what = std::string(c.narrows ? "narrowing" : "square") + " tab at " + Num(c.degrees) +
                     " degrees, hole of " + Num(c.r) + " at " + Num(c.x) + ", " + Num(c.y) + ", radius " +
                     Num(c.from) + " to " + Num(radius);
            return p;
        };
        auto setback = [&](double r) { return (r + t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0); };
        auto allowance = [&](double r) { return A * (r + k * t); };
        const PartDef before = def(c.from), after = def(c.to);
        SCOPED_TRACE(after.what);
        // The hole lies at its flat place wholly inside the strip and the
        // tab past the far line, whichever values the bend has.
        auto flatArea = [&](const PartDef& p, double r) {
            return W * H - w * setback(r) + w * allowance(r) + OutlineAreaPast(p.flanges[1].outline, setback(r)) -
                   kPi * c.r * c.r;
        };
        ASSERT_LT(setback(c.from), c.x + c.r);
        ASSERT_GT(setback(c.from), c.x - c.r);
        ASSERT_LT(setback(c.to) - allowance(c.to), c.x - c.r);
        const double loaded = flatArea(before, c.from), expected = flatArea(after, c.to);
        PartModel part(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
        ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, c.to, 1, A, k, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_EQ(op.Failure(), "");
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(SheetPartsTest::StrayFlanges(part.FlatDb()), 0);
        ExpectExportedArea(&part, expected);
        PartModel made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
        EXPECT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected) << "the part drawn so";
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
        const std::vector<Point2d> edited = ExportedCorners(&part), drawn = ExportedCorners(&made);
        EXPECT_EQ(edited.size(), drawn.size());
        EXPECT_EQ(CornersMissing(drawn, edited, 1e-7), "") << "corners of the part drawn so the edit lacks";
        EXPECT_EQ(CornersMissing(edited, drawn, 1e-7), "") << "corners of the edit the part drawn so lacks";
        PartModel copy(nullptr, nullptr);
        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, t, copy));
        OperationVisitor again(&copy, nullptr);
        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
        EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
    }
}

// A tab over part of a plate's edge (the plate running on beside the strip)
// with a sharp inside corner at 76 degrees (thickness 2, factor 0.35: the
// setback 2 tan 38 = 1.5626, the strip 1.3264 * 0.7 = 0.9285 wide). The
// plate's hole ends 0.3 short of the plate's edge as drawn: it runs right
// across the strip and 0.33 into the tab, parting the strip. The tab's hole
// begins 0.85 from the tab's edge: 0.71 into the strip, past its middle and
// short of the near line. Given its own values again with the outside kept
// (the strip as it is), the cut along the far line missed the strip's piece
// beyond the plate's hole where the tab's hole crossed the strip's middle
// before it along the line: that piece went to the tab, whose line on the
// near line then faced the plate's with neither naming the other, though
// the area was right. Either order along the line gives the part's own flat,
// record for record, its holes where the load has them, and so does a square
// tab hole, whose two sides the line crosses close the same way.
TEST_F(SheetPartsTest, AKeptOutsideEditKeepsBothPiecesOfAStripPartedByAPlateHoleBesideATabHole) {
    const double W = 120, H = 60, t = 2, k = 0.35, A = 1.3264, a = 5, w = 50, l = 40;
    struct Case {
        double plateY, tabY;  // along the edge: the plate's hole, the tab's from the tab's side
        bool square;          // the tab's hole a square of the same reach
    } cases[] = {{10.35, 21.73, false}, {49.65, 28.27, false}, {10.35, 21.73, true}};
    for (const Case& c : cases) {
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(Rect(W, H)));
        p.flanges[0].holes.push_back(Hole{W - 0.3 - 1.6, c.plateY, 1.6, false, {}});
        p.flanges.push_back(OnRootEdge(2, 0, W, H, a, w, l, A, 0, k));
        p.flanges[1].holes.push_back(c.square ? SquareHole(0.85 + 3, c.tabY, 3, false)
                                              : Hole{0.85 + 3, c.tabY, 3, false, {}});
        p.what = std::string(c.square ? "square" : "round") + " tab hole at " + Num(c.tabY) + ", plate hole at " +
                 Num(c.plateY);
        SCOPED_TRACE(p.what);
        const double setback = t * std::tan(A / 2), allowance = A * k * t;
        ASSERT_GT(setback - 0.3, allowance) << "the plate's hole across the strip";
        ASSERT_GT(setback - 0.85, allowance / 2) << "the tab's hole past the strip's middle";
        ASSERT_LT(setback - 0.85, allowance) << "and short of its near line";
        const double expected = ExpectedArea(p);
        PartModel part(nullptr, nullptr), made(nullptr, nullptr);
        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
        ASSERT_EQ(foldtest::LoadPartText(made, Text(p)), 0);
        ASSERT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected);
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.ModifyBend(2, 0, 1, A, k, 1, 0, 0, 0, 0), 0) << op.Failure();
        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
        EXPECT_EQ(RecordsFault(part.FlatDb()), "");
        EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
        // The strip's two pieces in the strip's record, as the load has them.
        for (std::int32_t id = 1; id <= 3; ++id) {
            fold_detail::Piece edited, loaded;
            ASSERT_TRUE(fold_detail::ReadPiece(part.FlatDb(), id, &edited));
            ASSERT_TRUE(fold_detail::ReadPiece(made.FlatDb(), id, &loaded));
            EXPECT_EQ(edited.subs.size(), loaded.subs.size()) << "record " << id;
            EXPECT_NEAR(fold_detail::PieceArea(edited), fold_detail::PieceArea(loaded), 1e-6 * expected)
                << "record " << id;
        }
        ExpectHolesAtOnePlace(&part, &made);
        ExpectExportedArea(&part, expected);
    }
}

// The places where a loop of a flange of the flat runs back over itself:
// two straight edges of one loop on the same line, overlapping by more
// than a hair, in opposite directions, next to each other or not. Such a
// loop is two faces joined by a slit of no width.
static int BackRunsIn(ModelDb* flat) {
    int runs = 0;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle h(flat, id);
            if (h.RawId() <= 0 || (id != 1 && h.Buffer().Parent() == 0)) continue;
        }
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, id, &piece)) continue;
        for (const fold_detail::Sub& sub : piece.subs) {
            std::vector<const fold_detail::Loop*> loops{&sub.outline};
            for (const fold_detail::Loop& c : sub.cutouts) loops.push_back(&c);
            for (const fold_detail::Loop* loop : loops)
                for (std::size_t i = 0; i < loop->size(); ++i)
                    for (std::size_t j = i + 1; j < loop->size(); ++j) {
                        const fold_detail::Edge& a = (*loop)[i];
                        const fold_detail::Edge& b = (*loop)[j];
                        if (!a.IsLine() || !b.IsLine()) continue;
                        const double ax = a.S().x(), ay = a.S().y();
                        const double dx = a.E().x() - ax, dy = a.E().y() - ay, len = std::hypot(dx, dy);
                        if (len < 1e-6) continue;
                        // b's ends in a's frame: along a, and off its line.
                        auto along = [&](const Point2d& q) { return ((q.x() - ax) * dx + (q.y() - ay) * dy) / len; };
                        auto off = [&](const Point2d& q) { return ((q.y() - ay) * dx - (q.x() - ax) * dy) / len; };
                        if (std::fabs(off(b.S())) > 1e-6 || std::fabs(off(b.E())) > 1e-6) continue;
                        const double b0 = along(b.S()), b1 = along(b.E());
                        if (b1 < b0 && std::min(len, b0) - std::max(0.0, b1) > 1e-6) {
                            ++runs;
                            ADD_FAILURE() << "flange " << id << ": " << ax << "," << ay << " to " << a.E().x() << ","
                                          << a.E().y() << " runs back along " << b.S().x() << "," << b.S().y()
                                          << " to " << b.E().x() << "," << b.E().y();
                        }
                    }
        }
    }
    return runs;
}

// A flange wider than its plate's edge (past one end of it or both), bent
// either way, sharp or round, given new values that leave its near line
// where it is: its own values with the outside kept or not, or with the
// outside kept a new factor only. The cut along the unmoved near line ran
// along the wings' free edges and back, so the plate's outline took them
// and the strip's whole line: the plate one loop round a slit of no width
// along the wings, the area right all the same. Each edit leaves every
// loop of the flat one clean loop, the plate's edge the bend line over its
// own edge only, through the export and a reload; so do edits that move
// the line (a new radius), which were sound already.
TEST_F(SheetPartsTest, AWideFlangesEditLeavingItsNearLineInPlaceLeavesNoSlitInThePlate) {
    const double t = 2, W = 100, H = 60, l = 40;
    struct Span {
        const char* what;
        double a, w;
    };
    const Span spans[] = {{"past both ends of its edge", -10, 80}, {"past one end of its edge", 0, 70}};
    struct Edit {
        const char* what;
        double dr, dk;
        int keep;
    };
    const Edit edits[] = {
        {"its own values", 0, 0, 0},
        {"its own values, the outside kept", 0, 0, 1},
        {"a new factor, the outside kept", 0, -0.06, 1},
        {"a larger radius", 1, 0, 0},
        {"a larger radius, the outside kept", 1, 0, 1},
    };
    for (const Span& s : spans)
        for (const double sign : {1.0, -1.0})
            for (const double r : {0.0, 3.0})
                for (const Edit& e : edits) {
                    const double A = kPi / 2, k = 0.44;
                    PartDef p;
                    p.t = t;
                    p.flanges.push_back(Root(RootShape(W, H).Outline()));
                    FlangeDef f = OnRootEdge(2, 2, W, H, s.a, s.w, l, sign * A, r, k);
                    f.edge = H;
                    p.flanges.push_back(f);
                    p.what = std::string("a flange ") + s.what + (sign > 0 ? ", bent up" : ", bent down") +
                             ", radius " + Num(r) + ", given " + e.what;
                    SCOPED_TRACE(p.what);
                    // The allowance changes by A (dr + dk t); the outside
                    // setback by tan(A/2) dr with the outside kept, else by
                    // half the allowance's change: the strip over the
                    // flange's width, each flange's setback over its edge.
                    const double dBA = A * (e.dr + e.dk * t), dTau = e.keep ? std::tan(A / 2) * e.dr : dBA / 2;
                    const double edited = ExpectedArea(p) + s.w * (dBA - dTau) - H * dTau;
                    PartModel part(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
                    ASSERT_EQ(BackRunsIn(part.FlatDb()), 0) << "as loaded";
                    const int lines = ExpectBendLinesMated(part.FlatDb());
                    OperationVisitor op(&part, nullptr);
                    ASSERT_EQ(op.ModifyBend(2, r + e.dr, 1, A, k + e.dk, e.keep, 0, 0, 0, 0), 0) << op.Failure();
                    EXPECT_NEAR(FlatArea(part.FlatDb()), edited, 1e-6 * edited);
                    EXPECT_EQ(FlatFault(part.FlatDb(), edited), "");
                    EXPECT_EQ(BackRunsIn(part.FlatDb()), 0);
                    EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), lines);
                    ExpectExportedArea(&part, edited);
                    ExpectReloadedFlat(&part, edited);
                    if (HasFailure()) return;
                }
}

// A 100 x 60 plate (thickness 3, factor 0.25) with a flange 30 long on its
// bottom edge, as wide as the edge or 16 wide over 40..56, bent a right
// angle up or down, and a round hole of the flange 8 in from its side,
// across its far line, whose back end laid flat lies `past` beyond the
// strip's near line (into the plate; negative: short of it, in the strip).
// The hole runs right across the strip, whose width it exceeds: radius
// 1.3 at inside radius 0 (strip 1.1781), 2.3 at inside radius 2 (4.3197).
// The flat pattern's records held the flanges' area less the hole, each
// piece once. Given inside radius 3 with the outside kept, the strip grows
// to 5.8905 round the hole, which moves on with the flange: its back
// 0.5707 (inside radius 2) or 1.7123 (0) past the new near line, its front
// short of the new far line, wholly inside the new strip. The edit was
// refused with no reason, though the part drawn so loads; its flat is that
// part's, the hole the new strip's own cut-out where that part has it.
TEST_F(SheetPartsTest, AFlangesHoleAcrossTheStripBackAHairFromTheNearLineTakesAKeptOutsideEditLeavingItInTheStrip) {
    const double W = 100, H = 60, t = 3, k = 0.25, l = 30, grown = 3;
    auto part = [&](bool full, double degrees, double radius, double holeRadius, double past) {
        const double A = std::fabs(degrees) * kPi / 180;
        const double back = radius + t - A * (radius + k * t) - past;
        PartDef p;
        p.t = t;
        p.flanges.push_back(Root(Rect(W, H)));
        p.flanges.push_back(OnRootEdge(2, 3, W, H, full ? 0 : 40, full ? W : 16, l, degrees * kPi / 180, radius, k));
        p.flanges[1].holes.push_back({back + holeRadius, 8, holeRadius, false, {}});
        char what[200];
        std::snprintf(what, sizeof what, "%s flange at %g degrees, inside radius %g, hole of %g whose back lies %g past the near line",
                      full ? "a full-width" : "a narrow", degrees, radius, holeRadius, past);
        p.what = what;
        return p;
    };
    const struct {
        double radius, holeRadius;
    } bends[] = {{0, 1.3}, {2, 2.3}};
    for (bool full : {true, false})
        for (double degrees : {90.0, -90.0})
            for (const auto& b : bends)
                for (double past : {-0.0003, 0.0003, 0.0008}) {
                    const PartDef before = part(full, degrees, b.radius, b.holeRadius, past);
                    Check(before, Text(before), ExpectedArea(before));
                    PartDef after = before;
                    after.flanges[1].radius = grown;
                    SCOPED_TRACE(before.what + ", grown to inside radius 3");
                    ExpectKeptOutsideEditHasTheFlangesFlat(before, after, grown, kPi / 2, k);
                    PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
                    ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
                    OperationVisitor op(&edited, nullptr);
                    ASSERT_EQ(op.ModifyBend(2, grown, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
                    ExpectHolesAtOnePlace(&edited, &made);
                    if (HasFailure()) return;
                }
}

// A plate (60 by 40, 2 thick) with a tab (30 wide, 20 long) bent back by a
// right angle at inside radius 3.75, factor 0.42, one flange's hole across
// its bend line and the other's lying whole in the strip a hair (0.0003)
// short of its bend line, or a hair past it, which the load lays in the
// strip: between them they reach over the whole strip, so no line across
// it is clear of them, and it is laid anew between them, each hole with its
// flange. The hole within the tolerance of its new line went neither to
// the new strip nor to its flange, and a new factor with the outside kept
// was refused ("every line across it runs through the part of a hole it
// holds") though the part drawn with it loads. The flat is that part's:
// its area from the flanges' numbers, the holes where its load has them,
// the strip the band of the new allowance less the whole hole and the
// other's circle segment, the records' sum the exported outline's area
// (no two records overlap). So with both holes lying whole in the strip,
// neither opened onto its edges, their reaches across it overlapping: the
// change was refused as holes across the two bend lines meeting, which
// none is. And with the plate's hole a hair (0.0003) over the near line,
// which the load brings onto it: the edited strip held it that far past
// its outline.
TEST_F(SheetPartsTest, AHoleAHairFromTheStripsEdgeWhereNoLineCrossesTheStripClearStaysInTheEditedStrip) {
    const double W = 60, H = 40, t = 2, radius = 3.75, k = 0.42, w = 30, l = 20;
    const double setback = radius + t;  // a right angle: the outside radius
    // Of a circle of radius r whose centre lies h off a line, the part on
    // the line's other side.
    auto segment = [](double r, double h) { return r * r * std::acos(h / r) - h * std::sqrt(r * r - h * h); };
    // Of a hole whose centre lies `in` from its flange's edge, the part
    // within the setback: laid flat, in the strip.
    auto inStrip = [&](double r, double in) {
        return in + r <= setback ? kPi * r * r
               : in >= setback   ? segment(r, in - setback)
                                 : kPi * r * r - segment(r, setback - in);
    };
    struct Case {
        const char* what;
        double plateDepth, plateR;  // the plate's hole: its centre in from the plate's edge
        double tabX, tabR;          // the tab's: its centre in from the tab's edge
    };
    const Case cases[] = {
        {"the tab's hole 0.0003 short of the far line", 6.6, 3.9, setback - 2.1 - 0.0003, 2.1},
        {"the tab's hole 0.0003 past the far line", 6.6, 3.9, setback - 2.1 + 0.0003, 2.1},
        {"the plate's hole 0.0003 short of the near line", setback - 2.8 - 0.0003, 2.8, 6, 2.1},
        {"the plate's hole 0.0003 past the near line", setback - 2.8 + 0.0003, 2.8, 6, 2.1},
        // Laid flat, the plate's hole reaches 1.25..4.25 across the strip,
        // the tab's 1.96..4.96 (at factor 0.42).
        {"both holes whole in the strip", 3, 1.5, 2, 1.5},
    };
    for (const Case& c : cases)
        for (double factor : {0.46, 0.5, 0.3}) {
            SCOPED_TRACE(std::string(c.what) + ", factor " + Num(factor));
            PartDef before;
            before.t = t;
            before.flanges.push_back(Root(Rect(W, H)));
            before.flanges[0].holes.push_back({42, H - c.plateDepth, c.plateR, false, {}});
            before.flanges.push_back(OnRootEdge(2, 1, W, H, 20, w, l, -kPi / 2, radius, k));
            before.flanges[1].holes.push_back({c.tabX, 20, c.tabR, false, {}});
            PartDef after = before;
            after.flanges[1].k = factor;
            const double expected = ExpectedArea(after);
            const double allowance = kPi / 2 * (radius + factor * t);
            const double strip = w * allowance - inStrip(c.plateR, c.plateDepth) - inStrip(c.tabR, c.tabX);
            PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
            ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
            ASSERT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected) << "the part drawn with the new factor";
            OperationVisitor op(&edited, nullptr);
            ASSERT_EQ(op.ModifyBend(2, radius, 1, kPi / 2, factor, 1, 0, 0, 0, 0), 0) << op.Failure();
            EXPECT_NEAR(FlatArea(edited.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(edited.FlatDb(), expected), "");
            EXPECT_EQ(RecordsFault(edited.FlatDb()), "");
            EXPECT_EQ(CutOutPastItsOutline(edited.FlatDb()), "");
            EXPECT_EQ(StrayFlanges(edited.FlatDb()), 0);
            EXPECT_EQ(ExpectBendLinesMated(edited.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
            fold_detail::Piece laid;
            ASSERT_TRUE(fold_detail::ReadPiece(edited.FlatDb(), 2, &laid));
            // A hole drawn 0.0003 past a line lies in the strip by as much
            // less.
            EXPECT_NEAR(fold_detail::PieceArea(laid), strip, 2e-3);
            ExpectHolesAtOnePlace(&edited, &made);
            ExpectExportedArea(&edited, expected);
            if (HasFailure()) return;
        }
}

namespace {

// A 100 x 80 plate (thickness 3) with a tab 20 long over 40..58 of its
// bottom edge, and a plate hole of radius 0.5 in the bend zone by one end
// of the strip: its centre 0.48 along from the end into the strip (0.02 of
// it in the plate beside the tab) and `depth` in from the plate's edge.
PartDef HoleAtTheStripsEnd(double radius, double k, double depth, bool farEnd, double sign) {
    PartDef p;
    p.t = 3;
    p.flanges.push_back(Root(Rect(100, 80)));
    p.flanges[0].holes.push_back({farEnd ? 57.52 : 40.48, depth, 0.5, false, {}});
    p.flanges.push_back(OnRootEdge(2, 3, 100, 80, 40, 18, 20, sign * kPi / 2, radius, k));
    p.what = "inside radius " + Num(radius) + ", factor " + Num(k) + ", hole " + Num(depth) + " in at the strip's " +
             (farEnd ? "far" : "near") + " end, bent " + Num(sign * 90);
    return p;
}

}  // namespace

// A plate hole in the bend zone at the strip's end, reaching past the far
// line into the tab. Laid flat, the hole's chord on the end line (0.14 either
// side of its centre's depth) lies wholly in the strip with the far line
// beyond it but short of the hole's deepest point, or wholly in the tab with
// the far line short of it: the hole cuts the strip's corner (or the tab's)
// off from the rest, joined to the flange beyond by the bend line alone.
// The load refused it as a hole running right across the strip, which it
// does not; it names the corner now, and leaves nothing in the model.
// Inside radius 0 (strip 1.6493 at factor 0.35, 0.9425 at 0.2) and 0.5
// (2.4347, 1.7279), at either end of the strip, both bend signs.
TEST_F(SheetPartsTest, APlateHoleAtTheStripsEndCuttingACornerOffIsRefusedByName) {
    const struct {
        double radius, k, depth;
    } corners[] = {{0, 0.35, 1.68}, {0.5, 0.35, 1.38}, {0, 0.2, 1.68}, {0.5, 0.2, 1.45}};
    for (const auto& c : corners)
        for (bool farEnd : {false, true})
            for (double sign : {1.0, -1.0}) {
                const PartDef p = HoleAtTheStripsEnd(c.radius, c.k, c.depth, farEnd, sign);
                const std::string failure = RefusalOf(p);
                EXPECT_NE(failure.find("could not be laid flat: a hole at its end across its far line cuts a corner of "
                                       "it or of the flange beyond off from the rest"),
                          std::string::npos)
                    << p.what << ": " << failure;
            }
}

// The same plate hole with its centre a few ten-thousandths off the far
// line (inside radius 0: the far line 3 - 1.5 pi k in from the plate's edge;
// 0.5: 3.5 - pi / 2 (0.5 + 3 k)), so that its chord on the end line lies
// across that line: the hole parts the strip's corner from the flange
// beyond and leaves both corners joined to the rest. The load laid it flat
// to the flanges' area, but the saved part's strip, cut again along the
// far line after it is joined with the tab, ended the hole's arc at the
// circle's joint beside the line and began the line at the joint's foot:
// its loop stayed open by the offset, and the reload unfolded a hundredth
// of a mm2 short (k 0.28, the hole at 1.68: 8274.954159 for 8274.965042).
// The loaded and the reloaded part each unfold to the flanges' area with
// every loop closed, every bend line mated, and export it.
TEST_F(SheetPartsTest, APlateHoleAcrossTheFarLineAtTheStripsEndUnfoldsAgainAfterSaveAndReload) {
    const double t = 3;
    for (double radius : {0.0, 0.5})
        for (double k : {0.28, 0.31})
            for (double off : {-0.000531, 0.0004})
                for (bool farEnd : {false, true})
                    for (double sign : {1.0, -1.0}) {
                        const double far = (radius + t) - kPi / 2 * (radius + k * t);
                        const PartDef p = HoleAtTheStripsEnd(radius, k, far + off, farEnd, sign);
                        SCOPED_TRACE(p.what);
                        // The plate less the hole, the tab and its strip,
                        // each side less its setback over the tab's 18.
                        const double expected = 100 * 80 - kPi * 0.25 + 18 * 20 +
                                                18 * (kPi / 2 * (radius + k * t) - 2 * (radius + t));
                        ASSERT_NEAR(expected, ExpectedArea(p), 1e-9);
                        PartModel part(nullptr, nullptr);
                        ASSERT_EQ(foldtest::LoadPartText(part, Text(p)), 0);
                        EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
                        EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
                        EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
                        PartModel copy(nullptr, nullptr);
                        ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, t, copy));
                        OperationVisitor again(&copy, nullptr);
                        ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
                        EXPECT_NEAR(FlatArea(copy.FlatDb()), expected, 1e-6 * expected) << "after reload";
                        EXPECT_EQ(FlatFault(copy.FlatDb(), expected), "") << "after reload";
                        EXPECT_LE(LargestBreakInLoops(copy.FlatDb()), kRoundingBreak) << "after reload";
                        EXPECT_EQ(ExpectBendLinesMated(copy.FlatDb()), ExpectBendLinesMated(part.FlatDb()));
                        ExpectExportedArea(&copy, expected);
                    }
}

// The plate and tab above (100 by 60, 2 thick, the tab over 20..36 of the
// plate's edge, bent up or down at outside radius 2.5, factor 0.41) with a
// round plate hole (radius 0.6, at 27) lying wholly in the tab's run-on
// under the strip, its cap on the far line, a few ten-thousandths past it
// or short of it, or short of it by more than the tolerance but closer
// than a cut across the strip keeps clear of an edge. No line across the
// strip runs past the hole to change the strip's length along: a change
// was refused although the part drawn with the new values loads. Edited to
// another factor alone or to an outside radius 1 larger or 0.3 smaller,
// with the outside kept or not: the plate's side of the strip does not
// move, so the hole stays where it is (in the strip, or across the new far
// line into the tab). Each record holds its flange's material between the
// new lines less its part of the hole (the part's own numbers), no two
// overlap, every bend line is mated and the export is the flat.
TEST_F(SheetPartsTest, AChangeOfAStripHoldingAPlateHoleWhoseCapLiesOnTheFarLineLeavesTheHoleAtItsPlace) {
    const double t = 2, factor = 0.41, r = 0.6, outside = 2.5;
    // Of a circle about height c, the part between heights a < b.
    auto between = [](double c, double radius, double a, double b) {
        auto beyond = [&](double h) {
            h = std::clamp(h, -radius, radius);
            return radius * radius * std::acos(h / radius) - h * std::sqrt(radius * radius - h * h);
        };
        return beyond(a - c) - beyond(b - c);
    };
    const struct {
        const char* name;
        double dk, dr;
    } edits[] = {
        {"a factor 0.0123 up", 0.0123, 0}, {"a factor 0.05 down", -0.05, 0}, {"an outside radius 1 up", 0, 1},
        {"an outside radius 0.3 down", 0, -0.3}};
    for (double angle : {kPi / 2, -kPi / 2})
        for (double past : {0.0003, 0.0, -0.0003, -0.0012, -0.02})
            for (const auto& e : edits)
                for (int keep : {0, 1}) {
                    // A right angle: the setback is the outside radius.
                    const double setback = outside, allowance = kPi / 2 * (outside - t + factor * t);
                    const double far = setback - allowance, centre = far - past + r;
                    const double newAllowance = kPi / 2 * (outside + e.dr - t + (factor + e.dk) * t);
                    const double grow = keep ? e.dr : (newAllowance - allowance) / 2;
                    const double nearAt = setback + grow, farAt = nearAt - newAllowance;
                    const double plate = 6000 - 16 * nearAt - between(centre, r, nearAt, 60);
                    const double strip = 16 * newAllowance - between(centre, r, farAt, nearAt);
                    const double tab = 16 * (30 - setback - grow) - between(centre, r, -100, farAt);
                    const double area = plate + strip + tab;
                    SCOPED_TRACE(std::string(e.name) + (keep ? ", the outside kept" : "") + ", bend " + Num(angle) +
                                 ", the cap " + Num(past) + " past the far line");
                    ASSERT_NEAR(area,
                                6000 - 16 * nearAt + 16 * newAllowance + 16 * (30 - setback - grow) - kPi * r * r,
                                1e-9);
                    PartModel part(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(
                                  part, PlateAndBottomTabText(angle, outside, factor,
                                                              PlateHoleBelowText(false, r, far - past + 2 * r))),
                              0);
                    OperationVisitor op(&part, nullptr);
                    ASSERT_EQ(op.ModifyBend(2, outside + e.dr, 0, kPi / 2, factor + e.dk, keep, 0, 0, 0, 0), 0)
                        << op.Failure();
                    // The load brings a cap 0.0003 past the far line onto it:
                    // the hole's part in a record differs by that shift.
                    ExpectEditedPlateStripTab(&part, area, {plate, strip, tab}, 2e-3);
                    if (HasFailure()) return;
                }
}

// A hole of the tab lying wholly in its run-on (laid flat, in the strip)
// whose back ends short of the near line by more than the tolerance but
// closer than a cut across the strip keeps clear of an edge (0.0012, 0.01,
// 0.03 short): no line across the strip runs before the hole to change the
// strip's length along, and a kept-outside change was refused although the
// part drawn with the new values loads. Round and a slot, up and down, the
// inside radius grown from 0.5 to 1 or the factor from 0.41 to 0.5: the
// flat is the part's drawn with the new values (its area from the
// flanges), through the export and a reload, the round hole where that
// part's load has it (moved on with the tab).
TEST_F(SheetPartsTest, AKeptOutsideChangeOfAStripHoldingATabHoleJustShortOfTheNearLineMovesTheHoleWithTheTab) {
    const struct {
        const char* name;
        double radius, k;
    } edits[] = {{"grown to inside radius 1", 1, 0.41}, {"given factor 0.5", 0.5, 0.5}};
    for (bool slot : {false, true})
        for (double degrees : {90.0, -90.0})
            for (double past : {-0.0012, -0.01, -0.03})
                for (const auto& e : edits) {
                    const PartDef before = TabRunOnHoleBackByNearLine(degrees, 0.5, past, slot);
                    PartDef after = before;
                    after.flanges[1].radius = e.radius;
                    after.flanges[1].k = e.k;
                    SCOPED_TRACE(before.what + ", " + e.name);
                    ExpectKeptOutsideEditHasTheFlangesFlat(before, after, e.radius, kPi / 2, e.k);
                    if (HasFailure()) return;
                    if (slot) continue;
                    PartModel edited(nullptr, nullptr), made(nullptr, nullptr);
                    ASSERT_EQ(foldtest::LoadPartText(edited, Text(before)), 0);
                    ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
                    OperationVisitor op(&edited, nullptr);
                    ASSERT_EQ(op.ModifyBend(ChangedBendRecord(*edited.ModelDb(), *made.ModelDb()), e.radius, 1,
                                            kPi / 2, e.k, 1, 0, 0, 0, 0),
                              0)
                        << op.Failure();
                    const std::vector<std::array<double, 3>> got = ExportedCircles(&edited),
                                                             want = ExportedCircles(&made);
                    EXPECT_EQ(want.size(), 1u);
                    EXPECT_EQ(CirclesMissing(want, got, 1e-7), "");
                    EXPECT_EQ(CirclesMissing(got, want, 1e-7), "");
                    if (HasFailure()) return;
                }
}

// The 100 x 60 root with a tab 16 wide on its right edge (inside radius
// 0.5, factor 0.44, a right angle either way), a round root hole (radius
// 1.6) across the near line whose cap ends on the far line, a few
// ten-thousandths past it or short of it, and a round tab hole (radius 3.2,
// 0.2 along the line from the root's) whose back lies just past the far
// line in the tab (0.0012 or 0.01): the two keep apart. Given inside
// radius 1.5 with the outside kept, the far line moves 1 into the tab, past
// the tab hole's back, and the tab moves in by 2 less the allowance's
// growth: the holes meet in the new strip and part it, no line across it
// clear of them. The edit was refused although the part drawn with the new
// values loads. The flat is that part's: the flanges' area less the holes,
// their common part once (the lens of the two circles, from the part's
// numbers).
TEST_F(SheetPartsTest, AKeptOutsideChangeBringingATabHoleOntoAPlateHolesCapOnTheFarLinePartsTheStrip) {
    const double t = 2, k = 0.44, r0 = 0.5, r1 = 1.6, r2 = 3.2, dy = 0.2, R = 1.5;
    for (double sign : {1.0, -1.0})
        for (double past : {0.0003, 0.0, -0.0003})
            for (double beyond : {0.0012, 0.01}) {
                const double ba = kPi / 2 * (r0 + k * t);
                const HolesPair pair{r0, sign, 16, r1, ba + past, r2, -beyond, dy, false, false, false};
                double overlap = 0;
                const PartDef before = HolesAcrossBothLines(pair, &overlap);
                PartDef after = before;
                after.flanges[1].radius = R;
                // Where the edit puts them: the root hole stays, the tab's
                // lies from the new far line as it lay in the tab.
                const double so = R + t, baN = kPi / 2 * (R + k * t);
                const double xr = 100 - (r0 + t) + ba + past - r1;
                const double xt = (r0 + t) + beyond + r2;
                const double lens = LensArea(r1, r2, std::hypot(100 - so + baN + (xt - so) - xr, dy));
                SCOPED_TRACE(before.what);
                ASSERT_EQ(overlap, 0) << "the holes keep apart before the edit";
                ASSERT_GT(lens, 0.1) << "and meet after it";
                ExpectKeptOutsideEditHasTheFlangesFlat(before, after, R, kPi / 2, k, ExpectedArea(after) + lens);
                if (HasFailure()) return;
            }
}

// A plate hole across the near lines of a tab ending 10 short of a corner
// and of the flange along the corner's other edge, its top short of the
// plate's edge: the plate's corner between the tab's end and the flange's
// near line is parted from the rest of the plate by the hole and meets it
// through the two strips alone, a piece of the plate of its own. A tab on
// the same edge whose strip was built after both was cut along its whole
// near line, past which the corner lies, and the corner went with its band:
// the flat was the corner's material short and the flange's bend line beside
// the corner had no partner. The far tab's strip built last, between the
// two or first, either sign of the flange's bend:
// the flanges' area less the hole, every loop closed, every bend line mated,
// through the export and the reload.
TEST_F(SheetPartsTest, APlateCornerPartedByAHoleAcrossTwoNearLinesKeepsItsMaterialThroughALaterStrip) {
    const double W = 100, H = 60, t = 2, r = 3, k = 0.44;
    enum { kCornerTab, kFlange, kFarTab };
    // The strips are built from the file's last flange to its first; the far
    // tab's is built after the corner's two, between them, or before them.
    const int orders[][3] = {
        {kFarTab, kCornerTab, kFlange}, {kCornerTab, kFarTab, kFlange}, {kCornerTab, kFlange, kFarTab}};
    for (const double sign : {1.0, -1.0})
        for (const auto& order : orders) {
            PartDef p;
            p.t = t;
            // Relief slots 8 deep beside the far tab over 10..30 on the top
            // edge, past its near line.
            FlangeDef root = Root({{0, 0}, {W, 0}, {W, H}, {31.75, H}, {31.75, H - 8}, {30, H - 8}, {30, H}, {10, H},
                                   {10, H - 8}, {8.25, H - 8}, {8.25, H}, {0, H}});
            // Across the tab's near line (y 55) over 89.05..95.55, so over the
            // whole run 90..95 between the tab's end and the flange's near
            // line (x 95), 0.7 past the latter; its top at 57.4.
            root.holes.push_back({92.3, 54, 3.4, false, {}});
            p.flanges.push_back(root);
            std::string what = "flange bent " + Num(sign * 90) + ", order";
            for (int i = 0; i < 3; ++i) {
                const int id = i + 2;
                switch (order[i]) {
                    case kCornerTab:
                        p.flanges.push_back(OnRootEdge(id, 1, W, H, 70, 20, 15, kPi / 2, r, k));
                        what += " corner-tab";
                        break;
                    case kFlange:
                        p.flanges.push_back(OnRootEdge(id, 0, W, H, 0, H, 20, sign * kPi / 2, r, k));
                        what += " flange";
                        break;
                    default:
                        p.flanges.push_back(OnRootEdge(id, 1, W, H, 10, 20, 15, kPi / 2, r, k));
                        what += " far-tab";
                        break;
                }
            }
            p.what = what;
            CheckLoad(p, ExpectedArea(p), true);
            if (HasFailure()) return;
        }
}

// A plate slot lying in a narrow tab's band along its near line, its
// straight back a hair short of the line, on it, or a hair past it (within
// the tolerance: taken as on it), while a slot of the plate across the near
// line of a full-width flange on the opposite edge keeps the tab's notch
// from being cut on the records. The notch cut in one step took the slot's
// back on the line for the slot crossing the band's border and gave up, and
// the cut along the whole near line left the plate without its material
// beside the tab: the load was refused. The band's slot goes to the strip
// at its place: the flanges' area less both slots, every loop closed, every
// bend line mated, through the export and the reload.
TEST_F(SheetPartsTest, APlateSlotInATabsBandWithItsBackOnTheNearLineGoesToTheStrip) {
    const double W = 60, H = 146, t = 2;
    // The narrow tab's near line: its outside setback (4.25 + 2) in from x = W.
    const double nearX = W - (4.25 + t), r = 1.2;
    auto slot = [](double back, double r, double y0, double y1) {
        Hole h{0, 0, 0, false, {{back + 2 * r, y0}, {back + 2 * r, y1}, {back, y1}, {back, y0}}};
        h.sweeps = {0, kPi, 0, kPi};
        return h;
    };
    for (const double gap : {0.0003, 0.0, -0.0003}) {
        PartDef p;
        p.t = t;
        FlangeDef root = Root(Rect(W, H));
        // Across the full flange's near line (x = 6) from x 1.1 to 7.66.
        root.holes.push_back(slot(1.1, 3.28, 24, 135));
        root.holes.push_back(slot(nearX + gap, r, 46.6, 67.4));
        p.flanges.push_back(root);
        p.flanges.push_back(OnRootEdge(2, 2, W, H, 0, H, 30, kPi / 2, 4, 0.32));
        p.flanges.push_back(OnRootEdge(3, 0, W, H, 25, 51.5, 40, kPi / 2, 4.25, 0.5));
        p.what = "slot back " + Num(gap) + " from the near line into the band";
        CheckLoad(p, ExpectedArea(p), true);
        if (HasFailure()) return;
    }
}

// A 100 x 60 plate (thickness 2) with relief slots beside a tab 30 long and
// 16 wide on its bottom edge over 20..36, bent 90 degrees either way at
// inside radius 0.5 (factor 0.41: the setback 2.5, the strip 2.0735 wide).
// A round hole of the plate (radius 0.6) lies in its run-on, laid flat
// wholly in the strip, 0.3 short of the near line; a hole of the tab
// (radius 1) across the far line, its centre 0.3 past it, meets it there,
// the two one notch of the strip's far edge. With the outside kept, a
// larger angle (the setback held at the outside radius) or a larger radius
// too moves the tab away from the plate, and the two holes apart. The cuts
// took the notch for the tab's and moved the plate's hole with the tab,
// the flat the two holes' common part too large. The flat is now the part
// drawn with the new values: the flanges' less both whole holes (their
// common part added back before the edit), the plate's hole where it is
// drawn, the tab's moved with the tab, every record's loops closed and its
// lines mated as the part drawn so has them.
// With the plate's hole's back 0.0003 short of the near line (within the
// tolerance: the first build leaves a sliver of the strip before it) and a
// larger tab hole (radius 1.3), their notch runs to within a hair of the
// strip's near edge and no line across the strip is clear of it: the edits
// moving the tab away (a larger radius, or a smaller angle bringing the
// near line into the strip across the plate's hole) were refused.
TEST_F(SheetPartsTest, AKeptOutsideEditMovingATabsHoleOffAPlateHoleInTheStripLeavesThePlateHoleInPlace) {
    const double W = 100, H = 60, t = 2, k = 0.41, r0 = 0.5, w = 16, l = 30, rP = 0.6;
    const struct {
        double gap, rK;          // the plate hole's back short of the near line, the tab hole's radius
        double degrees, radius;  // the new values
        bool whole;              // the plate's hole wholly in the new strip
    } cases[] = {{0.3, 1, 110, 0.5, true}, {0.3, 1, 100, 0.7, true}, {0.0003, 1.3, 100, 0.7, false},
                 {0.0003, 1.3, 80, 0.5, false}};
    for (const double sign : {1.0, -1.0})
        for (const auto& c : cases) {
            const double gap = c.gap, rK = c.rK;
            auto def = [&](double degrees, double radius) {
                RootShape root(W, H);
                root.AddNotch(3, 19, 20, 6.25);
                root.AddNotch(3, 36, 37, 6.25);
                PartDef p;
                p.t = t;
                p.flanges.push_back(Root(root.Outline()));
                p.flanges[0].holes.push_back({28, r0 + t - gap - rP, rP, false, {}});
                p.flanges.push_back(OnRootEdge(2, 3, W, H, 20, w, l, sign * degrees * kPi / 180, radius, k));
                p.flanges[1].holes.push_back({r0 + t + 0.3, 8, rK, false, {}});
                p.what = "plate hole " + Num(gap) + " short, tab hole radius " + Num(rK) + ", bend " +
                         Num(sign * 90) + " to " + Num(sign * degrees) + " at radius " + Num(radius);
                return p;
            };
            const PartDef before = def(90, r0), after = def(c.degrees, c.radius);
            SCOPED_TRACE(after.what);
            const double A = c.degrees * kPi / 180;
            const double setback = (c.radius + t) * (A <= kPi / 2 ? std::tan(A / 2) : 1.0);
            const double far0 = r0 + t - kPi / 2 * (r0 + k * t), far = setback - A * (c.radius + k * t);
            // Laid flat from the near line's side: one notch before, apart
            // after, the tab's hole across the far line both times.
            const double plateFront = r0 + t - gap - 2 * rP, tabTop0 = far0 - 0.3 + rK, tabTop = far - 0.3 + rK;
            ASSERT_LT(plateFront, tabTop0);
            ASSERT_GT(plateFront, tabTop);
            ASSERT_GT(tabTop, far);
            if (c.whole) {
                ASSERT_LT(setback - gap, r0 + t) << "the plate's hole wholly in the new strip";
            }
            const double loaded = ExpectedArea(before) + LensArea(rP, rK, (plateFront + rP) - (far0 - 0.3));
            const double expected = ExpectedArea(after);
            PartModel part(nullptr, nullptr), made(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
            ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
            ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
            ASSERT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected) << "the part drawn so";
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, c.radius, 1, A, k, 1, 0, 0, 0, 0), 0) << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            EXPECT_EQ(RecordsFault(part.FlatDb()), "");
            EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
            ExpectHolesAtOnePlace(&part, &made);
            ExpectExportedArea(&part, expected);
        }
}

// A plate slot in a tab's band, its straight back a few ten-thousandths
// into the plate from the near line, and a round tab hole in the tab's
// run-on whose cap reaches as far past the far line (a tab bent 108
// degrees): laid flat both lie in the strip and meet there, one cut-out of
// the strip. A kept-outside change of the factor alone (0.35 to 0.43, the
// bend's own radius and angle) moves the far line and the tab out by the
// allowance's growth and takes the tab's hole clear of the slot. It was
// refused with no reason of its own. The flat is the flanges' area with
// the new allowance less the slot and the hole (shapely, from the part's
// numbers), through the export and the reload.
TEST_F(EditsOfStripsWhereHolesMeet, AFactorChangeOfAStripHoldingAPlateSlotMeetingATabHoleMovesTheHoleWithTheTab) {
    const char* file = "tab_over_a_slot_meeting_its_hole_whole_in_the_strip_given_a_new_factor.3d";
    SCOPED_TRACE(file);
    CheckFileEdit(file, 4, 5, 108.3855605837933, 0.43, 1, 0, 20365.69605271, 20373.69947078, nullptr);
    if (HasFailure()) return;
    PartModel part(nullptr, nullptr);
    ASSERT_EQ(foldtest::LoadPartText(part, DataFile(file)), 0);
    OperationVisitor op(&part, nullptr);
    ASSERT_EQ(op.ModifyBend(4, 5, 1, 108.3855605837933 * kPi / 180, 0.43, 1, 0, 0, 0, 0), 0) << op.Failure();
    PartModel copy(nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(foldtest::SaveAndReopen(part, part.Thickness(), copy));
    OperationVisitor again(&copy, nullptr);
    ASSERT_EQ(again.BuildFlat(), 0) << again.Failure();
    EXPECT_NEAR(FlatArea(copy.FlatDb()), 20373.69947078, 1e-6 * 20373.69947078) << "after reload";
    EXPECT_EQ(FlatFault(copy.FlatDb(), 20373.69947078), "") << "after reload";
    ExpectBendLinesMated(copy.FlatDb());
}

// A 100 x 60 plate (thickness 2) with relief slots beside a tab 30 long and
// 16 wide on its bottom edge over 20..36, bent 90 degrees either way at
// inside radius 0.5 (factor 0.5: the setback 2.5, the strip 2.3562 wide).
// A slot of the plate (half width 1.5, running 22..34 along the edge) lies
// across the near line, its straight far side 0.0003 past the far line (the
// first build brings it onto the line and parts the strip there); a round
// hole of the tab (radius 0.6, its centre 0.06 past the far line) pokes out
// of the slot into the tab. With the outside kept, a smaller factor
// narrows the strip and brings the tab 0.7226 nearer: the tab's hole then
// lies wholly inside the slot, which runs on past the new far line into the
// tab. The edit was refused; it now gives the flanges less the slot alone.
TEST_F(SheetPartsTest, AKeptOutsideEditMovingATabsHoleIntoAPlateSlotAcrossTheStripIsMade) {
    const double W = 100, H = 60, t = 2, r0 = 0.5, w = 16, l = 30, rs = 1.5, rK = 0.6;
    for (const double sign : {1.0, -1.0})
        for (const double k : {0.27, 0.2}) {
            const double far0 = r0 + t - kPi / 2 * (r0 + 0.5 * t), far = r0 + t - kPi / 2 * (r0 + k * t);
            auto def = [&](double factor, bool tabHole) {
                RootShape root(W, H);
                root.AddNotch(3, 19, 20, 6.25);
                root.AddNotch(3, 36, 37, 6.25);
                PartDef p;
                p.t = t;
                p.flanges.push_back(Root(root.Outline()));
                const double y0 = far0 - 0.0003, y1 = y0 + 2 * rs;
                Hole slot{0, 0, 0, false, {{22 + rs, y0}, {34 - rs, y0}, {34 - rs, y1}, {22 + rs, y1}}};
                slot.sweeps = {0, kPi, 0, kPi};
                p.flanges[0].holes.push_back(slot);
                p.flanges.push_back(OnRootEdge(2, 3, W, H, 20, w, l, sign * kPi / 2, r0, factor));
                if (tabHole) p.flanges[1].holes.push_back({r0 + t + 0.06, 8, rK, false, {}});
                p.what = "factor 0.5 to " + Num(factor) + " at " + Num(sign * 90);
                return p;
            };
            const PartDef before = def(0.5, true), after = def(k, true);
            SCOPED_TRACE(after.what);
            // Laid flat from the plate's side: the tab's hole across the far
            // line and past the slot's far side before, inside the slot after.
            ASSERT_LT(far0 - 0.06 - rK, far0 - 0.0003);
            ASSERT_GT(far - 0.06 - rK, far0 - 0.0003);
            ASSERT_LT(far - 0.06 + rK, far0 - 0.0003 + 2 * rs);
            const double expected = ExpectedArea(def(k, false));
            PartModel part(nullptr, nullptr), made(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
            ASSERT_EQ(foldtest::LoadPartText(made, Text(def(k, false))), 0);
            ASSERT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected) << "the part drawn so";
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, r0, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            EXPECT_EQ(RecordsFault(part.FlatDb()), "");
            EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
            ExpectExportedArea(&part, expected);
        }
}

// A tab's round hole ending on its far line, or a hair short of it (the
// first build brings it onto the line), and a kept-outside change of the
// radius from 0.5 to 6 at a right angle: the strip would narrow past
// nothing and is laid anew at its new width, which takes the whole hole
// in. The cut along the new far line took the hole off the tab with the
// band, and the flat came out a whole circle too large. The strip keeps it
// as a cut-out at its place: the flanges' area less the circle, as the
// part drawn with the new radius loads.
TEST_F(SheetPartsTest, AStripLaidAnewAtItsNewWidthKeepsATabHoleItTakesInWhole) {
    const double W = 100, H = 60, t = 2, k = 0.44, r0 = 0.5, r1 = 6, rh = 1.2, w = 16, l = 30;
    for (const double sign : {1.0, -1.0})
        for (const double gap : {0.0, 0.0008}) {
            auto def = [&](double radius) {
                RootShape root(W, H);
                PartDef p;
                p.t = t;
                p.flanges.push_back(Root(root.Outline()));
                p.flanges.push_back(OnRootEdge(2, 3, W, H, 20, w, l, sign * kPi / 2, radius, k));
                p.flanges[1].holes.push_back({r0 + t + gap + rh, 8, rh, false, {}});
                p.what = "bend " + Num(sign * 90) + " to radius " + Num(radius) + ", hole " + Num(gap) +
                         " short of the far line";
                return p;
            };
            const PartDef before = def(r0), after = def(r1);
            SCOPED_TRACE(after.what);
            ASSERT_LT(r0 + t + gap + 2 * rh, r1 + t) << "the hole wholly in the new strip";
            const double loaded = ExpectedArea(before), expected = ExpectedArea(after);
            PartModel part(nullptr, nullptr), made(nullptr, nullptr);
            ASSERT_EQ(foldtest::LoadPartText(part, Text(before)), 0);
            ASSERT_NEAR(FlatArea(part.FlatDb()), loaded, 1e-6 * loaded);
            ASSERT_EQ(foldtest::LoadPartText(made, Text(after)), 0);
            ASSERT_NEAR(FlatArea(made.FlatDb()), expected, 1e-6 * expected) << "the part drawn so";
            OperationVisitor op(&part, nullptr);
            ASSERT_EQ(op.ModifyBend(2, r1, 1, kPi / 2, k, 1, 0, 0, 0, 0), 0) << op.Failure();
            EXPECT_NEAR(FlatArea(part.FlatDb()), expected, 1e-6 * expected);
            EXPECT_EQ(FlatFault(part.FlatDb(), expected), "");
            EXPECT_EQ(RecordsFault(part.FlatDb()), "");
            EXPECT_LE(LargestBreakInLoops(part.FlatDb()), kRoundingBreak);
            EXPECT_EQ(ExpectBendLinesMated(part.FlatDb()), ExpectBendLinesMated(made.FlatDb()));
            ExpectHolesAtOnePlace(&part, &made);
            ExpectExportedArea(&part, expected);
        }
}
