// The three sheet machines: cutting, punching and the punch-and-cut
// combination. They run nested sheets; their property objects say which
// materials they take. Their process time is not computed here (zero).
#pragma once

#include "schedule/shopcore/CKVMachine.h"
#include "schedule/shopcore/CKVMachineProperty.h"

// Declares three machine types that differ in which property objects they carry. All hold the
// common punch and cutting property; the cutting machine adds the cutting one, the punch machine
// the punch one, and the combination both. They override the sheet form of CalcProcessTime and
// leave the part form to the base class.
class CKVWorkCenter;
class CKVWorkCenterList;

class CKVCuttingMachine : public CKVMachine {
public:
    CKVCuttingMachine(const CKVCuttingMachine&) = default;
    // Written by hand, so a property member added to the class must also be added there, while the
    // defaulted copy constructor picks it up by itself.
    CKVCuttingMachine& operator=(const CKVCuttingMachine& o);

    // The using declaration below keeps the base's other overloads visible; for the same signature
    // this override takes precedence.
    CTimeSpan CalcProcessTime(CKVSheet& sheet) override;
    using CKVMachine::CalcProcessTime;
    void Accept(CKVMachineVisitor& visitor) override;

    CKVPunchCuttingComboCommonProperty m_PunchCuttingCommon;
    CKVCuttingComboCommonProperty m_CuttingCommon;

protected:
    // Gives both classes access to the protected default constructor and destructor, which other
    // code cannot call.
    friend class CKVWorkCenter;
    friend class CKVWorkCenterList;
    CKVCuttingMachine() = default;
    ~CKVCuttingMachine() override;
};

class CKVPunchMachine : public CKVMachine {
public:
    CKVPunchMachine(const CKVPunchMachine&) = default;
    CKVPunchMachine& operator=(const CKVPunchMachine& o);

    CTimeSpan CalcProcessTime(CKVSheet& sheet) override;
    using CKVMachine::CalcProcessTime;
    void Accept(CKVMachineVisitor& visitor) override;

    CKVPunchCuttingComboCommonProperty m_PunchCuttingCommon;
    CKVPunchComboCommonProperty m_PunchCommon;

protected:
    friend class CKVWorkCenter;
    friend class CKVWorkCenterList;
    CKVPunchMachine() = default;
    ~CKVPunchMachine() override;
};

class CKVComboMachine : public CKVMachine {
public:
    CKVComboMachine(const CKVComboMachine&) = default;
    CKVComboMachine& operator=(const CKVComboMachine& o);

    CTimeSpan CalcProcessTime(CKVSheet& sheet) override;
    using CKVMachine::CalcProcessTime;
    void Accept(CKVMachineVisitor& visitor) override;

    // These are separate members, not a shared base, so code handling all three machine types
    // reaches them through the concrete type, for instance in a visitor.
    CKVPunchCuttingComboCommonProperty m_PunchCuttingCommon;
    CKVPunchComboCommonProperty m_PunchCommon;
    CKVCuttingComboCommonProperty m_CuttingCommon;

protected:
    friend class CKVWorkCenter;
    friend class CKVWorkCenterList;
    CKVComboMachine() = default;
    ~CKVComboMachine() override;
};
