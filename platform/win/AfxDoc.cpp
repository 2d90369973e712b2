/*
 * Implements the document/view side of the window classes: a template creates a document, its
 * frame and its view, and the document loads, saves and tells its views when it changes. The
 * creation context carries the document from the template through the frame to the view, which
 * joins the document's view list while its window is being created. Commands go from the frame to
 * its active view, then to the document and the template, and after that to the frame and the
 * application. Printing and print preview share one page loop, and preview shows the page images
 * which that loop leaves behind. Scrolling, command-line handling and the status bar build on the
 * same pieces.
 */
#include "platform/win/AfxDoc.h"

#include <algorithm>

#include "platform/core/CFile.h"
#include "platform/core/Resources.h"
#include "platform/win/Gdi.h"
#include "platform/win/Print.h"

namespace win {

namespace {

// A command's prompt: its string up to the line break.
std::string PromptOf(UINT id) {
    // A string such as "Create a document\nNew" gives "Create a document". Only the idle message
    // has a fallback text, so another id without a string yields an empty prompt.
    std::string s = ::win::LoadString(AfxGetResourceHandle(), id);
    if (s.empty() && id == AFX_IDS_IDLEMESSAGE) s = "Ready";
    if (auto nl = s.find('\n'); nl != std::string::npos) s.resize(nl);
    return s;
}

}  // namespace

// ---- CDocument ----

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() = default;
// The template is told first, so that it does not keep a pointer to a deleted document. A template
// that is itself being destroyed clears m_pDocTemplate beforehand to avoid this call.
CDocument::~CDocument() {
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// Drops the contents without asking; the caller must have run SaveModified already, as
// CSingleDocTemplate::OpenDocumentFile does for a document it reuses.
BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Loads through Serialize, the same method that OnSaveDocument uses for storing. The path is not
// recorded here: the caller does that with SetPathName once the load has succeeded.
BOOL CDocument::OnOpenDocument(LPCSTR path) {
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead)) {
        AfxMessageBox((std::string("Cannot open the document ") + (path ? path : "") + ".").c_str(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The old contents go only after the file has opened, so a wrong path leaves the current
    // document as it was.
    DeleteContents();
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        // Closing inside the try block lets an error from the archive's last step take the same
        // failure path as one from Serialize.
        ar.Close();
    } catch (const std::exception& e) {
        // A damaged file leaves an empty document, never a half-read one.
        DeleteContents();
        AfxMessageBox((std::string("The document could not be read: ") + e.what()).c_str(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Serialize may have gone through setters that mark the document as changed, so the flag is
    // cleared after loading, not before.
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR path) {
    CFile file;
    if (!path || !file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        AfxMessageBox((std::string("Cannot save the document ") + (path ? path : "") + ".").c_str(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        ar.Close();
        // The file is closed explicitly within the try block, so that a failure while closing
        // counts as a failed save and the modified flag stays set.
        file.Close();
    } catch (const std::exception& e) {
        // The archive has already been destroyed by stack unwinding at this point, so nothing
        // writes to the file any more. Abort closes it without throwing, which matters inside a
        // handler.
        file.Abort();
        AfxMessageBox((std::string("The document could not be saved: ") + e.what()).c_str(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument() {
    // Destroying a frame destroys its view, and the view's destructor takes itself out of m_views.
    // The loop therefore walks a copy; iterating over the member itself would use invalidated
    // iterators.
    std::vector<CView*> views = m_views;
    for (CView* v : views)
        if (CFrameWnd* f = v->GetParentFrame()) f->DestroyWindow();
    DeleteContents();
    // This must stay the last statement, since no member may be touched afterwards. The destructor
    // also detaches the document from its template.
    if (m_bAutoDelete) delete this;
}

// The base holds no data. An override is called for a new document, before a load, after a failed
// load and on closing, so it must cope with contents that are already empty.
void CDocument::DeleteContents() {}
void CDocument::Serialize(CArchive&) {}

// TRUE means the caller may go on and discard the contents, either because nothing changed, the
// save succeeded or the user chose No. FALSE means it must stop, which covers Cancel and a failed
// save.
BOOL CDocument::SaveModified() {
    if (!IsModified()) return TRUE;
    const std::string name = m_strTitle.IsEmpty() ? std::string("Untitled") : std::string(m_strTitle.GetString());
    switch (AfxMessageBox(("Save changes to " + name + "?").c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return m_strPathName.IsEmpty() ? FALSE : OnSaveDocument(m_strPathName.GetString());
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

void CDocument::SetTitle(LPCSTR title) {
    m_strTitle = CString(title);
    for (CView* v : m_views)
        if (CFrameWnd* f = v->GetParentFrame()) {
            std::string app = AfxGetApp() ? AfxGetApp()->m_appName : "";
            if (CDocTemplate* t = m_pDocTemplate) {
                std::string s = ::win::LoadString(AfxGetResourceHandle(), t->m_nIDResource);
                if (auto nl = s.find('\n'); nl != std::string::npos) s.resize(nl);
                if (!s.empty()) app = s;
            }
            f->SetWindowText((m_strTitle.GetString() + std::string(" - ") + app).c_str());
        }
}

// Records the full path but titles the document with its last component: both "C:\docs\a.txt" and
// "/docs/a.txt" give "a.txt". A null path gives an empty title.
void CDocument::SetPathName(LPCSTR path, BOOL addToMRU) {
    m_strPathName = CString(path);
    if (addToMRU && AfxGetApp()) AfxGetApp()->AddToRecentFileList(path);
    std::string p = path ? path : "";
    if (auto s = p.find_last_of("/\\"); s != std::string::npos) p = p.substr(s + 1);
    SetTitle(p.c_str());
}

// The sender is skipped because it is expected to have shown its own change already; a null sender
// reaches the whole list. The loop runs over m_views directly, so OnUpdate must not add or remove
// views.
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    for (CView* v : m_views)
        if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

// Sets both directions of the link, the list entry and the view's back pointer. A second call with
// the same view does nothing, so a view is not notified twice.
void CDocument::AddView(CView* view) {
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

// Clears the back pointer too, which keeps the view's destructor from calling here again after an
// explicit removal.
void CDocument::RemoveView(CView* view) {
    std::erase(m_views, view);
    view->m_pDocument = nullptr;
}

// A POSITION here is no pointer but the view's index plus one, so that index 0 differs from null,
// which marks the end of the walk.
POSITION CDocument::GetFirstViewPosition() const {
    return m_views.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<std::intptr_t>(1));
}

// With two views, position 1 returns m_views[0] and moves on to 2; position 2 returns m_views[1]
// and becomes null. Because positions are indexes, removing a view during a walk shifts those
// behind it.
CView* CDocument::GetNextView(POSITION& pos) const {
    // A null position becomes the largest size_t through unsigned wrap-around and fails the range
    // check below. Callers may thus pass the result of GetFirstViewPosition straight on and get
    // null for a document without views.
    const auto i = static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(pos)) - 1;
    if (i >= m_views.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i + 1 < m_views.size() ? reinterpret_cast<POSITION>(static_cast<std::intptr_t>(i + 2)) : nullptr;
    return m_views[i];
}

// The document's own handlers come first, so a document class can override what its template would
// handle.
BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
    if (CCmdTarget::OnCmdMsg(id, code, extra, info)) return TRUE;
    return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(id, code, extra, info) : FALSE;
}

// ---- CPrintInfo ----

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)) {
    // 0xFFFF as the last page means that no page count was given; CView::OnPrepareDC tests for
    // this value and stops after page 1.
    SetMinPage(1);
    SetMaxPage(0xFFFF);
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
}
// Owns both the dialog object and the device context in it. Code that attaches the context to a
// CDC must detach it before this runs, or it would be deleted twice.
CPrintInfo::~CPrintInfo() {
    if (m_pPD && m_pPD->m_pd.hDC) DeleteDC(m_pPD->m_pd.hDC);
    delete m_pPD;
}

// ---- CView ----

IMPLEMENT_DYNAMIC(CView, CWnd)
BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_PAINT()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

CView::CView() = default;
// The document must still exist here, because it is called to drop the view from its list.
// OnCloseDocument keeps to this by destroying the frames before deleting itself.
CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) {
        // The base fills in its defaults first; the class name is replaced afterwards so that its
        // choice does not win. A class already named by a derived view is left alone.
        CWnd::PreCreateWindow(cs);
        cs.lpszClass = "AfxFrameOrView";
    }
    return TRUE;
}

// Views made by a template belong to their frame: gone with their window.
void CView::PostNcDestroy() { delete this; }

// The creation parameter is cast unchecked, so whoever creates a view may pass only a
// CCreateContext or null. Joining the document here means that a derived OnCreate which calls this
// first can already use the document.
int CView::OnCreate(LPCREATESTRUCT cs) {
    if (cs && cs->lpCreateParams) {
        auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
        if (context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    }
    return static_cast<int>(Default());
}

void CView::OnDestroy() {
    // The preview holds a pointer to this view and touches it while closing, so it has to go while
    // the view still exists.
    if (m_pPreview) m_pPreview->Close();
    // The frame sends commands and activation through m_pViewActive; left set, it would point at a
    // deleted view after PostNcDestroy.
    if (CFrameWnd* f = GetParentFrame(); f && f->m_pViewActive == this) f->m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

// Starts at the parent window and climbs until it meets a CFrameWnd, so a view nested in other
// child windows still finds its frame. Returns null if there is none.
CFrameWnd* CView::GetParentFrame() const {
    for (HWND h = ::win::GetParent(m_hWnd); h; h = ::win::GetParent(h))
        if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h))) return f;
    return nullptr;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    // One page unless the view says how many.
    if (info && dc) info->m_bContinuePrinting = info->GetMaxPage() != 0xFFFF || info->m_nCurPage == 1;
}
// An override that knows its page count must set it in info before calling DoPreparePrinting,
// which copies the range into the print dialog.
BOOL CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
// Paper and screen share OnDraw; an override can add headers or choose what to draw from info's
// current page.
void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}
void CView::OnActivateView(BOOL activate, CView*, CView*) {
    if (activate && m_hWnd) SetFocus();
}

// OnPrepareDC must run before OnDraw, since it sets the mapping mode and scroll offset in which
// OnDraw's coordinates are meant.
void CView::OnPaint() {
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
    if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    return m_pDocument ? m_pDocument->OnCmdMsg(id, code, extra, info) : FALSE;
}

// Puts a device context into info in one of three ways: a preview context, the default printer
// without a dialog, or the user's choice in the dialog. FALSE means cancelled or no context, and
// RunPrintLoop then ends before starting a job.
BOOL CView::DoPreparePrinting(CPrintInfo* info) {
    CPrintDialog& pd = *info->m_pPD;
    pd.m_pd.nFromPage = static_cast<WORD>(info->GetMinPage());
    pd.m_pd.nToPage = static_cast<WORD>(info->GetMaxPage());
    if (info->m_bPreview) {
        pd.m_pd.hDC = CreatePreviewDC();
    } else if (info->m_bDirect) {
        // CreatePrinterDC steps in only if the dialog object cannot deliver the defaults.
        if (!pd.GetDefaults()) pd.m_pd.hDC = CreatePrinterDC();
    } else if (pd.DoModal() != IDOK) {
        return FALSE;
    }
    return pd.m_pd.hDC != nullptr;
}

// Runs a whole job for printing, direct printing and preview alike: prepare, begin, the page loop,
// then finish or abort. Once OnBeginPrinting has been called, OnEndPrinting follows whether or not
// the job succeeds, so views can free there what they allocated at the start.
BOOL CView::RunPrintLoop(BOOL direct, BOOL preview) {
    CPrintInfo info;
    info.m_bDirect = direct;
    info.m_bPreview = preview;
    if (!OnPreparePrinting(&info)) return FALSE;
    HDC h = info.m_pPD->m_pd.hDC;
    if (!h) return FALSE;
    CDC dc;
    dc.Attach(h);
    std::string title = m_pDocument ? std::string(m_pDocument->GetTitle().GetString()) : std::string();
    // The document info below stores a pointer into this string, so the string must live until
    // StartDoc has returned.
    if (title.empty()) title = "Untitled";
    DOCINFO di;
    di.lpszDocName = title.c_str();
    OnBeginPrinting(&dc, &info);
    bool ok = ::win::StartDoc(h, &di) > 0;
    // The pages printed are the overlap of the view's range and the user's. With a view range of 1
    // to 10 and a dialog choice of 3 to 5, the loop runs over pages 3, 4 and 5.
    const UINT last = std::min<UINT>(info.GetMaxPage(), info.m_pPD->m_pd.nToPage);
    for (UINT page = std::max<UINT>(info.GetMinPage(), info.m_pPD->m_pd.nFromPage); ok && page <= last; ++page) {
        info.m_nCurPage = page;
        // Called before the page is started, so a view can clear m_bContinuePrinting without an
        // empty sheet coming out. Leaving the loop this way keeps ok set, and the job ends
        // normally with the pages done so far.
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting) break;
        if (::win::StartPage(h) <= 0) {
            ok = false;
            break;
        }
        // The drawing area in logical units of the page's mapping.
        POINT corners[2] = {{0, 0}, {::win::GetDeviceCaps(h, HORZRES), ::win::GetDeviceCaps(h, VERTRES)}};
        ::win::DPtoLP(h, corners, 2);
        // Computed after OnPrepareDC, because the conversion to logical units depends on the
        // mapping set there.
        info.m_rectDraw.SetRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
        OnPrint(&dc, &info);
        if (::win::EndPage(h) <= 0) ok = false;
        // The next page starts from a fresh mapping.
        ::win::SetMapMode(h, MM_TEXT);
        ::win::SetWindowOrgEx(h, 0, 0, nullptr);
        ::win::SetViewportOrgEx(h, 0, 0, nullptr);
    }
    // EndDoc may write the job to a file, so the counter is read before it. A different value
    // afterwards shows that this job produced one.
    const int before = PrintFilesWritten();
    if (ok)
        ok = ::win::EndDoc(h) > 0;
    else
        ::win::AbortDoc(h);
    OnEndPrinting(&dc, &info);
    // The CPrintInfo destructor deletes the device context; the CDC must let go of it first, as it
    // is destroyed earlier.
    dc.Detach();
    // A job printed into a file says where the file is.
    if (ok && !preview && PrintFilesWritten() != before)
        if (CFrameWnd* frame = GetParentFrame()) frame->SetMessageText(("Printed to " + LastPrintFile()).c_str());
    // Copied into the view because the list of last printed pages is not tied to this view.
    // OnFilePrintPreview hands the copy on to the preview window.
    if (ok && preview) m_preview = LastPrintedPages();
    return ok ? TRUE : FALSE;
}

void CView::OnFilePrint() { RunPrintLoop(FALSE, FALSE); }
void CView::OnFilePrintDirect() { RunPrintLoop(TRUE, FALSE); }
void CView::OnFilePrintPreview() {
    if (!RunPrintLoop(FALSE, TRUE) || m_preview.empty()) return;
    CFrameWnd* frame = GetParentFrame();
    if (!frame) return;
    // A view has at most one preview: an open one is closed first, which also brings back the bars
    // it had hidden before the new one looks for visible bars.
    if (m_pPreview) m_pPreview->Close();
    auto* preview = new CPreviewView(this, m_preview);
    if (!preview->Create(frame)) delete preview;
}

// ---- CPreviewView ----

namespace {

// Height of the button strip above the page: buttons 22 high with 4 above and 4 below.
constexpr int kPreviewBar = 30;

void EnsurePreviewClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc;
    wc.lpszClassName = "AfxPreview";
    wc.lpfnWndProc = DefWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

}  // namespace

CPreviewView::CPreviewView(CView* view, std::vector<PrintedPage> pages) : m_pPrintView(view), m_pages(std::move(pages)) {}

// Covers the frame's free area with the preview. If the window cannot be created, the hidden tool
// bars come back and the caller deletes the object; the view is linked and hidden only after
// success.
BOOL CPreviewView::Create(CFrameWnd* frame) {
    EnsurePreviewClass();
    m_frame = frame;
    // The tool bars and the view make room; the status bar stays.
    for (CControlBar* bar : frame->m_bars)
        if (dynamic_cast<CToolBar*>(bar) && bar->m_hWnd && bar->IsWindowVisible()) {
            // Only bars that are visible now are remembered, so a bar the user had turned off
            // stays off after the preview closes.
            m_hiddenBars.push_back(bar);
            bar->ShowWindow(SW_HIDE);
        }
    // The layout must run after hiding the bars and before asking for the free area, or the
    // preview would leave their space empty.
    frame->RecalcLayout();
    const CRect area = frame->GetFreeClientRect();
    if (!CWnd::CreateEx(0, "AfxPreview", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, area.left, area.top,
                        area.Width(), area.Height(), frame->m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDW_PREVIEW)))) {
        for (CControlBar* bar : m_hiddenBars) bar->ShowWindow(SW_SHOWNA);
        frame->RecalcLayout();
        return FALSE;
    }
    m_pPrintView->ShowWindow(SW_HIDE);
    m_pPrintView->m_pPreview = this;
    struct {
        const char* text;
        UINT id;
    } buttons[] = {{"&Print...", AFX_ID_PREVIEW_PRINT},
                   {"&Next Page", AFX_ID_PREVIEW_NEXT},
                   {"Pre&v Page", AFX_ID_PREVIEW_PREV},
                   {"&Close", AFX_ID_PREVIEW_CLOSE}};
    // Buttons are 76 wide with a step of 80, which puts them at x = 4, 84, 164 and 244. Their ids
    // come back in WM_COMMAND to WindowProc.
    int x = 4;
    for (const auto& b : buttons) {
        CreateWindowEx(0, "BUTTON", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 4, 76, 22, m_hWnd,
                       reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(b.id)), nullptr, nullptr);
        x += 80;
    }
    UpdateButtons();
    // Without the focus, the paging keys and Escape would not reach this window.
    SetFocus();
    return TRUE;
}

void CPreviewView::SetCurrentPage(int page) {
    // Keeps the index in range, so the key and button handlers may simply pass m_page plus or
    // minus one. The inner max keeps the upper bound at 0 when there are no pages, as clamp needs
    // an ordered range.
    page = std::clamp(page, 0, std::max(0, GetPageCount() - 1));
    if (page == m_page) return;
    m_page = page;
    UpdateButtons();
    Invalidate();
}

// Matches the buttons and the status text to m_page. Pages count from 0 inside and from 1 in the
// text, so index 0 of 3 reads "Page 1 of 3" with Prev disabled.
void CPreviewView::UpdateButtons() {
    ::win::EnableWindow(::win::GetDlgItem(m_hWnd, static_cast<int>(AFX_ID_PREVIEW_NEXT)), m_page + 1 < GetPageCount());
    ::win::EnableWindow(::win::GetDlgItem(m_hWnd, static_cast<int>(AFX_ID_PREVIEW_PREV)), m_page > 0);
    if (m_frame) {
        CString text;
        text.Format("Page %d of %d", m_page + 1, GetPageCount());
        m_frame->SetMessageText(text);
    }
}

CRect CPreviewView::PageRect() const {
    CRect client;
    GetClientRect(&client);
    if (m_pages.empty()) return CRect();
    const PrintedPage& p = m_pages[static_cast<std::size_t>(m_page)];
    const int availH = std::max(1, client.Height() - kPreviewBar - 16);
    const int availW = std::max(1, client.Width() - 16);
    // Fit inside, keeping the page's proportions.
    int h = availH, w = p.height > 0 ? static_cast<int>(static_cast<long long>(h) * p.width / p.height) : availW;
    // Full height is tried first. For a client area of 632 by 846 there is room for 616 by 800; a
    // page of 850 by 1100 would need width 618, so width becomes 616 and height 797. Centred below
    // the strip, it starts at (8, 39).
    if (w > availW) {
        w = availW;
        h = p.width > 0 ? static_cast<int>(static_cast<long long>(w) * p.height / p.width) : availH;
    }
    const int left = (client.Width() - w) / 2, top = kPreviewBar + 8 + (availH - h) / 2;
    return CRect(left, top, left + w, top + h);
}

void CPreviewView::Paint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(0, 0, client.Width(), kPreviewBar, GetSysColor(COLOR_BTNFACE));
    dc.FillSolidRect(0, kPreviewBar, client.Width(), client.Height() - kPreviewBar, RGB(128, 128, 128));
    if (m_pages.empty()) return;
    const PrintedPage& p = m_pages[static_cast<std::size_t>(m_page)];
    const CRect r = PageRect();
    dc.FillSolidRect(r.left + 3, r.top + 3, r.Width(), r.Height(), RGB(0, 0, 0));  // shadow
    // The pixel loop below indexes width times height entries, so an image with fewer pixels or an
    // empty size must not get that far.
    if (p.width <= 0 || p.height <= 0 || p.pixels.size() < static_cast<std::size_t>(p.width) * p.height) return;
    // The page image as a top-down 32-bit DIB, stretched into place.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(p.width) * p.height * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(p.width) * p.height; ++i) {
        const COLORREF c = p.pixels[i];
        // A 32-bit DIB stores blue, green, red and one spare byte, while COLORREF has red lowest,
        // hence the swap. Four bytes per pixel also keep the rows aligned without padding.
        bits[i * 4] = GetBValue(c);
        bits[i * 4 + 1] = GetGValue(c);
        bits[i * 4 + 2] = GetRValue(c);
    }
    BITMAPINFO info{};
    info.bmiHeader.biWidth = p.width;
    // The negative height marks the rows as running from top to bottom, as in pixels; a positive
    // one would show the page upside down.
    info.bmiHeader.biHeight = -p.height;
    info.bmiHeader.biBitCount = 32;
    HBITMAP image = CreateDIBitmap(dc.m_hDC, &info.bmiHeader, CBM_INIT, bits.data(), &info, DIB_RGB_COLORS);
    if (!image) return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    HGDIOBJ old = ::win::SelectObject(mem.m_hDC, image);
    ::win::SetStretchBltMode(dc.m_hDC, HALFTONE);
    ::win::StretchBlt(dc.m_hDC, r.left, r.top, r.Width(), r.Height(), mem.m_hDC, 0, 0, p.width, p.height, SRCCOPY);
    ::win::SelectObject(mem.m_hDC, old);
    // A bitmap cannot be deleted while selected into a device context, so the old one is selected
    // back first.
    DeleteObject(image);
}

// Only starts the destruction; restoring the view and the bars happens under WM_DESTROY, so it
// also works when the frame takes the window down.
void CPreviewView::Close() {
    if (m_hWnd) DestroyWindow();
}

LRESULT CPreviewView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    // Reports the background as erased, because Paint covers the whole client area itself and a
    // separate erase would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) Close();
        else if (wParam == VK_NEXT || wParam == VK_RIGHT) SetCurrentPage(m_page + 1);
        else if (wParam == VK_PRIOR || wParam == VK_LEFT) SetCurrentPage(m_page - 1);
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case AFX_ID_PREVIEW_NEXT: SetCurrentPage(m_page + 1); return 0;
        case AFX_ID_PREVIEW_PREV: SetCurrentPage(m_page - 1); return 0;
        case AFX_ID_PREVIEW_CLOSE: Close(); return 0;
        case AFX_ID_PREVIEW_PRINT: {
            // Close destroys this window, so the frame is copied first and no member is read
            // afterwards. The print command is posted rather than sent, so it runs only after this
            // handler has returned.
            CFrameWnd* frame = m_frame;
            Close();
            if (frame) frame->PostMessage(WM_COMMAND, ID_FILE_PRINT);
            return 0;
        }
        default: break;
        }
        break;
    case WM_DESTROY:
        // The view is restored only if it still points at this preview, and shown only if its
        // window exists, since the preview may be closing because the view is.
        if (m_pPrintView && m_pPrintView->m_pPreview == this) {
            m_pPrintView->m_pPreview = nullptr;
            if (m_pPrintView->m_hWnd) m_pPrintView->ShowWindow(SW_SHOW);
        }
        if (m_frame && m_frame->m_hWnd) {
            // The hidden bars were stored as plain pointers and may have gone since. Looking each
            // one up in the frame's list compares only the addresses; a bar no longer listed is
            // not dereferenced.
            for (CControlBar* bar : m_hiddenBars)
                if (std::find(m_frame->m_bars.begin(), m_frame->m_bars.end(), bar) != m_frame->m_bars.end() && bar->m_hWnd)
                    bar->ShowWindow(SW_SHOWNA);
            m_frame->RecalcLayout();
            m_frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
            if (m_pPrintView && m_pPrintView->m_hWnd) m_pPrintView->SetFocus();
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- CScrollView ----

IMPLEMENT_DYNAMIC(CScrollView, CView)
BEGIN_MESSAGE_MAP(CScrollView, CView)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_SIZE()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

// Takes sizes in logical units and keeps them in pixels, since scroll positions and the client
// area are in pixels too. May be called again whenever the size of the drawing changes.
void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line) {
    m_nMapMode = mapMode;
    m_totalLog = total;
    // Sizes in device units through a screen DC in the same mapping.
    HDC dc = ::win::GetDC(m_hWnd);
    ::win::SetMapMode(dc, mapMode);
    POINT p[3] = {{total.cx, total.cy}, {page.cx, page.cy}, {line.cx, line.cy}};
    ::win::LPtoDP(dc, p, 3);
    ::win::ReleaseDC(m_hWnd, dc);
    // In mapping modes whose y axis points up, a positive logical height converts to a negative
    // device value; only the magnitude is wanted.
    m_totalDev = CSize(std::abs(p[0].x), std::abs(p[0].y));
    m_pageDev = CSize(std::abs(p[1].x), std::abs(p[1].y));
    m_lineDev = CSize(std::abs(p[2].x), std::abs(p[2].y));
    // An unspecified line step becomes a hundredth of the total but at least one pixel: a width of
    // 850 gives 8, a width of 50 gives 1.
    if (m_lineDev.cx == 0) m_lineDev.cx = std::max<LONG>(1, m_totalDev.cx / 100);
    if (m_lineDev.cy == 0) m_lineDev.cy = std::max<LONG>(1, m_totalDev.cy / 100);
    UpdateBars();
}

// Brings position and bars into line with the client size. The scroll handlers rely on it for
// clamping: they store an unchecked position and call this before repainting.
void CScrollView::UpdateBars() {
    if (!m_hWnd) return;
    CRect c;
    GetClientRect(&c);
    // An unspecified page step takes the client size the first time a window exists, which is why
    // SetScrollSizes leaves a zero in place.
    if (m_pageDev.cx == 0) m_pageDev.cx = std::max<LONG>(1, c.Width());
    if (m_pageDev.cy == 0) m_pageDev.cy = std::max<LONG>(1, c.Height());
    m_pos.x = std::clamp<LONG>(m_pos.x, 0, std::max<LONG>(0, m_totalDev.cx - c.Width()));
    m_pos.y = std::clamp<LONG>(m_pos.y, 0, std::max<LONG>(0, m_totalDev.cy - c.Height()));
    const bool h = m_totalDev.cx > c.Width(), v = m_totalDev.cy > c.Height();
    ::win::ShowScrollBar(m_hWnd, SB_HORZ, h);
    ::win::ShowScrollBar(m_hWnd, SB_VERT, v);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    // A scroll bar's highest position is nMax - nPage + 1. With a total of 1000 and a client width
    // of 300 that is 999 - 300 + 1 = 700, the same limit as the clamp above.
    si.nMax = m_totalDev.cx - 1;
    si.nPage = static_cast<UINT>(c.Width());
    si.nPos = m_pos.x;
    if (h) ::win::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    si.nMax = m_totalDev.cy - 1;
    si.nPage = static_cast<UINT>(c.Height());
    si.nPos = m_pos.y;
    if (v) ::win::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CScrollView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    ::win::SetMapMode(dc->m_hDC, m_nMapMode);
    // On screen the drawing moves with the scroll position; printed pages
    // start at the drawing's origin.
    if (!info || !dc->IsPrinting()) ::win::SetViewportOrgEx(dc->m_hDC, -m_pos.x, -m_pos.y, nullptr);
    // The base class decides from info whether another page follows, so leaving out this call
    // would break the end of the print loop.
    CView::OnPrepareDC(dc, info);
}

// Converts the pixel position back into the logical units of SetScrollSizes. In modes whose y axis
// points up, y comes out zero or negative.
CPoint CScrollView::GetScrollPosition() const {
    HDC dc = ::win::GetDC(m_hWnd);
    ::win::SetMapMode(dc, m_nMapMode);
    POINT p{m_pos.x, m_pos.y};
    ::win::DPtoLP(dc, &p, 1);
    ::win::ReleaseDC(m_hWnd, dc);
    return CPoint(p);
}

void CScrollView::ScrollToPosition(POINT logical) {
    HDC dc = ::win::GetDC(m_hWnd);
    ::win::SetMapMode(dc, m_nMapMode);
    ::win::LPtoDP(dc, &logical, 1);
    ::win::ReleaseDC(m_hWnd, dc);
    // Where the y axis points up, places further down have negative logical y; the absolute value
    // accepts either sign from the caller. UpdateBars then limits the position to the drawing.
    m_pos = CPoint(logical.x, std::abs(logical.y));
    UpdateBars();
    Invalidate();
}

namespace {
// Turns a scroll code into a new position without checking its range; codes such as the end of a
// scroll leave the position unchanged.
int Scrolled(UINT code, UINT pos, int cur, int line, int page) {
    switch (code) {
    case SB_LINEUP: return cur - line;
    case SB_LINEDOWN: return cur + line;
    case SB_PAGEUP: return cur - page;
    case SB_PAGEDOWN: return cur + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return static_cast<int>(pos);
    case SB_TOP: return 0;
    // Larger than a drawing's extent in practice, so that the clamp in UpdateBars turns it into
    // the last valid position.
    case SB_BOTTOM: return 1 << 30;
    default: return cur;
    }
}
}  // namespace

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar*) {
    m_pos.x = Scrolled(code, pos, m_pos.x, m_lineDev.cx, m_pageDev.cx);
    UpdateBars();
    Invalidate();
}
void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar*) {
    m_pos.y = Scrolled(code, pos, m_pos.y, m_lineDev.cy, m_pageDev.cy);
    UpdateBars();
    Invalidate();
}
BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint) {
    // One wheel notch is 120 and moves three lines. Rolling away from the user gives a positive
    // delta and scrolls up: with 10-pixel lines, a delta of 240 lowers the position by 60.
    m_pos.y -= delta / 120 * 3 * m_lineDev.cy;
    UpdateBars();
    Invalidate();
    return TRUE;
}
void CScrollView::OnSize(UINT, int, int) { UpdateBars(); }

// ---- templates ----

CDocTemplate::CDocTemplate(UINT id, const CRuntimeClass* doc, const CRuntimeClass* frame, const CRuntimeClass* view)
    : m_nIDResource(id), m_pDocClass(doc), m_pFrameClass(frame), m_pViewClass(view) {}

// Makes the object from its runtime class, so the document class must support dynamic creation.
// The result is null if no class is set or it yields something other than a CDocument.
CDocument* CDocTemplate::CreateNewDocument() {
    auto* doc = m_pDocClass ? dynamic_cast<CDocument*>(m_pDocClass->CreateObject()) : nullptr;
    if (doc) doc->m_pDocTemplate = this;
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd*) {
    auto* frame = m_pFrameClass ? dynamic_cast<CFrameWnd*>(m_pFrameClass->CreateObject()) : nullptr;
    if (!frame) return nullptr;
    // Lives on the stack and is valid only during LoadFrame. The frame's OnCreateClient makes the
    // view from it, and the view's OnCreate finds its document there.
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL visible) { frame->InitialUpdateFrame(doc, visible); }

CSingleDocTemplate::~CSingleDocTemplate() {
    if (m_pOnlyDoc) {
        // Clearing the link first keeps the document's destructor from calling RemoveDocument on a
        // template that is already being destroyed.
        m_pOnlyDoc->m_pDocTemplate = nullptr;
        delete m_pOnlyDoc;
    }
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc) {
    if (m_pOnlyDoc == doc) m_pOnlyDoc = nullptr;
}

// Opens path, or starts an empty document when path is null, in the template's single document.
// Returns null if the user cancels or a step fails.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR path, BOOL visible) {
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        // One document: it is reused (after asking to save changes).
        if (!doc->SaveModified()) return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        if (CView* v = doc->GetNextView(pos)) frame = v->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc) return nullptr;
        // Stored before the frame is made; if that fails, deleting the document calls
        // RemoveDocument, which clears the pointer again.
        m_pOnlyDoc = doc;
        created = true;
    }
    if (!frame) {
        frame = CreateNewFrame(doc, nullptr);
        if (!frame) {
            if (created) delete doc;
            return nullptr;
        }
    }
    if (!path) {
        doc->SetTitle("Untitled");
        if (!doc->OnNewDocument()) {
            if (created) frame->DestroyWindow();
            return nullptr;
        }
    } else {
        if (!doc->OnOpenDocument(path)) {
            if (created) frame->DestroyWindow();
            return nullptr;
        }
        // Only after a successful load, so that a failed one neither changes the title nor enters
        // the recent file list.
        doc->SetPathName(path);
    }
    // Runs after the document is filled, so the view's first update already sees the data. A frame
    // that is reused and visible has been through this before.
    if (created || !frame->IsWindowVisible()) InitialUpdateFrame(frame, doc, visible);
    // The first frame becomes the main window. ProcessShellCommand takes a set main window as
    // proof that a new document was opened.
    if (CWinApp* app = AfxGetApp(); app && !app->m_pMainWnd) app->m_pMainWnd = frame;
    if (!path) doc->SetTitle("Untitled");
    return doc;
}

// ---- the application's document commands ----

void CWinApp::AddDocTemplate(CDocTemplate* tmpl) {
    if (tmpl) m_templates.push_back(tmpl);
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR path) {
    return m_templates.empty() ? nullptr : m_templates.front()->OpenDocumentFile(path);
}

void CWinApp::OnFileNew() {
    if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "All Files (*.*)|*.*||");
    if (dlg.DoModal() == IDOK) OpenDocumentFile(dlg.GetPathName().GetString());
}

// Handles one argument, with its leading dash or slash already removed if flag is set. Flags
// compare without regard to case, and unknown ones are ignored.
void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
    const std::string p = param ? param : "";
    if (flag) {
        std::string f = p;
        for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (f == "p") m_nShellCommand = FilePrint;
        else if (f == "pt") m_nShellCommand = FilePrintTo;
        else if (f == "dde") m_nShellCommand = FileDDE;
        else if (f == "nologo") m_bShowSplash = FALSE;
        else if (f == "embedding") m_bRunEmbedded = TRUE;
        else if (f == "automation") m_bRunAutomated = TRUE;
        else if (f == "unregister" || f == "unregserver") m_nShellCommand = AppUnregister;
        return;
    }
    if (m_strFileName.IsEmpty()) {
        m_strFileName = CString(p);
        // A file name alone means open, but it must not override a print flag seen earlier. For
        // "/pt a.txt Printer" the command stays FilePrintTo, a.txt is the file and the next plain
        // argument becomes the printer name.
        if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
    } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) {
        m_strPrinterName = CString(p);
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    for (std::size_t i = 0; i < m_args.size(); ++i) {
        const std::string& a = m_args[i];
        // A slash can start either a flag or an absolute path, so a second slash decides: "/pt" is
        // a flag, "/home/a.txt" is a file. A lone "-" counts as a plain argument.
        const bool flag = a.size() > 1 && (a[0] == '-' || a[0] == '/') && a.find('/', 1) == std::string::npos;
        info.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag, i + 1 == m_args.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName.GetString()) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        CDocument* doc = OpenDocumentFile(info.m_strFileName.GetString());
        if (!doc) return FALSE;
        POSITION pos = doc->GetFirstViewPosition();
        // SendMessage returns only when the handler has finished, so the print loop is over before
        // the program is told to end.
        if (CView* v = doc->GetNextView(pos)) v->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        return FALSE;  // printed: the program ends
    }
    default:
        return TRUE;
    }
}

// ---- the frame's document side ----

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    // A frame created without a context or view class simply has no view, which counts as success.
    if (!context || !context->m_pNewViewClass) return TRUE;
    auto* view = dynamic_cast<CView*>(context->m_pNewViewClass->CreateObject());
    if (!view) return FALSE;
    // The 10 by 10 size is provisional until the frame lays out its children. The context travels
    // as the creation parameter that CView::OnCreate reads.
    if (!view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(AFX_IDW_PANE_FIRST)), context)) {
        delete view;
        return FALSE;
    }
    // No notification yet, because the document is not loaded and the frame not shown;
    // InitialUpdateFrame activates the view later.
    SetActiveView(view, FALSE);
    return TRUE;
}

// The member changes before the notifications go out, so handlers that ask the frame already see
// the new view. Setting the view that is already active does nothing.
void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* old = m_pViewActive;
    if (old == view) return;
    m_pViewActive = view;
    if (!notify) return;
    if (old) old->OnActivateView(FALSE, view, old);
    if (view) view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL visible) {
    // The view gets its first update before the frame is shown, so settings such as scroll sizes
    // are in place for the first paint. Activation comes last, because it sets the focus.
    if (m_pViewActive) m_pViewActive->OnInitialUpdate();
    RecalcLayout();
    if (visible) {
        ShowWindow(AfxGetApp() ? AfxGetApp()->m_nCmdShow : SW_SHOW);
        UpdateWindow();
    }
    if (m_pViewActive) m_pViewActive->OnActivateView(TRUE, m_pViewActive, nullptr);
}

// The first taker wins. The active view passes what it does not handle to its document and that to
// its template, so the frame and the application serve only what is left.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
    if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    return FALSE;
}

CControlBar* CFrameWnd::GetControlBar(UINT id) {
    for (CControlBar* b : m_bars)
        if (b->m_hWnd && static_cast<UINT>(b->GetDlgCtrlID()) == id) return b;
    return nullptr;
}

CWnd* CFrameWnd::GetMessageBar() { return GetControlBar(AFX_IDW_STATUS_BAR); }

void CFrameWnd::SetMessageText(LPCSTR text) {
    if (auto* bar = dynamic_cast<CStatusBar*>(GetMessageBar())) bar->SetPaneText(0, text);
}

// Remembers the id as well as showing its prompt, so that the id behind the current message is
// known.
void CFrameWnd::SetMessageText(UINT id) {
    m_nIDTracking = id;
    SetMessageText(PromptOf(id).c_str());
}

BOOL CFrameWnd::OnBarCheck(UINT id) {
    CControlBar* bar = GetControlBar(id);
    if (!bar) return FALSE;
    // Toggles: the style bit tells whether the bar is shown now, and the opposite is requested.
    ShowControlBar(bar, (bar->GetStyle() & WS_VISIBLE) == 0, FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* ui) {
    CControlBar* bar = GetControlBar(ui->m_nID);
    ui->Enable(bar != nullptr);
    ui->SetCheck(bar && (bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
}

LRESULT CFrameWnd::OnMenuSelectMsg(WPARAM wp, LPARAM lp) {
    // A menu closing is signalled by flags of 0xFFFF with a null menu handle. For a submenu the
    // low word is an index, not a command id, so no prompt is looked up and the previous text
    // stays.
    const UINT id = LOWORD(wp), flags = HIWORD(wp);
    if (flags == 0xFFFF && lp == 0)
        SetMessageText(AFX_IDS_IDLEMESSAGE);  // the menu closed
    else if (!(flags & (MF_POPUP | MF_SEPARATOR)) && id != 0)
        SetMessageText(id);
    return 0;
}

// ---- CStatusBar ----

namespace {
void EnsureStatusClass() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASS wc;
    wc.lpszClassName = "AfxStatusBar";
    wc.lpfnWndProc = DefWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}
constexpr int kStatusHeight = 20;
constexpr int kGrip = 14;
}  // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    auto* frame = dynamic_cast<CFrameWnd*>(parent);
    if (!parent) return FALSE;
    EnsureStatusClass();
    // Keeps the upper half of the style, where the general window bits are, without the two bits
    // that are passed separately to CreateEx.
    m_dwStyle = style & 0xFFFF0000u & ~(WS_CHILD | WS_VISIBLE);
    m_dockSide = AFX_IDW_DOCKBAR_BOTTOM;
    if (!CWnd::CreateEx(0, "AfxStatusBar", "", WS_CHILD | (style & WS_VISIBLE), 0, 0, 100, kStatusHeight, parent->m_hWnd,
                        reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id))))
        return FALSE;
    if (frame) {
        // Set only after the window exists. Cleared again under WM_NCDESTROY, where the bar also
        // leaves the frame's list.
        m_pDockSite = frame;
        frame->m_bars.insert(frame->m_bars.begin(), this);  // outermost: below everything
        frame->RecalcLayout();
    }
    return TRUE;
}

// Rebuilds the panes from ids. A separator in first place becomes the stretching message pane;
// other ids get their resource string as text and a width of that text plus 8 pixels. The window
// must exist, since its device context measures the text.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        Pane p;
        p.id = ids[i];
        if (p.id != ID_SEPARATOR) {
            p.text = PromptOf(p.id);
            HDC dc = ::win::GetDC(m_hWnd);
            SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            SIZE s;
            GetTextExtentPoint32(dc, p.text.c_str(), static_cast<int>(p.text.size()), &s);
            ::win::ReleaseDC(m_hWnd, dc);
            p.width = s.cx + 8;
        } else if (i == 0) {
            p.style = SBPS_STRETCH | SBPS_NOBORDERS;
        }
        m_panes.push_back(p);
    }
    // Gives the message pane the idle prompt at once, without waiting for a menu to close.
    if (!m_panes.empty() && m_panes[0].text.empty()) m_panes[0].text = PromptOf(AFX_IDS_IDLEMESSAGE);
    Invalidate();
    return TRUE;
}

void CStatusBar::SetPaneInfo(int i, UINT id, UINT style, int width) {
    if (i < 0 || i >= GetCount()) return;
    m_panes[static_cast<std::size_t>(i)].id = id;
    m_panes[static_cast<std::size_t>(i)].style = style;
    m_panes[static_cast<std::size_t>(i)].width = width;
    Invalidate();
}

void CStatusBar::GetPaneInfo(int i, UINT& id, UINT& style, int& width) const {
    if (i < 0 || i >= GetCount()) return;
    id = m_panes[static_cast<std::size_t>(i)].id;
    style = m_panes[static_cast<std::size_t>(i)].style;
    width = m_panes[static_cast<std::size_t>(i)].width;
}

BOOL CStatusBar::SetPaneText(int i, LPCSTR text, BOOL update) {
    if (i < 0 || i >= GetCount()) return FALSE;
    Pane& pane = m_panes[static_cast<std::size_t>(i)];
    pane.text = text ? text : "";
    // A fixed pane too narrow for its text grows to show it whole; the
    // stretching pane gives the room.
    if (!(pane.style & SBPS_STRETCH) && m_hWnd && !pane.text.empty()) {
        HDC dc = ::win::GetDC(m_hWnd);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SIZE s{};
        GetTextExtentPoint32(dc, pane.text.c_str(), static_cast<int>(pane.text.size()), &s);
        ::win::ReleaseDC(m_hWnd, dc);
        // The 8 extra pixels match SetIndicators and leave room for the 3 that Paint takes off on
        // either side. Panes only grow here, so changing text does not make them jump back and
        // forth.
        if (s.cx + 8 > pane.width) {
            pane.width = s.cx + 8;
            Invalidate();
        }
    }
    if (update && m_hWnd) {
        CRect r;
        GetItemRect(i, &r);
        InvalidateRect(&r, TRUE);
    }
    return TRUE;
}

CString CStatusBar::GetPaneText(int i) const {
    return i >= 0 && i < GetCount() ? CString(m_panes[static_cast<std::size_t>(i)].text) : CString();
}
UINT CStatusBar::GetPaneStyle(int i) const { return i >= 0 && i < GetCount() ? m_panes[static_cast<std::size_t>(i)].style : 0; }
void CStatusBar::SetPaneStyle(int i, UINT style) {
    if (i >= 0 && i < GetCount()) m_panes[static_cast<std::size_t>(i)].style = style;
    Invalidate();
}
// Returns the first match, or -1. Separators share one id, so only the first of them can be found
// this way.
int CStatusBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<std::size_t>(i)].id == id) return i;
    return -1;
}
UINT CStatusBar::GetItemID(int i) const { return i >= 0 && i < GetCount() ? m_panes[static_cast<std::size_t>(i)].id : 0; }

void CStatusBar::GetItemRect(int index, LPRECT rect) const {
    CRect c;
    GetClientRect(&c);
    // Fixed panes from the right (before the size grip); the stretching
    // pane takes what is left.
    int right = c.right - kGrip;
    int fixed = 0;
    // Example: a client width of 400 leaves 386 before the grip. A stretching pane followed by
    // fixed ones of 50 and 40 has 94 reserved, counting a gap of 2 each, and gets 292. The fixed
    // panes then span 294 to 344 and 346 to 386.
    for (const Pane& p : m_panes)
        if (!(p.style & SBPS_STRETCH)) fixed += p.width + 2;
    int x = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& p = m_panes[static_cast<std::size_t>(i)];
        const int w = (p.style & SBPS_STRETCH) ? std::max(0, right - fixed - x) : p.width;
        if (i == index) {
            *rect = RECT{x, 2, x + w, c.bottom - 1};
            return;
        }
        x += w + 2;
    }
    *rect = RECT{};
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
    // Indicator panes (caps lock ...) ask their update handlers.
    struct PaneUI : CCmdUI {
        CStatusBar* bar = nullptr;
        void Enable(BOOL on) override {
            m_bEnableChanged = TRUE;
            UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
            bar->SetPaneStyle(static_cast<int>(m_nIndex), on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED));
        }
        void SetCheck(int) override {}
        void SetText(LPCSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
    } ui;
    ui.bar = this;
    for (int i = 0; i < GetCount(); ++i) {
        const UINT id = m_panes[static_cast<std::size_t>(i)].id;
        // Separators are no commands; the message pane's text comes from SetMessageText instead.
        if (id == ID_SEPARATOR) continue;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.DoUpdate(target, FALSE);
    }
}

CSize CStatusBar::CalcFixedLayout(BOOL) { return CSize(32767, kStatusHeight); }

void CStatusBar::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    CRect c;
    GetClientRect(&c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_3DFACE));
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& p = m_panes[static_cast<std::size_t>(i)];
        CRect r;
        GetItemRect(i, &r);
        if (!(p.style & SBPS_NOBORDERS)) {
            // Dark lines at the top and left and light ones at the bottom and right make the pane
            // look sunken. LineTo leaves out its end point, so the edges stop one pixel short of
            // the coordinates given.
            HGDIOBJ old = SelectObject(dc, dark);
            MoveToEx(dc, r.left, r.bottom - 1, nullptr);
            LineTo(dc, r.left, r.top);
            LineTo(dc, r.right, r.top);
            SelectObject(dc, light);
            MoveToEx(dc, r.right - 1, r.top + 1, nullptr);
            LineTo(dc, r.right - 1, r.bottom - 1);
            LineTo(dc, r.left, r.bottom - 1);
            // The original pen goes back in before the next pane, so neither pen is still selected
            // when both are deleted after the loop.
            SelectObject(dc, old);
        }
        ::win::SetTextColor(dc, GetSysColor((p.style & SBPS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        CRect t = r;
        t.DeflateRect(3, 0);
        DrawText(dc, p.text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    DeleteObject(dark);
    DeleteObject(light);
    EndPaint(m_hWnd, &ps);
}

LRESULT CStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCDESTROY:
        // The frame walks m_bars for layout and lookups, so the bar must leave the list before its
        // window and possibly its object are gone.
        if (m_pDockSite) std::erase(m_pDockSite->m_bars, this);
        m_pDockSite = nullptr;
        break;
    default:
        break;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

}  // namespace win
