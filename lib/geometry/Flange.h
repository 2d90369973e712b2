// Flange: one node of a part tree. It holds its flat outline in its own plane
// coordinates, its bend line twice (in its own plane and in its parent's),
// the bend that joins it to its parent, its placement frame in 3D and its
// fold state. The tree links (parent, sibling ring, first child) are kept by
// the Part that owns the flange.
#pragma once

#include <memory>

#include "lib/geometry/Bend.h"
#include "lib/geometry/Pattern2d.h"
#include "lib/geometry/PlaneFrame3d.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector2d.h"
#include "lib/geometry/Vector3d.h"

class Part;

class Flange {
public:
    // Fold states.
    enum : int { Unfolded = 0, Folded = 1 };

    Flange() = default;
    // Releases and deletes the three patterns.
    ~Flange();
    Flange(const Flange&) = delete;
    Flange& operator=(const Flange&) = delete;

    void Set(const PlaneFrame3d& frame, const ::Bend& bend, const Point2d& point1, const Vector2d& vector1,
             const Point2d& point2, const Vector2d& vector2, int state);
    // Each output skipped when null.
    void Get(PlaneFrame3d* frame, ::Bend* bend, Point2d* point1, Vector2d* vector1, Point2d* point2,
             Vector2d* vector2, int* state) const;

    // Pattern slots. The flange owns what it is given; a different pattern
    // releases and deletes the old one first. A new outline also discards
    // the replacement (second) pattern, even when it is the outline held.
    Pattern2d* Outline() const { return outline_; }
    void SetOutline(Pattern2d* p);
    Pattern2d* SecondPattern() const { return second_; }
    void SetSecondPattern(Pattern2d* p);
    Pattern2d* ThirdPattern() const { return third_; }
    void SetThirdPattern(Pattern2d* p);

    const ::Bend& Bend() const { return bend_; }
    void SetBend(const ::Bend& b) { bend_ = b; }
    const PlaneFrame3d& Frame() const { return frame_; }
    void SetFrame(const PlaneFrame3d& f) { frame_ = f; }
    Point2d Point1() const { return point1_; }
    void SetPoint1(const Point2d& p) { point1_ = p; }
    Vector2d Vector1() const { return vector1_; }
    void SetVector1(const Vector2d& v) { vector1_ = v; }
    Point2d Point2() const { return point2_; }
    void SetPoint2(const Point2d& p) { point2_ = p; }
    Vector2d Vector2() const { return vector2_; }
    void SetVector2(const Vector2d& v) { vector2_ = v; }
    int State() const { return state_; }
    void SetState(int s) { state_ = s; }

    // Point1 and Vector1 carried to 3D by the frame, and the frame's normal.
    Point3d Point1World() const { return frame_.ToWorld(point1_); }
    Vector3d Vector1World() const { return frame_.ToWorldVector(vector1_); }
    Vector3d Normal() const { return frame_.Normal(); }

    Flange* Parent() const { return parent_; }
    Flange* Next() const { return next_; }
    Flange* Previous() const { return previous_; }
    Flange* FirstChild() const { return firstChild_; }

private:
    friend class Part;
    static void Discard(Pattern2d*& slot);
    static void Replace(Pattern2d*& slot, Pattern2d* p);

    Pattern2d* outline_ = nullptr;
    Pattern2d* second_ = nullptr;
    Pattern2d* third_ = nullptr;
    ::Bend bend_;
    Point2d point1_{0.0, 0.0};
    Vector2d vector1_{1.0, 0.0};
    Point2d point2_{0.0, 0.0};
    Vector2d vector2_{0.0, 1.0};
    PlaneFrame3d frame_;
    int state_ = Folded;
    Flange* parent_ = nullptr;
    Flange* next_ = nullptr;
    Flange* previous_ = nullptr;
    Flange* firstChild_ = nullptr;
};
