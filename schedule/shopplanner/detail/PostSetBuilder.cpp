// Post sets with memoised neighbours.
#include "schedule/shopplanner/detail/PostSetBuilder.h"

#include <iterator>
#include <vector>

#include "schedule/shopcore/CKVMachine.h"
#include "schedule/shopcore/CKVMachineList.h"
#include "schedule/shopcore/CKVTask.h"

namespace shopplanner::detail {

CKVTask* PostSetBuilder::PartNext(CKVTask* t) {
    auto it = m_PartNext.find(t);
    if (it != m_PartNext.end()) return it->second;
    CKVTask* next = t->GetPostTaskOfPart();
    m_PartNext.emplace(t, next);
    return next;
}

CKVTask* PostSetBuilder::MachineNext(CKVTask* t) {
    auto it = m_MachineNext.find(t);
    if (it != m_MachineNext.end()) return it->second;
    const int id = t->GetMachineID();
    if (m_MachinesIndexed.insert(id).second) {
        // One pass over the machine's list gives every task's successor
        // there (at a task's first occurrence, as a lookup would find it).
        CKVMachineList* machines = CKVMachineList::Instance();
        auto m = machines->FindMachine(id);
        if (m != machines->End()) {
            CKVMachine::TaskList& list = (*m)->GetTaskList();
            for (auto a = list.begin(); a != list.end(); ++a) {
                auto b = std::next(a);
                m_MachineNext.emplace(*a, b == list.end() ? nullptr : *b);
            }
        }
        it = m_MachineNext.find(t);
        if (it != m_MachineNext.end()) return it->second;
    }
    // Not in its machine's list by pointer: the navigation's own lookup.
    CKVTask* next = t->GetPostTaskOfMac();
    m_MachineNext.emplace(t, next);
    return next;
}

void PostSetBuilder::Build(CKVTask* root) {
    root->ClearPostSet();
    if (root->Get_IsSheetTask()) return;
    CKVTask* start = PartNext(root);
    while (start != nullptr && start->GetOperationStep() == root->GetOperationStep()) start = PartNext(start);
    if (start == nullptr) return;
    // Everything reachable through next-in-part-chain links, and through
    // next-on-machine links off the root's own machine.
    m_Seen.clear();
    std::vector<CKVTask*> stack{start};
    while (!stack.empty()) {
        CKVTask* t = stack.back();
        stack.pop_back();
        if (!m_Seen.insert(t).second) continue;
        if (CKVTask* n = PartNext(t); n != nullptr && m_Seen.count(n) == 0) stack.push_back(n);
        if (t->GetMachineID() == root->GetMachineID()) continue;
        if (CKVTask* m = MachineNext(t); m != nullptr && m_Seen.count(m) == 0) stack.push_back(m);
    }
    for (CKVTask* t : m_Seen) root->AddToPostSet(t);
}

}  // namespace shopplanner::detail
