// Material groups and their types, with commit and revert.
#include "schedule/shopcore/CKVMaterialGroup.h"

#include <utility>

#include "schedule/shopcore/CKVOPHelp.h"
#include "schedule/shopcore/detail/ListCursor.h"

using shopcore::detail::EraseKeepingCursor;
using shopcore::detail::MapCursor;

// Keeps a group's material types in a live list and holds removed ones aside until the edits are
// committed or reverted. Adding, deleting and renaming mark the records' states; EnsureData reads
// the types' states to decide what a revert keeps, then passes the same choice down to each type.
// One cursor serves the walk with MoveFirst, GetCurrentType and MoveNext, so code that erases or
// replaces list elements has to carry it along.
CKVMaterialGroup::CKVMaterialGroup() : m_Cursor(m_Types.end()) {}

CKVMaterialGroup::~CKVMaterialGroup() = default;

CKVMaterialGroup::CKVMaterialGroup(const CKVMaterialGroup& o)
    : m_GroupID(o.m_GroupID),
      m_GroupName(o.m_GroupName),
      m_CGroupName(o.m_CGroupName),
      m_Types(o.m_Types),
      m_DeletedTypes(o.m_DeletedTypes),
      m_OPState(o.m_OPState) {
    // An iterator belongs to the list it came from, so the cursor is mapped to the copied list,
    // which has to be filled first.
    m_Cursor = MapCursor(o.m_Types, o.m_Cursor, m_Types);
}

CKVMaterialGroup& CKVMaterialGroup::operator=(const CKVMaterialGroup& o) {
    if (this == &o) return *this;
    m_GroupID = o.m_GroupID;
    m_GroupName = o.m_GroupName;
    m_CGroupName = o.m_CGroupName;
    m_Types = o.m_Types;
    m_DeletedTypes = o.m_DeletedTypes;
    m_OPState = o.m_OPState;
    m_Cursor = MapCursor(o.m_Types, o.m_Cursor, m_Types);
    return *this;
}

void CKVMaterialGroup::SetGroupName(std::string name) {
    m_GroupName = std::move(name);
    m_OPState = CKVOPHelp::CalcOPState(m_OPState, KV_OP_MODIFY);
}

CKVMaterialType* CKVMaterialGroup::AddNewMatType(int typeId) {
    CKVMaterialType& type = m_Types.emplace_back();
    type.SetGroupID(m_GroupID);
    type.SetTypeID(typeId);
    type.SetOPState(KV_OP_ADD);
    return &type;
}

int CKVMaterialGroup::DeleteMatType(int typeId) {
    for (auto it = m_Types.begin(); it != m_Types.end(); ++it) {
        if (!(*it == typeId)) continue;
        // A type added since the last commit has nothing to revert to, so it is dropped. Any other
        // is marked before the copy, so the one in m_DeletedTypes carries KV_OP_DELETE.
        if (it->GetOPState() != KV_OP_ADD) {
            it->SetOPState(KV_OP_DELETE);
            m_DeletedTypes.push_back(*it);
        }
        EraseKeepingCursor(m_Types, it, m_Cursor);
        return 1;
    }
    return 0;
}

void CKVMaterialGroup::GetDelIDList(std::list<int>& ids) const {
    for (const auto& t : m_DeletedTypes) ids.push_back(t.GetTypeID());
}

int CKVMaterialGroup::EnsureData(int commit) {
    if (commit) {
        m_DeletedTypes.clear();
        for (auto& t : m_Types) t.EnsureData(1);
        m_CGroupName = m_GroupName;
    } else {
        // Restored types carry KV_OP_DELETE, so the purge of added ones below passes over them.
        // They rejoin at the end: with committed types 1, 2, 3 and type 1 deleted, a revert gives
        // 2, 3, 1.
        m_Types.splice(m_Types.end(), m_DeletedTypes);
        for (auto it = m_Types.begin(); it != m_Types.end();) {
            if (it->GetOPState() == KV_OP_ADD)
                it = EraseKeepingCursor(m_Types, it, m_Cursor);
            else
                ++it;
        }
        // Runs after the purge because it resets each state to KV_OP_NONE, and added types could
        // then no longer be told apart.
        for (auto& t : m_Types) t.EnsureData(0);
        m_GroupName = m_CGroupName;
    }
    m_OPState = KV_OP_NONE;
    return 1;
}

void CKVMaterialGroup::ResetOPState() {
    m_CGroupName = m_GroupName;
    m_OPState = KV_OP_NONE;
    for (auto& t : m_Types) t.ResetOPState();
}

void CKVMaterialGroup::MoveFirst() { m_Cursor = m_Types.begin(); }

void CKVMaterialGroup::MoveNext() {
    if (m_Cursor != m_Types.end()) ++m_Cursor;
}

CKVMaterialType* CKVMaterialGroup::GetCurrentType() { return m_Cursor == m_Types.end() ? nullptr : &*m_Cursor; }

CKVMaterialType* CKVMaterialGroup::GetMatTypeByIndex(int index) {
    if (index < 0 || index >= GetMatTypeCount()) return nullptr;
    auto it = m_Types.begin();
    std::advance(it, index);
    return &*it;
}

CKVMaterialType* CKVMaterialGroup::FindType(int typeId) {
    for (auto& t : m_Types)
        if (t == typeId) return &t;
    return nullptr;
}

CKVMaterialType* CKVMaterialGroup::FindType(const std::string& name) {
    for (auto& t : m_Types)
        if (t == name) return &t;
    return nullptr;
}
