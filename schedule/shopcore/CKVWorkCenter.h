// A work centre: an id, a name and the machines that belong to it. It is
// also the factory of machines, creating each kind with its defaults; the
// machines it creates are owned by the machine list.
#pragma once

#include <list>
#include <string>

#include "platform/core/CTime.h"
#include "schedule/shopcore/CKVMachine.h"

class CKVMachineVisitor;
class CKVWorkCenterList;

class CKVWorkCenter {
public:
    using MachineList = std::list<CKVMachine*>;

    CKVWorkCenter(const CKVWorkCenter& other);
    CKVWorkCenter& operator=(const CKVWorkCenter& other);

    std::string GetWCName() const { return m_WCName; }
    void GetWCName(char* buffer, int size) const;
    void SetWCName(const char* s) { m_WCName = s ? s : ""; }
    void SetWCName(const std::string& s) { m_WCName = s; }
    int GetWCID() const { return m_WCID; }
    void SetWCID(int v) { m_WCID = v; }

    // Creates a machine with the default calendar (08:00-17:00 every day)
    // and the kind's defaults. 0 when the kind is not one of the ten.
    int AddMachine(KV_MACHINE_TYPE type, int id, const char* name, const char* picturePath, CTime updateTime,
                   int toolInvId);
    // As AddMachine, without the defaults: the caller loads calendar and
    // settings.
    int AddMachineFromDB(KV_MACHINE_TYPE type, int id, const char* name, const char* picturePath,
                         CTime updateTime, int toolInvId);
    // Lists an existing machine in this work centre only.
    int AddTaskMachineForPMA(CKVMachine* machine);
    int AddMachine(KV_MACHINE_TYPE type, const char* name);
    int UpdMachineByListID(int index, KV_MACHINE_TYPE type, const char* name);
    int UpdMachineNameByListID(int index, const char* name);
    // Removes the machine from here and from the machine list and deletes
    // it. 0 (changing nothing) outside the list.
    int RemoveMachineByListID(int index);
    CKVMachine* GetCurrentMachineByListID(int index);
    CKVMachine* FindMachine(const std::string& name);
    CKVMachine* FindMachine(int id);
    int GetMachineCount() const { return static_cast<int>(m_Machines.size()); }
    void Accept(CKVMachineVisitor& visitor);
    MachineList& GetMachineList() { return m_Machines; }

    void MoveToFirstMachine() { m_Cursor = m_Machines.begin(); }
    void MoveToNextMachine();
    CKVMachine* GetCurrentMachine() const;

protected:
    friend class CKVWorkCenterList;
    CKVWorkCenter();
    virtual ~CKVWorkCenter();

private:
    // The object of a kind with constructor defaults only; null for a kind
    // outside 0..9.
    static CKVMachine* CreateMachineOfKind(KV_MACHINE_TYPE type);
    CKVMachine* CreateMachineSub(KV_MACHINE_TYPE type, int id, const char* name, const char* picturePath,
                                 CTime updateTime, int toolInvId);

    std::string m_WCName;
    int m_WCID = 0;
    MachineList m_Machines;
    MachineList::iterator m_Cursor;
};
