// StaticText: a label of a DialogWindow. Labels mark a mnemonic with "&",
// so SetText doubles every "&" of the text and GetText undoes it: the text
// shows as given. Without any control the kept position, size and text
// stand in.
#pragma once

#include <cstdint>
#include <string>

#include "lib/window/IntPair.h"
#include "platform/win/WinDefs.h"

class DialogWindow;

class StaticText {
public:
    StaticText(DialogWindow* dialog, std::int32_t id) : dialog_(dialog), id_(id) {}
    // Makes a hidden label with the text and id, of the size, at the place.
    StaticText(DialogWindow* dialog, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
               std::int32_t height, const char* text);
    virtual ~StaticText();
    StaticText(const StaticText&) = delete;
    StaticText& operator=(const StaticText&) = delete;

    void SetFocus();
    void Enable();
    void Disable();
    void Show();
    void Hide();
    IntPoint GetPos() const;
    IntPoint ChangePos(const IntPoint& p);
    Extent Size() const;
    Extent ChangeSize(const Extent& e);

    // At most size - 1 characters of the shown text; the count.
    int GetText(char* buffer, int size) const;
    void SetText(const char* text);
    std::int32_t TextLength() const;

    // Texts are held in 260-character buffers, the terminator included.
    static constexpr std::size_t kBufferSize = 260;
    static std::string DoubleAmpersands(const std::string& text);
    static std::string SingleAmpersands(const std::string& text);

private:
    win::HWND Control() const;

    DialogWindow* dialog_;
    std::int32_t id_;
    IntPoint position_;
    Extent size_;
    std::string text_;
    win::HWND created_ = nullptr;
};
