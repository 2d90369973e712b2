// Drawing and tool slots of the rectangle-shaped controls.
#include <algorithm>
#include <string>

#include "platform/win/AfxGdi.h"
#include "platform/win/Gdi.h"

#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/PictureControl.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"
#include "reports/formdesignerbase/detail/Paint.h"

namespace fdb {
namespace {
LOGFONT DocumentFont() {
    if (CFormDesigner* doc = CFormDesigner::Instance()) return doc->InqPageSet()->InqDefaultFont();
    return DefaultReportFont();
}
int DocumentReportType() {
    CFormDesigner* doc = CFormDesigner::Instance();
    return doc ? doc->InqReportType() : CProductAttrMgr::Instance()->GetDefaultReportType();
}
CZentrovaDataTypeTool*& DataTool() {
    static CZentrovaDataTypeTool* tool = nullptr;
    return tool;
}
CTableControlOutPutTool*& TableTool() {
    static CTableControlOutPutTool* tool = nullptr;
    return tool;
}
CPictureControlTool*& PictureTool() {
    static CPictureControlTool* tool = nullptr;
    return tool;
}
}  // namespace

void CRectangle::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    DrawHandles(dc, mode);
    detail::DrawBox(dc, m_rect, m_box);
}

CTextLabel::CTextLabel() : CRectShape(kShapeTextLabel), m_font(DocumentFont()), m_text("Label") {}

void CTextLabel::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    DrawHandles(dc, mode);
    detail::DrawBox(dc, m_rect, m_box);
    detail::DrawLabelLines(dc, m_rect, m_text, m_font, m_align, mode, m_box);
}

int CZentrovaDataTypeTool::GetDescripTextFromDataTypeID(int id, std::string& text) {
    text.clear();
    if (const CReportAttr* attr = CProductAttrMgr::Instance()->GetReportAttr(DocumentReportType()))
        attr->GetDataById(id, text);
    return 1;
}
char* CZentrovaDataTypeTool::GetDescripTextFromDataTypeID(int id) {
    std::string text;
    GetDescripTextFromDataTypeID(id, text);
    text.resize(std::min<std::size_t>(text.size(), 255));
    std::copy(text.begin(), text.end(), m_buffer);
    m_buffer[text.size()] = 0;
    return m_buffer;
}
char* CZentrovaDataTypeTool::GetVariableTextFromDataTypeID(int) { return nullptr; }
CZentrovaDataTypeTool::~CZentrovaDataTypeTool() = default;

CZentrovaDataControl::CZentrovaDataControl()
    : CRectShape(kShapeData), m_font(DocumentFont()),
      m_dataType(CProductAttrMgr::Instance()->GetDefaultDataID(DocumentReportType())) {}

void CZentrovaDataControl::SetToolPointer(CZentrovaDataTypeTool* tool) {
    if (DataTool() != tool) delete DataTool();
    DataTool() = tool;
}
CZentrovaDataTypeTool* CZentrovaDataControl::InqToolPointer() { return DataTool(); }

void CZentrovaDataControl::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    DrawHandles(dc, mode);
    detail::DrawBox(dc, m_rect, m_box);
    // No tool, no text; the design view shows the item's name, print its value.
    CZentrovaDataTypeTool* tool = DataTool();
    if (!tool) return;
    std::string text;
    if (mode == 0) {
        tool->GetDescripTextFromDataTypeID(m_dataType, text);
    } else if (const char* value = tool->GetVariableTextFromDataTypeID(m_dataType)) {
        text = value;
    }
    CRect inner = m_rect;
    inner.DeflateRect(5, 5);
    const win::HDC h = dc->GetSafeHdc();
    const COLORREF oldBk = win::SetBkColor(h, m_box.fill);
    detail::DrawBoxText(dc, inner, text, m_font, m_align, mode, true, m_box.opaque != 0);
    win::SetBkColor(h, oldBk);
}

CTableControlOutPutTool::~CTableControlOutPutTool() = default;
std::string CTableControlOutPutTool::GetColumnName(int columnIndex) {
    if (columnIndex < 0 || columnIndex >= static_cast<int>(columnIds.size())) return {};
    if (const CTableAttr* t = CProductAttrMgr::Instance()->GetTableAttr(tableType)) {
        for (const auto& c : t->GetColumnCol())
            if (c.first == columnIds[columnIndex]) return c.second;
    }
    return {};
}
void CTableControlOutPutTool::Draw(win::CDC*, int) {}

CTableControl::CTableControl()
    : CRectShape(kShapeTable), m_tableType(CProductAttrMgr::Instance()->GetDefaultTableID(DocumentReportType())),
      m_headFont(DefaultReportFont()), m_textFont(DefaultReportFont()) {}

void CTableControl::SetToolPointer(CTableControlOutPutTool* tool) {
    if (TableTool() != tool) delete TableTool();
    TableTool() = tool;
}
CTableControlOutPutTool* CTableControl::InqToolPointer() { return TableTool(); }

void CTableControl::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    DrawHandles(dc, mode);
    detail::DrawBox(dc, m_rect, BoxStyle{});
    if (CTableControlOutPutTool* tool = TableTool()) {
        tool->rect = m_rect;
        tool->tableType = m_tableType;
        tool->columnIds = m_columns;
        tool->widthScales = m_scales;
        tool->headFont = m_headFont;
        tool->textFont = m_textFont;
        tool->Draw(dc, mode);
    }
}

CPictureControlTool::~CPictureControlTool() = default;
void CPictureControlTool::Draw(win::CDC*, int) {}

CPictureControl::CPictureControl()
    : CRectShape(kShapePicture), m_picType(CProductAttrMgr::Instance()->GetDefaultPictureID(DocumentReportType())) {}

void CPictureControl::SetToolPointer(CPictureControlTool* tool) {
    if (PictureTool() != tool) delete PictureTool();
    PictureTool() = tool;
}
CPictureControlTool* CPictureControl::InqToolPointer() { return PictureTool(); }

void CPictureControl::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    if (mode == 0) {
        CLine::DrawDotLine(dc, CPoint(m_rect.left, m_rect.top), CPoint(m_rect.right, m_rect.top), 1, 0);
        CLine::DrawDotLine(dc, CPoint(m_rect.left, m_rect.bottom), CPoint(m_rect.right, m_rect.bottom), 1, 0);
        CLine::DrawDotLine(dc, CPoint(m_rect.left, m_rect.top), CPoint(m_rect.left, m_rect.bottom), 1, 0);
        CLine::DrawDotLine(dc, CPoint(m_rect.right, m_rect.top), CPoint(m_rect.right, m_rect.bottom), 1, 0);
    } else if (CPictureControlTool* tool = PictureTool()) {
        tool->rect = m_rect;
        tool->picType = m_picType;
        tool->Draw(dc, mode);
    }
    DrawHandles(dc, mode);
}

}  // namespace fdb
