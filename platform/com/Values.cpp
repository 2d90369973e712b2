// BSTR, VARIANT and SAFEARRAY storage and conversions, and task memory.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/com/Com.h"
#include "platform/core/Ascii.h"
#include "platform/core/Crt.h"

namespace win {

// ---- BSTR

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // The limit keeps length * 2 within the 32-bit byte count stored in front of the text. The
    // largest accepted length, 2147483643, gives 4294967286 bytes.
    if (length > (std::numeric_limits<UINT>::max() - 8) / 2) return nullptr;
    // A BSTR block is a 4-byte byte count, the characters and a 2-byte terminator, and the
    // returned pointer addresses the characters. For "ab" this allocates 4 + 4 + 2 = 10 bytes and
    // stores 4 as the count.
    auto* block = static_cast<char*>(std::malloc(4 + std::size_t(length) * 2 + 2));
    if (!block) return nullptr;
    const std::uint32_t bytes = length * 2;
    std::memcpy(block, &bytes, 4);
    auto* chars = reinterpret_cast<OLECHAR*>(block + 4);
    // A null text asks for a zero-filled string of the given length, which the caller may fill in
    // afterwards.
    if (text) std::memcpy(chars, text, std::size_t(length) * 2);
    else std::memset(chars, 0, std::size_t(length) * 2);
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    // The scan stops at the first zero character, so text with embedded zeros has to go through
    // SysAllocStringLen with its length.
    UINT n = 0;
    while (text[n]) ++n;
    return SysAllocStringLen(text, n);
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) {
    if (byteLength > std::numeric_limits<UINT>::max() - 8) return nullptr;
    auto* block = static_cast<char*>(std::malloc(4 + std::size_t(byteLength) + 2));
    if (!block) return nullptr;
    std::memcpy(block, &byteLength, 4);
    if (bytes) std::memcpy(block + 4, bytes, byteLength);
    else std::memset(block + 4, 0, byteLength);
    // The terminator is written as two single bytes because byteLength may be odd, which would put
    // a 16-bit store at an odd address.
    block[4 + byteLength] = 0;
    block[4 + byteLength + 1] = 0;
    return reinterpret_cast<BSTR>(block + 4);
}

int SysReAllocString(BSTR* bstr, const OLECHAR* text) {
    if (!bstr) return FALSE;
    // The new string is made before the old one is freed, so a failed allocation leaves *bstr as
    // it was and text may point into the old string. A null text frees the old string, stores null
    // and still returns TRUE.
    BSTR fresh = SysAllocString(text);
    if (text && !fresh) return FALSE;
    SysFreeString(*bstr);
    *bstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR bstr) {
    // The block begins 4 bytes before the characters, at the byte count. Only pointers returned by
    // the allocation functions above can be passed here.
    if (bstr) std::free(reinterpret_cast<char*>(bstr) - 4);
}

UINT SysStringByteLen(BSTR bstr) {
    if (!bstr) return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<char*>(bstr) - 4, 4);
    return bytes;
}

// The byte count is halved and rounded down, so a string of 5 bytes reports 2 characters. Null
// reports 0 through SysStringByteLen.
UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / 2; }

// ---- SAFEARRAY

namespace {

// A result of 0 marks an unsupported element type, which makes array creation fail. A new type
// that owns a resource also needs its own handling in SafeArrayDestroy, SafeArrayCopy and the
// element accessors, which treat everything but VT_BSTR as plain bytes.
UINT ElementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I4: return 4;
    case VT_R8: return 8;
    case VT_BSTR: return sizeof(BSTR);
    default: return 0;
    }
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
    // Only one-dimensional arrays exist here, so the other functions read rgsabound[0] without
    // looking at cDims.
    if (dims != 1 || !bounds) return nullptr;
    return SafeArrayCreateVector(vt, bounds[0].lLbound, bounds[0].cElements);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
    const UINT size = ElementSize(vt);
    if (size == 0) return nullptr;
    // The data is capped at 64 << 20 = 67108864 bytes, which allows 8388608 VT_R8 elements.
    // Dividing the cap avoids the overflow that count * size could cause.
    if (count > (64u << 20) / size) return nullptr;  // far beyond any array the suite passes
    auto* sa = new (std::nothrow) SAFEARRAY{};
    if (!sa) return nullptr;
    sa->cDims = 1;
    sa->cbElements = size;
    sa->vt = vt;
    sa->rgsabound[0] = {count, lowerBound};
    // Zeroed memory makes every BSTR slot null, which SafeArrayDestroy and SafeArrayCopy rely on
    // for slots not yet filled. An empty array still gets room for one element, so a null pvData
    // always means failure.
    sa->pvData = std::calloc(count ? count : 1, size);
    if (!sa->pvData) {
        delete sa;
        return nullptr;
    }
    return sa;
}

HRESULT SafeArrayDestroy(SAFEARRAY* sa) {
    if (!sa) return S_OK;
    // An array whose data pointer is still handed out by SafeArrayAccessData is left untouched,
    // and the caller keeps ownership.
    if (sa->cLocks) return DISP_E_ARRAYISLOCKED;
    if (sa->vt == VT_BSTR) {
        auto* items = static_cast<BSTR*>(sa->pvData);
        for (ULONG i = 0; i < sa->rgsabound[0].cElements; ++i) SysFreeString(items[i]);
    }
    std::free(sa->pvData);
    delete sa;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* src, SAFEARRAY** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!src) return S_OK;
    // The copy starts with no locks of its own, even when the source is locked.
    SAFEARRAY* copy = SafeArrayCreateVector(src->vt, src->rgsabound[0].lLbound, src->rgsabound[0].cElements);
    if (!copy) return E_OUTOFMEMORY;
    const ULONG n = src->rgsabound[0].cElements;
    if (src->vt == VT_BSTR) {
        auto* from = static_cast<BSTR*>(src->pvData);
        auto* to = static_cast<BSTR*>(copy->pvData);
        for (ULONG i = 0; i < n; ++i) {
            // A null element stays null in the copy instead of turning into an empty string.
            if (!from[i]) continue;
            to[i] = SysAllocStringLen(from[i], SysStringLen(from[i]));
            if (!to[i]) {
                // Slots after the failed one are still null, so destroying the half-filled copy
                // frees just the strings made so far.
                SafeArrayDestroy(copy);
                return E_OUTOFMEMORY;
            }
        }
    } else {
        std::memcpy(copy->pvData, src->pvData, std::size_t(n) * src->cbElements);
    }
    *out = copy;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* sa) { return sa ? sa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* sa) { return sa ? sa->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* sa, VARTYPE* vt) {
    if (!sa || !vt) return E_INVALIDARG;
    *vt = sa->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* sa, UINT dim, LONG* bound) {
    if (!sa || !bound) return E_INVALIDARG;
    if (dim != 1) return DISP_E_BADINDEX;
    *bound = sa->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* sa, UINT dim, LONG* bound) {
    if (!sa || !bound) return E_INVALIDARG;
    // Dimensions are numbered from 1, so 1 is the only valid value.
    if (dim != 1) return DISP_E_BADINDEX;
    *bound = static_cast<LONG>(sa->rgsabound[0].lLbound + std::int64_t(sa->rgsabound[0].cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* sa, void** data) {
    if (!sa || !data) return E_INVALIDARG;
    // Each successful call adds a lock that SafeArrayUnaccessData must take back. Until the count
    // is 0 again, SafeArrayDestroy and VariantClear refuse the array.
    ++sa->cLocks;
    *data = sa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* sa) {
    if (!sa) return E_INVALIDARG;
    // An unlock without a matching lock is refused, since lowering a count of 0 would not give a
    // valid lock count.
    if (sa->cLocks == 0) return E_UNEXPECTED;
    --sa->cLocks;
    return S_OK;
}

namespace {

char* ElementAt(SAFEARRAY* sa, const LONG* index) {
    if (!sa || !index) return nullptr;
    // The subtraction is done in 64 bits because two LONG values at opposite ends of their range
    // would overflow 32. With lower bound 1, index 3 becomes i = 2, which is byte offset 16 in a
    // VT_R8 array.
    const std::int64_t i = std::int64_t(*index) - sa->rgsabound[0].lLbound;
    if (i < 0 || i >= std::int64_t(sa->rgsabound[0].cElements)) return nullptr;
    return static_cast<char*>(sa->pvData) + i * sa->cbElements;
}

}  // namespace

HRESULT SafeArrayGetElement(SAFEARRAY* sa, const LONG* index, void* value) {
    if (!value) return E_INVALIDARG;
    char* at = ElementAt(sa, index);
    // A null array or null index also ends here, because ElementAt returns null for those as well
    // as for an index out of bounds.
    if (!at) return DISP_E_BADINDEX;
    if (sa->vt == VT_BSTR) {
        BSTR s = *reinterpret_cast<BSTR*>(at);
        // The caller gets its own string and must free it, so the array can be destroyed or
        // changed independently.
        BSTR copy = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        if (s && !copy) return E_OUTOFMEMORY;
        *static_cast<BSTR*>(value) = copy;
    } else {
        std::memcpy(value, at, sa->cbElements);
    }
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* sa, const LONG* index, void* value) {
    char* at = ElementAt(sa, index);
    if (!at) return DISP_E_BADINDEX;
    if (sa->vt == VT_BSTR) {
        // For VT_BSTR arrays value is the BSTR itself, while for the other types it points to the
        // value to store. A null BSTR is accepted and empties the slot.
        BSTR s = static_cast<BSTR>(value);
        BSTR copy = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        if (s && !copy) return E_OUTOFMEMORY;
        // The old string goes only after the copy has succeeded, so a failure keeps the element
        // and an element can be stored over itself.
        SysFreeString(*reinterpret_cast<BSTR*>(at));
        *reinterpret_cast<BSTR*>(at) = copy;
    } else {
        if (!value) return E_INVALIDARG;
        std::memcpy(at, value, sa->cbElements);
    }
    return S_OK;
}

// ---- VARIANT

void VariantInit(VARIANT* v) {
    // This overwrites the contents without releasing anything. A variant that already owns a
    // string, array or interface has to go through VariantClear instead.
    if (!v) return;
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    // By-reference data belongs to someone else, so the pointer is only forgotten. The test comes
    // first because VT_BYREF can be combined with VT_ARRAY, and the array branch would destroy the
    // data.
    if (v->vt & VT_BYREF) {
        VariantInit(v);
        return S_OK;
    }
    if (v->vt & VT_ARRAY) {
        // The lock is checked here so that a locked array stays in the variant, with its type
        // intact, and can be cleared later.
        if (v->parray && v->parray->cLocks) return DISP_E_ARRAYISLOCKED;
        SafeArrayDestroy(v->parray);
    } else {
        switch (v->vt) {
        case VT_BSTR: SysFreeString(v->bstrVal); break;
        case VT_UNKNOWN:
            if (v->punkVal) v->punkVal->Release();
            break;
        case VT_DISPATCH:
            if (v->pdispVal) v->pdispVal->Release();
            break;
        default: break;
        }
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (dest == src) return S_OK;
    VARIANT tmp;
    VariantInit(&tmp);
    // The plain assignment copies scalars completely. The branches below replace or add a
    // reference to what the two variants may not simply share.
    tmp = *src;
    if (src->vt & VT_ARRAY) {
        const HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
        if (FAILED(hr)) return hr;
    } else if (src->vt == VT_BSTR && src->bstrVal) {
        tmp.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!tmp.bstrVal) return E_OUTOFMEMORY;
    } else if (src->vt == VT_UNKNOWN && src->punkVal) {
        // Both variants now hold this pointer and VariantClear releases it once for each, so the
        // copy needs a reference of its own.
        src->punkVal->AddRef();
    } else if (src->vt == VT_DISPATCH && src->pdispVal) {
        src->pdispVal->AddRef();
    }
    // dest is cleared only when the duplicate is complete, so a failed copy leaves its old value
    // in place.
    VariantClear(dest);
    *dest = tmp;
    return S_OK;
}

namespace {

// The types accepted here must each have a case in ScalarValue and in ScalarTo, because
// conversions between them pass through a double.
bool IsScalar(VARTYPE vt) {
    switch (vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_DATE: case VT_BOOL: return true;
    default: return false;
    }
}

double ScalarValue(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    case VT_DATE: return v.date;
    // True becomes -1, the numeric value of VARIANT_TRUE, so converting a true VT_BOOL to VT_I4
    // yields -1.
    case VT_BOOL: return v.boolVal ? -1.0 : 0.0;
    default: return 0.0;
    }
}

// Integers round half away from zero, as OLE Automation converts doubles.
HRESULT ToInteger(double d, double lo, double hi, double& out) {
    if (std::isnan(d)) return DISP_E_OVERFLOW;
    const double r = std::round(d);
    // The range is tested after rounding. For VT_I2, 32767.4 rounds to 32767 and fits, while
    // 32767.5 rounds to 32768 and overflows. Infinities fail here too.
    if (r < lo || r > hi) return DISP_E_OVERFLOW;
    out = r;
    return S_OK;
}

HRESULT ScalarTo(double d, VARTYPE vt, VARIANT& out) {
    VariantInit(&out);
    double r = 0;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_I2:
        hr = ToInteger(d, -32768.0, 32767.0, r);
        if (SUCCEEDED(hr)) out.iVal = static_cast<SHORT>(r);
        break;
    case VT_I4:
        hr = ToInteger(d, -2147483648.0, 2147483647.0, r);
        if (SUCCEEDED(hr)) out.lVal = static_cast<LONG>(r);
        break;
    case VT_R4:
        // Only finite values outside the float range count as overflow; infinities and NaN carry
        // over to the float.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) hr = DISP_E_OVERFLOW;
        else out.fltVal = static_cast<float>(d);
        break;
    case VT_R8: out.dblVal = d; break;
    case VT_DATE: out.date = d; break;
    case VT_BOOL: out.boolVal = d != 0.0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    default: return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) return hr;
    // The type is set last, so a failed conversion leaves out as VT_EMPTY.
    out.vt = vt;
    return S_OK;
}

std::string NumberText(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2: return std::to_string(v.iVal);
    case VT_I4: return std::to_string(v.lVal);
    case VT_BOOL: return v.boolVal ? "True" : "False";
    // Nine significant digits for a float and 17 for a double are enough to read the same value
    // back. The price is text such as "0.10000000000000001" for 0.1. VT_DATE takes the double path
    // and becomes its number, not a calendar date.
    case VT_R4: return plat::FormatC("%.9g", double(v.fltVal));
    default: return plat::FormatC("%.17g", ScalarValue(v));
    }
}

}  // namespace

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT /*flags*/, VARTYPE vt) {
    if (!dest || !src) return E_INVALIDARG;
    // The conversion is built in a separate variant and dest is touched only at the end. That lets
    // dest and src be the same variant and keeps dest unchanged on the failure returns.
    VARIANT result;
    VariantInit(&result);
    // Equal types are copied before anything else, which also lets types that no later branch
    // converts, such as arrays, pass through.
    if (src->vt == vt) {
        const HRESULT hr = VariantCopy(&result, src);
        if (FAILED(hr)) return hr;
    } else if (vt == VT_EMPTY) {
        // cleared below
    } else if (src->vt == VT_NULL || src->vt == VT_EMPTY) {
        // VT_NULL converts only to itself or to VT_EMPTY. VT_EMPTY also converts to an empty
        // string or to a scalar zero, which is False for VT_BOOL.
        if (vt == VT_NULL) result.vt = VT_NULL;
        else if (src->vt == VT_NULL) return DISP_E_TYPEMISMATCH;
        else if (vt == VT_BSTR) {
            result.vt = VT_BSTR;
            result.bstrVal = SysAllocStringLen(nullptr, 0);
        } else {
            const HRESULT hr = ScalarTo(0.0, vt, result);
            if (FAILED(hr)) return hr;
        }
    } else if (IsScalar(src->vt) && IsScalar(vt)) {
        // A double holds every 32-bit integer exactly, so going through it loses nothing between
        // the integer types.
        const HRESULT hr = ScalarTo(ScalarValue(*src), vt, result);
        if (FAILED(hr)) return hr;
    } else if (IsScalar(src->vt) && vt == VT_BSTR) {
        result.vt = VT_BSTR;
        result.bstrVal = plat::com::AllocBstr(NumberText(*src));
    } else if (src->vt == VT_BSTR && IsScalar(vt)) {
        std::string text = plat::com::Utf8(src->bstrVal);
        std::size_t b = text.find_first_not_of(" \t");
        std::size_t e = text.find_last_not_of(" \t");
        // Blanks and tabs around the text are dropped: " 12 " has b = 1 and e = 2 and leaves "12".
        // Text made only of them becomes empty and is refused below.
        text = b == std::string::npos ? "" : text.substr(b, e - b + 1);
        double d = 0;
        // The words are recognised only when the target is VT_BOOL, in any letter case. Other text
        // is parsed as a number, and any nonzero number gives True.
        if (vt == VT_BOOL && (plat::EqualsNoCase(text, "true") || plat::EqualsNoCase(text, "false"))) {
            d = plat::EqualsNoCase(text, "true") ? -1 : 0;
        } else {
            std::size_t used = 0;
            // The number must span the whole trimmed text, so one followed by other characters is
            // a type mismatch. A parsed infinity or NaN is refused as well.
            if (text.empty() || !plat::ParseDouble(text, d, &used) || used != text.size() || !std::isfinite(d))
                return DISP_E_TYPEMISMATCH;
        }
        const HRESULT hr = ScalarTo(d, vt, result);
        if (FAILED(hr)) return hr;
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    // src is not read after this point, because clearing dest destroys it when both are the same
    // variant.
    VariantClear(dest);
    *dest = result;
    return S_OK;
}

// ---- Task memory

void* CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }
// A size of 0 is raised to 1 because realloc with size 0 may free the block. On failure the result
// is null and p remains allocated.
void* CoTaskMemRealloc(void* p, SIZE_T size) { return std::realloc(p, size ? size : 1); }
void CoTaskMemFree(void* p) { std::free(p); }

}  // namespace win

namespace plat::com {

std::u16string Utf16(std::string_view s) {
    std::u16string out;
    // The byte count is an upper bound for the UTF-16 length, since even a 4-byte sequence yields
    // only two units.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = s[i];
        // These defaults cover a stray or cut-off sequence: one byte is consumed and replaced by
        // U+FFFD, and decoding resumes at the next byte.
        char32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size() && (s[i + 1] & 0xC0) == 0x80) {
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            len = 2;
            // A value that fits a shorter form is refused, so C0 80 gives one U+FFFD for both
            // bytes instead of a zero character.
            if (cp < 0x80) cp = 0xFFFD;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size() && (s[i + 1] & 0xC0) == 0x80 &&
                   (s[i + 2] & 0xC0) == 0x80) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
            // Surrogate values are not characters in UTF-8. ED A0 80 decodes to D800 and is
            // replaced, again as one unit for the whole sequence.
            if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < s.size() && (s[i + 1] & 0xC0) == 0x80 &&
                   (s[i + 2] & 0xC0) == 0x80 && (s[i + 3] & 0xC0) == 0x80) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        i += len;
        if (cp >= 0x10000) {
            // Values above FFFF are split into a surrogate pair. U+1F600 leaves F600, whose upper
            // ten bits 3D give D83D and lower ten bits 200 give DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string Utf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            // The pair is joined again: D83D DE00 gives 10000 + F400 + 200 = 1F600 in hex. The
            // extra step of i skips the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // A surrogate without its partner has no UTF-8 form and becomes U+FFFD.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            // The lead byte carries the high bits and each following byte carries six more. U+00E9
            // becomes C3 A9.
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string Utf8(win::BSTR bstr) { return Utf8(View(bstr)); }

std::u16string_view View(win::BSTR bstr) {
    // The view borrows the characters and is valid only while the BSTR lives. Its length comes
    // from the stored count, so embedded zeros are kept, and null gives an empty view.
    return bstr ? std::u16string_view(bstr, win::SysStringLen(bstr)) : std::u16string_view();
}

win::BSTR AllocBstr(std::u16string_view text) {
    // Empty text yields an allocated string of length 0, not a null BSTR.
    return win::SysAllocStringLen(text.data(), static_cast<win::UINT>(text.size()));
}

// The temporary UTF-16 string lives until the whole expression ends, by which time its characters
// have been copied. The explicit view type selects the overload above.
win::BSTR AllocBstr(std::string_view utf8) { return AllocBstr(std::u16string_view(Utf16(utf8))); }

std::string HrText(win::HRESULT hr) { return plat::FormatC("0x%08X", static_cast<unsigned>(hr)); }

}  // namespace plat::com
