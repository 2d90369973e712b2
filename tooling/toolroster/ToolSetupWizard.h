// The two-page wizard that adds catalogue tools to an inventory the host
// owns: the first page chooses the machine maker (skipped when the host's
// machine name holds one of a maker's keywords), the second checks tools,
// quantities and die clearances; "Finish" inserts the checked tools at
// their sorted places.
#pragma once

#include <string>

#include "platform/win/Afx.h"
#include "tooling/toolroster/ToolCatalog.h"
#include "tooling/toolroster/ToolInventory.h"
#include "tooling/toolroster/detail/ToolPanel.h"

namespace toolroster {

class CToolSetupPage;

class CMnfctSelectPage : public win::CPropertyPage {
public:
    explicit CMnfctSelectPage(CToolSetupPage* toolPage);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    // Selects the maker in the box (makerName follows).
    void ShowMaker(const std::string& name);
    const std::string& MakerName() const { return m_makerName; }
    // The picture control shown for a maker name.
    static int PictureFor(const std::string& makerName);

protected:
    void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    void ReadMakerName();
    void ShowPicture();

    CToolSetupPage* m_toolPage;
    std::string m_makerName;
};

class CToolSetupPage : public win::CPropertyPage {
public:
    CToolSetupPage();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;

    void SetInventory(ToolInventory* inventory) { m_inventory = inventory; }
    detail::ToolPanel& Panel() { return m_panel; }

protected:
    void OnCheckAll() { m_panel.OnCheckAll(); }
    void OnByLetter() { m_panel.OnByLetter(); }
    void OnUnit() { m_panel.OnUnit(); }
    void OnToolMaker() { m_panel.OnToolMaker(); }
    void OnDieClearances() { m_panel.OnDieClearances(); }
    DECLARE_MESSAGE_MAP()

private:
    detail::ToolPanel m_panel;
    ToolInventory* m_inventory = nullptr;
};

class CToolSetupWizard : public win::CPropertySheet {
public:
    CToolSetupWizard();

    // Upper-cased.
    void SetMachineName(const std::string& name);
    void SetInventory(ToolInventory* inventory) { m_toolPage.SetInventory(inventory); }

    win::INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    CMnfctSelectPage& MakerPage() { return m_makerPage; }
    CToolSetupPage& ToolPage() { return m_toolPage; }

private:
    std::string m_machineName;
    CToolSetupPage m_toolPage;
    CMnfctSelectPage m_makerPage;
};

}  // namespace toolroster
