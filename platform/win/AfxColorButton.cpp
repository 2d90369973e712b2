/*
 * Lets the user pick a colour from a palette that is built anew as a dialog template for each
 * click. The click arrives in OnChildNotify, which runs ChooseColor; the dialog closes with the id
 * of the entry pressed, and that id is turned back into a colour. Ids from kColorButtonFirstId
 * upward are palette indexes, so the template, the drawing and the decoding must agree on that
 * offset. SetColor then stores the choice, and the click goes on to the parent.
 */
#include "platform/win/AfxColorButton.h"

#include "platform/core/Crt.h"
#include "platform/win/AfxCommonDialogs.h"

namespace win {

namespace {

// The palette's dialog: answers with the chosen entry's id. Its entries are
// swatches of their colours, drawn here, framed, the focused one framed twice.
class PaletteDialog : public CDialog {
public:
    // The palette is copied, so the dialog draws from its own list. The template is filled by
    // ChooseColor after construction and lives in the dialog, hence as long as the modal run needs
    // it.
    PaletteDialog(CWnd* parent, const std::vector<COLORREF>& palette) : palette_(palette) { m_pParentWnd = parent; }
    LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override {
        if (message == WM_DRAWITEM && lp) {
            const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            // The control id gives the palette index: 3100 is entry 0 and 3107 entry 7. Other
            // owner-drawn controls fall through to the base class.
            const int i = static_cast<int>(d->CtlID) - kColorButtonFirstId;
            if (i >= 0 && i < static_cast<int>(palette_.size())) {
                DrawSwatch(*d, palette_[static_cast<std::size_t>(i)]);
                return TRUE;
            }
        }
        return CDialog::WindowProc(message, wp, lp);
    }
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
        const int id = LOWORD(wp);
        // The entry's id is itself the dialog's result. Lower ids, such as Cancel, keep their
        // usual handling.
        if (id == kColorButtonAutomaticId || id == kColorButtonOtherId || id >= kColorButtonFirstId) {
            EndDialog(id);
            return TRUE;
        }
        return CDialog::OnCommand(wp, lp);
    }
    DialogTemplate tmpl;

private:
    static void DrawSwatch(const DRAWITEMSTRUCT& d, COLORREF c) {
        // The swatch is painted as filled rectangles from the outside in, each smaller than the
        // last, so the order of the fills makes the frames. A focused or pressed swatch gets a
        // white ring between the dark frame and its colour.
        RECT r = d.rcItem;
        HBRUSH frame = CreateSolidBrush(RGB(64, 64, 64));
        FillRect(d.hDC, &r, frame);
        InflateRect(&r, -1, -1);
        if (d.itemState & (ODS_FOCUS | ODS_SELECTED)) {
            HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
            FillRect(d.hDC, &r, white);
            DeleteObject(white);
            InflateRect(&r, -1, -1);
        }
        HBRUSH fill = CreateSolidBrush(c);
        FillRect(d.hDC, &r, fill);
        DeleteObject(fill);
        DeleteObject(frame);
    }
    std::vector<COLORREF> palette_;
};

}  // namespace

CBCGPColorButton::CBCGPColorButton() {
    // The first 40 basic colours make five rows at the default of 8 columns.
    for (int i = 0; i < 40; ++i) m_palette.push_back(CColorDialog::BasicColor(i));
}

void CBCGPColorButton::EnableAutomaticButton(LPCSTR label, COLORREF automatic, BOOL enable) {
    m_hasAutomatic = enable != FALSE;
    m_automaticLabel = label ? label : "Automatic";
    m_automatic = automatic;
}

// The second argument is ignored: the entry opens CColorDialog either way.
void CBCGPColorButton::EnableOtherButton(LPCSTR label, BOOL, BOOL enable) {
    m_hasOther = enable != FALSE;
    m_otherLabel = label ? label : "Other...";
}

void CBCGPColorButton::SetColor(COLORREF color) {
    // The colour is kept even when there is no window yet; only the caption needs one. RGB(255,
    // 128, 0) is shown as #FF8000, unless it equals the enabled automatic colour, whose label then
    // wins.
    m_color = color;
    if (m_hWnd) {
        // The button names its colour (it has no drawn swatch).
        const std::string t = color == m_automatic && m_hasAutomatic
                                  ? m_automaticLabel
                                  : plat::FormatC("#%02X%02X%02X", GetRValue(color), GetGValue(color), GetBValue(color));
        SetWindowText(t.c_str());
    }
}

BOOL CBCGPColorButton::ChooseColor() {
    // The palette is modal but messages still run, so a second call while it is open is turned
    // away.
    if (m_choosing) return FALSE;
    m_choosing = true;
    PaletteDialog dlg(GetParent(), m_palette);
    DialogTemplate& t = dlg.tmpl;
    t.caption = "Colors";
    const short cell = 14, gap = 2;
    short y = 4;
    // Each column takes a cell and its gap: 8 columns give 8 * 16 + 6 = 134 dialog units.
    const short width = static_cast<short>(m_columns * (cell + gap) + 6);
    if (m_hasAutomatic) {
        t.items.push_back(DlgPushButton(m_automaticLabel, kColorButtonAutomaticId, 4, y, static_cast<short>(width - 8), 12));
        y = static_cast<short>(y + 14);
    }
    // Entries fill row by row. With 8 columns, entry 10 lands in column 2 of row 1, at x = 4 + 2 *
    // 16 = 36. SetColumnsNumber keeps the divisor at 1 or more.
    for (std::size_t i = 0; i < m_palette.size(); ++i) {
        const COLORREF c = m_palette[i];
        // A swatch, named by its colour for whoever reads the controls.
        t.items.push_back(DlgControl(plat::FormatC("#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c)),
                                        kColorButtonFirstId + static_cast<int>(i), "BUTTON",
                                        BS_OWNERDRAW | WS_TABSTOP | WS_VISIBLE,
                                        static_cast<short>(4 + static_cast<int>(i % static_cast<std::size_t>(m_columns)) * (cell + gap)),
                                        static_cast<short>(y + static_cast<int>(i / static_cast<std::size_t>(m_columns)) * (cell + gap)),
                                        cell, cell));
    }
    // The row count is rounded up so that a part-filled last row gets its height: 9 entries in 8
    // columns take (9 + 7) / 8 = 2 rows.
    y = static_cast<short>(y + ((static_cast<int>(m_palette.size()) + m_columns - 1) / m_columns) * (cell + gap) + 2);
    if (m_hasOther) {
        t.items.push_back(DlgPushButton(m_otherLabel, kColorButtonOtherId, 4, y, static_cast<short>(width - 8), 12));
        y = static_cast<short>(y + 14);
    }
    t.cx = width;
    t.cy = static_cast<short>(y + 4);
    dlg.m_lpDialogTemplate = &t;
    const INT_PTR r = dlg.DoModal();
    m_choosing = false;
    COLORREF chosen = m_color;
    if (r == kColorButtonAutomaticId) {
        chosen = m_automatic;
    } else if (r == kColorButtonOtherId) {
        // The full dialog starts from the current colour; cancelling it drops the whole choice and
        // does not reopen the palette.
        CColorDialog other(m_color, CC_FULLOPEN, GetParent());
        if (other.DoModal() != IDOK) return FALSE;
        chosen = other.GetColor();
    } else if (r >= kColorButtonFirstId && r < kColorButtonFirstId + static_cast<int>(m_palette.size())) {
        chosen = m_palette[static_cast<std::size_t>(r - kColorButtonFirstId)];
    } else {
        // Any other result, such as Cancel, leaves the colour as it was.
        return FALSE;
    }
    SetColor(chosen);
    return TRUE;
}

BOOL CBCGPColorButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A click opens the palette; the parent hears of the click only when a
    // colour was chosen.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !m_choosing) {
        // TRUE marks the click as handled and so hides it from the parent; FALSE below lets it
        // pass on, by which time GetColor already gives the new colour.
        if (!ChooseColor()) {
            if (result) *result = 0;
            return TRUE;
        }
        return FALSE;
    }
    return CButton::OnChildNotify(message, wParam, lParam, result);
}

}  // namespace win
