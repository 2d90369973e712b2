// The process-wide user book: every user, filed by role into the CAM
// engineer, CAD engineer and operator books, and the list of CAM engineers
// who may check tools (all but the host's own user).
#pragma once

#include <list>
#include <string>

#include "schedule/shopcore/CKVUserInfo.h"

class CKVUserInfoBook {
public:
    // Created on the first call; lives until the process ends.
    static CKVUserInfoBook* Instance();

    virtual ~CKVUserInfoBook();
    // A copy files its own users: its books point into its own list.
    CKVUserInfoBook(const CKVUserInfoBook& other);
    CKVUserInfoBook& operator=(const CKVUserInfoBook& other);

    CKVUserInfo* AddUser(int userId, int userRole, int onlineRole, std::string name, std::string email);
    CKVUserInfo* FindUser(int userId);
    CKVUserInfo* FindUserByName(std::string name);
    // Removes every user with that id from the books and the users.
    void DeleteUser(int userId);
    void RemoveAllUser();
    int GetUserCount() const { return static_cast<int>(m_Users.size()); }

    void MoveFirst();
    void MoveNext();
    bool IsEOF() const;
    CKVUserInfo* GetCurrent();

    std::list<CKVUserInfo*>& GetCAMEngineerBook() { return m_CAMBook; }
    std::list<CKVUserInfo*>& GetCADEngineerBook() { return m_CADBook; }
    std::list<CKVUserInfo*>& GetOperatorBook() { return m_OperatorBook; }

    int GetCamUserCount_CheckTool() const { return static_cast<int>(m_CheckToolList.size()); }
    void MoveToFirstCamUser_CheckTool();
    void MoveToNextCamUser_CheckTool();
    CKVUserInfo* GetCurrentCamUser_CheckTool();

    // The user the tool-check list leaves out: the host's own user. Only
    // users added after it is set are affected. 0 until the host sets it.
    int GetExcludedUserID() const { return m_ExcludedUserID; }
    void SetExcludedUserID(int userId) { m_ExcludedUserID = userId; }

private:
    CKVUserInfoBook();
    void File(CKVUserInfo* user);
    void CopyFrom(const CKVUserInfoBook& other);

    std::list<CKVUserInfo> m_Users;
    std::list<CKVUserInfo>::iterator m_Cursor;
    std::list<CKVUserInfo*>::iterator m_CheckToolCursor;
    std::list<CKVUserInfo*> m_CAMBook;
    std::list<CKVUserInfo*> m_CheckToolList;
    std::list<CKVUserInfo*> m_CADBook;
    std::list<CKVUserInfo*> m_OperatorBook;
    int m_ExcludedUserID = 0;
};
