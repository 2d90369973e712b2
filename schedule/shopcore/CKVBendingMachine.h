// The bending machine: its process time for a part is the sum, over the
// part's bends, of the times of every bend rule whose measure range holds
// the bend. The bends come from the host's bend tool, which reads the part
// file.
#pragma once

#include <list>

#include "platform/core/CString.h"
#include "schedule/shopcore/CKVMachine.h"
#include "schedule/shopcore/CKVMachineProperty.h"

class CKVWorkCenter;
class CKVWorkCenterList;

// One rule; times in seconds. The measure range is inclusive at both ends.
struct BendTimeRule {
    float MeasureFrom = 0;
    float MeasureTo = 0;
    int BaseTime = 0;
    int TimeUpTo90 = 0;
    int TimeOver90 = 0;
};

// One bend of a part as the bend tool reports it.
struct PartBend {
    float BendMeasure = 0;
    float BendAngle = 0;
};

// Supplied by the host: reads a part file's bends.
class CKVBendingMachineTool {
public:
    virtual ~CKVBendingMachineTool();
    // Appends the bends of the part file at `path` to `bends`.
    virtual void GetPartBends(const char* path, std::list<PartBend>& bends) = 0;
};

class CKVBendingMachine : public CKVMachine {
public:
    CKVBendingMachine(const CKVBendingMachine&) = default;
    CKVBendingMachine& operator=(const CKVBendingMachine& o);

    using CKVMachine::CalcProcessTime;
    CTimeSpan CalcProcessTime(CKVPart& part) override;
    void Accept(CKVMachineVisitor& visitor) override;

    // Not owned: the host keeps the tool alive while the machine computes.
    void SetKVBendTool(CKVBendingMachineTool* tool) { m_BendTool = tool; }
    // The folder of the running program, without the trailing separator.
    static CString GetCurAppDir();

    std::list<BendTimeRule> m_BendRules;
    CKVPunchCuttingComboCommonProperty m_PunchCuttingCommon;
    float m_BendValue = 0;  // stored for the host only
    CKVBendingMachineTool* m_BendTool = nullptr;

protected:
    friend class CKVWorkCenter;
    friend class CKVWorkCenterList;
    CKVBendingMachine() = default;
    ~CKVBendingMachine() override;
};
