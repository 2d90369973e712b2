// The dialog in which the user picks the basic type of a material type that
// a part names and the database lacks. It closes only with OK.
#pragma once

#include "materials/gradebook/Material.h"
#include "platform/win/Afx.h"

class GRADEBOOK_API DlgCreateMaterial : public win::CDialog {
public:
    enum { IDD = 573 };
    DlgCreateMaterial(CString& name, double tensile, win::CWnd* parent = nullptr);
    ~DlgCreateMaterial() override;

    win::INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void SetComType();
    void OnSelchangeType();
    void SelchangType();
    void setdefaultTypes(CString* names, double* strengths, int n);
    void OnOK() override;
    void OnCancel() override;
    CString get_type() const { return m_type; }
    double get_tensile() const { return m_tensile; }

    static const win::AFX_MSGMAP* GetThisMessageMap();

protected:
    void DoDataExchange(win::CDataExchange* dx) override;
    const win::AFX_MSGMAP* GetMessageMap() const override;

private:
    CString m_name;
    CString m_type;
    double m_tensile;
    CString m_typeNames[32];
    double m_typeStrengths[32] = {};
    int m_typeCount = 0;
    win::CComboBox m_types;
    win::CEdit m_nameEdit;
    win::CEdit m_tensileEdit;
};
