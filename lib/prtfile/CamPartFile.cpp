/*
 * Packs part files from records gathered in memory and reads them back, in both header layouts. On
 * the way out, Add stores a record and moves the running indexes, and Pack turns the records into
 * bytes, which Save writes to disk. On the way in, ReadHeader picks the layout from the first word
 * and ReadRecords steps from record to record, serving both the strict ReadCamPart and the lenient
 * ReadCamPartRecords. Both directions take a record's length from PayloadSize, and the offsets
 * written in Pack must agree with those in ReadHeader.
 */
#include "lib/prtfile/CamPartFile.h"

#include <algorithm>

#include "platform/core/AtomicFile.h"
#include "platform/core/BinaryIO.h"

namespace prt {

// A record does not store its length, so a wrong size here shifts every record after it. Kind 3
// has 12 bytes, three floats, and takes 17 + 12 = 29 bytes in all. A size of 0 is a valid record
// with no payload; only a negative one means an unknown kind.
int PayloadSize(int kind) {
    switch (kind) {
        case 0:
        case 17: return 0;
        case 1: return 4;
        case 3:
        case 6:
        case 10:
        case 14:
        case 15:
        case 16:
        case 21: return 12;
        case 2:
        case 4:
        case 9:
        case 20:
        case 25: return 16;
        case 5:
        case 11: return 20;
        case 12:
        case 13: return 24;
        case 8: return 28;
        case 7: return 36;
        default: return -1;
    }
}

// Both outputs are always set, so callers need not clear them. A kind can have a payload and still
// move neither index, as 7 to 13 do.
void IndexSteps(int kind, unsigned& a, unsigned& b) {
    a = b = 0;
    switch (kind) {
        case 1: a = 1, b = 2; break;
        case 2: a = 4, b = 3; break;
        case 3:
        case 14:
        case 15:
        case 16: a = 3, b = 5; break;
        case 4: a = 4, b = 3; break;
        case 5: a = 5, b = 3; break;
        case 6: a = 3, b = 3; break;
        case 17: a = 0, b = 1; break;
        default: break;
    }
}

CamPartWriter::CamPartWriter(Layout layout) : layout_(layout) {
    header_.version = layout == Layout::Import ? kImportFileKind : kCadCamVersion;
}

// The record gets the indexes as they stand before its own step. On a new writer, kinds 3, 17 and
// 1 in turn get A/B of 0/0, 0xFFFF/5 and 3/6, and leave the totals at 4 and 8. An unknown kind
// changes nothing.
bool CamPartWriter::Add(int kind, std::uint16_t attr, float x, float y, std::span<const float> values) {
    const int size = PayloadSize(kind);
    if (size < 0) return false;
    CamPartRecord r;
    r.kind = static_cast<std::uint8_t>(kind);
    // The counters have 32 bits but the record's fields 16, so in the import layout an index of
    // 65536 is stored as 0 while the header keeps the full total.
    r.indexA = kind == kPoint ? kNoIndex : static_cast<std::uint16_t>(indexA_ & 0xFFFF);
    r.indexB = static_cast<std::uint16_t>(indexB_ & 0xFFFF);
    r.attr = attr;
    r.x = x;
    r.y = y;
    r.values.assign(static_cast<std::size_t>(size / 4), 0.0f);
    for (std::size_t i = 0; i < r.values.size() && i < values.size(); ++i) r.values[i] = values[i];
    records_.push_back(std::move(r));
    unsigned a = 0, b = 0;
    IndexSteps(kind, a, b);
    indexA_ += a;
    indexB_ += b;
    return true;
}

// The values are written as they are, without a check against the kind. The caller must supply
// exactly PayloadSize(kind) / 4 of them, or a reader loses its place at the next record.
void AppendRecord(plat::ByteWriter& w, const CamPartRecord& r) {
    w.WriteU8(r.kind);
    w.WriteU16(r.indexA);
    w.WriteU16(r.link);
    w.WriteU16(r.indexB);
    w.WriteU16(r.attr);
    w.WriteF32(r.x);
    w.WriteF32(r.y);
    for (float v : r.values) w.WriteF32(v);
}

bool CamPartWriter::Pack(std::vector<std::uint8_t>& out, std::string* error) const {
    // The indexes usually reach the limit before the record count: 13107 records of kind 3 bring
    // index B to 65535 and still fit, and one more makes it 65540. On refusal out is left as it
    // was.
    if (layout_ == Layout::CadCam && (records_.size() > 0xFFFF || indexA_ > 0xFFFF || indexB_ > 0xFFFF)) {
        if (error) *error = "too many records for a CAD/CAM part file (" + std::to_string(records_.size()) + ")";
        return false;
    }
    plat::ByteWriter w;
    // These fields take 10 bytes, and 35 zero words then fill the header to exactly 80. The counts
    // are patched in after that, since a patch needs the bytes to be there already.
    w.WriteU16(header_.version);
    w.WriteF32(header_.width);
    w.WriteF32(header_.height);
    while (w.Size() < kHeaderSize) w.WriteU16(0);
    const auto n = static_cast<std::uint32_t>(records_.size());
    if (layout_ == Layout::CadCam) {
        w.PatchU16(74, static_cast<std::uint16_t>(n));
        w.PatchU16(76, static_cast<std::uint16_t>(indexA_));
        w.PatchU16(78, static_cast<std::uint16_t>(indexB_));
    } else {
        w.PatchU32(68, n);
        w.PatchU32(72, indexA_);
        w.PatchU32(76, indexB_);
    }
    for (const CamPartRecord& r : records_) AppendRecord(w, r);
    // The end word lets ReadCamPart notice a record count that does not match the bytes.
    w.WriteU16(0);
    out = w.Take();
    return true;
}

// Everything is packed in memory first, so records that do not fit are refused before the target
// is touched.
bool CamPartWriter::Save(const std::filesystem::path& path, std::string* error) const {
    std::vector<std::uint8_t> bytes;
    if (!Pack(bytes, error)) return false;
    return plat::WriteFileAtomic(path, bytes, error);
}

namespace {

// The header of either layout; false when the bytes cannot hold it.
bool ReadHeader(plat::ByteReader& r, std::size_t size, CamPartFile& f) {
    // Past this check the fixed offsets below lie inside the bytes, and the callers can subtract
    // kHeaderSize from the size without wrapping.
    if (size < kHeaderSize) return false;
    f.header.version = r.ReadU16();
    // Any first word other than 31 selects the CAD/CAM layout; the word itself stays in
    // header.version for the caller.
    f.layout = f.header.version == kImportFileKind ? Layout::Import : Layout::CadCam;
    f.header.width = r.ReadF32();
    f.header.height = r.ReadF32();
    if (f.layout == Layout::CadCam) {
        r.Seek(74);
        f.header.recordCount = r.ReadU16();
        f.header.indexATotal = r.ReadU16();
        f.header.indexBTotal = r.ReadU16();
    } else {
        r.Seek(68);
        f.header.recordCount = r.ReadU32();
        f.header.indexATotal = r.ReadU32();
        f.header.indexBTotal = r.ReadU32();
    }
    return true;
}

enum class RecordStop { None, Short, UnknownKind };

// Reads up to the header's count of records; where it stopped early, why
// and at which byte.
RecordStop ReadRecords(plat::ByteReader& r, CamPartFile& f, std::size_t* stopAt, int* kind) {
    for (std::uint32_t i = 0; i < f.header.recordCount; ++i) {
        // Taken before the kind byte, so a message points at the start of the faulty record and
        // not at the place where the bytes ran out.
        const std::size_t at = r.Pos();
        *stopAt = at;
        CamPartRecord rec;
        rec.kind = r.ReadU8();
        const int size = PayloadSize(rec.kind);
        // Checked before the kind is judged: when the bytes are used up there is no real kind, and
        // the stop has to be Short rather than UnknownKind.
        if (!r.Ok()) return RecordStop::Short;
        if (size < 0) {
            *kind = rec.kind;
            return RecordStop::UnknownKind;
        }
        rec.indexA = r.ReadU16();
        rec.link = r.ReadU16();
        rec.indexB = r.ReadU16();
        rec.attr = r.ReadU16();
        rec.x = r.ReadF32();
        rec.y = r.ReadF32();
        rec.values.resize(static_cast<std::size_t>(size / 4));
        for (float& v : rec.values) v = r.ReadF32();
        // One check covers all the reads since the kind. Only whole records are appended, so
        // records.size() + 1 is the number of the one that failed.
        if (!r.Ok()) return RecordStop::Short;
        f.records.push_back(std::move(rec));
    }
    *stopAt = r.Pos();
    return RecordStop::None;
}

}  // namespace

// Works on a local file and moves it to out at the very end, so a refusal leaves the caller's data
// as it was.
bool ReadCamPart(std::span<const std::uint8_t> bytes, CamPartFile& out, std::string* error) {
    auto fail = [&](const std::string& what, std::size_t at) {
        if (error) *error = what + " at byte " + std::to_string(at);
        return false;
    };
    plat::ByteReader r(bytes);
    CamPartFile f;
    if (!ReadHeader(r, bytes.size(), f)) return fail("short header", bytes.size());
    // Every record needs at least its head: a count the bytes cannot hold
    // is refused before anything is reserved for it.
    if (f.header.recordCount > (bytes.size() - kHeaderSize) / kHeadSize)
        return fail("record count " + std::to_string(f.header.recordCount) + " does not match the file", 74);
    // The count is bounded by now: a file of 116 bytes has 36 after the header, room for at most
    // two heads of 17.
    f.records.reserve(f.header.recordCount);
    std::size_t at = 0;
    int kind = 0;
    switch (ReadRecords(r, f, &at, &kind)) {
        case RecordStop::Short: return fail("short record " + std::to_string(f.records.size() + 1), at);
        case RecordStop::UnknownKind: return fail("unknown record kind " + std::to_string(kind), at);
        case RecordStop::None: break;
    }
    const std::size_t end = r.Pos();
    if (r.Remaining() < 2) return fail("missing end word", end);
    // With a count that is too low, these two bytes are the next record's kind and the low byte of
    // its index A, which is not zero for any kind but 0. A record of kind 0 can pass here and is
    // caught by the AtEnd check.
    if (r.ReadU16() != 0) return fail("record count does not match the file (no end word)", end);
    if (!r.AtEnd()) return fail("record count does not match the file (bytes after the end word)", end);
    out = std::move(f);
    return true;
}

// The header is kept as read, so after a cut recordCount can be larger than records.size(); loop
// over the records. The error text may be set although records are returned, so go by the result.
RecordsEnd ReadCamPartRecords(std::span<const std::uint8_t> bytes, CamPartFile& out, std::string* error) {
    plat::ByteReader r(bytes);
    CamPartFile f;
    if (!ReadHeader(r, bytes.size(), f)) {
        if (error) *error = "short header at byte " + std::to_string(bytes.size());
        return RecordsEnd::ShortHeader;
    }
    // Only as many as the bytes can hold are reserved: a cut file keeps a
    // count far beyond its records.
    f.records.reserve(std::min<std::size_t>(f.header.recordCount, (bytes.size() - kHeaderSize) / kHeadSize));
    std::size_t at = 0;
    int kind = 0;
    const RecordStop stop = ReadRecords(r, f, &at, &kind);
    RecordsEnd end = RecordsEnd::Whole;
    if (stop == RecordStop::Short) {
        end = RecordsEnd::Cut;
        if (error) *error = "the file ends inside record " + std::to_string(f.records.size() + 1) + " at byte " +
                            std::to_string(at);
    } else if (stop == RecordStop::UnknownKind) {
        end = RecordsEnd::UnknownKind;
        if (error) *error = "unknown record kind " + std::to_string(kind) + " at byte " + std::to_string(at);
    }
    out = std::move(f);
    return end;
}

bool LoadCamPart(const std::filesystem::path& path, CamPartFile& out, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!plat::ReadFileBytes(path, bytes, error, kMaxPartFileBytes)) return false;
    return ReadCamPart(bytes, out, error);
}

}  // namespace prt
