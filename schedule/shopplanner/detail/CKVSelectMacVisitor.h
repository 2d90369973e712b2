// The machine-selecting visitor: among the visited machines of the wanted
// kind that can make the part, it keeps the one with the least booked time
// from now on (the first visited on a tie).
#pragma once

#include "platform/core/CTime.h"
#include "schedule/shopcore/CKVMachineVisitor.h"
#include "schedule/shopcore/KVTypes.h"

class CKVMachine;
class CKVPart;

namespace shopplanner::detail {

class CKVSelectMacVisitor : public CKVMachineVisitor {
public:
    CKVSelectMacVisitor(KV_MACHINE_TYPE kind, CKVPart* part) : m_Kind(kind), m_Part(part) {}

    void VisitPunchMachine(CKVPunchMachine* machine) override;
    void VisitCuttingMachine(CKVCuttingMachine* machine) override;
    void VisitComboMachine(CKVComboMachine* machine) override;
    void VisitBendingMachine(CKVBendingMachine* machine) override;
    void VisitWeldingMachine(CKVWeldingMachine* machine) override;
    void VisitAssemblyMachine(CKVAssemblyMachine* machine) override;
    void VisitDeburringMachine(CKVDeburringMachine* machine) override;
    void VisitPaintingMachine(CKVPaintingMachine* machine) override;
    void VisitHardwareMachine(CKVHardwareMachine* machine) override;
    void VisitOtherMachine(CKVOtherMachine* machine) override;

    CKVMachine* GetSelected() const { return m_Selected; }

private:
    void VisitSheetMachine(CKVMachine* machine, bool acceptsMaterial);
    void VisitPartMachine(CKVMachine* machine);
    void Offer(CKVMachine* machine);

    KV_MACHINE_TYPE m_Kind;
    CKVPart* m_Part;
    CKVMachine* m_Selected = nullptr;
    CTimeSpan m_SelectedUsed;
};

}  // namespace shopplanner::detail
