// Document, pages, id pool, shapes and the catalogue.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "reports/formdesignerbase/CtrlIDMgr.h"
#include "reports/formdesignerbase/FDCtrlFactory.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/Rectangle.h"

using namespace fdb;

namespace {

// The pool is shared by the whole process, so the test resets it at both ends. With 1, 2 and 3 in
// use, freeing 2 makes 2 the next id, and the one after it is 4 because 3 is still taken.
TEST(CtrlIDMgr, HandsOutTheSmallestFreeId) {
    CCtrlIDMgr::ResetForTests();
    EXPECT_EQ(CCtrlIDMgr::Allocate(), 1);
    EXPECT_EQ(CCtrlIDMgr::Allocate(), 2);
    EXPECT_EQ(CCtrlIDMgr::Allocate(), 3);
    CCtrlIDMgr::Free(2);
    CCtrlIDMgr::Free(17);  // never given out
    EXPECT_EQ(CCtrlIDMgr::Allocate(), 2);
    EXPECT_EQ(CCtrlIDMgr::Allocate(), 4);
    CCtrlIDMgr::Free(1);
    EXPECT_EQ(CCtrlIDMgr::Allocate(), 1);
    // Freeing the highest ids in any order leaves the pool empty again.
    for (int id : {3, 1, 4, 2}) CCtrlIDMgr::Free(id);
    EXPECT_TRUE(CCtrlIDMgr::InUse().empty());
    // Counting starts at 1 again, so no earlier high mark is remembered.
    EXPECT_EQ(CCtrlIDMgr::Allocate(), 1);
    CCtrlIDMgr::ResetForTests();
}

TEST(CtrlIDMgr, ControlsReleasedWithTheirPageGiveTheirIdsBack) {
    // The reset has to come before the document is made, since the exact ids are compared below.
    CCtrlIDMgr::ResetForTests();
    CFormDesigner* doc = CReportFactory::InitInstance();
    doc->CreateNewReport(0);
    CFDCtrlFactory f;
    for (int kind : {kShapeLine, kShapeRectangle, kShapeGroup})
        doc->InqPageSet()->InqCurrentPage()->AddPatternToTail(f.Create(kind));
    // Exactly three ids also shows that the new report and its page take none for themselves.
    EXPECT_EQ(CCtrlIDMgr::InUse(), (std::vector<int>{1, 2, 3}));
    // The test never releases the controls itself; dropping the pages has to do it.
    doc->InqPageSet()->ResetPageSet();
    EXPECT_TRUE(CCtrlIDMgr::InUse().empty());
    doc->Release();
}

// Gives each test a new report with a single page at index 0, and releases it afterwards.
struct Doc : ::testing::Test {
    void SetUp() override { doc = CReportFactory::InitInstance(); doc->CreateNewReport(0); }
    void TearDown() override { doc->Release(); }
    CFormDesigner* doc = nullptr;
};

TEST_F(Doc, PagesRenumberAndRangesAreChecked) {
    CPageSet* set = doc->InqPageSet();
    EXPECT_EQ(set->InqPage(-1), nullptr);
    EXPECT_EQ(set->InqPage(1), nullptr);
    EXPECT_EQ(set->RemovePage(1), 0);
    CPage* first = set->InqPage(0);
    // Inserting at 0 pushes the old page to index 1. Its footer answers with a page index too,
    // which has to move along with the page.
    set->InsertPage(0);
    EXPECT_EQ(first->InqPageIndex(), 1);
    EXPECT_EQ(first->InqPageFooter()->InqPageIndex(), 1);
    EXPECT_EQ(set->InqPageCount(), 2);
}

TEST_F(Doc, DirtyWhenAnyPageChangedSinceSave) {
    CPageSet* set = doc->InqPageSet();
    set->AddPage();
    set->ResetDirty();
    EXPECT_EQ(set->IsDirty(), 0);  // two pages, just saved
    CFDCtrlFactory f;
    // The change is made on the second page, so a check that looks at the first page alone would
    // fail here.
    set->InqPage(1)->AddPatternToTail(f.Create(kShapeRectangle));
    EXPECT_EQ(set->IsDirty(), 1);
}

TEST_F(Doc, CustomTextLimits) {
    CPageHeader h;
    ASSERT_EQ(h.SetCustomText("keep", 2), 1);
    const std::string long255(255, 'x');
    // With a terminator, 255 characters need 256 bytes, one more than buf holds. The refused call
    // must leave both text and position alone, so 2 is read back and not the 0 passed here.
    EXPECT_EQ(h.SetCustomText(long255.c_str(), 0), 0);
    char buf[255];
    int pos = 0;
    h.InqCustomText(buf, pos);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(h.SetCustomText("", 2), 1);
    h.InqCustomText(buf, pos);
    // The call was accepted with position 2, yet the position reads back as 1.
    EXPECT_EQ(pos, 1);
}

TEST_F(Doc, DefaultPageGeometryAndGrid) {
    CPage* page = doc->InqPageSet()->InqPage(0);
    // The null device context means that just the line counts are looked at. Both edges count: 780
    // / 2 + 1 = 391 and 1080 / 2 + 1 = 541.
    const CSize lines = page->Draw_GridLine(nullptr, 0);
    EXPECT_EQ(lines.cx, 391);  // 780 view units wide at 2
    EXPECT_EQ(lines.cy, 541);  // 1080 high
    // The two rectangles differ in their left edge alone, which puts the limit between 0 and 1.
    EXPECT_EQ(CFDDrawTool::IsExceedPape(CRect(0, 10, 100, 100)), 1);
    EXPECT_EQ(CFDDrawTool::IsExceedPape(CRect(1, 10, 100, 100)), 0);
}

TEST_F(Doc, ShapesNormaliseAndCopy) {
    CRectangle r;
    // The corners are given in reverse, bottom right first, and must come back in order.
    r.SetRect(CPoint(100, 50), CPoint(10, 5));
    EXPECT_EQ(r.InqRect(), CRect(10, 5, 100, 50));
    r.SetRect(CRect(10, 20, 110, 70));
    // The area to repaint is 6 units larger on each side: 10 - 6 = 4, 20 - 6 = 14, 110 + 6 = 116,
    // 70 + 6 = 76.
    EXPECT_EQ(r.InqInvalidateRect(), CRect(4, 14, 116, 76));
    r.SetPasteAnchor(PasteAnchor::Create(CPoint(1, 9), CPoint(5, 3)));
    // Counts the hold of r itself by hand, so that the copy raises it to 2 and releasing the copy
    // brings it back to 1.
    r.InqPasteAnchor()->useCount = 1;
    r.SetGroupID(3);
    CFDCtrlFactory f;
    CShape* copy = f.Create(&r);
    EXPECT_EQ(copy->InqRect(), r.InqRect());
    // The copy shares the anchor but not the group: r is in group 3, the copy in none.
    EXPECT_EQ(copy->GetGroupID(), -1);
    EXPECT_EQ(copy->InqPasteAnchor(), r.InqPasteAnchor());
    EXPECT_EQ(r.InqPasteAnchor()->useCount, 2);
    EXPECT_EQ(r.InqPasteAnchor()->x, 5);
    EXPECT_EQ(r.InqPasteAnchor()->y, 3);
    EXPECT_NE(copy->InqCtrlID(), -1);
    copy->Release();
    EXPECT_EQ(r.InqPasteAnchor()->useCount, 1);
    EXPECT_EQ(f.Create(8), nullptr);
}

TEST(ProductAttrMgr, ReadsTheCatalogueAndAnswersLookups) {
    CProductAttrMgr::Release();
    // The process id keeps test runs that go on at the same time from using one file.
    const auto path = std::filesystem::temp_directory_path() / ("fdb-cat-" + std::to_string(::getpid()) + ".xml");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(path) << R"(<?xml version="1.0"?>
<Vars><!-- c -->
 <ReportCollection>
  <Report typeid="3" displayname="Part" typeName="PT">
   <DataObj><DataItem nid="11" name="Part name"/><DataItem nid="12" name="Material"/></DataObj>
   <PictureObj><PictureItem nid="2" name="Flat"/></PictureObj>
   <TableObj><TableInstance typeid="40"/></TableObj>
  </Report>
  <Report typeid="4" displayname="Sheet" typeName="SH"/>
 </ReportCollection>
 <TableCollection><Table nid="40" displayname="Tools"><Column nid="1" name="Station"/></Table></TableCollection>
 <Other/>
</Vars>)";
    CProductAttrMgr* m = CProductAttrMgr::Instance();
    ASSERT_EQ(m->LoadProductAttrFile(path.string().c_str()), 1);
    // The file is gone before the lookups, so they must be answered from memory.
    std::filesystem::remove(path);
    EXPECT_EQ(m->GetAssemblyState(), 1);
    // Defaults are the first entries in file order: report 3, and within it data item 11. Report 4
    // has no data items, hence the -1.
    EXPECT_EQ(m->GetDefaultReportType(), 3);
    EXPECT_EQ(m->GetDefaultDataID(3), 11);
    EXPECT_EQ(m->GetDefaultDataID(4), -1);
    EXPECT_EQ(m->GetDefaultTableID(3), 40);
    EXPECT_EQ(m->GetDefaultPictureID(3), 2);
    // The flag holds the two letters of typeName with the first in the low byte: 'S' is 0x53 and
    // 'H' is 0x48, which gives 0x4853.
    ASSERT_NE(m->GetReportAttrByTypeFlag('S' | ('H' << 8)), nullptr);
    EXPECT_EQ(m->GetReportAttrByTypeFlag('S' | ('H' << 8))->GetReportTypeID(), 4);
    EXPECT_EQ(m->GetReportAttrByIndex(2), nullptr);
    EXPECT_EQ(m->GetTableIndex(40), 0);
    std::string name = "unchanged";
    // An unknown id leaves the caller's string untouched.
    m->GetReportAttr(3)->GetDataById(99, name);
    EXPECT_EQ(name, "unchanged");
    int id = -5;
    m->GetReportAttr(3)->GetDataByIndex(1, id, name);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(name, "Material");
    EXPECT_EQ(m->LoadProductAttrFile("/nonexistent/cat.xml"), 0);
    CProductAttrMgr::Release();
}

// A catalogue the program cannot use answers 0, so that start-up ends, and
// leaves the lists and the assembly state as they were; a file it can read
// answers 1 even where a collection holds nothing it knows.
TEST(ProductAttrMgr, LoadAnswersZeroForAFileItCannotUseAndKeepsWhatItHad) {
    CProductAttrMgr::Release();
    const auto dir = std::filesystem::temp_directory_path() / ("fdb-cats-" + std::to_string(::getpid()));
    // A folder with a file's name: the path exists but cannot be read as a catalogue.
    std::filesystem::create_directories(dir / "a-folder.xml");
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file of that name
        int result;
        std::size_t reports;  // after the load, from one report before it
    };
    // In cut-short.xml the report element is whole but the document breaks off after it, so the
    // count of 1 shows that nothing is kept from a failed parse. one-report.xml adds report 9 to
    // the one already there, which makes 2.
    const Case cases[] = {
        {"missing.xml", nullptr, 0, 1},
        {"a-folder.xml", nullptr, 0, 1},
        {"empty.xml", "", 0, 1},
        {"comment-only.xml", "<?xml version=\"1.0\"?><!-- no root -->", 0, 1},
        {"cut-short.xml", "<Vars><ReportCollection><Report typeid=\"9\"/>", 0, 1},
        {"two-roots.xml", "<Vars/><Vars/>", 0, 1},
        {"no-collections.xml", "<Vars><Other/>text</Vars>", 1, 1},
        {"unknown-children.xml", "<Vars><ReportCollection><Odd/></ReportCollection></Vars>", 1, 1},
        {"one-report.xml", "<Vars><ReportCollection><Report typeid=\"9\"/></ReportCollection></Vars>", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new instance for each case keeps reports and state from carrying over. The state of 0
        // expected after a failed load is that of an instance which has loaded nothing.
        CProductAttrMgr::Release();
        CProductAttrMgr* m = CProductAttrMgr::Instance();
        CReportAttr before;
        before.SetReportTypeID(5);
        m->AddReportAttr(before);
        const auto path = dir / c.name;
        if (c.text) std::ofstream(path) << c.text;
        EXPECT_EQ(m->LoadProductAttrFile(path.string().c_str()), c.result);
        EXPECT_EQ(m->GetAssemblyState(), c.result != 0 ? 1 : 0);
        EXPECT_EQ(m->GetReportAttrCol().size(), c.reports);
        EXPECT_EQ(m->GetDefaultReportType(), 5) << "the report already there stays first";
    }
    CProductAttrMgr::Release();
    std::filesystem::remove_all(dir);
}

}  // namespace

#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"

namespace {

// Draws the default page into a bitmap in the view's mapping mode and looks
// for the outline, a corner mark and the grid.
TEST_F(Doc, PageDrawsOutlineMarksAndGrid) {
    win::HDC mem = win::CreateCompatibleDC(nullptr);
    win::HBITMAP bmp = win::CreateCompatibleBitmap(mem, 1100, 1400);
    win::HGDIOBJ old = win::SelectObject(mem, bmp);
    // The background is filled before the mapping mode changes, while the rectangle still means
    // device pixels.
    win::RECT all{0, 0, 1100, 1400};
    win::HBRUSH white = win::CreateSolidBrush(0xFFFFFF);
    win::FillRect(mem, &all, white);
    win::DeleteObject(white);
    win::SetMapMode(mem, win::MM_LOENGLISH);
    win::CDC dc;
    dc.Attach(mem);
    doc->InqPageSet()->InqPage(0)->RedrawAllPattern(&dc, 0);
    // Takes the context back from the wrapper, as an MFC CDC deletes a context still attached when
    // it is destroyed, and mem is needed below.
    dc.Detach();
    // Logical (x, y) of page 0 to device pixels: origin (-30, 1350).
    win::POINT probe[3] = {{0, 600}, {100, 120}, {400, 600}};
    // The points must be converted while the mapping mode and origin left by the drawing are in
    // force. After that both are reset, so that GetPixel takes plain device pixels.
    win::LPtoDP(mem, probe, 3);
    win::SetMapMode(mem, win::MM_TEXT);
    win::SetWindowOrgEx(mem, 0, 0, nullptr);
    // Searches the 5 by 5 pixels around the point, because rounding in the mapping can move a thin
    // line a little.
    const auto near = [&](win::POINT p, win::COLORREF want) {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (win::GetPixel(mem, p.x + dx, p.y + dy) == want) return true;
        return false;
    };
    EXPECT_TRUE(near(probe[0], 0x000000));  // paper outline, left edge
    EXPECT_TRUE(near(probe[1], 0xC0C0C0));  // bottom-left corner mark
    EXPECT_TRUE(near(probe[2], 0xC0C0C0));  // grid
    EXPECT_EQ(win::GetPixel(mem, 5, 5), 0xFFFFFFu);  // the gap above and left of the page
    // The old bitmap goes back in first, since GDI does not delete a bitmap that is selected into
    // a device context.
    win::SelectObject(mem, old);
    win::DeleteObject(bmp);
    win::DeleteDC(mem);
}

}  // namespace
