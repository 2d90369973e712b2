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
// Handle squares in the colour: a solid pen of width 0 and a brush of it.
void EraseHandleSquares(win::CDC* dc, const CPoint* points, int count, COLORREF colour);
// The box again in the colour: its pen style and width, filled when opaque.
void EraseBox(win::CDC* dc, const CRect& r, const BoxStyle& box, COLORREF colour);
// The four sides as dotted lines (a pixel every second unit).
void DrawDottedFrame(win::CDC* dc, const CRect& r, COLORREF colour);
// "&" doubled so no character is taken as a mnemonic.
std::string DoubleAmpersands(const std::string& text);
// A label's lines (split at line feeds, carriage returns dropped) from the
// top of the box shrunk by 5, one "111" high each; the last band is cut at
// the bottom and no further line is drawn. Returns the lines drawn.
int DrawLabelLines(win::CDC* dc, const CRect& r, const std::string& text, const LOGFONT& font, int align, int mode,
                   const BoxStyle& box);
void DrawBoxText(win::CDC* dc, const CRect& r, const std::string& text, const LOGFONT& font, int align,
                 int mode, bool singleLine, bool opaque = false);

}  // namespace fdb::detail
