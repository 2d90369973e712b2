// The CAD/CAM part file (.prt) and the importer's binary import file that is
// built like it: an 80-byte header, records of a 17-byte head (kind, running
// index A, link, running index B, attribute word, reference point x, y) and
// a payload of single floats whose length depends only on the kind, then a
// u16 end word 0. Little-endian, no padding; every field is packed one by
// one (floats sit at odd offsets).
//
// The two files differ in the header only: the CAD/CAM part file starts
// with its version (3) and keeps 16-bit counts at 74-79; the binary import
// file starts with 31 and keeps 32-bit counts at 68-79.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace plat {
class ByteWriter;
}

namespace prt {

enum class Layout { CadCam, Import };

inline constexpr std::uint16_t kCadCamVersion = 3;
// The largest part file a reader takes, checked before reading: at 52 bytes
// or so a record, 64 MB is over a million elements, far past any part cut
// from a sheet.
inline constexpr std::uint64_t kMaxPartFileBytes = std::uint64_t{64} << 20;
inline constexpr std::uint16_t kImportFileKind = 31;
inline constexpr std::size_t kHeaderSize = 80;
inline constexpr std::size_t kHeadSize = 17;
inline constexpr std::uint16_t kNoIndex = 0xFFFF;

// Record kinds with a name in the files we write.
inline constexpr int kCircle = 1, kArcSlot = 2, kRectangle = 3, kLine = 4, kArc = 5, kObround = 6,
                     kImportRectangle = 14, kSingleD = 15, kDoubleD = 16, kPoint = 17;

// Attribute bits.
inline constexpr std::uint16_t kAttrStyled = 0x0041, kAttrPoint = 0x0040, kAttrLoose = 0x0100,
                               kAttrOverallLength = 0x0400, kAttrSkip = 0x8000;

// Payload bytes after the head; -1 for a kind no file has.
int PayloadSize(int kind);
// How far a record of the kind moves the running indexes (0, 0 for the
// kinds that do not move them).
void IndexSteps(int kind, unsigned& a, unsigned& b);

struct CamPartHeader {
    std::uint16_t version = kCadCamVersion;  // 31 for the binary import file
    float width = 0.0f;
    float height = 0.0f;
    std::uint32_t recordCount = 0;
    std::uint32_t indexATotal = 0;
    std::uint32_t indexBTotal = 0;
};

struct CamPartRecord {
    std::uint8_t kind = 0;
    std::uint16_t indexA = 0;
    std::uint16_t link = kNoIndex;
    std::uint16_t indexB = 0;
    std::uint16_t attr = 0;
    float x = 0.0f;
    float y = 0.0f;
    std::vector<float> values;  // PayloadSize(kind) / 4 of them
};

struct CamPartFile {
    Layout layout = Layout::CadCam;
    CamPartHeader header;
    std::vector<CamPartRecord> records;
};

// Appends records with the running indexes kept, and packs the file.
class CamPartWriter {
public:
    explicit CamPartWriter(Layout layout = Layout::CadCam);

    void SetExtents(float width, float height) {
        header_.width = width;
        header_.height = height;
    }
    // Adds a record of the kind at the current indexes (index A 0xFFFF for
    // a point) and advances them. Values past the kind's payload are
    // dropped and missing ones are 0. False for a kind no file has.
    bool Add(int kind, std::uint16_t attr, float x, float y, std::span<const float> values = {});

    std::uint32_t IndexA() const { return indexA_; }
    std::uint32_t IndexB() const { return indexB_; }
    std::size_t Count() const { return records_.size(); }
    const std::vector<CamPartRecord>& Records() const { return records_; }

    // The whole file; false (with a message) when the records do not fit
    // the header's counts (65535 for the CAD/CAM part file).
    bool Pack(std::vector<std::uint8_t>& out, std::string* error = nullptr) const;
    // Pack, then written through a temporary renamed over the target: a
    // failure keeps the old file.
    bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;

private:
    Layout layout_;
    CamPartHeader header_;
    std::vector<CamPartRecord> records_;
    std::uint32_t indexA_ = 0;
    std::uint32_t indexB_ = 0;
};

// Appends one record as it stands (head, then its values), for writers that
// keep the running indexes themselves.
void AppendRecord(plat::ByteWriter& w, const CamPartRecord& r);

// Reads a whole file. A damaged file (short read, unknown kind, a record
// count that does not match the bytes, a missing end word) is refused with
// a message naming the fault and its offset.
bool ReadCamPart(std::span<const std::uint8_t> bytes, CamPartFile& out, std::string* error = nullptr);
bool LoadCamPart(const std::filesystem::path& path, CamPartFile& out, std::string* error = nullptr);

// Reads the header and the records as a loader that draws what it can: the
// records before a cut are kept, and whatever follows the last record (the
// dimension section of a part, or nothing but the end word) is not looked
// at. `out` holds the records read in every case but ShortHeader.
enum class RecordsEnd { Whole, Cut, UnknownKind, ShortHeader };
RecordsEnd ReadCamPartRecords(std::span<const std::uint8_t> bytes, CamPartFile& out, std::string* error = nullptr);

}  // namespace prt
