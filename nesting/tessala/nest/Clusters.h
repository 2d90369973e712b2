// Clusters: the shapes of automatic clusters (the members nested onto
// trial rectangles of decreasing height, the tightest arrangement that fits
// a stock kept), the links from part types to their clusters' shapes, and
// the quarter-turned cluster shapes.
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// How a trial rectangle is nested (the sheet nesting; none places nothing).
using ClusterTrialNester = SheetNest* (*)(StockSheet* trialSheet);
void SetClusterTrialNester(ClusterTrialNester nester);

void BuildClusters();
void AddTurnedClusterShapes();

}  // namespace tsl
