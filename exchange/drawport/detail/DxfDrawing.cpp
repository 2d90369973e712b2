#include "exchange/drawport/detail/DxfDrawing.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace drawport::detail {

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

namespace {

// Line ends counted eight bytes at a time.
size_t LineCount(std::string_view text) {
    constexpr uint64_t kEnds = 0x0A0A0A0A0A0A0A0Aull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    size_t n = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        uint64_t x = w ^ kEnds;  // zero bytes where the line ends are
        // 0x80 in each zero byte; the multiplication adds the marks up.
        uint64_t marks = ~(((x & kLow7) + kLow7) | x | kLow7) >> 7;
        n += static_cast<size_t>((marks * 0x0101010101010101ull) >> 56);
    }
    for (; i < text.size(); ++i) n += text[i] == '\n';
    return n + 1;
}

// "2,5": a number written with a decimal comma, which a reader taking the
// digits before the comma would read as 2.
bool DecimalComma(std::string_view s) {
    const size_t c = s.find(',');
    return c != std::string_view::npos && c > 0 && c + 1 < s.size() && s[c - 1] >= '0' && s[c - 1] <= '9' &&
           s[c + 1] >= '0' && s[c + 1] <= '9';
}

// Reads one record after its group 0: every group up to the next group 0,
// which is left in `next` (has_next false at the end of the text).
struct RecordScanner {
    GroupReader reader;
    Group next{};
    bool hasNext = false;
    std::string error;  // the first malformed number
    // The first number of the current record written with a decimal comma,
    // with its line and group; it reads as 0 and does not fail the drawing.
    std::string badNumber;

    explicit RecordScanner(std::string_view text) : reader(text) { hasNext = reader.Next(next); }

    // Groups of the current record go to `out` (when given), extended data
    // excluded; with `keptOnly`, only those of the codes entities are read by.
    void Body(std::vector<Group>* out, uint32_t& count, bool keptOnly = false) {
        count = 0;
        badNumber.clear();
        bool extended = false;
        for (;;) {
            hasNext = reader.Next(next);
            if (!hasNext || next.code == 0) return;
            if (next.code >= 1000) extended = true;
            // A value of the codes of numbers that is not a finite number
            // makes the drawing malformed, but for a decimal comma: that
            // number cannot be read right, and the record holding it is
            // left to the caller.
            next.integer = 0;
            if (!extended && !ParseNumber(next)) {
                const std::string where = "line " + std::to_string(reader.Line() + 1) + ": group " +
                                          std::to_string(next.code) + ": number expected, not \"" +
                                          std::string(next.value().substr(0, 40)) + "\"";
                if (DecimalComma(next.value())) {
                    if (badNumber.empty()) badNumber = where + " (a decimal comma)";
                } else if (error.empty()) {
                    error = where;
                }
            }
            if (out && !extended && (!keptOnly || KeptCode(next.code))) {
                out->push_back(next);
                ++count;
            }
        }
    }
};

double RealOf(const Group& g) { return KindOfCode(g.code) == NumberKind::Real ? g.real : 0.0; }

int64_t IntegerOf(const Group& g) { return KindOfCode(g.code) == NumberKind::Integer ? g.integer : 0; }

}  // namespace

void DxfDrawing::Warn(const std::string& badNumber, std::string_view type, bool leftOut) {
    warnings.push_back(badNumber + "; that " + std::string(type.substr(0, 31)) +
                       (leftOut ? " is left out" : " reads it as 0"));
}

bool DxfDrawing::Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
}

bool DxfDrawing::Parse(std::string_view text) {
    RecordScanner scan(text);
    // A group takes two lines: room for every group the text can hold, so
    // that the list never moves (pages reserved and not used cost nothing).
    groups.reserve(std::min<size_t>(LineCount(text) / 2 + 1, size_t(1) << 26));
    std::vector<Group> scratch;
    std::string section;
    Block* block = nullptr;     // the block whose entities are being read
    bool inBlocks = false;
    int64_t polylineOwner = -1;  // record taking VERTEX records
    bool skipToSeqend = false;   // ATTRIBs of an INSERT
    bool sawEof = false;

    while (scan.hasNext) {
        Group head = scan.next;
        if (head.code != 0) {
            // Stray groups between records (after ENDSEC, before SECTION).
            uint32_t n = 0;
            scan.Body(nullptr, n);
            continue;
        }
        std::string_view type = head.value();
        if (type == "EOF") {
            sawEof = true;
            break;
        }
        if (type == "SECTION") {
            scratch.clear();
            uint32_t n = 0;
            scan.Body(&scratch, n);
            section.clear();
            for (const Group& g : scratch)
                if (g.code == 2) section = Upper(g.value());
            inBlocks = section == "BLOCKS";
            block = nullptr;
            polylineOwner = -1;
            skipToSeqend = false;
            continue;
        }
        if (type == "ENDSEC") {
            uint32_t n = 0;
            scan.Body(nullptr, n);
            section.clear();
            block = nullptr;
            polylineOwner = -1;
            continue;
        }
        if (section == "TABLES") {
            scratch.clear();
            uint32_t n = 0;
            scan.Body(&scratch, n);
            const bool read = type == "LAYER" || type == "LTYPE" || type == "DIMSTYLE";
            if (read && !scan.badNumber.empty()) Warn(scan.badNumber, type, false);
            if (type == "LAYER") {
                LayerEntry e;
                int64_t colour = 7, flags = 0;
                e.lineType = "CONTINUOUS";
                for (const Group& g : scratch) {
                    if (g.code == 2) e.name = std::string(g.value());
                    else if (g.code == 6) e.lineType = std::string(g.value());
                    else if (g.code == 62) colour = IntegerOf(g);
                    else if (g.code == 70) flags = IntegerOf(g);
                }
                e.visible = colour >= 0 && !(flags & 1);
                layers.push_back(std::move(e));
            } else if (type == "LTYPE") {
                LineTypeEntry e;
                for (const Group& g : scratch) {
                    if (g.code == 2) e.name = std::string(g.value());
                    else if (g.code == 3) e.description = std::string(g.value());
                }
                lineTypes.push_back(std::move(e));
            } else if (type == "DIMSTYLE") {
                std::string name;
                DimStyleEntry e;
                for (const Group& g : scratch) {
                    if (g.code == 2) name = Upper(g.value());
                    else if (g.code == 140) e.textHeight = RealOf(g);
                    else if (g.code == 47) e.tolerancePlus = RealOf(g);
                    else if (g.code == 48) e.toleranceMinus = RealOf(g);
                }
                if (!name.empty()) dimStyles[name] = e;
            }
            continue;
        }
        if (section != "ENTITIES" && !inBlocks) {
            uint32_t n = 0;
            scan.Body(nullptr, n);
            continue;
        }
        if (inBlocks && type == "BLOCK") {
            scratch.clear();
            uint32_t n = 0;
            scan.Body(&scratch, n);
            // A base point it cannot read right keeps 0, as a missing one
            // does: the block's entities are still read.
            if (!scan.badNumber.empty()) Warn(scan.badNumber, type, false);
            Block b;
            for (const Group& g : scratch) {
                if (g.code == 2) b.name = std::string(g.value());
                else if (g.code == 10) b.baseX = RealOf(g);
                else if (g.code == 20) b.baseY = RealOf(g);
                else if (g.code == 30) b.baseZ = RealOf(g);
            }
            std::string key = Upper(b.name);
            if (key.empty()) return Fail("line " + std::to_string(scan.reader.Line()) + ": block without a name");
            // A later definition of the same name replaces the earlier one.
            shortNames.try_emplace(key.substr(0, 19), key);
            Block& slot = blocks[key];
            slot = std::move(b);
            block = &slot;
            polylineOwner = -1;
            skipToSeqend = false;
            continue;
        }
        if (inBlocks && type == "ENDBLK") {
            uint32_t n = 0;
            scan.Body(nullptr, n);
            block = nullptr;
            polylineOwner = -1;
            continue;
        }
        if (inBlocks && !block) {  // entities outside BLOCK ... ENDBLK
            uint32_t n = 0;
            scan.Body(nullptr, n);
            continue;
        }
        if (type == "SEQEND") {
            uint32_t n = 0;
            scan.Body(nullptr, n);
            polylineOwner = -1;
            skipToSeqend = false;
            continue;
        }
        if (skipToSeqend || type == "ATTRIB") {
            uint32_t n = 0;
            scan.Body(nullptr, n);
            continue;
        }
        if (type == "VERTEX") {
            Record v;
            v.type = type;
            v.first = static_cast<uint32_t>(groups.size());
            scan.Body(&groups, v.count, true);
            if (polylineOwner >= 0 && !scan.badNumber.empty()) {
                // A vertex it cannot read right leaves the whole polyline
                // out, not a corner of it moved. The polyline is the last
                // entity of its space: nothing else came since it.
                std::vector<uint32_t>& space = block ? block->entities : modelSpace;
                if (!space.empty() && space.back() == static_cast<uint32_t>(polylineOwner)) {
                    space.pop_back();
                    Warn(scan.badNumber, records[static_cast<size_t>(polylineOwner)].type, true);
                }
            }
            if (polylineOwner >= 0) {
                Record& owner = records[static_cast<size_t>(polylineOwner)];
                if (owner.childCount == 0) owner.childFirst = static_cast<uint32_t>(children.size());
                children.push_back(v);
                ++owner.childCount;
            }
            continue;
        }
        if (groups.size() > 0xF0000000u) return Fail("drawing too large");
        Record r;
        r.type = type;
        r.first = static_cast<uint32_t>(groups.size());
        scan.Body(&groups, r.count, true);
        uint32_t index = static_cast<uint32_t>(records.size());
        records.push_back(r);
        polylineOwner = -1;
        if (type == "POLYLINE") polylineOwner = index;
        if (type == "INSERT") {
            for (uint32_t i = 0; i < r.count; ++i) {
                const Group& g = groups[r.first + i];
                if (g.code == 66 && IntegerOf(g) == 1) skipToSeqend = true;
            }
        }
        // An entity holding a number it cannot read right is left out (its
        // ATTRIBs and VERTEXes are still passed over); the rest is read.
        if (!scan.badNumber.empty()) {
            Warn(scan.badNumber, type, true);
            polylineOwner = -1;
            continue;
        }
        if (block) block->entities.push_back(index);
        else modelSpace.push_back(index);
    }
    if (scan.reader.Failed()) return Fail(scan.reader.Error());
    if (!scan.error.empty()) return Fail(scan.error);
    if (!sawEof && records.empty() && layers.empty() && blocks.empty())
        return Fail("not a DXF drawing: no sections found");
    return true;
}

}  // namespace drawport::detail
