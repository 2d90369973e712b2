// Stock choice and sheet repeats: the stock sheet to nest next (part types
// used up or fitting no sheet dropped, the sheets the first priority group
// fits marked, the size chosen against the area still to nest), and the
// repeats of a nested layout on further sheets of the same stock while the
// quantities allow. StockSheet marks: `state` is the choice mark (1 usable,
// 2 not for the current parts), `state2` the failed mark (2 failed); the
// sheet's group is its priority. Per-sheet counts of a part type:
// `nestedCount` from the quantity, `extraCounted` from the second quantity;
// of a cluster: `nestedCount`.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

struct SheetLoopState {
    StockSheet* current = nullptr;
    // Set when the choice put part types back on the list: the parts booked
    // into the holes of a part type that left the run go back to it, so the
    // sheet's part lists are to be made again.
    bool partsReturned = false;
};

StockSheet* ChooseNextStock(PartRef** list, SheetLoopState* state);
void DropExhaustedParts(PartRef** list);
// Takes the first part type off the list and frees its reference: a part
// type that fits no sheet leaves the run.
void RejectFirstPart(PartRef** list);
int MarkSheetsForPart(const PartType* pt);
StockSheet* ChooseStockBySize(double need, const PartType* pt);
double NeededAreaForRun();
void ResetStockStates();
int32_t RepeatSheetNest(StockSheet* sheet, SheetNest* nest);
int32_t RepeatIrStockNest(IrStock* stock, SheetNest* nest);
int32_t RepeatNestWithin(SheetNest* nest, int32_t* budget);
void ResetNestedCounts();
void CountNestParts(const PlacedItem* items);
int32_t RepeatsPossible();
void ConsumeRepeats(int32_t r);

}  // namespace tsl
