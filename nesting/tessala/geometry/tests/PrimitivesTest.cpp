// Primitives, point tests, utilities and list orderings, with the cases the
// engine's callers rely on (tie rules, tolerances, orientations).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/MergeGeometry.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/RingEdits.h"
#include "nesting/tessala/geometry/detail/MinMax.h"
#include "nesting/tessala/geometry/tests/GeometryTestSupport.h"

namespace tsltest {
namespace {

using namespace tsl;

class PrimitivesTest : public CleanEngine {};

NestContour* ContourOf(const std::vector<std::array<double, 3>>& v) {
    NestContour* c = NewContour();
    for (const auto& p : v) {
        ArcVertex* a = NewArcVertex();
        a->x = p[0];
        a->y = p[1];
        a->bulge = p[2];
        AppendArcVertex(c, a);
    }
    c->count = static_cast<int32_t>(v.size());
    return c;
}

TEST_F(PrimitivesTest, BoxesAreasAndOrientation) {
    NestBox box;
    SetBox(0, 0, 2, 1, &box);
    NestPolygon* p = BoxToPolygon(&box);
    EXPECT_EQ(PointsOf(p)[0].x, 2);
    EXPECT_EQ(PointsOf(p)[0].y, 0);
    EXPECT_EQ(p->count, 4);
    EXPECT_EQ(p->area, 2);
    EXPECT_EQ(IsPolygonClockwise(p), 0);
    NestPolygon* cw = MakePolygon(Reversed(Rect(0, 0, 1, 1)));
    EXPECT_EQ(cw->area, 1);
    EXPECT_EQ(IsPolygonClockwise(cw), 1);
    ReversePolygon(cw);
    EXPECT_EQ(IsPolygonClockwise(cw), 0);
    NestBox a, b, c;
    SetBox(0, 0, 10, 5, &a);
    SetBox(0, 0, 10.00005, 5, &b);
    SetBox(0, 0, 9.9998, 5, &c);
    EXPECT_EQ(BoxFitsInBox(&a, &b), 1);
    EXPECT_EQ(BoxFitsInBox(&a, &c), 0);
    SetBox(0, 0, 5, 10, &c);
    EXPECT_EQ(BoxFitsEitherWay(&a, &c), 1);
    NestBox l, r;
    SetBox(0, 0, 1, 1, &l);
    SetBox(1, 0, 2, 1, &r);
    EXPECT_EQ(BoxesApart(&l, &r), 0);
    EXPECT_EQ(BoxesOverlap(&l, &r), 0);
    EXPECT_EQ(ErrorOf([] { IsPolygonClockwise(nullptr); }), 652);
}

// The box of coordinate arrays is taken with quick comparisons; it must be
// to the bit the Min/Max chain over the elements in order that it always
// was, zeros of either sign (the later one wins), NaNs and every length of
// the unrolled loop's tail included.
TEST_F(PrimitivesTest, ArraysBoxIsTheMinMaxChainToTheBit) {
    auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-50, 50);
    const double nan = std::nan(""), inf = HUGE_VAL;
    // Special values put in at chosen places (0: none).
    const std::vector<std::vector<double>> specials = {
        {}, {0.0}, {-0.0}, {0.0, -0.0}, {-0.0, 0.0}, {nan}, {nan, -0.0}, {inf, -inf}};
    int checked = 0;
    for (int32_t n = 1; n <= 13; ++n) {
        for (const auto& sp : specials) {
            for (int trial = 0; trial < 12; ++trial) {
                CoordArrays a(n + 2);
                for (int32_t i = 1; i <= n; ++i) {
                    // Positive or negative runs, so that a zero is the least
                    // or the greatest element.
                    const double v = value(rng);
                    a.x[i] = trial % 3 == 0 ? std::fabs(v) : trial % 3 == 1 ? -std::fabs(v) : v;
                    a.y[i] = trial % 2 ? -a.x[i] : a.x[i] * 0.5;
                }
                for (std::size_t k = 0; k < sp.size(); ++k) {
                    const int32_t at = 1 + static_cast<int32_t>((trial + 5 * k) % n);
                    a.x[at] = sp[k];
                    a.y[n + 1 - at] = sp[k];
                }
                double x0 = a.x[1], x1 = a.x[1], y0 = a.y[1], y1 = a.y[1];
                for (int32_t i = 2; i <= n; ++i) {
                    x0 = geo_detail::Min(x0, a.x[i]);
                    x1 = geo_detail::Max(x1, a.x[i]);
                    y0 = geo_detail::Min(y0, a.y[i]);
                    y1 = geo_detail::Max(y1, a.y[i]);
                }
                NestBox box;
                GetArraysBox(a, n, &box);
                double lo = 0, hi = 0;
                GetArraysRange(a.y, n, &lo, &hi);
                EXPECT_TRUE(same(box.minX, x0) && same(box.maxX, x1) && same(box.minY, y0) && same(box.maxY, y1) &&
                            same(lo, y0) && same(hi, y1))
                    << "n " << n << " trial " << trial << " specials " << sp.size() << ": " << box.minX << " "
                    << box.maxX << " " << box.minY << " " << box.maxY << " against " << x0 << " " << x1 << " " << y0
                    << " " << y1;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 13 * 8 * 12);
}

TEST_F(PrimitivesTest, TurnedPointsBoxIsThePointByPointChainToTheBit) {
    auto same = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(-50, 50);
    const double nan = std::nan(""), inf = HUGE_VAL;
    // Turns where products are exact zeros of either sign, and general ones.
    const std::vector<std::pair<double, double>> turns = {
        {1, 0}, {1, -0.0}, {0, 1}, {-1, 0}, {std::cos(0.3), std::sin(0.3)}, {std::cos(-2.1), std::sin(-2.1)}};
    int checked = 0;
    for (std::size_t n = 1; n <= 9; ++n) {
        for (const auto& [c, s] : turns) {
            for (int trial = 0; trial < 24; ++trial) {
                std::vector<XY> pts(n);
                for (XY& p : pts) {
                    // Same-signed runs, so that a zero is an extreme.
                    const double x = value(rng), y = value(rng);
                    p.x = trial % 3 == 0 ? std::fabs(x) : trial % 3 == 1 ? -std::fabs(x) : x;
                    p.y = trial % 2 ? std::fabs(y) : -std::fabs(y);
                }
                // Zeros of both signs, a NaN and an infinity at varying places.
                const std::array<double, 4> put = {0.0, -0.0, trial % 4 == 3 ? nan : 0.0, trial % 8 == 5 ? inf : -0.0};
                for (std::size_t k = 0; k < put.size() && trial >= 6; ++k) {
                    XY& p = pts[(trial + 3 * k) % n];
                    (k % 2 ? p.y : p.x) = put[k];
                    if (trial % 5 == 0) p.y = p.x;
                }
                TurnedBox want;
                for (const XY& p : pts) {
                    const double x = p.x * c - p.y * s, y = p.x * s + p.y * c;
                    want.minX = std::min(want.minX, x);
                    want.maxX = std::max(want.maxX, x);
                    want.minY = std::min(want.minY, y);
                    want.maxY = std::max(want.maxY, y);
                }
                const TurnedBox got = TurnedPointsBox(pts.data(), n, c, s);
                EXPECT_TRUE(same(got.minX, want.minX) && same(got.maxX, want.maxX) && same(got.minY, want.minY) &&
                            same(got.maxY, want.maxY))
                    << "n " << n << " turn " << c << "," << s << " trial " << trial << ": " << got.minX << " "
                    << got.maxX << " " << got.minY << " " << got.maxY << " against " << want.minX << " " << want.maxX
                    << " " << want.minY << " " << want.maxY;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 9 * 6 * 24);
}

TEST_F(PrimitivesTest, DuplicateVerticesAreAnyLooselySamePair) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> spread(-400, 400), unit(0, 1);
    // Offsets of a second point from a first: inside and just outside the
    // 0.00021 per axis and the 0.00021 radius, on each axis and diagonally.
    const std::vector<XY> offsets = {{0, 0},          {0.0002, 0},      {0.00021, 0},     {0.000211, 0},
                                     {0, -0.00021},   {0, 0.000211},    {0.00014, 0.00014}, {0.00015, 0.00015},
                                     {-0.0002, 0.00005}, {0.00021, 0.00021}};
    int duplicates = 0, checked = 0;
    for (const std::size_t n : {8u, 31u, 32u, 33u, 120u, 400u}) {
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            for (const double scale : {1.0, 1e-3, 5e5}) {
                Pts pts(n);
                for (XY& p : pts) p = {spread(rng) * scale, spread(rng) * scale};
                // The pair at random places in the ring; a run of points on
                // one x in between, so that the x window holds many.
                const std::size_t a = static_cast<std::size_t>(unit(rng) * n) % n;
                const std::size_t b = (a + 1 + static_cast<std::size_t>(unit(rng) * (n - 1))) % n;
                pts[b] = {pts[a].x + offsets[k].x, pts[a].y + offsets[k].y};
                for (std::size_t i = 0; i < n / 4; ++i)
                    if (i != a && i != b) pts[i].x = pts[a].x + 0.0001 * ((i % 3) - 1);
                bool want = false;
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = i + 1; j < n; ++j)
                        want = want || SamePointLoose(pts[i], pts[j]);
                NestPolygon* poly = MakePolygon(pts);
                EXPECT_EQ(HasDuplicateVertex(poly), want ? 1 : 0)
                    << "n " << n << " offset " << k << " scale " << scale;
                FreePolygonList(poly);
                duplicates += want;
                ++checked;
            }
        }
    }
    // Both answers occur.
    EXPECT_GT(duplicates, 0);
    EXPECT_LT(duplicates, checked);
}

TEST_F(PrimitivesTest, ContourAreas) {
    NestContour* circle = ContourOf({{0, 0, -2}});
    EXPECT_NEAR(ContourSignedArea(circle), -4 * M_PI, 1e-12);
    EXPECT_EQ(IsContourClockwise(circle), 1);
    EXPECT_NEAR(circle->area, 4 * M_PI, 1e-12);
    EXPECT_EQ(ContourAreaOrientation(circle), 0);
    // A square of side 2 with a half circle outwards on its right side.
    NestContour* d = ContourOf({{0, 0, 0}, {2, 0, 1}, {2, 2, 0}, {0, 2, 0}});
    ComputeContourArea(d);
    EXPECT_NEAR(d->area, 4 + M_PI / 2, 1e-12);
    EXPECT_NEAR(ContourLength(circle), 4 * M_PI, 1e-12);
    NestContour* neg5 = ContourOf({{0, 0, -5}});
    EXPECT_NEAR(ContourLength(neg5), 31.41592653589793, 1e-12);
    EXPECT_EQ(ContourHasArc(neg5), 1);
    NestContour* flat = ContourOf({{0, 0, 0.0001}, {1, 0, 0}, {0, 1, -0.00005}});
    EXPECT_EQ(ContourHasArc(flat), 0);
    // Only arcs: no straight edges to cross.
    EXPECT_EQ(ContourSelfIntersects(ContourOf({{0, 0, 1}, {2, 0, 1}})), 0);
    EXPECT_EQ(ContourSelfIntersects(ContourOf({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}})), 1);
    // The same figure of eight listed from another corner: the closing edge
    // is one of the two that cross.
    EXPECT_EQ(ContourSelfIntersects(ContourOf({{2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 0}})), 1);
    EXPECT_EQ(ContourSelfIntersects(ContourOf({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}})), 0);
}

// A star of n corners about (cx, cy): simple whatever the radii. With
// `swap` the corners lie on a circle and two of them trade places, so the
// edges into and out of the pair cross the edges beside them.
NestContour* StarContour(int n, double cx, double cy, std::mt19937& rng, bool swap) {
    std::uniform_real_distribution<double> radius(40, 100);
    std::vector<std::array<double, 3>> v;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, r = swap ? 100 : radius(rng);
        v.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
    }
    if (swap) std::swap(v[static_cast<std::size_t>(n / 3)], v[static_cast<std::size_t>(n / 3 + 2)]);
    return ContourOf(v);
}

TEST_F(PrimitivesTest, SelfCrossingFoundByBoxesAsByEveryPair) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    int found[2] = {0, 0};
    for (int round = 0; round < 400; ++round) {
        const int n = (round % 4 == 0) ? 4 : (round % 4 == 1) ? 12 : (round % 4 == 2) ? 60 : 200;
        std::vector<std::array<double, 3>> v;
        const int kind = round % 5;
        for (int i = 0; i < n; ++i) {
            double x, y;
            if (kind == 0) {  // scattered corners: crossings everywhere
                x = 100 * unit(rng);
                y = 100 * unit(rng);
            } else if (kind == 1) {  // corners on a coarse grid: shared corners, collinear runs
                x = std::floor(5 * unit(rng));
                y = std::floor(5 * unit(rng));
            } else {  // a star, now and then dented so that two edges nearly meet or cross
                const double a = 2 * M_PI * i / n;
                double r = 50 + 20 * unit(rng);
                if (kind == 3 && i == n / 2) r = 0.5 + unit(rng);
                x = r * std::cos(a);
                y = r * std::sin(a);
                if (kind == 4 && i == n / 2 + 1) x = -x;
            }
            const double bulge = unit(rng) < 0.15 ? 0.3 : 0;
            v.push_back({x, y, bulge});
        }
        NestContour* c = ContourOf(v);
        const int byPairs = ContourSelfIntersectsByAllPairs(c);
        ASSERT_EQ(ContourSelfIntersects(c), byPairs) << "round " << round;
        ++found[byPairs];
    }
    EXPECT_GT(found[0], 50);
    EXPECT_GT(found[1], 50);
}

// Fault: the crossing point was worked out from products of the absolute
// coordinates, so a plain part drawn two million units from the origin
// was taken as crossing itself (error 307).
TEST_F(PrimitivesTest, SelfCrossingDoesNotDependOnWhereThePartLies) {
    for (const double at : {0.0, 5e4, 2e6, -3e6}) {
        std::mt19937 rng(3);
        EXPECT_EQ(ContourSelfIntersects(StarContour(150, at, -at, rng, false)), 0) << at;
        EXPECT_EQ(ContourSelfIntersects(StarContour(150, at, -at, rng, true)), 1) << at;
    }
}

TEST_F(PrimitivesTest, PlacementMirrorAndOrderedInsert) {
    NestPolygon* p = MakePolygon(Rect(1, 1, 3, 2));
    NestPlacement pl;
    pl.x = 10;
    pl.y = 20;
    pl.angle = 0.00005;
    PlacePolygon(p, &pl);
    EXPECT_EQ(PointsOf(p)[1].x, 13);  // only moved
    NestPolygon* q = MakePolygon(Rect(1, 1, 3, 2));
    pl.angle = 0.5;
    PlacePolygon(q, &pl);
    EXPECT_NEAR(PointsOf(q)[0].x, 11, 1e-12);
    EXPECT_NEAR(PointsOf(q)[0].y, 21, 1e-12);
    PolyVertex ref;
    ref.x = 10;
    NestPolygon* tri = MakePolygon({{0, 0}, {4, 0}, {0, 3}});
    NestPolygon* m = MirrorPolygon(tri, &ref);
    const Pts mp = PointsOf(m);
    ASSERT_EQ(mp.size(), 3u);
    EXPECT_EQ(mp[0].x, 20);
    EXPECT_EQ(mp[0].y, 3);
    EXPECT_EQ(mp[1].x, 16);
    EXPECT_EQ(mp[2].x, 20);
    EXPECT_EQ(IsPolygonClockwise(m), 0);
    NestPolygon* list = nullptr;
    for (double a : {9.0, 5.0, 3.0}) {
        NestPolygon* x = MakePolygon(Rect(0, 0, 1, 1));
        x->area = a;
        x->tag = static_cast<int32_t>(a);
        AppendPolygon(&list, x);
    }
    NestPolygon* five = MakePolygon(Rect(0, 0, 1, 1));
    five->area = 5;
    five->tag = 55;
    list = InsertPolygonByArea(list, five);
    EXPECT_EQ(list->next->tag, 5);
    EXPECT_EQ(list->next->next->tag, 55);
    NestPolygon* two = MakePolygon({{0, 0}, {1, 0}, {1, 1}});
    two->count = 2;
    EXPECT_EQ(ErrorOf([&] { CopyPolygon(two); }), 652);
}

TEST_F(PrimitivesTest, SideAndPositionTests) {
    PolyVertex a, b, c;
    a.x = 0, a.y = 0, b.x = 1, b.y = 0;
    struct T {
        double x, y;
        int turn;
    } turns[] = {{0.5, 1, -1}, {0.5, -1, 1}, {2, 0, 0}, {1.0001, 0, 0}};
    for (const T& t : turns) {
        c.x = t.x;
        c.y = t.y;
        EXPECT_EQ(TurnDirection(a, b, c), t.turn) << t.x << "," << t.y;
    }
    struct C {
        double x, y;
        int code;
    } codes[] = {{5, 3, 5}, {-1, 2, 1}, {12, 0, 2}, {10.0001, 0, 4}, {0, 0.0001, 3}};
    for (const C& k : codes) EXPECT_EQ(ClassifyPointSegmentXY(k.x, k.y, 0, 0, 10, 0), k.code) << k.x;
    EXPECT_EQ(PointOnSegmentXY(1.00005, 0, 0, 0, 1, 0), 1);
    EXPECT_EQ(PointOnSegmentXY(1.0002, 0, 0, 0, 1, 0), 0);
    EXPECT_EQ(PointOnSegmentXY(10.0002, 0, 0, 0, 10, 0), 1);
    EXPECT_EQ(ErrorOf([] { ClassifyPointSegmentXY(5, 5, 1, 1, 1, 1); }), 652);
    ArcVertex o1, o2;
    EXPECT_EQ(CircleIntersection(&o1, &o2, 0, 0, 5, 10, 0, 5), 1);
    EXPECT_NEAR(o1.x, 5, 1e-9);
    EXPECT_EQ(CircleIntersection(&o1, &o2, 0, 0, 5, 9.99995, 0, 5), 1);
    EXPECT_EQ(CircleIntersection(&o1, &o2, 1, 1, 3, 1, 1, 3), 4);
    EXPECT_EQ(CircleIntersection(&o1, &o2, 0, 0, 5, 6, 0, 5), 2);
    // Two points 0.000205 apart are one point only for the loose test.
    EXPECT_EQ(SamePointLooseXY(0, 0, 0.000205, 0), 1);
    EXPECT_EQ(SamePointXY(0, 0, 0.000205, 0), 0);
}

// A segment lies along an edge of a polygon when a collinear edge overlaps
// it: an end inside, the same ends, or the edge spanning it (beyond both
// ends, or from one of its ends beyond the other); touching at one end or
// lying beside it does not count.
TEST_F(PrimitivesTest, SegmentAlongAnEdgeOfAPolygon) {
    // The edges of this ring run along y = 0 from x = 0 to 10 and along
    // x = 10 from y = 0 to 10.
    NestPolygon* p = NewPolygon();
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}) {
        PolyVertex* v = NewVertex();
        v->x = x;
        v->y = y;
        AppendVertex(p, v);
    }
    p->count = 4;
    struct S {
        const char* what;
        double x0, y0, x1, y1;
        int along;
    } cases[] = {
        {"the edge's own ends", 0, 0, 10, 0, 1},
        {"inside the edge", 2, 0, 8, 0, 1},
        {"from the edge's end away from the edge", 10, 0, 10, -5, 0},
        {"sharing the start, the edge beyond the end", 0, 0, 6, 0, 1},
        {"sharing the end, the edge beyond the start", 4, 0, 10, 0, 1},
        {"the right side sharing the bottom end", 10, 0, 10, 7, 1},
        {"overlapping one end of the edge", -5, 0, 5, 0, 1},
        {"touching the edge's end only", 10, 0, 20, 0, 0},
        {"beside the edge", 0, -0.001, 10, -0.001, 0},
    };
    for (const S& c : cases) EXPECT_EQ(SegmentOverlapsEdge(p, c.x0, c.y0, c.x1, c.y1), c.along) << c.what;
    FreePolygonList(p);
}

TEST_F(PrimitivesTest, HullBoxesAndBands) {
    NestPolygon* l = MakePolygon(LShape(10, 10, 5, 5));
    NestPolygon* hull = ConvexHullPolygon(l);
    EXPECT_EQ(hull->count, 5);
    EXPECT_EQ(IsPolygonClockwise(hull), 0);
    EXPECT_EQ(PointsOf(hull)[0].x, 0);
    EXPECT_EQ(PointsOf(hull)[0].y, 0);
    NestPolygon* sq = MakePolygon({{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_EQ(ConvexHullPolygon(sq)->count, 4);
    NestPolygon* r = MakePolygon(Rotated(Rect(0, 0, 10, 1), 30 * M_PI / 180));
    NestBox nb;
    NarrowestBox(r, &nb);
    EXPECT_NEAR(std::fmin(nb.width, nb.height), 1, 1e-9);
    EXPECT_NEAR(std::fmax(nb.width, nb.height), 10, 1e-9);
    NestPolygon* unit = MakePolygon(Rect(0, 0, 1, 1));
    EXPECT_EQ(MaxXInBand(unit, 2, 3), 0);
    EXPECT_EQ(MaxXInBand(l, 6, 8), 5);
    EXPECT_EQ(MaxXInBand(l, 1, 2), 10);
    EXPECT_EQ(RisesAboveInBand(l, 6, 8, 4), 1);
    EXPECT_EQ(RisesAboveInBand(l, 6, 8, 5), 0);
    EXPECT_EQ(RisesAboveInBand(l, 1, 3, 9), 1);
}

TEST_F(PrimitivesTest, PointInPolygonTests) {
    for (const Pts& sq : {Rect(0, 0, 2, 2), Reversed(Rect(0, 0, 2, 2))}) {
        NestPolygon* p = MakePolygon(sq);
        EXPECT_EQ(PointInPolygonXY(p, 1, 1), 1);
        EXPECT_EQ(PointInPolygonXY(p, 3, 1), 0);
        EXPECT_EQ(PointInPolygonXY(p, 2, 1), 1);  // on an edge
        EXPECT_EQ(PointInPolygonXY(p, 2, 2), 1);  // a vertex
        EXPECT_EQ(PointInPolygonXY(p, 3, 0), 0);  // on an edge's extension
        EXPECT_EQ(ContainsAllVertices(p, p), 1);
    }
    NestPolygon* empty = NewPolygon();
    EXPECT_EQ(PointInPolygonXY(empty, 0, 0), 0);
    EXPECT_EQ(PointInsidePolygon(empty, 0, 0), 0);
    // A long thin edge: the point just outside it is outside.
    NestPolygon* thin = MakePolygon({{0, 0}, {100000, 0}, {100000, 1}, {0, 1}});
    EXPECT_EQ(PointInsidePolygon(thin, 50000, -0.00001), 0);
    EXPECT_EQ(PointInsidePolygon(thin, 50000, 0.00001), 1);
    NestPolygon* quad = MakePolygon({{0, 0}, {4, 0}, {5, 3}, {1, 4}});
    EXPECT_EQ(ChordInside(quad, quad->head, quad->head->next->next), 1);
    NestPolygon* l = MakePolygon(LShape(10, 10, 5, 5));
    const PolyVertex* v = l->head;
    EXPECT_EQ(ChordInside(l, v->next->next, v->next->next->next->next), 0);  // across the notch
    // A repeated corner does not stop the angle sum (a zero-length edge).
    NestPolygon* rep = MakePolygon({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_EQ(PointInPolygonXY(rep, 1, 1), 1);
    EXPECT_EQ(PointInPolygonXY(rep, 3, 1), 0);
}

TEST_F(PrimitivesTest, ContainsAllVerticesFastPathAgreesWithTheAngleSum) {
    std::mt19937 rng(77);
    NestPolygon* star = MakePolygon(Star(150, 10, 6));
    for (int trial = 0; trial < 20; ++trial) {
        std::uniform_real_distribution<double> u(-4, 4);
        const Pts inner = Moved(RandomPolygon(rng, 40, 0.5, 2), u(rng), u(rng));
        NestPolygon* p = MakePolygon(inner);
        bool all = true;
        const PolyVertex* v = p->head;
        for (int32_t i = 0; i < p->count; ++i, v = v->next) all = all && PointInPolygon(star, v);
        EXPECT_EQ(ContainsAllVertices(star, p), all ? 1 : 0) << "seed 77 trial " << trial;
    }
}

// A first corner well outside the box of the outer polygon settles the test
// without the point test; corners just inside, on and just beyond the box
// sides (the two-unit margin) must still get the point test's answer, for
// either orientation and for a polygon whose corners do not reach its box
// sides at the probes.
TEST_F(PrimitivesTest, ContainsAllVerticesNearAndFarFromTheBox) {
    std::mt19937 rng(31);
    const Pts shapes[] = {Rect(0, 0, 100, 50), Reversed(Rect(0, 0, 100, 50)), Star(7, 60, 25),
                          Reversed(Star(7, 60, 25))};
    const double offsets[] = {-3, -0.5, 0, 0.5, 1.5, 1.99, 2.01, 2.5, 40};
    int inside = 0;
    for (const Pts& shape : shapes) {
        NestPolygon* a = MakePolygon(shape);
        NestBox box;
        GetPolygonBox(a, &box);
        std::uniform_real_distribution<double> along(0, 1);
        for (const double d : offsets) {
            for (int side = 0; side < 4; ++side) {
                const double t = along(rng);
                const double x = side == 0 ? box.minX - d : side == 1 ? box.maxX + d : box.minX + t * box.width;
                const double y = side == 2 ? box.minY - d : side == 3 ? box.maxY + d : box.minY + t * box.height;
                NestPolygon* b = MakePolygon({{x, y}, {x + 0.001, y}, {x, y + 0.001}});
                bool all = true;
                const PolyVertex* v = b->head;
                for (int32_t i = 0; i < b->count; ++i, v = v->next) all = all && PointInPolygon(a, v);
                EXPECT_EQ(ContainsAllVertices(a, b), all ? 1 : 0) << "offset " << d << " side " << side;
                inside += all;
            }
        }
    }
    EXPECT_GT(inside, 4);
}

// The plain angle sum the point test stands on, without its shortcut away
// from the boundary: the two must agree everywhere.
int AngleSumInside(const NestPolygon* polygon, double px, double py) {
    const int s = IsPolygonClockwise(polygon) ? 1 : -1;
    double sum = 0;
    const PolyVertex* p = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, p = p->next) {
        const PolyVertex* q = p->next;
        if (IsDegenerateTripleXY(px, py, p->x, p->y, q->x, q->y)) {
            if (SamePointLoose(*p, *q)) {
                if (SamePointLooseXY(px, py, p->x, p->y)) return 1;
                continue;
            }
            if (ClassifyPointSegmentXY(px, py, p->x, p->y, q->x, q->y) >= 3) return 1;
            continue;
        }
        auto deg = [&](double x, double y) {
            const double dx = x - px, dy = y - py;
            double a = (std::fabs(dx) < 1e-8 && std::fabs(dy) < 1e-8) ? 0.0 : std::atan2(dy, dx) * 57.295779513082;
            if (std::fabs(a) < 0.0001) a = 0;
            if (a < -0.0001) a += 360;
            return a;
        };
        double m = std::fabs(deg(p->x, p->y) - deg(q->x, q->y));
        if (m >= 180) m = 360 - m;
        const int t = TurnDirectionXY(px, py, p->x, p->y, q->x, q->y);
        sum += t == s ? m : (t == -s ? -m : 0);
    }
    return std::fabs(sum - 360) < 30 ? 1 : 0;
}

TEST_F(PrimitivesTest, PointTestAgreesWithThePlainAngleSum) {
    std::mt19937 rng(4242);
    int inside = 0, checked = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const int n = 5 + trial * 5;
        Pts pts = RandomPolygon(rng, n, 20, 100);
        // Some corners doubled a hair apart: the short edges whose
        // degenerate triples reach far.
        for (std::size_t i = 0; i < pts.size() && trial % 3 == 0; i += 7)
            pts.insert(pts.begin() + i + 1, {pts[i].x + 0.00015, pts[i].y - 0.0001});
        const Pts use = trial % 2 ? Reversed(pts) : pts;
        NestPolygon* p = MakePolygon(use);
        std::uniform_real_distribution<double> u(-130, 130), near(-1.5, 1.5);
        for (int k = 0; k < 300; ++k) {
            double x = u(rng), y = u(rng);
            if (k % 3 == 0) {
                // Beside a corner or an edge's middle.
                const XY& a = use[k % use.size()];
                const XY& b = use[(k + 1) % use.size()];
                const double f = k % 2 ? 0 : 0.5;
                x = a.x + f * (b.x - a.x) + near(rng);
                y = a.y + f * (b.y - a.y) + near(rng);
            }
            const int got = PointInPolygonXY(p, x, y);
            ASSERT_EQ(got, AngleSumInside(p, x, y)) << "trial " << trial << " at " << x << " " << y;
            inside += got;
            ++checked;
        }
    }
    EXPECT_GT(inside, checked / 10);
}

TEST_F(PrimitivesTest, CleaningAndSize) {
    NestPolygon* p = MakePolygon({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}});
    RemoveRedundantVertices(p);
    EXPECT_EQ(p->count, 4);
    EXPECT_EQ(ErrorOf([] { RemoveRedundantVertices(MakePolygon({{0, 0}, {1, 0}, {1, 0}})); }), 652);
    Geo().limits.narrowLimit = 0.1;
    EXPECT_EQ(IsSmallPolygon(MakePolygon(Rect(0, 0, 5, 0.05))), 1);
    EXPECT_EQ(IsSmallPolygon(MakePolygon(Rect(0, 0, 5, 0.5))), 0);
    struct D {
        const char* text;
        double value;
    } dims[] = {{"5'", 60}, {"5'6", 66}, {"3/4", 0.75}, {"1-1/2", 1.5}, {"2'6-1/2", 30.5}, {"12.5", 12.5}, {"abc", 0},
                {" 7 \"", 7}};
    for (const D& d : dims) {
        double v = -1;
        ParseDimensionText(d.text, &v);
        EXPECT_DOUBLE_EQ(v, d.value) << d.text;
    }
    EXPECT_EQ(IsNumberText("12.5"), 1);
    EXPECT_EQ(IsNumberText("1.2.5"), 0);
    EXPECT_EQ(IsNumberText(""), 1);
    EXPECT_EQ(IsNumberText("-3"), 0);
    NestPolygon* sq = MakePolygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_EQ(LongestEdge(sq), sq->head);  // the bottom edge
}

TEST_F(PrimitivesTest, ContourRingEdits) {
    NestContour* c = ContourOf({{0, 0, 0}, {2, 0, 0.5}, {2, 2, 0}, {0, 2, -0.3}});
    const double before = ContourSignedArea(c);
    ReverseContour(c);
    EXPECT_NEAR(ContourSignedArea(c), -before, 1e-12);
    EXPECT_EQ(c->head->x, 0);
    // Two half circles of one circle join into a one-vertex circle.
    NestContour* halves = ContourOf({{-1, 0, 1}, {1, 0, 1}});
    JoinContinuingEdges(halves);
    ASSERT_EQ(halves->count, 1);
    EXPECT_NEAR(halves->head->bulge, 1, 1e-12);
    NestBox box;
    GetContourBox(ContourOf({{0, 0, 1}, {2, 0, 0}}), &box);  // half circle below the chord
    EXPECT_NEAR(box.minY, -1, 1e-12);
    // Splitting a half circle at its middle gives two quarter arcs.
    NestContour* half = ContourOf({{1, 0, 1}, {-1, 0, 1}});
    ArcVertex* mid = NewArcVertex();
    mid->x = 0;
    mid->y = 1;
    mid->mark = 3;
    InsertPointOnArc(mid, half, half->head);
    EXPECT_EQ(half->count, 3);
    EXPECT_NEAR(half->head->bulge, std::tan(M_PI / 8), 1e-9);
    EXPECT_NEAR(half->head->next->bulge, std::tan(M_PI / 8), 1e-9);
    // An intersection within 0.000099 of an end gives that end its id.
    ArcVertex* nearEnd = NewArcVertex();
    nearEnd->x = 0.00005;
    nearEnd->mark = 4;
    NestContour* line = ContourOf({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}});
    InsertPointOnLine(nearEnd, line, line->head);
    EXPECT_EQ(line->count, 3);
    EXPECT_EQ(line->head->mark, 4);
}

TEST_F(PrimitivesTest, InsertVertexBetweenKeepsContactsOrdered) {
    NestPolygon* p = MakePolygon(Rect(0, 0, 10, 5));
    PolyVertex* a = p->head;
    PolyVertex* b = a->next;
    for (double x : {7.0, 3.0, 5.0}) {
        PolyVertex* n = NewVertex();
        n->x = x;
        InsertVertexBetween(a, b, n);
    }
    std::vector<double> xs;
    for (PolyVertex* v = a; v != b->next; v = v->next) xs.push_back(v->x);
    EXPECT_EQ(xs, (std::vector<double>{0, 3, 5, 7, 10}));
}

TEST_F(PrimitivesTest, AngleAndPartOrdering) {
    PartType* pt = NewPartType();
    ValueNode* a0 = NewValueNode();
    ValueNode* a1 = NewValueNode();
    a1->value = 1.5779;
    a0->next = a1;
    pt->angles = a0;
    EXPECT_EQ(CanRotate90(pt), 1);
    a1->value = 1.60;
    EXPECT_EQ(CanRotate90(pt), 0);
    EXPECT_DOUBLE_EQ(SnapToMultiple(9.99, 5, 0.05), 10);
    EXPECT_DOUBLE_EQ(SnapToMultiple(7.4, 5, 0.05), 7.4);
    ValueNode* list = NewValueNode();
    ValueNode* pi = NewValueNode();
    pi->value = M_PI;
    list->next = pi;
    ValueNode* neg = NewValueNode();
    neg->value = -M_PI / 2;
    InsertAngleSorted(&list, neg);
    EXPECT_EQ(list->next->next, neg);
    EXPECT_NEAR(neg->value, 3 * M_PI / 2, 1e-9);
    // Equal priority, keys and quantity: 10 x 10 before 20 x 4.9.
    auto withBox = [](double w, double h) {
        PartType* t = NewPartType();
        NestShape* s = NewNestShape();
        SetBox(0, 0, w, h, &s->box);
        t->shapesByKind[0] = s;
        PartRef* r = NewPartRef();
        r->partType = t;
        return r;
    };
    PartRef* wide = withBox(20, 4.9);
    PartRef* square = withBox(10, 10);
    wide->next = square;
    PartRef* refs = wide;
    SortPartRefsByOrder(&refs);
    EXPECT_EQ(refs, square);
    // Grid span: 7 copies of 10 x 20 in 100 x 45 without turning.
    PartType* g = withBox(10, 20)->partType;
    g->quantityLeft = 7;
    NestBox area;
    SetBox(0, 0, 100, 45, &area);
    EXPECT_DOUBLE_EQ(GridSpanX(&area, g, 0), 30);
    // Irregular stocks: priority, then area.
    IrStock* stocks = nullptr;
    IrStock** tail = &stocks;
    const int prio[3] = {2, 1, 1};
    const double side[3] = {std::sqrt(5.0), 3, std::sqrt(3.0)};
    for (int i = 0; i < 3; ++i) {
        IrStock* s = NewIrStock();
        s->priority = prio[i];
        s->outline = MakePolygon(Rect(0, 0, side[i], side[i]));
        *tail = s;
        tail = &s->next;
    }
    SortIrStocks(&stocks);
    EXPECT_EQ(stocks->priority, 1);
    EXPECT_NEAR(stocks->outline->area, 3, 1e-9);
    EXPECT_NEAR(stocks->next->outline->area, 9, 1e-9);
    EXPECT_EQ(stocks->next->next->priority, 2);
}

TEST_F(PrimitivesTest, ClusterPartTypesStandBeforeTheirFirstMember) {
    // Run list A, B, CL, LONE: CL stands for a cluster of two B, LONE for a
    // cluster whose members are not in the list.
    auto part = [](const char* name, int32_t cluster) {
        PartRef* r = NewPartRef();
        r->partType = NewPartType();
        std::snprintf(r->partType->name, sizeof r->partType->name, "%s", name);
        r->partType->clusterWork2 = cluster;
        return r;
    };
    PartRef* a = part("A", 0);
    PartRef* b = part("B", 0);
    PartRef* cl = part("CL", 1);
    PartRef* lone = part("LONE", 1);
    const PartType* loneType = lone->partType;  // its node is freed below
    a->next = b;
    b->next = cl;
    cl->next = lone;
    auto cluster = [](const char* name, int32_t quantity) {
        NestCluster* c = NewCluster();
        std::snprintf(c->name, sizeof c->name, "%s", name);
        c->quantity = quantity;
        c->shape = NewNestShape();
        c->shape->kind = 10;
        c->next = Engine().clusters;
        Engine().clusters = c;
        return c;
    };
    NestCluster* c = cluster("cl", 3);
    c->shape->members = NewPartEntry();
    c->shape->members->partType = b->partType;
    c->shape->members->placements = NewPlacement();
    c->shape->members->placements->next = NewPlacement();
    cluster("lone", 0);
    PartRef* list = a;
    ClusterPartsBeforeMembers(&list);
    ASSERT_EQ(list, a);
    ASSERT_EQ(a->next, cl);
    ASSERT_EQ(cl->next, b);
    EXPECT_EQ(b->next, nullptr) << "a cluster without members in the list leaves it";
    EXPECT_EQ(ClusterMemberCount(c, b->partType), 2);
    EXPECT_EQ(IsActiveClusterPart(cl->partType), 1);
    EXPECT_EQ(IsActiveClusterPart(b->partType), 0) << "a member is no cluster part";
    EXPECT_EQ(IsActiveClusterPart(loneType), 0) << "its cluster has no quantity";
}

}  // namespace
}  // namespace tsltest
