/*
 * Keeps a line or an arc as a kind and five plain numbers, and makes segments or end points from
 * them again. The kind decides what the numbers mean, so the readers below must match the order
 * Set writes.
 */
#include "lib/viewkit/Seg2dRecord.h"

#include "lib/geometry/Arc2d.h"
#include "lib/geometry/Line2d.h"

namespace viewkit {

void Seg2dRecord::Set(const Seg2d& segment) {
    kind_ = segment.Type();
    if (kind_ == Seg2d::ArcType) {
        const auto& a = static_cast<const Arc2d&>(segment);
        v_[0] = a.Loc().x();
        v_[1] = a.Loc().y();
        v_[2] = a.Radius();
        v_[3] = a.StartAng();
        v_[4] = a.MoveAng();
    } else if (kind_ == Seg2d::LineType) {
        // A line is kept as start and vector, not two points: start (1, 2) with vector (3, 4) ends
        // at (4, 6).
        const auto& l = static_cast<const Line2d&>(segment);
        v_[0] = l.Loc().x();
        v_[1] = l.Loc().y();
        v_[2] = l.Vector().x();
        v_[3] = l.Vector().y();
        v_[4] = 0.0;
    }
}

// The caller owns the new segment, and gets null for a kind other than line or arc.
Seg2d* Seg2dRecord::MakeSeg2d() const {
    if (kind_ == Seg2d::ArcType) return new Arc2d(Point2d(v_[0], v_[1]), v_[2], v_[3], v_[4]);
    if (kind_ == Seg2d::LineType) return new Line2d(Point2d(v_[0], v_[1]), Vector2d(v_[2], v_[3]));
    return nullptr;
}

Point2d Seg2dRecord::StartPoint() const {
    // A temporary arc works out the point from centre, radius and angles.
    if (kind_ == Seg2d::ArcType) return Arc2d(Point2d(v_[0], v_[1]), v_[2], v_[3], v_[4]).StartPoint();
    if (kind_ == Seg2d::LineType) return Point2d(v_[0], v_[1]);
    return Point2d(0, 0);
}

Point2d Seg2dRecord::EndPoint() const {
    if (kind_ == Seg2d::ArcType) return Arc2d(Point2d(v_[0], v_[1]), v_[2], v_[3], v_[4]).EndPoint();
    if (kind_ == Seg2d::LineType) return Point2d(v_[0] + v_[2], v_[1] + v_[3]);
    return Point2d(0, 0);
}

}  // namespace viewkit
