// The kit's visual managers: the looks of tool bars and menus. One manager
// is current for the process; tool bars paint with its colours and the
// menu bars and popups of every frame take its menu colours.
#pragma once

#include <memory>

#include "platform/win/AfxWnd.h"

namespace win {

class CBCGPVisualManager : public CObject {
    DECLARE_DYNCREATE(CBCGPVisualManager)
public:
    CBCGPVisualManager() = default;
    ~CBCGPVisualManager() override = default;

    // Makes an object of the class current (nullptr: the standard look),
    // gives the menus its colours and repaints the layer's windows.
    static void SetDefaultManager(const CRuntimeClass* cls);
    static CBCGPVisualManager* GetInstance();

    // The class library's 2000-style bars; kept, the colours decide the look.
    void SetLook2000(BOOL on = TRUE) { m_bLook2000 = on; }
    BOOL IsLook2000() const { return m_bLook2000; }

    virtual COLORREF GetToolBarFace() const { return RGB(240, 240, 240); }
    virtual COLORREF GetToolBarGripper() const { return RGB(160, 160, 160); }
    virtual COLORREF GetToolBarText() const { return RGB(0, 0, 0); }
    virtual COLORREF GetToolBarGrayText() const { return RGB(160, 160, 160); }
    virtual COLORREF GetButtonPressed() const { return RGB(200, 200, 200); }
    virtual COLORREF GetButtonChecked() const { return RGB(220, 220, 230); }
    virtual COLORREF GetButtonBorder() const { return RGB(120, 120, 120); }
    virtual COLORREF GetMenuFace() const { return RGB(240, 240, 240); }
    virtual COLORREF GetMenuText() const { return RGB(0, 0, 0); }
    virtual COLORREF GetMenuHighlight() const { return RGB(0, 120, 215); }
    virtual COLORREF GetMenuHighlightText() const { return RGB(255, 255, 255); }

private:
    BOOL m_bLook2000 = FALSE;
};

// Office XP: light bars, pale blue selection framed in dark blue.
class CBCGPVisualManagerXP : public CBCGPVisualManager {
    DECLARE_DYNCREATE(CBCGPVisualManagerXP)
public:
    COLORREF GetToolBarFace() const override { return RGB(239, 237, 229); }
    COLORREF GetToolBarGripper() const override { return RGB(187, 184, 171); }
    COLORREF GetButtonPressed() const override { return RGB(133, 146, 181); }
    COLORREF GetButtonChecked() const override { return RGB(212, 213, 216); }
    COLORREF GetButtonBorder() const override { return RGB(10, 36, 106); }
    COLORREF GetMenuFace() const override { return RGB(252, 252, 249); }
    COLORREF GetMenuHighlight() const override { return RGB(182, 189, 210); }
    COLORREF GetMenuHighlightText() const override { return RGB(0, 0, 0); }
};

// Windows XP themes: beige bars, blue selection.
class CBCGPWinXPVisualManager : public CBCGPVisualManagerXP {
    DECLARE_DYNCREATE(CBCGPWinXPVisualManager)
public:
    // The themed look is always available here.
    static BOOL IsWinXPThemeAvailable() { return TRUE; }
    COLORREF GetToolBarFace() const override { return RGB(236, 233, 216); }
    COLORREF GetToolBarGripper() const override { return RGB(192, 192, 168); }
    COLORREF GetButtonPressed() const override { return RGB(225, 224, 210); }
    COLORREF GetButtonChecked() const override { return RGB(252, 252, 249); }
    COLORREF GetButtonBorder() const override { return RGB(0, 60, 116); }
    COLORREF GetMenuFace() const override { return RGB(255, 255, 255); }
    COLORREF GetMenuHighlight() const override { return RGB(49, 106, 197); }
    COLORREF GetMenuHighlightText() const override { return RGB(255, 255, 255); }
};

// Office 2003: blue bars, orange pressed buttons.
class CBCGPVisualManager2003 : public CBCGPVisualManagerXP {
    DECLARE_DYNCREATE(CBCGPVisualManager2003)
public:
    COLORREF GetToolBarFace() const override { return RGB(196, 218, 250); }
    COLORREF GetToolBarGripper() const override { return RGB(39, 65, 118); }
    COLORREF GetButtonPressed() const override { return RGB(254, 128, 62); }
    COLORREF GetButtonChecked() const override { return RGB(255, 192, 111); }
    COLORREF GetButtonBorder() const override { return RGB(0, 0, 128); }
    COLORREF GetMenuFace() const override { return RGB(246, 246, 246); }
    COLORREF GetMenuHighlight() const override { return RGB(255, 238, 194); }
    COLORREF GetMenuHighlightText() const override { return RGB(0, 0, 0); }
};

}  // namespace win
