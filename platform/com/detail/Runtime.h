// What the activation code, the client channel and the server loop share.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/com/Com.h"

namespace plat::com::detail {

// The class object registered in this process for a class (AddRef'ed), or null.
win::IClassFactory* FindClassObject(const win::CLSID& clsid, win::DWORD context);

// Objects and locks that keep a local server alive, and when that count last fell to 0.
win::ULONG ServerCount();
std::chrono::steady_clock::time_point LastServerFall();

// Creates an object of a local server reached through its AppID's socket,
// starting the server program when nothing listens.
win::HRESULT RemoteCreate(const win::CLSID& clsid, const std::string& appId, const std::string& serverPath,
                          const win::IID& iid, void** ppv);

// <runtime folder>/com, created with mode 0700; empty with a message when the
// folder is not ours alone.
std::string ComRuntimeFolder(std::string* why);

}  // namespace plat::com::detail
