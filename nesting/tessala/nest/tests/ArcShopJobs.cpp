// The arc-rich jobs of the nesting soak (see ArcShopJobs.h).
#include "nesting/tessala/nest/tests/ArcShopJobs.h"

#include "nesting/tessala/nest/tests/ShopJudge.h"
#include "nesting/tessala/tests/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tsltest {
namespace {

// Builds nesting jobs of arc-rich parts from a seed, runs them and judges the result. A `Maker`
// holds the one random generator of a job: the general settings are drawn first, then an entry of
// the kinds table adds the parts and may override settings it has just read. Outlines are drawn
// counter-clockwise, most of them by rounding the corners of a polygon, and holes run the other
// way. The finished job is written as a replay file, run from that file, and its outcome checked
// for soundness and for time. Every draw moves the generator on, so adding, removing or reordering
// draws changes what a seed stands for.
constexpr double kPi = 3.14159265358979323846;

struct Pt {
    double x = 0, y = 0;
};

// The arc-rich shapes' pen leaves out lines of no length.
RingPen Pen(double x, double y) { return RingPen(x, y, true); }

// The ring walked the other way round (an outline made a hole).
ShopRing Reversed(const ShopRing& ring) {
    ShopRing out;
    for (auto it = ring.rbegin(); it != ring.rend(); ++it) {
        ShopElement e = *it;
        // An arc is turned round by starting at its old end angle with the sweep negated: start 0,
        // sweep 90 degrees becomes start 90, sweep -90. Centre and radius stay.
        if (e.arc) {
            e.start += e.sweep;
            e.sweep = -e.sweep;
        } else {
            // A line starts at its old end and runs back. The start must move before the deltas
            // change sign, as it is computed from them.
            e.x += e.dx, e.y += e.dy;
            e.dx = -e.dx, e.dy = -e.dy;
        }
        out.push_back(e);
    }
    return out;
}

// A counter-clockwise polygon with each corner rounded by up to its radius:
// a fillet's tangent points take at most 0.45 of either edge, so a corner
// too tight for the radius gets a smaller one. Left turns give convex
// fillets, right turns concave ones.
ShopRing Filleted(const std::vector<Pt>& p, const std::vector<double>& radii) {
    // Neighbouring points must differ, since the edge directions are divided by the edge lengths,
    // and `radii` must not be empty, since it is read cyclically. Each corner is worked out on its
    // own first; the ring is then drawn from tangent point to tangent point.
    const std::size_t n = p.size();
    struct Corner {
        Pt t1, t2, c;
        double sweep = 0;
        bool arc = false;
    };
    std::vector<Corner> cs(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Pt& a = p[(i + n - 1) % n];
        const Pt& b = p[i];
        const Pt& c = p[(i + 1) % n];
        const double li = std::hypot(b.x - a.x, b.y - a.y), lo = std::hypot(c.x - b.x, c.y - b.y);
        const Pt u{(b.x - a.x) / li, (b.y - a.y) / li}, v{(c.x - b.x) / lo, (c.y - b.y) / lo};
        // The signed turn from the incoming to the outgoing edge: positive to the left (convex
        // here), negative to the right. It is also the sweep of the fillet arc.
        const double phi = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
        Corner& k = cs[i];
        // Without a fillet both tangent points stay on the corner itself, so the drawing loop
        // below needs no special case for sharp or straight corners.
        k.t1 = k.t2 = b;
        double r = radii[i % radii.size()];
        if (std::fabs(phi) < 1e-6 || r <= 0) continue;
        // A tangent point lies r * tan(turn / 2) from the corner. At a right angle with radius 10
        // that is 10; if the shorter edge is 20 long, the limit is 9 and the radius shrinks to 9.
        // Two corners sharing an edge take at most 0.9 of it, so their fillets cannot meet.
        const double tanHalf = std::tan(std::fabs(phi) / 2);
        double t = r * tanHalf;
        const double tmax = 0.45 * std::min(li, lo);
        if (t > tmax) {
            t = tmax;
            r = t / tanHalf;
        }
        k.t1 = {b.x - u.x * t, b.y - u.y * t};
        k.t2 = {b.x + v.x * t, b.y + v.y * t};
        const double side = phi > 0 ? 1 : -1;
        // The centre lies one radius from the first tangent point, square to the incoming edge: on
        // its left for a left turn, on its right for a right turn.
        k.c = {k.t1.x - side * r * u.y, k.t1.y + side * r * u.x};
        k.sweep = phi;
        k.arc = true;
    }
    // Starts where corner 0 ends and goes round to corner 0 last (j = n), so that its fillet
    // closes the ring.
    RingPen pen = Pen(cs[0].t2.x, cs[0].t2.y);
    for (std::size_t j = 1; j <= n; ++j) {
        const Corner& k = cs[j % n];
        pen.LineTo(k.t1.x, k.t1.y);
        if (k.arc) pen.ArcAbout(k.c.x, k.c.y, k.sweep);
    }
    return pen.Ring();
}

ShopRing Filleted(const std::vector<Pt>& p, double r) { return Filleted(p, std::vector<double>{r}); }

// The least x and y a ring reaches (arcs sampled finely enough for a shift).
void Lowest(const ShopRing& ring, double* mx, double* my) {
    for (const ShopElement& e : ring) {
        if (!e.arc) {
            *mx = std::min({*mx, e.x, e.x + e.dx});
            *my = std::min({*my, e.y, e.y + e.dy});
            continue;
        }
        // A full circle is sampled every half degree, so the lowest value found misses the true
        // one by at most about r * 1e-5, or 0.003 at radius 300.
        for (int k = 0; k <= 720; ++k) {
            const double a = e.start + e.sweep * k / 720;
            *mx = std::min(*mx, e.cx + e.r * std::cos(a));
            *my = std::min(*my, e.cy + e.r * std::sin(a));
        }
    }
}

// Only positions move; deltas, radii and angles do not depend on where the ring lies.
void MoveRing(ShopRing& ring, double dx, double dy) {
    for (ShopElement& e : ring) {
        e.x += dx, e.y += dy;
        e.cx += dx, e.cy += dy;
    }
}

// The shape moved so that it starts at the origin.
ShopShape AtOrigin(ShopShape s) {
    // The holes move by the outline's shift, not by their own lowest point, so they keep their
    // place in the part.
    double mx = 1e300, my = 1e300;
    Lowest(s.outline, &mx, &my);
    MoveRing(s.outline, -mx, -my);
    for (ShopRing& h : s.holes) MoveRing(h, -mx, -my);
    return s;
}

// An angle of a list in degrees, in radians to six places: twenty of them
// still fit the replay file's part line.
double ListAngle(int degrees) { return std::round(std::fmod(degrees, 360.0) * kPi / 180 * 1e6) / 1e6; }

std::vector<Pt> Box(double w, double h) { return {{0, 0}, {w, 0}, {w, h}, {0, h}}; }

ShopShape RoundedPlate(double w, double h, double r) { return {Filleted(Box(w, h), r), {}, 0}; }

// `len` is the whole length with both round ends, so a slot 40 by 10 has straight sides of 30;
// `len` must not be less than `width`. The ring is drawn counter-clockwise and reversed at the end
// to make it a hole.
ShopRing SlotHole(double x0, double y0, double len, double width, bool upright) {
    const double r = width / 2;
    RingPen pen = Pen(0, 0);
    if (upright) {
        pen = Pen(x0 + width, y0 + r);
        pen.LineTo(x0 + width, y0 + len - r).ArcAbout(x0 + r, y0 + len - r, kPi).LineTo(x0, y0 + r).ArcAbout(x0 + r, y0 + r, kPi);
    } else {
        pen = Pen(x0 + r, y0);
        pen.LineTo(x0 + len - r, y0).ArcAbout(x0 + len - r, y0 + r, kPi).LineTo(x0 + r, y0 + width).ArcAbout(x0 + r, y0 + r, kPi);
    }
    return Reversed(pen.Ring());
}

struct Maker {
    // The multiplier is odd and the unsigned arithmetic wraps, so different seeds start the
    // generator differently.
    explicit Maker(unsigned seed) : rng(seed * 2246822519u + 3266489917u) {}
    std::mt19937 rng;
    // Gives 0 to n - 1; n must be positive. `Between` includes both of its ends.
    int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
    int Between(int a, int b) { return a + Pick(b - a + 1); }
    double Real(double a, double b) { return a + (b - a) * std::uniform_real_distribution<double>(0, 1)(rng); }
    // A length from a to b in steps of 0.25.
    double Length(double a, double b) { return a + 0.25 * Pick(static_cast<int>((b - a) * 4) + 1); }

    // A corner radius as a drawing has it: now and then a tiny one.
    double Radius(double size) {
        // One radius in eight is tiny and one in eight small whatever the part's size; the rest
        // are 3 to 15 percent of `size`. A radius too large for its edges is cut down in
        // `Filleted`.
        switch (Pick(8)) {
        case 0: return Real(0.005, 0.02);
        case 1: return Real(0.05, 0.5);
        default: return Real(0.03, 0.15) * size;
        }
    }

    ShopShape SlottedBracket(double w) {
        const double h = Length(0.45 * w, 0.9 * w);
        ShopShape s = RoundedPlate(w, h, Real(0.04, 0.15) * std::min(w, h));
        const int slots = Between(1, 3);
        const double sw = Real(0.08, 0.14) * h, sl = Real(0.3, 0.55) * h;
        for (int k = 0; k < slots; ++k) {
            // The slots share the middle 0.6 of the width: three of them are centred at 0.3, 0.5
            // and 0.7 of w. As h is at most 0.9 w, a slot reaches no further out than about 0.24
            // w, while the corner holes end by 0.135 w, so they stay apart.
            const double x = w * (0.2 + 0.6 * (k + 0.5) / slots) - sw / 2;
            s.holes.push_back(SlotHole(x, (h - sl) / 2, sl, sw, true));
        }
        const int holes = Pick(5);
        const double hr = 0.05 * h;
        for (int k = 0; k < holes; ++k) {
            // Bit 0 of k chooses left or right and bit 1 bottom or top, so the holes fill the
            // corners in the order lower left, lower right, upper left, upper right.
            const double cx = (k % 2 ? w - 0.09 * w : 0.09 * w), cy = (k / 2 % 2 ? h - 0.15 * h : 0.15 * h);
            if (k < 4) s.holes.push_back(ShopCircle(cx, cy, hr, true));
        }
        return s;
    }

    ShopShape RingSegment(double outer) {
        const double inner = Real(0.45, 0.85) * outer, span = Real(0.3, 2.6);
        RingPen pen = Pen(outer, 0);
        // Out along the outer arc, in to the inner radius, and back with the negative sweep. The
        // ring is drawn about the origin, so it has to be moved to start there.
        pen.ArcAbout(0, 0, span).LineTo(inner * std::cos(span), inner * std::sin(span)).ArcAbout(0, 0, -span).LineTo(outer, 0);
        return AtOrigin({pen.Ring(), {}, 0});
    }

    ShopShape Washer(double r) {
        const double hole = Real(0.3, 0.75) * r;
        return {ShopCircle(r, r, r, false), {ShopCircle(r, r, hole, true)}, 0};
    }

    ShopShape Flange(double r) {
        ShopShape s{ShopCircle(r, r, r, false), {ShopCircle(r, r, Real(0.25, 0.45) * r, true)}, 0};
        const int bolts = Between(3, 8);
        // The bolt holes lie between 0.62 r and 0.82 r, clear of the bore (at most 0.45 r) and of
        // the rim. Even eight of them stand about 0.55 r apart, centre to centre, against a
        // diameter of at most 0.2 r.
        const double pitch = 0.72 * r, br = Real(0.06, 0.1) * r;
        const double a0 = Real(0, kPi);
        for (int k = 0; k < bolts; ++k) {
            const double a = a0 + 2 * kPi * k / bolts;
            s.holes.push_back(ShopCircle(r + pitch * std::cos(a), r + pitch * std::sin(a), br, true));
        }
        return s;
    }

    // L, T or U of arm thickness t, every corner filleted.
    ShopShape FilletedLTU(double w) {
        const double h = Length(0.6 * w, 1.2 * w), t = Real(0.18, 0.35) * std::min(w, h);
        std::vector<Pt> p;
        switch (Pick(3)) {
        case 0: p = {{0, 0}, {w, 0}, {w, t}, {t, t}, {t, h}, {0, h}}; break;
        case 1: p = {{0, h - t}, {(w - t) / 2, h - t}, {(w - t) / 2, 0}, {(w + t) / 2, 0}, {(w + t) / 2, h - t}, {w, h - t}, {w, h}, {0, h}}; break;
        default: p = {{0, 0}, {w, 0}, {w, h}, {w - t, h}, {w - t, t}, {t, t}, {t, h}, {0, h}}; break;
        }
        std::vector<double> radii;
        // Each corner draws for itself: about one in four stays sharp, the others get a radius
        // scaled to the arm thickness.
        for (std::size_t k = 0; k < p.size(); ++k) radii.push_back(Pick(4) == 0 ? 0 : Radius(t));
        return {Filleted(p, radii), {}, 0};
    }

    ShopShape Comb(double w) {
        const double h = Length(0.35 * w, 0.7 * w);
        const int teeth = Between(3, 9);
        const double pitch = w / teeth, slot = Real(0.3, 0.6) * pitch, base = Real(0.2, 0.4) * h;
        std::vector<Pt> p{{0, 0}, {w, 0}};
        // Walks the teeth from right to left to keep the outline counter-clockwise. With w 90,
        // three teeth and slot 12 the pitch is 30: the teeth span 72 to 90, 42 to 60 and 0 to 30,
        // the last one taking in the room of a slot.
        for (int k = teeth - 1; k >= 0; --k) {
            // Teeth pitch - slot wide, the first one reaching to x 0.
            const double x1 = pitch * (k + 1), x0 = k == 0 ? 0 : x1 - (pitch - slot);
            p.push_back({x1, h});
            p.push_back({x0, h});
            if (k > 0) {
                p.push_back({x0, base});
                p.push_back({x0 - slot, base});
            }
        }
        // `Filleted` divides by the length of each edge, so coincident neighbours must not reach
        // it.
        p.erase(std::unique(p.begin(), p.end(), [](const Pt& a, const Pt& b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-9; }),
                p.end());
        return {Filleted(p, Pick(2) ? Radius(slot) : 0), {}, 0};
    }

    ShopShape FilletedStar(double size) {
        const int spikes = Between(4, 9);
        const double R = size / 2, r = Real(0.35, 0.65) * R;
        std::vector<Pt> p;
        for (int k = 0; k < 2 * spikes; ++k) {
            const double a = kPi * k / spikes, rr = k % 2 ? r : R;
            p.push_back({R + rr * std::cos(a), R + rr * std::sin(a)});
        }
        // The number of points is even, so the two radii alternate cleanly: the first rounds the
        // tips, the second the notches. The shift is needed because the tips, rounded or turned
        // away from an axis, need not reach x or y 0.
        return AtOrigin({Filleted(p, std::vector<double>{Radius(0.2 * R), Radius(0.2 * R)}), {}, 0});
    }

    // A wheel of z teeth, every tooth corner filleted, with a bore.
    ShopShape ToothedWheel(double size) {
        const int z = Between(12, 30);
        const double Rt = size / 2, Rr = Rt * Real(0.8, 0.9), pitch = 2 * kPi / z;
        std::vector<Pt> p;
        for (int k = 0; k < z; ++k) {
            const double a = pitch * k;
            // Within one pitch the flank rises over 0 to 0.2, the tip runs to 0.45, the flank
            // falls to 0.65 and the root fills the rest. Four corners a tooth give outlines of 48
            // to 120 corners before the fillets.
            const double at[4] = {a, a + 0.2 * pitch, a + 0.45 * pitch, a + 0.65 * pitch};
            const double rad[4] = {Rr, Rt, Rt, Rr};
            for (int j = 0; j < 4; ++j) p.push_back({Rt + rad[j] * std::cos(at[j]), Rt + rad[j] * std::sin(at[j])});
        }
        const double f = Real(0.01, 0.04) * Rt;
        ShopShape s{Filleted(p, f), {ShopCircle(Rt, Rt, Real(0.15, 0.4) * Rt, true)}, 0};
        return AtOrigin(s);
    }

    ShopShape Tiny() {
        const double s = Length(2, 9);
        switch (Pick(3)) {
        case 0: return {ShopCircle(s / 2, s / 2, s / 2, false), {}, s / 2};
        case 1: return RoundedPlate(s, Length(0.5 * s, s), Radius(s / 4));
        default: return FilletedStar(s);
        }
    }

    // An arc-rich part of about `size`.
    ShopShape Arcs(double size) {
        switch (Pick(7)) {
        case 0: return RoundedPlate(size, Length(0.3 * size, size), Radius(size));
        case 1: return SlottedBracket(size);
        case 2: return Washer(size / 2);
        case 3: return RingSegment(size / 2);
        case 4: return Flange(size / 2);
        case 5: return ToothedWheel(size);
        default: return FilletedStar(size);
        }
    }
    ShopShape Concave(double size) {
        switch (Pick(3)) {
        case 0: return FilletedLTU(size);
        case 1: return Comb(size);
        default: return FilletedStar(size);
        }
    }
    ShopShape Any(double size) { return Pick(2) ? Arcs(size) : Concave(size); }

    std::vector<double> Angles(bool round) {
        // A round part gets the empty list without a draw.
        if (round) return {};
        switch (Pick(5)) {
        case 0: return {};
        case 1: return {0};
        case 2: return {0, kPi};
        case 3: return {0, kPi / 2, kPi, 3 * kPi / 2};
        default: {
            // A list of up to 20 angles a few degrees apart.
            std::vector<double> a;
            // At most 19 steps of 15 degrees, so the list ends at 285 degrees and no angle comes
            // twice.
            const int n = Between(2, 20), step = Between(1, 15);
            for (int k = 0; k < n; ++k) a.push_back(ListAngle(k * step));
            return a;
        }
        }
    }

    ShopPart Part(const std::string& name, ShopShape shape, int quantity) {
        ShopPart p;
        p.name = name;
        p.quantity = quantity;
        // Has to be found before the shape is moved away. An outline of a single arc counts as
        // round whatever its holes, so washers and flanges get the empty list too.
        const bool round = shape.discRadius > 0 || (shape.outline.size() == 1 && shape.outline[0].arc);
        p.shape = std::move(shape);
        p.angles = Angles(round);
        return p;
    }

    void Settings(ShopJob& job) {
        job.sheetX = Length(1000, 4000);
        job.sheetY = std::round(job.sheetX / 2);
        job.sheets = Between(2, 5);
        const double spacings[] = {0, 1, 2.5, 5, 10};
        job.spacing = spacings[Pick(5)];
        job.startCorner = 1 + Pick(4);
        job.gridOption = Pick(2);
        job.machineType = 1 + Pick(2);
        const double borders[] = {0, 5, 10, 20};
        const double b = borders[Pick(4)];
        // All four borders are equal here; the kinds rely on this when they take `border[0]` for
        // the length and `border[2]` for the height.
        for (double& x : job.border) x = b;
    }
};

using KindMaker = std::function<void(Maker&, ShopJob&)>;

// A seed picks its kind by its place in this table, modulo the table's size. Adding, removing or
// moving an entry therefore gives existing seeds other jobs, and the seeds kept in `ArcShopSeeds`
// would no longer stand for the cases they were chosen for.
const std::vector<std::pair<const char*, KindMaker>>& Kinds() {
    static const std::vector<std::pair<const char*, KindMaker>> kinds = {
        {"arc plates",
         [](Maker& m, ShopJob& job) {
             const int n = m.Between(2, 4);
             for (int k = 0; k < n; ++k)
                 job.parts.push_back(m.Part("A" + std::to_string(k), m.Arcs(m.Length(20, 300)), m.Between(2, 20)));
         }},
        {"concave filleted",
         [](Maker& m, ShopJob& job) {
             const int n = m.Between(1, 3);
             for (int k = 0; k < n; ++k)
                 job.parts.push_back(m.Part("C" + std::to_string(k), m.Concave(m.Length(20, 250)), m.Between(3, 25)));
         }},
        {"tiny beside huge",
         [](Maker& m, ShopJob& job) {
             // `f` is the share of the area inside the borders that the plate covers. Each side
             // takes its square root: 0.64 gives 0.8 of the length and 0.8 of the height.
             const double f = m.Real(0.55, 0.92);
             const double w = (job.sheetX - 2 * job.border[0]) * std::sqrt(f), h = (job.sheetY - 2 * job.border[2]) * std::sqrt(f);
             ShopPart huge = m.Part("HUGE", RoundedPlate(std::round(w), std::round(h), m.Radius(50)), 1);
             // Replaces the angles drawn in `Part`: the plate is longer than the sheet is high, so
             // a quarter turn would not fit.
             huge.angles = {0};
             job.parts.push_back(huge);
             const int n = m.Between(1, 3);
             for (int k = 0; k < n; ++k) job.parts.push_back(m.Part("T" + std::to_string(k), m.Tiny(), m.Between(5, 40)));
         }},
        {"many copies",
         [](Maker& m, ShopJob& job) {
             job.parts.push_back(m.Part("M", m.Any(m.Length(10, 40)), m.Between(300, 1000)));
         }},
        {"narrow sheet",
         [](Maker& m, ShopJob& job) {
             const double size = m.Length(30, 200);
             job.parts.push_back(m.Part("N", m.Any(size), m.Between(4, 30)));
             // Size 100, factor 2, border 10 and spacing 5 give a height of 200 + 20 + 5 = 225;
             // the length is then raised to 900 if it is less.
             job.sheetY = std::round(size * m.Real(1.05, 3) + 2 * job.border[2] + job.spacing);
             job.sheetX = std::max(job.sheetX, 4 * job.sheetY);
         }},
        {"spacing beyond the parts",
         [](Maker& m, ShopJob& job) {
             const double spacings[] = {12, 20, 30, 45};
             // Overrides the spacing from `Settings`, so that it is often larger than the parts of
             // 3 to 36 themselves.
             job.spacing = spacings[m.Pick(4)];
             const int n = m.Between(1, 3);
             for (int k = 0; k < n; ++k)
                 job.parts.push_back(m.Part("S" + std::to_string(k), m.Any(m.Length(3, 36)), m.Between(5, 60)));
         }},
        {"angle lists",
         [](Maker& m, ShopJob& job) {
             const int n = m.Between(1, 3);
             for (int k = 0; k < n; ++k) {
                 ShopPart p = m.Part("L" + std::to_string(k), m.Any(m.Length(20, 250)), m.Between(3, 20));
                 // The list replaces whatever `Part` drew, so round parts are held to listed
                 // angles here as well.
                 std::vector<double> a;
                 const int count = m.Between(2, 20), step = m.Between(1, 15);
                 for (int j = 0; j < count; ++j) a.push_back(ListAngle(j * step));
                 p.angles = a;
                 job.parts.push_back(p);
             }
         }},
        {"arc hosts, part-in-part",
         [](Maker& m, ShopJob& job) {
             job.partInPart = 1;
             const double size = m.Length(200, 600);
             job.parts.push_back(m.Part("HOST", m.Pick(2) ? m.Flange(size / 2) : m.SlottedBracket(size), m.Between(1, 4)));
             const int n = m.Between(1, 3);
             // The small parts are scaled to the host: for a size of 400 they measure about 16 to
             // 60, against a flange bore of 100 to 180 across.
             for (int k = 0; k < n; ++k)
                 job.parts.push_back(m.Part("IN" + std::to_string(k), m.Any(m.Length(0.04 * size, 0.15 * size)), m.Between(5, 30)));
         }},
        {"arc group packing",
         [](Maker& m, ShopJob& job) {
             // Group packing goes with grid option 0, here and in `MakeArcShopJob`;
             // `RunArcShopSeed` turns the flag into nest mode 2.
             job.groupPacking = true;
             job.gridOption = 0;
             const int n = m.Between(2, 4);
             for (int k = 0; k < n; ++k)
                 job.parts.push_back(m.Part("G" + std::to_string(k), m.Any(m.Length(20, 200)), m.Between(5, 60)));
         }},
        {"arc strip",
         [](Maker& m, ShopJob& job) {
             // One sheet as high as a strip of the parts and as long as the
             // parts laid end to end.
             const double size = m.Length(20, 150);
             const int q = m.Between(10, 80);
             job.parts.push_back(m.Part("ST", m.Any(size), q));
             job.sheets = 1;
             // The factor 1.3 leaves room for L, T and U shapes, which are up to 1.2 times their
             // size high. Ten parts of size 100 at spacing 5 and border 10 get a sheet 1070 long
             // and 160 high.
             job.sheetY = std::round(size * 1.3 + 2 * job.border[2] + 2 * job.spacing);
             job.sheetX = std::round(q * (size + job.spacing) + 2 * job.border[0]);
         }},
    };
    return kinds;
}

}  // namespace

int ArcShopKindCount() { return static_cast<int>(Kinds().size()); }

ShopJob MakeArcShopJob(unsigned seed) {
    Maker m(seed);
    ShopJob job;
    job.seed = seed;
    // Must come before the kind's maker, which reads the sheet, border and spacing and may replace
    // them.
    m.Settings(job);
    // Seeds count from 1: with ten kinds, seeds 1, 11 and 21 all make the first.
    const auto& kind = Kinds()[(seed - 1) % Kinds().size()];
    job.kind = kind.first;
    kind.second(m, job);
    if (job.sheets == 0) job.sheets = 1;
    // A group packing of any kind now and then.
    if (!job.groupPacking && m.Pick(4) == 0) {
        job.groupPacking = true;
        job.gridOption = 0;
    }
    int count = 0;
    for (const ShopPart& p : job.parts) count += p.quantity;
    std::ostringstream what;
    what << job.parts.size() << " type(s), " << count << " parts, spacing " << job.spacing << ", borders "
         << job.border[0] << ", corner " << job.startCorner << ", grid " << job.gridOption
         << (job.partInPart ? ", part-in-part" : "") << (job.groupPacking ? ", group packing" : "") << ", sheet "
         << job.sheetX << " x " << job.sheetY;
    job.what = what.str();
    return job;
}

bool RunArcShopSeed(unsigned seed, double time, bool quiet, const std::string& keepDir) {
    const ShopJob job = MakeArcShopJob(seed);
    std::filesystem::path file;
    // Declared outside the branch so that the scratch directory is held until the run and the
    // judging are over.
    TempJob scratch;
    if (!keepDir.empty()) {
        std::filesystem::create_directories(keepDir);
        file = std::filesystem::path(keepDir) / ("arc_" + std::to_string(seed) + ".tsl");
    } else {
        file = scratch.Work() / ("arc_" + std::to_string(seed) + ".tsl");
    }
    WriteFile(file, ShopJobTsl(job));
    Job settings;
    settings.time = time;
    settings.seed = static_cast<int>(seed);
    settings.threads = 1;
    // 2 is group packing, -1 the mode as shipped.
    settings.nestMode = job.groupPacking ? 2 : -1;
    const auto t0 = std::chrono::steady_clock::now();
    const JobOutcome r = RunTslJob(file, settings);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::string why = JudgeShopJob(job, r);
    // Running past the limit by more than the allowance fails the seed even if the layout is
    // valid; the text is added to whatever the judge found.
    if (seconds > time + kArcFinishSeconds) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%sran %.1f s against a limit of %.1f s", why.empty() ? "" : "; ", seconds, time);
        why += buf;
    }
    // With `quiet` only failing seeds are printed. The return value is the same either way.
    if (!quiet || !why.empty())
        std::printf("arc seed %u (%s; %s): %d of %d nested on %d sheet(s), %.1f s: %s\n", seed, job.kind.c_str(),
                    job.what.c_str(), r.nested, r.required, SheetsUsed(r), seconds, why.empty() ? "valid" : why.c_str());
    if (!why.empty()) std::printf("  replay: tessala_nest_soak --arcs --seed %u --count 1\n", seed);
    // Flushed so that this seed's lines are out before the next run starts.
    std::fflush(stdout);
    return why.empty();
}

// Every kind at least once, each sound and quick, and 19 (group packing:
// the envelope of a row of filleted stars came back from its vertex
// reduction inside their tips), 56 and 86 (small combs and stars at spacings
// of 20 and 12: their spaced outlines crossed themselves or lost half of
// the comb). Seed 31 (four arc-rich plate types at any
// angle, spacing 10) ran 30 s past its 0.5 s limit in the moves of the sheet
// fill; it is one of the slow jobs of the benchmark (bench/jobs) rather than
// of this list, whose runs must stay quick.
const std::vector<unsigned>& ArcShopSeeds() {
    // Seeds 1 to 8 and 10 make nine of the ten kinds; 19 adds arc group packing, as (19 - 1) % 10
    // is 8.
    static const std::vector<unsigned> seeds = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 15, 17, 19, 20, 56, 86};
    return seeds;
}

}  // namespace tsltest
