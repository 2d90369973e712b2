// The slide distances computed directly from the vertices and edges, against
// Boost.Geometry (the first contact by bisection on the distance, and no
// overlap where a slide ends) and against the candidate sweep they replace,
// on random concave, arc-like, half-turned (collinear) and level-sharing
// pairs; and the contract of the slides on small fixtures.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/tests/GeometryTestSupport.h"

namespace tsltest {
namespace {

using namespace tsl;

class DirectSlideTest : public CleanEngine {};

struct Extent {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};
Extent ExtentOf(const Pts& p) {
    Extent b;
    for (const XY& q : p) {
        b.x0 = std::min(b.x0, q.x);
        b.y0 = std::min(b.y0, q.y);
        b.x1 = std::max(b.x1, q.x);
        b.y1 = std::max(b.y1, q.y);
    }
    return b;
}

Pts Shifted(const Pts& p, bool alongX, double c) { return alongX ? Moved(p, -c, 0) : Moved(p, 0, -c); }

// The least shift toward -x (-y) at which the oracle's distance reaches 0,
// searched up to `reach`; -1 when none. Steps of 1/32 of the reach, then
// bisection: the pairs below have no features thinner than a step.
double FirstContact(const Pts& a, const Pts& b, bool alongX, double reach) {
    const int steps = 32;
    double lo = 0;
    for (int i = 1; i <= steps; ++i) {
        double hi = reach * i / steps;
        if (Distance(a, Shifted(b, alongX, hi)) > 0) {
            lo = hi;
            continue;
        }
        for (int k = 0; k < 44; ++k) {
            const double mid = (lo + hi) / 2;
            if (Distance(a, Shifted(b, alongX, mid)) > 0) lo = mid;
            else hi = mid;
        }
        return hi;
    }
    return -1;
}

double Direct(NestPolygon* a, NestPolygon* b, bool alongX) {
    double d = 0;
    if (alongX) SlideDistanceX(nullptr, a, b, &d);
    else SlideDistanceY(nullptr, a, b, &d);
    return d;
}

double BySweep(NestPolygon* a, NestPolygon* b, bool alongX) {
    NestSweep* s = NewSweep();
    LoadSweep(alongX ? 1 : 2, s, a, b);
    double d = 0;
    if (alongX) SlideDistanceBySweepX(s, a, b, &d);
    else SlideDistanceBySweepY(s, a, b, &d);
    FreeSweep(s);
    return d;
}

enum Family { kConcave, kArcs, kHalfTurned, kLevels, kStraddling, kFamilies };

// a at the origin and b beside it toward +x, their ranges across overlapping.
void MakePair(std::mt19937& rng, Family f, Pts* a, Pts* b) {
    std::uniform_real_distribution<double> u01(0, 1);
    switch (f) {
        case kConcave:
            *a = RandomPolygon(rng, 5 + rng() % 30, 3, 10);
            *b = RandomPolygon(rng, 5 + rng() % 30, 3, 10);
            break;
        case kArcs:
            *a = Rotated(RegularPolygon(60 + rng() % 100, 8), u01(rng));
            *b = Rotated(Star(5 + rng() % 10, 9, 4), u01(rng));
            break;
        case kHalfTurned:
            *a = RandomPolygon(rng, 20, 4, 10);
            *b = Rotated(*a, M_PI);
            break;
        case kLevels:
            *a = Rect(0, 0, 10, 4 + rng() % 3);
            *b = LShape(8, 8, 3 + rng() % 3, 3);
            break;
        default:
            // A C opening toward a, its arms above and below a: no corner
            // of it lies level with a.
            *a = Rect(0, 0, 4, 4);
            *b = {{3, -2}, {6, -2}, {6, 6}, {3, 6}, {3, 5}, {5, 5}, {5, -1}, {3, -1}};
            break;
    }
    const Extent ea = ExtentOf(*a), eb = ExtentOf(*b);
    double dy = (ea.y0 + ea.y1) / 2 - (eb.y0 + eb.y1) / 2;
    double gap = 0.5 + u01(rng);
    if (f == kLevels) dy = std::round(dy + (u01(rng) - 0.5) * (ea.y1 - ea.y0));  // shared levels
    else if (f != kStraddling) dy += (u01(rng) - 0.5) * (ea.y1 - ea.y0);
    if (f == kLevels) gap = 1;
    if (f == kStraddling) gap = -1.1 - 0.8 * u01(rng);  // the arms reach past a's side
    *b = Moved(*b, ea.x1 - eb.x0 + gap, dy);
}

TEST_F(DirectSlideTest, SlidesEndAtTheFirstBlockingContactAndNeverInAnOverlap) {
    std::mt19937 rng(20261216);
    int blocked = 0, differ = 0;
    for (int round = 0; round < 100; ++round) {
        const Family f = static_cast<Family>(round % kFamilies);
        Pts a0, b0;
        MakePair(rng, f, &a0, &b0);
        for (int axis = 0; axis < 2; ++axis) {
            const bool alongX = axis == 0;
            // For y, the case turned a quarter so b lies above a.
            const Pts a = alongX ? a0 : Rotated(a0, M_PI / 2);
            const Pts b = alongX ? b0 : Rotated(b0, M_PI / 2);
            NestPolygon* pa = MakePolygon(a);
            NestPolygon* pb = MakePolygon(b);
            const std::string where = "round " + std::to_string(round) + " family " + std::to_string(f) +
                                      (alongX ? " x" : " y");
            const double d = Direct(pa, pb, alongX);
            const double old = BySweep(pa, pb, alongX);
            // b is left where it was.
            EXPECT_EQ(PointsOf(pb).front().x, b.front().x) << where;
            const Extent ea = ExtentOf(a), eb = ExtentOf(b);
            const double reach = alongX ? eb.x0 - ea.x0 : eb.y0 - ea.y0;
            ASSERT_GT(reach, 0) << where;
            EXPECT_GE(d, 0) << where;
            EXPECT_LE(d, reach + 1e-9) << where;
            // Where the slide ends nothing overlaps: a hair short of it the
            // two are apart or (lying along each other) overlap by nothing.
            // The overlay alone is not trusted there: it finds areas between
            // polygons 1e-8 apart.
            const Pts end = Shifted(b, alongX, std::max(0.0, d - 1e-7));
            EXPECT_TRUE(Distance(a, end) > 0 || OverlapArea(a, end) < 1e-7) << where;
            // A slide that stops short of its reach and of the sweep's result
            // stops where going on overlaps.
            if (d > 0 && d < reach - 1e-6 && d < old - 1e-6) {
                EXPECT_GT(OverlapArea(a, Shifted(b, alongX, d + 1e-3)), 0) << where;
            }
            const double contact = FirstContact(a, b, alongX, reach);
            if (f == kConcave || f == kArcs || f == kStraddling) {
                // In general position the first contact blocks.
                if (contact < 0)
                    EXPECT_EQ(d, 0) << where;
                else
                    EXPECT_NEAR(d, contact, 1e-6) << where;
                blocked += contact >= 0 ? 1 : 0;
            } else {
                // Level and collinear contacts may let b slide on along a:
                // never short of the first contact. (The sweep, judging the
                // contacts by its 0.0001 tolerances, sometimes slid through
                // an overlap here; checked above.)
                if (contact >= 0 && d > 0) { EXPECT_GE(d, contact - 1e-6) << where; }
                differ += std::fabs(d - old) > 1e-6 ? 1 : 0;
            }
            if (f != kLevels && f != kHalfTurned) { EXPECT_NEAR(d, old, 1e-4) << where; }
            FreePolygonList(pa);
            FreePolygonList(pb);
        }
    }
    EXPECT_GT(blocked, 50);
    EXPECT_LT(differ, 5);
}

// The slides of prepared outlines at translations and of coordinate arrays
// give what the slide of the polygons placed there gives, for either copy
// sliding, along both axes, far from the origin and with either
// orientation of the rings.
TEST_F(DirectSlideTest, PreparedOutlinesAndArraysSlideAsThePlacedPolygons) {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> far(-2000, 2000);
    int slid = 0;
    for (int round = 0; round < 60; ++round) {
        const Family f = static_cast<Family>(round % kFamilies);
        Pts a, b;
        MakePair(rng, f, &a, &b);
        if (round % 3 == 1) b = Reversed(b);
        // Prepared where they stand less a translation each, placed back.
        const double ax = far(rng), ay = far(rng), bx = far(rng), by = far(rng);
        SlideOutline oa, ob;
        oa.Assign(ClosedArrays(Moved(a, -ax, -ay)), static_cast<int32_t>(a.size()));
        ob.Assign(ClosedArrays(Moved(b, -bx, -by)), static_cast<int32_t>(b.size()));
        NestPolygon* pa = MakePolygon(a);
        NestPolygon* pb = MakePolygon(b);
        const std::string where = "round " + std::to_string(round) + " family " + std::to_string(f);
        for (int axis = 0; axis < 2; ++axis) {
            const bool alongX = axis == 0;
            const double want = Direct(pa, pb, alongX), back = Direct(pb, pa, alongX);
            EXPECT_NEAR(SlideDistanceBetween(oa, ax, ay, ob, bx, by, alongX), want, 1e-7) << where << " " << axis;
            EXPECT_NEAR(SlideDistanceBetween(ob, bx, by, oa, ax, ay, alongX), back, 1e-7) << where << " " << axis;
            if (a.size() == b.size()) {
                const double arrays = alongX ? SlideDistanceArraysX(ClosedArrays(a), ClosedArrays(b), a.size())
                                             : SlideDistanceArraysY(ClosedArrays(a), ClosedArrays(b), a.size());
                EXPECT_EQ(arrays, want) << where << " " << axis;
            }
            slid += std::fabs(want) > 1e-6 ? 1 : 0;
        }
        const NestBox box = ob.BoxAt(bx, by);
        const Extent e = ExtentOf(b);
        EXPECT_NEAR(box.minX, e.x0, 1e-9);
        EXPECT_NEAR(box.maxY, e.y1, 1e-9);
        FreePolygonList(pa);
        FreePolygonList(pb);
    }
    EXPECT_GT(slid, 80);
}

// A slide that starts in contact, or just short of it: the search may stop at
// the first contact blocking at the start (0) or, with a threshold, within
// it; lengths beyond the threshold stay exact. In general position the
// remaining distance is the oracle's first contact.
TEST_F(DirectSlideTest, SlidesFromContactAndWithAThreshold) {
    std::mt19937 rng(99);
    const double settle = 0.0001;
    int general = 0;
    for (int round = 0; round < 40; ++round) {
        const Family f = static_cast<Family>(round % kFamilies);
        Pts a, b;
        MakePair(rng, f, &a, &b);
        SlideOutline oa, ob;
        oa.Assign(ClosedArrays(a), static_cast<int32_t>(a.size()));
        ob.Assign(ClosedArrays(b), static_cast<int32_t>(b.size()));
        for (int axis = 0; axis < 2; ++axis) {
            const bool alongX = axis == 0;
            const double full = SlideDistanceBetween(oa, 0, 0, ob, 0, 0, alongX);
            if (!(full > 0.01)) continue;
            // b moved toward a by all of the slide, all but 5e-5, all but 3e-4.
            const struct {
                double shortBy;
                bool withinSettle;
            } starts[] = {{0, true}, {5e-5, true}, {3e-4, false}};
            for (const auto& st : starts) {
                const double c = full - st.shortBy;
                const double bx = alongX ? -c : 0, by = alongX ? 0 : -c;
                const std::string where = "round " + std::to_string(round) + " family " + std::to_string(f) +
                                          " axis " + std::to_string(axis) + " short " + std::to_string(st.shortBy);
                const double exact = SlideDistanceBetween(oa, 0, 0, ob, bx, by, alongX);
                const double settled = SlideDistanceBetween(oa, 0, 0, ob, bx, by, alongX, settle);
                if (st.withinSettle) {
                    EXPECT_LE(std::fabs(exact), settle + 1e-9) << where;
                    EXPECT_LE(std::fabs(settled), settle + 1e-9) << where;
                } else {
                    EXPECT_NEAR(settled, exact, 1e-12) << where;
                }
                if (f == kConcave || f == kArcs || f == kStraddling) {
                    const Pts placed = Moved(b, bx, by);
                    const double contact = FirstContact(a, placed, alongX, 0.01);
                    if (st.shortBy == 0) {
                        EXPECT_NEAR(exact, 0, 1e-6) << where;
                    } else if (contact >= 0) {
                        EXPECT_NEAR(exact, contact, 1e-6) << where;
                    }
                    general += st.shortBy == 0 ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(general, 10);
    // A fixture where the first corner cast (b's leftmost tip) meets a at
    // 8e-5 while another corner meets it at 2e-5: the exact slide is the
    // latter; stopping at the first short contact is only for the threshold.
    const Pts fixed = {{-10, -2}, {-8e-5, -2}, {-8e-5, 1}, {-5, 1}, {-5, 4}, {0.00098, 4}, {0.00098, 6}, {-10, 6}};
    const Pts moving = {{0, 0}, {10, -1}, {10, 6}, {0.001, 5}, {5, 2.5}};
    SlideOutline of, om;
    of.Assign(ClosedArrays(fixed), static_cast<int32_t>(fixed.size()));
    om.Assign(ClosedArrays(moving), static_cast<int32_t>(moving.size()));
    EXPECT_NEAR(SlideDistanceBetween(of, 0, 0, om, 0, 0, true), 2e-5, 1e-9);
    EXPECT_LE(std::fabs(SlideDistanceBetween(of, 0, 0, om, 0, 0, true, settle)), settle);
    NestPolygon* pf = MakePolygon(fixed);
    NestPolygon* pm = MakePolygon(moving);
    EXPECT_NEAR(Direct(pf, pm, true), 2e-5, 1e-9);
    FreePolygonList(pf);
    FreePolygonList(pm);
}

// The contract on fixtures: SlideToContactX with its limit, the signed
// SlideDistanceX and ClearanceShiftX, each also by the sweep.
TEST_F(DirectSlideTest, ContractOnFixtures) {
    struct Case {
        const char* name;
        Pts a, b;
        double limit, toContact;  // SlideToContactX
        int found;                // ClearanceShiftX
        double shift;
    };
    const Pts square = Rect(0, 0, 4, 4);
    const std::vector<Case> cases = {
        // A corner of b meets the inside of a's right edge.
        {"edge", square, Rect(6, 2, 8, 6), 10, 2, 1, 2},
        // b's apex runs onto a's top-right corner and is blocked there.
        {"corner on corner", square, {{6, 4}, {9, 1}, {9, 7}}, 10, 2, 1, 2},
        // b's low corner passes a's top-right corner level with it (and its
        // bottom runs along a's top) until its leg meets a's right edge.
        {"corner passing", square, {{6, 4}, {8, 4}, {8, -2}, {10, -2}, {10, 8}, {6, 8}}, 10, 4, 1, 4},
        // Resting on the low arm of an L: along the arm to the upright.
        {"resting", LShape(10, 10, 5, 5), Rect(12, 5, 14, 7), 12, 7, 1, 7},
        // Out of reach: the contact lies beyond the limit.
        {"beyond the limit", square, Rect(6, 2, 8, 6), 1.5, 0, 1, 2},
        // Exactly at the limit.
        {"at the limit", square, Rect(6, 2, 8, 6), 2, 2, 1, 2},
        // Touching and blocked at the start.
        {"touching", square, Rect(4, 1, 6, 3), 4, 0, 1, 0},
        // Overlapping at the start: no slide and no clearance.
        {"overlapping", square, Rect(3, 1, 6, 3), 3, 0, 0, -1},
        // b's corners lie above and below a: a's corners meet b's inside.
        {"straddling", square, {{6, -2}, {9, -2}, {9, 6}, {6, 6}, {6, 5}, {8, 5}, {8, -1}, {6, -1}}, 6, 4, 1, 4},
    };
    for (const Case& c : cases) {
        NestPolygon* a = MakePolygon(c.a);
        NestPolygon* b = MakePolygon(c.b);
        double d = -1;
        SlideToContactX(nullptr, a, b, c.limit, &d);
        EXPECT_NEAR(d, c.toContact, 1e-9) << c.name;
        double s = -1;
        EXPECT_EQ(ClearanceShiftX(a, b, &s), c.found) << c.name;
        if (c.found) EXPECT_NEAR(s, c.shift, 1e-9) << c.name;
        else EXPECT_EQ(s, -1) << c.name << ": d is left alone";
        double old = -1;
        EXPECT_EQ(ClearanceShiftBySweepX(a, b, &old), c.found) << c.name << " by the sweep";
        if (c.found) { EXPECT_NEAR(old, c.shift, 1e-9) << c.name << " by the sweep"; }
        FreePolygonList(a);
        FreePolygonList(b);
    }
}

TEST_F(DirectSlideTest, SignedSlideDistance) {
    NestPolygon* a = MakePolygon(Rect(0, 0, 4, 4));
    NestPolygon* right = MakePolygon(Rect(6, 2, 8, 6));
    NestPolygon* left = MakePolygon(Rect(-5, 1, -2, 3));
    NestPolygon* above = MakePolygon(Rect(6, 7, 8, 9));
    double d = 0;
    SlideDistanceX(nullptr, a, right, &d);
    EXPECT_NEAR(d, 2, 1e-9);
    // b on the low side: a goes toward it, b's offset is negative.
    SlideDistanceX(nullptr, a, left, &d);
    EXPECT_NEAR(d, -2, 1e-9);
    // Not level with a: the offset of the low sides.
    SlideDistanceX(nullptr, a, above, &d);
    EXPECT_NEAR(d, 6, 1e-9);
    SlideDistanceY(nullptr, a, above, &d);
    EXPECT_NEAR(d, 7, 1e-9);
    for (NestPolygon* p : {a, right, left, above}) FreePolygonList(p);
}

// Fixtures where the corner farthest along the motion lies outside the band
// both outlines share across it (so the slide cannot start from the ring's
// own extreme), where two corners share that extreme with one inside and
// one outside the band (either listed first), and a pair so large that its
// area is no finite number; every form of the slide (polygons, arrays,
// prepared outlines) along both axes gives the distance by construction.
TEST_F(DirectSlideTest, ExtremeCornersOutsideTheSharedBand) {
    struct Case {
        const char* name;
        Pts fixed, moving;
        double distance;
    };
    // A notch on the left of the moving outline: corners (3, 2) and (3, 6)
    // lead; only the first lies level with the fixed bar.
    const Pts notch = {{3, 2}, {8, 1}, {8, 7}, {3, 6}, {5, 4}};
    const Pts notchFromTop = {{3, 6}, {5, 4}, {3, 2}, {8, 1}, {8, 7}};
    const double big = 1e154;
    auto scaled = [big](Pts p) {
        for (XY& q : p) q = {q.x * big, q.y * big};
        return p;
    };
    const std::vector<Case> cases = {
        // The moving outline's arm reaches over the square: its leading
        // corners (x 3) lie above it, the side at x 6 meets x 4.
        {"moving lead above", Rect(0, 0, 4, 4), {{6, 1}, {9, 1}, {9, 6}, {3, 6}, {3, 5}, {6, 5}}, 2},
        // The fixed outline's arm reaches out above the moving box: its
        // trailing corners (x 7) lie above it, its side at x 4 is met.
        {"fixed trail above", {{0, 0}, {4, 0}, {4, 3}, {1, 3}, {1, 5}, {7, 5}, {7, 6}, {0, 6}}, Rect(9, 0.5, 11, 2.5),
         5},
        {"tied lead, level one first", Rect(0, 0, 1, 4), notch, 2},
        {"tied lead, high one first", Rect(0, 0, 1, 4), notchFromTop, 2},
        {"no finite area", scaled(Rect(0, 0, 4, 4)), scaled(Rect(6, 2, 8, 6)), 2 * big},
    };
    for (const Case& c : cases) {
        for (int axis = 0; axis < 2; ++axis) {
            const bool alongX = axis == 0;
            const Pts a = alongX ? c.fixed : Rotated(c.fixed, M_PI / 2);
            const Pts b = alongX ? c.moving : Rotated(c.moving, M_PI / 2);
            const std::string where = std::string(c.name) + (alongX ? " x" : " y");
            const double tolerance = 1e-9 * c.distance;
            NestPolygon* pa = MakePolygon(a);
            NestPolygon* pb = MakePolygon(b);
            EXPECT_NEAR(Direct(pa, pb, alongX), c.distance, tolerance) << where;
            FreePolygonList(pa);
            FreePolygonList(pb);
            SlideOutline oa, ob;
            oa.Assign(ClosedArrays(a), static_cast<int32_t>(a.size()));
            ob.Assign(ClosedArrays(b), static_cast<int32_t>(b.size()));
            EXPECT_NEAR(SlideDistanceBetween(oa, 0, 0, ob, 0, 0, alongX), c.distance, tolerance) << where;
            if (a.size() == b.size()) {
                const double arrays = alongX ? SlideDistanceArraysX(ClosedArrays(a), ClosedArrays(b), a.size())
                                             : SlideDistanceArraysY(ClosedArrays(a), ClosedArrays(b), a.size());
                EXPECT_NEAR(arrays, c.distance, tolerance) << where;
            }
        }
    }
}

// Outlines that lie apart across the motion give the offset of their low
// sides, to the bit: with zeros of both signs at b's least x, the first
// one listed is that side (here -0, which the offset keeps).
TEST_F(DirectSlideTest, OffsetOfOutlinesApartKeepsTheFirstOfEqualZeros) {
    const Pts a = Rect(0, 0, 1, 1);
    const Pts b = {{2, 10}, {2, 12}, {-0.0, 12}, {0.0, 11}, {0.0, 10}};
    SlideOutline oa, ob;
    oa.Assign(ClosedArrays(a), static_cast<int32_t>(a.size()));
    ob.Assign(ClosedArrays(b), static_cast<int32_t>(b.size()));
    const double d = SlideDistanceBetween(oa, 0.0, 0, ob, -0.0, 0, true);
    EXPECT_EQ(d, 0);
    EXPECT_TRUE(std::signbit(d));
}

}  // namespace
}  // namespace tsltest
