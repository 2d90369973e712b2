// PatternInstance2d: a placed pattern record and its measurement.
#include "lib/geometry/PatternInstance2d.h"

#include "lib/geometry/PatRingStore.h"
#include "platform/core/Assert.h"

namespace {

PatRingStore& Store() {
    PLAT_ASSERT_MSG(GlobalPatRingStore, "the pattern store has not been created");
    return *GlobalPatRingStore;
}

StoreHandle StoreOnce(const Pattern2d& pattern) {
    PatRecord r(pattern);
    r.SetUseCount(1);
    return Store().Add(r);
}

}  // namespace

PatternInstance2d::PatternInstance2d(const Pattern2d& pattern, const Frame2d& frame)
    : pattern_(StoreOnce(pattern)), frame_(frame) {}

std::unique_ptr<Pattern2d> PatternInstance2d::Pattern() const {
    if (pattern_ == NoHandle) return nullptr;
    return Store().Get(pattern_).ToPattern();
}

int PatternInstance2d::SetPattern(const Pattern2d& pattern) {
    pattern_ = StoreOnce(pattern);
    return Store().Error() == 0 ? 1 : 0;
}

Rect2d PatternInstance2d::Box() const {
    std::unique_ptr<Pattern2d> p = Pattern();
    if (!p) return Rect2d(0, 0, 0, 0);
    // Measured on a clone, so the stored pattern never moves.
    std::unique_ptr<Pattern2d> q = p->ClonePattern2d();
    p.reset();
    if (!q) return Rect2d(0, 0, 0, 0);
    q->Place(frame_);
    const Rect2d box = q->Box();
    q->Release();
    return box;
}

void PatternInstance2d::Release() {
    if (pattern_ == NoHandle) return;
    Store().Remove(pattern_);
    pattern_ = NoHandle;
}
