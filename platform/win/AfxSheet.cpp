/*
 * Runs property sheets and wizards as one dialog that holds the pages as child windows and shows
 * one at a time. DoModal starts from a small seed template, and OnInitDialog then sizes the sheet,
 * makes the buttons and navigation and activates the start page. Tab clicks arrive through
 * OnNotify, list clicks through OnCommand, and wizard steps through OnWizardButton; these all end
 * in Activate, which lets the old page refuse to go and the new one refuse to come. m_active
 * changes only after both agree, so a caller can put the navigation highlight back from it.
 */
#include "platform/win/AfxSheet.h"

#include <algorithm>
#include <list>
#include <memory>
#include <unordered_map>

#include "platform/core/Resources.h"
#include "platform/win/AfxApp.h"
#include "platform/win/Gdi.h"

namespace win {

namespace {

constexpr int kMargin = 7;
constexpr int kTabHeight = 22;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
// Notification codes are negative numbers held in an unsigned type: 0u - 551u wraps to 0xFFFFFDD9,
// which compares directly with the UINT code in NMHDR.
constexpr UINT TCN_SELCHANGE = 0u - 551u;
constexpr UINT TCN_SELCHANGING = 0u - 552u;
// The pointer in lParam need only live for the length of a SendMessage call, because TabsProc
// copies the vector. It must not be posted.
constexpr UINT kTabsSet = WM_USER + 1;   // lParam: names
constexpr UINT kTabsSelect = WM_USER + 2;  // wParam: index

// ---- the tab strip ----

struct Tabs {
    std::vector<std::string> names;
    int sel = 0;
};
// Per-window state of the strips, keyed by handle. Indexing with an unknown handle creates an
// empty entry with tab 0 selected, so no creation step is needed.
std::unordered_map<HWND, Tabs>& AllTabs() {
    static std::unordered_map<HWND, Tabs> m;
    return m;
}

// Walks the tabs from the left, adding up text widths plus 16 pixels of padding. With texts 30 and
// 40 wide, tab 0 spans x 2 to 48 and tab 1 spans 48 to 104. The result depends on the font
// selected in dc, so painting and hit testing must select the same one.
RECT TabRect(HDC dc, const Tabs& t, int i) {
    int x = 2;
    for (int k = 0; k <= i; ++k) {
        SIZE s;
        GetTextExtentPoint32(dc, t.names[static_cast<std::size_t>(k)].c_str(), static_cast<int>(t.names[static_cast<std::size_t>(k)].size()), &s);
        const int w = s.cx + 16;
        if (k == i) return RECT{x, 2, x + w, kTabHeight};
        x += w;
    }
    return RECT{};
}

LRESULT TabsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_NCDESTROY:
        // The entry goes with the window, since Windows may give the same handle value to a later
        // window, which would otherwise inherit these names.
        AllTabs().erase(h);
        return 0;
    case kTabsSet:
        AllTabs()[h].names = *reinterpret_cast<const std::vector<std::string>*>(lp);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case kTabsSelect:
        AllTabs()[h].sel = static_cast<int>(wp);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area itself, so reporting the background as erased
        // avoids a second fill and its flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT c;
        GetClientRect(h, &c);
        FillRect(dc, &c, GetSysColorBrush(COLOR_3DFACE));
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        const Tabs& t = AllTabs()[h];
        HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
        for (int i = 0; i < static_cast<int>(t.names.size()); ++i) {
            RECT r = TabRect(dc, t, i);
            // The selected tab stands 2 pixels taller, from y 0 instead of 2. Only the drawing
            // changes; hit testing uses the plain rectangle.
            if (i == t.sel) r.top -= 2;
            HGDIOBJ old = SelectObject(dc, light);
            MoveToEx(dc, r.left, r.bottom, nullptr);
            LineTo(dc, r.left, r.top);
            LineTo(dc, r.right - 1, r.top);
            SelectObject(dc, dark);
            LineTo(dc, r.right - 1, r.bottom);
            SelectObject(dc, old);
            DrawText(dc, t.names[static_cast<std::size_t>(i)].c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        HGDIOBJ old = SelectObject(dc, light);
        MoveToEx(dc, 0, c.bottom - 1, nullptr);
        LineTo(dc, c.right, c.bottom - 1);
        // The old pen must be back in the DC before the two pens are deleted, as a GDI object
        // should not be deleted while selected.
        SelectObject(dc, old);
        DeleteObject(dark);
        DeleteObject(light);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        Tabs& t = AllTabs()[h];
        HDC dc = GetDC(h);
        // Same font as in WM_PAINT, otherwise the measured tabs would not line up with the drawn
        // ones.
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        int hit = -1;
        for (int i = 0; i < static_cast<int>(t.names.size()); ++i) {
            const RECT r = TabRect(dc, t, i);
            if (PtInRect(&r, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) hit = i;
        }
        ReleaseDC(h, dc);
        // A click beside the tabs or on the selected one sends no notification.
        if (hit < 0 || hit == t.sel) return 0;
        NMHDR hdr;
        hdr.hwndFrom = h;
        hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(h));
        hdr.code = TCN_SELCHANGING;
        // A nonzero answer from the parent vetoes the change before anything has moved.
        if (SendMessage(GetParent(h), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr))) return 0;
        // The new index is stored before TCN_SELCHANGE goes out, because the sheet's OnNotify
        // reads it from this map rather than from the message.
        AllTabs()[h].sel = hit;
        InvalidateRect(h, nullptr, TRUE);
        hdr.code = TCN_SELCHANGE;
        SendMessage(GetParent(h), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

void EnsureTabsClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc;
    wc.lpszClassName = "AfxSheetTabs";
    wc.lpfnWndProc = TabsProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

// Page templates as child windows, kept while their pages are shown.
std::list<DialogTemplate>& ChildTemplates() {
    // A list keeps its elements at fixed addresses, so if creating a page leads to another page
    // being created, the template in use does not move.
    static std::list<DialogTemplate> l;
    return l;
}

// Turns dialog units into pixels: a quarter of the base width across and an eighth of the base
// height down. With base units of 8 by 16, a 100 by 60 template gives 200 by 120 pixels. The
// multiplication comes first so that the integer division loses less.
SIZE TemplatePixels(const DialogTemplate* t) {
    const LONG units = GetDialogBaseUnits();
    const int bx = LOWORD(static_cast<std::uintptr_t>(units)), by = HIWORD(static_cast<std::uintptr_t>(units));
    return SIZE{t->cx * bx / 4, t->cy * by / 8};
}

// Looks for the template in order of precedence: one given in memory, then one by name, then one
// by the numeric id held in m_nIDHelp. Callers must allow for a null result.
const DialogTemplate* PageTemplate(const CPropertyPage* p) {
    if (p->m_lpDialogTemplate) return p->m_lpDialogTemplate;
    if (p->m_lpszTemplateName) return FindDialogTemplate(p->m_hInstance, p->m_lpszTemplateName);
    return FindDialogTemplate(p->m_hInstance, MAKEINTRESOURCE(p->m_nIDHelp));
}

}  // namespace

// ---- CPropertyPage ----

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
END_MESSAGE_MAP()

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_nIDCaption(captionId) {}
CPropertyPage::CPropertyPage(LPCSTR templateName, UINT captionId) : CDialog(templateName), m_nIDCaption(captionId) {}

// An explicit caption wins over the string resource, and that over the caption in the template. A
// string that fails to load falls through to the template, and without a template the caption is
// empty.
CString CPropertyPage::GetCaption() const {
    if (!m_strCaption.IsEmpty()) return m_strCaption;
    if (m_nIDCaption) {
        CString s;
        if (s.LoadString(m_nIDCaption)) return s;
    }
    if (const DialogTemplate* t = PageTemplate(this)) return CString(t->caption);
    return CString();
}

BOOL CPropertyPage::OnSetActive() {
    // The first time OnInitDialog has filled the controls.
    if (m_bFirstActive)
        m_bFirstActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}
// Moves the controls' values into the page's members; a failed exchange or validation returns
// FALSE, which makes Activate and ApplyAll stop.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
// OnOK serves as the page's hook for saving. The modified mark is cleared after it, so an override
// that skips this base version has to clear the mark itself.
BOOL CPropertyPage::OnApply() {
    OnOK();
    m_bModified = false;
    return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }
// The sheet runs the dialog keys for all its pages.
BOOL CPropertyPage::PreTranslateMessage(MSG*) { return FALSE; }

// Apply follows all pages together: clearing one page's mark leaves the button enabled while
// another page is still modified. Without a sheet window or an Apply button only the mark changes.
void CPropertyPage::SetModified(BOOL changed) {
    m_bModified = changed != FALSE;
    if (m_pSheet && m_pSheet->m_hWnd)
        if (HWND apply = ::win::GetDlgItem(m_pSheet->m_hWnd, static_cast<int>(ID_APPLY_NOW))) {
            bool any = false;
            for (int i = 0; i < m_pSheet->GetPageCount(); ++i) any = any || m_pSheet->GetPage(i)->m_bModified;
            ::win::EnableWindow(apply, any);
        }
}

// For changes that can no longer be undone: OK then reads Close and Cancel is disabled. A wizard
// has no OK button to rename.
void CPropertyPage::CancelToClose() {
    if (!m_pSheet || !m_pSheet->m_hWnd) return;
    ::win::SetDlgItemText(m_pSheet->m_hWnd, IDOK, "Close");
    if (HWND c = ::win::GetDlgItem(m_pSheet->m_hWnd, IDCANCEL)) ::win::EnableWindow(c, FALSE);
}

// ---- CPropertySheet ----

IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage) : m_strCaption(caption) {
    m_pParentWnd = parent;
    m_start = static_cast<int>(selectPage);
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) {
    m_strCaption.LoadString(captionId);
    m_pParentWnd = parent;
    m_start = static_cast<int>(selectPage);
}

// The sheet stores only the pointer and never deletes the page, so the page has to outlive its use
// here. When the sheet is already open the navigation is refilled to include it.
void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page) return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    if (m_hWnd) CreateNavigation();
}

void CPropertySheet::RemovePage(int index) {
    if (index < 0 || index >= GetPageCount()) return;
    CPropertyPage* p = m_pages[static_cast<std::size_t>(index)];
    if (index == m_active) {
        // With m_active at -1 Activate finds no current page, so the page being removed is not
        // asked through OnKillActive and cannot block its removal.
        m_active = -1;
        if (GetPageCount() > 1) Activate(index == 0 ? 1 : 0);
    }
    if (p->m_hWnd) p->DestroyWindow();
    m_pages.erase(m_pages.begin() + index);
    // Indices above the removed page shift down. Removing active page 0 of three first activates
    // page 1, which becomes index 0 after the erase.
    if (m_active > index) --m_active;
    if (m_hWnd) CreateNavigation();
}
// An unknown page gives index -1, which the other overload ignores.
void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<std::size_t>(i)] == page) return i;
    return -1;
}

void CPropertySheet::SetTitle(LPCSTR title, UINT) {
    m_strCaption = CString(title);
    if (m_hWnd) SetWindowText(title);
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount()) return FALSE;
    // Before the window exists the index is only remembered, and OnInitDialog activates it later.
    if (!m_hWnd) {
        m_start = index;
        return TRUE;
    }
    return Activate(index) ? TRUE : FALSE;
}

INT_PTR CPropertySheet::DoModal() {
    // An empty sheet is refused here, which also keeps the upper limit of the clamp in
    // OnInitDialog from falling below 0.
    if (m_pages.empty()) return -1;
    // The 100 by 60 size is only a seed; OnInitDialog resizes the window once it knows the pages
    // and buttons. The template is a member because m_lpDialogTemplate points at it.
    m_template = DialogTemplate();
    m_template.caption = m_strCaption.GetString();
    m_template.cx = 100;
    m_template.cy = 60;
    m_lpDialogTemplate = &m_template;
    m_active = -1;
    for (CPropertyPage* p : m_pages) p->m_bModified = false;
    return CDialog::DoModal();
}

// Creates the strip on the first call and afterwards only replaces its names, so it can be called
// again whenever pages come or go.
void CPropertySheet::CreateNavigation() {
    EnsureTabsClass();
    if (!m_nav) {
        m_nav = CreateWindowEx(0, "AfxSheetTabs", "", WS_CHILD | WS_VISIBLE, m_pageArea.left, kMargin,
                               m_pageArea.right - m_pageArea.left, kTabHeight, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDC_TAB_CONTROL)), nullptr, nullptr);
    }
    std::vector<std::string> names;
    for (CPropertyPage* p : m_pages) names.emplace_back(p->GetCaption().GetString());
    ::win::SendMessage(m_nav, kTabsSet, 0, reinterpret_cast<LPARAM>(&names));
    // New names leave the strip's selected index as it was, so the active page, whose index may
    // have shifted, is marked again.
    if (m_active >= 0) SelectNavigation(m_active);
}

void CPropertySheet::SelectNavigation(int index) {
    if (m_nav) ::win::SendMessage(m_nav, kTabsSelect, static_cast<WPARAM>(index), 0);
}

BOOL CPropertySheet::OnInitDialog() {
    // The page area holds the largest page.
    SIZE page{0, 0};
    for (CPropertyPage* p : m_pages)
        if (const DialogTemplate* t = PageTemplate(p)) {
            const SIZE s = TemplatePixels(t);
            page.cx = std::max(page.cx, s.cx);
            page.cy = std::max(page.cy, s.cy);
        }
    // Three layouts differ in where the page area starts. Tabs push it down by the strip's height,
    // a navigation list pushes it right by the list's width plus a margin, and a wizard does
    // neither.
    const bool wizard = IsWizard();
    const bool tabs = !wizard && m_navWidth <= 0;
    const int left = kMargin + (!wizard && m_navWidth > 0 ? m_navWidth + kMargin : 0);
    const int top = kMargin + (tabs ? kTabHeight : 0);
    m_pageArea = RECT{left, top, left + page.cx, top + page.cy};
    std::vector<std::pair<UINT, const char*>> buttons;
    if (wizard) {
        buttons = {{ID_WIZBACK, "< &Back"}, {ID_WIZNEXT, "&Next >"}, {ID_WIZFINISH, "Finish"}, {IDCANCEL, "Cancel"}};
    } else {
        buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({ID_APPLY_NOW, "&Apply"});
    }
    if (m_psh.dwFlags & PSH_HASHELP) buttons.push_back({IDHELP, "Help"});
    const int visibleButtons = static_cast<int>(buttons.size()) - (wizard ? 1 : 0);  // Next and Finish share a place
    // The width fits the wider of page area and button row. OK, Cancel and Apply need 3 * 81 + 7 =
    // 250 pixels.
    const int clientW = std::max<int>(m_pageArea.right + kMargin, visibleButtons * (kButtonWidth + kButtonGap) + kMargin);
    const int clientH = m_pageArea.bottom + kMargin + kButtonHeight + kMargin;
    RECT wr, cr;
    GetWindowRect(&wr);
    GetClientRect(&cr);
    // The difference between window and client size is the frame and caption; adding it to the
    // wanted client size gives the outer size.
    SetWindowPos(nullptr, 0, 0, (wr.right - wr.left) - cr.right + clientW, (wr.bottom - wr.top) - cr.bottom + clientH,
                 SWP_NOMOVE | SWP_NOZORDER);
    // Places the row so that its last button ends one margin from the right edge. At a client
    // width of 250 with three buttons, x starts at 6 and the last button ends at 243.
    int x = clientW - kMargin - visibleButtons * (kButtonWidth + kButtonGap) + kButtonGap;
    const int y = clientH - kMargin - kButtonHeight;
    for (const auto& [id, text] : buttons) {
        const bool finish = id == ID_WIZFINISH;
        // Steps back one place, so that Finish covers Next and Cancel still lands directly after
        // the pair.
        if (finish) x -= kButtonWidth + kButtonGap;  // over Next
        const DWORD style = WS_CHILD | WS_TABSTOP | (finish ? 0 : WS_VISIBLE) |
                            ((id == IDOK || id == ID_WIZNEXT) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        CreateWindowEx(0, "BUTTON", text, style, x, y, kButtonWidth, kButtonHeight, m_hWnd,
                       reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
        x += kButtonWidth + kButtonGap;
    }
    if (HWND apply = ::win::GetDlgItem(m_hWnd, static_cast<int>(ID_APPLY_NOW))) ::win::EnableWindow(apply, FALSE);
    SetDefID(wizard ? ID_WIZNEXT : IDOK);
    // The navigation has to exist before the first Activate, which marks the page in it.
    if (!wizard) CreateNavigation();
    CenterWindow();
    Activate(std::clamp(m_start, 0, GetPageCount() - 1));
    if (wizard) SetWizardButtons(PSWIZB_NEXT | (m_active > 0 ? PSWIZB_BACK : 0));
    return CDialog::OnInitDialog();
}

// Switches pages in a fixed order: the current page agrees to leave, the new one is created if
// needed and agrees to be shown, and only then do the windows and m_active change. Asking for the
// page already active succeeds without calling its hooks.
bool CPropertySheet::Activate(int index) {
    CPropertyPage* next = GetPage(index);
    if (!next || index == m_active) return next != nullptr;
    CPropertyPage* cur = GetActivePage();
    if (cur && !cur->OnKillActive()) {
        // A click has already moved the highlight, so it is set back to the page that stays.
        SelectNavigation(m_active);
        return false;
    }
    if (!next->m_hWnd) {
        const DialogTemplate* t = PageTemplate(next);
        if (!t) return false;
        DialogTemplate child = *t;
        // The template may describe a framed popup; as a page it must be a plain child. WS_VISIBLE
        // goes too, so the page stays hidden until OnSetActive has accepted.
        child.style = (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE | WS_THICKFRAME)) | WS_CHILD;
        child.x = 0;
        child.y = 0;
        ChildTemplates().push_back(child);
        next->m_pSheet = this;
        if (!next->CreateIndirect(&ChildTemplates().back(), this)) return false;
        ChildTemplates().pop_back();
        ::win::MoveWindow(next->m_hWnd, m_pageArea.left, m_pageArea.top, m_pageArea.right - m_pageArea.left,
                          m_pageArea.bottom - m_pageArea.top, TRUE);
        // Tells the default OnSetActive to skip one UpdateData, since OnInitDialog has just filled
        // the controls.
        next->m_bFirstActive = true;
    }
    if (!next->OnSetActive()) {
        // Refused: the current page stays.
        if (cur) cur->OnSetActive();
        SelectNavigation(m_active);
        return false;
    }
    next->ShowWindow(SW_SHOW);
    if (cur && cur != next && cur->m_hWnd) cur->ShowWindow(SW_HIDE);
    m_active = index;
    SelectNavigation(index);
    return true;
}

// The active page hands over its data first, then each page is applied in order. Pages without a
// window were never opened and are skipped. The first refusal stops the run and brings that page
// forward, while pages applied before it stay applied.
bool CPropertySheet::ApplyAll() {
    CPropertyPage* cur = GetActivePage();
    if (cur && !cur->OnKillActive()) return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* p = GetPage(i);
        if (!p->m_hWnd) continue;
        if (!p->OnApply()) {
            if (i != m_active) Activate(i);
            return false;
        }
    }
    if (HWND apply = ::win::GetDlgItem(m_hWnd, static_cast<int>(ID_APPLY_NOW))) ::win::EnableWindow(apply, FALSE);
    return true;
}

void CPropertySheet::OnOK() {
    if (ApplyAll()) EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
    CPropertyPage* cur = GetActivePage();
    // Only the active page may veto the cancel; after that every created page gets OnReset.
    if (cur && !cur->OnQueryCancel()) return;
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd) p->OnReset();
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnApplyNow() {
    // ApplyAll took the active page through OnKillActive although it stays on show, so it is
    // activated again, by default refreshing its controls.
    if (ApplyAll() && GetActivePage()) GetActivePage()->OnSetActive();
}

void CPropertySheet::EndDialog(int result) { CDialog::EndDialog(result); }

// Finish runs OnKillActive before OnWizardFinish, so the page's members are up to date there. Next
// and Back call their hook first and reach OnKillActive only through Activate, so those hooks run
// before the controls are read.
void CPropertySheet::OnWizardButton(UINT id) {
    CPropertyPage* cur = GetActivePage();
    if (!cur) return;
    if (id == ID_WIZFINISH) {
        if (cur->OnKillActive() && cur->OnWizardFinish()) EndDialog(ID_WIZFINISH);
        return;
    }
    const LRESULT r = id == ID_WIZNEXT ? cur->OnWizardNext() : cur->OnWizardBack();
    if (r == -1) return;
    // Back on the first page gives -1 and Next on the last gives the page count; the range check
    // at the end ignores both. A template id that matches no page also leaves -1.
    int target = m_active + (id == ID_WIZNEXT ? 1 : -1);
    if (r != 0) {
        target = -1;
        for (int i = 0; i < GetPageCount(); ++i)
            if (GetPage(i)->TemplateId() == static_cast<UINT>(r)) target = i;
    }
    if (target >= 0 && target < GetPageCount()) Activate(target);
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
    if (!m_hWnd) return;
    auto item = [&](UINT id) { return ::win::GetDlgItem(m_hWnd, static_cast<int>(id)); };
    if (HWND back = item(ID_WIZBACK)) ::win::EnableWindow(back, (flags & PSWIZB_BACK) != 0);
    HWND next = item(ID_WIZNEXT), finish = item(ID_WIZFINISH);
    // Either finish flag swaps Next for Finish, but only PSWIZB_FINISH enables it. PSWIZB_BACK |
    // PSWIZB_DISABLEDFINISH (0x9) gives an enabled Back and a visible, greyed Finish.
    const bool fin = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    if (next) {
        ::win::ShowWindow(next, fin ? SW_HIDE : SW_SHOW);
        ::win::EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
    }
    if (finish) {
        ::win::ShowWindow(finish, fin ? SW_SHOW : SW_HIDE);
        ::win::EnableWindow(finish, (flags & PSWIZB_FINISH) != 0);
        if (!m_finishText.empty()) ::win::SetWindowText(finish, m_finishText.c_str());
    }
    SetDefID(fin ? ID_WIZFINISH : ID_WIZNEXT);
}

void CPropertySheet::SetFinishText(LPCSTR text) {
    m_finishText = text ? text : "";
    // Passing only PSWIZB_FINISH also disables Back and hides Next. Before the window exists the
    // text is merely kept for a later call.
    SetWizardButtons(PSWIZB_FINISH);
}

BOOL CPropertySheet::PressButton(int button) {
    // Indexed by the PSBTN_ values 0 to 6, so the order must match them: PSBTN_APPLYNOW is 4 and
    // picks ID_APPLY_NOW.
    static const UINT ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
    if (!m_hWnd || button < 0 || button > PSBTN_HELP) return FALSE;
    const UINT id = ids[button];
    HWND b = ::win::GetDlgItem(m_hWnd, static_cast<int>(id));
    // OK and Cancel are posted even without such a button, for instance OK in a wizard; other
    // missing buttons fail.
    if (!b && id != IDOK && id != IDCANCEL) return FALSE;
    return PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(b));
}

BOOL CPropertySheet::OnCommand(WPARAM wp, LPARAM lp) {
    const UINT id = LOWORD(wp), code = HIWORD(wp);
    // Handles the list box, which reports by WM_COMMAND; the tab strip reports by WM_NOTIFY.
    // Setting the selection back is harmless, as LB_SETCURSEL sends no LBN_SELCHANGE.
    if (m_nav && reinterpret_cast<HWND>(lp) == m_nav) {
        if (code == LBN_SELCHANGE) {
            const int sel = static_cast<int>(::win::SendMessage(m_nav, LB_GETCURSEL, 0, 0));
            if (!Activate(sel)) SelectNavigation(m_active);
        }
        return TRUE;
    }
    // The program's own map first (it may take OK or Cancel).
    if (CDialog::OnCommand(wp, lp)) return TRUE;
    switch (id) {
    case ID_APPLY_NOW: OnApplyNow(); return TRUE;
    case ID_WIZBACK:
    case ID_WIZNEXT:
    case ID_WIZFINISH: OnWizardButton(id); return TRUE;
    case IDHELP:
        if (CPropertyPage* p = GetActivePage()) p->SendMessage(WM_COMMAND, MAKEWPARAM(IDHELP, 0), 0);
        return TRUE;
    default: return FALSE;
    }
}

BOOL CPropertySheet::OnNotify(WPARAM wp, LPARAM lp, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    if (hdr && m_nav && hdr->hwndFrom == m_nav) {
        // TCN_SELCHANGING gets the same zero result, which lets the strip go on; a page's refusal
        // is found out here and the highlight put back.
        if (hdr->code == TCN_SELCHANGE) {
            const int sel = static_cast<int>(AllTabs()[m_nav].sel);
            if (!Activate(sel)) SelectNavigation(m_active);
        }
        *result = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wp, lp, result);
}

// ---- CBCGPPropertySheet ----

IMPLEMENT_DYNAMIC(CBCGPPropertySheet, CPropertySheet)

CBCGPPropertySheet::~CBCGPPropertySheet() {
    if (m_icons) DeleteObject(m_icons);
}

void CBCGPPropertySheet::SetLook(CBCGPPropSheetLook look, int navControlWidth) {
    m_look = look;
    // A width above 0 is what switches layout and navigation to the list. A list gets at least 40
    // pixels, so a request for 20 yields 40. The page area is computed in OnInitDialog, so choose
    // the look before opening the sheet.
    m_navWidth = look == PropSheetLook_Tabs ? 0 : std::max(40, navControlWidth);
}

BOOL CBCGPPropertySheet::SetIconsList(UINT bitmapId, int cx, COLORREF) {
    HBITMAP b = LoadBitmap(m_hInstance, MAKEINTRESOURCE(bitmapId));
    if (!b || cx <= 0) return FALSE;
    // The sheet owns the strip; the previous one is released only once its replacement has loaded.
    if (m_icons) DeleteObject(m_icons);
    m_icons = b;
    SIZE s;
    GetBitmapSize(b, &s);
    m_iconWidth = cx;
    // Whole icons only: a strip 100 pixels wide with cx 16 counts 6.
    m_iconCount = s.cx / cx;
    return TRUE;
}

void CBCGPPropertySheet::CreateNavigation() {
    if (m_navWidth <= 0 || IsWizard()) {
        CPropertySheet::CreateNavigation();
        return;
    }
    if (!m_nav)
        m_nav = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY, kMargin,
                               kMargin, m_navWidth, m_pageArea.bottom - m_pageArea.top, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDC_TAB_CONTROL)), nullptr, nullptr);
    ::win::SendMessage(m_nav, LB_RESETCONTENT, 0, 0);
    // Names are added in page order to a list without LBS_SORT, so a list index is also a page
    // index, which OnCommand and SelectNavigation rely on.
    for (CPropertyPage* p : m_pages)
        ::win::SendMessage(m_nav, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p->GetCaption().GetString()));
    if (m_active >= 0) SelectNavigation(m_active);
}

void CBCGPPropertySheet::SelectNavigation(int index) {
    if (m_navWidth <= 0 || IsWizard()) {
        CPropertySheet::SelectNavigation(index);
        return;
    }
    if (m_nav) ::win::SendMessage(m_nav, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

}  // namespace win
