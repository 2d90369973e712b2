// A material group: a named family of material types (steel, aluminium ...)
// with the types deleted since the last commit kept for a revert.
#pragma once

#include <list>
#include <string>

#include "schedule/shopcore/CKVMaterialType.h"

// Models one material group as an editing buffer, with the current name and types beside their
// committed counterparts. The id and state setters are protected, and the list class is a friend
// so that it can stamp new and deleted groups. Pointers to types given out here point into m_Types
// and last until that type is erased or the list is replaced.
class CKVMaterialGroupList;

class CKVMaterialGroup {
public:
    CKVMaterialGroup();
    virtual ~CKVMaterialGroup();
    CKVMaterialGroup(const CKVMaterialGroup& other);
    CKVMaterialGroup& operator=(const CKVMaterialGroup& other);

    int GetGroupID() const { return m_GroupID; }
    std::string GetGroupName() const { return m_GroupName; }
    void SetGroupName(std::string name);
    int GetOPState() const { return m_OPState; }

    CKVMaterialType* AddNewMatType(int typeId);
    int DeleteMatType(int typeId);
    void GetDelIDList(std::list<int>& ids) const;
    int EnsureData(int commit);
    void ResetOPState();

    void MoveFirst();
    void MoveNext();
    CKVMaterialType* GetCurrentType();
    CKVMaterialType* GetMatTypeByIndex(int index);
    CKVMaterialType* FindType(int typeId);
    CKVMaterialType* FindType(const std::string& name);

    std::list<CKVMaterialType>& GetMaterialTypeList() { return m_Types; }
    int GetMatTypeCount() const { return static_cast<int>(m_Types.size()); }

    // Compares id and name only; the types and the edit state play no part.
    bool operator==(const CKVMaterialGroup& other) const {
        return m_GroupID == other.m_GroupID && m_GroupName == other.m_GroupName;
    }
    bool operator==(const std::string& name) const { return m_GroupName == name; }
    bool operator==(int groupId) const { return m_GroupID == groupId; }

protected:
    friend class CKVMaterialGroupList;
    void SetGroupID(int v) { m_GroupID = v; }
    void SetOPState(int v) { m_OPState = v; }

private:
    int m_GroupID = 0;
    std::string m_GroupName;
    // The name that EnsureData(0) puts back.
    std::string m_CGroupName;
    std::list<CKVMaterialType> m_Types;
    std::list<CKVMaterialType> m_DeletedTypes;
    // Declared after m_Types because members are initialised in this order and the constructor
    // sets it from m_Types.end().
    std::list<CKVMaterialType>::iterator m_Cursor;
    int m_OPState = 0;
};
