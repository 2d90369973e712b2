// Shape groups and their outline helpers: congruent freely turning parts
// share a group whose outline covers every member at its angle offset,
// restricted or dissimilar parts stay alone; the longest-edge ties and the
// filling of shallow notches.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/ShapeGroups.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/GroupOutlines.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/GeometryOracle.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

namespace bg = tsltest::oracle;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint, false>;

// The walk ends by count and not at a null link, so count must match the list. bg::correct then
// closes the ring and reverses it if it runs clockwise; without it the area of a clockwise outline
// would be negative and the differences below would be meaningless.
BPoly ToBoost(const NestPolygon* p) {
    BPoly b;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) b.outer().push_back({v->x, v->y});
    bg::correct(b);
    return b;
}

// Builds a polygon outside any job, for the tests that call the outline helpers directly. The
// caller owns it and gives it back with FreePolygonList. The count is set by hand before the area
// is computed, and ToBoost relies on it too.
NestPolygon* PolyOf(const std::vector<std::pair<double, double>>& pts) {
    NestPolygon* p = NewPolygon();
    for (const auto& [x, y] : pts) {
        PolyVertex* v = NewVertex();
        v->x = x;
        v->y = y;
        AppendVertex(p, v);
    }
    p->count = static_cast<int32_t>(pts.size());
    ComputePolygonArea(p);
    return p;
}

// Feeds a ring to the part being entered, so it has to run between AddPart and EndPart. The points
// turn about their own origin and then move by (300, 300). AddLine takes a start and an extent,
// not an end point, and the modulo joins the last point to the first.
void Outline(const std::vector<std::pair<double, double>>& pts, double turn = 0) {
    const double c = std::cos(turn), s = std::sin(turn);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto& [ax0, ay0] = pts[i];
        const auto& [bx0, by0] = pts[(i + 1) % pts.size()];
        const double ax = 300 + ax0 * c - ay0 * s, ay = 300 + ax0 * s + ay0 * c;
        const double bx = 300 + bx0 * c - by0 * s, by = 300 + bx0 * s + by0 * c;
        AddLine(ax, ay, bx - ax, by - ay, 1);
    }
}

// A test enters its parts with Part, calls Prepare once after the last of them, and then looks the
// types up with Named.
class ShapeGroups : public tsltest::CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        AddStockSheet(5, 1500, 3000, 1, kNoGrain);
    }
    // The outline callback runs while the part is open, so its edges belong to this part. Without
    // an angle list the part turns freely, which the first test sees as angleMode 8; a list such
    // as {0, pi} gives another mode.
    void Part(const char* name, std::function<void()> outline, int32_t angles = 0, const double* list = nullptr) {
        AddPart(name, 5, 0, angles, list, 0, 1, kNoGrain, 0);
        outline();
        EndPart();
    }
    void Prepare() {
        ASSERT_EQ(tsltest::ErrorOf([] {
                      ApplySettings();
                      PrepareNestInput();
                      InitSingleShapes(Engine().runPartList);
                  }),
                  -1);
        // One shape class and size class for all, so only the outlines decide.
        for (PartRef* r = Engine().runPartList; r; r = r->next) {
            r->partType->orderKey1 = 3;
            r->partType->orderKey2 = 1;
        }
    }
    // Gives null for an unknown name, hence the assertion on the pointers before their first use.
    static PartType* Named(const char* name) {
        for (PartRef* r = Engine().runPartList; r; r = r->next)
            if (std::string(r->partType->name) == name) return r->partType;
        return nullptr;
    }
    tsltest::TempJob job;
};

const std::vector<std::pair<double, double>> kRect = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};

// The member's outline turned by its offset about its centroid and moved
// onto the group's centroid lies inside the group outline.
double OutsideGroupOutline(const PartType* pt) {
    // Works on a copy so that the part keeps its own outline. The turn is about the part's
    // centroid, which therefore stays in place, and the move after it is simply the difference of
    // the two centroids.
    NestPolygon* c = CopyPolygon(pt->outline);
    PolyVertex* own = PolygonCentroid(pt->outline);
    RotatePolygonXY(c, own->x, own->y, pt->groupAngleOffset);
    MovePolygon(c, pt->groupVertex->x - own->x, pt->groupVertex->y - own->y);
    FreeVertices(own, 1);
    std::vector<BPoly> out;
    // Member less group, in this order: a group outline larger than the member costs nothing here,
    // and a fully covered member gives 0.
    bg::difference(ToBoost(c), ToBoost(pt->groupOutline), out);
    FreePolygonList(c);
    double a = 0;
    for (const auto& q : out) a += bg::area(q);
    return a;
}

// The triangle has the area of the rectangle, 100 * 100 / 2 = 100 * 50 = 5000, so area alone
// cannot keep it out of the group. FIXED has the very outline of R1 and differs only in its angle
// list.
TEST_F(ShapeGroups, CongruentFreePartsShareOneCoveringOutline) {
    const double angles[] = {0, M_PI};
    Part("R1", [] { Outline(kRect); });
    Part("R2", [] { Outline(kRect); });
    Part("R37", [] { Outline(kRect, 37 * M_PI / 180); });
    Part("TRI", [] { Outline({{0, 0}, {100, 0}, {0, 100}}); });
    Part("FIXED", [] { Outline(kRect); }, 2, angles);
    Prepare();
    PartType* r1 = Named("R1");
    PartType* r2 = Named("R2");
    PartType* r37 = Named("R37");
    PartType* tri = Named("TRI");
    PartType* fixed = Named("FIXED");
    ASSERT_TRUE(r1 && r2 && r37 && tri && fixed);
    ASSERT_EQ(r1->angleMode, 8);
    ASSERT_NE(fixed->angleMode, 8);
    std::vector<double> reference;
    // Taken before the grouping, because AssignShapeGroups adds the group offset to
    // referenceAngle; the last check compares against these values.
    for (PartType* p : {r1, r2, r37}) reference.push_back(p->referenceAngle);
    AssignShapeGroups(Engine().runPartList);
    EXPECT_EQ(r1->groupNumber, r2->groupNumber);
    EXPECT_EQ(r1->groupNumber, r37->groupNumber);
    EXPECT_NE(tri->groupNumber, r1->groupNumber) << "same area, another shape";
    EXPECT_NE(fixed->groupNumber, r1->groupNumber) << "restricted angles";
    EXPECT_NE(fixed->groupNumber, tri->groupNumber);
    EXPECT_GT(fixed->groupNumber, 0);
    // Equal rectangles turn onto each other by quarter turns.
    const double q = std::fmod(r2->groupAngleOffset + 4 * M_PI, M_PI / 2);
    // Rounding can leave the remainder just above 0 or just below a quarter turn, so both ends
    // count as a multiple. The 4 pi added before keeps a negative offset from giving a negative
    // remainder.
    EXPECT_TRUE(q < 1e-9 || M_PI / 2 - q < 1e-9) << r2->groupAngleOffset;
    for (const PartType* p : {r1, r2, r37, tri}) {
        SCOPED_TRACE(p->name);
        EXPECT_LT(OutsideGroupOutline(p), 0.02 * 5000);
    }
    // One outline for the group, hardly larger than one rectangle.
    EXPECT_LT(std::fabs(PolygonSignedArea2(r37->groupOutline)) / 2, 1.1 * 5000);
    EXPECT_NEAR(r1->groupVertex->x, r37->groupVertex->x, 1e-9);
    // The turned copy turns back by its 37 degrees, give or take the half
    // degree of the search and quarter turns.
    const double back = std::fmod(r37->groupAngleOffset + 37 * M_PI / 180 + 4 * M_PI, M_PI / 2);
    // An offset of -37 degrees gives 0 here, and 53 degrees gives 90, again a multiple. The limit
    // of 0.01 rad is about 0.57 degrees, just above the half degree of the search.
    EXPECT_LT(std::min(back, M_PI / 2 - back), 0.01) << r37->groupAngleOffset;
    int i = 0;
    for (PartType* p : {r1, r2, r37}) EXPECT_NEAR(p->referenceAngle, reference[i++] + p->groupAngleOffset, 1e-12);
}

TEST_F(ShapeGroups, SimilarityNeedsCloseAreasAndCover) {
    NestPolygon* rect = PolyOf(kRect);
    NestPolygon* small = PolyOf({{0, 0}, {80, 0}, {80, 50}, {0, 50}});
    NestPolygon* same = PolyOf({{0, 0}, {50, 0}, {50, 100}, {0, 100}});
    struct Case {
        const char* what;
        NestPolygon* other;
        int similar;
    } cases[] = {{"area ratio 0.8", small, 0}, {"the same rectangle standing", same, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolyVertex* ca = PolygonCentroid(rect);
        PolyVertex* cb = PolygonCentroid(c.other);
        double angle = -1;
        EXPECT_EQ(ShapeSimilarity(rect, c.other, ca, cb, &angle), c.similar);
        if (c.similar) {
            // The union's area proves the angle found: with the quarter turn the two rectangles
            // coincide at 5000, while left crossed about a common centroid they would cover 5000 +
            // 5000 - 2500 = 7500.
            NestPolygon* u = ShapeUnionAt(rect, c.other, ca, cb, angle);
            ASSERT_NE(u, nullptr);
            EXPECT_NEAR(u->area, 5000, 50);
            FreePolygonList(u);
        }
        FreeVertices(ca, 1);
        FreeVertices(cb, 1);
    }
    for (NestPolygon* p : {rect, small, same}) FreePolygonList(p);
}

// The result is the vertex at which the longest edge starts. In the second case the edges from (0,
// 0) and (40, 20) are both 40 long, with midpoints at heights 0 and 20, so (0, 0) wins.
TEST_F(ShapeGroups, LongestEdgeTies) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> pts;
        double x, y;
    } cases[] = {
        {"clearly longest", {{0, 0}, {10, 0}, {10, 30}, {0, 5}}, 10, 0},
        {"equal: the lower midpoint", {{0, 20}, {0, 0}, {40, 0}, {40, 20}}, 0, 0},
        {"equal height: further left", {{0, 0}, {10, 0}, {10, 20}, {0, 20}}, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NestPolygon* p = PolyOf(c.pts);
        const PolyVertex* v = LongestEdgeOf(p);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->x, c.x);
        EXPECT_EQ(v->y, c.y);
        FreePolygonList(p);
    }
}

TEST_F(ShapeGroups, ShallowNotchesAreFilledDeepOnesKept) {
    auto square = [](double notch, bool few) {
        std::vector<std::pair<double, double>> v = {{0, 0}, {25, 0}, {50, 0}, {75, 0}, {100, 0}, {100, 50},
                                                    {100, 100}, {75, 100}, {50, notch}, {25, 100}, {0, 100},
                                                    {0, 50}};
        // Takes out (25, 0) and (50, 0), which lie on the bottom edge: the shape stays the same
        // but has 10 vertices in place of 12.
        if (few) v.erase(v.begin() + 1, v.begin() + 3);
        return v;
    };
    struct Case {
        const char* what;
        double notch;
        bool few;
        int32_t count;
        double area;
    } cases[] = {
        {"a dent of 1 goes", 99, false, 4, 10000},
        {"a notch of 50 stays", 50, false, 7, 10000 - 1250},
        {"under 11 vertices nothing is filled", 99, true, 7, 10000 - 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NestPolygon* p = PolyOf(square(c.notch, c.few));
        // The result is 1 in all three cases, so it does not tell whether a notch was filled.
        // Vertices on a straight edge go even where the notch stays: 12 less 5 such points leaves
        // 7, and 10 less 3 leaves 7 as well.
        EXPECT_EQ(FillShallowNotches(p), 1);
        EXPECT_EQ(p->count, c.count);
        ComputePolygonArea(p);
        EXPECT_NEAR(p->area, c.area, 1e-6);
        FreePolygonList(p);
    }
}

}  // namespace
