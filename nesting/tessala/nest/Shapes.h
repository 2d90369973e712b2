// The shapes the placement search moves (a part alone, a pair, four copies
// or a cluster) and the services every nesting mode calls on them:
// quantity and grain checks, allowed angles, boxes on the outlines and on
// the derived outlines, outlines at a placement, the quarter-turned and
// the deep copy, the fit of a part type on a sheet, and the construction
// of single, pair and turned shapes.
//
// Shape tables of a part type: `shapesByKind` (slot t the shape of type t,
// odd slots the quarter-turned copies), the pair table `pairShapes` (row =
// pair type, column = variant) and the two alternate single slots
// `previousShapes`. The first derived outline of a part is its
// `cutOutline`, the second its `spacedOutline`; the alternates are the
// lead-in outlines, switched in by SwapToAltOutlines.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// ---- Services ----------------------------------------------------------------------

NestShape* TurnShape90(const NestShape* shape);
NestShape* DupNestShape(const NestShape* shape);
int ShapeHasQuantity(const NestShape* shape, const PartType* pt);
int ShapeHasQuantityBoth(const NestShape* shape, const PartType* pt);
int ShapeHasThirdQuantity(const NestShape* shape, const PartType* pt);
int ShapeGrainAllows(const NestShape* shape, int slot);
// The angles every member allows relative to its placement; none: any angle.
ValueNode* ShapeAllowedAngles(const NestShape* shape);
int ShapeAnglesAllowed(const NestShape* shape, const ValueNode* angles);
void UpdateShapeBox(NestShape* shape);
void UpdateShapeBoxA(NestShape* shape);
void UpdateShapeBoxB(NestShape* shape);
// Up to four member outlines at their placements, then moved by `at` about
// the shape's box minimum (at may be null).
void ShapeOutlineSetAt(const NestShape* shape, NestPolygon* out[4], const NestPlacement* at);
void ShapeOutlinesAt(const NestShape* shape, NestPolygon** o1, NestPolygon** o2, const NestPlacement* at);
int PartFitsSheet(const PartType* pt, double x, double y);
int ShapeFillsBox(const PartType* pt);
int ShapeFillsBoxTight(const PartType* pt);
// A member's outline (mirrored when the placement is) placed by it.
NestPolygon* PlacedMemberOutline(const PartType* pt, const NestPolygon* outline, const NestPlacement* p);

// The current stock's grain angle for the grain check (set by the sheet
// nesting; -999 when none).
void SetCurrentStockGrain(double angle);

// ---- Construction --------------------------------------------------------------

// The engine's coordinate array pairs carry the members' outlines at their
// places into MakeShape (see PairTrials.h, PairWork()).
int InitSingleShapes(PartRef* list);
void MakeSingleShape(PartType* pt);
NestShape* MakeShape(int32_t type, int32_t index, const NestBox* box, PartType* a, PartType* b);
int BuildShapeOutline(NestShape* shape, NestPolygon* a, NestPolygon* b);
void AddTurnedShapes(PartRef* list);
void UsePreferredAngleShapes(PartRef* list);
// Grid mode: every shape of the list's part types keeps its members apart
// on their derived outlines instead of one joint outline (see
// SeparateGridShape); the three boxes follow the members.
void RebuildGridShapes(PartRef* list);
void SeparateGridShape(NestShape* shape);
// Shift of p (with its second outline p2 when p2 and q2 are given) that
// leaves it clear of q (and p2 of q2): the first of the axis and diagonal
// steps that frees them; internal error 652 "T1" when none does within
// twice the extents. The polygons are not moved.
void FindClearShift(NestPolygon* p, NestPolygon* q, NestPolygon* p2, NestPolygon* q2, double* dx, double* dy);
// FindClearShift, then p (p2) moved there and back toward q by the free
// clearance in x and then in y; the shift it ends with.
void ApplyClearShift(NestPolygon* p, NestPolygon* q, NestPolygon* p2, NestPolygon* q2, double* dx, double* dy);
// The member placement that puts `pt`'s outline onto the arrays.
void PlacementFromArrays(const PartType* pt, const double* xs, const double* ys, NestPlacement* out);

}  // namespace tsl
