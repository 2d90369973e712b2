// The material type dialog's checks and the value-entry and pick-list
// dialogs, driven as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "materials/gradebook/CommonDialogs.h"
#include "materials/gradebook/tests/Fixture.h"
#include "platform/win/testing/DialogScript.h"

namespace {

using namespace win;

// Runs each dialog modally while a script plays the user. The script is handed to WhenRunning
// before DoModal, because DoModal does not return until the dialog closes; inside the script the
// controls are reached by their resource ids, and results are checked once DoModal is back.
// Message boxes do not wait for anyone: the fixture's hook records their text in messages_ and
// answers them.
class Dialogs : public gbtest::RootFixture {};

TEST_F(Dialogs, MaterialTypeChecks) {
    struct Case {
        const char* name;
        const char* tensile;
        int pick;  // entry of the default type list, -1 none
        // 1 checks the strength against 1 to 99, 0 against 1422 to 140809.
        int metric;
        const char* refusal;  // nullptr: closes with OK
    };
    // The pairs show the rules. Outer blanks are cut before the checks, so "  AL5 " passes and "
    // " counts as empty, while the inner blank of "AL 5" is refused. "old" collides with "OLD", so
    // case is ignored. 1421.9 is refused, not rounded up to 1422, and both range limits themselves
    // are accepted.
    const Case cases[] = {
        {"  ", "40", 0, 1, "material type can't be empty!"},
        {"A/B", "40", 0, 1, "A material type name cannot contain \\ / : * ? \" < > | or .."},
        {"..", "40", 0, 1, "A material type name cannot contain \\ / : * ? \" < > | or .."},
        {"XYZ", "", 0, 1, "tensile strength can't be empty!"},
        {"XYZ", "40", -1, 1, "please select a default material type!"},
        {"XYZ", "1421.9", 0, 0, "the range of tensile should be [1422, 140809]!"},
        {"XYZ", "140809.5", 0, 0, "the range of tensile should be [1422, 140809]!"},
        {"XYZ", "1422", 0, 0, nullptr},
        {"XYZ", "140809", 0, 0, nullptr},
        {"XYZ", "0.99", 0, 1, "the range of tensile should be [1, 99]!"},
        {"XYZ", "99", 0, 1, nullptr},
        {"old", "40", 0, 1, "the material type has existed!"},
        {"AL 5", "40", 0, 1, "Find blank in new material name!\nPlease check and delete blank!"},
        {"  AL5 ", "40", 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        CAddMaterialDlg dlg;
        dlg.m_metric = c.metric;
        // The two lists run in parallel and position 0 is a blank entry, so entry 0 of the
        // drop-down is position 1 here.
        dlg.m_existingNames = {"", "OLD"};
        dlg.m_existingTensiles = {"", "41.0000"};
        // The fixture clears the list once per test, not once per case.
        messages_.clear();
        dialogscript::WhenRunning([&c](HWND d) {
            SetDlgItemText(d, 6015, c.name);
            SetDlgItemText(d, 6016, c.tensile);
            // Setting the selection by message sends no CBN_SELCHANGE, so the strength typed above
            // stays. An index of -1 clears the selection.
            SendDlgItemMessage(d, 6017, CB_SETCURSEL, static_cast<WPARAM>(c.pick), 0);
            dialogscript::Click(d, IDOK);
            // A refused dialog stays open, and without this cancel DoModal would not return.
            if (c.refusal) PostMessage(d, WM_COMMAND, IDCANCEL, 0);
        });
        const INT_PTR r = dlg.DoModal();
        EXPECT_EQ(r, c.refusal ? IDCANCEL : IDOK) << c.name << " " << c.tensile;
        EXPECT_EQ(messages_, c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{})
            << c.name << " " << c.tensile;
    }
}

TEST_F(Dialogs, MaterialTypeNameLengthAndEditPosition) {
    CAddMaterialDlg dlg;
    dlg.m_editMode = 1;
    dlg.m_initialName = "XYZ";
    dlg.m_initialTensile = "40";
    dlg.m_defaultType = "ss-1";
    dlg.m_metric = 1;
    // Position of "XYZ" in the lists below; the duplicate check passes over it, so an edited type
    // may keep its own name.
    dlg.m_skip = 3;
    dlg.m_existingNames = {"", "A", "B", "XYZ", "C", "SS-1"};
    dlg.m_existingTensiles = {"", "1", "2", "40", "3", "41.0000"};
    std::string title, nine, tensileAfterPick, typedBlanks, inner;
    dialogscript::WhenRunning([&](HWND d) {
        char buf[64] = {};
        GetWindowText(d, buf, sizeof buf);
        title = buf;
        dialogscript::Type(d, 6015, "ABCDEFGHI");
        nine = dialogscript::FieldText(d, 6015);
        // Blanks typed at either end go at once; one inside stays.
        SetDlgItemText(d, 6015, "");
        dialogscript::Type(d, 6015, " AB ");
        typedBlanks = dialogscript::FieldText(d, 6015);
        SetFocus(GetDlgItem(d, 6015));
        // Puts the caret between A and B, so the blank lands inside the text.
        SendDlgItemMessage(d, 6015, EM_SETSEL, 1, 1);
        SimulateText(" ");
        dialogscript::Pump();
        inner = dialogscript::FieldText(d, 6015);
        SendDlgItemMessage(d, 6017, CB_SETCURSEL, 4, 0);
        // Sent by hand, since CB_SETCURSEL gives no notice. Entry 4 is position 5 in the lists,
        // "SS-1" with 41.0000, which replaces the strength.
        SendMessage(d, WM_COMMAND, MAKEWPARAM(6017, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 6017)));
        tensileAfterPick = dialogscript::FieldText(d, 6016);
        SetDlgItemText(d, 6015, "XYZ");  // its own name, at the skipped position
        dialogscript::Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(title, "Edit material type");
    EXPECT_EQ(nine, "ABCDEFGH");  // the ninth character is taken back
    EXPECT_EQ(typedBlanks, "AB");
    EXPECT_EQ(inner, "A B");
    EXPECT_EQ(tensileAfterPick, "41.0000");
    EXPECT_EQ(dlg.m_name, "XYZ");
    // Started as "ss-1" and comes back in the spelling of the list.
    EXPECT_EQ(dlg.m_defaultType, "SS-1");
}

// Of "1a2.b5-" the letters and the minus sign are dropped, which leaves "12.5".
TEST_F(Dialogs, ValueEntryKeepsDigitsAndPoints) {
    CCommonInfoDlg dlg;
    dlg.m_caption = dlg.m_label = "Enter angle to add";
    std::string label;
    dialogscript::WhenRunning([&](HWND d) {
        label = dialogscript::FieldText(d, 6003);
        dialogscript::Type(d, 6004, "1a2.b5-");
        dialogscript::Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(label, "Enter angle to add");
    EXPECT_EQ(dlg.m_value, "12.5");
}

TEST_F(Dialogs, PickListKeepsTheCallersOrder) {
    // -1 stands for OK with nothing selected, which still closes with IDOK and reports -1; 2 picks
    // by double click.
    for (int pick : {-1, 2}) {
        CCommonDeleteDlg dlg;
        dlg.m_items = {"90 Deg", "30 Deg", "120 Deg"};
        std::string third;
        dialogscript::WhenRunning([&](HWND d) {
            char buf[32] = {};
            SendDlgItemMessage(d, 6005, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf));
            third = buf;
            if (pick >= 0) {
                SendDlgItemMessage(d, 6005, LB_SETCURSEL, static_cast<WPARAM>(pick), 0);
                // The double click alone must close the dialog with IDOK; this branch does not
                // press the button.
                SendMessage(d, WM_COMMAND, MAKEWPARAM(6005, LBN_DBLCLK), reinterpret_cast<LPARAM>(GetDlgItem(d, 6005)));
            } else {
                dialogscript::Click(d, IDOK);
            }
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(third, "120 Deg");
        EXPECT_EQ(dlg.m_chosen, pick);
        if (pick >= 0) { EXPECT_EQ(dlg.m_chosenText, "120 Deg"); }
    }
}

}  // namespace
