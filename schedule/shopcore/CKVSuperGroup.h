// Nest groups. A super group gathers the parts that start with a sheet
// operation on one machine, material type and material file; its initial
// sub group holds the parts still to be grouped, by current-operation due
// date. Nest grouping moves them into timed sub groups, each nested as one
// unit. Groups refer to parts; they never own them.
#pragma once

#include <list>
#include <string>

#include "platform/core/CTime.h"

class CKVPart;
class CKVTask;

class CKVSubGroup {
public:
    using PartList = std::list<CKVPart*>;

    CKVSubGroup() = default;
    explicit CKVSubGroup(const CTime& startTime) : m_StartTime(startTime) {}
    CKVSubGroup(const CKVSubGroup&) = default;
    CKVSubGroup& operator=(const CKVSubGroup&) = default;
    virtual ~CKVSubGroup();

    bool operator==(const CKVSubGroup& o) const { return m_StartTime == o.m_StartTime; }

    CTime GetStartTime() const { return m_StartTime; }
    CKVTask* GetReservedTask() const { return m_ReservedTask; }
    void SetReservedTask(CKVTask* task) { m_ReservedTask = task; }

    // In due-date order, in front of parts with the same date.
    void AddPart(CKVPart* part);
    void AddPart(PartList& parts);
    void DeletePart(CKVPart* part);
    void DeletePart(PartList& parts);
    int GetPartCount() const { return static_cast<int>(m_Parts.size()); }
    PartList GetPartList() const { return m_Parts; }
    PartList::iterator Begin() { return m_Parts.begin(); }
    PartList::iterator End() { return m_Parts.end(); }

private:
    CTime m_StartTime{0};
    CKVTask* m_ReservedTask = nullptr;
    PartList m_Parts;
};

class CKVSuperGroup {
public:
    using SubGroupList = std::list<CKVSubGroup*>;

    CKVSuperGroup() = default;
    CKVSuperGroup(int machineId, int materialTypeId, int materialFileId)
        : m_MachineID(machineId), m_MaterialTypeID(materialTypeId), m_MaterialFileID(materialFileId) {}
    // A copy owns copies of the sub groups: each super group deletes only
    // its own.
    CKVSuperGroup(const CKVSuperGroup& other);
    CKVSuperGroup& operator=(const CKVSuperGroup& other);
    virtual ~CKVSuperGroup();

    bool operator==(const CKVSuperGroup& o) const {
        return m_MachineID == o.m_MachineID && m_MaterialTypeID == o.m_MaterialTypeID &&
               m_MaterialFileID == o.m_MaterialFileID;
    }

    int GetMachineID() const { return m_MachineID; }
    void SetMachineID(int v) { m_MachineID = v; }
    int GetMaterialTypeID() const { return m_MaterialTypeID; }
    void SetMaterialTypeID(int v) { m_MaterialTypeID = v; }
    int GetMaterialFileID() const { return m_MaterialFileID; }
    void SetMaterialFileID(int v) { m_MaterialFileID = v; }
    std::string GetMaterialName() const { return m_MaterialName; }
    void GetMaterialName(char* buffer, int size) const;
    void SetMaterialName(const char* s) { m_MaterialName = s ? s : ""; }
    void SetMaterialName(const std::string& s) { m_MaterialName = s; }

    // Takes ownership of the sub group.
    void AddSubGroup(CKVSubGroup* group);
    // A new sub group of these parts, and a reserved task of `span` from
    // `start` on the super group's machine, which owns the task. When that
    // machine is not in the machine list nothing is reserved.
    CKVSubGroup* AddSubGroup(std::list<CKVPart*>& parts, CTime start, CTimeSpan span);
    void ClearAll();
    SubGroupList::iterator Begin() { return m_SubGroups.begin(); }
    SubGroupList::iterator End() { return m_SubGroups.end(); }
    CKVSubGroup* GetInitSubGroup() { return &m_InitSubGroup; }

private:
    void CopySubGroupsFrom(const CKVSuperGroup& other);

    int m_MachineID = 0;
    int m_MaterialTypeID = 0;
    int m_MaterialFileID = 0;
    SubGroupList m_SubGroups;
    CKVSubGroup m_InitSubGroup;
    std::string m_MaterialName;
};
