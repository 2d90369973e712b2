// Little-endian packing and unpacking, byte by byte so the host's own byte
// order and alignment never matter.
#include "platform/core/BinaryIO.h"

#include <bit>
#include "platform/core/Assert.h"
#include <cstring>

namespace plat {

// Appends integers, floats and strings to a growing byte vector, reads them back from a borrowed
// span, and converts text between UTF-8 and UTF-16. The wider and signed writers come down to the
// unsigned ones, and the float forms reuse the integer forms on their raw bits. On the reading
// side each bounds check goes through Take or Seek; both record a failure in a flag that no later
// call clears. A parser may therefore run through a whole record and test the flag once at the
// end.
void ByteWriter::WriteU8(std::uint8_t v) { bytes_.push_back(v); }

void ByteWriter::WriteU16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Lowest byte first: 0x12345678 is appended as 78 56 34 12.
void ByteWriter::WriteU32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::WriteU64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// bit_cast keeps the exact bit pattern, NaN payloads and negative zero included, where a numeric
// cast would round. 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
void ByteWriter::WriteF32(float v) { WriteU32(std::bit_cast<std::uint32_t>(v)); }
void ByteWriter::WriteF64(double v) { WriteU64(std::bit_cast<std::uint64_t>(v)); }

void ByteWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::WriteBytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

void ByteWriter::WriteChars(std::string_view s) { WriteBytes(s.data(), s.size()); }

// With n = 4, "ab" becomes 61 62 00 00 and "abcdef" becomes "abcd". Text that fills the field
// leaves no NUL, so whoever reads it must know n.
void ByteWriter::WriteFixedString(std::string_view s, std::size_t n) {
    const std::size_t k = s.size() < n ? s.size() : n;
    WriteBytes(s.data(), k);
    bytes_.insert(bytes_.end(), n - k, 0);
}

void ByteWriter::WriteUtf16(std::u16string_view s) {
    for (char16_t c : s) WriteU16(static_cast<std::uint16_t>(c));
}

// Changes bytes already written and never grows the buffer, so a placeholder of the same width has
// to be written at that offset first.
void ByteWriter::PatchU16(std::size_t offset, std::uint16_t v) {
    PLAT_ASSERT(offset + 2 <= bytes_.size());
    bytes_[offset] = static_cast<std::uint8_t>(v);
    bytes_[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

void ByteWriter::PatchU32(std::size_t offset, std::uint32_t v) {
    PLAT_ASSERT(offset + 4 <= bytes_.size());
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Checks that n bytes are left but does not advance; the caller moves pos_ after using them. On
// failure the position jumps to the end, so later reads of one byte or more fail as well until a
// Seek back.
bool ByteReader::Take(std::size_t n) {
    // Written as a subtraction because pos_ + n could wrap for a huge n. pos_ never exceeds the
    // size, so the difference cannot wrap.
    if (n > bytes_.size() - pos_) {
        pos_ = bytes_.size();
        ok_ = false;
        return false;
    }
    return true;
}

std::uint8_t ByteReader::ReadU8() {
    if (!Take(1)) return 0;
    return bytes_[pos_++];
}

std::uint16_t ByteReader::ReadU16() {
    if (!Take(2)) return 0;
    const std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::ReadU32() {
    if (!Take(4)) return 0;
    std::uint32_t v = 0;
    // Each byte is widened before the shift; otherwise it would promote to int, and a top byte of
    // 0x80 or more would shift into the sign bit.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

std::uint64_t ByteReader::ReadU64() {
    if (!Take(8)) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 8;
    return v;
}

float ByteReader::ReadF32() { return std::bit_cast<float>(ReadU32()); }
double ByteReader::ReadF64() { return std::bit_cast<double>(ReadU64()); }

bool ByteReader::ReadBytes(void* out, std::size_t n) {
    if (!Take(n)) return false;
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (n) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
}

std::vector<std::uint8_t> ByteReader::ReadBytes(std::size_t n) {
    if (!Take(n)) return {};
    std::vector<std::uint8_t> v(bytes_.begin() + pos_, bytes_.begin() + pos_ + n);
    pos_ += n;
    return v;
}

std::string ByteReader::ReadChars(std::size_t n) {
    if (!Take(n)) return {};
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return s;
}

// All n bytes are consumed wherever the NUL stands, so the next field starts at its fixed place.
// Without a NUL the full n characters are returned.
std::string ByteReader::ReadFixedString(std::size_t n) {
    std::string s = ReadChars(n);
    const std::size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}

std::u16string ByteReader::ReadUtf16(std::size_t n) {
    // Dividing what is left avoids the overflow that n * 2 could have, and testing before reserve
    // keeps a corrupt count from asking for a huge allocation. With 7 bytes left, at most 3 units
    // are accepted.
    if (n > Remaining() / 2) {
        // Asking for one byte more than is left makes Take fail on purpose, which sets the flag
        // and moves to the end as for other short reads.
        Take(Remaining() + 1);
        return {};
    }
    std::u16string s;
    s.reserve(n);
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(ReadU16()));
    return s;
}

bool ByteReader::Skip(std::size_t n) {
    if (!Take(n)) return false;
    pos_ += n;
    return true;
}

// An offset equal to the size is allowed and means the end. A successful seek does not clear an
// earlier failure.
bool ByteReader::Seek(std::size_t offset) {
    if (offset > bytes_.size()) {
        pos_ = bytes_.size();
        ok_ = false;
        return false;
    }
    pos_ = offset;
    return true;
}

std::u16string Utf16FromUtf8(std::string_view s) {
    std::u16string out;
    std::size_t i = 0;
    // True when index k exists and holds a continuation byte (10xxxxxx). The bounds test makes a
    // sequence cut off by the end of the text count as malformed.
    auto cont = [&](std::size_t k) {
        return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
    };
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // These defaults cover a byte that starts no complete sequence: one U+FFFD comes out and
        // only that byte is skipped, so C3 41 gives U+FFFD and then "A".
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
            // C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3F);
            len = 2;
            // An overlong form such as C0 80 is refused, so each character has one accepted
            // encoding. Both bytes are consumed for a single U+FFFD.
            if (cp < 0x80) cp = 0xFFFD;
        } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
            len = 3;
            // Besides overlong forms, this rejects surrogate values, which are not characters and
            // would otherwise put half a pair into the output.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3F);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        i += len;
        if (cp >= 0x10000) {
            // Above U+FFFF a surrogate pair is needed. U+1F600 less 0x10000 is 0xF600, whose upper
            // ten bits give D83D and lower ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A high surrogate counts only with a low one right after it. The size test comes first,
        // so a high surrogate in last place reads nothing past the end.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Only the unpaired unit is replaced; the unit after it is decoded on its own in the
            // next round.
            cp = 0xFFFD;
        }
        // The shortest form that fits is chosen, as UTF-8 requires: 0xE9 takes two bytes, C3 A9,
        // and U+FFFD takes three, EF BF BD.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace plat
