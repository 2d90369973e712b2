// The library's exported functions, through the shared library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tooling/toolroster/ToolRoster.h"

namespace {

// The variable may be unset, and a std::string must not be built from a null pointer, so the
// working directory stands in for it.
CString Fixture() {
    const char* src = std::getenv("SUITE_SOURCE_DIR");
    return CString((std::string(src ? src : ".") + "/tooling/toolroster/tests/ToolData.xml").c_str());
}

// The exported functions share one catalogue, so the order of calls matters: filters return 0
// until SetXmlFile has succeeded.
TEST(Exports, CatalogueFiltersKeywordsAndReset) {
    win::CStringList machines;
    machines.AddTail("Vorda PX 1250");
    EXPECT_EQ(SetFilterMachines(machines), 0) << "no catalogue yet";
    EXPECT_EQ(SetXmlFile("/no/such/ToolData.xml"), 0);
    ASSERT_EQ(SetXmlFile(Fixture()), 1);
    win::CStringList makers;
    makers.AddTail("Nobody");
    EXPECT_EQ(SetFilterMacMfrs(makers), 0);
    // The list still contains the unknown "Nobody"; one known name among the entries is enough for
    // success.
    makers.AddTail("Halbrook");
    EXPECT_EQ(SetFilterMacMfrs(makers), 1);
    EXPECT_EQ(SetFilterMachines(machines), 1);

    // Starts with one empty entry, so the three makers' entries land at indices 1 to 3.
    std::vector<CMacMfrKeywords> out(1);
    GetKeywordsVec(out);
    ASSERT_EQ(out.size(), 4u) << "appended to what was there";
    EXPECT_EQ(std::string(out[3].name.GetString()), "VORDA");
    ASSERT_EQ(out[3].keywords.size(), 3u);
    EXPECT_EQ(std::string(out[3].keywords[2].GetString()), "PX");

    EXPECT_EQ(Reset(), 1);
    // A second Reset with nothing loaded also succeeds.
    EXPECT_EQ(Reset(), 1);
    out.clear();
    GetKeywordsVec(out);
    EXPECT_TRUE(out.empty());
}

TEST(Exports, WithoutTheDefaultCatalogueNoWindowOpens) {
    // An empty root: WIN.INI names no folder, C:\Zentrova\ToolData.xml is missing.
    const std::string root = testing::TempDir() + "toolroster-empty-root";
    // Set before the calls, which would otherwise look for the default catalogue elsewhere. No
    // script is registered here, because both functions must return before opening a window.
    setenv("KORVEN_ROOT", root.c_str(), 1);
    toolroster::ToolInventory inventory;
    EXPECT_EQ(MergeToolInv("VORDA PX", &inventory), 0);
    EXPECT_EQ(inventory.Count(), 0);
    toolroster::Tool tool;
    EXPECT_EQ(AddDieClearances(&tool, 1), 0);
    EXPECT_EQ(AddDieClearances(nullptr, 1), 0);
    unsetenv("KORVEN_ROOT");
}

}  // namespace
