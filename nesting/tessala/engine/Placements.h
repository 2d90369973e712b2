// List and placement utilities shared by every engine Part: appending and
// sorted insertion, the composition of placements, the folding of a
// placement list into repeat patterns, the stock-sheet order and the angle
// helpers. All work on pool records (Records.h).
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The engine's full turn. Kept as the engine always had it (not 2*pi to the
// last digit): angle tests compare against values built from it.
inline constexpr double kFullTurn = 6.2831853071796;

// ---- Placements ---------------------------------------------------------------

NestPlacement* AppendPlacement(NestPlacement* list, NestPlacement* placement);  // returns the head
NestPlacement* ConcatPlacements(NestPlacement* list, NestPlacement* more);
void ClearPlacement(NestPlacement* p);                            // keeps next
void CopyPlacement(NestPlacement* to, const NestPlacement* from);  // keeps next
// A new placement with the values of another; none given: 652 "W6-1".
NestPlacement* DupPlacement(const NestPlacement* from);
NestPlacement* DupPlacementList(const NestPlacement* list);
void OffsetPoint(NestPlacement* p, double dx, double dy);

// P expressed in the frame of a shape with reference point E, for a part
// with reference point A, composed with the shape's placement Q:
//   angle = P.angle + Q.angle; with t = Q.angle, h = Ax + P.x - Ex, m = Ay + P.y - Ey,
//   x = Ex + (h cos t - m sin t - Ax) + Q.x,  y = Ey + (m cos t + h sin t - Ay) + Q.y;
// mirrored becomes 1 when either is mirrored. ComposePlacement stores the
// result in P, ComposePlacementInto in Q.
void ComposePlacement(NestPlacement* p, const NestPlacement* q, double ax, double ay, double ex,
                      double ey);
void ComposePlacementInto(const NestPlacement* p, NestPlacement* q, double ax, double ay,
                          double ex, double ey);
void ComposeEachPlacement(NestPlacement* list, const NestPlacement* q, double ax, double ay,
                          double ex, double ey);
void ComposePlacementList(const NestPlacement* p, NestPlacement* list, double ax, double ay,
                          double ex, double ey);

// Sorted by mirrored, angle, x, y (the Y variant: mirrored, angle, y, x);
// a new placement goes before the first greater one, so equal ones keep
// their insertion order. Angles tie within 1e-6, coordinates within 0.0002.
void InsertPlacementSorted(NestPlacement*& list, NestPlacement* p);
void InsertPlacementSortedY(NestPlacement*& list, NestPlacement* p);
// Ordered along the direction from (a, b) to (c, d).
void InsertPlacementAlongLine(NestPlacement*& list, NestPlacement* p, double a, double b, double c,
                              double d);
// Point nodes in ascending x (y); a node goes after every node whose key is
// at most its own key + 0.0001.
void InsertPointByX(PointNode*& list, PointNode* node);
void InsertPointByY(PointNode*& list, PointNode* node);

// Folds a placement list (left untouched) into rows and grids of evenly
// spaced placements.
PlacementGrid* BuildPlacementGrids(const NestPlacement* list);
// The placements on the border of each repeat pattern of a list.
NestPlacement* PatternPlacements(const NestPlacement* list);
PlacementGrid* AppendGrids(PlacementGrid* list, PlacementGrid* more);

// Ascending priority; among equal priorities by usable area, equal areas
// keeping their order.
void SortStockSheets(StockSheet*& list);

// ---- Input record lists -------------------------------------------------------

void AppendTool(NestTool*& list, NestTool* tool);
void AppendInputPart(InputPart*& list, InputPart* part);
void AppendInputCluster(InputCluster*& list, InputCluster* cluster);
void AppendNameNode(NameNode*& list, NameNode* node);
void AppendClamp(NestClamp*& list, NestClamp* clamp);
void AppendIrStockInput(IrStockInput*& list, IrStockInput* stock);
void AppendToolhit(Toolhit*& list, Toolhit* hit);
void AppendProfileElement(ProfileSet* set, ProfileElement* element);
void PushProfileElement(ProfileSet* set, ProfileElement* element);
// Takes the element out of the set's list; its next becomes empty.
void UnlinkProfileElement(ProfileSet* set, ProfileElement* element);

// ---- Angles ----------------------------------------------------------------------

void SwapDoubles(double& a, double& b);
// Angle of (x, y) in [0, 2pi); 0 for a vector shorter than 0.0001 per axis.
double VectorAngle(double y, double x);
// The turn from a to b, in [0, 2pi).
double TurnAngle(double a, double b);
// Into [0, 2pi); within 0.0001 of 0 gives 0.
double NormalizeAngle(double angle);

}  // namespace tsl
