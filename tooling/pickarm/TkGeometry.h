// The plane values of the unloader library: points, rectangles (y up, held
// as Left, Bottom, Right, Top and never normalised) and cup circles, all in
// single precision in the host's world unit.
#pragma once

#include "tooling/pickarm/PickArmExport.h"

namespace pickarm {

// Points are equal within this; the state, search and preview use it for
// their float ties too.
inline constexpr float kPointTolerance = 1e-6f;
// Rectangle edges are equal within this.
inline constexpr float kRectTolerance = 0.001f;

// The anchor kept fixed by TkRect::Size.
enum GravType {
    GravCenter = 0,
    GravTopMiddle = 1,
    GravTopLeft = 2,
    GravTopRight = 3,
    GravBottomMiddle = 4,
    GravBottomLeft = 5,
    GravBottomRight = 6,
    GravRightMiddle = 7,
    GravLeftMiddle = 8
};

class PICKARM_API TkPoint {
public:
    TkPoint() = default;
    TkPoint(float px, float py) : x(px), y(py) {}

    void Set(float px, float py) { x = px; y = py; }
    void SetX(float v) { x = v; }
    void SetY(float v) { y = v; }
    float GetX() const { return x; }
    float GetY() const { return y; }

    TkPoint& operator+=(float v) { x += v; y += v; return *this; }
    TkPoint& operator-=(float v) { x -= v; y -= v; return *this; }
    TkPoint& operator*=(float v) { x *= v; y *= v; return *this; }
    TkPoint& operator/=(float v) { x /= v; y /= v; return *this; }
    TkPoint& operator+=(const TkPoint& p) { x += p.x; y += p.y; return *this; }
    TkPoint& operator-=(const TkPoint& p) { x -= p.x; y -= p.y; return *this; }
    TkPoint operator+(const TkPoint& p) const { return {x + p.x, y + p.y}; }
    TkPoint operator-(const TkPoint& p) const { return {x - p.x, y - p.y}; }
    TkPoint operator+(float v) const { return {x + v, y + v}; }
    TkPoint operator-(float v) const { return {x - v, y - v}; }
    TkPoint operator*(float v) const { return {x * v, y * v}; }
    TkPoint operator/(float v) const { return {x / v, y / v}; }
    TkPoint operator-() const { return {-x, -y}; }

    bool operator==(const TkPoint& p) const;
    bool operator!=(const TkPoint& p) const;
    // Lexicographic: by x, then y.
    bool operator<(const TkPoint& p) const;
    bool operator>(const TkPoint& p) const;

    // Euclidean distance in single precision.
    float Dist(const TkPoint& p) const;

    float x = 0;
    float y = 0;
};

class PICKARM_API TkRect {
public:
    TkRect() = default;
    TkRect(float left, float bottom, float right, float top) : m_left(left), m_bottom(bottom), m_right(right), m_top(top) {}
    TkRect(const TkRect&) = default;
    TkRect& operator=(const TkRect&) = default;
    virtual ~TkRect();

    void Left(float v) { m_left = v; }
    void Bottom(float v) { m_bottom = v; }
    void Right(float v) { m_right = v; }
    void Top(float v) { m_top = v; }
    float Left() const { return m_left; }
    float Bottom() const { return m_bottom; }
    float Right() const { return m_right; }
    float Top() const { return m_top; }
    void Set(float left, float bottom, float right, float top);

    float Width() const { return m_right - m_left; }
    float Height() const { return m_top - m_bottom; }
    void Size(float* width, float* height) const;
    // Resizes to w by h keeping the anchor g fixed; other values change nothing.
    void Size(float w, float h, GravType g);
    // Scales about the centre by f.
    void Grow(float f);

    // This inside o, edges included.
    int operator<(const TkRect& o) const;
    // o strictly inside this.
    int operator>(const TkRect& o) const;
    // Overlap, touching edges included.
    int operator&(const TkRect& o) const;
    int operator==(const TkRect& o) const;
    int operator!=(const TkRect& o) const;
    // Strictly inside; a point on an edge is outside.
    int contain(const TkPoint& p) const;

private:
    float m_left = 0;
    float m_bottom = 0;
    float m_right = 0;
    float m_top = 0;
};

class PICKARM_API TkCircle {
public:
    TkCircle() = default;
    TkCircle(const TkPoint& centre, float radius) : m_radius(radius), m_center(centre) {}
    void Set(const TkPoint& centre, float radius) { m_center = centre; m_radius = radius; }
    void SetRadius(float r) { m_radius = r; }
    float GetRadius() const { return m_radius; }
    void SetCenter(const TkPoint& c) { m_center = c; }
    TkPoint& GetCenter() { return m_center; }
    const TkPoint& GetCenter() const { return m_center; }

private:
    float m_radius = 0;
    TkPoint m_center;
};

}  // namespace pickarm
