// Bend tables and the factor lookup over fixture folders: line rules, field
// limits, the match criteria, directory order and the remembered result.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/sheetsolver/fold/BendLookup.h"
#include "apps/sheetsolver/fold/BendTable.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "platform/core/Profile.h"

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.141592653589793;

// The text fields of one table file, kept as strings so that a test can also write malformed ones.
// Left alone they give a usable table for thickness 1 and outside radius 3. A row is split at each
// @: "90@@@3.5@@@" has the angle in column 0, the allowance in column 3 and an empty column 6
// after the sixth separator.
struct TableSpec {
    std::string material = "STEEL", punch = "P1", die = "D1";
    std::string radius = "3", thickness = "1", vwidth = "0", vangle = "0";
    std::vector<std::string> rows = {"45@@@1.7@@@", "90@@@3.5@@@", "120@@@4.7@@@"};
    std::string eol = "\r\n";
    bool lastEol = true;
};

// The eight header lines are known by position alone, so their order here must stay as it is; the
// rows follow directly.
std::string TableText(const TableSpec& t, const std::string& title = "TITLE") {
    std::vector<std::string> lines = {"@" + title, t.punch, t.radius, t.die, t.vwidth, t.vangle, t.material,
                                      t.thickness};
    lines.insert(lines.end(), t.rows.begin(), t.rows.end());
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        s += lines[i];
        // Only the last line can go without its line end, which happens when lastEol is false.
        if (i + 1 < lines.size() || t.lastEol) s += t.eol;
    }
    return s;
}

// Gives each test its own temporary root with an empty bending folder, the profile entry pointing
// to it and fresh settings with unit factor 1.
class BendTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fold-bend-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string
        // and is the real path only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ::setenv("KORVEN_ROOT", root_.c_str(), 1);
        folder_ = root_ / "c" / "bend";
        fs::create_directories(folder_);
        ASSERT_TRUE(win::WriteProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_BENDING_PATH", "C:\\BEND\\"));
        settings_ = std::make_unique<AppSettings>();
        settings_->SetUnitsFactor(1.0);
    }
    void TearDown() override {
        settings_.reset();
        ::unsetenv("KORVEN_ROOT");
        fs::remove_all(root_);
    }
    // Binary mode keeps the chosen line ends byte for byte. An existing file is replaced, which
    // the tests use to change a table, and the temporary stream is closed before the call returns,
    // so the text can be read at once.
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(folder_ / file, std::ios::binary) << text;
    }
    // Directory records in order: name, file name.
    void Directory(const std::vector<std::pair<std::string, std::string>>& records) {
        std::string bytes;
        for (const auto& [name, file] : records) {
            // A record is 34 bytes: the name from 0 and the file name from 21, each ended by a
            // zero byte, with blanks in the gaps. A name may have 20 characters at most, or it
            // runs into the file name; 12 characters and the zero fill the last 13 bytes.
            char rec[34];
            std::memset(rec, ' ', sizeof rec);
            std::memcpy(rec, name.c_str(), name.size() + 1);
            std::memcpy(rec + 21, file.c_str(), std::min<std::size_t>(file.size() + 1, 13));
            bytes.append(rec, sizeof rec);
        }
        Write("VIRTUAL.DIR", bytes);
    }
    // Factor from allowance BA of angle A: (BA / A - (Ro - T)) / T.
    static double Expected(double ba, double degrees, double ro, double t) {
        // For allowance 3.5 at 90 degrees, radius 3 and thickness 1: 3.5 / 1.5708 = 2.228, less
        // the inside radius 2 gives 0.228.
        return (ba / (degrees * kPi / 180.0) - (ro - t)) / t;
    }

    fs::path root_, folder_;
    std::unique_ptr<AppSettings> settings_;
};

TEST_F(BendTableTest, ReadsHeaderAndRowsWhateverTheLineEnd) {
    for (const char* eol : {"\r\n", "\n"}) {
        for (bool lastEol : {true, false}) {
            TableSpec spec;
            spec.eol = eol;
            spec.lastEol = lastEol;
            Write("t.tab", TableText(spec));
            BendTable table((folder_ / "t.tab").c_str(), 0.001);
            ASSERT_EQ(table.Usable(), 1);
            EXPECT_STREQ(table.Title(), "TITLE");
            EXPECT_STREQ(table.MaterialName(), "STEEL");
            EXPECT_EQ(table.OutsideRadius(), 3.0);
            ASSERT_EQ(table.RowCount(), 3);
            // Rows count from 1, so 3 is the last one, the row that ends at the end of the file
            // when lastEol is false.
            ASSERT_EQ(table.ReadRow(3), 1);
            EXPECT_EQ(table.BendAllowance(), 4.7) << "last row keeps its last character";
            EXPECT_STREQ(table.Current.Column[6], "");
            // Seek makes the row it finds the current one, so the allowance and the text below are
            // those of 90 and no longer those of row 3.
            ASSERT_EQ(table.Seek(90), 1);
            EXPECT_EQ(table.BendAllowance(), 3.5);
            // ToText hands over an array that the caller must release with delete[].
            std::unique_ptr<char[]> text(table.Current.ToText());
            EXPECT_STREQ(text.get(), "90@@@3.5@@@");
        }
    }
}

TEST_F(BendTableTest, MalformedTablesAreUnusable) {
    struct Case {
        const char* what;
        std::string text;
    };
    TableSpec longHeader, longColumn, fewSeparators, longRow;
    longHeader.material = std::string(30, 'M');
    longColumn.rows = {"90@@@1234567890123@@@"};
    fewSeparators.rows = {"90@@@3.5@@"};
    // The row proper has 11 characters, and 95 more make 106.
    longRow.rows = {"90@@@3.5@@@" + std::string(95, 'x')};
    const Case cases[] = {
        {"header line longer than its field", TableText(longHeader)},
        {"column of 13 characters", TableText(longColumn)},
        {"row with five separators", TableText(fewSeparators)},
        {"row line of 106 characters", TableText(longRow)},
        {"no leading @", TableText(TableSpec{}).substr(1)},
        {"seven header lines", "@T\nP1\n3\nD1\n0\n0\nSTEEL\n"},
    };
    for (const Case& c : cases) {
        Write("bad.tab", c.text);
        BendTable table((folder_ / "bad.tab").c_str(), 0.001);
        EXPECT_EQ(table.Usable(), 0) << c.what;
        EXPECT_EQ(table.RowCount(), 0) << c.what;
        // These values fit the default header and its 90 degree row, so the refusal comes from the
        // table being unusable and not from a criterion.
        EXPECT_EQ(table.Match(1, 3, 90, 0, 0, 1, "", "", ""), 0) << c.what;
    }
    BendTable missing((folder_ / "none.tab").c_str(), 0.001);
    EXPECT_EQ(missing.Usable(), 0);
}

TEST_F(BendTableTest, NumbersAndSeekTolerance) {
    // Leading blanks are skipped and the longest plain decimal start counts, so an exponent
    // without digits is dropped. Unlike strtod, "inf" and hexadecimal are not taken: "0x10" stops
    // after its first 0.
    EXPECT_EQ(BendTableNumber("  -1.5e2xyz"), -150.0);
    EXPECT_EQ(BendTableNumber("2e"), 2.0);
    EXPECT_EQ(BendTableNumber(""), 0.0);
    EXPECT_EQ(BendTableNumber("inf"), 0.0);
    EXPECT_EQ(BendTableNumber("0x10"), 0.0);
    Write("t.tab", TableText(TableSpec{}));
    BendTable table((folder_ / "t.tab").c_str(), 0.001);
    // With the tolerance 0.001 given above, 89.9995 is 0.0005 away from 90 and found, while 89.998
    // is 0.002 away and not.
    EXPECT_EQ(table.Seek(89.9995), 1);
    EXPECT_EQ(table.Seek(89.998), 0);
    // Going back to 45 after 90 shows that the search is not limited to the rows after the current
    // one.
    EXPECT_EQ(table.Seek(45), 1);
    EXPECT_EQ(table.Seek(120), 1);
    EXPECT_EQ(table.Seek(60), 0) << "no interpolation";
}

TEST_F(BendTableTest, CriteriaDecideTheMatch) {
    TableSpec spec;
    // Values other than 0, so that the cases below can show that a V width or V angle of 0 is
    // compared like any other number, whereas an empty text leaves its criterion out.
    spec.vwidth = "1";
    spec.vangle = "30";
    Write("t.tab", TableText(spec));
    BendTable table((folder_ / "t.tab").c_str(), 0.001);
    // The numbers stand in the order of Match's arguments. The refused cases each spoil one
    // criterion. The V width is divided by the unit factor before it is compared, 25.4 / 25.4 = 1,
    // while thickness and radius are not; a factor of 0 is refused.
    struct Case {
        const char* what;
        double t, ro, angle, vw, va, units;
        const char *material, *punch, *die;
        int match;
    } cases[] = {
        {"all criteria", 1, 3, 90, 1, 30, 1, "STEEL", "P1", "D1", 1},
        {"empty texts mean any", 1, 3, 90, 1, 30, 1, "", "", "", 1},
        {"material by case", 1, 3, 90, 1, 30, 1, "steel", "", "", 0},
        {"punch", 1, 3, 90, 1, 30, 1, "", "P2", "", 0},
        {"die", 1, 3, 90, 1, 30, 1, "", "", "D2", 0},
        {"V width in display units", 1, 3, 90, 25.4, 30, 25.4, "", "", "", 1},
        {"V width 0 against 1", 1, 3, 90, 0, 30, 1, "", "", "", 0},
        {"V angle", 1, 3, 90, 1, 0, 1, "", "", "", 0},
        {"thickness", 1.5, 3, 90, 1, 30, 1, "", "", "", 0},
        {"radius", 1, 2, 90, 1, 30, 1, "", "", "", 0},
        {"zero unit factor", 1, 3, 90, 1, 30, 0, "", "", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.Match(c.t, c.ro, c.angle, c.vw, c.va, c.units, c.material, c.punch, c.die), c.match)
            << c.what;
}

TEST_F(BendTableTest, LookupTakesTheFirstUsableTableInDirectoryOrder) {
    TableSpec outside, first, second;
    // 9.9 / 1.5708 - 2 gives about 4.3.
    outside.rows = {"90@@@9.9@@@"};   // factor above 1: passed over
    first.rows = {"90@@@3.5@@@"};
    second.rows = {"90@@@3.6@@@"};
    Write("out.tab", TableText(outside));
    Write("first.tab", TableText(first));
    Write("second.tab", TableText(second));
    fs::create_directories(root_ / "elsewhere");
    std::ofstream(root_ / "elsewhere" / "x.tab", std::ios::binary) << TableText(second);
    Directory({{"ESCAPE", "../x.tab"}, {"OUTSIDE", "out.tab"}, {"MISSING", "gone.tab"},
               {"FIRST", "first.tab"}, {"SECOND", "second.tab"}});
    BendLookup lookup(settings_.get());
    double k = -1;
    ASSERT_EQ(lookup.Lookup(1, 3, kPi / 2, &k), 1);
    EXPECT_NEAR(k, Expected(3.5, 90, 3, 1), 1e-12);
    EXPECT_STREQ(lookup.TableName(), "FIRST");
    // The three are out.tab, gone.tab and first.tab: a listed file that does not exist counts as a
    // read too.
    EXPECT_EQ(lookup.TablesRead(), 3u) << "the escaping record is never opened, the second table never read";

    // Remembered: no file is read even though the table changed.
    Write("first.tab", TableText(second));
    double again = -1;
    // The angle is 0.0005 radians off and still taken as the same; the stored factor comes back
    // unchanged, hence the exact comparison below.
    ASSERT_EQ(lookup.Lookup(1, 3, kPi / 2 + 0.0005, &again), 1);
    EXPECT_EQ(again, k);
    EXPECT_EQ(lookup.TablesRead(), 3u);

    // The negated angle is searched again and gives the (now changed) table.
    ASSERT_EQ(lookup.Lookup(1, 3, -kPi / 2, &again), 1);
    // The table lists 90, so the sign is dropped for the row: 3.6 / 1.5708 - 2 = 0.292.
    EXPECT_NEAR(again, Expected(3.6, 90, 3, 1), 1e-12);
    EXPECT_GT(lookup.TablesRead(), 3u);

    // A changed criterion is never answered from the remembered result.
    settings_->SetMaterialName("ALU");
    double untouched = 7;
    EXPECT_EQ(lookup.Lookup(1, 3, -kPi / 2, &untouched), 0);
    EXPECT_EQ(untouched, 7);
    EXPECT_STREQ(lookup.TableName(), "FIRST") << "a failure changes nothing";
}

TEST_F(BendTableTest, LookupFailures) {
    Write("first.tab", TableText(TableSpec{}));
    BendLookup lookup(settings_.get());
    // One marker value serves all the failing lookups: it must still be 7 after the last of them.
    double k = 7;
    EXPECT_EQ(lookup.Lookup(1, 3, kPi / 2, &k), 0) << "no directory file";
    EXPECT_FALSE(fs::exists(folder_ / "VIRTUAL.DIR")) << "a lookup creates nothing";
    Directory({{"FIRST", "first.tab"}});
    // The inside radius would be 0.5 - 1, below zero.
    EXPECT_EQ(lookup.Lookup(1, 0.5, kPi / 2, &k), 0) << "outside radius below thickness";
    EXPECT_EQ(lookup.Lookup(1, 3, 0, &k), 0) << "zero angle";
    EXPECT_EQ(lookup.Lookup(0, 3, kPi / 2, &k), 0) << "zero thickness";
    EXPECT_EQ(k, 7);
    // Unit factor 25.4 (UNITS other than 1): the V width criterion is divided.
    settings_->SetUnitsFactor(25.4);
    // 0 / 25.4 is still the table's 0. The lookup object that failed before now succeeds, so a
    // failure is not remembered.
    settings_->SetVOpeningWidth(0);
    EXPECT_EQ(lookup.Lookup(1, 3, kPi / 2, &k), 1);
}

// A directory file written in lower case was not found, so the
// bend tables were never searched, though the names they list match in any
// letter case.
TEST_F(BendTableTest, TheDirectoryFileIsFoundInAnyLetterCase) {
    Write("first.tab", TableText(TableSpec{}));
    Directory({{"FIRST", "FIRST.TAB"}});
    fs::rename(folder_ / "VIRTUAL.DIR", folder_ / "virtual.dir");
    BendLookup lookup(settings_.get());
    double k = 0;
    EXPECT_EQ(lookup.Lookup(1, 3, kPi / 4, &k), 1);
    EXPECT_STREQ(lookup.TableName(), "FIRST");
    // The path carries the name as it is on the disk, not the one searched for.
    EXPECT_EQ(BendLookup::DirectoryFile(folder_), folder_ / "virtual.dir");
}

TEST_F(BendTableTest, FolderWithoutSeparatorAndRowListEdits) {
    Write("first.tab", TableText(TableSpec{}));
    Directory({{"FIRST", "first.tab"}});
    for (const std::string& value : {std::string("C:\\bend"), folder_.string()}) {
        ASSERT_TRUE(win::WriteProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_BENDING_PATH", value.c_str()));
        // Both sides are made canonical because the temporary folder may be reached through a
        // link.
        EXPECT_EQ(fs::canonical(BendLookup::BendingFolder()), fs::canonical(folder_)) << value;
    }
    // A null value removes the entry. The default folder does not exist here, so it is compared as
    // a plain path; canonical would fail on it.
    ASSERT_TRUE(win::WriteProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_BENDING_PATH", nullptr));
    EXPECT_EQ(BendLookup::BendingFolder(), root_ / "c" / "KORVEN3D" / "BENDING") << "the default folder";
    ASSERT_TRUE(win::WriteProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_BENDING_PATH", "C:\\BEND"));
    BendLookup lookup(settings_.get());
    double k = 0;
    EXPECT_EQ(lookup.Lookup(1, 3, kPi / 4, &k), 1);
    EXPECT_NEAR(k, Expected(1.7, 45, 3, 1), 1e-12);

    BendTable table((folder_ / "first.tab").c_str(), 0.001);
    BendTableRow row;
    std::strcpy(row.Column[0], "60");
    // Position 2, counted from 1, puts 60 between 45 and 90 and so keeps the angles ascending.
    ASSERT_EQ(table.Rows.InsertAt(row, 2), 1);
    ASSERT_EQ(table.RowCount(), 4);
    ASSERT_EQ(table.Seek(60), 1) << "kept in angle order";
    // RemoveCurrent takes out the row read last, here 45, which leaves 60 as the first.
    table.ReadRow(1);
    ASSERT_EQ(table.Rows.RemoveCurrent(), 1);
    EXPECT_EQ(table.RowCount(), 3);
    ASSERT_EQ(table.ReadRow(1), 1);
    EXPECT_EQ(table.Angle(), 60);
    // Three rows are left, so position 9 is out of range and refused.
    EXPECT_EQ(table.Rows.InsertAt(row, 9), 0);
}

}  // namespace
