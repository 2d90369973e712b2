// A table whose columns come from the product catalogue; the host's output
// tool draws its contents.
#pragma once

#include <string>
#include <vector>

#include "platform/win/AfxGdi.h"
#include "reports/formdesignerbase/RectShape.h"

namespace fdb {

// The engine's table tool draws the header row: the names of the columns,
// wrapped into as many lines as the widest needs, in grey cells on screen.
// A host derives from it to draw the table's rows as well.
class FDB_API CTableControlOutPutTool {
public:
    CTableControlOutPutTool() = default;
    CTableControlOutPutTool(const CTableControlOutPutTool&) = delete;
    CTableControlOutPutTool& operator=(const CTableControlOutPutTool&) = delete;
    virtual ~CTableControlOutPutTool();
    // The name shown for a column whose id is -1; the engine answers "NULL".
    virtual std::string GetColumnName(int columnIndex);
    // Null brush, transparent background; in mode 0 the table's rectangle;
    // the header in the head font; the DC as it was.
    virtual void Draw(win::CDC* dc, int mode);
    // The header row in r (y growing upward: r.bottom is its top); answers
    // its number of text lines. Mode -1 measures only.
    int DrawHeader(win::HDC dc, int mode, const CRect& r);
    int DrawHeader(win::HDC dc, int mode) { return DrawHeader(dc, mode, rect); }
    // Select the head or text font for drawing in a mode; answer the font
    // selected before.
    win::CFont* SelectHeaderFont(win::CDC* dc, int mode);
    win::CFont* SelectTextFont(win::CDC* dc, int mode);

    CRect rect{0, 0, 0, 0};
    int tableType = 0;
    std::vector<int> columnIds;
    std::vector<float> widthScales;
    LOGFONT headFont;
    LOGFONT textFont;

private:
    // The name shown for column i: its catalogue description, or the
    // host's name for a column of id -1.
    std::string ShownName(int i);
    win::CFont headShown_, textShown_;
};

class FDB_API CTableControl : public CRectShape {
public:
    CTableControl();
    int InqCommand_Create() override { return 16; }
    int InqCommand_Edit() override { return 17; }
    int InqCommand_Move() override { return 18; }
    ShapeCallback InqCallBackFunc_Edit() override { return &EditTableControl; }
    ShapeCallback InqCallBackFunc_Create() override { return &CreateTableControl; }
    ShapeCallback InqCallBackFunc_Move() override { return &MoveTableControl; }
    // The eight handles, then the inner column borders (handle (x, p.y)).
    int CheckEditPoint(CPoint p, CPoint& handle) override;
    // The rectangle's answers, 5 on a column border.
    LONG InqCursorState(UINT message, LONG data) override;
    void Draw(win::CDC* dc, int mode) override;
    void EraseCtrl(win::CDC* dc, COLORREF colour) override;
    static int CreateTableControl(int message, void* data, int extra);
    // Handle resizes, and dragging a column border (the two columns beside
    // it share their width anew; no command is executed).
    static int EditTableControl(int message, void* data, int extra);
    static int MoveTableControl(int message, void* data, int extra);
    // The x of the border after each column but the last.
    std::vector<int> InqColumnBorders() const;
    // The last scale becomes 1 minus the others (the own list for null).
    void AdjustScale(std::vector<float>* scales);

    int InqTableType() const { return m_tableType; }
    void SetTableType(int t) { m_tableType = t; }
    std::vector<int>& InqColumnIDList() { return m_columns; }
    std::vector<float>& InqWidthScaleList() { return m_scales; }
    const std::vector<int>& InqColumnIDList() const { return m_columns; }
    const std::vector<float>& InqWidthScaleList() const { return m_scales; }
    int InqDivideLineState() const { return m_divide; }
    void EnableDivideLine(int v) { m_divide = v; }
    LOGFONT InqHeadInfoFont() const { return m_headFont; }
    void SetHeadInfoFont(const LOGFONT& f) { m_headFont = f; }
    LOGFONT InqTextInfoFont() const { return m_textFont; }
    void SetTextInfoFont(const LOGFONT& f) { m_textFont = f; }

    static void SetToolPointer(CTableControlOutPutTool* tool);
    static CTableControlOutPutTool* InqToolPointer();
    // The description of a column of a table type in the product catalogue
    // (empty when the catalogue does not list it).
    static std::string GetDescripTextFromColumnID2(int tableType, int columnId);

private:
    int m_divide = 1;
    int m_tableType = -1;
    std::vector<int> m_columns;
    std::vector<float> m_scales;
    LOGFONT m_headFont;
    LOGFONT m_textFont;
};

}  // namespace fdb
