// File lists and their nine singletons.
#include "schedule/shopcore/CKVFileList.h"

#include <algorithm>

#include "schedule/shopcore/detail/ListCursor.h"

using shopcore::detail::EraseKeepingCursor;
using shopcore::detail::MapCursor;

// Keeps file nodes in a std::list with two independent cursors, one for walking and one for
// searching by name. Each cursor is either at a node of its own list or at the end, and copying,
// deleting and clearing all restore that. The singletons add only their creation and release.
CKVFileNode::~CKVFileNode() = default;

CKVFileList::CKVFileList() : m_Current(m_Nodes.end()), m_SearchFrom(m_Nodes.end()) {}

CKVFileList::~CKVFileList() = default;

CKVFileList::CKVFileList(const CKVFileList& o) : m_Nodes(o.m_Nodes), m_SearchName(o.m_SearchName) {
    // The source's iterators belong to its own list, so each cursor is mapped to the copied nodes.
    // The nodes must be copied first.
    m_Current = MapCursor(o.m_Nodes, o.m_Current, m_Nodes);
    m_SearchFrom = MapCursor(o.m_Nodes, o.m_SearchFrom, m_Nodes);
}

CKVFileList& CKVFileList::operator=(const CKVFileList& o) {
    if (this != &o) {
        m_Nodes = o.m_Nodes;
        m_SearchName = o.m_SearchName;
        m_Current = MapCursor(o.m_Nodes, o.m_Current, m_Nodes);
        m_SearchFrom = MapCursor(o.m_Nodes, o.m_SearchFrom, m_Nodes);
    }
    return *this;
}

// The pointer stays valid while other nodes come and go, until this node is removed or the list is
// cleared or assigned.
CKVFileNode* CKVFileList::AddFile(int id) {
    m_Nodes.push_back(CKVFileNode(id));
    return &m_Nodes.back();
}

bool CKVFileList::DeleteFileA(int id) {
    auto it = std::find(m_Nodes.begin(), m_Nodes.end(), id);
    if (it == m_Nodes.end()) return false;
    // Both cursors move on past a deleted node.
    if (it == m_SearchFrom) ++m_SearchFrom;
    EraseKeepingCursor(m_Nodes, it, m_Current);
    return true;
}

CKVFileNode* CKVFileList::FindFile(int id) {
    auto it = std::find(m_Nodes.begin(), m_Nodes.end(), id);
    return it == m_Nodes.end() ? nullptr : &*it;
}

CKVFileNode* CKVFileList::FindFirstFileA(std::string name) {
    m_SearchName = std::move(name);
    m_SearchFrom = m_Nodes.begin();
    return FindNextFileA();
}

// With names A, B, A, a search for A returns the first and third nodes, then null. After that the
// cursor rests at the end, so nodes appended later are not found until FindFirstFileA starts
// again.
CKVFileNode* CKVFileList::FindNextFileA() {
    auto it = std::find_if(m_SearchFrom, m_Nodes.end(),
                           [this](const CKVFileNode& n) { return n.GetFileName() == m_SearchName; });
    if (it == m_Nodes.end()) {
        m_SearchFrom = m_Nodes.end();
        return nullptr;
    }
    m_SearchFrom = std::next(it);
    return &*it;
}

void CKVFileList::MoveToFirstFile() { m_Current = m_Nodes.begin(); }

void CKVFileList::MoveToNextFile() {
    if (m_Current != m_Nodes.end()) ++m_Current;
}

CKVFileNode* CKVFileList::GetCurrentFile() { return m_Current == m_Nodes.end() ? nullptr : &*m_Current; }

void CKVFileList::Clear() {
    // Clearing invalidates iterators to the nodes, so both cursors are reset.
    m_Nodes.clear();
    m_Current = m_Nodes.end();
    m_SearchFrom = m_Nodes.end();
}

// The destructor also clears the pointer, so after a direct delete Instance makes a new list
// instead of returning a dead one.
#define KV_DEFINE_FILE_LIST(Name)               \
    namespace {                                 \
    Name* g_##Name = nullptr;                   \
    }                                           \
    Name* Name::Instance() {                    \
        if (g_##Name == nullptr) g_##Name = new Name(); \
        return g_##Name;                        \
    }                                           \
    void Name::Release() {                      \
        delete g_##Name;                        \
        g_##Name = nullptr;                     \
    }                                           \
    Name::~Name() {                             \
        if (g_##Name == this) g_##Name = nullptr; \
    }

KV_DEFINE_FILE_LIST(CKVSheetFileList)
KV_DEFINE_FILE_LIST(CKVSheetPicFileList)
KV_DEFINE_FILE_LIST(CKVMachinePicFileList)
KV_DEFINE_FILE_LIST(CKVToolInvFileList)
KV_DEFINE_FILE_LIST(CKVMaterialFileList)
KV_DEFINE_FILE_LIST(CKVMachineFileList)
KV_DEFINE_FILE_LIST(CKVPartFileList)
KV_DEFINE_FILE_LIST(CKVPartPicFileList)

#undef KV_DEFINE_FILE_LIST

namespace {
CKVDriverFileList* g_DriverFileList = nullptr;
}

CKVDriverFileList* CKVDriverFileList::Instance() {
    if (g_DriverFileList == nullptr) g_DriverFileList = new CKVDriverFileList();
    return g_DriverFileList;
}

// This list has no Release; deleting the instance resets the pointer.
CKVDriverFileList::~CKVDriverFileList() {
    if (g_DriverFileList == this) g_DriverFileList = nullptr;
}
