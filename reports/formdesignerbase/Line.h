// A straight line between two points, drawn with a pen in points.
#pragma once

#include "reports/formdesignerbase/Shape.h"

namespace fdb {

class FDB_API CLine : public CShape {
public:
    CLine();
    int InqCommand_Create() override { return 1; }
    int InqCommand_Edit() override { return 2; }
    int InqCommand_Move() override { return 3; }
    CRect InqInvalidateRect() override;
    void MoveLeft(int d) override;
    void MoveRight(int d) override;
    void MoveUp(int d) override;
    void MoveDown(int d) override;
    int CheckEditPoint(CPoint p, CPoint& handle) override;
    int PointHitTest(CPoint p) override;
    ShapeCallback InqCallBackFunc_Edit() override { return &EditLIne; }
    ShapeCallback InqCallBackFunc_Create() override { return &CreateLine; }
    ShapeCallback InqCallBackFunc_Move() override { return &MoveLine; }
    // 3 when the line falls to the right, else 2.
    LONG InqCursorState(UINT message, LONG data) override;
    void Draw(win::CDC* dc, int mode) override;
    void Release() override;
    void EraseCtrl(win::CDC* dc, COLORREF colour) override;

    static int CreateLine(int message, void* data, int extra);
    static int EditLIne(int message, void* data, int extra);
    static int MoveLine(int message, void* data, int extra);
    // A width-1 line; nothing when a equals b.
    static void DrawTmpLine(win::CDC* dc, CPoint a, CPoint b, COLORREF colour, int penStyle);
    // Single pixels every gap + 1 along a horizontal or vertical line.
    static void DrawDotLine(win::CDC* dc, CPoint a, CPoint b, int gap, COLORREF colour);

    void SetPt(CPoint start, CPoint end);
    CPoint InqStartPt() const { return m_start; }
    CPoint InqEndPt() const { return m_end; }
    void SetPenThickness(float t) { m_thickness = t; }
    float InqPenThickness() const { return m_thickness; }
    void SetPenStyle(int s) { m_penStyle = s; }
    int InqPenStyle() const { return m_penStyle; }
    void SetColor(COLORREF c) { m_colour = c; }
    COLORREF InqColor() const { return m_colour; }

private:
    CPoint m_start{0, 0};
    CPoint m_end{0, 0};
    float m_thickness = 0.25f;
    int m_penStyle = 0;
    COLORREF m_colour = 0;
};

}  // namespace fdb
