// The machine list singleton.
#include "schedule/shopcore/CKVMachineList.h"

#include <algorithm>
#include <unordered_set>

#include "schedule/shopcore/CKVMachineVisitor.h"

namespace {
// The shared instance, null until Instance() first runs and again once the list it points to is
// destroyed.
CKVMachineList* g_MachineList = nullptr;
}  // namespace

CKVMachineList* CKVMachineList::Instance() {
    // Built on first use; after Release() the next call starts again with a new, empty list.
    if (g_MachineList == nullptr) {
        g_MachineList = new CKVMachineList();
        g_MachineList->InitMachineList();
    }
    return g_MachineList;
}

void CKVMachineList::Release() {
    delete g_MachineList;
    g_MachineList = nullptr;
}

CKVMachineList::~CKVMachineList() {
    // A copy has m_Owning false, so destroying it leaves the machines to the list that owns them.
    if (m_Owning) ClearAll();
    if (g_MachineList == this) g_MachineList = nullptr;
}

CKVMachineList::CKVMachineList(const CKVMachineList& o) : m_Machines(o.m_Machines), m_Owning(false) {}

CKVMachineList& CKVMachineList::operator=(const CKVMachineList& o) {
    m_Machines = o.m_Machines;
    return *this;
}

void CKVMachineList::ClearAll() {
    MachineList machines;
    // The swap empties m_Machines before any machine destructor runs, so the list never shows a
    // machine already deleted.
    machines.swap(m_Machines);
    // AddMachine accepts duplicates; a machine listed twice is deleted only at its first
    // occurrence.
    std::unordered_set<CKVMachine*> deleted;
    for (CKVMachine* m : machines)
        if (deleted.insert(m).second) delete m;
}

CKVMachineList::MachineList::iterator CKVMachineList::FindMachine(int id) {
    // Compared by id (the same rule CKVEqual<CKVMachine> applies), without
    // copying a machine per lookup: tasks ask for their machine constantly.
    return std::find_if(m_Machines.begin(), m_Machines.end(),
                        [id](const CKVMachine* m) { return m->GetMachineID() == id; });
}

CKVMachine::TaskList::iterator CKVMachineList::AddTask(CKVTask* task) {
    auto it = FindMachine(task->GetMachineID());
    if (it == m_Machines.end()) {
        // Static, so the returned end iterator stays valid after the call. It belongs to no
        // machine's task list.
        static CKVMachine::TaskList none;
        return none.end();
    }
    return (*it)->AddTask(task);
}

void CKVMachineList::ClearTask() {
    // This drops pointers only; reserved tasks stay in each machine's reserved list until
    // ClearReservedTask().
    for (CKVMachine* m : m_Machines) m->ClearTaskList();
}

void CKVMachineList::ClearReservedTask() {
    for (CKVMachine* m : m_Machines) m->ClearReservedTaskList();
}

void CKVMachineList::Accept(CKVMachineVisitor& visitor) {
    for (CKVMachine* m : m_Machines) m->Accept(visitor);
}
