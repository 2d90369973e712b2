// The text of one of the designer's string resources.
#pragma once

#include <string>

#include "platform/core/CString.h"

namespace fdes {
inline std::string LoadText(unsigned id) {
    CString s;
    s.LoadString(id);
    return s.GetString();
}
}  // namespace fdes
