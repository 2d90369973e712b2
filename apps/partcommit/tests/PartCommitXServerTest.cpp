// PartCommit on a real X server (a private Xvfb): what the screen shows
// during the pause after the export.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "apps/partbridge/PartStore.h"
#include "apps/partcommit/tests/CommitTestSupport.h"
#include "apps/partcommit/ui/CommitFrame.h"
#include "platform/core/Process.h"
#include "platform/core/Profile.h"
#include "platform/win/Afx.h"
#include "platform/win/Dialog.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "platform/win/testing/PrivateDisplay.h"

namespace partcommit_ui {
int CommitResourcesLinked();
}

using namespace partcommit_ui;
namespace fs = std::filesystem;

namespace {

// Before any window: Qt connects to the display it finds at its start.
xtest::PrivateDisplay g_display;

win::CWinApp theApp("PartCommitXServerTest");

const std::string kSource = std::getenv("SUITE_SOURCE_DIR") ? std::getenv("SUITE_SOURCE_DIR") : ".";

std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::uint32_t RealMs() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A window's client pixels of one colour as the screen shows them, every
// second row and column.
long ShownPixels(const xtest::ScreenImage& shot, win::HWND hwnd, win::COLORREF colour) {
    win::RECT r;
    win::GetClientRect(hwnd, &r);
    win::POINT o{0, 0};
    win::ClientToScreen(hwnd, &o);
    long n = 0;
    for (int y = 0; y < r.bottom; y += 2)
        for (int x = 0; x < r.right; x += 2) n += shot.At(o.x + x, o.y + y) == colour;
    return n;
}

TEST(CommitOnADisplay, ThePatternAndThePromptAreOnTheScreenThroughThePause) {
    ASSERT_TRUE(g_display.Ready()) << g_display.Error();
    CommitResourcesLinked();
    const fs::path root = partcommit_test::MakeScratchRoot("partcommit-x-" + std::to_string(::getpid()));
    std::ofstream(root / "c" / "work" / "part.3d") << Slurp(kSource + "/samples/partbridge/bracket.3d");
    CommitScript() = CommitScriptState{};
    CommitScript().active = true;
    CommitScript().file = "C:\\PARTS\\BRACKET1.prt";
    auto frame = std::make_unique<CommitFrame>();
    ASSERT_TRUE(frame->Ready());

    // The pause runs on the real clock, as the program's (its first look
    // at the clock starts it). Near its end, with time for the display to
    // map, expose and activate the windows, the screen is looked at.
    const win::COLORREF blue = win::RGB(0, 0, 255), black = win::RGB(0, 0, 0);
    std::uint32_t start = 0;
    bool looked = false;
    long painted = 0, shown = 0, promptShown = 0;
    std::string promptText;
    plat::SetTickSource([&] {
        const std::uint32_t now = RealMs();
        CommitView* v = frame->View();
        if (!v || looked) return now;
        if (!start) start = now;
        if (now - start < 2000) return now;
        looked = true;
        const xtest::ScreenImage shot = g_display.Grab();
        painted = partcommit_test::PixelsOf(v->Handle(), blue);
        shown = ShownPixels(shot, v->Handle(), blue);
        promptShown = ShownPixels(shot, v->PromptLine()->Handle(), black);
        promptText = v->PromptLine()->ShownText();
        return now;
    });
    EXPECT_EQ(frame->RunExport(), 0);
    plat::SetTickSource(nullptr);
    frame.reset();
    CommitScript() = CommitScriptState{};
    partbridge::ForgetSetupFolder();
    fs::remove_all(root);

    ASSERT_TRUE(looked) << "the pause ended before the screen was looked at";
    EXPECT_GT(painted, 100);
    EXPECT_EQ(shown, painted) << "the screen shows " << shown << " of the pattern's " << painted << " pixels";
    EXPECT_FALSE(promptText.empty());
    EXPECT_GT(promptShown, 10) << "the prompt line shows no text for \"" << promptText << "\"";
}

}  // namespace
