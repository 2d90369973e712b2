// Repeated layouts over hole sets (see HoleSets.h).
#include "nesting/tessala/pack/HoleSets.h"

#include <algorithm>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PartLists.h"

namespace tsl {
namespace {

// Tallies how often the copy being made drew on each set, matched by pointer; the list owns
// nothing, so a set must outlive its entry here.
template <class Set>
struct UseList {
    struct Use {
        Set* set;
        int32_t uses;
    };
    std::vector<Use> uses;
    // Switched through LayoutSharing and SheetSharing; ExpandLayoutHoleSets notes sets only while
    // it is 1.
    int32_t sharing = 0;

    void Note(Set* s) {
        for (Use& u : uses)
            if (u.set == s) {
                ++u.uses;
                return;
            }
        // Newest first, as the list was kept.
        uses.insert(uses.begin(), Use{s, 1});
    }
    int32_t Find(const Set* s) const {
        for (const Use& u : uses)
            if (u.set == s) return u.uses;
        return 0;
    }
};

// One list for the whole program, built on first use, so notes left by one layout would count for
// the next unless cleared.
UseList<PartEntryGroup>& LayoutUses() {
    static UseList<PartEntryGroup> u;
    return u;
}
UseList<SheetNest>& SheetUses() {
    static UseList<SheetNest> u;
    return u;
}

// How many further repeats every noted set can supply (n at most).
template <class Set, class Count>
int32_t RepeatsSupplied(const UseList<Set>& list, int32_t n, Count count) {
    // A set's count is divided by its uses, rounding down: with n = 5, a set holding 7 and used
    // twice allows 3. Uses start at 1, so the division is defined. An empty list leaves n as it
    // is.
    for (const auto& u : list.uses) {
        n = std::min(n, count(u.set) / u.uses);
        if (n <= 0) return 0;
    }
    return n;
}

}  // namespace

int32_t& LayoutSharing() { return LayoutUses().sharing; }
int32_t& SheetSharing() { return SheetUses().sharing; }

// Sharing is switched off as well here, while the Clear functions drop only the notes.
void ResetHoleSetUses() {
    LayoutUses() = {};
    SheetUses() = {};
}

void NoteLayoutSetUse(PartEntryGroup* set) { LayoutUses().Note(set); }
void NoteSheetSetUse(SheetNest* set) { SheetUses().Note(set); }
int32_t FindLayoutSetUse(const PartEntryGroup* set) { return LayoutUses().Find(set); }
int32_t FindSheetSetUse(const SheetNest* set) { return SheetUses().Find(set); }
void ClearLayoutSetUses() { LayoutUses().uses.clear(); }
void ClearSheetSetUses() { SheetUses().uses.clear(); }

PartEntryGroup* FindHoleSetWithCopies(PartEntryGroup* sets) {
    for (; sets; sets = sets->next)
        if (sets->count > 0) return sets;
    return nullptr;
}

int HasHoleSetWithCopies(const PartEntry* entries) {
    for (; entries; entries = entries->next) {
        if (!entries->partType) continue;
        for (NestHole* h = entries->partType->holes; h; h = h->next)
            if (FindHoleSetWithCopies(h->groups)) return 1;
    }
    return 0;
}

void AttachHoleSet(PartEntry* members, int32_t holeId, int32_t hostLevel, const NestPlacement* hostPlacements,
                   const PolyVertex* pivot) {
    for (PartEntry* m = members; m; m = m->next) {
        // The hole id and level are set even for a member whose placements cannot be composed for
        // want of a host placement, pivot or outline.
        m->holeId = holeId;
        m->level += hostLevel;
        if (!hostPlacements || !pivot || !m->partType || !m->partType->outline) continue;
        const PolyVertex* a = m->partType->outline->head;
        ComposeEachPlacement(m->placements, hostPlacements, a->x, a->y, pivot->x, pivot->y);
    }
}

void ExpandLayoutHoleSets(NestLayout* layout) {
    if (Engine().gridNesting) SortPartEntriesByItemDesc(&layout->entries);
    UseList<PartEntryGroup>& uses = LayoutUses();
    for (PartEntry* e = layout->entries; e; e = e->next) {
        PartType* pt = e->partType;
        if (!pt || !pt->holes) continue;
        // The sets were nested in the holes of the part as it is; a copy
        // turned over has the holes' mirror images, which they do not
        // fit unless turned over too. Such a copy keeps its holes empty.
        if (e->placements && e->placements->mirrored) continue;
        // The highest item number is taken anew for each entry, because copies inserted for
        // earlier entries have raised it.
        int32_t m = 0;
        for (const PartEntry* f = layout->entries; f; f = f->next) m = std::max(m, f->itemNo);
        int32_t k = 0;
        for (NestHole* h = pt->holes; h; h = h->next, ++k) {
            if (!h->groups) continue;
            PartEntryGroup* set = FindHoleSetWithCopies(h->groups);
            if (!set) {
                // Every set of this hole is used up, so the list is freed and the pointer cleared;
                // later entries of the same part type then skip the hole.
                FreePartEntryGroups(h->groups);
                h->groups = nullptr;
                continue;
            }
            --set->count;
            PartEntry* copies = CopyPartEntryList(set->entries);
            PartEntry* last = nullptr;
            for (PartEntry* c = copies; c; c = c->next) {
                c->itemNo += m + k;
                last = c;
            }
            AttachHoleSet(copies, h->id, e->level, e->placements, pt->outline ? pt->outline->head : nullptr);
            // The copies go in right after their host, so the outer loop reaches them next and
            // fills the holes of these parts too. An empty set adds nothing but still uses up one
            // copy.
            if (last) {
                last->next = e->next;
                e->next = copies;
            }
            if (uses.sharing == 1) {
                if (set->count > 0) {
                    uses.Note(set);
                } else {
                    // A set with nothing left cannot supply another repeat, so noting stops and
                    // the earlier notes are dropped.
                    uses.sharing = 0;
                    uses.uses.clear();
                }
            }
        }
    }
}

void GiveBackUnusedHoleSets() {
    for (PartRef* r = Engine().allParts; r; r = r->next)
        for (NestHole* h = r->partType->holes; h; h = h->next)
            for (PartEntryGroup* g = h->groups; g; g = g->next) {
                // Counting down to zero keeps a second call from returning the same parts again.
                for (; g->count > 0; --g->count)
                    for (const PartEntry* m = g->entries; m; m = m->next)
                        if (m->partType)
                            for (const NestPlacement* p = m->placements; p; p = p->next) {
                                PartType* pt = m->partType;
                                // Extra parts are refilled up to their limit first. With extraLeft
                                // 1 of 4, six returned parts put 3 there and 3 into quantityLeft.
                                if (pt->extraLeft < pt->extraQuantity) ++pt->extraLeft;
                                else ++pt->quantityLeft;
                            }
            }
}

void GiveLayoutRepeatsToCopy(NestLayout* layout, NestLayout* copy) {
    UseList<PartEntryGroup>& list = LayoutUses();
    const int32_t n = RepeatsSupplied(list, layout->repeat, [](const PartEntryGroup* g) { return g->count; });
    if (n > 0) {
        // Each set pays for all the repeats handed over: for repeat 4 and a set with count 5 used
        // twice, n is 2, the count falls to 1, and layout and copy each change by 2, keeping their
        // sum.
        for (auto& u : list.uses) u.set->count -= n * u.uses;
        layout->repeat -= n;
        copy->repeat += n;
    }
    list.uses.clear();
}

void GiveSheetRepeatsToCopy(SheetNest* nest, SheetNest* copy) {
    UseList<SheetNest>& list = SheetUses();
    const int32_t n = RepeatsSupplied(list, nest->repeat, [](const SheetNest* s) { return s->repeat; });
    if (n > 0) {
        for (auto& u : list.uses) u.set->repeat -= n * u.uses;
        nest->repeat -= n;
        copy->repeat += n;
    }
    list.uses.clear();
    // Unlike the layout side, sharing also ends here, so it must be switched on again for the next
    // sheet copy.
    list.sharing = 0;
}

BoxNode* PushEdgeRef(BoxNode** list, BoxNode* node) {
    // With an empty list the node's own next stays untouched, so it must already be null or lead
    // to a valid tail.
    if (*list) node->next = *list;
    *list = node;
    return node;
}

}  // namespace tsl
