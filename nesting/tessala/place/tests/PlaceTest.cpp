// The placement search of one part type: the array arithmetic against the
// worked examples, the comparison rules, and whole searches whose layouts an
// independent check (Boost.Geometry) finds free of overlaps and inside the
// sheet, with the quantities booked exactly.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/tests/GeometryTestSupport.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/place/ArrayPlacement.h"
#include "nesting/tessala/place/ArrayTrial.h"
#include "nesting/tessala/place/Candidates.h"
#include "nesting/tessala/place/Lattice.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/RepeatArray.h"
#include "nesting/tessala/place/StripFill.h"
#include "nesting/tessala/place/detail/PitchBound.h"
#include "nesting/tessala/place/detail/PlaceGeometry.h"
#include "nesting/tessala/geometry/SlideSweep.h"

namespace tsltest {
namespace {

using namespace tsl;

class PlaceSearchTest : public CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        ResetPlacementGlobals();
    }
    void TearDown() override {
        ResetPlacementGlobals();
        CleanEngine::TearDown();
    }

    // A part type of the outline (counter-clockwise), with the angles given
    // (none: any angle).
    PartType* Part(const Pts& outline, int32_t quantity, std::vector<double> angles) {
        PartType* pt = NewPartType();
        pt->outline = MakePolygon(outline);
        pt->cutOutline = CopyPolygon(pt->outline);
        pt->spacedOutline = CopyPolygon(pt->outline);
        pt->quantity = pt->quantityLeft = quantity;
        pt->angleMode = angles.empty() ? 8 : 0;
        for (double a : angles) {
            ValueNode* v = NewValueNode();
            v->value = a;
            AppendAngleNode(&pt->angles, v);
        }
        PartRef* ref = NewPartRef();
        ref->partType = pt;
        Engine().allParts = ref;
        PartRef* run = NewPartRef();
        run->partType = pt;
        Engine().runPartList = run;
        PlaceRun().sheetPartList = run;
        MakeSingleShape(pt);
        pt->BoxLike = ShapeFillsBox(pt);
        Geo().limits.smallestPartWidth =
            std::fmin(pt->shapesByKind[0]->box.width, pt->shapesByKind[0]->box.height);
        return pt;
    }

    StockSheet* Sheet(double w, double l) {
        StockSheet* s = NewStockSheet();
        s->width = s->usableX = w;
        s->length = s->usableY = l;
        return s;
    }

    // One sheet of the single-part-type nesting.
    SheetNest* NestSheet(StockSheet* sheet, int32_t criterion = 2) {
        EngineState& e = Engine();
        e.singlePartType = 1;
        e.params.searchStage = criterion;
        InitPlacePasses();
        NextStockNumber();
        SetPlacePass(1);
        ResetPlaceState();
        UsedExtent() = NestBox();
        SheetNest* nest = NewSheetNest();
        PlacePartType(sheet, nest);
        return nest;
    }

    // Every placed outline, as the layouts would write it.
    static std::vector<Pts> Outlines(const SheetNest* nest) {
        std::vector<Pts> out;
        for (const PlacedItem* it = nest->items; it; it = it->next)
            for (const NestPlacement* p = it->placements; p; p = p->next)
                for (const PartEntry* m = it->shape->members; m; m = m->next)
                    for (const NestPlacement* mp = m->placements; mp; mp = mp->next) {
                        NestPolygon* o = PlaceMemberInItem(m->partType, m->partType->outline, mp, it->shape, p);
                        out.push_back(PointsOf(o));
                        FreePolygonList(o);
                    }
        return out;
    }

    // No two outlines overlap and all lie on the sheet.
    static void ExpectValid(const std::vector<Pts>& parts, double w, double l) {
        std::vector<bg::model::box<BPoint>> boxes;
        for (const Pts& p : parts) {
            bg::model::box<BPoint> b;
            bg::envelope(ToBoost(p), b);
            EXPECT_GE(b.min_corner().x(), -1e-4);
            EXPECT_GE(b.min_corner().y(), -1e-4);
            EXPECT_LE(b.max_corner().x(), w + 1e-4);
            EXPECT_LE(b.max_corner().y(), l + 1e-4);
            boxes.push_back(b);
        }
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j) {
                if (!bg::intersects(boxes[i], boxes[j])) continue;
                EXPECT_LT(OverlapArea(parts[i], parts[j]), 1e-3) << "parts " << i << " and " << j;
            }
    }
};

// ---- Array geometry -----------------------------------------------------------------

TEST_F(PlaceSearchTest, ExpandPlacementGridFollowsTheLinesAndTheirPartialLine) {
    struct Case {
        int direction, rows, columns, partialRows, partialColumns;
        std::vector<std::pair<double, double>> expected;
    };
    const std::vector<Case> cases = {
        {2, 3, 2, 2, 1, {{0, 0}, {0, 10}, {0, 20}, {5, 0}, {5, 10}, {5, 20}, {10, 0}, {10, 10}}},
        {1, 3, 2, 1, 1, {{0, 0}, {5, 0}, {0, 10}, {5, 10}, {0, 20}, {5, 20}, {0, 30}}},
        {2, 0, 0, 4, 1, {{0, 0}, {0, 10}, {0, 20}, {0, 30}}},
        {2, 0, 0, 2, 2, {{0, 0}}},
        {2, 2, 1, 0, 1, {{0, 0}, {0, 10}}},  // a partial line of length 0 adds nothing
    };
    for (const Case& c : cases) {
        Engine().activeDirection = c.direction;
        NestPlacement* list = NewPlacement();
        ExpandPlacementGrid(list, c.rows, c.columns, c.partialRows, c.partialColumns, 5, 10);
        std::vector<std::pair<double, double>> got;
        for (NestPlacement* p = list; p; p = p->next) got.push_back({p->x, p->y});
        EXPECT_EQ(got, c.expected) << c.rows << "x" << c.columns << " dir " << c.direction;
        FreePlacementList(list);
    }
}

TEST_F(PlaceSearchTest, RepeatArrayExtentCountsFromTheSheetZero) {
    PlaceModuleState& m = PlaceModule();
    m.arrayOrigin = NewPlacement();
    m.arrayOrigin->x = 10;
    m.arrayOrigin->y = 20;
    m.bestPitchX = 50;
    m.bestPitchY = 30;
    SetBox(0, 0, 40, 25, &m.repeatUnitBox);
    Engine().activeDirection = 2;
    ArrayCounts c;
    c.columns[0] = 3;
    c.rows[0] = 2;
    NestBox e;
    RepeatArrayExtent(c, &e);
    EXPECT_DOUBLE_EQ(e.maxX, 150);
    EXPECT_DOUBLE_EQ(e.maxY, 75);
    EXPECT_DOUBLE_EQ(e.area, 11250);
}

// ---- Array sizing -------------------------------------------------------------------

struct SizingCase {
    const char* name;
    int grid, direction, kind, q, e;
    std::vector<int> rows, cols;  // whole-sheet counts per block
    std::vector<int> outRows, outCols, outPartial;  // partial line lengths
};

TEST_F(PlaceSearchTest, SizeRepeatArrayCutsTheArrayToTheQuantity) {
    const std::vector<SizingCase> cases = {
        {"10x8 q24", 0, 2, 0, 24, 0, {10}, {8}, {8}, {3}, {0}},
        {"10x8 q23", 0, 2, 0, 23, 0, {10}, {8}, {10}, {2}, {3}},
        {"grid 5x10 q17 folds", 1, 2, 0, 17, 0, {5}, {10}, {4}, {4}, {0}},
        {"q0 with extra 6", 0, 2, 0, 0, 6, {10}, {8}, {6}, {1}, {0}},
        {"square 6x6 q10", 0, 2, 0, 10, 0, {6}, {6}, {5}, {2}, {0}},
        {"two blocks, block 1 full", 0, 2, 2, 10, 0, {3, 4}, {1, 5}, {3, 4}, {1, 1}, {0, 3}},
        {"four blocks, quarter split", 0, 2, 8, 19, 0, {3, 3, 3, 3}, {3, 3, 3, 3}, {3, 3, 3, 3}, {1, 1, 1, 1},
         {2, 2, 2, 1}},
    };
    Engine().singlePartType = 1;
    for (const SizingCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceModuleState& m = PlaceModule();
        m = PlaceModuleState();
        Engine().gridNesting = c.grid;
        Engine().activeDirection = c.direction;
        m.bestBlockKind = c.kind;
        for (size_t k = 0; k < c.rows.size(); ++k) {
            m.blockRows[k] = c.rows[k];
            m.blockCols[k] = c.cols[k];
        }
        // Block 4 right of and above block 1.
        SetBox(0, 0, 1, 1, &m.blockBox[0]);
        SetBox(0.5, 0, 1.5, 1, &m.blockBox[1]);
        SetBox(0, 0.5, 1, 1.5, &m.blockBox[2]);
        SetBox(0.5, 0.5, 1.5, 1.5, &m.blockBox[3]);
        ArrayCounts out;
        SizeRepeatArray(c.q, c.e, &out);
        int total = 0;
        for (size_t k = 0; k < c.rows.size(); ++k) {
            EXPECT_EQ(out.rows[k], c.outRows[k]) << "block " << k;
            EXPECT_EQ(out.columns[k], c.outCols[k]) << "block " << k;
            EXPECT_EQ(out.partialColumns[k] ? out.partialRows[k] : 0, c.outPartial[k]) << "block " << k;
            total += out.rows[k] * out.columns[k] + out.partialRows[k] * out.partialColumns[k];
        }
        if (!c.grid) { EXPECT_EQ(total, c.q > 0 ? c.q : c.e); }
    }
    Engine().gridNesting = 0;
}

TEST_F(PlaceSearchTest, SizeRepeatArrayNeverGivesABlockMoreColumnsThanItHolds) {
    // Two blocks of 5 and 1 rows, 2 and 10 columns: 18 copies do not divide
    // evenly; block 1 holds only 2 columns, the rest go to block 2.
    PlaceModuleState& m = PlaceModule();
    Engine().singlePartType = 1;
    Engine().activeDirection = 2;
    m.bestBlockKind = 2;
    m.blockRows[0] = 5;
    m.blockCols[0] = 2;
    m.blockRows[1] = 1;
    m.blockCols[1] = 10;
    ArrayCounts out;
    SizeRepeatArray(18, 0, &out);
    EXPECT_LE(out.columns[0], 2);
    EXPECT_LE(out.columns[1] + out.partialColumns[1], 10);
    int total = 0;
    for (int k = 0; k < 2; ++k) {
        total += out.rows[k] * out.columns[k] + out.partialRows[k] * out.partialColumns[k];
        if (out.partialColumns[k]) { EXPECT_LE(out.partialRows[k], out.rows[k] > 0 ? out.rows[k] : 1000); }
    }
    EXPECT_EQ(total, 18);
}

// ---- Comparisons --------------------------------------------------------------------

TEST_F(PlaceSearchTest, IsRightAngleTurnHoldsAtQuarterTurnsOnly) {
    PartType* pt = Part(Rect(0, 0, 10, 5), 1, {});
    PlaceCandidate c;
    NestPlacement p;
    c.placements = &p;
    for (double a : {0.0, M_PI / 2, M_PI, 3 * M_PI / 2, M_PI / 2 + 0.00004})
        EXPECT_EQ(IsRightAngleTurn(pt, &c, a), 1) << a;
    EXPECT_EQ(IsRightAngleTurn(pt, &c, M_PI / 4), 0);
}

TEST_F(PlaceSearchTest, IsBetterArrayTieBreaks) {
    PlaceModuleState& m = PlaceModule();
    Engine().singlePartType = 1;
    NestBox box;
    SetBox(0, 0, 10, 10, &box);
    auto reset = [&](int kind) {
        m.bestAreaPerPart = 100;
        m.bestPartCount = 10;
        m.bestExtentX = 100;
        m.bestExtentY = 100;
        m.bestBlockKind = kind;
        m.repeatUnitBox = box;
    };
    Engine().params.searchStage = 2;
    Engine().activeDirection = 2;
    reset(2);
    EXPECT_EQ(IsBetterArray(2, 10, 98, 100, 100, &box), 1);    // 2 % better at once
    EXPECT_EQ(IsBetterArray(2, 10, 99.5, 100, 100, &box), 0);   // within 1 %: level extents, no candidate
    EXPECT_EQ(IsBetterArray(2, 10, 99.5, 99.998, 100, &box), 1);  // x 0.002 shorter
    EXPECT_EQ(IsBetterArray(0, 10, 99.5, 100, 100, &box), 1);  // one part beats a pair
    EXPECT_EQ(IsBetterArray(8, 10, 99.5, 100, 100, &box), 1);  // double pair beats a pair
    reset(8);
    EXPECT_EQ(IsBetterArray(2, 10, 99.5, 100, 100, &box), 0);
    Engine().activeDirection = 1;
    reset(2);
    EXPECT_EQ(IsBetterArray(2, 10, 100, 99.998, 100.0005, &box), 1);  // same y, x 0.002 shorter
    EXPECT_EQ(IsBetterArray(2, 10, 100, 99.9995, 100, &box), 0);      // 0.0005: equally wide
    reset(0);
    EXPECT_EQ(IsBetterArray(2, 10, 100, 100, 100, &box), 0);  // the best is one part
    Engine().params.searchStage = 1;
    EXPECT_EQ(IsBetterArray(2, 11, 100, 100, 100, &box), 1);  // least area first: more parts win the tie
    Engine().params.searchStage = 3;
    EXPECT_EQ(IsBetterArray(2, 11, 1, 1, 1, &box), 0);
}

// ---- Strip re-nest acceptance ------------------------------------------------------

TEST_F(PlaceSearchTest, AcceptStripArrayCutsTrialsToTheQuantity) {
    PartType* pt = Part(Rect(0, 0, 10, 10), 7, {});
    StockSheet* sheet = Sheet(100, 100);
    PlaceModuleState& m = PlaceModule();
    Engine().activeDirection = 1;
    Geo().limits.smallestPartWidth = 10;
    auto trial = [&](int kind, int cols) {
        TrialArray t;
        t.kind = kind;
        SetBox(0, 0, 10, 10, &t.patBox);
        for (int k = 0; k < 4; ++k) {
            t.boxes[k] = t.patBox;
            t.cols[k] = cols;
            t.rows[k] = kind == 0 ? 3 : 1;
        }
        SetBox(5, 5, 15, 15, &t.boxes[3]);  // block 4 right of and above block 1
        SetBox(0, 0, 8, 10, &t.boxes[1]);   // block 2 ends left of block 1
        t.pitchX = t.pitchY = 10;
        t.extentX = cols * 10;
        t.extentY = 30;
        t.total = 0;
        for (int k = 0; k < (kind == 0 ? 1 : kind == 2 ? 2 : 4); ++k) t.total += t.cols[k] * t.rows[k];
        return t;
    };
    auto fresh = [&] {
        m.bestPartCount = 0;
        m.bestAreaPerPart = m.trimTieDir3 = 2 * 100 * 100;
    };
    double app = 0;
    {
        fresh();
        TrialArray t = trial(0, 3);
        ASSERT_EQ(AcceptStripArray(pt, sheet, &t, &app, 0, 0), 1);
        EXPECT_EQ(t.cols[0], 3);
        EXPECT_EQ(t.rows[0], 2);
        EXPECT_EQ(t.total, 7);
        EXPECT_NEAR(app, 100.0 * 20 / 7, 1e-9);  // the full sheet width over the quantity
        EXPECT_DOUBLE_EQ(t.extentX, 100);
    }
    {
        fresh();
        pt->quantityLeft = 5;
        TrialArray t = trial(2, 4);
        ASSERT_EQ(AcceptStripArray(pt, sheet, &t, &app, 0, 0), 1);
        EXPECT_EQ(t.cols[0], 2);
        EXPECT_EQ(t.cols[1], 3);  // the odd column to block 2, which ends further left
        EXPECT_EQ(t.rows[0], 1);
        fresh();
        TrialArray u = trial(2, 4);
        ASSERT_EQ(AcceptStripArray(pt, sheet, &u, &app, 1, 0), 1);
        EXPECT_EQ(u.cols[0] + u.cols[1], 5);
    }
    {
        fresh();
        pt->quantityLeft = 11;
        TrialArray t = trial(8, 3);
        ASSERT_EQ(AcceptStripArray(pt, sheet, &t, &app, 0, 0), 1);
        EXPECT_EQ(t.cols[0], 3);
        EXPECT_EQ(t.cols[1], 3);
        EXPECT_EQ(t.cols[2], 3);
        EXPECT_EQ(t.cols[3], 2);
        EXPECT_EQ(t.total, 11);
    }
    {
        // A trial that fits the quantity and holds more parts than the best
        // wins whatever its area per part; one with fewer loses.
        pt->quantityLeft = 100;
        m.bestPartCount = 5;
        m.bestAreaPerPart = 1;
        TrialArray t = trial(0, 3);
        EXPECT_EQ(AcceptStripArray(pt, sheet, &t, &app, 0, 0), 1);
        m.bestPartCount = 50;
        EXPECT_EQ(AcceptStripArray(pt, sheet, &t, &app, 0, 0), 0);
    }
}

// ---- Remaining strip ---------------------------------------------------------------

TEST_F(PlaceSearchTest, RemainingStripAboveOrBesideTheArray) {
    struct Case {
        const char* name;
        double usedX, usedY;
        std::vector<double> angles;
        int32_t quantity;
        size_t laid;
        double minX, minY;  // the strip's corner
    };
    const std::vector<Case> cases = {
        {"above, more than it holds", 1000, 640, {0.0}, 25, 10, 0, 640},
        {"above, fewer than it holds", 1000, 640, {0.0}, 7, 7, 0, 640},
        {"beside, turned", 940, 700, {0.0, M_PI / 2}, 30, 7, 940, 0},
        {"no room", 1000, 660, {0.0}, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeHeapList();
        ResetEngine();
        ResetPlacementGlobals();
        PartType* pt = Part(Rect(0, 0, 100, 60), c.quantity, c.angles);
        StockSheet* sheet = Sheet(1000, 700);
        Engine().singlePartType = 1;
        Engine().activeDirection = 2;
        Engine().params.searchStage = 2;
        PlaceModule().sheet = sheet;
        BuildPlaceCandidates(pt);
        SetBox(0, 0, c.usedX, c.usedY, &UsedExtent());
        SheetNest* nest = NewSheetNest();
        NestPlacement origin;
        PlaceInRemainingStrip(pt, &origin, 1000, 700, nest);
        const auto parts = Outlines(nest);
        EXPECT_EQ(parts.size(), c.laid);
        ExpectValid(parts, 1000, 700);
        for (const Pts& p : parts)
            for (const XY& q : p) {
                EXPECT_GE(q.x, c.minX - 1e-6);
                EXPECT_GE(q.y, c.minY - 1e-6);
            }
        EXPECT_EQ(pt->quantityLeft + static_cast<int32_t>(parts.size()), c.quantity);
    }
}

// The strip searches keep what they worked out (turned boxes, pitch bounds,
// pitches and line unions) for the strips that follow. Strips searched after
// others, of other parts and other sizes, must come out as when searched
// afresh: slender parts of any angle, whose candidates and turns are many.
TEST_F(PlaceSearchTest, StripSearchKeepsNothingThatChangesALaterStrip) {
    struct Step {
        Pts outline;
        double usedY;
    };
    const Pts a = Rect(0, 0, 10, 60), b = {{0, 0}, {14, 0}, {14, 50}, {7, 56}, {0, 50}};
    const std::vector<Step> steps = {{a, 130}, {b, 180}, {a, 180}};
    std::vector<Pts> layouts[2];
    for (int kept = 0; kept < 2; ++kept) {
        FreeHeapList();
        ResetEngine();
        ResetPlacementGlobals();
        StockSheet* sheet = Sheet(300, 250);
        Engine().singlePartType = 1;
        Engine().activeDirection = 2;
        Engine().params.searchStage = 2;
        PlaceModule().sheet = sheet;
        for (const Step& step : steps) {
            if (!kept) ForgetMeasuredStrips();
            PartType* pt = Part(step.outline, 100, {});
            BuildPlaceCandidates(pt);
            SetBox(0, 0, 300, step.usedY, &UsedExtent());
            SheetNest* nest = NewSheetNest();
            NestPlacement origin;
            PlaceInRemainingStrip(pt, &origin, 300, 250, nest);
            const auto parts = Outlines(nest);
            ExpectValid(parts, 300, 250);
            EXPECT_FALSE(parts.empty());
            layouts[kept].insert(layouts[kept].end(), parts.begin(), parts.end());
        }
    }
    ASSERT_EQ(layouts[0].size(), layouts[1].size());
    for (size_t i = 0; i < layouts[0].size(); ++i) {
        ASSERT_EQ(layouts[0][i].size(), layouts[1][i].size());
        for (size_t k = 0; k < layouts[0][i].size(); ++k) {
            EXPECT_EQ(layouts[0][i][k].x, layouts[1][i][k].x) << "part " << i;
            EXPECT_EQ(layouts[0][i][k].y, layouts[1][i][k].y) << "part " << i;
        }
    }
}

// Grid mode: each self pair is two placements whose spaced outlines touch
// without overlapping (the pair keeps the spacing), and an edge shorter than
// a fortieth of the perimeter gives no pair: a short chamfer on a triangle
// adds no pairs, a long one does.
TEST_F(PlaceSearchTest, GridModeSelfPairsTouchOnTheirSpacedOutlinesAlongEdgesOfSomeLength) {
    // The outline grown by d with mitred corners (counter-clockwise ring).
    auto grown = [](const Pts& p, double d) {
        Pts out;
        const std::size_t n = p.size();
        for (std::size_t i = 0; i < n; ++i) {
            const XY& a = p[(i + n - 1) % n];
            const XY& b = p[i];
            const XY& c = p[(i + 1) % n];
            const double l1 = std::hypot(b.x - a.x, b.y - a.y), l2 = std::hypot(c.x - b.x, c.y - b.y);
            const double n1x = (b.y - a.y) / l1, n1y = -(b.x - a.x) / l1;
            const double n2x = (c.y - b.y) / l2, n2y = -(c.x - b.x) / l2;
            const double k = d / (1 + n1x * n2x + n1y * n2y);
            out.push_back({b.x + k * (n1x + n2x), b.y + k * (n1y + n2y)});
        }
        return out;
    };
    auto pairs = [&](double chamfer) {
        FreeHeapList();
        ResetEngine();
        ResetPlacementGlobals();
        const Pts outline = {{0, 0}, {100 - chamfer, 0}, {100, chamfer}, {0, 100}};
        PartType* pt = Part(outline, 20, {0, M_PI});
        FreePolygonList(pt->spacedOutline);
        pt->spacedOutline = MakePolygon(grown(outline, 2));
        Engine().gridNesting = 1;
        Engine().params.pair = 1;
        Engine().singlePartType = 0;
        PlaceModule().sheet = Sheet(3000, 1500);
        PlaceCandidate* list = BuildShapeCandidates(pt, 1);
        int n = 0;
        for (const PlaceCandidate* c = list; c; c = c->next) {
            const NestPlacement* p = c->placements;
            if (c->kind != 0 || !p || !p->next || p->next->next) continue;
            ++n;
            EXPECT_EQ(c->outline, nullptr);
            NestPolygon* a = CopyPolygon(pt->spacedOutline);
            NestPolygon* b = CopyPolygon(pt->spacedOutline);
            PlacePolygonAbout(a, pt->outline->head, p);
            PlacePolygonAbout(b, pt->outline->head, p->next);
            const Pts pa = PointsOf(a), pb = PointsOf(b);
            FreePolygonList(a);
            FreePolygonList(b);
            // Within the slides' tolerance: a millionth of the outline's area.
            EXPECT_LT(OverlapArea(pa, pb), 1e-6 * RingArea(pa)) << "pair " << n << " of chamfer " << chamfer;
            EXPECT_LT(Distance(pa, pb), 1e-3) << "pair " << n << " of chamfer " << chamfer;
        }
        Engine().gridNesting = 0;
        return n;
    };
    const int shortChamfer = pairs(2), longChamfer = pairs(10);
    EXPECT_GT(shortChamfer, 0);
    EXPECT_GT(longChamfer, shortChamfer);
}

TEST_F(PlaceSearchTest, NarrowSheetPairsFitOneRowOfHalfTurnedCopies) {
    // Two rows of the triangle do not fit the sheet's length; pairs of a
    // copy and its half-turned twin set diagonally do.
    const Pts triangle = {{0, 0}, {100, 0}, {0, 100}};
    size_t counts[2] = {};
    for (int narrow = 0; narrow < 2; ++narrow) {
        FreeHeapList();
        ResetEngine();
        ResetPlacementGlobals();
        PartType* pt = Part(triangle, 40, {0.0, M_PI});
        pt->quantityLeft = 1;  // no self-pair candidates: the array is of single copies
        if (narrow) pt->shapesByKind[2] = DupNestShape(pt->shapesByKind[0]);
        StockSheet* sheet = Sheet(1000, 150);
        Engine().singlePartType = 1;
        Engine().params.searchStage = 2;
        PlaceModule().sheet = sheet;
        BuildPlaceCandidates(pt);
        pt->quantityLeft = 40;
        SheetNest* nest = NestSheet(sheet);
        const auto parts = Outlines(nest);
        ExpectValid(parts, 1000, 150);
        EXPECT_EQ(pt->quantityLeft + static_cast<int32_t>(parts.size()), 40);
        counts[narrow] = parts.size();
    }
    EXPECT_GT(counts[1], counts[0]);
}

// ---- Common-cut alignment ----------------------------------------------------------

TEST_F(PlaceSearchTest, AlignArrayForCommonCutKeepsTheDistancesByItsRule) {
    PartType* pt = Part(Rect(0, 0, 10, 5), 1, {0.0});
    FreePolygonList(pt->cutOutline);
    pt->cutOutline = MakePolygon(Rect(-1, -1, 11, 6));  // the second outline lies 1 outside
    struct Case {
        int type;
        double minX, minY, maxX, maxY, sx, sy;
    };
    const std::vector<Case> cases = {
        {13, -1, -1, 15, 10, 2, 2},  // all sides: the box grown by 3, moved by (2, 2)
        {6, 10, 5, 13, 8, 0, 0},     // far corner: nothing moves
        {3, -1, -1, 2, 2, 2, 2},     // first corner
        {11, 0, 0, 0, 0, 0, 0},      // no rule: nothing changes
        {12, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        PlacedItem* item = MakePlacedItem(MakeItemShape(pt));
        UpdateShapeBox(item->shape);
        AlignArrayForCommonCut(item, c.type, 3, 3, 1, 1, 0, 0, 10, 5);
        EXPECT_NEAR(item->extent.minX, c.minX, 1e-9);
        EXPECT_NEAR(item->extent.minY, c.minY, 1e-9);
        EXPECT_NEAR(item->extent.maxX, c.maxX, 1e-9);
        EXPECT_NEAR(item->extent.maxY, c.maxY, 1e-9);
        EXPECT_NEAR(item->placements->x, c.sx, 1e-9);
        EXPECT_NEAR(item->placements->y, c.sy, 1e-9);
    }
    // An item with no full column measures its corners on the partial line.
    PlacedItem* item = MakePlacedItem(MakeItemShape(pt));
    UpdateShapeBox(item->shape);
    AlignArrayForCommonCut(item, 6, 3, 3, 0, 0, 4, 1, 10, 5);
    EXPECT_NEAR(item->extent.maxX, 13, 1e-9);  // one copy across
    EXPECT_NEAR(item->extent.maxY, 8 + 15, 1e-9);  // four copies up
}

// ---- Whole searches -----------------------------------------------------------------

TEST_F(PlaceSearchTest, SheetSizedRectangleIsOneItemAtTheOrigin) {
    PartType* pt = Part(Rect(0, 0, 1000, 500), 3, {0.0, M_PI / 2});
    StockSheet* sheet = Sheet(1000, 500);
    SheetNest* nest = NestSheet(sheet);
    ASSERT_NE(nest->items, nullptr);
    EXPECT_EQ(nest->items->next, nullptr);
    EXPECT_EQ(nest->items->strategy, 1);
    const auto parts = Outlines(nest);
    ASSERT_EQ(parts.size(), 1u);
    ExpectValid(parts, 1000, 500);
    EXPECT_NEAR(RingArea(parts[0]), 500000, 1e-6);
    EXPECT_EQ(pt->quantityLeft, 2);
}

TEST_F(PlaceSearchTest, RectanglesFillTheSheetExactly) {
    PartType* pt = Part(Rect(0, 0, 100, 50), 300, {0.0, M_PI / 2});
    StockSheet* sheet = Sheet(1000, 500);
    SheetNest* nest = NestSheet(sheet);
    const auto parts = Outlines(nest);
    EXPECT_EQ(parts.size(), 100u);
    ExpectValid(parts, 1000, 500);
    EXPECT_EQ(pt->quantityLeft, 200);
    EXPECT_EQ(CountPlacedParts(nest->items), 100);
}

TEST_F(PlaceSearchTest, RightTrianglesPairIntoSquares) {
    PartType* pt = Part({{0, 0}, {100, 0}, {0, 100}}, 100, {0.0, M_PI});
    StockSheet* sheet = Sheet(1000, 1000);
    SheetNest* nest = NestSheet(sheet);
    const auto parts = Outlines(nest);
    EXPECT_EQ(parts.size(), 100u);
    ExpectValid(parts, 1000, 1000);
    EXPECT_EQ(pt->quantityLeft, 0);
}

TEST_F(PlaceSearchTest, TrousersAndParallelogramGiveValidLayouts) {
    struct Case {
        const char* name;
        Pts outline;
        std::vector<double> angles;
        int32_t quantity;
    };
    const std::vector<Case> cases = {
        {"trousers 0/180", TrousersPiece(), {0.0, M_PI}, 60},
        {"parallelogram any angle", {{0, 0}, {60, 0}, {90, 40}, {30, 40}}, {}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeHeapList();
        ResetEngine();
        ResetPlacementGlobals();
        PartType* pt = Part(c.outline, c.quantity, c.angles);
        StockSheet* sheet = Sheet(500, 400);
        SheetNest* nest = NestSheet(sheet);
        const auto parts = Outlines(nest);
        EXPECT_GT(parts.size(), 0u);
        ExpectValid(parts, 500, 400);
        EXPECT_EQ(pt->quantityLeft + static_cast<int32_t>(parts.size()), c.quantity);
    }
}

TEST_F(PlaceSearchTest, AnyAngleLatticeHoldsAtLeastTheArraysCount) {
    const Pts para = {{0, 0}, {60, 0}, {90, 40}, {30, 40}};
    PartType* pt = Part(para, 500, {});
    StockSheet* sheet = Sheet(500, 400);
    SheetNest* arrayNest = NestSheet(sheet);
    const size_t arrayCount = Outlines(arrayNest).size();
    pt->quantityLeft = 500;
    SheetNest* lattice = NewSheetNest();
    PlaceLatticeAnyAngle(sheet, lattice);
    const auto parts = Outlines(lattice);
    ExpectValid(parts, 500, 400);
    EXPECT_GE(parts.size(), arrayCount);
    EXPECT_EQ(pt->quantityLeft + static_cast<int32_t>(parts.size()), 500);
    double pitch = 0;
    const double a = BestStackAngle(pt->outline, &pitch);
    EXPECT_GE(a, 0);
    EXPECT_LT(a, M_PI);
    EXPECT_NEAR(pitch, 40, 1e-3);  // the parallelogram stacks on its long sides
}

TEST_F(PlaceSearchTest, AssortedOutlinesGiveValidLayouts) {
    std::mt19937 rng(20261215);
    const std::vector<std::pair<const char*, Pts>> shapes = {
        {"swim", SwimPiece()},
        {"L", LShape(80, 60, 30, 25)},
        {"star", Moved(Star(5, 40, 18), 50, 50)},
        {"hexagon", Moved(RegularPolygon(6, 30), 40, 40)},
        {"random", Moved(RandomPolygon(rng, 9, 15, 40), 50, 50)},
    };
    for (const auto& [name, outline] : shapes)
        for (int anyAngle = 0; anyAngle < 2; ++anyAngle) {
            // Any angle is the slow case (many trial angles): two outlines suffice.
            if (anyAngle && std::string(name) != "L" && std::string(name) != "random") continue;
            SCOPED_TRACE(std::string(name) + (anyAngle ? " any angle" : " 0/180"));
            FreeHeapList();
            ResetEngine();
            ResetPlacementGlobals();
            PartType* pt = Part(outline, 25, anyAngle ? std::vector<double>{} : std::vector<double>{0.0, M_PI});
            StockSheet* sheet = Sheet(600, 400);
            SheetNest* nest = NestSheet(sheet);
            const auto parts = Outlines(nest);
            EXPECT_GT(parts.size(), 0u);
            ExpectValid(parts, 600, 400);
            EXPECT_EQ(pt->quantityLeft + static_cast<int32_t>(parts.size()), 25);
        }
}


// The array trials skip a trial whose best count cannot win, using a least
// pitch taken from the outline's cross-sections: it must never exceed the
// pitch the slides measure (else a winning trial could be skipped), and on
// convex outlines it must come close to it (else nothing is skipped).
TEST_F(PlaceSearchTest, LeastPitchBoundNeverExceedsTheMeasuredPitch) {
    std::mt19937 rng(4711);
    std::uniform_real_distribution<double> unit(0, 1);
    int convexChecked = 0;
    // Fixed cases first: a slender part barely turned, a parallelogram and a
    // zigzag band whose copies nest into each other.
    auto turned = [](Pts p, double t) {
        for (XY& q : p) q = {q.x * std::cos(t) - q.y * std::sin(t), q.x * std::sin(t) + q.y * std::cos(t)};
        return p;
    };
    const std::vector<Pts> fixed = {turned(Rect(0, 0, 10, 100), 0.001), turned(Rect(0, 0, 10, 100), 0.7),
                                    {{0, 0}, {100, 0}, {130, 50}, {30, 50}},
                                    {{0, 0}, {20, 15}, {40, 0}, {60, 15}, {80, 0}, {80, 10}, {60, 25}, {40, 10},
                                     {20, 25}, {0, 10}}};
    for (int round = 0; round < 120 + static_cast<int>(fixed.size()); ++round) {
        const bool convex = round % 2 == 0 && round < 120;
        const int n = 3 + static_cast<int>(unit(rng) * (convex ? 6 : 12));
        Pts pts;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * (i + 0.3 * unit(rng)) / n;
            const double r = 20 + 60 * unit(rng);
            pts.push_back({r * std::cos(a), r * std::sin(a)});
        }
        if (round >= 120) pts = fixed[round - 120];
        if (convex) {
            // A turned ring of corners on an ellipse: convex.
            pts.clear();
            const double sx = 10 + 90 * unit(rng), sy = 10 + 90 * unit(rng), turn = unit(rng) * M_PI;
            for (int i = 0; i < n; ++i) {
                const double a = 2 * M_PI * i / n;
                const double x = sx * std::cos(a), y = sy * std::sin(a);
                pts.push_back({x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn)});
            }
        }
        for (bool alongY : {true, false}) {
            NestPolygon* base = MakePolygon(pts);
            NestBox b;
            GetPolygonBox(base, &b);
            const double h = alongY ? b.height : b.width;
            NestPolygon* copy = CopyPolygon(base);
            if (alongY) MovePolygonY(copy, 2 * h);
            else MovePolygonX(copy, 2 * h);
            double s = 0;
            const int ok = alongY ? ClearanceShiftY(base, copy, &s) : ClearanceShiftX(base, copy, &s);
            const double bound = place::LeastPitchBound(base, alongY);
            if (ok) {
                const double pitch = 2 * h - s;
                EXPECT_GE(pitch, bound - place::kPitchSlack) << "round " << round << (alongY ? " along y" : " along x");
                if (convex) {
                    EXPECT_GE(bound, 0.9 * pitch) << "round " << round;
                    ++convexChecked;
                }
            }
            FreePolygonList(base);
            FreePolygonList(copy);
        }
    }
    EXPECT_GT(convexChecked, 100);
}

// The pitch across a line of copies is bounded by its first two copies'
// cross-sections, seams included: the bound must never exceed the pitch a
// slide measures between two such lines (else a winning trial could be
// skipped), and on a turned slender part, whose copies stack into a wide
// band, it must clearly beat the single outline's bound (else it skips
// nothing the single bound does not).
TEST_F(PlaceSearchTest, TwoCopyPitchBoundNeverExceedsTheLinePitch) {
    auto turned = [](Pts p, double t) {
        for (XY& q : p) q = {q.x * std::cos(t) - q.y * std::sin(t), q.x * std::sin(t) + q.y * std::cos(t)};
        return p;
    };
    std::vector<Pts> cases = {{{0, 0}, {100, 0}, {130, 50}, {30, 50}},
                              {{0, 0}, {20, 15}, {40, 0}, {60, 15}, {80, 0}, {80, 10}, {60, 25}, {40, 10},
                               {20, 25}, {0, 10}},
                              // A pair of slender parts side by side, one shifted: a stepped outline.
                              {{0, 0}, {10, 0}, {10, 30}, {20, 30}, {20, 130}, {10, 130}, {10, 100}, {0, 100}}};
    for (double t : {0.05, 0.3, 0.7, 1.1, 1.45, 2.0, 2.6}) cases.push_back(turned(Rect(0, 0, 10, 100), t));
    cases.push_back(turned(cases[2], 0.4));
    int measured = 0, tighter = 0;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        for (bool lineAlongY : {true, false}) {
            SCOPED_TRACE(testing::Message() << "case " << c << (lineAlongY ? ", line along y" : ", line along x"));
            auto move = [&](NestPolygon* q, bool alongY, double d) {
                if (alongY) MovePolygonY(q, d);
                else MovePolygonX(q, d);
            };
            auto slide = [&](NestPolygon* fixed, NestPolygon* moving, bool alongY, double* s) {
                *s = 0;
                return alongY ? ClearanceShiftY(fixed, moving, s) : ClearanceShiftX(fixed, moving, s);
            };
            NestPolygon* base = MakePolygon(cases[c]);
            NestBox b;
            GetPolygonBox(base, &b);
            const double hF = lineAlongY ? b.height : b.width;
            NestPolygon* copy = CopyPolygon(base);
            move(copy, lineAlongY, 2 * hF);
            double s = 0;
            const bool ok = slide(base, copy, lineAlongY, &s) && 2 * hF - s > 1e-9;
            FreePolygonList(copy);
            if (!ok) {
                FreePolygonList(base);
                continue;
            }
            const double pF = 2 * hF - s;
            // The line: copies at the pitch, joined as the array trials join them.
            NestPolygon* line = CopyPolygon(base);
            for (int k = 1; k <= 4 && line; ++k) {
                NestPolygon* cp = CopyPolygon(base);
                move(cp, lineAlongY, k * pF);
                NestPolygon* joined = place::UnionOutline(line, cp);
                FreePolygonList(cp);
                FreePolygonList(line);
                line = joined;
            }
            if (line) {
                NestBox lb;
                GetPolygonBox(line, &lb);
                const double hS = lineAlongY ? lb.width : lb.height;
                NestPolygon* other = CopyPolygon(line);
                move(other, !lineAlongY, 2 * hS);
                double t = 0;
                if (slide(line, other, !lineAlongY, &t)) {
                    const double pitch = 2 * hS - t;
                    const double bound = place::TwoCopyPitchBound(base, !lineAlongY, pF);
                    EXPECT_GE(pitch, bound - place::kPitchSlack);
                    EXPECT_GE(bound, place::LeastPitchBound(base, !lineAlongY));
                    ++measured;
                    if (bound > 1.5 * place::LeastPitchBound(base, !lineAlongY)) ++tighter;
                }
                FreePolygonList(other);
                FreePolygonList(line);
            }
            FreePolygonList(base);
        }
    }
    EXPECT_GT(measured, 12);
    EXPECT_GT(tighter, 4);

    // A slanted band 10 wide across: copies 10 apart along y meet (one
    // seam, the span 20 less its allowance, either way up), 30 apart they
    // leave a gap of 10 that the other line's copies can take (the single
    // bound, 10).
    struct Case {
        bool alongY;
        double step, expected;
    };
    const double seam = 2 * place::kPitchSlack + 2 * place::kSeamGap;
    NestPolygon* band = MakePolygon({{0, 0}, {10, 0}, {60, 50}, {50, 50}});
    for (const Case& k : {Case{false, 10, 20 - seam}, Case{false, 30, 10}, Case{false, -10, 20 - seam}}) {
        EXPECT_NEAR(place::TwoCopyPitchBound(band, k.alongY, k.step), k.expected, 1e-9) << "step " << k.step;
    }
    FreePolygonList(band);
}

}  // namespace
}  // namespace tsltest

namespace tsltest {
namespace {

// The control file's long-edge value widens the share of long edges the
// self-pair search starts from: more edges, more pair candidates.
TEST_F(PlaceSearchTest, LongEdgeShareWidensTheEdgesOfTheSelfPairSearch) {
    // A comb of 30 teeth of unequal widths and heights: 122 edges, counter-
    // clockwise from the lower left corner, the teeth walked from the right.
    std::vector<double> widths, heights;
    double X = 0;
    for (int i = 0; i < 30; ++i) {
        widths.push_back(6 + (i % 5) * 2);
        heights.push_back(40 + (i % 3) * 10);
        X += widths.back();
    }
    Pts ccw = {{0, -30}, {X, -30}};
    double xr = X;
    for (int i = 29; i >= 0; --i) {
        const double w = widths[static_cast<std::size_t>(i)], h = heights[static_cast<std::size_t>(i)];
        ccw.push_back({xr, h});
        ccw.push_back({xr - w / 2, h});
        ccw.push_back({xr - w / 2, 0});
        if (i > 0) ccw.push_back({xr - w, 0});
        xr -= w;
    }
    auto candidates = [&](double share) {
        FreeHeapList();
        ResetEngine();
        ResetPlacementGlobals();
        Geo().approx.valueF = share;
        PartType* pt = Part(ccw, 20, {0, M_PI});
        Engine().params.pair = 1;
        Engine().singlePartType = 0;
        PlaceModule().sheet = Sheet(3000, 1500);
        PlaceCandidate* list = BuildShapeCandidates(pt, 0);
        int n = 0;
        for (const PlaceCandidate* c = list; c; c = c->next) ++n;
        return n;
    };
    const int plain = candidates(0), wide = candidates(10);
    EXPECT_GT(wide, plain);
    Geo().approx.valueF = 0;
}

}  // namespace
}  // namespace tsltest
