// Shape groups (see ShapeGroups.h).
#include "nesting/tessala/nest/ShapeGroups.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/Envelope.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/pack/GroupOutlines.h"

namespace tsl {
namespace {

// The smaller of two outline areas must reach this share of the larger, and the same limit holds
// for the sides of the hull boxes. Areas of 100 and 80 give 0.8 and are refused.
constexpr double kAreaRatio = 0.85;
constexpr double kUnionCover = 0.9;
constexpr double kWidthRatio = 0.85;
constexpr double kMemberCover = 0.8;
constexpr double kFirstStep = 0.2617993877985;    // 15 degrees
constexpr double kLastStep = 0.00872664625995;    // half a degree
constexpr double kSnap = 0.0349065850398;         // 2 degrees
constexpr double kTwoPi = 6.283185307179586;
constexpr double kQuarter = 1.5707963267948966;

double Area(const NestPolygon* p) { return std::fabs(PolygonSignedArea2(p) * 0.5); }

NestBox BoxOf(const NestPolygon* p) {
    NestBox b;
    GetPolygonBox(p, &b);
    return b;
}

double HullArea(const NestPolygon* p) {
    NestPolygon* h = ConvexHullPolygon(p);
    const double a = h ? Area(h) : 0;
    FreePolygonList(h);
    return a;
}

// b turned by `angle` about cb, then moved onto ca.
NestPolygon* TurnedOnto(const NestPolygon* b, const PolyVertex* ca, const PolyVertex* cb, double angle) {
    NestPolygon* c = CopyPolygon(b);
    if (std::fabs(angle) > 1e-12) RotatePolygonXY(c, cb->x, cb->y, angle);
    MovePolygon(c, ca->x - cb->x, ca->y - cb->y);
    return c;
}

// The outside of the union of two counter-clockwise copies; none when the
// merge gives nothing.
NestPolygon* UnionOutside(NestPolygon* a, NestPolygon* b) {
    // Takes over both polygons and frees them whether or not the merge succeeds, so callers must
    // pass copies. Pieces after the first are dropped, so holes count as covered in the area.
    int status = 0;
    NestPolygon* u = MergePolygons(&a, &b, 0, &status);
    FreePolygonList(a);
    FreePolygonList(b);
    if (!u) return nullptr;
    FreePolygonList(u->next);
    u->next = nullptr;
    ComputePolygonArea(u);
    return u;
}

NestPolygon* CounterClockwiseCopy(const NestPolygon* p) {
    NestPolygon* c = CopyPolygon(p);
    if (IsPolygonClockwise(c)) ReversePolygon(c);
    ComputePolygonArea(c);
    return c;
}

// Pulls an angle within 2 degrees of a quarter turn onto it and leaves others alone: 1.55 lies
// 0.021 from 1.5708 and snaps, 1.50 lies 0.071 away and stays.
double Snap(double angle) {
    for (int k = 0; k <= 4; ++k)
        if (std::fabs(angle - k * kQuarter) <= kSnap) return k * kQuarter;
    return angle;
}

}  // namespace

// Compares each vertex pair once by squared distance; on a tie the first pair found stays. A
// single vertex is returned as both ends, and an empty polygon gives two nulls. The results point
// into p and live no longer than it does.
void FarthestVertexPair(const NestPolygon* p, const PolyVertex** u, const PolyVertex** v) {
    *u = *v = p ? p->head : nullptr;
    if (!p || !p->head) return;
    double best = -1;
    const PolyVertex* a = p->head;
    for (int32_t i = 0; i < p->count; ++i, a = a->next) {
        const PolyVertex* b = a->next;
        for (int32_t j = i + 1; j < p->count; ++j, b = b->next) {
            const double d = (a->x - b->x) * (a->x - b->x) + (a->y - b->y) * (a->y - b->y);
            if (d > best) {
                best = d;
                *u = a;
                *v = b;
            }
        }
    }
}

// Of the two ends, the one farther from c gives the direction, which tells a shape from its
// half-turned copy; at equal distance u is taken.
double PrincipalAngle(const NestPolygon* p, const PolyVertex* c) {
    const PolyVertex *u = nullptr, *v = nullptr;
    FarthestVertexPair(p, &u, &v);
    if (!u) return 0;
    const double du = std::hypot(u->x - c->x, u->y - c->y), dv = std::hypot(v->x - c->x, v->y - c->y);
    const PolyVertex* far = du >= dv ? u : v;
    return std::atan2(far->y - c->y, far->x - c->x);
}

NestPolygon* ShapeUnionAt(const NestPolygon* a, const NestPolygon* b, const PolyVertex* ca, const PolyVertex* cb,
                          double angle) {
    NestPolygon* ta = CounterClockwiseCopy(a);
    NestPolygon* tb = TurnedOnto(b, ca, cb, angle);
    if (IsPolygonClockwise(tb)) ReversePolygon(tb);
    return UnionOutside(ta, tb);
}

// Cheap tests on area and hull box come first, because each angle tried later costs a polygon
// union. The search then looks for the turn with the smallest union and judges the cover at that
// turn only.
int ShapeSimilarity(const NestPolygon* a, const NestPolygon* b, const PolyVertex* ca, const PolyVertex* cb,
                    double* angle) {
    *angle = 0;
    if (!a || !b || !a->head || !b->head) return 0;
    const double areaA = Area(a), areaB = Area(b);
    const double big = std::max(areaA, areaB);
    if (big <= 0 || std::min(areaA, areaB) / big < kAreaRatio) return 0;
    // Both laid along their principal direction.
    const double pa = PrincipalAngle(a, ca), pb = PrincipalAngle(b, cb);
    NestPolygon* ra = CounterClockwiseCopy(a);
    NestPolygon* rb = CounterClockwiseCopy(b);
    // Turning by the negative principal angle brings each farthest vertex onto the positive x
    // direction from its centroid, so the search for similar shapes starts near 0.
    RotatePolygonXY(ra, ca->x, ca->y, -pa);
    RotatePolygonXY(rb, cb->x, cb->y, -pb);
    {
        // The hulls' boxes, longer side against longer side.
        NestPolygon* ha = ConvexHullPolygon(ra);
        NestPolygon* hb = ConvexHullPolygon(rb);
        const NestBox ba = BoxOf(ha ? ha : ra), bb = BoxOf(hb ? hb : rb);
        FreePolygonList(ha);
        FreePolygonList(hb);
        const double la = std::max(ba.width, ba.height), sa = std::min(ba.width, ba.height);
        const double lb = std::max(bb.width, bb.height), sb = std::min(bb.width, bb.height);
        const bool sides = la > 0 && lb > 0 && std::min(la, lb) / std::max(la, lb) >= kAreaRatio &&
                           std::max(sa, sb) > 0 && std::min(sa, sb) / std::max(sa, sb) >= kAreaRatio;
        if (!sides) {
            FreePolygonList(ra);
            FreePolygonList(rb);
            return 0;
        }
    }
    // A union whose box exceeds one and a half times a's box is not considered, however small its
    // area.
    const double boxLimit = 1.5 * BoxOf(ra).area;
    double bestAngle = 0, bestArea = 1e300;
    bool any = false;
    auto tryAngle = [&](double t) {
        NestPolygon* u = UnionOutside(CopyPolygon(ra), TurnedOnto(rb, ca, cb, t));
        if (!u) return;
        if (BoxOf(u).area <= boxLimit && u->area < bestArea) {
            bestArea = u->area;
            bestAngle = t;
            any = true;
        }
        FreePolygonList(u);
    };
    double step = kFirstStep;
    // Runs k from 0 to 24, so the full turn is tried as well as 0; the small margin keeps rounding
    // from cutting it off.
    for (int k = 0; k * step < kTwoPi + 0.0001; ++k) tryAngle(k * step);
    for (step /= 2; step > kLastStep && any; step /= 2) {
        // The centre is held for the whole pass, since tryAngle may move bestAngle while the two
        // neighbours are tried. The centre itself was measured before and is skipped.
        const double centre = bestAngle;
        for (double t = centre - step; t <= centre + step + 1e-12; t += step)
            if (std::fabs(t - centre) >= 0.0001) tryAngle(t);
    }
    int similar = 0;
    if (any) {
        NestPolygon* tb = TurnedOnto(rb, ca, cb, bestAngle);
        NestPolygon* u = UnionOutside(CopyPolygon(ra), CopyPolygon(tb));
        if (u) {
            const double hullU = HullArea(u);
            // The larger shape must fill over 90 percent of the union, and its hull over 90
            // percent of the union's hull. The hull test catches thin protrusions that add little
            // area.
            const bool covers = std::max(Area(ra), Area(tb)) / u->area > kUnionCover &&
                                hullU > 0 && std::max(HullArea(ra), HullArea(tb)) / hullU > kUnionCover;
            if (covers) {
                // Both laid with the longer of their longest edges along x.
                const PolyVertex* ea = LongestEdgeOf(ra);
                const PolyVertex* eb = LongestEdgeOf(tb);
                const double lenA = std::hypot(ea->next->x - ea->x, ea->next->y - ea->y);
                const double lenB = std::hypot(eb->next->x - eb->x, eb->next->y - eb->y);
                const PolyVertex* e = lenA >= lenB ? ea : eb;
                const double turn = -std::atan2(e->next->y - e->y, e->next->x - e->x);
                // tb already lies on ca, so turning both by one angle about ca keeps their
                // relative position and makes the widths comparable.
                RotatePolygonXY(ra, ca->x, ca->y, turn);
                RotatePolygonXY(tb, ca->x, ca->y, turn);
                const double wa = BoxOf(ra).width, wb = BoxOf(tb).width;
                similar = std::max(wa, wb) > 0 && std::min(wa, wb) / std::max(wa, wb) > kWidthRatio;
            }
            FreePolygonList(u);
        }
        FreePolygonList(tb);
    }
    FreePolygonList(ra);
    FreePolygonList(rb);
    // The best turn was found between the aligned copies, so both alignments are put back. With pa
    // at 30 degrees, pb at 10 and a best turn of 0, b needs 20 degrees.
    if (similar) *angle = NormalizeAngle(pa - pb + bestAngle);
    return similar;
}

// Joins greedily in list order: every type starts as its own group, and a later type or its whole
// group is added to an earlier one when the outlines match. Types without an outline keep their
// old group data.
void AssignShapeGroups(PartRef* list) {
    std::vector<PartType*> types;
    for (PartRef* r = list; r; r = r->next)
        if (r->partType && r->partType->outline) types.push_back(r->partType);
    for (PartType* pt : types) {
        pt->groupNumber = 0;
        pt->groupAngleOffset = 0;
        FreeVertices(pt->groupVertex, 1);
        pt->groupVertex = PolygonCentroid(pt->outline);
        FreePolygonList(pt->groupOutline);
        pt->groupOutline = CopyPolygon(pt->outline);
    }
    int32_t next = 0;
    auto members = [&](const PartType* of) {
        std::vector<PartType*> m;
        // Number 0 means not joined yet. Comparing numbers here would collect all ungrouped types,
        // so such a type stands alone.
        if (of->groupNumber == 0) {
            m.push_back(const_cast<PartType*>(of));
            return m;
        }
        for (PartType* q : types)
            if (q->groupNumber == of->groupNumber) m.push_back(q);
        return m;
    };
    auto free = [](const PartType* q) { return q->quantityLeft > 0 && q->angleMode == 8; };
    for (std::size_t i = 0; i < types.size(); ++i) {
        PartType* a = types[i];
        if (!free(a)) continue;
        for (std::size_t j = i + 1; j < types.size(); ++j) {
            PartType* b = types[j];
            if (!free(b) || b->orderKey2 != a->orderKey2 || std::abs(b->orderKey1 - a->orderKey1) > 4 ||
                b->priority != a->priority)
                continue;
            if (a->groupNumber != 0 && b->groupNumber == a->groupNumber) continue;
            // The group outlines stand for their groups, so the common
            // outline keeps covering the members joined before.
            double angle = 0;
            if (!ShapeSimilarity(a->groupOutline, b->groupOutline, a->groupVertex, b->groupVertex, &angle))
                continue;
            // Snapping comes before the union, so the common outline and the offsets of the
            // members use the same angle.
            if (a->BoxLike) angle = Snap(angle);
            NestPolygon* u = ShapeUnionAt(a->groupOutline, b->groupOutline, a->groupVertex, b->groupVertex, angle);
            if (!u) continue;
            std::vector<PartType*> ga = members(a), gb = members(b);
            bool keep = true;
            // Every member of both groups is measured against the new union, not just a and b, or
            // a chain of small differences could let the outline grow far beyond its first
            // members. With a union of 100 each member needs more than 80.
            for (const auto* g : {&ga, &gb})
                for (const PartType* q : *g) keep = keep && Area(q->outline) > kMemberCover * u->area;
            if (!keep) {
                FreePolygonList(u);
                continue;
            }
            // B's group turns as a whole onto A's.
            for (PartType* q : gb) q->groupAngleOffset += angle;
            // If both have numbers, A's wins and B's is left without members; the pass over the
            // numbers below tolerates such gaps.
            int32_t number = a->groupNumber ? a->groupNumber : (b->groupNumber ? b->groupNumber : ++next);
            for (const auto* g : {&ga, &gb})
                for (PartType* q : *g) q->groupNumber = number;
            // The union was built in A's frame, so A's centroid becomes the pivot of the whole
            // group; a later join turns the outline about it.
            const double cx = a->groupVertex->x, cy = a->groupVertex->y;
            for (PartType* q : types) {
                if (q->groupNumber != number) continue;
                if (q != a) {
                    FreePolygonList(q->groupOutline);
                    q->groupOutline = CopyPolygon(u);
                    q->groupVertex->x = cx;
                    q->groupVertex->y = cy;
                }
            }
            FreePolygonList(a->groupOutline);
            // A takes the union itself and the other members hold copies, so each part type owns
            // its outline and can free it alone.
            a->groupOutline = u;
        }
    }
    for (PartType* pt : types)
        if (pt->groupNumber == 0) pt->groupNumber = ++next;
    for (int32_t g = 1; g <= next; ++g) {
        PartType* first = nullptr;
        for (PartType* q : types) {
            if (q->groupNumber != g) continue;
            if (!first) {
                first = q;
                // Notches are filled once on the first member and then copied, which keeps the
                // outlines within a group identical.
                if (first->groupOutline && first->groupOutline->count >= 3) FillShallowNotches(first->groupOutline);
                continue;
            }
            FreePolygonList(q->groupOutline);
            q->groupOutline = CopyPolygon(first->groupOutline);
        }
    }
    for (PartType* pt : types) {
        // The offset is added to the angles already there, not assigned, so each call on the same
        // types turns them further.
        pt->referenceAngle += pt->groupAngleOffset;
        pt->preferredAngle += pt->groupAngleOffset;
    }
}

}  // namespace tsl
