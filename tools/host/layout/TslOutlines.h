// The part outlines of a nesting job as the host knows its own parts: read
// from the job's .tsl replay file (part records and their line and arc
// lines; lead-ins, tool hits and tools are passed over), placed by the
// layouts' placements, and written as SVG and DXF pictures of each nested
// sheet.
//
// A placement (x, y, a) puts every point p of a part's outline at
// R(a) p + (x, y); a mirrored copy mirrors p about x = 0 first.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace hostlayout {

// A line from (x, y) by (dx, dy), or an arc about (x, y) of radius r from
// angle `start` by the signed `sweep` (radians, counter-clockwise positive).
struct Element {
    bool arc = false;
    int boundary = 1;  // 1 outside, 0 hole, -1 open cut
    double x = 0, y = 0, dx = 0, dy = 0;
    double r = 0, start = 0, sweep = 0;
};

struct Outline {
    std::string name;
    std::vector<Element> elements;
    double netArea = 0;  // outside loops less holes
};

// Case-blind names (as the engine compares them).
struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using OutlineMap = std::map<std::string, Outline, NameLess>;

// False with a reason for a file that is damaged: a part record or an
// element line with missing or non-finite numbers, a line longer than 198
// characters, a part without an outside loop.
bool ReadTslOutlines(const std::string& text, OutlineMap& out, std::string& error);
bool ReadTslOutlineFile(const std::string& path, OutlineMap& out, std::string& error);

struct Placement {
    std::string name;
    double x = 0, y = 0, angle = 0;  // radians
    bool mirrored = false;
};

// The placements of one grid text of the inquiries (name, x, y, angle in
// degrees, steps, counts, ...); false when the text does not parse.
bool ExpandGridText(const std::string& text, std::vector<Placement>& out);

struct SheetPicture {
    double width = 0, height = 0;
    std::vector<Placement> placements;
};

// The picture files; the outlines of unknown names are left out. False with
// the reason when a file cannot be written.
std::string SvgText(const SheetPicture& sheet, const OutlineMap& outlines);
std::string DxfText(const SheetPicture& sheet, const OutlineMap& outlines);
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace hostlayout
