// The user book singleton.
#include "schedule/shopcore/CKVUserInfoBook.h"

#include <unordered_map>
#include <utility>

#include "schedule/shopcore/detail/ListCursor.h"

namespace {
// Keeps the shop's users in one list that holds the objects themselves, plus role lists of
// pointers into it. AddUser stores a user and files it by role bits; DeleteUser and RemoveAllUser
// take it out of the role lists too. The pointers stay valid while other users come and go,
// because std::list does not move its elements. Two cursors, one over all users and one over the
// check-tool list, have to be kept valid through each removal and copy.
CKVUserInfoBook* g_Book = nullptr;

// Erases each entry with this id, duplicates included. A null cursor means no cursor walks that
// list, so a plain erase is enough.
void RemoveId(std::list<CKVUserInfo*>& book, int userId, std::list<CKVUserInfo*>::iterator* cursor) {
    for (auto it = book.begin(); it != book.end();) {
        if ((*it)->GetUserID() != userId) {
            ++it;
        } else if (cursor != nullptr) {
            it = shopcore::detail::EraseKeepingCursor(book, it, *cursor);
        } else {
            it = book.erase(it);
        }
    }
}
}  // namespace

CKVUserInfoBook* CKVUserInfoBook::Instance() {
    if (g_Book == nullptr) g_Book = new CKVUserInfoBook();
    return g_Book;
}

CKVUserInfoBook::CKVUserInfoBook() : m_Cursor(m_Users.end()), m_CheckToolCursor(m_CheckToolList.end()) {}

CKVUserInfoBook::~CKVUserInfoBook() {
    if (g_Book == this) g_Book = nullptr;
}

CKVUserInfoBook::CKVUserInfoBook(const CKVUserInfoBook& other)
    : m_Cursor(m_Users.end()), m_CheckToolCursor(m_CheckToolList.end()) {
    CopyFrom(other);
}

CKVUserInfoBook& CKVUserInfoBook::operator=(const CKVUserInfoBook& other) {
    // CopyFrom clears each role list before refilling it from the source, so copying a book onto
    // itself would empty them.
    if (this != &other) CopyFrom(other);
    return *this;
}

void CKVUserInfoBook::CopyFrom(const CKVUserInfoBook& o) {
    m_Users = o.m_Users;
    m_ExcludedUserID = o.m_ExcludedUserID;
    // Map each of the source's users to the copy's user at the same place, so
    // the books hold the same people in the same order but point home.
    std::unordered_map<const CKVUserInfo*, CKVUserInfo*> map;
    auto dst = m_Users.begin();
    // Both lists have the same length and order after the assignment above, so stepping them
    // together pairs each user with its copy.
    for (auto src = o.m_Users.begin(); src != o.m_Users.end(); ++src, ++dst) map[&*src] = &*dst;
    auto remap = [&map](const std::list<CKVUserInfo*>& from, std::list<CKVUserInfo*>& to) {
        to.clear();
        // A pointer that is not in the source's user list makes at() throw.
        for (CKVUserInfo* u : from) to.push_back(map.at(u));
    };
    remap(o.m_CAMBook, m_CAMBook);
    remap(o.m_CheckToolList, m_CheckToolList);
    remap(o.m_CADBook, m_CADBook);
    remap(o.m_OperatorBook, m_OperatorBook);
    // The cursors come last because they need the finished lists to point into.
    m_Cursor = shopcore::detail::MapCursor(o.m_Users, o.m_Cursor, m_Users);
    m_CheckToolCursor = shopcore::detail::MapCursor(o.m_CheckToolList, o.m_CheckToolCursor, m_CheckToolList);
}

// The bits are tested independently, so one user can land in several lists: role 0x1100 goes into
// the CAM and operator books, and into the check-tool list unless the id is the excluded one.
void CKVUserInfoBook::File(CKVUserInfo* user) {
    const int role = user->GetUserRole();
    if (role & KV_ROLE_CAM_ENGINEER) {
        m_CAMBook.push_back(user);
        if (user->GetUserID() != m_ExcludedUserID) m_CheckToolList.push_back(user);
    }
    if (role & KV_ROLE_OPERATOR) m_OperatorBook.push_back(user);
    if (role & KV_ROLE_CAD_ENGINEER) m_CADBook.push_back(user);
}

CKVUserInfo* CKVUserInfoBook::AddUser(int userId, int userRole, int onlineRole, std::string name,
                                      std::string email) {
    // The id is not checked for duplicates; FindUser then returns the earlier entry.
    CKVUserInfo& user = m_Users.emplace_back(userId, userRole, std::move(name), std::move(email));
    user.SetOnlineRole(onlineRole);
    File(&user);
    return &user;
}

CKVUserInfo* CKVUserInfoBook::FindUser(int userId) {
    for (auto& u : m_Users)
        if (u.GetUserID() == userId) return &u;
    return nullptr;
}

CKVUserInfo* CKVUserInfoBook::FindUserByName(std::string name) {
    for (auto& u : m_Users)
        if (u.GetName() == name) return &u;
    return nullptr;
}

void CKVUserInfoBook::DeleteUser(int userId) {
    // The role lists go first: RemoveId reads the id through their pointers, which would dangle
    // once the users were erased.
    RemoveId(m_CAMBook, userId, nullptr);
    RemoveId(m_CheckToolList, userId, &m_CheckToolCursor);
    RemoveId(m_CADBook, userId, nullptr);
    RemoveId(m_OperatorBook, userId, nullptr);
    for (auto it = m_Users.begin(); it != m_Users.end();) {
        if (it->GetUserID() == userId)
            it = shopcore::detail::EraseKeepingCursor(m_Users, it, m_Cursor);
        else
            ++it;
    }
}

void CKVUserInfoBook::RemoveAllUser() {
    m_CAMBook.clear();
    m_CheckToolList.clear();
    m_CADBook.clear();
    m_OperatorBook.clear();
    m_Users.clear();
    // Clearing the lists invalidates cursors that stood on an element, so both are set to the end.
    m_Cursor = m_Users.end();
    m_CheckToolCursor = m_CheckToolList.end();
}

void CKVUserInfoBook::MoveFirst() { m_Cursor = m_Users.begin(); }

void CKVUserInfoBook::MoveNext() {
    if (m_Cursor != m_Users.end()) ++m_Cursor;
}

bool CKVUserInfoBook::IsEOF() const { return m_Cursor == m_Users.end(); }

CKVUserInfo* CKVUserInfoBook::GetCurrent() { return m_Cursor == m_Users.end() ? nullptr : &*m_Cursor; }

void CKVUserInfoBook::MoveToFirstCamUser_CheckTool() { m_CheckToolCursor = m_CheckToolList.begin(); }

void CKVUserInfoBook::MoveToNextCamUser_CheckTool() {
    // At the end the cursor stays put, as advancing an end iterator is undefined; the getter then
    // returns null.
    if (m_CheckToolCursor != m_CheckToolList.end()) ++m_CheckToolCursor;
}

CKVUserInfo* CKVUserInfoBook::GetCurrentCamUser_CheckTool() {
    return m_CheckToolCursor == m_CheckToolList.end() ? nullptr : *m_CheckToolCursor;
}
