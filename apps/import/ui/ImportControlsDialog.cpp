/*
 * Adds an import settings panel to the standard open-file dialog and hands the user's choices back
 * to the caller. The constructor picks filter, extension and start folder from the drawing type;
 * Run fills the file dialog's structure, shows it modally and copies the results out after OK.
 * While it is open, OnInitDialog fills the panel, OnCommand follows its buttons, and OnFileNameOK
 * keeps it open until the file can be read and the typed numbers are accepted. The text last shown
 * in each number field is kept, so that ApplyFields can tell an edited field from an untouched
 * one.
 */
#include "apps/import/ui/ImportControlsDialog.h"

#include <cstdio>

#include "apps/import/ui/ImportIds.h"
#include "lib/window/ResString.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/win/Dialog.h"

namespace importer_ui {
namespace {

// Indexed by drawing type and shared by every dialog of the run; an empty entry makes the
// constructor fall back to the profile.
std::string g_folders[3];

// These four tables are parallel and indexed by drawing type (0 IGES, 1 DXF, 2 CADL), so a new
// type needs an entry at the same place in each, in FilterFor, and in the range checks.
const char* const kPatterns[] = {"*.igs", "*.dxf", "*.cdl"};
const char* const kExtensions[] = {"IGS", "DXF", "CDL"};
const char* const kTitles[] = {"IGES file(*.igs)", "DXF file(*.dxf)", "CADL file(*.cdl)"};
const char* const kKeys[] = {"IGESPATH", "DXFPATH", "CADLPATH"};

// Tests by opening the file, so a missing file and one that may not be read both give false.
bool Readable(const std::string& path) {
    std::FILE* f = std::fopen(plat::MapPath(path).string().c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string Text(int id) { return ResString(static_cast<std::uint32_t>(id), 300).Text(); }

const char* FilterFor(int type) {
    static const char* const filters[] = {"IGES file(*.igs)|*.igs||", "DXF file(*.dxf)|*.dxf||",
                                          "CADL file(*.cdl)|*.cdl||"};
    return type >= 0 && type <= 2 ? filters[type] : nullptr;
}

}  // namespace

void ImportControlsDialog::RememberFolder(int type, const std::string& path) {
    if (type >= 0 && type <= 2) g_folders[type] = importer::FolderOf(path);
}

void ImportControlsDialog::ForgetFolders() {
    for (auto& f : g_folders) f.clear();
}

ImportControlsDialog::ImportControlsDialog(win::CWnd* owner, int type, int twoD, int units, double angle,
                                           double coord)
    : win::CFileDialog(TRUE, nullptr, nullptr, win::OFN_HIDEREADONLY | win::OFN_EXPLORER | win::OFN_ENABLETEMPLATE,
                       FilterFor(type), owner),
      owner_(owner),
      type_(type),
      twoD_(twoD),
      unitsChoice_(units),
      fields_(angle, coord) {
    caption_ = Text(kStrProduct) + " Controls";
    if (type_ >= 0 && type_ <= 2) {
        fileName_ = kPatterns[type_];
        defExt_ = kExtensions[type_];
        filterTitle_ = kTitles[type_];
        folder_ = !g_folders[type_].empty() ? g_folders[type_] : win::GetProfileString("Morvalen", kKeys[type_], "");
    } else {
        fileName_ = "*.*";
    }
    // The shown unit is the profile's, whatever the caller's.
    unitsChoice_ = fields_.ShownUnits();
}

// The count of 11 includes the terminating null, so at most 10 typed characters are read.
std::string ImportControlsDialog::Field(int id) const {
    char buf[16] = {};
    GetDlgItemText(id, buf, 11);
    return buf;
}

BOOL ImportControlsDialog::OnInitDialog() {
    win::CFileDialog::OnInitDialog();
    CheckDlgButton(twoD_ ? kButton2d : kButton3d, 1);
    CheckDlgButton(unitsChoice_ ? kButtonMm : kButtonInch, 1);
    // Neither unit is checked for IGES, yet unitsChoice_ keeps the value taken from fields_.
    if (type_ == 0) {
        // An IGES file declares its own units.
        CheckDlgButton(kButtonInch, 0);
        CheckDlgButton(kButtonMm, 0);
        if (win::CWnd* b = GetDlgItem(kButtonInch)) b->EnableWindow(FALSE);
        if (win::CWnd* b = GetDlgItem(kButtonMm)) b->EnableWindow(FALSE);
    }
    CheckDlgButton(kBoxDimensions, 1);
    CheckDlgButton(kBoxText, 1);
    shownAngle_ = fields_.AngleText();
    shownCoord_ = fields_.CoordText();
    shownBulge_ = fields_.BulgeText();
    SetDlgItemText(kEditAngle, shownAngle_.c_str());
    SetDlgItemText(kEditCoord, shownCoord_.c_str());
    SetDlgItemText(kEditBulge, shownBulge_.c_str());
    return TRUE;
}

// Passes on just the edited fields: if "0.001" was shown and the box now holds "0.01", Apply gets
// "0.01", while an unchanged box gives nullopt. Without a window nothing can have been edited, so
// all three are nullopt. False means that Apply refused something.
bool ImportControlsDialog::ApplyFields() {
    auto changed = [&](int id, const std::string& shown) -> std::optional<std::string> {
        if (!GetSafeHwnd()) return std::nullopt;
        const std::string now = Field(id);
        return now == shown ? std::nullopt : std::optional<std::string>(now);
    };
    std::string refused;
    const bool ok = fields_.Apply(changed(kEditAngle, shownAngle_), changed(kEditCoord, shownCoord_),
                                  changed(kEditBulge, shownBulge_), &refused);
    // Apply reports refusals as text holding the message ids; each id found there brings up its
    // own message.
    for (int id : {kStrBadAngle, kStrBadCoord, kStrBadBulge})
        if (refused.find(std::to_string(id)) != std::string::npos)
            win::MessageBox(owner_ ? owner_->GetSafeHwnd() : nullptr, Text(id).c_str(), "Error!",
                            win::MB_OK | win::MB_ICONSTOP);
    if (GetSafeHwnd()) {
        shownAngle_ = fields_.AngleText();
        shownCoord_ = fields_.CoordText();
        shownBulge_ = fields_.BulgeText();
    }
    return ok;
}

BOOL ImportControlsDialog::OnCommand(win::WPARAM wParam, win::LPARAM lParam) {
    const int id = win::LOWORD(wParam);
    switch (id) {
    case kButton3d: twoD_ = 0; break;
    case kButton2d: twoD_ = 1; break;
    // The flag is flipped, not read from the box, so it stays right because both box and flag
    // start as on.
    case kBoxDimensions: includeDimensions_ = !includeDimensions_; break;
    case kBoxText: includeText_ = !includeText_; break;
    case kButtonInch:
    case kButtonMm: {
        const int units = id == kButtonMm ? 1 : 0;
        unitsChoice_ = units;
        if (fields_.ShownUnits() != units) {
            // Typed values must be taken over before the units change, or they would be read in
            // the wrong unit. The angle has no length unit, so its box is not rewritten.
            ApplyFields();
            fields_.ShowUnits(units);
            shownCoord_ = fields_.CoordText();
            shownBulge_ = fields_.BulgeText();
            SetDlgItemText(kEditCoord, shownCoord_.c_str());
            SetDlgItemText(kEditBulge, shownBulge_.c_str());
        }
        break;
    }
    default: return win::CFileDialog::OnCommand(wParam, lParam);
    }
    return TRUE;
}

// TRUE keeps the dialog open and FALSE lets it close.
BOOL ImportControlsDialog::OnFileNameOK() {
    chosen_ = GetPathName().GetString();
    if (!Readable(chosen_)) {
        win::MessageBox(owner_ ? owner_->GetSafeHwnd() : nullptr, Text(kStrInvalidName).c_str(), "Error!",
                        win::MB_OK | win::MB_ICONSTOP);
        // The typed name stays, for the user to correct.
        return TRUE;
    }
    if (!ApplyFields()) return TRUE;
    return FALSE;
}

void ImportControlsDialog::Run(int* twoD, double* coord, double* angle) {
    cancelled_ = true;
    std::snprintf(buffer_, sizeof buffer_, "%s", fileName_.c_str());
    // The structure keeps pointers, not copies, so the buffer and the strings below are members
    // that last through DoModal.
    m_ofn.lpstrFile = buffer_;
    m_ofn.nMaxFile = sizeof buffer_;
    m_ofn.lpstrInitialDir = folder_.empty() ? nullptr : folder_.c_str();
    m_ofn.lpstrDefExt = defExt_.empty() ? nullptr : defExt_.c_str();
    m_ofn.lpstrTitle = caption_.c_str();
    m_ofn.lpTemplateName = win::MAKEINTRESOURCE(kControlsDialog);
    // On cancel the caller's variables and the remembered folder stay as they were.
    if (DoModal() != win::IDOK) return;
    cancelled_ = false;
    RememberFolder(type_, chosen_);
    if (twoD) *twoD = twoD_;
    if (coord) *coord = fields_.CoordTolerance();
    if (angle) *angle = fields_.AngleTolerance();
}

}  // namespace importer_ui
