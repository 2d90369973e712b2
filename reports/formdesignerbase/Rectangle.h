// A framed, optionally filled rectangle.
#pragma once

#include "reports/formdesignerbase/BoxStyle.h"
#include "reports/formdesignerbase/RectShape.h"

namespace fdb {

class FDB_API CRectangle : public CRectShape {
public:
    CRectangle() : CRectShape(kShapeRectangle) {}
    int InqCommand_Create() override { return 4; }
    int InqCommand_Edit() override { return 5; }
    int InqCommand_Move() override { return 6; }
    ShapeCallback InqCallBackFunc_Edit() override { return &EditRectangle; }
    ShapeCallback InqCallBackFunc_Create() override { return &CreateRectangle; }
    ShapeCallback InqCallBackFunc_Move() override { return &MoveRectangle; }
    void Draw(win::CDC* dc, int mode) override;
    void EraseCtrl(win::CDC* dc, COLORREF colour) override;
    FDB_BOX_STYLE_ACCESSORS

    static int CreateRectangle(int message, void* data, int extra);
    static int EditRectangle(int message, void* data, int extra);
    static int MoveRectangle(int message, void* data, int extra);
    // |p.x - q.x| <= 15 and |p.y - q.y| <= 15.
    static int PointTest_WithDistool(CPoint p, CPoint q);
    // One handle square at p, skipped outside the paper.
    static void DrawSelectRectangle(win::CDC* dc, CPoint p);
    // The normalised rectangle, width-1 pen, no fill; nothing when a equals b.
    static void DrawTmpRect(win::CDC* dc, CPoint a, CPoint b, COLORREF colour, int penStyle);

private:
    BoxStyle m_box;
};

}  // namespace fdb
