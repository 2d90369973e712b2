// The contacts of two polygons found without the plane sweep: the edges of
// one are put into buckets over y, each edge of the other looks up the
// edges of its buckets, and every pair whose boxes meet within 0.0001 goes
// to the relation sweep's own judges (TestEdgePair; vertices within the
// loose point tolerance to TestVertexMeeting, as the sweep's coincident
// events do). The sweep judges only the pairs whose edges it holds at one
// time, a subset of these; the first overlap ends the search.
//
// Containment is not decided here: the caller applies its rules to the
// result (see TestPolygonRelation).
#pragma once

#include "nesting/tessala/engine/Records.h"

namespace tsl::geo_detail {

struct DirectContacts {
    int outcome = 0;            // 1 an overlap, 2 a touch, 0 no contact
    double signedArea2[2] = {};  // of a and b (PolygonSignedArea2)
    // A corner of b lies over two units outside a's box, so a does not hold
    // every corner of b (ContainsAllVertices(a, b) is 0); and the other way.
    bool bOutsideA = false, aOutsideB = false;
};

// a is the first operand, b the second (the judges are not symmetric).
DirectContacts FindContactsDirect(NestPolygon* a, NestPolygon* b);

}  // namespace tsl::geo_detail
