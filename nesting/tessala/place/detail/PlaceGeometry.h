// Small polygon helpers of the placement search.
#pragma once

#include <cmath>

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/SweepUnion.h"

namespace tsl::place {

inline double Normalise(double a) {
    a = std::fmod(a, kFullTurn);
    if (a < 0) a += kFullTurn;
    if (a >= kFullTurn - 1e-12) a = 0;
    return a;
}

inline bool SameAngle(double a, double b) { return std::fabs(std::cos(a - b) - 1) < 0.0001; }

// 0 apart, 1 overlapping, 2 touching.
inline int Relation(NestPolygon* a, NestPolygon* b) {
    NestSweep* s = NewSweep();
    LoadSweep(2, s, a, b);
    const int r = TestPolygonRelation(0, s, a, b);
    FreeSweep(s);
    return r;
}

// The outline of the union of two touching polygons; null when they do not
// just touch or the union cannot be formed (nothing is reported).
inline NestPolygon* UnionOutline(NestPolygon* p, NestPolygon* q, NestPolygon** rest = nullptr) {
    NestSweep* sweep = NewSweep();
    LoadSweep(2, sweep, p, q);
    const int r = TestPolygonRelation(1, sweep, p, q);
    if (r != 2) {
        FreeSweep(sweep);
        FreeSweepResult();
        return nullptr;
    }
    ComputePolygonArea(p);
    ComputePolygonArea(q);
    const double sum = p->area + q->area;
    NestPolygon* u = SweepResultPolygon(2);
    FreeSweep(sweep);
    auto area = [](NestPolygon* x) {
        ComputePolygonArea(x);
        return x->area;
    };
    if (!u || 0.8 * sum > area(u)) {
        FreePolygonList(u);
        u = MergePolygonsRetry(p, q, 0);
    }
    if (!u || 0.8 * sum > area(u)) {
        FreePolygonList(u);
        return nullptr;
    }
    NestPolygon* more = u->next;
    u->next = nullptr;
    if (rest) *rest = more;
    else FreePolygonList(more);
    return u;
}

inline NestPolygon* TurnedCopy(const NestPolygon* p, const PolyVertex* pivot, double a) {
    NestPolygon* c = CopyPolygon(p);
    if (std::fabs(a) > 1e-12) RotatePolygon(c, pivot ? pivot : c->head, a);
    return c;
}

inline NestBox BoxOf(const NestPolygon* p) {
    NestBox b;
    GetPolygonBox(p, &b);
    return b;
}

// Placement (0, 0, a) composed so that it turns the part's outline (first
// corner A) by a about the point E.
inline NestPlacement* TurnAbout(double a, const PolyVertex* A, double ex, double ey) {
    NestPlacement q;
    q.angle = a;
    NestPlacement* p = NewPlacement();
    ComposePlacement(p, &q, A->x, A->y, ex, ey);
    return p;
}

}  // namespace tsl::place
