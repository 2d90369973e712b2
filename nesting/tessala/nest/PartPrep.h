// Part preparation between the input conversion and the sheet loop:
// simplified outlines, congruent part types merged, holes no part can use
// dropped, part types that fit no stock removed, the order in which shape
// types are tried, and the nesting order of the run list.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void SimplifyPartOutlines(PartRef* list);
// Merges congruent hole-free any-angle part types into the first of them;
// returns the run list (nodes of merged part types are taken out).
PartRef* MergeIdenticalParts(PartRef* list);
int SameOutline(PartType* a, PartType* b);
void DropUnusableHoles(PartRef* list);
PartRef* RemoveUnfittingParts(PartRef* list);
int PartFitsAnyStock(const PartType* pt);
int PartFitsStock(const PartType* pt, double x, double y);
void SetOrderByGroupArea(const PartRef* list);
int AllPartsBoxLike(const PartRef* list);
void SetShapeSearchOrder(PartRef* list);
PartRef* OrderPartsByPriorityArea(PartRef* list);
PartRef* OrderPartsByPriorityGroupArea(PartRef* list);

}  // namespace tsl
