// The export, hidden-line and bending setup dialogs under scripted input:
// option boxes with Reset, Save and Cancel; the bend-table browse over a
// folder with a VIRTUAL.DIR (rows of equal criteria merged, inch and
// millimetre display, names that would leave the folder refused), picking
// rows, and the enable rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/BendingSetupDialog.h"
#include "apps/sheetsolver/setup/ExportSetupDialog.h"
#include "apps/sheetsolver/setup/tests/SetupTestSupport.h"
#include "lib/geometry/VirtualDirFile.h"
#include "platform/win/Dialog.h"
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/testing/DialogScript.h"

using namespace win;
using namespace dialogscript;

namespace {

namespace fs = std::filesystem;

// Runs each dialog with Execute while a script clicks, types and reads its controls, then checks
// the return value (1 saved, 0 cancelled) and the AppSettings behind it. Controls are addressed by
// number: 1 is Save, 2 Cancel, 3081 Reset, 3307 the box for considering bend tables and 3315
// Browse. The lists 3308 to 3314 run in parallel, so one row number means the same criteria in
// each of them. Tests that browse write the bend folder first, since Browse reads its files from
// disk.
bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) != 0; }
bool Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)); }
std::string Field(HWND d, int id) {
    char buf[300] = {};
    GetDlgItemText(d, id, buf, sizeof buf);
    return buf;
}
// LB_GETTEXT takes no buffer length, so a row has to stay shorter than 300 characters. The zeroed
// buffer reads as empty text when nothing is written.
std::string Row(HWND d, int list, int row) {
    char buf[300] = {};
    SendMessage(GetDlgItem(d, list), LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buf));
    return buf;
}
int Rows(HWND d, int list) { return static_cast<int>(SendMessage(GetDlgItem(d, list), LB_GETCOUNT, 0, 0)); }
// Setting the selection does not notify the dialog, so the WM_COMMAND that a real click or double
// click would cause is sent as well. Pump then lets posted follow-up messages run before the
// caller looks.
void Pick(HWND d, int list, int row, unsigned code) {
    HWND l = GetDlgItem(d, list);
    SendMessage(l, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessage(d, WM_COMMAND, MAKEWPARAM(list, code), reinterpret_cast<LPARAM>(l));
    Pump();
}

class DialogTest : public setup_test::DialogRoot {
protected:
    // The bending folder C:\bend (given without its separator).
    void BendTables() {
        Profile("QXZ_DEFAULT_BENDING_PATH", "C:\\bend");
        const fs::path folder = root_ / "c" / "bend";
        // One value per line under the heading: the third is the radius, then die, V width, V
        // angle and material, with the thickness last.
        auto table = [&](const char* file, const char* radius, const char* thickness, const char* die) {
            Write(folder / file, std::string("@TITLE\nP1\n") + radius + "\n" + die + "\n0.5\n88\nSTEEL\n" + thickness + "\n");
        };
        // T1 and T2 differ only in radius and thickness and form one group; T3 has another die and
        // forms the second.
        table("T1.BND", "0.09", "0.06", "D1");
        table("T2.BND", "0.15", "0.09", "D1");
        table("T3.BND", "0.2", "0.1", "D2");
        Write(folder / "BAD.BND", "no heading\n");
        // A complete table one level above the folder. If the "..\" entry below were followed, its
        // material would appear as a further row.
        Write(root_ / "c" / "SECRET.BND", "@TITLE\nP9\n1\nD9\n1\n90\nLEAK\n0.5\n");
        std::string dir;
        // Six entries, of which three are usable: BAD.BND lacks the heading, NONE.BND does not
        // exist and the last one leaves the folder.
        for (auto [name, file] : {std::pair{"one", "T1.BND"}, {"two", "T2.BND"}, {"three", "T3.BND"},
                                  {"bad", "BAD.BND"}, {"gone", "NONE.BND"}, {"up", "..\\SECRET.BND"}}) {
            unsigned char bytes[VirtualDirRecord::Size];
            VirtualDirRecord(name, file).ToBytes(bytes);
            // Records have a fixed size and follow each other without separators. The explicit
            // length keeps zero bytes inside a record from ending the text.
            dir.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
        }
        Write(folder / "VIRTUAL.DIR", dir);
    }
};

TEST_F(DialogTest, OptionBoxesResetSaveAndCancel) {
    AppSettings settings;
    settings.SetGroupPatterns(1);
    settings.SetExportMoldLines(0);
    settings.SetExportBendLines(1);
    settings.SetExportMiddleLine(0);
    ExportSetupDialog dialog(nullptr, ExportSetupDialog::kResourceId, &settings);
    WhenRunning([&](HWND d) {
        EXPECT_TRUE(Checked(d, 3196));
        EXPECT_FALSE(Checked(d, 3197));
        Click(d, 3197);
        Click(d, 3196);
        EXPECT_TRUE(Checked(d, 3197));
        EXPECT_FALSE(Checked(d, 3196));
        // Reset drops both clicks above, so the mold lines end at 0 and the group patterns at 1
        // after the save.
        Click(d, 3081);
        EXPECT_FALSE(Checked(d, 3197)) << "Reset shows the settings again";
        EXPECT_TRUE(Checked(d, 3196));
        Click(d, 3199);
        // With the click before it, this flips the two remaining boxes: bend lines from 1 to 0,
        // middle line from 0 to 1.
        Click(d, 3198);
        Click(d, 1);
    });
    EXPECT_EQ(dialog.Execute(0), 1);
    EXPECT_EQ(settings.GroupPatterns(), 1);
    EXPECT_EQ(settings.ExportMoldLines(), 0);
    EXPECT_EQ(settings.ExportBendLines(), 0);
    EXPECT_EQ(settings.ExportMiddleLine(), 1);
    // A fresh object loaded from disk shows that Save wrote the file and did not only update the
    // settings in memory.
    AppSettings stored;
    ASSERT_EQ(stored.Load(), 1);
    EXPECT_EQ(stored.ExportMiddleLine(), 1);
    EXPECT_EQ(stored.ExportBendLines(), 0);

    settings.SetDisplayThickness(1);
    settings.SetDisplayCutOuts(0);
    settings.SetDisplayColors(1);
    HiddenLineSetupDialog hidden(nullptr, HiddenLineSetupDialog::kResourceId, &settings);
    WhenRunning([&](HWND d) {
        EXPECT_TRUE(Checked(d, 3201));
        EXPECT_FALSE(Checked(d, 3202));
        EXPECT_TRUE(Checked(d, 3203));
        Click(d, 3201);
        Click(d, 3202);
        // Cancel drops the two clicks; the settings keep 1 and 0.
        Click(d, 2);
    });
    EXPECT_EQ(hidden.Execute(0), 0);
    EXPECT_EQ(settings.DisplayThickness(), 1);
    EXPECT_EQ(settings.DisplayCutOuts(), 0);
}

TEST_F(DialogTest, BrowseMergesEqualCriteriaAndRefusesNamesOutsideTheFolder) {
    BendTables();
    // The files hold the same numbers in both rounds; the factor is applied for display only.
    for (double units : {1.0, 25.4}) {
        AppSettings settings;
        settings.SetUnitsFactor(units);
        // Browse is disabled while this flag is 0.
        settings.SetConsiderBendTables(1);
        BendingSetupDialog dialog(nullptr, BendingSetupDialog::kResourceId, &settings);
        WhenRunning([&](HWND d) {
            Click(d, 3315);
            ASSERT_EQ(Rows(d, 3308), 2) << "two criteria groups; the bad, missing and outside tables are left out";
            EXPECT_EQ(Row(d, 3308, 0), "STEEL");
            // The second D1 table replaces the first table's row by the merged
            // one at the end, before the D2 table comes.
            EXPECT_EQ(Row(d, 3310, 0), "D1");
            EXPECT_EQ(Row(d, 3310, 1), "D2");
            if (units == 1.0) {
                EXPECT_EQ(Row(d, 3311, 0), "0.06, 0.09");
                // The list shows radius less thickness: 0.09 - 0.06 = 0.03 for T1 and 0.15 - 0.09
                // = 0.06 for T2.
                EXPECT_EQ(Row(d, 3312, 0), "0.03, 0.06");
                EXPECT_EQ(Row(d, 3313, 0), "0.5");
            } else {
                // 0.06 * 25.4 = 1.524 and 0.09 * 25.4 = 2.286, both rounded to two decimals.
                EXPECT_EQ(Row(d, 3311, 0), "1.52, 2.29");
                EXPECT_EQ(Row(d, 3313, 0), "12.7");
            }
            EXPECT_EQ(Row(d, 3314, 0), "88");
            EXPECT_FALSE(Enabled(d, 3315));
            Click(d, 2);
        });
        EXPECT_EQ(dialog.Execute(0), 0);
    }
}

TEST_F(DialogTest, PickedRowsFillTheCriteriaAndSaveStoresInTheUnit) {
    BendTables();
    AppSettings settings;
    settings.SetUnitsFactor(25.4);
    settings.SetConsiderBendTables(1);
    BendingSetupDialog dialog(nullptr, BendingSetupDialog::kResourceId, &settings);
    WhenRunning([&](HWND d) {
        Click(d, 3315);
        // Choosing a thickness selects the same row in the other lists and marks it as waiting to
        // be transferred.
        Pick(d, 3311, 0, LBN_SELCHANGE);
        EXPECT_EQ(SendMessage(GetDlgItem(d, 3308), LB_GETCURSEL, 0, 0), 0) << "one row across all lists";
        EXPECT_EQ(SendMessage(GetDlgItem(d, 3314), LB_GETCURSEL, 0, 0), 0);
        // With a row waiting, Save copies it into the fields and keeps the dialog open; a Save
        // with none waiting stores and closes.
        Click(d, 1);
        EXPECT_TRUE(IsWindowVisible(d)) << "the first Save transfers the row";
        EXPECT_EQ(Field(d, 3301), "STEEL");
        EXPECT_EQ(Field(d, 3303), "D1");
        EXPECT_EQ(Field(d, 3304), "12.7");
        EXPECT_EQ(Field(d, 3305), "88");
        // A double click transfers at once; its selection makes the next
        // Save transfer again.
        Pick(d, 3308, 1, LBN_SELCHANGE);
        Pick(d, 3308, 1, LBN_DBLCLK);
        EXPECT_EQ(Field(d, 3303), "D2");
        Click(d, 1);
        EXPECT_TRUE(IsWindowVisible(d));
        // Edited after the last transfer, since another transfer could overwrite the fields. No
        // row is waiting now, so the next Save closes.
        SetDlgItemText(d, 3304, "12.7");
        SetDlgItemText(d, 3306, "");
        Click(d, 1);
    });
    EXPECT_EQ(dialog.Execute(0), 1);
    EXPECT_STREQ(settings.MaterialName(), "STEEL");
    EXPECT_STREQ(settings.DieId(), "D2");
    // The field is divided by the factor, 12.7 / 25.4, so the result is compared with a tolerance
    // for rounding.
    EXPECT_NEAR(settings.VOpeningWidth(), 0.5, 1e-12);
    EXPECT_EQ(settings.VOpeningAngle(), 88.0);
    EXPECT_EQ(settings.NeutralAxisFactor(), 0.0) << "an empty field stores 0";
    BendingSetupDialog again(nullptr, BendingSetupDialog::kResourceId, &settings);
    EXPECT_EQ(Field(again.Handle(), 3304), "12.7");
}

// A neutral-axis factor of 99999999 was stored and folded the flat
// pattern into a line. Outside 0..1 the factor gets its message once, the
// dialog stays open and nothing is stored.
TEST_F(DialogTest, ANeutralAxisFactorOutsideZeroToOneIsRefusedOnce) {
    struct Case {
        const char* text;
        bool stored;
        double want;
    };
    // Both ends of the range, 0 and 1, are accepted. The starting 0.44 equals none of the typed
    // values, so a refused one cannot pass for stored.
    for (const Case c : {Case{"99999999", false, 0.44}, Case{"1.5", false, 0.44}, Case{"1", true, 1.0},
                         Case{"0.3", true, 0.3}, Case{"0", true, 0.0}}) {
        SCOPED_TRACE(c.text);
        AppSettings settings;
        settings.SetNeutralAxisFactor(0.44);
        // The list of message boxes is kept across rounds, so each case has to start with it
        // empty.
        boxes.clear();
        BendingSetupDialog dialog(nullptr, BendingSetupDialog::kResourceId, &settings);
        WhenRunning([&](HWND d) {
            Type(d, 3306, c.text);
            Click(d, 1);
            // An accepted value has already ended the dialog; only a refused one still needs the
            // checks and the Cancel.
            if (c.stored) return;
            EXPECT_TRUE(IsWindowVisible(d)) << "the dialog stays for a correction";
            EXPECT_EQ(Field(d, 3306), c.text);
            Click(d, 2);
        });
        EXPECT_EQ(dialog.Execute(0), c.stored ? 1 : 0);
        EXPECT_DOUBLE_EQ(settings.NeutralAxisFactor(), c.want);
        if (c.stored) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Error!: Value for nutral axis should be between 0 and 1 !");
        }
    }
}

TEST_F(DialogTest, ConsiderEnablesTheCriteriaAndBrowseOnlyOverEmptyLists) {
    BendTables();
    AppSettings settings;
    settings.SetConsiderBendTables(0);
    BendingSetupDialog dialog(nullptr, BendingSetupDialog::kResourceId, &settings);
    WhenRunning([&](HWND d) {
        for (int id : {3301, 3302, 3303, 3304, 3305, 3315, 3308, 3314}) EXPECT_FALSE(Enabled(d, id)) << id;
        Click(d, 3307);
        for (int id : {3301, 3304, 3315, 3308}) EXPECT_TRUE(Enabled(d, id)) << id;
        Click(d, 3315);
        // Switching off and on again after a browse leaves the lists filled, which is why the
        // criteria come back enabled but Browse does not.
        Click(d, 3307);
        EXPECT_FALSE(Enabled(d, 3301));
        Click(d, 3307);
        EXPECT_FALSE(Enabled(d, 3315)) << "the lists are full";
        EXPECT_TRUE(Enabled(d, 3311));
        // Reset empties the lists and shows the stored flag, 0, so one more click enables Browse
        // again.
        Click(d, 3081);
        EXPECT_EQ(Rows(d, 3308), 0);
        EXPECT_FALSE(Checked(d, 3307));
        Click(d, 3307);
        EXPECT_TRUE(Enabled(d, 3315));
        Click(d, 2);
    });
    EXPECT_EQ(dialog.Execute(0), 0);
    EXPECT_EQ(settings.ConsiderBendTables(), 0);
}

// The value is rounded to the given decimals, then zeros after the point and a bare point are
// dropped. Zeros before the point stay: 10.0 gives "10", not "1".
TEST(BendingFormat, TrailingZerosAndPointGo) {
    const std::pair<double, const char*> cases[] = {{2.5, "2.5"}, {3.0, "3"}, {10.0, "10"}, {0.03, "0.03"},
                                                    {1.524, "1.52"}, {0.0, "0"}};
    for (const auto& [v, want] : cases) EXPECT_EQ(BendingSetupDialog::FormatValue(v, 2), want) << v;
}

}  // namespace
