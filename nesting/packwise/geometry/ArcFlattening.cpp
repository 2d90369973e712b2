/*
 * Approximates arcs by straight pieces and joins loose segments into closed polygons. A chain
 * grows by taking the free segment end nearest to its current end, snapping that segment on and
 * swapping it into the next slot, so one vector holds the used segments in front and the free ones
 * behind. A closed chain is oriented before it is flattened, because the side on which an arc is
 * approximated depends on its direction.
 */
#include "nesting/packwise/geometry/ArcFlattening.h"

#include <cmath>

#include "nesting/packwise/geometry/ConvexHull.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

void Flatten(const CQXLineArc& s, double e, CQXPolygon& polygon, bool withEnd, bool outside) {
  if (std::fabs(s.q) < kEqualTol) {
    polygon.push_back(s.GetStart());
    if (withEnd) polygon.push_back(s.GetEnd());
    return;
  }
  const CQXPoint c = s.Centre();
  const double R = c.DistanceTo(s.GetStart());
  // A chord over the angle phi strays from the arc by about R * phi * phi / 8; setting that equal
  // to e gives phi. With R = 50 and e = 0.01 phi is 0.04, and |q| = 0.414 then gives 1.656 / 0.04
  // = 41.4, so 42 pieces.
  const double phi = std::sqrt(8.0 * e / R);
  // A zero or invalid tolerance would ask for infinitely many pieces.
  const double steps = std::floor(4.0 * std::fabs(s.q) / phi) + 1.0;
  int n = steps >= 1.0 && steps <= kMaxArcPieces ? static_cast<int>(steps) : kMaxArcPieces;
  const double a0 = s.StartAngle();
  const double theta = s.Sweep();
  // The tangent pieces below need more than one step: a single step over a half circle would put a
  // zero cosine under Rc.
  if (n < 3 && (!outside || s.q < -kEqualTol)) n = theta > kPi / 2.0 ? 3 : 2;
  const double Rc = R / std::cos(theta / (2.0 * n));
  polygon.push_back(s.GetStart());
  bool inscribed;
  // Inscribed vertices lie on the arc, the others beyond it at radius Rc, where neighbouring
  // tangents meet. With outside or a nonzero type, positive q is inscribed and negative q is not;
  // type 0 without outside swaps the two.
  if (s.q > kEqualTol)
    inscribed = outside || s.type != 0;
  else
    inscribed = !outside && s.type == 0;
  if (inscribed) {
    for (int k = 1; k < n; ++k) {
      const double a = a0 + k * theta / n;
      polygon.emplace_back(c.x + R * std::cos(a), c.y + R * std::sin(a));
    }
  } else {
    for (int k = 0; k < n; ++k) {
      const double a = a0 + (k + 0.5) * theta / n;
      polygon.emplace_back(c.x + Rc * std::cos(a), c.y + Rc * std::sin(a));
    }
  }
  if (withEnd) polygon.push_back(s.GetEnd());
}

// Index and end of the nearest free segment end to P among first .. n-1;
// only a strictly nearer end replaces the candidate, starts before ends.
int NearestEnd(const std::vector<CQXLineArc>& chain, int first, const CQXPoint& P, double& best, bool& atEnd) {
  // The incoming best is the gap limit, so -1 means that no free end lies strictly closer.
  int found = -1;
  for (int i = first; i < static_cast<int>(chain.size()); ++i) {
    const double ds = chain[i].GetStart().DistanceTo(P);
    if (ds < best) {
      best = ds;
      found = i;
      atEnd = false;
    }
    const double de = chain[i].GetEnd().DistanceTo(P);
    if (de < best) {
      best = de;
      found = i;
      atEnd = true;
    }
  }
  return found;
}

// Turns the found segment so that its near end leads, moves that end onto P to close the gap, and
// swaps the segment into slot `to`; the one displaced stays among the free segments.
void Attach(std::vector<CQXLineArc>& chain, int found, bool atEnd, int to, const CQXPoint& P) {
  if (atEnd) chain[found].Reverse();
  chain[found].SetStartKeepEnd(P);
  std::swap(chain[found], chain[to]);
}

}  // namespace

void FlattenArc(const CQXLineArc& segment, double e, CQXPolygon& polygon, bool withEnd) {
  Flatten(segment, e, polygon, withEnd, false);
}

void FlattenArcOutside(const CQXLineArc& segment, double e, CQXPolygon& polygon, bool withEnd) {
  Flatten(segment, e, polygon, withEnd, true);
}

void ArcToLines(const CQXLineArc& segment, double e, std::vector<CQXLine>& lines) {
  if (segment.Length() < kEqualTol && std::fabs(segment.q) < kEqualTol) return;
  CQXPolygon pts;
  FlattenArcOutside(segment, e, pts, true);
  for (size_t i = 0; i + 1 < pts.size(); ++i) lines.emplace_back(pts[i], pts[i + 1]);
}

void SegmentsToPolygon(std::vector<CQXLineArc>& segments, CQXPolygon& polygon, double arcAccuracy) {
  OrientCounterclockwise(segments);
  polygon.clear();
  // End points are left out because the next segment's start supplies the same vertex.
  for (const CQXLineArc& s : segments) FlattenArc(s, arcAccuracy, polygon, false);
  polygon.Normalise();
}

void HullOfSegments(const std::vector<CQXLineArc>& segments, CQXPolygon& polygon, double arcAccuracy) {
  std::vector<CQXLine> lines;
  for (const CQXLineArc& s : segments) ArcToLines(s, arcAccuracy, lines);
  std::vector<CQXPoint> points;
  points.reserve(lines.size() * 2);
  for (const CQXLine& l : lines) {
    points.push_back(l.GetStart());
    points.push_back(l.GetEnd());
  }
  ConvexHull(points, polygon);
}

void ChainOutline(const std::vector<CQXLineArc>& segments, CQXPolygon& polygon, double t, double arcAccuracy) {
  if (segments.empty()) {
    polygon.clear();
    return;
  }
  std::vector<CQXLineArc> chain = segments;
  int current = 0;
  const CQXPoint S = chain[0].GetStart();
  CQXPoint P = chain[0].GetEnd();
  // Every step moves one more segment into the chain, so this ends.
  for (;;) {
    double best = t + kEqualTol;
    bool atEnd = false;
    int found = NearestEnd(chain, current + 1, P, best, atEnd);
    // Closing wins only when the start is strictly nearer than the nearest free end. 0 can signal
    // it because the search begins at current + 1 and never returns segment 0.
    if (S.DistanceTo(P) < best) found = 0;
    if (found < 0) {
      HullOfSegments(segments, polygon, arcAccuracy);
      return;
    }
    if (found == 0) {
      chain.resize(current + 1);
      SegmentsToPolygon(chain, polygon, arcAccuracy);
      return;
    }
    Attach(chain, found, atEnd, current + 1, P);
    ++current;
    P = chain[current].GetEnd();
  }
}

void ChainLoops(const std::vector<CQXLineArc>& segments, std::vector<CQXPolygon>& loops, double t,
                double arcAccuracy) {
  if (segments.empty()) return;
  std::vector<CQXLineArc> chain = segments;
  const int n = static_cast<int>(chain.size());
  const int longest = LongestSegment(chain, 0, n);
  std::swap(chain[0], chain[longest]);
  int loopStart = 0;
  int d = 0;
  CQXPoint S = chain[0].GetStart();
  while (d < n) {
    const CQXPoint P = chain[d].GetEnd();
    // No tolerance is added here, so a gap of exactly t does not join, unlike in ChainOutline.
    double best = t;
    bool atEnd = false;
    int found = NearestEnd(chain, d + 1, P, best, atEnd);
    if (S.DistanceTo(P) < best) found = 0;
    if (found > 0) {
      Attach(chain, found, atEnd, d + 1, P);
      ++d;
      continue;
    }
    if (found == 0) {
      std::vector<CQXLineArc> loop(chain.begin() + loopStart, chain.begin() + d + 1);
      CQXPolygon polygon;
      SegmentsToPolygon(loop, polygon, arcAccuracy);
      if (polygon.size() >= 3) loops.push_back(polygon);
    } else if (loopStart == 0 && d - loopStart > 2) {
      std::vector<CQXLineArc> loop(chain.begin() + loopStart, chain.begin() + d + 1);
      loop.emplace_back(P, S, 0.0, chain[d].type);
      CQXPolygon polygon;
      SegmentsToPolygon(loop, polygon, arcAccuracy);
      // The straight closing piece can cut across the chain; the hull then replaces the crossed
      // outline.
      if (polygon.SelfIntersects()) {
        const std::vector<CQXPoint> points(polygon.begin(), polygon.end());
        ConvexHull(points, polygon);
      }
      if (polygon.size() >= 3) loops.push_back(polygon);
    }
    // Segments of a chain that stayed open are passed over too and are not tried again.
    ++d;
    loopStart = d;
    if (d >= n) break;
    S = chain[d].GetStart();
  }
}

}  // namespace packwise
