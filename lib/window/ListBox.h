// ListBox: a list control of a DialogWindow, looked up by id at each call;
// a missing list answers the fixed values noted.
#pragma once

#include <cstdint>

#include "lib/window/IntPair.h"
#include "platform/win/WinDefs.h"

class DialogWindow;

class ListBox {
public:
    ListBox(DialogWindow* dialog, std::int32_t id) : dialog_(dialog), id_(id) {}
    // The creating form makes nothing.
    ListBox(DialogWindow* dialog, std::int32_t id, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
        : dialog_(dialog), id_(id) {}
    virtual ~ListBox() = default;

    void SetFocus();
    void Enable();
    void Disable();
    void Show();
    void Hide();
    IntPoint GetPos() const;  // [(0, 0)]
    IntPoint ChangePos(const IntPoint& p);
    Extent Size() const;  // [(0, 0)]
    Extent ChangeSize(const Extent& e);
    win::HWND Handle() const;  // [none]

    // The selected entry's index, -1 when none is selected [0].
    std::int32_t GetSelection() const;
    // The new entry's index [-1].
    std::int32_t AddString(const char* text);
    std::int32_t Count() const;  // [0]
    bool SetSelection(std::int32_t index);  // [false]
    // The selected entry's text, cut to size - 1 characters; false when
    // nothing is selected [false].
    bool GetSelectedText(char* buffer, int size) const;
    // index -1 deletes the selected entry [false].
    bool DeleteString(std::int32_t index);

private:
    DialogWindow* dialog_;
    std::int32_t id_;
};
