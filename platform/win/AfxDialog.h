// Dialog classes: CDialog (modal through the dialog manager's modal loop,
// or modeless), CFileDialog (the layer's own file dialog with filters, a
// default extension, an added template and the file-name check that can
// refuse a name) and CPrintDialog.
#pragma once

#include <string>

#include "platform/win/AfxGdi.h"
#include "platform/win/AfxWnd.h"
#include "platform/win/Print.h"

namespace win {

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDHelp(templateId), m_pParentWnd(parent) {}
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

    virtual INT_PTR DoModal();
    // Modeless: the dialog window is made now, hidden unless its template says visible.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate* tmpl, CWnd* parent = nullptr);
    void EndDialog(int result);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* msg) override;
    void NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* ctl) { SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ctl->m_hWnd), 1); }
    void SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }
    DWORD GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }

    UINT m_nIDHelp = 0;
    LPCSTR m_lpszTemplateName = nullptr;
    const DialogTemplate* m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;
    int m_nModalResult = -1;
    HINSTANCE m_hInstance = nullptr;

protected:
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    BOOL CreateFromTemplate(const DialogTemplate* tmpl, HWND parent);
    DECLARE_MESSAGE_MAP()
};

struct OPENFILENAME {
    DWORD lStructSize = sizeof(OPENFILENAME);
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    LPCSTR lpstrFilter = nullptr;  // pairs of NUL-terminated strings, ended by an empty one
    DWORD nFilterIndex = 1;        // 1-based
    LPSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPSTR lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    LPCSTR lpstrInitialDir = nullptr;
    LPCSTR lpstrTitle = nullptr;
    DWORD Flags = 0;
    LPCSTR lpstrDefExt = nullptr;
    LPCSTR lpTemplateName = nullptr;
};

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // filter: "Text (*.txt)|*.txt|All (*.*)|*.*||", as the class library takes it.
    CFileDialog(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    // Sets the text of a standard control (edt1 ...) of the dialog frame.
    void SetControlText(int id, LPCSTR text);

    // TRUE refuses the name: the dialog stays open.
    virtual BOOL OnFileNameOK();
    virtual void OnTypeChange();
    virtual void OnFolderChange();
    virtual void OnInitDone();

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;

    // The frame of the dialog (the standard controls); this object is its
    // child holding the added template, as on the system.
    HWND FrameHwnd() const { return m_frame; }

    // Internal: the frame's own handling.
    void FrameInit(HWND frame);
    bool FrameCommand(int id, int code);
    void Refill();

private:
    std::string m_filterStore;
    std::string m_fileBuffer;
    std::string m_folder;
    std::string m_defExt;
    HWND m_frame = nullptr;
    std::string CurrentPattern() const;
};

class CPrintDialog : public CDialog {
public:
    explicit CPrintDialog(BOOL printSetupOnly, DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                                            PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    HDC GetPrinterDC() const { return m_pd.hDC; }
    HDC CreatePrinterDC();
    BOOL GetDefaults();
    PRINTDLG m_pd;
};

}  // namespace win
