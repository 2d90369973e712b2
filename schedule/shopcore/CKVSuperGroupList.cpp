// The super group list singleton.
#include "schedule/shopcore/CKVSuperGroupList.h"

#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVPartList.h"

namespace {
// Sorts waiting parts into super groups keyed by machine, material type and material file, behind
// one instance created on first use. InitSuperGroupList rebuilds from nothing: ClearAll deletes
// the old groups, then each waiting part passes through AddPart, which finds or creates its group.
// Group pointers taken before a rebuild must not be used after it.
CKVSuperGroupList* g_SuperGroups = nullptr;
}

CKVSuperGroupList* CKVSuperGroupList::Instance() {
    if (g_SuperGroups == nullptr) g_SuperGroups = new CKVSuperGroupList();
    return g_SuperGroups;
}

void CKVSuperGroupList::Release() {
    delete g_SuperGroups;
    g_SuperGroups = nullptr;
}

CKVSuperGroupList::~CKVSuperGroupList() {
    if (m_Owning) ClearAll();
    if (g_SuperGroups == this) g_SuperGroups = nullptr;
}

CKVSuperGroupList::CKVSuperGroupList(const CKVSuperGroupList& o) : m_Groups(o.m_Groups), m_Owning(false) {}

CKVSuperGroupList& CKVSuperGroupList::operator=(const CKVSuperGroupList& o) {
    m_Groups = o.m_Groups;
    return *this;
}

void CKVSuperGroupList::ClearAll() {
    for (CKVSuperGroup* g : m_Groups) delete g;
    m_Groups.clear();
}

void CKVSuperGroupList::InitSuperGroupList() {
    ClearAll();
    for (CKVPart* p : CKVSchedulePartList::Instance(ScheduleList{})->GetPartList())
        if (p->GetState() == KV_PART_WAITING) AddPart(p);
}

CKVSuperGroup* CKVSuperGroupList::AddSuperGroup(const CKVSuperGroup& key) {
    for (CKVSuperGroup* g : m_Groups)
        if (*g == key) return g;
    auto* group = new CKVSuperGroup(key);
    m_Groups.push_back(group);
    return group;
}

void CKVSuperGroupList::AddPart(CKVPart* part) {
    // An actual machine id of 0 counts as unset: actual 0 with preferred 7 files the part under
    // machine 7, actual 3 under machine 3.
    const int machine = part->GetActualMacID() != 0 ? part->GetActualMacID() : part->GetPreferMacID();
    CKVSuperGroup* group = AddSuperGroup(CKVSuperGroup(machine, part->GetMaterialTypeID(), part->GetMaterialFileID()));
    group->GetInitSubGroup()->AddPart(part);
}
