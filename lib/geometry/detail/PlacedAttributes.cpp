// The attribute block of Gbase and Gbase2d: scale, placement matrix, copying
// and the dump, with the few steps where the 3D and flange-plane forms differ.
#include "lib/geometry/detail/PlacedAttributes.h"

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/MatrixP.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/Vector2d.h"
#include "lib/geometry/Vector3d.h"

namespace geometry_detail {

namespace {

// Keeps an entity's id and drawing attributes with an optional scale and an optional placement
// matrix, and applies those two to points and vectors. The setters store private copies and keep
// hasScale_ and kind_ in step with them; the placing methods and the dump go by these flags before
// they dereference the scale or transform by the matrix. Scaling comes first, then the matrix. One
// template serves both dimensions, with the overloads at the top chosen by the vector type
// wherever 3D and 2D differ.
bool IsUnitScale(const Vector3d& s) {
    const ToleranceSet& tol = CurrentToleranceSet();
    return tol.EqualScale(s.x(), 1.0) && tol.EqualScale(s.y(), 1.0) && tol.EqualScale(s.z(), 1.0);
}

// The flange plane compares by the space tolerance (see SetScale).
bool IsUnitScale(const Vector2d& s) {
    const ToleranceSet& tol = CurrentToleranceSet();
    return tol.EqualSpace(s.x(), 1.0) && tol.EqualSpace(s.y(), 1.0);
}

// The target pointer is a parameter so that its type selects the 3D or 2D overload; the return
// type alone could not.
void MakeUniform(double s, std::unique_ptr<Vector3d>& scale) { scale = std::make_unique<Vector3d>(s, s, s); }
void MakeUniform(double s, std::unique_ptr<Vector2d>& scale) { scale = std::make_unique<Vector2d>(s, s); }

// Scales each axis on its own about the origin: (1, 2, 3) by (2, 2, 1) gives (2, 4, 3).
Point3d ScaledPoint(const Point3d& p, const Vector3d& s) {
    return Point3d(p.x() * s.x(), p.y() * s.y(), p.z() * s.z());
}
Point2d ScaledPoint(const Point2d& p, const Vector2d& s) { return Point2d(p.x() * s.x(), p.y() * s.y()); }

Vector3d ScaledVector(const Vector3d& v, const Vector3d& s) {
    return Vector3d(v.x() * s.x(), v.y() * s.y(), v.z() * s.z());
}
Vector2d ScaledVector(const Vector2d& v, const Vector2d& s) { return Vector2d(v.x() * s.x(), v.y() * s.y()); }

void DumpScale(const Vector3d& s) { DebugPrintf(" Scale  x: %e  y: %e  z: %e\n\n", s.x(), s.y(), s.z()); }
void DumpScale(const Vector2d& s) { DebugPrintf(" Scale  x: %e  y: %e  \n\n", s.x(), s.y()); }

// " Gbase => ID = ... Layer = ... Width = ... " and the style name, then a line end.
void DumpAttributeHead(std::int32_t id, const AttributeBlock& attributes) {
    static const char* const kStyleNames[] = {"EMPTY        ", "SOLID        ", "DASHED       ",
                                              "PHANTOM      ", "CENTERLINE   ", "DOTTED       "};
    DebugPrintf(" Gbase => ID = %ld ", static_cast<long>(id));
    DebugPrintf(" Layer = %d ", static_cast<int>(attributes.layer));
    DebugPrintf(" Width = %e ", attributes.width);
    // A style outside 0 to 5 is left out, and the line end still follows.
    if (attributes.style >= 0 && attributes.style <= 5) DebugPrintf("%s", kStyleNames[attributes.style]);
    DebugPrintf("\n");
}

// The coordinate-system name and the kind line.
void DumpPlacementKind(int coordSystem, int kind) {
    static const char* const kSystemNames[] = {"RIGHT        ", "LEFT         ", "CARTESIAN    ", "CYLINDRICAL  ",
                                               "SPHERICAL    "};
    static const char* const kKindLines[] = {"VOIDTRAN.      \n\n", "TRANSLATION:   \n\n", "ROTATION:      \n\n",
                                             "TRANSFORMATION:\n\n"};
    // After SetMatrix(nullptr) both codes are 0, so an entity without a matrix prints RIGHT and
    // VOIDTRAN.
    if (coordSystem >= 0 && coordSystem <= 4) DebugPrintf("%s", kSystemNames[coordSystem]);
    if (kind >= 0 && kind <= 3) DebugPrintf("%s", kKindLines[kind]);
}

}  // namespace

template <class P, class V, class M>
PlacedAttributes<P, V, M>::PlacedAttributes() = default;

template <class P, class V, class M>
PlacedAttributes<P, V, M>::PlacedAttributes(std::int32_t id, std::int32_t layer, double width, std::int32_t style,
                                            const V* scale, const M* matrix) {
    Set(id, layer, width, style, scale, matrix);
}

template <class P, class V, class M>
PlacedAttributes<P, V, M>::PlacedAttributes(const PlacedAttributes& other) {
    *this = other;
}

template <class P, class V, class M>
PlacedAttributes<P, V, M>& PlacedAttributes<P, V, M>::operator=(const PlacedAttributes& other) {
    if (this == &other) return *this;
    id_ = other.id_;
    attributes_ = other.attributes_;
    // Scale and matrix are cloned, so changing or destroying one object leaves the other's
    // placement intact.
    scale_ = other.scale_ ? std::make_unique<V>(*other.scale_) : nullptr;
    matrix_ = other.matrix_ ? std::make_unique<M>(*other.matrix_) : nullptr;
    // The flags must travel with the pointers, because PlacedPoint dereferences scale_ and matrix_
    // on the strength of the flags alone.
    hasScale_ = other.hasScale_;
    kind_ = other.kind_;
    coordSystem_ = other.coordSystem_;
    return *this;
}

template <class P, class V, class M>
PlacedAttributes<P, V, M>::~PlacedAttributes() = default;

template <class P, class V, class M>
void PlacedAttributes<P, V, M>::Set(std::int32_t id, std::int32_t layer, double width, std::int32_t style,
                                    const V* scale, const M* matrix) {
    id_ = id;
    attributes_.layer = layer;
    attributes_.width = width;
    attributes_.style = style;
    // Null is passed on and clears the old scale or matrix, unlike in SetScaleAndMatrix.
    SetScale(scale);
    SetMatrix(matrix);
}

template <class P, class V, class M>
void PlacedAttributes<P, V, M>::SetScaleAndMatrix(const V* scale, const M* matrix) {
    // Null here means keep the present value, so either part can be replaced alone.
    if (scale) SetScale(scale);
    if (matrix) SetMatrix(matrix);
}

template <class P, class V, class M>
void PlacedAttributes<P, V, M>::SetAttributes(const AttributeBlock* block) {
    // A null block resets layer, width and style to the defaults of AttributeBlock; id and
    // placement stay.
    attributes_ = block ? *block : AttributeBlock();
}

template <class P, class V, class M>
void PlacedAttributes<P, V, M>::SetScale(const V* scale) {
    // Null and a scale within tolerance of 1 on every axis both end as no scale, which spares the
    // multiplication later. A scale of (1, 1, 2) is stored because one axis differs.
    if (scale && !IsUnitScale(*scale)) {
        hasScale_ = 1;
        scale_ = std::make_unique<V>(*scale);
        return;
    }
    scale_.reset();
    hasScale_ = 0;
}

template <class P, class V, class M>
void PlacedAttributes<P, V, M>::SetUniformScale(double s) {
    // Both dimensions use the scale tolerance here, whereas SetScale compares a Vector2d by the
    // space tolerance, so close to 1 the two setters can decide differently.
    if (!CurrentToleranceSet().EqualScale(s, 1.0)) {
        hasScale_ = 1;
        MakeUniform(s, scale_);
        return;
    }
    scale_.reset();
    hasScale_ = 0;
}

template <class P, class V, class M>
void PlacedAttributes<P, V, M>::SetMatrix(const M* m) {
    // Cleared before the null test, so that dropping the matrix also leaves kind 0, which the
    // placing methods take as nothing to apply.
    kind_ = 0;
    coordSystem_ = 0;
    if (m == nullptr) {
        matrix_.reset();
        return;
    }
    // Kind and handedness are read once and cached beside the copy. Later changes to the caller's
    // matrix have no effect until SetMatrix is called again.
    kind_ = m->Kind();
    coordSystem_ = m->Handedness();
    matrix_ = std::make_unique<M>(*m);
}

template <class P, class V, class M>
P PlacedAttributes<P, V, M>::PlacedPoint(const P& p) const {
    P r = p;
    // The order matters: with a uniform scale of 2 and a translation by (5, 0, 0), the point (1,
    // 2, 3) becomes (2, 4, 6) and then (7, 4, 6). Translating first would give (12, 4, 6).
    if (hasScale_ == 1) r = ScaledPoint(p, *scale_);
    // A nonzero kind implies a stored matrix, since SetMatrix sets the two together.
    if (kind_ != 0) r = matrix_->TransformPointByKind(r, kind_);
    return r;
}

template <class P, class V, class M>
V PlacedAttributes<P, V, M>::PlacedVector(const V& v, int useScale) const {
    V r = v;
    // A useScale of 0 skips the scale but not the matrix, for vectors whose length must not follow
    // the entity's scale.
    if (hasScale_ == 1 && useScale != 0) r = ScaledVector(v, *scale_);
    if (kind_ != 0) r = matrix_->TransformVectorByKind(r, kind_);
    return r;
}

template <class P, class V, class M>
void PlacedAttributes<P, V, M>::Dump() const {
    DumpAttributeHead(id_, attributes_);
    if (hasScale_ == 1) {
        DumpScale(*scale_);
    } else {
        DebugPrintf("VOIDSCALE.\n\n");
    }
    DumpPlacementKind(coordSystem_, kind_);
    // This tests the pointer and not the kind, so a stored matrix of kind 0 is still printed
    // although it is never applied.
    if (matrix_) matrix_->Dump();
}

// The member definitions live in this source file, so other files can link only against the
// combinations instantiated here. A further one needs its own line and matching overloads of the
// helpers above.
template class PlacedAttributes<Point3d, Vector3d, MatrixT>;
template class PlacedAttributes<Point2d, Vector2d, MatrixP>;

}  // namespace geometry_detail
