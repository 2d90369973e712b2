// The scheduling tool: construction, machine selection and the preferred
// machine check. The scheduling passes and the nest grouping live in
// CKVAlgorithmToolSchedule.cpp and CKVAlgorithmToolNest.cpp.
#include "schedule/shopplanner/CKVAlgorithmTool.h"

#include "schedule/shopcore/CKVMachine.h"
#include "schedule/shopcore/CKVPart.h"
#include "schedule/shopcore/CKVSheetMachines.h"
#include "schedule/shopcore/CKVWorkCenterList.h"
#include "schedule/shopplanner/detail/CKVSelectMacVisitor.h"

CKVAlgorithmTool::~CKVAlgorithmTool() = default;

void CKVAlgorithmTool::Init(CKVNestImp* nest) { m_Nest = nest; }

const std::string& CKVAlgorithmTool::ConvertOpIDToName(int kind) {
    // The names as the messages have always spelled them.
    static const std::string kNames[] = {"Cutting",  "Punch",    "Combo",   "Painting", "Deburring",
                                         "Weldding", "Assembly", "Bending", "HardWare", "Other"};
    static const std::string kNone;
    return kind >= 0 && kind <= 9 ? kNames[kind] : kNone;
}

int CKVAlgorithmTool::SelectMachine(CKVPart& part, KV_MACHINE_TYPE kind, CKVMachine*& machine) {
    shopplanner::detail::CKVSelectMacVisitor visitor(kind, &part);
    CKVWorkCenterList* wcs = CKVWorkCenterList::Instance();
    if (CKVWorkCenter* preferred = wcs->FindWorkCenter(part.GetPreferWCID())) {
        preferred->Accept(visitor);
        if (visitor.GetSelected() != nullptr) {
            machine = visitor.GetSelected();
            return 1;
        }
    }
    wcs->Accept(visitor);
    machine = visitor.GetSelected();
    return machine != nullptr ? 2 : 3;
}

int CKVAlgorithmTool::SelectMachine(CKVPart& part, int step, CKVMachine*& machine) {
    KV_MACHINE_TYPE kind;
    if (!part.QueryOperation(step, kind)) return 4;
    return SelectMachine(part, kind, machine);
}

int CKVAlgorithmTool::SelectMachineForGroupPart(CKVPart& part) {
    CKVMachine* machine = nullptr;
    const int r = SelectMachine(part, 1, machine);
    if (r > 2 || machine == nullptr) return -1;
    part.SetActualMacID(machine->GetMachineID());
    return 0;
}

namespace {
// The material limits of a sheet machine; null for a part machine.
const CKVPunchCuttingComboCommonProperty* SheetLimits(CKVMachine* m) {
    if (auto* c = dynamic_cast<CKVCuttingMachine*>(m)) return &c->m_PunchCuttingCommon;
    if (auto* p = dynamic_cast<CKVPunchMachine*>(m)) return &p->m_PunchCuttingCommon;
    if (auto* b = dynamic_cast<CKVComboMachine*>(m)) return &b->m_PunchCuttingCommon;
    return nullptr;
}
}  // namespace

bool CKVAlgorithmTool::CheckPreferMac(CKVPart& part, const CTime& /*time*/) {
    if (part.GetPreferMacID() == 0) {
        if (SelectMachineForGroupPart(part) != -1) return true;
        part.ResetErrorList();
        part.AddError("User didn't specify prefer machine.");
        part.AddError("No available machine is found.");
        RevertPart(part);
        return false;
    }
    CKVMachine* preferred = part.GetPreferMacPtr();
    if (preferred == nullptr) return true;
    const CKVPunchCuttingComboCommonProperty* limits = SheetLimits(preferred);
    if (limits == nullptr || limits->CanAcceptMatType(part.GetMaterialTypeID())) return true;
    // The preferred machine cannot take the material: a substitute becomes
    // the actual machine, or the part fails.
    if (SelectMachineForGroupPart(part) != -1) return true;
    part.ResetErrorList();
    part.AddError("The material thickness exceed the process range.");
    part.AddError("No available machine is found.");
    RevertPart(part);
    return false;
}
