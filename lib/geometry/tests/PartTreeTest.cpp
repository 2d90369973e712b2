// The part tree: placing flanges by their bends, folding and unfolding
// subtrees, bend changes, walks, deletion and re-rooting.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "lib/geometry/Line2d.h"
#include "lib/geometry/Loop2d.h"
#include "lib/geometry/Part.h"
#include "lib/geometry/tests/Kernel2TestSupport.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;

using PartTreeTest = k2test::StoresTest;

Vector3d Vec(const Point3d& p) { return Vector3d(p.x(), p.y(), p.z()); }

// Origin, normal and x axis fix a frame, so the y axis is not compared. For a small turn the
// difference of two unit vectors is about the angle in radians, so one tolerance bounds both shift
// and turn.
double FrameGap(const PlaneFrame3d& a, const PlaneFrame3d& b) {
    const double o = Distance3d(a.Origin(), b.Origin());
    const double n = Vector3d(a.Normal() - b.Normal()).Length();
    const double x = Vector3d(a.XAxis() - b.XAxis()).Length();
    return std::max(o, std::max(n, x));
}

// A base in the x-y plane with a child hanging on its edge x = 100.
struct TwoFlanges {
    Part part;
    Flange* base;
    Flange* child;
    TwoFlanges(const Bend& b, double t = 2.0) {
        // The thickness is set first, so that the child is placed with it. AddFlange takes the
        // child's own line before the bend and the parent's line after it: the child's (0, 0)
        // belongs to the base's edge at (100, 0).
        part.SetThickness(t);
        base = part.AddRootFlange(nullptr, Point2d(0, 0), Vector2d(1, 0));
        child = part.AddFlange(nullptr, Point2d(0, 0), Vector2d(0, 1), b, base, Point2d(100, 0), Vector2d(0, 1));
    }
};

// The angle by which the child's plane is turned against the base's,
// signed about the bend line's direction.
double TurnedAngle(const Flange* f) {
    // The cross product along the bend line gives the sine and the dot product the cosine; atan2
    // keeps the sign that an arc cosine would lose. With np = (0, 0, 1), v = (0, 1, 0) and nf =
    // (1, 0, 0) the result is atan2(1, 0) = pi/2. f must have a parent.
    const Vector3d np = f->Parent()->Normal();
    const Vector3d nf = f->Normal();
    const Vector3d v = Unit3d(f->Vector1World());
    return std::atan2(Dot3d(Cross3d(np, nf), v), Dot3d(np, nf));
}

TEST_F(PartTreeTest, AFlangeIsTurnedByItsBendAngleAcrossEveryQuadrant) {
    // Exactly 0, +-pi/2 and angles beyond a right angle in both senses.
    for (double a : {0.0, 0.5, 1.0, kHalfPi, 2.0, 3.0, -0.5, -1.0, -kHalfPi, -2.0, -3.0}) {
        // The angles stay between -pi and pi, so atan2 gives them back without a wrap. The radius
        // kind must make no difference to the angle.
        for (int kind : {0, 1}) {
            SCOPED_TRACE("angle " + std::to_string(a) + " kind " + std::to_string(kind));
            TwoFlanges tf(Bend(a, 5.0, kind, 0.44));
            EXPECT_EQ(tf.child->State(), Flange::Folded);
            EXPECT_NEAR(TurnedAngle(tf.child), a, 1e-9);
            // The bend line runs along the base's edge direction.
            EXPECT_NEAR(std::fabs(Dot3d(Unit3d(tf.child->Vector1World()), Vector3d(0, 1, 0))), 1.0, 1e-12);
        }
    }
}

TEST_F(PartTreeTest, ABendReachedInTwoStepsEqualsOneStep) {
    // Turns that cross quadrant edges in both directions must compose.
    const std::vector<double> angles = {-2.5, -kHalfPi, -1.0, 0.0, 1.0, kHalfPi, 2.5};
    for (double a1 : angles) {
        for (double a2 : angles) {
            SCOPED_TRACE(std::to_string(a1) + " then " + std::to_string(a2));
            // direct gets the final bend at once, stepped reaches it through ChangeBend. Where a1
            // equals a2 the change must leave the flange where it is.
            TwoFlanges direct(Bend(a2, 4.0, 1, 0.4), 1.5);
            TwoFlanges stepped(Bend(a1, 4.0, 1, 0.4), 1.5);
            ASSERT_EQ(stepped.part.ChangeBend(stepped.child, Bend(a2, 4.0, 1, 0.4)), 0);
            EXPECT_LT(FrameGap(direct.child->Frame(), stepped.child->Frame()), 1e-9);
        }
    }
}

TEST_F(PartTreeTest, AngleAloneRotatesRadiusAloneTranslatesTinyChangesDoNothing) {
    TwoFlanges tf(Bend(1.0, 5.0, 0, 0.44));
    const Flange* f = tf.child;
    auto isIdentityRotation = [](const Matrix4d& m) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (std::fabs(m.Get(r, c) - (r == c ? 1.0 : 0.0)) > 1e-12) return false;
        return true;
    };
    auto isZeroTranslation = [](const Matrix4d& m) {
        return std::fabs(m.Get(0, 3)) + std::fabs(m.Get(1, 3)) + std::fabs(m.Get(2, 3)) < 1e-12;
    };
    // Below 0.0001 rad and below the coordinate tolerance: the identity.
    const Matrix4d same = tf.part.FlangeTransform(f, Bend(1.0 + 0.00005, 5.0, 0, 0.3));
    // The angle differs by half the limit and the neutral axis goes from 0.44 to 0.3; neither may
    // move a folded flange.
    EXPECT_TRUE(isIdentityRotation(same));
    EXPECT_TRUE(isZeroTranslation(same));
    // Angle alone: no frame correction, a rotation.
    EXPECT_TRUE(isZeroTranslation(tf.part.FrameTransform(f, Bend(2.0, 5.0, 0, 0.44))));
    EXPECT_FALSE(isIdentityRotation(tf.part.BendTransform(f, Bend(2.0, 5.0, 0, 0.44))));
    // Radius alone: no rotation; the flange keeps its outer mould line, so
    // it stays where it is.
    const Matrix4d radius = tf.part.FlangeTransform(f, Bend(1.0, 8.0, 1, 0.44));
    EXPECT_TRUE(isIdentityRotation(radius));
    EXPECT_TRUE(isZeroTranslation(radius));
}

TEST_F(PartTreeTest, AFlatBendLeavesTheFlangeOnItsParentsBendLine) {
    TwoFlanges tf(Bend(0.0, 0.0, 0, 0.44));
    // With no angle and no radius the bend takes up no room, so the child's first point falls on
    // the base's edge point itself.
    EXPECT_LT(Distance3d(tf.child->Point1World(), Point3d(100, 0, 0)), 1e-12);
    EXPECT_LT(Vector3d(tf.child->Normal() - tf.base->Normal()).Length(), 1e-12);
}

TEST_F(PartTreeTest, RandomBendsFoldedAndUnfoldedGiveTheFramesBack) {
    std::mt19937 rng(k2test::Seed("RandomBendsFoldedAndUnfoldedGiveTheFramesBack"));
    std::uniform_real_distribution<double> angle(-3.0, 3.0), radius(0.5, 20.0), k(0.2, 0.5), t(0.5, 4.0);
    for (int round = 0; round < 200; ++round) {
        Part part;
        const double thickness = t(rng);
        part.SetThickness(thickness);
        // An outside radius (kind 0) is never below the thickness.
        auto bend = [&](int kind) {
            // Adding the thickness to an outside radius leaves at least 0.5 for the inner one.
            return Bend(angle(rng), radius(rng) + (kind == 0 ? thickness : 0.0), kind, k(rng));
        };
        Flange* root = part.AddRootFlange(nullptr, Point2d(0, 0), Vector2d(1, 0));
        // The normal is tilted off the z axis, so the checks cannot pass merely because the part
        // is aligned with the world axes. The x axis is a cross product with that normal and hence
        // perpendicular to it.
        PlaneFrame3d base(Point3d(1, 2, 3), Unit3d(Vector3d(0.3, -0.2, 1.0)),
                          Unit3d(Cross3d(Vector3d(0, 1, 0), Unit3d(Vector3d(0.3, -0.2, 1.0)))));
        // Set before the children are added, so that they are placed from the tilted frame.
        root->SetFrame(base);
        Flange* a = part.AddFlange(nullptr, Point2d(0, 0), Vector2d(0, 1),
                                   bend(round % 2), root, Point2d(50, 0),
                                   Vector2d(0, 1));
        // The two bends of a round are of different kinds and swap with each round. The line
        // vectors here have lengths 2 and 3, so vectors that are not of unit length are covered.
        Flange* b = part.AddFlange(nullptr, Point2d(0, 10), Vector2d(0, 2),
                                   bend(1 - round % 2), a, Point2d(40, -5),
                                   Vector2d(0, -3));
        const PlaneFrame3d fa = a->Frame(), fb = b->Frame();
        // TurnFlange1 unfolds and TurnFlange0 folds. b is turned alone first, then the whole
        // subtree; both ways must lead back to the frames saved in fa and fb.
        ASSERT_EQ(part.TurnFlange1(b), 0);
        ASSERT_EQ(part.TurnFlange0(b), 0);
        EXPECT_LT(FrameGap(b->Frame(), fb), 1e-9) << "round " << round;
        ASSERT_EQ(part.ForEachInState1(root), 0);
        EXPECT_EQ(a->State(), Flange::Unfolded);
        EXPECT_EQ(b->State(), Flange::Unfolded);
        // Flat: every flange lies in the base's plane.
        for (const Flange* f : {a, b}) {
            EXPECT_LT(Vector3d(f->Normal() - root->Normal()).Length(), 1e-9);
            // Parallel normals alone would allow a plane at another height; the offset along the
            // root's normal rules that out.
            EXPECT_LT(std::fabs(Dot3d(root->Normal(), Vec(f->Frame().Origin() - base.Origin()))), 1e-9);
        }
        ASSERT_EQ(part.ForEachInState0(root), 0);
        EXPECT_LT(FrameGap(a->Frame(), fa), 1e-9) << "round " << round;
        EXPECT_LT(FrameGap(b->Frame(), fb), 1e-9) << "round " << round;
        EXPECT_LT(FrameGap(root->Frame(), base), 1e-15);
    }
}

TEST_F(PartTreeTest, FlatBendChangeShiftsByTheDeductionChange) {
    TwoFlanges tf(Bend(kHalfPi, 3.0, 1, 0.44), 2.0);
    ASSERT_EQ(tf.part.TurnFlange1(tf.child), 0);
    const Point3d before = tf.child->Frame().Origin();
    const Bend next(kHalfPi, 6.0, 1, 0.44);
    // Taken before ChangeBend, because afterwards the child's own bend is next and the difference
    // would be 0.
    const double shift = next.Deduction(2.0) - tf.child->Bend().Deduction(2.0);
    ASSERT_EQ(tf.part.ChangeBend(tf.child, next), 0);
    EXPECT_NEAR(Distance3d(before, tf.child->Frame().Origin()), std::fabs(shift), 1e-12);
    EXPECT_EQ(tf.child->State(), Flange::Unfolded);
}

TEST_F(PartTreeTest, RefusedTurnsAndBendChanges) {
    TwoFlanges tf(Bend(1.0, 2.0, 0, 0.44));
    const PlaneFrame3d frame = tf.child->Frame();
    // A null flange and the root, which has no parent to bend against, are refused with -1, and so
    // is a turn into the state the flange already has.
    EXPECT_EQ(tf.part.ChangeBend(nullptr, Bend()), -1);
    EXPECT_EQ(tf.part.ChangeBend(tf.base, Bend()), -1);
    EXPECT_EQ(tf.part.TurnFlange0(tf.base), -1);
    EXPECT_EQ(tf.part.TurnFlange1(tf.base), -1);
    EXPECT_EQ(tf.part.TurnFlange0(tf.child), -1);  // already folded
    ASSERT_EQ(tf.part.TurnFlange1(tf.child), 0);
    EXPECT_EQ(tf.part.TurnFlange1(tf.child), -1);  // already flat
    const PlaneFrame3d flat = tf.child->Frame();
    ASSERT_EQ(tf.part.TurnFlange0(tf.child), 0);
    EXPECT_LT(FrameGap(frame, tf.child->Frame()), 1e-9);
    // Unfolding and folding change the state and the frame; the bend keeps its angle.
    EXPECT_EQ(tf.child->Bend().Angle(), 1.0);
    // Folded from flat and unfolded again: back flat where it was.
    ASSERT_EQ(tf.part.TurnFlange1(tf.child), 0);
    EXPECT_EQ(tf.child->State(), Flange::Unfolded);
    EXPECT_LT(FrameGap(flat, tf.child->Frame()), 1e-9);
    EXPECT_EQ(tf.child->Bend().Angle(), 1.0);
}

// root -> a, b; a -> c; names recorded by walks.
struct SmallTree {
    Part part;
    Flange *root, *a, *b, *c;
    std::vector<const Flange*> order;
    SmallTree() {
        root = part.AddRootFlange(nullptr, Point2d(0, 0), Vector2d(1, 0));
        // a is added before b because siblings keep the order of adding, and the walk tests rely
        // on it.
        a = part.AddFlange(nullptr, Point2d(0, 0), Vector2d(0, 1), Bend(1.0, 1, 0, .44), root, Point2d(10, 0),
                           Vector2d(0, 1));
        b = part.AddFlange(nullptr, Point2d(0, 0), Vector2d(0, 1), Bend(-1.0, 1, 0, .44), root, Point2d(0, 0),
                           Vector2d(0, -1));
        c = part.AddFlange(nullptr, Point2d(0, 0), Vector2d(0, 1), Bend(0.5, 1, 0, .44), a, Point2d(10, 0),
                           Vector2d(0, 1));
    }
};

TEST_F(PartTreeTest, WalksVisitInPostAndPreOrderAndStopOnAResult) {
    SmallTree t;
    std::vector<const Flange*> post, pre;
    Part::Walk(t.root, [&](Flange* f) { post.push_back(f); return 0; });
    Part::WalkCallback(t.root, [&](Flange* f) { pre.push_back(f); return 0; });
    EXPECT_EQ(post, (std::vector<const Flange*>{t.c, t.a, t.b, t.root}));
    EXPECT_EQ(pre, (std::vector<const Flange*>{t.root, t.a, t.c, t.b}));
    int seen = 0;
    // The first result other than 0 ends the walk and is returned: the root gives 0 and a gives 7,
    // so c and b are not visited.
    EXPECT_EQ(Part::WalkCallback(t.root, [&](Flange* f) { ++seen; return f == t.a ? 7 : 0; }), 7);
    EXPECT_EQ(seen, 2);
    // A walk started inside a walk sees its own flanges.
    int inner = 0;
    Part::WalkCallback(t.root, [&](Flange* f) {
        // The inner walk runs once, over c and a, which makes 2.
        if (f == t.a) Part::Walk(t.a, [&](Flange*) { ++inner; return 0; });
        return 0;
    });
    EXPECT_EQ(inner, 2);
}

TEST_F(PartTreeTest, UnfoldingTheRootsSubtreeSkipsTheRoot) {
    SmallTree t;
    const PlaneFrame3d rootFrame = t.root->Frame();
    // This succeeds although TurnFlange1 on the root itself gives -1: the root is passed over and
    // its children are turned.
    ASSERT_EQ(t.part.ForEachInState1(t.root), 0);
    for (const Flange* f : {t.a, t.b, t.c}) {
        EXPECT_EQ(f->State(), Flange::Unfolded);
        EXPECT_LT(Vector3d(f->Normal() - t.root->Normal()).Length(), 1e-9);
    }
    EXPECT_EQ(t.root->State(), Flange::Unfolded);
    EXPECT_LT(FrameGap(rootFrame, t.root->Frame()), 1e-15);
}

TEST_F(PartTreeTest, DeletingSubtreesAndLinkingIntoAnEmptyTree) {
    SmallTree t;
    ASSERT_EQ(t.part.DeleteSubtree(t.c), 0);
    EXPECT_EQ(t.a->FirstChild(), nullptr);
    ASSERT_EQ(t.part.DeleteSubtree(t.b), 0);
    EXPECT_EQ(t.root->FirstChild(), t.a);
    // A lone child is its own Next, so taking b out has to close the ring on a.
    EXPECT_EQ(t.a->Next(), t.a);
    ASSERT_EQ(t.part.DeleteSubtree(t.root), 0);
    EXPECT_EQ(t.part.Root(), nullptr);

    Flange* parent = new Flange;  // not in the tree
    Flange* f = new Flange;
    // In an empty tree the given parent is ignored and f becomes the root. So parent remains the
    // test's to delete, while f is left to the tree.
    EXPECT_EQ(t.part.LinkFlange(parent, f), f);
    EXPECT_EQ(t.part.Root(), f);
    EXPECT_EQ(f->Parent(), nullptr);
    EXPECT_EQ(f->Next(), f);
    delete parent;
}

TEST_F(PartTreeTest, MakeRootOfALeafTwoLevelsDown) {
    SmallTree t;
    // Copied first, because MakeRoot moves them. A bend belongs to the joint between two flanges
    // and is held by the child. When the path from c over a to the root is reversed, c's 0.5 goes
    // to a and a's 1.0 to the old root.
    const Bend bendA = t.a->Bend(), bendC = t.c->Bend();
    t.part.MakeRoot(t.c);
    EXPECT_EQ(t.part.Root(), t.c);
    EXPECT_EQ(t.c->Parent(), nullptr);
    EXPECT_EQ(t.c->FirstChild(), t.a);
    EXPECT_EQ(t.a->Parent(), t.c);
    EXPECT_EQ(t.a->FirstChild(), t.root);
    EXPECT_EQ(t.root->Parent(), t.a);
    EXPECT_EQ(t.root->FirstChild(), t.b);  // the old root keeps its other child
    EXPECT_EQ(t.b->Next(), t.b);
    EXPECT_EQ(t.a->Bend().Angle(), bendC.Angle());
    EXPECT_EQ(t.root->Bend().Angle(), bendA.Angle());
    std::vector<const Flange*> pre;
    Part::WalkCallback(t.c, [&](Flange* f) { pre.push_back(f); return 0; });
    EXPECT_EQ(pre, (std::vector<const Flange*>{t.c, t.a, t.root, t.b}));
}

TEST_F(PartTreeTest, PatternSlotsOwnAndReplace) {
    auto square = [] {
        auto* loop = new Loop2d;
        loop->Append(Line2d(Point2d(0, 0), Vector2d(10, 0)));
        loop->Append(Line2d(Point2d(10, 0), Vector2d(0, 10)));
        loop->Append(Line2d(Point2d(10, 10), Vector2d(-10, -10)));
        return loop;
    };
    Flange f;
    Loop2d* outline = square();
    f.SetOutline(outline);
    f.SetSecondPattern(square());
    // The flange already holds this pointer, so it must not delete the loop before storing it
    // again. The second pattern is dropped all the same.
    f.SetOutline(outline);  // the same outline: kept, the replacement goes
    EXPECT_EQ(f.Outline(), outline);
    EXPECT_EQ(f.SecondPattern(), nullptr);
    f.SetThirdPattern(square());
    f.SetThirdPattern(square());  // the first one is released and deleted (ASan checks)
}

}  // namespace
