// The frame's own WIN.INI entries, read from a throwaway root folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "apps/sheetsolver/ui/shell/FrameProfile.h"

namespace {

using namespace shell;

TEST(FrameProfile, BackgroundNeedsExactlyThreeNumbers) {
    struct Case {
        const char* entry;
        Color expected;
    };
    // Three leading numbers are enough: "12 34 56 78" gives (12, 34, 56) and the fourth is
    // dropped. Too few numbers, words, an empty entry or null all fall back to white.
    const Case cases[] = {
        {"0 0 128", Color(0, 0, 128)},       {"12 34 56 78", Color(12, 34, 56)},
        {"0 128", Color(255, 255, 255)},     {"", Color(255, 255, 255)},
        {"red green blue", Color(255, 255, 255)}, {nullptr, Color(255, 255, 255)},
        {" 1  2\t3", Color(1, 2, 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseFrameBackground(c.entry), c.expected) << (c.entry ? c.entry : "null");
}

TEST(FrameProfile, ReadsWinIni) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("shell-profile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ::setenv("KORVEN_ROOT", root.c_str(), 1);

    EXPECT_EQ(FrameBackground(), Color(255, 255, 255));  // no WIN.INI at all
    EXPECT_EQ(DebugSetting(), 0);
    {
        // The block closes the stream, so the text is on disk before the reads below.
        std::ofstream ini(root / "win.ini");
        ini << "[colors]\nWindow=0 0 128\n[Morvalen]\nPCDEBUG=1\n";
    }
    // The same calls must now see the new file, so an answer remembered from before it existed
    // would fail here.
    EXPECT_EQ(FrameBackground(), Color(0, 0, 128));
    EXPECT_EQ(DebugSetting(), 1);
    std::filesystem::remove_all(root);
}

}  // namespace
