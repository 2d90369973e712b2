// Jobs one after another in one process: every job reads its own quill.sys
// and quill.tol (what a file leaves out has the defaults, never the value of
// an earlier job), and however a job ends (NEndNest, an abort, or a new
// NInitNest without an end) no geometry module keeps a list of the freed
// pool.
#include "nesting/tessala/Tessala.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "nesting/tessala/geometry/ArcApprox.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Offset.h"
#include "nesting/tessala/geometry/PairSearch.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/interface/Worker.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

const std::string kSysHead = "# TESSALA SYSTEM CONTROL FILE  V8 ENGLISH\n@SHP_APPROX\n";

// What the geometry code of a job works with, seen from inside the run.
struct JobView {
    int32_t arc90Count = 0;
    int32_t quarterChords = 0;    // chords of a clockwise quarter circle
    int32_t expandedCorners = 0;  // corners of a 10 x 10 square grown by 1
    int32_t approxVertexLimit = 0;
    int32_t simplifyVertexLimit = 0;
    int32_t groupPackingForced = 0;
};

JobView LookInsideTheRun() {
    JobView v;
    v.arc90Count = Geo().arc.arc90Count;
    // Without stock sheets the reference size is the diameter and a quarter
    // circle gets Arc90Count + 1 chords; the job's converted sheets are set
    // aside for the measurement.
    StockSheet* sheets = Engine().stockSheets;
    Engine().stockSheets = nullptr;
    SetArcSegmentCount(100);
    Engine().stockSheets = sheets;
    ArcVertex p0, p1;
    p0.x = 100;
    p1.y = 100;
    NestContour* arc = NewContour();
    ApproximateArc(&p0, &p1, -std::tan(M_PI / 8), 100, 1, arc);
    v.quarterChords = arc->count;
    NestPolygon* square = NewPolygon();
    const double corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (const auto& c : corners) {
        PolyVertex* pv = NewVertex();
        pv->x = c[0];
        pv->y = c[1];
        AppendVertex(square, pv);
    }
    square->count = 4;
    ExpandPolygon(&square, 1);
    v.expandedCorners = square->count;
    v.approxVertexLimit = Geo().approx.vertexLimit;
    v.simplifyVertexLimit = Geo().control.simplifyVertexLimit;
    v.groupPackingForced = Geo().control.groupPackingForced;
    return v;
}

// The module lists a run fills, filled by hand.
void FillModuleLists() {
    AddKeyedPoint(0, 1, 2);
    AddKeyedPoint(1, 3, 4);
    CacheArcCount(0.4, 10, 7);
    AddCrossingPair(NewVertex(), NewVertex());
}

void ExpectModuleListsEmpty() {
    EXPECT_EQ(KeyedPointCount(0), 0);
    EXPECT_EQ(KeyedPointCount(1), 0);
    EXPECT_EQ(FindCachedArcCount(0.4, 10), -1);
    EXPECT_EQ(RelationState().crossings, nullptr);
}

class JobCycle : public ::testing::Test {
protected:
    void TearDown() override { NEndNest(); }
    int32_t Init() { return NInitNest(job.SysText().c_str(), job.WorkText().c_str()); }
    // side 3000: wider than the sheet either way, so a run ends without a layout.
    void SmallJob(double side = 10) {
        NAddStockSheet(1, 1000, 2000, 1, -999);
        NAddPart("P", 2, 0, 0, nullptr, 0, 1, -999, 0);
        NAddLine(0, 0, side, 0, 1);
        NAddLine(side, 0, 0, side, 1);
        NAddLine(side, side, -side, -side, 1);
        NEndPart();
    }
    // The run's first steps as NStartNest takes them, on a worker behind the
    // export boundary, then a look at what the geometry code would use.
    int32_t Prepare(JobView* view) {
        return RunOnWorkerThread([view] {
            ApplySettings();
            PrepareNestInput();
            *view = LookInsideTheRun();
        });
    }
    void WriteSys(const char* name, const std::string& text) { tsltest::WriteFile(job.Sys() / name, text); }
    tsltest::TempJob job;
};

TEST_F(JobCycle, EachJobReadsItsOwnControlAndToleranceFiles) {
    WriteSys("quill.tol", "ARC_APPROX_ERROR_TOLL\n0\nARC_90_APPROX_NUM\n10\nSHP_EXPAND\n120 1\n");
    WriteSys("quill.sys", kSysHead + "12\n5\n25\n8\n2\n0.08\n3\n@NEST_CONTROL\n2\n"
                                     "@SIMPLIFY_CONTROL\n80\n0\n0.05\n");
    ASSERT_EQ(Init(), -1);
    SmallJob();
    JobView first;
    ASSERT_EQ(Prepare(&first), -1);
    EXPECT_EQ(first.arc90Count, 10);
    EXPECT_EQ(first.quarterChords, 11);
    EXPECT_EQ(first.expandedCorners, 8) << "corners of 90 degrees are bevelled under a 120 degree limit";
    EXPECT_EQ(first.approxVertexLimit, 12);
    EXPECT_EQ(first.simplifyVertexLimit, 80);
    EXPECT_EQ(first.groupPackingForced, 1);
    ASSERT_EQ(NEndNest(), -1);
    EXPECT_EQ(PoolLiveBlockCount(), 0u);
    ExpectModuleListsEmpty();

    // The second job's files name neither the chord count nor any control
    // section: it gets the defaults, not the first job's values.
    WriteSys("quill.tol", "ARC_APPROX_ERROR_TOLL\n0\nSHP_EXPAND\n90 1\n");
    WriteSys("quill.sys", kSysHead + "11\n5\n25\n8\n2\n0.08\n3\n");
    ASSERT_EQ(Init(), -1);
    SmallJob();
    JobView second;
    ASSERT_EQ(Prepare(&second), -1);
    EXPECT_EQ(second.arc90Count, 4);
    EXPECT_EQ(second.quarterChords, 5) << "not the count the first job's arc memory held";
    EXPECT_EQ(second.expandedCorners, 4);
    EXPECT_EQ(second.approxVertexLimit, 11);
    EXPECT_EQ(second.simplifyVertexLimit, 50);
    EXPECT_EQ(second.groupPackingForced, 0);
    // The whole run reads the files too: without quill.tol it fails with 140.
    std::filesystem::remove(job.Sys() / "quill.tol");
    EXPECT_EQ(NEndNest(), -1);
    ASSERT_EQ(Init(), -1);
    SmallJob();
    EXPECT_EQ(NStartNest(nullptr, 0), 140);
}

TEST_F(JobCycle, AJobAfterAnAbortedJobStartsClean) {
    // The first job has read quill.sys and filled the module lists when the
    // missing quill.tol ends it.
    WriteSys("quill.sys", kSysHead + "12\n5\n25\n8\n2\n0.08\n3\n@SIMPLIFY_CONTROL\n80\n0\n0.05\n");
    const std::string tolerances = tsltest::ReadFile(job.Sys() / "quill.tol");
    std::filesystem::remove(job.Sys() / "quill.tol");
    ASSERT_EQ(Init(), -1);
    SmallJob();
    FillModuleLists();
    JobView view;
    EXPECT_EQ(Prepare(&view), 140);
    EXPECT_EQ(PoolLiveBlockCount(), 0u);
    ExpectModuleListsEmpty();
    EXPECT_EQ(Geo().control.simplifyVertexLimit, 50);
    EXPECT_EQ(Geo().approx.vertexLimit, 10);

    WriteSys("quill.tol", tolerances);
    WriteSys("quill.sys", kSysHead + "10\n5\n25\n8\n2\n0.08\n3\n");
    ASSERT_EQ(Init(), -1);
    SmallJob();
    ASSERT_EQ(Prepare(&view), -1);
    EXPECT_EQ(view.simplifyVertexLimit, 50);
    EXPECT_EQ(view.quarterChords, 5);
    EXPECT_EQ(KeyedPointCount(0), 0);
    EXPECT_EQ(NEndNest(), -1);
    EXPECT_EQ(PoolLiveBlockCount(), 0u);
}

// However a job ends, the lists the geometry modules keep between calls
// are forgotten with the pool they point into.
TEST_F(JobCycle, EveryEndOfAJobForgetsTheModuleLists) {
    struct Ending {
        const char* name;
        std::function<void()> end;
        bool poolEmpty;
    };
    const Ending endings[] = {
        {"NEndNest", [] { EXPECT_EQ(NEndNest(), -1); }, true},
        {"run ended by an error",
         [] {
             // A tool hit of a tool the job does not have: the run ends with 652.
             NAddPart("T", 1, 0, 0, nullptr, 0, 1, -999, 0);
             NAddLine(0, 0, 10, 0, 1);
             NAddToolhit(3);
             NAddToolLocation(5, 0, 0);
             NEndToolhit();
             NAddLine(10, 0, 0, 10, 1);
             NAddLine(10, 10, -10, -10, 1);
             NEndPart();
             EXPECT_EQ(NStartNest(nullptr, 0), 652);
         },
         true},
        {"input error", [] { EXPECT_EQ(NAddPart(std::string(250, 'N').c_str(), 1, 0, 0, nullptr, 0, 1, -999, 0), 116); },
         true},
        {"NInitNest without NEndNest", [this] { EXPECT_EQ(Init(), -1); }, false},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(Init(), -1);
        SmallJob(std::string(e.name) == "run without a layout" ? 3000 : 10);
        FillModuleLists();
        EXPECT_EQ(KeyedPointCount(0), 1);
        e.end();
        ExpectModuleListsEmpty();
        if (e.poolEmpty) {
            EXPECT_EQ(PoolLiveBlockCount(), 0u);
        }
        EXPECT_EQ(NEndNest(), -1);
        EXPECT_EQ(PoolLiveBlockCount(), 0u);
    }
}

}  // namespace
