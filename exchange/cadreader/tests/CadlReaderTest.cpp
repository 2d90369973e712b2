// The own CADL reader: the work file, statements over lines, modal values,
// the geometry statements, annotations, views, arrays and groups.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "exchange/cadreader/ImportDriver.h"
#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/readers/ImpBlocks.h"
#include "exchange/cadreader/readers/ImpCadl.h"
#include "exchange/cadreader/readers/ImpError.h"
#include "exchange/cadreader/readers/LevelMap.h"
#include "exchange/floatgeom/GeomList.h"
#include "platform/core/Profile.h"

namespace {

namespace fs = std::filesystem;
using namespace cadreader;
using floatgeom::GeomList;
using floatgeom::GeomRecord;

class Root : public ::testing::Environment {
public:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cadreader-cadl-" + std::to_string(::getpid()));
        fs::create_directories(dir / "tmp");
        ::setenv("KORVEN_ROOT", dir.c_str(), 1);
        ::setenv("TEMP", (dir / "tmp").c_str(), 1);
        win::WriteProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", "c:\\PARTS\\");
        fs::create_directories(dir / "c" / "PARTS");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};
Root* g_root = static_cast<Root*>(::testing::AddGlobalTestEnvironment(new Root));

// The elements of a list in order: kind (l line, a arc, p point), first
// point, second point (the end of a line, the centre of an arc), the
// attributes of the element.
struct ReadElement {
    char kind;
    float x1, y1, z1, x2, y2, z2;
    int style, level;
    float sweep;
};

std::vector<ReadElement> Elements(GeomList& list) {
    std::vector<ReadElement> out;
    for (int i = 1; i <= list.GetCount(); ++i) {
        const GeomRecord* r = list.RecordAt(i);
        list.SetAttributeIndex(r->Attribute());
        const auto a = list.CurrentAttributes();
        if (r->S() == 3) {
            out.push_back({'p', r->x, r->y, r->z, 0, 0, 0, a.style, a.layer, 0});
        } else if (r->S() == 0 && r->Tbit() == 1) {
            // A chain of lines: one element per piece, up to its end (S 2).
            const GeomRecord* from = r;
            while (i < list.GetCount()) {
                const GeomRecord* e = list.RecordAt(++i);
                out.push_back({'l', from->x, from->y, from->z, e->x, e->y, e->z, a.style, a.layer, 0});
                if (e->S() == 2) break;
                from = e;
            }
        } else if (r->S() == 0) {
            const GeomRecord* v = list.RecordAt(++i);
            const GeomRecord* c = list.RecordAt(++i);
            out.push_back({'a', r->x, r->y, r->z, c->x, c->y, c->z, a.style, a.layer,
                           std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z)});
        }
    }
    return out;
}

struct Result {
    std::string error;
    std::string workFile;
    bool workFileWhileReading = false;
    std::vector<ReadElement> elements;
    std::vector<std::string> groups;  // named groups "NAME:sub first count"
    std::unique_ptr<GeomList> list;
    std::unique_ptr<ImpDrawing> drawing;
    int levels = 0;
};

Result ReadCadl(const std::string& text, int dims = 1, int notes = 1) {
    Result out;
    const fs::path p = g_root->dir / "in.cdl";
    std::ofstream(p, std::ios::binary) << text;
    Impfile file;
    file.Open(p.c_str());
    {
        ImpCadl reader(&file, dims, notes);
        out.list.reset(reader.Stores().list);
        out.drawing.reset(reader.Stores().drawing);
        out.workFile = reader.WorkFile();
        if (reader.Error()) {
            out.error = reader.Error();
        } else {
            int steps = 0;
            while (!reader.Read() && ++steps < 100000) out.workFileWhileReading = fs::exists(out.workFile);
            if (reader.Error()) out.error = reader.Error();
            out.elements = Elements(*out.list);
            ImpBlocks& b = *reader.Stores().blocks;
            for (int i = 1; i <= b.Count(); ++i) {
                const ImpBlockRecord* r = b.At(i);
                out.groups.push_back(std::string(r->name) + " " + std::to_string(r->first) + " " +
                                     std::to_string(r->count));
            }
            out.levels = reader.Stores().levels->Count();
        }
    }
    return out;
}

}  // namespace

TEST(CadlReader, WorkFileFirstLineAndEmptyInput) {
    Result r = ReadCadl("LINE,0,0,0,10,0,0\nLINE,0,1,0,10,1,0\n");
    EXPECT_TRUE(r.error.empty());
    EXPECT_TRUE(r.workFileWhileReading);
    EXPECT_FALSE(r.workFile.empty());
    EXPECT_FALSE(fs::exists(r.workFile));  // gone with the reader
    EXPECT_EQ(r.elements.size(), 2u);

    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"FILE x\nLINE,0,0,0,1,0,0\n", true}, {"int TXTINFO 3\n", true}, {"", true},
                 {" LINE,0,0,0,1,0,0\n", false},   {"HELLO\n", false}};
    for (const Case& c : cases) {
        r = ReadCadl(c.text);
        EXPECT_EQ(r.error.empty(), c.accepted) << c.text;
        // The work file never stays behind, after a refusal neither.
        if (!r.workFile.empty()) { EXPECT_FALSE(fs::exists(r.workFile)) << c.text; }
    }
    // A quoted text left open fails the drawing.
    r = ReadCadl("NOTE,0,0,\"open\n");
    EXPECT_FALSE(r.error.empty());
}

// A file without its last line end: a last statement with every field its
// keyword needs is kept (editors often leave the line end off); one cut
// inside those fields, after a separator, or in a sign, point or exponent
// is left out (it was drawn with its missing fields as zeros); a file cut
// in its only statement draws nothing and is refused.
TEST(CadlReader, LastStatementWithoutItsLineEnd) {
    const std::string first = "LINE,0,0,0,10,0,0\n";
    const std::string square = "ARRAY SQ[4][3]{0,0,0,10,0,0,10,10,0,0,10,0}\n";
    const struct {
        std::string text;
        std::size_t elements;
    } cases[] = {
        {first + "LINE,0,1,0,10,1,0", 2},     // whole
        {first + "LINE,0,1,0,10,1,0,,5", 2},  // whole, attributes cut: they read as empty
        {first + "LINE,0,1,0,\n10,1,0", 2},   // whole over two lines
        {first + "LINE,0,1,0,10,1,0 \t", 2},  // blanks after the last field
        {first + "LINE 0,1,0,10,1,0", 2},     // a blank after the keyword
        {first + "LINE,0,1,0,10,1", 1},       // a field short
        {first + "LINE,0,1,0,\n10,1", 1},     // a field short over two lines
        {first + "ARC,0,0,0,10,", 1},         // after a separator
        {first + "LINE,0,1,0,10,1,-", 1},     // a lone sign
        {first + "LINE,0,1,0,10,1,.", 1},     // a lone point
        {first + "LINE,0,1,0,10,1,1e", 1},    // an exponent mark
        {first + "LINE,0,1,0,10,1,1e-", 1},   // an exponent sign
        {first + "LINE,0,1,0,10,1,1.", 2},    // a number ending in its point is whole
        {first + square + "POLYGON,,,,SQ", 5},  // the line and the array's square
        {first + square + "POLYGON,,,", 1},    // the array name missing: left out
        {first + "ARRAY SQ[2][2]{0,0,10", 1}, // nothing drawn lost, and no fault
        {first + "CIRCLE,0,0,0,5", 2},
        {first + "CIRCLE,0,0,0", 1},
    };
    for (const auto& c : cases) {
        const Result r = ReadCadl(c.text);
        EXPECT_TRUE(r.error.empty()) << c.text << ": " << r.error;
        EXPECT_EQ(r.elements.size(), c.elements) << c.text;
    }
    Result r = ReadCadl("LINE,0,0,0,10,0,0\nLINE,0,1,0,10,1,0\n");
    EXPECT_EQ(r.elements.size(), 2u);
    r = ReadCadl("LINE,0,0,0,10,0,0");
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.elements.size(), 1u);
    r = ReadCadl("LINE,0,0,0,10");
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(r.elements.empty());
}

TEST(CadlReader, StatementsOverLinesAndModalValues) {
    // One line, three lines with commas at the ends and three without: the
    // same values; lower case and a longer word still read as LINE.
    for (const char* text : {"LINE,1,2,3,4,5,6\n", "LINE,1,2,\n3,4,\n5,6\n", "line,1,2\n3,4\n5,6\n",
                             "LINEWIDTH,1,2,3,4,5,6\n"}) {
        const Result r = ReadCadl(text);
        ASSERT_EQ(r.elements.size(), 1u) << text;
        const ReadElement& e = r.elements[0];
        EXPECT_EQ(std::vector<float>({e.x1, e.y1, e.z1, e.x2, e.y2, e.z2}), std::vector<float>({1, 2, 3, 4, 5, 6}))
            << text;
    }
    // Level and font are sticky; missing attribute fields keep them.
    const Result r = ReadCadl(
        "LINE,0,0,0,1,0,0,,5,3\n"
        "LINE,0,1,0,1,1,0\n"
        "LINE,0,2,0,1,2,0,,,4\n"
        "LINE,0,3,0,1,3,0,,,7\n");
    ASSERT_EQ(r.elements.size(), 4u);
    const int styles[] = {4, 4, 3, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.elements[i].level, 5) << i;
        EXPECT_EQ(r.elements[i].style, styles[i]) << i;
    }
}

TEST(CadlReader, GeometryStatements) {
    // ARC 0 to 360 is the full arc a CIRCLE gives; equal angles store nothing.
    Result r = ReadCadl("ARC,0,0,0,10,0,360\nCIRCLE,0,0,0,10\nARC,0,0,0,10,30,30\n");
    ASSERT_EQ(r.elements.size(), 2u);
    for (const ReadElement& e : r.elements) {
        EXPECT_EQ(e.kind, 'a');
        EXPECT_NEAR(e.x1, 10, 1e-4);
        EXPECT_NEAR(e.sweep, 2 * std::numbers::pi_v<float>, 1e-4);
    }
    // POLYGON closes, POLYLINE takes whole points only; arrays by exact name.
    r = ReadCadl(
        "ARRAY SQ[4][3]{0,0,0,10,0,0,10,10,0,0,10,0}\n"
        "ARRAY SEVEN[7]{0,0,0,5,5,5,9}\n"
        "POLYGON,,,,SQ\n"
        "POLYLINE,,SEVEN\n"
        "POLYLINE,,sq\n");
    ASSERT_EQ(r.elements.size(), 5u);
    EXPECT_EQ(r.elements[3].x1, 0);
    EXPECT_EQ(r.elements[3].y1, 10);
    EXPECT_EQ(r.elements[3].x2, 0);
    EXPECT_EQ(r.elements[3].y2, 0);
    EXPECT_EQ(r.elements[4].x2, 5);
    // An array of no rows is stored empty and takes the older one's place:
    // the polyline over it draws nothing; no values per row store nothing.
    r = ReadCadl(
        "ARRAY PTS[2][3]{0,0,0,10,0,0}\n"
        "ARRAY PTS[0][3]\n"
        "POLYLINE,,PTS\n"
        "ARRAY Q[2][3]{0,5,0,10,5,0}\n"
        "ARRAY Q[2][0]\n"
        "POLYLINE,,Q\n");
    ASSERT_EQ(r.elements.size(), 1u);
    EXPECT_EQ(r.elements[0].y1, 5);

    // Views: VLINE through view 3 (90 degrees about z), which stays current.
    r = ReadCadl(
        "VIEW,3,0,-1,0,1,0,0,0,0,1\n"
        "VLINE,1,0,0,2,0,0\n"
        "VPOINT,1,0,0\n"
        "VIEW,,1,0,0,0,1,0,0,0,1\n"
        "VLINE,1,0,0,2,0,0\n");
    ASSERT_EQ(r.elements.size(), 3u);
    EXPECT_NEAR(r.elements[0].y1, 1, 1e-6);
    EXPECT_NEAR(r.elements[0].y2, 2, 1e-6);
    EXPECT_NEAR(r.elements[1].y1, 1, 1e-6);
    EXPECT_NEAR(r.elements[2].x1, 1, 1e-6);

    // Splines: C3 takes its coefficients as they are, C2 through the view
    // with z added; a B spline reads nothing more. x = t, y = t^2 on [0, 1].
    r = ReadCadl(
        "ARRAY S3[12]{0,0,1,0,0,1,0,0,0,0,0,2}\n"
        "ARRAY S2[8]{0,0,1,0,0,1,0,0}\n"
        "SPLINE,C3,S3,1\n"
        "SPLINE,C2,S2,1,7\n"
        "SPLINE,B,S2\n");
    ASSERT_GT(r.elements.size(), 4u);
    float zs[2] = {0, 0};
    int seen = 0;
    for (const ReadElement& e : r.elements) {
        ASSERT_EQ(e.kind, 'l');
        EXPECT_NEAR(e.y1, e.x1 * e.x1, 0.06f);
        EXPECT_NEAR(e.y2, e.x2 * e.x2, 0.06f);
        const int which = e.z1 > 4 ? 1 : 0;
        zs[which] = e.z1;
        seen |= 1 << which;
    }
    EXPECT_EQ(seen, 3);
    EXPECT_FLOAT_EQ(zs[0], 2);
    EXPECT_FLOAT_EQ(zs[1], 7);
}

// A conic whose start is its centre trips the arc tangent's guard: it was
// drawn with a chord from the centre and a result of success. The drawing
// is refused with the guard's error, a warning naming the statement; the
// same conic starting on the curve is read.
TEST(CadlReader, AConicThatTripsAGuardRefusesTheDrawing) {
    ResetImpWarnings();
    ResetImpErrors();
    Result r = ReadCadl("LINE,0,-9,0,10,-9,0\nCONIC,1,0,4,0,0,-4,0,0,0,1,0\n");
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(LastImpError().mathEnds, 1);
    ASSERT_EQ(ImpWarnings().size(), 1u);
    EXPECT_EQ(ImpWarnings()[0].rfind("refused: the CONIC statement: degenerate geometry", 0), 0u) << ImpWarnings()[0];
    ResetImpWarnings();
    ResetImpErrors();
    r = ReadCadl("LINE,0,-9,0,10,-9,0\nCONIC,1,0,4,0,0,-4,2,0,0,1,0\n");
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_GT(r.elements.size(), 2u);
    EXPECT_TRUE(ImpWarnings().empty());
}

TEST(CadlReader, GroupsRegroupTheGeometry) {
    const Result r = ReadCadl(
        "GROUP,\"WALL\",2,0\n"
        "GROUP,\"DOOR\",2,0\n"
        "LINE,0,0,0,1,0,0,,,,2,1\n"
        "LINE,0,1,0,1,1,0,,,,0,0\n"
        "LINE,0,2,0,1,2,0,,,,3,1\n"
        "LINE,0,3,0,1,3,0,,,,2,1\n"
        "LINE,0,4,0,1,4,0,,,,2,2\n");
    ASSERT_EQ(r.elements.size(), 5u);
    const float order[] = {0, 3, 2, 4, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.elements[i].y1, order[i]) << i;
    EXPECT_EQ(r.groups, std::vector<std::string>({"WALL:1 1 4", "WALL:2 7 2"}));

    // Without groups nothing moves and no group is named.
    const Result plain = ReadCadl("LINE,0,1,0,1,1,0\nLINE,0,0,0,1,0,0\n");
    EXPECT_EQ(plain.elements.at(0).y1, 1);
    EXPECT_TRUE(plain.groups.empty());
}

TEST(CadlReader, Annotations) {
    Result r = ReadCadl(
        "NOTE,1,2,\"HELLO\"\n"
        "NOTE,1,2,\"LEVEL0\",,,,,,0\n"
        "LEADER,10,0,0,0,0\n"
        "LABEL,20,0,10,0,0,0,,5,5,\"L\"\n"
        "WITNESS,0,0,0,5\n"
        "ARRAY G[19]{0,0,0,1,5,0,5,1,0,0,4,0,90,1,1,0,2,2,90}\n"
        "GENDIM,53,2,1,2,G,3,1,1,\"45\"\n"
        "GENDIM,50,0,1,0,G,3,1,1,\"N\"\n");
    ASSERT_TRUE(r.error.empty());
    ImpDrawing& d = *r.drawing;
    // Standalone notes: the two NOTEs and the one of the type-50 GENDIM.
    int standalone = 0;
    for (int i = 1; i <= d.Count<NoteRec>(); ++i)
        if (d.Get<NoteRec>(i)->standalone) ++standalone;
    EXPECT_EQ(standalone, 3);
    auto n1 = d.Get<NoteRec>(1);
    EXPECT_EQ(n1->Text(), "HELLO");
    EXPECT_FLOAT_EQ(n1->angle, 0);
    EXPECT_FLOAT_EQ(n1->height, 1);
    EXPECT_EQ(n1->level, 1);
    EXPECT_EQ(d.Get<NoteRec>(2)->level, 0);

    auto leader = d.Get<LeaderRec>(1);
    EXPECT_EQ(leader->standalone, 1);
    EXPECT_FLOAT_EQ(leader->height, 1);  // a tenth of the leader's length
    EXPECT_EQ(leader->form, 11);

    auto label = d.Get<GeneralLabelRec>(1);
    ASSERT_TRUE(label && label->leaders && label->leaders->size() == 1u);
    const LeaderRec& ll = (*label->leaders)[0];
    EXPECT_EQ(ll.standalone, 0);
    ASSERT_EQ(ll.points.size(), 2u);
    EXPECT_FLOAT_EQ(ll.points[0].x, 10);
    EXPECT_FLOAT_EQ(ll.points[1].x, 20);
    EXPECT_FLOAT_EQ(ll.height, 1);
    ASSERT_TRUE(label->notes);
    EXPECT_EQ((*label->notes)[0].Text(), "L");

    auto w = d.Get<WitnessLineRec>(1);
    ASSERT_EQ(w->points.size(), 3u);
    EXPECT_FLOAT_EQ(w->points[1].y, 0);
    EXPECT_FLOAT_EQ(w->points[2].y, 5);

    // GENDIM 53: one angular dimension from values 8..12, arrows from 13.
    ASSERT_EQ(d.Count<AngularDimRec>(), 1);
    auto a = d.Get<AngularDimRec>(1);
    EXPECT_FLOAT_EQ(a->vertex.x, 0);
    EXPECT_FLOAT_EQ(a->vertex.y, 0);
    EXPECT_FLOAT_EQ(a->radius, 4);
    ASSERT_TRUE(a->leader1 && a->leader2);
    EXPECT_EQ(a->leader1->form, 4);
    EXPECT_NEAR(a->leader1->head.x, 4, 1e-5);
    EXPECT_NEAR(a->leader2->head.y, 4, 1e-5);
    ASSERT_TRUE(a->notes);
    EXPECT_EQ((*a->notes)[0].Text(), "45");
    // Standalone leaders: LEADER and two GENDIM-53 arrows (form 3), then the
    // type-50 GENDIM's arrows: none.
    int arrows = 0;
    for (int i = 1; i <= d.Count<LeaderRec>(); ++i) {
        auto l = d.Get<LeaderRec>(i);
        if (l->standalone && l->form == 3) ++arrows;
    }
    EXPECT_EQ(arrows, 2);
    auto arrow = d.Get<LeaderRec>(5);  // after LEADER, the label's and the dimension's two
    EXPECT_FLOAT_EQ(arrow->head.x, 1);
    EXPECT_FLOAT_EQ(arrow->head.y, 1);
    EXPECT_EQ(d.Count<WitnessLineRec>(), 1 + 2);

    // With both flags off only tables are read.
    r = ReadCadl("NOTE,1,2,\"HELLO\"\nLEADER,10,0,0,0,0\nARRAY P[3]{0,0,0}\nPOLYLINE,,P\n", 0, 0);
    EXPECT_EQ(r.drawing->Count<NoteRec>(), 0);
    EXPECT_EQ(r.drawing->Count<LeaderRec>(), 0);
}

TEST(CadlReader, DriverWritesThePartAndRemovesTheWorkFile) {
    const fs::path in = g_root->dir / "plate.cdl";
    std::ofstream(in) << "LINE,0,0,0,100,0,0\nLINE,100,0,0,100,50,0\nCIRCLE,50,25,0,5\n";
    const fs::path part = g_root->dir / "c" / "PARTS" / "plate.prt";
    fs::remove(part);
    EXPECT_EQ(LoadWithOwnReaders(2, in.c_str()), 1);
    EXPECT_TRUE(fs::exists(part));
    EXPECT_EQ(ConvertWithOwnReaders(2, in.c_str(), (g_root->dir / "out.prt").c_str()), 1);
    EXPECT_TRUE(fs::exists(g_root->dir / "out.prt"));
    for (const auto& e : fs::directory_iterator(g_root->dir / "tmp"))
        EXPECT_EQ(e.path().filename().string().rfind("QXCDLTMP", 0), std::string::npos) << e.path();
}

// A short seeded run over damaged drawings: each ends, and the work file
// goes with its reader. Replay a failure with its printed seed.
TEST(CadlReader, DamagedDrawingsEndCleanly) {
    const std::string base =
        "LINE,0,0,0,10,0,0,,5,3,2,1\nARC,0,0,0,10,0,360\nVIEW,3,0,-1,0,1,0,0,0,0,1\nVLINE,1,0,0,2,0,0\n"
        "ARRAY SQ[4][3]{0,0,0,10,0,0,10,10,0,0,10,0}\nPOLYGON,,,,SQ\nGROUP,\"WALL\",2,0\n"
        "ARRAY S3[12]{0,0,1,0,0,1,0,0,0,0,0,2}\nSPLINE,C3,S3,1\nNOTE,1,2,\"HELLO\"\n"
        "ARRAY G[19]{0,0,0,1,5,0,5,1,0,0,4,0,90,1,1,0,2,2,90}\nGENDIM,53,2,1,2,G,3,1,1,\"45\"\n";
    const unsigned seed = 777;
    std::srand(seed);
    const char* pieces[] = {",", "\"", "[", "]", "999999999", "-1", "\n", "ARRAY X[100000000][100000000]{", "SPLINE,C2,S3,2147483647"};
    for (int round = 0; round < 60; ++round) {
        std::string t = base;
        for (int k = 0; k < 1 + std::rand() % 3; ++k)
            t.insert(static_cast<size_t>(std::rand()) % t.size(), pieces[std::rand() % 9]);
        const Result r = ReadCadl(t);
        if (!r.workFile.empty()) { ASSERT_FALSE(fs::exists(r.workFile)) << "seed " << seed << " round " << round; }
    }
}
