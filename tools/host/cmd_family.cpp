// family-member: plays a member of the program family. It runs the family
// check (unless --unchecked: a member started outside the protocol), shows
// an offscreen frame marked with the member's name and runs its message
// loop until the frame is closed.
//
//   family-member N [--refuse-close] [--unchecked] [--seconds S]
//
// Prints "family NAME: start" once the frame is shown and marked, or
// "family NAME: end" when the check says to end; "family NAME: closed" when
// the frame is closed, "family NAME: refused" for each close it refuses
// (--refuse-close, as when its user cancels), and "family NAME: expired"
// when it ends itself after S seconds (default 60), so no test leaves it
// behind.
#include <ostream>
#include <string>

#include "lib/window/AppFamily.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "tools/host/Command.h"
#include "tools/host/detail/WindowCommandText.h"

namespace {

struct Member {
    std::ostream* out = nullptr;
    std::string name;
    int number = 0;
    bool refuse = false;
    bool expired = false;
};
Member g_member;

void Say(const char* what) {
    *g_member.out << "family " << g_member.name << ": " << what << std::endl;
}

win::LRESULT FrameProc(win::HWND hwnd, UINT msg, win::WPARAM wp, win::LPARAM lp) {
    switch (msg) {
        case win::WM_CLOSE:
            if (g_member.refuse) {
                Say("refused");
                return 0;
            }
            win::DestroyWindow(hwnd);
            return 0;
        case win::WM_TIMER:
            g_member.expired = true;
            win::DestroyWindow(hwnd);
            return 0;
        case win::WM_DESTROY:
            UnmarkAppFamilyFrame(hwnd, g_member.number);
            win::PostQuitMessage(0);
            return 0;
        default: return win::DefWindowProc(hwnd, msg, wp, lp);
    }
}

int Run(host::Context& ctx, const host::Args& args) {
    int number = 0;
    if (!host::ParseIntArg(args[0], number) || !AppFamilyName(number)) {
        ctx.err << "error: the member number is 1 to 7\n";
        return host::kUsage;
    }
    bool refuse = false, unchecked = false;
    int seconds = 60;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--refuse-close") {
            refuse = true;
        } else if (args[i] == "--unchecked") {
            unchecked = true;
        } else if (args[i] == "--seconds" && i + 1 < args.size() && host::ParseIntArg(args[i + 1], seconds) &&
                   seconds > 0 && seconds <= 3600) {
            ++i;
        } else {
            ctx.err << "error: unexpected argument '" << args[i] << "'\n";
            return host::kUsage;
        }
    }
    g_member = Member{&ctx.out, AppFamilyName(number), number, refuse, false};
    if (!unchecked && !ActivateAppFamily(number)) {
        Say("end");
        return host::kOk;
    }
    win::WNDCLASS wc;
    wc.lpszClassName = "FamilyMemberFrame";
    wc.lpfnWndProc = FrameProc;
    win::RegisterClass(&wc);
    const win::HWND frame = win::CreateWindowEx(0, "FamilyMemberFrame", g_member.name.c_str(), win::WS_OVERLAPPEDWINDOW,
                                                20, 20, 320, 200, nullptr, nullptr, nullptr, nullptr);
    if (!frame) {
        ctx.err << "error: cannot create the member's frame\n";
        return host::kFailed;
    }
    win::ShowWindow(frame, win::SW_SHOW);
    MarkAppFamilyFrame(frame, number);
    win::SetTimer(frame, 1, static_cast<UINT>(seconds) * 1000u, nullptr);
    Say("start");
    win::MSG m;
    while (win::GetMessage(&m, nullptr, 0, 0) > 0) {
        win::TranslateMessage(&m);
        win::DispatchMessage(&m);
    }
    Say(g_member.expired ? "expired" : "closed");
    return host::kOk;
}

const host::CommandRegistrar reg(host::detail::WithRun(host::detail::kFamilyMemberText, Run));

}  // namespace
