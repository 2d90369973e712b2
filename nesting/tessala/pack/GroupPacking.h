// Group packing of one rectangular sheet: the sheet is cut into free
// rectangles from its origin corner, one after the other, and each is
// filled with one part group (part types whose outlines nest together,
// searched through their common outline) by the ordinary placement search
// on a temporary sheet of the rectangle; the placements are handed to the
// group's members, pushed toward the origin against the envelope of what
// is placed, and the rest of the rectangle becomes new free rectangles.
// What the rectangles leave is nested as free area at the end.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Placed items go in front of result's items; result's extent and the used
// box are the box of all of its items; quantities are booked; the sheet's
// sizes and the smallest part width are as on entry.
void GroupPackSheet(PartRef* parts, StockSheet* sheet, SheetNest* result);

// The border strip of width t = max(1, 0.2 x the smallest part width at
// the start) outside the sheet's left and bottom edges (counter-clockwise).
NestPolygon* MakeBorderEnvelope(double sizeX, double sizeY);
// Group counts: sums of quantityLeft / extraLeft over the group's members.
int32_t GroupQuantityLeft(int32_t groupId, const PartRef* parts);
int32_t GroupExtraLeft(int32_t groupId, const PartRef* parts);
// The group ids 1.. in order of first appearance; groups that lost members
// to quantities run out are formed anew among the members left.
void RenumberGroups(PartRef* parts);
// Forms every group anew and rebuilds the shapes of the group outlines.
void RegroupAllParts(PartRef* parts);
double GroupScore(int32_t groupId, const PartRef* parts, const NestBox& rect, const StockSheet* sheet);
// A new list, first part type of each group by descending score (groups
// scoring nothing left out); freed by the caller.
PartRef* OrderGroupsForRect(PartRef* parts, const NestBox& rect, const StockSheet* sheet);
void BringLargeGroupsForward(PartRef** list);
int GroupFitsRect(const NestBox& rect, const PartType* pt);
// On the last sheets: a group with a larger outline than `part`'s that the
// rest boxes (two beside the block `part` placed, then the other free
// rectangles) could not hold in full but the rectangle takes at least once;
// of several, the one of largest outline. None when no group qualifies.
PartRef* FindBetterGroupForRest(const NestBox& rect, PartRef* parts, const PartType* part, const BoxNode* boxes);
// Lets a rectangle and the rest rectangles follow a block that reached
// beyond it; the strips it overran go to *strips.
void ExtendRectsForOverflow(NestBox* rect, BoxNode** strips, BoxNode* rest, double dx, double dy);
// 0 when any stock of the job has more than one copy left.
int OnlySingleSheetsLeft();

// The run's group state: set at the start of a run, cleared by the first
// group-packed rectangle.
int32_t& RegroupPending();

}  // namespace tsl
