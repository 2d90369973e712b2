// Nesting into a polygonal area: irregular stocks, leftover regions of a
// sheet, holes and pockets. NestIntoArea finds the largest rectangle inside
// the area, nests the sheet's part list onto a temporary sheet of that size
// by strips (NestPartListOnSheet), maps the result back, cuts what was
// placed out of the area and nests the pieces that remain the same way.
// Areas too small for that are filled block by block (FillAreaByBlocks):
// one shape of one part type at a time, laid by LayoutBlockInArea, the
// leftover pieces fed back into the queue of areas.
//
// Areas are clockwise polygons (the free-area orientation) in the frame of
// the sheet being nested; counter-clockwise ones are turned on entry.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The state of the area and strip nesting. areaMode lasts from the start to
// the end of the strip nesting of one area; any NestIntoArea inside it goes
// straight to block filling.
struct AreaNestingState {
    int32_t areaMode = 0;
    int32_t areaMinPriority = -1;
    NestPolygon* areaPolygon = nullptr;   // referred: the area being nested
    int32_t ignoreAreaPriority = 0;
    int32_t strictPriorityOrder = 0;      // set by the sheet remainder's region nesting
    int32_t checkAreaFit = 0;             // set while corner regions are nested
    int32_t collectUnfilled = 0;
    NestPolygon* unfilledAreas = nullptr; // owned while collecting
    int32_t innerRectMode = 0;
    int32_t fillDirection = 1;            // strip directions: 1 along x, 2 along y, 3 both
    int32_t partsOverfillSheet = 0;
    int32_t subAreaRun = 0;               // a sub-area of a sheet is being nested
    int32_t regionNesting = 0;            // NestRegionList collects the placed outlines
    NestPolygon* collected = nullptr;     // owned while regionNesting is set
    int32_t depth = 0;                    // recursion guard of NestIntoArea
    // Referred: outlines already on the sheet (sheet frame) that no block
    // may overlap, set by a caller whose areas do not show them all.
    const NestPolygon* obstacles = nullptr;
    // Set while an area's strips are nested: the angles its pieces are
    // nested with (the area's frame may be a part hole's, turned with its
    // host), for the leftover pieces the strips enclose.
    bool framed = false;
    ValueNode* frameAngles = nullptr;     // referred; none: any angle
};

AreaNestingState& AreaNesting();
void ResetAreaNesting();
// The second quantities count (ExtraQtyMode of the strip nesting, or the
// sheet loop's UseSecondQuantity).
int AreaExtraOn();
// The part list the area and strip nesting draw from (the sheet's list).
PartRef* AreaPartList();

// area: in/out; consumed when it ends in block filling (then *area is
// cleared). minPriority -1: every priority. angles: the angles every
// nested part must take; none: only any-angle part types. *result: the
// nests made (their items in the area's frame), none when nothing fitted.
void NestIntoArea(NestPolygon** area, int32_t minPriority, ValueNode* angles, SheetNest** result);
// The first part type of the list of which a block can be laid into the area.
PartType* FindBlockPartType(PartRef* list, NestPolygon* area);
// FindBlockPartType after the outline-area check: only part types whose
// outline area does not exceed the area's are tried.
PartType* PickAreaPart(PartRef* list, NestPolygon* area);
// Fills the areas (a list by descending area, consumed; *areas cleared)
// block by block into *nest (made on the first block).
void FillAreaByBlocks(NestPolygon** areas, int32_t minPriority, ValueNode* angles, SheetNest** nest);
// Part-in-part into the holes of a shape just laid as a block.
void NestIntoShapeHoles(NestShape* shape, SheetNest* nest);
void PopArea(NestPolygon** areas);
// 1 when the outline overlaps one of the list's outlines (touching is not
// overlapping).
int OverlapsAnyOutline(NestPolygon* outline, const NestPolygon* list);

// An inner rectangle found in a frame turned by a multiple of a quarter
// turn, expressed upright in the area's frame (angle 0).
void UprightInnerRect(const NestPolygon* area, double* angle, NestBox* rect);
// The placed outlines of the items (every placement), in one list.
NestPolygon* PlacedItemOutlines(const PlacedItem* items);
// Cuts the outline (counter-clockwise) out of every free polygon of the
// list; pieces a part could not use are dropped. A piece around the outline
// (not touching it) is cut in two across it, so no piece keeps it inside.
void CutOutlineFromPieces(NestPolygon** pieces, const NestPolygon* outline);
// One free polygon (consumed) less the outline: the pieces left, as the
// merge gives them (clockwise free pieces, unfiltered), the piece itself
// when the two are apart, none when the outline covers it.
NestPolygon* CutOutlineFromPiece(NestPolygon* piece, const NestPolygon* outline);

}  // namespace tsl
