// CDialog, CFileDialog and CPrintDialog.
//
// The file dialog is the layer's own: a frame with the standard controls
// (folder, file list, file name box 1152, file type box, Open/Save and
// Cancel) and, as on the system, the CFileDialog object tied to a child
// dialog inside it that holds the program's added template. Typing a
// pattern or a folder in the name box and pressing Enter lists it.
#include "platform/win/AfxDialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "platform/core/Paths.h"
#include "platform/win/AfxApp.h"
#include "platform/win/detail/State.h"

namespace win {

// ---- CDialog ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

// Fills the controls from the members, and ties those listed with DDX_Control. An override that
// does not call this has to run UpdateData(FALSE) itself. TRUE lets the dialog manager choose the
// first focus.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}
void CDialog::OnOK() {
    // A refused value keeps the dialog open, the focus on its control.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}
// Closes without reading the controls, so the members keep the values they had.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// The result is kept even when there is no window to end.
void CDialog::EndDialog(int result) {
    m_nModalResult = result;
    if (m_hWnd) ::win::EndDialog(m_hWnd, result);
}

// Only keyboard messages go to the dialog manager, which handles Tab, Return, Esc and the
// mnemonics; TRUE means the message is used up and must not be dispatched again.
BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (m_hWnd && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) return IsDialogMessage(m_hWnd, msg);
    return FALSE;
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate* t, HWND parent) {
    if (!t) return FALSE;
    // Ties the window about to be created to this object, which gives m_hWnd its value and lets
    // WM_INITDIALOG reach the message map. The hook has to be removed right after, or it would
    // still be in place for the next window made.
    AfxHookWindowCreate(this);
    HWND h = CreateDialogIndirectParam(m_hInstance, t, parent, nullptr, 0);
    AfxUnhookWindowCreate();
    return h != nullptr;
}

namespace {
// A template in memory goes before a name, and a name before the numeric id.
const DialogTemplate* TemplateOf(const CDialog* d) {
    if (d->m_lpDialogTemplate) return d->m_lpDialogTemplate;
    if (d->m_lpszTemplateName) return FindDialogTemplate(d->m_hInstance, d->m_lpszTemplateName);
    return FindDialogTemplate(d->m_hInstance, MAKEINTRESOURCE(d->m_nIDHelp));
}
}  // namespace

// Returns the value given to EndDialog, or -1 when there is no template or the window cannot be
// made. The window is destroyed before the return, so results have to be read from members and not
// from controls.
INT_PTR CDialog::DoModal() {
    const DialogTemplate* t = TemplateOf(this);
    if (!t) return -1;
    // The template found may be shared, so its style is changed in a copy. Without WS_VISIBLE the
    // window stays hidden while OnInitDialog fills it.
    DialogTemplate copy = *t;
    copy.style &= ~WS_VISIBLE;
    // Without a parent of its own the dialog takes the main window, and without a main window the
    // active one.
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : ::win::GetActiveWindow());
    parent = detail::ModalParent(parent);
    m_nModalResult = -1;
    if (!CreateFromTemplate(&copy, parent)) return -1;
    // The loop and the clean-up use this copy, so they do not depend on m_hWnd still being set
    // when the loop ends.
    HWND self = m_hWnd;
    // A dialog that ended itself in OnInitDialog is not run: the loop would
    // arm it again.
    INT_PTR r = 0;
    if (!detail::DialogEnded(self, &r))
        r = RunModalLoop(self, [self](MSG& m) { return WalkPreTranslateTree(self, &m) != FALSE; });
    if (IsWindow(self)) ::win::DestroyWindow(self);
    m_nModalResult = static_cast<int>(r);
    return r;
}

// The id takes effect only when the object has neither a template in memory nor a template name,
// as TemplateOf asks for those first.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDHelp = templateId;
    m_pParentWnd = parent;
    const DialogTemplate* t = TemplateOf(this);
    return CreateFromTemplate(t, parent ? parent->m_hWnd : nullptr);
}

BOOL CDialog::CreateIndirect(const DialogTemplate* t, CWnd* parent) {
    m_pParentWnd = parent;
    return CreateFromTemplate(t, parent ? parent->m_hWnd : nullptr);
}

// ---- CFileDialog --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

namespace fs = std::filesystem;

constexpr int kFolderText = 1091;  // the static showing the folder

bool Wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Glob match of one pattern, case folded as the system's file names are.
bool Match(const char* p, const char* s) {
    for (; *p; ++p, ++s) {
        if (*p == '*') {
            while (p[1] == '*') ++p;
            // A star at the end takes the whole rest of the name.
            if (!p[1]) return true;
            // Lets the star take ever more characters until the rest of the pattern fits. For
            // "*.txt" and "a.b.txt" it fails at "a.b.txt" and ".b.txt" and succeeds at ".txt".
            for (; *s; ++s)
                if (Match(p + 1, s)) return true;
            return Match(p + 1, s);
        }
        // The name ended before the pattern; '?' needs a character too.
        if (!*s) return false;
        if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*s)))
            return false;
    }
    // Both have to end together: "a.c" does not match "a.cpp".
    return *s == 0;
}

// Takes a list such as "*.txt; *.log" and drops the spaces in front of a pattern. An empty part,
// as after a trailing semicolon, matches nothing.
bool MatchAny(const std::string& patterns, const std::string& name) {
    std::size_t start = 0;
    while (start <= patterns.size()) {
        const std::size_t end = patterns.find(';', start);
        std::string p = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
        while (!p.empty() && p.front() == ' ') p.erase(p.begin());
        // "*.*" names every file, with or without an extension.
        if (p == "*.*" || p == "*" || (!p.empty() && Match(p.c_str(), name.c_str()))) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Splits the filter block into pairs of description and pattern. "Text\0*.txt\0\0" gives one pair;
// the empty string after it ends the walk, so the block must end with a double NUL.
std::vector<std::pair<std::string, std::string>> Filters(LPCSTR f) {
    std::vector<std::pair<std::string, std::string>> out;
    if (!f) return out;
    while (*f) {
        std::string desc = f;
        f += desc.size() + 1;
        // A description without a pattern is dropped.
        if (!*f) break;
        std::string pat = f;
        f += pat.size() + 1;
        out.emplace_back(desc, pat);
    }
    return out;
}

// The frame's window procedure. The CFileDialog arrives as the creation parameter of WM_INITDIALOG
// and is kept in the window's user data; until then fd is null and commands are ignored.
INT_PTR FileFrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* fd = reinterpret_cast<CFileDialog*>(GetWindowLongPtr(hwnd, GWL_USERDATA));
    if (msg == WM_INITDIALOG) {
        fd = reinterpret_cast<CFileDialog*>(lp);
        SetWindowLongPtr(hwnd, GWL_USERDATA, reinterpret_cast<std::intptr_t>(fd));
        fd->FrameInit(hwnd);
        // FALSE keeps the dialog manager from setting the focus; DoModal puts it in the name box.
        return FALSE;
    }
    if (msg == WM_COMMAND && fd) return fd->FrameCommand(LOWORD(wp), HIWORD(wp)) ? TRUE : FALSE;
    return FALSE;
}

// The pattern last typed in the name box, which goes before the chosen filter while it is not
// empty. It is shared by all file dialogs, so FrameInit clears it at the start, and a change of
// file type clears it too.
std::string g_customPattern;

}  // namespace

// m_ofn points into this object's own strings, so m_fileBuffer, m_filterStore and m_defExt must
// not be reassigned or resized while those pointers are in use.
CFileDialog::CFileDialog(BOOL open, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent)
    : m_bOpenFileDialog(open) {
    m_pParentWnd = parent;
    m_ofn.Flags = flags;
    if (defExt) m_defExt = defExt;
    m_ofn.lpstrDefExt = m_defExt.empty() ? nullptr : m_defExt.c_str();
    // Room for 259 characters and the NUL. A longer initial name is cut by snprintf.
    m_fileBuffer.assign(260, '\0');
    if (fileName) std::snprintf(m_fileBuffer.data(), m_fileBuffer.size(), "%s", fileName);
    m_ofn.lpstrFile = m_fileBuffer.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_fileBuffer.size());
    if (filter) {
        // "a|b|c|d||" becomes "a\0b\0c\0d\0\0".
        m_filterStore = filter;
        std::replace(m_filterStore.begin(), m_filterStore.end(), '|', '\0');
        // Added whether or not the filter ended in bars: "a|b" becomes "a\0b\0\0", which Filters
        // can walk to its end.
        m_filterStore.push_back('\0');
        m_filterStore.push_back('\0');
        m_ofn.lpstrFilter = m_filterStore.data();
    }
}

std::string CFileDialog::CurrentPattern() const {
    if (!g_customPattern.empty()) return g_customPattern;
    const auto filters = Filters(m_ofn.lpstrFilter);
    if (filters.empty()) return "*.*";
    // nFilterIndex counts from 1. 0 is taken as the first filter and a value past the end as the
    // last: with two filters, 5 gives min(4, 1) = 1.
    const std::size_t i = std::min<std::size_t>(m_ofn.nFilterIndex ? m_ofn.nFilterIndex - 1 : 0, filters.size() - 1);
    return filters[i].second;
}

// Lists m_folder anew: the way up, then the folders, then the files that match the current
// pattern. Folders are shown whatever the pattern is, so that the user can always move on.
void CFileDialog::Refill() {
    HWND list = ::win::GetDlgItem(m_frame, lst1);
    ::win::SendMessage(list, LB_RESETCONTENT, 0, 0);
    std::error_code ec;
    std::vector<std::string> dirs, files;
    // With ec, a folder that cannot be opened gives an empty list and no exception.
    for (const auto& e : fs::directory_iterator(m_folder, ec)) {
        const std::string n = e.path().filename().string();
        // Names with a leading dot are hidden.
        if (n.empty() || n[0] == '.') continue;
        if (e.is_directory(ec))
            dirs.push_back("[" + n + "]");
        else if (MatchAny(CurrentPattern(), n))
            files.push_back(n);
    }
    // The directory iterator gives no fixed order. Sorting is by byte value, which puts upper case
    // before lower case.
    std::sort(dirs.begin(), dirs.end());
    std::sort(files.begin(), files.end());
    // No way up is offered at the root.
    if (fs::path(m_folder).has_parent_path() && fs::path(m_folder) != fs::path(m_folder).root_path())
        ::win::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[..]"));
    for (const auto& d : dirs) ::win::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.c_str()));
    for (const auto& f : files) ::win::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
    ::win::SetDlgItemText(m_frame, kFolderText, m_folder.c_str());
}

// Runs inside the creation of the frame, before the child dialog exists, so nothing here may use
// the child's window.
void CFileDialog::FrameInit(HWND frame) {
    m_frame = frame;
    g_customPattern.clear();
    HWND combo = ::win::GetDlgItem(frame, cmb1);
    for (const auto& [desc, pat] : Filters(m_ofn.lpstrFilter))
        ::win::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(desc.c_str()));
    ::win::SendMessage(combo, CB_SETCURSEL, m_ofn.nFilterIndex ? m_ofn.nFilterIndex - 1 : 0, 0);
    std::error_code ec;
    // The initial folder is the program's, if given, and the current directory otherwise or when
    // the given one is not a directory.
    m_folder = m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir ? plat::MapPath(m_ofn.lpstrInitialDir).string()
                                                                 : fs::current_path(ec).string();
    if (!fs::is_directory(m_folder, ec)) m_folder = fs::current_path(ec).string();
    ::win::SetDlgItemText(frame, edt1, m_ofn.lpstrFile ? m_ofn.lpstrFile : "");
    // Comes last, as it needs the frame, the folder and the cleared pattern set above.
    Refill();
}

// Handles the frame's commands and returns whether the command was one of its own. For IDOK the
// typed text is tried as a pattern, then as a folder, then as a file name; only a name that passes
// all the checks ends the dialog.
bool CFileDialog::FrameCommand(int id, int code) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (id == IDCANCEL) {
        ::win::EndDialog(m_frame, IDCANCEL);
        return true;
    }
    if (id == cmb1 && code == static_cast<int>(CBN_SELCHANGE)) {
        const LRESULT sel = ::win::SendDlgItemMessage(m_frame, cmb1, CB_GETCURSEL, 0, 0);
        // The list counts from 0, nFilterIndex from 1.
        m_ofn.nFilterIndex = sel >= 0 ? static_cast<DWORD>(sel + 1) : 1;
        g_customPattern.clear();
        Refill();
        // Called after the refill, so an override sees the new filter and its list.
        OnTypeChange();
        return true;
    }
    if (id == lst1) {
        char buf[1024] = {};
        const LRESULT sel = ::win::SendDlgItemMessage(m_frame, lst1, LB_GETCURSEL, 0, 0);
        if (sel < 0) return true;
        ::win::SendDlgItemMessage(m_frame, lst1, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
        const std::string entry = buf;
        const bool folder = entry.size() > 2 && entry.front() == '[' && entry.back() == ']';
        // A single click copies a file's name to the name box; a folder's name is not copied, as
        // it is not a choice of file.
        if (code == static_cast<int>(LBN_SELCHANGE) && !folder) ::win::SetDlgItemText(m_frame, edt1, entry.c_str());
        if (code == static_cast<int>(LBN_DBLCLK)) {
            if (folder) {
                const std::string name = entry.substr(1, entry.size() - 2);
                // Resolves "..", so "[..]" in "/a/b" leads to "/a" and not to "/a/b/..".
                m_folder = fs::weakly_canonical(fs::path(m_folder) / name, ec).string();
                Refill();
                OnFolderChange();
            } else {
                ::win::SetDlgItemText(m_frame, edt1, entry.c_str());
                // A double click on a file goes through the same checks as the Open or Save
                // button.
                return FrameCommand(IDOK, BN_CLICKED);
            }
        }
        return true;
    }
    if (id != IDOK) return false;
    char buf[1024] = {};
    ::win::GetDlgItemText(m_frame, edt1, buf, sizeof buf);
    std::string name = buf;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    if (name.empty()) return true;
    // Backslashes are turned first, as the path code below splits only at '/'.
    std::replace(name.begin(), name.end(), '\\', '/');
    // A drive letter is mapped to a path of this system; other names are taken relative to the
    // folder shown. "b\c.txt" in "/a" becomes "/a/b/c.txt".
    fs::path typed = name.size() > 1 && name[1] == ':' ? plat::MapPath(name) : fs::path(name);
    fs::path full = typed.is_absolute() ? typed : fs::path(m_folder) / typed;
    if (Wildcard(name)) {
        // A pattern lists its folder with that pattern.
        const fs::path dir = full.parent_path();
        // Worked out before m_folder changes, since afterwards the comparison could no longer tell
        // a move.
        const bool moved = fs::is_directory(dir, ec) && dir != fs::path(m_folder);
        if (fs::is_directory(dir, ec)) m_folder = fs::weakly_canonical(dir, ec).string();
        // Only the last part is the pattern. If its folder does not exist, the pattern applies to
        // the folder already shown.
        g_customPattern = full.filename().string();
        Refill();
        if (moved) OnFolderChange();
        return true;
    }
    if (fs::is_directory(full, ec)) {
        m_folder = fs::weakly_canonical(full, ec).string();
        ::win::SetDlgItemText(m_frame, edt1, "");
        Refill();
        OnFolderChange();
        return true;
    }
    // Done before the checks, so they test the file that will really be used. With "txt", "notes"
    // becomes "notes.txt", while "notes.v2" has an extension and stays.
    if (!full.has_extension() && !m_defExt.empty()) full += "." + m_defExt;
    const std::string title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_bOpenFileDialog ? "Open" : "Save As");
    const bool exists = fs::exists(full, ec);
    if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
        const std::string msg = full.filename().string() + "\nFile not found.\nPlease verify the correct file name was given.";
        ::win::MessageBox(m_frame, msg.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    // Applies to saving as well: the file may be new, but its folder has to exist.
    if (!fs::is_directory(full.parent_path(), ec)) {
        const std::string msg = full.string() + "\nPath does not exist.\nPlease verify the correct path was given.";
        ::win::MessageBox(m_frame, msg.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return true;
    }
    if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists) {
        const std::string msg = full.filename().string() + " already exists.\nDo you want to replace it?";
        // Any answer but Yes leaves the dialog open with the name still in the box.
        if (::win::MessageBox(m_frame, msg.c_str(), title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return true;
    }
    const std::string path = full.lexically_normal().string();
    // A path as long as the buffer is already too long, as the NUL needs a place: 260 bytes take
    // 259 characters.
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0 && path.size() >= m_ofn.nMaxFile) {
        // The program keeps names up to its buffer: a longer one is refused
        // here, by name, and not cut to a name that is another file.
        const std::string msg = path + "\nThe path is too long: " + std::to_string(path.size()) +
                                " characters, at most " + std::to_string(m_ofn.nMaxFile - 1) + " can be taken.";
        ::win::MessageBox(m_frame, msg.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
        if (HWND edit = ::win::GetDlgItem(m_frame, edt1)) ::win::SetFocus(edit);
        return true;
    }
    // Stored before OnFileNameOK, so that an override can look at the name through GetPathName.
    if (m_ofn.lpstrFile && m_ofn.nMaxFile > 0) {
        std::snprintf(m_ofn.lpstrFile, m_ofn.nMaxFile, "%s", path.c_str());
    }
    if (OnFileNameOK()) {
        // The program refused the name (and said why): the name box keeps
        // the focus, so the next keys correct the name.
        if (HWND edit = ::win::GetDlgItem(m_frame, edt1)) ::win::SetFocus(edit);
        return true;
    }
    ::win::EndDialog(m_frame, IDOK);
    return true;
}

// Builds two windows: the frame with the standard controls, driven by FileFrameProc, and inside it
// the child dialog that is this object's own window. The child is made even without an added
// template, so that m_hWnd and the message map work in both cases.
INT_PTR CFileDialog::DoModal() {
    // The added template, when there is one, sits below the standard controls.
    const DialogTemplate* added = nullptr;
    // The flag and the name are both needed.
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName)
        added = FindDialogTemplate(m_ofn.hInstance, m_ofn.lpTemplateName);
    DialogTemplate child;
    if (added) child = *added;
    // Part of the file dialog: its controls in the dialog's tab order, its
    // keys (Return, Esc) the dialog's.
    child.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
    child.x = 0;
    // The standard controls take the top 150 units of the frame, and the child starts right below
    // them. An added template 60 units high gives a frame of 210.
    child.y = 150;
    child.cx = std::max<short>(child.cx, 280);
    child.caption.clear();
    const short childH = added ? added->cy : 0;
    DialogTemplate frame;
    frame.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    frame.caption = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_bOpenFileDialog ? "Open" : "Save As");
    frame.cx = std::max<short>(280, child.cx);
    frame.cy = static_cast<short>(150 + childH);
    frame.items = {DlgLText("Look &in:", -1, 7, 7, 36, 8),
                   DlgLText("", kFolderText, 45, 7, 228, 8, SS_NOPREFIX | SS_PATHELLIPSIS),
                   DlgListBox(lst1, 7, 20, 266, 76),
                   DlgLText("File &name:", stc3, 7, 102, 50, 8),
                   DlgEditText(edt1, 62, 100, 156, 12, ES_AUTOHSCROLL),
                   DlgLText("Files of &type:", stc2, 7, 120, 50, 8),
                   DlgComboBox(cmb1, 62, 118, 156, 60),
                   DlgDefPushButton(m_bOpenFileDialog ? "&Open" : "&Save", IDOK, 223, 100, 50, 14),
                   DlgPushButton("Cancel", IDCANCEL, 223, 118, 50, 14)};
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : ::win::GetActiveWindow());
    if (m_ofn.hwndOwner) parent = m_ofn.hwndOwner;
    parent = detail::ModalParent(parent);
    // FrameInit has already run when this returns, so m_frame is set before the child gets its
    // WM_INITDIALOG.
    HWND f = CreateDialogIndirectParam(nullptr, &frame, parent, FileFrameProc, reinterpret_cast<LPARAM>(this));
    if (!f) return -1;
    // On failure the frame has to go as well, or it would be left behind without a loop.
    if (!CreateFromTemplate(&child, f)) {
        ::win::DestroyWindow(f);
        return -1;
    }
    // Both windows exist now and the loop has not started: the place for a program to change
    // standard controls.
    OnInitDone();
    ::win::SetFocus(::win::GetDlgItem(f, edt1));
    HWND self = m_hWnd;
    INT_PTR r = 0;
    // An override of OnInitDone or OnInitDialog may have ended the dialog already; then the loop
    // is skipped.
    if (!detail::DialogEnded(f, &r))
        r = RunModalLoop(f, [f, self](MSG& m) {
            // The child's object tree sees a message first; what it does not use goes to the
            // frame's keyboard handling.
            if (WalkPreTranslateTree(self, &m)) return true;
            return IsDialogMessage(f, &m) != FALSE;
        });
    if (IsWindow(f)) ::win::DestroyWindow(f);
    // From here on SetControlText does nothing, while the path getters go on working from the file
    // buffer.
    m_frame = nullptr;
    return r;
}

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : ""); }
CString CFileDialog::GetFileName() const {
    return CString(std::filesystem::path(GetPathName().str()).filename().string());
}
CString CFileDialog::GetFileExt() const {
    const std::string e = std::filesystem::path(GetPathName().str()).extension().string();
    // The extension is given without its dot: "notes.txt" gives "txt".
    return CString(e.empty() ? e : e.substr(1));
}
// Only the last extension is removed: "a.tar.gz" gives "a.tar".
CString CFileDialog::GetFileTitle() const { return CString(std::filesystem::path(GetPathName().str()).stem().string()); }
// The folder last listed, which differs from the folder of GetPathName when the user typed a path
// leading elsewhere.
CString CFileDialog::GetFolderPath() const { return CString(m_folder); }
void CFileDialog::SetControlText(int id, LPCSTR text) {
    if (m_frame) ::win::SetDlgItemText(m_frame, id, text);
}
BOOL CFileDialog::OnFileNameOK() { return FALSE; }
void CFileDialog::OnTypeChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnInitDone() {}

// ---- CPrintDialog --------------------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL setupOnly, DWORD flags, CWnd* parent) {
    m_pParentWnd = parent;
    // The setup form is not asked for a device context; the normal form is, and GetPrinterDC hands
    // it out.
    m_pd.Flags = flags | (setupOnly ? PD_PRINTSETUP : PD_RETURNDC);
}

// Runs PrintDlg and not the CDialog loop, so OnInitDialog and OnOK are not called from here.
INT_PTR CPrintDialog::DoModal() {
    m_pd.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
    return PrintDlg(&m_pd) ? IDOK : IDCANCEL;
}

HDC CPrintDialog::CreatePrinterDC() {
    m_pd.hDC = ::win::CreatePrinterDC();
    return m_pd.hDC;
}

// PD_RETURNDEFAULT makes PrintDlg fill in the default printer's data without showing a dialog. The
// flags are put back afterwards, or a later DoModal would show nothing either.
BOOL CPrintDialog::GetDefaults() {
    const DWORD saved = m_pd.Flags;
    m_pd.Flags |= PD_RETURNDEFAULT | PD_RETURNDC;
    const BOOL ok = PrintDlg(&m_pd);
    m_pd.Flags = saved;
    return ok;
}

}  // namespace win
