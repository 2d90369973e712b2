#include "exchange/drawport/detail/DxfDrawing.h"

#include <cctype>

namespace drawport::detail {

std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

namespace {

// Reals and integers by group code range; a value of these codes that is
// not a finite number makes the drawing malformed.
bool NumberIsValid(const Group& g) {
    int c = g.code;
    bool real = (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239);
    bool integer = (c >= 60 && c <= 79) || (c >= 90 && c <= 99) || (c >= 170 && c <= 179) ||
                   (c >= 270 && c <= 289) || (c >= 370 && c <= 389) || (c >= 400 && c <= 409);
    if (real) {
        double v;
        return ParseReal(g.value, v);
    }
    if (integer) {
        int64_t v;
        return ParseInteger(g.value, v);
    }
    return true;
}

// Reads one record after its group 0: every group up to the next group 0,
// which is left in `next` (has_next false at the end of the text).
struct RecordScanner {
    GroupReader reader;
    Group next{};
    bool hasNext = false;
    std::string error;  // the first malformed number

    explicit RecordScanner(std::string_view text) : reader(text) { hasNext = reader.Next(next); }

    // Groups of the current record go to `out` (when given), extended data excluded.
    void Body(std::vector<Group>* out, uint32_t& count) {
        count = 0;
        bool extended = false;
        for (;;) {
            hasNext = reader.Next(next);
            if (!hasNext || next.code == 0) return;
            if (next.code >= 1000) extended = true;
            if (!extended && error.empty() && !NumberIsValid(next)) {
                error = "line " + std::to_string(reader.Line() + 1) + ": group " + std::to_string(next.code) +
                        ": number expected, not \"" + std::string(next.value.substr(0, 40)) + "\"";
            }
            if (out && !extended) {
                out->push_back(next);
                ++count;
            }
        }
    }
};

double RealOf(const Group& g) {
    double v = 0;
    ParseReal(g.value, v);
    return v;
}

int64_t IntegerOf(const Group& g) {
    int64_t v = 0;
    ParseInteger(g.value, v);
    return v;
}

}  // namespace

bool DxfDrawing::Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
}

bool DxfDrawing::Parse(std::string_view text) {
    RecordScanner scan(text);
    // About one stored group per ten bytes of a typical drawing.
    groups.reserve(text.size() / 10);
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
        std::string_view type = head.value;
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
                if (g.code == 2) section = Upper(g.value);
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
            if (type == "LAYER") {
                LayerEntry e;
                int64_t colour = 7, flags = 0;
                e.lineType = "CONTINUOUS";
                for (const Group& g : scratch) {
                    if (g.code == 2) e.name = std::string(g.value);
                    else if (g.code == 6) e.lineType = std::string(g.value);
                    else if (g.code == 62) colour = IntegerOf(g);
                    else if (g.code == 70) flags = IntegerOf(g);
                }
                e.visible = colour >= 0 && !(flags & 1);
                layers.push_back(std::move(e));
            } else if (type == "LTYPE") {
                LineTypeEntry e;
                for (const Group& g : scratch) {
                    if (g.code == 2) e.name = std::string(g.value);
                    else if (g.code == 3) e.description = std::string(g.value);
                }
                lineTypes.push_back(std::move(e));
            } else if (type == "DIMSTYLE") {
                std::string name;
                DimStyleEntry e;
                for (const Group& g : scratch) {
                    if (g.code == 2) name = Upper(g.value);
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
            Block b;
            for (const Group& g : scratch) {
                if (g.code == 2) b.name = std::string(g.value);
                else if (g.code == 10) b.baseX = RealOf(g);
                else if (g.code == 20) b.baseY = RealOf(g);
                else if (g.code == 30) b.baseZ = RealOf(g);
            }
            std::string key = Upper(b.name);
            if (key.empty()) return Fail("line " + std::to_string(scan.reader.Line()) + ": block without a name");
            // A later definition of the same name replaces the earlier one.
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
            scan.Body(&groups, v.count);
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
        scan.Body(&groups, r.count);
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
