// The kit's tab window (CBCGPTabWnd): tabs along an edge, each holding a
// window; the active tab's window fills the rest of the area, the others
// are hidden. A change of the active tab is told to the parent with the
// registered message "BCGM_CHANGE_ACTIVE_TAB" (wParam: the new index).
#pragma once

#include <string>
#include <vector>

#include "platform/core/CString.h"
#include "platform/win/AfxWnd.h"

namespace win {

class CBCGPTabWnd : public CWnd {
public:
    enum Style { STYLE_3D = 0, STYLE_FLAT = 1, STYLE_FLAT_SHARED_HORZ_SCROLL = 2, STYLE_3D_SCROLLED = 3,
                 STYLE_3D_ONENOTE = 4, STYLE_3D_VS2005 = 5 };
    enum Location { LOCATION_BOTTOM = 0, LOCATION_TOP = 1 };

    BOOL Create(Style style, const RECT& rect, CWnd* parent, UINT id, Location location = LOCATION_BOTTOM,
                BOOL closeButton = FALSE);
    void EnableTabSwap(BOOL enable) { m_swap = enable; }
    void AddTab(CWnd* wnd, LPCSTR label, UINT imageId = static_cast<UINT>(-1), BOOL detachable = TRUE);
    void InsertTab(CWnd* wnd, LPCSTR label, int pos, UINT imageId = static_cast<UINT>(-1), BOOL detachable = TRUE);
    BOOL RemoveTab(int index, BOOL recalcLayout = TRUE);
    void RemoveAllTabs();
    int GetTabsNum() const { return static_cast<int>(m_tabs.size()); }
    BOOL GetTabLabel(int index, CString& label) const;
    BOOL SetTabLabel(int index, LPCSTR label);
    int GetActiveTab() const { return m_active; }
    BOOL SetActiveTab(int index);
    CWnd* GetTabWnd(int index) const;
    CWnd* GetActiveWnd() const { return GetTabWnd(m_active); }
    void RecalcLayout();
    // The tab under a client point, -1 for none.
    int GetTabFromPoint(POINT p) const;
    BOOL GetTabRect(int index, RECT* rect) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint();

    struct Tab {
        CWnd* wnd = nullptr;
        std::string label;
    };
    std::vector<Tab> m_tabs;
    int m_active = -1;
    BOOL m_swap = TRUE;
    Location m_location = LOCATION_BOTTOM;
};

}  // namespace win
