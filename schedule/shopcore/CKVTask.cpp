// Tasks: offsets, the post set, and navigation along the machine chain and
// the part chain through the process-wide lists.
#include "schedule/shopcore/CKVTask.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

#include "schedule/shopcore/CKVMachine.h"
#include "schedule/shopcore/CKVMachineList.h"
#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVPartList.h"
#include "schedule/shopcore/CKVSheet.h"
#include "schedule/shopcore/CKVSheetList.h"
#include "schedule/shopcore/CKVSvrTime.h"

namespace {

CKVTask::TaskList& NoTasks() {
    static CKVTask::TaskList none;
    return none;
}

// The task itself when it is in the list, else the first task equal to it
// (a copy of a task finds the original). Looking up by pointer first also
// tells apart tasks with equal keys, such as reservations.
template <class FindByKey>
CKVTask::TaskList::iterator Locate(CKVTask::TaskList& list, const CKVTask* task, FindByKey byKey) {
    auto it = std::find(list.begin(), list.end(), task);
    return it != list.end() ? it : byKey();
}

// A predecessor's end as its successor sees it: the real end once completed.
CTime EffectiveEnd(const CKVTask* t) {
    return t->GetState() == KV_TASK_COMPLETED ? t->GetRealEndTime() : t->GetScheduleEndTime();
}

}  // namespace

CKVTask::CKVTask() {
    const CTime now = CKVSvrTime::GetTickCount();
    m_DueDate = now;
    m_ScheduleStart = now;
    m_ScheduleEnd = now;
    m_RealStart = now;
    m_RealEnd = now;
}

CKVTask::~CKVTask() = default;

void CKVTask::SetMaxForwardOffest(int v) { m_MaxForwardOffset = std::min(m_MaxForwardOffset, v); }
void CKVTask::SetMaxBackwardOffest(int v) { m_MaxBackwardOffset = std::min(m_MaxBackwardOffset, v); }

void CKVTask::ResetMaxOffestValue() {
    m_MaxForwardOffset = INT_MAX;
    m_MaxBackwardOffset = INT_MAX;
}

// --- lookups ---

CKVMachine* CKVTask::GetMachine() const {
    CKVMachineList* machines = CKVMachineList::Instance();
    auto it = machines->FindMachine(m_MachineID);
    return it == machines->End() ? nullptr : *it;
}

CKVPart* CKVTask::GetPart() const {
    if (m_IsSheetTask) return nullptr;
    return CKVServerPartList::Instance()->FindPartPtr(m_ID);
}

CKVSheet* CKVTask::GetSheet() const {
    if (!m_IsSheetTask) return nullptr;
    return CKVSheetList::Instance()->FindSheetPtr(m_ID);
}

CKVTask::TaskList::iterator CKVTask::GetIterOfMac() const {
    CKVMachine* m = GetMachine();
    if (m == nullptr) return NoTasks().end();
    return Locate(m->GetTaskList(), this, [&] { return m->FindTask(m_ID, m_SubID, m_OperationStep); });
}

CKVTask::TaskList::iterator CKVTask::GetIterOfPart() const {
    if (m_IsSheetTask) {
        CKVSheet* s = GetSheet();
        if (s == nullptr) return NoTasks().end();
        return Locate(s->GetTaskList(), this, [&] { return s->FindTask(m_SubID); });
    }
    CKVPart* p = GetPart();
    if (p == nullptr) return NoTasks().end();
    return Locate(p->GetTaskList(), this, [&] { return p->FindTask(m_SubID, m_OperationStep); });
}

// --- ends of the lists ---

namespace {
bool IsFirstIn(CKVTask::TaskList& list, CKVTask::TaskList::iterator it) {
    return it != list.end() && it == list.begin();
}
bool IsLastIn(CKVTask::TaskList& list, CKVTask::TaskList::iterator it) {
    return it != list.end() && std::next(it) == list.end();
}
}  // namespace

bool CKVTask::IsFirstOfMac() const {
    CKVMachine* m = GetMachine();
    return m != nullptr && IsFirstIn(m->GetTaskList(), GetIterOfMac());
}

bool CKVTask::IsLastOfMac() const {
    CKVMachine* m = GetMachine();
    return m != nullptr && IsLastIn(m->GetTaskList(), GetIterOfMac());
}

bool CKVTask::IsFirstInPTL() const {
    CKVPart* p = m_IsSheetTask ? nullptr : GetPart();
    return p != nullptr && IsFirstIn(p->GetTaskList(), GetIterOfPart());
}

bool CKVTask::IsLastInPTL() const {
    CKVPart* p = m_IsSheetTask ? nullptr : GetPart();
    return p != nullptr && IsLastIn(p->GetTaskList(), GetIterOfPart());
}

bool CKVTask::IsFirstInSTL() const {
    CKVSheet* s = GetSheet();
    return s != nullptr && IsFirstIn(s->GetTaskList(), GetIterOfPart());
}

bool CKVTask::IsLastInSTL() const {
    CKVSheet* s = GetSheet();
    return s != nullptr && IsLastIn(s->GetTaskList(), GetIterOfPart());
}

bool CKVTask::IsFirstOfPart() const { return m_IsSheetTask ? IsFirstInSTL() : IsFirstInPTL(); }
bool CKVTask::IsLastOfPart() const { return m_IsSheetTask ? IsLastInSTL() : IsLastInPTL(); }

// --- neighbours ---

CKVTask* CKVTask::GetPreTaskOfMac() const {
    CKVMachine* m = GetMachine();
    if (m == nullptr) return nullptr;
    auto it = GetIterOfMac();
    if (it == m->GetTaskList().end() || it == m->GetTaskList().begin()) return nullptr;
    return *std::prev(it);
}

CKVTask* CKVTask::GetPostTaskOfMac() const {
    CKVMachine* m = GetMachine();
    if (m == nullptr) return nullptr;
    auto it = GetIterOfMac();
    if (it == m->GetTaskList().end() || std::next(it) == m->GetTaskList().end()) return nullptr;
    return *std::next(it);
}

CKVTask* CKVTask::GetPostTaskOfPart() const {
    if (!m_IsSheetTask) {
        CKVPart* p = GetPart();
        if (p == nullptr) return nullptr;
        auto it = GetIterOfPart();
        if (it == p->GetTaskList().end() || std::next(it) == p->GetTaskList().end()) return nullptr;
        return *std::next(it);
    }
    CKVSheet* s = GetSheet();
    if (s == nullptr) return nullptr;
    auto it = GetIterOfPart();
    if (it == s->GetTaskList().end()) return nullptr;
    if (std::next(it) != s->GetTaskList().end()) return *std::next(it);
    // The sheet's last run leads on to the parts nested on it: the first
    // own task, by earliest start, among them (a tie keeps the earlier part
    // of the sheet's list).
    CKVServerPartList* server = CKVServerPartList::Instance();
    CKVTask* best = nullptr;
    const int n = s->GetPartIDCount();
    s->MoveToFirstPartID();
    for (int i = 0; i < n; ++i, s->MoveToNextPartID()) {
        CKVPart* part = server->FindPartPtr(s->GetCurrentPartID().first);
        if (part == nullptr || part->GetTaskCount() == 0) continue;
        CKVTask* first = part->GetTaskList().front();
        if (best == nullptr || first->GetScheduleStartTime() < best->GetScheduleStartTime()) best = first;
    }
    return best;
}

CKVTask* CKVTask::GetPreTaskOfPart() const {
    if (m_IsSheetTask) {
        CKVSheet* s = GetSheet();
        if (s == nullptr) return nullptr;
        auto it = GetIterOfPart();
        if (it == s->GetTaskList().end() || it == s->GetTaskList().begin()) return nullptr;
        return *std::prev(it);
    }
    CKVPart* p = GetPart();
    if (p == nullptr) return nullptr;
    auto it = GetIterOfPart();
    if (it == p->GetTaskList().end()) return nullptr;
    if (it != p->GetTaskList().begin()) return *std::prev(it);
    // The part's first own task waits for the sheets it is nested on: the
    // last run, by latest end, among them (a tie keeps the earlier sheet).
    CKVSheetList* sheets = CKVSheetList::Instance();
    CKVTask* best = nullptr;
    const int n = p->GetSheetIDCount();
    p->MoveToFirstSheetID();
    for (int i = 0; i < n; ++i, p->MoveToNextSheetID()) {
        CKVSheet* sheet = sheets->FindSheetPtr(p->GetCurrentSheetID().first);
        if (sheet == nullptr || sheet->GetTaskCount() == 0) continue;
        CKVTask* last = sheet->GetLastTask();
        if (best == nullptr || EffectiveEnd(last) > EffectiveEnd(best)) best = last;
    }
    return best;
}

CKVTask* CKVTask::GetPreStepTaskOfPart() const {
    for (CKVTask* t = GetPreTaskOfPart(); t != nullptr; t = t->GetPreTaskOfPart())
        if (t->m_OperationStep != m_OperationStep) return t;
    return nullptr;
}

CKVTask* CKVTask::GetPostStepTaskOfPart() const {
    for (CKVTask* t = GetPostTaskOfPart(); t != nullptr; t = t->GetPostTaskOfPart())
        if (t->m_OperationStep != m_OperationStep) return t;
    return nullptr;
}

// --- the post set ---

void CKVTask::BuildPostSet() {
    m_PostSet.clear();
    if (m_IsSheetTask) return;
    if (CKVTask* t = GetPostStepTaskOfPart()) t->SearchBibranchTree(this);
}

void CKVTask::SearchBibranchTree(CKVTask* root) {
    // Everything reachable from here through next-in-part-chain links and
    // next-on-machine links, except that the root's own machine is not
    // followed past the first task met there. Walked with an explicit stack:
    // chains of thousands of tasks must not exhaust the call stack. The set
    // reached is the same as a recursive walk's.
    std::set<CKVTask*>& post = root->m_PostSet;
    std::vector<CKVTask*> stack{this};
    while (!stack.empty()) {
        CKVTask* t = stack.back();
        stack.pop_back();
        if (!post.insert(t).second) continue;
        if (CKVTask* n = t->GetPostTaskOfPart(); n != nullptr && post.count(n) == 0) stack.push_back(n);
        if (t->m_MachineID == root->m_MachineID) continue;
        if (CKVTask* m = t->GetPostTaskOfMac(); m != nullptr && post.count(m) == 0) stack.push_back(m);
    }
}
