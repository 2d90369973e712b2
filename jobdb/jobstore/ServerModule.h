// What every object of the server shares: the count that keeps the server
// alive, and failures reported with error information from "JobStore".
#pragma once

#include <string>

#include "platform/com/Com.h"

namespace jobstore {

inline void ModuleLock() { win::CoAddRefServerProcess(); }
inline void ModuleUnlock() { win::CoReleaseServerProcess(); }

// Sets the thread's error information (source "JobStore") and returns hr.
inline win::HRESULT Failure(const std::string& description, win::HRESULT hr = win::E_FAIL) {
    plat::com::SetError(win::GUID_NULL, "JobStore", description);
    return hr;
}

}  // namespace jobstore
