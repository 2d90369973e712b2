#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "exchange/cadreader/readers/ImpError.h"
#include "exchange/cadreader/readers/Imparse.h"
#include "exchange/cadreader/readers/ImpXLayl.h"
#include "exchange/cadreader/readers/Impfile.h"
#include "exchange/cadreader/readers/LevelMap.h"
#include "exchange/cadreader/readers/UnitConv.h"

using namespace cadreader;

namespace {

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

TEST(ImpfileTest, ShortLinesSkippedAndRecordsByNumber) {
    const std::string path =
        WriteFile("rec.igs", std::string(79, 'x') + "\n" + std::string(80, 'A') + "\n" + std::string(80, 'B') + "\n");
    Impfile f;
    ASSERT_TRUE(f.Open(path.c_str()));
    f.SetLineLengths(80, 82);
    EXPECT_EQ(f.ReadLine(), 80);
    EXPECT_EQ(f.Line()[0], 'A');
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
    EXPECT_DOUBLE_EQ(p.Real(), 1500.0);
    EXPECT_EQ(p.Integer(), 0);
    EXPECT_EQ(p.Status(), Imparse::kRange);
    p.NextToken();
    EXPECT_EQ(p.Status(), Imparse::kEmpty);
    std::unique_ptr<std::string> h(p.HollerithText());
    ASSERT_TRUE(h);
    EXPECT_EQ(*h, "A,B");
    EXPECT_EQ(p.SmallInteger(), -2);
    // Blank fixed columns give 0 and leave the status alone.
    p.SetStatus(Imparse::kGood);
    EXPECT_EQ(p.FixedInteger(40, 47), 0);
    EXPECT_EQ(p.Status(), Imparse::kGood);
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
    EXPECT_EQ(p.QuotedText(), "two\nlines");
    EXPECT_EQ(p.QuotedText(), "q");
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
    EXPECT_EQ(t.LayerIndex(longName.c_str()), 4);
    EXPECT_EQ(t.LayerIndex(std::string(99, 'x').c_str()), 4);  // the same after the cut
    EXPECT_EQ(t.Count(), 4);
}

TEST(ReaderValuesTest, UnitsLevelsAndErrors) {
    EXPECT_FLOAT_EQ(UnitConv(0, 1).Convert(2.0f), 50.8f);
    EXPECT_FLOAT_EQ(UnitConv(4, 8).Convert(1.0f), 100.0f);
    EXPECT_FLOAT_EQ(UnitConv(99, 1).Convert(3.0f), 3.0f);

    LevelMap m(2);
    const int keys[] = {7, 9, 4, 9};
    const int want[] = {1, 2, 2, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.IndexOf(keys[i]), want[i]);
    EXPECT_EQ(m.Count(), 3);

    const int ids[][2] = {{1, 1842}, {2, 1843}, {3, 1847}, {4, 1844}, {7, 1848}, {12, 1853}, {0, 1847}, {99, 1847}};
    for (const auto& c : ids) EXPECT_EQ(ImpError::StringId(c[0]), c[1]);

    ResetImpErrors();
    ImpError("Imparse", 0).Report(true);
    EXPECT_FALSE(LastImpError().failed);
    ImpError("BAD_ARC", 12).Report(false);
    EXPECT_FALSE(LastImpError().failed);
    ImpError("Imparse", 2).Report(true);
    EXPECT_TRUE(LastImpError().failed);
    EXPECT_EQ(LastImpError().module, "Imparse");
    EXPECT_EQ(LastImpError().reports, 2);
    char* t = ImpError("Impfile", 1).Text();
    EXPECT_STREQ(t, "");  // no program texts registered here
    delete[] t;
}

}  // namespace
