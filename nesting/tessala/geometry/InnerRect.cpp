// Largest inner rectangle (see InnerRect.h).
#include "nesting/tessala/geometry/InnerRect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "nesting/tessala/engine/Placements.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/detail/Check.h"

namespace tsl {

using geo_detail::InternalCheck;

// Searches a polygon for a large inner rectangle at a series of trial angles. For a trial the
// polygon is copied and turned about its head vertex, cut by vertical scan lines into inside
// intervals, and rectangles are grown from the intervals over the neighbouring lines. The best
// candidates of all trials compete by area, with a preference for small angles and, on request,
// for a low position or contact with an edge. The winner is returned as a box in its turned frame
// plus the angle. Two sorted list insertions stand apart from this search.
void InsertVertexByY(PolyVertex** list, PolyVertex* v) {
    if (!v) return;
    PolyVertex** slot = list;
    while (*slot && !((*slot)->y > v->y)) slot = &(*slot)->next;
    v->next = *slot;
    *slot = v;
}

// The list must already be ascending by the x of the edges' start points. Walking the link slots
// makes an empty list and an insertion at the head the same case, and an equal x goes behind the
// existing edges, which keeps their arrival order.
void InsertEdgeByX(SweepEdge** list, SweepEdge* node) {
    if (!node) return;
    SweepEdge** slot = list;
    while (*slot && !((*slot)->from->x > node->from->x)) slot = &(*slot)->next;
    node->next = *slot;
    *slot = node;
}

namespace {

// One stretch of a scan line inside the polygon, from y0 up to y1.
struct Interval {
    double x, y0, y1;
};

// A rectangle found in one trial. Box and angle belong together: the box has a meaning only in the
// frame turned by that angle about the polygon's head vertex.
struct Candidate {
    bool set = false;
    NestBox box;         // in the trial frame
    double angle = 0;    // trial angle
    double area = 0;
    // Order: lower right, upper right, upper left, lower left. The edge test and the quarter-turn
    // choice depend on these indices.
    XY corners[4];       // turned back onto the polygon
};

// An unset candidate scores -1 and loses to any real one. Angles within 45 degrees get a bonus of
// five percent: an area of 96 at angle 0 counts 100.8 and beats 100 at 60 degrees.
double Weighted(const Candidate& c) {
    if (!c.set) return -1;
    return c.area * ((c.angle > -M_PI / 4 && c.angle < M_PI / 4) ? 1.05 : 1.0);
}

// Inside intervals of the vertical line at x by the crossing rule.
bool IntervalsAt(const std::vector<XY>& r, double x, std::vector<std::pair<double, double>>* out) {
    std::vector<double> ys;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const XY& p = r[i];
        const XY& q = r[(i + 1) % r.size()];
        // Counting x itself to the left side makes a corner on the line count once where the
        // boundary passes through, and leaves out vertical edges, so the division never meets a
        // zero.
        if ((p.x <= x) != (q.x <= x)) ys.push_back(p.y + (x - p.x) * (q.y - p.y) / (q.x - p.x));
    }
    if (ys.size() % 2) return false;
    std::sort(ys.begin(), ys.end());
    // Between the first and second crossing the line is inside, between the second and third
    // outside: 1, 4, 6, 9 gives 1 to 4 and 6 to 9.
    for (std::size_t i = 0; i + 1 < ys.size(); i += 2) out->push_back({ys[i], ys[i + 1]});
    return true;
}

// The closed inside of the polygon on the line x: the intervals just left
// and just right of it together, so a line along a vertical edge keeps it.
std::vector<std::pair<double, double>> ClosedIntervalsAt(const std::vector<XY>& r, double x, double width) {
    // Further offsets are tried when one cannot be paired; they grow with the width, since a fixed
    // step would vanish in the rounding of large coordinates.
    for (double eps : {1e-9, 3.1e-9, 1.07e-8}) {
        const double e = eps * std::fmax(1.0, width);
        std::vector<std::pair<double, double>> all;
        if (!IntervalsAt(r, x - e, &all) || !IntervalsAt(r, x + e, &all)) continue;
        std::sort(all.begin(), all.end());
        std::vector<std::pair<double, double>> merged;
        for (const auto& iv : all) {
            // Overlapping or touching stretches of both sides become one: 0 to 3 on the left and 2
            // to 5 on the right give 0 to 5.
            if (!merged.empty() && iv.first <= merged.back().second + 1e-9)
                merged.back().second = std::fmax(merged.back().second, iv.second);
            else
                merged.push_back(iv);
        }
        return merged;
    }
    InternalCheck("Intersection number error");
}

// Undoes the trial's turn about (px, py), the same pivot that the polygon copy was turned about.
void TurnBack(const NestBox& b, double angle, double px, double py, XY* corners) {
    const XY c[4] = {{b.maxX, b.minY}, {b.maxX, b.maxY}, {b.minX, b.maxY}, {b.minX, b.minY}};
    const double cs = std::cos(-angle), sn = std::sin(-angle);
    for (int i = 0; i < 4; ++i) {
        const double x = c[i].x - px, y = c[i].y - py;
        corners[i] = {px + x * cs - y * sn, py + x * sn + y * cs};
    }
}

}  // namespace

// Without a polygon the outputs stay untouched; when no rectangle is found they are an empty box
// and angle 0. With allTrials at 0 only the unturned polygon is searched.
void LargestInnerRect(const NestPolygon* polygon, int allTrials, double* outAngle, NestBox* outBox, int preferLow) {
    if (!polygon || !polygon->head) return;
    *outBox = NestBox();
    *outAngle = 0;
    const double px = polygon->head->x, py = polygon->head->y;
    NestBox pbox;
    GetPolygonBox(polygon, &pbox);
    Candidate best, edgeBest, low;
    // The low candidate starts as a point in the box's upper right corner, the worst place
    // possible. Its zero area keeps it from being chosen unless a real rectangle replaces it.
    low.set = true;
    low.area = 0;
    SetBox(pbox.maxX, pbox.maxY, pbox.maxX, pbox.maxY, &low.box);
    for (int k = 0; k < 4; ++k) low.corners[k] = {pbox.maxX, pbox.maxY};
    const PolyVertex* edge = polygon->head;
    // Eleven fixed angles, 0 to 10, and then one trial per edge: a polygon of four edges gets 15
    // trials.
    const int32_t trials = polygon->count + 10;
    for (int32_t i = 0; i <= trials; ++i) {
        if (!allTrials && i > 0) break;
        double angle;
        const PolyVertex* trialEdge = nullptr;
        // Steps of 18 degrees from 0 to 180.
        if (i <= 10) {
            angle = i * 0.3141592653589793;
        } else {
            trialEdge = edge;
            angle = SegmentAngle(edge, edge->next);
            // Moves on before the length test below, so that a skipped short edge does not hold up
            // the following trials.
            edge = edge->next;
        }
        while (angle > M_PI) angle -= kFullTurn;
        while (angle < -M_PI) angle += kFullTurn;
        // A rectangle looks the same after a half turn, so angles are folded into -90 to 90
        // degrees: 144 becomes -36.
        if (angle > M_PI / 2) angle -= M_PI;
        if (angle < -M_PI / 2) angle += M_PI;
        NestPolygon* copy = CopyPolygon(polygon);
        RotatePolygonXY(copy, px, py, angle);
        RemoveRedundantVertices(copy);
        NestBox m;
        GetPolygonBox(copy, &m);
        // Edges shorter than about a third of the turned polygon's width are not worth a trial of
        // their own.
        if (trialEdge && std::hypot(trialEdge->next->x - trialEdge->x, trialEdge->next->y - trialEdge->y) <
                             0.33 * m.width) {
            FreePolygonList(copy);
            continue;
        }
        // Snap near-equal neighbouring coordinates so near-vertical edges
        // become vertical and scan lines meet them cleanly.
        std::vector<XY> ring;
        {
            const PolyVertex* v = copy->head;
            for (int32_t k = 0; k < copy->count; ++k, v = v->next) ring.push_back({v->x, v->y});
            // A point is compared with its predecessor after that one was snapped, so the value of
            // the first point carries along a run of close neighbours.
            for (std::size_t k = 1; k < ring.size(); ++k) {
                if (std::fabs(ring[k].y - ring[k - 1].y) < 0.0001) ring[k].y = ring[k - 1].y;
                if (std::fabs(ring[k].x - ring[k - 1].x) < 0.0001) ring[k].x = ring[k - 1].x;
            }
            // Snapping can make neighbours identical; the repeats are dropped before the check for
            // fewer than three points.
            std::vector<XY> kept;
            for (const XY& q : ring)
                if (kept.empty() || q.x != kept.back().x || q.y != kept.back().y) kept.push_back(q);
            ring.swap(kept);
        }
        FreePolygonList(copy);
        if (ring.size() < 3) continue;
        // Scan lines: every corner x, and up to twenty steps between them.
        std::vector<double> xs;
        for (const XY& q : ring) xs.push_back(q.x);
        std::sort(xs.begin(), xs.end());
        std::vector<double> corners;
        for (double x : xs)
            if (corners.empty() || x - corners.back() >= 0.0001) corners.push_back(x);
        std::vector<double> lines = corners;
        for (std::size_t k = 0; k + 1 < corners.size(); ++k) {
            const double dx = corners[k + 1] - corners[k];
            if (dx < 1e-8) continue;
            // Number of whole steps of 5 percent of the width in the gap. For a width of 100 and a
            // gap of 23 it is 4, and lines go in at 15, 10 and 5 from the left corner; a gap of
            // less than two steps gets one line in its middle.
            const int32_t steps = static_cast<int32_t>(std::trunc(dx / m.width * 20));
            if (steps > 1) {
                for (int32_t j = steps; j >= 2; --j) {
                    const double x = corners[k] + (j - 1) * 0.05 * m.width;
                    if (x < corners[k + 1] - 1e-8) lines.push_back(x);
                }
            } else {
                lines.push_back((corners[k] + corners[k + 1]) / 2);
            }
        }
        // A line on a corner takes the inside on both of its sides, so that
        // a rectangle may end on a vertical edge there; a rectangle reaching
        // across the corner must fit the inside of each side, so each side
        // has a line of its own just off the corner (a boundary peaking in a
        // corner over a vertical edge let rectangles into the peak).
        std::vector<std::pair<double, bool>> scan;  // x, one side only
        for (double x : lines) scan.push_back({x, false});
        // Far larger than the first offset in ClosedIntervalsAt, so these lines are distinct from
        // the line on the corner itself.
        const double side = 1e-7 * std::fmax(1.0, m.width);
        for (std::size_t k = 0; k < corners.size(); ++k) {
            // Neighbouring corners must be more than two offsets apart, or their side lines would
            // change places. The outer sides of the first and last corner have no inside and get
            // no line.
            if (k > 0 && corners[k] - corners[k - 1] > 2 * side) scan.push_back({corners[k] - side, true});
            if (k + 1 < corners.size() && corners[k + 1] - corners[k] > 2 * side) scan.push_back({corners[k] + side, true});
        }
        // The walk below needs ascending x, with the intervals of one line next to each other.
        std::sort(scan.begin(), scan.end());
        std::vector<Interval> ivs;
        for (const auto& [x, oneSide] : scan) {
            if (!oneSide) {
                for (const auto& iv : ClosedIntervalsAt(ring, x, m.width)) ivs.push_back({x, iv.first, iv.second});
                continue;
            }
            std::vector<std::pair<double, double>> one;
            if (IntervalsAt(ring, x, &one))
                for (const auto& iv : one) ivs.push_back({x, iv.first, iv.second});
        }
        // Rectangles grown from every interval to the right, then to the left.
        const bool axisTrial = std::fabs(std::sin(angle)) < 0.0001 || std::fabs(std::fabs(std::sin(angle)) - 1) < 0.0001;
        for (std::size_t a = 0; a < ivs.size(); ++a) {
            double left = ivs[a].x, right = ivs[a].x, y0 = ivs[a].y0, y1 = ivs[a].y1;
            double areaR = 0;
            // Moves over the intervals in one direction, narrowing the height to what they share,
            // and accepts a step only when the area grows. Starting with 0 to 10 at x = 0, a line
            // at 5 with 0 to 10 gives 50; one at 10 with 0 to 4 would give 40, so growth ends
            // there.
            auto walk = [&](int dir) {
                for (std::ptrdiff_t j = static_cast<std::ptrdiff_t>(a) + dir; j >= 0 && j < static_cast<std::ptrdiff_t>(ivs.size());
                     j += dir) {
                    const Interval& J = ivs[j];
                    const double ny0 = std::fmax(y0, J.y0), ny1 = std::fmin(y1, J.y1);
                    const double nl = dir > 0 ? left : J.x, nr = dir > 0 ? J.x : right;
                    const double na = (nr - nl) * (ny1 - ny0);
                    if (ny1 > ny0 && na > areaR) {
                        left = nl;
                        right = nr;
                        y0 = ny0;
                        y1 = ny1;
                        areaR = na;
                        continue;
                    }
                    const double edgeX = dir > 0 ? right : left;
                    const bool sameLine = std::fabs(J.x - edgeX) < 1e-12;
                    const std::ptrdiff_t after = j + dir;
                    const bool moreOnLine = after >= 0 && after < static_cast<std::ptrdiff_t>(ivs.size()) &&
                                            std::fabs(ivs[after].x - J.x) < 1e-12;
                    // A rejected interval ends the walk only when it is the last on its line and
                    // that line is not the rectangle's present edge; another stretch of the same
                    // line may still fit.
                    if (!sameLine && !moreOnLine) break;
                }
            };
            walk(1);
            // Continues from the box the right walk left behind, so its height can only shrink
            // further and its area only grow.
            walk(-1);
            if (areaR <= 0) continue;
            Candidate r;
            r.set = true;
            SetBox(left, y0, right, y1, &r.box);
            r.angle = angle;
            r.area = areaR;
            TurnBack(r.box, angle, px, py, r.corners);
            // The margin keeps the earlier trial on near ties, so rounding noise does not decide.
            if (Weighted(r) > Weighted(best) + 0.0001) best = r;
            if (axisTrial) {
                double lowY = r.corners[0].y, lowX = r.corners[0].x;
                for (const XY& c : r.corners)
                    if (c.y < lowY || (c.y == lowY && c.x < lowX)) {
                        lowY = c.y;
                        lowX = c.x;
                    }
                double lowBottom = low.corners[0].y, lowLeft = low.corners[0].x;
                for (const XY& c : low.corners) {
                    lowBottom = std::fmin(lowBottom, c.y);
                    lowLeft = std::fmin(lowLeft, c.x);
                }
                // Lower wins; at equal height within 0.0001 the one further left wins.
                if (lowY < lowBottom - 0.0001 || (std::fabs(lowY - lowBottom) <= 0.0001 && lowX < lowLeft - 0.0001))
                    low = r;
            }
            if (trialEdge && Weighted(r) > Weighted(edgeBest) + 0.0001) {
                auto near = [&](const XY& c) {
                    return LineDistanceXY(c.x, c.y, trialEdge->x, trialEdge->y, trialEdge->next->x, trialEdge->next->y) < 0.001;
                };
                // Any side of the rectangle ends in corner 0 or corner 2, so testing these two is
                // enough to notice a side lying on the edge's line.
                if (near(r.corners[0]) || near(r.corners[2])) edgeBest = r;
            }
        }
    }
    if (!best.set) return;
    if (preferLow) {
        // A low position may cost up to a fifth of the area: against a best of 100, a low
        // rectangle of 81 is taken and one of 80 is not.
        if (low.set && low.area > 0.8 * best.area) best = low;
    } else if (edgeBest.set && edgeBest.area > 0.9 * best.area) {
        // Contact with an edge is worth less, up to a tenth of the area.
        best = edgeBest;
    }
    *outAngle = best.angle;
    *outBox = best.box;
    // Quarter-turn choice: the rectangle's corner nearest the polygon box's
    // lower right corner decides an extra turn.
    double bestD = 1e300;
    int nearest = -1;
    bool tie = false;
    for (int k = 0; k < 4; ++k) {
        const double d = SquaredDistanceXY(best.corners[k].x, best.corners[k].y, pbox.maxX, pbox.minY);
        if (d < bestD) {
            bestD = d;
            nearest = k;
            tie = false;
        } else if (d == bestD) {
            tie = true;
        }
    }
    // The lower left corner is already where the turn would bring it, and a tie gives no clear
    // corner, so the result stands.
    if (nearest < 0 || nearest == 3 || tie) return;
    // Each turn brings the nearest corner to the lower left of the box: lower right by -90
    // degrees, upper right by 180, upper left by 90.
    const double t = nearest == 0 ? -M_PI / 2 : nearest == 1 ? M_PI : M_PI / 2;
    const double cs = std::cos(t), sn = std::sin(t);
    const XY c[4] = {{best.box.maxX, best.box.minY}, {best.box.maxX, best.box.maxY}, {best.box.minX, best.box.maxY},
                     {best.box.minX, best.box.minY}};
    // The box is turned about the same pivot as the polygon, so box and enlarged angle still
    // describe the same rectangle. Multiples of 90 degrees keep it parallel to the axes, which
    // lets the extremes of its corners give the new box.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const XY& q : c) {
        const double x = px + (q.x - px) * cs - (q.y - py) * sn;
        const double y = py + (q.x - px) * sn + (q.y - py) * cs;
        x0 = std::fmin(x0, x);
        x1 = std::fmax(x1, x);
        y0 = std::fmin(y0, y);
        y1 = std::fmax(y1, y);
    }
    *outAngle = NormalizeAngle(best.angle + t);
    SetBox(x0, y0, x1, y1, outBox);
}

}  // namespace tsl
