/*
 * Keeps the tables that later statements look up and, at the end, reorders the stored geometry by
 * group. AddEntity copies a statement's records to the output and notes their range; Regroup
 * replays those ranges into a temporary list and copies the result back. Both lean on CopyRecords,
 * which renumbers attributes for the receiving list. Regroup has to run after the last AddEntity,
 * while the noted positions still match the output.
 */
#include "exchange/cadreader/readers/CadlState.h"

#include "exchange/cadreader/readers/ImpBlocks.h"

namespace cadreader {

using floatgeom::GeomList;
using floatgeom::GeomRecord;

CadlState::CadlState() : viewIndex_(kViews, 0) {}

void CadlState::LoadView(int number, floatgeom::Transform3d& t) const {
    t = floatgeom::Transform3d();
    if (number <= 0 || number >= kViews) return;
    const int at = viewIndex_[static_cast<std::size_t>(number)];
    if (at == 0) return;
    const float* r = views_[static_cast<std::size_t>(at - 1)].rows;
    t.Set(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], 0, 0, 0, 0);
}

void CadlState::StoreView(int number, const float rows[9]) {
    if (number < 0 || number >= kViews) return;
    View v{number, {}};
    for (int i = 0; i < 9; ++i) v.rows[i] = rows[i];
    views_.push_back(v);
    // A view defined again is appended and the index moves to the newer copy: if view 7 is stored
    // first and again third, its entry goes from 1 to 3.
    viewIndex_[static_cast<std::size_t>(number)] = static_cast<int>(views_.size());
}

const std::vector<float>* CadlState::FindArray(const std::string& name) const {
    // Callers must not keep the pointer past the next StoreArray, which may move the arrays in
    // memory.
    for (auto it = arrays_.rbegin(); it != arrays_.rend(); ++it)
        if (it->name == name) return &it->values;
    return nullptr;
}

void CadlState::StoreArray(const std::string& name, std::vector<float> values) {
    arrays_.push_back({name, std::move(values)});
}

void CadlState::DefineGroup(const std::string& name, int group) {
    for (const auto& n : names_)
        if (n.first == group) return;
    // With the blank in place, an empty result from GroupName can only mean that the group is
    // unnamed.
    names_.emplace_back(group, name.empty() ? std::string(" ") : name);
}

std::string CadlState::GroupName(int group) const {
    for (const auto& n : names_)
        if (n.first == group) return n.second;
    return {};
}

void CopyRecords(GeomList& source, int first, int count, GeomList& target) {
    target.EndChain();
    target.Seek(target.GetCount() + 1);
    bool axis = false;
    for (int n = first; n < first + count; ++n) {
        const GeomRecord* p = source.RecordAt(n);
        if (!p) break;
        GeomRecord q = *p;
        // The record after one with Tbit 0 and S below 2 belongs to it and is copied as it is,
        // without an attribute lookup.
        if (axis) {
            axis = false;
            target.AddVRecord(q);
            continue;
        }
        if (!(q.Attribute() == 0 && q.S() == 2)) {
            // Attribute numbers count within one list, so the values are looked up in the source
            // and entered in the target, which returns its own number.
            source.SetAttributeIndex(q.Attribute());
            const auto& a = source.CurrentAttributes();
            q.SetAttribute(target.SetAttributes(a.width, a.style, a.layer));
        }
        axis = q.Tbit() == 0 && q.S() < 2;
        target.AddRecord(q);
    }
}

void CadlState::AddEntity(int group, int sub, GeomList& output, GeomList& elements) {
    elements.EndChain();
    const int first = output.GetCount() + 1;
    CopyRecords(elements, 1, elements.GetCount(), output);
    members_.push_back({group, sub, first, output.GetCount() - first + 1, false});
    if (group != 0) grouped_ = true;
}

void CadlState::Regroup(GeomList& output, ImpBlocks* blocks) {
    if (!grouped_) return;
    GeomList rebuilt;
    struct Named {
        std::string name;
        int first, count;
    };
    std::vector<Named> named;
    // A moved record is marked apart from its group number, so that any
    // group number (-1 too) is an ordinary one.
    for (;;) {
        bool any = false;
        int g = 0, s = 0;
        const int start = rebuilt.GetCount() + 1;
        // The first unmoved grouped member picks the block and the pass collects its companions:
        // (5,1), (0,0), (5,2), (5,1) gives members 1 and 4, then 3, and last the ungrouped 2.
        for (Member& m : members_) {
            if (m.group == 0 || m.moved) continue;
            if (!any) g = m.group, s = m.sub, any = true;
            if (m.group != g || m.sub != s) continue;
            CopyRecords(output, m.first, m.count, rebuilt);
            m.moved = true;
        }
        if (!any) break;
        const int copied = rebuilt.GetCount() - start + 1;
        const std::string name = GroupName(g);
        if (copied > 0 && !name.empty()) named.push_back({name + ":" + std::to_string(s), start, copied});
    }
    for (Member& m : members_)
        if (!m.moved) CopyRecords(output, m.first, m.count, rebuilt);
    output.Clear();
    // Copied from record 1 into an emptied list, the records keep their positions, so the starts
    // noted in named hold for the output too.
    CopyRecords(rebuilt, 1, rebuilt.GetCount(), output);
    members_.clear();
    if (blocks)
        for (const Named& n : named) {
            ImpBlockRecord r(n.name.c_str(), &output, n.first, n.count, 1);
            blocks->Append(r);
        }
}

}  // namespace cadreader
