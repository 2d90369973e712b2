// The .rep file: bytes compared with an encoder written from the format
// table, round trips of every record kind, old versions and refused files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reports/formdesignerbase/BmpControl.h"
#include "reports/formdesignerbase/CtrlIDMgr.h"
#include "reports/formdesignerbase/FDCtrlFactory.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/ReportController.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Group.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/PictureControl.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"

using namespace fdb;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A little-endian encoder of the test's own, from the record tables.
struct Enc {
    Bytes b;
    // Each append returns the encoder itself, so a record can be written as one chain in field
    // order.
    Enc& u8(std::uint8_t v) { b.push_back(v); return *this; }
    // Low byte first: 0x1234 goes out as 34 12. The 32-bit writers below end up here, so they take
    // their byte order from this line.
    Enc& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Enc& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Enc& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    Enc& f32(float f) { std::uint32_t v; std::memcpy(&v, &f, 4); return u32(v); }
    Enc& chars(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); return *this; }
    Enc& str(const std::string& s) { return u32(static_cast<std::uint32_t>(s.size())).chars(s); }
    Enc& bytes(const Bytes& x) { b.insert(b.end(), x.begin(), x.end()); return *this; }
    // The length counts the body only, not its own four bytes: a 10-byte band takes 14. The
    // leading sizes in File, Block and Page differ in that they count themselves.
    Enc& rec(const Bytes& body) { return u32(static_cast<std::uint32_t>(body.size())).bytes(body); }
};

// A fmt of 0 leaves the date format byte out, which gives the shorter bands of older versions.
// With that byte and an empty text a band is 3 + 4 + 2 + 1 = 10 bytes.
Bytes Band(char num, char numPos, char textPos, const std::string& text, char date, char datePos, int fmt) {
    Enc e;
    e.u8(num).u8(numPos).u8(textPos).str(text).u8(date).u8(datePos);
    if (fmt) e.u8(static_cast<std::uint8_t>(fmt));
    return e.b;
}
// The default page's bands: no header text, footer page number centred.
Bytes DefaultHeader(int fmt = 'M') { return Band('N', 'C', 'C', "", 'Y', 'R', fmt); }
Bytes DefaultFooter(int fmt = 'M') { return Band('Y', 'C', 'C', "", 'N', 'R', fmt); }

Bytes File(std::uint16_t flag, std::uint32_t version, const Bytes& block, const std::vector<Bytes>& pages) {
    Enc e;
    e.u32(20).chars("FD").u16(flag).u32(0).u32(version).u16(0).u16(0).bytes(block);
    for (const Bytes& p : pages) e.bytes(p);
    e.chars("END");
    // Taken after END is appended, so the total covers header, block, pages and end mark. It
    // replaces the zero at offset 8, which follows 4 size bytes, FD and the 2-byte flag. The copy
    // is in host order, so it fits the format on a little-endian machine.
    const std::uint32_t total = static_cast<std::uint32_t>(e.b.size());
    std::memcpy(e.b.data() + 8, &total, 4);
    return e.b;
}
Bytes Block(std::uint32_t pages, int mode = 2, float w = 8.5f, float h = 11.0f, float l = 1, float r = 1, float t = 1,
            float b = 1) {
    Enc e;
    // The stated 40 counts itself: 12 bytes for size, pages and mode, 24 for the six floats and 4
    // for the two 16-bit zeros.
    e.u32(40).u32(pages).i32(mode).f32(w).f32(h).f32(l).f32(r).f32(t).f32(b).u16(0).u16(0);
    return e.b;
}
Bytes Page(const std::vector<Bytes>& shapes, const Bytes& header = DefaultHeader(), const Bytes& footer = DefaultFooter()) {
    Enc e;
    // The page head is 12 bytes: its own size, a zero and the shape count. The count comes from
    // the list, so a test that wants a false one has to patch the finished bytes.
    e.u32(12).u32(0).u32(static_cast<std::uint32_t>(shapes.size())).rec(header).rec(footer);
    for (const Bytes& s : shapes) e.rec(s);
    return e.b;
}

Bytes LineBody(int x1, int y1, int x2, int y2, float t, int style, std::uint32_t c) {
    Enc e;
    e.u32(0).i32(x1).i32(y1).i32(x2).i32(y2).f32(t).i32(style).u32(c);
    return e.b;
}
// Returns the encoder rather than its bytes, so a caller can go on with the fields of its kind
// after these 20 bytes.
Enc RectHead(std::uint32_t type, int l, int t, int r, int b) {
    Enc e;
    e.u32(type).i32(l).i32(t).i32(r).i32(b);
    return e;
}
Bytes BoxBody(std::uint32_t type, int l, int t, int r, int b, char opaque, std::uint32_t fill, float th, int st,
              std::uint32_t pc) {
    return RectHead(type, l, t, r, b).u8(opaque).u32(fill).f32(th).i32(st).u32(pc).b;
}
// A 2 x 2, 24-bit DIB.
Bytes SmallDib() {
    Enc e;
    // Two 24-bit pixels take 6 bytes, padded to 8 per row, so two rows give the 16 image bytes
    // stated here.
    e.u32(40).i32(2).i32(2).u16(1).u16(24).u32(0).u32(16).i32(0).i32(0).u32(0).u32(0);
    for (int i = 0; i < 16; ++i) e.u8(static_cast<std::uint8_t>(i * 13));
    return e.b;
}

struct Fixture : ::testing::Test {
    void SetUp() override {
        // The catalogue is shared through a static instance, so the old one is dropped first, and
        // type 7 is registered before a report of that type is created.
        CProductAttrMgr::Release();
        CReportAttr ship;
        ship.SetReportTypeID(7);
        ship.SetReportTypeFlag('S' | ('H' << 8));
        CProductAttrMgr::Instance()->AddReportAttr(ship);
        CReportFactory::InitInstance()->CreateNewReport(7);
        doc = CFormDesigner::Instance();
        // The process id and the test name keep the folders of tests run side by side apart.
        dir = std::filesystem::temp_directory_path() /
              ("fdb-rep-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (CFormDesigner::Instance()) CFormDesigner::Instance()->Release();
        CProductAttrMgr::Release();
        std::filesystem::remove_all(dir);
    }
    std::string Path(const char* name) { return (dir / name).string(); }
    // Goes through a real file, so the bytes compared are those that reach the disk. A failed save
    // is recorded but does not stop the test, so the result may then be what out.rep held before,
    // or nothing.
    Bytes Saved() {
        const std::string p = Path("out.rep");
        EXPECT_EQ(doc->SaveToFile(p.c_str()), 1);
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    CPage* Page0() { return doc->InqPageSet()->InqPage(0); }
    template <typename T>
    T* Add(int type) {
        // The cast is unchecked, so T must be the class the factory makes for that type number.
        // The page gets a raw pointer, which the tests go on using and do not delete.
        CFDCtrlFactory f;
        T* s = static_cast<T*>(f.Create(type));
        Page0()->AddPatternToTail(s);
        return s;
    }
    CFormDesigner* doc = nullptr;
    std::filesystem::path dir;
};

// Stored low byte first, so the file shows S and then H. It is the flag SetUp gives to report type
// 7.
const std::uint16_t kShip = 'S' | ('H' << 8);

TEST_F(Fixture, EmptyPageIs103Bytes) {
    const Bytes saved = Saved();
    // 20 for the header, 40 for the block, 12 for the page head, 14 for each of the two bands and
    // 3 for END.
    EXPECT_EQ(saved.size(), 103u);
    EXPECT_EQ(saved, File(kShip, 1102, Block(1), {Page({})}));
}

// Every record kind, with view coordinates that land on print units, in
// front / ordinary / back / group order.
TEST_F(Fixture, EveryRecordKindMatchesTheFormatTable) {
    auto* line = Add<CLine>(kShapeLine);
    // Print units are 5/6 of view units, and the coordinates here are multiples of 6, so they
    // convert without rounding: 120 becomes 100 and 1200 becomes 1000.
    line->SetPt(CPoint(120, 240), CPoint(1200, 600));
    line->SetPenThickness(1.5f);
    line->SetPenStyle(2);
    line->SetColor(0x0000FF);
    auto* rect = Add<CRectangle>(kShapeRectangle);
    rect->SetRect(CPoint(1020, 12), CPoint(60, 600));  // stored normalised
    rect->SetOpaque(1);
    auto* label = Add<CTextLabel>(kShapeTextLabel);
    label->SetRect(CRect(0, 0, 120, 60));
    label->SetTextLabel("Part no.\nRev");
    label->SetAlignMode(2);
    auto* data = Add<CZentrovaDataControl>(kShapeData);
    data->SetRect(CRect(12, 24, 36, 48));
    data->SetDataType(42);
    auto* table = Add<CTableControl>(kShapeTable);
    table->SetRect(CRect(0, 0, 600, 120));
    table->SetTableType(3);
    table->InqColumnIDList() = {5, 9};
    table->InqWidthScaleList() = {0.25f, 0.75f};
    auto* pic = Add<CPictureControl>(kShapePicture);
    pic->SetRect(CRect(120, 120, 240, 240));
    pic->SetTooling(0.75f);
    pic->SetPicType(4);
    auto* bmp = Add<CBmpControl>(kShapeBitmap);
    bmp->SetRect(CRect(0, 0, 12, 12));
    ASSERT_TRUE(bmp->SetPackedDib(SmallDib()));
    // The picture was added after the line, yet must be saved first, and the line after the
    // ordinary shapes. The saved order thus has to come from the page's lists and not from the
    // order of creation.
    Page0()->SetPatternToFront(pic);
    Page0()->SetPatternToBack(line);
    CReportController::InqSelectedPatternList() = {rect, label};
    CGroup* group = Page0()->AddGroupPattern();
    // The selection is reached through a static call and not through the page, so it is emptied
    // here to keep no pointers to this test's shapes.
    CReportController::InqSelectedPatternList().clear();
    Page0()->InqPageHeader()->SetCustomText(const_cast<char*>("Shop copy"), 0);
    // Numbers become letters in the file: the shown date is Y and format 2 is D, where a new page
    // has M. The 0 passed with the text comes out as position L.
    Page0()->InqPageHeader()->SetShowDateFormat(1, 2);

    const auto face = [](Enc& e) -> Enc& { return e.i32(-12).str("Times New Roman"); };
    Enc labelBody = RectHead(2, 0, 0, 100, 50);
    labelBody.u8('Y').u32(0xC0C0C0).f32(0.25f).i32(0).u32(0);
    face(labelBody).u8('R').str("Part no.\nRev");
    Enc dataBody = RectHead(4, 10, 20, 30, 40);
    dataBody.u8('N').u32(0xFFFFFF).f32(0.25f).i32(0).u32(0);
    face(dataBody).u8('L').i32(42);
    Enc tableBody = RectHead(5, 0, 0, 500, 100);
    tableBody.i32(3);
    face(tableBody);
    face(tableBody).u32(2).i32(5).f32(0.25f).i32(9).f32(0.75f);
    Enc picBody = RectHead(6, 100, 100, 200, 200);
    // The fourth float is the 0.75 given to SetTooling; the other six are what a new picture
    // control holds.
    for (float v : {0.5f, 0.5f, 0.5f, 0.75f, 0.5f, 0.5f, 0.5f}) picBody.f32(v);
    picBody.i32(4);
    const Bytes dib = SmallDib();
    Enc bmpBody = RectHead(3, 0, 0, 10, 10);
    // The DIB is stored as a whole BMP file between two marks. The 14-byte file header makes the
    // stated size 56 + 14 = 70, and the pixels start at 14 + 40 = 54.
    bmpBody.chars("BMPBEGIN").chars("BM").u32(static_cast<std::uint32_t>(dib.size() + 14)).u16(0).u16(0).u32(54).bytes(dib).chars("BMPEND");
    // The rectangle is asked from the group itself, so this record checks layout and position in
    // the file, not how the group works out its bounds.
    const CRect g = group->InqRect();
    Enc groupBody;
    groupBody.u32(7).i32(0).i32(CFDDrawTool::CordConvert_ViewToPrint(g.left)).i32(CFDDrawTool::CordConvert_ViewToPrint(g.top))
        .i32(CFDDrawTool::CordConvert_ViewToPrint(g.right)).i32(CFDDrawTool::CordConvert_ViewToPrint(g.bottom));

    const Bytes expected = File(kShip, 1102, Block(1), {Page({
        picBody.b,                                                        // front
        BoxBody(1, 50, 10, 850, 500, 'Y', 0xFFFFFF, 0.25f, 0, 0),         // ordinary, in order
        labelBody.b, dataBody.b, tableBody.b, bmpBody.b,
        LineBody(100, 200, 1000, 500, 1.5f, 2, 0x0000FF),                 // back
        groupBody.b},
        Band('N', 'C', 'L', "Shop copy", 'Y', 'R', 'D'))});
    const Bytes saved = Saved();
    // Starts after the total length at bytes 8 to 11. That field differs whenever the sizes do,
    // and would hide the place where the content first departs.
    std::size_t at = 12;
    while (at < saved.size() && at < expected.size() && saved[at] == expected[at]) ++at;
    ASSERT_EQ(saved, expected) << "first difference at byte " << at;
    // Saving leaves the view geometry as it was.
    EXPECT_EQ(line->InqStartPt(), CPoint(120, 240));
    EXPECT_EQ(rect->InqRect(), CRect(60, 12, 1020, 600));

    // Load then save gives the same bytes, members of groups aside.
    const std::string p = Path("out.rep");
    ASSERT_EQ(doc->LoadFromFile(p.c_str()), 1);
    // Loaded shapes are in print units, while saving converts from view units, so this must run
    // once in between. Without it a coordinate of 100 would be saved as about 83.
    doc->InqPageSet()->CoordConvert_PrintToView();
    EXPECT_EQ(Page0()->InqGroupList().size(), 1u);
    EXPECT_TRUE(Page0()->InqGroupList()[0]->InqMembers().empty());
    EXPECT_TRUE(Page0()->InqFrontPatternList().empty());
    // The file has no mark for front or back, so all seven shapes other than the group land in the
    // ordinary list in file order. Saving that list in order gives the same bytes again.
    EXPECT_EQ(Page0()->InqPatternList().size(), 7u);
    EXPECT_EQ(Saved(), expected);
}

TEST_F(Fixture, CoordinatesSurvivePrintViewPrint) {
    // Six view units cover five print units, so each print coordinate can have a view coordinate
    // of its own and come back exactly. The reverse cannot hold for all view coordinates, as some
    // must share a print unit.
    for (int p = -3000; p <= 3000; ++p)
        ASSERT_EQ(CFDDrawTool::CordConvert_ViewToPrint(CFDDrawTool::CordConvert_PrintToView(p)), p) << p;
    EXPECT_EQ(CFDDrawTool::CordConvert_PrintToView(850), 1020);
    EXPECT_EQ(CFDDrawTool::CordConvert_ViewToPrint(1020), 850);
    EXPECT_EQ(CFDDrawTool::CordConvert_ViewToPrint(120), 100);
}

TEST_F(Fixture, OlderVersionsReadWithTheirDefaults) {
    // This table record goes from the table type straight to the column count, without the two
    // fonts that version 1102 writes between them, so the heading font must come from a default.
    Enc oldTable = RectHead(5, 0, 0, 100, 50);
    oldTable.i32(3).u32(1).i32(8).f32(1.0f);
    // 20 bytes of head and seven floats make 48; the picture type at the end is absent and must
    // read as -1.
    Enc pic48 = RectHead(6, 0, 0, 10, 10);
    for (int i = 0; i < 7; ++i) pic48.f32(0.25f);
    Enc shortBlock;
    shortBlock.u32(12).u32(1).i32(0);
    // 14 differs from the 8.5 that Block writes by default, so the check below can tell a kept
    // width from a replaced one.
    doc->SetPapeWidth(14.0f);
    const Bytes file = File(kShip, 1099, shortBlock.b,
                            {Page({oldTable.b, pic48.b, Enc().u32(99).u32(1).b}, DefaultHeader(0), DefaultFooter(0))});
    ASSERT_EQ(doc->LoadFromBytes(file), 1) << doc->LastError();
    EXPECT_FLOAT_EQ(doc->InqPapeWidth(), 14.0f);  // a 12-byte block keeps the settings
    CPage* page = Page0();
    ASSERT_EQ(page->InqPatternList().size(), 2u);  // the unknown record is skipped
    auto* table = static_cast<CTableControl*>(page->InqPatternList()[0]);
    EXPECT_EQ(table->InqColumnIDList(), std::vector<int>{8});
    EXPECT_STREQ(table->InqHeadInfoFont().lfFaceName, "Times New Roman");
    auto* pic = static_cast<CPictureControl*>(page->InqPatternList()[1]);
    EXPECT_EQ(pic->InqPicType(), -1);
    int show = 0, fmt = 0;
    page->InqPageHeader()->InqShowDateFormat(show, fmt);
    // The bands were written without a format byte, so 1 is the value the reader fills in.
    EXPECT_EQ(fmt, 1);
}

TEST_F(Fixture, UnknownReportFlagIsKept) {
    const Bytes file = File('Z' | ('Q' << 8), 1102, Block(1), {Page({})});
    ASSERT_EQ(doc->LoadFromBytes(file), 1);
    EXPECT_EQ(doc->InqReportType(), 7);
    // The letters match no registered type, so the document stays at type 7, but the flag itself
    // must be written back unchanged.
    EXPECT_EQ(Saved(), file);
}

// Each refused file leaves the document that was there.
TEST_F(Fixture, RefusedFilesKeepThePreviousDocument) {
    // Two pages, one shape and a width of 11 differ from what the files below carry, so a load
    // that fails halfway and leaves something behind shows up.
    Add<CRectangle>(kShapeRectangle)->SetRect(CRect(10, 10, 50, 50));
    doc->InqPageSet()->AddPage();
    doc->SetPapeWidth(11.0f);
    const Bytes good = File(kShip, 1102, Block(1), {Page({BoxBody(1, 1, 2, 3, 4, 'N', 0, 0.25f, 0, 0)})});
    auto truncated = good;
    // The header still states the full length, which is now 10 bytes more than there are.
    truncated.resize(good.size() - 10);
    auto wrongMagic = good;
    // Offset 4 is the F of FD, just after the 4-byte header size.
    wrongMagic[4] = 'X';
    auto newer = File(kShip, 1103, Block(1), {Page({})});
    auto recordPastEnd = File(kShip, 1102, Block(1), {Page({}) });
    // Skips the header, the block and the first two fields of the page head to reach the low byte
    // of the shape count.
    recordPastEnd[20 + 40 + 8] = 1;  // one shape declared, none there
    auto hugeText = File(kShip, 1102, Block(1), {Page({}, Band('N', 'C', 'C', "", 'N', 'C', 'M'))});
    // Past the page head, the record length and three one-byte fields lies the low byte of the
    // header text's length. It now claims 255 bytes inside a 10-byte band.
    hugeText[20 + 40 + 12 + 4 + 3] = 0xFF;  // text length past the record
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}}, {"truncated", truncated}, {"wrong magic", wrongMagic},
        {"newer version", newer}, {"record past end", recordPastEnd}, {"text past record", hugeText}};
    // The pointer is compared, not just the page count, so a document rebuilt with equal content
    // would fail too.
    CPage* before = doc->InqPageSet()->InqCurrentPage();
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(doc->LoadFromBytes(bytes), 0) << name;
        EXPECT_FALSE(doc->LastError().empty()) << name;
        EXPECT_EQ(doc->InqPageSet()->InqPageCount(), 2) << name;
        EXPECT_EQ(doc->InqPageSet()->InqCurrentPage(), before) << name;
        EXPECT_FLOAT_EQ(doc->InqPapeWidth(), 11.0f) << name;
        EXPECT_EQ(Page0()->InqPatternList().size(), 1u) << name;
    }
    EXPECT_EQ(doc->LoadFromFile(Path("missing.rep").c_str()), 0);
}

// A template with bytes after its declared length (a line feed
// appended on the way) was refused; the header's length ends the template.
TEST_F(Fixture, BytesAfterTheDeclaredLengthAreLeftUnread) {
    const Bytes good = File(kShip, 1102, Block(1), {Page({BoxBody(1, 1, 2, 3, 4, 'N', 0, 0.25f, 0, 0)})});
    ASSERT_EQ(doc->LoadFromBytes(good), 1) << doc->LastError();
    // The baseline is a save of the loaded file, not good itself: no print-to-view conversion runs
    // here, so the saved coordinates are not those in good.
    const Bytes asLoaded = Saved();
    for (const Bytes& tail : {Bytes{'\n'}, Bytes{'\r', '\n'}, Bytes(100, 0)}) {
        Bytes extended = good;
        extended.insert(extended.end(), tail.begin(), tail.end());
        ASSERT_EQ(doc->LoadFromBytes(extended), 1) << doc->LastError();
        EXPECT_EQ(doc->InqPageSet()->InqPageCount(), 1);
        ASSERT_EQ(Page0()->InqPatternList().size(), 1u);
        EXPECT_EQ(Saved(), asLoaded) << "the same template as without the tail";
    }
}

TEST_F(Fixture, SaveFailuresReportAndKeepDirty) {
    // A bitmap control without a picture makes the whole save fail, and the checks below require
    // that no file is left and the document stays dirty.
    Add<CBmpControl>(kShapeBitmap)->SetRect(CRect(0, 0, 10, 10));  // no picture
    EXPECT_EQ(doc->SaveToFile(Path("a.rep").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("a.rep")));
    EXPECT_EQ(doc->InqPageSet()->IsDirty(), 1);
    // Without the empty bitmap control, the next failure can come only from the missing folder,
    // and the save after it succeeds and clears the dirty state.
    Page0()->RemoveControlList(nullptr);
    EXPECT_EQ(doc->SaveToFile(Path("no/such/folder/a.rep").c_str()), 0);
    EXPECT_EQ(doc->SaveToFile(Path("a.rep").c_str()), 1);
    EXPECT_EQ(doc->InqPageSet()->IsDirty(), 0);
}

}  // namespace
