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
    // lParam is pointer-sized: a command may hand over a pointer.
    virtual LONG OnCommand(UINT wParam, win::LPARAM lParam);

    // The create or edit callback of the shape type 0 to 6 with the mouse
    // message and its points; 0 for other types.
    static int CreatePattern(int type, int message, void* data, int extra);
    static int EditPattern(int type, int message, void* data, int extra);
    // Moves every selected shape (the type is not used): rubber outlines
    // while dragged, a move command when released; -1 for no offset.
    static int MovePattern(int type, int message, void* data, int extra);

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

// The line tool: a command whose wParam high word is 103 runs
// CLine::MoveLine with the message, data and third value lParam points to.
class FDB_API CFDDrawLineTool : public CFDDrawTool {
public:
    ~CFDDrawLineTool() override;
    LONG OnCommand(UINT wParam, win::LPARAM lParam) override;
    struct MoveArgs {
        int message;
        void* data;
        int extra;
    };
};

}  // namespace fdb
