// The base of the ten machine kinds: identity, a weekly working calendar of
// one window per day of the week, and the tasks scheduled on it in time
// order. On the calendar it answers the working-time questions that the
// scheduling passes ask. All calendar arithmetic is done on local dates and
// clock times, so a window of 08:00-17:00 stays 08:00-17:00 across a
// daylight-saving change.
#pragma once

#include <list>
#include <string>

#include "platform/core/CTime.h"
#include "schedule/shopcore/CKVTask.h"
#include "schedule/shopcore/KVTypes.h"

class CKVMachineVisitor;
class CKVPart;
class CKVSheet;

// The working window of one day of the week, as durations after midnight.
// Begin == End means no working time that day.
struct KVOnTimeNode {
    CTimeSpan Begin;
    CTimeSpan End;
};

class CKVMachine {
public:
    using TaskList = std::list<CKVTask*>;

    // A copy lists the same tasks but owns none of the reserved ones.
    CKVMachine(const CKVMachine& other);
    // Copies the machine id only; the kinds copy their own settings.
    CKVMachine& operator=(const CKVMachine& other);
    virtual ~CKVMachine();

    virtual CTimeSpan CalcProcessTime(CKVSheet& sheet);
    virtual CTimeSpan CalcProcessTime(CKVPart& part);
    virtual void Accept(CKVMachineVisitor& visitor);
    // The booked time from now on: the rest of every unfinished task.
    virtual CTimeSpan CalcUsedTimeSpanFromNow();
    // The working time between two instants (negative when b is before a).
    virtual CTimeSpan CalcWorkTimeSpanBetween(CTime a, CTime b);
    // The earliest working instant at or after t.
    virtual CTime AdjustIntoWorkTime(CTime t);
    // The start of a job of working duration d that must end at t.
    virtual CTime CalcBeginTime(CTime t, CTimeSpan d);
    // The end of a job of working duration d that starts at t.
    virtual CTime CalcEndTime(CTime t, CTimeSpan d);
    // Day windows; day counts 1 Sunday ... 7 Saturday.
    virtual CTimeSpan GetDayOfWeekBegin(int day);
    virtual CTimeSpan GetDayOfWeekEnd(int day);
    virtual CTimeSpan GetDayOfWeekTimeSpan(int day);

    bool operator==(const CKVMachine& o) const { return m_MachineID == o.m_MachineID; }
    bool operator<(const CKVMachine& o) const { return m_MachineID < o.m_MachineID; }

    bool GetFlag() const { return m_Flag; }
    void SetFlag(bool v) { m_Flag = v; }
    int GetMachineID() const { return m_MachineID; }
    void SetMachineID(int v) { m_MachineID = v; }
    int GetWCID() const { return m_WCID; }
    void SetWCID(int v) { m_WCID = v; }
    int GetToolInvID() const { return m_ToolInvID; }
    void SetToolInvID(int v) { m_ToolInvID = v; }
    int GetDriverID() const { return m_DriverID; }
    void SetDriverID(int v) { m_DriverID = v; }
    KV_MACHINE_TYPE GetMachineTypeID() const { return m_MachineType; }
    void SetMachineTypeID(KV_MACHINE_TYPE v) { m_MachineType = v; }
    std::string GetMachineName() const { return m_MachineName; }
    void GetMachineName(char* buffer, int size) const;
    void SetMachineName(const char* s) { m_MachineName = s ? s : ""; }
    void SetMachineName(const std::string& s) { m_MachineName = s; }
    std::string GetMacPicturePath() const { return m_PicturePath; }
    void SetMacPicturePath(const char* s) { m_PicturePath = s ? s : ""; }
    void SetMacPicturePath(const std::string& s) { m_PicturePath = s; }
    CTime GetUpdateTime() const { return m_UpdateTime; }
    void SetUpdateTime(const CTime& t) { m_UpdateTime = t; }
    CTime GetPicUpdateTime() const { return m_PicUpdateTime; }
    void SetMacPicUpdateTime(const CTime& t) { m_PicUpdateTime = t; }
    KV_MAC_OPERA_STATE GetOperaState() const { return m_OperaState; }
    void SetOperaState(KV_MAC_OPERA_STATE s) { m_OperaState = s; }
    CKVTask* GetCurOperaTask() const { return m_CurOperaTask; }
    void SetCurOperaTask(CKVTask* t) { m_CurOperaTask = t; }

    // Windows by index 0 Sunday ... 6 Saturday, or by the day of a time.
    void GetTimeNode(KVOnTimeNode& node, int index) const;
    void SetTimeNode(const KVOnTimeNode& node, int index);
    void GetTimeNode(KVOnTimeNode& node, const CTime& t) const;

    // Inserts before the first task that does not start earlier (equal
    // start times: the newcomer goes first).
    TaskList::iterator AddTask(CKVTask* task);
    // The machine owns a reserved task from then on.
    TaskList::iterator AddReservedTask(CKVTask* task);
    TaskList::iterator InsertTask(CKVTask* task, CKVTask* before);
    TaskList::iterator InsertTask(CKVTask* task, TaskList::iterator pos);
    TaskList::iterator FindTask(int id, int subId, int step);
    void RemoveTask(CKVTask* task);
    void RemoveReservedTask(CKVTask* task);
    void ClearTaskList();
    void ClearReservedTaskList();
    TaskList& GetTaskList() { return m_Tasks; }
    TaskList::iterator TaskListBegin() { return m_Tasks.begin(); }
    TaskList::iterator TaskListEnd() { return m_Tasks.end(); }
    TaskList::reverse_iterator TaskListRBegin() { return m_Tasks.rbegin(); }
    TaskList::reverse_iterator TaskListREnd() { return m_Tasks.rend(); }
    bool TaskListEmpty() const { return m_Tasks.empty(); }
    int GetTaskCount() const { return static_cast<int>(m_Tasks.size()); }
    const TaskList& GetReservedTaskList() const { return m_Reserved; }
    // -1 when the current operating task is not in the task list.
    int Get_CurOperaTask_ListID() const;

    void MoveToFirstTask() { m_TaskCursor = m_Tasks.begin(); }
    void MoveToNextTask();
    CKVTask* GetCurTask() const;
    void SetCurTask(TaskList::iterator pos) { m_TaskCursor = pos; }

    // Only a task of this machine (or null) is taken.
    CKVTask* GetCurTaskForAdjust() const { return m_CurTaskForAdjust; }
    void SetCurTaskForAdjust(CKVTask* t);
    CKVTask* GetStopTaskForAdjust() const { return m_StopTaskForAdjust; }
    void SetStopTaskForAdjust(CKVTask* t);

    // Machine file probes. Kind: 0, 1 or 2 for the file's kind codes 1, 2
    // and 4; -1 file not opened, -2 read failed, -3 version or kind refused.
    static int GetMacFileType(const char* path);
    // The tool inventory name in the file's header; empty on any failure.
    static std::string GetToolInvName(const char* path);

protected:
    CKVMachine();

private:
    bool HasAnyWorkingDay();

    bool m_Flag = false;
    int m_MachineID = 0;
    int m_WCID = 0;
    int m_ToolInvID = 0;
    int m_DriverID = 0;
    KV_MACHINE_TYPE m_MachineType = KV_MAC_CUTTING;
    std::string m_MachineName;
    KVOnTimeNode m_Week[7];
    std::string m_PicturePath;
    TaskList m_Tasks;
    TaskList m_Reserved;
    CTime m_UpdateTime;
    CTime m_PicUpdateTime;
    CKVTask* m_CurTaskForAdjust = nullptr;
    CKVTask* m_StopTaskForAdjust = nullptr;
    TaskList::iterator m_TaskCursor;
    KV_MAC_OPERA_STATE m_OperaState = KV_MAC_OPERA_DEFAULT;
    CKVTask* m_CurOperaTask = nullptr;
    bool m_OwnsReserved = true;
};
