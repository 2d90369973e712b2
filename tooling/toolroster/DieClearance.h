// Choosing die clearances from a machine maker's standard list, for the
// checked catalogue tools of one tool maker (mode 0) or for one tool of the
// host (mode 1). Values typed in the list are added to, change or leave the
// maker's standard list; Cancel puts that list back as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/Afx.h"
#include "tooling/toolroster/Tool.h"
#include "tooling/toolroster/ToolCatalog.h"
#include "tooling/toolroster/detail/InPlaceEdit.h"

namespace toolroster {

// Rows: the tool's own values (mode 1, checked), then the maker's standard
// values (unchecked). A row's item data is its value's index, with bit 31
// set for a tool value.
class CDiesListCtrl : public win::CListCtrl {
public:
    static constexpr std::uint32_t kToolValue = 0x80000000u;

    CDiesListCtrl();
    void Setup();
    void Init(MacMfrData* maker, const Tool* tool, int millimetres);
    void Fill();

    // The value a row stands for.
    float RowValue(int row) const;
    bool IsToolRow(int row) const { return (GetItemData(row) & kToolValue) != 0; }
    std::uint32_t RowIndex(int row) const { return static_cast<std::uint32_t>(GetItemData(row) & ~kToolValue); }
    const std::vector<float>& ToolValues() const { return m_toolValues; }
    MacMfrData* GetMakerData() const { return m_maker; }
    detail::InPlaceEdit& ValueEdit() { return m_edit; }

    // Opens the edit on a row's value, or (-1) for a new value below the rows.
    void OpenEdit(int row);

protected:
    void OnLButtonDown(UINT flags, win::CPoint p);
    win::LRESULT OnCommitEdit(win::WPARAM, win::LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void Commit();
    void DeleteRow(int row);
    std::string Text(float value) const;

    MacMfrData* m_maker = nullptr;
    std::vector<float> m_toolValues;
    int m_millimetres = 0;
    int m_editRow = -1;
    detail::InPlaceEdit m_edit;
};

class CDieClearance : public win::CDialog {
public:
    explicit CDieClearance(win::CWnd* parent = nullptr, int mode = 0);

    // Mode 0: the tool maker's catalogue tools.
    bool Init(MacMfrData* maker, std::vector<CatalogTool>* tools, int millimetres);
    // Mode 1: one tool of the host.
    bool Init(MacMfrData* maker, Tool* tool, int millimetres);

    win::INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CDiesListCtrl& List() { return m_list; }
    int GetMode() const { return m_mode; }

private:
    int m_mode;
    MacMfrData* m_maker = nullptr;
    std::vector<CatalogTool>* m_tools = nullptr;
    Tool* m_tool = nullptr;
    int m_millimetres = 0;
    CDiesListCtrl m_list;
};

}  // namespace toolroster
