/*
 * Connects the shared dialog controls with the tool list and turns each command into a change of
 * the list's settings followed by a refresh. Attach must run before the other commands, since it
 * ties the controls to their windows; ShowMaker then fills them. Commands that can change which
 * tools are shown or checked also update the two buttons.
 */
#include "tooling/toolroster/detail/ToolPanel.h"

#include <algorithm>

#include "tooling/toolroster/DieClearance.h"
#include "tooling/toolroster/ResourceIds.h"

namespace toolroster::detail {

using namespace win;

void ToolPanel::Attach(CDialog* owner) {
    m_owner = owner;
    m_list.SubclassDlgItem(res::kToolList, owner);
    m_checkAll.SubclassDlgItem(res::kCheckAll, owner);
    m_dieButton.SubclassDlgItem(res::kDieButton, owner);
    m_toolMakers.SubclassDlgItem(res::kToolMaker, owner);
    m_unit.SubclassDlgItem(res::kUnit, owner);
    m_unit.ResetContent();
    m_unit.AddString("Inch");
    m_unit.AddString("Millimeter");
    m_unit.SetCurSel(0);
    // Selecting an entry from code sends no change notification, so the list is told the unit
    // here. Index 0 is inches and 1 millimetres, as OnUnit and OnDieClearances expect.
    m_list.SetMillimetres(0);
    m_list.Setup();
    m_list.SetButtons(&m_checkAll, &m_dieButton);
}

void ToolPanel::ShowMaker(MacMfrData* maker) {
    m_toolMakers.ResetContent();
    m_toolMfrName.clear();
    if (maker && !maker->toolMfrs.empty()) {
        for (const auto& [name, tools] : maker->toolMfrs) m_toolMakers.AddString(name.c_str());
        m_toolMfrName = maker->toolMfrs.begin()->first;
        m_toolMakers.SetCurSel(0);
        WidenDropDown();
    }
    m_list.SetMakerData(maker);
    m_list.Refresh();
    m_list.UpdateButtons();
}

void ToolPanel::WidenDropDown() {
    CDC* dc = m_toolMakers.GetDC();
    if (!dc) return;
    // A fresh device context holds the system font, so the box's own font is selected for
    // measuring and the old one put back before release.
    CFont* font = CFont::FromHandle(reinterpret_cast<HFONT>(m_toolMakers.SendMessage(WM_GETFONT)));
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    TEXTMETRIC tm;
    dc->GetTextMetrics(&tm);
    int widest = 0;
    for (int i = 0; i < m_toolMakers.GetCount(); ++i) {
        CString text;
        m_toolMakers.GetLBText(i, text);
        widest = std::max(widest, static_cast<int>(dc->GetTextExtent(text).cx + tm.tmAveCharWidth));
    }
    if (old) dc->SelectObject(old);
    m_toolMakers.ReleaseDC(dc);
    // Room for both borders and the scroll bar. A text 120 wide with an average character of 6
    // gives 126; edges of 2 and a bar of 17 make 147.
    widest += 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
    m_toolMakers.SetDroppedWidth(static_cast<UINT>(widest));
}

void ToolPanel::OnCheckAll() {
    int state = m_checkAll.GetCheck();
    // The mixed state only reports that some tools are checked; a click that lands on it clears
    // them all.
    if (state == BST_INDETERMINATE) state = BST_UNCHECKED;
    m_list.CheckAll(state);
}

void ToolPanel::OnByLetter() {
    m_byLetter = m_owner->IsDlgButtonChecked(res::kByLetter) == BST_CHECKED ? 1 : 0;
    m_list.SetByLetter(m_byLetter);
    m_list.Refresh();
}

void ToolPanel::OnUnit() {
    m_list.SetMillimetres(m_unit.GetCurSel() == 1 ? 1 : 0);
    m_list.Refresh();
}

void ToolPanel::OnToolMaker() {
    const int sel = m_toolMakers.GetCurSel();
    CString name;
    // Without a selection the name stays empty; a name that is not found leaves a null tool list,
    // while the maker stays set.
    if (sel >= 0) m_toolMakers.GetLBText(sel, name);
    m_toolMfrName = name.GetString();
    MacMfrData* maker = m_list.GetMakerData();
    std::vector<CatalogTool>* tools = nullptr;
    if (maker) {
        const auto it = maker->toolMfrs.find(m_toolMfrName);
        if (it != maker->toolMfrs.end()) tools = &it->second;
    }
    m_list.SetToolList(tools);
    m_list.Refresh();
    m_list.UpdateButtons();
}

void ToolPanel::OnDieClearances() {
    CDieClearance dialog(m_owner, 0);
    dialog.Init(m_list.GetMakerData(), m_list.GetToolList(), m_unit.GetCurSel() == 1 ? 1 : 0);
    if (dialog.DoModal() == IDOK) {
        m_list.Refresh();
        m_list.UpdateButtons();
    }
}

}  // namespace toolroster::detail
