// Pair arrangement search (see PairSearch.h).
#include "nesting/tessala/geometry/PairSearch.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/RelationSweep.h"
#include "nesting/tessala/geometry/SlideSweep.h"

namespace tsl {

namespace {

PointNode* gKeyed[2] = {nullptr, nullptr};
// The offsets of each list (x, y) by x, and the end of each list: a new
// offset is compared only with those near it on x, and appended at once.
std::vector<std::pair<double, double>> gKeyedByX[2];
PointNode* gKeyedLast[2] = {nullptr, nullptr};

void ForgetKeyedIndex() {
    for (int k = 0; k < 2; ++k) {
        gKeyedByX[k].clear();
        gKeyedLast[k] = nullptr;
    }
}

// Whether the list of `key` holds an offset within 1e-8 of (x, y) on both
// axes. The x window is wider than the test (by the rounding of x - p.x),
// so every offset the test accepts lies in it.
bool NearKeyed(int key, double x, double y) {
    const auto& byX = gKeyedByX[key];
    const double reach = 2e-8 + std::fabs(x) * 1e-15;
    auto it = std::lower_bound(byX.begin(), byX.end(), std::make_pair(x - reach, -HUGE_VAL));
    for (; it != byX.end() && it->first <= x + reach; ++it)
        if (std::fabs(it->first - x) < 1e-8 && std::fabs(it->second - y) < 1e-8) return true;
    return false;
}
PairResultBuffers gResult;

// Angles in use per run: the buffers hold this many.
constexpr int32_t kAngleCapacity = 720;

void RotateArraysAbout(CoordArrays& a, int32_t n, double angle) { RotateArrays(a, n, angle); }

void MoveArrays(CoordArrays& a, int32_t n, double dx, double dy) {
    for (int32_t i = 1; i <= n; ++i) {
        a.x[i] += dx;
        a.y[i] += dy;
    }
}

void UnionArraysBox(const CoordArrays& a, const CoordArrays& b, int32_t n, NestBox* box) {
    NestBox ba, bb;
    GetArraysBox(a, n, &ba);
    GetArraysBox(b, n, &bb);
    UnionBox(&ba, &bb, box);
}

bool Better(double u, double best) { return best < 0 || (std::fabs(u - best) > 0.0001 && u < best); }

}  // namespace

PointNode* AddKeyedPoint(int key, double x, double y) {
    const int k = key ? 1 : 0;
    // The index follows the list; a list set up elsewhere (or emptied) is
    // indexed afresh.
    if (!gKeyed[k]) {
        gKeyedByX[k].clear();
        gKeyedLast[k] = nullptr;
    } else if (!gKeyedLast[k] || gKeyedLast[k]->next) {
        gKeyedByX[k].clear();
        for (PointNode* p = gKeyed[k]; p; p = p->next) {
            if (!std::isnan(p->x) && !std::isnan(p->y)) gKeyedByX[k].emplace_back(p->x, p->y);
            gKeyedLast[k] = p;
        }
        std::sort(gKeyedByX[k].begin(), gKeyedByX[k].end());
    }
    // A copy in the same orientation at -(x, y) makes the same pair with the
    // roles exchanged. (|p.x + x| is |p.x - (-x)|: negating is exact.)
    // (An offset with a NaN is near nothing: it is listed, not indexed.)
    const bool number = !std::isnan(x) && !std::isnan(y);
    if (number && (NearKeyed(k, x, y) || (!key && NearKeyed(k, -x, -y)))) return nullptr;
    PointNode* n = NewPointNode();
    n->x = x;
    n->y = y;
    if (gKeyedLast[k]) gKeyedLast[k]->next = n;
    else gKeyed[k] = n;
    gKeyedLast[k] = n;
    auto& byX = gKeyedByX[k];
    if (number) byX.insert(std::upper_bound(byX.begin(), byX.end(), std::make_pair(x, y)), std::make_pair(x, y));
    return n;
}

void ClearKeyedPoints() {
    for (PointNode*& l : gKeyed) {
        FreePointList(l);
        l = nullptr;
    }
    ForgetKeyedIndex();
}

void ResetKeyedPoints() {
    gKeyed[0] = gKeyed[1] = nullptr;
    ForgetKeyedIndex();
}

int32_t KeyedPointCount(int key) {
    int32_t n = 0;
    for (PointNode* p = gKeyed[key ? 1 : 0]; p; p = p->next) ++n;
    return n;
}

const PairResultBuffers& PairResult() { return gResult; }

void ConvexHullArrays(CoordArrays& a, int32_t* count) {
    int32_t n = *count;
    if (n >= 2 && std::fabs(a.x[n] - a.x[1]) < 1e-12 && std::fabs(a.y[n] - a.y[1]) < 1e-12) --n;
    if (n < 3) return;
    int32_t piv = 1;
    for (int32_t i = 2; i <= n; ++i)
        if (a.y[i] < a.y[piv] - 0.0001 || (std::fabs(a.y[i] - a.y[piv]) <= 0.0001 && a.x[i] < a.x[piv])) piv = i;
    const XY p{a.x[piv], a.y[piv]};
    struct P {
        XY q;
        double ang, dist;
    };
    std::vector<P> pts;
    for (int32_t i = 1; i <= n; ++i) {
        if (i == piv) continue;
        const double dx = a.x[i] - p.x, dy = a.y[i] - p.y;
        double ang = std::atan2(dy, dx);
        if (ang < 0) ang += 2 * M_PI;
        pts.push_back({{a.x[i], a.y[i]}, ang, std::hypot(dx, dy)});
    }
    std::sort(pts.begin(), pts.end(), [](const P& u, const P& v) { return u.ang < v.ang || (u.ang == v.ang && u.dist < v.dist); });
    // Of equal angles only the farthest stays.
    std::vector<P> uniq;
    for (const P& q : pts) {
        if (!uniq.empty() && std::fabs(uniq.back().ang - q.ang) < 1e-8) {
            if (q.dist > uniq.back().dist) uniq.back() = q;
        } else {
            uniq.push_back(q);
        }
    }
    std::vector<XY> hull{p};
    for (const P& q : uniq) {
        while (hull.size() >= 2) {
            const XY& o = hull[hull.size() - 2];
            const XY& m = hull.back();
            const double c = (m.x - o.x) * (q.q.y - o.y) - (m.y - o.y) * (q.q.x - o.x);
            if (c > 0) break;  // a strict left turn stays
            hull.pop_back();
        }
        hull.push_back(q.q);
    }
    if (static_cast<int32_t>(hull.size()) >= n) return;
    const int32_t m = static_cast<int32_t>(hull.size());
    a.Ensure(m + 1);
    for (int32_t i = 0; i < m; ++i) {
        a.x[i + 1] = hull[i].x;
        a.y[i + 1] = hull[i].y;
    }
    a.x[m + 1] = hull[0].x;
    a.y[m + 1] = hull[0].y;
    *count = m + 1;
}

void HullEdgeAngles(PartType* pt, const CoordArrays& a, int32_t count, double* angles, int32_t* n, int32_t capacity) {
    (void)pt;  // the part's angle tolerance is 0.0001 from here on
    const double tol = 0.0001;
    CoordArrays h = a;
    int32_t hc = count;
    ConvexHullArrays(h, &hc);
    *n = 0;
    for (int32_t i = 1; i < hc; ++i) {
        const double ang = VectorAngle(h.y[i + 1] - h.y[i], h.x[i + 1] - h.x[i]);
        if (ang < tol || std::fabs(ang - M_PI / 2) < tol) continue;
        bool dup = false;
        for (int32_t k = 0; k < *n && !dup; ++k) dup = std::fabs(angles[k] - ang) < tol;
        if (dup || *n >= capacity) continue;
        angles[(*n)++] = ang;
    }
}

void RefineCandidateAngles(const PartType* pt, double* angles, int32_t* n, int32_t capacity) {
    const double step = pt ? pt->anyAngleStep : 0;
    if (!(step > 0.0001) || *n < 1) return;
    std::vector<double> v(angles, angles + *n);
    for (double& a : v) a = NormalizeAngle(a);
    std::sort(v.begin(), v.end());
    std::vector<double> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        out.push_back(v[i]);
        const double next = i + 1 < v.size() ? v[i + 1] : v[0] + kFullTurn;
        const double gap = next - v[i];
        const int32_t k = static_cast<int32_t>(std::trunc(gap / step));
        for (int32_t j = 1; j <= k; ++j) out.push_back(v[i] + j * gap / (k + 1));
    }
    *n = std::min<int32_t>(capacity, static_cast<int32_t>(out.size()));
    for (int32_t i = 0; i < *n; ++i) angles[i] = out[i];
}

void PairHullEdgeAngles(PartType* pt, const CoordArrays& a, int32_t count, double* angles, int32_t* n, int32_t capacity) {
    (void)pt;
    const double tol = 0.0001;
    CoordArrays h = a;
    int32_t hc = count;
    ConvexHullArrays(h, &hc);
    std::vector<double> lens;
    *n = 0;
    for (int32_t i = 1; i < hc; ++i) {
        const double dx = h.x[i + 1] - h.x[i], dy = h.y[i + 1] - h.y[i];
        double ang = 0;
        if (std::fabs(dx) >= 0.0001 && std::fabs(dy) >= 0.0001) {
            ang = std::atan(dy / dx);
            if (ang < 0) ang += M_PI / 2;
        }
        if (ang < tol) continue;
        const double len = std::hypot(dx, dy);
        bool merged = false;
        for (int32_t k = 0; k < *n && !merged; ++k) {
            if (std::fabs(angles[k] - ang) < tol) {
                merged = true;
                if (len > lens[k]) {
                    angles[k] = ang;
                    lens[k] = len;
                }
            }
        }
        if (!merged && *n < capacity) {
            angles[(*n)++] = ang;
            lens.push_back(len);
        }
    }
}

namespace {

// A copy in the pair search: its arrays, the outline they were made from
// prepared for slides, and the translation that makes the one the other.
// Without arrays the moves are only noted (the slides read the outline and
// the translation alone), to be made on the arrays of a pair that is kept.
struct Copy {
    CoordArrays* arrays;
    const SlideOutline* outline;
    double x, y;
    double moves[3][2] = {};
    int moved = 0;
    NestBox Box() const { return outline->BoxAt(x, y); }
};

// The compaction moves a copy only by more than kStill: a slide found to be
// shorter than that needs no exact length.
constexpr double kStill = 0.0001;

double SlideY(const Copy& fixed, const Copy& moving) {
    return SlideDistanceBetween(*fixed.outline, fixed.x, fixed.y, *moving.outline, moving.x, moving.y, false, kStill);
}
double SlideX(const Copy& fixed, const Copy& moving) {
    return SlideDistanceBetween(*fixed.outline, fixed.x, fixed.y, *moving.outline, moving.x, moving.y, true, kStill);
}

void MoveCorners(CoordArrays& a, int32_t corners, double dx, double dy) {
    for (int32_t i = 1; i <= corners; ++i) {
        a.x[i] += dx;
        a.y[i] += dy;
    }
}

void MoveCopy(Copy& c, double dx, double dy) {
    c.x += dx;
    c.y += dy;
    if (c.arrays) {
        MoveCorners(*c.arrays, c.outline->Corners(), dx, dy);
    } else if (c.moved < 3) {
        c.moves[c.moved][0] = dx;
        c.moves[c.moved][1] = dy;
        ++c.moved;
    }
}

// The arrays of a copy made without them: `a` as the copy started, moved as
// noted (the same moves in the same order, so to the bit), closed again.
void MakeNotedMoves(const Copy& c, CoordArrays& a) {
    const int32_t corners = c.outline->Corners();
    for (int k = 0; k < c.moved; ++k) MoveCorners(a, corners, c.moves[k][0], c.moves[k][1]);
    if (c.moved > 0) {
        a.x[corners + 1] = a.x[1];
        a.y[corners + 1] = a.y[1];
    }
}

// Whether the two copies overlap where their arrays put them (the
// relation test on the sweep's polygons).
bool CopiesOverlap(NestSweep* sweepX, NestPolygon* a, NestPolygon* b, const CoordArrays& ca, const CoordArrays& cb) {
    ArraysIntoPolygon(a, ca);
    ArraysIntoPolygon(b, cb);
    ResortSweepY(sweepX);
    return TestPolygonRelation(0, sweepX, a, b) == 1;
}

// The slides of CompactPair on the prepared outlines: the upper copy's
// arrays (and translation) are moved; the polygons are left alone.
void CompactCopies(Copy& ca, Copy& cb) {
    Copy* lower = &ca;
    Copy* upper = &cb;
    if (!(cb.Box().minY > ca.Box().minY)) std::swap(lower, upper);
    double d = SlideY(*lower, *upper);
    if (std::fabs(d) > kStill) MoveCopy(*upper, 0, -d);
    if (lower->Box().minX >= upper->Box().minX) d = SlideX(*upper, *lower);
    else d = -SlideX(*lower, *upper);
    // Without a sideways move the upper copy still rests where the first
    // drop left it, so a second drop would not move it.
    if (std::fabs(d) > kStill) {
        MoveCopy(*upper, d, 0);
        d = SlideY(*lower, *upper);
        if (std::fabs(d) > kStill) MoveCopy(*upper, 0, -d);
    }
    if (!upper->arrays) return;
    CoordArrays& u = *upper->arrays;
    const int32_t corners = upper->outline->Corners();
    u.x[corners + 1] = u.x[1];
    u.y[corners + 1] = u.y[1];
}

}  // namespace

int CompactPair(NestSweep* sweepY, NestSweep* sweepX, NestPolygon* a, NestPolygon* b, CoordArrays& ca,
                CoordArrays& cb, int32_t count) {
    (void)count;
    if (CopiesOverlap(sweepX, a, b, ca, cb)) return 0;
    ResortSweepX(sweepY);
    SlideOutline oa, ob;
    oa.Assign(ca, a->count);
    ob.Assign(cb, b->count);
    Copy first{&ca, &oa, 0, 0}, second{&cb, &ob, 0, 0};
    CompactCopies(first, second);
    ArraysIntoPolygon(a, ca);
    ArraysIntoPolygon(b, cb);
    return 1;
}

void FindBestPairArrangement(NestSweep* sweepY, NestSweep* sweepX, NestPolygon* a, NestPolygon* b, NestBox* box,
                             int* found, int32_t count, int32_t mode, PartType* partType) {
    CoordArrays outline;
    const int32_t n = PolygonToArrays(a, outline);
    const int32_t corners = n - 1;
    (void)count;
    (void)sweepY;  // the slides no longer run on a sweep
    std::vector<double> angles(kAngleCapacity);
    int32_t nAngles = 0;
    const bool rotations = mode == 8 && partType && partType->angles && partType->angles->next;
    if (rotations) {
        angles[0] = 0;
        int32_t more = 0;
        HullEdgeAngles(partType, outline, n, angles.data() + 1, &more, kAngleCapacity - 1);
        nAngles = more + 1;
        RefineCandidateAngles(partType, angles.data(), &nAngles, kAngleCapacity);
    }
    double bestPair = -1;
    auto keep = [&](const CoordArrays& x, const CoordArrays& y, const NestBox& u) {
        if (Better(u.area, bestPair)) {
            bestPair = u.area;
            gResult.first = x;
            gResult.second = y;
            gResult.count = n;
            // The box kept is the arrays' own.
            UnionArraysBox(x, y, n, &gResult.box);
            gResult.found = 1;
            *box = gResult.box;
        }
    };
    // Without turns every candidate is the outline at the origin and a copy
    // of it (turned by a half for key 1) moved by the keyed offset: the two
    // are prepared for slides once.
    CoordArrays origin = outline;
    MoveArrays(origin, n, -outline.x[1], -outline.y[1]);
    CoordArrays turned = origin;
    RotateArraysAbout(turned, n, -M_PI);
    SlideOutline originOutline, turnedOutline, turnedA, turnedB;
    // Work arrays kept over the candidates (assignments reuse their room).
    CoordArrays wa, wb, startA, startB;
    if (!rotations) {
        originOutline.Assign(origin, corners);
        turnedOutline.Assign(turned, corners);
    }
    for (int key = 1; key >= 0; --key) {
        const CoordArrays& second = key == 1 ? turned : origin;
        for (PointNode* kp = gKeyed[key]; kp; kp = kp->next) {
            if (!rotations) {
                // The slides and boxes need only the translations; the
                // arrays are made for a pair that wins.
                Copy ca{nullptr, &originOutline, 0, 0}, cb{nullptr, key == 1 ? &turnedOutline : &originOutline,
                                                           kp->x, kp->y};
                CompactCopies(ca, cb);
                NestBox u;
                const NestBox ba = ca.Box(), bb = cb.Box();
                UnionBox(&ba, &bb, &u);
                if (!Better(u.area, bestPair)) continue;
                startA = origin;
                startB = second;
                MoveArrays(startB, n, kp->x, kp->y);
                if (CopiesOverlap(sweepX, a, b, startA, startB)) continue;
                wa = startA;
                wb = startB;
                MakeNotedMoves(ca, wa);
                MakeNotedMoves(cb, wb);
                keep(wa, wb, u);
                continue;
            }
            wa = origin;
            wb = second;
            MoveArrays(wb, n, kp->x, kp->y);
            Copy ca{&wa, &originOutline, 0, 0}, cb{&wb, key == 1 ? &turnedOutline : &originOutline, kp->x, kp->y};
            if (rotations) {
                // The candidate turned to the angle whose box is smallest.
                double bestRot = -1;
                CoordArrays bestA = wa, bestB = wb;
                for (int32_t r = 0; r < nAngles; ++r) {
                    CoordArrays ra = wa, rb = wb;
                    if (r > 0) {
                        RotateArraysAbout(ra, n, -angles[r]);
                        RotateArraysAbout(rb, n, -angles[r]);
                    }
                    NestBox u;
                    UnionArraysBox(ra, rb, n, &u);
                    if (Better(u.area, bestRot)) {
                        bestRot = u.area;
                        bestA = ra;
                        bestB = rb;
                    }
                }
                wa = bestA;
                wb = bestB;
                turnedA.Assign(wa, corners);
                turnedB.Assign(wb, corners);
                ca = {&wa, &turnedA, 0, 0};
                cb = {&wb, &turnedB, 0, 0};
            }
            // The copies may overlap where they start (a candidate found in
            // another frame): such a pair is never kept. The relation test
            // is the dearest step of all, and only a pair that would be kept
            // needs it, so it is made on the start once the compacted pair
            // (or one of its turns) has turned out better than the best.
            startA = wa;
            startB = wb;
            CompactCopies(ca, cb);
            NestBox u;
            const NestBox ba = ca.Box(), bb = cb.Box();
            UnionBox(&ba, &bb, &u);
            std::vector<double> pairAngles;
            std::vector<NestBox> turnedBoxes;
            bool wins = Better(u.area, bestPair);
            if (rotations) {
                CoordArrays both(2 * n + 2);
                for (int32_t i = 1; i <= n; ++i) {
                    both.x[i] = wa.x[i];
                    both.y[i] = wa.y[i];
                    both.x[n + i] = wb.x[i];
                    both.y[n + i] = wb.y[i];
                }
                int32_t bc = 2 * n;
                ConvexHullArrays(both, &bc);
                pairAngles.resize(kAngleCapacity);
                int32_t np = 0;
                PairHullEdgeAngles(partType, both, bc, pairAngles.data(), &np, kAngleCapacity);
                pairAngles.resize(np);
                // The turned pairs' boxes; with the kept best falling as they
                // are kept in turn, one that is better than the best so far
                // is the first of them that would be kept.
                for (double angle : pairAngles) {
                    CoordArrays ra = wa, rb = wb;
                    RotateArraysAbout(ra, n, -angle);
                    RotateArraysAbout(rb, n, -angle);
                    NestBox ur;
                    UnionArraysBox(ra, rb, n, &ur);
                    turnedBoxes.push_back(ur);
                    wins = wins || Better(ur.area, bestPair);
                }
            }
            if (!wins || CopiesOverlap(sweepX, a, b, startA, startB)) continue;
            keep(wa, wb, u);
            for (std::size_t k = 0; k < pairAngles.size(); ++k) {
                CoordArrays ra = wa, rb = wb;
                RotateArraysAbout(ra, n, -pairAngles[k]);
                RotateArraysAbout(rb, n, -pairAngles[k]);
                keep(ra, rb, turnedBoxes[k]);
            }
        }
    }
    *found = 1;
}

}  // namespace tsl
