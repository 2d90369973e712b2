// libComSampleInproc.so: the sample object as an in-process server
// ("Korven.ComSampleInproc").
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <atomic>
#include <string>

#include "platform/com/LocalServer.h"
#include "platform/com/sample/SampleObject.h"

namespace comsample {
namespace {
// Counts living sample objects and outstanding LockServer(TRUE) calls. Factories are not counted,
// so a client that holds only a factory needs LockServer to keep the library loaded.
std::atomic<int> gModuleCount{0};
const plat::com::ClassKeys kKeys{CLSID_ComSampleInproc, "ComSampleInproc", "Korven.ComSampleInproc", ""};
}  // namespace

void ModuleLock() { ++gModuleCount; }
void ModuleUnlock() { --gModuleCount; }

}  // namespace comsample

using namespace comsample;

extern "C" {

__attribute__((visibility("default"))) win::HRESULT DllGetClassObject(win::REFCLSID clsid, win::REFIID riid, void** ppv) {
    if (!ppv) return win::E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_ComSampleInproc)) return win::CLASS_E_CLASSNOTAVAILABLE;
    // The factory arrives with one reference and QueryInterface adds the caller's. The Release
    // drops the first, so a refused riid deletes the factory here and *ppv stays null.
    win::IClassFactory* f = NewSampleFactory();
    const win::HRESULT hr = f->QueryInterface(riid, ppv);
    f->Release();
    return hr;
}

__attribute__((visibility("default"))) win::HRESULT DllCanUnloadNow() {
    return gModuleCount.load() == 0 ? win::S_OK : win::S_FALSE;
}

__attribute__((visibility("default"))) win::HRESULT DllRegisterServer() {
    Dl_info dl{};
    char real[PATH_MAX];
    // The address of a function in this library leads dladdr to the file it was loaded from;
    // realpath makes it absolute, independent of the current folder.
    if (!::dladdr(reinterpret_cast<void*>(&DllGetClassObject), &dl) || !dl.dli_fname ||
        !::realpath(dl.dli_fname, real))
        return win::E_FAIL;
    return plat::com::RegisterInprocServerClass(kKeys, real, "Apartment");
}

__attribute__((visibility("default"))) win::HRESULT DllUnregisterServer() { return plat::com::UnregisterClass(kKeys); }

}  // extern "C"
