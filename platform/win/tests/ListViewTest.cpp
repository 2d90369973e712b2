// The list view and header controls: the message sequences a dialog relies
// on (check notices, clicks, column clicks), sorting by a callback, the
// rectangles of sub-items against hit testing, scrolling that reaches a
// subclass, and owner-drawn header items seen in a screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "platform/win/Afx.h"
#include "platform/win/Screenshot.h"
#include "platform/win/System.h"
#include "TestSupport.h"

using namespace win;

namespace {

// Drives a four-row, three-column report list with direct calls and simulated mouse input, then
// compares exact results. Notifications travel from the list to its parent window, whose message
// map reduces them to Note records. Scroll and wheel messages are recorded by the list's own
// subclass before the base class acts on them. The fixture builds both windows anew for a test and
// clears the notes after pumping, so the expected sequences contain just what the test's own steps
// caused. Simulated clicks are pumped before the notes are compared.
struct Note {
    UINT code;
    int item, sub;
    UINT oldState, newState;
    // Compares field by field, so EXPECT_EQ on whole vectors checks order, count and content of
    // the notices at once.
    bool operator==(const Note& o) const {
        return code == o.code && item == o.item && sub == o.sub && oldState == o.oldState && newState == o.newState;
    }
};

class Owner : public CWnd {
public:
    std::vector<Note> notes;
    std::vector<UINT> drawn;  // header items drawn by the owner
    void OnListNotify(NMHDR* hdr, LRESULT*) {
        // The -1 values stand for "no item" until one of the branches below replaces them with the
        // notice's own numbers.
        Note n{hdr->code, -1, -1, 0, 0};
        if (hdr->code == LVN_ITEMCHANGED || hdr->code == LVN_COLUMNCLICK) {
            // NMHDR is the first member of the larger notice structures, so the cast is valid, but
            // only once the code has told which structure was sent.
            auto* lv = reinterpret_cast<NMLISTVIEW*>(hdr);
            n = {hdr->code, lv->iItem, lv->iSubItem, lv->uOldState, lv->uNewState};
        } else if (hdr->code == NM_CLICK) {
            auto* a = reinterpret_cast<NMITEMACTIVATE*>(hdr);
            n = {hdr->code, a->iItem, a->iSubItem, 0, 0};
        }
        notes.push_back(n);
    }
    // Map entries for three codes over ids 0 to 0xFFFF lead here, so the list's id 77 is covered
    // without being named. Returning TRUE marks the notice as handled and ends its routing.
    BOOL OnAnyNotify(UINT, NMHDR* hdr, LRESULT* r) {
        if (hdr->code == LVN_ITEMCHANGED || hdr->code == LVN_COLUMNCLICK || hdr->code == NM_CLICK) OnListNotify(hdr, r);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_NOTIFY_EX_RANGE(LVN_ITEMCHANGED, 0, 0xFFFF, OnAnyNotify)
ON_NOTIFY_EX_RANGE(LVN_COLUMNCLICK, 0, 0xFFFF, OnAnyNotify)
ON_NOTIFY_EX_RANGE(NM_CLICK, 0, 0xFFFF, OnAnyNotify)
END_MESSAGE_MAP()

// A list whose scrolling a program watches.
class WatchedList : public CListCtrl {
public:
    std::vector<UINT> seen;
    // Records first, then hands the message to the base class. Without that call the default
    // handling would not run, and the test's SB_TOP would leave the list where it was.
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
        seen.push_back(WM_VSCROLL);
        CWnd::OnVScroll(code, pos, bar);
    }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint pt) {
        seen.push_back(WM_MOUSEWHEEL);
        return CWnd::OnMouseWheel(flags, delta, pt);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(WatchedList, CListCtrl)
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

// Header items drawn by the program: a blue square per item.
class SwatchHeader : public CHeaderCtrl {
public:
    std::vector<UINT> drawn;
    // Runs once per owner-drawn item and paint; the recorded ids let a test check which items were
    // asked for and how often.
    void DrawItem(LPDRAWITEMSTRUCT d) override {
        drawn.push_back(d->itemID);
        EXPECT_EQ(d->CtlType, ODT_HEADER);
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
        // Works on a copy, so the shrinking below does not alter the caller's structure.
        RECT r = d->rcItem;
        // Takes 3 pixels off every side: an item of 90 by 20 leaves a swatch of 84 by 14, the size
        // the screenshot test counts.
        InflateRect(&r, -3, -3);
        FillRect(d->hDC, &r, b);
        // The brush was created for this call and belongs to it; without the delete, every paint
        // would leak one.
        DeleteObject(b);
    }
};

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 300, nullptr, nullptr));
        ASSERT_TRUE(list.Create(WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{10, 10, 360, 200}, &owner, 77));
        // The click test depends on two of these styles: check boxes give items the state image it
        // expects, and full-row select lets a click in the third column select the row.
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
        list.InsertColumn(0, "Material", LVCFMT_LEFT, 120);
        list.InsertColumn(1, "Thickness", LVCFMT_RIGHT, 90);
        list.InsertColumn(2, "Grade", LVCFMT_CENTER, 80);
        const char* rows[][3] = {{"Steel", "2.0", "S235"}, {"aluminium", "1.5", "5754"}, {"Brass", "0.8", "CuZn37"},
                                 {"copper", "3.0", "Cu-ETP"}};
        for (int i = 0; i < 4; ++i) {
            // Uses the index the list gives back, not the one asked for, so the sub-items and data
            // below go to the row really inserted.
            const int at = list.InsertItem(i, rows[i][0]);
            list.SetItemText(at, 1, rows[i][1]);
            list.SetItemText(at, 2, rows[i][2]);
            // Data 100 to 103 records the order of insertion. It stays with its row through a sort
            // and is what the sort callbacks are given.
            list.SetItemData(at, static_cast<DWORD_PTR>(100 + i));
        }
        wintest::Pump();
        // Filling the list can itself cause notices; they are pumped out and dropped here, so a
        // test starts with an empty record.
        owner.notes.clear();
    }
    // Destroying the parent window also destroys the list and its header, which are its children.
    void TearDown() override { owner.DestroyWindow(); }
    std::vector<std::string> Column(int sub) {
        std::vector<std::string> v;
        for (int i = 0; i < list.GetItemCount(); ++i) v.push_back(list.GetItemText(i, sub).GetString());
        return v;
    }
    Owner owner;
    WatchedList list;
};

// The callback gets the items' data, not their indexes or texts, so it looks up both rows through
// the list pointer passed as the third argument. This needs unique data values, which SetUp
// provides.
int CALLBACK_ByName(LPARAM a, LPARAM b, LPARAM data) {
    auto* l = reinterpret_cast<CListCtrl*>(data);
    auto find = [&](LPARAM d) {
        LVFINDINFO f;
        f.flags = LVFI_PARAM;
        f.lParam = d;
        return l->GetItemText(l->FindItem(&f), 0);
    };
    // CompareString gives 1, 2 or 3 and CSTR_EQUAL is 2, so the difference is the -1, 0 or 1 a
    // sort expects: "aluminium" before "Brass" gives 1 - 2 = -1. The temporary strings live until
    // the whole expression is done.
    return CompareString(LOCALE_USER_DEFAULT, 0, find(a).GetString(), -1, find(b).GetString(), -1) - CSTR_EQUAL;
}
// A positive result puts b first, so 103 comes before 100. The values are small enough for the
// difference to fit an int.
int CALLBACK_ByDataDescending(LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); }

TEST_F(ListViewTest, ItemsSubItemsAndSortingByCallback) {
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"2.0", "1.5", "0.8", "3.0"}));
    EXPECT_EQ(list.GetItemData(2), 102u);
    ASSERT_TRUE(list.SortItems(CALLBACK_ByName, reinterpret_cast<DWORD_PTR>(&list)));
    // One collation: case folded first.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"aluminium", "Brass", "copper", "Steel"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"5754", "CuZn37", "Cu-ETP", "S235"}));  // sub-items travel along
    list.SortItems(CALLBACK_ByDataDescending, 0);
    EXPECT_EQ(list.GetItemData(0), 103u);
    EXPECT_EQ(list.GetItemText(0, 0), CString("copper"));
    LVCOLUMN c;
    char buf[32];
    // The mask names the fields to fill; the text also needs a buffer and its size, which limits
    // what is copied.
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    c.pszText = buf;
    c.cchTextMax = sizeof buf;
    ASSERT_TRUE(list.GetColumn(1, &c));
    EXPECT_STREQ(buf, "Thickness");
    EXPECT_EQ(c.cx, 90);
    EXPECT_EQ(c.fmt, LVCFMT_RIGHT);
    HDITEM hi;
    hi.mask = HDI_WIDTH;
    list.GetHeaderCtrl()->GetItem(2, &hi);
    EXPECT_EQ(hi.cxy, 80);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_FALSE(list.DeleteItem(10));
    EXPECT_EQ(list.GetItemCount(), 3);
}

TEST_F(ListViewTest, ChecksAndClicksNotifyTheOwner) {
    // State images are numbered from 1 and held in bits 12 to 15 of the state: 0x1000 is
    // unchecked, 0x2000 checked.
    const UINT off = INDEXTOSTATEIMAGEMASK(1), on = INDEXTOSTATEIMAGEMASK(2);
    EXPECT_FALSE(list.GetCheck(1));
    list.SetCheck(1, TRUE);
    EXPECT_TRUE(list.GetCheck(1));
    list.SetCheck(1, TRUE);  // no change, no notice
    // A click on row 2's check box toggles it; on its third column selects it.
    CRect r;
    ASSERT_TRUE(list.GetSubItemRect(2, 0, LVIR_BOUNDS, r));
    // An x of 6 falls on the check box at the left edge, and 8 pixels below the row's top is
    // inside the row.
    SimulateMouse(list.m_hWnd, WM_LBUTTONDOWN, 6, r.top + 8, MK_LBUTTON);
    SimulateMouse(list.m_hWnd, WM_LBUTTONUP, 6, r.top + 8);
    wintest::Pump();
    EXPECT_TRUE(list.GetCheck(2));
    CRect cell;
    list.GetSubItemRect(3, 2, LVIR_LABEL, cell);
    SimulateMouse(list.m_hWnd, WM_LBUTTONDOWN, cell.CenterPoint().x, cell.CenterPoint().y, MK_LBUTTON);
    SimulateMouse(list.m_hWnd, WM_LBUTTONUP, cell.CenterPoint().x, cell.CenterPoint().y);
    wintest::Pump();
    const UINT sel = LVIS_SELECTED | LVIS_FOCUSED;
    // The second SetCheck adds nothing. The check box click changes row 2's state image without
    // selecting it. The click in row 3 selects and focuses it in one notice, with the unchecked
    // image kept in both states. In both clicks the state change comes before NM_CLICK.
    const std::vector<Note> expect{{LVN_ITEMCHANGED, 1, 0, off, on},
                                   {LVN_ITEMCHANGED, 2, 0, off, on},
                                   {NM_CLICK, 2, 0, 0, 0},
                                   {LVN_ITEMCHANGED, 3, 0, off, off | sel},
                                   {NM_CLICK, 3, 2, 0, 0}};
    EXPECT_EQ(owner.notes, expect);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    POSITION pos = list.GetFirstSelectedItemPosition();
    // The call returns the current item and moves the position on; with one row selected, the
    // position is null afterwards.
    EXPECT_EQ(list.GetNextSelectedItem(pos), 3);
    EXPECT_EQ(pos, nullptr);
}

TEST_F(ListViewTest, SubItemRectanglesAgreeWithHitTesting) {
    const int widths[] = {120, 90, 80};
    int rowHeight = 0;
    for (int row = 0; row < 4; ++row) {
        int left = 0;
        for (int sub = 0; sub < 3; ++sub) {
            CRect r;
            ASSERT_TRUE(list.GetSubItemRect(row, sub, LVIR_LABEL, r));
            // The right edges add up from the column widths: 120, 210 and 290.
            EXPECT_EQ(r.right, left + widths[sub]) << row << "," << sub;
            // Column 0 is left out because its label starts after the check box, not at the
            // column's edge.
            if (sub > 0) { EXPECT_EQ(r.left, left); }
            // The height is taken from the first cell, not fixed in the test, and the remaining
            // cells must match it.
            if (rowHeight == 0) rowHeight = r.Height();
            EXPECT_EQ(r.Height(), rowHeight);
            LVHITTESTINFO info;
            info.pt = r.CenterPoint();
            EXPECT_EQ(list.SubItemHitTest(&info), row);
            EXPECT_EQ(info.iSubItem, sub);
            EXPECT_EQ(info.flags, LVHT_ONITEMLABEL);
            left += widths[sub];
        }
    }
    CRect bounds;
    list.GetSubItemRect(1, 0, LVIR_BOUNDS, bounds);
    EXPECT_EQ(bounds.Width(), 290);  // the whole row
    LVHITTESTINFO below;
    // Ten row heights below row 1 is well past the last of the four rows.
    below.pt = CPoint(20, bounds.top + 10 * rowHeight);
    EXPECT_EQ(list.SubItemHitTest(&below), -1);
    EXPECT_EQ(below.flags, LVHT_NOWHERE);
    EXPECT_FALSE(list.GetSubItemRect(9, 0, LVIR_LABEL, bounds));
    EXPECT_FALSE(list.GetSubItemRect(0, 5, LVIR_LABEL, bounds));
}

TEST_F(ListViewTest, ColumnClicksScrollingAndTheWheelReachTheProgram) {
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    CRect r;
    header->GetItemRect(1, &r);
    // Item 1 spans 120 to 210, so its centre is far from both dividers and the press counts as a
    // click, not a drag.
    SimulateMouse(header->m_hWnd, WM_LBUTTONDOWN, r.CenterPoint().x, 8, MK_LBUTTON);
    SimulateMouse(header->m_hWnd, WM_LBUTTONUP, r.CenterPoint().x, 8);
    wintest::Pump();
    ASSERT_EQ(owner.notes.size(), 1u);
    // A column click concerns no row, so the item is -1 and the column is in the sub-item.
    EXPECT_EQ(owner.notes[0], (Note{LVN_COLUMNCLICK, -1, 1, 0, 0}));
    // Dragging a divider makes the column wider.
    SimulateMouse(header->m_hWnd, WM_LBUTTONDOWN, 120, 8, MK_LBUTTON);
    // The divider starts at 120, the width of column 0; moving it 30 pixels right gives 150.
    SimulateMouse(header->m_hWnd, WM_MOUSEMOVE, 150, 8, MK_LBUTTON);
    SimulateMouse(header->m_hWnd, WM_LBUTTONUP, 150, 8);
    wintest::Pump();
    EXPECT_EQ(list.GetColumnWidth(0), 150);
    for (int i = 0; i < 40; ++i) list.InsertItem(list.GetItemCount(), ("row " + std::to_string(i)).c_str());
    EXPECT_EQ(list.GetTopIndex(), 0);
    ASSERT_TRUE(list.EnsureVisible(30, FALSE));
    // Scrolls just far enough for row 30 to become the last full row: with a page of 10 the top
    // row would be 21.
    EXPECT_EQ(list.GetTopIndex(), 30 - list.GetCountPerPage() + 1);
    list.SendMessage(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(list.GetTopIndex(), 0);
    // The wheel distance is the signed high word; -120 is one notch towards the user and moves the
    // list three rows.
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(list.GetTopIndex(), 3);
    // EnsureVisible left no entry here: it scrolls without sending the list a scroll message.
    EXPECT_EQ(list.seen, (std::vector<UINT>{WM_VSCROLL, WM_MOUSEWHEEL}));
}

TEST_F(ListViewTest, OwnerDrawnHeaderItemsAndAScreenshot) {
    SwatchHeader header;
    ASSERT_TRUE(header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd));
    // Once subclassed, the handle maps to this object, so the list returns it in place of its
    // former wrapper.
    EXPECT_EQ(list.GetHeaderCtrl(), &header);
    HDITEM hi;
    // With the format alone in the mask, the item's width and text are left unchanged.
    hi.mask = HDI_FORMAT;
    hi.fmt = HDF_OWNERDRAW;
    header.SetItem(1, &hi);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetCheck(0, TRUE);
    header.Invalidate();
    list.Invalidate();
    wintest::Pump();
    // Item 1 is the one marked as owner-drawn, and both invalidations must lead to a single paint
    // of it.
    EXPECT_EQ(header.drawn, std::vector<UINT>{1});
    const std::string file = (std::filesystem::current_path() / "listview.png").string();
    ASSERT_TRUE(SaveWindowImage(owner.m_hWnd, file));
    QImage img(QString::fromStdString(file));
    ASSERT_FALSE(img.isNull());
    int blue = 0, highlight = 0;
    const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            blue += img.pixel(x, y) == qRgb(0, 0, 255);
            highlight += img.pixel(x, y) == qRgb(GetRValue(hl), GetGValue(hl), GetBValue(hl));
        }
    // 84 * 14 is 1176 pixels; the allowance of 40 puts the lower limit at 1136.
    EXPECT_GE(blue, 84 * 14 - 40);  // the drawn swatch, 90 - 6 by 20 - 6
    (void)highlight;
}

}  // namespace
