// Process-wide state tying the engine to the designer's work view.
#pragma once

#include <vector>

#include "reports/formdesignerbase/FdbExport.h"

namespace win {
class CScrollView;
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
};

}  // namespace fdb
