// The part lists and the registry of which list owns each part.
#include "schedule/shopcore/CKVPartList.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "schedule/shopcore/detail/ListCursor.h"
#include "schedule/shopcore/detail/PartOwnership.h"

namespace shopcore::detail {
namespace {
// Never destroyed: lists may be released from other static destructors.
std::unordered_map<const CKVPart*, const CKVPartList*>& Owners() {
    // Shared by all lists and keyed by part address, so a part has at most one owner. Creation on
    // first use lets static constructors add parts too.
    static auto* owners = new std::unordered_map<const CKVPart*, const CKVPartList*>();
    return *owners;
}
}  // namespace

// emplace leaves an existing entry alone, so the first claim stands. A part added to the local
// list and then to the schedule list stays with the local one.
void ClaimPart(const CKVPartList* list, const CKVPart* part) { Owners().emplace(part, list); }

// Does nothing unless this list is the recorded owner, so one list cannot drop another's claim.
void UnclaimPart(const CKVPartList* list, const CKVPart* part) {
    auto it = Owners().find(part);
    if (it != Owners().end() && it->second == list) Owners().erase(it);
}

bool OwnsPart(const CKVPartList* list, const CKVPart* part) {
    auto it = Owners().find(part);
    return it != Owners().end() && it->second == list;
}

void ForgetPart(const CKVPart* part) { Owners().erase(part); }

}  // namespace shopcore::detail

using shopcore::detail::ClaimPart;
using shopcore::detail::OwnsPart;
using shopcore::detail::UnclaimPart;

CKVPartList::CKVPartList() : m_Cursor(m_Parts.end()) {}

// Runs after the derived destructor has cleared its global pointer. A non-owning copy deletes
// nothing.
CKVPartList::~CKVPartList() {
    if (m_Owning) ClearAll();
}

// The flag stays false for the life of the copy, so parts added to it later are not claimed
// either.
CKVPartList::CKVPartList(const CKVPartList& o) : m_Parts(o.m_Parts), m_Owning(false) {
    m_Cursor = shopcore::detail::MapCursor(o.m_Parts, o.m_Cursor, m_Parts);
}

CKVPartList& CKVPartList::operator=(const CKVPartList& o) {
    if (this == &o) return *this;
    m_Parts = o.m_Parts;
    // The old cursor may point at a node the assignment dropped, so it is set anew from the
    // source's position.
    m_Cursor = shopcore::detail::MapCursor(o.m_Parts, o.m_Cursor, m_Parts);
    // m_Owning is the target's own and is not copied. The claims only take hold for parts that
    // have no owner yet; those owned by the source stay with it.
    if (m_Owning)
        for (CKVPart* p : m_Parts) ClaimPart(this, p);
    return *this;
}

// Duplicates are not checked, so a part can be listed twice; RemovePart and ClearAll allow for
// that.
void CKVPartList::AddPart(CKVPart* part) {
    m_Parts.push_back(part);
    if (m_Owning) ClaimPart(this, part);
}

void CKVPartList::RemovePart(CKVPart* part) {
    for (auto it = m_Parts.begin(); it != m_Parts.end();) {
        // The erase returns the next position, so the loop advances only when nothing was removed.
        if (*it == part)
            it = shopcore::detail::EraseKeepingCursor(m_Parts, it, m_Cursor);
        else
            ++it;
    }
    // If another list owns the part, that list's claim stands and it will still delete the part.
    UnclaimPart(this, part);
}

void CKVPartList::ClearAll() {
    // Collect first: a part's destructor leaves the registry, and a part
    // listed twice is deleted once.
    std::vector<CKVPart*> owned;
    std::unordered_set<CKVPart*> seen;
    for (CKVPart* p : m_Parts)
        if (seen.insert(p).second && OwnsPart(this, p)) owned.push_back(p);
    // Emptied before the deletes, so neither the list nor its cursor refers to a part that is
    // being destroyed.
    m_Parts.clear();
    m_Cursor = m_Parts.end();
    for (CKVPart* p : owned) delete p;
}

void CKVPartList::ClearTask() {
    for (CKVPart* p : m_Parts) p->ClearTaskList();
}

CKVPart::TaskList::iterator CKVPartList::AddTask(CKVTask* task) {
    CKVPart* part = FindPartPtr(task->GetID());
    if (part == nullptr) {
        // Static so that the returned iterator outlives the call. It belongs to no part's list, so
        // it must not be compared with a part's TaskListEnd().
        static CKVPart::TaskList none;
        return none.end();
    }
    return part->AddTask(task);
}

// With duplicate ids the first in list order is found.
CKVPartList::PartList::iterator CKVPartList::FindPart(int partId) {
    // Part equality (the id), compared in place rather than through a probe
    // part copied into a CKVEqual: lookups are the hot path of navigation.
    return std::find_if(m_Parts.begin(), m_Parts.end(), [partId](const CKVPart* p) { return *p == partId; });
}

CKVPart* CKVPartList::FindPartPtr(int partId) {
    auto it = FindPart(partId);
    return it == m_Parts.end() ? nullptr : *it;
}

void CKVPartList::MoveToNextPart() {
    if (m_Cursor != m_Parts.end()) ++m_Cursor;
}

CKVPart* CKVPartList::GetCurrentPart() const { return m_Cursor == m_Parts.end() ? nullptr : *m_Cursor; }

// Walks from the front, so the cost grows with n; the cursor is not moved.
CKVPart* CKVPartList::GetCurrentPartByListID(int n) {
    if (n < 0 || n >= GetPartCount()) return nullptr;
    auto it = m_Parts.begin();
    std::advance(it, n);
    return *it;
}

// False for an empty list and also once the cursor has gone past the last part.
bool CKVPartList::IS_MoveToEnd() const {
    return m_Cursor != m_Parts.end() && std::next(PartList::const_iterator(m_Cursor)) == m_Parts.end();
}

// --- the singletons ---

namespace {
CKVLocalPartList* g_Local = nullptr;
CKVServerPartList* g_Server = nullptr;
CKVSchedulePartList* g_Schedule = nullptr;
CKVSchedulePartList* g_Error = nullptr;
}  // namespace

CKVLocalPartList* CKVLocalPartList::Instance() {
    if (g_Local == nullptr) g_Local = new CKVLocalPartList();
    return g_Local;
}

// Deleting null is harmless, so this can be called repeatedly. A later Instance() starts again
// with an empty list.
void CKVLocalPartList::Release() {
    delete g_Local;
    g_Local = nullptr;
}

CKVLocalPartList::~CKVLocalPartList() {
    // Copies can be made, and destroying one must not clear the pointer to the real singleton;
    // hence the test.
    if (g_Local == this) g_Local = nullptr;
}

CKVServerPartList* CKVServerPartList::Instance() {
    if (g_Server == nullptr) {
        // The pointer is set before InitPartList runs, so a call to Instance() from inside it
        // would return this list instead of creating another.
        g_Server = new CKVServerPartList();
        g_Server->InitPartList();
    }
    return g_Server;
}

void CKVServerPartList::Release() {
    delete g_Server;
    g_Server = nullptr;
}

CKVServerPartList::~CKVServerPartList() {
    if (g_Server == this) g_Server = nullptr;
}

// The tag only selects the overload. Unlike the server list, this one is not filled here:
// InitPartList has to be called separately.
CKVSchedulePartList* CKVSchedulePartList::Instance(ScheduleList) {
    if (g_Schedule == nullptr) g_Schedule = new CKVSchedulePartList();
    return g_Schedule;
}

CKVSchedulePartList* CKVSchedulePartList::Instance(ErrorList) {
    if (g_Error == nullptr) g_Error = new CKVSchedulePartList();
    return g_Error;
}

void CKVSchedulePartList::Release() {
    delete g_Schedule;
    g_Schedule = nullptr;
    delete g_Error;
    g_Error = nullptr;
}

CKVSchedulePartList::~CKVSchedulePartList() {
    if (g_Schedule == this) g_Schedule = nullptr;
    if (g_Error == this) g_Error = nullptr;
}

void CKVSchedulePartList::InitPartList() {
    // The local list claimed these parts first, so AddPart leaves their ownership there. Nothing
    // is cleared beforehand: a second run appends the waiting parts again.
    for (CKVPart* p : *CKVLocalPartList::Instance()->GetPartList())
        if (p->GetState() == KV_PART_WAITING) AddPart(p);
}
