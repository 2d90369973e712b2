// Print/view coordinate conversions and the paper test.
#pragma once

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {
class CShape;

// The single-precision value nearest 1.2, as the view scale.
inline constexpr double kViewScale = 1.2000000476837158;

class FDB_API CFDDrawTool {
public:
    virtual ~CFDDrawTool();
    virtual LONG OnCommand(UINT wParam, LONG lParam);

    // Both directions round to nearest (halves away from zero), so a
    // coordinate survives print -> view -> print unchanged.
    static int CordConvert_PrintToView(int v);
    static int CordConvert_ViewToPrint(int v);
    static void CordConvert_PrintToView(CPoint& p);
    static void CordConvert_ViewToPrint(CPoint& p);
    static void CordConvert_PrintToView(CShape& s);
    static void CordConvert_ViewToPrint(CShape& s);
    // 0 when r lies strictly inside the paper (view units), else 1.
    static int IsExceedPape(const CRect& r);
};

}  // namespace fdb
