// The Modify Bend Parameters dialog under scripted input: the values shown
// (inside radius of a positive bend, outside of a negative one), the field
// checks and their messages, the side switch, the table search (hidden
// without VIRTUAL.DIR, found, not found), a refused change that keeps the
// dialog open and an accepted one.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/sheetsolver/fold/ModifyBendDialog.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartServices.h"
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"
#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "platform/core/Profile.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Screenshot.h"
#include "platform/win/Window.h"
#include "platform/win/testing/DialogScript.h"

using namespace win;
using namespace dialogscript;

namespace {

namespace fs = std::filesystem;
// Runs the Modify Bend dialog on a small L-shaped part and checks what it shows, refuses and
// stores. A test builds the part, constructs the dialog on the child bend, hands a script to
// WhenRunning and then calls Execute, which blocks while the script types and clicks. Messages
// sent through the fake document are collected as text, and message boxes go to a separate list.
// Execute gives 0 after a cancel and 1 after an accepted change, and the bend record is then read
// back. The model holds angles in radians while the field shows degrees, so kHalf appears as
// 90.00.
constexpr double kHalf = 1.5707963267948966;

class FakeDocument : public PartServices {
public:
    AppSettings* Settings() override { return &settings; }
    PromptWind* StatusLine() override { return nullptr; }
    void ShowMessage(win::CWnd*, std::int32_t id, const char* text) override {
        // An entry is the bare number when no text comes with it, such as "2056", and "2107:
        // Values..." otherwise. Tests therefore compare whole entries for the first kind and
        // prefixes for the second.
        messages.push_back(std::to_string(id) + (text ? std::string(": ") + text : std::string()));
    }
    AppSettings settings;
    std::vector<std::string> messages;
};

class ModifyBendDialogTest : public foldtest::BendFolderTest {
protected:
    void SetUp() override {
        BendFolderTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so this check is needed
        // to stop the rest of the setup.
        if (HasFatalFailure()) return;
        // With a factor of 1 the fields show model lengths directly: outside radius 3 less
        // thickness 1 reads 2.000.
        doc.settings.SetUnitsFactor(1.0);
        // Answers IDOK at once, so a message box cannot block the run. The lambda holds this
        // fixture's pointer and must be removed before the fixture goes away.
        SetMessageBoxHook([this](HWND, const std::string& t, const std::string& caption, UINT) {
            boxes.push_back(caption + ": " + t);
            return IDOK;
        });
    }
    void TearDown() override {
        // Both hooks are global to the test process; clearing them first keeps later dialogs from
        // calling into a finished test.
        SetMessageBoxHook(nullptr);
        SetModalHook(nullptr);
        BendFolderTest::TearDown();
    }
    // An L of thickness 1, outside radius 3, factor 0.4, with its rebuilt flat.
    void MakeL(double angle) {
        ASSERT_TRUE(foldtest::BuildPart(part, foldtest::LBracket(50, 30, angle, 3, 1, 0.4), &built));
        OperationVisitor op(&part, nullptr);
        ASSERT_EQ(op.BuildFlat(), 0);
    }
    // One table: thickness 1, outside radius 3, allowance 3.5 at 90 degrees.
    void WriteTables() {
        // Binary mode keeps each \r\n as written; text mode on Windows would turn it into \r\r\n.
        std::ofstream(folder_ / "t3.tab", std::ios::binary)
            << "@R3\r\nP1\r\n3\r\nD1\r\n0\r\n0\r\nSTEEL\r\n1\r\n90@@@3.5@@@\r\n";
        // The directory entry is a fixed 34-byte record padded with spaces: the table name starts
        // at byte 0 and the file name at byte 21, each copied with its terminating null (3 and 7
        // bytes).
        char rec[34];
        std::memset(rec, ' ', sizeof rec);
        std::memcpy(rec, "R3", 3);
        std::memcpy(rec + 21, "t3.tab", 7);
        // write() is given the full size because the record contains nulls, where << would stop
        // after "R3". The temporary stream closes at the end of the statement, so the file is
        // complete when the helper returns.
        std::ofstream(folder_ / "VIRTUAL.DIR", std::ios::binary).write(rec, sizeof rec);
    }
    double BendFactor() {
        // Opens the stored record afresh on each call, so the result is what was applied to the
        // model and not what the dialog's field says.
        FlangeHandle h(part.ModelDb(), built.bend[1]);
        return h.Buffer().NeutralAxis();
    }
    PartModel part{nullptr, nullptr};
    foldtest::BuiltPart built;
    FakeDocument doc;
    std::vector<std::string> boxes;
};

TEST_F(ModifyBendDialogTest, ShowsTheInsideRadiusOfAPositiveBend) {
    struct Case {
        double angle;
        const char* radius;
    };
    // Both bends are stored with outside radius 3. The positive one shows 3 - 1 = 2.000, the
    // negative one shows 3.000, and the angle reads 90.00 without its sign in both cases.
    for (const Case c : {Case{kHalf, "2.000"}, Case{-kHalf, "3.000"}}) {
        SCOPED_TRACE(c.radius);
        // Drops the model of the previous pass, so that MakeL does not add a second bracket to the
        // first.
        part.SetModelDb(nullptr);
        MakeL(c.angle);
        ModifyBendDialog dialog(nullptr, &doc, &part, built.bend[1]);
        ASSERT_NE(dialog.Handle(), nullptr);
        EXPECT_EQ(FieldText(dialog.Handle(), ModifyBendDialog::kAngle), "90.00");
        EXPECT_EQ(FieldText(dialog.Handle(), ModifyBendDialog::kRadius), c.radius);
        EXPECT_EQ(FieldText(dialog.Handle(), ModifyBendDialog::kFactor), "0.400");
        EXPECT_EQ(IsDlgButtonChecked(dialog.Handle(), ModifyBendDialog::kInside), 1u);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog.Handle(), ModifyBendDialog::kAngle)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog.Handle(), ModifyBendDialog::kSameRadius)));
        // Visibility is checked inside the script because IsWindowVisible also requires the parent
        // to be visible; text and enabled state can be read before Execute.
        WhenRunning([&](HWND d) {
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, ModifyBendDialog::kModify)));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, ModifyBendDialog::kSearch))) << "no VIRTUAL.DIR: no table search";
            // Control 2 is IDCANCEL, which ends the modal loop and makes Execute return 0.
            Click(d, 2);
        });
        EXPECT_EQ(dialog.Execute(0), 0);
    }
}

TEST_F(ModifyBendDialogTest, FieldChecksAndTheSideSwitch) {
    MakeL(kHalf);
    ModifyBendDialog dialog(nullptr, &doc, &part, built.bend[1]);
    WhenRunning([&](HWND d) {
        std::string error;
        EXPECT_TRUE(SaveWindowImage(d, "modify-bend-dialog.png", &error)) << error;
        Click(d, ModifyBendDialog::kPosition);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, ModifyBendDialog::kAngle))) << "the angle opens with the box";
        double a = 0;
        Type(d, ModifyBendDialog::kAngle, "360");
        // Null is passed for the values not wanted. Exactly 360 degrees is still accepted and
        // comes back in radians, 4 * 1.5708 = 6.2832.
        EXPECT_EQ(dialog.ReadFields(&a, nullptr, nullptr, nullptr, nullptr, 1), 1);
        EXPECT_NEAR(a, 2 * kHalf * 2, 1e-12);
        Type(d, ModifyBendDialog::kAngle, "360.01");
        // Cleared after typing, so that what is counted below comes from ReadFields alone and not
        // from the edit itself.
        doc.messages.clear();
        EXPECT_EQ(dialog.ReadFields(&a, nullptr, nullptr, nullptr, nullptr, 1), 0);
        ASSERT_EQ(doc.messages.size(), 1u);
        EXPECT_EQ(doc.messages[0], "2056");
        // A zero angle is refused as such, not as a bend past its flanges.
        Type(d, ModifyBendDialog::kAngle, "0");
        doc.messages.clear();
        EXPECT_EQ(dialog.ReadFields(&a, nullptr, nullptr, nullptr, nullptr, 1), 0);
        ASSERT_EQ(doc.messages.size(), 1u);
        EXPECT_EQ(doc.messages[0], "2254");
        // Puts back a valid angle so that the later Modify click is refused for its radius and not
        // for the angle.
        Type(d, ModifyBendDialog::kAngle, "90");
        // The side switch: 2.000 inside is 3.000 outside.
        Click(d, ModifyBendDialog::kOutside);
        EXPECT_EQ(FieldText(d, ModifyBendDialog::kRadius), "3.000");
        EXPECT_EQ(IsDlgButtonChecked(d, ModifyBendDialog::kOutside), 1u);
        EXPECT_EQ(IsDlgButtonChecked(d, ModifyBendDialog::kInside), 0u);
        // An outside radius below the thickness.
        doc.messages.clear();
        // With the outside selected and thickness 1, an entry of 0.5 would mean an inside radius
        // of -0.5.
        Type(d, ModifyBendDialog::kRadius, "0.5");
        Click(d, ModifyBendDialog::kModify);
        ASSERT_FALSE(doc.messages.empty());
        // Looks at the last message because typing the radius may already have added one.
        EXPECT_EQ(doc.messages.back(), "2058");
        // Other bends opens the three filters.
        Click(d, ModifyBendDialog::kOtherBends);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, ModifyBendDialog::kSameAngles)));
        Click(d, 2);
    });
    EXPECT_EQ(dialog.Execute(0), 0);
    EXPECT_NEAR(BendFactor(), 0.4, 1e-12) << "nothing applied";
}

// An emptied neutral-axis field gave its message twice. A value
// still being typed is not refused; Modify refuses it once, and a factor
// typed out of range is refused once while typing.
TEST_F(ModifyBendDialogTest, TheNeutralAxisMessageComesOnceForAnEmptyOrOutOfRangeFactor) {
    MakeL(kHalf);
    ModifyBendDialog dialog(nullptr, &doc, &part, built.bend[1]);
    WhenRunning([&](HWND d) {
        const std::string bad = "2059";
        doc.messages.clear();
        Type(d, ModifyBendDialog::kFactor, "");
        // The list was cleared before typing here, since this test is about what the edit itself
        // reports.
        EXPECT_TRUE(doc.messages.empty()) << doc.messages.size();
        Click(d, ModifyBendDialog::kModify);
        // Comparing the whole vector checks the count as well as the number, so a repeated message
        // fails.
        EXPECT_EQ(doc.messages, std::vector<std::string>{bad});
        EXPECT_TRUE(IsWindowVisible(d));
        doc.messages.clear();
        Type(d, ModifyBendDialog::kFactor, "99999999");
        EXPECT_EQ(doc.messages, std::vector<std::string>{bad});
        Click(d, 2);
    });
    EXPECT_EQ(dialog.Execute(0), 0);
    EXPECT_NEAR(BendFactor(), 0.4, 1e-12);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ModifyBendDialogTest, RefusedThenAppliedChange) {
    MakeL(kHalf);
    // Taken before the dialog runs, as the reference for the part's extents after the change.
    const foldtest::Box before = foldtest::ModelBox(*part.ModelDb());
    ModifyBendDialog dialog(nullptr, &doc, &part, built.bend[1]);
    WhenRunning([&](HWND d) {
        // A radius that leaves the child flange.
        Type(d, ModifyBendDialog::kRadius, "60");
        doc.messages.clear();
        Click(d, ModifyBendDialog::kModify);
        ASSERT_EQ(doc.messages.size(), 1u);
        EXPECT_EQ(doc.messages[0], "2060");
        Type(d, ModifyBendDialog::kRadius, "2");
        // A deduction outside its limits: the message every second time.
        doc.messages.clear();
        Type(d, ModifyBendDialog::kDeduction, "99");
        const std::size_t shown = doc.messages.size();
        EXPECT_GE(shown, 1u);
        // rfind with position 0 returns 0 exactly when the text starts with the prefix; the rest
        // of the message is left open.
        EXPECT_EQ(doc.messages[0].rfind("2248: Value of Bend Deduction Outside for the given bend parameters", 0), 0u)
            << doc.messages[0];
        // Typing a factor replaces the refused deduction of 99 with a computed one, which lets the
        // Modify click below go through.
        Type(d, ModifyBendDialog::kFactor, "0.3");
        EXPECT_NE(FieldText(d, ModifyBendDialog::kDeduction), "99") << "the factor computes the deduction";
        // No cancel follows: the accepted change closes the dialog itself, hence the result 1 from
        // Execute.
        Click(d, ModifyBendDialog::kModify);
    });
    EXPECT_EQ(dialog.Execute(0), 1);
    EXPECT_NEAR(BendFactor(), 0.3, 1e-12);
    // The flanges kept their positions (the box is not checked).
    const foldtest::Box after = foldtest::ModelBox(*part.ModelDb());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(after.hi[i] - after.lo[i], before.hi[i] - before.lo[i], 1e-6);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ModifyBendDialogTest, TableSearch) {
    // Written before the dialog is constructed, so the table files exist whenever it looks for
    // them.
    WriteTables();
    MakeL(kHalf);
    ModifyBendDialog dialog(nullptr, &doc, &part, built.bend[1]);
    WhenRunning([&](HWND d) {
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, ModifyBendDialog::kSearch)));
        doc.messages.clear();
        Click(d, ModifyBendDialog::kSearch);
        ASSERT_FALSE(doc.messages.empty());
        EXPECT_EQ(doc.messages.back().rfind("2107: Values for new Neutral Axis Factor found within Bending Table: ", 0),
                  0u)
            << doc.messages.back();
        // By the usual formula, allowance = angle * (inside radius + factor * thickness), 3.5 =
        // 1.5708 * (2 + k) gives k of about 0.228, well away from the starting 0.400.
        EXPECT_NE(FieldText(d, ModifyBendDialog::kFactor), "0.400");
        // An angle the table does not hold.
        Click(d, ModifyBendDialog::kPosition);
        Type(d, ModifyBendDialog::kAngle, "45");
        doc.messages.clear();
        Click(d, ModifyBendDialog::kSearch);
        ASSERT_FALSE(doc.messages.empty());
        EXPECT_EQ(doc.messages.back(), "2106");
        Click(d, 2);
    });
    EXPECT_EQ(dialog.Execute(0), 0);
}

}  // namespace
