// The dialogs that change the report as a whole: the report type of a new
// report, paper and margins, page header and footer, and the key step.
#pragma once

#include <string>

#include "platform/win/Afx.h"

namespace fdes {

// Paper sizes in the list's order: name string, code, inches.
struct Paper {
    unsigned nameId;
    int code;
    float width;
    float height;
};
extern const Paper kPapers[8];
// The row of a paper code, -1 when none.
int PaperRow(int code);

class CChooseReportTypeDlg : public win::CDialog {
public:
    explicit CChooseReportTypeDlg(win::CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
};

class CPrintSetupDlg : public win::CDialog {
public:
    explicit CPrintSetupDlg(win::CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(win::CDataExchange* dx) override;
    void OnOK() override;
    void OnPaperChange();
    void OnOrientation();
    DECLARE_MESSAGE_MAP()

    float m_width = 0, m_height = 0;
    float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    float m_oldWidth = 0, m_oldHeight = 0;

private:
    void FillSize();
};

class CPageNumberDlg : public win::CDialog {
public:
    CPageNumberDlg(bool header, win::CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnNumberRadio();
    void OnDateRadio();
    DECLARE_MESSAGE_MAP()

private:
    bool m_header;
};

class CMoveSpeedSetDlg : public win::CDialog {
public:
    CMoveSpeedSetDlg(int step, win::CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    int m_step;
};

}  // namespace fdes
