// The pruned searches of the offset and the extent measures against their
// plain forms: the loop removal against the walk over every pair of
// segments, the extreme point candidates against all points.
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/geometry/Offset.h"
#include "nesting/tessala/geometry/VertexReduction.h"
#include "nesting/tessala/geometry/tests/GeometryTestSupport.h"

namespace tsltest {
namespace {

using namespace tsl;

class OffsetTest : public CleanEngine {};

// The corners where the edges of a ring, each moved d to its right, meet:
// the raw offset whose concave corners leave loops.
Pts MitreOffset(const Pts& r, double d) {
    const std::size_t n = r.size();
    Pts out;
    for (std::size_t i = 0; i < n; ++i) {
        const XY& a = r[(i + n - 1) % n];
        const XY& b = r[i];
        const XY& c = r[(i + 1) % n];
        auto normal = [d](const XY& p, const XY& q) {
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            return XY{(q.y - p.y) / len * d, -(q.x - p.x) / len * d};
        };
        const XY n1 = normal(a, b), n2 = normal(b, c);
        const XY p{a.x + n1.x, a.y + n1.y}, u{b.x - a.x, b.y - a.y};
        const XY q{b.x + n2.x, b.y + n2.y}, v{c.x - b.x, c.y - b.y};
        const double det = u.x * v.y - u.y * v.x;
        if (std::fabs(det) < 1e-12) {
            out.push_back({b.x + n1.x, b.y + n1.y});
            continue;
        }
        const double t = ((q.x - p.x) * v.y - (q.y - p.y) * v.x) / det;
        out.push_back({p.x + t * u.x, p.y + t * u.y});
    }
    return out;
}

CoordArrays Closed(const Pts& r, int32_t* n) {
    *n = static_cast<int32_t>(r.size()) + 1;
    return ClosedArrays(r);
}

TEST_F(OffsetTest, LoopRemovalFindsTheCrossingsOfThePairWalk) {
    std::mt19937 rng(2718);
    std::vector<Pts> rings;
    // Raw offsets of concave outlines, inwards and outwards.
    for (const Pts& s : {Star(12, 10, 6), LShape(10, 10, 5, 5), SwimPiece(), TrousersPiece(), RandomPolygon(rng, 40, 3, 10),
                         RandomPolygon(rng, 120, 5, 10)})
        for (double d : {-2.5, -0.8, 0.8, 2.5}) rings.push_back(MitreOffset(s, d));
    // Points in any order cross everywhere; on a small grid they also share
    // starts, lie on other segments and run along them.
    std::uniform_real_distribution<double> coord(-50, 50);
    std::uniform_int_distribution<int> grid(0, 6);
    for (int k = 0; k < 20; ++k) {
        Pts free, onGrid;
        for (int i = 0; i < 8 + 4 * k; ++i) {
            free.push_back({coord(rng), coord(rng)});
            onGrid.push_back({static_cast<double>(grid(rng)), static_cast<double>(grid(rng))});
        }
        for (std::size_t i = 1; i < onGrid.size();)
            if (onGrid[i].x == onGrid[i - 1].x && onGrid[i].y == onGrid[i - 1].y) onGrid.erase(onGrid.begin() + i);
            else ++i;
        rings.push_back(free);
        if (onGrid.size() >= 4) rings.push_back(onGrid);
    }
    // The same far from the origin, where the crossing points round coarser.
    const std::size_t plain = rings.size();
    for (std::size_t i = 0; i < plain; i += 3) rings.push_back(Moved(rings[i], 20000, -35000));
    for (std::size_t i = 0; i < rings.size(); ++i)
        for (int kind : {1, 2}) {
            int32_t n1, n2;
            CoordArrays a = Closed(rings[i], &n1), b = Closed(rings[i], &n2);
            RemoveLoops(a, &n1, kind);
            RemoveLoopsByAllPairs(b, &n2, kind);
            ASSERT_EQ(n1, n2) << "ring " << i << " kind " << kind;
            for (int32_t j = 1; j <= n1; ++j) {
                EXPECT_EQ(a.x[j], b.x[j]) << "ring " << i << " kind " << kind << " point " << j;
                EXPECT_EQ(a.y[j], b.y[j]) << "ring " << i << " kind " << kind << " point " << j;
            }
        }
}

TEST_F(OffsetTest, ExtremePointCandidatesGiveTheExtremesOfAllPoints) {
    std::mt19937 rng(1414);
    std::vector<Pts> sets;
    sets.push_back(RandomPolygon(rng, 200, 40, 60));
    sets.push_back(Star(30, 10, 9.999));
    sets.push_back(RegularPolygon(300, 1000));  // every point on the hull
    // Rectangles with points along their sides (ties in every measure along
    // a side) and a grid inside, near the origin and far from it.
    for (double off : {0.0, 1e6}) {
        Pts r;
        for (int i = 0; i <= 20; ++i) {
            r.push_back({off + i * 0.5, off});
            r.push_back({off + 10, off + i * 0.25});
            r.push_back({off + 10 - i * 0.5, off + 5});
            r.push_back({off, off + 5 - i * 0.25});
        }
        for (int i = 1; i < 10; ++i)
            for (int j = 1; j < 5; ++j) r.push_back({off + i, off + j});
        // A few units in the last place inside a side: no nearer than the
        // rounding of a measure, which may make any of them the extreme.
        for (int i = 1; i < 40; ++i) {
            double y = off;
            for (int u = 0; u < 1 + i % 4; ++u) y = std::nextafter(y, off + 1);
            r.push_back({off + i * 0.25 + 0.01, y});
        }
        sets.push_back(r);
    }
    // Points a rounding step inside a hull edge, and duplicates.
    Pts thin{{0, 0}, {100, 0}, {100, 1}, {0, 1}};
    for (int i = 1; i < 50; ++i) {
        thin.push_back({i * 2.0, std::nextafter(0.0, 1.0) * i});
        thin.push_back({i * 2.0, std::nextafter(1.0, 0.0)});
        thin.push_back({i * 2.0, 1e-13 * i});
    }
    thin.push_back({0, 0});
    sets.push_back(thin);
    std::uniform_real_distribution<double> angle(-M_PI, M_PI);
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const Pts& all = sets[k];
        const Pts kept = ExtremePointCandidates(all);
        EXPECT_LE(kept.size(), all.size());
        // Directions of the measures: the edges, as the extents take them, and any.
        std::vector<std::pair<double, double>> dirs{{1, 0}, {0, 1}};
        for (std::size_t i = 0; i < all.size(); ++i) {
            const XY& a = all[i];
            const XY& b = all[(i + 1) % all.size()];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len > 1e-12) dirs.push_back({(b.x - a.x) / len, (b.y - a.y) / len});
            const double t = -std::atan2(b.y - a.y, b.x - a.x);
            dirs.push_back({std::cos(t), std::sin(t)});
        }
        // Nearly level and upright, where the rounding decides between
        // points along a side.
        for (int j = -40; j <= 40; ++j) {
            const double c = std::nextafter(1.0, 0.0), t = j * 3e-17;
            dirs.push_back({c, t});
            dirs.push_back({t, c});
        }
        for (int i = 0; i < 300; ++i) {
            const double t = angle(rng);
            dirs.push_back({std::cos(t), std::sin(t)});
        }
        for (const auto& [c, s] : dirs) {
            auto extremes = [c = c, s = s](const Pts& pts) {
                std::vector<double> e{1e300, -1e300, 1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
                for (const XY& p : pts) {
                    const double v[4] = {p.x * c + p.y * s, p.y * c - p.x * s, p.x * c - p.y * s, p.x * s + p.y * c};
                    for (int j = 0; j < 4; ++j) {
                        e[2 * j] = std::min(e[2 * j], v[j]);
                        e[2 * j + 1] = std::max(e[2 * j + 1], v[j]);
                    }
                }
                return e;
            };
            ASSERT_EQ(extremes(kept), extremes(all)) << "set " << k << " direction " << c << " " << s;
        }
    }
    // The convex set keeps every point; a non-finite coordinate keeps all.
    EXPECT_EQ(ExtremePointCandidates(sets[2]).size(), sets[2].size());
    Pts bad = sets[0];
    bad[7].x = NAN;
    EXPECT_EQ(ExtremePointCandidates(bad).size(), bad.size());
    // Deep inside points go: the grid inside the rectangle near the origin.
    EXPECT_GE(ExtremePointCandidates(sets[3]).size(), 84u);
    EXPECT_LE(ExtremePointCandidates(sets[3]).size(), 84u + 39u);
}

}  // namespace
}  // namespace tsltest
