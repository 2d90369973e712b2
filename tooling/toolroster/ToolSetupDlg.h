// The inventory creation dialog: the user pages through the machine makers
// left after filtering, checks tools of each tool maker, sets quantities and
// die clearances, and writes one .inv inventory per maker into the folder
// the host gives. Ends with 1 after "< Back", 2 after "Next >", 0 after
// "Cancel".
#pragma once

#include <string>

#include "platform/win/Afx.h"
#include "tooling/toolroster/ToolCatalog.h"
#include "tooling/toolroster/detail/ToolPanel.h"

namespace toolroster {

class CToolSetupDlg : public win::CDialog {
public:
    explicit CToolSetupDlg(win::CWnd* parent = nullptr);

    // Applies the catalogue's selection and makes its first maker current.
    void SetCatalog(ToolCatalog* catalog);
    // Trailing separators go and exactly one is appended (a backslash, or
    // "/" for a folder written as a POSIX path).
    void SetFolder(const std::string& folder);
    const std::string& GetFolder() const { return m_folder; }
    void SetDialogRect(const win::CRect& rect) { m_windowRect = rect; }
    void GetDialogRect(win::CRect& rect) const { rect = m_windowRect; }
    void SetFocusCode(int code) { m_focusCode = code; }

    win::INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // What the dialog shows.
    MacMfrData* CurrentMaker() const;
    const std::string& MakerName() const { return m_makerName; }
    const std::string& PathText() const { return m_pathText; }
    detail::ToolPanel& Panel() { return m_panel; }

protected:
    void OnCheckAll() { m_panel.OnCheckAll(); }
    void OnByLetter() { m_panel.OnByLetter(); }
    void OnUnit() { m_panel.OnUnit(); }
    void OnToolMaker() { m_panel.OnToolMaker(); }
    void OnDieClearances() { m_panel.OnDieClearances(); }
    void OnPrevMaker();
    void OnNextMaker();
    void OnSaveAs();
    void OnNextStep();
    void OnBack();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void ShowCurrentMaker();
    void UpdateButtons();
    std::string CurrentMakerName() const;

    ToolCatalog* m_catalog = nullptr;
    int m_current = -1;  // position of the maker shown, -1 for none
    std::string m_folder;
    std::string m_makerName;
    std::string m_pathText;
    win::CRect m_windowRect{0, 0, 0, 0};
    int m_focusCode = 2;
    detail::ToolPanel m_panel;
};

}  // namespace toolroster
