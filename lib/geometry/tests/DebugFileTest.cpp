// The debug file: appended only while debug output is on, through the path
// mapping, in the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include "lib/geometry/Box3d.h"
#include "lib/geometry/DebugFile.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

// Writes through the debug output functions to a real file and compares the text read back. Each
// test starts with the file removed and output switched on. The switch outlives a test, so
// TearDown turns it on again after the tests that turn it off.
class DebugFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel_test::RemoveDebugFile();
        EnableDebugOutput();
    }
    void TearDown() override { EnableDebugOutput(); }
};

TEST_F(DebugFileTest, MappedUnderTheRootFolder) {
    EXPECT_EQ(DebugFilePath(), kernel_test::TestRoot() / "c" / "debug.txt");
}

TEST_F(DebugFileTest, AppendsInOrderWhileOn) {
    DebugPrintf("first %d\n", 1);
    DebugPrintf("second %s\n", "two");
    EXPECT_EQ(kernel_test::ReadDebugFile(), "first 1\nsecond two\n");
}

TEST_F(DebugFileTest, OffLeavesTheFileUntouched) {
    DebugPrintf("kept\n");
    DisableDebugOutput();
    EXPECT_EQ(IsDebugOutput(), 0);
    DebugPrintf("dropped\n");
    // With a null file the box dump goes to the debug file, so it obeys the switch like
    // DebugPrintf does.
    Box3d().Dump(nullptr, 1);
    EXPECT_EQ(OpenDebugFile(), nullptr);
    EXPECT_EQ(kernel_test::ReadDebugFile(), "kept\n");
    // Switching on again appends: the text from before the pause must still be there.
    EnableDebugOutput();
    DebugPrintf("again\n");
    EXPECT_EQ(kernel_test::ReadDebugFile(), "kept\nagain\n");
}

TEST_F(DebugFileTest, ABoxDumpToAGivenFileIgnoresTheSwitch) {
    // The switch governs the debug file only. The dump must reach the temporary file while the
    // debug file stays empty.
    DisableDebugOutput();
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const Point3d lo(1, 2, 3), hi(4, 5, 6);
    Box3d(&lo, &hi).Dump(f, 0);
    std::rewind(f);
    char line[200] = {};
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "   #  minX    minY    minZ    maxX    maxY    maxZ \n");
    std::fclose(f);
    EXPECT_EQ(kernel_test::ReadDebugFile(), "");
}

TEST_F(DebugFileTest, NumbersUseTheCLocaleWhateverTheProcessLocale) {
    // Installed locales differ between machines, so the first one that setlocale accepts is used.
    // A German or French one has a decimal comma and would print 1,50 if the process locale leaked
    // in.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"};
    const char* chosen = nullptr;
    for (const char* n : names) {
        if (std::setlocale(LC_NUMERIC, n) != nullptr) {
            chosen = n;
            break;
        }
    }
    DebugPrintf("%.2f\n", 1.5);
    // The locale belongs to the whole process, so it is put back before the check and cannot
    // affect later formatting.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(kernel_test::ReadDebugFile(), "1.50\n") << (chosen ? chosen : "no other locale installed");
}

TEST_F(DebugFileTest, AMissingFolderIsCreatedAndAnUnwritableFileDropsTheText) {
    std::filesystem::remove_all(kernel_test::TestRoot() / "c");
    DebugPrintf("made\n");
    EXPECT_EQ(kernel_test::ReadDebugFile(), "made\n");
    // A folder where the file should be: the open fails, nothing happens.
    kernel_test::RemoveDebugFile();
    std::filesystem::create_directory(DebugFilePath());
    DebugPrintf("lost\n");
    EXPECT_EQ(OpenDebugFile(), nullptr);
    // Removes the empty folder so that the path is free for a file again.
    std::filesystem::remove(DebugFilePath());
}

}  // namespace
