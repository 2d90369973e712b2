// The sample object: echoes values, joins texts, adds numbers, fails on
// request with error information, tells its process and compares identities.
#include "platform/com/sample/SampleObject.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <new>

namespace comsample {
namespace {

using namespace win;

class Sample final : public IComSample, public ISupportErrorInfo {
public:
    Sample() { ModuleLock(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // Both bases carry their own IUnknown, so IID_IUnknown must be answered with the same one
        // each time. IsSame depends on that: it compares these pointers.
        if (riid == IID_IUnknown || riid == IID_IComSample) {
            *ppv = static_cast<IComSample*>(this);
        } else if (riid == IID_ISupportErrorInfo) {
            *ppv = static_cast<ISupportErrorInfo*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because the object, and refs_ with it, is gone after the
        // delete.
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == IID_IComSample ? S_OK : S_FALSE; }

    HRESULT Echo(VARIANT v, VARIANT* r) override {
        if (!r) return E_POINTER;
        // VariantCopy clears its destination first, so an uninitialised result would have garbage
        // freed as if it were a value.
        VariantInit(r);
        return VariantCopy(r, &v);
    }
    HRESULT Concat(BSTR a, BSTR b, BSTR* r) override {
        if (!r) return E_POINTER;
        *r = nullptr;
        if (!a && !b) return S_OK;  // null stays null; "" + "" is ""
        // SysStringLen gives 0 for null, so a single null counts as empty text. Working by length
        // also keeps zero characters inside the texts.
        const UINT na = SysStringLen(a), nb = SysStringLen(b);
        // Reserves na + nb units and a terminator; the copies below fill them, at two bytes a
        // unit.
        BSTR s = SysAllocStringLen(nullptr, na + nb);
        if (!s) return E_OUTOFMEMORY;
        if (na) std::memcpy(s, a, na * 2);
        if (nb) std::memcpy(s + na, b, nb * 2);
        *r = s;
        return S_OK;
    }
    // Adds as unsigned, because signed overflow is undefined. The sum wraps: 2147483647 + 1 gives
    // -2147483648.
    HRESULT Add(LONG a, LONG b, LONG* r) override {
        if (!r) return E_POINTER;
        *r = static_cast<LONG>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
        return S_OK;
    }
    HRESULT Fail(BSTR text) override {
        // "throw" stands for a method whose code throws instead of failing.
        if (plat::com::Utf8(text) == "throw") throw std::runtime_error("thrown by the sample");
        // The error texts are set before the return, so they are in place when the caller sees
        // E_FAIL.
        plat::com::SetError(IID_IComSample, "ComSample", plat::com::Utf8(text));
        return E_FAIL;
    }
    HRESULT ServerPid(LONG* r) override {
        if (!r) return E_POINTER;
        *r = static_cast<LONG>(::getpid());
        return S_OK;
    }
    HRESULT IsSame(IComSample* other, LONG* r) override {
        if (!r) return E_POINTER;
        *r = 0;
        if (!other) return S_OK;
        IUnknown* a = nullptr;
        IUnknown* b = nullptr;
        // Interface pointers of one object may differ, but its IUnknown may not, so identity is
        // decided on that. Both calls add a reference, which is dropped below.
        QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
        *r = (a && a == b) ? 1 : 0;
        if (a) a->Release();
        if (b) b->Release();
        return S_OK;
    }

private:
    ~Sample() { ModuleUnlock(); }
    // Starts at 0, unlike the factory's 1: CreateInstance adds the first reference itself.
    std::atomic<ULONG> refs_{0};
};

// A local server's factory stays registered all its life, so the factory
// itself never holds the module; LockServer does.
class Factory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* s = new (std::nothrow) Sample();
        if (!s) return E_OUTOFMEMORY;
        // Holds the object during QueryInterface. On success the count goes 1, 2, 1 and the caller
        // owns the rest; when riid is refused it goes 1, 0 and the object is deleted.
        s->AddRef();
        const HRESULT hr = s->QueryInterface(riid, ppv);
        s->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock) ModuleLock();
        else ModuleUnlock();
        return S_OK;
    }

private:
    ~Factory() = default;
    // Starts at 1, the reference that NewSampleFactory hands to its caller.
    std::atomic<ULONG> refs_{1};
};

}  // namespace

IClassFactory* NewSampleFactory() { return new Factory(); }

}  // namespace comsample
