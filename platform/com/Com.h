// The COM functions the suite calls, with their Win32 names in namespace win:
// strings, variants, one-dimensional safe arrays, error information, GUID
// texts, apartments and object activation. Everything here lives in the one
// shared library libplatform_com.so, so the thread's error information, the
// apartment counts and the class-object table are one per process whichever
// module sets or reads them.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

namespace win {

// ---- BSTR: a 32-bit byte length before the characters, a NUL after them.
// A null BSTR is a valid empty string everywhere.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);  // text may be null: zeroed
BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
int SysReAllocString(BSTR* bstr, const OLECHAR* text);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);

// ---- VARIANT
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);  // deep copy; dest is cleared first
// Converts between the scalar types, BSTR and BOOL in the C locale (no
// localised numbers); DISP_E_TYPEMISMATCH for text that is not a number,
// DISP_E_OVERFLOW for a value out of the target's range.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

// ---- SAFEARRAY, one dimension of I4, R8 or BSTR elements.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
HRESULT SafeArrayDestroy(SAFEARRAY* sa);
HRESULT SafeArrayCopy(SAFEARRAY* src, SAFEARRAY** out);
UINT SafeArrayGetDim(SAFEARRAY* sa);
UINT SafeArrayGetElemsize(SAFEARRAY* sa);
HRESULT SafeArrayGetVartype(SAFEARRAY* sa, VARTYPE* vt);
HRESULT SafeArrayGetLBound(SAFEARRAY* sa, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* sa, UINT dim, LONG* bound);
HRESULT SafeArrayAccessData(SAFEARRAY* sa, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* sa);
HRESULT SafeArrayGetElement(SAFEARRAY* sa, const LONG* index, void* value);  // BSTR: a copy
HRESULT SafeArrayPutElement(SAFEARRAY* sa, const LONG* index, void* value);  // BSTR: copied

// ---- Task memory
void* CoTaskMemAlloc(SIZE_T size);
void* CoTaskMemRealloc(void* p, SIZE_T size);
void CoTaskMemFree(void* p);

// ---- Error information: one current object per thread.
HRESULT CreateErrorInfo(ICreateErrorInfo** out);
HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info);  // takes a reference; null clears
HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** info);  // hands over and clears; S_FALSE when none

// ---- GUID texts: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size);
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT IIDFromString(LPCOLESTR text, IID* iid);
// A ProgID ("Korven.ComSample") or a CLSID text, looked up in the class registry.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);  // CoTaskMemAlloc'ed

// ---- Apartments. Calls may come from any thread; CoInitialize only counts,
// so that activation without it fails as it does on Windows.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();

// ---- Activation
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** ppv);
// Local servers announce their class objects; clients of this process and of
// others reach them. register is the registration cookie.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* registerCookie);
HRESULT CoRevokeClassObject(DWORD registerCookie);
// The running-object table of this process: applications announce their
// running object by class id, automation clients find it by class id.
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD flags, DWORD* registerCookie);
HRESULT RevokeActiveObject(DWORD registerCookie, void* reserved);
// MK_E_UNAVAILABLE when nothing of that class is running.
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** object);
// Unloads the in-process servers whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
// The count of objects and locks that keep a local server alive.
ULONG CoAddRefServerProcess();
ULONG CoReleaseServerProcess();

}  // namespace win

namespace plat::com {

// UTF-8 <-> UTF-16 for texts that cross into BSTRs (invalid bytes become U+FFFD).
std::u16string Utf16(std::string_view utf8);
std::string Utf8(std::u16string_view utf16);
std::string Utf8(win::BSTR bstr);  // null is ""
win::BSTR AllocBstr(std::string_view utf8);
win::BSTR AllocBstr(std::u16string_view text);
std::u16string_view View(win::BSTR bstr);  // null is empty

std::string GuidText(const win::GUID& guid);  // "{...}" upper case
bool ParseGuid(std::string_view text, win::GUID& guid);

// A hex text of an HRESULT as the tools print it: "0x80004005".
std::string HrText(win::HRESULT hr);

// Error information in one call: a new error object with the GUID, source
// and description made the thread's current one.
void SetError(const win::GUID& guid, std::string_view source, std::string_view description);
// The thread's current error information as texts, taken (and cleared).
struct ErrorTexts {
    bool present = false;
    win::GUID guid{};
    std::string source;
    std::string description;
    std::string helpFile;
    win::DWORD helpContext = 0;
};
ErrorTexts TakeError();

// A counted interface pointer: releases on destruction.
template <class I>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(I* p) : p_(p) {}  // adopts the reference
    ComPtr(const ComPtr& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ComPtr() { Reset(); }
    void Reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    I* Get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    I** Put() {
        Reset();
        return &p_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    I* Detach() {
        I* p = p_;
        p_ = nullptr;
        return p;
    }

private:
    I* p_ = nullptr;
};

}  // namespace plat::com
