// com-*: COM-lite servers driven from the command line. Objects live across
// the lines of one "host script" run, under the names the script gives them.
//
// Values (arguments and results): i2:N i4:N r4:X r8:X date:X bool:-1|0
// bstr:TEXT (UTF-8; \\ and \n escaped) null empty array:i4:1,2 (also r8,
// bstr) @VAR. A plain argument of a typed parameter converts to its type.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <ostream>

#include "platform/com/Com.h"
#include "platform/com/Marshal.h"
#include "platform/com/Registry.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "tools/host/Command.h"

namespace {

using namespace win;
using plat::com::Dir;
using plat::com::ParamType;

// One scripted object with the references the table owns on it. Object has no destructor and
// copies as plain pointers, so Drop must run once per held object before the entry is erased or
// overwritten.
struct Object {
    IUnknown* unknown = nullptr;                    // the object's IUnknown
    // Holds its own reference from QueryInterface, separate from the one in unknown. It stays null
    // when com-create was given no interface name.
    void* itf = nullptr;                            // the pointer for entry's interface
    const plat::com::InterfaceEntry* entry = nullptr;  // null: IUnknown only
};

// Declared ahead because the destructor of ObjectTable calls it.
void Drop(Object& o);

// Objects still held when the run ends are released then.
struct ObjectTable {
    std::map<std::string, Object> objects;
    ~ObjectTable() {
        for (auto& [name, o] : objects) Drop(o);
    }
};

// The one table that com-create, com-call, com-release and @VAR arguments share. It is built on
// first use and destroyed at process exit, which is when the leftover objects are released.
std::map<std::string, Object>& Objects() {
    static ObjectTable table;
    return table.objects;
}

// The static's initialiser runs once, so repeated com-create lines call CoInitialize a single
// time.
void Initialise() {
    static bool done = [] {
        CoInitialize(nullptr);
        return true;
    }();
    (void)done;
}

// Releases both references and blanks the entry, so a second Drop of the same Object does nothing.
// The name stays in the table; only RunRelease erases it.
void Drop(Object& o) {
    // The cast holds for whatever interface itf points to, as every COM interface begins with the
    // IUnknown methods.
    if (o.itf) static_cast<IUnknown*>(o.itf)->Release();
    if (o.unknown) o.unknown->Release();
    o = Object{};
}

// Keeps a text on one output line. With commas set, for array elements, a comma is escaped too, so
// the element a,b is printed as a\,b and is not taken for two.
std::string Escape(std::string_view s, bool commas) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (commas && c == ',') out += "\\,";
        else out += c;
    }
    return out;
}

std::string Unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            ++i;
            out += s[i] == 'n' ? '\n' : s[i];
        } else {
            out += s[i];
        }
    }
    return out;
}

// Writes a value with the prefixes Parse reads, so most results can be pasted back as arguments;
// "unknown" and "vt:N" are for reading only. The VARIANT is only looked at, and its owner still
// has to clear it.
std::string Format(const VARIANT& v) {
    switch (v.vt) {
    case VT_EMPTY: return "empty";
    case VT_NULL: return "null";
    case VT_I2: return "i2:" + std::to_string(v.iVal);
    case VT_I4: return "i4:" + std::to_string(v.lVal);
    // Nine significant digits bring a float back exactly and seventeen a double, so a printed
    // number loses nothing when it is parsed again.
    case VT_R4: return plat::FormatC("r4:%.9g", double(v.fltVal));
    case VT_R8: return plat::FormatC("r8:%.17g", v.dblVal);
    case VT_DATE: return plat::FormatC("date:%.17g", v.date);
    case VT_BOOL: return v.boolVal ? "bool:-1" : "bool:0";
    case VT_BSTR: return "bstr:" + Escape(plat::com::Utf8(v.bstrVal), false);
    case VT_UNKNOWN: return v.punkVal ? "unknown" : "null";
    default: break;
    }
    if ((v.vt & VT_ARRAY) && v.parray) {
        const VARTYPE et = v.vt & VT_TYPEMASK;
        std::string out = et == VT_I4 ? "array:i4:" : et == VT_R8 ? "array:r8:" : "array:bstr:";
        for (ULONG i = 0; i < v.parray->rgsabound[0].cElements; ++i) {
            if (i) out += ',';
            if (et == VT_I4) out += std::to_string(static_cast<LONG*>(v.parray->pvData)[i]);
            else if (et == VT_R8) out += plat::FormatC("%.17g", static_cast<double*>(v.parray->pvData)[i]);
            else out += Escape(plat::com::Utf8(static_cast<BSTR*>(v.parray->pvData)[i]), true);
        }
        return out;
    }
    return plat::FormatC("vt:%u", unsigned(v.vt));
}

// The whole text has to be used up: "12" passes, while "12x" and an empty text fail.
bool Number(const std::string& t, double& d) {
    std::size_t used = 0;
    return !t.empty() && plat::ParseDouble(t, d, &used) && used == t.size();
}

// Parses one value text into a VARIANT; false with a message.
bool Parse(const std::string& text, VARIANT& v, std::string& error) {
    // Done before anything can fail, because RunCall clears the value even when Parse returns
    // false.
    VariantInit(&v);
    auto prefixed = [&](const char* p) { return text.rfind(p, 0) == 0; };
    auto num = [&](std::size_t skip, double& d) {
        if (!Number(text.substr(skip), d)) {
            error = "not a number: " + text;
            return false;
        }
        return true;
    };
    double d = 0;
    if (text == "null") v.vt = VT_NULL;
    else if (text == "empty") v.vt = VT_EMPTY;
    else if (prefixed("bstr:")) {
        v.vt = VT_BSTR;
        v.bstrVal = plat::com::AllocBstr(std::string_view(Unescape(text.substr(5))));
    } else if (prefixed("i2:")) {
        // The range is tested first, so a huge value never reaches the integer cast. The last test
        // refuses fractions: 1.5 casts to 1, which differs. The comma expression sets the message,
        // replacing the one num left, and returns false.
        if (!num(3, d) || d < -32768 || d > 32767 || d != std::int64_t(d)) return error = "not an i2: " + text, false;
        v.vt = VT_I2, v.iVal = SHORT(d);
    } else if (prefixed("i4:")) {
        if (!num(3, d) || d < -2147483648.0 || d > 2147483647.0 || d != std::int64_t(d))
            return error = "not an i4: " + text, false;
        v.vt = VT_I4, v.lVal = LONG(d);
    } else if (prefixed("r4:")) {
        if (!num(3, d)) return false;
        v.vt = VT_R4, v.fltVal = float(d);
    } else if (prefixed("r8:")) {
        if (!num(3, d)) return false;
        v.vt = VT_R8, v.dblVal = d;
    } else if (prefixed("date:")) {
        if (!num(5, d)) return false;
        v.vt = VT_DATE, v.date = d;
    } else if (prefixed("bool:")) {
        if (!num(5, d)) return false;
        // Any nonzero number counts as true, so bool:1 is later printed as bool:-1.
        v.vt = VT_BOOL, v.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (prefixed("array:")) {
        // For array:i4:1,2 the rest is "i4:1,2", the colon is at 2, the kind is "i4" and the body
        // "1,2".
        const std::string rest = text.substr(6);
        const std::size_t colon = rest.find(':');
        const std::string kind = rest.substr(0, colon);
        const VARTYPE et = kind == "i4" ? VT_I4 : kind == "r8" ? VT_R8 : kind == "bstr" ? VT_BSTR : VT_EMPTY;
        if (colon == std::string::npos || et == VT_EMPTY) return error = "bad array: " + text, false;
        std::vector<std::string> items;
        const std::string body = rest.substr(colon + 1);
        std::string cur;
        for (std::size_t i = 0; i < body.size(); ++i) {
            // An escaped pair is copied whole, backslash included, so an escaped comma does not
            // split; Unescape resolves it later for bstr elements. The body a\,b,c gives the two
            // items a\,b and c.
            if (body[i] == '\\' && i + 1 < body.size()) cur += body[i], cur += body[++i];
            else if (body[i] == ',') items.push_back(cur), cur.clear();
            else cur += body[i];
        }
        // An empty body makes an array of no elements. A trailing comma does add an empty last
        // item, which is an empty text for bstr and an error for the number kinds.
        if (!body.empty()) items.push_back(cur);
        SAFEARRAY* sa = SafeArrayCreateVector(et, 0, ULONG(items.size()));
        for (std::size_t i = 0; sa && i < items.size(); ++i) {
            if (et == VT_BSTR) {
                static_cast<BSTR*>(sa->pvData)[i] = plat::com::AllocBstr(std::string_view(Unescape(items[i])));
            } else if (!Number(items[i], d)) {
                // The array is not yet attached to v, so the caller's VariantClear would not free
                // it; it has to be destroyed here.
                SafeArrayDestroy(sa);
                return error = "not a number in " + text, false;
            } else if (et == VT_I4) {
                static_cast<LONG*>(sa->pvData)[i] = LONG(d);
            } else {
                static_cast<double*>(sa->pvData)[i] = d;
            }
        }
        v.vt = VT_ARRAY | et;
        v.parray = sa;
    } else if (prefixed("@")) {
        // An entry can exist with no object in it, left by a com-create that failed after dropping
        // the old one; it counts as not found.
        auto it = Objects().find(text.substr(1));
        if (it == Objects().end() || !it->second.unknown) return error = "no object named " + text.substr(1), false;
        v.vt = VT_UNKNOWN;
        v.punkVal = it->second.unknown;
        // The value gets a reference of its own, since clearing it releases one and the table must
        // keep its own.
        v.punkVal->AddRef();
    } else {
        v.vt = VT_BSTR;  // a plain text; typed parameters convert it
        v.bstrVal = plat::com::AllocBstr(std::string_view(Unescape(text)));
    }
    return true;
}

// Gives the type ToArg converts to. Variant, Guid and Interface parameters are dealt with before
// the conversion and do not get here.
VARTYPE TypeOf(ParamType t) {
    switch (t) {
    case ParamType::Long: return VT_I4;
    case ParamType::Short: return VT_I2;
    case ParamType::Float: return VT_R4;
    case ParamType::Double: return VT_R8;
    case ParamType::Date: return VT_DATE;
    case ParamType::Bool: return VT_BOOL;
    case ParamType::Bstr: return VT_BSTR;
    default: return VT_EMPTY;
    }
}

// An argument in the stub's form for its parameter.
bool ToArg(const plat::com::ParamInfo& p, VARIANT& value, VARIANT& arg, std::string& error) {
    VariantInit(&arg);
    if (p.type == ParamType::Variant) {
        // The contents move to arg. Emptying value afterwards keeps the caller's VariantClear from
        // freeing what arg now holds.
        arg = value;
        VariantInit(&value);
        return true;
    }
    if (p.type == ParamType::Guid) {
        GUID g;
        if (value.vt != VT_BSTR || !plat::com::ParseGuid(plat::com::Utf8(value.bstrVal), g))
            return error = std::string("parameter ") + p.name + " takes a {GUID}", false;
        // The argument carries a GUID by pointer, so it needs a heap copy that outlives the local
        // g.
        arg.byref = new GUID(g);
        return true;
    }
    if (p.type == ParamType::Interface) {
        // null or empty passes no object, and arg stays as VariantInit left it.
        if (value.vt == VT_NULL || value.vt == VT_EMPTY) return true;
        if (value.vt != VT_UNKNOWN) return error = std::string("parameter ") + p.name + " takes @VAR", false;
        void* q = nullptr;
        // The query adds a reference for arg, which therefore stays valid after the caller clears
        // value.
        const HRESULT hr = value.punkVal->QueryInterface(p.iid ? *p.iid : IID_IUnknown, &q);
        if (FAILED(hr)) return error = std::string("the object for ") + p.name + " lacks the interface", false;
        arg.punkVal = static_cast<IUnknown*>(q);
        return true;
    }
    VARIANT conv;
    VariantInit(&conv);
    // Handled before the conversion so that the method receives a null pointer and not the outcome
    // of converting VT_NULL.
    if (value.vt == VT_NULL && p.type == ParamType::Bstr) {
        arg.bstrVal = nullptr;  // a null BSTR
        return true;
    }
    // This is where plain words get their type: 12 for a Long parameter arrives from Parse as the
    // text "12" and becomes a VT_I4 of 12.
    if (FAILED(VariantChangeType(&conv, &value, 0, TypeOf(p.type))))
        return error = std::string("the value for ") + p.name + " does not convert to its type", false;
    // Only the bare member is copied and arg.vt is left alone, so the parameter table is what
    // tells the type afterwards; FormatOut reads it from there.
    switch (p.type) {
    case ParamType::Long: arg.lVal = conv.lVal; break;
    case ParamType::Short: arg.iVal = conv.iVal; break;
    case ParamType::Float: arg.fltVal = conv.fltVal; break;
    case ParamType::Double: arg.dblVal = conv.dblVal; break;
    case ParamType::Date: arg.date = conv.date; break;
    case ParamType::Bool: arg.boolVal = conv.boolVal; break;
    case ParamType::Bstr:
        arg.bstrVal = conv.bstrVal;
        // The string now belongs to arg; marking conv empty stops the VariantClear below from
        // freeing it.
        conv.vt = VT_EMPTY;
        break;
    default: break;
    }
    VariantClear(&conv);
    return true;
}

// The reverse of ToArg: it takes the type from the parameter table and puts the bare member into a
// tagged VARIANT for Format. That VARIANT only borrows a string and is not cleared, so a remains
// the owner.
std::string FormatOut(const plat::com::ParamInfo& p, VARIANT& a) {
    VARIANT v;
    VariantInit(&v);
    switch (p.type) {
    case ParamType::Variant: return Format(a);
    case ParamType::Interface: return a.punkVal ? "unknown" : "null";
    case ParamType::Bstr:
        v.vt = VT_BSTR;
        v.bstrVal = a.bstrVal;
        return Format(v);
    case ParamType::Long: v.vt = VT_I4, v.lVal = a.lVal; break;
    case ParamType::Short: v.vt = VT_I2, v.iVal = a.iVal; break;
    case ParamType::Float: v.vt = VT_R4, v.fltVal = a.fltVal; break;
    case ParamType::Double: v.vt = VT_R8, v.dblVal = a.dblVal; break;
    case ParamType::Date: v.vt = VT_DATE, v.date = a.date; break;
    case ParamType::Bool: v.vt = VT_BOOL, v.boolVal = a.boolVal; break;
    case ParamType::Guid: return "guid";
    }
    return Format(v);
}

// A bare name is a server beside the host (as the demo names them).
std::string Absolute(const std::string& path) {
    char real[PATH_MAX];
    std::string mapped = plat::MapPath(path).string();
    // A name with a slash of either kind is left to MapPath, and so is a bare name with no file
    // beside the host.
    if (path.find('/') == std::string::npos && path.find('\\') == std::string::npos &&
        std::filesystem::exists(plat::ExecutableFolder() / path))
        mapped = (plat::ExecutableFolder() / path).string();
    // realpath fails for a path that does not exist; the mapped path is then used, so the error
    // comes from the loading or starting that follows.
    return ::realpath(mapped.c_str(), real) ? std::string(real) : mapped;
}

// The file name decides the way: a .so is loaded here and its export called, anything else is
// started as a program with the matching switch and judged by its exit code.
int Register(host::Context& ctx, const host::Args& args, bool reg) {
    const std::string path = Absolute(args[0]);
    if (path.size() > 3 && path.compare(path.size() - 3, 3, ".so") == 0) {
        // RTLD_NOW resolves functions at once, so a missing symbol is reported here and does not
        // end the host in the middle of registration.
        void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            ctx.err << "error: " << ::dlerror() << "\n";
            return host::kFailed;
        }
        auto fn = reinterpret_cast<HRESULT (*)()>(::dlsym(h, reg ? "DllRegisterServer" : "DllUnregisterServer"));
        // A library without the export is reported as E_NOTIMPL, through the same hr line and
        // failure code as a registration that failed.
        const HRESULT hr = fn ? plat::com::RunRegistration(fn) : E_NOTIMPL;
        ::dlclose(h);
        ctx.out << plat::FormatC("hr=0x%08X\n", unsigned(hr));
        return SUCCEEDED(hr) ? host::kOk : host::kFailed;
    }
    const int rc = plat::WaitProgram(plat::StartProgram({path, reg ? "-RegServer" : "-UnregServer"}));
    if (rc != 0) {
        ctx.err << "error: " << path << " ended with " << rc << "\n";
        return host::kFailed;
    }
    return host::kOk;
}

int RunRegister(host::Context& ctx, const host::Args& args) { return Register(ctx, args, true); }
int RunUnregister(host::Context& ctx, const host::Args& args) { return Register(ctx, args, false); }

int RunClasses(host::Context& ctx, const host::Args&) {
    for (const std::string& clsid : plat::com::RegSubkeys("CLSID")) {
        const std::string key = "CLSID\\" + clsid;
        auto path = plat::com::RegText(key + "\\LocalServer32");
        // The in-process path is only asked for when there is no local server, so a class with
        // both is listed once, with its program.
        if (!path) path = plat::com::RegText(key + "\\InprocServer32");
        if (!path || plat::com::RegKeyExists("Interface\\" + clsid)) continue;  // a proxy/stub library
        // The dash stands in for a missing ProgID and keeps the path in the third column.
        ctx.out << clsid << " " << plat::com::RegText(key + "\\ProgID").value_or("-") << " " << *path << "\n";
    }
    return host::kOk;
}

int RunCreate(host::Context& ctx, const host::Args& args) {
    Initialise();
    auto& objects = Objects();
    // The old object goes before the new one is made. If creation then fails, the name is left
    // with a blank entry, which com-call and @VAR treat as no object.
    if (objects.count(args[0])) Drop(objects[args[0]]);
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(plat::com::Utf16(args[1]).c_str(), &clsid);
    Object o;
    if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&o.unknown));
    if (SUCCEEDED(hr) && args.size() > 2) {
        IID iid;
        // A name is known once its set is loaded, which creating may have done.
        if (plat::com::ParseGuid(args[2], iid)) o.entry = plat::com::FindInterface(iid);
        else o.entry = plat::com::FindInterfaceByName(args[2]);
        // An interface name or IID that is not in the tables gives the same code as an object that
        // refuses the interface.
        if (!o.entry) hr = E_NOINTERFACE;
        else hr = o.unknown->QueryInterface(o.entry->info->iid, &o.itf);
    }
    ctx.out << plat::FormatC("hr=0x%08X\n", unsigned(hr));
    if (FAILED(hr)) {
        // When only the interface step failed, o already holds the new object's IUnknown, which is
        // released here.
        Drop(o);
        return host::kFailed;
    }
    // The plain copy hands both references to the table; o must not be dropped after this.
    objects[args[0]] = o;
    return host::kOk;
}

int RunCall(host::Context& ctx, const host::Args& args) {
    auto it = Objects().find(args[0]);
    if (it == Objects().end() || !it->second.unknown) {
        ctx.err << "error: no object named " << args[0] << "\n";
        return host::kFailed;
    }
    Object& o = it->second;
    // The entry supplies the method table, so without one there is nothing to look a method up in.
    if (!o.entry) {
        ctx.err << "error: " << args[0] << " was created without an interface\n";
        return host::kFailed;
    }
    const plat::com::MethodInfo* m = plat::com::FindMethod(*o.entry->info, args[1]);
    if (!m) {
        ctx.err << "error: " << o.entry->info->name << " has no method " << args[1] << "\n";
        return host::kFailed;
    }
    // Parameters that are purely out take no word on the command line: a method with two inputs
    // and one out parameter wants 2.
    std::size_t wanted = 0;
    for (int i = 0; i < m->paramCount; ++i) wanted += m->params[i].dir != Dir::Out;
    // The subtraction cannot wrap, since the command is registered with a minimum of two
    // arguments.
    if (args.size() - 2 != wanted) {
        ctx.err << "error: " << m->name << " takes " << wanted << " argument(s)\n";
        return host::kUsage;
    }
    std::vector<VARIANT> a(std::size_t(m->paramCount));
    // Every slot is initialised before the first parse, because ClearArgs runs over the whole list
    // even when an early argument fails.
    for (auto& v : a) VariantInit(&v);
    std::size_t next = 2;
    for (int i = 0; i < m->paramCount; ++i) {
        if (m->params[i].dir == Dir::Out) continue;
        VARIANT value;
        std::string error;
        // ToArg runs only on a parsed value. The value is cleared in either case, which is
        // harmless for contents ToArg has already moved out.
        bool ok = Parse(args[next++], value, error) && ToArg(m->params[i], value, a[std::size_t(i)], error);
        VariantClear(&value);
        if (!ok) {
            plat::com::ClearArgs(*m, a.data());
            ctx.err << "error: " << error << "\n";
            return host::kUsage;
        }
    }
    const HRESULT hr = plat::com::InvokeByTable(o.itf, *o.entry, *m, a.data());
    ctx.out << plat::FormatC("hr=0x%08X\n", unsigned(hr));
    for (int i = 0; i < m->paramCount; ++i)
        if (m->params[i].dir != Dir::In) ctx.out << m->params[i].name << "=" << FormatOut(m->params[i], a[std::size_t(i)]) << "\n";
    // Comes after the printing, as FormatOut reads strings and pointers still held in these slots.
    plat::com::ClearArgs(*m, a.data());
    return host::kOk;  // a failing HRESULT is a result to show, not a failed command
}

int RunRelease(host::Context& ctx, const host::Args& args) {
    auto it = Objects().find(args[0]);
    if (it == Objects().end()) {
        ctx.err << "error: no object named " << args[0] << "\n";
        return host::kFailed;
    }
    // Erasing alone would lose the references, so Drop has to come first.
    Drop(it->second);
    Objects().erase(it);
    return host::kOk;
}

int RunError(host::Context& ctx, const host::Args&) {
    const auto e = plat::com::TakeError();
    // Escaping keeps each field on its own line even if the server's text has line ends in it.
    ctx.out << "source=" << Escape(e.source, false) << "\n"
            << "description=" << Escape(e.description, false) << "\n";
    return host::kOk;
}

// The argument limits in these entries are what let the functions read args[0] and args[1]
// unchecked; lowering a minimum means adding a check there.
const host::CommandRegistrar r1({"com-register", "PATH", "register a COM server (program: -RegServer; library: DllRegisterServer)", 1, 1, RunRegister});
const host::CommandRegistrar r2({"com-unregister", "PATH", "unregister a COM server", 1, 1, RunUnregister});
const host::CommandRegistrar r3({"com-classes", "", "list the registered classes: CLSID, ProgID, server path", 0, 0, RunClasses});
const host::CommandRegistrar r4({"com-create", "VAR CLASS [INTERFACE]", "create an object (ProgID or {CLSID}) and keep it as VAR", 2, 3, RunCreate});
// No upper limit here, because the right count depends on the method and RunCall checks it against
// the parameter table.
const host::CommandRegistrar r5({"com-call", "VAR METHOD [ARG...]", "call a method; prints hr and the [out] values", 2, -1, RunCall});
const host::CommandRegistrar r6({"com-release", "VAR", "release the object kept as VAR", 1, 1, RunRelease});
const host::CommandRegistrar r7({"com-error", "", "print the error information of the last failed call", 0, 0, RunError});

}  // namespace
