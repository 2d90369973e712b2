#include "reports/formdesignerbase/CtrlIDMgr.h"

#include <iterator>
#include <set>

namespace fdb {
namespace {
// Ids 1 .. next-1 are handed out except those in freed; the smallest free
// one is always the smallest of freed, or next. Both steps are logarithmic,
// so a template of thousands of controls loads in linear time.
struct Pool {
    int next = 1;
    std::set<int> freed;
    std::vector<int> inUse;
};
Pool& ThePool() {
    static Pool pool;
    return pool;
}
}  // namespace

int CCtrlIDMgr::Allocate() {
    Pool& p = ThePool();
    if (!p.freed.empty()) {
        const int id = *p.freed.begin();
        p.freed.erase(p.freed.begin());
        return id;
    }
    return p.next++;
}

void CCtrlIDMgr::Free(int id) {
    Pool& p = ThePool();
    if (id <= 0 || id >= p.next || p.freed.count(id)) return;
    if (id != p.next - 1) {
        p.freed.insert(id);
        return;
    }
    --p.next;
    while (!p.freed.empty() && *std::prev(p.freed.end()) == p.next - 1) {
        p.freed.erase(std::prev(p.freed.end()));
        --p.next;
    }
}

const std::vector<int>& CCtrlIDMgr::InUse() {
    Pool& p = ThePool();
    p.inUse.clear();
    for (int id = 1; id < p.next; ++id)
        if (!p.freed.count(id)) p.inUse.push_back(id);
    return p.inUse;
}

void CCtrlIDMgr::ResetForTests() {
    ThePool() = Pool{};
}

}  // namespace fdb
