// The GDI+ subset the programs draw round faces with: a graphics object on
// a DC, paths of ellipses and rectangles, solid brushes and path gradients.
// Drawing is in the DC's device pixels, without smoothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/WinDefs.h"

namespace win::Gdiplus {

using REAL = float;
using INT = int;
using ARGB = std::uint32_t;
using ULONG_PTR = std::uintptr_t;

enum Status { Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, NotImplemented = 6 };
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };

struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);

class Color {
public:
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
    explicit Color(ARGB argb) : argb_(argb) {}
    BYTE GetA() const { return static_cast<BYTE>(argb_ >> 24); }
    BYTE GetR() const { return static_cast<BYTE>(argb_ >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(argb_ >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(argb_); }
    ARGB GetValue() const { return argb_; }
    void SetFromCOLORREF(COLORREF c) { argb_ = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
        return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
    }

private:
    ARGB argb_ = 0xFF000000;
};

struct PointF {
    PointF() = default;
    PointF(REAL x, REAL y) : X(x), Y(y) {}
    REAL X = 0, Y = 0;
};
struct Point {
    Point() = default;
    Point(INT x, INT y) : X(x), Y(y) {}
    INT X = 0, Y = 0;
};
struct RectF {
    RectF() = default;
    RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
    REAL X = 0, Y = 0, Width = 0, Height = 0;
};
struct Rect {
    Rect() = default;
    Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
    INT X = 0, Y = 0, Width = 0, Height = 0;
};

// A path: closed figures, each an ellipse or a polygon.
class GraphicsPath {
public:
    explicit GraphicsPath(FillMode mode = FillModeAlternate) : mode_(mode) {}
    Status AddEllipse(REAL x, REAL y, REAL w, REAL h);
    Status AddEllipse(INT x, INT y, INT w, INT h) { return AddEllipse(REAL(x), REAL(y), REAL(w), REAL(h)); }
    Status AddEllipse(const RectF& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
    Status AddEllipse(const Rect& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
    Status AddRectangle(const RectF& r);
    Status AddRectangle(const Rect& r) { return AddRectangle(RectF(REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height))); }
    Status AddPolygon(const PointF* points, INT count);
    INT GetPointCount() const;
    FillMode GetFillMode() const { return mode_; }
    void SetFillMode(FillMode m) { mode_ = m; }
    // The outline, flattened to polygons (device pixels).
    const std::vector<std::vector<PointF>>& Figures() const { return figures_; }

private:
    FillMode mode_;
    std::vector<std::vector<PointF>> figures_;
};

class Brush {
public:
    virtual ~Brush() = default;
    // The colour at a point inside the brush's area.
    virtual ARGB ColorAt(REAL x, REAL y) const = 0;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& c) : color_(c) {}
    Status SetColor(const Color& c) {
        color_ = c;
        return Ok;
    }
    Status GetColor(Color* c) const {
        if (c) *c = color_;
        return Ok;
    }
    ARGB ColorAt(REAL, REAL) const override { return color_.GetValue(); }

private:
    Color color_;
};

// Paints the inside of its path only: the centre colour at the centre
// point, the surround colour on the boundary, linear along each ray from
// the centre in between. Several surround colours belong to the boundary's
// points in order and blend along the edges between them.
class PathGradientBrush : public Brush {
public:
    explicit PathGradientBrush(const GraphicsPath* path);
    Status SetCenterColor(const Color& c) {
        center_ = c;
        return Ok;
    }
    Status GetCenterColor(Color* c) const {
        if (c) *c = center_;
        return Ok;
    }
    Status SetCenterPoint(const PointF& p) {
        centerPoint_ = p;
        return Ok;
    }
    Status SetCenterPoint(const Point& p) { return SetCenterPoint(PointF(REAL(p.X), REAL(p.Y))); }
    Status GetCenterPoint(PointF* p) const {
        if (p) *p = centerPoint_;
        return Ok;
    }
    // count: in, how many colours are given; out, how many were taken.
    Status SetSurroundColors(const Color* colors, INT* count);
    INT GetPointCount() const;
    ARGB ColorAt(REAL x, REAL y) const override;
    const GraphicsPath& Path() const { return path_; }

private:
    GraphicsPath path_;
    Color center_{255, 255, 255};
    std::vector<Color> surround_{Color(255, 255, 255)};
    PointF centerPoint_;
};

class Graphics {
public:
    explicit Graphics(HDC dc) : dc_(dc) {}
    static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL w, REAL h);
    Status FillRectangle(const Brush* brush, const Rect& r) { return FillRectangle(brush, r.X, r.Y, r.Width, r.Height); }
    Status FillEllipse(const Brush* brush, INT x, INT y, INT w, INT h);
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL w, REAL h);
    Status FillEllipse(const Brush* brush, const Rect& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
    HDC GetHDC() { return dc_; }
    void ReleaseHDC(HDC) {}

private:
    HDC dc_;
};

}  // namespace win::Gdiplus
