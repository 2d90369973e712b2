// The general placement: several part types on one sheet by true shape.
// Every copy goes to its lowest feasible position along the sheet's nesting
// direction, then the one nearest the other low edge, on the parts' gap
// outlines (the outlines widened for the spacing), so touching gap outlines
// keep the parts the spacing apart. The order of the copies, their angles
// and their mirroring are searched within the run's time and trial budget
// (PLACE_CONTROL of quill.sys) by parallel, seeded trials; the best trial by
// placed area, then used length, then used box is booked on the sheet.
//
// FillSheetWithPartList (declared with the other modes in
// nest/LaterNesting.h) is the entry of the sheet nesting; the placer's
// state, its remnant module, is reset with the engine.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The placement of a part list into a region's polygon (a grid hole, an
// area): places on `polygon` (its own coordinates) and returns the nest of
// what was placed, or none when nothing fits. Quantities are booked.
SheetNest* PlaceListInPolygon(PartRef* parts, const NestPolygon* polygon);

// The general placement in the first polygon of a hole's derived outlines,
// on the parts' grid outlines: the nest in the hole's coordinates, or none
// when the hole takes nothing. The nest turns with its host part: every copy of the host turns it by one
// of `hostAngles` (none: the host takes any angle), so a part is laid only
// at angles that stay allowed under each of those turns (under any turn
// only a part free to take any angle).
SheetNest* NestIntoGridHole(PartRef* parts, NestHole* hole, const ValueNode* hostAngles);

// The placer's module state: cached outlines of the current job, trial
// records and the run's search clock.
void ResetRemnantModule();
void ResetRemnantCounters();
void ResetRemnantWork();
void ResetRemnantValues();

// The run's search budget as read from quill.sys, and what is spent of it.
struct PlaceBudget {
    double runStart = 0;       // monotonic seconds when the run's first sheet began
    double runBegan = 0;       // monotonic seconds when the run itself began
    double spent = 0;          // seconds the searches have used
    int64_t trials = 0;        // trials run in this run
    int32_t sheets = 0;        // sheets the placer filled
    // Part area the searches laid and the area of their sheets: how full a
    // sheet comes out in this run.
    double laidArea = 0, sheetArea = 0;
    // While set (monotonic seconds): the fill counts its time as spent from
    // there on, before the run's limit (road A's share of a sheet).
    double fillUntil = 0;
};
PlaceBudget& PlaceBudgetState();
// Notes the start of a run (the clock its time limit is counted on).
void MarkRunBegan();
// Whether the run's time limit, counted from the start of the run, and a
// short grace beyond it are spent (or road A's share of a sheet, while it is
// bounded). The work that only adds copies to a sheet (fillers, the fill of
// left-over areas) looks at this between its steps and past it ends with
// what it has laid.
bool RunTimeSpent();
// Whether the run's time limit itself is spent (no grace): the array and
// lattice searches of a single part type, which try candidate after
// candidate, stop there with the best layout they have found.
bool RunLimitPassed();

}  // namespace tsl
