// Error information objects and the thread's current one.
#include <atomic>
#include <string>

#include "platform/com/Com.h"

namespace win {
namespace {

// Implements the reading and writing interfaces on one object, so text set through one is read
// through the other. Both bases bring their own IUnknown, and the single set of overrides here
// serves both. The private destructor forces heap use, with Release as the way to end it.
class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        // IUnknown is answered through the IErrorInfo base each time, since COM identity needs one
        // fixed pointer and a direct cast would be ambiguous.
        if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
            *ppv = static_cast<IErrorInfo*>(this);
        } else if (riid == IID_ICreateErrorInfo) {
            *ppv = static_cast<ICreateErrorInfo*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because refs_ no longer exists after the delete.
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    HRESULT GetGUID(GUID* guid) override {
        if (!guid) return E_POINTER;
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* s) override { return Give(source_, s); }
    HRESULT GetDescription(BSTR* s) override { return Give(description_, s); }
    HRESULT GetHelpFile(BSTR* s) override { return Give(helpFile_, s); }
    HRESULT GetHelpContext(DWORD* c) override {
        if (!c) return E_POINTER;
        *c = helpContext_;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR s) override { return Take(source_, s); }
    HRESULT SetDescription(LPOLESTR s) override { return Take(description_, s); }
    HRESULT SetHelpFile(LPOLESTR s) override { return Take(helpFile_, s); }
    HRESULT SetHelpContext(DWORD c) override {
        helpContext_ = c;
        return S_OK;
    }

private:
    ~ErrorObject() = default;
    // Hands out a fresh BSTR that the caller frees; a null result is reported as out of memory.
    static HRESULT Give(const std::u16string& text, BSTR* out) {
        if (!out) return E_POINTER;
        *out = plat::com::AllocBstr(std::u16string_view(text));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Take(std::u16string& text, LPOLESTR s) {
        // Null becomes empty text, as a string cannot be built from a null pointer. Copying stops
        // at the first NUL.
        text = s ? std::u16string(s) : std::u16string();
        return S_OK;
    }

    // Starts at 1, the creator's reference, so CreateErrorInfo does not call AddRef.
    std::atomic<ULONG> refs_{1};
    GUID guid_ = GUID_NULL;
    std::u16string source_, description_, helpFile_;
    DWORD helpContext_ = 0;
};

// Released at thread exit, so a thread that ends never leaks its last error.
struct ThreadError {
    IErrorInfo* info = nullptr;
    ~ThreadError() {
        if (info) info->Release();
    }
};
thread_local ThreadError tError;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** out) {
    if (!out) return E_POINTER;
    auto* e = new ErrorObject();
    *out = static_cast<ICreateErrorInfo*>(e);
    return S_OK;
}

HRESULT SetErrorInfo(DWORD, IErrorInfo* info) {
    // The new reference is taken before the old one is dropped: if info is already current and
    // held only by this slot, the reverse order would destroy it.
    if (info) info->AddRef();
    if (tError.info) tError.info->Release();
    tError.info = info;
    return S_OK;
}

HRESULT GetErrorInfo(DWORD, IErrorInfo** info) {
    if (!info) return E_POINTER;
    *info = tError.info;
    // The slot's reference moves to the caller without an AddRef, so a second call yields null and
    // S_FALSE.
    tError.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

}  // namespace win

namespace plat::com {

// The count goes 1 on creation, 2 after QueryInterface and 3 in SetErrorInfo, then back to 1 with
// the two releases, leaving the thread's slot as owner.
void SetError(const win::GUID& guid, std::string_view source, std::string_view description) {
    win::ICreateErrorInfo* create = nullptr;
    if (FAILED(win::CreateErrorInfo(&create))) return;
    create->SetGUID(guid);
    // Named copies, because the setters take non-const pointers to NUL-terminated text.
    std::u16string s = Utf16(source), d = Utf16(description);
    create->SetSource(s.data());
    create->SetDescription(d.data());
    win::IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(win::IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        win::SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

ErrorTexts TakeError() {
    ErrorTexts t;
    win::IErrorInfo* info = nullptr;
    // Compared with S_OK since SUCCEEDED would also accept S_FALSE, meaning no error is set.
    if (win::GetErrorInfo(0, &info) != win::S_OK || !info) return t;
    t.present = true;
    info->GetGUID(&t.guid);
    win::BSTR b = nullptr;
    if (SUCCEEDED(info->GetSource(&b))) t.source = Utf8(b);
    win::SysFreeString(b);
    // Reset so that a getter failing without writing b cannot lead to freeing the previous string
    // twice.
    b = nullptr;
    if (SUCCEEDED(info->GetDescription(&b))) t.description = Utf8(b);
    win::SysFreeString(b);
    b = nullptr;
    if (SUCCEEDED(info->GetHelpFile(&b))) t.helpFile = Utf8(b);
    win::SysFreeString(b);
    info->GetHelpContext(&t.helpContext);
    info->Release();
    return t;
}

}  // namespace plat::com
