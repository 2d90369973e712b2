#include "nesting/packwise/geometry/detail/PointMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace packwise::detail {

int64_t PointGrid::Cell(double v) const {
  // Far-away coordinates share the outermost cells: slower, never wrong.
  const double c = std::floor(v / tol_);
  if (!(c > -4e18)) return static_cast<int64_t>(-4e18);
  if (!(c < 4e18)) return static_cast<int64_t>(4e18);
  return static_cast<int64_t>(c);
}

void PointGrid::Insert(const CQXPoint& p, int id) { cells_[Key(Cell(p.x), Cell(p.y))].push_back(id); }

void PointGrid::Erase(const CQXPoint& p, int id) {
  auto it = cells_.find(Key(Cell(p.x), Cell(p.y)));
  if (it == cells_.end()) return;
  auto& v = it->second;
  v.erase(std::remove(v.begin(), v.end(), id), v.end());
  if (v.empty()) cells_.erase(it);
}

PointMap::PointMap(double tol) : tol_(tol), grid_(tol), order_(Order{&nodes_}) {}

double PointMap::ColumnOf(double x) const {
  auto it = byX_.lower_bound(x - tol_);
  if (it != byX_.end() && it->first <= x + tol_) return nodes_[it->second].column;
  return x;
}

int PointMap::Find(const CQXPoint& p) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return -1;
  int best = -1;
  double bestDist = 0.0;
  grid_.ForNear(p, [&](int id) {
    const CQXPoint& k = nodes_[id].point;
    const double dx = std::fabs(k.x - p.x), dy = std::fabs(k.y - p.y);
    if (dx > tol_ || dy > tol_) return;
    const double d = dx * dx + dy * dy;
    if (best < 0 || d < bestDist || (d == bestDist && id < best)) {
      best = id;
      bestDist = d;
    }
  });
  return best;
}

void PointMap::Add(const CQXPoint& p, double dx, double dy, int line) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  int node = Find(p);
  if (node < 0) {
    node = static_cast<int>(nodes_.size());
    nodes_.push_back(Node{p, ColumnOf(p.x), {}, true});
    grid_.Insert(p, node);
    byX_.emplace(p.x, node);
    order_.insert(node);
  }
  Entry e{MakeDirectionKey(dx, dy), 0.0, line};
  e.rank = e.key.Rank();
  auto& entries = nodes_[node].entries;
  auto pos = std::upper_bound(entries.begin(), entries.end(), e.rank,
                              [](double r, const Entry& x) { return r < x.rank; });
  entries.insert(pos, e);
}

int PointMap::Least() const { return order_.empty() ? -1 : *order_.begin(); }

int PointMap::LowerBound(const CQXPoint& p) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return -1;
  const Probe probe{ColumnOf(p.x), p.y - tol_, -std::numeric_limits<double>::infinity()};
  auto it = order_.lower_bound(probe);
  return it == order_.end() ? -1 : *it;
}

int PointMap::Nearest(const CQXPoint& p, int from) const {
  auto it = from < 0 ? order_.begin() : order_.find(from);
  int best = -1;
  double bestDist = 0.0;
  for (; it != order_.end(); ++it) {
    const double d = nodes_[*it].point.DistanceTo(p);
    if (best < 0 || d < bestDist) {
      best = *it;
      bestDist = d;
    }
  }
  return best;
}

int PointMap::NextCounterclockwise(int node, const DirectionKey& e) const {
  const auto& entries = nodes_[node].entries;
  for (size_t i = 0; i < entries.size(); ++i)
    if (DirectionBefore(e, entries[i].key)) return static_cast<int>(i);
  return 0;
}

int PointMap::NextClockwise(int node, const DirectionKey& e) const {
  const auto& entries = nodes_[node].entries;
  for (size_t i = entries.size(); i-- > 0;)
    if (DirectionBefore(entries[i].key, e)) return static_cast<int>(i);
  return static_cast<int>(entries.size()) - 1;
}

void PointMap::RemoveEntry(int node, int entry) {
  auto& entries = nodes_[node].entries;
  entries.erase(entries.begin() + entry);
  if (entries.empty()) RemoveNode(node);
}

void PointMap::RemoveNode(int node) {
  Node& n = nodes_[node];
  if (!n.alive) return;
  order_.erase(node);
  grid_.Erase(n.point, node);
  auto range = byX_.equal_range(n.point.x);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == node) {
      byX_.erase(it);
      break;
    }
  }
  n.entries.clear();
  n.alive = false;
}

}  // namespace packwise::detail

