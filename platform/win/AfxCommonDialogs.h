// The colour and font dialogs: dialogs of the layer (so a test's modal
// hook can answer them) with the system dialogs' control ids. The colour
// dialog offers the 48 basic colours and red, green and blue boxes; the
// font dialog the bundled screen fonts, a style and a size in points
// (96 pixels an inch), without effects or a script choice.
#pragma once

#include "platform/core/CString.h"
#include "platform/win/AfxDialog.h"

namespace win {

inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;
inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr DWORD CF_EFFECTS = 0x00000100;
inline constexpr DWORD CF_NOSCRIPTSEL = 0x00800000;
// Control ids of the system's dialogs.
inline constexpr int COLOR_RED_EDIT = 706;
inline constexpr int COLOR_GREEN_EDIT = 707;
inline constexpr int COLOR_BLUE_EDIT = 708;
inline constexpr int COLOR_BOX1 = 720;  // the basic colours
// cmb1 (0x0470) is the font face.
inline constexpr int cmb2 = 0x0471;     // style
inline constexpr int cmb3 = 0x0472;     // size

struct CHOOSECOLOR {
    DWORD lStructSize = sizeof(CHOOSECOLOR);
    HWND hwndOwner = nullptr;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr;
    DWORD Flags = 0;
};

struct CHOOSEFONT {
    DWORD lStructSize = sizeof(CHOOSEFONT);
    HWND hwndOwner = nullptr;
    LOGFONT* lpLogFont = nullptr;
    int iPointSize = 0;  // tenths of a point
    DWORD Flags = 0;
    COLORREF rgbColors = 0;
};

class CColorDialog : public CDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF c);
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CHOOSECOLOR m_cc;
    static COLORREF BasicColor(int index);  // 0..47

private:
    DialogTemplate m_template;
    bool m_filling = false;
};

class CFontDialog : public CDialog {
public:
    explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* printer = nullptr, CWnd* parent = nullptr);
    INT_PTR DoModal() override;
    void GetCurrentFont(LOGFONT* lf) const { if (lf) *lf = m_lf; }
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
    BOOL IsBold() const { return m_lf.lfWeight >= 600; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }
    BOOL OnInitDialog() override;
    void OnOK() override;
    CHOOSEFONT m_cf;
    LOGFONT m_lf;

private:
    DialogTemplate m_template;
};

}  // namespace win
