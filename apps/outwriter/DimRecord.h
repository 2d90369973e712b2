// DimRecord: one dimension of a part (its kind, defining points, text
// position, sizes and flags) with the operation of its kind, which either
// draws it in a view or writes its lines, arrows and text into its DXF
// block. This build has the linear kinds (1 horizontal, 2 vertical,
// 3 aligned) and the free texts (9, 15, 16, 17); the other kinds are held,
// read and inserted but draw nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/geometry/Point2d.h"
#include "lib/window/View3dWindow.h"

namespace outwriter {

class DimTextList;

class DimRecord {
public:
    DimRecord() = default;

    int dimType = 0;
    Point2d p1, p2, p3;
    Point2d textPt;
    double radius = 0.0;
    int indexToTextList = 0;
    double gapSize = 0.0;
    double textHeight = 0.0;
    double dimDist = 0.0;
    std::int8_t dimFlags = 0;

    // One record of a dimension section (37 bytes and its points); -1 on a
    // short read or an unknown kind, else the number of text records that
    // follow it.
    int Read(std::FILE* f, int toMillimetre);
    // The kind's operation: with a window it draws, with a file it writes
    // the block's entities. 1, or 0 when a write failed or the kind has
    // nothing to draw.
    int DrawOrWrite(View3dWindow* window, std::FILE* file, const DimTextList* texts) const;
    int WriteBlock(std::FILE* f, int position, const DimTextList* texts) const;
    int WriteDimension(std::FILE* f, int position) const;
    // The DXF dimension type of the kind (group 70 adds 32).
    int DxfDimensionType() const;

    // The twelve construction points of the linear kinds.
    void HorizontalPoints(Point2d pts[12]) const;
    void VerticalPoints(Point2d pts[12]) const;
    // False when p1 equals p2 (no direction).
    bool AlignedPoints(Point2d pts[12]) const;

private:
    int DrawLinear(View3dWindow* window, std::FILE* file) const;
    int DrawFreeText(View3dWindow* window, std::FILE* file, const DimTextList* texts) const;
};

// The text of a record for DXF: line breaks become blanks; the note kinds
// (7, 9, 15, 16, 17) write a blank before every "&".
std::string DimDxfText(const std::string& text, int dimType);

}  // namespace outwriter
