// GDI drawing shared by the controls.
#pragma once

#include <string>

#include "reports/formdesignerbase/BoxStyle.h"

namespace fdb::detail {

// Pen width in print units of a thickness in points.
int PenWidth(float points);
// The control's font for drawing: height from points to print units, then
// grown by 1.4 on screen (modes 0 and 1).
LOGFONT DrawingFont(const LOGFONT& f, int mode);

void DrawHandle(win::CDC* dc, CPoint p);
void DrawLine(win::CDC* dc, CPoint a, CPoint b, float thickness, int style, COLORREF colour);
void DrawBox(win::CDC* dc, const CRect& r, const BoxStyle& box);
// Text inside r, cut at the box; align 0 left, 1 centre, 2 right.
void DrawBoxText(win::CDC* dc, const CRect& r, const std::string& text, const LOGFONT& font, int align,
                 int mode, bool singleLine);

}  // namespace fdb::detail
