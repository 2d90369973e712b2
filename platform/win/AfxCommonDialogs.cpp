/*
 * Provides the colour and font dialogs, laid out from templates their constructors build in memory
 * instead of from resources. Both follow the same path: the constructor takes the starting value,
 * OnInitDialog writes it into the controls, and OnOK reads the controls back into the result
 * before the base class closes the dialog. The controls therefore hold the choice while the dialog
 * is open, and cancelling skips the reading back. The template is a member that the base class
 * reaches by pointer, so it must be complete before DoModal.
 */
#include "platform/win/AfxCommonDialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/Crt.h"
#include "platform/win/Gdi.h"
#include "platform/win/System.h"

namespace win {

namespace {

std::string EditText(HWND dlg, int id) { return GetWindowTextString(::win::GetDlgItem(dlg, id)); }

// Turns a typed colour part into a byte: 300 becomes 255, and text that does not parse counts as
// 0. The clamp works on the long, before the cast to int could cut it.
int Clamp255(const std::string& s) {
    long v = 0;
    if (!plat::ParseLong(s, v)) return 0;
    return static_cast<int>(std::clamp<long>(v, 0, 255));
}

}  // namespace

// ---- colour ----

COLORREF CColorDialog::BasicColor(int i) {
    // The order is the order on screen, eight to a row, so entry 8, pure red, starts the second
    // row. The colour button takes its default palette from the front of this table.
    static const COLORREF table[48] = {
        RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255), RGB(0, 128, 255),
        RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
        RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),
        RGB(0, 255, 0),     RGB(0, 128, 128),   RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
        RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
        RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
        RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),    RGB(0, 0, 0),       RGB(128, 128, 0),
        RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255)};
    // An index outside the table gives 0, which is black.
    return i >= 0 && i < 48 ? table[i] : 0;
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) {
    m_pParentWnd = parent;
    // Only the red, green and blue bytes are kept. A value such as 0xFFFFFFFF, the colour button's
    // initial automatic colour, becomes 0xFFFFFF, plain white.
    m_cc.rgbResult = initial & 0xFFFFFF;
    m_cc.Flags = flags;
    m_template.caption = "Color";
    m_template.cx = 230;
    m_template.cy = 150;
    // The basic colours: small buttons named by their number, shown as swatches.
    for (int i = 0; i < 48; ++i)
        m_template.items.push_back(DlgPushButton("", COLOR_BOX1 + i, static_cast<short>(6 + (i % 8) * 18),
                                                 static_cast<short>(6 + (i / 8) * 14), 16, 12, BS_OWNERDRAW));
    m_template.items.push_back(DlgLText("&Red:", -1, 160, 8, 30, 10));
    m_template.items.push_back(DlgEditText(COLOR_RED_EDIT, 192, 6, 30, 12, ES_NUMBER));
    m_template.items.push_back(DlgLText("&Green:", -1, 160, 24, 30, 10));
    m_template.items.push_back(DlgEditText(COLOR_GREEN_EDIT, 192, 22, 30, 12, ES_NUMBER));
    m_template.items.push_back(DlgLText("&Blue:", -1, 160, 40, 30, 10));
    m_template.items.push_back(DlgEditText(COLOR_BLUE_EDIT, 192, 38, 30, 12, ES_NUMBER));
    m_template.items.push_back(DlgDefPushButton("OK", IDOK, 120, 130, 50, 14));
    m_template.items.push_back(DlgPushButton("Cancel", IDCANCEL, 174, 130, 50, 14));
    m_lpDialogTemplate = &m_template;
}

INT_PTR CColorDialog::DoModal() {
    // The owner is looked up when the dialog opens, because the parent may have had no window yet
    // when this object was constructed.
    m_cc.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    return CDialog::DoModal();
}

void CColorDialog::SetCurrentColor(COLORREF c) {
    // Before the window exists only the result is set; OnInitDialog carries it into the fields
    // later.
    m_cc.rgbResult = c & 0xFFFFFF;
    if (!m_hWnd) return;
    m_filling = true;
    ::win::SetDlgItemInt(m_hWnd, COLOR_RED_EDIT, GetRValue(c), FALSE);
    ::win::SetDlgItemInt(m_hWnd, COLOR_GREEN_EDIT, GetGValue(c), FALSE);
    ::win::SetDlgItemInt(m_hWnd, COLOR_BLUE_EDIT, GetBValue(c), FALSE);
    m_filling = false;
}

BOOL CColorDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    for (int i = 0; i < 48; ++i) {
        // The boxes were created without text; each now gets its colour's name, so RGB(255, 128,
        // 64) reads #FF8040. The swatch is owner-drawn, so this text is not painted.
        const COLORREF c = BasicColor(i);
        ::win::SetDlgItemText(m_hWnd, COLOR_BOX1 + i, plat::FormatC("#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c)).c_str());
    }
    // This has to follow the base class call, when the three number fields exist.
    SetCurrentColor(m_cc.rgbResult);
    return TRUE;
}

// A swatch is drawn in its colour, framed (its text names the colour).
LRESULT CColorDialog::WindowProc(UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        const int id = static_cast<int>(d->CtlID);
        // The id's distance from COLOR_BOX1 is the index in the colour table; the same test picks
        // out the boxes in OnCommand.
        if (id >= COLOR_BOX1 && id < COLOR_BOX1 + 48) {
            HBRUSH fill = CreateSolidBrush(BasicColor(id - COLOR_BOX1));
            FillRect(d->hDC, &d->rcItem, fill);
            DeleteObject(fill);
            // The frame goes on after the fill, which would otherwise cover it. It turns white
            // while the box is pressed.
            HBRUSH frame = CreateSolidBrush((d->itemState & ODS_SELECTED) ? RGB(255, 255, 255) : RGB(0, 0, 0));
            FrameRect(d->hDC, &d->rcItem, frame);
            DeleteObject(frame);
            return TRUE;
        }
    }
    return CDialog::WindowProc(message, wp, lp);
}

BOOL CColorDialog::OnCommand(WPARAM wp, LPARAM lp) {
    const int id = LOWORD(wp);
    if (id >= COLOR_BOX1 && id < COLOR_BOX1 + 48 && HIWORD(wp) == BN_CLICKED) {
        // A click on a box only fills the number fields and leaves the dialog open, so the colour
        // can still be adjusted there before OK.
        SetCurrentColor(BasicColor(id - COLOR_BOX1));
        return TRUE;
    }
    return CDialog::OnCommand(wp, lp);
}

void CColorDialog::OnOK() {
    // The result comes from the fields, not from the last box clicked, so typed numbers win. They
    // must be read before the base class ends the dialog.
    m_cc.rgbResult = RGB(Clamp255(EditText(m_hWnd, COLOR_RED_EDIT)), Clamp255(EditText(m_hWnd, COLOR_GREEN_EDIT)),
                         Clamp255(EditText(m_hWnd, COLOR_BLUE_EDIT)));
    CDialog::OnOK();
}

// ---- font ----

namespace {
const char* const kFaces[] = {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"};
// The order is a code that OnInitDialog and OnOK rely on: bit 0 of the index means italic and bit
// 1 bold, so 3 is Bold Italic.
const char* const kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
const int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr int kScreenDpi = 96;
}  // namespace

// Works on its own copy of the font description, so the caller's LOGFONT stays untouched and the
// choice is read from the dialog. The device context is not used; sizes are converted at a fixed
// 96 dots per inch.
CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CDC*, CWnd* parent) {
    m_pParentWnd = parent;
    m_cf.Flags = flags;
    if (initial) {
        m_lf = *initial;
    } else {
        // A negative height gives the character height without internal leading. Ten points come
        // to 10 * 96 / 72 = 13.3, rounded to 13 pixels.
        m_lf.lfHeight = -MulDiv(10, kScreenDpi, 72);
        m_lf.lfWeight = 400;
        std::strcpy(m_lf.lfFaceName, kFaces[0]);
    }
    m_cf.lpLogFont = &m_lf;
    m_template.caption = "Font";
    m_template.cx = 230;
    m_template.cy = 110;
    m_template.items = {DlgLText("&Font:", -1, 6, 6, 100, 10),      DlgComboBox(cmb1, 6, 18, 100, 80),
                        DlgLText("Font st&yle:", -1, 112, 6, 60, 10), DlgComboBox(cmb2, 112, 18, 60, 80),
                        DlgLText("&Size:", -1, 178, 6, 40, 10),       DlgComboBox(cmb3, 178, 18, 44, 80, CBS_DROPDOWN),
                        DlgDefPushButton("OK", IDOK, 120, 90, 50, 14), DlgPushButton("Cancel", IDCANCEL, 174, 90, 50, 14)};
    m_lpDialogTemplate = &m_template;
}

INT_PTR CFontDialog::DoModal() {
    m_cf.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    return CDialog::DoModal();
}

BOOL CFontDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    HWND face = ::win::GetDlgItem(m_hWnd, cmb1), style = ::win::GetDlgItem(m_hWnd, cmb2), size = ::win::GetDlgItem(m_hWnd, cmb3);
    for (const char* f : kFaces) ::win::SendMessage(face, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f));
    for (const char* s : kStyles) ::win::SendMessage(style, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // The temporary text lives until the end of the statement, which is long enough because
    // SendMessage returns only after the message has been handled.
    for (int s : kSizes) ::win::SendMessage(size, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(s).c_str()));
    // Faces not offered fall back to the first one.
    LRESULT f = ::win::SendMessage(face, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(m_lf.lfFaceName));
    ::win::SendMessage(face, CB_SETCURSEL, f >= 0 ? static_cast<WPARAM>(f) : 0, 0);
    // Weights from 600 up count as bold: weight 700 with italic gives 2 + 1 = 3, Bold Italic.
    const int st = (m_lf.lfWeight >= 600 ? 2 : 0) + (m_lf.lfItalic ? 1 : 0);
    ::win::SendMessage(style, CB_SETCURSEL, static_cast<WPARAM>(st), 0);
    // A positive height is that of the whole cell, so it is scaled down to an approximate
    // character height: 16 gives 1600 / 116 = 13. Zero asks for the default and is taken as 13.
    const int px = m_lf.lfHeight < 0 ? -m_lf.lfHeight : (m_lf.lfHeight > 0 ? m_lf.lfHeight * 100 / 116 : 13);
    // Rounding brings the constructor's default back to where it started: 13 * 72 / 96 = 9.75
    // shows as 10. The lower bound keeps tiny fonts from showing size 0, which OnOK would refuse.
    const int points = std::max(1, MulDiv(px, 72, kScreenDpi));
    ::win::SetWindowText(size, std::to_string(points).c_str());
    return TRUE;
}

void CFontDialog::OnOK() {
    HWND face = ::win::GetDlgItem(m_hWnd, cmb1), style = ::win::GetDlgItem(m_hWnd, cmb2), size = ::win::GetDlgItem(m_hWnd, cmb3);
    long points = 0;
    // The size can be typed freely, so it is checked before anything is stored. A bad entry leaves
    // the font description unchanged and the dialog open, with the focus on the size.
    if (!plat::ParseLong(GetWindowTextString(size), points) || points < 1 || points > 1638) {
        MessageBox("Size must be a number between 1 and 1638.", "Font", MB_ICONEXCLAMATION | MB_OK);
        ::win::SetFocus(size);
        return;
    }
    // With nothing selected the combo box answers -1, which is raised to the first entry.
    const int fi = std::max<int>(0, static_cast<int>(::win::SendMessage(face, CB_GETCURSEL, 0, 0)));
    const int si = std::max<int>(0, static_cast<int>(::win::SendMessage(style, CB_GETCURSEL, 0, 0)));
    // Clearing the array first and copying at most one character less than its size keeps the name
    // terminated.
    std::memset(m_lf.lfFaceName, 0, sizeof m_lf.lfFaceName);
    std::strncpy(m_lf.lfFaceName, kFaces[std::min(fi, 2)], sizeof m_lf.lfFaceName - 1);
    // Reverses the style code from OnInitDialog. Other weights are not kept: 500 was shown as
    // Regular and comes back as 400.
    m_lf.lfWeight = (si & 2) ? 700 : 400;
    m_lf.lfItalic = (si & 1) ? 1 : 0;
    // No effects: underline and strike-out are left as they came.
    m_lf.lfHeight = -MulDiv(static_cast<int>(points), kScreenDpi, 72);
    // The size is reported in tenths of a point: 12 points give 120 here and a height of -16
    // above.
    m_cf.iPointSize = static_cast<int>(points) * 10;
    CDialog::OnOK();
}

}  // namespace win
