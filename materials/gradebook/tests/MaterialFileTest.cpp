// The material file reader: groups, keys, V-width columns and entry rows,
// in the table order the lookups' tie-breaks rely on.
#include <gtest/gtest.h>

#include <string>

#include "materials/gradebook/Material.h"
#include "materials/gradebook/tests/Fixture.h"

namespace {

using gbtest::Fel;

// Feeds material file text to Material::ParseBytes and checks the table that comes out. Blocks and
// their rows stand in reverse file order, V-widths in file order; column 0 of a row is the angle,
// column 1 the thickness, and the values per V-width start at column 2. Most tests go through this
// helper, which expects the answer 1 even for empty or broken text, so a bad file shows as an
// empty table and not as an error.
Material Read(const std::string& text) {
    Material m;
    EXPECT_EQ(m.ParseBytes(text.data(), text.size()), 1);
    return m;
}

TEST(MaterialFile, HeaderAndEmptyTable) {
    const Material m = Read(Fel("AL-1", "15.0002", {}, {}));
    EXPECT_EQ(m.TypeTag(), "MATERIAL_V1.0");
    EXPECT_EQ(m.MaterialType(), "\"AL-1\"");  // the quotes are kept
    EXPECT_DOUBLE_EQ(m.TensileStrength(), 15.0002);
    EXPECT_EQ(m.BlockCount(), 0);
    EXPECT_EQ(m.VWidthCount(), 0);
}

TEST(MaterialFile, RowsInReverseFileOrderWithMissingValues) {
    std::string text = Fel("CRS-1", "32", {8, 10, 12},
                           {"90 1.0 1.5 1.6 1.7", "90 2.0 3.2 \"\" NONE", "", "120 1.0 0.8 0.9 1.0", "", "60", ""});
    // The text has its blocks in the order 90, 120, 60. Read from the end, 60 has no values and is
    // dropped, 120 becomes block 0 and 90 block 1.
    const Material m = Read(text);
    ASSERT_EQ(m.BlockCount(), 2);  // the angle-only row makes no block
    EXPECT_EQ(m.BlockAngle(0), 120);
    EXPECT_EQ(m.BlockAngle(1), 90);
    ASSERT_EQ(m.RowCount(1), 2);
    EXPECT_EQ(m.Value(1, 0, 1), 2.0);  // the last 90 row of the file comes first
    EXPECT_EQ(m.Value(1, 0, 2), 3.2);
    EXPECT_EQ(m.Value(1, 0, 3), 0.0);  // ""
    EXPECT_EQ(m.Value(1, 0, 4), 0.0);  // NONE
    EXPECT_EQ(m.Value(1, 1, 4), 1.7);
    ASSERT_EQ(m.VWidthCount(), 3);
    EXPECT_EQ(m.VWidth(2), 12);
}

TEST(MaterialFile, TextVariantsReadTheSame) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string base = Fel("SS-1", "60", {8}, {"90 1.0 1.6", ""});
    std::string lf = base;
    // Takes the carriage return out of every line end, one per pass, until no pair is left.
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    const Case cases[] = {{"LF line ends", lf},
                          {"whole-number strength", Fel("SS-1", "60.0000", {8}, {"90 1.0 1.6", ""})},
                          {"text after DEFINE", base + "\r\n(ENTRIES ( (45 1.0 9.9) ))"}};
    for (const Case& c : cases) {
        const Material m = Read(c.text);
        EXPECT_EQ(m.TensileStrength(), 60.0) << c.what;
        ASSERT_EQ(m.BlockCount(), 1) << c.what;
        EXPECT_EQ(m.Value(0, 0, 2), 1.6) << c.what;
    }
}

TEST(MaterialFile, OddTokens) {
    // A V-width with decimals counts by its whole part; a type with a blank
    // is cut at the blank together with its opening quote.
    std::string text = Fel("AL 5", "15", {}, {});
    // The 11 characters replaced are the word with its two quotes. Of the three columns put in,
    // "NONE" gives no V-width, which leaves two.
    text.replace(text.find("\"THICKNESS\""), 11, "\"THICKNESS\" \"6.5\" \"NONE\" \"7\"");
    const Material m = Read(text);
    EXPECT_EQ(m.MaterialType(), "\"AL");
    ASSERT_EQ(m.VWidthCount(), 2);
    EXPECT_EQ(m.VWidth(0), 6);
    EXPECT_EQ(m.VWidth(1), 7);
}

TEST(MaterialFile, SecondFileAddsToTheTable) {
    Material m;
    const std::string a = Fel("A", "1", {8}, {"90 1.0 1.6", ""});
    const std::string b = Fel("B", "2", {10}, {"45 1.0 3.1", ""});
    m.ParseBytes(a.data(), a.size());
    // The second call clears nothing: angles 90 and 45 make two blocks, V-widths 8 and 10 two
    // columns. The header is that of the last file.
    m.ParseBytes(b.data(), b.size());
    EXPECT_EQ(m.BlockCount(), 2);
    EXPECT_EQ(m.VWidthCount(), 2);
    EXPECT_EQ(m.MaterialType(), "\"B\"");
}

TEST(MaterialFile, CapacitiesAreKept) {
    std::vector<std::string> rows;
    // Angles 1 to 40, then 90 and 91, make 42 different angles; 90 alone has 40 rows, and the last
    // row has 40 numbers behind its angle. Blocks, rows, values and V-widths are thus each pushed
    // to their limit.
    for (int a = 1; a <= 40; ++a) rows.push_back(std::to_string(a) + " 1.0 2.0");
    for (int t = 1; t <= 40; ++t) rows.push_back("90 " + std::to_string(t) + " 2.0");
    std::string wide = "91";
    for (int i = 0; i < 40; ++i) wide += " " + std::to_string(i + 1);
    rows.push_back(wide);
    std::vector<int> vw;
    for (int i = 0; i < 40; ++i) vw.push_back(i + 1);
    const Material m = Read(Fel("X", "1", vw, rows));
    EXPECT_EQ(m.BlockCount(), Material::kMaxBlocks);
    EXPECT_EQ(m.VWidthCount(), Material::kMaxVWidths);
    for (int b = 0; b < m.BlockCount(); ++b) EXPECT_LE(m.RowCount(b), Material::kMaxRows);
    // The 91 row came last in the file, so it is block 0: all 32 of its values kept.
    EXPECT_EQ(m.BlockAngle(0), 91);
    // Column 0 holds the angle 91 and the numbers count up from 1, so column 31, the last one
    // kept, holds 31.
    EXPECT_EQ(m.Value(0, 0, 31), 31);
}

TEST(MaterialFile, StrayParenthesesEndTheRead) {
    // Closings without an opening, openings without a closing, a mix of both, no text at all, and
    // a group cut off after its key.
    for (const std::string& text : {std::string(")))"), std::string("(("), std::string(")a(b)c)"),
                                   std::string(""), std::string("(DEFINE")}) {
        const Material m = Read(text);
        EXPECT_EQ(m.BlockCount(), 0) << text;
    }
}

TEST(MaterialFile, GetKey) {
    Material m;
    char key[64], value[64];
    // The answer is the length of the key, 4 for TYPE. A group with a key but no value, or with
    // blanks alone, answers 0.
    EXPECT_EQ(m.GetKey("(TYPE MATERIAL_V1.0 )", key, value), 4);
    EXPECT_STREQ(value, "MATERIAL_V1.0");
    EXPECT_EQ(m.GetKey("(90)", key, value), 0);
    EXPECT_EQ(m.GetKey("(\n\t  )", key, value), 0);
    const std::string longKey = "(" + std::string(100, 'K') + " " + std::string(100, 'V') + ")";
    // Key and value are each cut to 63 characters, so that the ending null still fits into the
    // callers' 64.
    EXPECT_EQ(m.GetKey(longKey.c_str(), key, value), 63);
    EXPECT_EQ(std::string(value).size(), 63u);
}

}  // namespace
