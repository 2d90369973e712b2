// Property sheets and wizards: CPropertySheet shows one CPropertyPage at a
// time (pages are child dialogs made from their templates when first
// shown) with a tab strip and OK, Cancel, Apply and, with PSH_HASHELP, Help;
// in wizard mode Back, Next or Finish and Cancel. The sheet's own message
// map sees OK and Cancel first, so a program can keep the sheet open.
// CBCGPPropertySheet adds the kit's looks: tabs or a navigation list.
#pragma once

#include <string>
#include <vector>

#include "platform/core/CString.h"
#include "platform/win/AfxDialog.h"

namespace win {

class CPropertySheet;

inline constexpr UINT ID_APPLY_NOW = 0x3021;
inline constexpr UINT ID_WIZBACK = 0x3023;
inline constexpr UINT ID_WIZNEXT = 0x3024;
inline constexpr UINT ID_WIZFINISH = 0x3025;
inline constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;

inline constexpr DWORD PSH_HASHELP = 0x00000200;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
inline constexpr DWORD PSH_WIZARD = 0x00000020;
inline constexpr DWORD PSP_HASHELP = 0x00000020;
inline constexpr DWORD PSWIZB_BACK = 0x1;
inline constexpr DWORD PSWIZB_NEXT = 0x2;
inline constexpr DWORD PSWIZB_FINISH = 0x4;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 0x8;
inline constexpr int PSBTN_BACK = 0;
inline constexpr int PSBTN_NEXT = 1;
inline constexpr int PSBTN_FINISH = 2;
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;
inline constexpr int PSBTN_HELP = 6;

struct PROPSHEETHEADER {
    DWORD dwSize = sizeof(PROPSHEETHEADER);
    DWORD dwFlags = 0;
    HWND hwndParent = nullptr;
    LPCSTR pszCaption = nullptr;
    UINT nPages = 0;
    UINT nStartPage = 0;
};
struct PROPSHEETPAGE {
    DWORD dwSize = sizeof(PROPSHEETPAGE);
    DWORD dwFlags = 0;
    LPCSTR pszTitle = nullptr;
};

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT templateId = 0, UINT captionId = 0);
    explicit CPropertyPage(LPCSTR templateName, UINT captionId = 0);

    // The framework's turns: activation (FALSE keeps the page from being
    // shown), leaving (FALSE keeps it active: by default the data exchange
    // decides), applying, resetting.
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    virtual BOOL OnQueryCancel();
    void OnOK() override;
    void OnCancel() override;
    // Wizard: 0 goes on, -1 stays, a template id goes to that page.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual BOOL OnWizardFinish();
    BOOL PreTranslateMessage(MSG* msg) override;

    void SetModified(BOOL changed = TRUE);
    void CancelToClose();
    CPropertySheet* GetSheet() const { return m_pSheet; }
    CString GetCaption() const;

    PROPSHEETPAGE m_psp;
    CString m_strCaption;
    UINT m_nIDCaption = 0;

    // The sheet's own bookkeeping.
    CPropertySheet* m_pSheet = nullptr;
    bool m_bModified = false;
    bool m_bFirstActive = true;
    UINT TemplateId() const { return m_nIDHelp; }

protected:
    DECLARE_MESSAGE_MAP()
};

class CPropertySheet : public CDialog {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(LPCSTR caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const { return GetPage(m_active); }
    int GetActiveIndex() const { return m_active; }
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    void SetTitle(LPCSTR title, UINT style = 0);
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    void SetWizardButtons(DWORD flags);
    void SetFinishText(LPCSTR text);
    // Presses a button as the user would: the press is posted.
    BOOL PressButton(int button);
    void EndDialog(int result);

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    PROPSHEETHEADER m_psh;
    CString m_strCaption;

    // The page area, in the sheet's client coordinates.
    RECT PageArea() const { return m_pageArea; }

protected:
    // Where the pages' names are shown: tabs above, or a list at the left.
    virtual void CreateNavigation();
    virtual void SelectNavigation(int index);
    int m_navWidth = 0;  // > 0: a navigation list of this width
    HWND m_nav = nullptr;

    void OnApplyNow();
    void OnWizardButton(UINT id);
    bool Activate(int index);
    bool ApplyAll();

    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    int m_start = 0;
    RECT m_pageArea;
    std::string m_finishText;
    DialogTemplate m_template;
};

// The kit's sheet: the same pages and buttons with a choice of look.
enum CBCGPPropSheetLook {
    PropSheetLook_Tabs = 0,
    PropSheetLook_OutlookBar,
    PropSheetLook_Tree,
    PropSheetLook_OneNoteTabs,
    PropSheetLook_List,
};

class CBCGPPropertySheet : public CPropertySheet {
    DECLARE_DYNAMIC(CBCGPPropertySheet)
public:
    using CPropertySheet::CPropertySheet;
    ~CBCGPPropertySheet() override;
    // Tabs, or a navigation list (any other look) of the given width.
    void SetLook(CBCGPPropSheetLook look, int navControlWidth = 100);
    CBCGPPropSheetLook GetLook() const { return m_look; }
    // Page icons: a bitmap strip of icons cx wide, the colour shown as
    // transparent; shown before the pages' names in the navigation list.
    BOOL SetIconsList(UINT bitmapId, int cx, COLORREF transparent = RGB(255, 0, 255));
    int GetIconCount() const { return m_iconCount; }

protected:
    void CreateNavigation() override;
    void SelectNavigation(int index) override;
    CBCGPPropSheetLook m_look = PropSheetLook_Tabs;
    HBITMAP m_icons = nullptr;
    int m_iconWidth = 0;
    int m_iconCount = 0;
};

}  // namespace win
