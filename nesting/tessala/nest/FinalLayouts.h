// The final layouts: after the sheet loop every nested sheet (placed items
// of shapes, repeats, part-in-part nests in holes) becomes a flat layout of
// part entries with one placement each, in six steps that always run in
// this order: repeated sheets split over their hole fillings, item runs
// renumbered (grid mode), layouts made from the sheet nests, entries split
// to one placement, repeated layouts split over the hole entry groups, and
// the placements of merged congruent part types given back to them.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void ExpandRepeatedSheetNests();
void RenumberItemRuns();
void LayoutsFromSheetNests();
void SplitAllLayoutEntries();
void ExpandRepeatedLayouts();
void DistributeCongruentParts();

PartEntry* EntriesFromPlacedItems(const PlacedItem* items);
void InterleavePlacements(NestPlacement* a, NestPlacement* b);
void SumLayoutPartArea(NestLayout* layout);
int LayoutHasHoleNests(const PartEntry* entries);
void SplitEntryList(PartEntry* entries);
SheetNest* ExpandSheetNestList(SheetNest* nests);
void MaterializeHoleNests(PlacedItem* items);
void ReverseSheetNestList(SheetNest** list);
void ReverseItemsWithHoleNests(SheetNest* nests);
void TransferPlacement(const PartType* lead, const PartType* target, NestPlacement* placement);
PartType* FirstChainMemberWithQty(PartType* part);
int32_t ChainRepeatsPossible();
int CountChainEntries(const NestLayout* layout);
void AssignLayoutEntries(NestLayout* layout);
void DistributeLayoutList(NestLayout* layouts);

}  // namespace tsl
