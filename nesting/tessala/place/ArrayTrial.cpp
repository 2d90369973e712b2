// The repeat-array trial of one pattern (see ArrayTrial.h).
#include "nesting/tessala/place/ArrayTrial.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/RepeatArray.h"
#include "nesting/tessala/place/TwoBlockArray.h"
#include "nesting/tessala/place/detail/MeasureMemo.h"
#include "nesting/tessala/place/detail/PitchBound.h"
#include "nesting/tessala/place/detail/PitchMemo.h"
#include "nesting/tessala/place/detail/PlaceGeometry.h"

namespace tsl {
namespace {

// Tries one pattern outline as a repeated grid on a sheet and keeps the result when it beats the
// best array held in the place module. TryShapeArray measures up to two orders, copies stacked in
// y and repeated in x or the reverse, and hands each to Judge, which calls Record for a winner;
// the second order thus competes with the first. Measurements are kept in memos, so later trials
// of the same pattern can skip the sliding, while judging is redone because the held best changes.
// The trial candidate and variant must be set in the module beforehand, as Record copies them.
constexpr int kX = 0, kY = 1;

double Lo(const NestBox& b, int ax) { return ax == kX ? b.minX : b.minY; }
double Hi(const NestBox& b, int ax) { return ax == kX ? b.maxX : b.maxY; }
double Size(const NestBox& b, int ax) { return ax == kX ? b.width : b.height; }
void MoveAx(NestPolygon* p, int ax, double d) {
    if (ax == kX) MovePolygonX(p, d);
    else MovePolygonY(p, d);
}
int ClearAx(const NestPolygon* fixed, NestPolygon* moving, int ax, double* s) {
    *s = 0;
    NestPolygon* f = const_cast<NestPolygon*>(fixed);
    return ax == kX ? ClearanceShiftX(f, moving, s) : ClearanceShiftY(f, moving, s);
}

int32_t Blocks(int32_t kind) { return kind == 0 ? 1 : kind == 2 ? 2 : 4; }

// Negative values give 0. The value must fit 32 bits before the cast, which is why the bounds
// below give up above 1e6 lines.
int32_t FloorCount(double v) { return std::max<int32_t>(0, static_cast<int32_t>(std::floor(v))); }

// The least step along the axis at which a copy sits against the polygon.
bool PitchAlong(const NestPolygon* base, int ax, double h, double* p) {
    // A copy starts two sizes away and is slid back by s, leaving it 2h - s from the base: h = 50
    // and s = 60 give a pitch of 40. A pitch near 0 is refused because callers divide by it.
    NestPolygon* c = CopyPolygon(base);
    MoveAx(c, ax, 2 * h);
    double s = 0;
    const int ok = ClearAx(base, c, ax, &s);
    FreePolygonList(c);
    if (!ok) return false;
    *p = 2 * h - s;
    return *p > 1e-9;
}

double Area(NestPolygon* p) {
    ComputePolygonArea(p);
    return p->area;
}

bool OverlapTooLarge(NestPolygon* a, NestPolygon* b, NestPolygon* u) {
    // Both areas less the union's leave the shared area: 100 and 80 with a union of 170 share 10,
    // above the limit of 8, a tenth of the smaller.
    const double aa = Area(a), bb = Area(b), uu = Area(u);
    return bb - uu + aa > 0.1 * std::fmin(aa, bb);
}

// Copies stacked along the axis at the pitch, joined into one outline for
// measuring the pitch across.
NestPolygon* LineOutline(const NestPolygon* outline, const NestBox& box, int ax, double p, bool interlock) {
    NestPolygon* base = CopyPolygon(outline);
    NestPolygon* c = CopyPolygon(outline);
    MoveAx(c, ax, p);
    NestPolygon* U = place::UnionOutline(base, c);
    if (U && OverlapTooLarge(base, c, U)) {
        FreePolygonList(U);
        U = nullptr;
    }
    FreePolygonList(c);
    if (!U) {
        FreePolygonList(base);
        return nullptr;
    }
    // Counts the copies after the first two that start within the pattern box: from 0 to 100 at
    // pitch 30, m = 2 and the line holds copies at 0, 30, 60 and 90. The cap of 1000 bounds the
    // merging at a tiny pitch.
    int32_t m = 0;
    while (Lo(box, ax) + (m + 2) * p < Hi(box, ax) + 0.0002 && m < 1000) ++m;
    const double h = Size(box, ax);
    for (int32_t k = 1; k <= m && U; ++k) {
        NestPolygon* cp = CopyPolygon(outline);
        NestPolygon* V = nullptr;
        // Interlocked copies are set straight at their pitch, which is closer than the one the
        // whole outline gives. Others start far out and are slid back against the line.
        if (interlock) {
            MoveAx(cp, ax, (k + 1) * p);
            V = place::UnionOutline(U, cp);
            if (!V) V = MergePolygonsRetry(U, cp, 0);
        } else {
            MoveAx(cp, ax, (k + 2) * h);
            double s = 0;
            if (ClearAx(U, cp, ax, &s)) {
                MoveAx(cp, ax, -s);
                V = place::UnionOutline(U, cp);
            }
        }
        if (V) {
            // Only the first piece of the union is kept as the line. A copy that cannot be merged,
            // or overlaps too much, leaves V null, which ends the loop and makes the result null.
            FreePolygonList(V->next);
            V->next = nullptr;
            if (OverlapTooLarge(U, cp, V)) {
                FreePolygonList(V);
                V = nullptr;
            }
        }
        FreePolygonList(cp);
        FreePolygonList(U);
        U = V;
    }
    FreePolygonList(base);
    return U;
}

// The pitch across a line of copies (or of the outline alone when the line
// holds one copy), as LineOutline and PitchAlong give it. It depends on the
// outline, the pattern box, the axis, the pitch along and the start distance
// only, not on the sheet: trials of other sheet sizes and strips measure the
// same lines again, so it is kept (the memo watches the geometry settings).
struct LinePitch {
    bool ok = false;
    double p = 0;
};

place::MeasureMemo<LinePitch>& LinePitches() {
    static place::MeasureMemo<LinePitch> memo;
    return memo;
}

bool PitchAcrossLine(const NestPolygon* outline, const NestBox& box, int ax, double p, bool interlock, bool multi,
                     double hS, double* pS) {
    // The key needs every value the measuring below depends on; one left out would return the
    // pitch of another line. The key object is reused, so it is cleared first.
    thread_local place::MeasureKey key;
    key.Clear();
    key.AddOutline(outline);
    key.Add(box);
    key.Add(ax);
    key.Add(p);
    key.Add(interlock);
    key.Add(multi);
    key.Add(hS);
    if (const LinePitch* known = LinePitches().Find(key)) {
        if (known->ok) *pS = known->p;
        return known->ok;
    }
    LinePitch r;
    NestPolygon* line = multi ? LineOutline(outline, box, ax, p, interlock) : CopyPolygon(outline);
    if (line) {
        r.ok = PitchAlong(line, 1 - ax, hS, &r.p);
        FreePolygonList(line);
    }
    // Failures are stored too, so a line that cannot be measured is not tried again. *pS is
    // written on success only.
    LinePitches().Store(key, r);
    if (r.ok) *pS = r.p;
    return r.ok;
}

// Copies per block along the axis within the length L at the pitch p; the
// extent reached and the blocks' offsets. `byMax` compares the members' far
// sides (else their near sides) to tell level members.
void LinesAlong(TrialArray& t, int ax, double L, double p, bool byMax, bool open, int32_t* n, double* off,
                double* ext) {
    const NestBox& pb = t.patBox;
    const double h = Size(pb, ax);
    const int32_t blocks = Blocks(t.kind);
    for (int k = 0; k < 4; ++k) {
        n[k] = 0;
        off[k] = 0;
    }
    auto side = [&](int k) { return byMax ? Hi(t.boxes[k], ax) : Lo(t.boxes[k], ax); };
    const bool level = t.kind == 2 && std::fabs(side(0) - side(1)) < 0.0001;
    if (t.kind == 0 || level) {
        // With L = 100, h = 30 and p = 25 this gives floor(2.8 + 1) = 3 lines and an extent of 2 *
        // 25 + 30 = 80. An open length sets no limit, so the count is a provisional 2, enough to
        // pass as several lines, until the caller works it out from the quantity.
        const int32_t c = open ? 2 : FloorCount((L - h + 0.0001) / p + 1);
        for (int k = 0; k < blocks; ++k) n[k] = c;
        *ext = open ? 0 : (c - 1) * p + h;
        return;
    }
    *ext = 0;
    for (int k = 0; k < blocks; ++k) {
        const double top = Hi(t.boxes[k], ax) - Lo(pb, ax);
        n[k] = open ? 2 : FloorCount((L - top + 0.0001) / p) + 1;
        if (!open) *ext = std::fmax(*ext, (n[k] - 1) * p + top);
    }
    auto extra = [&](int k) {
        // A member starting well inside the pattern box has room for copies ahead of it: 60 in at
        // pitch 25 gives two more lines and an offset of -50.
        const double low = Lo(t.boxes[k], ax) - Lo(pb, ax);
        const int32_t e = FloorCount((low + 0.0001) / p);
        if (e > 0) {
            n[k] += e;
            off[k] = -e * p;
        }
    };
    if (t.kind == 2) {
        extra(Lo(t.boxes[1], ax) < Lo(t.boxes[0], ax) ? 0 : 1);
    } else {
        for (int k = 0; k < 4; ++k)
            if (Lo(t.boxes[k], ax) - Lo(pb, ax) > 0.0001) extra(k);
    }
}

int32_t Total(const TrialArray& t) {
    int32_t n = 0;
    for (int k = 0; k < Blocks(t.kind); ++k) n += t.rows[k] * t.cols[k];
    return n;
}

int32_t QuantityLeft(const PartType* pt) {
    return pt->quantityLeft + (PlaceRun().extraQtyMode ? pt->extraLeft : 0);
}

// A trial's two orders of measuring as measured: 0 not yet, 1 failed, 2 done.
struct MeasuredTrial {
    int state[2] = {0, 0};
    TrialArray t[2];
};

place::MeasureMemo<MeasuredTrial>& Measured() {
    static place::MeasureMemo<MeasuredTrial> memo;
    return memo;
}

void Record(const TrialArray& t, int pass, double app, bool haveApp) {
    PlaceModuleState& m = PlaceModule();
    m.repeatUnitBox = t.patBox;
    for (int k = 0; k < 4; ++k) m.blockBox[k] = k < Blocks(t.kind) ? t.boxes[k] : NestBox();
    m.bestBlockKind = t.kind;
    m.bestCandidate = m.trialCandidate;
    m.bestExtentX = t.extentX;
    m.bestExtentY = t.extentY;
    for (int k = 0; k < 4; ++k) {
        m.blockCols[k] = t.cols[k];
        m.blockRows[k] = t.rows[k];
        m.blockOffsetX[k] = t.dx[k];
        m.blockOffsetY[k] = t.dy[k];
    }
    m.bestPartCount = t.total;
    m.bestPitchX = t.pitchX;
    m.bestPitchY = t.pitchY;
    m.bestVariant = m.trialVariant;
    if (pass == 0) {
        m.bestArrayFound = 1;
        m.bestRowFirst = 0;
        if (haveApp) m.bestAreaPerPart = app;
    } else {
        m.bestRowFirst = 1;
        if (Engine().params.searchStage == 1 && haveApp) m.bestAreaPerPart = app;
    }
}

// The acceptance rules of a closed or open sheet; records a winner.
int Judge(PartType* pt, const StockSheet* sheet, TrialArray& t, int pass, int rightAngle) {
    PlaceModuleState& m = PlaceModule();
    const EngineState& e = Engine();
    const PlaceRunState& run = PlaceRun();
    const int32_t q = QuantityLeft(pt);
    const bool bonus = pt->BoxLike && rightAngle == 1;
    if (e.groupPacking) {
        if (t.kind == 8 && t.total > q) return 0;
        GroupTrial g;
        g.blockKind = t.kind;
        g.pitchX = t.pitchX;
        g.pitchY = t.pitchY;
        g.patBox = t.patBox;
        g.box1 = t.boxes[0];
        g.box2 = t.kind == 2 ? t.boxes[1] : t.boxes[0];
        g.dx1 = t.dx[0];
        g.dy1 = t.dy[0];
        g.dx2 = t.dx[1];
        g.dy2 = t.dy[1];
        g.xExtent = t.extentX;
        g.yExtent = t.extentY;
        g.total = t.total;
        g.cols1 = t.cols[0];
        g.rows1 = t.rows[0];
        g.cols2 = t.cols[1];
        g.rows2 = t.rows[1];
        if (!AcceptGroupPackArray(pt, sheet, &g, pass, rightAngle)) return 0;
        t.extentX = g.xExtent;
        t.extentY = g.yExtent;
        t.total = g.total;
        t.cols[0] = g.cols1;
        t.rows[0] = g.rows1;
        if (t.kind == 2) {
            t.cols[1] = g.cols2;
            t.rows[1] = g.rows2;
        }
        Record(t, pass, g.areaPerPart, e.params.searchStage == 1);
        return 1;
    }
    if (run.stripRenestActive) {
        double app = 0;
        if (!AcceptStripArray(pt, sheet, &t, &app, pass, bonus ? 1 : 0)) return 0;
        Record(t, pass, app, true);
        return 1;
    }
    if (sheet->endMark == 62) {
        if (e.singlePartType && bonus) {
            // t is the caller's copy, so scaling it leaves the memo alone. A width of 100 competes
            // as 90, and that is also the extent recorded.
            t.extentX *= 0.9;
            t.extentY *= 0.9;
        }
        bool win;
        // Open sheets are judged by the extents alone: the smaller x extent wins, and within
        // 0.0001 of a tie the smaller y extent.
        if (!m.bestArrayFound) win = true;
        else if (std::fabs(t.extentX - m.bestExtentX) < 0.0001) win = m.bestExtentY > t.extentY;
        else win = m.bestExtentX > t.extentX;
        if (win) Record(t, pass, 0, false);
        return win ? 1 : 0;
    }
    // Cut to the quantity first, since the area per part and the count compared below must refer
    // to copies that are still wanted. FitArrayToQuantity changes the total and the extents; a
    // total of 0 then ends the judging before the division.
    if (q < t.total) {
        ArrayCounts counts;
        FitArrayToQuantity(pt, &t, &counts);
    }
    if (t.total <= 0) return 0;
    double app = t.extentX * t.extentY / t.total;
    const double W = sheet->width, H = sheet->length;
    const double spw = Geo().limits.smallestPartWidth;
    // A leftover strip too narrow for the smallest part is charged to the array: W = 100, an
    // extent of 95 and a smallest width of 20 leave 5, so the area per part is multiplied by 100 /
    // 95.
    if (run.remainderFill && e.params.searchStage == 2 && q > t.total) {
        if (W - t.extentX < std::fmin(spw - 0.0001, W / 3) && t.extentX > 0) app *= W / t.extentX;
        if (H - t.extentY < std::fmin(spw - 0.0001, H / 3) && t.extentY > 0) app *= H / t.extentY;
    }
    if (bonus && e.singlePartType) {
        t.extentX *= 0.9;
        t.extentY *= 0.9;
        app *= 0.9;
    }
    bool win = false;
    const int32_t crit = e.params.searchStage;
    // Stage 2 goes by count and settles ties in IsBetterArray. Stage 1 goes by area per part, with
    // values within 1 % tied: against 500, 496 is a tie and 490 wins. Other stages record nothing
    // here.
    if (crit == 2) {
        if (t.total > m.bestPartCount) win = true;
        else if (t.total == m.bestPartCount) win = IsBetterArray(t.kind, t.total, app, t.extentX, t.extentY, &t.patBox);
    } else if (crit == 1) {
        if (std::fabs(app - m.bestAreaPerPart) < 0.01 * m.bestAreaPerPart)
            win = IsBetterArray(t.kind, t.total, app, t.extentX, t.extentY, &t.patBox);
        else
            win = app < m.bestAreaPerPart;
    }
    if (win) Record(t, pass, app, true);
    return win ? 1 : 0;
}

}  // namespace

// Returns 1 when either order was recorded as the best. boxes may be null, and the pattern box
// then serves every block; otherwise it must have an entry for each block of the kind. A missing
// or flat pattern returns before the trial is counted.
int TryShapeArray(PartType* pt, const StockSheet* sheet, int32_t kind, const NestPolygon* outline,
                  const NestBox* patBox, const NestBox* boxes, int rightAngle) {
    if (!outline || !patBox || patBox->width <= 0 || patBox->height <= 0) return 0;
    ++PlaceModule().trialCount;
    const bool open = sheet->endMark == 62;
    const double W = sheet->width, H = sheet->length;
    const int32_t q = QuantityLeft(pt);
    TrialArray base;
    base.kind = kind == 0 || kind == 2 ? kind : 8;
    base.patBox = *patBox;
    for (int k = 0; k < Blocks(base.kind); ++k) base.boxes[k] = boxes ? boxes[k] : *patBox;
    const double w = patBox->width, h = patBox->height;

    // The pitch along `first` of a line: the outline's own, or the closer
    // one at which the copies of a pair interlock.
    auto pitchAlongFirst = [&](int first, const TrialArray& t, double* pitch, bool* interlocked) -> bool {
        const double hF = first == kY ? h : w;
        double pF = 0;
        if (!place::OutlinePitch(outline, first == kY, hF, &pF)) return false;
        bool interlock = false;
        if (t.kind == 2) {
            // A copy started a member's size mh away and slid back sits at
            // mh - s: the outline's pitch for h = mh / 2 (its copy starts
            // 2h away; halving and doubling a box size is exact), which the
            // pitch memo keeps, so members of one size and trials of other
            // sheets slide once.
            for (int k = 0; k < 2; ++k) {
                const double mh = Size(t.boxes[k], first);
                double pm = 0;
                if (place::OutlinePitch(outline, first == kY, mh / 2, &pm) && pm < pF - 0.0001) {
                    pF = pm;
                    interlock = true;
                }
            }
        }
        *pitch = pF;
        *interlocked = interlock;
        return true;
    };

    // One order of measuring: copies stacked along `first` into a line,
    // lines repeated along the other axis.
    auto measure = [&](int pass, int first, TrialArray& t) -> bool {
        const int second = 1 - first;
        const double hS = second == kY ? h : w;
        double pF = 0;
        bool interlock = false;
        if (!pitchAlongFirst(first, t, &pF, &interlock)) return false;
        int32_t nF[4], nS[4];
        double offF[4], offS[4], extF = 0, extS = 0;
        const double LF = first == kY ? H : W, LS = second == kY ? H : W;
        const bool openF = open && first == kX, openS = open && second == kX;
        LinesAlong(t, first, LF, pF, true, openF, nF, offF, &extF);
        bool multi = false;
        for (int k = 0; k < Blocks(t.kind); ++k) multi = multi || nF[k] > 1;
        double pS = 0;
        if (!PitchAcrossLine(outline, t.patBox, first, pF, interlock, multi, hS, &pS)) return false;
        if (openS) {
            int32_t sum = 0;
            for (int k = 0; k < Blocks(t.kind); ++k) sum += nF[k];
            // Rounds up so the lines hold the whole quantity: 10 copies at 4 per line need (10 +
            // 3) / 4 = 3.
            const int32_t c = sum > 0 ? (q + sum - 1) / sum : 0;
            for (int k = 0; k < 4; ++k) {
                nS[k] = k < Blocks(t.kind) ? c : 0;
                offS[k] = 0;
            }
            extS = (c - 1) * pS + w;
            if (t.kind != 0) {
                extS = 0;
                for (int k = 0; k < Blocks(t.kind); ++k)
                    extS = std::fmax(extS, (c - 1) * pS + t.boxes[k].maxX - t.patBox.minX);
            }
        } else {
            LinesAlong(t, second, LS, pS, pass == 1, false, nS, offS, &extS);
        }
        if (openF) {
            // Row first on an open sheet: the rows decide the columns.
            int32_t sum = 0;
            for (int k = 0; k < Blocks(t.kind); ++k) sum += nS[k];
            const int32_t c = sum > 0 ? (q + sum - 1) / sum : 0;
            if (t.kind == 0) {
                extF = (c - 1) * pF + w;
            } else {
                // Blocks with extra lines ahead start that many pitches earlier, so their last
                // copy ends sooner: counts 2 and 3 with c = 4 put the second block's last copy at
                // 4 - 1 - 1 = 2 pitches. The provisional counts are read here, so they are
                // overwritten only afterwards.
                const int32_t e = *std::min_element(nF, nF + Blocks(t.kind));
                extF = 0;
                for (int k = 0; k < Blocks(t.kind); ++k)
                    extF = std::fmax(extF, (c - 1 - (nF[k] - e)) * pF + t.boxes[k].maxX - t.patBox.minX);
            }
            for (int k = 0; k < Blocks(t.kind); ++k) nF[k] = c;
        }
        for (int k = 0; k < 4; ++k) {
            t.rows[k] = first == kY ? nF[k] : nS[k];
            t.cols[k] = first == kY ? nS[k] : nF[k];
            t.dy[k] = first == kY ? offF[k] : offS[k];
            t.dx[k] = first == kY ? offS[k] : offF[k];
        }
        t.pitchY = first == kY ? pF : pS;
        t.pitchX = first == kY ? pS : pF;
        t.extentY = first == kY ? extF : extS;
        t.extentX = first == kY ? extS : extF;
        t.total = Total(t);
        return true;
    };

    thread_local place::MeasureKey key;
    key.Clear();
    key.AddOutline(outline);
    key.Add(base.kind);
    key.Add(base.patBox);
    for (int k = 0; k < Blocks(base.kind); ++k) key.Add(base.boxes[k]);
    // The sheet size is part of this key, unlike that of the line pitch. For a closed sheet the
    // quantity is left out, because Judge applies it afterwards.
    key.Add(W);
    key.Add(H);
    key.Add(open);
    if (open) key.Add(q);  // open sheets size their lines by the quantity
    MeasuredTrial* known = Measured().Find(key);
    if (!known) {
        // A trial that cannot reach the part count held cannot win by the count
        // criterion (a tie still competes): the copies per order at the least
        // pitches the outline allows bound what measuring could give. The first
        // order's failure ends the trial, so it is passed over only when neither
        // order can win.
        const PlaceModuleState& held = PlaceModule();
        // The bounds speak of counts only, so they are used where the count decides: stage 2 on a
        // closed sheet, without group packing or strip re-nesting. A trial passed over is not
        // stored, as it may win once the best held changes.
        if (held.bestPartCount > 0 && Engine().params.searchStage == 2 && !open && !Engine().groupPacking &&
            !PlaceRun().stripRenestActive) {
            const double pY = place::LeastPitchBound(outline, true) - place::kPitchSlack;
            const double pX = place::LeastPitchBound(outline, false) - place::kPitchSlack;
            auto bound = [&](int pass, int first) -> int64_t {
                const double pF = first == kY ? pY : pX, pS = first == kY ? pX : pY;
                const double LF = first == kY ? H : W, LS = first == kY ? W : H;
                // INT64_MAX means no useful bound, so the trial goes on. Written with a negation,
                // the test also catches a pitch that is not a number; the limit of 1e6 keeps the
                // counts within 32 bits.
                if (!(pF > 0 && pS > 0) || LF / pF > 1e6 || LS / pS > 1e6) return INT64_MAX;
                TrialArray t = base;
                int32_t nF[4], nS[4];
                double off[4], ext = 0;
                LinesAlong(t, first, LF, pF, true, false, nF, off, &ext);
                LinesAlong(t, 1 - first, LS, pS, pass == 1, false, nS, off, &ext);
                int64_t n = 0;
                for (int k = 0; k < Blocks(t.kind); ++k) n += int64_t{nF[k]} * nS[k];
                return n;
            };
            const int32_t count = held.bestPartCount;
            // Strictly below, since an equal count can still win on the tie rules. On a square
            // sheet the second order is not judged, so its bound is not asked for.
            if (bound(0, kY) < count && (std::fabs(W - H) < 0.0001 || bound(1, kX) < count)) return 0;
            // Closer: the lines as measuring lays them (the pitch along is
            // measured and kept for the measuring), and the pitch across at
            // least the bound of a line's first two copies; a line of one
            // copy is the outline alone. -1: the order fails when measured.
            auto lineBound = [&](int pass, int first) -> int64_t {
                double pF = 0;
                bool interlock = false;
                if (!pitchAlongFirst(first, base, &pF, &interlock)) return -1;
                const int second = 1 - first;
                const double LF = first == kY ? H : W, LS = second == kY ? H : W;
                TrialArray t = base;
                int32_t nF[4], nS[4];
                double off[4], ext = 0;
                LinesAlong(t, first, LF, pF, true, false, nF, off, &ext);
                bool multi = false;
                for (int k = 0; k < Blocks(t.kind); ++k) multi = multi || nF[k] > 1;
                const double across = multi ? place::TwoCopyPitchBound(outline, second == kY, pF)
                                            : place::LeastPitchBound(outline, second == kY);
                const double pS = across - place::kPitchSlack;
                if (!(pS > 0) || LS / pS > 1e6) return INT64_MAX;
                LinesAlong(t, second, LS, pS, pass == 1, false, nS, off, &ext);
                int64_t n = 0;
                for (int k = 0; k < Blocks(t.kind); ++k) n += int64_t{nF[k]} * nS[k];
                return n;
            };
            const int64_t first = lineBound(0, kY);
            // A failure of the first order ends the trial as it would when measured. For the
            // second order, -1 is below any count held and so reads as unable to win.
            if (first < 0) return 0;
            if (first < count && (std::fabs(W - H) < 0.0001 || lineBound(1, kX) < count)) return 0;
        }
        known = Measured().Store(key, MeasuredTrial());
    }
    auto measured = [&](int pass, TrialArray& t) -> bool {
        // Each order is measured at most once per entry and its failure is kept as well. The
        // caller gets a copy, because Judge scales and cuts what it is given.
        if (known->state[pass] == 0) {
            TrialArray m = base;
            const bool ok = measure(pass, pass == 0 ? kY : kX, m);
            known->state[pass] = ok ? 2 : 1;
            known->t[pass] = m;
        }
        t = known->t[pass];
        return known->state[pass] == 2;
    };
    TrialArray t1;
    if (!measured(0, t1)) return 0;
    const int won1 = Judge(pt, sheet, t1, 0, rightAngle);
    if (!Engine().groupPacking && !open && std::fabs(W - H) < 0.0001) return won1;
    TrialArray t2;
    if (!measured(1, t2)) return won1;
    const int won2 = Judge(pt, sheet, t2, 1, rightAngle);
    return won2 ? 1 : won1;
}

// Empties all three memos used here. It must not run during a trial, which holds a pointer into
// the first.
void ForgetMeasuredTrials() {
    Measured().Clear();
    LinePitches().Clear();
    place::OutlinePitches().Clear();
}

int IsRightAngleTurn(const PartType* pt, const PlaceCandidate* c, double angle) {
    const double theta = c && c->placements ? c->placements->angle : 0;
    // sin(2x) is 0 at every multiple of a quarter turn: a difference of pi / 2 gives sin(pi) = 0
    // and returns 1, while pi / 4 gives 1 and returns 0. A missing candidate or placement counts
    // as angle 0.
    return std::fabs(std::sin(2 * (theta - pt->referenceAngle - angle))) < 0.0001 ? 1 : 0;
}

// SizeRepeatArray and RepeatArrayExtent work on the array in the place module, so the trial is
// written there for the two calls and the held best is put back at the end. Returning before that
// would leave the trial as the best. t gets the new extents and total; its rows and columns stay,
// and the cut counts go to counts.
void FitArrayToQuantity(const PartType* pt, TrialArray* t, ArrayCounts* counts) {
    PlaceModuleState& m = PlaceModule();
    const PlaceModuleState saved = m;
    m.repeatUnitBox = t->patBox;
    for (int k = 0; k < 4; ++k) m.blockBox[k] = k < Blocks(t->kind) ? t->boxes[k] : NestBox();
    m.bestBlockKind = t->kind;
    m.bestExtentX = t->extentX;
    m.bestExtentY = t->extentY;
    for (int k = 0; k < 4; ++k) {
        m.blockCols[k] = t->cols[k];
        m.blockRows[k] = t->rows[k];
        m.blockOffsetX[k] = t->dx[k];
        m.blockOffsetY[k] = t->dy[k];
    }
    m.bestPartCount = t->total;
    m.bestPitchX = t->pitchX;
    m.bestPitchY = t->pitchY;
    m.bestVariant = m.trialVariant;
    SizeRepeatArray(std::max(0, pt->quantityLeft), std::max(0, pt->extraLeft), counts);
    NestBox box;
    RepeatArrayExtent(*counts, &box);
    t->extentX = box.width;
    t->extentY = box.height;
    int32_t n = 0;
    for (int k = 0; k < Blocks(t->kind); ++k)
        n += counts->rows[k] * counts->columns[k] + counts->partialRows[k] * counts->partialColumns[k];
    t->total = n;
    m = saved;
}

// Settles arrays that Judge finds equal on its main measure. Returns 1 only when the trial is
// better; a full tie keeps the one held, so the order of trials decides.
int IsBetterArray(int32_t kind, int32_t total, double app, double extentX, double extentY, const NestBox* patBox) {
    const PlaceModuleState& m = PlaceModule();
    const EngineState& e = Engine();
    const int32_t crit = e.params.searchStage;
    if (crit == 2) {
        // Held at 500, a trial above about 505 loses and one below about 495 wins; the band
        // between goes on to the sizes.
        if (app > m.bestAreaPerPart * 1.01 + 0.0001) return 0;
        if (app < m.bestAreaPerPart * 0.99 - 0.0001) return 1;
    } else if (crit == 1) {
        if (total > m.bestPartCount) return 1;
        if (total < m.bestPartCount) return 0;
    } else {
        return 0;
    }
    double tx = extentX, ty = extentY, bx = m.bestExtentX, by = m.bestExtentY;
    if (!e.singlePartType && m.sheet) {
        const double spw = Geo().limits.smallestPartWidth;
        auto snap = [&](double& v, double size) {
            // A rest too narrow for the smallest part counts as used: on 100 with a smallest width
            // of 20, 85 becomes 100 and 75 stays. Two arrays snapped to the sheet then tie in that
            // direction.
            if (spw + v > size + 0.0001) v = size;
        };
        snap(tx, m.sheet->width);
        snap(bx, m.sheet->width);
        snap(ty, m.sheet->length);
        snap(by, m.sheet->length);
    }
    const bool dir2 = e.activeDirection == 2;
    // The active direction is compared first: x for direction 2, else y. The other decides when
    // the first differs by less than 0.001.
    const double t1 = dir2 ? tx : ty, b1 = dir2 ? bx : by, t2 = dir2 ? ty : tx, b2 = dir2 ? by : bx;
    if (std::fabs(t1 - b1) >= 0.001) return t1 < b1 - 0.0001 ? 1 : 0;
    if (std::fabs(t2 - b2) >= 0.001) return t2 < b2 - 0.0001 ? 1 : 0;
    const double dimBest = dir2 ? m.repeatUnitBox.width : m.repeatUnitBox.height;
    const double dimTrial = dir2 ? patBox->width : patBox->height;
    // The checks are a ranking and their order counts: one block beats several, then a smaller
    // pattern of the same kind wins, then four blocks beat two. A held single block is never
    // displaced here.
    if (m.bestBlockKind == 0) return 0;
    if (kind == 0) return 1;
    if (dimBest - 0.0001 > dimTrial && kind == m.bestBlockKind) return 1;
    if (m.bestBlockKind == 2 && kind == 8) return 1;
    if (m.bestBlockKind == 8 && kind == 2) return 0;
    if (!m.bestCandidate || m.bestCandidate == m.trialCandidate) return 0;
    return m.bestCandidate->tieValue + 0.0001 < (m.trialCandidate ? m.trialCandidate->tieValue : 0) ? 1 : 0;
}

}  // namespace tsl
