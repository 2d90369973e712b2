// The CADL reader on hand-written statement files: the work file, keyword
// matching, modal values, geometry, annotation, views, arrays and groups,
// refused files; plus a seeded mutation run of its fuzz entry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpCadl.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"

extern "C" int CadlFuzzOne(const std::uint8_t* data, std::size_t size);

using namespace imp;

namespace {

struct Element {
    int kind;
    Point3d a, b;
    double sweep;
    int layer, style;
};

struct Read {
    bool refused = false;
    std::string status;
    std::vector<Element> elements;
    int lines = 0, arcs = 0, points = 0;
    std::unique_ptr<ImpDrawing> drawing;
    std::vector<ImpBlock> blocks;
    std::vector<std::string> names;
    std::string work;
    bool workRemoved = false;
    std::string warnings;  // the warnings reported while reading
};

std::string Write(const std::string& text) {
    static int n = 0;
    const std::string path =
        (std::filesystem::temp_directory_path() / ("cadl-" + std::to_string(::getpid()) + "-" + std::to_string(++n)))
            .string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

Read Import(const std::string& text, int dims = 1, int texts = 1) {
    const std::string path = Write(text);
    Read r;
    imp::SetErrorReporter([&r](const char*, int code, const std::string& t, bool) {
        if (code == 0) r.warnings += t + "\n";
    });
    {
        Impfile f(path);
        ImpCadl reader(&f, dims, texts);
        r.work = reader.WorkFileName();
        if (reader.HasStatus()) {
            r.refused = true;
            r.status = reader.Status();
        } else {
            for (int i = 0; i < 100000 && !reader.Read(); ++i) {
                std::string name;
                reader.EntityName(name);
                if (!name.empty()) r.names.push_back(name);
            }
            if (reader.HasStatus()) {
                r.refused = true;
                r.status = reader.Status();
            }
            auto g = reader.TakeGeometry();
            r.drawing = reader.TakeDrawing();
            if (auto b = reader.TakeBlocks())
                for (int i = 1; i <= b->Count(); ++i) r.blocks.push_back(*b->At(i));
            g->Rewind();
            for (int k = g->NextElement(0); k != GDONE; k = g->NextElement(0)) {
                if (k == GLINE) {
                    r.elements.push_back({GLINE, g->GetPoint(), g->GetSecondPoint(), 0, g->GetL(), g->GetS()});
                    ++r.lines;
                } else if (k == GARC) {
                    const Point3d s = g->GetPoint(), c = g->GetSecondPoint();
                    const double sweep = g->ArcAxis().Length();
                    r.elements.push_back({GARC, s, c, sweep, g->GetL(), g->GetS()});
                    ++r.arcs;
                } else if (k == GSINGLE_POINT) {
                    r.elements.push_back({GSINGLE_POINT, g->GetPoint(), g->GetPoint(), 0, g->GetL(), g->GetS()});
                    ++r.points;
                }
            }
        }
        if (!r.work.empty()) { EXPECT_TRUE(std::filesystem::exists(r.work)); }
    }
    imp::SetErrorReporter({});
    r.workRemoved = r.work.empty() || !std::filesystem::exists(r.work);
    std::filesystem::remove(path);
    return r;
}

void ExpectNear(const Point3d& p, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(p.x(), x, 1e-9) << what;
    EXPECT_NEAR(p.y(), y, 1e-9) << what;
    EXPECT_NEAR(p.z(), z, 1e-9) << what;
}

}  // namespace

TEST(CadlReaderTest, WorkFileAndKeywords) {
    // The work file: a comma line before every statement line and at the end.
    const std::string path = Write("LINE,0,0,0,1,0,0\n 4\nCIRCLE,0,0,0,1\n");
    {
        Impfile f(path);
        ImpCadl reader(&f, 1, 1);
        ASSERT_FALSE(reader.HasStatus());
        std::ifstream in(reader.WorkFileName());
        std::stringstream s;
        s << in.rdbuf();
        const std::string commas(30, ',');
        EXPECT_EQ(s.str(), "LINE,0,0,0,1,0,0\n 4\n" + commas + "\nCIRCLE,0,0,0,1\n" + commas + "\n");
    }
    std::filesystem::remove(path);

    int kind = 0;
    const struct {
        const char* text;
        int code, kind;
    } table[] = {{"circle", 103, 1}, {"Circles", 103, 1}, {"POLYGONS", 106, 1}, {"LINEAR", 100, 1},
                 {"VLINE", 101, 1},  {"text", 71, 2},     {"CROSS", 0, 3},      {"int TXTINFO", 0, 3},
                 {"LIN", 0, 0},      {" LINE", 0, 0}};
    for (const auto& t : table) {
        EXPECT_EQ(ImpCCode(t.text, kind), t.code) << t.text;
        EXPECT_EQ(kind, t.kind) << t.text;
    }
    // First lines: a keyword of kind 3 is accepted; numbers or a blank
    // before the keyword are refused.
    EXPECT_FALSE(Import("CROSS\nLINE,0,0,0,1,0,0\n").refused);
    for (const char* bad : {"1,2,3\n", " LINE,0,0,0,1,0,0\n"}) {
        Read r = Import(bad);
        EXPECT_TRUE(r.refused) << bad;
        EXPECT_EQ(r.status, "File is in the wrong format.");
        EXPECT_TRUE(r.workRemoved);
    }
    // An empty file was cut short and draws nothing: refused (it passed as
    // an empty drawing). A last line without its line end is kept when its
    // statement is whole (editors often leave it off); one cut inside the
    // fields its keyword needs, after a separator or in a number's sign,
    // point or exponent is left out and named (it was drawn with its
    // missing fields as zeros); cut inside its only statement, the file
    // draws nothing and is refused.
    Read empty = Import("");
    EXPECT_TRUE(empty.refused);
    EXPECT_NE(empty.status.find("cut short"), std::string::npos) << empty.status;
    EXPECT_TRUE(empty.workRemoved);
    const struct {
        std::string text;
        int lines;
        bool cut;
    } lastLines[] = {
        {"LINE,0,0,0,1,0,0", 1, false},
        {"LINE,0,0,0,1,0,0\nLINE,0,0,0,2,0,0", 2, false},
        {"LINE,0,0,0,1,0,0\nLINE,0,0,0,2,0,0,,5", 2, false},
        {"LINE,0,0,0,1,0,0\nLINE,0,0,\n0,2,0,0", 2, false},
        {"LINE,0,0,0,1,0,0\nLINE,0,0,0,2,0", 1, true},
        {"LINE,0,0,0,1,0,0\nARC,0,0,0,10,", 1, true},
        {"LINE,0,0,0,1,0,0\nLINE,0,0,0,2,0,-", 1, true},
        {"LINE,0,0,0,1,0,0\nLINE,0,0,0,2,0,2E", 1, true},
        {"LINE,0,0,0,1,0,0\nNOTE,0,0,\"a, b", 1, true},
    };
    for (const auto& c : lastLines) {
        Read r = Import(c.text);
        EXPECT_FALSE(r.refused) << c.text << ": " << r.status;
        EXPECT_EQ(r.lines, c.lines) << c.text;
        EXPECT_EQ(r.warnings.find("cut short") != std::string::npos, c.cut) << c.text << ": " << r.warnings;
        if (c.cut) {
            EXPECT_NE(r.warnings.find(c.text.substr(c.text.find('\n') + 1, 6)), std::string::npos) << r.warnings;
        }
    }
    Read only = Import("LINE,0,0,0,1");
    EXPECT_TRUE(only.refused);
    EXPECT_NE(only.status.find("cut short"), std::string::npos) << only.status;
    EXPECT_NE(only.status.find("LINE,0,0,0,1"), std::string::npos) << only.status;
}

TEST(CadlReaderTest, GeometryStatements) {
    Read r = Import(
        "LINE,0,0,0,10,0,0\n"
        "LINE,0,1,0,\n10,1,0,,4,2\n"   // run on over the line break; layer 4, font 2
        "LINE,0,2,0,10,2,0\n"          // keeps layer 4 and the dashed font
        "ARC,0,0,0,5,90,90.05\n"       // degenerate: nothing
        "ARC,0,0,0,5,0,360\n"
        "CIRCLE,1,2,3,4\n"
        "POINT,1,2,3,,0\n");
    ASSERT_FALSE(r.refused) << r.status;
    ASSERT_EQ(r.lines, 3);
    ASSERT_EQ(r.arcs, 2);
    ASSERT_EQ(r.points, 1);
    ExpectNear(r.elements[1].b, 10, 1, 0, "run on");
    EXPECT_EQ(r.elements[0].layer, 1);
    EXPECT_EQ(r.elements[1].layer, 4);
    EXPECT_EQ(r.elements[1].style, 2);
    EXPECT_EQ(r.elements[2].layer, 4);
    EXPECT_EQ(r.elements[2].style, 2);
    EXPECT_NEAR(r.elements[3].sweep, 2 * std::numbers::pi, 1e-9);
    ExpectNear(r.elements[4].a, 5, 2, 3, "circle start");
    EXPECT_EQ(r.elements[5].layer, 4);  // layer 0 keeps the modal layer
    EXPECT_EQ((std::vector<std::string>{"LINE", "LINE", "LINE", "ARC", "ARC", "CIRCLE", "POINT"}), r.names);
}

TEST(CadlReaderTest, ViewsArraysAndSplines) {
    Read r = Import(
        "VIEW,3,0,-1,0,1,0,0,0,0,1\n"
        "LINE,1,0,0,2,0,0\n"    // not transformed
        "VLINE,1,0,0,2,0,0\n"   // through the modal view 3
        "ARRAY,P[3][3]{0,0,0,10,0,0,\n10,10,0}\n"
        "ARRAY,Q[10]{0,0,0,1,0,0,1,1,0,9}\n"
        "POLYLINE,,P\n"
        "POLYLINE,,Q\n"
        "POLYGON,,,,P\n"
        "ARRAY,S[8]{0,0,1,0,0,0,0,0}\n"
        "SPLINE,c2,S,1,0\n"
        "SPLINE,C2,S,1,5,0\n"
        "ARRAY,p[3]{0,0,0}\n"
        "POLYLINE,,p\n");
    ASSERT_FALSE(r.refused) << r.status;
    ExpectNear(r.elements[0].a, 1, 0, 0, "LINE ignores the view");
    ExpectNear(r.elements[1].a, 0, 1, 0, "VLINE turned");
    // P: two lines; Q (10 values): two lines; POLYGON P: three lines.
    EXPECT_EQ(r.lines, 2 + 2 + 2 + 3 + 1);
    ExpectNear(r.elements[8].a, 10, 10, 0, "closing line from the last point");
    ExpectNear(r.elements[8].b, 0, 0, 0, "to the first");
    // The planar spline x = t, y = 0, turned by view 3 and lifted to z 5.
    const Element& s = r.elements[9];
    ExpectNear(s.a, 0, 0, 5, "spline start");
    ExpectNear(s.b, 0, 1, 5, "spline end");

    // An array of no rows is stored empty and takes the older one's place:
    // the polyline over it draws nothing; no values per row store nothing.
    r = Import(
        "ARRAY,PTS[2][3]{0,0,0,10,0,0}\n"
        "ARRAY,PTS[0][3]\n"
        "POLYLINE,,PTS\n"
        "ARRAY,Q[2][3]{0,5,0,10,5,0}\n"
        "ARRAY,Q[2][0]\n"
        "POLYLINE,,Q\n");
    ASSERT_FALSE(r.refused) << r.status;
    ASSERT_EQ(r.lines, 1);
    ExpectNear(r.elements[0].a, 0, 5, 0, "the line over Q");
}

TEST(CadlReaderTest, AnnotationStatements) {
    Read r = Import(
        "NOTE,1,2,\"Hello, world\",,\n"
        "TEXT,0,0,`two\nparts`,90,2.5,,,,0\n"
        "LEADER,10,0,0,0,0\n"
        "LEADER,10,0,0,0,2\n"
        "LABEL,8,5,0,5,0,0,,1,1,\"L\"\n"
        "WITNESS,1,2,1,8\n"
        "ARRAY,D[19]{0,0,0,5,10,0,10,5,5,0,3,0,90,0,0,0,10,0,180}\n"
        "GENDIM,53,2,1,2,D,1,4,4,\"45\"\n"
        "GENDIM,1,2,1,2,D,1,4,4,\"45\"\n"
        "POINT,0,0,0\n");
    ASSERT_FALSE(r.refused) << r.status;
    ImpDrawing& d = *r.drawing;
    // NOTE, TEXT, and the kind-1 GENDIM's note.
    ASSERT_EQ(d.Notes().Count(), 3 + 1 + 1);  // the label's and the angular dimension's notes too
    auto first = ImpINlst::Read(1, d);
    EXPECT_EQ(first->Text(), "Hello, world");
    EXPECT_DOUBLE_EQ(first->Height(), 1.0);
    auto second = ImpINlst::Read(2, d);
    EXPECT_EQ(second->Text(), "two\nparts");
    EXPECT_NEAR(second->Direction().y(), 1.0, 1e-6);
    EXPECT_EQ(second->Level(), 0);  // a note's layer field of 0 sets layer 0
    EXPECT_EQ(r.elements.back().layer, 0);
    // Leaders: size 0 from the distance, size 2 as given; then the arrows of
    // both GENDIMs.
    auto l1 = ImpILl::Read(1, d), l2 = ImpILl::Read(2, d);
    EXPECT_DOUBLE_EQ(l1->Width(), 1.0);
    EXPECT_DOUBLE_EQ(l2->Width(), 2.0);
    EXPECT_EQ(l1->Kind(), 11);
    auto label = ImpIlstG::Read(1, d);
    ASSERT_EQ(label->leaders.size(), 1u);
    EXPECT_DOUBLE_EQ(label->leaders[0].Width(), 0.5);
    EXPECT_EQ(label->leaders[0].Count(), 2);
    auto w = ImpIWl::Read(1, d);
    ASSERT_EQ(w->Count(), 3);
    ExpectNear(w->Points()[1], 1, 2, 0, "witness repeats its first point");
    ExpectNear(w->Points()[2], 1, 8, 0, "witness end");
    ASSERT_EQ(d.Angular().Count(), 1);
    auto ang = ImpIAlst::Read(1, d);
    EXPECT_DOUBLE_EQ(ang->radius, 3.0);
    EXPECT_EQ(ang->notes.size(), 1u);
    // Two witness lines and two arrows for each GENDIM.
    EXPECT_EQ(d.Witnesses().Count(), 1 + 2 + 2);
    EXPECT_EQ(d.Leaders().Count(), 2 + 1 + 2 + 2 + 2);  // LEADERs, label, arcs, arrows twice

    // With dimensions off the dimension statements are passed over whole.
    Read off = Import("LABEL,8,5,0,5,0,0,,1,1,\"L\"\nLEADER,10,0,0,0,0\nNOTE,1,2,\"n\"\n", 0, 1);
    EXPECT_EQ(off.drawing->Labels().Count(), 0);
    EXPECT_EQ(off.drawing->Leaders().Count(), 0);
    EXPECT_EQ(off.drawing->Notes().Count(), 1);
    EXPECT_EQ(off.names, std::vector<std::string>{"NOTE"});
}

TEST(CadlReaderTest, GroupsBecomeBlocks) {
    Read r = Import(
        "LINE,0,0,0,1,0,0,,,,5,1\n"
        "LINE,0,1,0,1,1,0\n"
        "LINE,0,2,0,1,2,0,,,,5,2\n"
        "LINE,0,3,0,1,3,0,,,,5,1\n"
        "GROUP,\"BOLT\",5,1\n"
        "GROUP,\"NUT\",5,1\n"
        "LINE,0,4,0,1,4,0,,,,-1,0\n");
    ASSERT_EQ(r.lines, 5);
    // BOLT:1 (first and fourth), BOLT:2 (third), the group -1 pair, then the ungrouped.
    const double order[] = {0, 3, 2, 4, 1};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(r.elements[i].a.y(), order[i], 1e-9) << i;
    ASSERT_EQ(r.blocks.size(), 2u);
    EXPECT_STREQ(r.blocks[0].name, "BOLT:1");
    EXPECT_EQ(r.blocks[0].start, 1);
    EXPECT_STREQ(r.blocks[1].name, "BOLT:2");
    EXPECT_EQ(r.blocks[1].start, 1 + r.blocks[0].count);
    // No grouped statement: no block even with a GROUP statement.
    EXPECT_TRUE(Import("LINE,0,0,0,1,0,0\nGROUP,\"A\",1,1\n").blocks.empty());
}

TEST(CadlReaderTest, MalformedFilesAreRefused) {
    for (const char* bad : {"NOTE,1,2,\"never closed\n", "ARRAY,P{1,2}\n", "NOTE,1,2,unquoted\n"}) {
        Read r = Import(std::string("LINE,0,0,0,1,0,0\n") + bad);
        EXPECT_TRUE(r.refused) << bad;
        EXPECT_TRUE(r.elements.empty()) << bad;
        EXPECT_TRUE(r.workRemoved) << bad;
    }
}

TEST(CadlReaderTest, SeededMutationsOfTheReader) {
    std::mt19937 rng(3303);
    const std::string seed =
        "VIEW,2,1,0,0,0,1,0,0,0,1\nLINE,0,0,0,1,0,0,,2,1,3,1\nARRAY,P[3][2]{0,0,0,1,1,0}\nPOLYGON,,,,P\n"
        "SPLINE,C2,P,1,0,0\nNOTE,1,2,\"x\",0,1\nGENDIM,53,1,1,1,P,1,0,0,\"a\"\nGROUP,\"G\",3,1\nCIRCLE,0,0,0,1\n";
    SetErrorReporter([](const char*, int, const std::string&, bool) {});
    for (int round = 0; round < 300; ++round) {
        std::string s = seed;
        for (int e = 0, n = 1 + static_cast<int>(rng() % 4); e < n && !s.empty(); ++e) {
            const std::size_t at = rng() % s.size();
            switch (rng() % 3) {
                case 0: s[at] = ",\"`[]{}0123456789\n-."[rng() % 20]; break;
                case 1: s.erase(at, 1 + rng() % 20); break;
                default: s.insert(at, std::string(1 + rng() % 3, ",9[\""[rng() % 4])); break;
            }
        }
        CadlFuzzOne(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    }
    SetErrorReporter({});
    ClearImportFatal();
}
