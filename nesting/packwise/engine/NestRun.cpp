/*
 * Runs the nest over the collected job. Prepare completes the rotation angles and builds the grid
 * patterns of each part; StartNest then goes through the stocks, irregular ones first, and fills
 * sheet after sheet from a set of free rectangles. An accepted layout is pushed towards one end if
 * it finishes the job, taken off the open quantities, repeated while the quantities allow and
 * recorded in nestedSheets. The open quantities in states link one sheet to the next, so they
 * change only after a layout has been accepted.
 */
#include "nesting/packwise/engine/NestRun.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "nesting/packwise/engine/GridSettings.h"
#include "nesting/packwise/engine/PatternBuilder.h"
#include "nesting/packwise/engine/Placer.h"
#include "nesting/packwise/geometry/ConvexHull.h"
#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/RegionRectangles.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

// Within 10 degrees of an axis direction the angle is in every
// free-rotation set already.
bool Allowed(double a) {
  const double ten = DegreesToRadians(10);
  // k = 4 stands for the full turn, so 355 degrees is refused just like 5.
  for (int k = 0; k <= 4; ++k)
    if (std::fabs(a - k * kPi / 2) < ten) return false;
  return true;
}

// Angles computed from different edges of one direction differ by
// rounding only: they count as one.
void InsertAngle(std::set<double>& angles, double a) {
  // The search starts at the lower end of the tolerance range. If the first angle found lies
  // beyond the upper end, there is no close neighbour and the new angle goes in; otherwise the
  // older one stays.
  auto it = angles.lower_bound(a - kEqualTol);
  if (it == angles.end() || *it >= a + kEqualTol) angles.insert(a);
}

// The turn is about the origin, not the polygon's centre, so the box also tells where the turned
// polygon lies relative to its reference point.
CQXRectangle TurnedBox(const CQXPolygon& p, double angle) {
  CQXPolygon r = p;
  r.Rotate(CQXPoint(0, 0), angle);
  CQXRectangle box;
  r.GetBoundingBox(box);
  return box;
}

// The x extent of the polygon within the band y0 <= y <= y1; false when
// the polygon does not reach into it.
bool BandExtent(const CQXPolygon& p, double y0, double y1, double& x0, double& x1) {
  bool any = false;
  // The first value sets both ends, so what x0 and x1 held before does not matter.
  auto take = [&](double x) {
    if (!any || x < x0) x0 = any ? std::min(x0, x) : x;
    if (!any || x > x1) x1 = any ? std::max(x1, x) : x;
    any = true;
  };
  const int n = p.Count();
  for (int i = 0; i < n; ++i) {
    const CQXPoint& a = p[static_cast<std::size_t>(i)];
    const CQXPoint& b = p.GetPoint(i + 1);
    if ((a.y < y0 && b.y < y0) || (a.y > y1 && b.y > y1)) continue;
    // A level edge would divide by almost zero below; as it lies in the band, both its ends count.
    if (std::fabs(b.y - a.y) < kEqualTol) {
      take(a.x);
      take(b.x);
      continue;
    }
    // The edge is clipped to the band by its y share. From (0,0) to (10,10) with the band 2 to 4,
    // t0 is 0.2 and t1 is 0.4, giving x from 2 to 4. Clamping keeps edges that end inside the band
    // at their own end points.
    const double t0 = std::clamp((y0 - a.y) / (b.y - a.y), 0.0, 1.0);
    const double t1 = std::clamp((y1 - a.y) / (b.y - a.y), 0.0, 1.0);
    take(a.x + t0 * (b.x - a.x));
    take(a.x + t1 * (b.x - a.x));
  }
  return any;
}

// Cuts horizontal strips that together cover the polygon out of the set.
void SubtractCover(const CQXPolygon& hole, CQXRectOverlap& set) {
  CQXRectangle bb;
  hole.GetBoundingBox(bb);
  // Strips of 0.2, but never more than 30 for one hole: each strip's
  // corners multiply the maximal rectangles of the set.
  const double step = std::max(0.2, bb.Height() / 30);
  // A hole 3 high gets strips of 0.2, one 12 high strips of 0.4. Each strip spans the hole's full
  // extent in its band, so notches in the hole's side are lost as well, but no part of the hole
  // stays free.
  for (double y = bb.minY; y < bb.maxY; y += step) {
    const double y1 = std::min(y + step, bb.maxY);
    double x0 = 0, x1 = 0;
    if (!BandExtent(hole, y, y1, x0, x1)) continue;
    CQXRectangle strip;
    strip.SetBox(x0, y, x1, y1);
    strip.valid = 1;
    set.Subtract(strip);
  }
}

CQXGridPlacement RecordedPlacement(const CQXPart& part, const CQXGridPlacement& r) {
  CQXGridPlacement out = r;
  CQXGrid& g = out.grid;
  const CQXRectangle box = TurnedBox(part.boundary, g.angle);
  g.boxMinX = box.minX;
  g.boxMinY = box.minY;
  if (g.isPair) {
    // The second part of a pair is the first one turned by half a turn and moved by the offset, so
    // its lowest x is the offset minus the first one's highest. With a box from 0 to 4 and an
    // offset of 3 it spans -1 to 3, and the pair starts at -1.
    g.boxMinX = std::min(box.minX, g.pairOffset.x - box.maxX);
    g.boxMinY = std::min(box.minY, g.pairOffset.y - box.maxY);
  }
  g.ToOriginPosition();
  return out;
}

double UsedArea(const std::vector<CQXPart>& parts, const std::vector<CQXGridPlacement>& results) {
  double used = 0;
  for (const CQXGridPlacement& r : results)
    used += parts[static_cast<std::size_t>(r.part)].area * r.grid.PartCount(r.grid.columns, r.grid.rows);
  return used;
}

}  // namespace

// Fills the per-part lists in the order they depend on each other: angles, then the box of each
// angle, then the patterns built from both. All lists are indexed like data.parts and are rebuilt
// on each call.
void Prepare(CQXNestData& data) {
  const std::size_t n = data.parts.size();
  data.angleBoxes.assign(n, {});
  for (CQXPart& part : data.parts) {
    if (!part.freeRotation) continue;
    const CQXPolygon& b = part.boundary;
    const int count = b.Count();
    for (int e = 0; e < count; ++e) {
      // The order matters slightly, since InsertAngle keeps the first of two nearly equal angles.
      const int k = e == 0 ? count - 1 : e - 1;  // the closing edge first
      if (!b.IsSupportingEdge(k)) continue;
      const double a = DirectionAngle(b[static_cast<std::size_t>(k)], b.GetPoint(k + 1));
      // Turning by -a lays the edge along x, and kPi - a does the same the other way round. An
      // edge at 30 degrees is thus turned by -30 or 150.
      const double t1 = NormaliseAngle(-a);
      if (Allowed(t1)) {
        InsertAngle(part.angles, t1);
        InsertAngle(part.angles, NormaliseAngle(kPi - a));
      }
      // The same edge laid along y: the 30 degree edge is turned by -120 or 60.
      const double t2 = NormaliseAngle(-a - kPi / 2);
      if (Allowed(t2)) {
        InsertAngle(part.angles, t2);
        InsertAngle(part.angles, NormaliseAngle(kPi / 2 - a));
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i)
    for (double a : data.parts[i].angles) data.angleBoxes[i][a] = TurnedBox(data.parts[i].boundary, a);
  data.singleGrids.assign(n, {});
  data.pairGrids.assign(n, {});
  const bool cp = data.CommonPunchMode();
  for (std::size_t i = 0; i < n; ++i) {
    const CQXPart& part = data.parts[i];
    const int type = data.machineType;
    // Plain patterns serve machine type 1, and types 2 and 3 unless common punching is on and the
    // part's commonCutType is not 1. Other machine types get no patterns.
    if (type == 1 || ((type == 2 || type == 3) && (!cp || part.commonCutType == 1))) {
      BuildPatterns(part.boundary, part.angles, data.angleBoxes[i], data.singleGrids[i], data.pairGrids[i],
                    data.sheet.gap);
    } else if (type == 2 || type == 3) {
      const CQXPolygon B = part.shapes.empty() ? CQXPolygon() : CQXPolygon(part.shapes[0]);
      BuildCommonPunchPatterns(part.boundary, B, part.angles, data.angleBoxes[i], data.singleGrids[i],
                               data.pairGrids[i], data.sheet.gap, part.hasToolHits != 0);
    }
  }
}

// Starts from the free rectangles of the outline, then cuts away what lies outside the margin box
// and finally the holes. A stock without polygons leaves the set as it was.
void IrregularFreeRectangles(const CQXIrStock& stock, const CQXRectangle& box, CQXRectOverlap& set) {
  const std::vector<CQXPolygon>& polys = stock.shape.polygons;
  if (polys.empty()) return;
  CQXRectangle bb;
  polys[0].GetBoundingBox(bb);
  // Strips of 0.2 on small stocks; on large ones at most about 60 along a
  // side, which keeps the set of maximal rectangles small.
  RegionFreeRectangles(polys[0], set, std::max(0.2, std::max(bb.Width(), bb.Height()) / 60));
  // Long enough for the border slabs to reach past the outline on every side: a stock of 100 by 50
  // gives 151.
  const double far = 1.0 + bb.Width() + bb.Height();
  auto cut = [&](double x0, double y0, double x1, double y1) {
    if (x1 - x0 <= 0 || y1 - y0 <= 0) return;
    CQXRectangle r;
    r.SetBox(x0, y0, x1, y1);
    r.valid = 1;
    set.Subtract(r);
  };
  // Four overlapping slabs, left, right, below and above, leave only the inside of box free.
  cut(bb.minX - far, bb.minY - far, box.minX, bb.maxY + far);
  cut(box.maxX, bb.minY - far, bb.maxX + far, bb.maxY + far);
  cut(bb.minX - far, bb.minY - far, bb.maxX + far, box.minY);
  cut(bb.minX - far, box.maxY, bb.maxX + far, bb.maxY + far);
  for (std::size_t i = 1; i < polys.size(); ++i) SubtractCover(polys[i], set);
}

// Places the open quantities sheet by sheet and returns -1 when this run recorded at least one
// layout, otherwise 205.
int32_t StartNest(CQXNestData& data) {
  ClearResultCache();
  Prepare(data);
  // Layouts of earlier runs stay in the list, so success is judged by its growth.
  const std::size_t recordedBefore = data.nestedSheets.size();
  const std::size_t n = data.parts.size();
  std::vector<CQXPartState> states(n);
  GridArrays singles(n), pairs(n);
  for (std::size_t i = 0; i < n; ++i) {
    const CQXPart& p = data.parts[i];
    CQXPartState& s = states[i];
    s.left = p.quantity;
    s.extra = p.secondQuantity;
    s.priority = p.priority;
    s.outlineArea = p.area;
    CQXPolygon hull;
    ConvexHull(std::vector<CQXPoint>(p.boundary.begin(), p.boundary.end()), hull);
    s.hullArea = std::fabs(hull.Area());
    s.diameter = p.boundary.empty() ? 0.0 : p.boundary.Diameter();
    singles[i].assign(data.singleGrids[i].begin(), data.singleGrids[i].end());
    pairs[i].assign(data.pairGrids[i].begin(), data.pairGrids[i].end());
  }
  RegionCache regionCache;
  const bool cp = data.CommonPunchMode();
  const double g = cp ? 0.0 : data.sheet.gap;
  // The free area is widened by half the gap on each side, plus a little for rounding: a gap of 2
  // and a left margin of 5 start it at about 4. Common punching has no gap here.
  const double m = g / 2 + 0.000000001;
  const int32_t corner = data.sheet.startCorner, direction = data.sheet.direction;
  const CQXSheetInfo& si = data.sheet;
  std::map<std::size_t, CQXRectOverlap> irregularFree;
  bool allPlaced = false;
  bool retry = false;  // one run's: a failing job never shortens a later one

  const std::size_t stocks = data.irStocks.size() + data.stockSheets.size();
  for (std::size_t st = 0; st < stocks; ++st) {
    // One index runs through both lists: with 2 irregular stocks, st = 2 is the first rectangular
    // one.
    const bool irregular = st < data.irStocks.size();
    const std::size_t index = irregular ? st : st - data.irStocks.size();
    int64_t count = irregular ? data.irStocks[index].quantity : data.stockSheets[index].quantity;
    if (count == 0) continue;
    for (;;) {
      // The sheet is taken off at once, so count holds the sheets left after the present one.
      --count;
      if (allPlaced) break;
      CQXRectangle sheet;
      double sizeX = 0, sizeY = 0;
      CQXRectOverlap free;
      free.minSide = 0;
      if (irregular) {
        CQXIrStock& stock = data.irStocks[index];
        CQXRectangle bb;
        stock.shape.polygons[0].GetBoundingBox(bb);
        stock.sizeX = bb.Width();
        stock.sizeY = bb.Height();
        sizeX = stock.sizeX;
        sizeY = stock.sizeY;
        sheet.SetBox(bb.minX + si.marginLeft - m, bb.minY + si.marginBottom - m, bb.maxX - si.marginRight + m,
                     bb.maxY - si.marginTop + m);
        sheet.valid = 1;
        // Every sheet of one irregular stock starts from the same free set.
        auto cached = irregularFree.find(index);
        if (cached == irregularFree.end()) {
          CQXRectOverlap set;
          if (sheet.Width() > 0 && sheet.Height() > 0) IrregularFreeRectangles(stock, sheet, set);
          cached = irregularFree.emplace(index, std::move(set)).first;
        }
        // This is a copy, because the clamps cut below must not end up in the cached set.
        free = cached->second;
      } else {
        const CQXStockSheet& stock = data.stockSheets[index];
        sizeX = stock.sizeX;
        sizeY = stock.sizeY;
        sheet.SetBox(si.marginLeft - m, si.marginBottom - m, sizeX - si.marginRight + m, sizeY - si.marginTop + m);
        sheet.valid = 1;
        if (sheet.Width() > 0 && sheet.Height() > 0) free.Add(sheet);
      }
      if (data.nestAroundClamps == 1)
        for (const CQXRectangle& c : data.clamps) free.Subtract(c);

      std::vector<CQXGridPlacement> results;
      allPlaced = PlaceOnSheet(corner, 0, g, cp, free, data.parts, states, singles, pairs, results, regionCache,
                               si.gap);
      const double area = sizeX * sizeY;
      const double u = area > 0 ? UsedArea(data.parts, results) / area : 0.0;
      // An empty layout or one not above the lowest utilisation is not recorded, and its
      // quantities stay open.
      if (results.empty() || u < data.utlLowLimit + 1e-9) {
        allPlaced = false;
        if (retry) break;
        retry = true;
        // The first refusal of a run gives a rectangular sheet back to the count for another try.
        // From the second refusal on, the loop above leaves the stock at once.
        if (!irregular) ++count;
      } else {
        if (allPlaced) {
          // The flat end: the shortest end of the sheet at which all the
          // remaining parts still fit, to 1/1024 of its length.
          std::vector<CQXGridPlacement> best = results;
          double f = 1, step = 1;
          bool ok = true;
          for (int i = 0; i < 10; ++i) {
            // Halving search: if the parts fit at 0.5 but not at 0.25, 0.375 is next. The full
            // length is known to fit, so ok starts as true.
            step /= 2;
            f = ok ? f - step : f + step;
            std::vector<CQXGridPlacement> trial;
            // Each trial cuts a fresh copy, since after a failure f grows again and needs space
            // that the last trial removed.
            CQXRectOverlap copy = free;
            RemoveFarStrip(corner, direction, f, sheet, copy);
            ok = false;
            if (!copy.empty())
              ok = PlaceOnSheet(corner, direction, g, cp, copy, data.parts, states, singles, pairs, trial,
                                regionCache, si.gap);
            // After a success f only stays below that length, so the last success is also the
            // shortest.
            if (ok) best = trial;
          }
          results = best;
        }
        CQXNestedSheet nested;
        nested.stockIndex = static_cast<int32_t>(index);
        nested.irregular = irregular ? 1 : 0;
        nested.repeat = 1;
        std::vector<int32_t> perSheet(n, 0);
        for (const CQXGridPlacement& r : results) {
          const auto pi = static_cast<std::size_t>(r.part);
          const int32_t copies = r.grid.PartCount(r.grid.columns, r.grid.rows);
          CQXPartState& s = states[pi];
          s.left -= copies;
          // Copies beyond the required quantity use up the extra one: with 3 left, 5 extra and 4
          // placed, left becomes 0 and extra 4.
          if (s.left < 0) {
            s.extra += s.left;
            s.left = 0;
          }
          perSheet[pi] += copies;
          const CQXPart& part = data.parts[pi];
          // This has to come before isPair is cleared, as the box of a pair is worked out
          // differently.
          CQXGridPlacement first = RecordedPlacement(part, r);
          if (!r.grid.isPair) {
            nested.placements.push_back(first);
          } else {
            first.grid.isPair = 0;
            CQXGridPlacement second = first;
            // A pair is recorded as two single grids, the second turned by half a turn and moved
            // by the pair offset.
            second.grid.angle = NormaliseAngle(first.grid.angle + kPi);
            second.grid.posX += r.grid.pairOffset.x;
            second.grid.posY += r.grid.pairOffset.y;
            nested.placements.push_back(first);
            nested.placements.push_back(second);
          }
        }
        // The same layout is used again while each part still needs a full sheet's worth. With 10
        // per sheet, 25 left and 4 sheets remaining, it repeats twice, leaving 5 and 2, and repeat
        // is 3. Extra quantities do not count here, and the stock's last sheet is not used as a
        // repeat.
        for (;;) {
          if (count <= 1) break;
          bool fits = true;
          for (std::size_t i = 0; i < n; ++i)
            if (perSheet[i] > states[i].left) fits = false;
          if (!fits) break;
          ++nested.repeat;
          --count;
          for (std::size_t i = 0; i < n; ++i) states[i].left -= perSheet[i];
        }
        data.nestedSheets.push_back(std::move(nested));
        // Repeats can use up the quantities after PlaceOnSheet reported parts still open, so the
        // end is checked again. Once allPlaced is set, the remaining stocks are passed over.
        bool left = false;
        for (const CQXPartState& s : states)
          if (s.left > 0 || s.extra > 0) left = true;
        if (!left) allPlaced = true;
      }
      if (count == 0) break;
    }
  }
  return data.nestedSheets.size() > recordedBefore ? -1 : 205;
}

}  // namespace packwise
