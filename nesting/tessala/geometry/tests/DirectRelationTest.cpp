// The relation test without the sweep (TestPolygonRelation, collect 0)
// against the sweep form and against Boost.Geometry, on random pairs of the
// kinds the pair search makes: concave outlines, arc-like many-gons,
// half-turned copies with collinear and anti-parallel edges, pairs slid
// into contact, contained ones, and parts in and around a clockwise ring.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/tests/GeometryTestSupport.h"

namespace tsltest {
namespace {

using namespace tsl;

using BLine = bg::model::linestring<BPoint>;

BLine Boundary(const Pts& p) {
    BLine l;
    for (const XY& q : p) l.push_back(BPoint(q.x, q.y));
    l.push_back(BPoint(p[0].x, p[0].y));
    return l;
}

// A wavy outline like an arc-approximated part: n corners on a circle of
// radius r modulated by `waves` bumps of height h.
Pts Wavy(int n, double r, int waves, double h, double phase) {
    Pts p;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        const double rr = r + h * std::sin(waves * t + phase);
        p.push_back({rr * std::cos(t), rr * std::sin(t)});
    }
    return p;
}

// What Boost says of the pair: 1 they overlap by more than 1e-3, 0 they are
// more than 1e-3 apart, -1 in between. A clockwise a stands for the region
// outside its ring.
int Truth(const Pts& a, const Pts& b) {
    if (RingArea(a) > 0) {
        if (Penetrate(a, b, 1e-3)) return 1;
        if (Distance(a, b) > 1e-3) return 0;
        return -1;
    }
    const Pts ring = Reversed(a);
    const double outside = bg::area(ToBoost(b)) - OverlapArea(ring, b);
    if (outside > 1e-3) return 1;
    if (Covers(ring, b, 1e-9) && bg::distance(ToBoost(b), Boundary(ring)) > 1e-3) return 0;
    return -1;
}

// Boost sees an overlap of any depth (for a clockwise a: b reaches out of
// the ring).
bool AnyOverlap(const Pts& a, const Pts& b) {
    if (RingArea(a) > 0) return Penetrate(a, b, 1e-9) || OverlapArea(a, b) > 1e-9;
    const Pts ring = Reversed(a);
    return bg::area(ToBoost(b)) - OverlapArea(ring, b) > 1e-9 || !Covers(ring, b, 1e-9);
}

// Distance between the two boundaries.
double Gap(const Pts& a, const Pts& b) { return bg::distance(Boundary(a), Boundary(b)); }

class DirectRelationTest : public CleanEngine {
protected:
    struct Both {
        int direct, sweep;
    };
    Both Relate(const Pts& a, const Pts& b, int mode) {
        NestPolygon* pa = MakePolygon(a);
        NestPolygon* pb = MakePolygon(b);
        NestSweep* s = NewSweep();
        LoadSweep(mode, s, pa, pb);
        // The direct form needs no sweep.
        Both r{TestPolygonRelation(0, nullptr, pa, pb), TestPolygonRelationBySweep(0, s, pa, pb)};
        FreeSweep(s);
        FreePolygonList(pa);
        FreePolygonList(pb);
        return r;
    }
};

// b moved along (dx, dy) from far away until it first touches a (Boost
// distance, bisection), then by `nudge` further.
Pts SlidInto(const Pts& a, const Pts& b, double dx, double dy, double nudge) {
    const double far = 100;  // beyond the sum of the sizes used here
    double lo = -far, hi = 0;  // b at lo * (dx, dy) is clear of a; at 0 it overlaps or touches
    if (Distance(a, Moved(b, lo * dx, lo * dy)) == 0) return {};
    if (Distance(a, b) > 0) return {};
    for (int k = 0; k < 42; ++k) {
        const double mid = (lo + hi) / 2;
        if (Distance(a, Moved(b, mid * dx, mid * dy)) > 0)
            lo = mid;
        else
            hi = mid;
    }
    return Moved(b, (lo + nudge) * dx, (lo + nudge) * dy);
}

TEST_F(DirectRelationTest, AgreesWithBoostAndWithTheSweepWhereBoostCannotTell) {
    std::mt19937 rng(1604);
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> kindOf(0, 5), corners(60, 160);
    int judged = 0, same = 0, touching = 0, overlapping = 0, apart = 0;
    std::vector<std::string> differ;
    for (int trial = 0; trial < 500; ++trial) {
        Pts a;
        const int kind = kindOf(rng);
        switch (kind) {
        case 0: a = RandomPolygon(rng, 8 + trial % 25, 8, 20); break;
        case 1: a = Wavy(corners(rng), 20, 3 + trial % 5, 3, u(rng)); break;
        case 2: a = LShape(30, 20, 12, 9); break;
        case 3: a = Star(5 + trial % 4, 20, 9); break;
        case 4: a = Rect(0, 0, 25, 10); break;
        default: a = TrousersPiece(); break;
        }
        a = Rotated(a, kind >= 2 && trial % 3 == 0 ? 0.0 : 2 * M_PI * u(rng));
        // Same outline half-turned (anti-parallel edges, collinear once in
        // contact) or another one.
        Pts b = trial % 2 ? Rotated(a, M_PI) : Rotated(RandomPolygon(rng, 6 + trial % 30, 5, 15), u(rng));
        const int place = trial % 5;
        if (place <= 2) {
            // Slid into contact along an axis or at random, then exactly
            // there, a hair in or a hair back.
            const double ang = place == 0 ? 0.0 : place == 1 ? M_PI / 2 : 2 * M_PI * u(rng);
            const double nudges[] = {0, 0, 2e-3, -2e-3, 3e-5};
            b = Moved(b, 5 * (u(rng) - 0.5), 5 * (u(rng) - 0.5));
            b = SlidInto(a, b, std::cos(ang), std::sin(ang), nudges[trial % 5 == 0 ? 0 : (trial / 5) % 5]);
            if (b.empty()) continue;
        } else if (place == 3) {
            b = Moved(b, 60 * (u(rng) - 0.5), 60 * (u(rng) - 0.5));
        } else {
            // Small and inside, or a clockwise ring around a part.
            Pts inner = Moved(Rotated(RegularPolygon(12 + trial % 50, 1.5), u(rng)), u(rng), u(rng));
            if (trial % 2) {
                b = inner;
                a = RegularPolygon(40 + trial % 100, 10);
            } else {
                a = Reversed(Wavy(corners(rng), 12, 4, 1, u(rng)));
                b = trial % 4 == 0 ? Moved(inner, 11 * u(rng), 0) : inner;
            }
        }
        const int truth = Truth(a, b);
        for (int mode = 1; mode <= 2; ++mode) {
            const Both r = Relate(a, b, mode);
            const std::string where = "trial " + std::to_string(trial) + " mode " + std::to_string(mode);
            ++judged;
            same += r.direct == r.sweep;
            touching += r.direct == 2;
            overlapping += r.direct == 1;
            apart += r.direct == 0;
            // Never apart or touching where they overlap beyond the
            // tolerances, never overlapping or touching where they are
            // clearly apart.
            if (truth == 1) {
                EXPECT_EQ(r.direct, 1) << where;
            } else if (truth == 0) {
                EXPECT_EQ(r.direct, 0) << where;
            }
            // Inside the tolerances: overlap only where Boost sees one,
            // apart only where the boundaries do not meet.
            if (truth == -1 && r.direct == 1) {
                EXPECT_TRUE(AnyOverlap(a, b)) << where;
            } else if (truth == -1 && r.direct == 0) {
                EXPECT_GT(Gap(a, b), 1e-5) << where;
            }
            if (r.direct != r.sweep) differ.push_back(where + ": direct " + std::to_string(r.direct) + ", sweep " +
                                                      std::to_string(r.sweep) + ", truth " + std::to_string(truth));
        }
    }
    EXPECT_GT(judged, 800);
    EXPECT_GT(touching, 150);
    EXPECT_GT(overlapping, 150);
    EXPECT_GT(apart, 80);
    // The sweep misses some contacts at its tolerances; the rest agree.
    EXPECT_GT(same, judged * 99 / 100);
    for (const std::string& d : differ) ADD_FAILURE() << d;
}

// Any corner of b well outside a's box settles ContainsAllVertices, not
// only the first: the answer stays the conjunction of the point tests for
// rings whose first corner is inside and some later one far out, near the
// two-unit margin, or all inside; either orientation, under and over the
// 4,096 corner pairs where the many-point test takes over.
TEST_F(DirectRelationTest, ContainmentIsThePointTestOfEveryCorner) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> u(0, 1);
    const Pts outers[] = {RegularPolygon(30, 10), Reversed(RegularPolygon(30, 10)), Star(6, 12, 5),
                          Wavy(150, 10, 5, 1, 0.3)};
    const double reach[] = {0.5, 9, 11.9, 12.1, 13.5, 40};
    int held = 0, notHeld = 0;
    for (const Pts& outer : outers) {
        NestPolygon* a = MakePolygon(outer);
        for (const double r : reach) {
            for (int n : {5, 40}) {
                Pts ring = RegularPolygon(n, 0.4 + u(rng));  // first corner near the centre
                ring[static_cast<std::size_t>(n / 2)] = {r * std::cos(u(rng) * 6.3), r * std::sin(u(rng) * 6.3)};
                NestPolygon* b = MakePolygon(ring);
                int all = 1;
                const PolyVertex* v = b->head;
                for (int32_t i = 0; i < b->count; ++i, v = v->next) all = all && PointInPolygon(a, v);
                EXPECT_EQ(ContainsAllVertices(a, b), all) << "reach " << r << " corners " << n;
                held += all;
                notHeld += !all;
                FreePolygonList(b);
            }
        }
        FreePolygonList(a);
    }
    EXPECT_GT(held, 3);
    EXPECT_GT(notHeld, 10);
}

}  // namespace
}  // namespace tsltest
