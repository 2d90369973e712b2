// Operations on the engine's part, angle, cluster and entry lists: the angle
// tests that decide which turns a part may take, the orderings that decide
// which part type the nesting tries first (their keys and tie rules are
// binding), the grid measures of a part type in a free rectangle, the
// cluster queries, and the turning of all geometry of a part type at once.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// ---- Angles ---------------------------------------------------------------------------

int CanRotate180(const PartType* pt);
int CanRotate90(const PartType* pt);
int CanRotate270(const PartType* pt);
int PartAllowsAngle(const PartType* pt, double angle);
// A grain-locked part's angle list holds the angles that lay its grain
// along x; on a stock whose grain runs along y the angles allowed are a
// quarter turn on from those (the turn is set with the stock nested).
void SetGrainLockTurn(double turn);
double GrainLockTurn();
// A copy turned over is turned over about the host sheet's y axis from
// every start corner. The engine turns it over about its own frame's y
// axis, which is the host's x axis from a quarter-turned corner: there the
// angles a part allows are a half turn on for its turned-over copies.
double MirroredAngleTurn();
// The angles a turned-over copy may take. The turned-over outline is the
// prepared part (already turned by the list's first angle) reflected, and
// a reflection turns the other way: the copy that is the part at listed
// angle a, turned over, lies at minus a in the engine's frame (a half turn
// on from a quarter-turned corner).
double MirroredAngleOf(const PartType* pt, double listed);
int PartAllowsMirroredAngle(const PartType* pt, double angle);
int AngleNotInList(const ValueNode* list, double angle);
int ShapeAllowsAngle(const NestShape* shape, double t);
int ItemsAllowAngle(const PlacedItem* items, double t);
void PushAngleNode(ValueNode** list, ValueNode* node);
// Normalised into [0, 2pi), ascending, after equal values.
void InsertAngleSorted(ValueNode** list, ValueNode* node);
void AppendAngleNode(ValueNode** list, ValueNode* node);
void UnlinkAngleNode(ValueNode** list, ValueNode* node);
ValueNode* CopyValueList(const ValueNode* list);
double SnapToMultiple(double a, double b, double c);

// ---- Part reference lists -------------------------------------------------------------

PartRef* PushPartRef(PartRef* list, PartRef* node);
PartRef* ConcatPartRefs(PartRef* a, PartRef* b);
PartRef* PrependPartRefs(PartRef* a, PartRef* b);
PartRef* CopyPartRefList(const PartRef* list);
PartRef* InsertPartRefByPriority(PartRef* list, PartRef* node);
void SortPartRefsByPriority(PartRef** list);
PartRef* InsertPartRefByArea(PartRef* list, PartRef* node);
PartRef* InsertPartRefByOrder(PartRef* list, PartRef* node);
void SortPartRefsByOrder(PartRef** list);
// 0 when the node's first-shape box should not go after s's (see the .cpp).
int SimilarBoxOrder(const PartType* s, const PartType* node);
PartRef* InsertPartRefByWidth(const NestBox* area, PartRef* list, PartRef* node);
PartRef* InsertPartRefByHeight(const NestBox* area, PartRef* list, PartRef* node);
PartRef* InsertPartRefBySpanX(const NestBox* area, PartRef* list, PartRef* node, int extra);
PartRef* InsertPartRefBySpanY(const NestBox* area, PartRef* list, PartRef* node, int extra);
int NameNotInPartRefs(const PartRef* list, const char* name);
void ClusterPartsBeforeMembers(PartRef** list);
void SortIrStocks(IrStock** list);

// ---- Grid measures --------------------------------------------------------------------

double GridSpanX(const NestBox* area, const PartType* pt, int extra);
double GridSpanY(const NestBox* area, const PartType* pt, int extra);
int32_t GridFitCount(const NestBox* area, const PartType* pt, int extra);

// ---- Clusters -------------------------------------------------------------------------

NestCluster* FindCluster(const PartType* pt);          // none: 652 "CLS-2"
NestCluster* FindClusterByShape(const NestShape* shape);  // none: 652 "CLS-1"
int32_t ShapeMemberCount(const NestShape* shape, const PartType* pt);
int32_t ClusterMemberCount(const NestCluster* cluster, const PartType* pt);
int32_t PartQtyInClusters(const PartType* pt);
int32_t PartQtyInClustersSecond(const PartType* pt);
int IsActiveClusterPart(const PartType* pt);
int ShapeIsActiveCluster(const NestShape* shape);
int32_t ClusterQtyOf(const char* name);
int32_t ClusterNestedOf(const char* name);
int32_t ClusterQtyLeftOf(const char* name);
int32_t ClusterSecondCountOf(const char* name);
int32_t ClusterMinPriority(const NestCluster* cluster);
void UpdateClusterQtyLeft(PartRef* clusterParts);
void UpdateClusterQtySecond(PartRef* clusterParts);
void UnlinkCluster(NestCluster** list, NestCluster* cluster);
void SortClustersByArea(NestCluster** list);

// ---- Part entries ---------------------------------------------------------------------

PartEntry* MakePartEntry(PartType* pt, int32_t count, NestPlacement* placements);
PartEntry* LinkPartEntry(PartEntry* list, PartEntry* entry);
PartEntry* ConcatPartEntries(PartEntry* a, PartEntry* b);
void ReversePartEntryList(PartEntry** list);
void CopyPartEntry(PartEntry* to, const PartEntry* from);  // no source: 652 "W5"
PartEntry* CopyPartEntryList(const PartEntry* list);
void SortPartEntriesByName(PartEntry** list);
void SortPartEntriesByNameOnly(PartEntry** list);
void SortPartEntriesByItemDesc(PartEntry** list);
void SortPartEntriesByX(PartEntry** list);
void SortPartEntriesByY(PartEntry** list);

// Turns all geometry of the part type about its pivot.
void RotatePartType(PartType* pt, double angle);

}  // namespace tsl
