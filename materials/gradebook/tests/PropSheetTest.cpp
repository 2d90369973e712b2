// The material property sheet run headless with scripted input, on a
// fixture tree and a database served by a real JobStore.
#include <gtest/gtest.h>

#include <QImage>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "materials/gradebook/MaterialPropSheet.h"
#include "materials/gradebook/detail/ResourceScope.h"
#include "materials/gradebook/tests/Fixture.h"
#include "platform/com/Com.h"
#include "platform/core/Process.h"
#include "platform/win/Screenshot.h"
#include "platform/win/testing/DialogScript.h"

namespace {

namespace fs = std::filesystem;
using namespace win;

// Opens the material property sheet as a modal window and works it from inside with scripted
// input. A test builds a sheet and hands Run a script; the script uses the pages, grids and
// commands while the sheet is open and copies what it sees into local variables, which are checked
// after Run returns. Results are also read from the material files, from the database and from
// messages_, where the texts shown to the user collect. A JobStore registered in SetUp serves the
// database.
const std::string kBin = GRADEBOOK_BIN_DIR;

// Each test starts from the same six types, each with five files, and from the rows of the SQL
// script.
class Sheet : public gbtest::RootFixture {
protected:
    void SetUp() override {
        // The base makes the root that the environment settings and paths below refer to, so it
        // comes first; TearDown undoes things in the opposite order.
        RootFixture::SetUp();
        ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
        ::setenv("KORVEN_COM_IDLE_MS", "300", 1);
        CoInitialize(nullptr);
        ASSERT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobStore", "-RegServer"})), 0);
        const fs::path mdb = app_ / "VexTemp" / "Material.mdb";
        // The folder must be there before sqlite3_open, which creates a missing file but no
        // folder.
        fs::create_directories(mdb.parent_path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(mdb.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, gbtest::ReadFile(GRADEBOOK_SQL).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        mdb_ = mdb;
        // The common table has angles 30, 90 and 120 and V-widths 8 and 12. Only 90 has two
        // thicknesses, and its first row lacks the value for 12; many expected texts below come
        // from these gaps and counts.
        for (const char* type : {"AL-1", "AL-2", "CRS-1", "CRS-2", "SS-1", "SS-2"})
            for (const char* kind : {"AIR", "COINING", "RR", "FR", "HEMMING"})
                gbtest::WriteFile(FelPath(type, kind), gbtest::Fel(type, "32.0000", {8, 12},
                                                                  {"30 1.0 5.0 5.5", "", "90 1.0 1.6 \"\"", "90 2.0 3.2 3.3",
                                                                   "", "120 1.0 0.8 0.9", ""}));
        // AL-2 gets a smaller air table over the common one, with one angle and one thickness, so
        // that a test can compare the whole saved file.
        gbtest::WriteFile(FelPath("AL-2", "AIR"), gbtest::Fel("AL-2", "20.0000", {8, 12}, {"90 1.0 1.6 \"\"", ""}));
    }
    void TearDown() override {
        CoUninitialize();
        RootFixture::TearDown();
    }
    // Returns the first column only; queries that need more join their fields with || in SQL. A
    // statement that does not prepare gives an empty list.
    std::vector<std::string> Rows(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(mdb_.c_str(), &db);
        // The server may still hold its lock when a test looks, so the read waits up to five
        // seconds.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* st = nullptr;
        std::vector<std::string> out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(st, 0);
                out.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    // Runs the sheet with the script, then presses OK (unless the script ended it).
    INT_PTR Run(CMaterialPropSheet& sheet, std::function<void(HWND)> script) {
        dialogscript::WhenRunning([&sheet, script](HWND h) {
            script(h);
            // OK is posted, not sent, so it is handled after the script has returned. If the
            // script has posted a command of its own, that one is ahead in the queue.
            if (IsWindow(h)) PostMessage(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        return sheet.DoModal();
    }
    // Reads the tabs from left to right; the index in the result is also the index for Grid and
    // SetActiveTab.
    std::vector<std::string> Labels(CDetailedInfo& page) {
        std::vector<std::string> out;
        for (int t = 0; t < page.TabCount(); ++t) {
            CString l;
            page.Tabs().GetTabLabel(t, l);
            out.push_back(l.str());
        }
        return out;
    }
    fs::path mdb_;
};

long kDecimals[5] = {0, 2, 2, 2, 4};

TEST_F(Sheet, TabsGridsAndTheActiveAngle) {
    // The file has no 45, and the sheet then opens on 90, tab 1, although 30 is nearer; 120 and 30
    // open on their own tabs.
    for (double angle : {45.0, 120.0, 30.0}) {
        char reserved[] = "", type[] = "CRS-1";
        CMaterialPropSheet sheet(1, reserved, 1.5, type, kDecimals, 1, nullptr, angle, 8);
        int active = -1;
        std::vector<std::string> labels, cells;
        Run(sheet, [&](HWND) {
            CDetailedInfo& p = sheet.TablePage();
            labels = Labels(p);
            active = p.Tabs().GetActiveTab();
            CGridCtrl* g = p.Grid(1);
            // Cells are gathered row by row, heading row first: an empty corner, the V-widths 8
            // and 12, then each thickness with its values. The missing value shows as an empty
            // cell.
            for (int r = 0; r < g->GetRowCount(); ++r)
                for (int c = 0; c < g->GetColumnCount(); ++c) cells.push_back(g->GetItemText(r, c).str());
        });
        EXPECT_EQ(labels, (std::vector<std::string>{"30 Deg", "90 Deg", "120 Deg"}));
        EXPECT_EQ(active, angle == 45 ? 1 : angle == 120 ? 2 : 0) << angle;
        EXPECT_EQ(cells, (std::vector<std::string>{"", "8", "12", "1.00", "1.60", "", "2.00", "3.20", "3.30"}));
        EXPECT_EQ(sheet.m_typeCount, 6);
    }
}

TEST_F(Sheet, OkWritesTheShownTableAndHandsBackTheVWidth) {
    char reserved[] = "", type[] = "AL-2";
    CMaterialPropSheet sheet(1, reserved, 1.0, type, kDecimals, 1, nullptr, 90, 8);
    // The focus in row 1, column 2 chooses the second V-width, so GetVSize hands back 12 and not
    // the 8 the sheet was opened with.
    EXPECT_EQ(Run(sheet, [&](HWND) { sheet.TablePage().Grid(0)->SetFocusCell(1, 2); }), IDOK);
    // Thicknesses and values are written with two decimals, the strength with four, and an empty
    // cell as a pair of quotes, so that the values behind it keep their columns.
    EXPECT_EQ(gbtest::ReadFile(FelPath("AL-2", "AIR")),
              "(DEFINE ((TYPE MATERIAL_V1.0 )\r\n\t(MATERIAL_TYPE \"AL-2\")\r\n\t(TENSILE_STRENGTH 20.0000)\r\n"
              "\t(COLUMNS ( \"ANGLE\" \"THICKNESS\" \"8\" \"12\" ))\r\n\t(ENTRIES (\r\n\t\t(90 1.00 1.60 \"\")\r\n\r\n))))");
    double v = 0;
    CString text;
    sheet.GetVSize(v, text);
    EXPECT_EQ(v, 12.0);
    EXPECT_EQ(text, "12.0000");
}

TEST_F(Sheet, CancelWithYesSavesAndKeepsTheHostsVWidth) {
    char reserved[] = "", type[] = "AL-2";
    CMaterialPropSheet sheet(1, reserved, 1.0, type, kDecimals, 1, nullptr, 90, 8);
    // The file is replaced after the sheet object was built. The saved row has one value and no
    // empty second one, which shows that the table shown is the one on disk when the sheet runs.
    fs::remove(FelPath("AL-2", "AIR").parent_path() / "AL-2.FEL");
    gbtest::WriteFile(FelPath("AL-2", "AIR"), gbtest::Fel("AL-2", "20", {8}, {"90 1.0 1.6", ""}));
    // Cancel is handled before the OK that Run posts. The sheet still answers IDOK because the
    // changes are saved, but GetVSize keeps the 8 passed in and empties the text.
    EXPECT_EQ(Run(sheet, [&](HWND h) { PostMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); }), IDOK);
    double v = 0;
    CString text("x");
    sheet.GetVSize(v, text);
    EXPECT_EQ(v, 8.0);
    EXPECT_EQ(text, "");
    EXPECT_NE(gbtest::ReadFile(FelPath("AL-2", "AIR")).find("(90 1.00 1.60)"), std::string::npos);
}

TEST_F(Sheet, UnitSwitchesOnlyChangeWhatIsShown) {
    char reserved[] = "", type[] = "AL-2";
    const std::string before = gbtest::ReadFile(FelPath("AL-2", "AIR"));
    CMaterialPropSheet sheet(1, reserved, 1.0, type, kDecimals, 1, nullptr, 90, 8);
    std::vector<std::string> inch, back;
    double strengthInch = 0;
    Run(sheet, [&](HWND) {
        CDetailedInfo& p = sheet.TablePage();
        // Entry 0 is inches and entry 1 millimetres. CB_SETCURSEL sends no notification, so the
        // handler is called directly.
        p.SendDlgItemMessage(1008, CB_SETCURSEL, 0, 0);
        p.OnSelchangeUnit();
        CGridCtrl* g = p.Grid(0);
        inch = {g->GetItemText(0, 1).str(), g->GetItemText(0, 2).str(), g->GetItemText(1, 0).str(),
                g->GetItemText(1, 1).str()};
        strengthInch = p.Strength();
        p.SendDlgItemMessage(1008, CB_SETCURSEL, 1, 0);
        p.OnSelchangeUnit();
        // The texts must come from the stored millimetres. Converted back from the rounded inch
        // text, 0.04 would give 1.02 and 0.06 would give 1.52 instead of 1.00 and 1.60.
        back = {g->GetItemText(0, 1).str(), g->GetItemText(0, 2).str(), g->GetItemText(1, 0).str(),
                g->GetItemText(1, 1).str()};
        p.SendDlgItemMessage(1008, CB_SETCURSEL, 0, 0);
        p.OnSelchangeUnit();  // saved in inches: the file still holds millimetres
    });
    // 8 / 25.4 = 0.31496 and 12 / 25.4 = 0.47244 are shown with four decimals, the thickness
    // 0.0394 and the value 0.0630 with two.
    EXPECT_EQ(inch, (std::vector<std::string>{"0.3150", "0.4724", "0.04", "0.06"}));
    // 20.0002 * 1422.300048828125 is about 28446.29; half is added and the fraction dropped, so
    // the strength in this unit is the whole number 28446.
    EXPECT_EQ(strengthInch, std::floor(20.0002 * 1422.300048828125 + 0.5));
    EXPECT_EQ(back, (std::vector<std::string>{"8", "12", "1.00", "1.60"}));
    std::string expected = before;
    EXPECT_NE(gbtest::ReadFile(FelPath("AL-2", "AIR")).find("(90 1.00 1.60 \"\")"), std::string::npos);
}

// Answers the value-entry dialog with the text.
void Enter(const std::string& text) {
    dialogscript::WhenRunning([text](HWND d) {
        SetDlgItemText(d, 6004, text.c_str());
        dialogscript::Click(d, IDOK);
    });
}

TEST_F(Sheet, AddAndDeleteAnglesThicknessesAndVWidths) {
    char reserved[] = "", type[] = "CRS-1";
    CMaterialPropSheet sheet(1, reserved, 1.0, type, kDecimals, 1, nullptr, 90, 8);
    std::vector<std::string> labels;
    std::vector<std::string> headings, thicknesses;
    int activeAfterAdd = -1, newRows = -1;
    Run(sheet, [&](HWND) {
        CDetailedInfo& p = sheet.TablePage();
        Enter("45");
        p.OnAddAngle();
        // The new angle is sorted in between 30 and 90 and its tab becomes the active one. Its
        // grid has one row, the heading, until a thickness is added.
        activeAfterAdd = p.Tabs().GetActiveTab();
        newRows = p.Grid(1)->GetRowCount();
        // The difference of 0.00005 from the existing 90 is too small to count as another angle.
        Enter("90.00005");
        p.OnAddAngle();  // refused: 221
        Enter("180");
        p.OnAddAngle();  // refused: 220
        labels = Labels(p);
        // With 45 in place the tabs are 30, 45, 90 and 120, so 90 has moved from index 1 to 2. The
        // thickness and grid steps that follow act on this tab.
        p.Tabs().SetActiveTab(2);  // 90
        Enter("1.5");
        p.OnAddThickness();
        Enter("10000");
        p.OnAddThickness();  // refused: 222
        Enter("10");
        p.OnAddVWidth();
        Enter("16.5");
        p.OnAddVWidth();
        CGridCtrl* g = p.Grid(2);
        // Headings and thicknesses are read before the deletions, so they show the sorted state
        // with everything added: a whole V-width without decimals, 16.5 with four.
        for (int c = 1; c < g->GetColumnCount(); ++c) headings.push_back(g->GetItemText(0, c).str());
        for (int r = 1; r < g->GetRowCount(); ++r) thicknesses.push_back(g->GetItemText(r, 0).str());
        // Delete the V-width 10 (focus in its column) and the thickness 2.0.
        g->SetFocusCell(3, 2);
        p.OnDeleteVWidth();
        g->SetFocusCell(3, 1);
        p.OnDeleteThickness();
        // The delete works on the active tab, so 45 has to be brought to the front first.
        p.Tabs().SetActiveTab(1);
        p.OnDeleteAngle();  // the 45 tab, after Yes
    });
    EXPECT_EQ(activeAfterAdd, 1);
    EXPECT_EQ(newRows, 1);
    EXPECT_EQ(labels, (std::vector<std::string>{"30 Deg", "45 Deg", "90 Deg", "120 Deg"}));
    EXPECT_EQ(headings, (std::vector<std::string>{"8", "10", "12", "16.5000"}));
    EXPECT_EQ(thicknesses, (std::vector<std::string>{"1.00", "1.50", "2.00"}));
    // The three refusals come first, in the order of the bad entries, then one question per
    // deletion. No message appears for an entry that is accepted.
    EXPECT_EQ(messages_, (std::vector<std::string>{"this angle has existed, please re_enter!", "Angle too large!",
                                                   "Please enter a number between 0.0001 and 9999.9999.",
                                                   "Delete this V_Width?", "Delete this thickness?",
                                                   "Delete this angle?"}));
    const std::string saved = gbtest::ReadFile(FelPath("CRS-1", "AIR"));
    EXPECT_NE(saved.find("\"8\" \"12\" \"16.5000\" ))"), std::string::npos) << saved;
    // The new V-width 16.5 adds an empty value to the old row, and the new thickness 1.50 has no
    // values at all. The blank line right after it shows that 2.00 is gone.
    EXPECT_NE(saved.find("\t\t(90 1.00 1.60 \"\" \"\")\r\n\t\t(90 1.50 \"\" \"\" \"\")\r\n\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("(45"), std::string::npos);
}

TEST_F(Sheet, TypeCommandsAddRenameAndDelete) {
    char reserved[] = "", type[] = "CRS-1";
    CMaterialPropSheet sheet(1, reserved, 1.0, type, kDecimals, 1, nullptr, 90, 8);
    const fs::path types = app_ / "MaterialType";
    bool addedFiles = false, renamed = false;
    std::vector<std::string> afterAdd, afterRename;
    Run(sheet, [&](HWND) {
        // A property page gets its window when it is first shown, so the types page is activated
        // before its grid and commands are used.
        sheet.SetActivePage(1);
        CBasicInfo& b = sheet.TypePage();
        dialogscript::WhenRunning([](HWND d) {
            SetDlgItemText(d, 6015, "xyz");
            SetDlgItemText(d, 6016, "40");
            SendDlgItemMessage(d, 6017, CB_SETCURSEL, 4, 0);  // SS-1
            // Selecting by message does not notify the dialog, so the selection change is sent by
            // hand.
            SendMessage(d, WM_COMMAND, MAKEWPARAM(6017, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, 6017)));
            // The strength is entered again after the selection change, so that 40 stands whatever
            // the change has put into the field.
            SetDlgItemText(d, 6016, "40");
            dialogscript::Click(d, IDOK);
        });
        b.OnAddMaterial();
        addedFiles = fs::exists(types / "XYZ" / "Hemming" / "XYZ.FEL");
        // The fields are joined in SQL because Rows reads one column. The second half of the union
        // fetches the name row that is stored along with the type.
        afterAdd = Rows("SELECT MTLmtlk || '|' || MTLtnsx || '|' || MTLjismtlx || '|' || MTLkestrox FROM TB_MATRL "
                        "WHERE MTLmtlk = 'XYZ' UNION ALL SELECT RAWcrmk FROM TB_RAWMA WHERE RAWmtlx = 'XYZ'");
        // The new type is in the last row; the delete further down uses the same row number, which
        // still holds the type after its new name.
        const int row = b.Grid()->GetRowCount() - 1;
        b.Grid()->SetFocusCell(row, 0);
        dialogscript::WhenRunning([this](HWND d) {
            SetDlgItemText(d, 6015, "XYZ2");
            dialogscript::Click(d, IDOK);
        });
        b.OnEditMaterial();
        // A rename has three parts on disk: the folder, the file name and the type written inside
        // the file. The old folder must be gone as well.
        renamed = fs::exists(types / "XYZ2" / "Air" / "XYZ2.FEL") && !fs::exists(types / "XYZ") &&
                  gbtest::ReadFile(types / "XYZ2" / "Air" / "XYZ2.FEL").find("(MATERIAL_TYPE \"XYZ2\")") != std::string::npos;
        afterRename = Rows("SELECT MTLmtlk FROM TB_MATRL WHERE MTLmtlk LIKE 'XYZ%'");
        b.Grid()->SetFocusCell(row, 0);
        b.OnDeleteMaterial();
    });
    EXPECT_TRUE(addedFiles);
    // The name typed in lower case is stored in capitals. The strength is converted on the way: 40
    // * 1422.300048828125 = 56892.002, stored as 56892.
    EXPECT_EQ(afterAdd, (std::vector<std::string>{"XYZ|56892|SS-1|1", "XYZ-0.000001"}));
    EXPECT_TRUE(renamed);
    EXPECT_EQ(afterRename, std::vector<std::string>{"XYZ2"});
    EXPECT_FALSE(fs::exists(types / "XYZ2"));
    EXPECT_TRUE(Rows("SELECT MTLmtlk FROM TB_MATRL WHERE MTLmtlk LIKE 'XYZ%'").empty());
    EXPECT_EQ(sheet.m_typeCount, 6);
}

// The sheet wrote a new type's files and ignored the database's refusal of
// its rows: the type then had files and no rows. A refusal of either row is
// said to the user, with the database's text, and leaves nothing of the type.
TEST_F(Sheet, ATypeTheDatabaseRefusesIsNotCreated) {
    // In the first round the type's own row is refused, in the second the name row. By then the
    // type row is already stored and has to be taken out again.
    for (const char* table : {"TB_MATRL", "TB_RAWMA"}) {
        SCOPED_TRACE(table);
        const std::string trigger = std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + table +
                                    " BEGIN SELECT RAISE(ABORT, 'refused by the shop'); END";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(mdb_.c_str(), &db), SQLITE_OK);
        // Both rounds use one trigger name, so the trigger of the round before must go first.
        ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER IF EXISTS refuse", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        messages_.clear();
        char reserved[] = "", type[] = "CRS-1";
        CMaterialPropSheet sheet(1, reserved, 1.0, type, kDecimals, 1, nullptr, 90, 8);
        int rowsBefore = -1, rowsAfter = -1;
        Run(sheet, [&](HWND) {
            sheet.SetActivePage(1);
            CBasicInfo& b = sheet.TypePage();
            rowsBefore = b.Grid()->GetRowCount();
            dialogscript::WhenRunning([](HWND d) {
                SetDlgItemText(d, 6015, "xyz");
                SetDlgItemText(d, 6016, "40");
                dialogscript::Click(d, IDOK);
            });
            b.OnAddMaterial();
            rowsAfter = b.Grid()->GetRowCount();
        });
        // One message per attempt: the refusal is not followed by a second text for the other
        // table.
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_NE(messages_[0].find("XYZ was not created"), std::string::npos) << messages_[0];
        EXPECT_NE(messages_[0].find("refused by the shop"), std::string::npos) << messages_[0];
        EXPECT_EQ(rowsAfter, rowsBefore);
        EXPECT_EQ(sheet.m_typeCount, 6);
        EXPECT_FALSE(fs::exists(app_ / "MaterialType" / "XYZ"));
        EXPECT_TRUE(Rows("SELECT MTLmtlk FROM TB_MATRL WHERE MTLmtlk = 'XYZ' UNION ALL "
                         "SELECT RAWcrmk FROM TB_RAWMA WHERE RAWmtlx = 'XYZ'")
                        .empty());
    }
}

// A type whose rows the database would not delete lost its files all the
// same; it keeps them, stays listed, and the user is told why.
TEST_F(Sheet, ATypeTheDatabaseWillNotDeleteKeepsItsFiles) {
    char reserved[] = "", type[] = "CRS-1";
    CMaterialPropSheet sheet(1, reserved, 1.0, type, kDecimals, 1, nullptr, 90, 8);
    int rowsBefore = -1, rowsAfter = -1;
    bool made = false;
    Run(sheet, [&](HWND) {
        sheet.SetActivePage(1);
        CBasicInfo& b = sheet.TypePage();
        dialogscript::WhenRunning([](HWND d) {
            SetDlgItemText(d, 6015, "xyz");
            SetDlgItemText(d, 6016, "40");
            dialogscript::Click(d, IDOK);
        });
        // The type is added before the trigger exists, so there are rows and files for the delete
        // to fail on.
        b.OnAddMaterial();
        made = fs::exists(app_ / "MaterialType" / "XYZ" / "Air" / "XYZ.FEL");
        sqlite3* db = nullptr;
        sqlite3_open(mdb_.c_str(), &db);
        sqlite3_busy_timeout(db, 5000);
        // The trigger guards TB_MATRL alone. That the name row in TB_RAWMA is also still there at
        // the end shows that a refused delete leaves both tables as they were.
        sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE DELETE ON TB_MATRL BEGIN SELECT RAISE(ABORT, 'kept by the shop'); END",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        rowsBefore = b.Grid()->GetRowCount();
        b.Grid()->SetFocusCell(rowsBefore - 1, 0);
        // Clears anything said while adding, so that the question is message 0 and the refusal
        // message 1.
        messages_.clear();
        b.OnDeleteMaterial();
        rowsAfter = b.Grid()->GetRowCount();
    });
    ASSERT_TRUE(made);
    ASSERT_EQ(messages_.size(), 2u);  // the question, then what was refused
    EXPECT_NE(messages_[1].find("XYZ was not deleted"), std::string::npos) << messages_[1];
    EXPECT_NE(messages_[1].find("kept by the shop"), std::string::npos) << messages_[1];
    EXPECT_EQ(rowsAfter, rowsBefore);
    EXPECT_TRUE(fs::exists(app_ / "MaterialType" / "XYZ" / "Air" / "XYZ.FEL"));
    EXPECT_EQ(Rows("SELECT MTLmtlk FROM TB_MATRL WHERE MTLmtlk = 'XYZ' UNION ALL "
                   "SELECT RAWcrmk FROM TB_RAWMA WHERE RAWmtlx = 'XYZ'"),
              (std::vector<std::string>{"XYZ", "XYZ-0.000001"}));
}

TEST_F(Sheet, BuiltInAndCurrentTypesAreKept) {
    char reserved[] = "", type[] = "CRS-2";
    CMaterialPropSheet sheet(1, reserved, 1.0, type, kDecimals, 1, nullptr, 90, 8);
    Run(sheet, [&](HWND) {
        sheet.SetActivePage(1);
        CBasicInfo& b = sheet.TypePage();
        // The cell text is put into lower case to show that a built-in type is recognised in
        // either case. Row 0 is the heading, so row 1 is the first type.
        b.Grid()->SetItemText(1, 0, "al-1");
        b.Grid()->SetFocusCell(1, 0);
        b.OnEditMaterial();
        b.OnDeleteMaterial();
    });
    // Neither command asks a question first: each gives its refusal at once, and the folder of
    // AL-1 stays.
    EXPECT_EQ(messages_, (std::vector<std::string>{"It's a default material type, cannot be edited!",
                                                   "It's a default material type, can't be deleted!"}));
    EXPECT_TRUE(fs::exists(FelPath("AL-1", "AIR")));
}

// Rows of cells in a column of a screenshot (x0..x1): runs of scan lines
// where the grid's pale cell colour covers at least a quarter of the span
// (a cell's text takes less, the lines between rows all of it).
int CellRowsAcross(const QImage& image, int x0, int x1, int top, int bottom) {
    int rows = 0;
    bool inRow = false;
    // Both ranges include their ends and are cut to the image, so a rectangle that reaches over
    // the edge reads no pixel outside it.
    for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y) {
        int cell = 0, all = 0;
        for (int x = std::max(0, x0); x <= std::min(x1, image.width() - 1); ++x, ++all) {
            const QRgb p = image.pixel(x, y);
            cell += qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) < 235;
        }
        // Multiplying by 4 keeps the quarter test in whole numbers: a span of 33 pixels needs 9
        // pale ones, as 4 * 9 = 36 but 4 * 8 = 32. A span wholly outside the image has no pixels
        // and never counts as a row.
        const bool row = all > 0 && 4 * cell >= all;
        // A run is counted at its first scan line, so a row of cells counts once whatever its
        // height.
        if (row && !inRow) ++rows;
        inRow = row;
    }
    return rows;
}

// The screenshots show the sheet as a user sees it: on the table
// page a row of cells per thickness of CRS-1 (two), on the types page a row
// per material type (six).
TEST_F(Sheet, ScreenshotsOfBothPages) {
    char reserved[] = "", type[] = "CRS-1";
    CMaterialPropSheet sheet(1, reserved, 1.0, type, kDecimals, 1, nullptr, 90, 8);
    const std::string table = (root_ / "table.png").string(), types = (root_ / "types.png").string();
    bool a = false, b = false;
    RECT sheetRect{}, tableGrid{}, typeGrid{};
    Run(sheet, [&](HWND h) {
        // Lets pending paint messages run, so that the picture shows the finished window.
        dialogscript::Pump();
        win::GetWindowRect(h, &sheetRect);
        // Grid 0 belongs to the 30 tab, but the sheet opens on 90. The test takes its rectangle as
        // the place of the visible grid, whose two thicknesses give the expected 2; the 30 table
        // has one.
        win::GetWindowRect(sheet.TablePage().Grid(0)->m_hWnd, &tableGrid);
        a = SaveWindowImage(h, table);
        sheet.SetActivePage(1);
        dialogscript::Pump();
        // Can be asked only after the page is shown, and must be asked before Run returns, while
        // the window exists.
        win::GetWindowRect(sheet.TypePage().Grid()->m_hWnd, &typeGrid);
        b = SaveWindowImage(h, types);
    });
    ASSERT_TRUE(a && b);
    const QImage tableImage(QString::fromStdString(table)), typesImage(QString::fromStdString(types));
    ASSERT_FALSE(tableImage.isNull() || typesImage.isNull());
    // Window rectangles are in screen coordinates, while the pictures start at the sheet's corner,
    // so its left and top are taken off.
    auto local = [&](const RECT& r) {
        return RECT{r.left - sheetRect.left, r.top - sheetRect.top, r.right - sheetRect.left, r.bottom - sheetRect.top};
    };
    const RECT tg = local(tableGrid), yg = local(typeGrid);
    // The first V-width column lies just right of the thickness column.
    EXPECT_EQ(CellRowsAcross(tableImage, tg.left + 40, tg.left + 72, tg.top, tg.bottom), 2);
    // The strength column, right of the middle of the types grid.
    EXPECT_EQ(CellRowsAcross(typesImage, yg.left + (yg.right - yg.left) * 6 / 10, yg.right - 10, yg.top, yg.bottom), 6);
    const char* keep = std::getenv("GRADEBOOK_SCREENSHOTS");
    // The pictures are kept only when the variable names a folder. That folder must already exist,
    // because copy_file throws when it cannot write.
    if (keep && *keep) {
        fs::copy_file(table, fs::path(keep) / "gradebook-table.png", fs::copy_options::overwrite_existing);
        fs::copy_file(types, fs::path(keep) / "gradebook-types.png", fs::copy_options::overwrite_existing);
    }
}

// The sheet's line reader and the lookups' group reader on one file.
TEST_F(Sheet, TheTwoReadersOfOneFile) {
    // The table has 60 as an angle without rows and 90 with one row whose second value is missing,
    // which are the points where the two readers differ.
    std::string text = gbtest::Fel("CRS-2", "40", {8, 12}, {"60", "", "90 1.0 1.6 \"\"", ""});
    text.replace(text.find("\"12\""), 4, "\"6.5\"");
    gbtest::WriteFile(FelPath("CRS-2", "AIR"), text);
    char reserved[] = "", type[] = "CRS-2";
    CMaterialPropSheet sheet(1, reserved, 1.0, type, kDecimals, 1, nullptr, 90, 8);
    std::vector<std::string> labels;
    int rowsOf60 = -1;
    std::string vText, missing;
    Run(sheet, [&](HWND) {
        labels = Labels(sheet.TablePage());
        // The one row counted is the heading.
        rowsOf60 = sheet.TablePage().Grid(0)->GetRowCount();
        vText = sheet.m_vwTexts[1].str();
        missing = sheet.m_valTexts[1][0].str();
    });
    // The sheet keeps an angle-only block as a tab without rows, the V-width
    // text as written and a missing value as "0.0".
    EXPECT_EQ(labels, (std::vector<std::string>{"60 Deg", "90 Deg"}));
    EXPECT_EQ(rowsOf60, 1);
    EXPECT_EQ(vText, "6.5");
    EXPECT_EQ(missing, "0.0");
    // The group reader drops the angle-only row and reads the V-width as 6.
    Material m;
    m.ParseBytes(text.data(), text.size());
    EXPECT_EQ(m.BlockCount(), 1);
    EXPECT_EQ(m.VWidth(1), 6);
    // Column 3 is the second V-width, after angle, thickness and the first value. This reader
    // gives a missing value as the number 0, where the sheet keeps a text.
    EXPECT_EQ(m.Value(0, 0, 3), 0.0);
}

TEST(GradeBookStrings, MessagesComeFromTheResourceModule) {
    struct Case {
        unsigned id;
        const char* text;
    };
    for (const Case& c : {Case{203, "material type can't be empty!"}, Case{229, "Save changes?"},
                          Case{234, "File can not be opened."}, Case{241, "the material type folder has been opened now, can't be edited."},
                          Case{255, "A material type name cannot contain \\ / : * ? \" < > | or .."}})
        EXPECT_EQ(gradebook::LoadText(c.id), c.text) << c.id;
    // Loading a text opens and closes its scopes in balance, so none is left open after the loop.
    EXPECT_EQ(gradebook::ResourceScopeDepth(), 0);
    {
        gradebook::ResourceScope outer;
        const HINSTANCE inside = AfxGetResourceHandle();
        {
            gradebook::ResourceScope inner;
            // An inner scope changes nothing while the module is already selected.
            EXPECT_EQ(AfxGetResourceHandle(), inside);
        }
        // The end of the inner scope must not bring the host's handle back; that happens when the
        // outermost scope ends, as the last check shows.
        EXPECT_EQ(AfxGetResourceHandle(), gradebook::ResourceModule());
    }
    EXPECT_NE(AfxGetResourceHandle(), gradebook::ResourceModule());
}

}  // namespace
