// The scheduling passes of the tool: backward scheduling of parts from their
// due dates, idle spans on machine calendars, the forward (earliest) and
// backward (latest) adjustment passes, task offsets, and the reverts.
//
// Every placement goes through the machine's calendar, and every "now" is
// the model clock. A machine's task list is kept in time order: each pass
// either keeps the order (the adjustment passes move tasks without passing
// their machine neighbours) or re-files a moved task by its new start.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "schedule/shopcore/CKVMachine.h"
#include "schedule/shopcore/CKVMachineList.h"
#include "schedule/shopcore/CKVMaterialGroupList.h"
#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVPartList.h"
#include "schedule/shopcore/CKVSheet.h"
#include "schedule/shopcore/CKVSheetList.h"
#include "schedule/shopcore/CKVSvrTime.h"
#include "schedule/shopcore/CKVTask.h"
#include "schedule/shopcore/CKVTaskList.h"
#include "schedule/shopplanner/CKVAlgorithmTool.h"
#include "schedule/shopplanner/detail/PostSetBuilder.h"

namespace {

CTime Now() { return CKVSvrTime::GetTickCount(); }

bool IsSheetMachine(const CKVMachine* m) { return KVIsSheetOperation(m->GetMachineTypeID()); }

// A predecessor's end as its successor sees it: the real end once completed.
CTime EffectiveEnd(const CKVTask* t) {
    return t->GetState() == KV_TASK_COMPLETED ? t->GetRealEndTime() : t->GetScheduleEndTime();
}

// Unlinks and deletes tasks (each once) from their owner list, CKVTaskList
// and their machines.
template <class Owner>
void DeleteTasksOf(Owner& owner) {
    std::vector<CKVTask*> tasks(owner.TaskListBegin(), owner.TaskListEnd());
    std::unordered_set<CKVTask*> done;
    CKVTaskList* all = CKVTaskList::Instance();
    for (CKVTask* t : tasks) {
        if (!done.insert(t).second) continue;
        owner.RemoveTask(t);
        all->RemoveTask(t);
        if (CKVMachine* m = t->GetMachine()) m->RemoveTask(t);
        delete t;
    }
}

}  // namespace

void CKVAlgorithmTool::InitSchedulePartList() {
    CKVSchedulePartList* schedule = CKVSchedulePartList::Instance(ScheduleList{});
    schedule->ClearAll();
    CKVLocalPartList* local = CKVLocalPartList::Instance();
    const std::vector<CKVPart*> parts(local->Begin(), local->End());
    for (CKVPart* p : parts) {
        if (p->GetState() != KV_PART_WAITING) continue;
        // Out of the local list first, so the schedule list becomes the owner.
        local->RemovePart(p);
        schedule->AddPart(p);
    }
}

bool CKVAlgorithmTool::BackwardPart(CKVPart& part, const CTime& now) {
    // Step 1 of a part that starts with a sheet operation is scheduled by
    // nesting, not here.
    int lowest = 2;
    KV_MACHINE_TYPE first;
    if (part.QueryOperation(1, first) && !KVIsSheetOperation(first)) lowest = 1;
    const int count = part.GetOperationCount();
    CTime due = part.GetDueDate();
    if (count < lowest) return true;

    for (int step = count; step >= lowest; --step) {
        CKVMachine* machine = nullptr;
        const int r = SelectMachine(part, step, machine);
        KV_MACHINE_TYPE kind = KV_MAC_CUTTING;
        const bool hasStep = part.QueryOperation(step, kind);
        if (r > 2) {
            RevertPart(part, "Failed to find a available " + (hasStep ? ConvertOpIDToName(kind) : std::string()) +
                                 " machine.");
            return false;
        }
        if (machine == nullptr) {
            RevertPart(part, "Select Machine wrong!");
            return false;
        }
        CKVTask* task = new (std::nothrow) CKVTask();
        if (task == nullptr) {
            RevertPart(part, "Lack of memory!");
            return false;
        }
        task->SetID(part.GetPartID());
        task->SetSubID(part.GetPartID());
        task->SetOperationStep(step);
        task->SetOperationID(kind);
        task->SetMacineID(machine->GetMachineID());

        // 64-bit: process time times quantity overflows 32 bits easily.
        const CTimeSpan span(machine->CalcProcessTime(part).GetTotalSeconds() *
                             static_cast<std::int64_t>(part.GetQuantity()));
        const CTime start = FindIdleTimeSpanBefore(*machine, span, due, now);
        task->SetScheduleStartTime(start);
        task->SetScheduleSpanTime(span);
        task->SetScheduleEndTime(machine->CalcEndTime(start, span));
        task->SetQuantity(part.GetQuantity());
        task->SetCompletedNum(0);
        task->SetState(KV_TASK_PLANNED);
        task->Set_IsSheetTask(false);

        part.AddTask(task);
        machine->AddTask(task);
        CKVTaskList::Instance()->AddTask(task);
        if (task->GetScheduleEndTime() > due) AdjustTasksInTurn(part, step);
        due = start;
        part.SetCurOpDueDate(due);
    }
    if (lowest == 1) part.SetState(KV_PART_SCHEDULED);
    return true;
}

void CKVAlgorithmTool::BackwardAllParts(const CTime& now) {
    // In the order the host filled the local list; the next part is taken
    // before the current one is worked on, since a revert moves it away.
    CKVPartList::PartList& parts = CKVSchedulePartList::Instance(ScheduleList{})->GetPartList();
    for (auto it = parts.begin(); it != parts.end();) {
        CKVPart* p = *it;
        ++it;
        BackwardPart(*p, now);
    }
}

CTime CKVAlgorithmTool::FindIdleTimeSpanBefore(int machineId, const CTimeSpan& span, const CTime& due,
                                               const CTime& now) {
    CKVMachineList* machines = CKVMachineList::Instance();
    auto it = machines->FindMachine(machineId);
    if (it == machines->End()) return Now();
    return FindIdleTimeSpanBefore(**it, span, due, now);
}

CTime CKVAlgorithmTool::FindIdleTimeSpanBefore(CKVMachine& machine, const CTimeSpan& span, const CTime& due,
                                               const CTime& now) {
    const CTime lower = machine.AdjustIntoWorkTime(now);
    const CTime latest = machine.CalcBeginTime(due, span);
    CKVMachine::TaskList& tasks = machine.GetTaskList();
    if (tasks.empty()) return std::max(lower, latest);
    const CTime afterLast = std::max(lower, tasks.back()->GetScheduleEndTime());
    if (afterLast <= latest) return latest;

    // The gaps from the last towards the first: the gap before T ends at
    // T's start (or at due, when that is earlier) and begins at the end of
    // the task before T (or at the adjusted now).
    CTime lastLimit;
    CTime candidate;
    bool haveCandidate = false;
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it) {
        const CTime limit = std::min((*it)->GetScheduleStartTime(), due);
        if (!haveCandidate || limit != lastLimit) {
            candidate = machine.CalcBeginTime(limit, span);
            lastLimit = limit;
            haveCandidate = true;
        }
        // The list is in time order and the calendar is monotone, so once
        // a candidate falls before the adjusted now no earlier gap can fit.
        if (candidate < lower) break;
        auto before = std::next(it);
        const CTime y = before == tasks.rend() ? lower : std::max((*before)->GetScheduleEndTime(), lower);
        if (y <= candidate) return candidate;
    }
    // No gap fits: after the machine's last task, from the first working
    // instant there (a last task ending at a window's 24:00 would otherwise
    // give a start at 00:00 of a day off).
    return machine.AdjustIntoWorkTime(afterLast);
}

CTime CKVAlgorithmTool::FindIdleTimeSpanAfter(int machineId, const CTimeSpan& span, const CTime& from,
                                              const CTime& now) {
    CKVMachineList* machines = CKVMachineList::Instance();
    auto it = machines->FindMachine(machineId);
    // No such machine: nothing to fit around.
    if (it == machines->End()) return std::max(from, now);
    return FindIdleTimeSpanAfter(**it, span, from, now);
}

CTime CKVAlgorithmTool::FindIdleTimeSpanAfter(CKVMachine& machine, const CTimeSpan& span, const CTime& from,
                                              const CTime& now) {
    CTime r = machine.AdjustIntoWorkTime(std::max(from, now));
    CKVMachine::TaskList& tasks = machine.GetTaskList();
    if (tasks.empty()) return r;
    // The gap up to `next` fits when it holds span of working time. A gap
    // that ends at or before r holds none, so the calendar is asked only
    // about gaps that lie ahead.
    auto fits = [&](const CKVTask* next) {
        const CTime s = next->GetScheduleStartTime();
        if (s <= r && span > CTimeSpan(0)) return false;
        return span <= machine.CalcWorkTimeSpanBetween(r, s);
    };
    if (fits(tasks.front())) return r;
    for (auto it = tasks.begin(); it != tasks.end(); ++it) {
        r = std::max(r, (*it)->GetScheduleEndTime());
        auto next = std::next(it);
        if (next == tasks.end()) return r;
        if (fits(*next)) return r;
    }
    return r;
}

void CKVAlgorithmTool::AdjustTasksInTurn(CKVPart& part, int step) {
    auto it = part.FindTask(part.GetPartID(), step);
    if (it == part.TaskListEnd()) return;
    CTime previousEnd = (*it)->GetScheduleEndTime();
    for (++it; it != part.TaskListEnd(); ++it) {
        CKVTask* t = *it;
        if (t->GetScheduleStartTime() < previousEnd) {
            if (CKVMachine* m = t->GetMachine()) {
                // Searched without the task itself, then filed again by its
                // new start, so the machine's list stays in time order.
                m->RemoveTask(t);
                const CTime s = FindIdleTimeSpanAfter(*m, t->GetScheduleSpanTime(), previousEnd, Now());
                t->SetScheduleStartTime(s);
                t->SetScheduleEndTime(m->CalcEndTime(s, t->GetScheduleSpanTime()));
                m->AddTask(t);
            }
        }
        previousEnd = t->GetScheduleEndTime();
    }
}

bool CKVAlgorithmTool::PrepareForAdjustEarliest(CKVMachine& machine, const CTime& time) {
    machine.SetCurTaskForAdjust(nullptr);
    bool found = false;
    for (CKVTask* t : machine.GetTaskList()) {
        if (!found && !(t->GetScheduleStartTime() < time) && t->GetState() == KV_TASK_PLANNED) {
            found = true;
            machine.SetCurTaskForAdjust(t);
        }
        // Tasks before the first movable one stay where they are.
        t->SetBeEarliest(!found);
    }
    return found;
}

bool CKVAlgorithmTool::PrepareForAdjustLatest(CKVMachine& machine, const CTime& time) {
    machine.SetCurTaskForAdjust(nullptr);
    machine.SetStopTaskForAdjust(nullptr);
    bool found = false;
    CKVTask* previous = nullptr;
    CKVMachine::TaskList& tasks = machine.GetTaskList();
    for (CKVTask* t : tasks) {
        if (!found && !(t->GetScheduleStartTime() < time)) {
            found = true;
            machine.SetCurTaskForAdjust(tasks.back());
            machine.SetStopTaskForAdjust(previous);
        }
        t->SetBeLatest(!found);
        previous = t;
    }
    return found;
}

namespace {

// Where a task may start in the forward pass as far as its machine goes:
// now for the machine's first task, else after its machine predecessor.
CTime MachineStart(CKVMachine::TaskList& list, CKVMachine::TaskList::iterator it, const CTime& now) {
    if (it == list.begin()) return now;
    return std::max(EffectiveEnd(*std::prev(it)), now);
}

void PlaceFrom(CKVMachine& m, CKVTask* t, const CTime& s) {
    t->SetScheduleStartTime(m.AdjustIntoWorkTime(s));
    t->SetScheduleEndTime(m.CalcEndTime(s, t->GetScheduleSpanTime()));
    t->SetBeEarliest(true);
}

void PlaceUntil(CKVMachine& m, CKVTask* t, const CTime& e) {
    // The work is counted back from the bound, and it ends where that work
    // ends: the last working instant at or before the bound. Moving the end
    // into the machine's next window instead would put it past the next
    // step's start, or past a due date the part meets.
    const CTimeSpan span = t->GetScheduleSpanTime();
    const CTime start = m.CalcBeginTime(e, span);
    const CTime end = span.GetTotalSeconds() > 0 ? m.CalcEndTime(start, span) : start;
    t->SetScheduleEndTime(std::min(end, std::max(start, e)));
    t->SetScheduleStartTime(start);
    t->SetBeLatest(true);
}

// Where the backward pass on `m` resumes: false when it has nothing left to
// place (no anchor, or the anchor is its stop task). An anchor no longer in
// the list is dropped.
bool ResumeLatest(CKVMachine& m, CKVMachine::TaskList::iterator& it) {
    CKVTask* const cur = m.GetCurTaskForAdjust();
    if (cur == nullptr || cur == m.GetStopTaskForAdjust()) return false;
    CKVMachine::TaskList& list = m.GetTaskList();
    it = std::find(list.begin(), list.end(), cur);
    if (it == list.end()) {
        m.SetCurTaskForAdjust(nullptr);
        return false;
    }
    return true;
}

}  // namespace

void CKVAlgorithmTool::AdjustAllTasksEarliest(CTime& time) {
    CKVMachineList* machines = CKVMachineList::Instance();
    const CTime now = Now();
    for (CKVMachine* m : machines->GetMachineList()) PrepareForAdjustEarliest(*m, time);

    // Sheet operations come first in every part chain: they follow their
    // machine only.
    for (CKVMachine* m : machines->GetMachineList()) {
        if (!IsSheetMachine(m) || m->GetCurTaskForAdjust() == nullptr) continue;
        CKVMachine::TaskList& list = m->GetTaskList();
        for (auto it = std::find(list.begin(), list.end(), m->GetCurTaskForAdjust()); it != list.end(); ++it)
            PlaceFrom(*m, *it, MachineStart(list, it, now));
        m->SetCurTaskForAdjust(nullptr);
    }

    // The other machines in sweeps: a task whose previous step is not yet
    // placed waits for a later sweep. A sweep that places nothing ends the
    // pass (tasks waiting on each other in a circle stay where they are).
    for (;;) {
        bool anyWaiting = false;
        bool placed = false;
        for (CKVMachine* m : machines->GetMachineList()) {
            if (IsSheetMachine(m) || m->GetCurTaskForAdjust() == nullptr) continue;
            CKVMachine::TaskList& list = m->GetTaskList();
            auto it = std::find(list.begin(), list.end(), m->GetCurTaskForAdjust());
            for (; it != list.end(); ++it) {
                CKVTask* t = *it;
                CTime s = MachineStart(list, it, now);
                const CKVTask* p = t->GetPreStepTaskOfPart();
                if (p != nullptr && !p->GetBeEarliest()) break;
                if (p != nullptr) s = std::max(EffectiveEnd(p), s);
                PlaceFrom(*m, t, s);
                placed = true;
            }
            if (it == list.end()) {
                m->SetCurTaskForAdjust(nullptr);
            } else {
                m->SetCurTaskForAdjust(*it);
                anyWaiting = true;
            }
        }
        if (!anyWaiting || !placed) break;
    }
}

void CKVAlgorithmTool::AdjustAllTasksLatest(CTime& time) {
    CKVMachineList* machines = CKVMachineList::Instance();
    for (CKVMachine* m : machines->GetMachineList()) PrepareForAdjustLatest(*m, time);

    // The part machines in sweeps, each from its last task back to its stop
    // task; a task whose next step is not yet placed waits for a later
    // sweep. A sweep that places nothing ends the pass.
    for (;;) {
        bool anyWaiting = false;
        bool placed = false;
        for (CKVMachine* m : machines->GetMachineList()) {
            if (IsSheetMachine(m)) continue;
            CKVMachine::TaskList::iterator it;
            if (!ResumeLatest(*m, it)) continue;
            CKVTask* const stop = m->GetStopTaskForAdjust();
            CKVMachine::TaskList& list = m->GetTaskList();
            bool waiting = false;
            for (;;) {
                CKVTask* t = *it;
                const CKVPart* part = t->GetPart();
                const CTime partDue = part != nullptr ? part->GetDueDate() : t->GetScheduleEndTime();
                auto next = std::next(it);
                const CTime bound = next == list.end() ? std::max(t->GetScheduleEndTime(), partDue)
                                                       : (*next)->GetScheduleStartTime();
                CTime e;
                const CKVTask* n = t->GetPostStepTaskOfPart();
                if (n == nullptr) {
                    e = std::min(std::max(t->GetScheduleEndTime(), partDue), bound);
                } else if (!n->GetBeLatest()) {
                    m->SetCurTaskForAdjust(t);
                    waiting = true;
                    break;
                } else {
                    e = std::min(n->GetScheduleStartTime(), bound);
                }
                PlaceUntil(*m, t, e);
                placed = true;
                if (it == list.begin()) {
                    m->SetCurTaskForAdjust(nullptr);
                    break;
                }
                --it;
                if (*it == stop) {
                    m->SetCurTaskForAdjust(stop);
                    break;
                }
            }
            anyWaiting = anyWaiting || waiting;
        }
        if (!anyWaiting || !placed) break;
    }

    // Then the sheet machines. A sheet task is bounded by its machine
    // successor and also by the next step of the parts nested on its sheet,
    // which the sweeps above have placed: moved later past that step, the
    // parts would be started before their sheet is cut. A machine's last
    // sheet task has no part of its own to take a due date from; the next
    // step of its parts bounds it, or, without one, its own end (it stays).
    for (CKVMachine* m : machines->GetMachineList()) {
        if (!IsSheetMachine(m)) continue;
        CKVMachine::TaskList::iterator it;
        if (!ResumeLatest(*m, it)) continue;
        CKVTask* const stop = m->GetStopTaskForAdjust();
        CKVMachine::TaskList& list = m->GetTaskList();
        for (;;) {
            CKVTask* t = *it;
            auto next = std::next(it);
            const CKVTask* n = t->GetPostStepTaskOfPart();
            CTime e;
            if (next != list.end()) {
                e = (*next)->GetScheduleStartTime();
                if (n != nullptr) e = std::min(e, n->GetScheduleStartTime());
            } else {
                e = n != nullptr ? n->GetScheduleStartTime() : t->GetScheduleEndTime();
            }
            PlaceUntil(*m, t, e);
            if (it == list.begin() || *std::prev(it) == stop) break;
            --it;
        }
        m->SetCurTaskForAdjust(stop);
    }
}

void CKVAlgorithmTool::InitMaxOffestValue(CKVMachine& machine) {
    CKVMachine::TaskList& list = machine.GetTaskList();
    // The post sets BuildPostSet gives, built with the neighbours kept
    // between the roots.
    shopplanner::detail::PostSetBuilder postSets;
    for (CKVTask* t : list) {
        postSets.Build(t);
        t->ResetMaxOffestValue();
    }
    // Positions on this machine, to read a post set's members that run here
    // instead of testing every later task against every post set.
    std::vector<CKVTask*> tasks(list.begin(), list.end());
    std::unordered_map<const CKVTask*, std::size_t> position;
    position.reserve(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) position.emplace(tasks[i], i);

    // c = the number of tasks strictly between A and a later task B.
    for (std::size_t a = 0; a < tasks.size(); ++a) {
        CKVTask* A = tasks[a];
        std::size_t firstDependent = tasks.size();
        for (CKVTask* b : A->GetPostSet()) {
            auto pos = position.find(b);
            if (pos == position.end() || pos->second <= a) continue;
            const int c = static_cast<int>(pos->second - a - 1);
            b->SetMaxBackwardOffest(c);
            firstDependent = std::min(firstDependent, pos->second);
        }
        // A may move later by at most the tasks before its first dependent.
        if (firstDependent < tasks.size()) A->SetMaxForwardOffest(static_cast<int>(firstDependent - a - 1));
    }
    // A later task may not move earlier past the nearest earlier task that
    // has started.
    std::size_t lastStarted = tasks.size();
    for (std::size_t b = 0; b < tasks.size(); ++b) {
        if (lastStarted < tasks.size()) tasks[b]->SetMaxBackwardOffest(static_cast<int>(b - lastStarted - 1));
        if (tasks[b]->GetState() >= KV_TASK_STARTED) lastStarted = b;
    }
}

void CKVAlgorithmTool::ClearPartTaskList(CKVPart& part) { DeleteTasksOf(part); }

void CKVAlgorithmTool::RevertPart(CKVPart& part) {
    ClearPartTaskList(part);
    CKVSchedulePartList::Instance(ScheduleList{})->RemovePart(&part);
    CKVSchedulePartList::Instance(ErrorList{})->AddPart(&part);
}

void CKVAlgorithmTool::RevertPart(CKVPart& part, std::string message) {
    part.ResetErrorList();
    part.AddError(message);
    part.SetState(KV_PART_WAITING);
    RevertPart(part);
}

void CKVAlgorithmTool::RevertSheet(CKVSheet& sheet) {
    CKVSheetList::Instance()->RemoveSheet(&sheet);
    DeleteTasksOf(sheet);
    if (CKVMaterialSize* size = CKVMaterialGroupList::Instance()->FindSize(sheet.GetMaterialSizeID())) {
        size->SetQtyAvailable(size->GetQtyAvailable() + sheet.GetQuantity());
        size->SetQtyCommitted(size->GetQtyCommitted() - sheet.GetQuantity());
    }
}

void CKVAlgorithmTool::RevertSheet(int sheetId) {
    CKVSheetList* sheets = CKVSheetList::Instance();
    CKVSheet* sheet = sheets->FindSheetPtr(sheetId);
    if (sheet == nullptr) return;
    RevertSheet(*sheet);
    // The caller named the sheet by id and holds no pointer to it: once out
    // of the list, nobody else would ever free it.
    if (sheets->FindSheetPtr(sheetId) != sheet) delete sheet;
}
