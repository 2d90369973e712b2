// The dialogs the editing commands open, kept with the library's drawing.
#pragma once

#include <vector>

namespace fdb::detail {

// The file dialog of a new bitmap control; false when cancelled or the
// picture cannot be read (the loader has said so).
bool PickPictureFile(std::vector<unsigned char>& dib);

}  // namespace fdb::detail
