/*
 * Asks the user for a part file and keeps the format, the entry of the type list and the start
 * folder in step. The constructor and each later change of format go through UseFormat.
 * OnFileNameOK decides last: it may complete the extension or switch the format before it accepts
 * or refuses the name. Titles and folders are kept in members, because m_ofn holds only pointers
 * to their characters. A second, simpler dialog does the same for .prt files with a fixed filter.
 */
#include "apps/sheetsolver/files/PartFileDialog.h"

#include <cstdio>
#include <strings.h>

#include "apps/sheetsolver/files/detail/FileTexts.h"
#include "platform/core/Paths.h"
#include "platform/win/Dialog.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace sheetfiles {

namespace fd = files_detail;

namespace {

// Filter entry (1-based) of each format, and back.
int FilterOf(int format) { return format == PartFileDialog::kModelImage ? 2 : format == PartFileDialog::kPartText ? 3 : 1; }
// Entries other than 2 and 3 count as imported, so kAny, which FilterOf puts on entry 1, does not
// come back as kAny.
int FormatOf(int filter) {
    return filter == 2 ? PartFileDialog::kModelImage : filter == 3 ? PartFileDialog::kPartText : PartFileDialog::kImported;
}

void Refuse(win::HWND frame) {
    win::MessageBox(frame, fd::Text(2031).c_str(), "ERROR", win::MB_OK | win::MB_ICONSTOP);
}

}  // namespace

// The extension comes without its dot. kAny yields a wildcard, so callers rule it out before they
// put a dot in front.
const char* PartFileDialog::Extension(int format) {
    switch (format) {
    case kImported: return "imp";
    case kPartText: return "3d";
    case kModelImage: return "mdl";
    default: return "*.*";
    }
}

std::string PartFileDialog::Folder(int format) {
    if (format == kPartText) return fd::ProfileFolder("3DPARTS", "C:\\KORVEN3D\\MORVALEN\\PARTS\\");
    if (format == kImported || format == kModelImage) return fd::ProfileFolder("TMP", "C:\\KORVEN3D\\MORVALEN\\");
    return {};
}

PartFileDialog::PartFileDialog(win::CWnd* owner, int format, int mode)
    : CFileDialog(mode == 1, nullptr, nullptr, win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT,
                  fd::Text(3005).c_str(), owner),
      mode_(mode),
      format_(format) {
    title_ = fd::Text(mode == 1 ? 2026 : 2027);
    m_ofn.lpstrTitle = title_.c_str();
    m_ofn.lpstrFile[0] = '\0';
    UseFormat(format);
    // Taken after UseFormat, so a type change reported for the entry already showing is ignored.
    typeIndex_ = static_cast<int>(m_ofn.nFilterIndex);
}

// folder_ must be assigned before its pointer goes into m_ofn. kAny leaves filter and folder
// alone.
void PartFileDialog::UseFormat(int format) {
    format_ = format;
    if (format == kAny) return;
    m_ofn.nFilterIndex = static_cast<std::uint32_t>(FilterOf(format));
    folder_ = Folder(format);
    m_ofn.lpstrInitialDir = folder_.c_str();
}

void PartFileDialog::GetFileName(char* buffer) const {
    std::snprintf(buffer, 260, "%s", m_ofn.lpstrFile ? m_ofn.lpstrFile : "");
}

void PartFileDialog::OnTypeChange() {
    const int entry = static_cast<int>(m_ofn.nFilterIndex);
    if (entry == typeIndex_) return;
    typeIndex_ = entry;
    const int format = FormatOf(entry);
    if (format == format_) return;
    UseFormat(format);
    // The folder's name typed and entered, so the dialog shows it.
    win::SetDlgItemText(FrameHwnd(), win::edt1, folder_.c_str());
    // Posted, not sent, so the OK is handled after this handler has returned.
    win::PostMessage(FrameHwnd(), win::WM_COMMAND, win::IDOK, 0);
}

// Removes the folder name that OnTypeChange typed, leaving the field ready for a file name.
void PartFileDialog::OnFolderChange() {
    win::HWND edit = win::GetDlgItem(FrameHwnd(), win::edt1);
    win::SetWindowText(edit, "");
    win::SetFocus(edit);
}

// TRUE keeps the dialog open, FALSE accepts the name.
BOOL PartFileDialog::OnFileNameOK() {
    std::string name = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
    std::string ext = plat::SplitPath(name).ext;
    // A name typed without an extension gets the format's (the dialog's
    // default extension follows the type list).
    if (ext.empty() && format_ != kAny && m_ofn.lpstrFile) {
        // With kModelImage, "gear" becomes "gear.mdl". It is written back to lpstrFile, where
        // GetFileName reads it.
        name += std::string(".") + Extension(format_);
        std::snprintf(m_ofn.lpstrFile, m_ofn.nMaxFile, "%s", name.c_str());
        ext = plat::SplitPath(name).ext;
    }
    if (format_ != kAny && mode_ == 1) {
        // An existing file of another format that loads is taken as what it
        // is: the user picked that file, and "invalid name" would not say why
        // it was refused.
        const std::string want = std::string(".") + Extension(format_);
        if (strcasecmp(ext.c_str(), want.c_str()) != 0)
            for (int other : {kImported, kModelImage, kPartText})
                if (strcasecmp(ext.c_str(), (std::string(".") + Extension(other)).c_str()) == 0)
                    if (std::FILE* f = fd::Open(name, "r")) {
                        // Opened only as a test. Loading "gear.MDL" as an import switches to the
                        // model image here, so the extension check below passes; if it cannot be
                        // opened, the format stays and that check refuses it.
                        std::fclose(f);
                        UseFormat(other);
                        break;
                    }
    }
    if (format_ != kAny) {
        const std::string want = std::string(".") + Extension(format_);
        if (strcasecmp(ext.c_str(), want.c_str()) != 0) {
            Refuse(FrameHwnd());
            return TRUE;
        }
    }
    if (mode_ != 1 && format_ == kPartText) {
        Refuse(FrameHwnd());
        return TRUE;
    }
    bool usable;
    if (mode_ == 1) {
        std::FILE* f = fd::Open(name, "r");
        usable = f != nullptr;
        if (f) std::fclose(f);
    } else {
        usable = fd::Writable(name);
    }
    if (!usable) {
        Refuse(FrameHwnd());
        return TRUE;
    }
    return FALSE;
}

// Null title or folder becomes an empty string, and the dialog then keeps its default for it.
PrtFileDialog::PrtFileDialog(win::CWnd* owner, const char* title, const char* initialFolder, int open)
    : CFileDialog(open, "prt", "*.prt", win::OFN_HIDEREADONLY | win::OFN_OVERWRITEPROMPT, "(*.prt)|*.prt||", owner),
      title_(title ? title : ""),
      folder_(initialFolder ? initialFolder : "") {
    if (!title_.empty()) m_ofn.lpstrTitle = title_.c_str();
    if (!folder_.empty()) m_ofn.lpstrInitialDir = folder_.c_str();
}

}  // namespace sheetfiles
