// The trials of a job with one part type: the same sheet is nested several
// times by the placement search, each time with other search switches, and
// the best trial is kept. The strategy count (1 or 2, 3, or 8 with the nest
// extension) decides which trials run; the part's counters are restored
// before every trial and set once at the end from the winner.
//
// Trial switches and where the search reads them: the shape family is
// PlaceRun().flaggedCandidatesOnly, the wide-angle switch tryStackAngle,
// the second-pass switch stackAngleOnly, the marked-shapes switch
// stripLatticeAllowed, the strip refill stripRenestActive; the search stage
// is Engine().params.searchStage with its switch params.stageSwitch (the
// search's remainder fill follows it), the variant is the search pass.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// What a trial ran with; -1 for a switch the trial leaves as it is.
struct TrialTrace {
    int32_t trial = 0;
    int32_t variant = 0;
    int32_t stage = 0;
    int32_t family = -1, wide = -1, second = -1, marked = -1;
    int32_t count = 0;  // parts the trial placed
};
using TrialTraceHook = void (*)(const TrialTrace& trace);
// Called after every trial (none: no trace).
void SetTrialTraceHook(TrialTraceHook hook);

// Stands in for the placement search of the trials when set (the lattice
// trials pass lattice = true); none: the placement search runs.
using TrialSearch = void (*)(int32_t trial, bool lattice, StockSheet* sheet, SheetNest* nest);
void SetTrialSearch(TrialSearch search);

SheetNest* NestSinglePartType(StockSheet* sheet);
int IsBetterTrial(int direction, int32_t bestCount, int32_t newCount, const SheetNest* best, const SheetNest* trial);

}  // namespace tsl
