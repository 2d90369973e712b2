// Transformation chains: exact classification, types after the setters,
// append and truncate, head-first application and the coordinate forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "lib/geometry/Transform3d.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

using kernel_test::Gap;
constexpr double kPi = std::numbers::pi;

// Rotation part of a quarter turn about z, in MatrixT field order.
Transform3d QuarterTurn(double t1 = 0, double t2 = 0, double t3 = 0) {
    // The rows give x' = -y and y' = x, so (1, 0, 0) goes to (0, 1, 0). The last argument is the
    // form, 0 here.
    return Transform3d(0, -1, 0, 1, 0, 0, 0, 0, 1, t1, t2, t3, 0);
}
Transform3d Shift(double t1, double t2, double t3) { return Transform3d(1, 0, 0, 0, 1, 0, 0, 0, 1, t1, t2, t3, 0); }

// No tolerance takes part in the classification: a translation of 1e-300 counts as one, and so
// does a rotation entry that is off by 1e-10. Negative zero compares equal to zero, so it leaves
// the identity an identity.
TEST(Transform3d, ClassificationIsExact) {
    struct Case {
        const char* name;
        Transform3d t;
        int type;
    };
    const Case cases[] = {
        {"identity", Shift(0, 0, 0), VOIDALL_TM},
        {"translation", Shift(0, 0, 1e-300), TRANSLATION_TM},
        {"R11 off by 1e-10", Transform3d(1.0000000001, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0), ROTATION_TM},
        {"rotation", QuarterTurn(), ROTATION_TM},
        {"transformation", QuarterTurn(1, 0, 0), TRANSFORMATION_TM},
        {"negative zero", Transform3d(1, -0.0, 0, 0, 1, 0, 0, 0, 1, -0.0, 0, 0, 0), VOIDALL_TM},
    };
    for (const Case& c : cases) EXPECT_EQ(c.t.Type(), c.type) << c.name;
}

TEST(Transform3d, FormFollowsHandednessOnlyForForms0And1) {
    // One negated axis makes the matrix left-handed, so the 0 passed as form is turned into 1.
    // Form 12 below, with the same matrix, is kept.
    const Transform3d mirror(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0);
    EXPECT_EQ(mirror.Form(), 1);
    const Transform3d spherical(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 12);
    EXPECT_EQ(spherical.Form(), 12);
    const Transform3d leftIdentity(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_EQ(leftIdentity.Form(), 1);  // identity keeps the form as passed
    Transform3d t = QuarterTurn();
    // A quarter turn is right-handed, so a requested 1 is stored as 0. Form 11 is not a handedness
    // code and is taken as given.
    t.SetForm(1);
    EXPECT_EQ(t.Form(), 0);
    t.SetForm(11);
    EXPECT_EQ(t.Form(), 11);
}

TEST(Transform3d, SettersKeepTheTypeCurrent) {
    // The calls build on each other: each one replaces a part of the transform and returns the
    // type for the new combination. Reordering them changes the expected values. Here the turn
    // loses its translation, gets another, then loses its rotation.
    Transform3d t = QuarterTurn(1, 2, 3);
    EXPECT_EQ(t.SetTranslationXYZ(0, 0, 0), ROTATION_TM);
    EXPECT_EQ(t.SetTranslationXYZ(4, 0, 0), TRANSFORMATION_TM);
    EXPECT_EQ(t.SetRotationValues(1, 0, 0, 0, 1, 0, 0, 0, 1), TRANSLATION_TM);
    EXPECT_EQ(t.SetTranslation(Vector3d()), VOIDALL_TM);
    EXPECT_EQ(t.SetRotation(Matrix3d(0, 1, 0, -1, 0, 0, 0, 0, 1)), ROTATION_TM);
    // An angle of 0 is still reported as a rotation, unlike SetRotationValues above, which
    // classifies an identity matrix as no rotation.
    EXPECT_EQ(t.SetRotationAngle(0.0), ROTATION_TM);
    EXPECT_EQ(t.SetRotationAngle(kPi / 2), ROTATION_TM);
    // A positive angle turns x towards -y, the opposite sense to QuarterTurn. The cosine of kPi /
    // 2 is about 6e-17 in doubles, not 0, so the result is checked with a bound.
    EXPECT_LT(Gap(t.TransformPoint(Point3d(1, 0, 0)), Point3d(0, -1, 0)), 1e-15);
    EXPECT_EQ(t.Set(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0), VOIDALL_TM);
    EXPECT_EQ(t.SetMatrix(MatrixT(0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 9), 0), TRANSFORMATION_TM);
    EXPECT_EQ(t.Set(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 0, 0), TRANSLATION_TM);
    t.SetType(ROTATION_TM);  // bypasses the classification
    EXPECT_EQ(t.Type(), ROTATION_TM);

    // A translation whose chain rotates becomes VOIDTRAN when its own
    // translation goes, so points still reach the rotation.
    Transform3d head = Shift(1, 0, 0);
    const Transform3d turn = QuarterTurn();
    head.AppendCopy(&turn);
    // VOIDTRAN means that the node does nothing itself but the rest of the chain must still be
    // applied. VOIDALL here would stop the point at the head.
    EXPECT_EQ(head.SetTranslationXYZ(0, 0, 0), VOIDTRAN_TM);
    EXPECT_LT(Gap(head.TransformPoint(Point3d(1, 0, 0)), Point3d(0, 1, 0)), 1e-15);
    head.Truncate();
}

// Regression (issue 4): the setters left the old rotation or translation in
// place when the new one was the identity, so Matrix() and operator* used
// values the type said were gone.
TEST(Transform3d, SettingTheIdentityStoresTheIdentity) {
    Transform3d t = QuarterTurn(1, 2, 3);
    EXPECT_EQ(t.Set(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0), VOIDALL_TM);
    const MatrixT m = t.Matrix();
    EXPECT_EQ(m.R12, 0);
    EXPECT_EQ(m.T3, 0);
    // The product is computed from the stored numbers, so a leftover turn or shift would show up
    // as a type other than VOIDALL.
    const Transform3d product = t * MatrixT();
    EXPECT_EQ(product.Type(), VOIDALL_TM);
    Transform3d r = QuarterTurn(1, 2, 3);
    r.SetRotationValues(1, 0, 0, 0, 1, 0, 0, 0, 1);
    // This entry is not zero in a quarter turn, so a stale rotation cannot pass as the identity.
    EXPECT_EQ(r.RotationMatrix().Get(0, 1), 0);
    r.SetTranslationXYZ(0, 0, 0);
    EXPECT_EQ(r.TranslationVector().x(), 0);
}

TEST(Transform3d, AppendAndApplyHeadFirst) {
    Transform3d head;  // identity
    EXPECT_EQ(head.Type(), VOIDALL_TM);
    // A null result means that the node was not linked, so it still belongs to the caller, who
    // deletes it.
    Transform3d* nothing = new Transform3d();
    EXPECT_EQ(head.Append(nothing), nullptr);  // a VOIDALL node is not linked
    delete nothing;
    EXPECT_EQ(head.Append(nullptr), nullptr);
    EXPECT_EQ(head.Type(), VOIDALL_TM);

    Transform3d* turn = new Transform3d(QuarterTurn());
    // A successful append returns the node that was last before, here the head. The new node now
    // belongs to the chain, and the identity head changes to VOIDTRAN so that points reach it.
    EXPECT_EQ(head.Append(turn), &head);
    EXPECT_EQ(head.Type(), VOIDTRAN_TM);
    const Transform3d shift = Shift(10, 0, 0);
    // The previous tail comes back, not the new copy, which is why the copy is fetched with
    // Next(turn) below.
    EXPECT_EQ(head.AppendCopy(&shift), turn);
    // Identity values are not linked either, so the chain keeps its length.
    EXPECT_EQ(head.AppendValues(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0), nullptr);
    Transform3d* last = head.Next(turn);
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last, &shift);
    EXPECT_EQ(head.AppendMatrix(MatrixT(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1), 0), last);

    // Head first: turn, then shift by 10, then lift by 1.
    EXPECT_LT(Gap(head.TransformPoint(Point3d(1, 0, 0)), Point3d(10, 1, 1)), 1e-15);
    // Vectors take the turn but not the two translations.
    EXPECT_LT(Gap(head.TransformVector(Vector3d(1, 0, 0)), Vector3d(0, 1, 0)), 1e-15);
    EXPECT_EQ(head.Type(turn), ROTATION_TM);
    EXPECT_EQ(head.Type(last), TRANSLATION_TM);
    EXPECT_EQ(head.Matrix(last).T1, 10);

    // A VOIDALL head ignores any chain it carries.
    Transform3d detached;
    // Two heads share the nodes for a moment. The link is cut again below, before head.Truncate()
    // drops them, so that detached is not left pointing at them.
    detached.SetNext(head.Next());
    detached.SetType(VOIDALL_TM);
    EXPECT_LT(Gap(detached.TransformPoint(Point3d(1, 0, 0)), Point3d(1, 0, 0)), 0.5e-15);
    detached.SetNext(nullptr);

    // The head is an identity itself, so without its chain it falls back from VOIDTRAN to VOIDALL.
    EXPECT_EQ(head.Truncate(), VOIDALL_TM);
    EXPECT_EQ(head.Next(), nullptr);
}

TEST(Transform3d, LinksOutsideTheChain) {
    Transform3d head = QuarterTurn(1, 0, 0);
    head.AppendValues(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0);
    const Transform3d stranger = Shift(5, 5, 5);
    EXPECT_EQ(head.Type(&stranger), TRANSFORMATION_TM);  // the head's own
    EXPECT_EQ(head.Form(&stranger), 0);
    // Type and Form fall back to the head for an unknown link, but the matrix reads fall back to
    // the identity: T1 is 0, neither the head's 1 nor the stranger's 5.
    EXPECT_EQ(head.Matrix(&stranger).T1, 0);  // the identity
    EXPECT_EQ(head.Matrix(&stranger).R11, 1);
    EXPECT_EQ(head.RotationMatrix(&stranger).Get(0, 1), 0);
    EXPECT_EQ(head.TranslationVector(&stranger).y(), 0);
    // For an unknown link, Next gives the first node of the chain, so a walk that starts from a
    // foreign pointer restarts instead of ending.
    EXPECT_EQ(head.Next(&stranger), head.Next());
    EXPECT_EQ(head.Truncate(&stranger), TRANSFORMATION_TM);  // frees nothing
    ASSERT_NE(head.Next(), nullptr);
    EXPECT_EQ(head.Matrix(head.Next()).T2, 2);
    head.Truncate();
}

TEST(Transform3d, TruncateRenormalisesTheTypes) {
    // A VOIDTRAN head whose chain becomes empty is VOIDALL again.
    Transform3d head;
    const Transform3d shift = Shift(1, 0, 0);
    head.AppendCopy(&shift);
    // The node is changed behind the head's back. The head keeps VOIDTRAN until Truncate works out
    // the types again.
    head.Next()->Set(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0);  // the chain now does nothing
    EXPECT_EQ(head.Type(), VOIDTRAN_TM);
    EXPECT_EQ(head.Truncate(nullptr), VOIDALL_TM);
    EXPECT_EQ(head.Next(), nullptr);

    // Cutting after a node: pass-through nodes left at the end become VOIDALL.
    Transform3d chain = QuarterTurn();
    Transform3d* pass = new Transform3d();
    // An identity in the middle of a chain must be marked VOIDTRAN by hand here, because SetNext
    // links nodes without the filtering that Append does.
    pass->SetType(VOIDTRAN_TM);
    chain.SetNext(pass);
    pass->SetNext(new Transform3d(Shift(1, 0, 0)));
    // The shift after pass is dropped and pass stays. The return value is the type of the head,
    // not of the node that was passed in.
    EXPECT_EQ(chain.Truncate(pass), ROTATION_TM);
    EXPECT_EQ(chain.Type(pass), VOIDALL_TM);
    chain.Truncate();
}

TEST(Transform3d, AssignmentCopiesTheChainDeeply) {
    Transform3d a = QuarterTurn();
    a.AppendValues(1, 0, 0, 0, 1, 0, 0, 0, 1, 7, 0, 0, 0);
    Transform3d b;
    b = a;
    ASSERT_NE(b.Next(), nullptr);
    EXPECT_NE(b.Next(), a.Next());
    EXPECT_EQ(b.Matrix(b.Next()).T1, 7);
    Transform3d c(a);
    EXPECT_NE(c.Next(), a.Next());
    a.Truncate();
    // The chain of a is gone by now, so b must be using nodes of its own: the turn gives (0, 1, 0)
    // and the shift by 7 gives (7, 1, 0).
    EXPECT_LT(Gap(b.TransformPoint(Point3d(1, 0, 0)), Point3d(7, 1, 0)), 1e-15);
    b.Truncate();
    c.Truncate();
}

TEST(Transform3d, TransformCoordinatesReadsTheForm) {
    Transform3d cyl = Shift(0, 0, 0);
    cyl.SetForm(CYLINDRICAL_FORM);
    // The arguments are radius, angle and height: radius 2 at a quarter circle lies on the y axis.
    EXPECT_LT(Gap(cyl.TransformCoordinates(2, kPi / 2, 5), Point3d(0, 2, 5)), 1e-15);
    Transform3d sph = Shift(1, 0, 0);
    sph.SetForm(SPHERICAL_FORM);
    // The arguments are radius, angle from the z axis and angle about it. (2, kPi / 2, 0) is the
    // point (2, 0, 0), and the shift makes it (3, 0, 0).
    EXPECT_LT(Gap(sph.TransformCoordinates(Point3d(2, kPi / 2, 0)), Point3d(3, 0, 0)), 1e-15);
    // At angle 0 from the z axis the point is on that axis, so the third argument, 1, has no
    // effect.
    EXPECT_LT(Gap(sph.TransformCoordinates(2, 0, 1), Point3d(1, 0, 2)), 1e-15);
    Transform3d cart = QuarterTurn();
    cart.SetForm(CARTESIAN_FORM);
    EXPECT_LT(Gap(cart.TransformCoordinates(1, 0, 0), Point3d(0, 1, 0)), 1e-15);
    // Form 0 reads no coordinates: the origin is transformed.
    const Transform3d plain = QuarterTurn(4, 5, 6);
    EXPECT_LT(Gap(plain.TransformCoordinates(9, 9, 9), Point3d(4, 5, 6)), 0.5e-15);
}

TEST(Transform3d, ProductWithAMatrixAppliesTheMatrixFirst) {
    const Transform3d t = QuarterTurn(10, 0, 0);
    MatrixT shift;
    shift.Translation(Vector3d(1, 0, 0));
    const Transform3d p = t * shift;
    EXPECT_EQ(p.Type(), TRANSFORMATION_TM);
    // The matrix moves the origin to (1, 0, 0), the turn takes that to (0, 1, 0) and the
    // translation gives (10, 1, 0). The other order would give (11, 0, 0).
    EXPECT_LT(Gap(p.TransformPoint(Point3d(0, 0, 0)), Point3d(10, 1, 0)), 1e-15);
    const MatrixT mirror(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
    // The form is worked out again from the product, so a mirroring matrix makes it 1.
    EXPECT_EQ((Shift(0, 0, 0) * mirror).Form(), 1);
    EXPECT_EQ(p.Next(), nullptr);
}

}  // namespace
