// ComSample: the sample local server ("Korven.ComSample").
#include "platform/com/LocalServer.h"
#include "platform/com/Marshal.h"
#include "platform/core/Paths.h"
#include "platform/com/sample/SampleObject.h"

namespace comsample {

void ModuleLock() { win::CoAddRefServerProcess(); }
void ModuleUnlock() { win::CoReleaseServerProcess(); }

namespace {

const plat::com::ClassKeys kKeys{CLSID_ComSample, "ComSample", "Korven.ComSample", ""};
win::DWORD gCookie = 0;

// Looks beside the running executable, so the registered path follows the folder the server was
// registered from.
std::string ProxyStubPath() { return (plat::ExecutableFolder() / "libComSamplePS.so").string(); }

}  // namespace
}  // namespace comsample

int main(int argc, char** argv) {
    using namespace comsample;
    plat::com::LocalServerInfo info;
    info.appId = APPID_ComSample;
    info.registerServer = [](const std::string& program) {
        win::HRESULT hr = plat::com::RegisterAppId(APPID_ComSample, "ComSample");
        // Each step runs only after the one before succeeded. The first failure is returned, and
        // the keys written up to then stay.
        if (SUCCEEDED(hr)) hr = plat::com::RegisterLocalServerClass(kKeys, program, APPID_ComSample);
        if (SUCCEEDED(hr)) hr = plat::com::RegisterProxyStubLibrary(kComSampleInterfaces, ProxyStubPath());
        return hr;
    };
    info.unregisterServer = [] {
        // All three removals run even when one fails, so one missing key does not keep the others.
        // The result is the first failure in the order class, proxy/stub, application.
        win::HRESULT hr = plat::com::UnregisterClass(kKeys);
        const win::HRESULT ps = plat::com::UnregisterProxyStubLibrary(kComSampleInterfaces);
        const win::HRESULT app = plat::com::UnregisterAppId(APPID_ComSample);
        return FAILED(hr) ? hr : (FAILED(ps) ? ps : app);
    };
    info.registerClassObjects = [] {
        win::IClassFactory* f = NewSampleFactory();
        const win::HRESULT hr = win::CoRegisterClassObject(CLSID_ComSample, f, win::CLSCTX_LOCAL_SERVER,
                                                           win::REGCLS_MULTIPLEUSE, &gCookie);
        // A successful registration holds its own reference, so the factory lives on until it is
        // revoked; after a failure this Release deletes it.
        f->Release();
        return hr;
    };
    info.revokeClassObjects = [] {
        // Zero means nothing is registered. Clearing the cookie makes a second call do nothing.
        if (gCookie) win::CoRevokeClassObject(gCookie);
        gCookie = 0;
    };
    return plat::com::LocalServerMain(argc, argv, info);
}
