// The platform cursor of a library Pointer, shared by windows and dialogs.
#pragma once

#include "platform/win/WinDefs.h"

class Pointer;

namespace window_detail {

// None without a pointer; the application's cursor resource for a pointer
// with a resource id; else the standard cursor of its kind (none for an
// unknown kind).
win::HCURSOR CursorOfPointer(const Pointer* p);

}  // namespace window_detail
