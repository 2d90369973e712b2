// The headless unfold program on the bundled sample: its printout, its JSON,
// the flat pattern file, a run stopped on an issue saved and resumed from
// the model image, and refused command lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

struct Ran {
    int status = -1;
    std::string out;
};

Ran RunTool(const std::string& args) {
    Ran r;
    const std::string cmd = std::string(UNFOLD_TOOL) + " " + args + " 2>&1";
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class UnfoldTool : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("unfold-tool-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        sample_ = std::string(SAMPLES_DIR) + "/hat.imp";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Tables() const { return std::string(" --tables ") + CHECK_TABLES_DIR; }
    fs::path dir_;
    std::string sample_;
};

TEST_F(UnfoldTool, SampleHatUnfoldsToItsFlatPattern) {
    const fs::path json = dir_ / "hat.json", flat = dir_ / "flat.imp";
    const Ran r = RunTool(sample_ + " --base 1,2" + Tables() + " --json " + json.string() + " --flat " + flat.string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("flat pattern 60.0000 x 120.7133"), std::string::npos) << r.out;
    const std::string j = Read(json);
    EXPECT_NE(j.find("\"result\": -2"), std::string::npos) << j;
    EXPECT_NE(j.find("\"flanges\": 5"), std::string::npos);
    EXPECT_NE(j.find("\"bends\": 4"), std::string::npos);
    EXPECT_NE(j.find("\"issues\": []"), std::string::npos);
    EXPECT_NE(j.find("\"neutral_axis\": 0.44"), std::string::npos);
    // The flat pattern file is a wireframe text file of lines and arcs in z = 0.
    std::istringstream lines(Read(flat));
    std::string line;
    int records = 0;
    while (std::getline(lines, line)) {
        ++records;
        EXPECT_TRUE(line.rfind("1 ", 0) == 0 || line.rfind("2 ", 0) == 0) << line;
    }
    EXPECT_GT(records, 40);
    // Another neutral-axis factor: only the developed length changes.
    const Ran k = RunTool(sample_ + " --base 1,2 --neutral-axis 0.3" + Tables());
    ASSERT_EQ(k.status, 0) << k.out;
    EXPECT_NE(k.out.find("flat pattern 60.0000 x 119.3938"), std::string::npos) << k.out;
}

// The tube closes on itself: four flanges and four bends, the ring cut at
// the last bend into one strip.
TEST_F(UnfoldTool, SampleTubeUnfoldsToOneStrip) {
    const fs::path json = dir_ / "tube.json";
    const Ran r = RunTool(std::string(SAMPLES_DIR) + "/tube.imp --base 3,5" + Tables() + " --json " + json.string());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("flat pattern 60.0000 x 146.7133"), std::string::npos) << r.out;
    const std::string j = Read(json);
    EXPECT_NE(j.find("\"result\": -2"), std::string::npos) << j;
    EXPECT_NE(j.find("\"flanges\": 4"), std::string::npos);
    EXPECT_NE(j.find("\"bends\": 4"), std::string::npos);
    EXPECT_NE(j.find("\"issues\": []"), std::string::npos);
}

// A duplicate thickness line stops the run (exit 2); the image saved then
// resumes with --load and --resolve first to the part of the clean sample.
TEST_F(UnfoldTool, StoppedRunSavedAndResumed) {
    std::string text = Read(sample_);
    text += "1 60 0 0 0 0 1.5\n";  // on top of the base flange's corner thickness line
    const fs::path part = dir_ / "dup.imp", image = dir_ / "dup.mdl", json = dir_ / "dup.json";
    std::ofstream(part) << text;
    const Ran stop = RunTool(part.string() + " --base 1,2" + Tables() + " --save " + image.string() + " --json " +
                             json.string());
    ASSERT_EQ(stop.status, 2) << stop.out;
    EXPECT_NE(stop.out.find("issue 1001: Minor Error 1001: Duplicated Geometry"), std::string::npos) << stop.out;
    EXPECT_NE(Read(json).find("\"issues\": [1001]"), std::string::npos);
    ASSERT_TRUE(fs::exists(image));
    const Ran resumed = RunTool("--load " + image.string() + " --resolve first" + Tables());
    ASSERT_EQ(resumed.status, 0) << resumed.out;
    EXPECT_NE(resumed.out.find("result -2"), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find("flat pattern 60.0000 x 120.7133"), std::string::npos) << resumed.out;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The L with the side line of its base flange written twice stops
// inside the first flange, at the vertex that opens the bend. Saved there
// and resumed, it used to end in an endless 3002 with a bend of 180 degrees
// and the base flange alone; it must end as the run without a stop does
// (45 wide, 25 + 18 + the quarter bend at radius 3 + 0.44 * 2 long).
TEST_F(UnfoldTool, StoppedInsideTheFirstFlangeSavedAndResumedEndsAsTheRunWithoutAStop) {
    const std::string part = std::string(TEST_DATA_DIR) + "/l90_dup.imp";
    const std::string flat = "flat pattern 45.0000 x 49.0947";
    const Ran straight = RunTool(part + " --base 1,2 --resolve first" + Tables());
    ASSERT_EQ(straight.status, 0) << straight.out;
    EXPECT_NE(straight.out.find(flat), std::string::npos) << straight.out;

    const fs::path image = dir_ / "stopped.mdl";
    const Ran stop = RunTool(part + " --base 1,2" + Tables() + " --save " + image.string());
    ASSERT_EQ(stop.status, 2) << stop.out;
    ASSERT_NE(stop.out.find("issue 1001"), std::string::npos) << stop.out;
    const Ran resumed = RunTool("--load " + image.string() + " --resolve first" + Tables());
    ASSERT_EQ(resumed.status, 0) << resumed.out;
    EXPECT_NE(resumed.out.find("result -2"), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find(flat), std::string::npos) << resumed.out;
    EXPECT_NE(resumed.out.find("angle 90.0000 deg"), std::string::npos) << resumed.out;
    EXPECT_EQ(Count(resumed.out, "issue "), 1) << resumed.out;

    // An image written before the walk was kept ends at the window's name:
    // it still loads and resumes. A damaged walk is passed over: the part
    // loads and resumes from the block alone.
    const std::string bytes = Bytes(image);
    const std::size_t tail = bytes.rfind("WLKS");
    ASSERT_NE(tail, std::string::npos);
    const fs::path old = dir_ / "old.mdl", broken = dir_ / "broken.mdl";
    std::ofstream(old, std::ios::binary) << bytes.substr(0, tail);
    std::string damaged = bytes;
    damaged.resize(damaged.size() - 9);
    std::ofstream(broken, std::ios::binary) << damaged;
    const Ran fromOld = RunTool("--load " + old.string() + Tables());
    EXPECT_EQ(fromOld.status, 2) << fromOld.out;
    EXPECT_NE(fromOld.out.find("issue 1001"), std::string::npos) << fromOld.out;
    const Ran fromBroken = RunTool("--load " + broken.string() + " --resolve first" + Tables());
    EXPECT_NE(fromBroken.status, 1) << fromBroken.out;
    EXPECT_NE(fromBroken.out.find("result "), std::string::npos) << fromBroken.out;
}

// A base picked on the bend's tangent lines raises 3003, which no
// answer can settle: it is asked once and the run stops (it was asked
// 10,001 times with a Continue that could never succeed).
TEST_F(UnfoldTool, AnIssueWithoutAnAnswerIsAskedOnce) {
    const Ran r = RunTool(std::string(TEST_DATA_DIR) + "/l90.imp --base 9,10 --resolve first" + Tables());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(Count(r.out, "issue 3003"), 1) << r.out;
}

// The hat with a 20 x 10 hole drawn on one face of its top, with
// the cut-outs taken without the thickness: the hole is walked and cut out
// of the flat (it came back as an endless 2003 and the flat stopped at the
// base flange's side).
TEST_F(UnfoldTool, AHoleDrawnOnOneFaceIsCutOutWithoutTheThickness) {
    for (const char* name : {"hat_hole_z29.imp", "hat_hole_z30.imp"}) {
        SCOPED_TRACE(name);
        const fs::path flat = dir_ / "flat.imp";
        const Ran r = RunTool(std::string(TEST_DATA_DIR) + "/" + name + " --base 1,2 --cutouts thin --resolve first" +
                              Tables() + " --flat " + flat.string());
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("result -2"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("flat pattern 60.0000 x 120.7133"), std::string::npos) << r.out;
        EXPECT_EQ(Count(r.out, "issue "), 0) << r.out;
        // The hole's four sides lie inside the flat, 20 along the width and
        // 10 along the strip.
        std::istringstream lines(Read(flat));
        std::string line;
        int sides = 0;
        while (std::getline(lines, line)) {
            int kind = 0;
            double x, y, z, dx, dy, dz;
            if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf %lf %lf", &kind, &x, &y, &z, &dx, &dy, &dz) != 7 ||
                kind != 1)
                continue;
            const double len = std::hypot(dx, dy);
            const bool inside = x > 1 && x < 59 && x + dx > 1 && x + dx < 59 && y > 13 && y < 108;
            if (inside && (std::fabs(len - 20) < 1e-6 || std::fabs(len - 10) < 1e-6)) ++sides;
        }
        EXPECT_EQ(sides, 4) << Read(flat);
    }
}

// The flat pattern file read back as closed loops of its lines and arcs:
// the material's area (the largest loop less the loops inside it) and the
// number of holes. Arcs are followed in fine steps.
struct FlatShape {
    double area = 0;
    int holes = 0;
    int open = 0;  // runs of records that close no loop (a bend's lines)
};

FlatShape ShapeOfFlat(const std::string& text) {
    struct Seg {
        double x0, y0, x1, y1;
        std::vector<std::pair<double, double>> path;
    };
    std::vector<Seg> segs;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        int kind = 0;
        f >> kind;
        Seg g;
        if (kind == 1) {
            double x, y, z, dx, dy, dz;
            if (!(f >> x >> y >> z >> dx >> dy >> dz)) continue;
            g.path = {{x, y}, {x + dx, y + dy}};
        } else if (kind == 2) {
            double cx, cy, cz, nx, ny, nz, sx, sy, sz, r, a;
            if (!(f >> cx >> cy >> cz >> nx >> ny >> nz >> sx >> sy >> sz >> r >> a)) continue;
            const double sign = nz < 0 ? -1 : 1, a0 = std::atan2(sy, sx);
            const int n = 512;
            for (int i = 0; i <= n; ++i) {
                const double t = a0 + sign * a * i / n;
                g.path.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
            }
        } else {
            continue;
        }
        g.x0 = g.path.front().first, g.y0 = g.path.front().second;
        g.x1 = g.path.back().first, g.y1 = g.path.back().second;
        segs.push_back(std::move(g));
    }
    auto near = [](double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by) < 1e-3; };
    // Loops of consecutive records, each record joined at either end.
    std::vector<std::vector<std::pair<double, double>>> loops;
    FlatShape shape;
    std::vector<std::pair<double, double>> loop;
    for (const Seg& g : segs) {
        std::vector<std::pair<double, double>> p = g.path;
        if (!loop.empty()) {
            const auto& end = loop.back();
            if (near(end.first, end.second, g.x1, g.y1)) std::reverse(p.begin(), p.end());
            else if (!near(end.first, end.second, g.x0, g.y0)) {
                // The loop so far may run the other way from its first record.
                std::reverse(loop.begin(), loop.end());
                const auto& other = loop.back();
                if (near(other.first, other.second, g.x1, g.y1)) std::reverse(p.begin(), p.end());
                else if (!near(other.first, other.second, g.x0, g.y0)) {
                    ++shape.open;
                    loop.clear();
                }
            }
        }
        if (loop.empty()) loop = p;
        else loop.insert(loop.end(), p.begin() + 1, p.end());
        if (loop.size() > 2 && near(loop.front().first, loop.front().second, loop.back().first, loop.back().second)) {
            loops.push_back(loop);
            loop.clear();
        }
    }
    if (!loop.empty()) ++shape.open;
    auto area = [](const std::vector<std::pair<double, double>>& l) {
        double a = 0;
        for (std::size_t i = 0; i + 1 < l.size(); ++i) a += l[i].first * l[i + 1].second - l[i + 1].first * l[i].second;
        return std::fabs(a) / 2;
    };
    auto inside = [](const std::vector<std::pair<double, double>>& l, double x, double y) {
        bool in = false;
        for (std::size_t i = 0; i + 1 < l.size(); ++i) {
            const auto& a = l[i];
            const auto& b = l[i + 1];
            if ((a.second > y) != (b.second > y) &&
                x < a.first + (y - a.second) * (b.first - a.first) / (b.second - a.second))
                in = !in;
        }
        return in;
    };
    // A loop whose centre lies inside another loop is a hole of it; the
    // others are pieces of the material side by side.
    for (std::size_t i = 0; i < loops.size(); ++i) {
        double cx = 0, cy = 0;
        for (std::size_t k = 0; k + 1 < loops[i].size(); ++k) cx += loops[i][k].first, cy += loops[i][k].second;
        cx /= static_cast<double>(loops[i].size() - 1), cy /= static_cast<double>(loops[i].size() - 1);
        bool hole = false;
        for (std::size_t k = 0; k < loops.size() && !hole; ++k)
            hole = k != i && area(loops[k]) > area(loops[i]) && inside(loops[k], cx, cy);
        shape.area += hole ? -area(loops[i]) : area(loops[i]);
        shape.holes += hole ? 1 : 0;
    }
    return shape;
}

// The L of 45 x 49.0947 with the inner side line of its base split in two
// (split6: the other end; split7: at 12.5): the walk came back to the same
// vertex pair for ever. Every run ends, with the disconnected vertex named
// at its place; the image saved there opens again (it was refused whole as
// a wrong format) and resumes to a run that ends.
TEST_F(UnfoldTool, ASideLineSplitOnOneFaceEndsAndItsStopOpensAgain) {
    for (const char* name : {"l90_split5.imp", "l90_split6.imp", "l90_split7.imp"}) {
        SCOPED_TRACE(name);
        const std::string part = std::string(TEST_DATA_DIR) + "/" + name;
        const fs::path image = dir_ / "split.mdl";
        const Ran stop = RunTool(part + " --base 1,2" + Tables() + " --save " + image.string());
        ASSERT_EQ(stop.status, 2) << stop.out;
        EXPECT_EQ(Count(stop.out, "issue "), 1) << stop.out;
        const Ran first = RunTool(part + " --base 1,2 --resolve first" + Tables());
        EXPECT_EQ(first.status, 2) << first.out;
        EXPECT_LE(Count(first.out, "issue "), 3) << first.out;
        const Ran resumed = RunTool("--load " + image.string() + " --resolve first" + Tables());
        EXPECT_EQ(resumed.status, 2) << resumed.out;
        EXPECT_EQ(resumed.out.find("not a model image"), std::string::npos) << resumed.out;
        EXPECT_NE(resumed.out.find("result 0"), std::string::npos) << resumed.out;
        EXPECT_LE(Count(resumed.out, "issue "), 3) << resumed.out;
    }
    const Ran at = RunTool(std::string(TEST_DATA_DIR) + "/l90_split7.imp --base 1,2" + Tables());
    EXPECT_NE(at.out.find("issue 2003"), std::string::npos) << at.out;
    EXPECT_NE(at.out.find("(0.0000, 12.5000, 2.0000)"), std::string::npos) << at.out;
}

// Cut-outs without the thickness and a scribe line on the base's outer
// face: 3002 came back 10,001 times under Continue. A critical issue offers
// no Continue on the unchanged part, so the run asks once and stops.
TEST_F(UnfoldTool, ACriticalIssueIsAskedOnceUnderTheFirstAnswer) {
    const Ran r = RunTool(std::string(TEST_DATA_DIR) + "/l90_scribe.imp --base 1,2 --cutouts thin --resolve first" +
                          Tables());
    EXPECT_EQ(r.status, 2) << r.out.substr(0, 2000);
    EXPECT_EQ(Count(r.out, "issue 3002"), 1) << r.out.substr(0, 2000);
}

// A construction line from the base's corner: the unfold stopped with a
// software error whose detail said nothing goes on there. It is a geometry
// of no flange, offered for deletion; deleted, the flat is the L's.
TEST_F(UnfoldTool, AStrayFromAVertexIsOfferedForDeletion) {
    const std::string part = std::string(TEST_DATA_DIR) + "/l90_strayvertex.imp";
    const Ran stop = RunTool(part + " --base 1,2" + Tables());
    EXPECT_EQ(stop.status, 2) << stop.out;
    EXPECT_NE(stop.out.find("issue 2016"), std::string::npos) << stop.out;
    EXPECT_EQ(stop.out.find("issue 3001"), std::string::npos) << stop.out;
    const fs::path flat = dir_ / "flat.imp", image = dir_ / "stray.mdl";
    const Ran deleted = RunTool(part + " --base 1,2 --resolve first" + Tables() + " --flat " + flat.string());
    ASSERT_EQ(deleted.status, 0) << deleted.out;
    EXPECT_NE(deleted.out.find("flat pattern 45.0000 x 49.0947"), std::string::npos) << deleted.out;
    EXPECT_NEAR(ShapeOfFlat(Read(flat)).area, 45 * (25 + 18 + kPi / 2 * (3 + 0.44 * 2)), 1e-3);
    // Saved at that stop, the part resumes the same way.
    ASSERT_EQ(RunTool(part + " --base 1,2" + Tables() + " --save " + image.string()).status, 2);
    const Ran resumed = RunTool("--load " + image.string() + " --resolve first" + Tables());
    EXPECT_EQ(resumed.status, 0) << resumed.out;
    EXPECT_NE(resumed.out.find("flat pattern 45.0000 x 49.0947"), std::string::npos) << resumed.out;
}

// The L with an edge missing stops where the tables hold no rule; the
// detail counts what goes on at the vertex in plain words.
TEST_F(UnfoldTool, ASoftwareErrorSaysWhatGoesOnInPlainWords) {
    const Ran r = RunTool(std::string(TEST_DATA_DIR) + "/l90_gap.imp --base 1,2" + Tables());
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("issue 3001"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("1 geometries"), std::string::npos) << r.out;
}

// A hole's line or arc drawn twice stops the run inside the cut-out walk;
// saved there and resumed, the flat lost the hole (or laid its faces out
// elsewhere) without a word. The resumed flat has the outline and holes of
// the run without the stop, judged by the area the parts' own numbers give.
TEST_F(UnfoldTool, AStopInsideACutOutWalkResumesToTheSameOutlineAndHoles) {
    const double l = 45 * (25 + 18 + kPi / 2 * (3 + 0.44 * 2));
    const struct {
        const char* name;
        const char* args;
        double area;
        int holes;
    } cases[] = {
        {"l90_hb_duphole.imp", " --base 1,2", l - 15 * 6, 1},
        {"c0362_tray_duphole.imp", " --base 1,2 --cutouts thin", 9268.081739707653, 3},
        {"c0221_slot_duparc.imp", " --base 7,8 --cutouts thick", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string part = std::string(TEST_DATA_DIR) + "/" + c.name;
        const fs::path flat = dir_ / "straight.imp", image = dir_ / "hole.mdl", again = dir_ / "resumed.imp";
        const Ran straight = RunTool(part + c.args + " --resolve first" + Tables() + " --flat " + flat.string());
        ASSERT_EQ(straight.status, 0) << straight.out;
        const FlatShape s = ShapeOfFlat(Read(flat));
        if (c.area > 0) { EXPECT_NEAR(s.area, c.area, 1e-3 * c.area); }
        if (c.holes >= 0) { EXPECT_EQ(s.holes, c.holes); }
        const Ran stop = RunTool(part + c.args + Tables() + " --save " + image.string());
        ASSERT_EQ(stop.status, 2) << stop.out;
        const Ran resumed = RunTool("--load " + image.string() + " --resolve first" + std::string(c.args).substr(
                                        std::string(c.args).find("--cutouts") == std::string::npos
                                            ? std::string(c.args).size()
                                            : std::string(c.args).find(" --cutouts")) +
                                    Tables() + " --flat " + again.string());
        ASSERT_EQ(resumed.status, 0) << resumed.out;
        const FlatShape r = ShapeOfFlat(Read(again));
        EXPECT_NEAR(r.area, s.area, 1e-3 * s.area);
        EXPECT_EQ(r.holes, s.holes);
    }
}

TEST_F(UnfoldTool, BadInputIsAnErrorAndWritesNothing) {
    const fs::path json = dir_ / "x.json";
    const std::string cases[] = {
        sample_,                                   // no base lines
        sample_ + " --base 1",                     // one record only
        sample_ + " --base 1,999",                 // beyond the file
        sample_ + " --base 1,3",                   // not a base flange
        sample_ + " --base 1,2 --cutouts some",    // unknown choice
        sample_ + " --base 1,2 --neutral-axis 2",  // out of range
        "--load " + sample_,                       // not a model image
    };
    for (const std::string& c : cases) {
        const Ran r = RunTool(c + Tables() + " --json " + json.string());
        EXPECT_EQ(r.status, 1) << c << "\n" << r.out;
        EXPECT_FALSE(fs::exists(json)) << c;
    }
}

// A folder given as the part was reported as "the file has 0
// records"; a folder, a missing and an empty file are each said as such.
TEST_F(UnfoldTool, AFolderOrAnEmptyPartIsSaidAsSuch) {
    fs::create_directories(dir_ / "adir.imp");
    std::ofstream(dir_ / "empty.imp").flush();
    const fs::path json = dir_ / "x.json";
    const struct {
        fs::path part;
        const char* said;
    } cases[] = {{dir_ / "adir.imp", "is a folder"}, {dir_ / "nothere.imp", "no such file"}, {dir_ / "empty.imp", ""}};
    for (const auto& c : cases) {
        const Ran r = RunTool(c.part.string() + " --base 1,2" + Tables() + " --json " + json.string());
        EXPECT_EQ(r.status, 1) << c.part << "\n" << r.out;
        EXPECT_EQ(r.out.find("records"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.part.string()), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(json));
    }
}

}  // namespace

// The flat pattern, the model image and the summary of one run appear
// together or not at all: a summary that cannot be written (its name is a
// folder) left the flat pattern and the image written before it.
TEST_F(UnfoldTool, OutputsOfARunAreWrittenAllOrNothing) {
    const fs::path flat = dir_ / "o.imp", image = dir_ / "o.mdl", json = dir_ / "o.json";
    fs::create_directories(json);
    const std::string outputs = " --flat " + flat.string() + " --save " + image.string() + " --json " + json.string();
    const Ran fresh = RunTool(sample_ + " --base 1,2" + Tables() + outputs);
    EXPECT_EQ(fresh.status, 1) << fresh.out;
    EXPECT_NE(fresh.out.find("o.json"), std::string::npos) << fresh.out;
    EXPECT_FALSE(fs::exists(flat));
    EXPECT_FALSE(fs::exists(image));
    // Earlier outputs of the same names stay as they were.
    std::ofstream(flat) << "old flat";
    std::ofstream(image) << "old image";
    const Ran again = RunTool(sample_ + " --base 1,2" + Tables() + outputs);
    EXPECT_EQ(again.status, 1) << again.out;
    EXPECT_EQ(Read(flat), "old flat");
    EXPECT_EQ(Read(image), "old image");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left.size(), 3u) << "no temporary is left";
    // With a summary that can be written, all three are.
    fs::remove(json);
    const Ran ok = RunTool(sample_ + " --base 1,2" + Tables() + outputs);
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_NE(Read(flat), "old flat");
    EXPECT_NE(Read(image), "old image");
    EXPECT_NE(Read(json).find("\"result\""), std::string::npos);
    // The image written so is one the tool resumes from.
    const Ran resumed = RunTool("--load " + image.string() + Tables());
    EXPECT_NE(resumed.out.find("flat pattern 60.0000 x 120.7133"), std::string::npos) << resumed.out;
}

// The program opens no window: whatever it does (a whole run with every
// output, a run stopped on an issue, the resume from its model image, a
// refused command line) it maps no Qt and no GL, whose loading alone took
// longer than a small part's unfold.
TEST_F(UnfoldTool, TheProgramMapsNoWindowSystem) {
    std::string text = Read(sample_);
    text += "1 60 0 0 0 0 1.5\n";  // a duplicate line: the run stops on an issue
    const fs::path dup = dir_ / "dup.imp", image = dir_ / "dup.mdl";
    std::ofstream(dup) << text;
    const std::string outputs = " --flat " + (dir_ / "f.imp").string() + " --json " + (dir_ / "f.json").string() +
                                " --save " + (dir_ / "f.mdl").string();
    const struct {
        std::string args;
        int status;
    } runs[] = {
        {sample_ + " --base 1,2" + Tables() + outputs, 0},
        {dup.string() + " --base 1,2" + Tables() + " --save " + image.string(), 2},
        {"--load " + image.string() + " --resolve first" + Tables(), 0},
        {sample_ + " --base 1,3" + Tables(), 1},
        {sample_ + " --cutouts some", 1},
    };
    ::setenv("LD_DEBUG", "files", 1);
    for (const auto& run : runs) {
        SCOPED_TRACE(run.args);
        const Ran r = RunTool(run.args);
        EXPECT_EQ(r.status, run.status) << r.out;
        ASSERT_NE(r.out.find("file=libc.so"), std::string::npos) << "the loader's report is missing";
        for (const char* library : {"libQt6", "libGL", "libEGL", "libOpenGL", "libX11", "libxcb"})
            EXPECT_EQ(r.out.find(library), std::string::npos) << library << " mapped:\n" << r.out;
    }
    ::unsetenv("LD_DEBUG");
}
