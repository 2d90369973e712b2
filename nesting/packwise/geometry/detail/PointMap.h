// The point map of the line arrangements: every point where a line starts,
// with the directions of the lines that leave it.
//
// The map's point order is the tolerant one (x decides unless within the key
// tolerance, then y), which is not a strict weak order and so cannot drive a
// search tree. The map is built once from all start points instead: points
// sorted by x form columns wherever consecutive x values lie within the
// tolerance; within a column, points within the tolerance of a key (in both
// coordinates) join it, and keys are ordered by (column, y). For keys whose
// x values are either clearly apart or clearly together this is the tolerant
// order exactly. A key takes the coordinates of its first line's start.
//
// Walks only remove entries and keys, so removal is a flag and the next live
// key is found by skipping with path compression.
//
// Each key's entries are sorted by direction (equal directions in line
// order); the cyclic neighbour queries use the tolerant direction order.
#pragma once

#include <cstdint>
#include <vector>

#include "nesting/packwise/geometry/QXPoint.h"
#include "nesting/packwise/geometry/detail/DirectionKey.h"

namespace packwise::detail {

class PointMap {
 public:
  struct Entry {
    DirectionKey key;
    double rank;
    int line;
    bool removed;
  };

  explicit PointMap(double tol) : tol_(tol) {}

  // Collects a line leaving p in direction (dx, dy); points that are not
  // finite are never keys. All lines go in before Build.
  void Add(const CQXPoint& p, double dx, double dy, int line);
  void Build();
  void Reserve(size_t lines) { pending_.reserve(lines); }

  bool Empty() const { return live_ == 0; }

  // Keys are positions in the map's order; -1 is "none".
  int Least();
  // The live key p falls within the tolerance of (both coordinates);
  // FindAny also finds removed keys.
  int Find(const CQXPoint& p) { return Lookup(p, true); }
  int FindAny(const CQXPoint& p) { return Lookup(p, false); }
  int KeyCount() const { return static_cast<int>(keys_.size()); }
  // The first key that is not less than p.
  int LowerBound(const CQXPoint& p);
  // The key nearest to p, going through the map in order from `from` (from
  // its first key when from is -1); only a strictly nearer key replaces the
  // candidate.
  int Nearest(const CQXPoint& p, int from);
  const CQXPoint& Point(int key) const { return keys_[key].point; }
  int EntryLine(int entry) const { return entries_[entry].line; }

  // Entry (an index) of the first direction after e (counterclockwise), the
  // first entry when none comes after e.
  int NextCounterclockwise(int key, const DirectionKey& e) const;
  // Entry of the last direction before e, the last entry when none.
  int NextClockwise(int key, const DirectionKey& e) const;
  // Removes one entry, and its key when it has none left.
  void RemoveEntry(int key, int entry);
  void RemoveKey(int key);

 private:
  struct Pending {
    CQXPoint p;
    DirectionKey dir;
    int line;
  };
  struct Key {
    CQXPoint point;
    int column;
    int first, last;  // entries [first, last)
    int left;         // entries not removed
  };
  struct Column {
    double minX, maxX;
    int first, last;  // keys [first, last)
  };
  int NextLive(int key);  // first live key at or after key, or -1
  int Lookup(const CQXPoint& p, bool liveOnly);
  int ColumnOf(double x) const;

  double tol_;
  std::vector<Pending> pending_;
  std::vector<Key> keys_;
  std::vector<Column> columns_;
  std::vector<Entry> entries_;
  std::vector<int> skip_;  // live keys point to themselves; dead ones onward
  int live_ = 0;
};

}  // namespace packwise::detail
