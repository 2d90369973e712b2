// Apartments, GUID texts, the class-object table, in-process servers and
// CoCreateInstance.
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/Registry.h"
#include "platform/com/detail/Runtime.h"
#include "platform/com/detail/Trust.h"
#include "platform/core/Crt.h"

namespace plat::com {

// Gives 38 characters with braces and upper-case digits, a form that ParseGuid reads back. The
// registry keys below are built from this text, so its spelling must stay the same.
std::string GuidText(const win::GUID& g) {
    return plat::FormatC("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                         g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                         g.Data4[7]);
}

// Accepts just the braced 38-character form, with digits in either case. The value is collected in
// r and copied to g at the end, so a failed parse leaves g as it was.
bool ParseGuid(std::string_view t, win::GUID& g) {
    if (t.size() != 38 || t[0] != '{' || t[37] != '}' || t[9] != '-' || t[14] != '-' || t[19] != '-' ||
        t[24] != '-')
        return false;
    // Reads n digits from pos and stops at the first character that is not one. For "1F" out goes
    // from 0 to 1 and then to 1 * 16 + 15 = 31.
    auto hex = [&](std::size_t pos, int n, std::uint64_t& out) {
        out = 0;
        for (int i = 0; i < n; ++i) {
            const char c = t[pos + i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            out = out * 16 + d;
        }
        return true;
    };
    std::uint64_t v;
    win::GUID r{};
    if (!hex(1, 8, v)) return false;
    r.Data1 = std::uint32_t(v);
    if (!hex(10, 4, v)) return false;
    r.Data2 = std::uint16_t(v);
    if (!hex(15, 4, v)) return false;
    r.Data3 = std::uint16_t(v);
    // Where each byte of Data4 starts. The first two stand at 20 and 22; the dash at 24 moves the
    // other six to 25 and onwards.
    const std::size_t pos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!hex(pos[i], 2, v)) return false;
        r.Data4[i] = std::uint8_t(v);
    }
    g = r;
    return true;
}

}  // namespace plat::com

namespace win {

using plat::com::GuidText;
using plat::com::RegText;

// size counts UTF-16 units with the terminator, so the buffer needs 39 of them. The result is then
// 39, or 0 with nothing written when the buffer is null or too small.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size) {
    const std::u16string s = plat::com::Utf16(GuidText(guid));
    if (!buffer || size < int(s.size()) + 1) return 0;
    std::memcpy(buffer, s.c_str(), (s.size() + 1) * 2);
    return int(s.size()) + 1;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
    if (!text || !clsid) return E_INVALIDARG;
    return plat::com::ParseGuid(plat::com::Utf8(std::u16string_view(text)), *clsid) ? S_OK : CO_E_CLASSSTRING;
}

// Parses exactly as CLSIDFromString does but reports a malformed text as E_INVALIDARG instead of
// CO_E_CLASSSTRING.
HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
    if (!text || !iid) return E_INVALIDARG;
    return plat::com::ParseGuid(plat::com::Utf8(std::u16string_view(text)), *iid) ? S_OK : E_INVALIDARG;
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!progId || !clsid) return E_INVALIDARG;
    const std::string name = plat::com::Utf8(std::u16string_view(progId));
    // A text that opens with a brace is taken as a GUID itself and is not looked up in the
    // registry, even when it fails to parse.
    if (!name.empty() && name[0] == '{') return plat::com::ParseGuid(name, *clsid) ? S_OK : CO_E_CLASSSTRING;
    // A backslash would turn the name into a path to some deeper key, so it is refused before the
    // lookup.
    if (name.empty() || name.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
    auto text = RegText(name + "\\CLSID");
    if (!text || !plat::com::ParseGuid(*text, *clsid)) return CO_E_CLASSSTRING;
    return S_OK;
}

// On success the caller owns the returned text and frees it with CoTaskMemFree; on failure a
// non-null progId is left pointing at null.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (!progId) return E_INVALIDARG;
    *progId = nullptr;
    auto text = RegText("CLSID\\" + GuidText(clsid) + "\\ProgID");
    if (!text) return REGDB_E_CLASSNOTREG;
    const std::u16string s = plat::com::Utf16(*text);
    *progId = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * 2));
    if (!*progId) return E_OUTOFMEMORY;
    std::memcpy(*progId, s.c_str(), (s.size() + 1) * 2);
    return S_OK;
}

// ---- Apartments

namespace {
// Counted per thread: activation checks the calling thread's own count, so initialising one thread
// does not serve another.
thread_local int tInitCount = 0;
}

// The first call on a thread gives S_OK and nested ones S_FALSE. Both raise the count, so both
// need their own CoUninitialize. The requested threading model is not looked at.
HRESULT CoInitializeEx(void*, DWORD) { return tInitCount++ == 0 ? S_OK : S_FALSE; }
HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }
void CoUninitialize() {
    if (tInitCount > 0) --tInitCount;
}

// ---- Class objects registered by this process

namespace {

// The table owns one reference to factory from registration until revocation. context is a bit
// mask, and a lookup matches when it shares at least one bit with it.
struct ClassObject {
    CLSID clsid;
    IUnknown* factory;
    DWORD context;
    DWORD cookie;
};

std::mutex gClassMutex;
std::vector<ClassObject> gClassObjects;
DWORD gNextCookie = 1;

std::atomic<ULONG> gServerCount{0};
std::mutex gFallMutex;
// Starts at the time the process loads, so idle time can be measured before the server count has
// risen and fallen once.
std::chrono::steady_clock::time_point gLastFall = std::chrono::steady_clock::now();

}  // namespace

// The same class may be registered more than once; each entry has its own cookie, and
// FindClassObject tries them in order of registration.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD, DWORD* cookie) {
    if (!factory || !cookie) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(gClassMutex);
    factory->AddRef();
    *cookie = gNextCookie++;
    gClassObjects.push_back({clsid, factory, context, *cookie});
    return S_OK;
}

// Takes the entry out under the lock but calls Release after it. That last Release may run the
// factory's own code, which could come back to this table, and gClassMutex is not recursive.
HRESULT CoRevokeClassObject(DWORD cookie) {
    IUnknown* factory = nullptr;
    {
        std::lock_guard<std::mutex> lock(gClassMutex);
        for (auto it = gClassObjects.begin(); it != gClassObjects.end(); ++it)
            if (it->cookie == cookie) {
                factory = it->factory;
                gClassObjects.erase(it);
                break;
            }
    }
    if (!factory) return E_INVALIDARG;
    factory->Release();
    return S_OK;
}

ULONG CoAddRefServerProcess() { return ++gServerCount; }

ULONG CoReleaseServerProcess() {
    ULONG n = gServerCount.load();
    // A failed exchange reloads n, so the loop either lowers a positive count by one or ends with
    // n at 0. Afterwards n is the count before the decrease: 1 means that this call brought it to
    // zero.
    while (n > 0 && !gServerCount.compare_exchange_weak(n, n - 1)) {
    }
    if (n == 0) return 0;  // unbalanced: never wraps
    if (n == 1) {
        std::lock_guard<std::mutex> lock(gFallMutex);
        gLastFall = std::chrono::steady_clock::now();
    }
    return n - 1;
}

// ---- In-process servers

namespace {

// canUnload is null when the library does not export DllCanUnloadNow; such a library stays loaded
// for the life of the process.
struct InprocLibrary {
    std::string path;
    void* handle;
    HRESULT (*canUnload)();
};

std::mutex gLibMutex;
std::vector<InprocLibrary> gLibraries;

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

// The file check is repeated on each request, also for a library that is already loaded. After it
// the library's own DllGetClassObject decides what is returned.
HRESULT InprocClassObject(const std::string& path, REFCLSID clsid, REFIID riid, void** ppv) {
    std::string why;
    if (!plat::com::detail::TrustedServerFile(path, &why)) {
        plat::com::SetError(GUID_NULL, "COM", why);
        // An empty or relative path is reported as a bad path; an absolute one that fails the
        // check counts as access denied.
        return path.empty() || path[0] != '/' ? CO_E_BAD_PATH : E_ACCESSDENIED;
    }
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(gLibMutex);
        for (const auto& lib : gLibraries)
            if (lib.path == path) handle = lib.handle;
    }
    if (!handle) {
        // Loading happens without gLibMutex, so the library's constructors do not run under it.
        // Two threads may therefore both get here for one path, which the second search below
        // settles.
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = ::dlerror();
            plat::com::SetError(GUID_NULL, "COM", e ? e : "cannot load " + path);
            return CO_E_DLLNOTFOUND;
        }
        auto canUnload = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, "DllCanUnloadNow"));
        std::lock_guard<std::mutex> lock(gLibMutex);
        bool known = false;
        for (const auto& lib : gLibraries)
            if (lib.path == path) known = true;
        if (known) ::dlclose(handle);  // another thread loaded it meanwhile; dlopen counted twice
        else gLibraries.push_back({path, handle, canUnload});
    }
    auto get = reinterpret_cast<GetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    if (!get) return CO_E_ERRORINDLL;
    return get(clsid, riid, ppv);
}

}  // namespace

// Asks under the lock and unloads after it, so that destructors in a library do not run with
// gLibMutex held. A DllCanUnloadNow is called with the lock held and must not itself activate
// in-process classes.
void CoFreeUnusedLibraries() {
    std::vector<void*> unload;
    {
        std::lock_guard<std::mutex> lock(gLibMutex);
        for (auto it = gLibraries.begin(); it != gLibraries.end();) {
            if (it->canUnload && it->canUnload() == S_OK) {
                unload.push_back(it->handle);
                it = gLibraries.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (void* h : unload) ::dlclose(h);
}

// ---- Activation

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (tInitCount == 0) return CO_E_NOTINITIALIZED;
    // A factory registered by this process wins over the registry. FindClassObject returns it with
    // a reference, which is given back once the requested interface has been obtained.
    if (IClassFactory* cf = plat::com::detail::FindClassObject(clsid, context)) {
        const HRESULT hr = cf->QueryInterface(riid, ppv);
        cf->Release();
        return hr;
    }
    const std::string key = "CLSID\\" + GuidText(clsid);
    if (context & CLSCTX_INPROC_SERVER) {
        if (auto path = RegText(key + "\\InprocServer32")) return InprocClassObject(*path, clsid, riid, ppv);
    }
    return REGDB_E_CLASSNOTREG;  // a local server's class object does not cross processes
}

// Tries this process's own factories, then the in-process server, then the local server, as far as
// context allows. The first one found decides: if an in-process library is registered but fails,
// its error is returned and the local server is not tried.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (tInitCount == 0) return CO_E_NOTINITIALIZED;
    const std::string key = "CLSID\\" + GuidText(clsid);
    // A class this process serves itself is created directly.
    IClassFactory* own = plat::com::detail::FindClassObject(clsid, context);
    if (own) {
        const HRESULT hr = own->CreateInstance(outer, riid, ppv);
        own->Release();
        return hr;
    }
    if (context & CLSCTX_INPROC_SERVER) {
        if (auto path = RegText(key + "\\InprocServer32")) {
            IClassFactory* cf = nullptr;
            HRESULT hr = InprocClassObject(*path, clsid, IID_IClassFactory, reinterpret_cast<void**>(&cf));
            if (FAILED(hr)) return hr;
            hr = cf->CreateInstance(outer, riid, ppv);
            cf->Release();
            return hr;
        }
    }
    if (context & CLSCTX_LOCAL_SERVER) {
        if (auto path = RegText(key + "\\LocalServer32")) {
            if (outer) return CLASS_E_NOAGGREGATION;  // an outer object cannot span processes
            // A class without an AppID value uses its own CLSID instead. Parsing the text and
            // printing it again gives one spelling, so classes that write the same AppID in
            // different case share one server connection.
            std::string appId = RegText(key, "AppID").value_or(GuidText(clsid));
            GUID parsed;
            if (!plat::com::ParseGuid(appId, parsed)) return REGDB_E_READREGDB;
            return plat::com::detail::RemoteCreate(clsid, GuidText(parsed), *path, riid, ppv);
        }
    }
    return REGDB_E_CLASSNOTREG;
}

// ---- Running objects

namespace {
struct ActiveObject {
    CLSID clsid;
    IUnknown* object;
    DWORD cookie;
};
std::mutex gActiveMutex;
std::vector<ActiveObject> gActive;
DWORD gNextActive = 1;
}  // namespace

// The table holds its own reference until RevokeActiveObject, whatever the flags argument says.
HRESULT RegisterActiveObject(IUnknown* object, REFCLSID clsid, DWORD, DWORD* cookie) {
    if (!object || !cookie) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(gActiveMutex);
    object->AddRef();
    *cookie = gNextActive++;
    gActive.push_back({clsid, object, *cookie});
    return S_OK;
}

HRESULT RevokeActiveObject(DWORD cookie, void*) {
    IUnknown* object = nullptr;
    {
        std::lock_guard<std::mutex> lock(gActiveMutex);
        for (auto it = gActive.begin(); it != gActive.end(); ++it)
            if (it->cookie == cookie) {
                object = it->object;
                gActive.erase(it);
                break;
            }
    }
    if (!object) return E_INVALIDARG;
    // Released outside the lock, for the same reason as in CoRevokeClassObject.
    object->Release();
    return S_OK;
}

HRESULT GetActiveObject(REFCLSID clsid, void*, IUnknown** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::lock_guard<std::mutex> lock(gActiveMutex);
    // Searches from the back, so the newest registration of a class is returned. The reference is
    // added under the lock; otherwise a revocation on another thread could release the object
    // first.
    for (auto it = gActive.rbegin(); it != gActive.rend(); ++it)
        if (it->clsid == clsid) {
            it->object->AddRef();
            *out = it->object;
            return S_OK;
        }
    return MK_E_UNAVAILABLE;
}

}  // namespace win

namespace plat::com::detail {

// Returns the first matching factory that offers IClassFactory, with a reference the caller must
// release, or null. QueryInterface runs with gClassMutex held, so a factory must not register or
// revoke classes from within it.
win::IClassFactory* FindClassObject(const win::CLSID& clsid, win::DWORD context) {
    std::lock_guard<std::mutex> lock(win::gClassMutex);
    for (const auto& c : win::gClassObjects) {
        if (c.clsid == clsid && (c.context & context)) {
            win::IClassFactory* cf = nullptr;
            if (SUCCEEDED(c.factory->QueryInterface(win::IID_IClassFactory, reinterpret_cast<void**>(&cf))))
                return cf;
        }
    }
    return nullptr;
}

win::ULONG ServerCount() { return win::gServerCount.load(); }

std::chrono::steady_clock::time_point LastServerFall() {
    std::lock_guard<std::mutex> lock(win::gFallMutex);
    return win::gLastFall;
}

}  // namespace plat::com::detail
