// The ordered pages of a report and the view settings they share.
#pragma once

#include <string>
#include <vector>

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {
class CPage;
class CShape;

class FDB_API CPageSet {
public:
    CPageSet();
    CPageSet(const CPageSet&) = delete;
    CPageSet& operator=(const CPageSet&) = delete;
    virtual ~CPageSet();

    CPage* AddPage();
    CPage* InsertPage(int index);
    int RemovePage(int index);
    void RemoveAllPage();
    void ResetPageSet();
    void RestIndex();

    int InqPageCount() const { return static_cast<int>(m_pages.size()); }
    CPage* InqPage(int index) const;
    void SetCurrentPage(CPage* p) { m_current = p; }
    CPage* InqCurrentPage() const { return m_current; }

    void SetBound(int a, int b) { m_bound[0] = a; m_bound[1] = b; }
    void InqBound(int& a, int& b) const { a = m_bound[0]; b = m_bound[1]; }
    void SetTopLen(int v) { m_topLen = v; }
    int InqTopLen() const { return m_topLen; }
    void SetLeftLen(int v) { m_leftLen = v; }
    int InqLeftLen() const { return m_leftLen; }
    void SetPageMode(int m) { m_pageMode = m; }
    void SetGridLineSize(CSize s) { m_grid = s; }
    CSize InqGridLineSize() const { return m_grid; }
    void SetViewGridLine(int v) { m_viewGrid = v; }
    int IsViewGridLine() const { return m_viewGrid; }
    void SetDefaultFont(const LOGFONT& f) { m_font = f; }
    LOGFONT InqDefaultFont() const { return m_font; }
    // The custom text new pages' headers start with.
    static void SetDefaultHeaderText(const std::string& text);
    static std::string InqDefaultHeaderText();

    CShape* PointInWhichPattern(int unused, CPoint p);
    // True when any page changed since the last save or load.
    int IsDirty() const;
    void ResetDirty();

    void Draw(win::CDC* dc, int mode);
    void RedrawAllPattern(win::CDC* dc);
    void Draw_JustMainBody(win::CDC*) {}
    void CoordConvert_PrintToView();
    void CoordConvert_ViewToPrint();

    // Exchanges pages and current page with other (a load built aside).
    void SwapPages(CPageSet& other);

private:
    CPage* NewPage(int index);
    std::vector<CPage*> m_pages;
    CPage* m_current = nullptr;
    int m_bound[2] = {0, 0};
    int m_topLen = 30;
    int m_leftLen = 30;
    int m_pageMode = 2;
    CSize m_grid{2, 2};
    int m_viewGrid = 1;
    LOGFONT m_font;
};

}  // namespace fdb
