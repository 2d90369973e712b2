// The plane values of the turret library: points and rectangles in single
// precision, held as Left, Bottom, Right, Top with y up. StnRect is a plain
// value of four floats (no virtual table).
#pragma once

#include "tooling/turretlayout/TurretExport.h"

namespace turret {

inline constexpr float kPointTolerance = 1e-6f;
inline constexpr float kRectTolerance = 0.001f;

// The anchor kept fixed by StnRect::Size.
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

class TURRET_API StnPoint {
public:
    StnPoint() = default;
    StnPoint(float px, float py) : x(px), y(py) {}

    void Set(float px, float py) { x = px; y = py; }
    void SetX(float v) { x = v; }
    void SetY(float v) { y = v; }
    float GetX() const { return x; }
    float GetY() const { return y; }

    StnPoint& operator+=(float v) { x += v; y += v; return *this; }
    StnPoint& operator-=(float v) { x -= v; y -= v; return *this; }
    StnPoint& operator*=(float v) { x *= v; y *= v; return *this; }
    StnPoint& operator/=(float v) { x /= v; y /= v; return *this; }
    StnPoint& operator+=(const StnPoint& p) { x += p.x; y += p.y; return *this; }
    StnPoint& operator-=(const StnPoint& p) { x -= p.x; y -= p.y; return *this; }
    StnPoint operator+(const StnPoint& p) const { return {x + p.x, y + p.y}; }
    StnPoint operator-(const StnPoint& p) const { return {x - p.x, y - p.y}; }
    StnPoint operator+(float v) const { return {x + v, y + v}; }
    StnPoint operator-(float v) const { return {x - v, y - v}; }
    StnPoint operator*(float v) const { return {x * v, y * v}; }
    StnPoint operator/(float v) const { return {x / v, y / v}; }
    StnPoint operator-() const { return {-x, -y}; }

    bool operator==(const StnPoint& p) const;
    bool operator!=(const StnPoint& p) const;
    // Lexicographic: by x, then y.
    bool operator<(const StnPoint& p) const;
    bool operator>(const StnPoint& p) const;

    float Dist(const StnPoint& p) const;
    // Counter-clockwise about the centre; the sine and cosine of the last
    // angle are kept for the next call.
    void Rotate(const StnPoint& centre, double angle);

    float x = 0;
    float y = 0;
};

class TURRET_API StnRect {
public:
    StnRect() = default;
    StnRect(float left, float bottom, float right, float top) : m_left(left), m_bottom(bottom), m_right(right), m_top(top) {}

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
    void Size(float w, float h, GravType g);
    void Grow(float f);

    int operator<(const StnRect& o) const;
    int operator>(const StnRect& o) const;
    int operator&(const StnRect& o) const;
    int operator==(const StnRect& o) const;
    int operator!=(const StnRect& o) const;
    int contain(const StnPoint& p) const;

    StnPoint Center() const;
    void CenterMoveTo(const StnPoint& p);
    void OffsetHVRect(float dx, float dy);
    // Writes each edge whose pointer is not null.
    void Bounds(float* left, float* bottom, float* right, float* top) const;
    // The rectangle that maps onto ref as ref maps onto this one; a
    // rectangle with an unset (beyond 1e10) or zero extent stays as it is.
    void ZoomOutRect(const StnRect& ref);

private:
    float m_left = 0;
    float m_bottom = 0;
    float m_right = 0;
    float m_top = 0;
};

// The rotation cache is process-wide; tests start from a known state.
void ResetRotateCache();
// How often Rotate has computed a sine and cosine.
long RotateCacheMisses();

}  // namespace turret
