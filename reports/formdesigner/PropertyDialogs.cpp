/*
 * Runs the dialogs that edit one report control at a time. Opening a dialog copies the control's
 * values into lists, colour buttons and font copies; OK reads them back and writes them to the
 * control, which is held by plain pointer and must outlive the dialog. The pen and fill lists come
 * from a shared base, while the data, picture and table dialogs take their rows from the current
 * report type in the product catalogue. The row number is the link in these lists: it is turned
 * back into a style, thickness, alignment or id, so rows must be filled and read in the same
 * order.
 */
#include "reports/formdesigner/PropertyDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/win/AfxCommonDialogs.h"
#include "platform/win/Gdi.h"
#include "platform/win/System.h"
#include "reports/formdesigner/DlgItems.h"
#include "reports/formdesigner/Resource.h"
#include "reports/formdesigner/Strings.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/PictureControl.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"

namespace fdes {
using namespace win;

namespace {
// Entry i here, in kSamplePens and in kThicknesses describes the same row, so the three change
// together. Row 5, for example, is labelled 2.25 pt, is drawn with a pen of width 3 and stores
// 2.25f.
const char* const kThicknessLabels[9] = {"0.25 pt", "0.5 pt", "0.75 pt", "1 pt",  "1.5 pt",
                                         "2.25 pt", "3 pt",   "4.5 pt",  "6 pt"};
// Widths in device units, not points. GDI draws a pen of width 0 one pixel wide, so rows 0 to 3
// look alike and only their labels tell them apart.
const int kSamplePens[9] = {0, 0, 1, 1, 2, 3, 4, 6, 8};

// Null when no designer exists, so callers test the result: the lists then stay empty and each
// OnOK takes its path for a missing type.
fdb::CReportAttr* CurrentType() {
    fdb::CFormDesigner* doc = fdb::CFormDesigner::Instance();
    return doc ? fdb::CProductAttrMgr::Instance()->GetReportAttr(doc->InqReportType()) : nullptr;
}

}  // namespace

// A stored height is in points, negative as the report files keep it (the
// sign says which height the drawing takes). The dialog is given the same
// points as a character height in screen pixels and its answer is turned
// back into points with the stored sign, so OK on an unchanged dialog gives
// back the font it was given.
bool ChooseReportFont(CWnd* parent, LOGFONT& font) {
    CClientDC screen(nullptr);
    const int dpi = GetDeviceCaps(screen.GetSafeHdc(), LOGPIXELSY);
    if (dpi <= 0) return false;
    // Height 0 is taken as 12 points; as it is not positive, an accepted dialog stores the answer
    // with a negative sign.
    const int points = font.lfHeight == 0 ? 12 : std::abs(static_cast<int>(font.lfHeight));
    LOGFONT lf = font;
    // At 96 dpi, 10 points become 13 pixels (13.33 rounded); on the way back 13 * 72 / 96 = 9.75
    // rounds to 10 again.
    lf.lfHeight = -MulDiv(points, dpi, 72);
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_NOSCRIPTSEL, nullptr, parent);
    if (dlg.DoModal() != IDOK) return false;
    dlg.GetCurrentFont(&lf);
    // At least 1, because a stored 0 would be read as 12 points at the next opening.
    const int chosen = std::max(1, MulDiv(std::abs(static_cast<int>(lf.lfHeight)), 72, dpi));
    lf.lfHeight = font.lfHeight > 0 ? chosen : -chosen;
    // The caller's font is replaced only here, so each early return leaves it as it was.
    font = lf;
    return true;
}

namespace {
void FillAlign(const DlgCombo& c, int align) {
    for (unsigned i = 0; i < 3; ++i) c.AddString(LoadText(IDS_ALIGN_LEFT + i));
    // A mode outside 0 to 2 selects no row, and the OnOK methods write the alignment only for a
    // selected row, so such a mode survives.
    c.SetCurSel(align >= 0 && align <= 2 ? align : -1);
}
}  // namespace

// Styles 0 to 4 move down one row to make room for No Line: dash, style 1, is row 2.
int StyleRow(int penStyle) { return penStyle >= 0 && penStyle <= 4 ? penStyle + 1 : 0; }
// A row of -1, no selection, also gives 5, so callers test the row first.
int PenStyleOfRow(int row) { return row <= 0 ? 5 : row - 1; }
// The exact comparison works because all nine values have an exact float form; a thickness between
// two rows, such as 2, shows as row 0.
int ThicknessRow(float t) {
    for (int i = 0; i < 9; ++i)
        if (kThicknesses[i] == t) return i;
    return 0;
}

// Edits the table's own lists through references and keeps them parallel: share i belongs to
// column id i. The shares are fractions of the width, and the arithmetic keeps their sum at 1 if
// it was 1 on entry.
void ApplyTableColumns(fdb::CTableControl* table, int newType, const std::vector<int>& checked) {
    auto& ids = table->InqColumnIDList();
    auto& shares = table->InqWidthScaleList();
    const int m = static_cast<int>(checked.size());
    if (newType != table->InqTableType()) {
        ids.clear();
        shares.clear();
        table->SetTableType(newType);
        for (int id : checked) {
            ids.push_back(id);
            // No division by zero: the loop runs only when at least one column is checked. Four
            // columns get 0.25 each.
            shares.push_back(1.0f / m);
        }
        table->AdjustScale(nullptr);
        return;
    }
    std::vector<int> keptIds;
    std::vector<float> kept;
    float removed = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const float share = i < shares.size() ? shares[i] : 0.0f;
        if (std::find(checked.begin(), checked.end(), ids[i]) != checked.end()) {
            keptIds.push_back(ids[i]);
            kept.push_back(share);
        } else {
            removed += share;
        }
    }
    const int k = static_cast<int>(kept.size());
    // With r removed from a sum of 1, the kept shares add up to 1 - r, and (1 - r)(1 + r) + r * r
    // = 1. Shares 0.5, 0.3 and 0.2 without the last: r = 0.2 and k = 2 give 0.62 and 0.38. When no
    // column stays, the loop does not run and k = 0 divides nothing.
    for (float& s : kept) s = s * (1 + removed) + removed * removed / k;
    table->AdjustScale(&kept);
    std::vector<float> next;
    // kept is in the table's old order, next in the order of checked; a 0 marks a column that has
    // no share yet.
    for (int id : checked) {
        auto it = std::find(keptIds.begin(), keptIds.end(), id);
        next.push_back(it == keptIds.end() ? 0.0f : kept[static_cast<std::size_t>(it - keptIds.begin())]);
    }
    const int added = m - k;
    // Each added column gets 1/m, and the k kept ones pay for it in equal parts. Adding one column
    // to 0.62 and 0.38 gives m = 3 and k = 2, so each gives up 1/6: about 0.453 and 0.213, with
    // 0.333 for the new one.
    for (float& s : next) s = (s == 0.0f || k == 0) ? 1.0f / m : s - static_cast<float>(added) / (m * k);
    ids = checked;
    shares = next;
}

// ---------------------------------------------------------------- shared lists
BEGIN_MESSAGE_MAP(CShapePropertyDlg, CDialog)
ON_WM_DRAWITEM()
ON_BN_CLICKED(IDC_OPAQUE, OnOpaque)
END_MESSAGE_MAP()

CShapePropertyDlg::CShapePropertyDlg(unsigned templateId, CWnd* parent) : CDialog(templateId, parent) {}

// Call it after CDialog::OnInitDialog, when the controls of the template exist.
void CShapePropertyDlg::InitLines(int penStyle, float thickness, COLORREF lineColour, bool automaticLine) {
    const DlgCombo style(this, IDC_STYLE);
    style.AddString("No Line");
    // OnDrawItem paints a row from its number, not from this text, so both must keep the same
    // order.
    for (const char* s : {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"}) style.AddString(s);
    style.SetCurSel(StyleRow(penStyle));
    const DlgCombo thick(this, IDC_THICKNESS);
    for (const char* t : kThicknessLabels) thick.AddString(t);
    thick.SetCurSel(ThicknessRow(thickness));
    m_lineColour.SubclassDlgItem(IDC_LINE_COLOR, this);
    if (automaticLine) m_lineColour.EnableAutomaticButton("Automatic", kAutomaticColor);
    m_lineColour.EnableOtherButton(LoadText(IDS_OTHER).c_str());
    m_lineColour.SetColumnsNumber(10);
    m_lineColour.SetColor(lineColour);
}

// The line dialog does not call this, so its m_fillColour stays unattached; only dialogs that do
// may read the fill controls.
void CShapePropertyDlg::InitFill(int opaque, COLORREF fill) {
    m_fillColour.SubclassDlgItem(IDC_FILL_COLOR, this);
    m_fillColour.EnableAutomaticButton("Automatic", kAutomaticColor);
    m_fillColour.EnableOtherButton(LoadText(IDS_OTHER).c_str());
    m_fillColour.SetColumnsNumber(10);
    m_fillColour.SetColor(fill);
    CheckDlgButton(IDC_OPAQUE, opaque ? BST_CHECKED : BST_UNCHECKED);
    // Done by hand because checking the box from code sends no click, and OnOpaque would not run.
    m_fillColour.EnableWindow(opaque != 0);
}

void CShapePropertyDlg::OnOpaque() { m_fillColour.EnableWindow(IsDlgButtonChecked(IDC_OPAQUE) == BST_CHECKED); }

int CShapePropertyDlg::StyleSel() const { return DlgCombo(this, IDC_STYLE).GetCurSel(); }
int CShapePropertyDlg::ThicknessSel() const { return DlgCombo(this, IDC_THICKNESS).GetCurSel(); }

void CShapePropertyDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
    // Windows sends item id -1 for a combo box without a row to paint; the field is unsigned,
    // hence the cast before the test.
    if (!item || (id != IDC_STYLE && id != IDC_THICKNESS) || static_cast<int>(item->itemID) < 0) return;
    const HDC dc = item->hDC;
    const RECT r = item->rcItem;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    HBRUSH back = CreateSolidBrush(selected ? 0xEAEAEA : GetSysColor(COLOR_WINDOW));
    FillRect(dc, &r, back);
    DeleteObject(back);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const int row = static_cast<int>(item->itemID);
    const int mid = (r.top + r.bottom) / 2;
    // The line keeps 40 units from both sides, which leaves room for the thickness label on the
    // left. The old pen is selected again before the delete, since a pen must not be deleted while
    // a DC still holds it.
    const auto sample = [&](int style, int width) {
        HPEN pen = CreatePen(style, width, 0);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, r.left + 40, mid, nullptr);
        LineTo(dc, r.right - 40, mid);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    if (id == IDC_STYLE) {
        if (row == 0) {
            RECT t = r;
            DrawText(dc, "No Line", -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        } else {
            // Row 3 gives pen style 2, dot. The width stays 1 because GDI draws the broken styles
            // solid with wider pens of this kind.
            sample(row - 1, 1);
        }
    } else if (row < 9) {
        RECT t = r;
        DrawText(dc, kThicknessLabels[row], -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        sample(PS_SOLID, kSamplePens[row]);
    }
    SetBkMode(dc, oldMode);
}

// ---------------------------------------------------------------- line
BEGIN_MESSAGE_MAP(CLinePropertyDlg, CShapePropertyDlg)
ON_BN_CLICKED(IDC_OK, OnCommandOk)
END_MESSAGE_MAP()

CLinePropertyDlg::CLinePropertyDlg(fdb::CLine* line, CWnd* parent) : CShapePropertyDlg(IDD_LINE, parent), m_line(line) {}

BOOL CLinePropertyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    InitLines(m_line->InqPenStyle(), m_line->InqPenThickness(), m_line->InqColor(), true);
    return TRUE;
}

void CLinePropertyDlg::OnOK() {
    m_line->SetColor(m_lineColour.GetColor());
    if (StyleSel() >= 0) m_line->SetPenStyle(PenStyleOfRow(StyleSel()));
    // Without the test, a selection of -1 would read before the start of kThicknesses.
    if (ThicknessSel() >= 0) m_line->SetPenThickness(kThicknesses[ThicknessSel()]);
    CDialog::OnOK();
}

// ---------------------------------------------------------------- rectangle
BEGIN_MESSAGE_MAP(CRectanglePropertyDlg, CShapePropertyDlg)
ON_BN_CLICKED(IDC_OK, OnCommandOk)
END_MESSAGE_MAP()

CRectanglePropertyDlg::CRectanglePropertyDlg(fdb::CRectangle* rect, CWnd* parent)
    : CShapePropertyDlg(IDD_RECTANGLE, parent), m_rect(rect) {}

BOOL CRectanglePropertyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    InitLines(m_rect->InqPenStyle(), m_rect->InqPenThickness(), m_rect->InqPenColor(), false);
    InitFill(m_rect->InqOpaque(), m_rect->InqFillColor());
    return TRUE;
}

void CRectanglePropertyDlg::OnOK() {
    const int opaque = IsDlgButtonChecked(IDC_OPAQUE) == BST_CHECKED;
    m_rect->SetOpaque(opaque);
    // With the box off the rectangle keeps its earlier fill colour, which InitFill shows again,
    // disabled, at the next opening.
    if (opaque) m_rect->SetFillColor(m_fillColour.GetColor());
    m_rect->SetPenColor(m_lineColour.GetColor());
    if (StyleSel() >= 0) m_rect->SetPenStyle(PenStyleOfRow(StyleSel()));
    if (ThicknessSel() >= 0) m_rect->SetPenThickness(kThicknesses[ThicknessSel()]);
    CDialog::OnOK();
}

// ---------------------------------------------------------------- text label
BEGIN_MESSAGE_MAP(CTextLabelPropertyDlg, CShapePropertyDlg)
ON_BN_CLICKED(IDC_OK, OnCommandOk)
ON_BN_CLICKED(IDC_FONT, OnFont)
END_MESSAGE_MAP()

CTextLabelPropertyDlg::CTextLabelPropertyDlg(fdb::CTextLabel* label, CWnd* parent)
    : CShapePropertyDlg(IDD_TEXT_LABEL, parent), m_label(label), m_font(label->InqLogFont()) {}

BOOL CTextLabelPropertyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    InitLines(m_label->InqPenStyle(), m_label->InqPenThickness(), m_label->InqPenColor(), true);
    InitFill(m_label->InqOpaque(), m_label->InqFillColor());
    SetDlgItemText(IDC_TEXT, m_label->InqTextLabel().c_str());
    FillAlign(DlgCombo(this, IDC_ALIGN), m_label->InqAlignMode());
    return TRUE;
}

// Changes only the dialog's copy; the label gets it in OnOK, so Cancel drops the new font.
void CTextLabelPropertyDlg::OnFont() { ChooseReportFont(this, m_font); }

void CTextLabelPropertyDlg::OnOK() {
    CString text;
    GetDlgItemText(IDC_TEXT, text);
    // Tested before the first write, so a text of 256 characters leaves the label untouched and
    // the dialog open.
    if (text.GetLength() > 255) {
        AfxMessageBox("Please enter no more than 255 characters.", MB_OK);
        return;
    }
    m_label->SetTextLabel(text.GetString());
    const int opaque = IsDlgButtonChecked(IDC_OPAQUE) == BST_CHECKED;
    m_label->SetOpaque(opaque);
    if (opaque) m_label->SetFillColor(m_fillColour.GetColor());
    if (DlgCombo(this, IDC_ALIGN).GetCurSel() >= 0) m_label->SetAlignMode(DlgCombo(this, IDC_ALIGN).GetCurSel());
    if (StyleSel() >= 0) m_label->SetPenStyle(PenStyleOfRow(StyleSel()));
    m_label->SetPenColor(m_lineColour.GetColor());
    if (ThicknessSel() >= 0) m_label->SetPenThickness(kThicknesses[ThicknessSel()]);
    m_label->SetLogFont(m_font);
    CDialog::OnOK();
}

// ---------------------------------------------------------------- data control
BEGIN_MESSAGE_MAP(CDataControlPropertyDlg, CShapePropertyDlg)
ON_BN_CLICKED(IDC_OK, OnCommandOk)
ON_BN_CLICKED(IDC_FONT, OnFont)
END_MESSAGE_MAP()

CDataControlPropertyDlg::CDataControlPropertyDlg(fdb::CZentrovaDataControl* data, CWnd* parent)
    : CShapePropertyDlg(IDD_DATA_CONTROL, parent), m_data(data), m_font(data->InqLogFont()) {}

BOOL CDataControlPropertyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    InitLines(m_data->InqPenStyle(), m_data->InqPenThickness(), m_data->InqPenColor(), true);
    InitFill(m_data->InqOpaque(), m_data->InqFillColor());
    const DlgList list(this, IDC_VARIABLES);
    if (const fdb::CReportAttr* type = CurrentType()) {
        for (const auto& item : type->GetDataCol()) list.AddString(item.second);
        // The rows were added in the order of the report type's data list, so its index for an id
        // serves as the row.
        list.SetCurSel(type->GetDataIndexByID(m_data->GetDataType()));
    }
    FillAlign(DlgCombo(this, IDC_ALIGN), m_data->InqAlignMode());
    return TRUE;
}

void CDataControlPropertyDlg::OnFont() { ChooseReportFont(this, m_font); }

void CDataControlPropertyDlg::OnOK() {
    const int opaque = IsDlgButtonChecked(IDC_OPAQUE) == BST_CHECKED;
    m_data->SetOpaque(opaque);
    if (opaque) m_data->SetFillColor(m_fillColour.GetColor());
    if (DlgCombo(this, IDC_ALIGN).GetCurSel() >= 0) m_data->SetAlignMode(DlgCombo(this, IDC_ALIGN).GetCurSel());
    if (StyleSel() >= 0) m_data->SetPenStyle(PenStyleOfRow(StyleSel()));
    m_data->SetPenColor(m_lineColour.GetColor());
    if (ThicknessSel() >= 0) m_data->SetPenThickness(kThicknesses[ThicknessSel()]);
    m_data->SetLogFont(m_font);
    const int row = DlgList(this, IDC_VARIABLES).GetCurSel();
    const fdb::CReportAttr* type = CurrentType();
    if (row < 0 || !type) {
        AfxMessageBox(IDS_SELECT_VARIABLE, MB_OK);
        return;
    }
    // Only the id is kept from the lookup; -1 is stored if the call leaves it unset.
    int id = -1;
    std::string name;
    type->GetDataByIndex(row, id, name);
    m_data->SetDataType(id);
    CDialog::OnOK();
}

// ---------------------------------------------------------------- picture
CPictureCtrlPropertyDlg::CPictureCtrlPropertyDlg(fdb::CPictureControl* picture, CWnd* parent)
    : CDialog(IDD_PICTURE, parent), m_picture(picture) {}

BOOL CPictureCtrlPropertyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const DlgCombo list(this, IDC_PICTURE_TYPE);
    if (const fdb::CReportAttr* type = CurrentType()) {
        for (const auto& p : type->GetPictureCol()) list.AddString(p.second);
        list.SetCurSel(type->GetPictureIndexByID(m_picture->InqPicType()));
        // A single picture type leaves nothing to choose, so the list is locked.
        list.Enable(type->GetPictureCol().size() != 1);
    }
    return TRUE;
}

void CPictureCtrlPropertyDlg::OnOK() {
    const int row = DlgCombo(this, IDC_PICTURE_TYPE).GetCurSel();
    const fdb::CReportAttr* type = CurrentType();
    // Without a row or a report type the picture gets -1 and the dialog still closes, unlike the
    // data dialog, which asks for a selection.
    m_picture->SetPicType(type && row >= 0 ? type->GetPictureIDByIndex(row) : -1);
    CDialog::OnOK();
}

// ---------------------------------------------------------------- table
BEGIN_MESSAGE_MAP(CTableControlPropertyDlg, CDialog)
ON_BN_CLICKED(IDC_OK, OnCommandOk)
ON_CBN_SELCHANGE(IDC_TABLE_FORMAT, OnFormatChange)
ON_BN_CLICKED(IDC_HEAD_FONT, OnHeadFont)
ON_BN_CLICKED(IDC_TEXT_FONT, OnTextFont)
END_MESSAGE_MAP()

CTableControlPropertyDlg::CTableControlPropertyDlg(fdb::CTableControl* table, CWnd* parent)
    : CDialog(IDD_TABLE, parent), m_table(table), m_head(table->InqHeadInfoFont()), m_text(table->InqTextInfoFont()) {}

// Row i is column i of the table type, which OnOK relies on to turn ticks into ids. checkOwn ticks
// the columns the table already has; a type the catalogue does not know leaves the list empty.
void CTableControlPropertyDlg::FillColumns(int tableType, bool checkOwn) {
    m_columns.ResetContent();
    if (const fdb::CTableAttr* t = fdb::CProductAttrMgr::Instance()->GetTableAttr(tableType)) {
        int i = 0;
        for (const auto& c : t->GetColumnCol()) {
            m_columns.AddString(c.second.c_str());
            const auto& own = m_table->InqColumnIDList();
            if (checkOwn && std::find(own.begin(), own.end(), c.first) != own.end()) m_columns.SetCheck(i, 1);
            ++i;
        }
    }
}

BOOL CTableControlPropertyDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Must come before FillColumns, which sends its rows to this control.
    m_columns.SubclassDlgItem(IDC_COLUMNS, this);
    const DlgCombo formats(this, IDC_TABLE_FORMAT);
    if (const fdb::CReportAttr* type = CurrentType()) {
        // One row per table type of the report type, in its order, so that
        // a row is the report type's table index; a type the catalogue does
        // not describe shows its number.
        const int rows = static_cast<int>(type->GetTableCol().size());
        for (int row = 0; row < rows; ++row) {
            const int id = type->GetTableIDByIndex(row);
            std::string name = std::to_string(id);
            if (const fdb::CTableAttr* t = fdb::CProductAttrMgr::Instance()->GetTableAttr(id)) t->GetName(name);
            formats.AddString(name);
            m_typeIds.push_back(id);
        }
    }
    auto it = std::find(m_typeIds.begin(), m_typeIds.end(), m_table->InqTableType());
    // A table type that the report type does not offer selects no row, and OnOK then keeps the
    // table's own type.
    formats.SetCurSel(it == m_typeIds.end() ? -1 : static_cast<int>(it - m_typeIds.begin()));
    formats.Enable(m_typeIds.size() != 1);
    FillColumns(m_table->InqTableType(), true);
    return TRUE;
}

// Each newly chosen format starts with nothing ticked, even when the user comes back to the
// table's own type.
void CTableControlPropertyDlg::OnFormatChange() {
    const int row = DlgCombo(this, IDC_TABLE_FORMAT).GetCurSel();
    if (row >= 0 && row < static_cast<int>(m_typeIds.size())) FillColumns(m_typeIds[row], false);
}

void CTableControlPropertyDlg::OnHeadFont() { ChooseReportFont(this, m_head); }
void CTableControlPropertyDlg::OnTextFont() { ChooseReportFont(this, m_text); }

void CTableControlPropertyDlg::OnOK() {
    const int row = DlgCombo(this, IDC_TABLE_FORMAT).GetCurSel();
    const fdb::CReportAttr* type = CurrentType();
    const int typeAtRow = type && row >= 0 ? type->GetTableIDByIndex(row) : -1;
    // No row, no report type or an index without an id all fall back to the present type, so OK
    // then changes only columns and fonts.
    const int newType = typeAtRow != -1 ? typeAtRow : m_table->InqTableType();
    std::vector<int> checked;
    if (const fdb::CTableAttr* t = fdb::CProductAttrMgr::Instance()->GetTableAttr(newType)) {
        const int rows = static_cast<int>(t->GetColumnCol().size());
        // The list box shows newType's columns because OnFormatChange refills it with each choice.
        // Ticks are read from top to bottom, so the table's columns end up in list order.
        for (int i = 0; i < rows; ++i)
            if (m_columns.GetCheck(i)) checked.push_back(t->GetColumnIDByIndex(i));
    }
    ApplyTableColumns(m_table, newType, checked);
    m_table->SetHeadInfoFont(m_head);
    m_table->SetTextInfoFont(m_text);
    CDialog::OnOK();
}

}  // namespace fdes
