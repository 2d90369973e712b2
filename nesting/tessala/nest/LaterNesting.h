// The nesting modes beyond one part type on a rectangular sheet: grid
// nesting, group packing, the general placement of several part types,
// the list nesting into the free area, filler nesting, region and hole
// nesting, irregular stocks and the filler passes after a sheet. The sheet
// nesting calls them where they belong; until they are built each one
// places nothing, so such a job ends without a layout for those parts.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// 1 once the general placement of part lists exists (general/): the trials
// that stand on it are skipped rather than run on a placement that places
// nothing while it is 0.
int GeneralPlacementBuilt();

// Grid mode (pack/GridNesting.cpp).
void GridNestStock(PartRef* parts, StockSheet* sheet, SheetNest* nest);
void GroupPackSheet(PartRef* parts, StockSheet* sheet, SheetNest* nest);
void FillSheetWithPartList(PartRef* parts, StockSheet* sheet, SheetNest* nest);
void NestPartListOnSheet(PartRef* parts, StockSheet* sheet, SheetNest* nest, int32_t mode, int32_t level,
                         NestPolygon** placed);
void NestFillerParts(PartRef* parts, StockSheet* sheet, SheetNest* nest);
// Nests into every region of the list by its kind; empties the list.
void NestIntoRegions(NestRegion** regions, SheetNest* nest);
// Nests a region list into `nest`; the placed outlines to cut from the
// leftover are appended to *placed.
void NestRegionList(NestRegion** regions, SheetNest* nest, NestPolygon** placed);
void PreNestPartHoles();
// After the sheets: the copies booked into the holes of part copies that
// were never laid out go back to their part types' quantities left.
void GiveBackUnusedHoleNests();
// The same for one part type as it leaves the run (it fits no sheet left):
// true when a copy went back.
bool GiveBackHoleNestsOf(PartType* pt);
// A laid copy of `shape` taken off its sheet: what was booked into its
// holes goes back to the quantities left.
void GiveBackHoleNestsOfCopy(const NestShape* shape);
// The repeat counts of the part types' own hole nests, for a pass of the
// sheet loop that is undone or kept.
std::vector<std::pair<SheetNest*, int32_t>> TakeHoleNestRepeats();
void PutHoleNestRepeats(const std::vector<std::pair<SheetNest*, int32_t>>& repeats);
void NestIntoItemHoles(int32_t mode, PlacedItem* items, NestRegion** regions);
// 1 when a nest was made (it is the stock's newest nest).
int NestIrregularStock(IrStock* stock, PartRef* parts);
// A box-shaped stock (NestIrregularStock hands it over): its polygons away
// from the stock's far corner nested whole, the corner polygon on a
// temporary sheet of the stock's box from the stock's corner, keeping out
// of the holes. The same answer as NestIrregularStock.
int NestIrStockByCorner(IrStock* stock, PartRef* parts);
// Copies of a stock's free polygons with their narrow gaps closed, in
// rounds of a growing tolerance while long polygons remain, clockwise and
// ordered by their boxes along x (d 2) or y (d 1).
NestPolygon* SimplifiedFreePolygons(const NestPolygon* free, int d);
void FillSheetRemnant(StockSheet* sheet, SheetNest* nest, int32_t groupPacking);
// 1 when only filler copies are left to nest on an x by y sheet: with the
// flag, when some part type of the list has second quantity left; else,
// over the list's part types that fit and have copies left, when one of
// fewer than two has second copies, or some of two or more has second
// copies while none has main ones.
int FillerOnlyForSheet(int32_t flag, const PartRef* list, double x, double y);
void FillIrStockRemnant(IrStock* stock, SheetNest* nest);

}  // namespace tsl
