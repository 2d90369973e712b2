/*
 * Holds the one help context of the program and opens the help file at it. SetHelpContext ignores
 * ids until EnableContextHelp has been called with true, so enabling has to come before recording.
 * ShowContextHelp and HelpFileInstalled both take their path from HelpFilePath, so they agree on
 * the folder.
 */
#include "apps/sheetsolver/ui/shell/HelpContext.h"

#include <filesystem>
#include <system_error>

#include "apps/sheetsolver/files/FolderPath.h"
#include "lib/window/ChildAppWindow.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/win/Help.h"
#include "platform/win/Window.h"

namespace shell {

namespace {
int g_context = -1;
bool g_enabled = false;
}  // namespace

void SetHelpContext(int id) {
    // The reset works even while recording is disabled.
    if (id == -1)
        g_context = -1;
    else if (g_enabled)
        g_context = id;
}

int HelpContextId() { return g_context; }
void EnableContextHelp(bool on) { g_enabled = on; }
bool ContextHelpEnabled() { return g_enabled; }

std::string HelpFilePath() {
    // Without APPPATH the help is the one installed beside the program.
    std::string folder = win::GetProfileString(plat::kMorvalenSection, "APPPATH", "");
    if (folder.empty()) folder = plat::ExecutableFolder().string();
    const std::string joined = sheetfiles::JoinFolder(folder.substr(0, 260), "pl.hlp");
    return joined.empty() ? std::string("pl.hlp") : joined;
}

bool HelpFileInstalled() {
    // The help viewer takes the file itself or a page of the same name.
    const std::filesystem::path file = plat::MapPath(HelpFilePath());
    // With an error code the file test reports trouble as "not there" instead of throwing.
    std::error_code ec;
    for (const char* ext : {".hlp", ".html", ".htm", ".pdf"}) {
        std::filesystem::path p = file;
        p.replace_extension(ext);
        if (std::filesystem::is_regular_file(p, ec)) return true;
    }
    return false;
}

bool ShowContextHelp(ChildAppWindow* owner, const KeyEvent& e) {
    // Any other key returns false, leaving the event to the caller.
    if (e.Key() != 112 || e.Character() != 0 || e.Kind() != 0) return false;
    const std::string file = HelpFilePath();
    win::WinHelp(owner ? owner->Handle() : nullptr, file.c_str(), win::HELP_CONTEXT,
                 static_cast<std::uintptr_t>(g_context));
    return true;
}

}  // namespace shell
