// CString members as the suite's code calls them.
#include "platform/core/CString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// Walks through the CString members callers depend on, mostly by exact results: formatting,
// searching, cutting, editing in place, comparing, raw buffer access and splitting. The shared
// theme is tolerance of odd arguments: positions and counts that are negative or past the end are
// clamped or give an empty string, and a failed search is -1. Several editing calls return the new
// length or the number of replacements, so their results are checked together with the text.
TEST(CString, FormatAndLength) {
    CString s;
    s.Format("%s #%d: %.3f", "Plianta Error", 12, 1.5);
    EXPECT_EQ(s, "Plianta Error #12: 1.500");
    EXPECT_EQ(s.GetLength(), 24);
    // The argument points into s itself, so the new text must be complete before the old contents
    // are overwritten or freed.
    s.Format("%s|%s", static_cast<const char*>(s), "x");  // own contents as an argument
    EXPECT_EQ(s, "Plianta Error #12: 1.500|x");
    s.AppendFormat("%03d", 7);
    EXPECT_TRUE(s.str().ends_with("|x007"));
    CString big;
    big.Format("%s", std::string(1000, 'a').c_str());
    EXPECT_EQ(big.GetLength(), 1000);
    EXPECT_TRUE(CString().IsEmpty());
}

TEST(CString, SearchAndExtractTable) {
    const CString s("C:\\KORVEN3D\\part.prt");
    EXPECT_EQ(s.Find('\\'), 2);
    // The search starts at index 3, past the backslash at 2, so it finds the next one at 11. A
    // start beyond the end is simply a miss.
    EXPECT_EQ(s.Find('\\', 3), 11);
    EXPECT_EQ(s.Find('\\', 100), -1);
    EXPECT_EQ(s.Find("part"), 12);
    EXPECT_EQ(s.Find("nope"), -1);
    EXPECT_EQ(s.ReverseFind('.'), 16);
    EXPECT_EQ(s.ReverseFind('#'), -1);
    EXPECT_EQ(s.FindOneOf(".\\"), 2);

    struct Case {
        CString got;
        const char* want;
    };
    // A negative start counts as 0 without shortening the count, so Mid(-5, 2) is "C:". A count
    // that runs too far stops at the end, so Mid(18, 100) is "rt".
    const Case cases[] = {
        {s.Left(2), "C:"},
        {s.Right(3), "prt"},
        {s.Mid(12), "part.prt"},
        {s.Mid(12, 4), "part"},
        {s.Mid(100), ""},
        {s.Mid(-5, 2), "C:"},
        {s.Mid(18, 100), "rt"},
        {s.Left(-1), ""},
        {s.Right(100), "C:\\KORVEN3D\\part.prt"},
        // A Find miss (-1) used as a count gives an empty string, not a crash.
        {s.Left(s.Find('#')), ""},
        {s.Mid(s.ReverseFind('\\') + 1), "part.prt"},
        {CString("123abc").SpanIncluding("0123456789"), "123"},
        {CString("key=value").SpanExcluding("="), "key"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CString, ChangesInPlace) {
    CString s("  Mixed Case\t\r\n");
    s.TrimRight();
    EXPECT_EQ(s, "  Mixed Case");
    s.TrimLeft();
    EXPECT_EQ(s, "Mixed Case");
    s.MakeUpper();
    EXPECT_EQ(s, "MIXED CASE");
    s.MakeLower();
    EXPECT_EQ(s, "mixed case");
    EXPECT_EQ(s.Replace('e', 'E'), 2);
    EXPECT_EQ(s, "mixEd casE");
    EXPECT_EQ(s.Replace("E", "<e>"), 2);
    EXPECT_EQ(s, "mix<e>d cas<e>");
    // An empty search text matches nothing; treated as a match at every position it would never
    // let the replacement finish.
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Replace("<e>", ""), 2);
    EXPECT_EQ(s.Remove(' '), 1);
    EXPECT_EQ(s, "mixdcas");
    EXPECT_EQ(s.Insert(0, '['), 8);
    // Position 100 is clamped to the end, so the bracket is appended and the new length is 9.
    EXPECT_EQ(s.Insert(100, "]"), 9);
    EXPECT_EQ(s, "[mixdcas]");
    EXPECT_EQ(s.Delete(1, 3), 6);
    EXPECT_EQ(s, "[dcas]");
    CString z("00120.500");
    // Trimming works from the ends only: "00120.500" becomes "120.500" and then "120.5", and the
    // zero inside 120 stays.
    z.TrimLeft('0');
    z.TrimRight("0");
    EXPECT_EQ(z, "120.5");
    EXPECT_EQ(CString("abc").MakeReverse(), "cba");
}

TEST(CString, Comparisons) {
    const CString a("Window"), b("WINDOW");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.CompareNoCase(b), 0);
    // Case is ignored, and "w" sorts before "z" in the last place, giving exactly -1.
    EXPECT_EQ(a.CompareNoCase("windoz"), -1);
    EXPECT_LT(a.Compare("Windows"), 0);
    EXPECT_GT(a.Compare("Win"), 0);
    EXPECT_TRUE(a == "Window");
    EXPECT_TRUE("Window" == a);
    // Ordering is by character code, where upper case comes first: "I" is below "i".
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a <= "Window");
    const CString joined = "[" + a + ']' + CString("x") + "y";
    EXPECT_EQ(joined, "[Window]xy");
    std::map<CString, int> m{{a, 1}, {b, 2}};
    EXPECT_EQ(m.size(), 2u);
    EXPECT_STREQ(static_cast<const char*>(a), "Window");
}

TEST(CString, BufferAccess) {
    CString s("ab");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "filled in");
    // Without an argument the length is found again from the terminating zero, so the buffer must
    // hold one by then.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "filled in");
    p = s.GetBuffer(0);
    p[3] = '\0';
    s.ReleaseBuffer();
    EXPECT_EQ(s, "fil");
    p = s.GetBufferSetLength(5);
    std::memcpy(p, "12345", 5);
    // The memcpy wrote no terminator, so the length has to be passed; 2 keeps "12" and drops the
    // rest.
    s.ReleaseBuffer(2);
    EXPECT_EQ(s, "12");
}

TEST(CString, Tokenize) {
    const CString s(";;a;bc;;d;");
    int pos = 0;
    std::vector<std::string> tokens;
    // The loop tests pos and not the token. It turns -1 on the call after the last token, so "d"
    // is still collected, and runs of separators yield no empty tokens.
    for (CString t = s.Tokenize(";", pos); pos != -1; t = s.Tokenize(";", pos)) tokens.push_back(t.str());
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "bc", "d"}));
}

}  // namespace
