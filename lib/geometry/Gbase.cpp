// Scale, placement matrix, copying and the dump of 3D attribute blocks.
#include "lib/geometry/Gbase.h"

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/geometry/detail/AttributeDump.h"

Gbase::Gbase() = default;

Gbase::Gbase(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const Vector3d* scale,
             const MatrixT* matrix) {
    Set(id, layer, width, style, scale, matrix);
}

Gbase::Gbase(const Gbase& other) { *this = other; }

Gbase& Gbase::operator=(const Gbase& other) {
    if (this == &other) return *this;
    id_ = other.id_;
    attributes_ = other.attributes_;
    scale_ = other.scale_ ? std::make_unique<Vector3d>(*other.scale_) : nullptr;
    matrix_ = other.matrix_ ? std::make_unique<MatrixT>(*other.matrix_) : nullptr;
    hasScale_ = other.hasScale_;
    kind_ = other.kind_;
    coordSystem_ = other.coordSystem_;
    return *this;
}

Gbase::~Gbase() = default;

void Gbase::Set(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const Vector3d* scale,
                const MatrixT* matrix) {
    id_ = id;
    attributes_.layer = layer;
    attributes_.width = width;
    attributes_.style = style;
    SetScale(scale);
    SetMatrix(matrix);
}

void Gbase::SetScaleAndMatrix(const Vector3d* scale, const MatrixT* matrix) {
    if (scale) SetScale(scale);
    if (matrix) SetMatrix(matrix);
}

void Gbase::SetAttributes(const AttributeBlock* block) { attributes_ = block ? *block : AttributeBlock(); }

void Gbase::SetScale(const Vector3d* scale) {
    if (scale) {
        const ToleranceSet& tol = CurrentToleranceSet();
        if (!tol.EqualScale(scale->x(), 1.0) || !tol.EqualScale(scale->y(), 1.0) || !tol.EqualScale(scale->z(), 1.0)) {
            hasScale_ = 1;
            scale_ = std::make_unique<Vector3d>(scale->x(), scale->y(), scale->z());
            return;
        }
    }
    scale_.reset();
    hasScale_ = 0;
}

void Gbase::SetUniformScale(double s) {
    if (!CurrentToleranceSet().EqualScale(s, 1.0)) {
        hasScale_ = 1;
        scale_ = std::make_unique<Vector3d>(s, s, s);
        return;
    }
    scale_.reset();
    hasScale_ = 0;
}

void Gbase::SetMatrix(const MatrixT* m) {
    kind_ = 0;
    coordSystem_ = 0;
    if (m == nullptr) {
        matrix_.reset();
        return;
    }
    kind_ = m->Kind();
    coordSystem_ = m->Handedness();
    matrix_ = std::make_unique<MatrixT>(*m);
}

Point3d Gbase::ApplyToPoint(const Point3d& p) const {
    Point3d r = p;
    if (hasScale_ == 1) r = Point3d(p.x() * scale_->x(), p.y() * scale_->y(), p.z() * scale_->z());
    if (kind_ != 0) r = matrix_->TransformPointByKind(r, kind_);
    return r;
}

Vector3d Gbase::ApplyToVector(const Vector3d& v, int useScale) const {
    Vector3d r = v;
    if (hasScale_ == 1 && useScale != 0) r = Vector3d(v.x() * scale_->x(), v.y() * scale_->y(), v.z() * scale_->z());
    if (kind_ != 0) r = matrix_->TransformVectorByKind(r, kind_);
    return r;
}

void Gbase::CopyAttributes(const Gbase2d& other) {
    id_ = other.ID();
    attributes_ = *other.Attributes();
}

Gbase2d Gbase::ToGbase2d() const {
    return Gbase2d(id_, attributes_.layer, attributes_.width, attributes_.style, nullptr, nullptr);
}

void Gbase::Dump() const {
    geometry_detail::DumpAttributeHead(id_, attributes_);
    if (hasScale_ == 1) {
        DebugPrintf(" Scale  x: %e  y: %e  z: %e\n\n", scale_->x(), scale_->y(), scale_->z());
    } else {
        DebugPrintf("VOIDSCALE.\n\n");
    }
    geometry_detail::DumpPlacementKind(coordSystem_, kind_);
    if (matrix_) matrix_->Dump();
}
