// Gaps between grid-mode blocks (see GridGaps.h).
#include "nesting/tessala/pack/GridGaps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/GroupRefinement.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/NarrowGaps.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/ContactSlides.h"
#include "nesting/tessala/pack/EdgeRows.h"
#include "nesting/tessala/pack/FreeAreaCut.h"
#include "nesting/tessala/pack/GridNesting.h"
#include "nesting/tessala/place/PlaceSearch.h"

namespace tsl {
namespace {

// Fills the irregular space that rectangular blocks leave: between the blocks of a zone, around a
// single copy in a rectangle, and around a mixed pair that takes such a copy's place. Covered area
// is cut out of a box, and what remains is handed on as polygon rings until NestPieces lays rows
// of parts along their edges. Ring direction is the contract between the helpers: clockwise means
// free, counter-clockwise means covered. Polygon lists are consumed on the way, so a ring is
// unlinked before it is passed on. The run's part list, the narrow-gap limit and the swapped
// lead-in outlines are shared state, changed for a while and then put back.
BoxNode* BoxOf(double x0, double y0, double x1, double y1) {
    BoxNode* n = NewBoxNode();
    SetBox(x0, y0, x1, y1, &n->box);
    return n;
}

// The pieces of a free polygon once its narrow necks are closed, with the
// narrow-gap width halved for the call.
NestPolygon* UsablePieces(NestPolygon* p) {
    // The limit sits in the shared geometry state and is not an argument of SimplifyPolygon, so it
    // is swapped around the call. Without the restore, later geometry work would go on with the
    // halved width.
    SizeLimits& g = Geo().limits;
    const double kept = g.narrowLimit;
    g.narrowLimit = g.halfNarrowLimit;
    NestPolygon* out = SimplifyPolygon(p, 1);
    g.narrowLimit = kept;
    return out;
}

// Rows of parts of the whole run (or of `parts`) into every clockwise piece
// of the list (consumed); the items go to *made.
void NestPieces(NestPolygon* pieces, PlacedItem** made, PartRef* parts = nullptr) {
    PlaceRunState& run = PlaceRun();
    // The rows are laid from the run's sheetPartList, so the list is exchanged for the length of
    // the loop. The function has no early return, which keeps the restore at the end certain to
    // run.
    PartRef* kept = run.sheetPartList;
    run.sheetPartList = parts ? parts : Engine().runPartList;
    for (NestPolygon* p = pieces; p;) {
        NestPolygon* next = p->next;
        p->next = nullptr;
        if (p->count >= 3 && !IsSmallPolygon(p) && IsPolygonClockwise(p)) {
            SheetNest* result = NewSheetNest();
            ValueNode zero;
            NestAlongEdges(p, p, p, &zero, result);
            PrependPlacedItems(made, result->items);
            // The items now hang in *made. Clearing the pointer keeps FreeSheetNestList from
            // freeing them together with the temporary result.
            result->items = nullptr;
            FreeSheetNestList(result);
        }
        FreePolygonList(p);
        p = next;
    }
    run.sheetPartList = kept;
}

NestPolygon* Oriented(NestPolygon* p, bool clockwise) {
    // A ring of fewer than three points has no direction and comes back as it is, as does null, so
    // callers still test the count before they use the ring.
    if (p && p->count >= 3 && (IsPolygonClockwise(p) != 0) != clockwise) ReversePolygon(p);
    return p;
}

// Pulls off the first node of a polygon list.
NestPolygon* PopPolygon(NestPolygon** list) {
    NestPolygon* p = *list;
    if (p) {
        *list = p->next;
        p->next = nullptr;
    }
    return p;
}

// Whether the box lies in one of the clockwise rings (spaces the union
// encloses) of the list: such a box is not part of the union's outline.
bool InEnclosedSpace(const NestBox& box, const NestPolygon* unionList) {
    NestPolygon* b = BoxToPolygon(&box);
    bool inside = false;
    // The space must contain every corner of the box. A box that reaches out of the space meets
    // the union's outline and has to be merged instead.
    for (const NestPolygon* q = unionList; q && !inside; q = q->next)
        inside = q->count >= 3 && IsPolygonClockwise(q) && ContainsAllVertices(q, b);
    FreePolygonList(b);
    return inside;
}

// The union of the first obstacle box with every box that meets it, pass
// after pass until a pass merges nothing. The boxes merged leave the list.
NestPolygon* UniteObstacles(BoxNode** boxes) {
    BoxNode* first = *boxes;
    *boxes = first->next;
    first->next = nullptr;
    NestPolygon* unionList = Oriented(BoxToPolygon(&first->box), false);
    FreeBoxList(first);
    // One pass is not enough, since a box may meet the union only after a later one has joined it.
    // With a start box over 0 to 10 and the list holding 18 to 30, then 9 to 20, the first pass
    // takes the second box and the next pass takes the first. Each merging pass shortens the list,
    // so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (BoxNode** at = boxes; *at;) {
            BoxNode* ob = *at;
            bool took = false;
            // A box inside an enclosed space stays in *boxes. FillZoneGaps unites it in a later
            // round as an obstacle of its own, when the space around it has already joined the
            // free area.
            if (!InEnclosedSpace(ob->box, unionList)) {
                NestPolygon* kept = nullptr;
                NestPolygon* spaces = nullptr;  // enclosed before this box
                for (NestPolygon* u = PopPolygon(&unionList); u; u = PopPolygon(&unionList)) {
                    NestBox ub;
                    GetPolygonBox(u, &ub);
                    if (u->count >= 3 && IsPolygonClockwise(u)) {
                        AppendPolygon(&spaces, u);
                        continue;
                    }
                    // Once the box has been merged into one outline, the remaining polygons pass
                    // through unchanged, so it cannot be merged twice.
                    if (took || u->count < 3 || BoxesApart(&ub, &ob->box)) {
                        AppendPolygon(&kept, u);
                        continue;
                    }
                    // The merge gets copies because u must survive a status other than 2: u itself
                    // then goes back to kept and the merge result is dropped.
                    NestPolygon* a = CopyPolygon(u);
                    NestPolygon* b = Oriented(BoxToPolygon(&ob->box), false);
                    int status = 0;
                    NestPolygon* m = MergePolygons(&a, &b, 1, &status);
                    if (status != 2) {
                        FreePolygonList(m);
                        AppendPolygon(&kept, u);
                        continue;
                    }
                    if (!m) ReportError(652, "GD-2");
                    FreePolygonList(u);
                    AppendPolygon(&kept, m);
                    took = true;
                }
                // The box merged covers what it reaches of the spaces the
                // union enclosed before.
                if (took) {
                    // The merge above saw one outline without the spaces it encloses, so it could
                    // not take the box out of them. Each space is cut here; it may come back as
                    // several rings or as none.
                    NestPolygon* b = Oriented(BoxToPolygon(&ob->box), false);
                    for (NestPolygon* q = PopPolygon(&spaces); q; q = PopPolygon(&spaces))
                        for (NestPolygon* r = CutOutlineFromPiece(q, b); r;) {
                            NestPolygon* n = r->next;
                            r->next = nullptr;
                            if (r->count >= 3 && IsPolygonClockwise(r)) AppendPolygon(&kept, r);
                            else FreePolygonList(r);
                            r = n;
                        }
                    FreePolygonList(b);
                }
                // If the box was not merged, the spaces set aside above are still here and return
                // unchanged; after a merge the list has been emptied by the cut.
                AppendPolygon(&kept, spaces);
                unionList = kept;
            }
            if (took) {
                *at = ob->next;
                // `at` is not advanced here: it already points at the box that followed the merged
                // one.
                ob->next = nullptr;
                FreeBoxList(ob);
                merged = true;
            } else {
                at = &ob->next;
            }
        }
    }
    return unionList;
}

// Cuts the obstacle outline u (counter-clockwise) from every free polygon
// (clockwise) of the list. A polygon holding u whole is cut across it, so
// that every piece stays a plain clockwise ring.
void CutObstacle(NestPolygon** free, NestPolygon* u) {
    NestBox ubox;
    GetPolygonBox(u, &ubox);
    // The factor is the square root of 2 less 1, the part of the diagonal gap that remains when
    // one spacing is taken off. With a spacing of 10 the tolerance is about 4.1423.
    const double tolerance = Engine().params.partSpacing * 0.41421356237309515 + 0.000199;
    bool changed = false;
    NestPolygon* out = nullptr;
    for (NestPolygon* f = PopPolygon(free); f; f = PopPolygon(free)) {
        NestBox fb;
        GetPolygonBox(f, &fb);
        if (BoxesApart(&fb, &ubox)) {
            AppendPolygon(&out, f);
            continue;
        }
        const bool holds = ContainsAllVertices(f, u) != 0;
        NestPolygon* a = CopyPolygon(f);
        NestPolygon* b = CopyPolygon(u);
        int status = 0;
        NestPolygon* m = MergePolygons(&a, &b, 1, &status);
        bool enclosed = false;
        // A counter-clockwise ring in the merge result means that a covered island is left inside
        // free area. Rows follow a piece's own boundary and would not see the island, so such a
        // result is dropped and the piece is cut by CutOutlineFromPiece below.
        for (const NestPolygon* q = m; q && !enclosed; q = q->next) enclosed = q->count >= 3 && !IsPolygonClockwise(q);
        if (status == 2 && !enclosed) {
            // The direct merge stands for the cut here: f is replaced by the clockwise rings of m,
            // and the other rings are freed.
            FreePolygonList(f);
            for (NestPolygon* q = PopPolygon(&m); q; q = PopPolygon(&m)) {
                if (q->count >= 3 && IsPolygonClockwise(q)) AppendPolygon(&out, q);
                else FreePolygonList(q);
            }
            changed = true;
            continue;
        }
        FreePolygonList(m);
        // Apart or touching only: the piece stays. A merge that failed on a
        // piece the obstacle overlaps goes the careful way below, which
        // drops the piece rather than hand out covered area.
        if (!holds && TestPolygonRelation(0, nullptr, f, u) != 1) {
            AppendPolygon(&out, f);
            continue;
        }
        if (holds) {
            // The reduced copy serves only as a check and is freed at once; the cut below uses u
            // at its full size.
            NestPolygon* reduced = CopyPolygon(u);
            ReducePolygon(&reduced, tolerance);
            if (!reduced) ReportError(652, "GD-4");
            FreePolygonList(reduced);
        }
        for (NestPolygon* q = CutOutlineFromPiece(f, u); q;) {
            NestPolygon* n = q->next;
            q->next = nullptr;
            if (q->count >= 3 && IsPolygonClockwise(q)) AppendPolygon(&out, q);
            else FreePolygonList(q);
            q = n;
        }
        changed = true;
    }
    *free = out;
    if (!changed) ReportError(652, "GD-3");
}

}  // namespace

void FillZoneGaps(const StockSheet* work, PlacedItem** zoneItems) {
    if (!work || !zoneItems) return;
    const double W = work->usableX, L = work->usableY;
    BoxNode* boxes = nullptr;
    auto obstacle = [&](const NestBox& b) {
        // The growth of about 0.0003 on each side makes boxes that merely touch overlap by about
        // 0.0006, so that they unite instead of leaving a seam of free area between them.
        BoxNode* n = BoxOf(b.minX - 0.000301, b.minY - 0.000301, b.maxX + 0.000299, b.maxY + 0.000299);
        n->next = boxes;
        boxes = n;
    };
    for (PlacedItem* runStart = *zoneItems; runStart;) {
        PlacedItem* end = EndOfItemRun(runStart);
        PlacedItem* after = end->next;
        // The box function takes a whole list, so the run is cut off behind its last item while it
        // is measured and linked up again afterwards.
        end->next = nullptr;
        NestBox b;
        GetPlacedItemsBoxB(runStart, &b);
        end->next = after;
        obstacle(b);
        runStart = after;
    }
    for (const ClampGroup* g = Engine().clampGroups; g; g = g->next)
        for (const NestPlacement* c = g->corners; c; c = c->next) {
            NestBox b;
            if (!ClampZoneBox(c, c->next == nullptr && g->next == nullptr, &b)) continue;
            // The zone is clipped to the sheet. One that lies wholly beyond an edge ends up
            // without a positive width or height and is passed over by the next test.
            SetBox(std::max(0.0, b.minX), std::max(0.0, b.minY), std::min(W, b.maxX), std::min(L, b.maxY), &b);
            if (b.width > 0 && b.height > 0) obstacle(b);
        }
    NestBox sheet;
    SetBox(0, 0, W, L, &sheet);
    NestPolygon* free = Oriented(BoxToPolygon(&sheet), true);
    // Each union of obstacles that meet is cut from the free area; the
    // spaces a union encloses are free area of their own.
    while (boxes && free) {
        // At least one box leaves the list in each round, so the loop ends. It also stops when no
        // free area is left, and the boxes not reached by then are freed after it.
        NestPolygon* unionList = UniteObstacles(&boxes);
        for (NestPolygon* u = PopPolygon(&unionList); u; u = PopPolygon(&unionList)) {
            if (u->count >= 3 && IsPolygonClockwise(u)) {
                AppendPolygon(&free, u);
                continue;
            }
            if (u->count >= 3 && free) CutObstacle(&free, u);
            FreePolygonList(u);
        }
    }
    FreeBoxList(boxes);
    // Parts laid in back-to-back pairs that share a cut are left to the
    // blocks: rows along the gaps' edges would lay them one by one.
    std::vector<PartRef> refs;
    for (PartRef* r = Engine().runPartList; r; r = r->next)
        if (r->partType && !(r->partType->commonCutFlag && r->partType->commonCutType == 4)) refs.push_back(*r);
    // The copies are linked only now. While the vector grows its elements may move, and until this
    // point each copied `next` still points into the run's own list.
    for (std::size_t i = 0; i < refs.size(); ++i) refs[i].next = i + 1 < refs.size() ? &refs[i + 1] : nullptr;
    PlacedItem* made = nullptr;
    for (NestPolygon* f = PopPolygon(&free); f; f = PopPolygon(&free)) {
        if (f->count < 3 || IsSmallPolygon(f) || refs.empty()) {
            FreePolygonList(f);
            continue;
        }
        NestPieces(UsablePieces(Oriented(f, true)), &made, refs.data());
    }
    if (!made) return;
    if (*zoneItems) {
        double dx = 0, dy = 0;
        // The new items are pressed toward the origin as one group, so their positions relative to
        // each other stay as the rows laid them. This must come before they are linked into
        // *zoneItems, the list they are pressed against.
        if (CompactItemsXY(*zoneItems, made, &dx, &dy, -1, -1) && (dx > 0 || dy > 0)) MovePlacedItem(made, -dx, -dy);
    }
    PrependPlacedItems(zoneItems, made);
}

void FillRectLeftover(PartType* pt, const NestBox& rect, SheetNest* result, PlacedItem* block) {
    if (!pt || !result || !block || !block->shape || !block->shape->members) return;
    const NestShape* s = block->shape;
    // The steps below derive holes and pockets from one placement, so a block with a second member
    // or a second placement is left as it is.
    if (s->members->next || (s->members->placements && s->members->placements->next)) return;
    const NestParameters& prm = Engine().params;
    PlacedItem* made = nullptr;
    // Holes of a common-cut part, placed as the copy lies.
    if (pt->commonCutMode == 1 && pt->holes) {
        PlacedItem* inHoles = nullptr;
        NestPolygon* holes = nullptr;
        for (const NestHole* h = pt->holes; h; h = h->next) {
            // The hole's spaced outline is preferred, so that parts laid in the hole keep their
            // distance from its edge; the plain outline stands in where there is none.
            const NestPolygon* c = h->spacedOutline ? h->spacedOutline : h->outline;
            if (!c || c->count < 3) continue;
            NestPolygon* q = PlaceMemberInItem(pt, c, s->members->placements, s, block->placements);
            q->next = holes;
            holes = q;
        }
        for (NestPolygon* q = holes; q;) {
            NestPolygon* next = q->next;
            q->next = nullptr;
            if (!IsPolygonClockwise(q)) ReversePolygon(q);
            q->next = nullptr;
            NestPieces(q, &inHoles);
            q = next;
        }
        // The mark is set while the hole items still form a list of their own; after the next line
        // they are mixed with the pocket items.
        for (PlacedItem* it = inHoles; it; it = it->next) it->inHole = 1;
        PrependPlacedItems(&made, inHoles);
    }
    // The pockets between the copy's spaced outline and its box, on the
    // outlines with lead-ins where those join the part.
    NestPolygon *o1 = nullptr, *o2 = nullptr;
    {
        // The scope ends right after the outlines are taken, so the rows laid below do not find pt
        // switched to its lead-in outlines by this call.
        LeadinOutlinesScope leadins(pt);
        ShapeOutlinesAt(s, &o1, &o2, block->placements);
    }
    if (o1) {
        NestBox b;
        GetPolygonBox(o1, &b);
        if (o2) {
            NestBox b2;
            GetPolygonBox(o2, &b2);
            UnionBox(&b, &b2, &b);
        }
        const double half = prm.partSpacing / 2;
        // With a spacing of 10 and a rectangle 100 wide, the allowed range is -5 to 105. An
        // outline box from -3 to 110 is thus clipped to -3 to 105.
        const double x0 = std::max(b.minX, -half), y0 = std::max(b.minY, -half);
        const double x1 = std::min(b.maxX, rect.width + half), y1 = std::min(b.maxY, rect.height + half);
        // The limit of 0.002 is what the next step takes off, 0.001 at each side, so the box that
        // remains has a positive size.
        if (x1 - x0 > 0.002 && y1 - y0 > 0.002) {
            NestBox cut;
            SetBox(x0 + 0.001, y0 + 0.001, x1 - 0.001, y1 - 0.001, &cut);
            NestPolygon* area = BoxToPolygon(&cut);
            if (!IsPolygonClockwise(area)) ReversePolygon(area);
            for (NestPolygon* o : {o1, o2}) {
                if (!o || !area) continue;
                NestPolygon* c = CopyPolygon(o);
                // The outline is taken in by the same 0.001 as the box, so a side that lay on the
                // box still lies on it and leaves no sliver between them.
                ReducePolygon(&c, 0.001);
                if (!c) continue;
                if (IsPolygonClockwise(c)) ReversePolygon(c);
                NestPolygon* pieces = nullptr;
                for (NestPolygon* f = area; f;) {
                    NestPolygon* next = f->next;
                    f->next = nullptr;
                    NestPolygon* m = CutOutlineFromPiece(f, c);
                    for (NestPolygon* q = m; q;) {
                        NestPolygon* qn = q->next;
                        q->next = nullptr;
                        if (q->count >= 3 && IsPolygonClockwise(q)) {
                            q->next = pieces;
                            pieces = q;
                        } else {
                            FreePolygonList(q);
                        }
                        q = qn;
                    }
                    f = next;
                }
                FreePolygonList(c);
                // The pieces left by the first outline are the area for the second, so what
                // remains is clear of both.
                area = pieces;
            }
            for (NestPolygon* f = area; f;) {
                NestPolygon* next = f->next;
                f->next = nullptr;
                // The pieces are clockwise. They are turned counter-clockwise for the reduction
                // and back again afterwards, since NestPieces skips rings that are not clockwise.
                ReversePolygon(f);
                ReducePolygon(&f, 0.001);
                if (f) {
                    ReversePolygon(f);
                    NestPieces(UsablePieces(f), &made);
                }
                f = next;
            }
        }
    }
    FreePolygonList(o1);
    FreePolygonList(o2);
    // Hole and pocket items alike are tied to the block by its number. This runs before they join
    // the result, so the block itself keeps its own owner.
    for (PlacedItem* it = made; it; it = it->next) it->owner = block->itemNo;
    PrependPlacedItems(&result->items, made);
}

namespace {

int32_t Left(const PartType* pt, int32_t qtyMode) { return pt->quantityLeft + (qtyMode ? pt->extraLeft : 0); }

// Parts with lead-in outlines are laid on them here, as on the grid's
// other rectangles.
void LeadinsOn(PartType* pt) {
    // This swap has no memory of its own: each LeadinsOn needs one LeadinsOff on every path out,
    // as the three exits in PairBlockFill's loop show.
    if (pt->leadinJoined) SwapToAltOutlines(pt);
}
void LeadinsOff(PartType* pt) {
    if (pt->leadinJoined) SwapBackOutlines(pt);
}

// One member of a pair as a shape of its own, turned by `angle` about the
// pair's box corner as the pair is, so that a plain translation lays it
// where it lies in the turned pair.
NestShape* MemberShape(const NestShape* pair, const PartEntry* m, double angle) {
    NestShape* s = NewNestShape();
    s->kind = 0;
    s->members = MakePartEntry(m->partType, 1, nullptr);
    NestPlacement** tail = &s->members->placements;
    const PolyVertex* v0 = m->partType->outline ? m->partType->outline->head : nullptr;
    const double vx = v0 ? v0->x : 0, vy = v0 ? v0->y : 0;
    const double cx = pair->box.minX, cy = pair->box.minY, c = std::cos(angle), sn = std::sin(angle);
    for (const NestPlacement* p = m->placements; p; p = p->next) {
        NestPlacement* q = NewPlacement();
        *q = *p;
        q->next = nullptr;
        // The outline's head vertex is followed through the turn, then its own coordinates are
        // taken off to get the new shift. With the head at (1, 0), a shift of (2, 0), the corner
        // at the origin and a quarter turn, the vertex goes from (3, 0) to (0, 3), so the new
        // shift is (-1, 3).
        const double px = vx + p->x - cx, py = vy + p->y - cy;
        q->x = cx + px * c - py * sn - vx;
        q->y = cy + px * sn + py * c - vy;
        q->angle = NormalizeAngle(p->angle + angle);
        *tail = q;
        tail = &q->next;
    }
    s->members->copies = 1;
    s->outline = m->partType->outline ? PlacedMemberOutline(m->partType, m->partType->outline, s->members->placements)
                                      : nullptr;
    UpdateShapeBox(s);
    UpdateShapeBoxA(s);
    UpdateShapeBoxB(s);
    return s;
}

// The clockwise pieces of the merge: simplified and nested by rows, the
// items owned by `owner`, in front of *made.
void NestClockwise(NestPolygon* pieces, PlacedItem** made) {
    for (NestPolygon* f = pieces; f;) {
        NestPolygon* next = f->next;
        f->next = nullptr;
        if (f->count >= 3 && IsPolygonClockwise(f)) NestPieces(UsablePieces(f), made);
        else FreePolygonList(f);
        f = next;
    }
}

}  // namespace

int PairBlockFill(SheetNest* result, const NestBox& rect, PartType* P, int32_t qtyMode) {
    if (!result || !P || P->BoxLike) return 0;
    PlaceRunState& run = PlaceRun();
    // The rows and the space tests may use parts of the whole run, so the caller's list is put
    // aside here and restored at the one exit below.
    PartRef* keep = run.sheetPartList;
    run.sheetPartList = Engine().runPartList;
    const double gap = Engine().params.partSpacing;
    const double w = rect.width, h = rect.height;
    int done = 0;
    for (int row = 4; row <= 7 && !done; ++row)
        for (int col = 0; col < 6 && !done; ++col) {
            NestShape* S = P->pairShapes[row][col];
            if (!S || !S->members || !ShapeGrainAllows(S, col)) continue;
            const PartEntry *mp = nullptr, *mq = nullptr;
            for (const PartEntry* e = S->members; e; e = e->next) {
                if (!e->partType || !e->placements) continue;
                // The first member of type P and the first of another type form the pair; a shape
                // that lacks either is skipped.
                if (e->partType == P && !mp) mp = e;
                else if (e->partType != P && !mq) mq = e;
            }
            if (!mp || !mq) continue;
            PartType* Q = mq->partType;
            LeadinsOn(P);
            LeadinsOn(Q);
            NestPlacement at;
            const int tilted = TiltToFitRect(S, rect, &at);
            NestBox B;
            GetPlacedShapeBoxB(&B, S, &at);
            // The pair goes to the rectangle's corner; the area beyond it
            // along the nesting direction, reaching a tenth past the pair.
            NestBox E;
            // With direction 2, a rectangle 100 by 80, a pair 50 by 30 and a gap of 5, E spans x
            // from 0 to 55 and y from 35 to 80.
            if (Engine().activeDirection == 2) SetBox(0, B.height + gap, std::fmin(w, 1.1 * B.width), h, &E);
            else SetBox(B.width + gap, 0, w, std::fmin(h, 1.1 * B.height), &E);
            bool use = tilted != 0;
            if (E.width > 0 && E.height > 0 && PartTypeFitsRect(E, Q) && Left(Q, qtyMode) > 1) use = false;
            for (const PartEntry* m : {mp, mq})
                for (const NestPlacement* p = m->placements; p && use; p = p->next)
                    if (!PartAllowsAngle(m->partType, NormalizeAngle(p->angle + at.angle))) use = false;
            if (!use) {
                LeadinsOff(P);
                LeadinsOff(Q);
                continue;
            }
            // The copy being replaced is given back first, so that its part counts as available
            // for the pair. If either part still has nothing left, the quantities are taken again
            // and the copy stays.
            for (PlacedItem* it = result->items; it; it = it->next) ReturnItemQuantity(it);
            if (Left(P, qtyMode) <= 0 || Left(Q, qtyMode) <= 0) {
                for (PlacedItem* it = result->items; it; it = it->next)
                    for (const NestPlacement* p = it->placements; p; p = p->next) ConsumeShapeParts(it->shape);
                LeadinsOff(P);
                LeadinsOff(Q);
                continue;
            }
            FreePlacedShapeItems(result->items);
            result->items = nullptr;
            // The pair takes over the last number given out, so the copy it replaces leaves no
            // hole in the numbering.
            --run.nextItemNumber;
            const int32_t number = run.nextItemNumber;
            PlacedItem* items[2] = {};
            int k = 0;
            for (const PartEntry* m : {mp, mq}) {
                PlacedItem* it = MakePlacedItem(MemberShape(S, m, at.angle));
                // Both members are shifted by the same amount, which brings the corner of the
                // tilted pair's spaced box to the rectangle's origin and keeps the members in
                // their relation to each other.
                it->placements->x = -B.minX;
                it->placements->y = -B.minY;
                it->copies = 1;
                it->strategy = 7;
                items[k++] = it;
            }
            items[0]->itemNo = number;
            // The second member is an item of its own but belongs to the first through its owner,
            // so the two still count as one block.
            items[1]->owner = number;
            items[0]->next = items[1];
            ConsumeShapeParts(S);
            // The two spaced outlines as they lie, united into the block; the
            // spaces the union encloses between the parts are nested.
            NestPolygon *o1 = nullptr, *o2 = nullptr;
            ShapeOutlinesAt(S, &o1, &o2, &at);
            for (NestPolygon* o : {o1, o2})
                if (o) MovePolygon(o, -B.minX, -B.minY);
            PlacedItem* made = nullptr;
            if (o1 && o2) {
                NestPolygon* united = nullptr;
                int status = 0;
                for (int attempt = 0; attempt <= 4 && !united; ++attempt) {
                    NestPolygon* a = CopyPolygon(o1);
                    NestPolygon* b = CopyPolygon(o2);
                    // A merge that gives nothing is tried again with the second outline taken in a
                    // little more each time: 0.0002 at the second attempt, up to 0.0008 at the
                    // fifth.
                    if (attempt > 0) ReducePolygon(&b, 0.0002 * attempt);
                    if (!b) {
                        FreePolygonList(a);
                        continue;
                    }
                    status = 0;
                    united = MergePolygons(&a, &b, 1, &status);
                }
                if (!united) ReportError(652, "GD-1");
                NestPolygon* enclosed = nullptr;
                bool outer = false;
                for (NestPolygon* q = united; q;) {
                    NestPolygon* next = q->next;
                    q->next = nullptr;
                    // The first counter-clockwise ring is the block's outer boundary and is
                    // dropped. The clockwise rings are the spaces between the parts.
                    if (!outer && q->count >= 3 && !IsPolygonClockwise(q)) {
                        outer = true;
                        FreePolygonList(q);
                    } else if (q->count >= 3 && IsPolygonClockwise(q)) {
                        q->next = enclosed;
                        enclosed = q;
                    } else {
                        FreePolygonList(q);
                    }
                    q = next;
                }
                NestClockwise(enclosed, &made);
            }
            // The pockets between the parts and the block's box; a strip too
            // narrow for any part at the rectangle's far sides joins the box.
            NestBox R;
            for (NestPolygon* o : {o1, o2})
                if (o) {
                    NestBox ob;
                    GetPolygonBox(o, &ob);
                    if (R.width <= 0 && R.height <= 0) R = ob;
                    else UnionBox(&R, &ob, &R);
                }
            const double least = Geo().limits.smallestPartWidth;
            double x1 = std::fmin(R.maxX, w), y1 = std::fmin(R.maxY, h);
            // With a far side at 100, a pair ending at 97 and a smallest width of 5, the strip of
            // 3 could take no part by itself, so the pocket is extended to 100.
            if (h - y1 < least - 0.0001) y1 = h;
            if (w - x1 < least - 0.0001) x1 = w;
            const double x0 = std::fmax(R.minX, 0.0), y0 = std::fmax(R.minY, 0.0);
            if (x1 - x0 > 0.0002 && y1 - y0 > 0.0002) {
                NestBox cut;
                SetBox(x0 + 0.0001, y0 + 0.0001, x1 - 0.0001, y1 - 0.0001, &cut);
                NestPolygon* area = BoxToPolygon(&cut);
                if (!IsPolygonClockwise(area)) ReversePolygon(area);
                for (NestPolygon* o : {o1, o2}) {
                    if (!o || !area) continue;
                    if (IsPolygonClockwise(o)) ReversePolygon(o);
                    NestPolygon* pieces = nullptr;
                    for (NestPolygon* f = area; f;) {
                        NestPolygon* next = f->next;
                        f->next = nullptr;
                        for (NestPolygon* q = CutOutlineFromPiece(f, o); q;) {
                            NestPolygon* qn = q->next;
                            q->next = nullptr;
                            if (q->count >= 3 && IsPolygonClockwise(q)) {
                                q->next = pieces;
                                pieces = q;
                            } else {
                                FreePolygonList(q);
                            }
                            q = qn;
                        }
                        f = next;
                    }
                    // The second outline is cut from what the first one left, and the result may
                    // be an empty list.
                    area = pieces;
                }
                NestClockwise(area, &made);
            }
            FreePolygonList(o1);
            FreePolygonList(o2);
            for (PlacedItem* it = made; it; it = it->next) it->owner = number;
            // The old copy was freed above, so the list starts anew with the two pair members; the
            // items from the pockets then go in front of them.
            result->items = items[0];
            PrependPlacedItems(&result->items, made);
            ++run.nextItemNumber;
            LeadinsOff(P);
            LeadinsOff(Q);
            done = 1;
        }
    run.sheetPartList = keep;
    return done;
}

LeadinOutlinesScope::LeadinOutlinesScope(PartType* pt) {
    if (pt && pt->leadinJoined && !pt->leadinsActive) {
        // pt_ is set only when this object made the swap. Of two nested scopes on one part, the
        // inner one then does nothing at its end and the outlines are swapped back once.
        pt_ = pt;
        SwapToAltOutlines(pt);
    }
}

LeadinOutlinesScope::~LeadinOutlinesScope() {
    if (pt_) SwapBackOutlines(pt_);
}

}  // namespace tsl
