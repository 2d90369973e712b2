/*
 * Exercises the line reader Impfile, the parser Imparse that draws its text from it, and the small
 * tables for layers, units, levels and errors. The file tests write their input to the temporary
 * folder, open it with Impfile and, for parsing, hand the reader's address to Imparse::Init, so
 * the reader has to outlive the parser's use of it. LinesOf is a second, simple implementation of
 * the line rules, against which the buffered reader is compared. The last reported error is state
 * shared between tests, so a test calls ResetImpErrors before it relies on that state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exchange/cadreader/readers/ImpError.h"
#include "exchange/cadreader/readers/Imparse.h"
#include "exchange/cadreader/readers/ImpXLayl.h"
#include "exchange/cadreader/readers/Impfile.h"
#include "exchange/cadreader/readers/LevelMap.h"
#include "exchange/cadreader/readers/UnitConv.h"

using namespace cadreader;

namespace {

// The temporary stream is destroyed at the end of its statement, so the bytes are flushed and the
// file closed before a test opens it. Binary mode keeps "\r\n" and zero bytes as given. A second
// call with the same name overwrites the file.
std::string WriteFile(const std::string& name, const std::string& body) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << body;
    return path;
}

TEST(ImpfileTest, LinesPositionsAndSeekAlsoWithCrlf) {
    for (const char* eol : {"\n", "\r\n"}) {
        const std::string e = eol;
        const std::string path = WriteFile("lines.txt", "abc" + e + "0" + e + "LINE" + e);
        Impfile f;
        ASSERT_TRUE(f.Open(path.c_str()));
        EXPECT_EQ(f.ReadLine(), 3);
        EXPECT_STREQ(f.Line(), "abc");
        const long second = f.Position();
        // The position counts the line end too: 4 after "abc\n", 5 after "abc\r\n".
        EXPECT_EQ(second, long(3 + e.size()));
        EXPECT_EQ(f.ReadLine(), 1);
        EXPECT_EQ(f.ReadLine(), 4);
        EXPECT_STREQ(f.Line(), "LINE");
        f.Seek(second);
        EXPECT_EQ(f.ReadLine(), 1);
        EXPECT_STREQ(f.Line(), "0");
        f.ReadLine();
        EXPECT_EQ(f.ReadLine(), 0);
        EXPECT_EQ(f.Status(), Impfile::kEndOfFile);
    }
    Impfile missing;
    EXPECT_FALSE(missing.Open("/nonexistent/x.dxf"));
    EXPECT_EQ(missing.Status(), Impfile::kNotOpened);
}

// The lines a byte-at-a-time reader gives: at most max-1 bytes a line (the
// rest goes on as the next line), the line end consumed, the text cut at the
// first carriage return or zero byte, lines shorter than min skipped.
struct ExpectedLine {
    std::string text;
    // Offset of the first byte after this line and its line end, which is where the next read
    // starts.
    long endPosition;
};
// A line that fills the maximum exactly leaves its line end for the next round. With maxLength 3,
// "ab\n" gives "ab" ending at 2 and then an empty line ending at 3.
std::vector<ExpectedLine> LinesOf(const std::string& bytes, int minLength, int maxLength) {
    std::vector<ExpectedLine> lines;
    if (maxLength < 2) return lines;  // no room for a byte: the end at once
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::string raw;
        while (at < bytes.size() && raw.size() < static_cast<std::size_t>(maxLength - 1)) {
            const char c = bytes[at++];
            if (c == '\n') break;
            raw += c;
        }
        // Without a carriage return, find gives npos and the strlen decides, which stops at a zero
        // byte or the end. The cut shortens only the text; the end position still counts the bytes
        // cut off.
        const std::string text = raw.substr(0, std::min(raw.find('\r'), std::strlen(raw.c_str())));
        if (static_cast<int>(text.size()) >= minLength) lines.push_back({text, static_cast<long>(at)});
    }
    return lines;
}

TEST(ImpfileTest, LinesAcrossTheReadAheadMatchAByteAtATimeReading) {
    // Well past the read-ahead, with CRLF ends, zero bytes, lines longer than
    // the maximum, empty lines and no end on the last line.
    std::string bytes;
    std::uint32_t seed = 77;
    // The fixed seed and the wrapping 32-bit arithmetic give the same bytes on every run, so a
    // failure can be repeated. The upper 16 bits are used.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    while (bytes.size() < 300000) {
        // About one line in five may reach 399 bytes, past the 299 that a maximum of 300 allows;
        // the others stay below 90, on both sides of the minimum of 80 used below.
        const std::size_t length = next() % 5 == 0 ? next() % 400 : next() % 90;
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned k = next() % 200;
            bytes += k == 0 ? '\0' : k == 1 ? '\r' : static_cast<char>('A' + k % 26);
        }
        bytes += next() % 3 == 0 ? "\r\n" : "\n";
    }
    bytes += "last line without an end";
    const std::string path = WriteFile("readahead.txt", bytes);
    // {80, 82} skips short lines, {1, 2} yields one byte at a time without the empty lines, and
    // {0, 1} has no room for a byte, so it expects the end at once.
    for (const auto& [minLength, maxLength] : {std::pair{0, 300}, {80, 82}, {0, 100}, {1, 2}, {0, 1}}) {
        SCOPED_TRACE("lengths " + std::to_string(minLength) + ".." + std::to_string(maxLength));
        Impfile f;
        ASSERT_TRUE(f.Open(path.c_str()));
        f.SetLineLengths(minLength, maxLength);
        // The lengths are read back from the reader, so the expected lines follow the values it
        // really holds.
        const std::vector<ExpectedLine> want = LinesOf(bytes, f.MinLength(), f.MaxLength());
        std::size_t got = 0;
        // ReadLine gives 0 both for an empty line and at the end of the file; only the status
        // tells them apart.
        while (f.ReadLine() > 0 || f.Status() == Impfile::kGood) {
            ASSERT_LT(got, want.size());
            ASSERT_EQ(std::string(f.Line()), want[got].text) << "line " << got;
            ASSERT_EQ(f.Position(), want[got].endPosition) << "line " << got;
            ++got;
        }
        EXPECT_EQ(got, want.size());
        EXPECT_EQ(f.Status(), Impfile::kEndOfFile);
    }

    // Going back and forth: to the start, into the read-ahead, past it and
    // behind it; then raw bytes from where the lines stopped.
    const std::vector<ExpectedLine> lines = LinesOf(bytes, 0, 300);
    // SetLineLengths is not called here, so the comparison with lines made for 0 and 300 also
    // relies on the reader's initial lengths.
    Impfile f;
    ASSERT_TRUE(f.Open(path.c_str()));
    for (std::size_t i = 0; i < 10; ++i) f.ReadLine();
    for (const std::size_t to : {std::size_t{0}, std::size_t{3}, lines.size() - 2, std::size_t{1500}, std::size_t{40}}) {
        // With a minimum of 0 no line is skipped, so the end of the line before is exactly the
        // start of this one.
        const long start = to == 0 ? 0 : lines[to - 1].endPosition;
        f.Seek(start);
        ASSERT_EQ(f.Position(), start);
        f.ReadLine();
        ASSERT_EQ(f.Status(), Impfile::kGood);
        EXPECT_EQ(std::string(f.Line()), lines[to].text) << "after a seek to line " << to;
        EXPECT_EQ(f.Position(), lines[to].endPosition);
    }
    // Filled in 14 pieces of 7000 bytes and one of 2000; the next request is for 0 bytes, and its
    // result of 0 ends the loop.
    std::string raw(100000, '\0');
    std::size_t have = 0;
    while (const std::size_t n = f.ReadRaw(raw.data() + have, std::min<std::size_t>(7000, raw.size() - have))) have += n;
    const std::size_t from = static_cast<std::size_t>(lines[40].endPosition);
    EXPECT_EQ(raw.substr(0, have), bytes.substr(from, 100000));
    EXPECT_EQ(f.Position(), static_cast<long>(from + have));
}

TEST(ImpfileTest, ShortLinesSkippedAndRecordsByNumber) {
    const std::string path =
        WriteFile("rec.igs", std::string(79, 'x') + "\n" + std::string(80, 'A') + "\n" + std::string(80, 'B') + "\n");
    Impfile f;
    ASSERT_TRUE(f.Open(path.c_str()));
    // The minimum of 80 drops the line of 79 bytes. The maximum of 82 allows 81 bytes, so a line
    // of 80 is read together with its line end.
    f.SetLineLengths(80, 82);
    EXPECT_EQ(f.ReadLine(), 80);
    EXPECT_EQ(f.Line()[0], 'A');
    // Records count from 1 and leave out the skipped line, so record 2 is the B line. SeekRecord
    // also loads the line; no ReadLine is needed.
    f.SeekRecord(2);
    EXPECT_EQ(f.Line()[0], 'B');
    f.SeekRecord(1);
    EXPECT_EQ(f.Line()[0], 'A');
    f.SeekRecord(3);
    EXPECT_EQ(f.Status(), Impfile::kRecordNotFound);
}

TEST(ImparseTest, TokensNumbersAndHollerith) {
    const std::string path = WriteFile("p.igs", "110,1.5D3,70000,,3HA,B,-2;\n");
    Impfile f;
    ASSERT_TRUE(f.Open(path.c_str()));
    f.ReadLine();
    Imparse p;
    p.Init(&f, ',', ';', 72);
    EXPECT_EQ(p.Integer(), 110);
    // The exponent letter D is read like E: 1.5 times 10 to the 3rd.
    EXPECT_DOUBLE_EQ(p.Real(), 1500.0);
    // 70000 is more than Integer accepts, which shows as a value of 0 with kRange. The token is
    // still used up, so the next call meets the empty parameter.
    EXPECT_EQ(p.Integer(), 0);
    EXPECT_EQ(p.Status(), Imparse::kRange);
    p.NextToken();
    EXPECT_EQ(p.Status(), Imparse::kEmpty);
    // The count before the H takes three characters, so the comma inside "A,B" is text and not a
    // separator. The caller owns the returned string.
    std::unique_ptr<std::string> h(p.HollerithText());
    ASSERT_TRUE(h);
    EXPECT_EQ(*h, "A,B");
    EXPECT_EQ(p.SmallInteger(), -2);
    // Blank fixed columns give 0 and leave the status alone.
    p.SetStatus(Imparse::kGood);
    // The line has 26 characters, so columns 40 to 47 lie past its end.
    EXPECT_EQ(p.FixedInteger(40, 47), 0);
    EXPECT_EQ(p.Status(), Imparse::kGood);
    // Both column numbers are inclusive, and columns are read from the whole line, however far the
    // tokens have got.
    EXPECT_EQ(p.FixedInteger(0, 2), 110);
}

TEST(ImparseTest, CadlWordsQuotesAndLists) {
    const std::string path = WriteFile("c.cdl", "  LINE  P1[3]{ ,\n\t`two\nlines` \"q\" [a][5] [12] x [9]\n");
    Impfile f;
    ASSERT_TRUE(f.Open(path.c_str()));
    f.ReadLine();
    Imparse p;
    p.Init(&f, ',', '\n', 256);
    EXPECT_EQ(p.Word(), "LINE");
    EXPECT_EQ(p.Word(), "P1");
    EXPECT_EQ(p.BracketInteger(), 3);  // the "[" stayed for it; on to the "{"
    EXPECT_EQ(p.Word(), "0");          // an empty parameter
    // The closing quote is on the next line, so the parser fetches that line from the reader
    // itself and keeps the line break in the text.
    EXPECT_EQ(p.QuotedText(), "two\nlines");
    EXPECT_EQ(p.QuotedText(), "q");
    // The number in the second group is the count.
    EXPECT_EQ(p.ListCount(), 5);
    ResetImpErrors();
    EXPECT_EQ(p.ListCount(), 1);  // "[12]" holds one item and no second group
    EXPECT_FALSE(LastImpError().failed);
    EXPECT_EQ(p.Word(), "x");
    EXPECT_EQ(p.QuotedText(), "");  // "[" is no quote: a parse error, reading goes on
    EXPECT_TRUE(LastImpError().failed);
    EXPECT_EQ(LastImpError().code, 2);

    // A list of several items counts 1; its items are read after it.
    const std::string two = WriteFile("d.cdl", "[a,b][7]\n");
    Impfile g;
    ASSERT_TRUE(g.Open(two.c_str()));
    g.ReadLine();
    Imparse q;
    q.Init(&g, ',', '\n', 256);
    EXPECT_EQ(q.ListCount(), 1);
}

TEST(ImparseTest, DxfLineValues) {
    const std::string path = WriteFile("g.dxf", "  0\r\nLINE\r\n 10\r\n2.5\r\n");
    Impfile f;
    ASSERT_TRUE(f.Open(path.c_str()));
    Imparse p;
    p.Init(&f, '\0', '\0', 0);
    // Each Line call fetches its own line, so no ReadLine comes first, and group codes and values
    // have to be asked for in file order.
    EXPECT_EQ(p.LineInteger(), 0);
    EXPECT_EQ(p.LineText(), "LINE");
    EXPECT_EQ(p.LineInteger(), 10);
    EXPECT_DOUBLE_EQ(p.LineReal(), 2.5);
}

TEST(ReaderValuesTest, LayerNamesGetIndicesWithCase) {
    ImpXLayl t;
    EXPECT_EQ(t.LayerIndex("A"), 1);
    EXPECT_EQ(t.LayerIndex("a"), 2);  // another layer
    EXPECT_EQ(t.LayerIndex("A"), 1);
    EXPECT_EQ(t.LayerIndex(""), 3);
    const std::string longName(150, 'x');
    // Names that agree in their first 99 characters share an index.
    EXPECT_EQ(t.LayerIndex(longName.c_str()), 4);
    EXPECT_EQ(t.LayerIndex(std::string(99, 'x').c_str()), 4);  // the same after the cut
    EXPECT_EQ(t.Count(), 4);
}

TEST(ReaderValuesTest, UnitsLevelsAndErrors) {
    // Going from 0 to 1 multiplies by 25.4 and from 4 to 8 by 100; with the code 99 the value
    // comes back unchanged.
    EXPECT_FLOAT_EQ(UnitConv(0, 1).Convert(2.0f), 50.8f);
    EXPECT_FLOAT_EQ(UnitConv(4, 8).Convert(1.0f), 100.0f);
    EXPECT_FLOAT_EQ(UnitConv(99, 1).Convert(3.0f), 3.0f);

    // With a limit of 2, key 7 gets 1 and key 9 gets 2; key 4 is one too many and shares the last
    // index, yet Count goes on to 3.
    LevelMap m(2);
    const int keys[] = {7, 9, 4, 9};
    const int want[] = {1, 2, 2, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.IndexOf(keys[i]), want[i]);
    EXPECT_EQ(m.Count(), 3);

    // Codes 0 and 99 fall back to the id of code 3.
    const int ids[][2] = {{1, 1842}, {2, 1843}, {3, 1847}, {4, 1844}, {7, 1848}, {12, 1853}, {0, 1847}, {99, 1847}};
    for (const auto& c : ids) EXPECT_EQ(ImpError::StringId(c[0]), c[1]);

    ResetImpErrors();
    // Of the three reports below, only the nonzero code reported with true sets failed, and the
    // count ends at 2.
    ImpError("Imparse", 0).Report(true);
    EXPECT_FALSE(LastImpError().failed);
    ImpError("BAD_ARC", 12).Report(false);
    EXPECT_FALSE(LastImpError().failed);
    ImpError("Imparse", 2).Report(true);
    EXPECT_TRUE(LastImpError().failed);
    EXPECT_EQ(LastImpError().module, "Imparse");
    EXPECT_EQ(LastImpError().reports, 2);
    // The text is an array the caller must delete[], and it is an empty string, not null, when
    // there is no text.
    char* t = ImpError("Impfile", 1).Text();
    EXPECT_STREQ(t, "");  // no program texts registered here
    delete[] t;
}

}  // namespace
