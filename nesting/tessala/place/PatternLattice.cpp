// The lattice trial of grid mode (see PatternLattice.h).
#include "nesting/tessala/place/PatternLattice.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/pack/ContactSlides.h"
#include "nesting/tessala/place/ArrayTrial.h"
#include "nesting/tessala/place/PlaceState.h"

namespace tsl {
namespace {

NestBox EmptyBox() {
    NestBox b;
    SetBox(0, 0, 0, 0, &b);
    return b;
}

// Needs n of at least 1, since boxes[0] is read before the loop; BuildPatternOutlines returns
// earlier when it has no members.
NestBox UnionOf(const NestBox* boxes, int n) {
    NestBox u = boxes[0];
    for (int k = 1; k < n; ++k) UnionBox(&u, &boxes[k], &u);
    return u;
}

// A mirrored copy of one of the part type's derived outlines, by the part
// type's mirror reference.
NestPolygon* SourceCopy(const PartType* pt, const NestPolygon* src, bool mirrored) {
    if (!src) src = pt->outline;
    if (!mirrored) return CopyPolygon(src);
    PolyVertex ref;
    ref.x = pt->pivotX;
    ref.y = pt->pivotY;
    return MirrorPolygon(src, &ref);
}

// A list of copies of the members' outlines of one set, moved by (dx, dy).
NestPolygon* CopySet(NestPolygon* const* set, int members, double dx, double dy) {
    NestPolygon* list = nullptr;
    for (int k = 0; k < members; ++k) {
        NestPolygon* c = CopyPolygon(set[k]);
        MovePolygon(c, dx, dy);
        AppendPolygon(&list, c);
    }
    return list;
}

// The copy lets SecondPitch grow a stack of its own while the one from FirstPitch stays unchanged
// with its owner.
NestPolygon* CopyList(const NestPolygon* list, double dx, double dy) {
    NestPolygon* out = nullptr;
    for (const NestPolygon* p = list; p; p = p->next) {
        NestPolygon* c = CopyPolygon(p);
        MovePolygon(c, dx, dy);
        AppendPolygon(&out, c);
    }
    return out;
}

void MoveList(NestPolygon* list, double dx, double dy) {
    for (NestPolygon* p = list; p; p = p->next) MovePolygon(p, dx, dy);
}

// Takes over the nodes of `more` instead of copying them, so the caller must not free that list
// afterwards.
void AppendList(NestPolygon** list, NestPolygon* more) {
    if (!*list) {
        *list = more;
        return;
    }
    NestPolygon* t = *list;
    while (t->next) t = t->next;
    t->next = more;
}

// How far `moving` slides toward -x (-y) against `fixed` before it touches;
// a failed slide is an internal fault of the trial.
double Slide(bool alongX, NestPolygon* fixed, NestPolygon* moving, double limit, const char* tag) {
    // Callers start the moving copy beyond the fixed one and pass that same distance as the limit,
    // so a slide can at most bring it back to where it was copied from.
    double d = 0;
    const int ok = alongX ? ListSlideDistanceX(fixed, nullptr, nullptr, moving, &d, limit, 0)
                          : ListSlideDistanceY(fixed, nullptr, nullptr, moving, &d, limit, 0);
    if (!ok) ReportError(652, tag);
    return d;
}

bool CommonCut(const PartType* pt) { return pt->commonCutFlag == 1; }

// This pitch comes from the parameters, not from a slide: a lead-in of 5, beam width 1, spacing 2
// and Q width 100 give 2 * 4 + 2 + 100 = 110. The size is that of the Q union even where the slide
// ran on R.
double CommonCutPitch(bool alongX, const PatternOutlines& o) {
    const NestParameters& p = Engine().params;
    return alongX ? 2 * (p.leadinX - p.beamWidth) + p.partSpacing + o.unionQ.width
                  : 2 * (p.leadinY - p.beamWidth) + p.partSpacing + o.unionQ.height;
}

int32_t Floor(double v) { return static_cast<int32_t>(std::floor(v)); }

// Counts of whole copies along one axis from the extent E, measured from
// the spaced union box; members starting inside the pattern by whole
// pitches get them as extra lines with a negative offset.
void CountLines(const PatternOutlines& o, bool alongX, double E, LatticeCounts* c, bool offsetsOnly = false) {
    const NestBox& u = o.unionQ;
    const double size = alongX ? u.width : u.height;
    const double p = c->pitch;
    auto lines = [&](double top) {
        // A pitch near zero cannot be divided by, so the answer is one line if the pattern fits
        // and none if it does not.
        if (p <= 1e-9) return E + 0.0001 >= top ? 1 : 0;
        // The first line needs `top`, each further one a pitch more: E = 100, top = 30 and p = 20
        // give 70 / 20 + 1 = 4.5, so 4 lines that end at 90. The 0.0001 keeps an exact fit from
        // being lost to rounding.
        return std::max(0, Floor((E - top + 0.0001) / p + 1));
    };
    auto top = [&](int k) { return alongX ? o.boxQ[k].maxX - u.minX : o.boxQ[k].maxY - u.minY; };
    auto start = [&](int k) { return alongX ? o.boxQ[k].minX - u.minX : o.boxQ[k].minY - u.minY; };
    auto extra = [&](int k) {
        if (p <= 1e-9) return;
        // Whole pitches free in front of the member are filled with its own lines: a start of 45
        // at pitch 20 gives e = 2, so two more lines and an offset of -40, and the first line
        // starts at 5.
        const int32_t e = Floor((start(k) + 0.0001) / p);
        if (e > 0) {
            c->count[k] += e;
            c->offset[k] = -e * p;
        }
    };
    // Offsets are cleared in both modes. With offsetsOnly the extra lines are still added to the
    // counts, so the caller must set these first.
    for (int k = 0; k < 4; ++k) c->offset[k] = 0;
    if (o.kind == 0) {
        if (!offsetsOnly) {
            c->count[0] = lines(size);
            c->used = (c->count[0] - 1) * p + size;
        }
        return;
    }
    // Equal far edges both lie on the far edge of the union, so the two members share one count
    // and get no lines in front.
    if (o.kind == 2 && std::fabs(top(0) - top(1)) < 0.0001) {
        if (!offsetsOnly) {
            c->count[0] = c->count[1] = lines(size);
            c->used = (c->count[0] - 1) * p + size;
        }
        return;
    }
    if (!offsetsOnly) {
        c->used = 0;
        for (int k = 0; k < o.members; ++k) {
            // Each member is counted by its own far edge, so one that ends early may fit more
            // lines than the others; `used` is the furthest edge reached before extra lines are
            // added in front.
            c->count[k] = lines(top(k));
            c->used = std::max(c->used, (c->count[k] - 1) * p + top(k));
        }
    }
    if (o.kind == 2) {
        extra(start(1) >= start(0) ? 1 : 0);
    } else {
        for (int k = 0; k < o.members; ++k)
            if (start(k) > 0.0001) extra(k);
    }
}

// The first routine of an order: the pitch of the pattern along one axis
// and the lines that fit, with the pattern plus its copy one pitch on.
void FirstPitch(const PartType* pt, const PatternOutlines& o, bool alongX, double E, bool useR, bool ccPitch,
                const char* tag, LatticeCounts* out, PatternStack* stack) {
    const double size = alongX ? (useR ? o.unionR.width : o.unionQ.width)
                               : (useR ? o.unionR.height : o.unionQ.height);
    // Twice the size leaves a gap of one pattern before the slide. With size 50 the copy starts at
    // 100, and a slide of 55 gives a pitch of 45, less than the size because the copies interlock.
    const double far = 2 * size;
    const double dx = alongX ? far : 0, dy = alongX ? 0 : far;
    // The lists are written without freeing what the stack held, so it must come in empty. Q and R
    // copies travel together although only one set decides the slide.
    stack->q = CopySet(o.q, o.members, 0, 0);
    stack->r = CopySet(o.r, o.members, 0, 0);
    NestPolygon* mq = CopySet(o.q, o.members, dx, dy);
    NestPolygon* mr = CopySet(o.r, o.members, dx, dy);
    const double d = useR ? Slide(alongX, stack->r, mr, far, tag) : Slide(alongX, stack->q, mq, far, tag);
    // The parameter pitch replaces the measured one only if the variant asks for it and the part
    // is flagged for common cuts.
    out->pitch = ccPitch && CommonCut(pt) ? CommonCutPitch(alongX, o) : far - d;
    CountLines(o, alongX, E, out);
    bool more = false;
    // One member with room for another line is enough for the copy to join the stack, which then
    // owns it; otherwise it is freed here.
    for (int k = 0; k < o.members; ++k) more = more || out->count[k] > 1;
    if (more) {
        MoveList(mq, alongX ? -d : 0, alongX ? 0 : -d);
        MoveList(mr, alongX ? -d : 0, alongX ? 0 : -d);
        AppendList(&stack->q, mq);
        AppendList(&stack->r, mr);
    } else {
        FreePolygonList(mq);
        FreePolygonList(mr);
    }
}

// The second routine of an order: the stack (column or strip) made deep
// enough that its copy one pitch across meets every line it can reach,
// and the pitch across with the lines that fit.
void SecondPitch(const PartType* pt, const PatternOutlines& o, const PatternStack& first, double stackPitch,
                 bool alongX, double E, bool useR, bool ccPitch, const char* stackTag, const char* tag,
                 LatticeCounts* out) {
    // The stack grows along the other axis.
    const bool stackX = !alongX;
    const NestBox& b = useR ? o.unionR : o.unionQ;
    const double bMin = stackX ? b.minX : b.minY, bMax = stackX ? b.maxX : b.maxY;
    // The first routine supplies up to two lines; more are added as long as they would begin
    // inside the box of the first. For a box from 0 to 100 and pitch 30, lines at 60 and 90 are
    // added and 120 ends the loop, so extra is 2.
    int32_t extra = 0;
    if (stackPitch > 1e-9)
        while (bMin + stackPitch * (extra + 2) < bMax + 0.0002 && extra < 10000) ++extra;
    const double sizeStack = stackX ? (useR ? o.unionR.width : o.unionQ.width)
                                    : (useR ? o.unionR.height : o.unionQ.height);
    NestPolygon* sq = CopyList(first.q, 0, 0);
    NestPolygon* sr = CopyList(first.r, 0, 0);
    for (int32_t j = 1; j <= extra; ++j) {
        // The new line starts beyond those already stacked: for j = 1 and size 50 at 150, while
        // two patterns reach about 100. It then slides against the whole stack, since an older
        // line may stop it before the last one does.
        const double up = (j + 2) * sizeStack;
        NestPolygon* cq = CopySet(o.q, o.members, stackX ? up : 0, stackX ? 0 : up);
        NestPolygon* cr = CopySet(o.r, o.members, stackX ? up : 0, stackX ? 0 : up);
        const double d = useR ? Slide(stackX, sr, cr, up, stackTag) : Slide(stackX, sq, cq, up, stackTag);
        MoveList(cq, stackX ? -d : 0, stackX ? 0 : -d);
        MoveList(cr, stackX ? -d : 0, stackX ? 0 : -d);
        AppendList(&sq, cq);
        AppendList(&sr, cr);
    }
    const double size = alongX ? (useR ? o.unionR.width : o.unionQ.width)
                               : (useR ? o.unionR.height : o.unionQ.height);
    const double far = 2 * size;
    NestPolygon* mq = CopyList(sq, alongX ? far : 0, alongX ? 0 : far);
    NestPolygon* mr = CopyList(sr, alongX ? far : 0, alongX ? 0 : far);
    // The whole stack slides against its copy, because an outline may meet a line above or below
    // before the one level with it. A single pattern would miss that contact and give too small a
    // pitch.
    const double d = useR ? Slide(alongX, sr, mr, far, tag) : Slide(alongX, sq, mq, far, tag);
    out->pitch = ccPitch && CommonCut(pt) ? CommonCutPitch(alongX, o) : far - d;
    CountLines(o, alongX, E, out);
    FreePolygonList(sq);
    FreePolygonList(sr);
    FreePolygonList(mq);
    FreePolygonList(mr);
}

int32_t LinesFromQuantity(const PartType* pt, const LatticeCounts& other, int members) {
    // Rounds up: with 17 parts left and member counts of 3 and 2, each line across holds 5, so (17
    // + 4) / 5 = 4 lines are needed. A sum of zero returns early to avoid the division, and a
    // negative quantity counts as zero.
    int32_t sum = 0;
    for (int k = 0; k < members; ++k) sum += other.count[k];
    if (sum <= 0) return 0;
    return (std::max(0, pt->quantityLeft) + sum - 1) / sum;
}

// The trial of one order cut to the quantity and ranked; 1 when recorded.
int RankAndRecord(PartType* pt, const PatternOutlines& o, const LatticeCounts& rows, const LatticeCounts& cols,
                  int32_t sizeMark, bool orderB) {
    PlaceModuleState& m = PlaceModule();
    TrialArray t;
    t.kind = o.kind;
    t.patBox = o.unionQ;
    for (int k = 0; k < 4; ++k) t.boxes[k] = k < o.members ? o.boxQ[k] : NestBox();
    t.extentX = cols.used;
    t.extentY = rows.used;
    int32_t n = 0;
    for (int k = 0; k < o.members; ++k) {
        t.rows[k] = rows.count[k];
        t.cols[k] = cols.count[k];
        t.dx[k] = cols.offset[k];
        t.dy[k] = rows.offset[k];
        // Members may have different counts, so their grids are added up: 3 x 4 and 2 x 4 give 12
        // + 8 = 20 copies.
        n += rows.count[k] * cols.count[k];
    }
    t.total = n;
    t.pitchX = cols.pitch;
    t.pitchY = rows.pitch;
    if (n < 1) return 0;
    // The extent of the array is measured on the spaced boxes in grid mode.
    const NestBox keepU = m.repeatUnitBoxB;
    // The module's boxes are lent to the fit and put back right after it, win or lose; otherwise a
    // losing trial would leave its boxes beside the figures of the best array.
    NestBox keepB[4];
    for (int k = 0; k < 4; ++k) keepB[k] = m.blockBoxB[k];
    m.repeatUnitBoxB = t.patBox;
    for (int k = 0; k < 4; ++k) m.blockBoxB[k] = t.boxes[k];
    ArrayCounts split;
    FitArrayToQuantity(pt, &t, &split);
    m.repeatUnitBoxB = keepU;
    for (int k = 0; k < 4; ++k) m.blockBoxB[k] = keepB[k];
    n = t.total;
    if (n < 1) return 0;
    bool wins = false;
    // Array area per part, smaller being better: 200 x 100 with 8 parts gives 2500. The check
    // above keeps n from being zero here.
    const double u = t.extentX * t.extentY / n;
    // With an open x size the array shorter in x wins, and x extents within 0.0001 of each other
    // are settled by the smaller y extent. The first array found wins unopposed.
    if (sizeMark == 62) {
        wins = !m.bestArrayFound ||
               (std::fabs(t.extentX - m.bestExtentX) >= 0.0001 && t.extentX < m.bestExtentX) ||
               (std::fabs(t.extentX - m.bestExtentX) < 0.0001 && t.extentY < m.bestExtentY);
    } else {
        // Stage 2 ranks by part count and stage 1 by area per part, with near ties left to
        // IsBetterArray. In stage 1 a tie means less than 1 percent: against a best of 2500, 2480
        // is a tie and 2470 wins outright. In other stages no trial wins.
        const int32_t crit = Engine().params.searchStage;
        if (crit == 2) {
            if (n == m.bestPartCount) wins = IsBetterArray(o.kind, n, u, t.extentX, t.extentY, &t.patBox);
            else wins = n > m.bestPartCount;
        } else if (crit == 1) {
            if (std::fabs(u - m.bestAreaPerPart) < 0.01 * m.bestAreaPerPart)
                wins = IsBetterArray(o.kind, n, u, t.extentX, t.extentY, &t.patBox);
            else wins = u < m.bestAreaPerPart;
        }
    }
    if (!wins) return 0;
    m.repeatUnitBox = o.unionP;
    m.repeatUnitBoxB = o.unionQ;
    m.repeatUnitBoxA = o.unionR;
    for (int k = 0; k < 4; ++k) {
        const bool used = k < o.members;
        m.blockBox[k] = used ? o.boxP[k] : NestBox();
        m.blockBoxB[k] = used ? o.boxQ[k] : NestBox();
        m.blockBoxA[k] = used ? o.boxR[k] : NestBox();
        // These are the counts before the cut to the quantity; the result of the cut is kept in
        // gridSplit and bestPartCount.
        m.blockCols[k] = used ? cols.count[k] : 0;
        m.blockRows[k] = used ? rows.count[k] : 0;
        m.blockOffsetX[k] = used ? cols.offset[k] : 0;
        m.blockOffsetY[k] = used ? rows.offset[k] : 0;
    }
    m.bestBlockKind = o.kind;
    m.bestCandidate = m.trialCandidate;
    m.bestExtentX = t.extentX;
    m.bestExtentY = t.extentY;
    m.bestPartCount = n;
    m.bestPitchX = cols.pitch;
    m.bestPitchY = rows.pitch;
    // The second order renews this figure only in stage 1, where trials are compared with it
    // directly.
    if (!orderB || Engine().params.searchStage == 1) m.bestAreaPerPart = u;
    m.gridSplit = split;
    m.bestArrayFound = 1;
    m.bestRowFirst = orderB ? 1 : 0;
    m.bestVariant = m.trialVariant;
    return 1;
}

}  // namespace

// Shifts the candidate's placements in place, so it must run before BuildPatternOutlines reads
// them. Single placements and parts without a spaced outline are left alone.
void SeparateCandidateMembers(const PartType* pt, PlaceCandidate* c) {
    if (!pt || !pt->outline || !pt->spacedOutline || !c || !c->placements || !c->placements->next) return;
    const PolyVertex* v = pt->outline->head;
    std::vector<NestPolygon*> placed;
    for (NestPlacement* p = c->placements; p; p = p->next) {
        NestPolygon* q = SourceCopy(pt, pt->spacedOutline, p->mirrored != 0);
        PlacePolygonAbout(q, v, p);
        // Every later member is moved clear of those before it.
        for (int pass = 0; pass < 4; ++pass) {
            // Clearing one neighbour may push the member into another already checked, so passes
            // repeat until one moves nothing, four at most. The first member has nothing before it
            // and stays put.
            bool moved = false;
            for (NestPolygon* f : placed) {
                int touching = 0;
                if (!TouchOrOverlap(f, q, &touching)) continue;
                double dx = 0, dy = 0;
                ApplyClearShift(q, f, nullptr, nullptr, &dx, &dy);
                MovePolygon(q, dx, dy);
                // The outline moved here is temporary; without this the shift would be lost when
                // the copies are freed.
                p->x += dx;
                p->y += dy;
                moved = true;
            }
            if (!moved) break;
        }
        placed.push_back(q);
    }
    for (NestPolygon* q : placed) FreePolygonList(q);
}

// Overwrites `out` without freeing it, so outlines it still owns must be released first. With no
// part or no placements members stays 0, which TryPatternLattice takes as nothing to try.
void BuildPatternOutlines(const PartType* pt, const PlaceCandidate* c, double angle, PatternOutlines* out) {
    *out = PatternOutlines();
    for (int k = 0; k < 4; ++k) out->boxP[k] = out->boxQ[k] = out->boxR[k] = EmptyBox();
    out->unionP = out->unionQ = out->unionR = EmptyBox();
    if (!pt || !pt->outline || !c) return;
    // One reference corner, from the plain outline, places all three sets; using each outline's
    // own first corner would set P, Q and R off against each other.
    const PolyVertex* v = pt->outline->head;
    int n = 0;
    for (const NestPlacement* p = c->placements; p && n < 4; p = p->next, ++n) {
        const bool mir = p->mirrored != 0;
        out->p[n] = CopyPolygon(mir && pt->mirroredOutline ? pt->mirroredOutline : pt->outline);
        out->q[n] = SourceCopy(pt, pt->spacedOutline, mir);
        // Only copies that share a common cut come as close as their cut
        // outlines; any other part keeps its spacing in every variant.
        out->r[n] = SourceCopy(pt, pt->commonCutFlag == 1 ? pt->cutOutline : pt->spacedOutline, mir);
        PlacePolygonAbout(out->p[n], v, p);
        PlacePolygonAbout(out->q[n], v, p);
        PlacePolygonAbout(out->r[n], v, p);
    }
    if (n == 0) return;
    // A pattern has 1, 2 or 4 members, so of three placements two are kept and the outlines of the
    // third are freed below. Placements past the fourth are not read.
    out->members = n >= 4 ? 4 : n >= 2 ? 2 : 1;
    for (int k = out->members; k < n; ++k) {
        FreePolygonList(out->p[k]);
        FreePolygonList(out->q[k]);
        FreePolygonList(out->r[k]);
        out->p[k] = out->q[k] = out->r[k] = nullptr;
    }
    out->kind = out->members == 1 ? 0 : out->members == 2 ? 2 : 8;
    // Copied by value because the rotation moves this very corner of p[0]; a pointer would give
    // the later outlines a different pivot.
    const PolyVertex pivot = *out->p[0]->head;
    for (int k = 0; k < out->members; ++k) {
        for (NestPolygon* poly : {out->p[k], out->q[k], out->r[k]}) RotatePolygon(poly, &pivot, angle);
        GetPolygonBox(out->p[k], &out->boxP[k]);
        GetPolygonBox(out->q[k], &out->boxQ[k]);
        GetPolygonBox(out->r[k], &out->boxR[k]);
    }
    out->unionP = UnionOf(out->boxP, out->members);
    out->unionQ = UnionOf(out->boxQ, out->members);
    out->unionR = UnionOf(out->boxR, out->members);
}

// Pointers are cleared so that a second call meets no freed memory, but members, kind and the
// boxes keep their values.
void FreePatternOutlines(PatternOutlines* o) {
    for (int k = 0; k < 4; ++k) {
        FreePolygonList(o->p[k]);
        FreePolygonList(o->q[k]);
        FreePolygonList(o->r[k]);
        o->p[k] = o->q[k] = o->r[k] = nullptr;
    }
}

void FreePatternStack(PatternStack* s) {
    FreePolygonList(s->q);
    FreePolygonList(s->r);
    s->q = s->r = nullptr;
}

void LatticeRowPitch(const PartType* pt, const PatternOutlines& o, double extentY, LatticeCounts* out,
                     PatternStack* stack) {
    // In y the slide runs on Q for variants 1 and 3 and on R for the others; in this first step
    // only variant 4 asks for the parameter pitch.
    const int32_t v = PlaceModule().trialVariant;
    FirstPitch(pt, o, false, extentY, !(v == 1 || v == 3), v == 4, "N1-21", out, stack);
}

void LatticeColumnPitch(const PartType* pt, const PatternOutlines& o, double extentX, int32_t sizeMark,
                        LatticeCounts* out, PatternStack* stack) {
    // In x it is variants 1 and 2 that slide on Q. Variant 2 therefore has Q in x and R in y, and
    // variant 3 the reverse.
    const int32_t v = PlaceModule().trialVariant;
    FirstPitch(pt, o, true, extentX, !(v == 1 || v == 2), v == 4, "N1-22", out, stack);
    if (sizeMark == 62) {
        // An open x size: two columns, whatever the extent; the offsets stay.
        for (int k = 0; k < o.members; ++k) out->count[k] = 2;
        // Lines added in front raise a member's count above 2; TryPatternLattice later reads the
        // number of these lines from that difference.
        CountLines(o, true, extentX, out, true);
        if (o.kind == 0) out->used = out->pitch + o.unionQ.width;
    }
}

void StackColumnPitch(const PartType* pt, const PatternOutlines& o, const PatternStack& stack,
                      const LatticeCounts& rows, double extentX, int32_t sizeMark, LatticeCounts* out) {
    const int32_t v = PlaceModule().trialVariant;
    const bool useR = !(v == 1 || v == 2);
    SecondPitch(pt, o, stack, rows.pitch, true, extentX, useR, v == 3 || v == 4, "N1-23", "N1-24", out);
    if (sizeMark == 62) {
        // The quantity overrides the counts and offsets found from the extent. With c = 4, pitch
        // 20 and an edge at 55 the array reaches 3 * 20 + 55 = 115.
        const int32_t c = LinesFromQuantity(pt, rows, o.members);
        out->used = 0;
        for (int k = 0; k < o.members; ++k) {
            out->count[k] = c;
            out->offset[k] = 0;
            const double edge = o.kind == 0 ? o.unionQ.width : o.boxQ[k].maxX - o.unionQ.minX;
            out->used = std::max(out->used, (c - 1) * out->pitch + edge);
        }
    }
}

void StripRowPitch(const PartType* pt, const PatternOutlines& o, const PatternStack& stack,
                   const LatticeCounts& columns, double extentY, int32_t sizeMark, LatticeCounts* out) {
    const int32_t v = PlaceModule().trialVariant;
    const bool useR = !(v == 1 || v == 3);
    // With an open x size the caller replaces the columns from the quantity.
    (void)sizeMark;
    // The second step asks for the parameter pitch in variant 2 as well as 4, as StackColumnPitch
    // does for variant 3.
    SecondPitch(pt, o, stack, columns.pitch, false, extentY, useR, v == 2 || v == 4, "N1-25", "N1-26", out);
}

int TryPatternLattice(double extentX, double extentY, int32_t sizeMark, PartType* pt, PlaceCandidate* c,
                      double angle) {
    PlaceModuleState& m = PlaceModule();
    PatternOutlines o;
    BuildPatternOutlines(pt, c, angle, &o);
    if (o.members == 0) return 0;
    const int32_t v = m.trialVariant;
    int recorded = 0;
    // Variant 2 is left to the other order and variant 3 to this one, because each asks for the
    // parameter pitch only on the axis handled second.
    if (v != 2) {
        LatticeCounts rows, cols;
        PatternStack stack;
        LatticeRowPitch(pt, o, extentY, &rows, &stack);
        StackColumnPitch(pt, o, stack, rows, extentX, sizeMark, &cols);
        FreePatternStack(&stack);
        recorded |= RankAndRecord(pt, o, rows, cols, sizeMark, false);
    }
    // With equal extents only the first order is tried; an open x size does not count as square.
    const bool square = sizeMark != 62 && std::fabs(extentX - extentY) < 0.0001;
    if (!square && v != 3) {
        LatticeCounts rows, cols;
        PatternStack stack;
        LatticeColumnPitch(pt, o, extentX, sizeMark, &cols, &stack);
        StripRowPitch(pt, o, stack, cols, extentY, sizeMark, &rows);
        FreePatternStack(&stack);
        if (sizeMark == 62) {
            // The columns follow from the quantity once the rows are known.
            const int32_t cnt = LinesFromQuantity(pt, rows, o.members);
            // The smallest count belongs to a member without lines in front, so e below is the
            // number of pitches a member was moved forward.
            int32_t least = cols.count[0];
            for (int k = 1; k < o.members; ++k) least = std::min(least, cols.count[k]);
            double used = 0;
            for (int k = 0; k < o.members; ++k) {
                const int32_t e = cols.count[k] - least;
                const double edge = o.kind == 0 ? o.unionQ.width : o.boxQ[k].maxX - o.unionQ.minX;
                // A member that starts e pitches earlier also ends that much earlier: 4 columns, e
                // = 1, pitch 20 and an edge at 55 give 2 * 20 + 55 = 95.
                used = std::max(used, (cnt - 1 - e) * cols.pitch + edge);
                cols.count[k] = cnt;
            }
            cols.used = used;
        }
        // This order is ranked against the module's best, which may by now be the first order's
        // array, so it must beat that too.
        recorded |= RankAndRecord(pt, o, rows, cols, sizeMark, true);
    }
    FreePatternOutlines(&o);
    return recorded;
}

}  // namespace tsl
