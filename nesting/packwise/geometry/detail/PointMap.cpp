/*
 * Groups line start points into keys and finds, at a key, the line that follows a given direction.
 * The data is nested: a column holds a range of keys_, a key holds a range of entries_, so a
 * lookup searches by x, then by y, then scans the directions. Add fills pending_, Build turns it
 * into these arrays once, and the queries rely on that. Removal moves nothing, so key and entry
 * indices stay valid throughout a walk; skip_ leads past the dead keys.
 */
#include "nesting/packwise/geometry/detail/PointMap.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace packwise::detail {

void PointMap::Add(const CQXPoint& p, double dx, double dy, int line) {
  // A NaN would also break the strict ordering that the sorts in Build need.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  pending_.push_back({p, MakeDirectionKey(dx, dy), line});
}

void PointMap::Build() {
  const int n = static_cast<int>(pending_.size());
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Compares exactly, since a tolerant comparison is not transitive and std::sort requires that.
  // The line index settles equal points, so the result is repeatable.
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const CQXPoint &p = pending_[a].p, &q = pending_[b].p;
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    return pending_[a].line < pending_[b].line;
  });
  std::vector<int> keyOf(n, -1);
  std::vector<CQXPoint> lowest;  // per key: its lowest point, which it was opened with
  std::vector<int> firstLine;    // per key: the least line index among its points
  for (int i = 0; i < n;) {
    // A column: a run of x values each within the tolerance of the one before.
    int j = i + 1;
    while (j < n && pending_[order[j]].p.x - pending_[order[j - 1]].p.x <= tol_) ++j;
    // Gaps chain: with a tolerance of 0.0001, x values 0, 0.00008 and 0.00016 share a column
    // although its ends are 0.00016 apart. Hence x is tested again for each key.
    Column col{pending_[order[i]].p.x, pending_[order[j - 1]].p.x, static_cast<int>(keys_.size()), 0};
    std::vector<int> byY(order.begin() + i, order.begin() + j);
    std::stable_sort(byY.begin(), byY.end(), [&](int a, int b) { return pending_[a].p.y < pending_[b].p.y; });
    for (int idx : byY) {
      const CQXPoint& p = pending_[idx].p;
      int found = -1;
      // Keys opened in y order: only the last few can lie within reach.
      for (int k = static_cast<int>(keys_.size()) - 1; k >= col.first && lowest[k].y >= p.y - tol_; --k) {
        // Measured from the point that opened the key, not from its current name. Otherwise a key
        // could drift with each renaming, and the y order that ends this scan would be lost.
        if (std::fabs(lowest[k].x - p.x) <= tol_) {
          found = k;
          break;
        }
      }
      if (found < 0) {
        found = static_cast<int>(keys_.size());
        keys_.push_back(Key{p, static_cast<int>(columns_.size()), 0, 0, 0});
        lowest.push_back(p);
        firstLine.push_back(pending_[idx].line);
      } else if (pending_[idx].line < firstLine[found]) {
        keys_[found].point = p;  // the first line's start names the key
        firstLine[found] = pending_[idx].line;
      }
      keyOf[idx] = found;
    }
    col.last = static_cast<int>(keys_.size());
    columns_.push_back(col);
    i = j;
  }
  // Keys within a column in the order of their names' y.
  std::vector<int> newIndex(keys_.size());
  // Renaming can swap neighbours: a key opened at y = 0 and renamed to 0.00009 now belongs after
  // one opened at 0.00005. Lookup and LowerBound search by the name's y, so the keys are sorted
  // again.
  std::vector<Key> sorted(keys_.size());
  for (const Column& c : columns_) {
    std::vector<int> ids(c.last - c.first);
    std::iota(ids.begin(), ids.end(), c.first);
    std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) { return keys_[a].point.y < keys_[b].point.y; });
    for (size_t r = 0; r < ids.size(); ++r) {
      newIndex[ids[r]] = c.first + static_cast<int>(r);
      sorted[c.first + r] = keys_[ids[r]];
    }
  }
  keys_.swap(sorted);
  // keyOf still holds positions from before the sort and must be translated before entries are
  // grouped by it.
  for (int& k : keyOf) k = newIndex[k];
  // Entries grouped by key, by direction, then in line order.
  std::vector<int> byKey(n);
  std::iota(byKey.begin(), byKey.end(), 0);
  std::sort(byKey.begin(), byKey.end(), [&](int a, int b) {
    if (keyOf[a] != keyOf[b]) return keyOf[a] < keyOf[b];
    const double ra = pending_[a].dir.Rank(), rb = pending_[b].dir.Rank();
    if (ra != rb) return ra < rb;
    return pending_[a].line < pending_[b].line;
  });
  entries_.reserve(n);
  for (int i = 0; i < n; ++i) {
    const Pending& e = pending_[byKey[i]];
    Key& k = keys_[keyOf[byKey[i]]];
    // Every key has at least one entry, and left is still 0 only at the first of them, so this
    // sets the start of the range once.
    if (k.left == 0) k.first = i;
    k.last = i + 1;
    ++k.left;
    entries_.push_back({e.dir, e.dir.Rank(), e.line, false});
  }
  skip_.resize(keys_.size());
  std::iota(skip_.begin(), skip_.end(), 0);
  live_ = static_cast<int>(keys_.size());
  pending_.clear();
  pending_.shrink_to_fit();
}

// Returns key itself if it is live. With keys 2 and 3 removed, NextLive(2) follows 3 to 4 and then
// points skip_[2] straight at 4. A key equal to the key count is allowed and gives -1, which ends
// the loop in Nearest.
int PointMap::NextLive(int key) {
  const int n = static_cast<int>(keys_.size());
  int k = key;
  while (k < n && skip_[k] != k) k = skip_[k];
  for (int j = key; j < n && skip_[j] != j;) {  // path compression
    const int next = skip_[j];
    skip_[j] = k;
    j = next;
  }
  return k < n ? k : -1;
}

int PointMap::ColumnOf(double x) const {
  // Columns are sorted and separated by more than the tolerance.
  auto it = std::lower_bound(columns_.begin(), columns_.end(), x - tol_,
                             [](const Column& c, double v) { return c.maxX < v; });
  if (it != columns_.end() && it->minX <= x + tol_) return static_cast<int>(it - columns_.begin());
  // The shift by one keeps a miss before column 0 (-1) apart from a hit in column 0 (0).
  return -1 - static_cast<int>(it - columns_.begin());  // the column after x
}

int PointMap::Least() { return keys_.empty() ? -1 : NextLive(0); }

int PointMap::Lookup(const CQXPoint& p, bool liveOnly) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return -1;
  const int c = ColumnOf(p.x);
  if (c < 0) return -1;
  const Column& col = columns_[c];
  auto begin = keys_.begin() + col.first, end = keys_.begin() + col.last;
  auto it = std::lower_bound(begin, end, p.y - tol_, [](const Key& k, double v) { return k.point.y < v; });
  int best = -1;
  double bestDist = 0.0;
  // Several keys can lie within reach; the one with the least |dx| + |dy| wins, and a tie keeps
  // the earlier key.
  for (; it != end && it->point.y <= p.y + tol_; ++it) {
    const int k = static_cast<int>(it - keys_.begin());
    if ((liveOnly && skip_[k] != k) || std::fabs(it->point.x - p.x) > tol_) continue;
    const double d = std::fabs(it->point.x - p.x) + std::fabs(it->point.y - p.y);
    if (best < 0 || d < bestDist) {
      best = k;
      bestDist = d;
    }
  }
  return best;
}

int PointMap::LowerBound(const CQXPoint& p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return -1;
  const int c = ColumnOf(p.x);
  int start;
  if (c >= 0) {
    const Column& col = columns_[c];
    auto it = std::lower_bound(keys_.begin() + col.first, keys_.begin() + col.last, p.y - tol_,
                               [](const Key& k, double v) { return k.point.y < v; });
    // If the whole column lies below p, this is the column's end, which is the first key of the
    // next column.
    start = static_cast<int>(it - keys_.begin());
  } else {
    const int after = -1 - c;
    start = after < static_cast<int>(columns_.size()) ? columns_[after].first : static_cast<int>(keys_.size());
  }
  return NextLive(start);
}

int PointMap::Nearest(const CQXPoint& p, int from) {
  int best = -1;
  double bestDist = 0.0;
  for (int k = NextLive(from < 0 ? 0 : from); k >= 0; k = NextLive(k + 1)) {
    const double d = keys_[k].point.DistanceTo(p);
    if (best < 0 || d < bestDist) {
      best = k;
      bestDist = d;
    }
  }
  return best;
}

// Entries within the tolerance of e do not count as after it. With north and south leaving the
// key, west gives south, while east, the last direction, wraps round to north. Returns -1 if no
// entry is left.
int PointMap::NextCounterclockwise(int key, const DirectionKey& e) const {
  const Key& k = keys_[key];
  int firstLive = -1;
  for (int i = k.first; i < k.last; ++i) {
    if (entries_[i].removed) continue;
    if (firstLive < 0) firstLive = i;
    if (DirectionBefore(e, entries_[i].key)) return i;
  }
  return firstLive;
}

// The mirror scan from the end: with the same two entries, west gives north. Of equal directions
// it meets the highest line index first, where the counterclockwise scan meets the lowest.
int PointMap::NextClockwise(int key, const DirectionKey& e) const {
  const Key& k = keys_[key];
  int lastLive = -1;
  for (int i = k.last - 1; i >= k.first; --i) {
    if (entries_[i].removed) continue;
    if (lastLive < 0) lastLive = i;
    if (DirectionBefore(entries_[i].key, e)) return i;
  }
  return lastLive;
}

void PointMap::RemoveEntry(int key, int entry) {
  // A second removal of the same entry must not lower left again, or the key would die with
  // entries remaining.
  if (entries_[entry].removed) return;
  entries_[entry].removed = true;
  if (--keys_[key].left == 0) RemoveKey(key);
}

void PointMap::RemoveKey(int key) {
  if (skip_[key] != key) return;
  // The next key may be dead too, or be the end; NextLive resolves that when it follows the link.
  skip_[key] = key + 1;
  keys_[key].left = 0;
  --live_;
}

}  // namespace packwise::detail
