// LoopSeg: conversions from segments and the per-record moves.
#include "lib/geometry/LoopSeg.h"

#include <cmath>

#include "lib/geometry/Arc2d.h"
#include "platform/core/Assert.h"

// Fills a record from a segment, and reverses or transforms it in place; linking it into a ring is
// left to the caller.
LoopSeg LoopSeg::FromSeg2d(const Seg2d& segment) {
    LoopSeg r;
    r.type_ = segment.Type();
    r.point_ = segment.StartPoint();
    if (r.type_ != Seg2d::LineType) {
        const Arc2d* arc = dynamic_cast<const Arc2d*>(&segment);
        PLAT_ASSERT_MSG(arc, "a loop segment that is not a line must be an Arc2d");
        r.bulge_ = arc->Sagitta();
    }
    return r;
}

void LoopSeg::Reverse() {
    const StoreHandle t = next_;
    next_ = prev_;
    prev_ = t;
    if (type_ == Seg2d::ArcType) bulge_ = -bulge_;
}

void LoopSeg::Transform(const Matrix3d& m) {
    point_ = m.TransformPoint2d(point_);
    // The determinant is the area factor and its root the length factor: a uniform scale by 3
    // gives 9, and the bulge grows by 3.
    const double det = m.Get(0, 0) * m.Get(1, 1) - m.Get(0, 1) * m.Get(1, 0);
    bulge_ *= std::sqrt(std::fabs(det));
    if (det < 0.0) bulge_ = -bulge_;
}
