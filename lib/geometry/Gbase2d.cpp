// Scale, placement matrix, copying and the dump of 2D attribute blocks.
#include "lib/geometry/Gbase2d.h"

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/detail/AttributeDump.h"

// Holds an entity's attributes with an optional scale and matrix, and applies that placement to 2D
// points and vectors. Each owned pointer has a companion value: hasScale_ is 1 only while scale_
// is set, and kind_ is nonzero only while matrix_ is set. The Apply methods test the companion and
// then dereference without a null check, so the two must change together.
Gbase2d::Gbase2d() = default;

Gbase2d::Gbase2d(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const Vector2d* scale,
                 const MatrixP* matrix) {
    Set(id, layer, width, style, scale, matrix);
}

Gbase2d::Gbase2d(const Gbase2d& other) { *this = other; }

Gbase2d& Gbase2d::operator=(const Gbase2d& other) {
    if (this == &other) return *this;
    id_ = other.id_;
    attributes_ = other.attributes_;
    // The copy gets its own scale and matrix, so either block can replace or drop them without
    // affecting the other.
    scale_ = other.scale_ ? std::make_unique<Vector2d>(*other.scale_) : nullptr;
    matrix_ = other.matrix_ ? std::make_unique<MatrixP>(*other.matrix_) : nullptr;
    hasScale_ = other.hasScale_;
    kind_ = other.kind_;
    coordSystem_ = other.coordSystem_;
    return *this;
}

Gbase2d::~Gbase2d() = default;

void Gbase2d::Set(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const Vector2d* scale,
                  const MatrixP* matrix) {
    id_ = id;
    attributes_.layer = layer;
    attributes_.width = width;
    attributes_.style = style;
    SetScale(scale);
    SetMatrix(matrix);
}

// Null leaves the present scale or matrix alone here, whereas passing null to SetScale or
// SetMatrix removes it.
void Gbase2d::SetScaleAndMatrix(const Vector2d* scale, const MatrixP* matrix) {
    if (scale) SetScale(scale);
    if (matrix) SetMatrix(matrix);
}

void Gbase2d::SetAttributes(const AttributeBlock* block) { attributes_ = block ? *block : AttributeBlock(); }

void Gbase2d::SetScale(const Vector2d* scale) {
    if (scale) {
        const ToleranceSet& tol = CurrentToleranceSet();
        // One component outside the tolerance is enough to keep both; (1, 1) falls through to the
        // reset, just as null does.
        if (!tol.EqualSpace(scale->x(), 1.0) || !tol.EqualSpace(scale->y(), 1.0)) {
            hasScale_ = 1;
            scale_ = std::make_unique<Vector2d>(scale->x(), scale->y());
            return;
        }
    }
    scale_.reset();
    hasScale_ = 0;
}

void Gbase2d::SetUniformScale(double s) {
    // Judged by the scale tolerance, not the space tolerance SetScale uses, so the two may
    // disagree on a factor close to 1.
    if (!CurrentToleranceSet().EqualScale(s, 1.0)) {
        hasScale_ = 1;
        scale_ = std::make_unique<Vector2d>(s, s);
        return;
    }
    scale_.reset();
    hasScale_ = 0;
}

void Gbase2d::SetMatrix(const MatrixP* m) {
    kind_ = 0;
    coordSystem_ = 0;
    if (m == nullptr) {
        matrix_.reset();
        return;
    }
    kind_ = m->Kind();
    coordSystem_ = m->Handedness();
    matrix_ = std::make_unique<MatrixP>(*m);
}

Point2d Gbase2d::ApplyToPoint(const Point2d& p) const {
    Point2d r = p;
    // Scale goes first: with scale (2, 3) and a shift of (10, 0), point (1, 1) becomes (2, 3) and
    // then (12, 3); the other order would give (22, 3).
    if (hasScale_ == 1) r = Point2d(p.x() * scale_->x(), p.y() * scale_->y());
    if (kind_ != 0) r = matrix_->TransformPointByKind(r, kind_);
    return r;
}

Vector2d Gbase2d::ApplyToVector(const Vector2d& v, int useScale) const {
    Vector2d r = v;
    if (hasScale_ == 1 && useScale != 0) r = Vector2d(v.x() * scale_->x(), v.y() * scale_->y());
    if (kind_ != 0) r = matrix_->TransformVectorByKind(r, kind_);
    return r;
}

void Gbase2d::Dump() const {
    geometry_detail::DumpAttributeHead(id_, attributes_);
    if (hasScale_ == 1) {
        DebugPrintf(" Scale  x: %e  y: %e  \n\n", scale_->x(), scale_->y());
    } else {
        DebugPrintf("VOIDSCALE.\n\n");
    }
    geometry_detail::DumpPlacementKind(coordSystem_, kind_);
    if (matrix_) matrix_->Dump();
}
