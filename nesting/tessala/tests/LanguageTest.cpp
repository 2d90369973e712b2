// lang.tbl lookups and the printing of lengths in the four unit types.
#include "nesting/tessala/engine/Language.h"

#include "nesting/tessala/tests/EngineTestSupport.h"
#include "nesting/tessala/tests/TestSupport.h"

using namespace tsl;

namespace {

// Expected strings are compared whole, so padding, quote marks and the number of decimals all
// count. Units 0 and 1 read d as a number of decimals, while unit 2 reads it as the denominator of
// the inch fraction.
TEST(FormatLength, Cases) {
    struct Case {
        double length;
        int32_t unit;
        int32_t d;
        const char* text;
    };
    // In units 2 and 3, 40.5 splits into 3 * 12 + 4.5, hence 3 feet. With d = 16 the half inch is
    // 8/16 and prints reduced as 1/2. The 0.01 of 40.01 is 0.16 sixteenths, which rounds to none,
    // so the fraction is dropped altogether.
    const Case cases[] = {
        {1250, 0, 4, "1250.0000"},
        {40.5, 1, 4, "40.5000\""},
        {40.5, 3, 4, "3' 4.5000\""},
        {40.5, 2, 16, "3' 4-1/2\""},
        {40.01, 2, 16, "3' 4\""},
        {47.99, 2, 16, "4' 0\""},  // the fraction rounds to a whole inch and carries into the feet
        {12.25, 2, 8, "1' 0-1/4\""},
        {5.0313, 2, 16, "0' 5-1/16\""},
        {1234567890.5, 0, 4, "1234567890.500"},  // cut to 14 characters
        {7.0, 2, 0, "0' 7\""},                  // no denominator: whole inches
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatLengthAs(c.length, c.unit, c.d), c.text);
    }
}

// Points the engine's system directory at a temporary job, so the lang.tbl and quill.ini it reads
// are the ones in that job and a test can rewrite or remove them.
class LanguageTable : public tsltest::CleanEngine {
protected:
    void SetUp() override {
        CleanEngine::SetUp();
        Engine().systemDirectory = job.SysText();
    }
    void UseTable(const std::string& text) { tsltest::WriteFile(job.Sys() / "lang.tbl", text); }
    tsltest::TempJob job;
};

TEST_F(LanguageTable, LookupsByNumberAndByText) {
    // An @ line opens a language, an & line a group inside it, and the entries follow as number
    // and quoted text. The blanks after @ENGLISH and the lower-case names in the lookups below
    // must not prevent a match.
    UseTable(
        "@GERMAN\n&ERR_MSG\n3 \"Modul : \"\n"
        "@ENGLISH  \n&UNITS\n1 \"other group\"\n&ERR_MSG\n3 \"first\"\n3 \"Module : \"\n2 \"Job : \"\n"
        "@OLD_ENGLISH\n&UNIT_TYPE\n1 \"inch\"\n");
    std::string text = "unchanged";
    EXPECT_TRUE(LanguageText("english", "err_msg", 3, text));
    EXPECT_EQ(text, "Module : ") << "the later of two entries wins";
    // A lookup that fails returns false and leaves the caller's text as it was.
    EXPECT_FALSE(LanguageText("ENGLISH", "ERR_MSG", 9, text));
    EXPECT_EQ(text, "Module : ");
    EXPECT_FALSE(LanguageText("FRENCH", "ERR_MSG", 3, text));
    // A group of another language earlier in the file is not seen.
    EXPECT_TRUE(LanguageText("GERMAN", "ERR_MSG", 3, text));
    EXPECT_EQ(text, "Modul : ");

    int32_t number = 77;
    // The reverse lookup goes from text to number. Here "INCH\n" finds "inch", so neither case nor
    // the trailing newline counts.
    EXPECT_TRUE(LanguageNumber("OLD_ENGLISH", "UNIT_TYPE", "INCH\n", number));
    EXPECT_EQ(number, 1);
    // The table has no OLD_GERMAN, yet the answer is the 1 listed under OLD_ENGLISH. GERMAN gets
    // no such help and returns the first argument, as does a text that is not listed (FOOT gives
    // 5).
    EXPECT_EQ(LanguageNumberOld(0, "OLD_GERMAN", "UNIT_TYPE", "INCH"), 1);
    EXPECT_EQ(LanguageNumberOld(0, "GERMAN", "UNIT_TYPE", "INCH"), 0);
    EXPECT_EQ(LanguageNumberOld(5, "OLD_ENGLISH", "UNIT_TYPE", "FOOT"), 5);
}

TEST_F(LanguageTable, MissingTableIsFatal141) {
    std::filesystem::remove(job.Sys() / "lang.tbl");
    std::string text;
    EXPECT_EQ(tsltest::ErrorOf([&] { LanguageText("ENGLISH", "ERR_MSG", 3, text); }), 141);
}

TEST_F(LanguageTable, ShippedTableHasTheLogLabels) {
    for (int32_t n : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}) {
        std::string text;
        EXPECT_TRUE(LanguageText("ENGLISH", "ERR_MSG", n, text)) << n;
    }
    // The first argument, 0, would come back if the label were missing, so 2 proves a real match.
    // It is also the unit that FormatLengthAs prints as feet, inches and a fraction.
    EXPECT_EQ(LanguageNumberOld(0, "ENGLISH", "UNIT_TYPE", "FEET-INCH-FRACTION"), 2);
}

TEST_F(LanguageTable, SummaryDecimals) {
    struct Case {
        int32_t unit, d, expected;
    };
    // For unit 2 the result is the number of decimals that write 1/d exactly: 1/16 = 0.0625 needs
    // 4 and 1/8 = 0.125 needs 3. A denominator of 1 or 3 gives 0. The other units return d itself.
    for (const Case c : {Case{2, 16, 4}, Case{2, 8, 3}, Case{2, 1, 0}, Case{2, 3, 0}, Case{0, 3, 3},
                         Case{1, 2, 2}}) {
        Engine().unitType = c.unit;
        Engine().decimals = c.d;
        Engine().summaryDecimals = 0;
        EXPECT_EQ(SummaryDecimals(), c.expected) << c.unit << " " << c.d;
    }
}

TEST_F(LanguageTable, LanguageOfQuillIni) {
    // The bracketed line also names a language but must not be taken for the setting; the plain
    // line counts although its key is in lower case.
    tsltest::WriteFile(job.Sys() / "quill.ini", "[LANGUAGE = FRENCH]\nlanguage = GERMAN\nCOLOUR = RED\n");
    ReadLanguageSetting();
    EXPECT_EQ(Engine().language, "GERMAN");
    std::filesystem::remove(job.Sys() / "quill.ini");
    EXPECT_EQ(tsltest::ErrorOf([] { ReadLanguageSetting(); }), 141);
}

}  // namespace
