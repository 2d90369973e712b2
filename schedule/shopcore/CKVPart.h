// One order line to be made: a part file in a quantity, due at a date, made
// through numbered operation steps that each name a machine kind. The part
// refers to the tasks of its own steps and the sheets it is nested on; it
// owns neither.
#pragma once

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/CTime.h"
#include "schedule/shopcore/CKVTask.h"
#include "schedule/shopcore/KVTypes.h"

class CKVMachine;

class CKVPart {
public:
    using TaskList = std::list<CKVTask*>;
    using SheetIDVec = std::vector<std::pair<int, int>>;

    CKVPart();
    virtual ~CKVPart();
    CKVPart(const CKVPart& other);
    // Keeps the target's picture path and time, specified angle, rotate flag
    // and cursors.
    void operator=(const CKVPart& other);

    bool operator==(const CKVPart& o) const { return m_PartID == o.m_PartID; }
    bool operator==(int partId) const { return m_PartID == partId; }
    bool operator<(const CKVPart& o) const { return m_PartID < o.m_PartID; }
    CTime GetSortTime() const { return m_CurOpDueDate; }

    int GetPartID() const { return m_PartID; }
    void SetPartID(int v) { m_PartID = v; }
    int GetMaterialGroupID() const { return m_MaterialGroupID; }
    void SetMaterialGroupID(int v) { m_MaterialGroupID = v; }
    int GetMaterialTypeID() const { return m_MaterialTypeID; }
    void SetMaterialTypeID(int v) { m_MaterialTypeID = v; }
    int GetMaterialFileID() const { return m_MaterialFileID; }
    void SetMaterialFileID(int v) { m_MaterialFileID = v; }
    int GetPreferWCID() const { return m_PreferWCID; }
    void SetPreferWCID(int v) { m_PreferWCID = v; }
    int GetPreferMacID() const { return m_PreferMacID; }
    // Sets the preferred and the actual machine alike.
    void SetPreferMacID(int v) { m_PreferMacID = v; m_ActualMacID = v; }
    int GetActualMacID() const { return m_ActualMacID; }
    void SetActualMacID(int v) { m_ActualMacID = v; }
    int GetQuantity() const { return m_Quantity; }
    void SetQuantity(int v) { m_Quantity = v; }
    int GetDoneQty() const { return m_DoneQty; }
    void SetDoneQty(int v) { m_DoneQty = v; }
    // False, changing nothing, when the done quantity would exceed the quantity.
    bool AddDoneQty(int n);
    CTime GetDueDate() const { return m_DueDate; }
    void SetDueDate(const CTime& t) { m_DueDate = t; }
    CTime GetUpdateTime() const { return m_UpdateTime; }
    void SetUpdateTime(const CTime& t) { m_UpdateTime = t; }
    KV_PART_STATE GetState() const { return m_State; }
    void SetState(KV_PART_STATE s) { m_State = s; }
    KV_CHECKTOOL_STATE GetCheckToolState() const { return m_CheckToolState; }
    void SetCheckToolState(KV_CHECKTOOL_STATE s) { m_CheckToolState = s; }
    int GetDefaultMatSizeID() const { return m_DefaultMatSizeID; }
    void SetDefaultMatSizeID(int v) { m_DefaultMatSizeID = v; }
    int GetGrainDirection() const { return m_GrainDirection; }
    void SetGrainDirection(int v) { m_GrainDirection = v; }
    float GetDefaultPosition() const { return m_DefaultPosition; }
    void SetDefaultPosition(float v) { m_DefaultPosition = v; }
    float GetGridSpacHor() const { return m_GridSpacHor; }
    void SetGridSpacHor(float v) { m_GridSpacHor = v; }
    float GetGridSpacVert() const { return m_GridSpacVert; }
    void SetGridSpacVert(float v) { m_GridSpacVert = v; }
    float GetGridLeftEdge() const { return m_GridLeftEdge; }
    void SetGridLeftEdge(float v) { m_GridLeftEdge = v; }
    float GetGridRightEdge() const { return m_GridRightEdge; }
    void SetGridRightEdge(float v) { m_GridRightEdge = v; }
    float GetGridTopEdge() const { return m_GridTopEdge; }
    void SetGridTopEdge(float v) { m_GridTopEdge = v; }
    float GetGridBottomEdge() const { return m_GridBottomEdge; }
    void SetGridBottomEdge(float v) { m_GridBottomEdge = v; }

    std::string GetFileName() const { return m_FileName; }
    void GetFileName(char* buffer, int size) const;
    void SetFileName(const char* s) { m_FileName = s ? s : ""; }
    void SetFileName(const std::string& s) { m_FileName = s; }
    std::string GetFullPathNameA() const { return m_FullPathName; }
    void GetFullPathNameA(char* buffer, int size) const;
    void SetFullPathName(const char* s) { m_FullPathName = s ? s : ""; }
    void SetFullPathName(const std::string& s) { m_FullPathName = s; }
    std::string GetPartAlias() const { return m_PartAlias; }
    void GetPartAlias(char* buffer, int size) const;
    void SetPartAlias(const char* s) { m_PartAlias = s ? s : ""; }
    void SetPartAlias(const std::string& s) { m_PartAlias = s; }

    int GetCurOpMachineID() const { return m_CurOpMachineID; }
    void SetCurOpMachineID(int v) { m_CurOpMachineID = v; }
    CTime GetCurOpDueDate() const { return m_CurOpDueDate; }
    void SetCurOpDueDate(const CTime& t) { m_CurOpDueDate = t; }
    int GetHoleQty() const { return m_HoleQty; }
    void SetHoleQty(int v) { m_HoleQty = v; }
    float GetWidth() const { return m_Width; }
    void SetWidth(float v) { m_Width = v; }
    float GetHeight() const { return m_Height; }
    void SetHeight(float v) { m_Height = v; }
    float GetPerimeter() const { return m_Perimeter; }
    void SetPerimeter(float v) { m_Perimeter = v; }
    float GetWeldingLineLength() const { return m_WeldingLineLength; }
    void SetWeldingLineLength(float v) { m_WeldingLineLength = v; }
    // The run time of one piece on the part's sheet operation.
    CTimeSpan GetRunTime() const { return m_RunTime; }
    void SetRunTime(const CTimeSpan& s) { m_RunTime = s; }
    CTime GetPicUpdateTime() const { return m_PicUpdateTime; }
    void SetPartPicUpdateTime(const CTime& t) { m_PicUpdateTime = t; }
    std::string GetPartPicturePath() const { return m_PicturePath; }
    void SetPartPicturePath(const std::string& s) { m_PicturePath = s; }
    float GetSpecifiedAngle() const { return m_SpecifiedAngle; }
    void SetSpecifiedAngle(float v) { m_SpecifiedAngle = v; }
    int GetAllowPartRotate() const { return m_AllowPartRotate; }
    void SetAllowPartRotate(int v) { m_AllowPartRotate = v; }

    // Operation steps, numbered from 1.
    bool AddOperation(int step, KV_MACHINE_TYPE kind);
    bool SetOperation(int step, KV_MACHINE_TYPE kind);
    bool QueryOperation(int step, KV_MACHINE_TYPE& kind) const;
    bool RemoveOperation(int step);
    void SetOperationList(const std::list<int>& kinds);
    int GetOperationCount() const { return static_cast<int>(m_Operations.size()); }
    // The kinds of steps 1..count; rebuilds them from the machines for a
    // scheduled part that has none.
    void GetOperationList(std::list<int>& kinds);
    // Step 1 exists and is a sheet operation (cutting, punch or combo).
    bool HaveSheetTask() const;

    // Tasks of the part's own steps, ordered by step then sub id.
    TaskList::iterator AddTask(const CKVTask* task);
    TaskList::iterator AddTaskBaseOnTime(CKVTask* task);
    void RemoveTask(CKVTask* task);
    void ClearTaskList() { m_Tasks.clear(); m_TaskCursor = m_Tasks.end(); }
    TaskList::iterator FindTask(int subId, int step);
    TaskList::reverse_iterator RFindTask(int subId, int step, int machineId);
    TaskList::iterator TaskListBegin() { return m_Tasks.begin(); }
    TaskList::iterator TaskListEnd() { return m_Tasks.end(); }
    TaskList::reverse_iterator TaskListRBegin() { return m_Tasks.rbegin(); }
    TaskList::reverse_iterator TaskListREnd() { return m_Tasks.rend(); }
    TaskList& GetTaskList() { return m_Tasks; }
    int GetTaskCount() const { return static_cast<int>(m_Tasks.size()); }
    void MoveToFirstTask() { m_TaskCursor = m_Tasks.begin(); }
    void MoveToNextTask();
    CKVTask* GetCurrentTask() const;

    // Sheets the part is nested on, with an integer stored beside each id.
    bool AddSheetID(int sheetId, int n);
    bool DeleteSheetID(int sheetId);
    int GetSheetIDCount() const { return static_cast<int>(m_SheetIDs.size()); }
    SheetIDVec& GetSheetIDVec() { return m_SheetIDs; }
    void MoveToFirstSheetID() { m_SheetIDCursor = 0; }
    void MoveToNextSheetID();
    std::pair<int, int> GetCurrentSheetID() const;

    void AddError(const std::string& text) { m_Errors.push_back(text); }
    void ResetErrorList() { m_Errors.clear(); }
    std::list<std::string> GetErrorList() const { return m_Errors; }
    void SetErrorList(std::list<std::string> errors) { m_Errors = std::move(errors); }

    // (quantity - done quantity) x run time, in seconds (64-bit).
    CTimeSpan CalcTotalRunTime() const;
    bool CalcWholeCostTime(CTimeSpan& span) const;
    bool CalcWholeDelayTime(CTimeSpan& span) const;

    // The part's whole chain: the tasks of the sheets it is nested on (by
    // start time), then its own tasks.
    void GetAllSheetTask(std::list<CKVTask*>& out);
    void GetAllSheetAndPartTask(std::list<CKVTask*>& out);
    CKVTask* GetFirstTask_IN_AllSheetAndPartTask();
    CKVTask* GetLastTask_IN_AllSheetAndPartTask();
    CKVMachine* GetPreferMacPtr() const;

private:
    void CopyFields(const CKVPart& o);

    int m_PartID = 0;
    int m_MaterialGroupID = 0;
    int m_MaterialTypeID = 0;
    int m_MaterialFileID = 0;
    int m_PreferWCID = 0;
    int m_PreferMacID = 0;
    int m_ActualMacID = 0;
    int m_Quantity = 0;
    int m_DoneQty = 0;
    CTime m_DueDate;
    CTime m_UpdateTime;
    TaskList m_Tasks;
    SheetIDVec m_SheetIDs;
    std::map<int, KV_MACHINE_TYPE> m_Operations;
    KV_PART_STATE m_State = KV_PART_NEW;
    KV_CHECKTOOL_STATE m_CheckToolState = KV_CHECKTOOL_NONE;
    int m_DefaultMatSizeID = 0;
    int m_GrainDirection = 0;
    float m_DefaultPosition = 0;
    float m_GridSpacHor = 0;
    float m_GridSpacVert = 0;
    float m_GridLeftEdge = 0;
    float m_GridRightEdge = 0;
    float m_GridTopEdge = 0;
    float m_GridBottomEdge = 0;
    std::string m_FileName;
    std::string m_FullPathName;
    std::string m_PartAlias;
    std::list<std::string> m_Errors;
    int m_CurOpMachineID = 0;
    CTime m_CurOpDueDate;
    int m_HoleQty = 0;
    float m_Width = 0;
    float m_Height = 0;
    float m_Perimeter = 0;
    float m_WeldingLineLength = 0;
    CTimeSpan m_RunTime;
    CTime m_PicUpdateTime;
    std::string m_PicturePath;
    float m_SpecifiedAngle = 0;
    int m_AllowPartRotate = 1;
    TaskList::iterator m_TaskCursor;
    // An index rather than a vector iterator: appends must not invalidate it.
    std::size_t m_SheetIDCursor = 0;
};
