// The event records the window library hands to a window's virtual
// operations: built by the raiser, passed by value. Positions are library
// coordinates (y up from the bottom of the client area).
#pragma once

#include <cstdint>

#include "lib/window/IntPair.h"
#include "lib/window/IntRect.h"

namespace win {
class CWnd;
}

// The base of every event; it carries nothing the library sets or reads.
class WinEvent {
public:
    virtual ~WinEvent() = default;
};

class MouseEvent : public WinEvent {
public:
    // Button codes: 0 left, 1 middle, 2 right, -1 none.
    MouseEvent(std::int32_t button, const IntPoint& position) : button_(button), position_(position) {}
    bool IsLeftButton() const { return button_ == 0; }
    bool IsMiddleButton() const { return button_ == 1; }
    bool IsRightButton() const { return button_ == 2; }
    std::int32_t Button() const { return button_; }
    IntPoint Position() const { return position_; }

private:
    std::int32_t button_;
    IntPoint position_;
};

class KeyEvent : public WinEvent {
public:
    KeyEvent(std::int32_t kind, std::uint16_t key, std::uint16_t repeat, std::uint8_t character)
        : kind_(kind), key_(key), repeat_(repeat), character_(character) {}
    // 0 from a ChildAppWindow; the key message's flag bit 0x1000 from a dialog.
    std::int32_t Kind() const { return kind_; }
    std::uint16_t Key() const { return key_; }
    std::uint16_t RepeatCount() const { return repeat_; }
    std::uint8_t Character() const { return character_; }

private:
    std::int32_t kind_;
    std::uint16_t key_;
    std::uint16_t repeat_;
    std::uint8_t character_;
};

class ResizeEvent : public WinEvent {
public:
    ResizeEvent(std::int32_t width, std::int32_t height) : size_(width, height) {}
    std::int32_t Width() const { return size_.Width(); }
    std::int32_t Height() const { return size_.Height(); }
    Extent Size() const { return size_; }

private:
    Extent size_;
};

class PaintEvent : public WinEvent {
public:
    // The four values as the raiser gives them (for a paint message the
    // platform's client rectangle: left 0, top 0, right width, bottom height).
    PaintEvent(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : area_(top, left, bottom, right) {}
    IntRect Area() const { return area_; }

private:
    IntRect area_;
};

class CommandEvent : public WinEvent {
public:
    CommandEvent(std::uint32_t kind, std::uint32_t id) : kind_(kind), id_(id) {}
    std::uint32_t Kind() const { return kind_; }
    std::uint32_t Id() const { return id_; }

private:
    std::uint32_t kind_;
    std::uint32_t id_;
};

class ScrollEvent : public WinEvent {
public:
    // Kinds: 0 thumb position, 1 page forward, 2 line forward, 3 thumb track,
    // 4 line back, 5 page back, 6 to the start, 7 to the end.
    ScrollEvent(std::uint32_t controlId, std::uint32_t kind, std::int32_t position, std::int32_t oldPosition,
                std::uint32_t noBar)
        : controlId_(controlId), kind_(kind), position_(position), oldPosition_(oldPosition), noBar_(noBar) {}
    std::uint32_t ControlId() const { return controlId_; }
    std::uint32_t Kind() const { return kind_; }
    std::int32_t Position() const { return position_; }
    std::int32_t OldPosition() const { return oldPosition_; }
    // 1 when the message came from no scroll-bar control.
    std::uint32_t NoBar() const { return noBar_; }

private:
    std::uint32_t controlId_;
    std::uint32_t kind_;
    std::int32_t position_;
    std::int32_t oldPosition_;
    std::uint32_t noBar_;
};

class ControlEvent : public WinEvent {
public:
    ControlEvent(win::CWnd* control, std::uint32_t id) : control_(control), id_(id) {}
    ControlEvent(win::CWnd* control, std::uint32_t id, std::int32_t value)
        : control_(control), id_(id), value_(value) {}
    win::CWnd* Control() const { return control_; }
    std::uint32_t Id() const { return id_; }
    std::int32_t Value() const { return value_; }

private:
    win::CWnd* control_;
    std::uint32_t id_;
    std::int32_t value_ = 0;
};

class ValueEvent : public WinEvent {
public:
    explicit ValueEvent(std::int32_t value) : value_(value) {}
    std::int32_t Value() const { return value_; }

private:
    std::int32_t value_;
};

class PointEvent : public WinEvent {
public:
    PointEvent() = default;
    explicit PointEvent(const IntPoint& position) : position_(position) {}
    IntPoint Position() const { return position_; }

private:
    IntPoint position_;
};
