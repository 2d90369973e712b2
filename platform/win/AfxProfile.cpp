// The application's settings and recent files, kept in its profile file.
#include "platform/win/AfxApp.h"

#include <algorithm>

#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Resources.h"
#include "platform/win/AfxDoc.h"
#include "platform/win/detail/State.h"

namespace win {

namespace {

// Keeps an application's settings in one ini file whose path is worked out afresh at each read or
// write from the application name and the registry key. The integer calls and the recent file list
// go through the string calls, and a frame's bar state goes through the application's profile
// methods. The registry key therefore has to be set before settings are loaded, or they come from
// a different file. The recent list lives in memory, newest first, and is written back whenever it
// changes.
constexpr char kRecentSection[] = "Recent File List";

// A company or program name as one plain file name.
std::string PlainName(std::string s) {
    // The cast keeps bytes above 127 from turning negative where char is signed and being replaced
    // as control characters: "A/B:C" becomes "A_B_C", while accented letters stay.
    for (char& c : s)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) c = '_';
    // As a path component, these would name the folder itself or its parent.
    if (s.empty() || s == "." || s == "..") s = "_";
    return s;
}

}  // namespace

void CWinApp::SetRegistryKey(LPCSTR company) {
    // The public pointer below points into this string, so the string must be set first and not be
    // changed elsewhere.
    m_registryKey = company ? company : "";
    m_pszRegistryKey = m_registryKey.empty() ? nullptr : m_registryKey.c_str();
    m_pszProfileName = m_pszAppName;
}

void CWinApp::SetRegistryKey(UINT id) { SetRegistryKey(::win::LoadString(AfxGetResourceHandle(), id).c_str()); }

std::string CWinApp::GetProfilePath() const {
    const std::string app = PlainName(m_appName.empty() ? std::string("app") : m_appName) + ".ini";
    // With the name "Draw" the file is Draw.ini in the root folder; with the key "Kit" as well, it
    // is registry/Kit/Draw.ini.
    if (m_registryKey.empty()) return (plat::RootFolder() / app).string();
    return (plat::RootFolder() / "registry" / PlainName(m_registryKey) / app).string();
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR def) {
    return CString(::win::GetPrivateProfileString(section ? section : "", entry ? entry : "", def ? def : "",
                                                  GetProfilePath()));
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int def) {
    // A stored -1 comes back as 4294967295; casting the result to int restores it.
    return static_cast<UINT>(::win::GetPrivateProfileInt(section, entry, def, GetProfilePath().c_str()));
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    const std::string path = GetProfilePath();
    if (!plat::EnsureFolder(std::filesystem::path(path).parent_path())) return FALSE;
    return ::win::WritePrivateProfileString(section, entry, value, path.c_str()) ? TRUE : FALSE;
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    return WriteProfileString(section, entry, std::to_string(value).c_str());
}

void CWinApp::LoadStdProfileSettings(UINT maxMRU) {
    m_maxRecent = std::min<UINT>(maxMRU, 16);
    m_recentFiles.clear();
    for (UINT i = 1; i <= m_maxRecent; ++i) {
        const CString f = GetProfileString(kRecentSection, ("File" + std::to_string(i)).c_str(), "");
        // Empty slots are skipped, so File1 and File3 alone load as indexes 0 and 1.
        if (!f.IsEmpty()) m_recentFiles.emplace_back(f.GetString());
    }
}

void CWinApp::AddToRecentFileList(LPCSTR path) {
    if (!path || !*path || m_maxRecent == 0) return;
    // Copied first because the caller's pointer may point into the list, which the erase changes.
    const std::string p = path;
    std::erase(m_recentFiles, p);
    m_recentFiles.insert(m_recentFiles.begin(), p);
    if (m_recentFiles.size() > m_maxRecent) m_recentFiles.resize(m_maxRecent);
    // Every slot is rewritten, since an insertion shifts the others; slots past the end get null.
    for (UINT i = 0; i < m_maxRecent; ++i)
        WriteProfileString(kRecentSection, ("File" + std::to_string(i + 1)).c_str(),
                           i < m_recentFiles.size() ? m_recentFiles[i].c_str() : nullptr);
}

CString CWinApp::GetRecentFile(int index) const {
    return index >= 0 && index < GetRecentFileCount() ? CString(m_recentFiles[static_cast<std::size_t>(index)]) : CString();
}

BOOL CWinApp::OnOpenRecentFile(UINT id) {
    const int i = static_cast<int>(id) - static_cast<int>(ID_FILE_MRU_FILE1);
    if (i < 0 || i >= GetRecentFileCount()) return FALSE;
    // A copy, because opening the document may reorder the list; the erase below then goes by
    // value, not by index.
    const std::string path = m_recentFiles[static_cast<std::size_t>(i)];
    if (!OpenDocumentFile(path.c_str())) {
        // A file that cannot be opened leaves the list.
        std::erase(m_recentFiles, path);
        for (UINT k = 0; k < m_maxRecent; ++k)
            WriteProfileString(kRecentSection, ("File" + std::to_string(k + 1)).c_str(),
                               k < m_recentFiles.size() ? m_recentFiles[k].c_str() : nullptr);
    }
    // TRUE means the id named a list entry, even if opening it failed.
    return TRUE;
}

BOOL AfxWinInit(HINSTANCE instance, HINSTANCE, LPCSTR cmdLine, int cmdShow) {
    detail::EnsureUi();
    if (CWinApp* app = AfxGetApp()) {
        app->m_hInstance = instance;
        if (cmdLine) {
            app->m_cmdLine = cmdLine;
            app->m_lpCmdLine = app->m_cmdLine.c_str();
        }
        app->m_nCmdShow = cmdShow;
    }
    return TRUE;
}

// ---- bar state ----

void CFrameWnd::SaveBarState(LPCSTR profileName) const {
    CWinApp* app = AfxGetApp();
    if (!app || !profileName) return;
    int i = 0;
    for (CControlBar* bar : m_bars) {
        // Bars without a window take no number, so sections stay consecutive for loading.
        if (!bar->m_hWnd) continue;
        const std::string section = std::string(profileName) + "-Bar" + std::to_string(i++);
        app->WriteProfileInt(section.c_str(), "BarID", bar->GetDlgCtrlID());
        app->WriteProfileInt(section.c_str(), "Visible", (bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
        app->WriteProfileInt(section.c_str(), "DockSide", static_cast<int>(bar->m_dockSide));
    }
    app->WriteProfileInt((std::string(profileName) + "-Summary").c_str(), "Bars", i);
}

void CFrameWnd::LoadBarState(LPCSTR profileName) {
    CWinApp* app = AfxGetApp();
    if (!app || !profileName) return;
    const int n = static_cast<int>(app->GetProfileInt((std::string(profileName) + "-Summary").c_str(), "Bars", 0));
    for (int i = 0; i < n; ++i) {
        const std::string section = std::string(profileName) + "-Bar" + std::to_string(i);
        const UINT id = app->GetProfileInt(section.c_str(), "BarID", 0);
        // Bars are matched by id, not position, so they must exist before this call.
        CControlBar* bar = GetControlBar(id);
        if (!bar) continue;
        // The current side is the default, so a missing entry moves nothing.
        const UINT side = app->GetProfileInt(section.c_str(), "DockSide", static_cast<int>(bar->m_dockSide));
        if (side >= AFX_IDW_DOCKBAR_TOP && side <= AFX_IDW_DOCKBAR_BOTTOM && side != bar->m_dockSide &&
            dynamic_cast<CToolBar*>(bar))
            DockControlBar(bar, side);
        const bool visible = app->GetProfileInt(section.c_str(), "Visible", 1) != 0;
        if (visible != ((bar->GetStyle() & WS_VISIBLE) != 0)) ShowControlBar(bar, visible, FALSE);
    }
}

}  // namespace win
