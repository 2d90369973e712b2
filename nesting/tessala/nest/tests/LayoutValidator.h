// An independent judge of finished layouts for the nesting tests: it reads
// what the inquiries (or a .sym file) report, places the part outlines the
// test gave by the host's placement rule, and checks them with
// Boost.Geometry: no two outlines closer than the part spacing, every
// outline inside the sheet less its borders, only allowed angles, and the
// counts equal to what the inquiries report.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "nesting/tessala/tests/GeometryOracle.h"

namespace tsltest {

namespace bg = tsltest::oracle;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint>;

struct TestPart {
    std::string name;
    std::vector<std::pair<double, double>> outline;  // counter-clockwise corners
    std::vector<std::vector<std::pair<double, double>>> holes;  // inner rings (any orientation)
    std::vector<double> angles;                        // empty: any angle
    int quantity = 0;
    int filler = 0;
    double radius = 0;  // > 0: a disc about (radius, radius), outline its chords
    // What the job file says of turning the part over and of its grain
    // (radians; kNoGrainDirection: none).
    int mirror = 0;
    double grain = -999;
};

struct PlacedPart {
    std::string name;
    double x = 0, y = 0, angle = 0;  // radians
    bool mirrored = false;
};

struct Layout {
    int repeat = 0;
    double width = 0, height = 0;
    double usedWidth = 0, usedHeight = 0;  // the used extent the inquiry reports
    std::vector<PlacedPart> parts;
    std::map<std::string, int> reported;  // NInqNestedPart counts
    std::string stock;                    // the irregular stock's name (empty: a sheet)
};

struct JobSheet {
    double border[4] = {0, 0, 0, 0};  // left, right, bottom, top
    double spacing = 0;
    double overlap = 1e-3;  // the shared area two parts may have (touching, rounding)
    // An irregular stock: its outline (counter-clockwise) and its holes; when
    // given, every part must lie inside it in place of the sheet's rectangle.
    std::vector<std::pair<double, double>> stock;
    std::vector<std::vector<std::pair<double, double>>> stockHoles;
    double outsideStock = 1e-3;  // the area a part may have outside the stock
};

// The layouts the inquiries of the finished run report.
std::vector<Layout> ReadLayouts();
// The placement lines of a .sym file, one layout per USED_RECT block.
std::vector<Layout> ReadSymLayouts(const std::string& text);

BgPolygon PlacedOutline(const TestPart& part, const PlacedPart& p);
double NetArea(const TestPart& part);

// Empty when the layout is sound, else what is wrong.
std::string CheckLayout(const Layout& layout, const std::vector<TestPart>& parts, const JobSheet& sheet,
                        bool checkReported = true);

}  // namespace tsltest
