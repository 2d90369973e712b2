// Edit and SingleLineEdit: an edit field of a DialogWindow, looked up by id
// at each call; a missing field answers the fixed values noted.
#pragma once

#include <cstdint>

#include "lib/window/IntPair.h"
#include "platform/win/WinDefs.h"

class DialogWindow;

class Edit {
public:
    Edit(DialogWindow* dialog, std::int32_t id) : dialog_(dialog), id_(id) {}
    virtual ~Edit() = default;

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
    void SetStyle(std::uint32_t) {}
    // At most n characters can be typed.
    void LimitText(std::int32_t n);
    TextRange GetSelection() const;  // [(0, 0)]
    // Selects the range and scrolls the caret into view.
    void SetSelection(const TextRange& range);
    int IsModified() const;  // [0]
    // The length of the line holding the caret [1].
    std::int32_t LineLength() const;

protected:
    win::HWND Field() const;

    DialogWindow* dialog_;
    std::int32_t id_;
};

class SingleLineEdit : public Edit {
public:
    SingleLineEdit(DialogWindow* dialog, std::int32_t id) : Edit(dialog, id) {}
    // The creating form makes nothing.
    SingleLineEdit(DialogWindow* dialog, std::int32_t id, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
        : Edit(dialog, id) {}
};
