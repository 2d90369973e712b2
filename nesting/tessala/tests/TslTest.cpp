// The TSL replay file: the reader's record rules and errors, the same job
// given by calls and by a replay giving byte-identical dumps, and the
// writer's round trip.
#include "nesting/tessala/interface/TslReader.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "nesting/tessala/Tessala.h"
#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

// Checks the replay reader, the input calls and the writer against each other. Each test starts
// with an initialised engine; Replay writes a text to a file and reads it into the same store that
// the NAdd and NSet calls fill, and -1 means success. Comparison goes through Dumps, which turns
// the store into text, so two ways of describing a job count as equal when their dumps match byte
// for byte. NInitNest comes between two jobs that are compared, so the second starts from an empty
// store.
class Tsl : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1); }
    void TearDown() override { NEndNest(); }
    // Returns the reader's own code. The file name matters: without its extension it becomes the
    // engine's job name, so job.tsl gives job.
    int32_t Replay(const std::string& text, const std::string& name = "job.tsl") {
        const auto path = job.Root() / name;
        tsltest::WriteFile(path, text);
        return NReadTsl(path.string().c_str());
    }
    // setting.dat and input.dat as the dump calls write them.
    std::string Dumps() {
        // Both calls write into the work folder and replace what the last Dumps left there, so the
        // result is returned as text and must be kept before the next job.
        NCheckSetting();
        NCheckInput();
        return tsltest::ReadFile(job.Work() / "setting.dat") + tsltest::ReadFile(job.Work() / "input.dat");
    }
    tsltest::TempJob job;
};

TEST_F(Tsl, RecordValuesAndDefaults) {
    ASSERT_EQ(Replay("8 9 9 9\n"
                     "8 2 1250 2500\n"
                     "7 5 B1 0 2 0 1.5708 1 3 -999 0\n"
                     "1 1 0 0 10 0\n"
                     "2 0 5 5 1 0 6.283185307179586\n"
                     "7 1 B2\n"
                     "1 1 0 0 1 0\n"
                     "9 1 2 3\n"),
              -1);
    const InputStore& in = Input();
    ASSERT_NE(in.stockSheets, nullptr);
    EXPECT_EQ(in.stockSheets->next, nullptr) << "the title line is ignored even when it is a record";
    EXPECT_EQ(in.stockSheets->quantity, 2);
    // The sheet's two sizes change places in the store: 1250 2500 in the record gives usableX 2500
    // and usableY 1250.
    EXPECT_EQ(in.stockSheets->usableX, 2500);
    EXPECT_EQ(in.stockSheets->usableY, 1250);
    // The record ends after the sizes, so priority 1 and grain -999 are defaults.
    EXPECT_EQ(in.stockSheets->priority, 1);
    EXPECT_EQ(in.stockSheets->grainAngle, -999);
    const InputPart* b1 = in.parts;
    ASSERT_NE(b1, nullptr);
    EXPECT_STREQ(b1->name, "B1");
    EXPECT_EQ(b1->quantity, 5);
    // The angle count decides where the later fields begin: after 2 come the angles 0 and 1.5708,
    // and only then cut type 1, priority 3 and grain -999.
    ASSERT_EQ(b1->angleCount, 2);
    EXPECT_EQ(b1->angles[1], 1.5708);
    EXPECT_EQ(b1->commonCutType, 1);
    EXPECT_EQ(b1->priority, 3);
    EXPECT_EQ(b1->grainDirection, -999);
    EXPECT_EQ(b1->outline->elements->next->type, 2);
    EXPECT_EQ(b1->outline->elements->next->boundaryCode, 0);
    const InputPart* b2 = b1->next;
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b2->priority, 1);
    EXPECT_EQ(b2->angleCount, 0);
    ASSERT_NE(in.clamps, nullptr);
    EXPECT_EQ(in.clamps->xmax, 3);
    EXPECT_EQ(in.clamps->ymax, 0) << "missing clamp values are 0";
    EXPECT_EQ(in.clamps->xstk, 0);
    EXPECT_EQ(Engine().jobName, "job");
}

TEST_F(Tsl, MembersOfPartsAndClusters) {
    ASSERT_EQ(Replay("title\n"
                     "1 1 0 0 5 5\n"  // an element outside any record is skipped
                     "7 4 P 0 0\n"
                     "1 1 0 0 10 0\n"
                     "6 12\n5 1 2 0\n5 3 4 0\n"
                     "11\n1 1 0 0 -1 0\n"
                     "7 4 Q 0 0\n"  // the lead-in is closed by the next part and kept
                     "11\n1 1 0 0 -1 0\n12\n"
                     "1 1 0 0 3 0\n"
                     "14 2 CL 1\n15 2 _MP 1 2 0.5\n16 1 Q 0 0 0\n15 1 Q 3 3 0\n"),
              -1);
    const InputPart* p = Input().parts;
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->leadins, nullptr);
    EXPECT_STREQ(p->outline->elements->toolhits->toolNumber, "12");
    EXPECT_EQ(p->outline->elements->toolhits->locations->next->x, 3);
    const InputPart* q = p->next;
    ASSERT_NE(q, nullptr);
    ASSERT_NE(q->leadins, nullptr);
    EXPECT_NE(q->outline->elements, nullptr) << "the line after 12 is the part's own element";
    const InputCluster* c = Input().clusters;
    ASSERT_NE(c, nullptr);
    // Record 15 with a count of 2 adds two nodes for _MP, and the one for Q makes three.
    int members = 0;
    for (const NameNode* n = c->memberNames; n; n = n->next) ++members;
    EXPECT_EQ(members, 3) << "line 16 changes nothing";
    // The _M prefix is what marks the placement as mirrored; the part itself is called P.
    EXPECT_EQ(c->memberPlacements->mirrored, 1);
}

TEST_F(Tsl, KeyedSettingsKeepTheReaderDefaults) {
    // Keyed lines may set just a few values. The unknown key 10.99 is passed over with its three
    // values and does not end the replay.
    ASSERT_EQ(Replay("t\n10.3 5 5 10 10\n10.9 2\n10.99 1 2 3\n8 1 10 10\n"), -1);
    const NestSettings& s = Settings();
    EXPECT_EQ(s.borderLeft, 5);
    EXPECT_EQ(s.borderTop, 10);
    EXPECT_EQ(s.partSpacing, 2);
    EXPECT_EQ(s.machineType, 1) << "the replay's own default";
    EXPECT_EQ(s.gridOption, 1);
    EXPECT_NE(Input().stockSheets, nullptr) << "the line after the keyed lines is read";
}

TEST_F(Tsl, FixedSettingsRecord) {
    // A bare 10 carries its settings by position. Corner 3 and direction 1 go through the same
    // renumbering as in the setter, so both are stored as 2.
    ASSERT_EQ(Replay("t\n10 3 1 0 2.5 1 0.2 1 2 3 4 1 1 7 3 5 0 0.001 0 0.9 50 60 1 0.5 0 0 1.5\n"), -1);
    const NestSettings& s = Settings();
    EXPECT_EQ(s.startCorner, 2);
    EXPECT_EQ(s.packingDirection, 2);
    EXPECT_EQ(s.partInPart, 0);
    EXPECT_EQ(s.beamWidth, 0.2);
    EXPECT_EQ(s.leadinType, 7);
    EXPECT_EQ(s.flatEnd, 0);
    EXPECT_EQ(s.pairRatio, 0.9);
    EXPECT_EQ(s.travelY, 60);
    EXPECT_EQ(s.utlLowLimit, 0.5);
    EXPECT_EQ(s.irStockFirst, 0);
    EXPECT_EQ(s.edgeAllowance, 1.5);
}

// Damaged or hostile files: each is refused before it costs memory or time,
// with the error the NAdd calls give for the same values.
TEST_F(Tsl, HostileValuesAreRefusedBeforeTheyCost) {
    struct Case {
        const char* text;
        int32_t error;
        const char* logged;
    };
    // The code tells why a value was refused. 652 means the line could not be read, such as
    // 99999999999, which exceeds 32 bits; 116 is a count that reads well but is out of range, such
    // as 2147483647 angles; 306 is a value that is not finite in a geometry, sheet, clamp or part
    // record. In keyed settings nan and inf give 652 instead.
    const Case cases[] = {
        {"7 1 P 0 2147483647\n", 116, "more than 750 angles"},
        {"7 1 P 0 99999999999\n", 652, "Wrong TSL format"},
        {"7 1 P 0 700 1 2 3\n", 652, "Wrong TSL format"},  // more angles than the line holds
        {"8 99999999999 10 10\n", 652, "Wrong TSL format"},
        {"10.99999999999 1\n8 1 5 5\n", -1, ""},  // an unknown key, not a wrapped one
        {"7 1 P\n1 1 0 0 1 0\n14 1 C 1\n15 2147483647 P 0 0 0\n", 116, "parts a job holds"},
        {"7 1 P\n14 1 C 1\n15 600 P 0 0 0\n15 600 P 0 0 0\n", 116, "parts a job holds"},
        {"7 1 P\n1 1 nan 0 1 0\n", 306, "NAddLine: a value is not a finite number"},
        {"7 1 P\n2 1 0 0 inf 0 1\n", 306, "NAddArc: a value is not a finite number"},
        {"7 1 P 0 1 nan\n", 306, "NAddPart: a value is not a finite number"},
        {"7 1 P\n1 1 0 0 1 0\n6 1\n5 0 -inf 0\n", 306, "NAddToolLocation"},
        {"8 1 inf 10\n", 306, "NAddStockSheet: a value is not a finite number"},
        {"9 0 0 nan 1 0\n", 306, "NAddClamp"},
        {"8 -2 10 10\n", 116, "NAddStockSheet: negative quantity"},
        {"7 -1 P\n", 116, "NAddPart: negative quantity"},
        {"7 1 P -1\n", 116, "NAddPart: negative filler quantity"},
        {"13 -1 S\n", 116, "NAddIrStockSheet: negative quantity"},
        {"14 -1 C 1\n", 116, "NAddCluster: negative quantity"},
        {"10.9 nan\n", 652, "Wrong TSL format"},
        {"10.3 0 0 inf 0\n", 652, "Wrong TSL format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The old log goes first, so a text found below was written by this case.
        std::filesystem::remove(job.Sys() / "quill.err");
        // Starts over, since the previous case may have left an error and half a job behind.
        ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
        NSetIntermediateFileFlag(1);  // errors of input calls are logged only then
        EXPECT_EQ(Replay(std::string("title\n") + c.text), c.error);
        const std::string log = tsltest::Exists(job.Sys() / "quill.err") ? tsltest::ReadFile(job.Sys() / "quill.err") : "";
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
}

TEST_F(Tsl, Errors) {
    // The records that give 652 here stop short of a value they need: 10.17 wants a ratio after
    // its flag, 14 a number after the name and 15 an angle after the position. The engine is
    // started again after each refusal.
    EXPECT_EQ(Replay("t\n10 1 2\n"), 652);
    ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
    EXPECT_EQ(Replay("t\n10.17 1\n"), 652);
    ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
    EXPECT_EQ(Replay("t\n14 1 CL\n"), 652);
    ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
    EXPECT_EQ(Replay("t\n14 1 CL 1\n15 1 P 0 0\n"), 652);
    ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
    EXPECT_EQ(Replay("t\n7 5\n"), 652) << "a part without its name is no valid record";
    ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
    EXPECT_EQ(NReadTsl((job.Root() / "missing").string().c_str()), 140);
    ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
    // ".tsl" is appended when the path lacks it.
    EXPECT_EQ(Replay("t\n8 1 5 5\n", "plate.tsl"), -1);
    EXPECT_EQ(NReadTsl((job.Root() / "plate").string().c_str()), -1);
    EXPECT_EQ(Input().stockSheets->quantity, 1);
}

TEST_F(Tsl, ErrorsAreLoggedWithTheLineWhenAsked) {
    NSetIntermediateFileFlag(1);
    EXPECT_EQ(Replay("t\n10 1 2\n"), 652);
    const std::string log = tsltest::ReadFile(job.Sys() / "quill.err");
    EXPECT_NE(log.find("Internal error at check : Wrong TSL format at following line :\n\n10 1 2\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Job name : job\n"), std::string::npos);
}

// One job, described once by calls and once by a replay file.
void DescribeByCalls() {
    NSetFlatEnd(0);
    NSetCommonPunch(1);
    NSetCommonCut(1, 4, 2.5, 3.5);
    NSetMachineType(3);
    // One call covers what the replay spreads over several keys: corner 2, direction 1, part in
    // part 1, spacing 1.5, the four borders 10, 20, 5 and 15, pair 0 with ratio 0.9, and grid
    // option 0.
    NSetSheetInfo(2, 1, 1, 1.5, 10, 20, 5, 15, 0, 0.9, 0);
    NSetTolerance(0.001);
    NSetBeamWidth(0.2);
    NSetMaxCuttingTravel(500, 600);
    NSetNestAroundClamp(1);
    NSetUtlLowLimit(0.75);
    NSetNestIrStockFirst(0);
    NSetIrStockEdgeAllowance(3);
    NSetMinPartInPartHoleSize(25);
    NSetNestExtension(1);
    NAddStockSheet(3, 1500, 3000, 1, -999);
    NAddClamp(0, 0, 50, 40, 100);
    NAddTool(21);
    NAddArc(0, 0, 5, 0, 6.283185307179586, 0);
    NEndTool();
    NAddIrStockSheet("REM1", 1, 2, 0);
    NAddLine(0, 0, 1000, 0, 1);
    NAddLine(1000, 0, 0, 800, 1);
    NAddLine(1000, 800, -1000, -800, 1);
    NEndIrStockSheet();
    const double angles[] = {0, 1.5707963267948966};
    NAddPart("BRACKET", 12, 2, 2, angles, 1, 2, -999, 1);
    NAddLine(0, 0, 100, 0, 1);
    // A tool hit belongs to the element added last, here the bottom line, so it has to come before
    // the next NAddLine.
    NAddToolhit(21);
    NAddToolLocation(50, 10, 0);
    NEndToolhit();
    NAddLine(100, 0, 0, 50, 1);
    NAddArc(50, 50, 50, 0, 3.141592653589793, 1);
    NAddArc(50, 25, 10, 0, 6.283185307179586, 0);
    NAddLeadin();
    NAddLine(0, 0, -5, 0, 1);
    NEndLeadin();
    NEndPart();
    NAddPart("PLATE", 4, 0, 0, nullptr, 0, 1, -999, 0);
    // A single open line is enough here, since the job is dumped and never nested.
    NAddLine(0, 0, 40, 0, 1);
    NEndPart();
    NAddCluster("PAIR", 1, 2);
    NAddPartToCluster("PAIR", "PLATE", 1, 0, 0, 0);
    NAddPartToCluster("PAIR", "_MPLATE", 1, 45, 0, 3.141592653589793);
    NEndCluster();
}

// Fields do not always follow the argument order of the calls. Quantity comes before the name in
// record 7, and NAddCluster("PAIR", 1, 2) is written as 14 2 PAIR 1. Some keys join values from
// two calls: 10.14 1 25 holds the part in part flag and the smallest hole size.
const char* const kReplayOfTheSameJob =
    "job described by a replay\n"
    "10.1 2\n10.2 1\n10.3 10 20 5 15\n10.4 3\n10.5 1\n10.6 1\n10.7 4 2.5 3.5\n10.8 0.2\n10.9 1.5\n"
    "10.10 500 600\n10.11 1\n10.12 0\n10.13 0\n10.14 1 25\n10.15 0.75\n10.16 0.001\n10.17 0 0.9\n"
    "10.18 0 3\n10.19 1\n"
    "8 3 1500 3000 1 -999\n"
    "9 0 0 50 40 100\n"
    "6 21\n2 0 0 5 0 6.283185307179586\n"
    "13 1 REM1 2 0\n1 1 0 0 1000 0\n1 1 1000 0 0 800\n1 1 1000 800 -1000 -800\n"
    "7 12 BRACKET 2 2 0 1.5707963267948966 1 2 -999 1\n"
    "1 1 0 0 100 0\n6 21\n5 50 10 0\n"
    "1 1 100 0 0 50\n2 1 50 50 50 0 3.141592653589793\n2 0 50 25 10 0 6.283185307179586\n"
    "11\n1 1 0 0 -5 0\n12\n"
    "7 4 PLATE 0 0 0 1 -999 0\n1 1 0 0 40 0\n"
    "14 2 PAIR 1\n15 1 PLATE 0 0 0\n15 1 _MPLATE 45 0 3.141592653589793\n";

TEST_F(Tsl, CallsAndReplayGiveByteIdenticalDumps) {
    DescribeByCalls();
    const std::string byCalls = Dumps();
    ASSERT_EQ(NEndNest(), -1);
    ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
    ASSERT_EQ(Replay(kReplayOfTheSameJob), -1);
    const std::string byReplay = Dumps();
    EXPECT_EQ(byCalls, byReplay);
    // Two empty dumps would match as well; this shows that the job really reached them.
    EXPECT_NE(byCalls.find("NAME = BRACKET"), std::string::npos);
}

// A job of random values, seeded so a failure can be replayed.
void DescribeRandomJob(std::mt19937& rng) {
    // Lengths run to negative values, which is enough for a job that is only written and read
    // back.
    std::uniform_real_distribution<double> len(-5000, 5000);
    std::uniform_real_distribution<double> ang(-7, 7);
    std::uniform_int_distribution<int> small(0, 6);
    NSetSheetInfo(small(rng), small(rng), small(rng), len(rng), len(rng), len(rng), len(rng),
                  len(rng), small(rng), len(rng), small(rng));
    // Doubling gives even types from 0 to 12; the store refuses 0 and then keeps the type it had.
    NSetCommonCut(small(rng), small(rng) * 2, len(rng), len(rng));
    NSetMachineType(small(rng));
    NSetTolerance(1e-5 * small(rng));
    NSetMaxCuttingTravel(len(rng), len(rng));
    for (int i = 0; i < 4; ++i) NAddStockSheet(small(rng), len(rng), len(rng), small(rng), ang(rng));
    NAddClamp(len(rng), len(rng), len(rng), len(rng), len(rng));
    for (int t = 1; t <= 2; ++t) {
        NAddTool(t * 10);
        NAddLine(len(rng), len(rng), len(rng), len(rng), 0);
        NEndTool();
    }
    for (int p = 0; p < 6; ++p) {
        std::vector<double> angles(static_cast<std::size_t>(small(rng)));
        for (double& a : angles) a = ang(rng);
        const std::string name = "PART_" + std::to_string(p);
        NAddPart(name.c_str(), small(rng), small(rng), static_cast<int32_t>(angles.size()),
                 angles.data(), small(rng), small(rng), p % 2 ? ang(rng) : -999, small(rng) % 2);
        for (int e = 0; e < 8; ++e) {
            // Elements 0, 3 and 6 are arcs, the other five lines. The boundary code small(rng) % 3
            // - 1 gives -1, 0 or 1.
            if (e % 3 == 0)
                NAddArc(len(rng), len(rng), std::fabs(len(rng)), ang(rng), ang(rng), small(rng) % 3 - 1);
            else
                NAddLine(len(rng), len(rng), len(rng), len(rng), small(rng) % 3 - 1);
            // Sent while element 4 is the last one, so the tool hit belongs to it.
            if (e == 4) {
                NAddToolhit(10);
                NAddToolLocation(len(rng), len(rng), ang(rng));
                NEndToolhit();
            }
        }
        NAddLeadin();
        NAddLine(len(rng), len(rng), len(rng), len(rng), 1);
        NEndLeadin();
        NEndPart();
    }
    NAddCluster("CLUSTER_A", small(rng), small(rng));
    NAddPartToCluster("CLUSTER_A", "_MPART_1", 2, len(rng), len(rng), ang(rng));
    NAddPartToCluster("CLUSTER_A", "PART_3", 1, len(rng), len(rng), ang(rng));
    NEndCluster();
}

TEST_F(Tsl, WriterRoundTrip) {
    const unsigned seed = 20261215u;  // fixed: CI stays repeatable
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    DescribeRandomJob(rng);
    const std::string original = Dumps();
    std::string text, error;
    // The text has to be taken before NEndNest clears the store it is made from.
    ASSERT_TRUE(WriteTslText(text, &error)) << error;
    ASSERT_EQ(NEndNest(), -1);
    ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
    ASSERT_EQ(Replay(text), -1);
    EXPECT_EQ(Dumps(), original);
    std::string again;
    // Writing the replayed job a second time must give the same text, which also compares digits
    // that the settings dump rounds away.
    ASSERT_TRUE(WriteTslText(again, &error)) << error;
    EXPECT_EQ(again, text);
}

TEST_F(Tsl, WriterRefusesWhatAReplayCannotSay) {
    // Fields of a record are separated by blanks, so this name would be read back as two fields.
    NAddPart("TWO WORDS", 1, 0, 0, nullptr, 0, 1, -999, 0);
    NEndPart();
    std::string text, error;
    EXPECT_FALSE(WriteTslText(text, &error));
    EXPECT_NE(error.find("TWO WORDS"), std::string::npos);
    // Drops the first part; its name would be refused again and hide the second reason.
    ASSERT_EQ(NInitNest(job.SysText().c_str(), job.WorkText().c_str()), -1);
    NAddIrStockSheet("S", 1, 1, -999);
    NAddLine(0, 0, 1, 1, 1);
    NEndIrStockSheet();
    NAddToolhit(3);  // the last element is still the stock's
    NEndToolhit();
    EXPECT_FALSE(WriteTslText(text, &error));
    EXPECT_NE(error.find("irregular stock"), std::string::npos);
}

}  // namespace
