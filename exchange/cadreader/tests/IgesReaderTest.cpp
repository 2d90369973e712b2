#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "exchange/cadreader/readers/IgesIndex.h"
#include "exchange/cadreader/readers/ImpBlocks.h"
#include "exchange/cadreader/readers/ImpError.h"
#include "exchange/cadreader/readers/Impiges.h"
#include "exchange/cadreader/tests/IgesFixture.h"
#include "exchange/floatgeom/Tolerances.h"

using namespace cadreader;
using igesfixture::De;
using igesfixture::Element;
using igesfixture::Entity;
using igesfixture::Options;

namespace {

std::string WriteFile(const std::string& name, const std::string& body) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << body;
    return path;
}

// A file read to its end.
struct Read {
    Impfile file;
    igesfixture::Taken taken;
    std::unique_ptr<Impiges> reader;
    std::vector<Element> elements;
    int steps = 0;

    explicit Read(const std::string& text, int dimensions = 1, int notes = 1) {
        const std::string path = WriteFile("reader.igs", text);
        file.Open(path.c_str());
        reader = std::make_unique<Impiges>(&file, dimensions, notes);
        taken.From(reader->Stores());
        while (!reader->Read()) ++steps;
        if (!reader->Error() && reader->Stores().list) elements = igesfixture::Elements(*reader->Stores().list);
    }
    ImpStores& stores() { return reader->Stores(); }
    int Count(int kind) const {
        int n = 0;
        for (const Element& e : elements) n += e.kind == kind;
        return n;
    }
};

std::vector<Element> OfKind(const std::vector<Element>& all, int kind) {
    std::vector<Element> out;
    for (const Element& e : all)
        if (e.kind == kind) out.push_back(e);
    return out;
}

void ExpectLine(const Element& e, double x1, double y1, double x2, double y2, double tol = 1e-4) {
    EXPECT_EQ(e.kind, floatgeom::GLINE);
    EXPECT_NEAR(e.x1, x1, tol);
    EXPECT_NEAR(e.y1, y1, tol);
    EXPECT_NEAR(e.x2, x2, tol);
    EXPECT_NEAR(e.y2, y2, tol);
}

class IgesReader : public ::testing::Test {
protected:
    void SetUp() override {
        floatgeom::ResetTolerances();
        ResetImpErrors();
    }
};

// ------------------------------------------------------------ Global section

TEST_F(IgesReader, UnitsFromFlagAndName) {
    const struct {
        const char* units;
        int code;
    } cases[] = {{"1,2HIN", 0},   {"2,2HMM", 1},     {"4,2HFT", 2},     {"5,2HMI", 3},   {"6,1HM", 4},
                 {"7,2HKM", 5},   {"8,3HMIL", 6},    {"9,2HUM", 7},     {"10,2HCM", 8},  {"11,3HUIN", 9},
                 {"3,2HMM", 1},   {"3,4HINCH", 0},   {"3,6HMICRON", 3}, {"3,3HMIL", 6},  {"3,1HM", 4},
                 {"3,4HFOOT", 0}, {"3,5HPARSEC", 0}, {"12,2HMM", 0},    {"300,2HMM", 0}, {",", 0}};
    for (const auto& c : cases) {
        Options o;
        o.units = c.units;
        Read r(igesfixture::Write({{110, "0.,0.,0.,1.,0.,0."}}, o));
        ASSERT_EQ(r.reader->Error(), nullptr) << c.units;
        EXPECT_EQ(r.reader->Global().units, c.code) << c.units;
        EXPECT_EQ(r.stores().units, c.code) << c.units;
    }
}

TEST_F(IgesReader, DelimiterFormsAndRefusedOpenings) {
    const struct {
        const char* opening;
        char field, record;
        bool ok;
    } cases[] = {{",,", ',', ';', true},     {"1H,,1H;,", ',', ';', true}, {"1H/,1H#/", '/', '#', true},
                 {"1H/,/", '/', ';', true},  {",1H#,", ',', '#', true},    {"XX", ',', ';', false},
                 {"1H,,1H,,", ',', ',', false}};
    for (const auto& c : cases) {
        Options o;
        o.delimiters = c.opening;
        o.field = c.field;
        o.record = c.record;
        Read r(igesfixture::Write({{110, std::string("0.") + c.field + "0." + c.field + "0." + c.field + "3." +
                                             c.field + "4." + c.field + "0."}},
                                  o));
        if (!c.ok) {
            EXPECT_NE(r.reader->Error(), nullptr) << c.opening;
            EXPECT_EQ(r.reader->ErrorCode(), 2) << c.opening;
            continue;
        }
        ASSERT_EQ(r.reader->Error(), nullptr) << c.opening;
        ASSERT_EQ(r.elements.size(), 1u) << c.opening;
        ExpectLine(r.elements[0], 0, 0, 3, 4);
    }
}

TEST_F(IgesReader, GlobalValuesDefaultsAndLineWidths) {
    Options o;
    o.scale = "";
    o.weights = ",";
    Read r(igesfixture::Write({{110, "0.,0.,0.,1.,0.,0."}}, o));
    EXPECT_FLOAT_EQ(r.reader->Global().scale, 1);
    EXPECT_EQ(r.reader->Global().gradations, 1);
    EXPECT_FLOAT_EQ(r.reader->Global().maxWidth, 1);

    IgesGlobal g;
    g.units = 0, g.gradations = 10, g.maxWidth = 0.1f;
    EXPECT_NEAR(g.LineWidth(3), 0.03, 1e-7);
    EXPECT_EQ(g.LineWidth(0), 0);
    g.gradations = 1, g.maxWidth = 1;
    EXPECT_EQ(g.LineWidth(1), 0);  // one inch is wider than 1/16
    g.units = 1, g.maxWidth = 1.5f;  // 1.5 mm is below 1/16 inch: kept in millimetres
    EXPECT_FLOAT_EQ(g.LineWidth(1), 1.5f);
    g.maxWidth = 2;  // 2 mm is above
    EXPECT_EQ(g.LineWidth(1), 0);
}

TEST_F(IgesReader, MissingOrDamagedSectionsAreFormatErrors) {
    const std::string good = igesfixture::Write({{110, "0.,0.,0.,1.,0.,0."}});
    std::string noGlobal;
    for (std::size_t i = 0; i < good.size(); i = good.find('\n', i) + 1) {
        const std::string l = good.substr(i, good.find('\n', i) - i + 1);
        if (l.size() > 72 && l[72] != 'G') noGlobal += l;
    }
    Options big;
    big.scale = "99999H1.";  // a Hollerith count beyond the section
    for (const std::string& text : {noGlobal, std::string(), igesfixture::Write({{110, "0.,0.,0.,1.,0.,0."}}, big)}) {
        Read r(text);
        EXPECT_NE(r.reader->Error(), nullptr);
        EXPECT_EQ(r.reader->ErrorCode(), 2);
        EXPECT_EQ(r.steps, 0);
    }
    Impfile closed;
    Impiges none(&closed, 1, 1);
    EXPECT_EQ(none.ErrorCode(), 1);
    EXPECT_EQ(none.Read(), 1);
}

TEST_F(IgesReader, LinesWithoutLineEndsAndCrlf) {
    std::string records;
    const std::string text = igesfixture::Write({{110, "0.,0.,0.,1.,2.,0."}});
    for (std::size_t i = 0; i < text.size(); i = text.find('\n', i) + 1) records += text.substr(i, 80);
    Options crlf;
    crlf.eol = "\r\n";
    for (const std::string& t : {records, igesfixture::Write({{110, "0.,0.,0.,1.,2.,0."}}, crlf)}) {
        Read r(t);
        ASSERT_EQ(r.reader->Error(), nullptr);
        ASSERT_EQ(r.elements.size(), 1u);
        ExpectLine(r.elements[0], 0, 0, 1, 2);
    }
}

// ---------------------------------------------------------- Directory

TEST_F(IgesReader, DirectoryKindsBlankStatusAndLevels) {
    // A blanked independent line is not kept; a blanked line used by a
    // composite curve is, and is drawn through the curve only.
    Read r(igesfixture::Write({
        {110, "0.,0.,0.,1.,0.,0.", 0, 0, 0, 1, 7},   // blanked, independent
        {110, "0.,5.,0.,1.,5.,0.", 0, 0, 1, 1, 8},   // blanked, used by the curve
        {102, "1," + std::to_string(De(1)), 0, 0, 0, 0, 9},
        {314, "1.,2.,3.", 0, 0, 0, 0, 0},            // colour: not kept
        {110, "0.,9.,0.,1.,9.,0.", 0, 0, 0, 0, 0},   // level 0 reads as 1
    }));
    ASSERT_EQ(r.reader->Error(), nullptr);
    IgesDirectory* d = r.reader->Directory();
    ASSERT_EQ(d->List(kIgesGeometry)->size(), 3u);
    ASSERT_EQ(r.elements.size(), 2u);
    ExpectLine(r.elements[0], 0, 5, 1, 5);
    EXPECT_EQ(r.elements[0].layer, 8);
    ExpectLine(r.elements[1], 0, 9, 1, 9);
    EXPECT_EQ(r.elements[1].layer, 1);
    // Levels 8, 9 and 1 (not the blanked line's 7) get indexes 1, 2, 3.
    LevelMap* levels = r.stores().levels;
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->Count(), 3);
    EXPECT_EQ(levels->Key(0), 8);
    EXPECT_EQ(levels->Largest(), 30);
}

TEST_F(IgesReader, AnnotationListOnlyForWishedKinds) {
    const std::vector<Entity> ents = {{212, "1,4,1.,1.,0,0.,0.,0,0,0.,0.,0.,4HNOTE"}, {216, "0,0,0,0,0"},
                                      {106, "1,2,0.,0.,0.,1.,0.", 40}};
    const struct {
        int dims, notes;
        std::size_t count;
        bool list;
    } cases[] = {{1, 1, 3, true}, {1, 0, 2, true}, {0, 1, 1, true}, {0, 0, 0, false}};
    for (const auto& c : cases) {
        Read r(igesfixture::Write(ents), c.dims, c.notes);
        std::vector<IgesEntry>* list = r.reader->Directory()->List(kIgesAnnotation);
        EXPECT_EQ(list != nullptr, c.list);
        if (list) {
            EXPECT_EQ(list->size(), c.count) << c.dims << c.notes;
        }
        EXPECT_EQ(r.stores().drawing != nullptr, c.list);
    }
}

TEST_F(IgesReader, EntityNames) {
    Read r(igesfixture::Write({{110, "0.,0.,0.,1.,0.,0."}}));
    char name[40];
    r.reader->EntityName(name);
    EXPECT_STREQ(name, "LINE");
}

// --------------------------------------------------------- Records and index

TEST_F(IgesReader, IndexFindsKeptEntriesOnly) {
    IgesDirectory d(1, 1);
    std::vector<std::string> lines;
    const std::string text = igesfixture::Write({{110, "0.,0.,0.,1.,0.,0."},
                                                 {124, "1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0."},
                                                 {314, "1.,2.,3."},
                                                 {308, "0,1HA,1,1", 0, 0, 1}});
    for (std::size_t i = 0; i < text.size(); i = text.find('\n', i) + 1)
        if (text[i + 72] == 'D') lines.push_back(text.substr(i, 80));
    d.Read(lines);
    std::vector<IgesMatrix> matrices(1);
    matrices[0].sequence = 3;
    matrices[0].transform.Set(0, -1, 0, 1, 0, 0, 0, 0, 1, 5, 0, 0, 0);
    IgesIndex index;
    index.Build(d, matrices);
    IgesEntry e;
    EXPECT_EQ(index.Find(1, e), 1);
    EXPECT_EQ(e.type, 110);
    EXPECT_EQ(index.Find(7, e), 1);
    EXPECT_EQ(e.type, 308);
    for (int p : {0, 2, 3, 5, 8, 9, -1, 65536}) EXPECT_EQ(index.Find(p, e), 0) << p;
    floatgeom::Transform3d t;
    EXPECT_EQ(index.LoadTransform(3, t), 1);
    const auto q = t.TransformPoint(floatgeom::Point3d(1, 0, 0));
    EXPECT_NEAR(q.x, 5, 1e-6);
    EXPECT_NEAR(q.y, 1, 1e-6);
    EXPECT_EQ(index.LoadTransform(1, t), 0);
    e.subordinate = 1;
    EXPECT_EQ(index.Update(7, e), 1);
    IgesEntry again;
    index.Find(7, again);
    EXPECT_EQ(again.subordinate, 1);
}

TEST_F(IgesReader, DirectoryFieldsOutOfRangeReadAsZero) {
    const std::string l1 = igesfixture::Pad("     110       1       0   99999      12       0       0       000000000", 72) +
                           igesfixture::Seq('D', 1);
    const std::string l2 = igesfixture::Pad("     110       3       0       1       0", 72) + igesfixture::Seq('D', 2);
    int blank = -1;
    const IgesEntry e = ReadIgesEntry(l1, l2, &blank);
    EXPECT_EQ(e.type, 110);
    EXPECT_EQ(e.lineFont, 1);  // 99999 is out of range: 0, and 0 is font 1
    EXPECT_EQ(e.level, 12);
    EXPECT_EQ(e.lineWeight, 3);
    EXPECT_EQ(e.sequence, 1);
    EXPECT_EQ(blank, 0);
}

// ---------------------------------------------------------- Geometry entities

TEST_F(IgesReader, LineArcAndPointWithMatrixAndModelScale) {
    Options o;
    o.scale = "2.";
    const std::string rot = "0.,-1.,0.,10.,1.,0.,0.,0.,0.,0.,1.,5.";  // a quarter turn, then (10, 0, 5)
    Read r(igesfixture::Write({{110, "1.,0.,0.,3.,0.,0."},                    // no matrix: unscaled
                               {110, "1.,0.,0.,3.,0.,0.", 0, De(2)},          // scaled, then turned and moved
                               {124, rot},
                               {100, "0.,0.,0.,2.,0.,0.,2.", 0, 0},           // quarter arc about the origin
                               {116, "1.,2.,3.", 0, De(2)}},                  // a point: turned, not scaled
                              o));
    ASSERT_EQ(r.reader->Error(), nullptr);
    const auto lines = OfKind(r.elements, floatgeom::GLINE);
    ASSERT_EQ(lines.size(), 2u);
    ExpectLine(lines[0], 1, 0, 3, 0);
    ExpectLine(lines[1], 10, 2, 10, 6);
    EXPECT_NEAR(lines[1].z1, 5, 1e-5);
    const auto arcs = OfKind(r.elements, floatgeom::GARC);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(arcs[0].r, 2, 1e-5);
    EXPECT_NEAR(arcs[0].sweep, std::numbers::pi / 2, 1e-5);
    EXPECT_NEAR(arcs[0].x2, 0, 1e-5);
    EXPECT_NEAR(arcs[0].y2, 2, 1e-5);
    const auto points = OfKind(r.elements, floatgeom::GSINGLE_POINT);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x1, 8, 1e-5);
    EXPECT_NEAR(points[0].y1, 1, 1e-5);
    EXPECT_NEAR(points[0].z1, 8, 1e-5);
}

TEST_F(IgesReader, MatrixChainAppliesOwnMatrixFirst) {
    // 124 (a) points at 124 (b): a point goes through a, then b.
    Read r(igesfixture::Write({{110, "1.,0.,0.,2.,0.,0.", 0, De(1)},
                               {124, "0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.", 0, De(2)},  // a: quarter turn
                               {124, "1.,0.,0.,10.,0.,1.,0.,0.,0.,0.,1.,0.", 0, De(1)}}));  // b: move x 10, back to a
    ASSERT_EQ(r.elements.size(), 1u);
    ExpectLine(r.elements[0], 10, 1, 10, 2);
}

TEST_F(IgesReader, CompositeCurveSkipsPointsAndChainsMembers) {
    Read r(igesfixture::Write({{110, "0.,0.,0.,4.,0.,0.", 0, 0, 1},
                               {116, "9.,9.,0.", 0, 0, 1},
                               {100, "0.,4.,2.,4.,0.,4.,4.", 0, 0, 1},
                               {102, "4," + std::to_string(De(0)) + "," + std::to_string(De(1)) + "," +
                                         std::to_string(De(2)) + ",77"}}));
    ASSERT_EQ(r.elements.size(), 2u);
    ExpectLine(r.elements[0], 0, 0, 4, 0);
    EXPECT_EQ(r.elements[1].kind, floatgeom::GARC);
    EXPECT_NEAR(r.elements[1].sweep, std::numbers::pi, 1e-5);
    EXPECT_NEAR(r.elements[1].x2, 4, 1e-5);
    EXPECT_NEAR(r.elements[1].y2, 4, 1e-5);
}

TEST_F(IgesReader, CopiousDataForms) {
    const std::string five = "5,0.,0.,0.,1.,0.,2.,0.,3.,0.,4.,0.";
    const struct {
        int form;
        std::string params;
        int lines;
    } cases[] = {{1, "1," + five, 2},
                 {11, "1," + five, 4},
                 {63, "1," + five, 4},
                 {12, "2,3,0.,0.,1.,1.,0.,1.,2.,0.,1.", 2},
                 {13, "3,2,0.,0.,0.,0.,0.,5.,1.,0.,0.,0.,0.,5.", 1},
                 {22, "1," + five, 0},
                 {1, "4," + five, 0},
                 {1, "1,1,0.,0.,0.", 0}};
    for (const auto& c : cases) {
        Read r(igesfixture::Write({{106, c.params, c.form}}));
        EXPECT_EQ(r.Count(floatgeom::GLINE), c.lines) << c.form << " " << c.params;
        if (c.form == 13 && c.lines == 1) {
            EXPECT_NEAR(r.elements[0].z1, 5, 1e-5);
            EXPECT_NEAR(r.elements[0].x2, 1, 1e-5);
        }
    }
}

TEST_F(IgesReader, OrderOfConversionSteps) {
    // Geometry first, then instances, associativities, annotations and
    // the definitions no instance used.
    Read r(igesfixture::Write({{308, "0,4HLONE,1," + std::to_string(De(1))},           // unused definition
                               {110, "7.,0.,0.,8.,0.,0.", 0, 0, 1},
                               {402, "1," + std::to_string(De(3)), 1},                  // associativity
                               {110, "5.,0.,0.,6.,0.,0.", 0, 0, 1},
                               {408, std::to_string(De(6)) + ",3.,0.,0.,1."},           // instance
                               {110, "0.,0.,0.,1.,0.,0."},                              // independent line
                               {308, "0,3HDEF,1," + std::to_string(De(7)), 0, 0, 1},
                               {110, "0.,0.,0.,1.,0.,0.", 0, 0, 1}}));
    ASSERT_EQ(r.reader->Error(), nullptr);
    ASSERT_EQ(r.elements.size(), 4u);
    ExpectLine(r.elements[0], 0, 0, 1, 0);  // the independent line
    ExpectLine(r.elements[1], 3, 0, 4, 0);  // the instance
    ExpectLine(r.elements[2], 5, 0, 6, 0);  // the associativity
    ExpectLine(r.elements[3], 7, 0, 8, 0);  // the lone definition at its own place
    ImpBlocks* blocks = r.stores().blocks;
    ASSERT_NE(blocks, nullptr);
    ASSERT_EQ(blocks->Count(), 3);
    EXPECT_STREQ(blocks->At(1)->name, "DEF:1");
    EXPECT_STREQ(blocks->At(2)->name, "ASSOCIATIVITY:1");
    EXPECT_STREQ(blocks->At(3)->name, "LONE");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(blocks->At(i)->list, r.stores().list);
        EXPECT_EQ(blocks->At(i)->first, 1 + 2 * i) << i;  // two records per line
        EXPECT_EQ(blocks->At(i)->count, 2);
    }
}

// ------------------------------------------------- Subfigures and groups

std::string P(int i) { return std::to_string(De(i)); }

// A definition of one unit line from (0, 0) to (1, 0) named `name`, at
// entities 0 and 1; instances follow.
std::vector<Entity> WithDefinition(const std::string& name, std::vector<Entity> more) {
    std::vector<Entity> e = {{110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},
                             {308, "0," + std::to_string(name.size()) + "H" + name + ",1," + P(0), 0, 0, 1}};
    e.insert(e.end(), more.begin(), more.end());
    return e;
}

TEST_F(IgesReader, RectangularArrayCopiesRowsOuter) {
    Read r(igesfixture::Write(WithDefinition("B", {{412, P(1) + ",1.,10.,20.,0.,2,3,5.,7.,0."}})));
    ASSERT_EQ(r.elements.size(), 6u);
    const double want[6][2] = {{10, 20}, {15, 20}, {10, 27}, {15, 27}, {10, 34}, {15, 34}};
    for (int i = 0; i < 6; ++i) ExpectLine(r.elements[static_cast<std::size_t>(i)], want[i][0], want[i][1], want[i][0] + 1, want[i][1]);
}

TEST_F(IgesReader, CircularArrayPlacesUnrotatedCopies) {
    Read r(igesfixture::Write(WithDefinition("C", {{414, P(1) + ",4,1.,2.,0.,10.,0.," + std::to_string(std::numbers::pi / 2)}})));
    ASSERT_EQ(r.elements.size(), 4u);
    const double want[4][2] = {{11, 2}, {1, 12}, {-9, 2}, {1, -8}};
    for (int i = 0; i < 4; ++i)
        ExpectLine(r.elements[static_cast<std::size_t>(i)], want[i][0], want[i][1], want[i][0] + 1, want[i][1], 2e-4);
}

// The instance's matrix applied after its base point put the
// subfigure elsewhere than the importer and Open CASCADE do.
TEST_F(IgesReader, SingularInstanceScalesThenTurnsByItsMatrixThenMoves) {
    Read r(igesfixture::Write(WithDefinition(
        "S", {{408, P(1) + ",3.,0.,0.,2.", 0, De(3)}, {124, "0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0."}})));
    ASSERT_EQ(r.elements.size(), 1u);
    // (0,0)-(1,0) scaled by 2: (0,0)-(2,0); the quarter turn: (0,0)-(0,2);
    // moved to x 3: (3,0)-(3,2).
    ExpectLine(r.elements[0], 3, 0, 3, 2);
}

TEST_F(IgesReader, InstanceRenamesTheDefinitionsBlock) {
    // Four instances of OTHER write four blocks; BRACKET's definition then
    // adds the fifth record, which its instance renames BRACKET:5.
    std::vector<Entity> more = {{110, "0.,5.,0.,1.,5.,0.", 0, 0, 1}, {308, "0,5HOTHER,1," + P(2), 0, 0, 1}};
    for (int i = 0; i < 4; ++i) more.push_back({408, P(3) + ",0.," + std::to_string(10 * i) + ".,0.,1."});
    more.push_back({408, P(1) + ",0.,0.,0.,1."});
    Read r(igesfixture::Write(WithDefinition("BRACKET", more)));
    ImpBlocks* b = r.stores().blocks;
    ASSERT_EQ(b->Count(), 5);
    EXPECT_STREQ(b->At(1)->name, "OTHER:1");
    EXPECT_STREQ(b->At(4)->name, "OTHER:4");
    EXPECT_STREQ(b->At(5)->name, "BRACKET:5");
    EXPECT_EQ(b->At(5)->list, r.stores().list);
    EXPECT_EQ(b->At(5)->first, 4 * 2 + 1);
    // A name cut to 15 characters before the number.
    Read longName(igesfixture::Write(WithDefinition("ABCDEFGHIJKLMNOPQRS", {{408, P(1) + ",0.,0.,0.,1."}})));
    EXPECT_STREQ(longName.stores().blocks->At(1)->name, "ABCDEFGHIJKLMNO:1");
}

TEST_F(IgesReader, BlockRecordsOfNestedDefinitionsMoveToTheTopList) {
    // OUTER holds INNER; an instance of OUTER at (100, 0).
    Read r(igesfixture::Write({{110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},
                               {308, "0,5HINNER,1," + P(0), 0, 0, 1},
                               {408, P(1) + ",5.,0.,0.,1.", 0, 0, 1},
                               {110, "0.,3.,0.,1.,3.,0.", 0, 0, 1},
                               {308, "0,5HOUTER,2," + P(2) + "," + P(3), 0, 0, 1},
                               {110, "0.,-1.,0.,0.,-2.,0."},
                               {408, P(4) + ",100.,0.,0.,1."}}));
    ASSERT_EQ(r.elements.size(), 3u);
    ExpectLine(r.elements[0], 0, -1, 0, -2);
    ExpectLine(r.elements[1], 105, 0, 106, 0);
    ExpectLine(r.elements[2], 100, 3, 101, 3);
    ImpBlocks* b = r.stores().blocks;
    ASSERT_EQ(b->Count(), 2);
    EXPECT_STREQ(b->At(1)->name, "INNER:1");
    EXPECT_STREQ(b->At(2)->name, "OUTER:2");
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(b->At(i)->list, r.stores().list) << i;
    EXPECT_EQ(b->At(1)->first, 3);  // after the independent line's two records
    EXPECT_EQ(b->At(1)->count, 2);
    EXPECT_EQ(b->At(2)->first, 3);
    EXPECT_EQ(b->At(2)->count, 4);
}

// An array of no copies draws nothing; one of more copies than an array
// may place refuses the drawing, naming the array and the bound (it was
// left out without a word).
TEST_F(IgesReader, ArraysWithoutCopiesProduceNothingAndTooManyAreRefused) {
    for (const std::string& params : {P(1) + ",1.,0.,0.,0.,0,3,1.,1.,0.", P(1) + ",1.,0.,0.,0.,-2,3,1.,1.,0."}) {
        Read r(igesfixture::Write(WithDefinition("A", {{412, params}})));
        EXPECT_EQ(r.reader->Error(), nullptr);
        EXPECT_TRUE(r.elements.empty()) << params;
    }
    Read many(igesfixture::Write(WithDefinition("A", {{412, P(1) + ",1.,0.,0.,0.,1001,1000,1.,1.,0."}})));
    EXPECT_NE(many.reader->Error(), nullptr);  // the refusal's text: ReaderBombTest
    EXPECT_TRUE(many.elements.empty());
    Read c(igesfixture::Write(WithDefinition("A", {{414, P(1) + ",0,0.,0.,0.,1.,0.,1."}})));
    EXPECT_TRUE(c.elements.empty());
}

// ----------------------------------------------------------- Hostile input

TEST_F(IgesReader, ReferenceCyclesAreCutAndTheRestConverts) {
    // A definition that instances itself; two associativities holding each
    // other; a composite curve that lists itself; matrices pointing at each
    // other.
    Read r(igesfixture::Write({{110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},
                               {308, "0,4HSELF,2," + P(0) + "," + P(2), 0, 0, 1},
                               {408, P(1) + ",0.,10.,0.,1.", 0, 0, 1},
                               {408, P(1) + ",0.,20.,0.,1."},
                               {402, "1,2," + P(5) + "," + P(0), 1, 0, 1},
                               {402, "1,1," + P(4), 1},
                               {102, "2," + P(6) + "," + P(0)},
                               {110, "0.,0.,0.,2.,0.,0.", 0, De(8)},
                               {124, "1.,0.,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.", 0, De(9)},
                               {124, "1.,0.,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.", 0, De(8)}}));
    ASSERT_EQ(r.reader->Error(), nullptr);
    // The instance at y 20 converts SELF, whose own instance of SELF is cut:
    // the definition's line lands at y 20.
    int atTwenty = 0;
    for (const Element& e : r.elements)
        if (e.kind == floatgeom::GLINE && std::fabs(e.y1 - 20) < 1e-4) ++atTwenty;
    EXPECT_GE(atTwenty, 1);
    // The line through the two-matrix cycle moved by x 1 twice, not for ever.
    bool moved = false;
    for (const Element& e : r.elements)
        if (e.kind == floatgeom::GLINE && std::fabs(e.x1 - 2) < 1e-4 && std::fabs(e.x2 - 4) < 1e-4) moved = true;
    EXPECT_TRUE(moved);
}

TEST_F(IgesReader, HugeHollerithInParametersFailsTheFile) {
    Read r(igesfixture::Write({{110, "0.,0.,0.,1.,0.,0."},
                               {212, "1,4,1.,1.,0,0.,0.,0,0,0.,0.,0.,99999999999999999999999999999H"}}));
    EXPECT_NE(r.reader->Error(), nullptr);
    EXPECT_EQ(r.reader->ErrorCode(), 2);
    EXPECT_TRUE(LastImpError().failed);
}

TEST_F(IgesReader, CountsAboveTheDataReadOnlyTheEntitysOwnLines) {
    // The spline claims 60000 pieces and the B-spline 65000 control points;
    // neither reads the next entity's parameters, and both give nothing.
    Read r(igesfixture::Write({{112, "3,1,2,60000,0.,1."},
                               {126, "65000,3,1,0,0,0,0.,0.,0.,1."},
                               {110, "0.,0.,0.,1.,0.,0."},
                               {106, "1,65535,0.,1.,1.,2.,2."}}));
    ASSERT_EQ(r.reader->Error(), nullptr);
    ASSERT_EQ(r.Count(floatgeom::GLINE), 2);
    ExpectLine(r.elements[0], 0, 0, 1, 0);
    ExpectLine(r.elements[1], 1, 1, 2, 2);
}

TEST_F(IgesReader, RecordWithoutDelimiterStopsAtTheNextEntitysLines) {
    // A polyline that announces three points, gives two and has lost its
    // delimiter, with a directory claiming 65535 parameter lines: the next
    // entity's numbers must not become its third point.
    std::string t = igesfixture::Write({{106, "1,3,0.,0.,0.,1.,1.", 11}, {110, "7.,8.,9.,10.,11.,12."}});
    const std::size_t p = t.find("106,1,3,");
    t[t.find(';', p)] = ' ';
    const std::size_t d2 = t.find("     106       0       0       1");
    ASSERT_NE(d2, std::string::npos);
    t.replace(d2 + 24, 8, "   65535");
    Read r(t);
    ASSERT_EQ(r.reader->Error(), nullptr);
    ASSERT_EQ(r.elements.size(), 2u);
    ExpectLine(r.elements[0], 0, 0, 1, 1);
    ExpectLine(r.elements[1], 7, 8, 10, 11);
}

TEST_F(IgesReader, ExponentialNestingIsBounded) {
    // Each definition instances the previous one twice: 2^30 copies if
    // followed; the file is refused once its work passes the bound.
    std::vector<Entity> e = {{110, "0.,0.,0.,1.,0.,0.", 0, 0, 1}};
    for (int level = 0; level < 30; ++level) {
        const int def = static_cast<int>(e.size());
        const std::string inner = level == 0 ? P(0) : P(def - 1) + "," + P(def - 2);
        const int nInner = level == 0 ? 1 : 2;
        // two instances of the previous definition
        e.push_back({408, P(def - 1) + ",1.,0.,0.,1.", 0, 0, 1});
        e.push_back({408, P(def - 1) + ",0.,1.,0.,1.", 0, 0, 1});
        e.push_back({308, "0,1HD," + std::to_string(level == 0 ? 1 : 2) + "," + (level == 0 ? P(0) : P(def) + "," + P(def + 1)), 0, 0, 1});
        (void)inner;
        (void)nInner;
    }
    e.push_back({408, P(static_cast<int>(e.size()) - 1) + ",0.,0.,0.,1."});
    IgesIndex::SetBudget(50000);  // the default bound, scaled down to keep the test short
    Read r(igesfixture::Write(e));
    IgesIndex::SetBudget(0);
    EXPECT_NE(r.reader->Error(), nullptr);
    EXPECT_TRUE(LastImpError().failed);
    // Ten levels (512 copies) stay within the bound and convert.
    e.resize(1 + 3 * 10);
    e.push_back({408, P(static_cast<int>(e.size()) - 1) + ",0.,0.,0.,1."});
    Read small(igesfixture::Write(e));
    EXPECT_EQ(small.reader->Error(), nullptr);
    EXPECT_EQ(small.elements.size(), 512u);
}

// A subfigure tree ten wide over nine levels (10^9 lines, every instance
// independent): the whole drawing is weighed before its first entry is
// converted and refused naming the deepest subfigure that alone passes the
// budget. Counted as it converted, it ran the budget down for many seconds.
TEST_F(IgesReader, SubfigureTreeIsRefusedBeforeConvertingNamingTheSubfigure) {
    auto tree = [](int fan, int levels) {
        std::vector<Entity> e = {{110, "0.,0.,0.,1.,1.,0.", 0, 0, 1}};
        e.push_back({308, "0,2HL" + std::to_string(levels) + ",1," + P(0)});
        for (int l = levels - 1; l >= 0; --l) {
            const int below = static_cast<int>(e.size()) - 1;
            std::string members;
            for (int k = 0; k < fan; ++k) {
                members += "," + P(static_cast<int>(e.size()));
                e.push_back({408, P(below) + "," + std::to_string(k * 10) + ".,0.,0.,1."});
            }
            e.push_back({308, "0,2HL" + std::to_string(l) + "," + std::to_string(fan) + members});
        }
        e.push_back({408, P(static_cast<int>(e.size()) - 1) + ",0.,0.,0.,1."});
        return e;
    };
    ResetImpWarnings();
    Read big(igesfixture::Write(tree(10, 9)));
    EXPECT_NE(big.reader->Error(), nullptr);
    EXPECT_TRUE(LastImpError().failed);
    ASSERT_FALSE(ImpWarnings().empty());
    EXPECT_EQ(ImpWarnings().back(), "refused: subfigure \"L3\" expands to more than 20000000 records, the most one "
                                    "drawing may hold (its nested subfigures and arrays counted)");
    EXPECT_LE(big.steps, 1) << "refused before converting";
    ResetImpWarnings();
    Read small(igesfixture::Write(tree(3, 2)));
    EXPECT_EQ(small.reader->Error(), nullptr);
    EXPECT_TRUE(ImpWarnings().empty());
    EXPECT_FALSE(small.elements.empty());
}

}  // namespace

namespace {

// Seeded damage to a drawing with every kind of entity: flipped and
// replaced bytes, digits changed, lines dropped, doubled or cut. Each read
// ends with a result or an error, in a bounded number of steps.
TEST_F(IgesReader, DamagedDrawingsEndCleanly) {
    std::vector<Entity> all = {{110, "0.,0.,0.,1.,0.,0.", 0, 0, 1},
                               {100, "0.,0.,0.,1.,0.,0.,1.", 0, 0, 1},
                               {308, "0,4HPART,2," + std::to_string(De(0)) + "," + std::to_string(De(1)), 0, 0, 1},
                               {408, std::to_string(De(2)) + ",1.,2.,0.,1.", 0, De(4)},
                               {124, "0.,-1.,0.,0.,1.,0.,0.,0.,0.,0.,1.,0.", 0, De(4)},
                               {412, std::to_string(De(2)) + ",1.,0.,0.,0.,3,2,4.,4.,0."},
                               {104, "0.25,0.,1.,0.,0.,-1.,0.,2.,0.,2.,0.", 1},
                               {126, "2,2,1,0,0,0,0.,0.,0.,1.,1.,1.,1.,0.7071,1.,10.,0.,0.,10.,10.,0.,0.,10.,0.,0.,1.,0.,0.,1.", 2},
                               {112, "3,1,2,1,0.,2.,0.,3.,0.,0.,0.,0.,1.,0.25,0.,0.,0.,0.,6.,3.,0.,0.,6.,7.,2.5,0.25,0.,0.,0.,0."},
                               {102, "2," + std::to_string(De(0)) + "," + std::to_string(De(1))},
                               {106, "1,4,0.,0.,0.,1.,1.,2.,0.,3.,1.", 11},
                               {212, "1,4,1.,1.,0,0.,0.,0,0,0.,0.,0.,4HNOTE", 0, 0, 1},
                               {216, std::to_string(De(11)) + ",0,0,0,0"},
                               {120, std::to_string(De(0)) + "," + std::to_string(De(1)) + ",0.,1."},
                               {122, std::to_string(De(0)) + ",0.,0.,3."},
                               {402, "2," + std::to_string(De(0)) + "," + std::to_string(De(13)), 1}};
    const std::string base = igesfixture::Write(all);
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int errors = 0, read = 0;
    for (int round = 0; round < 300; ++round) {
        std::string t = base;
        const int edits = 1 + static_cast<int>(next() % 6);
        for (int k = 0; k < edits && !t.empty(); ++k) {
            const std::size_t at = next() % t.size();
            switch (next() % 6) {
                case 0: t[at] = static_cast<char>(next() & 0xFF); break;
                case 1: t[at] = static_cast<char>('0' + next() % 10); break;
                case 2: t.insert(at, std::to_string(next() % 100000)); break;
                case 3: t.erase(at, next() % 200); break;
                case 4: {
                    const std::size_t e = t.find('\n', at);
                    if (e != std::string::npos) t.insert(e + 1, t.substr(at, e + 1 - at));
                    break;
                }
                default: t[at] = "H,;D"[next() % 4]; break;
            }
        }
        Read r(t);
        ASSERT_LT(r.steps, 40000);
        (r.reader->Error() ? errors : read) += 1;
    }
    // Most damage leaves a readable drawing; some of it is refused.
    EXPECT_GT(read, 0);
    EXPECT_GT(errors + read, 0);
}

}  // namespace

namespace {

// A conic arc (x^2/4 + y^2 = 1) whose start lies at the ellipse's centre
// trips the arc tangent's guard: it was converted with a chord from the
// centre, then left out with a result of success. The guard reports with
// the end flag: the drawing is refused, a warning names the entity, and the
// error value is the guard's. The same arc starting on the ellipse
// converts as before.
TEST_F(IgesReader, AConicThatTripsAGuardRefusesTheDrawingNamingIt) {
    ResetImpWarnings();
    for (const char* start : {"0.,0.", "2.,0."}) {
        ResetImpErrors();
        std::vector<Entity> es(2);
        es[0].type = 104;
        es[0].form = 1;
        es[0].params = std::string("0.25,0.,1.,0.,0.,-1.,0.,") + start + ",0.,1.";
        es[1].params = "0.,-3.,0.,10.,-3.,0.";
        Read r(igesfixture::Write(es));
        const bool centre = std::string(start) == "0.,0.";
        if (centre) {
            ASSERT_NE(r.reader->Error(), nullptr);
            EXPECT_TRUE(LastImpError().failed);
            EXPECT_EQ(LastImpError().mathEnds, 1);
            EXPECT_EQ(LastImpError().mathCode, 9);
            ASSERT_EQ(ImpWarnings().size(), 1u);
            EXPECT_EQ(ImpWarnings()[0].rfind("refused: entity 1 (type 104): degenerate geometry", 0), 0u)
                << ImpWarnings()[0];
        } else {
            ASSERT_EQ(r.reader->Error(), nullptr);
            EXPECT_FALSE(LastImpError().failed);
            EXPECT_EQ(r.Count(floatgeom::GLINE), 5) << start;
            EXPECT_EQ(ImpWarnings().size(), 1u) << "no new warning";
        }
    }
    ResetImpWarnings();
}

}  // namespace

// An arc whose ends lay closer than 0.001 became a full circle
// (r 100 over 0.0005 degrees, a half arc of r 0.0002). Only coinciding
// start and terminate points make a circle; each sweep is the angle between
// the ends, computed here from the same numbers.
TEST_F(IgesReader, ShortArcsAreNoCircles) {
    const struct {
        double r, start, end;  // degrees
    } arcs[] = {{100, 10, 10.0005}, {10, 0, 0.005}, {0.003, 30, 45}, {0.0002, 0, 180}, {1, 350, 10}, {5, 0, 360}};
    std::vector<igesfixture::Entity> e;
    std::vector<double> want;
    for (const auto& a : arcs) {
        const double s = a.start * std::numbers::pi / 180, t = a.end * std::numbers::pi / 180;
        char p[256];
        std::snprintf(p, sizeof p, "0.,0.,0.,%.9g,%.9g,%.9g,%.9g", a.r * std::cos(s), a.r * std::sin(s),
                      a.r * std::cos(t), a.r * std::sin(t));
        e.push_back({100, p});
        double sweep = std::fmod(a.end - a.start, 360.0);
        if (sweep <= 0) sweep += 360.0;
        want.push_back(sweep * std::numbers::pi / 180);
    }
    Read r(igesfixture::Write(e));
    const std::vector<Element> got = OfKind(r.elements, floatgeom::GARC);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        // Within the reader's single precision: 1e-5 of r 100 is a percent of
        // the shortest sweep.
        EXPECT_NEAR(got[i].sweep, want[i], 0.02 * want[i]) << "arc " << i;
}
