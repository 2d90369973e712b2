// Two processes: this one finds the helper's window by its title and its
// property through the per-user window registry, talks to it, and closes it
// with WM_CLOSE.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/tests/TestSupport.h"

using namespace win;

namespace {

// Both processes must look in the same, fresh registry folder: set before
// anything of the layer runs (the helper inherits it).
const std::string g_runtime = [] {
    std::string dir = std::filesystem::temp_directory_path().string() + "/korven-peer-test-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    return dir;
}();

struct Found {
    const char* prop;
    HWND hwnd = nullptr;
};

BOOL FindByProp(HWND h, LPARAM data) {
    auto* f = reinterpret_cast<Found*>(data);
    if (GetProp(h, f->prop)) {
        f->hwnd = h;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Fault: the window registry was written again when nothing in it had
// changed (a window shown or activated again, the same title set again).
TEST(PeerTest, TheRegistryIsWrittenOnlyWhenWhatItHoldsChanges) {
    WNDCLASS wc;
    wc.lpszClassName = "RegistryTestWnd";
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(&wc);
    HWND h = CreateWindowEx(0, "RegistryTestWnd", "Registry test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 5, 5, 120, 90,
                            nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    SetProp(h, "KIND", reinterpret_cast<HANDLE>(3));
    wintest::Pump();
    const std::filesystem::path file =
        plat::RuntimeFolder() / "korven-windows" / (std::to_string(::getpid()) + ".win");
    // Every write makes a new file, renamed over the old one: it carries the
    // time of the write, so an old time set here stays while nothing is written.
    auto written = [&] {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) return true;
        return st.st_mtim.tv_sec != 1000;
    };
    auto markOld = [&] {
        const timespec times[2] = {{1000, 0}, {1000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
    };
    markOld();
    ASSERT_FALSE(written());
    ShowWindow(h, SW_SHOW);
    SetActiveWindow(h);
    SetForegroundWindow(h);
    SetWindowText(h, "Registry test");
    SetProp(h, "KIND", reinterpret_cast<HANDLE>(3));
    MoveWindow(h, 5, 5, 120, 90, TRUE);
    wintest::Pump();
    EXPECT_FALSE(written()) << "nothing changed, nothing written";
    SetWindowText(h, "Registry test 2");
    EXPECT_TRUE(written()) << "a new title is published at once";
    markOld();
    SetProp(h, "KIND", reinterpret_cast<HANDLE>(4));
    EXPECT_TRUE(written()) << "so is a property's new value";
    DestroyWindow(h);
}

TEST(PeerTest, SecondProcessFindsTheWindowAndClosesIt) {
    // This process has windows of its own, as a starting program would.
    WNDCLASS wc;
    wc.lpszClassName = "PeerTestWnd";
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(&wc);
    HWND mine = CreateWindowEx(0, "PeerTestWnd", "Peer test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(mine, nullptr);

    const std::string helper = (plat::ExecutableFolder() / "win_peer_helper").string();
    const std::string title = "OUTLINE FLANGE - part.3d";
    std::string error;
    const int pid = plat::StartProgram({helper, title, "DUDEVU"}, &error);
    ASSERT_GT(pid, 0) << error;
    // Should an assertion end the test early, the helper is ended too.
    struct Reaper {
        int pid;
        bool done = false;
        ~Reaper() {
            if (!done) {
                ::kill(pid, SIGKILL);
                plat::WaitProgram(pid);
            }
        }
    } reaper{pid};

    HWND peer = nullptr;
    ASSERT_TRUE(wintest::PumpUntil([&] { return (peer = FindWindow(nullptr, title.c_str())) != nullptr; }, 15000))
        << "the helper's window never appeared";
    EXPECT_NE(peer, mine);
    // The property is case-insensitive, as atoms are.
    ASSERT_TRUE(wintest::PumpUntil([&] { return GetProp(peer, "dudevu") != nullptr; }, 5000));
    EXPECT_EQ(GetProp(peer, "DUDEVU"), reinterpret_cast<HANDLE>(1));
    EXPECT_EQ(GetProp(peer, "IMPORT"), nullptr);
    Found f{"DUDEVU"};
    EnumWindows(FindByProp, reinterpret_cast<LPARAM>(&f));
    EXPECT_EQ(f.hwnd, peer) << "the family walk finds it among the top-level windows";
    EXPECT_EQ(GetWindowTextString(peer), title);
    EXPECT_EQ(FindWindow("PeerHelperWnd", nullptr), peer);

    // A registered message means the same in both processes; plain values cross.
    const UINT ping = RegisterWindowMessage("KorvenPeerPing");
    EXPECT_EQ(SendMessage(peer, ping, 41, 0), 42);
    // A pointer of this process means nothing there: refused.
    EXPECT_EQ(SendMessage(peer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("changed")), 0);
    EXPECT_EQ(GetWindowTextString(peer), title);

    // Another program's frame can be placed (the two programs tile their frames).
    EXPECT_TRUE(MoveWindow(peer, 50, 60, 300, 200, TRUE));
    RECT r{};
    EXPECT_TRUE(wintest::PumpUntil([&] {
        GetWindowRect(peer, &r);
        return r.left == 50 && r.top == 60 && r.right == 350 && r.bottom == 260;
    }));

    // Returns only after the helper handled the close.
    SendMessage(peer, WM_CLOSE, 0, 0);
    EXPECT_EQ(plat::WaitProgram(pid), 7);
    reaper.done = true;
    EXPECT_EQ(FindWindow(nullptr, title.c_str()), nullptr) << "a dead process's windows are ignored";
    EXPECT_FALSE(IsWindow(peer));
    EXPECT_EQ(SendMessage(peer, ping, 1, 0), 0) << "sending to a gone window answers 0";
    DestroyWindow(mine);
    std::error_code ec;
    std::filesystem::remove_all(g_runtime, ec);
}
