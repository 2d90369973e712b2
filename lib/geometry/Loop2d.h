// Loop2d: a closed loop of lines and arcs held as a ring of LoopSeg records
// in GlobalLoopSegStore. Each record keeps one end of its segment, its type
// and its bulge; with the direction flag set (the default) a record's
// segment runs from its own point to the next record's point, otherwise
// from the previous record's point to its own. The loop closes by
// construction. `kind` is the orientation (0 counterclockwise, 1
// clockwise) as IsClockwise last found it; the text part reader keeps its
// outer/cut-out mark there.
#pragma once

#include <memory>

#include "lib/geometry/Arc2d.h"
#include "lib/geometry/BlockStore.h"
#include "lib/geometry/Contour2d.h"
#include "lib/geometry/Seg2d.h"

class Loop2d : public Contour2d {
public:
    Loop2d() = default;
    Loop2d(StoreHandle head, int count, int direction, int kind)
        : kind_(kind), head_(head), count_(count), direction_(direction) {}
    Loop2d(const Loop2d&) = default;
    Loop2d& operator=(const Loop2d&) = default;
    // Leaves the ring in the store.
    ~Loop2d() override { count_ = 0; }

    Rect2d Box() const override;
    int Type() const override { return 0; }
    void Transform(const Matrix3d& m) override;
    void Place(const Frame2d& f) override;
    void Release() override;
    int IsClockwise() override;
    void Reverse() override;

    int Count() const { return count_; }
    StoreHandle Head() const { return head_; }
    int Kind() const { return kind_; }
    void SetKind(int k) { kind_ = k; }
    int Direction() const { return direction_; }
    StoreHandle Next(StoreHandle h) const;
    StoreHandle Previous(StoreHandle h) const;

    // Stores the segment after the last one; the new record's handle
    // (NoHandle when the store failed).
    StoreHandle Append(const Seg2d& segment);
    // Stores the segment after record h, moving the neighbouring point so it fits.
    StoreHandle InsertAfter(StoreHandle h, const Seg2d& segment);
    // Removes record h; the neighbouring segment stretches over the gap.
    int Remove(StoreHandle h);
    // A new Line2d or Arc2d for record h; null when its two ends coincide.
    std::unique_ptr<Seg2d> SegmentAt(StoreHandle h) const;
    // Moves the two stored ends of record h's segment to the segment's ends.
    int SetSegment(StoreHandle h, const Seg2d& segment);
    void SetBulge(StoreHandle h, double bulge);

private:
    int kind_ = 0;
    StoreHandle head_ = NoHandle;
    int count_ = 0;
    int direction_ = 1;
};

// The signed turn from a to b in (-pi, pi] (both normalised in place); 0
// when either is not longer than GlobalCoordTolerance.
double TurnAngle2d(Vector2d& a, Vector2d& b);
// Unit tangent in the arc's direction of travel at its start (atStart not
// 0) or its end.
Vector2d Tangent2d(const Arc2d& arc, int atStart);
