// Text parts (.3d) for the flat pattern tests, written in the part editor's
// format: a header, then flange blocks of loops of lines and arcs.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace textparts {

inline std::string Num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

inline std::string Line(double x1, double y1, double x2, double y2) {
    return "Line2d { " + Num(x1) + " " + Num(y1) + " " + Num(x2 - x1) + " " + Num(y2 - y1) + " } ";
}

inline std::string Arc(double cx, double cy, double r, double start, double sweep) {
    return "Arc2d { " + Num(cx) + " " + Num(cy) + " " + Num(r) + " " + Num(start) + " " + Num(sweep) + " } ";
}

inline std::string Loop(int kind, const std::string& segs) { return "Loop2d { " + std::to_string(kind) + " 0 " + segs + "} "; }

// A counter-clockwise rectangle.
inline std::string Rect(double x1, double y1, double x2, double y2) {
    return Line(x1, y1, x2, y1) + Line(x2, y1, x2, y2) + Line(x2, y2, x1, y2) + Line(x1, y2, x1, y1);
}

inline std::string Header(double thickness) { return "Part { 3 " + Num(thickness) + " 0 0 0 0 0 1 1 0 0\n"; }

// Inside radius 2, neutral axis 0.44: at thickness 1 a quarter bend deducts
// about 2.1673.
inline const char* kQuarterBend = "Bend { 1.5707963267948966 0 2 1 0.44 }";

struct Attach {
    double p1x = 0, p1y = 0, v1x = 1, v1y = 0, p2x = 0, p2y = 0, v2x = 1, v2y = 0;
};

inline std::string FlangeText(int id, int parent, const std::string& loops, const Attach& a = {}, int state = 1,
                          const std::string& bend = kQuarterBend) {
    return "Flange { " + std::to_string(id) + " " + std::to_string(parent) + " " + Num(a.p1x) + " " + Num(a.p1y) +
           " " + Num(a.v1x) + " " + Num(a.v1y) + " " + Num(a.p2x) + " " + Num(a.p2y) + " " + Num(a.v2x) + " " +
           Num(a.v2y) + " " + std::to_string(state) + " " + bend + " MultiLoop2d { " + loops + "} }\n";
}

}  // namespace textparts
