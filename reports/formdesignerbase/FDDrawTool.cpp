#include "reports/formdesignerbase/FDDrawTool.h"

#include <cmath>

#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Line.h"

namespace fdb {

CFDDrawTool::~CFDDrawTool() = default;
LONG CFDDrawTool::OnCommand(UINT, win::LPARAM) { return 0; }

// Rounded to the nearest unit both ways: truncating (850 print units to 1020
// view units and back to 849) moved every control by a unit at each save and
// load, so a template crept across the page as it was edited.
int CFDDrawTool::CordConvert_PrintToView(int v) { return static_cast<int>(std::lround(v * kViewScale)); }
int CFDDrawTool::CordConvert_ViewToPrint(int v) { return static_cast<int>(std::lround(v / kViewScale)); }

void CFDDrawTool::CordConvert_PrintToView(CPoint& p) {
    p.x = CordConvert_PrintToView(static_cast<int>(p.x));
    p.y = CordConvert_PrintToView(static_cast<int>(p.y));
}
void CFDDrawTool::CordConvert_ViewToPrint(CPoint& p) {
    p.x = CordConvert_ViewToPrint(static_cast<int>(p.x));
    p.y = CordConvert_ViewToPrint(static_cast<int>(p.y));
}

namespace {
template <typename Convert>
void ConvertShape(CShape& s, Convert convert) {
    if (s.InqType() == kShapeLine) {
        auto& line = static_cast<CLine&>(s);
        CPoint a = line.InqStartPt(), b = line.InqEndPt();
        convert(a);
        convert(b);
        line.SetPt(a, b);
        return;
    }
    const CRect r = s.InqRect();
    CPoint a(r.left, r.top), b(r.right, r.bottom);
    convert(a);
    convert(b);
    s.SetRect(a, b);
}
}  // namespace

void CFDDrawTool::CordConvert_PrintToView(CShape& s) {
    ConvertShape(s, [](CPoint& p) { CordConvert_PrintToView(p); });
}
void CFDDrawTool::CordConvert_ViewToPrint(CShape& s) {
    ConvertShape(s, [](CPoint& p) { CordConvert_ViewToPrint(p); });
}

int CFDDrawTool::IsExceedPape(const CRect& r) {
    CFormDesigner* doc = CFormDesigner::Instance();
    const float w = doc ? doc->InqPapeWidth() : 8.5f, h = doc ? doc->InqPapeHeight() : 11.0f;
    const int pw = CordConvert_PrintToView(static_cast<int>(w * 100)),
              ph = CordConvert_PrintToView(static_cast<int>(h * 100));
    return (r.left > 0 && r.top > 0 && r.right < pw && r.bottom < ph) ? 0 : 1;
}

}  // namespace fdb
