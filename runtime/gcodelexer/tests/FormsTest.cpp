// One part, four ways of writing it: millimetres or inches, absolute (G90)
// or incremental (G91) positions. A seeded generator draws a program of
// hits, moves, arcs, laser shape cycles and patterns in millimetres at
// absolute positions it keeps itself, writes it in the four forms, and the
// parsed actions must agree: same codes, same positions, same cut lengths and
// radii. The positions of hits and moves are also checked against the
// generator's own numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/gcodelexer/tests/TestSupport.h"

namespace {

constexpr double kInch = 25.4;
constexpr double kPi = 3.14159265358979323846;

struct Word {
    char letter;
    double value;
    bool length;  // scaled by the unit; angles, counts and codes are not
    bool integer = false;
};

// One line of the program in millimetres. `x`, `y` are absolute positions;
// `relative` marks an X/Y that counts from the head's position under G91.
struct Line {
    std::string code;  // "G01", "" for a bare coordinate line, ...
    std::optional<double> x, y;
    std::vector<Word> words;
    std::optional<double> endX, endY;  // where the head is after the line, when the generator knows it
    bool hit = false;                  // a hit or move whose action position is (endX, endY)
};

std::string Number(double v, bool integer) {
    char buf[64];
    if (integer) {
        std::snprintf(buf, sizeof buf, "%ld", std::lround(v));
    } else {
        std::snprintf(buf, sizeof buf, "%.12f", v);
    }
    return buf;
}

struct Program {
    std::vector<Line> lines;

    // Writes the program; `inch` divides lengths by 25.4, `incremental`
    // gives X and Y as distances from the head's position under G91 where
    // that position is known, and switches back to G90 where it is not.
    std::vector<std::string> Render(bool inch, bool incremental) const {
        std::vector<std::string> out;
        out.push_back("G92 X0 Y0");
        const double scale = inch ? 1.0 / kInch : 1.0;
        std::optional<double> headX = 0.0, headY = 0.0;
        bool inMode = false;  // whether the program is in G91 now
        for (const Line& l : lines) {
            std::string text = l.code;
            const bool known = headX.has_value() && headY.has_value();
            const bool useIncrement = incremental && known && (l.x || l.y);
            if (incremental && (l.x || l.y)) {
                if (useIncrement && !inMode) {
                    text += text.empty() ? "G91" : " G91";
                    inMode = true;
                } else if (!useIncrement && inMode) {
                    text += text.empty() ? "G90" : " G90";
                    inMode = false;
                }
            }
            auto axis = [&](char letter, const std::optional<double>& v, const std::optional<double>& head) {
                if (!v) return;
                const double value = useIncrement ? *v - *head : *v;
                if (!text.empty()) text += ' ';
                text += letter;
                text += Number(value * scale, false);
            };
            axis('X', l.x, headX);
            axis('Y', l.y, headY);
            for (const Word& w : l.words) {
                if (!text.empty()) text += ' ';
                text += w.letter;
                text += Number(w.length ? w.value * scale : w.value, w.integer);
            }
            out.push_back(text);
            if (l.endX) headX = l.endX; else if (!l.hit) headX.reset();
            if (l.endY) headY = l.endY; else if (!l.hit) headY.reset();
        }
        out.push_back("M30");
        return out;
    }
};

// Coordinates with decimals, as drawn parts have them.
double Coordinate(std::mt19937_64& rng, double lo, double hi) {
    std::uniform_real_distribution<double> d(lo, hi);
    return std::round(d(rng) * 1000.0) / 1000.0;
}

Program Generate(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    Program p;
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
    double hx = 0, hy = 0;
    bool laser = false;
    const int count = 8 + pick(20);
    for (int n = 0; n < count; ++n) {
        Line l;
        // Punch work first (hits and their patterns), then laser work: a bare
        // coordinate line after a laser move would continue that move.
        const int kind = laser ? 4 + pick(4) : pick(4);
        if (kind == 0) {  // a punch hit at X, Y, sometimes with a tool
            l.x = Coordinate(rng, 5, 1200);
            l.y = Coordinate(rng, 5, 600);
            if (pick(3) == 0) l.words.push_back({'T', double(1 + pick(20)), false, true});
        } else if (kind == 1) {  // a hit changing one axis only
            if (pick(2) == 0) l.x = Coordinate(rng, 5, 1200); else l.y = Coordinate(rng, 5, 600);
        } else if (kind == 2) {  // a circle of hits around the last one, replayed
            // (the centre is given; the replay ends at its last point)
            const double cx = Coordinate(rng, 100, 1000), cy = Coordinate(rng, 100, 500);
            const double r = Coordinate(rng, 5, 80), j = double(pick(360));
            const int k = 2 + pick(6);
            l.code = "G126";
            l.x = cx;
            l.y = cy;
            l.words = {{'I', r, true}, {'J', j, false}, {'K', double(k), false, true}};
            const double a = (j + (k - 1) * 360.0 / k) * kPi / 180.0;
            l.endX = cx + r * std::cos(a);
            l.endY = cy + r * std::sin(a);
            // It replays the hit before it; after anything else it is left out.
            if (p.lines.empty() || !p.lines.back().code.empty()) continue;
            p.lines.push_back(l);
            hx = *l.endX;
            hy = *l.endY;
            continue;
        } else if (kind == 3) {  // into laser work
            p.lines.push_back({"M100", {}, {}, {}, hx, hy});
            laser = true;
            continue;
        } else if (kind == 4 || kind == 5) {  // a rapid or a cut
            l.code = kind == 4 ? "G00" : "G01";
            l.x = Coordinate(rng, 5, 1200);
            l.y = Coordinate(rng, 5, 600);
        } else if (kind == 6) {  // an arc by its centre offset or its radius
            const bool cw = pick(2) == 0;
            l.code = cw ? "G02" : "G03";
            const double r = Coordinate(rng, 1, 200);
            const double a0 = std::uniform_real_distribution<double>(0, 2 * kPi)(rng);
            const double sweep = std::uniform_real_distribution<double>(0.2, 3.0)(rng);
            const double cx = hx - r * std::cos(a0), cy = hy - r * std::sin(a0);
            const double a1 = cw ? a0 - sweep : a0 + sweep;
            l.x = cx + r * std::cos(a1);
            l.y = cy + r * std::sin(a1);
            if (pick(2) == 0) {
                l.words = {{'I', cx - hx, true}, {'J', cy - hy, true}};
            } else {
                l.words = {{'R', r, true}};
            }
        } else {  // a laser shape cycle around X, Y
            static const char* const kCycles[] = {"G111", "G112", "G114", "G115"};
            const int c = pick(4);
            l.code = kCycles[c];
            l.x = Coordinate(rng, 100, 1100);
            l.y = Coordinate(rng, 100, 500);
            const double k = double(pick(360));
            switch (c) {
                case 0:
                    l.words = {{'I', Coordinate(rng, 10, 60), true}, {'J', Coordinate(rng, 5, 40), true},
                               {'K', k, false}, {'R', Coordinate(rng, 0.5, 2), true}};
                    break;
                case 1:
                    l.words = {{'I', Coordinate(rng, 10, 60), true}, {'J', Coordinate(rng, 3, 9), true},
                               {'K', k, false}};
                    break;
                case 2:
                    l.words = {{'I', Coordinate(rng, 10, 40), true}, {'J', double(3 + pick(6)), false, true},
                               {'K', k, false}};
                    break;
                default:  // G115: I is the slot's angular extent, an angle
                    l.words = {{'I', double(20 + pick(200)), false}, {'J', Coordinate(rng, 3, 8), true},
                               {'R', Coordinate(rng, 20, 80), true}, {'K', k, false},
                               {'H', Coordinate(rng, 0.5, 2), true}};
                    break;
            }
            p.lines.push_back(l);  // ends somewhere on its contour: the generator does not follow it
            // A rapid to a known point brings the head back to positions the
            // generator knows.
            Line back{"G00", Coordinate(rng, 5, 1200), Coordinate(rng, 5, 600), {}, {}, {}, true};
            back.endX = back.x;
            back.endY = back.y;
            p.lines.push_back(back);
            hx = *back.x;
            hy = *back.y;
            continue;
        }
        if (l.x) hx = *l.x;
        if (l.y) hy = *l.y;
        l.endX = hx;
        l.endY = hy;
        l.hit = true;
        p.lines.push_back(l);
    }
    return p;
}

bool Close(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::max(std::fabs(a), std::fabs(b))); }

void ExpectSameActions(const gltest::Parsed& want, const gltest::Parsed& got, const std::string& what) {
    ASSERT_EQ(got.parser->GetErrors().size(), want.parser->GetErrors().size()) << what;
    ASSERT_EQ(got.Codes(), want.Codes()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        for (const char* name : {"Cur_X_Start_Coordinate", "Cur_Y_Start_Coordinate", "Cutting_Move_Distance",
                                 "Arc_Radius"}) {
            EXPECT_TRUE(Close(got.Num(i, name), want.Num(i, name)))
                << what << ": action " << i << " (" << want.Text(i, "Cur_NC_Code") << ") " << name << " "
                << got.Num(i, name) << " for " << want.Num(i, name);
        }
    }
}

void CheckSeed(std::uint64_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Program program = Generate(seed);
    const auto mmAbs = gltest::Parse(program.Render(false, false), 1);
    ASSERT_EQ(mmAbs.parser->GetErrors().size(), 0u);
    // The hits and moves stand where the generator put them.
    std::vector<std::pair<double, double>> placed;
    for (const Line& l : program.lines) {
        if (l.hit) placed.emplace_back(*l.endX, *l.endY);
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < mmAbs.size() && next < placed.size(); ++i) {
        const double x = mmAbs.Num(i, "Cur_X_Start_Coordinate"), y = mmAbs.Num(i, "Cur_Y_Start_Coordinate");
        if (Close(x, placed[next].first) && Close(y, placed[next].second)) ++next;
    }
    EXPECT_EQ(next, placed.size()) << "not every hit or move stands where it was written";

    if (std::getenv("GCODE_FORMS_DUMP") != nullptr) {
        for (const std::string& l : program.Render(false, true)) std::printf("%s\n", l.c_str());
    }
    ExpectSameActions(mmAbs, gltest::Parse(program.Render(false, true), 1), "mm, G91");
    ExpectSameActions(mmAbs, gltest::Parse(program.Render(true, false), 0), "inch, G90");
    ExpectSameActions(mmAbs, gltest::Parse(program.Render(true, true), 0), "inch, G91");
}

TEST(ProgramForms, InchAndIncrementalFormsGiveTheSameActionsAsMillimetres) {
    const char* many = std::getenv("GCODE_FORMS_SEEDS");
    const std::uint64_t count = many != nullptr ? std::strtoull(many, nullptr, 10) : 40;
    for (std::uint64_t seed = 1; seed <= count; ++seed) CheckSeed(seed);
}

TEST(ProgramForms, IncrementalMovesCountFromTheHead) {
    // G91 is modal: the lines after it are distances until a G90.
    auto p = gltest::Parse({"G92 X0 Y0", "X100. Y50.", "G91 X10. Y-5.", "X1.", "G90 X7. Y7.", "Y1."});
    ASSERT_EQ(p.parser->GetErrors().size(), 0u);
    const std::vector<std::pair<double, double>> want = {{100, 50}, {110, 45}, {111, 45}, {7, 7}, {7, 1}};
    ASSERT_EQ(p.size(), 1 + want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(p.Num(i + 1, "Cur_X_Start_Coordinate"), want[i].first) << i;
        EXPECT_DOUBLE_EQ(p.Num(i + 1, "Cur_Y_Start_Coordinate"), want[i].second) << i;
    }
    // A pattern's points are placed whatever the mode: the replayed hit runs
    // at each point, not at each point plus the head's position.
    auto r = gltest::Parse({"G92 X0 Y0", "X100. Y100.", "G91 G126 X0. Y0. I10. J0 K2"});
    ASSERT_EQ(r.size(), 4u);
    EXPECT_DOUBLE_EQ(r.Num(2, "Cur_X_Start_Coordinate"), 110);
    EXPECT_DOUBLE_EQ(r.Num(3, "Cur_X_Start_Coordinate"), 90);
}

TEST(ProgramForms, CurvedSlotExtentIsAnAngleInInchPrograms) {
    // 90 degrees of a slot of centre-line radius 1 in and width 0.25 in: two
    // half circles of the width and the two side arcs, in closed form.
    auto inch = gltest::Parse({"M100", "G115 X1. Y1. I90. J0.25 R1."}, 0);
    auto mm = gltest::Parse({"M100", "G115 X25.4 Y25.4 I90. J6.35 R25.4"}, 1);
    ExpectSameActions(mm, inch, "G115 inch");
    double cut = 0;
    for (std::size_t i = 0; i < mm.size(); ++i) {
        const std::string code = mm.Text(i, "Cur_NC_Code");
        if (code == "G01" || code == "G02" || code == "G03") cut += inch.Num(i, "Cutting_Move_Distance");
    }
    // The outer and inner side arcs, the two end half circles and the lead-in
    // of half the width.
    const double r = 25.4, w = 6.35;
    const double contour = (r + w / 2) * kPi / 2 + (r - w / 2) * kPi / 2 + kPi * w;
    EXPECT_NEAR(cut, contour + w / 2, 1e-9);
}

}  // namespace
