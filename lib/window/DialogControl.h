// Button controls of a DialogWindow: DialogControl with RadioButton,
// PushButton and CheckBox. A wrapper acts on the control it created, else
// on the dialog's item with its id, looked up at each call; a missing
// control answers the fixed values noted.
#pragma once

#include <cstdint>

#include "lib/window/IntPair.h"
#include "platform/win/WinDefs.h"

class DialogWindow;

class DialogControl {
public:
    virtual ~DialogControl() = default;
    DialogControl(const DialogControl&) = delete;
    DialogControl& operator=(const DialogControl&) = delete;

    void SetFocus();
    void Enable();
    void Disable();
    void Show();
    void Hide();
    IntPoint GetPos() const;  // [(0, 0)]
    IntPoint ChangePos(const IntPoint& p);
    Extent Size() const;  // [(0, 0)]
    Extent ChangeSize(const Extent& e);
    // Copies at most size - 1 characters and ends the buffer; the count.
    int GetText(char* buffer, int size) const;
    void SetText(const char* text);
    std::int32_t ControlId() const { return id_; }

protected:
    DialogControl(DialogWindow* dialog, std::int32_t id) : id_(id), dialog_(dialog) {}
    win::HWND Control() const;
    // Makes a visible child button of the style, empty text, then sizes and
    // places it.
    void CreateButton(std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void DestroyCreated();

    win::HWND created_ = nullptr;
    std::int32_t id_;
    DialogWindow* dialog_;
};

class RadioButton : public DialogControl {
public:
    RadioButton(DialogWindow* dialog, std::int32_t id) : DialogControl(dialog, id) {}
    // The creating form makes nothing.
    RadioButton(DialogWindow* dialog, std::int32_t id, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
        : DialogControl(dialog, id) {}
    int IsChecked() const;  // [0]
    void SetCheck(int state);
};

class PushButton : public DialogControl {
public:
    PushButton(DialogWindow* dialog, std::int32_t id) : DialogControl(dialog, id) {}
    PushButton(DialogWindow* dialog, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
               std::int32_t height);
    ~PushButton() override;
};

class CheckBox : public DialogControl {
public:
    CheckBox(DialogWindow* dialog, std::int32_t id) : DialogControl(dialog, id) {}
    CheckBox(DialogWindow* dialog, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
             std::int32_t height);
    ~CheckBox() override;
    int IsChecked() const;  // [0]
    void SetCheck(int state);
};
