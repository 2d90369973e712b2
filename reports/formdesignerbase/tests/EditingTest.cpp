// Editing commands, clipboard, queue, groups and layout tools on a page.
#include <gtest/gtest.h>

#include "reports/formdesignerbase/CtrlIDMgr.h"
#include "reports/formdesignerbase/FDCmdExecuter.h"
#include "reports/formdesignerbase/FDCtrlFactory.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/LayeroutTool.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/ReportController.h"

using namespace fdb;

namespace {

// Runs editing commands through CFDCmdExecuter, or calls the page, queue and layout tool directly,
// and checks the resulting rectangles, selection, groups and ids. Commands take no shape argument:
// they act on the shared selection list or on the clipboard, so each step depends on what the step
// before left there. Selection, clipboard and queue are reached through static accessors and would
// outlive a test, hence the fixture empties the selection on both sides and releases the other two
// before the report. Y grows upward, so a rectangle's second number is its lower edge.
struct Editing : ::testing::Test {
    void SetUp() override {
        doc = CReportFactory::InitInstance();
        doc->CreateNewReport(0);
        page = doc->InqPageSet()->InqCurrentPage();
        Sel().clear();
    }
    void TearDown() override {
        Sel().clear();
        CClipBoardMgr::Release();
        CFDCmdQueue::Release();
        doc->Release();
    }
    static std::vector<CShape*>& Sel() { return CReportController::InqSelectedPatternList(); }
    // Execute hands the new shape back in cmd.shapes. The tests also count on it being the only
    // selected shape afterwards, so a Run can follow at once.
    CShape* Create(int type, int x1, int y1, int x2, int y2) {
        _FD_CMD cmd;
        cmd.type = type;
        cmd.x1 = x1, cmd.y1 = y1, cmd.x2 = x2, cmd.y2 = y2;
        EXPECT_EQ(CFDCmdExecuter::Execute(&cmd), 1);
        return cmd.shapes.front();
    }
    int Run(int type, int dx = 0, int dy = 0) {
        _FD_CMD cmd;
        cmd.type = type;
        cmd.dx = dx, cmd.dy = dy;
        return CFDCmdExecuter::Execute(&cmd);
    }
    CFormDesigner* doc = nullptr;
    CPage* page = nullptr;
};

TEST_F(Editing, PastesStepDownAndRightUntilTheAnchorLeavesThePaper) {
    CShape* r = Create(kCmdCreateRectangle, 100, 150, 200, 100);
    // The corners may come in either y order; the stored rectangle has the smaller y first.
    EXPECT_EQ(r->InqRect(), CRect(100, 100, 200, 150));
    ASSERT_EQ(Sel(), std::vector<CShape*>{r});
    Run(kCmdCopy);
    // The 15 unit step adds up over pastes of one copy: x 100 becomes 115, 130, 145 and y 100
    // becomes 85, 70, 55.
    const CRect expected[] = {{115, 85, 215, 135}, {130, 70, 230, 120}, {145, 55, 245, 105}};
    for (const CRect& e : expected) {
        Run(kCmdPaste);
        ASSERT_EQ(Sel().size(), 1u);
        EXPECT_EQ(Sel()[0]->InqRect(), e);
    }
    EXPECT_EQ(page->InqPatternList().size(), 4u);

    // An anchor at y 10 no longer moves: the paste lands on the shape's place.
    CShape* low = Create(kCmdCreateRectangle, 300, 10, 340, 40);
    // Create left only the new shape selected, so this copy replaces the earlier one. A step of 15
    // from y 10 would end at -5.
    Run(kCmdCopy);
    Run(kCmdPaste);
    EXPECT_EQ(Sel()[0]->InqRect(), low->InqRect());
    // An unknown command type yields 0, where the known ones checked here yield 1.
    EXPECT_EQ(Run(99), 0);
}

TEST_F(Editing, CutDeleteAndMove) {
    CShape* a = Create(kCmdCreateRectangle, 10, 10, 50, 50);
    EXPECT_EQ(Run(kCmdMove, 0, 0), 1);
    EXPECT_EQ(a->InqRect(), CRect(10, 10, 50, 50));
    EXPECT_EQ(Run(kCmdMove, 5, -3), 1);
    EXPECT_EQ(a->InqRect(), CRect(15, 7, 55, 47));
    Run(kCmdCut);
    EXPECT_TRUE(page->InqPatternList().empty());
    // The clipboard holds the very pointer that was on the page, so a cut shape must stay alive
    // after leaving the page's list.
    EXPECT_EQ(CClipBoardMgr::Instance()->GetCtrs(), std::vector<CShape*>{a});
    Run(kCmdPaste);
    ASSERT_EQ(page->InqPatternList().size(), 1u);

    // Deleting a group deletes its members and gives their ids back.
    CCtrlIDMgr::ResetForTests();
    Sel().clear();
    CShape* b = Create(kCmdCreateRectangle, 100, 100, 150, 150);
    CShape* c = Create(kCmdCreateLine, 200, 200, 300, 250);
    Sel() = {b, c};
    page->AddGroupPattern();
    ASSERT_EQ(page->InqGroupList().size(), 1u);
    // Delete acts on the selection, so this relies on AddGroupPattern having left the new group
    // selected in place of b and c.
    Run(kCmdDelete);
    EXPECT_TRUE(page->InqGroupList().empty());
    EXPECT_EQ(page->InqPatternList().size(), 1u);
    EXPECT_TRUE(Sel().empty());
    // The shape pasted earlier is still on the page, but the ids were reset after it was made, so
    // only those handed out since then count here.
    EXPECT_TRUE(CCtrlIDMgr::InUse().empty());
}

// A Cut with nothing selected leaves the clipboard as it was (what was
// copied can still be pasted); a Cut of a selection replaces it.
TEST_F(Editing, CutWithNothingSelectedKeepsTheClipboard) {
    CShape* a = Create(kCmdCreateRectangle, 10, 10, 50, 50);
    Run(kCmdCopy);
    // Taken by value, so the comparison after the empty Cut is with the old contents.
    const std::vector<CShape*> copied = CClipBoardMgr::Instance()->GetCtrs();
    ASSERT_EQ(copied.size(), 1u);
    Sel().clear();
    EXPECT_EQ(Run(kCmdCut), 1);
    EXPECT_EQ(CClipBoardMgr::Instance()->GetCtrs(), copied);
    EXPECT_EQ(page->InqPatternList(), std::vector<CShape*>{a});
    Run(kCmdPaste);
    ASSERT_EQ(Sel().size(), 1u);
    EXPECT_EQ(page->InqPatternList().size(), 2u);

    CShape* b = Create(kCmdCreateLine, 200, 200, 300, 250);
    ASSERT_EQ(Sel(), std::vector<CShape*>{b});
    EXPECT_EQ(Run(kCmdCut), 1);
    EXPECT_EQ(CClipBoardMgr::Instance()->GetCtrs(), std::vector<CShape*>{b});
    EXPECT_EQ(page->InqPatternList().size(), 2u);
}

TEST_F(Editing, GroupsMergeAndRenumber) {
    CFDCtrlFactory f;
    std::vector<CShape*> shapes;
    for (int i = 0; i < 8; ++i) {
        CShape* s = f.Create(kShapeRectangle);
        s->SetRect(CRect(i * 20, 0, i * 20 + 10, 10));
        page->AddPatternToTail(s);
        shapes.push_back(s);
    }
    for (int g = 0; g < 4; ++g) {  // groups 0..3 of two shapes each
        Sel() = {shapes[2 * g], shapes[2 * g + 1]};
        page->AddGroupPattern();
    }
    auto& groups = page->InqGroupList();
    ASSERT_EQ(groups.size(), 4u);
    // Kept by pointer to show that the same group object slides to a lower index when groups
    // before it merge or go.
    CGroup* third = groups[3];
    Sel() = {groups[1], groups[2]};
    page->AddGroupPattern();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[1]->InqMembers().size(), 4u);
    EXPECT_EQ(groups[2], third);
    for (CShape* m : third->InqMembers()) EXPECT_EQ(m->GetGroupID(), 2);
    for (CShape* m : groups[1]->InqMembers()) EXPECT_EQ(m->GetGroupID(), 1);
    // The merged group spans shapes 2 to 5: left 2 * 20 = 40, right 5 * 20 + 10 = 110.
    EXPECT_EQ(groups[1]->InqRect(), CRect(40, 0, 110, 10));

    EXPECT_EQ(page->UnGroupByID(0), 1);
    EXPECT_EQ(shapes[0]->GetGroupID(), -1);
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_EQ(third->InqGroupIndex(), 1);
    for (CShape* m : third->InqMembers()) EXPECT_EQ(m->GetGroupID(), 1);
    EXPECT_EQ(page->UnGroupByID(-1), 0);

    page->SelectAll();  // grouped shapes only through their groups
    // Two freed shapes plus the two remaining groups; the six grouped shapes are not listed
    // themselves.
    EXPECT_EQ(Sel().size(), 2u + 2u);
}

TEST_F(Editing, QueueKeepsTheLastTen) {
    CFDCmdQueue* q = CFDCmdQueue::Instance();
    EXPECT_EQ(q->Pop(), nullptr);
    std::vector<_FD_CMD*> pushed;
    // The eleventh push still succeeds but drops the oldest entry, type 0. Pop then returns 10
    // down to 1 and passes ownership to the caller, which deletes each command.
    for (int i = 0; i < 11; ++i) {
        auto* c = new _FD_CMD;
        c->type = i;
        pushed.push_back(c);
        EXPECT_EQ(q->Push(c), 1);
    }
    EXPECT_EQ(q->Size(), 10u);
    EXPECT_EQ(q->InqStackTop(), pushed[10]);
    _FD_CMD* top = q->Pop();
    EXPECT_EQ(top, pushed[10]);
    delete top;
    for (int i = 9; i >= 1; --i) {
        _FD_CMD* c = q->Pop();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->type, i);
        delete c;
    }
    EXPECT_EQ(q->Pop(), nullptr);
}

TEST_F(Editing, AlignScaleAndSnap) {
    CLayeroutTool tool;
    CRectangle a, b;
    a.SetRect(CRect(50, 0, 60, 10));
    b.SetRect(CRect(80, 20, 100, 40));
    tool.AlignLeft({&a});
    EXPECT_EQ(a.InqRect().left, 50);
    tool.AlignLeft({&a, &b});
    EXPECT_EQ(b.InqRect(), CRect(50, 20, 70, 40));
    // The highest top, b's 40, is the target whatever the list order; a keeps its height of 10.
    tool.AlignTop({&a, &b});
    EXPECT_EQ(a.InqRect(), CRect(50, 30, 60, 40));
    CLine line;
    line.SetPt(CPoint(10, 10), CPoint(30, 20));
    tool.AlignLeft({&b, &line});  // a line stops at x 0
    EXPECT_EQ(line.InqStartPt().x, 10);
    line.MoveLeft(50);
    EXPECT_EQ(line.InqStartPt().x, 0);
    line.SetPt(CPoint(1000, 10), CPoint(900, 10));
    line.MoveRight(50);
    // Each end is limited by itself: 1000 + 50 stops at 1020 while 900 + 50 reaches 950, so the
    // line gets shorter.
    EXPECT_EQ(line.InqStartPt(), CPoint(1020, 10));
    EXPECT_EQ(line.InqEndPt(), CPoint(950, 10));

    CRectangle s;
    s.SetRect(CRect(100, 50, 301, 151));
    tool.ScaleCtrl(&s, 0.5f, 0.5f);
    // Every coordinate is scaled, position included, and fractions are cut: 150.5 gives 150 and
    // 75.5 gives 75.
    EXPECT_EQ(s.InqRect(), CRect(50, 25, 150, 75));
    CLayeroutToolEx::MoveCtrls({&s}, 0, 10);
    // A positive dy moves down here (25 - 10 = 15), the opposite of kCmdMove, which adds dy to y.
    EXPECT_EQ(s.InqRect(), CRect(50, 15, 150, 65));

    // Margins 120 (left) and Y0 = 1320 - 120 = 1200, grid 10.
    doc->InqPageSet()->SetGridLineSize(CSize(10, 10));
    // Halfway values go towards the margin from both sides: 125 and 115 both snap to 120.
    const struct { int in, x; } xs[] = {{124, 120}, {125, 120}, {126, 130}, {115, 120}, {114, 110}};
    for (const auto& c : xs) EXPECT_EQ(CLayeroutTool::AlignGridLine(CPoint(c.in, 1200)).x, c.x) << c.in;
    const struct { int in, y; } ys[] = {{1195, 1200}, {1205, 1200}, {1194, 1190}};
    for (const auto& c : ys) EXPECT_EQ(CLayeroutTool::AlignGridLine(CPoint(120, c.in)).y, c.y) << c.in;
    // A grid width of 0 turns snapping off for x and leaves it unchanged.
    doc->InqPageSet()->SetGridLineSize(CSize(0, 10));
    EXPECT_EQ(CLayeroutTool::AlignGridLine(CPoint(123, 1200)).x, 123);
}

}  // namespace
