// The kit's customisation dialog for a frame's tool bars: a row per bar with
// a check box that shows or hides it and a Reset button that gives it back
// its resource's buttons. While it is open the bars' buttons can be dragged
// without Alt.
#pragma once

#include <vector>

#include "platform/win/AfxDialog.h"
#include "platform/win/AfxFrame.h"

namespace win {

// Sent to the frame after a bar was reset: wParam is the bar's resource id.
extern const UINT BCGM_RESETTOOLBAR;

class CBCGPToolbarCustomize : public CDialog {
public:
    static constexpr int kShowFirst = 1000;   // check box of bar i: kShowFirst + i
    static constexpr int kResetFirst = 1100;  // its Reset button: kResetFirst + i

    // flags: the kit's customisation options; kept, every option is offered.
    explicit CBCGPToolbarCustomize(CFrameWnd* frame, BOOL scanMenus = TRUE, UINT flags = 0);
    // Modeless, as the kit shows it: the object deletes itself when closed
    // (make it with new). DoModal runs it modal instead.
    BOOL Create();
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    // The tool bars in the order of their rows.
    const std::vector<CToolBar*>& Bars() const { return m_bars; }

private:
    void Finish(int result);
    CFrameWnd* m_frame;
    UINT m_flags;
    bool m_modeless = false;
    std::vector<CToolBar*> m_bars;
    DialogTemplate m_template;
};

}  // namespace win
