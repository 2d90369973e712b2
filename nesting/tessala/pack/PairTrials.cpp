// Pair trials and self-pair candidates (see PairTrials.h).
#include "nesting/tessala/pack/PairTrials.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/PairSearch.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/SlideSweep.h"
#include "nesting/tessala/geometry/detail/MinMax.h"
#include "nesting/tessala/nest/Shapes.h"

namespace tsl {
namespace {

constexpr int32_t kAngleCapacity = 720;

void Resort(NestSweep* xSweep, NestSweep* ySweep) {
    ResortSweepX(xSweep);
    ResortSweepY(ySweep);
}

// How far `moving` can go toward -y (-x) before it touches `fixed`, on the
// arrays themselves: the polygons and sweeps are left as they are (the
// interlock reads its outline from `first` before its first drop, and the
// pair search writes and re-sorts both before it uses them).
double DropOnto(NestSweep* xSweep, NestSweep* ySweep, NestPolygon* first, NestPolygon* second,
                const CoordArrays& fixed, const CoordArrays& moving, bool alongY) {
    (void)xSweep;
    (void)ySweep;
    (void)second;
    const int32_t corners = first->count;
    return alongY ? SlideDistanceArraysY(fixed, moving, corners) : SlideDistanceArraysX(fixed, moving, corners);
}

void Move(CoordArrays& a, int32_t n, double dx, double dy) {
    for (int32_t i = 1; i <= n; ++i) {
        a.x[i] += dx;
        a.y[i] += dy;
    }
}

NestBox Box(const CoordArrays& a, int32_t n) {
    NestBox b;
    GetArraysBox(a, n, &b);
    return b;
}

// `to` = `from` moved by (dx, dy), elements 1..n (as a copy and Move).
void MovedCopy(CoordArrays& to, const CoordArrays& from, int32_t n, double dx, double dy) {
    to.Ensure(n);
    for (int32_t i = 1; i <= n; ++i) {
        to.x[i] = from.x[i] + dx;
        to.y[i] = from.y[i] + dy;
    }
}

// `to` = `from` turned by `angle` about the origin (as RotateArrays),
// elements 1..n, and its box.
NestBox TurnedCopy(CoordArrays& to, const CoordArrays& from, int32_t n, double angle) {
    to.Ensure(n);
    const double c = std::cos(angle), s = std::sin(angle);
    for (int32_t i = 1; i <= n; ++i) {
        const double x = from.x[i], y = from.y[i];
        to.x[i] = x * c - y * s;
        to.y[i] = x * s + y * c;
    }
    return Box(to, n);
}

// True when `angle` lies within 0.0001 of one of `tried` modulo a quarter
// turn.
bool SameQuarterTurnClass(const std::vector<double>& tried, double angle) {
    constexpr double kQuarterTurn = M_PI / 2;
    for (double t : tried) {
        // The exact remainder is dear; a difference that lies clearly away
        // from every multiple of the quarter turn needs none (the estimate
        // is off by far less than the margin).
        const double diff = angle - t;
        const double q = diff / kQuarterTurn;
        if (std::fabs(q - std::nearbyint(q)) * kQuarterTurn > 0.0002) continue;
        const double r = std::remainder(diff, kQuarterTurn);
        if (std::fabs(r) < 0.0001) return true;
    }
    return false;
}

// The lowest and topmost crossing of an outline with a few lines
// x = const (with lines y = const for `alongX`: leftmost and rightmost)
// spread evenly over a box. A copy slid toward another along y first
// touches it on some line x = const, where its lowest point meets the
// other's topmost one (likewise along x), so the pitch of a stack is at
// least the largest difference of these crossings over the lines: a lower
// bound that lets a stack that cannot win go unslid.
struct LineExtents {
    static constexpr int32_t kLines = 64;
    double lo[kLines], hi[kLines];
    LineExtents(const CoordArrays& a, int32_t n, const NestBox& box, bool alongX) {
        for (int32_t k = 0; k < kLines; ++k) {
            lo[k] = 1e300;
            hi[k] = -1e300;
        }
        const double origin = alongX ? box.minY : box.minX;
        const double span = alongX ? box.height : box.width;
        if (!(span > 0)) return;
        const double step = span / kLines;
        // The first and last line an edge reaches are the least ceiling and
        // the greatest floor of its ends' line positions (both rounding
        // steps keep the order), so each corner's are worked out once.
        struct Pos {
            int32_t up, down;
        };
        auto at = [&](double u) {
            const double g = (u - origin) / step - 0.5;
            // ceil and floor by one truncation (exact within the int range;
            // the library calls cost more than the rest of the edge).
            if (std::fabs(g) < 2e9) {
                const int32_t t = static_cast<int32_t>(g);
                const double td = t;
                return Pos{t + (g > td ? 1 : 0), t - (g < td ? 1 : 0)};
            }
            return Pos{static_cast<int32_t>(std::ceil(g)), static_cast<int32_t>(std::floor(g))};
        };
        const double* U = alongX ? a.y.data() : a.x.data();
        const double* V = alongX ? a.x.data() : a.y.data();
        Pos p1 = n > 1 ? at(U[1]) : Pos{0, 0};
        for (int32_t i = 1; i < n; ++i) {
            const double u1 = U[i], v1 = V[i];
            const double u2 = U[i + 1], v2 = V[i + 1];
            const Pos p2 = at(u2), p = p1;
            p1 = p2;
            if (u1 == u2) continue;
            const int32_t k0 = std::max<int32_t>(0, std::min(p.up, p2.up));
            const int32_t k1 = std::min<int32_t>(kLines - 1, std::max(p.down, p2.down));
            if (k0 > k1) continue;  // (most edges of a fine outline reach no line)
            const double umin = geo_detail::Min(u1, u2), umax = geo_detail::Max(u1, u2);
            for (int32_t k = k0; k <= k1; ++k) {
                const double u = origin + (k + 0.5) * step;
                if (u < umin || u > umax) continue;
                const double v = v1 + (v2 - v1) * (u - u1) / (u2 - u1);
                // Min and Max as they come out for a number (lo and hi are
                // never NaN: they start as numbers and take only numbers).
                if (std::isnan(v)) continue;
                lo[k] = lo[k] < v ? lo[k] : v;
                hi[k] = hi[k] > v ? hi[k] : v;
            }
        }
    }
    // The extents of the outline turned by a half about the centre of the
    // box (`sum`: the sum of the box's low and high side across the lines):
    // line k meets it where line kLines - 1 - k meets the outline, lowest
    // and topmost exchanged.
    LineExtents(const LineExtents& a, double sum) {
        for (int32_t k = 0; k < kLines; ++k) {
            const int32_t m = kLines - 1 - k;
            if (a.Crossed(m)) {
                lo[k] = sum - a.hi[m];
                hi[k] = sum - a.lo[m];
            } else {
                lo[k] = 1e300;
                hi[k] = -1e300;
            }
        }
    }
    bool Crossed(int32_t k) const { return hi[k] >= lo[k]; }
};

// A lower bound of the pitch at which `upper` (above or right of `lower`,
// the two on lines over one box) comes to rest on it: the largest
// difference of lower's far crossing and upper's near one; 0 when no line
// meets both.
double PitchBound(const LineExtents& lower, const LineExtents& upper) {
    // (Max as it comes out for numbers: best starts as one, and crossed
    // lines hold finite extents.)
    double best = 0;
    for (int32_t k = 0; k < LineExtents::kLines; ++k)
        if (lower.Crossed(k) && upper.Crossed(k)) {
            const double d = lower.hi[k] - upper.lo[k];
            if (!std::isnan(d)) best = best > d ? best : d;
        }
    return best;
}

}  // namespace

double StackPitchBound(const CoordArrays& lower, const CoordArrays& upper, int32_t n, bool alongX) {
    const NestBox lb = Box(lower, n), ub = Box(upper, n);
    NestBox box;
    UnionBox(&lb, &ub, &box);
    return PitchBound(LineExtents(lower, n, box, alongX), LineExtents(upper, n, box, alongX));
}

PairArrays& PairWork() {
    static PairArrays work;
    return work;
}

void RotatePoint(double* x, double* y, double a) {
    const double px = *x, py = *y;
    *x = px * std::cos(a) - py * std::sin(a);
    *y = py * std::cos(a) + px * std::sin(a);
}

int SameBoxX(const NestBox* a, const NestBox* b) {
    return std::fabs(a->minX - b->minX) < 0.0001 && std::fabs(a->maxX - b->maxX) < 0.0001 &&
           std::fabs(a->minY - b->minY) < 0.0001 && std::fabs(a->maxY - b->maxY) < 0.0001;
}

int IsShapeType1Or2(const PartType* pt) { return pt->orderKey2 == 1 || pt->orderKey2 == 2; }

void RecordBetterPair(NestPolygon* first, NestPolygon* second, NestBox* bestBox, int* improved, double* bestArea) {
    NestBox a, b, u;
    GetPolygonBox(first, &a);
    GetPolygonBox(second, &b);
    UnionBox(&a, &b, &u);
    if (*bestArea - 1e-8 > u.area) {
        *improved = 1;
        *bestArea = u.area;
        *bestBox = u;
        PairWork().count = PolygonToArrays(first, PairWork().first);
        PairWork().count2 = PolygonToArrays(second, PairWork().second);
    }
}

void SettleYFirst(NestSweep* xSweep, NestSweep* ySweep, NestPolygon* first, NestPolygon* second) {
    NestBox a, b;
    GetPolygonBox(first, &a);
    GetPolygonBox(second, &b);
    NestPolygon* lower = first;
    NestPolygon* upper = second;
    const bool swapped = a.minY > b.minY;
    if (swapped) {
        std::swap(lower, upper);
        SwapSweepOperands(xSweep);
        SwapSweepOperands(ySweep);
    }
    Resort(xSweep, ySweep);
    double d = 0;
    SlideDistanceY(ySweep, lower, upper, &d);
    if (std::fabs(d) > 0.0001) MovePolygonY(upper, -d);
    GetPolygonBox(lower, &a);
    GetPolygonBox(upper, &b);
    if (b.minX > a.minX) {
        SlideDistanceX(xSweep, lower, upper, &d);
        d = -d;
    } else {
        SwapSweepOperands(xSweep);
        SlideDistanceX(xSweep, upper, lower, &d);
        SwapSweepOperands(xSweep);
    }
    // Without a sideways move the outline rests where the first drop left
    // it: the second drop would not move it.
    if (std::fabs(d) > 0.0001) {
        MovePolygonX(upper, d);
        SlideDistanceY(ySweep, lower, upper, &d);
        if (std::fabs(d) > 0.0001) MovePolygonY(upper, -d);
    }
    if (swapped) {
        SwapSweepOperands(xSweep);
        SwapSweepOperands(ySweep);
    }
}

void SettleXFirst(NestSweep* xSweep, NestSweep* ySweep, NestPolygon* first, NestPolygon* second) {
    NestBox a, b;
    GetPolygonBox(first, &a);
    GetPolygonBox(second, &b);
    NestPolygon* left = first;
    NestPolygon* right = second;
    const bool swapped = a.minX > b.minX;
    if (swapped) {
        std::swap(left, right);
        SwapSweepOperands(xSweep);
        SwapSweepOperands(ySweep);
    }
    Resort(xSweep, ySweep);
    double d = 0;
    SlideDistanceX(xSweep, left, right, &d);
    if (std::fabs(d) > 0.0001) MovePolygonX(right, -d);
    GetPolygonBox(left, &a);
    GetPolygonBox(right, &b);
    if (a.minY >= b.minY) {
        SwapSweepOperands(ySweep);
        SlideDistanceY(ySweep, right, left, &d);
        SwapSweepOperands(ySweep);
    } else {
        SlideDistanceY(ySweep, left, right, &d);
        d = -d;
    }
    if (std::fabs(d) > 0.0001) {
        MovePolygonY(right, d);
        SlideDistanceX(xSweep, left, right, &d);
        if (std::fabs(d) > 0.0001) MovePolygonX(right, -d);
    }
    if (swapped) {
        SwapSweepOperands(xSweep);
        SwapSweepOperands(ySweep);
    }
}

namespace {

void Trial(NestSweep* xs, NestSweep* ys, NestPolygon* first, NestPolygon* second, double dx, double dy,
           bool yFirst, NestBox* bestBox, int* improved, double* bestArea) {
    MovePolygon(second, dx, dy);
    if (yFirst) SettleYFirst(xs, ys, first, second);
    else SettleXFirst(xs, ys, first, second);
    RecordBetterPair(first, second, bestBox, improved, bestArea);
}

}  // namespace

void PairTrialYLeft(NestSweep* xs, NestSweep* ys, NestPolygon* f, NestPolygon* s, NestBox a, NestBox b, double e,
                    NestBox* best, int* imp, double* area) {
    Trial(xs, ys, f, s, a.minX - b.minX, a.minY + e - b.minY, true, best, imp, area);
}
void PairTrialYRight(NestSweep* xs, NestSweep* ys, NestPolygon* f, NestPolygon* s, NestBox a, NestBox b, double e,
                     NestBox* best, int* imp, double* area) {
    Trial(xs, ys, f, s, a.maxX - b.maxX, a.minY + e - b.minY, true, best, imp, area);
}
void PairTrialYCentre(NestSweep* xs, NestSweep* ys, NestPolygon* f, NestPolygon* s, NestBox a, NestBox b, double e,
                      NestBox* best, int* imp, double* area) {
    Trial(xs, ys, f, s, (a.minX + a.maxX) / 2 - (b.minX + b.maxX) / 2, a.minY + e - b.minY, true, best, imp, area);
}
void PairTrialXBottom(NestSweep* xs, NestSweep* ys, NestPolygon* f, NestPolygon* s, NestBox a, NestBox b, double e,
                      NestBox* best, int* imp, double* area) {
    Trial(xs, ys, f, s, a.minX + e - b.minX, a.minY - b.minY, false, best, imp, area);
}
void PairTrialXTop(NestSweep* xs, NestSweep* ys, NestPolygon* f, NestPolygon* s, NestBox a, NestBox b, double e,
                   NestBox* best, int* imp, double* area) {
    Trial(xs, ys, f, s, a.minX + e - b.minX, a.maxY - b.maxY, false, best, imp, area);
}
void PairTrialXCentre(NestSweep* xs, NestSweep* ys, NestPolygon* f, NestPolygon* s, NestBox a, NestBox b, double e,
                      NestBox* best, int* imp, double* area) {
    Trial(xs, ys, f, s, a.minX + e - b.minX, (a.minY + a.maxY) / 2 - (b.minY + b.maxY) / 2, false, best, imp, area);
}

// ---- Candidates of two copies of one part --------------------------------------------

void PairCopiesByEdgeAngles(NestSweep* xs, NestSweep* ys, NestPolygon* first, NestPolygon* second, PartType* part,
                            int32_t n) {
    CoordArrays A;
    const int32_t m = PolygonToArrays(part->outline, A);
    (void)n;
    std::vector<double> angles(kAngleCapacity);
    int32_t na = 0;
    HullEdgeAngles(part, A, m, angles.data(), &na, kAngleCapacity);
    RefineCandidateAngles(part, angles.data(), &na, kAngleCapacity);
    if (na == 0) return;
    const bool fills = ShapeFillsBox(part) != 0;
    const bool halfTurn = CanRotate180(part) && !ShapeFillsBoxTight(part);
    auto squareness = [](double w, double h) { return std::fabs(w - h); };
    double previous = 0;
    std::vector<double> tried;
    // Work arrays kept over the angles (their room is reused).
    CoordArrays B, T, C;
    for (int32_t k = 0; k < na; ++k) {
        // A quarter turn more only exchanges the roles of the stackings in
        // x and in y (and of the half-turned copy's four sides): the angle
        // would give the same pair as one already tried.
        if (SameQuarterTurnClass(tried, angles[k])) continue;
        tried.push_back(angles[k]);
        const NestBox box = TurnedCopy(A, A, m, -(angles[k] - previous));
        previous = angles[k];
        const double W = box.width, H = box.height;
        // Pitch bounds of the stacks (the half-turned copy's box is A's). A
        // slide that ends below its bound went through the other copy: its
        // stack is no candidate.
        const LineExtents ay(A, m, box, false), ax(A, m, box, true);
        const double margin = 1e-5 * (W + H);
        constexpr double kNone = std::numeric_limits<double>::infinity();
        auto checked = [&](double pitch, double bound) { return pitch < bound - margin ? kNone : pitch; };
        // Same orientation: stacked up or to the right.
        double sameX = 0, sameY = 0, sameArea = kNone, sameW = 0, sameH = 0;
        auto sameOrientation = [&] {
            MovedCopy(B, A, m, 0, H);
            const double pv = checked(H - DropOnto(xs, ys, first, second, A, B, true), PitchBound(ay, ay));
            const double mv = std::fabs(pv) * W;
            MovedCopy(B, A, m, W, 0);
            const double ph = checked(W - DropOnto(xs, ys, first, second, A, B, false), PitchBound(ax, ax));
            const double mh = std::fabs(ph) * H;
            if (pv == kNone && ph == kNone) return;
            bool up;
            if (pv == kNone || ph == kNone) up = ph == kNone;
            else if (fills) up = std::fabs(ph + W - H) > std::fabs(W - (pv + H));
            else up = mh >= mv;
            sameX = up ? 0 : ph;
            sameY = up ? pv : 0;
            sameArea = up ? mv : mh;
            sameW = up ? W : ph + W;
            sameH = up ? pv + H : H;
        };
        int key = 0;
        double cx = 0, cy = 0;
        bool found = true;
        if (halfTurn) {
            const NestBox tb = TurnedCopy(T, A, m, M_PI);
            Move(T, m, box.minX - tb.minX, box.minY - tb.minY);
            // T is A turned about the centre of the box (to rounding): its
            // extents are A's mirrored.
            const LineExtents ty(ay, box.minY + box.maxY), tx(ax, box.minX + box.maxX);
            double hx = 0, hy = 0, hArea = kNone, hW = 0, hH = 0;
            // The four stacks of the half-turned copy in the order of the
            // choice: below (lifted onto A), above (dropped onto A), right
            // and left (pushed onto A); each has its pitch bound.
            struct Stack {
                double bound = 0, pitch = kNone;
            };
            Stack stacks[4];
            stacks[0].bound = PitchBound(ty, ay);
            stacks[1].bound = PitchBound(ay, ty);
            stacks[2].bound = PitchBound(ax, tx);
            stacks[3].bound = PitchBound(tx, ax);
            auto slide = [&](int i) {
                Stack& st = stacks[i];
                const bool alongY = i < 2;
                MovedCopy(C, T, m, i == 2 ? W : i == 3 ? -W : 0, i == 0 ? -H : i == 1 ? H : 0);
                const bool copyFixed = i == 0 || i == 3;  // the copy is below or left of A
                const double d = copyFixed ? DropOnto(xs, ys, first, second, C, A, alongY)
                                           : DropOnto(xs, ys, first, second, A, C, alongY);
                st.pitch = checked((alongY ? H : W) - d, st.bound);
            };
            auto areaOf = [&](int i) { return std::fabs(stacks[i].pitch) * (i < 2 ? W : H); };
            auto take = [&](int i) {
                const double p = stacks[i].pitch;
                hx = i == 2 ? p : i == 3 ? -p : 0;
                hy = i == 0 ? -p : i == 1 ? p : 0;
                hArea = areaOf(i);
                hW = i < 2 ? W : p + W;
                hH = i < 2 ? p + H : H;
            };
            if (fills) {
                // Below or above by area, then the sides by squareness.
                for (int i = 0; i < 4; ++i) slide(i);
                if (stacks[0].pitch != kNone && (stacks[1].pitch == kNone || areaOf(1) >= areaOf(0))) take(0);
                else if (stacks[1].pitch != kNone) take(1);
                for (int i = 2; i < 4; ++i)
                    if (stacks[i].pitch != kNone &&
                        (hArea == kNone || squareness(stacks[i].pitch + W, H) < squareness(hW, hH)))
                        take(i);
            } else {
                // The smallest area wins, the earlier stack on a tie. Slid in
                // the order of their bounds, a stack whose bound is above the
                // best area found cannot win and goes unslid, nor can any
                // after it.
                int order[4] = {0, 1, 2, 3};
                std::stable_sort(order, order + 4, [&](int i, int j) {
                    return stacks[i].bound * (i < 2 ? W : H) < stacks[j].bound * (j < 2 ? W : H);
                });
                int best = -1;
                for (int i : order) {
                    if (best >= 0 && stacks[i].bound * (i < 2 ? W : H) - margin >= areaOf(best)) break;
                    slide(i);
                    if (stacks[i].pitch == kNone) continue;
                    if (best < 0 || areaOf(i) < areaOf(best) || (areaOf(i) == areaOf(best) && i < best)) best = i;
                }
                if (best >= 0) take(best);
            }
            // The same-orientation stacks are needed only when they could
            // beat the half-turned pair.
            bool halfWins;
            const double sameBound = std::fmin(PitchBound(ay, ay) * W, PitchBound(ax, ax) * H);
            if (!fills && hArea <= sameBound - margin) {
                halfWins = true;
            } else {
                sameOrientation();
                if (hArea == kNone || sameArea == kNone) halfWins = hArea != kNone;
                else if (fills) halfWins = squareness(sameW, sameH) >= squareness(hW, hH);
                else halfWins = !(hArea > sameArea);
            }
            if (halfWins) {
                key = 1;
                cx = T.x[1] + hx;
                cy = T.y[1] + hy;
            } else {
                found = sameArea != kNone;
                cx = A.x[1] + sameX;
                cy = A.y[1] + sameY;
            }
        } else {
            sameOrientation();
            found = sameArea != kNone;
            cx = A.x[1] + sameX;
            cy = A.y[1] + sameY;
        }
        if (!found) continue;
        double fx = A.x[1], fy = A.y[1];
        RotatePoint(&fx, &fy, previous);
        RotatePoint(&cx, &cy, previous);
        AddKeyedPoint(key, cx - fx, cy - fy);
    }
    // The interlock pass reads the part's outline from `first`, which the
    // full pass leaves holding its last trial: at the last angle, the
    // half-turned copy pushed in from the left (or, without half turns, the
    // outline itself). Its candidates come out in that frame; they are kept
    // so (in the part's own frame the interlock gives worse pairs overall).
    RotateArrays(A, m, -(angles[na - 1] - previous));
    if (halfTurn) {
        const NestBox box = Box(A, m);
        CoordArrays T = A;
        RotateArrays(T, m, M_PI);
        const NestBox tb = Box(T, m);
        Move(T, m, box.minX - tb.minX, box.minY - tb.minY);
        Move(T, m, -box.width, 0);
        ArraysIntoPolygon(first, T);
        ArraysIntoPolygon(second, A);
    } else {
        CoordArrays B = A;
        Move(B, m, Box(A, m).width, 0);
        ArraysIntoPolygon(first, A);
        ArraysIntoPolygon(second, B);
    }
}

namespace {

// Turns and moves the arrays so that edge i (from i to i + 1; i + 1 to i
// when reversed) lies on the x axis from the origin; the turn is returned.
// One pass: the turned origin corner is worked out first as the turn gives
// it, then each corner is turned and moved (as RotateArrays and a move in
// turn would).
double AlignEdge(CoordArrays& a, int32_t n, int32_t i, bool reversed) {
    const double angle = VectorAngle(a.y[i + 1] - a.y[i], a.x[i + 1] - a.x[i]) + (reversed ? M_PI : 0);
    const double c = std::cos(-angle), s = std::sin(-angle);
    const int32_t o = reversed ? i + 1 : i;
    const double mx = -(a.x[o] * c - a.y[o] * s), my = -(a.x[o] * s + a.y[o] * c);
    double* xs = a.x.data();
    double* ys = a.y.data();
    for (int32_t k = 1; k <= n; ++k) {
        const double x = xs[k], y = ys[k];
        xs[k] = (x * c - y * s) + mx;
        ys[k] = (x * s + y * c) + my;
    }
    return angle;
}

// How far to move f along y (x) to lie above (right of) e by e's own
// height (width): only the coordinates across are measured.
double PairExtentY(const CoordArrays& e, const CoordArrays& f, int32_t n) {
    double eLo, eHi, fLo, fHi;
    GetArraysRange(e.y, n, &eLo, &eHi);
    GetArraysRange(f.y, n, &fLo, &fHi);
    return 2 * eHi - fLo - eLo;
}
double PairExtentX(const CoordArrays& e, const CoordArrays& f, int32_t n) {
    double eLo, eHi, fLo, fHi;
    GetArraysRange(e.x, n, &eLo, &eHi);
    GetArraysRange(f.x, n, &fLo, &fHi);
    return 2 * eHi - fLo - eLo;
}

struct SideFlags {
    bool above = false, belowPerp = false, behind = false, ahead = false;
};

// Where the outline crosses the line of edge i and the perpendiculars at
// its ends (edge i lies on the x axis from the origin).
SideFlags EdgeSideFlags(const CoordArrays& a, int32_t n, int32_t i) {
    SideFlags f;
    const int32_t edges = n - 1;
    auto pointBefore = [&](int32_t j) { return j == 1 ? edges : j - 1; };
    auto scan = [&](int32_t at, bool perpOnly) {
        const double ox = a.x[at], oy = a.y[at];
        // Flags are only ever set, and only past the tests that pass an
        // edge over: once all a scan can set are, the rest of it changes
        // nothing.
        auto done = [&] { return perpOnly ? f.above : f.above && f.belowPerp && f.behind && f.ahead; };
        for (int32_t j = 1; j <= edges; ++j) {
            int32_t s = j, e = j + 1;
            // An edge whose ends both lie 0.0001 or more to one side of the
            // perpendicular (and of the line, where that is looked at)
            // crosses neither: no end is replaced by its neighbour then.
            {
                const double px = a.x[s] - ox, qx = a.x[e] - ox;
                const bool apartX = (px >= 0.0001 && qx >= 0.0001) || (px <= -0.0001 && qx <= -0.0001);
                if (apartX) {
                    if (perpOnly) continue;
                    const double py = a.y[s] - oy, qy = a.y[e] - oy;
                    if ((py >= 0.0001 && qy >= 0.0001) || (py <= -0.0001 && qy <= -0.0001)) continue;
                }
            }
            if (j == i || (!perpOnly && (j == pointBefore(i) || (i == 1 && j == edges)))) continue;
            if (perpOnly && j == i + 1) continue;
            double sx = a.x[s] - ox, sy = a.y[s] - oy, ex = a.x[e] - ox, ey = a.y[e] - oy;
            if (std::fabs(sx) < 0.0001) sx = a.x[pointBefore(s)] - ox;
            if (std::fabs(ex) < 0.0001) ex = a.x[e == n ? 2 : e + 1] - ox;
            if ((sx < 0 && ex > 0) || (sx > 0 && ex < 0)) {
                const double y = sy + (ey - sy) * (-sx) / (ex - sx);
                if (perpOnly) {
                    if (y > 0) f.above = true;
                } else if (y <= 0) {
                    f.belowPerp = true;
                } else {
                    f.above = true;
                }
            }
            if (perpOnly) {
                if (done()) break;
                continue;
            }
            sx = a.x[s] - ox;
            ex = a.x[e] - ox;
            sy = a.y[s] - oy;
            ey = a.y[e] - oy;
            if (std::fabs(sy) < 0.0001) sy = a.y[pointBefore(s)] - oy;
            if (std::fabs(ey) < 0.0001) ey = a.y[e == n ? 2 : e + 1] - oy;
            if (j != i + 1 && ((sy < 0 && ey > 0) || (sy > 0 && ey < 0))) {
                const double x = sx + (ex - sx) * (-sy) / (ey - sy);
                if (x <= 0) f.behind = true;
                else f.ahead = true;
            }
            if (done()) break;
        }
    };
    scan(i, false);
    if (f.above) {
        f.above = false;
        scan(i + 1, true);
    }
    return f;
}

}  // namespace

void PairCopiesInterlock(NestSweep* xs, NestSweep* ys, NestPolygon* first, NestPolygon* second,
                         const PartType* part, int32_t n) {
    CoordArrays A;
    const int32_t m = PolygonToArrays(part->outline, A);
    (void)n;
    CoordArrays B = A;
    double running = 0;
    for (int32_t i = 1; i <= m - 1; ++i) {
        running += AlignEdge(A, m, i, false);
        AlignEdge(B, m, i, true);
        CoordArrays* E = &B;
        CoordArrays* F = &A;
        if (!(A.x[i + 1] > A.x[i])) std::swap(E, F);
        const SideFlags s = EdgeSideFlags(*E, m, i);
        bool taken = true;
        if (s.behind == s.ahead && !s.above) {
            const double d = E->x[i] - F->x[i + 1];
            if (d > 0.0001) Move(*F, m, d + 0.0001, 0);
            Move(*F, m, 0, PairExtentY(*E, *F, m));
            Move(*F, m, 0, -DropOnto(xs, ys, first, second, *E, *F, true));
        } else if (!s.belowPerp) {
            const double d = E->y[i] - F->y[i];
            Move(*F, m, 0, d + 0.001);
            Move(*F, m, PairExtentX(*E, *F, m), 0);
            Move(*F, m, -DropOnto(xs, ys, first, second, *E, *F, false), 0);
        } else if (!s.behind) {
            const double d = E->y[i] - F->y[i];
            Move(*F, m, 0, d + 0.001);
            Move(*E, m, PairExtentX(*E, *F, m), 0);
            Move(*E, m, -DropOnto(xs, ys, first, second, *F, *E, false), 0);
        } else {
            taken = false;
        }
        if (!taken) continue;
        double ax = A.x[1], ay = A.y[1], bx = B.x[1], by = B.y[1];
        RotatePoint(&ax, &ay, running);
        RotatePoint(&bx, &by, running);
        AddKeyedPoint(1, bx - ax, by - ay);
    }
}

}  // namespace tsl
