// Gbase2d: the flange-plane twin of Gbase, with a 2D scale and a MatrixP.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/geometry/EntityAttributes.h"
#include "lib/geometry/MatrixP.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Vector2d.h"

class Gbase2d {
public:
    Gbase2d();
    Gbase2d(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const Vector2d* scale,
            const MatrixP* matrix);
    Gbase2d(const Gbase2d& other);
    Gbase2d& operator=(const Gbase2d& other);
    ~Gbase2d();

    void Set(std::int32_t id, std::int32_t layer, double width, std::int32_t style, const Vector2d* scale,
             const MatrixP* matrix);
    void SetScaleAndMatrix(const Vector2d* scale, const MatrixP* matrix);

    void SetID(std::int32_t id) { id_ = id; }
    std::int32_t ID() const { return id_; }
    void SetAttributes(const AttributeBlock* block);
    const AttributeBlock* Attributes() const { return &attributes_; }
    AttributeBlock* Attributes() { return &attributes_; }
    void SetWidth(double w) { attributes_.width = w; }
    double Width() const { return attributes_.width; }
    void SetStyle(std::int32_t s) { attributes_.style = s; }
    std::int32_t Style() const { return attributes_.style; }
    void SetLayer(std::int32_t l) { attributes_.layer = l; }
    std::int32_t Layer() const { return attributes_.layer; }

    // Compared with 1 by the space tolerance, unlike the 3D twin (the uniform
    // form uses the scale tolerance); kept, so flat entities keep or drop
    // their scale as they always have.
    void SetScale(const Vector2d* scale);
    void SetUniformScale(double s);
    const Vector2d* Scale() const { return scale_.get(); }
    int HasScale() const { return hasScale_; }

    void SetMatrix(const MatrixP* m);
    const MatrixP* Matrix() const { return matrix_.get(); }
    int TransformKind() const { return kind_; }
    int CoordSystem() const { return coordSystem_; }

    Point2d ApplyToPoint(const Point2d& p) const;
    Vector2d ApplyToVector(const Vector2d& v, int useScale) const;

    void Dump() const;

private:
    std::int32_t id_ = kNoEntityId;
    AttributeBlock attributes_;
    std::unique_ptr<Vector2d> scale_;
    std::unique_ptr<MatrixP> matrix_;
    int hasScale_ = 0;
    int kind_ = 0;
    int coordSystem_ = 0;
};
