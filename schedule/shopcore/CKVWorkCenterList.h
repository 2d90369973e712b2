// The process-wide list of work centres (owned), with a stand-alone dummy
// work centre and dummy machine for the host's use.
#pragma once

#include <list>
#include <string>

#include "schedule/shopcore/CKVWorkCenter.h"

class CKVMachineVisitor;

class CKVWorkCenterList {
public:
    using WCList = std::list<CKVWorkCenter*>;

    static CKVWorkCenterList* Instance();
    static void Release();

    // A copy refers to the same work centres and owns none of them (nor the
    // dummies).
    CKVWorkCenterList(const CKVWorkCenterList& other);
    CKVWorkCenterList& operator=(const CKVWorkCenterList& other);

    int AddWC(int id, const char* name);
    // Takes ownership of the work centre.
    int AddWC(CKVWorkCenter* wc);
    // Does nothing.
    int AddWC(const char* name);
    bool UpdWCByListID(int index, const char* name);
    // 0 outside the list. The work centre's machines stay in the machine list.
    int RemoveWCByListID(int index);
    bool RemoveAllWC();
    CKVWorkCenter* FindWorkCenter(int id);
    CKVMachine* FindMachine(int id);
    CKVMachine* FindMachine(const std::string& name);
    CKVWorkCenter* GetCurrentWCByListID(int index);
    int GetWCCount() const { return static_cast<int>(m_WCs.size()); }
    WCList::iterator Begin() { return m_WCs.begin(); }
    WCList::iterator End() { return m_WCs.end(); }
    void Accept(CKVMachineVisitor& visitor);

    void MoveToFirstWC() { m_Cursor = m_WCs.begin(); }
    void MoveToNextWC();
    CKVWorkCenter* GetCurrentWC() const;

    bool IsInit() const { return m_InitFlag; }
    void SetInitFlag(bool flag) { m_InitFlag = flag; }

    // The dummies are in no list and are deleted only by their release
    // operations. A new dummy replaces the pointer without deleting the old
    // one: release a dummy before creating the next.
    CKVWorkCenter* CreateDummyWC(const char* name, int id);
    CKVMachine* CreateDummyMachine(KV_MACHINE_TYPE type, int id);
    CKVWorkCenter* GetDummyWC() const { return m_DummyWC; }
    CKVMachine* GetDummyMachine() const { return m_DummyMachine; }
    void ReleaseDummyWC();
    void ReleaseDummyMachine();

protected:
    CKVWorkCenterList();
    virtual ~CKVWorkCenterList();

private:
    WCList m_WCs;
    WCList::iterator m_Cursor;
    bool m_InitFlag = false;
    CKVMachine* m_DummyMachine = nullptr;
    CKVWorkCenter* m_DummyWC = nullptr;
    bool m_Owning = true;
};
