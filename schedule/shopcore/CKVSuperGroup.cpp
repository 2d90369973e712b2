// Super groups and sub groups of parts waiting to be nested.
#include "schedule/shopcore/CKVSuperGroup.h"

#include <algorithm>

#include "schedule/shopcore/CKVMachineList.h"
#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVTask.h"
#include "schedule/shopcore/KVCompare.h"
#include "schedule/shopcore/detail/TextCopy.h"

CKVSubGroup::~CKVSubGroup() = default;

void CKVSubGroup::AddPart(CKVPart* part) {
    // Compared directly rather than through CKVEarlier<CKVPart>, which would
    // copy the whole part per insertion; the order is the same.
    const CTime due = part->GetSortTime();
    auto it = std::find_if(m_Parts.begin(), m_Parts.end(), [&](const CKVPart* p) { return !(due > p->GetSortTime()); });
    m_Parts.insert(it, part);
}

void CKVSubGroup::AddPart(PartList& parts) {
    for (CKVPart* p : parts) AddPart(p);
}

void CKVSubGroup::DeletePart(CKVPart* part) { m_Parts.remove(part); }

void CKVSubGroup::DeletePart(PartList& parts) {
    for (CKVPart* p : parts) m_Parts.remove(p);
}

CKVSuperGroup::CKVSuperGroup(const CKVSuperGroup& o)
    : m_MachineID(o.m_MachineID),
      m_MaterialTypeID(o.m_MaterialTypeID),
      m_MaterialFileID(o.m_MaterialFileID),
      m_InitSubGroup(o.m_InitSubGroup),
      m_MaterialName(o.m_MaterialName) {
    CopySubGroupsFrom(o);
}

CKVSuperGroup& CKVSuperGroup::operator=(const CKVSuperGroup& o) {
    if (this == &o) return *this;
    ClearAll();
    m_MachineID = o.m_MachineID;
    m_MaterialTypeID = o.m_MaterialTypeID;
    m_MaterialFileID = o.m_MaterialFileID;
    m_InitSubGroup = o.m_InitSubGroup;
    m_MaterialName = o.m_MaterialName;
    CopySubGroupsFrom(o);
    return *this;
}

void CKVSuperGroup::CopySubGroupsFrom(const CKVSuperGroup& o) {
    for (const CKVSubGroup* g : o.m_SubGroups) m_SubGroups.push_back(new CKVSubGroup(*g));
}

CKVSuperGroup::~CKVSuperGroup() { ClearAll(); }

void CKVSuperGroup::GetMaterialName(char* buffer, int size) const {
    shopcore::detail::CopyText(m_MaterialName, buffer, size);
}

void CKVSuperGroup::AddSubGroup(CKVSubGroup* group) { m_SubGroups.push_back(group); }

CKVSubGroup* CKVSuperGroup::AddSubGroup(std::list<CKVPart*>& parts, CTime start, CTimeSpan span) {
    auto* group = new CKVSubGroup();
    group->AddPart(parts);
    m_SubGroups.push_back(group);
    CKVMachineList* machines = CKVMachineList::Instance();
    auto m = machines->FindMachine(m_MachineID);
    if (m != machines->End()) {
        // The reservation lives on the machine; the sub group's own start
        // time and reserved task stay unset. Its end is where the span ends
        // on the machine's calendar: left at "now", the reservation would
        // block nothing and the next batch could take the same hours.
        auto* task = new CKVTask();
        task->SetMacineID(m_MachineID);
        task->SetScheduleStartTime(start);
        task->SetScheduleSpanTime(span);
        task->SetScheduleEndTime((*m)->CalcEndTime(start, span));
        (*m)->AddReservedTask(task);
    }
    return group;
}

void CKVSuperGroup::ClearAll() {
    for (CKVSubGroup* g : m_SubGroups) delete g;
    m_SubGroups.clear();
}
