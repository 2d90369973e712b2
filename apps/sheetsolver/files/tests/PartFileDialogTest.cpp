// The part file dialog under scripted input: the type list moves the dialog
// to the format's folder, a name of another format or a .3d save is
// refused, and testing a save name leaves an existing file untouched.
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <string>

#include "apps/sheetsolver/files/PartFileDialog.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/files/tests/FilesTestSupport.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

using sheetfiles::PartFileDialog;
namespace fs = std::filesystem;

void Pump() {
    for (int i = 0; i < 4; ++i) PumpPendingMessages();
}

void Enter(HWND frame, const std::string& name) {
    SetDlgItemText(frame, edt1, name.c_str());
    SimulateKeyPress(VK_RETURN);
    Pump();
}

std::string FolderShown(HWND frame) {
    char buf[512] = {};
    GetDlgItemText(frame, 1091, buf, sizeof buf);
    return buf;
}

bool Lists(HWND frame, const char* name) {
    return SendMessage(GetDlgItem(frame, lst1), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                       reinterpret_cast<LPARAM>(name)) >= 0;
}

class PartFileDialogTest : public files_test::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        Profile("TMP", "C:\\work");
        Profile("3DPARTS", "C:\\threed\\");
        Write(OnC("work/part.imp"), "1 0 0 0 1 0 0\n");
        Write(OnC("work/part.mdl"), "x");
        Write(OnC("threed/bracket.3d"), "x");
    }
    void TearDown() override {
        SetModalHook(nullptr);
        FilesTest::TearDown();
    }
};

TEST_F(PartFileDialogTest, TypeChangeMovesToTheFormatsFolderAndNamesAreChecked) {
    PartFileDialog dialog(nullptr, PartFileDialog::kImported, 1);
    SetModalHook([&](HWND frame) {
        SetModalHook(nullptr);
        EXPECT_TRUE(Lists(frame, "part.imp"));
        EXPECT_FALSE(Lists(frame, "part.mdl"));
        // A name of another format that is no file is refused and the dialog stays.
        Enter(frame, "nothere.MDL");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "ERROR: Invalid file name. Please check the problem.");
        EXPECT_TRUE(IsWindowVisible(frame));
        // The .3d type moves the dialog to the 3DPARTS folder.
        SendDlgItemMessage(frame, cmb1, CB_SETCURSEL, 2, 0);
        SendMessage(frame, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(frame, cmb1)));
        Pump();
        EXPECT_EQ(FolderShown(frame), OnC("threed").string());
        EXPECT_TRUE(Lists(frame, "bracket.3d"));
        Enter(frame, "bracket");
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Format(), PartFileDialog::kPartText);
    char name[260];
    dialog.GetFileName(name);
    EXPECT_EQ(std::string(name), OnC("threed/bracket.3d").string()) << "the format's extension is added";
}

// An existing .mdl named while the .imp type was chosen was
// refused as "Invalid file name"; it is taken as the model image it is.
TEST_F(PartFileDialogTest, AnExistingFileOfAnotherFormatLoadsAsWhatItIs) {
    PartFileDialog dialog(nullptr, PartFileDialog::kImported, 1);
    SetModalHook([&](HWND frame) {
        SetModalHook(nullptr);
        Enter(frame, "part.MDL");
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(dialog.Format(), PartFileDialog::kModelImage);
    char name[260];
    dialog.GetFileName(name);
    EXPECT_EQ(fs::path(name).filename().string(), "part.MDL");
    // A save keeps to its type.
    PartFileDialog save(nullptr, PartFileDialog::kImported, 0);
    SetModalHook([&](HWND frame) {
        SetModalHook(nullptr);
        Enter(frame, "part.mdl");
        EXPECT_EQ(boxes.size(), 1u);
        SimulateKeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(save.DoModal(), IDCANCEL);
}

TEST_F(PartFileDialogTest, SaveRefusesTextPartsAndTestsWithoutTruncating) {
    // A save over a file we may not write is refused, and the file keeps
    // its bytes (the check opens nothing for writing).
    Write(OnC("work/locked.mdl"), "previous");
    fs::permissions(OnC("work/locked.mdl"), fs::perms::owner_read);
    const bool rootUser = ::geteuid() == 0;
    PartFileDialog dialog(nullptr, PartFileDialog::kModelImage, 0);
    answer = IDYES;  // replace an existing file
    SetModalHook([&](HWND frame) {
        SetModalHook(nullptr);
        if (!rootUser) {
            Enter(frame, "locked.mdl");
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.back(), "ERROR: Invalid file name. Please check the problem.");
            EXPECT_TRUE(IsWindowVisible(frame));
        }
        Enter(frame, "new.mdl");
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(Read(OnC("work/locked.mdl")), "previous");
    EXPECT_FALSE(fs::exists(OnC("work/new.mdl"))) << "the check creates nothing";
    // Accepting an existing file to replace leaves its bytes for the save.
    PartFileDialog replace(nullptr, PartFileDialog::kModelImage, 0);
    SetModalHook([&](HWND frame) {
        SetModalHook(nullptr);
        Enter(frame, "part.mdl");
    });
    ASSERT_EQ(replace.DoModal(), IDOK);
    EXPECT_EQ(Read(OnC("work/part.mdl")), "x");

    boxes.clear();
    PartFileDialog text(nullptr, PartFileDialog::kPartText, 0);
    SetModalHook([&](HWND frame) {
        SetModalHook(nullptr);
        Enter(frame, "copy.3d");
        EXPECT_EQ(boxes.size(), 1u) << "a .3d part is never saved";
        SimulateKeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(text.DoModal(), IDCANCEL);
}

TEST_F(PartFileDialogTest, PartFilesTakeTheChosenFileAndFormat) {
    PartModel part(nullptr, nullptr);
    files_test::FakeWindow window;
    sheetfiles::PartFiles files(&window, nullptr, nullptr, &part, nullptr);
    EXPECT_EQ(files.LoadFileDialog(0), 0) << "Save As needs a current file";
    EXPECT_EQ(files.LoadFileDialog(7), 0);
    SetModalHook([&](HWND frame) {
        SetModalHook(nullptr);
        SendDlgItemMessage(frame, cmb1, CB_SETCURSEL, 1, 0);
        SendMessage(frame, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(frame, cmb1)));
        Pump();
        Enter(frame, "part");
    });
    ASSERT_EQ(files.LoadFileDialog(1), 1);
    EXPECT_EQ(files.CurrentFormat(), sheetfiles::PartFiles::kModelImage);
    EXPECT_EQ(files.Path(), OnC("work/part.mdl").string());
    // Save As offers the model image and keeps the current file.
    SetModalHook([&](HWND frame) {
        SetModalHook(nullptr);
        Enter(frame, "copy");
    });
    ASSERT_EQ(files.LoadFileDialog(0), 1);
    EXPECT_EQ(files.SavePath(), OnC("work/copy.mdl").string());
    EXPECT_EQ(files.Path(), OnC("work/part.mdl").string());
}

}  // namespace
