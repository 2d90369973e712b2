/*
 * Lets the user, or a running script, pick the file for an export, for loading a drawing or for
 * loading a part. The export and drawing dialogs pass a scripted name and a name confirmed on
 * screen through the same CheckName, which stores the path and decides whether it is accepted; Run
 * then hands the result to the caller. The part chooser does all its work in its constructor and
 * is queried afterwards. A scripted file name is cleared once taken, so it serves one dialog. The
 * last export and part folders live in file-level variables that outlast the dialogs and take
 * precedence over the profile keys.
 */
#include "apps/outwriter/ui/ExportControlsDialog.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "apps/outwriter/ui/OutWriterIds.h"
#include "apps/outwriter/ui/ScriptState.h"
#include "lib/window/ResString.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/win/Dialog.h"

namespace outwriter_ui {
namespace {

// Indexed by export kind: 0 IGES, 1 DXF, 2 CADL. An empty entry means no folder has been recorded,
// and the profile key is used instead.
std::string g_lastFolder[3];
std::string g_lastPartFolder;

// These tables and the filter string below share the kind order. A new or moved kind must change
// in all of them, because the dialog's filter index is turned into an index here.
const char* const kPatterns[] = {"*.igs", "*.dxf", "*.cdl"};
const char* const kExtensions[] = {"IGS", "DXF", "CDL"};
const char* const kKeys[] = {"IGESPATH", "DXFPATH", "CADLPATH"};
const char* const kExportFilter = "IGES file(*.igs)|*.igs|DXF file(*.dxf)|*.dxf|CADL file(*.cdl)|*.cdl||";

std::string Upper(std::string s) {
    // toupper is undefined for negative values other than EOF, so the cast keeps characters above
    // 127 valid where char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The extension with its dot ("" when none), of the last path component.
std::string ExtensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a folder: "C:\a.b\part" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot);
}

// Drive and folder of a path, with its separator.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Text(int id) { return ResString(static_cast<std::uint32_t>(id), 300).Text(); }

int Box(const std::string& text, const char* caption, UINT type, win::CWnd* owner) {
    return win::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, text.c_str(), caption, type);
}

// Opening the file for reading serves as the test that it exists, both for the overwrite question
// and for loading.
bool Readable(const std::string& path) {
    std::FILE* f = std::fopen(plat::MapPath(path).string().c_str(), "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool FolderWritable(const std::string& path) {
    std::filesystem::path dir = plat::MapPath(path).parent_path();
    // A bare file name has no parent path, so the current folder is tested instead.
    if (dir.empty()) dir = ".";
    std::error_code ec;
    // The error_code overload makes a missing folder return false instead of throwing.
    return std::filesystem::is_directory(dir, ec) && ::access(dir.c_str(), W_OK) == 0;
}

}  // namespace

// ---- export ------------------------------------------------------------------

ExportControlsDialog::ExportControlsDialog(win::CWnd* parent, unsigned templateId, int kind)
    : win::CFileDialog(FALSE, nullptr, nullptr, win::OFN_HIDEREADONLY | win::OFN_EXPLORER | win::OFN_ENABLETEMPLATE,
                       kExportFilter, parent),
      kind_(kind),
      parent_(parent) {
    m_ofn.lpTemplateName = win::MAKEINTRESOURCE(templateId);
    // Must come before the tables are indexed below, since it replaces an out-of-range kind by 0.
    // It also clears fileSpec_, so folder and pattern are added after it.
    SetKind(kind);
    // The initial folder: the last one used for the kind, else its key.
    if (g_lastFolder[kind_].empty()) {
        initialFolder_ = win::GetProfileString("Morvalen", kKeys[kind_], "");
        if (!initialFolder_.empty()) fileSpec_ = initialFolder_;
    } else {
        initialFolder_ = g_lastFolder[kind_];
    }
    fileSpec_ += pattern_;
}

void ExportControlsDialog::SetKind(int kind) {
    // Any other value becomes IGES, including the -1 that OnTypeChange derives from a filter index
    // of 0.
    kind_ = kind >= 0 && kind <= 2 ? kind : 0;
    pattern_ = kPatterns[kind_];
    defExt_ = kExtensions[kind_];
    fileSpec_.clear();
}

// Swaps the extension for that of the current kind, so the kind must be set first: with DXF,
// "PANEL.IGS" becomes "PANEL.dxf". The result is also kept in proposed_, which Restore goes back
// to. An empty name leaves the earlier proposal in place.
void ExportControlsDialog::SetDefaultFileName(const std::string& name) {
    if (name.empty()) return;
    std::string n = name;
    const std::string ext = ExtensionOf(n);
    if (!ext.empty()) n.resize(n.size() - ext.size());
    n += pattern_.substr(1);
    fileName_ = proposed_ = n;
}

// Returns 1 on every path, so the result does not tell a cancel from a choice. The outputs, which
// may be null, are written only when a name was accepted; otherwise cancelled_ stays true.
int ExportControlsDialog::Run(int* kind, std::string* path) {
    cancelled_ = true;
    ScriptState& script = Script();
    if (script.active) {
        // The script names the file; its extension chooses the kind, as a
        // user picking the filter would.
        // Without a named file the proposal is taken, as Save on the
        // dialog's first look would.
        std::string name = script.file ? *script.file : initialFolder_.empty() ? fileName_ : initialFolder_ + "/" + fileName_;
        script.file.reset();
        if (name.empty()) return 1;
        const std::string ext = Upper(ExtensionOf(name));
        // "a.dxf" matches entry 1 and selects DXF. An extension that matches no entry leaves the
        // kind alone, and CheckName then refuses the name.
        for (int k = 0; k < 3; ++k)
            if (ext == std::string(".") + kExtensions[k]) SetKind(k);
        if (CheckName(name)) {
            cancelled_ = false;
            if (kind) *kind = kind_;
            if (path) *path = chosen_;
        }
        return 1;
    }
    // The dialog writes the chosen name into this storage, so it is a member that lives through
    // DoModal. snprintf cuts an overlong name and still terminates it.
    std::snprintf(buffer_, sizeof buffer_, "%s", fileName_.c_str());
    m_ofn.lpstrFile = buffer_;
    m_ofn.nMaxFile = sizeof buffer_;
    m_ofn.lpstrInitialDir = initialFolder_.empty() ? nullptr : initialFolder_.c_str();
    m_ofn.lpstrDefExt = defExt_.c_str();
    m_ofn.lpstrTitle = "Exporter Controls";
    // Filter indexes count from 1, kinds from 0.
    m_ofn.nFilterIndex = static_cast<DWORD>(kind_ + 1);
    if (DoModal() == win::IDOK) {
        cancelled_ = false;
        if (kind) *kind = kind_;
        if (path) *path = chosen_;
    }
    return 1;
}

// Puts the proposal back after a refused name, in the member, the dialog's buffer and the name
// box. The last two are tested first because a scripted run gets here without showing a window.
void ExportControlsDialog::Restore() {
    fileName_ = proposed_;
    if (m_ofn.lpstrFile) std::snprintf(m_ofn.lpstrFile, m_ofn.nMaxFile, "%s", proposed_.c_str());
    if (FrameHwnd()) SetControlText(win::edt1, proposed_.c_str());
}

bool ExportControlsDialog::CheckName(const std::string& path) {
    // Stored before the checks, so chosen_ is meaningful only after a true return.
    chosen_ = path;
    const std::string invalid = Text(kStrInvalidName);
    if (Readable(path)) {
        const int r = Box("The above file already exists.\nDo you want to overwrite the file?", "Exporter Warning",
                          win::MB_OKCANCEL | win::MB_ICONEXCLAMATION, parent_);
        if (r != win::IDOK) {
            Restore();
            return false;
        }
    }
    // This tests the folder and not the file, which need not exist yet.
    if (!FolderWritable(path)) {
        Box(invalid, "ERROR", win::MB_OK | win::MB_ICONSTOP, parent_);
        Restore();
        return false;
    }
    // Recorded before the extension check, so a name refused there still moves the remembered
    // folder.
    g_lastFolder[kind_] = FolderOf(path);
    if (Upper(ExtensionOf(path)) != std::string(".") + kExtensions[kind_]) {
        Box(invalid, "ERROR", win::MB_OK | win::MB_ICONSTOP, parent_);
        Restore();
        return false;
    }
    return true;
}

BOOL ExportControlsDialog::OnFileNameOK() {
    // The sense is inverted: TRUE keeps the dialog open, so a refused name lets the user try
    // again.
    return CheckName(GetPathName().GetString()) ? FALSE : TRUE;
}

void ExportControlsDialog::OnTypeChange() {
    const int k = static_cast<int>(m_ofn.nFilterIndex) - 1;
    SetKind(k);
    // SetKind has cleared fileSpec_, so it is rebuilt from the new kind's remembered folder, or
    // its profile key, plus the pattern.
    fileSpec_ = g_lastFolder[kind_].empty() ? win::GetProfileString("Morvalen", kKeys[kind_], "") : g_lastFolder[kind_];
    fileSpec_ += pattern_;
    // Passing the proposal through again gives it the new kind's extension and resets fileName_ to
    // it.
    SetDefaultFileName(proposed_);
    if (!FrameHwnd()) return;
    // The list already shows the new kind's files. The name box keeps a
    // typed name with the new kind's extension, else shows the proposal,
    // so that the next Save saves; only without either the pattern.
    char typed[260] = {};
    win::GetDlgItemText(FrameHwnd(), win::edt1, typed, sizeof typed);
    std::string name = typed;
    // A wildcard means the box holds a pattern and not a name the user typed.
    if (name.find_first_of("*?") != std::string::npos) name.clear();
    if (!name.empty()) {
        const std::string ext = ExtensionOf(name);
        // Switching to CADL turns "bracket.igs" into "bracket.cdl"; a name without an extension
        // simply gains one.
        name = name.substr(0, name.size() - ext.size()) + pattern_.substr(1);
    } else {
        name = fileName_.empty() ? fileSpec_ : fileName_;
    }
    // A bare pattern is not remembered as a name, because OnFolderChange writes fileName_ back
    // into the box.
    if (name != fileSpec_) fileName_ = name;
    SetControlText(win::edt1, name.c_str());
}

void ExportControlsDialog::OnFolderChange() {
    if (FrameHwnd()) SetControlText(win::edt1, fileName_.c_str());
}

std::string ExportControlsDialog::LastFolder(int kind) { return kind >= 0 && kind <= 2 ? g_lastFolder[kind] : ""; }
void ExportControlsDialog::ForgetFolders() {
    for (auto& f : g_lastFolder) f.clear();
}

// ---- loading a drawing ------------------------------------------------------------

ExpFile::ExpFile(win::CWnd* owner, unsigned templateId, int inputType)
    : win::CFileDialog(TRUE, nullptr, nullptr, win::OFN_HIDEREADONLY | win::OFN_EXPLORER | win::OFN_ENABLETEMPLATE,
                       "IMP file(*.imp)|*.imp|3-D file(*.3d)|*.3d||", owner) {
    m_ofn.lpTemplateName = win::MAKEINTRESOURCE(templateId);
    // Any input type other than 1 is treated as 0, the IMP drawing.
    SetType(inputType == 1 ? 1 : 0);
    startFolder_ = win::GetProfileString("Morvalen", inputType_ == 1 ? "3DPARTS" : "TMP", "");
    previous_ = pattern_;
    fileSpec_ = startFolder_ + pattern_;
}

void ExpFile::SetType(int type) {
    inputType_ = type;
    pattern_ = type == 1 ? "*.3D" : "*.IMP";
    defExt_ = type == 1 ? "3D" : "IMP";
}

// Always returns 1; cancelled carries the outcome. The type and the two options are written even
// after a cancel, while the path is then empty.
int ExpFile::Run(int* cancelled, int* inputType, int* folded, int* thickness, std::string* path) {
    cancelled_ = 1;
    chosen_.clear();
    ScriptState& script = Script();
    if (script.active) {
        // An active script without a file name shows no dialog and ends as cancelled.
        if (script.file) {
            const std::string name = *script.file;
            script.file.reset();
            // Every extension but .3D selects IMP, so a name such as "a.dxf" is refused by
            // CheckName for not ending in .IMP.
            SetType(Upper(ExtensionOf(name)) == ".3D" ? 1 : 0);
            // The script's options count for 3-D files alone; an IMP file gets folded 1 and
            // thickness 0, the values the dialog forces as well.
            folded_ = inputType_ == 1 ? script.folded : 1;
            thickness_ = inputType_ == 1 ? script.thickness : 0;
            if (CheckName(name)) cancelled_ = 0;
        }
    } else {
        std::snprintf(buffer_, sizeof buffer_, "%s", pattern_.c_str());
        m_ofn.lpstrFile = buffer_;
        m_ofn.nMaxFile = sizeof buffer_;
        m_ofn.lpstrInitialDir = startFolder_.empty() ? nullptr : startFolder_.c_str();
        m_ofn.lpstrDefExt = defExt_.c_str();
        m_ofn.lpstrTitle = "Select File Name";
        m_ofn.nFilterIndex = inputType_ == 1 ? 2 : 1;
        if (DoModal() == win::IDOK) cancelled_ = 0;
    }
    if (cancelled) *cancelled = cancelled_;
    if (inputType) *inputType = inputType_;
    if (folded) *folded = folded_;
    if (thickness) *thickness = thickness_;
    if (path) *path = cancelled_ ? std::string() : chosen_;
    return 1;
}

// Repeats the outcome of the last Run: 0 and an empty path after a cancel, 1 and the path
// otherwise.
int ExpFile::GetFileName(std::string* path) const {
    if (path) *path = cancelled_ ? std::string() : chosen_;
    return cancelled_ ? 0 : 1;
}

bool ExpFile::CheckName(const std::string& path) {
    chosen_ = path;
    // Compared in upper case, so "a.imp" is accepted. A refusal puts the current type's pattern
    // back into the dialog's buffer.
    const std::string wanted = inputType_ == 1 ? ".3D" : ".IMP";
    if (!Readable(path) || Upper(ExtensionOf(path)) != wanted) {
        win::MessageBox(GetSafeHwnd(), Text(kStrInvalidName).c_str(), "ERROR", win::MB_OK | win::MB_ICONSTOP);
        if (m_ofn.lpstrFile) std::snprintf(m_ofn.lpstrFile, m_ofn.nMaxFile, "%s", previous_.c_str());
        return false;
    }
    return true;
}

BOOL ExpFile::OnFileNameOK() { return CheckName(GetPathName().GetString()) ? FALSE : TRUE; }

void ExpFile::OnInitDone() {
    // Members and buttons are set together because OnCommand only follows later clicks and does
    // not read the buttons.
    folded_ = 1;
    thickness_ = 0;
    CheckDlgButton(kFoldedButton, 1);
    CheckDlgButton(kUnfoldedButton, 0);
    CheckDlgButton(kThicknessBox, 0);
    if (inputType_ == 0) {
        if (win::CWnd* w = GetDlgItem(kUnfoldedButton)) w->EnableWindow(FALSE);
        if (win::CWnd* w = GetDlgItem(kThicknessBox)) w->EnableWindow(FALSE);
    }
}

void ExpFile::OnTypeChange() {
    const int type = m_ofn.nFilterIndex == 2 ? 1 : 0;
    SetType(type);
    // The unfolded and thickness controls are about to be disabled for IMP, so earlier 3-D choices
    // are undone first; otherwise Run would still report them.
    if (type == 0) {
        CheckDlgButton(kFoldedButton, 1);
        CheckDlgButton(kUnfoldedButton, 0);
        folded_ = 1;
        thickness_ = 0;
        CheckDlgButton(kThicknessBox, 0);
    }
    if (win::CWnd* w = GetDlgItem(kUnfoldedButton)) w->EnableWindow(type == 1);
    if (win::CWnd* w = GetDlgItem(kThicknessBox)) w->EnableWindow(type == 1);
    previous_ = pattern_;
    fileSpec_ = win::GetProfileString("Morvalen", type == 1 ? "3DPARTS" : "TMP", "") + pattern_;
    if (FrameHwnd()) SetControlText(win::edt1, fileSpec_.c_str());
}

BOOL ExpFile::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    switch (win::LOWORD(wParam)) {
    case kFoldedButton: folded_ = 1; break;
    case kUnfoldedButton: folded_ = 0; break;
    // Each click flips the value, which matches the box only because OnInitDone and OnTypeChange
    // clear both together.
    case kThicknessBox: thickness_ = thickness_ ? 0 : 1; break;
    default: break;
    }
    return win::CFileDialog::OnCommand(wParam, lParam);
}

// ---- loading a part -----------------------------------------------------------------

ChoosePartFile::ChoosePartFile(win::CWnd* owner) {
    // Order of preference: the folder of the last chosen part, MRVPATH, the default part key, then
    // the fixed path.
    startFolder_ = g_lastPartFolder;
    if (startFolder_.empty()) startFolder_ = win::GetProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", "");
    // The part folder of this run (MRVPATH) comes first; the key is only
    // read, so no other program is misdirected by this one.
    if (g_lastPartFolder.empty()) {
        const std::string mrv = win::GetProfileString("Morvalen", "MRVPATH", "");
        // MRVPATH must end in a separator: "C:\MRV\" gives "C:\MRV\PARTS\".
        if (!mrv.empty()) startFolder_ = mrv + "PARTS\\";
    }
    if (startFolder_.empty()) startFolder_ = "\\ZENTROVA\\PARTS";
    ScriptState& script = Script();
    if (script.active) {
        if (script.file) {
            chosen_ = *script.file;
            script.file.reset();
        }
    } else {
        win::CFileDialog dialog(TRUE, nullptr, "*.prt", win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT,
                                "(*.prt)|*.prt||", owner);
        // Held in a local so that the pointer given to the dialog stays valid through DoModal.
        const std::string folder = plat::MapPath(startFolder_).string();
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        if (dialog.DoModal() == win::IDOK) chosen_ = dialog.GetPathName().GetString();
    }
    // After a cancel chosen_ is empty and the earlier folder is kept.
    if (!chosen_.empty()) g_lastPartFolder = FolderOf(chosen_);
}

int ChoosePartFile::GetChosenPath(std::string* path) const {
    if (path) *path = chosen_;
    return chosen_.empty() ? 0 : 1;
}

std::string ChoosePartFile::LastFolder() { return g_lastPartFolder; }
// The next chooser then starts from the profile keys again.
void ChoosePartFile::ForgetFolder() { g_lastPartFolder.clear(); }

}  // namespace outwriter_ui
