// Parts: operation steps, task and sheet references, errors and times.
#include "schedule/shopcore/CKVPart.h"

#include <algorithm>
#include <cstdint>

#include "schedule/shopcore/CKVMachine.h"
#include "schedule/shopcore/CKVMachineList.h"
#include "schedule/shopcore/CKVSheet.h"
#include "schedule/shopcore/CKVSheetList.h"
#include "schedule/shopcore/CKVSvrTime.h"
#include "schedule/shopcore/KVCompare.h"
#include "schedule/shopcore/detail/IdCountPairs.h"
#include "schedule/shopcore/detail/ListCursor.h"
#include "schedule/shopcore/detail/PartOwnership.h"
#include "schedule/shopcore/detail/TaskKey.h"
#include "schedule/shopcore/detail/TextCopy.h"

// The clock is read once so that the four times start out equal. The task cursor starts at the end
// of the empty list, the position GetCurrentTask reads as null.
CKVPart::CKVPart() : m_PicturePath(1, '\x01'), m_TaskCursor(m_Tasks.end()) {
    const CTime now = CKVSvrTime::GetTickCount();
    m_DueDate = now;
    m_UpdateTime = now;
    m_CurOpDueDate = now;
    m_PicUpdateTime = now;
}

// Takes this address out of the ownership registry. A leftover entry would make a later part
// allocated at the same address look as if the old list owned it, and would block a new claim.
CKVPart::~CKVPart() { shopcore::detail::ForgetPart(this); }

// The copy refers to the same task objects as the source, since only pointers are copied. No list
// owns the copy until one adds it.
CKVPart::CKVPart(const CKVPart& o) : m_TaskCursor(m_Tasks.end()) {
    CopyFields(o);
    m_PicUpdateTime = o.m_PicUpdateTime;
    m_PicturePath = o.m_PicturePath;
    m_SpecifiedAngle = o.m_SpecifiedAngle;
    m_AllowPartRotate = o.m_AllowPartRotate;
    // Must follow CopyFields, which fills m_Tasks: an iterator into the source's list is no use
    // here, so the position is carried over. The sheet cursor is an index and can be copied as it
    // is.
    m_TaskCursor = shopcore::detail::MapCursor(o.m_Tasks, o.m_TaskCursor, m_Tasks);
    m_SheetIDCursor = o.m_SheetIDCursor;
}

// The part's entry in the ownership registry is keyed by address, so assignment leaves the owner
// of the target unchanged.
void CKVPart::operator=(const CKVPart& o) {
    if (this == &o) return;
    // The cursors stay where they were, by position, in the new contents.
    const auto taskIndex = std::distance(m_Tasks.begin(), TaskList::iterator(m_TaskCursor));
    // Assigning m_Tasks can drop the node the cursor stands on, which is why the index is taken
    // before this call and turned back into an iterator after it.
    CopyFields(o);
    m_TaskCursor = shopcore::detail::CursorAtIndex(m_Tasks, taskIndex);
}

// Shared by the copy constructor and operator=. It leaves out the picture path and time, the
// angle, the rotate flag and both cursors; the copy constructor sets those itself. A new field
// belongs here if assignment should carry it, otherwise in the copy constructor. Callers must set
// m_TaskCursor again afterwards.
void CKVPart::CopyFields(const CKVPart& o) {
    m_PartID = o.m_PartID;
    m_MaterialGroupID = o.m_MaterialGroupID;
    m_MaterialTypeID = o.m_MaterialTypeID;
    m_MaterialFileID = o.m_MaterialFileID;
    m_PreferWCID = o.m_PreferWCID;
    m_PreferMacID = o.m_PreferMacID;
    m_ActualMacID = o.m_ActualMacID;
    m_Quantity = o.m_Quantity;
    m_DoneQty = o.m_DoneQty;
    m_DueDate = o.m_DueDate;
    m_UpdateTime = o.m_UpdateTime;
    m_Tasks = o.m_Tasks;
    m_SheetIDs = o.m_SheetIDs;
    m_Operations = o.m_Operations;
    m_State = o.m_State;
    m_CheckToolState = o.m_CheckToolState;
    m_DefaultMatSizeID = o.m_DefaultMatSizeID;
    m_GrainDirection = o.m_GrainDirection;
    m_DefaultPosition = o.m_DefaultPosition;
    m_GridSpacHor = o.m_GridSpacHor;
    m_GridSpacVert = o.m_GridSpacVert;
    m_GridLeftEdge = o.m_GridLeftEdge;
    m_GridRightEdge = o.m_GridRightEdge;
    m_GridTopEdge = o.m_GridTopEdge;
    m_GridBottomEdge = o.m_GridBottomEdge;
    m_FileName = o.m_FileName;
    m_FullPathName = o.m_FullPathName;
    m_PartAlias = o.m_PartAlias;
    m_Errors = o.m_Errors;
    m_CurOpMachineID = o.m_CurOpMachineID;
    m_CurOpDueDate = o.m_CurOpDueDate;
    m_HoleQty = o.m_HoleQty;
    m_Width = o.m_Width;
    m_Height = o.m_Height;
    m_Perimeter = o.m_Perimeter;
    m_WeldingLineLength = o.m_WeldingLineLength;
    m_RunTime = o.m_RunTime;
}

bool CKVPart::AddDoneQty(int n) {
    // Widened before adding, so a large n cannot wrap round and pass the test. With quantity 10
    // and 8 done, n = 2 is taken and n = 3 refused. A negative n lowers the count.
    if (static_cast<std::int64_t>(m_DoneQty) + n > m_Quantity) return false;
    m_DoneQty += n;
    return true;
}

void CKVPart::GetFileName(char* buffer, int size) const { shopcore::detail::CopyText(m_FileName, buffer, size); }
void CKVPart::GetFullPathNameA(char* buffer, int size) const {
    shopcore::detail::CopyText(m_FullPathName, buffer, size);
}
void CKVPart::GetPartAlias(char* buffer, int size) const { shopcore::detail::CopyText(m_PartAlias, buffer, size); }

// An existing step keeps its kind and the call returns false; SetOperation is the one that changes
// it.
bool CKVPart::AddOperation(int step, KV_MACHINE_TYPE kind) { return m_Operations.emplace(step, kind).second; }

bool CKVPart::SetOperation(int step, KV_MACHINE_TYPE kind) {
    auto it = m_Operations.find(step);
    if (it == m_Operations.end()) return false;
    it->second = kind;
    return true;
}

// On false, kind is left as the caller passed it.
bool CKVPart::QueryOperation(int step, KV_MACHINE_TYPE& kind) const {
    auto it = m_Operations.find(step);
    if (it == m_Operations.end()) return false;
    kind = it->second;
    return true;
}

// Higher steps keep their numbers, so removing from the middle leaves a gap.
bool CKVPart::RemoveOperation(int step) { return m_Operations.erase(step) != 0; }

// Replaces all steps and numbers them from 1 in list order, without gaps. The kinds are cast
// unchecked.
void CKVPart::SetOperationList(const std::list<int>& kinds) {
    m_Operations.clear();
    int step = 1;
    for (int kind : kinds) m_Operations.emplace(step++, static_cast<KV_MACHINE_TYPE>(kind));
}

void CKVPart::GetOperationList(std::list<int>& kinds) {
    // The comparison relies on the declared order of the KV_PART_STATE values. Rebuilt steps are
    // stored in the part, so later calls find them and skip the machine lookups; this is why the
    // method is not const.
    if (m_Operations.empty() && m_State > KV_PART_WAITING) {
        // A scheduled part loaded without its steps: read them back from the
        // machines its first operation and its tasks run on.
        std::list<int> rebuilt;
        CKVMachineList* machines = CKVMachineList::Instance();
        auto actual = machines->FindMachine(m_ActualMacID);
        // Pushed first so that the actual machine's kind becomes step 1.
        if (actual != machines->End()) rebuilt.push_back((*actual)->GetMachineTypeID());
        for (CKVTask* t : m_Tasks) {
            auto m = machines->FindMachine(t->GetMachineID());
            if (m == machines->End()) continue;
            const int kind = (*m)->GetMachineTypeID();
            // Each kind is kept once, at its first appearance. An actual machine of kind A with
            // tasks on kinds A, B, B gives step 1 = A and step 2 = B.
            if (std::find(rebuilt.begin(), rebuilt.end(), kind) == rebuilt.end()) rebuilt.push_back(kind);
        }
        SetOperationList(rebuilt);
    }
    kinds.clear();
    // Only step numbers up to the count are looked at: a gap left by a
    // removed step hides the steps above it.
    const int count = GetOperationCount();
    // Steps 1 to 5 with step 2 removed give a count of 4: the kinds of 1, 3 and 4 are listed, that
    // of 5 is not.
    for (int step = 1; step <= count; ++step) {
        auto it = m_Operations.find(step);
        if (it != m_Operations.end()) kinds.push_back(it->second);
    }
}

bool CKVPart::HaveSheetTask() const {
    // Left unset because it is read only after QueryOperation has returned true; the order of the
    // && operands matters.
    KV_MACHINE_TYPE kind;
    return QueryOperation(1, kind) && KVIsSheetOperation(kind);
}

// The task must not be null, as the ordering is built from it. The const is cast away because the
// list holds mutable pointers.
CKVPart::TaskList::iterator CKVPart::AddTask(const CKVTask* task) {
    CKVTask* t = const_cast<CKVTask*>(task);
    return shopcore::InsertBefore(m_Tasks, t, CKVLess<CKVTask>(*task));
}

// Places the task by CKVEarlier instead of the CKVLess order of AddTask. Nothing sorts the list
// afterwards, so the calls used to fill it decide which tasks are front and back for the time
// calculations.
CKVPart::TaskList::iterator CKVPart::AddTaskBaseOnTime(CKVTask* task) {
    return shopcore::InsertBefore(m_Tasks, task, CKVEarlier<CKVTask>(*task));
}

void CKVPart::RemoveTask(CKVTask* task) {
    shopcore::detail::RemoveKeepingCursor(m_Tasks, task, m_TaskCursor);
}

// The part's own id is part of the key, so a task carrying another part id does not match. A miss
// gives TaskListEnd().
CKVPart::TaskList::iterator CKVPart::FindTask(int subId, int step) {
    return std::find_if(m_Tasks.begin(), m_Tasks.end(), shopcore::detail::TaskKeyIs(m_PartID, subId, step));
}

// Searches from the back, so the last match wins; a miss gives TaskListREnd(). The machine plays
// no part in the match.
CKVPart::TaskList::reverse_iterator CKVPart::RFindTask(int subId, int step, int /*machineId*/) {
    return std::find_if(m_Tasks.rbegin(), m_Tasks.rend(), shopcore::detail::TaskKeyIs(m_PartID, subId, step));
}

// A cursor read or moved at the end is the caller's slip: it reads as null
// (or a zero pair) and stays at the end rather than touching freed memory.
void CKVPart::MoveToNextTask() {
    if (m_TaskCursor != m_Tasks.end()) ++m_TaskCursor;
}

CKVTask* CKVPart::GetCurrentTask() const { return m_TaskCursor == m_Tasks.end() ? nullptr : *m_TaskCursor; }

bool CKVPart::AddSheetID(int sheetId, int n) { return shopcore::detail::AddIdCount(m_SheetIDs, sheetId, n); }

bool CKVPart::DeleteSheetID(int sheetId) { return shopcore::detail::DeleteIdCount(m_SheetIDs, sheetId); }

void CKVPart::MoveToNextSheetID() { shopcore::detail::StepIdCursor(m_SheetIDs, m_SheetIDCursor); }

std::pair<int, int> CKVPart::GetCurrentSheetID() const {
    return shopcore::detail::IdCountAt(m_SheetIDs, m_SheetIDCursor);
}

// For example, 700000 pieces left at 3600 seconds each make 2520000000 seconds, above the 32-bit
// limit of 2147483647.
CTimeSpan CKVPart::CalcTotalRunTime() const {
    // 64-bit: quantities in the thousands times run times in hours overflow 32 bits.
    return CTimeSpan(static_cast<std::int64_t>(m_Quantity - m_DoneQty) * m_RunTime.GetTotalSeconds());
}

// Uses real times as far as the state says they exist: planned start and end when scheduled, real
// start and planned end in production, both real when finished. The front and back tasks are taken
// as first and last, and sheet tasks are not counted. On false, span is untouched.
bool CKVPart::CalcWholeCostTime(CTimeSpan& span) const {
    if (m_Tasks.empty()) return false;
    const CKVTask* first = m_Tasks.front();
    const CKVTask* last = m_Tasks.back();
    switch (m_State) {
    case KV_PART_SCHEDULED: span = last->GetScheduleEndTime() - first->GetScheduleStartTime(); return true;
    case KV_PART_INPRODUCTION: span = last->GetScheduleEndTime() - first->GetRealStartTime(); return true;
    case KV_PART_FINISHED: span = last->GetRealEndTime() - first->GetRealStartTime(); return true;
    default: return false;
    }
}

// Positive means late, negative early: a last task ending at 15:00 against a due time of 12:00
// gives plus three hours.
bool CKVPart::CalcWholeDelayTime(CTimeSpan& span) const {
    if (m_Tasks.empty()) return false;
    const CKVTask* last = m_Tasks.back();
    switch (m_State) {
    case KV_PART_SCHEDULED:
    case KV_PART_INPRODUCTION: span = last->GetScheduleEndTime() - m_DueDate; return true;
    case KV_PART_FINISHED: span = last->GetRealEndTime() - m_DueDate; return true;
    default: return false;
    }
}

// Adds to whatever out already holds. It walks with the part's own sheet cursor, so a caller's
// walk over the sheet ids loses its place.
void CKVPart::GetAllSheetTask(std::list<CKVTask*>& out) {
    CKVSheetList* sheets = CKVSheetList::Instance();
    const std::size_t n = m_SheetIDs.size();
    MoveToFirstSheetID();
    for (std::size_t i = 0; i < n; ++i, MoveToNextSheetID()) {
        CKVSheet* sheet = sheets->FindSheetPtr(GetCurrentSheetID().first);
        // An id that the sheet list does not know is skipped, and the remaining sheets still
        // count.
        if (sheet == nullptr) continue;
        for (CKVTask* t : sheet->GetTaskList()) shopcore::InsertBefore(out, t, CKVEarlier<CKVTask>(*t));
    }
}

void CKVPart::GetAllSheetAndPartTask(std::list<CKVTask*>& out) {
    GetAllSheetTask(out);
    // Appended in their own order without comparing times, so an own task stays behind the sheet
    // tasks even if it starts earlier.
    out.insert(out.end(), m_Tasks.begin(), m_Tasks.end());
}

// Builds the whole chain for each call and moves the sheet cursor through GetAllSheetTask. The
// front is a sheet task whenever there is one.
CKVTask* CKVPart::GetFirstTask_IN_AllSheetAndPartTask() {
    std::list<CKVTask*> chain;
    GetAllSheetAndPartTask(chain);
    return chain.empty() ? nullptr : chain.front();
}

CKVTask* CKVPart::GetLastTask_IN_AllSheetAndPartTask() {
    std::list<CKVTask*> chain;
    GetAllSheetAndPartTask(chain);
    return chain.empty() ? nullptr : chain.back();
}

CKVMachine* CKVPart::GetPreferMacPtr() const {
    CKVMachineList* machines = CKVMachineList::Instance();
    auto it = machines->FindMachine(m_PreferMacID);
    return it == machines->End() ? nullptr : *it;
}
