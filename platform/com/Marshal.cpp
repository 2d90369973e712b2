// The table of interface sets known to this process, proxy/stub library
// registration and late-bound calls through the tables.
#include "platform/com/Marshal.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "platform/com/Com.h"
#include "platform/com/Registry.h"
#include "platform/com/detail/Trust.h"
#include "platform/core/Ascii.h"

namespace plat::com {
namespace {

// Keeps a process-wide list of interface sets and answers lookups by IID or by name from it. When
// the list has no match, the lookup turns to the class registry, loads the proxy/stub library
// named there, and searches again, because loading makes the library add its set. The list is
// guarded by one mutex that is not recursive, so it must be free whenever a library is loaded. The
// remaining functions write and remove the registry keys this lookup depends on, and call methods
// through an entry's invoke function with arguments held as VARIANTs.
std::mutex& SetsMutex() {
    static std::mutex m;
    return m;
}
std::vector<const InterfaceSet*>& Sets() {
    static std::vector<const InterfaceSet*> sets;
    return sets;
}

// The returned pointer outlives the lock, so it is good only while the set that owns the entry
// stays in memory. If two sets describe the same IID, the one registered first wins.
const InterfaceEntry* FindLoaded(const win::IID& iid) {
    std::lock_guard<std::mutex> lock(SetsMutex());
    for (const InterfaceSet* s : Sets())
        for (int i = 0; i < s->count; ++i)
            if (s->entries[i].info->iid == iid) return &s->entries[i];
    return nullptr;
}

}  // namespace

namespace detail {

bool TrustedServerFile(const std::string& path, std::string* why) {
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (path.empty() || path[0] != '/') return fail("server path '" + path + "' is not absolute");
    struct stat st;
    // stat follows symbolic links, so the checks below judge the file a link points to.
    if (::stat(path.c_str(), &st) != 0) return fail("server file '" + path + "' is missing");
    if (!S_ISREG(st.st_mode)) return fail("server file '" + path + "' is not a regular file");
    // Mode 0755 passes; 0775 is refused for its group write bit.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return fail("server file '" + path + "' may be written by others");
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return fail("server file '" + path + "' belongs to another user");
    return true;
}

}  // namespace detail

void RegisterInterfaceSet(const InterfaceSet* set) {
    std::lock_guard<std::mutex> lock(SetsMutex());
    Sets().push_back(set);
}

void UnregisterInterfaceSet(const InterfaceSet* set) {
    std::lock_guard<std::mutex> lock(SetsMutex());
    auto& sets = Sets();
    // Matches by address and removes one occurrence, so a set registered twice has to be
    // unregistered twice.
    for (auto it = sets.begin(); it != sets.end(); ++it)
        if (*it == set) {
            sets.erase(it);
            return;
        }
}

const InterfaceEntry* FindInterface(const win::IID& iid) {
    // The lock is released again before dlopen below: the loading library calls
    // RegisterInterfaceSet, which takes the same mutex and would deadlock.
    if (const InterfaceEntry* e = FindLoaded(iid)) return e;
    const std::string key = "Interface\\" + GuidText(iid);
    auto ps = RegText(key + "\\ProxyStubClsid32");
    if (!ps) return nullptr;
    auto path = RegText("CLSID\\" + *ps + "\\InprocServer32");
    if (!path || !detail::TrustedServerFile(*path, nullptr)) return nullptr;
    // The library registers its set while it loads; it stays loaded, since
    // proxies made from it may live as long as the process.
    if (!::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) return nullptr;
    return FindLoaded(iid);
}

const InterfaceEntry* FindInterfaceByName(std::string_view name) {
    {
        std::lock_guard<std::mutex> lock(SetsMutex());
        for (const InterfaceSet* s : Sets())
            for (int i = 0; i < s->count; ++i)
                if (EqualsNoCase(s->entries[i].info->name, name)) return &s->entries[i];
    }
    // The block above ends the lock first, since FindInterface takes it again. A subkey whose name
    // does not parse as a GUID is passed over.
    for (const std::string& sub : RegSubkeys("Interface")) {
        auto text = RegText("Interface\\" + sub);
        win::GUID iid;
        if (text && EqualsNoCase(*text, name) && ParseGuid(sub, iid)) return FindInterface(iid);
    }
    return nullptr;
}

// The table starts at slot 3, so the IUnknown methods are not found here.
const MethodInfo* FindMethod(const InterfaceInfo& info, std::string_view name) {
    for (int i = 0; i < info.methodCount; ++i)
        if (EqualsNoCase(info.methods[i].name, name)) return &info.methods[i];
    return nullptr;
}

win::HRESULT RegisterProxyStubLibrary(const InterfaceSet& set, const std::string& libraryPath) {
    if (libraryPath.empty() || libraryPath[0] != '/' || set.count == 0) return win::E_INVALIDARG;
    // The IID of the set's first interface doubles as the CLSID of its proxy/stub library, so
    // reordering the table changes the key that unregistering looks for.
    const std::string psClsid = GuidText(set.entries[0].info->iid);
    bool ok = RegSetText("CLSID\\" + psClsid, "", std::string(set.name) + " proxy/stub");
    ok = ok && RegSetText("CLSID\\" + psClsid + "\\InprocServer32", "", libraryPath);
    for (int i = 0; ok && i < set.count; ++i) {
        const std::string key = "Interface\\" + GuidText(set.entries[i].info->iid);
        // NumMethods counts the three IUnknown methods too: a table of 5 methods is written as
        // "8".
        ok = RegSetText(key, "", set.entries[i].info->name) &&
             RegSetText(key + "\\ProxyStubClsid32", "", psClsid) &&
             RegSetText(key + "\\NumMethods", "", std::to_string(set.entries[i].info->methodCount + 3));
    }
    return ok ? win::S_OK : win::REGDB_E_WRITEREGDB;
}

win::HRESULT UnregisterProxyStubLibrary(const InterfaceSet& set) {
    if (set.count == 0) return win::S_OK;
    bool all = RegDeleteTreeAt("CLSID\\" + GuidText(set.entries[0].info->iid));
    // The delete stands left of && so that it still runs after an earlier key was missing.
    for (int i = 0; i < set.count; ++i)
        all = RegDeleteTreeAt("Interface\\" + GuidText(set.entries[i].info->iid)) && all;
    return all ? win::S_OK : win::S_FALSE;
}

win::HRESULT InvokeByTable(void* itf, const InterfaceEntry& entry, const MethodInfo& method, win::VARIANT* args) {
    if (!itf) return win::E_POINTER;
    return entry.invoke(itf, method.slot, args);
}

// What to free is decided by the method's table, not by the VARIANT's own type tag. An interface
// argument gives up one reference, and a GUID must have been allocated with new.
void ClearArgs(const MethodInfo& method, win::VARIANT* args) {
    for (int i = 0; i < method.paramCount; ++i) {
        win::VARIANT& a = args[i];
        switch (method.params[i].type) {
        case ParamType::Bstr: win::SysFreeString(a.bstrVal); break;
        case ParamType::Variant: win::VariantClear(&a); break;
        case ParamType::Interface:
            if (a.punkVal) a.punkVal->Release();
            break;
        case ParamType::Guid: delete static_cast<win::GUID*>(a.byref); break;
        default: break;
        }
        win::VariantInit(&a);
    }
}

}  // namespace plat::com
