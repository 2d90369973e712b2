// Gbase: the drawing attributes of a 3D entity (id, line style, width, layer)
// and its optional placement: a per-axis scale and a MatrixT applied, scale
// first, to every point and vector the entity's setters receive. The block
// owns its scale vector and matrix; copies get their own.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/geometry/EntityAttributes.h"
#include "lib/geometry/Gbase2d.h"
#include "lib/geometry/MatrixT.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"

class Gbase {
public:
    // No id, layer 0, width 0, SOLID, no scale, no matrix.
    Gbase();
    Gbase(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const Vector3d* scale,
          const MatrixT* matrix);
    Gbase(const Gbase& other);
    Gbase& operator=(const Gbase& other);
    ~Gbase();

    // The four attributes, then SetScale and SetMatrix (a null clears).
    void Set(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const Vector3d* scale,
             const MatrixT* matrix);
    // Only the non-null ones are set.
    void SetScaleAndMatrix(const Vector3d* scale, const MatrixT* matrix);

    void SetID(std::int32_t id) { id_ = id; }
    std::int32_t ID() const { return id_; }
    // Null gives style 1, width 0.0, layer 0.
    void SetAttributes(const AttributeBlock* block);
    const AttributeBlock* Attributes() const { return &attributes_; }
    AttributeBlock* Attributes() { return &attributes_; }
    void SetWidth(double w) { attributes_.width = w; }
    double Width() const { return attributes_.width; }
    void SetStyle(std::int32_t s) { attributes_.style = s; }
    std::int32_t Style() const { return attributes_.style; }
    void SetLayer(std::int32_t l) { attributes_.layer = l; }
    std::int32_t Layer() const { return attributes_.layer; }

    // A scale equal to 1 in every component within the current scale
    // tolerance (or null) removes the scale.
    void SetScale(const Vector3d* scale);
    void SetUniformScale(double s);
    const Vector3d* Scale() const { return scale_.get(); }
    int HasScale() const { return hasScale_; }

    // Holds a copy of *m (even an identity) with its kind and handedness; null frees it.
    void SetMatrix(const MatrixT* m);
    const MatrixT* Matrix() const { return matrix_.get(); }
    int TransformKind() const { return kind_; }
    int CoordSystem() const { return coordSystem_; }

    // The placed point: scaled, then through the matrix by its kind.
    Point3d ApplyToPoint(const Point3d& p) const;
    // The placed vector: scaled only when useScale is set, then rotated.
    Vector3d ApplyToVector(const Vector3d& v, int useScale) const;

    // Id, style, width and layer of a 2D block; scale and matrix untouched.
    void CopyAttributes(const Gbase2d& other);
    // A 2D block with these four attributes and no scale or matrix.
    Gbase2d ToGbase2d() const;

    void Dump() const;

private:
    std::int32_t id_ = kNoEntityId;
    AttributeBlock attributes_;
    std::unique_ptr<Vector3d> scale_;
    std::unique_ptr<MatrixT> matrix_;
    int hasScale_ = 0;
    int kind_ = 0;
    int coordSystem_ = 0;
};
