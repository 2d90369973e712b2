// The geometry the general placement runs on inside its trial threads:
// polygons as plain arrays (no pool records, no sweep state, nothing
// shared), the exact relation of two polygons and the slide distance of one
// toward the other along an axis. Everything here is re-entrant.
#pragma once

#include <vector>

namespace tsl::general {

struct Pt {
    double x = 0, y = 0;
};

// A simple polygon, counter-clockwise, with its box and area.
struct Poly {
    std::vector<Pt> v;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double area = 0;
};

// Distances below this count as contact, not overlap.
constexpr double kContact = 1e-7;

void UpdateBox(Poly& p);
// Makes the ring counter-clockwise, drops repeated corners, sets box and area.
void Normalise(Poly& p);
Poly Translated(const Poly& p, double dx, double dy);
// The polygon reflected about the line y = x (x and y exchanged), kept
// counter-clockwise: the frame in which rows run along x.
Poly Swapped(const Poly& p);

// 1 when the interiors of a and of b moved by (bx, by) meet.
bool Overlaps(const Poly& a, const Poly& b, double bx, double by);

// How far b, moved by (bx, by) and free of a, can move toward -y (alongX
// false) or -x (alongX true) before its boundary meets a's; a huge value
// when it never does. *square, when given, tells whether the contact is
// between edges lying across the motion only (edge on edge, axis-parallel).
double SlideDistance(const Poly& a, const Poly& b, double bx, double by, bool alongX, bool* square = nullptr);
// The same toward +y / +x.
double SlideDistanceUp(const Poly& a, const Poly& b, double bx, double by, bool alongX, bool* square = nullptr);

constexpr double kFar = 1e300;

}  // namespace tsl::general
