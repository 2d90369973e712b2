// A single-document program: File New makes document, frame and view;
// commands go view, document, frame, application; a scroll view in
// MM_LOENGLISH maps both ways; the printing loop prints two pages to a PDF
// and to preview images; the status bar shows command prompts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <QImage>

#include "platform/core/Resources.h"
#include "platform/win/Afx.h"
#include "platform/win/Screenshot.h"
#include "TestSupport.h"
#include "platform/win/testing/DialogScript.h"

using namespace win;

namespace {

// One number ties together the string entry, the menu registered in each test and the document
// template, so all three have to keep using it.
constexpr UINT IDR_MAIN = 300;
constexpr UINT ID_SHARED = 40001;   // handled by view and frame
constexpr UINT ID_DOC_ONLY = 40002;  // handled by the document
constexpr UINT ID_INDICATOR_UNITS = 40010;

// Newlines split the entries into parts. In the command strings the text before the newline is the
// status bar prompt, so ID_FILE_NEW shows "Create a new document". The first part of the IDR_MAIN
// string is the title that follows "Untitled - " in the frame.
const plat::StringEntry kStrings[] = {{IDR_MAIN, "DocView test\n\nDocView"},
                                      {ID_FILE_NEW, "Create a new document\nNew"},
                                      {ID_FILE_PRINT, "Print the drawing\nPrint"},
                                      {ID_INDICATOR_UNITS, "inches"}};
const plat::StringTableRegistrar kTable("", kStrings);
const MenuTemplate kMenu{{MenuPopup("&File", {MenuItem("&New", ID_FILE_NEW), MenuItem("&Print", ID_FILE_PRINT)}),
                          MenuPopup("&View", {MenuItem("&Status Bar", ID_VIEW_STATUS_BAR)})}};

// Shared log that the handlers below append to. A test clears it before a step and then compares
// the whole vector, so an extra call or a wrong order fails as surely as a missing one.
std::vector<std::string> g_route;

class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
public:
    BOOL OnNewDocument() override {
        // Logged before the base call, so the entry marks when the document was asked to start
        // afresh, whatever the base class does next.
        g_route.push_back("doc:new");
        return CDocument::OnNewDocument();
    }
    void OnDocOnly() { g_route.push_back("doc:cmd"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND(ID_DOC_ONLY, OnDocOnly)
END_MESSAGE_MAP()

class TestView : public CScrollView {
    DECLARE_DYNCREATE(TestView)
public:
    // Filled by OnPrint, one entry a page, and not cleared between jobs. That is why the test
    // reads both vectors straight after the PDF job and before it asks for a preview.
    std::vector<UINT> printedPages;
    std::vector<CRect> drawAreas;
    void OnInitialUpdate() override {
        g_route.push_back("view:initial");
        // In hundredths of an inch this is 8.5 by 11 inches, or 816 by 1056 pixels at 96 pixels an
        // inch.
        SetScrollSizes(MM_LOENGLISH, CSize(850, 1100));
    }
    // Shared by screen painting and OnPrint. The y values are negative because y grows upwards in
    // this mapping mode and the origin is the top left corner.
    void OnDraw(CDC* dc) override {
        // A frame around the drawing and a filled square at 1 inch, 1 inch.
        dc->Rectangle(0, 0, 850, -1100);
        CBrush red(RGB(255, 0, 0));
        CBrush* old = dc->SelectObject(&red);
        dc->Rectangle(100, -100, 200, -200);
        // The old brush has to go back before `red` leaves scope, since its destructor deletes the
        // brush and the DC must not still hold it.
        dc->SelectObject(old);
    }
    BOOL OnPreparePrinting(CPrintInfo* info) override {
        // The page count is set before DoPreparePrinting, which works from the range in `info`.
        // The printing loop then knows to stop after page 2.
        info->SetMaxPage(2);
        return DoPreparePrinting(info);
    }
    // Runs once a page, with m_nCurPage counting from 1. The pages differ only in their text,
    // because both call OnDraw for the same picture.
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        printedPages.push_back(info->m_nCurPage);
        drawAreas.push_back(info->m_rectDraw);
        const std::string text = "Page " + std::to_string(info->m_nCurPage);
        dc->TextOut(100, -100, text.c_str(), static_cast<int>(text.size()));
        OnDraw(dc);
    }
    void OnShared() { g_route.push_back("view:shared"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CScrollView)
BEGIN_MESSAGE_MAP(TestView, CScrollView)
ON_COMMAND(ID_SHARED, OnShared)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)
public:
    CStatusBar status;
    int OnCreate(LPCREATESTRUCT cs) {
        // The base class goes first so that the frame has done its own setup before a bar is
        // attached. Returning -1 from here makes the window creation fail.
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        // ID_SEPARATOR makes pane 0 the message pane, which takes the spare width. Pane 1 takes
        // its text, "inches", from the string with the indicator's id.
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_UNITS};
        if (!status.Create(this) || !status.SetIndicators(indicators, 2)) return -1;
        return 0;
    }
    void OnShared() { g_route.push_back("frame:shared"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_SHARED, OnShared)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
public:
    // The name also becomes the name of the settings file, DocViewTest.ini, which the second test
    // looks for.
    TestApp() : CWinApp("DocViewTest") {}
    BOOL InitInstance() override {
        // The template must be added before ProcessShellCommand. With no arguments the shell
        // command is File New, and that needs a template to know which document, frame and view to
        // make.
        AddDocTemplate(new CSingleDocTemplate(IDR_MAIN, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                              RUNTIME_CLASS(TestView)));
        CCommandLineInfo info;
        ParseCommandLine(info);
        return ProcessShellCommand(info);
    }
    DECLARE_MESSAGE_MAP()
};
// The application is the last stop for a command. None of the test's view, document or frame maps
// lists ID_FILE_NEW, so the command sent to the frame ends up here.
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
END_MESSAGE_MAP()

int PdfPages(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The character after "Page" must not be an "s", so "/Type /Pages", the node of the page tree,
    // is not counted while "/Type /Page" followed by a line break is. A file that can't be opened
    // reads as empty and gives 0.
    const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

TEST(DocView, FileNewRoutingScrollingPrintingAndPrompts) {
    // Registered before InitInstance, because the frame made there loads its menu by this id.
    RegisterMenu("", IDR_MAIN, &kMenu);
    TestApp app;
    g_route.clear();
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<TestFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    auto* doc = dynamic_cast<TestDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(frame->GetActiveDocument(), doc);
    // The document is initialised before the view gets its first update, so the view can already
    // rely on its data.
    EXPECT_EQ(g_route, (std::vector<std::string>{"doc:new", "view:initial"}));
    EXPECT_EQ(GetWindowTextString(frame->m_hWnd), "Untitled - DocView test");
    wintest::Pump();

    // Routing: the view before the frame, the document when the view has none.
    g_route.clear();
    frame->SendMessage(WM_COMMAND, ID_SHARED);
    frame->SendMessage(WM_COMMAND, ID_DOC_ONLY);
    // There is no "frame:shared" entry: once the view has handled the command, the frame's handler
    // for the same id is not called.
    EXPECT_EQ(g_route, (std::vector<std::string>{"view:shared", "doc:cmd"}));
    // File New again reuses the one document.
    g_route.clear();
    frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    // No "view:initial" this time, as the existing view stays in place, which the pointer
    // comparison below confirms.
    EXPECT_EQ(g_route, (std::vector<std::string>{"doc:new"}));
    EXPECT_EQ(frame->GetActiveView(), view);

    // MM_LOENGLISH: a hundredth of an inch, y up; 96 pixels an inch on screen.
    view->ScrollToPosition(CPoint(0, -300));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, -300));
    {
        CClientDC dc(view);
        // OnPrepareDC sets the mapping mode and the scroll offset. Without it the fresh DC would
        // still count in pixels from the client corner.
        view->OnPrepareDC(&dc);
        POINT p[2] = {{100, -400}, {850, -1100}};
        dc.LPtoDP(p, 2);
        EXPECT_EQ(p[0].x, 96);
        // 400 hundredths are 384 pixels down, less the 288 pixels (3 inches) scrolled away, which
        // leaves 96.
        EXPECT_EQ(p[0].y, 384 - 288);
        EXPECT_EQ(p[1].y, 1056 - 288);
        dc.DPtoLP(p, 2);
        EXPECT_EQ(p[0].x, 100);
        EXPECT_EQ(p[0].y, -400);
        EXPECT_EQ(p[1].x, 850);
    }
    view->ScrollToPosition(CPoint(0, 0));

    // Two pages printed straight to a PDF file.
    const std::string pdf = (std::filesystem::temp_directory_path() / ("docview-" + std::to_string(::getpid()) + ".pdf")).string();
    // This setting outlives the call, so it is put back to Automatic right after the job.
    SetPrintTarget(PrintTarget::PdfFile, pdf);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    SetPrintTarget(PrintTarget::Automatic);
    EXPECT_EQ(view->printedPages, (std::vector<UINT>{1, 2}));
    ASSERT_EQ(view->drawAreas.size(), 2u);
    // A4 in hundredths of an inch, y down the page as negative numbers.
    EXPECT_NEAR(view->drawAreas[0].right, 827, 2);
    // 297 mm / 25.4 * 100 is 1169.3 and 210 mm gives 826.8. The tolerance of 2 absorbs rounding to
    // device pixels.
    EXPECT_NEAR(view->drawAreas[0].bottom, -1169, 2);
    EXPECT_EQ(PdfPages(pdf), 2);
    std::filesystem::remove(pdf);
    // The preview: the same pages as images.
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    ASSERT_EQ(view->PreviewPages().size(), 2u);
    const PrintedPage& page = view->PreviewPages()[0];
    int red = 0;
    for (COLORREF c : page.pixels) red += c == RGB(255, 0, 0);
    EXPECT_GT(red, 20);  // the square at one inch
    // ...shown in the preview window over the view, one page at a time.
    CPreviewView* preview = view->GetPreviewView();
    ASSERT_NE(preview, nullptr);
    // Kept apart from `preview` because the test still asks about the handle after the preview has
    // closed, when the object may no longer be used.
    HWND previewWnd = preview->m_hWnd;
    EXPECT_FALSE(view->IsWindowVisible());
    EXPECT_EQ(preview->GetPageCount(), 2);
    EXPECT_EQ(frame->status.GetPaneText(0), CString("Page 1 of 2"));
    HWND prev = GetDlgItem(previewWnd, static_cast<int>(AFX_ID_PREVIEW_PREV));
    HWND next = GetDlgItem(previewWnd, static_cast<int>(AFX_ID_PREVIEW_NEXT));
    EXPECT_FALSE(IsWindowEnabled(prev));
    ASSERT_TRUE(IsWindowEnabled(next));
    {
        // The red square of page 1 lies a ninth of the way in: scaled, it is
        // red on screen there too.
        preview->UpdateWindow();
        const CRect r = preview->PageRect();
        HDC pdc = GetDC(previewWnd);
        int shown = 0;
        // On an A4 page the square spans about 12 to 24 percent of the width and 9 to 17 percent
        // of the height, so the left third of the top quarter holds all of it.
        for (int y = r.top; y < r.top + r.Height() / 4; ++y)
            for (int x = r.left; x < r.left + r.Width() / 3; ++x) shown += GetPixel(pdc, x, y) == RGB(255, 0, 0);
        ReleaseDC(previewWnd, pdc);
        EXPECT_GT(shown, 4);
    }
    dialogscript::Click(previewWnd, static_cast<int>(AFX_ID_PREVIEW_NEXT));
    // GetCurrentPage counts from 0, while the status text counts from 1.
    EXPECT_EQ(preview->GetCurrentPage(), 1);
    EXPECT_FALSE(IsWindowEnabled(next));
    EXPECT_TRUE(IsWindowEnabled(prev));
    EXPECT_EQ(frame->status.GetPaneText(0), CString("Page 2 of 2"));
    {
        // It keeps the view's place as the frame changes size.
        CRect fr;
        frame->GetWindowRect(&fr);
        frame->SetWindowPos(nullptr, 0, 0, fr.Width() + 40, fr.Height() + 30, SWP_NOMOVE | SWP_NOZORDER);
        wintest::Pump();
        CRect pr;
        preview->GetWindowRect(&pr);
        // GetWindowRect gives screen coordinates, so they are converted before the comparison with
        // the frame's free client area.
        frame->ScreenToClient(&pr);
        EXPECT_EQ(pr, frame->GetFreeClientRect());
        frame->SetWindowPos(nullptr, 0, 0, fr.Width(), fr.Height(), SWP_NOMOVE | SWP_NOZORDER);
        wintest::Pump();
    }
    SaveWindowImage(frame->m_hWnd, (std::filesystem::path(::testing::TempDir()) / "preview.png").string());
    // Esc closes it: the view is back.
    SetFocus(previewWnd);
    // The key goes to the window with the focus, hence the SetFocus just before.
    SimulateKeyPress(VK_ESCAPE);
    wintest::Pump();
    EXPECT_FALSE(IsWindow(previewWnd));
    EXPECT_EQ(view->GetPreviewView(), nullptr);
    EXPECT_TRUE(view->IsWindowVisible());

    // Prompts in the status bar: a highlighted menu item, then Ready.
    HMENU file = GetSubMenu(GetMenu(frame->m_hWnd), 0);
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_NEW, 0), reinterpret_cast<LPARAM>(file));
    EXPECT_EQ(frame->status.GetPaneText(0), CString("Create a new document"));
    // Flags of 0xFFFF with no menu handle are how Windows reports that the menu has closed.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(frame->status.GetPaneText(0), CString("Ready"));
    EXPECT_EQ(frame->status.GetPaneText(1), CString("inches"));
    CRect bar, client;
    frame->status.GetWindowRect(&bar);
    frame->GetClientRect(&client);
    frame->ScreenToClient(&bar);
    EXPECT_EQ(bar.bottom, client.bottom);
    CRect stretch, fixed;
    frame->status.GetItemRect(0, &stretch);
    frame->status.GetItemRect(1, &fixed);
    EXPECT_GT(stretch.Width(), fixed.Width());
    EXPECT_LT(stretch.right, fixed.left);
    // The view fills the area above the status bar.
    CRect v;
    view->GetWindowRect(&v);
    frame->ScreenToClient(&v);
    EXPECT_EQ(v.bottom, bar.top);
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(ID_FILE_PRINT, 0), reinterpret_cast<LPARAM>(file));
    wintest::Pump();
    const std::string shot = (std::filesystem::current_path() / "sdi.png").string();
    EXPECT_TRUE(SaveWindowImage(frame->m_hWnd, shot));
    // View > Status Bar hides and shows it.
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(frame->status.IsWindowVisible());
    frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(frame->status.IsWindowVisible());
    frame->DestroyWindow();
}

TEST(DocView, ProfileRecentFilesAndBarState) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folders.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("docview-root-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ::setenv("KORVEN_ROOT", root.c_str(), 1);
    RegisterMenu("", IDR_MAIN, &kMenu);
    TestApp app;
    app.SetRegistryKey("Quorvelin SoftWare");
    ASSERT_TRUE(app.WriteProfileInt("Settings", "Step", 5));
    // The default, 1, differs from the stored 5, so a failed read can't pass for a good one.
    EXPECT_EQ(app.GetProfileInt("Settings", "Step", 1), 5u);
    EXPECT_EQ(app.GetProfileString("Settings", "Missing", "none"), CString("none"));
    EXPECT_TRUE(std::filesystem::exists(root / "registry" / "Quorvelin SoftWare" / "DocViewTest.ini"));
    app.LoadStdProfileSettings(2);
    // With room for two, the list goes a; b, a; a, b; c, a. Adding a.rep again moves it to the
    // front instead of listing it twice, and c.rep then pushes out b.rep.
    for (const char* f : {"/tmp/a.rep", "/tmp/b.rep", "/tmp/a.rep", "/tmp/c.rep"}) app.AddToRecentFileList(f);
    app.LoadStdProfileSettings(2);
    ASSERT_EQ(app.GetRecentFileCount(), 2);
    EXPECT_EQ(app.GetRecentFile(0), CString("/tmp/c.rep"));
    EXPECT_EQ(app.GetRecentFile(1), CString("/tmp/a.rep"));
    // Bar state: a hidden status bar stays hidden in the next session.
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<TestFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    frame->ShowControlBar(&frame->status, FALSE, FALSE);
    frame->SaveBarState("Bars");
    // Shown again between saving and loading, so that the hidden bar checked below can only come
    // from LoadBarState.
    frame->ShowControlBar(&frame->status, TRUE, FALSE);
    frame->LoadBarState("Bars");
    EXPECT_FALSE(frame->status.IsWindowVisible());
    EXPECT_EQ(app.GetProfileInt("Bars-Bar0", "Visible", 1), 0u);
    frame->DestroyWindow();
    std::filesystem::remove_all(root);
    ::unsetenv("KORVEN_ROOT");
}

}  // namespace
