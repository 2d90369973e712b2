// Result finishing: the layouts turned into the host's frame (sheet sizes
// back to the host's, placements of the parts as the host gave them,
// angles snapped to quarter turns), the entries of each layout merged into
// placement grids, the layout counts and numbering, and the quantity tests
// of part lists.
#pragma once

#include <cstdint>
#include <string>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

struct LayoutCounts {
    int32_t sheetLayouts = 0;
    int32_t irStockLayouts = 0;
    int64_t partCopies = 0;  // sum of copies x repeat over all entries
};
LayoutCounts& Counts();

// The transformation of every layout into the host's frame; no layout at
// all is error 205 (a stock size rejected for low utilisation) or 201.
// A quarter-turned frame also gives the remnant sheet sizes back exchanged,
// and with the driver's quantity exchange every part type of the job gets
// its two quantities, and what is left of them, exchanged.
void FinishResults();
// One layout's entries: engine placements (about the nested outline's first
// corner) become host placements (about the part's own origin), offset by
// (dx, dy) in the engine's frame and turned back by `cornerTurn` within a
// sheet of full engine extents fullX x fullY.
void ToHostPlacements(PartEntry* entries, double dx, double dy, double cornerTurn, double fullX, double fullY);
// A box of the nesting frame turned into the host's frame for the start
// corner (the frame's full extents fullX, fullY).
void TurnBoxToHost(NestBox* box, int32_t corner, double fullX, double fullY);
// The free rectangles moved by the margins and turned into the host's frame.
void MoveRectangles(NestLayout* layout, double dx, double dy, int32_t corner = 1, double fullX = 0,
                    double fullY = 0);
// Into [0, 2pi), a quarter-turn multiple within 0.00001 (or 0.0001 degrees) exact.
double SnapResultAngle(double angle);

void MergeAllLayoutEntries();
void MergeLayoutEntries(NestLayout* layout);
void CountLayouts();

void RenumberSheetLayouts();
void RenumberIrStockLayouts();
void RenumberRemnantLayouts();
// The remnant tag n or n-m after "$REM" in a name (case ignored); 0, 0 without one.
void RemnantTag(const std::string& name, int32_t* n, int32_t* m);
// Layouts in number order: the highest number (all marks cleared), then the
// next unmarked layout with a number (marked), none when there is none.
int32_t MaxSheetLayoutNumber();
NestLayout* NextSheetLayout(int32_t number, StockSheet** stock);
int32_t MaxIrStockLayoutNumber();
NestLayout* NextIrStockLayout(int32_t number, IrStock** stock);

int AnyPartLeft(const PartRef* list);
int AnyFillerQtyLeft(const PartRef* list);
int PartRefListHas(const PartRef* list, const PartType* pt);

}  // namespace tsl
