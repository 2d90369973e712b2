// The general placement: its plain geometry against hand-made cases, and
// whole runs of several part types through the exports, every layout judged
// by the independent validator (Boost.Geometry).
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/general/GeneralPlacement.h"
#include "nesting/tessala/general/detail/BottomLeft.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/interface/InputStore.h"
#include "nesting/tessala/interface/Settings.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/nest/LaterNesting.h"
#include "nesting/tessala/nest/SheetNesting.h"
#include "nesting/tessala/nest/SizeLimits.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/general/detail/FlatGeometry.h"
#include "nesting/tessala/general/tests/PolyFixtures.h"
#include "nesting/tessala/interface/Progress.h"
#include "nesting/tessala/nest/tests/LayoutValidator.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsltest;
namespace g = tsl::general;

namespace {

constexpr double kPi = 3.14159265358979323846;

using tsl::general::testing::MakePoly;

// The corners run counterclockwise from the lower left one at (x, y), the same sense as the other
// hand-made outlines here.
g::Poly Square(double x, double y, double s) { return MakePoly({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}); }

// A U open at the top: 30 wide, 30 high, a 10 wide slot 20 deep.
g::Poly Cup() { return MakePoly({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}); }

TEST(FlatGeometry, RelationOfTwoPolygons) {
    struct Case {
        const char* what;
        g::Poly b;
        // The offset moves b while a stays where it is, so "side by side" puts b at x 10 to 20,
        // sharing the edge x = 10 with a. Contact counts as no overlap, yet 0.001 of depth already
        // does.
        double dx, dy;
        bool overlap;
    } cases[] = {
        {"side by side", Square(0, 0, 10), 10, 0, false},
        {"corner to corner", Square(0, 0, 10), 10, 10, false},
        {"apart", Square(0, 0, 10), 11, 3, false},
        {"same place", Square(0, 0, 10), 0, 0, true},
        {"inside", Square(2, 2, 3), 0, 0, true},
        {"crossing", Square(0, 0, 10), 5, 5, true},
        {"barely in", Square(0, 0, 10), 9.999, 0, true},
    };
    const g::Poly a = Square(0, 0, 10);
    for (const Case& c : cases) EXPECT_EQ(g::Overlaps(a, c.b, c.dx, c.dy), c.overlap) << c.what;
    // Concavity: a square in the cup's slot touches it, one across the rim does not fit.
    const g::Poly cup = Cup();
    // The square fills the slot's width exactly, from x 10 to 20, and stands on its floor at y 10,
    // so it touches three edges of the cup at once and still must not count as overlapping.
    EXPECT_FALSE(g::Overlaps(cup, Square(0, 0, 10), 10, 10));
    EXPECT_FALSE(g::Overlaps(cup, Square(0, 0, 10), 10, 20));
    // From x 5 to 15 the square cuts 5 deep into the left arm, which spans x 0 to 10.
    EXPECT_TRUE(g::Overlaps(cup, Square(0, 0, 10), 5, 15));
    // The bar's four corners lie on the cup's outer sides and no corner of the cup lies in the
    // bar, so a test of corners alone would miss this overlap. It shows in the bar's long edges
    // crossing the slot's walls at x 10 and 20.
    EXPECT_TRUE(g::Overlaps(cup, MakePoly({{0, 0}, {30, 0}, {30, 5}, {0, 5}}), 0, 20));
}

// The second polygon starts at the given offset and slides towards the first: down when the last
// argument is false, left when it is true. The result is the way to the first contact, or at least
// kFar when nothing is in the way.
TEST(FlatGeometry, SlideDistancesFollowTheBoundaryIntoPockets) {
    const g::Poly cup = Cup();
    const g::Poly s = Square(0, 0, 10);
    // Down the slot to its floor, not onto the rim.
    EXPECT_NEAR(g::SlideDistance(cup, s, 10, 40, false), 30, 1e-9);
    // Over a rim: it lands on the rim.
    EXPECT_NEAR(g::SlideDistance(cup, s, 15, 40, false), 10, 1e-9);
    // Beside the cup it never meets it; along the side there is no contact
    // that stops it.
    EXPECT_GE(g::SlideDistance(cup, s, 30, 40, false), g::kFar);
    // Here the square already touches the cup's side x = 30 when it starts. Sliding along a shared
    // edge must not be taken for a stop at distance 0, or parts could never move down past a
    // neighbour they touch.
    EXPECT_GE(g::SlideDistance(cup, s, 30, 5, false), g::kFar);
    // Leftward from the right into the cup's side, and up from below.
    EXPECT_NEAR(g::SlideDistance(cup, s, 45, 5, true), 15, 1e-9);
    // The square's top edge starts at -25 + 10 = -15 and meets the cup's bottom at y 0, hence 15.
    EXPECT_NEAR(g::SlideDistanceUp(cup, s, 10, -25, false), 15, 1e-9);
    // A slanted edge: a square above a right triangle's hypotenuse.
    const g::Poly tri = MakePoly({{0, 0}, {20, 0}, {0, 20}});
    // The hypotenuse is x + y = 20. The square's lower left corner, at x 5, meets it first, at y
    // 15, in the middle of an edge and not at a corner of the triangle.
    EXPECT_NEAR(g::SlideDistance(tri, s, 5, 30, false), 30 - 15, 1e-9);
}

// The strip's width runs along x and its used length along y, so the length measures how high the
// parts reach.
TEST(BottomLeft, CopiesGoIntoPocketsAndStayClear) {
    // Two cups and two squares on a strip just wide enough for the cups:
    // the squares only stay low inside the slots.
    g::Problem pr;
    pr.width = 60;
    pr.length = 100;
    auto add = [&](const g::Poly& p, int count) {
        g::TypeInfo t;
        t.area = p.area;
        t.count = count;
        // The index is taken before the orientation is pushed, so it names the entry added a few
        // lines below. The type index works the same way, and pushing first would shift both links
        // by one.
        t.orientations.push_back(static_cast<int>(pr.orientations.size()));
        g::Orientation o;
        o.type = static_cast<int>(pr.types.size());
        o.poly = p;
        pr.orientations.push_back(o);
        pr.types.push_back(t);
    };
    add(Cup(), 2);
    add(Square(0, 0, 10), 2);
    std::atomic<bool> stop{false};
    const g::Trial t = g::RunTrial(pr, g::BaseGenome(pr), stop);
    ASSERT_TRUE(t.complete);
    ASSERT_EQ(t.placed.size(), 4u);
    // The two cups take the whole width of 60 and reach y 30. A square resting on a rim would
    // raise the length to 40, so 30 proves that both squares went into slots.
    EXPECT_NEAR(t.usedLength, 30, 1e-9);
    for (std::size_t i = 0; i < t.placed.size(); ++i)
        for (std::size_t j = i + 1; j < t.placed.size(); ++j) {
            // One part of the pair is moved to its place and the other is passed with its place as
            // an offset, the two equivalent ways of saying where a polygon lies.
            const g::Poly a = g::Translated(pr.orientations[t.placed[i].orientation].poly, t.placed[i].x, t.placed[i].y);
            const auto& q = t.placed[j];
            EXPECT_FALSE(g::Overlaps(a, pr.orientations[q.orientation].poly, q.x, q.y)) << i << " " << j;
        }
}

TEST(PlacementSearch, RectanglesCutFromAStripGoBackToItsLength) {
    // Sixteen rectangles cut from a 10 x 20 strip, free to turn a quarter:
    // the base order leaves them 21 long, and layouts one unit apart of the
    // same placed area look alike to the search until it works in a strip
    // shorter than its best.
    const double sizes[][2] = {{2, 1}, {2, 2}, {1, 2}, {1, 2}, {4, 5}, {3, 5}, {1, 4}, {1, 1},
                               {4, 7}, {6, 7}, {2, 4}, {8, 4}, {1, 4}, {7, 4}, {2, 2}, {2, 2}};
    g::Problem pr;
    pr.width = 10;
    pr.length = 100;
    double area = 0;
    for (const auto& s : sizes) {
        g::TypeInfo t;
        t.count = 1;
        // Both ways round become orientations of one type with a count of 1, so the placer may
        // choose either but lays the rectangle once. The area is set twice to the same value.
        for (const g::Poly& p : {MakePoly({{0, 0}, {s[0], 0}, {s[0], s[1]}, {0, s[1]}}),
                                 MakePoly({{0, 0}, {s[1], 0}, {s[1], s[0]}, {0, s[0]}})}) {
            g::Orientation o;
            o.type = static_cast<int>(pr.types.size());
            o.poly = p;
            t.area = p.area;
            t.orientations.push_back(static_cast<int>(pr.orientations.size()));
            pr.orientations.push_back(o);
        }
        area += t.area;
        pr.types.push_back(t);
    }
    // An area of 200 on a width of 10 makes 20 the shortest possible length, one that leaves no
    // gap anywhere. A slip in the table of sizes would make the goal below unreachable or too
    // easy, so it is checked first.
    ASSERT_DOUBLE_EQ(area, 200);
    std::atomic<bool> stop{false};
    // This pins the starting point: at 21 the base order wastes 10 units of area. Were it to reach
    // 20 by itself, the search below would have nothing to prove.
    EXPECT_NEAR(g::RunTrial(pr, g::BaseGenome(pr), stop).usedLength, 21, 1e-9);
    // Several seeds are tried so that the result does not hang on one lucky sequence of trials.
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        g::SearchLimits lim;
        lim.trials = 40;
        lim.seed = seed;
        const g::SearchOutcome out = g::Search(pr, lim, {});
        // The layout is indexed and measured below, and a short length means nothing if a
        // rectangle was left out, so the count is asserted before the length.
        ASSERT_EQ(out.best.placed.size(), 16u) << seed;
        EXPECT_NEAR(out.best.usedLength, 20, 1e-9) << seed;
        EXPECT_LE(out.trials, 40) << seed;
        for (std::size_t i = 0; i < out.best.placed.size(); ++i) {
            const g::Placed& a = out.best.placed[i];
            const g::Poly pa = g::Translated(pr.orientations[a.orientation].poly, a.x, a.y);
            EXPECT_TRUE(pa.minX >= -1e-9 && pa.maxX <= 10 + 1e-9 && pa.minY >= -1e-9) << seed << " " << i;
            for (std::size_t j = i + 1; j < out.best.placed.size(); ++j) {
                const g::Placed& b = out.best.placed[j];
                EXPECT_FALSE(g::Overlaps(pa, pr.orientations[b.orientation].poly, b.x, b.y)) << seed << " " << i << " " << j;
            }
        }
    }
}

TEST(LayoutJudge, ACornerOnASlantedEdgeIsContactNotOverlap) {
    // Two ESICUP pieces as a run laid them: the pentagon's corner lies on the
    // other's slanted edge (a few millionths off). Boost.Geometry reports the
    // whole pentagon as their intersection there; the judge must see contact.
    TestPart pent, wing;
    pent.name = "P5";
    pent.outline = {{0, 252}, {0, 75}, {150, 0}, {148, 175}};
    wing.name = "P7";
    wing.outline = {{0, 232}, {827, 0},  {894, 20},  {975, 258}, {1097, 260}, {1003, 500}, {884, 463},
                    {845, 453}, {761, 490}, {732, 547}, {694, 544}, {616, 477}, {539, 414}, {0, 426}};
    pent.quantity = wing.quantity = 1;
    const std::vector<TestPart> parts = {pent, wing};
    struct Case {
        const char* what;
        double dx, dy;
        bool overlap;
    } cases[] = {
        {"as laid", 0, 0, false},
        {"apart", 1, 0, false},
        {"one unit in", -1, 0, true},
        {"pushed down into the edge", 0, -3, true},
    };
    for (const Case& c : cases) {
        Layout l;
        l.repeat = 1;
        // The sheet is wide and high enough for each case, the highest corner lying near y 2543,
        // so a complaint can come from the two parts and not from the sheet's edge.
        l.width = 3000;
        l.height = 2550;
        // The corner in question is (0, 252): turned a quarter about the origin it becomes (-252,
        // 0), and shifted it lands at about (1003.754, 2392.922). The wing's edge from (1097, 260)
        // to (1003, 500), raised by 1894.848, passes through that point. The edge falls away to
        // the right, so moving the part left or down drives the corner into the wing, and moving
        // it right frees it.
        l.parts = {{"P5", 1255.7543470000001 + c.dx, 2392.922497 + c.dy, kPi / 2, false},
                   {"P7", 0, 1894.8484900000001, 0, false}};
        l.reported = {{"P5", 1}, {"P7", 1}};
        // CheckLayout returns an empty text for a layout it accepts and the reason otherwise, so a
        // text that is not empty stands for an overlap here.
        const std::string why = CheckLayout(l, parts, JobSheet{});
        EXPECT_EQ(!why.empty(), c.overlap) << c.what << ": " << why;
    }
}

// ---- Placement into a region polygon -------------------------------------------------

class RegionPlacement : public tsltest::CleanEngine {
protected:
    // The base class sets up first, then the worker is given this test's own folders. A fatal
    // failure here keeps the test body from running on an engine that did not start.
    void SetUp() override {
        CleanEngine::SetUp();
        ASSERT_EQ(tsltest::ErrorOf([&] { tsl::InitNestWorker(job.SysText(), job.WorkText()); }), -1);
    }
    // Being a member, the folders last as long as the test that uses them, and every test gets its
    // own, since GoogleTest builds a new fixture object per test.
    tsltest::TempJob job;
};

TEST_F(RegionPlacement, PartsStayInsideAnLShapedArea) {
    // 20 squares of 50 offered to an L of 200 x 200 less its upper right
    // 100 x 100: three quarters of the box, room for 12.
    tsl::AddStockSheet(1, 1000, 1000, 1, tsl::kNoGrain);
    tsl::AddPart("SQ", 20, 0, 0, nullptr, 0, 1, tsl::kNoGrain, 0);
    const double sq[4][2] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
    // AddLine takes a start point and the vector to the end, not the end point itself. The index
    // modulo 4 leads the last edge back to the first corner and closes the outline.
    for (int i = 0; i < 4; ++i)
        tsl::AddLine(sq[i][0], sq[i][1], sq[(i + 1) % 4][0] - sq[i][0], sq[(i + 1) % 4][1] - sq[i][1], 1);
    tsl::EndPart();
    ASSERT_EQ(tsltest::ErrorOf([] {
                  tsl::ApplySettings();
                  tsl::PrepareNestInput();
                  tsl::InitSingleShapes(tsl::Engine().runPartList);
              }),
              -1);
    tsl::PartType* pt = tsl::Engine().runPartList->partType;
    // Kept because placing parts lowers quantityLeft on the shared part type; the drop must match
    // the number of squares found in the items.
    const int before = pt->quantityLeft;
    // Clockwise, as a free area is kept, and away from the origin.
    const double l[6][2] = {{300, 100}, {300, 300}, {400, 300}, {400, 200}, {500, 200}, {500, 100}};
    tsl::NestPolygon* area = tsl::NewPolygon();
    for (const auto& c : l) {
        tsl::PolyVertex* v = tsl::NewVertex();
        v->x = c[0];
        v->y = c[1];
        tsl::AppendVertex(area, v);
    }
    // The count is set by hand and must agree with the vertices appended, because walks round a
    // polygon are bounded by it, as in the loops further down.
    area->count = 6;
    tsl::SheetNest* nest = tsl::PlaceListInPolygon(tsl::Engine().runPartList, area);
    ASSERT_NE(nest, nullptr);
    const int placed = tsl::CountPlacedParts(nest->items);
    // The L has 40000 - 10000 = 30000 units of area and a square 2500, so 12 fill it without a
    // gap. With 20 offered, it is the area and not the supply that ends the placement.
    EXPECT_EQ(placed, 12);
    EXPECT_EQ(pt->quantityLeft, before - placed);
    // The same L again, but counterclockwise like the other hand-made outlines.
    const g::Poly inside = MakePoly({{300, 100}, {500, 100}, {500, 200}, {400, 200}, {400, 300}, {300, 300}});
    std::vector<g::Poly> outlines;
    // Reading the first member and the first placement is enough while an item holds one square.
    // The sheet test below walks the whole nesting of items, members and placements.
    for (const tsl::PlacedItem* it = nest->items; it; it = it->next) {
        tsl::NestPolygon* c = tsl::PlaceMemberInItem(pt, pt->outline, it->shape->members->placements, it->shape,
                                                     it->placements);
        std::vector<g::Pt> v;
        const tsl::PolyVertex* p = c->head;
        for (int i = 0; i < c->count; ++i, p = p->next) v.push_back({p->x, p->y});
        // The corners have been copied into v, so the list can go; it is freed once per item.
        tsl::FreePolygonList(c);
        outlines.push_back(MakePoly(v));
    }
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        for (const g::Pt& q : outlines[i].v) {
            EXPECT_GE(q.x, 300 - 1e-6);
            EXPECT_LE(q.x, 500 + 1e-6);
            EXPECT_GE(q.y, 100 - 1e-6);
            EXPECT_LE(q.y, 300 + 1e-6);
            // Checking corners is enough to keep whole squares out of the notch. They lie square
            // to the axes, so if any point of one is beyond both x 400 and y 200, its upper right
            // corner is too.
            EXPECT_FALSE(q.x > 400 + 1e-6 && q.y > 200 + 1e-6) << "in the cut-away corner";
        }
        EXPECT_TRUE(g::Overlaps(inside, outlines[i], 0, 0)) << "lies on the L";
        for (std::size_t j = i + 1; j < outlines.size(); ++j)
            EXPECT_FALSE(g::Overlaps(outlines[i], outlines[j], 0, 0)) << i << " " << j;
    }
    // An area smaller than a part takes nothing.
    tsl::NestPolygon* tiny = tsl::NewPolygon();
    // The first pair names the element type, which the bare braces after it cannot do by
    // themselves. The corners run clockwise again, and 40 on a side is less than the square's 50.
    for (const auto& c : {std::pair{0.0, 0.0}, {0.0, 40.0}, {40.0, 40.0}, {40.0, 0.0}}) {
        tsl::PolyVertex* v = tsl::NewVertex();
        v->x = c.first;
        v->y = c.second;
        tsl::AppendVertex(tiny, v);
    }
    tiny->count = 4;
    // Nothing fits, so the result is a null pointer and not an empty nest, and there is nothing to
    // free for it.
    EXPECT_EQ(tsl::PlaceListInPolygon(tsl::Engine().runPartList, tiny), nullptr);
    tsl::FreeSheetNestList(nest);
    tsl::FreePolygonList(area);
    tsl::FreePolygonList(tiny);
}

TEST_F(RegionPlacement, SheetEndsWithTheRemainderAndTheFreeAreaNesting) {
    // The placer is given the plates only; the squares of the run reach the
    // sheet through the free-area nesting that ends the fill, and the free
    // area is used up.
    tsl::AddStockSheet(1, 500, 1000, 1, tsl::kNoGrain);
    // The list of angles holds the single angle 0, so these rectangles stay as drawn, and the four
    // lines follow one another head to tail round the outline.
    auto rect = [](const char* name, int qty, double w, double h) {
        const double zero = 0;
        tsl::AddPart(name, qty, 0, 1, &zero, 0, 1, tsl::kNoGrain, 0);
        tsl::AddLine(0, 0, w, 0, 1);
        tsl::AddLine(w, 0, 0, h, 1);
        tsl::AddLine(w, h, -w, 0, 1);
        tsl::AddLine(0, h, 0, -h, 1);
        tsl::EndPart();
    };
    rect("PLATE", 4, 300, 200);
    rect("SQ", 10, 60, 60);
    tsl::EngineState& e = tsl::Engine();
    ASSERT_EQ(tsltest::ErrorOf([&] {
                  tsl::ApplySettings();
                  tsl::PrepareNestInput();
                  tsl::InitSingleShapes(e.runPartList);
                  tsl::ComputeSizeLimits(e.runPartList);
                  tsl::SaveRestoreState(0, e.runPartList);
              }),
              -1);
    // A short search: a few trials on one thread.
    tsl::Geo().control.placeTimeLimit = 0;
    tsl::Geo().control.placeTrialLimit = 3;
    tsl::Geo().control.placeThreads = 1;
    tsl::PartRef* plates = nullptr;
    for (tsl::PartRef* r = e.runPartList; r; r = r->next)
        if (std::string(r->partType->name) == "PLATE") {
            // A new list node that shares the part type of the run's list. Quantities live on the
            // type, so what is placed through this short list counts for the run's list as well.
            plates = tsl::NewPartRef();
            plates->partType = r->partType;
        }
    ASSERT_NE(plates, nullptr);
    tsl::StockSheet* sheet = e.stockSheets;
    // The fill reads shared engine state besides its arguments, so the current sheet, the free
    // area, the starting corner and the list of the sheet's parts are put in place before the
    // call. The free area starts as the whole rectangle of the sheet.
    e.currentSheet = sheet;
    e.freeArea = tsl::SheetRectPolygon(sheet);
    tsl::PointNode corner;
    tsl::SheetState().fillStart = &corner;
    tsl::PlaceRun().sheetPartList = plates;
    tsl::SheetNest* nest = tsl::NewSheetNest();
    ASSERT_EQ(tsltest::ErrorOf([&] { tsl::FillSheetWithPartList(plates, sheet, nest); }), -1);
    // The corner is a local of this test, so the shared state must not keep its address once the
    // test returns.
    tsl::SheetState().fillStart = nullptr;
    int perType[2] = {0, 0};
    std::vector<g::Poly> outlines;
    for (const tsl::PlacedItem* it = nest->items; it; it = it->next)
        for (const tsl::NestPlacement* p = it->placements; p; p = p->next)
            for (const tsl::PartEntry* m = it->shape->members; m; m = m->next)
                for (const tsl::NestPlacement* mp = m->placements; mp; mp = mp->next) {
                    // Parts are counted at the innermost level: a shape with two parts in an item
                    // placed three times adds six. Slot 0 counts plates, slot 1 the squares.
                    ++perType[std::string(m->partType->name) == "PLATE" ? 0 : 1];
                    // A part's place combines its placement within the shape with the placement of
                    // the item on the sheet; either one alone would put it in the wrong spot.
                    tsl::NestPolygon* c = tsl::PlaceMemberInItem(m->partType, m->partType->outline, mp, it->shape, p);
                    std::vector<g::Pt> v;
                    const tsl::PolyVertex* q = c->head;
                    for (int i = 0; i < c->count; ++i, q = q->next) {
                        v.push_back({q->x, q->y});
                        EXPECT_GE(q->x, -1e-6);
                        EXPECT_LE(q->x, sheet->usableX + 1e-6);
                        EXPECT_GE(q->y, -1e-6);
                        EXPECT_LE(q->y, sheet->usableY + 1e-6);
                    }
                    tsl::FreePolygonList(c);
                    outlines.push_back(MakePoly(v));
                }
    EXPECT_EQ(perType[0], 4);
    // The squares were not in the list handed to the fill, so finding all ten shows that the
    // free-area nesting drew them from the run's list.
    EXPECT_EQ(perType[1], 10);
    EXPECT_EQ(e.freeArea, nullptr);
    for (std::size_t i = 0; i < outlines.size(); ++i)
        for (std::size_t j = i + 1; j < outlines.size(); ++j)
            EXPECT_FALSE(g::Overlaps(outlines[i], outlines[j], 0, 0)) << i << " " << j;
    tsl::FreeSheetNestList(nest);
    tsl::FreePartRefList(plates);
}

// ---- Whole runs --------------------------------------------------------------------------

struct Job {
    double sheetX = 1000, sheetY = 500;
    int sheets = 10;
    JobSheet sheet;
    std::vector<TestPart> parts;
    std::string placeControl = "0\n0\n1\n1\n";  // time, trials, threads, seed
    int showProgress = 0;
    int partInPart = 0;
};

struct Result {
    // A run that finishes gives -1 and a stopped one 0. The layouts and totals below are filled
    // for -1 and stay empty otherwise.
    int code = 0;
    std::vector<Layout> layouts;
    int nested = 0, required = 0;
};

TestPart Part(const std::string& name, std::vector<std::pair<double, double>> corners, int quantity,
              std::vector<double> angles, int filler = 0) {
    TestPart p;
    p.name = name;
    p.outline = std::move(corners);
    p.quantity = quantity;
    p.angles = std::move(angles);
    p.filler = filler;
    return p;
}

// Everything from the section's header to the end of the file is replaced, so a section standing
// after it would be lost. It has to run before NInitNest is given the folder.
void SetPlaceControl(const TempJob& dirs, const std::string& values) {
    std::string sys = ReadFile(dirs.Sys() / "quill.sys");
    const std::size_t at = sys.find("@PLACE_CONTROL\n");
    ASSERT_NE(at, std::string::npos);
    sys = sys.substr(0, at) + "@PLACE_CONTROL\n" + values;
    WriteFile(dirs.Sys() / "quill.sys", sys);
}

Result RunJob(const Job& job) {
    TempJob dirs;
    Result r;
    SetPlaceControl(dirs, job.placeControl);
    // EXPECT and not ASSERT, because GoogleTest's fatal checks return without a value and this
    // function has to return a Result.
    EXPECT_EQ(NInitNest(dirs.SysText().c_str(), dirs.WorkText().c_str()), -1);
    const JobSheet& s = job.sheet;
    NSetSheetInfo(1, 3, job.partInPart, s.spacing, s.border[0], s.border[1], s.border[2], s.border[3], 1, 0.95, 0);
    // The sheet's y size goes before its x size, the reverse of the order in Job. Swapping them
    // would turn the sheet while the validator still judged it by the borders of the job.
    NAddStockSheet(job.sheets, job.sheetY, job.sheetX, 1, -999);
    for (const TestPart& p : job.parts) {
        NAddPart(p.name.c_str(), p.quantity, p.filler, static_cast<int>(p.angles.size()),
                 p.angles.empty() ? nullptr : p.angles.data(), 0, 1, -999, 0);
        // Outlines and holes are sent as the same kind of closed ring of start points and vectors,
        // told apart by the code alone: 1 for the outline, 0 for a hole.
        auto ring = [](const std::vector<std::pair<double, double>>& c, int code) {
            for (std::size_t i = 0; i < c.size(); ++i) {
                const auto& a = c[i];
                const auto& b = c[(i + 1) % c.size()];
                NAddLine(a.first, a.second, b.first - a.first, b.second - a.second, code);
            }
        };
        ring(p.outline, 1);
        for (const auto& h : p.holes) ring(h, 0);
        NEndPart();
    }
    r.code = NStartNest(nullptr, job.showProgress);
    if (r.code == -1) {
        // The layouts and totals are read before NEndNest closes the run.
        r.layouts = ReadLayouts();
        // Part numbers in the exports start at 1 and run up to and including the total.
        for (int j = 1; j <= NInqTotalPartNoInJob(); ++j) {
            char name[TSL_TEXT_BUFFER_SIZE] = "";
            int nested = 0, required = 0;
            NInqTotalNestedPartNoInJob(j, &nested, &required, name);
            r.nested += nested;
            r.required += required;
        }
    }
    NEndNest();
    return r;
}

int PartsPlaced(const Result& r) {
    int n = 0;
    // A layout cut several times is stored once with its repeat, so five parts repeated twice
    // count as ten.
    for (const Layout& l : r.layouts) n += l.repeat * static_cast<int>(l.parts.size());
    return n;
}

void ExpectValid(const Result& r, const Job& job) {
    ASSERT_FALSE(r.layouts.empty());
    for (std::size_t i = 0; i < r.layouts.size(); ++i)
        EXPECT_EQ(CheckLayout(r.layouts[i], job.parts, job.sheet), "") << "layout " << i + 1;
    // Two independent counts must agree: the parts found in the layouts and the totals the exports
    // report.
    EXPECT_EQ(PartsPlaced(r), r.nested);
}

// Sheet-metal-like parts: a bracket with a notch, a plate, a gusset, an L.
Job MixedJob() {
    Job job;
    job.sheet.spacing = 2;
    // Borders of 10 leave 980 x 480 = 470400 units of the default sheet for 25 parts of 171250
    // together, so a single sheet has ample room.
    for (double& b : job.sheet.border) b = 10;
    job.parts = {
        Part("BRACKET", {{0, 0}, {180, 0}, {180, 60}, {120, 60}, {120, 30}, {60, 30}, {60, 60}, {0, 60}}, 6,
             {0, kPi}),
        Part("PLATE", {{0, 0}, {140, 0}, {140, 90}, {0, 90}}, 5, {0, kPi / 2}),
        Part("GUSSET", {{0, 0}, {100, 0}, {0, 70}}, 8, {0, kPi / 2, kPi, 3 * kPi / 2}),
        Part("ANGLE", {{0, 0}, {120, 0}, {120, 25}, {25, 25}, {25, 80}, {0, 80}}, 6, {0, kPi}),
    };
    return job;
}

TEST(GeneralRun, HolesOfPlacedPartsTakeSmallerPartsWithPartInPart) {
    // The frames may lie turned, so the squares (fixed at 0) cannot be
    // nested into the frames' holes ahead of the sheets; the placer gives
    // the holes of the frames it has placed to the smaller parts instead.
    for (const int pip : {1, 0}) {
        SCOPED_TRACE(pip ? "part-in-part on" : "part-in-part off");
        Job job;
        job.sheetX = 800;
        job.sheetY = 400;
        job.sheets = 4;
        job.partInPart = pip;
        TestPart frame = Part("FRAME", {{0, 0}, {400, 0}, {400, 400}, {0, 400}}, 2, {0, kPi / 2});
        // The hole is 310 on a side and takes three rows of three squares of 100, so the two
        // frames hold exactly the 18 squares of the job. The frames themselves fill an 800 x 400
        // sheet, which leaves no room beside them.
        frame.holes = {{{45, 45}, {355, 45}, {355, 355}, {45, 355}}};
        job.parts = {frame, Part("SQ", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 18, {0})};
        const Result r = RunJob(job);
        EXPECT_EQ(r.code, -1);
        ExpectValid(r, job);
        EXPECT_EQ(r.nested, 20);
        int inside = 0;
        for (const Layout& l : r.layouts) {
            // The frame is taken without its hole for this check. With the hole kept, a square
            // lying in it would be outside the frame's material and never count as within.
            TestPart solid = frame;
            solid.holes.clear();
            for (const PlacedPart& q : l.parts) {
                if (q.name != "SQ") continue;
                const BgPolygon sq = PlacedOutline(job.parts[1], q);
                for (const PlacedPart& f : l.parts)
                    if (f.name == "FRAME" && bg::within(sq, PlacedOutline(solid, f))) {
                        // Counted by the layout's repeat, and the search stops at the first frame
                        // that holds the square so that it is not counted twice.
                        inside += l.repeat;
                        break;
                    }
            }
        }
        EXPECT_EQ(inside, pip ? 18 : 0);
    }
}

TEST(GeneralRun, SeveralPartTypesAreAllPlacedValidly) {
    const Job job = MixedJob();
    const Result r = RunJob(job);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.nested, r.required);
    EXPECT_EQ(r.nested, 25);
    ExpectValid(r, job);
    // Everything fits on one 1000 x 500 sheet.
    ASSERT_EQ(r.layouts.size(), 1u);
    EXPECT_EQ(r.layouts[0].repeat, 1);
}

TEST(GeneralRun, OutlinesAwayFromTheOriginAndTurnedStayClear) {
    // Drawings rarely start at the origin; the placements must carry the
    // parts' own offsets through every quarter turn.
    Job job = MixedJob();
    for (TestPart& p : job.parts) {
        // The bracket's first corner moves from (0, 0) to (137, -53), which a quarter turn about
        // the origin takes to (53, 137). A placement that forgot the offset would shift the part
        // differently at each angle and show up as an overlap or a part off the sheet.
        for (auto& c : p.outline) c.first += 137, c.second -= 53;
        p.angles = {0, kPi / 2, kPi, 3 * kPi / 2};
    }
    const Result r = RunJob(job);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.nested, 25);
    ExpectValid(r, job);
}

TEST(GeneralRun, InterlockingPartsFitOnlyByTheirConcavities) {
    // Two combs whose teeth mesh fill a sheet that holds neither side by
    // side nor one above the other by their boxes.
    Job job;
    job.sheetX = 100;
    job.sheetY = 70;
    job.sheets = 1;
    // Teeth and gaps are both 25 wide, so a half turn brings the teeth of one comb over the gaps
    // of the other. Meshed they stand 20 + 30 + 20 = 70 high, exactly the sheet, while the two
    // boxes stacked would need 100.
    const std::vector<std::pair<double, double>> comb = {{0, 0},   {100, 0}, {100, 20}, {75, 20}, {75, 50},
                                                         {50, 50}, {50, 20}, {25, 20},  {25, 50}, {0, 50}};
    job.parts = {Part("COMB", comb, 2, {0, kPi})};
    const Result r = RunJob(job);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.nested, 2);
    ExpectValid(r, job);
}

TEST(GeneralRun, SameLayoutWhateverTheThreadCount) {
    Job one = MixedJob();
    one.sheetX = 600;
    one.sheetY = 400;
    one.placeControl = "0\n24\n1\n5\n";
    Job many = one;
    // Time, trials and seed are the same as in the first job; the thread count alone goes from 1
    // to 3.
    many.placeControl = "0\n24\n3\n5\n";
    const Result a = RunJob(one), b = RunJob(many);
    ASSERT_EQ(a.layouts.size(), b.layouts.size());
    // One of the two results is enough to validate, since the loop below holds the other to the
    // same parts and places.
    ExpectValid(a, one);
    for (std::size_t i = 0; i < a.layouts.size(); ++i) {
        ASSERT_EQ(a.layouts[i].parts.size(), b.layouts[i].parts.size()) << i;
        for (std::size_t k = 0; k < a.layouts[i].parts.size(); ++k) {
            const PlacedPart& p = a.layouts[i].parts[k];
            const PlacedPart& q = b.layouts[i].parts[k];
            EXPECT_EQ(p.name, q.name);
            EXPECT_NEAR(p.x, q.x, 1e-9);
            EXPECT_NEAR(p.y, q.y, 1e-9);
            EXPECT_NEAR(p.angle, q.angle, 1e-12);
        }
    }
}

// A headless dialog whose stop arrives a while after the run began: by
// then the placement's trials are running (the search has a long budget).
class StoppingDialog : public tsl::ProgressFrontEnd, public tsl::ProgressSink {
public:
    void RunModal(tsl::NestRun& run) override { run.RunHere(*this); }
    void OnTotal(int32_t, int32_t) override { Begin(); }
    void OnPosition(int32_t) override { Begin(); }
    void OnRunFailed() override {}
    void OnRunEnded() override {}
    bool StopArrived() override {
        // The clock must be running before the time is compared. Without this, a first query would
        // measure from a default time point and could report a stop at once.
        Begin();
        return std::chrono::steady_clock::now() - began_ > std::chrono::milliseconds(800);
    }

private:
    void Begin() {
        // The first callback to arrive starts the clock and later ones leave it alone, so the 800
        // ms count from the first sign of the run, whichever callback brings it.
        if (!begun_) began_ = std::chrono::steady_clock::now(), begun_ = true;
    }
    bool begun_ = false;
    std::chrono::steady_clock::time_point began_;
};

TEST(GeneralRun, StopDuringTheTrialsEndsTheRunWithZero) {
    Job job = MixedJob();
    // The time budget of 300 is far longer than the 800 ms until the stop, so the run is still
    // searching on its two threads when the stop arrives.
    job.placeControl = "300\n0\n2\n1\n";
    StoppingDialog dialog;
    tsl::SetProgressFrontEnd(&dialog);
    job.showProgress = 1;
    const Result r = RunJob(job);
    // The front end is held by pointer and the dialog is a local, so it is unhooked before the
    // test ends and later runs do not reach a dead object.
    tsl::SetProgressFrontEnd(nullptr);
    EXPECT_EQ(r.code, 0);
}

}  // namespace
