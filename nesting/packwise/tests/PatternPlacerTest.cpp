// Pattern building, the placer, the leftover fill and part in part.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nesting/packwise/engine/GridSettings.h"
#include "nesting/packwise/engine/NestManager.h"
#include "nesting/packwise/engine/NestRun.h"
#include "nesting/packwise/engine/PatternBuilder.h"
#include "nesting/packwise/engine/Placer.h"
#include "nesting/packwise/geometry/NoFit.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {
namespace {

// Corners run counter-clockwise when x0 < x1 and y0 < y1. Holes are built with the same winding,
// because Sheet::Add tells them apart by boundary code and not by direction.
CQXPolygon Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// Each box is taken from a rotated copy, so A stays as given. The turn is about the origin, not
// the shape's centre, so a box may lie at negative coordinates.
AngleBoxes Boxes(const CQXPolygon& A, const std::set<double>& angles) {
  AngleBoxes out;
  for (double a : angles) {
    CQXPolygon r = A;
    r.Rotate(CQXPoint(0, 0), a);
    r.GetBoundingBox(out[a]);
  }
  return out;
}

struct Built {
  CQXGoodObjList<CQXBaseGrid> singles, pairs;
};

// The boxes are made from the same angle set that goes to BuildPatterns, so the double keys match
// bit for bit.
Built Build(const CQXPolygon& A, const std::set<double>& angles) {
  Built b;
  BuildPatterns(A, angles, Boxes(A, angles), b.singles, b.pairs, 0);
  return b;
}

TEST(Patterns, SinglePitchesOfHandComputedShapes) {
  struct Case {
    const char* what;
    CQXPolygon A;
    double pitchX, pitchY;
  } cases[] = {
      {"rectangle", Rect(0, 0, 10, 5), 10, 5},
      {"L shape", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 20, 20},
      // Columns of a right triangle touch at its full base; a row above
      // must clear the neighbouring columns' slanted edges too.
      {"right triangle", {{0, 0}, {40, 0}, {0, 30}}, 40, 30},
  };
  for (const Case& c : cases) {
    const Built b = Build(c.A, {0.0});
    // Must stop the test here, since the failure message below reads front(), which is undefined
    // on an empty list.
    ASSERT_FALSE(b.singles.empty()) << c.what;
    bool found = false;
    // The expected pitch may be at any place in the list; the first pattern is printed only as a
    // hint when none matches.
    for (const CQXBaseGrid& g : b.singles)
      if (std::fabs(g.pitchX - c.pitchX) < 1e-6 && std::fabs(g.pitchY - c.pitchY) < 1e-6) found = true;
    EXPECT_TRUE(found) << c.what << ": first pattern " << b.singles.front().pitchX << " x "
                       << b.singles.front().pitchY;
    EXPECT_TRUE(b.pairs.empty()) << c.what;  // one angle: no pairs
  }
  // The two scans of a rectangle give the same pair: the list keeps one.
  const Built r = Build(Rect(0, 0, 10, 5), {0.0});
  ASSERT_EQ(r.singles.size(), 1u);
  EXPECT_DOUBLE_EQ(r.singles.front().width, 10);
  EXPECT_DOUBLE_EQ(r.singles.front().height, 5);
}

TEST(Patterns, PairsOnlyWhereTheHalfTurnIsACandidate) {
  const Built half = Build(Rect(0, 0, 10, 5), {0.0, kPi});
  EXPECT_EQ(half.singles.size(), 1u);  // the patterns at pi equal those at 0
  ASSERT_FALSE(half.pairs.empty());
  // A pair is listed under the lower of its two angles, 0, and not a second time under pi.
  for (const CQXBaseGrid& g : half.pairs) {
    EXPECT_EQ(g.angle, 0.0);
    EXPECT_EQ(g.isPair, 1);
  }
  // 0 and pi/2 are not half a turn apart, so no pair can form. The upright 5 x 10 pattern differs
  // from the 10 x 5 one, so both singles stay.
  const Built quarter = Build(Rect(0, 0, 10, 5), {0.0, kPi / 2});
  EXPECT_TRUE(quarter.pairs.empty());
  EXPECT_EQ(quarter.singles.size(), 2u);
}

TEST(Patterns, RightTrianglePairsIntoARectangle) {
  const CQXPolygon A{{0, 0}, {40, 0}, {0, 30}};
  CQXPolygon A2 = A;
  // Cosine -1 and sine 0 are passed directly, which avoids the rounding of sin(kPi). The corners
  // become (0, 0), (-40, 0) and (0, -30).
  A2.RotateCosSin(CQXPoint(0, 0), -1, 0);
  CQXPolygon N;
  NoFitPolygon(A, A2, N, true);
  // Starts at a value that fails the checks below if PairOffset does not write it.
  CQXPoint q(-1, -1);
  PairOffset(A, A2, N, 0, q);
  // Moved by (40, 30), the turned triangle has corners (40, 30), (0, 30) and (40, 0). The two long
  // sides coincide and the pair fills a 40 x 30 rectangle: 2 x 600 = 1200.
  EXPECT_NEAR(q.x, 40, 1e-6);
  EXPECT_NEAR(q.y, 30, 1e-6);
  // The pair array packs the triangles without waste.
  const Built b = Build(A, {0.0, kPi});
  bool tight = false;
  for (const CQXBaseGrid& g : b.pairs)
    if (std::fabs(g.pitchX - 40) < 1e-6 && std::fabs(g.pitchY - 30) < 1e-6 && std::fabs(g.width - 40) < 1e-6 &&
        std::fabs(g.height - 30) < 1e-6)
      tight = true;
  EXPECT_TRUE(tight);
  // An empty no-fit polygon leaves the offset as it was.
  CQXPoint keep(7, 8);
  PairOffset(A, A2, CQXPolygon(), 0, keep);
  EXPECT_EQ(keep.x, 7);
  EXPECT_EQ(keep.y, 8);
}

TEST(Placer, BlockCandidatesAndScores) {
  const CQXBaseGrid p(0, 10, 10, 10, 10, 0, 0);
  const auto c = BlockCandidates(p, 7, 40, 30, 10);  // room for 4 x 3
  auto has = [&](int cols, int rows) {
    for (const auto& e : c)
      if (e.first == cols && e.second == rows) return true;
    return false;
  };
  // 4 x 2 fits the space but needs 8 copies, and only 7 are left. 3 x 2 takes 6 and 4 x 1 takes 4.
  EXPECT_FALSE(has(4, 2));
  EXPECT_TRUE(has(3, 2));
  EXPECT_TRUE(has(4, 1));
  for (const auto& e : c) EXPECT_LE(e.first * e.second, 7);
  // No copies left, or a space narrower than one 10-wide part, gives an empty list and not a 0 x 0
  // block.
  EXPECT_TRUE(BlockCandidates(p, 0, 40, 30, 10).empty());
  EXPECT_TRUE(BlockCandidates(p, 5, 9.99, 30, 10).empty());
  // Direction weights x or y.
  const double along = ScoreBlock(10, 4, 40, 10, 100, 100, 1, 5, 1);
  const double across = ScoreBlock(10, 4, 10, 40, 100, 100, 1, 5, 1);
  EXPECT_GT(across, along);
  EXPECT_DOUBLE_EQ(ScoreBlock(10, 4, 40, 10, 100, 100, 0, 5, 1), ScoreBlock(10, 4, 10, 40, 100, 100, 0, 5, 1));
  Quantities q{{3, 2}};
  // The first count is used up before the second is touched: 4 from {3, 2} takes 3 and then 1,
  // leaving {0, 1}.
  Consume(q, 0, 4);
  EXPECT_EQ(q[0], std::make_pair(0, 1));
  EXPECT_FALSE(AllUsed(q));
  // Taking 2 where 1 is left gives -1. The second count is not clamped at zero, and AllUsed
  // accepts a negative count as used up.
  Consume(q, 0, 2);
  EXPECT_EQ(q[0], std::make_pair(0, -1));
  EXPECT_TRUE(AllUsed(q));
  EXPECT_EQ(PatternWeight({}), -1);
}

TEST(Placer, ChoiceNeedsAClearMargin) {
  // One cell fits exactly, so each part's score is its pattern weight: a
  // 1 x 1 part whose row pitch grows by d weighs 2.25 d more.
  auto choose = [](double margin) {
    GridArrays singles(2), pairs(2);
    singles[0] = {CQXBaseGrid(0, 1, 1, 1, 1, 0, 0)};
    // Dividing by 2.25 cancels the weight factor, so part 1 scores higher than part 0 by exactly
    // `margin`.
    singles[1] = {CQXBaseGrid(0, 1, 1, 1 + margin / 2.25, 1, 0, 0)};
    PlacerContext ctx;
    // The context holds pointers to these local arrays, so they must outlive the ChoosePattern
    // call.
    ctx.singles = &singles;
    ctx.pairs = &pairs;
    ctx.minDim = {1, 1};
    return ChoosePattern(ctx, {0, 1}, {5, 5}, 1, 1, 0, 0);
  };
  EXPECT_EQ(choose(0).part, 0);        // a tie keeps the earlier part
  EXPECT_EQ(choose(0.0001).part, 0);   // higher, but within 0.00015
  EXPECT_EQ(choose(0.0002).part, 1);
  EXPECT_EQ(choose(0.0002).columns * choose(0.0002).rows, 1);
}

// A prepared job of rectangles and the states a run would give them.
struct Sheet {
  // Parts are numbered from 0 in the order of the Add calls; Count and the `part` field of a
  // result use that number.
  CQXNestManager job;
  // `states`, `singles` and `pairs` run parallel to job.parts, one entry for each part.
  std::vector<CQXPartState> states;
  GridArrays singles, pairs;
  // Place does not clear the cache or the results, so each test run uses a fresh Sheet.
  RegionCache cache;
  std::vector<CQXGridPlacement> results;

  Sheet() { job.tolerance = 0.0001; }
  void Add(const char* name, const CQXPolygon& outline, int q, int priority = 1,
           const std::vector<CQXPolygon>& holes = {}) {
    // The temporary angle array, holding the one angle 0, lives only until the end of this
    // statement.
    job.AddPart(name, q, 0, 1, std::vector<double>{0}.data(), 0, priority, -999, 0);
    for (const CQXPolygon* p : std::vector<const CQXPolygon*>{&outline}) {
      for (std::size_t i = 0; i < p->size(); ++i) {
        const CQXPoint& a = (*p)[i];
        // The modulo joins the last corner to the first, which closes the outline.
        const CQXPoint& b = (*p)[(i + 1) % p->size()];
        // AddLine takes a start point and an offset, not an end point.
        job.AddLine(a.x, a.y, b.x - a.x, b.y - a.y, 1);
      }
    }
    for (const CQXPolygon& h : holes)
      for (std::size_t i = 0; i < h.size(); ++i) {
        const CQXPoint& a = h[i];
        const CQXPoint& b = h[(i + 1) % h.size()];
        job.AddLine(a.x, a.y, b.x - a.x, b.y - a.y, 0);
      }
    job.EndPart();
  }
  bool Place(int corner, double w, double h) {
    // Has to come first: the loop below copies the part areas, boundaries and grids out of the
    // prepared job.
    Prepare(job);
    const std::size_t n = job.parts.size();
    states.assign(n, {});
    singles.assign(n, {});
    pairs.assign(n, {});
    for (std::size_t i = 0; i < n; ++i) {
      states[i].left = job.parts[i].quantity;
      states[i].priority = job.parts[i].priority;
      states[i].outlineArea = job.parts[i].area;
      // The area is taken without its sign, so the winding of the boundary does not matter.
      states[i].hullArea = std::fabs(job.parts[i].boundary.Area());
      singles[i].assign(job.singleGrids[i].begin(), job.singleGrids[i].end());
      pairs[i].assign(job.pairGrids[i].begin(), job.pairGrids[i].end());
    }
    CQXRectOverlap free;
    CQXRectangle r;
    r.SetBox(0, 0, w, h);
    r.valid = 1;
    free.Add(r);
    return PlaceOnSheet(corner, 0, 0, false, free, job.parts, states, singles, pairs, results, cache,
                        job.sheet.gap);
  }
  // One result is a block of columns and rows, so the copies are summed over blocks;
  // results.size() would count only the blocks.
  int Count(int part) const {
    int n = 0;
    for (const CQXGridPlacement& r : results)
      if (r.part == part) n += r.grid.PartCount(r.grid.columns, r.grid.rows);
    return n;
  }
};

TEST(Placer, FillsWhatFitsAndTellsWhetherEverythingWasPlaced) {
  Sheet s;
  s.Add("SQ.prt", Rect(0, 0, 30, 30), 20);
  // Three 30-wide squares fit along each 100 side, giving 9 of the 20 wanted, so the answer is
  // false.
  EXPECT_FALSE(s.Place(1, 100, 100));
  EXPECT_EQ(s.Count(0), 9);
  Sheet done;
  // With quantity 0 nothing is left to place, which counts as everything placed.
  done.Add("SQ.prt", Rect(0, 0, 30, 30), 0);
  EXPECT_TRUE(done.Place(1, 100, 100));
  EXPECT_TRUE(done.results.empty());
}

TEST(Placer, BlocksStartAtTheCorner) {
  for (int corner = 1; corner <= 4; ++corner) {
    Sheet s;
    s.Add("BAR.prt", Rect(0, 0, 20, 10), 3);
    EXPECT_TRUE(s.Place(corner, 100, 100));
    ASSERT_EQ(s.results.size(), 1u);
    const CQXGridPlacement& r = s.results[0];
    const double w = r.grid.BlockWidth(r.grid.columns), h = r.grid.BlockHeight(r.grid.rows);
    // Odd corners are on the left, where the block's left edge must be at 0; even ones need its
    // right edge, posX + w, at 100. Corners 1 and 2 are at the bottom, 3 and 4 at the top.
    EXPECT_NEAR(corner % 2 == 1 ? r.grid.posX : r.grid.posX + w, corner % 2 == 1 ? 0 : 100, 1e-9) << corner;
    EXPECT_NEAR(corner <= 2 ? r.grid.posY : r.grid.posY + h, corner <= 2 ? 0 : 100, 1e-9) << corner;
  }
}

TEST(Placer, LowerPriorityNumbersGoFirst) {
  Sheet s;
  // Added first, so plain input order would place it first; only the priority can put part 1
  // ahead.
  s.Add("LATE.prt", Rect(0, 0, 10, 10), 4, 2);
  s.Add("EARLY.prt", Rect(0, 0, 10, 10), 4, 1);
  EXPECT_TRUE(s.Place(1, 100, 100));
  ASSERT_FALSE(s.results.empty());
  EXPECT_EQ(s.results[0].part, 1);
  EXPECT_EQ(s.Count(0), 4);
  EXPECT_EQ(s.Count(1), 4);
  // A part larger than every free rectangle is never a candidate.
  Sheet big;
  big.Add("BIG.prt", Rect(0, 0, 60, 60), 1);
  EXPECT_FALSE(big.Place(1, 50, 100));
  EXPECT_TRUE(big.results.empty());
}

TEST(Placer, LeftoverFillUsesTheWasteBetweenCopies) {
  auto run = [](int fill) {
    auto& set = CQXGridSettings::Instance();
    // The settings object is shared by the whole process, so the lambda sets the value back to 1
    // before it returns.
    set.Set(set.fillGridSpace, fill);
    Sheet s;
    // Only angle 0 is allowed, so the triangles cannot pair up. Side by side they span 80 x 40,
    // and each leaves half of its 40 x 40 cell, 800, unused.
    s.Add("TRI.prt", {{0, 0}, {40, 0}, {0, 40}}, 2);
    s.Add("CHIP.prt", Rect(0, 0, 5, 5), 6);
    s.Place(1, 80.01, 40.01);
    set.Set(set.fillGridSpace, 1);
    return s.Count(1);
  };
  // The triangles' block covers the sheet; the chips fit only beside the
  // slanted edges.
  EXPECT_EQ(run(0), 0);
  // Built by g++ 12 at -O1+ without -fno-ipa-modref the trace of the waste was broken and 0 were placed.
  EXPECT_EQ(run(1), 6);
}

TEST(Placer, PartInPartStartsAtTheCornerCell) {
  for (int corner : {1, 4}) {
    Sheet s;
    s.job.sheet.partInPart = 1;
    // Two frames side by side take up the whole 80 x 40, so the tile has room only inside a 30 x
    // 30 hole.
    s.Add("FRAME.prt", Rect(0, 0, 40, 40), 2, 1, {Rect(5, 5, 35, 35)});
    s.Add("TILE.prt", Rect(0, 0, 10, 10), 1, 2);
    s.Place(corner, 80.01, 40.01);
    // Without a placed tile the loop below would check nothing and the test would pass.
    ASSERT_EQ(s.Count(1), 1) << corner;
    for (const CQXGridPlacement& r : s.results)
      if (r.part == 1) {
        // The frames meet at x = 40: from corner 1 the tile belongs in the left frame, from corner
        // 4 in the right one.
        if (corner == 1)
          EXPECT_LT(r.grid.posX, 40);
        else
          EXPECT_GT(r.grid.posX, 40);
      }
  }
}

TEST(Placer, RegionCacheKeysAreExactToATenThousandth) {
  RegionCache cache;
  const CQXRectOverlap& a = RegionRectangles(Rect(0, 0, 10, 10), 1, cache);
  // The width differs by 0.00001, below the key's step, so the stored entry is returned. The
  // 10.001 below is ten steps away and gets its own.
  const CQXRectOverlap& b = RegionRectangles(Rect(0, 0, 10.00001, 10), 1, cache);
  RegionRectangles(Rect(0, 0, 10.001, 10), 1, cache);
  // Compares addresses, not contents: both calls must return the same cache entry. `a` is read
  // again after a later insertion, so adding entries must not move existing ones.
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(cache.size(), 2u);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_NEAR(a.front().BoxArea(), 100, 1e-9);
}

}  // namespace
}  // namespace packwise
