/*
 * Gives the point and rectangle types their comparisons, distance and resizing by handing the work
 * to planemath. Rectangles are turned into planemath::Edges on the way in, and the two methods
 * that change one write the result back through Set. Nothing here reorders edges.
 */
#include "tooling/pickarm/TkGeometry.h"

#include "tooling/planemath/PlaneMath.h"

namespace pickarm {
namespace {

// Both sides define their own tolerances, so a change to just one of them stops the build here.
static_assert(kPointTolerance == planemath::kPointTolerance && kRectTolerance == planemath::kRectTolerance);
// The shared arithmetic takes the anchor by value.
static_assert(int{GravCenter} == planemath::Center && int{GravTopMiddle} == planemath::TopMiddle &&
              int{GravTopLeft} == planemath::TopLeft && int{GravTopRight} == planemath::TopRight &&
              int{GravBottomMiddle} == planemath::BottomMiddle && int{GravBottomLeft} == planemath::BottomLeft &&
              int{GravBottomRight} == planemath::BottomRight && int{GravRightMiddle} == planemath::RightMiddle &&
              int{GravLeftMiddle} == planemath::LeftMiddle);

planemath::Edges EdgesOf(const TkRect& r) { return {r.Left(), r.Bottom(), r.Right(), r.Top()}; }

}  // namespace

bool TkPoint::operator==(const TkPoint& p) const { return planemath::PointEqual(*this, p); }
bool TkPoint::operator!=(const TkPoint& p) const { return planemath::PointUnequal(*this, p); }
bool TkPoint::operator<(const TkPoint& p) const { return planemath::PointLess(*this, p); }
bool TkPoint::operator>(const TkPoint& p) const { return p < *this; }
float TkPoint::Dist(const TkPoint& p) const { return planemath::Dist(*this, p); }

// Defined out of line so that the class's vtable is emitted with this file.
TkRect::~TkRect() = default;

void TkRect::Set(float left, float bottom, float right, float top) {
    m_left = left;
    m_bottom = bottom;
    m_right = right;
    m_top = top;
}

// Either pointer may be null when only one measure is wanted. Crossed edges give a negative value:
// left 5 and right 2 yield a width of -3.
void TkRect::Size(float* width, float* height) const {
    if (width) *width = Width();
    if (height) *height = Height();
}

void TkRect::Size(float w, float h, GravType g) {
    const planemath::Edges e = planemath::Resized(EdgesOf(*this), w, h, g);
    Set(e.left, e.bottom, e.right, e.top);
}

void TkRect::Grow(float f) {
    const planemath::Edges e = planemath::Grown(EdgesOf(*this), f);
    Set(e.left, e.bottom, e.right, e.top);
}

// This is containment, not an ordering, so it can't serve as a sort key. Nor is it the mirror of
// operator>: with a = (0,0,1,1) and b = (0,0,2,2), a < b gives 1 but b > a gives 0, because they
// share edges.
int TkRect::operator<(const TkRect& o) const { return planemath::Inside(EdgesOf(*this), EdgesOf(o)) ? 1 : 0; }
int TkRect::operator>(const TkRect& o) const { return planemath::StrictlyHolds(EdgesOf(*this), EdgesOf(o)) ? 1 : 0; }
int TkRect::operator&(const TkRect& o) const { return planemath::Overlap(EdgesOf(*this), EdgesOf(o)) ? 1 : 0; }
int TkRect::operator==(const TkRect& o) const { return planemath::RectEqual(EdgesOf(*this), EdgesOf(o)) ? 1 : 0; }
int TkRect::operator!=(const TkRect& o) const { return planemath::RectUnequal(EdgesOf(*this), EdgesOf(o)) ? 1 : 0; }
int TkRect::contain(const TkPoint& p) const { return planemath::Contains(EdgesOf(*this), p) ? 1 : 0; }

}  // namespace pickarm
