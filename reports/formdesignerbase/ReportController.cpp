/*
 * Keeps the work view pointer and the list of selected shapes in function-local statics, created
 * on first use and returned by reference, so that callers share and modify the same state.
 */
#include "reports/formdesignerbase/ReportController.h"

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

}  // namespace fdb
