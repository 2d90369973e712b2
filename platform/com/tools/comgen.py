#!/usr/bin/env python3
"""Generates the C++ header and the proxy/stub source of one interface set.

    comgen.py TABLE HEADER_OUT SOURCE_OUT

The table file lists the interfaces in slot order:

    set ComSample                       # the set's name (kComSampleInterfaces)
    namespace comsample                 # optional C++ namespace of the interfaces
    include "some/other/Header.h"       # optional, for interfaces named as parameters
    extern IOther {GUID}                # an interface defined elsewhere (parameter type only)
    interface IComSample {GUID}         # derives from IUnknown
    interface ITyped : IBase {GUID}     # derives from an interface above; its methods come first
      Echo(in VARIANT v, out VARIANT r)
      Add(in long a, in long b, out long r)

Types: long, short, float, double, DATE, VARIANT_BOOL, BSTR, VARIANT, or an
interface name (IUnknown, one of the set, or an extern one). Directions: in,
out, inout (inout only for VARIANT).

A method line may carry a trailing "=> TEXT" annotation; it is kept in the
metadata's note field for generators of the server's own bodies.
"""
import re
import sys

TYPES = {
    "long": ("win::LONG", "Long", "lVal"),
    "short": ("win::SHORT", "Short", "iVal"),
    "float": ("win::FLOAT", "Float", "fltVal"),
    "double": ("win::DOUBLE", "Double", "dblVal"),
    "DATE": ("win::DATE", "Date", "date"),
    "VARIANT_BOOL": ("win::VARIANT_BOOL", "Bool", "boolVal"),
    "BSTR": ("win::BSTR", "Bstr", "bstrVal"),
    "VARIANT": ("win::VARIANT", "Variant", None),
}
TYPES["float"] = TYPES["FLOAT"] = ("win::FLOAT", "Float", "fltVal")
TYPES["GUID"] = ("win::REFIID", "Guid", None)  # [in] only


KINDS = {"text": "Text", "long": "Long", "short": "Short", "flag": "Flag", "shortflag": "ShortFlag",
         "double": "Double", "single": "Single", "date": "Date"}


class Fail(Exception):
    pass


def guid_init(text):
    m = re.fullmatch(r"\{([0-9A-Fa-f]{8})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{4})-([0-9A-Fa-f]{12})\}", text)
    if not m:
        raise Fail("bad GUID " + text)
    d4 = m.group(4) + m.group(5)
    bytes_ = ", ".join("0x" + d4[i:i + 2] for i in range(0, 16, 2))
    return "{0x%s, 0x%s, 0x%s, {%s}}" % (m.group(1), m.group(2), m.group(3), bytes_)


def parse(path):
    spec = {"set": None, "namespace": None, "includes": [], "externs": {}, "interfaces": [], "coclasses": []}
    current = None
    for lineno, raw in enumerate(open(path, encoding="utf-8"), 1):
        line = raw.split("#", 1)[0].rstrip()
        if not line.strip():
            continue
        try:
            words = line.split()
            if words[0] == "set":
                spec["set"] = words[1]
            elif words[0] == "namespace":
                spec["namespace"] = words[1]
            elif words[0] == "include":
                spec["includes"].append(words[1])
            elif words[0] == "extern":
                spec["externs"][words[1]] = words[2]
            elif words[0] == "coclass":
                if len(words) != 6:
                    raise Fail("coclass NAME CLSID INTERFACE PROGID EVENTS")
                spec["coclasses"].append({"name": words[1], "clsid": words[2], "itf": words[3],
                                          "progid": words[4], "events": words[5]})
            elif words[0] == "property":
                if current is None:
                    raise Fail("property outside an interface")
                m = re.fullmatch(r"\s*property\s+(\w+)\s+(\w+)\s+([a-z,]+)\s+\"([^\"]+)\"\s+(\w+)\s*", line)
                if not m:
                    raise Fail("bad property line")
                name, typ, methods, field, kind = m.groups()
                if kind not in KINDS:
                    raise Fail("unknown property kind " + kind)
                for which in methods.split(","):
                    if which == "get":
                        method = {"name": "get_" + name, "params": [{"dir": "out", "type": typ, "name": "pVal"}]}
                    elif which == "put":
                        method = {"name": "put_" + name, "params": [{"dir": "in", "type": typ, "name": "newVal"}]}
                    else:
                        raise Fail("property methods are get and put")
                    method["note"] = ""
                    method["prop"] = {"field": field, "kind": kind, "get": which == "get"}
                    current["methods"].append(method)
                    current["own"].append(method)
            elif words[0] == "interface":
                m = re.fullmatch(r"interface\s+(\w+)\s*(?::\s*(\w+)\s*)?(\{[-0-9A-Fa-f]+\})(?:\s*=\s*([\w:]+))?",
                                 line.strip())
                if not m:
                    raise Fail("bad interface line")
                base = m.group(2) or "IUnknown"
                inherited = []
                if base != "IUnknown":
                    found = [i for i in spec["interfaces"] if i["name"] == base]
                    if not found:
                        raise Fail("unknown base " + base)
                    inherited = list(found[0]["methods"])
                # "= cpp::Name": the C++ interface exists already (a standard one);
                # only its proxy and stub are made here.
                current = {"name": m.group(1), "base": base, "iid": m.group(3), "methods": inherited,
                           "own": [], "cpp": m.group(4)}
                spec["interfaces"].append(current)
            else:
                if current is None:
                    raise Fail("method outside an interface")
                m = re.fullmatch(r"\s*(\w+)\s*\((.*)\)\s*(?:=>\s*(.*))?", line)
                if not m:
                    raise Fail("bad method line")
                params = []
                if m.group(2).strip():
                    for p in m.group(2).split(","):
                        pw = p.split()
                        if len(pw) != 3 or pw[0] not in ("in", "out", "inout"):
                            raise Fail("bad parameter '%s'" % p.strip())
                        params.append({"dir": pw[0], "type": pw[1], "name": pw[2]})
                method = {"name": m.group(1), "params": params, "note": (m.group(3) or "").strip()}
                current["methods"].append(method)
                current["own"].append(method)
        except (Fail, IndexError) as e:
            raise Fail("%s:%d: %s" % (path, lineno, e))
    if not spec["set"]:
        raise Fail(path + ": no 'set' line")
    names = {i["name"] for i in spec["interfaces"]} | set(spec["externs"]) | {"IUnknown"}
    for itf in spec["interfaces"]:
        for slot, meth in enumerate(itf["methods"], 3):
            meth_slot = slot
            for p in meth["params"]:
                if p["type"] not in TYPES and p["type"] not in names:
                    raise Fail("%s: %s.%s: unknown type %s" % (path, itf["name"], meth["name"], p["type"]))
                if p["dir"] == "inout" and p["type"] != "VARIANT":
                    raise Fail("%s: %s.%s: inout is for VARIANT only" % (path, itf["name"], meth["name"]))
                if p["type"] == "GUID" and p["dir"] != "in":
                    raise Fail("%s: %s.%s: a GUID is [in] only" % (path, itf["name"], meth["name"]))
    return spec


def cpp_type(p, interfaces_ns):
    t = p["type"]
    if t == "GUID":
        return "win::REFIID"
    if t in TYPES:
        base = TYPES[t][0]
    elif t == "IUnknown":
        base = "win::IUnknown*"
    else:
        base = t + "*"
    if p["dir"] == "in":
        return base
    return base + "*"


def iid_name(spec, name):
    for i in spec["interfaces"]:
        if i["name"] == name and i["cpp"]:
            return i["cpp"].rsplit("::", 1)[0] + "::IID_" + name if "::" in i["cpp"] else "IID_" + name
    return "IID_" + name


def iid_ref(spec, t):
    if t == "IUnknown":
        return "&win::IID_IUnknown"
    return "&" + iid_name(spec, t)


def generate(spec, header_name):
    ns = spec["namespace"]
    setname = spec["set"]
    h = []
    h.append("// Generated by platform/com/tools/comgen.py from the %s interface table; do not edit." % setname)
    h.append("#pragma once\n")
    h.append('#include "platform/com/ComTypes.h"')
    h.append('#include "platform/com/Marshal.h"')
    for inc in spec["includes"]:
        h.append("#include %s" % inc)
    h.append("")
    if ns:
        h.append("namespace %s {\n" % ns)
    for name, guid in spec["externs"].items():
        h.append("struct %s;" % name)
    for itf in spec["interfaces"]:
        if itf["cpp"]:
            h.append("using %s = %s;" % (itf["name"], itf["cpp"]))
        else:
            h.append("struct %s;" % itf["name"])
    h.append("")
    for itf in spec["interfaces"]:
        if not itf["cpp"]:
            h.append("inline constexpr win::IID IID_%s = %s;" % (itf["name"], guid_init(itf["iid"])))
    h.append("")
    for itf in spec["interfaces"]:
        if itf["cpp"]:
            continue
        base = "win::IUnknown" if itf["base"] == "IUnknown" else itf["base"]
        h.append("struct %s : %s {" % (itf["name"], base))
        for meth in itf["own"]:
            args = ", ".join("%s %s" % (cpp_type(p, ns), p["name"]) for p in meth["params"])
            h.append("    virtual win::HRESULT %s(%s) = 0;" % (meth["name"], args))
        h.append("\nprotected:\n    ~%s() = default;\n};\n" % itf["name"])
    for itf in spec["interfaces"]:
        props = [m for m in itf["own"] if "prop" in m]
        if not props:
            continue
        h.append("// The bodies of %s's properties: Base provides GetProperty and PutProperty." % itf["name"])
        h.append("template <class Base>\nclass %s_Properties : public Base {\npublic:\n    using Base::Base;" % itf["name"])
        for m in props:
            p = m["params"][0]
            kind = "plat::com::PropKind::" + KINDS[m["prop"]["kind"]]
            field = m["prop"]["field"].replace("\\", "\\\\")
            if m["prop"]["get"]:
                h.append('    win::HRESULT %s(%s pVal) override { return this->GetProperty("%s", %s, pVal); }' %
                         (m["name"], cpp_type(p, ns), field, kind))
            else:
                h.append('    win::HRESULT %s(%s newVal) override { return this->PutProperty("%s", %s, &newVal); }' %
                         (m["name"], cpp_type(p, ns), field, kind))
        h.append("};\n")
    if spec["coclasses"]:
        rows = []
        for c in spec["coclasses"]:
            events = "win::GUID_NULL" if c["events"] == "-" else guid_init(c["events"])
            rows.append('    {"%s", %s, &IID_%s, "%s", %s},' % (c["name"], guid_init(c["clsid"]), c["itf"], c["progid"], events))
        h.append("inline constexpr plat::com::CoclassInfo k%sCoclasses[] = {\n%s\n};\n" % (setname, "\n".join(rows)))
    h.append("extern const plat::com::InterfaceSet k%sInterfaces;" % setname)
    if ns:
        h.append("\n}  // namespace %s" % ns)
    h.append("")

    c = []
    c.append("// Generated by platform/com/tools/comgen.py from the %s interface table; do not edit." % setname)
    c.append('#include "%s"\n' % header_name)
    c.append("#include <new>\n")
    if ns:
        c.append("namespace %s {" % ns)
    c.append("namespace {\n")
    c.append("using plat::com::Dir;\nusing plat::com::ParamType;\n")
    for itf in spec["interfaces"]:
        n = itf["name"]
        for idx, meth in enumerate(itf["methods"]):
            if not meth["params"]:
                continue
            rows = []
            for p in meth["params"]:
                d = {"in": "Dir::In", "out": "Dir::Out", "inout": "Dir::InOut"}[p["dir"]]
                if p["type"] in TYPES:
                    rows.append('{"%s", %s, ParamType::%s, nullptr}' % (p["name"], d, TYPES[p["type"]][1]))
                else:
                    rows.append('{"%s", %s, ParamType::Interface, %s}' % (p["name"], d, iid_ref(spec, p["type"])))
            c.append("const plat::com::ParamInfo kP_%s_%d[] = {%s};" % (n, idx, ", ".join(rows)))
        rows = []
        for idx, meth in enumerate(itf["methods"]):
            params = ("kP_%s_%d" % (n, idx)) if meth["params"] else "nullptr"
            note = ("%s|%s" % (meth["prop"]["field"], meth["prop"]["kind"])) if "prop" in meth else ""
            rows.append('    {"%s", %d, %d, %s, "%s"},' % (meth["name"], idx + 3, len(meth["params"]), params, note))
        c.append("const plat::com::MethodInfo kM_%s[] = {\n%s\n};" % (n, "\n".join(rows)) if rows else
                 "const plat::com::MethodInfo* const kM_%s = nullptr;" % n)
        c.append('const plat::com::InterfaceInfo kI_%s = {"%s", %s, %d, kM_%s};\n' %
                 (n, n, iid_name(spec, n), len(itf["methods"]), n))

    for itf in spec["interfaces"]:
        n = itf["name"]
        c.append("class %s_Proxy final : public %s {" % (n, n))
        c.append("public:")
        c.append("    explicit %s_Proxy(plat::com::ProxyLink* link) : link_(link) {}" % n)
        c.append("    win::HRESULT QueryInterface(win::REFIID riid, void** ppv) override { return link_->QueryInterface(riid, ppv); }")
        c.append("    win::ULONG AddRef() override { return link_->AddRef(); }")
        c.append("    win::ULONG Release() override { return link_->Release(); }")
        for idx, meth in enumerate(itf["methods"]):
            args = ", ".join("%s %s" % (cpp_type(p, ns), p["name"]) for p in meth["params"])
            c.append("    win::HRESULT %s(%s) override {" % (meth["name"], args))
            if meth["params"]:
                ptrs = []
                for p in meth["params"]:
                    if p["dir"] == "in":
                        ptrs.append("const_cast<void*>(static_cast<const void*>(&%s))" % p["name"])
                    else:
                        ptrs.append("static_cast<void*>(%s)" % p["name"])
                c.append("        void* comArgs_[] = {%s};" % ", ".join(ptrs))
                c.append("        return link_->Call(kI_%s, %d, comArgs_);" % (n, idx + 3))
            else:
                c.append("        return link_->Call(kI_%s, %d, nullptr);" % (n, idx + 3))
            c.append("    }")
        c.append("\nprivate:\n    plat::com::ProxyLink* link_;\n};\n")
        c.append("void* Create_%s(plat::com::ProxyLink* link) {" % n)
        c.append("    auto* p = new (std::nothrow) %s_Proxy(link);" % n)
        c.append("    return p ? static_cast<%s*>(p) : nullptr;\n}" % n)
        c.append("void Destroy_%s(void* p) { delete static_cast<%s_Proxy*>(static_cast<%s*>(p)); }\n" % (n, n, n))
        c.append("win::HRESULT Invoke_%s(void* itf, int slot, win::VARIANT* a) {" % n)
        c.append("    [[maybe_unused]] auto* o = static_cast<%s*>(itf);" % n)
        c.append("    switch (slot) {")
        for idx, meth in enumerate(itf["methods"]):
            args = []
            for i, p in enumerate(meth["params"]):
                t = p["type"]
                if t == "VARIANT":
                    args.append("a[%d]" % i if p["dir"] == "in" else "&a[%d]" % i)
                elif t == "GUID":
                    args.append("*static_cast<const win::GUID*>(a[%d].byref)" % i)
                elif t in TYPES:
                    member = TYPES[t][2]
                    args.append("a[%d].%s" % (i, member) if p["dir"] == "in" else "&a[%d].%s" % (i, member))
                else:
                    ct = "win::IUnknown" if t == "IUnknown" else t
                    if p["dir"] == "in":
                        args.append("reinterpret_cast<%s*>(a[%d].punkVal)" % (ct, i))
                    else:
                        args.append("reinterpret_cast<%s**>(&a[%d].punkVal)" % (ct, i))
            c.append("    case %d: return o->%s(%s);" % (idx + 3, meth["name"], ", ".join(args)))
        c.append("    default: return win::DISP_E_MEMBERNOTFOUND;")
        c.append("    }\n}\n")

    rows = ",\n".join("    {&kI_%s, Invoke_%s, Create_%s, Destroy_%s}" % ((i["name"],) * 4) for i in spec["interfaces"])
    c.append("const plat::com::InterfaceEntry kEntries[] = {\n%s\n};\n" % rows)
    c.append("}  // namespace\n")
    c.append('const plat::com::InterfaceSet k%sInterfaces = {"%s", %d, kEntries};\n' %
             (setname, setname, len(spec["interfaces"])))
    c.append("namespace {")
    c.append("// The set is known to the layer while this module is loaded.")
    c.append("struct Registrar {")
    c.append("    Registrar() { plat::com::RegisterInterfaceSet(&k%sInterfaces); }" % setname)
    c.append("    ~Registrar() { plat::com::UnregisterInterfaceSet(&k%sInterfaces); }" % setname)
    c.append("} gRegistrar;")
    c.append("}  // namespace")
    if ns:
        c.append("\n}  // namespace %s" % ns)
    c.append("")
    return "\n".join(h), "\n".join(c)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        spec = parse(sys.argv[1])
    except Fail as e:
        print("comgen: %s" % e, file=sys.stderr)
        return 1
    header_path, source_path = sys.argv[2], sys.argv[3]
    include_name = sys.argv[2]
    m = re.search(r"(?:^|/)generated/(.*)$", header_path)
    if m:
        include_name = m.group(1)
    header, source = generate(spec, include_name)
    for path, text in ((header_path, header), (source_path, source)):
        try:
            if open(path, encoding="utf-8").read() == text:
                continue
        except OSError:
            pass
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
