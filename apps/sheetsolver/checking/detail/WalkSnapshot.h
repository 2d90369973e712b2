// The state of the vertex walk as it stood before the vertex being
// analysed: what a run stopped at that vertex must start from again after
// the part was saved and loaded, so that the resumed analysis meets the
// vertex exactly as the uninterrupted run did.
#pragma once

#include <cstdint>

#include "apps/sheetsolver/checking/CheckTableEngine.h"
#include "apps/sheetsolver/model/EntityRef.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

namespace partcheck {

// A bend candidate: its frame (when it has one), search distance and the
// element or figure recognised as the bend.
struct BendState {
    int hasFrame = 0;
    double distance = 0.0;
    Point3d origin;
    Vector3d axis{0, 0, 1}, side{1, 0, 0};
    EntityRef found;
};

// A plane: its frame (when it has one) and side reference.
struct PlaneState {
    int hasFrame = 0;
    Point3d origin;
    Vector3d normal{0, 0, 1}, axis{1, 0, 0};
    EntityRef side;
};

struct WalkSnapshot {
    bool valid = false;
    int stage = 0, side = 0, baseCode = 0, stepFlag = 0, restartFlag = 0;
    std::int32_t flange = 0, figure = 0, bendFlange = 0, bendFigure = 0, pending = 0;
    double bendRadius = 0.0;
    EntityRef members[9];
    std::int32_t lastEnd[2] = {0, 0};
    Point3d basePoints[2], edgeEnds[2], faceStart;
    int visitedCount = 0;
    std::int32_t visited[10] = {};
    BendState bend, engineBend;
    PlaneState plane, enginePlane;
    CheckTableEngine::Registers registers{};
};

}  // namespace partcheck
