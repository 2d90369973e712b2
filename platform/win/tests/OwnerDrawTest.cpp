// Owner-drawn list boxes, combo boxes and buttons: the owner is asked for
// the item height once and draws every visible item into a DC on its
// pixels, which the screenshot then shows; the check list box draws its own
// items by reflection and keeps its check states through inserts, deletes,
// clicks and Space.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "platform/win/Afx.h"
#include "platform/win/Screenshot.h"
#include "TestSupport.h"

using namespace win;

namespace {

// Has owners paint items in known colours, then compares screenshots with those colours and with
// the recorded requests. OwnerProc answers measure and draw requests and fills g_measured and
// g_drawn, which the OwnerDraw fixture resets before each test. Shot goes through a temporary file
// named after the process id and removes it once read. Its image covers the whole window passed
// in, so a child's position must be added to its item rectangles. The check list box test has a
// CWnd owner instead, and looks at black pixels, check states and change notices.
QImage Shot(HWND hwnd) {
    const std::string f =
        (std::filesystem::temp_directory_path() / ("ownerdraw-" + std::to_string(::getpid()) + ".png")).string();
    EXPECT_TRUE(SaveWindowImage(hwnd, f));
    QImage img = QImage(QString::fromStdString(f)).convertToFormat(QImage::Format_RGB32);
    std::filesystem::remove(f);
    return img;
}

// COLORREF keeps red in the low byte and QRgb keeps blue there, so the channels are repacked
// before comparison with RGB values.
COLORREF At(const QImage& img, int x, int y) {
    const QRgb p = img.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// A copy of the fields the tests check, since the DRAWITEMSTRUCT belongs to the sender and is used
// only while the message is handled.
struct Drawn {
    UINT type, id, item, state;
    std::uintptr_t data;
    RECT rc;
};
std::vector<Drawn> g_drawn;
int g_measured = 0;

// The owner paints each item in the colour kept as its data (a button blue).
LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MEASUREITEM) {
        ++g_measured;
        // The height goes back through the structure; TRUE just says that the message was handled.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 20;
        return TRUE;
    }
    if (msg == WM_DRAWITEM) {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        g_drawn.push_back({d->CtlType, d->CtlID, d->itemID, d->itemState, d->itemData, d->rcItem});
        // The button has no colour in its item data, so its type selects a fixed one.
        HBRUSH b = CreateSolidBrush(d->CtlType == ODT_BUTTON ? RGB(0, 0, 200) : static_cast<COLORREF>(d->itemData));
        FillRect(d->hDC, &d->rcItem, b);
        DeleteObject(b);
        return TRUE;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

class OwnerDraw : public ::testing::Test {
protected:
    void SetUp() override {
        g_drawn.clear();
        g_measured = 0;
        WNDCLASS wc;
        wc.lpszClassName = "OwnerDrawParent";
        wc.lpfnWndProc = OwnerProc;
        RegisterClass(&wc);
        // A popup without caption or border has its client area at the window's corner, so client
        // coordinates can be used directly in the screenshot.
        top = CreateWindowEx(0, "OwnerDrawParent", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                             nullptr);
        ASSERT_NE(top, nullptr);
    }
    // Destroying the owner also destroys the controls created in it.
    void TearDown() override { DestroyWindow(top); }
    HWND top = nullptr;
};

TEST_F(OwnerDraw, ListBoxItemsAreMeasuredOnceAndDrawnByTheOwner) {
    // The fixed style gives all items one height, hence a single measure request. With
    // LBS_HASSTRINGS the box stores the text itself, which leaves the item data free for the
    // colour.
    HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY,
                               10, 10, 150, 120, top, reinterpret_cast<HMENU>(31), nullptr, nullptr);
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 220)};
    for (int i = 0; i < 3; ++i) {
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
        // Without a sorting style each string is appended, so i is the index of the item just
        // added.
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(colours[i]));
    }
    // Selected before the first pump, so that the recorded draws can be expected to show item 1 as
    // selected.
    SendMessage(list, LB_SETCURSEL, 1, 0);
    wintest::Pump();
    const QImage img = Shot(top);
    // The second shot makes the box draw again, to show that this neither measures again nor
    // changes a pixel.
    const QImage again = Shot(top);
    EXPECT_EQ(g_measured, 1) << "asked once, however often the list is drawn";
    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 20);
    bool seen[3] = {};
    // An item may be recorded several times; every record has to agree with the list's own state
    // and rectangle.
    for (const Drawn& d : g_drawn) {
        ASSERT_EQ(d.type, ODT_LISTBOX);
        EXPECT_EQ(d.id, 31u);
        ASSERT_LT(d.item, 3u);
        seen[d.item] = true;
        EXPECT_EQ(d.data, static_cast<std::uintptr_t>(colours[d.item]));
        EXPECT_EQ((d.state & ODS_SELECTED) != 0, d.item == 1) << d.item;
        RECT r;
        ASSERT_EQ(SendMessage(list, LB_GETITEMRECT, d.item, reinterpret_cast<LPARAM>(&r)), 1);
        EXPECT_EQ(d.rc.top, r.top);
        EXPECT_EQ(d.rc.bottom - d.rc.top, 20);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    for (int i = 0; i < 3; ++i) {
        RECT r;
        SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        // The list sits at (10, 10) in the owner. Item 1 spans 20 to 40 in the list, so its middle
        // is read at y = 10 + 30 = 40.
        EXPECT_EQ(At(img, 10 + (r.left + r.right) / 2, 10 + (r.top + r.bottom) / 2), colours[i]) << i;
        // The item under a point, and a point below the last item.
        const LRESULT hit = SendMessage(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(r.left + 5, r.top + 5));
        // The low word is the item's index; a high word of 0 means that the point lies on an item.
        EXPECT_EQ(LOWORD(hit), i);
        EXPECT_EQ(HIWORD(hit), 0);
    }
    // Three items of 20 end at 60, so y = 110 is inside the 120 high list but below its last item.
    EXPECT_EQ(HIWORD(SendMessage(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(20, 110))), 1);
    EXPECT_EQ(img, again);
}

TEST_F(OwnerDraw, ButtonAndComboBoxItems) {
    HWND button = CreateWindowEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 180, 10, 60, 24, top,
                                 reinterpret_cast<HMENU>(32), nullptr, nullptr);
    HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                                180, 60, 100, 100, top, reinterpret_cast<HMENU>(33), nullptr, nullptr);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    SendMessage(combo, CB_SETITEMDATA, 0, static_cast<LPARAM>(RGB(10, 20, 30)));
    wintest::Pump();
    const QImage img = Shot(top);
    // The middle of the button: 180 + 60 / 2 and 10 + 24 / 2.
    EXPECT_EQ(At(img, 210, 22), RGB(0, 0, 200));
    bool buttonDrawn = false;
    for (const Drawn& d : g_drawn)
        if (d.type == ODT_BUTTON && d.id == 32) {
            buttonDrawn = true;
            EXPECT_EQ(d.rc.right - d.rc.left, 60);
            EXPECT_EQ(d.state & ODS_SELECTED, 0u);
        }
    EXPECT_TRUE(buttonDrawn);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0), 20) << "measured through the owner";
    // Only a lower bound, as this test does not fix how often a combo box asks.
    EXPECT_GE(g_measured, 1);
    (void)button;
}

// Keeps the check changes of control 41 and passes other commands to CWnd. The notice carries no
// item index, so the item is taken from the list's current selection.
class Sheet : public CWnd {
public:
    std::vector<int> changed;  // items whose check changed, in order
    BOOL OnCommand(WPARAM wp, LPARAM lp) override {
        if (HIWORD(wp) == CLBN_CHKCHANGE && LOWORD(wp) == 41) {
            // Qualified because the member CWnd::SendMessage would otherwise hide the free
            // function.
            changed.push_back(static_cast<int>(::win::SendMessage(reinterpret_cast<HWND>(lp), LB_GETCURSEL, 0, 0)));
            return TRUE;
        }
        return CWnd::OnCommand(wp, lp);
    }
};

TEST(CheckListBox, ChecksFollowTheItemsAndTheClicks) {
    Sheet owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "checks", WS_POPUP | WS_VISIBLE, 0, 0, 240, 160, nullptr, nullptr));
    CCheckListBox list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_NOTIFY, RECT{10, 10, 200, 140}, &owner, 41));
    list.AddString("Bend");
    list.AddString("Punch");
    list.InsertString(0, "Cut");  // Cut, Bend, Punch
    // Index 1 is Bend, since Cut was inserted in front of it.
    list.SetCheck(1, 1);
    EXPECT_EQ(list.GetCheck(1), 1);
    EXPECT_EQ(list.GetCheck(0), 0);
    list.DeleteString(0);  // Bend, Punch: the check moves with its item
    EXPECT_EQ(list.GetCheck(0), 1);
    EXPECT_EQ(list.GetCheck(1), 0);
    wintest::Pump();
    const QImage img = Shot(owner.m_hWnd);
    // The tick of the checked item is drawn, the unchecked box is empty.
    const CRect on = list.CheckRect(0), off = list.CheckRect(1);
    // Counts pure black inside both boxes, leaving out the outermost pixel on each side so that
    // the box's outline is not taken for a tick.
    int inkOn = 0, inkOff = 0;
    for (int y = 1; y < on.Height() - 1; ++y)
        for (int x = 1; x < on.Width() - 1; ++x) {
            inkOn += At(img, 10 + on.left + x, 10 + on.top + y) == RGB(0, 0, 0);
            inkOff += At(img, 10 + off.left + x, 10 + off.top + y) == RGB(0, 0, 0);
        }
    EXPECT_GT(inkOn, 5);
    EXPECT_EQ(inkOff, 0);
    // A click on the second box checks it and tells the owner; a click on
    // the text only selects.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(off.left + 3, off.top + 3));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(off.left + 3, off.top + 3));
    wintest::Pump();
    EXPECT_EQ(list.GetCheck(1), 1);
    ASSERT_EQ(owner.changed.size(), 1u);
    // 60 pixels right of the box's left edge lies the text.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(off.left + 60, off.top + 3));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(off.left + 60, off.top + 3));
    wintest::Pump();
    EXPECT_EQ(list.GetCheck(1), 1);
    EXPECT_EQ(owner.changed.size(), 1u);
    // Space on the selected item; a disabled item keeps its state.
    list.SetCurSel(0);
    // Bend was checked, so Space clears it.
    list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(list.GetCheck(0), 0);
    list.Enable(0, FALSE);
    // Were the item enabled, this would set the check again; staying at 0 shows that the key was
    // ignored.
    list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(list.GetCheck(0), 0);
    EXPECT_FALSE(list.IsEnabled(0));
    list.SetCheckStyle(BS_AUTO3STATE);
    // Punch stood at 1, so the next state is 2. The press alone changes it; no release is sent.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(off.left + 3, off.top + 3));
    EXPECT_EQ(list.GetCheck(1), 2) << "three states cycle";
    list.ResetContent();
    // The list is empty now, and asking for an item that is gone gives 0.
    EXPECT_EQ(list.GetCheck(0), 0);
    owner.DestroyWindow();
}

}  // namespace
