// The final layouts (see FinalLayouts.h).
#include "nesting/tessala/nest/FinalLayouts.h"

#include <algorithm>
#include <cmath>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/pack/HoleSets.h"

namespace tsl {
namespace {

// Null goes in and comes out as null; otherwise the returned item is the one whose next is null,
// ready for splicing.
PlacedItem* LastItem(PlacedItem* it) {
    while (it && it->next) it = it->next;
    return it;
}

NestPlacement* CopyPlacements(const NestPlacement* list) { return list ? DupPlacementList(list) : nullptr; }

// Empty slots are left null in both tables, so f is called only with real shapes.
template <class F>
void ForEachShape(PartType* pt, F f) {
    for (NestShape* s : pt->shapesByKind)
        if (s) f(s);
    for (auto& row : pt->pairShapes)
        for (NestShape* s : row)
            if (s) f(s);
}

// Inner items placed by the host item's placement about the host shape's origin.
void ComposeItemsWith(PlacedItem* items, const NestPlacement* at, const NestBox& origin) {
    for (PlacedItem* it = items; it; it = it->next) {
        if (!it->shape) continue;
        // Each item is turned about its own shape's box corner, so the box minimum of that shape
        // is passed beside the host's origin.
        ComposeEachPlacement(it->placements, at, it->shape->box.minX, it->shape->box.minY, origin.minX, origin.minY);
    }
}

// Used-up nests stay in the list with repeat 0 until the whole list is dropped, so the search has
// to step over them.
SheetNest* FirstNestWithCount(SheetNest* nests) {
    for (; nests; nests = nests->next)
        if (nests->repeat > 0) return nests;
    return nullptr;
}

// A copy of a hole nest's items, placed inside the host item, goes right
// after `after`; returns the last inserted item.
PlacedItem* PlaceHoleNestCopy(PlacedItem* after, SheetNest* hn, const NestPlacement* at, const NestBox& origin) {
    PlacedItem* copy = DupPlacedItemList(hn->items);
    // MaterializeHoleNests has already taken one repeat off hn, so repeat here is what remains. If
    // nothing remains, this filling cannot be had again for a further identical sheet, so sharing
    // is switched off and the uses noted so far are dropped. Once off, it stays off until
    // ExpandSheetNestList starts its next sheet.
    if (SheetSharing() == 1) {
        if (hn->repeat > 0) NoteSheetSetUse(hn);
        else {
            SheetSharing() = 0;
            ClearSheetSetUses();
        }
    }
    // An empty hole nest still costs a repeat and still counts for the sharing test above; only
    // the splice is skipped.
    if (!copy) return after;
    ComposeItemsWith(copy, at, origin);
    PlacedItem* last = LastItem(copy);
    // The tail is linked first, because after->next is overwritten by the next statement.
    last->next = after->next;
    after->next = copy;
    return last;
}

int RegionsHaveHoleNests(const NestRegion* regions) {
    // Only regions of kind 2 that point to a hole are looked at, and a hole whose nests all have
    // repeat 0 counts as having none.
    for (; regions; regions = regions->next)
        if (regions->kind == 2 && regions->hole && FirstNestWithCount(regions->hole->nests)) return 1;
    return 0;
}

// The copy stands for one sheet, whatever the source's repeat. The used area is not carried over,
// so callers sum it again or copy it themselves.
NestLayout* CopyLayout(const NestLayout* l, bool withBoxes) {
    NestLayout* c = NewLayout();
    c->number = l->number;
    c->extent = l->extent;
    c->entries = CopyPartEntryList(l->entries);
    c->repeat = 1;
    if (withBoxes) {
        BoxNode** tail = &c->rectangles;
        for (const BoxNode* b = l->rectangles; b; b = b->next) {
            BoxNode* n = NewBoxNode();
            n->box = b->box;
            *tail = n;
            tail = &n->next;
        }
    }
    return c;
}

void AppendLayout(NestLayout** list, NestLayout* l) {
    // The old link is cut so that the layout does not drag its former neighbours into the new
    // list; appending at the tail keeps the stock's order.
    l->next = nullptr;
    while (*list) list = &(*list)->next;
    *list = l;
}

// Re-files a stock's layouts, splitting the repeated ones over hole sets.
NestLayout* ExpandLayoutList(NestLayout* layouts, bool stockSheet) {
    NestLayout* out = nullptr;
    for (NestLayout* l = layouts; l;) {
        NestLayout* next = l->next;
        // The layout is taken out of its list, so that freeing or appending it below touches this
        // one alone.
        l->next = nullptr;
        // Each pass files one copy with its own hole filling. Example: with repeat 3 and hole sets
        // that last for one sheet, without sharing, the first pass files a copy with repeat 1 and
        // leaves 2; the next pass finds no hole sets and files the original with repeat 2.
        while (l->repeat > 0) {
            // Asked again on every pass, because expanding a copy can use up the hole sets.
            if (LayoutHasHoleNests(l->entries)) {
                if (l->repeat > 1) {
                    LayoutSharing() = 1;
                    NestLayout* copy = CopyLayout(l, stockSheet);
                    ExpandLayoutHoleSets(copy);
                    --l->repeat;
                    // The flag was set to 1 before the expansion; if it is still 1, further
                    // repeats can go to the same copy instead of being expanded again. This must
                    // come before the noted uses are cleared.
                    if (LayoutSharing() == 1) GiveLayoutRepeatsToCopy(l, copy);
                    ClearLayoutSetUses();
                    SumLayoutPartArea(copy);
                    AppendLayout(&out, copy);
                    continue;
                }
                // With a single sheet left there is nothing to share, so the original itself is
                // expanded and filed.
                LayoutSharing() = 0;
                ExpandLayoutHoleSets(l);
            }
            SumLayoutPartArea(l);
            AppendLayout(&out, l);
            break;
        }
        // Reached with repeat 0 or less when the copies took every repeat, or when the layout came
        // in without any. A layout filed by the break above still has a positive repeat and must
        // not be freed.
        if (l->repeat <= 0) FreeLayoutList(l);
        l = next;
    }
    return out;
}

}  // namespace

void ReverseSheetNestList(SheetNest** list) {
    SheetNest* out = nullptr;
    for (SheetNest* n = *list; n;) {
        SheetNest* next = n->next;
        n->next = out;
        out = n;
        n = next;
    }
    *list = out;
}

// Only nests with a kind 2 region whose hole still has a nest with repeats are reversed, so the
// outcome depends on the repeats at the time of the call.
void ReverseItemsWithHoleNests(SheetNest* nests) {
    for (SheetNest* n = nests; n; n = n->next)
        if (RegionsHaveHoleNests(n->regions)) ReversePlacedItems(&n->items);
}

// Each placement of an item takes one nest from each hole of its shape. The hole lists belong to
// the shape and are drawn down across items: with a nest of repeat 3 and two items of two
// placements each, the first item takes two, the second takes one and then finds the list used up.
// The copies go in right behind the host, so the outer loop reaches them too and fills holes
// inside holes.
void MaterializeHoleNests(PlacedItem* items) {
    for (PlacedItem* it = items; it; it = it->next) {
        if (!it->shape) continue;
        PlacedItem* at = it;
        for (NestHole* h = it->shape->holes; h; h = h->next) {
            if (!h->nests) continue;
            bool emptied = false;
            for (const NestPlacement* p = it->placements; p && !emptied; p = p->next) {
                SheetNest* hn = FirstNestWithCount(h->nests);
                if (!hn) {
                    // Nothing in this list has repeats left, so it is dropped; the null pointer
                    // lets later items with the same shape skip the hole.
                    FreeSheetNestList(h->nests);
                    h->nests = nullptr;
                    emptied = true;
                    break;
                }
                // The repeat must go down before the copy is placed, since PlaceHoleNestCopy reads
                // it as the number still left.
                --hn->repeat;
                at = PlaceHoleNestCopy(at, hn, p, it->shape->box);
            }
        }
    }
}

// Takes over the given list and returns a new one. A nest with repeat 1 or less is filled in place
// and kept; a higher repeat is worked off through copies with repeat 1, each filled from what the
// holes still offer, and the original is freed at the end.
SheetNest* ExpandSheetNestList(SheetNest* nests) {
    SheetNest* out = nullptr;
    for (SheetNest* n = nests; n;) {
        SheetNest* next = n->next;
        n->next = nullptr;
        if (n->repeat <= 1) {
            SheetSharing() = 0;
            MaterializeHoleNests(n->items);
            PushSheetNest(&out, n);
        } else {
            while (n->repeat > 0) {
                // Set anew for each copy; it survives the filling only if every hole nest drawn on
                // still had repeats afterwards.
                SheetSharing() = 1;
                SheetNest* copy = NewSheetNest();
                copy->extent = n->extent;
                copy->number = n->number;
                copy->repeat = 1;
                // The items are duplicated before filling, so the original stays unfilled as the
                // pattern for the next copy.
                copy->items = DupPlacedItemList(n->items);
                for (const BoxNode* b = n->rectangles; b; b = b->next) {
                    BoxNode* bn = NewBoxNode();
                    bn->box = b->box;
                    AppendBoxNode(&copy->rectangles, bn);
                }
                MaterializeHoleNests(copy->items);
                --n->repeat;
                // The copy's own repeat has been taken off already, so only the remaining ones are
                // up for sharing. The noted uses are needed here and are cleared right after.
                if (SheetSharing() == 1) GiveSheetRepeatsToCopy(n, copy);
                ClearSheetSetUses();
                PushSheetNest(&out, copy);
            }
            FreeSheetNestList(n);
        }
        n = next;
    }
    return out;
}

// The nests in the part types' own holes are expanded before those of the stocks. Lists are turned
// round before they are expanded, and for stocks the items of nests with hole fillings are turned
// round as well.
void ExpandRepeatedSheetNests() {
    EngineState& e = Engine();
    for (PartRef* r = e.allParts; r; r = r->next) {
        ForEachShape(r->partType, [](NestShape* s) {
            for (NestHole* h = s->holes; h; h = h->next) ReverseSheetNestList(&h->nests);
        });
        for (NestHole* h = r->partType->holes; h; h = h->next) {
            ReverseSheetNestList(&h->nests);
            h->nests = ExpandSheetNestList(h->nests);
        }
    }
    auto expand = [](SheetNest** list) {
        ReverseSheetNestList(list);
        ReverseItemsWithHoleNests(*list);
        *list = ExpandSheetNestList(*list);
        ReverseItemsWithHoleNests(*list);
    };
    for (StockSheet* s = e.stockSheets; s; s = s->next) expand(&s->nests);
    for (IrStock* s = e.irStocks; s; s = s->next) expand(&s->nests);
}

// Items sharing a positive itemNo are pulled together behind the first of them, and the runs are
// numbered from 1. Example: 5, 0, 5, 7 is reordered to 5, 5, 0, 7 and becomes 1, 1, 2, 3. An
// itemNo of 0 or less never groups, so such an item is a run of its own.
void RenumberItemRuns() {
    auto renumber = [](SheetNest* nest, bool reverse) {
        PlacedItem* rest = nest->items;
        PlacedItem* out = nullptr;
        PlacedItem** tail = &out;
        int32_t k = 0;
        while (rest) {
            PlacedItem* first = rest;
            rest = rest->next;
            first->next = nullptr;
            ++k;
            // The old number is kept aside, as the items still in rest carry old numbers and must
            // be compared with it, not with the new k.
            const int32_t group = first->itemNo;
            *tail = first;
            tail = &first->next;
            if (group > 0) {
                PlacedItem** link = &rest;
                // A matching item leaves rest without moving link, which then already points to
                // the item after it.
                while (*link) {
                    PlacedItem* it = *link;
                    if (it->itemNo == group) {
                        *link = it->next;
                        it->next = nullptr;
                        *tail = it;
                        tail = &it->next;
                        it->itemNo = k;
                    } else {
                        link = &it->next;
                    }
                }
            }
            first->itemNo = k;
        }
        // Mirrors the numbers, so 1, 1, 2, 3 becomes 3, 3, 2, 1. EntriesFromPlacedItems builds its
        // list back to front, so the numbers then run upward in the stock layouts.
        if (reverse)
            for (PlacedItem* it = out; it; it = it->next) it->itemNo = k + 1 - it->itemNo;
        nest->items = out;
    };
    EngineState& e = Engine();
    for (StockSheet* s = e.stockSheets; s; s = s->next)
        for (SheetNest* n = s->nests; n; n = n->next) renumber(n, true);
    for (IrStock* s = e.irStocks; s; s = s->next)
        for (SheetNest* n = s->nests; n; n = n->next) renumber(n, true);
    for (PartRef* r = e.allParts; r; r = r->next)
        for (NestHole* h = r->partType->holes; h; h = h->next)
            for (SheetNest* n = h->nests; n; n = n->next) renumber(n, false);
}

// Weaves b into a in place: a1, a2 and b1, b2 give a1, b1, a2, b2. The nodes of b now belong to
// a's list. If b is longer, its surplus is freed; if a is longer, its rest stays at the end. The
// caller must not use b afterwards.
void InterleavePlacements(NestPlacement* a, NestPlacement* b) {
    while (a && b) {
        NestPlacement* nb = b->next;
        b->next = a->next;
        a->next = b;
        a = b->next;
        b = nb;
    }
    FreePlacementList(b);
}

// Leaves the items untouched and returns new entries in reverse item order, since each is pushed
// at the front. Items without a shape, a first member with an outline, or placements for that
// member give no entry.
PartEntry* EntriesFromPlacedItems(const PlacedItem* items) {
    PartEntry* out = nullptr;
    auto push = [&](PartType* pt, int32_t count, NestPlacement* placements, const PlacedItem* it) {
        PartEntry* e = MakePartEntry(pt, count, placements);
        e->itemNo = it->itemNo;
        e->searchMark1 = it->searchMark1;
        e->searchMark2 = it->searchMark2;
        e->extent = it->extent;
        e->strategy = it->strategy;
        e->next = out;
        out = e;
    };
    for (const PlacedItem* it = items; it; it = it->next) {
        const NestShape* s = it->shape;
        const PartEntry* m = s ? s->members : nullptr;
        if (!m || !m->partType || !m->partType->outline || !m->placements) continue;
        PartType* p = m->partType;
        const double ox = s->box.minX, oy = s->box.minY;
        // Works on a fresh copy of the item's placements, so one item can serve several members.
        // The part's first outline corner and the shape's box corner are the reference points for
        // the composition.
        auto composed = [&](const NestPlacement* member, const PartType* pt) {
            NestPlacement* list = CopyPlacements(it->placements);
            const PolyVertex* a = pt->outline->head;
            ComposePlacementList(member, list, a->x, a->y, ox, oy);
            return list;
        };
        int32_t n = it->copies;
        NestPlacement* placements = composed(m->placements, p);
        // Kinds 2 and 3 hold the same part twice, and kinds 8 and 9 four times, as further
        // placements of the first member. The copies are multiplied to match: an item with 3
        // copies of kind 8 gives one entry with 12.
        if (s->kind == 2 || s->kind == 3) {
            n = 2 * n;
            if (m->placements->next) InterleavePlacements(placements, composed(m->placements->next, p));
        } else if (s->kind == 8 || s->kind == 9) {
            n = 4 * n;
            const NestPlacement* mk = m->placements->next;
            for (int k = 0; k < 3 && mk; ++k, mk = mk->next) InterleavePlacements(placements, composed(mk, p));
        }
        push(p, n, placements, it);
        // Here the second part is a member of its own, so it gets a separate entry with the item's
        // plain copy count.
        if ((s->kind >= 4 && s->kind <= 7) && m->next && m->next->partType && m->next->placements)
            push(m->next->partType, it->copies, composed(m->next->placements, m->next->partType), it);
        // These kinds may hold any number of further members; incomplete ones are skipped without
        // stopping the walk.
        if (s->kind == 10 || s->kind == 11)
            for (const PartEntry* o = m->next; o; o = o->next)
                if (o->partType && o->partType->outline && o->placements)
                    push(o->partType, it->copies, composed(o->placements, o->partType), it);
    }
    return out;
}

// Turns each nest into a layout or a hole entry group and frees the nests. New records go in at
// the front, so their order is the reverse of the nests'.
void LayoutsFromSheetNests() {
    EngineState& e = Engine();
    for (StockSheet* s = e.stockSheets; s; s = s->next) {
        for (SheetNest* n = s->nests; n; n = n->next) {
            NestLayout* l = NewLayout();
            l->repeat = n->repeat;
            l->number = n->number;
            l->extent = n->extent;
            l->entries = EntriesFromPlacedItems(n->items);
            if (e.gridNesting) {
                l->rectangles = n->rectangles;
                // The boxes have moved to the layout; clearing the pointer keeps them from being
                // freed with the nest below.
                n->rectangles = nullptr;
            }
            l->next = s->layouts;
            s->layouts = l;
        }
        FreeSheetNestList(s->nests);
        s->nests = nullptr;
    }
    for (IrStock* s = e.irStocks; s; s = s->next) {
        for (SheetNest* n = s->nests; n; n = n->next) {
            NestLayout* l = NewLayout();
            l->repeat = n->repeat;
            l->number = n->number;
            // Only the far corner is taken over; the other fields keep what NewLayout gave them
            // unless the whole box is measured below.
            l->extent.maxX = n->extent.maxX;
            l->extent.maxY = n->extent.maxY;
            // A stock turned for the start corner is turned back with its
            // layouts; the whole box of what they hold turns with them.
            if (s->rotated && n->items) GetPlacedItemsBox(n->items, &l->extent);
            l->entries = EntriesFromPlacedItems(n->items);
            l->next = s->layouts;
            s->layouts = l;
        }
        FreeSheetNestList(s->nests);
        s->nests = nullptr;
    }
    for (PartRef* r = e.allParts; r; r = r->next) {
        for (NestHole* h = r->partType->holes; h; h = h->next) {
            for (SheetNest* n = h->nests; n; n = n->next) {
                PartEntryGroup* g = NewPartEntryGroup();
                // The repeat lives on as the group's count, so one group still stands for several
                // equal fillings.
                g->count = n->repeat;
                g->entries = EntriesFromPlacedItems(n->items);
                g->next = h->groups;
                h->groups = g;
            }
            FreeSheetNestList(h->nests);
            h->nests = nullptr;
        }
    }
}

// An entry with three placements becomes three entries with one each, in the same order and
// directly behind one another.
void SplitEntryList(PartEntry* entries) {
    for (PartEntry* e = entries; e; e = e->next) {
        NestPlacement* rest = e->placements ? e->placements->next : nullptr;
        if (!rest) {
            // An entry without placements keeps its copy count, as there is nothing to count it
            // by.
            e->copies = e->placements ? 1 : e->copies;
            continue;
        }
        e->placements->next = nullptr;
        e->copies = 1;
        PartEntry* at = e;
        while (rest) {
            NestPlacement* p = rest;
            rest = rest->next;
            p->next = nullptr;
            PartEntry* n = MakePartEntry(e->partType, 1, p);
            // Item number, marks, extent, strategy, hole and level are repeated, so each new entry
            // stands for the same item as the one it came from.
            n->itemNo = e->itemNo;
            n->searchMark1 = e->searchMark1;
            n->searchMark2 = e->searchMark2;
            n->extent = e->extent;
            n->strategy = e->strategy;
            n->holeId = e->holeId;
            n->level = e->level;
            n->next = at->next;
            at->next = n;
            at = n;
        }
        // Jumps over the entries just inserted, which are already single.
        e = at;
    }
}

void SplitAllLayoutEntries() {
    EngineState& e = Engine();
    for (StockSheet* s = e.stockSheets; s; s = s->next)
        for (NestLayout* l = s->layouts; l; l = l->next) SplitEntryList(l->entries);
    for (IrStock* s = e.irStocks; s; s = s->next)
        for (NestLayout* l = s->layouts; l; l = l->next) SplitEntryList(l->entries);
    for (PartRef* r = e.allParts; r; r = r->next)
        for (NestHole* h = r->partType->holes; h; h = h->next)
            for (PartEntryGroup* g = h->groups; g; g = g->next) SplitEntryList(g->entries);
}

int LayoutHasHoleNests(const PartEntry* entries) { return HasHoleSetWithCopies(entries); }

// Counts each entry once and ignores its copies, so the entries must already be split to one
// placement. The net contour area is used when positive, otherwise the net outline area.
void SumLayoutPartArea(NestLayout* layout) {
    double a = 0;
    for (const PartEntry* e = layout->entries; e; e = e->next)
        if (e->partType) a += e->partType->netContourArea > 0 ? e->partType->netContourArea : e->partType->netOutlineArea;
    layout->usedArea = a;
}

void ExpandRepeatedLayouts() {
    EngineState& e = Engine();
    for (StockSheet* s = e.stockSheets; s; s = s->next) s->layouts = ExpandLayoutList(s->layouts, true);
    for (IrStock* s = e.irStocks; s; s = s->next) s->layouts = ExpandLayoutList(s->layouts, false);
}

// Rewrites a placement of the lead so that the target covers the same spot. Example: lead start
// (0,0), matched corner (10,0), angle 90 degrees, offset (5,5) and target start (2,1) give offset
// (3,14). The target's start then lands on (5,15), just where the lead's matched corner lies.
void TransferPlacement(const PartType* lead, const PartType* target, NestPlacement* p) {
    const PolyVertex* l0 = lead->outline->head;
    const PolyVertex* lk = l0;
    // matchVertex is the index, from 0, of the lead's corner on which the
    // target's first corner lies (as SameOutline stores it).
    for (int32_t i = 0; i < target->matchVertex; ++i) lk = lk->next;
    const PolyVertex* lk1 = lk->next;
    const PolyVertex* t0 = target->outline->head;
    const PolyVertex* t1 = t0->next;
    // Taken from the old angle, which the last statement replaces.
    const double c = std::cos(p->angle), s = std::sin(p->angle);
    const double dx = lk->x - l0->x, dy = lk->y - l0->y;
    const double rx = dx * c - dy * s, ry = dx * s + dy * c;
    p->x = l0->x + rx - t0->x + p->x;
    p->y = l0->y + ry - t0->y + p->y;
    // Adds the difference in direction between the lead's matched edge and the target's first
    // edge, so that the two edges coincide. The sum is not brought back into a fixed range.
    p->angle = p->angle + VectorAngle(lk1->y - lk->y, lk1->x - lk->x) - VectorAngle(t1->y - t0->y, t1->x - t0->x);
}

// The whole chain is searched for ordinary quantity before any extras are touched, so a later
// member's ordinary quantity goes ahead of an earlier member's extras. Null means the chain is
// used up.
PartType* FirstChainMemberWithQty(PartType* part) {
    for (PartType* m = part; m; m = m->nextType)
        if (m->quantityLeft > 0) return m;
    for (PartType* m = part; m; m = m->nextType)
        if (m->extraLeft > 0) return m;
    return nullptr;
}

// Leaves in nestedCount how many entries each chained type has in this layout, which
// ChainRepeatsPossible reads next. Types without a nextType are not counted.
int CountChainEntries(const NestLayout* layout) {
    for (PartRef* r = Engine().allParts; r; r = r->next) r->partType->nestedCount = 0;
    int any = 0;
    for (const PartEntry* e = layout->entries; e; e = e->next) {
        if (!e->partType) ReportError(652, "I-1");
        if (e->partType->nextType) {
            ++e->partType->nestedCount;
            any = 1;
        }
    }
    return any;
}

// Finds how many repeats can be served while every chain stays with its current member: a supply
// of 10 with 3 entries per sheet allows 3. The smallest result over all chains counts. The counts
// are cleared on the way out, so CountChainEntries must run before each call.
int32_t ChainRepeatsPossible() {
    int32_t r = 99999;
    for (PartRef* ref = Engine().allParts; ref; ref = ref->next) {
        PartType* pt = ref->partType;
        if (pt->nestedCount <= 0) continue;
        PartType* m = FirstChainMemberWithQty(pt);
        if (!m) ReportError(652, "I-2");
        const int32_t supply = m->quantityLeft > 0 ? m->quantityLeft : m->extraLeft;
        r = std::min(r, supply / pt->nestedCount);
    }
    for (PartRef* ref = Engine().allParts; ref; ref = ref->next) ref->partType->nestedCount = 0;
    // A supply of 2 for 3 entries gives 0, but one sheet can still be served, because
    // AssignLayoutEntries picks the member anew for each entry and can move along the chain within
    // a sheet.
    return r == 0 ? 1 : r;
}

void AssignLayoutEntries(NestLayout* layout) {
    for (PartEntry* e = layout->entries; e; e = e->next) {
        PartType* pt = e->partType;
        if (!pt || !pt->nextType) continue;
        PartType* m = FirstChainMemberWithQty(pt);
        if (!m) ReportError(652, "I-3");
        // One entry stands for one part on every repeat of the layout, so the whole repeat is
        // taken from the member at once.
        if (m->quantityLeft > 0) m->quantityLeft -= layout->repeat;
        else m->extraLeft -= layout->repeat;
        if (m != pt) {
            for (NestPlacement* p = e->placements; p; p = p->next) TransferPlacement(pt, m, p);
            e->partType = m;
        }
    }
}

void DistributeLayoutList(NestLayout* layouts) {
    for (NestLayout* l = layouts; l; l = l->next) {
        if (!CountChainEntries(l)) continue;
        if (l->repeat != 1) {
            const int32_t r = ChainRepeatsPossible();
            // With repeat 5 and room for 3, the layout keeps 3 and a copy with 2 follows it. The
            // loop comes to that copy next and measures it against the quantities then left. The
            // copy has to be made before the entries are assigned, while they still name the lead.
            if (r < l->repeat) {
                NestLayout* copy = CopyLayout(l, true);
                // CopyLayout leaves the area out, and both halves hold the same parts.
                copy->usedArea = l->usedArea;
                copy->repeat = l->repeat - r;
                copy->next = l->next;
                l->next = copy;
                l->repeat = r;
            }
        }
        AssignLayoutEntries(l);
    }
}

void DistributeCongruentParts() {
    EngineState& e = Engine();
    if (!e.identicalPartsMerged) return;
    for (PartRef* r = e.allParts; r; r = r->next) {
        PartType* pt = r->partType;
        if (!pt->nextType) continue;
        // The lead held the whole chain's quantity; each member takes its own again.
        pt->quantityLeft = pt->quantity;
        pt->extraLeft = pt->extraQuantity;
    }
    // Stock sheets draw on the members' quantities first, irregular stocks on what is left.
    for (StockSheet* s = e.stockSheets; s; s = s->next) DistributeLayoutList(s->layouts);
    for (IrStock* s = e.irStocks; s; s = s->next) DistributeLayoutList(s->layouts);
}

}  // namespace tsl
