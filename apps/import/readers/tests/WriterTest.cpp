// The wireframe text writer: byte-exact records against golden files, the
// chain types among the elements written, units, layers, and the file left
// alone on failure; what it writes reads back to the same elements.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/ImpOut.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/WireframeReader.h"

using namespace imp;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path Golden(const char* name) { return fs::path(std::getenv("DRAWREADERS_GOLDEN")) / name; }

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "impout-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        ::chmod((dir_ / "locked.imp").c_str(), 0644);
        fs::remove_all(dir_);
    }
    std::string Write(GeomList& l, int units, ImpLayerMap* layers, const char* name = "out.imp") {
        ImpOut out((dir_ / name).string(), ImpOut::kText, 1);
        ImpResult r;
        r.units = units;
        r.geometry = &l;
        r.layers = layers;
        out.SetResult(r);
        EXPECT_EQ(out.Write(1), "");
        return Slurp(dir_ / name);
    }
    fs::path dir_;
};

GeomElem Line(double x1, double y1, double x2, double y2, int layer = 1) {
    GeomElem e(x1, y1, 0, x2, y2, 0);
    e.SetL(layer);
    return e;
}

// The drawing of the golden file: see edge_cases.imp line by line.
void EdgeCases(GeomList& l) {
    l.AddLine(Line(0, 0, 1, 0), CHAIN_FIRST);
    l.AddArc(GeomArc(1, 1, 1, 0, 2, 1, 0), CHAIN_INTERIOR);
    l.AddLine(Line(2, 1, 2, 3), CHAIN_LAST);
    l.AddArc(GeomArc(5, 5, 6, 5, 6, 5, 0), CHAIN_SINGLE);        // a full circle alone
    l.AddPoint(Point3d(9, 9, 0), 3, 1, 0);                       // points are not written
    l.AddLine(Line(3, 3, 3, 3), CHAIN_SINGLE);                   // zero length: not written
    l.AddLine(Line(4, 4, 4.0000001, 4), CHAIN_SINGLE);           // tiny: written
    l.AddLine(Line(0, 10, 1, 10, 2), CHAIN_FIRST);               // layer 2 is off
    l.AddLine(Line(1, 10, 2, 10), CHAIN_INTERIOR);
    l.AddLine(Line(2, 10, 3, 10), CHAIN_LAST);
    l.AddLine(Line(0, 12, 1, 12, 2), CHAIN_FIRST);
    l.AddLine(Line(1, 12, 2, 12), CHAIN_LAST);                   // a lone survivor
    l.AddLine(Line(10, 0, 11, 0), CHAIN_FIRST);
    l.AddArc(GeomArc(11, 1, 11, 0, 11, 0, 0), CHAIN_INTERIOR);   // a full circle inside a chain
    l.AddLine(Line(11, 0, 12, 0), CHAIN_LAST);
}

}  // namespace

TEST_F(WriterTest, EdgeCasesMatchTheGoldenFile) {
    GeomList l;
    EdgeCases(l);
    ImpLayerMap layers;
    layers.Number(1);
    layers.SetOn(layers.Number(2), false);
    EXPECT_EQ(Write(l, 0, &layers), Slurp(Golden("edge_cases.imp")));
}

TEST_F(WriterTest, MillimetresBecomeInches) {
    GeomList l;
    l.AddLine(Line(0, 0, 25.4, 0), CHAIN_SINGLE);
    l.AddArc(GeomArc(0, 0, 25.4, 0, 0, 25.4, 0), CHAIN_SINGLE);
    EXPECT_EQ(Write(l, 1, nullptr), Slurp(Golden("millimetres.imp")));
    // Any of the ten units reaches inches.
    GeomList feet;
    feet.AddLine(Line(0, 0, 1, 0), CHAIN_SINGLE);
    EXPECT_EQ(Write(feet, 2, nullptr), "1 0.000000 0.000000 0.000000 12.000000 0.000000 0.000000\n");
    // A layer the map does not hold counts as off; no map writes everything.
    ImpLayerMap other;
    other.Number(7);
    EXPECT_EQ(Write(feet, 0, &other), "");
}

TEST_F(WriterTest, WhatIsWrittenReadsBack) {
    GeomList l;
    EdgeCases(l);
    const std::string text = Write(l, 0, nullptr);
    GeomList back;
    WireframeLoad load;
    ASSERT_TRUE(LoadWireframeText(text, back, WireframeRule::Importer, &load)) << load.error;
    // Element by element, written (full circles as two halves) against read.
    auto elements = [](GeomList& g) {
        std::vector<std::vector<double>> out;
        g.Rewind();
        for (int k = g.NextElement(0); k != GDONE; k = g.NextElement(0)) {
            if (k == GARC) {
                const Point3d c = g.GetSecondPoint();
                const Vector3d a = g.ArcAxis();
                const Point3d s = g.GetPoint(), e = g.GetSecondPoint();
                if (a.Length() >= 2 * std::numbers::pi - 0.01) {
                    // Compare as two half arcs.
                    const Point3d opposite(2 * c.x() - s.x(), 2 * c.y() - s.y(), 2 * c.z() - s.z());
                    out.push_back({0, s.x(), s.y(), opposite.x(), opposite.y()});
                    out.push_back({0, opposite.x(), opposite.y(), e.x(), e.y()});
                } else {
                    out.push_back({0, s.x(), s.y(), e.x(), e.y()});
                }
            } else if (k == GLINE) {
                const Point3d s = g.GetPoint(), e = g.GetSecondPoint();
                if (Distance3d(s, e) > 1e-6) out.push_back({1, s.x(), s.y(), e.x(), e.y()});
            }
        }
        return out;
    };
    const auto a = elements(l), b = elements(back);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t k = 0; k < a[i].size(); ++k) EXPECT_NEAR(a[i][k], b[i][k], 1e-5) << i << "/" << k;
    // The chains come back as chains.
    back.Rewind();
    int chains = 0;
    for (int k = back.NextElement(0); k != GDONE; k = back.NextElement(0)) chains += k == GSINGLE_ELEMENT;
    // Chain, two halves of the lone circle, tiny line, three chains.
    EXPECT_EQ(chains, 7);
}

TEST_F(WriterTest, FailuresKeepTheOldFile) {
    GeomList l;
    l.AddLine(Line(0, 0, 1, 0), CHAIN_SINGLE);
    const fs::path locked = dir_ / "locked.imp";
    std::ofstream(locked) << "old\n";
    ::chmod(locked.c_str(), 0444);
    ImpResult r;
    r.units = 0;
    r.geometry = &l;
    if (::access(locked.c_str(), W_OK) != 0) {
        ImpOut out(locked.string(), ImpOut::kText, 1);
        out.SetResult(r);
        EXPECT_EQ(out.Write(1), "cannot write " + locked.string() + ": the file is write-protected");
        EXPECT_EQ(out.ErrorCode(), 4);
        EXPECT_EQ(Slurp(locked), "old\n");
    }
    // Each failure names the file and its reason (every one of them was
    // "...your disk may be out of space or write-protected").
    fs::create_directories(dir_ / "afolder.imp");
    const struct {
        fs::path target;
        const char* reason;
    } failures[] = {
        {dir_ / "no" / "such" / "folder.imp", "No such file or directory"},
        {dir_ / "afolder.imp", "afolder.imp"},
        {dir_ / (std::string(256, 'n') + ".imp"), "File name too long"},
    };
    for (const auto& f : failures) {
        ImpOut out(f.target.string(), ImpOut::kText, 1);
        out.SetResult(r);
        const std::string message = out.Write(1);
        EXPECT_EQ(out.ErrorCode(), 4) << f.target;
        EXPECT_NE(message.find(f.target.filename().string()), std::string::npos) << message;
        EXPECT_NE(message.find(f.reason), std::string::npos) << message;
        EXPECT_EQ(message.find("out of space"), std::string::npos) << message;
    }
    // No output at all leaves an existing file as it was.
    std::ofstream(dir_ / "keep.imp") << "keep\n";
    ImpOut none((dir_ / "keep.imp").string(), ImpOut::kNone, 1);
    none.SetResult(r);
    EXPECT_EQ(none.Write(1), "");
    EXPECT_EQ(Slurp(dir_ / "keep.imp"), "keep\n");
}
