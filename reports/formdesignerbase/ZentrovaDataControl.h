// A box standing for one variable of the host product; the host's data-type
// tool supplies its name in the designer and its value in print.
#pragma once

#include <string>

#include "reports/formdesignerbase/BoxStyle.h"
#include "reports/formdesignerbase/RectShape.h"

namespace fdb {

// The host derives from it to give the variables' values; the designer
// installs the base class, which knows the names only.
class FDB_API CZentrovaDataTypeTool {
public:
    // The item's name in the document's report type; empty when unknown. 1.
    virtual int GetDescripTextFromDataTypeID(int id, std::string& text);
    // The same, at most 255 characters, in a buffer of the tool valid until
    // the next call.
    virtual char* GetDescripTextFromDataTypeID(int id);
    // The variable's current value; null in the base class.
    virtual char* GetVariableTextFromDataTypeID(int id);
    virtual ~CZentrovaDataTypeTool();

private:
    char m_buffer[256] = {};
};

class FDB_API CZentrovaDataControl : public CRectShape {
public:
    CZentrovaDataControl();
    int InqCommand_Create() override { return 13; }
    int InqCommand_Edit() override { return 14; }
    int InqCommand_Move() override { return 15; }
    ShapeCallback InqCallBackFunc_Edit() override { return &EditDataControl; }
    ShapeCallback InqCallBackFunc_Create() override { return &CreateDataControl; }
    ShapeCallback InqCallBackFunc_Move() override { return &MoveDataControl; }
    void Draw(win::CDC* dc, int mode) override;
    void EraseCtrl(win::CDC* dc, COLORREF colour) override;
    FDB_BOX_STYLE_ACCESSORS
    static int CreateDataControl(int message, void* data, int extra);
    static int EditDataControl(int message, void* data, int extra);
    static int MoveDataControl(int message, void* data, int extra);

    void SetAlignMode(int a) { m_align = a; }
    int InqAlignMode() const { return m_align; }
    void SetLogFont(const LOGFONT& f) { m_font = f; }
    LOGFONT InqLogFont() const { return m_font; }
    void SetDataType(int t) { m_dataType = t; }
    int InqDataType() const { return m_dataType; }
    int GetDataType() const { return m_dataType; }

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
