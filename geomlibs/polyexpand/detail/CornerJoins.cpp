/*
 * Builds the moved lines so that the first n match the remaining edges by index, with corner joins
 * appended behind them. One pass takes each corner between an edge and its successor, wrapping at
 * the end, and the turn angle there decides between filling a gap and trimming an overlap. Tails
 * cut off on the way go to a separate list, which AssembleOutline tests for crossings.
 */
#include "geomlibs/polyexpand/detail/CornerJoins.h"

#include <algorithm>
#include <cmath>

#include "nesting/packwise/geometry/ArcFlattening.h"
#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/QXPolygon.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace polyexpand::detail {

using packwise::CQXLine;
using packwise::CQXLineArc;
using packwise::CQXPoint;

namespace {

CQXLine Moved(const OffsetSegment& s, double o) {
  CQXLine l(s.GetStart(), s.GetEnd());
  // The outside of a counterclockwise outline is on the right, hence the negated left shift.
  l.ShiftLeft(-o);
  return l;
}

}  // namespace

JoinedLines OffsetEdges(std::vector<OffsetSegment> outline, double accuracy, int32_t lineType) {
  outline.erase(std::remove_if(outline.begin(), outline.end(),
                               [](const OffsetSegment& s) { return s.Length() < 0.0001; }),
                outline.end());
  JoinedLines out;
  const int n = static_cast<int>(outline.size());
  if (n == 0) return out;
  packwise::CQXPolygon W;
  for (const OffsetSegment& s : outline) W.push_back(s.GetEnd());
  std::vector<CQXLine>& L = out.lines;
  for (const OffsetSegment& s : outline) L.push_back(Moved(s, s.offset));

  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    // P is the left turn at the corner: pi / 2 at a square's corner, 3 pi / 2 at a right-angled
    // notch.
    const double P = packwise::NormaliseAngle(W.EdgeAngle(i) - W.InEdgeAngle(i));
    // A turn just below a full circle is a nearly straight run, so it is joined like a convex
    // corner.
    const bool convex = P < packwise::kPi + 1e-9 || P > packwise::kTwoPi - 0.0001;
    if (convex) {
      const double g = L[j].GetStart().DistanceTo(L[i].GetEnd());
      if (g < 0.0001 || std::fabs(P) < 0.0001 || std::fabs(P - packwise::kTwoPi) < 0.0001) {
        L.emplace_back(L[i].GetEnd(), L[j].GetStart());
      } else if (g < accuracy + 0.0001) {
        // A reversal's lines are parallel and have no mitre point: join them.
        const CQXLine from = L[i], to = L[j];
        if (!packwise::TrimToIntersection(L[i], L[j])) L.emplace_back(from.GetEnd(), to.GetStart());
      } else {
        const double oi = outline[i].offset, oj = outline[j].offset;
        std::vector<CQXLine> pieces;
        // With oi = 1, oj = 3 and lineType 1 the product is -2: an arc of radius 1 reaches edge j
        // moved by 1, then a step of length 2 leads out to L[j]. With lineType -1 the step comes
        // first, along the end of edge i, and the arc has radius 3.
        if ((oi - oj) * lineType < 0) {
          const CQXLine M = Moved(outline[j], oi);
          packwise::ArcToLines(CQXLineArc(L[i].GetEnd(), M.GetStart(), -P / 4.0, 1), accuracy, pieces);
          pieces.emplace_back(M.GetStart(), L[j].GetStart());
        } else {
          const CQXLine M = Moved(outline[i], oj);
          packwise::ArcToLines(CQXLineArc(M.GetEnd(), L[j].GetStart(), -P / 4.0, 1), accuracy, pieces);
          pieces.emplace_back(L[i].GetEnd(), M.GetEnd());
        }
        L.insert(L.end(), pieces.begin(), pieces.end());
      }
      continue;
    }
    if (packwise::SegmentsIntersect(L[i], L[j])) {
      packwise::TrimToIntersection(L[i], L[j]);
      continue;
    }
    double ti = 0.0, tj = 0.0;
    if (packwise::IntersectionParameters(L[i], L[j], ti, tj)) {
      if (tj > -1e-9 && tj < 1.000000001) {
        // L[i] is redrawn to end on L[j], which keeps its full length.
        L[i] = CQXLine(L[i].GetStart(), L[j].PointAt(tj));
        continue;
      }
      if (ti > -1e-9 && ti < 1.000000001) {
        const CQXPoint X = L[i].PointAt(ti);
        // The tail has to be saved before L[i] is shortened on the next line.
        out.side.push_back({CQXLine(X, L[i].GetEnd()), i, j});
        L[i] = CQXLine(L[i].GetStart(), X);
        L[j] = CQXLine(X, L[j].GetEnd());
        continue;
      }
    }
    // Neither line reaches the other, so the chain stays connected by a detour through the
    // original corner.
    L.emplace_back(L[i].GetEnd(), W[i]);
    L.emplace_back(W[i], L[j].GetStart());
  }
  return out;
}

}  // namespace polyexpand::detail
