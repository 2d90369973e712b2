// The input conversion at the start of a run: usable sheet sizes, part gap,
// grain, angle lists, job limits, clamps, clusters, the sheet filter, and
// the outlines built from loose elements (loops, circles, boundary codes,
// joining tolerance, beam and tool cuts, irregular-stock offsets) with
// their errors. Geometry is checked against independent computations.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/interface/Conversion.h"
#include "nesting/tessala/interface/Outlines.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/GeometryOracle.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

namespace bg = tsltest::oracle;
using BPoint = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPoint, false>;  // counter-clockwise

// Copies an engine outline into the polygon type of the independent geometry check. The vertex
// list is walked by count, not until a null link, and bg::correct then settles the ring's
// direction, so the caller need not care which way the outline runs.
BPoly ToBoost(const NestPolygon* p) {
    BPoly b;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) b.outer().push_back({v->x, v->y});
    bg::correct(b);
    return b;
}

// Adds a closed rectangle as four elements, each given as a start point and a displacement. With
// positive w and h it runs counter-clockwise from the lower left corner. The jobs here pass code 1
// for outsides and 0 for holes.
void Rect(double x, double y, double w, double h, int32_t code) {
    AddLine(x, y, w, 0, code);
    AddLine(x + w, y, 0, h, code);
    AddLine(x + w, y + h, -w, 0, code);
    AddLine(x, y + h, 0, -h, code);
}

// Fixture whose SetUp opens a job in temporary folders, so a test can start with its Add calls at
// once. ErrorOf turns a failure into its number, and -1 means that none was raised. Tests with
// several cases initialise again inside their loop.
class Conversion : public tsltest::CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
    }
    // The run's preparation as NStartNest takes it: the error number or -1.
    int32_t Prepare() {
        // Nothing after PrepareNestInput is called, so the tests see the engine state as the
        // conversion leaves it, before any placement.
        return tsltest::ErrorOf([] {
            ApplySettings();
            PrepareNestInput();
        });
    }
    // A run without warnings may leave no log file. That reads as an empty text, so a search for a
    // warning number fails cleanly instead of the read failing.
    std::string Log() const {
        return tsltest::Exists(job.Sys() / "quill.err") ? tsltest::ReadFile(job.Sys() / "quill.err") : "";
    }
    // Gives the i-th part type in the order of the AddPart calls, or null past the end. It walks
    // allParts, which also keeps parts that fit no sheet, so an index does not shift when a part
    // drops out of the run.
    static PartType* Part(int i = 0) {
        PartRef* r = Engine().allParts;
        while (i-- > 0 && r) r = r->next;
        return r ? r->partType : nullptr;
    }
    static int32_t Count(const PartRef* r) {
        int32_t n = 0;
        for (; r; r = r->next) ++n;
        return n;
    }
    static int32_t SheetCount() {
        int32_t n = 0;
        for (const StockSheet* s = Engine().stockSheets; s; s = s->next) ++n;
        return n;
    }
    // The log that Log() reads lies in this job's Sys folder, the same folder that is handed to
    // InitNestWorker.
    tsltest::TempJob job;
};

TEST_F(Conversion, UsableSheetSizesFollowBordersSpacingAndStartCorner) {
    // A usable size is the sheet size less both borders of that direction, with the spacing of 2
    // given back: 3000 - 10 - 20 + 2 = 2972 and 1500 - 5 - 15 + 2 = 1482. For corners 2 and 3 the
    // sheet turns but the borders stay with the nesting frame: 1500 - 30 + 2 = 1472 and 3000 - 20
    // + 2 = 2982.
    struct Case {
        int32_t hostCorner;  // NSetSheetInfo's numbering
        double usableX, usableY;  // along the nesting frame's x and y
    } cases[] = {
        {1, 2972, 1482},
        // A quarter-turned sheet is nested with its y size along x.
        {3, 1472, 2982},
        {2, 1472, 2982},
        {4, 2972, 1482},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostCorner);
        // SetUp has already opened a job, so each case resets the engine and initialises it again
        // before it sets its own values.
        Reset();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        SetSheetInfo(c.hostCorner, 3, 1, 2, 10, 20, 5, 15, 1, 0.95, 0);
        AddStockSheet(1, 1500, 3000, 1, kNoGrain);
        AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
        Rect(0, 0, 100, 50, 1);
        EndPart();
        ASSERT_EQ(Prepare(), -1);
        ASSERT_EQ(SheetCount(), 1);
        EXPECT_DOUBLE_EQ(Engine().stockSheets->usableX, c.usableX);
        EXPECT_DOUBLE_EQ(Engine().stockSheets->usableY, c.usableY);
        // Width and length stay as entered for each start corner; just the usable pair is swapped.
        // AddStockSheet takes the length first, hence 1500 before 3000 in the call above.
        EXPECT_DOUBLE_EQ(Engine().stockSheets->width, 3000);
        EXPECT_DOUBLE_EQ(Engine().stockSheets->length, 1500);
        EXPECT_EQ(Input().parts, nullptr) << "the input store is emptied";
    }
}

TEST_F(Conversion, PartGapByMachineIrregularStockAndGridOption) {
    // With spacing 1 and beam width 0.2, irregular stock gives 1 + 2 * 0.2 = 1.4 even though the
    // grid option is on. Without irregular stock the gap is the plain spacing of 1, and the grid
    // option brings it down to 0.
    struct Case {
        bool irStock;
        int32_t grid;
        double gap;
    } cases[] = {{true, 1, 1.4}, {false, 0, 1.0}, {false, 1, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        Reset();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        SetMachineType(1);
        SetBeamWidth(0.2);
        SetSheetInfo(1, 3, 1, 1, 0, 0, 0, 0, 1, 0.95, c.grid);
        AddStockSheet(1, 1000, 1000, 1, kNoGrain);
        if (c.irStock) {
            AddIrStockSheet("SK", 1, 1, kNoGrain);
            Rect(0, 0, 500, 500, 1);
            EndIrStockSheet();
        }
        AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
        Rect(0, 0, 100, 50, 1);
        EndPart();
        ASSERT_EQ(Prepare(), -1);
        EXPECT_NEAR(Engine().params.partGap, c.gap, 1e-12);
    }
}

TEST_F(Conversion, GrainAndAngleLists) {
    // The third angle is the first one plus a full turn and must vanish as a duplicate. The
    // smallest angle, 0.5, becomes the applied rotation and the rest is stored relative to it: 0
    // and 2.0 - 0.5 = 1.5. The reversed list must give the same, so the order of entry does not
    // matter.
    const double angles[] = {0.5, 2.0, 0.5 + 2 * M_PI};
    const double reversed[] = {2.0, 0.5};
    AddStockSheet(1, 1000, 2000, 1, 0.5);
    AddPart("G", 1, 0, 0, nullptr, 0, 1, 1.2, 0);
    Rect(0, 0, 100, 50, 1);
    EndPart();
    // This sheet has no grain while the first one has 0.5. The job still converts, but warning 404
    // is expected in the log.
    AddStockSheet(1, 1200, 2000, 1, kNoGrain);
    ASSERT_EQ(Prepare(), -1);
    EXPECT_NE(Log().find("404"), std::string::npos);
    EXPECT_EQ(Engine().grainFlag, 1);
    // Grain is normalised to angle 0 on the sheets, both on the one entered with 0.5 and on the
    // one without grain.
    for (const StockSheet* s = Engine().stockSheets; s; s = s->next) EXPECT_EQ(s->grainAngle, 0);
    PartType* g = Part();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->angleMode, 5);
    EXPECT_EQ(g->grainLocked, 1);
    EXPECT_EQ(g->grainAngle, 0);
    // The part is turned back by its own grain angle of 1.2, so that its grain also lies at 0.
    // From there just two positions keep the grain direction, 0 and a half turn, and these form
    // the angle list.
    EXPECT_DOUBLE_EQ(g->appliedRotation, -1.2);
    ASSERT_TRUE(g->angles && g->angles->next);
    EXPECT_EQ(g->angles->value, 0);
    EXPECT_DOUBLE_EQ(g->angles->next->value, M_PI);

    for (const double* list : {angles, reversed}) {
        Reset();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        AddStockSheet(1, 1000, 2000, 1, kNoGrain);
        // The pointer carries no length, so the count is chosen by comparing it with the array: 3
        // entries for angles, 2 for reversed.
        AddPart("A", 1, 0, list == angles ? 3 : 2, list, 0, 1, kNoGrain, 0);
        Rect(0, 0, 100, 50, 1);
        EndPart();
        ASSERT_EQ(Prepare(), -1);
        PartType* a = Part();
        ASSERT_TRUE(a->angles && a->angles->next);
        EXPECT_EQ(a->angles->next->next, nullptr);
        EXPECT_NEAR(a->angles->value, 0, 1e-12);
        EXPECT_NEAR(a->angles->next->value, 1.5, 1e-12);
        EXPECT_NEAR(a->appliedRotation, 0.5, 1e-12);
        EXPECT_EQ(a->angleMode, 0);
        // The outline was turned by the applied rotation about the pivot.
        NestBox b;
        GetPolygonBox(a->outline, &b);
        // The bounding box of a 100 x 50 rectangle turned by 0.5 is 87.76 + 23.97 = 111.73 wide.
        // An outline left unturned would still measure 100.
        EXPECT_NEAR(b.width, 100 * std::cos(0.5) + 50 * std::sin(0.5), 1e-6);
    }
}

TEST_F(Conversion, JobLimits) {
    struct Case {
        const char* what;
        std::function<void()> job;
        int32_t error;
    } cases[] = {
        {"501 sheets",
         [] {
             // The lengths run from 1000 to 1500, so the 501 entries are 501 different sizes.
             for (int i = 0; i < 501; ++i) AddStockSheet(1, 1000 + i, 2000, 1, kNoGrain);
             AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
             Rect(0, 0, 10, 10, 1);
             EndPart();
         },
         203},
        {"1001 parts",
         [] {
             AddStockSheet(1, 1000, 2000, 1, kNoGrain);
             for (int i = 0; i < 1001; ++i) {
                 AddPart(("P" + std::to_string(i)).c_str(), 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
                 Rect(0, 0, 10, 10, 1);
                 EndPart();
             }
         },
         202},
        {"no part fits",
         [] {
             // The part is larger than the sheet in both directions, so turning does not help.
             // With no part left to place, the preparation ends in an error instead of an empty
             // run.
             AddStockSheet(1, 100, 100, 1, kNoGrain);
             AddPart("BIG", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
             Rect(0, 0, 200, 200, 1);
             EndPart();
         },
         201},
        {"cluster needs 15 of 14",
         [] {
             AddStockSheet(1, 1000, 2000, 1, kNoGrain);
             AddPart("M", 14, 0, 0, nullptr, 0, 1, kNoGrain, 0);
             Rect(0, 0, 10, 10, 1);
             EndPart();
             // Three clusters with five of M each need 3 * 5 = 15 pieces, one more than the 14
             // ordered.
             AddCluster("C", 1, 3);
             AddPartToCluster("C", "M", 5, 0, 0, 0);
             EndCluster();
         },
         115},
        {"cluster needs 15 of 15",
         [] {
             // The other side of the limit: exactly 15 pieces for 15 needed is accepted.
             AddStockSheet(1, 1000, 2000, 1, kNoGrain);
             AddPart("M", 15, 0, 0, nullptr, 0, 1, kNoGrain, 0);
             Rect(0, 0, 10, 10, 1);
             EndPart();
             AddCluster("C", 1, 3);
             AddPartToCluster("C", "M", 5, 0, 0, 0);
             EndCluster();
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        // The job is built outside ErrorOf, so the Add calls must take the excess input without
        // raising. The expected number has to come from Prepare.
        c.job();
        EXPECT_EQ(Prepare(), c.error);
    }
}

TEST_F(Conversion, UnfittingPartsAndSheetsLeaveTheJob) {
    AddStockSheet(1, 100, 100, 1, kNoGrain);   // fits nothing turned or not
    AddStockSheet(1, 1000, 400, 1, kNoGrain);  // fits the long part turned
    AddPart("LONG", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    Rect(0, 0, 900, 150, 1);
    EndPart();
    AddPart("HUGE", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    Rect(0, 0, 2000, 2000, 1);
    EndPart();
    ASSERT_EQ(Prepare(), -1);
    // allParts keeps both types, while runPartList holds just those that can be placed. Code that
    // reports on the whole job and code that nests it must therefore walk different lists.
    EXPECT_EQ(Count(Engine().allParts), 2);
    ASSERT_EQ(Count(Engine().runPartList), 1);
    EXPECT_STREQ(Engine().runPartList->partType->name, "LONG");
    ASSERT_EQ(SheetCount(), 1);
    // The usable y size of 1000 identifies the surviving sheet: 400 along x and 1000 along y takes
    // the 900 x 150 part once it is turned.
    EXPECT_DOUBLE_EQ(Engine().stockSheets->usableY, 1000);
    EXPECT_DOUBLE_EQ(Engine().smallestBoxSide, 150);
}

TEST_F(Conversion, ClampRaisesTheBottomBorderAndIsGrouped) {
    SetSheetInfo(1, 3, 1, 0, 0, 0, 25, 0, 1, 0.95, 0);
    AddStockSheet(1, 1000, 2000, 1, kNoGrain);
    // The clamps reach up to y 40, above the bottom border of 25, so 40 becomes the border. The
    // first two differ by 0.00005 in the last argument and share a group with corners at x 100 and
    // 500; the third, with 300, gets a group of its own.
    AddClamp(100, 0, 160, 40, 100);
    AddClamp(500, 0, 560, 40, 100.00005);
    AddClamp(900, 0, 960, 40, 300);
    AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    Rect(0, 0, 10, 10, 1);
    EndPart();
    ASSERT_EQ(Prepare(), -1);
    EXPECT_DOUBLE_EQ(Engine().params.borderBottom, 40);
    // The border as entered is kept beside the raised one, so the value from before the clamps is
    // not lost.
    EXPECT_DOUBLE_EQ(Engine().bottomBorderBeforeClamps, 25);
    const ClampGroup* g = Engine().clampGroups;
    ASSERT_TRUE(g && g->next && !g->next->next);
    EXPECT_DOUBLE_EQ(g->width, 60);
    ASSERT_TRUE(g->corners && g->corners->next);
    EXPECT_DOUBLE_EQ(g->corners->next->x, 500);
    EXPECT_DOUBLE_EQ(Engine().stockSheets->usableY, 1000 - 40) << "the raised border is used";
}

// ---- Outlines ---------------------------------------------------------------------------

TEST_F(Conversion, LoopsJoinInAnyOrderAndDirection) {
    AddStockSheet(1, 1000, 2000, 1, kNoGrain);
    AddPart("SQ", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    // A square given clockwise and scrambled; one end 0.0008 off.
    AddLine(0, 10, 0, -10, 1);
    AddLine(10, 10.0008, -10, 0, 1);
    AddLine(10, 0, 0, 10, 1);
    AddLine(0, 0, 10, 0, 1);
    EndPart();
    AddPart("DISC", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    AddArc(5, 5, 5, 0, -2 * M_PI, 1);
    EndPart();
    ASSERT_EQ(Prepare(), -1);
    PartType* sq = Part(0);
    ASSERT_NE(sq->outsideContour, nullptr);
    // Four elements go in and four come out: the joints that are 0.0008 apart are closed without a
    // short connecting edge.
    EXPECT_EQ(sq->outsideContour->count, 4);
    EXPECT_GT(ContourSignedArea(sq->outsideContour), 0) << "counter-clockwise whatever the input";
    // The shifted edge changes the area by at most 10 * 0.0008 = 0.008, which the tolerance of
    // 0.01 covers.
    EXPECT_NEAR(sq->outlineArea, 100, 0.01);
    PartType* disc = Part(1);
    ASSERT_EQ(disc->outsideContour->count, 1);
    // A full circle is a loop of one element. Its vertex is expected at x 5, the centre's x, not
    // at the arc's start at x 10. The sweep was entered as negative, so the positive bulge shows
    // that the direction was turned.
    EXPECT_NEAR(disc->outsideContour->head->x, 5, 1e-12);
    EXPECT_GT(disc->outsideContour->head->bulge, 0);
    // The chords lie outside the arc: at least the circle's area, within the chord error.
    EXPECT_GE(disc->outlineArea, M_PI * 25 - 1e-9);
    EXPECT_LT(disc->outlineArea, M_PI * 25 * 1.03);
    EXPECT_EQ(Log().find("401"), std::string::npos);
}

TEST_F(Conversion, ManyElementsJoinIntoTheirLoopsWhateverTheOrder) {
    // A 150-corner outline and two square holes, the elements shuffled and
    // some reversed, joints up to 0.0008 apart, near the origin and far off.
    std::mt19937 rng(77);
    for (const double off : {0.0, 5e4}) {
        SCOPED_TRACE(off);
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        AddStockSheet(1, 1000, 2000, 1, kNoGrain);
        AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
        struct Edge {
            double x, y, dx, dy;
            int32_t code;
        };
        std::vector<Edge> edges;
        const int n = 150;
        std::vector<XY> ring;
        for (int i = 0; i < n; ++i) {
            // The radius swings between 80 and 120 in seven waves, so the outline is not convex
            // and has many corners near each other in no helpful order.
            const double a = 2 * M_PI * i / n, r = 100 * (1 + 0.2 * std::sin(7 * a));
            ring.push_back({off + r * std::cos(a), off + r * std::sin(a)});
        }
        double area = 0;
        for (int i = 0; i < n; ++i) {
            const XY& p = ring[i];
            const XY& q = ring[(i + 1) % n];
            // The cross products are taken relative to off. With raw coordinates near 50000 the
            // large products would nearly cancel and cost digits of the expected area.
            area += (p.x - off) * (q.y - off) - (q.x - off) * (p.y - off);
            // Every tenth edge starts 0.0008 to the right of and 0.0004 above its corner. The
            // displacement is shortened by the same amounts, so its far end still meets the next
            // corner exactly and the gap lies at one joint.
            const double gap = i % 10 == 0 ? 0.0008 : 0;
            edges.push_back({p.x + gap, p.y + gap / 2, q.x - p.x - gap, q.y - p.y - gap / 2, 1});
        }
        area /= 2;
        // Both squares lie within about 31 of the centre, well inside the smallest radius of 80.
        // Their joints are exact, which is why their areas are checked to 1e-6 and the outer one
        // just to 0.05.
        for (const double hx : {-30.0, 20.0}) {
            const double x = off + hx, y = off - 5;
            edges.push_back({x, y, 10, 0, 0});
            edges.push_back({x + 10, y, 0, 10, 0});
            edges.push_back({x + 10, y + 10, -10, 0, 0});
            edges.push_back({x, y + 10, 0, -10, 0});
        }
        std::shuffle(edges.begin(), edges.end(), rng);
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const Edge& e = edges[i];
            // Every third element after the shuffle is entered from its far end with the
            // displacement negated. It is the same segment, so the joining must try both ends of
            // an element.
            if (i % 3 == 0) AddLine(e.x + e.dx, e.y + e.dy, -e.dx, -e.dy, e.code);
            else AddLine(e.x, e.y, e.dx, e.dy, e.code);
        }
        EndPart();
        ASSERT_EQ(Prepare(), -1);
        const PartType* pt = Part(0);
        ASSERT_NE(pt->outsideContour, nullptr);
        EXPECT_EQ(pt->outsideContour->count, n);
        // contourArea is the area of the outer loop alone: the expected value does not deduct the
        // two holes of 100 each.
        EXPECT_NEAR(pt->contourArea, area, 0.05);
        int holes = 0;
        for (const NestHole* h = pt->holes; h; h = h->next) {
            ++holes;
            EXPECT_NEAR(std::fabs(h->contour->area), 100, 1e-6);
        }
        EXPECT_EQ(holes, 2);
        EXPECT_EQ(Log().find("401"), std::string::npos);
        EXPECT_EQ(Log().find("403"), std::string::npos);
    }
}

TEST_F(Conversion, BoundaryCodesAndUnclosedLoops) {
    struct Case {
        const char* what;
        std::function<void()> outline;
        int32_t error;
        const char* warning;
        int32_t holes;
    } cases[] = {
        {"lone half circle as the outside", [] { AddArc(0, 0, 10, 0, M_PI, 1); }, 306, nullptr, 0},
        {"lone half circle as a hole",
         [] {
             // An open loop is treated by its role. As the outside it stops the job with 306, as
             // in the case before; as a hole it is dropped with warning 403, and the part goes on
             // with no hole.
             Rect(0, 0, 100, 100, 1);
             AddArc(50, 50, 10, 0, M_PI, 0);
         },
         -1, "403", 0},
        {"two code-0 loops",
         [] {
             // No loop is marked as the outside. The larger one takes that role although it is
             // added second, and the small square becomes its hole; warning 401 records the
             // choice.
             Rect(40, 40, 10, 10, 0);
             Rect(0, 0, 100, 100, 0);
         },
         -1, "401", 1},
        {"crossing edges",
         [] {
             AddLine(0, 0, 10, 0, 1);
             AddLine(10, 0, 0, 10, 1);
             // This edge runs from (10, 10) down to (5, -5) and cuts the bottom edge at x 6.67.
             // The next one comes back up and cuts it at x 3.33.
             AddLine(10, 10, -5, -15, 1);
             AddLine(5, -5, -5, 15, 1);
             AddLine(0, 10, 0, -10, 1);
         },
         307, nullptr, 0},
        {"doubled corner",
         [] {
             // Two squares meeting in one corner, walked as one loop.
             AddLine(0, 0, 10, 0, 1);
             AddLine(10, 0, 0, 10, 1);
             AddLine(10, 10, 10, 0, 1);
             AddLine(20, 10, 0, 10, 1);
             AddLine(20, 20, -10, 0, 1);
             // This edge reaches (10, 10) for the second time. No two edges cross here, so the
             // error is 308 and not the 307 of crossing edges.
             AddLine(10, 20, 0, -10, 1);
             AddLine(10, 10, -10, 0, 1);
             AddLine(0, 10, 0, -10, 1);
         },
         308, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // The cases share one log path. Removing the file makes sure that a warning found below
        // was written by this case.
        std::filesystem::remove(job.Sys() / "quill.err");
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        AddStockSheet(1, 1000, 2000, 1, kNoGrain);
        AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
        c.outline();
        EndPart();
        EXPECT_EQ(Prepare(), c.error);
        if (c.warning) {
            const std::string log = Log();
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        }
        if (c.error == -1) {
            int32_t holes = 0;
            for (const NestHole* h = Part()->holes; h; h = h->next) ++holes;
            EXPECT_EQ(holes, c.holes);
            // Both accepted cases have a 100 x 100 outside, and the hole of the code-0 case is not
            // deducted from outlineArea.
            EXPECT_NEAR(Part()->outlineArea, 10000, 1e-6);
        }
    }
}

TEST_F(Conversion, BeamAndToolCuts) {
    SetMachineType(1);
    SetBeamWidth(0.5);
    SetSheetInfo(1, 3, 1, 4, 0, 0, 0, 0, 1, 0.95, 0);
    AddStockSheet(1, 1000, 2000, 1, kNoGrain);
    // Tool 7 is a circle of radius 3 around the origin; a tool location later says where that
    // origin lands on the part.
    AddTool(7);
    AddArc(0, 0, 3, 0, 2 * M_PI, 0);
    EndTool();
    AddPart("BEAM", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    const double pts[4][4] = {{0, 0, 100, 0}, {100, 0, 0, 50}, {100, 50, -100, 0}, {0, 50, 0, -50}};
    for (const auto& l : pts) {
        AddLine(l[0], l[1], l[2], l[3], 1);
        // No tool is added under the number -1. These hits follow each edge of the part, and its
        // cut outline is then expected to grow by the beam width.
        AddToolhit(-1);
        AddToolLocation(l[0], l[1], 0);
        EndToolhit();
    }
    EndPart();
    AddPart("PUNCH", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    Rect(0, 0, 100, 50, 1);
    // Code -1 marks neither an outside nor a hole. The line leaves the top edge and runs up to y
    // 60, and it must not disturb the closed rectangle.
    AddLine(50, 50, 0, 10, -1);
    AddToolhit(7);
    AddToolLocation(50, 50, 0);  // a hit on the open cut, on the top edge
    EndToolhit();
    EndPart();
    ASSERT_EQ(Prepare(), -1);
    PartType* beam = Part(0);
    EXPECT_EQ(beam->outlineKind, 1);
    NestBox ob, cb, sb;
    GetPolygonBox(beam->outline, &ob);
    GetPolygonBox(beam->cutOutline, &cb);
    GetPolygonBox(beam->spacedOutline, &sb);
    // 100 + 2 * 0.5 = 101 and 50 + 2 * 0.5 = 51. Half of the spacing of 4 on either side then
    // gives 101 + 2 * 2 = 105.
    EXPECT_NEAR(cb.width, 101, 1e-3) << "widened by the beam on both sides";
    EXPECT_NEAR(cb.height, 51, 1e-3);
    EXPECT_NEAR(sb.width, 105, 1e-3) << "and by half the spacing";
    PartType* punch = Part(1);
    // The hit is centred on the top edge, so half of its disc lies outside the part: 9 * pi / 2,
    // about 14.1, which clears the margin of 10.
    EXPECT_GT(punch->cutContour->area, 100 * 50 + 10) << "the tool hit enlarged the cut contour";
    // The cut, spaced and lead-in outlines contain the outline.
    for (PartType* pt : {beam, punch}) {
        // covered_by lets edges coincide, as they may where no cut widened the outline.
        const BPoly o = ToBoost(pt->outline);
        for (const NestPolygon* q : {pt->cutOutline, pt->spacedOutline, pt->leadinOutline})
            EXPECT_TRUE(bg::covered_by(o, ToBoost(q))) << pt->name;
    }

    // A hit naming a tool that does not exist (errors of the input
    // preparation are logged when the intermediate files are asked for).
    Reset();
    ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
    SetIntermediateFileFlag(1);
    AddStockSheet(1, 1000, 2000, 1, kNoGrain);
    AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    AddLine(0, 0, 100, 0, 1);
    // This job adds no tool at all; tool 7 belonged to the job before the reset.
    AddToolhit(12);
    AddToolLocation(50, 0, 0);
    EndToolhit();
    AddLine(100, 0, 0, 50, 1);
    AddLine(100, 50, -100, 0, 1);
    AddLine(0, 50, 0, -50, 1);
    EndPart();
    EXPECT_EQ(Prepare(), 652);
    EXPECT_NE(Log().find("No tool \"12\""), std::string::npos) << Log();
}

TEST_F(Conversion, IrregularStockOffsetsByEdgeAllowanceAndGap) {
    struct Case {
        // With spacing 2, an allowance of 5 moves each edge by 5 - 2 / 2 = 4: the stock narrows to
        // 492 and the hole grows to 58. The value -999 is not taken as a length; the stock then
        // widens by 1 on each side to 502, and the hole grows by 1 to 52.
        double allowance, shrink, holeGrowth;
    } cases[] = {{5, 4, 4}, {-999, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowance);
        Reset();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        SetSheetInfo(1, 3, 1, 2, 0, 0, 0, 0, 1, 0.95, 1);
        SetIrStockEdgeAllowance(c.allowance);
        AddIrStockSheet("SK", 1, 1, kNoGrain);
        Rect(0, 0, 500, 300, 1);
        Rect(200, 100, 50, 50, 0);
        EndIrStockSheet();
        AddPart("P", 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
        Rect(0, 0, 10, 10, 1);
        EndPart();
        ASSERT_EQ(Prepare(), -1);
        const IrStock* s = Engine().irStocks;
        ASSERT_NE(s, nullptr);
        // The stock's own outline comes first in the list and the obstacles made from its holes
        // follow it.
        ASSERT_TRUE(s->outline && s->outline->next);
        // The directions are the reverse of a part's, where the outside runs counter-clockwise and
        // holes clockwise.
        EXPECT_LT(PolygonSignedArea2(s->outline), 0) << "the stock outline is clockwise";
        NestBox o, h;
        GetPolygonBox(s->outline, &o);
        GetPolygonBox(s->outline->next, &h);
        EXPECT_NEAR(o.width, 500 - 2 * c.shrink, 1e-3);
        EXPECT_NEAR(h.width, 50 + 2 * c.holeGrowth, 1e-3);
        EXPECT_GT(PolygonSignedArea2(s->outline->next), 0) << "obstacles are counter-clockwise";
        EXPECT_EQ(s->rectangular, 1);
        // 500 * 300 is the area as entered: neither the offsets nor the hole of 2500 change it.
        // The rectangular flag likewise stays set in spite of the hole.
        EXPECT_NEAR(s->outlineArea, 150000, 1e-6);
    }
}

// The area of each converted outline against the input's own area: exact for
// straight edges, within the chord error for arcs.
TEST_F(Conversion, ConvertedAreasMatchTheInput) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(5, 60);
    AddStockSheet(1, 3000, 3000, 1, kNoGrain);
    std::vector<double> expected;
    for (int i = 0; i < 30; ++i) {
        // With r a quarter of the shorter side, the straight piece between the two arcs is at
        // least h / 2 long, and the hole, which ends at w / 2 and h / 2, stays clear of the
        // rounding.
        const double w = u(rng) * 2, h = u(rng), r = std::min(w, h) / 4;
        AddPart(("R" + std::to_string(i)).c_str(), 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
        // A rectangle with rounded right corners and a rectangular hole.
        AddLine(0, 0, w - r, 0, 1);
        AddArc(w - r, r, r, -M_PI / 2, M_PI / 2, 1);
        AddLine(w, r, 0, h - 2 * r, 1);
        AddArc(w - r, h - r, r, 0, M_PI / 2, 1);
        AddLine(w - r, h, -(w - r), 0, 1);
        AddLine(0, h, 0, -h, 1);
        Rect(w / 4, h / 4, w / 4, h / 4, 0);
        EndPart();
        // Each rounded corner loses r * r - pi * r * r / 4, together (4 - pi) / 2 * r * r. The
        // hole takes w / 4 * h / 4, a sixteenth of the rectangle.
        expected.push_back(w * h - (4 - M_PI) / 2 * r * r - w * h / 16);
    }
    ASSERT_EQ(Prepare(), -1);
    for (int i = 0; i < 30; ++i) {
        const PartType* pt = Part(i);
        SCOPED_TRACE(pt->name);
        EXPECT_NEAR(pt->netContourArea, expected[i], 1e-6 * expected[i]);
        // The contour keeps true arcs and must match closely. The outline replaces them by chords
        // lying outside the arc, so its area may exceed the expected one, here by under 1 percent,
        // but not fall below it.
        EXPECT_GE(pt->netOutlineArea, expected[i] - 1e-9);
        EXPECT_LT(pt->netOutlineArea, expected[i] * 1.01);
        ASSERT_NE(pt->holes, nullptr);
        EXPECT_LT(PolygonSignedArea2(pt->holes->outline), 0) << "holes are clockwise";
    }
}

// The faster sheet filter keeps exactly the sheets, rotations and areas of
// the plain walk over every sheet.
TEST_F(Conversion, SheetFilterAgreesWithThePlainWalk) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> size(20, 400);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Reset();
        ASSERT_EQ(tsltest::ErrorOf([&] { InitNestWorker(job.SysText(), job.WorkText()); }), -1);
        struct Sheet {
            double x, y;
        };
        std::vector<Sheet> sheets;
        for (int i = 0; i < 25; ++i) {
            const double x = size(rng), y = size(rng);
            sheets.push_back({x, y});
            // The length goes in first, so y is passed before x; the sheets list keeps the sizes
            // along the nesting frame's x and y.
            AddStockSheet(1, y, x, 1 + i % 3, kNoGrain);
        }
        for (int i = 0; i < 6; ++i) {
            // The three lines form a triangle with corners (0, 0), (w, 0) and (w - s, h). If s
            // exceeds w, the top corner lies left of the origin, which is still a valid outline.
            const double w = size(rng) / 2, h = size(rng) / 4, s = size(rng) / 8;
            AddPart(("P" + std::to_string(i)).c_str(), 1, 0, 0, nullptr, 0, 1, kNoGrain, 0);
            AddLine(0, 0, w, 0, 1);
            AddLine(w, 0, -s, h, 1);
            AddLine(w - s, h, -(w - s), -h, 1);
            EndPart();
        }
        // When none of the six parts fits any of the 25 sheets, 201 is the correct answer and the
        // round has nothing to compare.
        const int32_t err = Prepare();
        if (err != -1) {
            EXPECT_EQ(err, 201);
            continue;
        }
        // The plain walk: every part's unturned box and edge turns against
        // every sheet.
        std::vector<bool> keep(sheets.size(), false);
        for (const PartRef* r = Engine().runPartList; r; r = r->next) {
            const PartType* pt = r->partType;
            std::vector<XY> pts;
            const PolyVertex* v = pt->outline->head;
            for (int32_t i = 0; i < pt->outline->count; ++i, v = v->next) pts.push_back({v->x, v->y});
            // Turns the points by a about the origin and gives the extent of the result. The
            // origin's place is irrelevant, as width and height do not depend on it.
            auto box = [&](double a, double* w, double* h) {
                double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
                for (const XY& p : pts) {
                    const double x = p.x * std::cos(a) - p.y * std::sin(a);
                    const double y = p.x * std::sin(a) + p.y * std::cos(a);
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
                *w = x1 - x0;
                *h = y1 - y0;
            };
            double w, h;
            box(0, &w, &h);
            double keptRot = 0, ks = std::min(w, h), kl = std::max(w, h), area = w * h;
            // Marks each sheet that takes the box, with 0.0001 of leeway. The check of a turn
            // further down has no leeway: a turn must truly fit some sheet before it may keep
            // sheets or change the stored rotation.
            auto mark = [&](double bw, double bh) {
                for (std::size_t i = 0; i < sheets.size(); ++i)
                    if (BoxFitsSheet(bw - 0.0001, bh - 0.0001, sheets[i].x, sheets[i].y)) keep[i] = true;
            };
            mark(w, h);
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const XY& a = pts[i];
                const XY& b = pts[(i + 1) % pts.size()];
                // Turning by the negative of the edge's angle lays that edge along x: an edge
                // rising at 30 degrees is turned by -30.
                const double rot = -std::atan2(b.y - a.y, b.x - a.x);
                box(rot, &w, &h);
                bool fits = false;
                for (const Sheet& s : sheets) fits = fits || BoxFitsSheet(w, h, s.x, s.y);
                if (!fits) continue;
                mark(w, h);
                const double sm = std::min(w, h), lg = std::max(w, h);
                // The box with the shorter small side wins. Small sides within 0.0001 of each
                // other count as equal, and then the shorter long side decides.
                if (sm < ks - 0.0001 || (std::fabs(sm - ks) <= 0.0001 && lg < kl - 0.0001)) {
                    keptRot = rot;
                    ks = sm;
                    kl = lg;
                }
                // The smallest area is tracked apart from the kept turn and may come from a
                // different edge.
                if (w * h < area - 0.000001) area = w * h;
            }
            // gridValue1 holds the kept turn with its sign reversed, which is the angle of the
            // edge laid flat, or 0 when the unturned box stays best.
            EXPECT_DOUBLE_EQ(pt->gridValue1, -keptRot);
            EXPECT_DOUBLE_EQ(pt->holderValue, area);
        }
        int32_t kept = 0;
        for (bool k : keep) kept += k;
        EXPECT_EQ(SheetCount(), kept);
        // Sheet order: priority, then usable area, ties in their order.
        for (const StockSheet* s = Engine().stockSheets; s && s->next; s = s->next) {
            EXPECT_LE(s->priority, s->next->priority);
            if (s->priority == s->next->priority) {
                EXPECT_LE(s->usableX * s->usableY, s->next->usableX * s->next->usableY);
            }
        }
    }
}

TEST_F(Conversion, ClusterMembersAndShape) {
    AddStockSheet(1, 1000, 2000, 1, kNoGrain);
    AddPart("A", 4, 0, 0, nullptr, 0, 1, kNoGrain, 1);
    Rect(0, 0, 100, 50, 1);
    EndPart();
    AddPart("B", 4, 0, 0, nullptr, 0, 1, kNoGrain, 0);
    Rect(0, 0, 30, 30, 1);
    EndPart();
    AddCluster("K", 1, 2);
    AddPartToCluster("K", "A", 1, 0, 0, 0);
    AddPartToCluster("K", "B", 1, 100, 0, 0);
    // Neither the lower-case cluster name nor the unknown part may stop the job, add a second
    // cluster or alter the shape.
    AddPartToCluster("k", "NOSUCH", 1, 0, 0, 0);
    EndCluster();
    ASSERT_EQ(Prepare(), -1);
    const NestCluster* k = Engine().clusters;
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->next, nullptr);
    ASSERT_NE(k->shape, nullptr);
    EXPECT_EQ(k->shape->kind, 10);
    // B stands at x 100, directly beside A: 100 + 30 = 130 wide, and as high as A, the taller of
    // the two.
    EXPECT_NEAR(k->shape->box.width, 130, 1e-9);
    EXPECT_NEAR(k->shape->box.height, 50, 1e-9);
    EXPECT_EQ(k->quantityLeft, 2);
    for (PartType* pt : {Part(0), Part(1)}) {
        ASSERT_NE(pt->clusters, nullptr);
        EXPECT_EQ(pt->clusters->quantity, -1);
        // Both member types point to the cluster's own shape, not to copies, so a change to it is
        // seen through each of them.
        EXPECT_EQ(pt->clusters->shape, k->shape);
    }
}

}  // namespace
