// Breaks the shapes, arrays and ellipses of a pattern list down into line
// (type 4) and arc (type 5) records appended to the same list, in single
// precision. Expanded shapes and arrays stay as type 17; ellipses keep 25.
#pragma once

#include "exchange/patternfeed/SptFile.h"

namespace patternfeed {

struct Pt {
    float x = 0, y = 0;
};
struct LineSeg {
    Pt a, b;
};
struct ArcSeg {
    Pt c;
    float r = 0, start = 0, sweep = 0;
};

struct ShapeOutput {
    LineSeg lines[4];
    ArcSeg arcs[4];
    int lineCount = 0;
    int arcCount = 0;
};

// False when the copies of an array exceed kMostCopiesPerArray or the list
// grows past mostRecords; the list is then to be discarded.
bool ExpandPatterns(PatternList& list, std::size_t mostRecords = kMostRecords);
// The lines and arcs of one shape record (types 2, 3, 6, 8, 9, 14, 15, 16,
// 20, 21); nothing for other types.
void ExpandShape(const SptPatternRecord& r, ShapeOutput& out);
// The arcs of an ellipse record (at most 180); returns their number.
int EllipseToArcs(const SptPatternRecord& r, ArcSeg* arcs);
// Turns p counter-clockwise about c; the sine and cosine of the last angle
// are reused for angles within 1e-4 of it (a cache per thread).
Pt RotateAbout(Pt p, Pt c, float angle);
// The arc through three points (start, middle, end); collinear points give
// centre (0, 0), radius -1, start -pi, sweep 2 pi.
ArcSeg ArcThrough(Pt s, Pt m, Pt e);

inline constexpr int kMostEllipseArcs = 180;

}  // namespace patternfeed
