// The process-wide material tree: every material group with its types and
// sheet sizes, found by id across the tree. The sheet machines ask it which
// materials they can take; scheduling updates the sizes' quantities.
#pragma once

#include <list>
#include <string>

#include "schedule/shopcore/CKVMaterialGroup.h"

class CKVMaterialGroupList {
public:
    static CKVMaterialGroupList* Instance();
    static void Release();

    virtual ~CKVMaterialGroupList();
    CKVMaterialGroupList(const CKVMaterialGroupList& other);
    CKVMaterialGroupList& operator=(const CKVMaterialGroupList& other);

    CKVMaterialGroup* AddNewMatGroup(int groupId);
    int DeleteMatGroup(int groupId);
    void GetDelIDList(std::list<int>& ids) const;
    int EnsureData(int commit);
    void ResetOPState();

    void MoveFirst();
    void MoveNext();
    CKVMaterialGroup* GetCurrentGroup();
    CKVMaterialGroup* GetMatGroupByIndex(int index);

    CKVMaterialGroup* FindGroup(int groupId);
    CKVMaterialGroup* FindGroup(const std::string& name);
    CKVMaterialType* FindType(int groupId, int typeId);
    // The type of the first group, in list order, that has one with this id.
    CKVMaterialType* FindType(int typeId);
    CKVMaterialSize* FindSize(int groupId, int typeId, int sizeId);
    // Walks the groups and, in each, its types through the group's own type
    // cursor, which is left moved.
    CKVMaterialSize* FindSize(int sizeId);
    int IsExist(const std::string& name);

    std::list<CKVMaterialGroup>& GetGroupList() { return m_Groups; }
    int GetMatGroupCount() const { return static_cast<int>(m_Groups.size()); }
    int IsInit() const { return m_InitFlag; }
    void SetInitFlag(int flag) { m_InitFlag = flag; }

private:
    CKVMaterialGroupList();

    std::list<CKVMaterialGroup> m_Groups;
    std::list<CKVMaterialGroup> m_DeletedGroups;
    std::list<CKVMaterialGroup>::iterator m_Cursor;
    int m_InitFlag = 0;

    static CKVMaterialGroupList* s_Instance;
};
