// Help calls: an installed HTML or PDF help file, or a box that says why
// no help can be shown.
#include "platform/win/Help.h"

#include <filesystem>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "platform/core/Paths.h"
#include "platform/win/Dialog.h"
#include "platform/win/Window.h"
#include "platform/win/detail/QtBridge.h"
#include "platform/win/detail/State.h"

namespace win {

using namespace detail;

// ---- help ------------------------------------------------------------------------

namespace {
std::function<void(const std::string&, UINT, std::uintptr_t)>& Viewer() {
    static std::function<void(const std::string&, UINT, std::uintptr_t)> v;
    return v;
}

// The help file as installed here: the file itself when a viewer can show
// it, else an .html/.htm/.pdf beside it with the same name.
std::string FindHelp(LPCSTR file) {
    if (!file || !*file) return {};
    const std::filesystem::path p = plat::MapPath(file);
    std::error_code ec;
    for (const char* ext : {".html", ".htm", ".pdf"}) {
        std::filesystem::path alt = p;
        alt.replace_extension(ext);
        if (std::filesystem::exists(alt, ec)) return alt.string();
    }
    if (std::filesystem::exists(p, ec)) {
        const std::string e = p.extension().string();
        if (e == ".html" || e == ".htm" || e == ".pdf") return p.string();
    }
    return {};
}

// Shows the help; what stands in the way if it cannot (empty when shown).
std::string OpenHelp(LPCSTR file, UINT command, std::uintptr_t data) {
    if (command == HELP_QUIT) return {};
    const std::string found = FindHelp(file);
    if (found.empty())
        return file && *file ? std::string("No help is installed: ") + plat::MapPath(file).string() + " is not there."
                             : std::string("No help is installed.");
    if (auto& v = Viewer()) {
        v(found, command, data);
        return {};
    }
    EnsureUi();
    if (QGuiApplication::platformName() == "offscreen") return {};
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(found));
    if (command == HELP_CONTEXT && data) url.setFragment(QString::number(data));
    if (QDesktopServices::openUrl(url)) return {};
    return "The help file " + found + " cannot be shown: no program to show it is installed.";
}

// The user asked for help: where none can be shown, a box says so.
void Help(HWND owner, LPCSTR file, UINT command, std::uintptr_t data) {
    const std::string why = OpenHelp(file, command, data);
    if (!why.empty()) MessageBox(owner, why.c_str(), "Help", MB_OK | MB_ICONINFORMATION);
}
}  // namespace

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, std::uintptr_t data) {
    // The call succeeds as far as the program is concerned: a help that
    // cannot be shown is the user's to know, in the box.
    Help(owner, helpFile, command, data);
    return TRUE;
}

HWND HtmlHelp(HWND owner, LPCSTR helpFile, UINT command, std::uintptr_t data) {
    Help(owner, helpFile, command, data);
    return nullptr;
}

void SetHelpViewer(std::function<void(const std::string&, UINT, std::uintptr_t)> viewer) {
    Viewer() = std::move(viewer);
}

}  // namespace win
