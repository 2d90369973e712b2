// Line crossings and containment in a flat model: points against a
// winding-number oracle on a concave contour with arcs (rays through vertices
// that touch and that pass, along edges, tangent to a circle), random lines
// against random polygons checked edge by edge, and the crossing rules at
// vertices, loop starts, arcs and skipped figures.
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/tests/ModelTestSupport.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"

namespace {

using modeltest::ModelTest;

struct Hit {
    std::int32_t element;
    double x, y;
    int side;
};

class Recorder : public ModelVisitor {
public:
    int VisitIntersection(ModelDb*, std::int32_t id, const Point3d* p, int side) override {
        hits.push_back({id, p->x(), p->y(), side});
        return stopAfter && static_cast<int>(hits.size()) >= stopAfter ? 0 : 1;
    }
    std::vector<Hit> hits;
    int stopAfter = 0;
};

Entity2d Seg(Point2d a, Point2d b) {
    Entity2d e;
    e.SetLine(a, b);
    return e;
}
Entity2d Arc(Point2d s, Point2d c, double sweep) {
    Entity2d e;
    e.SetArcByAngle(s, c, sweep);
    return e;
}

// One closed figure (of the given type) in its own flange; its element ids.
std::int32_t AddFigure(ModelDb& db, const std::vector<Entity2d>& items, std::vector<std::int32_t>* ids = nullptr,
                       int type = 0) {
    db.Append(4);
    const std::int32_t f = db.Append(2);
    db.Cursor()->GetFigureBuffer()->Set(static_cast<std::uint32_t>(f), type, 0, 1);
    for (const Entity2d& e : items) {
        db.AddElement2d(e, 0, 1);
        if (ids) ids->push_back(std::abs(db.Cursor()->ElementId()));
    }
    db.Flush(2);
    db.Flush(2);
    db.Flush(4);
    db.Flush(4);
    return f;
}

std::vector<Point2d> Polyline(const std::vector<Entity2d>& items) {
    std::vector<Point2d> pts;
    for (const Entity2d& e : items) {
        const int n = e.Type() == EntityTypes::LINE ? 1 : 400;
        for (int i = 0; i < n; ++i) pts.push_back(e.PointAt(static_cast<double>(i) / n));
    }
    return pts;
}

// Winding number of the closed polyline about p.
int Winding(const std::vector<Point2d>& poly, Point2d p) {
    int w = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point2d a = poly[i], b = poly[(i + 1) % poly.size()];
        const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (p.x() - a.x()) * (b.y() - a.y());
        if (a.y() <= p.y()) {
            if (b.y() > p.y() && cross > 0) ++w;
        } else if (b.y() <= p.y() && cross < 0) {
            --w;
        }
    }
    return w;
}

double BoundaryDistance(const std::vector<Point2d>& poly, Point2d p) {
    double best = 1e300;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Point2d a = poly[i], b = poly[(i + 1) % poly.size()];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        double t = ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / (dx * dx + dy * dy);
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, std::hypot(a.x() + t * dx - p.x(), a.y() + t * dy - p.y()));
    }
    return best;
}

// A square with a notch bitten out of its right side by an arc and a V cut
// into its top: rays at y 4 and 8 pass arc-line vertices, at y 5 touch the
// V's bottom, at 10 run along the top edges.
std::vector<Entity2d> Notched() {
    return {Seg({0, 0}, {10, 0}),  Seg({10, 0}, {10, 4}),  Arc({10, 4}, {10, 6}, -M_PI), Seg({10, 8}, {10, 10}),
            Seg({10, 10}, {6, 10}), Seg({6, 10}, {5, 5}),   Seg({5, 5}, {4, 10}),          Seg({4, 10}, {0, 10}),
            Seg({0, 10}, {0, 0})};
}

class CrossingTest : public ModelTest {
protected:
    ModelDb flat{4, 5, 0.02};
};

TEST_F(CrossingTest, PointInContourAgreesWithTheWindingNumber) {
    const std::vector<Entity2d> notched = Notched();
    const std::vector<Entity2d> circle{Arc({23, 5}, {20, 5}, 2 * M_PI)};
    const std::int32_t fn = AddFigure(flat, notched), fc = AddFigure(flat, circle);
    const std::vector<Point2d> pn = Polyline(notched), pc = Polyline(circle);
    ModelWalker w(&flat, nullptr);
    struct Case {
        Point2d p;
        int inside;
    };
    // Rays through vertices and along edges.
    const Case notchedCases[] = {
        {{2, 4}, 1},  {{-1, 4}, 0}, {{9, 4}, 1},   {{2, 8}, 1},  {{-1, 8}, 0},  {{2, 5}, 1},  {{4.5, 5}, 1},
        {{-1, 5}, 0}, {{3, 6}, 1},  {{7, 6}, 1},   {{9, 6}, 0},  {{-1, 10}, 0}, {{-1, 0}, 0}, {{11, 2}, 0},
        {{5, 9}, 0},  {{5, 4}, 1},  {{-5, 6}, 0},  {{20, 5}, 0}};
    for (const Case& c : notchedCases) {
        EXPECT_EQ(w.PointInContour2d(c.p, EntityRef(2, fn, 0)), c.inside) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(Winding(pn, c.p) != 0, c.inside != 0) << "oracle " << c.p.x() << "," << c.p.y();
    }
    const Case circleCases[] = {{{20, 5}, 1}, {{15, 8}, 0}, {{15, 2}, 0}, {{19.5, 7.9}, 1}, {{15, 5}, 0}};
    for (const Case& c : circleCases)
        EXPECT_EQ(w.PointInContour2d(c.p, EntityRef(2, fc, 0)), c.inside) << c.p.x() << "," << c.p.y();
    // Points on the contour halt the test: undecided.
    for (Point2d p : {Point2d(5, 0), Point2d(10, 2), Point2d(8, 6), Point2d(5, 5), Point2d(8, 10)}) {
        EXPECT_EQ(w.PointInContour2d(p, EntityRef(2, fn, 0)), 0);
        EXPECT_EQ(w.GetState(), 0) << p.x() << "," << p.y();
    }
    std::mt19937 rng(modeltest::Seed("PointInContour"));
    std::uniform_real_distribution<double> u(-2, 12);
    std::uniform_int_distribution<int> grid(-4, 24);
    for (int i = 0; i < 400; ++i) {
        // Half the points on a half-unit grid, so many rays meet vertices and edges.
        const Point2d p = i % 2 ? Point2d(u(rng), u(rng)) : Point2d(grid(rng) * 0.5, grid(rng) * 0.5);
        if (BoundaryDistance(pn, p) < 0.01) continue;
        EXPECT_EQ(w.PointInContour2d(p, EntityRef(2, fn, 0)), Winding(pn, p) != 0 ? 1 : 0)
            << p.x() << "," << p.y();
        EXPECT_NE(w.GetState(), 0);
    }
}

TEST_F(CrossingTest, RandomLinesAgainstASegmentOracle) {
    std::mt19937 rng(modeltest::Seed("RandomLines"));
    std::uniform_real_distribution<double> u(0, 1);
    for (int round = 0; round < 40; ++round) {
        ModelDb db(4, 5, 0.02);
        const int n = 3 + static_cast<int>(u(rng) * 12);
        std::vector<double> angles;
        for (int i = 0; i < n; ++i) angles.push_back(u(rng) * 2 * M_PI);
        std::sort(angles.begin(), angles.end());
        if (round % 2) std::reverse(angles.begin(), angles.end());
        std::vector<Point2d> pts;
        for (double a : angles) {
            const double r = 2 + 8 * u(rng);
            pts.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        std::vector<Entity2d> items;
        for (int i = 0; i < n; ++i) items.push_back(Seg(pts[i], pts[(i + 1) % n]));
        std::vector<std::int32_t> ids;
        const std::int32_t f = AddFigure(db, items, &ids);
        ModelWalker w(&db, nullptr);
        for (int k = 0; k < 10; ++k) {
            const Point2d o(-12 + 24 * u(rng), -12 + 24 * u(rng));
            const double a = u(rng) * 2 * M_PI;
            const Point2d q(o.x() + std::cos(a), o.y() + std::sin(a));
            const int ray = k % 2;
            const double dx = q.x() - o.x(), dy = q.y() - o.y();
            // A line within the tolerance of a vertex crosses at the vertex (the
            // rules for that have their own cases); the oracle is exact.
            bool nearVertex = false;
            for (const Point2d& v : pts) nearVertex |= std::fabs(dx * (v.y() - o.y()) - dy * (v.x() - o.x())) < 0.01;
            if (nearVertex) continue;
            std::vector<Hit> expect;
            for (int i = 0; i < n; ++i) {
                const Point2d s = pts[i], e = pts[(i + 1) % n];
                const double ys = dx * (s.y() - o.y()) - dy * (s.x() - o.x());
                const double ye = dx * (e.y() - o.y()) - dy * (e.x() - o.x());
                if ((ys > 0) == (ye > 0)) continue;
                const double t = ys / (ys - ye);
                const Point2d h(s.x() + t * (e.x() - s.x()), s.y() + t * (e.y() - s.y()));
                if (ray && (h.x() - o.x()) * dx + (h.y() - o.y()) * dy < 0) continue;
                expect.push_back({ids[i], h.x(), h.y(), ye > 0 ? 1 : -1});
            }
            Recorder rec;
            Entity2d line = Seg(o, q);
            const EntityRef from(2, f, 0);
            ASSERT_EQ(w.IntersectLine2d(&rec, &from, &from, &line, ray), 1);
            ASSERT_EQ(rec.hits.size(), expect.size()) << "round " << round << " line " << k;
            for (std::size_t i = 0; i < expect.size(); ++i) {
                EXPECT_EQ(rec.hits[i].element, expect[i].element);
                EXPECT_NEAR(rec.hits[i].x, expect[i].x, 1e-6);
                EXPECT_NEAR(rec.hits[i].y, expect[i].y, 1e-6);
                EXPECT_EQ(rec.hits[i].side, expect[i].side);
            }
        }
    }
}

TEST_F(CrossingTest, VerticesLoopStartsArcsAndSkippedFigures) {
    // Counter-clockwise square around the origin.
    std::vector<std::int32_t> sq;
    const std::int32_t fs =
        AddFigure(flat, {Seg({-1, -1}, {1, -1}), Seg({1, -1}, {1, 1}), Seg({1, 1}, {-1, 1}), Seg({-1, 1}, {-1, -1})},
                  &sq);
    ModelWalker w(&flat, nullptr);
    const EntityRef s(2, fs, 0);
    Entity2d xAxis = Seg({0, 0}, {1, 0});
    Recorder ray, line;
    ASSERT_EQ(w.IntersectLine2d(&ray, &s, &s, &xAxis, 1), 1);
    ASSERT_EQ(ray.hits.size(), 1u);
    EXPECT_EQ(ray.hits[0].element, sq[1]);
    EXPECT_EQ(ray.hits[0].side, 1);
    ASSERT_EQ(w.IntersectLine2d(&line, &s, &s, &xAxis, 0), 1);
    ASSERT_EQ(line.hits.size(), 2u);
    EXPECT_EQ(line.hits[1].side, -1);
    // Through two vertices: the loop starts on the line at (-1, -1), so that
    // vertex is decided at the end and named after the first element.
    Entity2d diagonal = Seg({-2, -2}, {0, 0});
    Recorder diag;
    ASSERT_EQ(w.IntersectLine2d(&diag, &s, &s, &diagonal, 0), 1);
    ASSERT_EQ(diag.hits.size(), 2u);
    EXPECT_EQ(diag.hits[0].element, sq[2]);
    EXPECT_NEAR(diag.hits[0].x, 1, 1e-9);
    EXPECT_EQ(diag.hits[1].element, sq[0]);
    EXPECT_NEAR(diag.hits[1].x, -1, 1e-9);
    // Only touching a vertex: a triangle whose apex sits on the line.
    const std::int32_t ft = AddFigure(flat, {Seg({0, 0}, {1, -1}), Seg({1, -1}, {-1, -1}), Seg({-1, -1}, {0, 0})});
    Recorder touch;
    const EntityRef t(2, ft, 0);
    ASSERT_EQ(w.IntersectLine2d(&touch, &t, &t, &xAxis, 0), 1);
    EXPECT_TRUE(touch.hits.empty());
    // An arc crossing twice reports in its running order; clockwise the other way round.
    std::vector<std::int32_t> arcs;
    const std::int32_t fa = AddFigure(flat, {Arc({-2, -1}, {0, 0}, -M_PI - 2 * std::atan(0.5))}, &arcs);
    const std::int32_t fb = AddFigure(flat, {Arc({-1, -2}, {0, 0}, M_PI)});
    for (auto [fig, first] : {std::pair{fa, -1.0}, std::pair{fb, 1.0}}) {
        Recorder rec;
        const EntityRef r(2, fig, 0);
        ASSERT_EQ(w.IntersectLine2d(&rec, &r, &r, &xAxis, 0), 1);
        ASSERT_EQ(rec.hits.size(), 1u + (fig == fa)) << fig;
        EXPECT_NEAR(rec.hits[0].x, first * std::sqrt(5.0), 1e-9);
    }
    // WIDTH and TEXT figures are never tested.
    for (int type : {13, 19}) {
        const std::int32_t fw = AddFigure(flat, {Seg({0, -1}, {0, 1})}, nullptr, type);
        Recorder rec;
        const EntityRef r(2, fw, 0);
        ASSERT_EQ(w.IntersectLine2d(&rec, &r, &r, &xAxis, 0), 1);
        EXPECT_TRUE(rec.hits.empty()) << type;
    }
    // A nested visitor answering 0 stops the walk; the entry still gives 1.
    Recorder stop;
    stop.stopAfter = 1;
    ASSERT_EQ(w.IntersectLine2d(&stop, &s, &s, &xAxis, 0), 1);
    EXPECT_EQ(stop.hits.size(), 1u);
    // A walk that fails on the model (its stop is not in the chain) gives 0.
    Recorder lost;
    const EntityRef nowhere(1, 999, 0);
    EXPECT_EQ(w.IntersectLine2d(&lost, &s, &nowhere, &xAxis, 0), 0);
    // Refusals.
    const EntityRef flange(4, 1, 0);
    Entity2d point;
    point.SetPoint({0, 0});
    EXPECT_EQ(w.IntersectLine2d(&stop, &flange, &s, &xAxis, 0), 0);
    EXPECT_EQ(w.IntersectLine2d(&stop, &s, &s, &point, 0), 0);
    EXPECT_EQ(w.IntersectFlangeLine2d(&stop, 0, &xAxis, 0), 0);
    Recorder all;
    EXPECT_EQ(w.IntersectFlangeLine2d(&all, 1, &xAxis, 0), 1);
    EXPECT_EQ(all.hits.size(), 2u);
    ModelDb solid(8, 5, 0.02);
    ModelWalker w3(&solid, nullptr);
    EXPECT_EQ(w3.IntersectLine2d(&stop, &s, &s, &xAxis, 0), 0);
    EXPECT_EQ(w3.PointInContour2d({0, 0}, s), 0);
}

TEST_F(CrossingTest, ContourInContourAndTheProbe) {
    const std::int32_t big =
        AddFigure(flat, {Seg({0, 0}, {10, 0}), Seg({10, 0}, {10, 10}), Seg({10, 10}, {0, 10}), Seg({0, 10}, {0, 0})});
    const std::int32_t small =
        AddFigure(flat, {Seg({2, 2}, {4, 2}), Seg({4, 2}, {4, 4}), Seg({4, 4}, {2, 4}), Seg({2, 4}, {2, 2})});
    // Starts on the big contour's edge: the next vertex decides.
    const std::int32_t touching =
        AddFigure(flat, {Seg({0, 5}, {3, 5}), Seg({3, 5}, {3, 7}), Seg({3, 7}, {0, 5})});
    const std::int32_t clockwise =
        AddFigure(flat, {Seg({0, 0}, {0, 10}), Seg({0, 10}, {10, 10}), Seg({10, 10}, {10, 0}), Seg({10, 0}, {0, 0})});
    ModelWalker w(&flat, nullptr);
    EXPECT_EQ(w.ContourInContour2d(EntityRef(2, big, 0), EntityRef(2, small, 0)), 1);
    EXPECT_EQ(w.ContourInContour2d(EntityRef(2, small, 0), EntityRef(2, big, 0)), 0);
    EXPECT_EQ(w.ContourInContour2d(EntityRef(2, big, 0), EntityRef(2, touching, 0)), 1);
    EXPECT_EQ(w.ContourInContour2d(EntityRef(4, 1, 0), EntityRef(2, small, 0)), 0);
    // The probe leaves the first element to its left: into a counter-clockwise
    // contour (crossing it again on the way out), out of a clockwise one.
    EXPECT_EQ(w.ProbeFigure2d(EntityRef(2, big, 0)), 0);
    EXPECT_EQ(w.ProbeFigure2d(EntityRef(2, clockwise, 0)), 1);
}

TEST(Crossing3dTest, PointInContourAndCrossingsInATiltedPlane) {
    modeltest::ScopedTolerances tol;
    ModelDb solid(8, 5, 0.02);
    // A square in the plane x = 5 (y, z coordinates), seen along +x.
    auto at = [](double y, double z) { return Point3d(5, y, z); };
    solid.Append(4);
    const std::int32_t f = solid.Append(2);
    solid.Cursor()->GetFigureBuffer()->Set(static_cast<std::uint32_t>(f), 0, 0, 1);
    const Point3d c[] = {at(0, 0), at(4, 0), at(4, 4), at(0, 4)};
    for (int i = 0; i < 4; ++i) {
        Entity3d e;
        e.SetLine(c[i], c[(i + 1) % 4]);
        solid.AddElement3d(e, 0, 1);
    }
    solid.Flush(2);
    solid.Flush(2);
    solid.Flush(4);
    solid.Flush(4);
    const Point3d o(0, 0, 0);
    const Vector3d z(1, 0, 0), x(0, 1, 0);
    const Space plane(&o, &z, &x);
    ModelWalker w(&solid, nullptr);
    const EntityRef fig(2, f, 0);
    EXPECT_EQ(w.PointInContour3d(at(2, 2), plane, fig), 1);
    EXPECT_EQ(w.PointInContour3d(at(-1, 2), plane, fig), 0);
    EXPECT_EQ(w.PointInContour3d(Point3d(9, 2, 2), plane, fig), 1) << "the distance from the plane is ignored";
    Entity3d line;
    line.SetLine(at(-1, 2), at(0, 2));
    Recorder rec;
    ASSERT_EQ(w.IntersectLine3d(&rec, &fig, &fig, &plane, &line, 0), 1);
    ASSERT_EQ(rec.hits.size(), 2u);
    EXPECT_NEAR(rec.hits[0].y, 4, 1e-9);
    // The 3D probe turns the element's direction by d x z, to its right: out of
    // this counter-clockwise square, so only the element itself is crossed.
    EXPECT_EQ(w.ProbeFigure(plane, fig), 1);
    ModelDb flat(4, 5, 0.02);
    ModelWalker w2(&flat, nullptr);
    EXPECT_EQ(w2.PointInContour3d(at(2, 2), plane, fig), 0);
}

}  // namespace

namespace {

// Closed figures in one flange; a walk over the flange meets them last
// first.
void AddFlange(ModelDb& db, const std::vector<std::vector<Entity2d>>& figures) {
    db.Append(4);
    for (const std::vector<Entity2d>& items : figures) {
        const std::int32_t f = db.Append(2);
        db.Cursor()->GetFigureBuffer()->Set(static_cast<std::uint32_t>(f), 0, 0, 1);
        for (const Entity2d& e : items) db.AddElement2d(e, 0, 1);
        db.Flush(2);
        db.Flush(2);
    }
    db.Flush(4);
    db.Flush(4);
}

}  // namespace

// A whole circle is a loop of one element, its first and its last: where
// its start lies on the line, that point is decided against the circle's
// own sides, whatever loop the walk crossed before it (an outline whose
// start lies off the line or on it). A line through the start crosses the
// circle there and once more; a line tangent at the start does not cross
// it. The counts from the circle's own geometry: 2 on the outline and 2 or
// 0 on the circle.
TEST_F(CrossingTest, AWholeCircleStartingOnTheLineIsDecidedAtItsOwnStart) {
    struct Row {
        Point2d start, centre;
        double sweep;
        std::size_t circleHits;
    };
    const Row rows[] = {
        {{5, 0}, {3, 0}, 2 * M_PI, 2},  {{5, 0}, {3, 0}, -2 * M_PI, 2}, {{1, 0}, {3, 0}, 2 * M_PI, 2},
        {{1, 0}, {3, 0}, -2 * M_PI, 2}, {{3, 0}, {3, 2}, 2 * M_PI, 0},  {{3, 0}, {3, -2}, -2 * M_PI, 0},
        {{3, 2}, {3, 0}, 2 * M_PI, 2},
    };
    const std::vector<Entity2d> outlines[] = {
        {Seg({-10, -10}, {10, -10}), Seg({10, -10}, {10, 10}), Seg({10, 10}, {-10, 10}), Seg({-10, 10}, {-10, -10})},
        {Seg({-10, 0}, {-10, -10}), Seg({-10, -10}, {10, -10}), Seg({10, -10}, {10, 10}), Seg({10, 10}, {-10, 10}),
         Seg({-10, 10}, {-10, 0})},
        {Seg({10, 0}, {10, 10}), Seg({10, 10}, {-10, 10}), Seg({-10, 10}, {-10, -10}), Seg({-10, -10}, {10, -10}),
         Seg({10, -10}, {10, 0})},
    };
    const Entity2d xAxis = Seg({0, 0}, {1, 0});
    std::int32_t flange = 0;
    for (const std::vector<Entity2d>& outline : outlines)
        for (const Row& row : rows) {
            AddFlange(flat, {{Arc(row.start, row.centre, row.sweep)}, outline});
            ++flange;
            ModelWalker w(&flat, nullptr);
            Recorder rec;
            ASSERT_EQ(w.IntersectFlangeLine2d(&rec, flange, &xAxis, 0), 1);
            std::size_t onCircle = 0;
            for (const Hit& h : rec.hits) onCircle += std::fabs(h.x) < 9 ? 1 : 0;
            EXPECT_EQ(rec.hits.size() - onCircle, 2u) << "flange " << flange;
            EXPECT_EQ(onCircle, row.circleHits) << "flange " << flange << ": circle from " << row.start.x() << ","
                                                << row.start.y() << " sweep " << row.sweep;
            for (const Hit& h : rec.hits) EXPECT_NEAR(h.y, 0, 1e-9);
        }
}

// A whole circle kept as one element, starting on the outer contour (a cut
// along a line tangent to a hole copies the hole so): its start and end are
// that one point, on the outer contour, and its far side decides. Inside
// or outside by the circle's centre, either way round, on each edge.
TEST_F(CrossingTest, AWholeCircleStartingOnTheOuterContourIsPlacedByItsFarSide) {
    const std::int32_t square =
        AddFigure(flat, {Seg({0, 0}, {10, 0}), Seg({10, 0}, {10, 10}), Seg({10, 10}, {0, 10}), Seg({0, 10}, {0, 0})});
    struct Row {
        Point2d start, centre;
        int inside;
    };
    const Row rows[] = {
        {{0, 5}, {1.5, 5}, 1}, {{0, 5}, {-1.5, 5}, 0}, {{10, 4}, {8.8, 4}, 1}, {{10, 4}, {11.2, 4}, 0},
        {{3, 0}, {3, 1}, 1},   {{3, 0}, {3, -1}, 0},   {{6, 10}, {6, 8}, 1},   {{6, 10}, {6, 12}, 0},
    };
    for (const Row& row : rows)
        for (double sweep : {2 * M_PI, -2 * M_PI}) {
            const Entity2d circle = Arc(row.start, row.centre, sweep);
            ASSERT_EQ(circle.Type(), Entity2d::CIRCLE);
            const std::int32_t hole = AddFigure(flat, {circle});
            ModelWalker w(&flat, nullptr);
            EXPECT_EQ(w.ContourInContour2d(EntityRef(2, square, 0), EntityRef(2, hole, 0)), row.inside)
                << "circle from " << row.start.x() << "," << row.start.y() << " about " << row.centre.x() << ","
                << row.centre.y() << " sweep " << sweep;
        }
}
