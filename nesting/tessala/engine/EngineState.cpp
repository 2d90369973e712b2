// The engine state singleton and its reset (see EngineState.h).
#include "nesting/tessala/engine/EngineState.h"

#include <cstring>

#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/geometry/GeometryState.h"

namespace tsl {

EngineState::EngineState() {
    for (TimingEntry& t : timing) {
        std::memset(t.minutes, ' ', sizeof t.minutes - 1);
        t.minutes[sizeof t.minutes - 1] = '\0';
        std::memset(t.seconds, ' ', sizeof t.seconds - 1);
        t.seconds[sizeof t.seconds - 1] = '\0';
    }
}

EngineState& Engine() {
    static EngineState state;
    return state;
}

double& ClampSideBorder(NestParameters& p) {
    switch (p.startCorner) {
        case 2: return p.borderRight;
        case 3: return p.borderTop;
        case 4: return p.borderLeft;
        default: return p.borderBottom;
    }
}

void ResetEngine() {
    Engine() = EngineState{};
    // The tuning values of quill.sys and quill.tol are engine values too: a
    // job sees the defaults for whatever its own files leave out.
    ResetGeometryState();
}

void SetEngineDefaults() { EmptyPoolFreeLists(); }

}  // namespace tsl
