#include "geomlibs/polyexpand/detail/Chaining.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "nesting/packwise/geometry/ArcFlattening.h"

namespace polyexpand::detail {

using packwise::CQXPoint;

namespace {

// Segment ends by grid cells of the search radius: the nearest end within
// the radius lies in one of the nine cells around the query point. Removed
// segments stay in the cells and are skipped.
class EndIndex {
 public:
  EndIndex(const std::vector<OffsetSegment>& work, double radius) : work_(work), removed_(work.size(), false) {
    // A radius that is not a usable cell size (0, negative, huge) leaves
    // everything in one cell: a plain scan, still correct.
    cell_ = radius > 1e-12 && radius < 1e12 ? radius : 0.0;
    cells_.reserve(2 * work.size());
    for (size_t i = 0; i < work.size(); ++i) {
      cells_[Key(work[i].GetStart())].push_back(static_cast<int>(i));
      cells_[Key(work[i].GetEnd())].push_back(static_cast<int>(i));
    }
  }
  void Remove(int i) { removed_[i] = true; }

  // The segment whose start or end is nearest to E, below best; ties go to
  // the earlier segment and, within one, to its start.
  int Nearest(const CQXPoint& E, double& best, bool& forward) const {
    int chosen = -1;
    bool chosenEnd = false;
    // As a scan in list order with strict comparisons would choose: the
    // least distance, then the lower index, then the start before the end.
    auto take = [&](double d, int i, bool isEnd) {
      const bool better = d < best || (d == best && chosen >= 0 && (i < chosen || (i == chosen && chosenEnd && !isEnd)));
      if (!better) return;
      best = d;
      chosen = i;
      chosenEnd = isEnd;
    };
    auto offer = [&](int i) {
      if (removed_[i]) return;
      take(work_[i].GetStart().DistanceTo(E), i, false);
      take(work_[i].GetEnd().DistanceTo(E), i, true);
    };
    if (cell_ == 0.0) {
      for (size_t i = 0; i < work_.size(); ++i) offer(static_cast<int>(i));
      forward = !chosenEnd;
      return chosen;
    }
    const int64_t cx = Cell(E.x), cy = Cell(E.y);
    for (int64_t i = cx - 1; i <= cx + 1; ++i)
      for (int64_t j = cy - 1; j <= cy + 1; ++j) {
        auto it = cells_.find(Mix(i, j));
        if (it == cells_.end()) continue;
        for (int s : it->second) offer(s);
      }
    forward = !chosenEnd;
    return chosen;
  }

 private:
  int64_t Cell(double v) const {
    if (cell_ == 0.0 || !std::isfinite(v)) return 0;
    const double c = std::floor(v / cell_);
    return c < -4e18 ? static_cast<int64_t>(-4e18) : c > 4e18 ? static_cast<int64_t>(4e18) : static_cast<int64_t>(c);
  }
  static uint64_t Mix(int64_t i, int64_t j) { return static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(j); }
  uint64_t Key(const CQXPoint& p) const { return Mix(Cell(p.x), Cell(p.y)); }

  const std::vector<OffsetSegment>& work_;
  std::vector<bool> removed_;
  double cell_ = 0.0;
  std::unordered_map<uint64_t, std::vector<int>> cells_;
};

}  // namespace

int32_t ChainSegments(const std::vector<OffsetSegment>& segments, double tolerance, std::vector<OffsetSegment>& chain) {
  chain.clear();
  if (segments.empty()) return 2;
  // The work list keeps its order as segments leave it, so "earlier in the
  // work list" is "lower index".
  std::vector<OffsetSegment> work = segments;
  const double radius = tolerance + 0.0001;
  EndIndex index(work, radius);
  chain.reserve(2 * work.size() + 1);
  chain.push_back(work[0]);
  index.Remove(0);
  const CQXPoint S = work[0].GetStart();
  // Every step moves one segment into the chain, so this ends.
  for (size_t left = work.size() - 1; left > 0; --left) {
    const CQXPoint E = chain.back().GetEnd();
    if (E.DistanceTo(S) < 1e-9) break;
    double best = radius;
    bool forward = true;
    const int chosen = index.Nearest(E, best, forward);
    if (chosen < 0) {
      chain.clear();
      return 1;
    }
    OffsetSegment next = work[chosen];
    index.Remove(chosen);
    if (!forward) next.Reverse();
    if (best > 0.0001) chain.emplace_back(E, next.GetStart(), chain.back().offset);
    chain.push_back(next);
  }
  const CQXPoint end = chain.back().GetEnd();
  if (end.DistanceTo(S) > 1e-9) chain.emplace_back(end, S, chain.back().offset);
  return 0;
}

void FlattenSegment(const OffsetSegment& segment, double accuracy, std::vector<OffsetSegment>& out) {
  if (segment.IsStraight()) {
    out.emplace_back(segment.GetStart(), segment.GetEnd(), segment.offset);
    return;
  }
  // PolyExpand's segments are all of type 1: FlattenArc gives chords for a
  // clockwise arc and tangents outside a counterclockwise one.
  packwise::CQXPolygon points;
  packwise::CQXLineArc arc = segment;
  arc.type = 1;
  packwise::FlattenArc(arc, accuracy, points, true);
  for (size_t i = 0; i + 1 < points.size(); ++i) out.emplace_back(points[i], points[i + 1], segment.offset);
}

}  // namespace polyexpand::detail
