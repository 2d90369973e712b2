// Machine settings objects.
#include "schedule/shopcore/CKVMachineProperty.h"

#include "schedule/shopcore/CKVMaterialGroupList.h"

// Copies start with their own maps and their cursors at the end: a cursor
// must never refer into another object's map.

CKVMachinePartSpeedProperty::CKVMachinePartSpeedProperty(const CKVMachinePartSpeedProperty& o)
    : m_PartSpeed(o.m_PartSpeed), m_PartSpeedCursor(m_PartSpeed.end()) {}

CKVMachinePartSpeedProperty& CKVMachinePartSpeedProperty::operator=(const CKVMachinePartSpeedProperty& o) {
    // Without this check a self-assignment would move the cursor to the end and lose its place.
    if (this != &o) {
        m_PartSpeed = o.m_PartSpeed;
        // Assigning the map may destroy the entry the old cursor pointed to, so the cursor is set
        // afresh afterwards.
        m_PartSpeedCursor = m_PartSpeed.end();
    }
    return *this;
}

// An existing entry with exactly the same width and height is overwritten; the result is 1 either
// way. Adding to a map leaves the cursor valid.
int CKVMachinePartSpeedProperty::AddOrUpdPartSpeed(CTimeSpan time, float width, float height) {
    m_PartSpeed[{width, height}] = time;
    return 1;
}

void CKVMachinePartSpeedProperty::RemoveAllPartSpeed() {
    m_PartSpeed.clear();
    m_PartSpeedCursor = m_PartSpeed.end();
}

CTimeSpan CKVMachinePartSpeedProperty::GetLowerBoundPartSpeed(int width, int height) const {
    // With entries (100, 50) and (200, 10), a query for (100, 60) passes the first, whose height
    // is too small, and returns the time of (200, 10). A query for (201, 5) finds nothing and
    // returns zero.
    auto it = m_PartSpeed.lower_bound({static_cast<float>(width), static_cast<float>(height)});
    return it == m_PartSpeed.end() ? CTimeSpan(0) : it->second;
}

void CKVMachinePartSpeedProperty::MoveToNextPartSpeed() {
    // Stepping past the end is undefined for a map iterator, so the cursor stays there.
    if (m_PartSpeedCursor != m_PartSpeed.end()) ++m_PartSpeedCursor;
}

CKVPunchCuttingComboCommonProperty::CKVPunchCuttingComboCommonProperty(const CKVPunchCuttingComboCommonProperty& o)
    : m_MaxThickness(o.m_MaxThickness), m_MaxThicknessCursor(m_MaxThickness.end()),
      m_CanExceedTravel(o.m_CanExceedTravel) {}

CKVPunchCuttingComboCommonProperty& CKVPunchCuttingComboCommonProperty::operator=(
    const CKVPunchCuttingComboCommonProperty& o) {
    if (this != &o) {
        m_MaxThickness = o.m_MaxThickness;
        m_MaxThicknessCursor = m_MaxThickness.end();
        m_CanExceedTravel = o.m_CanExceedTravel;
    }
    return *this;
}

void CKVPunchCuttingComboCommonProperty::RemoveAllMaxThickness() {
    m_MaxThickness.clear();
    // Clearing invalidates iterators to the entries, so the cursor must be reset.
    m_MaxThicknessCursor = m_MaxThickness.end();
}

// Looks up the type, then the limit of its group. A group without an entry is refused, not treated
// as unlimited.
bool CKVPunchCuttingComboCommonProperty::CanAcceptMatType(int typeId) const {
    const CKVMaterialType* type = CKVMaterialGroupList::Instance()->FindType(typeId);
    if (type == nullptr) return false;
    auto it = m_MaxThickness.find(type->GetGroupID());
    if (it == m_MaxThickness.end()) return false;
    // The limit is inclusive: with an entry of 2.0, a thickness of 2.0 is accepted and 2.5 is
    // refused.
    return type->GetThickness() <= it->second;
}

void CKVPunchCuttingComboCommonProperty::MoveToNextMaxThickness() {
    // The class offers no end iterator to compare with, so a walk is bounded by
    // GetMaxThicknessCount().
    if (m_MaxThicknessCursor != m_MaxThickness.end()) ++m_MaxThicknessCursor;
}

// Members are initialised in declaration order; both maps are declared before the cursors, so
// end() is called on maps already built.
CKVPunchComboCommonProperty::CKVPunchComboCommonProperty(const CKVPunchComboCommonProperty& o)
    : m_UseFixedTurret(o.m_UseFixedTurret),
      m_UseToolChangeTime(o.m_UseToolChangeTime),
      m_ToolChangeTime(o.m_ToolChangeTime),
      m_UseSetupTime(o.m_UseSetupTime),
      m_UseRunTime(o.m_UseRunTime),
      m_SetupTime(o.m_SetupTime),
      m_RunTime(o.m_RunTime),
      m_SetupCursor(m_SetupTime.end()),
      m_RunCursor(m_RunTime.end()) {}

CKVPunchComboCommonProperty& CKVPunchComboCommonProperty::operator=(const CKVPunchComboCommonProperty& o) {
    if (this != &o) {
        m_UseFixedTurret = o.m_UseFixedTurret;
        m_UseToolChangeTime = o.m_UseToolChangeTime;
        m_ToolChangeTime = o.m_ToolChangeTime;
        m_UseSetupTime = o.m_UseSetupTime;
        m_UseRunTime = o.m_UseRunTime;
        m_SetupTime = o.m_SetupTime;
        m_RunTime = o.m_RunTime;
        // Both cursors are reset only after their maps have been replaced.
        m_SetupCursor = m_SetupTime.end();
        m_RunCursor = m_RunTime.end();
    }
    return *this;
}

// The setup and run cursors move independently, so both tables can be walked at once.
void CKVPunchComboCommonProperty::MoveToNextSetupTime() {
    if (m_SetupCursor != m_SetupTime.end()) ++m_SetupCursor;
}

void CKVPunchComboCommonProperty::MoveToNextRunTime() {
    if (m_RunCursor != m_RunTime.end()) ++m_RunCursor;
}
