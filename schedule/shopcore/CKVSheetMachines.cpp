// Cutting, punching and combination machines.
#include "schedule/shopcore/CKVSheetMachines.h"

#include "schedule/shopcore/CKVMachineVisitor.h"

// Implements copying, process time and visitor dispatch for the three sheet machines. Each
// assignment copies the base part and then the property objects that its class holds, and Accept
// calls the visitor method for its own type.
CKVCuttingMachine::~CKVCuttingMachine() = default;
CKVPunchMachine::~CKVPunchMachine() = default;
CKVComboMachine::~CKVComboMachine() = default;

CKVCuttingMachine& CKVCuttingMachine::operator=(const CKVCuttingMachine& o) {
    // The base assignment has to be called explicitly, because a hand-written operator= does not
    // copy the base part by itself.
    CKVMachine::operator=(o);
    m_PunchCuttingCommon = o.m_PunchCuttingCommon;
    m_CuttingCommon = o.m_CuttingCommon;
    return *this;
}

CKVPunchMachine& CKVPunchMachine::operator=(const CKVPunchMachine& o) {
    CKVMachine::operator=(o);
    m_PunchCuttingCommon = o.m_PunchCuttingCommon;
    m_PunchCommon = o.m_PunchCommon;
    return *this;
}

CKVComboMachine& CKVComboMachine::operator=(const CKVComboMachine& o) {
    CKVMachine::operator=(o);
    m_PunchCuttingCommon = o.m_PunchCuttingCommon;
    m_PunchCommon = o.m_PunchCommon;
    m_CuttingCommon = o.m_CuttingCommon;
    return *this;
}

// The sheet is not read, so the result is zero for every sheet.
CTimeSpan CKVCuttingMachine::CalcProcessTime(CKVSheet&) { return CTimeSpan(0); }
CTimeSpan CKVPunchMachine::CalcProcessTime(CKVSheet&) { return CTimeSpan(0); }
CTimeSpan CKVComboMachine::CalcProcessTime(CKVSheet&) { return CTimeSpan(0); }

// Each class needs its own Accept, since that is what selects the matching visitor method.
void CKVCuttingMachine::Accept(CKVMachineVisitor& v) { v.VisitCuttingMachine(this); }
void CKVPunchMachine::Accept(CKVMachineVisitor& v) { v.VisitPunchMachine(this); }
void CKVComboMachine::Accept(CKVMachineVisitor& v) { v.VisitComboMachine(this); }
