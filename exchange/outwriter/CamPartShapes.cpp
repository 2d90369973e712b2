/*
 * Turns the payload floats of a part record into lines and arcs and hands them to a SegmentSink
 * one at a time. A shape function reads its sizes from a.p by fixed index, works out its points in
 * single floats and chains the sink calls with &&, so the first false stops the shape and becomes
 * the result; pieces already sent stay with the sink. Shapes that take their angle through AngleOf
 * can be turned by a repeat without touching the payload. The caller must supply as many payload
 * floats as the shape reads.
 */
#include "exchange/outwriter/CamPartShapes.h"

#include <cmath>

#include "lib/geometry/Arc2d.h"

namespace outwriter {

namespace {

struct P2 {
    float x, y;
};

// Turns the local offset counter-clockwise by a about the local origin, then moves it to (ox, oy):
// with a = pi/2, (1, 0) lands on (ox, oy + 1).
P2 Rot(float lx, float ly, float a, float ox, float oy) {
    const float c = std::cos(a), s = std::sin(a);
    return {ox + lx * c - ly * s, oy + lx * s + ly * c};
}

bool L(SegmentSink& s, P2 a, P2 b) { return s.Line(a.x, a.y, b.x, b.y); }
bool A(SegmentSink& s, P2 c, float r, float start, float sweep) { return s.Arc(c.x, c.y, r, start, sweep); }
// Zero counts as positive, so a factor built from this never cancels a term.
float Sgn(float v) { return v < 0.0f ? -1.0f : 1.0f; }
float AngleOf(const ShapeArgs& a, int index) { return a.rotate ? a.angle : a.p[index]; }

}  // namespace

bool SegmentSink::ArcThrough(float x1, float y1, float x2, float y2, float x3, float y3) {
    const Arc2d arc(Point2d(x1, y1), Point2d(x2, y2), Point2d(x3, y3));
    return Arc(arc.Loc().x(), arc.Loc().y(), arc.Radius(), arc.StartAng(), arc.MoveAng());
}

bool AddCircleRecord(SegmentSink& s, const ShapeArgs& a) {
    const P2 c{a.x, a.y};
    // Two half turns, 0 to pi and pi to 2 pi, make up the circle, so neither piece starts and ends
    // on the same point.
    return A(s, c, a.p[0], 0.0f, kPiF) && A(s, c, a.p[0], kPiF, kPiF);
}

bool AddArcSlot(SegmentSink& s, const ShapeArgs& a) {
    const P2 c{a.x, a.y};
    float r = a.p[0], start = AngleOf(a, 1), sweep = a.p[2];
    const float h = a.p[3] / 2.0f;
    const std::uint16_t where = a.flags & kFlagSlotRadius;
    // The radius may be given on the slot's outer or inner edge; it is moved by half the width to
    // the centre line. Radius 10 and width 4 become 8 for outer (edges 6 and 10) and 12 for inner
    // (edges 10 and 14). Other flag values leave it as the centre line.
    if (where == kFlagSlotOuter) r = r - h;
    else if (where == kFlagSlotInner) r = r + h;
    if (a.flags & kFlagRoundEnds) {
        const float sg = Sgn(sweep);
        // With round ends the given sweep includes the caps, so each end moves in by h / r. With r
        // = 8 and h = 2 that is 0.25 rad, and a sweep of 1.5 becomes 1.0. This divides by the
        // centre-line radius and so must follow the shift above.
        start = start + sg * h / r;
        sweep = sweep - 2.0f * sg * h / r;
    }
    // Taken again because shortening can reverse a small sweep: 0.3 less 0.5 is -0.2, and the caps
    // below must bulge away from the sweep really drawn.
    const float sg = Sgn(sweep);
    const P2 e1{c.x + r * std::cos(start), c.y + r * std::sin(start)};
    const P2 e2{c.x + r * std::cos(start + sweep), c.y + r * std::sin(start + sweep)};
    return A(s, c, r - h, start, sweep) && A(s, c, r + h, start, sweep) && A(s, e1, h, start, -kPiF * sg) &&
           A(s, e2, h, start + sweep, kPiF * sg);
}

namespace {
// c is a corner, not the middle: w runs along ang and h a quarter turn to its left. The last side
// ends on c itself, so the outline closes exactly.
bool Rectangle(SegmentSink& s, P2 c, float w, float h, float ang) {
    const float ux = std::cos(ang), uy = std::sin(ang), vx = -uy, vy = ux;
    const P2 p1{c.x + w * ux, c.y + w * uy};
    const P2 p2{p1.x + h * vx, p1.y + h * vy};
    const P2 p3{c.x + h * vx, c.y + h * vy};
    return L(s, c, p1) && L(s, p1, p2) && L(s, p2, p3) && L(s, p3, c);
}
}  // namespace

bool AddRectangle(SegmentSink& s, const ShapeArgs& a) {
    return Rectangle(s, {a.x, a.y}, a.p[0], a.p[1], AngleOf(a, 2));
}

bool AddCentredRectangle(SegmentSink& s, const ShapeArgs& a) {
    const float w = a.p[0], h = a.p[1], ang = AngleOf(a, 2);
    const float ux = std::cos(ang), uy = std::sin(ang), vx = -uy, vy = ux;
    // Steps back half of each side along the turned axes to reach the corner Rectangle expects: 4
    // by 2 at (10, 10) with angle 0 starts at (8, 9).
    const P2 c{a.x - (w / 2.0f) * ux - (h / 2.0f) * vx, a.y - (w / 2.0f) * uy - (h / 2.0f) * vy};
    return Rectangle(s, c, w, h, ang);
}

bool AddArcRecord(SegmentSink& s, const ShapeArgs& a) {
    return A(s, {a.x, a.y}, a.p[0], AngleOf(a, 1), a.p[2]);
}

bool AddObround(SegmentSink& s, const ShapeArgs& a) {
    const float ang = AngleOf(a, 2);
    float h = a.p[0] / 2.0f;
    const float r = a.p[1] / 2.0f;
    // With round ends the length includes the caps: 10 by 4 puts the cap centres 3 from the
    // middle, not 5.
    if (a.flags & kFlagRoundEnds) h = h - r;
    const float ux = std::cos(ang), uy = std::sin(ang);
    const P2 e1{a.x + h * ux, a.y + h * uy}, e2{a.x - h * ux, a.y - h * uy};
    float b = ang + kPiF / 2.0f;
    const float c1 = std::cos(b), s1 = std::sin(b);
    b = ang - kPiF / 2.0f;
    const float c2 = std::cos(b), s2 = std::sin(b);
    return L(s, {e1.x + r * c1, e1.y + r * s1}, {e2.x + r * c1, e2.y + r * s1}) &&
           L(s, {e1.x + r * c2, e1.y + r * s2}, {e2.x + r * c2, e2.y + r * s2}) &&
           A(s, e1, r, ang - kPiF / 2.0f, kPiF) && A(s, e2, r, ang - kPiF / 2.0f, -kPiF);
}

bool AddCorner(SegmentSink& s, const ShapeArgs& a) {
    const float ang = a.p[4], c = std::cos(ang), sn = std::sin(ang);
    const P2 p{a.x + a.p[0] * c - a.p[1] * sn, a.y + a.p[0] * sn + a.p[1] * c};
    return L(s, {p.x - a.p[2] * c, p.y - a.p[2] * sn}, p) && L(s, p, {p.x + a.p[3] * sn, p.y - a.p[3] * c});
}

bool AddVee(SegmentSink& s, const ShapeArgs& a) {
    const float len = a.p[0], c = std::cos(a.p[1]), sn = std::sin(a.p[1]);
    // v2 is the tip; v1 and v3 lie on either side of the position, giving a right angle. Length 2
    // at the origin with angle 0 gives (0, -2), (2, 0), (0, 2).
    const P2 v1{a.x + len * sn, a.y - len * c}, v2{a.x + len * c, a.y + len * sn}, v3{a.x - len * sn, a.y + len * c};
    return L(s, v1, v2) && L(s, v2, v3);
}

namespace {
P2 OnCircle(P2 c, float r, float ang) { return {c.x + r * std::cos(ang), c.y + r * std::sin(ang)}; }
}  // namespace

bool AddSingleD(SegmentSink& s, const ShapeArgs& a) {
    const P2 c{a.x, a.y};
    const float r = a.p[0], b = AngleOf(a, 2) - kPiF / 2.0f, g = std::acos(a.p[1] / r);
    // p[1] is the distance from the centre to the flat and must not exceed the radius, or acos
    // gives NaN. Radius 10 and distance 5 give g = 60 degrees: at angle 0 the arc runs from -30
    // through 240 degrees to 210, and the flat closes it at 5 below the centre.
    const float start = b + g, sweep = 2.0f * kPiF - 2.0f * g;
    return A(s, c, r, start, sweep) && L(s, OnCircle(c, r, start), OnCircle(c, r, start + sweep));
}

bool AddDoubleD(SegmentSink& s, const ShapeArgs& a) {
    const P2 c{a.x, a.y};
    const float r = a.p[0], b = AngleOf(a, 2) - kPiF / 2.0f, g = std::acos(a.p[1] / r);
    // Each flat takes 2g from the circle and two equal arcs remain; with g = 60 degrees each
    // sweeps 60.
    const float part = kPiF - 2.0f * g;
    return A(s, c, r, b + g, part) && A(s, c, r, b - g, -part) &&
           L(s, OnCircle(c, r, b + g), OnCircle(c, r, b - g)) &&
           L(s, OnCircle(c, r, b + g + part), OnCircle(c, r, b - g - part));
}

bool AddRoundedRectangle(SegmentSink& s, const ShapeArgs& a) {
    const float w = a.p[0] / 2.0f, h = a.p[1] / 2.0f, ang = AngleOf(a, 2), c = a.p[3];
    auto at = [&](float lx, float ly) { return Rot(lx, ly, ang, a.x, a.y); };
    return L(s, at(w, -(h - c)), at(w, h - c)) && L(s, at(w - c, h), at(-(w - c), h)) &&
           L(s, at(-w, h - c), at(-w, -(h - c))) && L(s, at(-(w - c), -h), at(w - c, -h)) &&
           A(s, at(w - c, h - c), c, ang, kPiF / 2.0f) &&
           A(s, at(-(w - c), h - c), c, ang + kPiF / 2.0f, kPiF / 2.0f) &&
           A(s, at(-(w - c), -(h - c)), c, ang + kPiF, kPiF / 2.0f) &&
           A(s, at(w - c, -(h - c)), c, ang + 3.0f * kPiF / 2.0f, kPiF / 2.0f);
}

bool AddTriangle(SegmentSink& s, const ShapeArgs& a) {
    const float b = a.p[0], h = a.p[1], ang = AngleOf(a, 2);
    const P2 p1 = Rot(-b / 2.0f, 0, ang, a.x, a.y), p2 = Rot(b / 2.0f, 0, ang, a.x, a.y), p3 = Rot(0, h, ang, a.x, a.y);
    return L(s, p1, p2) && L(s, p2, p3) && L(s, p3, p1);
}

bool IsEllipsePieceCount(float n) { return std::isfinite(n) && n > 0.0f && n <= kMostEllipsePieces; }

bool AddEllipse(SegmentSink& s, const ShapeArgs& a) {
    const float ax = a.p[0] / 2.0f, by = a.p[1] / 2.0f, ang = AngleOf(a, 2), n = a.p[3];
    const float turn = 2.0f * kPiF, step = turn / n;
    auto at = [&](float t) { return Rot(ax * std::cos(t), by * std::sin(t), ang, a.x, a.y); };
    P2 p = at(0.0f);
    // As many pieces as asked for: the float sum of the steps may fall just
    // short of a full turn, which must not add a piece.
    const long pieces = static_cast<long>(std::ceil(static_cast<double>(n) - 1e-4));
    float t = 0.0f;
    for (long k = 0; k < pieces; ++k) {
        const P2 q = at(t + step), m = at(t + step / 2.0f);
        // The middle point is tested too, since a curved piece can have both ends at one height.
        // Nearly straight pieces along an axis go out as lines, because three points in a row fix
        // no usable circle.
        const bool flatY = std::fabs(p.y - m.y) < 0.05f && std::fabs(p.y - q.y) < 0.05f;
        const bool flatX = std::fabs(p.x - m.x) < 0.05f && std::fabs(p.x - q.x) < 0.05f;
        if (flatY || flatX) {
            if (!L(s, p, q)) return false;
        } else {
            if (!s.ArcThrough(p.x, p.y, m.x, m.y, q.x, q.y)) return false;
        }
        p = q;
        t = t + step;
    }
    return true;
}

}  // namespace outwriter
