// The point map of the line arrangements: every point where a line starts,
// with the directions of the lines that leave it.
//
// The map's point order is the tolerant one (x decides unless within the key
// tolerance, then y), which is not a strict weak order and so cannot drive a
// search tree. Points instead join the key they fall within the tolerance of
// (found through a grid of tolerance-sized cells), and keys are kept sorted
// by (column, y, x), where a column gathers keys whose x lie within the
// tolerance of one another. For keys whose x values are either clearly apart
// or clearly together this is the tolerant order exactly.
//
// Each key's entries stay sorted by direction (equal directions in insertion
// order); the cyclic neighbour queries use the tolerant direction order.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "nesting/packwise/geometry/QXPoint.h"
#include "nesting/packwise/geometry/detail/DirectionKey.h"

namespace packwise::detail {

// Points indexed by grid cells of one tolerance, for "is there a point within
// tol of p" queries.
class PointGrid {
 public:
  explicit PointGrid(double tol) : tol_(tol) {}
  void Insert(const CQXPoint& p, int id);
  void Erase(const CQXPoint& p, int id);
  // Calls f(id) for every id whose cell neighbours p's cell.
  template <class F>
  void ForNear(const CQXPoint& p, F&& f) const {
    const int64_t cx = Cell(p.x), cy = Cell(p.y);
    for (int64_t i = cx - 1; i <= cx + 1; ++i)
      for (int64_t j = cy - 1; j <= cy + 1; ++j) {
        auto it = cells_.find(Key(i, j));
        if (it == cells_.end()) continue;
        for (int id : it->second) f(id);
      }
  }

 private:
  int64_t Cell(double v) const;
  static uint64_t Key(int64_t i, int64_t j) {
    return static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(j);
  }
  double tol_;
  // Keyed by a mix of both cell numbers; a rare shared key only adds
  // candidates, the callers test the distance.
  std::unordered_map<uint64_t, std::vector<int>> cells_;
};

class PointMap {
 public:
  struct Entry {
    DirectionKey key;
    double rank;
    int line;
  };

  explicit PointMap(double tol);

  // Enters a line leaving p in direction (dx, dy). Points that are not
  // finite are never keys.
  void Add(const CQXPoint& p, double dx, double dy, int line);
  bool Empty() const { return order_.empty(); }
  size_t Size() const { return order_.size(); }

  // Keys are node numbers; -1 is "none".
  int Least() const;
  // The key p falls within the tolerance of (both coordinates).
  int Find(const CQXPoint& p) const;
  // The first key that is not less than p.
  int LowerBound(const CQXPoint& p) const;
  // The key nearest to p, going through the map in order from `from` (from
  // its first key when from is -1); only a strictly nearer key replaces the
  // candidate.
  int Nearest(const CQXPoint& p, int from) const;
  const CQXPoint& Point(int node) const { return nodes_[node].point; }
  const std::vector<Entry>& Entries(int node) const { return nodes_[node].entries; }

  // Entry index of the first direction after e (counterclockwise), the first
  // entry when none comes after e.
  int NextCounterclockwise(int node, const DirectionKey& e) const;
  // Entry index of the last direction before e, the last entry when none.
  int NextClockwise(int node, const DirectionKey& e) const;
  // Removes one entry, and the key when it has none left.
  void RemoveEntry(int node, int entry);
  void RemoveNode(int node);

 private:
  struct Node {
    CQXPoint point;
    double column;
    std::vector<Entry> entries;
    bool alive;
  };
  struct Probe {
    double column, y, x;
  };
  struct Order {
    using is_transparent = void;
    const std::vector<Node>* nodes;
    Probe Of(int n) const { return {(*nodes)[n].column, (*nodes)[n].point.y, (*nodes)[n].point.x}; }
    static bool Less(const Probe& a, const Probe& b) {
      if (a.column != b.column) return a.column < b.column;
      if (a.y != b.y) return a.y < b.y;
      return a.x < b.x;
    }
    bool operator()(int a, int b) const { return Less(Of(a), Of(b)); }
    bool operator()(int a, const Probe& b) const { return Less(Of(a), b); }
    bool operator()(const Probe& a, int b) const { return Less(a, Of(b)); }
  };
  double ColumnOf(double x) const;

  double tol_;
  std::vector<Node> nodes_;
  PointGrid grid_;
  std::multimap<double, int> byX_;
  std::set<int, Order> order_;
};

}  // namespace packwise::detail
