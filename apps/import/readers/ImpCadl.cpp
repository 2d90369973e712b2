// The CADL reader: work file, keyword table, step loop, state and views,
// arrays and groups.
#include "apps/import/readers/ImpCadl.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "apps/import/readers/ImpBlocks.h"
#include "apps/import/readers/ImpDrawing.h"
#include "apps/import/readers/ImpLayerMap.h"
#include "apps/import/readers/Impfile.h"
#include "lib/importgeom/GeomList.h"
#include "lib/importgeom/ImpError.h"
#include "platform/core/Ascii.h"

namespace imp {

namespace {

struct Keyword {
    const char* text;
    int kind;
    int code;
};
const Keyword kKeywords[] = {
    {"ARC", 1, 102},    {"CIRCLE", 1, 103},  {"LINE", 1, 100},    {"VLINE", 1, 101},   {"SPLINE", 1, 107},
    {"CONIC", 1, 104},  {"POINT", 1, 109},   {"VPOINT", 1, 108},  {"POLYLINE", 1, 105}, {"POLYGON", 1, 106},
    {"GENDIM", 2, 82},  {"NOTE", 2, 71},     {"TEXT", 2, 71},     {"LABEL", 2, 70},    {"LEADER", 2, 72},
    {"WITNESS", 2, 73}, {"VIEW", 2, 81},     {"ARRAY", 2, 80},    {"GROUP", 2, 83},    {"CROSS", 3, 0},
    {"FILE", 3, 0},     {"int TXTINFO", 3, 0},
};

}  // namespace

int ImpCCode(const std::string& text, int& kind) {
    for (const Keyword& k : kKeywords) {
        const std::size_t n = std::strlen(k.text);
        if (text.size() >= n && plat::LowerAscii(text.substr(0, n)) == plat::LowerAscii(k.text)) {
            kind = k.kind;
            return k.code;
        }
    }
    kind = NoStatement;
    return 0;
}

// Arrays.

double ImpCArray::At(long i, long j) const {
    const long k = static_cast<long>(rowLength_) * i + j;
    return k >= 0 && k < static_cast<long>(values_.size()) ? values_[static_cast<std::size_t>(k)] : 0.0;
}

void ImpCAl::Add(const ImpCArray& a) { arrays_.push_back(a); }

std::unique_ptr<ImpCArray> ImpCAl::Find(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (auto it = arrays_.rbegin(); it != arrays_.rend(); ++it)
        if (it->Name() == name) {
            auto copy = std::make_unique<ImpCArray>(name, 1);
            for (double v : it->Values()) copy->Append(v);
            return copy;
        }
    return nullptr;
}

// Groups.

void ImpCGroups::Define(const std::string& name, int group) {
    std::string existing;
    if (Name(group, existing)) return;
    names_.emplace_back(group, name.empty() ? std::string(" ") : name);
}

bool ImpCGroups::Name(int group, std::string& out) const {
    for (const auto& n : names_)
        if (n.first == group) {
            out = n.second;
            return true;
        }
    out.clear();
    return false;
}

void ImpCGroups::Append(int group, int member, GeomList& target, GeomList& source) {
    source.EndChain();
    target.EndChain();
    const int first = target.GetCount() + 1;
    if (source.GetCount() > 0) source.CopyInto(target, 0, nullptr, 1.0);
    target.EndChain();
    ranges_.push_back({group, member, first, target.GetCount() - first + 1, false});
    if (group != 0) hasGroups_ = true;
}

std::unique_ptr<GeomList> ImpCGroups::Resolve(GeomList& list, ImpBlocks* blocks) {
    auto out = std::make_unique<GeomList>();
    if (!hasGroups_) {
        ranges_.clear();
        list.CopyInto(*out, 0, nullptr, 1.0);
        return out;
    }
    // A range's records as they stand, their attributes entered anew: a
    // range is whole chains, so the copy keeps every chain intact.
    auto copyRange = [&](const Range& r) {
        bool vector = false;
        for (int n = r.first; n < r.first + r.count; ++n) {
            const GeomRecord* p = list.RecordAt(n);
            if (p == nullptr) break;
            GeomRecord q = *p;
            if (vector) {
                vector = false;
            } else {
                if (!(q.Attribute() == 0 && q.S() == 2)) q.SetAttribute(out->SetAttributeRecord(list.Attribute(q.Attribute())));
                vector = q.T() == 0 && q.S() < 2;
            }
            out->Seek(out->GetCount() + 1);
            out->StoreRaw(q);
        }
    };
    // Pairs in the order of their first range, each with its ranges in order.
    std::vector<std::pair<std::pair<int, int>, std::vector<std::size_t>>> pairs;
    std::map<std::pair<int, int>, std::size_t> where;
    for (std::size_t i = 0; i < ranges_.size(); ++i) {
        if (ranges_[i].group == 0) continue;
        const auto key = std::make_pair(ranges_[i].group, ranges_[i].member);
        const auto it = where.find(key);
        if (it == where.end()) {
            where.emplace(key, pairs.size());
            pairs.push_back({key, {i}});
        } else {
            pairs[it->second].second.push_back(i);
        }
    }
    for (const auto& [key, indices] : pairs) {
        const int start = out->GetCount() + 1;
        int total = 0;
        // The "taken" mark is a flag of its own: a group number of -1 is an
        // ordinary group.
        for (std::size_t i : indices) {
            total += ranges_[i].count;
            copyRange(ranges_[i]);
            ranges_[i].taken = true;
        }
        std::string name;
        if (total != 0 && blocks && Name(key.first, name))
            blocks->Append(
                ImpBlock(name + ":" + std::to_string(key.second), out.get(), start, out->GetCount() - start + 1, 1));
    }
    for (const Range& r : ranges_)
        if (!r.taken && r.count != 0) copyRange(r);
    return out;
}

// State.

ImpCState::ImpCState(int l, int f, int w, int v) : layer(l), lineFont(f), weight(w), view(v), viewTable_(kViews, 0) {}

ImpCState::~ImpCState() = default;

GeomList& ImpCState::Scratch() {
    if (!scratch_) scratch_ = std::make_unique<GeomList>();
    scratch_->Rewind();
    scratch_->DeleteChain(0);
    return *scratch_;
}

int ImpCState::ViewTransform(int n, Transform3d& out) const {
    out.Set(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0);
    if (n <= 0 || n >= kViews || viewTable_[static_cast<std::size_t>(n)] == 0) return 0;
    const ImpIMatrix& m = views_[static_cast<std::size_t>(viewTable_[static_cast<std::size_t>(n)] - 1)];
    out.Set(m.r[0], m.r[1], m.r[2], m.r[3], m.r[4], m.r[5], m.r[6], m.r[7], m.r[8], 0, 0, 0, 0);
    return 1;
}

void ImpCState::AddView(const ImpIMatrix& record) {
    // View numbers outside the table are not stored.
    if (record.sequence < 0 || record.sequence >= kViews) return;
    views_.push_back(record);
    viewTable_[static_cast<std::size_t>(record.sequence)] = static_cast<int>(views_.size());
}

// Fields of the work file.

bool ImpCFields::NextLine() {
    if (started_) ++line_;
    started_ = true;
    pos_ = 0;
    fresh_ = true;
    return line_ < lines_.size();
}

bool ImpCFields::Start() {
    // Past the delimiter of the field before; a field never starts at a line
    // end: the line break runs it on to the next line.
    if (!fresh_ && pos_ < lines_[line_].size() && lines_[line_][pos_] == ',') ++pos_;
    fresh_ = false;
    while (pos_ >= lines_[line_].size())
        if (!Advance()) return false;
    return true;
}

bool ImpCFields::Advance() {
    ++line_;
    pos_ = 0;
    return line_ < lines_.size();
}

std::string ImpCFields::Word() {
    if (AtEnd()) return {};
    const std::string& l = lines_[line_];
    if (!fresh_ && pos_ < l.size() && l[pos_] == ',') ++pos_;
    while (pos_ < l.size() && (l[pos_] == ' ' || l[pos_] == '\t')) ++pos_;
    const std::size_t a = pos_;
    while (pos_ < l.size() && l[pos_] != ' ' && l[pos_] != '\t' && l[pos_] != '[' && l[pos_] != ',') ++pos_;
    fresh_ = false;
    return l.substr(a, pos_ - a);
}

std::string ImpCFields::Field() {
    empty_ = true;
    if (AtEnd() || !Start()) return {};
    const std::string& l = lines_[line_];
    while (pos_ < l.size() && (l[pos_] == ' ' || l[pos_] == '\t')) ++pos_;
    const std::size_t a = pos_;
    while (pos_ < l.size() && l[pos_] != ',') ++pos_;
    std::size_t b = pos_;
    while (b > a && (l[b - 1] == ' ' || l[b - 1] == '\t' || l[b - 1] == '\r')) --b;
    empty_ = b == a;
    return l.substr(a, b - a);
}

long ImpCFields::Int() {
    const std::string s = Field();
    if (empty_) return 0;
    const char* b = s.c_str();
    if (*b == '+') ++b;
    long long v = 0;
    const auto r = std::from_chars(b, s.c_str() + s.size(), v);
    if (r.ec != std::errc() || v > 2147483647LL || v < -2147483648LL) return 0;
    return static_cast<long>(v);
}

double ImpCFields::Real() {
    std::string s = Field();
    if (empty_) return 0.0;
    for (char& c : s)
        if (c == 'D' || c == 'd') c = 'E';
    const char* b = s.c_str();
    if (*b == '+') ++b;
    double v = 0.0;
    const auto r = std::from_chars(b, s.c_str() + s.size(), v, std::chars_format::general);
    return (r.ec == std::errc() && std::isfinite(v)) ? v : 0.0;
}

bool ImpCFields::Quoted(std::string& out) {
    out.clear();
    empty_ = true;
    if (AtEnd() || !Start()) return false;
    const std::string* l = &lines_[line_];
    while (pos_ < l->size() && ((*l)[pos_] == ' ' || (*l)[pos_] == '\t')) ++pos_;
    if (pos_ >= l->size() || (*l)[pos_] == ',') return false;
    const char quote = (*l)[pos_];
    if (quote != '"' && quote != '`') {
        failed_ = true;
        return false;
    }
    ++pos_;
    for (;;) {
        const std::size_t close = l->find(quote, pos_);
        if (close != std::string::npos) {
            out += l->substr(pos_, close - pos_);
            pos_ = close + 1;
            break;
        }
        out += l->substr(pos_);
        if (out.size() > 65536 || !Advance()) {
            // A text still open at the end of the file.
            failed_ = true;
            return false;
        }
        out.push_back('\n');
        l = &lines_[line_];
    }
    // Whatever stands between the closing quote and the next comma is passed over.
    while (pos_ < l->size() && (*l)[pos_] != ',') ++pos_;
    empty_ = out.empty();
    return !out.empty();
}

bool ImpCFields::Brackets(long& a, long& b) {
    a = 1;
    b = 0;
    if (AtEnd()) return false;
    const std::string& l = lines_[line_];
    auto number = [&](long& v) {
        if (pos_ >= l.size() || l[pos_] != '[') return false;
        const std::size_t close = l.find(']', pos_);
        if (close == std::string::npos) return false;
        const std::string s = l.substr(pos_ + 1, close - pos_ - 1);
        long long x = 0;
        std::from_chars(s.data(), s.data() + s.size(), x);
        v = static_cast<long>(std::clamp<long long>(x, -2147483647LL, 2147483647LL));
        pos_ = close + 1;
        return true;
    };
    long first = 0;
    if (!number(first)) {
        failed_ = true;
        return false;
    }
    long second = 0;
    if (number(second)) {
        a = first;
        b = second;
    } else {
        b = first;
    }
    const std::size_t brace = l.find('{', pos_);
    pos_ = brace == std::string::npos ? l.size() : brace + 1;
    fresh_ = brace != std::string::npos;
    return true;
}

// Statements.

ImpCStatement::ImpCStatement(ImpCFields& f, ImpCState& state, ImpResult& result)
    : f_(f), state_(state), result_(result), layer_(state.layer), view_(state.view), lineFont_(state.lineFont),
      weight_(state.weight) {
    state_.ViewTransform(view_, transform_);
}

ImpCStatement::~ImpCStatement() {
    state_.layer = layer_;
    state_.view = view_;
    state_.lineFont = lineFont_;
    state_.weight = weight_;
}

void ImpCStatement::ReadView() {
    const long v = f_.Int();
    if (!f_.Empty() && v != 0) view_ = static_cast<int>(v);
    state_.ViewTransform(view_, transform_);
}

int ImpCStatement::ReadAttributes() {
    f_.Skip();
    const long layer = f_.Int();
    if (!f_.Empty() && layer != 0) layer_ = static_cast<int>(layer);
    if (result_.layers) result_.layers->Number(static_cast<std::uint32_t>(layer_));
    const long font = f_.Int();
    if (!f_.Empty() && font != 0) lineFont_ = static_cast<int>(font);
    group_ = static_cast<int>(f_.Int());
    member_ = static_cast<int>(f_.Int());
    f_.Skip();
    f_.Int();
    weight_ = 0;
    switch (lineFont_) {
        case 2: return 2;
        case 3: return 4;
        case 4: return 3;
        default: return 1;
    }
}

}  // namespace imp
