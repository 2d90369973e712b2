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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

using namespace imp;

namespace {

std::string TempFile(const std::string& text) {
    static int n = 0;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("impfile-" + std::to_string(::getpid()) + "-" + std::to_string(++n)))
            .string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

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
        f.ReadRecord(1);
        EXPECT_EQ(f.Line(), "first");
        f.ReadRecord(2);
        EXPECT_EQ(f.Line(), "secon");
        f.ReadRecord(3);
        EXPECT_EQ(f.Line(), "third");
        f.ReadRecord(4);
        EXPECT_EQ(f.Status(), Impfile::kListFailure);
        EXPECT_EQ(f.Error().rfind("The Quillport", 0), 0u);
    }
    {
        Impfile f(TempFile("abc END\nEND here\n"));
        f.SetLength(1, 256);
        f.FindLine(0, "END");
        EXPECT_EQ(f.Line(), "END here");
        Impfile g(TempFile("abc END\n"));
        g.SetLength(1, 256);
        g.FindLine(0, "END");
        EXPECT_EQ(g.Status(), Impfile::kNotFound);
    }
}

TEST(ImparseTest, FieldsNumbersAndStrings) {
    {
        std::string line = "1,,3;";
        line.resize(64, ' ');
        Impfile f(TempFile(line + "\n7,8;\n"));
        f.SetLength(1, 256);
        f.ReadLine();
        Imparse p(&f, ',', ';', 64);
        p.LoadLine();
        EXPECT_EQ(p.ReadInt(), 1);
        EXPECT_EQ(p.Status(), Imparse::kValue);
        EXPECT_EQ(p.ReadInt(), 0);
        EXPECT_EQ(p.Status(), Imparse::kEmpty);
        EXPECT_EQ(p.ReadInt(), 3);
        EXPECT_EQ(p.ReadInt(), 7) << "the next field comes from the next line";
    }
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
        if (std::string(c.field) == "1.5D2") EXPECT_EQ(p.Buffer().substr(0, 5), "1.5E2");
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
        Fatal fatal;
        Impfile f(TempFile(bad));
        f.SetLength(1, 256);
        f.ReadLine();
        Imparse p(&f, ',', ';', 72);
        p.LoadLine();
        std::string s;
        EXPECT_FALSE(p.ReadString(s)) << bad;
        EXPECT_TRUE(ImportFatal()) << bad;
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
        EXPECT_EQ(w, "0");
        std::string q;
        ASSERT_TRUE(p.ReadQuoted(q));
        EXPECT_EQ(q, "two\nlines");
    }
    {
        // One value per line: an empty line is passed over by the number
        // reader and is an empty text for the text reader.
        Impfile f(TempFile(" 10\n\n 42\n\nEND\n"));
        f.SetLength(1, 256);
        Imparse p(&f, '\n', '\n', 256);
        EXPECT_EQ(p.ReadIntNextLine(), 10);
        EXPECT_EQ(p.ReadIntNextLine(), 42);
        EXPECT_EQ(p.ReadTextNextLine(), "");
        EXPECT_EQ(p.ReadTextNextLine(), "END");
        // The end of the input ends the search for a field.
        EXPECT_EQ(p.ReadIntNextLine(), 0);
        EXPECT_TRUE(p.AtEnd());
    }
}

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
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 3) {
                case 0: s[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
                case 1: s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
                default: s.erase(at, 1 + rng() % 4); break;
            }
        }
        SCOPED_TRACE("seed 1901 case " + std::to_string(i));
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
}
