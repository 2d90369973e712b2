// CArchive: buffered little-endian storing and loading over a CFile.
#include "platform/core/CArchive.h"

#include <bit>
#include <cstring>

#include "platform/core/Assert.h"
#include "platform/core/BinaryIO.h"

namespace {
// Moves typed values and strings between a caller and a CFile through one byte buffer, whose
// meaning depends on the archive's mode. When storing, it holds bytes not yet written, and they go
// out once this many have gathered or on Close. When loading, it holds bytes read ahead, with pos_
// marking how far they have been consumed. The stream operators end in Write or ReadExact, so the
// direction check and the end-of-file error are made there. A storing caller should call Close,
// since that is where a failed last write can be seen.
constexpr std::size_t kChunk = 4096;
}

CArchive::CArchive(CFile* file, Mode mode) : file_(file), mode_(mode) {
    PLAT_ASSERT_MSG(file != nullptr, "CArchive needs a file");
}

// Writes out what is still buffered if the file is open. The CFile is used here but not owned, so
// it must outlive an archive that has bytes pending.
CArchive::~CArchive() {
    if (mode_ == store && !buf_.empty() && file_ && file_->IsOpen()) {
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program.
        try {
            Flush();
        } catch (const CFileException&) {
            // Reported to callers that Close(); a destructor cannot.
        }
    }
}

// The error names what the archive is, not what was asked: storing into a loading archive reports
// readOnly, loading from a storing one writeOnly.
void CArchive::Need(Mode m) const {
    if (mode_ != m)
        throw CArchiveException(m == store ? CArchiveException::readOnly : CArchiveException::writeOnly,
                                "archive of " + std::string(file_->GetFilePath()) + " is opened the other way");
}

void CArchive::Flush() {
    // In a loading archive the buffer holds bytes that came from the file, so they must not be
    // written back; Close therefore does nothing there.
    if (mode_ != store || buf_.empty()) return;
    file_->Write(buf_.data(), static_cast<unsigned>(buf_.size()));
    buf_.clear();
}

// Only empties the buffer and leaves the CFile open for its owner. Unlike the destructor, it lets
// a write error reach the caller.
void CArchive::Close() { Flush(); }

void CArchive::Write(const void* data, unsigned count) {
    Need(store);
    const auto* p = static_cast<const std::uint8_t*>(data);
    buf_.insert(buf_.end(), p, p + count);
    // The buffer may pass the mark before it is written, since data is never split: 4000 bytes
    // held plus 200 more go out as one write of 4200.
    if (buf_.size() >= kChunk) Flush();
}

// Drops the consumed bytes, then appends up to one chunk from the file. False means that the file
// gave nothing more.
bool CArchive::FillBuffer() {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ = 0;
    const std::size_t old = buf_.size();
    buf_.resize(old + kChunk);
    const unsigned n = file_->Read(buf_.data() + old, static_cast<unsigned>(kChunk));
    // A short read is normal near the end of the file; trimming to n keeps the zero filler from
    // being taken for data.
    buf_.resize(old + n);
    return n > 0;
}

// Returns how many bytes were delivered, which is below count only when the file ran out. A
// request for 5000 bytes on an empty buffer can take 4096 from one fill and 904 from the next.
unsigned CArchive::Read(void* data, unsigned count) {
    Need(load);
    auto* out = static_cast<std::uint8_t*>(data);
    unsigned done = 0;
    while (done < count) {
        if (pos_ == buf_.size() && !FillBuffer()) break;
        const std::size_t take = std::min<std::size_t>(count - done, buf_.size() - pos_);
        std::memcpy(out + done, buf_.data() + pos_, take);
        pos_ += take;
        done += static_cast<unsigned>(take);
    }
    return done;
}

// For values that make no sense in part. The bytes before the end have already been consumed when
// it throws.
void CArchive::ReadExact(void* data, unsigned count) {
    if (Read(data, count) != count)
        throw CArchiveException(CArchiveException::endOfFile,
                                "unexpected end of " + std::string(file_->GetFilePath()));
}

// The file position runs ahead of the caller by what is buffered, so that part is added back. In a
// 10000-byte file with 4096 read ahead and 100 of them consumed, it is 5904 + 3996 = 9900.
std::uint64_t CArchive::Remaining() const {
    return file_->GetLength() - file_->GetPosition() + (buf_.size() - pos_);
}

namespace {

// T sets how many bytes are stored, lowest first, whatever the host's byte order.
template <class T, class U>
void Put(CArchive& ar, U bits) {
    std::uint8_t b[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    ar.Write(b, sizeof b);
}

}  // namespace

CArchive& CArchive::operator<<(std::uint8_t v) { Put<std::uint8_t>(*this, v); return *this; }
CArchive& CArchive::operator<<(std::uint16_t v) { Put<std::uint16_t>(*this, v); return *this; }
CArchive& CArchive::operator<<(std::uint32_t v) { Put<std::uint32_t>(*this, v); return *this; }
CArchive& CArchive::operator<<(std::uint64_t v) { Put<std::uint64_t>(*this, v); return *this; }
CArchive& CArchive::operator<<(float v) { Put<std::uint32_t>(*this, std::bit_cast<std::uint32_t>(v)); return *this; }
CArchive& CArchive::operator<<(double v) { Put<std::uint64_t>(*this, std::bit_cast<std::uint64_t>(v)); return *this; }

// The length goes first, in the smallest form that holds it, with all-ones values announcing a
// wider one. Length 5 is stored as 05, 300 as FF 2C 01 and 70000 as FF FF FF 70 11 01 00. The
// 16-bit form stops below 0xFFFE because the loader takes that value as the UTF-16 marker.
CArchive& CArchive::operator<<(const CString& s) {
    const std::uint64_t n = static_cast<std::uint64_t>(s.GetLength());
    if (n < 0xFF) {
        *this << static_cast<std::uint8_t>(n);
    } else if (n < 0xFFFE) {
        *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(n);
    } else if (n < 0xFFFFFFFFu) {
        *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(0xFFFF) << static_cast<std::uint32_t>(n);
    } else {
        *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(0xFFFF)
              << static_cast<std::uint32_t>(0xFFFFFFFFu) << n;
    }
    Write(s.GetString(), static_cast<unsigned>(n));
    return *this;
}

// The bytes are gathered in an unsigned 64-bit value and then narrowed, which also restores signed
// types: FF FF read as int16_t gives -1. On a short file ReadExact throws before v is assigned, so
// v keeps its old value.
#define CARCHIVE_LOAD(T)                                                          \
    CArchive& CArchive::operator>>(T& v) {                                        \
        Need(load);                                                               \
        std::uint8_t b[sizeof(T)];                                                \
        ReadExact(b, sizeof b);                                                   \
        std::uint64_t bits = 0;                                                   \
        for (std::size_t i = 0; i < sizeof(T); ++i) bits |= std::uint64_t(b[i]) << (8 * i); \
        v = static_cast<T>(bits);                                                 \
        return *this;                                                             \
    }
CARCHIVE_LOAD(std::uint8_t)
CARCHIVE_LOAD(std::int8_t)
CARCHIVE_LOAD(char)
CARCHIVE_LOAD(std::uint16_t)
CARCHIVE_LOAD(std::int16_t)
CARCHIVE_LOAD(std::uint32_t)
CARCHIVE_LOAD(std::int32_t)
CARCHIVE_LOAD(std::uint64_t)
CARCHIVE_LOAD(std::int64_t)
#undef CARCHIVE_LOAD

CArchive& CArchive::operator>>(bool& v) {
    std::uint8_t b = 0;
    *this >> b;
    v = b != 0;
    return *this;
}

CArchive& CArchive::operator>>(float& v) {
    std::uint32_t bits = 0;
    *this >> bits;
    v = std::bit_cast<float>(bits);
    return *this;
}

CArchive& CArchive::operator>>(double& v) {
    std::uint64_t bits = 0;
    *this >> bits;
    v = std::bit_cast<double>(bits);
    return *this;
}

// Undoes the length prefix written by the CString operator<<, widening at each all-ones value. It
// also accepts the UTF-16 marker: FF FE FF 03 sets wide and returns 3, which counts 16-bit units,
// not bytes.
std::uint64_t CArchive::ReadStringLength(bool& wide) {
    std::uint8_t b = 0;
    *this >> b;
    if (b < 0xFF) return b;
    std::uint16_t w = 0;
    *this >> w;
    if (w == 0xFFFE) {
        // The marker of a string stored as UTF-16; its real length follows
        // (one marker only: a second one is a corrupt file).
        if (wide)
            throw CArchiveException(CArchiveException::badSchema,
                                    "bad string length in " + std::string(file_->GetFilePath()));
        wide = true;
        // The real length after the marker starts again from the one-byte form.
        return ReadStringLength(wide);
    }
    if (w < 0xFFFF) return w;
    std::uint32_t d = 0;
    *this >> d;
    if (d < 0xFFFFFFFFu) return d;
    std::uint64_t q = 0;
    *this >> q;
    return q;
}

CArchive& CArchive::operator>>(CString& s) {
    Need(load);
    bool wide = false;
    const std::uint64_t n = ReadStringLength(wide);
    // For an absurd n the doubling may wrap, but the limit on n in the next test refuses it
    // anyway.
    const std::uint64_t bytes = wide ? n * 2 : n;
    // A corrupt length must not turn into a huge allocation.
    if (n > 0x7FFFFFFFu || bytes > Remaining())
        throw CArchiveException(CArchiveException::endOfFile,
                                "string longer than the rest of " + std::string(file_->GetFilePath()));
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(bytes));
    ReadExact(raw.data(), static_cast<unsigned>(bytes));
    if (!wide) {
        s = CString(reinterpret_cast<const char*>(raw.data()), static_cast<int>(n));
    } else {
        std::u16string u(static_cast<std::size_t>(n), u'\0');
        // Units are put together from low and high byte, so the result does not depend on the
        // host's byte order.
        for (std::size_t i = 0; i < u.size(); ++i)
            u[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
        s = CString(plat::Utf8FromUtf16(u));
    }
    return *this;
}

// Stores the characters alone, with no length and no terminator, so a caller that wants lines for
// ReadString must include the newline. Null writes nothing.
void CArchive::WriteString(const char* text) {
    if (text) Write(text, static_cast<unsigned>(std::strlen(text)));
}

// Reads up to a newline, which is consumed but not returned. The result tells an empty line (true)
// from the end of the file (false), and a last line without a newline still counts.
bool CArchive::ReadString(CString& line) {
    Need(load);
    std::string out;
    bool any = false;
    std::uint8_t c = 0;
    while (Read(&c, 1) == 1) {
        any = true;
        if (c == '\n') break;
        out += static_cast<char>(c);
    }
    // Accepts CR LF line ends; only one trailing CR is removed, and any inside the line stay.
    if (!out.empty() && out.back() == '\r') out.pop_back();
    line = CString(std::move(out));
    return any;
}
