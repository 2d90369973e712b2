// Small text parts (.3d) for the hidden-line tests and benchmark, and their
// loading into a part model.
#pragma once

#include <string>
#include <vector>

class PartModel;

namespace hiddentest {

// One flange of a chain, bent from the far edge (x = width) of the flange
// before it: its bend and its width x height rectangle.
struct ChainFlange {
    double angle;    // radians; > 0 bends up
    double radius;
    int radiusKind;  // 0 outside radius, 1 inside
    double width, height;
};

// A part text of thickness t: the base flange, a width x height rectangle
// with the further loops in `cutOuts` inside it, and the chain of flanges.
std::string ChainPart(double thickness, double width, double height, const std::vector<ChainFlange>& chain = {},
                      const std::string& cutOuts = "");

// An 80 x 50 plate, thickness 1.5, with a 20 x 10 rectangular cut-out at
// (10..30, 20..30) and a round one of radius 5 about (60, 25).
extern const std::string kPlate;
// The plate without cut-outs, bent up 90 degrees along x = 80 into a 30 x 50
// flange (inside radius 2): an L part.
extern const std::string kLPart;
// A Z part: the 80 x 50 base, a 30 x 50 riser bent up along x = 80, and a
// 40 x 50 top bent back down, parallel to the base.
extern const std::string kZPart;

// A part with a face across the base's plane: the 80 x 50 base, a 20 x 50
// flange bent down 45 degrees along x = 80, and a 40 x 50 flange bent from
// its far edge by 135 degrees, standing upright through the base's plane.
extern const std::string kCrossingPart;

// A stair of `bends` bends (alternately up and down, 90 degrees), every
// flange 10 x 20: bends + 1 flanges.
std::string Stair(int bends);
// A part of one face: the plate without cut-outs, thickness t.
std::string PlainPlate(double thickness);

// Reads the text into the part model (its 3D and flat databases); false
// when the reader refused it.
bool LoadText(PartModel& part, const std::string& text);

}  // namespace hiddentest
