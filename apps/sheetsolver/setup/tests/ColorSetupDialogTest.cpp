// The colour setup dialog: the palette's table, the keyboard walk through
// the cells, clicks on cells and gaps, the colour table changed at once,
// Default, Enter without an element, and Cancel putting the table back.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorSetupDialog.h"
#include "apps/sheetsolver/setup/tests/SetupTestSupport.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// Drives the dialog in two ways: tests call its handlers directly on a constructed dialog, or
// queue a script that runs inside Execute's modal loop. Such a script has to end the dialog, since
// Execute returns only then: 1 after a save, 0 after a cancel. Results are read from the settings'
// live colour table, where element n sits at offset 3 * n, and from colors.cfg. An element has to
// be chosen before a cell can change the table; without one, a cell is only framed.
void WhenRunning(std::function<void(HWND)> script) {
    SetModalHook([script = std::move(script)](HWND h) {
        // The script is copied to a local because replacing the hook on the next line can destroy
        // this lambda together with its capture.
        const auto run = script;
        // Clearing the hook first makes the script run once; a further modal loop opened by the
        // script would not start it again.
        SetModalHook(nullptr);
        run(h);
    });
}

// Builds a key press with a virtual-key code and no character (the last 0), the form the dialog
// takes as navigation. The codes used below are 13 Enter, 35 End, 36 Home, 37 Left, 38 Up, 39
// Right and 40 Down.
KeyEvent Key(std::uint16_t code) { return KeyEvent(0, code, 1, 0); }

// LB_SETCURSEL does not notify the parent, so the dialog's handler is called by hand after it. The
// list row is also the element's index in the table.
void ChooseElement(ColorSetupDialog& d, int element) {
    SendMessage(GetDlgItem(d.Handle(), ColorSetupDialog::kElementList), LB_SETCURSEL, static_cast<WPARAM>(element), 0);
    d.SelectionChanged(ControlEvent(nullptr, ColorSetupDialog::kElementList));
}

// The middle of a cell, in the dialog's coordinates.
IntPoint Middle(const ColorSetupDialog& d, int cell) {
    const IntPoint o = d.CellOrigin(cell);
    return {o.X() + d.CellSize().Width() / 2, o.Y() + d.CellSize().Height() / 2};
}

class ColorDialogTest : public setup_test::RootFolder {
protected:
    void SetUp() override {
        RootFolder::SetUp();
        UseConfigFolder();
    }
    void TearDown() override {
        // A script left behind by a test that stopped early would otherwise run in the next test's
        // dialog, with references to locals that are gone.
        SetModalHook(nullptr);
        RootFolder::TearDown();
    }
};

// Cells 1 to 27 count through the levels 0, 128, 255 with blue fastest. Cell 12 gives 11 = 1*9 +
// 0*3 + 2, so red 128, green 0, blue 255. Cells 10 and 26 break the scheme with brown and silver.
// Numbers outside the range, 0 and 28, read as white, and Find returns 0 for a colour without a
// cell.
TEST(ColorPaletteTable, LevelsBrownSilverAndDefaults) {
    ColorPalette p;
    std::uint8_t r, g, b;
    const struct {
        int cell;
        std::uint8_t r, g, b;
    } cases[] = {{1, 0, 0, 0}, {2, 0, 0, 128}, {10, 165, 42, 42}, {12, 128, 0, 255}, {22, 255, 128, 0},
                 {26, 192, 192, 192}, {27, 255, 255, 255}, {0, 255, 255, 255}, {28, 255, 255, 255}};
    for (const auto& c : cases) {
        p.GetRgb(c.cell, &r, &g, &b);
        EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{c.r, c.g, c.b})) << c.cell;
    }
    EXPECT_EQ(p.Find(128, 0, 255), 12);
    EXPECT_EQ(p.Find(1, 2, 3), 0);
    // Every shipped element colour is a palette colour.
    ColorTable shipped;
    shipped.SetDefaults();
    for (int i = 0; i < 15; ++i) {
        const Color c = shipped.GetColor(3 * i);
        EXPECT_NE(p.Find(c.Red(), c.Green(), c.Blue()), 0) << i;
    }
}

TEST_F(ColorDialogTest, KeysWalkThePaletteAndChangeTheElementAtOnce) {
    AppSettings settings;
    ColorSetupDialog dialog(nullptr, ColorSetupDialog::kResourceId, nullptr, &settings);
    ASSERT_NE(dialog.Handle(), nullptr);
    ChooseElement(dialog, 3);  // Thickness Lines, shipped as cell 12
    EXPECT_EQ(dialog.SelectedCell(), 12);
    const struct {
        int from;
        std::uint16_t key;
        int to;
    } moves[] = {{2, 38, 25}, {26, 40, 3}, {1, 37, 1}, {5, 38, 2}, {27, 39, 27}, {27, 40, 27},
                 {14, 36, 1}, {14, 35, 27}, {24, 40, 27}, {25, 40, 2}};
    // The grid has three columns and nine rows. Up from the top of a column goes to the bottom of
    // the one before it (2 to 25), Down from the bottom to the top of the next (26 to 3). The
    // first and last cells hold their place: 1 Left stays 1, 27 Down stays 27.
    for (const auto& m : moves) {
        dialog.SelectCell(m.from);
        dialog.KeyDown(Key(m.key));
        EXPECT_EQ(dialog.SelectedCell(), m.to) << m.from << " key " << m.key;
    }
    dialog.SelectCell(22);
    // Element 3 starts at offset 9, and cell 22 is 21 = 2*9 + 1*3 + 0, thus 255, 128, 0.
    EXPECT_EQ(settings.ColorTable()->GetColor(9), Color(255, 128, 0));
    // A key carrying a character is not navigation.
    dialog.KeyDown(KeyEvent(0, 38, 1, 'a'));
    EXPECT_EQ(dialog.SelectedCell(), 22);
}

TEST_F(ColorDialogTest, ClicksOnCellsAndGaps) {
    AppSettings settings;
    ColorSetupDialog dialog(nullptr, ColorSetupDialog::kResourceId, nullptr, &settings);
    // Without a gap the click between cells further down would land inside one.
    ASSERT_GT(dialog.Gap().Height(), 0);
    ASSERT_GT(dialog.Gap().Width(), 0);
    // No element chosen: the cell is framed, the table stays.
    const Color before = settings.ColorTable()->GetColor(0);
    dialog.MouseButtonDown(MouseEvent(0, Middle(dialog, 8)));
    EXPECT_EQ(dialog.SelectedCell(), 8);
    EXPECT_EQ(settings.ColorTable()->GetColor(0), before);
    ChooseElement(dialog, 0);
    // The same kind of click now writes the table, because an element is chosen.
    dialog.MouseButtonDown(MouseEvent(0, Middle(dialog, 19)));
    EXPECT_EQ(dialog.SelectedCell(), 19);
    EXPECT_EQ(settings.ColorTable()->GetColor(0), Color(255, 0, 0));
    // Between the rows of cells 19 and 22, and right of the last column.
    const IntPoint o = dialog.CellOrigin(19);
    dialog.MouseButtonDown(MouseEvent(0, IntPoint(o.X() + 2, o.Y() - dialog.Gap().Height() / 2)));
    EXPECT_EQ(dialog.SelectedCell(), 19) << "a gap selects nothing";
    dialog.MouseButtonDown(MouseEvent(2, Middle(dialog, 1)));
    EXPECT_EQ(dialog.SelectedCell(), 19) << "only the left button";
}

TEST_F(ColorDialogTest, CancelRestoresTheOpeningTableAndDefaultWritesAtOnce) {
    AppSettings settings;
    ASSERT_EQ(settings.SaveColors(), 1);
    // Copied by value: ColorTable() points to the live table that the dialog changes.
    const ColorTable opening = *settings.ColorTable();
    {
        ColorSetupDialog dialog(nullptr, ColorSetupDialog::kResourceId, nullptr, &settings);
        WhenRunning([&](HWND d) {
            ChooseElement(dialog, 1);
            dialog.SelectCell(10);
            EXPECT_EQ(settings.ColorTable()->GetColor(3), Color(165, 42, 42));
            SendMessage(d, WM_COMMAND, MAKEWPARAM(ColorSetupDialog::kCancel, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(d, ColorSetupDialog::kCancel)));
        });
        EXPECT_EQ(dialog.Execute(0), 0);
    }
    EXPECT_EQ(settings.ColorTable()->GetColor(3), opening.GetColor(3));

    // This colour has no palette cell, so choosing the element frames none and Default has
    // something visible to replace.
    settings.ColorTable()->SetColor(0, 1, 2, 3);
    ASSERT_EQ(settings.SaveColors(), 1);
    ColorSetupDialog dialog(nullptr, ColorSetupDialog::kResourceId, nullptr, &settings);
    WhenRunning([&](HWND d) {
        ChooseElement(dialog, 0);
        EXPECT_EQ(dialog.SelectedCell(), 0) << "a colour outside the palette frames no cell";
        SendMessage(d, WM_COMMAND, MAKEWPARAM(ColorSetupDialog::kDefault, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(d, ColorSetupDialog::kDefault)));
        // A second AppSettings reads the file while the dialog is still open, which proves that
        // Default saved and did not only change memory.
        AppSettings reread;
        ASSERT_EQ(reread.LoadColors(), 1);
        EXPECT_EQ(reread.ColorTable()->GetColor(0), opening.GetColor(0)) << "Default writes colors.cfg";
        // Enter with an element chosen saves and closes with 1.
        dialog.KeyDown(Key(13));
    });
    EXPECT_EQ(dialog.Execute(0), 1) << "an element is chosen, so Enter saves";

    // With no element chosen, Enter closes with 0 and leaves the file's text alone.
    ColorSetupDialog none(nullptr, ColorSetupDialog::kResourceId, nullptr, &settings);
    const std::string before = Text(ConfigFile("colors.cfg"));
    WhenRunning([&](HWND) { none.KeyDown(Key(13)); });
    EXPECT_EQ(none.Execute(0), 0);
    EXPECT_EQ(Text(ConfigFile("colors.cfg")), before);
}

}  // namespace

// The swatches stepped by the list's height over fifteen (~17 px)
// while its rows were ~14 px apart, so they drifted from the names; Cancel
// was narrower than the other buttons and Esc did not close the window.
TEST_F(ColorDialogTest, SwatchesKeepToTheListRowsAndEscCancels) {
    AppSettings settings;
    ASSERT_EQ(settings.SaveColors(), 1);
    const ColorTable opening = *settings.ColorTable();
    ColorSetupDialog dialog(nullptr, ColorSetupDialog::kResourceId, nullptr, &settings);
    HWND list = GetDlgItem(dialog.Handle(), ColorSetupDialog::kElementList);
    ASSERT_NE(list, nullptr);
    // Each element's row, in the list's client coordinates, against the step
    // of the swatches drawn beside it.
    RECT first{}, last{};
    SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    SendMessage(list, LB_GETITEMRECT, 14, reinterpret_cast<LPARAM>(&last));
    EXPECT_EQ(dialog.CellSize().Height(), first.bottom - first.top);
    // Rows 0 and 14 are fourteen steps apart, so a swatch step even one pixel off would show here
    // as 14.
    EXPECT_EQ(last.top - first.top, 14 * dialog.CellSize().Height());
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_GE(client.bottom, last.bottom) << "the fifteenth row shows whole";
    EXPECT_LT(client.bottom - last.bottom, dialog.CellSize().Height()) << "and no sixteenth fits";
    RECT cancel{}, save{};
    GetWindowRect(GetDlgItem(dialog.Handle(), ColorSetupDialog::kCancel), &cancel);
    GetWindowRect(GetDlgItem(dialog.Handle(), ColorSetupDialog::kSave), &save);
    EXPECT_EQ(cancel.right - cancel.left, save.right - save.left);
    WhenRunning([&](HWND) {
        ChooseElement(dialog, 1);
        dialog.SelectCell(10);
        SimulateKeyPress(VK_ESCAPE);
        // Esc arrives as input, not as a handler call, so the queue is pumped several times for
        // the key and the messages it leads to.
        for (int i = 0; i < 4; ++i) PumpPendingMessages();
    });
    EXPECT_EQ(dialog.Execute(0), 0) << "Esc ends the window as Cancel does";
    EXPECT_EQ(settings.ColorTable()->GetColor(3), opening.GetColor(3));
}
