// Test support for the scheduling tool: a small shop builder and the
// invariants every schedule must keep.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "schedule/shopcore/CKVMachine.h"
#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVPartMachines.h"
#include "schedule/shopcore/CKVSheetMachines.h"
#include "schedule/shopcore/tests/ShopTestSupport.h"
#include "schedule/shopplanner/CKVAlgorithmTool.h"

namespace plannertest {

using shoptest::At;
using shoptest::Show;

inline CKVWorkCenter* WC(int id) {
    CKVWorkCenterList* wcs = CKVWorkCenterList::Instance();
    if (CKVWorkCenter* wc = wcs->FindWorkCenter(id)) return wc;
    wcs->AddWC(id, ("WC" + std::to_string(id)).c_str());
    return wcs->FindWorkCenter(id);
}

template <class M = CKVMachine>
M* AddMachine(int wc, KV_MACHINE_TYPE kind, int id) {
    WC(wc)->AddMachine(kind, id, ("M" + std::to_string(id)).c_str(), "", CTime(0), 0);
    return dynamic_cast<M*>(*CKVMachineList::Instance()->FindMachine(id));
}

inline CKVMachine* Machine(int id) { return *CKVMachineList::Instance()->FindMachine(id); }

// A task of `hours` placed on a machine by hand (a part of its own is not
// needed for the idle-span questions).
inline CKVTask* Busy(CKVMachine* m, const CTime& from, const CTime& to) {
    auto* t = new CKVTask();
    t->SetID(-1);
    t->SetMacineID(m->GetMachineID());
    t->SetScheduleStartTime(from);
    t->SetScheduleEndTime(to);
    t->SetScheduleSpanTime(m->CalcWorkTimeSpanBetween(from, to));
    CKVTaskList::Instance()->AddTask(t);
    m->AddTask(t);
    return t;
}

inline CKVPart* NewPart(int id, std::list<int> steps, int qty, const CTime& due) {
    auto* p = new CKVPart();
    p->SetPartID(id);
    p->SetOperationList(steps);
    p->SetQuantity(qty);
    p->SetDueDate(due);
    p->SetCurOpDueDate(due);
    p->SetState(KV_PART_WAITING);
    return p;
}

// The schedule's invariants: on every machine the tasks are in time order
// and do not overlap, and each task lies in working time with exactly its
// span of working time between its start and its end.
inline ::testing::AssertionResult MachinesConsistent() {
    for (CKVMachine* m : CKVMachineList::Instance()->GetMachineList()) {
        const CKVTask* prev = nullptr;
        for (const CKVTask* t : m->GetTaskList()) {
            std::ostringstream where;
            where << "machine " << m->GetMachineID() << " task " << t->GetID() << "/" << t->GetOperationStep() << " "
                  << Show(t->GetScheduleStartTime()) << " - " << Show(t->GetScheduleEndTime());
            if (prev != nullptr && prev->GetScheduleEndTime() > t->GetScheduleStartTime())
                return ::testing::AssertionFailure() << "overlaps its predecessor: " << where.str();
            if (m->AdjustIntoWorkTime(t->GetScheduleStartTime()) != t->GetScheduleStartTime())
                return ::testing::AssertionFailure() << "starts outside working time: " << where.str();
            if (m->AdjustIntoWorkTime(t->GetScheduleEndTime()) != t->GetScheduleEndTime())
                return ::testing::AssertionFailure() << "ends outside working time: " << where.str();
            if (m->CalcWorkTimeSpanBetween(t->GetScheduleStartTime(), t->GetScheduleEndTime()) !=
                t->GetScheduleSpanTime())
                return ::testing::AssertionFailure() << "working time differs from its span: " << where.str();
            prev = t;
        }
    }
    return ::testing::AssertionSuccess();
}

// Every part's chain keeps its step order: every task of a step ends before
// any task of a later step starts.
inline ::testing::AssertionResult StepOrderKept(CKVPartList& parts) {
    for (CKVPart* p : parts.GetPartList()) {
        std::list<CKVTask*> chain;
        p->GetAllSheetAndPartTask(chain);
        for (const CKVTask* a : chain) {
            for (const CKVTask* b : chain) {
                if (a->GetOperationStep() < b->GetOperationStep() &&
                    a->GetScheduleEndTime() > b->GetScheduleStartTime())
                    return ::testing::AssertionFailure()
                           << "part " << p->GetPartID() << ": step " << b->GetOperationStep() << " starts "
                           << Show(b->GetScheduleStartTime()) << " before step " << a->GetOperationStep()
                           << " ends " << Show(a->GetScheduleEndTime());
            }
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace plannertest
