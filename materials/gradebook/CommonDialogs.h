// The small dialogs of the material property sheet: the value entry, the
// pick list and the material type dialog.
#pragma once

#include <vector>

#include "platform/win/Afx.h"

// Asks for one number; only digits and points can be typed.
class CCommonInfoDlg : public win::CDialog {
public:
    enum { IDD = 6005 };
    explicit CCommonInfoDlg(win::CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;
    void OnChangeValue();

    CString m_caption, m_label, m_value;

protected:
    void DoDataExchange(win::CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    win::CEdit m_edit;
};

// Shows texts in the caller's order and returns the one picked.
class CCommonDeleteDlg : public win::CDialog {
public:
    enum { IDD = 6006 };
    explicit CCommonDeleteDlg(win::CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;
    void OnSelchangeList();
    void OnDblclkList();

    CString m_caption, m_label;
    std::vector<CString> m_items;
    CString m_chosenText;
    int m_chosen = -1;

protected:
    void DoDataExchange(win::CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    win::CListBox m_list;
};

// A new material type, or the changed data of one.
class CAddMaterialDlg : public win::CDialog {
public:
    enum { IDD = 6007 };
    explicit CAddMaterialDlg(win::CWnd* parent = nullptr) : CDialog(IDD, parent) {}
    BOOL OnInitDialog() override;
    void OnChangeTypeName();
    void OnSelchangeDefaultType();
    void OnOK() override;

    int m_editMode = 0;
    CString m_initialName, m_initialTensile;
    CString m_defaultType;
    int m_defaultTypePos = -1;
    int m_skip = -1;
    std::vector<CString> m_existingNames, m_existingTensiles;
    int m_metric = 0;
    CString m_name, m_tensile;

protected:
    void DoDataExchange(win::CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    CString m_lastName;
    win::CEdit m_nameEdit;
    win::CComboBox m_types;
};
