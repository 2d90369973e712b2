// Handles and hit tests common to the controls that fill a rectangle.
#pragma once

#include "reports/formdesignerbase/Shape.h"

namespace fdb {

// The eight handles of r in the order a press looks them up in: (left,
// bottom), (centre, bottom), (right, bottom), (left, middle), (right,
// middle), (left, top), (centre, top), (right, top).
FDB_API void RectHandles(const CRect& r, CPoint out[8]);
FDB_API int RectCursorState(const CRect& r, CPoint p);
FDB_API int RectExtendKind(const CRect& r, CPoint handle);

class FDB_API CRectShape : public CShape {
public:
    using CShape::CShape;
    // The eight handles: corners and edge middles, each reached within 15 units.
    int CheckEditPoint(CPoint p, CPoint& handle) override;
    // Inside the rectangle, borders included.
    int PointHitTest(CPoint p) override;
    // The cursor of the handle the packed point names exactly (see
    // PackCursorPoint): 3, 6, 2 or 5, else 0.
    LONG InqCursorState(UINT message, LONG data) override;
    void Release() override { delete this; }
    // 2 for a corner, 1 for the middle of the top or bottom edge, 0 for the
    // middle of the left or right edge, else 3.
    int CanExtendToWhere(CPoint handle) const;

protected:
    void DrawHandles(win::CDC* dc, int mode);
    // The eight handles in the colour (a solid pen of width 0), when selected.
    void EraseHandles(win::CDC* dc, COLORREF colour);
};

}  // namespace fdb
