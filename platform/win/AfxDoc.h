// Documents and views: CDocument holds the data, CView shows it in the
// frame's free area (CScrollView with a map mode and scroll sizes), and
// CSingleDocTemplate makes document, frame and view for File New and File
// Open. Commands go view, document, frame, application. The printing loop
// asks the view for its pages (DoPreparePrinting, OnPrepareDC, OnPrint
// with m_nCurPage and m_rectDraw) and prints to the printer, or to page
// images for the preview. CStatusBar shows panes at the frame's bottom and
// command prompts in pane 0.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/CArchive.h"
#include "platform/core/CString.h"
#include "platform/win/AfxApp.h"
#include "platform/win/AfxDialog.h"
#include "platform/win/AfxFrame.h"
#include "platform/win/AfxGdi.h"

namespace win {

class CView;
class CDocTemplate;

inline constexpr UINT ID_FILE_NEW = 0xE100;
inline constexpr UINT ID_FILE_OPEN = 0xE101;
inline constexpr UINT ID_FILE_CLOSE = 0xE102;
inline constexpr UINT ID_FILE_SAVE = 0xE103;
inline constexpr UINT ID_FILE_SAVE_AS = 0xE104;
inline constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
inline constexpr UINT ID_FILE_PRINT = 0xE107;
inline constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
inline constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
inline constexpr UINT ID_APP_EXIT = 0xE141;
inline constexpr UINT ID_SEPARATOR = 0;

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    class CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCSTR path);
    virtual BOOL OnSaveDocument(LPCSTR path);
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    virtual void Serialize(CArchive& ar);
    virtual BOOL SaveModified();
    virtual void SetTitle(LPCSTR title);
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetPathName(LPCSTR path, BOOL addToMRU = TRUE);
    const CString& GetPathName() const { return m_strPathName; }
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& pos) const;
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
    bool m_bAutoDelete = true;
};

// What one print job knows: the pages, the page being printed and the
// area to draw it in (logical units of the printer DC).
class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    void SetMinPage(UINT n) { m_pPD->m_pd.nMinPage = static_cast<WORD>(n); }
    void SetMaxPage(UINT n) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(n); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
    UINT GetToPage() const { return m_pPD->m_pd.nToPage; }
    CPrintDialog* m_pPD;
    BOOL m_bDirect = FALSE;
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    void* m_lpUserData = nullptr;
    CRect m_rectDraw;
    CString m_strPageDesc;
};

// The print preview's buttons (the class library's command ids).
inline constexpr UINT AFX_ID_PREVIEW_CLOSE = 0xE300;
inline constexpr UINT AFX_ID_PREVIEW_NEXT = 0xE302;
inline constexpr UINT AFX_ID_PREVIEW_PREV = 0xE303;
inline constexpr UINT AFX_ID_PREVIEW_PRINT = 0xE304;

// The print preview: a window over the frame's client area in place of its
// tool bars and the view, with Print, Next Page, Prev Page and Close buttons
// and one page image at a time, scaled to fit, on a grey ground. Close (or
// Esc) gives the frame back its bars and view; Print closes it and prints.
class CPreviewView : public CWnd {
public:
    CPreviewView(CView* view, std::vector<PrintedPage> pages);
    BOOL Create(CFrameWnd* frame);
    // 0-based page shown, and how many there are.
    int GetCurrentPage() const { return m_page; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    void SetCurrentPage(int page);
    // Where the page image is drawn, in client coordinates.
    CRect PageRect() const;
    void Close();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }

private:
    void Paint();
    void UpdateButtons();
    CView* m_pPrintView;
    CFrameWnd* m_frame = nullptr;
    std::vector<PrintedPage> m_pages;
    std::vector<CControlBar*> m_hiddenBars;
    int m_page = 0;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnActivateView(BOOL activate, CView* activeView, CView* deactiveView);
    // The print dialog (or, direct, the default printer); FALSE when cancelled.
    BOOL DoPreparePrinting(CPrintInfo* info);
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    CFrameWnd* GetParentFrame() const;

    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    // Runs the printing loop; the pages as page images when preview.
    BOOL RunPrintLoop(BOOL direct, BOOL preview);
    // The pages of the last preview (page images).
    const std::vector<PrintedPage>& PreviewPages() const { return m_preview; }
    // The open print preview, nullptr when none.
    CPreviewView* GetPreviewView() const { return m_pPreview; }
    CPreviewView* m_pPreview = nullptr;

    void OnPaint();
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();

    CDocument* m_pDocument = nullptr;

protected:
    std::vector<PrintedPage> m_preview;
    DECLARE_MESSAGE_MAP()
};

// A view that scrolls over a drawing of a given size in a map mode.
class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    static const SIZE sizeDefault;
    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
    CPoint GetScrollPosition() const;  // logical units
    void ScrollToPosition(POINT logical);
    CSize GetTotalSize() const { return m_totalLog; }
    int GetMapMode() const { return m_nMapMode; }
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
    void OnSize(UINT type, int cx, int cy);

protected:
    void UpdateBars();
    int m_nMapMode = MM_TEXT;
    CSize m_totalLog, m_totalDev, m_pageDev, m_lineDev;
    CPoint m_pos;  // device units
    DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
public:
    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass, const CRuntimeClass* viewClass);
    virtual CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    virtual void RemoveDocument(CDocument* doc) = 0;
    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
};

class CSingleDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    ~CSingleDocTemplate() override;
    CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;
    void RemoveDocument(CDocument* doc) override;
    CDocument* GetDocument() const { return m_pOnlyDoc; }

private:
    CDocument* m_pOnlyDoc = nullptr;
};

class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 } m_nShellCommand = FileNew;
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);
    CString m_strFileName;
    CString m_strPrinterName;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
};

class CStatusBar : public CControlBar {
public:
    ~CStatusBar() override = default;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // ID_SEPARATOR makes a text pane; other ids take their string as text.
    BOOL SetIndicators(const UINT* ids, int count);
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    UINT GetPaneStyle(int index) const;
    void SetPaneStyle(int index, UINT style);
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, LPRECT rect) const;
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    CSize CalcFixedLayout(BOOL horizontal) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Pane {
        UINT id = 0;
        UINT style = 0;
        int width = 0;
        std::string text;
    };
    std::vector<Pane> m_panes;
    void Paint();
};
inline constexpr UINT SBPS_NORMAL = 0x0000;
inline constexpr UINT SBPS_NOBORDERS = 0x0100;
inline constexpr UINT SBPS_POPOUT = 0x0200;
inline constexpr UINT SBPS_OWNERDRAW = 0x1000;
inline constexpr UINT SBPS_DISABLED = 0x04000000;
inline constexpr UINT SBPS_STRETCH = 0x08000000;

}  // namespace win
