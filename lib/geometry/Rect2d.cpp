// Corners, resizing about an anchor and aspect fitting of 2D rectangles.
#include "lib/geometry/Rect2d.h"

#include <algorithm>
#include <utility>

// Holds a rectangle as two corners and changes its size about a chosen fixed point. Set keeps the
// corners as given, possibly reversed, while SetFromPoints and Normalize put the smaller
// coordinates first. FitAspect works out a new size and leaves the placing to Resize.
void Rect2d::Set(const Point2d& p, const Point2d& q) {
    x1_ = p.x();
    y1_ = p.y();
    x2_ = q.x();
    y2_ = q.y();
}

void Rect2d::SetFromPoints(const Point2d& p, const Point2d& q) {
    x1_ = std::min(p.x(), q.x());
    x2_ = std::max(p.x(), q.x());
    y1_ = std::min(p.y(), q.y());
    y2_ = std::max(p.y(), q.y());
}

void Rect2d::Get(double* x1, double* y1, double* x2, double* y2) const {
    if (x1) *x1 = x1_;
    if (y1) *y1 = y1_;
    if (x2) *x2 = x2_;
    if (y2) *y2 = y2_;
}

void Rect2d::GetCornerPoints(Point2d* first, Point2d* second) const {
    if (first) first->Set(x1_, y1_);
    if (second) second->Set(x2_, y2_);
}

void Rect2d::GetSize(double* width, double* height) const {
    if (width) *width = Width();
    if (height) *height = Height();
}

void Rect2d::Normalize() {
    if (x2_ < x1_) std::swap(x1_, x2_);
    if (y2_ < y1_) std::swap(y1_, y2_);
}

void Rect2d::Scale(double f) {
    // The centre is taken before the edges move: x from 0 to 10 with f = 0.5 becomes 2.5 to 7.5.
    const double cx = (x1_ + x2_) / 2.0;
    const double cy = (y1_ + y2_) / 2.0;
    x1_ = (x1_ - cx) * f + cx;
    x2_ = (x2_ - cx) * f + cx;
    y1_ = (y1_ - cy) * f + cy;
    y2_ = (y2_ - cy) * f + cy;
}

void Rect2d::Resize(double width, double height, int anchor) {
    const double dw = width - (x2_ - x1_);
    const double dh = height - (y2_ - y1_);
    // The anchor names what stays put: 0 the centre, 1 to 3 the y2 edge, 4 to 6 the y1 edge, 7 the
    // x2 edge and 8 the x1 edge. Widening 0..10 to 14 with anchor 2 gives 0..14. An unknown anchor
    // changes nothing.
    switch (anchor) {
        case 0:
            x1_ -= dw / 2;
            x2_ += dw / 2;
            y1_ -= dh / 2;
            y2_ += dh / 2;
            break;
        case 1:
            x1_ -= dw / 2;
            x2_ += dw / 2;
            y1_ -= dh;
            break;
        case 2:
            x2_ += dw;
            y1_ -= dh;
            break;
        case 3:
            x1_ -= dw;
            y1_ -= dh;
            break;
        case 4:
            x1_ -= dw / 2;
            x2_ += dw / 2;
            y2_ += dh;
            break;
        case 5:
            x2_ += dw;
            y2_ += dh;
            break;
        case 6:
            x1_ -= dw;
            y2_ += dh;
            break;
        case 7:
            x1_ -= dw;
            y1_ -= dh / 2;
            y2_ += dh / 2;
            break;
        case 8:
            x2_ += dw;
            y1_ -= dh / 2;
            y2_ += dh / 2;
            break;
        default: break;
    }
}

void Rect2d::FitAspect(double aspect, int anchor) {
    double w = Width();
    double h = Height();
    // Aspect is height over width and must not be zero. For positive sizes one side grows and
    // neither shrinks: 4 by 2 at aspect 1 becomes 4 by 4. A zero width takes the other branch,
    // avoiding the division.
    if (w != 0.0 && h / w < aspect) {
        h = w * aspect;
    } else {
        w = h / aspect;
    }
    Resize(w, h, anchor);
}
