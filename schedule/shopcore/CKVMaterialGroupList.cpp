// The material tree singleton.
#include "schedule/shopcore/CKVMaterialGroupList.h"

#include "schedule/shopcore/CKVOPHelp.h"
#include "schedule/shopcore/detail/ListCursor.h"

using shopcore::detail::EraseKeepingCursor;
using shopcore::detail::MapCursor;

// Holds the material tree behind one instance created on first use, and adds, deletes and finds
// groups in it. Lookups go down by group, type and size and return the first match in list order,
// or null. EnsureData and ResetOPState are handed to the groups, which pass them on to types and
// sizes, so one call here reaches every level. Returned pointers point into the lists and end with
// the erased element or with Release.
CKVMaterialGroupList* CKVMaterialGroupList::s_Instance = nullptr;

CKVMaterialGroupList* CKVMaterialGroupList::Instance() {
    if (s_Instance == nullptr) s_Instance = new CKVMaterialGroupList();
    return s_Instance;
}

// Deleting a null pointer does nothing, so a second call is harmless. The next Instance call
// starts an empty tree with the init flag at 0.
void CKVMaterialGroupList::Release() {
    delete s_Instance;
    s_Instance = nullptr;
}

CKVMaterialGroupList::CKVMaterialGroupList() : m_Cursor(m_Groups.end()) {}

CKVMaterialGroupList::~CKVMaterialGroupList() {
    // The public copy constructor allows further objects of this class, and destroying one of
    // those must not clear the pointer to the shared instance.
    if (s_Instance == this) s_Instance = nullptr;
}

CKVMaterialGroupList::CKVMaterialGroupList(const CKVMaterialGroupList& o)
    : m_Groups(o.m_Groups), m_DeletedGroups(o.m_DeletedGroups), m_InitFlag(o.m_InitFlag) {
    m_Cursor = MapCursor(o.m_Groups, o.m_Cursor, m_Groups);
}

CKVMaterialGroupList& CKVMaterialGroupList::operator=(const CKVMaterialGroupList& o) {
    if (this == &o) return *this;
    m_Groups = o.m_Groups;
    m_DeletedGroups = o.m_DeletedGroups;
    m_InitFlag = o.m_InitFlag;
    m_Cursor = MapCursor(o.m_Groups, o.m_Cursor, m_Groups);
    return *this;
}

CKVMaterialGroup* CKVMaterialGroupList::AddNewMatGroup(int groupId) {
    CKVMaterialGroup& group = m_Groups.emplace_back();
    group.SetGroupID(groupId);
    group.SetOPState(KV_OP_ADD);
    return &group;
}

int CKVMaterialGroupList::DeleteMatGroup(int groupId) {
    for (auto it = m_Groups.begin(); it != m_Groups.end(); ++it) {
        if (!(*it == groupId)) continue;
        if (it->GetOPState() != KV_OP_ADD) {
            it->SetOPState(KV_OP_DELETE);
            // The copy takes the group's types, their sizes and its own deleted types with it, so
            // a revert can bring back the whole branch.
            m_DeletedGroups.push_back(*it);
        }
        EraseKeepingCursor(m_Groups, it, m_Cursor);
        return 1;
    }
    return 0;
}

void CKVMaterialGroupList::GetDelIDList(std::list<int>& ids) const {
    for (const auto& g : m_DeletedGroups) ids.push_back(g.GetGroupID());
}

int CKVMaterialGroupList::EnsureData(int commit) {
    if (commit) {
        m_DeletedGroups.clear();
        for (auto& g : m_Groups) g.EnsureData(1);
    } else {
        m_Groups.splice(m_Groups.end(), m_DeletedGroups);
        for (auto it = m_Groups.begin(); it != m_Groups.end();) {
            if (it->GetOPState() == KV_OP_ADD)
                it = EraseKeepingCursor(m_Groups, it, m_Cursor);
            else
                ++it;
        }
        // Restored groups are already in m_Groups here, so their own deleted types come back as
        // well and their state returns to KV_OP_NONE.
        for (auto& g : m_Groups) g.EnsureData(0);
    }
    return 1;
}

void CKVMaterialGroupList::ResetOPState() {
    for (auto& g : m_Groups) g.ResetOPState();
}

void CKVMaterialGroupList::MoveFirst() { m_Cursor = m_Groups.begin(); }

void CKVMaterialGroupList::MoveNext() {
    if (m_Cursor != m_Groups.end()) ++m_Cursor;
}

CKVMaterialGroup* CKVMaterialGroupList::GetCurrentGroup() {
    return m_Cursor == m_Groups.end() ? nullptr : &*m_Cursor;
}

CKVMaterialGroup* CKVMaterialGroupList::GetMatGroupByIndex(int index) {
    // Also covers an empty list, where index 0 is not below the count of 0.
    if (index < 0 || index >= GetMatGroupCount()) return nullptr;
    auto it = m_Groups.begin();
    std::advance(it, index);
    return &*it;
}

CKVMaterialGroup* CKVMaterialGroupList::FindGroup(int groupId) {
    for (auto& g : m_Groups)
        if (g == groupId) return &g;
    return nullptr;
}

CKVMaterialGroup* CKVMaterialGroupList::FindGroup(const std::string& name) {
    for (auto& g : m_Groups)
        if (g == name) return &g;
    return nullptr;
}

CKVMaterialType* CKVMaterialGroupList::FindType(int groupId, int typeId) {
    CKVMaterialGroup* group = FindGroup(groupId);
    return group == nullptr ? nullptr : group->FindType(typeId);
}

CKVMaterialType* CKVMaterialGroupList::FindType(int typeId) {
    for (auto& g : m_Groups)
        if (CKVMaterialType* t = g.FindType(typeId)) return t;
    return nullptr;
}

CKVMaterialSize* CKVMaterialGroupList::FindSize(int groupId, int typeId, int sizeId) {
    CKVMaterialType* type = FindType(groupId, typeId);
    return type == nullptr ? nullptr : type->FindSize(sizeId);
}

CKVMaterialSize* CKVMaterialGroupList::FindSize(int sizeId) {
    for (auto& g : m_Groups) {
        // A walk the caller has under way on this group loses its place: after a hit the cursor
        // stands at the type that holds the size, after a miss at the end.
        for (g.MoveFirst(); CKVMaterialType* t = g.GetCurrentType(); g.MoveNext()) {
            if (CKVMaterialSize* s = t->FindSize(sizeId)) return s;
        }
    }
    return nullptr;
}

int CKVMaterialGroupList::IsExist(const std::string& name) { return FindGroup(name) != nullptr ? 1 : 0; }
