// PlacedAttributes: the attribute block that Gbase (3D: Vector3d scale,
// MatrixT) and Gbase2d (flange plane: Vector2d scale, MatrixP) share: the
// drawing attributes of an entity (id, line style, width, layer) and its
// optional placement, a per-axis scale and a matrix applied, scale first, to
// every point and vector the entity's setters receive. The block owns its
// scale vector and matrix; copies get their own. Defined for those two forms
// only (in PlacedAttributes.cpp).
#pragma once

#include <cstdint>
#include <memory>

#include "lib/geometry/EntityAttributes.h"

namespace geometry_detail {

// P, V, M: the point, vector (the scale) and placement matrix types.
template <class P, class V, class M>
class PlacedAttributes {
public:
    // No id, layer 0, width 0, SOLID, no scale, no matrix.
    PlacedAttributes();
    PlacedAttributes(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const V* scale,
                     const M* matrix);
    PlacedAttributes(const PlacedAttributes& other);
    PlacedAttributes& operator=(const PlacedAttributes& other);
    ~PlacedAttributes();

    // The four attributes, then SetScale and SetMatrix (a null clears).
    void Set(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const V* scale,
             const M* matrix);
    // Only the non-null ones are set.
    void SetScaleAndMatrix(const V* scale, const M* matrix);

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

    // A scale equal to 1 in every component (or null) removes the scale. The
    // 3D block compares by the scale tolerance, the flange-plane block by
    // the space tolerance (the uniform form of both by the scale tolerance);
    // kept, so flat entities keep or drop their scale as they always have.
    void SetScale(const V* scale);
    void SetUniformScale(double s);
    const V* Scale() const { return scale_.get(); }
    int HasScale() const { return hasScale_; }

    // Holds a copy of *m (even an identity) with its kind and handedness; null frees it.
    void SetMatrix(const M* m);
    const M* Matrix() const { return matrix_.get(); }
    int TransformKind() const { return kind_; }
    int CoordSystem() const { return coordSystem_; }

    // The placed point: scaled, then through the matrix by its kind.
    // Inline for the common unplaced entity, which takes its points as given.
    P ApplyToPoint(const P& p) const { return hasScale_ != 1 && kind_ == 0 ? p : PlacedPoint(p); }
    // The placed vector: scaled only when useScale is set, then rotated.
    V ApplyToVector(const V& v, int useScale) const {
        return (hasScale_ != 1 || useScale == 0) && kind_ == 0 ? v : PlacedVector(v, useScale);
    }

    void Dump() const;

protected:
    // The two forms above when a scale or a matrix applies.
    P PlacedPoint(const P& p) const;
    V PlacedVector(const V& v, int useScale) const;

    std::int32_t id_ = kNoEntityId;
    AttributeBlock attributes_;
    std::unique_ptr<V> scale_;
    std::unique_ptr<M> matrix_;
    int hasScale_ = 0;
    int kind_ = 0;
    int coordSystem_ = 0;
};

}  // namespace geometry_detail
