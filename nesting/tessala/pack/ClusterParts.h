// Clusters as part types: before a grid-mode sheet every cluster that the
// sheet's part types belong to becomes one rectangular part type (its box
// as the outline, the angles all members allow, its quantity), and after
// the sheet every placed copy of such a part type is turned back into the
// cluster's own shape. Beside them three small part-type operations: the
// circle test of the sheet's first part type, the switch to the group
// outline set and back, and the placement of a part that fills a sheet.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The part types made for clusters during this run, ordered by area.
PartRef*& ClusterPartTypes();
// 1 while clusters are not wrapped into part types, 2 after MakeClusterPartTypes.
int32_t& ClusterWrapState();
void ResetClusterParts();

// Builds the cluster part types of the sheet's part list (PlaceRun().sheetPartList)
// and their single shapes; the shape building's result. Already wrapped: 652 "CLS-4".
int MakeClusterPartTypes();
// Puts each cluster's shape back in place of the items of cluster part types,
// also in the nests hung under the shapes' holes.
void UnwrapClusterPartTypes(PlacedItem** items);
void UnwrapClusterItems(PlacedItem** items);

// 1 when the first part type of the sheet's list is a circle (a contour of
// one vertex; in grid mode its cut contour too).
int FirstTypeIsCircle();
int IsCirclePart(const PartType* pt);

// The group outline set of a part type: exchanged with the plain set once
// (a second call does nothing); SwapBackSecondOutline undoes it.
void SwapToSecondOutline(PartType* pt);
void SwapBackSecondOutline(PartType* pt);
int GroupSetActive(const PartType* pt);

// The first part type of `parts` with a quantity (qtyMode 1: main and second)
// that exactly fills the sheet gives its item to *out.
void PlaceSheetSizedFirst(PartRef* parts, StockSheet* sheet, PlacedItem** out, int qtyMode);

}  // namespace tsl
