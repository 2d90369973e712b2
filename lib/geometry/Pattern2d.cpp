// Pattern2d: deep copies of stored patterns.
#include "lib/geometry/Pattern2d.h"

#include "lib/geometry/LOOP_SEG_STORE.h"
#include "lib/geometry/Loop2d.h"
#include "lib/geometry/MultiLoop2d.h"
#include "lib/geometry/PatRingStore.h"
#include "lib/geometry/PatternInstance2d.h"

std::unique_ptr<Pattern2d> Pattern2d::ClonePattern2d() const {
    if (const auto* loop = dynamic_cast<const Loop2d*>(this)) {
        const StoreHandle head =
            loop->Head() == NoHandle || !GlobalLoopSegStore ? NoHandle : GlobalLoopSegStore->CopyRing(loop->Head());
        return std::make_unique<Loop2d>(head, head == NoHandle ? 0 : loop->Count(), loop->Direction(), loop->Kind());
    }
    if (const auto* inst = dynamic_cast<const PatternInstance2d*>(this)) {
        const StoreHandle placed = GlobalPatRingStore ? GlobalPatRingStore->CopyRecord(inst->PatternHandle()) : NoHandle;
        return std::make_unique<PatternInstance2d>(placed, inst->Frame());
    }
    if (const auto* multi = dynamic_cast<const MultiLoop2d*>(this)) {
        const StoreHandle head =
            multi->Head() == NoHandle || !GlobalPatRingStore ? NoHandle : GlobalPatRingStore->CopyRing(multi->Head());
        return std::make_unique<MultiLoop2d>(head, head == NoHandle ? 0 : multi->Count());
    }
    return nullptr;
}
