// Derived shapes: offset, vertex reduction, largest inner rectangle,
// narrow-gap simplification, the envelope, the pair search, arc
// approximation and the tolerance and system control files.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/ArcApprox.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/InnerRect.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/Offset.h"
#include "nesting/tessala/geometry/PairSearch.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/SweepUnion.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/SystemControl.h"
#include "nesting/tessala/geometry/VertexReduction.h"
#include "nesting/tessala/geometry/tests/GeometryTestSupport.h"

namespace tsltest {
namespace {

using namespace tsl;
namespace fs = std::filesystem;

class ShapesTest : public CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        ResetGeometryState();
        Geo().expand.cornerFactor = 1 / std::sin(M_PI / 4) + 0.0001;
        Geo().expand.bevelFactor = 1;
        dir_ = fs::temp_directory_path() / ("tsl2-shapes-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        Engine().systemDirectory = dir_.string() + "/";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        ResetGeometryState();
        CleanEngine::TearDown();
    }
    void Write(const char* name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    fs::path dir_;
};

// Least distance from p to the ring's boundary.
double BoundaryDistance(const Pts& ring, const XY& p) {
    double best = 1e300;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const XY& a = ring[i];
        const XY& b = ring[(i + 1) % ring.size()];
        const double d2 = DistanceToSegmentXY(p.x, p.y, a.x, a.y, b.x, b.y, nullptr, nullptr);
        best = std::fmin(best, d2);
    }
    return std::sqrt(best);
}

TEST_F(ShapesTest, OffsetOfSquares) {
    NestPolygon* sq = MakePolygon(Rect(0, 0, 10, 10));
    ExpandPolygon(&sq, 1);
    EXPECT_EQ(sq->count, 4);
    EXPECT_NEAR(sq->area, 144, 1e-9);
    Geo().expand.cornerFactor = 1 / std::sin(120 * M_PI / 360) + 0.0001;
    NestPolygon* bev = MakePolygon(Rect(0, 0, 10, 10));
    ExpandPolygon(&bev, 1);
    EXPECT_EQ(bev->count, 8);
    for (const XY& c : Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        EXPECT_NEAR(BoundaryDistance(PointsOf(bev), c), 1, 1e-9);
    Geo().expand.cornerFactor = 1 / std::sin(M_PI / 4) + 0.0001;
    NestPolygon* cw = MakePolygon(Reversed(Rect(0, 0, 10, 10)));
    ExpandPolygon(&cw, 1);
    EXPECT_EQ(IsPolygonClockwise(cw), 1);
    EXPECT_NEAR(cw->area, 64, 1e-9);
    NestPolygon* cw6 = MakePolygon(Reversed(Rect(0, 0, 10, 10)));
    ExpandPolygon(&cw6, 6);
    EXPECT_NEAR(cw6->area, 100, 1e-9);  // the shrink fails: unchanged
    NestPolygon* same = MakePolygon(Rect(0, 0, 10, 10));
    ExpandPolygon(&same, 0.0001);
    EXPECT_NEAR(same->area, 100, 1e-12);
    NestPolygon* small = MakePolygon(Rect(0, 0, 3, 0.5));
    ExpandPolygon(&small, 0.01);
    EXPECT_NEAR(small->area, 3.02 * 0.52, 1e-6);
}

TEST_F(ShapesTest, ExpandedOutlinesContainTheirInputAtTheDistance) {
    const unsigned seed = 4242;
    std::mt19937 rng(seed);
    const Pts fixed[] = {LShape(10, 10, 5, 5), SwimPiece(), TrousersPiece(), Star(12, 10, 6),
                         // A comb whose slots (0.8 wide) are narrower than twice the offset.
                         {{0, 0}, {10, 0}, {10, 5}, {8.4, 5}, {8.4, 1}, {7.6, 1}, {7.6, 5}, {5.4, 5}, {5.4, 1},
                          {4.6, 1}, {4.6, 5}, {0, 5}}};
    std::vector<Pts> shapes(std::begin(fixed), std::end(fixed));
    for (int i = 0; i < 12; ++i) shapes.push_back(RandomPolygon(rng, 8 + i, 3, 10));
    for (const Pts& s : shapes) {
        for (double d : {0.5, 1.0}) {
            NestPolygon* p = MakePolygon(s);
            ExpandPolygon(&p, d);
            const Pts out = PointsOf(p);
            EXPECT_EQ(IsPolygonClockwise(p), 0) << "seed " << seed;
            EXPECT_TRUE(Covers(out, s, 1e-6)) << "seed " << seed << " d " << d;
            for (std::size_t k = 0; k < s.size(); ++k) {
                const XY mid{(s[k].x + s[(k + 1) % s.size()].x) / 2, (s[k].y + s[(k + 1) % s.size()].y) / 2};
                EXPECT_GE(BoundaryDistance(out, s[k]), d * (1 - 1e-6)) << "seed " << seed << " vertex " << k;
                EXPECT_GE(BoundaryDistance(out, mid), d * (1 - 1e-6)) << "seed " << seed << " edge " << k;
            }
            // No loops are left: the outline does not cross itself.
            for (std::size_t i = 0; i < out.size(); ++i)
                for (std::size_t j = i + 2; j < out.size(); ++j) {
                    if (i == 0 && j == out.size() - 1) continue;
                    const XY &a = out[i], &b = out[(i + 1) % out.size()], &c = out[j], &e = out[(j + 1) % out.size()];
                    const double d1 = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                    const double d2 = (b.x - a.x) * (e.y - a.y) - (b.y - a.y) * (e.x - a.x);
                    const double d3 = (e.x - c.x) * (a.y - c.y) - (e.y - c.y) * (a.x - c.x);
                    const double d4 = (e.x - c.x) * (b.y - c.y) - (e.y - c.y) * (b.x - c.x);
                    EXPECT_FALSE(d1 * d2 < -1e-9 && d3 * d4 < -1e-9) << "seed " << seed << " self crossing";
                }
        }
    }
}

#ifndef TESSALA_GEOMETRY_DATA
#define TESSALA_GEOMETRY_DATA "geometry/tests/data"
#endif

Pts ReadRing(const char* file) {
    std::ifstream in(fs::path(TESSALA_GEOMETRY_DATA) / file);
    int count = 0;
    in >> count;
    Pts ring;
    for (int i = 0; i < count; ++i) {
        XY p{};
        in >> p.x >> p.y;
        ring.push_back(p);
    }
    return ring;
}

// Outlines of filleted parts as the engine makes them: a star whose convex
// tips follow concave fillets (the notch bridging took the tips' chord
// corners, and the outline grown by 5 reached only 4.64 beyond a tip), and a
// comb whose slots are a little narrower than twice the distance (the
// expansion failed three times: 602). The grown outline holds every point of
// the outline at the distance and has no loops.
TEST_F(ShapesTest, ExpandedFilletedOutlinesHoldTheOutlineAtTheDistance) {
    struct Case {
        const char* file;
        double d;
    };
    for (const Case c : {Case{"filleted_star_49.txt", 5}, Case{"filleted_star_49.txt", 2.5},
                         Case{"comb_slots_37.txt", 2.5}, Case{"comb_slots_37.txt", 2.13}}) {
        SCOPED_TRACE(std::string(c.file) + " d " + std::to_string(c.d));
        const Pts s = ReadRing(c.file);
        ASSERT_GE(s.size(), 3u);
        ASSERT_GT(RingArea(s), 0);
        NestPolygon* p = MakePolygon(s);
        ASSERT_EQ(ErrorOf([&] { ExpandPolygon(&p, c.d); }), -1);
        const Pts out = PointsOf(p);
        EXPECT_TRUE(Covers(out, s, 1e-6));
        for (std::size_t k = 0; k < s.size(); ++k) {
            const XY mid{(s[k].x + s[(k + 1) % s.size()].x) / 2, (s[k].y + s[(k + 1) % s.size()].y) / 2};
            EXPECT_GE(BoundaryDistance(out, s[k]), c.d * (1 - 1e-6)) << "vertex " << k;
            EXPECT_GE(BoundaryDistance(out, mid), c.d * (1 - 1e-6)) << "edge " << k;
        }
        EXPECT_TRUE(bg::is_valid(ToBoost(out)));
    }
}

// A polygon with every corner of `corners` rounded by radius r (convex and
// concave alike), each fillet as chords whose corners lie on the arc.
Pts FilletedChords(const Pts& corners, double r, int chords) {
    Pts out;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        const XY& a = corners[(i + n - 1) % n];
        const XY& b = corners[i];
        const XY& c = corners[(i + 1) % n];
        const double li = std::hypot(b.x - a.x, b.y - a.y), lo = std::hypot(c.x - b.x, c.y - b.y);
        const XY u{(b.x - a.x) / li, (b.y - a.y) / li}, v{(c.x - b.x) / lo, (c.y - b.y) / lo};
        const double phi = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
        const double t = std::min(r * std::tan(std::fabs(phi) / 2), 0.45 * std::min(li, lo));
        const double rr = t / std::tan(std::fabs(phi) / 2);
        const double side = phi > 0 ? 1 : -1;
        const XY t1{b.x - u.x * t, b.y - u.y * t};
        const XY centre{t1.x - side * rr * u.y, t1.y + side * rr * u.x};
        const double start = std::atan2(t1.y - centre.y, t1.x - centre.x);
        for (int k = 0; k <= chords; ++k) {
            const double ang = start + phi * k / chords;
            out.push_back({centre.x + rr * std::cos(ang), centre.y + rr * std::sin(ang)});
        }
    }
    return out;
}

// Filleted stars, L shapes and toothed rims of a seeded generator grown by
// distances from a tenth of their size to several times it: every growth
// completes and holds the outline at the distance.
TEST_F(ShapesTest, ExpandedFilletedShapesOfAGeneratorHoldTheirOutline) {
    const unsigned seed = 5081;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 40; ++round) {
        Pts corners;
        const double size = 4 + 60 * unit(rng);
        switch (round % 3) {
        case 0: {
            const int spikes = 4 + static_cast<int>(rng() % 6);
            const double inner = (0.35 + 0.3 * unit(rng)) * size;
            for (int k = 0; k < 2 * spikes; ++k) {
                const double a = M_PI * k / spikes, rr = k % 2 ? inner : size;
                corners.push_back({rr * std::cos(a), rr * std::sin(a)});
            }
            break;
        }
        case 1: {
            const double t = (0.2 + 0.3 * unit(rng)) * size;
            corners = {{0, 0}, {size, 0}, {size, t}, {t, t}, {t, size}, {0, size}};
            break;
        }
        default: {
            const int z = 8 + static_cast<int>(rng() % 12);
            const double root = 0.85 * size, pitch = 2 * M_PI / z;
            for (int k = 0; k < z; ++k) {
                const double a = pitch * k;
                corners.push_back({root * std::cos(a), root * std::sin(a)});
                corners.push_back({size * std::cos(a + 0.2 * pitch), size * std::sin(a + 0.2 * pitch)});
                corners.push_back({size * std::cos(a + 0.45 * pitch), size * std::sin(a + 0.45 * pitch)});
                corners.push_back({root * std::cos(a + 0.65 * pitch), root * std::sin(a + 0.65 * pitch)});
            }
            break;
        }
        }
        const Pts s = FilletedChords(corners, (0.02 + 0.15 * unit(rng)) * size, 2 + static_cast<int>(rng() % 4));
        if (static_cast<int>(s.size()) > 300) continue;
        const double d = size * (0.1 + 2 * unit(rng));
        SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) + " d " + std::to_string(d));
        ASSERT_GT(RingArea(s), 0);
        NestPolygon* p = MakePolygon(s);
        ASSERT_EQ(ErrorOf([&] { ExpandPolygon(&p, d); }), -1);
        const Pts out = PointsOf(p);
        EXPECT_TRUE(Covers(out, s, 1e-6));
        double least = 1e300;
        for (std::size_t k = 0; k < s.size(); ++k) {
            const XY mid{(s[k].x + s[(k + 1) % s.size()].x) / 2, (s[k].y + s[(k + 1) % s.size()].y) / 2};
            least = std::min({least, BoundaryDistance(out, s[k]), BoundaryDistance(out, mid)});
        }
        EXPECT_GE(least, d * (1 - 1e-6));
    }
}

// A small comb and a small filleted star grown by 6, twice their notches
// and more: the comb's spaced outline lost its whole left half to the loop
// removal, and the star's crossed itself, so copies stood 0.66 apart at
// spacing 12 or their union ended the run. A grown outline is simple and
// holds every corner at the distance (the convex hull grown, where the
// outline's own offset cannot).
TEST_F(ShapesTest, OutlinesGrownFarBeyondTheirNotchesHoldThem) {
    for (const char* file : {"comb_small_cut_40.txt", "star_small_cut_96.txt"}) {
        SCOPED_TRACE(file);
        std::ifstream in(fs::path(TESSALA_GEOMETRY_DATA) / file);
        ASSERT_TRUE(in);
        int count = 0;
        in >> count;
        Pts ring;
        for (int i = 0; i < count; ++i) {
            XY p{};
            in >> p.x >> p.y;
            ring.push_back(p);
        }
        ASSERT_EQ(static_cast<int>(ring.size()), count);
        ASSERT_GT(RingArea(ring), 0);
        NestPolygon* p = MakePolygon(ring);
        ASSERT_EQ(ErrorOf([&] { ExpandPolygon(&p, 6); }), -1);
        const Pts out = PointsOf(p);
        EXPECT_TRUE(bg::is_valid(ToBoost(out)));
        EXPECT_TRUE(Covers(out, ring, 1e-6));
        double least = 1e300;
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const XY mid{(ring[k].x + ring[(k + 1) % ring.size()].x) / 2, (ring[k].y + ring[(k + 1) % ring.size()].y) / 2};
            least = std::min({least, BoundaryDistance(out, ring[k]), BoundaryDistance(out, mid)});
        }
        EXPECT_GE(least, 6 * (1 - 1e-6));
    }
}

TEST_F(ShapesTest, ShrinkInStepsStaysInside) {
    NestPolygon* hole = MakePolygon(Reversed(LShape(10, 10, 4, 4)));
    ExpandPolygonInSteps(&hole, 1);
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(IsPolygonClockwise(hole), 1);
    EXPECT_TRUE(Covers(LShape(10, 10, 4, 4), Reversed(PointsOf(hole)), 1e-9));
    EXPECT_LT(hole->area, 100 - 16);
}

Pts PtsOf(const CoordArrays& a, int32_t n) {
    Pts p;
    for (int32_t i = 1; i <= n; ++i) p.push_back({a.x[i], a.y[i]});
    return p;
}

TEST_F(ShapesTest, VertexReduction) {
    CoordArrays rect = ClosedArrays({{0, 0}, {5, 0}, {10, 0}, {10, 2}, {10, 4}, {5, 4}, {0, 4}, {0, 2}});
    int32_t n = 9;
    ASSERT_EQ(LimitVertexCount(rect, &n, 1), 1);
    EXPECT_EQ(n, 4);
    const Pts circle = RegularPolygon(100, 50);
    CoordArrays c = ClosedArrays(circle);
    n = 101;
    ASSERT_EQ(LimitVertexCount(c, &n, 1), 1);
    // Pairs of corners merge while the edges stay below 0.08 of the box side.
    EXPECT_LE(n, 50);
    EXPECT_GE(n, 3);
    EXPECT_TRUE(Covers(PtsOf(c, n), circle, 1e-6));
    EXPECT_LE(std::fabs(RingArea(PtsOf(c, n))), std::fabs(RingArea(circle)) * 1.09);
    // With the ratio at 0.005 nothing is reduced: 400 points stay too many.
    Geo().approx.ratioB = 0.005;
    const Pts many = RegularPolygon(400, 50);
    CoordArrays m = ClosedArrays(many);
    n = 401;
    EXPECT_EQ(LimitVertexCount(m, &n, 1), 0);
    CoordArrays few = ClosedArrays(RegularPolygon(50, 50));
    n = 51;
    ASSERT_EQ(LimitVertexCount(few, &n, 1), 1);
    EXPECT_EQ(n, 50);
}

#ifndef TESSALA_GEOMETRY_DATA
#define TESSALA_GEOMETRY_DATA "geometry/tests/data"
#endif

// The outer ring of a strip compaction's union (358 vertices,
// simple, counter-clockwise) came back as a 10-vertex clockwise ring lying
// inside it, reported as a success. A reduced outline must enclose what it
// was made from, keep its turn and stay a simple ring; or the reduction
// says it failed.
TEST_F(ShapesTest, VertexReductionOfALargeUnionEnclosesIt) {
    std::ifstream in(fs::path(TESSALA_GEOMETRY_DATA) / "strip_union_358.txt");
    ASSERT_TRUE(in) << TESSALA_GEOMETRY_DATA;
    int count = 0;
    in >> count;
    Pts ring;
    for (int i = 0; i < count; ++i) {
        XY p{};
        in >> p.x >> p.y;
        ring.push_back(p);
    }
    ASSERT_EQ(static_cast<int>(ring.size()), 358);
    ASSERT_GT(RingArea(ring), 0);
    ASSERT_TRUE(bg::is_valid(ToBoost(ring)));
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        CoordArrays a = ClosedArrays(ring);
        int32_t n = count + 1;
        if (LimitVertexCount(a, &n, mode) != 1) continue;  // an honest failure is sound
        Pts out = PtsOf(a, n);
        if (mode == 2) {
            // Loops behind marker points: the first one is the outline.
            std::size_t k = 0;
            while (k < out.size() && !(std::fabs(out[k].x - kLoopMarker) < 1e-6)) ++k;
            out.resize(k);
        }
        if (out.size() >= 2 && std::fabs(out.back().x - out.front().x) < 1e-9 &&
            std::fabs(out.back().y - out.front().y) < 1e-9)
            out.pop_back();
        ASSERT_GE(out.size(), 3u);
        EXPECT_LE(static_cast<int32_t>(out.size()), kVertexLimit);
        EXPECT_GT(RingArea(out), 0) << "the reduced ring turned clockwise";
        EXPECT_TRUE(bg::is_valid(ToBoost(out)));
        EXPECT_TRUE(Covers(out, ring, 1e-6));
        EXPECT_LE(RingArea(out), RingArea(ring) * 1.2);
    }
}

// Two outlines that touch and whose union the reduction cannot bring below
// the vertex limit (a filleted L beside a small part; two toothed wheels
// touching at one point): the union ended the run with 652. It is now an
// outline within the limit that holds both.
TEST_F(ShapesTest, UnionAboveTheVertexLimitHoldsBothOutlines) {
    for (const char* file : {"union_touching_347_26.txt", "union_wheels_324_324.txt"}) {
        SCOPED_TRACE(file);
        std::ifstream in(fs::path(TESSALA_GEOMETRY_DATA) / file);
        ASSERT_TRUE(in);
        Pts rings[2];
        for (Pts& ring : rings) {
            int count = 0;
            in >> count;
            for (int i = 0; i < count; ++i) {
                XY p{};
                in >> p.x >> p.y;
                ring.push_back(p);
            }
            ASSERT_EQ(static_cast<int>(ring.size()), count);
        }
        NestPolygon* p = MakePolygon(rings[0]);
        NestPolygon* q = MakePolygon(rings[1]);
        NestRegion* regions = nullptr;
        NestPolygon* u = nullptr;
        EXPECT_EQ(ErrorOf([&] { u = UnionPolygons(2, p, q, &regions); }), -1);
        ASSERT_NE(u, nullptr);
        const Pts out = PointsOf(u);
        EXPECT_LE(static_cast<int32_t>(out.size()), kVertexLimit);
        EXPECT_GT(RingArea(out), 0);
        EXPECT_TRUE(bg::is_valid(ToBoost(out)));
        EXPECT_TRUE(Covers(out, rings[0], 1e-6));
        EXPECT_TRUE(Covers(out, rings[1], 1e-6));
    }
    // A ring with no notch to fill and too many corners for the reduction
    // (its ratio at 0.005 reduces nothing): a bound of it.
    Geo().approx.ratioB = 0.005;
    const Pts many = RegularPolygon(800, 50);
    CoordArrays m = ClosedArrays(many);
    int32_t n = 801;
    ASSERT_EQ(LimitVertexCountContaining(m, &n, 1), 1);
    const Pts bound = PtsOf(m, n);
    EXPECT_LE(n, kVertexLimit);
    EXPECT_TRUE(Covers(bound, many, 1e-6));
    EXPECT_LE(RingArea(bound), RingArea(many) * 1.001);
    CoordArrays back = ClosedArrays(Reversed(many));
    n = 801;
    EXPECT_EQ(LimitVertexCountContaining(back, &n, 1), 0) << "free space may not grow";
}

// A hole whose ring the reduction cannot bring below the vertex limit (a
// toothed bore of 400 corners) ended the run with 315; it is now a ring
// within the limit inside the hole, so the material only grows. An outline
// (counter-clockwise) is not shrunk by it.
TEST_F(ShapesTest, HoleAboveTheVertexLimitShrinksInsideIt) {
    Pts teeth;
    for (int k = 0; k < 100; ++k) {
        const double a = 2 * M_PI * k / 100, da = 2 * M_PI / 100;
        for (const auto& [r, t] : {std::pair{100.0, a}, std::pair{100.0, a + 0.4 * da}, std::pair{110.0, a + 0.5 * da},
                                   std::pair{110.0, a + 0.8 * da}})
            teeth.push_back({r * std::cos(t), r * std::sin(t)});
    }
    const Pts hole = Reversed(teeth);
    CoordArrays plain = ClosedArrays(hole);
    int32_t n = 401;
    ASSERT_EQ(LimitVertexCount(plain, &n, 2), 0) << "the bore must be one the reduction cannot hold";
    CoordArrays h = ClosedArrays(hole);
    n = 401;
    ASSERT_EQ(LimitVertexCountInside(h, &n, 2), 1);
    const Pts inside = PtsOf(h, n);
    EXPECT_LE(n, kVertexLimit);
    EXPECT_LT(RingArea(inside), 0);
    EXPECT_TRUE(bg::is_valid(ToBoost(Reversed(inside))));
    EXPECT_TRUE(Covers(teeth, Reversed(inside), 1e-6));
    // Nothing more is given up than the tooth gaps.
    EXPECT_GE(std::fabs(RingArea(inside)), M_PI * 100 * 100 * 0.98);
    CoordArrays outline = ClosedArrays(teeth);
    n = 401;
    EXPECT_EQ(LimitVertexCountInside(outline, &n, 1), 0) << "an outline may not shrink";
}

// The envelope of a row of filleted stars (358 corners) came back from the
// vertex reduction 0.46 mm inside the stars' tips, so the next group slid
// closer than the spacing. A reduction must hold the outline it reduces.
TEST_F(ShapesTest, ReducedEnvelopeHoldsItsOutline) {
    std::ifstream in(fs::path(TESSALA_GEOMETRY_DATA) / "envelope_stars_358.txt");
    ASSERT_TRUE(in);
    int count = 0;
    in >> count;
    Pts ring;
    for (int i = 0; i < count; ++i) {
        XY p{};
        in >> p.x >> p.y;
        ring.push_back(p);
    }
    ASSERT_EQ(static_cast<int>(ring.size()), 358);
    ASSERT_TRUE(bg::is_valid(ToBoost(ring)));
    for (const bool containing : {false, true}) {
        SCOPED_TRACE(containing ? "LimitVertexCountContaining" : "LimitVertexCount");
        CoordArrays a = ClosedArrays(ring);
        int32_t n = 359;
        ASSERT_EQ(containing ? LimitVertexCountContaining(a, &n, 1) : LimitVertexCount(a, &n, 1), 1);
        const Pts out = PtsOf(a, n);
        EXPECT_LE(n, kVertexLimit);
        EXPECT_TRUE(Covers(out, ring, 1e-6));
    }
}

// How far the ring `inner` reaches outside `outer`: points along its edges
// outside `outer`, and corners of `outer` inside `inner` away from its
// boundary, each measured to the other's boundary.
double Overhang(const Pts& outer, const Pts& inner) {
    const BPolygon o = ToBoost(outer), i = ToBoost(inner);
    double worst = 0;
    for (std::size_t k = 0; k < inner.size(); ++k) {
        const XY& a = inner[k];
        const XY& b = inner[(k + 1) % inner.size()];
        const int steps = 1 + static_cast<int>(std::fmin(40, std::hypot(b.x - a.x, b.y - a.y) / 0.01));
        for (int j = 0; j < steps; ++j) {
            const double t = static_cast<double>(j) / steps;
            const XY q{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            if (!bg::within(BPoint(q.x, q.y), o)) worst = std::fmax(worst, BoundaryDistance(outer, q));
        }
    }
    for (const XY& c : outer)
        if (bg::within(BPoint(c.x, c.y), i)) worst = std::fmax(worst, BoundaryDistance(inner, c));
    return worst;
}

// Small outlines whose cut once dropped a corner of the outline itself: the
// chord to the nearby edge passed over an edge next to it, so the dropped
// loop held part of the outline as well as the notch.
TEST_F(ShapesTest, SimplifiedEnvelopeKeepsCornersBesideItsCuts) {
    struct Case {
        Pts ring;
        double tolerance;
    };
    const Case cases[] = {
        {{{2.074892, 2.108130}, {1.058905, 1.413839}, {1.219198, 1.389754}, {1.129540, 1.289935}}, 0.18088826},
        {{{2.727204, 4.041728}, {1.377135, 1.884349}, {3.904884, 2.397527}, {3.723596, 2.593715}, {4.125087, 2.459449}},
         0.28431311},
        {{{1.535253, 2.585052}, {1.391665, 1.412867}, {1.586134, 1.517830}, {1.460771, 1.260023}, {2.013613, 1.524053}},
         0.23048211},
        {{{1.770587, 2.853635}, {2.718815, 2.081214}, {3.385087, 2.030502}, {2.837901, 2.188852}, {3.269169, 2.191488}},
         0.16741877},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(bg::is_valid(ToBoost(c.ring)));
        NestPolygon* p = MakePolygon(c.ring);
        SimplifyEnvelope(p, c.tolerance, 0.174532925199);
        const Pts out = PointsOf(p);
        FreePolygonList(p);
        EXPECT_LE(Overhang(out, c.ring), 1e-6) << "outline of " << c.ring.size() << " corners";
    }
}

// Envelopes of rows of small notched parts: the simplification closes
// notches narrower than its tolerance and must never cut into the outline.
TEST_F(ShapesTest, SimplifiedEnvelopeHoldsItsOutline) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 1);
    int checked = 0;
    for (int round = 0; round < 200; ++round) {
        Pts ring;
        const int family = round % 3;
        const double size = 0.5 + 20 * u(rng);
        if (family == 0) {
            ring = Moved(RandomPolygon(rng, 8 + static_cast<int>(u(rng) * 120), 0.4 * size, size), size + 1, size + 1);
        } else if (family == 1) {
            // A comb: teeth of random widths and gaps, some gaps narrower
            // than the tolerance, the bottom edge slightly slanted.
            const int teeth = 2 + static_cast<int>(u(rng) * 12);
            const double h = size, slant = 0.02 * (u(rng) - 0.5);
            double x = 1;
            ring.push_back({1, 1});
            std::vector<XY> top;
            for (int t = 0; t < teeth; ++t) {
                const double w = 0.05 + u(rng) * size * 0.2, gap = 0.001 + u(rng) * 0.3;
                const double d = h * (0.3 + 0.6 * u(rng));
                top.push_back({x, 1 + h + d + slant * x});
                top.push_back({x + w, 1 + h + d - slant * x});
                x += w;
                if (t + 1 < teeth) {
                    top.push_back({x, 1 + h + u(rng) * 0.01});
                    top.push_back({x + gap, 1 + h + u(rng) * 0.01});
                    x += gap;
                }
            }
            ring.push_back({x, 1 + slant * x});
            for (auto it = top.rbegin(); it != top.rend(); ++it) ring.push_back(*it);
        } else {
            ring = Moved(Rotated(Star(6 + static_cast<int>(u(rng) * 60), size, size * (0.5 + 0.45 * u(rng))), u(rng) * 6.28),
                         size + 1, size + 1);
        }
        if (!bg::is_valid(ToBoost(ring))) continue;
        ++checked;
        const double tol = 0.01 + u(rng) * 0.3;
        NestPolygon* p = MakePolygon(ring);
        SimplifyEnvelope(p, tol, 0.174532925199);
        const Pts out = PointsOf(p);
        FreePolygonList(p);
        EXPECT_LE(Overhang(out, ring), 1e-4) << "round " << round << " family " << family << " tolerance " << tol;
    }
    EXPECT_GT(checked, 150);
}

TEST_F(ShapesTest, LargestInnerRectangle) {
    double angle = -1;
    NestBox box;
    NestPolygon* r = MakePolygon(Rect(0, 0, 100, 40));
    LargestInnerRect(r, 1, &angle, &box, 0);
    EXPECT_NEAR(angle, 3 * M_PI / 2, 1e-9);
    EXPECT_NEAR(box.width, 40, 1e-6);
    EXPECT_NEAR(box.height, 100, 1e-6);
    NestPolygon* l = MakePolygon(LShape(100, 100, 50, 50));
    LargestInnerRect(l, 1, &angle, &box, 0);
    EXPECT_NEAR(box.area, 5000, 1e-3);
    EXPECT_NEAR(std::fmax(box.width, box.height), 100, 1e-3);
    // The box lies inside the polygon turned by the angle.
    NestPolygon* turned = CopyPolygon(l);
    RotatePolygonXY(turned, l->head->x, l->head->y, angle);
    EXPECT_TRUE(Covers(PointsOf(turned), Rect(box.minX, box.minY, box.maxX, box.maxY), 1e-3));
    LargestInnerRect(MakePolygon(Rotated(LShape(100, 100, 50, 50), 0.4)), 0, &angle, &box, 0);
    EXPECT_TRUE(angle == 0 || std::fabs(angle - 3 * M_PI / 2) < 1e-9 || std::fabs(angle - M_PI) < 1e-9 ||
                std::fabs(angle - M_PI / 2) < 1e-9);
    EXPECT_EQ(ErrorOf([&] { LargestInnerRect(MakePolygon({{0, 0}, {30, 0}, {10, 25}}), 1, &angle, &box, 1); }), -1);
    // A bottom of teeth rising to a corner over a vertical edge (the tops of
    // a row of slightly skewed parts): the rectangle stays above the peaks,
    // which the corner's both-sides line alone let it reach into.
    const Pts teeth = {{0, 0},      {178, 0.563}, {178, 0}, {356, 0.563}, {356, 0},   {534, 0.563},
                       {534, 0},    {712, 0.563}, {712, 0}, {800, 0},     {800, 130}, {0, 130}};
    LargestInnerRect(MakePolygon(teeth), 0, &angle, &box, 0);
    EXPECT_GT(box.area, 0.9 * 800 * 130);
    NestPolygon* teethTurned = MakePolygon(teeth);
    RotatePolygonXY(teethTurned, 0, 0, angle);
    EXPECT_TRUE(Covers(PointsOf(teethTurned), Rect(box.minX, box.minY, box.maxX, box.maxY), 1e-6));
}

TEST_F(ShapesTest, NarrowGapSimplification) {
    const Pts slotted = {{0, 0}, {10, 0}, {10, 10}, {5.25, 10}, {5.25, 5}, {4.75, 5}, {4.75, 10}, {0, 10}};
    Geo().limits.narrowLimit = 1;
    NestPolygon* r = SimplifyPolygon(MakePolygon(slotted), 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count, 4);
    EXPECT_NEAR(r->area, 100, 1e-9);
    EXPECT_EQ(r->next, nullptr);  // the slot piece is too small to keep
    Geo().limits.narrowLimit = 0.5;
    r = SimplifyPolygon(MakePolygon(slotted), 1);
    EXPECT_EQ(r->count, 8);
    // A dumbbell: the neck is material and is never cut.
    const Pts bell = {{0, 0}, {4, 0}, {4, 1.9}, {6, 1.9}, {6, 0}, {10, 0}, {10, 4}, {6, 4}, {6, 2.1}, {4, 2.1}, {4, 4}, {0, 4}};
    Geo().limits.narrowLimit = 1;
    r = SimplifyPolygon(MakePolygon(bell), 1);
    EXPECT_EQ(r->count, 12);
    EXPECT_NEAR(r->area, std::fabs(RingArea(bell)), 1e-9);
    r = SimplifyPolygon(MakePolygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}), 0);
    EXPECT_EQ(r->count, 4);
    // A cavity behind a narrow mouth is closed off as a clockwise piece
    // that keepAll 1 keeps (the mouth itself is a sliver and goes).
    Geo().limits.narrowLimit = 1.05;
    const Pts bottle = {{0, 0},   {20, 0},  {20, 20}, {10.5, 20}, {10.5, 15}, {12, 15},
                        {12, 10}, {8, 10},  {8, 15},  {9.5, 15},  {9.5, 20},  {0, 20}};
    r = SimplifyPolygon(MakePolygon(bottle), 1);
    EXPECT_NEAR(r->area, 400, 1e-9);
    ASSERT_NE(r->next, nullptr);
    EXPECT_EQ(IsPolygonClockwise(r->next), 1);
    EXPECT_NEAR(r->next->area, 20, 1e-9);
    EXPECT_EQ(SimplifyPolygon(MakePolygon(bottle), 0)->next, nullptr);
}

TEST_F(ShapesTest, EnvelopeCoversEveryPartWithinTheVertexLimit) {
    Geo().limits.smallestPartWidth = 2;
    Geo().limits.smallestPartWidthAtStart = 2;
    // The border strip outside the sheet's left and bottom edges.
    NestContour* env = PolygonToContourCCW(MakePolygon({{-1, -1}, {200, -1}, {200, 0}, {0, 0}, {0, 200}, {-1, 200}}));
    std::vector<Pts> parts = {Moved(Rect(0, 0, 20, 10), 0, 0), Moved(Star(150, 8, 5), 40, 9), Moved(LShape(20, 20, 8, 8), 0, 10),
                              Moved(Rotated(Star(90, 9, 7), 0.3), 60, 30), Moved(TrousersPiece(), 80, 0)};
    for (std::size_t k = 0; k < parts.size(); ++k) {
        env = AddShadowToEnvelope(env, PolygonToContourCCW(MakePolygon(parts[k])));
        NestPolygon* ep = ContourToPolygon(env);
        EXPECT_LE(ep->count, kVertexLimit) << "after part " << k;
        for (std::size_t j = 0; j <= k; ++j) EXPECT_TRUE(Covers(PointsOf(ep), parts[j], 1e-3)) << "part " << j;
        FreePolygonList(ep);
    }
}

// The keyed offsets are looked up by x; what is dropped must be what a walk
// over the whole list with the 1e-8 test drops: offsets on both sides of
// the tolerance, far from the origin (where x's rounding is coarse), the
// opposite offset for key 0, lists emptied in between.
TEST_F(ShapesTest, KeyedOffsetsDropWhatTheListWalkDrops) {
    std::mt19937 rng(11);
    const double steps[] = {0, 0.4e-8, 0.99e-8, 1.01e-8, 1.5e-8, 3e-8};
    const double scales[] = {1, 1e3, 2e6};
    std::vector<std::pair<double, double>> plain[2];
    auto walkFinds = [&](int key, double x, double y) {
        for (const auto& p : plain[key])
            if ((std::fabs(p.first - x) < 1e-8 && std::fabs(p.second - y) < 1e-8) ||
                (!key && std::fabs(p.first + x) < 1e-8 && std::fabs(p.second + y) < 1e-8))
                return true;
        return false;
    };
    int dropped = 0, kept = 0;
    for (int round = 0; round < 6; ++round) {
        if (round % 2) ResetKeyedPoints();
        else ClearKeyedPoints();
        plain[0].clear();
        plain[1].clear();
        const double scale = scales[round % 3];
        std::uniform_int_distribution<int> base(-4, 4), step(0, 5), sign(0, 1), key(0, 1);
        for (int i = 0; i < 400; ++i) {
            const int k = key(rng);
            double x = base(rng) * scale + (sign(rng) ? 1 : -1) * steps[step(rng)];
            double y = base(rng) * 0.5 * scale + (sign(rng) ? 1 : -1) * steps[step(rng)];
            const bool expected = !walkFinds(k, x, y);
            const bool added = AddKeyedPoint(k, x, y) != nullptr;
            ASSERT_EQ(added, expected) << "round " << round << " key " << k << " at " << x << ", " << y;
            if (added) plain[k].emplace_back(x, y);
            added ? ++kept : ++dropped;
        }
        EXPECT_EQ(KeyedPointCount(0), static_cast<int32_t>(plain[0].size()));
        EXPECT_EQ(KeyedPointCount(1), static_cast<int32_t>(plain[1].size()));
    }
    EXPECT_GT(dropped, 300);
    EXPECT_GT(kept, 300);
    ClearKeyedPoints();
}

TEST_F(ShapesTest, PairSearchOfRectangles) {
    NestPolygon* a = MakePolygon(Rect(0, 0, 10, 4));
    NestPolygon* b = MakePolygon(Rect(0, 0, 10, 4));
    NestSweep* sy = NewSweep();
    NestSweep* sx = NewSweep();
    LoadSweep(1, sy, a, b);
    LoadSweep(2, sx, a, b);
    ClearKeyedPoints();
    EXPECT_NE(AddKeyedPoint(0, 0, 6), nullptr);
    EXPECT_EQ(AddKeyedPoint(0, 5e-9, 6), nullptr);
    // The opposite offset is the same pair in the same orientation, but not
    // for a half-turned copy.
    EXPECT_EQ(AddKeyedPoint(0, -5e-9, -6), nullptr);
    EXPECT_NE(AddKeyedPoint(1, 0, 6), nullptr);
    EXPECT_NE(AddKeyedPoint(1, 0, -6), nullptr);
    EXPECT_EQ(KeyedPointCount(0), 1);
    EXPECT_EQ(KeyedPointCount(1), 2);
    ClearKeyedPoints();
    AddKeyedPoint(0, 0, 6);
    AddKeyedPoint(0, 12, 1);
    NestBox box;
    int found = 0;
    FindBestPairArrangement(sy, sx, a, b, &box, &found, 5, 0, nullptr);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(box.area, 80, 1e-6);  // the two pushed together
    // Any angle: hull edges give only pi and 3pi/2.
    PartType* pt = NewPartType();
    CoordArrays ar;
    const int32_t n = PolygonToArrays(MakePolygon(Rect(0, 0, 10, 4)), ar);
    double angles[8];
    int32_t na = 0;
    HullEdgeAngles(pt, ar, n, angles, &na, 8);
    ASSERT_EQ(na, 2);
    EXPECT_NEAR(angles[0], M_PI, 1e-9);
    EXPECT_NEAR(angles[1], 3 * M_PI / 2, 1e-9);
    ClearKeyedPoints();
    found = 0;
    FindBestPairArrangement(sy, sx, a, b, &box, &found, 5, 0, nullptr);
    EXPECT_EQ(found, 1);
    // Candidates whose copies overlap where they start have the smallest
    // boxes (12 x 5 and 11 x 5), before and after the touching ones: they
    // are never kept.
    ClearKeyedPoints();
    AddKeyedPoint(1, 9, 3);
    AddKeyedPoint(0, 2, 1);
    AddKeyedPoint(0, 0, 6);
    AddKeyedPoint(0, 3, 2);
    FindBestPairArrangement(sy, sx, a, b, &box, &found, 5, 0, nullptr);
    EXPECT_NEAR(box.area, 80, 1e-6);
    const PairResultBuffers& r = PairResult();
    Pts first, second;
    for (int32_t i = 1; i < r.count; ++i) {
        first.push_back({r.first.x[i], r.first.y[i]});
        second.push_back({r.second.x[i], r.second.y[i]});
    }
    EXPECT_FALSE(Penetrate(first, second, 1e-6));
    // The arrays kept are the compacted pair itself (moved, closed again),
    // and the box is theirs.
    EXPECT_LT(Distance(first, second), 1e-6);
    EXPECT_EQ(r.second.x[r.count], r.second.x[1]);
    EXPECT_EQ(r.second.y[r.count], r.second.y[1]);
    NestBox kept;
    GetArraysBox(r.second, r.count, &kept);
    EXPECT_NEAR(kept.maxY - r.box.minY, box.height, 1e-9);
    ClearKeyedPoints();
    FreeSweep(sy);
    FreeSweep(sx);
}

// The compaction as three slides always taken (drop, sideways, drop): the
// pair search's compaction may leave out the second drop only where it
// would not move the copy.
void CompactByThreeSlides(NestPolygon* a, NestPolygon* b) {
    NestSweep* across = NewSweep();  // slides along x
    NestSweep* along = NewSweep();   // slides along y
    LoadSweep(1, across, a, b);
    LoadSweep(2, along, a, b);
    NestBox ba, bb;
    GetPolygonBox(a, &ba);
    GetPolygonBox(b, &bb);
    NestPolygon *lower = a, *upper = b;
    if (!(bb.minY > ba.minY)) {
        std::swap(lower, upper);
        SwapSweepOperands(across);
        SwapSweepOperands(along);
    }
    double d = 0;
    SlideDistanceY(along, lower, upper, &d);
    if (std::fabs(d) > 0.0001) MovePolygonY(upper, -d);
    GetPolygonBox(lower, &ba);
    GetPolygonBox(upper, &bb);
    if (ba.minX >= bb.minX) {
        SwapSweepOperands(across);
        SlideDistanceX(across, upper, lower, &d);
        SwapSweepOperands(across);
        if (std::fabs(d) > 0.0001) MovePolygonX(upper, d);
    } else {
        SlideDistanceX(across, lower, upper, &d);
        if (std::fabs(d) > 0.0001) MovePolygonX(upper, -d);
    }
    SlideDistanceY(along, lower, upper, &d);
    if (std::fabs(d) > 0.0001) MovePolygonY(upper, -d);
    FreeSweep(across);
    FreeSweep(along);
}

TEST_F(ShapesTest, CompactionEndsWhereThreeSlidesEndAndLeavesThePairTouching) {
    std::mt19937 rng(1517);
    std::uniform_real_distribution<double> u(0, 1);
    const std::vector<Pts> shapes = {Rect(0, 0, 40, 20),       LShape(60, 40, 30, 25), Star(5, 30, 12),
                                     RegularPolygon(72, 25),   SwimPiece(),            TrousersPiece()};
    int compacted = 0, moved = 0;
    for (int trial = 0; trial < 240; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Pts base = trial % 7 == 6 ? RandomPolygon(rng, 24, 10, 30) : shapes[trial % shapes.size()];
        // The second copy as the pair search has it: same or half-turned,
        // somewhere above or below, overlapping the first across x.
        Pts second = trial % 2 ? Rotated(base, M_PI) : base;
        const NestPolygon* probe = MakePolygon(base);
        NestBox box;
        GetPolygonBox(probe, &box);
        FreePolygonList(const_cast<NestPolygon*>(probe));
        const double dx = (u(rng) - 0.5) * 1.6 * box.width;
        const double dy = (trial % 3 == 0 ? -1 : 1) * (1.05 + u(rng)) * 2 * box.height;
        NestPolygon* probeB = MakePolygon(second);
        NestBox sb;
        GetPolygonBox(probeB, &sb);
        FreePolygonList(probeB);
        second = Moved(second, box.minX - sb.minX + dx, box.minY - sb.minY + dy);

        NestPolygon* a = MakePolygon(base);
        NestPolygon* b = MakePolygon(second);
        CoordArrays ca, cb;
        const int32_t n = PolygonToArrays(a, ca);
        PolygonToArrays(b, cb);
        NestSweep* across = NewSweep();
        NestSweep* along = NewSweep();
        LoadSweep(1, across, a, b);
        LoadSweep(2, along, a, b);
        const int ok = CompactPair(across, along, a, b, ca, cb, n);
        FreeSweep(across);
        FreeSweep(along);

        NestPolygon* ra = MakePolygon(base);
        NestPolygon* rb = MakePolygon(second);
        CompactByThreeSlides(ra, rb);
        ASSERT_EQ(ok, 1);
        ++compacted;
        const Pts got = PointsOf(b), gotA = PointsOf(a), want = PointsOf(rb), wantA = PointsOf(ra);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, want[i].x, 1e-6);
            EXPECT_NEAR(got[i].y, want[i].y, 1e-6);
            EXPECT_NEAR(gotA[i].x, wantA[i].x, 1e-6);
            EXPECT_NEAR(gotA[i].y, wantA[i].y, 1e-6);
        }
        for (int32_t i = 1; i < n; ++i) {
            EXPECT_NEAR(ca.x[i], gotA[i - 1].x, 1e-9);
            EXPECT_NEAR(cb.y[i], got[i - 1].y, 1e-9);
        }
        EXPECT_FALSE(Penetrate(gotA, got, 1e-6));
        EXPECT_LT(Distance(gotA, got), 1e-5) << "the copies end in contact";
        if (std::fabs(got[0].x - second[0].x) > 1e-3) ++moved;
        FreePolygonList(a);
        FreePolygonList(b);
        FreePolygonList(ra);
        FreePolygonList(rb);
    }
    EXPECT_EQ(compacted, 240);
    EXPECT_GT(moved, 40) << "the sideways slide should move a good share of the copies";
}

TEST_F(ShapesTest, RotationStepFillsTheGapsBetweenCandidateAngles) {
    struct Case {
        double step;
        int32_t count;  // angles after refining pi and 0
    };
    // A step of 1 fits three times into each half turn: three angles a gap.
    const Case cases[] = {{0, 2}, {0.00005, 2}, {1.0, 8}, {M_PI, 4}, {4.0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        PartType* pt = NewPartType();
        pt->anyAngleStep = c.step;
        double angles[16] = {M_PI, 0};
        int32_t n = 2;
        RefineCandidateAngles(pt, angles, &n, 16);
        ASSERT_EQ(n, c.count);
        if (c.step <= 0.0001) {
            EXPECT_EQ(angles[0], M_PI) << "without a step the angles stay as they are";
            continue;
        }
        EXPECT_EQ(angles[0], 0) << "sorted, so 0 comes first";
        const double spacing = 2 * M_PI / n;
        for (int32_t i = 1; i < n; ++i) EXPECT_NEAR(angles[i] - angles[i - 1], spacing, 1e-12);
    }
}

TEST_F(ShapesTest, ChordCountsOfTheArcApproximation) {
    StockSheet* s = NewStockSheet();
    s->width = 1000;
    s->length = 2000;
    Engine().stockSheets = s;
    Geo().arc.arc90Count = 4;
    SetArcSegmentCount(100);
    EXPECT_EQ(Geo().arc.quarterSegments, 2);
    const double b = std::tan(M_PI / 8);  // a quarter circle
    ArcVertex p0, p1;
    p0.x = 100;
    p0.y = 0;
    p1.x = 0;
    p1.y = 100;
    NestContour* ccw = NewContour();
    ApproximateArc(&p0, &p1, b, 100, 1, ccw);
    EXPECT_EQ(ccw->count, 4);  // n + 1 edges outside the arc, end excluded
    NestContour* cw = NewContour();
    ApproximateArc(&p0, &p1, -b, 100, 1, cw);
    EXPECT_EQ(cw->count, 3);  // n chords on the arc
    // A half circle of radius 10 walked counter-clockwise with n = 2.
    Engine().stockSheets = nullptr;
    Geo().arc.quarterSegments = 0;
    ArcVertex h0, h1;
    h0.x = 10;
    h1.x = -10;
    NestContour* half = NewContour();
    ApproximateArc(&h0, &h1, 1, 10, 1, half);
    ASSERT_EQ(half->count, 3);
    const ArcVertex* m1 = half->head->next;
    EXPECT_NEAR(std::hypot(m1->x, m1->y), 10 / std::cos(M_PI / 4), 1e-9);
    EXPECT_NEAR(std::atan2(m1->y, m1->x), M_PI / 4, 1e-9);
    EXPECT_NEAR(std::atan2(m1->next->y, m1->next->x), 3 * M_PI / 4, 1e-9);
    // Chord counts follow ARC_90_APPROX_NUM of quill.tol.
    Engine().stockSheets = s;
    Write("quill.tol", "ARC_APPROX_ERROR_TOLL\n0\nARC_90_APPROX_NUM\n40\nSHP_EXPAND\n90 1\n");
    ReadArcSettings();
    EXPECT_EQ(Geo().arc.arc90Count, 40);
    SetArcSegmentCount(100);
    EXPECT_EQ(Geo().arc.quarterSegments, 8);
    NestContour* fine = NewContour();
    ApproximateArc(&p0, &p1, -b, 100, 1, fine);
    EXPECT_EQ(fine->count, 9);  // trunc(pi/2 * 2/pi * 9 + 0.5)
}

TEST_F(ShapesTest, ContourApproximation) {
    Engine().params.tolerance = 0.0001;
    // A square with a half circle on its right side: every bulge goes.
    NestContour* c = NewContour();
    const double pts[4][3] = {{0, 0, 0}, {2, 0, 1}, {2, 2, 0}, {0, 2, 0}};
    for (const auto& p : pts) {
        ArcVertex* v = NewArcVertex();
        v->x = p[0];
        v->y = p[1];
        v->bulge = p[2];
        AppendArcVertex(c, v);
    }
    c->count = 4;
    ApproximateContour(c);
    const ArcVertex* v = c->head;
    for (int32_t i = 0; i < c->count; ++i, v = v->next) EXPECT_EQ(v->bulge, 0);
    EXPECT_GT(c->count, 5);
    ComputeContourArea(c);
    EXPECT_GE(c->area, 4 + M_PI / 2);  // the chords enclose the arc
    // Three short arcs (two counter-clockwise) between two edges that meet
    // just beyond them: one sharp corner.
    NestContour* k = NewContour();
    const double run[7][3] = {{0, 0, 0},         {10, 0, 0},       {10, 9.996, 0.1}, {9.999, 9.999, 0.1},
                              {9.998, 10, -0.05}, {9.996, 10, 0}, {0, 10, 0}};
    for (const auto& p : run) {
        ArcVertex* w = NewArcVertex();
        w->x = p[0];
        w->y = p[1];
        w->bulge = p[2];
        AppendArcVertex(k, w);
    }
    k->count = 7;
    ApproximateContour(k);
    EXPECT_EQ(k->count, 5);
    bool corner = false;
    v = k->head;
    for (int32_t i = 0; i < k->count; ++i, v = v->next) corner |= std::fabs(v->x - 10) < 1e-9 && std::fabs(v->y - 10) < 1e-9;
    EXPECT_TRUE(corner);
}

TEST_F(ShapesTest, ToleranceFile) {
    Write("quill.tol", "# tolerances\nARC_APPROX_ERROR_TOLL\n0\n");
    Geo().arc.arc90Count = 1;
    ReadArcSettings();
    EXPECT_EQ(Geo().arc.toleranceSwitch, 1);
    EXPECT_EQ(Geo().arc.arc90Count, 2);
    Geo().arc.arc90Count = 6;
    ReadArcSettings();
    EXPECT_EQ(Geo().arc.arc90Count, 6);
    Write("quill.tol", "ARC_APPROX_ERROR_TOLL\n1\n0.0002\n");
    ReadArcSettings();
    EXPECT_EQ(Geo().arc.toleranceSwitch, 0);
    EXPECT_EQ(Geo().arc.tolerance, 0.001);
    Write("quill.tol", "SHP_EXPAND\n0.5 0.5\n");
    ReadShapeExpand();
    EXPECT_EQ(Geo().expand.bevelFactor, 1);
    EXPECT_NEAR(Geo().expand.cornerFactor, 1.4143135623730951, 1e-12);
    Write("quill.tol", "ARC_APPROX_ERROR_TOLL\n");
    EXPECT_EQ(ErrorOf([] { ReadArcSettings(); }), 340);
    fs::remove(dir_ / "quill.tol");
    EXPECT_EQ(ErrorOf([] { ReadArcSettings(); }), -1);
    EXPECT_EQ(ErrorOf([] { ReadShapeExpand(); }), 140);
}

TEST_F(ShapesTest, SystemControlSections) {
    const std::string head = "# TESSALA SYSTEM CONTROL FILE  V8 ENGLISH\n@SHP_APPROX\n12\n4\n25\n10\n2\n0.07\n2.5\n";
    Write("quill.sys", head + "@NEST_CONTROL\n3\n@REMNANT_CONTROL\n1\n0\n0.2\n0\n@SIMPLIFY_CONTROL\n80\n0\n0.2\n"
                              "@BRIDGE_CONTROL\n10\n-1\n30\n0\n5\n@OTHER_CONTROL\n1\n2\n0\n0\n");
    Engine().gridMode = 1;
    LoadSystemControl();
    const SystemControl& c = Geo().control;
    EXPECT_EQ(Geo().approx.vertexLimit, 12);
    EXPECT_NEAR(Geo().approx.ratioB, 0.1, 1e-12);
    EXPECT_EQ(Geo().approx.valueF, 0);
    EXPECT_EQ(Engine().groupPacking, 1);
    EXPECT_EQ(c.groupPackingForced, 0);
    EXPECT_EQ(c.groupLimit, 30);
    EXPECT_EQ(c.groupRatio, 2.5);
    EXPECT_EQ(Engine().params.flatEnd, 1);  // never taken in a run
    EXPECT_EQ(c.flatEndRatio, 0.2);
    EXPECT_EQ(c.simplifyVertexLimit, 80);
    EXPECT_EQ(c.simplifyRatio, 0.1);
    EXPECT_EQ(c.bridgeGap, 0);
    EXPECT_EQ(c.bridgeAngle, 0.7853981633975);
    EXPECT_EQ(c.bridgeCount, 1);
    EXPECT_EQ(c.otherReportDetail, 2);
    EXPECT_EQ(c.otherSheetOption, 0);
    ResetGeometryState();
    Write("quill.sys", head + "@NEST_CONTROL\n2\n0\n0\n0.5\n@BRIDGE_CONTROL\n1\n1\n500\n");
    LoadSystemControl();
    EXPECT_EQ(Geo().control.groupPackingForced, 1);
    EXPECT_EQ(Geo().control.groupLimit, 30);
    EXPECT_EQ(Geo().control.groupRatio, 1.0);
    EXPECT_EQ(Geo().control.groupStretch, 0.1);
    EXPECT_NEAR(Geo().control.bridgeAngle, 140 * 0.0174532925199, 1e-9);
    // Out of order: NEST_CONTROL after SIMPLIFY_CONTROL is not read.
    ResetGeometryState();
    Engine().groupPacking = 0;
    Write("quill.sys", head + "@SIMPLIFY_CONTROL\n70\n0\n0.03\n@NEST_CONTROL\n2\n");
    LoadSystemControl();
    EXPECT_EQ(Geo().control.simplifyVertexLimit, 70);
    EXPECT_EQ(Engine().groupPacking, 0);
}

TEST_F(ShapesTest, PlaceControlFollowsOtherControlAndDefaultsWhenAbsent) {
    const std::string head = "# TESSALA SYSTEM CONTROL FILE  V8 ENGLISH\n@SHP_APPROX\n12\n4\n25\n10\n2\n0.07\n2.5\n";
    struct Case {
        std::string tail;
        double time;
        int trials, threads, seed;
    } cases[] = {
        {"@OTHER_CONTROL\n0\n0\n1\n0\n", 10, 0, 0, 1},
        {"@OTHER_CONTROL\n0\n0\n1\n0\n@PLACE_CONTROL\n2.5\n40\n3\n7\n", 2.5, 40, 3, 7},
        {"@OTHER_CONTROL\n0\n@PLACE_CONTROL\n0\n", 0, 0, 0, 1},
        // Negative values are no limit, not a negative budget.
        {"@OTHER_CONTROL\n0\n@PLACE_CONTROL\n-4\n-2\n-1\n-9\n", 0, 0, 0, -9},
        // Alone, without the sections before it; the lines it lacks keep their defaults.
        {"@PLACE_CONTROL\n3\n", 3, 0, 0, 1},
    };
    for (const Case& c : cases) {
        ResetGeometryState();
        Write("quill.sys", head + c.tail);
        LoadSystemControl();
        const SystemControl& g = Geo().control;
        EXPECT_EQ(g.placeTimeLimit, c.time) << c.tail;
        EXPECT_EQ(g.placeTrialLimit, c.trials) << c.tail;
        EXPECT_EQ(g.placeThreads, c.threads) << c.tail;
        EXPECT_EQ(g.placeSeed, c.seed) << c.tail;
    }
}

}  // namespace
}  // namespace tsltest
