// Scroll-bar controls of a DialogWindow, named by dialog and control id and
// looked up at each call (a missing bar answers the fixed values noted).
// The line and page steps are class-wide, shared by every dialog: the
// dialogs' scroll translation reads them.
#pragma once

#include <cstdint>

#include "lib/window/IntPair.h"
#include "platform/win/WinDefs.h"

class DialogWindow;

class ScrollBar {
public:
    virtual ~ScrollBar() = default;
    ScrollBar(const ScrollBar&) = delete;
    ScrollBar& operator=(const ScrollBar&) = delete;

    void SetFocus();
    void Enable();
    void Disable();
    void Show();
    void Hide();
    IntPoint GetPos() const;  // [(0, 0)]
    IntPoint ChangePos(const IntPoint& p);
    Extent Size() const;  // [(0, 0)]
    Extent ChangeSize(const Extent& e);

    ScrollRange GetRange() const;  // [(0, 0)]
    void SetRange(const ScrollRange& range);
    std::int32_t GetThumbPos() const;  // [0]
    void SetThumbPos(std::int32_t position);

protected:
    ScrollBar() = default;
    win::HWND Bar() const;

    DialogWindow* dialog_ = nullptr;
    std::int32_t id_ = 0;
    win::HWND created_ = nullptr;
};

class VertScrollBar : public ScrollBar {
public:
    VertScrollBar(DialogWindow* dialog, std::int32_t id);
    // Makes a hidden vertical bar with the id in the dialog, of the size,
    // at the position.
    VertScrollBar(DialogWindow* dialog, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                  std::int32_t height);
    // Both vertical steps go back to 1, for every dialog.
    ~VertScrollBar() override;

    static void SetLineStep(std::int32_t n);
    static void SetPageStep(std::int32_t n);
    static std::int32_t LineStep();
    static std::int32_t PageStep();
};

class HorizScrollBar : public ScrollBar {
public:
    HorizScrollBar(DialogWindow* dialog, std::int32_t id);
    // The creating form makes nothing: the object wraps no bar.
    HorizScrollBar(DialogWindow* dialog, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t height);
    // Both horizontal steps go back to 1, for every dialog.
    ~HorizScrollBar() override;

    static void SetLineStep(std::int32_t n);
    static void SetPageStep(std::int32_t n);
    static std::int32_t LineStep();
    static std::int32_t PageStep();
};
