// Message encoding shared by the client channel and the server.
#include "platform/com/detail/Wire.h"

#include <cstring>

namespace plat::com::detail {

using namespace win;

// The fields go out one by one, 16 bytes in total, in the order Reader::Guid takes them back.
void Writer::Guid(const GUID& g) {
    U32(g.Data1);
    U16(g.Data2);
    U16(g.Data3);
    Raw(g.Data4, 8);
}

void Writer::Bstr(BSTR s) {
    if (!s) {
        // An all-ones count stands for a null string, so null and empty, which has count 0, stay
        // distinct for the receiver.
        U32(0xFFFFFFFFu);
        return;
    }
    const UINT n = SysStringLen(s);
    U32(n);
    Raw(s, std::size_t(n) * 2);
}

void Writer::Text(std::string_view utf8) {
    const std::u16string s = Utf16(utf8);
    // This is the layout Bstr writes, a count of UTF-16 units followed by the units, which is why
    // Reader::Text can read it through Reader::Bstr.
    U32(std::uint32_t(s.size()));
    Raw(s.data(), s.size() * 2);
}

std::string Writer::Frame() const {
    std::string f;
    // The length prefix counts the payload without itself, so a 10-byte payload makes a 14-byte
    // frame.
    const std::uint32_t n = std::uint32_t(buf_.size());
    f.append(reinterpret_cast<const char*>(&n), 4);
    f += buf_;
    return f;
}

bool Reader::Take(void* out, std::size_t n) {
    // Failure is sticky: after one short read every later read fails too and yields zeros. Callers
    // can therefore read several fields in a row and check Ok() once at the end.
    if (!ok_ || Left() < n) {
        ok_ = false;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, p_, n);
    p_ += n;
    return true;
}

std::uint8_t Reader::U8() {
    std::uint8_t v;
    Take(&v, 1);
    return v;
}
std::uint16_t Reader::U16() {
    std::uint16_t v;
    Take(&v, 2);
    return v;
}
std::uint32_t Reader::U32() {
    std::uint32_t v;
    Take(&v, 4);
    return v;
}
std::uint64_t Reader::U64() {
    std::uint64_t v;
    Take(&v, 8);
    return v;
}
float Reader::F32() {
    float v;
    Take(&v, 4);
    return v;
}
double Reader::F64() {
    double v;
    Take(&v, 8);
    return v;
}

GUID Reader::Guid() {
    GUID g{};
    g.Data1 = U32();
    g.Data2 = U16();
    g.Data3 = U16();
    Take(g.Data4, 8);
    return g;
}

bool Reader::Bstr(BSTR& out) {
    out = nullptr;
    const std::uint32_t n = U32();
    if (!ok_) return false;
    if (n == 0xFFFFFFFFu) return true;
    // The count comes from the frame, so it is checked against the bytes present before anything
    // is allocated. With 9 bytes left, 9 / 2 = 4 and a count of 5 is refused.
    if (Left() / 2 < n) {
        ok_ = false;
        return false;
    }
    // The string is allocated first and then filled bytewise, because p_ may stand at an odd
    // address and could not be used as a character pointer.
    out = SysAllocStringLen(nullptr, n);
    if (!out) {
        ok_ = false;
        return false;
    }
    std::memcpy(out, p_, std::size_t(n) * 2);
    p_ += std::size_t(n) * 2;
    return true;
}

bool Reader::Text(std::string& utf8) {
    BSTR b = nullptr;
    if (!Bstr(b)) return false;
    // A null string on the wire becomes empty text here, as the conversion makes no difference
    // between the two.
    utf8 = plat::com::Utf8(b);
    SysFreeString(b);
    return true;
}

namespace {

// These are the element types that ElementSize can store. The array loops in WriteVariant and
// ReadVariant treat whatever is neither VT_I4 nor VT_R8 as BSTR, so a new type needs a case there
// as well.
constexpr VARTYPE kArrayTypes[] = {VT_I4, VT_R8, VT_BSTR};

bool SupportedArray(VARTYPE vt) {
    for (VARTYPE t : kArrayTypes)
        if (vt == (VT_ARRAY | t)) return true;
    return false;
}

}  // namespace

HRESULT WriteVariant(Writer& w, const VARIANT& v, HandleMap& handles) {
    // The type code is written before the value is checked, so after a failure w holds an
    // incomplete variant.
    w.U16(v.vt);
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: return S_OK;
    case VT_I2: w.I16(v.iVal); return S_OK;
    case VT_I4: w.I32(v.lVal); return S_OK;
    case VT_R4: w.F32(v.fltVal); return S_OK;
    case VT_R8: w.F64(v.dblVal); return S_OK;
    case VT_DATE: w.F64(v.date); return S_OK;
    case VT_BOOL: w.I16(v.boolVal); return S_OK;
    case VT_ERROR: w.I32(v.scode); return S_OK;
    case VT_BSTR: w.Bstr(v.bstrVal); return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        // Handle 0 stands for a null interface pointer, and the reader turns it back into null.
        std::uint64_t h = 0;
        if (v.punkVal) {
            const HRESULT hr = handles.ToHandle(v.punkVal, IID_IUnknown, h);
            if (FAILED(hr)) return hr;
        }
        w.U64(h);
        return S_OK;
    }
    default: break;
    }
    // The type stored in the array must match the one in the variant, because the receiver decodes
    // elements by the variant's type while the loop below encodes them by the array's.
    if (!SupportedArray(v.vt) || !v.parray || v.parray->vt != (v.vt & VT_TYPEMASK)) return DISP_E_BADVARTYPE;
    const SAFEARRAY* sa = v.parray;
    w.I32(sa->rgsabound[0].lLbound);
    w.U32(sa->rgsabound[0].cElements);
    for (ULONG i = 0; i < sa->rgsabound[0].cElements; ++i) {
        switch (sa->vt) {
        case VT_I4: w.I32(static_cast<const LONG*>(sa->pvData)[i]); break;
        case VT_R8: w.F64(static_cast<const double*>(sa->pvData)[i]); break;
        default: w.Bstr(static_cast<BSTR const*>(sa->pvData)[i]); break;
        }
    }
    return S_OK;
}

HRESULT ReadVariant(Reader& r, VARIANT& v, HandleMap& handles) {
    VariantInit(&v);
    const VARTYPE vt = r.U16();
    if (!r.Ok()) return RPC_E_INVALID_DATA;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: break;
    case VT_I2: v.iVal = r.I16(); break;
    case VT_I4: v.lVal = r.I32(); break;
    case VT_R4: v.fltVal = r.F32(); break;
    case VT_R8: v.dblVal = r.F64(); break;
    case VT_DATE: v.date = r.F64(); break;
    case VT_BOOL: v.boolVal = r.I16(); break;
    case VT_ERROR: v.scode = r.I32(); break;
    case VT_BSTR:
        if (!r.Bstr(v.bstrVal)) return RPC_E_INVALID_DATA;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        const std::uint64_t h = r.U64();
        if (!r.Ok()) return RPC_E_INVALID_DATA;
        if (h) {
            void* p = nullptr;
            const HRESULT hr = handles.FromHandle(h, IID_IUnknown, &p);
            if (FAILED(hr)) return hr;
            v.punkVal = static_cast<IUnknown*>(p);
        }
        v.vt = VT_UNKNOWN;  // no dispatch-only objects cross
        return S_OK;
    }
    default: {
        if (!SupportedArray(vt)) {
            r.Fail();
            return RPC_E_INVALID_DATA;
        }
        const LONG lb = r.I32();
        const std::uint32_t n = r.U32();
        const VARTYPE et = vt & VT_TYPEMASK;
        // A BSTR element takes at least the 4 bytes of its count, even when null. This bounds n by
        // the bytes left before allocation: 10 bytes cannot hold three VT_I4 values, since 10 / 4
        // = 2.
        const std::size_t minSize = et == VT_I4 ? 4 : (et == VT_R8 ? 8 : 4);
        if (!r.Ok() || r.Left() / minSize < n) {
            r.Fail();
            return RPC_E_INVALID_DATA;
        }
        // Null also comes back when the count exceeds the size cap in SafeArrayCreateVector, and
        // is reported as lack of memory.
        SAFEARRAY* sa = SafeArrayCreateVector(et, lb, n);
        if (!sa) return E_OUTOFMEMORY;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (et == VT_I4) static_cast<LONG*>(sa->pvData)[i] = r.I32();
            else if (et == VT_R8) static_cast<double*>(sa->pvData)[i] = r.F64();
            else if (!r.Bstr(static_cast<BSTR*>(sa->pvData)[i])) break;
        }
        if (!r.Ok()) {
            // The strings read so far are freed with the array; slots the loop did not reach are
            // still null.
            SafeArrayDestroy(sa);
            return RPC_E_INVALID_DATA;
        }
        v.parray = sa;
        break;
    }
    }
    if (!r.Ok()) {
        // Only plain values reach this point after a failed read, so resetting the variant without
        // releasing anything leaks nothing.
        VariantInit(&v);
        return RPC_E_INVALID_DATA;
    }
    // The type is set only after the value was read completely, so on the earlier error returns v
    // is VT_EMPTY.
    v.vt = vt;
    return S_OK;
}

// value points to the argument, so pointer types such as BSTR and interfaces are read through one
// more level. The encoding chosen for each type must match ReadValue.
HRESULT WriteValue(Writer& w, const ParamInfo& p, const void* value, HandleMap& handles) {
    switch (p.type) {
    case ParamType::Long: w.I32(*static_cast<const LONG*>(value)); return S_OK;
    case ParamType::Short: w.I16(*static_cast<const SHORT*>(value)); return S_OK;
    case ParamType::Float: w.F32(*static_cast<const float*>(value)); return S_OK;
    case ParamType::Double:
    case ParamType::Date: w.F64(*static_cast<const double*>(value)); return S_OK;
    case ParamType::Bool: w.I16(*static_cast<const VARIANT_BOOL*>(value)); return S_OK;
    case ParamType::Bstr: w.Bstr(*static_cast<BSTR const*>(value)); return S_OK;
    case ParamType::Variant: return WriteVariant(w, *static_cast<const VARIANT*>(value), handles);
    case ParamType::Guid: w.Guid(*static_cast<const GUID*>(value)); return S_OK;
    case ParamType::Interface: {
        auto* itf = *static_cast<IUnknown* const*>(value);
        std::uint64_t h = 0;
        if (itf) {
            const HRESULT hr = handles.ToHandle(itf, p.iid ? *p.iid : IID_IUnknown, h);
            if (FAILED(hr)) return hr;
        }
        w.U64(h);
        return S_OK;
    }
    }
    return E_UNEXPECTED;
}

HRESULT ReadValue(Reader& r, const ParamInfo& p, void* dest, HandleMap& handles) {
    switch (p.type) {
    case ParamType::Long: *static_cast<LONG*>(dest) = r.I32(); break;
    case ParamType::Short: *static_cast<SHORT*>(dest) = r.I16(); break;
    case ParamType::Float: *static_cast<float*>(dest) = r.F32(); break;
    case ParamType::Double:
    case ParamType::Date: *static_cast<double*>(dest) = r.F64(); break;
    case ParamType::Bool: *static_cast<VARIANT_BOOL*>(dest) = r.I16(); break;
    case ParamType::Bstr:
        if (!r.Bstr(*static_cast<BSTR*>(dest))) return RPC_E_INVALID_DATA;
        break;
    case ParamType::Variant: return ReadVariant(r, *static_cast<VARIANT*>(dest), handles);
    case ParamType::Guid: {
        const GUID g = r.Guid();
        if (!r.Ok()) return RPC_E_INVALID_DATA;
        *static_cast<void**>(dest) = new GUID(g);
        break;
    }
    case ParamType::Interface: {
        *static_cast<void**>(dest) = nullptr;
        // dest is already null here, so a handle of 0 succeeds with a null pointer and a truncated
        // frame leaves no stray value behind.
        const std::uint64_t h = r.U64();
        if (!r.Ok()) return RPC_E_INVALID_DATA;
        if (h) return handles.FromHandle(h, p.iid ? *p.iid : IID_IUnknown, static_cast<void**>(dest));
        break;
    }
    }
    return r.Ok() ? S_OK : RPC_E_INVALID_DATA;
}

void WriteError(Writer& w, const ErrorTexts& e) {
    w.U8(e.present ? 1 : 0);
    // Without error details the record is this single byte, and ReadError stops at the same place.
    if (!e.present) return;
    w.Guid(e.guid);
    w.Text(e.source);
    w.Text(e.description);
    w.Text(e.helpFile);
    w.U32(e.helpContext);
}

bool ReadError(Reader& r, ErrorTexts& e) {
    e = ErrorTexts{};
    e.present = r.U8() != 0;
    if (!e.present) return r.Ok();
    e.guid = r.Guid();
    // The results of the single reads can be ignored because a failed reader stays failed, and the
    // final Ok() covers them all.
    r.Text(e.source);
    r.Text(e.description);
    r.Text(e.helpFile);
    e.helpContext = r.U32();
    return r.Ok();
}

// Picks the member of a that ReadValue can fill for this parameter type, so one VARIANT serves as
// storage for any argument. The variant's vt is not set here, except that a Variant parameter uses
// the whole of a and gets its type from ReadVariant.
void* StubSlot(const ParamInfo& p, VARIANT& a) {
    switch (p.type) {
    case ParamType::Long: return &a.lVal;
    case ParamType::Short: return &a.iVal;
    case ParamType::Float: return &a.fltVal;
    case ParamType::Double: return &a.dblVal;
    case ParamType::Date: return &a.date;
    case ParamType::Bool: return &a.boolVal;
    case ParamType::Bstr: return &a.bstrVal;
    case ParamType::Variant: return &a;
    case ParamType::Interface: return &a.punkVal;
    // The slot holds a pointer, matching the heap GUID that ReadValue stores.
    case ParamType::Guid: return &a.byref;
    }
    return &a;
}

}  // namespace plat::com::detail
