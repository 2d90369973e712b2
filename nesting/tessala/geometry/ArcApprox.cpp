// Arc settings and arc approximation (see ArcApprox.h).
#include "nesting/tessala/geometry/ArcApprox.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "nesting/tessala/engine/EngineFiles.h"
#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/engine/TextUtil.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/MergeGeometry.h"
#include "nesting/tessala/geometry/PolygonTests.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

// ---- Tolerance file ---------------------------------------------------------------

void ReadArcSettings() {
    // A missing file returns at once, so the current settings stay untouched, even the lower limit
    // applied to arc90Count at the end.
    ArcSettings& arc = Geo().arc;
    const std::string path = SystemFilePath("quill.tol");
    FilePtr f = OpenEngineFile(path, "r");
    if (!f) return;
    char line[kLineBufferSize];
    bool keyFound = false;
    while (ReadTextLine(line, f.get())) {
        if (line[0] != '#' && ContainsNoCase(line, "ARC_APPROX_ERROR_TOLL")) {
            keyFound = true;
            break;
        }
    }
    if (keyFound) {
        if (!ReadTextLine(line, f.get())) ReportError(340, path);
        // The value stands on the line after its key. If no number can be read, sw stays 0 and is
        // handled like a written 0.
        int sw = 0;
        std::sscanf(line, "%d", &sw);
        // The stored switch is the inverse of the file's: 0 in the file gives 1 here. Only a
        // non-zero file value is followed by a tolerance line, which is why the next line is read
        // as a tolerance in that case alone.
        arc.toleranceSwitch = sw == 0 ? 1 : 0;
        if (sw != 0) {
            if (!ReadTextLine(line, f.get())) ReportError(340, path);
            double t = 0;
            std::sscanf(line, "%lf", &t);
            arc.tolerance = std::fmax(t, 0.001);
        }
        // The search goes on from the current position, so ARC_90_APPROX_NUM is found only when it
        // comes after the first key. Without that first key it is not looked for at all.
        while (ReadTextLine(line, f.get())) {
            if (ContainsNoCase(line, "ARC_90_APPROX_NUM")) {
                if (ReadTextLine(line, f.get())) {
                    // n starts from the current count, and the count is stored only when a number
                    // was parsed.
                    int n = arc.arc90Count;
                    if (std::sscanf(line, "%d", &n) == 1) arc.arc90Count = n;
                }
                break;
            }
        }
    }
    if (arc.arc90Count < 2) arc.arc90Count = 2;
}

// Derives the corner limits from the SHP_EXPAND entry. Unlike ReadArcSettings, a file that cannot
// be opened is reported as an error. Without the key, the defaults of 90 degrees and factor 1
// apply.
void ReadShapeExpand() {
    ExpandSettings& ex = Geo().expand;
    const std::string path = SystemFilePath("quill.tol");
    FilePtr f = OpenEngineFile(path, "r");
    if (!f) ReportError(140, path);
    char line[kLineBufferSize];
    bool found = false;
    while (ReadTextLine(line, f.get())) {
        if (ContainsNoCase(line, "SHP_EXPAND")) {
            found = true;
            break;
        }
    }
    double a = 90, b = 1;
    if (found) {
        if (!ReadTextLine(line, f.get())) ReportError(340, path);
        // A line with only one number changes the angle and leaves b at its default of 1.
        std::sscanf(line, "%lf %lf", &a, &b);
    }
    if (b < 1) b = 1;
    // An angle outside 1 to 179 falls back to 90 rather than to the nearest limit, which also
    // keeps the sine below away from zero. For 90 the half angle is 45 degrees, so cornerFactor
    // becomes 1 / 0.7071 + 0.0001, about 1.4143.
    if (a < 1 || a > 179) a = 90;
    ex.bevelFactor = b;
    // 1/sin(A/2) is the mitre length of a corner of angle A at unit offset;
    // the small addend keeps an exact right angle below the limit.
    ex.cornerFactor = 1 / std::sin(a * 0.008726646259971648) + 0.0001;
}

// Restores the tolerance, its switch and the segment count, and forgets the remembered chord
// counts. arc90Count is not reset here and keeps its last value.
void ResetArcApprox() {
    ArcSettings& arc = Geo().arc;
    arc.toleranceSwitch = 1;
    arc.tolerance = 0.001;
    arc.quarterSegments = 4;
    // The memory's nodes belong to the run's pool and go with it.
    arc.cachedBulges = arc.cachedRadii = arc.cachedCounts = nullptr;
}

void ResetShapeExpand() {
    Geo().expand.cornerFactor = 0;
    Geo().expand.bevelFactor = 0;
}

// ---- Chord counts -------------------------------------------------------------------

void SetArcSegmentCount(double radius) {
    // Scales the segment count to the arc's size relative to the stock. The result is left in the
    // shared quarterSegments, which ApproximateArc reads, so this has to run for an arc's radius
    // before that arc is approximated.
    const EngineState& st = Engine();
    double s = 0;
    int n = 0;
    if (st.stockSheets) {
        // Sums one typical dimension per sheet: the length for end mark 62, otherwise the shorter
        // side. Irregular stocks count only when there are no sheets, and use the shorter side of
        // their bounding box.
        for (const StockSheet* k = st.stockSheets; k; k = k->next, ++n)
            s += k->endMark == 62 ? k->length : std::fmin(k->width, k->length);
    } else if (st.irStocks) {
        for (const IrStock* k = st.irStocks; k; k = k->next, ++n) {
            NestBox box;
            GetContourBox(k->contours, &box);
            s += std::fmin(box.width, box.height);
        }
    }
    // The mean over the stocks. Without stock the diameter stands in, so the ratio below cancels
    // and the count is simply arc90Count. The floor that follows prevents a division by zero.
    s = n > 0 ? s / n : 2 * radius;
    if (s < 0.001) s = 0.001;
    // With radius 250, a mean size of 1000 and arc90Count 8 this gives 250 / 1000 * 2 * 8 = 4. The
    // result is then held between 2 and 300.
    double q = std::trunc(radius / s * 2 * Geo().arc.arc90Count);
    q = std::fmin(300.0, std::fmax(2.0, q));
    Geo().arc.quarterSegments = static_cast<int32_t>(q);
}

// Looks up a chord count in three parallel lists, walked in step so that entries at the same
// position belong together. Signs are ignored, so an arc and its reverse share one count. The
// first match wins, and -1 means nothing was found.
int32_t FindCachedArcCount(double bulge, double radius) {
    const ArcSettings& arc = Geo().arc;
    const ValueNode* b = arc.cachedBulges;
    const ValueNode* r = arc.cachedRadii;
    const ValueNode* c = arc.cachedCounts;
    for (; b && r && c; b = b->next, r = r->next, c = c->next)
        if (std::fabs(std::fabs(b->value) - std::fabs(bulge)) < 0.0001 &&
            std::fabs(std::fabs(r->value) - std::fabs(radius)) < 0.001)
            return static_cast<int32_t>(c->value);
    return -1;
}

// Appends one node to the tail of each list. All three must grow together, or the lookup would
// pair a bulge with another arc's radius or count. Duplicates are not checked; ApproximateArc
// calls this only after a failed lookup.
void CacheArcCount(double bulge, double radius, int32_t count) {
    ArcSettings& arc = Geo().arc;
    const double values[3] = {bulge, radius, static_cast<double>(count)};
    ValueNode** lists[3] = {&arc.cachedBulges, &arc.cachedRadii, &arc.cachedCounts};
    for (int i = 0; i < 3; ++i) {
        ValueNode* node = NewValueNode();
        node->value = values[i];
        ValueNode** slot = lists[i];
        while (*slot) slot = &(*slot)->next;
        *slot = node;
    }
}

// ---- Arcs ------------------------------------------------------------------------------

void ArcCentre(const ArcVertex* start, const ArcVertex* end, double phi, ArcVertex* centre) {
    const ArcVertex* s = start;
    const ArcVertex* e = end;
    // phi is the counter-clockwise turn from start to end. A turn above half a circle is replaced
    // by the remaining turn with the ends swapped, which has the same centre. The formula below
    // can then take the centre to lie left of the chord.
    if (std::fabs(phi) > M_PI) {
        std::swap(s, e);
        phi = kFullTurn - std::fabs(phi);
    }
    const double dx = e->x - s->x, dy = e->y - s->y;
    const double h = std::hypot(dx, dy) / 2;
    const double sn = std::sin(phi / 2);
    const double r = sn != 0 ? h / sn : 0;
    // Pythagoras gives the distance from the chord's midpoint to the centre. Near a half circle
    // the difference can round to slightly below zero, so small values count as zero and the
    // centre is the midpoint itself. For (1,0) to (0,1) with a quarter turn, h and d are both
    // 0.7071 and the centre comes out at (0,0).
    const double d2 = r * r - h * h;
    const double d = d2 > 0.0001 ? std::sqrt(d2) : 0.0;
    const double al = std::atan2(dy, dx);
    centre->x = (s->x + e->x) / 2 - d * std::sin(al);
    centre->y = (s->y + e->y) / 2 + d * std::cos(al);
    centre->bulge = 0;
}

void ArcChordPoints(const ArcVertex* start, const ArcVertex* end, const ArcVertex* centre, int32_t n,
                    int side, int direction, NestContour* contour) {
    // Builds the points from start to end in pts, then appends all but one of them. Side 1 puts
    // the points on the arc itself; side 2 puts them outside it, so that the edges touch the arc.
    // For a counter-clockwise outline, both choices keep the arc's material inside the polygon.
    const ArcVertex* s = start;
    const ArcVertex* e = end;
    if (side == 1) std::swap(s, e);  // walk counter-clockwise about the centre
    const double cx = centre->x, cy = centre->y;
    const double r = std::hypot(s->x - cx, s->y - cy);
    const double a0 = VectorAngle(s->y - cy, s->x - cx);
    double a1 = VectorAngle(e->y - cy, e->x - cx);
    // Keeps the sweep positive when the end angle lies past the zero direction: 270 to 10 degrees
    // becomes 270 to 370. Coinciding angles count as a full turn.
    if (a1 < a0 || std::fabs(a1 - a0) < 0.0001) a1 += kFullTurn;
    const double delta = std::fabs(a0 - a1) / n;
    std::vector<XY> pts;
    pts.push_back({s->x, s->y});
    // Successive points: the offset from the centre turned by delta each time.
    const double c = std::cos(delta), sn = std::sin(delta);
    if (side == 1) {
        double ox = s->x - cx, oy = s->y - cy;
        for (int32_t k = 1; k <= n - 1; ++k) {
            const double nx = ox * c - oy * sn, ny = ox * sn + oy * c;
            ox = nx;
            oy = ny;
            pts.push_back({cx + ox, cy + oy});
        }
        pts.push_back({e->x, e->y});
        // The walk ran from the caller's end to its start, so the list is turned round to match
        // the order of side 2.
        std::vector<XY> rev(pts.rbegin(), pts.rend());
        pts.swap(rev);
    } else {
        // Corners of a polygon whose edges touch the circle lie at r / cos(delta / 2), halfway
        // between the touching points. The first one therefore sits half a step after the start.
        // With both arc ends added, this side yields n + 2 points against n + 1 on side 1.
        const double ro = r / std::cos(delta / 2);
        double ox = ro * std::cos(a0 + delta / 2), oy = ro * std::sin(a0 + delta / 2);
        for (int32_t k = 0; k <= n - 1; ++k) {
            pts.push_back({cx + ox, cy + oy});
            const double nx = ox * c - oy * sn, ny = ox * sn + oy * c;
            ox = nx;
            oy = ny;
        }
        pts.push_back({e->x, e->y});
    }
    auto append = [&](const XY& p) {
        ArcVertex* v = NewArcVertex();
        v->x = p.x;
        v->y = p.y;
        AppendArcVertex(contour, v);
        ++contour->count;
    };
    const int32_t m = static_cast<int32_t>(pts.size());
    // The omitted point is the arc's far end, which the next vertex of the contour supplies
    // itself. For direction -1 the caller has swapped the ends, so walking backwards still begins
    // at the arc's original start.
    if (direction == 1) {
        for (int32_t i = 0; i < m - 1; ++i) append(pts[i]);
    } else {
        for (int32_t i = m - 1; i > 0; --i) append(pts[i]);
    }
}

void ApproximateArc(const ArcVertex* start, const ArcVertex* end, double bulge, double radius,
                    int direction, NestContour* contour) {
    const ArcVertex* s = start;
    const ArcVertex* e = end;
    if (direction == -1) std::swap(s, e);
    const double theta = 4 * std::atan(std::fabs(bulge));
    // Nothing is appended here, not even the start point. Callers in this file pass only bulges
    // above 0.0001 in size, whose angle is about 0.0004 or more.
    if (theta < 0.0001) return;
    int32_t n = -1;
    const bool grid = Engine().gridMode != 0;
    // In grid mode equal arcs reuse the count from their first approximation, even if
    // quarterSegments has changed since.
    if (grid) n = FindCachedArcCount(bulge, radius);
    if (n < 0) {
        // Rounds to the nearest count in proportion to the angle. A quarter arc with
        // quarterSegments 4 gives 1 * 5 + 0.5, cut to 5 chords; a half circle gives 10.
        double k = std::trunc(theta * (2 / M_PI) * (Geo().arc.quarterSegments + 1) + 0.5);
        k = std::fmin(400.0, std::fmax(2.0, k));
        n = static_cast<int32_t>(k);
        if (grid) CacheArcCount(bulge, radius, n);
    }
    // Walking an arc from its other end reverses its sense of rotation, so the sign of the bulge
    // is read together with the direction.
    const bool clockwise = (direction == 1 && bulge < 0) || (direction == -1 && bulge > 0);
    const int side = clockwise ? 1 : 2;
    // ArcCentre takes a counter-clockwise turn, so a clockwise quarter arc is passed as three
    // quarters of a turn.
    const double angle = clockwise ? 6.2831853071796 - theta : theta;
    ArcVertex centre;
    ArcCentre(s, e, angle, &centre);
    ArcChordPoints(s, e, &centre, n, side, direction, contour);
}

namespace {

void AppendStraight(NestContour* c, double x, double y) {
    ArcVertex* v = NewArcVertex();
    v->x = x;
    v->y = y;
    AppendArcVertex(c, v);
    ++c->count;
}

// Moves the new ring into the existing contour object, so pointers to the contour stay usable
// while pointers to its old vertices do not. The fresh contour is emptied before it is freed,
// because otherwise the moved ring would go with it.
void ReplaceRing(NestContour* contour, NestContour* fresh) {
    if (contour->head) FreeArcVertices(contour->head, contour->count);
    contour->head = fresh->head;
    contour->count = fresh->count;
    fresh->head = nullptr;
    fresh->count = 0;
    FreeContourList(fresh);
    ComputeContourArea(contour);
}

// Chord points of the arc leaving v, forwards, into `out`.
void ChordArc(const ArcVertex* v, NestContour* out) {
    const double r = ArcRadius(v, v->next);
    SetArcSegmentCount(r);
    ApproximateArc(v, v->next, v->bulge, r, 1, out);
}

}  // namespace

void ApproximateContour(NestContour* contour) {
    if (!contour || contour->count < 1 || !contour->head) return;
    if (contour->count == 1) {
        // A full circle: two counter-clockwise or clockwise half circles.
        CircleToArcs(contour);
    }
    const double t = std::fmax(Engine().params.tolerance, 0.01);
    // First pass: arcs that are not short become chords; short arcs survive.
    NestContour* pass1 = NewContour();
    const ArcVertex* v = contour->head;
    for (int32_t i = 0; i < contour->count; ++i, v = v->next) {
        if (std::fabs(v->bulge) > 0.0001) {
            // Arc length is radius times swept angle. With t = 0.01, a quarter arc of radius 0.005
            // is about 0.0079 long and stays an arc for the second pass.
            const double len = ArcRadius(v, v->next) * std::fabs(4 * std::atan(v->bulge));
            if (!(len < t - 0.0001)) {
                ChordArc(v, pass1);
                continue;
            }
        }
        ArcVertex* d = NewArcVertex();
        d->x = v->x;
        d->y = v->y;
        d->bulge = v->bulge;
        AppendArcVertex(pass1, d);
        ++pass1->count;
    }
    ReplaceRing(contour, pass1);

    // Second pass: runs of short arcs collapse to one straight edge or to the
    // corner where the edges around them meet.
    const int32_t n = contour->count;
    std::vector<ArcVertex*> ring;
    ring.reserve(n);
    ArcVertex* startAt = nullptr;
    // The old vertices were released by ReplaceRing, so the walk has to start again from the new
    // head.
    v = contour->head;
    for (int32_t i = 0; i < n; ++i, v = v->next) {
        // Starting at a straight vertex that follows an arc means no run of arcs is split between
        // the end and the start of the array. Each run also has a straight vertex directly before
        // it.
        if (std::fabs(v->bulge) <= 0.0001 && std::fabs(v->prev->bulge) > 0.0001) {
            startAt = const_cast<ArcVertex*>(v);
            break;
        }
    }
    if (!startAt) {
        // No such start exists only if the ring is all arcs or all straight, since a mixed ring
        // has at least one change from arc to straight.
        bool anyStraight = false;
        v = contour->head;
        for (int32_t i = 0; i < n; ++i, v = v->next) anyStraight |= std::fabs(v->bulge) <= 0.0001;
        if (!anyStraight) {
            // Only short arcs (a tiny closed profile): keep its corners.
            ArcVertex* w = contour->head;
            for (int32_t i = 0; i < n; ++i, w = w->next) w->bulge = 0;
            ComputeContourArea(contour);
            return;
        }
        startAt = contour->head;  // no arc at all
    }
    ArcVertex* w = startAt;
    for (int32_t i = 0; i < n; ++i, w = w->next) ring.push_back(w);
    NestContour* out = NewContour();
    int32_t i = 0;
    while (i < n) {
        ArcVertex* cur = ring[i];
        if (std::fabs(cur->bulge) <= 0.0001) {
            AppendStraight(out, cur->x, cur->y);
            ++i;
            continue;
        }
        int32_t j = i;
        int cw = 0, ccw = 0;
        while (j < n && std::fabs(ring[j]->bulge) > 0.0001) {
            (ring[j]->bulge < 0 ? cw : ccw) += 1;
            ++j;
        }
        ArcVertex* first = ring[i];
        ArcVertex* before = first->prev;
        // A run reaching the end of the array is followed by ring[0], hence the modulo.
        ArcVertex* after = ring[j % n];
        bool corner = false;
        double cx = 0, cy = 0;
        // A sharp corner is considered only when counter-clockwise arcs are at least as many as
        // clockwise ones, and only between two different neighbouring edges.
        if (cw <= ccw && before != after) {
            if (LineIntersectionXY(before->x, before->y, first->x, first->y, after->x, after->y,
                                   after->next->x, after->next->y, &cx, &cy) &&
                std::fabs(before->x - first->x) + std::fabs(before->y - first->y) > 0 &&
                std::fabs(after->x - after->next->x) + std::fabs(after->y - after->next->y) > 0) {
                const int c1 = ClassifyPointSegmentXY(cx, cy, before->x, before->y, first->x, first->y);
                const int c2 =
                    ClassifyPointSegmentXY(cx, cy, after->x, after->y, after->next->x, after->next->y);
                // The meeting point must lie ahead of the first edge and behind the second, within
                // t of both. With t = 0.01, an edge ending at (9.995, 0) and one rising from (10,
                // 0.005) meet at (10, 0), only 0.005 from each, so that corner replaces the run.
                // Otherwise the run's first point is kept and a straight edge leads to the next
                // vertex.
                corner = c1 == kBeyondEnd && std::hypot(cx - first->x, cy - first->y) < t &&
                         c2 == kBeforeStart && std::hypot(cx - after->x, cy - after->y) < t;
            }
        }
        if (corner)
            AppendStraight(out, cx, cy);
        else
            AppendStraight(out, first->x, first->y);
        // The vertex after the run is a straight vertex of the ring and is
        // emitted when the walk reaches it (or was, when the run wrapped).
        i = j;
    }
    ReplaceRing(contour, out);
}

// Finds an arc in the ring that is the same curve, shifted but not rotated, and run in the
// opposite sense. Opposite bulges are the quick test; the ends are then compared after the shift.
// The index is counted from 1, and the outputs are left unset when 0 is returned.
int FindTwinArc(const ArcVertex* start, const ArcVertex* end, ArcVertex* ring, int32_t count,
                ArcVertex** twinStart, ArcVertex** twinEnd, int32_t* index) {
    double acx, acy, ar;
    ArcCircle(start, end, &acx, &acy, &ar);
    ArcVertex* v = ring;
    for (int32_t i = 0; i < count; ++i, v = v->next) {
        if (std::fabs(v->bulge) <= 0.0001 || std::fabs(v->bulge + start->bulge) >= 0.0001) continue;
        double tcx, tcy, tr;
        ArcCircle(v, v->next, &tcx, &tcy, &tr);
        // Move the arc so both centres coincide, then the twin runs the other way.
        const double dx = tcx - acx, dy = tcy - acy;
        if (SamePointLooseXY(v->next->x, v->next->y, start->x + dx, start->y + dy) &&
            SamePointLooseXY(v->x, v->y, end->x + dx, end->y + dy)) {
            *twinStart = v;
            *twinEnd = v->next;
            *index = i + 1;
            return 1;
        }
    }
    return 0;
}

// Approximates two contours so that matching arcs get matching chord points and still fit
// together. If either contour is missing or empty, each one present is handled alone. Unlike
// ApproximateContour, short arcs are turned into chords here too.
void ApproximateContourPair(NestContour* first, NestContour* second) {
    if (!first || !second || !first->head || !second->head) {
        if (first) ApproximateContour(first);
        if (second) ApproximateContour(second);
        return;
    }
    if (first->count == 1) CircleToArcs(first);
    if (second->count == 1) CircleToArcs(second);
    NestContour* out = NewContour();
    const ArcVertex* v = second->head;
    for (int32_t i = 0; i < second->count; ++i, v = v->next) {
        if (std::fabs(v->bulge) <= 0.0001) {
            AppendStraight(out, v->x, v->y);
            continue;
        }
        const double r = ArcRadius(v, v->next);
        SetArcSegmentCount(r);
        ApproximateArc(v, v->next, v->bulge, r, 1, out);
        ArcVertex *ts, *te;
        int32_t idx;
        while (FindTwinArc(v, v->next, first->head, first->count, &ts, &te, &idx)) {
            NestContour* temp = NewContour();
            // The opposite bulge and direction -1 select the same side as for v, and the radius
            // and segment count are also the same. The twin's points are thus v's points, shifted
            // and in reverse order.
            ApproximateArc(ts, te, ts->bulge, r, -1, temp);
            if (temp->count > 1) {
                // Splice the points after the first between the twin's ends.
                ArcVertex* a = temp->head->next;
                ArcVertex* z = temp->head->prev;
                ArcVertex* headCopy = temp->head;
                // The first point duplicates ts, so it is cut out into a ring of its own. With the
                // count set to 1, freeing temp releases that vertex alone and not the spliced
                // ones.
                headCopy->next = headCopy->prev = headCopy;
                temp->head = headCopy;
                ArcVertex* after = ts->next;
                ts->next = a;
                a->prev = ts;
                z->next = after;
                after->prev = z;
                first->count += temp->count - 1;
                temp->count = 1;
            }
            // Marks the twin as done. Without this the search would find the same arc again and
            // the loop would not end.
            ts->bulge = 0;
            FreeContourList(temp);
        }
    }
    // Only now may the second ring be replaced, since the loop and FindTwinArc read its original
    // vertices up to the last arc.
    ReplaceRing(second, out);
    NestContour* rest = NewContour();
    v = first->head;
    for (int32_t i = 0; i < first->count; ++i, v = v->next) {
        // Arcs still left in the first contour had no twin and get chords of their own. The
        // spliced points are copied as straight vertices.
        if (std::fabs(v->bulge) > 0.0001)
            ChordArc(v, rest);
        else
            AppendStraight(rest, v->x, v->y);
    }
    ReplaceRing(first, rest);
}

}  // namespace tsl
