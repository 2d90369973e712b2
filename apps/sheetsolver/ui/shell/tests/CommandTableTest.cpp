// The frame's command vocabulary and menu rules against the loaded
// resources: accelerator hints, tool tips and owners must agree with the
// menu, and the tier rules must leave no item of the menu unmanaged.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "apps/sheetsolver/ui/shell/CommandTable.h"
#include "apps/sheetsolver/ui/shell/FrameMenus.h"
#include "platform/core/Resources.h"
#include "platform/win/Menu.h"
#include "platform/win/WinResources.h"

namespace {

using namespace shell;

// One leaf of the menu, with its text as loaded: the '&' mnemonic marks and any tab-separated
// accelerator hint are still in it.
struct Item {
    unsigned id;
    std::string text;
};

// Walks the menu depth first and appends to out. A pop-up is entered but not recorded itself, so
// out ends up holding only the items that carry a command, in menu order.
void Collect(win::HMENU menu, std::vector<Item>& out) {
    const int n = win::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        if (win::HMENU sub = win::GetSubMenu(menu, i)) {
            Collect(sub, out);
            continue;
        }
        const unsigned id = win::GetMenuItemID(menu, i);
        if (id == 0) continue;  // separator
        char text[128] = {};
        win::GetMenuString(menu, i, text, sizeof text, win::MF_BYPOSITION);
        out.push_back({id, text});
    }
}

// GoogleTest builds a new fixture for each test, so every test gets a freshly loaded menu and may
// change item states without disturbing the others. The resources must be registered before
// LoadMenu looks the menu up.
struct MenuFixture : ::testing::Test {
    void SetUp() override {
        RegisterCommandResources();
        menu = win::LoadMenu(nullptr, win::MAKEINTRESOURCE(kFrameMenuId));
        ASSERT_NE(menu, nullptr);
        Collect(menu, items);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp failed, and menu may then still be null.
        if (menu) win::DestroyMenu(menu);
    }
    // The pointer goes into items, so it holds only while that vector is unchanged. Null means no
    // leaf of the menu has the id.
    const Item* Find(unsigned id) const {
        for (const Item& item : items)
            if (item.id == id) return &item;
        return nullptr;
    }
    // An id the menu does not have gives 0xFFFFFFFF, in which the grayed bit is set, so such an id
    // reads as grayed here.
    bool Grayed(unsigned id) const {
        return (win::GetMenuState(menu, id, win::MF_BYCOMMAND) & win::MF_GRAYED) != 0;
    }
    win::HMENU menu = nullptr;
    std::vector<Item> items;
};

// Cuts the text at the tab and drops each '&': "Zoom &In\t^I" becomes "Zoom In". Without a tab,
// find gives npos and substr takes the whole text.
std::string Plain(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, text.find('\t')))
        if (c != '&') out += c;
    return out;
}

TEST_F(MenuFixture, ItemsAreUniqueAndAcceleratorHintsMatchTheTable) {
    std::set<unsigned> seen;
    for (const Item& item : items) EXPECT_TRUE(seen.insert(item.id).second) << "duplicate id " << item.id;
    // A pinned count: adding or removing a menu item means changing this number, and checking
    // which set of the tier test below the id belongs to.
    EXPECT_EQ(items.size(), 72u);

    for (const Accelerator& a : kAccelerators) {
        const Item* item = Find(a.command);
        ASSERT_NE(item, nullptr) << a.command;
        const auto tab = item->text.find('\t');
        ASSERT_NE(tab, std::string::npos) << item->text;
        EXPECT_EQ(item->text.substr(tab + 1), std::string("^") + a.key) << item->text;
    }
    // Every hint in the menu is in the accelerator table.
    int hints = 0;
    for (const Item& item : items) hints += item.text.find('\t') != std::string::npos;
    // The loop above found a hint for each table entry, so equal counts leave no hint over,
    // provided no command has two accelerators.
    EXPECT_EQ(hints, static_cast<int>(kAccelerators.size()));

    const win::AccelTemplate* table = win::FindAccelTemplate(nullptr, win::MAKEINTRESOURCE(kAcceleratorTableId));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->entries.size(), kAccelerators.size());
    // Compared index by index, so the resource must keep the order of kAccelerators as well as its
    // contents. The flags must match exactly: Ctrl with a virtual key, and no Shift or Alt.
    for (std::size_t i = 0; i < kAccelerators.size(); ++i) {
        EXPECT_EQ(table->entries[i].fVirt, win::FVIRTKEY | win::FCONTROL);
        EXPECT_EQ(table->entries[i].key, static_cast<WORD>(kAccelerators[i].key));
        EXPECT_EQ(table->entries[i].cmd, kAccelerators[i].command);
    }
}

TEST_F(MenuFixture, ToolBarButtonsHaveMenuItemsAndToolTipsNamingThem) {
    const win::ToolbarTemplate* bar = win::FindToolbarTemplate(nullptr, win::MAKEINTRESOURCE(kToolbarId));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->buttonWidth, 16);
    EXPECT_EQ(bar->buttonHeight, 15);
    ASSERT_EQ(bar->buttons.size(), kToolbarButtons.size());
    for (std::size_t i = 0; i < kToolbarButtons.size(); ++i) {
        const unsigned id = kToolbarButtons[i];
        EXPECT_EQ(bar->buttons[i], id);
        const Item* item = Find(id);
        ASSERT_NE(item, nullptr) << id;
        char tip[100] = {};
        ASSERT_TRUE(ToolTipText(id, tip, sizeof tip)) << id;
        const std::string text = tip;
        // One trailing blank; the text names the item ("Zoom In" for "&In").
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), ' ') << text;
        const std::string name = Plain(item->text);
        // Compares the characters just before the trailing blank. For the tip "Zoom In " (8
        // characters) and the name "In" (2), the comparison starts at 8 - 1 - 2 = 5 and reads
        // "In".
        EXPECT_EQ(text.substr(text.size() - 1 - name.size(), name.size()), name) << text;
    }
}

TEST_F(MenuFixture, OwnersAreMenuCommandsAndTheRestartIdIsInternal) {
    struct Case {
        std::uint16_t id;
        CommandOwner owner;
    };
    const Case cases[] = {{1304, CommandOwner::Frame},           {14003, CommandOwner::Frame},
                          {14081, CommandOwner::Frame},          {14014, CommandOwner::GraphicsWindow},
                          {14082, CommandOwner::GraphicsWindow}, {14023, CommandOwner::Dispatcher},
                          {1320, CommandOwner::Dispatcher},      {kRestartUnfold, CommandOwner::Dispatcher}};
    for (const Case& c : cases) EXPECT_EQ(OwnerOf(c.id), c.owner) << c.id;
    for (const Item& item : items) EXPECT_TRUE(IsMenuCommand(static_cast<std::uint16_t>(item.id))) << item.id;
    // The restart id has an owner, as the table above shows, yet it must not pass as something the
    // user can pick from the menu.
    EXPECT_FALSE(IsMenuCommand(kRestartUnfold));
    EXPECT_FALSE(IsMenuCommand(0));
}

TEST_F(MenuFixture, PreparedMenuGraysDeleteSelectionAndKeepsDumpsOnlyForDebug) {
    struct Case {
        int debug;
        bool dumps;
    };
    // Any nonzero debug value counts as on, hence the negative case.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{-3, true}}) {
        // Each case prepares a menu of its own, because items taken out for one debug value would
        // be absent for the next.
        win::HMENU m = win::LoadMenu(nullptr, win::MAKEINTRESOURCE(kFrameMenuId));
        PrepareFrameMenu(m, c.debug);
        // 0xFFFFFFFF is the answer for an item that is not there, so this checks presence, not
        // graying.
        EXPECT_EQ(win::GetMenuState(m, 14009, win::MF_BYCOMMAND) != 0xFFFFFFFFu, c.dumps) << c.debug;
        EXPECT_EQ(win::GetMenuState(m, 14029, win::MF_BYCOMMAND) != 0xFFFFFFFFu, c.dumps) << c.debug;
        EXPECT_NE(win::GetMenuState(m, 14031, win::MF_BYCOMMAND) & win::MF_GRAYED, 0u);
        win::DestroyMenu(m);
    }
}

TEST_F(MenuFixture, TiersManageEveryItemButTheIndependentOnes) {
    // Items whose state other rules own (selection, CAD/CAM window, help,
    // automatic save, dumps).
    const std::set<unsigned> independent = {14009, 14029, 14031, 14068, 14074, 14076, 14077, 1304};
    const std::set<unsigned> always = {14001, 14003, 14050, 14051, 14052, 14053, 14054, 14080, 14040, 14041};
    // These need elements and flanges together; flanges alone enable none of them.
    const std::set<unsigned> flangeTier = {14026, 14027, 14082, 14008, 14036, 14037, 14072, 14073,
                                           14038, 14057, 14056, 14039, 14060, 14061, 14062, 14081};
    struct Case {
        bool elements, flanges;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, false}, Case{false, true}}) {
        // Start from the opposite of the expected state to see each item set.
        for (const Item& item : items)
            win::EnableMenuItem(menu, item.id, win::MF_BYCOMMAND | (c.elements ? win::MF_GRAYED : win::MF_ENABLED));
        // Set after the loop, which leaves this item enabled when there are no elements. The check
        // at the end of the case then shows that EnableFrameMenus did not touch it.
        win::EnableMenuItem(menu, 14068, win::MF_BYCOMMAND | win::MF_GRAYED);
        EnableFrameMenus(menu, c.elements, c.flanges);
        for (const Item& item : items) {
            if (independent.count(item.id)) continue;
            bool enabled = always.count(item.id) || c.elements;
            // Overrides the line above: with elements but no flanges, 14037 comes out true there
            // and false here, while 14023 stays true.
            if (flangeTier.count(item.id)) enabled = c.elements && c.flanges;
            EXPECT_EQ(!Grayed(item.id), enabled)
                << item.id << " elements " << c.elements << " flanges " << c.flanges;
        }
        EXPECT_TRUE(Grayed(14068)) << "left to the graphics windows";
    }
    // A wireframe without flanges can be unfolded but not folded.
    EnableFrameMenus(menu, true, false);
    EXPECT_FALSE(Grayed(14023));
    EXPECT_TRUE(Grayed(14037));
    EnableFrameMenus(nullptr, true, true);  // no menu: nothing to do
}

TEST_F(MenuFixture, ButtonsMirrorTheirMenuItems) {
    win::EnableMenuItem(menu, 1320, win::MF_BYCOMMAND | win::MF_ENABLED);
    win::CheckMenuItem(menu, 1320, win::MF_BYCOMMAND | win::MF_CHECKED);
    win::EnableMenuItem(menu, 14005, win::MF_BYCOMMAND | win::MF_GRAYED);
    // Disabled without grayed: the button must still come out as not enabled.
    win::EnableMenuItem(menu, 14006, win::MF_BYCOMMAND | win::MF_DISABLED);

    auto zoom = ButtonStateFromMenu(menu, 1320);
    ASSERT_TRUE(zoom);
    EXPECT_TRUE(zoom->enabled);
    EXPECT_TRUE(zoom->checked);
    auto saveAs = ButtonStateFromMenu(menu, 14005);
    ASSERT_TRUE(saveAs);
    EXPECT_FALSE(saveAs->enabled);
    EXPECT_FALSE(saveAs->checked);
    auto inquire = ButtonStateFromMenu(menu, 14006);  // on the menu bar itself
    ASSERT_TRUE(inquire);
    EXPECT_FALSE(inquire->enabled);

    // The result is empty here, which callers can tell apart from a button that is merely
    // disabled.
    EXPECT_FALSE(ButtonStateFromMenu(menu, 14083));
    EXPECT_FALSE(ButtonStateFromMenu(nullptr, 1320));
}

TEST(FrameCommands, ToolTipsAreCutAndMissingOnesUnhandled) {
    // The text and the table are static, so both outlast reg, which is built from them.
    static const std::string longText(120, 'x');
    static const plat::StringEntry kTable[] = {{39001, longText.c_str()}};
    const plat::StringTableRegistrar reg("", kTable);

    char buf[100];
    ASSERT_TRUE(ToolTipText(39001, buf, sizeof buf));
    // The 120 characters come back as 79 although the buffer could take 99, so the tip has a limit
    // of its own. In the 5-byte buffer below the buffer decides: 4 characters and the terminator.
    EXPECT_EQ(std::string(buf), std::string(79, 'x'));
    char small[5];
    ASSERT_TRUE(ToolTipText(39001, small, sizeof small));
    EXPECT_EQ(std::string(small), "xxxx");
    EXPECT_FALSE(ToolTipText(39002, buf, sizeof buf));
    EXPECT_FALSE(ToolTipText(14001, nullptr, 0));
}

// The whole message parameter counts, not just its low word: MAKEWPARAM(1320, 1) is 65536 + 1320 =
// 66856, and cutting it to 16 bits first would make it pass as menu command 1320.
TEST(FrameCommands, OnlyMenuAndButtonWordsAreTakenDirectly) {
    EXPECT_EQ(DirectCommand(14001), std::optional<std::uint16_t>(14001));
    EXPECT_EQ(DirectCommand(50000), std::optional<std::uint16_t>(50000));
    EXPECT_FALSE(DirectCommand(50001));
    // An accelerator's message has 1 in the high word.
    EXPECT_FALSE(DirectCommand(win::MAKEWPARAM(1320, 1)));
}

}  // namespace
