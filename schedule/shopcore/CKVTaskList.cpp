// The task list singleton and the host's consistency checks.
#include "schedule/shopcore/CKVTaskList.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "schedule/shopcore/CKVMachine.h"
#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVPartList.h"
#include "schedule/shopcore/CKVSheet.h"
#include "schedule/shopcore/CKVSheetList.h"
#include "schedule/shopcore/CKVWorkCenterList.h"
#include "schedule/shopcore/detail/ListCursor.h"

namespace {
// Holds the tasks behind one instance created on first use, with a cursor for stepping through
// them, and answers whether a task fits its surroundings. The checks find the task's machine, part
// or sheet through the other process-wide lists, then compare the task with its direct neighbours
// in the machine's list and in the part chains. They change no task, but checking a sheet task
// moves that sheet's part cursor.
CKVTaskList* g_TaskList = nullptr;
}

CKVTaskList* CKVTaskList::Instance() {
    if (g_TaskList == nullptr) g_TaskList = new CKVTaskList();
    return g_TaskList;
}

void CKVTaskList::Release() {
    delete g_TaskList;
    g_TaskList = nullptr;
}

CKVTaskList::CKVTaskList() : m_Cursor(m_Tasks.end()) {}

CKVTaskList::~CKVTaskList() {
    if (m_Owning) ClearAll();
    // Only the shared instance clears the global; destroying a copy leaves it set.
    if (g_TaskList == this) g_TaskList = nullptr;
}

CKVTaskList::CKVTaskList(const CKVTaskList& o) : m_Tasks(o.m_Tasks), m_Owning(false) {
    // An iterator belongs to one list, so the source's cursor is translated into this list rather
    // than copied.
    m_Cursor = shopcore::detail::MapCursor(o.m_Tasks, o.m_Cursor, m_Tasks);
}

CKVTaskList& CKVTaskList::operator=(const CKVTaskList& o) {
    if (this == &o) return *this;
    m_Tasks = o.m_Tasks;
    m_Cursor = shopcore::detail::MapCursor(o.m_Tasks, o.m_Cursor, m_Tasks);
    return *this;
}

// The cursor goes along with each erase because it may stand on the node being removed.
void CKVTaskList::RemoveTask(CKVTask* task) {
    for (auto it = m_Tasks.begin(); it != m_Tasks.end();) {
        if (*it == task)
            it = shopcore::detail::EraseKeepingCursor(m_Tasks, it, m_Cursor);
        else
            ++it;
    }
}

void CKVTaskList::ClearAll() {
    // AddTask accepts the same pointer twice, so the set makes sure a task listed more than once
    // is deleted once.
    std::unordered_set<CKVTask*> deleted;
    for (CKVTask* t : m_Tasks)
        if (deleted.insert(t).second) delete t;
    m_Tasks.clear();
    m_Cursor = m_Tasks.end();
}

CKVTask* CKVTaskList::FindTask(int n) {
    // With 3 tasks, n = 2 gives the last one, and n = 3 or -1 gives null.
    if (n < 0 || n >= GetTaskCount()) return nullptr;
    auto it = m_Tasks.begin();
    std::advance(it, n);
    return *it;
}

CKVTaskList::TaskList::iterator CKVTaskList::FindTask(int id, int subId, int step, int machineId) {
    // Task equality compared in place; the machine takes no part in it.
    (void)machineId;
    return std::find_if(m_Tasks.begin(), m_Tasks.end(), [&](const CKVTask* t) {
        return t->GetID() == id && t->GetSubID() == subId && t->GetOperationStep() == step;
    });
}

void CKVTaskList::MoveToNextTask() {
    if (m_Cursor != m_Tasks.end()) ++m_Cursor;
}

CKVTask* CKVTaskList::GetCurTask() const { return m_Cursor == m_Tasks.end() ? nullptr : *m_Cursor; }

bool CKVTaskList::PMA_CheckTaskInAllList_TwoTask(const CKVTask* a, const CKVTask* b) {
    // Once a is past started, b may be planned or must have really begun strictly after a's real
    // end: if a ended at 10:00, a b begun at 10:00 fails and one begun at 10:01 passes. Before
    // that, only a planned b is accepted.
    if (a->GetState() > KV_TASK_STARTED)
        return b->GetState() == KV_TASK_PLANNED || b->GetRealStartTime() > a->GetRealEndTime();
    return b->GetState() == KV_TASK_PLANNED;
}

bool CKVTaskList::PMA_CheckTaskInAllList_WithFrontAndBack(const TaskList& list, const CKVTask* task) {
    auto it = std::find(list.begin(), list.end(), task);
    if (it == list.end()) return false;
    if (it != list.begin() && !PMA_CheckTaskInAllList_TwoTask(*std::prev(it), task)) return false;
    auto next = std::next(it);
    // A task without a successor passes here, so a task alone in its list is consistent.
    return next == list.end() || PMA_CheckTaskInAllList_TwoTask(task, *next);
}

bool CKVTaskList::PMA_CheckTaskInAllList(CKVTask* task) {
    CKVMachine* machine = CKVWorkCenterList::Instance()->FindMachine(task->GetMachineID());
    if (machine == nullptr) return false;
    // The machine's order is tested first; a failure there ends the check before any part chain is
    // built.
    if (!PMA_CheckTaskInAllList_WithFrontAndBack(machine->GetTaskList(), task)) return false;

    CKVPartList* local = CKVLocalPartList::Instance();
    if (task->Get_IsSheetTask()) {
        CKVSheet* sheet = CKVSheetList::Instance()->FindSheetPtr(task->GetID());
        if (sheet == nullptr) return false;
        const int n = sheet->GetPartIDCount();
        sheet->MoveToFirstPartID();
        for (int i = 0; i < n; ++i, sheet->MoveToNextPartID()) {
            // A part id the local list does not hold has nothing to check.
            CKVPart* part = local->FindPartPtr(sheet->GetCurrentPartID().first);
            if (part == nullptr) continue;
            // Each part gets its own chain, since the sheet task can have different neighbours in
            // each; one inconsistent chain fails the whole check.
            std::list<CKVTask*> chain;
            part->GetAllSheetAndPartTask(chain);
            if (!PMA_CheckTaskInAllList_WithFrontAndBack(chain, task)) return false;
        }
        return true;
    }
    CKVPart* part = local->FindPartPtr(task->GetID());
    // Unlike the sheet case above, a part task whose part is not in the local list fails.
    if (part == nullptr) return false;
    std::list<CKVTask*> chain;
    part->GetAllSheetAndPartTask(chain);
    return PMA_CheckTaskInAllList_WithFrontAndBack(chain, task);
}

// The task's ID is looked up as a part id. An unknown part, or a task not in that part's chain,
// gives false.
bool CKVTaskList::FT_FrontTaskISCompleted(CKVTask* task) {
    CKVPart* part = CKVLocalPartList::Instance()->FindPartPtr(task->GetID());
    if (part == nullptr) return false;
    std::list<CKVTask*> chain;
    part->GetAllSheetAndPartTask(chain);
    auto it = std::find(chain.begin(), chain.end(), task);
    if (it == chain.end()) return false;
    if (it == chain.begin()) return true;
    return (*std::prev(it))->GetState() == KV_TASK_COMPLETED;
}
