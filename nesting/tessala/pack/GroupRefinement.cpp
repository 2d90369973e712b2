// Placement refinement of group packing (see GroupRefinement.h).
#include "nesting/tessala/pack/GroupRefinement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/OverlapTest.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/TwoBlockArray.h"

namespace tsl {
namespace {

// Stands for "no distance found yet". SlideGroupIntoCorner compares against it to tell that
// nothing was measured, so it must stay far above any real sheet size.
constexpr double kNone = 1e32;
constexpr double kPi = 3.14159265358979323846;

const PartEntry* FirstMember(const PlacedItem* it) { return it && it->shape ? it->shape->members : nullptr; }

// The distance starts at kNone, so a pair for which the gap routine writes nothing reads as
// unobstructed, and a later fmin drops it.
double Gap(bool alongX, const NestPolygon* a, const NestPolygon* b) {
    double d = kNone;
    if (alongX) EdgeGapX(a, b, &d);
    else EdgeGapY(a, b, &d);
    return d;
}

void MoveAlong(NestPolygon* p, bool alongX, double d) {
    if (alongX) MovePolygonX(p, d);
    else MovePolygonY(p, d);
}

// A missing outline counts as state 0. The callers treat 1 as blocked, 2 as a state in which a
// move has to be tried and tested again, and 0 as clear.
int Overlap(NestPolygon* a, NestPolygon* b) {
    if (!a || !b) return 0;
    return PolygonOverlapState(a, b);
}

NestBox BoxOf(const NestPolygon* p) {
    NestBox b;
    GetPolygonBox(p, &b);
    return b;
}

// The area is computed on a copy because the computation stores it in the polygon, and the
// argument here is const.
double Area(const NestPolygon* p) {
    NestPolygon* c = CopyPolygon(p);
    ComputePolygonArea(c);
    const double a = c->area;
    FreePolygonList(c);
    return a;
}

// A single-part item whose member placement is the whole placement and
// whose item placement is the identity.
PlacedItem* SingleItem(PartType* pt, const NestPlacement& full, int32_t strategy) {
    // The outline is placed about the first corner of the part's own outline, and the shape box is
    // updated only afterwards because it depends on the moved outline. No quantity is booked here;
    // that is left to the callers.
    NestShape* s = MakeItemShape(pt);
    NestPlacement* mp = s->members->placements;
    CopyPlacement(mp, &full);
    mp->next = nullptr;
    if (s->outline) PlacePolygonAbout(s->outline, pt->outline->head, mp);
    UpdateShapeBox(s);
    PlacedItem* item = MakePlacedItem(s);
    item->copies = 1;
    item->strategy = strategy;
    return item;
}

// Compares the far corners by maxX + maxY. A positive slack lets a slightly farther box pass too:
// 7.0 against 6.95 with slack 0.1 is true, since 7.0 < 7.05.
bool NearerOrigin(const NestBox& a, const NestBox& b, double slack) { return a.maxX + a.maxY < b.maxX + b.maxY + slack; }

}  // namespace

// Returns a newly made polygon that the caller frees, or null when the item has no usable first
// member. Just the first member and its first placement are looked at, so an item of several parts
// is represented by one of them.
NestPolygon* PlacedItemOutline(const PlacedItem* item, const NestPlacement* placement) {
    const PartEntry* me = FirstMember(item);
    if (!me || !me->partType || !me->partType->outline || !me->placements) return nullptr;
    const PartType* pt = me->partType;
    const NestPolygon* o = me->placements->mirrored && pt->mirroredOutline ? pt->mirroredOutline : pt->outline;
    return PlaceMemberInItem(pt, o, me->placements, item->shape, placement);
}

// Gives the shape's parts back once per placement of the item. It reads item->shape, so it has to
// run before the item is freed; a null item does nothing.
void ReturnItemQuantity(const PlacedItem* item) {
    for (const NestPlacement* p = item ? item->placements : nullptr; p; p = p->next) ReturnShapeParts(item->shape);
}

// Insertion sort by the lower left corner of the first placement's outline box: minX first, then
// minY where minX agrees within 0.0001. Corners (5,0), (0,3), (0,1) come out as (0,1), (0,3),
// (5,0). Items that compare equal keep their order, and an item without outline is sorted by a
// default box.
void SortPlacedItems(PlacedItem** list) {
    struct Keyed {
        PlacedItem* item;
        NestBox key;
    };
    std::vector<Keyed> sorted;
    for (PlacedItem* it = *list; it; it = it->next) {
        Keyed k{it, NestBox()};
        if (NestPolygon* o = PlacedItemOutline(it, it->placements)) {
            k.key = BoxOf(o);
            FreePolygonList(o);
        }
        std::size_t at = sorted.size();
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const NestBox& s = sorted[i].key;
            if (s.minX > k.key.minX + 0.0001 ||
                (std::fabs(s.minX - k.key.minX) <= 0.0001 && s.minY > k.key.minY)) {
                at = i;
                break;
            }
        }
        sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), k);
    }
    // The nodes are relinked, not copied, so pointers to the items stay valid and an empty list
    // stays empty.
    PlacedItem* head = nullptr;
    PlacedItem** tail = &head;
    for (Keyed& k : sorted) {
        *tail = k.item;
        tail = &k.item->next;
    }
    *tail = nullptr;
    *list = head;
}

// Moves the whole group by one common distance along one axis, so the placements keep their
// positions relative to one another. The distance is the smallest that any placement allows,
// limited by the envelope and by the sheet edges at 0.
void SlideGroupIntoCorner(PlacedItem* items, NestPolygon* envelope) {
    double dx = kNone, dy = kNone;
    for (PlacedItem* it = items; it; it = it->next)
        for (NestPlacement* p = it->placements; p; p = p->next) {
            NestPolygon* o = PlacedItemOutline(it, p);
            if (!o) continue;
            // An outline that already overlaps the envelope blocks both axes. The break leaves
            // just this item's placements, but later minima cannot rise above 0 again, so the
            // group stays where it is.
            if (envelope && Overlap(envelope, o) == 1) {
                dx = dy = 0;
                FreePolygonList(o);
                break;
            }
            const NestBox b = BoxOf(o);
            for (int axis = 0; axis < 2; ++axis) {
                const bool alongX = axis == 0;
                double g = envelope ? Gap(alongX, envelope, o) : kNone;
                g = std::fmin(g, alongX ? b.minX : b.minY);
                // The measured gap is tried on the outline and then undone. If the outline
                // overlaps the envelope there, the axis is blocked for the whole group.
                MoveAlong(o, alongX, -g);
                const bool bad = envelope && Overlap(envelope, o) == 1;
                MoveAlong(o, alongX, g);
                double& d = alongX ? dx : dy;
                d = bad ? 0 : std::fmin(d, g);
            }
            FreePolygonList(o);
        }
    // Both distances are still kNone when no outline could be built; without this exit the group
    // would be moved by 1e32.
    if (std::fabs(std::fmax(dx, dy) - kNone) < 0.0001) return;
    // The axis with more room wins, and a tie goes down. With dx = 3 and dy = 5 the group moves
    // down by 4.9998; the 0.0002 held back keeps it from touching what stopped it.
    const bool down = dy >= dx;
    const double d = std::fmax(0.0, (down ? dy : dx) - 0.0002);
    if (d <= 0) return;
    for (PlacedItem* it = items; it; it = it->next)
        for (NestPlacement* p = it->placements; p; p = p->next) {
            if (down) p->y -= d;
            else p->x -= d;
        }
}

// Pushes the placements one by one toward the origin, in list order and in a single round. A
// placement meets the earlier ones where they ended up and the later ones where they started, so
// the list order affects the result. Two routes are tried for each, x then y and y then x, and the
// better one is written to the placement.
void CompactPlacements(PlacedItem* items, NestPolygon* envelope, const NestBox& rect) {
    // A lone item of shape kind 0 is judged by the rectangle area it would take up; otherwise the
    // routes are compared by the area swept.
    const bool single = items && !items->next && items->shape && items->shape->kind == 0;
    // Every placement's outline, kept current as placements move.
    struct Entry {
        PlacedItem* item;
        NestPlacement* p;
        NestPolygon* o;
    };
    std::vector<Entry> all;
    for (PlacedItem* it = items; it; it = it->next)
        for (NestPlacement* p = it->placements; p; p = p->next)
            if (NestPolygon* o = PlacedItemOutline(it, p)) all.push_back({it, p, o});
    for (std::size_t i = 0; i < all.size(); ++i) {
        NestPolygon* O = all[i].o;
        const NestBox B0 = BoxOf(O);
        // Travel is limited to the distance from the sheet edge at 0. An outline already past the
        // edge gets 0 rather than a negative distance, which would push it back.
        const double u = std::fmax(B0.minX, 0.0), w = std::fmax(B0.minY, 0.0);
        // One pass along an axis: how far O may move toward -axis.
        auto pass = [&](bool alongX, double limit, bool* givenUp, bool checkGiveUp) -> double {
            // The pass leaves O moved by the distance it returns, so that the second pass of a
            // route starts there; the caller undoes both moves. When it gives up, O has not moved
            // and 0 is returned.
            double d = limit;
            if (envelope) {
                const int st = Overlap(envelope, O);
                if (st == 1) {
                    d = 0;
                } else if (st == 2) {
                    const double g = Gap(alongX, envelope, O);
                    MoveAlong(O, alongX, -g);
                    const bool bad = Overlap(envelope, O) == 1;
                    MoveAlong(O, alongX, g);
                    d = bad ? 0 : std::fmin(d, g);
                } else {
                    d = std::fmin(d, Gap(alongX, envelope, O));
                }
            }
            // If the part would still stick out of the rectangle after the longest move the
            // envelope allows, the route is dropped before the other outlines are tested. This is
            // checked in the first pass of a route, where B0 still describes where O stands.
            if (checkGiveUp && single) {
                const double far = alongX ? B0.maxX : B0.maxY, edge = alongX ? rect.maxX : rect.maxY;
                if (far - d > edge) {
                    *givenUp = true;
                    return 0;
                }
            }
            const NestBox ob = BoxOf(O);
            for (std::size_t j = 0; j < all.size(); ++j) {
                if (j == i) continue;
                NestPolygon* Q = all[j].o;
                const NestBox qb = BoxOf(Q);
                const double oLo = alongX ? ob.minY : ob.minX, oHi = alongX ? ob.maxY : ob.maxX;
                const double qLo = alongX ? qb.minY : qb.minX, qHi = alongX ? qb.maxY : qb.maxX;
                // Outlines whose boxes share no band across the direction of travel cannot meet;
                // boxes that merely touch sideways do not block either.
                if (qLo >= oHi || qHi <= oLo) continue;
                const double oMin = alongX ? ob.minX : ob.minY, oMax = alongX ? ob.maxX : ob.maxY;
                const double qMin = alongX ? qb.minX : qb.minY, qMax = alongX ? qb.maxX : qb.maxY;
                // Skips outlines out of reach behind and those lying ahead of O. With O starting
                // at 10 and d = 4, a Q ending at 5 is skipped because 5 < 6.
                if (qMax < oMin - d || qMin > oMax) continue;
                const double own = alongX ? u : w;
                double g;
                const int st = Overlap(Q, O);
                if (st != 0) {
                    // For a pair already in contact, Q is nudged 0.0002 against O's direction of
                    // travel to see whether the contact lies in the way. If they now overlap, O
                    // cannot move; if not, the gap is measured. Each branch puts Q back, as its
                    // outline is shared with the later tests.
                    MoveAlong(Q, alongX, 0.0002);
                    const int st2 = Overlap(Q, O);
                    if (st2 == 1) {
                        g = 0;
                        MoveAlong(Q, alongX, -0.0002);
                    } else if (st2 == 2) {
                        MoveAlong(Q, alongX, -0.0002);
                        // O goes back by the distance tried, whatever the
                        // test finds: left where it was tried, later slides
                        // of other parts met it there instead of where its
                        // placement keeps it.
                        const double tried = std::fmin(Gap(alongX, Q, O), own);
                        MoveAlong(O, alongX, -tried);
                        const bool over = Overlap(Q, O) == 1;
                        MoveAlong(O, alongX, tried);
                        g = over ? 0 : tried;
                    } else {
                        g = std::fmin(Gap(alongX, Q, O), own);
                        MoveAlong(Q, alongX, -0.0002);
                    }
                } else {
                    g = Gap(alongX, Q, O);
                }
                d = std::fmin(d, g);
            }
            // Keeps 0.0002 clear of the nearest obstacle, so a free distance of 0.0002 or less
            // gives no move at all.
            const double move = std::fmax(0.0, d - 0.0002);
            MoveAlong(O, alongX, -move);
            return move;
        };
        bool aGivenUp = false, bGivenUp = false;
        // Option A: x then y.
        double ax = pass(true, u, &aGivenUp, true), ay = 0;
        if (!aGivenUp) ay = pass(false, w, &aGivenUp, false);
        // Takes O back to its starting position so that the second route is measured from the same
        // place as the first.
        MoveAlong(O, true, ax);
        MoveAlong(O, false, ay);
        bool recorded = false;
        double rx = 0, ry = 0, areaA = 0;
        // Area from the rectangle's lower corner to the part's moved far corner. It is 0 when the
        // part ends at or before that corner on either axis, meaning that it takes nothing from
        // the rectangle.
        auto areaOf = [&](double mx, double my) {
            if (!single) return 0.0;
            const double X = B0.maxX - mx, Y = B0.maxY - my;
            return (X > rect.minX && Y > rect.minY) ? (X - rect.minX) * (Y - rect.minY) : 0.0;
        };
        // A route counts only if the part ends strictly inside the rectangle's far edges.
        if (!aGivenUp && B0.maxX - ax < rect.maxX && B0.maxY - ay < rect.maxY) {
            recorded = true;
            rx = ax;
            ry = ay;
            areaA = areaOf(ax, ay);
        }
        // Option B: y then x.
        double by = pass(false, w, &bGivenUp, true), bx = 0;
        if (!bGivenUp) bx = pass(true, u, &bGivenUp, false);
        MoveAlong(O, true, bx);
        MoveAlong(O, false, by);
        if (!bGivenUp) {
            if (aGivenUp) {
                recorded = true;
                rx = bx;
                ry = by;
            } else if (B0.maxX - bx < rect.maxX && B0.maxY - by < rect.maxY) {
                const double h = B0.height, wd = B0.width;
                // Compares the areas swept by the two moves. For h = 4 and wd = 6, moving 1 in x
                // and 2 in y gives (4 - 2) * 1 + 2 * 6 = 14, which beats 2 in x and 1 in y with (4
                // - 1) * 2 + 6 * 1 = 12.
                const bool sweptMore = (h - by) * bx + by * wd > (h - ry) * rx + wd * ry;
                bool takeB;
                if (single) {
                    const double areaB = areaOf(bx, by);
                    // The smaller used area wins. When both are practically 0 they say nothing,
                    // and the swept area decides.
                    if (areaA > areaB + 0.0001) takeB = true;
                    else if (areaA >= 0.0001 || areaB >= 0.0001) takeB = false;
                    else takeB = sweptMore;
                } else {
                    takeB = sweptMore;
                }
                // Without a recorded first route, areaA and the first moves are still 0 and the
                // comparison means nothing, so the second route is taken regardless.
                if (takeB || !recorded) {
                    recorded = true;
                    rx = bx;
                    ry = by;
                }
            }
        }
        // Placement and stored outline move together; otherwise the placements still to come would
        // be tested against an outdated position. If no route was recorded, the placement stays
        // put.
        if (recorded && (rx != 0 || ry != 0)) {
            all[i].p->x -= rx;
            all[i].p->y -= ry;
            MovePolygon(O, -rx, -ry);
        }
    }
    for (Entry& e : all) FreePolygonList(e.o);
}

// Turns items of several parts or placements into items of one part each, which is the form
// PlacedItemOutline can describe in full. A shape of two members placed three times gives six
// items. They are put in front one by one, so the order is reversed; the item number is shared by
// the pieces.
void SplitPlacedShapes(PlacedItem** list) {
    PlacedItem* out = nullptr;
    for (PlacedItem* it = *list; it; it = it->next) {
        if (!it->shape) continue;
        const PartEntry* first = it->shape->members;
        const PartType* head = first ? first->partType : nullptr;
        for (const NestPlacement* ip = it->placements; ip; ip = ip->next)
            for (const PartEntry* me = it->shape->members; me; me = me->next)
                for (const NestPlacement* mp = me->placements; mp; mp = mp->next) {
                    PartType* pt = me->partType;
                    if (!pt || !pt->outline || !head) continue;
                    NestPlacement full = *mp;
                    full.next = nullptr;
                    // Member placements of a shape turn about its first
                    // member's first corner.
                    const PolyVertex* v0 = head->outline->head;
                    // The member placement is combined with the item placement, since the new
                    // item's own placement is the identity and the member has to carry the whole
                    // position.
                    ComposePlacement(&full, ip, v0->x, v0->y, it->shape->box.minX, it->shape->box.minY);
                    PlacedItem* single = SingleItem(pt, full, it->strategy);
                    single->itemNo = it->itemNo;
                    single->owner = it->owner;
                    single->inHole = it->inHole;
                    single->next = out;
                    out = single;
                }
    }
    FreePlacedShapeItems(*list);
    *list = out;
}

// The search placed copies of one representative type, the first in the run's sheet part list.
// Each such copy is replaced by an item of a group member that still has quantity, at the matching
// spot in the list. Items of other types pass through, and without a representative the list is
// left unchanged.
void AssignGroupPlacements(PartRef* parts, PlacedItem** list, int32_t) {
    const PartRef* only = PlaceRun().sheetPartList;
    PartType* R = only ? only->partType : nullptr;
    if (!R) return;
    const int32_t gid = R->groupNumber;
    PlacedItem* out = nullptr;
    PlacedItem** tail = &out;
    PlacedItem* consumed = nullptr;
    bool ended = false;
    PlacedItem* it = *list;
    while (it) {
        PlacedItem* next = it->next;
        const PartEntry* me = FirstMember(it);
        if (ended || !me || me->partType != R) {
            it->next = nullptr;
            *tail = it;
            tail = &it->next;
            it = next;
            continue;
        }
        while (it->placements && !ended) {
            PartType* M = nullptr;
            // Extra copies are considered only when no member has regular quantity left.
            for (int pass = 0; pass < 2 && !M; ++pass)
                for (PartRef* r = parts; r; r = r->next) {
                    PartType* c = r->partType;
                    if (c->groupNumber != gid) continue;
                    if ((pass == 0 ? c->quantityLeft : c->extraLeft) <= 0) continue;
                    // A later member replaces the choice only if its outline is larger and its
                    // priority number is not higher. Against area 5 and priority 2, a part of area
                    // 8 and priority 1 is taken, one of area 8 and priority 3 is not.
                    if (!M || (Area(c->outline) > Area(M->outline) && c->priority <= M->priority)) M = c;
                }
            if (!M) {
                // With nothing left to hand out, this item is released with its remaining
                // placements, and the items after it are passed on as they are.
                ended = true;
                break;
            }
            if (M->quantityLeft <= 0) --M->extraLeft;
            else --M->quantityLeft;
            NestPlacement* ip = it->placements;
            it->placements = ip->next;
            ip->next = nullptr;
            --it->copies;
            // The group placement of this copy, about the group outline's
            // first corner (the representative's outline set as searched).
            NestPlacement G = *me->placements;
            G.next = nullptr;
            const PolyVertex* g0 = R->groupOutline ? R->groupOutline->head : R->outline->head;
            ComposePlacement(&G, ip, g0->x, g0->y, it->shape->box.minX, it->shape->box.minY);
            NestPlacement N = G;
            // The copy of G also keeps its other fields; angle and position are then set for the
            // member, whose outline may be turned against the group outline by groupAngleOffset.
            N.angle = G.angle + M->groupAngleOffset;
            const PolyVertex* mg0 = M->groupOutline ? M->groupOutline->head : M->outline->head;
            // A detached copy is rotated, so the group outline itself stays unchanged.
            PolyVertex ref = M->groupVertex ? *M->groupVertex : *mg0;
            ref.prev = ref.next = nullptr;
            RotateVertex(&ref, mg0, G.angle);
            PolyVertex* c = PolygonCentroid(M->outline);
            RotateVertex(c, M->outline->head, N.angle);
            // Puts the member's centroid onto the reference vertex of the placed group outline.
            // With G at (100, 50), ref at (3, 2) and the turned centroid at (1, 1), N becomes
            // (102, 51), and the centroid lands on (103, 52).
            N.x = G.x + ref.x - c->x;
            N.y = G.y + ref.y - c->y;
            FreeVertices(c, 1);
            FreePlacementList(ip);
            PlacedItem* made = SingleItem(M, N, it->strategy);
            made->itemNo = it->itemNo;
            made->next = nullptr;
            *tail = made;
            tail = &made->next;
        }
        if (!it->placements || ended) {
            it->next = consumed;
            consumed = it;
        } else {
            it->next = nullptr;
            *tail = it;
            tail = &it->next;
        }
        it = next;
    }
    FreePlacedItemList(consumed);
    *list = out;
}

// Tries single parts at many angles and starting points, compacts each and keeps the best. If one
// is found, it replaces the list, whose parts are given back first; if none fits, list and
// quantities stay untouched. The parts in the list passed in must therefore already be booked.
void PlaceSingleBest(PartRef* candidates, const NestBox& rect, PlacedItem** list, NestPolygon* envelope,
                     PartRef* allParts) {
    const PlaceRunState& run = PlaceRun();
    const SystemControl& ctl = Geo().control;
    const double grow = run.rectGrowFraction;
    int32_t q0 = 0, q1 = 0;
    for (PartRef* r = allParts; r; r = r->next) {
        q0 += r->partType->quantity;
        q1 += r->partType->quantityLeft;
    }
    // Below a tenth of the total quantity, for example 9 left of 100, more starting points are
    // tried per angle.
    const bool few = q1 < 0.1 * q0;
    // The limit reaches into the grown part of the rectangle only for the very last part. With
    // maxX = 50, width 40 and a fraction of 0.1 it becomes 54.
    const double xLimit = run.rectGrownX && q1 == 1 ? rect.maxX + grow * rect.width : rect.maxX;
    const double yLimit = run.rectGrownY && q1 == 1 ? rect.maxY + grow * rect.height : rect.maxY;
    // The largest free region of the box up to the limits.
    double wFree = rect.width, hFree = rect.height, aFree = rect.area;
    {
        NestBox lim;
        SetBox(0, 0, xLimit, yLimit, &lim);
        NestPolygon* a = BoxToPolygon(&lim);
        // The box goes into the merge clockwise and the envelope counter-clockwise. Without an
        // envelope or a merge result, the rectangle's own measures serve as bounds.
        if (!IsPolygonClockwise(a)) ReversePolygon(a);
        NestPolygon* b = envelope ? CopyPolygon(envelope) : nullptr;
        if (b && IsPolygonClockwise(b)) ReversePolygon(b);
        int status = 0;
        NestPolygon* m = b ? MergePolygons(&a, &b, 0, &status) : nullptr;
        if (m) {
            const NestBox mb = BoxOf(m);
            wFree = mb.width;
            hFree = mb.height;
            aFree = Area(m);
        }
        FreePolygonList(m);
        FreePolygonList(a);
        FreePolygonList(b);
    }
    int32_t candidateCount = 0, group = -1;
    bool oneGroup = true;
    for (PartRef* r = candidates; r; r = r->next) {
        ++candidateCount;
        if (r->partType->quantityLeft <= 0) continue;
        if (group < 0) group = r->partType->groupNumber;
        else if (r->partType->groupNumber != group) oneGroup = false;
    }
    struct Best {
        PlacedItem* item = nullptr;
        PartType* pt = nullptr;
        NestBox box;
        double used = 0, score = 0, angle = 0;
        bool aligned = false;
    } best;
    auto score = [&](const PartType* pt, double used, bool aligned, const NestBox& W) {
        // The power above 1 favours large parts at equal use of space: area 4 in 5 scores about
        // 2.26, area 2 in 2.5 about 1.35. The caller must keep used away from 0, as it is the
        // divisor.
        double s = std::pow(Area(pt->outline), 1.75) / used;
        if (aligned) s *= 1.1;
        const int32_t fill = GroupRect().fillDirection;
        if ((fill == 1 && W.maxX - rect.minX > W.maxY - rect.minY) || (fill == 2 && W.maxY - rect.minY > W.maxX - rect.minX))
            s *= 1.05;
        return s;
    };
    auto tryAngle = [&](PartType* K, double angle, int trials, double slack) {
        // The sine of the doubled difference vanishes at each quarter turn, so a box-like part
        // counts as aligned at 0, 90, 180 and 270 degrees from its reference angle.
        const bool aligned = K->BoxLike && std::fabs(std::sin(2 * (angle - K->referenceAngle))) < 0.0001;
        for (int t = 1; t <= trials; ++t) {
            NestPlacement turn;
            turn.angle = angle;
            NestPolygon* o = CopyPolygon(K->outline);
            PlacePolygonAbout(o, K->outline->head, &turn);
            const NestBox ob = BoxOf(o);
            FreePolygonList(o);
            // The turned size is the same for the remaining starting points, so the whole angle is
            // given up.
            if (ob.width > wFree + 0.0001 || ob.height > hFree + 0.0001) return;
            double px, py;
            // Indexed by t - 4, so at most nine trials may be asked for.
            static const double fs[6] = {0.25, 0.75, 0.875, 0.625, 0.375, 0.125};
            if (t == 1) {
                px = rect.minX + 0.001;
                py = rect.minY + 0.001;
            } else if (t == 2) {
                px = rect.maxX - 0.001;
                py = rect.maxY - 0.001;
            } else if (t == 3) {
                px = 0.5 * (rect.minX + rect.maxX) - 0.001;
                py = 0.5 * (rect.minY + rect.maxY) - 0.001;
            } else {
                px = rect.minX + fs[t - 4] * rect.width;
                py = rect.minY + fs[t - 4] * rect.height;
            }
            NestPlacement full = turn;
            // The starting point is where the lower left corner of the turned outline's box goes.
            // Different starts matter because the sliding can stop at different obstacles.
            full.x = px - ob.minX;
            full.y = py - ob.minY;
            PlacedItem* item = SingleItem(K, full, 6);
            CompactPlacements(item, envelope, rect);
            NestBox W;
            GetPlacedItemsBox(item, &W);
            const double spw = Geo().limits.smallestPartWidth;
            // At the sheet's edge, a leftover strip narrower than the smallest part is counted as
            // used. With the edge at 100, the part ending at 97 and a smallest width of 5, the use
            // is counted up to 100.
            const double X2 = GroupRect().atSheetRight && rect.maxX - W.maxX < spw ? rect.maxX : W.maxX;
            const double Y2 = GroupRect().atSheetTop && rect.maxY - W.maxY < spw ? rect.maxY : W.maxY;
            double U = (X2 - rect.minX) * (Y2 - rect.minY);
            if (W.maxX < rect.minX || W.maxY < rect.minY) U = 0;
            bool win = false;
            if (W.maxX + 0.001 > xLimit || W.maxY + 0.001 > yLimit) {
                win = false;
            } else if (U >= 0.0001) {
                // A new try must score over 1 percent better; within 1 percent the one nearer the
                // origin wins. Against 2.00, a score of 2.03 wins outright and 1.99 only by
                // position. A best that uses none of the rectangle is not displaced here.
                const double S = score(K, U, aligned, W);
                if (!best.item) win = true;
                else if (best.used > 0.0001) {
                    const double bs = best.score;
                    win = S > 1.01 * bs || (S > 0.99 * bs && NearerOrigin(W, best.box, slack));
                }
                if (win) best.score = S;
            } else {
                // Among tries that use nothing of the rectangle the larger part wins. For the same
                // part type an aligned angle goes first, then the position nearer the origin.
                if (best.item && best.used <= 0.0001 && Area(K->outline) <= Area(best.pt->outline)) {
                    if (K != best.pt) win = false;
                    else if (aligned && !best.aligned) win = true;
                    else if (!aligned && best.aligned) win = false;
                    else win = NearerOrigin(W, best.box, slack);
                } else {
                    win = true;
                }
                if (win) best.score = 0;
            }
            if (win) {
                // best owns its item, so the loser of each comparison is freed at once.
                if (best.item) FreePlacedShapeItems(best.item);
                best.item = item;
                best.pt = K;
                best.box = W;
                best.used = U;
                best.angle = angle;
                best.aligned = aligned;
            } else {
                FreePlacedShapeItems(item);
            }
        }
    };
    for (PartRef* r = candidates; r; r = r->next) {
        PartType* K = r->partType;
        if (!K->outline) continue;
        // A part without regular quantity left is tried only when it is the sole candidate.
        if (K->quantityLeft <= 0 && candidateCount > 1) continue;
        if (Area(K->outline) > aFree) continue;
        bool last = true;
        // With several groups among the candidates, one member stands for its group: the last in
        // the list that still has quantity.
        if (!oneGroup)
            for (PartRef* s = r->next; s; s = s->next)
                if (s->partType->groupNumber == K->groupNumber && s->partType->quantityLeft > 0) last = false;
        if (!last) continue;
        const bool room = aFree - rect.area > 0.25 * Area(K->outline);
        const int trials = candidateCount == 1 ? 9 : few ? 5 : 3;
        std::vector<double> angles;
        if (K->angleMode == 8) {
            if (candidateCount < ctl.groupLimit || K->outline->count > 23) {
                // Gives 72 angles where there is room beyond the rectangle, otherwise 24. The end
                // at 359 degrees keeps rounding in the sum from adding a full turn.
                const double step = (room ? 5.0 : 15.0) * kPi / 180;
                for (double a = 0; a < 359.0 * kPi / 180; a += step) angles.push_back(a);
            } else {
                double lastAngle = 0;
                const PolyVertex* v = K->outline->head;
                for (int32_t i = 0; i < K->outline->count; ++i, v = v->next) {
                    // Turns an edge of the outline parallel to the x axis. The remainder compares
                    // across the full turn, so 175 and -175 degrees count as 10 apart and the
                    // second is skipped.
                    const double a = -std::atan2(v->next->y - v->y, v->next->x - v->x);
                    if (std::fabs(std::remainder(a - lastAngle, 2 * kPi)) < 15.0 * kPi / 180) continue;
                    angles.push_back(a);
                    lastAngle = a;
                }
            }
        } else {
            for (const ValueNode* a = K->angles; a; a = a->next) angles.push_back(a->value);
        }
        for (double a : angles) tryAngle(K, a, trials, 0);
    }
    if (!best.item) return;
    // A part standing on its upper half may do better turned by a half turn.
    {
        NestPolygon* o = PlacedItemOutline(best.item, best.item->placements);
        PolyVertex* c = o ? PolygonCentroid(o) : nullptr;
        const NestBox ob = o ? BoxOf(o) : NestBox();
        const bool low = !c || c->y - ob.minY <= 0.51 * ob.height;
        if (c) FreeVertices(c, 1);
        FreePolygonList(o);
        if (!low) {
            PartType* K = best.pt;
            const double turned = best.angle + kPi;
            bool allowed = K->angleMode == 8;
            // Comparing cosines accepts angles that differ by full turns.
            for (const ValueNode* a = K->angles; a && !allowed; a = a->next)
                allowed = std::fabs(std::cos(a->value - turned) - 1) < 0.0001;
            // The half turn gets all nine starts and a slack of 1 percent of the box's width plus
            // height, so it can win a near tie even if it ends slightly farther out.
            if (allowed) tryAngle(K, turned, 9, 0.01 * (best.box.width + best.box.height));
        }
    }
    // The old parts are given back before their items are freed, because the shapes say what to
    // return; the new part is booked last.
    for (PlacedItem* it = *list; it; it = it->next) ReturnItemQuantity(it);
    FreePlacedShapeItems(*list);
    *list = best.item;
    best.item->next = nullptr;
    best.item->itemNo = PlaceRun().nextItemNumber++;
    ConsumeShapeParts(best.item->shape);
}

}  // namespace tsl
