// Regions of a nested sheet that are filled after its main placement: the
// holes of parts (part-in-part), holes enclosed by pair and multi-copy
// shapes, and pieces of the leftover area. NestIntoItemHoles,
// NestIntoRegions, NestRegionList and PreNestPartHoles are declared in
// LaterNesting.h; the hole-list service and the list operations here.
//
// A hole is nested once in its own frame (the part's or the shape's); the
// nest is kept on the hole and repeated for further copies while the
// quantities allow, and the final layouts place it inside every copy.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Adds a region for every usable hole of the list (kind 1: part holes,
// subject to the part-in-part switch and the minimum hole size; kind 2:
// holes of shapes); a hole that already has a region adds to its count.
void NestIntoHoleList(int32_t mode, NestHole* holes, int32_t kind, int32_t count, int32_t priority,
                      const ValueNode* angles, NestRegion** regions);
NestRegion* FindRegionForHole(NestRegion* regions, const NestHole* hole);
// Before the first region of a higher or equal priority.
void InsertRegionByPriority(NestRegion** regions, NestRegion* region);
// Regions of the source whose hole has a region in the target add their
// counts there and are freed; the others go in front of the target.
void MergeRegionLists(NestRegion** target, NestRegion* source);
// For each region: the list's region of the same hole grows by factor x
// count, or a copy with that count goes in front.
void AddSubRegions(const NestRegion* regions, int32_t factor, NestRegion** list);
// Internal error 652 "W4" on an empty list.
void DropFirstRegion(NestRegion** regions);

}  // namespace tsl
