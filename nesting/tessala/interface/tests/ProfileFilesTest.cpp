// The intermediate files of the input conversion against golden copies, the
// mirrored profile read back against the one computed in memory, the same
// job through the export calls and through its .tsl replay, and a run after
// every kind of input error.
#include "nesting/tessala/Tessala.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/ProfileFiles.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/interface/TslReader.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/HostileOutlines.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;
namespace fs = std::filesystem;

namespace {

fs::path GoldenDir() {
    const char* root = std::getenv("SUITE_SOURCE_DIR");
    return fs::path(root ? root : ".") / "nesting/tessala/interface/tests/golden";
}

void Rect(double x, double y, double w, double h, int32_t code) {
    NAddLine(x, y, w, 0, code);
    NAddLine(x + w, y, 0, h, code);
    NAddLine(x + w, y + h, -w, 0, code);
    NAddLine(x, y + h, 0, -h, code);
}

// The fixture job: the golden copies of its files are computed from this
// input, without the engine, by golden/make_golden.py (which holds the job as
// data: change both together). A square, a circle, a plate with two holes, an arc-edged
// mirror-allowed part with tool hits and a lead-in, an irregular stock with
// a hole, a tool and a clamp.
void FixtureJob() {
    NSetSheetInfo(1, 3, 1, 2, 10, 10, 10, 10, 1, 0.95, 0);
    NAddStockSheet(3, 1250, 2500, 1, -999);
    NAddIrStockSheet("SKEL", 1, 2, -999);
    Rect(0, 0, 800, 600, 1);
    Rect(300, 200, 100, 80, 0);
    NEndIrStockSheet();
    NAddTool(5);
    NAddArc(0, 0, 4, 0, 2 * M_PI, 0);
    NEndTool();
    NAddPart("SQUARE", 4, 0, 0, nullptr, 0, 1, -999, 0);
    Rect(0, 0, 100, 100, 1);
    NEndPart();
    const double angles[] = {0, M_PI / 2, M_PI};
    NAddPart("DISC", 2, 0, 3, angles, 0, 1, -999, 0);
    NAddArc(50, 50, 50, 0, 2 * M_PI, 1);
    NEndPart();
    NAddPart("PLATE", 2, 0, 0, nullptr, 0, 2, -999, 0);
    Rect(0, 0, 300, 200, 1);
    NAddArc(60, 100, 20, 0, 2 * M_PI, 0);
    Rect(150, 50, 100, 100, 0);
    NEndPart();
    NAddPart("TAB", 3, 1, 0, nullptr, 0, 1, -999, 1);
    NAddLine(0, 0, 200, 0, 1);
    NAddToolhit(5);
    NAddToolLocation(50, 0, 0);
    NAddToolLocation(150, 0, 0);
    NEndToolhit();
    NAddLine(200, 0, 0, 50, 1);
    NAddArc(150, 50, 50, 0, M_PI, 1);
    NAddLine(100, 50, -100, 0, 1);
    NAddLine(0, 50, 0, -50, 1);
    NAddLeadin();
    NAddLine(0, 25, -10, 0, 1);
    NEndLeadin();
    NEndPart();
    NAddClamp(100, 0, 160, 30, 0);
}

class ProfileFiles : public ::testing::Test {
protected:
    void TearDown() override { NEndNest(); }
    int32_t Init() {
        // A short placement search: these runs are about the files, not the layouts.
        const std::string sys = tsltest::ReadFile(job.Sys() / "quill.sys");
        const std::size_t at = sys.find("@PLACE_CONTROL\n");
        if (at != std::string::npos)
            tsltest::WriteFile(job.Sys() / "quill.sys", sys.substr(0, at) + "@PLACE_CONTROL\n0\n1\n1\n1\n");
        return NInitNest(job.SysText().c_str(), job.WorkText().c_str());
    }
    tsltest::TempJob job;
};

const char* const kFiles[] = {"SQUARE.vec", "_TSQUARE.vec", "DISC.vec",   "PLATE.vec",
                              "_TPLATE.vec", "TAB.vec",     "_TTAB.vec",  "_MTAB.vec",
                              "_T_MTAB.vec", "TAB.vcl",     "_MTAB.vcl",  "SKEL.stk",
                              "default.job", "default.tls"};

TEST_F(ProfileFiles, FixtureJobWritesTheGoldenFiles) {
    ASSERT_EQ(Init(), -1);
    NSetIntermediateFileFlag(1);
    FixtureJob();
    EXPECT_EQ(NStartNest(nullptr, 0), -1);
    for (const char* name : kFiles) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(tsltest::Exists(job.Work() / name));
        EXPECT_EQ(tsltest::ReadFile(job.Work() / name), tsltest::ReadFile(GoldenDir() / name));
    }
}

TEST_F(ProfileFiles, NoFileWithoutTheFlag) {
    ASSERT_EQ(Init(), -1);
    FixtureJob();
    EXPECT_EQ(NStartNest(nullptr, 0), -1);
    for (const char* name : kFiles) EXPECT_FALSE(tsltest::Exists(job.Work() / name)) << name;
}

// The mirrored contour comes from memory; the "_M" file read back gives it
// again within the file's six decimals.
TEST_F(ProfileFiles, MirroredProfileReadBackMatchesMemory) {
    ASSERT_EQ(Init(), -1);
    NSetIntermediateFileFlag(1);
    FixtureJob();
    int32_t result = 0;
    NestContour* fromFile = nullptr;
    std::vector<std::array<double, 3>> memory;
    result = tsltest::ErrorOf([&] {
        ApplySettings();
        PrepareNestInput();
        for (PartRef* r = Engine().allParts; r; r = r->next) {
            if (std::string(r->partType->name) != "TAB") continue;
            for (const NestContour* c = r->partType->mirrorContour; c; c = c->next) {
                const ArcVertex* v = c->head;
                for (int32_t i = 0; i < c->count; ++i, v = v->next) memory.push_back({v->x, v->y, v->bulge});
            }
        }
        fromFile = ReadProfileFile(job.WorkText() + "_MTAB.vec");
        std::size_t k = 0;
        for (const NestContour* c = fromFile; c; c = c->next) {
            const ArcVertex* v = c->head;
            for (int32_t i = 0; i < c->count; ++i, v = v->next, ++k) {
                ASSERT_LT(k, memory.size());
                EXPECT_NEAR(v->x, memory[k][0], 1e-6);
                EXPECT_NEAR(v->y, memory[k][1], 1e-6);
                EXPECT_NEAR(v->bulge, memory[k][2], 1e-6);
            }
        }
        EXPECT_EQ(k, memory.size());
    });
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(memory.empty());
}

// The same job through the export calls and through the .tsl replay of it
// converts into the same part types.
TEST_F(ProfileFiles, ExportsAndReplayConvertAlike) {
    auto summary = [this](bool replay, const std::string& tslPath) {
        EXPECT_EQ(Init(), -1);
        if (replay) {
            EXPECT_EQ(NReadTsl(tslPath.c_str()), -1);
        } else {
            FixtureJob();
            std::string error;
            EXPECT_TRUE(WriteTslFile(tslPath, &error)) << error;
        }
        std::string out;
        const int32_t r = tsltest::ErrorOf([&] {
            ApplySettings();
            PrepareNestInput();
            for (PartRef* p = Engine().allParts; p; p = p->next) {
                const PartType* pt = p->partType;
                out += FormatText("%s %d %.6f %.6f %.6f %d\n", pt->name, pt->outline->count, pt->outlineArea,
                                  pt->netOutlineArea, pt->cutContour ? pt->cutContour->area : 0.0,
                                  pt->angleMode);
            }
            for (StockSheet* s = Engine().stockSheets; s; s = s->next)
                out += FormatText("sheet %.4f %.4f\n", s->usableX, s->usableY);
            for (IrStock* s = Engine().irStocks; s; s = s->next)
                out += FormatText("ir %s %.4f\n", s->name, s->outlineArea);
        });
        EXPECT_EQ(r, -1);
        NEndNest();
        return out;
    };
    const std::string tsl = (job.Root() / "fixture.tsl").string();
    const std::string direct = summary(false, tsl);
    const std::string replayed = summary(true, tsl);
    EXPECT_FALSE(direct.empty());
    EXPECT_EQ(direct, replayed);
}

// After every error of the input the next job of the process runs.
TEST_F(ProfileFiles, AJobRunsAfterEachInputError) {
    struct Case {
        const char* what;
        void (*job)();
        int32_t error;
    } cases[] = {
        {"half circle", [] {
             NAddStockSheet(1, 1000, 1000, 1, -999);
             NAddPart("H", 1, 0, 0, nullptr, 0, 1, -999, 0);
             NAddArc(0, 0, 10, 0, M_PI, 1);
             NEndPart();
         }, 306},
        {"not finite", [] {
             NAddStockSheet(1, 1000, 1000, 1, -999);
             NAddPart("N", 1, 0, 0, nullptr, 0, 1, -999, 0);
             Rect(0, 0, std::nan(""), 10, 1);
             NEndPart();
         }, 306},
        {"infinite sheet", [] {
             NAddStockSheet(1, HUGE_VAL, 1000, 1, -999);
             NAddPart("P", 1, 0, 0, nullptr, 0, 1, -999, 0);
             Rect(0, 0, 10, 10, 1);
             NEndPart();
         }, 306},
        {"no tool", [] {
             NAddStockSheet(1, 1000, 1000, 1, -999);
             NAddPart("T", 1, 0, 0, nullptr, 0, 1, -999, 0);
             NAddLine(0, 0, 10, 0, 1);
             NAddToolhit(3);
             NAddToolLocation(5, 0, 0);
             NEndToolhit();
             NAddLine(10, 0, 0, 10, 1);
             NAddLine(10, 10, -10, -10, 1);
             NEndPart();
         }, 652},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Init(), -1);
        c.job();
        EXPECT_EQ(NStartNest(nullptr, 0), c.error);
        ASSERT_EQ(Init(), -1);
        NAddStockSheet(1, 1000, 1000, 1, -999);
        NAddPart("OK", 1, 0, 0, nullptr, 0, 1, -999, 0);
        Rect(0, 0, 10, 10, 1);
        NEndPart();
        EXPECT_EQ(NStartNest(nullptr, 0), -1) << "a sound job after the failed one";
        NEndNest();
    }
}

// Hostile outlines through the export calls and through their .tsl replay:
// an error number or a completed run, and nothing written outside the
// job's folders.
// The rounds in TESSALA_HOSTILE_SHARE="K/N" (every N-th from the K-th), or
// all: CTest runs the shares side by side, as a few rounds take long. Every
// job is made in any case, so that each round gets the same one.
bool HostileRoundInShare(int round) {
    const char* share = std::getenv("TESSALA_HOSTILE_SHARE");
    int k = 0, n = 0;
    if (!share || std::sscanf(share, "%d/%d", &k, &n) != 2 || n < 1 || k < 1 || k > n) return true;
    return round % n == k - 1;
}

TEST_F(ProfileFiles, HostileOutlinesEndInAnErrorNumber) {
    std::mt19937 rng(2024);
    const std::string tsl = (job.Root() / "hostile.tsl").string();
    bool anyWritten = false;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Init(), -1);
        NSetIntermediateFileFlag(round % 2);
        tsltest::HostileJob(rng);
        if (!HostileRoundInShare(round)) {
            NEndNest();
            continue;
        }
        std::string error;
        const bool written = WriteTslFile(tsl, &error);
        anyWritten = anyWritten || written;
        // A completed run answers -1 also when it warned; it then has its
        // layouts. Anything else is an error number.
        const int32_t direct = NStartNest(nullptr, 0);
        if (direct == -1) EXPECT_GT(NGetTotalSheetNo(), 0) << "never success without a layout";
        else EXPECT_GT(direct, 0) << "an error number";
        NEndNest();
        if (written) {
            ASSERT_EQ(Init(), -1);
            const int32_t read = NReadTsl(tsl.c_str());
            const int32_t replayed = read == -1 ? NStartNest(nullptr, 0) : read;
            if (replayed == -1) EXPECT_GT(NGetTotalSheetNo(), 0) << "never success without a layout";
            else EXPECT_GT(replayed, 0);
            NEndNest();
        }
    }
    std::set<std::string> top;
    for (const auto& entry : fs::directory_iterator(job.Root())) top.insert(entry.path().filename().string());
    std::set<std::string> expected{"sys", "work"};
    if (anyWritten) expected.insert("hostile.tsl");
    EXPECT_EQ(top, expected);
}

}  // namespace
