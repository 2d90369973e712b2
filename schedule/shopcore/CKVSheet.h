// One nested sheet layout of a material size, run a number of times on a
// sheet machine. It lists the parts nested on it and refers to the sheet
// tasks that schedule its runs (not owned).
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/CTime.h"
#include "schedule/shopcore/CKVTask.h"
#include "schedule/shopcore/KVTypes.h"

// Describes one sheet by plain ids, texts and times, plus two walkable lists: pointers to its
// tasks, and pairs of part id and count. Each list has a built-in cursor used by moving to the
// first element, reading the current one and moving on; for tasks, null marks the end. The task
// cursor is a list iterator and so must follow removals, while the part cursor is a plain index.
// Deleting a sheet or clearing its list leaves the tasks themselves alive.
class CKVSheet {
public:
    using TaskList = std::list<CKVTask*>;
    using PartIDVec = std::vector<std::pair<int, int>>;

    CKVSheet();
    virtual ~CKVSheet();
    // Unlike assignment, this also takes over both cursor positions, the file names, the
    // utilization and the picture data.
    CKVSheet(const CKVSheet& other);
    // Copies ids, quantity, tasks, part ids, state, update time and error;
    // the target keeps its cursors, file names, utilization and picture.
    void operator=(const CKVSheet& other);

    // Identity is the sheet id alone: sheets with different contents but the same id are equal, as
    // are two new sheets, both with id 0.
    bool operator==(const CKVSheet& o) const { return m_SheetID == o.m_SheetID; }
    bool operator<(const CKVSheet& o) const { return m_SheetID < o.m_SheetID; }

    int GetSheetID() const { return m_SheetID; }
    void SetSheetID(int v) { m_SheetID = v; }
    int GetMaterialGroupID() const { return m_MaterialGroupID; }
    void SetMaterialGroupID(int v) { m_MaterialGroupID = v; }
    int GetMaterialTypeID() const { return m_MaterialTypeID; }
    void SetMaterialTypeID(int v) { m_MaterialTypeID = v; }
    int GetMaterialSizeID() const { return m_MaterialSizeID; }
    void SetMaterialSizeID(int v) { m_MaterialSizeID = v; }
    int GetMaterialFileID() const { return m_MaterialFileID; }
    void SetMaterialFileID(int v) { m_MaterialFileID = v; }
    int GetMachineID() const { return m_MachineID; }
    void SetMachineID(int v) { m_MachineID = v; }
    int GetNCCodeID() const { return m_NCCodeID; }
    void SetNCCodeID(int v) { m_NCCodeID = v; }
    int GetQuantity() const { return m_Quantity; }
    void SetQuantity(int v) { m_Quantity = v; }
    KV_PART_STATE GetState() const { return m_State; }
    void SetState(KV_PART_STATE s) { m_State = s; }
    CTime GetUpdateTime() const { return m_UpdateTime; }
    void SetUpdateTime(const CTime& t) { m_UpdateTime = t; }
    std::string GetError() const { return m_Error; }
    void GetError(char* buffer, int size) const;
    // A null pointer is stored as an empty text, because building a std::string from null is
    // undefined.
    void SetError(const char* s) { m_Error = s ? s : ""; }
    void SetError(const std::string& s) { m_Error = s; }
    std::string GetFileName() const { return m_FileName; }
    void GetFileName(char* buffer, int size) const;
    void SetFileName(const char* s) { m_FileName = s ? s : ""; }
    void SetFileName(const std::string& s) { m_FileName = s; }
    float GetUtilization() const { return m_Utilization; }
    void SetUtilization(float v) { m_Utilization = v; }
    CTime GetPicUpdateTime() const { return m_PicUpdateTime; }
    void SetSheetPicUpdateTime(const CTime& t) { m_PicUpdateTime = t; }
    std::string GetSheetPicturePath() const { return m_PicturePath; }
    void SetSheetPicturePath(const std::string& s) { m_PicturePath = s; }
    std::string GetFullPathNameA() const { return m_FullPathName; }
    void GetFullPathNameA(char* buffer, int size) const;
    void SetFullPathName(const char* s) { m_FullPathName = s ? s : ""; }
    void SetFullPathName(const std::string& s) { m_FullPathName = s; }

    TaskList::iterator AddTask(const CKVTask* task);
    TaskList::iterator AddTaskBaseOnTime(CKVTask* task);
    // The first task with ID = sheet id, that sub id and step 1.
    TaskList::iterator FindTask(int subId);
    // Returns a reverse iterator, so compare it with TaskListREnd(), not TaskListEnd().
    TaskList::reverse_iterator RFindTask(int subId, int step, int machineId);
    void RemoveTask(CKVTask* task);
    // Clearing invalidates iterators to the elements, so the cursor is reset in the same step. The
    // tasks are not deleted.
    void ClearTaskList() { m_Tasks.clear(); m_TaskCursor = m_Tasks.end(); }
    TaskList::iterator TaskListBegin() { return m_Tasks.begin(); }
    TaskList::iterator TaskListEnd() { return m_Tasks.end(); }
    TaskList::reverse_iterator TaskListRBegin() { return m_Tasks.rbegin(); }
    TaskList::reverse_iterator TaskListREnd() { return m_Tasks.rend(); }
    // Gives direct access to the list. Erasing the task under the cursor this way leaves the
    // cursor invalid; RemoveTask takes care of it.
    TaskList& GetTaskList() { return m_Tasks; }
    int GetTaskCount() const { return static_cast<int>(m_Tasks.size()); }
    // Null for a sheet without tasks.
    CKVTask* GetFirstTask() const { return m_Tasks.empty() ? nullptr : m_Tasks.front(); }
    CKVTask* GetLastTask() const { return m_Tasks.empty() ? nullptr : m_Tasks.back(); }
    // On an empty list begin() is end(), so GetCurrentTask then returns null.
    void MoveToFirstTask() { m_TaskCursor = m_Tasks.begin(); }
    void MoveToNextTask();
    CKVTask* GetCurrentTask() const;

    bool AddPartID(int partId, int n);
    bool DeletePartID(int partId);
    int GetPartIDCount() const { return static_cast<int>(m_PartIDs.size()); }
    // The reference lets callers change the pairs without the cursor index being adjusted: erasing
    // an earlier pair makes the same index name the following one.
    PartIDVec& GetPatIDVec() { return m_PartIDs; }
    void MoveToFirstPartID() { m_PartIDCursor = 0; }
    void MoveToNextPartID();
    std::pair<int, int> GetCurrentPartID() const;

private:
    int m_SheetID = 0;
    int m_MaterialGroupID = 0;
    int m_MaterialTypeID = 0;
    int m_MaterialSizeID = 0;
    int m_MaterialFileID = 0;
    int m_MachineID = 0;
    int m_NCCodeID = 0;
    int m_Quantity = 0;
    TaskList m_Tasks;
    // Must stay declared after m_Tasks, because the constructors initialize it from m_Tasks.end()
    // and members are built in declaration order.
    TaskList::iterator m_TaskCursor;
    PartIDVec m_PartIDs;
    // An index stays usable when the vector grows and reallocates, where an iterator would become
    // invalid.
    std::size_t m_PartIDCursor = 0;
    KV_PART_STATE m_State = KV_PART_SCHEDULED;
    // Set from the clock by the default constructor, to the same value as m_PicUpdateTime.
    CTime m_UpdateTime;
    std::string m_Error;
    std::string m_FileName;
    float m_Utilization = 0;
    CTime m_PicUpdateTime;
    std::string m_PicturePath;
    std::string m_FullPathName;
};
