// Test support for scripted dialogs: a script run once when the next modal
// loop has shown its dialog, and clicks and typing into its controls as a
// user would do them. Included by tests only (it uses GoogleTest).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace dialogscript {

// Runs the script once, when the next modal run has shown its dialog.
inline void WhenRunning(std::function<void(win::HWND)> script) {
    win::SetModalHook([script = std::move(script)](win::HWND h) {
        const auto run = script;
        win::SetModalHook(nullptr);
        run(h);
    });
}

inline void Pump() {
    for (int i = 0; i < 4; ++i) win::PumpPendingMessages();
}

inline void Click(win::HWND dialog, int id) {
    win::HWND c = win::GetDlgItem(dialog, id);
    ASSERT_NE(c, nullptr) << id;
    win::SimulateMouse(c, win::WM_LBUTTONDOWN, 4, 4, win::MK_LBUTTON);
    win::SimulateMouse(c, win::WM_LBUTTONUP, 4, 4, 0);
    Pump();
}

// Replaces a field's text by typing, as after selecting all of it.
inline void Type(win::HWND dialog, int id, const std::string& text) {
    win::HWND c = win::GetDlgItem(dialog, id);
    win::SetFocus(c);
    win::SendMessage(c, win::EM_SETSEL, 0, -1);
    win::SimulateKeyPress(win::VK_DELETE);
    win::SimulateText(text);
    Pump();
}

inline std::string FieldText(win::HWND dialog, int id) {
    char buf[64] = {};
    win::GetDlgItemText(dialog, id, buf, sizeof buf);
    return buf;
}

}  // namespace dialogscript
