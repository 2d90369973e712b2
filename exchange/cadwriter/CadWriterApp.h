// The library's application object: the class library needs one inside a
// library for its message boxes and resources; its name "CadWriter" is the
// title of the export's message boxes. It has no behaviour of its own.
#pragma once

#include "platform/win/AfxApp.h"

namespace cadwriter {

class CCadWriterApp : public win::CWinApp {
public:
    CCadWriterApp();
};

}  // namespace cadwriter
