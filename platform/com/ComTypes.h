// The COM vocabulary the suite's servers and clients are written in: result
// codes, GUIDs, BSTR, VARIANT, one-dimensional SAFEARRAY and the standard
// interfaces. Interfaces are pure virtual classes whose first three slots are
// IUnknown's, so an object written against them looks the same to an
// in-process caller and to a generated proxy.
//
// Widths follow Windows: LONG is 32 bits, OLECHAR is UTF-16 (char16_t).
#pragma once

#include <cstdint>

#include "platform/core/WinTypes.h"

// As in the Windows headers, macros, so every caller spells them unqualified.
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<std::int32_t>(hr) >= 0)
// Only the sign bit decides, so S_FALSE (1) passes SUCCEEDED just as S_OK does. Code that must
// tell the two apart has to compare with S_OK.
#define FAILED(hr) (static_cast<std::int32_t>(hr) < 0)
#endif

namespace win {

using ::BOOL;
using ::BYTE;
using ::DWORD;
using ::LONG;
using ::SIZE_T;
using ::UINT;
using ::ULONG;
using ::WORD;
using HRESULT = std::int32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using FLOAT = float;
using DOUBLE = double;
using DATE = double;  // OLE date: days since 30 December 1899, fraction = time of day
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;  // length-prefixed, see SysAllocStringLen
using VARIANT_BOOL = std::int16_t;
using VARTYPE = std::uint16_t;
using DISPID = LONG;
using LCID = DWORD;

// True is -1, all 16 bits set, so a bitwise NOT turns it into VARIANT_FALSE. A plain 1 is not
// equal to VARIANT_TRUE, so test flags against VARIANT_FALSE instead.
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Keeps the bit pattern while making the value signed: 0x80004005 becomes -2147467259, which is
// what lets FAILED test for a negative number.
constexpr HRESULT MakeHr(std::uint32_t v) { return static_cast<HRESULT>(v); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHr(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeHr(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeHr(0x80004003u);
inline constexpr HRESULT E_ABORT = MakeHr(0x80004004u);
inline constexpr HRESULT E_FAIL = MakeHr(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeHr(0x8000FFFFu);
// Codes of the form 0x8007xxxx carry a Win32 error number in the low 16 bits: 0x80070005 is error
// 5, 0x80070057 is error 87.
inline constexpr HRESULT E_ACCESSDENIED = MakeHr(0x80070005u);
inline constexpr HRESULT E_HANDLE = MakeHr(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHr(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeHr(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHr(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHr(0x80040111u);
inline constexpr HRESULT REGDB_E_READREGDB = MakeHr(0x80040150u);
inline constexpr HRESULT REGDB_E_WRITEREGDB = MakeHr(0x80040151u);
inline constexpr HRESULT REGDB_E_KEYMISSING = MakeHr(0x80040152u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHr(0x80040154u);
inline constexpr HRESULT REGDB_E_IIDNOTREG = MakeHr(0x80040155u);
inline constexpr HRESULT MK_E_UNAVAILABLE = MakeHr(0x800401E3u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeHr(0x800401F0u);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHr(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHr(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHr(0x800401F9u);
inline constexpr HRESULT CO_E_APPNOTFOUND = MakeHr(0x800401F5u);
inline constexpr HRESULT CO_E_BAD_PATH = MakeHr(0x80080004u);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = MakeHr(0x80080005u);
inline constexpr HRESULT CO_E_SERVER_STOPPING = MakeHr(0x80080008u);
inline constexpr HRESULT RPC_E_SERVERFAULT = MakeHr(0x80010105u);
inline constexpr HRESULT RPC_E_DISCONNECTED = MakeHr(0x80010108u);
inline constexpr HRESULT RPC_E_INVALID_DATA = MakeHr(0x8001000Fu);
inline constexpr HRESULT RPC_E_INVALID_OBJECT = MakeHr(0x80010114u);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = MakeHr(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = MakeHr(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = MakeHr(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHr(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = MakeHr(0x80020006u);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHr(0x80020008u);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHr(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = MakeHr(0x8002000Bu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHr(0x8002000Du);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = MakeHr(0x8002000Eu);

// The fields add up to 16 bytes without padding (4 + 2 + 2 + 8). In the text form Data1 to Data3
// print as numbers and Data4 byte by byte, so IID_IDispatch reads
// {00020400-0000-0000-C000-000000000046}.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFGUID = const GUID&;

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
// Lives in namespace win beside GUID, so argument-dependent lookup finds it from other namespaces
// too.
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// VARIANT types the layer carries (VT_ARRAY combines with I4, R8, BSTR).
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    // The numbers are those of OLE Automation, so 6, its currency type, leaves a gap here.
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    // The value is in scode. By Automation convention an omitted optional argument travels as this
    // type with DISP_E_PARAMNOTFOUND.
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    // A flag ORed onto an element type: an array of BSTR is 0x2000 | 8 = 0x2008.
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    // Strips the flags to leave the base type: 0x2008 & 0x0FFF gives 8, VT_BSTR.
    VT_TYPEMASK = 0x0FFF,
};

// Declared ahead because VARIANT holds pointers to both, while IDispatch::Invoke in turn takes
// VARIANT.
struct IUnknown;
struct IDispatch;

// The upper bound is inclusive and derived as lLbound + cElements - 1: three elements from 1 end
// at 3, and an empty array from 0 has upper bound -1.
struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;       // always 1 here
    USHORT fFeatures;
    ULONG cbElements;
    // Outstanding accesses to pvData. Under the COM rules each SafeArrayAccessData must be paired
    // with a SafeArrayUnaccessData.
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
    VARTYPE vt;         // element type (I4, R8 or BSTR)
};

// A tagged union: vt tells which member is valid, so set both together. Nothing here initialises a
// local VARIANT; call VariantInit before handing it to anything that clears it, or a garbage vt
// may cause a garbage pointer to be freed.
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        HRESULT scode;
        std::int64_t llVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

#define STDMETHODCALLTYPE

// IUnknown: slots 0-2 of every interface.
struct IUnknown {
    // By the COM contract a pointer returned here carries its own reference, which the caller must
    // Release.
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;  // objects end through Release, never delete
};

struct IClassFactory : IUnknown {
    // outer is non-null only when the new object is to be aggregated; a class without support for
    // that answers CLASS_E_NOAGGREGATION.
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    // Nonzero adds a lock and zero removes one, so calls must balance.
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    // Redeclared in each interface because an implicit destructor would be public and allow delete
    // through this type. It stays non-virtual so that no destructor entries join the vtable slots.
    ~IClassFactory() = default;
};

// The reading side of an error object. Strings come back as BSTRs that the caller frees with
// SysFreeString.
struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

// The writing side. To make a filled object current, query it for IErrorInfo and pass that to
// SetErrorInfo.
struct ICreateErrorInfo : IUnknown {
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

struct ISupportErrorInfo : IUnknown {
    // By convention S_OK means that methods of riid set error information and S_FALSE that they do
    // not.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

// For a call f(a, b), cArgs is 2, rgvarg[0] is b and rgvarg[1] is a; without named arguments,
// argument i sits at cArgs - 1 - i. Named arguments come first in rgvarg, matching
// rgdispidNamedArgs index by index.
struct DISPPARAMS {
    VARIANTARG* rgvarg;  // in reverse order, as COM passes them
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// Filled by the callee when Invoke reports an exception. The three strings then belong to the
// caller, who frees them.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    HRESULT scode;
};

// These are bits, and a caller that cannot tell a method call from a property read may pass 1 | 2
// = 3. Test with &, not ==.
inline constexpr WORD DISPATCH_METHOD = 1;
inline constexpr WORD DISPATCH_PROPERTYGET = 2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 4;
// A property put passes the new value as a named argument carrying this id.
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

// IDispatch-lite: names and late-bound calls, no type information.
struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, void** typeInfo) = 0;
    // names[0] is the member and any further names are its arguments; ids needs room for count
    // entries.
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    // argErr receives an index into rgvarg, so it counts in the same reversed order as the
    // arguments.
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) = 0;

protected:
    ~IDispatch() = default;
};

// Interface identifiers of the standard interfaces.
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ICreateErrorInfo = {0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ISupportErrorInfo = {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

// Class contexts and class-object registration flags.
enum : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
    // 0x1 | 0x4 | 0x10 = 0x15; adding the handler bit makes CLSCTX_ALL 0x17.
    CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
    CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER,
};
// REGCLS_SINGLEUSE is zero, so it cannot be detected with &; compare the whole value.
enum : DWORD { REGCLS_SINGLEUSE = 0, REGCLS_MULTIPLEUSE = 1, REGCLS_MULTI_SEPARATE = 2 };
// Multithreaded is likewise the absence of the 0x2 bit.
enum : DWORD { COINIT_MULTITHREADED = 0x0, COINIT_APARTMENTTHREADED = 0x2 };

}  // namespace win
