// Handles and hit tests common to the controls that fill a rectangle.
#pragma once

#include "reports/formdesignerbase/Shape.h"

namespace fdb {

class FDB_API CRectShape : public CShape {
public:
    using CShape::CShape;
    // The eight handles: corners and edge middles, each reached within 15 units.
    int CheckEditPoint(CPoint p, CPoint& handle) override;
    // Inside the rectangle, borders included.
    int PointHitTest(CPoint p) override;
    void Release() override { delete this; }

protected:
    void DrawHandles(win::CDC* dc, int mode);
};

}  // namespace fdb
