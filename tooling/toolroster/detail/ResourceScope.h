// While a ToolRoster window is shown, the library's own module is the one
// searched first for dialogs, strings and pictures; the host's resource
// module comes back afterwards.
#pragma once

#include "platform/core/Module.h"
#include "platform/win/AfxModule.h"
#include "tooling/toolroster/ResourceIds.h"

namespace toolroster::detail {

class ResourceScope {
public:
    ResourceScope() : m_saved(win::AfxGetResourceHandle()) {
        win::AfxSetResourceHandle(win::GetModuleHandle(res::kModule));
    }
    ~ResourceScope() { win::AfxSetResourceHandle(m_saved); }
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;

private:
    win::HINSTANCE m_saved;
};

}  // namespace toolroster::detail
