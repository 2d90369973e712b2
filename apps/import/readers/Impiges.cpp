// The IGES reader: the Global and Directory sections, the entity names and
// the read steps through the walker.
#include "apps/import/readers/Impiges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpIConv.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/Impfile.h"
#include "apps/import/readers/UnitConv.h"
#include "apps/import/readers/detail/IgesText.h"
#include "lib/igesformat/IgesFormat.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"

namespace imp {

// Loads an IGES file in the constructor, which takes scale, units and line widths from the Global
// section, sorts the Directory entries into lists by kind and builds the walker from both. Each
// Read call then makes one walker step; the call that finds no more steps copies the result, sets
// its units and reports a cut or empty drawing. A failure leaves a status text and sets finished_,
// so later Read calls return 1 at once. The Take methods hand the walker's stores to the caller.
double ImpIGlobal::LineWidth(int weight) const {
    const double w = weight * (maxWidth / gradations);
    // The limit is tested in inches, but the width returned stays in file units. With millimetres,
    // maxWidth 1.0 and 8 gradations, weight 2 gives 0.25 mm, about 0.0098 inch, and is kept;
    // weight 16 gives 2 mm, about 0.079 inch, and returns 0.
    const double inches = unit == 0 ? w : UnitConv(unit, 0).Apply(w);
    return (inches > 0.0 && inches <= 0.0625) ? w : 0.0;
}

int ImpIDirEntry::SetSubordinate(int value) {
    if (value < 0 || value > 3) return 0;
    subordinate = static_cast<std::uint8_t>(value);
    return 1;
}

ImpIDir::ImpIDir(int includeDimensions, int includeText)
    : levels_(std::make_unique<ImpLayerMap>(30)), includeDimensions_(includeDimensions), includeText_(includeText) {
    present_[kIgesAnnotation] = includeDimensions || includeText;
}

std::vector<ImpIDirEntry>* ImpIDir::List(int kind) {
    if (kind < 0 || kind > 5 || !present_[kind]) return nullptr;
    return &lists_[kind];
}

// Afterwards List returns null for each kind, while the level map and the counts stay, so Layers
// and ReportNothingDrawn still work.
void ImpIDir::DeleteLists() {
    for (int k = 0; k < 6; ++k) {
        lists_[k].clear();
        lists_[k].shrink_to_fit();
        present_[k] = false;
    }
}

namespace {

long Columns(const std::string& line, int first, int last) { return igesformat::FixedField(line, first, last); }

int Classify(int type) { return igesformat::KindOfType(type); }

}  // namespace

bool ImpIDir::Read(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        const std::string& l1 = lines[i];
        ImpIDirEntry e;
        e.sequence = static_cast<std::int32_t>(Columns(l1, 74, 80));
        if (static_cast<std::uint32_t>(e.sequence) > static_cast<std::uint32_t>(highest_)) highest_ = e.sequence;
        if (i + 1 >= lines.size()) return false;  // the entry's second line is missing
        const std::string& l2 = lines[i + 1];
        const int type = static_cast<int>(Columns(l1, 1, 8));
        int kind = Classify(type);
        const bool blanked = Columns(l1, 65, 66) != 0;
        const long subordinate = Columns(l1, 67, 68);
        // A blanked entity is dropped only when it stands alone: status 01000000 is ignored, but
        // 01010000 has subordinate 1 and is kept, because another entity may refer to it.
        if ((kind == kIgesGeometry || kind == kIgesAnnotation) && blanked && subordinate == 0) kind = kIgesIgnored;
        if (kind == kIgesIgnored) {
            if (!blanked) ++notRead_[type];
            continue;
        }
        if (kind == kIgesGeometry && subordinate != 0) ++dependent_;
        e.type = type;
        e.kind = kind;
        e.parameterPointer = static_cast<std::int32_t>(Columns(l1, 9, 16));
        const long font = Columns(l1, 25, 32);
        // Fonts 2 to 5 are kept; 0, larger numbers and negative ones, which in IGES point to a
        // font definition, fall back to 1.
        e.lineFont = (font >= 2 && font <= 5) ? static_cast<int>(font) : 1;
        const long level = Columns(l1, 33, 40);
        e.level = level == 0 ? 1 : static_cast<int>(level);
        if (kind == kIgesGeometry || kind == kIgesAnnotation) levels_->Number(static_cast<std::uint32_t>(e.level));
        e.view = static_cast<std::int32_t>(Columns(l1, 41, 48));
        e.matrixPointer = static_cast<std::int32_t>(Columns(l1, 49, 56));
        e.subordinate = static_cast<std::uint8_t>(subordinate);
        e.lineWeight = static_cast<int>(Columns(l2, 9, 16));
        e.parameterLines = static_cast<std::int32_t>(Columns(l2, 25, 32));
        e.fullForm = static_cast<int>(Columns(l2, 33, 40));
        // The byte keeps only the low eight bits, so form 5001 becomes 137; the tests below
        // therefore use fullForm.
        e.form = static_cast<std::uint8_t>(e.fullForm);
        // These forms of type 106 are centre lines and witness lines, so they move to the
        // annotation list and are dropped when dimensions are not wanted.
        if (kind == kIgesGeometry && type == 106 && (e.fullForm == 20 || e.fullForm == 21 || e.fullForm == 40)) {
            e.kind = kIgesAnnotation;
            if (present_[kIgesAnnotation] && includeDimensions_) lists_[kIgesAnnotation].push_back(e);
        } else if (kind == kIgesAnnotation) {
            if (present_[kIgesAnnotation] && ((includeDimensions_ && type != 212) || (includeText_ && type == 212)))
                lists_[kIgesAnnotation].push_back(e);
        } else {
            lists_[kind].push_back(e);
        }
    }
    return true;
}

std::string IgesEntityTypeName(const ImpIDirEntry& e) { return igesformat::EntityName(e.type); }

Impiges::Impiges(Impfile* input, int includeDimensions, int includeText)
    : Imptask(input, includeDimensions, includeText) {
    lines_ = std::make_unique<detail::IgesLines>();
    if (!input_ || !lines_->Load(*input_)) {
        SetStatus(ImpError("Impfile", 1).Text());
        finished_ = true;
        return;
    }
    if (!ReadGlobal(lines_->Section('G'))) {
        SetStatus(ImpError("Impfile", 2).Text());
        finished_ = true;
        return;
    }
    directory_ = std::make_unique<ImpIDir>(includeDimensions, includeText);
    if (!directory_->Read(lines_->Section('D'))) {
        directory_.reset();
        SetStatus(ImpError("Impfile", 2).Text());
        finished_ = true;
        return;
    }
    // Built last, since it works from the Global values and the directory. After an early return
    // walker_ stays null, and Read and the Take methods answer without it.
    walker_ = std::make_unique<ImpIConv>(global_, *directory_, lines_->Section('P'), input_->Path());
    result_ = walker_->Result();
}

Impiges::~Impiges() = default;

bool Impiges::ReadGlobal(const std::vector<std::string>& lines) {
    if (lines.empty()) return false;
    std::string text;
    // Columns 73 to 80 hold the section letter and sequence number; without them the lines join
    // into one text, and a parameter may run across a line end.
    for (const std::string& l : lines) text += l.substr(0, 72);
    const igesformat::Delimiters d = igesformat::GlobalDelimiters(text);
    if (!d.ok) return false;
    const char field = d.field, record = d.record;
    const std::size_t next = d.next;
    global_.fieldDelimiter = field;
    global_.recordDelimiter = record;
    detail::IgesFields f;
    // The record delimiter may be missing from a sloppy Global section; the
    // parameters that are there still count.
    if (!f.Split(text + record, next, field, record)) return false;
    f.Skip(4 + 5 + 1);  // parameters 3-12
    global_.scale = f.Real(1.0);
    if (global_.scale == 0.0) global_.scale = 1.0;
    // Parameter 14 is the unit flag and 15 the unit name. Both branches must use up parameter 15,
    // or the gradations and maximum width would be read one field early.
    const long flag = f.Int(1);
    // Maps the flag to a UnitConv index: flag 10 gives 8, centimetres. The -1 for flag 3 is never
    // used, since that flag takes the name branch.
    static const int units[] = {0, 0, 1, -1, 2, 3, 4, 5, 6, 7, 8, 9};  // flag 1..11
    if (flag == 3) {
        const std::string name = f.String();
        // Names match by prefix and the first hit wins, so MIL must come before MI and both before
        // M; otherwise MIL would be read as metres. An unmatched name leaves inches.
        static const struct {
            const char* text;
            int unit;
        } names[] = {{"IN", 0}, {"MM", 1}, {"FT", 2}, {"MIL", 6}, {"MI", 3}, {"M", 4},
                     {"KM", 5}, {"UM", 7}, {"CM", 8}, {"UIN", 9}};
        global_.unit = 0;
        for (const auto& n : names)
            if (name.compare(0, std::strlen(n.text), n.text) == 0) {
                global_.unit = n.unit;
                break;
            }
    } else {
        f.Skip();
        global_.unit = (flag >= 1 && flag <= 11) ? units[flag] : 0;
    }
    const long grad = f.Int(1);
    // LineWidth divides by the gradations, so 0 becomes 1.
    global_.gradations = grad == 0 ? 1 : static_cast<int>(grad);
    const double mw = f.Real(1.0);
    global_.maxWidth = mw == 0.0 ? 1.0 : mw;
    return true;
}

// Gives up a damaged drawing. The result is fetched again after Clear, so that result_ does not
// keep what was copied from the walker before it.
void Impiges::Refuse() {
    SetStatus(walker_ && !walker_->Refusal().empty() ? walker_->Refusal() : ImpError("Impfile", 2).Text());
    finished_ = true;
    if (walker_) walker_->Clear();
    result_ = walker_ ? walker_->Result() : ImpResult{};
}

int Impiges::Read() {
    if (finished_ || !walker_) return 1;
    if (walker_->Step()) {
        if (walker_->Damaged()) {
            Refuse();
            return 1;
        }
        return 0;
    }
    if (walker_->Damaged()) {
        Refuse();
        return 1;
    }
    result_ = walker_->Result();
    // Set after the copy, which overwrites the units word along with the rest.
    result_.SetUnits(global_.unit);
    walker_->Finish();
    finished_ = true;
    // A file always ends with its Terminate line: without it the file was
    // cut short (the directory or parameter lines after the cut are gone).
    const bool cut = lines_->Section('T').empty();
    // A missing geometry list does not count as empty. Cut and empty is an error, cut alone a
    // warning, and empty alone gets the explanation of ReportNothingDrawn.
    const bool empty = result_.Geometry() && result_.Geometry()->GetCount() == 0;
    if (cut && empty) {
        SetCutShort(input_->Path() + ": the file ends before its Terminate section, and nothing in it is drawn: it is cut short");
        return 1;
    }
    if (cut) ReportWarning("Impiges", input_->Path() + ": the file ends before its Terminate section: it may be cut short; what it holds is read");
    if (empty) ReportNothingDrawn();
    return 1;
}

// Needs directory_, which is set whenever the walker exists. If NotRead holds 12 of type 144, 30
// of type 128 and 5 of type 406, the last are passed over and the text counts 42 entities, type
// 128 first.
void Impiges::ReportNothingDrawn() const {
    // An empty wireframe says why: the drawing's entities are of kinds
    // this reader does not draw (a surface or solid model).
    std::vector<std::pair<long, int>> kinds;
    long total = 0;
    for (const auto& [type, count] : directory_->NotRead()) {
        if (type == 0 || type == 124 || (type >= 400 && type < 500 && type != 402)) continue;  // no shapes
        kinds.emplace_back(count, type);
        total += count;
    }
    std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string what = input_->Path() + ": no curve was drawn";
    if (total > 0) {
        what += ": the drawing holds " + std::to_string(total) + " entities of types this reader does not draw (";
        for (std::size_t i = 0; i < kinds.size() && i < 4; ++i) {
            const std::string name = igesformat::EntityName(kinds[i].second);
            what += (i ? ", " : "") + std::to_string(kinds[i].first) + " of type " + std::to_string(kinds[i].second) +
                    (name.empty() ? "" : " " + name);
        }
        what += kinds.size() > 4 ? ", ...)" : ")";
    }
    if (directory_->Dependent() > 0)
        what += "; " + std::to_string(directory_->Dependent()) +
                " curves depend on such entities (surface boundaries) and are not drawn on their own";
    ReportWarning("Impiges", what);
}

void Impiges::EntityName(std::string& out) const {
    out = walker_ ? IgesEntityTypeName(walker_->Current()) : std::string();
}

bool Impiges::SetBulgeFactor(double factor) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(factor > 0.0) || !std::isfinite(factor) || !walker_) return false;
    walker_->SetBulge(factor);
    return true;
}

double Impiges::BulgeFactor() const { return walker_ ? walker_->Bulge() : 0.05; }

void Impiges::ReleaseDirectory() {
    if (directory_) directory_->DeleteLists();
}

// Clears the raw pointer first, so Result no longer leads to a list that the caller now owns and
// may destroy. TakeDrawing and TakeBlocks work the same way.
std::unique_ptr<GeomList> Impiges::TakeGeometry() {
    result_.SetGeometry(nullptr);
    return walker_ ? walker_->TakeGeometry() : nullptr;
}
std::unique_ptr<ImpDrawing> Impiges::TakeDrawing() {
    result_.SetDrawing(nullptr);
    return walker_ ? walker_->TakeDrawing() : nullptr;
}
std::unique_ptr<ImpBlocks> Impiges::TakeBlocks() {
    result_.SetBlocks(nullptr);
    return walker_ ? walker_->TakeBlocks() : nullptr;
}
const ImpLayerMap* Impiges::Layers() const { return directory_ ? directory_->Levels() : nullptr; }

}  // namespace imp
