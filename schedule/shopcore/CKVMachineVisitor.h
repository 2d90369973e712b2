// The visitor over the ten machine kinds. A machine's Accept calls the visit
// operation of its own kind; a work centre passes the visitor to each of its
// machines, the work centre list to each work centre. The scheduling
// library derives its machine selection from it; the base does nothing.
#pragma once

class CKVPunchMachine;
class CKVCuttingMachine;
class CKVComboMachine;
class CKVBendingMachine;
class CKVWeldingMachine;
class CKVAssemblyMachine;
class CKVDeburringMachine;
class CKVPaintingMachine;
class CKVHardwareMachine;
class CKVOtherMachine;

class CKVMachineVisitor {
public:
    CKVMachineVisitor(const CKVMachineVisitor&) = default;
    CKVMachineVisitor& operator=(const CKVMachineVisitor&) = default;
    virtual ~CKVMachineVisitor();

    virtual void VisitPunchMachine(CKVPunchMachine* machine);
    virtual void VisitCuttingMachine(CKVCuttingMachine* machine);
    virtual void VisitComboMachine(CKVComboMachine* machine);
    virtual void VisitBendingMachine(CKVBendingMachine* machine);
    virtual void VisitWeldingMachine(CKVWeldingMachine* machine);
    virtual void VisitAssemblyMachine(CKVAssemblyMachine* machine);
    virtual void VisitDeburringMachine(CKVDeburringMachine* machine);
    virtual void VisitPaintingMachine(CKVPaintingMachine* machine);
    virtual void VisitHardwareMachine(CKVHardwareMachine* machine);
    virtual void VisitOtherMachine(CKVOtherMachine* machine);

protected:
    CKVMachineVisitor() = default;
};
