// Builds task post sets (the tasks that cannot run before a task) for many
// roots at once. The set of each root is exactly the one CKVTask's
// BuildPostSet makes; the neighbours along part chains and machine chains are
// looked up once per task and kept, instead of once per visit, since a post
// set holds hundreds of tasks and a machine's roots share most of them.
#pragma once

#include <unordered_map>
#include <unordered_set>

class CKVTask;

namespace shopplanner::detail {

// Valid while the model's lists do not change.
class PostSetBuilder {
public:
    void Build(CKVTask* root);

private:
    CKVTask* PartNext(CKVTask* t);
    CKVTask* MachineNext(CKVTask* t);

    std::unordered_map<CKVTask*, CKVTask*> m_PartNext;
    std::unordered_map<CKVTask*, CKVTask*> m_MachineNext;
    std::unordered_set<int> m_MachinesIndexed;
    std::unordered_set<CKVTask*> m_Seen;
};

}  // namespace shopplanner::detail
