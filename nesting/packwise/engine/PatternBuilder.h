// Array patterns of one part: for each candidate angle the pitches of a
// plain array of the part and, when the half-turned angle is a candidate
// too, of an array of head-to-tail pairs. Pitches come from the part's
// no-fit polygon with itself: a copy may sit anywhere outside its interior.
#pragma once

#include <map>
#include <set>

#include "nesting/packwise/engine/ArrayPatterns.h"
#include "nesting/packwise/geometry/QXGoodObjList.h"
#include "nesting/packwise/geometry/QXPolygon.h"

namespace packwise {

using AngleBoxes = std::map<double, CQXRectangle>;

void BuildPatterns(const CQXPolygon& A, const std::set<double>& angles, const AngleBoxes& boxes,
                   CQXGoodObjList<CQXBaseGrid>& singles, CQXGoodObjList<CQXBaseGrid>& pairs, double gap);
void BuildCommonPunchPatterns(const CQXPolygon& A, const CQXPolygon& B, const std::set<double>& angles,
                              const AngleBoxes& boxes, CQXGoodObjList<CQXBaseGrid>& singles,
                              CQXGoodObjList<CQXBaseGrid>& pairs, double gap, bool hasToolHits);

// R: a no-fit polygon of a part with itself (it contains the origin).
void SinglePitches(const CQXPolygon& R, CQXGoodObjList<CDoublePair>& list);
// R: the pair polygon at the pattern angle, o: the turned pair offset.
void PairPitches(const CQXPolygon& R, const CQXPoint& o, CQXGoodObjList<CDoublePair>& list);
// The offset of Q (the half-turned P) that packs the pair best among the
// touching positions N; offset keeps its value when N is empty.
void PairOffset(const CQXPolygon& P, const CQXPolygon& Q, const CQXPolygon& N, double e, CQXPoint& offset);

}  // namespace packwise
