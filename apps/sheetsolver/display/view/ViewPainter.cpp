// Entity drawing: projection to pixels, window tests, pens, and the line
// and arc clipping against the window square.
#include "apps/sheetsolver/display/view/ViewPainter.h"

#include <cmath>
#include <utility>

#include "lib/geometry/ToleranceSet.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Drops the fraction towards zero, so 2.9 gives 2. A NaN fails the first comparison and comes out
// as -2000000000.
std::int32_t Trunc(double v) {
    // The device takes whole pixels; far-off points are held in range
    // rather than overflowing the conversion.
    if (!(v > -2e9)) return -2000000000;
    if (!(v < 2e9)) return 2000000000;
    return static_cast<std::int32_t>(v);
}

double Length2(double x, double y) { return std::sqrt(x * x + y * y); }

}  // namespace

ViewPainter::ViewPainter(OutputDevice* device) : device_(device) {}

ViewPainter::~ViewPainter() = default;

void ViewPainter::SetSpace(const Space* space) {
    if (space) space_.Set(*space);
}

int ViewPainter::DefineSpace(const Point3d* origin, const Vector3d* z, const Vector3d* x) {
    return space_.Define(origin, z, x);
}

// Centre, half size and box belong together: clipping uses the half size on offsets from the
// centre, while the IsVisible tests use the box in absolute window pixels.
void ViewPainter::SetWindow(const Point2d& centre, double halfSize, double scale) {
    centre_ = centre;
    halfSize_ = halfSize;
    if (scale > 0.0) scale_ = scale;
    box_.Set(Point2d(centre.x() - halfSize, centre.y() - halfSize), Point2d(centre.x() + halfSize, centre.y() + halfSize));
}

void ViewPainter::SetWindowCorners(const Point2d& p1, const Point2d& p2, double scale) {
    centre_ = Point2d((p1.x() + p2.x()) * 0.5, (p1.y() + p2.y()) * 0.5);
    // Half the diagonal, not half a side: corners (0, 0) and (800, 800) give about 565.7. The
    // circle of that radius passes through the corners, so a limit set by it covers the whole box.
    halfSize_ = Distance2d(p1, p2) * 0.5;
    if (scale > 0.0) scale_ = scale;
    box_.Set(p1, p2);
}

// Leaves out the window centre, because the clipping code takes offsets from it; the centre is
// added back just before the device call.
Point2d ViewPainter::Project3d(const Point3d& p) const {
    const Point2d q = space_.Translate().ProjectPoint(p);
    return Point2d(q.x() * scale_, q.y() * scale_);
}

Point2d ViewPainter::ModelToScreen3d(const Point3d& p) const {
    const Point2d q = Project3d(p);
    return Point2d(centre_.x() + q.x(), centre_.y() + q.y());
}

Vector2d ViewPainter::VectorToScreen3d(const Vector3d& v) const {
    const Vector2d q = space_.Translate().ProjectVector(v);
    return Vector2d(q.x() * scale_, q.y() * scale_);
}

// Takes the pixel at local depth 0, in the plane of the view space. With centre (400, 400) and
// scale 2, pixel (500, 380) gives local (50, -10, 0). The scale starts at 0, so it must be set
// before this division.
Point3d ViewPainter::ScreenToModel3d(const Point2d& q) const {
    return space_.ToGlobal(Point3d((q.x() - centre_.x()) / scale_, (q.y() - centre_.y()) / scale_, 0.0));
}

Vector3d ViewPainter::ScreenVectorToModel3d(const Vector2d& v) const {
    return space_.VectorToGlobal(Vector3d(v.x() / scale_, v.y() / scale_, 0.0));
}

Point2d ViewPainter::ModelToScreen2d(const Point2d& p) const {
    const Point2d q = space_.Translate().TransformPoint2d(p);
    return Point2d(centre_.x() + q.x() * scale_, centre_.y() + q.y() * scale_);
}

Vector2d ViewPainter::VectorToScreen2d(const Vector2d& v) const {
    const Vector2d q = space_.Translate().TransformVector2d(v);
    return Vector2d(q.x() * scale_, q.y() * scale_);
}

Point2d ViewPainter::ScreenToModel2d(const Point2d& q) const {
    const Point3d p = ScreenToModel3d(q);
    return Point2d(p.x(), p.y());
}

Vector2d ViewPainter::ScreenVectorToModel2d(const Vector2d& v) const {
    const Vector3d p = ScreenVectorToModel3d(v);
    return Vector2d(p.x(), p.y());
}

// The box is collected in view-space axes, so scaling and shifting its x and y limits is enough to
// get pixels. A box that took in nothing has its minimum above its maximum.
int ViewPainter::IsVisible3d(const Entity3d* e) const {
    if (!e) return 0;
    Box3d b;
    ExtendBox3d(b, *e, &space_);
    if (b.minX > b.maxX) return 0;
    Box2d px;
    px.Set(Point2d(b.minX * scale_ + centre_.x(), b.minY * scale_ + centre_.y()),
           Point2d(b.maxX * scale_ + centre_.x(), b.maxY * scale_ + centre_.y()));
    return box_.ContainsBox(&px, 0.0);
}

int ViewPainter::IsVisible2d(const Entity2d* e) const {
    if (!e) return 0;
    Box2d b;
    ExtendBox2d(b, *e);
    if (b.minX > b.maxX) return 0;
    Box2d px;
    px.Set(ModelToScreen2d(b.Min()), ModelToScreen2d(b.Max()));
    return box_.ContainsBox(&px, 0.0);
}

// Returns 0 when there is no device, so the drawing methods need no check of their own: they touch
// device_ only after this has succeeded.
int ViewPainter::SelectEntityPen(const AttributeBlock* a, std::uint32_t colour) {
    if (!a || (colour & kDrawNothing) || !device_) return 0;
    // The width is a model length: it grows with the scale.
    const double w = ModelToPixels(a->width);
    const auto style = static_cast<std::int16_t>(a->style);
    // The by-code bit wins over the low 24 bits: 0x200000FF takes the layer and ignores the FF.
    if (colour & kColourByCode) return device_->SetPenByCode(style, w, a->layer) ? 1 : 0;
    return device_->SetPenByColor(style, w, colour & 0xFFFFFFu) ? 1 : 0;
}

void ViewPainter::DrawMarkerAt(const Point2d& p, const AttributeBlock* a, std::uint32_t colour) {
    // The limit is a circle about the window centre, whatever the clip flag of the caller. With
    // half size 400, offset (300, 300) is about 424 away and is dropped.
    if (Length2(p.x(), p.y()) > halfSize_) return;
    if (SelectEntityPen(a, colour))
        device_->DrawMarker(Trunc(centre_.x() + p.x()), Trunc(centre_.y() + p.y()), colour);
}

void ViewPainter::DrawSegment(Point2d p1, Point2d p2, const AttributeBlock* a, std::uint32_t colour, int clip) {
    double x1 = p1.x(), y1 = p1.y(), x2 = p2.x(), y2 = p2.y();
    // Clips before the centre is added, as ClipLine expects offsets. On 0 it may already have
    // drawn a marker.
    if (clip && !ClipLine(&x1, &y1, &x2, &y2, a, colour)) return;
    if (!SelectEntityPen(a, colour)) return;
    device_->DrawLine(Trunc(centre_.x() + x1), Trunc(centre_.y() + y1), Trunc(centre_.x() + x2),
                      Trunc(centre_.y() + y2), colour);
}

void ViewPainter::DrawArcPixels(const Point2d& c, Point2d ps, Point2d pe, double nx, double ny, double nz,
                                double b, double sweep, const AttributeBlock* a, std::uint32_t colour, int clip) {
    // After a 0 the visible pieces are already on the device, and going on would draw the whole
    // arc over them. ClipArc takes the major semi-axis before nz, the reverse of the order here.
    if (clip && !ClipArc(c.x(), c.y(), ps.x(), ps.y(), pe.x(), pe.y(), nx, ny, b, nz, sweep, a, colour)) return;
    if (!SelectEntityPen(a, colour)) return;
    device_->DrawArc(centre_.x() + c.x(), centre_.y() + c.y(), centre_.x() + ps.x(), centre_.y() + ps.y(),
                     centre_.x() + pe.x(), centre_.y() + pe.y(), nx, ny, b * nz, b, colour);
}

void ViewPainter::DrawEllipsePixels(const Point2d& c, const Point2d& ps, double nx, double ny, double nz, double b,
                                    double sweep, const AttributeBlock* a, std::uint32_t colour, int clip) {
    // Start and end are the same point, so the sweep has to tell ClipArc that the curve goes all
    // the way round.
    if (clip && !ClipArc(c.x(), c.y(), ps.x(), ps.y(), ps.x(), ps.y(), nx, ny, b, nz, sweep, a, colour)) return;
    if (!SelectEntityPen(a, colour)) return;
    device_->DrawEllipse(centre_.x() + c.x(), centre_.y() + c.y(), centre_.x() + ps.x(), centre_.y() + ps.y(), nx,
                         ny, b * nz, b, colour);
}

int ViewPainter::DrawEntity3d(const Entity3d* e, std::uint32_t colour, int clip) {
    if (!e || (colour & kDrawNothing)) return 1;
    const AttributeBlock* a = e->Attributes();
    const int type = e->Type();
    if (type == EntityTypes::POINT) {
        DrawMarkerAt(Project3d(*e->StartPoint()), a, colour);
        return 1;
    }
    if (type == EntityTypes::LINE) {
        DrawSegment(Project3d(*e->StartPoint()), Project3d(*e->EndPoint()), a, colour, clip);
        return 1;
    }
    if (!EntityTypes::IsArc(type) || !e->Direction()) return 1;
    const Point2d c = Project3d(*e->Center());
    // In view space the unit normal shapes the ellipse: (nx, ny) points along the minor axis and
    // nz is the foreshortening. Radius 10 at scale 4 with nz 0.5 gives semi-axes 40 and 20.
    const Vector3d n = Unit3d(space_.VectorToLocal(*e->Direction()));
    double nx = n.x(), ny = n.y(), nz = n.z();
    const double b = e->Length() * scale_;
    const Point2d ps = Project3d(*e->StartPoint());
    if (type == EntityTypes::CIRCLE) {
        nz = std::fabs(nz);
        // A circle too small or too thin is drawn as its major axis, at right angles to (nx, ny).
        // Seen face-on, nx and ny are 0 and the segment shrinks to a point, which ClipLine can
        // turn into a marker.
        if (b < 2.0 || b * nz < 1.0) {
            DrawSegment(Point2d(c.x() - b * ny, c.y() + b * nx), Point2d(c.x() + b * ny, c.y() - b * nx), a, colour,
                        clip);
            return 1;
        }
        DrawEllipsePixels(c, ps, nx, ny, nz, b, e->Parameter(nullptr), a, colour, clip);
        return 1;
    }
    Point2d pe = Project3d(*e->EndPoint());
    Point2d from = ps;
    if (b < 2.0) {
        DrawSegment(ps, pe, a, colour, clip);
        return 1;
    }
    if (std::fabs(b * nz) < 1.0) {
        // Seen edge-on: the segment the arc projects to. The diameter that
        // projects longest ends at D1 and D2; which of them the arc passes
        // decides how far the segment reaches beyond the arc's ends.
        const double r = e->Length();
        // At right angles to the normal and without depth, v lies in the arc's plane and parallel
        // to the screen, so this diameter is not foreshortened.
        const Vector3d v(-ny * r, nx * r, 0.0);
        const Vector3d vg = space_.VectorToGlobal(v);
        const Point3d d1 = *e->Center() + vg, d2 = *e->Center() - vg;
        // Positive codes: on the arc (an end or between them).
        const bool on1 = e->IsPointOn(d1) > 0, on2 = e->IsPointOn(d2) > 0;
        const Point2d q1 = Project3d(d1), q2 = Project3d(d2);
        const Vector2d vs(ps.x() - c.x(), ps.y() - c.y()), ve(pe.x() - c.x(), pe.y() - c.y());
        const double vl = Length2(v.x(), v.y());
        // Which end of the diameter a pixel vector points to: the sign of
        // its component along v (ends at the centre point to neither).
        auto side = [&](const Vector2d& w) {
            const double along = (w.x() * v.x() + w.y() * v.y()) / vl;
            return along > 1e-9 ? 1 : (along < -1e-9 ? -1 : 0);
        };
        const double ls = vs.Length(), le = ve.Length();
        // For an arc that passes q, picks the arc end lying farthest from q along the line. With q
        // at +100, ends at +30 and +80 give +30, ends at -20 and -60 give -60, and ends at +30 and
        // -20 give -20.
        auto reach = [&](int wanted, const Point2d& q) {
            const int ss = side(vs) == wanted, se = side(ve) == wanted;
            Point2d start;
            if (ss && se)
                start = le <= ls ? pe : ps;
            else if (ss || se)
                start = ss ? pe : ps;
            else
                start = le >= ls ? pe : ps;
            return std::make_pair(start, q);
        };
        // If the arc passes neither end of the diameter, its projection runs one way from start to
        // end, so its own ends bound the segment.
        Point2d s1 = ps, s2 = pe;
        if (on1 && on2) {
            s1 = q1;
            s2 = q2;
        } else if (on1) {
            std::tie(s1, s2) = reach(1, q1);
        } else if (on2) {
            std::tie(s1, s2) = reach(-1, q2);
        }
        DrawSegment(s1, s2, a, colour, clip);
        return 1;
    }
    if (nz <= 0.0) {
        // Counter-clockwise on the screen.
        std::swap(from, pe);
        // Reversing the normal keeps the minor axis on the same line and makes nz positive, which
        // ClipArc needs: it divides by nz and uses major * nz as a length.
        nx = -nx;
        ny = -ny;
        nz = -nz;
    }
    DrawArcPixels(c, from, pe, nx, ny, nz, b, e->Parameter(nullptr), a, colour, clip);
    return 1;
}

int ViewPainter::DrawEntity2d(const Entity2d* e, std::uint32_t colour, int clip) {
    if (!e || (colour & kDrawNothing)) return 1;
    const AttributeBlock* a = e->Attributes();
    const MatrixT& t = space_.Translate();
    auto px = [&](const Point2d& p) {
        const Point2d q = t.TransformPoint2d(p);
        return Point2d(q.x() * scale_, q.y() * scale_);
    };
    const int type = e->Type();
    if (type == EntityTypes::POINT) {
        DrawMarkerAt(px(*e->StartPoint()), a, colour);
        return 1;
    }
    if (type == EntityTypes::LINE) {
        DrawSegment(px(*e->StartPoint()), px(*e->EndPoint()), a, colour, clip);
        return 1;
    }
    if (!EntityTypes::IsArc(type)) return 1;
    const Point2d c = px(*e->Center());
    const double b = e->Length() * scale_;
    Point2d ps = px(*e->StartPoint());
    if (type == EntityTypes::CIRCLE) {
        // Flat entities are taken as facing the screen: nz 1 makes both semi-axes equal to b, so
        // no edge-on case arises here.
        DrawEllipsePixels(c, ps, 1.0, 0.0, 1.0, b, 2.0 * kPi, a, colour, clip);
        return 1;
    }
    const double sweep = e->Parameter(nullptr);
    Point2d pe = px(*e->EndPoint());
    // A negative sweep runs clockwise; swapping the ends and dropping the sign gives the same
    // curve. From (10, 0) to (0, -10) by -90 degrees becomes (0, -10) to (10, 0) by +90.
    if (sweep <= 0.0) std::swap(ps, pe);
    DrawArcPixels(c, ps, pe, 1.0, 0.0, 1.0, b, std::fabs(sweep), a, colour, clip);
    return 1;
}

int ViewPainter::ClipLine(double* x1, double* y1, double* x2, double* y2, const AttributeBlock* a,
                          std::uint32_t colour) {
    const double dx = *x2 - *x1, dy = *y2 - *y1;
    const double l = Length2(dx, dy);
    const double h = halfSize_;
    // Must come before the division by l. Without attributes a point inside the limit goes back
    // unchanged with 1, and the caller carries on with it.
    if (CurrentToleranceSet().EqualCoord(l, 0.0)) {
        if (Length2(*x1, *y1) > h) return 0;
        if (!a) return 1;
        if (!SelectEntityPen(a, colour)) return 0;
        device_->DrawMarker(Trunc(centre_.x() + *x1), Trunc(centre_.y() + *y1), colour);
        return 0;
    }
    const double ux = dx / l, uy = dy / l;
    if (std::fabs(ux * *y1 - uy * *x1) > h) return 0;
    // The start's position along the line, measured from the point nearest the window centre; the
    // part from -h to h is kept. With h 100, (-150, 0) to (50, 0) has l 200, t -150, tmax 250 and
    // tmin 50, so the end stays and the start moves to (-100, 0).
    const double t = ux * *x1 + uy * *y1;
    const double tmax = h - t, tmin = -h - t;
    if (tmax < 0.0 || tmin > l) return 0;
    const double sx = *x1, sy = *y1;
    if (tmax < l) {
        *x2 = sx + tmax * ux;
        *y2 = sy + tmax * uy;
    }
    if (tmin > 0.0) {
        *x1 = sx + tmin * ux;
        *y1 = sy + tmin * uy;
    }
    return 1;
}

// Makes the same tests as ClipLine without drawing or moving anything; the two must change
// together, or their answers would differ for the same segment.
int ViewPainter::SegmentVisible(double x1, double y1, double x2, double y2) const {
    const double dx = x2 - x1, dy = y2 - y1;
    const double l = Length2(dx, dy);
    const double h = halfSize_;
    if (CurrentToleranceSet().EqualCoord(l, 0.0)) return Length2(x1, y1) <= h ? 1 : 0;
    const double ux = dx / l, uy = dy / l;
    if (std::fabs(ux * y1 - uy * x1) > h) return 0;
    const double t = ux * x1 + uy * y1;
    if (h - t < 0.0 || -h - t > l) return 0;
    return 1;
}
