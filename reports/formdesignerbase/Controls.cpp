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
std::string CTableControlOutPutTool::GetColumnName(int) { return "NULL"; }

std::string CTableControl::GetDescripTextFromColumnID2(int tableType, int columnId) {
    std::string name;
    if (const CTableAttr* t = CProductAttrMgr::Instance()->GetTableAttr(tableType)) t->GetColumnByID(columnId, name);
    return name;
}

std::string CTableControlOutPutTool::ShownName(int i) {
    const int id = i < static_cast<int>(columnIds.size()) ? columnIds[static_cast<std::size_t>(i)] : -1;
    return id == -1 ? GetColumnName(i) : CTableControl::GetDescripTextFromColumnID2(tableType, id);
}

namespace {
win::CFont* SelectShownFont(win::CDC* dc, win::CFont& shown, const LOGFONT& font, int mode) {
    const LOGFONT lf = detail::DrawingFont(font, mode);
    win::CFont fresh;
    fresh.CreateFontIndirect(&lf);
    win::CFont* before = dc->SelectObject(&fresh);
    // The font selected before the first call is the one to hand back; the
    // previous font of ours is freed once the new one is in the DC.
    if (before && before->GetSafeHandle() == shown.GetSafeHandle()) before = nullptr;
    shown.DeleteObject();
    shown.Attach(fresh.Detach());
    return before;
}
}  // namespace

win::CFont* CTableControlOutPutTool::SelectHeaderFont(win::CDC* dc, int mode) {
    return SelectShownFont(dc, headShown_, headFont, mode);
}
win::CFont* CTableControlOutPutTool::SelectTextFont(win::CDC* dc, int mode) {
    return SelectShownFont(dc, textShown_, textFont, mode);
}

void CTableControlOutPutTool::Draw(win::CDC* dc, int mode) {
    if (!dc) return;
    const win::HDC h = dc->GetSafeHdc();
    const win::HGDIOBJ oldBrush = win::SelectObject(h, win::GetStockObject(win::NULL_BRUSH));
    const int oldMode = win::SetBkMode(h, win::TRANSPARENT);
    if (mode == 0) win::Rectangle(h, rect.left, rect.top, rect.right, rect.bottom);
    const win::HGDIOBJ oldFont = win::GetCurrentObject(h, win::OBJ_FONT);
    SelectHeaderFont(dc, mode);
    DrawHeader(h, mode);
    win::SelectObject(h, oldFont);
    headShown_.DeleteObject();
    win::SetBkMode(h, oldMode);
    win::SelectObject(h, oldBrush);
}

int CTableControlOutPutTool::DrawHeader(win::HDC h, int mode, const CRect& r) {
    const bool measure = mode == -1;
    win::HBRUSH grey = mode != 2 && !measure ? win::CreateSolidBrush(0xC0C0C0) : nullptr;
    const win::HGDIOBJ oldBrush = grey ? win::SelectObject(h, grey) : nullptr;
    const int oldMode = win::SetBkMode(h, win::TRANSPARENT);
    win::TEXTMETRIC tm;
    win::GetTextMetrics(h, &tm);
    const int lineHeight = std::max<int>(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
    const int average = std::max<int>(1, static_cast<int>(tm.tmAveCharWidth));
    auto restore = [&] {
        win::SetBkMode(h, oldMode);
        if (grey) {
            win::SelectObject(h, oldBrush);
            win::DeleteObject(grey);
        }
    };
    const int count = static_cast<int>(columnIds.size());
    if (count == 0) {
        if (!measure) win::Rectangle(h, r.left, r.bottom - lineHeight, r.right, r.bottom);
        restore();
        return 1;
    }
    // Each column's width and the lines its name needs at the average
    // character width; the header is as high as the column needing most.
    std::vector<std::string> names(static_cast<std::size_t>(count));
    std::vector<int> widths(static_cast<std::size_t>(count));
    int lines = 1;
    for (int i = 0; i < count; ++i) {
        names[static_cast<std::size_t>(i)] = ShownName(i);
        const float scale = i < static_cast<int>(widthScales.size()) ? widthScales[static_cast<std::size_t>(i)] : 0.0f;
        const int w = static_cast<int>(static_cast<float>(r.right - r.left) * scale);
        widths[static_cast<std::size_t>(i)] = w;
        const long long need = static_cast<long long>(names[static_cast<std::size_t>(i)].size()) * average;
        const int n = w < 1 ? 1 : static_cast<int>((need + w - 1) / w);
        lines = std::max(lines, n);
    }
    if (!measure) {
        const int top = r.bottom, bottom = r.bottom - lines * lineHeight;
        win::Rectangle(h, r.left, bottom, r.right, top);
        const win::HGDIOBJ frameBrush = win::SelectObject(h, win::GetStockObject(win::NULL_BRUSH));
        int x = r.left;
        for (int i = 0; i < count; ++i) {
            const int right = i == count - 1 ? r.right : x + widths[static_cast<std::size_t>(i)];
            const std::string& name = names[static_cast<std::size_t>(i)];
            // Pieces of as many characters as the cell holds, one per band
            // from the header's top down; the last band takes the rest.
            const std::size_t per = static_cast<std::size_t>(std::max(1, (right - x) / average));
            std::size_t from = 0;
            for (int band = 0; band < lines && from < name.size(); ++band) {
                const std::size_t take = band == lines - 1 ? std::string::npos : per;
                const std::string piece = detail::DoubleAmpersands(name.substr(from, take));
                win::RECT cell{x, top - band * lineHeight, right, top - (band + 1) * lineHeight};
                win::DrawText(h, piece.c_str(), static_cast<int>(piece.size()), &cell,
                              win::DT_LEFT | win::DT_SINGLELINE | win::DT_VCENTER);
                from += per;
            }
            win::Rectangle(h, x, bottom, right, top);
            x = right;
        }
        win::SelectObject(h, frameBrush);
    }
    restore();
    return lines;
}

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
    if (CTableControlOutPutTool* tool = TableTool()) {
        tool->rect = m_rect;
        tool->tableType = m_tableType;
        tool->columnIds = m_columns;
        tool->widthScales = m_scales;
        tool->headFont = m_headFont;
        tool->textFont = m_textFont;
        tool->Draw(dc, mode);
    }
    // Without a tool only the handles show: the frame and header are the
    // tool's to draw.
    DrawHandles(dc, mode);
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
