// Material types and their sheet sizes, with commit and revert.
#include "schedule/shopcore/CKVMaterialType.h"

#include <utility>

#include "schedule/shopcore/CKVOPHelp.h"
#include "schedule/shopcore/detail/ListCursor.h"

using shopcore::detail::EraseKeepingCursor;
using shopcore::detail::MapCursor;

// Manages the sheet sizes of one material type, together with its name, thickness and default
// size. Deleted sizes wait in a second list, and EnsureData either forgets them or brings them
// back before it hands the same choice to each size. The states set when sizes are added or
// deleted steer that revert. The walk with MoveFirst, GetCurrentSize and MoveNext relies on
// m_Cursor, which is therefore passed along with each erase.
CKVMaterialType::CKVMaterialType() : m_Cursor(m_Sizes.end()) {}

CKVMaterialType::~CKVMaterialType() = default;

CKVMaterialType::CKVMaterialType(const CKVMaterialType& o)
    : m_GroupID(o.m_GroupID),
      m_TypeID(o.m_TypeID),
      m_DefaultMatSizeID(o.m_DefaultMatSizeID),
      m_TypeName(o.m_TypeName),
      m_Thickness(o.m_Thickness),
      m_CTypeName(o.m_CTypeName),
      m_CThickness(o.m_CThickness),
      m_Sizes(o.m_Sizes),
      m_DeletedSizes(o.m_DeletedSizes),
      m_OPState(o.m_OPState) {
    m_Cursor = MapCursor(o.m_Sizes, o.m_Cursor, m_Sizes);
}

CKVMaterialType& CKVMaterialType::operator=(const CKVMaterialType& o) {
    if (this == &o) return *this;
    m_GroupID = o.m_GroupID;
    m_TypeID = o.m_TypeID;
    m_DefaultMatSizeID = o.m_DefaultMatSizeID;
    m_TypeName = o.m_TypeName;
    m_Thickness = o.m_Thickness;
    m_CTypeName = o.m_CTypeName;
    m_CThickness = o.m_CThickness;
    m_Sizes = o.m_Sizes;
    m_DeletedSizes = o.m_DeletedSizes;
    m_OPState = o.m_OPState;
    // Has to follow the assignment of m_Sizes, since the position is mapped to the new elements.
    m_Cursor = MapCursor(o.m_Sizes, std::list<CKVMaterialSize>::const_iterator(o.m_Cursor), m_Sizes);
    return *this;
}

void CKVMaterialType::SetDefaultMatSizeID(int id) {
    m_DefaultMatSizeID = id;
    m_OPState = CKVOPHelp::CalcOPState(m_OPState, KV_OP_MODIFY);
}

void CKVMaterialType::SetTypeName(std::string name) {
    m_TypeName = std::move(name);
    m_OPState = CKVOPHelp::CalcOPState(m_OPState, KV_OP_MODIFY);
}

void CKVMaterialType::SetThickness(float thickness) {
    m_Thickness = thickness;
    m_OPState = CKVOPHelp::CalcOPState(m_OPState, KV_OP_MODIFY);
}

CKVMaterialSize* CKVMaterialType::AddNewMatSize(int sizeId) {
    // Checked before the append, while the list can still be seen as empty. With sizes present
    // nothing is chosen: if the default is deleted while others remain, it stays at -1 when the
    // next size is added.
    if (m_Sizes.empty() && m_DefaultMatSizeID == -1) m_DefaultMatSizeID = sizeId;
    CKVMaterialSize& size = m_Sizes.emplace_back();
    size.SetSizeID(sizeId);
    size.SetGroupID(m_GroupID);
    size.SetTypeID(m_TypeID);
    size.SetOPState(KV_OP_ADD);
    return &size;
}

int CKVMaterialType::DeleteMatSize(int sizeId) {
    for (auto it = m_Sizes.begin(); it != m_Sizes.end(); ++it) {
        if (!(*it == sizeId)) continue;
        if (it->GetOPState() != KV_OP_ADD) {
            it->SetOPState(KV_OP_DELETE);
            m_DeletedSizes.push_back(*it);
        }
        EraseKeepingCursor(m_Sizes, it, m_Cursor);
        // Losing a size counts as a change to the type itself: state 0 becomes 3, while an added
        // type stays 1.
        m_OPState = CKVOPHelp::CalcOPState(m_OPState, KV_OP_MODIFY);
        // -1 stands for no default. If size 7 was the default and the only size, deleting it gives
        // -1, and a following AddNewMatSize(9) makes 9 the default.
        if (m_DefaultMatSizeID == sizeId) m_DefaultMatSizeID = -1;
        return 1;
    }
    return 0;
}

void CKVMaterialType::GetDelIDList(std::list<int>& ids) const {
    for (const auto& s : m_DeletedSizes) ids.push_back(s.GetSizeID());
}

int CKVMaterialType::EnsureData(int commit) {
    if (commit) {
        m_DeletedSizes.clear();
        for (auto& s : m_Sizes) s.EnsureData(1);
        m_CTypeName = m_TypeName;
        m_CThickness = m_Thickness;
    } else {
        // Comes first so that the sizes brought back go through EnsureData(0) below with the rest.
        // The splice moves the elements without copying and leaves m_DeletedSizes empty.
        m_Sizes.splice(m_Sizes.end(), m_DeletedSizes);
        for (auto it = m_Sizes.begin(); it != m_Sizes.end();) {
            // An added size has no committed values to return to, so it goes. Its state must be
            // read before EnsureData(0) clears it.
            if (it->GetOPState() == KV_OP_ADD)
                it = EraseKeepingCursor(m_Sizes, it, m_Cursor);
            else
                ++it;
        }
        for (auto& s : m_Sizes) s.EnsureData(0);
        m_TypeName = m_CTypeName;
        m_Thickness = m_CThickness;
    }
    m_OPState = KV_OP_NONE;
    return 1;
}

void CKVMaterialType::ResetOPState() {
    m_CTypeName = m_TypeName;
    m_CThickness = m_Thickness;
    m_OPState = KV_OP_NONE;
    for (auto& s : m_Sizes) s.ResetOPState();
}

void CKVMaterialType::MoveFirst() { m_Cursor = m_Sizes.begin(); }

void CKVMaterialType::MoveNext() {
    if (m_Cursor != m_Sizes.end()) ++m_Cursor;
}

CKVMaterialSize* CKVMaterialType::GetCurrentSize() { return m_Cursor == m_Sizes.end() ? nullptr : &*m_Cursor; }

CKVMaterialSize* CKVMaterialType::GetMatSizeByIndex(int index) {
    if (index < 0 || index >= GetMatSizeCount()) return nullptr;
    auto it = m_Sizes.begin();
    std::advance(it, index);
    return &*it;
}

CKVMaterialSize* CKVMaterialType::FindSize(int sizeId) {
    for (auto& s : m_Sizes)
        if (s == sizeId) return &s;
    return nullptr;
}

CKVMaterialSize* CKVMaterialType::FindSize(float width, float height) {
    for (auto& s : m_Sizes)
        if (s.GetWidth() == width && s.GetHeight() == height) return &s;
    return nullptr;
}

void CKVMaterialType::RemoveUnUsedSize(std::vector<int>& removedIds) {
    for (auto it = m_Sizes.begin(); it != m_Sizes.end();) {
        // A size of 0 by 500 goes, one of 1000 by 2000 stays. The id is read before the erase,
        // which destroys the element.
        if (it->GetWidth() <= 0 || it->GetHeight() <= 0) {
            removedIds.push_back(it->GetSizeID());
            it = EraseKeepingCursor(m_Sizes, it, m_Cursor);
        } else {
            ++it;
        }
    }
}

// The group id, the default size, the list of sizes and the edit state play no part.
bool CKVMaterialType::operator==(const CKVMaterialType& o) const {
    return m_TypeID == o.m_TypeID && m_TypeName == o.m_TypeName && m_Thickness == o.m_Thickness;
}
