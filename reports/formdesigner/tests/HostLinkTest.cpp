// The designer started by a host in another process, as the CAD/CAM program
// starts it: the host's window handle on the command line, message 2026
// with the designer's frame answered by a look code, and the host closing
// the designer again with 2028. The designer runs unattended, so its
// questions take their default answers and are written to its error output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/tests/TestSupport.h"

using namespace win;

namespace {

constexpr UINT kFrameShown = 2026;
constexpr UINT kHostClose = 2028;

struct Arrival {
    HWND frame = nullptr;
    LPARAM second = -1;
    int count = 0;
};
Arrival g_arrival;
LRESULT g_answer = 0;

LRESULT HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == kFrameShown) {
        g_arrival.frame = reinterpret_cast<HWND>(w);
        g_arrival.second = l;
        ++g_arrival.count;
        return g_answer;
    }
    return DefWindowProc(h, msg, w, l);
}

// The designer as a child process whose error output goes to a file; ended
// by force should a check stop the test early.
struct Designer {
    int pid = -1;
    std::filesystem::path log;
    bool done = false;
    Designer(const std::vector<std::string>& args, const std::string& name) {
        log = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".log");
        std::vector<std::string> argv{(plat::ExecutableFolder() / "FormDesigner").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        // The child takes this process's error output and environment.
        const int saved = ::dup(2);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
        ::setenv("KORVEN_UNATTENDED", "1", 1);
        std::string error;
        pid = plat::StartProgram(argv, &error);
        ::unsetenv("KORVEN_UNATTENDED");
        ::dup2(saved, 2);
        ::close(saved);
        EXPECT_GT(pid, 0) << error;
    }
    ~Designer() {
        if (pid > 0 && !done) {
            ::kill(pid, SIGKILL);
            plat::WaitProgram(pid);
        }
        std::error_code ec;
        std::filesystem::remove(log, ec);
    }
    int Wait() {
        done = true;
        return plat::WaitProgram(pid);
    }
    std::string Output() const {
        std::ifstream in(log);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

HWND MakeHost() {
    WNDCLASS wc;
    wc.lpszClassName = "DesignerHostWnd";
    wc.lpfnWndProc = HostProc;
    RegisterClass(&wc);
    return CreateWindowEx(0, "DesignerHostWnd", "CAD/CAM host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                          nullptr, nullptr, nullptr);
}

// The command line is read with integer rules: text after the number is ignored.
class DesignerHostLink : public ::testing::TestWithParam<const char*> {};

TEST_P(DesignerHostLink, TheHostGetsTheFrameOfTheOtherProcessAndClosesItAgain) {
    g_arrival = {};
    g_answer = 1;
    HWND host = MakeHost();
    ASSERT_NE(host, nullptr);
    Designer designer({std::to_string(reinterpret_cast<std::uintptr_t>(host)) + GetParam()}, "fd-host-link");
    ASSERT_GT(designer.pid, 0);

    ASSERT_TRUE(wintest::PumpUntil([] { return g_arrival.count > 0; }, 60000))
        << "no 2026 from the designer; its output:\n"
        << designer.Output();
    DWORD owner = 0;
    GetWindowThreadProcessId(g_arrival.frame, &owner);
    EXPECT_EQ(owner, static_cast<DWORD>(designer.pid)) << "the frame handed over is the designer's own";
    EXPECT_EQ(g_arrival.second, 0);
    EXPECT_TRUE(IsWindow(g_arrival.frame));
    // The frame was shown, titled for the catalogue's first report type, before the host heard of it.
    EXPECT_TRUE(IsWindowVisible(g_arrival.frame));
    EXPECT_EQ(GetWindowTextString(g_arrival.frame), "FormDesigner File---Part report Designing");

    // The look answered is taken without a word; the designer keeps running.
    wintest::Pump();
    EXPECT_TRUE(IsWindow(g_arrival.frame));
    EXPECT_EQ(g_arrival.count, 1) << "2026 is sent once";

    // The host asks the designer to close: its question is answered OK and
    // the unchanged report needs no saving, so the program ends.
    SendMessage(g_arrival.frame, kHostClose, 0, 0);
    EXPECT_EQ(designer.Wait(), 0);
    const std::string out = designer.Output();
    EXPECT_NE(out.find("This will end your session!"), std::string::npos) << out;
    EXPECT_EQ(out.find("save your current report"), std::string::npos) << out;
    EXPECT_FALSE(IsWindow(g_arrival.frame));
    DestroyWindow(host);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, DesignerHostLink, ::testing::Values("", "abc"));

}  // namespace
