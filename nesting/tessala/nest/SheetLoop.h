// The sheet loop of a run: one stock sheet per turn is nested, the result
// moves to the smallest stock that holds it and is recorded there with its
// repeats, until no stock or no part quantity is left. Irregular stocks get
// a pass of their own, before or after the sheets; in grid mode each sheet
// is a trial undone when its utilisation is below the low limit. A job of
// one part type with several stock sizes and no clusters uses the
// best-sheet strategy instead, which tries every usable size each turn.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void NestSheetLoop();
void NestBestSheetSingle();

int AnyStockLeft(const StockSheet* list);
StockSheet* ChooseSmallestStock(StockSheet* stock, const SheetNest* nest);

// Grid-mode sheet trials over the whole job.
void SnapshotSheetState();
void RestoreSheetState();
void CommitSheetState();
double SheetUtilisation(const StockSheet* stock);
// The host's sheet area of a stock (the conversion took the borders off
// and added the part gap).
double FullSheetArea(const StockSheet* stock);

// Number of the next sheet nest (from 1 in every run).
int32_t& NextSheetNumber();
void ResetSheetLoop();

}  // namespace tsl
