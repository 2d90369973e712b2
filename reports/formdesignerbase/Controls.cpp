// Drawing and tool slots of the rectangle-shaped controls.
#include <string>

#include "reports/formdesignerbase/FormDesigner.h"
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
    detail::DrawBoxText(dc, m_rect, m_text, m_font, m_align, mode, false);
}

std::string CZentrovaDataTypeTool::GetDataTypeName(int dataType) {
    std::string name;
    if (const CReportAttr* attr = CProductAttrMgr::Instance()->GetReportAttr(DocumentReportType()))
        attr->GetDataById(dataType, name);
    return name;
}
std::string CZentrovaDataTypeTool::GetDataTypeValue(int dataType) { return GetDataTypeName(dataType); }
int CZentrovaDataTypeTool::IsPrintMode() { return 0; }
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
    CZentrovaDataTypeTool fallback;
    CZentrovaDataTypeTool* tool = DataTool() ? DataTool() : &fallback;
    const std::string text = mode == 0 ? tool->GetDataTypeName(m_dataType) : tool->GetDataTypeValue(m_dataType);
    detail::DrawBoxText(dc, m_rect, text, m_font, m_align, mode, true);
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
    DrawHandles(dc, mode);
    detail::DrawBox(dc, m_rect, BoxStyle{});
    if (CPictureControlTool* tool = PictureTool()) {
        tool->rect = m_rect;
        tool->picType = m_picType;
        tool->Draw(dc, mode);
    }
}

}  // namespace fdb
