// Reading ToolData.xml into the catalogue, and the two maker filters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tooling/toolroster/ToolCatalog.h"

namespace {
using namespace toolroster;
namespace fs = std::filesystem;

// Without SUITE_SOURCE_DIR the path starts at the current directory, so the tests must then be run
// from the source root.
std::string Fixture() {
    const char* src = std::getenv("SUITE_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tooling/toolroster/tests/ToolData.xml";
}

class Catalog : public ::testing::Test {
protected:
    // Each test loads the catalogue anew and releases it afterwards, so selections made or makers
    // removed by one test do not reach another.
    void SetUp() override { ASSERT_TRUE(ToolCatalog::Instance().Load(Fixture())) << ToolCatalog::Instance().GetError(); }
    void TearDown() override { ToolCatalog::Release(); }
    ToolCatalog::Makers& Makers() { return ToolCatalog::Instance().GetMakers(); }
    std::vector<std::string> Selected() {
        std::vector<std::string> out;
        // Names come in the catalogue's order, not in the order in which the filters selected
        // them.
        for (auto& [n, m] : Makers())
            if (m.selected) out.push_back(n);
        return out;
    }
};

TEST_F(Catalog, FirstMakerAndToolMakerOfANameWinTheLaterListsReplaceOrAddUp) {
    ASSERT_EQ(Makers().size(), 3u);
    std::vector<std::string> names;
    for (auto& [n, m] : Makers()) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"Any", "Halbrook", "VORDA"})) << "byte order of the names";

    const MacMfrData& v = Makers().at("VORDA");
    EXPECT_EQ(v.keywords, (std::vector<std::string>{"VRD", "Vorda", "PX"})) << "two Keywords add up";
    // 0.004 appears twice, so the list keeps duplicates and the order of the file.
    EXPECT_EQ(v.dieClearances, (std::vector<float>{0.004f, 0.008f, 0.004f})) << "the second list replaces";
    ASSERT_EQ(v.stationSizes.size(), 2u);
    // The size is the key and the letter the value; a later entry with the same size is ignored.
    EXPECT_EQ(v.stationSizes.at(0.5f), "A") << "an equal value keeps the first letter";
    EXPECT_EQ(v.stationSizes.at(1.25f), "B");
    EXPECT_FALSE(v.selected);

    ASSERT_EQ(v.toolMfrs.size(), 2u);
    const auto& wexl = v.toolMfrs.at("Wexl");
    ASSERT_EQ(wexl.size(), 4u) << "two Tools lists of one tool maker; the second Wexl dropped";
    // Angles form a set, so they are compared in rising order and without duplicates.
    EXPECT_EQ(wexl[0].angles, (std::set<float>{0.0f, 90.0f}));
    EXPECT_EQ(wexl[0].quantity, 1);
    EXPECT_FALSE(wexl[0].checked);
    EXPECT_EQ(wexl[1].shape, "rectangle");
    EXPECT_EQ(wexl[1].dimY, 0.5f);
    EXPECT_EQ(wexl[2].shape, "") << "a tool without a shape";
    EXPECT_EQ(wexl[2].dimX, 0.3f);
    EXPECT_EQ(wexl[3].shape, "Triangle");
}

// The rows run in order on one catalogue and build on each other. "px-1250 turret" becomes
// "PX-1250 TURRET" and holds VORDA's keyword "PX"; "hb 20" then adds Halbrook while VORDA stays
// selected. With no machine names at all, even the empty keyword selects nothing.
TEST_F(Catalog, MachineFilterUpperCasesBothSidesAndKeepsEarlierSelections) {
    ToolCatalog& c = ToolCatalog::Instance();
    struct Case {
        std::vector<std::string> machines;
        bool result;
        std::vector<std::string> selected;
    } cases[] = {
        {{}, false, {}},
        // The empty keyword of "Any" occurs in every name.
        {{"px-1250 turret"}, true, {"Any", "VORDA"}},
        {{"hb 20"}, true, {"Any", "Halbrook", "VORDA"}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.FilterMachines(k.machines), k.result);
        EXPECT_EQ(Selected(), k.selected);
    }
}

TEST_F(Catalog, MakerFilterIsCaseSensitiveAndSelectionIsApplied) {
    ToolCatalog& c = ToolCatalog::Instance();
    c.ApplySelection();
    EXPECT_EQ(Makers().size(), 3u) << "nothing selected: nothing removed";
    // "vorda" differs from "VORDA" in case and "Nobody" does not exist, so nothing is selected. In
    // the next call one matching name is enough for true.
    EXPECT_FALSE(c.FilterMacMfrs({"vorda", "Nobody"}));
    EXPECT_TRUE(c.FilterMacMfrs({"vorda", "VORDA"}));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"VORDA"}));
    // With a selection present, the makers outside it are removed from the catalogue itself; only
    // a new load brings them back.
    c.ApplySelection();
    ASSERT_EQ(Makers().size(), 1u);
    EXPECT_EQ(Makers().begin()->first, "VORDA");
    // A new load drops the selection.
    ASSERT_TRUE(c.Load(Fixture()));
    EXPECT_EQ(ToolCatalog::Instance().GetMakers().size(), 3u);
    EXPECT_TRUE(Selected().empty());
}

TEST(CatalogLoad, FilesThatAreNotCataloguesLeaveItEmpty) {
    const fs::path dir = fs::temp_directory_path() / ("toolroster-cat-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* what;
        const char* text;  // null: no file
        bool ok;
    } cases[] = {{"missing", nullptr, false},
                 {"not XML", "<a><b></a>", false},
                 {"no children", "<ToolData/>", true},
                 {"numbers with junk", "<T><M><Name>X</Name><DieClearances><Die>0.25mm</Die><Die>mm</Die>"
                                       "<Die>+.5</Die></DieClearances></M></T>",
                  true}};
    for (const Case& c : cases) {
        const fs::path p = dir / "ToolData.xml";
        // Takes away the file of the row before, so that a row without text really finds none.
        fs::remove(p);
        // The temporary stream closes at the end of the statement, so the whole text is on disk
        // before Load reads it.
        if (c.text) std::ofstream(p) << c.text;
        // A maker put in by hand must be gone after the load, even when the load fails.
        ToolCatalog::Instance().GetMakers()["stale"];
        EXPECT_EQ(ToolCatalog::Instance().Load(p.string()), c.ok) << c.what;
        EXPECT_EQ(ToolCatalog::Instance().GetMakers().count("stale"), 0u) << c.what;
    }
    // Relies on the last row being the last one loaded. A number is read as far as it goes:
    // "0.25mm" gives 0.25, "mm" gives 0 and "+.5" gives 0.5.
    EXPECT_EQ(ToolCatalog::Instance().GetMakers().at("X").dieClearances, (std::vector<float>{0.25f, 0.0f, 0.5f}));
    ToolCatalog::Release();
    fs::remove_all(dir);
}

}  // namespace
