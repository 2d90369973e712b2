// What every object of the server shares: the count that keeps the server
// alive, and failures reported with error information from "JobStore".
#pragma once

#include <exception>
#include <new>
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

// Runs the body of one call: an exception (running out of memory above all)
// is that call's failure with its text, never the end of the server that
// every client shares.
template <class F>
win::HRESULT Contained(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Failure("out of memory: the call needed more memory than the server could give; nothing was changed",
                       win::E_OUTOFMEMORY);
    } catch (const std::exception& e) {
        return Failure(std::string("the call failed: ") + e.what());
    } catch (...) {
        return Failure("the call failed");
    }
}

}  // namespace jobstore
