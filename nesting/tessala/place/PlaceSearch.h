// The placement search of one part type: PlacePartType fills a sheet (a
// whole stock sheet, or a rectangle of one handed over as a StockSheet)
// with copies of the first part type of the sheet's part list, as the
// densest repeat array of its candidate shapes (the part alone, self-pairs,
// pre-made pairs, lattice pairs) at its trial angles, followed by the fill
// of the strip the array leaves free. PlaceLatticeAnyAngle lays a part of
// any angle out as a slanted lattice instead.
//
// Engine values read here and where they live:
//   array ranking criterion   Engine().params.searchStage (1 least area per
//                             part, 2 most parts; anything else: no trial wins)
//   number of search passes   Engine().params.strategyCount (8: five passes,
//                             3: two, else one)
//   direction in force        Engine().activeDirection (written here)
//   nest direction            Engine().params.packingDirection
//   used box of the sheet     UsedExtent() (nest/PlacedItems.h); its maxX and
//                             maxY are the used extent the layouts raise
//   smallest part width       Geo().limits.smallestPartWidth
// and the switches the nest control sets per pass in PlaceRun() below.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// What the nest control hands the placement search beside the sheet.
struct PlaceRunState {
    PartRef* sheetPartList = nullptr;  // its first part type is the one placed
    int32_t remainderFill = 0;         // 1: strip fill after the array, arrays trimmed to the quantity
    int32_t stripRenestActive = 0;     // 1 while the strips beside the used extent are re-nested
    int32_t flaggedCandidatesOnly = 0; // 1: only lattice pairs are tried, 0: only the others
    int32_t tryStackAngle = 1;         // 1: each candidate is tried at its stacking angle first
    int32_t stackAngleOnly = 0;        // 1: a candidate of any angle is tried at its stacking angle only
    int32_t stripLatticeAllowed = 0;   // 1: the strip fill may use lattice pairs
    int32_t quietProgress = 0;         // 1: no progress messages
    int32_t progressMaximum = 0;       // progress maximum of the running sheet
    int32_t nextItemNumber = 1;        // number of the next placed item
    int32_t extraQtyMode = 0;          // 1: second quantities are nested too
    // Group packing: the rectangle was grown by 1 + growFraction in x (y)
    // for its search; the placement measures it at its own size.
    double rectGrowFraction = 0;
    int32_t rectGrownX = 0, rectGrownY = 0;
};

PlaceRunState& PlaceRun();

// Places copies of the first part type of PlaceRun().sheetPartList on the
// sheet and appends the placed items to result (left empty: nothing fitted).
// The quantities of the part type are booked; copies bound in clusters are
// withheld for the call. The sheet's sizes are the same after the call.
void PlacePartType(StockSheet* sheet, SheetNest* result);

// Clears the best-array record and recomputes the progress totals; run it
// immediately before every PlacePartType call.
void ResetPlaceState();
// Grid mode and group packing: the progress units one call may use.
void MarkProgressBase(int32_t budget);
// Once at the start of the single-part-type nesting of a sheet, in this
// order: the passes the nest extension asks for, and the stock number shown.
void InitPlacePasses();
void NextStockNumber();
// Before each PlacePartType call of that nesting (passes count from 1).
void SetPlacePass(int32_t pass);
int32_t PlacePassCount();
// End of a run: the whole module state back to its start values (nothing
// is freed: the records are the pool's).
void ResetPlacementGlobals();

// A rectangular part the size of the sheet (or of the sheet turned, when
// the part may turn by 90 degrees) as one item at the origin; 1 when placed.
int32_t PlaceSheetSizedPart(StockSheet* sheet, SheetNest* result);

// Replaces result's items by the best slanted-lattice layout of the first
// part type of the sheet's part list, or leaves it alone when no candidate
// fits.
void PlaceLatticeAnyAngle(StockSheet* sheet, SheetNest* result);

// A new shape of one copy of the part type (its outline, or its mirrored
// outline), with one member entry and no placement yet.
NestShape* MakeItemShape(PartType* pt);
NestShape* MakeMirroredShape(PartType* pt);

}  // namespace tsl
