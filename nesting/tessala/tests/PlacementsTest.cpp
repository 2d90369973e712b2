// Placement composition, ordered inserts with their tie rules, the folding
// of placements into grids, the stock-sheet order and the angle helpers.
#include "nesting/tessala/engine/Placements.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "nesting/tessala/tests/EngineTestSupport.h"

using namespace tsl;

namespace {

class PlacementsTest : public tsltest::CleanEngine {};

NestPlacement* Make(double x, double y, double angle = 0, int32_t mirrored = 0) {
    NestPlacement* p = NewPlacement();
    p->x = x;
    p->y = y;
    p->angle = angle;
    p->mirrored = mirrored;
    return p;
}

NestPlacement* List(const std::vector<NestPlacement*>& items) {
    NestPlacement* head = nullptr;
    for (NestPlacement* p : items) head = AppendPlacement(head, p);
    return head;
}

int Count(const NestPlacement* p) {
    int n = 0;
    for (; p; p = p->next) ++n;
    return n;
}

TEST_F(PlacementsTest, ComposeTurnsAboutTheShapeAndMoves) {
    NestPlacement* p = Make(1, 0);
    NestPlacement* q = Make(10, 20, M_PI / 2);
    ComposePlacement(p, q, 0, 0, 0, 0);
    EXPECT_NEAR(p->x, 10, 1e-12);
    EXPECT_NEAR(p->y, 21, 1e-12);
    EXPECT_NEAR(p->angle, M_PI / 2, 1e-12);
    // The same composition stored into Q; the mirror mark carries over.
    NestPlacement* p2 = Make(1, 0, 0, 1);
    NestPlacement* q2 = Make(10, 20, M_PI / 2);
    ComposePlacementInto(p2, q2, 0, 0, 0, 0);
    EXPECT_NEAR(q2->x, 10, 1e-12);
    EXPECT_NEAR(q2->y, 21, 1e-12);
    EXPECT_EQ(q2->mirrored, 1);
    // With reference points the part turns about E.
    NestPlacement* p3 = Make(0, 0);
    NestPlacement* q3 = Make(0, 0, M_PI);
    ComposePlacement(p3, q3, 3, 0, 1, 0);
    EXPECT_NEAR(p3->x, -4, 1e-12);  // A (3,0) turns about E (1,0) to (-1,0): 4 to the left
    EXPECT_NEAR(p3->y, 0, 1e-12);
}

TEST_F(PlacementsTest, SortedInsertKeepsEqualsInInsertionOrder) {
    NestPlacement* list = nullptr;
    NestPlacement* a = Make(5, 0);
    NestPlacement* b = Make(5.0001, 1);      // x ties with a (within 0.0002), y larger
    NestPlacement* c = Make(5.00005, 0.00005);  // equal to a on every key
    NestPlacement* d = Make(0, 9, 0, 1);     // mirrored go last
    NestPlacement* e = Make(9, 9, 0.0000005);  // angle ties with 0
    for (NestPlacement* p : {d, b, a, c, e}) InsertPlacementSorted(list, p);
    std::vector<NestPlacement*> order;
    for (NestPlacement* p = list; p; p = p->next) order.push_back(p);
    EXPECT_EQ(order, (std::vector<NestPlacement*>{a, c, b, e, d}));
}

TEST_F(PlacementsTest, NinePlacementsFoldIntoOneGrid) {
    std::vector<NestPlacement*> items;
    for (double x : {10.0, 0.0, 5.0})
        for (double y : {14.0, 0.0, 7.0}) items.push_back(Make(x, y));
    NestPlacement* list = List(items);
    PlacementGrid* grids = BuildPlacementGrids(list);
    ASSERT_NE(grids, nullptr);
    EXPECT_EQ(grids->next, nullptr);
    EXPECT_EQ(grids->countX, 3);
    EXPECT_EQ(grids->countY, 3);
    EXPECT_NEAR(grids->stepX, 5, 1e-12);
    EXPECT_NEAR(grids->stepY, 7, 1e-12);
    EXPECT_EQ(Count(list), 9) << "the input list is untouched";

    NestPlacement* border = PatternPlacements(list);
    EXPECT_EQ(Count(border), 8);
    for (const NestPlacement* p = border; p; p = p->next)
        EXPECT_FALSE(std::fabs(p->x - 5) < 1e-9 && std::fabs(p->y - 7) < 1e-9);
}

TEST_F(PlacementsTest, RowTolerance) {
    struct Case {
        double dy;
        int rows;
    };
    for (const Case c : {Case{0.0002, 1}, Case{0.00021, 2}}) {
        SCOPED_TRACE(c.dy);
        NestPlacement* list = List({Make(0, 0), Make(5, c.dy)});
        int grids = 0;
        for (PlacementGrid* g = BuildPlacementGrids(list); g; g = g->next) ++grids;
        EXPECT_EQ(grids, c.rows);
    }
}

// A placement joins a row by its distance from the row's last placement,
// and a row a stack by its distance from the stack's last row, so steps
// that drift by less than the tie keep one row or stack, also when the
// drift adds up over the whole of it; the step read back is then the mean
// one, and each copy stays within 0.0005 of where the grid puts it.
TEST_F(PlacementsTest, StepsAreMeasuredFromTheLastPlacementOrRow) {
    struct Case {
        bool stack;  // the coordinates are the y of rows of two 5 apart
        std::vector<double> at;
        std::vector<int> copies;  // copies per grid, in x order
    } cases[] = {
        {false, {0, 5, 10.00015, 15.0003, 20.00045}, {5}},
        {false, {0, 5, 10.00015, 15.00045}, {3, 1}},  // the last step is 5.0003: too far
        {false, {0, 5, 10, 15.0001, 20.0002}, {5}},
        {false, {0, 5, 10.00015, 15.0003, 20.00045, 25.0006}, {6}},
        {false, {0, 5, 10.0002, 15.0004, 20.0006, 25.0008, 30.001, 35.0012}, {8}},
        {false, {0, 5.0001, 10, 15.0001, 20, 25.0001}, {6}},  // steps that go to and fro
        {true, {0, 7, 14.00015, 21.0003, 28.00045, 35.0006}, {12}},
        {true, {0, 7, 14.0002, 21.0004, 28.0006, 35.0008, 42.001, 49.0012}, {16}},
        {true, {0, 7, 14.00015, 21.00045}, {6, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stack ? "stack " : "row ") << c.at.back());
        std::vector<NestPlacement*> items;
        std::vector<std::pair<double, double>> placed;
        for (double v : c.at) {
            if (c.stack) {
                placed.push_back({0, v});
                placed.push_back({5, v});
            } else {
                placed.push_back({v, 0});
            }
        }
        for (const auto& [x, y] : placed) items.push_back(Make(x, y));
        std::vector<int> copies;
        std::vector<std::pair<double, double>> read;
        for (PlacementGrid* g = BuildPlacementGrids(List(items)); g; g = g->next) {
            copies.push_back(g->countX * g->countY);
            for (int j = 0; j < g->countY; ++j)
                for (int i = 0; i < g->countX; ++i) read.push_back({g->x + i * g->stepX, g->y + j * g->stepY});
        }
        EXPECT_EQ(copies, c.copies);
        ASSERT_EQ(read.size(), placed.size());
        std::sort(read.begin(), read.end(), [](const auto& a, const auto& b) {
            return a.second < b.second - 0.01 || (std::fabs(a.second - b.second) <= 0.01 && a.first < b.first);
        });
        for (std::size_t k = 0; k < placed.size(); ++k) {
            EXPECT_NEAR(read[k].first, placed[k].first, 0.0005) << k;
            EXPECT_NEAR(read[k].second, placed[k].second, 0.0005) << k;
        }
    }
}

// A stack of shirts whose lower rows had been pressed 0.0013 down
// was folded into one grid of the first step, so the host read its top row
// 0.0017 off and two parts closer than the spacing. Every copy a grid
// stands for must stay where it was placed, whatever the steps drift.
TEST_F(PlacementsTest, AGridStandsForEveryPlacementWhereItLies) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> at;
    };
    std::vector<Case> cases(3);
    cases[0].what = "stack: pressed rows below, rows at the plain pitch above";
    for (int k = 0; k < 16; ++k) cases[0].at.push_back({0, k < 7 ? 0.0002 + k * 105.0002 : 0.0015 + k * 105});
    cases[1].what = "row whose every step is 0.00015 long";
    for (int k = 0; k < 12; ++k) cases[1].at.push_back({k * 5.00015, 0});
    cases[2].what = "rows of 20 whose steps differ by 0.00015";
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 20; ++k) cases[2].at.push_back({k * (j == 1 ? 5.00015 : 5.0), j * 7.0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<NestPlacement*> items;
        for (const auto& [x, y] : c.at) items.push_back(Make(x, y));
        std::vector<std::pair<double, double>> read;
        for (PlacementGrid* g = BuildPlacementGrids(List(items)); g; g = g->next)
            for (int i = 0; i < g->countX; ++i)
                for (int j = 0; j < g->countY; ++j) read.push_back({g->x + i * g->stepX, g->y + j * g->stepY});
        ASSERT_EQ(read.size(), c.at.size());
        // Each placement has a copy of the grids within the drift allowed
        // (0.0005 along a row or stack, the 0.0002 tie across it).
        std::vector<bool> used(read.size(), false);
        for (const auto& [x, y] : c.at) {
            std::size_t best = read.size();
            double off = 1e9;
            for (std::size_t k = 0; k < read.size(); ++k) {
                const double d = std::fmax(std::fabs(read[k].first - x), std::fabs(read[k].second - y));
                if (!used[k] && d < off) {
                    off = d;
                    best = k;
                }
            }
            ASSERT_LT(best, read.size());
            used[best] = true;
            EXPECT_LT(off, 0.00071) << x << ", " << y;
        }
    }
}

TEST_F(PlacementsTest, DifferentAnglesAndMirrorsNeverShareAGrid) {
    NestPlacement* list = List({Make(0, 0), Make(5, 0), Make(10, 0, 1.0), Make(15, 0, 0, 1)});
    int grids = 0;
    int placements = 0;
    for (PlacementGrid* g = BuildPlacementGrids(list); g; g = g->next) {
        ++grids;
        placements += g->countX * g->countY;
    }
    EXPECT_EQ(grids, 3);
    EXPECT_EQ(placements, 4);
}

TEST_F(PlacementsTest, DupOfNothingIsAnInternalError) {
    EXPECT_EQ(tsltest::ErrorOf([] { DupPlacement(nullptr); }), 652);
}

TEST_F(PlacementsTest, StockSheetsByPriorityThenAreaStable) {
    auto sheet = [](int32_t priority, double x, double y, int32_t qty) {
        StockSheet* s = NewStockSheet();
        s->priority = priority;
        s->usableX = x;
        s->usableY = y;
        s->quantity = qty;
        return s;
    };
    StockSheet* a = sheet(2, 10, 10, 1);
    StockSheet* b = sheet(1, 30, 30, 2);
    StockSheet* c = sheet(1, 20, 20, 3);
    StockSheet* d = sheet(1, 25, 16, 4);  // same area as c, after it in the input
    StockSheet* e = sheet(2, 5, 5, 5);
    a->next = b;
    b->next = c;
    c->next = d;
    d->next = e;
    StockSheet* list = a;
    SortStockSheets(list);
    std::vector<int32_t> order;
    for (StockSheet* s = list; s; s = s->next) order.push_back(s->quantity);
    EXPECT_EQ(order, (std::vector<int32_t>{3, 4, 2, 5, 1}));
}

TEST(AngleHelpers, Cases) {
    EXPECT_EQ(NormalizeAngle(-0.00005), 0.0);
    EXPECT_NEAR(NormalizeAngle(6.2831853071796 + 0.5), 0.5, 1e-12);
    EXPECT_NEAR(NormalizeAngle(-M_PI / 2), 6.2831853071796 - M_PI / 2, 1e-12);
    EXPECT_NEAR(TurnAngle(1, 0.5), 6.2831853071796 - 0.5, 1e-12);
    EXPECT_NEAR(TurnAngle(0.5, 1), 0.5, 1e-12);
    EXPECT_EQ(VectorAngle(0.00005, -0.00005), 0.0);
    EXPECT_NEAR(VectorAngle(-1, 0), 6.2831853071796 - M_PI / 2, 1e-12);
    EXPECT_EQ(VectorAngle(0.00001, 1), 0.0);
    EXPECT_NEAR(VectorAngle(-0.00001, 1), 6.2831853071796 - 0.00001, 1e-9);
}

}  // namespace
