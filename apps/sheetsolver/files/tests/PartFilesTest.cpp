// Part files: the wireframe load (chains, skipped arcs, a wrong record that
// leaves the part as it was), the wireframe write-back and its chain
// records, load-save-load, the model image with its trailer and its
// refusals, the folders and names the files go to.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/files/ImportTextWriter.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/files/tests/FilesTestSupport.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity3d.h"

namespace {

using files_test::FakeChecker;
using files_test::FakeWindow;
using sheetfiles::PartFiles;
namespace fs = std::filesystem;

// Loose line, loose arc, a chain of three lines, an arc chain (6 7 8), and
// one more loose line.
const char* kWireframe =
    "1 0.000000 0.000000 0.000000 10.000000 0.000000 0.000000\n"
    "2 5.000000 5.000000 0.000000 0.000000 0.000000 1.000000 1.000000 0.000000 0.000000 1.000000 3.141593\n"
    "3 0.000000 20.000000 0.000000 4.000000 0.000000 0.000000\n"
    "4 4.000000 20.000000 0.000000 0.000000 4.000000 0.000000\n"
    "5 4.000000 24.000000 0.000000 -4.000000 0.000000 0.000000\n"
    "6 0.000000 40.000000 0.000000 0.000000 0.000000 1.000000 2.000000 0.000000 0.000000 2.000000 1.570796\n"
    "7 0.000000 40.000000 0.000000 0.000000 0.000000 1.000000 0.000000 2.000000 0.000000 2.000000 1.570796\n"
    "8 0.000000 40.000000 0.000000 0.000000 0.000000 1.000000 -2.000000 0.000000 0.000000 2.000000 1.570796\n"
    "1 0.000000 50.000000 1.500000 0.000000 1.000000 0.000000\n";

// Reads figure `id` from table 2 and returns its type. The result of Read is not looked at, so
// pass an id that is known to hold a figure; ids start at 1.
int FigureType(ModelDb* db, std::int32_t id) {
    FigureRecord r;
    db->Table(2)->Read(r.Data(), id);
    return r.Type();
}

// Takes the leading integer of each non-empty line, the record's kind: stoi stops at the first
// space, so "3 0.000000 20.000000 ..." gives 3. A line that does not start with a number makes
// stoi throw.
std::vector<int> RecordTypes(const std::string& text) {
    std::vector<int> types;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) types.push_back(std::stoi(line));
    return types;
}

// Reads the numbers of the whole text in one run, so line ends are lost and a record is found
// again only by its length: 7 numbers for a line, 12 for an arc, the kind included. Reading stops
// at the first word that is not a number.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    double v;
    while (in >> v) out.push_back(v);
    return out;
}

// Gives each test an empty part with a PartFiles that works on it. `files` takes the addresses of
// `window`, `part` and `checker`, so it must stay declared after them: members are built in this
// order and destroyed in reverse.
class PartFilesTest : public files_test::FilesTest {
protected:
    PartModel part{nullptr, nullptr};
    FakeWindow window;
    FakeChecker checker;
    PartFiles files{&window, nullptr, nullptr, &part, &checker};
    // Asks the part for its database at each call, so that no test keeps a pointer to it across a
    // load.
    ModelDb* db() { return part.ModelDb(); }
};

TEST_F(PartFilesTest, WireframeLoadMakesChainsOfPolylinesAndLooseElements) {
    Write(OnC("work/part.imp"), kWireframe);
    // Raised before the load, as the last check of this test would prove nothing if the level were
    // 0 from the start.
    part.SetChangeLevels(3, 3);
    ASSERT_EQ(files.ReadImported("C:\\work\\part.imp"), 1);
    EXPECT_TRUE(boxes.empty());
    // One element per record, in file order, so record n is element n. The two figures come from
    // the runs 3 4 5 and 6 7 8 in the kinds.
    EXPECT_EQ(db()->Count(1), 9u);
    ASSERT_EQ(db()->Count(2), 2u);
    EXPECT_EQ(FigureType(db(), 1), 21);
    EXPECT_EQ(FigureType(db(), 2), 21);
    // Elements 3-5 form the first chain, 6-8 the second; 1, 2, 9 are loose.
    for (std::int32_t id = 1; id <= 9; ++id) {
        // The figure each element should belong to, 0 for none: element 4 gives 1, element 7 gives
        // 2, element 9 gives 0.
        const int want = id >= 3 && id <= 5 ? 1 : id >= 6 && id <= 8 ? 2 : 0;
        EXPECT_EQ(db()->IsInFigure(1, id, 1) ? 1 : db()->IsInFigure(1, id, 2) ? 2 : 0, want) << id;
    }
    Entity3d arc;
    // Element 2 is the loose arc: centre (5, 5), start vector (1, 0, 0), radius 1 and a half turn
    // about +z. It therefore starts at x = 5 + 1 = 6 and ends at x = 5 - 1 = 4.
    ASSERT_NE(db()->ReadElementEntity3d(&arc, 2, 0, nullptr), 0);
    EXPECT_TRUE(EntityTypes::IsArc(arc.Type()));
    EXPECT_NEAR(arc.StartPoint()->x(), 6.0, 1e-9);
    EXPECT_NEAR(arc.EndPoint()->x(), 4.0, 1e-5);
    EXPECT_EQ(part.ChangeLevel(1), 0) << "check state cleared";
}

TEST_F(PartFilesTest, AChainOfLinesAndArcsIsTakenApart) {
    // A line-started chain meets an arc that starts a chain: mixed.
    Write(OnC("work/part.imp"),
          "3 0 0 0 1 0 0\n"
          "6 1 1 0 0 0 1 0 -1 0 1 1.570796\n"
          "5 2 1 0 0 1 0\n"
          "3 0 5 0 1 0 0\n"
          "5 1 5 0 0 1 0\n");
    // The load succeeds although the first chain is mixed: its three elements are kept and only
    // their grouping is given up. The second chain, lines alone, shows that a later chain is not
    // affected.
    ASSERT_EQ(files.ReadImported("C:\\work\\part.imp"), 1);
    EXPECT_EQ(db()->Count(1), 5u);
    // Returns the figure that holds element `id`. A reference with index 0 means that the element
    // stands alone.
    auto parent = [&](std::int32_t id) {
        EntityRef p;
        db()->GetParent(&p, EntityRef(1, id, 0));
        return p;
    };
    for (std::int32_t id = 1; id <= 3; ++id) EXPECT_EQ(parent(id).Index(), 0u) << "element " << id << " stands alone";
    const EntityRef chain = parent(4);
    ASSERT_EQ(chain.Table(), 2) << "a chain of lines stays";
    EXPECT_EQ(parent(5), chain);
    EXPECT_EQ(FigureType(db(), chain.Id()), 21);
    int live = 0;
    // Count(2) serves only as the upper bound of the ids. An id within it need not hold a figure
    // any more, so a figure counts as live when its Read returns more than 0.
    for (std::int32_t f = 1; f <= static_cast<std::int32_t>(db()->Count(2)); ++f) {
        FigureRecord r;
        if (db()->Table(2)->Read(r.Data(), f) > 0) ++live;
    }
    EXPECT_EQ(live, 1) << "the mixed chain's figure is gone";
}

TEST_F(PartFilesTest, ZeroRadiusArcsAreSkippedCountedAndReported) {
    Write(OnC("work/part.imp"),
          "3 0 0 0 1 0 0\n"
          "7 1 0 0 0 0 1 1 0 0 0.0 1.5\n"
          "5 1 0 0 0 1 0\n"
          "2 0 0 0 0 0 1 1 0 0 0.0000001 1.0\n");
    ASSERT_EQ(files.ReadImported("C:\\work\\part.imp"), 1);
    // The skipped records are the second, with radius 0, and the fourth, with radius 0.0000001: a
    // radius need not be exactly 0 to be ignored. Skipping is not a failure, and the load still
    // returns 1.
    EXPECT_EQ(files.Skipped(), 2);
    EXPECT_EQ(db()->Count(1), 2u) << "the element before a skipped one is not repeated";
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with position 0 finds the text only at the very start, so this is a prefix test and
    // the rest of the message is left open.
    EXPECT_EQ(boxes[0].rfind("Plianta Warning: The loaded file contains 2 geometries that were ignored!", 0), 0u)
        << boxes[0];
}

TEST_F(PartFilesTest, AWrongRecordOrAMissingFileLeavesThePartAsItWas) {
    Write(OnC("work/part.imp"), kWireframe);
    // Nine elements are loaded first, so that each refused load below has a part it could damage.
    ASSERT_EQ(files.ReadImported("C:\\work\\part.imp"), 1);
    // A null `text` stands for a file that is never written. The record number in a message counts
    // from 1 and names the record that stopped the load, even when good records came before it: in
    // the first case record 1 is valid and record 2 is reported.
    struct Case {
        const char* text;
        const char* box;
    } cases[] = {
        {"1 0 0 0 1 0 0\n9 0 0 0 1 0 0\n",
         "Error: Loaded file is in wrong format. File cannot be loaded!\n(record 2: unknown kind 9)"},
        {"1 0 0 0 1 0\n", "Error: Loaded file is in wrong format. File cannot be loaded!\n(record 1: short record)"},
        {"1 0 0 0 1 0 0\nx\n", "Error: Loaded file is in wrong format. File cannot be loaded!\n(record 2: not a number)"},
        // Numbers are finite decimals; nan, inf, hex and values
        // beyond a double were taken into the model (and saved).
        {"1 nan 0 0 1 0 0\n", "Error: Loaded file is in wrong format. File cannot be loaded!\n(record 1: not a number)"},
        {"1 0 0 0 1 0 0\n2 0 0 0 0 0 1 inf 0 0 1 1\n",
         "Error: Loaded file is in wrong format. File cannot be loaded!\n(record 2: not a number)"},
        {"1 0 0 0 1 0 0\n1 0 0 0 1 0 0\n1 0x10 0 0 1 0 0\n",
         "Error: Loaded file is in wrong format. File cannot be loaded!\n(record 3: not a number)"},
        {"1 0 0 0 1 1e400 0\n", "Error: Loaded file is in wrong format. File cannot be loaded!\n(record 1: not a number)"},
        {"0x1 0 0 0 1 0 0\n", "Error: Loaded file is in wrong format. File cannot be loaded!\n(record 1: not a number)"},
        {nullptr, "Error: Failed to aceess file: C:\\work\\missing.imp. Please check the problem."},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that a size of 1 means exactly one message per refused load.
        boxes.clear();
        std::string name = "C:\\work\\missing.imp";
        if (c.text) {
            Write(OnC("work/bad.imp"), c.text);
            name = "C:\\work\\bad.imp";
        }
        EXPECT_EQ(files.ReadImported(name), 0) << name;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.box);
        EXPECT_EQ(db()->Count(1), 9u) << "the part stays";
    }
}

TEST_F(PartFilesTest, AnEmptyFileOrAFolderIsRefusedByNameAndThePartStays) {
    // Both opened as an empty part under their name, without a word.
    Write(OnC("work/part.imp"), kWireframe);
    ASSERT_EQ(files.ReadImported("C:\\work\\part.imp"), 1);
    Write(OnC("work/empty.imp"), "");
    // A file with nothing but spaces and line ends has no record either, and is refused with the
    // same words as one of zero bytes.
    Write(OnC("work/blank.imp"), " \n\n  \n");
    // Folders whose names end like part files, one for each format, since the two formats are
    // opened by different loaders.
    fs::create_directories(OnC("work/adir.imp"));
    fs::create_directories(OnC("work/adir.mdl"));
    const struct {
        int format;
        const char* name;
        const char* box;
    } cases[] = {
        {PartFiles::kImported, "C:\\work\\empty.imp",
         "Error: C:\\work\\empty.imp: the file is empty, it holds no geometry to load."},
        {PartFiles::kImported, "C:\\work\\blank.imp",
         "Error: C:\\work\\blank.imp: the file is empty, it holds no geometry to load."},
        {PartFiles::kImported, "C:\\work\\adir.imp", "Error: C:\\work\\adir.imp: is a folder, not a part file."},
        {PartFiles::kModelImage, "C:\\work\\adir.mdl", "Error: C:\\work\\adir.mdl: is a folder, not a part file."},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // The file has to be set again for each case, because a failed Open clears the current
        // path and format.
        files.SetFile(c.format, c.name);
        EXPECT_EQ(files.Open(), 0) << c.name;
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0], c.box);
        EXPECT_EQ(db()->Count(1), 9u) << "the part stays";
    }
}

TEST_F(PartFilesTest, AFileLargerThanThePartCanHoldIsRefusedWhole) {
    Write(OnC("work/part.imp"), kWireframe);
    ASSERT_EQ(files.ReadImported("C:\\work\\part.imp"), 1);
    std::string big;
    // Line i runs from x = i to i + 0.5 and the next one starts at i + 1, so the lines never
    // touch. Each record is valid by itself; only their number is too large.
    for (int i = 0; i < 70000; ++i) big += "1 " + std::to_string(i) + " 0 0 0.5 0 0\n";
    Write(OnC("work/big.imp"), big);
    EXPECT_EQ(files.ReadImported("C:\\work\\big.imp"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error: The loaded file holds more geometry than a part can hold", 0), 0u) << boxes[0];
    // The limit is met by the number of elements, so the earlier part has to survive a load that
    // was well formed up to that point.
    EXPECT_EQ(db()->Count(1), 9u) << "the previous part is back";
    // The count alone could hide a mix of both parts. Element 2 is an arc in the first file and
    // would be a line in the big one, so its type tells which part is present.
    Entity3d arc;
    ASSERT_NE(db()->ReadElementEntity3d(&arc, 2, 0, nullptr), 0);
    EXPECT_TRUE(EntityTypes::IsArc(arc.Type()));
}

TEST_F(PartFilesTest, WireframeLoadSaveLoadKeepsTheRecords) {
    Write(OnC("work/part.imp"), kWireframe);
    ASSERT_EQ(files.ReadImported("C:\\work\\part.imp"), 1);
    // The second argument chooses what is written: 0 the folded part, 1 its flat pattern.
    ASSERT_EQ(files.SaveText("C:\\work\\out.imp", 0), 1);
    const std::string first = Read(OnC("work/out.imp"));
    // Arcs are written as 2 also inside a chain; the chain's ends stay 3 and 5.
    EXPECT_EQ(RecordTypes(first), (std::vector<int>{1, 2, 3, 4, 5, 2, 2, 2, 1}));
    EXPECT_NE(first.find("3 0.000000 20.000000 0.000000 4.000000 0.000000 0.000000\n"), std::string::npos) << first;
    EXPECT_NE(first.find("5 4.000000 24.000000 0.000000 -4.000000 0.000000 0.000000\n"), std::string::npos);
    EXPECT_NE(first.find("1 0.000000 50.000000 1.500000 0.000000 1.000000 0.000000\n"), std::string::npos);

    // Reads back what the writer made, where the arc chain is now three records of kind 2. Numbers
    // also returns the kinds, so the comparison below covers them along with the coordinates.
    ASSERT_EQ(files.ReadImported("C:\\work\\out.imp"), 1);
    EXPECT_EQ(db()->Count(1), 9u);
    ASSERT_EQ(files.SaveText("C:\\work\\again.imp", 0), 1);
    // The same records; numbers move only in their last printed digit.
    const std::vector<double> a = Numbers(first), b = Numbers(Read(OnC("work/again.imp")));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 2e-6) << i;
}

// Every load and save moved arc centres and the line after an arc
// by about 1e-6 (30 -> 29.999999 -> 29.999998).
TEST_F(PartFilesTest, APartSavedAndReadTenTimesIsUnchanged) {
    // The first three records join: the line ends at (30, 0), the arc about (30, 10) makes a
    // quarter turn from there to (40, 10), and the last line starts at that point. Then come a
    // half turn, a full turn and an arc in a tilted plane, whose axis (0.6, 0, 0.8) and start
    // direction (0.8, 0, -0.6) are at right angles: 0.48 - 0.48 = 0.
    const std::string part =
        "3 0 0 0 30 0 0\n"
        "2 30 10 0 0 0 1 0 -10 0 10 1.5707963267948966\n"
        "5 40 10 0 0 20 0\n"
        "2 50 50 0 0 0 1 5 0 0 5 3.14159265358979\n"
        "2 70 50 0 0 0 1 5 0 0 5 6.283185307179586\n"
        "2 -20 7 3 0.6 0 0.8 0.8 0 -0.6 4 2.2\n";
    Write(OnC("work/c0.imp"), part);
    std::vector<std::string> saved;
    // Each cycle reads the file the previous one wrote: c0 gives c1, c1 gives c2, up to c10. Even
    // a tiny shift per cycle adds up this way. saved[0] is the text of c1.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(files.ReadImported("C:\\work\\c" + std::to_string(i) + ".imp"), 1) << i;
        ASSERT_EQ(files.SaveText("C:\\work\\c" + std::to_string(i + 1) + ".imp", 0), 1) << i;
        saved.push_back(Read(OnC("work/c" + std::to_string(i + 1) + ".imp")));
    }
    const std::vector<double> first = Numbers(saved[0]);
    // Six records of 12 numbers would be 72; the two lines have 7 each, 5 fewer, which leaves 62.
    // The first line fills places 0 to 6, the arc 7 to 18 with its centre's x at 8, and the next
    // line starts at 19 with its x at 20 and y at 21.
    ASSERT_EQ(first.size(), 6u * 12u - 2 * 5u) << saved[0];
    EXPECT_NEAR(first[8], 30, 1e-9) << "the arc's centre: " << saved[0];
    EXPECT_NEAR(first[20], 40, 1e-9) << "the line after the arc starts at its end";
    EXPECT_NEAR(first[21], 10, 1e-9);
    // The texts are compared byte for byte, and with the first save instead of the input, because
    // the input is not written in the writer's number format.
    for (int i = 1; i < 10; ++i) EXPECT_EQ(saved[i], saved[0]) << "cycle " << i + 1;
}

// With a fine angle tolerance (as the settings allow) arcs a little off a
// half or a full turn are stored by their ends; saved again, every record
// comes back, the chain's lines after such arcs too.
TEST_F(PartFilesTest, ArcsNearAHalfOrFullTurnAreSavedWithTheirChains) {
    // The second value is the angle tolerance. The sweep 3.1415 is about 0.00009 short of a half
    // turn and 6.2831 about as much short of a full one, far more than 1e-6, so neither may be
    // rounded to the full value. The set is handed over by address and must outlive the loads and
    // saves below.
    ToleranceSet program(0.001, 1e-6, 0.001, 0.001, 0.05);
    SetToleranceSet(&program);
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"near half", "2 0 0 0 0 0 1 1 0 0 1 3.1415\n"},
        {"near full", "2 0 0 0 0 0 1 1 0 0 1 6.2831\n"},
        {"two halves",
         "2 6.889991 6.311518 0.000000 -0.000000 -0.000000 -1.000000 0.808910 -0.090094 0.000000 0.813912 3.141593\n"
         "2 6.107749 6.113158 0.000000 0.000000 0.000000 1.000000 -0.026668 0.288455 0.000000 0.289685 3.141593\n"},
        {"chain of six",
         "3 6.870842 5.024380 0.000000 -0.991471 1.604756 0.000000\n"
         "7 6.680412 5.940072 0.000000 -0.000000 -0.000000 -1.000000 -0.801041 0.689064 0.000000 1.056635 2.161678\n"
         "7 6.889991 6.311518 0.000000 -0.000000 -0.000000 -1.000000 0.808910 -0.090094 0.000000 0.813912 3.141593\n"
         "7 6.107749 6.113158 0.000000 0.000000 0.000000 1.000000 -0.026668 0.288455 0.000000 0.289685 3.141593\n"
         "4 6.134418 5.824702 0.000000 -0.765297 -0.603716 0.000000\n"
         "5 5.369121 5.220986 0.000000 1.043461 1.429440 0.000000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(OnC("work/in.imp"), c.text);
        ASSERT_EQ(files.ReadImported("C:\\work\\in.imp"), 1);
        ASSERT_EQ(files.SaveText("C:\\work\\out.imp", 0), 1);
        const std::string saved = Read(OnC("work/out.imp"));
        // Compares the number of records only; a lost element shows here before its coordinates
        // are looked at.
        EXPECT_EQ(RecordTypes(saved).size(), RecordTypes(c.text).size()) << saved;
        // The records' numbers again, sweeps included (their kinds are the
        // writer's: an arc is always a record of its own kind).
        auto geometry = [](const std::string& text) {
            std::vector<double> v = Numbers(text);
            for (std::size_t at = 0; at < v.size();) {
                // The kind tells how far the next record is: 2 and 6 to 8 are arcs with 12
                // numbers, the others lines with 7. For the chain of six the kinds stand at 0, 7,
                // 19, 31, 43 and 50, and the end is 57. Setting each kind to 0 lets an arc read as
                // 7 match the same arc written as 2.
                const std::size_t step = v[at] == 2 || v[at] >= 6 ? 12 : 7;
                v[at] = 0;
                at += step;
            }
            return v;
        };
        const std::vector<double> in = geometry(c.text), out = geometry(saved);
        ASSERT_EQ(out.size(), in.size()) << saved;
        for (std::size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], in[i], 1e-5) << i;
    }
}

// An element the writer cannot write fails the save by its number; the file
// that was there stays as it was.
TEST_F(PartFilesTest, AnElementThatCannotBeWrittenFailsTheSaveAndKeepsTheFile) {
    // An angle tolerance of 1e-15 is needed so that a sweep 1e-12 short of a half turn is not
    // taken for a half turn. The arc is then stored by its ends, which the type check below
    // confirms before the save is tried.
    ToleranceSet exact(0.001, 1e-15, 0.001, 0.001, 0.05);
    SetToleranceSet(&exact);
    Entity3d line, arc;
    line.SetLine(Point3d(0, 0, 0), Point3d(1, 0, 0));
    // Ends opposite to the last bits: stored by its ends, its plane is lost.
    arc.SetArcByAxis(Point3d(2, 0, 0), Point3d(1, 0, 0), Vector3d(0, 0, std::numbers::pi - 1e-12));
    ASSERT_EQ(arc.Type(), Entity3d::ARC_LP);
    // The line goes in first and can be written, so the failure comes at the second element. The
    // message must name 2, and the line already handled must not have reached the file.
    db()->AddElement3d(line, 0, 0);
    db()->AddElement3d(arc, 0, 0);
    fs::create_directories(OnC("work"));
    Write(OnC("work/keep.imp"), "keep");
    boxes.clear();
    EXPECT_EQ(files.SaveText("C:\\work\\keep.imp", 0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Element 2 of the part cannot be read"), std::string::npos) << boxes[0];
    EXPECT_EQ(Read(OnC("work/keep.imp")), "keep");
}

// A 3D model made by hand: the writer's chain records of figures that end
// in a point, hold a single line, or mix lines and an arc, and a circle.
TEST_F(PartFilesTest, ChainRecordsOfFigures) {
    auto line = [](double x0, double y0, double x1, double y1) {
        Entity3d e;
        e.SetLine(Point3d(x0, y0, 0), Point3d(x1, y1, 0));
        return e;
    };
    // Builds one figure: Append opens it in table 2, and the last argument 1 of AddElement3d puts
    // each element into it. The circle further down is added with 0 and stays loose.
    auto figure = [&](std::initializer_list<Entity3d> elements) {
        db()->Append(2);
        for (const Entity3d& e : elements) db()->AddElement3d(e, 0, 1);
        db()->Flush(2);
        db()->Flush(2);
    };
    Entity3d arc, point, circle;
    // The arguments are the start, the centre and a vector along the axis whose length is the
    // sweep. A quarter turn from (1, 0) about (1, 1) ends at (2, 1), which joins the two lines of
    // the first figure.
    arc.SetArcByAxis(Point3d(1, 0, 0), Point3d(1, 1, 0), Vector3d(0, 0, std::numbers::pi / 2));
    point.SetPoint(Point3d(7, 8, 9));
    circle.SetArcByAxis(Point3d(3, 0, 0), Point3d(0, 0, 0), Vector3d(0, 0, 2 * std::numbers::pi));
    fs::create_directories(OnC("work"));
    figure({line(0, 0, 1, 0), arc, line(2, 1, 3, 1)});
    figure({line(0, 5, 1, 5), point});
    figure({line(0, 9, 1, 9)});
    db()->AddElement3d(circle, 0, 0);
    ASSERT_EQ(files.SaveText("C:\\work\\hand.imp", 0), 1);
    const std::string text = Read(OnC("work/hand.imp"));
    // The first figure gives 3 2 5, with the arc keeping its own kind inside the chain. The line
    // and point give 3 5, the single line gives a 3 with no 5 after it, and the loose circle gives
    // 2.
    EXPECT_EQ(RecordTypes(text), (std::vector<int>{3, 2, 5, 3, 5, 3, 2})) << text;
    // A point at the end of a figure closes the chain as a record 5 that has the point's position
    // and a zero length.
    EXPECT_NE(text.find("5 7.000000 8.000000 9.000000 0. 0. 0.\n"), std::string::npos) << text;
    EXPECT_NE(text.find("3.000000 6.283185\n"), std::string::npos) << "a circle's sweep is a full turn";
}

TEST_F(PartFilesTest, ModelImageKeepsThicknessCheckStateReferencesAndName) {
    Write(OnC("work/part.imp"), kWireframe);
    ASSERT_EQ(files.ReadImported("C:\\work\\part.imp"), 1);
    part.SetThickness(0.0625);
    checker.value = 77;
    window.refs[1] = 4;
    window.refs[0] = 7;
    window.name = "Bracket";
    // A save does not create the folder it is sent to; it fails with one message. The same call
    // succeeds once the folder exists.
    ASSERT_EQ(files.SaveModel("C:\\parts\\a.mdl"), 0) << "no folder yet";
    ASSERT_EQ(boxes.size(), 1u);
    fs::create_directories(OnC("parts"));
    boxes.clear();
    // Set before the save, so that the 0 checked afterwards can only come from the save itself.
    part.SetChangeLevels(3, 3);
    ASSERT_EQ(files.SaveModel("C:\\parts\\a.mdl"), 1);
    EXPECT_EQ(files.ModelSaved(), 1);
    EXPECT_EQ(part.ChangeLevel(1), 0);

    // A second part with its own window and checker, none of which has seen the values set above.
    // Whatever they hold after the load was read from the file.
    PartModel other(nullptr, nullptr);
    FakeWindow otherWindow;
    FakeChecker otherChecker;
    PartFiles loader(&otherWindow, nullptr, nullptr, &other, &otherChecker);
    ASSERT_EQ(loader.LoadModel("C:\\parts\\a.mdl"), 1);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(other.ModelDb()->Count(1), 9u);
    // 0.0625 is 1/16, which a double holds exactly, so the thickness can be compared without a
    // tolerance.
    EXPECT_EQ(other.Thickness(), 0.0625);
    EXPECT_EQ(otherChecker.value, 77u);
    EXPECT_EQ(otherWindow.refs[1], 4u);
    EXPECT_EQ(otherWindow.refs[0], 7u);
    EXPECT_EQ(otherWindow.restored, 1);
    // The name is the window's, stored in the trailer, and not the file's, which would be "a".
    EXPECT_EQ(loader.Name(), "Bracket");
    EXPECT_NE(other.FlatDb(), nullptr) << "a flat pattern database is made";
}

TEST_F(PartFilesTest, DamagedModelImagesAreRefusedAndThePartStays) {
    Write(OnC("work/part.imp"), kWireframe);
    ASSERT_EQ(files.ReadImported("C:\\work\\part.imp"), 1);
    // A name of one letter fixes the trailer's size at 8 + 8 + 8 + 2 + 2 = 28 bytes. The offsets
    // used below count back from the end of the file and hold only for this name.
    window.name = "W";
    part.SetThickness(0.5);
    fs::create_directories(OnC("parts"));
    ASSERT_EQ(files.SaveModel("C:\\parts\\good.mdl"), 1);
    const std::string good = Read(OnC("parts/good.mdl"));
    // The trailer: thickness 8, checker block 8, references 8, length 2, "W\0".
    ASSERT_GT(good.size(), 28u);
    // The last four bytes are the two of the length and then "W" and its zero, so the length
    // begins 4 before the end.
    const std::size_t lengthAt = good.size() - 4;
    // Returns a copy of the image with another name length, low byte first: 300 is 0x012C and is
    // stored as 2C 01. The name's own bytes stay, so only the length is wrong.
    auto withLength = [&](std::int16_t n) {
        std::string s = good;
        s[lengthAt] = static_cast<char>(n & 0xFF);
        s[lengthAt + 1] = static_cast<char>((n >> 8) & 0xFF);
        return s;
    };
    std::string version0 = good;
    // The image begins with its version in two bytes.
    version0[0] = version0[1] = 0;
    std::string wrongChecker = good;
    // The checker's block follows the thickness, 8 bytes into the trailer. An exclusive or with a
    // nonzero value is sure to change the byte, whatever it was.
    wrongChecker[good.size() - 28 + 8] ^= 0x55;
    struct Case {
        const char* what;
        std::string bytes;
        const char* box;
    } cases[] = {
        {"version 0", version0, "Error: Loaded model version is no longer supported by Plianta.\n File cannot be loaded!"},
        {"cut in the name", good.substr(0, good.size() - 1), "Error: Loaded file is in wrong format. File cannot be loaded!"},
        {"name length 0", withLength(0), "Error: Loaded file is in wrong format. File cannot be loaded!"},
        {"name length 300", withLength(300), "Error: Loaded file is in wrong format. File cannot be loaded!"},
        {"checker block", wrongChecker, "Error: Loaded file is in wrong format. File cannot be loaded!"},
        {"cut in the image", good.substr(0, 30), "Error: Loaded file is in wrong format. File cannot be loaded!"},
    };
    // The part to keep: a different one, loaded from its own image.
    Write(OnC("work/small.imp"), "1 0 0 0 1 0 0\n1 0 1 0 1 0 0\n");
    // Two elements against the nine of the damaged images: a count of 2 after each refusal shows
    // that the image did not replace the part.
    ASSERT_EQ(files.ReadImported("C:\\work\\small.imp"), 1);
    for (const Case& c : cases) {
        boxes.clear();
        Write(OnC("parts/bad.mdl"), c.bytes);
        EXPECT_EQ(files.LoadModel("C:\\parts\\bad.mdl"), 0) << c.what;
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0], c.box) << c.what;
        EXPECT_EQ(db()->Count(1), 2u) << c.what;
        Entity3d e;
        EXPECT_NE(db()->ReadElementEntity3d(&e, 2, 0, nullptr), 0) << c.what;
    }
}

TEST_F(PartFilesTest, AFailedSaveKeepsThePreviousFile) {
    Write(OnC("work/part.imp"), kWireframe);
    ASSERT_EQ(files.ReadImported("C:\\work\\part.imp"), 1);
    fs::create_directories(OnC("parts"));
    ASSERT_EQ(files.SaveModel("C:\\parts\\a.mdl"), 1);
    const std::string before = Read(OnC("parts/a.mdl"));
    // The checker's block lies behind the model image in the file, so this failure comes from the
    // trailer and not from the part's own data. The good file of the same name must survive it.
    checker.failSave = true;
    EXPECT_EQ(files.SaveModel("C:\\parts\\a.mdl"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Error: Failed to save the current part.", 0), 0u);
    EXPECT_EQ(Read(OnC("parts/a.mdl")), before);
    EXPECT_EQ(fs::directory_iterator(OnC("parts"))->path().filename(), "a.mdl") << "no temporary left";
}

TEST_F(PartFilesTest, TextPartLoadsAndItsFlatPatternIsWrittenBackAsLines) {
    Write(OnC("parts/plate.3d"),
          "Part { 1\n 1.5\n 0 0 0  0 0 1  1 0 0\n Flange { 1 0\n  0 0 0 1\n  0 0 0 1\n  0\n"
          "  Bend { 0 0 0 0 0.44 }\n  MultiLoop2d {\n   Loop2d { 0 0\n    Line2d { 0 0 80 0 }\n"
          "    Line2d { 80 0 0 50 }\n    Line2d { 80 50 -80 0 }\n    Line2d { 0 50 0 -50 }\n   }\n  }\n }\n}\n");
    // Open picks the loader from the format given here, and the part's name becomes the file name
    // without folder and extension.
    files.SetFile(PartFiles::kPartText, "C:\\parts\\plate.3d");
    ASSERT_EQ(files.Open(), 1);
    EXPECT_EQ(files.Name(), "plate");
    ASSERT_GT(db()->Count(1), 4u) << "both faces and the thickness lines";
    // The flat pattern of the plate is its 80 by 50 outline, which makes four records, although
    // the folded part holds more than four elements.
    ASSERT_EQ(files.SaveText("C:\\parts\\flat.imp", 1), 1);
    const std::vector<int> types = RecordTypes(Read(OnC("parts/flat.imp")));
    EXPECT_EQ(types, (std::vector<int>{1, 1, 1, 1})) << "thickness lines are left out, every line stands alone";

    // A text part that is not one leaves the part as it was.
    const std::uint32_t before = db()->Count(1);
    // The text begins like a valid part and goes wrong inside it, so the loader has already
    // started reading when it has to give up.
    Write(OnC("parts/bad.3d"), "Part { 1\n nonsense\n");
    EXPECT_EQ(files.LoadPartText("C:\\parts\\bad.3d"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error: Loaded file is in wrong format. File cannot be loaded!");
    EXPECT_EQ(db()->Count(1), before);
}

TEST_F(PartFilesTest, FoldersNamesAndFormats) {
    // TMP without its separator is still joined with one.
    Profile("TMP", "C:\\work");
    EXPECT_EQ(PartFiles::LastImportedFile(), "C:\\work\\part.imp");
    Write(OnC("work/part.imp"), kWireframe);
    // Does the work of SetFile and Open for part.imp in the TMP folder: name and format are set as
    // if the file had been chosen.
    ASSERT_EQ(files.LoadLastImported(), 1);
    EXPECT_EQ(files.Name(), "part");
    EXPECT_EQ(files.CurrentFormat(), PartFiles::kImported);

    // PCDEBUG writes the part back beside the file read, not over part.imp.
    Profile("PCDEBUG", "1");
    Write(OnC("work/panel.imp"), "1 0 0 0 1 0 0\n");
    files.SetFile(PartFiles::kImported, "C:\\work\\panel.imp");
    const std::string original = Read(OnC("work/part.imp"));
    ASSERT_EQ(files.Open(), 1);
    EXPECT_EQ(files.Name(), "panel");
    // The six decimals show that the writer made this file from the loaded part; a plain copy
    // would still read "1 0 0 0 1 0 0".
    EXPECT_EQ(Read(OnC("work/panel.debug.imp")), "1 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000\n");
    EXPECT_EQ(Read(OnC("work/part.imp")), original);

    // A .3d part is never saved; the dumps go beside the current file.
    files.SetFile(PartFiles::kPartText, "C:\\PARTS\\A.MDL");
    // The save path is kept apart from the current file: the refused save goes to x.3d, while the
    // dump below still takes its folder and name from A.MDL.
    files.SetSavePath("C:\\work\\x.3d");
    EXPECT_EQ(files.Save(0), 0);
    EXPECT_FALSE(fs::exists(OnC("work/x.3d")));
    fs::create_directories(OnC("PARTS"));
    EXPECT_EQ(files.DumpDb(), 1);
    EXPECT_TRUE(fs::exists(OnC("PARTS/A.dmp")));
    // A dump file that cannot be made: the debug file under the user's root.
    files.SetFile(PartFiles::kImported, "C:\\nowhere\\B.imp");
    // The folder of B.imp does not exist, so no dump can be made beside it. The call still returns
    // 1, because the fallback file was written.
    EXPECT_EQ(files.DumpDb(), 1);
    EXPECT_TRUE(fs::exists(OnC("debug.txt")));

    // A failed open clears the current file.
    files.SetFile(PartFiles::kModelImage, "C:\\work\\none.mdl");
    boxes.clear();
    EXPECT_EQ(files.Open(), 0);
    // Path and format are cleared together, so after a failed open the file has to be set again
    // before the next one.
    EXPECT_EQ(files.Path(), "");
    EXPECT_EQ(files.CurrentFormat(), PartFiles::kNone);
}

}  // namespace
