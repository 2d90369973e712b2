#include "tooling/vexalink/VexaLinkApp.h"

namespace vexa {

CVexaLinkApp::CVexaLinkApp() : win::CWinApp("VexaLink") {}

BOOL CVexaLinkApp::InitInstance() {
    win::CWinApp::InitInstance();
    return TRUE;
}

// One per loaded copy of the library.
CVexaLinkApp theApp;

}  // namespace vexa
