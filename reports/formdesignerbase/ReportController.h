// Process-wide state tying the engine to the designer's work view.
#pragma once

#include <vector>

#include "reports/formdesignerbase/FdbExport.h"

namespace win {
class CScrollView;
class CDC;
}

namespace fdb {
class CShape;

class FDB_API CReportController {
public:
    virtual ~CReportController();
    static void SetWorkView(win::CScrollView* view);
    static win::CScrollView* InqWorkView();
    // Selected shapes (state 1), not owned.
    static std::vector<CShape*>& InqSelectedPatternList();
    // A device context of the work view prepared by the view, in
    // MM_LOENGLISH with the current page's origin; null without a view.
    // Give it back with ReleaseDC_WorkView.
    static win::CDC* GetDC_WorkView();
    static void ReleaseDC_WorkView(win::CDC* dc);
};

}  // namespace fdb
