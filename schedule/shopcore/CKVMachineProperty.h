// The settings objects the machine kinds carry: a part-size speed table, the
// material limits of a sheet machine, and the punching time settings. Each
// map is ordered by key and walked with its own cursor.
#pragma once

#include <map>
#include <utility>

#include "platform/core/CTime.h"

// Process time of a part by its size: (width, height) -> time, ordered by
// width and then height.
class CKVMachinePartSpeedProperty {
public:
    using PartSpeedMap = std::map<std::pair<float, float>, CTimeSpan>;

    CKVMachinePartSpeedProperty() : m_PartSpeedCursor(m_PartSpeed.end()) {}
    CKVMachinePartSpeedProperty(const CKVMachinePartSpeedProperty& o);
    CKVMachinePartSpeedProperty& operator=(const CKVMachinePartSpeedProperty& o);

    int AddOrUpdPartSpeed(CTimeSpan time, float width, float height);
    int GetPartSpeedCount() const { return static_cast<int>(m_PartSpeed.size()); }
    void RemoveAllPartSpeed();
    // The time of the first entry at or above (width, height) in the pair
    // order: a larger width wins even with a smaller height. Zero if none.
    CTimeSpan GetLowerBoundPartSpeed(int width, int height) const;
    void MoveToFirstPartSpeed() { m_PartSpeedCursor = m_PartSpeed.begin(); }
    void MoveToNextPartSpeed();
    PartSpeedMap::iterator GetCurrentPartSpeed() const { return m_PartSpeedCursor; }

private:
    PartSpeedMap m_PartSpeed;
    PartSpeedMap::iterator m_PartSpeedCursor;
};

class CKVCuttingComboCommonProperty : public CKVMachinePartSpeedProperty {
public:
    bool GetUseCommonCut() const { return m_UseCommonCut; }
    void SetUseCommonCut(bool v) { m_UseCommonCut = v; }
    bool GetUseDriverSet() const { return m_UseDriverSet; }
    void SetUseDriverSet(bool v) { m_UseDriverSet = v; }

private:
    bool m_UseCommonCut = false;
    bool m_UseDriverSet = false;
};

// Which materials a sheet machine takes: per material group the greatest
// thickness.
class CKVPunchCuttingComboCommonProperty {
public:
    using MaxThicknessMap = std::map<int, float>;

    CKVPunchCuttingComboCommonProperty() : m_MaxThicknessCursor(m_MaxThickness.end()) {}
    CKVPunchCuttingComboCommonProperty(const CKVPunchCuttingComboCommonProperty& o);
    CKVPunchCuttingComboCommonProperty& operator=(const CKVPunchCuttingComboCommonProperty& o);

    void AddOrUpdMaxThickness(const int& groupId, const float& thickness) { m_MaxThickness[groupId] = thickness; }
    int GetMaxThicknessCount() const { return static_cast<int>(m_MaxThickness.size()); }
    void RemoveAllMaxThickness();
    // The type must exist, its group must have an entry, and its thickness
    // must not exceed that entry.
    bool CanAcceptMatType(int typeId) const;
    void MoveToFirstMaxThickness() { m_MaxThicknessCursor = m_MaxThickness.begin(); }
    void MoveToNextMaxThickness();
    MaxThicknessMap::iterator GetCurrentMaxThickness() const { return m_MaxThicknessCursor; }
    bool GetCanExceedTravel() const { return m_CanExceedTravel; }
    void SetCanExceedTravel(bool v) { m_CanExceedTravel = v; }

private:
    MaxThicknessMap m_MaxThickness;
    MaxThicknessMap::iterator m_MaxThicknessCursor;
    bool m_CanExceedTravel = false;
};

// Punching time settings, stored for the host.
class CKVPunchComboCommonProperty {
public:
    using TimeMap = std::map<float, CTimeSpan>;

    CKVPunchComboCommonProperty() : m_SetupCursor(m_SetupTime.end()), m_RunCursor(m_RunTime.end()) {}
    CKVPunchComboCommonProperty(const CKVPunchComboCommonProperty& o);
    CKVPunchComboCommonProperty& operator=(const CKVPunchComboCommonProperty& o);

    bool GetUseFixedTurret() const { return m_UseFixedTurret; }
    void SetUseFixedTurret(bool v) { m_UseFixedTurret = v; }
    bool GetUseToolChangeTime() const { return m_UseToolChangeTime; }
    void SetUseToolChangeTime(bool v) { m_UseToolChangeTime = v; }
    CTimeSpan GetToolChangeTime() const { return m_ToolChangeTime; }
    void SetToolChangeTime(CTimeSpan v) { m_ToolChangeTime = v; }
    bool GetUseSetupTime() const { return m_UseSetupTime; }
    void SetUseSetupTime(bool v) { m_UseSetupTime = v; }
    bool GetUseRunTime() const { return m_UseRunTime; }
    void SetUseRunTime(bool v) { m_UseRunTime = v; }

    void AddOrUpdSetupTime(const float& key, const CTimeSpan& time) { m_SetupTime[key] = time; }
    int GetSetupTimeCount() const { return static_cast<int>(m_SetupTime.size()); }
    void AddOrUpdRunTime(const float& key, const CTimeSpan& time) { m_RunTime[key] = time; }
    int GetRunTimeCount() const { return static_cast<int>(m_RunTime.size()); }
    void MoveToFirstSetupTime() { m_SetupCursor = m_SetupTime.begin(); }
    void MoveToNextSetupTime();
    TimeMap::iterator GetCurrentSetupTime() const { return m_SetupCursor; }
    void MoveToFirstRunTime() { m_RunCursor = m_RunTime.begin(); }
    void MoveToNextRunTime();
    TimeMap::iterator GetCurrentRunTime() const { return m_RunCursor; }

private:
    bool m_UseFixedTurret = false;
    bool m_UseToolChangeTime = false;
    CTimeSpan m_ToolChangeTime;
    bool m_UseSetupTime = false;
    bool m_UseRunTime = false;
    TimeMap m_SetupTime;
    TimeMap m_RunTime;
    TimeMap::iterator m_SetupCursor;
    TimeMap::iterator m_RunCursor;
};
