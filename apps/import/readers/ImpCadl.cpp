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

int ImpCCode(const std::string& text, int& kind) { return cadlformat::Classify(text, kind); }

// Arrays.

double ImpCArray::At(long i, long j) const {
    // Only the combined index is checked: a j past the row length reads on into the next row.
    const long k = static_cast<long>(rowLength_) * i + j;
    return k >= 0 && k < static_cast<long>(values_.size()) ? values_[static_cast<std::size_t>(k)] : 0.0;
}

void ImpCAl::Add(const ImpCArray& a) { arrays_.push_back(a); }

std::unique_ptr<ImpCArray> ImpCAl::Find(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (auto it = arrays_.rbegin(); it != arrays_.rend(); ++it)
        if (it->Name() == name) {
            // Row length 1 makes At(i, 0) a plain index, which is how the statements read an array
            // whatever its defined row length.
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
    // An empty name is kept as one blank, so the group still counts as named and gives blocks such
    // as " :3".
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
    // Both lists end their chains first, so that the new range starts and ends on a chain
    // boundary. Resolve relies on this when it moves ranges about.
    source.EndChain();
    target.EndChain();
    // Positions count from 1: with 10 records in target and 3 added, first is 11 and the count is
    // 13 - 11 + 1 = 3.
    const int first = target.GetCount() + 1;
    if (source.GetCount() > 0) source.CopyInto(target, 0, nullptr, 1.0);
    target.EndChain();
    ranges_.push_back({group, member, first, target.GetCount() - first + 1, false});
    if (group != 0) hasGroups_ = true;
}

// list must be the one that Append filled, because the ranges are positions in it. The blocks
// receive a plain pointer to the returned list, which therefore has to outlive them.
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
        // Set when the record just copied is followed by a companion record, which is then copied
        // unchanged, without an attribute lookup.
        bool vector = false;
        for (int n = r.first; n < r.first + r.count; ++n) {
            const GeomRecord* p = list.RecordAt(n);
            if (p == nullptr) break;
            GeomRecord q = *p;
            if (vector) {
                vector = false;
            } else {
                // An attribute number is valid only within its own list, so the attribute is
                // looked up in list and entered in out under a new number.
                if (!(q.Attribute() == 0 && q.S() == 2)) q.SetAttribute(out->SetAttributeRecord(list.Attribute(q.Attribute())));
                vector = q.T() == 0 && q.S() < 2;
            }
            out->Seek(out->GetCount() + 1);
            out->StoreRaw(q);
        }
    };
    // Pairs in the order of their first range, each with its ranges in order.
    std::vector<std::pair<std::pair<int, int>, std::vector<std::size_t>>> pairs;
    // The map only finds a pair quickly. It would order pairs by number, so the vector keeps the
    // order of first appearance.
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
        // Group 4 named BOLT with member 2 becomes the block "BOLT:2". A pair without records or
        // without a name is still copied but makes no block.
        if (total != 0 && blocks && Name(key.first, name))
            blocks->Append(
                ImpBlock(name + ":" + std::to_string(key.second), out.get(), start, out->GetCount() - start + 1, 1));
    }
    // What is left are the ranges of group 0, in statement order.
    for (const Range& r : ranges_)
        if (!r.taken && r.count != 0) copyRange(r);
    return out;
}

// State.

ImpCState::ImpCState(int l, int f, int w, int v) : layer(l), lineFont(f), weight(w), view(v), viewTable_(kViews, 0) {}

ImpCState::~ImpCState() = default;

// Each call empties the one shared list, so elements must be handed on before the next call, and
// an earlier reference sees the emptied list.
GeomList& ImpCState::Scratch() {
    if (!scratch_) scratch_ = std::make_unique<GeomList>();
    scratch_->Rewind();
    scratch_->DeleteChain(0);
    return *scratch_;
}

int ImpCState::ViewTransform(int n, Transform3d& out) const {
    // The identity is set first, so out is usable even when 0 is returned.
    out.Set(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0);
    if (n <= 0 || n >= kViews || viewTable_[static_cast<std::size_t>(n)] == 0) return 0;
    // The table holds positions counted from 1, with 0 for no record, hence the - 1.
    const ImpIMatrix& m = views_[static_cast<std::size_t>(viewTable_[static_cast<std::size_t>(n)] - 1)];
    out.Set(m.r[0], m.r[1], m.r[2], m.r[3], m.r[4], m.r[5], m.r[6], m.r[7], m.r[8], 0, 0, 0, 0);
    return 1;
}

void ImpCState::AddView(const ImpIMatrix& record) {
    // View numbers outside the table are not stored.
    if (record.sequence < 0 || record.sequence >= kViews) return;
    views_.push_back(record);
    // A view number given again points to the newer record; the older one stays in views_ unused.
    viewTable_[static_cast<std::size_t>(record.sequence)] = static_cast<int>(views_.size());
}

// Fields of the work file.

// Statements.

ImpCStatement::ImpCStatement(ImpCFields& f, ImpCState& state, ImpResult& result)
    : f_(f), state_(state), result_(result), layer_(state.layer), view_(state.view), lineFont_(state.lineFont),
      weight_(state.weight) {
    // A statement starts from the modal values left by the one before it.
    state_.ViewTransform(view_, transform_);
}

ImpCStatement::~ImpCStatement() {
    // Written back on destruction, so the modal values carry on even when a conversion returns
    // early.
    state_.layer = layer_;
    state_.view = view_;
    state_.lineFont = lineFont_;
    state_.weight = weight_;
}

void ImpCStatement::ReadView() {
    const long v = f_.Int();
    // An empty or zero field keeps the modal view.
    if (!f_.Empty() && v != 0) view_ = static_cast<int>(v);
    state_.ViewTransform(view_, transform_);
}

int ImpCStatement::ReadAttributes() {
    f_.Skip();
    const long layer = f_.Int();
    if (!f_.Empty() && layer != 0) layer_ = static_cast<int>(layer);
    // The layer is registered even when the field was empty, so a layer kept from an earlier
    // statement is known as well.
    if (result_.layers) result_.layers->Number(static_cast<std::uint32_t>(layer_));
    const long font = f_.Int();
    if (!f_.Empty() && font != 0) lineFont_ = static_cast<int>(font);
    group_ = static_cast<int>(f_.Int());
    member_ = static_cast<int>(f_.Int());
    f_.Skip();
    f_.Int();
    weight_ = 0;
    // Fonts 3 and 4 change places in the returned style, while lineFont_ keeps the number as read.
    switch (lineFont_) {
        case 2: return 2;
        case 3: return 4;
        case 4: return 3;
        default: return 1;
    }
}

}  // namespace imp
