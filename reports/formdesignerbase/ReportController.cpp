#include "reports/formdesignerbase/ReportController.h"

#include "platform/win/AfxDoc.h"
#include "platform/win/Gdi.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/Page.h"

namespace fdb {
namespace {
win::CScrollView*& View() {
    static win::CScrollView* view = nullptr;
    return view;
}
}  // namespace

CReportController::~CReportController() = default;
void CReportController::SetWorkView(win::CScrollView* view) { View() = view; }
win::CScrollView* CReportController::InqWorkView() { return View(); }
std::vector<CShape*>& CReportController::InqSelectedPatternList() {
    static std::vector<CShape*> selection;
    return selection;
}


win::CDC* CReportController::GetDC_WorkView() {
    win::CScrollView* view = View();
    if (!view || !view->m_hWnd) return nullptr;
    auto* dc = new win::CClientDC(view);
    view->OnPrepareDC(dc);
    win::SetMapMode(dc->GetSafeHdc(), win::MM_LOENGLISH);
    if (CFormDesigner* doc = CFormDesigner::Instance())
        if (CPage* page = doc->InqPageSet()->InqCurrentPage()) {
            const CPoint o = page->InqViewOrigin();
            win::SetWindowOrgEx(dc->GetSafeHdc(), o.x, o.y, nullptr);
        }
    return dc;
}

void CReportController::ReleaseDC_WorkView(win::CDC* dc) { delete dc; }

}  // namespace fdb
