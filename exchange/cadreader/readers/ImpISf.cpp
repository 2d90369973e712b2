// Subfigure definitions, subfigure instances and associativities: each is
// converted as a group and recorded as a named block.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/cadreader/readers/ImpBlocks.h"
#include "exchange/cadreader/readers/ImpItem.h"

namespace cadreader {

using floatgeom::GeomList;
using floatgeom::Transform3d;

namespace {

// Reads up to n entity pointers. The count comes from the drawing, so the list grows as values
// arrive and stops when the data end; zero or a negative n gives an empty list.
std::vector<std::int32_t> ReadPointers(IgesParams& reader, int n) {
    std::vector<std::int32_t> out;
    for (int i = 0; i < n && !reader.AtEnd(); ++i) out.push_back(reader.Integer());
    return out;
}

}  // namespace

// Converts the members into the group's list, records the block, then merges the group into the
// enclosing list. The member pointers are all read first, because converting a member opens its
// own parameters on the same reader. The record already names the enclosing list: with 10 elements
// there, p is 11, the place the group's first element takes at the merge.
int ImpISf::Convert() {
    BeginGroup();
    entry_.subordinate = 1;  // converted: the last step leaves it alone
    index_.Update(entry_.sequence, entry_);
    if (!OpenParameters()) return 0;
    reader_.Skip(1);  // DEPTH
    std::string name;
    reader_.Hollerith(name);
    const int n = reader_.Integer();
    const std::vector<std::int32_t> members = ReadPointers(reader_, n);
    const int p = saved_->list->GetCount() + 1;
    int any = 0;
    for (std::int32_t m : members) any |= ConvertEntity(m);
    if (stores_->blocks && List().GetCount() > 0)
        stores_->blocks->Append(ImpBlockRecord(name.c_str(), saved_->list, p, List().GetCount(), 1));
    EndGroup(nullptr, 1, true);
    return any;
}

int ImpIAsI::Convert() {
    const int form = entry_.form;
    if (form != 1 && form != 7 && form != 9 && form != 14 && form != 15 && form != 16) return 0;
    BeginGroup();
    // An early return here leaves the open group to the destructor, which discards it and restores
    // the stores.
    if (!OpenParameters()) return 0;
    if (form == 9 || form == 16) reader_.Skip(1);
    const int n = reader_.Integer();
    if (form == 16) {
        const std::int32_t matrix = reader_.Integer();
        if (matrix != 0 && index_.LoadTransform(matrix, transform_)) List().SetMatrix(&transform_);
    }
    if (form == 9) reader_.Skip(1);
    const std::vector<std::int32_t> members = ReadPointers(reader_, n);
    const int p = saved_->list->GetCount() + 1;
    int any = 0;
    for (std::int32_t m : members) any |= ConvertEntity(m);
    if (stores_->blocks && List().GetCount() > 0) {
        char name[40];
        // The members' own records are already in the table and count too: with four records
        // stored, the name is ASSOCIATIVITY:4.
        std::snprintf(name, sizeof name, "ASSOCIATIVITY:%ld", static_cast<long>(stores_->blocks->Count()));
        stores_->blocks->Append(ImpBlockRecord(name, saved_->list, p, List().GetCount(), 1));
    }
    EndGroup(nullptr, 1, true);
    return any;
}

// Places a definition once (408), as a grid (412) or around a circle (414). The definition is
// converted a single time into the group, and each copy is a further merge of that group. The
// placement values must be read before ConvertEntity, which moves the shared reader to the
// definition's parameters.
int ImpISfi::Convert() {
    BeginGroup();
    List().SetMatrix(nullptr);  // the placement applies at the merge only
    if (!OpenParameters()) return 0;
    const std::int32_t definition = reader_.Integer();
    auto real = [&] { return static_cast<float>(reader_.Real()); };
    switch (entry_.type) {
        case 408:
            x_ = real(), y_ = real(), z_ = real();
            s_ = real();
            // Only an omitted scale becomes 1; the status has to be asked before the next value is
            // read.
            if (reader_.Status() == IgesParams::kEmpty) s_ = 1;
            break;
        case 412:
            s_ = real();
            if (reader_.Status() == IgesParams::kEmpty) s_ = 1;
            x_ = real(), y_ = real(), z_ = real();
            nc_ = reader_.Integer(), nr_ = reader_.Integer();
            dx_ = real(), dy_ = real(), a_ = real();
            break;
        case 414:
            n_ = reader_.Integer();
            x_ = real(), y_ = real(), z_ = real(), r_ = real(), a_ = real(), d_ = real();
            break;
        default: return 0;
    }
    GeomList* saved = saved_->list;
    const int p = saved->GetCount() + 1;
    const int result = ConvertEntity(definition);
    // Without geometry there is nothing to place, but the group is still merged once, unplaced, so
    // annotations found in the definition are handed on.
    if (!result) {
        EndGroup(nullptr, 1, true);
        return 0;
    }
    GeomList* group = &List();
    // The definition's record comes after those of its members, so it is the last one. It is
    // renamed with its number, BOLT as record 7 becoming BOLT:7, and pointed at the enclosing
    // list.
    if (ImpBlocks* blocks = stores_->blocks; blocks && group->GetCount() > 0 && blocks->Count() > 0) {
        const int last = blocks->Count();
        ImpBlockRecord* r = blocks->At(last);
        char name[ImpBlockRecord::kNameLength + 21];
        char head[16] = {};
        std::memcpy(head, r->name, 15);  // the name's first 15 characters
        std::snprintf(name, sizeof name, "%s:%ld", head, static_cast<long>(last));
        *r = ImpBlockRecord(name, saved, p, group->GetCount(), 1);
        for (int n = last - 1; n >= 1; --n) {
            ImpBlockRecord* q = blocks->At(n);
            // Nested records follow to the enclosing list until one of another list is met. With p
            // at 11, a first of 3 becomes 13. EndGroup then finds no record left to move, so in an
            // array they keep describing the first copy.
            if (!q || q->list != group) break;
            q->list = saved;
            q->first += p - 1;
        }
    }
    // The instance's own matrix first, then the copy's placement: the
    // matrix turns the subfigure about its own origin, and the instance's
    // base point then places it (as other readers of the format place it).
    auto place = [&](const Transform3d& copy) {
        if (!HasTransform()) return copy;
        Transform3d chain = transform_;
        chain.AppendCopy(copy);
        return chain;
    };
    switch (entry_.type) {
        case 408: {
            const Transform3d chain = place(Transform3d(1, 0, 0, 0, 1, 0, 0, 0, 1, x_, y_, z_, 0));
            EndGroup(&chain, s_, true);
            break;
        }
        case 412: {
            // Multiplied in 64 bits, so 100000 by 100000 is compared as such and does not overflow
            // an int.
            const long long copies = static_cast<long long>(nc_) * nr_;
            if (nc_ <= 0 || nr_ <= 0) break;
            if (copies > kMaxCopies) {
                // Left out, it would leave the drawing without a word.
                index_.Refuse("array DE " + std::to_string(entry_.sequence) + " of " + std::to_string(nc_) + " x " +
                              std::to_string(nr_) + " places more than " + std::to_string(kMaxCopies) +
                              " copies, the most one array may place");
                break;
            }
            const float c = std::cos(a_), s = std::sin(a_);
            for (int row = 0; row < nr_; ++row)
                for (int col = 0; col < nc_; ++col) {
                    const Transform3d chain = place(Transform3d(c, s, 0, -s, c, 0, 0, 0, 1, x_ + col * dx_, y_ + row * dy_, z_, 0));
                    // Only the final copy passes last as true, since that frees the group the
                    // other copies still need: in a grid of 2 rows and 3 columns it is row 1,
                    // column 2.
                    if (!EndGroup(&chain, s_, row == nr_ - 1 && col == nc_ - 1)) row = nr_;
                    if (index_.Exhausted()) row = nr_;
                }
            break;
        }
        case 414: {
            if (n_ <= 0) break;
            if (n_ > kMaxCopies) {
                index_.Refuse("array DE " + std::to_string(entry_.sequence) + " of " + std::to_string(n_) +
                              " places more than " + std::to_string(kMaxCopies) + " copies, the most one array may place");
                break;
            }
            for (int k = 0; k < n_; ++k) {
                // Angles are in radians. With r_ 10, a_ 0 and d_ a quarter turn, four copies land
                // at 10,0 then 0,10 then -10,0 and 0,-10 from the centre; the copies themselves
                // are not turned.
                const float angle = a_ + static_cast<float>(k) * d_;
                const Transform3d chain =
                    place(Transform3d(1, 0, 0, 0, 1, 0, 0, 0, 1, x_ + r_ * std::cos(angle), y_ + r_ * std::sin(angle), z_, 0));
                // Stops at the first merge that fails or when the index reports exhaustion; the
                // destructor then drops the group.
                if (!EndGroup(&chain, 1, k == n_ - 1) || index_.Exhausted()) break;
            }
            break;
        }
        default: break;
    }
    return result;
}

}  // namespace cadreader
