// Record writers and readers of the .rep template file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "reports/formdesignerbase/FdbExport.h"

namespace fdb {
class CShape;
class CPageHeader;
class CPageSet;
}  // namespace fdb

namespace fdb::detail {

inline constexpr std::uint32_t kRepVersion = 1102;

using Bytes = std::vector<std::uint8_t>;

// The header or footer body.
Bytes WriteBandBody(const CPageHeader& band);
// A shape's body in print units; nullopt when it cannot be built (a
// bitmap control without a picture).
std::optional<Bytes> WriteShapeBody(const CShape& shape);

// Reads a band body; false when its lengths run past the record.
bool ReadBandBody(const std::uint8_t* body, std::size_t n, std::uint32_t version, CPageHeader& out);
// A shape from its body, or null when the record cannot be read (unknown
// type, short body, bad picture); it is then skipped.
CShape* ReadShapeBody(const std::uint8_t* body, std::size_t n, std::uint32_t version);

struct ReportSettings {
    bool hasSettings = false;
    unsigned short flag = 0;
    int pageMode = 2;
    float width = 8.5f, height = 11.0f, left = 1, right = 1, top = 1, bottom = 1;
};

// Parses a whole file into pages (shapes in print units). False with a
// reason when the file is refused; pages then holds whatever was read.
bool ParseImage(const Bytes& image, CPageSet& pages, ReportSettings& settings, std::string& error);

}  // namespace fdb::detail
