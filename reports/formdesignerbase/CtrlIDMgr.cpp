#include "reports/formdesignerbase/CtrlIDMgr.h"

#include <algorithm>

namespace fdb {
namespace {
std::vector<int>& Ids() {
    static std::vector<int> ids;
    return ids;
}
}  // namespace

int CCtrlIDMgr::Allocate() {
    auto& ids = Ids();
    int candidate = 1;
    for (int id : ids) {
        if (id != candidate) break;
        ++candidate;
    }
    ids.push_back(candidate);
    std::sort(ids.begin(), ids.end());
    return candidate;
}

void CCtrlIDMgr::Free(int id) {
    auto& ids = Ids();
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

const std::vector<int>& CCtrlIDMgr::InUse() { return Ids(); }
void CCtrlIDMgr::ResetForTests() { Ids().clear(); }

}  // namespace fdb
