// The visitor base: every visit does nothing.
#include "schedule/shopcore/CKVMachineVisitor.h"

// A derived visitor overrides just the machine kinds it handles, and the rest fall through to
// these empty bodies, which never touch the pointer they get. The protected constructor means the
// base exists only as part of a derived visitor.
CKVMachineVisitor::~CKVMachineVisitor() = default;
void CKVMachineVisitor::VisitPunchMachine(CKVPunchMachine*) {}
void CKVMachineVisitor::VisitCuttingMachine(CKVCuttingMachine*) {}
void CKVMachineVisitor::VisitComboMachine(CKVComboMachine*) {}
void CKVMachineVisitor::VisitBendingMachine(CKVBendingMachine*) {}
void CKVMachineVisitor::VisitWeldingMachine(CKVWeldingMachine*) {}
void CKVMachineVisitor::VisitAssemblyMachine(CKVAssemblyMachine*) {}
void CKVMachineVisitor::VisitDeburringMachine(CKVDeburringMachine*) {}
void CKVMachineVisitor::VisitPaintingMachine(CKVPaintingMachine*) {}
void CKVMachineVisitor::VisitHardwareMachine(CKVHardwareMachine*) {}
void CKVMachineVisitor::VisitOtherMachine(CKVOtherMachine*) {}
