// The texts and the shared background of SheetSolver's work windows.
#pragma once

#include <cstdint>
#include <string>

class Color;

namespace windows_detail {

// The string-table text of the id ("" when there is none).
std::string Text(std::uint32_t id);

// The frame background every work window takes (null: the window's own).
Color* FrameBackground();
void SetFrameBackground(Color* colour);

}  // namespace windows_detail
