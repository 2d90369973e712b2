// Frames: CFrameWnd with its menu bar, accelerator table, command routing
// (frame, then application), update-UI for menus and tool bars, and dockable
// tool bars (CToolBar) whose buttons are commands with tool tips.
#pragma once

#include <vector>

#include "platform/win/AfxGdi.h"
#include "platform/win/AfxWnd.h"
#include "platform/win/WinResources.h"

namespace win {

class CFrameWnd;
class CView;
class CDocument;
class CStatusBar;
struct CCreateContext;

inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
inline constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
inline constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
inline constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
inline constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
inline constexpr UINT AFX_IDW_DOCKBAR_FLOAT = 0xE81F;
inline constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
inline constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
inline constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
inline constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
inline constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
inline constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | 0x0100;
inline constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | 0x0100;
inline constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
inline constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
// The print preview window, laid out in the view's place.
inline constexpr UINT AFX_IDW_PREVIEW = 0xE90F;
// The status bar's text when no command is being pointed at ("Ready").
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;
inline constexpr DWORD CBRS_TOOLTIPS = 0x0010;
inline constexpr DWORD CBRS_FLYBY = 0x0020;
inline constexpr DWORD CBRS_GRIPPER = 0x00400000;
inline constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0080;
inline constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
// Button styles (GetButtonStyle/SetButtonStyle).
inline constexpr UINT TBBS_BUTTON = 0x0000;
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
// A text-only label: shows its whole text, takes no picture and is drawn
// enabled whatever its update state says (a disabled one still takes no
// click), as the designer's label buttons are.
inline constexpr UINT TBBS_LABEL = 0x00010000;

class CControlBar : public CWnd {
public:
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    UINT m_dockSide = AFX_IDW_DOCKBAR_TOP;
    CFrameWnd* m_pDockSite = nullptr;
    void EnableDocking(DWORD style) { m_dwDockStyle = style; }
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
    // The size the bar wants along its docking side.
    virtual CSize CalcFixedLayout(BOOL horizontal) = 0;
};

class CToolBar : public CControlBar {
public:
    CToolBar() = default;
    ~CToolBar() override;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                  CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
    // The button list of a tool bar resource; FALSE when there is none.
    BOOL LoadToolBar(UINT id);
    BOOL SetButtons(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    BOOL IsButtonEnabled(UINT id) const;
    BOOL IsButtonChecked(UINT id) const;
    void SetButtonState(UINT id, BOOL enabled, BOOL checked);
    // Presses the button as a click would (a disabled one does nothing).
    BOOL ClickButton(UINT id);
    // Asks the owner frame for the tool tip of a button, as showing it does.
    CString GetToolTipText(UINT id);
    // A button with a text shows it in full beside (or, without a picture,
    // instead of) its picture; the bar grows to fit.
    BOOL SetButtonText(int index, LPCSTR text);
    CString GetButtonText(int index) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    // Whether the button shows a picture (file, strip or theme icon) rather
    // than a drawn glyph or its text.
    BOOL HasButtonImage(int index) const;
    // The button list of the resource the bar was loaded from, undoing moves
    // and removals made by dragging.
    BOOL RestoreOriginalState();
    UINT GetResourceID() const { return m_resourceId; }
    // Alternative customisation: with Alt held a button is dragged to another
    // place on its bar, onto another bar of the frame, or off every bar
    // (removed). Also without Alt while the frame is being customised.
    static void SetAltCustomization(BOOL on) { s_altCustomization = on != FALSE; }
    static BOOL IsAltCustomization() { return s_altCustomization ? TRUE : FALSE; }
    // Inserts a button (command id, 0 for a separator) before index.
    void InsertButton(int index, UINT id, LPCSTR text = nullptr, UINT style = TBBS_BUTTON);
    void RemoveButton(int index);
    CRect GetItemRect(int index) const { return ButtonRect(index); }
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    CSize CalcFixedLayout(BOOL horizontal) override;
    void SetOrientation(bool vertical);

    std::vector<UINT> m_buttons;
    int m_buttonWidth = 16;
    int m_buttonHeight = 15;
    std::vector<std::string> m_images;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct ButtonState {
        bool enabled = true;
        bool checked = false;
    };
    std::vector<ButtonState> m_states;
    std::vector<HBITMAP> m_pictures;  // per button, nullptr where none
    std::vector<std::string> m_texts;
    std::vector<UINT> m_styles;
    std::vector<int> m_textWidths;
    UINT m_resourceId = 0;
    int m_dragButton = -1;
    static bool s_altCustomization;
    int ButtonLength(int index) const;
    int AlongLength(int index, bool horizontal) const;
    int AcrossLength(bool horizontal) const;
    void DrawGlyph(CDC& dc, const CRect& r, UINT id, bool enabled);
    void EndButtonDrag(CPoint p);
    friend class CFrameWnd;
    bool m_vertical = false;
    int m_pressed = -1;
    int m_hot = -1;
    bool m_dragging = false;
    CRect ButtonRect(int index) const;
    int HitButton(CPoint p) const;
    void PaintBar();
    void EndDrag(CPoint p);
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;
    static const CRect rectDefault;

    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    BOOL m_bAutoMenuEnable = TRUE;
    DWORD m_dwDockStyle = 0;
    std::vector<CControlBar*> m_bars;

    virtual BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                        CWnd* parent = nullptr, LPCSTR menuName = nullptr, DWORD exStyle = 0, void* context = nullptr);
    // Menu, accelerators, icon and title (the string's text before "\n")
    // of the resource id.
    virtual BOOL LoadFrame(UINT id, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                           void* context = nullptr);
    BOOL LoadAccelTable(LPCSTR name);
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void EnableDocking(DWORD style) { m_dwDockStyle = style; }
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, const RECT* rect = nullptr);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    virtual void RecalcLayout(BOOL notify = TRUE);
    // The client area left after the docked bars, in client coordinates.
    CRect GetFreeClientRect() const;
    // Update UI of the tool bars (what the idle loop runs).
    void UpdateControlBars();

    // Document/view (AfxDoc.h): the view in the free area, the active view
    // (first in command routing), the status bar's prompts.
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    void SetMessageText(LPCSTR text);
    void SetMessageText(UINT id);
    CWnd* GetMessageBar();
    CControlBar* GetControlBar(UINT id);
    BOOL OnBarCheck(UINT id);
    void OnUpdateControlBarMenu(CCmdUI* ui);
    LRESULT OnMenuSelectMsg(WPARAM wParam, LPARAM lParam);
    // Which bars show and where, in the application's profile.
    void SaveBarState(LPCSTR profileName) const;
    void LoadBarState(LPCSTR profileName);
    CView* m_pViewActive = nullptr;
    CCreateContext* m_pCreateContext = nullptr;
    UINT m_nIDTracking = 0;

    // Set while the customisation dialog is open: tool bar buttons then drag
    // without Alt.
    BOOL m_bCustomizing = FALSE;
    BOOL OnToolTipText(UINT id, NMHDR* hdr, LRESULT* result);

    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnDestroy();
    LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
};

}  // namespace win
