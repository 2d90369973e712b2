// The stand-in product's log, store and record texts.
#include "tooling/vexalink/product/Store.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

namespace vexa::product {

namespace {

// The text is a local static, built on first use, so logging does not depend on the order in which
// other files' globals are initialised. Log, LogText and ClearLog all work on this one string.
std::string& TheLog() {
    static std::string log;
    return log;
}

// Shortest text that reads back as the same float or double.
std::string Num(double v) {
    // 17 significant digits are enough for any finite double to read back as the same value: 0.1
    // becomes 0.10000000000000001. The longest such text, with sign and three-digit exponent,
    // takes 24 characters and fits the buffer.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
std::string Num(float v) {
    char buf[32];
    // A float needs only 9 significant digits to read back unchanged: 0.1f becomes 0.100000001. A
    // separate overload keeps float fields from being written with the 17 digits of a double.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// One line of text kept on one line.
std::string OneLine(std::string s) {
    // Files here hold one key or entry per line, so a line break inside a value would make its
    // remainder parse as a new key. Each break character becomes one space, so the length stays
    // the same.
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

// A field of a byte record: its key, kind, offset and the number of values
// (texts: the field's size).
enum class Kind { I32, F32, Bool, Text };
struct Field {
    const char* key;
    Kind kind;
    std::size_t offset;
    std::size_t count;
};

// The keys are the names used in the stored text: after renaming one, ParseMachine rejects files
// that hold the old key. Values of an entry lie 4 bytes apart, so one entry can cover neighbouring
// fields: "tableSize" starts at offset 30 and its second value is kTableSizeY at 34.
// "workChuteRects" covers two rectangles of four floats, 8 values in all.
const Field kMachineFields[] = {
    {"name", Kind::Text, MacInfo::kName, MacInfo::kNameSize},
    {"macType", Kind::I32, MacInfo::kMacType, 1},
    {"pdcFlag", Kind::Bool, MacInfo::kPdcFlag, 1},
    {"macroMemoryFlag", Kind::Bool, MacInfo::kMacroMemoryFlag, 1},
    {"macroMemory", Kind::I32, MacInfo::kMacroMemory, 1},
    {"tableSize", Kind::F32, MacInfo::kTableSizeX, 2},
    {"cuttingOT", Kind::F32, MacInfo::kCuttingOT, 4},
    {"punchOT", Kind::F32, MacInfo::kPunchOT, 4},
    {"autoRepositionFlag", Kind::Bool, MacInfo::kAutoRepositionFlag, 1},
    {"minYForRep", Kind::F32, MacInfo::kMinYForRep, 1},
    {"maxReposition", Kind::F32, MacInfo::kMaxReposition, 1},
    {"clampCount", Kind::I32, MacInfo::kClampCount, 1},
    {"clampLocations", Kind::F32, MacInfo::kClampLocations, 8},
    {"clampSize", Kind::F32, MacInfo::kClampSizeX, 2},
    {"clampMaxPos", Kind::F32, MacInfo::kClampMaxPos, 1},
    {"clampMinDist", Kind::F32, MacInfo::kClampMinDist, 1},
    {"clampDZ", Kind::F32, MacInfo::kClampDZX, 2},
    {"holderShape", Kind::I32, MacInfo::kHolderShape, 1},
    {"holderSize", Kind::F32, MacInfo::kHolderSizeX, 2},
    {"leftHolderDis", Kind::F32, MacInfo::kLeftHolderDis, 1},
    {"rightHolderDis", Kind::F32, MacInfo::kRightHolderDis, 1},
    {"workChuteCount", Kind::I32, MacInfo::kWorkChuteCount, 1},
    {"workChuteRects", Kind::F32, MacInfo::kWorkChuteRects, 8},
    {"workChuteDropSide", Kind::I32, MacInfo::kWorkChuteDropSide, 1},
};

// Used for the inventory file and, with the prefix "tool.", for the tool inside each turret
// station. A new key must differ from "tool" and "end", which ParseInventory takes as block marks
// before it looks here.
const Field kToolFields[] = {
    {"toolID", Kind::I32, VexaToolInfo::kToolID, 1},
    {"oldToolID", Kind::I32, VexaToolInfo::kOldToolID, 1},
    {"toolName", Kind::Text, VexaToolInfo::kToolName, VexaToolInfo::kToolNameSize},
    {"toolSize", Kind::F32, VexaToolInfo::kToolSize, 1},
    {"toolType", Kind::I32, VexaToolInfo::kToolType, 1},
    {"shapeID", Kind::I32, VexaToolInfo::kShapeID, 1},
    {"sptFilePath", Kind::Text, VexaToolInfo::kSptFilePath, VexaToolInfo::kSptFilePathSize},
    {"toolDimension", Kind::F32, VexaToolInfo::kToolDimension, 3},
    {"angleCount", Kind::I32, VexaToolInfo::kAngleCount, 1},
    {"angles", Kind::F32, VexaToolInfo::kAngles, 6},
    {"clearanceCount", Kind::I32, VexaToolInfo::kClearanceCount, 1},
    {"clearances", Kind::F32, VexaToolInfo::kClearances, 6},
    {"comment", Kind::Text, VexaToolInfo::kComment, VexaToolInfo::kCommentSize},
};

// Writes one line per table entry, in table order, in the form that ParseField reads back. The
// prefix goes in front of every key, so a record can be nested in the text of another one without
// its keys clashing.
template <std::size_t N, std::size_t F>
std::string RecordText(const ByteRecord<N>& r, const Field (&fields)[F], const char* prefix) {
    std::string out;
    for (const Field& f : fields) {
        out += prefix;
        out += f.key;
        // For a text, count is the field's size in bytes, not a number of values, so it must not
        // reach the loop below. An empty text still writes its key and a space, which SplitLine
        // turns into an empty rest.
        if (f.kind == Kind::Text) {
            out += " " + OneLine(r.Text(f.offset, f.count)) + "\n";
            continue;
        }
        for (std::size_t i = 0; i < f.count; ++i) {
            const std::size_t off = f.offset + 4 * i;
            if (f.kind == Kind::I32) out += " " + std::to_string(r.I32(off));
            else if (f.kind == Kind::F32) out += " " + Num(r.F32(off));
            else out += r.Bool(off) ? " 1" : " 0";
        }
        out += "\n";
    }
    return out;
}

// One "key values" line into a record; false for an unknown key or values
// that do not read.
template <std::size_t N, std::size_t F>
bool ParseField(const std::string& key, const std::string& rest, ByteRecord<N>& r, const Field (&fields)[F]) {
    // Fields are found by key, so lines may come in any order and a repeated key overwrites the
    // earlier value. Fields without a line keep what the record already held, such as the -1 set
    // by its constructor.
    for (const Field& f : fields) {
        if (key != f.key) continue;
        if (f.kind == Kind::Text) {
            // SetText cuts to the field's size less one: the 8-byte toolName keeps at most 7
            // characters.
            r.SetText(f.offset, f.count, OneLine(rest).c_str());
            return true;
        }
        std::istringstream in(rest);
        // Exactly count values are needed; anything after them on the line is ignored. Values are
        // stored as they are read, so "tableSize 2500" stores the first float and then returns
        // false for the missing second.
        for (std::size_t i = 0; i < f.count; ++i) {
            const std::size_t off = f.offset + 4 * i;
            if (f.kind == Kind::F32) {
                float v;
                if (!(in >> v)) return false;
                r.SetF32(off, v);
            } else {
                long v;
                if (!(in >> v)) return false;
                // Any number other than 0 counts as true, and RecordText writes it back as 1.
                if (f.kind == Kind::I32) r.SetI32(off, static_cast<std::int32_t>(v));
                else r.SetBool(off, v != 0);
            }
        }
        return true;
    }
    return false;
}

// "key rest" of a line ("" when the line has no space).
void SplitLine(std::string line, std::string& key, std::string& rest) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file saved with CRLF
    // Only the first space separates, so texts may contain spaces: "comment long side left" gives
    // "comment" and "long side left". Without a space, find returns npos and the first substr
    // takes the whole line as the key.
    const std::size_t sp = line.find(' ');
    key = line.substr(0, sp);
    rest = sp == std::string::npos ? "" : line.substr(sp + 1);
}

}  // namespace

// Each new line also drops the records kept so far, so the records of a call must be passed to
// Keep after its Log line, not before it.
void Log(const std::string& line) {
    TheLog() += line + "\n";
    ForgetRecords();
}
// The reference is to the live log: its text changes with the next Log or ClearLog. Copy it to
// compare two states.
const std::string& LogText() { return TheLog(); }
// Leaves the kept records in place; ForgetRecords drops those.
void ClearLog() { TheLog().clear(); }

namespace {
// Record bytes by kind, and within a kind in the order they were kept; SeenRecord's index counts
// along that order from 0.
std::map<std::string, std::vector<std::vector<unsigned char>>>& Seen() {
    static std::map<std::string, std::vector<std::vector<unsigned char>>> seen;
    return seen;
}
}  // namespace

void ForgetRecords() { Seen().clear(); }
// Copies the bytes, so the record may be changed or freed afterwards without affecting what
// SeenRecord returns.
void Keep(const std::string& kind, const unsigned char* bytes, std::size_t size) {
    Seen()[kind].emplace_back(bytes, bytes + size);
}
// Returns the record's full size, or -1 when the kind or index has no record. At most `size` bytes
// are copied, so for a 199-byte record and a size of 100 the caller gets 100 bytes and the result
// 199. A null out only asks for the size.
int SeenRecord(const char* kind, int index, unsigned char* out, int size) {
    const auto it = Seen().find(kind ? kind : "");
    if (it == Seen().end() || index < 0 || index >= static_cast<int>(it->second.size())) return -1;
    const auto& bytes = it->second[static_cast<std::size_t>(index)];
    if (out) std::memcpy(out, bytes.data(), std::min(bytes.size(), static_cast<std::size_t>(size < 0 ? 0 : size)));
    return static_cast<int>(bytes.size());
}

// Quotes keep a null pointer, logged as null, apart from a text that reads "null". The overloads
// below log null the same way.
std::string Arg(const char* text) { return text ? Quote(text) : "null"; }
std::string Arg(const MacInfo* m) { return m ? "mac{" + Quote(m->Text(MacInfo::kName, MacInfo::kNameSize)) + "}" : "null"; }
std::string Arg(const VexaToolList* list) { return list ? "tools[" + std::to_string(list->count) + "]" : "null"; }
std::string Arg(const VexaTurret* t) {
    if (!t) return "null";
    // The name is a fixed array that may be filled to its last byte, so strnlen bounds the read at
    // kNameSize. stationCount and the list's own count are separate values, and both are logged
    // because they can differ.
    return "turret{" + Quote(std::string(t->name, strnlen(t->name, VexaTurret::kNameSize))) + "," +
           std::to_string(t->stationCount) + ",stations[" + std::to_string(t->stations.count) + "]}";
}
std::string Arg(const SettingPlanData* p) {
    if (!p) return "null";
    return "plan{" + std::to_string(p->machineType) + "," + std::to_string(p->machineCode) + "," +
           Arg(p->machineName) + "," + Arg(p->materialName) + "," + Num(p->thickness) + "," +
           Arg(p->laserMaterialName) + "}";
}
std::string Arg(const SheetInfo* s) {
    if (!s) return "null";
    return "sheet{" + Arg(s->sheetName) + ",punch[" + std::to_string(s->punchInfos.count) + "],repeat[" +
           std::to_string(s->repeatParts.count) + "],cmp[" + std::to_string(s->cmpParts.count) + "]}";
}
// The & marks a value read through a pointer argument; the pointer must be null or point to a
// readable double.
std::string ArgNumber(const double* d) { return d ? "&" + Num(*d) : "null"; }

std::filesystem::path StoreFolder() { return plat::RootFolder() / "vexa"; }

// The name must be a plain file name, so that it cannot lead out of the folder. Otherwise, or when
// it is null, the result is an empty path, which callers have to check for.
std::filesystem::path StoreFile(const char* folder, const char* name, const char* extension) {
    if (!name || !plat::IsPlainFileName(name)) return {};
    return StoreFolder() / folder / (std::string(name) + extension);
}

// No value means the file could not be opened; an empty file gives an empty text. Binary mode
// leaves CRLF line ends as they are, and SplitLine removes the CR.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteFile(const std::filesystem::path& file, const std::string& text) {
    if (!plat::EnsureParentFolder(file)) return false;
    plat::AtomicFile f(file);
    // The steps run in this order and stop at the first failure, so Commit is reached only after
    // the whole text was written.
    return f.Open() && f.Write(text) && f.Commit();
}

std::string MachineText(const MacInfo& m) { return RecordText(m, kMachineFields, ""); }

// Strict, unlike the tool and turret readers: the first unknown key or unreadable value ends it
// with false. Lines before that one have already changed m, so a caller should not use m after a
// failure.
bool ParseMachine(const std::string& text, MacInfo& m) {
    std::istringstream in(text);
    std::string line, key, rest;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        SplitLine(line, key, rest);
        if (!ParseField(key, rest, m, kMachineFields)) return false;
    }
    return true;
}

std::string ToolText(const VexaToolInfo& t, const char* prefix) { return RecordText(t, kToolFields, prefix); }

bool ParseToolLine(const std::string& key, const std::string& rest, VexaToolInfo& t) {
    return ParseField(key, rest, t, kToolFields);
}

// A file that cannot be opened gives the same result as an empty inventory.
std::vector<VexaToolInfo> LoadInventory() {
    const auto text = ReadFile(StoreFolder() / "tools.txt");
    return text ? ParseInventory(*text) : std::vector<VexaToolInfo>{};
}

// "tool" starts a new record with default values, and the lines after it fill that record. Lines
// before the first "tool" are skipped, and a line that ParseToolLine cannot read does not stop the
// rest.
std::vector<VexaToolInfo> ParseInventory(const std::string& text) {
    std::vector<VexaToolInfo> tools;
    std::istringstream in(text);
    std::string line, key, rest;
    while (std::getline(in, line)) {
        SplitLine(line, key, rest);
        if (key == "tool") tools.emplace_back();
        else if (!tools.empty() && key != "end") ParseToolLine(key, rest, tools.back());
    }
    return tools;
}

// Replaces the whole file with the given tools in their order, so a caller changing one tool must
// pass all the others too. An empty vector writes an empty file.
bool SaveInventory(const std::vector<VexaToolInfo>& tools) {
    std::string text;
    for (const VexaToolInfo& t : tools) text += "tool\n" + ToolText(t, "") + "end\n";
    return WriteFile(StoreFolder() / "tools.txt", text);
}

// Writes the turret's own lines first, then one block from "station" to "end" per station, the
// form ParseTurret reads. stationCount is written as stored, not counted from the list.
std::string TurretText(const VexaTurret& t) {
    std::string out = "turret " + OneLine(std::string(t.name, strnlen(t.name, VexaTurret::kNameSize))) + "\n";
    out += "stationCount " + std::to_string(t.stationCount) + "\n";
    t.stations.ForEach([&](const VexaStation* s) {
        if (!s) return;
        out += "station\nstationID " + std::to_string(s->stationID) + "\nsize " + Num(s->size) + "\ntype " +
               std::to_string(s->type) + "\nkeyedCount " + std::to_string(s->keyedCount) + "\nkeyAngles";
        for (float a : s->keyAngles) out += " " + Num(a);
        out += "\ntoolID " + std::to_string(s->toolID) + "\ntoolAngle " + Num(s->toolAngle) + "\nstationOT";
        for (float v : s->stationOT) out += " " + Num(v);
        out += "\nmultiToolType " + std::to_string(s->multiToolType) + "\nmultiToolParentToolNum " +
               std::to_string(s->multiToolParentToolNum) + "\nmultiToolStations";
        s->multiToolStations.ForEach([&](std::int32_t n) { out += " " + std::to_string(n); });
        // The prefix is needed because a station has a toolID of its own: "toolID" is the
        // station's field, "tool.toolID" that of the tool record inside it.
        out += "\n" + ToolText(s->tool, "tool.") + "end\n";
    });
    return out;
}

// Adds to the turret it is given: stations already in the list stay, and new ones go behind them.
// Unknown keys are skipped, and the result is true for any text.
bool ParseTurret(const std::string& text, VexaTurret& turret) {
    std::istringstream in(text);
    std::string line, key, rest;
    VexaStation* s = nullptr;
    while (std::getline(in, line)) {
        SplitLine(line, key, rest);
        std::istringstream v(rest);
        if (key == "turret") {
            std::memset(turret.name, 0, sizeof turret.name);
            // At most 19 of the 20 bytes are copied, so the zeroed last byte remains as
            // terminator.
            std::memcpy(turret.name, rest.data(), std::min(rest.size(), VexaTurret::kNameSize - 1));
        } else if (key == "stationCount") {
            v >> turret.stationCount;
        } else if (key == "station") {
            s = new VexaStation();
            // The list does not own the station: clearing or deleting the turret frees only the
            // nodes, so the stations must be freed separately.
            turret.stations.Append(s);
        } else if (!s || key == "end") {
            // Lines below describe a station, so they are skipped until the first "station" line
            // has created one.
            continue;
        } else if (key == "stationID") {
            v >> s->stationID;
        } else if (key == "size") {
            v >> s->size;
        } else if (key == "type") {
            v >> s->type;
        } else if (key == "keyedCount") {
            v >> s->keyedCount;
        } else if (key == "keyAngles") {
            // With fewer than six numbers, the remaining angles keep the 0 of a new station.
            for (float& a : s->keyAngles) v >> a;
        } else if (key == "toolID") {
            v >> s->toolID;
        } else if (key == "toolAngle") {
            v >> s->toolAngle;
        } else if (key == "stationOT") {
            for (float& a : s->stationOT) v >> a;
        } else if (key == "multiToolType") {
            v >> s->multiToolType;
        } else if (key == "multiToolParentToolNum") {
            v >> s->multiToolParentToolNum;
        } else if (key == "multiToolStations") {
            // The number of entries is not stored, so numbers are read until the line runs out. An
            // empty list is written as the bare key and adds nothing here.
            std::int32_t n;
            while (v >> n) s->multiToolStations.Append(n);
        } else if (key.rfind("tool.", 0) == 0) {
            // Removes the five characters of "tool." so that the tool table's key remains:
            // "tool.toolSize" becomes "toolSize".
            ParseToolLine(key.substr(5), rest, s->tool);
        }
    }
    return true;
}

// Each tool is copied into a record of its own made with new, so the vector may go away
// afterwards; the list frees its nodes but not these records. A missing list is created even when
// there are no tools, while an existing one keeps its entries.
void AppendTools(const std::vector<VexaToolInfo>& tools, VexaToolList** list) {
    if (!list) return;
    if (!*list) *list = new VexaToolList();
    for (const VexaToolInfo& t : tools) (*list)->Append(new VexaToolInfo(t));
}

std::string SheetText(const SheetInfo& s) {
    // Null texts are written as empty ones, so each key is present and the two cases look alike in
    // the file.
    auto text = [](const char* key, const char* v) { return std::string(key) + " " + OneLine(v ? v : "") + "\n"; };
    std::string out = "sheetName " + OneLine(s.sheetName ? s.sheetName : "") + "\n";
    out += "machineType " + std::to_string(s.machineType) + "\n";
    out += text("tempFolder", s.tempFolder) + text("sheetComment", s.sheetComment) +
           text("folderName", s.folderName) + text("machineName", s.machineName) +
           text("materialName", s.materialName) + text("laserMaterialName", s.laserMaterialName) +
           text("toolLayoutName", s.toolLayoutName);
    out += "materialThickness " + Num(s.materialThickness) + "\n";
    out += "sheetSize " + Num(s.sheetSizeX) + " " + Num(s.sheetSizeY) + "\n";
    out += "processTime " + std::to_string(s.processTime) + "\n";
    out += "clampCount " + std::to_string(s.clampCount) + "\nclampLocations";
    // All five slots are written, whatever clampCount says.
    for (double c : s.clampLocations) out += " " + Num(c);
    out += "\n";
    s.punchInfos.ForEach([&](const SPmPncInfo5* p) {
        if (!p) return;
        // The tool name comes last, so spaces in it cannot shift the numbers before it. Part names
        // below are placed last for the same reason.
        out += "punch " + std::to_string(p->I32(SPmPncInfo5::kStationID)) + " " +
               std::to_string(p->I32(SPmPncInfo5::kToolShape)) + " " + Num(p->F64(SPmPncInfo5::kAngle)) + " " +
               Num(p->F64(SPmPncInfo5::kDieClearance)) + " " +
               OneLine(p->Text(SPmPncInfo5::kVexToolName, SPmPncInfo5::kVexToolNameSize)) + "\n";
    });
    s.repeatParts.ForEach([&](const RepeatPartInfo* r) {
        if (!r) return;
        using R = RepeatPartInfo;
        out += "repeatPart " + Num(r->F64(R::kLeftBottomX)) + " " + Num(r->F64(R::kLeftBottomY)) + " " +
               Num(r->F64(R::kRightTopX)) + " " + Num(r->F64(R::kRightTopY)) + " " + Num(r->F64(R::kBaseX)) + " " +
               Num(r->F64(R::kBaseY)) + " " + Num(r->F64(R::kPitchX)) + " " + Num(r->F64(R::kPitchY)) + " " +
               std::to_string(r->I32(R::kNumX)) + " " + std::to_string(r->I32(R::kNumY)) + " " +
               OneLine(r->Text(R::kPartName, R::kPartNameSize)) + "\n";
    });
    s.cmpParts.ForEach([&](const CmpPartInfo* c) {
        if (!c) return;
        out += "cmpPart " + Num(c->F64(CmpPartInfo::kSizeX)) + " " + Num(c->F64(CmpPartInfo::kSizeY)) + " " +
               std::to_string(c->I32(CmpPartInfo::kNumParts)) + " " +
               OneLine(c->Text(CmpPartInfo::kPartName, CmpPartInfo::kPartNameSize)) + "\n";
    });
    return out;
}

}  // namespace vexa::product
