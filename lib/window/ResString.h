// ResString: a string-table text, cut to a buffer size that counts the
// terminator; TextItem: a positioned, coloured text record.
#pragma once

#include <cstdint>
#include <string>

#include "lib/window/Color.h"
#include "lib/window/IntPair.h"

class ResString {
public:
    // Empty (length 0) when id is 0 or the string table has no such text.
    // At most min(size, 260) - 1 characters are kept.
    ResString(std::uint32_t id, int size);

    const char* Text() const { return text_.c_str(); }
    std::int32_t Length() const { return static_cast<std::int32_t>(text_.size()); }

private:
    std::string text_;
};

class TextItem {
public:
    // The text is cut to 119 characters; the last word is ignored.
    TextItem(const IntPoint& position, const char* text, const Color& color, std::uint32_t word);
    TextItem(const IntPoint& position, const char* text, std::uint32_t word);

    IntPoint Position() const { return position_; }
    const std::string& Text() const { return text_; }
    Color TextColor() const { return color_; }

private:
    IntPoint position_;
    std::string text_;
    Color color_;
};
