// The helper's four functions as the code builder calls them.
#include "runtime/gcodelexerhelper/GcodeLexerHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Each row is one call, and the near misses matter most: "G10" and "G01" share the address G, but
// 10 is not 1. "M104M00" splits into M 104 and M 0, because a number ends at the next letter, so
// "M00" matches the second word. The failing line and pattern are printed, since the loop hides
// which row broke.
TEST(GcodeLexerHelper, CodeWordsMatchByAddressAndWholeNumber) {
    struct Case {
        const char* line;
        const char* pattern;
        int expected;
    };
    const Case cases[] = {
        {"G01X100.Y200.", "G01", 1},
        {"G1 X100 Y200", "G01", 1},     // leading zero optional
        {"g01 x5", "G01", 1},           // case ignored
        {"G10", "G01", 0},
        {"G100", "G10", 0},
        {"M104M00", "M00", 1},
        {"M104", "M00", 0},
        {"M30", "M30", 1},
        {"M300", "M30", 0},
        {"N10 G92 X1000 Y500", "G92", 1},
        {"(G01 in a comment)", "G01", 0},
        {"X10 ; G01 after a semicolon", "G01", 0},
        {"M111 MT/6.0", "MT/", 1},
        {"M111 MT/6.0", "M111", 1},
        {"", "G01", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsCodeType(c.line, c.pattern), c.expected) << c.line << " / " << c.pattern;
    }
}

// Covers the two recognised expressions and one literal prefix. "()" gives 0 because the comment
// form wants at least one character between the parentheses.
TEST(GcodeLexerHelper, AnchoredPatterns) {
    EXPECT_EQ(IsCodeType("/G01 X10", "^/"), 1);
    EXPECT_EQ(IsCodeType("  /G01 X10", "^/"), 1);
    EXPECT_EQ(IsCodeType("G01 /X10", "^/"), 0);
    EXPECT_EQ(IsCodeType("(PART 12)", "^\\(.+\\)"), 1);
    EXPECT_EQ(IsCodeType("(PART 12) G01", "^\\(.+\\)"), 1);  // anchored at the start only
    EXPECT_EQ(IsCodeType("()", "^\\(.+\\)"), 0);
    EXPECT_EQ(IsCodeType("(unclosed", "^\\(.+\\)"), 0);
    EXPECT_EQ(IsCodeType("G01 (x)", "^\\(.+\\)"), 0);
    EXPECT_EQ(IsCodeType("%123", "^%"), 1);  // any other anchored pattern is a prefix
    EXPECT_EQ(IsCodeType("G01", "^%"), 0);
}

// A word answers to one of the two functions, chosen by whether a point was written: in "X12.5Y3"
// X belongs to ParseDouble and Y to ParseDoubleNoDecimal. "X-" yields a word without a value,
// because a sign alone has no digit. Null arguments are answered 0 as well.
TEST(GcodeLexerHelper, DecimalAndNoDecimalFormsAreExclusive) {
    double v = -1;
    EXPECT_EQ(ParseDouble("X12.5Y3", "X", &v), 1);
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_EQ(ParseDouble("X12.5Y3", "Y", &v), 0);
    EXPECT_EQ(ParseDoubleNoDecimal("X12.5Y3", "Y", &v), 1);
    EXPECT_DOUBLE_EQ(v, 3);
    EXPECT_EQ(ParseDoubleNoDecimal("X12.5Y3", "X", &v), 0);
    EXPECT_EQ(ParseDouble("X25.", "X", &v), 1);
    EXPECT_DOUBLE_EQ(v, 25);
    EXPECT_EQ(ParseDouble("X.5", "X", &v), 1);
    EXPECT_DOUBLE_EQ(v, 0.5);
    EXPECT_EQ(ParseDouble("X-.5", "X", &v), 1);
    EXPECT_DOUBLE_EQ(v, -0.5);
    EXPECT_EQ(ParseDoubleNoDecimal("X-0012345", "X", &v), 1);
    EXPECT_DOUBLE_EQ(v, -12345);
    EXPECT_EQ(ParseDoubleNoDecimal("X +40", "X", &v), 1);  // blank before the number
    EXPECT_DOUBLE_EQ(v, 40);
    EXPECT_EQ(ParseDouble("M111MT/6.0", "MT/", &v), 1);
    EXPECT_DOUBLE_EQ(v, 6.0);
    EXPECT_EQ(ParseDouble("X", "X", &v), 0);
    EXPECT_EQ(ParseDouble("X-", "X", &v), 0);
    EXPECT_EQ(ParseDouble("Y1.", "X", &v), 0);
    EXPECT_EQ(ParseDouble("X1.", "X", nullptr), 0);
    EXPECT_EQ(ParseDouble(nullptr, "X", &v), 0);
}

// Repeated addresses resolve to the leftmost word, so "X1. X2." gives 1.
TEST(GcodeLexerHelper, FirstWordOfAnAddressCounts) {
    double v = 0;
    EXPECT_EQ(ParseDouble("X1. X2.", "X", &v), 1);
    EXPECT_DOUBLE_EQ(v, 1);
    std::int32_t m = 0;
    EXPECT_EQ(ParseLong("M104 M00", "M", &m), 1);
    EXPECT_EQ(m, 104);
    // MT/ is an address of its own, not an M word.
    EXPECT_EQ(ParseLong("MT/6. M111", "M", &m), 1);
    EXPECT_EQ(m, 111);
}

// The fraction is cut toward zero, so -3.9 reads -3 and not -4. 99999999999 does not fit in 32
// bits and counts as not found.
TEST(GcodeLexerHelper, LongReadsWholePartAndRefusesOverflow) {
    std::int32_t v = 0;
    EXPECT_EQ(ParseLong("T205", "T", &v), 1);
    EXPECT_EQ(v, 205);
    EXPECT_EQ(ParseLong("K-3.9", "K", &v), 1);
    EXPECT_EQ(v, -3);
    EXPECT_EQ(ParseLong("P99999999999", "P", &v), 0);
    EXPECT_EQ(ParseLong("T", "T", &v), 0);
}

// "G01 X1.5" is 8 characters, so the padding brings the first line to exactly 65536, the longest
// accepted; one more character makes 65537.
TEST(GcodeLexerHelper, OverlongLineHasNoWords) {
    const std::string limit = "G01 X1.5" + std::string(65536 - 8, ' ');
    const std::string longer = limit + "5";
    EXPECT_EQ(IsCodeType(limit.c_str(), "G01"), 1);
    EXPECT_EQ(IsCodeType(longer.c_str(), "G01"), 0);
    double v = 0;
    EXPECT_EQ(ParseDouble(longer.c_str(), "X", &v), 0);
    EXPECT_EQ(ParseDouble("X2.5", "X", &v), 1) << "the next line is read again";
    EXPECT_EQ(v, 2.5);
}

TEST(GcodeLexerHelper, CacheFollowsTheLineText) {
    // Two lines asked in turn from one buffer: the answer follows the text,
    // not the buffer address.
    char buf[32] = "X1.";
    double v = 0;
    EXPECT_EQ(ParseDouble(buf, "X", &v), 1);
    EXPECT_DOUBLE_EQ(v, 1);
    // Address and length of the buffer stay the same here; a cache that compared only those would
    // still answer 1.
    buf[1] = '7';
    EXPECT_EQ(ParseDouble(buf, "X", &v), 1);
    EXPECT_DOUBLE_EQ(v, 7);
}

}  // namespace
