// The byte layout of the messages between a client and a local server.
//
// A frame is a 32-bit little-endian payload length, then the payload; the
// payload starts with its kind. Values are little-endian; texts are UTF-16
// code units with a 32-bit count (0xFFFFFFFF for a null BSTR). Every read is
// bounds-checked and sizes are checked against the bytes present before
// anything is allocated, so a hostile frame can only fail to decode.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/Com.h"
#include "platform/com/Marshal.h"

namespace plat::com::detail {

inline constexpr std::uint32_t kMaxFrame = 64u << 20;

enum class Kind : std::uint8_t {
    Create = 1,   // clsid, iid                      -> Reply: hr, handle
    Call = 2,     // handle, iid, slot, [in] values  -> Reply: hr, [out] values, error info
    Query = 3,    // handle, iid                     -> Reply: hr
    Release = 4,  // handle, count                   (no reply)
    Reply = 0x81,
};

class Writer {
public:
    void U8(std::uint8_t v) { buf_.push_back(char(v)); }
    void U16(std::uint16_t v) { Raw(&v, 2); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void U64(std::uint64_t v) { Raw(&v, 8); }
    void I16(std::int16_t v) { Raw(&v, 2); }
    void I32(std::int32_t v) { Raw(&v, 4); }
    void F32(float v) { Raw(&v, 4); }
    void F64(double v) { Raw(&v, 8); }
    void Guid(const win::GUID& g);
    void Bstr(win::BSTR s);
    void Text(std::string_view utf8);  // as a BSTR
    void Raw(const void* p, std::size_t n) { buf_.append(static_cast<const char*>(p), n); }
    // The payload with its length prefix.
    std::string Frame() const;
    const std::string& Payload() const { return buf_; }

private:
    std::string buf_;
};

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool Ok() const { return ok_; }
    bool AtEnd() const { return p_ == end_; }
    std::size_t Left() const { return std::size_t(end_ - p_); }
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::uint64_t U64();
    std::int16_t I16() { return std::int16_t(U16()); }
    std::int32_t I32() { return std::int32_t(U32()); }
    float F32();
    double F64();
    win::GUID Guid();
    // A newly allocated BSTR (null for the null marker); false on bad data.
    bool Bstr(win::BSTR& out);
    bool Text(std::string& utf8);
    void Fail() { ok_ = false; }

private:
    bool Take(void* out, std::size_t n);
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool ok_ = true;
};

// Turns interface pointers into handles of one connection and back.
class HandleMap {
public:
    // The handle for an interface pointer (the caller keeps its reference).
    virtual win::HRESULT ToHandle(win::IUnknown* itf, const win::IID& iid, std::uint64_t& handle) = 0;
    // A new reference for the interface iid of the object a handle names.
    virtual win::HRESULT FromHandle(std::uint64_t handle, const win::IID& iid, void** out) = 0;

protected:
    ~HandleMap() = default;
};

// One value of a parameter type. value points at the typed value (a BSTR*,
// a VARIANT*, an interface pointer's address ...).
win::HRESULT WriteValue(Writer& w, const ParamInfo& p, const void* value, HandleMap& handles);
// Reads into typed storage; on failure nothing is left allocated in dest.
win::HRESULT ReadValue(Reader& r, const ParamInfo& p, void* dest, HandleMap& handles);

win::HRESULT WriteVariant(Writer& w, const win::VARIANT& v, HandleMap& handles);
win::HRESULT ReadVariant(Reader& r, win::VARIANT& v, HandleMap& handles);

// Error information after the reply's values: a flag, then the texts.
void WriteError(Writer& w, const ErrorTexts& e);
bool ReadError(Reader& r, ErrorTexts& e);

// Where the value of a stub-form argument lives for its parameter type.
void* StubSlot(const ParamInfo& p, win::VARIANT& arg);

}  // namespace plat::com::detail
