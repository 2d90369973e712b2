// The material database through a real JobStore registered in the test's
// root; rows are read back with SQLite directly.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "materials/gradebook/DlgCreateMaterial.h"
#include "materials/gradebook/Material.h"
#include "materials/gradebook/tests/Fixture.h"
#include "platform/com/Com.h"
#include "platform/core/Process.h"
#include "platform/win/testing/DialogScript.h"

namespace {

namespace fs = std::filesystem;

// Runs the lookups and edits of Material against an SQLite file that a JobStore process serves,
// and judges them by return value, by what lands in the caller's buffers and by rows read straight
// from the file. The fixture registers the server, builds the database from an SQL script and
// writes the material files before a test starts. Tests then seed rows with Exec, call Material
// and read back with Rows. CheckMaterialData may open a modal dialog, so the answer to it has to
// be scheduled with AnswerCreateDialog beforehand.
const std::string kBin = GRADEBOOK_BIN_DIR;

// The base SetUp runs first and the base TearDown last, so COM is started and ended while the
// test's root is in place.
class MaterialDb : public gbtest::RootFixture {
protected:
    void SetUp() override {
        RootFixture::SetUp();
        ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
        ::setenv("KORVEN_COM_IDLE_MS", "300", 1);
        win::CoInitialize(nullptr);
        // The server registers itself in a run of its own, which must end with 0. A fatal failure
        // in SetUp makes GoogleTest skip the test body, so no test goes on without a registered
        // server.
        ASSERT_EQ(plat::WaitProgram(plat::StartProgram({kBin + "/JobStore", "-RegServer"})), 0);
        mdb_ = app_ / "VexTemp" / "Material.mdb";
        // SQLite creates a missing database file but not its folder, so the folder has to exist
        // before the first Exec.
        fs::create_directories(mdb_.parent_path());
        Exec(gbtest::ReadFile(GRADEBOOK_SQL));
        // Fifteen files, three types times five kinds, each with the one V-width 8 and a single
        // row for 90 degrees.
        for (const char* kind : {"Air", "Coining", "RR", "FR", "Hemming"})
            for (const char* type : {"AL-1", "SS-1", "CRS-1"})
                gbtest::WriteFile(FelPath(type, kind), gbtest::Fel(type, "32", {8}, {"90 1.0 1.6", ""}));
    }
    void TearDown() override {
        win::CoUninitialize();
        RootFixture::TearDown();
    }
    // Uses a connection of its own for one script and closes it again, so the test holds no lock
    // while the server works on the file. A failed assertion in here leaves Exec only; the calling
    // test goes on with its next line.
    void Exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(mdb_.c_str(), &db), SQLITE_OK);
        // Waits up to five seconds for a lock that the server holds instead of failing at once
        // with a busy error.
        sqlite3_busy_timeout(db, 5000);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // The rows of a query, fields joined by "|".
    std::vector<std::string> Rows(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(mdb_.c_str(), &db);
        sqlite3_busy_timeout(db, 5000);  // the server may still be ending its statement
        sqlite3_stmt* st = nullptr;
        std::vector<std::string> out;
        // A statement that does not prepare gives an empty list and no failure, so a test that
        // expects no rows depends on correct SQL.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    if (i) row += "|";
                    const unsigned char* t = sqlite3_column_text(st, i);
                    // SQLite hands back a null pointer for an SQL NULL, and a null pointer must
                    // not be appended to a string; the word NULL stands in for it.
                    row += t ? reinterpret_cast<const char*>(t) : "NULL";
                }
                out.push_back(row);
            }
        }
        // The statement goes before the connection, because sqlite3_close refuses to close while a
        // statement is open. Finalizing the null statement of a failed prepare does nothing.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    fs::path mdb_;
};

TEST_F(MaterialDb, Queries) {
    // WIDE NAME has a blank in its name and a lower-case "none" as basic type, DERIVED has a real
    // basic type. With the six types of the script the table now holds eight, and the counts below
    // turn on these two rows.
    Exec("INSERT INTO TB_MATRL VALUES ('WIDE NAME', 1000, 0, 0, 0, 'none');"
         "INSERT INTO TB_MATRL VALUES ('DERIVED', 2000, 0, 1, 0, 'SS-1');"
         "INSERT INTO TB_RAWMA VALUES ('AL-1-1.200', 'AL-1', 1.2, 0, 0, 'NONE');");
    Material m;
    char file[] = "crs-1.fel";
    // The last argument picks the unit: 0 gives the stored 45514, 1 gives it divided by
    // kStrengthUnit, 45514 / 1422.300048828125 = 32.00028. The char array form also drops the
    // ".fel" and ignores case.
    EXPECT_EQ(m.GetTensileStrength(file, 1), 32.00028013603763);
    EXPECT_EQ(m.GetTensileStrength(file, 0), 45514.0);
    EXPECT_EQ(m.GetTensileStrength(CString("crs-1"), 0), 45514.0);
    EXPECT_EQ(m.GetTensileStrength(CString("crs-1.fel"), 0), -1.0);  // the second form takes the name as given
    char unknown[] = "NOPE";
    EXPECT_EQ(m.GetTensileStrength(unknown, 0), -1.0);
    EXPECT_EQ(m.GetKestroMatTypeNo("NOPE"), -1);
    EXPECT_EQ(m.GetKestroMatTypeNo("derived"), 1);
    EXPECT_EQ(m.IsMaterialIn("NOPE"), 0);
    EXPECT_EQ(m.IsMaterialIn("ss-1"), 1);
    EXPECT_EQ(m.GetBasicType("NOPE"), "");
    EXPECT_EQ(m.GetBasicType("Derived"), "SS-1");

    CString names[32];
    double strengths[32];
    int count = 0;
    // DERIVED is left out because its basic type is SS-1: eight rows less one make seven.
    m.GetDefaultMaterial(names, strengths, count, 0);
    EXPECT_EQ(count, 7);  // the six built-in types and WIDE (basic type "none")
    m.GetAllMaterial(names, strengths, count, 1);
    ASSERT_EQ(count, 8);
    EXPECT_EQ(names[6], "WIDE");  // cut at its first blank
    EXPECT_EQ(strengths[6], 1000 / Material::kStrengthUnit);
    EXPECT_EQ(m.GetAllMaterial(names, strengths, count, 1, 3), 0) << "more types than the capacity";
    EXPECT_EQ(count, 3);  // never past the caller's capacity
    EXPECT_EQ(m.GetAllMaterial(names, strengths, count, 1, 8), 1);

    // The forms without a capacity stopped at 32 rows; every
    // material type is returned.
    for (int i = 0; i < 40; ++i)
        Exec("INSERT INTO TB_MATRL VALUES ('T" + std::to_string(i) + "', 1000, 0, 0, 0, 'NONE');");
    // This form is told no capacity, so the caller must provide enough room: 8 + 40 = 48 entries
    // fit into 64.
    std::vector<CString> many(64);
    std::vector<double> manyStrengths(64);
    EXPECT_EQ(m.GetAllMaterial(many.data(), manyStrengths.data(), count, 0), 1);
    EXPECT_EQ(count, 48);
    EXPECT_EQ(many[47].str(), "T39");
    EXPECT_EQ(m.GetDefaultMaterial(many.data(), manyStrengths.data(), count, 0), 1);
    EXPECT_EQ(count, 47);  // the seven of before and the forty added
    // Brings the table back to eight types, which the list forms below count on.
    for (int i = 0; i < 40; ++i) Exec("DELETE FROM TB_MATRL WHERE MTLmtlk = 'T" + std::to_string(i) + "';");

    CStringList list;
    // One entry is put into each container beforehand to show where new ones go: names are added
    // behind it, strengths in front of it.
    list.AddTail("before");
    CArray<double, double> values;
    values.Add(-1);
    m.GetAllMaterial(list, values, count, 0);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(list.GetCount(), 9);
    EXPECT_EQ(std::next(list.Items().begin(), 7)->str(), "WIDE NAME");  // unchanged in this form
    EXPECT_EQ(values.GetAt(0), 21335.0);
    EXPECT_EQ(values.GetAt(8), -1.0);  // the old entry is pushed back
    // The answer is the length of the whole list, not the number added: the 9 entries it already
    // had plus 8.
    EXPECT_EQ(m.GetAllMaterial(&list), 17);

    double t = 1.2;
    char al[] = "al-1";
    EXPECT_EQ(m.Material_GetName_from_TypeThickness(al, &t, 0), "AL-1-1.200");
    double keep = 7.5;
    // An unknown name gives an empty type and leaves the caller's thickness alone; a known one,
    // matched without regard to case, overwrites it.
    EXPECT_EQ(m.Material_GetTypeThickness_from_Name("nope", keep, 0), "");
    EXPECT_EQ(keep, 7.5);
    EXPECT_EQ(m.Material_GetTypeThickness_from_Name("crs-1-1.500", keep, 0), "CRS-1");
    EXPECT_EQ(keep, 1.5);
}

TEST_F(MaterialDb, NoServerOrNoDatabaseMeansNoRows) {
    fs::remove(mdb_);
    Material m;
    char type[] = "CRS-1";
    EXPECT_EQ(m.GetTensileStrength(type, 0), -1.0);
    EXPECT_EQ(m.IsMaterialIn("CRS-1"), 0);
    // With no rows to read, no name counts as taken, so the plain form without a suffix comes
    // back.
    EXPECT_EQ(m.MakeName("CRS-1", 1.0), "CRS-1-1.000");
    // Nothing could be written, and that is no success.
    EXPECT_EQ(m.AddMaterialType("NEW", "40000", "SS-1"), 0);
    char name[] = "NEW-1.000";
    double th = 1.0;
    EXPECT_EQ(m.AddMaterialName(name, type, &th), 0);
    EXPECT_EQ(m.EditMaterialType("CRS-1", "CRS-1", "1", "NONE"), 0);
    // A type the unreadable database does not list is not made again over
    // its own files.
    const std::string before = gbtest::ReadFile(FelPath("CRS-1", "Air"));
    // CRS-1 has files on disk but no readable row, which makes it look like a new type. The
    // comparison of the Air file before and after shows that nothing was written over it.
    char n[31] = "", t[11] = "CRS-1";
    double thick = 1, s = 0;
    EXPECT_EQ(m.CheckMaterialData(n, t, &thick, &s, 1), 0);
    EXPECT_EQ(gbtest::ReadFile(FelPath("CRS-1", "Air")), before);
}

TEST_F(MaterialDb, MakeName) {
    Material m;
    EXPECT_EQ(m.MakeName("CRS-1", 1.2), "CRS-1-1.200");
    // The stored name is in lower case, yet it counts as taken, so the next call adds "A1".
    Exec("INSERT INTO TB_RAWMA VALUES ('crs-1-1.200', 'CRS-1', 1.2, 0, 0, 'NONE');");
    EXPECT_EQ(m.MakeName("CRS-1", 1.2), "CRS-1-1.200A1");
    const std::string longType(40, 'T');
    const CString made = m.MakeName(longType.c_str(), 1.2);
    // The type part is cut, not the thickness: 24 letters and the 6 characters of "-1.200" make
    // 30, which with the ending null fills a name field of 31.
    EXPECT_EQ(made, CString(std::string(24, 'T') + "-1.200"));
}

TEST_F(MaterialDb, TypeEdits) {
    Material m;
    EXPECT_EQ(m.AddMaterialType("crs-1", "1", "NONE"), 1);  // exists, in another case: nothing added
    EXPECT_EQ(Rows("SELECT count(*) FROM TB_MATRL"), std::vector<std::string>{"6"});
    struct Code {
        const char* basic;
        const char* code;
    };
    int n = 0;
    // The code follows the first two letters of the basic type in either case: SS gives 1, AL
    // gives 2, anything else 0, including a single "s" and an empty text.
    for (const Code& c : {Code{"ss-2", "1"}, Code{"Ss", "1"}, Code{"AL-1", "2"}, Code{"aLx", "2"}, Code{"CRS-1", "0"},
                          Code{"s", "0"}, Code{"", "0"}}) {
        const std::string name = "T" + std::to_string(++n);
        EXPECT_EQ(m.AddMaterialType(name.c_str(), "40000", c.basic), 1);
        EXPECT_EQ(Rows("SELECT MTLkestrox, MTLgrvx, MTLnfrx, MTLtnsx FROM TB_MATRL WHERE MTLmtlk='" + name + "'"),
                  std::vector<std::string>{std::string(c.code) + "|0|0|40000"})
            << c.basic;
    }
    // The tensile strength of 41.5 kgf/mm2 as the interactive add writes it.
    EXPECT_EQ(m.AddMaterialType("T41", CString(std::to_string(41.5 * Material::kStrengthUnit).c_str()), "SS-1"), 1);
    EXPECT_EQ(Rows("SELECT MTLtnsx FROM TB_MATRL WHERE MTLmtlk='T41'"), std::vector<std::string>{"59025.453125"});

    // T1 was added with the basic type ss-2 and so has code 1. The edit finds it in either case
    // and replaces name, basic type and strength, but leaves that code at 1 although the new basic
    // type starts with AL.
    EXPECT_EQ(m.EditMaterialType("t1", "T1X", "50000", "AL-2"), 1);
    EXPECT_EQ(Rows("SELECT MTLmtlk, MTLkestrox, MTLjismtlx, MTLtnsx FROM TB_MATRL WHERE MTLmtlk LIKE 'T1%'"),
              std::vector<std::string>{"T1X|1|AL-2|50000"});
    EXPECT_EQ(m.EditMaterialType("NOPE", "X", "1", "NONE"), 0);

    // T2-2 refers to its type as "t2", so the delete must ignore case to take all three names of
    // T2; T3-1 belongs to another type and has to stay.
    Exec("INSERT INTO TB_RAWMA VALUES ('T2-1', 'T2', 1, 0, 0, 'NONE'), ('T2-2', 't2', 2, 0, 0, 'NONE'),"
         "('T2-3', 'T2', 3, 0, 0, 'NONE'), ('T3-1', 'T3', 1, 0, 0, 'NONE');");
    m.DeleteMaterialType("T2");
    EXPECT_TRUE(Rows("SELECT * FROM TB_MATRL WHERE MTLmtlk='T2'").empty());
    EXPECT_EQ(Rows("SELECT RAWcrmk FROM TB_RAWMA WHERE RAWcrmk LIKE 'T%'"), std::vector<std::string>{"T3-1"});

    char name[] = "T3-2", type[] = "T3";
    double th = 1.5;
    EXPECT_EQ(m.AddMaterialName(name, type, &th), 1);
    EXPECT_EQ(m.AddMaterialName(name, type, &th), 1);  // no second row of one name
    EXPECT_EQ(Rows("SELECT RAWmtlx, RAWthnx, RAWappx, RAWclax, RAWbrmx FROM TB_RAWMA WHERE RAWcrmk='T3-2'"),
              std::vector<std::string>{"T3|1.5|0|0|NONE"});
}

// Answers the create-material dialog: picks the basic type at `pick` (or
// leaves the first) and presses OK.
void AnswerCreateDialog(int pick, std::string* shown = nullptr) {
    dialogscript::WhenRunning([pick, shown](win::HWND h) {
        if (shown) *shown = dialogscript::FieldText(h, 1636) + "|" + dialogscript::FieldText(h, 1637);
        if (pick >= 0) {
            // CB_SETCURSEL changes the selection without telling the dialog, so the CBN_SELCHANGE
            // a user would cause is sent by hand; the strengths in field 1637 follow from it.
            win::SendDlgItemMessage(h, 1639, win::CB_SETCURSEL, static_cast<win::WPARAM>(pick), 0);
            win::SendMessage(h, win::WM_COMMAND, win::MAKEWPARAM(1639, win::CBN_SELCHANGE),
                             reinterpret_cast<win::LPARAM>(win::GetDlgItem(h, 1639)));
            if (shown) *shown += "|" + dialogscript::FieldText(h, 1637);
        }
        // The dialog cannot be cancelled: Esc leaves it open, to be answered.
        win::SimulateKeyPress(win::VK_ESCAPE);
        // The key press has to be handled before the window is checked, or the check would prove
        // nothing about Esc.
        dialogscript::Pump();
        EXPECT_TRUE(win::IsWindow(h) && win::IsWindowVisible(h)) << "Esc closed the create-material dialog";
        dialogscript::Click(h, win::IDOK);
    });
}

TEST_F(MaterialDb, CheckMaterialData) {
    struct Case {
        const char* what;
        const char* name;
        const char* type;
        double thickness, strength;
        int unit;
        int result;
        const char* nameAfter;
        const char* typeAfter;
        double thicknessAfter, strengthAfter;
    };
    // The cases run in order on one database, and names made by earlier ones stay stored. The
    // strength passed in, such as 5 or 9, is replaced by that of the type. A missing thickness
    // becomes 1.0 or, for a given type in unit 1, 0.125.
    const Case cases[] = {
        {"both empty, unit 0", "", "  ", 0, 0, 0, 1, "CRS-1", "CRS-1", 1.0, 45514},
        {"both empty, unit 1", " ", "", -2, 5, 1, 1, "CRS-1", "CRS-1", 1.0, 32.00028013603763},
        {"name found", "crs-1-1.500", "", 0, 0, 1, 1, "CRS-1-1.500", "CRS-1", 1.5, 32.00028013603763},
        {"name not found", "NONAME", "", 2, 0, 1, 1, "CRS-1", "CRS-1", 2, 32.00028013603763},
        {"lower-case type, name of its row", "  crs-1-1.500", "crs-1", 1.5, 9, 1, 1, "CRS-1-1.500", "CRS-1", 1.5,
         32.00028013603763},
        {"name of another thickness", "CRS-1-1.500", "CRS-1", 2.0, 0, 0, 1, "CRS-1-2.000", "CRS-1", 2.0, 45514},
        {"new thickness makes a name", "", "SS-1", 2.5, 0, 1, 1, "SS-1-2.500", "SS-1", 2.5, 85338 / 1422.300048828125},
        {"thickness 0, unit 1", "", "AL-1", 0, 0, 1, 1, "AL-1-0.125", "AL-1", 0.125, 21335 / 1422.300048828125},
        {"thickness 0, unit 0", "", "AL-1", 0, 0, 0, 1, "AL-1-1.000", "AL-1", 1.0, 21335},
        {"rounded to six decimals", "", "AL-1", 1.99999999, 0, 0, 1, "AL-1-2.000", "AL-1", 2.0, 21335},
    };
    Material m;
    for (const Case& c : cases) {
        messages_.clear();
        char name[31] = {}, type[11] = {};
        // The buffers have the sizes of the fields, 30 and 10 characters plus the ending null;
        // snprintf cuts anything longer.
        std::snprintf(name, sizeof name, "%s", c.name);
        std::snprintf(type, sizeof type, "%s", c.type);
        double t = c.thickness, s = c.strength;
        EXPECT_EQ(m.CheckMaterialData(name, type, &t, &s, c.unit), c.result) << c.what;
        EXPECT_STREQ(name, c.nameAfter) << c.what;
        EXPECT_STREQ(type, c.typeAfter) << c.what;
        EXPECT_DOUBLE_EQ(t, c.thicknessAfter) << c.what;
        EXPECT_NEAR(s, c.strengthAfter, 1e-9) << c.what;
        // The label decides how many messages are expected: one for a case that starts with "both"
        // or is called "name not found", none otherwise. Rewording a label changes the test.
        const bool defaulted = std::string(c.what).rfind("both", 0) == 0 || std::string(c.what) == "name not found";
        EXPECT_EQ(messages_.size(), defaulted ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(Rows("SELECT RAWmtlx, RAWthnx FROM TB_RAWMA WHERE RAWcrmk='SS-1-2.500'"),
              std::vector<std::string>{"SS-1|2.5"});
    messages_.clear();
    char name[31] = "", type[11] = "";
    double t = 0, s = 0;
    m.CheckMaterialData(name, type, &t, &s, 0);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0],
              "No material type is defined.\nAssigned default material is:CRS-1.\nAssigned default thickness is:1.000.");
}

TEST_F(MaterialDb, CheckCreatesANewTypeFromTheChosenBasicType) {
    Material m;
    char name[64] = "  NEW PART STEEL ONE TWO THREE FOUR";
    // A longer type name than the field holds: its first ten characters.
    char type[11] = {};
    // string::copy adds no ending null; the zeroed array and the count of 10 supply it.
    std::string("newtype-long").copy(type, sizeof type - 1);
    double t = 1.5, s = 0;
    std::string shown;
    AnswerCreateDialog(4, &shown);  // SS-1
    EXPECT_EQ(m.CheckMaterialData(name, type, &t, &s, 1), 1);
    EXPECT_EQ(shown, "NEWTYPE-LO|15.000|60.000");
    EXPECT_STREQ(type, "NEWTYPE-LO");   // cut to 10
    EXPECT_EQ(s, 32.0);                 // the default before the type was made
    EXPECT_STREQ(name, "NEWTYPE-LO-1.500");  // the given name is not of this type: a new one
    EXPECT_EQ(Rows("SELECT MTLjismtlx, MTLkestrox, MTLtnsx FROM TB_MATRL WHERE MTLmtlk='NEWTYPE-LO'"),
              std::vector<std::string>{"SS-1|1|85338"});
    // The quoted type starts at offset 48: 30 characters for the first line, 2 for its line end, 1
    // tab and 15 for "(MATERIAL_TYPE ".
    EXPECT_EQ(gbtest::ReadFile(FelPath("NEWTYPE-LO", "Hemming")).substr(0, 90).find("\"NEWTYPE-LO\""), 48u);
}

// The check made a new type's files and ignored a refused name row: it
// answered 1 for a type or name the database did not hold. A refusal is
// said, with the database's text, and answered 0; a refused type gets no files.
TEST_F(MaterialDb, CheckSaysWhatTheDatabaseRefused) {
    struct Case {
        const char* table;
        const char* said;
        bool files;  // the type's files were made (its row was stored)
    };
    for (const Case& c : {Case{"TB_MATRL", "The material type NEWTYPE was not created", false},
                          Case{"TB_RAWMA", "The material name NEWTYPE-1.500 was not stored", true}}) {
        SCOPED_TRACE(c.table);
        // Both rounds use the same trigger name and the same type, so the old trigger must go
        // before a new one can be created, and no row of the type may be left.
        Exec("DROP TRIGGER IF EXISTS refuse; DELETE FROM TB_MATRL WHERE MTLmtlk = 'NEWTYPE';");
        // Two steps up from the file is the folder of the type, above the folders of the kinds.
        fs::remove_all(FelPath("NEWTYPE", "Air").parent_path().parent_path());
        // ABORT undoes the insert and makes the given text the error message, which the checks
        // below look for in what the user is told.
        Exec(std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + c.table +
             " BEGIN SELECT RAISE(ABORT, 'refused by the shop'); END;");
        messages_.clear();
        Material m;
        char name[64] = "", type[11] = "newtype";
        double t = 1.5, s = 0;
        AnswerCreateDialog(4, nullptr);  // SS-1
        EXPECT_EQ(m.CheckMaterialData(name, type, &t, &s, 1), 0);
        ASSERT_FALSE(messages_.empty());
        EXPECT_NE(messages_.back().find(c.said), std::string::npos) << messages_.back();
        EXPECT_NE(messages_.back().find("refused by the shop"), std::string::npos) << messages_.back();
        EXPECT_EQ(fs::exists(FelPath("NEWTYPE", "Hemming")), c.files);
        EXPECT_TRUE(Rows("SELECT RAWcrmk FROM TB_RAWMA WHERE RAWmtlx = 'NEWTYPE'").empty());
    }
}

TEST_F(MaterialDb, NamesThatWouldBecomePathsAreRefused) {
    Material m;
    // Each text is tried first as a type and then as a name with an empty type, since both can
    // lead to a new type.
    for (const char* bad : {"../X", "A/B", "C:D", "..", "E|F", "G\tH"}) {
        char name[31] = "", type[11] = {};
        std::snprintf(type, sizeof type, "%s", bad);
        double t = 1, s = 0;
        EXPECT_EQ(m.CheckMaterialData(name, type, &t, &s, 1), 0) << bad;
        char named[31] = {}, none[11] = "";
        std::snprintf(named, sizeof named, "%s", bad);
        EXPECT_EQ(m.CheckMaterialData(named, none, &t, &s, 1), 0) << bad;
    }
    EXPECT_EQ(Rows("SELECT count(*) FROM TB_MATRL"), std::vector<std::string>{"6"});
    EXPECT_EQ(Rows("SELECT count(*) FROM TB_RAWMA"), std::vector<std::string>{"8"});
    // Type folders lie one level below app_, so "../X" taken as a folder name would end up here.
    EXPECT_FALSE(fs::exists(app_ / "X"));
}

}  // namespace
