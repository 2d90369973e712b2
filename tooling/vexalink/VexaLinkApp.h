// The library's application object: the class library needs one inside a
// library for its message boxes; "VexaLink" titles the bridge's messages.
#pragma once

#include "platform/win/AfxApp.h"

namespace vexa {

class CVexaLinkApp : public win::CWinApp {
public:
    CVexaLinkApp();
    BOOL InitInstance() override;
};

}  // namespace vexa
