// The placer fills one sheet: it takes a free rectangle, picks the part,
// pattern and block size that score best in it, lays the block into the
// rectangle's start corner and cuts it out of the free set; after each
// block the waste between the copies and the holes of the copies are filled
// with smaller parts (leftover fill and part in part), recursively.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "nesting/packwise/engine/ArrayPatterns.h"
#include "nesting/packwise/engine/NestManager.h"
#include "nesting/packwise/geometry/QXGoodObjList.h"

namespace packwise {

struct CQXPartState {
  int32_t left = 0;   // quantity left
  int32_t extra = 0;  // second quantity left
  int32_t priority = 0;
  double outlineArea = 0.0;
  double hullArea = 0.0;
  double diameter = 0.0;
};

// The free rectangles of region polygons met in one run. Keys are the
// polygons' coordinates rounded to 0.0001: a strict order, so equal shapes
// found by different blocks share one entry.
using PolygonKey = std::vector<long long>;
PolygonKey KeyOf(const CQXPolygon& p);
using RegionCache = std::map<PolygonKey, CQXRectOverlap>;

// The fills of leftover pieces, kept across the sheets of a run.
struct CachedFill {
  std::vector<CQXGridPlacement> placements;
  std::map<int32_t, int32_t> counts;
};
void ClearResultCache();

using Quantities = std::vector<std::pair<int32_t, int32_t>>;  // (left, extra)
using PriorityGroups = std::map<int32_t, std::vector<int32_t>>;
using GridArrays = std::vector<std::vector<CQXBaseGrid>>;

// What every (recursive) fill of one sheet shares.
struct PlacerContext {
  int32_t corner = 1;
  int32_t direction = 0;
  double gap = 0.0;
  bool commonPunch = false;
  const std::vector<CQXPart>* parts = nullptr;
  std::vector<double> outlineArea, hullArea, minDim;
  const GridArrays* singles = nullptr;
  const GridArrays* pairs = nullptr;
  RegionCache* regionCache = nullptr;
  double spacing = 0.0;
  int32_t gridFirst = 1, fillGridSpace = 1, comCutInDiffPart = 0;
};

// The fill of one sheet. Returns true when the parts ran out before the
// free space did.
bool PlaceOnSheet(int32_t corner, int32_t direction, double gap, bool commonPunch, const CQXRectOverlap& free,
                  const std::vector<CQXPart>& parts, const std::vector<CQXPartState>& states,
                  const GridArrays& singles, const GridArrays& pairs, std::vector<CQXGridPlacement>& results,
                  RegionCache& regionCache, double spacing);

bool FillFreeRectangles(const PlacerContext& ctx, const CQXRectOverlap& free, PriorityGroups& groups,
                        Quantities& quantities, std::vector<CQXGridPlacement>& results, bool extraAllowed,
                        int depth = 0);

struct PatternChoice {
  int32_t part = -1;
  CQXBaseGrid pattern;
  int32_t columns = 0, rows = 0;
};

PatternChoice ChoosePattern(const PlacerContext& ctx, const std::vector<int32_t>& candidates,
                            const std::vector<int32_t>& counts, double W, double H, int32_t direction, double s);
std::vector<std::pair<int32_t, int32_t>> BlockCandidates(const CQXBaseGrid& p, int32_t n, double W, double H,
                                                         double s);
double ScoreBlock(double a, int32_t n, double usedW, double usedH, double W, double H, int32_t direction, double s,
                  int32_t gridFirst);
double PatternWeight(const std::vector<CQXBaseGrid>& singles);
void Consume(Quantities& q, int32_t i, int32_t n);
bool AllUsed(const Quantities& q);

// The free rectangles of a region polygon, from the cache or computed.
const CQXRectOverlap& RegionRectangles(const CQXPolygon& region, double s, RegionCache& cache);

}  // namespace packwise
