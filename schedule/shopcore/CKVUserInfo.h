// One person of the shop: id, role bits, name, e-mail and online role.
#pragma once

#include <string>

// Role bits of a user's role word; a user may hold several.
enum KV_USER_ROLE : int {
    KV_ROLE_CAM_ENGINEER = 0x100,
    KV_ROLE_OPERATOR = 0x1000,
    KV_ROLE_CAD_ENGINEER = 0x10000,
};

class CKVUserInfo {
public:
    CKVUserInfo(int userId, int userRole, std::string name, std::string email);
    virtual ~CKVUserInfo();
    CKVUserInfo(const CKVUserInfo&) = default;
    CKVUserInfo& operator=(const CKVUserInfo&) = default;

    int GetUserID() const { return m_UserID; }
    void SetUserID(int id) { m_UserID = id; }
    int GetUserRole() const { return m_UserRole; }
    void SetUserRole(int role) { m_UserRole = role; }
    std::string GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    std::string GetEmail() const { return m_Email; }
    void SetEmail(const std::string& email) { m_Email = email; }
    int GetOnlineRole() const { return m_OnlineRole; }
    void SetOnlineRole(int role) { m_OnlineRole = role; }

    // Users are the same person when their ids agree.
    bool operator==(const CKVUserInfo& other) const { return m_UserID == other.m_UserID; }

private:
    int m_UserID;
    int m_UserRole;
    std::string m_Name;
    std::string m_Email;
    int m_OnlineRole = 0;
};
