// Nest grouping and nesting: parts whose first operation is a sheet
// operation are batched by machine and material into sub groups that fit
// into idle time of the machine, and each sub group is nested through the
// host's callback. Also the closure of parts and sheets linked by nesting.
#include <algorithm>
#include <cstdint>
#include <list>
#include <vector>

#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVPartList.h"
#include "schedule/shopcore/CKVSheet.h"
#include "schedule/shopcore/CKVSheetList.h"
#include "schedule/shopcore/CKVSuperGroup.h"
#include "schedule/shopcore/CKVSuperGroupList.h"
#include "schedule/shopplanner/CKVAlgorithmTool.h"

void CKVAlgorithmTool::GroupPartsForNest(int hours, const CTime& now) {
    CKVPartList::PartList& parts = CKVSchedulePartList::Instance(ScheduleList{})->GetPartList();
    for (auto it = parts.begin(); it != parts.end();) {
        CKVPart* part = *it;
        ++it;
        if (!part->HaveSheetTask()) continue;
        if (!CheckPreferMac(*part, now)) continue;
        // Without the host's callback no run time can be had.
        const int seconds = m_Nest != nullptr ? m_Nest->CalcPartRunTime(part) : 0;
        if (seconds == 0)
            RevertPart(*part, "Failed to calculate run time.");
        else
            part->SetRunTime(CTimeSpan(static_cast<std::int64_t>(seconds)));
    }

    CKVSuperGroupList* groups = CKVSuperGroupList::Instance();
    groups->InitSuperGroupList();
    // ConfirmPreferMac empties a group's initial sub group (its window
    // halves down to zero hours, where every part stands alone), so one
    // pass normally suffices; a pass that leaves every group as it was ends
    // the loop in any case.
    for (;;) {
        bool anyLeft = false;
        bool changed = false;
        for (auto g = groups->Begin(); g != groups->End(); ++g) {
            CKVSubGroup* initial = (*g)->GetInitSubGroup();
            const int before = initial->GetPartCount();
            if (before == 0) continue;
            anyLeft = true;
            ConfirmPreferMac(*g, hours, now);
            if (initial->GetPartCount() != before) changed = true;
        }
        if (!anyLeft || !changed) break;
    }
}

void CKVAlgorithmTool::ConfirmPreferMac(CKVSuperGroup* group, int hours, const CTime& now) {
    if (group == nullptr) return;
    CKVSubGroup* initial = group->GetInitSubGroup();

    // Closes a batch: into its own sub group when it fits before its due
    // date on the group's machine; a single late part tries a substitute
    // machine; several late parts stay for a narrower window.
    auto close = [&](std::list<CKVPart*>& batch, const CTimeSpan& total, const CTime& due) {
        const CTime start = FindIdleTimeSpanBefore(group->GetMachineID(), total, due, now);
        if (start < due) {
            group->AddSubGroup(batch, start, total);
            initial->DeletePart(batch);
        } else if (batch.size() == 1) {
            CKVPart* part = batch.front();
            if (SelectMachineForGroupPart(*part) == 0) {
                group->AddSubGroup(batch, start, total);
            } else {
                RevertPart(*part, "Failed to substitute prefer machine.");
            }
            initial->DeletePart(batch);
        }
    };

    while (initial->GetPartCount() > 0) {
        const CTimeSpan window(0, hours, 0, 0);
        const std::list<CKVPart*> waiting = initial->GetPartList();
        std::list<CKVPart*> batch;
        CTimeSpan total;
        CTime due;
        CTime firstDue;
        for (CKVPart* p : waiting) {
            if (!batch.empty() && p->GetCurOpDueDate() - firstDue < window) {
                batch.push_back(p);
                total += p->CalcTotalRunTime();
                due = p->GetCurOpDueDate();
                continue;
            }
            if (!batch.empty()) close(batch, total, due);
            batch.assign(1, p);
            total = p->CalcTotalRunTime();
            due = firstDue = p->GetCurOpDueDate();
        }
        if (!batch.empty()) close(batch, total, due);
        // At zero hours every batch is a single part, and every single-part
        // batch leaves the initial sub group: the loop ends.
        hours /= 2;
    }
}

void CKVAlgorithmTool::DoNest(const CTime& now) {
    CKVSuperGroupList* groups = CKVSuperGroupList::Instance();
    for (auto g = groups->Begin(); g != groups->End(); ++g) {
        CKVSuperGroup* group = *g;
        for (auto s = group->Begin(); s != group->End(); ++s) {
            if (m_Nest == nullptr) continue;
            std::list<CKVPart*> parts = (*s)->GetPartList();
            // Each sub group gets a list of its own: the sheets one nesting
            // made must not be handed to the next as if they were its own.
            std::list<CKVSheet*> sheets;
            m_Nest->BeforeNest();
            const int r = m_Nest->NestParts(group->GetMachineID(), group->GetMaterialFileID(),
                                            group->GetMaterialTypeID(), parts, sheets, now, (*s)->GetReservedTask());
            m_Nest->AfterNest();
            // The list as the callback left it.
            for (CKVPart* p : parts) {
                if (r != 0)
                    RevertPart(*p, "Nesting failed");
                else
                    p->SetState(KV_PART_SCHEDULED);
            }
        }
    }
}

void CKVAlgorithmTool::BuildNestGroup(CKVPart& part, std::list<CKVPart*>& parts, std::list<CKVSheet*>& sheets) {
    if (std::find(parts.begin(), parts.end(), &part) != parts.end()) return;
    parts.push_back(&part);
    const CKVPart::SheetIDVec ids = part.GetSheetIDVec();
    for (const auto& entry : ids)
        if (CKVSheet* sheet = CKVSheetList::Instance()->FindSheetPtr(entry.first)) BuildNestGroup(*sheet, parts, sheets);
}

void CKVAlgorithmTool::BuildNestGroup(CKVSheet& sheet, std::list<CKVPart*>& parts, std::list<CKVSheet*>& sheets) {
    if (std::find(sheets.begin(), sheets.end(), &sheet) != sheets.end()) return;
    sheets.push_back(&sheet);
    const CKVSheet::PartIDVec ids = sheet.GetPatIDVec();
    for (const auto& entry : ids)
        if (CKVPart* part = CKVServerPartList::Instance()->FindPartPtr(entry.first)) BuildNestGroup(*part, parts, sheets);
}

void CKVAlgorithmTool::DeleteNestGroup(std::list<CKVPart*>& parts, std::list<CKVSheet*>& sheets) {
    for (CKVPart* p : parts) {
        if (p->GetState() > KV_PART_WAITING) {
            ClearPartTaskList(*p);
            CKVServerPartList::Instance()->RemovePart(p);
        } else {
            CKVLocalPartList::Instance()->RemovePart(p);
        }
    }
    for (CKVSheet* s : sheets) RevertSheet(*s);
}
