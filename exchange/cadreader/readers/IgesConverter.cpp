/*
 * Turns the IGES entries of a directory into records of a geometry list, blocks and, where
 * annotations are wanted, a drawing, one top-level entry per Step. The first Step weighs the
 * drawing against a budget; after that, entries go to the converter of their kind. The index holds
 * what these share: the work spent, the entries now open and a refusal. Weighing and converting
 * use the same parameter reader, so opening a record ends the reading of the one before.
 */
#include "exchange/cadreader/readers/IgesConverter.h"

#include "exchange/cadreader/annotation/ImpIDim.h"
#include "exchange/cadreader/readers/ImpError.h"
#include "exchange/cadreader/readers/ImpItem.h"
#include "exchange/floatgeom/Tolerances.h"

#include <algorithm>
#include <string>

namespace cadreader {

// The matrices come first because the index stores their positions in matrices_, which must keep
// its order from then on.
IgesConverter::IgesConverter(const IgesGlobal& global, IgesDirectory& directory, IgesParams& reader)
    : global_(global), directory_(directory), reader_(reader) {
    LoadMatrices();
    index_.Build(directory_, matrices_);
    list_ = new floatgeom::GeomList();
    if (directory_.List(kIgesAnnotation)) drawing_ = NewIgesDrawing();
    blocks_ = std::make_unique<ImpBlocks>();
    stores_.units = global_.units;
    stores_.list = list_;
    stores_.drawing = drawing_;
    stores_.levels = &directory_.Levels();
    stores_.blocks = blocks_.get();
    index_.top = list_;
}

IgesConverter::~IgesConverter() = default;

void IgesConverter::LoadMatrices() {
    std::vector<IgesEntry>* list = directory_.List(kIgesMatrix);
    if (!list) return;
    matrices_.reserve(list->size());
    for (const IgesEntry& e : *list) {
        IgesMatrix m;
        m.sequence = e.sequence;
        m.matrixPointer = e.matrixPointer;
        // A matrix whose record does not open is still added, with its default transform, so that
        // pointers to it resolve and its own matrixPointer is followed.
        if (reader_.Open(e.parameterPointer, e.parameterLines, e.sequence)) {
            reader_.Integer();
            float v[12];
            for (float& x : v) x = static_cast<float>(reader_.Real());
            // R11 R12 R13 T1 R21 R22 R23 T2 R31 R32 R33 T3
            m.transform.Set(v[0], v[1], v[2], v[4], v[5], v[6], v[8], v[9], v[10], v[3], v[7], v[11], e.form);
        }
        matrices_.push_back(std::move(m));
    }
    directory_.DropMatrices();
}

// Adds up the costs depth first without converting anything and remembers them by sequence number.
// An unknown pointer, an entry past the depth limit or a record that does not open weighs nothing.
IgesConverter::Weight IgesConverter::Weigh(std::int32_t pointer, int depth) {
    IgesEntry e;
    if (depth > IgesIndex::kMaxDepth || !index_.Find(pointer, e)) return {};
    const std::size_t at = static_cast<std::size_t>(e.sequence);
    if (weights_.size() <= at) {
        weights_.resize(at + 1);
        weighed_.resize(at + 1, 0);
    }
    if (weighed_[at] == 2) return weights_[at];
    if (weighed_[at] == 1) return {};  // a reference back up the chain is not followed
    const double enter = IgesIndex::kEnterCost, group = IgesIndex::kGroupCost;
    // Past the budget the sums stop growing: how far past does not matter.
    const double cap = 2.0 * static_cast<double>(IgesIndex::Budget());
    Weight w{enter, 0, 0};
    auto pointers = [&](int n) {
        std::vector<std::int32_t> out;
        for (int i = 0; i < n && !reader_.AtEnd(); ++i) out.push_back(reader_.Integer());
        return out;
    };
    // The pointers are all taken before a member is weighed, since weighing a member opens its own
    // record in the same reader.
    std::vector<std::int32_t> members;
    std::string name;
    double copies = 1;
    bool instance = false;
    if (e.kind == kIgesDefinition || e.kind == kIgesAssociativity || e.kind == kIgesInstance) {
        if (!reader_.Open(e.parameterPointer, e.parameterLines, e.sequence)) return {};
        reader_.Integer();  // the type number
    }
    if (e.kind == kIgesDefinition) {
        reader_.Skip(1);  // DEPTH
        reader_.Hollerith(name);
        members = pointers(reader_.Integer());
    } else if (e.kind == kIgesAssociativity) {
        const int form = e.form;
        if (form != 1 && form != 7 && form != 9 && form != 14 && form != 15 && form != 16) return {};
        // Forms 9 and 16 have one field before the member count and one after it; the other forms
        // go straight from the count to the pointers.
        if (form == 9 || form == 16) reader_.Skip(1);
        const int n = reader_.Integer();
        if (form == 16) reader_.Skip(1);
        if (form == 9) reader_.Skip(1);
        members = pointers(n);
    } else if (e.kind == kIgesInstance) {
        instance = true;
        members.push_back(reader_.Integer());
        // Marks the definition so that DrawingWithinBudget does not count it again on its own. The
        // range check comes first because the pointer becomes an index.
        if (const std::int32_t d = members[0]; d >= 1 && d <= index_.Highest()) {
            if (instanced_.size() <= static_cast<std::size_t>(d)) instanced_.resize(static_cast<std::size_t>(d) + 1, 0);
            instanced_[static_cast<std::size_t>(d)] = 1;
        }
        if (e.type == 412) {
            reader_.Skip(4);
            // Doubles, because two counts of up to 65535 multiply to more than an int holds. A 4
            // by 5 array gives 20 copies; a count of zero or below, or a product past kMaxCopies,
            // gives 0.
            const double nc = reader_.Integer(), nr = reader_.Integer();
            copies = nc > 0 && nr > 0 && nc * nr <= ImpISfi::kMaxCopies ? nc * nr : 0;
        } else if (e.type == 414) {
            const double n = reader_.Integer();
            copies = n > 0 && n <= ImpISfi::kMaxCopies ? n : 0;
        }
    } else {
        // Plain geometry or a note: a few records, never multiplied here.
        w.records = e.kind == kIgesAnnotation ? 0 : 2;
        w.work += w.records;
        weights_[at] = w;
        weighed_[at] = 2;
        return w;
    }
    // Set before the members are visited: a definition that reaches itself finds the 1 and adds
    // nothing instead of recursing.
    weighed_[at] = 1;
    w.work += group;
    for (std::int32_t m : members) {
        const Weight inner = Weigh(m, depth + 1);
        w.work = std::min(cap, w.work + inner.work);
        w.records = std::min(cap, w.records + inner.records);
        w.blocks = std::min(cap, w.blocks + inner.blocks);
        if (w.work >= cap) break;
    }
    // For example, a definition of three lines holds 6 records and 20 copies of it leave 120,
    // while the definition's own work is counted once.
    if (instance) {
        // The definition is converted once and its records merged per copy.
        w.records = std::min(cap, w.records * copies);
    } else if (e.kind == kIgesDefinition) {
        w.blocks = std::min(cap, w.blocks + 1);
    }
    // The group's records (and the named blocks among them) move into the
    // list that holds it.
    w.work = std::min(cap, w.work + w.records + w.blocks);
    // Members are finished before their holder, so the first definition past the budget is an
    // innermost one, and later ones do not replace its name. The cap is twice the budget, so the
    // limited sum still shows the excess.
    if (w.work > static_cast<double>(IgesIndex::Budget()) && overBudget_.empty() && e.kind == kIgesDefinition)
        overBudget_ = name.empty() ? "DE " + std::to_string(e.sequence) : name;
    weights_[at] = w;
    weighed_[at] = 2;
    return w;
}

void IgesConverter::RefuseOver(const std::string& entity) {
    const std::string what = overBudget_.empty() ? entity : "subfigure \"" + overBudget_.substr(0, 255) + "\"";
    index_.Refuse(what + " expands to more than " + std::to_string(IgesIndex::Budget()) +
                  " records, the most one drawing may hold (its nested subfigures and arrays counted)");
}

// Adds the weight of the current entry to what the conversion has spent so far. A format error
// present before weighing is kept; one raised by weighing is cleared.
bool IgesConverter::WithinBudget() {
    // Weighing reads records the conversion reads again: a damaged one is
    // the conversion's to find.
    const bool damaged = reader_.FormatError();
    const Weight w = Weigh(current_.sequence, 0);
    if (!damaged) reader_.ClearFormatError();
    if (static_cast<double>(index_.Spent()) + w.work <= static_cast<double>(IgesIndex::Budget())) return true;
    RefuseOver("entity " + std::to_string(current_.sequence) + " (type " + std::to_string(current_.type) + ")");
    return false;
}

// Leaves out subordinate entries as NextEntry does, and does not count annotations. Definitions
// come last, when the instances have filled instanced_.
bool IgesConverter::DrawingWithinBudget() {
    const bool damaged = reader_.FormatError();
    const double budget = static_cast<double>(IgesIndex::Budget());
    double total = 0, heaviest = -1;
    const IgesEntry* worst = nullptr;
    // Instances first: the definitions they convert are not converted again
    // on their own. Every entry is weighed (once), so that the refusal
    // names the heaviest.
    for (int kind : {kIgesGeometry, kIgesInstance, kIgesAssociativity, kIgesDefinition}) {
        std::vector<IgesEntry>* list = directory_.List(kind);
        if (!list) continue;
        for (const IgesEntry& e : *list) {
            if (e.subordinate != 0) continue;
            const std::size_t at = static_cast<std::size_t>(e.sequence);
            if (kind == kIgesDefinition && at < instanced_.size() && instanced_[at]) continue;
            const double work = Weigh(e.sequence, 0).work;
            total += work;
            if (work > heaviest) heaviest = work, worst = &e;
        }
    }
    if (!damaged) reader_.ClearFormatError();
    if (total <= budget) return true;
    RefuseOver(worst ? "entity " + std::to_string(worst->sequence) + " (type " + std::to_string(worst->type) + ")" : "the drawing");
    return false;
}

// position_ counts from 1 and is left on the entry found; Step moves it on, so a second call
// without that returns the same entry.
bool IgesConverter::NextEntry(std::vector<IgesEntry>* list) {
    if (!list) return false;
    while (position_ <= list->size()) {
        current_ = (*list)[position_ - 1];
        if (current_.subordinate == 0) return true;
        ++position_;
    }
    return false;
}

// step_ 1 to 5 picks the kind, 0 is the state before the first call and 6 the end. The result is 0
// both after a complete run and after a stop for budget or format error.
int IgesConverter::Step() {
    if (step_ == 0) {
        step_ = 1;
        position_ = 1;
        if (!DrawingWithinBudget()) step_ = 6;
    }
    static const int kinds[6] = {0, kIgesGeometry, kIgesInstance, kIgesAssociativity, kIgesAnnotation, kIgesDefinition};
    while (step_ >= 1 && step_ <= 5) {
        if (index_.Exhausted() || reader_.FormatError()) {
            step_ = 6;
            break;
        }
        std::vector<IgesEntry>* list = directory_.List(kinds[step_]);
        if (!NextEntry(list)) {
            ++step_;
            position_ = 1;
            continue;
        }
        // Geometry and annotations have no members to multiply, so only the other three kinds are
        // weighed again here.
        if (step_ != 1 && step_ != 4 && !WithinBudget()) {
            step_ = 6;
            break;
        }
        if (index_.Enter(current_.sequence)) {
            const int trips = floatgeom::MathErrorCount();
            const int ends = LastImpError().mathEnds;
            const int records = list_->GetCount();
            switch (step_) {
                case 1: ImpIGeom(reader_, global_, current_, index_, &stores_, floatgeom::CHAIN_SINGLE).Convert(); break;
                case 2: ImpISfi(reader_, global_, current_, index_, &stores_).Convert(); break;
                case 3: ImpIAsI(reader_, global_, current_, index_, &stores_).Convert(); break;
                case 4: ImpIDim(reader_, global_, current_, index_, &stores_).Convert(); break;
                case 5: ImpISf(reader_, global_, current_, index_, &stores_).Convert(); break;
                default: break;
            }
            index_.Leave(current_.sequence);
            // A math guard that trips means a degenerate entity, which
            // refuses the drawing; an arc the list would not take (an end
            // at its centre) is left out.
            const std::string entity =
                "entity " + std::to_string(current_.sequence) + " (type " + std::to_string(current_.type) + ")";
            if (LastImpError().mathEnds != ends) {
                ReportImpWarning("refused: " + entity + ": " + DegenerateGeometry(LastImpError().mathCode));
                guardRefused_ = true;
                // position_ still stands on the refused entry, so the caller has to look at
                // GuardRefused before calling Step again.
                return 1;
            }
            if (floatgeom::MathErrorCount() != trips)
                ReportImpWarning(entity + ": degenerate geometry" + (list_->GetCount() == records ? ", left out" : ""));
        }
        // Also done when Enter said no; otherwise the same entry would come up again on the next
        // call.
        ++position_;
        return 1;
    }
    list_->EndChain();
    return 0;
}

}  // namespace cadreader
