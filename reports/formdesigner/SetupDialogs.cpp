/*
 * Lets the user change report-wide settings: the type of a new report, its paper and margins, the
 * header or footer of its pages, and the keyboard move step. Each dialog fills its controls in
 * OnInitDialog and hands the choices over in OnOK, so a cancelled dialog leaves its settings
 * unapplied. The first three work on the one shared CFormDesigner document, while the move step
 * stays in the dialog's own member. List rows serve directly as indexes or are mapped to stored
 * codes, so the order in which lists are filled must match the tables and mappings used when
 * reading them back.
 */
#include "reports/formdesigner/SetupDialogs.h"

#include <cstring>

#include "platform/core/CTime.h"
#include "reports/formdesigner/DlgItems.h"
#include "reports/formdesigner/FormDesignerApp.h"
#include "reports/formdesigner/FormDesignerView.h"
#include "reports/formdesigner/MainFrm.h"
#include "reports/formdesigner/Resource.h"
#include "reports/formdesigner/Strings.h"
#include "reports/formdesignerbase/FDDrawTool.h"
#include "reports/formdesignerbase/FormDesigner.h"
#include "reports/formdesignerbase/LayeroutTool.h"
#include "reports/formdesignerbase/Page.h"
#include "reports/formdesignerbase/PageHeader.h"
#include "reports/formdesignerbase/PageSet.h"
#include "reports/formdesignerbase/ProductAttrMgr.h"

namespace fdes {
using namespace win;

// A combo row indexes this table directly, so the list must keep this order. Sizes are upright,
// width before height; FillSize swaps them for landscape. Codes do not follow the row order: code
// 7 is row 2, 8.5 x 14.
const Paper kPapers[8] = {
    {IDS_PAPER_FIRST, 2, 8.5f, 11.0f},      {IDS_PAPER_FIRST + 1, 3, 11.0f, 17.0f},
    {IDS_PAPER_FIRST + 2, 7, 8.5f, 14.0f},  {IDS_PAPER_FIRST + 3, 4, 11.69f, 16.54f},
    {IDS_PAPER_FIRST + 4, 0, 8.27f, 11.69f}, {IDS_PAPER_FIRST + 5, 5, 5.83f, 8.27f},
    {IDS_PAPER_FIRST + 6, 6, 10.12f, 14.33f}, {IDS_PAPER_FIRST + 7, 1, 7.17f, 10.12f},
};

int PaperRow(int code) {
    for (int i = 0; i < 8; ++i)
        if (kPapers[i].code == code) return i;
    return -1;
}

namespace {
fdb::CFormDesigner* Doc() { return fdb::CFormDesigner::Instance(); }
// Null when there is no main window or it is of another class, so callers test the result.
CMainFrame* MainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
}  // namespace

namespace {
}  // namespace

// ---------------------------------------------------------------- report type
CChooseReportTypeDlg::CChooseReportTypeDlg(CWnd* parent) : CDialog(IDD_REPORT_TYPE, parent) {}

BOOL CChooseReportTypeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const DlgList list(this, IDC_LIST);
    // Rows are added in collection order because OnOK passes the selected row to
    // GetReportAttrByIndex.
    for (const fdb::CReportAttr& a : fdb::CProductAttrMgr::Instance()->GetReportAttrCol()) {
        std::string name;
        a.GetName(name);
        list.AddString(name);
    }
    list.SetCurSel(0);
    return TRUE;
}

void CChooseReportTypeDlg::OnOK() {
    const int row = DlgList(this, IDC_LIST).GetCurSel();
    // Returning before CDialog::OnOK keeps the dialog open for another choice.
    if (row < 0) {
        AfxMessageBox(IDS_NO_REPORT_TYPE, MB_OK);
        return;
    }
    fdb::CFormDesigner* doc = Doc();
    // The save must come before the path and pages are reset below, while both still belong to the
    // old report. SendMessage returns only after the view has handled the command.
    if (doc->InqPageSet()->IsDirty() && AfxMessageBox(IDS_SAVE_CURRENT, MB_YESNO) == IDYES)
        if (CFrameWnd* f = MainFrame())
            if (CView* v = f->GetActiveView()) v->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    // The path now names the folder instead of the old report's file.
    CFormDesignerApp::TemplatePath() = CFormDesignerApp::DesignerFolder();
    fdb::CReportAttr* type = fdb::CProductAttrMgr::Instance()->GetReportAttrByIndex(row);
    if (!type) return;
    std::string name;
    type->GetName(name);
    doc->ResetAllPage();
    doc->SetReportType(type->GetReportTypeID());
    CFormDesignerApp::SetMainTitle(name);
    if (CMainFrame* f = MainFrame()) f->SetSupportFlags(type);
    CDialog::OnOK();
}

// ---------------------------------------------------------------- page setup
BEGIN_MESSAGE_MAP(CPrintSetupDlg, CDialog)
ON_CBN_SELCHANGE(IDC_LIST, OnPaperChange)
ON_BN_CLICKED(IDC_PORTRAIT, OnOrientation)
ON_BN_CLICKED(IDC_LANDSCAPE, OnOrientation)
END_MESSAGE_MAP()

CPrintSetupDlg::CPrintSetupDlg(CWnd* parent) : CDialog(IDD_PAGE_SETUP, parent) {}

// Computes the size from the selected paper and orientation into the members only; the caller
// shows it with UpdateData(FALSE). Row 2 in landscape gives 14 x 8.5.
void CPrintSetupDlg::FillSize() {
    // GetCurSel gives -1 with nothing selected, which would index before the table; row 0 is used
    // instead.
    const int row = std::max(0, DlgCombo(this, IDC_LIST).GetCurSel());
    const bool landscape = IsDlgButtonChecked(IDC_LANDSCAPE) == BST_CHECKED;
    m_width = landscape ? kPapers[row].height : kPapers[row].width;
    m_height = landscape ? kPapers[row].width : kPapers[row].height;
}

BOOL CPrintSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (const Paper& p : kPapers) DlgCombo(this, IDC_LIST).AddString(LoadText(p.nameId));
    fdb::CFormDesigner* doc = Doc();
    const int mode = doc->InqPageMode();
    // A page mode is the paper code, plus 1000 for landscape. Mode 1007 splits into landscape and
    // code 7, which is row 2. An unknown code falls back to row 0.
    const bool landscape = mode >= 1000;
    const int row = PaperRow(landscape ? mode - 1000 : mode);
    DlgCombo(this, IDC_LIST).SetCurSel(row < 0 ? 0 : row);
    CheckDlgButton(IDC_PORTRAIT, landscape ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_LANDSCAPE, landscape ? BST_CHECKED : BST_UNCHECKED);
    // FillSize reads the combo and the landscape button, so both must be set first.
    FillSize();
    m_left = doc->InqMarginsLeft();
    m_top = doc->InqMarginsTop();
    m_right = doc->InqMarginsRight();
    m_bottom = doc->InqMarginsBottom();
    // Kept as the base of the scale factors in OnOK, since m_width and m_height change with each
    // new paper or orientation.
    m_oldWidth = m_width;
    m_oldHeight = m_height;
    UpdateData(FALSE);
    return TRUE;
}

// Runs in both directions: UpdateData(FALSE) fills the fields, UpdateData(TRUE) reads and checks
// them. Each range check directly follows the transfer of its field, so a refusal points to the
// right control.
void CPrintSetupDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Text(dx, IDC_WIDTH, m_width);
    DDV_MinMaxFloat(dx, m_width, 0.1f, 22.0f);
    DDX_Text(dx, IDC_HEIGHT, m_height);
    DDV_MinMaxFloat(dx, m_height, 0.1f, 22.0f);
    DDX_Text(dx, IDC_MARGIN_LEFT, m_left);
    DDV_MinMaxFloat(dx, m_left, 0.0f, 22.0f);
    DDX_Text(dx, IDC_MARGIN_TOP, m_top);
    DDV_MinMaxFloat(dx, m_top, 0.0f, 22.0f);
    DDX_Text(dx, IDC_MARGIN_RIGHT, m_right);
    DDV_MinMaxFloat(dx, m_right, 0.0f, 22.0f);
    DDX_Text(dx, IDC_MARGIN_BOTTOM, m_bottom);
    DDV_MinMaxFloat(dx, m_bottom, 0.0f, 22.0f);
}

void CPrintSetupDlg::OnPaperChange() {
    FillSize();
    UpdateData(FALSE);
}
void CPrintSetupDlg::OnOrientation() { OnPaperChange(); }

void CPrintSetupDlg::OnOK() {
    // A refused field stops here, before the document is touched, and the dialog stays open.
    if (!UpdateData(TRUE)) return;
    fdb::CFormDesigner* doc = Doc();
    const int row = std::max(0, DlgCombo(this, IDC_LIST).GetCurSel());
    const bool landscape = IsDlgButtonChecked(IDC_LANDSCAPE) == BST_CHECKED;
    doc->SetPageMode(kPapers[row].code + (landscape ? 1000 : 0));
    doc->SetPapeWidth(m_width);
    doc->SetPapeHeight(m_height);
    // The shift must be taken before the new margins are stored, because it compares against the
    // old ones. It is in hundredths of an inch: a left margin going from 1.0 to 1.25 gives 25.
    const int dx = static_cast<int>((m_left - doc->InqMarginsLeft()) * 100);
    const int dy = static_cast<int>((m_top - doc->InqMarginsTop()) * 100);
    doc->SetMarginsLeft(m_left);
    doc->SetMarginsTop(m_top);
    doc->SetMarginsRight(m_right);
    doc->SetMarginsBottom(m_bottom);
    // Turning Letter from portrait to landscape gives sx = 11 / 8.5, about 1.29, and sy = 8.5 /
    // 11, about 0.77. The test for zero avoids a division by zero.
    const float sx = m_oldWidth > 0 ? m_width / m_oldWidth : 1.0f;
    const float sy = m_oldHeight > 0 ? m_height / m_oldHeight : 1.0f;
    if (fdb::CPage* page = doc->InqPageSet()->InqCurrentPage()) {
        fdb::CLayeroutToolEx tool;
        tool.ScalePageCtrls(page, sx, sy);
        fdb::CLayeroutToolEx::MovePageCtrls(page, fdb::CFDDrawTool::CordConvert_PrintToView(dx),
                                            fdb::CFDDrawTool::CordConvert_PrintToView(dy));
        // Snapping comes last because scaling and moving can leave controls off the grid.
        fdb::CLayeroutToolEx::AlignGridLine_Page(page);
        page->SetDirtyState();
    }
    CDialog::OnOK();
}

// ---------------------------------------------------------------- header and footer
BEGIN_MESSAGE_MAP(CPageNumberDlg, CDialog)
ON_BN_CLICKED(IDC_NUMBER_ENABLE, OnNumberRadio)
ON_BN_CLICKED(IDC_NUMBER_DISABLE, OnNumberRadio)
ON_BN_CLICKED(IDC_DATE_ENABLE, OnDateRadio)
ON_BN_CLICKED(IDC_DATE_DISABLE, OnDateRadio)
END_MESSAGE_MAP()

CPageNumberDlg::CPageNumberDlg(bool header, CWnd* parent) : CDialog(IDD_PAGE_NUMBER, parent), m_header(header) {}

namespace {
// Any alignment other than 0 or 2 shows as the middle row. AlignOfRow does the same in reverse, so
// a missing selection (-1) is stored as 1.
int RowOfAlign(int a) { return a == 0 ? 0 : a == 2 ? 2 : 1; }
int AlignOfRow(int r) { return r == 0 ? 0 : r == 2 ? 2 : 1; }
}  // namespace

BOOL CPageNumberDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadText(m_header ? IDS_PAGE_HEADER : IDS_PAGE_FOOTER).c_str());
    for (int id : {IDC_NUMBER_ALIGN, IDC_DATE_ALIGN, IDC_TEXT_ALIGN})
        for (unsigned i = 0; i < 3; ++i) DlgCombo(this, id).AddString(LoadText(IDS_ALIGN_LEFT + i));
    const CTime now = CTime::GetCurrentTime();
    // The list shows today's date in each format, but only the row number is stored, so this order
    // defines the format codes 0 to 2.
    for (const char* f : {"%Y/%m/%d", "%m/%d/%Y", "%d/%m/%Y"}) {
        std::string text = now.Format(f).GetString();
        if (text.size() > 127) text.resize(127);
        DlgCombo(this, IDC_DATE_FORMAT).AddString(text.c_str());
    }
    // Page 0 stands for the whole report here, since OnOK writes the same settings to every page.
    fdb::CPage* page0 = Doc()->InqPageSet()->InqPage(0);
    if (!page0) return TRUE;
    fdb::CPageHeader* h = m_header ? static_cast<fdb::CPageHeader*>(page0->InqPageHeader())
                                   : static_cast<fdb::CPageHeader*>(page0->InqPageFooter());
    int show = 0, pos = 1;
    h->InqPageNumber(show, pos);
    ::win::CheckRadioButton(m_hWnd, IDC_NUMBER_ENABLE, IDC_NUMBER_DISABLE, show ? IDC_NUMBER_ENABLE : IDC_NUMBER_DISABLE);
    DlgCombo(this, IDC_NUMBER_ALIGN).SetCurSel(show ? RowOfAlign(pos) : 1);
    // Set by hand because CheckRadioButton sends no click, so the radio handlers do not run on
    // opening.
    DlgCombo(this, IDC_NUMBER_ALIGN).Enable(show != 0);
    // Reuses show and pos: from here on they describe the date, no longer the page number.
    h->InqShowDate(show, pos);
    int dshow = 0, format = 0;
    h->InqShowDateFormat(dshow, format);
    ::win::CheckRadioButton(m_hWnd, IDC_DATE_ENABLE, IDC_DATE_DISABLE, show ? IDC_DATE_ENABLE : IDC_DATE_DISABLE);
    DlgCombo(this, IDC_DATE_ALIGN).SetCurSel(show ? RowOfAlign(pos) : 1);
    DlgCombo(this, IDC_DATE_FORMAT).SetCurSel(show && format >= 0 && format <= 2 ? format : 0);
    DlgCombo(this, IDC_DATE_ALIGN).Enable(show != 0);
    DlgCombo(this, IDC_DATE_FORMAT).Enable(show != 0);
    // Text accepted by OnOK, at most 254 characters plus the terminator, fits this buffer.
    char text[256] = {};
    int textPos = 1;
    h->InqCustomText(text, textPos);
    SetDlgItemText(IDC_CUSTOM_TEXT, text);
    DlgCombo(this, IDC_TEXT_ALIGN).SetCurSel(text[0] ? RowOfAlign(textPos) : 1);
    return TRUE;
}

// Serves both radio buttons, so it reads the resulting state instead of asking which one was
// clicked.
void CPageNumberDlg::OnNumberRadio() { DlgCombo(this, IDC_NUMBER_ALIGN).Enable(IsDlgButtonChecked(IDC_NUMBER_ENABLE) == BST_CHECKED); }
void CPageNumberDlg::OnDateRadio() {
    const BOOL on = IsDlgButtonChecked(IDC_DATE_ENABLE) == BST_CHECKED;
    DlgCombo(this, IDC_DATE_ALIGN).Enable(on);
    DlgCombo(this, IDC_DATE_FORMAT).Enable(on);
}

void CPageNumberDlg::OnOK() {
    CString text;
    GetDlgItemText(IDC_CUSTOM_TEXT, text);
    // Checked before the loop, so text that is too long changes no page and leaves the dialog
    // open.
    if (text.GetLength() > 254) {
        AfxMessageBox("Please enter no more than 254 characters.", MB_OK);
        return;
    }
    const int numberShown = IsDlgButtonChecked(IDC_NUMBER_ENABLE) == BST_CHECKED;
    const int numberAlign = AlignOfRow(DlgCombo(this, IDC_NUMBER_ALIGN).GetCurSel());
    const int dateShown = IsDlgButtonChecked(IDC_DATE_ENABLE) == BST_CHECKED;
    const int dateAlign = AlignOfRow(DlgCombo(this, IDC_DATE_ALIGN).GetCurSel());
    const int row = DlgCombo(this, IDC_DATE_FORMAT).GetCurSel();
    const int format = row == 1 ? 1 : row == 2 ? 2 : 0;
    const int textAlign = AlignOfRow(DlgCombo(this, IDC_TEXT_ALIGN).GetCurSel());
    fdb::CPageSet* pages = Doc()->InqPageSet();
    // Each page holds its own header and footer, so the settings are repeated for all of them, and
    // each page is marked as changed even if its values stay the same.
    for (int i = 0; i < pages->InqPageCount(); ++i) {
        fdb::CPage* page = pages->InqPage(i);
        fdb::CPageHeader* h = m_header ? static_cast<fdb::CPageHeader*>(page->InqPageHeader())
                                       : static_cast<fdb::CPageHeader*>(page->InqPageFooter());
        h->SetPageNumber(numberShown, numberAlign);
        h->SetCustomText(text.GetString(), textAlign);
        h->SetShowDate(dateShown, dateAlign);
        // Gets the same flag as SetShowDate, so the two stored flags agree.
        h->SetShowDateFormat(dateShown, format);
        page->SetDirtyState();
    }
    CDialog::OnOK();
}

// ---------------------------------------------------------------- move step
CMoveSpeedSetDlg::CMoveSpeedSetDlg(int step, CWnd* parent) : CDialog(IDD_MOVE_SPEED, parent), m_step(step) {}

BOOL CMoveSpeedSetDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    for (unsigned i = 0; i < 3; ++i) DlgCombo(this, IDC_LIST).AddString(LoadText(IDS_STEP_1 + i));
    // A step other than 1, 5 or 10 leaves the list without a selection.
    DlgCombo(this, IDC_LIST).SetCurSel(m_step == 1 ? 0 : m_step == 5 ? 1 : m_step == 10 ? 2 : -1);
    return TRUE;
}

void CMoveSpeedSetDlg::OnOK() {
    const int row = DlgCombo(this, IDC_LIST).GetCurSel();
    // The result stays in m_step for the caller to read after OK; row 1 gives 5.
    m_step = row == 0 ? 1 : row == 1 ? 5 : 10;
    CDialog::OnOK();
}

}  // namespace fdes
