// Bending process times from the host's bend tool and the machine's rules.
#include "schedule/shopcore/CKVBendingMachine.h"

#include <cstdint>
#include <string>

#include "platform/core/Paths.h"
#include "schedule/shopcore/CKVMachineVisitor.h"
#include "schedule/shopcore/CKVPart.h"

CKVBendingMachineTool::~CKVBendingMachineTool() = default;

CKVBendingMachine::~CKVBendingMachine() = default;

CKVBendingMachine& CKVBendingMachine::operator=(const CKVBendingMachine& o) {
    CKVMachine::operator=(o);
    m_BendRules = o.m_BendRules;
    m_PunchCuttingCommon = o.m_PunchCuttingCommon;
    m_BendValue = o.m_BendValue;
    m_BendTool = o.m_BendTool;
    return *this;
}

void CKVBendingMachine::Accept(CKVMachineVisitor& v) { v.VisitBendingMachine(this); }

CString CKVBendingMachine::GetCurAppDir() {
    // The whole path, however long: the folder is never cut short.
    const std::string exe = plat::ExecutablePath().string();
    const std::size_t cut = exe.find_last_of("/\\");
    if (cut == std::string::npos) return CString();
    return CString(exe.substr(0, cut));
}

CTimeSpan CKVBendingMachine::CalcProcessTime(CKVPart& part) {
    // A part not yet scheduled is read from where the host keeps it; a
    // scheduled one from the server's part store beside the program.
    std::string path;
    if (part.GetState() == KV_PART_NEW || part.GetState() == KV_PART_WAITING) {
        path = part.GetFullPathNameA();
    } else {
        path = GetCurAppDir().str() + "\\" + "Kalvero\\Client\\Server Parts" + "\\" +
               std::to_string(part.GetPartID()) + ".prt";
    }
    std::list<PartBend> bends;
    if (m_BendTool != nullptr) m_BendTool->GetPartBends(path.c_str(), bends);
    std::int64_t total = 0;
    for (const PartBend& bend : bends) {
        // Every rule whose range holds the measure adds: rules may overlap.
        for (const BendTimeRule& rule : m_BendRules) {
            if (rule.MeasureFrom <= bend.BendMeasure && bend.BendMeasure <= rule.MeasureTo) {
                total += rule.BaseTime;
                total += bend.BendAngle <= 90.0f ? rule.TimeUpTo90 : rule.TimeOver90;
            }
        }
    }
    return CTimeSpan(total);
}
