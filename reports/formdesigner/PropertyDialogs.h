// The property dialogs of the controls: line, rectangle, text label, data
// control, picture and table. Each reads the control through its Inq
// accessors and writes it back through its Set accessors on OK.
#pragma once

#include <vector>

#include "platform/win/AfxColorButton.h"
#include "platform/win/AfxCtrl.h"
#include "platform/win/Afx.h"

namespace fdb {
class CLine;
class CRectangle;
class CTextLabel;
class CZentrovaDataControl;
class CPictureControl;
class CTableControl;
}  // namespace fdb

namespace fdes {

// The automatic colour of the colour buttons.
inline constexpr win::COLORREF kAutomaticColor = 0xFF00FF;
// Thickness rows in points.
inline constexpr float kThicknesses[9] = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.25f, 3.0f, 4.5f, 6.0f};
// The style row of a pen style (row 0 "No Line" stands for 5), and back.
// The font dialog for a report font whose height is in points; false when
// cancelled (the font is then unchanged).
bool ChooseReportFont(win::CWnd* parent, win::LOGFONT& font);

int StyleRow(int penStyle);
int PenStyleOfRow(int row);
// The row whose thickness equals t exactly, else 0.
int ThicknessRow(float t);

// New columns of a table: a new type takes the checked columns in equal
// shares; the same type keeps the shares of the columns that stay,
// renormalised, and gives added columns their part.
void ApplyTableColumns(fdb::CTableControl* table, int newType, const std::vector<int>& checked);

// Style, thickness and colour lists shared by the dialogs.
class CShapePropertyDlg : public win::CDialog {
public:
    CShapePropertyDlg(unsigned templateId, win::CWnd* parent);
    void OnDrawItem(int id, win::LPDRAWITEMSTRUCT item);
    void OnOpaque();
    DECLARE_MESSAGE_MAP()

protected:
    void InitLines(int penStyle, float thickness, win::COLORREF lineColour, bool automaticLine);
    void InitFill(int opaque, win::COLORREF fill);
    // -1 when no row is selected.
    int StyleSel() const;
    int ThicknessSel() const;
    win::CBCGPColorButton m_lineColour;
    win::CBCGPColorButton m_fillColour;
};

class CLinePropertyDlg : public CShapePropertyDlg {
public:
    CLinePropertyDlg(fdb::CLine* line, win::CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCommandOk() { OnOK(); }
    DECLARE_MESSAGE_MAP()

private:
    fdb::CLine* m_line;
};

class CRectanglePropertyDlg : public CShapePropertyDlg {
public:
    CRectanglePropertyDlg(fdb::CRectangle* rect, win::CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCommandOk() { OnOK(); }
    DECLARE_MESSAGE_MAP()

private:
    fdb::CRectangle* m_rect;
};

class CTextLabelPropertyDlg : public CShapePropertyDlg {
public:
    CTextLabelPropertyDlg(fdb::CTextLabel* label, win::CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCommandOk() { OnOK(); }
    void OnFont();
    DECLARE_MESSAGE_MAP()

private:
    fdb::CTextLabel* m_label;
    win::LOGFONT m_font;
};

class CDataControlPropertyDlg : public CShapePropertyDlg {
public:
    CDataControlPropertyDlg(fdb::CZentrovaDataControl* data, win::CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCommandOk() { OnOK(); }
    void OnFont();
    DECLARE_MESSAGE_MAP()

private:
    fdb::CZentrovaDataControl* m_data;
    win::LOGFONT m_font;
};

class CPictureCtrlPropertyDlg : public win::CDialog {
public:
    CPictureCtrlPropertyDlg(fdb::CPictureControl* picture, win::CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    fdb::CPictureControl* m_picture;
};

class CTableControlPropertyDlg : public win::CDialog {
public:
    CTableControlPropertyDlg(fdb::CTableControl* table, win::CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCommandOk() { OnOK(); }
    void OnFormatChange();
    void OnHeadFont();
    void OnTextFont();
    DECLARE_MESSAGE_MAP()

    win::CCheckListBox m_columns;

private:
    void FillColumns(int tableType, bool checkOwn);
    std::vector<int> m_typeIds;  // the table ids of the format list's rows
    fdb::CTableControl* m_table;
    win::LOGFONT m_head;
    win::LOGFONT m_text;
};

}  // namespace fdes
