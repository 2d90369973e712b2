// The part lists parts move through while they are scheduled: the local
// list (loaded by the host, still waiting), the schedule list (the current
// run), the error list (failed) and the server list (already scheduled).
// A part is deleted by the list that took it first and by no other.
#pragma once

#include <list>

#include "schedule/shopcore/CKVPart.h"

class CKVPartList {
public:
    using PartList = std::list<CKVPart*>;

    virtual ~CKVPartList();
    // A copy refers to the same parts and owns none of them.
    CKVPartList(const CKVPartList& other);
    CKVPartList& operator=(const CKVPartList& other);

    virtual void InitPartList() {}

    void AddPart(CKVPart* part);
    // Removes every occurrence; the caller owns the part afterwards.
    void RemovePart(CKVPart* part);
    // Deletes the parts this list owns and empties it.
    void ClearAll();
    // Empties every part's task list (the tasks are not deleted).
    void ClearTask();
    // The part with the task's ID takes the task; when the list has no such
    // part nothing is added and an iterator of an empty list is returned.
    CKVPart::TaskList::iterator AddTask(CKVTask* task);
    PartList::iterator FindPart(int partId);
    CKVPart* FindPartPtr(int partId);
    int GetPartCount() const { return static_cast<int>(m_Parts.size()); }
    int Size() const { return GetPartCount(); }
    bool Empty() const { return m_Parts.empty(); }
    PartList& GetPartList() { return m_Parts; }
    PartList::iterator Begin() { return m_Parts.begin(); }
    PartList::iterator End() { return m_Parts.end(); }

    void MoveToFirstPart() { m_Cursor = m_Parts.begin(); }
    void MoveToNextPart();
    CKVPart* GetCurrentPart() const;
    // Null outside 0..count-1.
    CKVPart* GetCurrentPartByListID(int n);
    // True when the cursor stands on the last part.
    bool IS_MoveToEnd() const;

protected:
    CKVPartList();

private:
    PartList m_Parts;
    PartList::iterator m_Cursor;
    bool m_Owning = true;
};

class CKVLocalPartList : public CKVPartList {
public:
    static CKVLocalPartList* Instance();
    static void Release();
    ~CKVLocalPartList() override;
    CKVLocalPartList(const CKVLocalPartList&) = default;
    CKVLocalPartList& operator=(const CKVLocalPartList&) = default;

    PartList* GetPartList() { return &CKVPartList::GetPartList(); }

private:
    CKVLocalPartList() = default;
};

class CKVServerPartList : public CKVPartList {
public:
    // Creates the list on the first call and runs InitPartList once.
    static CKVServerPartList* Instance();
    static void Release();
    ~CKVServerPartList() override;
    CKVServerPartList(const CKVServerPartList&) = default;
    CKVServerPartList& operator=(const CKVServerPartList&) = default;

    void InitPartList() override {}
    int IsInit() const { return m_InitFlag; }
    void SetInitFlag(int flag) { m_InitFlag = flag; }

private:
    CKVServerPartList() = default;
    int m_InitFlag = 0;
};

// Tags that choose one of the two schedule part lists.
struct ScheduleList {};
struct ErrorList {};

class CKVSchedulePartList : public CKVPartList {
public:
    static CKVSchedulePartList* Instance(ScheduleList);
    static CKVSchedulePartList* Instance(ErrorList);
    // Destroys both lists and the parts they own.
    static void Release();
    ~CKVSchedulePartList() override;
    CKVSchedulePartList(const CKVSchedulePartList&) = default;
    CKVSchedulePartList& operator=(const CKVSchedulePartList&) = default;

    // Appends every waiting part of the local list, which keeps holding (and
    // owning) it.
    void InitPartList() override;

private:
    CKVSchedulePartList() = default;
};
