// CArchive on a CFile, byte-exact with the class library's archives: every
// number little-endian at its Windows width (int and long as 32 bits), bool
// as one byte, and CString with its length prefix: one byte below 255, else
// 0xFF and a 16-bit length below 0xFFFE, else 0xFF 0xFFFF and a 32-bit
// length. A string stored as UTF-16 (prefix 0xFF 0xFFFE) is read and turned
// into UTF-8. Reading past the end throws CArchiveException(endOfFile).
//
// Trap: a Linux `long` is 64 bits and goes through the int64 overloads
// (8 bytes). A Windows long field is LONG/std::int32_t.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/CFile.h"
#include "platform/core/CString.h"

class CArchiveException : public std::runtime_error {
public:
    enum Cause { none = 0, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    CArchiveException(Cause cause, const std::string& message)
        : std::runtime_error(message), m_cause(cause) {}
    Cause m_cause;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* file, Mode mode);
    ~CArchive();  // flushes a storing archive (errors are dropped: call Close)
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return mode_ == store; }
    bool IsLoading() const { return mode_ == load; }
    CFile* GetFile() const { return file_; }
    void Flush();
    void Close();  // flushes; the CFile stays open

    void Write(const void* data, unsigned count);
    unsigned Read(void* data, unsigned count);  // bytes read, less at the end
    // A text line; WriteString writes the text as is (add "\r\n" yourself),
    // ReadString drops the LF or CRLF and returns false at the end.
    void WriteString(const char* text);
    bool ReadString(CString& line);

    CArchive& operator<<(std::uint8_t v);
    CArchive& operator<<(std::int8_t v) { return *this << static_cast<std::uint8_t>(v); }
    CArchive& operator<<(char v) { return *this << static_cast<std::uint8_t>(v); }
    CArchive& operator<<(bool v) { return *this << static_cast<std::uint8_t>(v ? 1 : 0); }
    CArchive& operator<<(std::uint16_t v);
    CArchive& operator<<(std::int16_t v) { return *this << static_cast<std::uint16_t>(v); }
    CArchive& operator<<(std::uint32_t v);
    CArchive& operator<<(std::int32_t v) { return *this << static_cast<std::uint32_t>(v); }
    CArchive& operator<<(std::uint64_t v);
    CArchive& operator<<(std::int64_t v) { return *this << static_cast<std::uint64_t>(v); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const CString& s);
    // A string literal is stored as a CString, not turned into a bool.
    CArchive& operator<<(const char* s) { return *this << CString(s); }
    // Any other pointer would silently store one byte of its truth value.
    template <class T>
    CArchive& operator<<(const T* p) = delete;

    CArchive& operator>>(std::uint8_t& v);
    CArchive& operator>>(std::int8_t& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(bool& v);
    CArchive& operator>>(std::uint16_t& v);
    CArchive& operator>>(std::int16_t& v);
    CArchive& operator>>(std::uint32_t& v);
    CArchive& operator>>(std::int32_t& v);
    CArchive& operator>>(std::uint64_t& v);
    CArchive& operator>>(std::int64_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(CString& s);

private:
    void Need(Mode m) const;
    void ReadExact(void* data, unsigned count);
    bool FillBuffer();
    std::uint64_t ReadStringLength(bool& wide);
    std::uint64_t Remaining() const;  // bytes left to load
    CFile* file_;
    Mode mode_;
    std::vector<std::uint8_t> buf_;
    std::size_t pos_ = 0;  // next unread byte when loading
};
