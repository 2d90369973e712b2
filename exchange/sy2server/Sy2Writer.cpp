// libSy2Server.so: the SY2 job-file writer object, its factory and the
// module's entry points.
#include "exchange/sy2server/Sy2Writer.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>

#include "platform/com/Com.h"
#include "platform/com/LocalServer.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

namespace sy2server {
namespace {

using namespace win;

// Counts living writers, living factories and server locks together. DllCanUnloadNow allows
// unloading only at 0.
std::atomic<LONG> gModuleCount{0};

// Holds at most one open file at a time. Open creates it, AddLine writes to it, and Close commits
// and drops it, after which the same object can open another.
class Sy2Writer final : public ISy2Writer {
public:
    Sy2Writer() { ++gModuleCount; }
    ~Sy2Writer() {
        if (file_) file_->Abandon();  // never closed: the path keeps what it had
        --gModuleCount;
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!(riid == IID_IUnknown) && !(riid == IID_ISy2Writer)) return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<ISy2Writer*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    // The count after the decrement is kept in a local, because the object may be gone by the time
    // it is returned.
    ULONG Release() override {
        const LONG n = --refs_;
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    HRESULT Open(const OLECHAR* path, LONG mode) override {
        // A second Open is refused until Close, so a file in progress is not dropped by mistake.
        if (file_) return E_UNEXPECTED;
        if (!path || !*path || mode != 1) return E_INVALIDARG;
        // The file stays in a local until it has opened. After a failure file_ is still empty, and
        // the caller may try Open again.
        auto file = std::make_unique<plat::AtomicFile>(plat::MapPath(plat::com::Utf8(std::u16string_view(path))));
        std::string why;
        if (!file->Open(&why)) {
            plat::com::SetError(IID_ISy2Writer, "Sy2Server", why);
            return E_FAIL;
        }
        file_ = std::move(file);
        return S_OK;
    }

    HRESULT AddLine(const OLECHAR* line) override {
        if (!file_) return E_UNEXPECTED;
        // A null line is written as an empty one, just CR LF.
        const std::string text = (line ? plat::com::Utf8(std::u16string_view(line)) : std::string()) + "\r\n";
        return file_->Write(text) ? S_OK : E_FAIL;
    }

    HRESULT Reserved() override { return E_NOTIMPL; }

    HRESULT Close() override {
        // Closing with nothing open is no error; S_FALSE tells it apart from a commit that worked.
        if (!file_) return S_FALSE;
        std::string why;
        const bool ok = file_->Commit(&why);
        // The file is dropped whether or not the commit worked, so a failed Close cannot be
        // repeated: the next one returns S_FALSE.
        file_.reset();
        if (ok) return S_OK;
        plat::com::SetError(IID_ISy2Writer, "Sy2Server", why);
        return E_FAIL;
    }

private:
    // Starts at 0, so whoever creates the object must call AddRef before anything that might
    // release it.
    std::atomic<LONG> refs_{0};
    std::unique_ptr<plat::AtomicFile> file_;
};

class Factory final : public IClassFactory {
public:
    Factory() { ++gModuleCount; }
    ~Factory() { --gModuleCount; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!(riid == IID_IUnknown) && !(riid == IID_IClassFactory)) return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG Release() override {
        const LONG n = --refs_;
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // The writer cannot be made part of another object, so an outer object is refused.
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* w = new (std::nothrow) Sy2Writer;
        if (!w) return E_OUTOFMEMORY;
        // This reference holds the writer during the query. On success the count goes 1, 2, 1 and
        // the caller owns what remains; for an unknown interface it goes 1, 0 and Release deletes
        // the writer.
        w->AddRef();
        const HRESULT hr = w->QueryInterface(riid, ppv);
        w->Release();
        return hr;
    }
    // A lock keeps the module loaded even while no object exists, so each lock needs its unlock.
    HRESULT LockServer(BOOL lock) override {
        lock ? ++gModuleCount : --gModuleCount;
        return S_OK;
    }

private:
    std::atomic<LONG> refs_{0};
};

const plat::com::ClassKeys kKeys{CLSID_Sy2Writer, "Sy2Writer", "", ""};

}  // namespace
}  // namespace sy2server

using namespace sy2server;

extern "C" {

__attribute__((visibility("default"))) win::HRESULT DllGetClassObject(win::REFCLSID clsid, win::REFIID riid,
                                                                      void** ppv) {
    if (!ppv) return win::E_POINTER;
    *ppv = nullptr;
    if (!(clsid == CLSID_Sy2Writer)) return win::CLASS_E_CLASSNOTAVAILABLE;
    auto* f = new (std::nothrow) Factory;
    if (!f) return win::E_OUTOFMEMORY;
    // The same holding reference as in CreateInstance: a failed query deletes the factory at
    // Release.
    f->AddRef();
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
    // dladdr finds the library that contains this very function, and realpath turns its name into
    // an absolute path without links, so the registered path does not depend on the current
    // folder.
    if (!::dladdr(reinterpret_cast<void*>(&DllGetClassObject), &dl) || !dl.dli_fname ||
        !::realpath(dl.dli_fname, real))
        return win::E_FAIL;
    return plat::com::RegisterInprocServerClass(kKeys, real, "Apartment");
}

__attribute__((visibility("default"))) win::HRESULT DllUnregisterServer() { return plat::com::UnregisterClass(kKeys); }

}  // extern "C"
