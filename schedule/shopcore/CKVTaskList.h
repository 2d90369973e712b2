// The process-wide owner of every task, and the consistency checks the host
// asks before it lets a user start or move a task.
#pragma once

#include <list>

#include "schedule/shopcore/CKVTask.h"

class CKVTaskList {
public:
    using TaskList = std::list<CKVTask*>;

    static CKVTaskList* Instance();
    static void Release();

    virtual ~CKVTaskList();
    // A copy refers to the same tasks and owns none of them.
    CKVTaskList(const CKVTaskList& other);
    CKVTaskList& operator=(const CKVTaskList& other);

    virtual void InitTaskList() {}

    void AddTask(CKVTask* task) { m_Tasks.push_back(task); }
    // Removes every occurrence; the task is not deleted.
    void RemoveTask(CKVTask* task);
    void ClearAll();
    bool Empty() const { return m_Tasks.empty(); }
    int GetTaskCount() const { return static_cast<int>(m_Tasks.size()); }
    TaskList& GetTaskList() { return m_Tasks; }
    TaskList::iterator Begin() { return m_Tasks.begin(); }
    TaskList::iterator End() { return m_Tasks.end(); }

    // The task at 0-based position n; null from the list's size on.
    CKVTask* FindTask(int n);
    // The first task with that ID, sub id and operation step. (The machine
    // id takes no part: task equality does not compare machines.)
    TaskList::iterator FindTask(int id, int subId, int step, int machineId);

    void MoveToFirstTask() { m_Cursor = m_Tasks.begin(); }
    void MoveToNextTask();
    CKVTask* GetCurTask() const;

    // May the task be started or moved? Its machine neighbours and its part
    // chain neighbours must be in a consistent state (see the .cpp).
    bool PMA_CheckTaskInAllList(CKVTask* task);
    // True when the task is first in its part's chain or the task before it
    // there is completed.
    bool FT_FrontTaskISCompleted(CKVTask* task);

private:
    CKVTaskList();
    // Both neighbours of t in L (at t's first occurrence) pass the two-task
    // test; false when t is not in L.
    static bool PMA_CheckTaskInAllList_WithFrontAndBack(const TaskList& list, const CKVTask* task);
    // a directly before b.
    static bool PMA_CheckTaskInAllList_TwoTask(const CKVTask* a, const CKVTask* b);

    TaskList m_Tasks;
    TaskList::iterator m_Cursor;
    bool m_Owning = true;
};
