/*
 * Decodes the fixed-column directory lines and the free-format parameter records of an IGES file
 * and resolves the pointers between entries. IgesDirectory sorts line pairs into one list per
 * kind; IgesIndex then maps sequence numbers to list positions, so the lists must keep their order
 * once the index is built. IgesParams opens one record at a time and hands out its fields in
 * order, with a status for the last read. The index also counts the work spent and marks the
 * entries being converted, which bounds nesting and stops cycles.
 */
#include "exchange/cadreader/readers/IgesIndex.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "exchange/cadreader/readers/UnitConv.h"
#include "lib/igesformat/IgesFormat.h"

namespace cadreader {

// Scales the weight number to a width in the drawing's units and keeps it only up to 1/16 inch. In
// millimetres, a width of 1 is 0.039 inch and is returned as 1, while 2 is 0.079 inch and gives 0.
float IgesGlobal::LineWidth(int weight) const {
    const float w = (maxWidth / static_cast<float>(gradations)) * static_cast<float>(static_cast<unsigned>(weight));
    const float inches = units == 0 ? w : UnitConv(units, 0).Convert(w);
    return (inches > 0 && inches <= 0.0625f) ? w : 0;
}

int IgesUnitsCode(int flag, const std::string& name) {
    switch (flag) {
        case 2: return 1;
        case 4: return 2;
        case 5: return 3;
        case 6: return 4;
        case 7: return 5;
        case 8: return 6;
        case 9: return 7;
        case 10: return 8;
        case 11: return 9;
        case 3: break;
        default: return 0;
    }
    // Only flag 3 gets here. The first matching prefix wins, so longer names stand before the
    // shorter ones they begin with: MIL before MI, and MM, MIL and MI before M. An unknown name
    // falls back to inches.
    static const struct {
        const char* text;
        int code;
    } names[] = {{"IN", 0}, {"MM", 1}, {"FT", 2}, {"MIL", 6}, {"MI", 3}, {"M", 4},
                 {"KM", 5}, {"UM", 7}, {"CM", 8}, {"UIN", 9}};
    for (const auto& n : names)
        if (name.compare(0, std::strlen(n.text), n.text) == 0) return n.code;
    return 0;
}

namespace {

// A DE field: decimal within -65535..65535, else 0; blank 0.
int Field(const std::string& line, int first0, int last0) {
    // first0 and last0 count from 0 and are both included, while FixedField counts from 1: 73 to
    // 79 means columns 74 to 80.
    bool ok = true;
    const long v = igesformat::FixedField(line, first0 + 1, last0 + 1, &ok);
    if (!ok || v > 65535 || v < -65535) return 0;
    return static_cast<int>(v);
}

}  // namespace

// Blanked geometry or annotation is dropped only if it stands alone; a subordinate one is kept
// because it belongs to another entity. The other kinds are kept whatever their blank status.
int ClassifyIgesEntry(int type, int blankStatus, int subordinate) {
    const int kind = igesformat::KindOfType(type);
    const bool shown = blankStatus == 0 || subordinate != 0;
    if ((kind == kIgesGeometry || kind == kIgesAnnotation) && !shown) return kIgesNotKept;
    return kind;
}

// Leaves kind for the caller to set. Fonts outside 2 to 5, negative pointers among them, become 1,
// and so does level 0, while a negative level is kept as it is.
IgesEntry ReadIgesEntry(const std::string& l1, const std::string& l2, int* blankStatus) {
    IgesEntry e;
    e.type = Field(l1, 0, 7);
    e.parameterPointer = Field(l1, 8, 15);
    const int font = Field(l1, 24, 31);
    e.lineFont = (font >= 2 && font <= 5) ? font : 1;
    e.level = Field(l1, 32, 39);
    if (e.level == 0) e.level = 1;
    e.viewPointer = Field(l1, 40, 47);
    e.matrixPointer = Field(l1, 48, 55);
    if (blankStatus) *blankStatus = Field(l1, 64, 65);
    e.subordinate = static_cast<std::uint8_t>(Field(l1, 66, 67));
    e.sequence = Field(l1, 73, 79);
    e.lineWeight = Field(l2, 8, 15);
    e.parameterLines = Field(l2, 24, 31);
    e.form = static_cast<std::uint8_t>(Field(l2, 32, 39));
    return e;
}

IgesDirectory::IgesDirectory(int dimensions, int notes) : dimensions_(dimensions), notes_(notes) {
    present_[kIgesAnnotation] = dimensions != 0 || notes != 0;
}

// Null means the kind is not taken at all, which the converter tells apart from an empty list.
std::vector<IgesEntry>* IgesDirectory::List(int kind) {
    if (kind < 0 || kind > 5 || !present_[kind]) return nullptr;
    return &lists_[kind];
}

void IgesDirectory::Release() {
    for (auto& l : lists_) {
        l.clear();
        l.shrink_to_fit();
    }
}

void IgesDirectory::Read(const std::vector<std::string>& lines) {
    static const std::string blank(80, ' ');
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        const std::string& l1 = lines[i];
        const std::string& l2 = i + 1 < lines.size() ? lines[i + 1] : blank;
        const int sequence = Field(l1, 73, 79);
        // Done before the entry can be dropped, so the index has a page for dropped entries too.
        if (sequence > highest_) highest_ = sequence;
        const int type = Field(l1, 0, 7);
        const int blankStatus = Field(l1, 64, 65);
        const int subordinate = Field(l1, 66, 67);
        const int kind = ClassifyIgesEntry(type, blankStatus, subordinate);
        if (kind == kIgesNotKept) continue;
        IgesEntry e = ReadIgesEntry(l1, l2, nullptr);
        e.kind = kind;
        if (kind == kIgesGeometry || kind == kIgesAnnotation) levels_.IndexOf(e.level);
        // Centre lines and witness lines have a geometry type number but belong to dimensions, so
        // they go with the annotations and are left out unless dimensions are wanted.
        if (type == 106 && (e.form == 20 || e.form == 21 || e.form == 40)) {
            e.kind = kIgesAnnotation;
            if (present_[kIgesAnnotation] && dimensions_) lists_[kIgesAnnotation].push_back(e);
        } else if (kind == kIgesAnnotation) {
            if (present_[kIgesAnnotation] && ((dimensions_ && type != 212) || (notes_ && type == 212)))
                lists_[kIgesAnnotation].push_back(e);
        } else {
            lists_[kind].push_back(e);
        }
    }
}

void IgesParams::SetSection(const std::vector<std::string>* lines, char field, char record) {
    lines_ = lines;
    field_ = field;
    record_ = record;
    fields_.clear();
    next_ = 0;
}

// pointer is a line number from 1. The previous record's fields are gone after each call, even a
// failed one. A bad pointer only gives kEmpty; a broken record or too many lines also sets
// formatError_, which later calls do not reset.
bool IgesParams::Open(std::int32_t pointer, std::int32_t count, std::int32_t sequence) {
    fields_.clear();
    next_ = 0;
    status_ = kGood;
    if (!lines_ || pointer < 1 || static_cast<std::size_t>(pointer) > lines_->size()) {
        status_ = kEmpty;
        return false;
    }
    const std::size_t first = static_cast<std::size_t>(pointer - 1);
    // Without a line count the record runs to its delimiter.
    std::size_t last = count > 0 ? first + static_cast<std::size_t>(count) : lines_->size();
    if (last > lines_->size()) last = lines_->size();
    std::string text;
    std::vector<igesformat::Field> split;
    igesformat::SplitResult r = igesformat::SplitResult::kUnterminated;
    for (std::size_t i = first; i < last; ++i) {
        const std::string& l = (*lines_)[i];
        // Columns 65 to 72 name the entity a line belongs to; a blank or zero field is let
        // through.
        if (i > first && sequence > 0) {
            bool ok = true;
            const long back = igesformat::FixedField(l, 65, 72, &ok);
            if (ok && back != 0 && back != sequence) break;  // the next entity's lines
        }
        if (++linesRead_ > kLineBudget) {
            formatError_ = true;
            status_ = kFormat;
            return false;
        }
        const std::size_t width = l.size() < 64 ? l.size() : 64;
        text.append(l, 0, width);
        // Without the delimiter in its data columns a line cannot end the record, which saves
        // splitting the whole text again. A delimiter inside a Hollerith string does cause a
        // split, but the result is then not kComplete and the next line is added.
        if (l.find(record_) >= width && i + 1 < last) continue;
        r = igesformat::SplitRecord(text, 0, field_, record_, split);
        if (r == igesformat::SplitResult::kComplete) break;
    }
    // Lines that end before the delimiter: the fields they hold stand.
    if (r == igesformat::SplitResult::kUnterminated && !text.empty())
        r = igesformat::SplitRecord(text, 0, field_, record_, split);
    if (r == igesformat::SplitResult::kHollerith) {
        formatError_ = true;
        status_ = kFormat;
        return false;
    }
    fields_.reserve(split.size());
    for (auto& f : split) fields_.push_back(Value{std::move(f.text), f.hollerith});
    return true;
}

// An empty field is used up and reported as kEmpty, just like a read past the end. The returned
// pointer is good only until the next Open or SetSection.
const std::string* IgesParams::NextField(bool* hollerith) {
    if (next_ >= fields_.size()) {
        status_ = kEmpty;
        return nullptr;
    }
    const Value& v = fields_[next_++];
    if (hollerith) *hollerith = v.hollerith;
    if (v.text.empty()) {
        status_ = kEmpty;
        return nullptr;
    }
    status_ = kGood;
    return &v.text;
}

double IgesParams::Real() {
    bool h = false;
    const std::string* s = NextField(&h);
    if (!s || h) return 0;
    std::string t = *s;
    // strtod knows no D exponent: "1.5D2" becomes "1.5E2", which reads as 150.
    for (char& c : t)
        if (c == 'D' || c == 'd') c = 'E';
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(v)) {
        status_ = kRange;
        return 0;
    }
    // Beyond the float range the value would turn infinite in the geometry.
    if (std::fabs(v) > 1e30) {
        status_ = kRange;
        return 0;
    }
    return v;
}

// strtol stops at the first character that is no digit, so "12.0" reads as 12. Magnitudes above
// 65535 read as 0 with kRange.
int IgesParams::Integer() {
    bool h = false;
    const std::string* s = NextField(&h);
    if (!s || h) return 0;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s->c_str(), &end, 10);
    if (end == s->c_str() || errno == ERANGE || v > 65535 || v < -65535) {
        status_ = kRange;
        return 0;
    }
    return static_cast<int>(v);
}

// When Integer fails it returns 0, which passes the test here, so its status stands.
int IgesParams::SmallInteger() {
    const int v = Integer();
    if (v < 0 || v > 255) {
        status_ = kRange;
        return 0;
    }
    return v;
}

bool IgesParams::Hollerith(std::string& text) {
    text.clear();
    bool h = false;
    const std::string* s = NextField(&h);
    if (!s || !h) return false;
    text = *s;
    return true;
}

// Skipping past the end still leaves kGood; the next read then reports kEmpty.
void IgesParams::Skip(int n) {
    for (int i = 0; i < n && next_ < fields_.size(); ++i) ++next_;
    status_ = kGood;
}

// Positions are stored from 1, as PageOf takes anything lower for no entry. Of two entries with
// one sequence number the one entered last wins. The directory and the matrices are held by
// pointer and have to outlive the index.
void IgesIndex::Build(IgesDirectory& directory, std::vector<IgesMatrix>& matrices) {
    directory_ = &directory;
    matrices_ = &matrices;
    highest_ = directory.Highest();
    pages_.assign(static_cast<std::size_t>(highest_ > 0 ? highest_ : 0) + 1, Page{});
    auto enter = [&](std::int32_t sequence, int kind, std::size_t position) {
        if (sequence < 1 || sequence > highest_) return;
        pages_[static_cast<std::size_t>(sequence)] = Page{static_cast<std::int8_t>(kind), static_cast<std::int32_t>(position)};
    };
    for (int kind : {kIgesGeometry, kIgesAnnotation, kIgesDefinition, kIgesInstance, kIgesAssociativity}) {
        std::vector<IgesEntry>* list = directory.List(kind);
        if (!list) continue;
        for (std::size_t i = 0; i < list->size(); ++i) enter((*list)[i].sequence, kind, i + 1);
    }
    for (std::size_t i = 0; i < matrices.size(); ++i) enter(matrices[i].sequence, kIgesMatrix, i + 1);
    active_.assign(pages_.size(), 0);
    depth_ = 0;
    spent_ = 0;
    refusal_.clear();
}

// The work is charged first, so a refused entry costs too. With A holding B and B holding A, the
// second Enter of A finds the mark and returns false. Leave may follow only a successful Enter, or
// it would clear the outer call's mark.
bool IgesIndex::Enter(std::int32_t sequence) {
    if (!Spend(kEnterCost) || depth_ >= kMaxDepth) return false;
    if (sequence >= 1 && static_cast<std::size_t>(sequence) < active_.size()) {
        if (active_[static_cast<std::size_t>(sequence)]) return false;
        active_[static_cast<std::size_t>(sequence)] = 1;
    }
    ++depth_;
    return true;
}

void IgesIndex::Leave(std::int32_t sequence) {
    if (sequence >= 1 && static_cast<std::size_t>(sequence) < active_.size()) active_[static_cast<std::size_t>(sequence)] = 0;
    if (depth_ > 0) --depth_;
}

// Puts the work past the budget, so that loops asking Exhausted stop.
void IgesIndex::Refuse(std::string why) {
    refusal_ = std::move(why);
    spent_ = budget_ + 1;
}

bool IgesIndex::Spend(long long work) {
    spent_ += work < 0 ? 0 : work;
    return !Exhausted();
}

const IgesIndex::Page* IgesIndex::PageOf(std::int32_t pointer) const {
    if (pointer < 1 || pointer > highest_ || static_cast<std::size_t>(pointer) >= pages_.size()) return nullptr;
    const Page& p = pages_[static_cast<std::size_t>(pointer)];
    if (p.kind == kIgesNotKept || p.position < 1) return nullptr;
    return &p;
}

// Copies the entry out and leaves the argument untouched on failure. Matrices sit in their own
// vector and are read by LoadTransform instead.
int IgesIndex::Find(std::int32_t pointer, IgesEntry& entry) const {
    const Page* p = PageOf(pointer);
    if (!p || p->kind == kIgesMatrix || !directory_) return 0;
    std::vector<IgesEntry>* list = directory_->List(p->kind);
    if (!list || static_cast<std::size_t>(p->position) > list->size()) return 0;
    entry = (*list)[static_cast<std::size_t>(p->position - 1)];
    return 1;
}

// The page is not changed, so the new entry has to keep its kind and sequence number.
int IgesIndex::Update(std::int32_t pointer, const IgesEntry& entry) {
    const Page* p = PageOf(pointer);
    if (!p || p->kind == kIgesMatrix || !directory_) return 0;
    std::vector<IgesEntry>* list = directory_->List(p->kind);
    if (!list || static_cast<std::size_t>(p->position) > list->size()) return 0;
    (*list)[static_cast<std::size_t>(p->position - 1)] = entry;
    return 1;
}

// Starts from the matrix itself and appends each one its matrixPointer leads to. Only a first
// pointer that leads to no matrix returns 0, with chain untouched; a bad link further on ends the
// walk and what was gathered stands.
int IgesIndex::LoadTransform(std::int32_t pointer, floatgeom::Transform3d& chain) const {
    const Page* p = PageOf(pointer);
    if (!p || p->kind != kIgesMatrix || !matrices_ || static_cast<std::size_t>(p->position) > matrices_->size())
        return 0;
    const IgesMatrix* m = &(*matrices_)[static_cast<std::size_t>(p->position - 1)];
    chain = floatgeom::Transform3d();
    const floatgeom::MatrixT& h = m->transform.Matrix();
    chain.Set(h.R11, h.R12, h.R13, h.R21, h.R22, h.R23, h.R31, h.R32, h.R33, h.T1, h.T2, h.T3, m->transform.Form());
    std::unordered_set<std::int32_t> seen{m->sequence};
    while (m->matrixPointer != 0) {
        const Page* q = PageOf(m->matrixPointer);
        if (!q || q->kind != kIgesMatrix || static_cast<std::size_t>(q->position) > matrices_->size()) break;
        const IgesMatrix* n = &(*matrices_)[static_cast<std::size_t>(q->position - 1)];
        // With A pointing to B and B back to A, each is applied once.
        if (!seen.insert(n->sequence).second) break;  // a matrix that points back into its own chain
        floatgeom::Transform3d link;
        const floatgeom::MatrixT& k = n->transform.Matrix();
        link.Set(k.R11, k.R12, k.R13, k.R21, k.R22, k.R23, k.R31, k.R32, k.R33, k.T1, k.T2, k.T3, n->transform.Form());
        // An identity link adds nothing; it still continues the chain.
        chain.AppendCopy(link);
        m = n;
    }
    return 1;
}

}  // namespace cadreader
