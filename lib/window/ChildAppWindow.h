// ChildAppWindow: the base of every window a classic program draws in, on
// the platform's frame window. It speaks library coordinates (y up from the
// bottom of the client area; window positions counted from the bottom of
// the parent's client area, or of the screen), turns key, system-key, size,
// paint and activation messages into calls of its event operations, and draws
// with the window's own device context, which keeps the selected pen.
#pragma once

#include <cstdint>
#include <string>

#include "lib/window/Color.h"
#include "lib/window/IntPair.h"
#include "lib/window/IntRect.h"
#include "lib/window/WinEvent.h"
#include "platform/win/AfxFrame.h"

class Brush;
class GraphicObject;
class Menu;
class Pen;
class Pointer;

namespace win {
class CWinApp;
}

class ChildAppWindow : public win::CFrameWnd {
    DECLARE_DYNCREATE(ChildAppWindow)
public:
    // Kinds that choose the creation style (see PreCreateWindow): 1 the
    // prompt line (child, visible, disabled, thin border), 2 overlapped, 3
    // overlapped with scroll bars, 4 to 7 and 9 child styles; any other kind
    // keeps the style given.
    ChildAppWindow(win::CWnd* parent, std::uint32_t style, std::int32_t kind);
    // No parent, kind 0, the platform's frame class, the overlapped style.
    ChildAppWindow();
    ~ChildAppWindow() override;

    BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(win::MSG* msg) override;
    // The object belongs to whoever made it: closing the window does not
    // delete it (the platform frame's default would).
    void PostNcDestroy() override;

    // Event operations; the defaults do nothing and return 1.
    virtual int MouseButtonDown(MouseEvent e);
    virtual int MouseButtonUp(MouseEvent e);
    virtual int MouseMove(MouseEvent e);
    virtual int MouseEvent4(MouseEvent e);
    virtual int MouseEvent5(MouseEvent e);
    virtual int KeyDown(KeyEvent e);
    virtual int KeyUp(KeyEvent e);
    virtual int Resize(ResizeEvent e);
    virtual int Paint(PaintEvent e);
    virtual int Activate(WinEvent e);
    virtual int Deactivate(WinEvent e);
    virtual void Spare(std::uint32_t word);

    win::HWND Handle() const { return m_hWnd; }
    // (left 0, top = client height, right = client width, bottom 0).
    IntRect ClientArea() const;
    void SetFocus();
    // The parent's frame rectangle (the window's own without a parent) with
    // y counted from the bottom of the screen.
    IntRect ParentArea();
    void SetCaption(const char* text);
    Pointer* GetPointer() const { return pointer_; }
    Pointer* ChangePointer(Pointer* p);
    // The colour stays the caller's and must outlive its use.
    Color* ChangeBackground(Color* c);
    Extent GetTextExtent(const char* text);
    bool IsVisible() const;
    IntPoint GetPos() const { return {0, 0}; }
    IntPoint ChangePos(const IntPoint& p);
    // Moves the frame's top-left corner to (x, y) of another window's client
    // area, in its pixels from the client's left and top, whether this
    // window is a child or a top-level window of its own.
    void PlaceAt(const ChildAppWindow& other, int x, int y);
    Extent ChangeSize(const Extent& e);
    Extent Size() const;
    // 0 normal, 1 maximised, 2 minimised; other values do nothing.
    void Show(int mode);
    void Hide();
    // The pen stays the caller's; the window draws with it until the next
    // ChangePen. Returns the pen it held before.
    Pen* ChangePen(Pen* p);
    Pen* CurrentPen() const { return currentPen_; }
    Pen* DefaultPen() const { return defaultPen_; }
    void CaptureMouse(int flag);
    void Repaint();
    // The text's lower-left corner at the point.
    void PaintText(const char* text, const IntPoint& p);
    void Clear();
    // Platform client coordinates, edges included.
    bool ContainsPoint(std::int32_t x, std::int32_t y) const;
    IntPoint MoveTo(const IntPoint& p);
    // Draws from the drawing position to p with the current pen; a line to
    // the drawing position itself still sets its one pixel.
    void LineTo(const IntPoint& p);
    IntPoint DrawingPosition() const { return position_; }
    win::CWnd* GetParentWindow() const { return parent_; }
    virtual void Draw(GraphicObject* object);
    int ChangeMenu(Menu* menu);

    // Inert operations kept for the programs that call them.
    void SetStyle(std::uint32_t) {}
    void Disable() {}
    void EnableMaxBox(int) {}
    void EnableBorder(int) {}
    void PaintRectangle(const IntRect&) {}
    Brush* ChangeBrush(Brush* b) { return b; }
    void EnableVScroll(int) {}
    void EnableHScroll(int) {}

    std::int32_t WindowKind() const { return kind_; }
    // The previous key-down key of the key translation, shared by every
    // window of the program.
    static std::uint32_t PreviousKey();
    static void ResetPreviousKey();

protected:
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    void OnSize(UINT type, int cx, int cy);
    void OnActivate(UINT state, win::CWnd* other, BOOL minimized);
    // The erased window is drawn again by Paint, so that whatever the
    // platform uncovers or a Repaint invalidates shows its content.
    void OnPaint();

    // The client height in pixels, 0 without a window.
    int ClientHeight() const;

    // The left button as the event operations: a press captures the mouse
    // and calls MouseButtonDown; moves while captured call MouseMove; the
    // release of the capture calls MouseButtonUp and frees the mouse; y is
    // counted up from the client bottom. True when the message was one of
    // these three (it is then handled, answer 0). A window that wants the
    // mouse so calls it first from its WindowProc; the base leaves mouse
    // messages to the platform.
    bool TranslateLeftButton(UINT message, win::LPARAM lParam);

private:
    void CreateFrame(win::CWnd* parent, std::uint32_t style, bool ownClass);
    void MakeDefaultPen();

    win::HCURSOR cursor_ = nullptr;
    Pointer* pointer_ = nullptr;
    Color* background_ = nullptr;
    win::CWnd* parent_ = nullptr;
    win::HBRUSH brush_ = nullptr;
    Pen* currentPen_ = nullptr;
    Pen* defaultPen_ = nullptr;
    win::HPEN platformPen_ = nullptr;
    IntPoint position_;
    std::int32_t kind_ = 0;
    // The window class of this window alone, so that its background brush
    // is nobody else's; empty for the default constructor's shared class.
    std::string className_;
    win::HBRUSH classBrush_ = nullptr;
    // The shared class's brush before ChangeBackground replaced it.
    win::HBRUSH sharedClassBrush_ = nullptr;

    DECLARE_MESSAGE_MAP()
};

// The running application object of the platform (used to load cursors).
win::CWinApp* AppInstance();
// The library's trace output for "not implemented" notes; it writes nothing.
void WinTrace(const char* text);
