// Clusters: the shapes of automatic clusters (the members nested onto
// trial rectangles of decreasing height, the tightest arrangement that fits
// a stock kept), the links from part types to their clusters' shapes, and
// the quarter-turned cluster shapes.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// How a trial rectangle is nested: the nesting of one sheet (split the run
// list for the trial sheet, nest it) returning the new sheet nest, which
// BuildClusters frees. BuildClusters has made the trial sheet the current
// sheet, reset the used extent and set the members' quantities left before
// the call. The driver sets it once at start-up to its one-sheet nesting;
// while none is set a trial places nothing, so every automatic cluster ends
// the run with 652 "AUTO_CLUSTER1".
using ClusterTrialNester = SheetNest* (*)(StockSheet* trialSheet);
void SetClusterTrialNester(ClusterTrialNester nester);

void BuildClusters();
void AddTurnedClusterShapes();

}  // namespace tsl
