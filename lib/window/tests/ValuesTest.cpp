// The window library's value types, events, drawing objects, texts,
// message boxes, menus and the palette.
#include <gtest/gtest.h>

#include <string>

#include "lib/window/Brush.h"
#include "lib/window/Color.h"
#include "lib/window/GraphicObject.h"
#include "lib/window/IntRect.h"
#include "lib/window/Menu.h"
#include "lib/window/MessBox.h"
#include "lib/window/Palette.h"
#include "lib/window/Pen.h"
#include "lib/window/PointLineObject.h"
#include "lib/window/ResString.h"
#include "lib/window/WinEvent.h"
#include "platform/core/Resources.h"
#include "platform/win/Dialog.h"

namespace {

// The tests here build the library's small objects directly and compare what their accessors
// return with worked values, without opening a window. Two pieces of state reach beyond a single
// object. The string entries are registered once and read back by id through ResString. The
// message box hook stands in for the platform's dialog and stays installed until it is replaced,
// so the tests that set it clear it before they end.
const plat::StringEntry kStrings[] = {
    {7001, "abcdefghijklmnopqrstuvwxyz0123"},  // 30 characters
    {7002, ""},
};
// Built during static initialisation, so the ids are registered before a test body runs. It takes
// kStrings as an argument and must stay below it.
const plat::StringTableRegistrar kRegistrar("", kStrings);

// Y grows upward in this rectangle, so an extent is added to the left edge but subtracted from the
// top: right = 10 + 20 = 30 and bottom = 50 - 30 = 20.
TEST(IntRectTest, ConstructionFormsKeepTopAboveBottom) {
    const IntRect fromExtent(IntPoint(10, 50), Extent(20, 30));
    EXPECT_EQ(fromExtent.Left(), 10);
    EXPECT_EQ(fromExtent.Top(), 50);
    EXPECT_EQ(fromExtent.Right(), 30);
    EXPECT_EQ(fromExtent.Bottom(), 20);
    // The four-value form takes top, left, bottom, right in that order.
    const IntRect fourValues(50, 10, 20, 30);
    EXPECT_EQ(fourValues, fromExtent);
    EXPECT_EQ(IntRect(IntPoint(10, 50), IntPoint(30, 20)), fromExtent);
    EXPECT_EQ(fromExtent.TopLeft(), IntPoint(10, 50));
    EXPECT_EQ(fromExtent.BottomRight(), IntPoint(30, 20));
}

TEST(IntRectTest, ContainsItsEdgesAndUnionHoldsBoth) {
    const IntRect r(50, 10, 20, 30);
    // The first two points are opposite corners and the other two lie on the left and bottom
    // edges; all four edges belong to the rectangle.
    for (const IntPoint p : {IntPoint(10, 20), IntPoint(30, 50), IntPoint(10, 35), IntPoint(20, 20)})
        EXPECT_TRUE(r.Contains(p)) << p.X() << "," << p.Y();
    // Each point misses by one unit on a different side: left, right, bottom, top.
    for (const IntPoint p : {IntPoint(9, 30), IntPoint(31, 30), IntPoint(20, 19), IntPoint(20, 51)})
        EXPECT_FALSE(r.Contains(p)) << p.X() << "," << p.Y();
    const IntRect other(100, -5, 40, 12);
    const IntRect u = r.Union(other);
    // The union takes the larger top and right and the smaller left and bottom: top 100 over 50,
    // left -5 under 10, bottom 20 under 40, right 30 over 12.
    EXPECT_EQ(u, IntRect(100, -5, 20, 30));
    for (const IntRect& part : {r, other}) {
        EXPECT_TRUE(u.Contains(part.TopLeft()));
        EXPECT_TRUE(u.Contains(part.BottomRight()));
    }
}

TEST(ColorTest, NumberedColoursAndPlatformValue) {
    // The numbers work as three bits: 1 adds blue, 2 adds green and 4 adds red. Number 5 is 4 + 1,
    // so red and blue.
    const struct {
        int number;
        std::uint8_t r, g, b;
    } table[] = {{0, 0, 0, 0},     {1, 0, 0, 255},   {2, 0, 255, 0},     {3, 0, 255, 255},
                 {4, 255, 0, 0},   {5, 255, 0, 255}, {6, 255, 255, 0},   {7, 255, 255, 255}};
    for (const auto& row : table) {
        const Color c(row.number);
        EXPECT_EQ(c, Color(row.r, row.g, row.b)) << row.number;
        // Red sits in the lowest byte and blue in the third. Number 6 (255, 255, 0) therefore
        // gives 0x00FFFF.
        EXPECT_EQ(c.Value(), static_cast<std::uint32_t>(row.r | row.g << 8 | row.b << 16)) << row.number;
        EXPECT_EQ(Color::FromValue(c.Value()), c);
    }
    Color c;
    // Green() gives access to the stored component itself. 7 shifted by 8 bits is 0x700, which
    // also shows that a default colour starts with red and blue at zero.
    c.Green() = 7;
    EXPECT_EQ(c.Value(), 0x700u);
}

TEST(EventTest, RecordsCarryTheirFields) {
    const MouseEvent m(2, IntPoint(3, 4));
    EXPECT_TRUE(m.IsRightButton());
    EXPECT_FALSE(m.IsLeftButton());
    EXPECT_FALSE(m.IsMiddleButton());
    EXPECT_EQ(m.Position(), IntPoint(3, 4));
    // Button -1 means that no button is involved, as in a plain move, and must not count as the
    // left one.
    EXPECT_FALSE(MouseEvent(-1, IntPoint()).IsLeftButton());
    const KeyEvent k(0x1000, 'A', 3, 'A');
    EXPECT_EQ(k.Kind(), 0x1000);
    EXPECT_EQ(k.Key(), 'A');
    EXPECT_EQ(k.RepeatCount(), 3);
    EXPECT_EQ(k.Character(), 'A');
    const ResizeEvent r(640, 480);
    EXPECT_EQ(r.Size(), Extent(640, 480));
    // A paint area as the platform gives it: left 0, top 0, right, bottom.
    const PaintEvent p(0, 0, 200, 100);
    EXPECT_EQ(p.Area().Right(), 200);
    EXPECT_EQ(p.Area().Bottom(), 100);
    const ScrollEvent s(12, 2, 40, 39, 0);
    EXPECT_EQ(s.ControlId(), 12u);
    EXPECT_EQ(s.Kind(), 2u);
    EXPECT_EQ(s.Position(), 40);
    EXPECT_EQ(s.OldPosition(), 39);
    EXPECT_EQ(s.NoBar(), 0u);
    EXPECT_EQ(ControlEvent(nullptr, 5, 1).Value(), 1);
    // The value argument may be left out and then reads as 0.
    EXPECT_EQ(ControlEvent(nullptr, 5).Value(), 0);
    EXPECT_EQ(CommandEvent(0, 14065).Id(), 14065u);
    EXPECT_EQ(PointEvent().Position(), IntPoint(0, 0));
}

TEST(ResStringTest, SizeCountsTheTerminator) {
    // The size includes the terminator, so 10 leaves room for the nine characters "abcdefghi".
    const ResString cut(7001, 10);
    EXPECT_STREQ(cut.Text(), "abcdefghi");
    EXPECT_EQ(cut.Length(), 9);
    const ResString whole(7001, 260);
    EXPECT_EQ(whole.Length(), 30);
    // Id 0, an id without an entry and a size of zero must all give a usable empty text, not a
    // null pointer.
    for (const ResString& empty : {ResString(0, 50), ResString(7002, 50), ResString(7999, 50), ResString(7001, 0)}) {
        EXPECT_EQ(empty.Length(), 0);
        EXPECT_STREQ(empty.Text(), "");
    }
}

TEST(TextItemTest, TextIsCutToItsBuffer) {
    const std::string longText(300, 'x');
    const TextItem item(IntPoint(1, 2), longText.c_str(), 0);
    // 119 of the 300 characters are kept, which fits a buffer of 120 with its terminator.
    EXPECT_EQ(item.Text().size(), 119u);
    EXPECT_EQ(item.TextColor(), Color());
    EXPECT_EQ(TextItem(IntPoint(), "a", Color(4), 0).TextColor(), Color(255, 0, 0));
}

TEST(MessBoxTest, PlatformAnswersMapToTheLibraryCodes) {
    // The library codes number the answers in alphabetical order, from abort at 0 to yes at 6. A
    // value outside the known answers, such as 42, comes back unchanged.
    const struct {
        int platform, library;
    } table[] = {{win::IDABORT, 0}, {win::IDCANCEL, 1}, {win::IDIGNORE, 2}, {win::IDNO, 3},
                 {win::IDOK, 4},    {win::IDRETRY, 5},  {win::IDYES, 6},    {42, 42}};
    for (const auto& row : table) {
        // The lambda holds row by reference, so each round installs a hook of its own.
        win::SetMessageBoxHook([&](win::HWND, const std::string&, const std::string&, UINT) { return row.platform; });
        MessBox box("Caption", "Text", nullptr);
        box.SetType(win::MB_YESNO);
        EXPECT_EQ(box.Show(), row.library) << row.platform;
    }
    win::SetMessageBoxHook(nullptr);
}

TEST(MessBoxTest, ShowsItsTextsAndTypeAndCutsLongTexts) {
    std::string caption, text;
    UINT type = 0;
    // The hook receives the text before the caption, the reverse of the MessBox constructor, which
    // takes the caption first.
    win::SetMessageBoxHook([&](win::HWND, const std::string& t, const std::string& c, UINT ty) {
        text = t;
        caption = c;
        type = ty;
        return win::IDOK;
    });
    ErrorBox error("Disk full", nullptr);
    // The hook answers IDOK, which Show() translates to 4.
    EXPECT_EQ(error.Show(), 4);
    EXPECT_EQ(caption, "Error!");
    EXPECT_EQ(text, "Disk full");
    EXPECT_EQ(type, 16u);
    const std::string longText(400, 'y');
    MessBox big("c", longText.c_str(), nullptr);
    big.Show();
    // 259 of 400 characters reach the platform: a buffer of 260 less the terminator.
    EXPECT_EQ(text.size(), 259u);
    // The hook refers to locals of this test and must be gone before they are.
    win::SetMessageBoxHook(nullptr);
}

TEST(MenuTest, ALibraryMenuIgnoresItemOperations) {
    // A menu built from an id alone has no handle, so there is nothing to change and every
    // operation below returns 0.
    Menu menu(300);
    EXPECT_EQ(menu.Id(), 300u);
    EXPECT_EQ(menu.Handle(), nullptr);
    EXPECT_EQ(menu.AppendItem(1, "x"), 0);
    EXPECT_EQ(menu.AppendItem(Menu(), "sub"), 0);
    EXPECT_EQ(menu.InsertItem(2, "y", 1), 0);
    EXPECT_EQ(menu.DeleteItem(1), 0);
    EXPECT_EQ(menu.AppendSeparator(), 0);
    EXPECT_EQ(menu.InsertSeparator(1), 0);
    EXPECT_EQ(menu.CheckItem(1), 0);
    EXPECT_EQ(menu.UncheckItem(1), 0);
    EXPECT_EQ(menu.EnableItem(1), 0);
    EXPECT_EQ(menu.DisableItem(1), 0);
    EXPECT_EQ(SysMenu(5).Id(), 0u);
}

TEST(GraphicObjectTest, InertFamilyWithModes) {
    BoxObject box(1, 2, 3, 4, 5, 6);
    LineObject line(1, 2, 3, 4, 1);
    PointLineObject point(IntPoint(7, 8), IntPoint(9, 10));
    // The list type is spelled out because the three pointers have different types, from which no
    // common one could be deduced.
    for (GraphicObject* o : std::initializer_list<GraphicObject*>{&box, &line, &point}) {
        o->SetMode(5);
        // SetMode returns the mode it replaces; the call before it sets a known one.
        EXPECT_EQ(o->SetMode(2), 5);
        EXPECT_EQ(o->Mode(), 2);
        EXPECT_EQ(o->Bounds(), IntRect());
        EXPECT_EQ(o->Query(1, 2), 1);
    }
    IntPoint from, to;
    point.GetPoints(&from, &to);
    EXPECT_EQ(from, IntPoint(7, 8));
    EXPECT_EQ(to, IntPoint(9, 10));
    point.Set(1, 1, 2, 2);
    // A caller may pass null for a point it does not want.
    point.GetPoints(nullptr, &to);
    EXPECT_EQ(to, IntPoint(2, 2));
    EXPECT_EQ(box.Corner(), IntPoint(3, 4));
}

TEST(DrawingToolTest, DescriptionsKeepTheirValues) {
    const Pen pen(2, 3, Color(6));
    EXPECT_EQ(pen.Style(), 2);
    EXPECT_EQ(pen.Width(), 3);
    EXPECT_EQ(pen.GetColor(), Color(255, 255, 0));
    // A brush made from a number alone is a style brush and reports the default colour; one made
    // from a colour is not, even with a number beside it.
    EXPECT_TRUE(Brush(4).IsStyleBrush());
    EXPECT_EQ(Brush(4).GetColor(), Color());
    EXPECT_FALSE(Brush(Color(1), 3).IsStyleBrush());
    EXPECT_EQ(Icon(12).ResourceId(), 12u);
}

TEST(PaletteTest, DrawingCodesPickTheirElements) {
    Palette palette;
    // Each element gets a different value, such as 0x040000 for 3 and 0x2E0000 for 45, so a code
    // that picks the wrong element is noticed.
    for (std::size_t e : {0u, 3u, 6u, 9u, 45u}) palette.SetColor(e, 0x010000u * static_cast<std::uint32_t>(e + 1));
    // Codes 12 to 21 repeat the choices of 1 to 10: 4 and 15 both pick element 3. The last row
    // holds codes outside those groups, negative ones included, which fall back to element 0.
    const struct {
        std::size_t element;
        std::initializer_list<int> codes;
    } table[] = {{3, {1, 4, 6, 9, 12, 15, 17, 20}},
                 {6, {2, 5, 7, 10, 13, 16, 18, 21}},
                 {9, {3, 8, 14, 19}},
                 {45, {201}},
                 {0, {0, 11, 22, 200, 202, -1}}};
    for (const auto& row : table)
        for (int code : row.codes) EXPECT_EQ(palette.CodeColor(code), palette.GetColor(row.element)) << code;
    EXPECT_EQ(palette.LineStyle(4), 4);
    EXPECT_EQ(palette.GetColor(100), 0u) << "an element never set is black";
}

}  // namespace
