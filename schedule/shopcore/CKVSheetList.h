// The process-wide list of every nested sheet; it owns them.
#pragma once

#include <list>

#include "schedule/shopcore/CKVSheet.h"

class CKVSheetList {
public:
    using SheetList = std::list<CKVSheet*>;

    static CKVSheetList* Instance();
    static void Release();

    virtual ~CKVSheetList();
    // A copy refers to the same sheets and owns none of them.
    CKVSheetList(const CKVSheetList& other);
    CKVSheetList& operator=(const CKVSheetList& other);

    virtual void InitSheetList() {}

    void AddSheet(CKVSheet* sheet);
    // Removes every occurrence; the caller owns the sheet afterwards.
    void RemoveSheet(CKVSheet* sheet);
    void ClearAll();
    SheetList::iterator FindSheet(int sheetId);
    CKVSheet* FindSheetPtr(int sheetId);
    int GetSheetCount() const { return static_cast<int>(m_Sheets.size()); }
    bool Empty() const { return m_Sheets.empty(); }
    SheetList& GetSheetList() { return m_Sheets; }
    SheetList::iterator Begin() { return m_Sheets.begin(); }
    SheetList::iterator End() { return m_Sheets.end(); }

    void MoveToFirstSheet() { m_Cursor = m_Sheets.begin(); }
    void MoveToNextSheet();
    CKVSheet* GetCurrentSheet() const;
    // Null outside 0..count-1.
    CKVSheet* GetCurrentSheetByListID(int n);

private:
    CKVSheetList();

    SheetList m_Sheets;
    SheetList::iterator m_Cursor;
    bool m_Owning = true;
};
