// A box standing for one variable of the host product; the host's data-type
// tool supplies its name in the designer and its value in print.
#pragma once

#include <string>

#include "reports/formdesignerbase/BoxStyle.h"
#include "reports/formdesignerbase/RectShape.h"

namespace fdb {

class FDB_API CZentrovaDataTypeTool {
public:
    virtual std::string GetDataTypeName(int dataType);
    virtual std::string GetDataTypeValue(int dataType);
    virtual int IsPrintMode();
    virtual ~CZentrovaDataTypeTool();
};

class FDB_API CZentrovaDataControl : public CRectShape {
public:
    CZentrovaDataControl();
    int InqCommand_Create() override { return 13; }
    int InqCommand_Edit() override { return 14; }
    int InqCommand_Move() override { return 15; }
    void Draw(win::CDC* dc, int mode) override;
    FDB_BOX_STYLE_ACCESSORS

    void SetAlignMode(int a) { m_align = a; }
    int InqAlignMode() const { return m_align; }
    void SetLogFont(const LOGFONT& f) { m_font = f; }
    LOGFONT InqLogFont() const { return m_font; }
    void SetDataType(int t) { m_dataType = t; }
    int InqDataType() const { return m_dataType; }

    // The class owns the tool; installing another deletes the previous one.
    static void SetToolPointer(CZentrovaDataTypeTool* tool);
    static CZentrovaDataTypeTool* InqToolPointer();

private:
    BoxStyle m_box;
    LOGFONT m_font;
    int m_align = 0;
    int m_dataType = -1;
};

}  // namespace fdb
