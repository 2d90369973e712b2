/*
 * Writes part texts for the hidden-line tests and loads them through the normal text reader.
 * ChainPart writes the part header and calls FlangeText once per flange, handing each one the
 * width of the flange before it as the place of its bend. The constants, Stair and PlainPlate only
 * feed ChainPart fixed numbers, and LoadText passes a text to PartTextReader by way of a temporary
 * file. The constants are built by function calls at start-up, so static initialisers in other
 * source files must not rely on them.
 */
#include "apps/sheetsolver/display/hidden/tests/HiddenTestParts.h"

#include <cstdio>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/PartTextReader.h"
#include "platform/core/Crt.h"

namespace hiddentest {

namespace {

// A flange record: id, parent, its placement rows, its bend and its
// rectangular outline (with further loops inside it).
std::string FlangeText(int id, double at, const char* bend, double width, double height,
                       const std::string& cutOuts) {
    std::string s = plat::FormatC("  Flange { %d %d\n", id, id - 1);
    // The base has parent 0 and fixed placement rows; every later flange gives `at`, the x of its
    // bend line on the parent.
    if (id == 1)
        s += "    0 0 0 1\n    0 0 0 1\n    0\n";
    else
        s += plat::FormatC("    0 0 0 -1\n    %.17g 0 0 -1\n    1\n", at);
    s += plat::FormatC("    Bend { %s }\n", bend);
    s += "    MultiLoop2d {\n      Loop2d { 0 0\n";
    // Each Line2d is a start point and a displacement. For 80 x 50 the corners run (0,0), (80,0),
    // (80,50), (0,50), counter-clockwise, while the rectangular cut-out in kPlate runs clockwise.
    s += plat::FormatC("        Line2d { 0 0 %.17g 0 }\n", width);
    s += plat::FormatC("        Line2d { %.17g 0 0 %.17g }\n", width, height);
    s += plat::FormatC("        Line2d { %.17g %.17g %.17g 0 }\n", width, height, -width);
    s += plat::FormatC("        Line2d { 0 %.17g 0 %.17g }\n", height, -height);
    s += "      }\n" + cutOuts + "    }\n  }\n";
    return s;
}

}  // namespace

std::string ChainPart(double thickness, double width, double height, const std::vector<ChainFlange>& chain,
                      const std::string& cutOuts) {
    std::string s = plat::FormatC("Part { 1\n  %.17g\n  0 0 0  0 0 1  1 0 0\n", thickness);
    s += FlangeText(1, 0, "0 0 0 0 0.44", width, height, cutOuts);
    double at = width;
    int id = 1;
    for (const ChainFlange& f : chain) {
        const std::string bend = plat::FormatC("%.17g 0 %.17g %d 0.44", f.angle, f.radius, f.radiusKind);
        s += FlangeText(++id, at, bend.c_str(), f.width, f.height, "");
        // The next flange bends from this one's far edge: in kZPart the riser sits at 80 and the
        // top at 30.
        at = f.width;
    }
    s += "}\n";
    return s;
}

const std::string kPlate = ChainPart(1.5, 80, 50, {},
                                     R"(      Loop2d { 1 0
        Line2d { 10 20 0 10 }
        Line2d { 10 30 20 0 }
        Line2d { 30 30 0 -10 }
        Line2d { 30 20 -20 0 }
      }
      Loop2d { 1 0
        Arc2d { 60 25 5 0 6.283185307179586 }
      }
)");

const std::string kLPart = ChainPart(1.5, 80, 50, {{1.5707963267948966, 2, 1, 30, 50}});

const std::string kZPart =
    ChainPart(1.5, 80, 50, {{1.5707963267948966, 2, 1, 30, 50}, {-1.5707963267948966, 2, 1, 40, 50}});

// The angles add up along the chain: -45 + 135 = 90 degrees, so the last flange is upright.
const std::string kCrossingPart =
    ChainPart(1, 80, 50, {{-0.7853981633974483, 1, 1, 20, 50}, {2.356194490192345, 1, 1, 40, 50}});

std::string PlainPlate(double thickness) { return ChainPart(thickness, 80, 50); }

std::string Stair(int bends) {
    std::vector<ChainFlange> chain;
    for (int i = 1; i <= bends; ++i) chain.push_back({(i % 2 ? 1 : -1) * 1.5707963267948966, 1, 1, 10, 20});
    return ChainPart(1, 10, 20, chain);
}

bool LoadText(PartModel& part, const std::string& text) {
    std::FILE* f = std::tmpfile();
    if (!f) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    if (!part.ModelDb()) part.SetModelDb(nullptr);
    if (!part.FlatDb()) part.SetFlatDb(nullptr);
    int result;
    {
        // The inner scope destroys the reader while the file is still open.
        PartTextReader reader(&part);
        result = reader.Load(f);
    }
    std::fclose(f);
    return result == 0;
}

}  // namespace hiddentest
