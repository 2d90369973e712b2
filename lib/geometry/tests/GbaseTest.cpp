// Entity attribute blocks: unit scales dropped within the tolerance, the
// placement matrix and its kind, scale before matrix, owned copies.
#include <gtest/gtest.h>

#include <numbers>

#include "lib/geometry/Gbase.h"
#include "lib/geometry/Gbase2d.h"
#include "lib/geometry/tests/KernelTestSupport.h"

namespace {

using kernel_test::Gap;
using kernel_test::Gap2;

// Pins down how Gbase and its 2D twin Gbase2d hold attributes, an optional scale and an optional
// placement matrix. The setters decide what is stored and derive the flags read back through
// HasScale, TransformKind and CoordSystem; ApplyToPoint and ApplyToVector then act by those flags.
// Most expectations therefore set something, read the flag and push a point through. gtest builds
// a new fixture per test, so the tolerance set is installed before each body and the previous one
// put back after it.
class GbaseTest : public ::testing::Test {
protected:
    // Order is coordinate, angle, scale, space, bulge. Scale (1e-4) and space (1e-6) differ on
    // purpose: a deviation between them shows which of the two a setter compares against.
    kernel_test::ScopedToleranceSet tol{1e-9, 1e-6, 1e-4, 1e-6, 1e-9};
};

TEST_F(GbaseTest, FreshBlock) {
    const Gbase g;
    EXPECT_EQ(g.ID(), 2147483647);
    EXPECT_EQ(g.Style(), 1);
    EXPECT_EQ(g.Width(), 0.0);
    EXPECT_EQ(g.Layer(), 0);
    EXPECT_EQ(g.Scale(), nullptr);
    EXPECT_EQ(g.HasScale(), 0);
    EXPECT_EQ(g.Matrix(), nullptr);
    EXPECT_EQ(g.TransformKind(), 0);
    EXPECT_EQ(g.CoordSystem(), 0);
    // Arguments run ID, layer, width, style, then scale and matrix; a swap of layer and style
    // would show as 2 and 3 exchanged.
    const Gbase set(7, 3, 0.5, 2, nullptr, nullptr);
    EXPECT_EQ(set.ID(), 7);
    EXPECT_EQ(set.Layer(), 3);
    EXPECT_EQ(set.Width(), 0.5);
    EXPECT_EQ(set.Style(), 2);
}

TEST_F(GbaseTest, UnitScaleWithinTheScaleToleranceIsDropped) {
    Gbase g;
    // The deviation of 0.5e-4 is under the scale tolerance of 1e-4, so the block stores no scale
    // at all and Scale() stays null.
    const Vector3d almost(1, 1, 1 + 0.5e-4);
    g.SetScale(&almost);
    EXPECT_EQ(g.Scale(), nullptr);
    EXPECT_EQ(g.HasScale(), 0);
    const Vector3d stretch(1, 1, 2);
    g.SetScale(&stretch);
    ASSERT_NE(g.Scale(), nullptr);
    EXPECT_EQ(g.HasScale(), 1);
    EXPECT_LT(Gap(g.ApplyToPoint(Point3d(1, 1, 1)), Point3d(1, 1, 2)), 0.5e-15);
    g.SetScale(nullptr);
    EXPECT_EQ(g.HasScale(), 0);
    g.SetUniformScale(3.0);
    EXPECT_EQ(g.Scale()->y(), 3);
    // A unit factor also removes a scale that is already held, so callers need not clear it with
    // null first.
    g.SetUniformScale(1.0);
    EXPECT_EQ(g.Scale(), nullptr);
    EXPECT_EQ(g.HasScale(), 0);
}

TEST_F(GbaseTest, MatrixKindDecidesWhatApplies) {
    Gbase g;
    // R11 is off by 1e-8, under the space tolerance of 1e-6, so the kind is 0. The exact
    // comparison of x below proves the product is skipped, since multiplying would give
    // 2.00000002.
    const MatrixT nearIdentity(1 + 1e-8, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
    g.SetMatrix(&nearIdentity);
    ASSERT_NE(g.Matrix(), nullptr);  // held even though it does nothing
    EXPECT_EQ(g.TransformKind(), 0);
    EXPECT_EQ(g.ApplyToPoint(Point3d(2, 3, 4)).x(), 2);  // returned unchanged

    MatrixT shift;
    shift.Translation(Vector3d(5, 0, 0));
    g.SetMatrix(&shift);
    EXPECT_EQ(g.TransformKind(), 1);
    EXPECT_LT(Gap(g.ApplyToPoint(Point3d(1, 0, 0)), Point3d(6, 0, 0)), 0.5e-15);
    // A translation moves points but leaves vectors alone.
    EXPECT_LT(Gap(g.ApplyToVector(Vector3d(1, 0, 0), 1), Vector3d(1, 0, 0)), 0.5e-15);

    // The determinant is -1, which CoordSystem reports as 1; a mirror without translation still
    // counts as kind 2.
    const MatrixT mirror(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
    g.SetMatrix(&mirror);
    EXPECT_EQ(g.CoordSystem(), 1);
    EXPECT_EQ(g.TransformKind(), 2);

    // Scale first, then the matrix; the vector form may skip the scale.
    MatrixT turn;
    // The arguments are sine and cosine, so (1, 0) is a quarter turn. The point goes (1, 0, 0) to
    // (2, 0, 0) by the scale, to (0, 2, 0) by the turn, then to (0, 2, 10); scaling last would
    // give z = 20.
    turn.SetRotationZ(1, 0);
    turn.SetTranslationXYZ(0, 0, 10);
    const Vector3d twice(2, 2, 2);
    g.SetScaleAndMatrix(&twice, &turn);
    EXPECT_EQ(g.TransformKind(), 3);
    EXPECT_LT(Gap(g.ApplyToPoint(Point3d(1, 0, 0)), Point3d(0, 2, 10)), 1e-15);
    EXPECT_LT(Gap(g.ApplyToVector(Vector3d(1, 0, 0), 0), Vector3d(0, 1, 0)), 1e-15);
    EXPECT_LT(Gap(g.ApplyToVector(Vector3d(1, 0, 0), 1), Vector3d(0, 2, 0)), 1e-15);
    g.SetScaleAndMatrix(nullptr, nullptr);  // nulls change nothing here
    EXPECT_EQ(g.TransformKind(), 3);
    // Unlike the null pair above, a null given to SetMatrix clears the matrix and resets both
    // derived flags.
    g.SetMatrix(nullptr);
    EXPECT_EQ(g.Matrix(), nullptr);
    EXPECT_EQ(g.TransformKind(), 0);
    EXPECT_EQ(g.CoordSystem(), 0);
}

TEST_F(GbaseTest, AssignmentCopiesIntoOwnStorage) {
    const Vector3d stretch(1, 2, 3);
    MatrixT shift;
    shift.Translation(Vector3d(1, 0, 0));
    Gbase source(5, 6, 0.25, 3, &stretch, &shift);
    Gbase copy;
    copy = source;
    ASSERT_NE(copy.Scale(), nullptr);
    ASSERT_NE(copy.Matrix(), nullptr);
    // Different addresses with equal values show a deep copy; a shared pointer would tie the two
    // blocks' lifetimes together.
    EXPECT_NE(copy.Scale(), source.Scale());
    EXPECT_NE(copy.Matrix(), source.Matrix());
    EXPECT_EQ(copy.Scale()->z(), 3);
    EXPECT_EQ(copy.TransformKind(), 1);
    EXPECT_EQ(copy.ID(), 5);

    const Gbase plain;
    // Assigning from a block without scale or matrix must also drop what the target held, or stale
    // placement would survive.
    copy = plain;
    EXPECT_EQ(copy.Scale(), nullptr);
    EXPECT_EQ(copy.Matrix(), nullptr);
    EXPECT_EQ(copy.HasScale(), 0);
    EXPECT_EQ(copy.TransformKind(), 0);

    // The source loses its scale after the copy is made, and the copy still reads 2, so the
    // constructor duplicates storage too.
    const Gbase constructed(source);
    source.SetScale(nullptr);
    EXPECT_EQ(constructed.Scale()->y(), 2);
}

TEST_F(GbaseTest, AttributeBlockAndConversionsTo2d) {
    Gbase g(9, 4, 1.5, 5, nullptr, nullptr);
    const AttributeBlock* block = g.Attributes();
    EXPECT_EQ(block->style, 5);
    EXPECT_EQ(block->layer, 4);
    Gbase other;
    other.SetAttributes(block);
    EXPECT_EQ(other.Width(), 1.5);
    // The ID is set first to show that resetting the attributes with null restores style, width
    // and layer but leaves the ID alone.
    other.SetID(77);
    other.SetAttributes(nullptr);
    EXPECT_EQ(other.Style(), 1);
    EXPECT_EQ(other.Width(), 0.0);
    EXPECT_EQ(other.Layer(), 0);
    EXPECT_EQ(other.ID(), 77);

    const Gbase2d flat = g.ToGbase2d();
    EXPECT_EQ(flat.ID(), 9);
    EXPECT_EQ(flat.Style(), 5);
    EXPECT_EQ(flat.Scale(), nullptr);
    const Vector3d stretch(2, 2, 2);
    Gbase placed(1, 1, 1, 1, &stretch, nullptr);
    // CopyAttributes takes over the ID as well, here 1 becomes 3, but not the scale or matrix.
    placed.CopyAttributes(Gbase2d(3, 8, 0.75, 2, nullptr, nullptr));
    EXPECT_EQ(placed.ID(), 3);
    EXPECT_EQ(placed.Layer(), 8);
    EXPECT_EQ(placed.HasScale(), 1);  // untouched
}

TEST_F(GbaseTest, Flat2dTwinUsesTheSpaceToleranceForItsVectorScale) {
    Gbase2d g;
    // Within the scale tolerance (1e-4) but not within the space tolerance (1e-6).
    const Vector2d almost(1, 1 + 1e-5);
    g.SetScale(&almost);
    EXPECT_EQ(g.HasScale(), 1);
    // The same 1e-5 deviation is dropped here, because the uniform setter compares against the
    // scale tolerance.
    g.SetUniformScale(1 + 1e-5);
    EXPECT_EQ(g.HasScale(), 0);
    // The uneven scale exposes the order: (2, 0) becomes (1, 0), then (0, 1) after the turn.
    // Turning first would give (0, 2), as y has factor 1.
    const Vector2d half(0.5, 1);
    MatrixP turn;
    turn.SetRotation(1, 0);
    g.SetScaleAndMatrix(&half, &turn);
    EXPECT_EQ(g.TransformKind(), 2);
    EXPECT_LT(Gap2(g.ApplyToPoint(Point2d(2, 0)), Point2d(0, 1)), 1e-15);
    EXPECT_LT(Gap2(g.ApplyToVector(Vector2d(2, 0), 0), Vector2d(0, 2)), 1e-15);
    // The last two arguments are the translation, so this mirror also moves by 3 in x and its kind
    // is 3 instead of 2.
    const MatrixP mirror(-1, 0, 0, 1, 3, 0);
    g.SetMatrix(&mirror);
    EXPECT_EQ(g.CoordSystem(), 1);
    EXPECT_EQ(g.TransformKind(), 3);
    Gbase2d copy;
    copy = g;
    EXPECT_NE(copy.Matrix(), g.Matrix());
    EXPECT_EQ(copy.Matrix()->T1, 3);
    copy = Gbase2d();
    EXPECT_EQ(copy.Matrix(), nullptr);
    copy.SetAttributes(nullptr);
    EXPECT_EQ(copy.Style(), 1);
}

}  // namespace
