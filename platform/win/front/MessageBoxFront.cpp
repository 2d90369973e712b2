#include "platform/win/front/MessageBoxFront.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/core/Module.h"
#include "platform/core/shared/ProcessState.h"
#include "platform/win/Dialog.h"

namespace plat {
namespace {

using Hook = std::function<int(win::HWND, const std::string&, const std::string&, UINT)>;

// One hook for the process: a library with its own copy of the window layer
// (loaded by name, as the export library is) shows its boxes through the
// hook its host set.
Hook& BoxHook() {
    static Hook& hook = ProcessWide<Hook>("win.messagebox.hook.1");
    return hook;
}

// This module's own window layer, if it links one.
MessageBoxShower g_moduleBox = nullptr;

struct ProcessBoxes {
    std::mutex lock;
    std::vector<MessageBoxShower> shown;  // in registration order
};
ProcessBoxes& Boxes() {
    static ProcessBoxes& boxes = ProcessWide<ProcessBoxes>("win.messagebox.layers.1");
    return boxes;
}

// The layer of the process that started last: the program's own copy
// starts after the libraries it links.
MessageBoxShower ProcessBox() {
    ProcessBoxes& b = Boxes();
    std::lock_guard<std::mutex> hold(b.lock);
    return b.shown.empty() ? nullptr : b.shown.back();
}

int Unanswered(const std::string& text, const std::string& caption, UINT type) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return DefaultMessageBoxAnswer(type);
}

// The window layer as a library of its own, loaded once and kept.
int ShowThroughLoadedLayer(const std::string& text, const std::string& caption, UINT type) {
    using Entry = int (*)(const char* text, const char* caption, unsigned type);
    static Entry entry = [] {
        win::HMODULE ui = win::LoadLibrary("platform_winui");
        return ui ? GetProc<Entry>(ui, "korven_winui_message_box") : nullptr;
    }();
    if (!entry) {
        std::fprintf(stderr, "no window layer to show a message box: %s\n", LastModuleError().c_str());
        return Unanswered(text, caption, type);
    }
    return entry(text.c_str(), caption.c_str(), type);
}

}  // namespace

MessageBoxButtons ButtonsOfMessageBox(UINT type) {
    using namespace win;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {{{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}, 0};
    case MB_YESNOCANCEL: return {{{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
    case MB_YESNO: return {{{IDYES, "&Yes"}, {IDNO, "&No"}}, 0};
    case MB_RETRYCANCEL: return {{{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
    default: return {{{IDOK, "OK"}}, IDOK};
    }
}

int DefaultMessageBoxAnswer(UINT type) {
    const MessageBoxButtons bb = ButtonsOfMessageBox(type);
    const std::size_t def = (type & win::MB_DEFMASK) >> 8;
    return bb.buttons[def < bb.buttons.size() ? def : 0].first;
}

MessageBoxLayer::MessageBoxLayer(MessageBoxShower show) : show_(show) {
    g_moduleBox = show;
    ProcessBoxes& b = Boxes();
    std::lock_guard<std::mutex> hold(b.lock);
    b.shown.push_back(show);
}

MessageBoxLayer::~MessageBoxLayer() {
    if (g_moduleBox == show_) g_moduleBox = nullptr;
    ProcessBoxes& b = Boxes();
    std::lock_guard<std::mutex> hold(b.lock);
    auto at = std::find(b.shown.rbegin(), b.shown.rend(), show_);
    if (at != b.shown.rend()) b.shown.erase(std::next(at).base());
}

}  // namespace plat

namespace win {

void SetMessageBoxHook(std::function<int(HWND, const std::string&, const std::string&, UINT)> hook) {
    plat::BoxHook() = std::move(hook);
}

void SetUnattended(bool on) { plat::ProcessWide<int>("win.unattended") = on ? 1 : 0; }

bool IsUnattended() {
    if (plat::ProcessWide<int>("win.unattended")) return true;
    const char* env = std::getenv("KORVEN_UNATTENDED");
    return env && *env && std::strcmp(env, "0") != 0;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const std::string t = text ? text : "";
    const std::string c = caption ? caption : "Error";
    if (auto& hook = plat::BoxHook()) return hook(owner, t, c, type);
    if (IsUnattended()) return plat::Unanswered(t, c, type);
    if (plat::g_moduleBox) return plat::g_moduleBox(owner, t, c, type);
    // A window of this module means nothing to another module's layer.
    if (plat::MessageBoxShower shown = plat::ProcessBox()) return shown(nullptr, t, c, type);
    return plat::ShowThroughLoadedLayer(t, c, type);
}

}  // namespace win
