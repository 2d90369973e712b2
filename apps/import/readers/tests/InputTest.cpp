// The input file and the field parser: line reading (LF and CRLF alike,
// exact seek-back), the line list, and the parser's field readers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "apps/import/readers/Imparse.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/ImpError.h"

// Checks the reading of text input in two layers: Impfile hands out lines from a file on disk, and
// Imparse sits on top of it and splits those lines into fields. Inputs are mostly short strings
// that TempFile writes to disk. The usual order of calls is SetLength, ReadLine, then an Imparse
// on the file, LoadLine, and the field readers. Long generated input is compared with a plain
// in-memory line splitter, and mutated inputs go through the fuzz entry declared here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using namespace imp;

namespace {

// The inputs of one run share a folder, removed when the run ends.
struct TempFolder {
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("impfile-" + std::to_string(::getpid()));
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder() {
        // With an error code, remove_all reports failure through `ec` instead of throwing; an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Returns the path of a new file holding exactly `text`. The folder is built on the first call and
// lives until the process exits, and the counter gives each call its own name, so a test may hold
// several inputs open.
std::string TempFile(const std::string& text) {
    static TempFolder folder;
    static int n = 0;
    const std::string path = (folder.path / std::to_string(++n)).string();
    // Binary mode keeps "\n" and "\r\n" as given, which the position checks rely on. The stream is
    // a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Collects the error codes reported during its lifetime and clears the fatal state at both ends,
// so one case does not see the failure of another. The handler holds this object's address, so the
// destructor replaces it before `codes` is gone.
struct Fatal {
    std::vector<int> codes;
    Fatal() {
        ClearImportFatal();
        SetErrorReporter([this](const char*, int code, const std::string&, bool) { codes.push_back(code); });
    }
    ~Fatal() {
        SetErrorReporter({});
        ClearImportFatal();
    }
};

}  // namespace

TEST(ImpfileTest, LinesPositionsAndRecords) {
    {
        Impfile f(TempFile(""));
        f.SetLength(1, 256);
        f.ReadLine();
        EXPECT_EQ(f.Status(), Impfile::kEndOfFile);
        EXPECT_EQ(f.LineLength(), 0);
        EXPECT_EQ(f.Error(), "");
    }
    {
        Impfile missing("/nonexistent/drawing.dxf");
        // A failed open shows in the status right after construction, before any read.
        EXPECT_EQ(missing.Status(), Impfile::kOpenFailed);
        EXPECT_EQ(missing.Error(), "Failed to access the input file");
    }
    // LF and CRLF: the same lines; positions count the raw bytes, so a seek
    // back to a saved position reads the same line again.
    for (const char* eol : {"\n", "\r\n"}) {
        const std::string e = eol;
        Impfile f(TempFile("  0" + e + "SECTION" + e + "" + e + std::string(400, 'x') + e + "EOF"));
        f.SetLength(1, 256);
        f.ReadLine();
        EXPECT_EQ(f.Line(), "  0");
        // The line end counts toward the position: after "  0" it is 4 with LF and 5 with CRLF.
        EXPECT_EQ(f.Position(), static_cast<long>(3 + e.size()));
        const long mark = f.Position();
        f.ReadLine();
        EXPECT_EQ(f.Line(), "SECTION");
        f.ReadLine();
        EXPECT_EQ(f.Line(), "") << "an empty line is a line";
        f.ReadLine();
        EXPECT_EQ(f.LineLength(), 400) << "lines are read whole";
        f.Seek(mark);
        f.ReadLine();
        EXPECT_EQ(f.Line(), "SECTION");
        f.ReadLine();
        f.ReadLine();
        f.ReadLine();
        EXPECT_EQ(f.Line(), "EOF");
        f.ReadLine();
        EXPECT_EQ(f.Status(), Impfile::kEndOfFile);
    }
    {
        // 80-column records: the short last line is skipped.
        const std::string card(80, 'S');
        Impfile f(TempFile(card + "\n" + card + "\nshort\n"));
        // A card and its line end make 81 characters, within 80 to 82; "short" falls below the
        // minimum, so the third read runs on to the end of the file.
        f.SetLength(80, 82);
        f.ReadLine();
        f.ReadLine();
        EXPECT_EQ(f.Status(), Impfile::kOk);
        f.ReadLine();
        EXPECT_EQ(f.Status(), Impfile::kEndOfFile);
    }
    {
        // Records are cut to the minimum length (80-column cards in IGES).
        Impfile f(TempFile("first\nsecond\nthird\n"));
        f.SetLength(5, 256);
        f.ReadLine();
        // Records count from 1 at the start of the file, so record 1 is still "first" although
        // ReadLine has already passed it.
        f.ReadRecord(1);
        EXPECT_EQ(f.Line(), "first");
        f.ReadRecord(2);
        EXPECT_EQ(f.Line(), "secon");
        f.ReadRecord(3);
        EXPECT_EQ(f.Line(), "third");
        f.ReadRecord(4);
        EXPECT_EQ(f.Status(), Impfile::kListFailure);
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix of the message.
        EXPECT_EQ(f.Error().rfind("The Quillport", 0), 0u);
    }
    {
        Impfile f(TempFile("abc END\nEND here\n"));
        f.SetLength(1, 256);
        // The text must stand at the given column: "abc END" has it at column 4 and is passed
        // over. In the second file nothing else follows, so the search ends in kNotFound.
        f.FindLine(0, "END");
        EXPECT_EQ(f.Line(), "END here");
        Impfile g(TempFile("abc END\n"));
        g.SetLength(1, 256);
        g.FindLine(0, "END");
        EXPECT_EQ(g.Status(), Impfile::kNotFound);
    }
}

namespace {

// The lines a byte-at-a-time reader gives: whole lines up to the line end
// (consumed), one carriage return before it dropped; a line counts its end
// as one character against the minimum length.
struct ExpectedLine {
    std::string text;
    long endPosition;
};
// Splits the whole input in memory, as an independent reference for Impfile. The end position is
// taken before short lines are dropped, so it stays a raw byte offset whatever the minimum length.
std::vector<ExpectedLine> LinesOf(const std::string& bytes, int minLength) {
    std::vector<ExpectedLine> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t nl = bytes.find('\n', at);
        const std::size_t stop = nl == std::string::npos ? bytes.size() : nl;
        std::string text = bytes.substr(at, stop - at);
        const long consumed = static_cast<long>(stop - at) + (nl == std::string::npos ? 0 : 1);
        at = nl == std::string::npos ? bytes.size() : nl + 1;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // Whatever was consumed beyond the text counts as one character, be it LF, CRLF or a final
        // lone carriage return. "abc\r\n" consumes 5 bytes, keeps 3 and counts as 4; an empty line
        // counts as 1, so a minimum of 1 keeps it.
        const long delivered = static_cast<long>(text.size()) + (consumed > static_cast<long>(text.size()) ? 1 : 0);
        if (delivered >= minLength) lines.push_back({text, static_cast<long>(at)});
    }
    return lines;
}

}  // namespace

TEST(ImpfileTest, LinesAcrossTheReadAheadMatchAByteAtATimeReading) {
    // Well past the read-ahead, with CRLF ends, lone carriage returns, zero
    // bytes, lines longer than the read-ahead, empty lines and no end on the
    // last line.
    std::mt19937 rnd(77);
    std::string bytes;
    while (bytes.size() < 400000) {
        // About one line in fifty has 70000 to 70999 characters; of the others, one in five has up
        // to 399 and the rest up to 89.
        const std::size_t length = rnd() % 50 == 0 ? 70000 + rnd() % 1000 : rnd() % 5 == 0 ? rnd() % 400 : rnd() % 90;
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned k = rnd() % 200;
            bytes += k == 0 ? '\0' : k == 1 ? '\r' : static_cast<char>('A' + k % 26);
        }
        bytes += rnd() % 3 == 0 ? "\r\n" : "\n";
    }
    // The last line ends in a carriage return without a line feed; the return is still dropped
    // from the text but counted in the position.
    bytes += "last line without an end\r";
    const std::string path = TempFile(bytes);
    for (const int minLength : {0, 1, 80}) {
        SCOPED_TRACE("minimum " + std::to_string(minLength));
        Impfile f(path);
        f.SetLength(minLength, 300);
        // The reference uses the minimum the file reports, not the one passed in, so both sides
        // filter by the same value.
        const std::vector<ExpectedLine> want = LinesOf(bytes, f.MinLength());
        std::size_t got = 0;
        for (f.ReadLine(); f.Status() == Impfile::kOk; f.ReadLine()) {
            // Stops before `want[got]` could be read out of range if the file gives too many
            // lines; the count after the loop catches too few.
            ASSERT_LT(got, want.size());
            ASSERT_EQ(f.Line(), want[got].text) << "line " << got;
            ASSERT_EQ(f.Position(), want[got].endPosition) << "line " << got;
            ++got;
        }
        EXPECT_EQ(got, want.size());
        EXPECT_EQ(f.Status(), Impfile::kEndOfFile);
    }

    // Going back and forth: to the start, into the read-ahead, past it,
    // behind it, and back from the end of the file.
    const std::vector<ExpectedLine> lines = LinesOf(bytes, 1);
    Impfile f(path);
    f.SetLength(1, 300);
    ASSERT_GT(lines.size(), 100u);
    for (int i = 0; i < 10; ++i) f.ReadLine();
    for (const std::size_t to : {std::size_t{0}, std::size_t{3}, lines.size() - 2, lines.size() / 2, std::size_t{40}}) {
        // A line starts where the one before it ends.
        const long start = to == 0 ? 0 : lines[to - 1].endPosition;
        f.Seek(start);
        ASSERT_EQ(f.Position(), start);
        f.ReadLine();
        ASSERT_EQ(f.Status(), Impfile::kOk);
        EXPECT_EQ(f.Line(), lines[to].text) << "after a seek to line " << to;
        EXPECT_EQ(f.Position(), lines[to].endPosition);
    }
    while (f.Status() == Impfile::kOk) f.ReadLine();
    f.Seek(lines[20].endPosition);
    EXPECT_EQ(f.Status(), Impfile::kOk) << "a seek back from the end reads on";
    f.ReadLine();
    EXPECT_EQ(f.Line(), lines[21].text);
}

TEST(ImparseTest, FieldsNumbersAndStrings) {
    {
        std::string line = "1,,3;";
        // Padded to the 64 columns the parser is given as its line length.
        line.resize(64, ' ');
        Impfile f(TempFile(line + "\n7,8;\n"));
        f.SetLength(1, 256);
        f.ReadLine();
        Imparse p(&f, ',', ';', 64);
        p.LoadLine();
        EXPECT_EQ(p.ReadInt(), 1);
        EXPECT_EQ(p.Status(), Imparse::kValue);
        EXPECT_EQ(p.ReadInt(), 0);
        // An empty field also reads as 0; the status tells it from a written zero.
        EXPECT_EQ(p.Status(), Imparse::kEmpty);
        EXPECT_EQ(p.ReadInt(), 3);
        EXPECT_EQ(p.ReadInt(), 7) << "the next field comes from the next line";
    }
    // 3000000000 is above the largest 32-bit int, 2147483647, and gives 0 with status 3. Trailing
    // letters end the number, and a field without digits is 0 with status 0.
    const struct {
        const char* field;
        long value;
        int status;
    } ints[] = {{"70000", 70000, 0}, {"-65535", -65535, 0}, {"3000000000", 0, 3}, {"12abc", 12, 0}, {"x", 0, 0}};
    for (const auto& c : ints) {
        Impfile f(TempFile(std::string(c.field) + "\n"));
        f.SetLength(1, 256);
        f.ReadLine();
        Imparse p(&f, '\n', '\n', 256);
        p.LoadLine();
        EXPECT_EQ(p.ReadInt(), c.value) << c.field;
        EXPECT_EQ(p.Status(), c.status) << c.field;
    }
    // A D exponent is rewritten to E in the parser's own buffer. The last three fields are forms
    // strtod would accept, but here they must read as 0.
    const struct {
        const char* field;
        double value;
    } reals[] = {{"1.5D2", 150.0}, {"-0.25", -0.25}, {"1e3", 1000.0}, {"nan", 0.0}, {"inf", 0.0}, {"0x1p3", 0.0}};
    for (const auto& c : reals) {
        Impfile f(TempFile(std::string(c.field) + ",\n"));
        f.SetLength(1, 256);
        f.ReadLine();
        Imparse p(&f, ',', ';', 64);
        p.LoadLine();
        EXPECT_EQ(p.ReadReal(), c.value) << c.field;
        if (std::string(c.field) == "1.5D2") { EXPECT_EQ(p.Buffer().substr(0, 5), "1.5E2"); }
    }
    {
        Impfile f(TempFile("255,256\n"));
        f.SetLength(1, 256);
        f.ReadLine();
        Imparse p(&f, ',', ';', 64);
        p.LoadLine();
        EXPECT_EQ(p.ReadByte(), 255);
        EXPECT_EQ(p.ReadByte(), 0);
        EXPECT_EQ(p.Status(), Imparse::kOutOfRange);
    }
    {
        // Hollerith strings: delimiters inside belong to the text; a text
        // crossing column 72 continues at column 0 of the next line.
        std::string first = "11HHELLO,WORLD,0H,5HABCDE";
        first.resize(72, ' ');
        std::string l1 = "4HAB";
        l1.resize(72, ' ');
        Impfile f(TempFile(first + "\n" + std::string(70, ' ') + "4HAB" + "\nCD;\n"));
        f.SetLength(1, 256);
        f.ReadLine();
        Imparse p(&f, ',', ';', 72);
        p.LoadLine();
        std::string s;
        ASSERT_TRUE(p.ReadString(s));
        EXPECT_EQ(s, "HELLO,WORLD");
        ASSERT_TRUE(p.ReadString(s));
        EXPECT_EQ(s, "");
        ASSERT_TRUE(p.ReadString(s));
        EXPECT_EQ(s, "ABCDE");
    }
    for (const char* bad : {"H,\n", "-1HX,\n"}) {
        // Declared before the file and the parser, so it is destroyed after them and its handler
        // outlives both.
        Fatal fatal;
        Impfile f(TempFile(bad));
        f.SetLength(1, 256);
        f.ReadLine();
        Imparse p(&f, ',', ';', 72);
        p.LoadLine();
        std::string s;
        EXPECT_FALSE(p.ReadString(s)) << bad;
        EXPECT_TRUE(ImportFatal()) << bad;
        // A list with the single code 2: the error is reported exactly once.
        EXPECT_EQ(fatal.codes, std::vector<int>{2}) << bad;
    }
}

TEST(ImparseTest, WordsQuotesAndLineValues) {
    {
        Impfile f(TempFile("LINE  , ,`two\nlines`,next\n"));
        f.SetLength(1, 256);
        f.ReadLine();
        Imparse p(&f, ',', '\n', 256);
        p.LoadLine();
        std::string w;
        ASSERT_TRUE(p.ReadWord(w));
        EXPECT_EQ(w, "LINE");
        EXPECT_EQ(p.Buffer()[static_cast<std::size_t>(p.End())], ',') << "the comma is consumed";
        ASSERT_TRUE(p.ReadWord(w));
        // A blank field reads as the word "0", not as an empty text.
        EXPECT_EQ(w, "0");
        std::string q;
        ASSERT_TRUE(p.ReadQuoted(q));
        // A backquoted text runs over the line end and keeps it as a newline.
        EXPECT_EQ(q, "two\nlines");
    }
    {
        // One value per line: an empty line is passed over by the number
        // reader and is an empty text for the text reader.
        Impfile f(TempFile(" 10\n\n 42\n\nEND\n"));
        f.SetLength(1, 256);
        // No ReadLine or LoadLine comes first: the NextLine readers fetch their lines themselves.
        Imparse p(&f, '\n', '\n', 256);
        EXPECT_EQ(p.ReadIntNextLine(), 10);
        EXPECT_EQ(p.ReadIntNextLine(), 42);
        EXPECT_EQ(p.ReadTextNextLine(), "");
        EXPECT_EQ(p.ReadTextNextLine(), "END");
        // The end of the input ends the search for a field.
        EXPECT_EQ(p.ReadIntNextLine(), 0);
        // A 0 could also be a value, so AtEnd is what shows that the input ran out.
        EXPECT_TRUE(p.AtEnd());
    }
}

// Has no expectations of its own: it passes if the entry returns for all 2000 inputs. One
// generator runs through all cases, so repeating a case means replaying those before it.
TEST(ImparseTest, SeededMutationsOfTheFuzzEntry) {
    const unsigned seed = 1901;
    std::mt19937 rng(seed);
    const std::vector<std::string> seeds = {"  0\r\nSECTION\r\n  2\r\nENTITIES\r\n 10\r\n1.5\r\n  0\r\nEOF\r\n",
                                            "11HHELLO,WORLD,0H,5HABCDE;\n1,2.5D3,,-7;\n",
                                            "LINE `a\nb`, [1][2], 3{x}\n"};
    const char alphabet[] = "0123456789 .-+eEDH,;`\"[]{}\n\r";
    for (int i = 0; i < 2000; ++i) {
        std::string s = seeds[static_cast<std::size_t>(i) % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 6);
        // Erasing can empty the string, and `rng() % 0` would be undefined.
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 3) {
                // The size less one leaves out the terminating zero of the literal.
                case 0: s[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
                case 1: s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
                // Removes one to four characters; near the end, erase stops at the end of the
                // string.
                default: s.erase(at, 1 + rng() % 4); break;
            }
        }
        SCOPED_TRACE("seed 1901 case " + std::to_string(i));
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
}
