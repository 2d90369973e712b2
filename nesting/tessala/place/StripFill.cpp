// Remaining-strip fill (see StripFill.h). Its best array is kept apart from
// the main best-array record, which the layout of the main array still
// reads while the strip is searched.
#include "nesting/tessala/place/StripFill.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/place/ArrayPlacement.h"
#include "nesting/tessala/place/Candidates.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"
#include "nesting/tessala/place/RepeatArray.h"
#include "nesting/tessala/place/detail/MeasureMemo.h"
#include "nesting/tessala/place/detail/PitchBound.h"
#include "nesting/tessala/place/detail/PitchMemo.h"
#include "nesting/tessala/place/detail/PlaceGeometry.h"

namespace tsl {
namespace {

struct StripState {
    PlaceCandidate* candidate = nullptr;
    ValueNode* angleNode = nullptr;
    double usedX = 0, usedY = 0;
    double px = 0, py = 0;
    int32_t count = 0, kind = 0;
    int32_t cols[2] = {}, rows[2] = {};
    double offX[2] = {}, offY[2] = {};
    double areaPerPart = 0;
    NestBox B, M[2];
};

StripState& Strip() {
    static StripState s;
    return s;
}

int32_t Trunc(double v) { return v > 0 ? static_cast<int32_t>(std::trunc(v)) : 0; }

struct StripTrial {
    int32_t kind = 0;
    NestBox B, M[2];
    double px = 0, py = 0, usedX = 0, usedY = 0;
    int32_t c[2] = {}, r[2] = {};
    double ox[2] = {}, oy[2] = {};
};

int IsBetterStripArray(int32_t kind, int32_t n, double usedX, double usedY, const NestBox& B) {
    const StripState& s = Strip();
    const int32_t crit = Engine().params.searchStage;
    if (crit == 1 && n > s.count) return 1;
    if (crit != 2 && !(crit == 1 && n == s.count)) return 0;
    if (std::fabs(usedX - s.usedX) >= 0.001) return usedX < s.usedX ? 1 : 0;
    if (std::fabs(usedY - s.usedY) >= 0.001) return usedY < s.usedY ? 1 : 0;
    if (kind == 0) return 1;
    if (s.kind == 0) return 0;
    return B.width < s.B.width ? 1 : 0;
}

bool RecordIfBetter(const StripTrial& t) {
    StripState& s = Strip();
    const int32_t n = t.c[0] * t.r[0] + t.c[1] * t.r[1];
    if (n <= 0 || Engine().params.searchStage != 2) return false;
    if (!(n > s.count || (n == s.count && IsBetterStripArray(t.kind, n, t.usedX, t.usedY, t.B)))) return false;
    s.B = t.B;
    s.M[0] = t.M[0];
    s.M[1] = t.kind == 2 ? t.M[1] : NestBox();
    s.kind = t.kind;
    s.usedX = t.usedX;
    s.usedY = t.usedY;
    s.px = t.px;
    s.py = t.py;
    s.count = n;
    for (int k = 0; k < 2; ++k) {
        s.cols[k] = t.c[k];
        s.rows[k] = t.r[k];
        s.offX[k] = t.ox[k];
        s.offY[k] = t.oy[k];
    }
    s.areaPerPart = t.usedX * t.usedY / n;
    return true;
}

// Rows (columns) of each member in the strip length l (width w) at pitch p.
void Lines(StripTrial& t, bool alongY, double length, double p, bool byMax) {
    const NestBox& B = t.B;
    int32_t* n = alongY ? t.r : t.c;
    double* off = alongY ? t.oy : t.ox;
    double& used = alongY ? t.usedY : t.usedX;
    auto lo = [&](const NestBox& b) { return alongY ? b.minY : b.minX; };
    auto hi = [&](const NestBox& b) { return alongY ? b.maxY : b.maxX; };
    const double size = alongY ? B.height : B.width;
    const double s1 = byMax ? hi(t.M[0]) : lo(t.M[0]), s2 = byMax ? hi(t.M[1]) : lo(t.M[1]);
    if (t.kind == 2 && std::fabs(s1 - s2) >= 0.0001) {
        const double t1 = hi(t.M[0]) - lo(B), t2 = hi(t.M[1]) - lo(B);
        n[0] = Trunc((length - t1 + 0.0001) / p) + 1;
        n[1] = Trunc((length - t2 + 0.0001) / p) + 1;
        used = std::fmax(t1 + (n[0] - 1) * p, t2 + (n[1] - 1) * p);
        const int k = lo(t.M[1]) >= lo(t.M[0]) ? 1 : 0;
        const int32_t d = Trunc((lo(t.M[k]) - lo(B) + 0.0001) / p);
        if (d > 0) {
            n[k] += d;
            off[k] = -d * p;
        }
        return;
    }
    n[0] = Trunc((length - size + 0.0001) / p) + 1;
    n[1] = t.kind == 2 ? n[0] : 0;
    used = size + (n[0] - 1) * p;
}

// The geometry of one order of measuring a turned outline: the pitch along
// the first axis and, for a single copy (0) or a line of copies (1), the
// pitch of that across. It depends on the outline and its box only, not on
// the strip's sizes, so strips of other sizes reuse it. State 0 not yet
// measured, 1 failed, 2 done.
struct StripGeometry {
    int first = 0;
    double pF = 0;
    int second[2] = {0, 0};
    double pS[2] = {0, 0};
};

place::MeasureMemo<StripGeometry>& StripGeometries() {
    static place::MeasureMemo<StripGeometry> memo;
    return memo;
}

// One order of measuring; false when a slide or a union fails.
bool Measure(StripTrial& t, const NestPolygon* P, double w, double l, bool rowsFirst) {
    const NestBox& B = t.B;
    auto pitch = [&](const NestPolygon* base, bool alongY, double h, double* p) {
        NestPolygon* c = CopyPolygon(base);
        if (alongY) MovePolygon(c, 0, 2 * h);
        else MovePolygon(c, 2 * h, 0);
        double s = 0;
        const int ok = alongY ? ClearanceShiftY(const_cast<NestPolygon*>(base), c, &s)
                              : ClearanceShiftX(const_cast<NestPolygon*>(base), c, &s);
        FreePolygonList(c);
        *p = 2 * h - s;
        return ok && *p > 1e-9;
    };
    thread_local place::MeasureKey key;
    key.Clear();
    key.AddOutline(P);
    key.Add(B);
    key.Add(rowsFirst);
    StripGeometry* g = StripGeometries().Find(key);
    if (!g) g = StripGeometries().Store(key, StripGeometry());
    const bool firstY = rowsFirst;
    const double hF = firstY ? B.height : B.width, hS = firstY ? B.width : B.height;
    if (g->first == 0) g->first = place::OutlinePitch(P, firstY, hF, &g->pF) ? 2 : 1;
    if (g->first != 2) return false;
    const double pF = g->pF;
    Lines(t, firstY, firstY ? l : w, pF, true);
    const int32_t* nF = firstY ? t.r : t.c;
    const int multi = nF[0] > 1 || nF[1] > (firstY ? 1 : 0) ? 1 : 0;
    if (g->second[multi] == 0) {
        NestPolygon* U = nullptr;
        if (multi) {
            NestPolygon* base = CopyPolygon(P);
            NestPolygon* c = CopyPolygon(P);
            if (firstY) MovePolygon(c, 0, pF);
            else MovePolygon(c, pF, 0);
            U = place::UnionOutline(base, c);
            FreePolygonList(base);
            FreePolygonList(c);
        } else {
            U = CopyPolygon(P);
        }
        const double lo = firstY ? B.minY : B.minX, hi = firstY ? B.maxY : B.maxX;
        int32_t i = 0;
        while (lo + (i + 2) * pF < hi + 0.0002 && i < 1000) ++i;
        for (int32_t k = 1; k <= i && U; ++k) {
            NestPolygon* c = CopyPolygon(P);
            if (firstY) MovePolygon(c, 0, (k + 2) * hF);
            else MovePolygon(c, (k + 2) * hF, 0);
            double s = 0;
            NestPolygon* V = nullptr;
            if (firstY ? ClearanceShiftY(U, c, &s) : ClearanceShiftX(U, c, &s)) {
                if (firstY) MovePolygon(c, 0, -s);
                else MovePolygon(c, -s, 0);
                V = place::UnionOutline(U, c);
            }
            FreePolygonList(c);
            FreePolygonList(U);
            U = V;
        }
        bool ok = false;
        if (U) {
            ok = pitch(U, !firstY, hS, &g->pS[multi]);
            FreePolygonList(U);
        }
        g->second[multi] = ok ? 2 : 1;
    }
    if (g->second[multi] != 2) return false;
    const double pS = g->pS[multi];
    Lines(t, !firstY, firstY ? w : l, pS, !firstY);
    t.py = firstY ? pF : pS;
    t.px = firstY ? pS : pF;
    return true;
}

// A strip trial's two orders of measuring as measured: 0 not yet, 1 failed,
// 2 done. The strip searches of a sheet's trials repeat them.
struct MeasuredStrip {
    int state[2] = {0, 0};
    StripTrial t[2];
};

place::MeasureMemo<MeasuredStrip>& StripMeasures() {
    static place::MeasureMemo<MeasuredStrip> memo;
    return memo;
}

// The most copies one order of measuring can give: the line counts at the
// least pitches the polygon allows (the counts fall as the pitch grows).
int64_t CountBound(const StripTrial& t, double boundY, double boundX, double w, double l, bool rowsFirst) {
    const double pY = boundY - place::kPitchSlack, pX = boundX - place::kPitchSlack;
    if (!(pY > 0 && pX > 0) || l / pY > 1e6 || w / pX > 1e6) return INT64_MAX;
    StripTrial b = t;
    Lines(b, rowsFirst, rowsFirst ? l : w, rowsFirst ? pY : pX, true);
    Lines(b, !rowsFirst, rowsFirst ? w : l, rowsFirst ? pX : pY, !rowsFirst);
    return int64_t{b.c[0]} * b.r[0] + int64_t{b.c[1]} * b.r[1];
}

// A trial that cannot reach the count held gains nothing (a tie in the
// count still competes). The first order's failure ends the trial, so it is
// passed over only when neither order can win. A measured trial never
// counts more than its bound, so passing over one measured before changes
// nothing either.
bool CannotReachHeld(int32_t kind, const NestBox& B, const NestBox& M1, const NestBox& M2, double bY, double bX,
                     double w, double l) {
    const int32_t held = Strip().count;
    if (held <= 0 || Engine().params.searchStage != 2) return false;
    StripTrial t;
    t.kind = kind;
    t.B = B;
    t.M[0] = M1;
    t.M[1] = M2;
    return CountBound(t, bY, bX, w, l, true) < held &&
           (std::fabs(w - l) < 0.0001 || CountBound(t, bY, bX, w, l, false) < held);
}

// What the strip trials need of a candidate at one turn before measuring:
// the turned outline's box, its member boxes and its least pitches. The
// strip searches of a sheet ask for the same turns of the same candidates
// many times over (the fit angles of every strip join the list), so they
// are kept, keyed on everything they are worked out from: the candidate's
// outline, its members' placements and the part's outlines, bit for bit,
// and the turn's bits. Records sit in the order of the angle list, which
// the searches walk again and again; a record is used only when its turn is
// the one asked for.
class TurnFactsMemo {
public:
    struct Facts {
        // Only `known` is set up front: a row grows by a block of records
        // at a time and the rest is filled when a turn is first worked out.
        Facts() : known(false) {}
        uint64_t turn;
        bool known, bounded;
        double boundY, boundX;
        double b[3][4];  // box corners of the outline and the two members
        NestBox Box(int k) const {
            NestBox r;
            SetBox(b[k][0], b[k][1], b[k][2], b[k][3], &r);
            return r;
        }
        void Keep(int k, const NestBox& r) {
            b[k][0] = r.minX;
            b[k][1] = r.minY;
            b[k][2] = r.maxX;
            b[k][3] = r.maxY;
        }
    };
    // The number standing for a candidate's inputs in this memo.
    int32_t CandidateId(const place::MeasureKey& inputs) {
        const uint64_t h = inputs.Hash();
        auto range = ids_.equal_range(h);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.first == inputs) return it->second.second;
        const int32_t id = static_cast<int32_t>(rows_.size());
        ids_.emplace(h, std::make_pair(inputs, id));
        rows_.emplace_back();
        return id;
    }
    // The record for the turn at place `index` of the list; `known` is
    // false when it holds nothing for this turn (fill it and set `known`).
    Facts& At(int32_t id, std::size_t index, double turn) {
        // Rows are cut into blocks of kBlock records: a row grows without
        // copying, and no block is large enough for the allocator to map it
        // on its own (unmapping hundreds of those at the end of a run cost
        // more than the lookups).
        std::vector<std::unique_ptr<Facts[]>>& row = rows_[id];
        const std::size_t block = index / kBlock;
        if (block >= row.size() || !row[block]) {
            // Bounded: a long run starts afresh rather than growing without end.
            if (count_ >= (std::size_t{1} << 20)) {
                for (auto& r : rows_) std::vector<std::unique_ptr<Facts[]>>().swap(r);
                count_ = 0;
            }
            if (block >= row.size()) row.resize(block + 1);
            row[block].reset(new Facts[kBlock]);
            count_ += kBlock;
        }
        Facts& f = row[block][index % kBlock];
        uint64_t bits;
        std::memcpy(&bits, &turn, sizeof bits);
        if (!f.known || f.turn != bits) {
            f.known = false;
            f.bounded = false;
            f.turn = bits;
        }
        return f;
    }
    void Clear() {
        ids_.clear();
        rows_.clear();
        count_ = 0;
    }

private:
    static constexpr std::size_t kBlock = 128;
    std::unordered_multimap<uint64_t, std::pair<place::MeasureKey, int32_t>> ids_;
    std::vector<std::vector<std::unique_ptr<Facts[]>>> rows_;
    std::size_t count_ = 0;
};

TurnFactsMemo& TurnFacts() {
    static TurnFactsMemo memo;
    return memo;
}

// The most copies one order of measuring can give, closer than CountBound:
// the lines along as Measure lays them (the pitch along is measured and kept
// for it), the pitch across at least the bound of a line's first two copies
// (a line of one copy is the outline alone). -1 when the order fails.
int64_t LineCountBound(const StripTrial& t, const NestPolygon* P, double w, double l, bool rowsFirst) {
    const bool firstY = rowsFirst;
    const double hF = firstY ? t.B.height : t.B.width;
    double pF = 0;
    if (!place::OutlinePitch(P, firstY, hF, &pF)) return -1;
    StripTrial b = t;
    Lines(b, firstY, firstY ? l : w, pF, true);
    const int32_t* nF = firstY ? b.r : b.c;
    const bool multi = nF[0] > 1 || nF[1] > (firstY ? 1 : 0);
    const double across = multi ? place::TwoCopyPitchBound(P, !firstY, pF) : place::LeastPitchBound(P, !firstY);
    const double pS = across - place::kPitchSlack;
    const double L = firstY ? w : l;
    if (!(pS > 0) || L / pS > 1e6) return INT64_MAX;
    Lines(b, !firstY, L, pS, !firstY);
    return int64_t{b.c[0]} * b.r[0] + int64_t{b.c[1]} * b.r[1];
}

int StripArrayTrial(int32_t kind, const NestPolygon* P, const NestBox& B, const NestBox& M1, const NestBox& M2,
                    double w, double l) {
    StripTrial t;
    t.kind = kind;
    t.B = B;
    t.M[0] = M1;
    t.M[1] = M2;
    thread_local place::MeasureKey key;
    key.Clear();
    key.AddOutline(P);
    key.Add(kind);
    key.Add(B);
    key.Add(M1);
    key.Add(M2);
    key.Add(w);
    key.Add(l);
    MeasuredStrip* known = StripMeasures().Find(key);
    if (!known) {
        // Neither order can reach the count held (a tie still competes), or
        // the first order fails, which ends the trial: nothing to measure.
        const int32_t held = Strip().count;
        if (held > 0 && Engine().params.searchStage == 2) {
            const int64_t first = LineCountBound(t, P, w, l, true);
            if (first < 0) return 0;
            if (first < held && (std::fabs(w - l) < 0.0001 || LineCountBound(t, P, w, l, false) < held)) return 0;
        }
        known = StripMeasures().Store(key, MeasuredStrip());
    }
    auto measured = [&](int order, StripTrial& out) {
        if (known->state[order] == 0) {
            StripTrial m = t;
            known->state[order] = Measure(m, P, w, l, order == 0) ? 2 : 1;
            known->t[order] = m;
        }
        out = known->t[order];
        return known->state[order] == 2;
    };
    int won = 0;
    StripTrial a;
    if (!measured(0, a)) return 0;
    won = RecordIfBetter(a) ? 1 : 0;
    if (std::fabs(w - l) < 0.0001) return won;
    StripTrial b;
    if (!measured(1, b)) return won;
    return RecordIfBetter(b) ? 1 : won;
}

void SearchStripArray(PartType* pt, double w, double l) {
    PlaceModuleState& m = PlaceModule();
    StripState& s = Strip();
    const PlaceRunState& run = PlaceRun();
    if (!m.candidateAngles) return;
    const bool grain = std::fabs(pt->grainAngle - kNoGrain) > 0.0001;
    TurnFactsMemo& memo = TurnFacts();
    for (PlaceCandidate* c = m.candidates; c; c = c->next) {
        if (c->latticeFlag && !run.stripLatticeAllowed) continue;
        if (!c->outline || !c->placements || (c->placements->next && c->placements->next->next)) continue;
        const int32_t kind = c->placements->next ? 2 : 0;
        thread_local place::MeasureKey inputs;
        inputs.Clear();
        inputs.AddOutline(c->outline);
        inputs.Add(kind);
        if (kind == 2) {
            inputs.Add(pt->outline->head->x);
            inputs.Add(pt->outline->head->y);
            for (const NestPlacement* p = c->placements; p; p = p->next) {
                inputs.Add(p->x);
                inputs.Add(p->y);
                inputs.Add(p->angle);
                inputs.AddOutline(p->mirrored && pt->mirroredOutline ? pt->mirroredOutline : pt->outline);
            }
        }
        const int32_t id = memo.CandidateId(inputs);
        m.candidateAngles->value = c->stackAngle;
        int index = 0;
        const bool skipFirst = grain || !run.tryStackAngle;
        for (ValueNode* node = m.candidateAngles; node; node = node->next) {
            ++index;
            if (index == 2 || (index == 1 && skipFirst)) continue;
            const double t = node->value;
            if (pt->angleMode != 8) {
                bool ok = true;
                for (const NestPlacement* p = c->placements; p && ok; p = p->next) {
                    bool listed = false;
                    for (const ValueNode* a = m.candidateAngles->next->next; a && !listed; a = a->next)
                        listed = place::SameAngle(t + p->angle, a->value);
                    ok = listed;
                }
                if (!ok) continue;
            }
            NestPolygon* P = nullptr;
            TurnFactsMemo::Facts* f = &memo.At(id, static_cast<std::size_t>(index), t);
            if (!f->known) {
                P = place::TurnedCopy(c->outline, c->outline->head, t);
                const NestBox B = place::BoxOf(P);
                NestBox M[2] = {B, B};
                if (kind == 2) {
                    const PolyVertex pivot = *P->head;
                    int k = 0;
                    for (const NestPlacement* p = c->placements; p && k < 2; p = p->next, ++k) {
                        NestPolygon* q = CopyPolygon(p->mirrored && pt->mirroredOutline ? pt->mirroredOutline : pt->outline);
                        PlacePolygonAbout(q, pt->outline->head, p);
                        RotatePolygon(q, &pivot, t);
                        M[k] = place::BoxOf(q);
                        FreePolygonList(q);
                    }
                }
                f->known = true;
                f->Keep(0, B);
                f->Keep(1, M[0]);
                f->Keep(2, M[1]);
            }
            const NestBox B = f->Box(0);
            if (B.width <= w + 0.0001 && B.height <= l + 0.0001) {
                const NestBox M1 = f->Box(1), M2 = f->Box(2);
                if (!f->bounded && s.count > 0 && Engine().params.searchStage == 2) {
                    if (!P) P = place::TurnedCopy(c->outline, c->outline->head, t);
                    f->boundY = place::LeastPitchBound(P, true);
                    f->boundX = place::LeastPitchBound(P, false);
                    f->bounded = true;
                }
                if (!(f->bounded && CannotReachHeld(kind, B, M1, M2, f->boundY, f->boundX, w, l))) {
                    if (!P) P = place::TurnedCopy(c->outline, c->outline->head, t);
                    if (StripArrayTrial(kind, P, B, M1, M2, w, l)) {
                        s.candidate = c;
                        s.angleNode = node;
                    }
                }
            }
            if (P) FreePolygonList(P);
        }
        if (s.angleNode == m.candidateAngles && m.candidateAngles->next) {
            m.candidateAngles->next->value = m.candidateAngles->value;
            s.angleNode = m.candidateAngles->next;
        }
    }
}

// Block copies cut to the quantity: full lines for both blocks, the rest as
// one partial line per block. No block gets more full lines than it holds:
// what does not fit goes to the other block.
struct Split {
    int32_t rows[2] = {}, cols[2] = {}, partial[2] = {}, flag[2] = {};
    int32_t Copies(int k) const { return rows[k] * cols[k] + partial[k]; }
};

Split SplitStripQuantity(int32_t q) {
    const StripState& s = Strip();
    Split r;
    for (int k = 0; k < 2; ++k) {
        r.rows[k] = s.rows[k];
        r.cols[k] = s.cols[k];
    }
    if (s.count <= q) return r;
    const bool dir2 = Engine().activeDirection == 2;
    const int blocks = s.kind == 2 ? 2 : 1;
    // In lines: a line is a column (direction 2) of `len` copies.
    int32_t len[2] = {}, lines[2] = {}, whole[2] = {}, part[2] = {};
    for (int k = 0; k < blocks; ++k) {
        len[k] = dir2 ? s.rows[k] : s.cols[k];
        whole[k] = dir2 ? s.cols[k] : s.rows[k];
    }
    int32_t sumLen = 0;
    for (int k = 0; k < blocks; ++k) sumLen += len[k];
    const int32_t g = sumLen > 0 ? q / sumLen : 0;
    int32_t rest = q;
    for (int k = 0; k < blocks; ++k) {
        lines[k] = std::min(g, whole[k]);
        rest -= lines[k] * len[k];
    }
    if (rest > 0 && blocks == 2) {
        if (lines[0] == whole[0]) {
            part[1] = rest;
        } else if (lines[1] == whole[1]) {
            part[0] = rest;
        } else {
            const int32_t t = rest / 2;
            const double e1 = dir2 ? s.M[0].maxX : s.M[0].maxY, e2 = dir2 ? s.M[1].maxX : s.M[1].maxY;
            if (std::fabs(e1 - e2) >= 0.0001) {
                const int lessFar = e2 < e1 ? 1 : 0;
                part[lessFar] = rest - t;
                part[1 - lessFar] = t;
            } else {
                part[0] = part[1] = t;
                if (rest % 2) ++part[(dir2 ? s.M[1].minY > s.M[0].minY : s.M[1].minX > s.M[0].minX) ? 0 : 1];
            }
        }
    } else if (rest > 0) {
        part[0] = rest;
    }
    // What a block cannot hold goes to a block with room, so that every
    // copy counted is laid out.
    int32_t excess = 0;
    for (int k = 0; k < blocks; ++k) {
        if (part[k] > 0 && (lines[k] >= whole[k] || len[k] < 1)) {
            excess += part[k];
            part[k] = 0;
        } else if (part[k] > len[k]) {
            excess += part[k] - len[k];
            part[k] = len[k];
        }
        if (part[k] > 0 && part[k] == len[k]) {
            ++lines[k];
            part[k] = 0;
        }
    }
    for (int k = 0; k < blocks && excess > 0; ++k)
        while (excess > 0 && len[k] > 0 && lines[k] < whole[k]) {
            const int32_t add = std::min(excess, len[k] - part[k]);
            part[k] += add;
            excess -= add;
            if (part[k] == len[k]) {
                ++lines[k];
                part[k] = 0;
            }
        }
    for (int k = 0; k < 2; ++k) {
        const int32_t l = lines[k] > 0 ? len[k] : 0;
        r.rows[k] = dir2 ? l : lines[k];
        r.cols[k] = dir2 ? lines[k] : l;
        if (lines[k] == 0) r.rows[k] = r.cols[k] = 0;
        r.partial[k] = part[k];
        r.flag[k] = part[k] > 0 ? 1 : 0;
    }
    return r;
}

void LayOutStripBlocks(PartType* pt, const NestPlacement* origin, SheetNest* result) {
    const StripState& s = Strip();
    const Split split = SplitStripQuantity(std::max(0, pt->quantityLeft));
    const PlaceCandidate* c = s.candidate;
    NestPlacement R;
    R.angle = s.angleNode ? s.angleNode->value : 0;
    const PolyVertex pivot = *c->outline->head;
    const PolyVertex* v = pt->outline->head;
    const bool dir2 = Engine().activeDirection == 2;
    PlacedItem* items = nullptr;
    int32_t taken = 0;
    const NestPlacement* member = c->placements;
    for (int k = 0; k < 2 && member; ++k, member = member->next) {
        if (split.Copies(k) <= 0) continue;
        NestShape* shape = member->mirrored ? MakeMirroredShape(pt) : MakeItemShape(pt);
        NestPlacement* mp = shape->members->placements;
        CopyPlacement(mp, member);
        mp->next = nullptr;
        ComposePlacement(mp, &R, v->x, v->y, pivot.x, pivot.y);
        if (shape->outline) PlacePolygonAbout(shape->outline, v, mp);
        UpdateShapeBox(shape);
        PlacedItem* item = MakePlacedItem(shape);
        item->copies = split.Copies(k);
        item->itemNo = PlaceRun().nextItemNumber;
        item->placements->x = origin->x - s.B.minX + s.offX[k];
        item->placements->y = origin->y - s.B.minY + s.offY[k];
        const int32_t pr = dir2 ? split.partial[k] : split.flag[k];
        const int32_t pc = dir2 ? split.flag[k] : split.partial[k];
        ExpandPlacementGrid(item->placements, split.rows[k], split.cols[k], pr, pc, s.px, s.py);
        item->strategy = Engine().gridNesting ? 7 : 1;
        AppendPlacedItem(&items, item);
        taken += item->copies;
    }
    if (!items) return;
    PrependPlacedItems(&result->items, items);
    NestBox box;
    GetPlacedItemsBox(result->items, &box);
    RaiseUsedExtent(box.maxX, box.maxY);
    StoreUsedExtent(result);
    pt->quantityLeft -= taken;
}

void ResetStripState(double w, double l) {
    StripState& s = Strip();
    PlaceCandidate* c = s.candidate;
    ValueNode* a = s.angleNode;
    s = StripState();
    s.candidate = c;
    s.angleNode = a;
    s.areaPerPart = 2 * w * l;
}

}  // namespace

void PlaceInRemainingStrip(PartType* pt, NestPlacement* origin, double W, double L, SheetNest* result) {
    PlaceModuleState& m = PlaceModule();
    const NestBox& used = UsedExtent();
    const double ux = used.maxX, uy = used.maxY;
    const int32_t fitCount = m.fitAngleCount;
    for (ValueNode* fit : {BuildFitAngles(pt, W, L - uy), BuildFitAngles(pt, W - ux, L)}) {
        if (!fit) continue;
        ValueNode* t = m.candidateAngles;
        while (t && t->next) t = t->next;
        if (t) t->next = fit;
        else m.candidateAngles = fit;
    }
    m.fitAngleCount = fitCount;
    const double spw = Geo().limits.smallestPartWidth;
    const double gy = L - uy + 0.0001, gx = W - ux + 0.0001;
    if (gy < spw && gx < spw) return;
    if (gy <= spw) {
        ResetStripState(W - ux, L);
        SearchStripArray(pt, W - ux, L);
        origin->x = ux;
        origin->y = 0;
    } else {
        ResetStripState(W, L - uy);
        SearchStripArray(pt, W, L - uy);
        origin->x = 0;
        origin->y = uy;
    }
    if (Strip().candidate && Strip().count > 0) LayOutStripBlocks(pt, origin, result);
}

void ForgetMeasuredStrips() {
    StripMeasures().Clear();
    StripGeometries().Clear();
    TurnFacts().Clear();
}

void ResetRemainderFillState() {
    Strip() = StripState();
    ForgetMeasuredStrips();
}

}  // namespace tsl
