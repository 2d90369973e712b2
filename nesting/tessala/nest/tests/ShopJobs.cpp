// The shop jobs of the nesting soak (see ShopJobs.h).
#include "nesting/tessala/nest/tests/ShopJobs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>

namespace tsltest {

// Appends a straight element that stores its start point and the step to its end, then moves the
// pen there. When dropPoints_ is set, a step shorter than 1e-9 adds nothing and leaves the pen
// where it was, so a figure whose arcs meet end to end gets no zero-length edge.
RingPen& RingPen::LineTo(double x, double y) {
    if (dropPoints_ && std::hypot(x - x_, y - y_) < 1e-9) return *this;
    ShopElement e;
    e.x = x_, e.y = y_, e.dx = x - x_, e.dy = y - y_;
    ring_.push_back(e);
    x_ = x, y_ = y;
    return *this;
}

// The radius and start angle come from the pen's present position, so the arc joins the element
// before it without a gap. The sweep is in radians, positive counter-clockwise. With the pen at
// (90, 0) and the centre at (90, 10), the radius is 10, the start angle is -pi/2, and a sweep of
// pi/2 leaves the pen at (100, 10).
RingPen& RingPen::ArcAbout(double cx, double cy, double sweep) {
    ShopElement e;
    e.arc = true;
    e.cx = cx, e.cy = cy, e.r = std::hypot(x_ - cx, y_ - cy);
    e.start = std::atan2(y_ - cy, x_ - cx);
    e.sweep = sweep;
    ring_.push_back(e);
    x_ = cx + e.r * std::cos(e.start + sweep);
    y_ = cy + e.r * std::sin(e.start + sweep);
    return *this;
}

// A full circle is a single arc element starting at angle 0. The sign of the sweep carries the
// direction: outlines turn counter-clockwise, holes clockwise.
ShopRing ShopCircle(double cx, double cy, double r, bool hole) {
    constexpr double kTurn = 2 * 3.14159265358979323846;
    ShopElement e;
    e.arc = true;
    e.cx = cx, e.cy = cy, e.r = r, e.start = 0, e.sweep = hole ? -kTurn : kTurn;
    return {e};
}

namespace {

constexpr double kPi = 3.14159265358979323846;


// Draws the points in the order given and closes the ring with a line back to the first, so
// callers list each corner once and choose the direction by their order. The list must not be
// empty, since pts[0] is read at once.
ShopRing Polygon(const std::vector<std::pair<double, double>>& pts) {
    RingPen pen(pts[0].first, pts[0].second);
    for (std::size_t i = 1; i < pts.size(); ++i) pen.LineTo(pts[i].first, pts[i].second);
    return pen.LineTo(pts[0].first, pts[0].second).Ring();
}

// The corners go up the left side first, which makes the ring clockwise like the hole circles of
// ShopCircle and opposite to the outline of Rect.
ShopRing RectHole(double x0, double y0, double x1, double y1) {
    return Polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

// The last member of the shape is the disc radius; 0 marks a shape that is not a plain disc, and
// Part and RulePart branch on it.
ShopShape Rect(double w, double h) { return {Polygon({{0, 0}, {w, 0}, {w, h}, {0, h}}), {}, 0}; }

// Runs counter-clockwise from the end of the lower left corner arc. Twice rc must not exceed w or
// h, or the straight edges would run backwards. Shape keeps to this: rc is at most 0.15 of the
// size and h at least 0.4 of it.
ShopShape RoundedRect(double w, double h, double rc) {
    RingPen pen(rc, 0);
    pen.LineTo(w - rc, 0).ArcAbout(w - rc, rc, kPi / 2).LineTo(w, h - rc).ArcAbout(w - rc, h - rc, kPi / 2);
    pen.LineTo(rc, h).ArcAbout(rc, h - rc, kPi / 2).LineTo(0, rc).ArcAbout(rc, rc, kPi / 2);
    return {pen.Ring(), {}, 0};
}

// Two half circles of radius h / 2 joined by straight edges, so w must be at least h. Shape asks
// for a height of at most 0.6 of the width.
ShopShape Obround(double w, double h) {
    const double r = h / 2;
    RingPen pen(r, 0);
    pen.LineTo(w - r, 0).ArcAbout(w - r, r, kPi).LineTo(r, h).ArcAbout(r, r, kPi);
    return {pen.Ring(), {}, 0};
}

// Centred at (r, r) so that its box starts at the origin like the other shapes. This is the one
// maker here that sets a disc radius; Washer leaves it 0, so a ring is given turning angles like a
// polygon.
ShopShape Disc(double r) { return {ShopCircle(r, r, r, false), {}, r}; }

ShopShape Washer(double r, double hole) { return {ShopCircle(r, r, r, false), {ShopCircle(r, r, hole, true)}, 0}; }

// A plate with a half-round notch cut into its top edge and round holes.
ShopShape NotchedPlate(double w, double h, double notch, int holes, double holeR) {
    // The outline runs counter-clockwise, so it reaches the top edge from the right. The arc
    // starts at angle 0 about (w / 2, h) and sweeps by -pi, which takes it down through the plate
    // and up to (w / 2 - notch, h); a positive sweep would make a bump instead.
    RingPen pen(0, 0);
    pen.LineTo(w, 0).LineTo(w, h).LineTo(w / 2 + notch, h).ArcAbout(w / 2, h, -kPi).LineTo(0, h).LineTo(0, 0);
    ShopShape s{pen.Ring(), {}, 0};
    for (int k = 0; k < holes; ++k) {
        // Spaces the centres evenly: three holes in a width of 100 sit at 25, 50 and 75.
        const double cx = w * (k + 1) / (holes + 1);
        // The holes sit a third of the way up unless that brings them within 2 of the notch's
        // lowest point. With h = 10, a notch of 3.6 and a hole radius of 1.2 the centre goes to
        // 3.2 rather than 3.33.
        s.holes.push_back(ShopCircle(cx, std::min(h / 3, h - notch - holeR - 2), holeR, true));
    }
    return s;
}

ShopShape Triangle(double w, double h, double apex) { return {Polygon({{0, 0}, {w, 0}, {apex, h}}), {}, 0}; }

ShopShape LShape(double w, double h, double t) {
    return {Polygon({{0, 0}, {w, 0}, {w, t}, {t, t}, {t, h}, {0, h}}), {}, 0};
}

// A square frame whose round hole takes other parts.
ShopShape RoundHoleFrame(double side, double holeR) {
    ShopShape s = Rect(side, side);
    s.holes.push_back(ShopCircle(side / 2, side / 2, holeR, true));
    return s;
}

// A rounded frame with a square hole and a round one.
ShopShape TwoHoleFrame(double w, double h, double rc) {
    ShopShape s = RoundedRect(w, h, rc);
    // Half the side of the square hole and the radius of the round one. Each hole is centred in
    // its own half of the frame, so the smaller of w / 2 and h limits it. For 500 x 300 this gives
    // 87.5, and the holes span 37.5 to 212.5 and 287.5 to 462.5 along x.
    const double a = std::min(w / 2, h) * 0.35;
    s.holes.push_back(RectHole(w / 4 - a, h / 2 - a, w / 4 + a, h / 2 + a));
    s.holes.push_back(ShopCircle(3 * w / 4, h / 2, a, true));
    return s;
}

// Moves the part's outline to the origin and scales it evenly so that the longer side of its box
// is `size`. An outline 40 x 20 with size 200 is scaled by 5 and becomes 200 x 100.
ShopShape EsicupShape(const TestPart& p, double size) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& [x, y] : p.outline) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const double k = size / std::max(maxX - minX, maxY - minY);
    std::vector<std::pair<double, double>> pts;
    for (const auto& [x, y] : p.outline) {
        const double px = std::round((x - minX) * k * 1000) / 1000, py = std::round((y - minY) * k * 1000) / 1000;
        // Compares with the last point kept, not the last one read, so a run of tiny steps is
        // thinned out until it has moved more than 0.01.
        if (pts.empty() || std::hypot(px - pts.back().first, py - pts.back().second) > 0.01) pts.push_back({px, py});
    }
    // Polygon draws the closing edge itself, so a last point that repeats the first is dropped.
    // The size test keeps at least three points.
    if (pts.size() > 3 && std::hypot(pts.front().first - pts.back().first, pts.front().second - pts.back().second) < 0.01)
        pts.pop_back();
    return {Polygon(pts), {}, 0};
}

// Esicup draws from this list with Pick(10), so the count there must follow the list. Changing the
// order changes which parts a seed gets.
const char* const kInstances[] = {"albano", "dagli", "fu", "jakobs1", "jakobs2", "mao",
                                  "marques", "shapes0", "shapes1", "shirts"};

// Holds the random state of one job. Each draw advances the one generator, so adding, removing or
// moving a draw changes what all later draws of that seed give.
class Maker {
public:
    // The product wraps as unsigned arithmetic. An odd multiplier keeps different seeds different
    // while setting neighbouring ones far apart.
    explicit Maker(unsigned seed) : rng_(seed * 2654435761u + 97u) {}
    // Gives 0 to n - 1; n must be above zero because it is the divisor. The raw output of mt19937
    // is fixed by the standard, whereas the results of std::uniform_int_distribution may differ
    // between libraries.
    int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    // Both ends can come up: Between(2, 4) adds 0, 1 or 2 to 2.
    int Between(int a, int b) { return a + Pick(b - a + 1); }
    // A length from a to b in steps of 0.5.
    double Length(double a, double b) { return a + 0.5 * Pick(static_cast<int>((b - a) * 2) + 1); }

    // The allowed turning angles in radians. An empty list differs from {0}: ShopJobTsl writes it
    // as a count of 0 with no angles after it.
    std::vector<double> Angles() {
        switch (Pick(4)) {
        case 0: return {};
        case 1: return {0};
        case 2: return {0, kPi};
        default: return {0, kPi / 2, kPi, 3 * kPi / 2};
        }
    }

    // A polygon or arc part of about `size`, round holes and all.
    ShopShape Shape(double size, int which = -1) {
        const double s = size;
        // A given `which` skips the draw. Of the ten random values 8 and 9 both fall to the
        // default, so two shapes in ten are ESICUP outlines.
        switch (which < 0 ? Pick(10) : which) {
        case 0: return Rect(s, Length(0.3 * s, s));
        // Length needs its upper end no lower than the first, so the size must not fall much below
        // 2 / 0.15. The smallest size the jobs ask for is 15, where the range is 2 to 2.25 and the
        // radius comes out as 2.
        case 1: return RoundedRect(s, Length(0.4 * s, s), Length(2, 0.15 * s));
        case 2: return Obround(s, Length(0.25 * s, 0.6 * s));
        // Half the triangles have their apex over the middle of the base; the others have it
        // anywhere along the base, and an apex at 0 gives a right angle.
        case 3: return Triangle(s, Length(0.3 * s, s), Pick(2) ? s / 2 : Length(0, s));
        case 4: return LShape(s, Length(0.5 * s, s), Length(0.15 * s, 0.4 * s));
        case 5: return NotchedPlate(s, Length(0.5 * s, s), Length(0.08 * s, 0.2 * s), Between(0, 3), 0.06 * s);
        case 6: return Washer(s / 2, Length(0.15 * s, 0.35 * s));
        case 7: return Disc(s / 2);
        default: return Esicup(s);
        }
    }

    ShopShape Esicup(double size) {
        const std::string name = kInstances[Pick(10)];
        auto& in = instances_[name];
        // An instance is loaded on first use and then kept in the map for the rest of the job. If
        // loading fails, a plain rectangle stands in and the second Pick is not made, so the same
        // seed goes on to a different job where the files cannot be read.
        if (in.parts.empty() && !LoadEsicupInstance(EsicupDir() / (name + ".json"), in)) return Rect(size, size / 2);
        return EsicupShape(in.parts[static_cast<std::size_t>(Pick(static_cast<int>(in.parts.size())))], size);
    }

    // Reads the disc radius from p.shape, since `shape` has been moved from by then. A disc looks
    // the same at any angle, so it gets an empty list and no draw is spent on it. Filler, mirror,
    // grain and priority keep their defaults for the caller to change.
    ShopPart Part(const std::string& name, ShopShape shape, int quantity) {
        ShopPart p;
        p.name = name;
        p.quantity = quantity;
        p.shape = std::move(shape);
        p.angles = p.shape.discRadius > 0 ? std::vector<double>{} : Angles();
        return p;
    }

    // Draws the settings common to all kinds. It has to run before the kind's own function, which
    // overrides some of them, such as the spacing, the border or the number of sheets. Half the
    // jobs keep the default border; the others draw each side separately.
    void Settings(ShopJob& job) {
        job.sheetX = Length(2000, 4000);
        job.sheetY = std::round(job.sheetX / 2);
        job.sheets = Between(2, 4);
        const double spacings[] = {0, 2, 5, 8};
        job.spacing = spacings[Pick(4)];
        job.startCorner = 1 + Pick(4);
        job.gridOption = Pick(2);
        job.machineType = 1 + Pick(2);
        if (Pick(2)) {
            const double margins[] = {5, 10, 15};
            for (double& b : job.border) b = margins[Pick(3)];
        }
    }

private:
    std::mt19937 rng_;
    std::map<std::string, EsicupInstance> instances_;
};

// Finds the fewest digits, from 10 up, that read back as exactly the same double, so the text
// loses nothing and short values stay short: 0.5 is written as 0.5, while pi / 2 needs all 17
// digits. Seventeen significant digits are enough for any finite double.
std::string Num(double v) {
    char buf[64];
    for (int precision = 10; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// Writes the marker for "none" as -999. The exact comparison works because the marker is assigned,
// not computed. The edge allowance uses the same marker and also goes through here.
std::string GrainText(double g) { return g == kShopNoGrain ? "-999" : Num(g); }

// Writes one record per element: type 2 for an arc with centre, radius, start and sweep, type 1
// for a line with start point and step. The code after the type is 1 for an outline and 0 for a
// hole, so an outline edge from the origin to (100, 0) reads "1 1 0 0 100 0".
void WriteRing(std::ostringstream& out, const ShopRing& ring, int code) {
    for (const ShopElement& e : ring) {
        if (e.arc)
            out << "2 " << code << " " << Num(e.cx) << " " << Num(e.cy) << " " << Num(e.r) << " " << Num(e.start) << " "
                << Num(e.sweep) << "\n";
        else
            out << "1 " << code << " " << Num(e.x) << " " << Num(e.y) << " " << Num(e.dx) << " " << Num(e.dy) << "\n";
    }
}

void WriteShape(std::ostringstream& out, const ShopShape& s) {
    WriteRing(out, s.outline, 1);
    for (const ShopRing& h : s.holes) WriteRing(out, h, 0);
}

using KindMaker = std::function<void(Maker&, ShopJob&)>;

// Small parts that fit in a frame's hole.
ShopShape SmallShape(Maker& m, double size) {
    // Indices into Maker::Shape. Discs are listed twice and come up two times in seven; 9 reaches
    // the ESICUP default. L shapes, notched plates and washers are left out.
    const int which[] = {0, 1, 2, 3, 7, 7, 9};
    return m.Shape(size, which[m.Pick(7)]);
}

// The table is built once, on the first call, and lives until the program ends, so references into
// it stay valid. MakeShopJob picks a row by seed, so inserting or moving a row changes the kind
// that existing seeds produce.
const std::vector<std::pair<const char*, KindMaker>>& Kinds() {
    static const std::vector<std::pair<const char*, KindMaker>> kinds = {
        {"round holes, part-in-part",
         [](Maker& m, ShopJob& job) {
             job.partInPart = 1;
             const double frame = m.Length(300, 700);
             // This is a radius, so it must stay below half the frame. At 500 it lies between 150
             // and 210, which leaves at least 40 of material on each side.
             const double hole = m.Length(0.3 * frame, 0.42 * frame);
             job.parts.push_back(m.Part("FRAME", RoundHoleFrame(frame, hole), m.Between(1, 4)));
             if (m.Pick(2)) job.parts.push_back(m.Part("RINGFRAME", Washer(frame / 2, 0.7 * frame / 2), m.Between(1, 3)));
             if (m.Pick(2))
                 job.parts.push_back(m.Part("TWOHOLES", TwoHoleFrame(frame, 0.6 * frame, 0.1 * frame), m.Between(1, 3)));
             const int small = m.Between(1, 4);
             for (int k = 0; k < small; ++k)
                 job.parts.push_back(m.Part("IN" + std::to_string(k), SmallShape(m, m.Length(0.05 * frame, 0.25 * frame)),
                                            m.Between(10, 40)));
         }},
        {"discs alone",
         [](Maker& m, ShopJob& job) {
             const double r = m.Length(15, 250);
             job.parts.push_back(m.Part("DISC", Disc(r), m.Between(18, 250)));
             if (m.Pick(3) == 0) job.parts.push_back(m.Part("DISC2", Disc(m.Length(15, 120)), m.Between(18, 120)));
         }},
        {"discs among polygons",
         [](Maker& m, ShopJob& job) {
             // Half of them large discs in a row and small parts for their gaps.
             const bool gaps = m.Pick(2);
             // Replaces the grid option from Settings: two jobs in three with gaps have it on.
             if (gaps) job.gridOption = m.Pick(3) ? 1 : 0;
             job.parts.push_back(m.Part("DISC", Disc(gaps ? m.Length(150, 250) : m.Length(40, 250)),
                                        gaps ? m.Between(6, 20) : m.Between(6, 60)));
             const int n = m.Between(1, 4);
             for (int k = 0; k < n; ++k)
                 job.parts.push_back(m.Part("P" + std::to_string(k), m.Shape(gaps ? m.Length(20, 110) : m.Length(40, 300)),
                                            m.Between(5, 40)));
         }},
        {"grid array",
         [](Maker& m, ShopJob& job) {
             job.gridOption = 1;
             if (m.Pick(2)) job.spacing = 0;
             // Indices into Maker::Shape with triangles and ESICUP outlines doubled. Discs (7) are
             // left out, as they have kinds of their own.
             const int shapes[] = {0, 1, 2, 3, 3, 4, 5, 6, 9, 9};
             job.parts.push_back(m.Part("ARR", m.Shape(m.Length(30, 250), shapes[m.Pick(10)]), m.Between(18, 250)));
         }},
        {"group packing arrays",
         [](Maker& m, ShopJob& job) {
             job.groupPacking = true;
             job.gridOption = 0;
             const int n = m.Between(2, 4);
             for (int k = 0; k < n; ++k)
                 job.parts.push_back(m.Part("G" + std::to_string(k), m.Shape(m.Length(30, 200)), m.Between(18, 120)));
         }},
        {"irregular stock",
         [](Maker& m, ShopJob& job) {
             for (double& b : job.border) b = 0;
             // Either no sheet or one. Zero is allowed because the stock added below still gives
             // the job something to nest on.
             job.sheets = m.Pick(2);
             const double w = m.Length(900, 1600), h = m.Length(700, 1200);
             ShopStock st;
             st.name = "REMNANT";
             st.quantity = m.Between(1, 2);
             if (m.Pick(2)) {
                 // An L-shaped remnant with a square and a round hole.
                 st.shape.outline = Polygon({{0, 0}, {w, 0}, {w, 0.5 * h}, {0.45 * w, 0.5 * h}, {0.45 * w, h}, {0, h}});
                 st.shape.holes.push_back(RectHole(0.1 * w, 0.1 * h, 0.25 * w, 0.3 * h));
                 st.shape.holes.push_back(ShopCircle(0.7 * w, 0.25 * h, 0.12 * h, true));
             } else {
                 // A remnant with a rounded corner, a round bite out of one edge and holes.
                 const double rc = 0.2 * h, bite = 0.15 * h;
                 RingPen pen(0, 0);
                 pen.LineTo(w - rc, 0).ArcAbout(w - rc, rc, kPi / 2).LineTo(w, h).LineTo(0.5 * w + bite, h);
                 pen.ArcAbout(0.5 * w, h, -kPi).LineTo(0, h).LineTo(0, 0);
                 st.shape.outline = pen.Ring();
                 st.shape.holes.push_back(ShopCircle(0.3 * w, 0.4 * h, 0.1 * h, true));
                 st.shape.holes.push_back(RectHole(0.6 * w, 0.3 * h, 0.75 * w, 0.5 * h));
             }
             job.irStocks.push_back(st);
             const int n = m.Between(2, 4);
             for (int k = 0; k < n; ++k)
                 job.parts.push_back(m.Part("R" + std::to_string(k), m.Shape(m.Length(40, 220)), m.Between(4, 30)));
         }},
        {"clamps",
         [](Maker& m, ShopJob& job) {
             // A machine's clamps are all alike: the engine takes every clamp
             // of one stack (xstk) as large as its first.
             const int n = m.Between(1, 3);
             const double w = m.Length(60, 150), h = m.Length(30, 80);
             for (int k = 0; k < n; ++k) {
                 // The clamps cannot overlap or leave the sheet. Sheets are at least 2000 long, so
                 // the bases are 600 or more apart, while the random shift is at most 100 and the
                 // width at most 150. A third clamp on the shortest sheet ends at 1750 at the
                 // latest.
                 const double x = job.sheetX * (0.15 + 0.3 * k) + m.Length(0, 100);
                 job.clamps.push_back({x, 0, x + w, h});
             }
             const int types = m.Between(2, 5);
             for (int k = 0; k < types; ++k)
                 job.parts.push_back(m.Part("C" + std::to_string(k), m.Shape(m.Length(40, 300)), m.Between(4, 40)));
         }},
        {"mix",
         [](Maker& m, ShopJob& job) {
             job.partInPart = m.Pick(2);
             job.groupPacking = m.Pick(4) == 0;
             const int types = m.Between(2, 7);
             for (int k = 0; k < types; ++k)
                 job.parts.push_back(m.Part("M" + std::to_string(k), m.Shape(m.Length(30, 350)), m.Between(2, 40)));
         }},
    };
    return kinds;
}

// ---- The shop-floor rules ---------------------------------------------------------
// Jobs that use the fields the kinds above leave as shipped: filler
// quantities, turned-over copies, grain, sheet groups, shaped stocks with
// one part type, remnants beside sheets, parts between clamps, every
// packing direction.

// A stock of about w x h: a box, an L, a T, a stair or a rounded plate
// with a round bite out of one edge, and the first `holes` (0-3) of the
// holes that shape has room for.
ShopShape StockShape(int which, double w, double h, int holes) {
    ShopShape s;
    // Holes that belong to the chosen outline, in the order they are handed out; each case fills
    // it to suit its own shape.
    std::vector<ShopRing> room;
    switch (which) {
        case 0:
            s.outline = Polygon({{0, 0}, {w, 0}, {w, h}, {0, h}});
            room = {RectHole(0.1 * w, 0.1 * h, 0.3 * w, 0.35 * h), ShopCircle(0.7 * w, 0.5 * h, 0.12 * h, true),
                    ShopCircle(0.3 * w, 0.75 * h, 0.1 * h, true)};
            break;
        case 1:
            s.outline = Polygon({{0, 0}, {w, 0}, {w, 0.5 * h}, {0.45 * w, 0.5 * h}, {0.45 * w, h}, {0, h}});
            room = {RectHole(0.1 * w, 0.1 * h, 0.25 * w, 0.3 * h), ShopCircle(0.7 * w, 0.25 * h, 0.12 * h, true),
                    ShopCircle(0.22 * w, 0.75 * h, 0.1 * h, true)};
            break;
        case 2:
            s.outline = Polygon({{0.35 * w, 0}, {0.65 * w, 0}, {0.65 * w, 0.6 * h}, {w, 0.6 * h}, {w, h}, {0, h},
                                 {0, 0.6 * h}, {0.35 * w, 0.6 * h}});
            // The first hole sits in the stem of the T, which is only 0.3 * w wide, so its radius
            // is taken from w. It spans 0.42 * w to 0.58 * w, inside the stem's 0.35 * w to 0.65 *
            // w.
            room = {ShopCircle(0.5 * w, 0.3 * h, 0.08 * w, true), RectHole(0.1 * w, 0.7 * h, 0.25 * w, 0.9 * h),
                    ShopCircle(0.8 * w, 0.8 * h, 0.08 * h, true)};
            break;
        case 3:
            s.outline = Polygon({{0, 0}, {w, 0}, {w, 0.35 * h}, {0.66 * w, 0.35 * h}, {0.66 * w, 0.7 * h},
                                 {0.33 * w, 0.7 * h}, {0.33 * w, h}, {0, h}});
            room = {RectHole(0.4 * w, 0.1 * h, 0.6 * w, 0.25 * h), ShopCircle(0.85 * w, 0.17 * h, 0.1 * h, true),
                    ShopCircle(0.15 * w, 0.8 * h, 0.08 * h, true)};
            break;
        default: {
            const double rc = 0.2 * h, bite = 0.15 * h;
            RingPen pen(0, 0);
            pen.LineTo(w - rc, 0).ArcAbout(w - rc, rc, kPi / 2).LineTo(w, h).LineTo(0.5 * w + bite, h);
            pen.ArcAbout(0.5 * w, h, -kPi).LineTo(0, h).LineTo(0, 0);
            s.outline = pen.Ring();
            room = {ShopCircle(0.3 * w, 0.4 * h, 0.1 * h, true), RectHole(0.6 * w, 0.3 * h, 0.75 * w, 0.5 * h),
                    ShopCircle(0.12 * w, 0.15 * h, 0.06 * h, true)};
            break;
        }
    }
    // Asking for more holes than the shape has is harmless: the loop stops at the end of the list.
    for (int k = 0; k < holes && k < static_cast<int>(room.size()); ++k) s.holes.push_back(room[k]);
    return s;
}

// The grain of a part or sheet: none, along x, along y (twice as often:
// the start corners turn it), or at another angle (a sheet's is taken as
// along x, with a warning).
double DrawGrain(Maker& m, bool otherAngles) {
    // The odd angle must stay last, because a draw without other angles takes only the first four
    // entries.
    const double grains[] = {kShopNoGrain, 0, kPi / 2, kPi / 2, 0.3};
    const int pick = m.Pick(otherAngles ? 5 : 4);
    return grains[pick];
}

// A part of the rule jobs: some with a filler quantity, some that may be
// turned over (not discs: a turned disc is the same disc).
ShopPart RulePart(Maker& m, const std::string& name, ShopShape shape, int quantity, bool grain) {
    ShopPart p = m.Part(name, std::move(shape), quantity);
    if (m.Pick(3) == 0) p.filler = m.Between(1, 5);
    // For a disc the test stops before the Pick, so no draw is used up.
    if (p.shape.discRadius == 0 && m.Pick(4) == 0) p.mirror = true;
    // Grain may still come out as none here: three parts in four reach DrawGrain, and one of its
    // five entries is no grain, so about three parts in five carry an angle.
    if (grain && m.Pick(4)) p.grain = DrawGrain(m, true);
    return p;
}

// Parts that turn out different when turned over, for the mirror rules.
ShopShape Asymmetric(Maker& m, double s) {
    switch (m.Pick(3)) {
        case 0: return LShape(s, m.Length(0.5 * s, s), m.Length(0.15 * s, 0.35 * s));
        case 1: return Triangle(s, m.Length(0.4 * s, s), m.Length(0.05 * s, 0.3 * s));
        default: {
            ShopShape p = NotchedPlate(s, m.Length(0.5 * s, s), m.Length(0.08 * s, 0.2 * s), 0, 0);
            // The notched plate alone is symmetrical about its middle; this hole, set to the left,
            // is what makes the turned copy differ.
            p.holes.push_back(ShopCircle(0.2 * s, 0.2 * s, 0.06 * s, true));
            return p;
        }
    }
}

// Adds `count` irregular stocks and also changes the whole job: it draws the edge allowance and
// clears the border set by Settings, for any sheets as well. With anyBox false the plain
// rectangle, shape 0, is skipped. The number of sheets is left to the caller.
void RuleStocks(Maker& m, ShopJob& job, int count, const char* prefix, bool anyBox) {
    for (int k = 0; k < count; ++k) {
        ShopStock st;
        st.name = prefix + std::to_string(k);
        st.quantity = m.Between(1, 2);
        st.priority = m.Between(1, 2);
        const double w = m.Length(700, 1600), h = m.Length(500, 1100);
        st.shape = StockShape(anyBox ? m.Pick(5) : 1 + m.Pick(4), w, h, m.Pick(4));
        job.irStocks.push_back(st);
    }
    const double allowances[] = {kShopNoGrain, 0, 3, 6};
    job.edgeAllowance = allowances[m.Pick(4)];
    for (double& b : job.border) b = 0;
}

// Works like Kinds, with the row chosen by seed in MakeShopRuleJob, so the order of the rows
// matters in the same way.
const std::vector<std::pair<const char*, KindMaker>>& RuleKinds() {
    static const std::vector<std::pair<const char*, KindMaker>> kinds = {
        {"fillers on irregular stocks",
         [](Maker& m, ShopJob& job) {
             job.sheets = 0;
             RuleStocks(m, job, m.Between(1, 2), "IR", true);
             job.partInPart = m.Pick(2);
             if (job.partInPart) {
                 const double frame = m.Length(200, 320);
                 ShopPart f = RulePart(m, "FRAME", RoundHoleFrame(frame, 0.38 * frame), m.Between(2, 6), false);
                 // Replaces whatever RulePart drew, so the frame in this kind has a filler
                 // quantity in each job.
                 f.filler = m.Between(1, 4);
                 job.parts.push_back(f);
             }
             const int n = m.Between(2, 4);
             for (int k = 0; k < n; ++k)
                 job.parts.push_back(RulePart(m, "F" + std::to_string(k), m.Shape(m.Length(40, 200)), m.Between(3, 20), false));
         }},
        {"one part type on a shaped stock",
         [](Maker& m, ShopJob& job) {
             job.sheets = 0;
             RuleStocks(m, job, 1, "SHAPED", false);
             ShopShape s = m.Pick(2) ? Disc(m.Length(60, 130)) : m.Shape(m.Length(80, 260));
             ShopPart p = RulePart(m, "ONE", s, m.Between(4, 30), false);
             job.parts.push_back(p);
         }},
        {"remnants beside sheets",
         [](Maker& m, ShopJob& job) {
             job.sheets = m.Between(1, 3);
             RuleStocks(m, job, m.Between(1, 3), "REM", true);
             job.irStockFirst = m.Pick(2);
             const int n = m.Between(2, 4);
             for (int k = 0; k < n; ++k)
                 job.parts.push_back(RulePart(m, "R" + std::to_string(k), m.Shape(m.Length(40, 300)), m.Between(3, 25), false));
         }},
        {"grain sheets",
         [](Maker& m, ShopJob& job) {
             job.sheets = m.Between(1, 2);
             // The first sheet may get the odd angle, but the second size below draws without it.
             job.sheetGrain = DrawGrain(m, true);
             if (m.Pick(2)) {
                 // A second size of another grain, never of the first's size.
                 ShopSheet s;
                 s.x = job.sheetX * 0.6, s.y = job.sheetY * 0.7;
                 s.quantity = m.Between(1, 2);
                 s.grain = DrawGrain(m, false);
                 job.moreSheets.push_back(s);
             }
             const int n = m.Between(1, 4);
             for (int k = 0; k < n; ++k)
                 job.parts.push_back(RulePart(m, "G" + std::to_string(k), m.Shape(m.Length(50, 400)), m.Between(3, 30), true));
         }},
        {"marked sheets",
         [](Maker& m, ShopJob& job) {
             // A small sheet of the first group and a large one of the second;
             // some part types fit only the large one.
             const double small = m.Length(500, 900);
             ShopSheet large;
             // The large sheet takes over the size drawn by Settings, so this has to come before
             // sheetX and sheetY are overwritten with the small one.
             large.x = job.sheetX, large.y = job.sheetY;
             large.quantity = m.Between(1, 3);
             large.priority = 2;
             job.moreSheets.push_back(large);
             job.sheetX = small, job.sheetY = std::round(0.7 * small);
             job.sheets = m.Between(1, 2);
             job.sheetGrain = DrawGrain(m, false);
             const int n = m.Between(2, 4);
             for (int k = 0; k < n; ++k) {
                 // Two types in three are at most 0.4 of the small sheet's length. The rest are
                 // longer than its long side: with a small sheet of 600 they measure 630 to 960.
                 const double size = m.Pick(3) ? m.Length(40, 0.4 * small) : m.Length(1.05 * small, 1.6 * small);
                 // Pick(7) keeps to shapes 0 to 6, so neither discs nor ESICUP outlines appear
                 // here.
                 ShopPart p = RulePart(m, "K" + std::to_string(k), m.Shape(size, m.Pick(7)), m.Between(2, 20), true);
                 p.priority = m.Between(1, 2);
                 job.parts.push_back(p);
             }
         }},
        {"clamps and the parts between them",
         [](Maker& m, ShopJob& job) {
             const int n = m.Between(1, 3);
             const double w = m.Length(60, 150), h = m.Length(20, 80);
             for (int k = 0; k < n; ++k) {
                 const double x = job.sheetX * (0.15 + 0.3 * k) + m.Length(0, 100);
                 job.clamps.push_back({x, 0, x + w, h});
             }
             job.nestAroundClamp = m.Pick(2);
             const int types = m.Between(2, 5);
             for (int k = 0; k < types; ++k)
                 job.parts.push_back(RulePart(m, "C" + std::to_string(k), m.Shape(m.Length(30, 300)), m.Between(4, 40), false));
         }},
        {"turned-over copies",
         [](Maker& m, ShopJob& job) {
             job.partInPart = m.Pick(2);
             const int types = m.Between(1, 4);
             for (int k = 0; k < types; ++k) {
                 ShopPart p = RulePart(m, "T" + std::to_string(k), Asymmetric(m, m.Length(60, 300)), m.Between(4, 40), false);
                 // Overrides the one-in-four chance of RulePart: here three types in four may be
                 // turned over. The angles are replaced too, so the empty list does not occur for
                 // these parts.
                 p.mirror = m.Pick(4) != 0;
                 const std::vector<double> few[] = {{0}, {0, kPi}, {0, kPi / 2, kPi, 3 * kPi / 2}};
                 p.angles = few[m.Pick(3)];
                 job.parts.push_back(p);
             }
             if (job.partInPart) {
                 const double frame = m.Length(250, 400);
                 ShopPart f = RulePart(m, "HOLDER", NotchedPlate(frame, frame, 0.1 * frame, 1, 0.2 * frame), m.Between(2, 6), false);
                 f.mirror = true;
                 job.parts.push_back(f);
                 // The disc's radius is at most 0.12 of the frame against 0.2 for the holder's
                 // hole, so it has room to lie inside.
                 job.parts.push_back(RulePart(m, "INSIDE", Disc(m.Length(15, 0.12 * frame)), m.Between(4, 20), false));
             }
         }},
    };
    return kinds;
}

}  // namespace

int ShopKindCount() { return static_cast<int>(Kinds().size()); }

ShopJob MakeShopJob(unsigned seed) {
    Maker m(seed);
    ShopJob job;
    job.seed = seed;
    m.Settings(job);
    // Seeds count from 1, and consecutive seeds step through the kinds in turn. With the eight
    // kinds here, seed 1 takes the first, seed 8 the last and seed 9 the first again.
    const auto& kind = Kinds()[(seed - 1) % Kinds().size()];
    job.kind = kind.first;
    kind.second(m, job);
    // A kind that sets sheets to 0 is expected to add an irregular stock; otherwise the job gets
    // one sheet. This comes before the summary so that the text describes the finished job.
    if (job.sheets == 0 && job.irStocks.empty()) job.sheets = 1;
    int count = 0;
    for (const ShopPart& p : job.parts) count += p.quantity;
    std::ostringstream what;
    what << job.parts.size() << " type(s), " << count << " parts, spacing " << job.spacing << ", corner "
         << job.startCorner << ", grid " << job.gridOption << (job.partInPart ? ", part-in-part" : "")
         << (job.groupPacking ? ", group packing" : "") << (job.clamps.empty() ? "" : ", clamps")
         << (job.irStocks.empty() ? "" : ", irregular stock");
    job.what = what.str();
    return job;
}

int ShopRuleKindCount() { return static_cast<int>(RuleKinds().size()); }

ShopJob MakeShopRuleJob(unsigned seed) {
    // Mixes the seed differently from MakeShopJob, so the same number gives other draws in the two
    // families. job.seed keeps the caller's number, the one needed to make the job again.
    Maker m(seed * 31u + 7u);
    ShopJob job;
    job.seed = seed;
    m.Settings(job);
    // Drawn after Settings and before the kind, so all the rule kinds vary the packing direction
    // from 1 to 3; MakeShopJob leaves it at its default.
    job.direction = 1 + m.Pick(3);
    const auto& kind = RuleKinds()[(seed - 1) % RuleKinds().size()];
    job.kind = kind.first;
    kind.second(m, job);
    if (job.sheets == 0 && job.irStocks.empty()) job.sheets = 1;
    int count = 0, fillers = 0;
    for (const ShopPart& p : job.parts) count += p.quantity, fillers += p.filler;
    std::ostringstream what;
    what << job.parts.size() << " type(s), " << count << " parts and " << fillers << " fillers, spacing " << job.spacing
         << ", corner " << job.startCorner << ", direction " << job.direction << ", grid " << job.gridOption
         << (job.partInPart ? ", part-in-part" : "") << (job.clamps.empty() ? "" : ", clamps")
         << (job.irStocks.empty() ? "" : ", " + std::to_string(job.irStocks.size()) + " irregular stock(s)");
    job.what = what.str();
    return job;
}

// Turns a job into text: a free description line, then one record per line led by its number.
// Lengths and angles go through Num, so reading them back gives the same doubles. Names are
// written without quotes, so they must not contain spaces.
std::string ShopJobTsl(const ShopJob& job) {
    std::ostringstream out;
    out << "shop job of soak seed " << job.seed << ": " << job.kind << "; " << job.what << "\n";
    out << "10.1 " << job.startCorner << "\n10.2 " << job.direction << "\n10.4 " << job.machineType << "\n";
    out << "10.3 " << Num(job.border[0]) << " " << Num(job.border[1]) << " " << Num(job.border[2]) << " "
        << Num(job.border[3]) << "\n";
    out << "10.9 " << Num(job.spacing) << "\n10.12 " << job.gridOption << "\n10.14 " << job.partInPart << " 0\n";
    out << "10.16 0.0001\n";
    // The edge allowance is written only when there are irregular stocks, and the clamp option
    // below only when there are clamps and it is on.
    if (!job.irStocks.empty()) out << "10.18 " << job.irStockFirst << " " << GrainText(job.edgeAllowance) << "\n";
    if (!job.clamps.empty() && job.nestAroundClamp) out << "10.11 " << job.nestAroundClamp << "\n";
    // The height goes before the length: two sheets of 3000 x 1500 start with "8 2 1500 3000".
    // With no plain sheets the record is left out instead of being written with a count of 0.
    if (job.sheets > 0)
        out << "8 " << job.sheets << " " << Num(job.sheetY) << " " << Num(job.sheetX) << " " << job.sheetPriority << " "
            << GrainText(job.sheetGrain) << "\n";
    for (const ShopSheet& s : job.moreSheets)
        out << "8 " << s.quantity << " " << Num(s.y) << " " << Num(s.x) << " " << s.priority << " " << GrainText(s.grain)
            << "\n";
    for (const Clamp& c : job.clamps)
        out << "9 " << Num(c.xmin) << " " << Num(c.ymin) << " " << Num(c.xmax) << " " << Num(c.ymax) << " 0\n";
    for (const ShopStock& s : job.irStocks) {
        // The shape's records follow their header directly, with nothing to name the owner, so
        // header and WriteShape must stay together. The same holds for the parts below.
        out << "13 " << s.quantity << " " << s.name << " " << s.priority << " " << GrainText(s.grain) << "\n";
        WriteShape(out, s.shape);
    }
    for (const ShopPart& p : job.parts) {
        // The number of angles comes before the angles themselves, which tells a reader where the
        // fixed fields resume.
        out << "7 " << p.quantity << " " << p.name << " " << p.filler << " " << p.angles.size();
        for (double a : p.angles) out << " " << Num(a);
        out << " 0 " << p.priority << " " << GrainText(p.grain) << " " << (p.mirror ? 1 : 0) << "\n";
        WriteShape(out, p.shape);
    }
    return out.str();
}

}  // namespace tsltest
