// No-fit polygons of the general placement: convex pieces, the union and its
// boundary against the exact relation of the outlines, the bounded cache, and
// bottom-left positions that only the crossings of no-fit polygons reach.
#include <atomic>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/general/detail/BottomLeft.h"
#include "nesting/tessala/general/detail/FlatGeometry.h"
#include "nesting/tessala/general/detail/NoFit.h"

namespace g = tsl::general;

namespace {

g::Poly MakePoly(std::vector<g::Pt> v) {
    g::Poly p;
    p.v = std::move(v);
    g::Normalise(p);
    return p;
}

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
