// The rectangle-shaped controls: fonts, tool slots and table columns (their
// drawing is in detail/Drawing.cpp).
#include <algorithm>
#include <string>

#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Line.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/PictureControl.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"
#include "reports/formdesignerbase/Rectangle.h"
#include "reports/formdesignerbase/TableControl.h"
#include "reports/formdesignerbase/TextLabel.h"
#include "reports/formdesignerbase/ZentrovaDataControl.h"

namespace fdb {
namespace {
// Without a designer document the control still gets a usable font, the general report default.
LOGFONT DocumentFont() {
    if (CFormDesigner* doc = CFormDesigner::Instance()) return doc->InqPageSet()->InqDefaultFont();
    return DefaultReportFont();
}
int DocumentReportType() {
    CFormDesigner* doc = CFormDesigner::Instance();
    return doc ? doc->InqReportType() : CProductAttrMgr::Instance()->GetDefaultReportType();
}
// Returns a reference to the one static slot, so SetToolPointer can replace the pointer through
// it. The slot is null until a tool is set.
CZentrovaDataTypeTool*& DataTool() {
    static CZentrovaDataTypeTool* tool = nullptr;
    return tool;
}
CPictureControlTool*& PictureTool() {
    static CPictureControlTool* tool = nullptr;
    return tool;
}
}  // namespace

CTextLabel::CTextLabel() : CRectShape(kShapeTextLabel), m_font(DocumentFont()), m_text("Label") {}

// The text is emptied first, so an unknown report type leaves it empty. The result is 1 either way
// and tells nothing about success.
int CZentrovaDataTypeTool::GetDescripTextFromDataTypeID(int id, std::string& text) {
    text.clear();
    if (const CReportAttr* attr = CProductAttrMgr::Instance()->GetReportAttr(DocumentReportType()))
        attr->GetDataById(id, text);
    return 1;
}
// The result points into this tool's own buffer, so the next call overwrites it and the caller
// must not free it. A 300-character text is cut to 255, with the terminator at index 255.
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

// The slot owns its tool: the former one is deleted, unless the same pointer is set again, which
// must not destroy the tool in use. Passing null deletes the tool and empties the slot.
void CZentrovaDataControl::SetToolPointer(CZentrovaDataTypeTool* tool) {
    if (DataTool() != tool) delete DataTool();
    DataTool() = tool;
}
CZentrovaDataTypeTool* CZentrovaDataControl::InqToolPointer() { return DataTool(); }

std::string CTableControl::GetDescripTextFromColumnID2(int tableType, int columnId) {
    std::string name;
    if (const CTableAttr* t = CProductAttrMgr::Instance()->GetTableAttr(tableType)) t->GetColumnByID(columnId, name);
    return name;
}

// Both fonts start from the general report default, not from the document's font as labels and
// data controls do.
CTableControl::CTableControl()
    : CRectShape(kShapeTable), m_tableType(CProductAttrMgr::Instance()->GetDefaultTableID(DocumentReportType())),
      m_headFont(DefaultReportFont()), m_textFont(DefaultReportFont()) {}

// The column borders and the edit points over them.
std::vector<int> CTableControl::InqColumnBorders() const {
    std::vector<int> borders;
    const int width = m_rect.right - m_rect.left;
    int x = m_rect.left;
    // The last column ends at the rectangle's own edge, so it gives no border. With left 100,
    // width 500 and scales 0.25, 0.25, 0.5 the borders are 225 and 350. Writing i + 1 keeps an
    // empty list from wrapping the unsigned size.
    for (std::size_t i = 0; i + 1 < m_scales.size(); ++i) {
        x += static_cast<int>(width * m_scales[i]);
        borders.push_back(x);
    }
    return borders;
}

// Works on the given list, or on the control's own when it is null. The last column takes what the
// others leave: 0.25, 0.25, 0.9 becomes 0.25, 0.25, 0.5.
void CTableControl::AdjustScale(std::vector<float>* scales) {
    std::vector<float>& s = scales ? *scales : m_scales;
    if (s.empty()) return;
    float sum = 0;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) sum += s[i];
    s.back() = 1.0f - sum;
}

// The rectangle's own handles win over column borders. A border at 225 is caught from 211 to 239,
// and the handle is set to the border's x with the pointer's y.
int CTableControl::CheckEditPoint(CPoint p, CPoint& handle) {
    if (CRectShape::CheckEditPoint(p, handle)) return 1;
    if (m_scales.size() < 2) return 0;
    for (int x : InqColumnBorders())
        if (p.x > x - 15 && p.x < x + 15) {
            handle = CPoint(x, p.y);
            return 1;
        }
    return 0;
}

LONG CTableControl::InqCursorState(UINT message, LONG data) {
    const LONG r = CRectShape::InqCursorState(message, data);
    if (r) return r;
    const CPoint p = UnpackCursorPoint(data);
    // Unlike CheckEditPoint, this has no tolerance: the horizontal cursor needs an x equal to the
    // border.
    for (int x : InqColumnBorders())
        if (p.x == x) return kCursorHorizontal;
    return kCursorArrow;
}

CPictureControlTool::~CPictureControlTool() = default;
void CPictureControlTool::Draw(win::CDC*, int) {}

CPictureControl::CPictureControl()
    : CRectShape(kShapePicture), m_picType(CProductAttrMgr::Instance()->GetDefaultPictureID(DocumentReportType())) {}

// Ownership works as for the data tool: the slot deletes its former tool unless it is set again.
void CPictureControl::SetToolPointer(CPictureControlTool* tool) {
    if (PictureTool() != tool) delete PictureTool();
    PictureTool() = tool;
}
CPictureControlTool* CPictureControl::InqToolPointer() { return PictureTool(); }

}  // namespace fdb
