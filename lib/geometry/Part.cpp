// Part tree: linking, walks, placement of new flanges, bend changes, folding
// and unfolding, re-rooting.
#include "lib/geometry/Part.h"

#include <cmath>
#include <new>
#include <vector>

#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/Seg2d.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;

Vector3d Vec(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }

// The bend line's direction in 3D as a unit vector: the file may give
// Vector1 at any length, and every offset below is measured along it.
Vector3d BendDirection(const Flange* f) { return Unit3d(f->Vector1World()); }

// Kind 1 stores the inside radius; otherwise the stored value is the outside one and the thickness
// comes off. With radius 3 and t 1, kind 1 gives inside 3 and outside 4, kind 0 gives inside 2 and
// outside 3.
double InsideRadius(const Bend& b, double t) { return b.RadiusKind() == 1 ? b.Radius() : b.Radius() - t; }
double OutsideRadius(const Bend& b, double t) { return InsideRadius(b, t) + t; }

// The normal of the plane the flange is bent against: its parent's, or its
// own for a flange without a parent.
Vector3d ParentNormal(const Flange* f) { return Unit3d((f->Parent() ? f->Parent() : f)->Normal()); }

}  // namespace

Part::~Part() {
    if (root_) DeleteSubtree(root_);
}

Flange* Part::AddRootFlange(Pattern2d* outline, const Point2d& point1, const Vector2d& vector1) {
    Flange* f = new (std::nothrow) Flange;
    if (!f) return nullptr;
    f->SetOutline(outline);
    f->SetPoint1(point1);
    f->SetVector1(vector1);
    LinkFlange(nullptr, f);
    f->SetState(Flange::Unfolded);
    return f;
}

Flange* Part::AddFlange(Pattern2d* outline, const Point2d& point1, const Vector2d& vector1, const Bend& bend,
                        Flange* parent, const Point2d& point2, const Vector2d& vector2) {
    Flange* f = new (std::nothrow) Flange;
    if (!f) return nullptr;
    f->SetOutline(outline);
    // The state is Folded from the start so that ChangeBend below takes its turning branch instead
    // of the flat shift.
    f->Set(PlaneFrame3d(), Bend(), point1, vector1, point2, vector2, Flange::Folded);
    LinkFlange(parent, f);
    if (parent) {
        PlaneFrame3d frame = parent->Frame();
        frame.Move2d(point1, vector1, point2, vector2);
        f->SetFrame(frame);
    }
    // Flat against the parent with the default bend (angle 0, radius 0):
    // turning it to its own bend puts it in place, folded.
    ChangeBend(f, bend);
    return f;
}

Flange* Part::LinkFlange(Flange* parent, Flange* flange) {
    if (!root_) {
        if (!flange) return nullptr;
        root_ = flange;
        flange->next_ = flange->previous_ = flange;
        return flange;
    }
    if (!flange) return nullptr;
    if (parent) {
        // Siblings form a circular list, so placing the flange just before the first child makes
        // it the last. With children A and B, a new C gets next A and previous B, while
        // firstChild_ stays A.
        if (Flange* first = parent->firstChild_) {
            flange->next_ = first;
            flange->previous_ = first->previous_;
            first->previous_->next_ = flange;
            first->previous_ = flange;
        } else {
            parent->firstChild_ = flange;
            flange->next_ = flange->previous_ = flange;
        }
    }
    flange->parent_ = parent;
    return flange;
}

// Children are neither relinked nor deleted here, so they must be dealt with first, as
// DeleteSubtree does.
void Part::Unlink(Flange* flange) {
    if (!flange) return;
    Flange* parent = flange->parent_;
    if (flange->next_ && flange->next_ != flange) {
        flange->previous_->next_ = flange->next_;
        flange->next_->previous_ = flange->previous_;
        // When the first child leaves, its next sibling takes over as the start of the list, so a
        // parent with children left never points at the deleted flange.
        if (parent && parent->firstChild_ == flange) parent->firstChild_ = flange->next_;
    } else if (parent && parent->firstChild_ == flange) {
        parent->firstChild_ = nullptr;
    }
    if (root_ == flange) root_ = nullptr;
    delete flange;
}

int Part::DeleteSubtree(Flange* flange) {
    if (!flange) return 0;
    // Needs the post-order Walk: each flange is deleted only after its children, and the walk does
    // not read a flange again once the function has had it.
    return Walk(flange, [this](Flange* f) {
        Unlink(f);
        return 0;
    });
}

int Part::Walk(Flange* flange, const FlangeFunction& fn) {
    if (!flange) return 0;
    int result = 0;
    if (Flange* start = flange->firstChild_) {
        Flange* child = start;
        while (child) {
            // Taken first: the function may delete the child.
            Flange* next = child->next_ != child ? child->next_ : nullptr;
            result = child->firstChild_ ? Walk(child, fn) : fn(child);
            // There are two ways to finish. In an unchanged ring the last child's next is start.
            // If the function deletes each child, the ring shrinks until the last one points to
            // itself, next is null and the loop runs out: with A, B and C, C is alone by the time
            // it is reached.
            if (result != 0 || next == start) break;
            child = next;
        }
    }
    if (result == 0) result = fn(flange);
    return result;
}

// The flange's child list is read after the function returns, so unlike in Walk the function must
// not delete the flange. A nonzero result skips everything that has not been visited yet.
int Part::WalkCallback(Flange* flange, const FlangeFunction& fn) {
    if (!flange) return 0;
    int result = fn(flange);
    if (result != 0) return result;
    Flange* start = flange->firstChild_;
    for (Flange* child = start; child;) {
        result = WalkCallback(child, fn);
        if (result != 0) break;
        child = child->next_;
        if (child == start) break;
    }
    return result;
}

// Each flange holds its frame in part coordinates, not relative to its parent, so the same matrix
// has to be applied to every flange below as well.
void Part::ApplyToSubtree(Flange* flange, const Matrix4d& m) {
    WalkCallback(flange, [&m](Flange* f) {
        PlaneFrame3d frame = f->Frame();
        frame.Transform(m);
        f->SetFrame(frame);
        return 0;
    });
}

int Part::ChangeBend(Flange* flange, const Bend& bend) {
    if (!flange || flange == root_) return -1;
    Matrix4d m;
    if (flange->State() == Flange::Folded) {
        // Computed before SetBend below, because the transform is measured from the bend the
        // flange still carries.
        m = FlangeTransform(flange, bend);
    } else {
        // Flat, a bend change only moves the flange by the change of the
        // bend deduction, across the bend line in the flange's plane.
        const Vector3d across = Unit3d(Cross3d(BendDirection(flange), flange->Normal()));
        // A deduction going from 2 to 3 moves the subtree by 1 along across, the same direction in
        // which TurnFlange1 applies the deduction.
        const double shift = bend.Deduction(thickness_) - flange->Bend().Deduction(thickness_);
        m = Translation4d(across * shift);
    }
    flange->SetBend(bend);
    ApplyToSubtree(flange, m);
    return 0;
}

int Part::TurnFlange0(Flange* flange) {
    if (!flange || flange == root_ || flange->State() != Flange::Unfolded) return -1;
    const Bend b = flange->Bend();
    const Vector3d w = Unit3d(Cross3d(BendDirection(flange), ParentNormal(flange)));
    Bend flat = b;
    flat.SetAngle(0.0);
    // The flange lies flat while its bend already holds the folded angle. Setting the angle to 0
    // for the moment makes FlangeTransform measure the full turn from flat to b; the radius is
    // unchanged, so no radius correction arises.
    flange->SetBend(flat);
    Matrix4d m = FlangeTransform(flange, b);
    // Takes off the shift by the deduction that TurnFlange1 adds. The pivots come from the
    // flange's present, shifted place, so the turned flange still carries that offset.
    m.Translate(w * -b.Deduction(thickness_));
    ApplyToSubtree(flange, m);
    flange->SetBend(b);
    flange->SetState(Flange::Folded);
    return 0;
}

// Only the local copy gets angle 0. The flange keeps its bend with the real angle, which
// TurnFlange0 needs to fold it again.
int Part::TurnFlange1(Flange* flange) {
    if (!flange || flange == root_ || flange->State() != Flange::Folded) return -1;
    const Bend b = flange->Bend();
    Bend flat = b;
    flat.SetAngle(0.0);
    const Vector3d w = Unit3d(Cross3d(BendDirection(flange), ParentNormal(flange)));
    Matrix4d m = FlangeTransform(flange, flat);
    m.Translate(w * b.Deduction(thickness_));
    ApplyToSubtree(flange, m);
    flange->SetState(Flange::Unfolded);
    return 0;
}

int Part::ForEachInState0(Flange* flange) {
    // Parents must go first: a turn carries the whole subtree along, and each child then takes its
    // bend line and its parent's normal from the places they have reached.
    return WalkCallback(flange, [this](Flange* f) {
        if (f != root_ && f->State() == Flange::Unfolded) TurnFlange0(f);
        return 0;
    });
}

int Part::ForEachInState1(Flange* flange) {
    return WalkCallback(flange, [this](Flange* f) {
        if (f != root_ && f->State() == Flange::Folded) TurnFlange1(f);
        return 0;
    });
}

// FrameTransform, the right factor, acts first. Both read the flange's present bend, so it must
// not change between the two calls.
Matrix4d Part::FlangeTransform(const Flange* flange, const Bend& bend) const {
    return BendTransform(flange, bend) * FrameTransform(flange, bend);
}

// From Point1 the centre lies one setback along u, then off the surface along the normal. For an
// angle of 0 or more that surface is the outer one of the arc, otherwise the inner one: with
// inside radius 2 and t 1, the centre is 3 along n or 2 against it.
Point3d Part::BendGeometry(const Flange* flange) const {
    const Bend& b = flange->Bend();
    const double t = thickness_;
    const Vector3d n = Unit3d(flange->Normal());
    const Vector3d u = Cross3d(n, BendDirection(flange));
    const Point3d a = flange->Point1World();
    const Point3d base = a + u * b.OutsideSetback(t);
    return b.Angle() >= 0.0 ? base + n * OutsideRadius(b, t) : base - n * InsideRadius(b, t);
}

void Part::BendPoints(const Flange* flange, const Bend& bend, Point3d p[4]) const {
    const double t = thickness_;
    const Vector3d np = ParentNormal(flange);
    const Vector3d u = Cross3d(np, BendDirection(flange));
    const Point3d b = BendGeometry(flange);
    const Point3d q = flange->Parent() ? flange->Parent()->Point1World() : flange->Point1World();
    // Height of the arc centre above the parent's plane through its Point1; p[0] is the centre
    // brought back to that plane and moved one setback along u.
    const double h = std::fabs(Dot3d(np, Vec(b - q)));
    const double sb0 = flange->Bend().OutsideSetback(t);
    p[0] = flange->Bend().Angle() >= 0.0 ? b - np * h + u * sb0 : b + np * h + u * sb0;
    p[1] = p[0] + np * t;
    const double rin = InsideRadius(bend, t);
    const double rout = OutsideRadius(bend, t);
    // With t 1 and an inside radius of 2 in the new bend, the pivots stand at heights 0, 1, 3 and
    // -2 along np, the last two also 3 back along u. The radii come from the new bend because
    // FrameTransform has already been applied.
    p[2] = p[1] + np * rin - u * rout;
    p[3] = p[0] - np * rin - u * rout;
}

Matrix4d Part::BendTransform(const Flange* flange, const Bend& bend) const {
    Matrix4d m;
    const double a0 = flange->Bend().Angle();
    const double a1 = bend.Angle();
    if (std::fabs(a1 - a0) < 0.0001) return m;
    Point3d p[4];
    BendPoints(flange, bend, p);
    const Vector3d v = BendDirection(flange);
    // Pivots by quadrant: 1 -> P1, 2 -> P3, 3 -> P4, 4 -> P2.
    const Point3d* pivot[5] = {nullptr, &p[0], &p[2], &p[3], &p[1]};
    auto turn = [&](int quadrant, double angle) {
        // Copied for each call, so that every turn starts from the same axis v.
        Vector3d axis = v;
        m.RotateAxisAt(*pivot[quadrant], angle, axis);
    };
    const double hp = kHalfPi;
    const int q0 = AngleQuadrant(a0);
    const int q1 = AngleQuadrant(a1);
    // The tens digit is the quadrant the angle leaves, the units digit the one it reaches. A move
    // across quadrants is split at the quarter turns, each piece about its own pivot, and the
    // pieces add up to a1 - a0. From 0.5 to 2.0 radians (case 12) it turns 1.0708 about P1, then
    // 0.4292 about P3.
    switch (q0 * 10 + q1) {
    case 11: turn(1, a1 - a0); break;
    case 12: turn(1, hp - a0); turn(2, a1 - hp); break;
    case 13: turn(1, -a0); turn(4, -hp); turn(3, a1 + hp); break;
    case 14: turn(1, -a0); turn(4, a1); break;
    case 21: turn(2, hp - a0); turn(1, a1 - hp); break;
    case 22: turn(2, a1 - a0); break;
    // The longest way round: from 2.0 to -2.0 the pieces are -0.4292, -1.5708, -1.5708 and
    // -0.4292, together -4.0.
    case 23: turn(2, hp - a0); turn(1, -hp); turn(4, -hp); turn(3, a1 + hp); break;
    case 24: turn(2, hp - a0); turn(1, -hp); turn(4, a1); break;
    case 31: turn(3, -hp - a0); turn(4, hp); turn(1, a1); break;
    case 32: turn(3, -hp - a0); turn(4, hp); turn(1, hp); turn(2, a1 - hp); break;
    case 33: turn(3, a1 - a0); break;
    case 34: turn(3, -hp - a0); turn(4, a1 + hp); break;
    case 41: turn(4, -a0); turn(1, a1); break;
    case 42: turn(4, -a0); turn(1, hp); turn(2, a1 - hp); break;
    case 43: turn(4, -hp - a0); turn(3, a1 + hp); break;
    case 44: turn(4, a1 - a0); break;
    default: break;
    }
    return m;
}

Matrix4d Part::FrameTransform(const Flange* flange, const Bend& bend) const {
    const double t = thickness_;
    const Bend& present = flange->Bend();
    // The outside radius for kinds 0 and 1. Comparing outside radii means that restating inside
    // radius 2 at thickness 1 as outside radius 3 moves nothing.
    const double ro0 = present.Radius() + present.RadiusKind() * t;
    const double ro1 = bend.Radius() + bend.RadiusKind() * t;
    if (std::fabs(ro0 - ro1) < GlobalCoordTolerance) return Matrix4d();
    const Point3d b = BendGeometry(flange);
    // The present angle with the new radius, so that the change of setback comes from the radius
    // alone; the angle is left to BendTransform.
    Bend b2 = present;
    b2.SetRadius(bend.Radius(), bend.RadiusKind());
    const double sb0 = present.OutsideSetback(t);
    const double sb2 = b2.OutsideSetback(t);
    const Vector3d v = BendDirection(flange);
    const Vector3d np = ParentNormal(flange);
    const Vector3d nf = Unit3d(flange->Normal());
    const Vector3d up = Cross3d(np, v);
    const Vector3d uf = Cross3d(nf, v);
    Point3d d;
    if (present.Angle() >= 0.0) {
        // k is the arc centre for the new radius. With the outside radius going from 3 to 5 it
        // moves 2 along np, and against up by the growth of the setback. The next line runs
        // BendGeometry backwards, from the centre to where Point1 must lie.
        const Point3d k = b + np * (ro1 - ro0) - up * (sb2 - sb0);
        d = k - nf * ro1 - uf * sb2;
    } else {
        const Point3d k = b - np * (ro1 - ro0) - up * (sb2 - sb0);
        d = k + nf * (ro1 - t) - uf * sb2;
    }
    return Translation4d(Vec(d - flange->Point1World()));
}

void Part::MakeRoot(Flange* g) {
    if (!g || g == root_ || !root_) return;
    std::vector<Flange*> path;  // g, its parent, ..., up to the old root
    for (Flange* f = g; f; f = f->parent_) path.push_back(f);
    // Checked before any link is changed, so a flange from another tree leaves both trees as they
    // were.
    if (path.back() != root_) return;  // not in this tree
    const std::size_t k = path.size() - 1;
    // Every flange on the path leaves its sibling list before any is hung up again. Siblings off
    // the path stay with their parent and move with it.
    for (std::size_t i = 0; i < k; ++i) {
        Flange* f = path[i];
        Flange* parent = f->parent_;
        if (f->next_ != f) {
            f->previous_->next_ = f->next_;
            f->next_->previous_ = f->previous_;
            if (parent->firstChild_ == f) parent->firstChild_ = f->next_;
        } else {
            parent->firstChild_ = nullptr;
        }
        f->next_ = f->previous_ = f;
    }
    for (std::size_t i = 0; i < k; ++i) {
        // The former parent becomes the last child of its former child. For a path g, a, root, the
        // result is g over a over the old root.
        Flange* f = path[i];
        Flange* old = path[i + 1];
        if (Flange* first = f->firstChild_) {
            old->next_ = first;
            old->previous_ = first->previous_;
            first->previous_->next_ = old;
            first->previous_ = old;
        } else {
            old->next_ = old->previous_ = old;
        }
        f->firstChild_ = old;
        old->parent_ = f;
    }
    g->parent_ = nullptr;
    root_ = g;
    // Down the reversed path from the old root: each takes the bend of its
    // new parent, read before that parent's own is overwritten.
    for (std::size_t i = k; i > 0; --i) path[i]->SetBend(path[i - 1]->Bend());
}
