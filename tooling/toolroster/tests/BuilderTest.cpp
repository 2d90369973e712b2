// Catalogue tools turned into tools, their sorted places in an inventory,
// and the inventory files of all makers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tooling/toolroster/InventoryBuilder.h"

namespace {
using namespace toolroster;
namespace fs = std::filesystem;

// Fields not given here keep the defaults of Tool.
Tool Make(int shape, float x, float y = 0, float z = 0) {
    Tool t;
    t.shapeType = shape;
    t.dimX = x;
    t.dimY = y;
    t.dimZ = z;
    return t;
}

// The size comes before x in the arguments, and it is x that shows in a listing: Cat("Round",
// 0.5f, 0.25f) ends up as "1:0.25:0:0".
CatalogTool Cat(const char* shape, float size = 0, float x = 0) {
    CatalogTool c;
    c.shape = shape;
    c.size = size;
    c.dimX = x;
    return c;
}

// Each tool as "shape:x[:y[:z]]".
std::vector<std::string> Listing(ToolInventory& inv) {
    std::vector<std::string> out;
    Tool t;
    // Starts at the first tool, whatever has been read before.
    inv.Rewind();
    while (inv.ReadNext(t)) {
        char buf[64];
        // All four numbers are printed, zeros included. %g rounds to six significant digits, which
        // hides float noise in 0.3f but still keeps 1.00005 apart from 1.
        std::snprintf(buf, sizeof buf, "%d:%g:%g:%g", t.shapeType, t.dimX, t.dimY, t.dimZ);
        out.emplace_back(buf);
    }
    return out;
}

// Each row adds the existing tools in the order given, inserts one more and compares the whole
// listing. In the first row the new Round has y 2 and the old one y 1, only to tell the two apart:
// at equal x the new one goes first. In the third row x differs by 0.00005, which counts as equal,
// so y 1 places the tool between 0.5 and 2 although its x is the largest.
TEST(SortedInsertion, PlacesByGroupOrderThenSize) {
    struct Case {
        const char* what;
        std::vector<Tool> existing;
        Tool added;
        int quantity;
        std::vector<std::string> expected;
    } cases[] = {
        {"equal Round goes before the existing one",
         {Make(1, 0.25f), Make(1, 0.5f, 1), Make(1, 1.0f)},
         Make(1, 0.5f, 2),
         1,
         {"1:0.25:0:0", "1:0.5:2:0", "1:0.5:1:0", "1:1:0:0"}},
        {"Rectangle before the first Round",
         {Make(1, 0.25f), Make(1, 0.5f)},
         Make(3, 2.0f, 1.0f),
         1,
         {"3:2:1:0", "1:0.25:0:0", "1:0.5:0:0"}},
        {"CornerR within the tolerance: y decides",
         {Make(109, 1.0f, 0.5f), Make(109, 1.0f, 2.0f)},
         Make(109, 1.00005f, 1.0f),
         1,
         {"109:1:0.5:0", "109:1.00005:1:0", "109:1:2:0"}},
        {"CornerR equal in x and y: z decides",
         {Make(109, 1.0f, 1.0f, 0.1f), Make(109, 1.0f, 1.0f, 0.3f)},
         Make(109, 1.0f, 1.0f, 0.2f),
         1,
         {"109:1:1:0.1", "109:1:1:0.2", "109:1:1:0.3"}},
        {"Obround: equal x, the larger existing y stops",
         {Make(106, 1.0f, 0.25f), Make(106, 1.0f, 0.75f)},
         Make(106, 1.0f, 0.5f),
         1,
         {"106:1:0.25:0", "106:1:0.5:0", "106:1:0.75:0"}},
        {"three copies stand together before the special tools",
         {Make(107, 1.0f), Make(108, 1.0f)},
         Make(1, 0.5f),
         3,
         {"1:0.5:0:0", "1:0.5:0:0", "1:0.5:0:0", "107:1:0:0", "108:1:0:0"}},
        {"Triangle goes after every listed type", {Make(107, 2.0f), Make(1, 0.1f)}, Make(107, 1.0f), 1,
         {"107:1:0:0", "107:2:0:0", "1:0.1:0:0"}},
        {"a special tool goes before the first special tool only",
         {Make(109, 1.0f), Make(107, 1.0f), Make(108, 5.0f)},
         Make(108, 1.0f),
         1,
         {"109:1:0:0", "107:1:0:0", "108:1:0:0", "108:5:0:0"}},
        {"quantity 0 adds nothing", {Make(1, 1.0f)}, Make(1, 0.5f), 0, {"1:1:0:0"}},
    };
    for (const Case& c : cases) {
        ToolInventory inv;
        // AddTool keeps the given order, so rows may start from an inventory that is not sorted,
        // such as a Triangle before a Round.
        for (const Tool& t : c.existing) inv.AddTool(t, nullptr);
        InsertToolSorted(inv, c.quantity, c.added, nullptr);
        EXPECT_EQ(Listing(inv), c.expected) << c.what;
    }
}

// One tool and one catalogue entry are reused throughout, so each step also shows that the values
// of the step before are replaced.
TEST(CatalogTools, AnglesAndDieClearancesAsStored) {
    CatalogTool c;
    c.shape = "Triangle";
    Tool t;
    ASSERT_TRUE(BuildToolFromCatalog(c, t));
    EXPECT_EQ(t.angleCount, 1) << "a triangle without angles gets one angle 0";
    EXPECT_EQ(t.angles[0], 0.0f);

    c.shape = "ROUND";
    // Eight angles in mixed order, two more than a tool holds. The smallest six are kept in rising
    // order, and 80 and 90 fall away.
    c.angles = {90, 45, 30, 10, 20, 80, 70, 60};
    c.dieClearances = {0.01f, 0.002f};
    ASSERT_TRUE(BuildToolFromCatalog(c, t));
    EXPECT_EQ(t.angleCount, 0) << "a round tool keeps the angles but counts none";
    const float six[6] = {10, 20, 30, 45, 60, 70};
    // Stored in radians: 10 degrees becomes 10 / 180 * pi, about 0.1745.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(t.angles[i], six[i] / 180.0f * 3.14159265f) << i;
    EXPECT_EQ(t.dieCount, 2);
    // The smaller clearance comes first although it was given second, and the places after the
    // last one are zero.
    EXPECT_EQ(t.dieClearances[0], 0.002f);
    EXPECT_EQ(t.dieClearances[2], 0.0f);

    c.shape = "Square";
    ASSERT_TRUE(BuildToolFromCatalog(c, t));
    // The same angles that the round tool did not count are counted for a square.
    EXPECT_EQ(t.angleCount, 6) << "the six smallest of eight";

    c.shape = "Hexagon";
    // A marker value, to show that an unknown shape fails without writing to the tool.
    t.size = 42;
    EXPECT_FALSE(BuildToolFromCatalog(c, t));
    EXPECT_EQ(t.size, 42) << "left untouched";
}

class MakerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time out of each other's directory.
        dir = fs::temp_directory_path() / ("toolroster-build-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The catalogue is shared by the whole process, so its makers would otherwise reach the
        // next test.
        ToolCatalog::Release();
        std::error_code ec;
        // The test leaves a read-only file behind; write permission is given back first, because
        // some systems refuse to delete such files.
        for (auto& e : fs::directory_iterator(dir, ec))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(MakerFiles, MergeIntoAHostInventoryAndWriteEveryMakersFile) {
    ToolCatalog& cat = ToolCatalog::Instance();
    MacMfrData& a = cat.GetMakers()["Alder"];
    a.toolMfrs["Zeta"] = {Cat("Round", 0.5f, 0.5f)};
    a.toolMfrs["Beta"] = {Cat("Round", 0.5f, 0.25f), Cat("Hexagon", 0.5f, 1.0f),
                          Cat("Square", 0.5f, 1.0f)};
    for (auto& [n, tools] : a.toolMfrs)
        for (auto& t : tools) t.checked = true;
    // Two copies of the 0.25 Round are wanted, and the Square is taken out again after the loop
    // has checked everything.
    a.toolMfrs["Beta"][0].quantity = 2;
    a.toolMfrs["Beta"][2].checked = false;
    // A maker whose only checked tool has a shape that cannot be built: it adds no tool, yet its
    // file is still written.
    cat.GetMakers()["Only unknown shapes"].toolMfrs["X"] = {Cat("Hexagon")};
    cat.GetMakers()["Only unknown shapes"].toolMfrs["X"][0].checked = true;
    // Two names that cannot serve as plain file names; each should give a message and no file.
    cat.GetMakers()["../escape"];
    cat.GetMakers()["a:b"];

    // A host's inventory keeps its tools and gets the checked ones sorted in.
    ToolInventory host;
    host.AddTool(Make(3, 1.0f), nullptr);
    host.AddTool(Make(1, 0.3f), nullptr);
    // Beta gives two Rounds of 0.25 and Zeta one of 0.5; the Hexagon cannot be built and the
    // Square is unchecked. The 0.25 pair goes before the host's 0.3, the 0.5 after it, and the
    // host's Rectangle stays in front.
    MergeMakerTools(a, host);
    EXPECT_EQ(Listing(host), (std::vector<std::string>{"3:1:0:0", "1:0.25:0:0", "1:0.25:0:0", "1:0.3:0:0",
                                                       "1:0.5:0:0"}));

    const InventoryRun run = WriteAllMakerInventories(dir.string());
    ASSERT_EQ(run.written.size(), 2u);
    EXPECT_EQ(run.written[0], (dir / "Alder.inv").string());
    // Three tools at 380 bytes each: 166 + 1140 + 8 = 1314. The file without tools below has just
    // the 166 + 8 = 174.
    EXPECT_EQ(fs::file_size(dir / "Alder.inv"), 166u + 3 * 380 + 8);
    EXPECT_EQ(fs::file_size(dir / "Only unknown shapes.inv"), 174u) << "a file with no tools";
    ASSERT_EQ(run.messages.size(), 2u);
    EXPECT_NE(run.messages[0].find("\"../escape\""), std::string::npos);
    EXPECT_NE(run.messages[1].find("\"a:b\""), std::string::npos);
    // Looks one directory up, where "../escape" would have ended if it had been joined to the path
    // as it is.
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.inv"));

    // A read-only file stays and stays read-only; the run says so.
    fs::permissions(dir / "Alder.inv", fs::perms::owner_read);
    EXPECT_EQ(BuildMakerInventory(a, (dir / "Alder.inv").string()), kCannotCreate);
    const InventoryRun again = WriteAllMakerInventories(dir.string());
    // Only the file without tools is written again; the read-only one adds a third message to the
    // two about names.
    EXPECT_EQ(again.written.size(), 1u);
    EXPECT_EQ(again.messages.size(), 3u);
    EXPECT_EQ(fs::status(dir / "Alder.inv").permissions() & fs::perms::owner_write, fs::perms::none);
}

}  // namespace
