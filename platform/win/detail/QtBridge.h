// The Qt 6 side of the window layer: the widget that shows one window, the
// client widget that shows its retained image, and the hooks between Qt
// input and the layer's queue. Private to platform/win.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/win/detail/State.h"

class QMenuBar;
class QScrollBar;
class QLabel;
class QToolButton;

namespace win::detail {

// Shows a window's client area: paints the retained image. Controls use
// their own Qt widget as client instead.
class ClientArea final : public QWidget {
public:
    ClientArea(WindowRec* rec, QWidget* parent);
    WindowRec* rec;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// One window: frame, optional caption bar, menu bar, scroll bars and the
// client widget, laid out from the window's style.
class WinWidget final : public QWidget {
public:
    WinWidget(WindowRec* rec, QWidget* parent, Qt::WindowFlags flags);
    ~WinWidget() override;

    WindowRec* rec;
    QWidget* client = nullptr;
    QWidget* caption = nullptr;
    QLabel* captionText = nullptr;
    QMenuBar* menuBar = nullptr;
    QScrollBar* vbar = nullptr;
    QScrollBar* hbar = nullptr;
    bool syncing = false;
    std::uint64_t menuVersion = 0;

    void Layout();

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
};

// Controls.cpp: the Qt widget of a built-in control class, its text and
// state kept in step with the window record.
QWidget* CreateControlWidget(WindowRec* w, QWidget* parent);
void ControlTextChanged(WindowRec* w);
void ControlEnabledChanged(WindowRec* w);
// Redraws a control's widget (InvalidateRect of a control window).
void ControlRepaint(WindowRec* w);

// Menus.cpp: fills a Qt menu bar from a menu handle; actions post
// WM_COMMAND to the owner.
void BuildMenuBar(QMenuBar* bar, HMENU menu, HWND owner);
std::uint64_t MenuVersion(HMENU menu);

// Alt+letter on a window with a menu bar opens that menu (or runs a command
// on the bar); false when no item has the mnemonic.
bool OpenMenuByMnemonic(WindowRec* w, char ch);

// Input helpers shared with Input.cpp.
QWidget* InputTargetWidget(WindowRec* w, QPoint clientPoint);
void EnqueueInput(const MSG& m);
DWORD StoreInputEvent(QWidget* receiver, const QEvent* e);
void DeferWidgetDelete(QWidget* w);
void FreeWidgets();
bool Replaying();
// Moves a child window with the pointer until the left button comes up.
void StartCaptionDrag(HWND hwnd, POINT screen);
// Shows a tool tip at a client point of the window (nothing headless).
void ShowToolTipUi(WindowRec* w, QPoint clientPoint, const QString& text);
// Sends an event to a widget past the input filter (the control's own turn).
void ReplayEvent(QWidget* target, QEvent* e);

}  // namespace win::detail
