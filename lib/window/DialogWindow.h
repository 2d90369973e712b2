// DialogWindow: the base of every dialog of the classic programs. The
// dialog window is made from its template when the object is built;
// Execute shows it and, for a modal dialog, runs the platform's modal loop
// with the library's own message step until Close stores a result.
// Platform messages and control notifications arrive at the virtual
// operations as event records in library coordinates (y up from the bottom
// of the client area). Enter and Escape end nothing by themselves.
// ModeLessDialog only shows itself and takes its keys before the main frame
// does.
#pragma once

#include <cstdint>

#include "lib/window/IntPair.h"
#include "lib/window/IntRect.h"
#include "lib/window/WinEvent.h"
#include "platform/win/AfxDialog.h"

class GraphicObject;
class Pen;
class Pointer;

class DialogWindow : public win::CDialog {
    DECLARE_DYNCREATE(DialogWindow)
public:
    // The result while a modal run is under way.
    static constexpr int kRunning = -2;

    DialogWindow(win::CWnd* parent, std::uint32_t resourceId);
    // No template, parent or window.
    DialogWindow();
    ~DialogWindow() override;

    BOOL OnCommand(win::WPARAM wParam, win::LPARAM lParam) override;
    // Returns 1 and does nothing else (no data exchange, no centring).
    BOOL OnInitDialog() override;
    // Neither ends the dialog: Enter and Escape leave it running.
    void OnOK() override;
    void OnCancel() override;

    // show mode: 0 normal, 1 maximised, 2 minimised. A modal dialog runs
    // until Close and returns its result; a modeless one is only shown (0).
    virtual int Execute(int mode);
    // Event operations; the defaults do nothing and return 1.
    virtual int Spare(WinEvent e);
    virtual int QueryEnd(WinEvent e);
    virtual int Closing(WinEvent e);
    virtual int Paint(PaintEvent e);
    virtual int Resize(ResizeEvent e);
    virtual int MouseButtonDown(MouseEvent e);
    virtual int MouseButtonUp(MouseEvent e);
    virtual int MouseMove(MouseEvent e);
    virtual int KeyDown(KeyEvent e);
    virtual int ControlClicked(ControlEvent e);
    virtual int TextChanged(ControlEvent e);
    virtual int FocusChanged(ControlEvent e);
    virtual int VScroll(ScrollEvent e);
    virtual int HScroll(ScrollEvent e);
    virtual int DoubleClicked(ControlEvent e);
    virtual int SelectionChanged(ControlEvent e);
    // A non-zero answer keeps DoubleClicked from being raised; default 0.
    virtual int DoubleClickQuery(ControlEvent e);

    win::HWND Handle() const { return m_hWnd; }
    IntRect ClientArea() const;
    // The frame rectangle with y counted from the bottom of the screen.
    IntRect Area() const;
    void SetCaption(const char* text);
    Pointer* ChangePointer(Pointer* p);
    Pointer* GetPointer() const { return pointer_; }
    Extent GetTextExtent(const char* text);
    bool IsVisible() const;
    void BringToTop();
    bool IsMinimized() const;
    // The frame's bottom-left corner, from the bottom-left of the parent's
    // client area (of the screen without a parent).
    IntPoint GetPos() const;
    IntPoint ChangePos(const IntPoint& p);
    Extent ChangeSize(const Extent& e);
    Extent Size() const;
    void Hide();
    void Update();
    // The stored result of a modal dialog; 0 for a modeless one.
    int Result() const;
    // Stores the result and ends the dialog with it.
    void Close(int value);
    void Disable();
    void Enable();
    void Draw(GraphicObject* object);
    // Screen coordinates of the frame, edges included.
    bool ContainsPoint(std::int32_t x, std::int32_t y) const;
    IntPoint MoveTo(const IntPoint& p);
    void LineTo(const IntPoint& p);
    Pen* ChangePen(Pen* p);
    Pen* CurrentPen() const { return currentPen_; }
    win::CWnd* GetParentWindow() const { return parent_; }
    bool IsModal() const { return modal_ != 0; }

protected:
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnLButtonDown(UINT flags, win::CPoint p);
    void OnLButtonUp(UINT flags, win::CPoint p);
    void OnMouseMove(UINT flags, win::CPoint p);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    void OnClose();
    BOOL OnQueryEndSession();
    void OnHScroll(UINT code, UINT pos, win::CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, win::CScrollBar* bar);
    BOOL OnHelpInfo(win::HELPINFO* info);

    int ClientHeight() const;
    // The kept device context, asked for on first use.
    win::HDC KeptDC();

    int modal_ = 1;

private:
    void MakeDefaultPen();
    void TranslateScroll(bool vertical, UINT code, UINT pos, win::CScrollBar* bar);
    int ParentClientHeight() const;

    win::HDC dc_ = nullptr;
    win::HCURSOR cursor_ = nullptr;
    Pointer* pointer_ = nullptr;
    win::CWnd* parent_ = nullptr;
    int result_ = kRunning;
    Pen* currentPen_ = nullptr;
    Pen* defaultPen_ = nullptr;
    win::HPEN platformPen_ = nullptr;
    IntPoint position_;

    DECLARE_MESSAGE_MAP()
};
