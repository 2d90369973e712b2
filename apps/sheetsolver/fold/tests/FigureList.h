// The figures of a flat flange as a test sees them: each figure's type, the
// types of the figures it lies in, and the elements it holds directly; and
// the slot and text figures added to a generated flat pattern.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "lib/geometry/Point2d.h"

class ModelDb;

namespace foldtest {

struct FigureEntry {
    int type = 0;
    std::string path;  // the types from the outermost figure down, "10/16/18/21"
    int items = 0;     // elements and figures directly in it
    std::vector<Point2d> points;                      // its POINT elements
    std::vector<std::pair<Point2d, Point2d>> segments;  // its other elements, start and end
    int arcs = 0;
    double sweep = 0;  // of its arcs, unsigned
    int Parent() const;
};

// Every figure of the flange, in walk order.
std::vector<FigureEntry> ListFigures(ModelDb& flat, std::int32_t flange);
// The entries as sorted text (path and points rounded to 1e-6), an empty
// CUT_OT left out: equal signatures are the same figures nested the same way.
std::vector<std::string> Signature(const std::vector<FigureEntry>& figures);

// Adds to the flange's first sub-figure a slot cut-out (centre of its left
// half circle at c, straight length len, radius r; a top and a bottom line
// and two half circles as polylines of n pieces, clockwise), a text figure
// with one point inside the sub-figure and another directly in the flange.
void AddSlotAndTexts(ModelDb& flat, std::int32_t flange, const Point2d& c, double len, double r, int n);
// The same in a 3D model on the plane z = 0 of a flange lying there (its
// CONTUR marked as a cut through the sheet).
void AddSlotAndTexts3d(ModelDb& model, std::int32_t flange, const Point2d& c, double len, double r, int n);

}  // namespace foldtest
