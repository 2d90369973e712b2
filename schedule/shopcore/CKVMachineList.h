// The process-wide list of every machine created through a work centre; it
// owns the machines, finds them by id and hands tasks to them.
#pragma once

#include <list>

#include "schedule/shopcore/CKVMachine.h"

class CKVMachineVisitor;

class CKVMachineList {
public:
    using MachineList = std::list<CKVMachine*>;

    static CKVMachineList* Instance();
    static void Release();

    virtual ~CKVMachineList();
    // A copy refers to the same machines and owns none of them.
    CKVMachineList(const CKVMachineList& other);
    CKVMachineList& operator=(const CKVMachineList& other);

    void InitMachineList() {}
    void AddMachine(CKVMachine* machine) { m_Machines.push_back(machine); }
    // Removes every occurrence; does not delete.
    void RemvoeMachine(CKVMachine* machine) { m_Machines.remove(machine); }
    // Deletes every machine, front first.
    void ClearAll();
    MachineList::iterator FindMachine(int id);
    // The machine of the task's machine id takes the task; when there is no
    // such machine nothing is added and an iterator of an empty list is
    // returned.
    CKVMachine::TaskList::iterator AddTask(CKVTask* task);
    void ClearTask();
    void ClearReservedTask();
    void Accept(CKVMachineVisitor& visitor);
    int Size() const { return static_cast<int>(m_Machines.size()); }
    bool Empty() const { return m_Machines.empty(); }
    MachineList::iterator Begin() { return m_Machines.begin(); }
    MachineList::iterator End() { return m_Machines.end(); }
    MachineList& GetMachineList() { return m_Machines; }

private:
    CKVMachineList() = default;

    MachineList m_Machines;
    bool m_Owning = true;
};
