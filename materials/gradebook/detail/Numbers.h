// How GradeBook's pages and dialogs read a number from a text: the leading
// number in the C locale, 0 when there is none.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/Crt.h"

namespace gradebook {

inline double Atof(const CString& s) {
    double v = 0;
    return plat::ParseDouble(s.str(), v) ? v : 0.0;
}

}  // namespace gradebook
