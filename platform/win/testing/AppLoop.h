// Test support for driving a program's frame: the program's message loop
// run without blocking, and menu commands sent as the menu sends them.
#pragma once

#include "platform/win/AfxApp.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace apploop {

// Four rounds of the loop: pre-translation (accelerators), translation,
// dispatch.
inline void Pump(win::CWinApp& app) {
    for (int i = 0; i < 4; ++i) {
        win::MSG m;
        while (win::PeekMessage(&m, nullptr, 0, 0, win::PM_REMOVE)) {
            if (!app.PreTranslateMessage(&m)) {
                win::TranslateMessage(&m);
                win::DispatchMessage(&m);
            }
        }
    }
}

// The command as the frame's menu sends it, and the loop after it.
inline void Menu(win::CWinApp& app, win::HWND frame, unsigned id) {
    win::SendMessage(frame, win::WM_COMMAND, win::MAKEWPARAM(id, 0), 0);
    Pump(app);
}

}  // namespace apploop
