// Writing a local server: the switches, the serving loop and the usual
// registry keys of its classes.
//
//   int main(int argc, char** argv) { return plat::com::LocalServerMain(argc, argv, kServer); }
//
// "-RegServer" and "/UnregServer" (any case) register and unregister;
// "-Embedding" (the way clients start it) and no switch serve: the class
// objects are announced, each connection's calls are served one at a time,
// in order, on a thread of that connection (so one client's long call holds
// up no other), and 5000 ms after the count of objects and locks last fell to 0 the server
// removes its socket, answers late creations with CO_E_SERVER_STOPPING,
// revokes its class objects and ends. The exit code is 0, or 1 with the
// HRESULT in hex on stderr.
#pragma once

#include <functional>
#include <string>

#include "platform/com/Com.h"

namespace plat::com {

struct LocalServerInfo {
    win::GUID appId;
    std::function<win::HRESULT(const std::string& programPath)> registerServer;
    std::function<win::HRESULT()> unregisterServer;
    std::function<win::HRESULT()> registerClassObjects;  // CoRegisterClassObject for each class
    std::function<void()> revokeClassObjects;
};

int LocalServerMain(int argc, char** argv, const LocalServerInfo& info);

// Serves the AppID's socket until the server has been idle long enough.
// The idle time is 5000 ms; KORVEN_COM_IDLE_MS changes it (for tests).
// Large request frames being read share a budget of 256 MB (a connection
// whose frame would pass it is dropped); KORVEN_COM_BUFFER_MB changes it.
// A connection whose replies are not read is not read further until they are.
win::HRESULT RunLocalServer(const win::GUID& appId);

// The keys of one class.
struct ClassKeys {
    win::CLSID clsid;
    std::string description;           // default value of the CLSID and ProgID keys
    std::string progId;                // may be empty
    std::string versionIndependentProgId;  // may be empty; gets CurVer = progId
};

win::HRESULT RegisterLocalServerClass(const ClassKeys& keys, const std::string& programPath, const win::GUID& appId);
win::HRESULT RegisterInprocServerClass(const ClassKeys& keys, const std::string& libraryPath,
                                       const std::string& threadingModel);
// Removes the CLSID key and the ProgID keys; S_FALSE when some were missing.
win::HRESULT UnregisterClass(const ClassKeys& keys);
win::HRESULT RegisterAppId(const win::GUID& appId, const std::string& name);
win::HRESULT UnregisterAppId(const win::GUID& appId);

}  // namespace plat::com
