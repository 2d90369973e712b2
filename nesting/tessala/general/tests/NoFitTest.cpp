// No-fit polygons of the general placement: convex pieces, the union and its
// boundary against the exact relation of the outlines, the bounded cache, and
// bottom-left positions that only the crossings of no-fit polygons reach.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/general/detail/BottomLeft.h"
#include "nesting/tessala/general/detail/FlatGeometry.h"
#include "nesting/tessala/general/detail/NoFit.h"
#include "nesting/tessala/general/tests/PolyFixtures.h"

namespace g = tsl::general;

namespace {

using tsl::general::testing::MakePoly;

g::Poly Square(double s) { return MakePoly({{0, 0}, {s, 0}, {s, s}, {0, s}}); }
g::Poly Ell() { return MakePoly({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}); }
g::Poly Cup() { return MakePoly({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}); }
g::Poly Comb() {
    return MakePoly({{0, 0}, {100, 0}, {100, 20}, {75, 20}, {75, 50}, {50, 50}, {50, 20}, {25, 20}, {25, 50}, {0, 50}});
}
// A star with five deep points: every other corner reflex.
g::Poly Star() {
    std::vector<g::Pt> v;
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 ? 8 : 20, a = k * 3.14159265358979323846 / 5;
        v.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return MakePoly(v);
}

double Area(const std::vector<g::Pt>& v) {
    double s = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const g::Pt& a = v[i];
        const g::Pt& b = v[(i + 1) % v.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s / 2;
}

bool InUnion(const g::NoFit& f, double x, double y) {
    for (const g::Convex& c : f.pieces)
        if (g::InsideConvex(c, x, y, 1e-9)) return true;
    return false;
}

TEST(NoFit, ConvexPiecesCoverThePolygonExactly) {
    struct Case {
        const char* what;
        g::Poly p;
        std::size_t most;  // pieces at most
    } cases[] = {
        {"square", Square(10), 1}, {"ell", Ell(), 2}, {"cup", Cup(), 3}, {"comb", Comb(), 5}, {"star", Star(), 6},
    };
    for (const Case& c : cases) {
        const std::vector<g::Convex> pieces = g::ConvexPieces(c.p);
        ASSERT_FALSE(pieces.empty()) << c.what;
        EXPECT_LE(pieces.size(), c.most) << c.what;
        double sum = 0;
        for (const g::Convex& q : pieces) {
            const double a = Area(q.v);
            EXPECT_GT(a, 0) << c.what;
            sum += a;
            for (std::size_t i = 0; i < q.v.size(); ++i) {
                const g::Pt& o = q.v[i];
                const g::Pt& a1 = q.v[(i + 1) % q.v.size()];
                const g::Pt& b1 = q.v[(i + 2) % q.v.size()];
                EXPECT_GE((a1.x - o.x) * (b1.y - o.y) - (a1.y - o.y) * (b1.x - o.x), -1e-9) << c.what << " not convex";
            }
        }
        EXPECT_NEAR(sum, c.p.area, 1e-9 * c.p.area) << c.what;
    }
}

TEST(NoFit, UnionIsExactlyWhereTheOutlinesOverlap) {
    // Sampled off the grid of the corners, so no sample lies on a boundary.
    struct Case {
        const char* what;
        g::Poly a, b;
    } cases[] = {
        {"squares", Square(10), Square(7)},   {"ell and square", Ell(), Square(10)}, {"cup and square", Cup(), Square(10)},
        {"combs", Comb(), Comb()},            {"star and ell", Star(), Ell()},
    };
    for (const Case& c : cases) {
        const g::NoFit f = g::MakeNoFit(g::ConvexPieces(c.a), g::ConvexPieces(c.b), 0);
        int disagree = 0, samples = 0;
        for (double x = f.minX - 3.17; x <= f.maxX + 3; x += 1.37)
            for (double y = f.minY - 3.11; y <= f.maxY + 3; y += 1.41) {
                ++samples;
                if (InUnion(f, x, y) != g::Overlaps(c.a, c.b, x, y)) ++disagree;
            }
        EXPECT_GT(samples, 100) << c.what;
        EXPECT_EQ(disagree, 0) << c.what;
    }
}

// A toothed wheel: `teeth` trapezoid teeth on a rim, every tooth gap a
// notch, so its convex pieces are many.
g::Poly Wheel(int teeth, double rim, double tip) {
    std::vector<g::Pt> v;
    const double step = 2 * 3.14159265358979323846 / teeth;
    for (int k = 0; k < teeth; ++k) {
        const double a = k * step;
        v.push_back({rim * std::cos(a), rim * std::sin(a)});
        v.push_back({tip * std::cos(a + 0.3 * step), tip * std::sin(a + 0.3 * step)});
        v.push_back({tip * std::cos(a + 0.5 * step), tip * std::sin(a + 0.5 * step)});
        v.push_back({rim * std::cos(a + 0.8 * step), rim * std::sin(a + 0.8 * step)});
    }
    return MakePoly(v);
}

TEST(NoFit, BoundedPiecesHoldTheOutlineAndItsNoFitPolygons) {
    // Outlines of few pieces keep theirs.
    const std::vector<g::Convex> star = g::ConvexPieces(Star());
    ASSERT_LE(star.size(), 16u);
    const std::vector<g::Convex> starKept = g::BoundPieces(star, 16);
    ASSERT_EQ(starKept.size(), star.size());
    for (std::size_t i = 0; i < star.size(); ++i) EXPECT_EQ(starKept[i].v.size(), star[i].v.size());
    // A wheel of 24 teeth has dozens; bounded to 16, 5 and 1, with time
    // to spare, with the time spent from the start and spent after a few
    // merges, every point of the wheel and of its no-fit polygons about a
    // square and about another wheel lies in the bounded ones.
    const g::Poly wheel = Wheel(24, 30, 34), other = Wheel(12, 15, 18), square = Square(10);
    const std::vector<g::Convex> pieces = g::ConvexPieces(wheel);
    ASSERT_GT(pieces.size(), 16u);
    for (const int lateAfter : {-1, 0, 3}) {
        for (const std::size_t most : {std::size_t{16}, std::size_t{5}, std::size_t{1}}) {
            SCOPED_TRACE(lateAfter < 0 ? "in time" : lateAfter == 0 ? "late from the start" : "late after 3 looks");
            int looks = 0;
            const std::function<bool()> late = [&looks, lateAfter]() { return lateAfter >= 0 && looks++ >= lateAfter; };
            const std::vector<g::Convex> bound = g::BoundPieces(pieces, most, late);
            EXPECT_LE(bound.size(), most);
            double area = 0;
            for (const g::Convex& c : bound) {
                EXPECT_GT(Area(c.v), 0) << most;
                area += Area(c.v);
            }
            EXPECT_GE(area, Area(wheel.v) * (1 - 1e-9)) << most;
            for (const g::Pt& p : wheel.v) {
                bool held = false;
                for (const g::Convex& c : bound) held = held || g::InsideConvex(c, p.x, p.y, -1e-9);
                EXPECT_TRUE(held) << most << ": corner " << p.x << ", " << p.y;
            }
            for (const g::Poly* b : {&other, &square}) {
                const g::NoFit exact = g::MakeNoFit(pieces, g::ConvexPieces(*b), 0);
                const g::NoFit held = g::MakeNoFit(bound, g::ConvexPieces(*b), 0);
                int missed = 0, samples = 0;
                for (double x = exact.minX; x <= exact.maxX; x += 0.73)
                    for (double y = exact.minY; y <= exact.maxY; y += 0.79)
                        if (g::Overlaps(wheel, *b, x, y)) {
                            ++samples;
                            if (!InUnion(held, x, y)) ++missed;
                        }
                EXPECT_GT(samples, 500) << most;
                EXPECT_EQ(missed, 0) << most;
                EXPECT_FALSE(held.boundary.empty()) << most;
            }
        }
    }
}

TEST(NoFit, BoundaryIsTheOutlineOfTheUnionWithItsPockets) {
    auto length = [](const g::NoFit& f) {
        double s = 0;
        for (const g::Segment& e : f.boundary) s += std::hypot(e.b.x - e.a.x, e.b.y - e.a.y);
        return s;
    };
    // A square about an ell: the ell grown by the square, 120 round, the
    // inner corner at (10, 10) kept.
    const g::NoFit ell = g::MakeNoFit(g::ConvexPieces(Ell()), g::ConvexPieces(Square(10)), 0);
    EXPECT_NEAR(length(ell), 120, 1e-9);
    bool corner = false;
    for (const g::Segment& e : ell.boundary)
        corner = corner || (std::fabs(e.a.x - 10) < 1e-9 && std::fabs(e.a.y - 10) < 1e-9);
    EXPECT_TRUE(corner);
    // A 10 square about the cup: the slot, exactly as wide, is a slit of
    // the no-fit polygon from (10, 10) up to the rim; its two sides are
    // both boundary.
    const g::NoFit cup = g::MakeNoFit(g::ConvexPieces(Cup()), g::ConvexPieces(Square(10)), 0);
    double slit = 0;
    for (const g::Segment& e : cup.boundary)
        if (std::fabs(e.a.x - 10) < 1e-9 && std::fabs(e.b.x - 10) < 1e-9 && std::min(e.a.y, e.b.y) >= 10 - 1e-9 &&
            std::max(e.a.y, e.b.y) <= 30 + 1e-9)
            slit += std::fabs(e.b.y - e.a.y);
    EXPECT_NEAR(slit, 40, 1e-9);
    EXPECT_NEAR(length(cup), 4 * 40 + 40, 1e-9);
    // The clearance pushes slanted edges out only.
    const g::Poly tri = MakePoly({{0, 0}, {20, 0}, {0, 20}});
    const g::NoFit grown = g::MakeNoFit(g::ConvexPieces(tri), g::ConvexPieces(Square(10)), 0.01);
    EXPECT_TRUE(InUnion(grown, 5 + 0.005, 5 + 0.005));  // just outside the slant
    EXPECT_FALSE(InUnion(grown, 20 + 1e-6, 0));         // on the axis side
    EXPECT_FALSE(InUnion(grown, 0, 20 + 1e-6));
}

TEST(NoFit, CacheKeepsPolygonsUpToItsBound) {
    int made = 0;
    auto make = [&]() {
        ++made;
        return g::MakeNoFit(g::ConvexPieces(Square(10)), g::ConvexPieces(Square(5)), 0);
    };
    g::NoFitCache cache(3, 2, 30);  // a square about a square holds 4 + 2 x 4 corners
    auto a = cache.Get(0, 0, make);
    auto again = cache.Get(0, 0, make);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(a.get(), again.get());
    cache.Get(2, 1, make);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(cache.Points(), 24u);
    // Full: the next one is made each time and not kept.
    cache.Get(1, 1, make);
    cache.Get(1, 1, make);
    EXPECT_EQ(made, 4);
    cache.Get(2, 1, make);
    EXPECT_EQ(made, 4);
    // The lock-free look-up answers exactly the kept ones.
    EXPECT_EQ(cache.Find(0, 0), a.get());
    EXPECT_NE(cache.Find(2, 1), nullptr);
    EXPECT_EQ(cache.Find(1, 1), nullptr);  // made, not kept
    EXPECT_EQ(cache.Find(0, 1), nullptr);  // never made
    EXPECT_EQ(made, 4);
}

g::Problem ValleyProblem(const g::Poly& part) {
    // Two right triangles leave a V between them on a 40 wide strip.
    g::Problem pr;
    pr.width = 40;
    pr.length = 100;
    pr.obstacles = {MakePoly({{0, 0}, {20, 0}, {0, 20}}), MakePoly({{20, 0}, {40, 0}, {40, 20}})};
    g::TypeInfo t;
    t.area = part.area;
    t.count = 1;
    t.orientations = {0};
    g::Orientation o;
    o.poly = part;
    pr.orientations = {o};
    pr.types = {t};
    return pr;
}

TEST(NoFit, PartsSettleWhereTwoNoFitPolygonsCross) {
    std::atomic<bool> stop{false};
    // A square rests on both slopes: its lowest place, x 15 y 5, is a
    // crossing of the two triangles' no-fit polygons, on no corner's column.
    {
        const g::Problem pr = ValleyProblem(Square(10));
        const g::Trial t = g::RunTrial(pr, g::BaseGenome(pr), stop);
        ASSERT_EQ(t.placed.size(), 1u);
        EXPECT_NEAR(t.placed[0].x, 15, 0.01);
        EXPECT_NEAR(t.placed[0].y, 5, 0.01);
        for (const g::Poly& q : pr.obstacles) EXPECT_FALSE(g::Overlaps(q, pr.orientations[0].poly, t.placed[0].x, t.placed[0].y));
    }
    // A diamond goes down to the bottom of the V, kept just clear.
    {
        const g::Problem pr = ValleyProblem(MakePoly({{5, 0}, {10, 5}, {5, 10}, {0, 5}}));
        const g::Trial t = g::RunTrial(pr, g::BaseGenome(pr), stop);
        ASSERT_EQ(t.placed.size(), 1u);
        EXPECT_NEAR(t.placed[0].x, 15, 0.01);
        EXPECT_NEAR(t.placed[0].y, 0, 0.01);
        EXPECT_GT(t.placed[0].y, 0);
    }
}

}  // namespace

TEST(NoFit, PairsTakeTwoCopiesAndNeverMoreThanTheCount) {
    // Right triangles and their pair (the square two of them make): three
    // copies all asked to go in pairs give one pair and one single.
    g::Problem pr;
    pr.width = 100;
    pr.length = 100;
    g::TypeInfo t;
    const g::Poly tri = MakePoly({{0, 0}, {10, 0}, {0, 10}});
    t.area = tri.area;
    t.count = 3;
    g::Orientation single;
    single.poly = tri;
    g::Orientation pair;
    pair.copies = 2;
    pair.poly = Square(10);
    pr.orientations = {single, pair};
    t.orientations = {0};
    t.pairs = {1};
    pr.types = {t};
    g::Genome genome = g::BaseGenome(pr);
    ASSERT_EQ(genome.order.size(), 3u);
    std::fill(genome.pair.begin(), genome.pair.end(), 1);
    std::atomic<bool> stop{false};
    const g::Trial trial = g::RunTrial(pr, genome, stop);
    ASSERT_EQ(trial.placed.size(), 2u);
    EXPECT_EQ(trial.placed[0].orientation, 1);
    EXPECT_EQ(trial.placed[1].orientation, 0);
    EXPECT_NEAR(trial.placedArea, 3 * tri.area, 1e-9);
    // Without the flags every copy goes on its own.
    const g::Trial plain = g::RunTrial(pr, g::BaseGenome(pr), stop);
    EXPECT_EQ(plain.placed.size(), 3u);
}

namespace {

// Every place where some no-fit polygons' boundaries meet, worked out by
// brute force: the corners of the sheet's rectangle of positions, every
// boundary corner and every crossing of two boundaries.
std::vector<g::Pt> AllCandidates(const std::vector<g::NoFit>& fits, const std::vector<g::Pt>& at, double x0, double x1,
                                 double y0) {
    std::vector<g::Pt> out = {{x0, y0}, {x1, y0}};
    std::vector<std::pair<std::size_t, g::Segment>> segs;
    for (std::size_t k = 0; k < fits.size(); ++k)
        for (const g::Segment& s : fits[k].boundary) {
            const g::Segment m{{s.a.x + at[k].x, s.a.y + at[k].y}, {s.b.x + at[k].x, s.b.y + at[k].y}};
            segs.push_back({k, m});
            out.push_back(m.a);
            out.push_back(m.b);
        }
    for (std::size_t i = 0; i < segs.size(); ++i)
        for (std::size_t j = i + 1; j < segs.size(); ++j) {
            if (segs[i].first == segs[j].first) continue;
            const g::Segment& e = segs[i].second;
            const g::Segment& f = segs[j].second;
            if (std::max(e.a.x, e.b.x) < std::min(f.a.x, f.b.x) || std::max(f.a.x, f.b.x) < std::min(e.a.x, e.b.x) ||
                std::max(e.a.y, e.b.y) < std::min(f.a.y, f.b.y) || std::max(f.a.y, f.b.y) < std::min(e.a.y, e.b.y))
                continue;
            const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y, ex = f.b.x - f.a.x, ey = f.b.y - f.a.y;
            const double den = dx * ey - dy * ex;
            if (std::fabs(den) < 1e-12) continue;
            const double rx = f.a.x - e.a.x, ry = f.a.y - e.a.y;
            const double t = (rx * ey - ry * ex) / den, u = (rx * dy - ry * dx) / den;
            if (t >= 0 && t <= 1 && u >= 0 && u <= 1) out.push_back({e.a.x + t * dx, e.a.y + t * dy});
        }
    return out;
}

}  // namespace

TEST(NoFit, EveryCopyTakesTheLowestClearPlaceOfItsOrientation) {
    // Mixed concave parts, both ways up, in an order that mixes the types,
    // beside an obstacle: each copy must lie at the lowest candidate
    // position left clear by what was placed before it, which a brute-force
    // search over all boundary corners and crossings confirms. Positions an
    // earlier search of the same orientation found covered are skipped by
    // the placer; a wrong skip, or a piece or edge missed by its grids,
    // shows here as a lower clear place or an overlap.
    g::Problem pr;
    pr.width = 120;
    pr.length = 1000;
    pr.obstacles = {MakePoly({{40, 0}, {90, 0}, {65, 25}})};
    const std::vector<g::Poly> kinds = {Comb(), Ell(), Cup(), Star(), Square(15)};
    for (const g::Poly& k : kinds) {
        g::TypeInfo t;
        t.area = k.area;
        t.count = 6;
        for (int turn = 0; turn < 2; ++turn) {
            g::Orientation o;
            o.type = static_cast<int>(pr.types.size());
            o.poly = k;
            if (turn)
                for (g::Pt& q : o.poly.v) q = {-q.x, -q.y};
            g::Normalise(o.poly);
            t.orientations.push_back(static_cast<int>(pr.orientations.size()));
            pr.orientations.push_back(o);
        }
        pr.types.push_back(t);
    }
    // Either way up, the lower wins: the losing orientation's search leaves
    // what it found covered for its next turn.
    g::Genome genome;
    for (int k = 0; k < 30; ++k) {
        genome.order.push_back((k * 3) % 5);
        genome.orientation.push_back(-1);
        genome.pair.push_back(0);
    }
    std::atomic<bool> stop{false};
    const g::Trial trial = g::RunTrial(pr, genome, stop);
    ASSERT_EQ(trial.placed.size(), 30u);
    std::vector<std::vector<g::Convex>> pieces;
    for (const g::Orientation& o : pr.orientations) pieces.push_back(g::ConvexPieces(o.poly));
    const std::vector<g::Convex> obstacle = g::ConvexPieces(pr.obstacles[0]);
    std::vector<g::Poly> laid = pr.obstacles;
    for (std::size_t i = 0; i < trial.placed.size(); ++i) {
        const g::Placed& q = trial.placed[i];
        const g::Poly& p = pr.orientations[q.orientation].poly;
        std::vector<g::NoFit> fits = {g::MakeNoFit(obstacle, pieces[q.orientation], 1e-3)};
        std::vector<g::Pt> at = {{0, 0}};
        for (std::size_t j = 0; j < i; ++j) {
            const g::Placed& r = trial.placed[j];
            fits.push_back(g::MakeNoFit(pieces[r.orientation], pieces[q.orientation], 1e-3));
            at.push_back({r.x, r.y});
        }
        auto clear = [&](double x, double y) {
            for (std::size_t k = 0; k < fits.size(); ++k)
                if (InUnion(fits[k], x - at[k].x, y - at[k].y) || g::Overlaps(laid[k], p, x, y)) return false;
            return true;
        };
        EXPECT_TRUE(clear(q.x, q.y)) << "copy " << i;
        const double x0 = -p.minX, x1 = pr.width - p.maxX, y0 = -p.minY;
        for (const g::Pt& c : AllCandidates(fits, at, x0, x1, y0)) {
            if (c.x < x0 - 1e-7 || c.x > x1 + 1e-7 || c.y < y0 - 1e-7 || c.y >= q.y - 1e-6) continue;
            EXPECT_FALSE(clear(std::clamp(c.x, x0, x1), std::max(c.y, y0)))
                << "copy " << i << " at y " << q.y << " could lie at " << c.x << ", " << c.y;
        }
        laid.push_back(g::Translated(p, q.x, q.y));
    }
}
