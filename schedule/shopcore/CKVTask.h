// One operation step scheduled on one machine: a step of a part (a part
// task) or the sheet operation of a nested sheet (a sheet task). A task sits
// in three lists at once: CKVTaskList, which owns it; its part's or sheet's
// task list (by step); and its machine's task list (by time). Its neighbours
// there form the part chain and the machine chain that scheduling respects.
#pragma once

#include <list>
#include <set>

#include "platform/core/CTime.h"
#include "schedule/shopcore/KVTypes.h"

class CKVMachine;
class CKVPart;
class CKVSheet;

class CKVTask {
public:
    using TaskList = std::list<CKVTask*>;

    CKVTask();
    virtual ~CKVTask();
    CKVTask(const CKVTask&) = default;
    CKVTask& operator=(const CKVTask&) = default;

    int GetID() const { return m_ID; }
    void SetID(int v) { m_ID = v; }
    int GetSubID() const { return m_SubID; }
    void SetSubID(int v) { m_SubID = v; }
    int GetMachineID() const { return m_MachineID; }
    void SetMacineID(int v) { m_MachineID = v; }
    int GetOperationStep() const { return m_OperationStep; }
    void SetOperationStep(int v) { m_OperationStep = v; }
    int GetOperationID() const { return m_OperationID; }
    void SetOperationID(int v) { m_OperationID = v; }
    int GetQuantity() const { return m_Quantity; }
    void SetQuantity(int v) { m_Quantity = v; }
    int GetCompletedNum() const { return m_CompletedNum; }
    void SetCompletedNum(int v) { m_CompletedNum = v; }

    CTime GetDueDate() const { return m_DueDate; }
    void SetDueDate(const CTime& t) { m_DueDate = t; }
    CTime GetScheduleStartTime() const { return m_ScheduleStart; }
    void SetScheduleStartTime(const CTime& t) { m_ScheduleStart = t; }
    CTime GetScheduleEndTime() const { return m_ScheduleEnd; }
    void SetScheduleEndTime(const CTime& t) { m_ScheduleEnd = t; }
    CTimeSpan GetScheduleSpanTime() const { return m_ScheduleSpan; }
    void SetScheduleSpanTime(const CTimeSpan& s) { m_ScheduleSpan = s; }
    CTime GetRealStartTime() const { return m_RealStart; }
    void SetRealStartTime(const CTime& t) { m_RealStart = t; }
    CTime GetRealEndTime() const { return m_RealEnd; }
    void SetRealEndTime(const CTime& t) { m_RealEnd = t; }
    CTimeSpan GetRealSpanTime() const { return m_RealEnd - m_RealStart; }
    void SetRealSpanTime(const CTimeSpan& s) { m_RealEnd = m_RealStart + s; }
    // The sort time of the time-ordered lists: the scheduled start.
    CTime GetSortTime() const { return m_ScheduleStart; }

    KV_TASK_STATE GetState() const { return m_State; }
    void SetState(KV_TASK_STATE s) { m_State = s; }
    bool Get_IsSheetTask() const { return m_IsSheetTask; }
    void Set_IsSheetTask(bool v) { m_IsSheetTask = v; }
    bool GetBeEarliest() const { return m_BeEarliest; }
    void SetBeEarliest(bool v) { m_BeEarliest = v; }
    bool GetBeLatest() const { return m_BeLatest; }
    void SetBeLatest(bool v) { m_BeLatest = v; }

    // The offsets only ever shrink: a setter keeps the smaller value.
    int GetMaxForwardOffest() const { return m_MaxForwardOffset; }
    void SetMaxForwardOffest(int v);
    int GetMaxBackwardOffest() const { return m_MaxBackwardOffset; }
    void SetMaxBackwardOffest(int v);
    void ResetMaxOffestValue();

    CKVTask* GetNextSubTask() const { return m_NextSubTask; }
    void SetNextSubTask(CKVTask* t) { m_NextSubTask = t; }
    KV_TASK_UI_CHANGE_TYPE Get_CanChanged() const { return m_ChangeType; }
    void Set_CanChanged(KV_TASK_UI_CHANGE_TYPE v) { m_ChangeType = v; }

    // The tasks that depend on this one.
    void ClearPostSet() { m_PostSet.clear(); }
    void AddToPostSet(CKVTask* t) { m_PostSet.insert(t); }
    bool FindInPostSet(CKVTask* t) const { return m_PostSet.count(t) != 0; }
    const std::set<CKVTask*>& GetPostSet() const { return m_PostSet; }
    // Fills the post set with every task reachable through the part chain
    // and the machine chains from the next step on (see the .cpp).
    void BuildPostSet();
    void SearchBibranchTree(CKVTask* root);

    // Equal: same ID, sub id and step (the machine is not compared).
    bool operator==(const CKVTask& o) const {
        return m_ID == o.m_ID && m_SubID == o.m_SubID && m_OperationStep == o.m_OperationStep;
    }
    // Only tasks of one ID are ordered: by step, then sub id.
    bool operator<(const CKVTask& o) const {
        return m_ID == o.m_ID &&
               (m_OperationStep < o.m_OperationStep || (m_OperationStep == o.m_OperationStep && m_SubID < o.m_SubID));
    }

    // Navigation through the process-wide lists. The task's machine must
    // exist; a part or sheet that cannot be found reads as "no neighbour".
    CKVMachine* GetMachine() const;
    CKVPart* GetPart() const;
    CKVSheet* GetSheet() const;
    TaskList::iterator GetIterOfMac() const;
    TaskList::iterator GetIterOfPart() const;
    bool IsFirstOfMac() const;
    bool IsLastOfMac() const;
    bool IsFirstInPTL() const;
    bool IsLastInPTL() const;
    bool IsFirstInSTL() const;
    bool IsLastInSTL() const;
    bool IsFirstOfPart() const;
    bool IsLastOfPart() const;
    CKVTask* GetPreTaskOfMac() const;
    CKVTask* GetPostTaskOfMac() const;
    CKVTask* GetPreTaskOfPart() const;
    CKVTask* GetPostTaskOfPart() const;
    CKVTask* GetPreStepTaskOfPart() const;
    CKVTask* GetPostStepTaskOfPart() const;

private:
    int m_ID = 0;
    int m_SubID = 0;
    int m_MachineID = 0;
    int m_OperationStep = 0;
    int m_OperationID = 0;
    int m_Quantity = 0;
    int m_CompletedNum = 0;
    CTime m_DueDate;
    CTime m_ScheduleStart;
    CTime m_ScheduleEnd;
    CTimeSpan m_ScheduleSpan;
    CTime m_RealStart;
    CTime m_RealEnd;
    KV_TASK_STATE m_State = KV_TASK_PLANNED;
    bool m_IsSheetTask = false;
    bool m_BeEarliest = false;
    bool m_BeLatest = false;
    std::set<CKVTask*> m_PostSet;
    int m_MaxForwardOffset = 0;
    int m_MaxBackwardOffset = 0;
    CKVTask* m_NextSubTask = nullptr;
    KV_TASK_UI_CHANGE_TYPE m_ChangeType = KV_TASK_UI_CHANGE_DEFAULT;
};
