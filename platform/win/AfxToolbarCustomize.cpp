// The tool bar customisation dialog.
#include "platform/win/AfxToolbarCustomize.h"

#include "platform/win/Message.h"

namespace win {

// Builds a dialog in memory with one row per tool bar of a frame and runs it modal or modeless.
// The constructor collects the bars and lays out the rows; a row's index in m_bars is also the
// offset of its two control ids, so OnCommand gets from an id straight back to the bar. Both ways
// of closing go through Finish, which ends the frame's customising state and picks the closing
// call that fits how the dialog was opened.
const UINT BCGM_RESETTOOLBAR = RegisterWindowMessage("BCGTOOLBAR__RESETTOOLBAR");

CBCGPToolbarCustomize::CBCGPToolbarCustomize(CFrameWnd* frame, BOOL, UINT flags)
    : CDialog(static_cast<UINT>(0), frame), m_frame(frame), m_flags(flags) {
    // Only tool bars that have a window now get a row; the list is not refreshed, so the bars must
    // outlive the dialog.
    if (m_frame)
        for (CControlBar* bar : m_frame->m_bars)
            if (auto* tb = dynamic_cast<CToolBar*>(bar); tb && tb->m_hWnd) m_bars.push_back(tb);
    m_template.caption = "Customize";
    m_template.cx = 200;
    m_template.style |= WS_SYSMENU;
    short y = 8;
    m_template.items.push_back(DlgLText("Toolbars:", -1, 8, y, 120, 10));
    y += 14;
    // The third row (i = 2) lies at y = 8 + 14 + 2 * 16 = 54 and has the ids 1002 and 1102. The
    // two id ranges stay apart for up to 100 bars.
    for (std::size_t i = 0; i < m_bars.size(); ++i) {
        CString title;
        m_bars[i]->GetWindowText(title);
        if (title.IsEmpty()) title.Format("Toolbar %u", static_cast<unsigned>(i + 1));
        m_template.items.push_back(DlgAutoCheckBox(title.GetString(), kShowFirst + static_cast<int>(i), 8, y, 120, 12));
        m_template.items.push_back(DlgPushButton("&Reset", kResetFirst + static_cast<int>(i), 140, y - 1, 50, 14));
        y += 16;
    }
    y += 6;
    m_template.items.push_back(DlgDefPushButton("Close", IDOK, 140, y, 50, 14));
    m_template.cy = static_cast<short>(y + 22);
    m_lpDialogTemplate = &m_template;
}

BOOL CBCGPToolbarCustomize::Create() {
    m_modeless = true;
    if (!CreateIndirect(&m_template, m_frame)) return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

INT_PTR CBCGPToolbarCustomize::DoModal() {
    m_modeless = false;
    return CDialog::DoModal();
}

BOOL CBCGPToolbarCustomize::OnInitDialog() {
    CDialog::OnInitDialog();
    for (std::size_t i = 0; i < m_bars.size(); ++i)
        CheckDlgButton(kShowFirst + static_cast<int>(i), m_bars[i]->IsWindowVisible() ? BST_CHECKED : BST_UNCHECKED);
    if (m_frame) m_frame->m_bCustomizing = TRUE;
    return TRUE;
}

BOOL CBCGPToolbarCustomize::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const std::size_t n = m_bars.size();
    if (id >= kShowFirst && id < kShowFirst + static_cast<int>(n)) {
        CToolBar* bar = m_bars[static_cast<std::size_t>(id - kShowFirst)];
        m_frame->ShowControlBar(bar, IsDlgButtonChecked(id) == BST_CHECKED, FALSE);
        return TRUE;
    }
    if (id >= kResetFirst && id < kResetFirst + static_cast<int>(n)) {
        CToolBar* bar = m_bars[static_cast<std::size_t>(id - kResetFirst)];
        const UINT resource = bar->GetResourceID();
        bar->RestoreOriginalState();
        // Sent after the restore, so the frame's handler finds the bar already reset.
        m_frame->SendMessage(BCGM_RESETTOOLBAR, resource, 0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CBCGPToolbarCustomize::Finish(int result) {
    if (m_frame) {
        m_frame->m_bCustomizing = FALSE;
        m_frame->RecalcLayout();
    }
    if (m_modeless)
        DestroyWindow();
    else
        EndDialog(result);
}

void CBCGPToolbarCustomize::OnOK() { Finish(IDOK); }
void CBCGPToolbarCustomize::OnCancel() { Finish(IDCANCEL); }

// A modal object belongs to its caller, so only the modeless one frees itself.
void CBCGPToolbarCustomize::PostNcDestroy() {
    if (m_modeless) delete this;
}

}  // namespace win
