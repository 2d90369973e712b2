// Candidate shapes and trial angles of the part type being placed: the
// part alone, its pre-made pair shapes, self-pairs of two copies turned by
// half a turn (brought together face to face on an edge, side by side, or
// one above the other), lattice pairs; and the angles at which each is tried
// (hull-edge turns, in-between steps for any-angle parts, the quarter turns
// from the base angle, and angles at which whole rows fit the sheet).
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void BuildPlaceCandidates(PartType* pt);
void FreeCandidateLists();
ValueNode* BuildCandidateAngles(PartType* pt);
ValueNode* BuildFitAngles(const PartType* pt, double width, double length);
void UpdateSmallestPartWidth(const NestPolygon* polygon);
int IsInAngleList(const ValueNode* list, const ValueNode* node);
PlaceCandidate* BuildShapeCandidates(PartType* pt, int convex);
PlaceCandidate* CandidateFromShape(const PartType* pt, const NestShape* shape);
int PairingWorthwhile(const PartType* pt);
PlaceCandidate* BuildLatticePairs(const NestPolygon* outline);
void PrependCandidates(PlaceCandidate** list, PlaceCandidate* more);
// The self-pairs of the part type, put in front of the list; `qualifies`
// tells per edge number (from 1) whether the edge may start a pair.
void SearchSelfPairs(PartType* pt, int convex, const int8_t* qualifies, PlaceCandidate** list);

}  // namespace tsl
