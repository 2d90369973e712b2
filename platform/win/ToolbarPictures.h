// The tool bar pictures the programs share, 16 x 15 as the tool bar bitmaps
// are, looked up by the command they stand for: one drawing of "open" or
// "zoom in" serves every program's bar, so the same command looks the same
// everywhere. A program puts them into its strip beside its own pictures
// (see ToolbarStripBitmap for the letters' colours).
#pragma once

#include <string>
#include <vector>

namespace win {

enum class ToolCommand { Open, SaveAs, Print, ZoomIn, ZoomAll, Inch, Metric, Inquire };

// The rows of the command's picture, top first.
const std::vector<std::string>& ToolbarPicture(ToolCommand command);

}  // namespace win
