// The nesting of one rectangular sheet: NestOneSheet picks grid nesting,
// group packing, the single-part-type trials or the general path (long
// parts first, the main list, the filler lists, then whatever fits into the
// leftover). Also the state of the current sheet: the leftover polygon
// (Engine().freeArea, clockwise), the used extent (UsedExtent()), the fill
// start point, the clamp strips and the sheet's main, filler and spare
// part lists. Width and length of a sheet are its nesting area
// (usableX, usableY).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

struct SheetResult {
    int32_t nested = 0;  // 1 when the nest holds at least one placed item
};

// The clamps of the sheet as the frame sees them: each point is the lower
// left corner of a clamp's rectangle in the nesting area's coordinates,
// width and depth its extents along the frame's x and y.
struct ClampStrip {
    double width = 0, depth = 0;
    PointNode* points = nullptr;  // owned
};

struct SheetNestingState {
    PartRef* mainList = nullptr;    // owned nodes
    PartRef* fillerList = nullptr;  // owned nodes
    PartRef* spareList = nullptr;   // owned nodes
    PointNode* fillStart = nullptr;  // owned by the sheet loop
    ClampStrip clampStrip;  // the clamp strip of the sheet, when present
    int32_t haveClampStrip = 0;
    int32_t clampCorner = 4;
    int32_t areaLeftFitting = 0;
    int32_t irStockRectPass = 0;  // set around the rectangles of an irregular stock
    int32_t cornerPass = 0;
    // Polygons in the sheet's coordinates that no part may cover (the holes
    // of an irregular stock nested through a temporary sheet); not owned.
    const NestPolygon* keepOut = nullptr;
    int32_t slideAgainstLeftover = 1;
    double smallestMainPartSide = 0;
    // Copies the sheet loop holds back from this sheet (a rationed pass):
    // they still count as area left to nest.
    std::vector<std::pair<const PartType*, int32_t>> heldBack;
};

SheetNestingState& SheetState();
void ResetSheetNesting();

SheetNest* NestOneSheet(StockSheet* sheet, SheetNest** out, SheetResult* result);
void SplitPartsForSheet(StockSheet* sheet, PartRef* list);
void FreeSheetLists();

int IsLongPart(const PartType* pt, const PartRef* list, double a, double b);
int LongerThanSheetSide(const PartType* pt, double side);
int IsLongPartCandidate(const PartType* pt, const StockSheet* sheet);
void NestLongPartsFirst(StockSheet* sheet, SheetNest* nest);
void NestFillerLists(StockSheet* sheet, SheetNest* nest);
void NestIntoLeftover(SheetNest* nest);
void NestLeftoverStrip(StockSheet* sheet, SheetNest* nest, int direction);
int StartPointInLeftover(double limit, double step);
void TakeCornerPolygon(StockSheet* sheet, NestPolygon** list);

void PrepareClampStrips(StockSheet* sheet);
// The rectangle of one clamp of a group (its corner as the host gave it,
// on the host's sheet) in the coordinates of the sheet's nesting area: the
// frame the start corner turns the sheet into, its origin where the area
// begins. 0 without a clamp or a sheet.
int ClampFrameBox(const ClampGroup* group, const NestPlacement* clamp, const StockSheet* sheet, NestBox* box);
int SheetNestDirection(const StockSheet* sheet);
NestPolygon* SheetRectPolygon(const StockSheet* sheet);
void ResetUsedExtent();
void ExtendUsedExtent(PlacedItem* items);

// 1 when the sheet's area is below 1.3 times the area still to nest of the
// part types that fit it (main quantities; Total: with the second ones).
int AreaLeftFittingSheet(double x, double y);
int TotalAreaLeftFittingSheet(double x, double y);
// 2 when the used extent has width, else 1.
int UsedExtentEmpty();

}  // namespace tsl
