// Shared helpers of the fold engine tests: the tolerance set installed for
// a test, a private root with a bending folder, text parts read into a part
// model, and measurements of a flat model.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/geometry/ToleranceSet.h"
#include "platform/core/Profile.h"

class ModelDb;
class PartModel;

namespace foldtest {

class FoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = GlobalToleranceSet;
        GlobalToleranceSet = &tolerances_;
    }
    void TearDown() override { GlobalToleranceSet = previous_; }
    ToleranceSet tolerances_{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    ToleranceSet* previous_ = nullptr;
};

// A private root (KORVEN_ROOT) whose WIN.INI names the bending folder
// C:\BEND\ (folder_, made empty); the root goes afterwards.
class BendFolderTest : public FoldTest {
protected:
    void SetUp() override {
        FoldTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "fold-bend-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ::setenv("KORVEN_ROOT", root_.c_str(), 1);
        folder_ = root_ / "c" / "bend";
        std::filesystem::create_directories(folder_);
        ASSERT_TRUE(win::WriteProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_BENDING_PATH", "C:\\BEND\\"));
    }
    void TearDown() override {
        ::unsetenv("KORVEN_ROOT");
        std::filesystem::remove_all(root_);
        FoldTest::TearDown();
    }
    std::filesystem::path root_, folder_;
};

// An L part text of thickness 2: the 100 x 60 base bent up 90 degrees
// along x = 100 (inside radius 3) into a 40 x 60 flange.
extern const char* const kLText;

// Reads the part text into the part; the reader's result (0 when it took
// the text, -1 when it refused it).
int LoadPartText(PartModel& part, const std::string& text);

// Saves the part's model as a part file's image and reads it back into
// `copy`, which starts without a flat and takes the given thickness: what a
// user who saves and reopens the part has. A failed write or read fails the
// test (callers wrap it in ASSERT_NO_FATAL_FAILURE).
void SaveAndReopen(PartModel& part, double thickness, PartModel& copy);

struct Extent {
    double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
    int count = 0;
    void Add(double x, double y);
    double Width() const { return xmax - xmin; }
    double Height() const { return ymax - ymin; }
};

// End points of every live flat element, or of those whose owning flange is
// the given flat flange-table record.
Extent FlatExtent(ModelDb& flat, std::int32_t flange = 0);
// End points of every live 3D element (x, y, z boxes).
struct Box {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
};
Box ModelBox(ModelDb& model);

}  // namespace foldtest
