// Users of the shop.
#include "schedule/shopcore/CKVUserInfo.h"

#include <utility>

// Takes the strings by value and moves them in; the online role starts at 0.
CKVUserInfo::CKVUserInfo(int userId, int userRole, std::string name, std::string email)
    : m_UserID(userId), m_UserRole(userRole), m_Name(std::move(name)), m_Email(std::move(email)) {}

CKVUserInfo::~CKVUserInfo() = default;
