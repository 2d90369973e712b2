// libCadReader.so as a host program uses it when it is linked against the
// library at build time (not opened by name): the host names the exported
// layer list `g_layList` directly, fills it from a drawing, hides a layer
// and converts the drawing. Only the library's public header is used.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "exchange/cadreader/CadReader.h"

namespace {

namespace fs = std::filesystem;

// A drawing with layers A and B (table and entities), two lines on each.
const char* const kDrawing =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
    "0\nLAYER\n2\nA\n70\n0\n62\n7\n6\nCONTINUOUS\n"
    "0\nLAYER\n2\nB\n70\n0\n62\n1\n6\nCONTINUOUS\n"
    "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n10\n21\n0\n"
    "0\nLINE\n8\nA\n10\n0\n20\n5\n11\n10\n21\n5\n"
    "0\nLINE\n8\nB\n10\n0\n20\n20\n11\n30\n21\n20\n"
    "0\nLINE\n8\nB\n10\n0\n20\n40\n11\n30\n21\n40\n"
    "0\nENDSEC\n0\nEOF\n";

class LinkedHost : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("cadreader-linked-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "c" / "PARTS");
        fs::create_directories(root_ / "c" / "ZENTROVA" / "PARM");
        fs::create_directories(root_ / "tmp");
        ::setenv("KORVEN_ROOT", root_.c_str(), 1);
        ::setenv("TEMP", (root_ / "tmp").c_str(), 1);
        std::ofstream(root_ / "win.ini") << "[Morvalen]\nQXZ_DEFAULT_SETUP_PATH=c:\\ZENTROVA\\PARM\n"
                                            "QXZ_DEFAULT_PART_PATH=c:\\PARTS\\\n";
        drawing_ = (root_ / "layers.dxf").string();
        std::ofstream(drawing_, std::ios::binary) << kDrawing;
    }
    void TearDown() override {
        g_layList.Clear();
        fs::remove_all(root_);
    }
    std::uintmax_t Convert(const char* name) {
        const std::string part = (root_ / name).string();
        EXPECT_EQ(ConvertDXFToPart(drawing_.c_str(), part.c_str(), 0), 1);
        return fs::exists(part) ? fs::file_size(part) : 0;
    }

    fs::path root_;
    std::string drawing_;
};

// A host that named g_layList got an unconstructed copy of its own and crashed in ReadLayers.
TEST_F(LinkedHost, TheLayerListTheHostNamesIsTheLibrarys) {
    ASSERT_TRUE(g_layList.ReadLayers(drawing_.c_str()));
    ASSERT_NE(g_layList.GetLayByName("A"), nullptr);
    ASSERT_NE(g_layList.GetLayByName("B"), nullptr);
    EXPECT_TRUE(g_layList.IsLayerVisible("B"));
    const std::uintmax_t both = Convert("both.prt");

    // A layer the host hides is one the conversion leaves out.
    g_layList.GetLayByName("B")->SetVisible(false);
    EXPECT_FALSE(g_layList.IsLayerVisible("B"));
    const std::uintmax_t onlyA = Convert("a.prt");
    EXPECT_GT(both, 0u);
    EXPECT_LT(onlyA, both);

    g_layList.GetLayByName("B")->SetVisible(true);
    EXPECT_EQ(Convert("again.prt"), both);
}

}  // namespace
