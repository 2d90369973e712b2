// The list of one tool maker's catalogue tools, with a check box per tool,
// the quantity edited in place and sorting by column. The inventory dialog
// and the wizard's tool page show it next to their "Check All" box and die
// clearance button, which it keeps up to date.
#pragma once

#include <string>
#include <vector>

#include "platform/win/Afx.h"
#include "tooling/toolroster/SortHeaderCtrl.h"
#include "tooling/toolroster/ToolCatalog.h"
#include "tooling/toolroster/detail/InPlaceEdit.h"

namespace toolroster {

class CToolSetupListCtrl : public win::CListCtrl {
public:
    CToolSetupListCtrl();

    // From the owner's dialog initialisation, once the control is tied to
    // its window: styles, the nine columns, the header and the hidden edit.
    void Setup();
    void SetButtons(win::CButton* checkAll, win::CWnd* dieButton) {
        m_checkAll = checkAll;
        m_dieButton = dieButton;
    }
    void SetMillimetres(int on) { m_millimetres = on ? 1 : 0; }
    int GetMillimetres() const { return m_millimetres; }
    void SetByLetter(int on) { m_byLetter = on ? 1 : 0; }
    // The maker's first tool maker (in name order) becomes the list shown.
    void SetMakerData(MacMfrData* maker);
    void SetToolList(std::vector<CatalogTool>* tools) { m_tools = tools; }
    MacMfrData* GetMakerData() const { return m_maker; }
    std::vector<CatalogTool>* GetToolList() const { return m_tools; }

    void Refresh();
    // 0 none checked (also without tools), 1 all, 2 some.
    int CheckState() const;
    void CheckAll(int state);
    // Sorts by column (0 is not sortable) and shows the arrow there.
    void Sort(int column, bool ascending);
    // "Check All" gets CheckState, the die button is enabled when a tool is checked.
    void UpdateButtons();

    int GetSortColumn() const { return m_sortColumn; }
    bool IsAscending() const { return m_ascending != 0; }
    CSortHeaderCtrl& Header() { return m_header; }
    detail::InPlaceEdit& QuantityEdit() { return m_edit; }
    int GetEditRow() const { return m_editRow; }

    // Cell texts.
    static std::string NumberText(float value, int millimetres);
    std::string StationSizeText(const CatalogTool& tool) const;
    static std::string AngleText(const CatalogTool& tool);
    std::string DieClearanceText(const CatalogTool& tool) const;

protected:
    void OnItemChanged(win::NMHDR* hdr, win::LRESULT* result);
    void OnClick(win::NMHDR* hdr, win::LRESULT* result);
    void OnColumnClick(win::NMHDR* hdr, win::LRESULT* result);
    win::LRESULT OnCommitEdit(win::WPARAM, win::LPARAM);
    win::LRESULT OnHideEdit(win::WPARAM, win::LPARAM);
    void OnVScroll(UINT code, UINT pos, win::CScrollBar* bar);
    void OnHScroll(UINT code, UINT pos, win::CScrollBar* bar);
    BOOL OnMouseWheel(UINT flags, short delta, win::CPoint pt);
    DECLARE_MESSAGE_MAP()

private:
    void OpenEdit(int row);
    void SetRowTexts(int row, const CatalogTool& tool);
    CatalogTool* ToolOfRow(int row) const;
    static int CompareRows(win::LPARAM a, win::LPARAM b, win::LPARAM self);

    MacMfrData* m_maker = nullptr;
    std::vector<CatalogTool>* m_tools = nullptr;
    win::CButton* m_checkAll = nullptr;
    win::CWnd* m_dieButton = nullptr;
    int m_millimetres = 0;
    int m_byLetter = 0;
    int m_editRow = -1;
    int m_rejectPending = 0;
    int m_sortColumn = -1;
    int m_ascending = 1;
    bool m_filling = false;
    CSortHeaderCtrl m_header;
    detail::InPlaceEdit m_edit;
};

}  // namespace toolroster
