/*
 * Keeps the pages of a report in order and owns them through raw pointers: pages are created in
 * NewPage and deleted on removal or with the set. The current page is a borrowed pointer that the
 * removing methods keep from dangling. Each page stores its own index, so insertion and removal
 * finish by renumbering. Drawing, coordinate conversion and dirty checks simply visit the pages in
 * order.
 */
#include "reports/formdesignerbase/PageSet.h"

#include <utility>

#include "reports/formdesignerbase/Page.h"

namespace fdb {
namespace {
// One text for the whole process, shared by all page sets and built on first use.
std::string& HeaderText() {
    static std::string text;
    return text;
}
}  // namespace

// Cut to 254 because SetCustomText refuses anything longer, which would leave new pages without
// the text.
void CPageSet::SetDefaultHeaderText(const std::string& text) { HeaderText() = text.substr(0, 254); }
std::string CPageSet::InqDefaultHeaderText() { return HeaderText(); }

CPageSet::CPageSet() : m_font(DefaultReportFont()) {}
CPageSet::~CPageSet() { RemoveAllPage(); }

CPage* CPageSet::NewPage(int index) {
    auto* p = new CPage;
    p->SetPageIndex(index);
    p->InqPageHeader()->SetCustomText(HeaderText().c_str(), 1);
    p->InqPageFooter()->SetPageNumber(1, 1);
    return p;
}

CPage* CPageSet::AddPage() {
    CPage* p = NewPage(InqPageCount());
    m_pages.push_back(p);
    return p;
}

CPage* CPageSet::InsertPage(int index) {
    // An index out of range appends instead of failing.
    if (index < 0 || index > InqPageCount()) index = InqPageCount();
    CPage* p = NewPage(index);
    m_pages.insert(m_pages.begin() + index, p);
    RestIndex();
    return p;
}

int CPageSet::RemovePage(int index) {
    if (index < 0 || index >= InqPageCount()) return 0;
    CPage* p = m_pages[index];
    m_pages.erase(m_pages.begin() + index);
    // Done after the erase, so index already names the following page. With three pages, removing
    // the current one at 2 leaves a count of 2 and picks page 1; removing it at 0 picks the new
    // page 0.
    if (m_current == p) m_current = m_pages.empty() ? nullptr : m_pages[index < InqPageCount() ? index : index - 1];
    delete p;
    RestIndex();
    // The removal itself is a change to save.
    if (!m_pages.empty()) m_pages.front()->SetDirtyState();
    return 1;
}

void CPageSet::RemoveAllPage() {
    for (CPage* p : m_pages) delete p;
    m_pages.clear();
    m_current = nullptr;
}

void CPageSet::ResetPageSet() {
    RemoveAllPage();
    m_current = AddPage();
}

void CPageSet::RestIndex() {
    for (std::size_t i = 0; i < m_pages.size(); ++i) m_pages[i]->SetPageIndex(static_cast<int>(i));
}

CPage* CPageSet::InqPage(int index) const {
    return index >= 0 && index < InqPageCount() ? m_pages[index] : nullptr;
}

CShape* CPageSet::PointInWhichPattern(int, CPoint p) { return m_current ? m_current->PointInWhichPattern(p) : nullptr; }

int CPageSet::IsDirty() const {
    for (CPage* p : m_pages)
        if (p->InqDirtyState()) return 1;
    return 0;
}

void CPageSet::ResetDirty() {
    for (CPage* p : m_pages) p->ResetDirtyState();
}

void CPageSet::Draw(win::CDC* dc, int mode) {
    for (CPage* p : m_pages) p->Draw(dc, mode);
}
void CPageSet::RedrawAllPattern(win::CDC* dc) {
    for (CPage* p : m_pages) p->RedrawAllPattern(dc, 0);
}
void CPageSet::CoordConvert_PrintToView() {
    for (CPage* p : m_pages) p->CoordConvert_PrintToView();
}
void CPageSet::CoordConvert_ViewToPrint() {
    for (CPage* p : m_pages) p->CoordConvert_ViewToPrint();
}

void CPageSet::SwapPages(CPageSet& other) {
    std::swap(m_pages, other.m_pages);
    // The current pointer must travel with its list, or each set would point at a page the other
    // owns. View settings stay where they are.
    std::swap(m_current, other.m_current);
}

}  // namespace fdb
