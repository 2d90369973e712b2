// Envelope of placed parts and the robust merge (see Envelope.h).
#include "nesting/tessala/geometry/Envelope.h"

#include <cmath>
#include <vector>

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/ContourMerge.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/OverlapTest.h"
#include "nesting/tessala/geometry/PointTests.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/VertexReduction.h"
#include "nesting/tessala/geometry/detail/Check.h"
#include "nesting/tessala/geometry/detail/MarkedPieces.h"

namespace tsl {

using geo_detail::InternalCheck;

// Merges polygon outlines and keeps the result small enough for later stages. Placed parts become
// contours that are folded one after another into the envelope: a part is first joined with an
// L-shaped shadow, that union is merged into the envelope, and the vertex count is then bounded by
// simplifying and, if that is not enough, by the vertex reduction. A contour merge can fail, so it
// runs on copies and is repeated with one operand shifted a little further. The simplification
// fills pockets and narrow notches and relies on counter-clockwise outlines. The size limits in
// Geo() supply its tolerances.
PolyVertex* PolygonCentroid(const NestPolygon* polygon) {
    double a = 0, mx = 0, my = 0;
    const PolyVertex* v = polygon->head;
    for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
        const double x1 = v->x, y1 = v->y, x2 = v->next->x, y2 = v->next->y;
        // Strip under the edge plus the triangle over it, with their moments.
        const double strip = (x2 - x1) * y1, tri = (x2 - x1) * (y2 - y1) / 2;
        a += strip + tri;
        mx += strip * (x1 + x2) / 2 + tri * (x1 + 2 * (x2 - x1) / 3);
        my += strip * y1 / 2 + tri * (y1 + (y2 - y1) / 3);
    }
    PolyVertex* c = NewVertex();
    if (std::fabs(a) > 0) {
        c->x = mx / a;
        c->y = my / a;
    } else {
        c->x = polygon->head->x;
        c->y = polygon->head->y;
    }
    return c;
}

namespace {

// A clockwise (hole) result above the limit may split into several pieces.
void AddMergedPolygon(NestContour* c, NestPolygon** outer, NestPolygon** holes) {
    NestPolygon* p = ContourToPolygon(c);
    const bool cw = IsPolygonClockwise(p) != 0;
    if (p->count > kVertexLimit) {
        CoordArrays a;
        int32_t n = PolygonToArrays(p, a);
        FreePolygonList(p);
        // Holes and outer loops take different reductions; the containing one is used for outer
        // loops, whose covered area must not be lost.
        if (!(cw ? LimitVertexCount(a, &n, 2) : LimitVertexCountContaining(a, &n, 1))) return;
        if (!cw) {
            NestPolygon* r = ArraysToPolygon(a, n + 1);
            RemoveRedundantVertices(r);
            ComputePolygonArea(r);
            PushPolygon(outer, r);
            return;
        }
        // The arrays may now hold several loops, so each piece gets its own area and its own place
        // among the holes.
        geo_detail::ForEachMarkedPiece(a, n, [holes](NestPolygon* piece) {
            ComputePolygonArea(piece);
            AppendPolygon(holes, piece);
        });
        return;
    }
    // Holes go to the back of their list and outer loops to the front of theirs;
    // MergePolygonsRetry then chains the two.
    if (cw)
        AppendPolygon(holes, p);
    else
        PushPolygon(outer, p);
}

// Tries the merge up to nine times, first unshifted. The shifts add up because the same copy keeps
// moving: 0, 0.0001, 0.0003, 0.0007 and so on up to 0.0255 times (dx, dy). The caller keeps
// ownership of a and b, and gets nullptr when no try succeeds.
NestContour* MergeWithRetries(NestContour* a, NestContour* b, int mode, double dx, double dy) {
    NestContour* moving = CopyContour(b);
    for (int k = 1; k <= 256; k *= 2) {
        // Fresh copies for each try, since MergeContours takes both operands by address and may
        // change them.
        NestContour* ca = CopyContour(a);
        NestContour* cb = CopyContour(moving);
        int status = 0;
        NestContour* r = MergeContours(&ca, &cb, mode, &status);
        // A returned contour alone is not enough; a result with any status but 2 is discarded and
        // the next shift tried.
        if (r && status == 2) {
            FreeContourList(moving);
            return r;
        }
        FreeContourList(r);
        MoveContour(moving, dx * 0.0001 * k, dy * 0.0001 * k);
    }
    FreeContourList(moving);
    return nullptr;
}

// Reduces an envelope above the vertex limit: simplify, then the reduction.
void BoundEnvelope(NestPolygon** env) {
    const SizeLimits& lim = Geo().limits;
    // The floor of 0.01 keeps the first tolerance above zero while the smallest part width is
    // still at its start value of 0.
    double tol = 0.05 * std::fmax(lim.smallestPartWidth, 0.01);
    while ((*env)->count > kVertexLimit) {
        // The angle is ten degrees in radians.
        SimplifyEnvelope(*env, tol, 0.174532925199);
        tol *= 2;
        // Pockets wider than a quarter of the smallest part could still hold a part, so they are
        // not filled here. With a width of 10 the passes run at 0.5, 1 and 2; the next value, 4,
        // exceeds 2.5 and ends the loop.
        if (tol > 0.25 * lim.smallestPartWidth) break;
    }
    if ((*env)->count > kVertexLimit) {
        CoordArrays a;
        int32_t n = PolygonToArrays(*env, a);
        // Simplifying was not enough. The envelope cannot be used above the limit, so a failed
        // reduction is an internal error rather than a skipped step.
        if (!LimitVertexCountContaining(a, &n, 1)) InternalCheck("P200");
        NestPolygon* r = ArraysToPolygon(a, n + 1);
        FreePolygonList(*env);
        RemoveRedundantVertices(r);
        ComputePolygonArea(r);
        *env = r;
    }
}

}  // namespace

NestPolygon* MergePolygonsRetry(const NestPolygon* first, const NestPolygon* second, int mode) {
    PolyVertex* c1 = PolygonCentroid(first);
    PolyVertex* c2 = PolygonCentroid(second);
    double ux = c2->x - c1->x, uy = c2->y - c1->y;
    const double l = std::hypot(ux, uy);
    // Coinciding centroids have no direction; the guard avoids dividing by zero and leaves the
    // shift at zero.
    if (l > 0) {
        ux /= l;
        uy /= l;
    }
    FreeVertices(c1, 1);
    FreeVertices(c2, 1);
    NestContour* a = PolygonToContourCCW(first);
    NestContour* b = PolygonToContourCCW(second);
    // The negated direction points from the second centroid to the first, so retries push the
    // second polygon into the first and turn a bare touch into an overlap.
    NestContour* merged = MergeWithRetries(a, b, mode, -ux, -uy);
    FreeContourList(a);
    FreeContourList(b);
    NestPolygon* outer = nullptr;
    NestPolygon* holes = nullptr;
    for (NestContour* c = merged; c; c = c->next) AddMergedPolygon(c, &outer, &holes);
    FreeContourList(merged);
    AppendPolygon(&outer, holes);
    // Outer loops stand in front of the holes, so a clockwise head means that the merge gave holes
    // and no outer loop at all.
    if (outer && IsPolygonClockwise(outer)) {
        FreePolygonList(outer);
        return nullptr;
    }
    return outer;
}

NestContour* AddShadowToEnvelope(NestContour* envelope, NestContour* part) {
    ComputeContourArea(envelope);
    ComputeContourArea(part);
    NestBox box;
    GetContourBox(part, &box);
    NestPolygon* ep = ContourToPolygon(envelope);
    NestPolygon* pp = ContourToPolygon(part);
    // The shadow hangs between the leftmost and the lowest vertex of the part.
    XY l{FindLeftmostVertex(pp)->x, FindLeftmostVertex(pp)->y};
    XY d{FindLowestVertex(pp)->x, FindLowestVertex(pp)->y};
    // Coinciding extremes would leave the shadow triangle without area.
    if (std::fabs(l.x - d.x) < 0.0002) l.x -= 0.0002;
    // Pushing the extremes apart by 0.0002 to the left and downwards keeps the triangle below from
    // collapsing when one vertex is both leftmost and lowest.
    if (std::fabs(l.y - d.y) < 0.0002) d.y -= 0.0002;
    const SizeLimits& lim = Geo().limits;
    double dx, dy;
    // If the part's lower left box corner is already inside the envelope, or the two polygons
    // overlap, there is no gap to measure and a small fixed shadow is enough.
    if (PointInPolygonXY(ep, box.minX, box.minY) || PolygonOverlapState(pp, ep) == 1) {
        dx = dy = std::fmax(0.1 * lim.smallestPartWidthAtStart, 0.01);
    } else {
        // The triangle between the two extremes and their common lower left corner stands in for
        // the part, so the gaps are measured from the region the shadow starts at.
        NestPolygon* tri = NewPolygon();
        const XY pts[3] = {l, {l.x, d.y}, d};
        for (const XY& q : pts) {
            PolyVertex* v = NewVertex();
            v->x = q.x;
            v->y = q.y;
            AppendVertex(tri, v);
        }
        tri->count = 3;
        double gx, gy;
        EdgeGapX(ep, tri, &gx);
        EdgeGapY(ep, tri, &gy);
        FreePolygonList(tri);
        // Values above 1e31 mean that no envelope edge was met in that direction. One such
        // direction is acceptable, but with both the shadow could not reach the envelope.
        if (gx > 1e31 && gy > 1e31) InternalCheck("P201");
        // The extra 0.01 makes the shadow run into the envelope instead of merely touching it,
        // which the merge handles better.
        dx = gx > 1e31 ? 0.01 : gx + 0.01;
        dy = gy > 1e31 ? 0.01 : gy + 0.01;
    }
    FreePolygonList(ep);
    FreePolygonList(pp);
    NestContour* shadow = NewContour();
    // Prepending reverses the order of the points below; the orientation is put right after the
    // last one.
    auto put = [&](double x, double y) {
        ArcVertex* v = NewArcVertex();
        v->x = x;
        v->y = y;
        PrependArcVertex(shadow, v);
        ++shadow->count;
    };
    // The points form an L whose arms reach 0.01 into the part's side. With l = (0, 5), d = (4,
    // 0), dx = 2.01 and dy = 1.01 they are (4, -1.01), (-2.01, -1.01), (-2.01, 5), (0.01, 5),
    // (0.01, 0.01) and (4, 0.01).
    put(d.x, d.y - dy);
    put(l.x - dx, d.y - dy);
    put(l.x - dx, l.y);
    // An extreme lying at the box corner leaves its arm without length, so the arm's end point is
    // left out; the same holds for d below.
    if (std::fabs(l.y - box.minY) > 0.01) put(l.x + 0.01, l.y);
    put(l.x + 0.01, d.y + 0.01);
    if (std::fabs(d.x - box.minX) > 0.01) put(d.x, d.y + 0.01);
    if (IsContourClockwise(shadow)) ReverseContour(shadow);
    ComputeContourArea(shadow);
    // Part and shadow, shifting the shadow a little when the merge fails.
    NestContour* joined = nullptr;
    NestContour* moving = CopyContour(shadow);
    // Ten tries with k = 0, 1, 2, 4 up to 256. The moves add up, to 0.0511 in the last try, and go
    // up and to the right, deeper into the part.
    for (int k = 0; k <= 256; k = k ? k * 2 : 1) {
        if (k) MoveContour(moving, 0.0001 * k, 0.0001 * k);
        NestContour* ca = CopyContour(part);
        NestContour* cb = CopyContour(moving);
        int status = 0;
        NestContour* r = MergeContours(&ca, &cb, 0, &status);
        if (r) ComputeContourArea(r);
        // A union cannot be smaller than either operand, so a smaller area exposes a wrong merge
        // even when the status reports success.
        if (r && status == 2 && r->area >= part->area && r->area >= shadow->area) {
            joined = r;
            break;
        }
        FreeContourList(r);
    }
    FreeContourList(moving);
    FreeContourList(shadow);
    FreeContourList(part);
    if (!joined) InternalCheck("P101");
    // Retries move the joined part down and to the left, towards the side on which the envelope
    // lies.
    NestContour* grown = MergeWithRetries(envelope, joined, 0, -1, -1);
    FreeContourList(envelope);
    FreeContourList(joined);
    if (!grown) InternalCheck("P102");
    // The envelope is a single loop. Further loops of the merge, such as gaps enclosed between
    // part and shadow, are dropped and so count as covered.
    FreeContourList(grown->next);
    grown->next = nullptr;
    NestPolygon* gp = ContourToPolygon(grown);
    FreeContourList(grown);
    BoundEnvelope(&gp);
    NestContour* out = PolygonToContourCCW(gp);
    FreePolygonList(gp);
    return out;
}

void AddPlacedToEnvelope(NestPolygon** envelope, const PlacedItem* items) {
    if (!envelope || !*envelope || !items) return;
    NestContour* e = PolygonToContourCCW(*envelope);
    for (const PlacedItem* item = items; item; item = item->next) {
        const NestShape* shape = item->shape;
        // Items without a usable outline add nothing to the envelope.
        if (!shape || !shape->members || !shape->members->partType || !shape->members->partType->outline) continue;
        const PartEntry* member = shape->members;
        const NestPolygon* outline = member->partType->outline;
        for (const NestPlacement* pl = item->placements; pl; pl = pl->next) {
            NestPolygon* copy = CopyPolygon(outline);
            // The copy stands alone, so placing and freeing it cannot reach the outlines chained
            // behind the original.
            copy->next = nullptr;
            // The member's placement inside the shape is composed on a duplicate, because the
            // shape's record is needed unchanged for the next placement.
            NestPlacement* at = member->placements ? DupPlacement(member->placements) : NewPlacement();
            ComposePlacement(at, pl, outline->head->x, outline->head->y, shape->box.minX, shape->box.minY);
            PlacePolygon(copy, at);
            FreePlacementList(at);
            NestContour* c = PolygonToContourCCW(copy);
            FreePolygonList(copy);
            // Both contours are consumed here, so e must take the result before the next round.
            e = AddShadowToEnvelope(e, c);
        }
    }
    NestPolygon* p = ContourToPolygon(e);
    FreeContourList(e);
    // Bounding may free the polygon and put another in its place, so the rest of the list is
    // attached afterwards.
    BoundEnvelope(&p);
    p->next = (*envelope)->next;
    (*envelope)->next = nullptr;
    // The old head was cut off from its list above; otherwise this would free the polygons now
    // chained to the new envelope.
    FreePolygonList(*envelope);
    *envelope = p;
}

namespace {

// Signed area of the closed loop, positive for counter-clockwise and negative for clockwise order;
// the modulo supplies the closing edge.
double LoopArea(std::vector<XY>& pts) {
    double s = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const XY& p = pts[i];
        const XY& q = pts[(i + 1) % pts.size()];
        s += (q.y + p.y) * (q.x - p.x) / 2;
    }
    return -s;
}

// Frees v, so a caller walking the ring has to take its neighbours first or stop walking. The head
// moves on when v was the head, and the count stays in step.
void Unlink(NestPolygon* p, PolyVertex* v) {
    v->prev->next = v->next;
    v->next->prev = v->prev;
    if (p->head == v) p->head = v->next;
    FreeVertices(v, 1);
    --p->count;
}

// Whether the closed segments p-q and c-d have a point in common
// (touching and overlapping count).
bool SegmentsMeet(const XY& p, const XY& q, const PolyVertex* c, const PolyVertex* d) {
    auto cr = [](double ox, double oy, double px, double py, double qx, double qy) {
        return (px - ox) * (qy - oy) - (py - oy) * (qx - ox);
    };
    auto sign = [](double v) { return (v > 0) - (v < 0); };
    // The signs tell on which side of one segment the ends of the other lie; 0 means exactly on
    // its line, without a tolerance.
    const int d1 = sign(cr(c->x, c->y, d->x, d->y, p.x, p.y)), d2 = sign(cr(c->x, c->y, d->x, d->y, q.x, q.y));
    const int d3 = sign(cr(p.x, p.y, q.x, q.y, c->x, c->y)), d4 = sign(cr(p.x, p.y, q.x, q.y, d->x, d->y));
    // Both ends strictly on one side rule out a meeting. A zero makes the product 0 and passes,
    // which is how touching counts.
    if (d1 * d2 > 0 || d3 * d4 > 0) return false;
    if (d1 || d2 || d3 || d4) return true;
    // All four on one line: they meet when their extents overlap.
    auto overlap = [](double a0, double a1, double b0, double b1) {
        return std::fmax(std::fmin(a0, a1), std::fmin(b0, b1)) <= std::fmin(std::fmax(a0, a1), std::fmax(b0, b1));
    };
    return overlap(p.x, q.x, c->x, d->x) && overlap(p.y, q.y, c->y, d->y);
}

// The point of segment s-t nearest to a; code 1 when it is s, 2 when it is t.
XY NearestOnSegment(const PolyVertex* a, const PolyVertex* s, const PolyVertex* t, int* code) {
    const double dx = t->x - s->x, dy = t->y - s->y, l2 = dx * dx + dy * dy;
    // Position of the foot of the perpendicular along s-t. For s = (0, 0), t = (4, 0) and a = (1,
    // 3) it is 4 / 16 = 0.25, giving the point (1, 0). A segment without length yields 0 and so
    // returns s.
    const double u = l2 > 0 ? ((a->x - s->x) * dx + (a->y - s->y) * dy) / l2 : 0;
    if (u <= 0) {
        *code = 1;
        return {s->x, s->y};
    }
    if (u >= 1) {
        *code = 2;
        return {t->x, t->y};
    }
    *code = 0;
    return {s->x + u * dx, s->y + u * dy};
}

// One cut of the envelope's cutting pass; true when something was removed.
// A cut joins corner a to the nearest point f of a nearby edge s-t and drops
// the boundary on one side of the chord a-f. It is made only when the chord
// meets no other edge (so the dropped boundary and the chord bound a simple
// loop) and that loop turns clockwise: the loop is then a pocket outside the
// polygon, and the cut only adds area.
bool CutOnce(NestPolygon* poly, double tol) {
    const double tol2 = tol * tol;
    PolyVertex* a = poly->head;
    for (int32_t i = 0; i < poly->count; ++i, a = a->next) {
        // Starts and ends so that the two edges touching a are left out; their distance to a is
        // zero.
        for (PolyVertex* s = a->next; s->next != a && s != a; s = s->next) {
            PolyVertex* t = s->next;
            int code = 0;
            const XY f = NearestOnSegment(a, s, t, &code);
            // The nearest point is a direct neighbour of a, so the chord would just repeat an
            // existing edge.
            if ((s == a->next && code == 1) || (a == t->next && code == 2)) continue;
            const double dist = (a->x - f.x) * (a->x - f.x) + (a->y - f.y) * (a->y - f.y);
            if (dist >= tol2) continue;
            bool crosses = false;
            const XY av{a->x, a->y};
            const PolyVertex* e = poly->head;
            for (int32_t k = 0; k < poly->count && !crosses; ++k, e = e->next) {
                // Edges ending at a, the edge holding f, and the edge
                // through the end of s-t that f is.
                if (e == a || e->next == a || e == s) continue;
                // These edges share an end with the chord by construction and would be reported as
                // crossing it.
                if ((code == 1 && e->next == s) || (code == 2 && e == t)) continue;
                crosses = SegmentsMeet(av, f, e, e->next);
            }
            if (crosses) continue;
            std::vector<XY> loop;
            // First side: the boundary from a forward to s, closed by f.
            for (PolyVertex* w = a;; w = w->next) {
                loop.push_back({w->x, w->y});
                if (w == s) break;
            }
            loop.push_back(f);
            // Example: a notch runs (6, 5), (6, 2), (5, 2), (5, 5) and the tolerance is 1.5. From
            // a = (6, 5) the nearest point of the edge (5, 2)-(5, 5) is its end, at distance 1.
            // The loop has area -3, so (6, 2) and (5, 2) go and the notch is closed by (6, 5)-(5,
            // 5).
            if (LoopArea(loop) < 0 && a->next != s) {
                while (a->next != s) Unlink(poly, a->next);
                // When f is t, s is surplus; when f lies inside the edge, s moves there and
                // becomes the chord's end; when f is s, it stays as it is.
                if (code == 2) {
                    Unlink(poly, s);
                } else if (code == 0) {
                    s->x = f.x;
                    s->y = f.y;
                }
                // Vertices have been freed, so the loops above cannot go on; the caller starts
                // again from the head. At least one vertex is gone, which is what ends its
                // repetition.
                return true;
            }
            loop.clear();
            // Second side: from t on round to a, handled as the mirror image with t in the role of
            // s.
            for (PolyVertex* w = t;; w = w->next) {
                loop.push_back({w->x, w->y});
                if (w == a) break;
            }
            loop.push_back(f);
            if (LoopArea(loop) < 0 && t->next != a) {
                while (t->next != a) Unlink(poly, t->next);
                if (code == 1) {
                    Unlink(poly, t);
                } else if (code == 0) {
                    t->x = f.x;
                    t->y = f.y;
                }
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void SimplifyEnvelope(NestPolygon* polygon, double tolerance, double angleTolerance) {
    // A cut is made only where it adds area: the envelope never shrinks.
    while (polygon->count > 3 && CutOnce(polygon, tolerance)) {
    }
    // Second stage: tips of narrow notches. Each removal restarts the scan from the head, since
    // the removed vertex is freed.
    bool removed = true;
    while (removed && polygon->count > 3) {
        removed = false;
        PolyVertex* v = polygon->head;
        for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
            // Vertices at or beyond the sheet's left and bottom edges belong to the border strip
            // and stay.
            if (!(v->x > 0.0001 && v->y > 0.0001)) continue;
            const double ix = v->x - v->prev->x, iy = v->y - v->prev->y;
            const double ox = v->next->x - v->x, oy = v->next->y - v->y;
            const double cross = ix * oy - iy * ox;
            const double li = std::hypot(ix, iy), lo = std::hypot(ox, oy);
            // In a counter-clockwise outline a negative cross product marks an inward corner;
            // dropping it adds a triangle. Edges without length have no angle to test.
            if (cross >= 0 || li == 0 || lo == 0) continue;
            // Rounding can push the cosine slightly past 1 in size, for which acos gives no
            // number.
            const double turn = std::acos(std::fmax(-1.0, std::fmin(1.0, (ix * ox + iy * oy) / (li * lo))));
            // The path almost doubles back, so the notch is narrower than angleTolerance: at ten
            // degrees the turn must exceed 170.
            if (turn > M_PI - angleTolerance) {
                Unlink(polygon, v);
                removed = true;
                break;
            }
        }
    }
    RemoveRedundantVertices(polygon);
    ComputePolygonArea(polygon);
}

// Drops the shallowest inward corner again and again until ten vertices are left or the next one
// is too deep. The outline must be counter-clockwise with its area already computed.
int PruneConcaveNotches(NestPolygon* polygon) {
    while (polygon->count >= 11) {
        PolyVertex* best = nullptr;
        double bestCross = 0;
        PolyVertex* v = polygon->head;
        for (int32_t i = 0; i < polygon->count; ++i, v = v->next) {
            const double cross = (v->x - v->prev->x) * (v->next->y - v->y) - (v->y - v->prev->y) * (v->next->x - v->x);
            if (cross < 0 && (!best || std::fabs(cross) < std::fabs(bestCross))) {
                best = v;
                bestCross = cross;
            }
        }
        // The cross product is twice the area of the triangle filled in, so for an area of 100 a
        // notch below 2.5 may go. The area field is not renewed between rounds, so the bound stays
        // the same.
        if (!best || std::fabs(bestCross) >= 0.05 * polygon->area) break;
        Unlink(polygon, best);
    }
    return RemoveRedundantVertices(polygon);
}

}  // namespace tsl
