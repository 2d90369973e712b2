// Libraries of the class library's kind: extension libraries and the
// resource-only libraries they load. The resource registry is one per
// process (every library's copy of the platform shares it), so the tables a
// resource-only library registers are found by its handle, or through the
// current resource module, from whichever library loaded it.
#pragma once

#include "platform/core/Module.h"
#include "platform/win/WinDefs.h"

namespace win {

// Loads a library as LoadLibrary does: a bare name beside the calling
// library first, then beside the program, then along the library path,
// never in the current folder. nullptr on failure.
HINSTANCE AfxLoadLibrary(LPCSTR name);
BOOL AfxFreeLibrary(HINSTANCE module);

// The module searched first for strings, dialogs, menus, bitmaps...
// (nullptr: none in particular, the program's and every library's tables in
// registration order).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};

// Records the library's handle (plat::ThisModule() from the library's own
// code stands for DllMain's instance handle); FALSE for no handle.
BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// An extension library's place in the framework's chain of modules. Every
// module that registered resources is already searched after the current
// resource module, so the object only keeps the handles.
class CDynLinkLibrary {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
    virtual ~CDynLinkLibrary() = default;
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;
    HMODULE m_hModule = nullptr;
    HMODULE m_hResource = nullptr;
    BOOL m_bSystem = FALSE;
};

}  // namespace win
