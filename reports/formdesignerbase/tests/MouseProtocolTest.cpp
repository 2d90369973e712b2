// The mouse protocol driven as the designer's view drives it: press (60),
// drags (20) and release (70) create, resize and move controls, with the
// rubber bands drawn into a real work view and the sizes of a resize sent
// to the main window (2024). Also cursor codes, erasing and label text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Resources.h"
#include "platform/win/Afx.h"
#include "platform/win/Gdi.h"
#include "platform/win/System.h"
#include "reports/formdesignerbase/CtrlIDMgr.h"
#include "reports/formdesignerbase/FDCmdExecuter.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/ReportController.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"

using namespace fdb;
using win::CDocument;
using win::CFrameWnd;
using win::CScrollView;

namespace {

std::vector<std::pair<int, int>> g_sizes;  // 2024 messages seen by the main window

class WorkDoc : public win::CDocument {
    DECLARE_DYNCREATE(WorkDoc)
};
IMPLEMENT_DYNCREATE(WorkDoc, CDocument)

class WorkView : public win::CScrollView {
    DECLARE_DYNCREATE(WorkView)
public:
    void OnInitialUpdate() override { SetScrollSizes(win::MM_LOENGLISH, CSize(1200, 1500)); }
    void OnDraw(win::CDC* dc) override {
        if (CFormDesigner* d = CFormDesigner::Instance()) d->InqPageSet()->Draw(dc, 0);
    }
};
IMPLEMENT_DYNCREATE(WorkView, CScrollView)

class WorkFrame : public win::CFrameWnd {
    DECLARE_DYNCREATE(WorkFrame)
public:
    win::LRESULT OnSize2024(win::WPARAM w, win::LPARAM h) {
        g_sizes.emplace_back(static_cast<int>(w), static_cast<int>(h));
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(WorkFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(WorkFrame, CFrameWnd)
ON_MESSAGE(2024, OnSize2024)
END_MESSAGE_MAP()

constexpr UINT kFrameId = 7300;
const plat::StringEntry kStrings[] = {{kFrameId, "Protocol\n\nProtocol"}};
const plat::StringTableRegistrar kTable("", kStrings);

struct Protocol : ::testing::Test {
    static void SetUpTestSuite() {
        app = new win::CWinApp("ProtocolTest");
        app->AddDocTemplate(new win::CSingleDocTemplate(kFrameId, RUNTIME_CLASS(WorkDoc), RUNTIME_CLASS(WorkFrame),
                                                        RUNTIME_CLASS(WorkView)));
        app->OnFileNew();
        auto* frame = dynamic_cast<win::CFrameWnd*>(win::AfxGetMainWnd());
        ASSERT_NE(frame, nullptr);
        CReportController::SetWorkView(dynamic_cast<win::CScrollView*>(frame->GetActiveView()));
    }
    static void TearDownTestSuite() {
        CReportController::SetWorkView(nullptr);
        if (win::CWnd* main = win::AfxGetMainWnd()) main->DestroyWindow();
        delete app;
        app = nullptr;
    }
    void SetUp() override {
        doc = CReportFactory::InitInstance();
        doc->CreateNewReport(0);
        page = doc->InqPageSet()->InqCurrentPage();
        Sel().clear();
        g_sizes.clear();
    }
    void TearDown() override {
        Sel().clear();
        doc->Release();
    }
    static std::vector<CShape*>& Sel() { return CReportController::InqSelectedPatternList(); }
    // One press, the drags and the release through a callback; the release's result.
    template <typename Fn>
    static int Gesture(Fn fn, std::vector<CPoint> press, std::vector<CPoint> drags, CPoint release) {
        EXPECT_EQ(fn(kMsgButtonDown, press.data()), 0);
        for (CPoint& d : drags) fn(kMsgDrag, &d);
        return fn(kMsgButtonUp, &release);
    }
    static auto Create(int kind) {
        return [kind](int m, void* d) { return CFDDrawTool::CreatePattern(kind, m, d, 1); };
    }
    static auto Edit(int kind) {
        return [kind](int m, void* d) { return CFDDrawTool::EditPattern(kind, m, d, 1); };
    }
    static auto Move() {
        return [](int m, void* d) { return CFDDrawTool::MovePattern(0, m, d, 1); };
    }
    static inline win::CWinApp* app = nullptr;
    CFormDesigner* doc = nullptr;
    CPage* page = nullptr;
};

TEST_F(Protocol, RubberBandCreatesEachKindWithItsRectangleAndSelectsIt) {
    struct Case {
        int kind;
        int pressedInPlace;  // the release's result when nothing moved
    };
    const Case cases[] = {{kShapeLine, 0}, {kShapeRectangle, 0}, {kShapeTextLabel, -1},
                          {kShapeData, -1}, {kShapeTable, -1},   {kShapePicture, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::size_t before = page->InqPatternList().size();
        EXPECT_EQ(Gesture(Create(c.kind), {CPoint(100, 200)}, {CPoint(150, 250), CPoint(320, 90)}, CPoint(300, 120)), 0);
        ASSERT_EQ(page->InqPatternList().size(), before + 1);
        CShape* s = page->InqPatternList().back();
        EXPECT_EQ(s->InqType(), c.kind);
        EXPECT_EQ(Sel(), std::vector<CShape*>{s});
        EXPECT_EQ(s->InqState(), 1);
        if (c.kind == kShapeLine) {
            EXPECT_EQ(static_cast<CLine*>(s)->InqStartPt(), CPoint(100, 200));
            EXPECT_EQ(static_cast<CLine*>(s)->InqEndPt(), CPoint(300, 120));
        } else {
            EXPECT_EQ(s->InqRect(), CRect(100, 120, 300, 200));
        }
        // Released where pressed: nothing is made.
        EXPECT_EQ(Gesture(Create(c.kind), {CPoint(400, 400)}, {}, CPoint(400, 400)), c.pressedInPlace);
        EXPECT_EQ(page->InqPatternList().size(), before + 1);
    }
    // A drag without a press does nothing either.
    CPoint p(10, 10);
    EXPECT_EQ(CFDDrawTool::CreatePattern(kShapeRectangle, kMsgButtonUp, &p, 1), 0);
    EXPECT_EQ(CFDDrawTool::CreatePattern(9, kMsgButtonDown, &p, 1), 0);
    EXPECT_EQ(page->InqPatternList().size(), 6u);
}

TEST_F(Protocol, HandleResizesKeepTheOppositeSideAndReportTheBand) {
    Gesture(Create(kShapeRectangle), {CPoint(100, 100)}, {}, CPoint(200, 150));
    CShape* r = Sel().front();
    CPoint handle;
    ASSERT_EQ(r->CheckEditPoint(CPoint(197, 148), handle), 1);
    EXPECT_EQ(handle, CPoint(200, 150));  // (right, bottom)
    // A corner moves both ways; the opposite corner stays.
    Gesture(Edit(kShapeRectangle), {handle, CPoint(197, 148)}, {CPoint(230, 160), CPoint(260, 170)}, CPoint(260, 170));
    EXPECT_EQ(r->InqRect(), CRect(100, 100, 260, 170));
    EXPECT_EQ(g_sizes, (std::vector<std::pair<int, int>>{{130, 60}, {160, 70}}));
    // The middle of the left edge only moves x.
    Gesture(Edit(kShapeRectangle), {CPoint(100, 135), CPoint(102, 135)}, {CPoint(40, 400)}, CPoint(40, 400));
    EXPECT_EQ(r->InqRect(), CRect(40, 100, 260, 170));
    // The middle of the top edge (larger y) only moves y; past the other edge it flips.
    Gesture(Edit(kShapeRectangle), {CPoint(150, 170), CPoint(150, 168)}, {}, CPoint(999, 60));
    EXPECT_EQ(r->InqRect(), CRect(40, 60, 260, 100));
    EXPECT_EQ(Sel(), std::vector<CShape*>{r});
    // A press off every selected shape edits nothing.
    Gesture(Edit(kShapeRectangle), {CPoint(600, 600), CPoint(600, 600)}, {CPoint(700, 700)}, CPoint(700, 700));
    EXPECT_EQ(r->InqRect(), CRect(40, 60, 260, 100));

    // A line's end point follows the mouse, the other end stays.
    Gesture(Create(kShapeLine), {CPoint(300, 300)}, {}, CPoint(500, 400));
    auto* line = static_cast<CLine*>(Sel().front());
    ASSERT_EQ(line->CheckEditPoint(CPoint(510, 390), handle), 1);
    g_sizes.clear();
    Gesture(Edit(kShapeLine), {handle, CPoint(510, 390)}, {CPoint(600, 350)}, CPoint(650, 300));
    EXPECT_EQ(line->InqStartPt(), CPoint(300, 300));
    EXPECT_EQ(line->InqEndPt(), CPoint(650, 300));
    EXPECT_EQ(g_sizes, (std::vector<std::pair<int, int>>{{300, 50}}));
}

TEST_F(Protocol, TableBorderDragSharesTheTwoColumnsAnew) {
    Gesture(Create(kShapeTable), {CPoint(100, 100)}, {}, CPoint(500, 300));
    auto* t = static_cast<CTableControl*>(Sel().front());
    t->InqColumnIDList() = {1, 2};
    t->InqWidthScaleList() = {0.25f, 0.75f};
    CPoint handle;
    EXPECT_EQ(t->CheckEditPoint(CPoint(214, 200), handle), 1);
    EXPECT_EQ(handle, CPoint(200, 200));
    EXPECT_EQ(t->CheckEditPoint(CPoint(215, 200), handle), 0);
    EXPECT_EQ(t->InqCursorState(0, PackCursorPoint(CPoint(200, 250))), kCursorHorizontal);
    Gesture(Edit(kShapeTable), {CPoint(200, 200), CPoint(205, 200)}, {CPoint(260, 200)}, CPoint(300, 200));
    EXPECT_FLOAT_EQ(t->InqWidthScaleList()[0], 0.5f);
    EXPECT_FLOAT_EQ(t->InqWidthScaleList()[1], 0.5f);
    EXPECT_EQ(t->InqRect(), CRect(100, 100, 500, 300));
    // A drop outside the two columns changes nothing.
    Gesture(Edit(kShapeTable), {CPoint(300, 200), CPoint(300, 200)}, {}, CPoint(600, 200));
    EXPECT_FLOAT_EQ(t->InqWidthScaleList()[0], 0.5f);
    // Resizing the table lower than 31 units is refused.
    Gesture(Edit(kShapeTable), {CPoint(300, 300), CPoint(300, 299)}, {}, CPoint(300, 120));
    EXPECT_EQ(t->InqRect(), CRect(100, 100, 500, 300));
    Gesture(Edit(kShapeTable), {CPoint(300, 300), CPoint(300, 299)}, {}, CPoint(300, 140));
    EXPECT_EQ(t->InqRect(), CRect(100, 100, 500, 140));
}

TEST_F(Protocol, MovingTheSelectionMovesEveryShapeOrNothing) {
    Gesture(Create(kShapeRectangle), {CPoint(100, 100)}, {}, CPoint(200, 150));
    CShape* r = Sel().front();
    Gesture(Create(kShapeLine), {CPoint(300, 300)}, {}, CPoint(400, 350));
    CShape* l = Sel().front();
    Gesture(Create(kShapeRectangle), {CPoint(500, 500)}, {}, CPoint(550, 550));
    CShape* r2 = Sel().front();
    // r2 is grouped alone, so the group moves with its member.
    Sel() = {r2};
    page->AddGroupPattern();
    CGroup* g = page->InqGroupList().front();
    Sel() = {r, l, g};
    EXPECT_EQ(Gesture(Move(), {CPoint(150, 125)}, {CPoint(160, 110), CPoint(170, 100)}, CPoint(170, 100)), 0);
    EXPECT_EQ(r->InqRect(), CRect(120, 75, 220, 125));
    EXPECT_EQ(static_cast<CLine*>(l)->InqStartPt(), CPoint(320, 275));
    EXPECT_EQ(r2->InqRect(), CRect(520, 475, 570, 525));
    EXPECT_EQ(g->InqRect(), r2->InqRect());
    EXPECT_EQ(Gesture(Move(), {CPoint(150, 125)}, {CPoint(190, 125)}, CPoint(150, 125)), -1);
    EXPECT_EQ(r->InqRect(), CRect(120, 75, 220, 125));

    // A control's own move callback moves only the selected shapes of its kind.
    Sel() = {r, l};
    EXPECT_EQ(Gesture([](int m, void* d) { return CRectangle::MoveRectangle(m, d, 0); }, {CPoint(0, 0)}, {CPoint(5, 5)}, CPoint(10, -10)), 0);
    EXPECT_EQ(r->InqRect(), CRect(130, 65, 230, 115));
    EXPECT_EQ(static_cast<CLine*>(l)->InqStartPt(), CPoint(320, 275));
}

TEST_F(Protocol, CursorCodesOfHandlesAndLines) {
    CRectangle r;
    r.SetRect(CRect(100, 100, 200, 150));
    const std::pair<CPoint, int> cases[] = {
        {{100, 150}, 3}, {{200, 100}, 3}, {{150, 150}, 6}, {{150, 100}, 6}, {{200, 150}, 2},
        {{100, 100}, 2}, {{100, 125}, 5}, {{200, 125}, 5}, {{101, 150}, 0}, {{150, 125}, 0}};
    for (const auto& [p, code] : cases) EXPECT_EQ(r.InqCursorState(0, PackCursorPoint(p)), code) << p.x << "," << p.y;
    EXPECT_EQ(r.CanExtendToWhere(CPoint(200, 150)), 2);
    EXPECT_EQ(r.CanExtendToWhere(CPoint(150, 100)), 1);
    EXPECT_EQ(r.CanExtendToWhere(CPoint(100, 125)), 0);
    EXPECT_EQ(r.CanExtendToWhere(CPoint(120, 125)), 3);
    CLine falls, rises;
    falls.SetPt(CPoint(300, 100), CPoint(100, 200));  // ordered by x: (100,200) then (300,100)
    rises.SetPt(CPoint(100, 100), CPoint(300, 200));
    EXPECT_EQ(falls.InqCursorState(0, 0), 3);
    EXPECT_EQ(rises.InqCursorState(0, 0), 2);
}

// A memory DC in the view's mapping, white, 600 x 600 pixels.
struct Canvas {
    Canvas() {
        mem = win::CreateCompatibleDC(nullptr);
        bmp = win::CreateCompatibleBitmap(mem, 600, 600);
        old = win::SelectObject(mem, bmp);
        win::RECT all{0, 0, 600, 600};
        win::HBRUSH white = win::CreateSolidBrush(0xFFFFFF);
        win::FillRect(mem, &all, white);
        win::DeleteObject(white);
        win::SetMapMode(mem, win::MM_LOENGLISH);
        win::SetWindowOrgEx(mem, 0, 600, nullptr);  // logical (0..600) upward
        dc.Attach(mem);
    }
    ~Canvas() {
        dc.Detach();
        win::SelectObject(mem, old);
        win::DeleteObject(bmp);
        win::DeleteDC(mem);
    }
    // Non-white pixels in the logical rectangle (x0..x1, y0..y1).
    int Ink(int x0, int y0, int x1, int y1) { return Count(x0, y0, x1, y1, [](win::COLORREF c) { return c != 0xFFFFFF; }); }
    // Pixels of one colour there.
    int Pixels(int x0, int y0, int x1, int y1, win::COLORREF colour) {
        return Count(x0, y0, x1, y1, [colour](win::COLORREF c) { return c == colour; });
    }
    template <class Pred>
    int Count(int x0, int y0, int x1, int y1, Pred pred) {
        win::POINT p[2] = {{x0, y1}, {x1, y0}};
        win::LPtoDP(mem, p, 2);
        // GetPixel takes logical units: read the pixels 1:1.
        win::SetMapMode(mem, win::MM_TEXT);
        win::SetWindowOrgEx(mem, 0, 0, nullptr);
        int n = 0;
        for (int x = std::max<int>(0, p[0].x); x < std::min<int>(600, p[1].x); ++x)
            for (int y = std::max<int>(0, p[0].y); y < std::min<int>(600, p[1].y); ++y)
                n += pred(win::GetPixel(mem, x, y)) ? 1 : 0;
        win::SetMapMode(mem, win::MM_LOENGLISH);
        win::SetWindowOrgEx(mem, 0, 600, nullptr);
        return n;
    }
    win::HDC mem;
    win::HBITMAP bmp;
    win::HGDIOBJ old;
    win::CDC dc;
};

TEST_F(Protocol, ErasingInWhiteLeavesNothingOfASelectedControl) {
    Canvas c;
    std::vector<CShape*> shapes;
    for (int kind : {kShapeLine, kShapeRectangle, kShapeTextLabel, kShapeTable, kShapePicture}) {
        Gesture(Create(kind), {CPoint(100, 100)}, {}, CPoint(300, 250));
        shapes.push_back(Sel().front());
    }
    for (CShape* s : shapes) {
        SCOPED_TRACE(s->InqType());
        s->SetState(1);
        s->Draw(&c.dc, 0);
        EXPECT_GT(c.Ink(80, 80, 320, 270), 0);
        page->PaintSpecifyCtrls(&c.dc, s, 0xFFFFFF);
        EXPECT_EQ(c.Ink(80, 80, 320, 270), 0);
    }
}

// A selected control's handles lie over its body (an opaque fill does not
// cover them), and a handle whose square leaves the paper is not drawn.
TEST_F(Protocol, HandlesAreDrawnOverTheBodyAndOnlyOnThePaper) {
    const win::COLORREF red = 0x0000FF;
    CRectangle rect;
    CTextLabel label;
    rect.SetOpaque(1);
    rect.SetFillColor(red);
    label.SetOpaque(1);
    label.SetFillColor(red);
    for (CRectShape* s : std::initializer_list<CRectShape*>{&rect, &label}) {
        SCOPED_TRACE(s->InqType());
        Canvas c;
        s->SetRect(CRect(3, 100, 300, 250));
        s->SetState(1);
        s->Draw(&c.dc, 0);
        // The (right, bottom) handle's square reaches 5 into the fill: its
        // inside is the DC's brush, not the fill.
        EXPECT_GT(c.Pixels(150, 150, 250, 200, red), 1000) << "the fill";
        EXPECT_EQ(c.Pixels(296, 101, 299, 104, red), 0) << "the fill over the handle";
        EXPECT_GT(c.Ink(301, 96, 305, 104), 0) << "the handle's outer half";
        // The left handles' squares (x -2..8) leave the paper: nothing left of the frame.
        EXPECT_EQ(c.Ink(0, 90, 2, 260), 0) << "a handle outside the paper";
    }
}

TEST_F(Protocol, LabelLinesAreCutAtTheBoxAndAmpersandsShowAsThemselves) {
    Canvas c;
    CTextLabel label;
    label.SetOpaque(0);
    label.SetPenStyle(5);  // no frame: only text makes ink
    LOGFONT f = DefaultReportFont();
    f.lfHeight = -20;  // as report files keep their heights
    label.SetLogFont(f);
    label.SetTextLabel("AAAA\r\nBBBB\nCCCC");
    // The line height is that of "111": measure it in the same font, made
    // by the report's font rule: -(-20 x 100 / 72) = 28 print units, times
    // 1.4 truncated on the screen, 39: a positive height, the cell's.
    win::SIZE one{};
    {
        LOGFONT lf = f;
        lf.lfHeight = 39;
        win::HFONT font = win::CreateFontIndirect(&lf);
        win::HGDIOBJ o = win::SelectObject(c.mem, font);
        win::GetTextExtentPoint32(c.mem, "111", 3, &one);
        win::SelectObject(c.mem, o);
        win::DeleteObject(font);
    }
    const int h = static_cast<int>(one.cy);
    ASSERT_GT(h, 10);
    // A text area one and a half lines high below the box's top (y 500).
    label.SetRect(CRect(50, 500 - 10 - h * 3 / 2, 550, 500));
    label.Draw(&c.dc, 1);
    const int top = 495, areaBottom = 500 - 10 - h * 3 / 2 + 5;
    EXPECT_GT(c.Ink(55, top - h, 545, top), 20);           // first line whole
    EXPECT_GT(c.Ink(55, areaBottom, 545, top - h), 0);     // second line, cut
    EXPECT_EQ(c.Ink(0, 0, 600, areaBottom), 0);            // nothing below the area
    // "A&B" shows three glyphs; a mnemonic would have shown two and a line.
    Canvas d;
    CTextLabel amp;
    amp.SetPenStyle(5);
    amp.SetOpaque(0);
    amp.SetLogFont(f);
    amp.SetTextLabel("A&B");
    amp.SetRect(CRect(50, 300, 550, 500));
    amp.Draw(&d.dc, 1);
    CTextLabel plain;
    plain.SetPenStyle(5);
    plain.SetOpaque(0);
    plain.SetLogFont(f);
    plain.SetTextLabel("AB");
    Canvas e;
    plain.SetRect(CRect(50, 300, 550, 500));
    plain.Draw(&e.dc, 1);
    EXPECT_GT(d.Ink(0, 0, 600, 600), e.Ink(0, 0, 600, 600) + 20);
}

// The table tool drew nothing, so every table was an empty box.
// Printed (mode 2, no grey), the header shows each column's catalogue name
// in its own cell, wrapped into as many lines as the longest needs, and
// nothing below the header.
TEST_F(Protocol, TableHeaderShowsEveryColumnNameWrappedInItsCell) {
    Canvas c;
    CTableControl::SetToolPointer(new CTableControlOutPutTool);
    CTableControlOutPutTool* tool = CTableControl::InqToolPointer();
    CTableControl table;
    table.SetRect(CRect(50, 100, 550, 500));
    // The average character width of the head font as printed.
    win::TEXTMETRIC tm{};
    {
        tool->headFont = table.InqHeadInfoFont();
        win::CFont* before = tool->SelectHeaderFont(&c.dc, 2);
        win::GetTextMetrics(c.mem, &tm);
        c.dc.SelectObject(before);
    }
    const int average = static_cast<int>(tm.tmAveCharWidth), line = static_cast<int>(tm.tmHeight + tm.tmExternalLeading);
    ASSERT_GT(average, 0);
    // Widths 100, 250 and 150: names needing one, three and two lines.
    const std::string one(static_cast<std::size_t>(100 / average), 'N');
    const std::string three(static_cast<std::size_t>(500 / average + 1), 'M');
    const std::string two(static_cast<std::size_t>(150 / average + 1), 'W');
    CTableAttr attr;
    attr.SetID(900);
    attr.SetName("Parts");
    attr.AddColumn(1, one);
    attr.AddColumn(2, three);
    attr.AddColumn(3, two);
    CProductAttrMgr::Instance()->AddTableAttr(attr);
    table.SetTableType(900);
    table.InqColumnIDList() = {1, 2, 3};
    table.InqWidthScaleList() = {0.2f, 0.5f, 0.3f};
    table.Draw(&c.dc, 2);
    {
        win::CFont* before = tool->SelectHeaderFont(&c.dc, 2);
        EXPECT_EQ(tool->DrawHeader(c.mem, -1), 3) << "as high as the column that needs most lines";
        c.dc.SelectObject(before);
    }
    const int top = 500;
    auto band = [&](int x0, int x1, int k) { return c.Ink(x0 + 4, top - (k + 1) * line + 2, x1 - 4, top - k * line - 2); };
    EXPECT_GT(band(50, 150, 0), 10) << "first name, one line";
    EXPECT_EQ(band(50, 150, 1), 0);
    for (int k = 0; k < 3; ++k) EXPECT_GT(band(150, 400, k), 10) << "second name, line " << k;
    EXPECT_GT(band(400, 550, 0), 10) << "third name, first line";
    EXPECT_GT(band(400, 550, 1), 0) << "third name, its rest";
    EXPECT_EQ(band(400, 550, 2), 0);
    EXPECT_EQ(c.Ink(52, 102, 548, top - 3 * line - 3), 0) << "nothing below the header";
    // In the work view (mode 0) the header cells are grey and the table has its frame.
    Canvas v;
    table.Draw(&v.dc, 0);
    EXPECT_GT(v.Ink(52, top - line + 2, 148, top - 2), 100 * (line - 4) / 2) << "grey cells";
    EXPECT_GT(v.Ink(45, 100, 55, 300), 0) << "the table's left side";
    CProductAttrMgr::Instance()->ClearTableAttr();
    CTableControl::SetToolPointer(nullptr);
    // Without a tool the table shows nothing but its handles.
    Canvas bare;
    table.SetState(0);
    table.Draw(&bare.dc, 0);
    EXPECT_EQ(bare.Ink(0, 0, 600, 600), 0);
}

// A data control shows its item's catalogue name in the work view and the
// host's value when printed, where its alignment puts it; without a tool,
// only its box.
TEST_F(Protocol, DataControlsShowTheNameOnScreenAndTheHostsValueInPrint) {
    struct HostTool : CZentrovaDataTypeTool {
        char* GetVariableTextFromDataTypeID(int id) override {
            value = id == 5 ? "WWWWWWWW" : "";
            return value.data();
        }
        std::string value;
    };
    CReportAttr type;
    type.SetReportTypeID(doc->InqReportType());
    type.AddData(5, "MMMMMMMM");
    CProductAttrMgr::Instance()->AddReportAttr(type);
    CZentrovaDataControl data;
    data.SetDataType(5);
    data.SetPenStyle(5);  // no frame: only text makes ink
    data.SetOpaque(0);
    data.SetRect(CRect(50, 300, 550, 400));
    auto inkOf = [&](int mode, int align, int x0, int x1) {
        Canvas c;
        data.SetAlignMode(align);
        data.Draw(&c.dc, mode);
        return c.Ink(x0, 300, x1, 400);
    };
    CZentrovaDataControl::SetToolPointer(nullptr);
    EXPECT_EQ(inkOf(0, 0, 0, 600), 0) << "no tool, no text";
    CZentrovaDataControl::SetToolPointer(new CZentrovaDataTypeTool);
    EXPECT_GT(inkOf(0, 0, 50, 300), 20) << "the name, left-aligned";
    EXPECT_EQ(inkOf(0, 0, 300, 600), 0);
    EXPECT_EQ(inkOf(2, 0, 0, 600), 0) << "the engine's tool has no values to print";
    CZentrovaDataControl::SetToolPointer(new HostTool);
    EXPECT_GT(inkOf(2, 2, 300, 550), 20) << "the host's value, right-aligned";
    EXPECT_EQ(inkOf(2, 2, 0, 300), 0);
    data.SetDataType(6);
    EXPECT_EQ(inkOf(2, 0, 0, 600), 0) << "an empty value prints nothing";
    CZentrovaDataControl::SetToolPointer(nullptr);
    CProductAttrMgr::Instance()->ClearReportAttr();
}

TEST_F(Protocol, GroupIdsShiftAndSelectByIndex) {
    Gesture(Create(kShapeRectangle), {CPoint(100, 100)}, {}, CPoint(200, 150));
    CShape* a = Sel().front();
    Gesture(Create(kShapeRectangle), {CPoint(300, 100)}, {}, CPoint(400, 150));
    CShape* b = Sel().front();
    Sel() = {a, b};
    CGroup* g = page->AddGroupPattern();
    EXPECT_EQ(g->GetGroupIndex(), 0);
    g->OffSetGroupID(2);
    EXPECT_EQ(g->GetGroupIndex(), 2);
    EXPECT_EQ(a->GetGroupID(), 2);
    g->OffSetGroupID(-2);
    g->SetState(0);
    Sel().clear();
    page->SelectGroupByID(0);
    EXPECT_EQ(g->InqState(), 1);
    EXPECT_TRUE(Sel().empty());
    page->SelectGroupByID(5);  // no such group: nothing
    g->SelectAllShape();
    EXPECT_EQ(Sel(), (std::vector<CShape*>{a, b}));
    EXPECT_EQ(a->InqState(), 1);
    // The line tool forwards command 103 to the line's move callback.
    Sel().clear();
    CFDDrawLineTool tool;
    CPoint p(1, 1);
    CFDDrawLineTool::MoveArgs args{kMsgButtonUp, &p, 0};
    CFDDrawLineTool::MoveArgs press{kMsgButtonDown, &p, 0};
    EXPECT_EQ(tool.OnCommand(win::MAKELONG(0, 103), reinterpret_cast<win::LPARAM>(&press)), 0);
    EXPECT_EQ(tool.OnCommand(win::MAKELONG(0, 103), reinterpret_cast<win::LPARAM>(&args)), -1);
    EXPECT_EQ(tool.OnCommand(win::MAKELONG(0, 104), reinterpret_cast<win::LPARAM>(&args)), 0);
}

}  // namespace
