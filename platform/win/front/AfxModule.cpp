// Extension libraries and resource handles over the core's module table and
// its process-wide resource registry.
#include "platform/win/AfxModule.h"

#include "platform/core/Resources.h"

namespace win {

HINSTANCE AfxLoadLibrary(LPCSTR name) { return name ? LoadLibrary(name) : nullptr; }

BOOL AfxFreeLibrary(HINSTANCE module) { return FreeLibrary(module) ? TRUE : FALSE; }

HINSTANCE AfxGetResourceHandle() { return plat::ResourceModule(); }

void AfxSetResourceHandle(HINSTANCE module) { plat::SetResourceModule(module); }

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
    if (!module) return FALSE;
    state.hModule = module;
    state.hResource = module;
    state.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL) {
    // A library leaving while it is the resource module must not leave a
    // handle behind whose tables are gone.
    if (state.hResource && plat::ResourceModule() == state.hResource) plat::SetResourceModule(nullptr);
    state = AFX_EXTENSION_MODULE{};
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system) {}

}  // namespace win
