// The part of the inventory dialog and of the wizard's tool page that the
// two share: the tool list with its "Check All" box and die clearance
// button, the tool maker and unit boxes, "View By Letter", and the commands
// behind them.
#pragma once

#include <string>

#include "platform/win/Afx.h"
#include "tooling/toolroster/ToolSetupListCtrl.h"

namespace toolroster::detail {

class ToolPanel {
public:
    // From the owner's dialog initialisation: ties the controls, selects
    // "Inch" and sets up the list.
    void Attach(win::CDialog* owner);
    CToolSetupListCtrl& List() { return m_list; }

    // Fills the tool maker box with the maker's tool makers (the first one
    // selected, the drop-down widened to the widest name) and shows the
    // maker's first tool maker's tools.
    void ShowMaker(MacMfrData* maker);

    void OnCheckAll();
    void OnByLetter();
    void OnUnit();
    void OnToolMaker();
    void OnDieClearances();

    const std::string& ToolMakerName() const { return m_toolMfrName; }
    int ByLetter() const { return m_byLetter; }

private:
    void WidenDropDown();

    win::CDialog* m_owner = nullptr;
    CToolSetupListCtrl m_list;
    win::CButton m_checkAll;
    win::CButton m_dieButton;
    win::CComboBox m_toolMakers;
    win::CComboBox m_unit;
    std::string m_toolMfrName;
    int m_byLetter = 0;
};

}  // namespace toolroster::detail
