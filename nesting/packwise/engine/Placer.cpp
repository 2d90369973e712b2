/*
 * Fills a sheet greedily: it takes a free rectangle, scores blocks of columns and rows of the
 * candidate patterns, puts the best block into the corner and subtracts it from the free area. The
 * space between a block's parts and the holes inside them are filled by running the same loop on
 * smaller rectangle sets, to a limited depth. Hole fills draw directly on the shared quantities
 * and groups, while leftover fills are worked out on copies and deducted afterwards. Leftover
 * fills are also cached beyond a single sheet, so ClearResultCache has to run before other parts
 * are nested.
 */
#include "nesting/packwise/engine/Placer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "nesting/packwise/engine/BoundaryTracer.h"
#include "nesting/packwise/engine/GridSettings.h"
#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/RegionRectangles.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

// Leftover fill and part in part call the placer again; this bounds the
// nesting of those calls.
constexpr int kMaxDepth = 8;
// No fill runs more cycles than this (each places a block or drops a
// rectangle, so real fills end long before).
constexpr int kMaxCycles = 200000;
// This lies below the 4294967295 that SmallestPart starts from, so a part without patterns is
// still found when it is the last one with a count.
constexpr double kNoPatternMinDim = 4.0e9;

std::map<PolygonKey, CachedFill>& ResultCache() {
  // One cache serves all calls. A key holds just the shape of a piece and an entry holds part
  // indices, so entries mean nothing for another set of parts.
  static std::map<PolygonKey, CachedFill> cache;
  return cache;
}

CQXPolygon Turned(const CQXPolygon& p, double angle) {
  CQXPolygon r = p;
  r.Rotate(CQXPoint(0, 0), angle);
  return r;
}

CQXPolygon Moved(CQXPolygon p, double dx, double dy) {
  p.Translate(CQXPoint(dx, dy));
  return p;
}

void RemoveFromGroups(PriorityGroups& groups, int32_t part) {
  for (auto g = groups.begin(); g != groups.end();) {
    auto& list = g->second;
    list.erase(std::remove(list.begin(), list.end(), part), list.end());
    // Empty groups are removed too, because the fill loops take groups.empty() to mean that
    // nothing is left to place.
    g = list.empty() ? groups.erase(g) : std::next(g);
  }
}

// Smallest minDim among parts with a positive count; -1 for none.
int32_t SmallestPart(const PlacerContext& ctx, const std::vector<int32_t>& counts) {
  double best = 4294967295.0;
  int32_t idx = -1;
  for (std::size_t i = 0; i < counts.size(); ++i)
    if (counts[i] > 0 && ctx.minDim[i] < best - kEqualTol) {
      best = ctx.minDim[i];
      idx = static_cast<int32_t>(i);
    }
  return idx;
}

// Leftover fill of one block; true when the fill used up every quantity.
bool FillLeftover(const PlacerContext& ctx, const CQXRectangle& block, const CQXGridPlacement& pl, double s,
                  PriorityGroups& groups, Quantities& quantities, std::vector<CQXGridPlacement>& results,
                  int depth) {
  const CQXBaseGrid& p = pl.grid;
  const CQXPart& part = (*ctx.parts)[static_cast<std::size_t>(pl.part)];
  std::vector<CQXPolygon> regions{ToPolygon(block)};
  const CQXPolygon P1 = Turned(part.boundary, p.angle);
  const CQXPolygon P2 = p.isPair ? Turned(part.boundary, NormaliseAngle(p.angle + kPi)) : CQXPolygon();
  for (int j = 0; j < pl.grid.rows; ++j) {
    for (int i = 0; i < pl.grid.columns; ++i) {
      // posX is where the pattern's box starts and boxMinX where that box lies relative to the
      // part's origin. With posX 100, boxMinX -3 and a pitch of 20, the third column moves the
      // part by 40 + 100 + 3 = 143.
      const double qx = i * p.pitchX + pl.grid.posX - p.boxMinX, qy = j * p.pitchY + pl.grid.posY - p.boxMinY;
      std::vector<CQXPolygon> copies{Moved(P1, qx, qy)};
      if (p.isPair) copies.push_back(Moved(P2, qx + p.pairOffset.x, qy + p.pairOffset.y));
      std::vector<bool> removed(copies.size(), false);
      // In a pair, a copy that could not be removed gets a second try after its partner has been
      // dealt with. If a copy still remains the fill is given up, since the regions would include
      // its material.
      const int attempts = p.isPair ? 2 : 1;
      for (int a = 0; a < attempts; ++a)
        for (std::size_t c = 0; c < copies.size(); ++c) {
          if (removed[c]) continue;
          const signed char r = SubtractFromRegions(regions, copies[c]);
          if (r == 0)
            removed[c] = true;
          else if (r != -1)
            return false;
        }
      for (bool r : removed)
        if (!r) return false;
    }
  }
  for (CQXPolygon piece : regions) {
    if (piece.size() < 3 || piece.Area() < s * s || piece.SelfIntersects()) continue;
    CQXRectangle bb;
    piece.GetBoundingBox(bb);
    // Moving the piece to the origin lets equal pieces in different places share one cache key.
    // The placements are moved back by the same bb.minX and bb.minY below.
    piece.Translate(CQXPoint(-bb.minX, -bb.minY));
    const PolygonKey key = KeyOf(piece);
    auto& cache = ResultCache();
    auto hit = cache.find(key);
    bool usable = hit != cache.end();
    if (usable)
      for (const auto& [idx, n] : hit->second.counts) {
        const auto& q = quantities[static_cast<std::size_t>(idx)];
        // A cached fill is used whole or not at all: if left plus extra of some part falls short
        // of what it needs, the fill is computed afresh. The sum is made in 64 bits so that it
        // cannot overflow.
        if (static_cast<long long>(q.first) + q.second - n < 0) usable = false;
      }
    std::vector<CQXGridPlacement> fill;
    if (usable) {
      fill = hit->second.placements;
    } else {
      const CQXRectOverlap& rects = RegionRectangles(piece, s, *ctx.regionCache);
      PlacerContext sub = ctx;
      sub.direction = 0;
      sub.commonPunch = false;
      // The nested fill works on copies, because the loop below deducts cached and fresh
      // placements alike. On the real quantities a fresh fill would be counted twice.
      PriorityGroups g2 = groups;
      Quantities q2 = quantities;
      FillFreeRectangles(sub, rects, g2, q2, fill, true, depth + 1);
      CachedFill entry;
      entry.placements = fill;
      for (const CQXGridPlacement& f : fill) entry.counts[f.part] += f.grid.PartCount(f.grid.columns, f.grid.rows);
      cache[key] = std::move(entry);
    }
    for (CQXGridPlacement f : fill) {
      f.grid.posX += bb.minX;
      f.grid.posY += bb.minY;
      results.push_back(f);
      Consume(quantities, f.part, f.grid.PartCount(f.grid.columns, f.grid.rows));
      const auto& q = quantities[static_cast<std::size_t>(f.part)];
      if (q.first == 0 && q.second == 0) {
        if (AllUsed(quantities)) return true;
        RemoveFromGroups(groups, f.part);
      }
    }
  }
  return false;
}

void FillHoles(const PlacerContext& ctx, const CQXGridPlacement& pl, double s, double maxArea,
               PriorityGroups& groups, Quantities& quantities, std::vector<CQXGridPlacement>& results,
               int depth) {
  const CQXBaseGrid& p = pl.grid;
  const CQXPart& part = (*ctx.parts)[static_cast<std::size_t>(pl.part)];
  if (part.shapes.empty()) return;
  const int c = pl.grid.columns, r = pl.grid.rows;
  for (const CQXPolygon& h : part.shapes[0].polygons) {
    double a = maxArea;
    double smallest = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < quantities.size(); ++i)
      if ((quantities[i].first > 0 || quantities[i].second > 0) && ctx.outlineArea[i] < smallest - kEqualTol)
        smallest = ctx.outlineArea[i];
    a = std::min(a, smallest);
    // With maxArea 500 and a smallest outline of 50 among the parts still needed, the limit is 50
    // and a hole of 40 is passed over.
    if (a - kEqualTol > std::fabs(h.Area())) continue;
    const CQXPolygon h2 = Turned(h, p.angle);
    const double x0 = pl.grid.posX - p.boxMinX, y0 = pl.grid.posY - p.boxMinY;
    const CQXRectOverlap rects = RegionRectangles(h2, s, *ctx.regionCache);
    CQXRectOverlap rects2 = rects;
    if (p.isPair) {
      // The half-turned copy has its holes at negated coordinates. Moving x by x0 and reflecting
      // through x0 gives x0 - x: with x0 = 100, 3 becomes 103 and then 97. The cell loop adds the
      // pitch and the pair offset.
      rects2.MoveAll(x0, y0);
      rects2.ReflectAllThrough(x0, y0);
    }
    PlacerContext sub = ctx;
    sub.direction = 0;
    for (int ai = 0; ai < c; ++ai)
      for (int bi = 0; bi < r; ++bi) {
        // Cells are visited outwards from the start corner: corner 1 takes columns and rows
        // ascending, 2 columns descending, 3 rows descending, 4 both descending.
        const int i = ctx.corner % 2 == 1 ? ai : c - 1 - ai;
        const int j = ctx.corner <= 2 ? bi : r - 1 - bi;
        CQXRectOverlap cell = rects;
        cell.MoveAll(i * p.pitchX + x0, j * p.pitchY + y0);
        FillFreeRectangles(sub, cell, groups, quantities, results, true, depth + 1);
        if (p.isPair) {
          CQXRectOverlap cell2 = rects2;
          cell2.MoveAll(i * p.pitchX + p.pairOffset.x, j * p.pitchY + p.pairOffset.y);
          FillFreeRectangles(sub, cell2, groups, quantities, results, true, depth + 1);
        }
        // A nested fill that uses the very last part returns before taking it out of its group.
        // The remaining fills then end at once, as SmallestPart finds no count.
        if (groups.empty()) return;
      }
  }
}

}  // namespace

PolygonKey KeyOf(const CQXPolygon& p) {
  PolygonKey key;
  key.reserve(p.size() * 2);
  for (const CQXPoint& v : p) {
    // Coordinates count to four decimals, so 1.23456 becomes 12346. Vertex order belongs to the
    // key: the same outline listed from another vertex is a separate entry.
    key.push_back(std::llround(v.x * 10000.0));
    key.push_back(std::llround(v.y * 10000.0));
  }
  return key;
}

void ClearResultCache() { ResultCache().clear(); }

const CQXRectOverlap& RegionRectangles(const CQXPolygon& region, double s, RegionCache& cache) {
  const PolygonKey key = KeyOf(region);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  CQXRectOverlap set;
  set.minSide = s;
  RegionFreeRectangles(region, set, 0.2);
  return cache.emplace(key, std::move(set)).first->second;
}

// The first count is used up before the second: 3 and 5 with n = 4 become 0 and 4. The caller must
// keep n within the sum of both, or the second count turns negative and the tests for exactly zero
// miss the part.
void Consume(Quantities& q, int32_t i, int32_t n) {
  auto& e = q[static_cast<std::size_t>(i)];
  if (e.first - n < 0) {
    e.second += e.first - n;
    e.first = 0;
  } else {
    e.first -= n;
  }
}

bool AllUsed(const Quantities& q) {
  for (const auto& e : q)
    if (e.first > 0 || e.second > 0) return false;
  return true;
}

// Bigger parts weigh more: a 4 by 2 pattern with equal pitches has A = B = 8 + 20 / 4 = 13 and
// weighs 26 * 13 = 338. An empty list gives -1, which turns the part's scores in ChoosePattern
// negative and so keeps its pairs out as well.
double PatternWeight(const std::vector<CQXBaseGrid>& singles) {
  double best = -1;
  for (const CQXBaseGrid& g : singles) {
    const double A = g.width * g.height + (g.width * g.width + g.height * g.height) / 4;
    const double B = g.pitchX * g.pitchY + (g.pitchX * g.pitchX + g.pitchY * g.pitchY) / 4;
    const double v = (A + B) * A;
    if (best < 0 || v < best) best = v;
  }
  return best;
}

double ScoreBlock(double a, int32_t n, double usedW, double usedH, double W, double H, int32_t direction, double s,
                  int32_t gridFirst) {
  if (!(std::fabs(a - s) < 0.5 && gridFirst == 1)) {
    // A remaining strip narrower than s takes no further part, so it counts as used: W 100, s 10
    // and usedW 93 give 100. With gridFirst set, a part about as small as s is scored without
    // this.
    if (W - s < usedW) usedW = W;
    if (H - s < usedH) usedH = H;
  }
  const double f = W / (W + H);
  // Unused room enters with a low power and so costs far less than used room. For W = H = 100 the
  // power is 0.25, and usedW 84 leaves 16, so X is 1 / (84 + 2). The max keeps the base from going
  // negative, for which pow with a fractional power returns NaN.
  const double X = 1 / (usedW + std::pow(std::max(0.0, W - usedW), (1 - f) / 2));
  const double Y = 1 / (usedH + std::pow(std::max(0.0, H - usedH), f / 2));
  if (direction == 1) return n * std::pow(X, 1.1) * std::pow(Y, 0.9);
  if (direction == 2) return n * std::pow(X, 0.9) * std::pow(Y, 1.1);
  return n * X * Y;
}

std::vector<std::pair<int32_t, int32_t>> BlockCandidates(const CQXBaseGrid& p, int32_t n, double W, double H,
                                                         double s) {
  std::vector<std::pair<int32_t, int32_t>> out;
  if (n <= 0 || W + kEqualTol <= p.width || H + kEqualTol <= p.height) return out;
  // Counts beyond what any sheet holds are capped; a pitch of zero allows
  // one copy along its axis.
  auto count = [](double room, double pitch) -> long long {
    if (pitch <= kEqualTol) return room >= -kEqualTol ? 1 : 0;
    const double v = std::floor(room / pitch) + 1;
    return v < 0 ? 0 : static_cast<long long>(std::min(v, 1e7));
  };
  // cMax fills the room, while cS still leaves a strip of s free. With W 100, width and pitch 20
  // and s 10 they are 5 and 4.
  const long long cMax = count(W - p.width, p.pitchX), rMax = count(H - p.height, p.pitchY);
  const long long cS = count(W - p.width - s, p.pitchX), rS = count(H - p.height - s, p.pitchY);
  if (cMax == 0 || rMax == 0) return out;
  const long long N = n;
  // Blocks are kept when they reach one of these limits or leave fewer copies than a row or column
  // would take. With 12 copies of that part, height and pitch 20 and H 60, rMax is 3 and rS 2, and
  // the result is (4, 2), (4, 3) and (5, 2).
  for (long long c = std::max(1LL, std::min(cS, N / rMax)); c <= std::min(N, cMax); ++c)
    for (long long r = std::max(1LL, std::min(rS, N / cMax)); r <= std::min(N, rMax) && c * r <= N; ++r)
      if (c == cMax || c == cS || r == rMax || r == rS || N - c * r < std::min(c, r))
        out.emplace_back(static_cast<int32_t>(c), static_cast<int32_t>(r));
  return out;
}

PatternChoice ChoosePattern(const PlacerContext& ctx, const std::vector<int32_t>& candidates,
                            const std::vector<int32_t>& counts, double W, double H, int32_t direction, double s) {
  PatternChoice choice;
  double best = 0;
  for (int32_t k : candidates) {
    const auto ku = static_cast<std::size_t>(k);
    const double t = PatternWeight((*ctx.singles)[ku]);
    auto consider = [&](const CQXBaseGrid& p, int32_t n, int32_t factor) {
      for (const auto& [c, r] : BlockCandidates(p, n, W, H, s)) {
        const int32_t parts = factor * c * r;
        const double usedW = (c - 1) * p.pitchX + p.width, usedH = (r - 1) * p.pitchY + p.height;
        const double score =
            parts == 0 ? -t : ScoreBlock(ctx.minDim[ku], parts, usedW, usedH, W, H, direction, s, ctx.gridFirst) * t;
        if (score > best + kContactTol) {
          best = score;
          choice.part = k;
          choice.pattern = p;
          choice.columns = c;
          choice.rows = r;
        }
      }
    };
    for (const CQXBaseGrid& p : (*ctx.singles)[ku]) consider(p, counts[ku], 1);
    // Pairs use parts in twos: 5 left allow 2 pairs, which are scored as 4 parts.
    for (const CQXBaseGrid& p : (*ctx.pairs)[ku]) consider(p, counts[ku] / 2, 2);
  }
  if (best < kEqualTol) return PatternChoice();
  return choice;
}

// Returns true when everything is used up, or at the outset when extras are not allowed and
// nothing else remains. Extras become allowed once a block has been placed or a rectangle dropped,
// so a sheet is not started for extras alone.
bool FillFreeRectangles(const PlacerContext& ctx, const CQXRectOverlap& free, PriorityGroups& groups,
                        Quantities& quantities, std::vector<CQXGridPlacement>& results, bool extraAllowed,
                        int depth) {
  CQXRectOverlap W = free;
  const std::size_t n = quantities.size();
  std::vector<int32_t> counts(n);
  for (int cycle = 0; cycle < kMaxCycles; ++cycle) {
    if (W.empty()) break;
    const double maxArea = W.LargestArea();
    auto R = W.SelectStart(ctx.corner, ctx.direction);
    const CQXRectangle rect = *R;
    bool retry = false;
    PatternChoice choice;
    int32_t smallest = -1;
    double s = 0;
    bool found = false;
    for (;;) {
      // Groups are tried in key order and the first with a fitting block wins, so scores compete
      // only within a group. The retry pass goes through them again with extras counted in.
      for (auto& group : groups) {
        const std::vector<int32_t>& list = group.second;
        std::vector<int32_t> candidates;
        for (int32_t i : list)
          if (ctx.hullArea[static_cast<std::size_t>(i)] <= maxArea + kEqualTol) candidates.push_back(i);
        for (std::size_t i = 0; i < n; ++i)
          counts[i] = retry ? quantities[i].first + quantities[i].second : quantities[i].first;
        smallest = SmallestPart(ctx, counts);
        // Counts are the same for all groups of a pass, so this arises at the first group, and
        // switching to extras here skips none.
        if (smallest < 0) {
          if (!extraAllowed || retry) return true;
          retry = true;
          for (std::size_t i = 0; i < n; ++i) counts[i] = quantities[i].first + quantities[i].second;
          smallest = SmallestPart(ctx, counts);
          if (smallest < 0) return true;
        }
        s = ctx.minDim[static_cast<std::size_t>(smallest)];
        double w = rect.Width(), h = rect.Height();
        // One spacing is held back each way, because the block may grow by it once it has been
        // sized.
        if (ctx.commonPunch) {
          w -= ctx.spacing;
          h -= ctx.spacing;
        }
        choice = ChoosePattern(ctx, candidates, counts, w, h, ctx.direction, s);
        if (choice.columns * choice.rows != 0) {
          found = true;
          break;
        }
      }
      if (found || !extraAllowed || retry) break;
      retry = true;
    }
    if (!found) {
      if (W.size() <= 1) break;
      W.Erase(R);
      if (W.empty()) break;
      extraAllowed = true;
      continue;
    }
    const int32_t e = choice.part;
    const CQXBaseGrid& p = choice.pattern;
    CQXRectangle block = rect;
    block.SetSizeFromCorner(ctx.corner, p.BlockWidth(choice.columns), p.BlockHeight(choice.rows));
    const CQXPart& part = (*ctx.parts)[static_cast<std::size_t>(e)];
    if (ctx.commonPunch && !(part.commonCutType == 1 && ctx.comCutInDiffPart == 1))
      block.GrowFromCorner(ctx.corner, ctx.spacing, ctx.spacing);
    const CQXGridPlacement placement(e, p, CQXPoint(block.minX, block.minY), choice.columns, choice.rows);
    results.push_back(placement);
    const int32_t partCount = p.PartCount(choice.columns, choice.rows);
    Consume(quantities, e, partCount);
    const auto& q = quantities[static_cast<std::size_t>(e)];
    if (q.first == 0 && q.second == 0) {
      if (AllUsed(quantities)) return true;
      RemoveFromGroups(groups, e);
    }
    // The block is taken out before the nested fills. They work inside it, so their placements
    // need no subtraction from W.
    W.Subtract(block);
    if (depth < kMaxDepth) {
      if (ctx.fillGridSpace == 1 && !ctx.commonPunch && e != smallest) {
        // Filling has to be worth the work: 6 parts with s = 10 must leave more than (3 + 1) * 100
        // = 400 of the block unused.
        const double waste = block.BoxArea() - partCount * std::fabs(Turned(part.boundary, p.angle).Area());
        if (waste > (partCount / 2 + 1) * s * s &&
            FillLeftover(ctx, block, placement, s, groups, quantities, results, depth))
          return true;
      }
      FillHoles(ctx, placement, s, maxArea, groups, quantities, results, depth);
    }
    if (W.empty() || groups.empty()) break;
    extraAllowed = true;
  }
  return AllUsed(quantities);
}

bool PlaceOnSheet(int32_t corner, int32_t direction, double gap, bool commonPunch, const CQXRectOverlap& free,
                  const std::vector<CQXPart>& parts, const std::vector<CQXPartState>& states,
                  const GridArrays& singles, const GridArrays& pairs, std::vector<CQXGridPlacement>& results,
                  RegionCache& regionCache, double spacing) {
  const CQXGridSettings& set = CQXGridSettings::Instance();
  PlacerContext ctx;
  ctx.corner = corner;
  ctx.direction = direction;
  ctx.gap = gap;
  ctx.commonPunch = commonPunch;
  ctx.parts = &parts;
  ctx.singles = &singles;
  ctx.pairs = &pairs;
  ctx.regionCache = &regionCache;
  ctx.spacing = spacing;
  ctx.gridFirst = set.gridFirst.value;
  ctx.fillGridSpace = set.fillGridSpace.value;
  ctx.comCutInDiffPart = set.comCutInDiffPart.value;
  Quantities quantities;
  PriorityGroups groups;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Quantities are local and states stay unchanged, so the caller has to work out from results
    // what was placed. Index i stands for the same part in parts, states, singles and pairs.
    quantities.emplace_back(states[i].left, states[i].extra);
    groups[states[i].priority].push_back(static_cast<int32_t>(i));
    ctx.outlineArea.push_back(states[i].outlineArea);
    ctx.hullArea.push_back(states[i].hullArea);
    // A part without single patterns is never placed; its minDim leaves
    // the smallest-part choice to the others while any is left.
    double m = kNoPatternMinDim;
    for (const CQXBaseGrid& g : singles[i]) m = std::min({m, g.width, g.height});
    ctx.minDim.push_back(m);
  }
  return FillFreeRectangles(ctx, free, groups, quantities, results, false);
}

}  // namespace packwise
