#include "nesting/packwise/engine/BoundaryTracer.h"

#include <algorithm>
#include <cmath>

namespace packwise {

namespace {

constexpr double kTol = 0.0001;
constexpr double kVertical = 999999999.9;

bool Same(double ax, double ay, double bx, double by) { return std::fabs(ax - bx) <= kTol && std::fabs(ay - by) <= kTol; }
bool Same(const CQXTraceEvent& a, const CQXTraceEvent& b) { return Same(a.x, a.y, b.x, b.y); }
bool Same(const CQXTraceEvent& a, const CQXPoint& b) { return Same(a.x, a.y, b.x, b.y); }
// p comes before q in the point order.
bool Before(double px, double py, double qx, double qy) {
  if (px < qx - kTol) return true;
  return std::fabs(px - qx) <= kTol && py < qy - kTol;
}
// Point-order comparison: -1, 0 or 1.
int Order(double px, double py, double qx, double qy) {
  if (Same(px, py, qx, qy)) return 0;
  return Before(px, py, qx, qy) ? -1 : 1;
}

CQXTraceEvent Event(const CQXPoint& p, int vertex) {
  CQXTraceEvent e;
  e.x = p.x;
  e.y = p.y;
  e.vertex = vertex;
  return e;
}

double Slope(const CQXTraceEdge& p) {
  const double dx = p.hi.x - p.lo.x;
  return std::fabs(dx) <= kTol ? kVertical : (p.hi.y - p.lo.y) / dx;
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

void CQXTraceLine::BuildPieces(const CQXPolygon& R, const CQXPolygon& outline) {
  const CQXPolygon O = Clockwise(outline);
  const int a = R.Count(), b = O.Count();
  vertices.clear();
  for (int i = 0; i < a; ++i) vertices.push_back(Event(R[i], i));
  for (int j = 0; j < b; ++j) vertices.push_back(Event(O[j], a + j));
  lowerOf.assign(a + b, {});
  upperOf.assign(a + b, {});
  auto add = [&](int number, int polygon, int s, int e, int succ) {
    CQXTraceEdge p;
    p.number = number;
    p.polygon = polygon;
    p.start = vertices[s];
    p.end = vertices[e];
    p.successor = succ;
    SetEnds(p);
    pieces.push_back(p);
    lowerOf[p.lo.vertex].push_back(number);
    upperOf[p.hi.vertex].push_back(number);
  };
  for (int i = 0; i < a; ++i) add(i, 0, i, (i + 1) % a, (i + 1) % a);
  for (int j = 0; j < b; ++j) add(a + j, 1, a + j, a + (j + 1) % b, a + (j + 1) % b);
}

int CQXTraceLine::Compare(int ei, int fi, double x) const {
  const CQXTraceEdge &e = pieces[ei], &f = pieces[fi];
  if (x < e.lo.x - kTol || x > e.hi.x + kTol || x < f.lo.x - kTol || x > f.hi.x + kTol) return 0;
  const double se = Slope(e), sf = Slope(f);
  auto yAt = [&](const CQXTraceEdge& p, double s) { return s == kVertical ? p.hi.y : p.lo.y + s * (x - p.lo.x); };
  const int o = Order(x, yAt(e, se), x, yAt(f, sf));
  if (o != 0 || se == kVertical || sf == kVertical) return o;
  if (std::fabs(se - sf) <= 1e-9) return 0;
  return se < sf ? -1 : 1;
}

void CQXTraceLine::Insert(int e) {
  if (active.empty()) {
    active.push_back(e);
    return;
  }
  double lo = pieces[e].lo.x, hi = pieces[e].hi.x;
  for (int k : active) {
    lo = std::max(lo, pieces[k].lo.x);
    hi = std::min(hi, pieces[k].hi.x);
  }
  const double x = (lo + hi) / 2;
  if (Compare(e, active.front(), x) > 0) {
    active.insert(active.begin(), e);
    return;
  }
  if (active.size() == 1 || Compare(e, active.back(), x) <= 0) {
    active.push_back(e);
    return;
  }
  for (size_t k = 0; k + 1 < active.size(); ++k) {
    if (Compare(e, active[k], x) <= 0 && Compare(e, active[k + 1], x) > 0) {
      active.insert(active.begin() + k + 1, e);
      return;
    }
  }
  active.push_back(e);
}

int CQXTraceLine::Neighbour(int e, bool above) const {
  auto it = std::find(active.begin(), active.end(), e);
  if (it == active.end()) return -1;
  const int poly = pieces[e].polygon;
  if (above) {
    while (it != active.begin()) {
      --it;
      if (pieces[*it].polygon != poly) return *it;
    }
    return -1;
  }
  for (++it; it != active.end(); ++it)
    if (pieces[*it].polygon != poly) return *it;
  return -1;
}

std::vector<CQXPoint> CQXTraceLine::Intersect(int ei, int fi) const {
  const CQXTraceEdge &e = pieces[ei], &f = pieces[fi];
  const double d1x = e.end.x - e.start.x, d1y = e.end.y - e.start.y;
  const double d2x = f.end.x - f.start.x, d2y = f.end.y - f.start.y;
  const double wx = e.start.x - f.start.x, wy = e.start.y - f.start.y;
  const double cross = d1x * d2y - d1y * d2x;
  std::vector<CQXPoint> out;
  if (std::fabs(cross) > kTol) {
    const double s = (d2x * wy - d2y * wx) / cross;   // on e
    const double t = (d1x * wy - d1y * wx) / cross;   // on f
    if (s >= -kTol && s <= 1 + kTol && t >= -kTol && t <= 1 + kTol) out.emplace_back(e.start.x + s * d1x, e.start.y + s * d1y);
    return out;
  }
  // Parallel: only collinear pieces meet, along the overlap of their ranges.
  if (std::fabs(wx * d1y - wy * d1x) > kTol || std::fabs(wx * d2y - wy * d2x) > kTol) return out;
  const double len2 = d1x * d1x + d1y * d1y;
  if (!(len2 > 0)) return out;
  auto param = [&](double px, double py) { return ((px - e.start.x) * d1x + (py - e.start.y) * d1y) / len2; };
  double t0 = param(f.start.x, f.start.y), t1 = param(f.end.x, f.end.y);
  if (t0 > t1) std::swap(t0, t1);
  t0 = std::max(t0, 0.0);
  t1 = std::min(t1, 1.0);
  if (t0 > t1 + kTol / std::sqrt(len2)) return out;
  const CQXPoint A(e.start.x + t0 * d1x, e.start.y + t0 * d1y), B(e.start.x + t1 * d1x, e.start.y + t1 * d1y);
  out.push_back(A);
  if (!Same(A.x, A.y, B.x, B.y)) out.push_back(B);
  return out;
}

void CQXTraceLine::MarkContact(int vertex) {
  vertices[vertex].contact = 1;
  for (const auto* list : {&lowerOf[vertex], &upperOf[vertex]}) {
    for (int k : *list) {
      if (pieces[k].start.vertex == vertex) pieces[k].start.contact = 1;
      if (pieces[k].end.vertex == vertex) pieces[k].end.contact = 1;
    }
  }
}

int CQXTraceLine::Split(int ei, const CQXPoint& X, int vertex) {
  CQXTraceEdge old = pieces[ei];
  CQXTraceEdge second = old;
  second.number = static_cast<int>(pieces.size());
  second.start = vertices[vertex];
  second.visited = false;
  CQXTraceEdge& first = pieces[ei];
  first.end = vertices[vertex];
  first.successor = second.number;
  first.switchSuccessor = -1;
  SetEnds(first);
  SetEnds(second);
  // Vertex lists: the old ends keep whichever part now holds them.
  for (auto* list : {&lowerOf[old.lo.vertex], &upperOf[old.hi.vertex]}) list->erase(std::remove(list->begin(), list->end(), ei), list->end());
  pieces.push_back(second);
  for (int k : {ei, second.number}) {
    lowerOf[pieces[k].lo.vertex].push_back(k);
    upperOf[pieces[k].hi.vertex].push_back(k);
  }
  // The active part is the one holding the old lower end; the other enters
  // when the sweep reaches X.
  auto it = std::find(active.begin(), active.end(), ei);
  if (it != active.end() && pieces[second.number].lo.vertex == old.lo.vertex) *it = second.number;
  (void)X;
  return second.number;
}

void CQXTraceLine::Contact(int ei, int fi, const CQXPoint& X, CQXEventPoint& events) {
  // The vertex at X: an end of either piece, or a new one.
  int vertex = -1;
  for (int k : {ei, fi})
    for (const CQXTraceEvent* v : {&pieces[k].start, &pieces[k].end})
      if (vertex < 0 && Same(*v, X)) vertex = v->vertex;
  const bool endE = Same(pieces[ei].start, X) || Same(pieces[ei].end, X);
  const bool endF = Same(pieces[fi].start, X) || Same(pieces[fi].end, X);
  if (vertex < 0) return;  // the contact filter keeps only ends
  if (Same(pieces[ei].lo, pieces[fi].lo) && Same(pieces[ei].hi, pieces[fi].hi)) {
    pieces[ei].coincident = pieces[fi].coincident = true;
    MarkContact(vertex);
    return;
  }
  // Split whichever piece has X strictly inside, at a new vertex.
  std::vector<int> leaving, arriving;  // pieces leaving / arriving at X, per polygon
  auto split = [&](int k) {
    CQXTraceEvent v = Event(X, static_cast<int>(vertices.size()));
    v.contact = 1;
    vertices.push_back(v);
    lowerOf.emplace_back();
    upperOf.emplace_back();
    const int second = Split(k, X, v.vertex);
    events.Add(v);
    events.Sort();
    return second;
  };
  int eOut = -1, eIn = -1, fOut = -1, fIn = -1;
  if (!endE) {
    eOut = split(ei);
    eIn = ei;
  } else {
    if (Same(pieces[ei].start, X)) eOut = ei;
    if (Same(pieces[ei].end, X)) eIn = ei;
  }
  if (!endF) {
    fOut = split(fi);
    fIn = fi;
  } else {
    if (Same(pieces[fi].start, X)) fOut = fi;
    if (Same(pieces[fi].end, X)) fIn = fi;
  }
  for (int k : {eIn, eOut, fIn, fOut}) {
    if (k < 0) continue;
    if (pieces[k].start.vertex >= 0 && Same(pieces[k].start, X)) MarkContact(pieces[k].start.vertex);
    if (pieces[k].end.vertex >= 0 && Same(pieces[k].end, X)) MarkContact(pieces[k].end.vertex);
  }
  // Link: a walk arriving at X on one polygon goes on along the other.
  if (eIn >= 0) pieces[eIn].switchSuccessor = fOut >= 0 ? fOut : (fIn >= 0 ? pieces[fIn].successor : -1);
  if (fIn >= 0) pieces[fIn].switchSuccessor = eOut >= 0 ? eOut : (eIn >= 0 ? pieces[eIn].successor : -1);
}

void CQXTraceLine::Test(int e, CQXEventPoint& events) {
  for (bool above : {true, false}) {
    const int f = Neighbour(e, above);
    if (f < 0) continue;
    for (const CQXPoint& X : Intersect(e, f)) {
      // Between both pieces' ends and equal to an end of one of them.
      auto within = [&](const CQXTraceEdge& p) {
        return Order(p.lo.x, p.lo.y, X.x, X.y) <= 0 && Order(X.x, X.y, p.hi.x, p.hi.y) <= 0;
      };
      auto isEnd = [&](const CQXTraceEdge& p) { return Same(p.lo, X) || Same(p.hi, X); };
      if (!within(pieces[e]) || !within(pieces[f])) continue;
      if (!isEnd(pieces[e]) && !isEnd(pieces[f])) continue;
      Contact(e, f, X, events);
    }
  }
}

void CQXTraceLine::Sweep(CQXEventPoint& events) {
  minX_ = events.minX;
  maxX_ = events.maxX;
  minY_ = events.minY;
  maxY_ = events.maxY;
  CQXTraceEvent v;
  // Every event is popped once; splits add one event per new vertex, and a
  // point splits a piece only strictly inside it, so this ends.
  while (events.Pop(v)) {
    std::vector<int> collected = lowerOf[v.vertex];
    CQXTraceEvent next;
    if (events.Peek(next) && next.vertex != v.vertex && Same(next, v))
      collected.insert(collected.end(), lowerOf[next.vertex].begin(), lowerOf[next.vertex].end());
    for (int p : collected) {
      const CQXTraceEdge& e = pieces[p];
      if (e.hi.x < minX_ - kTol || e.lo.x > maxX_ + kTol || std::max(e.lo.y, e.hi.y) < minY_ - kTol ||
          std::min(e.lo.y, e.hi.y) > maxY_ + kTol)
        continue;
      if (std::find(active.begin(), active.end(), p) != active.end()) continue;
      Insert(p);
      Test(p, events);
    }
    const std::vector<int> ending = upperOf[v.vertex];
    for (int p : ending) {
      auto it = std::find(active.begin(), active.end(), p);
      if (it == active.end()) continue;
      Test(p, events);
      it = std::find(active.begin(), active.end(), p);
      if (it != active.end()) active.erase(it);
    }
  }
}

void CQXTraceLine::Walk(std::vector<CQXRegion>& out) {
  const int n = static_cast<int>(pieces.size());
  for (int s = 0; s < n; ++s) {
    if (pieces[s].visited || pieces[s].coincident) continue;
    CQXRegion loop;
    int c = s;
    // Each step visits one more piece, so the loop ends.
    for (;;) {
      CQXTraceEdge& p = pieces[c];
      p.visited = true;
      loop.outer.emplace_back(p.start.x, p.start.y);
      int next = -1;
      bool viaSwitch = false;
      if (p.end.contact) {
        if (p.switchSuccessor < 0 || p.switchSuccessor >= n) {
          errors.push_back("piece " + std::to_string(c) + ": no piece to switch to");
          break;
        }
        if (!pieces[p.switchSuccessor].coincident) {
          next = p.switchSuccessor;
          viaSwitch = true;
        }
      }
      if (!viaSwitch) {
        if (p.successor < 0 || p.successor >= n) {
          errors.push_back("piece " + std::to_string(c) + ": no successor");
          break;
        }
        next = pieces[p.successor].coincident ? c : p.successor;
      }
      if (pieces[next].visited) break;
      c = next;
    }
    if (!loop.outer.empty()) out.push_back(loop);
  }
}

void CQXTraceLine::Trace(const CQXPolygon& region, const CQXPolygon& outline, std::vector<CQXRegion>& out) {
  out.clear();
  active.clear();
  pieces.clear();
  errors.clear();
  if (region.Count() < 3 || outline.Count() < 3) return;
  CQXEventPoint events;
  events.Build(region, outline);
  BuildPieces(region, outline);
  Sweep(events);
  Walk(out);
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
  regions.erase(regions.begin() + c);
  for (const CQXPolygon& p : pieces)
    if (p.Area() > 0.0001) regions.push_back(p);
  return 0;
}

}  // namespace packwise
