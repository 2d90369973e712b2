// Nested sheets: their tasks and the parts nested on them.
#include "schedule/shopcore/CKVSheet.h"

#include <algorithm>

#include "schedule/shopcore/CKVSvrTime.h"
#include "schedule/shopcore/KVCompare.h"
#include "schedule/shopcore/detail/IdCountPairs.h"
#include "schedule/shopcore/detail/ListCursor.h"
#include "schedule/shopcore/detail/TaskKey.h"
#include "schedule/shopcore/detail/TextCopy.h"

// Keeps a sheet's task list and part id list together with a cursor into each, and makes sure the
// task cursor points into this sheet's own list after construction, copying, assignment and
// removal. Most list work is passed to shared helpers, while this code supplies the ordering or
// the key to match. A new sheet takes one clock reading for both of its times, and its picture
// path starts as a single character of value 1, so it is not empty.
CKVSheet::CKVSheet() : m_TaskCursor(m_Tasks.end()), m_PicturePath(1, '\x01') {
    const CTime now = CKVSvrTime::GetTickCount();
    m_UpdateTime = now;
    m_PicUpdateTime = now;
}

CKVSheet::~CKVSheet() = default;

CKVSheet::CKVSheet(const CKVSheet& o)
    : m_SheetID(o.m_SheetID),
      m_MaterialGroupID(o.m_MaterialGroupID),
      m_MaterialTypeID(o.m_MaterialTypeID),
      m_MaterialSizeID(o.m_MaterialSizeID),
      m_MaterialFileID(o.m_MaterialFileID),
      m_MachineID(o.m_MachineID),
      m_NCCodeID(o.m_NCCodeID),
      m_Quantity(o.m_Quantity),
      m_Tasks(o.m_Tasks),
      m_TaskCursor(m_Tasks.end()),
      m_PartIDs(o.m_PartIDs),
      m_PartIDCursor(o.m_PartIDCursor),
      m_State(o.m_State),
      m_UpdateTime(o.m_UpdateTime),
      m_Error(o.m_Error),
      m_FileName(o.m_FileName),
      m_Utilization(o.m_Utilization),
      m_PicUpdateTime(o.m_PicUpdateTime),
      m_PicturePath(o.m_PicturePath),
      m_FullPathName(o.m_FullPathName) {
    // A copied iterator would still point into o's list, so the position is translated into the
    // new list once that has been filled.
    m_TaskCursor = shopcore::detail::MapCursor(o.m_Tasks, o.m_TaskCursor, m_Tasks);
}

void CKVSheet::operator=(const CKVSheet& o) {
    if (this == &o) return;
    // Measured before m_Tasks is overwritten, because the assignment invalidates the old iterator.
    // A cursor on the third task gives index 2.
    const auto taskIndex = std::distance(m_Tasks.begin(), m_TaskCursor);
    m_SheetID = o.m_SheetID;
    m_MaterialGroupID = o.m_MaterialGroupID;
    m_MaterialTypeID = o.m_MaterialTypeID;
    m_MaterialSizeID = o.m_MaterialSizeID;
    m_MaterialFileID = o.m_MaterialFileID;
    m_MachineID = o.m_MachineID;
    m_NCCodeID = o.m_NCCodeID;
    m_Quantity = o.m_Quantity;
    m_Tasks = o.m_Tasks;
    m_PartIDs = o.m_PartIDs;
    m_State = o.m_State;
    m_UpdateTime = o.m_UpdateTime;
    m_Error = o.m_Error;
    // The cursor keeps its position in the new contents.
    m_TaskCursor = shopcore::detail::CursorAtIndex(m_Tasks, taskIndex);
}

void CKVSheet::GetError(char* buffer, int size) const { shopcore::detail::CopyText(m_Error, buffer, size); }
void CKVSheet::GetFileName(char* buffer, int size) const { shopcore::detail::CopyText(m_FileName, buffer, size); }
void CKVSheet::GetFullPathNameA(char* buffer, int size) const {
    shopcore::detail::CopyText(m_FullPathName, buffer, size);
}

// The task must not be null, since it is dereferenced to build the comparison. The list holds
// non-const pointers, hence the cast.
CKVSheet::TaskList::iterator CKVSheet::AddTask(const CKVTask* task) {
    CKVTask* t = const_cast<CKVTask*>(task);
    return shopcore::InsertBefore(m_Tasks, t, CKVLess<CKVTask>(*task));
}

// Inserts into the same list as AddTask but by another ordering, so mixing the two can leave the
// list sorted by neither.
CKVSheet::TaskList::iterator CKVSheet::AddTaskBaseOnTime(CKVTask* task) {
    return shopcore::InsertBefore(m_Tasks, task, CKVEarlier<CKVTask>(*task));
}

CKVSheet::TaskList::iterator CKVSheet::FindTask(int subId) {
    // The search is linear and does not depend on the list's order; without a match it returns
    // m_Tasks.end().
    return std::find_if(m_Tasks.begin(), m_Tasks.end(), shopcore::detail::TaskKeyIs(m_SheetID, subId, 1));
}

// Searches from the back, so the last match in the list wins. The machine id takes no part in the
// match, and no match gives rend().
CKVSheet::TaskList::reverse_iterator CKVSheet::RFindTask(int subId, int step, int /*machineId*/) {
    return std::find_if(m_Tasks.rbegin(), m_Tasks.rend(), shopcore::detail::TaskKeyIs(m_SheetID, subId, step));
}

// The cursor is passed along because erasing the node it points to would otherwise leave it
// invalid.
void CKVSheet::RemoveTask(CKVTask* task) {
    shopcore::detail::RemoveKeepingCursor(m_Tasks, task, m_TaskCursor);
}

void CKVSheet::MoveToNextTask() {
    // Stops at the end, so further calls there do nothing and GetCurrentTask keeps returning null.
    if (m_TaskCursor != m_Tasks.end()) ++m_TaskCursor;
}

CKVTask* CKVSheet::GetCurrentTask() const { return m_TaskCursor == m_Tasks.end() ? nullptr : *m_TaskCursor; }

bool CKVSheet::AddPartID(int partId, int n) { return shopcore::detail::AddIdCount(m_PartIDs, partId, n); }

bool CKVSheet::DeletePartID(int partId) { return shopcore::detail::DeleteIdCount(m_PartIDs, partId); }

void CKVSheet::MoveToNextPartID() { shopcore::detail::StepIdCursor(m_PartIDs, m_PartIDCursor); }

std::pair<int, int> CKVSheet::GetCurrentPartID() const {
    return shopcore::detail::IdCountAt(m_PartIDs, m_PartIDCursor);
}
