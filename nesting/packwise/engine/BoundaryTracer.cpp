#include "nesting/packwise/engine/BoundaryTracer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

namespace packwise {

namespace {

constexpr double kTol = 0.0001;

bool Same(double ax, double ay, double bx, double by) { return std::fabs(ax - bx) <= kTol && std::fabs(ay - by) <= kTol; }
// p comes before q in the point order.
bool Before(double px, double py, double qx, double qy) {
  if (px < qx - kTol) return true;
  return std::fabs(px - qx) <= kTol && py < qy - kTol;
}
CQXTraceEvent Event(const CQXPoint& p, int vertex) {
  CQXTraceEvent e;
  e.x = p.x;
  e.y = p.y;
  e.vertex = vertex;
  return e;
}

CQXPolygon Clockwise(const CQXPolygon& o) {
  CQXPolygon c = o;
  if (c.Area() > 0) c.Reverse();
  return c;
}

}  // namespace

void CQXEventPoint::Build(const CQXPolygon& R, const CQXPolygon& outline) {
  const CQXPolygon O = Clockwise(outline);
  const int a = R.Count(), b = O.Count();
  for (int j = 0; j < b; ++j) {
    Add(Event(O[j], a + j));
    for (const CQXPoint& p : {O[j], O.GetPoint(j + 1)}) {
      maxX = std::max(maxX, p.x);
      minX = std::min(minX, p.x);
      maxY = std::max(maxY, p.y);
      minY = std::min(minY, p.y);
    }
  }
  for (int i = 0; i < a; ++i) {
    const CQXPoint& p = R[i];
    const CQXPoint& q = R.GetPoint(i + 1);
    if (std::max(p.x, q.x) < minX - kTol || std::min(p.x, q.x) > maxX + kTol) continue;
    if (std::max(p.y, q.y) < minY - kTol || std::min(p.y, q.y) > maxY + kTol) continue;
    Add(Event(p, i));
    Add(Event(q, (i + 1) % a));
  }
  Sort();
  Unique();
}

bool CQXEventPoint::Pop(CQXTraceEvent& e) {
  if (events.empty()) return false;
  e = events.front();
  events.erase(events.begin());
  return true;
}

bool CQXEventPoint::Peek(CQXTraceEvent& e) const {
  if (events.empty()) return false;
  e = events.front();
  return true;
}

void CQXEventPoint::Sort() {
  // Exact x, then y: a strict order that keeps points equal within the
  // tolerance next to each other (the tolerant order is no strict order).
  std::stable_sort(events.begin(), events.end(), [](const CQXTraceEvent& p, const CQXTraceEvent& q) {
    if (p.x != q.x) return p.x < q.x;
    return p.y < q.y;
  });
}

void CQXEventPoint::Unique() {
  std::vector<CQXTraceEvent> kept;
  for (const CQXTraceEvent& e : events)
    if (kept.empty() || kept.back().vertex != e.vertex) kept.push_back(e);
  events.swap(kept);
}

void CQXTraceLine::SetEnds(CQXTraceEdge& p) {
  if (Before(p.end.x, p.end.y, p.start.x, p.start.y)) {
    p.lo = p.end;
    p.hi = p.start;
  } else {
    p.lo = p.start;
    p.hi = p.end;
  }
}

namespace {

// The noded boundary of both polygons: points merged within the tolerance,
// every edge split at each point of the other polygon that lies on it and
// at proper crossings, as directed segments between point numbers.
struct Noded {
  std::vector<CQXPoint> points;
  struct Segment {
    int from = 0, to = 0, polygon = 0;
  };
  std::vector<Segment> segments;
  bool contact = false;  // the two polygons share a point or cross

  // The first point equal to p within the tolerance, or p as a new one.
  // Cells of the tolerance's size: equal points lie in neighbouring cells.
  int Key(const CQXPoint& p) {
    const long long cx = Cell(p.x), cy = Cell(p.y);
    int found = -1;
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy) {
        auto it = cells.find(CellKey(cx + dx, cy + dy));
        if (it == cells.end()) continue;
        for (int i : it->second)
          if ((found < 0 || i < found) && Same(points[i].x, points[i].y, p.x, p.y)) found = i;
      }
    if (found >= 0) return found;
    points.push_back(p);
    const int k = static_cast<int>(points.size()) - 1;
    cells[CellKey(cx, cy)].push_back(k);
    return k;
  }

 private:
  static long long Cell(double v) { return static_cast<long long>(std::floor(v / kTol)); }
  static long long CellKey(long long x, long long y) { return x * 1000003LL ^ y; }
  std::unordered_map<long long, std::vector<int>> cells;
};

double DistanceToSegment(const CQXPoint& p, const CQXPoint& a, const CQXPoint& b, double& t) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  const double u = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy));
}

// Splits and joins both polygons' edges into one set of directed segments.
Noded Node(const CQXPolygon& R, const CQXPolygon& O, const CQXEventPoint& box) {
  Noded n;
  std::vector<int> rk, ok;
  for (const CQXPoint& p : R) rk.push_back(n.Key(p));
  const int regionPoints = static_cast<int>(n.points.size());
  for (const CQXPoint& p : O) {
    const int k = n.Key(p);
    if (k < regionPoints) n.contact = true;
    ok.push_back(k);
  }
  const int a = R.Count(), b = O.Count();
  // Split points per edge: (edge parameter, point number).
  std::vector<std::vector<std::pair<double, int>>> rs(a), os(b);
  auto near = [&](int e, const CQXPolygon& P, const std::vector<int>& keys, int point) {
    const int i = keys[e], j = keys[(e + 1) % P.Count()];
    if (point == i || point == j) return -1.0;
    double t = 0;
    const double d = DistanceToSegment(n.points[point], n.points[i], n.points[j], t);
    return d <= kTol && t > 0 && t < 1 ? t : -1.0;
  };
  auto inBox = [&](const CQXPoint& p, const CQXPoint& q) {
    return std::max(p.x, q.x) >= box.minX - kTol && std::min(p.x, q.x) <= box.maxX + kTol &&
           std::max(p.y, q.y) >= box.minY - kTol && std::min(p.y, q.y) <= box.maxY + kTol;
  };
  for (int e = 0; e < a; ++e) {
    // Copies: new crossing points grow the point list.
    const CQXPoint p = n.points[rk[e]], q = n.points[rk[(e + 1) % a]];
    if (!inBox(p, q)) continue;
    for (int f = 0; f < b; ++f) {
      const int of = ok[f], og = ok[(f + 1) % b];
      // A point of either polygon on an edge of the other.
      const double te = near(e, R, rk, of);
      if (te >= 0) rs[e].emplace_back(te, of), n.contact = true;
      const double tf = near(f, O, ok, rk[e]);
      if (tf >= 0) os[f].emplace_back(tf, rk[e]), n.contact = true;
      // A proper crossing of the two edges.
      const CQXPoint u = n.points[of], v = n.points[og];
      const double d1x = q.x - p.x, d1y = q.y - p.y, d2x = v.x - u.x, d2y = v.y - u.y;
      const double cross = d1x * d2y - d1y * d2x;
      if (cross == 0.0) continue;
      const double wx = u.x - p.x, wy = u.y - p.y;
      const double s1 = (wx * d2y - wy * d2x) / cross, s2 = (wx * d1y - wy * d1x) / cross;
      if (!(s1 > 0 && s1 < 1 && s2 > 0 && s2 < 1)) continue;
      const CQXPoint X(p.x + s1 * d1x, p.y + s1 * d1y);
      double t = 0;
      auto onEnd = [&](const CQXPoint& m) { return Same(m.x, m.y, X.x, X.y); };
      if (onEnd(p) || onEnd(q) || onEnd(u) || onEnd(v)) continue;  // a touch, found above
      if (DistanceToSegment(u, p, q, t) <= kTol || DistanceToSegment(v, p, q, t) <= kTol ||
          DistanceToSegment(p, u, v, t) <= kTol || DistanceToSegment(q, u, v, t) <= kTol)
        continue;  // nearly collinear: the end points on the other edge split it
      const int k = n.Key(X);
      rs[e].emplace_back(s1, k);
      os[f].emplace_back(s2, k);
      n.contact = true;
    }
  }
  auto emit = [&](const std::vector<int>& keys, std::vector<std::vector<std::pair<double, int>>>& splits, int poly) {
    const int m = static_cast<int>(keys.size());
    for (int e = 0; e < m; ++e) {
      std::vector<std::pair<double, int>>& list = splits[e];
      std::sort(list.begin(), list.end());
      int from = keys[e];
      list.emplace_back(1.0, keys[(e + 1) % m]);
      for (const auto& [t, k] : list) {
        if (k != from) n.segments.push_back({from, k, poly});
        from = k;
      }
    }
  };
  emit(rk, rs, 0);
  emit(ok, os, 1);
  return n;
}

CQXPoint Middle(const Noded& n, const Noded::Segment& s) {
  const CQXPoint &p = n.points[s.from], &q = n.points[s.to];
  return CQXPoint((p.x + q.x) / 2, (p.y + q.y) / 2);
}

}  // namespace

void CQXTraceLine::Trace(const CQXPolygon& region, const CQXPolygon& outline, std::vector<CQXRegion>& out) {
  out.clear();
  pieces.clear();
  errors.clear();
  if (region.Count() < 3 || outline.Count() < 3) return;
  CQXEventPoint events;
  events.Build(region, outline);
  const CQXPolygon O = Clockwise(outline);
  Noded n = Node(region, O, events);
  if (!n.contact) {
    // Nothing shared: the region as it stands and the outline turned.
    out.push_back({region, {}});
    out.push_back({O, {}});
    return;
  }
  // Which segments bound the region with the outline cut away. A region
  // segment and an outline segment between the same points cancel when
  // they run opposite ways (the outline lies against the region there);
  // running the same way the outline lies outside, and the region's stays.
  const int m = static_cast<int>(n.segments.size());
  std::vector<bool> keep(m, false);
  // The directed segments of each polygon between two points.
  std::set<std::pair<int, int>> ofPolygon[2];
  for (const Noded::Segment& s : n.segments) ofPolygon[s.polygon].insert({s.from, s.to});
  for (int i = 0; i < m; ++i) {
    const Noded::Segment& s = n.segments[i];
    const std::set<std::pair<int, int>>& other = ofPolygon[1 - s.polygon];
    const bool opposite = other.count({s.to, s.from}) > 0, same = other.count({s.from, s.to}) > 0;
    if (opposite) continue;
    if (s.polygon == 0)
      keep[i] = O.Contains(Middle(n, s)) != 2;
    else
      keep[i] = !same && region.Contains(Middle(n, s)) == 2;
  }
  // Walk the kept segments into loops, at every point taking the segment
  // met first turning clockwise from the way back: the loop keeps the cut
  // region on its left and parts where pieces only touch.
  std::vector<std::vector<int>> leaving(n.points.size());
  for (int i = 0; i < m; ++i)
    if (keep[i]) leaving[n.segments[i].from].push_back(i);
  std::vector<bool> used(m, false);
  for (int s = 0; s < m; ++s) {
    if (!keep[s] || used[s]) continue;
    CQXRegion loop;
    int c = s;
    // Each step uses one more segment, so the walk ends.
    for (;;) {
      used[c] = true;
      const Noded::Segment& seg = n.segments[c];
      loop.outer.push_back(n.points[seg.from]);
      const CQXPoint& v = n.points[seg.to];
      const CQXPoint& back = n.points[seg.from];
      const double rx = back.x - v.x, ry = back.y - v.y;
      int next = -1;
      double best = 0;
      for (int k : leaving[seg.to]) {
        const CQXPoint& w = n.points[n.segments[k].to];
        const double ox = w.x - v.x, oy = w.y - v.y;
        double cw = -std::atan2(rx * oy - ry * ox, rx * ox + ry * oy);
        if (cw <= 0) cw += 2 * 3.141592653589793;
        if (next < 0 || cw < best) {
          next = k;
          best = cw;
        }
      }
      if (next == s) break;
      if (next < 0 || used[next]) {
        errors.push_back("segment " + std::to_string(c) + ": no segment goes on");
        break;
      }
      c = next;
    }
    if (loop.outer.Count() >= 3) out.push_back(loop);
  }
  for (int i = 0; i < m; ++i) {
    if (!keep[i]) continue;
    CQXTraceEdge e;
    e.number = static_cast<int>(pieces.size());
    e.polygon = n.segments[i].polygon;
    e.start = Event(n.points[n.segments[i].from], n.segments[i].from);
    e.end = Event(n.points[n.segments[i].to], n.segments[i].to);
    e.visited = used[i];
    SetEnds(e);
    pieces.push_back(e);
  }
}

void RegionMinus(const CQXPolygon& region, const CQXPolygon& outline, std::vector<CQXPolygon>& pieces) {
  if (region.Count() < 3) return;
  CQXTraceLine tracer;
  std::vector<CQXRegion> loops;
  tracer.Trace(region, outline, loops);
  for (const CQXRegion& r : loops) pieces.push_back(r.outer);
}

signed char SubtractFromRegions(std::vector<CQXPolygon>& regions, const CQXPolygon& outline) {
  if (outline.empty()) return -2;
  std::vector<int> candidates;
  for (int i = 0; i < static_cast<int>(regions.size()); ++i)
    if (regions[i].Contains(outline[0]) != 0) candidates.push_back(i);
  for (int i = 1; i < outline.Count() && candidates.size() > 1; ++i)
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](int c) { return regions[c].Contains(outline[i]) == 0; }),
                     candidates.end());
  if (candidates.size() != 1) return -2;
  const int c = candidates[0];
  std::vector<CQXPolygon> pieces;
  RegionMinus(regions[c], outline, pieces);
  if (pieces.size() == 2 && pieces[0].Count() > 2 && pieces[1].Count() > 2 &&
      (pieces[0].IsSameCyclic(regions[c]) || pieces[1].IsSameCyclic(regions[c])))
    return -1;
  if (pieces.empty()) return -2;
  // A cut never leaves more than the region less the outline; pieces that
  // do would count copies as free space.
  double sum = 0.0;
  for (const CQXPolygon& p : pieces)
    if (p.Area() > 0.0001) sum += p.Area();
  const double expected = regions[c].Area() - std::fabs(outline.Area());
  if (sum > expected + 1e-9 * std::fabs(regions[c].Area()) + 1e-6) return -2;
  regions.erase(regions.begin() + c);
  for (const CQXPolygon& p : pieces)
    if (p.Area() > 0.0001) regions.push_back(p);
  return 0;
}

}  // namespace packwise
