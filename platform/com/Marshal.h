// Interface tables and the proxies and stubs made from them.
//
// Every interface set (the interfaces one server offers) is described once,
// in a table file that tools/comgen.py turns into the C++ header, the proxy
// classes and the stub dispatcher. The generated code registers the set with
// this layer when its library loads; the layer then marshals every call from
// the table alone (methods in slot order, each parameter's direction and
// type), so header, proxy and stub cannot disagree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComTypes.h"

namespace plat::com {

enum class ParamType : unsigned char {
    Long,       // LONG, 32 bits
    Short,      // SHORT, 16 bits
    Float,      // FLOAT
    Double,     // DOUBLE
    Date,       // DATE (a double)
    Bool,       // VARIANT_BOOL
    Bstr,       // BSTR
    Variant,    // VARIANT
    Interface,  // an interface pointer of ParamInfo::iid
    Guid,       // a GUID, [in] only (REFIID)
};

enum class Dir : unsigned char { In, Out, InOut };

struct ParamInfo {
    const char* name;
    Dir dir;
    ParamType type;
    const win::IID* iid;  // Interface parameters only
};

struct MethodInfo {
    const char* name;
    int slot;  // vtable slot: 0-2 are IUnknown's
    int paramCount;
    const ParamInfo* params;
    const char* note;  // a property's "field|kind", else ""
};

struct InterfaceInfo {
    const char* name;
    win::IID iid;
    int methodCount;
    const MethodInfo* methods;  // every method from slot 3 on, in slot order
};

// What a proxy asks of the connection it stands on.
class ProxyLink {
public:
    virtual win::HRESULT QueryInterface(win::REFIID riid, void** ppv) = 0;
    virtual win::ULONG AddRef() = 0;
    virtual win::ULONG Release() = 0;
    // args[i] points at the i-th argument: the value for [in], the caller's
    // pointer for [out] and [in, out].
    virtual win::HRESULT Call(const InterfaceInfo& info, int slot, void** args) = 0;

protected:
    ~ProxyLink() = default;
};

// One argument as the stub passes it to the object: the VARIANT member that
// matches the parameter's type holds the value ([in]) or receives it ([out]);
// a Variant parameter is the whole VARIANT; an Interface parameter is punkVal
// holding the pointer for the parameter's IID; a Guid parameter is byref
// pointing at the GUID.
using StubInvoke = win::HRESULT (*)(void* itf, int slot, win::VARIANT* args);
using ProxyCreate = void* (*)(ProxyLink* link);  // returns the interface pointer
using ProxyDestroy = void (*)(void* proxy);

struct InterfaceEntry {
    const InterfaceInfo* info;
    StubInvoke invoke;
    ProxyCreate createProxy;
    ProxyDestroy destroyProxy;
};

// How a generated property reads and writes its field: text BSTR, long 32
// bits, short 16 bits, flag a yes/no as a long (-1 or 0; any non-zero stores
// yes), shortflag the same as a short, double, single a float, date an OLE
// date as a double.
enum class PropKind : unsigned char { Text, Long, Short, Flag, ShortFlag, Double, Single, Date };

// A class of an interface set's table: its name, CLSID, default interface,
// ProgID and events interface (GUID_NULL when none).
struct CoclassInfo {
    const char* name;
    win::CLSID clsid;
    const win::IID* defaultInterface;
    const char* progId;
    win::IID eventsIid;
};

struct InterfaceSet {
    const char* name;
    int count;
    const InterfaceEntry* entries;
};

// Called by the generated code when its library loads (and on unload).
void RegisterInterfaceSet(const InterfaceSet* set);
void UnregisterInterfaceSet(const InterfaceSet* set);

// The entry for an interface: a set already loaded in this process, else the
// proxy/stub library registered under Interface\{iid}, loaded on first use.
const InterfaceEntry* FindInterface(const win::IID& iid);
// By interface name ("IComSample"), among the loaded sets and the registry.
const InterfaceEntry* FindInterfaceByName(std::string_view name);
const MethodInfo* FindMethod(const InterfaceInfo& info, std::string_view name);

// Writes Interface\{iid} (name, ProxyStubClsid32 and the library's path) for
// every interface of the set; the path must be absolute.
win::HRESULT RegisterProxyStubLibrary(const InterfaceSet& set, const std::string& libraryPath);
win::HRESULT UnregisterProxyStubLibrary(const InterfaceSet& set);

// Calls a method of an interface pointer (an object of this process or a
// proxy) with arguments in the stub's form; used by late-bound callers.
win::HRESULT InvokeByTable(void* itf, const InterfaceEntry& entry, const MethodInfo& method, win::VARIANT* args);
// Frees what a stub-form argument array holds (texts, variants, interfaces).
void ClearArgs(const MethodInfo& method, win::VARIANT* args);

}  // namespace plat::com
