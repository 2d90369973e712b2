// The programs run as a user runs them: SheetSolver driven by its command
// line (menu commands, picks at model points, dialog buttons pressed through
// the windows), the headless unfold and the render tool, each in a scratch
// root of its own. The L bracket of the fixtures is 45 wide, 2 thick, bent
// 90 degrees with an inside radius of 3 between legs of 25 and 18, so its
// flat pattern is 45 by 25 + 18 + pi/2 * (3 + K * 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Ran {
    int status = -1;  // the exit status, or 128 + the signal
    std::string out;
};

const double kPi = 3.14159265358979323846;

double FlatLength(double k) { return 25 + 18 + kPi / 2 * (3 + k * 2); }

class Programs : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("program-run-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    static std::string Data(const char* name) { return std::string(PROGRAM_TEST_DATA) + "/" + name; }
    std::string At(const std::string& name) const { return (root_ / name).string(); }

    Ran Run(const std::string& program, const std::string& args) const {
        Ran r;
        const std::string cmd = "cd '" + root_.string() + "' && KORVEN_ROOT='" + root_.string() +
                                "' QT_QPA_PLATFORM=offscreen '" + program + "' " + args + " 2>&1";
        std::FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return r;
        char buf[1024];
        while (std::fgets(buf, sizeof buf, p)) r.out += buf;
        const int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
        return r;
    }
    Ran Solver(const std::string& args) const { return Run(SHEETSOLVER, args); }
    Ran Unfold(const std::string& args) const {
        return Run(UNFOLD_TOOL, args + " --tables " + std::string(CHECK_TABLES_DIR));
    }
    Ran Render(const std::string& args) const { return Run(RENDER_TOOL, args); }

    // The picks of the base flange: the outer and the inner line along the
    // bracket's free edge.
    static std::string Unfolded() {
        return " --command 1312 --command 1310 --command 14023 --click-model 22.5,0,0 --click-model 22.5,0,2";
    }

    fs::path root_;
};

// The records of a wireframe text file, as numbers.
std::vector<std::vector<double>> Records(const std::string& path) {
    std::vector<std::vector<double>> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<double> v;
        for (double d; words >> d;) v.push_back(d);
        if (!v.empty()) out.push_back(v);
    }
    return out;
}

// The size of a flat pattern file (lines and arcs in z = 0), smaller side
// first, from the lines' ends and the arcs' ends and quadrant points.
std::pair<double, double> FlatSize(const std::string& path) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    auto take = [&](double x, double y) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    };
    for (const auto& r : Records(path)) {
        if (r.size() == 7) {
            take(r[1], r[2]);
            take(r[1] + r[4], r[2] + r[5]);
        } else if (r.size() == 12) {
            const double cx = r[1], cy = r[2], sx = r[7], sy = r[8], sweep = r[11] * (r[6] < 0 ? -1 : 1);
            for (int i = 0; i <= 64; ++i) {
                const double a = sweep * i / 64, c = std::cos(a), s = std::sin(a);
                take(cx + c * sx - s * sy, cy + s * sx + c * sy);
            }
        }
    }
    if (x1 < x0) return {0, 0};
    return {std::min(x1 - x0, y1 - y0), std::max(x1 - x0, y1 - y0)};
}

// "flat pattern W x H" of a printout.
std::pair<double, double> PrintedFlat(const std::string& out) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("flat pattern ([0-9.]+) x ([0-9.]+)"))) return {0, 0};
    return {std::stod(m[1]), std::stod(m[2])};
}

std::string PrintedLine(const std::string& out, const char* head) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(std::string("(") + head + "[^\n]*)"))) return {};
    return m[1];
}

// The fixture's stray line from (10, 10, 10) by (5, 5, 5).
bool HasStrayLine(const std::string& path) {
    for (const auto& r : Records(path))
        if (r.size() == 7 && r[0] == 1 && r[1] == 10 && r[2] == 10 && r[3] == 10 && r[4] == 5 && r[5] == 5 && r[6] == 5)
            return true;
    return false;
}

// The geometry of a wireframe text file, one text per line or arc, sorted:
// a line by its two ends, an arc by its centre, radius and two ends, each
// end rounded to 1e-4 and the ends in either order, so a chain record and a
// record of its own, or an arc written from its other end, read alike.
std::vector<std::string> Geometry(const std::string& path) {
    auto point = [](double x, double y, double z) {
        auto round = [](double v) {
            const double q = std::round(v * 1e4) / 1e4;
            return q == 0 ? 0.0 : q;  // no "-0.0000"
        };
        char b[96];
        std::snprintf(b, sizeof b, "(%.4f %.4f %.4f)", round(x), round(y), round(z));
        return std::string(b);
    };
    std::vector<std::string> out;
    for (const auto& r : Records(path)) {
        std::string a, b, head;
        if (r.size() == 7 && r[0] >= 1 && r[0] <= 5 && r[0] != 2) {
            head = "line ";
            a = point(r[1], r[2], r[3]);
            b = point(r[1] + r[4], r[2] + r[5], r[3] + r[6]);
        } else if (r.size() == 12 && r[0] == 2) {
            // The end: the start vector turned about the unit axis by the sweep.
            const double nx = r[4], ny = r[5], nz = r[6], vx = r[7], vy = r[8], vz = r[9], c = std::cos(r[11]),
                         s = std::sin(r[11]);
            const double kx = ny * vz - nz * vy, ky = nz * vx - nx * vz, kz = nx * vy - ny * vx;
            const double dot = nx * vx + ny * vy + nz * vz;
            char rad[32];
            std::snprintf(rad, sizeof rad, " r %.4f ", r[10]);
            head = "arc " + point(r[1], r[2], r[3]) + rad;
            a = point(r[1] + vx, r[2] + vy, r[3] + vz);
            b = point(r[1] + vx * c + kx * s + nx * dot * (1 - c), r[2] + vy * c + ky * s + ny * dot * (1 - c),
                      r[3] + vz * c + kz * s + nz * dot * (1 - c));
        } else {
            head = "record of " + std::to_string(r.size()) + " numbers";
        }
        out.push_back(head + std::min(a, b) + std::max(a, b));
    }
    std::sort(out.begin(), out.end());
    return out;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Okay and Cancel of Define View and of Local Coordinate System
// deleted the dialog inside its own click, and the dispatch then used it
// (exit 139).
TEST_F(Programs, TheCoordinateSystemDialogClosesByItsButtons) {
    for (const char* steps : {"--command 14069 --press Cancel", "--command 14069 --press Okay",
                              "--command 14030 --press Okay", "--command 14030 --press Cancel"}) {
        const Ran r = Solver(Data("l90.imp") + " " + steps + " --dialogs --menu-state 14069 14070 --quit");
        EXPECT_EQ(r.status, 0) << steps << "\n" << r.out;
        EXPECT_EQ(Count(r.out, "dialog \""), 0) << steps << ": the dialog is gone\n" << r.out;
    }
    // The marks follow the active window's own system: the flat window has
    // none, the part window keeps the local system Okay left it.
    const Ran kept = Solver(Data("l90.imp") + " --command 14069 --press Okay --command 14014 --menu-state 14069 14070" +
                            " --command 14014 --menu-state 14069 14070 --quit");
    ASSERT_EQ(kept.status, 0) << kept.out;
    EXPECT_NE(kept.out.find("14069 enabled\n14070 enabled checked\n14069 enabled checked\n14070 enabled\n"),
              std::string::npos)
        << kept.out;
}

// "2016 Dangling Geometry" came back after every Delete and Ignore
// (the resolution was taken for a new start and re-ran the cut-out pass).
TEST_F(Programs, AStrayLineIsDeletedOrIgnoredByItsResolution) {
    const std::string picks = Data("l90_stray.imp") + Unfolded() + " --dialogs";
    const Ran deleted = Solver(picks + " --press Delete --dialogs --save " + At("deleted.imp") + " --save-flat " +
                               At("deleted_flat.imp") + " --quit");
    ASSERT_EQ(deleted.status, 0) << deleted.out;
    EXPECT_EQ(Count(deleted.out, "Error 2016"), 1) << deleted.out;
    EXPECT_FALSE(HasStrayLine(At("deleted.imp"))) << "the stray line is gone";
    const auto size = FlatSize(At("deleted_flat.imp"));
    EXPECT_NEAR(size.first, 45, 1e-3);
    EXPECT_NEAR(size.second, FlatLength(0.44), 1e-3);

    const Ran ignored = Solver(picks + " --press Ignore --dialogs --save " + At("ignored.imp") + " --quit");
    ASSERT_EQ(ignored.status, 0) << ignored.out;
    EXPECT_EQ(Count(ignored.out, "Error 2016"), 1) << ignored.out;
    EXPECT_TRUE(HasStrayLine(At("ignored.imp"))) << "the stray line stays";
}

// The part saved as a wireframe after an unfold held only the base
// flange (10 of the bracket's 24 records): the other flanges hang below it.
// The hat's holes are each two half circles with one centre and two ends.
TEST_F(Programs, ThePartSavedAfterAnUnfoldKeepsEveryRecord) {
    const struct {
        std::string part, picks;
        std::size_t records;
    } cases[] = {
        {Data("l90.imp"), Unfolded(), 24},
        {std::string(SHEETSOLVER_SAMPLES) + "/hat.imp",
         " --command 1312 --command 1310 --command 14023 --click-model 30,0,0 --click-model 30,0,1.5", 84},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const std::vector<std::string> loaded = Geometry(c.part);
        ASSERT_EQ(loaded.size(), c.records);
        const Ran r = Solver(c.part + c.picks + " --save " + At("saved.imp") + " --save-flat " + At("flat.imp") +
                             " --quit");
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_GT(FlatSize(At("flat.imp")).first, 10) << "the part was unfolded: " << r.out;
        EXPECT_EQ(Geometry(At("saved.imp")), loaded);
        // Read again by the program, the saved part is the same part.
        const Ran again = Solver(At("saved.imp") + " --save " + At("again.imp") + " --quit");
        ASSERT_EQ(again.status, 0) << again.out;
        EXPECT_EQ(Geometry(At("again.imp")), loaded);
    }
}

// Without FONTPATH (the scratch root has no win.ini) every start
// said "Cannot find the file font.txt" although the font lies beside the
// program.
TEST_F(Programs, TheFontBesideTheProgramServesWithoutAFontPath) {
    const Ran r = Solver(Data("l90.imp") + " --part-info --quit");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("font.txt"), std::string::npos) << r.out;
}

// The neutral-axis factor set in Bending Setup reached the part
// checker only after a restart.
TEST_F(Programs, BendingSetupTakesEffectForTheNextUnfold) {
    const Ran r = Solver(Data("l90.imp") + " --command 14053 --key 0.3 --press Save" + Unfolded() + " --save-flat " +
                         At("k.imp") + " --quit");
    ASSERT_EQ(r.status, 0) << r.out;
    const auto size = FlatSize(At("k.imp"));
    EXPECT_NEAR(size.first, 45, 1e-3);
    EXPECT_NEAR(size.second, FlatLength(0.3), 1e-3) << r.out;
}

// The headless unfold wrote its model image without the thickness
// and the window's block, so neither the program nor the render tool read it
// (and the program's images were refused by the tool).
TEST_F(Programs, EachProgramsModelImageIsReadByTheOtherTwo) {
    const Ran tool = Unfold(Data("l90.imp") + " --base 1,2 --save " + At("tool.mdl"));
    ASSERT_EQ(tool.status, 0) << tool.out;
    const Ran program = Solver(Data("l90.imp") + Unfolded() + " --save " + At("program.mdl") + " --quit");
    ASSERT_EQ(program.status, 0) << program.out;
    const Ran render = Render(Data("l90.imp") + " --out " + At("x.png") + " --info");
    ASSERT_EQ(render.status, 0) << render.out;

    const std::string thickness = "thickness 2.0000";
    const std::string box = "part box 0.0000 0.0000 0.0000 45.0000 30.0000 23.0000";
    const std::pair<double, double> flat{45, FlatLength(0.44)};
    for (const char* image : {"tool.mdl", "program.mdl"}) {
        SCOPED_TRACE(image);
        const Ran byTool = Unfold("--load " + At(image));
        EXPECT_EQ(byTool.status, 0) << byTool.out;
        EXPECT_EQ(PrintedLine(byTool.out, "thickness"), thickness) << byTool.out;
        EXPECT_EQ(PrintedLine(byTool.out, "part box"), box);
        EXPECT_NEAR(PrintedFlat(byTool.out).first, flat.first, 1e-3);
        EXPECT_NEAR(PrintedFlat(byTool.out).second, flat.second, 1e-3);

        const Ran byRender = Render(At(image) + " --hidden --out " + At("r.png") + " --info");
        EXPECT_EQ(byRender.status, 0) << byRender.out;
        EXPECT_EQ(PrintedLine(byRender.out, "thickness"), thickness) << byRender.out;
        EXPECT_EQ(PrintedLine(byRender.out, "part box"), box);
        EXPECT_NEAR(PrintedFlat(byRender.out).first, flat.first, 1e-3);
        EXPECT_NEAR(PrintedFlat(byRender.out).second, flat.second, 1e-3);

        const Ran byProgram = Solver(At(image) + " --part-info --save-flat " + At("f.imp") + " --quit");
        EXPECT_EQ(byProgram.status, 0) << byProgram.out;
        EXPECT_EQ(byProgram.out.find("wrong format"), std::string::npos) << byProgram.out;
        EXPECT_EQ(PrintedLine(byProgram.out, "thickness"), thickness) << byProgram.out;
        EXPECT_EQ(PrintedLine(byProgram.out, "part box"), box);
        const auto size = FlatSize(At("f.imp"));
        EXPECT_NEAR(size.first, flat.first, 1e-3);
        EXPECT_NEAR(size.second, flat.second, 1e-3);
    }
}

// A situation the tables hold no decision for (here a missing
// edge) was offered Continue, which raised it again for ever.
TEST_F(Programs, AnUndecidedVertexEndsTheRunOnceAndNamesItsPlace) {
    std::ifstream in(Data("l90.imp"));
    std::ofstream gap(At("gap.imp"));
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (++n != 17) gap << line << "\n";
    gap.close();
    const Ran r = Unfold(At("gap.imp") + " --base 1,2 --resolve first");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(Count(r.out, "issue 3001"), 1) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("issue 3001: [^\n]*At element [0-9]+ at \\(")))
        << "the text names the element and its place: " << r.out;
    const Ran program = Solver(At("gap.imp") + Unfolded() + " --dialogs --quit");
    EXPECT_EQ(program.status, 0) << program.out;
    EXPECT_EQ(Count(program.out, "Error 3001"), 1) << program.out;
    EXPECT_EQ(program.out.find("[Continue]"), std::string::npos) << "closing is the only way on: " << program.out;
}

}  // namespace
