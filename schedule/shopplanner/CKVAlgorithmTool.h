// The scheduling tool the host calls: machine selection, backward
// scheduling of parts from their due dates, the forward and backward
// adjustment passes over all machines, task offsets, and nest grouping with
// nesting through the host's callback. Every operation is virtual and the
// tool calls its own operations through them, so a host that derives from
// the tool and overrides one changes every operation that uses it.
#pragma once

#include <list>
#include <string>

#include "platform/core/CTime.h"
#include "schedule/shopcore/CKVMachineVisitor.h"
#include "schedule/shopcore/KVTypes.h"
#include "schedule/shopplanner/CKVNestImp.h"

class CKVMachine;
class CKVPart;
class CKVSheet;
class CKVSuperGroup;

class CKVAlgorithmTool {
public:
    CKVAlgorithmTool() = default;
    CKVAlgorithmTool(const CKVAlgorithmTool&) = default;
    CKVAlgorithmTool& operator=(const CKVAlgorithmTool&) = default;
    virtual ~CKVAlgorithmTool();

    // Refills the schedule list with the waiting parts of the local list.
    virtual void InitSchedulePartList();
    // 4 when the part has no such step; else as SelectMachine by kind.
    virtual int SelectMachine(CKVPart& part, int step, CKVMachine*& machine);
    // 1 found in the part's preferred work centre, 2 found among all work
    // centres, 3 none (machine set to null). The least booked machine wins;
    // on a tie the one visited first.
    virtual int SelectMachine(CKVPart& part, KV_MACHINE_TYPE kind, CKVMachine*& machine);
    // 0 when a machine was found for step 1 (it becomes the part's actual
    // machine); -1 otherwise.
    virtual int SelectMachineForGroupPart(CKVPart& part);
    // The latest start of `span` of working time that ends by `due`, not
    // before now (adjusted into working time).
    virtual CTime FindIdleTimeSpanBefore(int machineId, const CTimeSpan& span, const CTime& due, const CTime& now);
    virtual CTime FindIdleTimeSpanBefore(CKVMachine& machine, const CTimeSpan& span, const CTime& due,
                                         const CTime& now);
    // The earliest start of `span` of working time at or after `from` and now.
    virtual CTime FindIdleTimeSpanAfter(int machineId, const CTimeSpan& span, const CTime& from, const CTime& now);
    virtual CTime FindIdleTimeSpanAfter(CKVMachine& machine, const CTimeSpan& span, const CTime& from,
                                        const CTime& now);
    // Pushes the part's tasks after `step` later where they overlap it.
    virtual void AdjustTasksInTurn(CKVPart& part, int step);
    // Deletes the part's tasks.
    virtual void ClearPartTaskList(CKVPart& part);
    // Undoes the part with this message as its only error, state waiting.
    virtual void RevertPart(CKVPart& part, std::string message);
    // Deletes the part's tasks and moves it from the schedule list to the
    // error list.
    virtual void RevertPart(CKVPart& part);
    // Reverts and deletes the sheet of that id.
    virtual void RevertSheet(int sheetId);
    // Takes the sheet out of the sheet list (the caller owns it), deletes
    // its tasks and gives its material back.
    virtual void RevertSheet(CKVSheet& sheet);
    // Schedules the part's steps that are not sheet operations backwards
    // from its due date; false after the part was reverted.
    virtual bool BackwardPart(CKVPart& part, const CTime& now);
    virtual void BackwardAllParts(const CTime& now);
    // True when the part may be grouped for nesting on its preferred machine
    // or a substitute; false after the part was reverted.
    virtual bool CheckPreferMac(CKVPart& part, const CTime& time);
    virtual void ConfirmPreferMac(CKVSuperGroup* group, int hours, const CTime& now);
    virtual void GroupPartsForNest(int hours, const CTime& now);
    virtual void Init(CKVNestImp* nest);
    virtual void DoNest(const CTime& now);
    virtual bool PrepareForAdjustEarliest(CKVMachine& machine, const CTime& time);
    virtual bool PrepareForAdjustLatest(CKVMachine& machine, const CTime& time);
    virtual void AdjustAllTasksEarliest(CTime& time);
    virtual void AdjustAllTasksLatest(CTime& time);
    virtual void InitMaxOffestValue(CKVMachine& machine);
    // Collect every part and sheet linked to the start object through
    // nesting, depth first, each once.
    virtual void BuildNestGroup(CKVSheet& sheet, std::list<CKVPart*>& parts, std::list<CKVSheet*>& sheets);
    virtual void BuildNestGroup(CKVPart& part, std::list<CKVPart*>& parts, std::list<CKVSheet*>& sheets);
    // Takes such parts and sheets out of the model; deletes nothing.
    virtual void DeleteNestGroup(std::list<CKVPart*>& parts, std::list<CKVSheet*>& sheets);

    // The operation name of a machine kind ("Punch", "Weldding" ...); empty
    // for an unknown kind.
    static const std::string& ConvertOpIDToName(int kind);

private:
    CKVNestImp* m_Nest = nullptr;
};
