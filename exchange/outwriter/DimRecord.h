// DimRecord: one dimension of a part (its kind, defining points, text
// position, sizes and flags) with the operation of its kind, which either
// draws it on a screen (a view's, see DimScreen) or writes its lines,
// arrows and text into its DXF block.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/geometry/Point2d.h"
#include "exchange/outwriter/DimScreen.h"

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
    // The kind's operation: with a screen it draws, with a file it writes
    // the block's entities. 1, or 0 when a write failed or the kind has
    // nothing to draw.
    int DrawOrWrite(DimScreen* screen, std::FILE* file, const DimTextList* texts) const;
    int WriteBlock(std::FILE* f, int position, const DimTextList* texts) const;
    int WriteDimension(std::FILE* f, int position) const;
    // The DXF dimension type of the kind (group 70 adds 32).
    int DxfDimensionType() const;

    // The twelve construction points of the linear kinds.
    void HorizontalPoints(Point2d pts[12]) const;
    void VerticalPoints(Point2d pts[12]) const;
    // False when p1 equals p2 (no direction).
    bool AlignedPoints(Point2d pts[12]) const;
    // Writes a linear dimension from its twelve points to DXF: the witness
    // lines P0-P1 and P2-P3, the dimension line parts P4-P5 and P6-P7 (one
    // whose ends coincide is left out), the arrows as SOLIDs (barbs P8, P9
    // and tip P4; barbs P10, P11 and tip P6) and the value with four
    // decimals centred on the text point. 1, or 0 when a write failed.
    int WriteLinear(std::FILE* file, const Point2d P[12], float value) const;

    // Arrow point, shoulder start and shoulder end of the leader kinds.
    void LeaderPoints(Point2d q[3]) const;

    // The datum origin the ordinate kinds measure from; every datum
    // dimension sets it, and each pass over a list starts from the list's.
    static void SetDatumOrigin(const Point2d& p);
    static Point2d DatumOrigin();

private:
    // The operation of each kind, as DrawOrWrite picks it by dimType.
    int DrawHorizontal(DimScreen* screen, std::FILE* file) const;  // 1
    int DrawVertical(DimScreen* screen, std::FILE* file) const;    // 2
    int DrawAligned(DimScreen* screen, std::FILE* file) const;     // 3
    int DrawAngular(DimScreen* screen, std::FILE* file) const;     // 4
    int DrawAngleToHorizontal(DimScreen* screen, std::FILE* file) const;  // 5
    int DrawAngleToVertical(DimScreen* screen, std::FILE* file) const;    // 6
    int DrawLeaderNote(DimScreen* screen, std::FILE* file, const DimTextList* texts) const;  // 7
    int DrawFreeText(DimScreen* screen, std::FILE* file, const DimTextList* texts) const;    // 9, 15-17
    int DrawDatum(DimScreen* screen, std::FILE* file) const;       // 10
    int DrawOrdinateX(DimScreen* screen, std::FILE* file) const;   // 11
    int DrawOrdinateY(DimScreen* screen, std::FILE* file) const;   // 12
    int DrawRadius(DimScreen* screen, std::FILE* file) const;      // 13
    int DrawDiameter(DimScreen* screen, std::FILE* file) const;    // 14

    // What the kinds of one family share; each reads the axis, or radius
    // or diameter, from dimType.
    int DrawLinear(DimScreen* screen, std::FILE* file) const;
    int DrawAngleToAxis(DimScreen* screen, std::FILE* file) const;
    int DrawOrdinate(DimScreen* screen, std::FILE* file) const;
    int DrawRadial(DimScreen* screen, std::FILE* file) const;
};

// The text of a record for DXF: line breaks become blanks; the note kinds
// (7, 9, 15, 16, 17) write a blank before every "&".
std::string DimDxfText(const std::string& text, int dimType);

}  // namespace outwriter
