// The DXF road: a drawing read through the outside drawing library, the
// visible layers kept as patterns, lines of selected line types marked as
// bend lines, the visible dimensions kept for the host, and a part file
// written.
#pragma once

#include <string>
#include <vector>

#include "exchange/cadreader/CDim.h"
#include "exchange/cadreader/geometry/PatternRecogniser.h"
#include "exchange/drawport/DrawPort.h"

namespace cadreader {

// The dimensions of the last conversion (the host takes them one by one).
CDimList& DimensionList();

class Converter {
public:
    // 1 when the part file was written completely, else 0 (see LastError).
    int ConvertDXFToPart(const char* path, const char* destination, bool preview);
    // True when the drawing library read the drawing.
    bool ReadDxfDwg(const char* path, PatternRecogniser& recogniser, CDimList& dimensions);
    // Hands the collection's elements to the recogniser, each kind's list
    // given back as soon as it is read, so that the drawing is not held
    // twice at its largest.
    void FillPatterns(CPatternCollection& collection, PatternRecogniser& recogniser);
    int LineKind(const DrawElement& element) const;
    // Large drawings are moved near the origin before narrowing to floats.
    void ShiftOrigin(double& x, double& y);

    // Where the part file goes for a drawing (see ConvertDXFToPart).
    static std::string Destination(const char* path, const char* destination, bool preview);
    const std::string& LastError() const { return error_; }

    std::vector<std::string> selectedLineTypes, unselectedLineTypes;

private:
    void ReadSelection();
    bool decided_[2] = {false, false};
    double offset_[2] = {0, 0};
    std::string error_;
};

// The process's converter (its line-type lists live as long as the process).
Converter& TheConverter();

}  // namespace cadreader
