// The process-wide list of nest super groups (owned, in creation order).
#pragma once

#include <list>

#include "schedule/shopcore/CKVSuperGroup.h"

class CKVPart;

class CKVSuperGroupList {
public:
    using GroupList = std::list<CKVSuperGroup*>;

    static CKVSuperGroupList* Instance();
    static void Release();

    virtual ~CKVSuperGroupList();
    // A copy refers to the same super groups and owns none of them.
    CKVSuperGroupList(const CKVSuperGroupList& other);
    CKVSuperGroupList& operator=(const CKVSuperGroupList& other);

    // Rebuilds the groups from the waiting parts of the schedule list.
    void InitSuperGroupList();
    GroupList::iterator Begin() { return m_Groups.begin(); }
    GroupList::iterator End() { return m_Groups.end(); }

private:
    CKVSuperGroupList() = default;
    void AddPart(CKVPart* part);
    CKVSuperGroup* AddSuperGroup(const CKVSuperGroup& key);
    void ClearAll();

    GroupList m_Groups;
    bool m_Owning = true;
};
