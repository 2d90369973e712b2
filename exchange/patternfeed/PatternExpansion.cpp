/*
 * Turns the shapes, arrays and ellipses of a pattern list into line and arc records added at the
 * end of the same list. ExpandPatterns walks the list by record number and reads the count afresh
 * on each step, so whatever an array appends (copies of shapes, groups, further arrays) is reached
 * and expanded later in the same walk. Shapes go through ExpandShape into a fixed buffer and from
 * there to the list; arrays go through ExpandArray, which has CopyPlacer append one copy of the
 * base per position. An array has to be reached before its base, because an expanded base is type
 * 17 and its copies would draw nothing.
 */
#include "exchange/patternfeed/PatternExpansion.h"

#include <cmath>
#include <vector>

namespace patternfeed {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.5707964f;
// Lines shorter than this and arcs of smaller radius are dropped; ExpandShape also uses it to
// decide that a flat touches its circle.
constexpr float kLengthTol = 1e-4f;

Pt U(float t) { return {std::cos(t), std::sin(t)}; }
Pt Add(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt Sub(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt Mul(Pt a, float k) { return {a.x * k, a.y * k}; }

// The shape's points turned about its reference point.
Pt Turned(Pt o, float lx, float ly, float angle) { return RotateAbout({o.x + lx, o.y + ly}, o, angle); }

// Line and Arc append without a bounds test: a shape may make at most four of each, the room in
// ShapeOutput. Type 20 uses all eight places.
void Line(ShapeOutput& out, Pt a, Pt b) { out.lines[out.lineCount++] = {a, b}; }
void Arc(ShapeOutput& out, Pt c, float r, float start, float sweep) { out.arcs[out.arcCount++] = {c, r, start, sweep}; }

// A full circle is delivered as two half turns, 0 to pi and pi to 2 pi.
void HalfArcs(ShapeOutput& out, Pt o, float r) {
    Arc(out, o, r, 0, kPi);
    Arc(out, o, r, kPi, kPi);
}

void CentredRectangle(ShapeOutput& out, Pt o, float l, float w, float angle) {
    const Pt c1 = Turned(o, -l / 2, -w / 2, angle), c2 = Turned(o, l / 2, -w / 2, angle);
    const Pt c3 = Turned(o, l / 2, w / 2, angle), c4 = Turned(o, -l / 2, w / 2, angle);
    Line(out, c1, c2);
    Line(out, c2, c3);
    Line(out, c3, c4);
    Line(out, c4, c1);
}

struct RotationCache {
    // Far from any ordinary angle, so the first call on a thread computes its sine and cosine.
    float angle = 1e10f;
    float sine = 0, cosine = 1;
};
// One per thread, so expansions on several threads never see each other's
// half-written angle.
thread_local RotationCache tRotation;

bool AppendLine(PatternList& list, const LineSeg& l) {
    const float dx = l.b.x - l.a.x, dy = l.b.y - l.a.y;
    if (std::sqrt(dx * dx + dy * dy) < kLengthTol) return false;
    // A type 4 record holds the start point and the vector to the end, not the end itself: (1, 1)
    // to (4, 5) is stored as 1, 1 with values 3, 4.
    list.AppendGenerated(4, l.a.x, l.a.y, dx, dy, 0);
    return true;
}

void AppendArc(PatternList& list, const ArcSeg& a, bool fromEllipse) {
    if (std::fabs(a.r) < kLengthTol) return;
    float sweep = a.sweep;
    // Three collinear points make ArcThrough return a sweep of exactly 2 pi; for ellipses this
    // keeps the stored sweep just short of a whole turn.
    if (fromEllipse && std::fabs(sweep - 6.2831855f) < 1e-5f) sweep -= 1e-5f;
    list.AppendGenerated(5, a.c.x, a.c.y, a.r, a.start, sweep);
}

// The angle sits in a different value for each group of types, matching what ExpandShape reads:
// v[1] for type 2, v[4] for type 8. At most one value changes, which lets PatternList store the
// copy as a difference from its source.
void TurnBy(SptPatternRecord& r, float angle) {
    switch (r.type) {
        case 3: case 6: case 14: case 15: case 16: case 20: case 21: case 25: r.values[2] += angle; break;
        case 2: case 5: case 9: r.values[1] += angle; break;
        case 8: r.values[4] += angle; break;
        default: break;
    }
}

// Places the copies of one array; its work stack and records are kept from
// one copy to the next (an array may have a million copies).
class CopyPlacer {
public:
    CopyPlacer(PatternList& list, std::size_t most) : list_(list), most_(most) {}
    bool Place(std::size_t n, Pt pos, float angle);

private:
    struct Work {
        std::size_t n;
        Pt pos;
        float angle;
        bool baseOfCopy;
        std::size_t arrayCopy;  // the array copy this base belongs to, 0 none
    };
    PatternList& list_;
    std::size_t most_;
    std::vector<Work> stack_;
    SptPatternRecord rec_, member_;
};

// Appends a copy of record n at pos (with its dependants: the base of an
// array, the members of a group), depth first in the order the records are
// met, without recursion so that deep nesting cannot exhaust the stack.
bool CopyPlacer::Place(std::size_t n, Pt pos, float angle) {
    PatternList& list = list_;
    const std::size_t most = most_;
    std::vector<Work>& stack = stack_;
    SptPatternRecord& rec = rec_;
    SptPatternRecord& member = member_;
    stack.clear();
    stack.push_back({n, pos, angle, false, 0});
    while (!stack.empty()) {
        // Taken by value, since the pop and the pushes below would leave a reference dangling.
        const Work w = stack.back();
        stack.pop_back();
        // Record number 0, used for a missing base, fails to read and so counts as not drawn.
        const bool known = list.Read(w.n, rec);
        const RecordKind kind = known ? KindOf(rec.type) : RecordKind::NotDrawn;
        if (kind == RecordKind::NotDrawn) {
            // An array copy whose base makes nothing repeats nothing (its link
            // would otherwise name whatever record comes next).
            if (w.arrayCopy && list.Read(w.arrayCopy, member)) {
                // With link 0 the copied array has no base when ExpandArray reaches it, so it only
                // becomes type 17.
                member.link = 0;
                list.Update(w.arrayCopy, member);
            }
            continue;
        }
        SptPatternRecord copy = rec;
        copy.x = w.pos.x;
        copy.y = w.pos.y;
        // The base of a copied array keeps bit 0x2, which other copies lose. Both masks keep
        // 0x1800, so a copied type 2 still knows which edge its radius is measured to.
        copy.flags &= w.baseOfCopy ? 0x1CC3u : 0x1CC1u;
        TurnBy(copy, w.angle);
        if (kind == RecordKind::Plain) {
            // Circles, lines and arcs are only delivered from here on: the
            // compact store holds everything of them that is still read.
            if (copy.type == 1 || copy.type == 4 || copy.type == 5)
                list.AppendGenerated(copy.type, copy.x, copy.y, copy.values[0], copy.values[1], copy.values[2]);
            else
                list.AppendCopyOf(w.n, copy);
        } else if (kind == RecordKind::Array) {
            // The copy itself becomes record Count() + 1 and its base the one after: with 10
            // records in the list, the copy is 11 and links to 12. This holds because the base is
            // pushed last and so is the next thing popped.
            copy.link = static_cast<std::int32_t>(list.Count() + 2);
            list.AppendCopyOf(w.n, copy);
            Pt at = w.pos;
            // Types 12 and 13 place copies on a circle, so the base goes where ExpandArray puts
            // copy 0: values[0] away from the centre at angle values[1].
            if (copy.type == 12 || copy.type == 13) at = Add(at, Mul(U(copy.values[1]), copy.values[0]));
            stack.push_back({static_cast<std::size_t>(rec.link < 0 ? 0 : rec.link), at, 0, true, list.Count()});
        } else {
            // As with arrays, the group copy takes Count() + 1 and the next record appended
            // follows it. The range to copy is then read from rec, which still has the original
            // first number.
            copy.values[0] = static_cast<float>(list.Count() + 2);
            list.AppendCopyOf(w.n, copy);
            const double f = std::trunc(static_cast<double>(rec.values[0]));
            const double c = std::trunc(static_cast<double>(rec.values[1]));
            // A NaN fails both tests, so such a group has no members to copy.
            if (f >= 1 && c >= 1) {
                const double lastD = std::fmin(f + c - 1, static_cast<double>(list.Count()));
                const std::size_t first = static_cast<std::size_t>(f);
                // Pushed from last to first so that they pop in list order: first 5 and count 3
                // push 7, 6, 5 and append 5, 6, 7. A range that ends before it starts gives m = 0
                // and no steps.
                for (std::size_t m = lastD >= f ? static_cast<std::size_t>(lastD) : 0; m >= first && m > 0; --m) {
                    if (!list.Read(m, member) || (member.flags & kBaseOnly)) continue;
                    stack.push_back({m, {member.x, member.y}, 0, false, 0});
                }
            }
        }
        if (list.Count() > most) return false;
    }
    return true;
}

// NaN, zero and negative counts make no copies and fractions are cut: 3.9 gives 3. Infinity stays
// infinite and then fails the limit on copies.
double CopyCount(double v) { return std::isnan(v) || v <= 0 ? 0 : std::trunc(v); }

bool ExpandArray(PatternList& list, std::size_t n, std::size_t most) {
    SptPatternRecord rec;
    list.Read(n, rec);
    float a[5] = {};
    // How many values each type uses; for type 13, the default, it is four. The rest of a stays 0.
    const int taken = rec.type == 10 ? 3 : rec.type == 11 ? 5 : rec.type == 12 ? 3 : 4;
    for (int i = 0; i < taken; ++i) a[i] = rec.values[i];
    const Pt o{rec.x, rec.y};
    const bool turns = std::fabs(rec.values[5]) > 1e-4f;

    SptPatternRecord base;
    const std::size_t baseAt = rec.link > 0 ? static_cast<std::size_t>(rec.link) : 0;
    // Link 0 fails in Read, and an array that names itself is treated as having no base.
    const bool hasBase = baseAt != n && list.Read(baseAt, base);
    if (hasBase) {
        // Cleared before any copy is made, so the copies taken from the base do not carry the
        // flag.
        base.flags &= ~kBaseOnly;
        list.Update(baseAt, base);
    }
    bool ok = true;
    CopyPlacer placer(list, most);
    if (hasBase) {
        switch (rec.type) {
            case 10: {
                // Type 10 rounds its count up where the other arrays cut it: 2.2 makes 3 copies.
                const double copies = std::isnan(a[2]) || a[2] <= 0 ? 0 : std::ceil(static_cast<double>(a[2]));
                if (copies > kMostCopiesPerArray) return false;
                for (int i = 0; ok && i < copies; ++i)
                    ok = placer.Place(baseAt, {o.x + i * a[0], o.y + i * a[1]}, 0);
                break;
            }
            case 11: {
                const double rows = CopyCount(a[2]), cols = CopyCount(a[3]);
                // Each count is bounded on its own too: a huge row count with
                // no columns makes no copy but would be walked row by row.
                if (rows > kMostCopiesPerArray || cols > kMostCopiesPerArray || rows * cols > kMostCopiesPerArray)
                    return false;
                if (rows == 0 || cols == 0) break;
                // Row j moves j * a[0] along angle a[4], column k moves k * a[1] at right angles
                // to it. With angle 0 and spacings 2 and 3, row 1, column 2 lies at (2, 6) from
                // the reference point.
                const Pt along = U(a[4]), across = U(a[4] + kHalfPi);
                for (int j = 0; ok && j < rows; ++j)
                    for (int k = 0; ok && k < cols; ++k)
                        ok = placer.Place(baseAt, Add(Add(o, Mul(along, j * a[0])), Mul(across, k * a[1])), 0);
                break;
            }
            case 12: {
                const double copies = CopyCount(a[2]);
                if (copies > kMostCopiesPerArray) return false;
                // Copies are spread over the whole circle, 6 of them 60 degrees apart. A count
                // below 1 gives an infinite step, but then copies is 0 and the step is not used.
                const float step = static_cast<float>(6.28318530718 / std::floor(static_cast<double>(a[2])));
                const float turn = turns ? static_cast<float>(6.283185307179586 / a[2]) : 0.0f;
                for (int i = 0; ok && i < copies; ++i)
                    ok = placer.Place(baseAt, Add(o, Mul(U(a[1] + i * step), a[0])), i * turn);
                break;
            }
            default: {
                // Here the step a[2] is given and the count is a[3]: from start angle 0 with step
                // 0.5, copy 3 sits at 1.5 radians and, if the array turns its copies, is turned by
                // 1.5.
                const double copies = CopyCount(a[3]);
                if (copies > kMostCopiesPerArray) return false;
                const float turn = turns ? a[2] : 0.0f;
                for (int i = 0; ok && i < copies; ++i)
                    ok = placer.Place(baseAt, Add(o, Mul(U(a[1] + i * a[2]), a[0])), i * turn);
                break;
            }
        }
    }
    if (!ok) return false;
    list.Read(n, rec);
    // Done even without a base: type 17 is no longer an array, so nothing repeats it again.
    rec.type = 17;
    rec.link = 0;
    rec.flags &= ~(kArrayNamesBase | kBaseOnly);
    list.Update(n, rec);
    return true;
}

}  // namespace

Pt RotateAbout(Pt p, Pt c, float angle) {
    RotationCache& rc = tRotation;
    // Compares with the angle the sine was computed for, so the error stays below 1e-4 and does
    // not build up over many small steps. The result can thus depend on the calls before it on the
    // thread. Written with a negation so that a NaN angle, now or in the cache, forces a new
    // computation.
    if (!(std::fabs(angle - rc.angle) < 1e-4f)) {
        rc.angle = angle;
        rc.sine = std::sin(angle);
        rc.cosine = std::cos(angle);
    }
    const float dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * rc.cosine - dy * rc.sine, c.y + dx * rc.sine + dy * rc.cosine};
}

// Finds the circumcentre relative to s. For (1, 0), (0, 1), (-1, 0): cross = 2, d = 4, ux = -1, uy
// = 0, so the centre is (0, 0), the radius 1, the start 0 and the sweep pi.
ArcSeg ArcThrough(Pt s, Pt m, Pt e) {
    ArcSeg arc{{0, 0}, -1, -kPi, 2 * kPi};
    const float bx = m.x - s.x, by = m.y - s.y, cx = e.x - s.x, cy = e.y - s.y;
    const float cross = bx * cy - by * cx;
    // The cross product is twice the triangle's area, so three points very close together count as
    // collinear too.
    if (std::fabs(cross) < 1e-8f) return arc;
    const float d = 2 * cross, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const float ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
    arc.c = {s.x + ux, s.y + uy};
    arc.r = std::sqrt(ux * ux + uy * uy);
    auto angleOf = [&](Pt p) {
        float t = std::atan2(p.y - arc.c.y, p.x - arc.c.x);
        if (t < 0) t += 2 * kPi;
        return t;
    };
    const float as = angleOf(s), am = angleOf(m), ae = angleOf(e);
    const bool firstUp = am - as >= 0, secondUp = ae - am >= 0;
    arc.start = as;
    // Angles lie in [0, 2 pi). If they rise twice or fall twice the arc does not pass angle 0;
    // otherwise it does and a whole turn is put right. Through 350, 10 and 30 degrees the plain
    // difference is -320, and adding 360 gives the sweep of 40.
    if (firstUp == secondUp) arc.sweep = ae - as;
    else arc.sweep = as < ae ? ae - as - 2 * kPi : ae - as + 2 * kPi;
    return arc;
}

void ExpandShape(const SptPatternRecord& r, ShapeOutput& out) {
    out.lineCount = out.arcCount = 0;
    const Pt o{r.x, r.y};
    const float* v = r.values;
    switch (r.type) {
        case 2: {
            float rho = v[0], a = v[1], s = v[2];
            const float w = v[3];
            // Moves a radius given to one edge onto the centre line, from which both side arcs are
            // drawn w / 2 away.
            if ((r.flags & 0x1800) == kInnerEdge) rho += w / 2;
            else if ((r.flags & 0x1800) == kOuterEdge) rho -= w / 2;
            if (r.flags & kShapeOption) {
                // Draws each end in by about the angle its round cap covers. With w = 2 and rho =
                // 10, delta is about 0.0997, so a sweep of 1 shrinks to about 0.80.
                const float delta = std::atan2(w / 2, rho);
                if (s > 0) {
                    a += delta;
                    s -= 2 * delta;
                } else {
                    a -= delta;
                    s += 2 * delta;
                }
            }
            // A negative sweep covers the same area from its other end: start 1, sweep -0.5
            // becomes start 0.5, sweep 0.5.
            if (s < 0) {
                a += s;
                s = -s;
            }
            const float e = a + s, t = w / 2;
            Arc(out, o, rho - t, a, s);
            Arc(out, o, rho + t, e, -s);
            Arc(out, Add(o, Mul(U(a), rho)), t, s == 0 ? a : a - kPi, kPi);
            Arc(out, Add(o, Mul(U(e), rho)), t, e, kPi);
            break;
        }
        case 3: {
            // The reference point is a corner. The sign of v[1] picks the side: 4 by -2 has its
            // centre at (2, -1) and still a width of 2.
            const Pt centre = Turned(o, v[0] / 2, v[1] / 2, v[2]);
            CentredRectangle(out, centre, v[0], std::fabs(v[1]), v[2]);
            break;
        }
        case 14: CentredRectangle(out, o, v[0], std::fabs(v[1]), v[2]); break;
        case 6: {
            float l = v[0];
            const float w = v[1], th = v[2];
            // Without the option the length runs between the centres of the round ends: length 10
            // and width 4 give 14 overall and centres 5 either side of o. With the option 10 is
            // the overall length and h is 3.
            if (!(r.flags & kShapeOption)) l += w;
            if (l < w) {
                HalfArcs(out, o, l);
                break;
            }
            const float h = l / 2 - w / 2, rr = w / 2;
            const Pt c1 = Add(o, Mul(U(th), h)), c2 = Sub(o, Mul(U(th), h));
            Line(out, Add(c2, Mul(U(th + 3 * kHalfPi), rr)), Add(c1, Mul(U(th - kHalfPi), rr)));
            Line(out, Add(c1, Mul(U(th + kHalfPi), rr)), Add(c2, Mul(U(th + kHalfPi), rr)));
            Arc(out, c1, rr, th - kHalfPi, kPi);
            Arc(out, c2, rr, th + kHalfPi, kPi);
            break;
        }
        case 8: {
            const float phi = v[4], c = std::cos(phi), s = std::sin(phi);
            // The corner of two lines, offset from o in turned axes. With phi = 0 and values 1, 2,
            // 3, 4 about the origin, k is (1, 2) and the lines run to (1, -2) and from (-2, 2).
            const Pt k{o.x + v[0] * c - v[1] * s, o.y + v[0] * s + v[1] * c};
            Line(out, k, {k.x + v[3] * s, k.y - v[3] * c});
            Line(out, Sub(k, Mul(U(phi), v[2])), k);
            break;
        }
        case 9: {
            // k is half the width of the opening at o for the full angle v[4]: a right angle with
            // h = 1 gives k = 1.
            const float h = v[0], beta = v[1], k = h * std::tan(v[4] / 2);
            const Pt apex = Add(o, Mul(U(beta), h));
            Line(out, apex, Add(o, Mul(U(beta + kHalfPi), k)));
            Line(out, Add(o, Mul(U(beta - kHalfPi), k)), apex);
            break;
        }
        case 15: {
            const float rr = v[0], d = v[1], m = v[2] + kHalfPi;
            if (std::fabs(d - rr) < kLengthTol) {
                HalfArcs(out, o, rr);
                break;
            }
            // The arc is centred on m and leaves out 2 * eta for the flat, which lies at distance
            // d on the opposite side. With radius 2 and d = 1, eta is 60 degrees and the arc
            // sweeps 240.
            const float eta = std::acos(d / rr), a = m + eta - kPi, e = m - eta + kPi;
            Line(out, Add(o, Mul(U(e), rr)), Add(o, Mul(U(a), rr)));
            Arc(out, o, rr, a, e - a);
            break;
        }
        case 16: {
            const float rr = v[0], d = v[1], th = v[2];
            // Flats on or outside the circle cut nothing off; leaving here also keeps d / rr below
            // 1 for asin.
            if (std::fabs(rr - d) < kLengthTol || rr < d) {
                HalfArcs(out, o, rr);
                break;
            }
            // Two flats at distance d on either side of the centre: radius 2 and d = 1 give eta =
            // 30 degrees and two arcs of 60.
            const float eta = std::asin(d / rr);
            Line(out, Add(o, Mul(U(th + eta + kPi), rr)), Add(o, Mul(U(th - eta), rr)));
            Line(out, Add(o, Mul(U(th + eta), rr)), Add(o, Mul(U(th - eta + kPi), rr)));
            Arc(out, o, rr, th - eta, 2 * eta);
            Arc(out, o, rr, th - eta + kPi, 2 * eta);
            break;
        }
        case 20: {
            float l = std::fabs(v[0]), w = std::fabs(v[1]);
            const float th = v[2], rho = v[3];
            // Without the option the sides are measured between corner centres: 6 by 4 with radius
            // 1 becomes 8 by 6.
            if (!(r.flags & kShapeOption)) {
                l += 2 * rho;
                w += 2 * rho;
            }
            const float hl = l / 2, hw = w / 2;
            auto p = [&](float x, float y) { return Turned(o, x, y, th); };
            Line(out, p(-hl + rho, -hw), p(hl - rho, -hw));
            Line(out, p(hl, -hw + rho), p(hl, hw - rho));
            Line(out, p(hl - rho, hw), p(-hl + rho, hw));
            Line(out, p(-hl, hw - rho), p(-hl, -hw + rho));
            Arc(out, p(hl - rho, -hw + rho), rho, th - kHalfPi, kHalfPi);
            Arc(out, p(hl - rho, hw - rho), rho, th, kHalfPi);
            Arc(out, p(-hl + rho, hw - rho), rho, th + kHalfPi, kHalfPi);
            Arc(out, p(-hl + rho, -hw + rho), rho, th + kPi, kHalfPi);
            break;
        }
        case 21: {
            const float b = v[0], h = v[1], th = v[2];
            const Pt p1 = Turned(o, -b / 2, 0, th), p2 = Turned(o, b / 2, 0, th), p3 = Turned(o, 0, h, th);
            Line(out, p1, p2);
            Line(out, p2, p3);
            Line(out, p3, p1);
            break;
        }
        default: break;
    }
}

int EllipseToArcs(const SptPatternRecord& r, ArcSeg* arcs) {
    float n = r.values[3];
    // Also turns away a NaN count. The cap below comes before the step is worked out, so 180 arcs
    // still close the ellipse. The caller's array needs room for kMostEllipseArcs.
    if (!(n > 0)) return 0;
    if (n > kMostEllipseArcs) n = kMostEllipseArcs;
    const Pt o{r.x, r.y};
    const float a = r.values[0] / 2, b = r.values[1] / 2, th = r.values[2];
    const float step = static_cast<float>(6.283185307179586 / n);
    auto p = [&](float t) { return Turned(o, a * std::cos(t), b * std::sin(t), th); };
    int count = 0;
    for (int k = 1; k - 1 < n && count < kMostEllipseArcs; ++k)
        arcs[count++] = ArcThrough(p((k - 1) * step), p((k - 0.5f) * step), p(k * step));
    return count;
}

bool ExpandPatterns(PatternList& list, std::size_t mostRecords) {
    SptPatternRecord rec;
    ShapeOutput out;
    std::vector<ArcSeg> ellipse(kMostEllipseArcs);
    for (std::size_t n = 1; n <= list.Count(); ++n) {
        const int type = list.TypeAt(n);
        switch (type) {
            case 2: case 3: case 6: case 8: case 9: case 14: case 15: case 16: case 20: case 21:
                list.Read(n, rec);
                ExpandShape(rec, out);
                rec.type = 17;
                list.Update(n, rec);
                for (int i = 0; i < out.lineCount; ++i) AppendLine(list, out.lines[i]);
                for (int i = 0; i < out.arcCount; ++i) AppendArc(list, out.arcs[i], false);
                break;
            case 10: case 11: case 12: case 13:
                if (!ExpandArray(list, n, mostRecords)) return false;
                break;
            case 25: {
                list.Read(n, rec);
                const int count = EllipseToArcs(rec, ellipse.data());
                for (int i = 0; i < count; ++i) AppendArc(list, ellipse[static_cast<std::size_t>(i)], true);
                break;
            }
            default: break;
        }
        // Tested after each record, as one shape or ellipse adds only a bounded number; CopyPlacer
        // tests the same limit while an array grows.
        if (list.Count() > mostRecords) return false;
    }
    return true;
}

}  // namespace patternfeed
