// The units and automatic-unfold setup dialogs under scripted input: each
// dialog runs modally and a script clicks and types into it as a user
// would, checking the controls between the steps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/DudevuSetupDialog.h"
#include "apps/sheetsolver/setup/UnitsSetupDialog.h"
#include "apps/sheetsolver/setup/tests/SetupTestSupport.h"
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

// A nonzero state counts as checked, so a button in the indeterminate state would pass too.
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) != 0; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }

class SetupDialogTest : public setup_test::DialogRoot {};

// The settings hold lengths in inches and the angle in radians, whichever unit is on show. The
// dialog converts on the way in and on the way out, and this test follows one value of each sort
// through both directions.
TEST_F(SetupDialogTest, UnitsSwitchConvertsLengthsAndSaveStoresRadians) {
    AppSettings settings;
    settings.SetUnitsFactor(25.4);
    settings.SetCoordTolerance(0.001);
    settings.SetAngleTolerance(0.001047);
    settings.SetBulgeFactor(0.05);
    UnitsSetupDialog dialog(nullptr, UnitsSetupDialog::kResourceId, &settings);
    HWND h = dialog.Handle();
    ASSERT_NE(h, nullptr);
    // 0.001 inch times 25.4 gives 0.0254, and the bulge of 0.05 becomes 1.27 in the same way.
    EXPECT_EQ(FieldText(h, 1085), "0.0254");
    EXPECT_EQ(FieldText(h, 3086), "1.27");
    // 0.001047 radians times 180/pi is about 0.05999 degrees, which three decimals show as 0.060.
    EXPECT_EQ(FieldText(h, 3084), "0.060");
    EXPECT_TRUE(Checked(h, 3083));
    EXPECT_FALSE(Checked(h, 3082));

    // The script has to be in place before Execute, which does not return until one of its clicks
    // closes the dialog.
    WhenRunning([&](HWND d) {
        std::string error;
        EXPECT_TRUE(SaveWindowImage(d, (fs::current_path() / "units-setup.png").string(), &error)) << error;
        // Going to inches divides both lengths by 25.4: 0.0254 becomes 0.001 and 1.27 becomes
        // 0.05.
        Click(d, 3082);
        EXPECT_EQ(FieldText(d, 1085), "0.001");
        EXPECT_EQ(FieldText(d, 3086), "0.05");
        EXPECT_TRUE(Checked(d, 3082));
        EXPECT_FALSE(Checked(d, 3083));
        // The unit already chosen changes nothing.
        SetDlgItemText(d, 3086, "0.04");
        // A second conversion here would turn 0.04 into roughly 0.0016.
        Click(d, 3082);
        EXPECT_EQ(FieldText(d, 3086), "0.04");
        Type(d, 3084, "0.5");
        EXPECT_EQ(FieldText(d, 3084), "0.5");
        // Every key is checked, also the one right after an accepted key.
        SimulateText("-");
        // The simulated key has to be pumped through before the field and the boxes are read.
        Pump();
        EXPECT_EQ(FieldText(d, 3084), "0.5");
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Error!: This field expects a positive decimal number.");
        // The expected box is removed so that the check after Execute sees just what the save
        // itself raised.
        boxes.clear();
        Click(d, 1);
    });
    // Execute gives 1 when the dialog is left by Save and 0 when it is left by Cancel.
    EXPECT_EQ(dialog.Execute(0), 1);
    EXPECT_EQ(dialog.Result(), 1);
    // The streamed boxes[0] is evaluated only when the expectation fails, so an empty list is not
    // indexed.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(settings.UnitsFactor(), 1.0);
    EXPECT_DOUBLE_EQ(settings.CoordTolerance(), 0.001);
    EXPECT_DOUBLE_EQ(settings.BulgeFactor(), 0.04);
    // 0.5 degrees times pi/180 is 0.0087266 radians.
    EXPECT_NEAR(settings.AngleTolerance(), 0.0087266, 1e-7);

    // Stored at once; the next dialog shows the angle again in degrees.
    AppSettings restarted;
    // This object shares nothing with the first one except the file on disk, so the load must
    // succeed before its values prove anything.
    ASSERT_EQ(restarted.Load(), 1);
    EXPECT_NEAR(restarted.AngleTolerance(), 0.0087266, 1e-7);
    EXPECT_EQ(restarted.UnitsFactor(), 1.0);
    UnitsSetupDialog again(nullptr, UnitsSetupDialog::kResourceId, &restarted);
    // The angle is formatted afresh from radians with three decimals, hence 0.500 where 0.5 was
    // typed.
    EXPECT_EQ(FieldText(again.Handle(), 3084), "0.500");
    EXPECT_EQ(FieldText(again.Handle(), 1085), "0.001");
    EXPECT_TRUE(Checked(again.Handle(), 3082));
}

TEST_F(SetupDialogTest, UnitsCancelAndResetKeepTheStoredValues) {
    AppSettings settings;
    settings.SetUnitsFactor(1.0);
    UnitsSetupDialog dialog(nullptr, UnitsSetupDialog::kResourceId, &settings);
    WhenRunning([&](HWND d) {
        Type(d, 1085, "0.3");
        Click(d, 3083);
        // 0.3 inch times 25.4 is 7.62, so the conversion starts from the field's text and not from
        // the stored 0.001.
        EXPECT_EQ(FieldText(d, 1085), "7.62") << "what was typed is converted";
        // Reset has to undo both the typed length and the change of unit.
        Click(d, 3081);
        EXPECT_EQ(FieldText(d, 1085), "0.001");
        EXPECT_TRUE(Checked(d, 3082));
        // Another edit after the reset gives Cancel something to discard; without it the stored
        // value would match even if Cancel saved.
        Type(d, 1085, "0.3");
        Click(d, 2);
    });
    EXPECT_EQ(dialog.Execute(0), 0);
    EXPECT_EQ(settings.CoordTolerance(), 0.001);
    // Cancel leaves the disk alone as well: no settings file has been created.
    EXPECT_FALSE(fs::exists(ConfigFile("datai.cfg")));
}

TEST_F(SetupDialogTest, AnOutOfRangeCoordinateToleranceIsRefusedNamingTheFieldAndItsRange) {
    // A tolerance past the size of the part's edges made the next load drop
    // every geometry; the dialog keeps it out, in either unit, and stays
    // open with the value still there to correct.
    const struct {
        double units;
        const char* typed;
        const char* box;
    } cases[] = {
        {1.0, "99999999", "Error!: The Coordinates tolerance should be between 0.00001 and 0.1 inch !"},
        {1.0, "0.11", "Error!: The Coordinates tolerance should be between 0.00001 and 0.1 inch !"},
        {1.0, "0.000001", "Error!: The Coordinates tolerance should be between 0.00001 and 0.1 inch !"},
        {1.0, "0", "Error!: The Coordinates tolerance should be between 0.00001 and 0.1 inch !"},
        {25.4, "3", "Error!: The Coordinates tolerance should be between 0.000254 and 2.54 mm !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        AppSettings settings;
        settings.SetUnitsFactor(c.units);
        settings.SetCoordTolerance(0.001);
        UnitsSetupDialog dialog(nullptr, UnitsSetupDialog::kResourceId, &settings);
        WhenRunning([&](HWND d) {
            Type(d, 1085, c.typed);
            // A refused save keeps the dialog running, so the same script can go on to correct the
            // value and save again.
            Click(d, 1);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.box);
            boxes.clear();
            EXPECT_EQ(FieldText(d, 1085), c.typed) << "the refused value is left to correct";
            EXPECT_EQ(settings.CoordTolerance(), 0.001);
            // The range's own ends are taken.
            Type(d, 1085, c.units == 1.0 ? "0.1" : "2.54");
            Click(d, 1);
        });
        EXPECT_EQ(dialog.Execute(0), 1);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        // Both accepted ends mean 0.1 inch; 2.54 divided by 25.4 may miss it by a rounding error,
        // hence the tolerance.
        EXPECT_NEAR(settings.CoordTolerance(), 0.1, 1e-12);
    }
}

TEST_F(SetupDialogTest, AFailedSaveIsReportedAndTheValuesStay) {
    // A plain file takes the name of the folder, so nothing can be written under C:\blocked\.
    Write(root_ / "c" / "blocked", "a file where the folder should be");
    // This replaces the folder that the fixture's SetUp chose.
    Profile("PCHECK_PATH", "C:\\blocked\\");
    AppSettings settings;
    settings.SetUnitsFactor(1.0);
    UnitsSetupDialog dialog(nullptr, UnitsSetupDialog::kResourceId, &settings);
    WhenRunning([&](HWND d) {
        Type(d, 1085, "0.002");
        Type(d, 3086, "");  // an empty field keeps its value
        Click(d, 1);
    });
    // The dialog still closes with 1 although the write failed; the new values stay in memory and
    // the box is the only sign of the failure.
    EXPECT_EQ(dialog.Execute(0), 1);
    EXPECT_EQ(settings.BulgeFactor(), 0.05);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error!: Failed to save setup to disk. Please check the problem!");
    EXPECT_EQ(settings.CoordTolerance(), 0.002);
}

TEST_F(SetupDialogTest, CutOutsAndSaveEvery) {
    AppSettings settings;
    settings.SetProcessCutOuts(0);
    settings.SetCutOutsIncludeThickness(0);
    settings.SetReportErrors(1, 0);
    DudevuSetupDialog dialog(nullptr, DudevuSetupDialog::kResourceId, &settings);
    HWND h = dialog.Handle();
    EXPECT_TRUE(Checked(h, 3091));
    EXPECT_FALSE(Checked(h, 3092));
    EXPECT_FALSE(Enabled(h, 3095)) << "thickness only with cut-outs processed";
    EXPECT_TRUE(Checked(h, 3096));
    EXPECT_FALSE(Enabled(h, 3099));

    WhenRunning([&](HWND d) {
        std::string error;
        EXPECT_TRUE(SaveWindowImage(d, (fs::current_path() / "dudevu-setup.png").string(), &error)) << error;
        // Turning cut-outs on also enables and ticks the thickness box, and turning them off
        // clears and disables it. The third click leaves both on for the save.
        Click(d, 3094);
        EXPECT_TRUE(Checked(d, 3094));
        EXPECT_TRUE(Enabled(d, 3095));
        EXPECT_TRUE(Checked(d, 3095));
        Click(d, 3094);
        EXPECT_FALSE(Checked(d, 3095));
        EXPECT_FALSE(Enabled(d, 3095));
        Click(d, 3094);
        Click(d, 3092);
        Click(d, 3093);
        // Choosing the interval opens its number field, which is still empty, so Save is disabled
        // until a positive number is there.
        Click(d, 3098);
        EXPECT_TRUE(Checked(d, 3098));
        EXPECT_FALSE(Checked(d, 3096));
        EXPECT_TRUE(Enabled(d, 3099));
        EXPECT_FALSE(Enabled(d, 1)) << "Save waits for a number";
        // Simulated keys go to the window with the focus, so the number field must have it first.
        SetFocus(GetDlgItem(d, 3099));
        SimulateText("0");
        Pump();
        EXPECT_FALSE(Enabled(d, 1)) << "no save every 0 minutes";
        // The backspace removes the 0, so the field ends as 15 and not 015.
        SimulateKeyPress(VK_BACK);
        SimulateText("15");
        Pump();
        EXPECT_EQ(FieldText(d, 3099), "15");
        EXPECT_TRUE(Enabled(d, 1));
        Click(d, 1);
    });
    EXPECT_EQ(dialog.Execute(0), 1);
    EXPECT_EQ(settings.AutoSave(), 15);
    EXPECT_EQ(settings.ProcessCutOuts(), 1);
    EXPECT_EQ(settings.CutOutsIncludeThickness(), 1);
    EXPECT_EQ(settings.ReportErrors(0), 1);
    EXPECT_EQ(settings.ReportErrors(1), 1);
    // The clicks on 3092 and 3093 leave entry 1 on and entry 2 off, while 3091 was not touched and
    // entry 0 stays on.
    EXPECT_EQ(settings.ReportErrors(2), 0);
    AppSettings restarted;
    ASSERT_EQ(restarted.Load(), 1);
    EXPECT_EQ(restarted.AutoSave(), 15);
}

TEST_F(SetupDialogTest, SaveEveryFlangeSurvivesARestartAndResetDiscardsChanges) {
    AppSettings settings;
    settings.SetAutoSave(150);
    {
        DudevuSetupDialog dialog(nullptr, DudevuSetupDialog::kResourceId, &settings);
        HWND h = dialog.Handle();
        EXPECT_TRUE(Checked(h, 3098));
        EXPECT_EQ(FieldText(h, 3099), "150");
        EXPECT_TRUE(Enabled(h, 3099));
        WhenRunning([&](HWND d) {
            Click(d, 3097);
            Click(d, 3091);
            Click(d, 3094);
            // Three unsaved changes are undone together here: the saving choice with its number,
            // and the two ticked boxes.
            Click(d, 3081);
            EXPECT_TRUE(Checked(d, 3098));
            EXPECT_EQ(FieldText(d, 3099), "150");
            EXPECT_TRUE(Checked(d, 3091));
            EXPECT_TRUE(Checked(d, 3094));
            EXPECT_TRUE(Enabled(d, 1));
            // This choice needs no number: the field is emptied and disabled, and Save works all
            // the same.
            Click(d, 3097);
            EXPECT_TRUE(Checked(d, 3097));
            EXPECT_FALSE(Checked(d, 3098));
            EXPECT_EQ(FieldText(d, 3099), "");
            EXPECT_FALSE(Enabled(d, 3099));
            Click(d, 1);
        });
        EXPECT_EQ(dialog.Execute(0), 1);
    }
    // -1 marks saving at every flange, where a positive value is an interval in minutes.
    EXPECT_EQ(settings.AutoSave(), -1);
    AppSettings restarted;
    ASSERT_EQ(restarted.Load(), 1);
    EXPECT_EQ(restarted.AutoSave(), -1);
    DudevuSetupDialog again(nullptr, DudevuSetupDialog::kResourceId, &restarted);
    EXPECT_TRUE(Checked(again.Handle(), 3097));
    EXPECT_FALSE(Checked(again.Handle(), 3096));
    EXPECT_FALSE(Checked(again.Handle(), 3098));
}

}  // namespace
