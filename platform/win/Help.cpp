// Help calls: an installed HTML or PDF help file, or nothing visible.
#include "platform/win/Help.h"

#include <filesystem>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "platform/core/Paths.h"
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

bool OpenHelp(LPCSTR file, UINT command, std::uintptr_t data) {
    if (command == HELP_QUIT) return true;
    const std::string found = FindHelp(file);
    if (found.empty()) return false;
    if (auto& v = Viewer()) {
        v(found, command, data);
        return true;
    }
    EnsureUi();
    if (QGuiApplication::platformName() == "offscreen") return true;
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(found));
    if (command == HELP_CONTEXT && data) url.setFragment(QString::number(data));
    return QDesktopServices::openUrl(url);
}
}  // namespace

BOOL WinHelp(HWND, LPCSTR helpFile, UINT command, std::uintptr_t data) {
    // Without an installed help file nothing is shown, and the call succeeds
    // as far as the program is concerned.
    OpenHelp(helpFile, command, data);
    return TRUE;
}

HWND HtmlHelp(HWND, LPCSTR helpFile, UINT command, std::uintptr_t data) {
    OpenHelp(helpFile, command, data);
    return nullptr;
}

void SetHelpViewer(std::function<void(const std::string&, UINT, std::uintptr_t)> viewer) {
    Viewer() = std::move(viewer);
}

}  // namespace win
