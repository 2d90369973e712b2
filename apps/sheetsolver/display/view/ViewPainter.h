// ViewPainter: the view-bound drawing of entities. It maps model points to
// window pixels through a view space (local x-y = the screen plane), a
// window centre, a half size and a scale, tests whether an entity lies in
// the window, and draws 3D and flange-plane entities on an output device:
// markers, lines, and arcs and circles as elliptical arcs, with arcs seen
// edge-on drawn as the segment they project to, and clipping that keeps
// each visible piece of an arc an arc.
//
// Colour words: bit 0x40000000 draws nothing; bit 0x20000000 takes the
// colour from the entity's drawing code (its layer) through the device's
// palette; otherwise the low 24 bits are a colour 0x00BBGGRR. The word goes
// unchanged to the device as the code of its drawing operations.
#pragma once

#include <cstdint>

#include "apps/sheetsolver/model/BinQuery.h"
#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Box2d.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/EntityAttributes.h"
#include "lib/geometry/Point2d.h"
#include "lib/geometry/Space.h"
#include "lib/window/OutputDevice.h"

// A model visitor and a bin query, so that the model display built on it can
// be handed to the database's walks; its own steps are the bases' defaults.
class ViewPainter : public ModelVisitor, public BinQuery {
public:
    static constexpr std::uint32_t kDrawNothing = 0x40000000u;
    static constexpr std::uint32_t kColourByCode = 0x20000000u;

    // The view space is the identity, the window centre (0, 0), the window
    // box empty; half size and scale are set by the display before drawing.
    explicit ViewPainter(OutputDevice* device = nullptr);
    ~ViewPainter() override;

    void SetDevice(OutputDevice* device) { device_ = device; }
    OutputDevice* Device() const { return device_; }

    // Takes the other space's two matrices when one is given.
    void SetSpace(const Space* space);
    int DefineSpace(const Point3d* origin, const Vector3d* z, const Vector3d* x);
    void SetScale(double s) { scale_ = s; }
    // A scale <= 0 leaves the scale as it is.
    void SetWindow(const Point2d& centre, double halfSize, double scale);
    void SetWindowCorners(const Point2d& p1, const Point2d& p2, double scale);

    double Scale() const { return scale_; }
    double HalfSize() const { return halfSize_; }
    Point2d WindowCentre() const { return centre_; }
    const Space& ViewSpace() const { return space_; }
    const Box2d& WindowBox() const { return box_; }

    double ModelToPixels(double length) const { return length * scale_; }
    double PixelsToModel(double length) const { return length / scale_; }
    Point2d ModelToScreen3d(const Point3d& p) const;
    Vector2d VectorToScreen3d(const Vector3d& v) const;
    Point3d ScreenToModel3d(const Point2d& q) const;
    Vector3d ScreenVectorToModel3d(const Vector2d& v) const;
    Point2d ModelToScreen2d(const Point2d& p) const;
    Vector2d VectorToScreen2d(const Vector2d& v) const;
    Point2d ScreenToModel2d(const Point2d& q) const;
    Vector2d ScreenVectorToModel2d(const Vector2d& v) const;

    // 1 when the entity's box, taken to pixels, lies inside the window box.
    int IsVisible3d(const Entity3d* e) const;
    int IsVisible2d(const Entity2d* e) const;

    // 1 when the device took a pen for the attributes and colour word.
    int SelectEntityPen(const AttributeBlock* a, std::uint32_t colour);
    // Always 1; clip 0 draws without clipping.
    int DrawEntity3d(const Entity3d* e, std::uint32_t colour, int clip);
    int DrawEntity2d(const Entity2d* e, std::uint32_t colour, int clip);

    // Pixels relative to the window centre. 1 when something is left to
    // draw, the ends moved in place; 0 when nothing is, or when a
    // zero-length segment was drawn as a marker.
    int ClipLine(double* x1, double* y1, double* x2, double* y2, const AttributeBlock* a, std::uint32_t colour);
    int SegmentVisible(double x1, double y1, double x2, double y2) const;
    // The arc on the ellipse about (cx, cy) with minor semi-axis major * nz
    // along (nx, ny) and major semi-axis major across it, counter-clockwise
    // from s to e (nz > 0). 1: nothing needs clipping, the caller draws the
    // whole arc; 0: the visible pieces were drawn (or none is visible).
    int ClipArc(double cx, double cy, double sx, double sy, double ex, double ey, double nx, double ny, double major,
                double nz, double sweep, const AttributeBlock* a, std::uint32_t colour);

private:
    Point2d Project3d(const Point3d& p) const;  // pixels relative to the centre
    void DrawSegment(Point2d p1, Point2d p2, const AttributeBlock* a, std::uint32_t colour, int clip);
    void DrawMarkerAt(const Point2d& p, const AttributeBlock* a, std::uint32_t colour);
    void DrawArcPixels(const Point2d& c, Point2d ps, Point2d pe, double nx, double ny, double nz, double b,
                       double sweep, const AttributeBlock* a, std::uint32_t colour, int clip);
    void DrawEllipsePixels(const Point2d& c, const Point2d& ps, double nx, double ny, double nz, double b,
                           double sweep, const AttributeBlock* a, std::uint32_t colour, int clip);

    OutputDevice* device_;
    Space space_;
    Point2d centre_{0.0, 0.0};
    double halfSize_ = 0.0;
    double scale_ = 0.0;
    Box2d box_;
};
