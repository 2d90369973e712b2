// Pair shapes of the part preparation: the self pair (two copies of one
// part type, shape type 2), the four-copy shape (two self pairs, type 8),
// the two-part pair of two part types with odd quantities (type 4) and the
// further pair variants of the pair table (columns 2 and 4). Positions come
// from the candidate generators and the keyed-point pair search, or from
// the six pair trials; the smallest common box wins.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

void BuildSelfPairShapes(PartRef* list);
void BuildQuadShapes(PartRef* list);
void BuildTwoPartShapes(PartRef* list);
void BuildPairShapes(PartRef* list);
void BuildPairShape(int32_t type, PartType* a, PartType* b);
int PairPlacementSearch(int32_t index, int32_t mode, int32_t variant, PartType* a, PartType* b, NestBox* bestBox,
                        double* bestValue);
PartType* FindPairPartner(const PartRef* node, int pass);
int SimilarParts(const PartType* a, const PartType* b);
int SamePartGroup(const PartType* a, const PartType* b);
void CombineStartBox(const NestBox* a, const NestBox* b, NestBox* out);

}  // namespace tsl
