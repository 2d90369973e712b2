/*
 * Walks a DXF drawing as pairs of group code and value and turns its entities into geometry.
 * state_->lastCode carries a code that has been read while its value has not: the constructor
 * reads the first one, and each step must leave the next one there. Read takes that value and,
 * under code 0, dispatches a known keyword to DxfEntityReader or to the section, block and insert
 * methods. A block stays open in state_->block from BlockHead to EndBlock, then goes to
 * state_->blocks, where Insert looks it up to place copies in the stores.
 */
#include "exchange/cadreader/readers/ImpDxf.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "exchange/cadreader/ImpXLay.h"
#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/geometry/PatternRecogniser.h"
#include "exchange/cadreader/readers/DxfEntityReader.h"
#include "exchange/cadreader/readers/ImpBlocks.h"
#include "exchange/cadreader/readers/ImpError.h"
#include "exchange/cadreader/readers/LevelMap.h"
#include "exchange/floatgeom/Tolerances.h"
#include "lib/dxfformat/DxfFormat.h"
#include "platform/core/Profile.h"

namespace cadreader {

namespace {

// Degrees in one radian, the divisor for angles in the file: 90 / 57.29578 gives 1.5708.
constexpr float kDegrees = 57.29578f;

struct Keyword {
    const char* name;
    int code;
    int kind;  // 1 geometric entity, 2 structure or annotation
};

// Names that share a code are read the same way. The order of the kind 2 codes matters: Read
// passes over those up to 82 and switches on 83 to 87.
constexpr Keyword kKeywords[] = {
    {"LINE", 100, 1},     {"3DLINE", 100, 1},     {"POINT", 109, 1},  {"ARC", 102, 1},      {"CIRCLE", 103, 1},
    {"TRACE", 101, 1},    {"SOLID", 104, 1},      {"POLYLINE", 105, 1}, {"LWPOLYLINE", 114, 1}, {"MLINE", 110, 1},
    {"ELLIPSE", 111, 1},  {"SPLINE", 113, 1},     {"POLYGON", 106, 1}, {"3DFACE", 107, 1},  {"TEXT", 81, 2},
    {"ATTDEF", 81, 2},    {"ATTRIB", 81, 2},      {"MTEXT", 80, 2},   {"DIMENSION", 82, 2}, {"INSERT", 83, 2},
    {"BLOCK", 84, 2},     {"ENDBLK", 85, 2},      {"SECTION", 86, 2}, {"ENDSEC", 87, 2},
};

const Keyword* Classify(std::string_view value) {
    for (const Keyword& k : kKeywords)
        if (value == k.name) return &k;
    return nullptr;
}

bool PrefixNoCase(std::string_view s, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.data(), prefix, n) == 0;
}

}  // namespace

// Sorts the line type names by the user's marks; both lists stay empty unless the option is
// SELECT.
void ReadLineTypeSelection(std::vector<std::string>& selected, std::vector<std::string>& unselected) {
    selected.clear();
    unselected.clear();
    // The layer list's settings file, so that the user's marks made there
    // reach every road.
    const std::string& file = g_layList.SettingsFile();
    const std::string option = win::GetPrivateProfileString("Config", "Option", "USESOLIDONLY", file);
    if (option != "SELECT") return;
    const int count = win::GetPrivateProfileInt("Config", "LTCount", 0, file.c_str());
    for (int i = 0; i < count; ++i) {
        const std::string key = std::to_string(i);
        std::string name = win::GetPrivateProfileString("Name", key, "", file);
        // A name with no setting reads as N and so lands in unselected.
        const std::string setting = win::GetPrivateProfileString("Setting", key, "N", file);
        if (name.size() > 259) name.resize(259);
        (setting == "Y" ? selected : unselected).push_back(name);
    }
}

ImpDxf::ImpDxf(Impfile* file, int dimensions, int texts) : Imptask(file, dimensions, texts) {
    if (!file_ || file_->Status() != Impfile::kGood) {
        SetError("Impfile", 1);
        return;
    }
    file_->SetLineLengths(1, 256);
    file_->ReadLine();
    const bool ok = file_->Status() == Impfile::kGood && dxfformat::IsFirstGroupLine(file_->Line());
    // The look at the first line is undone here: status and position go back to the start, so that
    // the group reader meets the first pair whole.
    file_->SetStatus(Impfile::kGood);
    file_->Seek(0);
    if (!ok) {
        SetError("Impfile", 2);
        return;
    }
    state_ = std::make_unique<DxfReadState>();
    state_->curveTolerance = floatgeom::ImportCurveTolerance;
    // One pass over the pairs first, on a reading of the file of its own
    // (every line, empty values too): the scales the blocks are drawn at.
    {
        std::ifstream in(file_->Path(), std::ios::binary);
        state_->blockScale =
            dxfformat::InsertScales([&](std::string& line) { return static_cast<bool>(std::getline(in, line)); });
    }
    groups_ = std::make_unique<DxfGroupReader>(file_);
    levels_ = std::make_unique<LevelMap>(255);
    blocks_ = std::make_unique<ImpBlocks>();
    stores_.list = new floatgeom::GeomList;
    stores_.drawing = new ImpDrawing;
    stores_.patterns = new PatternRecogniser;
    stores_.levels = levels_.get();
    stores_.blocks = blocks_.get();
    state_->lastCode = groups_->ReadCode();
    std::vector<std::string> selected, unselected;
    ReadLineTypeSelection(selected, unselected);
    state_->SetSelection(std::move(selected), std::move(unselected));
}

ImpDxf::~ImpDxf() = default;

// Handles one keyword with its pairs, or passes over a single pair. Returns 0 to go on and 1 at
// the end or after an error; a format problem that comes with a text is thrown as DxfFormatError
// instead.
int ImpDxf::Read() {
    if (!groups_) return 1;
    const std::string_view value = groups_->ReadValue();
    dispatch_ = 0;
    if (!groups_->AtEnd() && state_->lastCode == 0 && value == "EOF") sawEof_ = true;
    const Keyword* k = (!groups_->AtEnd() && state_->lastCode == 0) ? Classify(value) : nullptr;
    // Texts and dimensions are passed over pair by pair.
    if (k && k->kind == 2 && k->code <= 82) k = nullptr;
    if (k) {
        // Copied because value is only a view, and the handlers below read on before the name is
        // last used.
        const std::string name(value);
        dispatch_ = k->kind;
        groups_->ClearBadNumber();
        const int ends = LastImpError().mathEnds;
        if (k->kind == 1) {
            DxfEntityReader entity(*groups_, *state_, stores_, 3);
            entity.Read(k->code);
        } else {
            // Insert and BlockHead read up to the next code 0 and set lastCode themselves. The
            // other cases end after a value, so the next code is fetched here; without it the next
            // Read would take a code line for a value.
            switch (k->code) {
                case 83: Insert(); break;
                case 84: BlockHead(); break;
                case 85: EndBlock(); state_->lastCode = groups_->ReadCode(); break;
                case 86: Section(); state_->lastCode = groups_->ReadCode(); break;
                case 87: state_->section = 0; state_->lastCode = groups_->ReadCode(); break;
                default: break;
            }
        }
        keyword_ = name.substr(0, 31);
        if (!groups_->BadNumber().empty()) {
            // The entity was left out (a block header keeps 0 for the
            // value); the rest of the drawing is read.
            const std::string what = k->code == 84 ? "that BLOCK reads it as 0" : "that " + name.substr(0, 31) + " is left out";
            ReportImpWarning(groups_->BadNumber() + "; " + what);
            groups_->ClearBadNumber();
        }
        if (LastImpError().mathEnds != ends) {
            // A tripped math guard: the drawing is refused, naming the entity.
            ReportImpWarning("refused: the " + keyword_ + " read up to line " + std::to_string(groups_->Line()) + ": " +
                             DegenerateGeometry(LastImpError().mathCode));
            SetError("Math", LastImpError().mathCode);
            // Without the group reader every later Read returns 1 at its first test.
            groups_.reset();
            return 1;
        }
    } else {
        state_->lastCode = groups_->ReadCode();
        keyword_.clear();
    }
    if (groups_->Failed()) {
        if (!groups_->Problem().empty()) throw DxfFormatError{groups_->Problem().c_str()};
        SetError("Impfile", 3);
        return 1;
    }
    const bool end = file_->Status() == Impfile::kEndOfFile || groups_->AtEnd();
    // A missing 0/EOF is refused only when nothing was read; with some geometry present the
    // drawing ends normally.
    if (end && !sawEof_ && NothingRead()) {
        // Cut short before anything was drawn: no empty part in its place.
        cutShort_ = "the drawing ends without 0/EOF, and nothing in it is drawn";
        throw DxfFormatError{cutShort_.c_str()};
    }
    return end ? 1 : 0;
}

// Counts the geometry list and the patterns, not the annotation in stores_.drawing.
bool ImpDxf::NothingRead() const {
    return (!stores_.list || stores_.list->GetCount() == 0) && (!stores_.patterns || stores_.patterns->Count() == 0);
}

int ImpDxf::ItemName(char* buffer) {
    std::memcpy(buffer, keyword_.c_str(), keyword_.size() + 1);
    return static_cast<int>(keyword_.size());
}

// Looks for the name under code 2, skipping other pairs. With a name other than ENTITIES or
// BLOCKS, or none before the end, section stays 0.
void ImpDxf::Section() {
    std::string name;
    for (;;) {
        const int code = groups_->ReadCode();
        if (groups_->AtEnd() || groups_->Failed()) break;
        if (code == 2) {
            name = std::string(groups_->ReadValue());
            break;
        }
        groups_->SkipValue();
    }
    state_->section = 0;
    // Only the beginning is compared, so a name followed by blanks still matches.
    if (PrefixNoCase(name, "ENTITIES")) state_->section = DxfReadState::kEntities;
    else if (PrefixNoCase(name, "BLOCKS")) state_->section = DxfReadState::kBlocks;
}

void ImpDxf::BlockHead() {
    DxfReadState& s = *state_;
    // EndBlock copies s.basePoint into a *D block, so a value left from an earlier block must not
    // remain.
    s.basePoint[0] = kBaseMarker[0], s.basePoint[1] = kBaseMarker[1], s.basePoint[2] = kBaseMarker[2];
    auto block = std::make_unique<DxfBlockRecord>();
    block->layer = s.defaultLayer;
    for (int code = groups_->ReadCode(); code != 0; code = groups_->ReadCode()) {
        switch (code) {
            case 2: block->name = std::string(groups_->ReadValue()); break;
            case 8: block->layer = s.layers.LayerIndex(std::string(groups_->ReadValue()).c_str()); break;
            case 10: block->bx = groups_->ReadReal(); break;
            case 20: block->by = groups_->ReadReal(); break;
            case 30: block->bz = groups_->ReadReal(); break;
            case 70: block->flags = groups_->ReadInteger(); break;
            default: groups_->SkipValue();
        }
    }
    // The header's layer becomes the default for what follows; a later INSERT without code 8
    // starts from it.
    s.defaultLayer = block->layer;
    levels_->IndexOf(block->layer);
    s.block = std::move(block);
    s.lastCode = 0;
}

void ImpDxf::EndBlock() {
    DxfReadState& s = *state_;
    if (!s.block) return;
    if (PrefixNoCase(s.block->name, "*D")) {
        s.block->bx = s.basePoint[0], s.block->by = s.basePoint[1], s.block->bz = s.basePoint[2];
    }
    s.blocks.AddBlock(std::move(s.block));
}

void ImpDxf::Insert() {
    DxfReadState& s = *state_;
    DxfInsertRecord r;
    r.layer = s.defaultLayer;
    for (int code = groups_->ReadCode(); code != 0; code = groups_->ReadCode()) {
        switch (code) {
            case 2: r.name = std::string(groups_->ReadValue()); break;
            case 8: r.layer = s.layers.LayerIndex(std::string(groups_->ReadValue()).c_str()); break;
            case 10: r.x = groups_->ReadReal(); break;
            case 20: r.y = groups_->ReadReal(); break;
            case 30: r.z = groups_->ReadReal(); break;
            case 41: r.sx = groups_->ReadReal(); break;
            case 42: r.sy = groups_->ReadReal(); break;
            case 43: r.sz = groups_->ReadReal(); break;
            case 44: r.columnSpacing = groups_->ReadReal(); break;
            case 45: r.rowSpacing = groups_->ReadReal(); break;
            case 50: r.rotation = groups_->ReadReal() / kDegrees; break;
            case 70: r.columns = groups_->ReadInteger(); break;
            case 71: r.rows = groups_->ReadInteger(); break;
            case 210: r.ex = groups_->ReadReal(); break;
            case 220: r.ey = groups_->ReadReal(); break;
            case 230: r.ez = groups_->ReadReal(); break;
            default: groups_->SkipValue();
        }
    }
    // Set before the early returns below, so that after a left-out insert Read still goes on with
    // the next entity.
    s.lastCode = 0;
    levels_->IndexOf(r.layer);
    // Placed by a number it cannot read right, the insert is left out.
    if (!groups_->BadNumber().empty()) return;
    // Inside the BLOCKS section nothing is placed: the insert is kept with the block that holds
    // it, and one outside a block is dropped.
    if (s.section == DxfReadState::kBlocks) {
        if (s.block) s.blocks.AddNestedInsert(std::move(r), *s.block);
        return;
    }
    // Read reports this failure; going on could throw over a name that was not read whole.
    if (groups_->Failed()) return;
    // A result of 0 means the name is unknown, so a block has to be defined before the insert that
    // places it.
    if (s.blocks.FindBlock(r.name) == 0) throw DxfFormatError();
    s.blocks.ExpandInsert(r, *stores_.list, *stores_.drawing, DxfPlacement(), s.curveTolerance);
}

}  // namespace cadreader
