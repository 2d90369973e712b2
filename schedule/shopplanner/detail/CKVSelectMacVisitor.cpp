// Machine selection by kind, capability and booked time.
#include "schedule/shopplanner/detail/CKVSelectMacVisitor.h"

#include "schedule/shopcore/CKVBendingMachine.h"
#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVPartMachines.h"
#include "schedule/shopcore/CKVSheetMachines.h"

namespace shopplanner::detail {

// Keeps the best machine seen so far while a caller walks the machines. The machine's class
// decides which Visit method runs, and that method passes it to the sheet check or the part check;
// both compare the machine's type id with the wanted kind, and what passes goes to Offer. The
// result stays null when no visited machine qualifies.
void CKVSelectMacVisitor::Offer(CKVMachine* machine) {
    // Strictly less: on equal booked time the machine visited first stays.
    const CTimeSpan used = machine->CalcUsedTimeSpanFromNow();
    // The null test lets the first candidate in whatever its booked time, as m_SelectedUsed means
    // nothing until then. With 3, 2 and 2 hours booked, the second machine is kept.
    if (m_Selected == nullptr || used < m_SelectedUsed) {
        m_Selected = machine;
        m_SelectedUsed = used;
    }
}

void CKVSelectMacVisitor::VisitSheetMachine(CKVMachine* machine, bool acceptsMaterial) {
    if (machine->GetMachineTypeID() != m_Kind || !acceptsMaterial) return;
    Offer(machine);
}

void CKVSelectMacVisitor::VisitPartMachine(CKVMachine* machine) {
    // Tested first, so no process time is calculated for machines of another kind.
    if (machine->GetMachineTypeID() != m_Kind) return;
    // A zero process time means the machine cannot make the part.
    if (machine->CalcProcessTime(*m_Part) == CTimeSpan(0)) return;
    Offer(machine);
}

void CKVSelectMacVisitor::VisitPunchMachine(CKVPunchMachine* m) {
    // The kind is tested here as well because arguments are evaluated before the call: the
    // material is looked up only for machines of the wanted kind.
    VisitSheetMachine(m, m->GetMachineTypeID() == m_Kind &&
                             m->m_PunchCuttingCommon.CanAcceptMatType(m_Part->GetMaterialTypeID()));
}

void CKVSelectMacVisitor::VisitCuttingMachine(CKVCuttingMachine* m) {
    VisitSheetMachine(m, m->GetMachineTypeID() == m_Kind &&
                             m->m_PunchCuttingCommon.CanAcceptMatType(m_Part->GetMaterialTypeID()));
}

void CKVSelectMacVisitor::VisitComboMachine(CKVComboMachine* m) {
    VisitSheetMachine(m, m->GetMachineTypeID() == m_Kind &&
                             m->m_PunchCuttingCommon.CanAcceptMatType(m_Part->GetMaterialTypeID()));
}

void CKVSelectMacVisitor::VisitBendingMachine(CKVBendingMachine* m) { VisitPartMachine(m); }
void CKVSelectMacVisitor::VisitWeldingMachine(CKVWeldingMachine* m) { VisitPartMachine(m); }
void CKVSelectMacVisitor::VisitAssemblyMachine(CKVAssemblyMachine* m) { VisitPartMachine(m); }
void CKVSelectMacVisitor::VisitDeburringMachine(CKVDeburringMachine* m) { VisitPartMachine(m); }
void CKVSelectMacVisitor::VisitPaintingMachine(CKVPaintingMachine* m) { VisitPartMachine(m); }
void CKVSelectMacVisitor::VisitHardwareMachine(CKVHardwareMachine* m) { VisitPartMachine(m); }
void CKVSelectMacVisitor::VisitOtherMachine(CKVOtherMachine* m) { VisitPartMachine(m); }

}  // namespace shopplanner::detail
