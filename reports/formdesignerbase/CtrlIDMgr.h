// The process-wide pool of control ids: the smallest free positive id is
// handed out first, ids come back when controls are deleted for good.
#pragma once

#include <vector>

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {

class FDB_API CCtrlIDMgr {
public:
    static int Allocate();
    static void Free(int id);
    // Ids in use, ascending.
    static const std::vector<int>& InUse();
    // Empties the pool (tests; the designer never resets it).
    static void ResetForTests();
};

}  // namespace fdb
