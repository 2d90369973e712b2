// The sheet list singleton.
#include "schedule/shopcore/CKVSheetList.h"

#include <algorithm>
#include <unordered_set>

#include "schedule/shopcore/detail/ListCursor.h"

namespace {
// Filled by Instance on first use and set back to null when that object is destroyed, so a later
// Instance call builds a new, empty list.
CKVSheetList* g_SheetList = nullptr;
}

CKVSheetList* CKVSheetList::Instance() {
    if (g_SheetList == nullptr) g_SheetList = new CKVSheetList();
    return g_SheetList;
}

void CKVSheetList::Release() {
    delete g_SheetList;
    g_SheetList = nullptr;
}

CKVSheetList::CKVSheetList() : m_Cursor(m_Sheets.end()) {}

CKVSheetList::~CKVSheetList() {
    // Copies have m_Owning false and leave the sheets alive when they go.
    if (m_Owning) ClearAll();
    // The comparison keeps the end of a mere copy from clearing the pointer to the real singleton.
    if (g_SheetList == this) g_SheetList = nullptr;
}

CKVSheetList::CKVSheetList(const CKVSheetList& o) : m_Sheets(o.m_Sheets), m_Owning(false) {
    // The cursor must refer to this object's own list, so o's position is translated rather than
    // copied.
    m_Cursor = shopcore::detail::MapCursor(o.m_Sheets, o.m_Cursor, m_Sheets);
}

CKVSheetList& CKVSheetList::operator=(const CKVSheetList& o) {
    if (this == &o) return *this;
    // The target keeps its own ownership: a singleton assigned from a copy
    // still owns what it holds from then on.
    m_Sheets = o.m_Sheets;
    m_Cursor = shopcore::detail::MapCursor(o.m_Sheets, o.m_Cursor, m_Sheets);
    return *this;
}

void CKVSheetList::AddSheet(CKVSheet* sheet) { m_Sheets.push_back(sheet); }

void CKVSheetList::RemoveSheet(CKVSheet* sheet) {
    for (auto it = m_Sheets.begin(); it != m_Sheets.end();) {
        // The erase returns the next position, so the iterator advances only in the other branch;
        // advancing in both would skip a neighbouring duplicate.
        if (*it == sheet)
            it = shopcore::detail::EraseKeepingCursor(m_Sheets, it, m_Cursor);
        else
            ++it;
    }
}

// Deletes the sheets whatever m_Owning says; that check is made in the destructor.
void CKVSheetList::ClearAll() {
    // A sheet listed twice is still deleted once.
    std::unordered_set<CKVSheet*> deleted;
    // For the list A, B, A the second insert of A reports false, so A is deleted only at its first
    // place.
    for (CKVSheet* s : m_Sheets)
        if (deleted.insert(s).second) delete s;
    m_Sheets.clear();
    m_Cursor = m_Sheets.end();
}

CKVSheetList::SheetList::iterator CKVSheetList::FindSheet(int sheetId) {
    // Sheet equality (the id), compared in place rather than through a probe.
    return std::find_if(m_Sheets.begin(), m_Sheets.end(),
                        [sheetId](const CKVSheet* s) { return s->GetSheetID() == sheetId; });
}

CKVSheet* CKVSheetList::FindSheetPtr(int sheetId) {
    auto it = FindSheet(sheetId);
    return it == m_Sheets.end() ? nullptr : *it;
}

void CKVSheetList::MoveToNextSheet() {
    if (m_Cursor != m_Sheets.end()) ++m_Cursor;
}

CKVSheet* CKVSheetList::GetCurrentSheet() const { return m_Cursor == m_Sheets.end() ? nullptr : *m_Cursor; }

CKVSheet* CKVSheetList::GetCurrentSheetByListID(int n) {
    // With three sheets, 2 gives the last one and 3 gives null. The walk uses its own iterator and
    // leaves m_Cursor alone.
    if (n < 0 || n >= GetSheetCount()) return nullptr;
    auto it = m_Sheets.begin();
    std::advance(it, n);
    return *it;
}
