// Outline thinning for array gaps (see ArrayGaps.h).
#include "nesting/tessala/place/ArrayGaps.h"

#include <cmath>

#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/OverlapTest.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/nest/GeometryServices.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/pack/AreaNesting.h"
#include "nesting/tessala/pack/FreeAreaCut.h"
#include "nesting/tessala/pack/EdgeRows.h"
#include "nesting/tessala/pack/GroupRefinement.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"

#include <algorithm>
#include <vector>

namespace tsl {
namespace {

// The turn at v: negative at a reflex corner of a counter-clockwise ring.
double Turn(const PolyVertex* v) {
    const PolyVertex* p = v->prev;
    const PolyVertex* q = v->next;
    return (q->y - v->y) * (v->x - p->x) - (v->y - p->y) * (q->x - v->x);
}

// Proper crossing of a-b and c-d (touching does not count).
bool Cross(const PolyVertex* a, const PolyVertex* b, const PolyVertex* c, const PolyVertex* d) {
    const int s1 = TurnDirectionXY(a->x, a->y, b->x, b->y, c->x, c->y);
    const int s2 = TurnDirectionXY(a->x, a->y, b->x, b->y, d->x, d->y);
    const int s3 = TurnDirectionXY(c->x, c->y, d->x, d->y, a->x, a->y);
    const int s4 = TurnDirectionXY(c->x, c->y, d->x, d->y, b->x, b->y);
    return s1 * s2 < 0 && s3 * s4 < 0;
}

// The chord p-q of v's neighbours against the edges from q's successor to
// p's predecessor.
bool ChordClear(const NestPolygon* polygon, const PolyVertex* v) {
    if (polygon->count <= 4) return true;
    const PolyVertex* p = v->prev;
    const PolyVertex* q = v->next;
    for (const PolyVertex* e = q->next; e != p->prev; e = e->next)
        if (Cross(p, q, e, e->next)) return false;
    return true;
}

void Unlink(NestPolygon* polygon, PolyVertex* v) {
    v->prev->next = v->next;
    v->next->prev = v->prev;
    if (polygon->head == v) polygon->head = v->next;
    --polygon->count;
    v->next = v->prev = v;
    FreeVertices(v, 1);
}

// The reflex vertex with the largest (least negative) turn, optionally with
// a clear chord; none when no vertex qualifies.
PolyVertex* LeastReflex(const NestPolygon* polygon, bool chord, double* turn) {
    PolyVertex* pick = nullptr;
    double best = 0;
    PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        const double t = Turn(v);
        if (t < 0 && (!pick || t > best) && (!chord || ChordClear(polygon, v))) {
            pick = v;
            best = t;
        }
    }
    *turn = best;
    return pick;
}

NestContour* CopyContourList(const NestContour* list) {
    NestContour* head = nullptr;
    NestContour** tail = &head;
    for (; list; list = list->next) {
        *tail = CopyContour(list);
        (*tail)->next = nullptr;
        tail = &(*tail)->next;
    }
    return head;
}

// Every member outline of every placement of the item.
void AddCopyOutlines(const PlacedItem* item, std::vector<NestPolygon*>* out) {
    if (!item || !item->shape) return;
    for (const NestPlacement* p = item->placements; p; p = p->next)
        for (const PartEntry* m = item->shape->members; m; m = m->next)
            for (const NestPlacement* mp = m->placements; mp; mp = mp->next) {
                // Grid-mode parts keep their plain outline; the gaps are what
                // their spaced outlines leave free.
                const PartType* mt = m->partType;
                const NestPolygon* src = Engine().gridNesting && mt->spacedOutline ? mt->spacedOutline : mt->outline;
                NestPolygon* o = PlaceMemberInItem(mt, src, mp, item->shape, p);
                if (IsPolygonClockwise(o)) ReversePolygon(o);
                ReducePolygon(&o, 0.01);
                if (o) out->push_back(o);
            }
}

// ---- The array outline ----------------------------------------------------------------

// Cells of a block before the common start: the offset o (0 or a negative
// whole number of pitches) in pitches, rounded toward the nearer count.
int32_t CellsBefore(double o, double p) { return p > 0.0001 ? static_cast<int32_t>(0.5 - o / p) : 0; }

NestContour* MovedCopy(const NestContour* c, double dx, double dy) {
    NestContour* m = CopyContour(c);
    m->next = nullptr;
    if (dx != 0 || dy != 0) MoveContour(m, dx, dy);
    return m;
}

// A hole found once, with the translations it is copied to.
struct HoleCopies {
    std::vector<NestPolygon*>* out;
    void Add(const NestContour* hole, double dx, double dy) {
        NestPolygon* p = ContourToPolygon(hole);
        if (!p) return;
        if (!IsPolygonClockwise(p)) ReversePolygon(p);
        MovePolygon(p, dx, dy);
        ComputePolygonArea(p);
        out->push_back(p);
    }
};

// The union of two outer contours: the merge, or the envelope join of the
// two when the merge gives nothing. The first counter-clockwise contour is
// the result; the clockwise ones that are not too small go to *holes when
// asked for. Operands that touch without merging come back as one of them:
// the result then does not cover both, and *whole is cleared (an outline
// built from it does not bound every copy). No outline at all ends the run
// with the step's tag.
NestContour* UniteOutlines(const NestContour* a, const NestContour* b, const char* tag,
                           std::vector<NestContour*>* holes, bool* whole) {
    // The envelope join reaches toward -x and -y from its second operand:
    // the operand lying further that way goes first.
    NestBox ba, bb;
    GetContourBox(a, &ba);
    GetContourBox(b, &bb);
    if (bb.minX + bb.minY < ba.minX + ba.minY) std::swap(a, b);
    NestContour* r = UnionContourLists(a, b, 1);
    NestContour* outer = nullptr;
    for (NestContour* c = r; c;) {
        NestContour* n = c->next;
        c->next = nullptr;
        ComputeContourArea(c);
        if (!IsContourClockwise(c)) {
            if (!outer) outer = c;
            else FreeContourList(c);
        } else if (holes && !IsSmallContour(c)) {
            holes->push_back(c);
        } else {
            FreeContourList(c);
        }
        c = n;
    }
    if (!outer) {
        if (holes)
            for (NestContour* h : *holes) FreeContourList(h);
        ReportError(652, tag);
    }
    NestBox bo;
    GetContourBox(outer, &bo);
    const bool covers = bo.minX <= std::min(ba.minX, bb.minX) + 0.001 && bo.minY <= std::min(ba.minY, bb.minY) + 0.001 &&
                        bo.maxX >= std::max(ba.maxX, bb.maxX) - 0.001 && bo.maxY >= std::max(ba.maxY, bb.maxY) - 0.001;
    if (!covers && whole) *whole = false;
    return outer;
}

// The outline of `count` units laid `d` apart (dx, dy per unit), by
// doubling: lines of 2, 4, ... 64 units, the line then joined from the
// largest that fit. `pair` (two units) is taken when given.
NestContour* LineOfUnits(const NestContour* unit, const NestContour* pair, int32_t count, double dx, double dy,
                         const char* doubleTag, const char* joinTag, bool* whole) {
    std::vector<std::pair<int32_t, NestContour*>> pieces;
    pieces.push_back({1, MovedCopy(unit, 0, 0)});
    if (count >= 2) {
        if (pair) {
            pieces.push_back({2, MovedCopy(pair, 0, 0)});
        } else {
            NestContour* moved = MovedCopy(unit, dx, dy);
            pieces.push_back({2, UniteOutlines(unit, moved, doubleTag, nullptr, whole)});
            FreeContourList(moved);
        }
    }
    while (pieces.back().first * 2 <= count && pieces.back().first < 64) {
        const auto& [len, c] = pieces.back();
        NestContour* moved = MovedCopy(c, len * dx, len * dy);
        NestContour* u = UniteOutlines(c, moved, doubleTag, nullptr, whole);
        FreeContourList(moved);
        pieces.push_back({len * 2, u});
    }
    auto largest = [&](int32_t room) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].first <= room) k = i;
        return k;
    };
    std::size_t k = largest(count);
    NestContour* line = MovedCopy(pieces[k].second, 0, 0);
    int32_t at = pieces[k].first;
    while (at < count) {
        k = largest(count - at);
        NestContour* moved = MovedCopy(pieces[k].second, at * dx, at * dy);
        NestContour* u = UniteOutlines(line, moved, joinTag, nullptr, whole);
        FreeContourList(moved);
        FreeContourList(line);
        line = u;
        at += pieces[k].first;
    }
    for (auto& [len, c] : pieces) FreeContourList(c);
    return line;
}

// Joins a contour (consumed) into the outline; the holes the join closes
// are kept.
void JoinInto(NestContour** outline, NestContour* part, const char* tag, HoleCopies& holes, bool* whole) {
    std::vector<NestContour*> found;
    NestContour* u = UniteOutlines(*outline, part, tag, &found, whole);
    FreeContourList(part);
    FreeContourList(*outline);
    *outline = u;
    for (NestContour* h : found) {
        holes.Add(h, 0, 0);
        FreeContourList(h);
    }
}

// The unit outline of a block: its first copy's outline (spaced, or the
// cut outline of a common-cut part laid without common cuts) at the
// block's grid origin (its first placement less the block's offset).
NestContour* UnitOutline(const PlacedItem* item, int k) {
    const PlaceModuleState& m = PlaceModule();
    const PartEntry* member = item->shape->members;
    const PartType* pt = member->partType;
    const NestPolygon* src = pt->commonCutFlag == 1 && m.bestVariant == 0 ? pt->cutOutline : pt->spacedOutline;
    if (!src) src = pt->outline;
    NestPlacement at = *item->placements;
    at.next = nullptr;
    at.x -= m.blockOffsetX[k];
    at.y -= m.blockOffsetY[k];
    NestPolygon* o = PlaceMemberInItem(pt, src, member->placements, item->shape, &at);
    if (IsPolygonClockwise(o)) ReversePolygon(o);
    ReducePolygon(&o, 0.01);
    if (!o) return nullptr;
    NestContour* c = PolygonToContour(o);
    FreePolygonList(o);
    ComputeContourArea(c);
    return c;
}

// The outline of the laid-out array built from its cell (both blocks'
// units) by translation and unions, with the enclosed holes it finds
// copied to every place the pattern repeats them. Null when the array is
// too large to be joined whole, or when copies touch without merging (the
// holes found up to there are still collected).
NestContour* BuildArrayOutline(const ArrayCounts& c, PlacedItem* const blocks[2], bool mainGrid,
                               std::vector<NestPolygon*>* holeList) {
    const PlaceModuleState& m = PlaceModule();
    const double pitch[2] = {m.bestPitchX, m.bestPitchY};
    int32_t cnt[2][2];  // [block][axis]: columns along x, rows along y
    int32_t before[2][2];
    bool has[2];
    for (int k = 0; k < 2; ++k) {
        cnt[k][0] = mainGrid ? c.columns[k] : c.partialColumns[k];
        cnt[k][1] = mainGrid ? c.rows[k] : c.partialRows[k];
        has[k] = blocks[k] && cnt[k][0] * cnt[k][1] > 0;
        before[k][0] = CellsBefore(m.blockOffsetX[k], pitch[0]);
        before[k][1] = CellsBefore(m.blockOffsetY[k], pitch[1]);
    }
    int32_t common[2];
    for (int a = 0; a < 2; ++a) {
        if (has[0] && has[1]) common[a] = std::min(cnt[0][a] - before[0][a], cnt[1][a] - before[1][a]);
        else common[a] = has[0] ? cnt[0][a] - before[0][a] : cnt[1][a] - before[1][a];
    }
    if (common[0] < 1 || common[1] < 1) return nullptr;
    for (int a = 0; a < 2; ++a)
        if (pitch[a] <= 0.0001 && std::max(cnt[0][a], cnt[1][a]) > 1) return nullptr;
    NestContour* unit[2] = {};
    for (int k = 0; k < 2; ++k)
        if (has[k]) unit[k] = UnitOutline(blocks[k], k);
    if ((has[0] && !unit[0]) || (has[1] && !unit[1])) {
        FreeContourList(unit[0]);
        FreeContourList(unit[1]);
        return nullptr;
    }
    HoleCopies holes{holeList};
    bool whole = true;  // every union so far covers both its operands
    // Copies of found holes at every (i, j) of the given ranges.
    auto spread = [&](std::vector<NestContour*>& found, int32_t ni, int32_t nj) {
        for (NestContour* h : found) {
            for (int32_t i = 0; i < ni; ++i)
                for (int32_t j = 0; j < nj; ++j) holes.Add(h, i * pitch[0], j * pitch[1]);
            FreeContourList(h);
        }
        found.clear();
    };
    // The cell.
    NestContour* cell;
    std::vector<NestContour*> found;
    if (has[0] && has[1]) {
        cell = UniteOutlines(unit[0], unit[1], "N1-MERGE 1", &found, &whole);
        spread(found, common[0], common[1]);
        if (!whole) {
            // The two blocks' units touch without merging: no outline of
            // the cell bounds both, so none of the array is built.
            FreeContourList(cell);
            FreeContourList(unit[0]);
            FreeContourList(unit[1]);
            return nullptr;
        }
    } else {
        cell = MovedCopy(has[0] ? unit[0] : unit[1], 0, 0);
    }
    auto product = [&] { return static_cast<double>(common[0]) * common[1] * cell->count; };
    if (product() > 5000) {
        NestPolygon* p = ContourToPolygon(cell);
        DropFlatVertices(p);
        FreeContourList(cell);
        cell = PolygonToContour(p);
        ComputeContourArea(cell);
        FreePolygonList(p);
    }
    const int a = m.bestRowFirst == 1 ? 0 : 1;  // the first direction
    const int b = 1 - a;
    const bool rowFirst = a == 0;
    auto step = [&](int axis, double n, double* dx, double* dy) {
        *dx = axis == 0 ? n * pitch[0] : 0;
        *dy = axis == 1 ? n * pitch[1] : 0;
    };
    double dx, dy;
    // Two neighbouring cells: the holes between them repeat along every line.
    NestContour* pair = nullptr;
    if (std::max(cnt[0][a], cnt[1][a]) > 1) {
        step(a, 1, &dx, &dy);
        NestContour* moved = MovedCopy(cell, dx, dy);
        pair = UniteOutlines(cell, moved, rowFirst ? "N1-MERGE 2" : "N1-MERGE 12", &found, &whole);
        FreeContourList(moved);
        for (NestContour* h : found) {
            for (int32_t i = 0; i + 1 < common[a]; ++i)
                for (int32_t j = 0; j < common[b]; ++j) {
                    double hx, hy, lx, ly;
                    step(a, i, &hx, &hy);
                    step(b, j, &lx, &ly);
                    holes.Add(h, hx + lx, hy + ly);
                }
            FreeContourList(h);
        }
        found.clear();
    }
    NestContour* outline = nullptr;
    if (product() < 10000) {
        step(a, 1, &dx, &dy);
        NestContour* line = LineOfUnits(cell, pair, common[a], dx, dy, rowFirst ? "N1-MERGE 3" : "N1-MERGE 13",
                                        rowFirst ? "N1-MERGE 4" : "N1-MERGE 14", &whole);
        // Cells one block has beyond the common ones, joined one by one
        // with that block's own unit; their holes repeat on every line.
        std::vector<NestPolygon*> lineHoles;
        HoleCopies lh{&lineHoles};
        const int kb = before[0][a] >= 1 ? 0 : before[1][a] >= 1 ? 1 : -1;
        if (kb >= 0 && unit[kb])
            for (int32_t i = 1; i <= before[kb][a]; ++i) {
                step(a, -i, &dx, &dy);
                JoinInto(&line, MovedCopy(unit[kb], dx, dy), rowFirst ? "N1-MERGE 5" : "N1-MERGE 15", lh, &whole);
            }
        const int32_t after0 = cnt[0][a] - before[0][a] - common[a], after1 = cnt[1][a] - before[1][a] - common[a];
        const int ka = has[0] && after0 > 0 ? 0 : has[1] && after1 > 0 ? 1 : -1;
        if (ka >= 0)
            for (int32_t i = 1; i <= (ka == 0 ? after0 : after1); ++i) {
                step(a, common[a] + i - 1, &dx, &dy);
                JoinInto(&line, MovedCopy(unit[ka], dx, dy), rowFirst ? "N1-MERGE 6" : "N1-MERGE 16", lh, &whole);
            }
        for (NestPolygon* h : lineHoles) {
            for (int32_t j = 0; j < common[b]; ++j) {
                double lx, ly;
                step(b, j, &lx, &ly);
                NestPolygon* q = CopyPolygon(h);
                MovePolygon(q, lx, ly);
                ComputePolygonArea(q);
                holeList->push_back(q);
            }
            FreePolygonList(h);
        }
        // The lines: two neighbours (their holes repeat between every two
        // lines), doubling, then the lines one block has beyond the others.
        NestContour* linePair = nullptr;
        if (std::max(cnt[0][b], cnt[1][b]) > 1) {
            step(b, 1, &dx, &dy);
            NestContour* moved = MovedCopy(line, dx, dy);
            linePair = UniteOutlines(line, moved, rowFirst ? "N1-MERGE 7" : "N1-MERGE 17", &found, &whole);
            FreeContourList(moved);
            const int32_t positions = std::max(has[0] ? cnt[0][b] : 0, has[1] ? cnt[1][b] : 0) - 1;
            for (NestContour* h : found) {
                for (int32_t j = 0; j < positions; ++j) {
                    step(b, j, &dx, &dy);
                    holes.Add(h, dx, dy);
                }
                FreeContourList(h);
            }
            found.clear();
        }
        step(b, 1, &dx, &dy);
        outline = LineOfUnits(line, linePair, common[b], dx, dy, rowFirst ? "N1-MERGE 8" : "N1-MERGE 18",
                              rowFirst ? "N1-MERGE 9" : "N1-MERGE 19", &whole);
        FreeContourList(line);
        FreeContourList(linePair);
        // A block's own line: its unit along the first direction, from its
        // first cell, joined into the outline. The units of one block alone
        // may lie apart (the other block's copies sit between them): the
        // line then does not merge, and its units are joined one by one.
        auto joinBlockLine = [&](int k, double along, const char* tag) {
            double ux, uy, sx, sy;
            step(a, 1, &ux, &uy);
            bool lineWhole = true;
            NestContour* l = LineOfUnits(unit[k], nullptr, cnt[k][a], ux, uy, k == 0 ? (rowFirst ? "MERGE 10.1" : "MERGE 20.1") : (rowFirst ? "MERGE 11.1" : "MERGE 21.1"),
                                         k == 0 ? (rowFirst ? "MERGE 10.2" : "MERGE 20.2") : (rowFirst ? "MERGE 11.2" : "MERGE 21.2"), &lineWhole);
            step(a, -before[k][a], &ux, &uy);
            step(b, along, &sx, &sy);
            if (lineWhole) {
                MoveContour(l, ux + sx, uy + sy);
                JoinInto(&outline, l, tag, holes, &whole);
                return;
            }
            FreeContourList(l);
            for (int32_t i = 0; i < cnt[k][a]; ++i) {
                double ix, iy;
                step(a, i, &ix, &iy);
                JoinInto(&outline, MovedCopy(unit[k], ux + sx + ix, uy + sy + iy), tag, holes, &whole);
            }
        };
        const char* tag1 = rowFirst ? "N1-MERGE 10.1" : "N1-MERGE 20.1";
        const char* tag2 = rowFirst ? "N1-MERGE 11.1" : "N1-MERGE 21.1";
        const int lb = has[0] && before[0][b] >= 1 ? 0 : has[1] && before[1][b] >= 1 ? 1 : -1;
        if (lb >= 0)
            for (int32_t j = 1; j <= before[lb][b]; ++j) joinBlockLine(lb, -j, lb == 0 ? tag1 : tag2);
        const int32_t beyond0 = cnt[0][b] - before[0][b] - common[b], beyond1 = cnt[1][b] - before[1][b] - common[b];
        const int la = has[0] && beyond0 > 0 ? 0 : has[1] && beyond1 > 0 ? 1 : -1;
        if (la >= 0)
            for (int32_t j = 1; j <= (la == 0 ? beyond0 : beyond1); ++j)
                joinBlockLine(la, common[b] + j - 1, la == 0 ? tag1 : tag2);
    }
    FreeContourList(pair);
    FreeContourList(cell);
    FreeContourList(unit[0]);
    FreeContourList(unit[1]);
    // Copies that touch without merging were left out of the outline: it
    // would not bound the array, so its enclosed holes alone are used.
    if (!whole) {
        FreeContourList(outline);
        outline = nullptr;
    }
    return outline;
}

// A hole the pattern gives twice (found by two unions and copied over the
// same places) is nested once: both copies would take parts on one spot.
void DropRepeatedGaps(std::vector<NestPolygon*>& v) {
    std::vector<NestPolygon*> kept;
    std::vector<NestBox> boxes;
    for (NestPolygon* p : v) {
        NestBox b;
        GetPolygonBox(p, &b);
        bool seen = false;
        for (std::size_t i = 0; i < kept.size() && !seen; ++i) {
            const NestBox& k = boxes[i];
            seen = std::fabs(k.minX - b.minX) < 0.001 && std::fabs(k.minY - b.minY) < 0.001 &&
                   std::fabs(k.maxX - b.maxX) < 0.001 && std::fabs(k.maxY - b.maxY) < 0.001 &&
                   std::fabs(std::fabs(kept[i]->area) - std::fabs(p->area)) < 0.001;
        }
        if (seen) {
            FreePolygonList(p);
            continue;
        }
        kept.push_back(p);
        boxes.push_back(b);
    }
    v.swap(kept);
}

void SortByBoxX(std::vector<NestPolygon*>& v) {
    std::stable_sort(v.begin(), v.end(), [](const NestPolygon* a, const NestPolygon* b) {
        NestBox ba, bb;
        GetPolygonBox(a, &ba);
        GetPolygonBox(b, &bb);
        return ba.minX < bb.minX - 0.0001 || (std::fabs(ba.minX - bb.minX) <= 0.0001 && ba.minY < bb.minY - 0.0001);
    });
}

}  // namespace

void FillArrayGaps(ArrayCounts* counts, PlacedItem* block1, PlacedItem* block2, const NestBox* extent,
                   PlacedItem** out) {
    if (!counts || !extent || !out) return;
    for (int b = 0; b < 2; ++b) {
        if (counts->rows[b] == 0 || counts->columns[b] == 0) counts->rows[b] = counts->columns[b] = 0;
        if (counts->partialRows[b] == 0 || counts->partialColumns[b] == 0)
            counts->partialRows[b] = counts->partialColumns[b] = 0;
    }
    const bool mainGrid = counts->rows[0] * counts->columns[0] + counts->rows[1] * counts->columns[1] > 0;
    int32_t copies = 0;
    for (int b = 0; b < 2; ++b)
        copies += mainGrid ? counts->rows[b] * counts->columns[b] : counts->partialRows[b] * counts->partialColumns[b];
    if (copies == 0) return;
    const PlacedItem* first = block1 ? block1 : block2;
    if (!first || !first->shape || !first->shape->members) return;
    const PartType* pt = first->shape->members->partType;
    const double waste = extent->area - pt->outlineArea * copies;
    if (waste < Geo().limits.smallestPartArea) return;
    // The array's outline and the holes enclosed between its copies.
    PlacedItem* const blocks[2] = {block1, block2};
    std::vector<NestPolygon*> holes, pockets;
    NestContour* outline = BuildArrayOutline(*counts, blocks, mainGrid, &holes);
    const PlaceModuleState& m = PlaceModule();
    // Common cuts: the array shares its item box's border, so the box
    // belongs to the array.
    if (outline && Engine().gridNesting && pt->commonCutFlag == 1 && m.bestVariant != 0 && block1 &&
        block1->extent.width * block1->extent.height > 0.0001) {
        NestPolygon* box = BoxToPolygon(&block1->extent);
        NestContour* bc = PolygonToContourCCW(box);
        FreePolygonList(box);
        bool whole = true;
        NestContour* u = UniteOutlines(outline, bc, "N1-MERGE 22", nullptr, &whole);
        FreeContourList(bc);
        FreeContourList(outline);
        outline = u;
        if (!whole) {
            FreeContourList(outline);
            outline = nullptr;
        }
    }
    if (outline) {
        // The blocks' items take the array outline as theirs.
        NestPolygon* own = ContourToPolygon(outline);
        if (IsPolygonClockwise(own)) ReversePolygon(own);
        ComputePolygonArea(own);
        for (PlacedItem* it : blocks) {
            if (!it) continue;
            FreePolygonList(it->outline);
            it->outline = CopyPolygon(own);
        }
        FreePolygonList(own);
        // Pockets: what the outline leaves of the extent box.
        NestPolygon* e = BoxToPolygon(extent);
        NestContour* ec = PolygonToContour(e);
        FreePolygonList(e);
        if (!IsContourClockwise(ec)) ReverseContour(ec);
        NestContour* oc = CopyContour(outline);
        oc->next = nullptr;
        int status = 0;
        NestContour* r = MergeContours(&ec, &oc, 1, &status);
        for (NestContour* c = r; c; c = c->next) {
            ComputeContourArea(c);
            if (!IsContourClockwise(c) || IsSmallContour(c) || std::fabs(c->area) >= waste) continue;
            NestPolygon* p = ContourToPolygon(c);
            if (!IsPolygonClockwise(p)) ReversePolygon(p);
            ComputePolygonArea(p);
            pockets.push_back(p);
        }
        FreeContourList(r);
        FreeContourList(outline);
    }
    // Whatever is nested into a gap is tested against every copy as well.
    std::vector<NestPolygon*> outlines;
    AddCopyOutlines(block1, &outlines);
    AddCopyOutlines(block2, &outlines);
    NestPolygon* obstacles = nullptr;
    for (NestPolygon* o : outlines) AppendPolygon(&obstacles, o);
    outlines.clear();
    DropRepeatedGaps(holes);
    SortByBoxX(holes);
    SortByBoxX(pockets);
    PlaceRunState& run = PlaceRun();
    PartRef* kept = run.sheetPartList;
    run.sheetPartList = Engine().runPartList;
    const int32_t owner = block1 ? block1->itemNo : (block2 ? block2->itemNo : 0);
    double last = 0;
    PlacedItem* reuse = nullptr;
    NestPolygon* previous = nullptr;
    auto nestGaps = [&](std::vector<NestPolygon*>& gaps, int inHole) {
        for (std::size_t i = 0; i < gaps.size(); ++i) {
            NestPolygon* gap = gaps[i];
            ReducePolygonToCount(gap, 10);
            ComputePolygonArea(gap);
            if (std::fabs(gap->area - last) < 0.0001) continue;
            PlacedItem* items = nullptr;
            if (reuse && previous) {
                items = RepeatItemsInTranslatedArea(gap, previous, reuse);
            }
            FreePlacedItemList(reuse);
            reuse = nullptr;
            if (!items) {
                SheetNest* result = NewSheetNest();
                static ValueNode zero;
                zero = ValueNode{};
                if (Engine().groupPacking) {
                    NestPolygon* copy = CopyPolygon(gap);
                    SheetNest* made = nullptr;
                    AreaNestingState& area = AreaNesting();
                    const NestPolygon* keptObstacles = area.obstacles;
                    area.obstacles = obstacles;
                    FillAreaByBlocks(&copy, -1, &zero, &made);
                    area.obstacles = keptObstacles;
                    if (made) MergeSheetNestInto(result, made);
                } else {
                    NestAlongEdges(gap, gap, gap, &zero, result, obstacles);
                }
                items = result->items;
                result->items = nullptr;
                FreeSheetNestList(result);
            }
            DropItemsOnOutlines(&items, obstacles);
            if (!items) {
                last = gap->area;
                previous = nullptr;
                continue;
            }
            reuse = DupPlacedItemList(items);
            previous = gap;
            for (PlacedItem* it = items; it; it = it->next) {
                it->owner = owner;
                it->inHole = inHole;
                // What later gaps take must keep off these as well.
                AddCopyOutlines(it, &outlines);
            }
            for (NestPolygon* o : outlines) AppendPolygon(&obstacles, o);
            outlines.clear();
            PrependPlacedItems(out, items);
        }
    };
    nestGaps(holes, 1);
    nestGaps(pockets, 0);
    FreePlacedItemList(reuse);
    run.sheetPartList = kept;
    for (NestPolygon* p : holes) FreePolygonList(p);
    for (NestPolygon* p : pockets) FreePolygonList(p);
    FreePolygonList(obstacles);
}

void DropItemsOnOutlines(PlacedItem** items, const NestPolygon* outlines) {
    if (!items || !outlines) return;
    PlacedItem** slot = items;
    while (PlacedItem* it = *slot) {
        std::vector<NestPolygon*> own;
        AddCopyOutlines(it, &own);
        bool hit = false;
        for (NestPolygon* o : own) {
            if (!hit && OverlapsAnyOutline(o, outlines)) hit = true;
            FreePolygonList(o);
        }
        if (!hit) {
            slot = &it->next;
            continue;
        }
        // Its copies go back to their part type.
        ReturnItemQuantity(it);
        *slot = it->next;
        it->next = nullptr;
        FreePlacedItemList(it);
    }
}

NestContour* UnionContourLists(const NestContour* a, const NestContour* b, int fallback) {
    NestContour* ca = CopyContourList(a);
    NestContour* cb = CopyContourList(b);
    NestContour* spareA = fallback ? CopyContourList(a) : nullptr;
    NestContour* spareB = fallback ? CopyContourList(b) : nullptr;
    int status = 0;
    NestContour* r = MergeContours(&ca, &cb, 1, &status);
    FreeContourList(ca);
    FreeContourList(cb);
    if (!r && fallback && spareA && spareB) {
        // The envelope takes both copies over.
        r = AddShadowToEnvelope(spareA, spareB);
        spareA = spareB = nullptr;
    }
    FreeContourList(spareA);
    FreeContourList(spareB);
    return r;
}

void ReducePolygonToCount(NestPolygon* polygon, int32_t n) {
    if (!polygon || !polygon->head) return;
    while (polygon->count > n && polygon->count > 3) {
        double t = 0;
        PolyVertex* v = LeastReflex(polygon, true, &t);
        // Nothing qualifies: the outline stays as it is.
        if (!v) break;
        Unlink(polygon, v);
    }
    ComputePolygonArea(polygon);
}

void DropFlatVertices(NestPolygon* polygon) {
    if (!polygon || !polygon->head) return;
    const double limit = 0.05 * Geo().limits.smallestPartArea;
    while (polygon->count >= 101) {
        double t = 0;
        PolyVertex* v = LeastReflex(polygon, false, &t);
        if (!v || std::fabs(t) >= limit) break;
        Unlink(polygon, v);
    }
    ComputePolygonArea(polygon);
}

}  // namespace tsl
