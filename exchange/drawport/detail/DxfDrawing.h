// An ASCII DXF held in memory as its tables, blocks and model-space
// entities; the group values point into the text, which must outlive it.
#pragma once

#include "exchange/drawport/detail/GroupReader.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace drawport::detail {

// The group codes of entities the drawing is made of (layer, line type,
// points, sizes, angles, flags, texts of dimensions, block names). A record
// keeps only these: handles, owners, class markers, colours and the like
// are read and checked but not stored.
constexpr bool KeptCode(int32_t code) {
    return code == 1 || code == 2 || code == 3 || code == 6 || code == 8 || (code >= 10 && code <= 15) ||
           (code >= 20 && code <= 25) || (code >= 30 && code <= 35) || code == 38 || (code >= 40 && code <= 45) ||
           code == 50 || code == 51 || code == 62 || code == 66 || code == 67 || (code >= 70 && code <= 74) ||
           code == 210 || code == 220 || code == 230;
}

// One record: its type and its kept groups (up to the first extended-data group).
struct Record {
    std::string_view type;
    uint32_t first = 0, count = 0;          // into DxfDrawing::groups
    uint32_t childFirst = 0, childCount = 0;  // VERTEX records of a POLYLINE, into DxfDrawing::children
};

struct LayerEntry {
    std::string name, lineType;
    bool visible = true;
};

struct LineTypeEntry {
    std::string name, description;
};

struct DimStyleEntry {
    double textHeight = 2.5, tolerancePlus = 0, toleranceMinus = 0;
};

struct Block {
    std::string name;
    double baseX = 0, baseY = 0, baseZ = 0;
    std::vector<uint32_t> entities;  // into DxfDrawing::records
};

class DxfDrawing {
public:
    // Parses the whole text; false with Error() on malformed input. An
    // entity holding a number written with a decimal comma ("2,5") is left
    // out, a table entry or block header reads it as 0; either way a
    // warning names its line and group, and the rest is read.
    bool Parse(std::string_view text);
    const std::string& Error() const { return error_; }
    // What was left out or read as 0, one text each, in the order met.
    std::vector<std::string> warnings;

    std::vector<Group> groups;
    std::vector<Record> records;
    std::vector<Record> children;
    std::vector<uint32_t> modelSpace;  // into records
    std::vector<LayerEntry> layers;
    std::vector<LineTypeEntry> lineTypes;
    std::unordered_map<std::string, DimStyleEntry> dimStyles;  // by upper-case name
    std::unordered_map<std::string, Block> blocks;              // by upper-case name
    // The first 19 upper-case characters of a name -> the first block so
    // named: an insert whose full name no block has resolves through it.
    std::unordered_map<std::string, std::string> shortNames;

    const Group* GroupsOf(const Record& r) const { return groups.data() + r.first; }

private:
    bool Fail(std::string message);
    void Warn(const std::string& badNumber, std::string_view type, bool leftOut);
    std::string error_;
};

std::string Upper(std::string_view s);

}  // namespace drawport::detail
