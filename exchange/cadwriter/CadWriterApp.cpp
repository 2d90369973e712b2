/*
 * Hands kAppName to the CWinApp base when the object is constructed.
 */
#include "exchange/cadwriter/CadWriterApp.h"

#include "exchange/cadwriter/LoadExp.h"

namespace cadwriter {

CCadWriterApp::CCadWriterApp() : win::CWinApp(kAppName) {}

}  // namespace cadwriter
