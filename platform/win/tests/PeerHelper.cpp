// The second process of the peer test: a top-level window with a title and
// a property, which answers a registered message and closes on WM_CLOSE.
// Exits 7 after its window is destroyed, 2 on bad arguments.
#include <cstdio>

#include "platform/win/Message.h"
#include "platform/win/Window.h"

using namespace win;

namespace {
const char* g_prop = nullptr;
UINT g_ping = 0;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == g_ping && g_ping) return static_cast<LRESULT>(wp + 1);
    switch (msg) {
    case WM_TIMER:
        // A helper whose test went away does not stay behind.
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        RemoveProp(hwnd, g_prop);
        PostQuitMessage(7);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wp, lp);
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    g_prop = argv[2];
    g_ping = RegisterWindowMessage("KorvenPeerPing");
    WNDCLASS wc;
    wc.lpszClassName = "PeerHelperWnd";
    wc.lpfnWndProc = Proc;
    RegisterClass(&wc);
    HWND h = CreateWindowEx(0, "PeerHelperWnd", argv[1], WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                            nullptr, nullptr);
    if (!h) return 3;
    ShowWindow(h, SW_SHOW);
    SetProp(h, g_prop, reinterpret_cast<HANDLE>(1));
    SetTimer(h, 1, 30000, nullptr);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    std::printf("closed\n");
    return static_cast<int>(m.wParam);
}
