// Dialog controls: wrappers by id with the fixed answers of a missing
// control, labels with literal ampersands, lists and edit fields, the
// class-wide scroll steps, the file chooser's checks and the file dialog's
// extension check.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <memory>

#include "lib/window/DialogControl.h"
#include "lib/window/DialogWindow.h"
#include "lib/window/Edit.h"
#include "lib/window/FileChooser.h"
#include "lib/window/FileSelectDialog.h"
#include "lib/window/ListBox.h"
#include "lib/window/Pen.h"
#include "lib/window/ScrollBar.h"
#include "lib/window/StaticText.h"
#include "lib/window/tests/WindowTestSupport.h"
#include "platform/win/Dialog.h"
#include "platform/win/WinResources.h"

using namespace win;

namespace {

// Checks the control, dialog and file-choosing wrappers, often by reading the result back through
// the platform rather than through the wrapper alone. A template registered during static
// initialisation gives the ControlsTest cases a dialog with known ids, kMissing being one it
// lacks, and SetUp builds a new dialog for each case. The file tests work in scratch folders under
// the current directory. Scroll steps and the two hooks outlive a single object, so the cases that
// set them also see them put back.
constexpr int kDlg = 600, kLabel = 601, kEditId = 602, kListId = 603, kCheck = 604, kBar = 605, kMissing = 699;

// Objects in one file are initialised in the order of their definition, so the template is
// complete when registrar below passes on its address; keep the two in this order.
const DialogTemplate kTemplate = [] {
    DialogTemplate d;
    d.caption = "Controls";
    d.cx = 200;
    d.cy = 120;
    d.items = {DlgLText("Label", kLabel, 7, 7, 80, 8), DlgEditText(kEditId, 7, 20, 100, 12),
               DlgListBox(kListId, 7, 36, 100, 50), DlgCheckBox("Check", kCheck, 120, 7, 60, 10),
               DlgScrollBar(kBar, 120, 30, 10, 60, SBS_VERT)};
    return d;
}();
struct Registrar {
    Registrar() { RegisterDialog("", kDlg, &kTemplate); }
} registrar;

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<DialogWindow>(nullptr, kDlg);
        // A fatal failure in SetUp keeps the test body from running, so the cases use Handle()
        // without testing it.
        ASSERT_NE(dialog->Handle(), nullptr);
    }
    std::unique_ptr<DialogWindow> dialog;
};

TEST_F(ControlsTest, MissingControlsGiveTheFixedAnswers) {
    ListBox list(dialog.get(), kMissing);
    EXPECT_EQ(list.AddString("x"), -1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetSelection(), 0);
    EXPECT_FALSE(list.SetSelection(0));
    // Filled beforehand, so the later check for an empty string shows that the buffer was really
    // written.
    char buf[8] = "zz";
    EXPECT_FALSE(list.GetSelectedText(buf, sizeof buf));
    EXPECT_FALSE(list.DeleteString(-1));
    EXPECT_EQ(list.Handle(), nullptr);
    EXPECT_EQ(list.GetPos(), IntPoint(0, 0));
    Edit edit(dialog.get(), kMissing);
    // The fixed answers are not uniformly zero: a missing list gives -1 for AddString, and a
    // missing edit field has a line length of 1.
    EXPECT_EQ(edit.LineLength(), 1);
    EXPECT_EQ(edit.IsModified(), 0);
    EXPECT_EQ(edit.GetSelection(), TextRange(0, 0));
    EXPECT_EQ(edit.GetText(buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(edit.Size(), Extent(0, 0));
    VertScrollBar bar(dialog.get(), kMissing);
    EXPECT_EQ(bar.GetRange(), ScrollRange(0, 0));
    EXPECT_EQ(bar.GetThumbPos(), 0);
    EXPECT_EQ(RadioButton(dialog.get(), kMissing).IsChecked(), 0);
    EXPECT_EQ(CheckBox(dialog.get(), kMissing).IsChecked(), 0);
    // A wrapper of a dialog without a window answers the same.
    DialogWindow bare;
    EXPECT_EQ(ListBox(&bare, kListId).AddString("x"), -1);
    EXPECT_EQ(bare.Result(), DialogWindow::kRunning);
}

TEST_F(ControlsTest, DialogPositionsCountFromTheBottomOfTheScreen) {
    const int screen = GetSystemMetrics(SM_CYSCREEN);
    dialog->ChangePos(IntPoint(100, 120));
    EXPECT_EQ(dialog->GetPos(), IntPoint(100, 120));
    RECT r;
    GetWindowRect(dialog->Handle(), &r);
    // The platform's y counts down, so the gap between the frame's bottom and the screen's is
    // screen - r.bottom.
    EXPECT_EQ(screen - r.bottom, 120);
    const IntRect area = dialog->Area();
    EXPECT_EQ(area.Bottom(), 120);
    EXPECT_EQ(area.Top() - area.Bottom(), dialog->Size().Height());
    const Extent before = dialog->Size();
    EXPECT_EQ(dialog->ChangeSize(Extent(before.Width() + 20, before.Height() + 30)), before);
    EXPECT_EQ(dialog->GetPos(), IntPoint(100, 120)) << "the bottom edge stays";
    EXPECT_EQ(dialog->Size(), Extent(before.Width() + 20, before.Height() + 30));
    // r still holds the frame from before the resize. The frame grew upwards and to the right, so
    // its old top left corner lies inside, while one pixel further left is outside. The point is
    // given in platform coordinates, without a flip.
    EXPECT_TRUE(dialog->ContainsPoint(r.left, r.top));
    EXPECT_FALSE(dialog->ContainsPoint(r.left - 1, r.top));
}

TEST_F(ControlsTest, DialogsDrawInTheirKeptContextWithYUp) {
    Pen red(0, 1, Color(255, 0, 0));
    dialog->ChangePen(&red);
    // Top() of the client area is its height, so h - y turns a library y into a row of the
    // snapshot.
    const int h = dialog->ClientArea().Top();
    dialog->MoveTo(IntPoint(150, 10));
    dialog->LineTo(IntPoint(170, 10));
    dialog->MoveTo(IntPoint(150, 20));
    dialog->LineTo(IntPoint(150, 20));
    const window_test::Snapshot s = window_test::Take(dialog->Handle());
    // Red sits in the low byte, as in a COLORREF, so Color(255, 0, 0) reads back as 0x0000FF.
    // Column 160 is the middle of the line from 150 to 170.
    EXPECT_EQ(s.At(160, h - 10), 0x0000FFu);
    EXPECT_NE(s.At(150, h - 20), 0x0000FFu) << "a zero-length line draws nothing here";
    // The pen is local while the dialog lives until the fixture goes, so it is taken out here; the
    // answer is the pen set before.
    EXPECT_EQ(dialog->ChangePen(nullptr), &red);
    EXPECT_EQ(dialog->GetTextExtent("").Width(), 0);
}

TEST_F(ControlsTest, LabelsShowAmpersandsLiterally) {
    StaticText label(dialog.get(), kLabel);
    label.SetText("Nuts&Bolts");
    char raw[32];
    // A static control takes a single ampersand as the mark of an underlined letter, so its own
    // text, read past the wrapper, must hold two.
    GetDlgItemText(dialog->Handle(), kLabel, raw, sizeof raw);
    EXPECT_STREQ(raw, "Nuts&&Bolts") << "doubled for the control";
    char buf[32];
    // The control holds 11 characters, but the doubled ampersand counts once, which gives 10.
    EXPECT_EQ(label.GetText(buf, sizeof buf), 10);
    EXPECT_STREQ(buf, "Nuts&Bolts");
    label.SetText("sixsix");
    // A size of 4 leaves room for three characters and the terminator.
    EXPECT_EQ(label.GetText(buf, 4), 3);
    EXPECT_STREQ(buf, "six");
    // Without a control the kept text stands in.
    StaticText loose(dialog.get(), kMissing);
    loose.SetText("kept");
    EXPECT_EQ(loose.TextLength(), 4);
    EXPECT_EQ(loose.GetText(buf, sizeof buf), 4);
    EXPECT_EQ(loose.GetPos(), IntPoint(0, 0));
    // The answer is the previous size, (0, 0) without a control. Unlike the text, the new size is
    // not kept for later.
    EXPECT_EQ(loose.ChangeSize(Extent(5, 5)), Extent(0, 0));
    EXPECT_EQ(loose.Size(), Extent(0, 0)) << "without a control nothing changes";
}

TEST_F(ControlsTest, CreatedLabelsAndButtonsArePlacedFromTheBottom) {
    const int h = dialog->ClientArea().Top();
    StaticText made(dialog.get(), 650, 20, 30, 80, 16, "made");
    EXPECT_EQ(made.GetPos(), IntPoint(20, 30));
    EXPECT_EQ(made.Size(), Extent(80, 16));
    RECT r;
    GetWindowRect(GetDlgItem(dialog->Handle(), 650), &r);
    // The frame's bottom left corner is taken from screen to client coordinates, where y counts
    // down, so h - bottom.y must give back the 30 passed to the constructor.
    POINT bottom{r.left, r.bottom};
    ScreenToClient(dialog->Handle(), &bottom);
    EXPECT_EQ(h - bottom.y, 30);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog->Handle(), 650))) << "made hidden";
    {
        PushButton button(dialog.get(), 651, 100, 10, 60, 20);
        EXPECT_NE(GetDlgItem(dialog->Handle(), 651), nullptr);
        EXPECT_EQ(button.GetPos(), IntPoint(100, 10));
        EXPECT_EQ(button.ChangePos(IntPoint(110, 15)), IntPoint(100, 10));
        EXPECT_EQ(button.GetPos(), IntPoint(110, 15));
        CheckBox check(dialog.get(), 652, 100, 40, 60, 20);
        check.SetCheck(1);
        EXPECT_EQ(check.IsChecked(), 1);
    }
    // The wrapper left its scope while the dialog lives on, so the item's absence is the work of
    // the wrapper's destructor.
    EXPECT_EQ(GetDlgItem(dialog->Handle(), 651), nullptr) << "a made button goes with its wrapper";
    VertScrollBar made2(dialog.get(), 653, 150, 10, 12, 60);
    EXPECT_EQ(made2.Size(), Extent(12, 60));
    EXPECT_EQ(made2.GetPos(), IntPoint(150, 10));
}

TEST_F(ControlsTest, ListsAndEditFields) {
    ListBox list(dialog.get(), kListId);
    for (const char* s : {"alpha", "beta", "a rather long entry"}) list.AddString(s);
    EXPECT_EQ(list.Count(), 3);
    // Adding strings selects nothing: a present list answers -1 here, where a missing one answers
    // 0.
    EXPECT_EQ(list.GetSelection(), -1);
    EXPECT_TRUE(list.SetSelection(2));
    char small[8];
    // Issue 6: the read takes the buffer size and cuts the text to it.
    EXPECT_TRUE(list.GetSelectedText(small, sizeof small));
    // Eight bytes hold seven characters of the 19 and the terminator.
    EXPECT_STREQ(small, "a rathe");
    EXPECT_TRUE(list.DeleteString(-1));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.DeleteString(0));
    // One entry is left after the two deletions, so index 5 is out of range and is refused.
    EXPECT_FALSE(list.DeleteString(5));

    Edit edit(dialog.get(), kEditId);
    EXPECT_EQ(edit.ControlId(), kEditId);
    edit.LimitText(4);
    edit.SetText("abcdef");
    char text[16];
    edit.GetText(text, sizeof text);
    // The length is compared with the text read back, not with 4 or 6, so the case leaves open
    // whether the limit also cuts text set by the program.
    EXPECT_EQ(edit.LineLength(), static_cast<std::int32_t>(std::strlen(text)));
    edit.SetSelection(TextRange(1, 3));
    EXPECT_EQ(edit.GetSelection(), TextRange(1, 3));
    EXPECT_EQ(edit.GetText(text, 3), 2);
    EXPECT_STREQ(text, "ab");
    edit.Disable();
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog->Handle(), kEditId)));
    edit.Enable();
    edit.Hide();
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog->Handle(), kEditId)));
}

TEST_F(ControlsTest, DestroyingAnyScrollBarResetsItsClassSteps) {
    // The steps belong to a direction rather than to one bar, so they can be set before a bar
    // exists.
    VertScrollBar::SetLineStep(5);
    VertScrollBar::SetPageStep(20);
    HorizScrollBar::SetLineStep(3);
    {
        VertScrollBar bar(dialog.get(), kBar);
        bar.SetRange(ScrollRange(-10, 10));
        EXPECT_EQ(bar.GetRange(), ScrollRange(-10, 10));
        bar.SetThumbPos(7);
        EXPECT_EQ(bar.GetThumbPos(), 7);
        EXPECT_EQ(VertScrollBar::LineStep(), 5);
    }
    // The bar's end puts both vertical steps back to 1 although they were set before it was made.
    // Code that relies on other steps must set them again after a bar of that direction is
    // destroyed.
    EXPECT_EQ(VertScrollBar::LineStep(), 1);
    EXPECT_EQ(VertScrollBar::PageStep(), 1);
    EXPECT_EQ(HorizScrollBar::LineStep(), 3) << "the other direction keeps its steps";
    { HorizScrollBar unused(dialog.get(), 1, 0, 0, 10, 10); }
    // The unused bar never touched the steps; making and destroying it was enough to turn 3 into
    // 1.
    EXPECT_EQ(HorizScrollBar::LineStep(), 1);
}

TEST(FileChooserTest, Wildcards) {
    const struct {
        const char* path;
        int wild;
    } table[] = {{"c:\\parts\\", 1}, {"c:\\parts\\*.3d", 1}, {"/tmp/x/", 1}, {"c:", 1},
                 {"c:\\parts\\a.3d", 0}, {"a*b/c.3d", 0}, {"plain", 0}};
    // A path ending in a separator or a bare drive counts as wild. A star counts in the last part,
    // but the one in the folder part of a*b/c.3d does not.
    for (const auto& row : table) EXPECT_EQ(FileChooser::HasWildcard(row.path), row.wild) << row.path;
}

// Issue 6: the writability check never truncates or removes a file it did
// not make.
TEST(FileChooserTest, WritabilityLeavesEveryFileAsItWas) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::current_path() / "chooser";
    // Leftovers of a broken-off run must go first: a new.3d already there would be kept by the
    // check and fail the test for its absence.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path fresh = dir / "new.3d";
    EXPECT_EQ(FileChooser::CannotWrite(fresh.string()), 0);
    EXPECT_FALSE(fs::exists(fresh)) << "the probe is gone again";
    const fs::path kept = dir / "kept.3d";
    // The temporary stream closes at the end of the statement, so the five bytes are written
    // before the check runs.
    std::ofstream(kept) << "model";
    EXPECT_EQ(FileChooser::CannotWrite(kept.string()), 0);
    EXPECT_EQ(fs::file_size(kept), 5u);
    const fs::path locked = dir / "locked.3d";
    std::ofstream(locked) << "read only";
    ::chmod(locked.c_str(), 0444);
    // Some users, such as root, may write in spite of mode 0444, so the refusal is expected only
    // where the system itself denies writing.
    if (::access(locked.c_str(), W_OK) != 0) {
        EXPECT_EQ(FileChooser::CannotWrite(locked.string()), 1);
        EXPECT_TRUE(fs::exists(locked));
        EXPECT_EQ(fs::file_size(locked), 9u);
    }
    // A missing parent folder and a path that names no file both count as not writable.
    EXPECT_EQ(FileChooser::CannotWrite((dir / "no-such-folder" / "x.3d").string()), 1);
    EXPECT_EQ(FileChooser::CannotWrite((dir.string() + "/")), 1);
    ::chmod(locked.c_str(), 0644);
    fs::remove_all(dir);
}

TEST(FileSelectDialogTest, ExtensionsCompareWithoutCase) {
    EXPECT_TRUE(FileSelectDialog::HasExtension("c:\\parts\\bracket.3D", "3d"));
    EXPECT_TRUE(FileSelectDialog::HasExtension("/x/y/bracket.3d", ".3d"));
    EXPECT_FALSE(FileSelectDialog::HasExtension("/x/y/bracket.DAT", "3d"));
    // The dot belongs to the folder name; the last part has no extension.
    EXPECT_FALSE(FileSelectDialog::HasExtension("/x.3d/bracket", "3d"));
}

TEST(FileSelectDialogTest, ARefusedNameKeepsTheDialogOpen) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::current_path() / "choose";
    fs::remove_all(dir);
    fs::create_directories(dir);
    FileSelectDialog dialog(0, "3d", "Parts (*.3d)|*.3d||", nullptr, 1);
    dialog.m_ofn.lpstrInitialDir = nullptr;
    // No dialog is open in this half, so the name is put by hand into the buffer that a real
    // dialog would fill.
    std::snprintf(dialog.m_ofn.lpstrFile, dialog.m_ofn.nMaxFile, "%s", (dir / "part.dat").c_str());
    int errors = 0;
    std::string caption;
    // The hook answers in place of a message box. It holds errors and caption by reference, so it
    // must be removed before they go out of scope.
    SetMessageBoxHook([&](HWND, const std::string&, const std::string& c, UINT) {
        ++errors;
        caption = c;
        return IDOK;
    });
    // True refuses the name and keeps the dialog open; false lets it close.
    EXPECT_TRUE(dialog.OnFileNameOK()) << "DAT refused";
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(caption, "Error!");
    std::snprintf(dialog.m_ofn.lpstrFile, dialog.m_ofn.nMaxFile, "%s", (dir / "part.3D").c_str());
    EXPECT_FALSE(dialog.OnFileNameOK()) << "3D in capitals accepted";
    EXPECT_EQ(errors, 1);
    errors = 0;
    caption.clear();

    // The whole dialog, typed into as a user would.
    FileSelectDialog typed(0, "3d", "Parts (*.3d)|*.3d||", nullptr, 1);
    // The structure stores only a pointer, so the string needs a name that outlives DoModal; a
    // temporary would be gone before the dialog opens.
    const std::string folder = dir.string();
    typed.m_ofn.lpstrInitialDir = folder.c_str();
    SetModalHook([&](HWND h) {
        SetFocus(GetDlgItem(h, edt1));
        SetDlgItemText(h, edt1, "");
        SimulateText("part.dat");
        SimulateKeyPress(VK_RETURN);
        // Three backspaces take "dat" off and leave "part.", so typing 3D makes part.3D. This
        // works only because the refused dialog stays open with its text in place.
        for (int i = 0; i < 3; ++i) SimulateKeyPress(VK_BACK);
        SimulateText("3D");
        SimulateKeyPress(VK_RETURN);
    });
    EXPECT_EQ(typed.DoModal(), IDOK);
    SetModalHook(nullptr);
    SetMessageBoxHook(nullptr);
    // The count was cleared before this dialog, so the one box belongs to the typed part.dat, and
    // part.3D added none.
    EXPECT_EQ(errors, 1) << "one error box for the refused name";
    EXPECT_EQ(caption, "Error!");
    EXPECT_EQ(std::string(typed.GetFileName().GetString()), "part.3D");
    // Without the check every name is taken.
    FileSelectDialog unchecked(1, "3d", nullptr, nullptr, 0);
    std::snprintf(unchecked.m_ofn.lpstrFile, unchecked.m_ofn.nMaxFile, "%s", "a.txt");
    // The name lacks the 3d extension, so acceptance shows that the last constructor argument, 0
    // here and 1 above, turns the check off.
    EXPECT_FALSE(unchecked.OnFileNameOK());
    fs::remove_all(dir);
}

}  // namespace
