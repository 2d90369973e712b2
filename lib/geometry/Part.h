// Part: the in-memory tree of a bent sheet-metal part as a text part file
// describes it. The root flange is the base; every other flange hangs on its
// parent by the bend it carries. The tree places new flanges against their
// parents, turns a flange with everything below it about its bend line
// (folded to flat and back), shifts a subtree when its bend changes, and
// walks, deletes and re-roots itself.
//
// Walks hand their function only the flange; whatever else a walk needs (the
// part, the transform being applied) travels inside the function object, so
// a walk may start another walk.
#pragma once

#include <functional>

#include "lib/geometry/Bend.h"
#include "lib/geometry/Flange.h"
#include "lib/geometry/Matrix4d.h"

class Part {
public:
    // 0 means go on; anything else stops the walk and is its result.
    using FlangeFunction = std::function<int(Flange*)>;

    Part() = default;
    // Deletes the whole tree.
    virtual ~Part();
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    Flange* Root() const { return root_; }
    void SetThickness(double t) { thickness_ = t; }
    double Thickness() const { return thickness_; }

    // A new root (state 0) with the default frame: the caller places it.
    Flange* AddRootFlange(Pattern2d* outline, const Point2d& point1, const Vector2d& vector1);
    // A new child laid flat against its parent, its bend line (point1,
    // vector1) on the parent's (point2, vector2), then turned up by its bend.
    Flange* AddFlange(Pattern2d* outline, const Point2d& point1, const Vector2d& vector1, const Bend& bend,
                      Flange* parent, const Point2d& point2, const Vector2d& vector2);
    // Into an empty tree the flange becomes the root, whatever the parent;
    // else it comes last among the parent's children.
    Flange* LinkFlange(Flange* parent, Flange* flange);
    // Takes one flange out of the tree and deletes it; its children are left.
    void Unlink(Flange* flange);
    // Deletes a flange and everything below it, children first.
    int DeleteSubtree(Flange* flange);
    // Reverses the path from the flange to the root; each bend stays with
    // the child of its parent-child pair.
    void MakeRoot(Flange* flange);

    // Post-order (children first). The function may delete the flange it
    // is given.
    static int Walk(Flange* flange, const FlangeFunction& fn);
    // Pre-order (the flange, then each child's subtree).
    static int WalkCallback(Flange* flange, const FlangeFunction& fn);

    // -1 for null or the root; else 0 after the subtree moved to the bend.
    int ChangeBend(Flange* flange, const Bend& bend);
    // Fold a flat flange (state 0 -> 1) / unfold a folded one (1 -> 0);
    // -1 for the root or a flange in the other state.
    virtual int TurnFlange0(Flange* flange);
    virtual int TurnFlange1(Flange* flange);
    // The turns above on every non-root flange of the subtree in the
    // matching state, parents before children.
    virtual int ForEachInState0(Flange* flange);
    virtual int ForEachInState1(Flange* flange);

    // The move from the flange's present bend to the given one: the radius
    // correction first, then the rotation.
    Matrix4d FlangeTransform(const Flange* flange, const Bend& bend) const;
    Matrix4d BendTransform(const Flange* flange, const Bend& bend) const;
    Matrix4d FrameTransform(const Flange* flange, const Bend& bend) const;
    // The four pivots of the quadrant turns (P1 to P4).
    void BendPoints(const Flange* flange, const Bend& bend, Point3d pivots[4]) const;
    // The centre of the flange's bend arc.
    Point3d BendGeometry(const Flange* flange) const;

private:
    void ApplyToSubtree(Flange* flange, const Matrix4d& m);

    Flange* root_ = nullptr;
    double thickness_ = 0.0;
};
