/*
 * Splits directed lines at their crossings and walks the result back into polygons. Each walk
 * looks up the lines by start point in a point map, picks the next one by its angle from the
 * direction just come from, and consumes it. Walks can turn only at start points, so lines that
 * cross have to go through NodeLines first. The outer trace and the loop walks differ in turning
 * sense and in how they notice that they have closed: by the first point alone, or by any point
 * already passed.
 */
#include "nesting/packwise/geometry/LineArrangement.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/detail/PointMap.h"

namespace packwise {

using detail::DirectionKey;
using detail::MakeDirectionKey;
using detail::PointMap;

namespace {

struct Span {
  double left, right, low, high;  // x extent; y extent widened by the parameter slack
};

// The vertices of one loop walk, by the map key they stand on: a walk's
// points are keys (the starts of lines) up to 1e-9. Stamps spare clearing
// between walks.
class Visits {
 public:
  explicit Visits(int keys) : stamp_(keys, -1), pos_(keys, -1) {}
  // Raising the number outdates all earlier stamps at once; unused slots hold -1, which no walk
  // number equals.
  void NewWalk() { ++walk_; }
  void Mark(int key, int pos) {
    if (key < 0) return;
    stamp_[key] = walk_;
    pos_[key] = pos;
  }
  int PositionOf(int key) const { return key >= 0 && stamp_[key] == walk_ ? pos_[key] : -1; }

 private:
  std::vector<int> stamp_, pos_;
  int walk_ = 0;
};

// One step of a loop walk from `current` with reference e: the sharpest left
// turn. Consumes the entry; returns the line's end point.
CQXPoint LeftTurn(PointMap& map, const std::vector<CQXLine>& lines, int current, DirectionKey& e) {
  const int entry = map.NextClockwise(current, e);
  const CQXLine& line = lines[map.EntryLine(entry)];
  // The next turn is measured from the direction looking back along the line just taken, so the
  // reference is its reverse.
  e = MakeDirectionKey(-line.dx, -line.dy);
  map.RemoveEntry(current, entry);
  return line.GetEnd();
}

// Each entry carries its line's index, so the list must stay unchanged while the map is in use.
void BuildExact(PointMap& map, const std::vector<CQXLine>& lines) {
  map.Reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) map.Add(lines[i].GetStart(), lines[i].dx, lines[i].dy, static_cast<int>(i));
  map.Build();
}

}  // namespace

void NodeLines(std::vector<CQXLine>& lines) {
  const size_t n = lines.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Left ends in exact (x, y) order: a strict order that keeps the sweep's
  // stopping rule (sorted by left x) valid.
  std::vector<CQXPoint> left(n);
  for (size_t i = 0; i < n; ++i) left[i] = lines[i].LeftEnd();
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (left[a].x != left[b].x) return left[a].x < left[b].x;
    return left[a].y < left[b].y;
  });
  std::vector<CQXLine> sorted;
  sorted.reserve(n);
  for (size_t i : order) sorted.push_back(lines[i]);

  std::vector<Span> span(n);
  for (size_t i = 0; i < n; ++i) {
    const CQXLine& l = sorted[i];
    // Crossings count for parameters up to 0.0001 beyond either end, so the
    // y test widens each extent by that share of the line (and a little).
    const double slack = 0.0002 * std::fabs(l.dy) + kEqualTol;
    span[i] = {std::min(l.x0, l.GetEndX()), std::max(l.x0, l.GetEndX()), std::min(l.y0, l.GetEndY()) - slack,
               std::max(l.y0, l.GetEndY()) + slack};
  }
  std::vector<std::vector<double>> params(n);
  for (size_t a = 0; a < n; ++a) {
    const double R = span[a].right;
    for (size_t i = a + 1; i < n; ++i) {
      // Left ends only grow from here on, so no later line can reach line a either.
      if (span[i].left > R + kOrderTol) break;
      if (span[i].high < span[a].low || span[a].high < span[i].low) continue;
      double t1 = 0.0, t2 = 0.0;
      if (!IntersectionParameters(sorted[a], sorted[i], t1, t2)) continue;
      // The wide window decides whether the lines meet, the narrow one whether each is cut. A line
      // ending just past another, with t1 = 0.4 and t2 = 1.00005, cuts the first at 0.4 and leaves
      // the second whole.
      if (t1 > -kOrderTol && t1 < 1.0001 && t2 > -kOrderTol && t2 < 1.0001) {
        if (t1 > kEqualTol && t1 < 0.999999999) params[a].push_back(t1);
        if (t2 > kEqualTol && t2 < 0.999999999) params[i].push_back(t2);
      }
    }
  }
  size_t pieces = n;
  for (const auto& p : params) pieces += p.size();
  lines.clear();
  lines.reserve(pieces);
  for (size_t i = 0; i < n; ++i) {
    // Cuts were collected in sweep order, not in order along the line. Splitting waits until the
    // sweep is over because a line also receives cuts from lines before it.
    std::sort(params[i].begin(), params[i].end());
    SplitAtParameters(sorted[i], params[i], lines);
  }
}

TraceOutcome TraceOuter(const std::vector<CQXLine>& lines, CQXPolygon& polygon, const TraceOptions& options) {
  if (options.checkLineCount && lines.size() < 3) return TraceOutcome::TooFewLines;
  PointMap map(options.keyTolerance);
  map.Reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const CQXLine& l = lines[i];
    if (l.Length() >= options.shortestLine) map.Add(l.GetStart(), l.dx, l.dy, static_cast<int>(i));
  }
  map.Build();
  polygon.clear();
  int current = map.Least();
  if (current < 0) return TraceOutcome::DeadEnd;
  polygon.push_back(map.Point(current));
  bool clean = true;
  // Just past west, turning counterclockwise through south. From the corner (0, 0) of a square
  // with lines going east and north, east comes first, so the walk starts along the bottom edge.
  DirectionKey e = MakeDirectionKey(-1.0, -1e-9);
  // Every step consumes one entry of the map, so the walk ends.
  for (;;) {
    const int entry = map.NextCounterclockwise(current, e);
    const CQXLine& line = lines[map.EntryLine(entry)];
    const CQXPoint next = line.GetEnd();
    polygon.push_back(next);
    // Tested before the next lookup, since the first point may have no line left in the map.
    if (polygon.Close()) return clean ? TraceOutcome::Clean : TraceOutcome::Jumped;
    e = MakeDirectionKey(-line.dx, -line.dy);
    map.RemoveEntry(current, entry);
    const int found = map.LowerBound(next);
    if (found < 0) return TraceOutcome::DeadEnd;
    // No remaining line starts close enough to the point reached, so the walk resumes at the
    // nearest key and the outcome can no longer be Clean.
    if (map.Point(found).DistanceTo(next) > kOrderTol) {
      clean = false;
      current = map.Nearest(next, options.nearestFromFound ? found : -1);
    } else {
      current = found;
    }
  }
}

// On false the polygon may hold a partial or jumped outline; only the line count check leaves it
// untouched.
bool TraceOuterBoundary(const std::vector<CQXLine>& lines, CQXPolygon& polygon) {
  return TraceOuter(lines, polygon, TraceOptions{}) == TraceOutcome::Clean;
}

void ExtractLoops(const std::vector<CQXLine>& lines, std::vector<CQXPolygon>& loops, bool removeVisited) {
  PointMap map(kEqualTol);
  BuildExact(map, lines);
  Visits seen(map.KeyCount());
  // Every step consumes one entry, so both loops end.
  while (!map.Empty()) {
    CQXPolygon P;
    std::vector<int> walkedKeys;
    seen.NewWalk();
    int current = map.Least();
    P.push_back(map.Point(current));
    seen.Mark(current, 0);
    walkedKeys.push_back(current);
    DirectionKey e = MakeDirectionKey(-1e-9, -1.0);
    for (;;) {
      const CQXPoint next = LeftTurn(map, lines, current, e);
      // The visit test has to recognise points whose lines are all consumed, such as a start point
      // with a single line.
      const int nextKey = map.FindAny(next);
      const int k = seen.PositionOf(nextKey);
      if (k >= 0) {
        // Drops the lead-in before the loop. A walk A, B, C, D back to B finds k = 1, loses A and
        // closes as B, C, D.
        P.erase(P.begin(), P.begin() + k);
        P.push_back(next);
        if (P.Close() && P.IsCounterclockwise()) {
          loops.push_back(P);
          // The walked keys include those of the lead-in, not just the loop's own points.
          if (removeVisited)
            for (int key : walkedKeys) map.RemoveKey(key);
        }
        break;
      }
      P.push_back(next);
      seen.Mark(nextKey, P.Count() - 1);
      if (nextKey >= 0) walkedKeys.push_back(nextKey);
      current = map.Find(next);
      // Nothing leads on from here; the lines walked so far stay consumed and the next walk starts
      // from the least point left.
      if (current < 0) break;
    }
  }
}

bool TraceLoopFrom(const std::vector<CQXLine>& lines, const CQXPoint& start, CQXPolygon& polygon) {
  polygon.clear();
  PointMap map(kEqualTol);
  BuildExact(map, lines);
  int current = map.Find(start);
  if (current < 0) return false;
  Visits seen(map.KeyCount());
  seen.NewWalk();
  CQXPolygon P;
  P.push_back(map.Point(current));
  seen.Mark(current, 0);
  DirectionKey e = MakeDirectionKey(-1e-9, -1.0);
  while (!map.Empty() && current >= 0) {
    const CQXPoint next = LeftTurn(map, lines, current, e);
    const int nextKey = map.FindAny(next);
    const int k = seen.PositionOf(nextKey);
    if (k >= 0) {
      P.erase(P.begin(), P.begin() + k);
      P.push_back(next);
      // A clockwise loop still returns true but leaves the polygon empty, so callers must check
      // both.
      if (P.Close() && P.IsCounterclockwise()) polygon = P;
      return true;
    }
    P.push_back(next);
    seen.Mark(nextKey, P.Count() - 1);
    if (map.Empty()) break;
    const int found = map.LowerBound(next);
    // Unlike in ExtractLoops, a gap does not end the walk: it goes on from the nearest point.
    if (found < 0 || map.Point(found).DistanceTo(next) > kOrderTol)
      current = map.Nearest(next, -1);
    else
      current = found;
  }
  return false;
}

}  // namespace packwise
