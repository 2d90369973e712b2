// Little-endian fixed-width readers and writers over byte buffers: the only
// way file formats are read and written (never a struct dumped whole; a
// Windows `long` is 32 bits and `wchar_t` 16 bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class ByteWriter {
public:
    void WriteU8(std::uint8_t v);
    void WriteU16(std::uint16_t v);
    void WriteU32(std::uint32_t v);
    void WriteU64(std::uint64_t v);
    void WriteI8(std::int8_t v) { WriteU8(static_cast<std::uint8_t>(v)); }
    void WriteI16(std::int16_t v) { WriteU16(static_cast<std::uint16_t>(v)); }
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteI64(std::int64_t v) { WriteU64(static_cast<std::uint64_t>(v)); }
    void WriteF32(float v);   // IEEE-754 bits
    void WriteF64(double v);  // IEEE-754 bits
    void WriteBytes(std::span<const std::uint8_t> bytes);
    void WriteBytes(const void* data, std::size_t n);
    // Raw characters, no terminator, no length.
    void WriteChars(std::string_view s);
    // Exactly n bytes: s cut to n, padded with NULs.
    void WriteFixedString(std::string_view s, std::size_t n);
    // 16-bit code units, no terminator, no length.
    void WriteUtf16(std::u16string_view s);

    // Overwrite an earlier field (counts written last into a header).
    void PatchU16(std::size_t offset, std::uint16_t v);
    void PatchU32(std::size_t offset, std::uint32_t v);

    std::size_t Size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Reads from a buffer it does not own. A read past the end returns 0 (or an
// empty string), leaves the position at the end and sets a sticky failure,
// so a parser can read a whole record and check Ok() once.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    std::uint64_t ReadU64();
    std::int8_t ReadI8() { return static_cast<std::int8_t>(ReadU8()); }
    std::int16_t ReadI16() { return static_cast<std::int16_t>(ReadU16()); }
    std::int32_t ReadI32() { return static_cast<std::int32_t>(ReadU32()); }
    std::int64_t ReadI64() { return static_cast<std::int64_t>(ReadU64()); }
    float ReadF32();
    double ReadF64();
    bool ReadBytes(void* out, std::size_t n);
    std::vector<std::uint8_t> ReadBytes(std::size_t n);
    std::string ReadChars(std::size_t n);
    // n bytes, the string ending at the first NUL.
    std::string ReadFixedString(std::size_t n);
    // n 16-bit code units.
    std::u16string ReadUtf16(std::size_t n);

    bool Skip(std::size_t n);
    bool Seek(std::size_t offset);
    std::size_t Pos() const { return pos_; }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    bool AtEnd() const { return pos_ == bytes_.size(); }
    bool Ok() const { return ok_; }

private:
    bool Take(std::size_t n);
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// UTF-8 <-> UTF-16 for 16-bit wide strings in files. Bad sequences become
// U+FFFD rather than failing: the text is shown, never trusted for structure.
std::u16string Utf16FromUtf8(std::string_view s);
std::string Utf8FromUtf16(std::u16string_view s);

}  // namespace plat
