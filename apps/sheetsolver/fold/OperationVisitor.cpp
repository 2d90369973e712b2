#include "apps/sheetsolver/fold/OperationVisitor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "apps/sheetsolver/fold/DudevuProcessor.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/fold/detail/FoldCheck.h"
#include "apps/sheetsolver/fold/detail/JoinIndex.h"
#include "apps/sheetsolver/fold/detail/WorkFlanges.h"
#include "apps/sheetsolver/fold/FoldProcessor.h"
#include "apps/sheetsolver/fold/FoldWorkSet.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/fold/SplitLineVisitor.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/EscapeChecker.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Bend.h"
#include "lib/geometry/ToleranceSet.h"

OperationVisitor::OperationVisitor(PartModel* target, EscapeChecker* progress)
    : target_(target), progress_(progress) {}

OperationVisitor::~OperationVisitor() = default;

namespace {

constexpr int kFlangeType = 9, kBendType = 11;

double Tol() { return fold_detail::Tol(); }

Vector2d UnitOf(const Vector2d& v) {
    const double l = std::hypot(v.x(), v.y());
    return l > 0 ? Vector2d(v.x() / l, v.y() / l) : Vector2d(1, 0);
}

double Across(const Point2d& q, const Point2d& o, const Vector2d& u) {
    return (q.x() - o.x()) * u.x() + (q.y() - o.y()) * u.y();
}

struct Layers {
    int outline = -1, cut = -1;
};

Layers LayersOf(const fold_detail::Piece& p) {
    Layers l;
    for (const fold_detail::Sub& s : p.subs) {
        if (l.outline < 0 && !s.outline.empty()) l.outline = s.outline.front().geom.Layer();
        if (l.cut < 0 && !s.cutouts.empty() && !s.cutouts.front().empty()) l.cut = s.cutouts.front().front().geom.Layer();
    }
    return l;
}

// The span of the strip's outline along its near line.
bool AlongSpan(const fold_detail::Piece& strip, const Point2d& o, const Vector2d& d, double* lo, double* hi) {
    *lo = 1e300;
    *hi = -1e300;
    for (const fold_detail::Sub& s : strip.subs)
        for (const fold_detail::Edge& e : s.outline)
            for (const Point2d& q : {e.S(), e.E()}) {
                *lo = std::min(*lo, Across(q, o, d));
                *hi = std::max(*hi, Across(q, o, d));
            }
    return *hi - *lo > Tol();
}

void ReachAcross(const fold_detail::Edge& e, const Point2d& o, const Vector2d& n, double* lo, double* hi);

// A line across the strip between its new lines e1 and e2 (direction d,
// u from e1 towards e2) that meets the piece's outline at the strip's two
// sides only, within its span lo..hi along d: the middle where it is such a
// line, else the nearest such line to the middle, else the middle. The
// far line's cut tells the strip's sides by such a line; one through a
// notch the near cut left in the strip's near edge (a hole of the parent
// reaching into the strip) finds four sides.
Point2d ClearMiddle(const fold_detail::Piece& piece, const Point2d& e1, const Point2d& e2, const Vector2d& d,
                    const Vector2d& u, double lo, double hi) {
    const double tol = Tol();
    const double width = Across(e2, e1, u);
    const Point2d mid((e1.x() + e2.x()) / 2, (e1.y() + e2.y()) / 2);
    fold_detail::Piece outline = piece;
    for (fold_detail::Sub& sub : outline.subs) sub.cutouts.clear();
    auto sides = [&](double w) {
        int n = 0;
        for (const fold_detail::Crossing& c : fold_detail::Crossings(outline, fold_detail::CutLine{e1 + u * w, d})) {
            const double a = Across(c.point, e1, d);
            if (a > lo - tol && a < hi + tol) ++n;
        }
        return n;
    };
    if (width <= 4 * tol || sides(width / 2) == 2) return mid;
    const int steps = 64;
    double best = -1;
    for (int i = 1; i < steps; ++i) {
        const double w = width * i / steps;
        if (sides(w) == 2 && (best < 0 || std::fabs(w - width / 2) < std::fabs(best - width / 2))) best = w;
    }
    if (best < 0) {
        // The clear band can be thinner than the search's step: a notch
        // of the near edge ending a few hundredths short of the far line
        // (a hole's cap brought onto the old far line, the line moved off
        // it by the edit). The count of sides changes only where an edge
        // of the outline begins or ends across the strip: the middle of
        // each band between two such places is looked at.
        std::vector<double> at;
        for (const fold_detail::Sub& sub : outline.subs)
            for (const fold_detail::Edge& e : sub.outline) {
                double near = 1e300, far = -1e300;
                ReachAcross(e, e1, u, &near, &far);
                for (double w : {near, far})
                    if (w > 0 && w < width) at.push_back(w);
            }
        at.push_back(0);
        at.push_back(width);
        std::sort(at.begin(), at.end());
        for (std::size_t i = 0; i + 1 < at.size(); ++i) {
            if (at[i + 1] - at[i] <= 2 * tol) continue;
            const double w = (at[i] + at[i + 1]) / 2;
            if (sides(w) == 2 && (best < 0 || std::fabs(w - width / 2) < std::fabs(best - width / 2))) best = w;
        }
    }
    return best < 0 ? mid : e1 + u * best;
}

// The band of its parent a bend's zone takes, as drawn: over the strip's
// span along its near line from o in direction d, from the line a setback
// deep towards the far line (u). Its four corners.
std::vector<Point2d> ZoneBand(const Point2d& o, const Vector2d& d, const Vector2d& u, double lo, double hi,
                              double setback) {
    return {o + d * lo, o + d * hi, o + d * hi + u * setback, o + d * lo + u * setback};
}

// Whether two convex polygons overlap by more than the tolerance across
// every direction that could part them.
bool BandsOverlap(const std::vector<Point2d>& p, const std::vector<Point2d>& q) {
    const double tol = Tol();
    for (const std::vector<Point2d>* side : {&p, &q})
        for (std::size_t i = 0; i < side->size(); ++i) {
            const Vector2d e((*side)[(i + 1) % side->size()] - (*side)[i]);
            if (e.Length() <= tol) continue;
            const Vector2d n = UnitOf(e).Perpendicular();
            double plo = 1e300, phi = -1e300, qlo = 1e300, qhi = -1e300;
            for (const Point2d& r : p) {
                plo = std::min(plo, Across(r, (*side)[i], n));
                phi = std::max(phi, Across(r, (*side)[i], n));
            }
            for (const Point2d& r : q) {
                qlo = std::min(qlo, Across(r, (*side)[i], n));
                qhi = std::max(qhi, Across(r, (*side)[i], n));
            }
            if (std::min(phi, qhi) - std::max(plo, qlo) <= tol) return false;
        }
    return true;
}

// How far beside and beyond the near line the parent's material is looked
// for: well inside the narrowest relief slot a shop cuts.
double NotchDepth() { return 20 * Tol(); }

// Probes a quarter of a millimetre apart over a length, at least `least`
// of them and a bounded number: a part drawn with huge coordinates gives a
// length no int count holds (and probing it finely would not end).
int ProbeCount(double length, int least) {
    // Ten metres at that pitch: longer than any sheet.
    constexpr int kMostProbes = 40000;
    const double n = std::ceil(length / 0.25);
    if (!(n > least)) return least;
    return n < kMostProbes ? static_cast<int>(n) : kMostProbes;
}

// P notched round the plain band lo..hi beside `line` (NotchPiece), where
// what the notch takes off P is that band: a hole of P opened onto its edge
// there leads the outline out of the band and in again, and the notch then
// left P's part of the hole to a band that has none (CutBandOff takes such
// a band in pieces). False, out untouched, otherwise.
bool NotchTakesBand(const fold_detail::Piece& p, const fold_detail::CutLine& line, double lo, double hi,
                    const fold_detail::Piece& band, fold_detail::Piece* out) {
    fold_detail::Piece cut;
    if (!fold_detail::NotchPiece(p, line, lo, hi, 3, 0, &cut)) return false;
    const double taken = fold_detail::PieceArea(p) - fold_detail::PieceArea(cut);
    if (std::fabs(taken - fold_detail::PieceArea(band)) > Tol() * std::max(1.0, hi - lo)) return false;
    *out = std::move(cut);
    return true;
}

// How far a narrowing of a strip keeps from the strip's own near and far
// edges: its cuts run four tolerances past the band it takes out, and what
// they leave beside the edge has to be a piece wider than the tolerance.
double NarrowingEdgeClearance() { return 6 * Tol(); }

// Whether the strip holds the part of a hole of its parent opened onto its
// near edge (through o along d, u across it): a line just past that edge
// meets the strip's outline more than at its two sides. Such a part stays
// where the parent's hole is; what moves with the child may not take it.
bool HoldsNearHolePart(const fold_detail::Piece& strip, const Point2d& o, const Vector2d& d, const Vector2d& u) {
    for (double v : {2 * Tol(), NotchDepth()})
        if (fold_detail::Crossings(strip, fold_detail::CutLine{o + u * v, d}).size() > 2) return true;
    return false;
}

// What a strip's build returns where its parent's hole crosses the near
// line and was opened onto the parent's edge by another strip.
constexpr int kOpenedHoleAcrossNearLine = 10;
// What it returns where a hole across the near line and one across the far
// line meet in the strip in a way the strip cannot be parted along.
constexpr int kHolesMeetInStrip = 11;
// What it returns where a hole of the parent runs from the parent right
// across the strip into the child, parting the strip.
constexpr int kHoleAcrossWholeStrip = 12;
// What it returns where the cut along the near line lost the parent's
// material beside the strip's end (a hole of the parent across the line
// there).
constexpr int kRunOnLost = 13;
// What it returns where the parent is thinner than the bend's setback under
// the whole strip: its near line runs past the parent's far side, and the
// bend zone would take all of the parent's material there.
constexpr int kParentWithinZone = 14;
// What a strip's change returns where it has to move a hole with the child
// or keep it on the parent, and neither flange draws that hole.
constexpr int kHoleOwnerUnknown = 15;
// What a strip's build returns where the part of a hole of its parent
// across the near line that the strip holds could not be opened onto it:
// the strip's material would fill it.
constexpr int kHoleFilledByStrip = 16;
// What it returns where a hole at the strip's end crossing its far line
// would cut a corner of the strip or of the child off from the rest of it:
// such a corner, joined to the flange beyond by the bend line alone, is no
// piece the strip or the child can be laid flat with.
constexpr int kHoleCutsCornerOff = 17;

// The strip's bend line on its near line, for the parent's edge there to
// partner.
std::int32_t NearLineOf(const fold_detail::Piece& strip, const fold_detail::CutLine& near, double lo, double hi) {
    const double tol = Tol();
    for (const fold_detail::Sub& s : strip.subs)
        for (const fold_detail::Edge& e : s.outline)
            if (e.IsLine() && e.IsBendLine() && e.source && std::fabs(near.Side(e.S())) < tol &&
                std::fabs(near.Side(e.E())) < tol && near.Abscissa(e.S()) > lo - tol &&
                near.Abscissa(e.E()) < hi + tol && near.Abscissa(e.E()) > lo - tol && near.Abscissa(e.S()) < hi + tol)
                return e.source;
    return 0;
}

// How far the piece's outlines run on from `at` in the direction u (the
// parent's run-on over the strip, as generated): the nearest crossing
// ahead; 0 where there is none.
double RunOnFrom(const fold_detail::Piece& p, const Point2d& at, const Vector2d& u) {
    const fold_detail::CutLine ray{at, u};
    double best = 0;
    for (const fold_detail::Crossing& c : fold_detail::Crossings(p, ray)) {
        const double a = ray.Abscissa(c.point);
        if (a > Tol() && (best == 0 || a < best)) best = a;
    }
    return best;
}

// Whether a point lies within one of the piece's outlines, its cut-outs
// not looked at.
bool OutlineHolds(const fold_detail::Piece& p, const Point2d& at) {
    for (const fold_detail::Sub& s : p.subs)
        if (!s.outline.empty() && fold_detail::PointInLoop(s.outline, at)) return true;
    return false;
}

// How far P's material runs on beside an end of the strip (at a along the
// near line through o, the strip beyond it along u, the end's outside along
// out), looked at depth d beyond the line: the width of the run-on where
// P's side lies parallel to the end closer than the usual probes look (a
// strip ending a few thousandths short of P's corner). 0 where P holds
// nothing there, or runs on farther than the probes' depth.
double ThinRunOnBeside(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u, double a,
                       const Vector2d& out, double depth) {
    const Point2d q = o + d * a + u * depth;
    if (!OutlineHolds(p, q)) return 0;
    const double run = RunOnFrom(p, q, out);
    return run > Tol() && run < NotchDepth() ? run : 0;
}

// How far P's outline reaches past an end of the strip (at a along the near
// line through o, the strip beyond it along u; sign -1 at the low end, 1 at
// the high one) beyond the line, no farther than the probes' depth: the
// sliver a corner of P a hair narrower than a right angle leaves beside a
// strip ending a hair short of it, P's side running out through the band
// past the strip's end. 0 where it reaches no farther than the tolerance.
double SliverPastEnd(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u, double a,
                     double sign) {
    const double tol = Tol();
    double reach = 0;
    for (const fold_detail::Sub& sub : p.subs)
        for (const fold_detail::Edge& e : sub.outline) {
            const double past = sign * (Across(e.S(), o, d) - a);
            if (Across(e.S(), o, u) > tol && past > tol && past < NotchDepth()) reach = std::max(reach, past);
        }
    return reach;
}

// The notch cut out of P's outline in one step (notched) without the faces
// it leaves of P that lie wholly beside an end of the strip (lo..hi along
// the near line through o) no wider than a few tolerances: where P's side
// crosses the strip's end line inside the band (a strip ending a few
// thousandths short of a corner of P a hair narrower than a right angle),
// the one-step notch keeps the thin wedge between them as a face of its
// own, meeting the rest of P at a point; the cut along the band hands it
// to the strip with the band. False where the notch leaves no such face or
// what is left does not have as many faces as P.
bool WithoutSliversBesideEnds(const fold_detail::Piece& notched, const fold_detail::Piece& pieceP, const Point2d& o,
                              const Vector2d& d, double lo, double hi, fold_detail::Piece* out) {
    const double tol = Tol(), reach = 4 * tol;
    fold_detail::Piece kept = notched;
    kept.subs.clear();
    std::size_t dropped = 0;
    for (const fold_detail::Sub& sub : notched.subs) {
        bool low = !sub.outline.empty() && sub.cutouts.empty(), high = low;
        for (const fold_detail::Edge& e : sub.outline)
            for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.5)}) {
                const double a = Across(q, o, d);
                low = low && a > lo - reach && a < lo + tol;
                high = high && a > hi - tol && a < hi + reach;
            }
        if (low || high)
            ++dropped;
        else
            kept.subs.push_back(sub);
    }
    if (!dropped || kept.subs.size() != pieceP.subs.size()) return false;
    *out = std::move(kept);
    return true;
}

// Whether the piece's outlines hold a point just short of the line through
// o along d (u its normal, pointing away from the piece's body) anywhere
// between lo and hi, at steps short of a quarter millimetre: whether the
// piece reaches the near line somewhere under the strip.
bool ReachesLineWithin(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u,
                       double lo, double hi) {
    const int m = ProbeCount(hi - lo, 20);
    for (int i = 0; i <= m; ++i)
        if (OutlineHolds(p, o + d * (lo + (hi - lo) * i / m) - u * (2 * Tol()))) return true;
    return false;
}

// Whether the piece's outlines hold a point just beyond the line through
// o along d (u its normal, d the depth) anywhere strictly between lo and
// hi, at steps short of a quarter millimetre: a cut-out opened onto the
// outline by an earlier strip can leave P ending on the line over part of
// the span only, with its own material under the rest.
bool HoldsBeyondLineWithin(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u,
                           double lo, double hi, double depth) {
    const double e = 10 * Tol();
    if (hi - lo <= 2 * e) return false;
    const int m = ProbeCount(hi - lo, 20);
    for (int i = 0; i <= m; ++i) {
        const double a = lo + e + (hi - lo - 2 * e) * i / m;
        if (OutlineHolds(p, o + d * a + u * depth)) return true;
    }
    return false;
}

// Whether what the piece holds beyond the line through o along d (u its
// normal, the strip's side) strictly inside the span lo..hi is bounded
// there only by arcs of holes whose middle lies beyond the line, each
// running from the line inside the span out to a side of the span: the
// corner of the strip's band that a hole across the line and a side cuts
// off, kept with the parent (a pattern folded from its own flat). There
// the parent still ends on the line under the rest of the strip.
bool HoleCornersBeyondLine(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u,
                           double lo, double hi) {
    const double tol = Tol();
    auto onLine = [&](const Point2d& q) {
        const double a = Across(q, o, d);
        return std::fabs(Across(q, o, u)) < tol && a > lo + tol && a < hi - tol;
    };
    auto onSide = [&](const Point2d& q) {
        const double a = Across(q, o, d);
        return Across(q, o, u) > tol && (a < lo + tol || a > hi - tol);
    };
    bool found = false;
    for (const fold_detail::Sub& s : p.subs)
        for (const fold_detail::Edge& e : s.outline) {
            // An arc from the line inside the span to a point beyond it
            // bounds such a corner however little of it lies inside.
            bool inside = (onLine(e.S()) && Across(e.E(), o, u) > tol) || (onLine(e.E()) && Across(e.S(), o, u) > tol);
            for (int i = 0; i <= 16 && !inside; ++i) {
                const Point2d q = e.geom.PointAt(i / 16.0);
                const double a = Across(q, o, d);
                inside = Across(q, o, u) > tol && a > lo + tol && a < hi - tol;
            }
            if (!inside) continue;
            if (!Entity2d::IsArc(e.geom.Type()) || !e.geom.Center() || Across(*e.geom.Center(), o, u) <= tol)
                return false;
            if (!(onLine(e.S()) && onSide(e.E())) && !(onLine(e.E()) && onSide(e.S()))) return false;
            found = true;
        }
    return found;
}

// Whether the band u0 < across < u1, lo < along < hi (across the line
// through o along d, u its normal) lies inside the piece's outlines where
// an outline could leave it: along its two ends, a little inside, at steps
// short of a twentieth of its depth, so that a corner cut off the band or
// an edge running into it beside the strip is found. Between its ends the
// band may hold a hole's part opened onto the edge, which is the piece's
// own outline there and is no edge of the flange.
bool BandInOutline(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u, double lo,
                   double hi, double u0, double u1) {
    const double e = 10 * Tol();
    if (hi - lo <= 2 * e || u1 - u0 <= 2 * e) return true;
    const int m = ProbeCount(u1 - u0, 20);
    for (int j = 0; j <= m; ++j) {
        const double w = u0 + e + (u1 - u0 - 2 * e) * j / m;
        for (double a : {lo + e, hi - e})
            if (!OutlineHolds(p, o + d * a + u * w)) return false;
    }
    return true;
}

// Whether the segment a..b passes through the open box w0 < across < w1
// (from o along u), g0 < along < g1 (along d) over some length, or lies in
// it: the parts of the segment inside each slab, met.
bool SegmentEntersBox(const Point2d& a, const Point2d& b, const Point2d& o, const Vector2d& u, const Vector2d& d,
                      double w0, double w1, double g0, double g1) {
    double t0 = 0, t1 = 1;
    auto clip = [&](double s, double e, double lo, double hi) {
        const double ds = e - s;
        if (ds == 0) return s > lo && s < hi;
        double ta = (lo - s) / ds, tb = (hi - s) / ds;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        return t0 < t1;
    };
    return clip(Across(a, o, u), Across(b, o, u), w0, w1) && clip(Across(a, o, d), Across(b, o, d), g0, g1);
}

// Whether the arc from s about c turning by sweep (a full turn for CIRCLE)
// passes through the same open box as SegmentEntersBox over some length:
// the arc stays on one side of each of the box's four lines between its
// crossings of them, so the arc is cut at its ends and at every such
// crossing, and each piece is inside or outside the box as its middle is.
// A corner rounded off beside the box's end is met however little of it
// reaches in, where points at a fixed pitch along it step over it.
bool ArcEntersBox(const Point2d& s, const Point2d& c, double sweep, bool fullTurn, const Point2d& o,
                  const Vector2d& u, const Vector2d& d, double w0, double w1, double g0, double g1) {
    constexpr double kTwoPi = 6.28318530717958647692;
    const double r = std::hypot(s.x() - c.x(), s.y() - c.y());
    if (!(r > 0)) return false;
    const double span = fullTurn ? kTwoPi : std::fabs(sweep), turn = sweep >= 0 ? 1.0 : -1.0;
    const double from = std::atan2(s.y() - c.y(), s.x() - c.x());
    std::vector<double> cuts = {0.0, span};
    // Where the circle meets the line across n = v, as runs from s.
    auto crossings = [&](const Vector2d& n, double v) {
        const double x = (v - Across(c, o, n)) / r;
        if (!(std::fabs(x) <= 1)) return;
        const double at = std::atan2(n.y(), n.x()), off = std::acos(x);
        for (double phi : {at + off, at - off}) {
            double run = std::fmod(turn * (phi - from), kTwoPi);
            if (run < 0) run += kTwoPi;
            if (run < span) cuts.push_back(run);
        }
    };
    crossings(u, w0);
    crossings(u, w1);
    crossings(d, g0);
    crossings(d, g1);
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        if (!(cuts[i + 1] > cuts[i])) continue;
        const double phi = from + turn * (cuts[i] + cuts[i + 1]) / 2;
        const Point2d q(c.x() + r * std::cos(phi), c.y() + r * std::sin(phi));
        const double w = Across(q, o, u), g = Across(q, o, d);
        if (w > w0 && w < w1 && g > g0 && g < g1) return true;
    }
    return false;
}

// Whether the edge reaches into the box w0 < across < w1, a0 < along < a1
// (across the line through o along d, u its normal): a straight edge or an
// arc met exactly, any other edge by probes. A straight edge is looked for
// between lineA0 and lineA1 along instead.
bool EdgeEntersBox(const fold_detail::Edge& edge, const Point2d& o, const Vector2d& u, const Vector2d& d, double w0,
                   double w1, double a0, double a1, double lineA0, double lineA1) {
    if (edge.IsLine()) return SegmentEntersBox(edge.S(), edge.E(), o, u, d, w0, w1, lineA0, lineA1);
    if (Entity2d::IsArc(edge.geom.Type()) && edge.geom.Center())
        return ArcEntersBox(edge.S(), *edge.geom.Center(), edge.geom.Angle(), edge.geom.Type() == Entity2d::CIRCLE, o,
                            u, d, w0, w1, a0, a1);
    const int m = ProbeCount(edge.geom.Length(), 8);
    for (int j = 0; j <= m; ++j) {
        const Point2d q = edge.geom.PointAt(static_cast<double>(j) / m);
        const double w = Across(q, o, u), along = Across(q, o, d);
        if (w > w0 && w < w1 && along > a0 && along < a1) return true;
    }
    return false;
}

// Whether the piece's own outline runs into the band u0 < across < u1,
// lo < along < hi (across the line through o along d, u its normal) between
// the band's ends from beyond it: a notch of the flange's edge reaching
// into the band, which leaves the band short of material there. A run of
// the outline that leaves the line across u0 and comes back to it inside
// the span is a hole's part opened onto that edge, and is not looked at.
// A notch coming from beyond u1 whose end lies less than half the
// tolerance inside the band ends on that line; one reaching further in,
// however little, runs into the band: a cut along the line puts only
// corners within the tolerance onto it, and would leave a sliver of the
// notch on the band's side. With shallowSides false a side is looked for
// only from ten times the tolerance inside the span's ends, so that one
// coming in by a few thousandths is not met.
bool OutlineRunsIntoBand(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u,
                         double lo, double hi, double u0, double u1, bool shallowSides = true) {
    const double tol = Tol(), e = 10 * tol, sideIn = shallowSides ? tol : e;
    if (hi - lo <= 2 * e || u1 - u0 <= 2 * e) return false;
    auto onLine = [&](const Point2d& q) { return std::fabs(Across(q, o, u) - u0) < tol; };
    auto insideSpan = [&](const Point2d& q) {
        const double a = Across(q, o, d);
        return a > lo + tol && a < hi - tol;
    };
    for (const fold_detail::Sub& s : p.subs) {
        const fold_detail::Loop& loop = s.outline;
        const std::size_t n = loop.size();
        auto lineEdge = [&](std::size_t i) { return loop[i].IsBendLine() && onLine(loop[i].S()) && onLine(loop[i].E()); };
        std::size_t first = n;
        for (std::size_t i = 0; i < n; ++i)
            if (lineEdge(i)) {
                first = i;
                break;
            }
        // Runs of edges between the edges on the line, from the first such
        // edge round the loop (the whole loop where none lies on it).
        std::size_t i = first == n ? 0 : first + 1;
        for (std::size_t seen = first == n ? 0 : 1; seen < n;) {
            std::vector<std::size_t> run;
            while (seen < n && !lineEdge(i % n)) {
                run.push_back(i % n);
                ++i;
                ++seen;
            }
            if (!run.empty()) {
                const Point2d a = loop[run.front()].S(), b = loop[run.back()].E();
                const bool holePart = first != n && onLine(a) && onLine(b) && insideSpan(a) && insideSpan(b);
                if (!holePart)
                    for (std::size_t k : run) {
                        const fold_detail::Edge& edge = loop[k];
                        // A straight edge or an arc is met exactly: a
                        // child's side slanting into the band over less
                        // than the probes' pitch (a far line a few tenths
                        // into a long taper), or its corner rounded off
                        // reaching in a little beside the band's end, runs
                        // into it all the same. A side is looked for from
                        // the tolerance inside the span's ends: one coming
                        // in by a few thousandths where the far line
                        // crosses it (a long shallow taper just past its
                        // stub) narrows the child there all the same.
                        if (EdgeEntersBox(edge, o, u, d, u0 + e, u1 - tol / 2, lo + e, hi - e, lo + sideIn,
                                          hi - sideIn))
                            return true;
                    }
            }
            while (seen < n && lineEdge(i % n)) {
                ++i;
                ++seen;
            }
        }
    }
    return false;
}

// Whether a cutout of the piece reaches into the band u0 < across < u1,
// lo < along < hi (across the line through o along d, u its normal) by more
// than half the tolerance: a hole of a child the grown strip takes a part
// of, its circle crossing the new far line or lying inside the band.
bool CutOutEntersBand(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u,
                      double lo, double hi, double u0, double u1) {
    const double tol = Tol();
    for (const fold_detail::Sub& s : p.subs)
        for (const fold_detail::Loop& hole : s.cutouts)
            for (const fold_detail::Edge& edge : hole)
                if (EdgeEntersBox(edge, o, u, d, u0 + tol / 2, u1, lo, hi, lo, hi)) return true;
    return false;
}

// Whether the piece, meeting the strip along u0 over lo..hi (across the
// line through o along d, u its normal) and no wider than that just past
// u0, widens beside an end of the strip short of u1: a child whose sides
// slant out past a square run shorter than the band's depth. The band's
// part of it beside the strip is no material the strip takes, and joined
// to the strip it would stay on beside the bend.
bool WidensBesideStripInBand(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u,
                             double lo, double hi, double u0, double u1) {
    const double n = NotchDepth();
    if (u1 - u0 <= 2 * n) return false;
    auto beside = [&](double w) {
        return OutlineHolds(p, o + d * (lo - n) + u * w) || OutlineHolds(p, o + d * (hi + n) + u * w);
    };
    if (beside(u0 + n / 2)) return false;
    const int m = ProbeCount(u1 - u0, 8);
    for (int j = 1; j <= m; ++j)
        if (beside(u0 + n + (u1 - u0 - 2 * n) * j / m)) return true;
    return false;
}

// The span along d of the piece's bend lines lying on the line through o
// (u its normal): where a flange meets the strip on that line.
bool EdgeSpanOn(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u, double* lo,
                double* hi) {
    const double tol = Tol();
    *lo = 1e300;
    *hi = -1e300;
    for (const fold_detail::Sub& s : p.subs)
        for (const fold_detail::Edge& e : s.outline)
            if (e.IsBendLine() && e.IsLine() && std::fabs(Across(e.S(), o, u)) < tol &&
                std::fabs(Across(e.E(), o, u)) < tol)
                for (const Point2d& q : {e.S(), e.E()}) {
                    *lo = std::min(*lo, Across(q, o, d));
                    *hi = std::max(*hi, Across(q, o, d));
                }
    return *hi - *lo > tol;
}

// Whether the point lies on the piece's own side of its edge e's line, past
// the tolerance: a bend line's strip lies wholly on the line's other side,
// so such a point is no part of that strip, however near the line it lies.
bool OnOwnSideOf(const fold_detail::Piece& p, const fold_detail::Edge& e, const Point2d& q) {
    if (!e.IsLine()) return false;
    const Point2d a = e.S(), b = e.E();
    const Vector2d n = UnitOf(Vector2d(a.y() - b.y(), b.x() - a.x()));
    const Point2d mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    const bool plus = OutlineHolds(p, mid + n * NotchDepth()), minus = OutlineHolds(p, mid - n * NotchDepth());
    if (plus == minus) return false;
    const double side = Across(q, mid, n);
    return plus ? side > Tol() : side < -Tol();
}

// Where a strip wider than the edge it hangs on (along p0..p1 of the old
// near line through o) has been cut along its new near line at u1: past
// the edge there is no parent to give or take the band between the lines,
// so the strip's wings keep their free near edge, moved onto the new line,
// and the parent keeps no part of them. A wing's edge moved out from the
// strip stretches its side and drops the step down to the new bend line; a
// new line inside the strip leaves the parent a sliver of each wing, cut
// off it again, and the strip's bend line there becomes the wing's free
// edge. A line left where it was, or moved by less than the tolerance, is
// one the cut did not tell from the old line: it ran on along the wings'
// free edges and back (the parent's loop a slit of no width there, the
// strip's bend line across the wings), and is mended as a line inside the
// strip. False for any other shape there: the caller then makes the flat
// pattern again from the part.
bool ReshapeWings(ModelDb* flat, std::int32_t P, std::int32_t B, const Point2d& o, const Vector2d& d,
                  const Vector2d& u, double u1, double p0, double p1) {
    const double tol = Tol();
    // Written back with the partners of its bend lines naming the new
    // elements: the other record is read again after it.
    auto writeLinked = [&](std::int32_t id, fold_detail::Piece* piece) {
        if (!fold_detail::WritePiece(flat, id, piece, 0)) return false;
        for (const fold_detail::Sub& sub : piece->subs)
            for (const fold_detail::Edge& e : sub.outline) {
                if (!e.IsBendLine() || e.partner <= 0 || e.written <= 0) continue;
                ElementHandle other(flat, e.partner);
                if (other.Id() > 0) other.Buffer().SetPartner(e.pointMode == 3 ? 2 : 3, e.written);
            }
        return true;
    };
    auto along = [&](const Point2d& q) { return Across(q, o, d); };
    auto across = [&](const Point2d& q) { return Across(q, o, u); };
    auto inWing = [&](double a) { return a < p0 - tol || a > p1 + tol; };
    auto onU = [&](const fold_detail::Edge& e, double w) {
        return e.IsLine() && std::fabs(across(e.S()) - w) < tol && std::fabs(across(e.E()) - w) < tol;
    };
    auto acrossLine = [&](const fold_detail::Edge& e) {
        return e.IsLine() && std::fabs(along(e.S()) - along(e.E())) < tol;
    };
    // An edge given new ends is a new element, linked to nothing.
    auto setLine = [](fold_detail::Edge* e, const Point2d& a, const Point2d& b) {
        e->geom.SetLine(a, b);
        e->source = e->partner = 0;
        e->partnerMode = e->tag = 0;
    };
    auto dropShort = [&](fold_detail::Loop* loop) {
        loop->erase(std::remove_if(loop->begin(), loop->end(),
                                   [&](const fold_detail::Edge& e) {
                                       const Point2d a = e.S(), b = e.E();
                                       return e.IsLine() && std::hypot(a.x() - b.x(), a.y() - b.y()) < tol;
                                   }),
                    loop->end());
    };
    // The strip's bend line on the new line split where the parent's edge
    // ends: its wing parts free edges of the strip.
    auto splitAtEdgeEnds = [&](fold_detail::Loop* loop, double w, bool freeWings) {
        fold_detail::Loop out;
        for (const fold_detail::Edge& e : *loop) {
            if (!e.IsBendLine() || !onU(e, w)) {
                out.push_back(e);
                continue;
            }
            std::vector<Point2d> cuts;
            for (double a : {p0, p1}) {
                const double s0 = along(e.S()), s1 = along(e.E());
                if (a > std::min(s0, s1) + tol && a < std::max(s0, s1) - tol) cuts.push_back(o + d * a + u * w);
            }
            fold_detail::Loop parts;
            fold_detail::SplitEdgeAt(e, cuts, &parts);
            for (fold_detail::Edge& part : parts) {
                const double mid = (along(part.S()) + along(part.E())) / 2;
                if (inWing(mid)) {
                    if (!freeWings) continue;
                    part.pointMode = 1;
                    part.partner = 0;
                    part.partnerMode = 0;
                    part.source = 0;
                    part.tag = 0;
                }
                out.push_back(part);
            }
        }
        *loop = out;
    };
    if (u1 < -tol) {
        fold_detail::Piece strip;
        if (!fold_detail::ReadPiece(flat, B, &strip) || strip.subs.size() != 1) return false;
        fold_detail::Loop& so = strip.subs[0].outline;
        const std::size_t n = so.size();
        // The strip's free edges on the old line over a wing move onto the
        // new one; the parent is not touched.
        int moved = 0;
        for (std::size_t i = 0; i < n; ++i) {
            fold_detail::Edge& e = so[i];
            if (e.IsBendLine() || !onU(e, 0) || !inWing((along(e.S()) + along(e.E())) / 2)) continue;
            fold_detail::Edge& prev = so[(i + n - 1) % n];
            fold_detail::Edge& next = so[(i + 1) % n];
            if (!acrossLine(prev) || !acrossLine(next)) return false;
            const Point2d s0 = e.S() + u * u1, e0 = e.E() + u * u1;
            setLine(&prev, prev.S(), s0);
            setLine(&e, s0, e0);
            setLine(&next, e0, next.E());
            ++moved;
        }
        if (moved == 0) return false;
        dropShort(&so);
        // A thickness point the cut left where the new bend line meets a
        // wing's moved edge is no corner any more.
        so.erase(std::remove_if(so.begin(), so.end(),
                                [&](const fold_detail::Edge& e) {
                                    return e.geom.Type() == Entity2d::POINT && std::fabs(across(e.S()) - u1) < tol;
                                }),
                 so.end());
        fold_detail::MergeNeighbours(&so);
        return writeLinked(B, &strip);
    }
    {
        // The parent's slivers of the wings: its edges lying over a wing
        // between the two lines go; its bend line on the new line ends
        // where its edge did, its side there starts on the new line.
        fold_detail::Piece parent;
        if (!fold_detail::ReadPiece(flat, P, &parent) || parent.subs.empty()) return false;
        for (fold_detail::Sub& sub : parent.subs) {
            fold_detail::Loop& po = sub.outline;
            auto sliver = [&](const fold_detail::Edge& e) {
                for (const Point2d& q : {e.S(), e.E()}) {
                    const double w = across(q), a = along(q);
                    if (w < -tol || w > u1 + tol || (a > p0 + tol && a < p1 - tol)) return false;
                }
                const double mid = (along(e.S()) + along(e.E())) / 2;
                return !e.IsBendLine() && inWing(mid);
            };
            splitAtEdgeEnds(&po, u1, false);
            fold_detail::Loop kept;
            for (const fold_detail::Edge& e : po)
                if (!sliver(e)) kept.push_back(e);
            // The side that ran from the old line into the parent at an end
            // of its edge now starts or ends on the new line. With a line
            // moved by less than the tolerance the cut may have put that end
            // on the new line already: it stays there, where moved by u1
            // once more it would leave the loop open by u1.
            auto onOldLine = [&](const Point2d& q) {
                const double w = across(q);
                return std::fabs(w) < tol && std::fabs(w) <= std::fabs(w - u1);
            };
            for (fold_detail::Edge& e : kept) {
                if (!acrossLine(e)) continue;
                const double a = along(e.S());
                if (std::fabs(a - p0) > tol && std::fabs(a - p1) > tol) continue;
                if (onOldLine(e.S()) && across(e.E()) < -tol) setLine(&e, e.S() + u * u1, e.E());
                else if (onOldLine(e.E()) && across(e.S()) < -tol) setLine(&e, e.S(), e.E() + u * u1);
            }
            // Closed again, corner to corner.
            for (std::size_t i = 0; i < kept.size(); ++i) {
                const Point2d a = kept[i].E(), b = kept[(i + 1) % kept.size()].S();
                if (std::hypot(a.x() - b.x(), a.y() - b.y()) > tol) return false;
            }
            po = kept;
        }
        if (!writeLinked(P, &parent)) return false;
    }
    fold_detail::Piece strip;
    if (!fold_detail::ReadPiece(flat, B, &strip) || strip.subs.size() != 1) return false;
    splitAtEdgeEnds(&strip.subs[0].outline, u1, true);
    // A line moved by less than the tolerance was not cut across the
    // wings: their sides still end on the old line, short of the free
    // edge now on the new one, and are led onto it.
    for (fold_detail::Edge& e : strip.subs[0].outline) {
        if (!acrossLine(e) || !inWing(along(e.S()))) continue;
        const double ws = across(e.S()) - u1, we = across(e.E()) - u1;
        if (ws != 0 && std::fabs(ws) < tol) setLine(&e, e.S() - u * ws, e.E());
        else if (we != 0 && std::fabs(we) < tol) setLine(&e, e.S(), e.E() - u * we);
    }
    return writeLinked(B, &strip);
}

// The bend lines of the piece's outlines lying on the line.
int NearLinePieces(const fold_detail::Piece& p, const fold_detail::CutLine& line) {
    const double tol = Tol();
    int count = 0;
    for (const fold_detail::Sub& s : p.subs)
        for (const fold_detail::Edge& e : s.outline)
            if (e.IsBendLine() && std::fabs(Across(e.S(), line.origin, line.normal())) < tol &&
                std::fabs(Across(e.E(), line.origin, line.normal())) < tol)
                ++count;
    return count;
}

// Whether the piece holds material beyond the line (on its left).
bool RunsOnBeside(const fold_detail::Piece& p, const fold_detail::CutLine& line) {
    fold_detail::Piece forward, reverse;
    int tags = 0;
    if (fold_detail::SplitPiece(p, line, nullptr, 3, 2, &tags, &forward, &reverse) == 0) return false;
    return !reverse.Empty() && fold_detail::PieceArea(reverse) > Tol() * Tol();
}

// The faces of the piece's outlines.
int FacesOf(const fold_detail::Piece& p) {
    int faces = 0;
    for (const fold_detail::Sub& s : p.subs)
        if (!s.outline.empty() && std::fabs(fold_detail::LoopArea(s.outline)) > Tol() * Tol()) ++faces;
    return faces;
}

// The faces the piece leaves on the side of the line away from u (what
// stays when the line cuts the band on u's side off), or -1 when the line
// does not cut it. selected: the cut runs only between these points (paired
// along the line), as the split along the line will.
int FacesBehindLine(const fold_detail::Piece& p, const fold_detail::CutLine& line, const Vector2d& u,
                    const std::vector<Point2d>* selected = nullptr) {
    fold_detail::Piece forward, reverse;
    int tags = 0;
    if (fold_detail::SplitPiece(p, line, selected, 3, 2, &tags, &forward, &reverse) == 0) return -1;
    // The reverse piece lies on the line's left.
    return FacesOf(line.Side(line.origin + u) > 0 ? forward : reverse);
}

// Where the piece is probed just inside an end of a strip's span (at end
// along the probes' line, sign 1 at the low end, -1 at the high one): the
// probes' depth in, or half the way to where the piece's outline crosses
// the probes' line nearer the end than twice that. A corner of the piece a
// hair narrower than a right angle, the strip ending a few hundredths short
// of it, has its edge run into the span by less than the probes' depth:
// probed a full depth in, the corner read as the piece holding material
// under the strip's end.
double ProbeInsideEnd(const fold_detail::Piece& p, const fold_detail::CutLine& probes, double end, double sign) {
    const double tol = Tol();
    double in = NotchDepth();
    for (const fold_detail::Crossing& c : fold_detail::Crossings(p, probes)) {
        const double x = sign * (probes.Abscissa(c.point) - end);
        if (x > tol && x < 2 * in) in = x / 2;
    }
    return end + sign * in;
}

// Whether the piece's outline, beyond the line, leaves a corner of its own
// beside an end of the span lo..hi where it holds nothing just beyond the
// line inside the span (the corner's edge cuts across the band there, the
// corner narrower than a right angle), no deeper than the piece runs on
// beyond the line at the span's middle: the sliver of the corner beside
// the strip's end.
bool CornerBesideSpan(const fold_detail::Piece& p, const fold_detail::CutLine& line, double lo, double hi) {
    const double tol = Tol(), d = NotchDepth();
    const Vector2d n = line.normal();
    auto at = [&](double a, double b) { return line.origin + line.dir * a + n * b; };
    // The depths beyond the line where the line across it at a meets the
    // piece's loops, with the line itself first.
    auto depths = [&](double a) {
        std::vector<double> out{0.0};
        for (const fold_detail::Crossing& c : fold_detail::Crossings(p, fold_detail::CutLine{at(a, 0), n})) {
            const double b = line.Side(c.point);
            if (b > tol) out.push_back(b);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const double mid = (lo + hi) / 2;
    if (!OutlineHolds(p, at(mid, d))) return false;
    double depth = 0;
    for (double b : depths(mid))
        if (b > tol && !OutlineHolds(p, at(mid, b + d))) {
            depth = b;
            break;
        }
    if (depth <= 2 * d) return false;
    const fold_detail::CutLine probes{at(0, d), line.dir};
    for (const auto& [end, beside] :
         {std::pair{ProbeInsideEnd(p, probes, lo, 1), lo - d}, std::pair{ProbeInsideEnd(p, probes, hi, -1), hi + d}}) {
        if (OutlineHolds(p, at(end, d)) || OutlineHolds(p, at(beside, d))) continue;
        const std::vector<double> bs = depths(beside);
        for (std::size_t i = 0; i + 1 < bs.size() && bs[i] < depth - tol; ++i) {
            const double b = (bs[i] + std::min(bs[i + 1], depth)) / 2;
            if (b > d && OutlineHolds(p, at(beside, b))) return true;
        }
    }
    return false;
}

// Whether the piece's hole across the near line through o (along d, the
// strip beyond it along u) is opened onto it at the strip's end at a (sign
// -1 at the low end, 1 at the high one) and onto the side of its notch
// there: the point just inside the end, just behind the line, lies in the
// circle of an arc of the outline that ends on a straight side running
// along the end on the strip's side of the line. There the piece runs on
// beside the strip, and only the hole leaves nothing behind the line.
bool HoleOpenedAtStripEnd(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u,
                          double a, double sign, Point2d* centre = nullptr, double* radius = nullptr) {
    const double tol = Tol(), depth = NotchDepth();
    const Point2d probe = o + d * (a - sign * depth) - u * depth;
    auto dist = [](const Point2d& x, const Point2d& y) { return std::hypot(x.x() - y.x(), x.y() - y.y()); };
    for (const fold_detail::Sub& sub : p.subs) {
        const fold_detail::Loop& l = sub.outline;
        const std::size_t n = l.size();
        for (std::size_t i = 0; i < n; ++i) {
            const fold_detail::Edge& side = l[i];
            if (!side.IsLine() || std::fabs(Across(side.S(), o, d) - a) > tol ||
                std::fabs(Across(side.E(), o, d) - a) > tol || Across(side.S(), o, u) <= tol ||
                Across(side.E(), o, u) <= tol)
                continue;
            for (const fold_detail::Edge* arc : {&l[(i + n - 1) % n], &l[(i + 1) % n]}) {
                if (!Entity2d::IsArc(arc->geom.Type()) || !arc->geom.Center()) continue;
                const Point2d c = *arc->geom.Center();
                const double r = dist(arc->S(), c);
                const Point2d joint = arc == &l[(i + n - 1) % n] ? side.S() : side.E();
                if (std::fabs(dist(joint, c) - r) < tol && dist(probe, c) < r - tol) {
                    if (centre) *centre = c;
                    if (radius) *radius = r;
                    return true;
                }
            }
        }
    }
    return false;
}

// Whether a sub-figure of the piece lies wholly beyond the line through o
// along d (on the side u points to) and beside the span lo..hi along d, off
// either end: the sliver of a corner the piece kept beside a strip's end
// (a pattern folded from its own flat).
bool CornerKeptBeside(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u, double lo,
                      double hi) {
    const double tol = Tol();
    for (const fold_detail::Sub& s : p.subs) {
        if (s.outline.empty()) continue;
        bool beyond = true, below = true, above = true;
        for (const fold_detail::Edge& e : s.outline)
            for (const Point2d& q : {e.S(), e.E()}) {
                beyond = beyond && Across(q, o, u) > -tol;
                below = below && Across(q, o, d) < lo + tol;
                above = above && Across(q, o, d) > hi - tol;
            }
        if (beyond && (below || above)) return true;
    }
    return false;
}

// P's edge on the near line where the strip meets it partnered with the
// strip's near bend line, when neither has a partner yet.
void MateNearLine(ModelDb* flat, const fold_detail::Piece& p, const fold_detail::Piece& strip,
                  const fold_detail::CutLine& near, double lo, double hi) {
    const std::int32_t b = NearLineOf(strip, near, lo, hi);
    if (!b) return;
    const double tol = Tol();
    std::int32_t own = 0;
    for (const fold_detail::Sub& s : p.subs)
        for (const fold_detail::Edge& e : s.outline) {
            if (!e.IsLine() || !e.source || std::fabs(near.Side(e.S())) > tol || std::fabs(near.Side(e.E())) > tol)
                continue;
            const double a0 = std::min(near.Abscissa(e.S()), near.Abscissa(e.E()));
            const double a1 = std::max(near.Abscissa(e.S()), near.Abscissa(e.E()));
            if (std::fabs(a0 - lo) < tol && std::fabs(a1 - hi) < tol) {
                if (e.partner) return;
                own = e.source;
            }
        }
    if (!own) return;
    {
        ElementHandle h(flat, b);
        int mode = 0;
        if (h.Id() <= 0 || h.Buffer().Partner(&mode) != 0) return;
        h.Buffer().SetPartner(2, own);
    }
    ElementHandle h(flat, own);
    if (h.Id() > 0) h.Buffer().SetPartner(3, b);
}

// For each of n crossings of a line with the piece P (the element of the
// i-th given by element(i)), the loop it lies on: 0 for an outline, 1 on
// for the cut-outs, one number each; empty when an element is on no loop
// of P.
template <class ElementOf>
std::vector<int> CrossedLoops(ModelDb* flat, std::int32_t P, std::size_t n, ElementOf element) {
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, P, &piece)) return {};
    std::vector<int> loops(n, -1);
    auto mark = [&](const fold_detail::Loop& loop, int number) {
        for (const fold_detail::Edge& e : loop)
            for (std::size_t i = 0; i < n; ++i)
                if (e.source && e.source == element(i)) loops[i] = number;
    };
    int number = 0;
    for (const fold_detail::Sub& sub : piece.subs) {
        mark(sub.outline, 0);
        for (const fold_detail::Loop& c : sub.cutouts) mark(c, ++number);
    }
    for (int l : loops)
        if (l < 0) return {};
    return loops;
}

// The crossings of the near line with P that bound the material where the
// strip meets P, left in the work set's lists for a cut of those spans
// only; false (lists left to the cut to collect) when every span is kept
// or the crossings do not pair up.
bool KeepCrossingsIn(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, const Entity2d& line, const Point2d& o,
                     const Vector2d& d, double lo, double hi) {
    ws->IndexList()->Clear();
    ws->PointList()->Clear();
    ws->SuccessorList()->Clear();
    {
        SplitLineVisitor all(flat, ws, nullptr, nullptr, 0, 0, nullptr, nullptr,
                             SplitLineVisitor::Mode::CollectCrossings);
        ModelWalker walker(flat, nullptr);
        walker.IntersectFlangeLine2d(&all, P, &line, 0);
    }
    struct Hit {
        double a;
        std::int32_t element;
        Point2d at;
    };
    std::vector<Hit> hits;
    const int n = ws->IndexList()->Count();
    for (int i = 1; i <= n; ++i) {
        Hit h{0, 0, Point2d(0, 0)};
        ws->IndexList()->Read(&h.element, i);
        ws->PointList()->Read(&h.at, i);
        h.a = Across(h.at, o, d);
        hits.push_back(h);
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.a < y.a; });
    const double tol = Tol();
    for (std::size_t i = 1; i < hits.size(); ++i)
        if (hits[i].a - hits[i - 1].a < tol) return false;
    if (hits.size() < 2 || hits.size() % 2 != 0) return false;
    std::vector<Hit> kept;
    const std::vector<int> loops = CrossedLoops(flat, P, hits.size(), [&](std::size_t i) { return hits[i].element; });
    if (!loops.empty()) {
        // A span of material that ends in a cut-out goes on across it: the
        // cut must run from the outline to the outline, every cut-out it
        // meets crossed at both its sides, or the cut-out's loop is left
        // open where the span ended in it.
        for (std::size_t i = 0; i + 1 < hits.size();) {
            if (loops[i] != 0) return false;
            std::size_t j = i;
            bool meets = false;
            for (;; j += 2) {
                if (j + 1 >= hits.size()) return false;
                meets = meets || (hits[j + 1].a > lo + tol && hits[j].a < hi - tol);
                if (loops[j + 1] == 0) break;
            }
            if (meets)
                for (std::size_t k = i; k <= j + 1; ++k) kept.push_back(hits[k]);
            i = j + 2;
        }
    } else {
        for (std::size_t i = 0; i + 1 < hits.size(); i += 2)
            if (hits[i + 1].a > lo + tol && hits[i].a < hi - tol) {
                kept.push_back(hits[i]);
                kept.push_back(hits[i + 1]);
            }
    }
    if (kept.size() == hits.size() || kept.empty()) return false;
    ws->IndexList()->Clear();
    ws->PointList()->Clear();
    for (Hit& h : kept) {
        ws->IndexList()->Append(&h.element);
        ws->PointList()->Append(&h.at);
    }
    return true;
}

// The strip's bend lines on the line cut where the other piece's bend
// lines on it end: the spans facing a line of the other piece stay bend
// lines (mated afterwards, one to one), those facing none (where the strip
// runs on past the other piece's edge) become plain edges of the strip.
// False, nothing written, when no line of the strip had to be cut.
bool CutLineToFace(ModelDb* flat, std::int32_t B, std::int32_t other, const Entity2d& line) {
    fold_detail::CutLine on;
    fold_detail::Piece strip, facing;
    if (!fold_detail::MakeCutLine(line, &on) || !fold_detail::ReadPiece(flat, B, &strip) ||
        !fold_detail::ReadPiece(flat, other, &facing))
        return false;
    const double tol = Tol();
    auto onLine = [&](const fold_detail::Edge& e) {
        return e.IsLine() && e.IsBendLine() && std::fabs(on.Side(e.S())) < tol && std::fabs(on.Side(e.E())) < tol;
    };
    std::vector<Point2d> ends;
    std::vector<std::pair<double, double>> spans;
    for (const fold_detail::Sub& sub : facing.subs)
        for (const fold_detail::Edge& e : sub.outline)
            if (onLine(e)) {
                ends.push_back(e.S());
                ends.push_back(e.E());
                const double a = on.Abscissa(e.S()), b = on.Abscissa(e.E());
                spans.push_back({std::min(a, b), std::max(a, b)});
            }
    if (spans.empty()) return false;
    bool changed = false;
    for (fold_detail::Sub& sub : strip.subs) {
        fold_detail::Loop out;
        for (const fold_detail::Edge& e : sub.outline) {
            fold_detail::Loop parts;
            if (onLine(e)) fold_detail::SplitEdgeAt(e, ends, &parts);
            if (parts.size() < 2) {
                out.push_back(e);
                continue;
            }
            changed = true;
            for (fold_detail::Edge part : parts) {
                const double m = on.Abscissa(part.geom.PointAt(0.5));
                bool faced = false;
                for (const auto& span : spans) faced = faced || (m > span.first + tol && m < span.second - tol);
                part.source = part.partner = part.written = 0;
                part.partnerMode = 0;
                if (!faced) {
                    part.pointMode = 1;
                    part.group = 0;
                }
                out.push_back(part);
            }
        }
        sub.outline = out;
    }
    return changed && fold_detail::WritePiece(flat, B, &strip, 0);
}

// The strip's corners on the line that lie within the tolerance of an end
// of the facing piece's line on it, off it (the piece's side slanting in
// by less than the tolerance at the line, beside one slanting in by more,
// so no cut parted the strip's line there): put on that end, the strip's
// side following the piece's side from where the two meet, as a strip cut
// along the line would. No piece shorter than an element is left between
// the two lines' ends.
bool StripCornersOntoFaceEnds(ModelDb* flat, std::int32_t B, std::int32_t other, const Entity2d& line) {
    fold_detail::CutLine on;
    fold_detail::Piece strip, facing;
    if (!fold_detail::MakeCutLine(line, &on) || !fold_detail::ReadPiece(flat, B, &strip) ||
        !fold_detail::ReadPiece(flat, other, &facing))
        return false;
    const double tol = Tol();
    auto onLine = [&](const fold_detail::Edge& e) {
        return e.IsLine() && std::fabs(on.Side(e.S())) < tol && std::fabs(on.Side(e.E())) < tol;
    };
    // Each end of the facing piece's lines with the far end of its side there.
    std::vector<std::pair<Point2d, Point2d>> faceEnds;
    for (const fold_detail::Sub& sub : facing.subs) {
        const std::size_t n = sub.outline.size();
        for (std::size_t i = 0; i < n && n > 2; ++i) {
            const fold_detail::Edge& e = sub.outline[i];
            if (!e.IsBendLine() || !onLine(e)) continue;
            const fold_detail::Edge& next = sub.outline[(i + 1) % n];
            const fold_detail::Edge& prev = sub.outline[(i + n - 1) % n];
            if (next.IsLine() && !onLine(next)) faceEnds.push_back({e.E(), next.E()});
            if (prev.IsLine() && !onLine(prev)) faceEnds.push_back({e.S(), prev.S()});
        }
    }
    auto faceEndNear = [&](const Point2d& c, std::pair<Point2d, Point2d>* at) {
        for (const auto& f : faceEnds) {
            const double d = std::hypot(c.x() - f.first.x(), c.y() - f.first.y());
            if (d > 1e-9 && d < tol) {
                *at = f;
                return true;
            }
        }
        return false;
    };
    // Where the facing piece's side from a towards r, carried on, crosses
    // the strip's side q..c, inside it by more than the tolerance.
    auto meet = [&](const Point2d& a, const Point2d& r, const Point2d& q, const Point2d& c, Point2d* p) {
        const double dx = r.x() - a.x(), dy = r.y() - a.y(), ex = c.x() - q.x(), ey = c.y() - q.y();
        const double den = dx * ey - dy * ex;
        if (std::fabs(den) < 1e-15) return false;
        const double t = ((q.x() - a.x()) * ey - (q.y() - a.y()) * ex) / den;
        *p = Point2d(a.x() + dx * t, a.y() + dy * t);
        const double along = ((p->x() - q.x()) * ex + (p->y() - q.y()) * ey) / (ex * ex + ey * ey);
        const double len = std::hypot(ex, ey);
        return along * len > tol && (1 - along) * len > tol;
    };
    bool changed = false;
    for (fold_detail::Sub& sub : strip.subs) {
        fold_detail::Loop out;
        const fold_detail::Loop& loop = sub.outline;
        const std::size_t n = loop.size();
        if (n < 3) continue;
        fold_detail::Loop edited = loop;
        std::vector<fold_detail::Loop> sides(n);  // what replaces each side
        for (std::size_t i = 0; i < n; ++i) {
            if (!onLine(loop[i])) continue;
            const std::size_t in = (i + 1) % n, ip = (i + n - 1) % n;
            std::pair<Point2d, Point2d> f;
            if (loop[in].IsLine() && !onLine(loop[in]) && sides[in].empty() && faceEndNear(loop[i].E(), &f)) {
                const Point2d c = loop[i].E(), q = loop[in].E();
                edited[i].geom.SetLine(edited[i].S(), f.first);
                fold_detail::Edge a = loop[in], b = loop[in];
                a.source = b.source = a.written = b.written = 0;
                Point2d p;
                if (meet(f.first, f.second, q, c, &p)) {
                    a.geom.SetLine(f.first, p);
                    b.geom.SetLine(p, q);
                    sides[in] = {a, b};
                } else {
                    a.geom.SetLine(f.first, q);
                    sides[in] = {a};
                }
                changed = true;
            }
            if (loop[ip].IsLine() && !onLine(loop[ip]) && sides[ip].empty() && faceEndNear(loop[i].S(), &f)) {
                const Point2d c = loop[i].S(), q = loop[ip].S();
                edited[i].geom.SetLine(f.first, edited[i].E());
                fold_detail::Edge a = loop[ip], b = loop[ip];
                a.source = b.source = a.written = b.written = 0;
                Point2d p;
                if (meet(f.first, f.second, q, c, &p)) {
                    a.geom.SetLine(q, p);
                    b.geom.SetLine(p, f.first);
                    sides[ip] = {a, b};
                } else {
                    a.geom.SetLine(q, f.first);
                    sides[ip] = {a};
                }
                changed = true;
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (sides[i].empty())
                out.push_back(edited[i]);
            else
                out.insert(out.end(), sides[i].begin(), sides[i].end());
        }
        sub.outline = out;
    }
    return changed && fold_detail::WritePiece(flat, B, &strip, 0);
}

// The strip's bend lines on the line parted where its own outline comes
// back to touch the line at a point inside one of them (an opening of two
// holes meeting across the strip, its circle's cap on the line): the
// material either side meets at that point only, and each part meets the
// flange beyond along a line of its own, as the strip's first build lays
// it. A cut-out touching the line leaves it whole. Whether the strip's line
// is parted at such a touch: parted here, or already (the cuts that made
// the strip part its line where the opening's circle starts on it), the
// flange beyond to be cut to face it either way. False, nothing written,
// where it is not.
bool PartLineAtOutlineTouch(ModelDb* flat, std::int32_t B, const Entity2d& line) {
    fold_detail::CutLine on;
    fold_detail::Piece strip;
    if (!fold_detail::MakeCutLine(line, &on) || !fold_detail::ReadPiece(flat, B, &strip)) return false;
    const double tol = Tol();
    auto onLine = [&](const fold_detail::Edge& e) {
        return e.IsLine() && e.IsBendLine() && std::fabs(on.Side(e.S())) < tol && std::fabs(on.Side(e.E())) < tol;
    };
    auto near = [&](const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tol; };
    bool changed = false, parted = false;
    for (fold_detail::Sub& sub : strip.subs) {
        // Where an element off the line meets it: a joint on it, or the
        // point where an arc of a circle tangent to it touches it. Tangent
        // as the crossings of loops tell it, to rounding: a cap short of the
        // line by a hair leaves the strip whole along it, as it loads.
        std::vector<Point2d> touches;
        for (const fold_detail::Edge& e : sub.outline) {
            if (onLine(e)) continue;
            for (const Point2d& q : {e.S(), e.E()})
                if (std::fabs(on.Side(q)) < tol) touches.push_back(q);
            if (!Entity2d::IsArc(e.geom.Type()) || !e.geom.Center()) continue;
            const Point2d ctr = *e.geom.Center();
            const double r = std::hypot(e.S().x() - ctr.x(), e.S().y() - ctr.y());
            const Point2d foot = on.origin + on.dir * on.Abscissa(ctr);
            if (std::fabs(std::fabs(on.Side(ctr)) - r) <= 1e-9 * (1 + r) && e.geom.Distance(foot) < tol &&
                !near(foot, e.S()) && !near(foot, e.E()))
                touches.push_back(foot);
        }
        if (touches.empty()) continue;
        // A touch where one piece of the line ends and the next begins.
        for (const Point2d& q : touches) {
            bool ends = false, begins = false;
            for (const fold_detail::Edge& e : sub.outline)
                if (onLine(e)) {
                    ends = ends || near(q, e.E());
                    begins = begins || near(q, e.S());
                }
            parted = parted || (ends && begins);
        }
        fold_detail::Loop out;
        for (const fold_detail::Edge& e : sub.outline) {
            std::vector<Point2d> inside;
            if (onLine(e))
                for (const Point2d& q : touches)
                    if (!near(q, e.S()) && !near(q, e.E()) && e.geom.Distance(q) < tol) inside.push_back(q);
            fold_detail::Loop parts;
            if (!inside.empty()) fold_detail::SplitEdgeAt(e, inside, &parts);
            if (parts.size() < 2) {
                out.push_back(e);
                continue;
            }
            changed = true;
            for (fold_detail::Edge part : parts) {
                part.source = part.partner = part.written = 0;
                part.partnerMode = 0;
                out.push_back(part);
            }
        }
        sub.outline = std::move(out);
    }
    return changed ? fold_detail::WritePiece(flat, B, &strip, 0) : parted;
}

// Whether the child holds nothing on the strip's side of the line and
// meets it in pieces, round a cut-out opened onto it.
bool EndsOnLineInPieces(ModelDb* flat, std::int32_t K, std::int32_t B, const Entity2d& line) {
    fold_detail::CutLine far;
    fold_detail::Piece strip, child;
    if (!fold_detail::MakeCutLine(line, &far) || !fold_detail::ReadPiece(flat, B, &strip) ||
        !fold_detail::ReadPiece(flat, K, &child))
        return false;
    const double tol = Tol();
    double stripSide = 0;
    for (const fold_detail::Sub& s : strip.subs)
        for (const fold_detail::Edge& e : s.outline)
            for (const Point2d& q : {e.S(), e.E()})
                if (std::fabs(far.Side(q)) > std::fabs(stripSide)) stripSide = far.Side(q);
    if (std::fabs(stripSide) < tol) return false;
    for (const fold_detail::Sub& s : child.subs)
        for (const fold_detail::Edge& e : s.outline)
            for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.5)})
                if (far.Side(q) * stripSide > tol * std::fabs(stripSide)) return false;
    int pieces = 0;
    for (const fold_detail::Sub& s : child.subs)
        for (const fold_detail::Edge& e : s.outline)
            if (e.IsLine() && e.IsBendLine() && std::fabs(far.Side(e.S())) < tol && std::fabs(far.Side(e.E())) < tol)
                ++pieces;
    return pieces > 1;
}

// Where across a strip (0 at its near edge, width its far one) its length
// can be changed by `change` along a line crossing its sides only: the
// middle where that is clear, else the clear line nearest to it; a
// narrowing takes |change| / 2 to either side of the line, and all of that
// band has to be clear strip as well, kept clear of the strip's other
// edges by `margin` and of its near and far edges by the narrowing's
// clearance. -1 where no such line is found.
double ClearResizeLine(const fold_detail::Piece& strip, const Point2d& O, const Vector2d& D, const Vector2d& U,
                       double width, double change, double margin) {
    const double tol = Tol();
    auto clear = [&](double u) { return fold_detail::Crossings(strip, fold_detail::CutLine{O + U * u, D}).size() == 2; };
    auto bandClear = [&](double u) {
        const double inner = change < 0 ? -change / 2 : 0.0, half = inner + margin;
        const double edge = change < 0 ? NarrowingEdgeClearance() : tol;
        if (u - inner <= edge || u + inner >= width - edge) return false;
        for (int i = 0; i <= 16; ++i) {
            const double v = u - half + 2 * half * i / 16;
            if (v > tol && v < width - tol && !clear(v)) return false;
        }
        return true;
    };
    if (bandClear(width / 2)) return width / 2;
    const int steps = 64;
    double best = -1;
    for (int i = 1; i < steps; ++i) {
        const double u = width * i / steps;
        if (bandClear(u) && (best < 0 || std::fabs(u - width / 2) < std::fabs(best - width / 2))) best = u;
    }
    return best;
}

// How far an edge reaches to either side of the line through o with unit
// normal n: its ends, and for an arc the points of its circle farthest
// along and against n where the arc runs through them (a hole crossing the
// line by a shallow cap has no other point beyond it).
void ReachAcross(const fold_detail::Edge& e, const Point2d& o, const Vector2d& n, double* lo, double* hi) {
    for (const Point2d& q : {e.S(), e.E()}) {
        const double a = Across(q, o, n);
        *lo = std::min(*lo, a);
        *hi = std::max(*hi, a);
    }
    if (!Entity2d::IsArc(e.geom.Type()) || !e.geom.Center()) return;
    const Point2d c = *e.geom.Center();
    const Point2d s = e.S();
    const double r = std::hypot(s.x() - c.x(), s.y() - c.y()), sweep = e.geom.Angle();
    constexpr double kTwoPi = 6.28318530717958647692;
    const double from = std::atan2(s.y() - c.y(), s.x() - c.x());
    for (double side : {1.0, -1.0}) {
        const double at = std::atan2(side * n.y(), side * n.x());
        double run = sweep >= 0 ? at - from : from - at;
        run = std::fmod(std::fmod(run, kTwoPi) + kTwoPi, kTwoPi);
        if (std::fabs(sweep) >= kTwoPi - 1e-12 || run <= std::fabs(sweep)) {
            const double a = Across(c, o, n) + side * r;
            *lo = std::min(*lo, a);
            *hi = std::max(*hi, a);
        }
    }
}

// The sub-figures of P lying wholly beside the strip's span lo..hi along
// its near line (through o along d), taken out of P: a corner of P that a
// hole across the near lines of two other strips parted from the rest,
// joined to them by their strips alone. The strip's cuts run along the whole
// line where its spans cannot be told apart, and such a corner lying past
// the line sent the band's way was lost with it; it is none of this strip's
// material and goes back unchanged after. P keeps at least the sub-figures
// the strip meets.
std::vector<fold_detail::Sub> TakeSubsBesideSpan(fold_detail::Piece* p, const Point2d& o, const Vector2d& d,
                                                 double lo, double hi) {
    std::vector<fold_detail::Sub> aside;
    if (p->subs.size() < 2) return aside;
    const double clear = 4 * NotchDepth();
    std::vector<fold_detail::Sub> kept;
    for (fold_detail::Sub& sub : p->subs) {
        double a = 1e300, b = -1e300;
        for (const fold_detail::Edge& e : sub.outline) ReachAcross(e, o, d, &a, &b);
        if (!sub.outline.empty() && (b < lo - clear || a > hi + clear))
            aside.push_back(std::move(sub));
        else
            kept.push_back(std::move(sub));
    }
    if (kept.empty()) {
        // Nothing of P meets the strip: the build is left to refuse it.
        for (fold_detail::Sub& sub : aside) kept.push_back(std::move(sub));
        aside.clear();
    }
    p->subs = std::move(kept);
    return aside;
}

// A loop's edges as a drawn hole holds them.
std::vector<Entity2d> EdgesOf(const fold_detail::Loop& loop) {
    std::vector<Entity2d> edges;
    for (const fold_detail::Edge& e : loop) edges.push_back(e.geom);
    return edges;
}

// A drawn hole as a loop of the flat pattern's edges.
fold_detail::Loop LoopOfDrawn(const PartModel::DrawnHole& drawn) {
    fold_detail::Loop loop;
    for (const Entity2d& g : drawn.edges) {
        fold_detail::Edge e;
        e.geom = g;
        loop.push_back(e);
    }
    return loop;
}

// How far a loop reaches both ways along x and along y, and its area.
double MeasureLoop(const fold_detail::Loop& loop, double reach[4]) {
    reach[0] = reach[2] = 1e300;
    reach[1] = reach[3] = -1e300;
    for (const fold_detail::Edge& e : loop) {
        ReachAcross(e, Point2d(0, 0), Vector2d(1, 0), &reach[0], &reach[1]);
        ReachAcross(e, Point2d(0, 0), Vector2d(0, 1), &reach[2], &reach[3]);
    }
    return std::fabs(fold_detail::LoopArea(loop));
}

// The flange, P or K, that draws the hole (a closed loop at its place in
// the flat pattern): the same reach both ways along both axes and the same
// area as a hole it draws. 0 when neither does, or both.
std::int32_t DrawnOwner(const std::vector<PartModel::DrawnHole>& drawnHoles, const fold_detail::Loop& hole,
                        std::int32_t P, std::int32_t K) {
    const double tol = Tol();
    double want[4];
    const double area = MeasureLoop(hole, want);
    if (hole.empty() || !(want[1] > want[0]) || !(want[3] > want[2])) return 0;
    const double slack = tol * (1 + 2 * (want[1] - want[0] + want[3] - want[2]));
    std::int32_t owner = 0;
    for (const PartModel::DrawnHole& drawn : drawnHoles) {
        if (drawn.flange != P && drawn.flange != K) continue;
        double got[4];
        if (std::fabs(MeasureLoop(LoopOfDrawn(drawn), got) - area) > slack) continue;
        bool same = true;
        for (int i = 0; i < 4; ++i) same = same && std::fabs(got[i] - want[i]) < tol;
        if (!same) continue;
        if (owner && owner != drawn.flange) return 0;
        owner = drawn.flange;
    }
    return owner;
}

// The hole, drawn by P or K, that a hole made whole from one notch it left
// lies in (a slot's round end read as its circle): its owner, and the hole
// in *whole. 0 where no drawn hole holds it, or holes of both flanges do.
std::int32_t DrawnHoleHolding(const std::vector<PartModel::DrawnHole>& drawnHoles, const fold_detail::Loop& part,
                              std::int32_t P, std::int32_t K, fold_detail::Loop* whole) {
    const double tol = Tol();
    double box[4];
    MeasureLoop(part, box);
    const Point2d mid((box[0] + box[1]) / 2, (box[2] + box[3]) / 2);
    // Points along the part's edges, drawn in off them towards its middle.
    std::vector<Point2d> probes;
    for (const fold_detail::Edge& e : part)
        for (int i = 0; i < 16; ++i) {
            const Point2d q = e.geom.PointAt(i / 16.0);
            const double d = std::hypot(mid.x() - q.x(), mid.y() - q.y());
            if (d < 20 * tol) continue;
            probes.emplace_back(q.x() + (mid.x() - q.x()) * 10 * tol / d, q.y() + (mid.y() - q.y()) * 10 * tol / d);
        }
    if (probes.empty()) return 0;
    std::int32_t owner = 0;
    for (const PartModel::DrawnHole& drawn : drawnHoles) {
        if (drawn.flange != P && drawn.flange != K) continue;
        const fold_detail::Loop loop = LoopOfDrawn(drawn);
        if (!std::all_of(probes.begin(), probes.end(),
                         [&](const Point2d& q) { return fold_detail::PointInLoop(loop, q); }))
            continue;
        if (owner) return 0;
        owner = drawn.flange;
        *whole = loop;
    }
    return owner;
}

// How far a cut-out reaches across the strip from its near line through o
// along d (u towards the strip): false where it is empty or lies beside
// the strip's span lo..hi.
bool ReachOverSpan(const fold_detail::Loop& c, const Point2d& o, const Vector2d& d, const Vector2d& u, double lo,
                   double hi, double* acrossLo, double* acrossHi) {
    const double tol = Tol();
    double alongLo = 1e300, alongHi = -1e300;
    *acrossLo = 1e300;
    *acrossHi = -1e300;
    for (const fold_detail::Edge& e : c) {
        ReachAcross(e, o, u, acrossLo, acrossHi);
        ReachAcross(e, o, d, &alongLo, &alongHi);
    }
    return !c.empty() && alongHi > lo + tol && alongLo < hi - tol;
}

// Whether a cut-out of P reaches from P's side of the near line (through o
// along d, u towards the strip) past the far line width beyond it within
// the strip's span lo..hi: it runs right across the strip into the child.
bool CutOutAcrossWholeStrip(const fold_detail::Loop& c, const Point2d& o, const Vector2d& d, const Vector2d& u,
                            double lo, double hi, double width) {
    const double tol = Tol();
    double acrossLo = 0, acrossHi = 0;
    return ReachOverSpan(c, o, d, u, lo, hi, &acrossLo, &acrossHi) && acrossLo < -tol && acrossHi > width + tol;
}

// Whether a cut-out running on past the strip's far line (width beyond
// the near line through o along d, u towards it) within its span lo..hi
// ends within the tolerance of the near line: it reaches that line, and
// shift (along u) brings it onto it. Left a few ten-thousandths off it, the
// hole would leave the strip a sliver thinner than the tolerance between
// it and the line, or notch P by one, and the far line's share finds no
// room between the hole and the near line.
bool CutOutEndsOnNearLine(const fold_detail::Loop& c, const Point2d& o, const Vector2d& d, const Vector2d& u,
                          double lo, double hi, double width, double* shift) {
    const double tol = Tol();
    double acrossLo = 0, acrossHi = 0;
    *shift = 0;
    if (!ReachOverSpan(c, o, d, u, lo, hi, &acrossLo, &acrossHi) || std::fabs(acrossLo) > tol ||
        acrossHi <= width + tol)
        return false;
    *shift = -acrossLo;
    return true;
}

// Whether a cut-out of P (of the child where ofChild) reaches past the
// strip's other line within its span: the far line for P's, the near line
// for the child's. Right across the strip from the flange's own material,
// or drawn wholly in its run-on (between its edge line and its bend line),
// laid flat it lies in the strip and on in the other flange, or wholly in
// that flange: the cuts along the two lines would drop its part beyond the
// other line with the run-on there.
// A hole of P reaching within the tolerance of the far line (across the
// near line by a straight side, or by a round cap across the near line or
// lying wholly in P's run-on) reaches that line: shift is how far along u
// it is to be moved to end on it. Left a few ten-thousandths off it, the
// hole would leave the strip a sliver along the line thinner than the
// tolerance, or notch the child by one, and neither cut along the line
// could lay the strip. So does a hole of the child across the far line
// reaching within the tolerance of the near line reach that one
// (CutOutEndsOnNearLine), its straight side or its cap's end brought onto
// it, and so does one drawn wholly in the child's run-on inside the span
// whose back lies within the tolerance of the near line, either side of
// it: the band's share would leave the strip a sliver behind it, or P a
// nick, and refused there the hole went with the child's run-on. Brought
// onto the line, it touches the strip's near edge at a point or along its
// side.
bool CutOutPastOtherLine(const fold_detail::Loop& c, const Point2d& o, const Vector2d& d, const Vector2d& u,
                         double lo, double hi, double width, bool ofChild, double* shift) {
    const double tol = Tol();
    double acrossLo = 0, acrossHi = 0;
    *shift = 0;
    if (!ReachOverSpan(c, o, d, u, lo, hi, &acrossLo, &acrossHi)) return false;
    if (ofChild) {
        if (acrossLo < -tol || CutOutEndsOnNearLine(c, o, d, u, lo, hi, width, shift)) return true;
        double alongLo = 1e300, alongHi = -1e300;
        for (const fold_detail::Edge& e : c) ReachAcross(e, o, d, &alongLo, &alongHi);
        if (std::fabs(acrossLo) > tol || acrossHi >= width - tol || alongLo <= lo + tol || alongHi >= hi - tol)
            return false;
        *shift = -acrossLo;
        return true;
    }
    // One starting within the tolerance of the near line (a hair inside
    // the strip or across the line) ends on that line: it is cut out as
    // one brought onto it, P's line parted along its side there, so it is
    // moved there whole. Left where it was, that side lay on the line while
    // its round ends kept their place, the loop open by the step.
    if (acrossHi > width + tol) {
        CutOutEndsOnNearLine(c, o, d, u, lo, hi, width, shift);
        return true;
    }
    if (acrossHi <= width - tol) return false;
    // A straight side along the line of a hole across the near line, or a
    // round cap meeting it: brought onto the line, the side ends the
    // strip's parts there, and the cap touches the child's edge at its one
    // point (a hole across the near line parts the strip there, the
    // child's line too, each part of the strip with a stretch of both).
    bool side = false, cap = false;
    for (const fold_detail::Edge& e : c) {
        side = side || (e.IsLine() && std::fabs(Across(e.S(), o, u) - acrossHi) <= 1e-9 &&
                        std::fabs(Across(e.E(), o, u) - acrossHi) <= 1e-9 &&
                        std::fabs(Across(e.S(), o, d) - Across(e.E(), o, d)) > tol);
        if (Entity2d::IsArc(e.geom.Type())) {
            double arcLo = 1e300, arcHi = -1e300;
            ReachAcross(e, o, u, &arcLo, &arcHi);
            cap = cap || std::fabs(arcHi - acrossHi) <= 1e-9;
        }
    }
    if (!(side && acrossLo < -tol) && !cap) return false;
    *shift = width - acrossHi;
    return true;
}

bool HoleAcrossWholeStrip(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u,
                          double lo, double hi, double width) {
    for (const fold_detail::Sub& s : p.subs)
        for (const fold_detail::Loop& c : s.cutouts)
            if (CutOutAcrossWholeStrip(c, o, d, u, lo, hi, width)) return true;
    return false;
}

// Whether the strip's piece holds material where a cut-out of P runs
// right across it (P's piece as it was before the strip was cut, the strip
// from its near line through o along d, width deep along u, over lo..hi):
// looked at on a grid of seven by seven points over the strip's width and
// the cut-out's reach along the line, where the cut-out covers them. Such
// a strip was laid past the hole.
bool StripHoldsHoleAcrossIt(const fold_detail::Piece& strip, const fold_detail::Piece& p, const Point2d& o,
                            const Vector2d& d, const Vector2d& u, double lo, double hi, double width) {
    for (const fold_detail::Sub& s : p.subs)
        for (const fold_detail::Loop& c : s.cutouts) {
            if (!CutOutAcrossWholeStrip(c, o, d, u, lo, hi, width)) continue;
            double alongLo = 1e300, alongHi = -1e300;
            for (const fold_detail::Edge& e : c) ReachAcross(e, o, d, &alongLo, &alongHi);
            alongLo = std::max(alongLo, lo);
            alongHi = std::min(alongHi, hi);
            for (int i = 1; i < 8; ++i) {
                const double along = alongLo + (alongHi - alongLo) * i / 8;
                for (int k = 1; k < 8; ++k) {
                    const Point2d q = o + d * along + u * (width * k / 8);
                    if (!fold_detail::PointInLoop(c, q) || !OutlineHolds(strip, q)) continue;
                    bool open = false;
                    for (const fold_detail::Sub& ss : strip.subs)
                        for (const fold_detail::Loop& h : ss.cutouts)
                            if (!h.empty() && fold_detail::PointInLoop(h, q)) open = true;
                    if (!open) return true;
                }
            }
        }
    return false;
}

// Whether the end of a cut-out of P within the tolerance of the strip's far
// line (width beyond the near line through o, u towards it), its round cap
// or straight side there, lies inside a cut-out of the child: each of its
// points less than the tolerance short of the line, or past it, inside
// one and clear of that one's elements. Laid flat, the two are one opening
// there, and the end meets neither the line nor the child's material:
// nothing is left between them for a sliver or a nick.
bool EndInsideChildCutOut(const fold_detail::Loop& c, const fold_detail::Piece& child, const Point2d& o,
                          const Vector2d& u, double width) {
    const double tol = Tol();
    double acrossLo = 1e300, acrossHi = -1e300;
    for (const fold_detail::Edge& e : c) ReachAcross(e, o, u, &acrossLo, &acrossHi);
    if (c.empty() || std::fabs(acrossHi - width) > tol) return false;
    // Looked at every `pitch` along the elements: each point of the end
    // lies within half of it of a point looked at (at most that half
    // further short of the line), and a point clear of the child's hole's
    // elements by more than half the pitch holds the end's points near it
    // inside that hole too.
    const double pitch = 2 * tol, depth = width - tol - pitch / 2;
    const fold_detail::Loop* holder = nullptr;
    for (const fold_detail::Edge& e : c) {
        double eLo = 1e300, eHi = -1e300;
        ReachAcross(e, o, u, &eLo, &eHi);
        if (eHi < depth) continue;
        // An arc's Length() is its radius.
        const double length = e.geom.Length() * (Entity2d::IsArc(e.geom.Type()) ? std::fabs(e.geom.Angle()) : 1.0);
        const int steps = static_cast<int>(std::ceil(length / pitch));
        for (int i = 0; i <= steps; ++i) {
            const Point2d q = e.geom.PointAt(static_cast<double>(i) / std::max(steps, 1));
            if (Across(q, o, u) < depth) continue;
            if (!holder) {
                for (const fold_detail::Sub& s : child.subs)
                    for (const fold_detail::Loop& h : s.cutouts)
                        if (!holder && !h.empty() && fold_detail::PointInLoop(h, q)) holder = &h;
                if (!holder) return false;
            }
            if (!fold_detail::PointInLoop(*holder, q)) return false;
            for (const fold_detail::Edge& he : *holder)
                if (he.geom.Distance(q) <= pitch / 2) return false;
        }
    }
    return holder != nullptr;
}

// Whether the back of a cut-out (its part within two tolerances of its
// points nearest the line through o along d, u away from it) lies inside a
// cut-out of p, clear of its edges by more than the tolerance: the
// material round the back is open there. Told by the back's points and
// where the cut-out's edges leave that band.
bool BackInsideCutOutOf(const fold_detail::Loop& c, const Point2d& o, const Vector2d& d, const Vector2d& u,
                        const fold_detail::Piece& p) {
    const double tol = Tol();
    double acrossLo = 1e300, acrossHi = -1e300;
    for (const fold_detail::Edge& e : c) ReachAcross(e, o, u, &acrossLo, &acrossHi);
    std::vector<Point2d> back;
    fold_detail::Piece alone;
    alone.subs.resize(1);
    alone.subs[0].outline = c;
    for (const fold_detail::Crossing& x : fold_detail::Crossings(alone, {o + u * (acrossLo + 2 * tol), d}))
        back.push_back(x.point);
    for (const fold_detail::Edge& e : c) {
        const bool s = Across(e.S(), o, u) <= acrossLo + tol, t = Across(e.E(), o, u) <= acrossLo + tol;
        if (s) back.push_back(e.S());
        if (t) back.push_back(e.E());
        if (s && t && e.IsLine()) back.push_back(e.S() + (e.E() - e.S()) * 0.5);
        if (!Entity2d::IsArc(e.geom.Type()) || !e.geom.Center()) continue;
        const Point2d centre = *e.geom.Center();
        const double r = std::hypot(e.S().x() - centre.x(), e.S().y() - centre.y());
        double edgeLo = 1e300, edgeHi = -1e300;
        ReachAcross(e, o, u, &edgeLo, &edgeHi);
        const Point2d cap = centre + u * -r;
        if (edgeLo <= acrossLo + tol && std::fabs(Across(cap, o, u) - edgeLo) <= 1e-9) back.push_back(cap);
    }
    auto open = [&](const Point2d& q) {
        for (const fold_detail::Sub& s : p.subs)
            for (const fold_detail::Loop& h : s.cutouts) {
                if (h.empty()) continue;
                bool inside = true;
                for (const Point2d& at :
                     {q, q + u * (2 * tol), q + u * (-2 * tol), q + d * (2 * tol), q + d * (-2 * tol)})
                    inside = inside && fold_detail::PointInLoop(h, at);
                if (inside) return true;
            }
        return false;
    };
    return !back.empty() && std::all_of(back.begin(), back.end(), open);
}

// The cut-outs of P that reach past the strip's far line into the child
// (of the child, where ofChild, past its near line into P), right across
// the strip or from the flange's run-on, taken out of the piece: the strip
// is built as if they were not there and they are cut out of the three
// flanges afterwards, at their flat place. One whose end within the
// tolerance of the other line (P's cap or side at the far line, the
// child's back at the near line) is brought onto it, unless that end lies
// inside a cut-out of the other flange (given as `other`, as the strip is
// built): the two are then one opening there, no sliver or nick is left,
// and the hole moved by the hair would shift its part beyond the other's
// hole by the step, taking or giving that much material along its sides.
std::vector<fold_detail::Loop> TakeHolesPastOtherLine(fold_detail::Piece* p, const Point2d& o, const Vector2d& d,
                                                      const Vector2d& u, double lo, double hi, double width,
                                                      bool ofChild, const fold_detail::Piece* other = nullptr) {
    std::vector<fold_detail::Loop> taken;
    for (fold_detail::Sub& s : p->subs)
        for (std::size_t i = 0; i < s.cutouts.size();) {
            double shift = 0;
            if (CutOutPastOtherLine(s.cutouts[i], o, d, u, lo, hi, width, ofChild, &shift)) {
                if (other && shift != 0 &&
                    (ofChild ? BackInsideCutOutOf(s.cutouts[i], o, d, u, *other)
                             : EndInsideChildCutOut(s.cutouts[i], *other, o, u, width)))
                    shift = 0;
                taken.push_back(s.cutouts[i]);
                for (fold_detail::Edge& e : taken.back()) e.geom = e.geom.Translated(u * shift);
                s.cutouts.erase(s.cutouts.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    return taken;
}

// Whether the loop meets a cut-out of one of the pieces: their elements
// cross or touch, or one holds the other.
bool MeetsCutOuts(const fold_detail::Loop& loop, const std::vector<const fold_detail::Piece*>& pieces) {
    for (const fold_detail::Piece* p : pieces)
        for (const fold_detail::Sub& s : p->subs)
            for (const fold_detail::Loop& c : s.cutouts)
                if (!c.empty() && (!fold_detail::LoopCrossings(loop, c).empty() ||
                                   fold_detail::PointInLoop(loop, c.front().S()) ||
                                   fold_detail::PointInLoop(c, loop.front().S())))
                    return true;
    return false;
}

// Each hole of P running right across the strip united with the child's
// cut-outs whose elements cross it (a hole of the child across the far line
// meeting it in the flat), and with those the union then crosses, the
// child's taken out of its piece: the strip is built without either and
// the one opening they make in the flat cut out of the three flanges after,
// their common part once. False, the holes and the child untouched, where
// a union does not close into one loop.
bool UniteChildCutOutsWith(std::vector<fold_detail::Loop>* holes, fold_detail::Piece* child) {
    std::vector<fold_detail::Loop> united = *holes;
    fold_detail::Piece rest = *child;
    for (fold_detail::Loop& hole : united) {
        fold_detail::Piece scratch;
        scratch.subs.resize(1);
        scratch.subs[0].cutouts.push_back(hole);
        for (bool met = true; met;) {
            met = false;
            for (fold_detail::Sub& sub : rest.subs)
                for (std::size_t i = 0; i < sub.cutouts.size();) {
                    if (sub.cutouts[i].empty() ||
                        fold_detail::LoopCrossings(scratch.subs[0].cutouts[0], sub.cutouts[i]).empty()) {
                        ++i;
                        continue;
                    }
                    scratch.subs[0].cutouts.push_back(std::move(sub.cutouts[i]));
                    sub.cutouts.erase(sub.cutouts.begin() + static_cast<std::ptrdiff_t>(i));
                    met = true;
                }
            if (met && (fold_detail::UniteMeetingCutOuts(&scratch) < 1 || scratch.subs[0].cutouts.size() != 1))
                return false;
        }
        hole = std::move(scratch.subs[0].cutouts[0]);
    }
    *holes = std::move(united);
    *child = std::move(rest);
    return true;
}

// A hole of P lying in the strip and reaching its far line (its straight
// side or cap there, drawn in P's run-on) met by a hole of the child across
// the far line that ends within the tolerance of the near line: the two make
// one opening running right across the strip, and it is the child's hole
// that spans the strip there. That hole is brought onto the near line in
// the child's piece, before the union takes it, and stands for the opening
// in `across`: the strip is parted and P's line with it where the child's
// hole meets the near line, as for that hole alone. Left a hair off the
// line, the union nicked P by it and could not part the strip, and read
// from P's hole alone the opening seemed a notch cutting a piece of the
// strip off.
void ReachOnNearLineForHolesInStrip(std::vector<fold_detail::Loop>* across, fold_detail::Piece* child,
                                    const Point2d& o, const Vector2d& d, const Vector2d& u, double lo, double hi,
                                    double width) {
    const double tol = Tol();
    for (fold_detail::Loop& hole : *across) {
        double acrossLo = 0, acrossHi = 0;
        if (!ReachOverSpan(hole, o, d, u, lo, hi, &acrossLo, &acrossHi) || acrossLo < tol) continue;
        fold_detail::Loop* spanning = nullptr;
        double shift = 0;
        bool several = false;
        for (fold_detail::Sub& sub : child->subs)
            for (fold_detail::Loop& c : sub.cutouts) {
                double s = 0;
                if (c.empty() || fold_detail::LoopCrossings(hole, c).empty() ||
                    !CutOutEndsOnNearLine(c, o, d, u, lo, hi, width, &s))
                    continue;
                several = several || spanning;
                spanning = &c;
                shift = s;
            }
        if (!spanning || several) continue;
        for (fold_detail::Edge& e : *spanning) e.geom = e.geom.Translated(u * shift);
        hole = *spanning;
    }
}

// The one sub-figure of the piece the test holds for: its index, or the
// count of sub-figures where none or more than one does.
template <typename Test>
std::size_t OnlySubWhere(const fold_detail::Piece& p, Test test) {
    std::size_t at = p.subs.size();
    for (std::size_t i = 0; i < p.subs.size(); ++i)
        if (test(p.subs[i])) {
            if (at != p.subs.size()) return p.subs.size();
            at = i;
        }
    return at;
}

// Whether the sub-figure is no wider on the whole than the tolerance:
// twice its area over its length round (a thin wedge's inscribed radius)
// within it, no point of its material farther than that from its edge.
bool ThinnerThanTolerance(const fold_detail::Sub& sub) {
    double around = 0;
    for (const fold_detail::Edge& e : sub.outline)
        // An arc's length is its radius times its sweep.
        around += e.geom.Length() * (Entity2d::IsArc(e.geom.Type()) ? std::fabs(e.geom.Angle()) : 1);
    return 2 * std::fabs(fold_detail::LoopArea(sub.outline)) <= Tol() * around;
}

// Whether each sub-figure of a strip's piece holds a stretch of a bend
// line, to be mated with the flange beyond, and is wider on the whole than
// the tolerance (ThinnerThanTolerance): a sliver no cut can make, whose
// dropping would leave the flange's stretch of line beside it a bend line
// bending nothing.
bool EachPieceBends(const fold_detail::Piece& p) {
    for (const fold_detail::Sub& sub : p.subs) {
        bool onLine = false;
        for (const fold_detail::Edge& e : sub.outline)
            onLine = onLine || (e.IsBendLine() && e.IsLine() && e.geom.Length() > Tol());
        if (!onLine || ThinnerThanTolerance(sub)) return false;
    }
    return true;
}

// The hole cut out of the one sub-figure of the piece whose outline it
// crosses, which it notches: false, the piece untouched, where it crosses
// none or more than one, or the material left is not one loop.
// With islands (a strip's piece), material left as several loops is kept,
// each loop a sub-figure of its own, where each bends on its own
// (EachPieceBends): an opening of two holes that meet leaves the strip the
// material between them at the line, which bends with the strip.
// With given (islands only), a loop of material thinner than the tolerance
// the notch leaves between the opening and a bend line (two holes meeting
// a hair off the line, one touching it at a point and the other crossing
// it just beside) is the opening's: dropped, its stretches of bend line
// added to *given, for the flange facing them to make plain edges of the
// opening. Kept, no cut could lay it, and no line of it would bend.
bool NotchByHole(fold_detail::Piece* p, const fold_detail::Loop& hole, bool islands = false,
                 std::vector<fold_detail::Edge>* given = nullptr) {
    const std::size_t at = OnlySubWhere(*p, [&](const fold_detail::Sub& sub) {
        return !fold_detail::LoopCrossings(sub.outline, hole).empty();
    });
    if (at == p->subs.size()) return false;
    fold_detail::Piece one;
    one.type = p->type;
    one.subs.push_back(p->subs[at]);
    // A cut-out of the sub-figure that only touches its outline (a hole
    // brought onto a bend line, meeting it at its cap's point) is no
    // opening of the outline: left among the cut-outs, the opening takes it
    // for one and fails on the touch, and the notch with it. It is set
    // aside over the notch and given back to the material holding it.
    std::vector<fold_detail::Loop> touching;
    std::vector<fold_detail::Loop>& cutouts = one.subs[0].cutouts;
    for (auto c = cutouts.begin(); c != cutouts.end();) {
        if (fold_detail::LoopCrossings(one.subs[0].outline, *c).empty() ||
            fold_detail::CutOutReachesPastOutline(one.subs[0].outline, *c)) {
            ++c;
            continue;
        }
        if (!fold_detail::LoopCrossings(*c, hole).empty()) return false;
        touching.push_back(std::move(*c));
        c = cutouts.erase(c);
    }
    cutouts.push_back(hole);
    if ((islands ? fold_detail::OpenCutOutsCrossingOutlineInParts(&one)
                 : fold_detail::OpenCutOutsCrossingOutline(&one)) != 1 ||
        (!islands && one.subs.size() != 1))
        return false;
    if (islands && given && one.subs.size() > 1) {
        std::vector<fold_detail::Edge> lines;
        std::vector<fold_detail::Sub> kept;
        for (fold_detail::Sub& sub : one.subs) {
            if (!sub.cutouts.empty() || !ThinnerThanTolerance(sub)) {
                kept.push_back(std::move(sub));
                continue;
            }
            for (const fold_detail::Edge& e : sub.outline)
                if (e.IsBendLine() && e.IsLine()) lines.push_back(e);
        }
        if (kept.empty()) return false;
        one.subs = std::move(kept);
        given->insert(given->end(), lines.begin(), lines.end());
    }
    for (fold_detail::Loop& c : touching) {
        // Placed by the middles of its elements: the touching point itself
        // lies on the outline, in no material for certain.
        fold_detail::Sub* holder = nullptr;
        for (const fold_detail::Edge& e : c)
            for (fold_detail::Sub& sub : one.subs)
                if (!holder && fold_detail::PointInLoop(sub.outline, e.geom.PointAt(0.5))) holder = &sub;
        if (!holder) return false;
        holder->cutouts.push_back(std::move(c));
    }
    if (one.subs.size() == 1) {
        p->subs[at] = std::move(one.subs[0]);
        return true;
    }
    if (!EachPieceBends(one)) return false;
    p->subs.erase(p->subs.begin() + static_cast<std::ptrdiff_t>(at));
    p->subs.insert(p->subs.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(one.subs.begin()),
                   std::make_move_iterator(one.subs.end()));
    return true;
}

// The hole a cut-out of the one sub-figure of the piece that holds it,
// drawn clockwise as read cut-outs are: false, the piece untouched, where
// it meets an outline or cut-out of the piece or lies in no sub-figure's
// material.
bool CutOutInsidePiece(fold_detail::Piece* p, const fold_detail::Loop& hole) {
    if (hole.empty()) return false;
    const Point2d q = hole.front().S();
    std::size_t at = p->subs.size();
    for (std::size_t i = 0; i < p->subs.size(); ++i) {
        const fold_detail::Sub& sub = p->subs[i];
        if (!fold_detail::LoopCrossings(sub.outline, hole).empty()) return false;
        bool inCutOut = false;
        for (const fold_detail::Loop& c : sub.cutouts) {
            if (!fold_detail::LoopCrossings(c, hole).empty()) return false;
            inCutOut = inCutOut || fold_detail::PointInLoop(c, q);
        }
        if (!inCutOut && fold_detail::PointInLoop(sub.outline, q)) {
            if (at != p->subs.size()) return false;
            at = i;
        }
    }
    if (at == p->subs.size()) return false;
    p->subs[at].cutouts.push_back(fold_detail::LoopArea(hole) > 0 ? fold_detail::Reversed(hole) : hole);
    return true;
}

// The hole cut out of the piece at its flat place: the sub-figure whose
// outline it crosses notched, or the hole added to the one it lies wholly
// inside (CutOutInsidePiece). 1 where it was cut, 0 where it lies beside
// the piece, -1 (the piece untouched) where a notch or that cut-out fails.
int CutHoleAtFlatPlace(fold_detail::Piece* p, const fold_detail::Loop& hole) {
    if (hole.empty()) return -1;
    for (const fold_detail::Sub& s : p->subs)
        if (!fold_detail::LoopCrossings(s.outline, hole).empty()) return NotchByHole(p, hole) ? 1 : -1;
    for (const fold_detail::Sub& s : p->subs)
        if (fold_detail::PointInLoop(s.outline, hole.front().S())) return CutOutInsidePiece(p, hole) ? 1 : -1;
    return 0;
}

// Whether the hole, notching the one sub-figure of the piece whose outline
// it crosses, would leave that sub-figure's material in several loops: a
// corner of it cut off from the rest.
bool HoleCutsPieceApart(const fold_detail::Piece& p, const fold_detail::Loop& hole) {
    const std::size_t at = OnlySubWhere(p, [&](const fold_detail::Sub& sub) {
        return !fold_detail::LoopCrossings(sub.outline, hole).empty();
    });
    if (at == p.subs.size()) return false;
    fold_detail::Piece one;
    one.type = p.type;
    one.subs.push_back(p.subs[at]);
    one.subs[0].cutouts.push_back(hole);
    return fold_detail::OpenCutOutsCrossingOutlineInParts(&one) == 1 && one.subs.size() > 1;
}

// The strip parted along the line from `from` on its near line to `to` on
// its far line by a hole spanning it there, each part notched by the hole:
// the two parts sub-figures of the one strip. Only the sub-figure the hole
// spans is cut: one parted before by another hole running right across the
// strip elsewhere keeps its other pieces as they are. False, the strip
// untouched, for any other shape.
bool PartStripAlong(fold_detail::Piece* strip, const fold_detail::Loop& hole, const Point2d& from,
                    const Point2d& to, std::vector<fold_detail::Edge>* given = nullptr) {
    const Point2d mid = from + Vector2d(to - from) * 0.5;
    const std::size_t at =
        OnlySubWhere(*strip, [&](const fold_detail::Sub& sub) { return fold_detail::PointInLoop(sub.outline, mid); });
    if (at == strip->subs.size()) return false;
    fold_detail::Piece spanned;
    spanned.type = strip->type;
    spanned.subs.push_back(strip->subs[at]);
    spanned.kept = strip->kept;
    int tags = 0;
    fold_detail::Piece forward, reverse;
    if (fold_detail::SplitPiece(spanned, fold_detail::CutLine{from, UnitOf(Vector2d(to - from))}, nullptr, 1, 1, &tags,
                                &forward, &reverse) != 1 ||
        forward.subs.size() != 1 || reverse.subs.size() != 1)
        return false;
    std::vector<fold_detail::Edge> lines;
    if (!NotchByHole(&forward, hole, true, given ? &lines : nullptr) ||
        !NotchByHole(&reverse, hole, true, given ? &lines : nullptr))
        return false;
    if (given) given->insert(given->end(), lines.begin(), lines.end());
    fold_detail::Piece parted = forward;
    parted.subs.clear();
    for (std::size_t i = 0; i < strip->subs.size(); ++i) {
        if (i != at) {
            parted.subs.push_back(strip->subs[i]);
            continue;
        }
        parted.subs.insert(parted.subs.end(), forward.subs.begin(), forward.subs.end());
        parted.subs.insert(parted.subs.end(), reverse.subs.begin(), reverse.subs.end());
    }
    parted.kept.insert(parted.kept.end(), reverse.kept.begin(), reverse.kept.end());
    *strip = std::move(parted);
    return true;
}

// The strip parted across at `a` along it (o: its near line's start, d
// along it, u across it, width deep) by a hole spanning it there
// (PartStripAlong).
bool PartStripAt(fold_detail::Piece* strip, const fold_detail::Loop& hole, const Point2d& o, const Vector2d& d,
                 const Vector2d& u, double a, double width, std::vector<fold_detail::Edge>* given = nullptr) {
    return PartStripAlong(strip, hole, o + d * a, o + d * a + u * width, given);
}

// Where a line across the strip may cross the line `off` beyond the near
// line through o (d along it, u across) inside the hole: the middle of each
// stretch of the line the hole spans, and the point at `a` along it (where
// the hole only touches the line, its cap's point, which no crossing
// finds).
std::vector<Point2d> OpeningPointsOnLine(const fold_detail::Loop& hole, const Point2d& o, const Vector2d& d,
                                         const Vector2d& u, double off, double a) {
    std::vector<Point2d> out{o + d * a + u * off};
    fold_detail::Piece scratch;
    scratch.subs.resize(1);
    scratch.subs[0].outline = hole;
    const std::vector<fold_detail::Crossing> xs = fold_detail::Crossings(scratch, fold_detail::CutLine{o + u * off, d});
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const Point2d m = xs[i].point + Vector2d(xs[i + 1].point - xs[i].point) * 0.5;
        if (fold_detail::PointInLoop(hole, m)) out.push_back(m);
    }
    return out;
}

// Whether the straight segment from a to b lies inside the loop: it meets
// the loop nowhere but within the tolerance of its ends, and its middle is
// inside.
bool SegmentInLoop(const fold_detail::Loop& loop, const Point2d& a, const Point2d& b) {
    const double tol = Tol();
    auto dist = [](const Point2d& p, const Point2d& q) { return std::hypot(p.x() - q.x(), p.y() - q.y()); };
    if (dist(a, b) <= 2 * tol) return false;
    fold_detail::Edge segment;
    segment.geom.SetLine(a, b);
    for (const Point2d& q : fold_detail::LoopCrossings({segment}, loop))
        if (dist(q, a) > tol && dist(q, b) > tol) return false;
    return fold_detail::PointInLoop(loop, a + Vector2d(b - a) * 0.5);
}

// The hole with each straight side lying on the strip's far line (width
// beyond the near line through o along d, u towards it) run out past that
// line round the side: the strip's far edge runs along the side, and
// notched by the hole as it is the two would overlap there, which the cut
// cannot trace. The side is run out `depth` past the line (the width
// where none is given).
fold_detail::Loop OpenedPastFarLine(const fold_detail::Loop& hole, const Point2d& o, const Vector2d& d,
                                    const Vector2d& u, double width, double depth = -1) {
    if (depth < 0) depth = width;
    const double tol = Tol();
    fold_detail::Loop out;
    for (const fold_detail::Edge& e : hole) {
        const double s = Across(e.S(), o, u) - width, t = Across(e.E(), o, u) - width;
        if (!e.IsLine() || std::fabs(s) > tol || std::fabs(t) > tol ||
            std::fabs(Across(e.S(), o, d) - Across(e.E(), o, d)) <= tol) {
            out.push_back(e);
            continue;
        }
        const Point2d a = e.S(), b = e.E(), a2 = a + u * depth, b2 = b + u * depth;
        for (const auto& [from, to] : {std::pair{a, a2}, std::pair{a2, b2}, std::pair{b2, b}}) {
            fold_detail::Edge part = e;
            part.source = part.partner = 0;
            part.partnerMode = 0;
            part.group = part.groupType = part.groupFlagC = part.groupMark = 0;
            part.tag = 0;
            part.geom.SetLine(from, to);
            out.push_back(part);
        }
    }
    return out;
}

// A hole lying wholly in the strip (near line through o along d, u towards
// it, width deep) touching the far line: where its cap touches it at a
// point, a cut-out of the one sub-figure holding it, meeting its outline
// there only; where a straight side lies on it, a notch of the strip's far
// edge run out past the line round the side (a cut-out sharing a stretch
// of the outline would leave the strip's line whole over the side, where
// the child's line is parted along it). False, the strip untouched, where
// it meets the outline anywhere else or meets a cut-out, or no one
// sub-figure holds it.
bool CutOutTouchingFarLine(fold_detail::Piece* strip, const fold_detail::Loop& hole, const Point2d& o,
                           const Vector2d& d, const Vector2d& u, double width) {
    const double tol = Tol();
    if (hole.empty()) return false;
    for (const fold_detail::Edge& e : hole)
        if (e.IsLine() && std::fabs(Across(e.S(), o, u) - width) <= tol &&
            std::fabs(Across(e.E(), o, u) - width) <= tol &&
            std::fabs(Across(e.S(), o, d) - Across(e.E(), o, d)) > tol)
            return NotchByHole(strip, OpenedPastFarLine(hole, o, d, u, width));
    // A point of the hole off the line, where the strip's material is.
    Point2d off(0, 0);
    bool found = false;
    for (const fold_detail::Edge& e : hole)
        for (const Point2d& q : {e.S(), e.geom.PointAt(0.5)})
            if (!found && Across(q, o, u) < width - tol) {
                off = q;
                found = true;
            }
    if (!found) return false;
    std::size_t at = strip->subs.size();
    for (std::size_t i = 0; i < strip->subs.size(); ++i) {
        const fold_detail::Sub& sub = strip->subs[i];
        for (const Point2d& x : fold_detail::LoopCrossings(sub.outline, hole))
            if (std::fabs(Across(x, o, u) - width) > tol) return false;
        for (const fold_detail::Loop& c : sub.cutouts)
            if (!fold_detail::LoopCrossings(c, hole).empty() || fold_detail::PointInLoop(c, off)) return false;
        if (fold_detail::PointInLoop(sub.outline, off)) {
            if (at != strip->subs.size()) return false;
            at = i;
        }
    }
    if (at == strip->subs.size()) return false;
    strip->subs[at].cutouts.push_back(fold_detail::LoopArea(hole) > 0 ? fold_detail::Reversed(hole) : hole);
    return true;
}

// The strip parted by a hole running right across it (across: from before
// its near line o along d to past its far line, width further along u):
// cut across where that hole spans the whole strip and each part notched
// by the opening it makes (hole: across itself, or its union with the
// child's holes it meets), the two parts sub-figures of the one strip.
// False, the strip untouched, for any other shape. With given, a sliver
// the notches leave goes to the opening (NotchByHole).
bool PartStripByHole(fold_detail::Piece* strip, const fold_detail::Loop& hole, const fold_detail::Loop& across,
                     const Point2d& o, const Vector2d& d, const Vector2d& u, double width,
                     std::vector<fold_detail::Edge>* given = nullptr) {
    double alongLo = 1e300, alongHi = -1e300;
    for (const fold_detail::Edge& e : across) ReachAcross(e, o, d, &alongLo, &alongHi);
    const double mid = (alongLo + alongHi) / 2;
    // Looked at just inside the two lines: a hole brought onto the far line
    // has its side there, one of the child brought onto the near line its
    // side or its cap's end.
    const double tol = Tol();
    bool straight = true;
    for (int k = 0; k <= 8; ++k)
        straight = straight && fold_detail::PointInLoop(across, o + d * mid + u * (tol + (width - 2 * tol) * k / 8));
    // A side on the near line is run out past it into P's side as one on
    // the far line is into the child's: seen from the far line, the near
    // line lies width beyond it.
    const fold_detail::Loop opened =
        OpenedPastFarLine(OpenedPastFarLine(hole, o, d, u, width), o + u * width, d, u * -1.0, width);
    if (straight) return PartStripAt(strip, opened, o, d, u, mid, width, given);
    // An opening of two holes that meet in the strip, each reaching one of
    // its lines only (a hole of P whose cap touches the far line, met by
    // one of the child crossing the near line), runs across the strip
    // along no line square to it: the strip is parted along a slanting
    // line lying wholly in the opening, from where it is on the near line
    // to where it is on the far line. Notched alone, the strip would keep
    // the touching cap's point as a neck of no width joining its two parts.
    for (const Point2d& from : OpeningPointsOnLine(opened, o, d, u, 0, mid))
        for (const Point2d& to : OpeningPointsOnLine(opened, o, d, u, width, mid))
            if (SegmentInLoop(opened, from, to)) return PartStripAlong(strip, opened, from, to, given);
    return false;
}

// Whether material of P before (was) lies beside an end of the strip's span
// lo..hi along the near line through o (d along it, u towards the strip),
// a little off the end and anywhere from just beyond the line to where P's
// edge runs across the span's middle, and P now lacks it.
bool LostBesideStrip(const fold_detail::Piece& was, const fold_detail::Piece& now, const Point2d& o,
                     const Vector2d& d, const Vector2d& u, double lo, double hi) {
    const double tol = Tol(), e = 2 * NotchDepth();
    double depth = 1e300;
    for (const fold_detail::Crossing& c : fold_detail::Crossings(was, fold_detail::CutLine{o + d * ((lo + hi) / 2), u})) {
        const double b = Across(c.point, o, u);
        if (b > tol) depth = std::min(depth, b);
    }
    if (depth == 1e300 || depth <= 2 * e) return false;
    const int m = ProbeCount(depth, 20);
    for (double a : {lo - e, hi + e})
        for (int i = 0; i <= m; ++i) {
            const Point2d q = o + d * a + u * (e + (depth - 2 * e) * i / m);
            if (fold_detail::PieceHolds(was, q) && !fold_detail::PieceHolds(now, q)) return true;
        }
    return false;
}

// Whether a cut-out of the piece has points strictly on both sides of the
// line.
bool CutOutAcross(const fold_detail::Piece& p, const Entity2d& line) {
    const Point2d o = *line.StartPoint();
    const Vector2d d = UnitOf(Vector2d(*line.EndPoint() - o));
    const Vector2d n(-d.y(), d.x());
    const double tol = Tol();
    for (const fold_detail::Sub& s : p.subs)
        for (const fold_detail::Loop& c : s.cutouts) {
            double lo = 1e300, hi = -1e300;
            for (const fold_detail::Edge& e : c) ReachAcross(e, o, n, &lo, &hi);
            if (lo < -tol && hi > tol) return true;
        }
    return false;
}

// Whether P's material along the near line stays within the strip's span
// lo..hi wherever it runs under the strip: each stretch of the line inside
// P (between two crossings of its outline or cut-outs) that meets the span
// ends within it. A cut-out of P crossing the line beside the strip (under
// another tab on the same edge) bounds a stretch running on past the
// strip's end, which a cut under the strip only cannot take.
bool NearMaterialWithinSpan(const fold_detail::Piece& p, const fold_detail::CutLine& near, double lo, double hi) {
    const double tol = Tol();
    std::vector<double> ts;
    for (const fold_detail::Crossing& x : fold_detail::Crossings(p, near))
        if (ts.empty() || x.t - ts.back() > tol) ts.push_back(x.t);
    for (std::size_t i = 0; i + 1 < ts.size(); ++i) {
        if (ts[i + 1] <= lo + tol || ts[i] >= hi - tol) continue;
        const double m = (ts[i] + ts[i + 1]) / 2;
        const Point2d at = near.origin + near.dir * m;
        if (fold_detail::PieceHolds(p, at) && (ts[i] < lo - tol || ts[i + 1] > hi + tol)) return false;
    }
    return true;
}

// Whether a cut-out lies wholly on the line's left within lo..hi along it
// (within the tolerance of the line counting as on it), and how far it
// reaches from the line: an arc by its true extremes, so that a circle
// crossing the line by a cap between the points a sampling takes is not
// taken for one lying beside it.
bool LoopBeyondLine(const fold_detail::Loop& c, const fold_detail::CutLine& line, double lo, double hi,
                    double* deepest) {
    const double tol = Tol();
    double sideLo = 1e300, sideHi = -1e300, alongLo = 1e300, alongHi = -1e300;
    for (const fold_detail::Edge& e : c) {
        ReachAcross(e, line.origin, line.normal(), &sideLo, &sideHi);
        ReachAcross(e, line.origin, line.dir, &alongLo, &alongHi);
    }
    *deepest = sideHi;
    return !c.empty() && sideLo > -tol && alongLo > lo + tol && alongHi < hi - tol;
}

// The cut-out of a band beyond the line (LoopBeyondLine) whose back lies
// a hair past the line (within the tolerance) moved square onto it, its
// shape kept: the cut along the line leaves the edge there straight, so
// left where it was, the hole crossed the strip's outline by the hair
// while the flange on the line's other side kept that hair of it as
// material. Whether it was moved.
bool BandCutOutOntoLine(fold_detail::Loop* c, const fold_detail::CutLine& line) {
    double sideLo = 1e300, sideHi = -1e300;
    for (const fold_detail::Edge& e : *c) ReachAcross(e, line.origin, line.normal(), &sideLo, &sideHi);
    if (c->empty() || sideLo >= 0) return false;
    const Vector2d onto = line.normal() * -sideLo;
    for (fold_detail::Edge& e : *c) e.geom = e.geom.Translated(onto);
    return true;
}

// P's cut-outs lying in the band beyond the near line under the strip
// (inside lo..hi, short of the far line depth beyond it) brought onto the
// line where they lie a hair past it (BandCutOutOntoLine), before any cut
// along the line: whichever way the band goes to the strip (handed over
// with the notch, joined to it, or filled and opened again), the hole
// then lies wholly on the strip's side. Moved square onto the line only by
// its joints instead, a slot's straight back would leave the hole short by
// the hair. The number moved.
int BandCutOutsOntoNearLine(fold_detail::Piece* p, const fold_detail::CutLine& near, double lo, double hi,
                            double depth) {
    const double tol = Tol();
    int moved = 0;
    for (fold_detail::Sub& sub : p->subs)
        for (fold_detail::Loop& c : sub.cutouts) {
            double deepest = 0;
            if (LoopBeyondLine(c, near, lo, hi, &deepest) && deepest < depth - tol && BandCutOutOntoLine(&c, near))
                ++moved;
        }
    return moved;
}

// A cut-out of P lying in the band beyond the near line (LoopBeyondLine)
// as the strip's own: new elements of the strip, no longer P's, brought
// onto the line where it lies a hair past it (BandCutOutOntoLine).
fold_detail::Loop BandCutOutOfStrip(const fold_detail::Loop& c, const fold_detail::CutLine& near) {
    fold_detail::Loop moved = c;
    BandCutOutOntoLine(&moved, near);
    for (fold_detail::Edge& e : moved) {
        e.source = e.partner = 0;
        e.partnerMode = 0;
        e.group = e.groupType = e.groupFlagC = e.groupMark = 0;
        e.tag = 0;
    }
    return moved;
}

// The cut-out added to the strip's one sub-figure as the opening it makes
// there, laid over what the strip already has at that place (the other
// flange's holes drawn in its run-on land on the same part of the flat):
// one lying inside a cut-out of the strip or a notch of its outline adds
// nothing, the strip's cut-outs lying inside it go, one it meets is united
// with it (their common part once), and where it crosses the strip's
// outline it notches it. False, the strip untouched, where a union or the
// material left is not one loop; with inParts, material left in several
// loops is kept, each a sub-figure of its own, where each bends on its own
// (EachPieceBends): a child's hole touching the far line that meets the
// notch of a parent's hole across the near line parts the strip.
bool AddOpeningToStrip(fold_detail::Piece* strip, const fold_detail::Loop& hole, bool inParts = false) {
    if (strip->subs.size() != 1 || hole.empty()) return false;
    auto inside = [](const fold_detail::Loop& inner, const fold_detail::Loop& outer) {
        return !inner.empty() && !outer.empty() && fold_detail::LoopCrossings(inner, outer).empty() &&
               fold_detail::PointInLoop(outer, inner.front().S());
    };
    fold_detail::Piece one = *strip;
    fold_detail::Sub& sub = one.subs[0];
    const bool notches = !fold_detail::LoopCrossings(sub.outline, hole).empty();
    // Wholly outside the outline: in a notch the strip has there (the far
    // part of a hole across the near line), where the flat holds no material.
    bool beside = !notches;
    for (const fold_detail::Edge& e : hole)
        for (const Point2d& q : {e.S(), e.geom.PointAt(0.5)})
            beside = beside && !fold_detail::PointInLoop(sub.outline, q);
    if (beside) return true;
    for (const fold_detail::Loop& c : sub.cutouts)
        if (inside(hole, c)) return true;
    sub.cutouts.erase(std::remove_if(sub.cutouts.begin(), sub.cutouts.end(),
                                     [&](const fold_detail::Loop& c) { return inside(c, hole); }),
                      sub.cutouts.end());
    sub.cutouts.push_back(hole);
    if (fold_detail::UniteMeetingCutOuts(&one) < 0) return false;
    // A union may take in a cut-out that lay beside the hole itself.
    for (std::size_t i = 0; i < one.subs[0].cutouts.size();) {
        bool held = false;
        for (std::size_t j = 0; j < one.subs[0].cutouts.size() && !held; ++j)
            held = j != i && inside(one.subs[0].cutouts[i], one.subs[0].cutouts[j]);
        if (held)
            one.subs[0].cutouts.erase(one.subs[0].cutouts.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (notches) {
        const int opened = inParts ? fold_detail::OpenCutOutsReachingPastOutlineInParts(&one)
                                   : fold_detail::OpenCutOutsReachingPastOutline(&one);
        if (opened < 0 || (one.subs.size() != 1 && !(inParts && EachPieceBends(one)))) return false;
    }
    *strip = std::move(one);
    return true;
}

// The cut-outs of P lying wholly in the band the strip's notch takes out of
// P (beyond the near line, inside lo..hi) added to the strip, which holds
// the band's place in the flat: the notch drops them with the band's
// material. Each is laid over the cut-outs the strip already has there
// (AddOpeningToStrip). False, the strip untouched, when such a cut-out
// reaches past the strip's far line (depth beyond the near line) or does
// not make one opening with those it meets. With inParts, an opening may
// part the strip (AddOpeningToStrip).
bool GiveBandCutOutsTo(const fold_detail::Piece& pieceP, const fold_detail::CutLine& near, double lo, double hi,
                       double depth, fold_detail::Piece* strip, bool inParts = false) {
    if (strip->subs.size() != 1) return false;
    const double tol = Tol();
    std::vector<fold_detail::Loop> taken;
    for (const fold_detail::Sub& sub : pieceP.subs)
        for (const fold_detail::Loop& c : sub.cutouts) {
            double deepest = 0;
            const bool inBand = LoopBeyondLine(c, near, lo, hi, &deepest), held = deepest < depth - tol;
            if (!inBand) continue;
            if (!held) return false;
            taken.push_back(BandCutOutOfStrip(c, near));
        }
    fold_detail::Piece given = *strip;
    for (const fold_detail::Loop& c : taken)
        if (!AddOpeningToStrip(&given, c, inParts)) return false;
    *strip = std::move(given);
    return true;
}

// Whether the crossings held in the work set all lie within lo..hi along
// the line from o in direction d.
bool CrossingsWithinSpan(FoldWorkSet* ws, const Point2d& o, const Vector2d& d, double lo, double hi) {
    const double tol = Tol();
    for (int i = 1; i <= ws->PointList()->Count(); ++i) {
        Point2d at(0, 0);
        ws->PointList()->Read(&at, i);
        const double a = Across(at, o, d);
        if (a < lo - tol || a > hi + tol) return false;
    }
    return true;
}

// P running on over the near line into the strip, as wide as the strip
// there, with a cut-out of P reaching over the line or lying beyond it
// under the strip: P is cut along the line (a crossing cut-out's near part
// a notch of P's new edge, its far part one of the band of P beyond the
// line, a cut-out beyond the line one of the band's), and the strip's near
// part up to a line Lt across it takes the band's shape there: the strip
// and the band are cut along Lt (the band only where it runs on past Lt)
// and the strip's far part is joined to the band's near part. Lt is the
// band's own far edge when that lies inside the strip, else a line between
// the cut-outs and the strip's far line. False, P and the strip as they
// were, for any other shape: material of P beside the strip, a band
// reaching past the strip's ends or not meeting its sides along straight
// edges, a cut-out reaching over the strip's far line. With sidesOpened, P
// is the part under the strip of a parent cut along the strip's sides
// through a hole reaching over the line: that hole's part is a notch of
// P's side, crossing the line, and the band meets the side along the
// notch's arc before its straight edge.
bool ShareCutOutsAcrossNearLine(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, std::int32_t B,
                                const fold_detail::Piece& pieceP, const fold_detail::Piece& pieceB,
                                const Entity2d& L1, const Point2d& E1, const Vector2d& D, const Vector2d& U, double lo,
                                double hi, double width, bool sidesOpened = false) {
    const double tol = Tol();
    // A cut-out of P lying wholly beyond the line under the strip is one of
    // the strip's, as one reaching over the line gives the strip its far part.
    auto beyondLine = [&]() {
        for (const fold_detail::Sub& sub : pieceP.subs)
            for (const fold_detail::Loop& c : sub.cutouts) {
                bool inside = !c.empty();
                for (const fold_detail::Edge& e : c)
                    for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)}) {
                        const double a = Across(q, E1, D), u = Across(q, E1, U);
                        inside = inside && u > -tol && u < width - tol && a > lo + tol && a < hi - tol;
                    }
                if (inside) return true;
            }
        return false;
    };
    fold_detail::CutLine on;
    if (pieceB.subs.size() != 1 || !(sidesOpened || CutOutAcross(pieceP, L1) || beyondLine()) ||
        !fold_detail::MakeCutLine(L1, &on) ||
        !NearMaterialWithinSpan(pieceP, on, lo, hi))
        return false;
    const fold_detail::WorkFlanges work(flat, {kFlangeType, kFlangeType, kFlangeType, kBendType});
    const std::int32_t near = work[0], band = work[1], bandNear = work[2], beyond = work[3];
    if (!work.Taken()) return false;
    // Where P runs on beside the strip too (relief slots beside a tab), only
    // the span under the strip is cut.
    const int collect = KeepCrossingsIn(ws, flat, P, L1, E1, D, lo, hi) ? 0 : 1;
    // A cut running on past the strip's span (P running on beside the strip
    // from a hole of its own across the line there) would leave a band wider
    // than the strip: not this shape, and the cut would open that hole.
    if (collect == 0 && !CrossingsWithinSpan(ws, E1, D, lo, hi)) return false;
    if (ws->SplitFlange(&L1, P, near, band, 2, collect) != 0) return false;
    fold_detail::Piece pieceBand;
    if (!fold_detail::ReadPiece(flat, band, &pieceBand) || pieceBand.subs.size() != 1) return false;
    auto onSide = [&](const Point2d& q) {
        const double a = Across(q, E1, D);
        return std::fabs(a - lo) < tol || std::fabs(a - hi) < tol;
    };
    // How deep the band runs, how deep the cut-outs' far parts (its edges
    // off the line and off the strip's sides) reach, and whether its far
    // edge runs straight across the strip's whole span.
    double depth = 0, cuts = 0;
    bool farEdge = false;
    for (const fold_detail::Edge& e : pieceBand.subs[0].outline) {
        const Point2d q[3] = {e.S(), e.E(), e.geom.PointAt(0.5)};
        bool inner = true, onNear = true;
        for (const Point2d& x : q) {
            const double a = Across(x, E1, D), u = Across(x, E1, U);
            if (a < lo - tol || a > hi + tol) return false;
            depth = std::max(depth, u);
            inner = inner && !onSide(x);
            onNear = onNear && std::fabs(u) < tol;
        }
        if (inner && !onNear)
            for (const Point2d& x : q) cuts = std::max(cuts, Across(x, E1, U));
        const double u0 = Across(q[0], E1, U), u1 = Across(q[1], E1, U);
        farEdge = farEdge || (e.IsLine() && std::fabs(u0 - u1) < tol && onSide(q[0]) && onSide(q[1]) &&
                              std::fabs(Across(q[0], E1, D) - Across(q[1], E1, D)) > hi - lo - 2 * tol);
    }
    // The band's own cut-outs (P's holes beyond the line) go along with it:
    // they lie inside the strip's span and count with the cut-outs' far parts.
    for (const fold_detail::Loop& c : pieceBand.subs[0].cutouts)
        for (const fold_detail::Edge& e : c)
            for (const Point2d& x : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)}) {
                const double a = Across(x, E1, D);
                if (a < lo + tol || a > hi - tol) return false;
                cuts = std::max(cuts, Across(x, E1, U));
            }
    const bool shallow = farEdge && depth > tol && depth < width - tol;
    const double t = shallow ? depth : (cuts + std::min(depth, width)) / 2;
    if (t < cuts + tol || t > width - tol || (!shallow && t > depth - tol)) return false;
    // The band and the strip meet the strip's sides along straight edges
    // from the near line to Lt, the same edges where both end on them.
    auto straightSides = [&](const fold_detail::Piece& piece) {
        for (const fold_detail::Sub& sub : piece.subs)
            for (const fold_detail::Edge& e : sub.outline)
                for (const Point2d& x : {e.S(), e.E()}) {
                    const double u = Across(x, E1, U);
                    if (onSide(x) && u > tol && u < t - tol) return false;
                }
        return true;
    };
    if ((!sidesOpened && !straightSides(pieceBand)) || !straightSides(pieceB)) return false;
    Entity2d Lt;
    const Point2d at = E1 + U * t;
    Lt.SetLine(at, at + D);
    std::int32_t shaped = band;
    if (!shallow) {
        if (ws->SplitFlange(&Lt, band, bandNear, 0, 2, 1) != 0) return false;
        shaped = bandNear;
    }
    if (ws->SplitFlange(&Lt, B, 0, beyond, 2, 1) != 0) return false;
    fold_detail::Piece farPart, nearPart;
    if (!fold_detail::ReadPiece(flat, beyond, &farPart) || !fold_detail::ReadPiece(flat, shaped, &nearPart))
        return false;
    const double expected = fold_detail::PieceArea(farPart) + fold_detail::PieceArea(nearPart);
    if (ws->JoinFlanges(beyond, shaped, beyond, 1, 0, 0) != 0) return false;
    fold_detail::Piece joined;
    if (!fold_detail::ReadPiece(flat, beyond, &joined) || joined.subs.size() != 1 ||
        std::fabs(fold_detail::PieceArea(joined) - expected) > tol * (hi - lo + width))
        return false;
    fold_detail::GiveFigures(flat, near, P, true);
    fold_detail::GiveFigures(flat, beyond, B, true);
    return true;
}

// A cut-out of the child across the far line, where the strip meets the
// child: the child is cut along the line with the cut-out's far part a
// notch of its new edge, and the strip takes the cut-out's near part as a
// notch of its far edge, as a parent's hole across the near line is
// shared. False, nothing written, for any other shape.
bool OpenChildCutOuts(ModelDb* flat, std::int32_t B, std::int32_t K, const Entity2d& L1, const Entity2d& L2) {
    fold_detail::Piece child, strip, cut;
    if (!fold_detail::ReadPiece(flat, K, &child) || !CutOutAcross(child, L2) || !fold_detail::ReadPiece(flat, B, &strip))
        return false;
    const Point2d e2 = *L2.StartPoint();
    const Vector2d d = UnitOf(Vector2d(*L2.EndPoint() - e2));
    double lo = 0, hi = 0;
    if (!AlongSpan(strip, e2, d, &lo, &hi)) return false;
    const double depth = std::fabs(Across(*L1.StartPoint(), e2, Vector2d(-d.y(), d.x())));
    const fold_detail::CutLine far{e2, d * -1.0};
    if (!fold_detail::NotchAroundCutOuts(child, far, -hi, -lo, depth, 2, &cut, &strip)) return false;
    return fold_detail::WritePiece(flat, K, &cut, 0) && fold_detail::WritePiece(flat, B, &strip, 0);
}

// The cut-outs of the child lying wholly on the strip's side of the far
// line (inside the bend zone) added to the strip at their flat place, which
// the strip holds: the cut along the far line drops them with the child's
// part there. Whether the strip was written.
bool GiveChildCutOutsToStrip(ModelDb* flat, std::int32_t B, std::int32_t K, const Entity2d& L1, const Entity2d& L2) {
    fold_detail::Piece child, strip;
    if (!fold_detail::ReadPiece(flat, K, &child) || !fold_detail::ReadPiece(flat, B, &strip) || strip.subs.size() != 1)
        return false;
    const Point2d e2 = *L2.StartPoint();
    const Vector2d d = UnitOf(Vector2d(*L2.EndPoint() - e2));
    double lo = 0, hi = 0;
    if (!AlongSpan(strip, e2, d, &lo, &hi)) return false;
    const double depth = std::fabs(Across(*L1.StartPoint(), e2, Vector2d(-d.y(), d.x())));
    // A cut-out touching the line from the strip's side, within the
    // tolerance, lies on the strip as well (the band's test takes a point
    // within the tolerance of the line as on it).
    const fold_detail::CutLine far{e2, d * -1.0};
    if (!GiveBandCutOutsTo(child, far, -hi, -lo, depth, &strip, true)) return false;
    // The child gives them up before it is cut: one touching the line would
    // be taken into the cut as a piece of the child's outline. (One lying
    // inside a hole the strip has there leaves the strip as it was.)
    std::size_t given = 0;
    for (fold_detail::Sub& sub : child.subs) {
        std::vector<fold_detail::Loop> kept;
        for (fold_detail::Loop& c : sub.cutouts) {
            double deepest = 0;
            if (!LoopBeyondLine(c, far, -hi, -lo, &deepest))
                kept.push_back(std::move(c));
            else
                ++given;
        }
        sub.cutouts = std::move(kept);
    }
    if (given == 0) return false;
    return fold_detail::WritePiece(flat, B, &strip, 0) && fold_detail::WritePiece(flat, K, &child, 0);
}

// The joints of the flange's cut-outs lying within the tolerance of the
// line put on it (a corner between straight edges moved square onto it, a
// circle's joint turned along the circle to its crossing): a cut along the
// line runs its new edges to where it meets them, on the line, and a joint
// left off it would leave the cut-out's loop open there by that much.
void JointsOntoLine(ModelDb* flat, std::int32_t id, const Entity2d& line) {
    fold_detail::Piece piece;
    fold_detail::CutLine cut;
    if (!fold_detail::MakeCutLine(line, &cut) || !fold_detail::ReadPiece(flat, id, &piece)) return;
    if (fold_detail::PutCutOutJointsOnLine(&piece, cut) > 0) fold_detail::WritePiece(flat, id, &piece, 0);
}

// The corners of the flange's outline lying within the tolerance of the
// line put on it: a straight stub ending just short of the line, or just
// past it, would leave a sliver thinner than the tolerance for the cut
// (beside a rounded corner, a gap in the outlines the cut leaves). The cut
// meets the flange where the strip lies along the line, lo..hi (abscissae
// from o along it), and along the outline's edges lying on the line from
// there: a corner elsewhere beside the line's carrier stays where it is.
// Whether the flange was written.
bool OutlineCornersOntoLine(ModelDb* flat, std::int32_t id, const Entity2d& line, const Point2d& o, double lo,
                            double hi) {
    fold_detail::Piece piece;
    fold_detail::CutLine cut;
    if (!fold_detail::MakeCutLine(line, &cut) || !fold_detail::ReadPiece(flat, id, &piece)) return false;
    const double from = cut.Abscissa(o);
    const int lines = fold_detail::PutOutlineCornersOnLine(&piece, cut, from + lo, from + hi);
    return lines + fold_detail::PutArcJointsOnLine(&piece, cut) > 0 && fold_detail::WritePiece(flat, id, &piece, 0);
}

// A piece of the strip's outline too short to be held on the bend's inside
// face (a hole's corner just off a bend line) comes back from the bend as a
// point, and the loop open by its length: made the line again between the
// edges it joined. Whether the strip was written.
bool BridgeStripPoints(ModelDb* flat, std::int32_t B) {
    fold_detail::Piece strip;
    if (!fold_detail::ReadPiece(flat, B, &strip)) return false;
    const double tol = Tol();
    bool bridged = false;
    for (fold_detail::Sub& sub : strip.subs) {
        std::vector<fold_detail::Loop*> loops{&sub.outline};
        for (fold_detail::Loop& c : sub.cutouts) loops.push_back(&c);
        for (fold_detail::Loop* loop : loops) {
            if (loop->size() < 3) continue;
            fold_detail::Loop out;
            for (std::size_t k = 0; k < loop->size(); ++k) {
                const fold_detail::Edge& e = (*loop)[k];
                out.push_back(e);
                const Point2d end = e.E(), next = (*loop)[(k + 1) % loop->size()].S();
                const double gap = std::hypot(next.x() - end.x(), next.y() - end.y());
                if (gap < tol || gap > 10 * tol) continue;
                fold_detail::Edge line = e;
                line.geom.SetLine(end, next);
                line.pointMode = 1;
                line.source = line.partner = line.written = 0;
                line.partnerMode = line.tag = 0;
                line.group = line.groupType = line.groupFlagC = line.groupMark = 0;
                out.push_back(std::move(line));
                bridged = true;
            }
            *loop = std::move(out);
        }
    }
    return bridged && fold_detail::WritePiece(flat, B, &strip, 0);
}

// Straight plain edges of the piece's outlines that follow each other
// along one line, meeting at abscissa lo or hi along d from o (and, with
// across, that far across d), made one edge each: the cuts across along a
// strip's sides and the joins leave them in pieces there. Arcs stay as
// they are: a hole's part is kept in the elements it came in.
void JoinRunsAt(fold_detail::Piece* p, const Point2d& o, const Vector2d& d, double lo, double hi,
                const double* across) {
    const double tol = Tol();
    const Vector2d n(-d.y(), d.x());
    auto at = [&](const Point2d& q) {
        const double a = Across(q, o, d);
        return (std::fabs(a - lo) < tol || std::fabs(a - hi) < tol) &&
               (!across || std::fabs(Across(q, o, n) - *across) < tol);
    };
    for (fold_detail::Sub& sub : p->subs) {
        fold_detail::Loop& loop = sub.outline;
        bool changed = true;
        while (changed && loop.size() > 3) {
            changed = false;
            for (std::size_t i = 0; i < loop.size() && loop.size() > 3; ++i) {
                const std::size_t j = (i + 1) % loop.size();
                const fold_detail::Edge& a = loop[i];
                const fold_detail::Edge& b = loop[j];
                if (!a.IsLine() || !b.IsLine() || a.IsBendLine() || b.IsBendLine() || a.pointMode != b.pointMode)
                    continue;
                const Point2d as = a.S(), ae = a.E(), bs = b.S(), be = b.E();
                if (std::hypot(ae.x() - bs.x(), ae.y() - bs.y()) > tol || !at(ae)) continue;
                const double ax = ae.x() - as.x(), ay = ae.y() - as.y(), bx = be.x() - bs.x(), by = be.y() - bs.y();
                const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
                if (la < tol || lb < tol || ax * bx + ay * by <= 0 || std::fabs(ax * by - ay * bx) > tol * (la + lb))
                    continue;
                fold_detail::Edge whole = a;
                whole.geom.SetLine(as, be);
                whole.source = whole.partner = whole.written = 0;
                whole.partnerMode = 0;
                whole.tag = 0;
                if (a.group != b.group) whole.group = whole.groupType = whole.groupFlagC = whole.groupMark = 0;
                loop[i] = whole;
                loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(j));
                changed = true;
            }
        }
    }
}

// The loose work records a cut-and-join makes: each dropped when it is
// released, the rest when the work ends, whatever its outcome.
class LooseRecords {
public:
    explicit LooseRecords(ModelDb* flat) : flat_(flat) {}
    LooseRecords(const LooseRecords&) = delete;
    LooseRecords& operator=(const LooseRecords&) = delete;
    ~LooseRecords() {
        for (std::int32_t id : made_) fold_detail::DropFlange(flat_, id);
    }
    std::int32_t Make(int type) {
        const std::int32_t id = fold_detail::AppendLooseFlange(flat_, type);
        made_.push_back(id);
        return id;
    }
    // A record not made here (P itself) is left alone.
    void Release(std::int32_t id) {
        const auto at = std::find(made_.begin(), made_.end(), id);
        if (at == made_.end()) return;
        made_.erase(at);
        fold_detail::DropFlange(flat_, id);
    }

private:
    ModelDb* flat_;
    std::vector<std::int32_t> made_;
};

// The frame of a strip's far line L2 for a share of the child K's
// cut-outs across it: the child's record type, the line's start E2 and
// direction D, U across it towards the child (the strip behind the line),
// the strip's width to its near line L1 and its span lo..hi along D. False
// where the child's record or the strip's span is missing.
bool FarLineFrame(ModelDb* flat, std::int32_t K, const fold_detail::Piece& strip, const Entity2d& L1,
                  const Entity2d& L2, int* typeK, Point2d* E2, Vector2d* D, Vector2d* U, double* width, double* lo,
                  double* hi) {
    {
        FlangeHandle h(flat, K);
        if (h.RawId() <= 0) return false;
        *typeK = h.Buffer().Type();
    }
    *E2 = *L2.StartPoint();
    *D = UnitOf(Vector2d(*L2.EndPoint() - *E2));
    *U = Vector2d(-D->y(), D->x());
    *width = std::fabs(Across(*L1.StartPoint(), *E2, *U));
    return AlongSpan(strip, *E2, *D, lo, hi);
}

bool ReachAlong(const fold_detail::Edge& e, const Vector2d& n, double* reach);

// The least depth from the far line through e2 (along -u) that the strip's
// plain edges inside its span lo..hi reach: where a notch of the parent
// (its hole across the near line) comes nearest the far line; floor where
// none comes nearer.
double NotchReachInStrip(const fold_detail::Piece& strip, const Point2d& e2, const Vector2d& d, const Vector2d& u,
                         double lo, double hi, double floor) {
    const double tol = Tol();
    const double base = e2.x() * u.x() + e2.y() * u.y();
    double least = floor;
    for (const fold_detail::Sub& sub : strip.subs)
        for (const fold_detail::Edge& e : sub.outline) {
            const double a = Across(e.geom.PointAt(0.5), e2, d);
            double up = 0;
            if (e.IsBendLine() || a < lo + tol || a > hi - tol || !ReachAlong(e, u, &up)) continue;
            least = std::min(least, base - up);
        }
    return least;
}

// A cut-out of the child across the far line, where the strip meets the
// child, on the records, as a parent's hole across the near line is
// shared: the child is cut along the line (the cut-out's far part a notch
// of its new edge, its near part one of the band of the child on the
// strip's side), and the strip's far part from a line Lt across it takes
// the band's shape there: the strip and the band are cut along Lt (the
// band only where it runs on past Lt) and the strip's near part is joined
// to the band's far part. Lt is the band's own edge when that lies inside
// the strip, else a line between the cut-outs and the strip's near line.
// False, the child and the strip as they were, for any other shape: a
// band reaching past the strip's ends or not meeting both its sides along
// straight edges, a cut-out reaching over the strip's near line.
bool ShareChildCutOutsAcrossFarLine(FoldWorkSet* ws, ModelDb* flat, std::int32_t B, std::int32_t K,
                                    const Entity2d& L1, const Entity2d& L2) {
    const double tol = Tol();
    fold_detail::Piece child, pieceB;
    if (!fold_detail::ReadPiece(flat, K, &child) || !CutOutAcross(child, L2) ||
        !fold_detail::ReadPiece(flat, B, &pieceB) || pieceB.subs.size() != 1)
        return false;
    int typeK = 0;
    Point2d E2;
    Vector2d D, U;
    double width = 0, lo = 0, hi = 0;
    if (!FarLineFrame(flat, K, pieceB, L1, L2, &typeK, &E2, &D, &U, &width, &lo, &hi)) return false;
    LooseRecords loose(flat);
    const std::int32_t kept = loose.Make(typeK);
    const std::int32_t band = loose.Make(kBendType);
    const std::int32_t bandFar = loose.Make(kBendType);
    const std::int32_t within = loose.Make(kBendType);
    if (!kept || !band || !bandFar || !within) return false;
    if (ws->SplitFlange(&L2, K, band, kept, 3, 1) != 0) return false;
    fold_detail::Piece pieceBand;
    if (!fold_detail::ReadPiece(flat, band, &pieceBand) || pieceBand.subs.size() != 1) return false;
    auto onSide = [&](const Point2d& q) {
        const double a = Across(q, E2, D);
        return std::fabs(a - lo) < tol || std::fabs(a - hi) < tol;
    };
    // How deep the band runs into the strip, how deep the cut-outs' near
    // parts (its edges off the line and off the strip's sides) reach,
    // whether its edge inside the strip runs straight across the strip's
    // whole span, and whether it meets both of the strip's sides.
    double depth = 0, cuts = 0;
    bool innerEdge = false, meetsLo = false, meetsHi = false;
    for (const fold_detail::Edge& e : pieceBand.subs[0].outline) {
        const Point2d q[3] = {e.S(), e.E(), e.geom.PointAt(0.5)};
        bool inner = true, onFar = true;
        for (const Point2d& x : q) {
            const double a = Across(x, E2, D), u = -Across(x, E2, U);
            if (a < lo - tol || a > hi + tol) return false;
            depth = std::max(depth, u);
            inner = inner && !onSide(x);
            onFar = onFar && std::fabs(u) < tol;
            meetsLo = meetsLo || std::fabs(a - lo) < tol;
            meetsHi = meetsHi || std::fabs(a - hi) < tol;
        }
        if (inner && !onFar)
            for (const Point2d& x : q) cuts = std::max(cuts, -Across(x, E2, U));
        const double u0 = Across(q[0], E2, U), u1 = Across(q[1], E2, U);
        innerEdge = innerEdge || (e.IsLine() && std::fabs(u0 - u1) < tol && onSide(q[0]) && onSide(q[1]) &&
                                  std::fabs(Across(q[0], E2, D) - Across(q[1], E2, D)) > hi - lo - 2 * tol);
    }
    if (!meetsLo || !meetsHi) return false;
    for (const fold_detail::Loop& c : pieceBand.subs[0].cutouts)
        for (const fold_detail::Edge& e : c)
            for (const Point2d& x : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)}) {
                const double a = Across(x, E2, D);
                if (a < lo + tol || a > hi - tol) return false;
                cuts = std::max(cuts, -Across(x, E2, U));
            }
    bool shallow = innerEdge && depth > tol && depth < width - tol;
    double t = shallow ? depth : (cuts + std::min(depth, width)) / 2;
    if (t < cuts + tol || t > width - tol || (!shallow && t > depth - tol)) return false;
    // Lt has to cross the strip at its two sides only (lo and hi are the
    // strip's own span, so every crossing lies between them): a hole of the
    // parent across the near line leaves a notch in the strip's near edge,
    // and a cut through it would leave the notch's two walls on either
    // side; a line through the part of a parent's hole the strip holds
    // would cut that part off the strip. Another line between the
    // cut-outs' reach and the band's depth where the middle one is not
    // clear.
    auto clearIn = [&](const fold_detail::Piece& piece, double u) {
        return fold_detail::Crossings(piece, fold_detail::CutLine{E2 - U * u, D}).size() == 2;
    };
    auto clearAt = [&](double u) { return clearIn(pieceB, u); };
    // The band is cut along Lt too (unless Lt is its own edge): clear of
    // its cut-outs' near parts as well, whose reach is only sampled above.
    if (!clearAt(t) || (!shallow && !clearIn(pieceBand, t))) {
        // Where the band's own edge inside the strip runs through the notch
        // of a parent's hole, the band is cut along a line short of it.
        shallow = false;
        const double from = cuts, to = std::min(depth, width);
        double best = -1;
        const int steps = 32;
        for (int i = 1; i < steps; ++i) {
            const double u = from + (to - from) * i / steps;
            if (u < cuts + tol || u > to - tol || !clearAt(u) || !clearIn(pieceBand, u)) continue;
            if (best < 0 || std::fabs(u - t) < std::fabs(best - t)) best = u;
        }
        // A gap between the cut-outs' reach and a parent's notch in the
        // strip narrower than those steps: the line halfway across it.
        if (best < 0) {
            const double u = (cuts + NotchReachInStrip(pieceB, E2, D, U, lo, hi, to)) / 2;
            if (u >= cuts + tol && u <= to - tol && clearAt(u) && clearIn(pieceBand, u)) best = u;
        }
        if (best < 0) return false;
        t = best;
    }
    // A joint of two lines running on along the same side is no corner.
    auto straightSides = [&](const fold_detail::Piece& piece) {
        for (const fold_detail::Sub& sub : piece.subs)
            for (std::size_t i = 0; i < sub.outline.size(); ++i) {
                const fold_detail::Edge& e = sub.outline[i];
                const fold_detail::Edge& next = sub.outline[(i + 1) % sub.outline.size()];
                const Point2d x = e.E();
                const double u = -Across(x, E2, U), a = Across(x, E2, D);
                if (!onSide(x) || u <= tol || u >= t - tol) continue;
                if (!e.IsLine() || !next.IsLine() || std::fabs(Across(e.S(), E2, D) - a) > tol ||
                    std::fabs(Across(next.E(), E2, D) - a) > tol)
                    return false;
            }
        return true;
    };
    if (!straightSides(pieceBand) || !straightSides(pieceB)) return false;
    Entity2d Lt;
    const Point2d at = E2 - U * t;
    Lt.SetLine(at, at + D);
    std::int32_t shaped = band;
    if (!shallow) {
        if (ws->SplitFlange(&Lt, band, 0, bandFar, 3, 1) != 0) return false;
        shaped = bandFar;
    }
    if (ws->SplitFlange(&Lt, B, within, 0, 3, 1) != 0) return false;
    fold_detail::Piece nearPart, farPart;
    if (!fold_detail::ReadPiece(flat, within, &nearPart) || !fold_detail::ReadPiece(flat, shaped, &farPart))
        return false;
    // The strip gives up a whole band of its span and depth t.
    const double expected = fold_detail::PieceArea(nearPart) + fold_detail::PieceArea(farPart);
    if (std::fabs(fold_detail::PieceArea(pieceB) - fold_detail::PieceArea(nearPart) - t * (hi - lo)) >
        tol * (hi - lo + width))
        return false;
    if (ws->JoinFlanges(within, shaped, within, 1, 0, 0) != 0) return false;
    fold_detail::Piece joined;
    if (!fold_detail::ReadPiece(flat, within, &joined)) return false;
    {
        // The strip's sides made one element each where Lt cut them.
        const double back = -t;
        JoinRunsAt(&joined, E2, D, lo, hi, &back);
        if (!fold_detail::WritePiece(flat, within, &joined, 0)) return false;
    }
    if (joined.subs.size() != 1 ||
        std::fabs(fold_detail::PieceArea(joined) - expected) > tol * (hi - lo + width))
        return false;
    fold_detail::GiveFigures(flat, kept, K, true);
    fold_detail::GiveFigures(flat, within, B, true);
    return true;
}

// Whether q lies on an outline or (cutOutsOnly) a cut-out of the piece:
// on the line through a straight element or the circle of an arc.
bool OnCarrierOf(const fold_detail::Piece& holder, const Point2d& q, bool cutOutsOnly) {
    const double tol = Tol();
    for (const fold_detail::Sub& sub : holder.subs) {
        std::vector<const fold_detail::Loop*> loops;
        if (!cutOutsOnly) loops.push_back(&sub.outline);
        for (const fold_detail::Loop& c : sub.cutouts) loops.push_back(&c);
        for (const fold_detail::Loop* loop : loops)
            for (const fold_detail::Edge& e : *loop) {
                if (e.IsLine()) {
                    const Point2d s = e.S(), t = e.E();
                    const double l = std::hypot(t.x() - s.x(), t.y() - s.y());
                    if (l > tol &&
                        std::fabs((t.x() - s.x()) * (q.y() - s.y()) - (t.y() - s.y()) * (q.x() - s.x())) < tol * l)
                        return true;
                } else if (Entity2d::IsArc(e.geom.Type()) && e.geom.Center()) {
                    const Point2d c = *e.geom.Center(), s = e.S();
                    if (std::fabs(std::hypot(q.x() - c.x(), q.y() - c.y()) - std::hypot(s.x() - c.x(), s.y() - c.y())) <
                        tol)
                        return true;
                }
            }
    }
    return false;
}

// What the two shares of holes meeting in the strip along their common
// chord start from: the child, the strip (one face) and the parent, and
// the far line's frame (E2 on the far line, D along it, U into the child,
// the strip's width and span lo..hi along D).
struct MeetingHolesFrame {
    fold_detail::Piece child, pieceB, pieceP;
    int typeK = 0;
    Point2d E2;
    Vector2d D, U;
    double width = 0, lo = 0, hi = 0;

    double Along(const Point2d& q) const { return Across(q, E2, D); }
    double Depth(const Point2d& q) const { return -Across(q, E2, U); }
    // Inside the strip, clear of its edges.
    bool Inside(const Point2d& q) const {
        const double tol = Tol();
        return Along(q) > lo + tol && Along(q) < hi - tol && Depth(q) > tol && Depth(q) < width - tol;
    }
};

// The frame, where the child has a hole across the far line crossing the
// strip's outline at least twice inside the strip (nothing to share
// otherwise); false where not, or a piece cannot be read.
bool MeetingHolesInStrip(ModelDb* flat, std::int32_t P, std::int32_t B, std::int32_t K, const Entity2d& L1,
                         const Entity2d& L2, MeetingHolesFrame* f) {
    if (!P || !fold_detail::ReadPiece(flat, K, &f->child) || !CutOutAcross(f->child, L2) ||
        !fold_detail::ReadPiece(flat, B, &f->pieceB) || f->pieceB.subs.size() != 1 ||
        !fold_detail::ReadPiece(flat, P, &f->pieceP))
        return false;
    if (!FarLineFrame(flat, K, f->pieceB, L1, L2, &f->typeK, &f->E2, &f->D, &f->U, &f->width, &f->lo, &f->hi))
        return false;
    int crossing = 0;
    for (const fold_detail::Sub& sub : f->child.subs)
        for (const fold_detail::Loop& c : sub.cutouts)
            for (const Point2d& q : fold_detail::LoopCrossings(f->pieceB.subs[0].outline, c))
                if (f->Inside(q)) ++crossing;
    return crossing >= 2;
}

bool EndOfEdgeThroughMeetingPoints(const fold_detail::Piece& piece, const Point2d& q,
                                   const std::vector<Point2d>& meet);

// Where the strip's outline and the band's (cut off the child along the
// far line) cross on the child's holes inside the strip: the holes' two
// meeting points, into meet, and the unit direction from the first to the
// second, into C. False where the band runs past the strip's span, the
// outlines do not cross so twice, or a crossing lies at a joint of either
// outline (a cut along the chord cannot pair its ends there) other than
// the end of a straight edge running through both crossings: the cut runs
// along that edge and ends at its ends (a hole's circle meeting a slot's
// straight edge where the slot's rounded end begins).
bool CommonChord(const MeetingHolesFrame& f, const fold_detail::Piece& pieceBand, std::vector<Point2d>* meet,
                 Vector2d* C) {
    const double tol = Tol();
    for (const fold_detail::Edge& e : pieceBand.subs[0].outline)
        for (const Point2d& x : {e.S(), e.E(), e.geom.PointAt(0.5)})
            if (f.Along(x) < f.lo - tol || f.Along(x) > f.hi + tol) return false;
    meet->clear();
    for (const Point2d& q : fold_detail::LoopCrossings(f.pieceB.subs[0].outline, pieceBand.subs[0].outline))
        if (f.Inside(q) && OnCarrierOf(f.child, q, true)) meet->push_back(q);
    if (meet->size() != 2) return false;
    for (const fold_detail::Piece* piece : {&f.pieceB, &pieceBand})
        for (const fold_detail::Edge& e : piece->subs[0].outline)
            for (const Point2d& m : *meet)
                for (const Point2d& x : {e.S(), e.E()})
                    if (std::hypot(x.x() - m.x(), x.y() - m.y()) < tol &&
                        !EndOfEdgeThroughMeetingPoints(*piece, m, *meet))
                        return false;
    const Vector2d c((*meet)[1].x() - (*meet)[0].x(), (*meet)[1].y() - (*meet)[0].y());
    if (std::hypot(c.x(), c.y()) < 2 * tol) return false;
    *C = UnitOf(c);
    return true;
}

// Whether q is an end of a straight edge of the piece's outline running
// through both meeting points: where one hole's straight edge is their
// common chord, a cut along the chord runs along that edge and crosses the
// piece at the edge's ends instead of at the meeting points.
bool EndOfEdgeThroughMeetingPoints(const fold_detail::Piece& piece, const Point2d& q,
                                   const std::vector<Point2d>& meet) {
    const double tol = Tol();
    auto at = [&](const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < tol; };
    for (const fold_detail::Sub& sub : piece.subs)
        for (const fold_detail::Edge& e : sub.outline) {
            if (!e.IsLine() || (!at(e.S(), q) && !at(e.E(), q))) continue;
            bool through = true;
            for (const Point2d& m : meet) through = through && e.geom.Distance(m) < tol;
            if (through) return true;
        }
    return false;
}

// A cut along a line that runs along a plain straight edge of the piece
// (a hole's edge on the cut) leaves that edge and the cut's bend line
// running back over it in one loop: a zero-width slit, the material on
// either side of it one loop. Each such loop is parted there into the two
// it stands for, the bend line giving up the span the edge runs back
// over. The number of loops parted (0: the piece as it was).
int PartLoopsAlongRunBack(fold_detail::Piece* piece, const fold_detail::CutLine& line) {
    const double tol = Tol();
    auto onLine = [&](const fold_detail::Edge& e) {
        return e.IsLine() && std::fabs(line.Side(e.S())) < tol && std::fabs(line.Side(e.E())) < tol;
    };
    // One run back found in the loop parted into the two loops, true; false
    // where there is none or the parts would not be loops.
    auto partOnce = [&](const fold_detail::Loop& loop, fold_detail::Loop* first, fold_detail::Loop* second) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const fold_detail::Edge& plain = loop[i];
            if (plain.IsBendLine() || !onLine(plain)) continue;
            const double p = line.Abscissa(plain.S()), q = line.Abscissa(plain.E());
            for (std::size_t j = 0; j < loop.size(); ++j) {
                const fold_detail::Edge& bend = loop[j];
                if (j == i || !bend.IsBendLine() || !onLine(bend)) continue;
                // The bend line runs a..b and the edge back over it, q..p
                // within it in a..b's order.
                const double a = line.Abscissa(bend.S()), b = line.Abscissa(bend.E());
                if ((b - a) * (q - p) >= 0 || std::min(p, q) < std::min(a, b) - tol ||
                    std::max(p, q) > std::max(a, b) + tol)
                    continue;
                auto span = [&](const Point2d& from, const Point2d& to) {
                    fold_detail::Edge e = bend;
                    e.geom.SetLine(from, to);
                    e.source = e.partner = e.written = 0;
                    e.partnerMode = e.tag = 0;
                    return e;
                };
                auto after = [&](std::size_t k) { return (k + 1) % loop.size(); };
                // One loop runs from the edge's end round to the bend line
                // and along it back to that end; the other from the bend
                // line's rest round to the edge's start.
                first->clear();
                second->clear();
                for (std::size_t k = after(i); k != j; k = after(k)) first->push_back(loop[k]);
                if (std::fabs(a - q) > tol) first->push_back(span(bend.S(), plain.E()));
                if (std::fabs(p - b) > tol) second->push_back(span(plain.S(), bend.E()));
                for (std::size_t k = after(j); k != i; k = after(k)) second->push_back(loop[k]);
                return first->size() >= 2 && second->size() >= 2;
            }
        }
        return false;
    };
    int parted = 0;
    std::vector<fold_detail::Sub> subs;
    for (const fold_detail::Sub& sub : piece->subs) {
        std::vector<fold_detail::Loop> loops{sub.outline};
        for (std::size_t n = 0; n < loops.size(); ++n) {
            fold_detail::Loop first, second;
            while (partOnce(loops[n], &first, &second)) {
                loops[n] = std::move(first);
                loops.push_back(std::move(second));
                ++parted;
            }
        }
        if (loops.size() == 1) {
            subs.push_back(sub);
            continue;
        }
        // Each part a sub of its own, each cut-out with the part holding it
        // and each thickness line with the part it lies on.
        const std::size_t at = subs.size();
        for (fold_detail::Loop& loop : loops) {
            fold_detail::Sub part = sub;
            part.outline = std::move(loop);
            part.cutouts.clear();
            part.width.clear();
            if (subs.size() > at) part.kept.clear();
            subs.push_back(std::move(part));
        }
        for (const fold_detail::Loop& c : sub.cutouts) {
            std::size_t into = at;
            for (std::size_t n = at; n < subs.size(); ++n)
                if (!c.empty() && fold_detail::PointInLoop(subs[n].outline, c.front().geom.PointAt(0.5))) into = n;
            subs[into].cutouts.push_back(c);
        }
        for (const fold_detail::Edge& w : sub.width) {
            std::size_t into = at;
            double best = -1;
            for (std::size_t n = at; n < subs.size(); ++n)
                for (const fold_detail::Edge& e : subs[n].outline) {
                    const double d = e.geom.Distance(w.geom.PointAt(0.5));
                    if (best < 0 || d < best) best = d, into = n;
                }
            subs[into].width.push_back(w);
        }
    }
    piece->subs = std::move(subs);
    return parted;
}

// The bend lines of the piece along the line cut where the other piece's
// bend lines along it end, and their parts no bend line of the other runs
// along made plain edges: a join along the line then meets lines ending
// at the same points on both sides, and what is left beside a hole's edge
// on the line is the other piece's own edge there. The number of parts
// made plain.
int PlainWhereUnfaced(fold_detail::Piece* piece, const fold_detail::Piece& other, const fold_detail::CutLine& line) {
    const double tol = Tol();
    auto onLine = [&](const fold_detail::Edge& e) {
        return e.IsLine() && e.IsBendLine() && std::fabs(line.Side(e.S())) < tol && std::fabs(line.Side(e.E())) < tol;
    };
    std::vector<std::pair<double, double>> faced;
    for (const fold_detail::Sub& sub : other.subs)
        for (const fold_detail::Edge& e : sub.outline)
            if (onLine(e)) {
                const double a = line.Abscissa(e.S()), b = line.Abscissa(e.E());
                faced.emplace_back(std::min(a, b), std::max(a, b));
            }
    int plain = 0;
    for (fold_detail::Sub& sub : piece->subs) {
        fold_detail::Loop out;
        for (const fold_detail::Edge& e : sub.outline) {
            if (!onLine(e)) {
                out.push_back(e);
                continue;
            }
            const double a = line.Abscissa(e.S()), b = line.Abscissa(e.E());
            std::vector<double> at{a, b};
            for (const auto& [f0, f1] : faced)
                for (double x : {f0, f1})
                    if (x > std::min(a, b) + tol && x < std::max(a, b) - tol) at.push_back(x);
            std::sort(at.begin(), at.end());
            if (b < a) std::reverse(at.begin(), at.end());
            const Point2d o = line.origin;
            auto point = [&](double x) { return o + line.dir * x; };
            for (std::size_t k = 0; k + 1 < at.size(); ++k) {
                if (std::fabs(at[k + 1] - at[k]) < tol) continue;
                const double mid = (at[k] + at[k + 1]) / 2;
                bool covered = false;
                for (const auto& [f0, f1] : faced) covered = covered || (mid > f0 && mid < f1);
                fold_detail::Edge part = e;
                if (at.size() > 2) {
                    part.geom.SetLine(k == 0 ? e.S() : point(at[k]), k + 2 == at.size() ? e.E() : point(at[k + 1]));
                    part.source = part.partner = part.written = 0;
                    part.partnerMode = part.tag = 0;
                }
                if (!covered) {
                    part.pointMode = 1;
                    part.source = part.partner = part.written = 0;
                    part.partnerMode = part.tag = 0;
                    ++plain;
                }
                out.push_back(std::move(part));
            }
        }
        sub.outline = std::move(out);
    }
    return plain;
}

// A hole of the parent across the near line and one of the child across
// the far line meeting in the strip, on the records. No line parallel to
// the bend lines runs clear of both there, but the line through the two
// points where their outlines cross (their common chord) parts them: on
// its near side the child's hole lies within the parent's, on its far side
// the parent's within the child's. The strip is cut along the chord and
// keeps its near side, the band of the child on the strip's side of the far
// line is cut along it and keeps its far side, and the two are joined along
// the chord: the strip less both holes, their common part once, in two
// pieces where the holes run right across it, no outline crossing itself.
// False, the child and the strip as they were, where the outlines do not
// cross twice inside the strip, the chord leaves the strip other than
// through its two sides, or the band does not cover the strip from the
// chord to the far line.
bool ShareMeetingCutOutsAlongChord(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, std::int32_t B, std::int32_t K,
                                   const Entity2d& L1, const Entity2d& L2) {
    const double tol = Tol();
    MeetingHolesFrame f;
    if (!MeetingHolesInStrip(flat, P, B, K, L1, L2, &f)) return false;
    fold_detail::Piece &child = f.child, &pieceB = f.pieceB, &pieceP = f.pieceP;
    const int typeK = f.typeK;
    const Point2d E2 = f.E2;
    const Vector2d D = f.D, U = f.U;
    const double width = f.width, lo = f.lo, hi = f.hi;
    auto dot = [](const Vector2d& a, const Vector2d& b) { return a.x() * b.x() + a.y() * b.y(); };
    auto along = [&](const Point2d& q) { return f.Along(q); };
    auto depth = [&](const Point2d& q) { return f.Depth(q); };
    auto inside = [&](const Point2d& q) { return f.Inside(q); };
    LooseRecords loose(flat);
    const std::int32_t kept = loose.Make(typeK);
    const std::int32_t band = loose.Make(kBendType);
    const std::int32_t nearSide = loose.Make(kBendType);
    const std::int32_t farSide = loose.Make(kBendType);
    if (!kept || !band || !nearSide || !farSide) return false;
    if (ws->SplitFlange(&L2, K, band, kept, 3, 1) != 0) return false;
    fold_detail::Piece pieceBand;
    if (!fold_detail::ReadPiece(flat, band, &pieceBand) || pieceBand.subs.size() != 1) return false;
    std::vector<Point2d> meet;
    Vector2d C;
    if (!CommonChord(f, pieceBand, &meet, &C)) return false;
    if (dot(C, D) < 0) C = C * -1.0;
    // The chord's depth where it meets each side of the strip: it has to
    // leave the strip through the sides, the near line wholly on one side
    // of it and the far line on the other.
    const double ca = dot(C, D), cd = -dot(C, U);
    if (ca < 1e-6) return false;
    auto chordDepth = [&](double a) { return depth(meet[0]) + (a - along(meet[0])) * cd / ca; };
    for (double a : {lo, hi})
        if (chordDepth(a) < tol || chordDepth(a) > width - tol) return false;
    // Each side's material beside the chord is the strip's own: the kept
    // side's outline runs along the sides, its bend line and its own hole
    // only, and the band covers the strip from the chord to the far line.
    auto ownSide = [&](const fold_detail::Piece& piece, bool nearKept, const fold_detail::Piece& holder) {
        for (const fold_detail::Edge& e : piece.subs[0].outline)
            for (const Point2d& x : {e.S(), e.E(), e.geom.PointAt(0.5)}) {
                if (!inside(x)) continue;
                const double off = depth(x) - chordDepth(along(x));
                if ((nearKept ? off > tol : off < -tol) && !OnCarrierOf(holder, x, false)) return false;
            }
        return true;
    };
    if (!ownSide(pieceB, true, pieceP) || !ownSide(pieceBand, false, child)) return false;
    const fold_detail::CutLine chord{meet[0], C};
    // Crossed only at its two sides and where the holes cross: a band
    // ending short of the chord at a side is crossed at its own edge there.
    // Set where the chord runs along a straight edge of a hole.
    bool alongEdge = false;
    auto crossedAtSidesAndHoles = [&](const fold_detail::Piece& piece) {
        int sides = 0, holes = 0, other = 0, edgeEnds = 0;
        for (const fold_detail::Crossing& c : fold_detail::Crossings(piece, chord)) {
            const double a = along(c.point);
            if (a < lo - tol || a > hi + tol) continue;
            const auto near = [&](const Point2d& m) { return std::hypot(c.point.x() - m.x(), c.point.y() - m.y()) < tol; };
            // A meeting point at such an edge's end is that end.
            if (std::fabs(a - lo) < tol || std::fabs(a - hi) < tol)
                ++sides;
            else if (EndOfEdgeThroughMeetingPoints(piece, c.point, meet))
                ++edgeEnds;
            else if (near(meet[0]) || near(meet[1]))
                ++holes;
            else
                ++other;
        }
        if (holes == 0 && edgeEnds == 2) alongEdge = true;
        return sides == 2 && (holes == 2 || (holes == 0 && edgeEnds == 2)) && other == 0;
    };
    if (!crossedAtSidesAndHoles(pieceB) || !crossedAtSidesAndHoles(pieceBand)) return false;
    Entity2d Lc;
    Lc.SetLine(meet[0], meet[0] + C);
    // The right of the chord, as it runs, towards the near line or not.
    const bool nearRight = -dot(Vector2d(C.y(), -C.x()), U) > 0;
    if (ws->SplitFlange(&Lc, B, nearRight ? nearSide : 0, nearRight ? 0 : nearSide, 3, 1) != 0 ||
        ws->SplitFlange(&Lc, band, nearRight ? 0 : farSide, nearRight ? farSide : 0, 3, 1) != 0)
        return false;
    // Where the chord runs along a hole's straight edge, the side holding
    // that edge comes from the cut as one loop running out along the edge
    // and back along the cut: parted there. Its bend lines along the chord
    // are then shorter than the other side's, which are cut where they end,
    // the rest of them a plain edge beside the hole.
    if (alongEdge) {
        fold_detail::Piece halves[2];
        const std::int32_t ids[2] = {nearSide, farSide};
        for (int i = 0; i < 2; ++i) {
            if (!fold_detail::ReadPiece(flat, ids[i], &halves[i])) return false;
            PartLoopsAlongRunBack(&halves[i], chord);
        }
        for (int i = 0; i < 2; ++i) PlainWhereUnfaced(&halves[i], halves[1 - i], chord);
        for (int i = 0; i < 2; ++i)
            if (!fold_detail::WritePiece(flat, ids[i], &halves[i], 0)) return false;
    }
    fold_detail::Piece nearPart, farPart;
    if (!fold_detail::ReadPiece(flat, nearSide, &nearPart) || !fold_detail::ReadPiece(flat, farSide, &farPart) ||
        nearPart.subs.empty() || nearPart.subs.size() != farPart.subs.size())
        return false;
    const double expected = fold_detail::PieceArea(nearPart) + fold_detail::PieceArea(farPart);
    if (ws->JoinFlanges(nearSide, farSide, nearSide, 1, 0, 0) != 0) return false;
    fold_detail::Piece joined;
    if (!fold_detail::ReadPiece(flat, nearSide, &joined)) return false;
    // The strip's sides made one element each where the chord cut them.
    JoinRunsAt(&joined, E2, D, lo, hi, nullptr);
    if (!fold_detail::WritePiece(flat, nearSide, &joined, 0)) return false;
    if (joined.subs.size() != nearPart.subs.size() ||
        std::fabs(fold_detail::PieceArea(joined) - expected) > tol * (hi - lo + width))
        return false;
    for (const fold_detail::Sub& sub : joined.subs)
        for (const fold_detail::Edge& e : sub.outline)
            if (e.IsBendLine() && std::fabs(Across(e.geom.PointAt(0.5), meet[0], Vector2d(-C.y(), C.x()))) < tol)
                return false;
    {
        fold_detail::Piece check = joined;
        if (fold_detail::PartSelfCrossingOutlines(&check) != 0) return false;
    }
    fold_detail::GiveFigures(flat, kept, K, true);
    fold_detail::GiveFigures(flat, nearSide, B, true);
    return true;
}

// The furthest an element reaches along the unit vector n (its ends, and
// for an arc the point of its circle furthest that way where the arc runs
// through it), into *reach. False for an element neither straight nor an
// arc.
bool ReachAlong(const fold_detail::Edge& e, const Vector2d& n, double* reach) {
    auto at = [&](const Point2d& q) { return q.x() * n.x() + q.y() * n.y(); };
    double best = std::max(at(e.S()), at(e.E()));
    if (!e.IsLine()) {
        if (!Entity2d::IsArc(e.geom.Type()) || !e.geom.Center()) return false;
        const Point2d c = *e.geom.Center(), s = e.S();
        const double r = std::hypot(s.x() - c.x(), s.y() - c.y());
        const Point2d top(c.x() + n.x() * r, c.y() + n.y() * r);
        if (e.geom.Distance(top) < Tol()) best = std::max(best, at(top));
    }
    *reach = best;
    return true;
}

// The straight bend lines of the flange's outlines cut in two at q where
// it lies inside one: a join along them then faces two pieces whose lines
// meet there with lines ending at the same points. Whether one was cut.
bool CutBendLinesAt(ModelDb* flat, std::int32_t id, const Point2d& q) {
    const double tol = Tol();
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, id, &piece)) return false;
    bool cut = false;
    for (fold_detail::Sub& sub : piece.subs) {
        fold_detail::Loop out;
        for (const fold_detail::Edge& e : sub.outline) {
            const Point2d s = e.S(), t = e.E();
            if (!e.IsLine() || !e.IsBendLine() || e.geom.Distance(q) > tol ||
                std::hypot(q.x() - s.x(), q.y() - s.y()) < tol || std::hypot(q.x() - t.x(), q.y() - t.y()) < tol) {
                out.push_back(e);
                continue;
            }
            for (const auto& [from, to] : {std::pair<Point2d, Point2d>{s, q}, std::pair<Point2d, Point2d>{q, t}}) {
                fold_detail::Edge half = e;
                half.geom.SetLine(from, to);
                half.source = half.partner = half.written = 0;
                half.partnerMode = half.tag = 0;
                out.push_back(std::move(half));
            }
            cut = true;
        }
        sub.outline = std::move(out);
    }
    return cut && fold_detail::WritePiece(flat, id, &piece, 0);
}

// The four pieces a strip and its child's band are cut into by two lines
// parallel to the bend lines and one between them (the strip's top and
// near pieces, the band's far and low ones) joined again into topB: the
// middle pieces first, then the top and low ones onto them; the strip's
// sides made one element each where the cuts met them, and the cut-out
// figures the joins of pieces whose holes are all notches leave with no
// edges dropped. False where a piece is empty, a join fails, or the joined
// strip is in more than maxParts parts, leaves a loop open or does not hold
// the pieces' area.
bool JoinStripQuarters(FoldWorkSet* ws, ModelDb* flat, std::int32_t topB, std::int32_t nearB, std::int32_t farK,
                       std::int32_t lowK, const Point2d& E2, const Vector2d& D, double lo, double hi, double width,
                       std::size_t maxParts, fold_detail::Piece* joined) {
    const std::int32_t ids[4] = {topB, nearB, farK, lowK};
    double expected = 0;
    for (std::int32_t id : ids) {
        fold_detail::Piece part;
        if (!fold_detail::ReadPiece(flat, id, &part) || part.subs.empty()) return false;
        expected += fold_detail::PieceArea(part);
    }
    if (ws->JoinFlanges(nearB, farK, nearB, 1, 0, 0) != 0 || ws->JoinFlanges(topB, nearB, topB, 1, 0, 0) != 0 ||
        ws->JoinFlanges(topB, lowK, topB, 1, 0, 0) != 0)
        return false;
    if (!fold_detail::ReadPiece(flat, topB, joined)) return false;
    JoinRunsAt(joined, E2, D, lo, hi, nullptr);
    for (fold_detail::Sub& sub : joined->subs)
        sub.cutouts.erase(std::remove_if(sub.cutouts.begin(), sub.cutouts.end(),
                                         [](const fold_detail::Loop& c) { return c.empty(); }),
                          sub.cutouts.end());
    if (!fold_detail::WritePiece(flat, topB, joined, 0)) return false;
    return !joined->subs.empty() && joined->subs.size() <= maxParts && fold_detail::LoopsClose({joined}) &&
           std::fabs(fold_detail::PieceArea(*joined) - expected) <= Tol() * (hi - lo + width);
}

// The joined strip's figures given to B and the child's kept piece's to K,
// where no outline of the strip crosses itself.
bool GiveJoinedStrip(ModelDb* flat, const fold_detail::Piece& joined, std::int32_t topB, std::int32_t B,
                     std::int32_t kept, std::int32_t K) {
    fold_detail::Piece check = joined;
    if (fold_detail::PartSelfCrossingOutlines(&check) != 0) return false;
    fold_detail::GiveFigures(flat, kept, K, true);
    fold_detail::GiveFigures(flat, topB, B, true);
    return true;
}

// Whether the piece holds q further from its edges than its arcs' chords
// leave in doubt: PieceHolds takes each arc as chords of at most pi/32,
// which put a point just inside a hole's circle (a slot's rounded end
// beside a meeting point) on the material beside it.
bool HoldsBeyondChords(const fold_detail::Piece& p, const Point2d& q) {
    if (!fold_detail::PieceHolds(p, q)) return false;
    const double tol = Tol();
    for (const fold_detail::Sub& sub : p.subs) {
        std::vector<const fold_detail::Loop*> loops{&sub.outline};
        for (const fold_detail::Loop& c : sub.cutouts) loops.push_back(&c);
        for (const fold_detail::Loop* loop : loops)
            for (const fold_detail::Edge& e : *loop) {
                double margin = tol;
                if (Entity2d::IsArc(e.geom.Type()) && e.geom.Center()) {
                    const Point2d c = *e.geom.Center(), s = e.S();
                    margin += std::hypot(s.x() - c.x(), s.y() - c.y()) * (1 - std::cos(std::numbers::pi / 64));
                }
                if (e.geom.Distance(q) <= margin) return false;
            }
    }
    return true;
}

// A depth near want, between low and high, at which a line parallel to the
// bend lines passes every joint of the pieces' loops within the strip's
// span by more than the tolerance: a cut passing a joint closer than that
// ends at the joint, the element beyond it is redrawn from there off its
// circle, and the strip joined from the cut pieces is left with a loop open
// by that much. want itself where it is clear (or nothing nearby is).
double DepthClearOfJoints(const MeetingHolesFrame& f, const std::vector<const fold_detail::Piece*>& pieces,
                          double want, double low, double high) {
    const double tol = Tol();
    std::vector<double> joints;
    for (const fold_detail::Piece* piece : pieces)
        for (const fold_detail::Sub& sub : piece->subs) {
            std::vector<const fold_detail::Loop*> loops{&sub.outline};
            for (const fold_detail::Loop& c : sub.cutouts) loops.push_back(&c);
            for (const fold_detail::Loop* loop : loops)
                for (const fold_detail::Edge& e : *loop)
                    if (f.Along(e.S()) > f.lo - tol && f.Along(e.S()) < f.hi + tol) joints.push_back(f.Depth(e.S()));
        }
    auto clear = [&](double d, double by) {
        for (double j : joints)
            if (std::fabs(j - d) <= by) return false;
        return true;
    };
    if (clear(want, 2 * tol)) return want;
    const double step = (high - low) / 64;
    for (int k = 1; k < 64; ++k)
        for (double d : {want - k * step, want + k * step})
            if (d > low + 4 * tol && d < high - 4 * tol && clear(d, 4 * tol)) return d;
    return want;
}

// The holes of the parent and the child meeting in the strip as above, but
// off a common axis: their common chord runs aslant the bend lines and
// meets one or both of them inside the strip's span, where a cut along it
// would run on through the strip's material. The chord parts the holes
// only between two depths from the far line: cb, short of the parent
// hole's deepest point and of the crossings, and ct, past the child hole's
// reach and the crossings and short of the band's end. Above ct the strip
// is the strip less the parent's hole, below cb the band less the child's,
// and between them the strip on the near side of the chord and the band on
// its far side. The two depths lie halfway in the room there is
// for each. Strip and band are each cut along the two lines parallel to
// the bend lines at those depths and their middle pieces along the chord,
// and the four kept pieces joined, so the strip's near line stays the
// strip's and its far line the band's. False, the child and the strip as they were,
// where the two lines find no room, the chord crosses the middle pieces
// other than at the holes' crossings and their edges, or a hole's part on
// the other's side of the chord is not within the other hole.
bool ShareMeetingCutOutsAlongSlantChord(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, std::int32_t B,
                                        std::int32_t K, const Entity2d& L1, const Entity2d& L2) {
    const double tol = Tol();
    MeetingHolesFrame f;
    if (!MeetingHolesInStrip(flat, P, B, K, L1, L2, &f)) return false;
    fold_detail::Piece &child = f.child, &pieceB = f.pieceB, &pieceP = f.pieceP;
    const int typeK = f.typeK;
    const Point2d E2 = f.E2;
    const Vector2d D = f.D, U = f.U;
    const double width = f.width, lo = f.lo, hi = f.hi;
    auto dot = [](const Vector2d& a, const Vector2d& b) { return a.x() * b.x() + a.y() * b.y(); };
    auto along = [&](const Point2d& q) { return f.Along(q); };
    auto depth = [&](const Point2d& q) { return f.Depth(q); };
    auto inside = [&](const Point2d& q) { return f.Inside(q); };
    LooseRecords loose(flat);
    const std::int32_t kept = loose.Make(typeK);
    const std::int32_t band = loose.Make(kBendType);
    if (!kept || !band || ws->SplitFlange(&L2, K, band, kept, 3, 1) != 0) return false;
    fold_detail::Piece pieceBand;
    if (!fold_detail::ReadPiece(flat, band, &pieceBand) || pieceBand.subs.size() != 1) return false;
    std::vector<Point2d> meet;
    Vector2d C;
    if (!CommonChord(f, pieceBand, &meet, &C)) return false;
    // The deepest the parent's hole reaches into the strip and the child's
    // into its band, and where the band ends short of the near line.
    const Vector2d deeper = U * -1.0;
    // depth(q) is q's reach along deeper plus base, or base less its reach along U.
    const double base = dot(Vector2d(E2.x(), E2.y()), U);
    double holeP = width, holeK = 0, bandTop = width;
    for (const fold_detail::Edge& e : pieceB.subs[0].outline) {
        if (!inside(e.geom.PointAt(0.5)) || !OnCarrierOf(pieceP, e.geom.PointAt(0.5), false)) continue;
        double reach = 0;
        if (!ReachAlong(e, U, &reach)) return false;
        holeP = std::min(holeP, base - reach);
    }
    for (const fold_detail::Edge& e : pieceBand.subs[0].outline) {
        const Point2d mid = e.geom.PointAt(0.5);
        if (along(mid) < lo + tol || along(mid) > hi - tol) continue;
        double reach = 0;
        if (OnCarrierOf(child, mid, true)) {
            if (!ReachAlong(e, deeper, &reach)) return false;
            holeK = std::max(holeK, base + reach);
        } else if (depth(mid) > tol) {
            if (!ReachAlong(e, U, &reach)) return false;
            bandTop = std::min(bandTop, base - reach);
        }
    }
    const double meetLow = std::min(depth(meet[0]), depth(meet[1]));
    const double meetHigh = std::max(depth(meet[0]), depth(meet[1]));
    const double floorB = std::min(holeP, meetLow), ceilK = std::max(holeK, meetHigh);
    const double roof = std::min(bandTop, width);
    if (floorB < 4 * tol || ceilK > roof - 4 * tol) return false;
    const double cb = DepthClearOfJoints(f, {&pieceB, &pieceBand}, floorB / 2, 0, floorB);
    const double ct = DepthClearOfJoints(f, {&pieceB, &pieceBand}, ceilK + (roof - ceilK) / 2, ceilK, roof);
    auto lineAtDepth = [&](double d) {
        Entity2d l;
        const Point2d at = E2 + deeper * d;
        l.SetLine(at, at + D);
        return l;
    };
    const Entity2d Lt = lineAtDepth(ct), Lb = lineAtDepth(cb);
    Entity2d Lc;
    Lc.SetLine(meet[0], meet[0] + C);
    // Which of a cut's two sides is the deeper one.
    const bool deepRightD = dot(Vector2d(D.y(), -D.x()), deeper) > 0;
    const bool deepRightC = dot(Vector2d(C.y(), -C.x()), deeper) > 0;
    auto cut = [&](const Entity2d& line, bool deepRight, std::int32_t from, std::int32_t deep, std::int32_t shallow) {
        return ws->SplitFlange(&line, from, deepRight ? deep : shallow, deepRight ? shallow : deep, 3, 1) == 0;
    };
    const std::int32_t topB = loose.Make(kBendType), restB = loose.Make(kBendType), midB = loose.Make(kBendType);
    const std::int32_t nearB = loose.Make(kBendType), restK = loose.Make(kBendType), midK = loose.Make(kBendType);
    const std::int32_t lowK = loose.Make(kBendType), farK = loose.Make(kBendType);
    for (std::int32_t id : {topB, restB, midB, nearB, restK, midK, lowK, farK})
        if (!id) return false;
    if (!cut(Lt, deepRightD, B, topB, restB) || !cut(Lb, deepRightD, restB, midB, 0) ||
        !cut(Lt, deepRightD, band, 0, restK) || !cut(Lb, deepRightD, restK, midK, lowK))
        return false;
    // The chord crosses each middle piece at the two crossings of the holes
    // and at the piece's edges (a side, or a line at ct or cb), nowhere else;
    // on it the parent's hole beyond the chord lies within the child's and
    // the child's before it within the parent's.
    const fold_detail::CutLine chord{meet[0], C};
    fold_detail::Piece middle[2];
    const std::int32_t mids[2] = {midB, midK};
    for (int i = 0; i < 2; ++i) {
        if (!fold_detail::ReadPiece(flat, mids[i], &middle[i])) return false;
        int edges = 0, holes = 0;
        for (const fold_detail::Crossing& c : fold_detail::Crossings(middle[i], chord)) {
            const Point2d q = c.point;
            if (std::hypot(q.x() - meet[0].x(), q.y() - meet[0].y()) < tol ||
                std::hypot(q.x() - meet[1].x(), q.y() - meet[1].y()) < tol)
                ++holes;
            else if (std::fabs(along(q) - lo) < tol || std::fabs(along(q) - hi) < tol ||
                     std::fabs(depth(q) - ct) < tol || std::fabs(depth(q) - cb) < tol)
                ++edges;
            else
                return false;
        }
        if (holes != 2 || edges != 2) return false;
    }
    auto off = [&](const Point2d& q) { return Across(q, meet[0], Vector2d(-C.y(), C.x())) * (deepRightC ? -1 : 1); };
    for (int i = 0; i < 2; ++i) {
        const fold_detail::Piece& own = middle[i];
        const fold_detail::Piece& other = middle[1 - i];
        const fold_detail::Piece& holder = i == 0 ? pieceP : child;
        for (const fold_detail::Sub& sub : own.subs)
            for (const fold_detail::Edge& e : sub.outline)
                for (double t : {0.125, 0.25, 0.5, 0.75, 0.875}) {
                    const Point2d q = e.geom.PointAt(t);
                    if (!inside(q) || !OnCarrierOf(holder, q, i != 0)) continue;
                    // The parent's hole is kept on the chord's near side,
                    // the child's on its far side.
                    const double o = off(q);
                    if ((i == 0 ? o < -tol : o > tol) && HoldsBeyondChords(other, q)) return false;
                }
    }
    if (!cut(Lc, deepRightC, midB, nearB, 0) || !cut(Lc, deepRightC, midK, 0, farK)) return false;
    // Where the chord meets the two lines inside the span, the top and low
    // pieces' lines there are cut to meet the middle pieces' ends.
    const double rise = dot(C, deeper);
    if (std::fabs(rise) > 1e-9)
        for (const auto& [d, id] : {std::pair<double, std::int32_t>{ct, topB}, std::pair<double, std::int32_t>{cb, lowK}}) {
            const Point2d q = meet[0] + C * ((d - depth(meet[0])) / rise);
            if (along(q) > lo + tol && along(q) < hi - tol) CutBendLinesAt(flat, id, q);
        }
    fold_detail::Piece joined;
    if (!JoinStripQuarters(ws, flat, topB, nearB, farK, lowK, E2, D, lo, hi, width, 2, &joined)) return false;
    // Every cut joined again: no bend line left along the chord or the two
    // lines, and the strip's near and far lines its only bend lines.
    for (const fold_detail::Sub& sub : joined.subs)
        for (const fold_detail::Edge& e : sub.outline) {
            if (!e.IsBendLine()) continue;
            const double d = depth(e.geom.PointAt(0.5));
            if ((d > tol && d < width - tol) || std::fabs(off(e.geom.PointAt(0.5))) < tol) return false;
        }
    return GiveJoinedStrip(flat, joined, topB, B, kept, K);
}

// A hole of the parent across the near line and one of the child across
// the far line, not meeting in the strip but together reaching further
// into it than it is long: every line parallel to the bend lines runs
// through one of them. Where they lie apart along the lines, a line across
// the strip between them parts them instead: above the depth ct, past the
// child hole's reach, the strip is the strip less the parent's hole; below
// cb, short of the parent hole's deepest point, the band less the child's;
// between the two the strip on the parent hole's side of the line across
// and the band on the child's. Strip and band are each cut along the lines
// at cb and ct and their middle pieces along the line across, and the four
// kept pieces joined, as where such holes meet off a common axis. False,
// the child and the strip as they were, where the holes meet or overlap
// along the lines, there is no room for the two lines, or the pieces do
// not join into one strip of their areas with no bend line left inside.
bool ShareHolePartsOfBothEdgesAcrossStrip(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, std::int32_t B,
                                          std::int32_t K, const Entity2d& L1, const Entity2d& L2) {
    const double tol = Tol();
    MeetingHolesFrame f;
    if (!P || !fold_detail::ReadPiece(flat, K, &f.child) || !CutOutAcross(f.child, L2) ||
        !fold_detail::ReadPiece(flat, B, &f.pieceB) || f.pieceB.subs.size() != 1 ||
        !fold_detail::ReadPiece(flat, P, &f.pieceP) ||
        !FarLineFrame(flat, K, f.pieceB, L1, L2, &f.typeK, &f.E2, &f.D, &f.U, &f.width, &f.lo, &f.hi))
        return false;
    for (const fold_detail::Sub& sub : f.child.subs)
        for (const fold_detail::Loop& c : sub.cutouts)
            for (const Point2d& q : fold_detail::LoopCrossings(f.pieceB.subs[0].outline, c))
                if (f.Inside(q)) return false;
    const fold_detail::Piece& child = f.child;
    const Point2d E2 = f.E2;
    const Vector2d D = f.D, U = f.U, deeper = f.U * -1.0;
    const double width = f.width, lo = f.lo, hi = f.hi;
    auto dot = [](const Vector2d& a, const Vector2d& b) { return a.x() * b.x() + a.y() * b.y(); };
    // depth(q) is base less q's reach along U; along(q) its reach along D
    // less alongBase.
    const double base = dot(Vector2d(E2.x(), E2.y()), U), alongBase = dot(Vector2d(E2.x(), E2.y()), D);
    // How deep a hole's parts reach and where they lie along the lines.
    struct Reach {
        double shallow, deep, from, to;
        bool any = false;
    };
    auto take = [&](const fold_detail::Edge& e, Reach* r) {
        double up = 0, down = 0, ahead = 0, back = 0;
        if (!ReachAlong(e, U, &up) || !ReachAlong(e, deeper, &down) || !ReachAlong(e, D, &ahead) ||
            !ReachAlong(e, D * -1.0, &back))
            return false;
        const double shallow = base - up, deep = base + down, from = -back - alongBase, to = ahead - alongBase;
        if (!r->any) *r = Reach{shallow, deep, from, to, true};
        r->shallow = std::min(r->shallow, shallow);
        r->deep = std::max(r->deep, deep);
        r->from = std::min(r->from, from);
        r->to = std::max(r->to, to);
        return true;
    };
    Reach holeP, holeK;
    for (const fold_detail::Edge& e : f.pieceB.subs[0].outline)
        if (f.Inside(e.geom.PointAt(0.5)) && OnCarrierOf(f.pieceP, e.geom.PointAt(0.5), false) && !take(e, &holeP))
            return false;
    LooseRecords loose(flat);
    const std::int32_t kept = loose.Make(f.typeK);
    const std::int32_t band = loose.Make(kBendType);
    if (!holeP.any || !kept || !band || ws->SplitFlange(&L2, K, band, kept, 3, 1) != 0) return false;
    fold_detail::Piece pieceBand;
    if (!fold_detail::ReadPiece(flat, band, &pieceBand) || pieceBand.subs.size() != 1) return false;
    double bandTop = width;
    for (const fold_detail::Edge& e : pieceBand.subs[0].outline) {
        const Point2d mid = e.geom.PointAt(0.5);
        if (f.Along(mid) < lo - tol || f.Along(mid) > hi + tol) return false;
        if (f.Along(mid) < lo + tol || f.Along(mid) > hi - tol) continue;
        if (OnCarrierOf(child, mid, true)) {
            if (!take(e, &holeK)) return false;
        } else if (f.Depth(mid) > tol) {
            double up = 0;
            if (!ReachAlong(e, U, &up)) return false;
            bandTop = std::min(bandTop, base - up);
        }
    }
    if (!holeK.any) return false;
    const double roof = std::min(bandTop, width);
    if (holeP.shallow < 4 * tol || holeK.deep > roof - 4 * tol) return false;
    const double cb = DepthClearOfJoints(f, {&f.pieceB, &pieceBand}, holeP.shallow / 2, 0, holeP.shallow);
    const double ct = DepthClearOfJoints(f, {&f.pieceB, &pieceBand}, (holeK.deep + roof) / 2, holeK.deep, roof);
    // The line between the two holes: square across the strip where they
    // lie apart along it, else the one turned least from that. It has to cross the lines at cb and ct inside the
    // strip's span, so that between them it runs through the strip only.
    // Its normal n has the parent's hole behind and the child's ahead.
    auto reachOf = [&](const fold_detail::Piece& piece, bool cutOutsOnly, const fold_detail::Loop& loop,
                       const Vector2d& n, double* reach) {
        bool any = false;
        for (const fold_detail::Edge& e : loop) {
            const Point2d mid = e.geom.PointAt(0.5);
            if (cutOutsOnly ? (f.Along(mid) < lo + tol || f.Along(mid) > hi - tol)
                            : !f.Inside(mid))
                continue;
            if (!OnCarrierOf(piece, mid, cutOutsOnly)) continue;
            double r = 0;
            if (!ReachAlong(e, n, &r)) return false;
            *reach = any ? std::max(*reach, r) : r;
            any = true;
        }
        return any;
    };
    Point2d qb, qt;
    Vector2d n;
    bool found = false;
    for (int step = 0; step < 181 && !found; ++step) {
        // Square across first, then aslant by a degree more each way.
        const double turn = (step % 2 ? 1 : -1) * std::numbers::pi * ((step + 1) / 2) / 180;
        for (double sense : {1.0, -1.0}) {
            const Vector2d m = (D * std::cos(turn) + U * std::sin(turn)) * sense;
            double behind = 0, ahead = 0;
            if (!reachOf(f.pieceP, false, f.pieceB.subs[0].outline, m, &behind) ||
                !reachOf(child, true, pieceBand.subs[0].outline, m * -1.0, &ahead))
                return false;
            ahead = -ahead;
            if (found || ahead - behind < 4 * tol) continue;
            const double value = (behind + ahead) / 2, dm = dot(D, m);
            if (std::fabs(dm) < 0.05) continue;
            auto at = [&](double d) {
                const double s = (value - dot(Vector2d(E2.x(), E2.y()), m) - d * dot(deeper, m)) / dm;
                return E2 + D * s + deeper * d;
            };
            const Point2d b = at(cb), t = at(ct);
            if (f.Along(b) < lo + tol || f.Along(b) > hi - tol || f.Along(t) < lo + tol || f.Along(t) > hi - tol)
                continue;
            qb = b, qt = t, n = m, found = true;
        }
    }
    if (!found) return false;
    auto lineAtDepth = [&](double d) {
        Entity2d l;
        const Point2d at = E2 + deeper * d;
        l.SetLine(at, at + D);
        return l;
    };
    const Entity2d Lt = lineAtDepth(ct), Lb = lineAtDepth(cb);
    const Vector2d C = UnitOf(Vector2d(qt.x() - qb.x(), qt.y() - qb.y()));
    Entity2d Lc;
    Lc.SetLine(qb, qt);
    const bool deepRightD = dot(Vector2d(D.y(), -D.x()), deeper) > 0;
    const bool parentRight = dot(Vector2d(C.y(), -C.x()), n * -1.0) > 0;
    auto cut = [&](const Entity2d& line, bool right, std::int32_t from, std::int32_t onRight, std::int32_t onLeft) {
        return ws->SplitFlange(&line, from, right ? onRight : onLeft, right ? onLeft : onRight, 3, 1) == 0;
    };
    const std::int32_t topB = loose.Make(kBendType), restB = loose.Make(kBendType), midB = loose.Make(kBendType);
    const std::int32_t nearB = loose.Make(kBendType), restK = loose.Make(kBendType), midK = loose.Make(kBendType);
    const std::int32_t lowK = loose.Make(kBendType), farK = loose.Make(kBendType);
    for (std::int32_t id : {topB, restB, midB, nearB, restK, midK, lowK, farK})
        if (!id) return false;
    if (!cut(Lt, deepRightD, B, topB, restB) || !cut(Lb, deepRightD, restB, midB, 0) ||
        !cut(Lt, deepRightD, band, 0, restK) || !cut(Lb, deepRightD, restK, midK, lowK))
        return false;
    // The line across meets each middle piece at its two edges at cb and
    // ct only.
    const fold_detail::CutLine across{qb, C};
    for (std::int32_t id : {midB, midK}) {
        fold_detail::Piece middle;
        if (!fold_detail::ReadPiece(flat, id, &middle)) return false;
        int edges = 0;
        for (const fold_detail::Crossing& c : fold_detail::Crossings(middle, across)) {
            if (std::fabs(f.Depth(c.point) - ct) > tol && std::fabs(f.Depth(c.point) - cb) > tol) return false;
            ++edges;
        }
        if (edges != 2) return false;
    }
    if (!cut(Lc, parentRight, midB, nearB, 0) || !cut(Lc, parentRight, midK, 0, farK)) return false;
    CutBendLinesAt(flat, topB, qt);
    CutBendLinesAt(flat, lowK, qb);
    fold_detail::Piece joined;
    if (!JoinStripQuarters(ws, flat, topB, nearB, farK, lowK, E2, D, lo, hi, width, 1, &joined)) return false;
    // Every cut joined again: the strip's near and far lines its only bend
    // lines.
    for (const fold_detail::Sub& sub : joined.subs)
        for (const fold_detail::Edge& e : sub.outline) {
            if (!e.IsBendLine()) continue;
            const double d = f.Depth(e.geom.PointAt(0.5));
            if (d > tol && d < width - tol) return false;
        }
    return GiveJoinedStrip(flat, joined, topB, B, kept, K);
}

// A hole's part in the strip so short that the bend gave it back as one
// chord (where two holes meet in the strip, their parts end at the
// crossing): made the arc of the hole's circle again, which the flange on
// the other side of the line holds as an arc. Only an arc biting into the
// strip is a hole's part: a chord whose arc would bulge out of it is the
// strip's own edge along a hole of the flange beyond it (a cap ending on
// the line). A chord lying along one of the strip's bend lines is a cap
// only where the flange's arcs of that circle run from one of its ends
// round to the other (the hole's part opened onto the line): otherwise it
// is the strip's edge across the mouth of a notch whose rounded end
// reached into the zone, its ends on that end's circle, and the strip is
// whole up to the line there. The number of chords made arcs.
int ChordsBackOntoHoleCircles(ModelDb* flat, std::int32_t B, const std::vector<std::int32_t>& others) {
    const double tol = Tol();
    struct CircleArc {
        Point2d centre, s, e;
        double radius;
    };
    std::vector<CircleArc> arcs;
    for (std::int32_t id : others) {
        fold_detail::Piece piece;
        if (!id || !fold_detail::ReadPiece(flat, id, &piece)) continue;
        for (const fold_detail::Sub& sub : piece.subs) {
            std::vector<const fold_detail::Loop*> loops{&sub.outline};
            for (const fold_detail::Loop& c : sub.cutouts) loops.push_back(&c);
            for (const fold_detail::Loop* loop : loops)
                for (const fold_detail::Edge& e : *loop)
                    if (Entity2d::IsArc(e.geom.Type()) && e.geom.Center()) {
                        const Point2d c = *e.geom.Center(), q = e.S();
                        arcs.push_back({c, e.S(), e.E(), std::hypot(q.x() - c.x(), q.y() - c.y())});
                    }
        }
    }
    fold_detail::Piece strip;
    if (arcs.empty() || !fold_detail::ReadPiece(flat, B, &strip)) return 0;
    auto near = [&](const Point2d& p, const Point2d& q) { return std::hypot(p.x() - q.x(), p.y() - q.y()) < tol; };
    // Whether arcs of the circle (c, r) chain from a to b.
    auto arcsRun = [&](const Point2d& c, double r, const Point2d& a, const Point2d& b) {
        std::vector<bool> used(arcs.size(), false);
        Point2d at = a;
        for (std::size_t step = 0; step < arcs.size(); ++step) {
            bool moved = false;
            for (std::size_t i = 0; i < arcs.size() && !moved; ++i) {
                const CircleArc& k = arcs[i];
                if (used[i] || !near(k.centre, c) || std::fabs(k.radius - r) > tol) continue;
                if (near(k.s, at) || near(k.e, at)) {
                    at = near(k.s, at) ? k.e : k.s;
                    used[i] = moved = true;
                }
            }
            if (!moved) return false;
            if (near(at, b)) return true;
        }
        return false;
    };
    int made = 0;
    for (fold_detail::Sub& sub : strip.subs) {
        const fold_detail::Loop outline = sub.outline;
        auto alongBendLine = [&](const Point2d& a, const Point2d& b) {
            for (const fold_detail::Edge& f : outline) {
                if (!f.IsBendLine() || !f.IsLine()) continue;
                const Vector2d n = UnitOf(Vector2d(f.E() - f.S())).Perpendicular();
                if (std::fabs(Across(a, f.S(), n)) < tol && std::fabs(Across(b, f.S(), n)) < tol) return true;
            }
            return false;
        };
        for (fold_detail::Edge& e : sub.outline) {
            if (!e.IsLine() || e.pointMode != 1) continue;
            const Point2d a = e.S(), b = e.E();
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            for (const CircleArc& k : arcs) {
                const Point2d c = k.centre;
                const double r = k.radius;
                auto onCircle = [&](const Point2d& q) { return std::fabs(std::hypot(q.x() - c.x(), q.y() - c.y()) - r) < tol; };
                if (len < tol || len > 2 * r - tol || !onCircle(a) || !onCircle(b)) continue;
                // A chord cuts into its circle: its middle lies nearer the
                // centre than its ends. A straight side running into a
                // rounded end of a cut-out is tangent there, and a short
                // piece of it has both ends within the tolerance of the
                // circle though none of it lies inside: made an arc from its
                // far end it would miss the tangent point it shares with the
                // rounded end, and leave the loop open.
                const Point2d m((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
                const double da = std::hypot(a.x() - c.x(), a.y() - c.y()), db = std::hypot(b.x() - c.x(), b.y() - c.y());
                if (std::hypot(m.x() - c.x(), m.y() - c.y()) >= std::min(da, db)) continue;
                if (alongBendLine(a, b) && !arcsRun(c, r, a, b)) break;
                const double ax = a.x() - c.x(), ay = a.y() - c.y(), bx = b.x() - c.x(), by = b.y() - c.y();
                const double sweep = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
                Entity2d arc = e.geom;
                if (arc.SetArcByAngle(a, c, sweep) && Entity2d::IsArc(arc.Type()) &&
                    fold_detail::PointInLoop(outline, arc.PointAt(0.5))) {
                    arc.SetLayer(e.geom.Layer());
                    e.geom = arc;
                    e.source = e.partner = 0;
                    e.partnerMode = 0;
                    e.group = e.groupType = e.groupFlagC = e.groupMark = 0;
                    ++made;
                }
                break;
            }
        }
    }
    if (made > 0) fold_detail::WritePiece(flat, B, &strip, 0);
    return made;
}

// A hole of the parent lying wholly in the band the strip took (so a
// cut-out of the strip) meeting a hole of the child across the far line,
// whose part in the strip is a notch of its far edge: the cut-out crosses
// the strip's outline, and the flat would cut their common part twice and
// count it off twice. The cut-out is taken into the notch, cut-outs
// meeting one another made one first: one opening. Only a cut-out reaching
// outside the outline by more than the tolerance is taken: a hole whose
// joint lies just off the far line (on it within the tolerance) touches
// the outline and stays a cut-out, the far line whole. Where they meet
// other than by plain crossings the strip stays as it was. Whether the
// strip was written.
bool OpenCutOutsOntoStripNotches(ModelDb* flat, std::int32_t B) {
    fold_detail::Piece strip;
    if (!fold_detail::ReadPiece(flat, B, &strip)) return false;
    const int united = fold_detail::UniteMeetingCutOuts(&strip);
    const int taken = united < 0 ? -1 : fold_detail::OpenCutOutsReachingPastOutline(&strip);
    return taken > 0 && fold_detail::WritePiece(flat, B, &strip, 0);
}

// Whether every bend line of the flange names a partner that names it
// back.
bool BendLinesMated(ModelDb* flat, std::int32_t id) {
    fold_detail::Piece piece;
    if (!id || !fold_detail::ReadPiece(flat, id, &piece)) return false;
    for (const fold_detail::Sub& s : piece.subs)
        for (const fold_detail::Edge& e : s.outline) {
            if (!e.IsBendLine() || e.source <= 0) continue;
            if (e.partner <= 0) return false;
            ElementHandle other(flat, e.partner);
            int mode = 0;
            if (other.Id() <= 0 || other.Buffer().Partner(&mode) != e.source) return false;
        }
    return true;
}

// Whether an outline of the piece runs back over itself: two straight
// edges of one loop along the same line, overlapping by more than the
// tolerance, in opposite directions. Such a loop is two pieces joined by a
// slit of no width, which no fold can lay.
bool OutlineRunsBackOverItself(const fold_detail::Piece& piece) {
    const double tol = Tol();
    for (const fold_detail::Sub& s : piece.subs)
        for (std::size_t i = 0; i < s.outline.size(); ++i) {
            const fold_detail::Edge& a = s.outline[i];
            if (!a.IsLine()) continue;
            const Point2d as = a.S(), ae = a.E();
            const double len = std::hypot(ae.x() - as.x(), ae.y() - as.y());
            if (len <= tol) continue;
            const Vector2d d((ae.x() - as.x()) / len, (ae.y() - as.y()) / len);
            const Vector2d n = d.Perpendicular();
            for (std::size_t j = i + 1; j < s.outline.size(); ++j) {
                const fold_detail::Edge& b = s.outline[j];
                if (!b.IsLine()) continue;
                const Point2d bs = b.S(), be = b.E();
                if (std::fabs(Across(bs, as, n)) > tol || std::fabs(Across(be, as, n)) > tol) continue;
                const double b0 = Across(bs, as, d), b1 = Across(be, as, d);
                if (b1 >= b0) continue;
                if (std::min(len, b0) - std::max(0.0, b1) > tol) return true;
            }
        }
    return false;
}

// Whether the strip is bounded by bend lines mated with P and (with a
// child) with K: a pattern as the rebuild leaves it.
bool StripMatedAround(ModelDb* flat, std::int32_t P, std::int32_t B, std::int32_t K) {
    fold_detail::Piece strip;
    if (!fold_detail::ReadPiece(flat, B, &strip)) return false;
    bool withP = false, withK = K == 0;
    for (const fold_detail::Sub& s : strip.subs)
        for (const fold_detail::Edge& e : s.outline) {
            if (!e.IsBendLine() || e.partner <= 0) continue;
            const std::int32_t owner = flat->OwningFlange(1, e.partner, nullptr);
            withP = withP || owner == P;
            withK = withK || (K && owner == K);
        }
    return withP && withK;
}

// Every bend line of the flange names its partner, and the partner names it
// back: the cuts and joins copy the lines that border other strips, and
// the lines those strips hold still named the copied ones.
void RemateBendLines(ModelDb* flat, std::int32_t id) {
    fold_detail::Piece piece;
    if (!id || !fold_detail::ReadPiece(flat, id, &piece)) return;
    for (const fold_detail::Sub& s : piece.subs) {
        std::vector<const fold_detail::Loop*> loops{&s.outline};
        for (const fold_detail::Loop& c : s.cutouts) loops.push_back(&c);
        for (const fold_detail::Loop* loop : loops)
            for (const fold_detail::Edge& e : *loop) {
                if (!e.IsBendLine() || e.partner <= 0 || e.source <= 0) continue;
                ElementHandle other(flat, e.partner);
                if (other.Id() <= 0) continue;
                int mode = 0;
                const std::int32_t back = other.Buffer().Partner(&mode);
                if (back == e.source) continue;
                if (back > 0) {
                    ElementHandle named(flat, back);
                    if (named.Id() > 0 && flat->OwningFlange(1, back, nullptr) != id) continue;
                }
                other.Buffer().SetPartner(e.pointMode == 3 ? 2 : 3, e.source);
            }
    }
}

// The outline and cut-out elements of the flange on the layers its own
// material had: what changed sides takes its new piece's layers (a flange
// outline's, or the bend zone's, which the fold develops).
void PutOnLayers(ModelDb* flat, std::int32_t id, const Layers& layers) {
    fold_detail::Piece piece;
    if (!id || !fold_detail::ReadPiece(flat, id, &piece)) return;
    auto put = [&](const fold_detail::Loop& loop, int layer) {
        if (layer < 0) return;
        for (const fold_detail::Edge& e : loop) {
            if (e.source <= 0 || e.geom.Layer() == layer) continue;
            ElementHandle h(flat, e.source);
            if (h.Id() > 0) h.Buffer().SetLayer(layer);
        }
    };
    for (const fold_detail::Sub& s : piece.subs) {
        put(s.outline, layers.outline);
        for (const fold_detail::Loop& c : s.cutouts) put(c, layers.cut);
    }
}

// All of one flange's figures copied to the end of another.
void CopyFlangeTo(ModelDb* flat, std::int32_t from, std::int32_t to) {
    ModelCursor at(1);
    if (flat->Read(4, to, &at) != to) return;
    ModelWalker copier(flat, &at);
    copier.Copy(EntityRef(EntityRef::Kind::Flange, from, 0), EntityRef(EntityRef::Kind::Flange, from, 0), 1, 0);
    flat->Read(4, to, &at);
    flat->Flush(4, &at);
}

// The strip's bend lines that name no partner mated with the line of P or
// K lying on them the other way, and theirs with the strip's: a cut that
// drops the piece beyond its line leaves the line it made alone.
void MateLooseLines(ModelDb* flat, std::int32_t B, std::int32_t P, std::int32_t K) {
    auto loose = [&](const fold_detail::Edge& e) {
        if (!e.IsBendLine() || !e.IsLine() || e.source <= 0) return false;
        if (e.partner <= 0) return true;
        ElementHandle other(flat, e.partner);
        if (other.Id() <= 0) return true;
        int mode = 0;
        return other.Buffer().Partner(&mode) != e.source;
    };
    ModelCursor local(1);
    SplitLineVisitor finder(flat, nullptr, nullptr, nullptr, 0, 0, nullptr, &local,
                            SplitLineVisitor::Mode::FindOpposite);
    const std::int32_t ids[3] = {B, P, K};
    for (int i = 0; i < 3; ++i) {
        fold_detail::Piece piece;
        if (!ids[i] || !fold_detail::ReadPiece(flat, ids[i], &piece)) continue;
        for (const fold_detail::Sub& s : piece.subs)
            for (const fold_detail::Edge& e : s.outline) {
                if (!loose(e)) continue;
                for (std::int32_t owner : i == 0 ? std::vector<std::int32_t>{P, K} : std::vector<std::int32_t>{B})
                    if (owner && finder.FindPartner(e.geom, e.source, owner, 9)) break;
            }
    }
}

// The parent, the strip and the child written after holes were cut out of
// them (those given only). A line the holes cut in parts leaves each part
// its old partner, whose record is written anew: the parts are mated afresh
// instead. The pieces are written one after the other: a line still to be
// written that names an element of a piece already written names its new
// element, not the deleted one, whose id a new element (an arc of a hole,
// say) may have taken; its link would be written into that element. False
// where a piece cannot be written.
bool WriteWithCutLinesUnmated(ModelDb* flat, std::int32_t P, std::int32_t B, std::int32_t K, fold_detail::Piece* pieceP,
                              fold_detail::Piece* pieceB, fold_detail::Piece* pieceK) {
    for (fold_detail::Piece* piece : {pieceP, pieceB, pieceK}) {
        if (!piece) continue;
        std::map<std::int32_t, int> uses;
        for (const fold_detail::Sub& sub : piece->subs)
            for (const fold_detail::Edge& e : sub.outline)
                if (e.source > 0) ++uses[e.source];
        for (fold_detail::Sub& sub : piece->subs)
            for (fold_detail::Edge& e : sub.outline)
                if (e.IsBendLine() && e.source > 0 && uses[e.source] > 1) e.partner = e.partnerMode = 0;
    }
    const std::pair<std::int32_t, fold_detail::Piece*> order[3] = {{P, pieceP}, {B, pieceB}, {K, pieceK}};
    for (int i = 0; i < 3; ++i) {
        if (!order[i].second) continue;
        if (!fold_detail::WritePiece(flat, order[i].first, order[i].second, 0)) return false;
        // Only a line the written one was mated with is renamed: an id the
        // pieces were read with may name another element by now.
        std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> renamed;
        std::set<std::int32_t> gone;
        for (const fold_detail::Sub& sub : order[i].second->subs)
            for (const fold_detail::Edge& e : sub.outline) {
                if (e.source > 0) gone.insert(e.source);
                if (e.IsBendLine() && e.source > 0 && e.written > 0 && e.partner > 0)
                    renamed[e.source] = {e.written, e.partner};
            }
        for (int j = i + 1; j < 3; ++j) {
            if (!order[j].second) continue;
            for (fold_detail::Sub& sub : order[j].second->subs)
                for (fold_detail::Edge& e : sub.outline) {
                    if (!e.IsBendLine() || e.partner <= 0) continue;
                    if (const auto it = renamed.find(e.partner);
                        it != renamed.end() && it->second.second == e.source)
                        e.partner = it->second.first;
                    // A line whose partner was cut in parts (its link
                    // cleared above) still names the deleted element, whose
                    // id a new element of the piece just written may have
                    // taken (a plain edge beside the parts, say): written
                    // with it, the link would make that edge a bend line
                    // mated with it. It is left loose, to be mated afresh.
                    else if (gone.count(e.partner))
                        e.partner = e.partnerMode = 0;
                }
        }
    }
    return true;
}

// The holes of P that reach past the strip's far line into the child (or
// of the child past the near line into P) cut out of the built strip and
// its two flanges at their flat place: P's new edge and the child's edge on
// the far line notched where a hole crosses them (a hole from a run-on
// lying wholly in the other flange cut out of it as a hole), the strip
// parted into a sub-figure each side of every hole running right across it
// (the one bend still; parted where the hole it opens, across at the same
// place, spans it), notched by one reaching into it, the bend lines the
// cuts left in parts mated again. False where a cut does not give the
// flanges' material less each hole's own area (a hole running on past the
// child's side, say): such a flat is not built. Where the strip or the
// child is refused because a hole would cut a corner of it off, *cornerOff
// (where given) is set.
// The child's bend lines on the far line (width beyond the near line
// through o along d, u towards it) parted where a hole's straight side on
// that line runs along them: the side's stretch a plain edge of the child,
// the lines beside it ending where the strip's parts do. 1 where a line was
// parted, 0 where none runs along such a side. With width 0, P's lines on
// the near line, along the side of a child's hole brought onto it.
int OpenFarLineAlongSide(fold_detail::Piece* child, const fold_detail::Loop& hole, const Point2d& o,
                         const Vector2d& d, const Vector2d& u, double width) {
    const double tol = Tol();
    auto onLine = [&](const Point2d& q) { return std::fabs(Across(q, o, u) - width) <= tol; };
    int parted = 0;
    for (const fold_detail::Edge& h : hole) {
        if (!h.IsLine() || !onLine(h.S()) || !onLine(h.E())) continue;
        const double a0 = std::min(Across(h.S(), o, d), Across(h.E(), o, d)),
                     a1 = std::max(Across(h.S(), o, d), Across(h.E(), o, d));
        if (a1 - a0 <= tol) continue;
        for (fold_detail::Sub& sub : child->subs) {
            fold_detail::Loop out;
            for (const fold_detail::Edge& e : sub.outline) {
                const double s = Across(e.S(), o, d), t = Across(e.E(), o, d);
                // A side running up to the line's end, or from end to end
                // (where the rest of an opening notches the child beside
                // it), parts it there too.
                if (!e.IsLine() || !e.IsBendLine() || !onLine(e.S()) || !onLine(e.E()) ||
                    std::min(s, t) > a0 + tol || std::max(s, t) < a1 - tol) {
                    out.push_back(e);
                    continue;
                }
                const Point2d at0 = o + d * a0 + u * width, at1 = o + d * a1 + u * width;
                const Point2d first = s < t ? at0 : at1, second = s < t ? at1 : at0;
                const std::pair<Point2d, Point2d> parts[3] = {{e.S(), first}, {first, second}, {second, e.E()}};
                for (int k = 0; k < 3; ++k) {
                    if (std::hypot(parts[k].first.x() - parts[k].second.x(), parts[k].first.y() - parts[k].second.y()) <=
                        tol)
                        continue;
                    fold_detail::Edge part = e;
                    part.source = part.partner = 0;
                    part.partnerMode = 0;
                    part.tag = 0;
                    if (k == 1) part.pointMode = 1;
                    part.geom.SetLine(parts[k].first, parts[k].second);
                    out.push_back(part);
                }
                parted = 1;
            }
            sub.outline = std::move(out);
        }
    }
    return parted;
}

// The child (beyond the far line, width past the near line through o
// along d, u towards it) notched by an opening running on past the far
// line: 1 where it was cut, 0 where the opening misses it, -1 where the
// cut fails. One with a straight side on the far line (a slot of P brought
// onto the line, met by a hole of the child) runs along the child's edge
// there, which no notch can trace: the child is notched by the rest of it,
// the side taken back into the strip, and its line parted along the side,
// as for a side alone.
int NotchChildByOpening(fold_detail::Piece* child, const fold_detail::Loop& hole, const Point2d& o,
                        const Vector2d& d, const Vector2d& u, double width) {
    const double tol = Tol();
    bool side = false;
    for (const fold_detail::Edge& e : hole)
        side = side || (e.IsLine() && std::fabs(Across(e.S(), o, u) - width) <= tol &&
                        std::fabs(Across(e.E(), o, u) - width) <= tol &&
                        std::fabs(Across(e.S(), o, d) - Across(e.E(), o, d)) > tol);
    if (!side) return CutHoleAtFlatPlace(child, hole);
    // Seen from twice the width along u, the far line lies width back. The
    // side is run back into the strip by a notch's depth only: the child
    // lies beyond the line, and the rest of the opening may come back
    // under the side within the strip (a hole of the child across the far
    // line meeting a slot of P there, and running on to the near line),
    // which a run-back the strip's width deep would cross.
    return NotchByHole(child, OpenedPastFarLine(hole, o + u * (2 * width), d, u * -1.0, width,
                                                std::min(width, NotchDepth()))) &&
                   OpenFarLineAlongSide(child, hole, o, d, u, width) > 0
               ? 1
               : -1;
}

// P's bend lines on the near line (through o along d, u towards the
// strip) parted at `a` along it: a hole of the child brought onto the line
// touching it at a point (its cap's end) parts the strip there, and each
// of the strip's two parts meets P along a line of its own. 1 where a line
// was parted.
int PartNearLineAt(fold_detail::Piece* p, const Point2d& o, const Vector2d& d, const Vector2d& u, double a) {
    const double tol = Tol();
    auto onLine = [&](const Point2d& q) { return std::fabs(Across(q, o, u)) <= tol; };
    int parted = 0;
    for (fold_detail::Sub& sub : p->subs) {
        fold_detail::Loop out;
        for (const fold_detail::Edge& e : sub.outline) {
            const double s = Across(e.S(), o, d), t = Across(e.E(), o, d);
            if (!e.IsLine() || !e.IsBendLine() || !onLine(e.S()) || !onLine(e.E()) || std::min(s, t) > a - tol ||
                std::max(s, t) < a + tol) {
                out.push_back(e);
                continue;
            }
            const Point2d at = o + d * a;
            for (const auto& [from, to] : {std::pair{e.S(), at}, std::pair{at, e.E()}}) {
                fold_detail::Edge part = e;
                part.source = part.partner = 0;
                part.partnerMode = 0;
                part.tag = 0;
                part.geom.SetLine(from, to);
                out.push_back(part);
            }
            parted = 1;
        }
        sub.outline = std::move(out);
    }
    return parted;
}

// The bend lines of P (on the near line through o along d, u towards the
// strip) and of the child (on the far line, width beyond) facing the
// stretches of the strip's lines given to an opening with a sliver of the
// strip (NotchByHole) parted there, each stretch a plain edge of the
// flange facing it; *cutP and *cutK set for a flange so parted. False
// where a stretch lies on neither line or no line of its flange runs
// along it: its flange would keep a bend line bending nothing.
bool OpenLinesFacingSlivers(fold_detail::Piece* pieceP, fold_detail::Piece* pieceK,
                            const std::vector<fold_detail::Edge>& given, const Point2d& o, const Vector2d& d,
                            const Vector2d& u, double width, bool* cutP, bool* cutK) {
    const double tol = Tol();
    for (const fold_detail::Edge& e : given) {
        const double s = Across(e.S(), o, u), t = Across(e.E(), o, u);
        const fold_detail::Loop stretch{e};
        if (std::fabs(s) <= tol && std::fabs(t) <= tol) {
            if (OpenFarLineAlongSide(pieceP, stretch, o, d, u, 0) == 0) return false;
            *cutP = true;
        } else if (std::fabs(s - width) <= tol && std::fabs(t - width) <= tol) {
            if (OpenFarLineAlongSide(pieceK, stretch, o, d, u, width) == 0) return false;
            *cutK = true;
        } else {
            return false;
        }
    }
    return true;
}

bool OpenHolesAcrossStrip(ModelDb* flat, std::int32_t P, std::int32_t B, std::int32_t K,
                          const std::vector<fold_detail::Loop>& holes, const std::vector<fold_detail::Loop>& across,
                          const Point2d& o, const Vector2d& d, const Vector2d& u, double width,
                          bool* cornerOff = nullptr) {
    fold_detail::Piece pieceP, pieceB, pieceK;
    if (!K || !fold_detail::ReadPiece(flat, P, &pieceP) || !fold_detail::ReadPiece(flat, B, &pieceB) ||
        !fold_detail::ReadPiece(flat, K, &pieceK))
        return false;
    auto area = [&] {
        return fold_detail::PieceArea(pieceP) + fold_detail::PieceArea(pieceB) + fold_detail::PieceArea(pieceK);
    };
    const double before = area();
    double holesArea = 0;
    bool cutP = false, cutB = false, cutK = false;
    if (holes.size() != across.size()) return false;
    // Holes of the two flanges that meet where the change has put them (a
    // hole of P across the near line and one of the child the moved far
    // line now crosses) make one opening: their common part goes once.
    std::vector<bool> meets(holes.size(), false);
    for (std::size_t i = 0; i < holes.size(); ++i)
        for (std::size_t j = i + 1; j < holes.size(); ++j)
            if (!fold_detail::LoopCrossings(holes[i], holes[j]).empty()) {
                fold_detail::Piece scratch;
                scratch.subs.resize(1);
                scratch.subs[0].cutouts = {holes[i], holes[j]};
                // Holes only touching (no plain crossing) keep apart.
                if (fold_detail::UniteMeetingCutOuts(&scratch) != 1 || scratch.subs[0].cutouts.size() != 1) continue;
                holesArea -= std::fabs(fold_detail::LoopArea(holes[i])) + std::fabs(fold_detail::LoopArea(holes[j])) -
                             std::fabs(fold_detail::LoopArea(scratch.subs[0].cutouts[0]));
                meets[i] = meets[j] = true;
            }
    for (std::size_t i = 0; i < holes.size(); ++i) {
        // One ending within the tolerance of the near line (a hole of P
        // whose side or cap's end lies a hair off it on either side) is
        // brought onto it as one of the child is: P's line and the strip's
        // are then parted at the same points. Left where it is, the strip's
        // parts end where its cap crosses the line and P's where the side
        // ends, and the lines between them were never mated.
        fold_detail::Loop hole = holes[i], reach = across[i];
        double toNear = 0;
        const bool onNearLine = CutOutEndsOnNearLine(reach, o, d, u, -1e300, 1e300, width, &toNear);
        if (onNearLine && toNear != 0)
            for (fold_detail::Loop* loop : {&hole, &reach})
                for (fold_detail::Edge& e : *loop) e.geom = e.geom.Translated(u * toNear);
        holesArea += std::fabs(fold_detail::LoopArea(hole));
        // A hole from a flange's run-on may miss a piece, lie wholly in one
        // or reach into the strip from one line only.
        // One brought onto the far line ends where the child begins: it
        // runs right across the strip and leaves the child whole.
        double acrossLo = 0, acrossHi = 0;
        ReachOverSpan(hole, o, d, u, -1e300, 1e300, &acrossLo, &acrossHi);
        const bool onFarLine = std::fabs(acrossHi - width) <= Tol();
        // One of the child's run-on brought onto the near line lies in the
        // strip and touches its near edge: at a point, where it is a
        // cut-out of the strip meeting the edge there, or along a straight
        // side, run out past the line into a notch of the strip's edge with
        // P's line parted along the side.
        const bool touchesNearLine = !onNearLine && std::fabs(acrossLo) <= Tol() && acrossHi < width - Tol();
        // One of the child brought onto the near line leaves P whole: P's
        // line there is parted where the strip is, along the hole's side or
        // at its cap's end (the strip is parted halfway along the hole).
        int inP = 0;
        auto partNearLine = [&] {
            double alongLo = 1e300, alongHi = -1e300;
            for (const fold_detail::Edge& e : reach) ReachAcross(e, o, d, &alongLo, &alongHi);
            const int side = OpenFarLineAlongSide(&pieceP, hole, o, d, u, 0);
            return side != 0 ? side : PartNearLineAt(&pieceP, o, d, u, (alongLo + alongHi) / 2);
        };
        if (touchesNearLine) {
            inP = OpenFarLineAlongSide(&pieceP, hole, o, d, u, 0);
        } else if (onNearLine && std::fabs(acrossLo) <= Tol()) {
            inP = partNearLine();
        } else {
            inP = CutHoleAtFlatPlace(&pieceP, hole);
            // The child's hole brought onto the near line, made one opening
            // with a hole of P reaching over that line (P's slot meeting it
            // in the strip): the opening notches P where P's hole lies, and
            // the strip is parted where the child's hole meets the line, at
            // its cap's end or along its side. Where that lies on P's edge
            // beside the notch, P's line is parted there too, or the strip's
            // two parts beside it would face one line of P that mates only
            // one of them.
            if (onNearLine && inP >= 0 && partNearLine() > 0) inP = 1;
        }
        int inK = onFarLine ? OpenFarLineAlongSide(&pieceK, hole, o, d, u, width)
                            : NotchChildByOpening(&pieceK, hole, o, d, u, width);
        // One across the near line whose cap touches the far line at a
        // point parts the child's line there, where the strip is parted
        // (halfway along the hole, the cap's point).
        if (onFarLine && inK == 0 && acrossLo < -Tol()) {
            double alongLo = 1e300, alongHi = -1e300;
            for (const fold_detail::Edge& e : reach) ReachAcross(e, o, d, &alongLo, &alongHi);
            inK = PartNearLineAt(&pieceK, o + u * width, d, u, (alongLo + alongHi) / 2);
        }
        // One lying in the strip touching the far line at a point is a
        // cut-out of the strip meeting its edge there. One of P across the
        // near line brought onto the far line parts the strip, made one
        // opening with a hole of the child running on past that line too.
        double ownLo = 0, ownHi = 0;
        ReachOverSpan(reach, o, d, u, -1e300, 1e300, &ownLo, &ownHi);
        const bool ownOnFarLine = ownLo < -Tol() && std::fabs(ownHi - width) <= Tol();
        // Seen from the far line, the near line lies width beyond it.
        const Point2d farO = o + u * width;
        const bool partsStrip = CutOutAcrossWholeStrip(reach, o, d, u, -1e300, 1e300, width) ||
                                (onFarLine && acrossLo < -Tol()) || onNearLine || ownOnFarLine;
        const bool notchesStrip = !touchesNearLine && !partsStrip && !onFarLine;
        std::vector<fold_detail::Edge> given;
        int inB = touchesNearLine ? (CutOutTouchingFarLine(&pieceB, hole, farO, d, u * -1.0, width) ? 1 : -1)
                        : partsStrip ? (PartStripByHole(&pieceB, hole, reach, o, d, u, width, &given) ? 1 : -1)
                        : onFarLine  ? (CutOutTouchingFarLine(&pieceB, hole, o, d, u, width) ? 1 : -1)
                                     : CutHoleAtFlatPlace(&pieceB, hole);
        // Met by another of the holes in the strip, the opening they make
        // can part it: each piece is kept where it bends on its own.
        if (inB < 0 && notchesStrip && meets[i] && NotchByHole(&pieceB, hole, true, &given)) inB = 1;
        // A sliver of the strip the opening took leaves the flange facing
        // it a stretch of line with nothing to bend: a plain edge of the
        // opening there.
        if (inB > 0 && !OpenLinesFacingSlivers(&pieceP, &pieceK, given, o, d, u, width, &cutP, &cutK)) inB = -1;
        if (inP < 0 || inK < 0 || inB < 0) {
            // A notch that fails leaves its piece as it was: asked again,
            // it tells whether the hole would cut a corner of it off.
            if (cornerOff)
                *cornerOff = (inB < 0 && notchesStrip && HoleCutsPieceApart(pieceB, hole)) ||
                             (inK < 0 && !onFarLine && HoleCutsPieceApart(pieceK, hole));
            return false;
        }
        cutP = cutP || inP > 0;
        cutB = cutB || inB > 0;
        cutK = cutK || inK > 0;
    }
    const double after = area();
    if (std::fabs(before - after - holesArea) > Tol() * (1 + holesArea)) return false;
    // A hole's part in the strip may come as two arcs of its circle (cut at
    // a point of it the strip's outline does not need): made one arc, as
    // the strip built round its holes has them, so that the bend is wrapped
    // in the same pieces however the strip was made.
    if (cutB)
        for (fold_detail::Sub& sub : pieceB.subs) {
            fold_detail::MergeSplitArcs(&sub.outline);
            for (fold_detail::Loop& c : sub.cutouts) fold_detail::MergeSplitArcs(&c);
        }
    // A piece no hole reaches is left as it is: written again, its lines
    // would name the old elements of the pieces written before it.
    if (!WriteWithCutLinesUnmated(flat, P, B, K, cutP ? &pieceP : nullptr, cutB ? &pieceB : nullptr,
                                  cutK ? &pieceK : nullptr))
        return false;
    MateLooseLines(flat, B, P, K);
    return true;
}

// The parent's near bend line and the strip's, mated, with ends apart by
// less than the tolerance (the strip ending that close to a corner of the
// parent): the short piece of the line between the two ends is no edge of
// its own, so the outlines the export joins along the lines were left open
// by it (its area off by the gap times its distance from the origin). The
// line whose plain edge beside that end is the shorter is taken to the
// other's end and that edge brought along, which moves the outline least.
// Whether a piece was written.
bool MatchNearLineEndsToStrip(ModelDb* flat, std::int32_t P, std::int32_t B, const Entity2d& L1) {
    fold_detail::CutLine near;
    fold_detail::Piece parent, strip;
    if (!fold_detail::MakeCutLine(L1, &near) || !fold_detail::ReadPiece(flat, P, &parent) ||
        !fold_detail::ReadPiece(flat, B, &strip))
        return false;
    const double tol = Tol();
    auto onLine = [&](const fold_detail::Edge& e) {
        return e.IsBendLine() && e.IsLine() && std::fabs(near.Side(e.S())) < tol && std::fabs(near.Side(e.E())) < tol;
    };
    auto dist = [](const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    auto length = [&](const fold_detail::Edge& e) { return dist(e.S(), e.E()); };
    // A plain straight edge that meets the line's end exactly and stays
    // longer than the tolerance once brought to `to`.
    auto movable = [&](const fold_detail::Edge& e, const Point2d& joint, const Point2d& far, const Point2d& to) {
        return e.IsLine() && !e.IsBendLine() && dist(joint, to) > 0 && dist(far, to) > tol;
    };
    // The strip is written anew only where it is plain lines: its arcs
    // (a cut-out's part in it) come from the bend and are kept as they are.
    bool stripPlain = true;
    for (const fold_detail::Sub& sb : strip.subs) {
        stripPlain = stripPlain && sb.cutouts.empty();
        for (const fold_detail::Edge& f : sb.outline) stripPlain = stripPlain && f.IsLine();
    }
    bool movedP = false, movedB = false;
    for (fold_detail::Sub& sub : parent.subs) {
        fold_detail::Loop& l = sub.outline;
        const std::size_t n = l.size();
        if (n < 3) continue;
        for (std::size_t i = 0; i < n; ++i) {
            fold_detail::Edge& e = l[i];
            if (!onLine(e) || e.partner <= 0) continue;
            fold_detail::Loop* ml = nullptr;
            std::size_t j = 0;
            for (fold_detail::Sub& sb : strip.subs)
                for (std::size_t k = 0; k < sb.outline.size(); ++k)
                    if (sb.outline[k].source == e.partner && onLine(sb.outline[k])) ml = &sb.outline, j = k;
            if (!ml || ml->size() < 3) continue;
            const std::size_t m = ml->size();
            fold_detail::Edge& f = (*ml)[j];
            // The lines run opposite ways: the parent's start meets the
            // strip's end and its end the strip's start.
            for (bool atStart : {true, false}) {
                const Point2d p = atStart ? e.S() : e.E(), q = atStart ? f.E() : f.S();
                const double gap = dist(p, q);
                if (gap <= 0 || gap >= tol) continue;
                fold_detail::Edge& pe = atStart ? l[(i + n - 1) % n] : l[(i + 1) % n];
                fold_detail::Edge& be = atStart ? (*ml)[(j + 1) % m] : (*ml)[(j + m - 1) % m];
                // Where either loop already has the short piece as an edge
                // of its own, the outlines meet: nothing to take.
                const Point2d peFar = atStart ? pe.S() : pe.E(), beFar = atStart ? be.E() : be.S();
                if (dist(peFar, q) < tol || dist(beFar, p) < tol) continue;
                const bool canP = (atStart ? pe.E() : pe.S()) == p && movable(pe, p, peFar, q);
                const bool canB = stripPlain && (atStart ? be.S() : be.E()) == q && movable(be, q, beFar, p);
                if (canP && (!canB || length(pe) <= length(be))) {
                    if (atStart) {
                        e.geom.SetEnds(&q, nullptr);
                        pe.geom.SetEnds(nullptr, &q);
                    } else {
                        e.geom.SetEnds(nullptr, &q);
                        pe.geom.SetEnds(&q, nullptr);
                    }
                    movedP = true;
                } else if (canB) {
                    if (atStart) {
                        f.geom.SetEnds(nullptr, &p);
                        be.geom.SetEnds(&p, nullptr);
                    } else {
                        f.geom.SetEnds(&p, nullptr);
                        be.geom.SetEnds(nullptr, &p);
                    }
                    movedB = true;
                }
            }
        }
    }
    // Written back with the partners of every bend line (those of other
    // strips on the same piece too) naming the new elements.
    auto writeLinked = [&](std::int32_t id, fold_detail::Piece* piece) {
        if (!fold_detail::WritePiece(flat, id, piece, 0)) return false;
        for (const fold_detail::Sub& sub : piece->subs)
            for (const fold_detail::Edge& e : sub.outline) {
                if (!e.IsBendLine() || e.partner <= 0 || e.written <= 0) continue;
                ElementHandle other(flat, e.partner);
                if (other.Id() > 0) other.Buffer().SetPartner(e.pointMode == 3 ? 2 : 3, e.written);
            }
        return true;
    };
    if (movedP) {
        if (!writeLinked(P, &parent)) return false;
        std::map<std::int32_t, std::int32_t> renamed;
        for (const fold_detail::Sub& sub : parent.subs)
            for (const fold_detail::Edge& e : sub.outline)
                if (e.source > 0 && e.written > 0) renamed[e.source] = e.written;
        for (fold_detail::Sub& sub : strip.subs)
            for (fold_detail::Edge& f : sub.outline)
                if (const auto it = renamed.find(f.partner); it != renamed.end()) f.partner = it->second;
    }
    if (movedB && !writeLinked(B, &strip)) return false;
    return movedP || movedB;
}

// A strip ending less than the tolerance short of a corner of its parent
// where the parent's outline runs on past the strip's side (a corner wider
// than a right angle): the short piece of the parent's old edge between the
// corner and the side line is shorter than an element can be, so the
// parent's loop was left open by it (the export's area off by the gap times
// its distance from the origin). One of the two edges beside the gap is
// taken to the other's end, the one that moves the outline least. Only gaps
// between plain straight edges with one end on the strip's outline are
// taken. Whether the parent was written.
bool CloseParentCornerBesideStrip(ModelDb* flat, std::int32_t P, std::int32_t B) {
    fold_detail::Piece parent, strip;
    if (!fold_detail::ReadPiece(flat, P, &parent) || !fold_detail::ReadPiece(flat, B, &strip)) return false;
    const double tol = Tol();
    auto onStrip = [&](const Point2d& q) {
        for (const fold_detail::Sub& sb : strip.subs)
            for (const fold_detail::Edge& f : sb.outline) {
                if (!f.IsLine()) continue;
                const Point2d a = f.S(), b = f.E();
                const double dx = b.x() - a.x(), dy = b.y() - a.y(), len = std::hypot(dx, dy);
                if (len <= 0) continue;
                const double along = (dx * (q.x() - a.x()) + dy * (q.y() - a.y())) / len;
                if (along < -1e-9 || along > len + 1e-9) continue;
                if (std::fabs(dx * (q.y() - a.y()) - dy * (q.x() - a.x())) / len <= 1e-9) return true;
            }
        return false;
    };
    bool moved = false;
    for (fold_detail::Sub& sub : parent.subs) {
        fold_detail::Loop& l = sub.outline;
        for (std::size_t i = 0; i < l.size() && l.size() > 2; ++i) {
            const fold_detail::Edge& a = l[i];
            const fold_detail::Edge& b = l[(i + 1) % l.size()];
            const Point2d end = a.E(), start = b.S();
            const double gap = std::hypot(end.x() - start.x(), end.y() - start.y());
            if (gap <= 0 || gap >= tol || !a.IsLine() || !b.IsLine() || a.IsBendLine() || b.IsBendLine()) continue;
            if (onStrip(end) == onStrip(start)) continue;
            // The end moved that changes the material least: the triangle
            // the gap makes with the other end of the moved edge, which
            // stays longer than the tolerance.
            auto sweptBy = [&](const Point2d& far) {
                return std::fabs((start.x() - end.x()) * (far.y() - end.y()) - (start.y() - end.y()) * (far.x() - end.x())) / 2;
            };
            auto dist = [](const Point2d& p, const Point2d& q) { return std::hypot(p.x() - q.x(), p.y() - q.y()); };
            const bool canA = dist(a.S(), start) > tol, canB = dist(b.E(), end) > tol;
            if (!canA && !canB) continue;
            if (canA && (!canB || sweptBy(a.S()) <= sweptBy(b.E())))
                l[i].geom.SetEnds(nullptr, &start);
            else
                l[(i + 1) % l.size()].geom.SetEnds(&end, nullptr);
            moved = true;
        }
    }
    if (!moved || !fold_detail::WritePiece(flat, P, &parent, 0)) return false;
    // The rewritten parent's bend lines are new elements: their partners
    // name them again.
    for (const fold_detail::Sub& sub : parent.subs)
        for (const fold_detail::Edge& e : sub.outline) {
            if (!e.IsBendLine() || e.partner <= 0 || e.written <= 0) continue;
            ElementHandle other(flat, e.partner);
            if (other.Id() > 0) other.Buffer().SetPartner(e.pointMode == 3 ? 2 : 3, e.written);
        }
    return true;
}

// A strip's far bend line left without a partner where the child's edge
// on the line is shorter than the strip (the child tapers from just behind
// its far line): the strip's line is cut at the ends of the child's lines
// lying on it, the parts over the child stay bend lines, to be mated, and
// the parts beyond it become plain edges of the strip. Whether the strip
// was written.
bool TrimStripLineToChild(ModelDb* flat, std::int32_t B, std::int32_t K, const Entity2d& L2) {
    fold_detail::CutLine far;
    fold_detail::Piece strip, child;
    if (!K || !fold_detail::MakeCutLine(L2, &far) || !fold_detail::ReadPiece(flat, B, &strip) ||
        !fold_detail::ReadPiece(flat, K, &child))
        return false;
    const double tol = Tol();
    auto loose = [&](const fold_detail::Edge& e) {
        if (!e.IsBendLine() || !e.IsLine() || std::fabs(far.Side(e.S())) >= tol || std::fabs(far.Side(e.E())) >= tol)
            return false;
        if (e.partner <= 0) return true;
        ElementHandle other(flat, e.partner);
        int mode = 0;
        return other.Id() <= 0 || other.Buffer().Partner(&mode) != e.source;
    };
    // The spans of the child's loose lines on the far line.
    std::vector<std::pair<double, double>> spans;
    for (const fold_detail::Sub& sub : child.subs)
        for (const fold_detail::Edge& e : sub.outline)
            if (loose(e))
                spans.emplace_back(std::min(far.Abscissa(e.S()), far.Abscissa(e.E())),
                                   std::max(far.Abscissa(e.S()), far.Abscissa(e.E())));
    if (spans.empty()) return false;
    // A part's middle: within a span or off it, however short the part.
    auto over = [&](double a) {
        for (const auto& s : spans)
            if (a > s.first && a < s.second) return true;
        return false;
    };
    bool trimmed = false;
    for (fold_detail::Sub& sub : strip.subs) {
        fold_detail::Loop out;
        for (const fold_detail::Edge& e : sub.outline) {
            if (!loose(e)) {
                out.push_back(e);
                continue;
            }
            const double a0 = std::min(far.Abscissa(e.S()), far.Abscissa(e.E()));
            const double a1 = std::max(far.Abscissa(e.S()), far.Abscissa(e.E()));
            std::vector<Point2d> cuts;
            bool inside = false;
            for (const auto& s : spans) {
                if (s.first < a0 - tol || s.second > a1 + tol) continue;
                inside = true;
                for (double a : {s.first, s.second})
                    if (a > a0 + tol && a < a1 - tol)
                        cuts.push_back(Point2d(far.origin.x() + far.dir.x() * a, far.origin.y() + far.dir.y() * a));
            }
            if (!inside || cuts.empty()) {
                out.push_back(e);
                continue;
            }
            fold_detail::Loop parts;
            fold_detail::SplitEdgeAt(e, cuts, &parts);
            bool first = true;
            for (fold_detail::Edge& p : parts) {
                const Point2d m((p.S().x() + p.E().x()) / 2, (p.S().y() + p.E().y()) / 2);
                if (!first || !over(far.Abscissa(m))) p.source = 0;
                if (over(far.Abscissa(m))) {
                    first = false;
                } else {
                    p.pointMode = 1;
                }
                p.partner = p.written = 0;
                p.partnerMode = p.tag = 0;
                out.push_back(std::move(p));
            }
            trimmed = true;
        }
        sub.outline = std::move(out);
    }
    return trimmed && fold_detail::WritePiece(flat, B, &strip, 0);
}

// A loop's zero-width slits taken out: two plain straight edges in a row
// that run back on each other become the one that is left of them (a join
// along part of a line leaves the rest of it twice, once each way).
void DropSlits(fold_detail::Loop* loop) {
    const double tol = Tol();
    bool changed = true;
    while (changed && loop->size() > 2) {
        changed = false;
        for (std::size_t i = 0; i < loop->size() && loop->size() > 2; ++i) {
            const std::size_t j = (i + 1) % loop->size();
            fold_detail::Edge& a = (*loop)[i];
            const fold_detail::Edge& b = (*loop)[j];
            if (!a.IsLine() || !b.IsLine() || a.IsBendLine() || b.IsBendLine()) continue;
            const Point2d as = a.S(), ae = a.E(), bs = b.S(), be = b.E();
            if (std::hypot(ae.x() - bs.x(), ae.y() - bs.y()) > tol) continue;
            const double ax = ae.x() - as.x(), ay = ae.y() - as.y(), bx = be.x() - bs.x(), by = be.y() - bs.y();
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            if (la < tol || lb < tol || ax * bx + ay * by >= 0 || std::fabs(ax * by - ay * bx) > tol * (la + lb)) continue;
            if (std::fabs(la - lb) < tol) {
                const std::size_t first = std::min(i, j), second = std::max(i, j);
                loop->erase(loop->begin() + static_cast<std::ptrdiff_t>(second));
                loop->erase(loop->begin() + static_cast<std::ptrdiff_t>(first));
            } else {
                fold_detail::Edge kept = la > lb ? a : b;
                kept.geom.SetLine(as, be);
                kept.source = kept.partner = 0;
                (*loop)[i] = kept;
                loop->erase(loop->begin() + static_cast<std::ptrdiff_t>(j));
            }
            changed = true;
            break;
        }
    }
}

// Whether a bend line of the piece (another strip's) has a point strictly
// between the lines across at u0 < u1 (abscissae along u from o) inside
// lo..hi along d.
bool BendLineBetween(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u, double u0,
                     double u1, double lo, double hi) {
    const double tol = Tol();
    for (const fold_detail::Sub& s : p.subs) {
        std::vector<const fold_detail::Loop*> loops{&s.outline};
        for (const fold_detail::Loop& c : s.cutouts) loops.push_back(&c);
        for (const fold_detail::Loop* loop : loops)
            for (const fold_detail::Edge& e : *loop) {
                if (!e.IsBendLine()) continue;
                for (const Point2d& q : {e.S(), e.E()}) {
                    const double a = Across(q, o, d), b = Across(q, o, u);
                    if (b > u0 + tol && b < u1 - tol && a > lo - tol && a < hi + tol) return true;
                }
            }
    }
    return false;
}

// The band of the strip's material between a new near line through E1 and
// the old one through O over lo..hi, as a bend piece: along the new line
// (the strip's side of it), up a side, back along the old line (facing the
// strip's near line), down the other side, counterclockwise.
fold_detail::Piece BandPiece(const Point2d& E1, const Point2d& O, const Vector2d& D, const Vector2d& U, double lo,
                             double hi, int layer) {
    fold_detail::Piece band;
    band.type = kBendType;
    band.subs.emplace_back();
    band.subs[0].type = 12;
    const Point2d c[4] = {E1 + D * lo, E1 + D * hi, O + D * hi, O + D * lo};
    const int modes[4] = {2, 1, 3, 1};
    const bool ccw = D.x() * U.y() - D.y() * U.x() > 0;
    for (int i = 0; i < 4; ++i) {
        fold_detail::Edge e;
        const int j = ccw ? i : 3 - i;
        const Point2d a = ccw ? c[j] : c[(j + 1) % 4], b = ccw ? c[(j + 1) % 4] : c[j];
        e.geom.SetLine(a, b);
        if (layer >= 0) e.geom.SetLayer(layer);
        e.pointMode = modes[j];
        band.subs[0].outline.push_back(e);
    }
    return band;
}

// The band of the strip's material between its far edge on the line
// through edge and a new far line through E2 (both along D, the child
// beyond them along U) over lo..hi, as a bend piece: its edge on the new
// line the strip's far edge, the one on the old line the edge it joins the
// strip along (the point modes a cut there gives either side).
fold_detail::Piece FarBandPiece(const Point2d& E2, const Point2d& edge, const Vector2d& D, const Vector2d& U, double lo,
                                double hi, int layer) {
    fold_detail::Piece band = BandPiece(E2, edge, D * -1.0, U * -1.0, -hi, -lo, layer);
    for (fold_detail::Edge& e : band.subs[0].outline)
        if (e.pointMode == 2 || e.pointMode == 3) e.pointMode = 5 - e.pointMode;
    return band;
}

// The two flanges closed again round their holes (closedP, closedK: the
// parent and the child as they were, with the old strip's parts joined
// back) notched along the strip's new near line through E1 and far line
// through E2 over lo..hi along D, and the band between the lines less what
// the notches take: the cut-outs lying wholly between the new lines over
// the strip's span are the strip's now. False where a notch cannot be cut,
// or a flange or the band comes out in other pieces than it was.
bool NotchFlangesBesideBand(const fold_detail::Piece& parent, const fold_detail::Piece& child,
                            const fold_detail::Piece& closedP, const fold_detail::Piece& closedK, const Point2d& O,
                            const Vector2d& D, const Vector2d& U, const Point2d& E1, const Point2d& E2, double lo,
                            double hi, int layer, fold_detail::Piece* bandOut, fold_detail::Piece* outP,
                            fold_detail::Piece* outK) {
    const double tol = Tol();
    const double u1 = Across(E1, O, U), u2 = Across(E2, O, U);
    // A hole of the child running on past the new near line (a narrowing
    // bringing it over P's edge) cuts P too, which the notch along the near
    // line does not: no band between the lines holds it.
    for (const fold_detail::Sub& sub : closedK.subs)
        for (const fold_detail::Loop& c : sub.cutouts) {
            double nearest = 0, farthest = 0;
            if (ReachOverSpan(c, O, D, U, lo, hi, &nearest, &farthest) && nearest < u1 - tol) return false;
        }
    fold_detail::Piece band = BandPiece(E1, E2, D, U, lo, hi, layer);
    const fold_detail::CutLine nearLine{E1, D}, farLine{E2, D * -1.0};
    if ((!fold_detail::NotchPiece(closedP, nearLine, lo, hi, 3, 0, outP) &&
         !fold_detail::NotchAroundCutOuts(closedP, nearLine, lo, hi, u2 - u1, 3, outP, &band)) ||
        (!fold_detail::NotchPiece(closedK, farLine, -hi, -lo, 2, 0, outK) &&
         !fold_detail::NotchAroundCutOuts(closedK, farLine, -hi, -lo, u2 - u1, 2, outK, &band)) ||
        band.subs.size() != 1 || outP->subs.size() != parent.subs.size() || outK->subs.size() != child.subs.size())
        return false;
    // A cut-out that comes within the tolerance of a new line without
    // crossing it (a hole of the child drawn a hair short of the far line)
    // lies between the lines too: the notch takes it off the flange with
    // the band, so the band holds it, or it would be lost. One crossing a
    // line, however little, is no whole hole of the band.
    auto inBand = [&](const fold_detail::Loop& loop) {
        double nearest = 1e300, farthest = -1e300;
        for (const fold_detail::Edge& e : loop) {
            ReachAcross(e, O, U, &nearest, &farthest);
            for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.5)}) {
                const double a = Across(q, O, D);
                if (a < lo + tol || a > hi - tol) return false;
            }
        }
        return !loop.empty() && nearest >= u1 && farthest <= u2;
    };
    for (const fold_detail::Piece* from : {&closedP, &closedK})
        for (const fold_detail::Sub& sub : from->subs)
            for (const fold_detail::Loop& c : sub.cutouts)
                if (inBand(c)) band.subs[0].cutouts.push_back(c);
    for (fold_detail::Piece* out : {outP, outK})
        for (fold_detail::Sub& sub : out->subs)
            sub.cutouts.erase(std::remove_if(sub.cutouts.begin(), sub.cutouts.end(), inBand), sub.cutouts.end());
    *bandOut = band;
    return true;
}

// Whether any two of the loops meet or come within the tolerance of each
// other: holes a strip takes whole that would be one hole in it. Boxes
// meeting tell nothing (a slot and a round hole beside its rounded end, or
// holes side by side along a slant): their elements cross or touch, one
// lies inside the other, or an element comes that near another. Between
// two elements that do not meet the least distance lies at an end of one
// of them, at the foot of an arc's centre on a line, or on the line
// through two arcs' centres.
bool HolesMeet(const std::vector<fold_detail::Loop>& holes) {
    const double tol = Tol();
    auto box = [](const fold_detail::Loop& loop, double* b) {
        b[0] = b[1] = 1e300, b[2] = b[3] = -1e300;
        for (const fold_detail::Edge& e : loop)
            for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)}) {
                b[0] = std::min(b[0], q.x()), b[1] = std::min(b[1], q.y());
                b[2] = std::max(b[2], q.x()), b[3] = std::max(b[3], q.y());
            }
    };
    auto near = [&](const fold_detail::Loop& a, const fold_detail::Loop& b) {
        for (const fold_detail::Edge& x : a)
            for (const fold_detail::Edge& y : b) {
                std::vector<Point2d> at{x.S(), x.E()};
                if (Entity2d::IsArc(y.geom.Type()) && y.geom.Center()) {
                    const Point2d c = *y.geom.Center();
                    if (x.IsLine()) {
                        const double dx = x.E().x() - x.S().x(), dy = x.E().y() - x.S().y(), l2 = dx * dx + dy * dy;
                        if (l2 > 0) {
                            const double f = std::clamp(
                                ((c.x() - x.S().x()) * dx + (c.y() - x.S().y()) * dy) / l2, 0.0, 1.0);
                            at.push_back(Point2d(x.S().x() + dx * f, x.S().y() + dy * f));
                        }
                    } else if (Entity2d::IsArc(x.geom.Type()) && x.geom.Center()) {
                        const Point2d o = *x.geom.Center();
                        const double d = std::hypot(c.x() - o.x(), c.y() - o.y()),
                                     r = std::hypot(x.S().x() - o.x(), x.S().y() - o.y());
                        if (d > 0)
                            for (double k : {-1.0, 1.0}) {
                                const double f = r * k / d;
                                const Point2d q(o.x() + (c.x() - o.x()) * f, o.y() + (c.y() - o.y()) * f);
                                if (x.geom.Distance(q) <= tol) at.push_back(q);
                            }
                    }
                }
                for (const Point2d& q : at)
                    if (y.geom.Distance(q) <= tol) return true;
            }
        return false;
    };
    for (std::size_t i = 0; i < holes.size(); ++i)
        for (std::size_t j = i + 1; j < holes.size(); ++j) {
            const fold_detail::Loop &p = holes[i], &q = holes[j];
            double a[4], b[4];
            box(p, a);
            box(q, b);
            if (p.empty() || q.empty() || a[0] > b[2] + tol || b[0] > a[2] + tol || a[1] > b[3] + tol ||
                b[1] > a[3] + tol)
                continue;
            if (!fold_detail::LoopCrossings(p, q).empty() || fold_detail::PointInLoop(q, p.front().S()) ||
                fold_detail::PointInLoop(p, q.front().S()) || near(p, q) || near(q, p))
                return true;
        }
    return false;
}

void FillNotchesOnLine(fold_detail::Loop* loop, const Point2d& O, const Vector2d& U, double u, double u0, double u1);

// The strip laid anew between the new near line through E1 and the new far
// line through E2, where a hole across a bend line is opened onto the
// edge of the flange it belongs to (its other part a notch of the old
// strip), so that no notch of that edge can be cut along the new line. The
// old strip (`width` across, its near edge on the line through O) is cut
// across along a line clear of every hole part it holds (`at` across it)
// and each flange joined with its part, which makes its holes whole again:
// the parent where it lies, the child (given moved by U * shift across the
// strip) with the strip's far part moved as it is. With no such line (`at`
// negative: the parts of holes of its two edges overlap across it, side by
// side along it) each flange is joined with the whole old strip instead,
// where that lies wholly past the flange's new line: the other flange's
// hole parts are then notches of what the new line cuts off, and each
// flange's own holes are whole all the same. Each is then notched
// along its new line over lo..hi as a flange with holes across that line
// is, their parts beyond it notches of the new strip, a plain band between
// the new lines that takes the holes lying wholly between them; `laid`
// gives it its thickness points and figures. False, nothing given, for any
// other shape.
bool LayStripAcrossOpenedHoles(const fold_detail::Piece& parent, const fold_detail::Piece& oldStrip,
                               const fold_detail::Piece& child, const fold_detail::Piece& laid, const Point2d& O,
                               const Vector2d& D, const Vector2d& U, double width, double shift, double at,
                               const Point2d& E1, const Point2d& E2, double lo, double hi, int layer,
                               fold_detail::Piece* outP, fold_detail::Piece* outB, fold_detail::Piece* outK) {
    const double tol = Tol();
    const double u1 = Across(E1, O, U), u2 = Across(E2, O, U);
    // The new lines lie past the cut across the old strip, each on the
    // side of the flange whose material they cut, and the far one past the
    // old near line (a child moved back over the parent's old material, the
    // strip wholly there, is not this shape).
    const bool across = at > 0;
    if (u2 - u1 <= 4 * tol || u2 < tol || laid.subs.size() != 1) return false;
    // Without a line across, the old strip has to lie wholly past both new
    // lines, and be one piece without holes of its own: a hole lying wholly
    // in it goes with one flange's part, and the whole strip would give it
    // to both.
    if (across ? at <= tol || at >= width - tol || u1 > at - tol || u2 < at + shift + tol
               : u1 > tol || u2 < width + shift - tol || oldStrip.subs.size() != 1 ||
                     !oldStrip.subs[0].cutouts.empty())
        return false;
    fold_detail::Piece nearPart, farPart;
    if (!across) {
        // The other flange's hole parts filled: notches of the old strip's
        // edge along that flange, cut off with the band all the same, where
        // a notch cut takes plain edges only.
        nearPart = farPart = oldStrip;
        for (fold_detail::Sub& sub : nearPart.subs) FillNotchesOnLine(&sub.outline, O, U, width, 0, 2 * width);
        for (fold_detail::Sub& sub : farPart.subs) FillNotchesOnLine(&sub.outline, O, U, 0, -width, width);
    } else {
        const fold_detail::CutLine line{O + U * at, D};
        const bool right = line.Side(O) < 0;
        fold_detail::Piece forward, reverse;
        int tags = 0;
        if (fold_detail::Crossings(oldStrip, line).size() != 2 ||
            fold_detail::SplitPiece(oldStrip, line, nullptr, 3, 2, &tags, &forward, &reverse) != 1)
            return false;
        nearPart = right ? forward : reverse;
        farPart = right ? reverse : forward;
        if (nearPart.Empty() || farPart.Empty()) return false;
    }
    // The cut across the old strip is no bend line: a plain edge of each
    // flange's part, which the notch below takes off with the band. So is
    // the other flange's edge of the whole strip a flange takes.
    for (fold_detail::Piece* part : {&nearPart, &farPart})
        for (fold_detail::Sub& sub : part->subs)
            for (fold_detail::Edge& e : sub.outline) {
                const double cut = across ? at : part == &nearPart ? width : 0;
                if (e.IsBendLine() && std::fabs(Across(e.S(), O, U) - cut) < tol &&
                    std::fabs(Across(e.E(), O, U) - cut) < tol) {
                    e.pointMode = 1;
                    e.source = e.partner = e.written = 0;
                    e.partnerMode = e.tag = 0;
                }
            }
    fold_detail::Piece closedP, closedK, farMoved = farPart;
    fold_detail::Translate(&farMoved, U * shift);
    if (fold_detail::JoinPieces(parent, nearPart, false, &closedP) < 1 ||
        fold_detail::JoinPieces(child, farMoved, false, &closedK) < 1 || closedP.subs.size() != parent.subs.size() ||
        closedK.subs.size() != child.subs.size())
        return false;
    fold_detail::Piece band;
    if (!NotchFlangesBesideBand(parent, child, closedP, closedK, O, D, U, E1, E2, lo, hi, layer, &band, outP, outK))
        return false;
    // The holes of the two flanges the strip now holds keep apart.
    if (HolesMeet(band.subs[0].cutouts)) return false;
    band.subs[0].hasWidth = laid.subs[0].hasWidth;
    band.subs[0].width = laid.subs[0].width;
    band.subs[0].kept = laid.subs[0].kept;
    band.kept = laid.kept;
    // A hole of P across the near line and one of the child across the far
    // line meeting in the band: its two notches overlap and its outline
    // runs across itself, which the even-odd rule reads as their common
    // part filled. The strip keeps only the material beside them, in as
    // many pieces as they leave it, as its first build parts it.
    if (fold_detail::PartSelfCrossingOutlines(&band) < 0) return false;
    for (fold_detail::Sub& sub : band.subs) sub.hasWidth = laid.subs[0].hasWidth;
    *outB = std::move(band);
    return true;
}

// The parts of holes a strip holds, opened onto its near edge (the line
// across at 0) or its far edge (at width): runs of its outline that leave
// one of those lines and come back to the same one. Each with its reach
// along the strip (a0..a1) and across it (u0..u1), and the run closed
// along the edge (the part's own shape). False where the outline is not of
// that shape.
struct StripHolePart {
    bool nearEdge = true;
    double a0 = 1e300, a1 = -1e300, u0 = 1e300, u1 = -1e300;
    fold_detail::Piece shape;
};
bool HolePartsOfStrip(const fold_detail::Piece& strip, const Point2d& O, const Vector2d& D, const Vector2d& U,
                      double width, std::vector<StripHolePart>* parts) {
    const double tol = Tol();
    auto lineOf = [&](const Point2d& q) {
        const double u = Across(q, O, U);
        return std::fabs(u) < tol ? 0 : std::fabs(u - width) < tol ? 1 : -1;
    };
    for (const fold_detail::Sub& sub : strip.subs) {
        const fold_detail::Loop& l = sub.outline;
        const std::size_t n = l.size();
        std::size_t start = n;
        for (std::size_t i = 0; i < n && start == n; ++i)
            if (lineOf(l[i].S()) >= 0) start = i;
        if (start == n) return false;
        for (std::size_t k = 0; k < n;) {
            const int from = lineOf(l[(start + k) % n].S());
            StripHolePart part;
            part.nearEdge = from == 0;
            std::size_t j = k;
            int to = -1;
            bool along = true;
            fold_detail::Loop run;
            for (; j < n; ++j) {
                const fold_detail::Edge& e = l[(start + j) % n];
                run.push_back(e);
                double lo = 1e300, hi = -1e300;
                ReachAcross(e, O, U, &lo, &hi);
                part.u0 = std::min(part.u0, lo), part.u1 = std::max(part.u1, hi);
                lo = 1e300, hi = -1e300;
                ReachAcross(e, O, D, &lo, &hi);
                part.a0 = std::min(part.a0, lo), part.a1 = std::max(part.a1, hi);
                along = along && lineOf(e.geom.PointAt(0.5)) == from;
                to = lineOf(e.E());
                if (to >= 0) break;
            }
            if (j == n) return false;
            if (from >= 0 && to == from && !along) {
                fold_detail::Edge close;
                close.geom.SetLine(run.back().E(), run.front().S());
                run.push_back(close);
                part.shape.subs.emplace_back();
                part.shape.subs[0].outline = std::move(run);
                parts->push_back(std::move(part));
            }
            k = j + 1;
        }
    }
    return true;
}

// The runs of the loop that leave the line across at u (from O along U)
// and come back to it, staying strictly between the lines across at u0
// and u1 (a run reaching either is the rest of the piece), made one
// straight plain edge along it: the notches a cut along that line left in
// it filled.
void FillNotchesOnLine(fold_detail::Loop* loop, const Point2d& O, const Vector2d& U, double u, double u0, double u1) {
    const double tol = Tol();
    auto on = [&](const Point2d& q) { return std::fabs(Across(q, O, U) - u) < tol; };
    const std::size_t n = loop->size();
    std::size_t start = n;
    for (std::size_t i = 0; i < n && start == n; ++i)
        if (on((*loop)[i].S())) start = i;
    if (start == n) return;
    fold_detail::Loop out;
    for (std::size_t k = 0; k < n;) {
        const fold_detail::Edge& first = (*loop)[(start + k) % n];
        // An edge along the line, not one leaving it: a notch shallower
        // than twice the tolerance has its first edge's middle within the
        // tolerance of the line too, but it ends off it.
        if (!on(first.S()) || (on(first.E()) && on(first.geom.PointAt(0.5)))) {
            out.push_back(first);
            ++k;
            continue;
        }
        std::size_t j = k;
        double lo = 1e300, hi = -1e300;
        for (; j < n; ++j) {
            ReachAcross((*loop)[(start + j) % n], O, U, &lo, &hi);
            if (on((*loop)[(start + j) % n].E())) break;
        }
        if (j == n || lo < u0 + tol || hi > u1 - tol) {
            out.push_back(first);
            ++k;
            continue;
        }
        fold_detail::Edge fill;
        fill.geom.SetLine(first.S(), (*loop)[(start + j) % n].E());
        fill.geom.SetLayer(first.geom.Layer());
        fill.pointMode = 1;
        out.push_back(fill);
        k = j + 1;
    }
    *loop = std::move(out);
}

// The runs of a strip's loop that leave its far line (across at width from
// O along U) and come back to it, reaching nearer the near line than depth
// but not to it, each made one straight plain edge along the far line: the
// parts of the child's holes that would run on past the near line once the
// child has moved by depth filled. How many were filled; runs, where
// given, takes each filled run's edges (as they were) and its fill.
struct FilledRun {
    fold_detail::Loop edges;
    fold_detail::Edge fill;
};
int FillFarHolePartsPast(fold_detail::Loop* loop, const Point2d& O, const Vector2d& U, double width, double depth,
                         std::vector<FilledRun>* runs = nullptr) {
    const double tol = Tol();
    auto on = [&](const Point2d& q) { return std::fabs(Across(q, O, U) - width) < tol; };
    const std::size_t n = loop->size();
    std::size_t start = n;
    for (std::size_t i = 0; i < n && start == n; ++i)
        if (on((*loop)[i].S())) start = i;
    if (start == n) return 0;
    fold_detail::Loop out;
    int filled = 0;
    for (std::size_t k = 0; k < n;) {
        const fold_detail::Edge& first = (*loop)[(start + k) % n];
        if (!on(first.S()) || on(first.geom.PointAt(0.5))) {
            out.push_back(first);
            ++k;
            continue;
        }
        std::size_t j = k;
        double lo = 1e300, hi = -1e300;
        for (; j < n; ++j) {
            ReachAcross((*loop)[(start + j) % n], O, U, &lo, &hi);
            if (on((*loop)[(start + j) % n].E())) break;
        }
        if (j == n || lo < tol || lo > depth - tol || hi > width + tol) {
            out.push_back(first);
            ++k;
            continue;
        }
        fold_detail::Edge fill;
        fill.geom.SetLine(first.S(), (*loop)[(start + j) % n].E());
        fill.geom.SetLayer(first.geom.Layer());
        fill.pointMode = 1;
        out.push_back(fill);
        if (runs) {
            FilledRun run;
            for (std::size_t i = k; i <= j; ++i) run.edges.push_back((*loop)[(start + i) % n]);
            run.fill = fill;
            runs->push_back(std::move(run));
        }
        ++filled;
        k = j + 1;
    }
    if (filled) *loop = std::move(out);
    return filled;
}

// The runs FillFarHolePartsPast filled in the strip S, filled on its
// records: each run's first element made its fill and the others taken out,
// every other element of the strip kept as it is (its id, its mate). False
// where a run's elements are not its own (an element read as more than one
// edge, one in a polyline: nothing changed) or the strip read back is not
// the filled one (area within tol over its outline), which the caller then
// writes whole.
bool FillRunsOnRecords(ModelDb* flat, std::int32_t S, const std::vector<FilledRun>& runs,
                       const fold_detail::Piece& filled) {
    const double tol = Tol();
    std::vector<std::int32_t> seen;
    for (const FilledRun& run : runs)
        for (const fold_detail::Edge& e : run.edges) {
            if (e.source <= 0 || e.group != 0 || std::find(seen.begin(), seen.end(), e.source) != seen.end())
                return false;
            seen.push_back(e.source);
        }
    fold_detail::Piece before;
    if (!fold_detail::ReadPiece(flat, S, &before)) return false;
    std::size_t uses = 0;
    for (const fold_detail::Sub& sub : before.subs) {
        for (const fold_detail::Edge& e : sub.outline) uses += std::count(seen.begin(), seen.end(), e.source);
        for (const fold_detail::Loop& l : sub.cutouts)
            for (const fold_detail::Edge& e : l) uses += std::count(seen.begin(), seen.end(), e.source);
    }
    if (uses != seen.size()) return false;
    for (const FilledRun& run : runs) {
        ModelCursor c(1);
        if (flat->UpdateElement2d(run.edges.front().source, run.fill.geom, &c) <= 0) return false;
        {
            ElementHandle h(flat, run.edges.front().source);
            if (h.Id() <= 0) return false;
            h.Buffer().SetPointMode(1);
        }
        for (std::size_t i = 1; i < run.edges.size(); ++i) {
            flat->Detach(run.edges[i].source, 1);
            flat->DeleteEntity(run.edges[i].source, 1);
        }
    }
    fold_detail::Piece after;
    if (!fold_detail::ReadPiece(flat, S, &after) || after.subs.size() != filled.subs.size() ||
        !fold_detail::LoopsClose({&after}))
        return false;
    double edge = 0;
    for (const fold_detail::Sub& sub : filled.subs)
        for (const fold_detail::Edge& e : sub.outline) edge += std::hypot(e.E().x() - e.S().x(), e.E().y() - e.S().y());
    return std::fabs(fold_detail::PieceArea(after) - fold_detail::PieceArea(filled)) <= tol * edge;
}

// Whether the child's outline leaves the far line (through e2 along d, the
// child beyond it along u) into a notch, the part of a hole opened onto its
// edge, whose opening the strip's far edge runs straight across: joined,
// the two would close the notch into a hole with an edge along that line,
// along which no cut can be made.
bool ChildNotchUnderStripEdge(const fold_detail::Piece& strip, const fold_detail::Piece& child, const Point2d& e2,
                              const Vector2d& d, const Vector2d& u) {
    const double tol = Tol();
    auto on = [&](const Point2d& q) { return std::fabs(Across(q, e2, u)) < tol; };
    // The strip's edges along the line, run together where they meet.
    std::vector<std::pair<double, double>> along;
    for (const fold_detail::Sub& sub : strip.subs)
        for (const fold_detail::Edge& e : sub.outline)
            if (e.IsLine() && on(e.S()) && on(e.E())) {
                const double s0 = Across(e.S(), e2, d), s1 = Across(e.E(), e2, d);
                along.emplace_back(std::min(s0, s1), std::max(s0, s1));
            }
    std::sort(along.begin(), along.end());
    std::vector<std::pair<double, double>> runs;
    for (const auto& span : along)
        if (!runs.empty() && span.first < runs.back().second + tol)
            runs.back().second = std::max(runs.back().second, span.second);
        else
            runs.push_back(span);
    auto spanned = [&](double a, double b) {
        for (const auto& run : runs)
            if (run.first < a - tol && run.second > b + tol) return true;
        return false;
    };
    for (const fold_detail::Sub& sub : child.subs) {
        const fold_detail::Loop& l = sub.outline;
        const std::size_t n = l.size();
        std::size_t start = n;
        for (std::size_t i = 0; i < n && start == n; ++i)
            if (on(l[i].S())) start = i;
        if (start == n) continue;
        for (std::size_t k = 0; k < n;) {
            const fold_detail::Edge& first = l[(start + k) % n];
            if (!on(first.S()) || on(first.geom.PointAt(0.5))) {
                ++k;
                continue;
            }
            fold_detail::Loop run;
            bool beyond = true;
            std::size_t j = k;
            for (; j < n; ++j) {
                const fold_detail::Edge& e = l[(start + j) % n];
                run.push_back(e);
                beyond = beyond && Across(e.geom.PointAt(0.5), e2, u) > tol;
                if (on(e.E())) break;
            }
            if (j == n) break;
            // Closed along the line, a notch runs round no material.
            fold_detail::Edge chord;
            chord.geom.SetLine(run.back().E(), run.front().S());
            run.push_back(chord);
            const double a = Across(run.front().S(), e2, d), b = Across(chord.S(), e2, d);
            if (beyond && fold_detail::LoopArea(run) < 0 && spanned(std::min(a, b), std::max(a, b))) return true;
            k = j + 1;
        }
    }
    return false;
}

// The child K cut back on its records to the new far line through e2
// (along d, the child beyond it along u) over a strip spanning lo..hi, the
// part on the strip's side dropped, as the strip's first build cuts it: a
// notch of K's far edge reaching past the line then opens onto it, the
// notch's part inside the zone gone with that side. False, K untouched,
// where K holds a cut-out reaching to the line, a hole opened onto its edge
// on the old far line through edge (the cut would drop the hole's part
// with that side and the band be laid whole over it), or material beside
// the strip's ends there (those the joins along the old edge lay); *code
// the cut's code where it was made and failed. With holesOpened the
// notches on the old far line are the parts of holes the caller has laid
// out of the band already (HolesOfNotches): the cut drops their parts
// inside the band with it, the rest of each a notch of K's new edge.
bool ChildCutToFarLine(FoldWorkSet* ws, ModelDb* flat, std::int32_t K, const Point2d& e2, const Point2d& edge,
                       const Vector2d& d, const Vector2d& u, double lo, double hi, int* code,
                       bool holesOpened = false, const std::vector<fold_detail::Loop>* touching = nullptr) {
    *code = 0;
    fold_detail::Piece child;
    if (!fold_detail::ReadPiece(flat, K, &child)) return false;
    const double n = NotchDepth(), tol = Tol();
    auto isTouching = [&](const fold_detail::Loop& c) {
        if (!touching) return false;
        for (const fold_detail::Loop& t : *touching)
            if (!t.empty() && !c.empty() && t.front().source != 0 && t.front().source == c.front().source)
                return true;
        return false;
    };
    for (const fold_detail::Sub& sub : child.subs) {
        for (const fold_detail::Loop& c : sub.cutouts)
            if (!isTouching(c))
                for (const fold_detail::Edge& e : c)
                    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0})
                        if (Across(e.geom.PointAt(f), e2, u) < n) return false;
        for (const fold_detail::Edge& e : sub.outline) {
            if (e.IsBendLine() || holesOpened) continue;
            for (const Point2d& q : {e.S(), e.E()}) {
                const double along = Across(q, edge, d);
                if (std::fabs(Across(q, edge, u)) < tol && along > lo + tol && along < hi - tol) return false;
            }
        }
    }
    // Beside the strip's ends on the old far line: a child only widening
    // past it is cut back with the rest, its edge on the new line running
    // on past the strip's ends.
    if (fold_detail::PieceHolds(child, edge + d * (lo - n) + u * (n / 2)) ||
        fold_detail::PieceHolds(child, edge + d * (hi + n) + u * (n / 2)))
        return false;
    Entity2d line;
    line.SetLine(e2, e2 + d);
    JointsOntoLine(flat, K, line);
    OutlineCornersOntoLine(flat, K, line, edge, lo, hi);
    *code = ws->SplitFlange(&line, K, 0, K, 3, 1);
    return *code == 0;
}

// The loop's reach from `edge` along d (a0..a1) and along u (w0..w1),
// taken at 33 points of each element.
void SampledReach(const fold_detail::Loop& loop, const Point2d& edge, const Vector2d& d, const Vector2d& u,
                  double* a0, double* a1, double* w0, double* w1) {
    *a0 = *w0 = 1e300;
    *a1 = *w1 = -1e300;
    for (const fold_detail::Edge& e : loop)
        for (int i = 0; i <= 32; ++i) {
            const Point2d q = e.geom.PointAt(i / 32.0);
            *a0 = std::min(*a0, Across(q, edge, d));
            *a1 = std::max(*a1, Across(q, edge, d));
            *w0 = std::min(*w0, Across(q, edge, u));
            *w1 = std::max(*w1, Across(q, edge, u));
        }
}

// The holes of the child whose edge touches its edge on the old far line
// (through edge along d, the child beyond it along u) at a point only,
// inside lo..hi, and which the new far line through e2 crosses: no notch
// of the edge leads into them, yet the cut back to the new line parts
// them, a hole across that line. False where another hole of the child
// reaches to the new line or past the old one.
bool HolesTouchingFarLine(const fold_detail::Piece& child, const Point2d& e2, const Point2d& edge, const Vector2d& d,
                          const Vector2d& u, double lo, double hi, std::vector<fold_detail::Loop>* holes) {
    const double tol = Tol(), n = NotchDepth(), depth = Across(e2, edge, u);
    for (const fold_detail::Sub& sub : child.subs)
        for (const fold_detail::Loop& c : sub.cutouts) {
            double w0, w1, a0, a1;
            SampledReach(c, edge, d, u, &a0, &a1, &w0, &w1);
            if (w0 >= depth + n) continue;
            if (std::fabs(w0) > tol || w1 <= depth + tol || a0 <= lo + tol || a1 >= hi - tol) return false;
            holes->push_back(c);
        }
    return !holes->empty();
}

// The round holes of a flange that cross the line across at u = at (from O
// along U) into a strip spanning lo..hi along D, whole again: the notches
// they left in the flange's edge on the line, each a run of arcs of one
// circle, made that circle (drawn the way the run goes). False where a
// notch there is of any other shape.
bool CirclesOfNotches(const fold_detail::Piece& flange, const Point2d& O, const Vector2d& D, const Vector2d& U,
                      double at, double lo, double hi, std::vector<fold_detail::Loop>* circles) {
    const double tol = Tol(), kTurn = 6.28318530717958647692;
    auto on = [&](const Point2d& q) { return std::fabs(Across(q, O, U) - at) < tol; };
    auto inside = [&](const Point2d& q) { return Across(q, O, D) > lo + tol && Across(q, O, D) < hi - tol; };
    for (const fold_detail::Sub& sub : flange.subs) {
        const fold_detail::Loop& l = sub.outline;
        const std::size_t n = l.size();
        for (std::size_t i = 0; i < n; ++i) {
            const fold_detail::Edge& first = l[i];
            if (!on(first.S()) || on(first.geom.PointAt(0.5)) || !inside(first.S())) continue;
            if (!Entity2d::IsArc(first.geom.Type()) || !first.geom.Center()) return false;
            const Point2d c = *first.geom.Center();
            const double r = std::hypot(first.S().x() - c.x(), first.S().y() - c.y());
            const Point2d m = first.geom.PointAt(0.5);
            const double turn = (first.S().x() - c.x()) * (m.y() - c.y()) - (first.S().y() - c.y()) * (m.x() - c.x());
            std::size_t j = i;
            for (std::size_t k = 0; k < n; ++k, j = (j + 1) % n) {
                const fold_detail::Edge& e = l[j];
                if (!Entity2d::IsArc(e.geom.Type()) || !e.geom.Center()) return false;
                const Point2d ce = *e.geom.Center();
                if (std::hypot(ce.x() - c.x(), ce.y() - c.y()) > tol ||
                    std::fabs(std::hypot(e.E().x() - c.x(), e.E().y() - c.y()) - r) > tol)
                    return false;
                if (on(e.E())) break;
            }
            if (!on(l[j].E()) || !inside(l[j].E())) return false;
            fold_detail::Edge whole = first;
            whole.geom.SetArcByAngle(first.S(), c, turn > 0 ? kTurn : -kTurn);
            whole.source = whole.partner = whole.written = 0;
            whole.partnerMode = whole.tag = 0;
            circles->push_back(fold_detail::Loop{whole});
        }
    }
    return true;
}

// The holes of a flange that cross the line across at u = at (from O along
// U) into a strip spanning lo..hi along D, whole again from the notches
// they left in the flange's edge on the line: a run of arcs of one circle
// that circle, and a run from an arc of one circle over straight sides
// along D to an arc of another as large, both centres on one line along D,
// the slot those two round ends and their straight sides make (each drawn
// the way its run goes). False where a notch there is of any other shape.
bool HolesOfNotches(const fold_detail::Piece& flange, const Point2d& O, const Vector2d& D, const Vector2d& U,
                    double at, double lo, double hi, std::vector<fold_detail::Loop>* holes) {
    {
        std::vector<fold_detail::Loop> circles;
        if (CirclesOfNotches(flange, O, D, U, at, lo, hi, &circles)) {
            holes->insert(holes->end(), circles.begin(), circles.end());
            return true;
        }
    }
    const double tol = Tol(), kTurn = 6.28318530717958647692;
    auto on = [&](const Point2d& q) { return std::fabs(Across(q, O, U) - at) < tol; };
    auto inside = [&](const Point2d& q) { return Across(q, O, D) > lo + tol && Across(q, O, D) < hi - tol; };
    auto dist = [](const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    for (const fold_detail::Sub& sub : flange.subs) {
        const fold_detail::Loop& l = sub.outline;
        const std::size_t n = l.size();
        for (std::size_t i = 0; i < n; ++i) {
            const fold_detail::Edge& first = l[i];
            if (!on(first.S()) || on(first.geom.PointAt(0.5)) || !inside(first.S())) continue;
            fold_detail::Loop run;
            for (std::size_t k = 0, j = i; k < n; ++k, j = (j + 1) % n) {
                run.push_back(l[j]);
                if (on(l[j].E())) break;
            }
            const fold_detail::Edge& last = run.back();
            if (!on(last.E()) || !inside(last.E()) || !Entity2d::IsArc(first.geom.Type()) || !first.geom.Center() ||
                !Entity2d::IsArc(last.geom.Type()) || !last.geom.Center())
                return false;
            const Point2d c0 = *first.geom.Center(), c1 = *last.geom.Center();
            const double r = dist(first.S(), c0), sense = first.geom.Angle() > 0 ? 1.0 : -1.0;
            bool oneCircle = true;
            for (const fold_detail::Edge& e : run)
                oneCircle = oneCircle && Entity2d::IsArc(e.geom.Type()) && e.geom.Center() &&
                            dist(*e.geom.Center(), c0) < tol && std::fabs(dist(e.E(), c0) - r) < tol;
            fold_detail::Edge whole = first;
            whole.source = whole.partner = whole.written = 0;
            whole.partnerMode = whole.tag = 0;
            if (oneCircle) {
                whole.geom.SetArcByAngle(first.S(), c0, sense * kTurn);
                holes->push_back(fold_detail::Loop{whole});
                continue;
            }
            // A slot: its round ends' centres apart along D on one line
            // across, its straight sides along D at r either side of it.
            const double axis = Across(c0, O, U);
            if (std::fabs(Across(c1, O, U) - axis) > tol || dist(c0, c1) < 4 * tol ||
                std::fabs(dist(last.E(), c1) - r) > tol || std::fabs(axis - at) >= r - tol ||
                (last.geom.Angle() > 0 ? 1.0 : -1.0) != sense)
                return false;
            const double a0 = std::min(Across(c0, O, D), Across(c1, O, D)) - tol,
                         a1 = std::max(Across(c0, O, D), Across(c1, O, D)) + tol;
            for (const fold_detail::Edge& e : run) {
                const bool end = Entity2d::IsArc(e.geom.Type()) && e.geom.Center() &&
                                 (dist(*e.geom.Center(), c0) < tol || dist(*e.geom.Center(), c1) < tol) &&
                                 std::fabs(dist(e.S(), *e.geom.Center()) - r) < tol;
                const bool side = e.IsLine() && std::fabs(std::fabs(Across(e.S(), O, U) - axis) - r) < tol &&
                                  std::fabs(std::fabs(Across(e.E(), O, U) - axis) - r) < tol &&
                                  Across(e.S(), O, D) > a0 && Across(e.S(), O, D) < a1 &&
                                  Across(e.E(), O, D) > a0 && Across(e.E(), O, D) < a1;
                if (!end && !side) return false;
            }
            // The rest lies past the line, on the strip's side: the end of
            // c1 on to its side there, that side back to c0's end, and c0's
            // end on to where the run began.
            const double away = Across(first.geom.PointAt(0.5), O, U) < at ? 1.0 : -1.0;
            const Point2d t1 = c1 + U * (away * r), t0 = c0 + U * (away * r);
            auto sweep = [&](const Point2d& c, const Point2d& from, const Point2d& to) {
                double a = std::atan2(to.y() - c.y(), to.x() - c.x()) - std::atan2(from.y() - c.y(), from.x() - c.x());
                while (sense * a <= 0) a += sense * kTurn;
                while (sense * a > kTurn) a -= sense * kTurn;
                return a;
            };
            fold_detail::Loop hole = run;
            for (fold_detail::Edge& e : hole) {
                e.source = e.partner = e.written = 0;
                e.partnerMode = e.tag = 0;
            }
            fold_detail::Edge endArc = whole, sideLine = whole, startArc = whole;
            endArc.geom.SetArcByAngle(last.E(), c1, sweep(c1, last.E(), t1));
            sideLine.geom.SetLine(t1, t0);
            startArc.geom.SetArcByAngle(t0, c0, sweep(c0, t0, first.S()));
            hole.push_back(endArc);
            hole.push_back(sideLine);
            hole.push_back(startArc);
            holes->push_back(std::move(hole));
        }
    }
    return true;
}

// The band FarBandPiece lays between the child's edge on the line through
// edge and the new far line through E2 over lo..hi, less the given holes of
// the child opened onto that edge, whole again: the hole's part the band
// covers stays the hole's, a notch of the band's edges. A hole crossing
// both lines parts the band there, a piece on each side (the band is cut
// across through the hole's middle, a line the hole covers over the
// band's whole depth). False where such a hole does not cover that line,
// or a piece is not one loop of material.
bool FarBandLessHoles(const Point2d& E2, const Point2d& edge, const Vector2d& D, const Vector2d& U, double lo,
                      double hi, int layer, const std::vector<fold_detail::Loop>& holes, fold_detail::Piece* out) {
    const double tol = Tol(), depth = Across(E2, edge, U);
    std::vector<double> cuts{lo, hi};
    for (const fold_detail::Loop& hole : holes) {
        double a0, a1, w0, w1;
        SampledReach(hole, edge, D, U, &a0, &a1, &w0, &w1);
        // A hole touching the child's edge at a point only parts the band
        // there as well: its two sides meet at that point alone.
        if (w0 > tol || w1 < depth + tol) continue;
        const double at = (a0 + a1) / 2;
        if (at <= lo + tol || at >= hi - tol) return false;
        for (int i = w0 > -tol ? 1 : 0; i <= 16; ++i)
            if (!fold_detail::PointInLoop(hole, edge + D * at + U * (depth * i / 16))) return false;
        cuts.push_back(at);
    }
    std::sort(cuts.begin(), cuts.end());
    fold_detail::Piece band = FarBandPiece(E2, edge, D, U, lo, hi, layer);
    band.subs.clear();
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        if (cuts[i + 1] - cuts[i] <= tol) return false;
        fold_detail::Piece part = FarBandPiece(E2, edge, D, U, cuts[i], cuts[i + 1], layer);
        for (const fold_detail::Loop& h : holes) {
            fold_detail::Loop hole = h;
            for (fold_detail::Edge& e : hole) {
                e.source = e.partner = e.written = 0;
                e.partnerMode = e.tag = 0;
                e.pointMode = 1;
                if (layer >= 0) e.geom.SetLayer(layer);
            }
            part.subs[0].cutouts.push_back(std::move(hole));
        }
        if (fold_detail::OpenCutOutsCrossingOutline(&part) < 0 || part.subs.size() != 1) return false;
        // The holes this piece does not meet lie beside it.
        for (const fold_detail::Loop& c : part.subs[0].cutouts)
            if (fold_detail::PointInLoop(part.subs[0].outline, c.front().S())) return false;
        part.subs[0].cutouts.clear();
        band.subs.push_back(std::move(part.subs[0]));
    }
    *out = std::move(band);
    return true;
}

// The strip from its near line through O to its far line width on, over
// lo..hi, with only the given holes of one of its flanges (nearEdge: the
// parent's) opened onto that edge: the strip as it was where none of the
// other flange's holes met them in it.
bool StripWithHolesOfOneEdge(const std::vector<fold_detail::Loop>& circles, const Point2d& O, const Vector2d& D,
                             const Vector2d& U, double width, double lo, double hi, bool nearEdge, int layer,
                             fold_detail::Piece* out) {
    constexpr double kTurn = 6.28318530717958647692;
    *out = BandPiece(O, O + U * width, D, U, lo, hi, layer);
    const fold_detail::CutLine line =
        nearEdge ? fold_detail::CutLine{O, D} : fold_detail::CutLine{O + U * width, D * -1.0};
    for (const fold_detail::Loop& c : circles) {
        const Point2d s = c[0].S(), ce = *c[0].geom.Center(), m = c[0].geom.PointAt(0.25);
        const double turn = (s.x() - ce.x()) * (m.y() - ce.y()) - (s.y() - ce.y()) * (m.x() - ce.x());
        fold_detail::Loop reversed = c;
        if (c.size() == 1)
            reversed[0].geom.SetArcByAngle(s, ce, turn > 0 ? -kTurn : kTurn);
        else
            reversed = fold_detail::Reversed(c);
        const double a0 = nearEdge ? lo : -hi, a1 = nearEdge ? hi : -lo;
        if (!fold_detail::OpenCutOutOnto(out, c, line, a0, a1) &&
            !fold_detail::OpenCutOutOnto(out, reversed, line, a0, a1))
            return false;
    }
    return !circles.empty();
}

// NotchFlangesBesideBand where a new line lies on the edge its flange
// already has there (an edit that leaves that bend line where it was: a
// new factor with the outside kept): that flange stays as it is, its holes
// across the line made whole from their notches and opened onto the band's
// edge, the other flange (closed round its holes, closedP or closedK)
// notched along its new line. kEdge is the child's edge across from O (it
// is given moved). False where neither line lies on its flange's edge, or
// for any shape the notches or the holes cannot take.
bool NotchFlangesBesideBandOnTheirEdges(const fold_detail::Piece& parent, const fold_detail::Piece& child,
                                        const fold_detail::Piece& closedP, const fold_detail::Piece& closedK,
                                        const Point2d& O, const Vector2d& D, const Vector2d& U, const Point2d& E1,
                                        const Point2d& E2, double kEdge, double lo, double hi, int layer,
                                        fold_detail::Piece* bandOut, fold_detail::Piece* outP,
                                        fold_detail::Piece* outK) {
    const double tol = Tol();
    const double u1 = Across(E1, O, U), u2 = Across(E2, O, U);
    const bool keepP = std::fabs(u1) < tol, keepK = std::fabs(u2 - kEdge) < tol;
    if (!keepP && !keepK) return false;
    // Neither flange's holes reach across the whole new strip into the
    // other flange's material (a narrowing bringing the child's hole over
    // the near line): no strip between the lines holds them. Past the
    // other line they may only run on inside that flange's own holes.
    auto reaches = [&](const fold_detail::Piece& piece, double u, double side, const fold_detail::Piece& other) {
        for (const fold_detail::Sub& sub : piece.subs)
            for (const fold_detail::Loop& c : sub.cutouts)
                for (const fold_detail::Edge& e : c)
                    for (double f : {0.0, 0.25, 0.5, 0.75}) {
                        const Point2d q = e.geom.PointAt(f);
                        const double a = Across(q, O, D);
                        if (a <= lo + tol || a >= hi - tol || side * (Across(q, O, U) - u) <= tol) continue;
                        bool inHole = false;
                        for (const fold_detail::Sub& os : other.subs)
                            for (const fold_detail::Loop& oc : os.cutouts)
                                inHole = inHole || fold_detail::PointInLoop(oc, q);
                        if (!inHole) return true;
                    }
        return false;
    };
    if (reaches(closedK, u1, -1, closedP) || reaches(closedP, u2, 1, closedK)) return false;
    fold_detail::Piece band = BandPiece(E1, E2, D, U, lo, hi, layer);
    const fold_detail::CutLine nearLine{E1, D}, farLine{E2, D * -1.0};
    // A kept flange's holes across its line, opened onto the band's edge.
    auto openOnto = [&](const fold_detail::Piece& flange, double at, const fold_detail::CutLine& line, double a0,
                        double a1) {
        std::vector<fold_detail::Loop> holes;
        if (!HolesOfNotches(flange, O, D, U, at, lo, hi, &holes)) return false;
        for (const fold_detail::Loop& c : holes)
            if (!fold_detail::OpenCutOutOnto(&band, c, line, a0, a1) &&
                !fold_detail::OpenCutOutOnto(&band, fold_detail::Reversed(c), line, a0, a1))
                return false;
        return true;
    };
    // The kept flange's bend lines on its line lose the old strip as their
    // partner: they are mated with the band's once it is written.
    auto unmate = [&](fold_detail::Piece* flange, double at) {
        for (fold_detail::Sub& sub : flange->subs)
            for (fold_detail::Edge& e : sub.outline)
                if (e.IsBendLine() && std::fabs(Across(e.S(), O, U) - at) < tol &&
                    std::fabs(Across(e.E(), O, U) - at) < tol) {
                    e.partner = 0;
                    e.partnerMode = e.tag = 0;
                }
    };
    if (keepP) {
        *outP = parent;
        unmate(outP, u1);
        if (!openOnto(parent, u1, nearLine, lo, hi)) return false;
    } else if (!fold_detail::NotchPiece(closedP, nearLine, lo, hi, 3, 0, outP) &&
               !fold_detail::NotchAroundCutOuts(closedP, nearLine, lo, hi, u2 - u1, 3, outP, &band)) {
        return false;
    }
    if (keepK) {
        *outK = child;
        unmate(outK, u2);
        if (!openOnto(child, u2, farLine, -hi, -lo)) return false;
    } else if (!fold_detail::NotchPiece(closedK, farLine, -hi, -lo, 2, 0, outK) &&
               !fold_detail::NotchAroundCutOuts(closedK, farLine, -hi, -lo, u2 - u1, 2, outK, &band)) {
        return false;
    }
    if (band.subs.size() != 1 || outP->subs.size() != parent.subs.size() || outK->subs.size() != child.subs.size())
        return false;
    // The cut-outs lying wholly between the new lines are the band's.
    auto inBand = [&](const fold_detail::Loop& loop) {
        for (const fold_detail::Edge& e : loop)
            for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.5)}) {
                const double u = Across(q, O, U), a = Across(q, O, D);
                if (u < u1 + tol || u > u2 - tol || a < lo + tol || a > hi - tol) return false;
            }
        return true;
    };
    for (const fold_detail::Piece* from : {keepP ? &parent : &closedP, keepK ? &child : &closedK})
        for (const fold_detail::Sub& sub : from->subs)
            for (const fold_detail::Loop& c : sub.cutouts)
                if (inBand(c)) band.subs[0].cutouts.push_back(c);
    for (fold_detail::Piece* out : {outP, outK})
        for (fold_detail::Sub& sub : out->subs)
            sub.cutouts.erase(std::remove_if(sub.cutouts.begin(), sub.cutouts.end(), inBand), sub.cutouts.end());
    *bandOut = band;
    return true;
}

// The two flanges notched along the new lines as NotchFlangesBesideBand
// does, where a hole of the parent across its near line runs on past the
// new far line (a narrowing strip brings the child back over the hole's
// far end), or one of the child across its far line past the new near
// line: the hole, at its place, cuts the other flange's material there too.
// The parent is notched round its holes across the near line; the child,
// given them as cut-outs of its own (one hole with any of its own they
// meet), is cut along the two new lines, its piece between them the band.
// A hole of the child running on past the new near line cuts the parent
// the same way (childHoles: those holes, where any; else the parent is
// only notched round its own holes). overlap: the area the parent's holes
// and the child's share, counted once in the band and the flanges. False,
// nothing given, for any other shape.
bool NotchFlangesBesideBandThroughParentHoles(const fold_detail::Piece& child, const fold_detail::Piece& closedP,
                                              const fold_detail::Piece& closedK, const Point2d& O,
                                              const Vector2d& D, const Vector2d& U, const Point2d& E1,
                                              const Point2d& E2, double lo, double hi, int layer,
                                              fold_detail::Piece* bandOut, fold_detail::Piece* outP,
                                              fold_detail::Piece* outK, double* overlap,
                                              std::vector<fold_detail::Loop>* childHoles) {
    const double tol = Tol();
    const double u1 = Across(E1, O, U), u2 = Across(E2, O, U);
    if (u2 - u1 <= 4 * tol || closedK.subs.size() != 1 || child.subs.size() != 1) return false;
    // The parent's holes across the near line inside the span, one of
    // them past the new far line.
    std::vector<fold_detail::Loop> across;
    double reach = u2;
    bool past = false;
    for (const fold_detail::Sub& sub : closedP.subs)
        for (const fold_detail::Loop& c : sub.cutouts) {
            bool before = false, beyond = false, inside = true;
            double far = -1e300;
            for (const fold_detail::Edge& e : c)
                for (double at : {0.0, 0.25, 0.5, 0.75}) {
                    const Point2d q = e.geom.PointAt(at);
                    const double u = Across(q, O, U) - u1, a = Across(q, O, D);
                    before = before || u < -tol;
                    beyond = beyond || u > tol;
                    if (u > -tol) inside = inside && a > lo + tol && a < hi - tol;
                    far = std::max(far, u + u1);
                }
            if (!(before && beyond)) continue;
            if (!inside) return false;
            across.push_back(c);
            past = past || far > u2 + tol;
            reach = std::max(reach, far);
        }
    // The child's holes across its far line running on past the new near
    // line (the child brought back further still) cut the parent's edge
    // as well.
    std::vector<fold_detail::Loop> back;
    for (const fold_detail::Loop& c : closedK.subs[0].cutouts) {
        bool before = false, beyond = false, inside = true, reaches = false;
        for (const fold_detail::Edge& e : c)
            for (double at : {0.0, 0.25, 0.5, 0.75}) {
                const Point2d q = e.geom.PointAt(at);
                const double u = Across(q, O, U), a = Across(q, O, D);
                before = before || u < u2 - tol;
                beyond = beyond || u > u2 + tol;
                if (u < u2 + tol) inside = inside && a > lo + tol && a < hi - tol;
                reaches = reaches || u < u1 - tol;
            }
        if (!(before && beyond) || !reaches) continue;
        if (!inside) return false;
        back.push_back(c);
    }
    // With no parent's hole past the new far line, a child's hole past the
    // new near line cuts the parent only where it meets a parent's hole
    // across that line, the two one hole of the flat as the load makes
    // them; alone it would run right across the strip, which keeps its
    // material there.
    if (!past) {
        if (back.empty() || across.empty()) return false;
        for (const fold_detail::Loop& c : back) {
            bool meets = false;
            for (const fold_detail::Loop& a : across) meets = meets || !fold_detail::LoopCrossings(c, a).empty();
            if (!meets) return false;
        }
    }
    // The child with the parent's holes, those meeting its own one hole,
    // any running out over its edge short of the near line opened there.
    fold_detail::Piece k = closedK;
    double held = 0;
    for (const fold_detail::Loop& c : k.subs[0].cutouts) held += std::fabs(fold_detail::LoopArea(c));
    for (const fold_detail::Loop& c : across) {
        k.subs[0].cutouts.push_back(c);
        held += std::fabs(fold_detail::LoopArea(c));
    }
    if (fold_detail::UniteMeetingCutOuts(&k) < 0) return false;
    double united = 0;
    for (const fold_detail::Loop& c : k.subs[0].cutouts) united += std::fabs(fold_detail::LoopArea(c));
    *overlap = held - united;
    if (*overlap < -tol || fold_detail::OpenCutOutsCrossingOutline(&k) < 0 || k.subs.size() != 1) return false;
    const double whole = fold_detail::PieceArea(k);
    // Cut along the two lines: only inside the span (the child is no wider
    // than the strip there).
    auto split = [&](const fold_detail::Piece& src, const Point2d& at, int towardsMode, int backMode,
                     fold_detail::Piece* towards, fold_detail::Piece* back) {
        const fold_detail::CutLine line{at, D};
        for (const fold_detail::Crossing& x : fold_detail::Crossings(src, line))
            if (x.t < lo - tol || x.t > hi + tol) return false;
        // The side of the line the child lies on is +U.
        const bool childRight = line.Side(at + U) < 0;
        fold_detail::Piece forward, reverse;
        int tags = 0;
        if (fold_detail::SplitPiece(src, line, nullptr, childRight ? towardsMode : backMode,
                                    childRight ? backMode : towardsMode, &tags, &forward, &reverse) < 1)
            return false;
        *towards = childRight ? forward : reverse;
        *back = childRight ? reverse : forward;
        // The new lines are the strip's bend lines, mated as the band's are.
        for (fold_detail::Piece* piece : {towards, back})
            for (fold_detail::Sub& sub : piece->subs)
                for (fold_detail::Edge& e : sub.outline)
                    if (e.IsBendLine() && std::fabs(Across(e.S(), O, U) - Across(at, O, U)) < tol &&
                        std::fabs(Across(e.E(), O, U) - Across(at, O, U)) < tol) {
                        e.source = e.partner = e.written = 0;
                        e.partnerMode = e.tag = 0;
                        if (layer >= 0) e.geom.SetLayer(layer);
                    }
        return !towards->Empty() && !back->Empty();
    };
    fold_detail::Piece rest, dropped, band, kept;
    if (!split(k, E1, 2, 3, &rest, &dropped) || !split(rest, E2, 2, 3, &kept, &band) ||
        kept.subs.size() != child.subs.size())
        return false;
    // The parent round its holes, as a parent with holes across its near
    // line; with the child's running on into it, those too, one hole with
    // any of its own they meet, the parent cut along the near line over
    // the span only (beside it the line runs inside the parent).
    const fold_detail::CutLine nearLine{E1, D};
    const double deep = reach - u1 + 1;
    fold_detail::Piece notchedP;
    if (back.empty()) {
        fold_detail::Piece deepBand = BandPiece(E1, E1 + U * deep, D, U, lo, hi, layer);
        if (!fold_detail::NotchAroundCutOuts(closedP, nearLine, lo, hi, deep, 3, &notchedP, &deepBand))
            return false;
    } else {
        if (closedP.subs.size() != 1) return false;
        fold_detail::Piece p = closedP;
        for (const fold_detail::Loop& c : back) p.subs[0].cutouts.push_back(c);
        if (fold_detail::UniteMeetingCutOuts(&p) < 0 || fold_detail::OpenCutOutsCrossingOutline(&p) < 0 ||
            p.subs.size() != 1)
            return false;
        std::vector<Point2d> stops;
        for (const fold_detail::Crossing& x : fold_detail::Crossings(p, nearLine))
            if (x.t > lo - tol && x.t < hi + tol &&
                (stops.empty() || nearLine.Abscissa(stops.back()) < x.t - tol))
                stops.push_back(x.point);
        if (stops.size() < 2 || stops.size() % 2 != 0) return false;
        const bool childRight = nearLine.Side(E1 + U) < 0;
        fold_detail::Piece forward, reverse;
        int tags = 0;
        if (fold_detail::SplitPiece(p, nearLine, &stops, childRight ? 2 : 3, childRight ? 3 : 2, &tags, &forward,
                                    &reverse) < 1)
            return false;
        notchedP = childRight ? reverse : forward;
        for (fold_detail::Sub& sub : notchedP.subs)
            for (fold_detail::Edge& e : sub.outline)
                if (e.IsBendLine() && std::fabs(Across(e.S(), O, U) - u1) < tol &&
                    std::fabs(Across(e.E(), O, U) - u1) < tol) {
                    e.source = e.partner = e.written = 0;
                    e.partnerMode = e.tag = 0;
                    if (layer >= 0) e.geom.SetLayer(layer);
                }
    }
    if (notchedP.subs.size() != closedP.subs.size()) return false;
    // Nothing of the child lost: what the cuts leave is what it held.
    if (std::fabs(fold_detail::PieceArea(dropped) + fold_detail::PieceArea(band) + fold_detail::PieceArea(kept) -
                  whole) > tol * (hi - lo + deep))
        return false;
    band.type = kBendType;
    for (fold_detail::Sub& sub : band.subs) sub.type = 12;
    *outP = std::move(notchedP);
    *outK = std::move(kept);
    *bandOut = std::move(band);
    *childHoles = std::move(back);
    return true;
}

// The strip laid anew between the new near line through E1 and the new
// far line through E2 where it holds parts of holes opened onto both of
// its edges and no line across it is clear of them all (the parent's reach
// past the child's): the old strip is cut across past the parent's parts,
// its near piece (the child's parts in it filled) joined to the parent, and
// before the child's parts, its far piece (the parent's parts filled,
// moved by U * shift) to the child (given moved), which makes each
// flange's holes whole again. Each is then notched along its new line as in
// LayStripAcrossOpenedHoles, the hole parts beyond the lines notches of the
// new strip, the parent's at their place and the child's moved with it.
// Where the parts of the two edges meet in the new strip, it is left in
// as many pieces as they leave it, their common part one hole. An old strip
// in such pieces is given as its two edges' strips (nearOf: the strip with
// the parent's parts alone, farOf: with the child's), each flange's parts
// taken from its own. throughHoles, where given, says whether the parent's
// holes run on into the child (each flange's holes then notch the other's
// edge), childHoles, where given, the child's holes cutting the
// parent's edge in turn (none where they do not). parentHoleSpans and
// childHoleSpans, where given, are the reaches across it (nearest,
// farthest) of the holes the old strip holds whole that are the parent's
// and the child's. False, nothing given, where a new line does not lie past the
// other flange's parts, or for any other shape.
bool LayStripBetweenHolePartsOfBothEdges(const fold_detail::Piece& parent, const fold_detail::Piece& oldStrip,
                                         const fold_detail::Piece& child, const fold_detail::Piece& laid,
                                         const Point2d& O, const Vector2d& D, const Vector2d& U, double width,
                                         double shift, const Point2d& E1, const Point2d& E2, double lo, double hi,
                                         int layer, fold_detail::Piece* outP, fold_detail::Piece* outB,
                                         fold_detail::Piece* outK, const fold_detail::Piece* nearOf = nullptr,
                                         const fold_detail::Piece* farOf = nullptr, bool* throughHoles = nullptr,
                                         std::vector<fold_detail::Loop>* childHoles = nullptr,
                                         bool childNarrowsOnFarLine = false,
                                         const std::vector<std::pair<double, double>>* parentHoleSpans = nullptr,
                                         const std::vector<std::pair<double, double>>* childHoleSpans = nullptr) {
    const double tol = Tol();
    const double u1 = Across(E1, O, U), u2 = Across(E2, O, U);
    if (throughHoles) *throughHoles = false;
    if (childHoles) childHoles->clear();
    std::vector<StripHolePart> parts;
    const fold_detail::Piece& nearStrip = nearOf ? *nearOf : oldStrip;
    const fold_detail::Piece& farStrip = farOf ? *farOf : oldStrip;
    // The strip laid from one in pieces comes in as many.
    if (laid.subs.empty() || (laid.subs.size() != 1 && !nearOf) || nearStrip.subs.size() != 1 ||
        farStrip.subs.size() != 1)
        return false;
    if (!nearOf) {
        if (!HolePartsOfStrip(oldStrip, O, D, U, width, &parts)) return false;
    } else {
        std::vector<StripHolePart> nearParts, farParts;
        if (!HolePartsOfStrip(nearStrip, O, D, U, width, &nearParts) ||
            !HolePartsOfStrip(farStrip, O, D, U, width, &farParts))
            return false;
        for (StripHolePart& p : nearParts)
            if (p.nearEdge) parts.push_back(std::move(p));
        for (StripHolePart& p : farParts)
            if (!p.nearEdge) parts.push_back(std::move(p));
    }
    double nearDeep = -1e300, farShallow = 1e300;
    for (const StripHolePart& p : parts) {
        if (p.nearEdge)
            nearDeep = std::max(nearDeep, p.u1);
        else
            farShallow = std::min(farShallow, p.u0);
    }
    // An edge without parts: its flange's piece of the strip begins
    // halfway across. Without parts of either edge the strip still needs
    // laying anew where the holes it holds whole leave no line across it
    // clear (a hole of each flange, their reaches overlapping).
    auto noSpans = [](const std::vector<std::pair<double, double>>* spans) { return !spans || spans->empty(); };
    if (parts.empty() && noSpans(parentHoleSpans) && noSpans(childHoleSpans)) return false;
    // The holes the strip holds whole go with the flange whose they are:
    // the parent's stay whole in the near piece and the child's in the far
    // one, as that edge's parts do. A cut halfway between the parts would
    // part such a hole, its two pieces then laid shift apart.
    if (parentHoleSpans)
        for (const auto& [nearest, farthest] : *parentHoleSpans) nearDeep = std::max(nearDeep, farthest);
    if (childHoleSpans)
        for (const auto& [nearest, farthest] : *childHoleSpans) farShallow = std::min(farShallow, nearest);
    // The near edge holds no parts while the child's come so close to it
    // that no cut between them keeps clear of both (a hole of the child
    // reaching a hair short of the near line), and the new near line lies
    // before the old one: the parent gives up the whole old strip and the
    // band to its new line, so none of the strip has to go back to it. The
    // whole strip goes with the child instead, its parts whole with it.
    const bool farTakesWhole = nearDeep == -1e300 && farShallow < 2 * NotchDepth() && u1 < -tol;
    nearDeep = std::max(nearDeep, 0.0), farShallow = std::min(farShallow, width);
    // Each flange's piece reaches past its new line, and the other edge's
    // parts it holds (filled) lie wholly past it, or, where the strip
    // grows, the other flange's holes, where the edit leaves them, do: the
    // filled part is then material of the flange (the child's hole has
    // moved off it with the child).
    double aN = (nearDeep + width) / 2, aF = farShallow / 2;
    // A new line past that halfway cut (the outside kept, each flange
    // growing into the bend zone by more than the cut leaves it): the cut
    // is made halfway past the new line instead, every part of the edge's
    // own flange still whole in its piece. The other edge's parts then
    // filled between the old edge and the new line are the flange's
    // material: those holes have moved off it with the child, or keep their
    // place on the parent.
    if (u1 > aN - tol && u1 > nearDeep && u1 < width - tol) aN = (u1 + width) / 2;
    if (u2 < aF + shift + tol && u2 - shift < farShallow && u2 - shift > tol) aF = (u2 - shift) / 2;
    if (nearDeep >= width - tol || farShallow <= tol || u2 - u1 <= 4 * tol ||
        u1 > farShallow + std::max(shift, 0.0) - tol || u2 < nearDeep + std::min(shift, 0.0) + tol ||
        u1 > aN - tol || u2 < aF + shift + tol)
        return false;
    auto cut = [&](double at, bool nearSide, fold_detail::Piece* out) {
        const fold_detail::CutLine line{O + U * at, D};
        const bool right = line.Side(O) < 0;
        fold_detail::Piece forward, reverse;
        int tags = 0;
        if (fold_detail::SplitPiece(nearSide ? nearStrip : farStrip, line, nullptr, 3, 2, &tags, &forward, &reverse) <
            1)
            return false;
        *out = (right == nearSide) ? forward : reverse;
        if (out->subs.size() != 1) return false;
        // The cut across the old strip is no bend line: a plain edge,
        // which the notch along the new line takes off with the band.
        for (fold_detail::Edge& e : out->subs[0].outline)
            if (e.IsBendLine() && std::fabs(Across(e.S(), O, U) - at) < tol &&
                std::fabs(Across(e.E(), O, U) - at) < tol) {
                e.pointMode = 1;
                e.source = e.partner = e.written = 0;
                e.partnerMode = e.tag = 0;
            }
        FillNotchesOnLine(&out->subs[0].outline, O, U, at, 0, width);
        return true;
    };
    // The other flange's whole holes each piece holds are filled where its
    // cut runs through them, and one lying wholly in it is filled too: it
    // would go with the wrong flange as well. The other piece holds it
    // whole (the near one runs past each of the parent's, the far one
    // from before each of the child's), and gives it to its own flange.
    // Told by its reach across: one whose reach is both flanges' cannot be
    // told.
    auto dropOthers = [&](fold_detail::Piece* piece, const std::vector<std::pair<double, double>>* others,
                          const std::vector<std::pair<double, double>>* own) {
        auto matches = [&](const std::vector<std::pair<double, double>>* spans, double nearest, double farthest) {
            return spans && std::any_of(spans->begin(), spans->end(), [&](const auto& span) {
                       return std::fabs(span.first - nearest) <= tol && std::fabs(span.second - farthest) <= tol;
                   });
        };
        for (fold_detail::Sub& sub : piece->subs)
            for (std::size_t i = 0; i < sub.cutouts.size();) {
                double nearest = 1e300, farthest = -1e300;
                for (const fold_detail::Edge& e : sub.cutouts[i]) ReachAcross(e, O, U, &nearest, &farthest);
                if (!matches(others, nearest, farthest)) {
                    ++i;
                    continue;
                }
                if (matches(own, nearest, farthest)) return false;
                sub.cutouts.erase(sub.cutouts.begin() + static_cast<std::ptrdiff_t>(i));
            }
        return true;
    };
    fold_detail::Piece nearPart, farPart = farStrip;
    if (!farTakesWhole && (!cut(aN, true, &nearPart) || !cut(aF, false, &farPart))) return false;
    if ((!farTakesWhole && !dropOthers(&nearPart, childHoleSpans, parentHoleSpans)) ||
        !dropOthers(&farPart, parentHoleSpans, childHoleSpans))
        return false;
    fold_detail::Piece closedP = parent, closedK;
    fold_detail::Translate(&farPart, U * shift);
    if ((!farTakesWhole && fold_detail::JoinPieces(parent, nearPart, false, &closedP) < 1) ||
        fold_detail::JoinPieces(child, farPart, false, &closedK) < 1 || closedP.subs.size() != parent.subs.size() ||
        closedK.subs.size() != child.subs.size())
        return false;
    fold_detail::Piece band;
    double throughOverlap = -1;
    std::vector<fold_detail::Loop> cutsParent;
    if (!NotchFlangesBesideBand(parent, child, closedP, closedK, O, D, U, E1, E2, lo, hi, layer, &band, outP, outK) &&
        !NotchFlangesBesideBandOnTheirEdges(parent, child, closedP, closedK, O, D, U, E1, E2, width + shift, lo, hi,
                                            layer, &band, outP, outK) &&
        !NotchFlangesBesideBandThroughParentHoles(child, closedP, closedK, O, D, U, E1, E2, lo, hi, layer, &band,
                                                  outP, outK, &throughOverlap, &cutsParent)) {
        // A parent's hole running on past the new far line of a strip that
        // narrows by more than the old strip's part beyond that hole: the
        // child's piece, cut halfway to its shallowest part and moved with
        // it, stops short of the new near line, and the band between the
        // new lines cannot be cut from it. Cut across the old strip as deep
        // as the narrowing instead (the parent's parts it meets filled), it
        // reaches past that line.
        const double aD = (u1 - shift) / 2;
        fold_detail::Piece deeperPart, deeperK;
        if (shift > -tol || aF + shift < u1 - tol || aD <= tol || aD >= farShallow - tol ||
            !cut(aD, false, &deeperPart))
            return false;
        fold_detail::Translate(&deeperPart, U * shift);
        if (fold_detail::JoinPieces(child, deeperPart, false, &deeperK) < 1 ||
            deeperK.subs.size() != child.subs.size() ||
            !NotchFlangesBesideBandThroughParentHoles(child, closedP, deeperK, O, D, U, E1, E2, lo, hi, layer, &band,
                                                      outP, outK, &throughOverlap, &cutsParent))
            return false;
    }
    // A flange's old corner beside the strip, where its edge now runs on
    // past it to the new line, is left as a slit running out along the
    // edge and back: taken out.
    for (fold_detail::Piece* out : {outP, outK})
        for (fold_detail::Sub& sub : out->subs) DropSlits(&sub.outline);
    // The strip's material is the band less the hole parts in it, which
    // keep apart: its area is no more than the band's and more than none.
    // Over the strip's span the child lies shift further off, the holes
    // whole as they were: the three pieces hold shift * (hi - lo) more
    // than before, and nothing else changed.
    // Each new line is as long on the strip as on its flange (a flange
    // narrower than the strip there, a tapering tab's edge, would leave
    // the line's rest unmated). Only the line over the strip's span
    // counts: another bend of the flange can lie on the same line beside
    // it (tabs on one edge with the same setback).
    auto onLine = [&](const fold_detail::Piece& piece, double u) {
        double length = 0;
        for (const fold_detail::Sub& sub : piece.subs)
            for (const fold_detail::Edge& e : sub.outline)
                if (e.IsLine() && std::fabs(Across(e.S(), O, U) - u) < tol &&
                    std::fabs(Across(e.E(), O, U) - u) < tol) {
                    const double aS = Across(e.S(), O, D), aE = Across(e.E(), O, D);
                    length += std::max(0.0, std::min(std::max(aS, aE), hi) - std::max(std::min(aS, aE), lo));
                }
        return length;
    };
    // A child whose sides slant across the new far line is narrower
    // there than the strip: the line's rest is a plain edge of the strip,
    // cut where the child's edge ends once the records are written.
    const double onFar = onLine(band, u2) - onLine(*outK, u2);
    if (std::fabs(onLine(band, u1) - onLine(*outP, u1)) > 2 * tol ||
        (childNarrowsOnFarLine ? onFar < -2 * tol || onLine(*outK, u2) <= tol : std::fabs(onFar) > 2 * tol))
        return false;
    // No hole a flange keeps runs on across its new line into the strip
    // (the notch along the line went past it; a hole beside the strip's
    // span lies in the flange's material there), and the holes the strip
    // now holds whole keep apart (two meeting there would be one hole).
    auto beyond = [&](const fold_detail::Piece& piece, double u, double side) {
        for (const fold_detail::Sub& sub : piece.subs)
            for (const fold_detail::Loop& c : sub.cutouts)
                for (const fold_detail::Edge& e : c)
                    for (double at : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                        const Point2d q = e.geom.PointAt(at);
                        const double a = Across(q, O, D);
                        if (a > lo + tol && a < hi - tol && side * (Across(q, O, U) - u) > tol) return true;
                    }
        return false;
    };
    if (beyond(*outP, u1, 1) || beyond(*outK, u2, -1)) return false;
    // Holes the strip now holds whole that meet there are one hole, and
    // one meeting a hole's part opened onto an edge is part of that notch
    // (where the band's outline does not already run across itself). Their
    // common part, counted out twice before, is material again.
    double united = 0;
    {
        fold_detail::Piece joined = band, probe = band;
        const double area0 = fold_detail::PieceArea(band);
        double holes = 0;
        for (const fold_detail::Loop& c : band.subs[0].cutouts) holes += std::fabs(fold_detail::LoopArea(c));
        if (fold_detail::PartSelfCrossingOutlines(&probe) == 0 && fold_detail::UniteMeetingCutOuts(&joined) >= 0 &&
            fold_detail::OpenCutOutsCrossingOutline(&joined) >= 0 && joined.subs.size() == 1) {
            // What comes back is no more than the holes held.
            united = fold_detail::PieceArea(joined) - area0;
            if (united > -tol && united < holes + tol)
                band = std::move(joined);
            else
                united = 0;
        }
    }
    // The parent's holes running on into the child: their common part
    // with the child's, counted out twice before, is counted once now.
    if (throughOverlap >= 0) united = throughOverlap;
    if (throughHoles) *throughHoles = throughOverlap >= 0;
    if (childHoles && throughOverlap >= 0) *childHoles = cutsParent;
    {
        const std::vector<fold_detail::Loop>& holes = band.subs[0].cutouts;
        if (HolesMeet(holes)) return false;
        // Nor does one meet a hole's part opened onto an edge. One touching
        // a straight edge (brought onto a line by the strip's first build)
        // lies within the strip all the same.
        const fold_detail::Loop& outline = band.subs[0].outline;
        auto onEdge = [&](const Point2d& q) {
            return std::any_of(outline.begin(), outline.end(),
                               [&](const fold_detail::Edge& e) { return e.IsLine() && e.geom.Distance(q) <= tol; });
        };
        for (const fold_detail::Loop& c : holes)
            for (const fold_detail::Edge& e : c)
                for (double at : {0.0, 0.25, 0.5, 0.75}) {
                    const Point2d q = e.geom.PointAt(at);
                    if (!fold_detail::PointInLoop(outline, q) && !onEdge(q)) return false;
                }
    }
    // Where parts meet, the band's outline runs across itself and its area
    // counts their common part out twice, as the old strips given
    // separately do: the balance holds all the same.
    double b0 = 0, b1 = 0;
    if (nearOf && !AlongSpan(oldStrip, O, D, &b0, &b1)) return false;
    const double stripBefore = nearOf ? fold_detail::PieceArea(nearStrip) + fold_detail::PieceArea(farStrip) -
                                            width * (b1 - b0)
                                      : fold_detail::PieceArea(oldStrip);
    const double area = fold_detail::PieceArea(band);
    const double before = fold_detail::PieceArea(parent) + stripBefore + fold_detail::PieceArea(child),
                 after = fold_detail::PieceArea(*outP) + area + fold_detail::PieceArea(*outK);
    if (!(area > tol && area <= (u2 - u1) * (hi - lo) + tol) ||
        std::fabs(after - united - before - shift * (hi - lo)) > tol * (hi - lo + width))
        return false;
    band.subs[0].width.clear();
    band.subs[0].kept.clear();
    for (const fold_detail::Sub& sub : laid.subs) {
        band.subs[0].width.insert(band.subs[0].width.end(), sub.width.begin(), sub.width.end());
        band.subs[0].kept.insert(band.subs[0].kept.end(), sub.kept.begin(), sub.kept.end());
    }
    band.kept = laid.kept;
    // The parts meeting: the strip kept beside them, in as many pieces as
    // they leave it, the load's own parting.
    if (fold_detail::PartSelfCrossingOutlines(&band) < 0) return false;
    for (fold_detail::Sub& sub : band.subs) sub.hasWidth = laid.subs[0].hasWidth;
    *outB = std::move(band);
    return true;
}

// A strip in pieces where round holes of its parent (P in flat) across its
// near line and of its child (K) across its far line meet in it, given as
// its two edges' strips, each with its own flange's holes alone (nearOf,
// farOf). False for holes of any other shape, for a hole made whole from a
// notch that is not one its flange draws (a notch one hole of either
// flange running right across the strip left), or where the holes found do
// not leave the strip as it is.
bool StripsOfMeetingHoles(const fold_detail::Piece& parent, const fold_detail::Piece& oldStrip, ModelDb* flat,
                          const std::vector<PartModel::DrawnHole>& drawn, std::int32_t P, std::int32_t K,
                          const Point2d& O, const Vector2d& D, const Vector2d& U, double width, int layer,
                          fold_detail::Piece* nearOf, fold_detail::Piece* farOf) {
    fold_detail::Piece child;
    std::vector<fold_detail::Loop> nearHoles, farHoles;
    double lo = 0, hi = 0;
    // Each near hole P's and each far one K's, as drawn; a hole of K
    // running right across the strip is both.
    auto drawnBy = [&](const std::vector<fold_detail::Loop>& holes, std::int32_t owner) {
        return std::all_of(holes.begin(), holes.end(), [&](const fold_detail::Loop& h) {
            const std::int32_t of = DrawnOwner(drawn, h, P, K);
            return of == owner || (of == K && std::any_of(farHoles.begin(), farHoles.end(), [&](const auto& f) {
                                       return DrawnOwner({PartModel::DrawnHole{K, EdgesOf(f)}}, h, K, K) == K;
                                   }));
        });
    };
    if (!K || !fold_detail::ReadPiece(flat, K, &child) || !AlongSpan(oldStrip, O, D, &lo, &hi) ||
        !HolesOfNotches(parent, O, D, U, 0, lo, hi, &nearHoles) ||
        !HolesOfNotches(child, O, D, U, width, lo, hi, &farHoles) || !drawnBy(nearHoles, P) ||
        !drawnBy(farHoles, K) ||
        !StripWithHolesOfOneEdge(nearHoles, O, D, U, width, lo, hi, true, layer, nearOf) ||
        !StripWithHolesOfOneEdge(farHoles, O, D, U, width, lo, hi, false, layer, farOf))
        return false;
    // The two together, parted where they meet, are the strip as it is.
    fold_detail::Piece both = *nearOf;
    for (const fold_detail::Loop& c : farHoles) {
        fold_detail::Piece tried = both;
        if (!fold_detail::OpenCutOutOnto(&tried, c, fold_detail::CutLine{O + U * width, D * -1.0}, -hi, -lo)) {
            fold_detail::Loop reversed = c;
            const Point2d s = c[0].S(), ce = *c[0].geom.Center(), m = c[0].geom.PointAt(0.25);
            const double turn = (s.x() - ce.x()) * (m.y() - ce.y()) - (s.y() - ce.y()) * (m.x() - ce.x());
            if (c.size() == 1)
                reversed[0].geom.SetArcByAngle(s, ce, turn > 0 ? -6.28318530717958647692 : 6.28318530717958647692);
            else
                reversed = fold_detail::Reversed(c);
            if (!fold_detail::OpenCutOutOnto(&tried, reversed, fold_detail::CutLine{O + U * width, D * -1.0}, -hi, -lo))
                return false;
        }
        both = std::move(tried);
    }
    if (fold_detail::PartSelfCrossingOutlines(&both) < 1 || both.subs.size() != oldStrip.subs.size()) return false;
    return std::fabs(fold_detail::PieceArea(both) - fold_detail::PieceArea(oldStrip)) < Tol() * (hi - lo + width);
}

// A strip in pieces where one hole runs right across it (from before its
// near line to past its far line) and parts it there, made whole again
// from the notches it left in the parent's edge on the near line and the
// child's (K in flat) on the far line, which give the same hole: that hole
// as a part of the near edge, reaching across and along as far as it does.
// The flat cannot tell whose hole it is; taken as the parent's, it stays
// where it is while the child moves, as the strip's first build cuts it.
// False for any other shape: another hole across a line, or the hole not
// parting the strip as it is.
bool HoleRightAcrossStripInPieces(const fold_detail::Piece& parent, const fold_detail::Piece& strip, ModelDb* flat,
                                  std::int32_t K, const Point2d& O, const Vector2d& D, const Vector2d& U,
                                  double width, int layer, StripHolePart* part) {
    fold_detail::Piece child;
    std::vector<fold_detail::Loop> nearHoles, farHoles;
    double lo = 0, hi = 0;
    if (!K || strip.subs.size() != 2 || !fold_detail::ReadPiece(flat, K, &child) ||
        !AlongSpan(strip, O, D, &lo, &hi) || !HolesOfNotches(parent, O, D, U, 0, lo, hi, &nearHoles) ||
        !HolesOfNotches(child, O, D, U, width, lo, hi, &farHoles) || nearHoles.size() != 1 || farHoles.size() != 1)
        return false;
    auto reach = [&](const fold_detail::Loop& hole, StripHolePart* out) {
        for (const fold_detail::Edge& e : hole) {
            ReachAcross(e, O, U, &out->u0, &out->u1);
            ReachAcross(e, O, D, &out->a0, &out->a1);
        }
    };
    const double tol = Tol();
    StripHolePart nearPart, farPart;
    reach(nearHoles[0], &nearPart);
    reach(farHoles[0], &farPart);
    if (std::fabs(nearPart.u0 - farPart.u0) > tol || std::fabs(nearPart.u1 - farPart.u1) > tol ||
        std::fabs(nearPart.a0 - farPart.a0) > tol || std::fabs(nearPart.a1 - farPart.a1) > tol)
        return false;
    const fold_detail::Loop& hole = nearHoles[0];
    // The strip between the lines parted by that hole alone is the strip
    // as it is.
    fold_detail::Piece parted = BandPiece(O, O + U * width, D, U, lo, hi, layer);
    if (!CutOutAcrossWholeStrip(hole, O, D, U, lo, hi, width) ||
        !PartStripByHole(&parted, hole, hole, O, D, U, width) || parted.subs.size() != strip.subs.size() ||
        std::fabs(fold_detail::PieceArea(parted) - fold_detail::PieceArea(strip)) > tol * (hi - lo + width))
        return false;
    *part = std::move(nearPart);
    part->nearEdge = true;
    part->shape.subs.emplace_back();
    part->shape.subs[0].outline = hole;
    return true;
}

// The hole parts of a strip in pieces (its runs go from edge to edge, so
// the strip as it is shows none): where holes of its two edges meet in it,
// each edge's parts from that edge's strip alone; where one hole runs
// right across it, that hole. False where the strip is of neither shape.
bool HolePartsOfStripInPieces(const fold_detail::Piece& parent, const fold_detail::Piece& strip, ModelDb* flat,
                              const std::vector<PartModel::DrawnHole>& drawn, std::int32_t P, std::int32_t K,
                              const Point2d& O, const Vector2d& D, const Vector2d& U, double width, int layer,
                              std::vector<StripHolePart>* parts) {
    fold_detail::Piece nearOf, farOf;
    std::vector<StripHolePart> nearParts, farParts;
    if (strip.subs.size() < 2) return false;
    if (!StripsOfMeetingHoles(parent, strip, flat, drawn, P, K, O, D, U, width, layer, &nearOf, &farOf)) {
        StripHolePart across;
        if (!HoleRightAcrossStripInPieces(parent, strip, flat, K, O, D, U, width, layer, &across)) return false;
        parts->push_back(std::move(across));
        return true;
    }
    if (!HolePartsOfStrip(nearOf, O, D, U, width, &nearParts) || !HolePartsOfStrip(farOf, O, D, U, width, &farParts))
        return false;
    for (StripHolePart& part : nearParts)
        if (part.nearEdge) parts->push_back(std::move(part));
    for (StripHolePart& part : farParts)
        if (!part.nearEdge) parts->push_back(std::move(part));
    return true;
}

// The holes of the child that meet its far edge on the line across at
// `at` inside lo..hi where holes of the parent (parentHoles, whole) run on
// into it, taken from the notches they leave there together: the elements
// of a notch that lie on no parent's hole are one circle's arcs, which is
// the child's hole, or there are none (the parent's hole alone). False
// for a notch of any other shape.
bool ChildHolesBesideParentHoles(const fold_detail::Piece& child, const std::vector<fold_detail::Loop>& parentHoles,
                                 const Point2d& O, const Vector2d& D, const Vector2d& U, double at, double lo,
                                 double hi, std::vector<fold_detail::Loop>* holes) {
    const double tol = Tol(), kTurn = 6.28318530717958647692;
    auto on = [&](const Point2d& q) { return std::fabs(Across(q, O, U) - at) < tol; };
    auto inside = [&](const Point2d& q) { return Across(q, O, D) > lo + tol && Across(q, O, D) < hi - tol; };
    auto dist = [](const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); };
    auto onParentHole = [&](const fold_detail::Edge& e) {
        for (const fold_detail::Loop& h : parentHoles)
            for (const fold_detail::Edge& f : h) {
                bool all = true;
                for (double t : {0.0, 0.5, 1.0}) all = all && f.geom.Distance(e.geom.PointAt(t)) < tol;
                if (all) return true;
            }
        return false;
    };
    for (const fold_detail::Sub& sub : child.subs) {
        const fold_detail::Loop& l = sub.outline;
        const std::size_t n = l.size();
        for (std::size_t i = 0; i < n; ++i) {
            const fold_detail::Edge& first = l[i];
            if (!on(first.S()) || on(first.geom.PointAt(0.5)) || !inside(first.S())) continue;
            std::vector<const fold_detail::Edge*> own;
            bool closed = false;
            for (std::size_t k = 0, j = i; k < n; ++k, j = (j + 1) % n) {
                if (!onParentHole(l[j])) own.push_back(&l[j]);
                if (on(l[j].E())) {
                    closed = inside(l[j].E());
                    break;
                }
            }
            if (!closed) return false;
            if (own.empty()) continue;
            const fold_detail::Edge& arc = *own.front();
            if (!Entity2d::IsArc(arc.geom.Type()) || !arc.geom.Center()) return false;
            const Point2d c = *arc.geom.Center();
            const double r = dist(arc.S(), c);
            for (const fold_detail::Edge* e : own)
                if (!Entity2d::IsArc(e->geom.Type()) || !e->geom.Center() || dist(*e->geom.Center(), c) > tol ||
                    std::fabs(dist(e->S(), c) - r) > tol || std::fabs(dist(e->E(), c) - r) > tol)
                    return false;
            bool known = false;
            for (const fold_detail::Loop& h : *holes)
                known = known || (h.size() == 1 && h[0].geom.Center() && dist(*h[0].geom.Center(), c) < tol);
            if (known) continue;
            fold_detail::Edge whole = arc;
            whole.source = whole.partner = whole.written = 0;
            whole.partnerMode = whole.tag = 0;
            whole.pointMode = 1;
            whole.geom.SetArcByAngle(arc.S(), c, (arc.geom.Angle() > 0 ? 1.0 : -1.0) * kTurn);
            holes->push_back(fold_detail::Loop{whole});
        }
    }
    return true;
}

// The piece's notches on the line across at u (from O along U) that reach
// no further than `deep` from it filled, the fills bend lines of the mode
// the piece's bend lines on it have, collinear pieces of the line one
// edge. False where the piece has no bend line on the line.
bool FillNotchesOfBendLine(fold_detail::Piece* p, const Point2d& O, const Vector2d& U, double u, double deep) {
    const double tol = Tol();
    auto onLine = [&](const fold_detail::Edge& e) {
        return e.IsLine() && std::fabs(Across(e.S(), O, U) - u) < tol && std::fabs(Across(e.E(), O, U) - u) < tol;
    };
    int mode = 0;
    for (const fold_detail::Sub& sub : p->subs)
        for (const fold_detail::Edge& e : sub.outline)
            if (!mode && e.IsBendLine() && onLine(e)) mode = e.pointMode;
    if (!mode) return false;
    for (fold_detail::Sub& sub : p->subs) {
        FillNotchesOnLine(&sub.outline, O, U, u, std::min(u, u - deep) - 10 * tol, std::max(u, u - deep) + 10 * tol);
        // A hole's straight side laid along the line (the hole brought onto
        // it) is a plain edge of the line between two pieces of the bend
        // line: no material of the strip lies beyond it, and it is filled
        // like a notch.
        {
            const std::size_t n = sub.outline.size();
            auto plainOn = [&](std::size_t i) {
                const fold_detail::Edge& e = sub.outline[i % n];
                return onLine(e) && !e.IsBendLine() && e.source != 0;
            };
            auto lineOn = [&](std::size_t i) {
                const fold_detail::Edge& e = sub.outline[i % n];
                return onLine(e) && (e.IsBendLine() || e.source == 0);
            };
            for (std::size_t i = 0; n > 2 && i < n; ++i) {
                if (!lineOn(i) || !plainOn(i + 1)) continue;
                std::size_t j = i + 1;
                while (j < i + n && plainOn(j)) ++j;
                if (j >= i + n || !lineOn(j)) continue;
                for (std::size_t k = i + 1; k < j; ++k) sub.outline[k % n].source = 0;
            }
        }
        // The fills are the new edges (those read all name their element).
        // A line parted where a hole's cap touched it (two pieces meeting
        // end to end) is made one again too.
        bool filled = false;
        for (std::size_t i = 0; i < sub.outline.size(); ++i) {
            const fold_detail::Edge& e = sub.outline[i];
            const fold_detail::Edge& next = sub.outline[(i + 1) % sub.outline.size()];
            filled = filled || (onLine(e) && e.source == 0) ||
                     (sub.outline.size() > 1 && e.IsBendLine() && next.IsBendLine() && onLine(e) && onLine(next));
        }
        if (!filled) continue;
        // The bend line's pieces and the fills between them one edge, for
        // the strip's line to partner (a plain edge of the piece on the
        // same line beside them stays one of its own).
        auto ofLine = [&](const fold_detail::Edge& e) { return onLine(e) && (e.IsBendLine() || e.source == 0); };
        // Only the edges made of more than one piece, or of a fill, are new:
        // a bend line on the same line untouched (another bend's, along
        // the flange's edge past the strip) keeps its element and partner.
        fold_detail::Loop merged;
        std::vector<bool> made;
        for (const fold_detail::Edge& e : sub.outline) {
            if (ofLine(e) && !merged.empty() && ofLine(merged.back())) {
                merged.back().geom.SetLine(merged.back().S(), e.E());
                made.back() = true;
                continue;
            }
            merged.push_back(e);
            made.push_back(ofLine(e) && e.source == 0);
        }
        if (merged.size() > 1 && ofLine(merged.front()) && ofLine(merged.back())) {
            merged.front().geom.SetLine(merged.back().S(), merged.front().E());
            merged.pop_back();
            made.pop_back();
            made.front() = true;
        }
        for (std::size_t i = 0; i < merged.size(); ++i)
            if (fold_detail::Edge& e = merged[i]; ofLine(e) && made[i]) {
                e.pointMode = mode;
                e.source = e.partner = e.written = 0;
                e.partnerMode = e.tag = 0;
            }
        sub.outline = std::move(merged);
    }
    return true;
}


// Where along the near line (through o along d, u towards the strip) an
// opening touches that line from the strip's side without crossing it: the
// end of the round cap (or a corner) of a hole of the child brought onto
// the line and made one opening with a hole of P across the line beside
// it. The point lies within the tolerance of the line either side: on a
// part turned in its plane the cap brought onto the line ends a rounding's
// width off it, where a notch of P sees no meeting.
std::vector<double> NearLineTouches(const fold_detail::Loop& opening, const Point2d& o, const Vector2d& d,
                                    const Vector2d& u) {
    const double tol = Tol();
    std::vector<Point2d> points;
    for (const fold_detail::Edge& e : opening) {
        points.push_back(e.S());
        if (!Entity2d::IsArc(e.geom.Type()) || !e.geom.Center()) continue;
        const Point2d centre = *e.geom.Center();
        const double r = std::hypot(e.S().x() - centre.x(), e.S().y() - centre.y());
        double edgeLo = 1e300, edgeHi = -1e300;
        ReachAcross(e, o, u, &edgeLo, &edgeHi);
        const Point2d cap = centre + u * -r;
        if (std::fabs(Across(cap, o, u) - edgeLo) <= 1e-9) points.push_back(cap);
    }
    std::vector<double> along;
    for (const Point2d& q : points) {
        if (std::fabs(Across(q, o, u)) > tol) continue;
        const Point2d onLine = q + u * -Across(q, o, u);
        if (!fold_detail::PointInLoop(opening, onLine + u * (2 * tol)) ||
            fold_detail::PointInLoop(opening, onLine + u * (-2 * tol)))
            continue;
        const double a = Across(q, o, d);
        if (std::none_of(along.begin(), along.end(), [&](double b) { return std::fabs(a - b) <= tol; }))
            along.push_back(a);
    }
    return along;
}

// Whether the loop is a part of the opening: its extent within the
// opening's, and the middle of that extent inside the opening.
bool LoopWithinOpening(const fold_detail::Loop& loop, const fold_detail::Loop& opening) {
    const double tol = Tol();
    const Vector2d x(1, 0), y(0, 1);
    const Point2d origin(0, 0);
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300, X0 = 1e300, X1 = -1e300, Y0 = 1e300, Y1 = -1e300;
    for (const fold_detail::Edge& e : loop) {
        ReachAcross(e, origin, x, &x0, &x1);
        ReachAcross(e, origin, y, &y0, &y1);
    }
    for (const fold_detail::Edge& e : opening) {
        ReachAcross(e, origin, x, &X0, &X1);
        ReachAcross(e, origin, y, &Y0, &Y1);
    }
    return !loop.empty() && x0 >= X0 - tol && x1 <= X1 + tol && y0 >= Y0 - tol && y1 <= Y1 + tol &&
           fold_detail::PointInLoop(opening, Point2d((x0 + x1) / 2, (y0 + y1) / 2));
}

// The openings holes make across a strip (between its near line through o
// along d and the far line width further along u) cut out of it and its
// two flanges at their flat place, as the strip's first build cuts a hole
// of the parent running right across it: each flange notched where an
// opening crosses its edge, the strip parted where one spans it, notched
// where one crosses its edge, and one lying wholly inside it or touching
// its far line at a point (the new strip reaching past the hole, where
// ownCutOuts says: no hole of the child moved with it that the child's
// drawing does not lay in the strip) its own cut-out, as a part drawn so
// has it; one lying wholly inside either flange is a cut-out of that
// flange; the lines the cuts left in parts mated again. False where an
// opening does not take the flanges' material less its own area (it runs
// past a flange's side, say), or the pieces come out in other shapes.
// An opening brought onto the near line by a hole of the child in it (one
// of `reaches`, met by a hole of P lying in the strip) parts the strip and
// P's line where that hole spans the strip, as the first build does.
bool CutOpeningsAcrossStrip(ModelDb* flat, std::int32_t P, std::int32_t B, std::int32_t K,
                            const std::vector<fold_detail::Loop>& openings, const Point2d& o, const Vector2d& d,
                            const Vector2d& u, double width, bool ownCutOuts,
                            const std::vector<fold_detail::Loop>& reaches = {}) {
    fold_detail::Piece pieceP, pieceB, pieceK;
    if (!fold_detail::ReadPiece(flat, P, &pieceP) || !fold_detail::ReadPiece(flat, B, &pieceB) ||
        !fold_detail::ReadPiece(flat, K, &pieceK))
        return false;
    auto area = [&] {
        return fold_detail::PieceArea(pieceP) + fold_detail::PieceArea(pieceB) + fold_detail::PieceArea(pieceK);
    };
    auto crosses = [](const fold_detail::Piece& p, const fold_detail::Loop& hole) {
        for (const fold_detail::Sub& s : p.subs)
            if (!fold_detail::LoopCrossings(s.outline, hole).empty()) return true;
        return false;
    };
    const double before = area();
    double openingsArea = 0;
    for (const fold_detail::Loop& hole : openings) {
        openingsArea += std::fabs(fold_detail::LoopArea(hole));
        // One brought onto the near line (its cap's end or its side on it)
        // leaves P whole, its line parted where the strip is.
        double onLine = 0;
        if (CutOutEndsOnNearLine(hole, o, d, u, -1e300, 1e300, width, &onLine)) {
            const fold_detail::Loop* reach = &hole;
            for (const fold_detail::Loop& r : reaches)
                if (CutOutEndsOnNearLine(r, o, d, u, -1e300, 1e300, width, &onLine) && onLine == 0 &&
                    LoopWithinOpening(r, hole))
                    reach = &r;
            // The child's edge runs along a side of P's hole on the far
            // line: notched by the rest of the opening, parted along it.
            if ((crosses(pieceK, hole) && NotchChildByOpening(&pieceK, hole, o, d, u, width) < 0) ||
                !PartStripByHole(&pieceB, hole, *reach, o, d, u, width))
                return false;
            double alongLo = 1e300, alongHi = -1e300;
            for (const fold_detail::Edge& e : *reach) ReachAcross(e, o, d, &alongLo, &alongHi);
            if (OpenFarLineAlongSide(&pieceP, hole, o, d, u, 0) == 0)
                PartNearLineAt(&pieceP, o, d, u, (alongLo + alongHi) / 2);
            continue;
        }
        // One lying in the strip whose cap touches the far line at a point
        // (a child's hole laid in its run-on) is a cut-out of the strip
        // meeting its edge there, the child's edge left whole; one whose
        // straight side lies on it notches the strip there, the child's
        // line parted along the side.
        double acrossLo = 0, acrossHi = 0;
        if (ownCutOuts && ReachOverSpan(hole, o, d, u, -1e300, 1e300, &acrossLo, &acrossHi) && acrossLo > Tol() &&
            std::fabs(acrossHi - width) <= Tol()) {
            if (!CutOutTouchingFarLine(&pieceB, hole, o, d, u, width)) return false;
            OpenFarLineAlongSide(&pieceK, hole, o, d, u, width);
            continue;
        }
        if ((crosses(pieceP, hole) && !NotchByHole(&pieceP, hole)) ||
            (crosses(pieceK, hole) && NotchChildByOpening(&pieceK, hole, o, d, u, width) < 0))
            return false;
        double alongLo = 1e300, alongHi = -1e300;
        for (const fold_detail::Edge& e : hole) ReachAcross(e, o, d, &alongLo, &alongHi);
        // A straight side on either line is run out past it, as the strip's
        // first build parts the strip: notched along the side as it is, each
        // part would run along the opening's edge there.
        const fold_detail::Loop opened =
            OpenedPastFarLine(OpenedPastFarLine(hole, o, d, u, width), o + u * width, d, u * -1.0, width);
        // Where the opening spans the strip: the line across nearest to the
        // middle of its reach along it that lies inside it all the way: the
        // hole's edge crosses it nowhere between the lines (two holes meeting
        // in the strip can leave a sliver of material across a line whose
        // sampled points all lie in the opening, and the cut there fails).
        fold_detail::Piece edge;
        edge.subs.emplace_back().outline = hole;
        const int steps = 256;
        double at = 0;
        bool spans = false;
        for (int i = 1; i < steps; ++i) {
            const double a = alongLo + (alongHi - alongLo) * i / steps;
            bool in = true;
            for (int k = 0; in && k <= 8; ++k) in = fold_detail::PointInLoop(hole, o + d * a + u * (width * k / 8));
            for (const fold_detail::Crossing& c : fold_detail::Crossings(edge, fold_detail::CutLine{o + d * a, u}))
                in = in && (c.t <= Tol() || c.t >= width - Tol());
            const double mid = (alongLo + alongHi) / 2;
            if (in && (!spans || std::fabs(a - mid) < std::fabs(at - mid))) at = a, spans = true;
        }
        // One the edit has taken clear of the strip (the near line moved
        // past a hole of P, the far line past one of the child's) is a
        // cut-out of the flange it lies wholly inside.
        if (spans ? !PartStripAt(&pieceB, opened, o, d, u, at, width)
                  : crosses(pieceB, hole) ? !NotchByHole(&pieceB, hole)
                                          : !(ownCutOuts && CutOutInsidePiece(&pieceB, hole)) &&
                                                !CutOutInsidePiece(&pieceP, hole) && !CutOutInsidePiece(&pieceK, hole))
            return false;
        // A hole of the child brought onto the near line within this
        // opening touches that line at its cap's end beside P's notch: the
        // strip's line and P's are both parted at that point, as the
        // strip's first build parts them. The cuts see the meeting only
        // where the cap's end lies exactly on the line; a rounding's width
        // off it (a part turned in its plane), P's notch or the strip's cut
        // parts its own line there and the other runs on past the point
        // (the lines beside it without a partner each), or neither does.
        for (const double a : NearLineTouches(hole, o, d, u)) {
            PartNearLineAt(&pieceP, o, d, u, a);
            PartNearLineAt(&pieceB, o, d, u, a);
        }
    }
    if (std::fabs(before - area() - openingsArea) > Tol() * (1 + openingsArea)) return false;
    if (!WriteWithCutLinesUnmated(flat, P, B, K, &pieceP, &pieceB, &pieceK)) return false;
    for (std::int32_t id : {B, P, K}) RemateBendLines(flat, id);
    MateLooseLines(flat, B, P, K);
    return BendLinesMated(flat, P) && BendLinesMated(flat, B) && BendLinesMated(flat, K);
}

// Whether the crossing lies inside an edge of the piece, away from its
// ends, that a cut and the join after it leave as it was: a plain edge
// (straight only where straightOnly says), or, where bend lines are
// listed, a mated straight bend line, added to bendLines.
bool CrossingInsidePlainEdge(const fold_detail::Piece& piece, const fold_detail::Crossing& h, bool straightOnly,
                             std::vector<fold_detail::Edge>* bendLines) {
    const double tol = Tol();
    bool plain = false;
    for (const fold_detail::Sub& s : piece.subs)
        for (const fold_detail::Edge& e : s.outline) {
            if (e.source != h.element) continue;
            const Point2d a = e.S(), b = e.E();
            plain = (!straightOnly || e.IsLine()) && (!e.IsBendLine() || (bendLines && e.IsLine() && e.partner > 0)) &&
                    std::hypot(h.point.x() - a.x(), h.point.y() - a.y()) > tol &&
                    std::hypot(h.point.x() - b.x(), h.point.y() - b.y()) > tol;
            if (plain && e.IsBendLine()) bendLines->push_back(e);
        }
    return plain;
}

// Whether the line crosses the piece's outline at two points only, each
// inside a plain edge (no corner, no bend line), and no cut-out: the cut
// along it and the join that puts the two parts together again leave the
// piece's edges as they were (a join neither closes a cut-out a cut opened
// nor makes a bend line the cut split one again, which its partner names).
bool CrossesPlainEdgesOnly(const fold_detail::Piece& piece, const Entity2d& line,
                            std::vector<fold_detail::Edge>* bendLines) {
    fold_detail::CutLine on;
    if (!fold_detail::MakeCutLine(line, &on) || CutOutAcross(piece, line)) return false;
    const std::vector<fold_detail::Crossing> hits = fold_detail::Crossings(piece, on);
    if (hits.size() != 2) return false;
    for (const fold_detail::Crossing& h : hits)
        if (!CrossingInsidePlainEdge(piece, h, false, bendLines)) return false;
    return true;
}

// Whether a cut along the line crosses the piece's material where the
// records see it cross, at two points, each on a plain edge (or on a
// straight bend line of another strip, mated or still waiting for its
// strip, added to bendLines): a vertex of the outline on the line counts
// only where the outline goes over to the other side, and an edge lying
// along the line is no crossing at all (the points where such an edge ends
// at a crossing go to runOn). A hole the line crosses, a bend arc it cuts,
// or more or fewer crossings fail. The crossings with the elements listed
// in setAside (holes the cut opens and the join closes) are left out.
bool CrossesMaterialTwice(FoldWorkSet* ws, ModelDb* flat, std::int32_t id, const fold_detail::Piece& piece,
                          const Entity2d& line, std::vector<fold_detail::Edge>* bendLines,
                          std::vector<Point2d>* runOn, const std::vector<std::int32_t>* setAside = nullptr) {
    if (CutOutAcross(piece, line)) return false;
    ws->IndexList()->Clear();
    ws->PointList()->Clear();
    ws->SuccessorList()->Clear();
    {
        SplitLineVisitor all(flat, ws, nullptr, nullptr, 0, 0, nullptr, nullptr,
                             SplitLineVisitor::Mode::CollectCrossings);
        ModelWalker walker(flat, nullptr);
        walker.IntersectFlangeLine2d(&all, id, &line, 0);
    }
    const int n = ws->IndexList()->Count();
    std::vector<std::pair<std::int32_t, Point2d>> hits;
    for (int i = 1; i <= n; ++i) {
        std::int32_t element = 0;
        Point2d at(0, 0);
        ws->IndexList()->Read(&element, i);
        ws->PointList()->Read(&at, i);
        if (setAside && std::find(setAside->begin(), setAside->end(), element) != setAside->end()) continue;
        hits.emplace_back(element, at);
    }
    ws->IndexList()->Clear();
    ws->PointList()->Clear();
    fold_detail::CutLine on;
    if (hits.size() != 2 || !fold_detail::MakeCutLine(line, &on)) return false;
    const double tol = Tol();
    std::vector<fold_detail::Edge> found;
    for (const auto& hit : hits) {
        // Named copies: a lambda below takes the point, which clang does
        // not let it take from a structured binding.
        const std::int32_t element = hit.first;
        const Point2d at = hit.second;
        bool plain = false;
        for (const fold_detail::Sub& s : piece.subs) {
            const std::size_t m = s.outline.size();
            for (std::size_t k = 0; k < m; ++k) {
                const fold_detail::Edge& e = s.outline[k];
                const fold_detail::Edge& before = s.outline[(k + m - 1) % m];
                const fold_detail::Edge& after = s.outline[(k + 1) % m];
                auto atEnd = [&](const Point2d& q) { return std::hypot(at.x() - q.x(), at.y() - q.y()) <= tol; };
                const bool touches = e.source == element || (atEnd(e.S()) && before.source == element) ||
                                     (atEnd(e.E()) && after.source == element);
                if (!touches) continue;
                const bool onEnd = atEnd(e.S()) || atEnd(e.E());
                if (onEnd) {
                    if (e.source == element) plain = true;
                    // An edge of the piece lying along the line ends here.
                    if (e.IsLine() && std::fabs(on.Side(e.S())) <= tol && std::fabs(on.Side(e.E())) <= tol)
                        runOn->push_back(at);
                    continue;
                }
                if (e.IsBendLine() && !e.IsLine()) return false;
                if (e.source == element) plain = true;
                if (e.IsBendLine()) found.push_back(e);
            }
        }
        if (!plain) return false;
    }
    bendLines->insert(bendLines->end(), found.begin(), found.end());
    return true;
}

// As CrossesPlainEdgesOnly, for a line that also runs along edges of the
// piece (a strip's side along the side of the notch it sits in): the
// points on those edges are no crossings; the others, one or two, each lie
// inside a plain straight edge or a mated bend line (listed in bendLines,
// made one element again after the cuts). A line running along edges at
// both ends of its way through the material (the sides of two notches or
// slots facing each other across the piece, as a plate with a flange on
// each edge has) crosses nothing else. With acrossArcs, a crossing may also
// lie inside an arc of the outline that ends on an edge the line runs
// along: the part of a hole opened onto the side of the notch, which the
// line crosses on its way down the notch's side; the join after the cut
// makes the arc one again.
bool CrossesPlainEdgesOrRunsAlong(const fold_detail::Piece& piece, const Entity2d& line,
                                  std::vector<fold_detail::Edge>* bendLines, bool acrossArcs = false) {
    fold_detail::CutLine on;
    if (!fold_detail::MakeCutLine(line, &on) || CutOutAcross(piece, line)) return false;
    const double tol = Tol();
    auto along = [&](const fold_detail::Edge& e) {
        return e.IsLine() && std::fabs(on.Side(e.S())) < tol && std::fabs(on.Side(e.E())) < tol;
    };
    auto onAlong = [&](const Point2d& q) {
        for (const fold_detail::Sub& s : piece.subs)
            for (const fold_detail::Edge& e : s.outline)
                if (along(e) && e.geom.Distance(q) < tol) return true;
        return false;
    };
    auto near = [&](const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < tol; };
    // An arc of the outline, the crossing's, ending where an edge along the
    // line begins or ends.
    auto onArcFromAlong = [&](const fold_detail::Crossing& h) {
        for (const fold_detail::Sub& s : piece.subs) {
            const fold_detail::Loop& l = s.outline;
            const std::size_t n = l.size();
            for (std::size_t i = 0; i < n; ++i) {
                const fold_detail::Edge& e = l[i];
                if (e.source != h.element || !Entity2d::IsArc(e.geom.Type()) || e.IsBendLine()) continue;
                const fold_detail::Edge &before = l[(i + n - 1) % n], &after = l[(i + 1) % n];
                if ((along(before) && near(before.E(), e.S())) || (along(after) && near(after.S(), e.E()))) return true;
            }
        }
        return false;
    };
    std::vector<fold_detail::Edge> found;
    int crossings = 0, runs = 0;
    for (const fold_detail::Sub& s : piece.subs)
        for (const fold_detail::Edge& e : s.outline) runs += along(e) ? 1 : 0;
    for (const fold_detail::Crossing& h : fold_detail::Crossings(piece, on)) {
        if (onAlong(h.point)) continue;
        ++crossings;
        if (!CrossingInsidePlainEdge(piece, h, !(acrossArcs && onArcFromAlong(h)), &found)) return false;
    }
    if ((crossings < 1 && runs < 2) || crossings > 2) return false;
    bendLines->insert(bendLines->end(), found.begin(), found.end());
    return true;
}

// The piece with the holes a cut along a side line of a strip runs across
// set aside (in rest), the elements of those holes added to sources: the
// number of such holes, or -1 where one is crossed other than at two
// points or reaches to reach beyond the near line (through E1, the strip
// beyond it along U; 0, the near line itself, where the cut must open the
// hole into the two parts beside the line that the join closes again).
int SetAsideHolesBesideTheStrip(const fold_detail::Piece& piece, const fold_detail::CutLine& on, const Entity2d& line,
                                const Point2d& E1, const Vector2d& U, fold_detail::Piece* rest,
                                std::vector<std::int32_t>* sources, double reach = 0) {
    const double tol = Tol();
    *rest = piece;
    int crossed = 0;
    for (fold_detail::Sub& s : rest->subs) {
        std::vector<fold_detail::Loop> kept;
        for (const fold_detail::Loop& h : s.cutouts) {
            fold_detail::Piece one;
            one.subs.emplace_back();
            one.subs.back().cutouts.push_back(h);
            if (!CutOutAcross(one, line)) {
                kept.push_back(h);
                continue;
            }
            if (fold_detail::Crossings(one, on).size() != 2) return -1;
            for (const fold_detail::Edge& e : h) {
                for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)})
                    if (Across(q, E1, U) > reach - tol) return -1;
                if (sources) sources->push_back(e.source);
            }
            ++crossed;
        }
        s.cutouts = std::move(kept);
    }
    return crossed;
}

// Whether a cut along a side line of a strip runs across holes of the
// piece and, those left aside, crosses its outline as the cuts and joins
// take it (at two plain edges or mated bend lines, added to bendLines
// when it does): each hole it runs across is crossed at two points only
// and lies wholly on the piece's side of the near line (through E1, the
// strip beyond it along U), so that the cut opens it into the two parts
// beside the line and the join closes it again (or, where reach is given,
// stays short of reach beyond the line). False for a line crossing no hole.
bool CrossesHolesBesideTheStrip(const fold_detail::Piece& piece, const Entity2d& line, const Point2d& E1,
                                const Vector2d& U, std::vector<fold_detail::Edge>* bendLines, double reach = 0) {
    fold_detail::CutLine on;
    if (!fold_detail::MakeCutLine(line, &on)) return false;
    fold_detail::Piece rest;
    const int crossed = SetAsideHolesBesideTheStrip(piece, on, line, E1, U, &rest, nullptr, reach);
    std::vector<fold_detail::Edge> found;
    if (crossed <= 0 || !CrossesPlainEdgesOnly(rest, line, &found)) return false;
    bendLines->insert(bendLines->end(), found.begin(), found.end());
    return true;
}

// Whether an edge of the piece lying along the line, ending at one of the
// points given (where it meets a crossing), meets a bend line at either
// end.
bool RunsAlongEdgeOntoBendLine(const fold_detail::Piece& piece, const Entity2d& line,
                               const std::vector<Point2d>& ends) {
    fold_detail::CutLine on;
    if (ends.empty() || !fold_detail::MakeCutLine(line, &on)) return false;
    const double tol = Tol();
    auto meets = [&](const Point2d& a, const Point2d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) <= tol; };
    for (const fold_detail::Sub& s : piece.subs) {
        const std::size_t m = s.outline.size();
        for (std::size_t k = 0; k < m; ++k) {
            const fold_detail::Edge& e = s.outline[k];
            if (!e.IsLine() || std::fabs(on.Side(e.S())) > tol || std::fabs(on.Side(e.E())) > tol) continue;
            bool ending = false;
            for (const Point2d& q : ends) ending = ending || meets(q, e.S()) || meets(q, e.E());
            if (ending && (s.outline[(k + m - 1) % m].IsBendLine() || s.outline[(k + 1) % m].IsBendLine()))
                return true;
        }
    }
    return false;
}

// As CrossesHolesBesideTheStrip, where the side, the holes it runs across
// left aside, crosses the piece's material as the records see it cross
// (CrossesMaterialTwice: through a corner, along an edge, across another
// strip's straight bend line, mated or not, added to bendLines). Each
// hole's elements must be the record's own, so that their crossings are
// known as the hole's.
bool CrossesHolesAndMaterialTwice(FoldWorkSet* ws, ModelDb* flat, std::int32_t id, const fold_detail::Piece& piece,
                                  const Entity2d& line, const Point2d& E1, const Vector2d& U,
                                  std::vector<fold_detail::Edge>* bendLines, std::vector<Point2d>* runOn,
                                  double reach = 0) {
    fold_detail::CutLine on;
    if (!fold_detail::MakeCutLine(line, &on)) return false;
    fold_detail::Piece rest;
    std::vector<std::int32_t> sources;
    if (SetAsideHolesBesideTheStrip(piece, on, line, E1, U, &rest, &sources, reach) <= 0 ||
        std::find(sources.begin(), sources.end(), 0) != sources.end())
        return false;
    std::vector<fold_detail::Edge> found;
    std::vector<Point2d> along;
    if (!CrossesMaterialTwice(ws, flat, id, rest, line, &found, &along, &sources)) return false;
    // A side along an edge of the piece that ends on another strip's bend
    // line (the side of a notch that strip cut, past a corner of the
    // piece) as well as through holes: the cut leaves a hole's loop open,
    // so the notch is not taken on the records. A side along a relief
    // slot's wall is.
    if (RunsAlongEdgeOntoBendLine(rest, line, along)) return false;
    bendLines->insert(bendLines->end(), found.begin(), found.end());
    runOn->insert(runOn->end(), along.begin(), along.end());
    return true;
}

// Whether two straight edges run between the same two points, either way.
bool SameLine(const fold_detail::Edge& a, const fold_detail::Edge& b) {
    const double tol = Tol();
    auto near = [&](const Point2d& p, const Point2d& q) { return std::hypot(p.x() - q.x(), p.y() - q.y()) < tol; };
    return (near(a.S(), b.S()) && near(a.E(), b.E())) || (near(a.S(), b.E()) && near(a.E(), b.S()));
}

// The bend lines of other strips that the cuts across a piece split, each
// made one element again where its pieces follow each other in an outline
// (the joins leave them apart, and the strip beyond names the whole line).
// False, nothing written, when a line's pieces are not found in a row.
bool RejoinCrossedBendLines(ModelDb* flat, std::int32_t id, const std::vector<fold_detail::Edge>& lines) {
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, id, &piece)) return false;
    const double tol = Tol();
    for (const fold_detail::Edge& o : lines) {
        fold_detail::CutLine on;
        if (!fold_detail::MakeCutLine(o.geom, &on)) return false;
        const double len = on.Abscissa(o.E());
        auto onIt = [&](const fold_detail::Edge& e) {
            if (!e.IsLine() || !e.IsBendLine()) return false;
            for (const Point2d& q : {e.S(), e.E()})
                if (std::fabs(on.Side(q)) > tol || on.Abscissa(q) < -tol || on.Abscissa(q) > len + tol) return false;
            return on.Abscissa(e.E()) > on.Abscissa(e.S());
        };
        bool found = false;
        for (fold_detail::Sub& sub : piece.subs) {
            fold_detail::Loop& loop = sub.outline;
            const std::size_t n = loop.size();
            for (std::size_t i = 0; i < n && !found; ++i) {
                // A run of pieces along the line starting at its start.
                if (!onIt(loop[i]) || std::hypot(loop[i].S().x() - o.S().x(), loop[i].S().y() - o.S().y()) > tol)
                    continue;
                std::size_t count = 1;
                Point2d end = loop[i].E();
                while (count < n && std::hypot(end.x() - o.E().x(), end.y() - o.E().y()) > tol) {
                    const fold_detail::Edge& next = loop[(i + count) % n];
                    if (!onIt(next) || std::hypot(next.S().x() - end.x(), next.S().y() - end.y()) > tol) break;
                    end = next.E();
                    ++count;
                }
                if (count < 2 || std::hypot(end.x() - o.E().x(), end.y() - o.E().y()) > tol) continue;
                fold_detail::Edge whole = loop[i];
                whole.geom.SetLine(o.S(), o.E());
                // The run may end off the whole line's ends by less than the
                // tolerance (a side cut passing just beside an end): the
                // straight edges before and after it are taken to the line's
                // ends, so that the loop stays closed.
                {
                    fold_detail::Edge& before = loop[(i + n - 1) % n];
                    fold_detail::Edge& after = loop[(i + count) % n];
                    const Point2d s0 = o.S(), e0 = o.E();
                    if (before.IsLine() && !before.IsBendLine() && (i + n - 1) % n != (i + count - 1) % n)
                        before.geom.SetEnds(nullptr, &s0);
                    if (after.IsLine() && !after.IsBendLine() && (i + count) % n != i) after.geom.SetEnds(&e0, nullptr);
                }
                whole.source = whole.partner = whole.written = 0;
                whole.partnerMode = 0;
                whole.tag = 0;
                whole.pointMode = o.pointMode;
                // In the loop's own order, so that it starts where it did.
                fold_detail::Loop out;
                for (std::size_t k = 0; k < n; ++k) {
                    const std::size_t step = (k + n - i) % n;
                    if (step == 0)
                        out.push_back(whole);
                    else if (step >= count)
                        out.push_back(loop[k]);
                }
                loop = out;
                found = true;
            }
            if (found) break;
        }
        if (!found) return false;
    }
    return fold_detail::WritePiece(flat, id, &piece, 0);
}

// P cut across along a strip's side lines: the part beside each side cut
// and the rest between them, and the bend lines of other strips the cuts
// split.
struct SideCuts {
    std::int32_t rest = 0;
    std::int32_t lowPart = 0;
    std::int32_t highPart = 0;
    // Whether the side was cut only from P's edge to a hole opened onto it
    // (CutSidesThroughHoles): the part beside it then meets the rest of P
    // round that hole only.
    bool lowOpened = false;
    bool highOpened = false;
    std::vector<fold_detail::Edge> crossed;
};

// Where an outline runs out along a straight edge and straight back over
// it (a cut along a line that an edge of the piece lies on gives the edge
// to one side, and the cut's own edge runs back over it), the two edges
// made the one that covers what they leave: the first's part past the
// turn when the way back is shorter, else the way back's part past the
// edge's start. The number of such turns taken out.
int DropDoublingBack(fold_detail::Piece* p) {
    const double tol = Tol();
    int dropped = 0;
    for (fold_detail::Sub& sub : p->subs) {
        fold_detail::Loop& loop = sub.outline;
        for (std::size_t i = 0; loop.size() > 3 && i < loop.size();) {
            const std::size_t j = (i + 1) % loop.size();
            const fold_detail::Edge& a = loop[i];
            const fold_detail::Edge& b = loop[j];
            const Point2d as = a.S(), ae = a.E(), be = b.E();
            const double ax = ae.x() - as.x(), ay = ae.y() - as.y(), bx = be.x() - ae.x(), by = be.y() - ae.y();
            const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
            if (!a.IsLine() || !b.IsLine() || la < tol || lb < tol || ax * bx + ay * by >= 0 ||
                std::fabs(ax * by - ay * bx) > tol * (la + lb) ||
                std::hypot(b.S().x() - ae.x(), b.S().y() - ae.y()) > tol) {
                ++i;
                continue;
            }
            fold_detail::Edge kept = lb > la ? b : a;
            kept.geom.SetLine(as, be);
            kept.source = kept.partner = kept.written = 0;
            kept.partnerMode = 0;
            kept.tag = 0;
            if (std::fabs(lb - la) < tol) {
                // Out and back to the same point: nothing is left of either.
                loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(std::max(i, j)));
                loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(std::min(i, j)));
            } else {
                loop[i] = kept;
                loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(j));
            }
            ++dropped;
            i = 0;
        }
    }
    return dropped;
}

// Whether the straight edge e lies on the straight edge o, within its ends.
bool LiesWithin(const fold_detail::Edge& e, const fold_detail::Edge& o) {
    fold_detail::CutLine on;
    if (!e.IsLine() || !o.IsLine() || !fold_detail::MakeCutLine(o.geom, &on)) return false;
    const double tol = Tol(), len = on.Abscissa(o.E());
    for (const Point2d& q : {e.S(), e.E()})
        if (std::fabs(on.Side(q)) > tol || on.Abscissa(q) < -tol || on.Abscissa(q) > len + tol) return false;
    return true;
}

// Where a side cut ran on along a plain edge of the piece lying on the side
// line (a relief slot's wall) and the part came out with the two as one cut
// edge, the wall split off that edge again as the plain edge it was: the
// join along the side pairs cut lines only. walls are the piece's plain
// straight edges on the side line before the cut. The number split off.
int SplitWallsOffSideCut(fold_detail::Piece* part, const std::vector<fold_detail::Edge>& walls) {
    const double tol = Tol();
    int split = 0;
    for (fold_detail::Sub& sub : part->subs) {
        fold_detail::Loop& loop = sub.outline;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const fold_detail::Edge e = loop[i];
            if (!e.IsLine() || !e.IsBendLine()) continue;
            const Point2d s = e.S(), t = e.E();
            const double len = std::hypot(t.x() - s.x(), t.y() - s.y());
            if (len < tol) continue;
            const Vector2d dir((t.x() - s.x()) / len, (t.y() - s.y()) / len);
            for (const fold_detail::Edge& w : walls) {
                // A wall the cut ran back over was taken out with the turn
                // (DropDoublingBack): only one running on the edge's way.
                if (!LiesWithin(w, e)) continue;
                const double a = Across(w.S(), s, dir), b = Across(w.E(), s, dir);
                if (b <= a) continue;
                if (b - a < tol || b - a > len - tol) continue;
                // The wall at one end of the edge: the edge keeps the rest.
                fold_detail::Edge wall = w, rest = e;
                wall.source = wall.partner = wall.written = 0;
                wall.partnerMode = 0;
                wall.tag = 0;
                wall.group = wall.groupType = wall.groupFlagC = wall.groupMark = 0;
                wall.pointMode = 1;
                if (a < tol) {
                    wall.geom.SetLine(s, s + dir * b);
                    rest.geom.SetLine(s + dir * b, t);
                    loop[i] = wall;
                    loop.insert(loop.begin() + static_cast<std::ptrdiff_t>(i + 1), rest);
                } else if (b > len - tol) {
                    rest.geom.SetLine(s, s + dir * a);
                    wall.geom.SetLine(s + dir * a, t);
                    loop[i] = rest;
                    loop.insert(loop.begin() + static_cast<std::ptrdiff_t>(i + 1), wall);
                } else {
                    continue;
                }
                ++split;
                break;
            }
        }
    }
    return split;
}

// A mated bend line of P the first side cut crossed is in pieces, their
// partner gone, when the second side crosses it too (a tab on a tab whose
// own bend line runs on past both sides of the strip): each such piece is
// taken as mated as the whole line was, which the rejoin after the cuts
// makes it again. The number of pieces so taken.
int MateCutPiecesOfCrossedLines(fold_detail::Piece* piece, const std::vector<fold_detail::Edge>& crossed) {
    int n = 0;
    for (fold_detail::Sub& sub : piece->subs)
        for (fold_detail::Edge& e : sub.outline) {
            if (!e.IsLine() || !e.IsBendLine() || e.partner > 0) continue;
            for (const fold_detail::Edge& o : crossed)
                if (o.partner > 0 && LiesWithin(e, o)) {
                    e.partner = o.partner;
                    ++n;
                    break;
                }
        }
    return n;
}

// P cut across along the strip's sides (through E1 + D a, along U) where it
// holds material beside them (low and high tell which), each part in a
// loose record of its own. A piece once cut is dropped at once: a join cuts
// only lines whose partner is gone. A side must cross two plain edges of P;
// with throughLines it may also cross mated bend lines of other strips
// (gathered in crossed, to be made whole again after the joins), run
// through a corner of P or along an edge of it, where the records see it
// cross P's material twice. With alongNotch a side may instead run along
// the side of the notch the strip sits in (and nothing else of the
// above). Where opened is given, a side may run across holes of P short
// of the near line (or short of holeReach beyond it), and opened is set
// when one does. False when a side cannot be cut so or its parts do not
// lie one beside the side, the other past it. With splitWalls, a plain
// edge of P the side runs on along that a part came out with as one with
// the cut is split off it again (SplitWallsOffSideCut). With acrossArcs, a
// side running along the notch may cross the arc of a hole opened onto the
// notch's side there (JoinSides makes the arc one again).
bool CutAcrossSides(FoldWorkSet* ws, ModelDb* flat, LooseRecords* loose, std::int32_t P, int typeP,
                    const Point2d& E1, const Vector2d& D, const Vector2d& U, double lo, double hi, bool low,
                    bool high, bool throughLines, SideCuts* cuts, bool alongNotch = false, bool* opened = nullptr,
                    bool splitWalls = false, double holeReach = 0, bool acrossArcs = false) {
    const double tol = Tol();
    // Whether every corner of the piece lies at or before (sign 1) or at or
    // past (sign -1) the abscissa a along the strip.
    auto within = [&](std::int32_t id, double a, double sign) {
        fold_detail::Piece p;
        if (!fold_detail::ReadPiece(flat, id, &p) || p.Empty()) return false;
        for (const fold_detail::Sub& s : p.subs)
            for (const fold_detail::Edge& e : s.outline)
                for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.5)})
                    if (sign * (Across(q, E1, D) - a) > tol) return false;
        return true;
    };
    cuts->rest = P;
    auto cutSide = [&](double a, double sign, std::int32_t* beside) {
        const std::int32_t x = loose->Make(typeP), y = loose->Make(typeP);
        Entity2d side;
        const Point2d q = E1 + D * a;
        side.SetLine(q, q + U);
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, cuts->rest, &piece)) return false;
        std::vector<fold_detail::Edge> lines;
        std::vector<Point2d> runOn;
        // A side running across holes of P opens them: the joins close
        // each again, which the check of the joined piece asks.
        const bool throughHoles =
            opened && (CrossesHolesBesideTheStrip(piece, side, E1, U, &lines, holeReach) ||
                       (throughLines && !alongNotch &&
                        CrossesHolesAndMaterialTwice(ws, flat, cuts->rest, piece, side, E1, U, &lines, &runOn,
                                                     holeReach)));
        if (throughHoles) *opened = true;
        if (alongNotch) {
            // Where opened is given, a side may run across holes of P short
            // of the near line: left aside, it runs along the notch's side.
            fold_detail::Piece aside = piece;
            if (opened)
                for (fold_detail::Sub& s : aside.subs) {
                    std::vector<fold_detail::Loop> kept;
                    for (fold_detail::Loop& h : s.cutouts) {
                        fold_detail::Piece one;
                        one.subs.emplace_back();
                        one.subs.back().cutouts.push_back(h);
                        bool shortOfLine = true;
                        for (const fold_detail::Edge& e : h)
                            for (const Point2d& r : {e.S(), e.E(), e.geom.PointAt(0.5)})
                                shortOfLine = shortOfLine && Across(r, E1, U) < -tol;
                        std::vector<Point2d> samples;
                        for (const fold_detail::Edge& e : h)
                            for (double f : {0.25, 0.75}) samples.push_back(e.geom.PointAt(f));
                        for (const Point2d& r : samples) shortOfLine = shortOfLine && Across(r, E1, U) < -tol;
                        fold_detail::CutLine on;
                        if (shortOfLine && CutOutAcross(one, side) && fold_detail::MakeCutLine(side, &on) &&
                            fold_detail::Crossings(one, on).size() == 2) {
                            *opened = true;
                            continue;
                        }
                        kept.push_back(std::move(h));
                    }
                    s.cutouts = std::move(kept);
                }
            MateCutPiecesOfCrossedLines(&aside, cuts->crossed);
            if (!CrossesPlainEdgesOrRunsAlong(aside, side, &lines, acrossArcs)) return false;
        } else if (!throughHoles && !CrossesPlainEdgesOnly(piece, side, throughLines ? &lines : nullptr)) {
            if (!throughLines) return false;
            lines.clear();
            if (!CrossesMaterialTwice(ws, flat, cuts->rest, piece, side, &lines, &runOn)) return false;
        }
        // Both sides may cross one line: its piece left by the first cut is
        // made whole with the line the first cut crossed.
        for (const fold_detail::Edge& e : lines)
            if (std::none_of(cuts->crossed.begin(), cuts->crossed.end(),
                             [&](const fold_detail::Edge& o) { return LiesWithin(e, o); }))
                cuts->crossed.push_back(e);
        // The parts are joined along the cut again: cut through the end of
        // another strip's bend line the side passes closer than the
        // tolerance, so that the line comes back as long as its partner.
        if (!x || !y || ws->SplitFlange(&side, cuts->rest, x, y, 2, 1, true) != 0) return false;
        // An edge of P lying along the side where it bounds the notch went
        // to one part with the cut running back over it: the part's outline
        // made to turn where the notch's side begins.
        for (const Point2d& r : runOn) {
            if (Across(r, E1, U) <= -tol) continue;
            for (std::int32_t id : {x, y}) {
                fold_detail::Piece part;
                if (!fold_detail::ReadPiece(flat, id, &part)) return false;
                if (DropDoublingBack(&part) > 0 && !fold_detail::WritePiece(flat, id, &part, 0)) return false;
            }
            break;
        }
        if (splitWalls && !runOn.empty()) {
            std::vector<fold_detail::Edge> walls;
            for (const fold_detail::Sub& sub : piece.subs)
                for (const fold_detail::Edge& e : sub.outline)
                    if (e.IsLine() && !e.IsBendLine() && std::fabs(Across(e.S(), E1, D) - a) < tol &&
                        std::fabs(Across(e.E(), E1, D) - a) < tol)
                        walls.push_back(e);
            for (std::int32_t id : {x, y}) {
                fold_detail::Piece part;
                if (!walls.empty() && fold_detail::ReadPiece(flat, id, &part) && SplitWallsOffSideCut(&part, walls) > 0 &&
                    !fold_detail::WritePiece(flat, id, &part, 0))
                    return false;
            }
        }
        loose->Release(cuts->rest);
        if (within(x, a, sign) && !within(y, a, sign)) {
            *beside = x;
            cuts->rest = y;
        } else if (within(y, a, sign) && !within(x, a, sign)) {
            *beside = y;
            cuts->rest = x;
        } else {
            return false;
        }
        return true;
    };
    return (!low || cutSide(lo, 1, &cuts->lowPart)) && (!high || cutSide(hi, -1, &cuts->highPart));
}

// Hands each pair of neighbouring edges of P's loops whose ends lie apart
// by more than nothing and at most the tolerance to CLOSE, which closes the
// gap or leaves it; the number closed.
template <class Close>
int CloseShortGaps(fold_detail::Piece* p, double tol, Close close) {
    int closed = 0;
    for (fold_detail::Sub& s : p->subs) {
        std::vector<fold_detail::Loop*> loops{&s.outline};
        for (fold_detail::Loop& c : s.cutouts) loops.push_back(&c);
        for (fold_detail::Loop* l : loops)
            for (std::size_t i = 0; i < l->size() && l->size() > 2; ++i) {
                fold_detail::Edge& a = (*l)[i];
                fold_detail::Edge& b = (*l)[(i + 1) % l->size()];
                const Point2d end = a.E(), start = b.S();
                const double gap = std::hypot(end.x() - start.x(), end.y() - start.y());
                if (gap > 0 && gap <= tol && close(a, b)) ++closed;
            }
    }
    return closed;
}

// The gaps shorter than the tolerance between an edge's end and the next
// edge's start closed along a straight edge whose carrier runs through the
// other end: that edge taken back to meet it. A side cut passing a corner
// of P closer than the tolerance leaves the corner's short piece of edge
// out of one part while its cut line begins at the crossing; the join
// along the cut then leaves the loop open by that piece, its area short by
// it and the export's contour broken there. The number closed.
int CloseShortGapsAlongEdges(fold_detail::Piece* p) {
    const double tol = Tol();
    auto onCarrier = [](const fold_detail::Edge& e, const Point2d& q) {
        const Point2d a = e.S(), b = e.E();
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (len <= 0) return false;
        return std::fabs((b.x() - a.x()) * (q.y() - a.y()) - (b.y() - a.y()) * (q.x() - a.x())) / len <= 1e-9;
    };
    return CloseShortGaps(p, tol, [&](fold_detail::Edge& a, fold_detail::Edge& b) {
        const Point2d end = a.E(), start = b.S();
        if (b.IsLine() && !b.IsBendLine() && onCarrier(b, end)) {
            b.geom.SetEnds(&end, nullptr);
            return true;
        }
        if (a.IsLine() && !a.IsBendLine() && onCarrier(a, start)) {
            a.geom.SetEnds(nullptr, &start);
            return true;
        }
        return false;
    });
}

// The gaps under the tolerance a join leaves at a corner of P: a side line
// passing a corner of P closer than the tolerance, though not through it,
// crosses P at the corner's foot on the line, so the part beside the strip
// keeps the corner while the part under it starts the corner's next edge
// at the foot, and joined again the loop stays open by the corner's
// distance from the line. The straight edge whose end lies at no corner
// of P is taken back to the corner the other one keeps. The number closed.
int CloseGapsAtCornersOf(fold_detail::Piece* p, const fold_detail::Piece& was) {
    const double tol = Tol();
    std::vector<Point2d> corners;
    for (const fold_detail::Sub& s : was.subs) {
        for (const fold_detail::Edge& e : s.outline) corners.push_back(e.S());
        for (const fold_detail::Loop& c : s.cutouts)
            for (const fold_detail::Edge& e : c) corners.push_back(e.S());
    }
    auto atCorner = [&](const Point2d& q) {
        return std::any_of(corners.begin(), corners.end(),
                           [&](const Point2d& c) { return std::hypot(c.x() - q.x(), c.y() - q.y()) <= 1e-9; });
    };
    return CloseShortGaps(p, tol, [&](fold_detail::Edge& a, fold_detail::Edge& b) {
        const Point2d end = a.E(), start = b.S();
        const bool endAt = atCorner(end), startAt = atCorner(start);
        if (endAt && !startAt && b.IsLine() && !b.IsBendLine()) {
            b.geom.SetEnds(&end, nullptr);
            return true;
        }
        if (startAt && !endAt && a.IsLine() && !a.IsBendLine()) {
            a.geom.SetEnds(nullptr, &start);
            return true;
        }
        return false;
    });
}

// Arcs of one circle following each other in the piece's loops made one
// element: side cuts crossing a hole of P split its circle where they
// crossed it, and the joins leave the pieces. A cut-out left as arcs of
// one circle alone is that circle again, one element, as a drawn hole is
// read. The number of loops changed.
int MergeArcsOfOneCircle(fold_detail::Piece* p) {
    const double full = 2 * 3.14159265358979323846;
    int changed = 0;
    for (fold_detail::Sub& s : p->subs) {
        changed += fold_detail::MergeSplitArcs(&s.outline) > 0 ? 1 : 0;
        for (fold_detail::Loop& c : s.cutouts) {
            int merged = fold_detail::MergeSplitArcs(&c);
            if (c.size() == 2 && Entity2d::IsArc(c[0].geom.Type()) && Entity2d::IsArc(c[1].geom.Type()) &&
                c[0].geom.Center() && c[1].geom.Center() && c[0].group == c[1].group) {
                const Point2d o = *c[0].geom.Center(), o1 = *c[1].geom.Center();
                const double a0 = c[0].geom.Angle(), a1 = c[1].geom.Angle();
                const double r0 = std::hypot(c[0].S().x() - o.x(), c[0].S().y() - o.y()),
                             r1 = std::hypot(c[1].S().x() - o1.x(), c[1].S().y() - o1.y());
                const Point2d e0 = c[0].E(), e1 = c[1].E(), s0 = c[0].S(), s1 = c[1].S();
                if (std::hypot(o.x() - o1.x(), o.y() - o1.y()) < Tol() && std::fabs(r0 - r1) < Tol() &&
                    (a0 > 0) == (a1 > 0) && std::fabs(std::fabs(a0 + a1) - full) < 1e-9 &&
                    std::hypot(e0.x() - s1.x(), e0.y() - s1.y()) < Tol() &&
                    std::hypot(e1.x() - s0.x(), e1.y() - s0.y()) < Tol()) {
                    fold_detail::Edge whole = c[0];
                    whole.geom.SetArcByAngle(s0, o, a0 > 0 ? full : -full);
                    whole.source = whole.partner = whole.written = 0;
                    whole.partnerMode = whole.tag = 0;
                    c.assign(1, whole);
                    ++merged;
                }
            }
            changed += merged > 0 ? 1 : 0;
        }
    }
    return changed;
}

// The parts beside the strip joined again to the middle one along the side
// cuts, the low one first, gaps under the tolerance closed and the arcs
// of a circle the cuts split made one again: the joined record, 0 when a
// join fails. Each join cuts the side line of the part beside the strip
// where the middle part ends, so the notch's sides become plain edges.
std::int32_t JoinSides(FoldWorkSet* ws, LooseRecords* loose, int typeP, std::int32_t middle, const SideCuts& cuts) {
    std::int32_t joined = middle;
    for (std::int32_t beside : {cuts.lowPart, cuts.highPart}) {
        if (!beside) continue;
        const std::int32_t into = loose->Make(typeP);
        if (!into || ws->JoinFlanges(joined, beside, into, 1, 0, 0) != 0) return 0;
        loose->Release(joined);
        loose->Release(beside);
        joined = into;
    }
    fold_detail::Piece whole;
    if (joined != middle && fold_detail::ReadPiece(ws->Model(), joined, &whole)) {
        const int closed = CloseShortGapsAlongEdges(&whole);
        if (closed + MergeArcsOfOneCircle(&whole) > 0 && !fold_detail::WritePiece(ws->Model(), joined, &whole, 0))
            return 0;
    }
    return joined;
}

// The bend lines of P that the side cuts split and RejoinCrossedBendLines
// made whole again, mated with the lines of the other strips that named
// them.
void MateCrossedBendLines(ModelDb* flat, std::int32_t P, const std::vector<fold_detail::Edge>& crossed) {
    fold_detail::Piece done;
    if (crossed.empty() || !fold_detail::ReadPiece(flat, P, &done)) return;
    ModelCursor local(1);
    SplitLineVisitor finder(flat, nullptr, nullptr, nullptr, 0, 0, nullptr, &local,
                            SplitLineVisitor::Mode::FindOpposite);
    for (const fold_detail::Sub& sub : done.subs)
        for (const fold_detail::Edge& e : sub.outline) {
            if (!e.IsBendLine() || !e.IsLine() || e.source <= 0 || e.partner > 0) continue;
            for (const fold_detail::Edge& o : crossed) {
                const std::int32_t owner = flat->OwningFlange(1, o.partner, nullptr);
                if (owner > 0 && owner != P && SameLine(e, o) && finder.FindPartner(e.geom, e.source, owner, 9))
                    break;
            }
        }
}

// The type of P's record, 0 when there is none.
int FlangeTypeOf(ModelDb* flat, std::int32_t P) {
    FlangeHandle h(flat, P);
    return h.RawId() > 0 ? h.Buffer().Type() : 0;
}

// The holes of P a side cut opened and the join after it closed again,
// given back as P had them: the join closes a circle as arcs meeting where
// the side crossed it. A hole of the joined piece lying along a hole of P
// that a side line crosses short of the near line (through E1, the strip
// beyond it along U), with its area, is that hole again. False, nothing
// written, where such a hole of P has no such match.
bool RestoreOpenedHoles(ModelDb* flat, std::int32_t joined, const fold_detail::Piece& pieceP,
                        const std::vector<Entity2d>& sides, const Point2d& E1, const Vector2d& U) {
    const double tol = Tol();
    fold_detail::Piece result;
    if (!fold_detail::ReadPiece(flat, joined, &result)) return false;
    auto area = [](const fold_detail::Loop& l) { return std::fabs(fold_detail::LoopArea(l)); };
    auto along = [&](const fold_detail::Loop& c, const fold_detail::Loop& h) {
        for (const fold_detail::Edge& e : c)
            for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.5)}) {
                double best = 1e300;
                for (const fold_detail::Edge& o : h) best = std::min(best, o.geom.Distance(q));
                if (best > tol) return false;
            }
        return true;
    };
    bool changed = false;
    for (const fold_detail::Sub& ps : pieceP.subs)
        for (const fold_detail::Loop& h : ps.cutouts) {
            fold_detail::Piece one;
            one.subs.emplace_back();
            one.subs.back().cutouts.push_back(h);
            if (std::none_of(sides.begin(), sides.end(), [&](const Entity2d& l) { return CutOutAcross(one, l); }))
                continue;
            bool reaches = false;
            for (const fold_detail::Edge& e : h)
                for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)})
                    reaches = reaches || Across(q, E1, U) > -tol;
            if (reaches) continue;
            const double a = area(h);
            bool found = false;
            for (fold_detail::Sub& rs : result.subs)
                for (fold_detail::Loop& c : rs.cutouts) {
                    if (found || c.empty() || !along(c, h) || !along(h, c) || std::fabs(area(c) - a) > tol * tol * 10)
                        continue;
                    found = true;
                    // A circle the join closed as one arc again may start
                    // where the side crossed it: it starts where P's did.
                    if (c.size() == h.size() &&
                        std::hypot(c[0].S().x() - h[0].S().x(), c[0].S().y() - h[0].S().y()) <= tol)
                        continue;
                    fold_detail::Loop again = h;
                    for (fold_detail::Edge& e : again) {
                        e.source = e.partner = e.written = 0;
                        e.partnerMode = 0;
                        e.tag = 0;
                        e.group = c[0].group;
                        e.groupType = c[0].groupType;
                        e.groupFlagC = c[0].groupFlagC;
                        e.groupMark = c[0].groupMark;
                    }
                    c = std::move(again);
                    changed = true;
                }
            if (!found) return false;
        }
    return !changed || fold_detail::WritePiece(flat, joined, &result, 0);
}

// What a notch's cut takes besides its frame, named at each call rather
// than trailing flags: where cutOff is given, what the near line cuts off
// is handed back there and must hold cutOffArea; bandHoles holes of P lie
// wholly in the band, taken by the strip at their place; splitWalls splits
// relief walls off the side cuts; inPieces lets P's edge leave and enter
// the band again (see CutNotchAcross).
struct NotchCut {
    fold_detail::Piece* cutOff = nullptr;
    double cutOffArea = 0;
    std::size_t bandHoles = 0;
    bool splitWalls = false;
    bool inPieces = false;

    NotchCut& HandingBack(fold_detail::Piece* out, double area) {
        cutOff = out;
        cutOffArea = area;
        return *this;
    }
    NotchCut& HoldingBandHoles(std::size_t n) {
        bandHoles = n;
        return *this;
    }
    NotchCut& SplittingWalls() {
        splitWalls = true;
        return *this;
    }
    NotchCut& InPieces(bool on) {
        inPieces = on;
        return *this;
    }
};

// The notch a strip narrower than its parent's edge takes out of P, cut
// on the records: P is cut across along the strip's sides where it holds
// material beside them (low and high tell which), the part between is cut
// along the near line and its far part dropped, and the parts are joined
// again along the side cuts. Each join cuts the side line of the part
// beside the strip where the part under it ends, so the notch's sides
// become plain edges, and the near line under the strip stays a bend line
// for the strip's to mate. A side may run through a corner of P, along an
// edge of it, across another strip's straight bend line or through holes
// of P short of the near line (the joins close each again); a part beside
// the strip that meets the part short of the near line nowhere stays a
// face of P of its own. False, P as it was, when a cut along a side would
// cross a bend arc of P, a cut-out reaching to the near line or a cut-out
// other than twice, or cross P's material other than once in and once
// out, when a cut-out of P reaches over the near line or lies beyond it
// under the strip (the strip takes a share of those), when what the near
// line cuts off is not all under the strip (pastLo and pastHi, when
// given, then tell whether it runs on past an end of the strip with no
// cut there), when a cut or a join fails, or when the joined piece does
// not hold P's material less the notch, or every hole a side opened whole
// again. Where cutOffOut is given, the sides may run along the notch the
// strip sits in only (and across holes of P short of the near line, which
// the joins close again), and what the near line cuts off is handed back
// there, and it must hold cutOffArea. bandHoles is the number of holes of
// P lying wholly in the band that the strip has taken at their place: what
// the near line cuts off must hold exactly those, and no other hole. With
// inPieces as well, P's edge may leave and enter that band again (the part
// of a hole already opened onto it), and a hole of P under the strip may
// cross the near line (its near part a notch of P's new edge, its far part
// one of the band's): what the near line cuts off is then P's material in
// the band, in as many pieces as it runs, and holds at most cutOffArea; a
// side may then cross the arc of a hole opened onto the side of the notch.
bool CutNotchAcross(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, const fold_detail::Piece& pieceB,
                    const fold_detail::Piece& pieceK, const Entity2d& L1, const Point2d& E1, const Vector2d& D,
                    const Vector2d& U, double lo, double hi, double width, bool low, bool high, bool* pastLo,
                    bool* pastHi, const NotchCut& how = NotchCut{}) {
    fold_detail::Piece* const cutOffOut = how.cutOff;
    const double cutOffArea = how.cutOffArea;
    const std::size_t bandHoles = how.bandHoles;
    const bool splitWalls = how.splitWalls, inPieces = how.inPieces;
    const double tol = Tol();
    const int typeP = FlangeTypeOf(flat, P);
    if (!typeP) return false;
    LooseRecords loose(flat);
    SideCuts cuts;
    bool opened = false;
    if (!CutAcrossSides(ws, flat, &loose, P, typeP, E1, D, U, lo, hi, low, high, true, &cuts, cutOffOut != nullptr,
                        &opened, splitWalls, 0, cutOffOut && inPieces))
        return false;
    const std::int32_t rest = cuts.rest;
    fold_detail::Piece middle;
    if (!fold_detail::ReadPiece(flat, rest, &middle) || (!inPieces && CutOutAcross(middle, L1))) return false;
    // The part under the strip crossed by the near line at its two sides
    // only: a line across the part of a hole opened onto P's edge crosses
    // that edge again and again.
    {
        fold_detail::CutLine on;
        if (cutOffOut && !inPieces &&
            (!fold_detail::MakeCutLine(L1, &on) || fold_detail::Crossings(middle, on).size() != 2))
            return false;
    }
    const std::int32_t nearPart = loose.Make(typeP), farPart = loose.Make(kBendType);
    if (!nearPart || !farPart || ws->SplitFlange(&L1, rest, nearPart, farPart, 2, 1) != 0) return false;
    loose.Release(rest);
    fold_detail::Piece cutOff;
    if (!fold_detail::ReadPiece(flat, farPart, &cutOff)) return false;
    if (cutOffOut)
        for (fold_detail::Sub& s : cutOff.subs) {
            // The side cuts along the strip's sides leave a slit where they
            // ran along P's own edge beside it; the band's edges take their
            // modes from where they lie once it is handed back.
            for (fold_detail::Edge& e : s.outline) e.pointMode = 1;
            DropSlits(&s.outline);
            fold_detail::MergeNeighbours(&s.outline);
        }
    loose.Release(farPart);
    // Where what is cut off runs on past an end of the strip with no cut
    // there: P's material beside that end lies only short of the near line.
    for (const fold_detail::Sub& s : cutOff.subs)
        for (const fold_detail::Edge& e : s.outline) {
            const double a = Across(e.S(), E1, D);
            if (pastLo && !low && a < lo - tol) *pastLo = true;
            if (pastHi && !high && a > hi + tol) *pastHi = true;
        }
    // What is cut off lies in the strip (or the child, where P's edge lies
    // past the far line): a corner of P beyond the near line beside the
    // strip (a sliver left where P's edge runs into the bend zone at a
    // slant) stays P's own.
    auto strips = [&](const Point2d& q) {
        const double along = Across(q, E1, D);
        const bool pastFar = Across(q, E1, U) > width && along > lo && along < hi;
        return OutlineHolds(pieceB, q) || (pastFar && OutlineHolds(pieceK, q));
    };
    std::size_t held = 0;
    for (const fold_detail::Sub& s : cutOff.subs) held += s.cutouts.size();
    if (held != bandHoles) return false;
    // A band in pieces may be thinner than the look inside its edges: each
    // piece lies within the band's own bounds instead.
    auto inBand = [&](const fold_detail::Sub& s) {
        for (const fold_detail::Edge& e : s.outline)
            for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)}) {
                const double along = Across(q, E1, D), across = Across(q, E1, U);
                if (along < lo - tol || along > hi + tol || across < -tol || across > width + tol) return false;
            }
        return true;
    };
    for (const fold_detail::Sub& s : cutOff.subs) {
        if (s.outline.empty()) return false;
        if (cutOffOut && inPieces) {
            if (!inBand(s)) return false;
            continue;
        }
        // Looked at a little inside each edge's middle and each corner (no
        // further in than half the band is deep: a near line moved by less
        // than the look leaves a band thinner than it).
        const double in = std::min(10 * tol, width / 2);
        Point2d c(0, 0);
        for (const fold_detail::Edge& e : s.outline) c = Point2d(c.x() + e.S().x(), c.y() + e.S().y());
        c = Point2d(c.x() / static_cast<double>(s.outline.size()), c.y() / static_cast<double>(s.outline.size()));
        for (const fold_detail::Edge& e : s.outline) {
            const Point2d m = e.geom.PointAt(0.5);
            const Point2d a = e.S(), b = e.E();
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            const double toC = std::hypot(c.x() - a.x(), c.y() - a.y());
            if (len > tol && !strips(Point2d(m.x() - (b.y() - a.y()) / len * in,
                                             m.y() + (b.x() - a.x()) / len * in)))
                return false;
            if (toC > tol && !strips(Point2d(a.x() + (c.x() - a.x()) / toC * in,
                                             a.y() + (c.y() - a.y()) / toC * in)))
                return false;
        }
    }
    if (cutOffOut && !inPieces && std::fabs(fold_detail::PieceArea(cutOff) - cutOffArea) > tol * (hi - lo + width))
        return false;
    if (cutOffOut && inPieces &&
        (cutOff.subs.empty() || fold_detail::PieceArea(cutOff) > cutOffArea + tol * (hi - lo + width)))
        return false;
    // A part beside the strip that meets the part short of the near line
    // nowhere (a corner of P the near line does not reach) stays a piece of
    // P of its own.
    std::vector<std::int32_t> apart;
    for (auto [beside, a] : {std::pair<std::int32_t*, double>{&cuts.lowPart, lo}, {&cuts.highPart, hi}}) {
        fold_detail::Piece part;
        if (!*beside || !fold_detail::ReadPiece(flat, *beside, &part)) continue;
        bool meets = false;
        for (const fold_detail::Sub& sub : part.subs)
            for (const fold_detail::Edge& e : sub.outline)
                for (const Point2d& q : {e.S(), e.E()})
                    meets = meets || (std::fabs(Across(q, E1, D) - a) < tol && Across(q, E1, U) < -tol);
        if (!meets) {
            apart.push_back(*beside);
            *beside = 0;
        }
    }
    const std::int32_t joined = JoinSides(ws, &loose, typeP, nearPart, cuts);
    if (!joined) return false;
    {
        fold_detail::Piece was, whole;
        if (!fold_detail::ReadPiece(flat, P, &was) || !fold_detail::ReadPiece(flat, joined, &whole)) return false;
        if (CloseGapsAtCornersOf(&whole, was) > 0 && !fold_detail::WritePiece(flat, joined, &whole, 0)) return false;
    }
    if (!apart.empty()) {
        fold_detail::Piece whole;
        if (!fold_detail::ReadPiece(flat, joined, &whole)) return false;
        for (std::int32_t id : apart) {
            fold_detail::Piece part;
            if (!fold_detail::ReadPiece(flat, id, &part)) return false;
            // A piece of P's own face, its side cut facing the strip's end:
            // a plain edge.
            for (fold_detail::Sub& sub : part.subs) {
                sub.type = whole.subs.empty() ? sub.type : whole.subs[0].type;
                sub.hasWidth = false;
                sub.width.clear();
                for (fold_detail::Edge& e : sub.outline)
                    if (e.IsLine() && e.IsBendLine() && std::fabs(Across(e.S(), E1, D) - Across(e.E(), E1, D)) < tol &&
                        (std::fabs(Across(e.S(), E1, D) - lo) < tol || std::fabs(Across(e.S(), E1, D) - hi) < tol)) {
                        e.source = e.partner = e.written = 0;
                        e.partnerMode = 0;
                        e.pointMode = 1;
                    }
            }
            whole.subs.insert(whole.subs.end(), part.subs.begin(), part.subs.end());
        }
        if (!fold_detail::WritePiece(flat, joined, &whole, 0)) return false;
    }
    {
        // The cuts across left P's edges in pieces where they met the
        // strip's sides: made one element each again.
        Entity2d scratch;
        ModelCursor local(1);
        SplitLineVisitor merge(flat, nullptr, nullptr, nullptr, 0, 0, &scratch, &local,
                               SplitLineVisitor::Mode::MergeRuns);
        merge.WalkFlanges(joined, joined);
    }
    fold_detail::Piece pieceP, result;
    auto holes = [](const fold_detail::Piece& p) {
        std::size_t n = 0;
        for (const fold_detail::Sub& s : p.subs) n += s.cutouts.size();
        return n;
    };
    if (!fold_detail::ReadPiece(flat, P, &pieceP) || !fold_detail::ReadPiece(flat, joined, &result) ||
        result.subs.size() != pieceP.subs.size() + apart.size() || (opened && holes(result) + held != holes(pieceP)) ||
        std::fabs(fold_detail::PieceArea(result) - (fold_detail::PieceArea(pieceP) - fold_detail::PieceArea(cutOff))) >
            tol * (hi - lo + width))
        return false;
    if (!cuts.crossed.empty() && !RejoinCrossedBendLines(flat, joined, cuts.crossed)) return false;
    if (opened) {
        std::vector<Entity2d> sides;
        for (auto [cut, a] : {std::pair<bool, double>{low, lo}, {high, hi}}) {
            if (!cut) continue;
            sides.emplace_back();
            sides.back().SetLine(E1 + D * a, E1 + D * a + U);
        }
        if (!RestoreOpenedHoles(flat, joined, pieceP, sides, E1, U)) return false;
    }
    // What the near line cut off is dropped or handed to a strip, but the
    // figures P had on it (texts, marks) are P's: they stay on P's records
    // where they lie.
    if (std::vector<fold_detail::Figure> kept = fold_detail::TakeKept(&cutOff); !kept.empty()) {
        fold_detail::Piece whole;
        if (!fold_detail::ReadPiece(flat, joined, &whole)) return false;
        fold_detail::PlaceKept(std::move(kept), &whole);
        if (!fold_detail::WritePiece(flat, joined, &whole, 0)) return false;
    }
    fold_detail::GiveFigures(flat, joined, P, true);
    MateCrossedBendLines(flat, P, cuts.crossed);
    if (cutOffOut) *cutOffOut = cutOff;
    return true;
}

// The notch cut on the records (CutNotchAcross), cut across at each end of
// the strip where P holds material beside it (low and high tell which at
// the near line), and where what the near line cuts off runs on past an
// end with no cut there, once more with that end cut across too: a corner
// of P cutting across the bend zone beside the strip's end leaves P
// material there only short of the near line, which P keeps.
bool CutNotch(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, const fold_detail::Piece& pieceB,
              const fold_detail::Piece& pieceK, const Entity2d& L1, const Point2d& E1, const Vector2d& D,
              const Vector2d& U, double lo, double hi, double width, bool low, bool high,
              const NotchCut& how = NotchCut{}) {
    bool pastLo = false, pastHi = false;
    NotchCut first = how;
    first.splitWalls = false;
    if (CutNotchAcross(ws, flat, P, pieceB, pieceK, L1, E1, D, U, lo, hi, width, low, high, &pastLo, &pastHi, first))
        return true;
    // A band cut for a strip to take is the whole band between the strip's
    // sides or nothing: no further cut across is tried for it.
    if (how.cutOff) return false;
    if ((pastLo || pastHi) &&
        CutNotchAcross(ws, flat, P, pieceB, pieceK, L1, E1, D, U, lo, hi, width, low || pastLo, high || pastHi,
                       nullptr, nullptr, NotchCut{}.HoldingBandHoles(how.bandHoles)))
        return true;
    // A side running on along relief walls at both ends of P's material
    // beside the strip can leave the far wall one edge with the cut, which
    // the join along the side cannot pair: the walls split off the cuts.
    if (CutNotchAcross(ws, flat, P, pieceB, pieceK, L1, E1, D, U, lo, hi, width, low, high, nullptr, nullptr,
                       NotchCut{}.HoldingBandHoles(how.bandHoles).SplittingWalls()))
        return true;
    // An end cut across because what the near line cut off ran on past it
    // can lie on the wall of a relief slot beside the strip (P's material
    // going on past the slot): the cut runs along the wall before it enters
    // P, and the join along it holds only with the wall split off as well.
    return (pastLo || pastHi) &&
           CutNotchAcross(ws, flat, P, pieceB, pieceK, L1, E1, D, U, lo, hi, width, low || pastLo, high || pastHi,
                          nullptr, nullptr, NotchCut{}.HoldingBandHoles(how.bandHoles).SplittingWalls());
}

// P cut along the line parallel to the near line (through E1, the strip
// beyond it along U) depth into P: the band, the part on the near line's
// side of the cut, and the rest, each a loose record. False where the line
// crosses P other than at two plain edges (where crossed is given, or
// another strip's mated straight bend line, added to crossed, to be made
// whole again after the band is joined back), or a part does not lie
// wholly on one side of it. The band is one face, or with facesApart any
// number of faces: a face of P of its own lying wholly in it (a corner's
// sliver an earlier strip left) goes with the band.
bool SplitBandOffAlongNearLine(FoldWorkSet* ws, ModelDb* flat, LooseRecords* loose, std::int32_t P, int typeP,
                               const fold_detail::Piece& pieceP, const Point2d& E1, const Vector2d& D,
                               const Vector2d& U, double depth, std::int32_t* band, std::int32_t* rest,
                               std::vector<fold_detail::Edge>* crossed = nullptr, bool facesApart = false) {
    const double tol = Tol();
    Entity2d cut;
    const Point2d q = E1 - U * depth;
    cut.SetLine(q, q + D);
    if (!CrossesPlainEdgesOnly(pieceP, cut, crossed)) return false;
    const std::int32_t x = loose->Make(typeP), y = loose->Make(typeP);
    if (!x || !y || ws->SplitFlange(&cut, P, x, y, 2, 1) != 0) return false;
    auto inBand = [&](std::int32_t id) {
        fold_detail::Piece part;
        if (!fold_detail::ReadPiece(flat, id, &part) || part.subs.empty() || (!facesApart && part.subs.size() != 1))
            return false;
        for (const fold_detail::Sub& sub : part.subs)
            for (const fold_detail::Edge& e : sub.outline)
                for (const Point2d& r : {e.S(), e.E(), e.geom.PointAt(0.5)})
                    if (Across(r, E1, U) < -depth - tol) return false;
        return true;
    };
    if (inBand(x) && !inBand(y)) {
        *band = x;
        *rest = y;
    } else if (inBand(y) && !inBand(x)) {
        *band = y;
        *rest = x;
    } else {
        return false;
    }
    return true;
}

// The band joined back to the rest of P along the cut, the edges the cut
// crossed made one element each again; the joined piece must hold what
// expected holds: as many faces, as many holes, the same area (within the
// tolerance over span, the band's extent). The joined record, 0 when the
// join fails or it does not.
std::int32_t JoinBandBack(FoldWorkSet* ws, ModelDb* flat, LooseRecords* loose, int typeP, std::int32_t rest,
                          std::int32_t band, const fold_detail::Piece& expected, double span) {
    const std::int32_t into = loose->Make(typeP);
    if (!into || ws->JoinFlanges(rest, band, into, 1, 0, 0) != 0) return 0;
    {
        Entity2d scratch;
        ModelCursor local(1);
        SplitLineVisitor merge(flat, nullptr, nullptr, nullptr, 0, 0, &scratch, &local,
                               SplitLineVisitor::Mode::MergeRuns);
        merge.WalkFlanges(into, into);
    }
    auto holes = [](const fold_detail::Piece& p) {
        std::size_t n = 0;
        for (const fold_detail::Sub& sub : p.subs) n += sub.cutouts.size();
        return n;
    };
    fold_detail::Piece result;
    if (!fold_detail::ReadPiece(flat, into, &result) || result.subs.size() != expected.subs.size() ||
        holes(result) != holes(expected) ||
        std::fabs(fold_detail::PieceArea(result) - fold_detail::PieceArea(expected)) > Tol() * span)
        return 0;
    return into;
}

// Depths behind the near line (through o, the strip beyond it along u)
// just past each corner of P's outlines and the far side of each of its
// holes lying close behind it, nearest first: where a band cut off along
// the near line would cross another strip's notch or relief slots, a line
// past their bottom clears them, and one past a hole there clears it too.
std::vector<double> DepthsPastOutlineCorners(const fold_detail::Piece& p, const Point2d& o, const Vector2d& u) {
    const double tol = Tol();
    std::vector<double> behind;
    for (const fold_detail::Sub& sub : p.subs) {
        for (const fold_detail::Edge& e : sub.outline) {
            const double a = -Across(e.S(), o, u);
            if (a > tol && a < 50) behind.push_back(a);
        }
        for (const fold_detail::Loop& h : sub.cutouts) {
            double deepest = -1e300;
            for (const fold_detail::Edge& e : h)
                for (int i = 0; i <= 16; ++i) deepest = std::max(deepest, -Across(e.geom.PointAt(i / 16.0), o, u));
            if (deepest > tol && deepest < 50) behind.push_back(deepest);
        }
    }
    std::sort(behind.begin(), behind.end());
    std::vector<double> depths;
    for (double a : behind) {
        if (!depths.empty() && a + 0.25 - depths.back() < tol) continue;
        depths.push_back(a + 0.25);
        if (depths.size() == 8) break;
    }
    return depths;
}

// The notch cut on the records where a side of the strip runs on through
// P past the strip's band into a notch of another strip or a hole opened
// onto P's edge, or across a hole of P beside the strip, so that it meets
// P's material more than once in and once out: P's band along the near
// line is cut off first (SplitBandOffAlongNearLine, close to the near
// line first: the nearer the cut, the less of P the sides have to cross
// to reach it); across the band alone each side meets the material once
// in and once out, so the notch is cut there (CutNotchAcross) and the band joined back
// to the rest. The joined piece must hold what expected (the notch cut out
// of P's outline in one step) holds. False, P as it was, otherwise.
bool CutNotchInBand(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, const fold_detail::Piece& pieceP,
                    const fold_detail::Piece& pieceB, const fold_detail::Piece& pieceK, const Entity2d& L1,
                    const Point2d& E1, const Vector2d& D, const Vector2d& U, double lo, double hi, double width,
                    bool low, bool high, std::size_t bandHoles, const fold_detail::Piece& expected) {
    const int typeP = FlangeTypeOf(flat, P);
    if (!typeP || !(low || high)) return false;
    std::vector<double> depths{0.25, 0.5, 1.0, 0.1};
    // Another strip's notch or relief slots deeper than the strip's band,
    // on the same edge of P: every line close to the near line crosses
    // their sides, and a band cut there falls apart; a line past their
    // bottom (and past a hole of P there) does not.
    for (double past : DepthsPastOutlineCorners(pieceP, E1, U)) depths.push_back(past);
    // A band cut across another strip's bend line beside the strip (a tab
    // along the next edge) is tried once every cut clear of one has failed:
    // the line made whole and mated again after the join. Last, a band
    // holding a face of P of its own beside the strip (a corner's sliver an
    // earlier strip left), which is cut with the band and joined back with
    // it.
    for (int pass = 0; pass < 3; ++pass)
        for (double depth : depths) {
            const bool acrossLines = pass == 1, facesApart = pass == 2;
            std::vector<fold_detail::Edge> crossed;
            LooseRecords loose(flat);
            std::int32_t band = 0, rest = 0;
            fold_detail::Piece faces;
            if (!SplitBandOffAlongNearLine(ws, flat, &loose, P, typeP, pieceP, E1, D, U, depth, &band, &rest,
                                           acrossLines || facesApart ? &crossed : nullptr, facesApart) ||
                (acrossLines && crossed.empty()) ||
                (facesApart && (!fold_detail::ReadPiece(flat, band, &faces) || faces.subs.size() < 2)) ||
                !CutNotchAcross(ws, flat, band, pieceB, pieceK, L1, E1, D, U, lo, hi, width, low, high, nullptr,
                                nullptr, NotchCut{}.HoldingBandHoles(bandHoles)))
                continue;
            const std::int32_t into = JoinBandBack(ws, flat, &loose, typeP, rest, band, expected, hi - lo + width);
            if (!into || (!crossed.empty() && !RejoinCrossedBendLines(flat, into, crossed))) continue;
            fold_detail::GiveFigures(flat, into, P, true);
            MateCrossedBendLines(flat, P, crossed);
            return true;
        }
    return false;
}

// The notch of a strip over holes of P across its near line cut on P's
// records as CutNotchAcross cuts it, each hole's near part a notch of P's
// new edge (its far part goes with the band, which the strip takes as the
// notch cut round the holes in one step lays it): where no line across the
// strip lies clear of the holes' far parts and of its far line, the strip
// cannot share them on the records (ShareCutOutsUnderTab), but P can still
// be cut. P must come out holding what expected (that notch cut out of P's
// outline in one step) holds. False, P as it was, otherwise.
bool NotchRoundCutOutsOnRecords(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, const fold_detail::Piece& pieceP,
                                const fold_detail::Piece& pieceB, const fold_detail::Piece& pieceK, const Entity2d& L1,
                                const Point2d& E1, const Vector2d& D, const Vector2d& U, double lo, double hi,
                                double width, bool low, bool high, const fold_detail::Piece& expected) {
    const double tol = Tol();
    // What the near line cuts off runs on to P's edge, which may lie past
    // the strip's far line (a sharp bend's setback deeper than its
    // allowance): the band is as deep as that.
    double deep = width;
    for (const fold_detail::Sub& sub : pieceP.subs)
        for (const fold_detail::Edge& e : sub.outline)
            for (int i = 0; i <= 128; ++i) {
                const Point2d q = e.geom.PointAt(i / 128.0);
                const double a = Across(q, E1, D);
                if (a > lo - tol && a < hi + tol) deep = std::max(deep, Across(q, E1, U));
            }
    const int typeP = FlangeTypeOf(flat, P);
    if (!typeP) return false;
    LooseRecords loose(flat);
    const std::int32_t saved = loose.Make(typeP);
    if (!saved) return false;
    CopyFlangeTo(flat, P, saved);
    fold_detail::Piece cutOff, result;
    if (!CutNotchAcross(ws, flat, P, pieceB, pieceK, L1, E1, D, U, lo, hi, deep, low, high, nullptr, nullptr,
                        NotchCut{}.HandingBack(&cutOff, (hi - lo) * deep).InPieces(true)))
        return false;
    std::size_t a = 0, b = 0;
    const bool read = fold_detail::ReadPiece(flat, P, &result);
    for (const fold_detail::Sub& sub : result.subs) a += sub.cutouts.size();
    for (const fold_detail::Sub& sub : expected.subs) b += sub.cutouts.size();
    if (read && result.subs.size() == expected.subs.size() && a == b &&
        std::fabs(fold_detail::PieceArea(result) - fold_detail::PieceArea(expected)) <= tol * (hi - lo + deep))
        return true;
    // The cut gave P other material than the notch in one step: P given
    // back as it was.
    fold_detail::GiveFigures(flat, saved, P, true);
    return false;
}

// Whether a side of the strip where P holds material beside it (low and
// high tell which) runs through a hole of P that reaches over the near
// line (through E1, the strip beyond it along U) and stays short of the far
// line, width beyond it.
bool SideOpensHoleAcrossNearLine(const fold_detail::Piece& pieceP, const Point2d& E1, const Vector2d& D,
                                 const Vector2d& U, double lo, double hi, double width, bool low, bool high) {
    const double tol = Tol();
    for (const fold_detail::Sub& sub : pieceP.subs)
        for (const fold_detail::Loop& h : sub.cutouts) {
            fold_detail::Piece one;
            one.subs.emplace_back();
            one.subs.back().cutouts.push_back(h);
            bool crossed = false;
            for (auto [cut, a] : {std::pair<bool, double>{low, lo}, {high, hi}}) {
                Entity2d side;
                side.SetLine(E1 + D * a, E1 + D * a + U);
                crossed = crossed || (cut && CutOutAcross(one, side));
            }
            if (!crossed) continue;
            double reach = -1e300;
            for (const fold_detail::Edge& e : h)
                for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)})
                    reach = std::max(reach, Across(q, E1, U));
            if (reach > tol && reach < width - tol) return true;
        }
    return false;
}

// The holes of P that the cuts along the strip's sides (low and high tell
// which) opened short of the near line L1, closed again in the joined
// piece: every hole of P not crossing the near line inside lo..hi is a
// hole of the joined piece again, and it holds no other.
bool RestoreHolesOpenedShortOfLine(ModelDb* flat, std::int32_t joined, const fold_detail::Piece& pieceP,
                                   const Entity2d& L1, const Point2d& E1, const Vector2d& D, const Vector2d& U,
                                   double lo, double hi, bool low, bool high) {
    std::vector<Entity2d> sides;
    for (auto [cut, a] : {std::pair<bool, double>{low, lo}, {high, hi}}) {
        if (!cut) continue;
        sides.emplace_back();
        sides.back().SetLine(E1 + D * a, E1 + D * a + U);
    }
    if (!RestoreOpenedHoles(flat, joined, pieceP, sides, E1, U)) return false;
    fold_detail::CutLine near;
    if (!fold_detail::MakeCutLine(L1, &near)) return false;
    std::size_t kept = 0, holes = 0;
    for (const fold_detail::Sub& s : pieceP.subs)
        for (const fold_detail::Loop& h : s.cutouts) {
            fold_detail::Piece one;
            one.subs.emplace_back();
            one.subs.back().cutouts.push_back(h);
            bool under = false;
            for (const fold_detail::Crossing& x : fold_detail::Crossings(one, near))
                under = under || (x.t > lo && x.t < hi);
            kept += under ? 0 : 1;
        }
    fold_detail::Piece result;
    if (!fold_detail::ReadPiece(flat, joined, &result)) return false;
    for (const fold_detail::Sub& s : result.subs) holes += s.cutouts.size();
    return holes == kept;
}

// A strip narrower than P's edge over a cut-out of P reaching over the
// near line under it, on the records: P cut across along the strip's sides
// where it holds material beside them (low and high tell which), the part
// between shared with the strip as a parent as wide as the strip is (its
// part short of the near line keeps the cut-out's near part as a notch of
// its new edge, the band beyond the line takes the strip's place up to the
// band's far edge with the cut-out's far part), and the parts of P joined
// again. The strip is reshaped in a copy, given to it once every cut and
// join has held. False, P and the strip as they were, for any other shape:
// a side cut crossing a cut-out or a bend line of P that is no other
// strip's mated line, or crossing P's material other than once in and once
// out, a middle part the near line does not cut through a cut-out, a share
// or a join failing, or a joined piece that does not hold P's material
// less the band. With throughHoles, a side must run through a hole of P
// reaching over the near line (short of the far line): the side cut opens
// it, its part under the strip a notch of the middle part's side that the
// share hands on to the strip's near edge, the rest P's own beside the
// strip; holes short of the near line a side runs through are closed
// again by the joins, as P had them.
bool ShareCutOutsUnderTab(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, std::int32_t B, const Entity2d& L1,
                          const Point2d& E1, const Vector2d& D, const Vector2d& U, double lo, double hi, double width,
                          bool low, bool high, bool throughHoles = false) {
    const double tol = Tol();
    const int typeP = FlangeTypeOf(flat, P);
    if (!typeP) return false;
    LooseRecords loose(flat);
    fold_detail::Piece pieceP, stripCopy;
    const std::int32_t copy = loose.Make(kBendType);
    if (!copy || !fold_detail::ReadPiece(flat, P, &pieceP)) return false;
    CopyFlangeTo(flat, B, copy);
    if (!fold_detail::ReadPiece(flat, copy, &stripCopy) || stripCopy.subs.size() != 1) return false;
    SideCuts cuts;
    bool opened = false;
    // Without throughHoles a side may still run across holes of P wholly
    // short of the near line (far from the strip, where P is wide): the
    // cut opens them and the join closes them again.
    if (!(low || high) || !CutAcrossSides(ws, flat, &loose, P, typeP, E1, D, U, lo, hi, low, high, true, &cuts, false,
                                          &opened, false, throughHoles ? width : 0) ||
        (throughHoles && !opened))
        return false;
    const bool openedShort = opened && !throughHoles;
    const std::int32_t rest = cuts.rest;
    fold_detail::Piece middle, shared;
    if (!fold_detail::ReadPiece(flat, rest, &middle) || (!throughHoles && !CutOutAcross(middle, L1)) ||
        !ShareCutOutsAcrossNearLine(ws, flat, rest, copy, middle, stripCopy, L1, E1, D, U, lo, hi, width,
                                    throughHoles) ||
        !fold_detail::ReadPiece(flat, rest, &shared))
        return false;
    {
        // The band came to the strip with the side cuts as its sides: plain
        // edges of the strip, each one element with the strip's side beyond.
        fold_detail::Piece strip;
        if (!fold_detail::ReadPiece(flat, copy, &strip)) return false;
        auto onSide = [&](const Point2d& q) {
            const double a = Across(q, E1, D);
            return std::fabs(a - lo) < tol || std::fabs(a - hi) < tol;
        };
        for (fold_detail::Sub& sub : strip.subs)
            for (fold_detail::Edge& e : sub.outline)
                if (e.IsLine() && e.IsBendLine() && onSide(e.S()) && onSide(e.E()) &&
                    std::fabs(Across(e.S(), E1, D) - Across(e.E(), E1, D)) < tol) {
                    e.source = e.partner = e.written = 0;
                    e.partnerMode = 0;
                    e.pointMode = 1;
                    e.group = 0;
                }
        JoinRunsAt(&strip, E1, D, lo, hi, nullptr);
        if (!fold_detail::WritePiece(flat, copy, &strip, 0)) return false;
    }
    const std::int32_t joined = JoinSides(ws, &loose, typeP, rest, cuts);
    if (!joined) return false;
    fold_detail::Piece result;
    {
        // The cuts across left P's edges in pieces where they met the
        // strip's sides: made one element each again.
        fold_detail::Piece pieces;
        if (!fold_detail::ReadPiece(flat, joined, &pieces)) return false;
        JoinRunsAt(&pieces, E1, D, lo, hi, nullptr);
        if (!fold_detail::WritePiece(flat, joined, &pieces, 0)) return false;
    }
    if (throughHoles) {
        // P's edge along a side beyond the near line, from the opened hole
        // to P's edge, faces the strip's side there: a plain edge, as the
        // notch's sides are.
        fold_detail::Piece faced;
        if (!fold_detail::ReadPiece(flat, joined, &faced)) return false;
        int plain = 0;
        for (fold_detail::Sub& sub : faced.subs)
            for (fold_detail::Edge& e : sub.outline) {
                const double as = Across(e.S(), E1, D), ae = Across(e.E(), E1, D);
                if (!e.IsLine() || !e.IsBendLine() || std::fabs(as - ae) > tol ||
                    (std::fabs(as - lo) > tol && std::fabs(as - hi) > tol) || Across(e.S(), E1, U) < -tol ||
                    Across(e.E(), E1, U) < -tol)
                    continue;
                e.source = e.partner = e.written = 0;
                e.partnerMode = 0;
                e.pointMode = 1;
                ++plain;
            }
        if (plain > 0 && !fold_detail::WritePiece(flat, joined, &faced, 0)) return false;
        std::vector<Entity2d> sides;
        for (auto [cut, a] : {std::pair<bool, double>{low, lo}, {high, hi}}) {
            if (!cut) continue;
            sides.emplace_back();
            sides.back().SetLine(E1 + D * a, E1 + D * a + U);
        }
        if (!RestoreOpenedHoles(flat, joined, pieceP, sides, E1, U)) return false;
    }
    if (openedShort && !RestoreHolesOpenedShortOfLine(flat, joined, pieceP, L1, E1, D, U, lo, hi, low, high))
        return false;
    const double band = fold_detail::PieceArea(middle) - fold_detail::PieceArea(shared);
    if (!fold_detail::ReadPiece(flat, joined, &result) || result.subs.size() != pieceP.subs.size() ||
        std::fabs(fold_detail::PieceArea(result) - (fold_detail::PieceArea(pieceP) - band)) > tol * (hi - lo + width))
        return false;
    if (!cuts.crossed.empty() && !RejoinCrossedBendLines(flat, joined, cuts.crossed)) return false;
    fold_detail::GiveFigures(flat, joined, P, true);
    fold_detail::GiveFigures(flat, copy, B, true);
    MateCrossedBendLines(flat, P, cuts.crossed);
    return true;
}

// A strip whose one end runs past a corner of P (P's edge leaving the near
// line under the strip and cutting across the band beside that end) over
// a hole of P reaching over the near line away from the corner (or across
// the strip's other end, where P runs on beside it), on the records: the
// strip is cut across at a line between the holes and the place where P's
// edge leaves the near line; its part over the holes shares
// them with P as a tab as wide as that part does (ShareCutOutsUnderTab),
// its part at the corner takes its notch out of P as a strip beside a
// corner does (CutNotch, the corner's sliver beyond the end a face of P of
// its own), and the strip's two parts are joined again. low and high tell
// where P holds material beside the strip just beyond the near line, lowIn
// and highIn where it does just inside the strip's ends. With a corner at
// both ends (lowIn and highIn both false) the part over the holes is such a
// strip itself, its corner at the low end. False, P and the strip as they
// were, for any other shape.
bool ShareCutOutsBesideCorner(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, std::int32_t B,
                              const fold_detail::Piece& pieceP, const fold_detail::Piece& pieceB,
                              const fold_detail::Piece& pieceK, const Entity2d& L1, const Point2d& E1,
                              const Vector2d& D, const Vector2d& U, double lo, double hi, double width, bool low,
                              bool high, bool lowIn, bool highIn) {
    const double tol = Tol();
    if ((lowIn && highIn) || pieceB.subs.size() != 1) return false;
    // A corner at both ends: the part over the holes up to the cut below
    // is a strip past a corner at its low end in turn.
    const bool bothCorners = !lowIn && !highIn;
    const bool cornerHigh = !highIn;
    fold_detail::CutLine near;
    if (!fold_detail::MakeCutLine(L1, &near)) return false;
    // Where P's outline leaves the near line inside the span, nearest the
    // corner's end; the holes across the line under the strip all lie on the
    // other side of it.
    fold_detail::Piece outlineOnly = pieceP;
    for (fold_detail::Sub& s : outlineOnly.subs) s.cutouts.clear();
    double edge = cornerHigh ? -1e300 : 1e300;
    for (const fold_detail::Crossing& x : fold_detail::Crossings(outlineOnly, near))
        if (x.t > lo + tol && x.t < hi - tol) edge = cornerHigh ? std::max(edge, x.t) : std::min(edge, x.t);
    if (std::fabs(edge) > 1e299) return false;
    double holesLo = 1e300, holesHi = -1e300;
    // A hole across the strip's end away from the corner, where P holds
    // material beside that end: the cut along that side opens it, its part
    // beside the strip P's own, its part under the strip shared.
    bool throughEnd = false;
    for (const fold_detail::Sub& s : pieceP.subs)
        for (const fold_detail::Loop& c : s.cutouts) {
            double uLo = 1e300, uHi = -1e300, aLo = 1e300, aHi = -1e300;
            for (const fold_detail::Edge& e : c) {
                ReachAcross(e, E1, U, &uLo, &uHi);
                ReachAcross(e, E1, D, &aLo, &aHi);
            }
            if (aHi < lo - tol || aLo > hi + tol || uHi < -tol) continue;
            // A hole under the strip or reaching into it: it lies inside the
            // span (or across the end away from the corner) and short of the
            // far line.
            const bool acrossEnd = cornerHigh ? low && aLo < lo - tol && aHi > lo + tol && aHi < hi - tol
                                              : high && aHi > hi + tol && aLo < hi - tol && aLo > lo + tol;
            if ((!acrossEnd && (aLo < lo + tol || aHi > hi - tol)) || uHi > width - tol) return false;
            throughEnd = throughEnd || acrossEnd;
            holesLo = std::min(holesLo, aLo);
            holesHi = std::max(holesHi, aHi);
        }
    if (holesLo > holesHi) return false;
    const double gapLo = cornerHigh ? holesHi : edge, gapHi = cornerHigh ? edge : holesLo;
    if (gapHi - gapLo < 40 * tol) return false;
    const double a = (gapLo + gapHi) / 2;
    Entity2d side;
    side.SetLine(E1 + D * a, E1 + D * a + U);
    for (const fold_detail::Sub& s : pieceP.subs)
        for (const fold_detail::Loop& c : s.cutouts) {
            fold_detail::Piece one;
            one.subs.emplace_back();
            one.subs.back().cutouts.push_back(c);
            if (CutOutAcross(one, side)) return false;
        }
    if (CutOutAcross(pieceB, side)) return false;
    LooseRecords loose(flat);
    const std::int32_t copy = loose.Make(kBendType), first = loose.Make(kBendType), second = loose.Make(kBendType);
    if (!copy || !first || !second) return false;
    CopyFlangeTo(flat, B, copy);
    if (ws->SplitFlange(&side, copy, first, second, 2, 1) != 0) return false;
    loose.Release(copy);
    // Which part lies before the cut along the strip.
    auto before = [&](std::int32_t id) {
        fold_detail::Piece p;
        if (!fold_detail::ReadPiece(flat, id, &p) || p.Empty()) return false;
        for (const fold_detail::Sub& s : p.subs)
            for (const fold_detail::Edge& e : s.outline)
                for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.5)})
                    if (Across(q, E1, D) > a + tol) return false;
        return true;
    };
    std::int32_t lowPart = first, highPart = second;
    if (!before(lowPart)) std::swap(lowPart, highPart);
    if (!before(lowPart) || before(highPart)) return false;
    const std::int32_t holesPart = cornerHigh ? lowPart : highPart, cornerPart = cornerHigh ? highPart : lowPart;
    fold_detail::Piece pieceCorner, stripLow, stripHigh;
    if (!fold_detail::ReadPiece(flat, cornerPart, &pieceCorner)) return false;
    // The part over the holes: P holds material beside it at the cut.
    fold_detail::Piece pieceHoles;
    const bool shared =
        bothCorners
            ? fold_detail::ReadPiece(flat, holesPart, &pieceHoles) &&
                  ShareCutOutsBesideCorner(ws, flat, P, holesPart, pieceP, pieceHoles, pieceK, L1, E1, D, U, lo, a,
                                           width, low, true, false, true)
        : cornerHigh ? ShareCutOutsUnderTab(ws, flat, P, holesPart, L1, E1, D, U, lo, a, width, low, true, throughEnd)
                     : ShareCutOutsUnderTab(ws, flat, P, holesPart, L1, E1, D, U, a, hi, width, true, high, throughEnd);
    if (!shared) return false;
    // From here P has changed: a failure gives it back its shape as it was.
    auto restore = [&]() {
        fold_detail::Piece again = pieceP;
        fold_detail::WritePiece(flat, P, &again, 0);
        return false;
    };
    // The part at the corner: P already gave up the band beside it at the cut.
    const bool notched = cornerHigh
                             ? CutNotch(ws, flat, P, pieceCorner, pieceK, L1, E1, D, U, a, hi, width, false, high)
                             : CutNotch(ws, flat, P, pieceCorner, pieceK, L1, E1, D, U, lo, a, width, low, false);
    if (!notched) return restore();
    if (!fold_detail::ReadPiece(flat, lowPart, &stripLow) || !fold_detail::ReadPiece(flat, highPart, &stripHigh))
        return restore();
    const double expected = fold_detail::PieceArea(stripLow) + fold_detail::PieceArea(stripHigh);
    {
        // The share made the holes' part's side at the cut a plain edge, as
        // it makes the sides of a band it takes: a bend line again, mated
        // with the corner's part's side there, for the join.
        auto onCut = [&](const fold_detail::Edge& e) {
            return e.IsLine() && std::fabs(Across(e.S(), E1, D) - a) < tol && std::fabs(Across(e.E(), E1, D) - a) < tol;
        };
        int mode = 0;
        for (const fold_detail::Sub& sub : pieceCorner.subs)
            for (const fold_detail::Edge& e : sub.outline)
                if (onCut(e) && e.IsBendLine()) mode = e.pointMode;
        fold_detail::Piece holes;
        if (!mode || !fold_detail::ReadPiece(flat, holesPart, &holes)) return restore();
        int made = 0;
        for (fold_detail::Sub& sub : holes.subs)
            for (fold_detail::Edge& e : sub.outline)
                if (onCut(e)) {
                    e.pointMode = mode;
                    e.partner = 0;
                    e.partnerMode = 0;
                    ++made;
                }
        if (made != 1 || !fold_detail::WritePiece(flat, holesPart, &holes, 0)) return restore();
        MateLooseLines(flat, holesPart, cornerPart, 0);
    }
    const std::int32_t joined = loose.Make(kBendType);
    if (!joined || ws->JoinFlanges(lowPart, highPart, joined, 1, 0, 0) != 0) return restore();
    {
        // The cut across left the strip's edges in pieces at it: made one
        // element each again.
        Entity2d scratch;
        ModelCursor local(1);
        SplitLineVisitor merge(flat, nullptr, nullptr, nullptr, 0, 0, &scratch, &local,
                               SplitLineVisitor::Mode::MergeRuns);
        merge.WalkFlanges(joined, joined);
    }
    fold_detail::Piece whole;
    if (!fold_detail::ReadPiece(flat, joined, &whole) || whole.subs.size() != 1) return restore();
    {
        // The strip's far line, cut at the cut across, one bend line again
        // for the child's to mate; its near line stays cut there, where P's
        // is too.
        fold_detail::Loop& loop = whole.subs[0].outline;
        bool merged = false;
        for (std::size_t i = 0; i < loop.size() && loop.size() > 3; ++i) {
            const std::size_t j = (i + 1) % loop.size();
            const fold_detail::Edge& e = loop[i];
            const fold_detail::Edge& f = loop[j];
            if (!e.IsLine() || !f.IsLine() || !e.IsBendLine() || e.pointMode != f.pointMode ||
                std::fabs(Across(e.E(), E1, D) - a) > tol || std::fabs(Across(e.S(), E1, U)) < tol ||
                std::fabs(Across(e.S(), E1, U) - Across(e.E(), E1, U)) > tol ||
                std::fabs(Across(f.S(), E1, U) - Across(f.E(), E1, U)) > tol ||
                std::fabs(Across(e.E(), E1, U) - Across(f.S(), E1, U)) > tol)
                continue;
            fold_detail::Edge one = e;
            one.geom.SetLine(e.S(), f.E());
            one.source = one.partner = one.written = 0;
            one.partnerMode = 0;
            one.tag = 0;
            if (e.group != f.group) one.group = one.groupType = one.groupFlagC = one.groupMark = 0;
            loop[i] = one;
            loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(j));
            merged = true;
            break;
        }
        if (merged &&
            (!fold_detail::WritePiece(flat, joined, &whole, 0) || !fold_detail::ReadPiece(flat, joined, &whole)))
            return restore();
    }
    if (whole.subs.size() != 1 ||
        std::fabs(fold_detail::PieceArea(whole) - expected) > tol * (hi - lo + width))
        return restore();
    fold_detail::GiveFigures(flat, joined, B, true);
    return true;
}

// A hole of P reaching over the near line under the strip shared with the
// strip on the records (ShareCutOutsUnderTab) where a side runs on through
// P past the band, as CutNotchInBand takes it: the band is cut off P a
// little deeper than any hole of P crossing the near line reaches into P
// (or past holes and corners of P behind those), the hole shared there,
// and the band joined back. P must come out holding
// what expected holds and the strip with stripExpected's area (the notch
// cut round the holes in one step). False, P and the strip as they were,
// otherwise.
bool ShareCutOutsInBand(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, std::int32_t B,
                        const fold_detail::Piece& pieceP, const Entity2d& L1, const Point2d& E1, const Vector2d& D,
                        const Vector2d& U, double lo, double hi, double width, bool low, bool high,
                        const fold_detail::Piece& expected, const fold_detail::Piece& stripExpected) {
    const int typeP = FlangeTypeOf(flat, P);
    if (!typeP || !(low || high)) return false;
    const double tol = Tol(), span = hi - lo + width;
    double reach = 0;
    for (const fold_detail::Sub& sub : pieceP.subs)
        for (const fold_detail::Loop& h : sub.cutouts) {
            double least = 1e300, most = -1e300;
            for (const fold_detail::Edge& e : h)
                for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                    const double a = Across(e.geom.PointAt(f), E1, U);
                    least = std::min(least, a);
                    most = std::max(most, a);
                }
            if (least < 0 && most > 0) reach = std::max(reach, -least);
        }
    // A cut this deep may have to run across another strip's bend line
    // beside the strip (a tab on the neighbouring edge): tried once every
    // cut clear of one has failed, the line made whole and mated again
    // after the join.
    std::vector<std::pair<double, bool>> cutsAt;
    for (bool acrossLines : {false, true})
        for (double extra : {0.25, 0.5, 1.0}) cutsAt.emplace_back(reach + extra, acrossLines);
    // Other holes of P lying close behind the near line beside the strip
    // can meet every such cut, or leave a side crossing P's material more
    // than once in and once out: a cut past their far side (or past the
    // corners of P's outline there) clears them, tried once the cuts close
    // to the holes across the line have failed.
    for (double past : DepthsPastOutlineCorners(pieceP, E1, U))
        if (past > reach + 1.0 + tol)
            for (bool acrossLines : {false, true}) cutsAt.emplace_back(past, acrossLines);
    for (const std::pair<double, bool>& at : cutsAt) {
        const bool acrossLines = at.second;
        std::vector<fold_detail::Edge> crossed;
        LooseRecords loose(flat);
        const std::int32_t saved = loose.Make(kBendType);
        if (!saved) return false;
        CopyFlangeTo(flat, B, saved);
        std::int32_t band = 0, rest = 0;
        fold_detail::Piece pieceBand;
        if (!SplitBandOffAlongNearLine(ws, flat, &loose, P, typeP, pieceP, E1, D, U, at.first, &band, &rest,
                                       acrossLines ? &crossed : nullptr) ||
            (acrossLines && crossed.empty()) || !fold_detail::ReadPiece(flat, band, &pieceBand))
            continue;
        if (!ShareCutOutsUnderTab(ws, flat, band, B, L1, E1, D, U, lo, hi, width, low, high) &&
            !(SideOpensHoleAcrossNearLine(pieceBand, E1, D, U, lo, hi, width, low, high) &&
              ShareCutOutsUnderTab(ws, flat, band, B, L1, E1, D, U, lo, hi, width, low, high, true)))
            continue;
        const std::int32_t into = JoinBandBack(ws, flat, &loose, typeP, rest, band, expected, span);
        fold_detail::Piece strip;
        if (!into || !fold_detail::ReadPiece(flat, B, &strip) ||
            std::fabs(fold_detail::PieceArea(strip) - fold_detail::PieceArea(stripExpected)) > tol * span ||
            (!crossed.empty() && !RejoinCrossedBendLines(flat, into, crossed))) {
            // The share has reshaped the strip: given back as it was.
            fold_detail::GiveFigures(flat, saved, B, true);
            continue;
        }
        fold_detail::GiveFigures(flat, into, P, true);
        MateCrossedBendLines(flat, P, crossed);
        return true;
    }
    return false;
}

// Whether an outline of the piece runs inside the band lo..hi along d,
// 0..depth along u from o (off its border), or an outline or a cut-out
// crosses the band's edge through o inside lo..hi: P's edge leaving the
// band and entering it again round the part of a hole opened onto it, or a
// hole of P across the new line under the strip.
bool BandBrokenByOutline(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u,
                         double lo, double hi, double depth) {
    const double tol = Tol();
    for (const fold_detail::Crossing& x : fold_detail::Crossings(p, fold_detail::CutLine{o, d}))
        if (x.t > lo + tol && x.t < hi - tol) return true;
    for (const fold_detail::Sub& sub : p.subs)
        for (const fold_detail::Edge& e : sub.outline)
            for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)}) {
                const double a = Across(q, o, d), w = Across(q, o, u);
                if (a > lo + tol && a < hi - tol && w > tol && w < depth - tol) return true;
            }
    return false;
}

// Whether the line through o along d runs inside the piece beyond the
// abscissa a (below it for side < 0, above it otherwise): a strip's side
// along the wall of a relief slot deeper than a near line moved into the
// flange, where the flange holds no material beside the strip's end
// between the lines but the new line runs on through it past the slot.
bool LineRunsOnPast(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, double a, int side) {
    const double tol = Tol();
    for (const fold_detail::Crossing& x : fold_detail::Crossings(p, fold_detail::CutLine{o, d}))
        if (side < 0 ? x.t < a - tol : x.t > a + tol) return true;
    return false;
}

// P's bend lines that name no partner, each given the partner the same
// line of `was` (P as read before its records were made anew) named, where
// that element is still a flange's; the other strips' lines then name P's
// back.
void NameOtherStripsLinesAgain(ModelDb* flat, std::int32_t P, const fold_detail::Piece& was) {
    fold_detail::Piece now;
    if (!fold_detail::ReadPiece(flat, P, &now)) return;
    for (const fold_detail::Sub& sub : now.subs)
        for (const fold_detail::Edge& e : sub.outline) {
            if (!e.IsBendLine() || !e.IsLine() || e.source <= 0 || e.partner > 0) continue;
            std::int32_t other = 0;
            for (const fold_detail::Sub& old : was.subs)
                for (const fold_detail::Edge& o : old.outline)
                    if (!other && o.IsBendLine() && o.partner > 0 && SameLine(e, o) &&
                        flat->OwningFlange(1, o.partner, nullptr) > 0)
                        other = o.partner;
            ElementHandle h(flat, e.source);
            if (other && h.Id() > 0) h.Buffer().SetPartner(e.pointMode, other);
        }
    RemateBendLines(flat, P);
}

// Whether flange P's record holds the piece's material: as many faces and
// holes, the same area within slack.
bool SameMaterial(ModelDb* flat, std::int32_t P, const fold_detail::Piece& piece, double slack) {
    fold_detail::Piece record;
    if (!fold_detail::ReadPiece(flat, P, &record) || record.subs.size() != piece.subs.size()) return false;
    std::size_t a = 0, b = 0;
    for (const fold_detail::Sub& sub : record.subs) a += sub.cutouts.size();
    for (const fold_detail::Sub& sub : piece.subs) b += sub.cutouts.size();
    const double area = fold_detail::PieceArea(piece);
    return a == b && std::fabs(fold_detail::PieceArea(record) - area) <= slack;
}

// Whether the piece's outlines hold a point just past the abscissa a along
// the line through o (d its direction, u its normal) anywhere from just
// beyond the line to depth beyond it, at steps short of a quarter
// millimetre: P's material beside an end of the strip, where a hole opened
// onto P's edge may leave none just beyond the line itself.
bool HoldsBesideEnd(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, const Vector2d& u, double a,
                    double depth) {
    const double e = NotchDepth();
    const int m = ProbeCount(depth, 20);
    for (int i = 0; i <= m; ++i)
        if (OutlineHolds(p, o + d * a + u * (e + (depth - 2 * e) * i / m))) return true;
    return false;
}

// Whether the line crosses the piece's loops through a hole of it (a
// cut-out, or one already opened onto its edge by another strip): more
// than two crossings, or two on a cut-out (with holeOnly false, any two),
// each inside an edge: a plain one, or a straight bend line of the outline
// (another strip's, mated or still waiting for it; added to bendLines, to
// be made whole again after the joins).
bool CrossesThroughHoles(const fold_detail::Piece& piece, const Entity2d& line,
                         std::vector<fold_detail::Edge>* bendLines, bool holeOnly = true) {
    fold_detail::CutLine on;
    if (!fold_detail::MakeCutLine(line, &on)) return false;
    const double tol = Tol();
    const std::vector<fold_detail::Crossing> hits = fold_detail::Crossings(piece, on);
    if (hits.size() < 2 || hits.size() % 2 != 0) return false;
    std::vector<fold_detail::Edge> found;
    bool cutout = false;
    for (const fold_detail::Crossing& h : hits) {
        int inside = 0;
        for (const fold_detail::Sub& s : piece.subs) {
            std::vector<const fold_detail::Loop*> loops{&s.outline};
            for (const fold_detail::Loop& c : s.cutouts) loops.push_back(&c);
            for (std::size_t i = 0; i < loops.size(); ++i)
                for (const fold_detail::Edge& e : *loops[i]) {
                    if (e.source != h.element) continue;
                    const Point2d a = e.S(), b = e.E();
                    if (std::hypot(h.point.x() - a.x(), h.point.y() - a.y()) <= tol ||
                        std::hypot(h.point.x() - b.x(), h.point.y() - b.y()) <= tol)
                        return false;
                    if (e.IsBendLine()) {
                        if (i > 0 || !e.IsLine()) return false;
                        found.push_back(e);
                    }
                    cutout = cutout || i > 0;
                    ++inside;
                }
        }
        if (inside != 1) return false;
    }
    if (holeOnly && hits.size() == 2 && !cutout) return false;
    bendLines->insert(bendLines->end(), found.begin(), found.end());
    return true;
}

// The faces of the piece in record *id that the line does not cross, moved
// to a loose record of their own (added to apart): a cut along a line
// rebuilds only the loops it crosses. Where *id is P, P stays as it was and
// a loose copy of its crossed faces takes its place in *id. *piece is the
// piece of *id, and is left as the faces kept there.
bool PeelUncrossedSubs(ModelDb* flat, LooseRecords* loose, std::int32_t P, int typeP, const Entity2d& line,
                       std::int32_t* id, fold_detail::Piece* piece, std::vector<std::int32_t>* apart) {
    fold_detail::CutLine on;
    if (!fold_detail::MakeCutLine(line, &on)) return false;
    fold_detail::Piece crossed = *piece, aside = *piece;
    crossed.subs.clear();
    aside.subs.clear();
    aside.kept.clear();
    for (const fold_detail::Sub& s : piece->subs) {
        fold_detail::Piece one;
        one.subs = {s};
        (fold_detail::Crossings(one, on).empty() ? aside : crossed).subs.push_back(s);
    }
    if (aside.subs.empty()) return true;
    if (crossed.subs.empty()) return false;
    const std::int32_t moved = loose->Make(typeP);
    if (!moved || !fold_detail::WritePiece(flat, moved, &aside, 0)) return false;
    if (*id == P) {
        const std::int32_t work = loose->Make(typeP);
        if (!work) return false;
        CopyFlangeTo(flat, P, work);
        *id = work;
        if (!fold_detail::ReadPiece(flat, work, piece)) return false;
        crossed = *piece;
        crossed.subs.clear();
        for (const fold_detail::Sub& s : piece->subs) {
            fold_detail::Piece one;
            one.subs = {s};
            if (!fold_detail::Crossings(one, on).empty()) crossed.subs.push_back(s);
        }
    }
    if (!fold_detail::WritePiece(flat, *id, &crossed, 0) || !fold_detail::ReadPiece(flat, *id, piece)) return false;
    apart->push_back(moved);
    return true;
}

// P cut across along the strip's sides (low and high tell which) where a
// side may run through a hole of P reaching past the near line or opened
// onto P's edge (CrossesThroughHoles), as CutAcrossSides cuts them: each
// part beside the strip in a loose record of its own, the rest between
// them; P's faces a side does not cross are kept apart (in apart), to be
// joined again after the cuts. A side through a hole opened onto P's edge
// is cut from P's edge beyond the near line to the hole only. False when a
// side cannot be cut so or its parts do not lie one beside the side, the
// other past it.
bool CutSidesThroughHoles(FoldWorkSet* ws, ModelDb* flat, LooseRecords* loose, std::int32_t P, int typeP,
                          const Point2d& E1, const Vector2d& D, const Vector2d& U, double lo, double hi, bool low,
                          bool high, SideCuts* cuts, std::vector<std::int32_t>* apart) {
    const double tol = Tol();
    // Whether every corner of the piece lies at or before (sign 1) or at or
    // past (sign -1) the abscissa a along the strip; with opened, every one
    // beyond the near line only (a side cut short of the line through a
    // hole opened onto P's edge leaves P's material past the side there
    // with the part beside it).
    auto within = [&](std::int32_t id, double a, double sign, bool opened) {
        fold_detail::Piece p;
        if (!fold_detail::ReadPiece(flat, id, &p) || p.Empty()) return false;
        for (const fold_detail::Sub& s : p.subs)
            for (const fold_detail::Edge& e : s.outline)
                for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.5)})
                    if (sign * (Across(q, E1, D) - a) > tol && (!opened || Across(q, E1, U) > tol)) return false;
        return true;
    };
    cuts->rest = P;
    auto cutSide = [&](double a, double sign, std::int32_t* beside, bool* cutOpened) {
        const std::int32_t x = loose->Make(typeP), y = loose->Make(typeP);
        Entity2d side;
        const Point2d q = E1 + D * a;
        side.SetLine(q, q + U);
        fold_detail::Piece piece;
        if (!x || !y || !fold_detail::ReadPiece(flat, cuts->rest, &piece)) return false;
        if (!PeelUncrossedSubs(flat, loose, P, typeP, side, &cuts->rest, &piece, apart)) return false;
        std::vector<fold_detail::Edge> lines;
        if (!CrossesThroughHoles(piece, side, &lines, false)) return false;
        // A side crossing P's outline more than twice runs through a hole
        // opened onto P's edge: cut only from P's edge beyond the near line
        // to the hole, so that P's material past the side short of the line
        // stays with the part beside it, which it meets round the hole.
        fold_detail::CutLine on;
        if (!fold_detail::MakeCutLine(side, &on)) return false;
        fold_detail::Piece outlines = piece;
        for (fold_detail::Sub& s : outlines.subs) s.cutouts.clear();
        const bool opened = fold_detail::Crossings(outlines, on).size() > 2;
        if (opened && (!KeepCrossingsIn(ws, flat, cuts->rest, side, q, U, 0, 1e300) ||
                       ws->IndexList()->Count() != 2))
            return false;
        if (opened) {
            // Only the bend lines the cut crosses are split by it.
            std::vector<std::int32_t> kept;
            for (int i = 1; i <= ws->IndexList()->Count(); ++i) {
                std::int32_t element = 0;
                ws->IndexList()->Read(&element, i);
                kept.push_back(element);
            }
            std::vector<fold_detail::Edge> cut;
            for (const fold_detail::Edge& e : lines)
                if (std::find(kept.begin(), kept.end(), e.source) != kept.end()) cut.push_back(e);
            lines = std::move(cut);
        }
        for (const fold_detail::Edge& e : lines)
            if (std::none_of(cuts->crossed.begin(), cuts->crossed.end(),
                             [&](const fold_detail::Edge& o) { return LiesWithin(e, o); }))
                cuts->crossed.push_back(e);
        if (ws->SplitFlange(&side, cuts->rest, x, y, 2, opened ? 0 : 1, true) != 0) return false;
        *cutOpened = opened;
        loose->Release(cuts->rest);
        if (within(x, a, sign, opened) && !within(y, a, sign, opened)) {
            *beside = x;
            cuts->rest = y;
        } else if (within(y, a, sign, opened) && !within(x, a, sign, opened)) {
            *beside = y;
            cuts->rest = x;
        } else {
            return false;
        }
        return true;
    };
    return (!low || cutSide(lo, 1, &cuts->lowPart, &cuts->lowOpened)) &&
           (!high || cutSide(hi, -1, &cuts->highPart, &cuts->highOpened));
}

// A strip narrower than P's edge where a hole of P crosses one of the
// strip's side lines and reaches past the near line (beside the strip or
// under it), or was opened onto P's edge by another strip built first, on
// the records: P is cut across along the strip's sides through the hole
// (CutSidesThroughHoles), the part between cut along the near line, and
// the band beyond the line, with the hole's part in it as a notch of its
// edges, takes the strip's place up to a line Lt across the strip (the
// band's own far edge where that lies inside the strip, else a line
// between the hole's parts and the strip's far line): the strip is cut
// along Lt and its far part joined to the band's near part. The parts of P
// are joined again along the side cuts, the hole whole again where they
// meet; P's faces the cuts did not cross are faces of it again, and a P
// left in more faces than it had is not built. The strip is reshaped in a
// copy; P and the strip take the results only once every cut and join has
// held and the pieces hold P's material less the band and the strip's
// less the hole's share. False, P and the strip as they were, for any
// other shape. With `moreFaces` P may be left in more faces than it had
// (its material beside the strip meeting the rest only round the strip).
bool ShareHolesAcrossSides(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, std::int32_t B, const Entity2d& L1,
                           const Point2d& E1, const Vector2d& D, const Vector2d& U, double lo, double hi,
                           double width, bool low, bool high, bool moreFaces = false) {
    const double tol = Tol();
    const int typeP = FlangeTypeOf(flat, P);
    if (!typeP || !(low || high)) return false;
    fold_detail::Piece pieceP, pieceB;
    if (!fold_detail::ReadPiece(flat, P, &pieceP) || !fold_detail::ReadPiece(flat, B, &pieceB) ||
        pieceB.subs.size() != 1)
        return false;
    // Only where a side line runs through a hole of P (a cut-out, or P's
    // outline turning back across the side within the band's reach).
    {
        bool through = false;
        for (auto [on, a] : {std::pair<bool, double>{low, lo}, {high, hi}}) {
            if (!on) continue;
            Entity2d side;
            const Point2d q = E1 + D * a;
            side.SetLine(q, q + U);
            std::vector<fold_detail::Edge> scratch;
            through = through || CrossesThroughHoles(pieceP, side, &scratch);
        }
        if (!through) return false;
    }
    LooseRecords loose(flat);
    const std::int32_t copy = loose.Make(kBendType);
    if (!copy) return false;
    CopyFlangeTo(flat, B, copy);
    SideCuts cuts;
    std::vector<std::int32_t> parts;
    if (!CutSidesThroughHoles(ws, flat, &loose, P, typeP, E1, D, U, lo, hi, low, high, &cuts, &parts))
        return false;
    fold_detail::CutLine near;
    if (!fold_detail::MakeCutLine(L1, &near)) return false;
    // The parts between the sides the near line does not reach (P's
    // material short of the line, cut off by the hole) kept apart from the
    // cut and joined again after it; one wholly beyond the line is not this
    // shape.
    fold_detail::Piece middle;
    if (!fold_detail::ReadPiece(flat, cuts.rest, &middle) || CutOutAcross(middle, L1)) return false;
    {
        fold_detail::Piece crossed = middle, apart = middle;
        crossed.subs.clear();
        apart.subs.clear();
        apart.kept.clear();
        for (const fold_detail::Sub& s : middle.subs) {
            fold_detail::Piece one = middle;
            one.subs = {s};
            if (!fold_detail::Crossings(one, near).empty()) {
                crossed.subs.push_back(s);
                continue;
            }
            for (const fold_detail::Edge& e : s.outline)
                if (near.Side(e.geom.PointAt(0.5)) * near.Side(E1 + U * width) > 0 &&
                    std::fabs(near.Side(e.geom.PointAt(0.5))) > tol)
                    return false;
            apart.subs.push_back(s);
        }
        if (crossed.subs.empty()) return false;
        if (!apart.subs.empty()) {
            const std::int32_t id = loose.Make(typeP);
            if (!id || !fold_detail::WritePiece(flat, id, &apart, 0) ||
                !fold_detail::WritePiece(flat, cuts.rest, &crossed, 0))
                return false;
            parts.push_back(id);
        }
    }
    // A side cut only up to a hole opened onto P's edge (by another strip
    // on the same line) leaves the rest reaching past the strip's span, the
    // near line running on over P's edge beside it: only the crossings of
    // the material meeting the span are cut, or P's run-on there would go
    // with the band.
    const bool onlySpan =
        (cuts.lowOpened || cuts.highOpened) && KeepCrossingsIn(ws, flat, cuts.rest, L1, E1, D, lo, hi);
    const std::int32_t nearPart = loose.Make(typeP), band = loose.Make(kBendType);
    if (!nearPart || !band || ws->SplitFlange(&L1, cuts.rest, nearPart, band, 2, onlySpan ? 0 : 1) != 0) return false;
    loose.Release(cuts.rest);
    fold_detail::Piece pieceBand;
    if (!fold_detail::ReadPiece(flat, band, &pieceBand) || pieceBand.subs.empty()) return false;
    bool cornerApart = false;
    auto onSide = [&](const Point2d& q) {
        const double a = Across(q, E1, D);
        return std::fabs(a - lo) < tol || std::fabs(a - hi) < tol;
    };
    if (pieceBand.subs.size() > 1) {
        // A side crossing the hole wholly beyond the near line, the hole
        // crossing the line too: the band's corner between the line, the
        // side and the hole is cut off from the rest of the band. It meets
        // P along the line and P's material beside the strip along the side
        // and nothing of the strip, so it stays flat with P: a part of P,
        // joined back with the others. Any other piece apart is not this
        // shape.
        auto deepest = [&](const fold_detail::Sub& s) {
            double d = -1e300;
            for (const fold_detail::Edge& e : s.outline) {
                double r0 = 1e300, r1 = -1e300;
                ReachAcross(e, E1, U, &r0, &r1);
                d = std::max(d, r1);
            }
            return d;
        };
        std::size_t main = 0;
        for (std::size_t i = 1; i < pieceBand.subs.size(); ++i)
            if (deepest(pieceBand.subs[i]) > deepest(pieceBand.subs[main])) main = i;
        fold_detail::Piece corners = pieceBand;
        corners.subs.clear();
        corners.kept.clear();
        for (std::size_t i = 0; i < pieceBand.subs.size(); ++i) {
            if (i == main) continue;
            fold_detail::Sub s = pieceBand.subs[i];
            bool onNear = false, onEnd = false;
            for (const fold_detail::Edge& e : s.outline) {
                if (!e.IsLine()) continue;
                onNear = onNear || (std::fabs(Across(e.S(), E1, U)) < tol && std::fabs(Across(e.E(), E1, U)) < tol);
                onEnd = onEnd || (onSide(e.S()) && onSide(e.E()) &&
                                  std::fabs(Across(e.S(), E1, D) - Across(e.E(), E1, D)) < tol);
            }
            if (!onNear || !onEnd || !s.cutouts.empty() || deepest(s) > deepest(pieceBand.subs[main]) - tol)
                return false;
            s.type = pieceP.subs[0].type;
            s.hasWidth = false;
            s.width.clear();
            corners.subs.push_back(std::move(s));
        }
        fold_detail::Piece rest = pieceBand;
        rest.subs = {pieceBand.subs[main]};
        const std::int32_t corner = loose.Make(typeP);
        if (!corner || !fold_detail::WritePiece(flat, corner, &corners, typeP) ||
            !fold_detail::WritePiece(flat, band, &rest, 0) || !fold_detail::ReadPiece(flat, band, &pieceBand))
            return false;
        parts.push_back(corner);
        cornerApart = true;
    }
    if (pieceBand.subs.size() != 1 || !pieceBand.subs[0].cutouts.empty()) return false;
    // How deep the band runs, how deep the hole's parts in it reach (its
    // edges other than its near edge, its straight sides and its far edge),
    // and whether its far edge runs straight across the strip's span.
    double depth = 0;
    for (const fold_detail::Edge& e : pieceBand.subs[0].outline)
        for (const Point2d& x : {e.S(), e.E(), e.geom.PointAt(0.5)}) {
            const double a = Across(x, E1, D);
            if (a < lo - tol || a > hi + tol) return false;
            depth = std::max(depth, Across(x, E1, U));
        }
    double reach = 0;
    bool farEdge = false;
    for (const fold_detail::Edge& e : pieceBand.subs[0].outline) {
        const double u0 = Across(e.S(), E1, U), u1 = Across(e.E(), E1, U);
        const bool straightSide = e.IsLine() && onSide(e.S()) && onSide(e.E()) &&
                                  std::fabs(Across(e.S(), E1, D) - Across(e.E(), E1, D)) < tol;
        const bool onNear = e.IsLine() && std::fabs(u0) < tol && std::fabs(u1) < tol;
        const bool across = e.IsLine() && std::fabs(u0 - depth) < tol && std::fabs(u1 - depth) < tol;
        farEdge = farEdge || (across && std::fabs(Across(e.S(), E1, D) - Across(e.E(), E1, D)) > hi - lo - 2 * tol);
        if (straightSide || onNear || across) continue;
        double r0 = 1e300, r1 = -1e300;
        ReachAcross(e, E1, U, &r0, &r1);
        reach = std::max(reach, r1);
    }
    const bool shallow = farEdge && depth > tol && depth < width - tol;
    const double t = shallow ? depth : (reach + std::min(depth, width)) / 2;
    if (t < reach + tol || t > width - tol || (!shallow && t > depth - tol)) return false;
    // The strip meets its sides along straight edges from the near line to
    // Lt: what the band leaves of them is the hole's.
    for (const fold_detail::Edge& e : pieceB.subs[0].outline)
        for (const Point2d& x : {e.S(), e.E()}) {
            const double u = Across(x, E1, U);
            if (onSide(x) && u > tol && u < t - tol) return false;
        }
    Entity2d Lt;
    const Point2d at = E1 + U * t;
    Lt.SetLine(at, at + D);
    std::int32_t shaped = band;
    if (!shallow) {
        const std::int32_t bandNear = loose.Make(kBendType);
        if (!bandNear || ws->SplitFlange(&Lt, band, bandNear, 0, 2, 1) != 0) return false;
        shaped = bandNear;
    }
    const std::int32_t beyond = loose.Make(kBendType);
    if (!beyond || ws->SplitFlange(&Lt, copy, 0, beyond, 2, 1) != 0) return false;
    fold_detail::Piece farPart, nearBand;
    if (!fold_detail::ReadPiece(flat, beyond, &farPart) || !fold_detail::ReadPiece(flat, shaped, &nearBand))
        return false;
    const double expected = fold_detail::PieceArea(farPart) + fold_detail::PieceArea(nearBand);
    if (ws->JoinFlanges(beyond, shaped, beyond, 1, 0, 0) != 0) return false;
    fold_detail::Piece strip;
    if (!fold_detail::ReadPiece(flat, beyond, &strip) || strip.subs.size() != 1 ||
        std::fabs(fold_detail::PieceArea(strip) - expected) > tol * (hi - lo + width))
        return false;
    {
        // The band came to the strip with the side cuts as its sides: plain
        // edges of the strip, each one element with the strip's side beyond.
        for (fold_detail::Sub& sub : strip.subs)
            for (fold_detail::Edge& e : sub.outline)
                if (e.IsLine() && e.IsBendLine() && onSide(e.S()) && onSide(e.E()) &&
                    std::fabs(Across(e.S(), E1, D) - Across(e.E(), E1, D)) < tol) {
                    e.source = e.partner = e.written = 0;
                    e.partnerMode = 0;
                    e.pointMode = 1;
                    e.group = 0;
                }
        JoinRunsAt(&strip, E1, D, lo, hi, nullptr);
        if (!fold_detail::WritePiece(flat, beyond, &strip, 0)) return false;
    }
    // P's parts joined again: the near part with those beside it, then any
    // part kept apart; parts meeting nothing stay faces of their own.
    std::int32_t joined = nearPart;
    if (cuts.lowPart) parts.insert(parts.begin(), cuts.lowPart);
    if (cuts.highPart) parts.insert(parts.begin() + (cuts.lowPart ? 1 : 0), cuts.highPart);
    // Parts beside the strip cut off from P by a side cut only up to an
    // opened hole that share nothing with the rest: P's material beside the
    // strip meeting the rest nowhere but round the strip, laid flat against
    // the strip's sides.
    std::size_t besideAlone = 0;
    for (std::int32_t id : parts) {
        const std::int32_t into = loose.Make(typeP);
        if (!into) return false;
        const int code = ws->JoinFlanges(joined, id, into, 1, 0, 0);
        if (code == 8) {
            // Nothing shared (the hole and the notch between them): a face
            // of P of its own.
            if ((id == cuts.lowPart && cuts.lowOpened) || (id == cuts.highPart && cuts.highOpened)) ++besideAlone;
            fold_detail::Piece a, b;
            if (!fold_detail::ReadPiece(flat, joined, &a) || !fold_detail::ReadPiece(flat, id, &b) || a.subs.empty())
                return false;
            // A part the side cut left on the strip's side of the line
            // came as a bend piece: a face of P's own now.
            for (fold_detail::Sub& sub : b.subs) {
                sub.type = a.subs[0].type;
                sub.hasWidth = false;
                sub.width.clear();
            }
            a.subs.insert(a.subs.end(), b.subs.begin(), b.subs.end());
            if (!fold_detail::WritePiece(flat, into, &a, typeP)) return false;
        } else if (code != 0) {
            return false;
        }
        loose.Release(joined);
        loose.Release(id);
        joined = into;
    }
    fold_detail::Piece result;
    if (!fold_detail::ReadPiece(flat, joined, &result)) return false;
    // Side cuts left facing the strip's notch or the hole: plain edges.
    for (fold_detail::Sub& sub : result.subs)
        for (fold_detail::Edge& e : sub.outline)
            if (e.IsLine() && e.IsBendLine() && onSide(e.S()) && onSide(e.E()) &&
                std::fabs(Across(e.S(), E1, D) - Across(e.E(), E1, D)) < tol) {
                e.source = e.partner = e.written = 0;
                e.partnerMode = 0;
                e.pointMode = 1;
            }
    // The corner joined back meets P along the near line and the part
    // beside the strip along the side: the side cut between them is left
    // running out and back over itself.
    if (cornerApart) DropDoublingBack(&result);
    JoinRunsAt(&result, E1, D, lo, hi, nullptr);
    if (!fold_detail::WritePiece(flat, joined, &result, 0) || !fold_detail::ReadPiece(flat, joined, &result))
        return false;
    const double bandArea = fold_detail::PieceArea(pieceBand);
    const double holeShare = fold_detail::PieceArea(pieceB) - fold_detail::PieceArea(strip);
    // A parent the notch and the hole would leave in more faces than it had
    // (P's material beside the strip meeting the rest nowhere but round the
    // strip) is built only where asked, or where those faces are the parts
    // beside the strip an opened hole left so; fewer faces never.
    if (result.subs.size() < pieceP.subs.size() ||
        (!moreFaces && result.subs.size() > pieceP.subs.size() + besideAlone) ||
        !fold_detail::LoopsClose({&result}) ||
        std::fabs(fold_detail::PieceArea(result) - (fold_detail::PieceArea(pieceP) - bandArea)) >
            tol * (hi - lo + width) ||
        holeShare < -tol * (hi - lo + width))
        return false;
    if (!cuts.crossed.empty() && !RejoinCrossedBendLines(flat, joined, cuts.crossed)) return false;
    fold_detail::GiveFigures(flat, joined, P, true);
    fold_detail::GiveFigures(flat, beyond, B, true);
    MateCrossedBendLines(flat, P, cuts.crossed);
    return true;
}

// The holes of P lying wholly short of the near line through E1 (the strip
// beyond it along U) that both side lines of the strip, through E1 + D lo
// and E1 + D hi, run across, taken out of the piece and handed back in
// set. Cut along both sides, such a hole is opened by the first cut and
// crossed again by the second, which leaves P's material between the sides
// in two: set aside while the notch is cut, it lies wholly inside what the
// notch leaves of P. The number of holes taken.
std::size_t SetAsideHolesAcrossBothSides(fold_detail::Piece* piece, const Point2d& E1, const Vector2d& D,
                                         const Vector2d& U, double lo, double hi,
                                         std::vector<fold_detail::Loop>* set) {
    const double tol = Tol();
    Entity2d low, high;
    low.SetLine(E1 + D * lo, E1 + D * lo + U);
    high.SetLine(E1 + D * hi, E1 + D * hi + U);
    std::size_t n = 0;
    for (fold_detail::Sub& sub : piece->subs) {
        std::vector<fold_detail::Loop> kept;
        for (fold_detail::Loop& h : sub.cutouts) {
            fold_detail::Piece one;
            one.subs.emplace_back();
            one.subs.back().cutouts.push_back(h);
            bool shortOfLine = !h.empty();
            for (const fold_detail::Edge& e : h)
                for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)})
                    shortOfLine = shortOfLine && Across(q, E1, U) < -tol;
            if (shortOfLine && CutOutAcross(one, low) && CutOutAcross(one, high)) {
                set->push_back(std::move(h));
                ++n;
                continue;
            }
            kept.push_back(std::move(h));
        }
        sub.cutouts = std::move(kept);
    }
    return n;
}

// The holes set aside (SetAsideHolesAcrossBothSides) put back into the
// record, each into the face whose outline holds it. False, nothing
// written, when one lies in no face or crosses the outline.
bool PutHolesBack(ModelDb* flat, std::int32_t id, const std::vector<fold_detail::Loop>& set) {
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, id, &piece)) return false;
    for (const fold_detail::Loop& h : set) {
        fold_detail::Sub* home = nullptr;
        for (fold_detail::Sub& sub : piece.subs) {
            bool inside = !sub.outline.empty();
            for (const fold_detail::Edge& e : h)
                for (const Point2d& q : {e.S(), e.geom.PointAt(0.5)})
                    inside = inside && fold_detail::PointInLoop(sub.outline, q);
            if (inside) {
                home = &sub;
                break;
            }
        }
        if (!home) return false;
        fold_detail::Loop again = h;
        for (fold_detail::Edge& e : again) {
            e.source = e.partner = e.written = 0;
            e.partnerMode = 0;
            e.tag = 0;
        }
        home->cutouts.push_back(std::move(again));
    }
    return fold_detail::WritePiece(flat, id, &piece, 0);
}

// The partners named by the bend lines of the flange (piece, read from
// record P) and of the flanges its bend lines face, as they are now. A
// cut-and-join that mates those lines with its work records, or whose cut
// leaves them naming the cut's parts, and then fails puts them back
// (Restore), so that no line is left naming a record the failure dropped.
class FacingPartners {
public:
    FacingPartners(ModelDb* flat, std::int32_t P, const fold_detail::Piece& piece) : flat_(flat) {
        std::vector<std::int32_t> owners{P};
        for (const fold_detail::Sub& sub : piece.subs) {
            std::vector<const fold_detail::Loop*> loops{&sub.outline};
            for (const fold_detail::Loop& c : sub.cutouts) loops.push_back(&c);
            for (const fold_detail::Loop* loop : loops)
                for (const fold_detail::Edge& e : *loop) {
                    if (!e.IsBendLine() || e.partner <= 0) continue;
                    const std::int32_t owner = flat->OwningFlange(1, e.partner, nullptr);
                    if (owner > 0 && std::find(owners.begin(), owners.end(), owner) == owners.end())
                        owners.push_back(owner);
                }
        }
        for (std::int32_t owner : owners) {
            fold_detail::Piece facing;
            if (!fold_detail::ReadPiece(flat, owner, &facing)) continue;
            for (const fold_detail::Sub& sub : facing.subs)
                for (const fold_detail::Edge& e : sub.outline) {
                    if (!e.IsLine() || !e.IsBendLine() || e.source <= 0) continue;
                    ElementHandle h(flat, e.source);
                    if (h.Id() <= 0) continue;
                    Saved saved{owner, e.source, 0, 0};
                    saved.partner = h.Buffer().Partner(&saved.mode);
                    saved_.push_back(saved);
                }
        }
    }
    // Each line that names another partner than it did names its own again.
    void Restore() const {
        for (const Saved& s : saved_) {
            // An element the failed step dropped (and a later one took the
            // id of) is not touched.
            if (flat_->OwningFlange(1, s.element, nullptr) != s.owner) continue;
            ElementHandle h(flat_, s.element);
            if (h.Id() <= 0) continue;
            int mode = 0;
            const std::int32_t now = h.Buffer().Partner(&mode);
            if (now != s.partner || mode != s.mode) h.Buffer().SetPartner(s.mode, s.partner);
        }
    }

private:
    struct Saved {
        std::int32_t owner, element;
        int mode;
        std::int32_t partner;
    };
    ModelDb* flat_;
    std::vector<Saved> saved_;
};

// The partners of FacingPartners put back when it goes out of scope, unless
// the step it guards kept its work (Keep). Declared before the step's
// LooseRecords, it restores them once the step's work records are dropped,
// whose drop may clear the links of the lines they were mated with.
class PartnersKeptOnFailure {
public:
    PartnersKeptOnFailure(ModelDb* flat, std::int32_t P, const fold_detail::Piece& piece) : saved_(flat, P, piece) {}
    PartnersKeptOnFailure(const PartnersKeptOnFailure&) = delete;
    PartnersKeptOnFailure& operator=(const PartnersKeptOnFailure&) = delete;
    ~PartnersKeptOnFailure() {
        if (!kept_) saved_.Restore();
    }
    void Keep() { kept_ = true; }

private:
    FacingPartners saved_;
    bool kept_ = false;
};

// How many holes of the piece the line through o along d crosses between
// the abscissae lo and hi along it.
std::size_t HolesAcrossLineWithin(const fold_detail::Piece& p, const Point2d& o, const Vector2d& d, double lo,
                                  double hi) {
    const double tol = Tol();
    std::size_t n = 0;
    for (const fold_detail::Sub& sub : p.subs)
        for (const fold_detail::Loop& h : sub.cutouts) {
            fold_detail::Piece one;
            one.subs.emplace_back();
            one.subs.back().cutouts.push_back(h);
            bool across = false;
            for (const fold_detail::Crossing& x : fold_detail::Crossings(one, fold_detail::CutLine{o, d}))
                across = across || (x.t > lo + tol && x.t < hi - tol);
            n += across ? 1 : 0;
        }
    return n;
}

// The notch CutNotch cuts for a band (cutOff, of area cutOffArea), cut in
// the part of P between the near line through E1 (the strip beyond it
// along U) and a line across P along the strip a little short of it: a
// side of the strip that meets P's outline or holes again further in
// (another tab's notch or relief slot, a hole) then meets that part's
// material once only. The line is taken clear of P's holes, crossing
// P's outline at two plain edges, between the near line and the nearest
// such meeting; the two parts are joined again along it once the notch is
// cut. False, P as it was, where no such line is found, or a cut or a
// join fails, or the joined piece does not hold P's material less the
// band in as many faces and holes as P.
bool CutNotchShortOfClearLine(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, const fold_detail::Piece& region,
                              const Entity2d& L1, const Point2d& E1, const Vector2d& D, const Vector2d& U, double lo,
                              double hi, double depth, bool low, bool high, fold_detail::Piece* cutOff,
                              double cutOffArea, bool inPieces) {
    const double tol = Tol();
    const int typeP = FlangeTypeOf(flat, P);
    fold_detail::Piece before;
    if (!typeP || !fold_detail::ReadPiece(flat, P, &before)) return false;
    // The nearest meeting of a side with P short of the near line other
    // than the last one (where the side leaves P); where the side leaves P
    // through no plain straight edge (the rounded end of another tab's
    // notch or slot, which a cut and the join after it would leave in two
    // arcs), that crossing too.
    double nearest = -1e300;
    // Past the deepest of those first meetings and short of the nearest
    // meeting after them: where the first ones are the ends of relief
    // slots the sides run along, a line across P between the lines runs
    // through the slots.
    double deepest = 1e300, next = -1e300;
    for (auto [cut, a] : {std::pair<bool, double>{low, lo}, {high, hi}}) {
        if (!cut) continue;
        std::vector<std::pair<double, bool>> us;
        for (const fold_detail::Crossing& c : fold_detail::Crossings(before, fold_detail::CutLine{E1 + D * a, U}))
            if (Across(c.point, E1, U) < -tol)
                us.emplace_back(Across(c.point, E1, U), CrossingInsidePlainEdge(before, c, true, nullptr));
        std::sort(us.begin(), us.end());
        if (us.size() > 1 || (us.size() == 1 && !us.back().second)) nearest = std::max(nearest, us.back().first);
        if (us.size() > 1) {
            deepest = std::min(deepest, us.back().first);
            next = std::max(next, us[us.size() - 2].first);
        }
    }
    if (nearest <= -1e299 || nearest > -4 * NotchDepth()) return false;
    std::vector<double> depths;
    for (double f : {0.5, 0.3, 0.7, 0.2, 0.8}) depths.push_back(nearest * f);
    if (next < deepest - 4 * NotchDepth())
        for (double f : {0.5, 0.3, 0.7}) depths.push_back(deepest + (next - deepest) * f);
    for (const double u : depths) {
        if (u > -2 * NotchDepth()) continue;
        const Point2d q = E1 + U * u;
        Entity2d across;
        across.SetLine(q, q + D);
        // The line may cross another strip's mated bend line of P (a flange
        // along P's edge beside the strip): the join leaves it in two, made
        // one again and mated with that strip's line once P is whole.
        std::vector<fold_detail::Edge> crossed;
        if (fold_detail::Crossings(before, fold_detail::CutLine{q, D}).size() != 2 ||
            !CrossesPlainEdgesOnly(before, across, &crossed))
            continue;
        // The notch's cut mates the other strips' lines it crosses with the
        // near part's: put back where a later step fails.
        PartnersKeptOnFailure partners(flat, P, before);
        LooseRecords loose(flat);
        const std::int32_t x = loose.Make(typeP), y = loose.Make(typeP);
        if (!x || !y || ws->SplitFlange(&across, P, x, y, 2, 1) != 0) return false;
        fold_detail::Piece px;
        if (!fold_detail::ReadPiece(flat, x, &px)) return false;
        bool xNear = false;
        for (const fold_detail::Sub& sub : px.subs)
            for (const fold_detail::Edge& e : sub.outline) xNear = xNear || Across(e.S(), E1, U) > u + tol;
        const std::int32_t nearId = xNear ? x : y, farId = xNear ? y : x;
        if (!CutNotch(ws, flat, nearId, region, fold_detail::Piece{}, L1, E1, D, U, lo, hi, depth, low, high,
                      NotchCut{}.HandingBack(cutOff, cutOffArea).InPieces(inPieces)))
            return false;
        const std::int32_t into = loose.Make(typeP);
        if (!into || ws->JoinFlanges(nearId, farId, into, 1, 0, 0) != 0) return false;
        if (!crossed.empty() && !RejoinCrossedBendLines(flat, into, crossed)) return false;
        {
            Entity2d scratch;
            ModelCursor local(1);
            SplitLineVisitor merge(flat, nullptr, nullptr, nullptr, 0, 0, &scratch, &local,
                                   SplitLineVisitor::Mode::MergeRuns);
            merge.WalkFlanges(into, into);
        }
        fold_detail::Piece result;
        auto holes = [](const fold_detail::Piece& p) {
            std::size_t n = 0;
            for (const fold_detail::Sub& sub : p.subs) n += sub.cutouts.size();
            return n;
        };
        // In pieces, a hole of P across the near line under the strip is
        // opened onto P's new edge by the notch: a hole no more.
        const std::size_t opened = inPieces ? HolesAcrossLineWithin(before, E1, D, lo, hi) : 0;
        if (!fold_detail::ReadPiece(flat, into, &result) || result.subs.size() != before.subs.size() ||
            holes(result) + opened != holes(before) ||
            std::fabs(fold_detail::PieceArea(result) - (fold_detail::PieceArea(before) - fold_detail::PieceArea(*cutOff))) >
                tol * (hi - lo + depth))
            return false;
        fold_detail::GiveFigures(flat, into, P, true);
        MateCrossedBendLines(flat, P, crossed);
        partners.Keep();
        return true;
    }
    return false;
}

// The band between a near line moved into P through E1 and P's edge on the
// old line through O, over lo..hi along the strip, cut out of P on the
// records as the strip's notch is (P running on beside the strip where low
// and high say), and handed back as a bend piece for the strip to take:
// its edge on the new line the strip's near edge, the one on the old line
// the edge it joins the strip along, its sides plain. False, P as it was,
// where the cuts cannot leave P's other edges as they were, or what they
// cut off is not the whole band of plain material. With inPieces, P's edge
// on the old line may be broken by the part of a hole opened onto it, and
// a hole of P may cross the new line: the band is then P's material in it,
// a piece for each run, each with the hole's edges it runs along; the side
// cuts may run across holes of P beside the strip.
bool TakeBandOnRecords(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, const Point2d& E1, const Point2d& O,
                       const Vector2d& D, const Vector2d& U, double lo, double hi, bool low, bool high, int layer,
                       int mode, fold_detail::Piece* band, bool inPieces = false) {
    const double tol = Tol(), depth = -Across(E1, O, U);
    if (depth <= tol || hi - lo <= tol) return false;
    const fold_detail::Piece region = BandPiece(E1, O, D, U, lo, hi, -1);
    fold_detail::Piece before;
    if (!fold_detail::ReadPiece(flat, P, &before)) return false;
    Entity2d L1;
    L1.SetLine(E1, E1 + D);
    fold_detail::Piece cutOff;
    const FacingPartners partners(flat, P, before);
    if (!CutNotch(ws, flat, P, region, fold_detail::Piece{}, L1, E1, D, U, lo, hi, depth, low, high,
                  NotchCut{}.HandingBack(&cutOff, (hi - lo) * depth).InPieces(inPieces))) {
        // The failed cut's first side may have left P's bend lines and the
        // lines facing them naming its parts: mated as they were.
        partners.Restore();
        // A hole of P short of the new line spanning the strip from side to
        // side: the notch cut with the hole set aside, the hole put back
        // into what the notch leaves of P, and P's record as it was where
        // the notch fails.
        fold_detail::Piece without = before;
        std::vector<fold_detail::Loop> aside;
        bool cut = false;
        if (low && high && SetAsideHolesAcrossBothSides(&without, E1, D, U, lo, hi, &aside) > 0) {
            if (!fold_detail::WritePiece(flat, P, &without, 0)) return false;
            cut = CutNotch(ws, flat, P, region, fold_detail::Piece{}, L1, E1, D, U, lo, hi, depth, low, high,
                           NotchCut{}.HandingBack(&cutOff, (hi - lo) * depth).InPieces(inPieces));
            if (!PutHolesBack(flat, P, aside)) return false;
        }
        // A side meeting P again further in (another tab's notch or relief
        // slot, a hole it alone crosses there): the notch cut in the part of
        // P short of a clear line across it.
        if (!cut && !CutNotchShortOfClearLine(ws, flat, P, region, L1, E1, D, U, lo, hi, depth, low, high, &cutOff,
                                              (hi - lo) * depth, inPieces))
            return false;
    }
    {
        // The side cuts ran along P's edges beside the strip: the slits they
        // leave there taken out. The folded part is built from the loops in
        // their order: each starts past the notch, as one notched in a
        // single step does.
        fold_detail::Piece cut;
        if (fold_detail::ReadPiece(flat, P, &cut)) {
            for (std::size_t i = 0; i < cut.subs.size(); ++i) {
                fold_detail::Loop& loop = cut.subs[i].outline;
                DropSlits(&loop);
                fold_detail::MergeNeighbours(&loop);
                // P's new edge on the near line one element, for the strip's
                // to mate with.
                auto onNew = [&](const fold_detail::Edge& e) {
                    return e.IsLine() && e.IsBendLine() && std::fabs(Across(e.S(), E1, U)) < tol &&
                           std::fabs(Across(e.E(), E1, U)) < tol;
                };
                for (fold_detail::Edge& e : loop)
                    if (onNew(e)) {
                        e.pointMode = mode;
                        // In pieces, each is mated with the strip's piece
                        // it faces once the band has joined the strip: the
                        // cut's partners lay in what the cut dropped.
                        if (inPieces) {
                            e.source = e.partner = 0;
                            e.partnerMode = e.tag = 0;
                        }
                    }
                for (std::size_t k = 0; loop.size() > 1 && k < loop.size();) {
                    const std::size_t n = (k + 1) % loop.size();
                    fold_detail::Edge &a = loop[k], &b = loop[n];
                    const Vector2d da = a.E() - a.S(), db = b.E() - b.S();
                    if (onNew(a) && onNew(b) && a.pointMode == b.pointMode && da.x() * db.x() + da.y() * db.y() > 0 &&
                        std::hypot(a.E().x() - b.S().x(), a.E().y() - b.S().y()) < tol) {
                        a.geom.SetLine(a.S(), b.E());
                        a.source = a.partner = 0;
                        a.partnerMode = a.tag = 0;
                        loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(n));
                        if (n < k) --k;
                        continue;
                    }
                    ++k;
                }
                // The loop ends with the notch: the side down to the new
                // line, the edge on it and the side up from it.
                for (std::size_t k = 0; k < loop.size(); ++k) {
                    if (!onNew(loop[k])) continue;
                    std::size_t start = (k + 1) % loop.size();
                    const fold_detail::Edge& next = loop[start];
                    const Vector2d run = next.E() - next.S();
                    const double len = std::hypot(run.x(), run.y());
                    if (next.IsLine() && len > tol && run.x() * U.x() + run.y() * U.y() > (1 - 1e-9) * len &&
                        std::hypot(next.S().x() - loop[k].E().x(), next.S().y() - loop[k].E().y()) < tol)
                        start = (start + 1) % loop.size();
                    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(start), loop.end());
                    break;
                }
            }
            // The figures P had on the band stayed on P's records with the
            // cut (CutNotchAcross). A thickness point at a corner P keeps on
            // a side of the band (a relief slot's bottom beside the strip)
            // went with the band, and the join along that side dropped P's
            // own copy: back on P. The band's other points lie on the
            // strip's bend lines or inside its zone, no corner of P.
            for (const fold_detail::Sub& part : cutOff.subs)
                for (const fold_detail::Edge& w : part.width) {
                    const Point2d q = w.S();
                    if (w.geom.Type() != Entity2d::POINT || std::fabs(Across(q, E1, U)) < tol) continue;
                    auto at = [&](const fold_detail::Edge& e) {
                        return std::hypot(e.S().x() - q.x(), e.S().y() - q.y()) < tol;
                    };
                    for (fold_detail::Sub& sub : cut.subs) {
                        if (std::none_of(sub.outline.begin(), sub.outline.end(), at)) continue;
                        if (std::none_of(sub.width.begin(), sub.width.end(), at)) {
                            fold_detail::Edge point = w;
                            point.pointMode = 1;
                            point.source = point.partner = point.written = 0;
                            point.partnerMode = point.tag = 0;
                            sub.hasWidth = true;
                            sub.width.push_back(point);
                        }
                        break;
                    }
                }
            fold_detail::WritePiece(flat, P, &cut, kFlangeType);
        }
        // Another strip's bend line of P that a side cut crossed is one
        // element again: mated with the line that named it before the cuts.
        if (fold_detail::ReadPiece(flat, P, &cut)) {
            auto namedBefore = [&](const fold_detail::Edge& e) -> std::int32_t {
                for (const fold_detail::Sub& old : before.subs)
                    for (const fold_detail::Edge& o : old.outline)
                        if (o.IsBendLine() && o.partner > 0 && SameLine(e, o) &&
                            flat->OwningFlange(1, o.partner, nullptr) > 0)
                            return o.partner;
                return 0;
            };
            for (const fold_detail::Sub& sub : cut.subs)
                for (const fold_detail::Edge& e : sub.outline) {
                    if (!e.IsBendLine() || !e.IsLine() || e.source <= 0 || e.partner > 0) continue;
                    const std::int32_t other = namedBefore(e);
                    ElementHandle h(flat, e.source);
                    if (other && h.Id() > 0) h.Buffer().SetPartner(e.pointMode, other);
                }
            // The other strips' lines name P's new elements back.
            RemateBendLines(flat, P);
        }
    }
    // The band takes P's material only: the figures P had on it and the
    // thickness points at corners P keeps beside it are P's (above), as the
    // strip's own stay with the strip.
    cutOff.type = kBendType;
    cutOff.kept.clear();
    // The band joins the strip along what P's bend lines on the old line
    // covered; a plain edge of P lying within the tolerance of that line (a
    // slot's side, the strip's edge ending at its round ends) stays plain:
    // the strip has no edge there to join it to, and it would be left a
    // bend line naming no partner.
    auto alongBendLineOfP = [&](const fold_detail::Edge& e) {
        const Point2d m = e.geom.PointAt(0.5);
        for (const fold_detail::Sub& sub : before.subs)
            for (const fold_detail::Edge& o : sub.outline)
                if (o.IsBendLine() && o.IsLine() && o.geom.Distance(m) < tol) return true;
        return false;
    };
    for (fold_detail::Sub& sub : cutOff.subs) {
        sub.type = 12;
        sub.mark = 0;
        sub.hasWidth = false;
        sub.width.clear();
        sub.kept.clear();
        for (fold_detail::Edge& e : sub.outline) {
            // An arc ending on a line (a hole's part opened onto P's edge)
            // is no edge on it.
            const double s0 = Across(e.S(), O, U), s1 = Across(e.E(), O, U);
            const double sm = Across(e.geom.PointAt(0.5), O, U);
            auto on = [&](double u) { return std::fabs(s0 - u) < tol && std::fabs(s1 - u) < tol && std::fabs(sm - u) < tol; };
            const bool onNew = on(-depth), onOld = on(0);
            e.pointMode = onNew ? 2 : onOld && alongBendLineOfP(e) ? 3 : 1;
            e.source = e.partner = e.written = 0;
            e.partnerMode = e.tag = 0;
            if (layer >= 0) e.geom.SetLayer(layer);
        }
    }
    *band = cutOff;
    return true;
}

// The loop's straight edges on the line through E (u across it) that run
// on from one another in the same direction made one bend line of the
// given point mode, named by no record yet (its partner is mated anew).
void MergeRunOnLine(fold_detail::Loop* loop, const Point2d& E, const Vector2d& u, int mode) {
    const double tol = Tol();
    auto on = [&](const fold_detail::Edge& e) {
        return e.IsLine() && std::fabs(Across(e.S(), E, u)) < tol && std::fabs(Across(e.E(), E, u)) < tol;
    };
    auto fresh = [&](fold_detail::Edge* e) {
        e->pointMode = mode;
        e->source = e->partner = e->written = 0;
        e->partnerMode = e->tag = 0;
    };
    for (std::size_t k = 0; loop->size() > 1 && k < loop->size();) {
        const std::size_t n = (k + 1) % loop->size();
        fold_detail::Edge &a = (*loop)[k], &b = (*loop)[n];
        const Vector2d da = a.E() - a.S(), db = b.E() - b.S();
        if (on(a) && on(b) && da.x() * db.x() + da.y() * db.y() > 0 &&
            std::hypot(a.E().x() - b.S().x(), a.E().y() - b.S().y()) < tol) {
            a.geom.SetLine(a.S(), b.E());
            fresh(&a);
            loop->erase(loop->begin() + static_cast<std::ptrdiff_t>(n));
            if (n < k) --k;
            continue;
        }
        ++k;
    }
    for (fold_detail::Edge& e : *loop)
        if (on(e) && !e.IsBendLine()) fresh(&e);
}

// The band of the old strip S between a flange's edge and its new line
// through E beyond that edge (d along the strip, u away from the flange;
// the flange moved by move, S not), joined to the flange F on the records:
// S cut along the line where it lies before the move, the piece on the
// flange's side moved with it, the parts of the other flange's holes
// opened onto the cut filled (their holes have moved off the band), and
// the piece joined along the flange's old edge, which makes its holes
// across that edge whole again, their parts past the new line its
// notches. True where F's records then hold the laid-out material; false,
// F as it was, otherwise.
bool FlangeTakesStripBandOnRecords(FoldWorkSet* ws, ModelDb* flat, std::int32_t F, std::int32_t S,
                                   const fold_detail::Piece& laid, const Point2d& E, const Point2d& edge,
                                   const Vector2d& d, const Vector2d& u, const Vector2d& move, int mode,
                                   double slack) {
    const double tol = Tol(), reach = Across(E, edge, u);
    if (!S || reach <= tol || (mode != 2 && mode != 3)) return false;
    const fold_detail::WorkFlanges work(flat, {kBendType, kFlangeType});
    const std::int32_t band = work[0], joined = work[1];
    if (!work.Taken()) return false;
    // The flange's side of the cut is its forward side for a near line
    // (mode 3), its reverse side for a far one.
    const Point2d at = E - move;
    const Vector2d toFlange = u * -1.0;
    const bool right = d.x() * toFlange.y() - d.y() * toFlange.x() < 0;
    const Vector2d along = right == (mode == 3) ? d : d * -1.0;
    Entity2d line;
    line.SetLine(at, at + along);
    const int code = mode == 3 ? ws->SplitFlange(&line, S, band, 0, 2, 1) : ws->SplitFlange(&line, S, 0, band, 3, 1);
    if (code != 0) return false;
    fold_detail::Piece piece;
    if (!fold_detail::ReadPiece(flat, band, &piece)) return false;
    if (std::hypot(move.x(), move.y()) > tol) {
        fold_detail::Translate(&piece, move);
        if (!fold_detail::WritePiece(flat, band, &piece, 0) || !fold_detail::ReadPiece(flat, band, &piece))
            return false;
    }
    std::vector<FilledRun> runs;
    fold_detail::Piece filled = piece;
    for (fold_detail::Sub& sub : filled.subs) FillFarHolePartsPast(&sub.outline, edge, u, reach, reach, &runs);
    if (!runs.empty() && !FillRunsOnRecords(flat, band, runs, filled)) return false;
    fold_detail::Piece out;
    if (ws->JoinFlanges(F, band, joined, 1, 0, 0) != 0 || !fold_detail::ReadPiece(flat, joined, &out))
        return false;
    // The flange's old corners beside the band, where its edge now runs on
    // past them to the new line, are slits; its edge on the new line (the
    // cut's pieces and the fills between them) one bend line, for the
    // strip's to mate with.
    for (fold_detail::Sub& sub : out.subs) {
        DropSlits(&sub.outline);
        fold_detail::MergeNeighbours(&sub.outline);
        MergeRunOnLine(&sub.outline, E, u, mode);
    }
    if (!fold_detail::WritePiece(flat, joined, &out, kFlangeType) || !SameMaterial(flat, joined, laid, slack))
        return false;
    fold_detail::GiveFigures(flat, joined, F, true);
    return true;
}

// The strip S between hole parts of both its edges (O on its near line, D
// along it, U across it towards the child, width across), laid anew where
// the child moves away by shift further than the two edges' parts overlap
// across it, the new lines across at u1 and u2 from O (the child's edge,
// moved, at width + shift): on the records, S cut across between the near
// edge's deepest part and the far edge's shallowest part moved by shift
// (and between the new lines), once for each piece (the near piece with
// the far edge's parts it meets filled, the far piece with the near
// edge's, moved with the child), and the two joined along the cut, which
// makes each edge's parts whole in one piece. A new line moved into a
// flange takes the band that flange gave up (nearBand from the parent for
// u1 < 0, farBand from the child, moved, for u2 past its edge), joined
// along the old line; one moved into the strip cuts the piece on its side
// along it. The result is handed to S's record, its
// widths, figures and bend lines' point modes those of laidOut. True where
// it holds the laid-out material (laidOut, within its outline's length
// times the tolerance); false, S as it was, otherwise.
bool StripBetweenPartsOfBothEdgesOnRecords(FoldWorkSet* ws, ModelDb* flat, std::int32_t S,
                                           const fold_detail::Piece& oldStrip, const fold_detail::Piece& laidOut,
                                           const Point2d& O, const Vector2d& D, const Vector2d& U, double width,
                                           double shift, double u1, double u2, const fold_detail::Piece* nearBand,
                                           const fold_detail::Piece* farBand) {
    const double tol = Tol(), k = width + shift;
    if (!S || oldStrip.subs.size() != 1 || laidOut.subs.size() != 1) return false;
    const bool intoP = u1 < -tol, intoK = u2 > k + tol;
    if ((intoP && (!nearBand || nearBand->Empty())) || (intoK && (!farBand || farBand->Empty()))) return false;
    std::vector<StripHolePart> parts;
    if (!HolePartsOfStrip(oldStrip, O, D, U, width, &parts)) return false;
    double nearDeep = 0, farShallow = width;
    bool nearAny = false, farAny = false;
    for (const StripHolePart& p : parts) {
        if (p.nearEdge)
            nearDeep = std::max(nearDeep, p.u1), nearAny = true;
        else
            farShallow = std::min(farShallow, p.u0), farAny = true;
    }
    // The cut lies clear of both edges' parts, each on its own piece's
    // side, and of the new lines: halfway between the nearer bounds.
    const double c = (std::max(nearDeep, u1) + std::min(farShallow + shift, u2)) / 2, c0 = c - shift;
    if (!nearAny || !farAny || c - nearDeep < 4 * tol || farShallow - c0 < 4 * tol || c > width - 4 * tol ||
        c0 < 4 * tol || c - u1 < 4 * tol || u2 - c < 4 * tol)
        return false;
    const fold_detail::WorkFlanges work(flat, {kBendType, kBendType, kBendType, kBendType});
    const std::int32_t nearId = work[0], farId = work[1], bandId = work[2], joined = work[3];
    if (!work.Taken()) return false;
    // The near side of a line along `along` is its forward (right) side.
    const Vector2d toNear = U * -1.0;
    const bool right = D.x() * toNear.y() - D.y() * toNear.x() < 0;
    const Vector2d along = right ? D : D * -1.0;
    auto lineAt = [&](double at) {
        Entity2d line;
        line.SetLine(O + U * at, O + U * at + along);
        return line;
    };
    auto piece = [&](double at, bool nearSide, std::int32_t into) {
        const Entity2d line = lineAt(at);
        fold_detail::Piece out;
        const int code = nearSide ? ws->SplitFlange(&line, S, into, 0, 3, 1) : ws->SplitFlange(&line, S, 0, into, 2, 1);
        if (code != 0 || !fold_detail::ReadPiece(flat, into, &out) || out.subs.size() != 1) return false;
        int mode = 0;
        for (const fold_detail::Edge& e : out.subs[0].outline)
            if (e.IsLine() && e.IsBendLine() && std::fabs(Across(e.S(), O, U) - at) < tol &&
                std::fabs(Across(e.E(), O, U) - at) < tol)
                mode = e.pointMode;
        if (mode != 2 && mode != 3) return false;
        // The other edge's parts the cut crossed: filled (in the joined
        // strip they lie in the other piece, or have moved off with the
        // child), the cut then one bend line along the strip.
        if (nearSide)
            FillFarHolePartsPast(&out.subs[0].outline, O, U, at, at);
        else
            FillFarHolePartsPast(&out.subs[0].outline, O + U * width, U * -1.0, width - at, width - at);
        MergeRunOnLine(&out.subs[0].outline, O + U * at, U, mode);
        if (!nearSide) fold_detail::Translate(&out, U * shift);
        return fold_detail::WritePiece(flat, into, &out, 0);
    };
    // A flange's band joined to the piece on its side along the old line.
    auto takeBand = [&](const fold_detail::Piece& band, std::int32_t into) {
        fold_detail::Piece b = band;
        return fold_detail::WritePiece(flat, bandId, &b, 0) && ws->JoinFlanges(bandId, into, into, 1, 1, 0) == 0;
    };
    // A new line moved into the strip: the piece on its side cut along it.
    auto cutAt = [&](double at, bool keepNear, std::int32_t id) {
        const Entity2d line = lineAt(at);
        return (keepNear ? ws->SplitFlange(&line, id, id, 0, 3, 1) : ws->SplitFlange(&line, id, 0, id, 2, 1)) == 0;
    };
    if (!piece(c, true, nearId) || !piece(c0, false, farId)) return false;
    if ((intoP && !takeBand(*nearBand, nearId)) || (u1 > tol && !cutAt(u1, false, nearId)) ||
        (intoK && !takeBand(*farBand, farId)) || (u2 < k - tol && !cutAt(u2, true, farId)))
        return false;
    fold_detail::Piece out;
    if (ws->JoinFlanges(nearId, farId, joined, 1, 0, 0) != 0 || !fold_detail::ReadPiece(flat, joined, &out) ||
        out.subs.size() != 1)
        return false;
    // The bend lines take the laid-out strip's point modes.
    int nearMode = 0, farMode = 0;
    for (const fold_detail::Edge& e : laidOut.subs[0].outline)
        if (e.IsBendLine() && e.IsLine()) {
            const double a = Across(e.S(), O, U), b = Across(e.E(), O, U);
            if (std::fabs(a - u1) < tol && std::fabs(b - u1) < tol) nearMode = e.pointMode;
            if (std::fabs(a - u2) < tol && std::fabs(b - u2) < tol) farMode = e.pointMode;
        }
    if (!nearMode || !farMode) return false;
    for (fold_detail::Sub& sub : out.subs) {
        DropSlits(&sub.outline);
        fold_detail::MergeNeighbours(&sub.outline);
        for (fold_detail::Edge& e : sub.outline) {
            if (!e.IsLine()) continue;
            const double a = Across(e.S(), O, U), b = Across(e.E(), O, U);
            if (std::fabs(a - u1) < tol && std::fabs(b - u1) < tol && e.pointMode != nearMode) e.pointMode = nearMode;
            if (std::fabs(a - u2) < tol && std::fabs(b - u2) < tol && e.pointMode != farMode) e.pointMode = farMode;
        }
    }
    const fold_detail::Sub& model = laidOut.subs[0];
    out.subs[0].width = model.width;
    out.subs[0].kept = model.kept;
    out.subs[0].hasWidth = model.hasWidth;
    out.kept = laidOut.kept;
    double edge = 0;
    for (const fold_detail::Edge& e : model.outline) edge += std::hypot(e.E().x() - e.S().x(), e.E().y() - e.S().y());
    if (!fold_detail::LoopsClose({&out}) || !fold_detail::WritePiece(flat, joined, &out, kBendType) ||
        !SameMaterial(flat, joined, laidOut, tol * edge))
        return false;
    fold_detail::GiveFigures(flat, joined, S, true);
    return true;
}

// A flange beside a strip laid anew between the parts of holes of both its
// edges, brought to its laid-out piece (laid, from was as read) on its own
// records: where its new line through E lies on its edge through edge (d
// along the strip over lo..hi, u away from the flange) it keeps them, its
// lines there losing the old strip; where the line lies past its edge into
// it the band up to the line is cut off as the strip's notch is (the laid
// strip holds that band); where it lies short of its edge, over the old
// strip S, the flange takes the band of S up to it (the flange moved by
// move). True where its records then hold the laid-out material; false
// where they do not (they may have been cut), the caller then writing laid
// whole. bandOut, where given, takes the band cut off (the strip's
// material; untouched where none is cut).
bool FlangeBesideLaidStripOnRecords(FoldWorkSet* ws, ModelDb* flat, std::int32_t F, const fold_detail::Piece& was,
                                    const fold_detail::Piece& laid, const Point2d& E, const Point2d& edge,
                                    const Vector2d& d, const Vector2d& u, double lo, double hi, int mode,
                                    std::int32_t S = 0, const Vector2d& move = Vector2d(0, 0),
                                    fold_detail::Piece* bandOut = nullptr) {
    const double tol = Tol(), depth = -Across(E, edge, u);
    const double slack = tol * (hi - lo + std::fabs(depth));
    if (!F || hi - lo <= tol) return false;
    if (std::fabs(depth) < tol) {
        if (!SameMaterial(flat, F, laid, slack)) return false;
        const std::int32_t none = 0;
        for (const fold_detail::Sub& sub : was.subs)
            for (const fold_detail::Edge& e : sub.outline) {
                if (!e.IsBendLine() || e.source <= 0 || std::fabs(Across(e.S(), edge, u)) > tol ||
                    std::fabs(Across(e.E(), edge, u)) > tol)
                    continue;
                const double a0 = Across(e.S(), edge, d), a1 = Across(e.E(), edge, d);
                if (std::max(a0, a1) < lo + tol || std::min(a0, a1) > hi - tol) continue;
                ElementHandle h(flat, e.source);
                if (h.Id() > 0) h.Buffer().SetPartnerFields(nullptr, &none);
            }
        return true;
    }
    if (depth < 0) return FlangeTakesStripBandOnRecords(ws, flat, F, S, laid, E, edge, d, u, move, mode, slack);
    const double n = NotchDepth();
    const bool low = fold_detail::PieceHolds(was, E + d * (lo - n) + u * n),
               high = fold_detail::PieceHolds(was, E + d * (hi + n) + u * n);
    const bool lowPast = low || LineRunsOnPast(was, E, d, lo, -1), highPast = high || LineRunsOnPast(was, E, d, hi, 1);
    const bool inPieces = BandBrokenByOutline(was, E, d, u, lo, hi, depth);
    fold_detail::Piece band;
    bool taken = TakeBandOnRecords(ws, flat, F, E, edge, d, u, lo, hi, low, high, -1, mode, &band, inPieces);
    if (!taken && (lowPast != low || highPast != high))
        taken = TakeBandOnRecords(ws, flat, F, E, edge, d, u, lo, hi, lowPast, highPast, -1, mode, &band, inPieces);
    if (!taken) return false;
    NameOtherStripsLinesAgain(flat, F, was);
    if (bandOut) *bandOut = band;
    return SameMaterial(flat, F, laid, slack);
}

// The parent P of a strip laid anew whose edge stays on the new near line
// through E1 (the strip beyond it along U, over lo..hi along D), where holes
// of the child (holes, at their new place) run on across that line into
// P's edge, brought to its laid-out piece (laid, from was as read) on its
// records: P's band along its edge is cut off behind the holes' reach
// (SplitBandOffAlongNearLine), the holes opened onto the band's edge (one
// notch with any notch of P's they meet) and the band joined back; P's
// lines on the near line over the span lose the old strip as their
// partner. False, P as it was, where the cut, the notches or the join do
// not hold, or the joined piece does not hold laid's material.
bool ParentNotchedByChildHolesOnRecords(FoldWorkSet* ws, ModelDb* flat, std::int32_t P, const fold_detail::Piece& was,
                                        const fold_detail::Piece& laid, const std::vector<fold_detail::Loop>& holes,
                                        const Point2d& E1, const Vector2d& D, const Vector2d& U, double lo,
                                        double hi) {
    const double tol = Tol();
    const int typeP = FlangeTypeOf(flat, P);
    if (!typeP || holes.empty() || hi - lo <= tol) return false;
    // P's edge over the span lies on the near line.
    for (const fold_detail::Sub& sub : was.subs)
        for (const fold_detail::Edge& e : sub.outline)
            for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.5)}) {
                const double a = Across(q, E1, D);
                if (a > lo + tol && a < hi - tol && Across(q, E1, U) > tol) return false;
            }
    double reach = 0;
    for (const fold_detail::Loop& c : holes)
        for (const fold_detail::Edge& e : c)
            for (int i = 0; i <= 16; ++i) reach = std::max(reach, -Across(e.geom.PointAt(i / 16.0), E1, U));
    if (reach <= tol) return false;
    std::vector<double> depths{reach + 0.25, reach + 0.5, reach + 1.0};
    for (double past : DepthsPastOutlineCorners(was, E1, U))
        if (past > reach + 1.0 + tol) depths.push_back(past);
    const double span = hi - lo + reach;
    for (double depth : depths) {
        LooseRecords loose(flat);
        std::int32_t band = 0, rest = 0;
        fold_detail::Piece pieceBand;
        if (!SplitBandOffAlongNearLine(ws, flat, &loose, P, typeP, was, E1, D, U, depth, &band, &rest) ||
            !fold_detail::ReadPiece(flat, band, &pieceBand) || pieceBand.subs.size() != 1)
            continue;
        const std::size_t own = pieceBand.subs[0].cutouts.size();
        for (const fold_detail::Loop& c : holes) {
            fold_detail::Loop hole = c;
            for (fold_detail::Edge& e : hole) {
                e.source = e.partner = e.written = 0;
                e.partnerMode = e.tag = 0;
                e.pointMode = 1;
            }
            pieceBand.subs[0].cutouts.push_back(std::move(hole));
        }
        if (fold_detail::UniteMeetingCutOuts(&pieceBand) < 0 ||
            fold_detail::OpenCutOutsCrossingOutline(&pieceBand) < 1 || pieceBand.subs.size() != 1 ||
            pieceBand.subs[0].cutouts.size() != own || !fold_detail::WritePiece(flat, band, &pieceBand, 0))
            continue;
        const std::int32_t into = JoinBandBack(ws, flat, &loose, typeP, rest, band, laid, span);
        if (!into) continue;
        fold_detail::GiveFigures(flat, into, P, true);
        // The lines on the near line over the span lose the old strip: the
        // new strip's are mated with them once it is written.
        fold_detail::Piece cut;
        if (!fold_detail::ReadPiece(flat, P, &cut)) return false;
        const std::int32_t none = 0;
        for (const fold_detail::Sub& sub : cut.subs)
            for (const fold_detail::Edge& e : sub.outline) {
                if (!e.IsBendLine() || e.source <= 0 || std::fabs(Across(e.S(), E1, U)) > tol ||
                    std::fabs(Across(e.E(), E1, U)) > tol)
                    continue;
                const double a0 = Across(e.S(), E1, D), a1 = Across(e.E(), E1, D);
                if (std::max(a0, a1) < lo + tol || std::min(a0, a1) > hi - tol) continue;
                ElementHandle h(flat, e.source);
                if (h.Id() > 0) h.Buffer().SetPartnerFields(nullptr, &none);
            }
        return true;
    }
    return false;
}

// The child K of a strip laid anew across holes opened onto its edges
// (given moved: its edge on the line across at kEdge from O along U),
// cutting off on its records the band between that edge and the new far
// line through E2 over lo..hi along D, in pieces where the part of a hole
// opened onto its edge breaks the band (unless an earlier cut already
// took it: taken). True where K's records then hold the material of
// laidOut, K notched as the strip is laid; false where they do not, for
// the caller to write K as laid out. cut says whether K's records were
// cut, here or before.
bool TakeChildBandAcrossOpenedHoles(FoldWorkSet* ws, ModelDb* flat, std::int32_t K, const fold_detail::Piece& child,
                                    const fold_detail::Piece& laidOut, const Point2d& E2, const Point2d& O,
                                    const Vector2d& D, const Vector2d& U, double kEdge, double lo, double hi, double d,
                                    bool taken, fold_detail::Piece* dropped, bool* cut) {
    const double tol = Tol(), u2 = Across(E2, O, U);
    *cut = taken;
    if (!K) return false;
    if (!taken) {
        const Point2d edge = O + U * kEdge;
        taken = u2 - kEdge > tol &&
                TakeBandOnRecords(ws, flat, K, E2, edge, D * -1.0, U * -1.0, -hi, -lo,
                                  fold_detail::PieceHolds(child, E2 + D * (hi + d) - U * d),
                                  fold_detail::PieceHolds(child, E2 + D * (lo - d) - U * d), -1, 2, dropped,
                                  BandBrokenByOutline(child, E2, D * -1.0, U * -1.0, -hi, -lo, u2 - kEdge));
        // The earlier tries left K's records as they were but made anew:
        // the other strips' lines of K named again as K was read.
        if (taken) NameOtherStripsLinesAgain(flat, K, child);
        *cut = taken;
    }
    return taken && SameMaterial(flat, K, laidOut, tol * (hi - lo + u2 - kEdge));
}

// Another bend of P whose zone takes material of P that a zone drawn as
// band takes too (two tabs on converging edges, a bend given a larger
// radius): its record, 0 where none. Each zone is its strip's span over its
// near line, as deep as its outside setback.
std::int32_t ZoneMetBy(ModelDb* flat, std::int32_t P, std::int32_t B, const std::vector<Point2d>& band, double T) {
    for (std::int32_t id = 2; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        if (id == B) continue;
        double R = 0, A = 0, NA = 0;
        Point2d o(0, 0);
        Vector2d x(1, 0);
        std::int32_t child = 0;
        {
            FlangeHandle h(flat, id);
            if (h.Id() <= 0 || h.Buffer().Type() != kBendType || static_cast<std::int32_t>(h.Buffer().Parent()) != P)
                continue;
            h.Buffer().GetBendValues(&R, &A, &NA);
            h.GetFrame2d(nullptr, nullptr, &o, &x);
            child = static_cast<std::int32_t>(h.Buffer().Child());
        }
        if (child) {
            FlangeHandle k(flat, child);
            if (k.Id() > 0) A = k.Buffer().Angle();
        }
        fold_detail::Piece strip;
        if (!fold_detail::ReadPiece(flat, id, &strip)) continue;
        Vector2d d = UnitOf(x);
        if (A <= 0) d = d * -1.0;
        double lo = 0, hi = 0;
        if (!AlongSpan(strip, o, d, &lo, &hi)) continue;
        const double setback = Bend(A, R, A <= 0 ? 1 : 0, NA).OutsideSetback(T);
        if (setback > Tol() && BandsOverlap(band, ZoneBand(o, d, d.Perpendicular(), lo, hi, setback))) return id;
    }
    return 0;
}

// The bend P hangs on, where its zone on P, over its strip's span from its
// far line a setback deep back towards its near line, meets the zone drawn
// as band: its record, 0 where it does not (or P hangs on none).
std::int32_t ParentZoneMetBy(ModelDb* flat, std::int32_t P, const std::vector<Point2d>& band, double T) {
    std::int32_t id = 0;
    double A = 0;
    {
        FlangeHandle p(flat, P);
        if (p.Id() <= 0) return 0;
        id = static_cast<std::int32_t>(p.Buffer().Parent());
        A = p.Buffer().Angle();
    }
    if (id <= 0) return 0;
    double R = 0, bendA = 0, NA = 0;
    Point2d o(0, 0);
    Vector2d x(1, 0);
    {
        FlangeHandle h(flat, id);
        if (h.Id() <= 0 || h.Buffer().Type() != kBendType ||
            static_cast<std::int32_t>(h.Buffer().Child()) != P)
            return 0;
        h.Buffer().GetBendValues(&R, &bendA, &NA);
        h.GetFrame2d(nullptr, nullptr, &o, &x);
    }
    fold_detail::Piece strip;
    if (!fold_detail::ReadPiece(flat, id, &strip)) return 0;
    Vector2d d = UnitOf(x);
    if (A <= 0) d = d * -1.0;
    double lo = 0, hi = 0;
    if (!AlongSpan(strip, o, d, &lo, &hi)) return 0;
    const Bend bend(A, R, A <= 0 ? 1 : 0, NA);
    const double setback = bend.OutsideSetback(T), far = bend.Allowance(T);
    const Vector2d u = d.Perpendicular();
    if (setback > Tol() && BandsOverlap(band, ZoneBand(o + u * (far - setback), d, u, lo, hi, setback))) return id;
    return 0;
}

// The refusal of a bend B whose new zone meets the zone of the bend met:
// both named by the folded part's records.
std::string ZonesMeet(ModelDb* flat, std::int32_t B, std::int32_t met, const char* which) {
    std::int32_t own = 0, other = 0;
    {
        FlangeHandle b(flat, B);
        if (b.Id() > 0) own = b.Buffer().Ref();
    }
    {
        FlangeHandle m(flat, met);
        if (m.Id() > 0) other = m.Buffer().Ref();
    }
    return std::string("the bend's new zone would take material of ") + which +
           " (the bends at part records " + std::to_string(own) + " and " + std::to_string(other) + ")";
}

// The strip's near edge cut at the crossings of a cut-out without the
// cut-out's part between them (the chord across the hole left as an edge of
// its own): the chord and the edges on the line either side of it made one
// edge again, a new element, so the cut-out can be opened onto it. False,
// the loop untouched, when no such three edges lie on the line.
bool JoinChordOnLine(fold_detail::Loop* outline, const fold_detail::Loop& cutout, const fold_detail::CutLine& line) {
    const double tol = Tol();
    const std::size_t n = outline->size();
    auto onLine = [&](const fold_detail::Edge& e) {
        return e.IsLine() && std::fabs(line.Side(e.S())) < tol && std::fabs(line.Side(e.E())) < tol;
    };
    for (std::size_t i = 0; n >= 3 && i < n; ++i) {
        const fold_detail::Edge& chord = (*outline)[i];
        const Point2d mid = chord.geom.PointAt(0.5);
        if (!onLine(chord) || !fold_detail::PointInLoop(cutout, mid)) continue;
        const std::size_t p = (i + n - 1) % n, q = (i + 1) % n;
        if (!onLine((*outline)[p]) || !onLine((*outline)[q])) return false;
        fold_detail::Edge joined = (*outline)[p];
        joined.geom.SetLine((*outline)[p].S(), (*outline)[q].E());
        joined.source = joined.partner = 0;
        joined.partnerMode = 0;
        joined.tag = 0;
        joined.group = joined.groupType = joined.groupFlagC = joined.groupMark = 0;
        fold_detail::Loop rebuilt;
        for (std::size_t k = 0; k < n; ++k) {
            if (k == p) rebuilt.push_back(joined);
            else if (k != i && k != q) rebuilt.push_back((*outline)[k]);
        }
        *outline = std::move(rebuilt);
        return true;
    }
    return false;
}

// The far parts of P's cut-outs across the near line under the strip (P's
// holes reaching over the line into the band) opened onto the strip's near
// edge, where the cuts and joins left the strip whole over them: they drop
// the band of P beyond the line, which held those parts, with the band.
// Nothing written unless every such part lies inside the strip (within
// lo..hi, short of its far line) where the strip still holds material.
// 1 where written, 0 where nothing was to open, -1 where a part the strip
// still fills cannot be opened onto it (reaching beside its span or to its
// far line): left so, the hole's part would be lost under the strip.
int OpenNearCutOutsOntoStrip(ModelDb* flat, std::int32_t B, const fold_detail::Piece& pieceP,
                             const fold_detail::CutLine& near, const Vector2d& U, double lo, double hi, double width) {
    const double tol = Tol();
    fold_detail::Piece strip;
    if (!fold_detail::ReadPiece(flat, B, &strip) || strip.subs.size() != 1) return 0;
    const double into = near.Side(near.origin + U) > 0 ? 1.0 : -1.0;
    const double before = fold_detail::PieceArea(strip);
    double taken = 0;
    int opened = 0;
    for (const fold_detail::Sub& sub : pieceP.subs)
        for (const fold_detail::Loop& c : sub.cutouts) {
            double nearest = 1e300, farthest = -1e300, first = 1e300, last = -1e300;
            Point2d deepest(0, 0);
            for (const fold_detail::Edge& e : c)
                for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)}) {
                    const double a = near.Abscissa(q), u = into * near.Side(q);
                    nearest = std::min(nearest, u);
                    if (u > farthest) {
                        farthest = u;
                        deepest = q;
                    }
                    first = std::min(first, a);
                    last = std::max(last, a);
                }
            // Across the line beside the strip (under another strip on
            // the same edge): not this strip's.
            if (c.empty() || nearest > -tol || farthest < tol || last < lo + tol || first > hi - tol) continue;
            // Just inside the cut-out's deepest point: where the strip still
            // holds material there, the part was not given to it yet.
            const bool filled = fold_detail::PieceHolds(strip, deepest - U * std::min(NotchDepth(), farthest / 2));
            if (first < lo + tol || last > hi - tol || farthest > width - tol) return filled ? -1 : 0;
            if (!filled) continue;
            if (!fold_detail::OpenCutOutOnto(&strip, c, near, lo, hi) &&
                !(JoinChordOnLine(&strip.subs[0].outline, c, near) && fold_detail::OpenCutOutOnto(&strip, c, near, lo, hi)))
                return -1;
            taken += std::fabs(fold_detail::LoopArea(c));
            ++opened;
        }
    if (opened == 0) return 0;
    const double after = fold_detail::PieceArea(strip);
    if (!(after < before - tol * tol) || before - after > taken + tol) return -1;
    return fold_detail::WritePiece(flat, B, &strip, 0) ? 1 : -1;
}

// The holes of P (as drawn, or where the drawing is not at hand as its
// notches on the near line give them) that cross the near line (through O
// along D, U towards the strip) over the strip's span lo..hi into the
// strip, each as the strip's first build cuts it out (one whose round cap
// reaches within the tolerance of the far line, BAo beyond, brought onto
// that line): where such a cap touches the far line at a point and the
// child's bend line there is parted at that point, as that build left it.
// So are those lying in the strip (in P's run-on) whose straight side that
// build brought onto the far line, the strip notched there and the child's
// line parted along the side: cut along the far line again, the strip
// would keep its line whole over the side and the hole as a cut-out of
// its own (alongSide, where given, says whether one such was found).
// So are those across the near line whose straight side lies along the far
// line, met there by one of childHoles (the child's holes across that line,
// where given).
// False, holes untouched, where none does.
bool ParentHolesWithCapOnFarLine(const std::vector<PartModel::DrawnHole>& drawnHoles, const fold_detail::Piece& parent,
                                 const fold_detail::Piece& child, std::int32_t P, const Point2d& O, const Vector2d& D,
                                 const Vector2d& U, double lo, double hi, double BAo,
                                 std::vector<fold_detail::Loop>* holes, bool* alongSide = nullptr,
                                 const std::vector<fold_detail::Loop>* childHoles = nullptr) {
    const double tol = Tol();
    if (alongSide) *alongSide = false;
    auto onFar = [&](const Point2d& q) { return std::fabs(Across(q, O, U) - BAo) <= tol; };
    std::vector<fold_detail::Loop> candidates;
    for (const PartModel::DrawnHole& drawn : drawnHoles)
        if (drawn.flange == P) candidates.push_back(LoopOfDrawn(drawn));
    if (candidates.empty() && !HolesOfNotches(parent, O, D, U, 0, lo, hi, &candidates)) return false;
    std::vector<fold_detail::Loop> crossing;
    bool capped = false;
    // Whether a bend line of the child on the far line ends at the point.
    auto childLineEndsAt = [&](const Point2d& at) {
        for (const fold_detail::Sub& sub : child.subs)
            for (const fold_detail::Edge& e : sub.outline)
                if (e.IsLine() && e.IsBendLine() && onFar(e.S()) && onFar(e.E()) &&
                    (std::hypot(e.S().x() - at.x(), e.S().y() - at.y()) <= tol ||
                     std::hypot(e.E().x() - at.x(), e.E().y() - at.y()) <= tol))
                    return true;
        return false;
    };
    for (fold_detail::Loop& hole : candidates) {
        double acrossLo = 0, acrossHi = 0, shift = 0;
        if (!ReachOverSpan(hole, O, D, U, lo, hi, &acrossLo, &acrossHi) || acrossHi <= tol) continue;
        if (acrossLo >= -tol) {
            if (std::fabs(acrossHi - BAo) > tol || !CutOutPastOtherLine(hole, O, D, U, lo, hi, BAo, false, &shift))
                continue;
            for (fold_detail::Edge& e : hole) e.geom = e.geom.Translated(U * shift);
            bool sideParts = false;
            for (const fold_detail::Edge& e : hole)
                if (e.IsLine() && onFar(e.S()) && onFar(e.E()) &&
                    std::fabs(Across(e.S(), O, D) - Across(e.E(), O, D)) > tol)
                    sideParts = sideParts || (childLineEndsAt(O + D * Across(e.S(), O, D) + U * BAo) &&
                                              childLineEndsAt(O + D * Across(e.E(), O, D) + U * BAo));
            if (!sideParts) continue;
            capped = true;
            if (alongSide) *alongSide = true;
            crossing.push_back(std::move(hole));
            continue;
        }
        if (CutOutPastOtherLine(hole, O, D, U, lo, hi, BAo, false, &shift) && std::fabs(acrossHi - BAo) <= tol) {
            for (fold_detail::Edge& e : hole) e.geom = e.geom.Translated(U * shift);
            bool side = false;
            double alongLo = 1e300, alongHi = -1e300;
            for (const fold_detail::Edge& e : hole) {
                side = side || (e.IsLine() && onFar(e.S()) && onFar(e.E()) &&
                                std::fabs(Across(e.S(), O, D) - Across(e.E(), O, D)) > tol);
                ReachAcross(e, O, D, &alongLo, &alongHi);
            }
            const double a = (alongLo + alongHi) / 2;
            const Point2d at = O + D * a + U * BAo;
            if (!side && a > lo + tol && a < hi - tol) capped = capped || childLineEndsAt(at);
            // One whose straight side lies along the far line met there by a
            // hole of the child across that line: the two make one opening
            // whose points on the line the cuts cannot tell from the side's
            // (the cap meets the line at a tangent), and cut along the line
            // again, the strip's part beside it went to the child.
            if (side && childHoles)
                for (const fold_detail::Loop& other : *childHoles)
                    capped = capped || !fold_detail::LoopCrossings(hole, other).empty();
        }
        crossing.push_back(std::move(hole));
    }
    if (!capped) return false;
    *holes = std::move(crossing);
    return true;
}

// The holes of P across its near line (as drawn, or as the notches they
// left on it give them) over the strip's span lo..hi, where one of them
// ends in the strip short of the far line (BAo beyond) by more than the
// tolerance but within twice it: the strip's first build leaves it a notch
// of the strip's near edge whose end the far cut cannot tell from the far
// line, no line across the strip clear of it lying between the two.
// False, holes untouched, where none does.
bool ParentHolesEndingJustShortOfFarLine(const std::vector<PartModel::DrawnHole>& drawnHoles,
                                         const fold_detail::Piece& parent, std::int32_t P, const Point2d& O,
                                         const Vector2d& D, const Vector2d& U, double lo, double hi, double BAo,
                                         std::vector<fold_detail::Loop>* holes) {
    const double tol = Tol();
    std::vector<fold_detail::Loop> candidates;
    for (const PartModel::DrawnHole& drawn : drawnHoles)
        if (drawn.flange == P) candidates.push_back(LoopOfDrawn(drawn));
    if (candidates.empty() && !HolesOfNotches(parent, O, D, U, 0, lo, hi, &candidates)) return false;
    std::vector<fold_detail::Loop> crossing;
    bool short_ = false;
    for (fold_detail::Loop& hole : candidates) {
        double acrossLo = 0, acrossHi = 0;
        if (!ReachOverSpan(hole, O, D, U, lo, hi, &acrossLo, &acrossHi) || acrossLo >= -tol || acrossHi <= tol ||
            acrossHi > BAo - tol)
            continue;
        short_ = short_ || acrossHi >= BAo - 2 * tol;
        crossing.push_back(std::move(hole));
    }
    if (!short_) return false;
    *holes = std::move(crossing);
    return true;
}

// The holes of the child K (as drawn, or where none of K's is at hand as
// the notches they left on the far line give them) that cross the far line
// (BAo beyond the near line through O along D, U towards it) over the
// strip's span lo..hi and end in the strip short of the near line: added to
// holes.
void ChildHolesAcrossFarLine(const std::vector<PartModel::DrawnHole>& drawnHoles, const fold_detail::Piece& child,
                             std::int32_t K, const Point2d& O, const Vector2d& D, const Vector2d& U, double lo,
                             double hi, double BAo, std::vector<fold_detail::Loop>* holes) {
    const double tol = Tol();
    std::vector<fold_detail::Loop> candidates;
    for (const PartModel::DrawnHole& drawn : drawnHoles)
        if (drawn.flange == K) candidates.push_back(LoopOfDrawn(drawn));
    if (candidates.empty() && !HolesOfNotches(child, O, D, U, BAo, lo, hi, &candidates)) return;
    for (fold_detail::Loop& hole : candidates) {
        double acrossLo = 0, acrossHi = 0;
        if (ReachOverSpan(hole, O, D, U, lo, hi, &acrossLo, &acrossHi) && acrossLo > tol && acrossLo < BAo - tol &&
            acrossHi > BAo + tol)
            holes->push_back(std::move(hole));
    }
}

// The holes of the child K lying whole in its piece (as drawn) that, the
// child moved by U * shift, meet one of P's holes given: a far line moved
// into the child crosses them, and they make one opening with P's in the
// new strip. Each is taken out of the child's piece and added to met at
// its drawn place. False, both untouched, where none does.
bool ChildHolesMeetingParentHolesOnceMoved(const std::vector<PartModel::DrawnHole>& drawnHoles,
                                           const std::vector<fold_detail::Loop>& ofP, fold_detail::Piece* child,
                                           std::int32_t K, const Vector2d& U, double shift,
                                           std::vector<fold_detail::Loop>* met) {
    fold_detail::Piece rest = *child;
    std::vector<fold_detail::Loop> found;
    for (const PartModel::DrawnHole& drawn : drawnHoles) {
        if (drawn.flange != K || drawn.edges.empty()) continue;
        const fold_detail::Loop at = LoopOfDrawn(drawn);
        fold_detail::Loop moved = at;
        for (fold_detail::Edge& e : moved) e.geom = e.geom.Translated(U * shift);
        bool meets = false;
        for (const fold_detail::Loop& hole : ofP) meets = meets || !fold_detail::LoopCrossings(hole, moved).empty();
        bool taken = false;
        for (fold_detail::Sub& sub : rest.subs)
            for (std::size_t i = 0; meets && !taken && i < sub.cutouts.size(); ++i)
                if (DrawnOwner({drawn}, sub.cutouts[i], K, K) == K) {
                    sub.cutouts.erase(sub.cutouts.begin() + static_cast<std::ptrdiff_t>(i));
                    taken = true;
                }
        if (taken) found.push_back(at);
    }
    if (found.empty()) return false;
    *child = std::move(rest);
    for (fold_detail::Loop& hole : found) met->push_back(std::move(hole));
    return true;
}

// The strip laid whole between its near line (through O along D, U
// towards the far line BA beyond) over lo..hi, as a band that keeps the
// strip's record (its type, marks, width and texts) and lays each bend
// line in the mode of the strip's line it lies on. False where the strip
// has no bend line along one of the two.
bool WholeStripBand(const fold_detail::Piece& strip, const Point2d& O, const Vector2d& D, const Vector2d& U, double lo,
                    double hi, double BA, fold_detail::Piece* band) {
    const double tol = Tol();
    int nearMode = 0, farMode = 0;
    for (const fold_detail::Sub& sub : strip.subs)
        for (const fold_detail::Edge& e : sub.outline)
            if (e.IsLine() && e.IsBendLine()) {
                const double s0 = Across(e.S(), O, U), s1 = Across(e.E(), O, U);
                if (std::fabs(s0) < tol && std::fabs(s1) < tol) nearMode = e.pointMode;
                if (std::fabs(s0 - BA) < tol && std::fabs(s1 - BA) < tol) farMode = e.pointMode;
            }
    if (!nearMode || !farMode || strip.subs.empty()) return false;
    *band = BandPiece(O, O + U * BA, D, U, lo, hi, LayersOf(strip).outline);
    fold_detail::Sub& s = band->subs[0];
    const fold_detail::Sub& was0 = strip.subs[0];
    s.type = was0.type;
    s.mark = was0.mark;
    s.borderFlagC = was0.borderFlagC;
    s.cutFlagC = was0.cutFlagC;
    s.hasWidth = was0.hasWidth;
    s.width = was0.width;
    for (const fold_detail::Sub& sub : strip.subs) s.kept.insert(s.kept.end(), sub.kept.begin(), sub.kept.end());
    band->kept = strip.kept;
    for (fold_detail::Edge& e : s.outline)
        if (e.IsBendLine()) e.pointMode = std::fabs(Across(e.S(), O, U)) < tol ? nearMode : farMode;
    return true;
}

// The holes of P (as drawn, or where the drawing is not at hand as the
// notches they left on either line give them) that cross the near line
// (through O along D, U towards the strip) over the strip's span lo..hi or
// end within the tolerance of it, where one of them ends so and runs on
// right across the strip past the far line (BAo beyond): the strip's first
// build brought that one onto the near line, parting P's line along its
// side or at its cap's end and the strip with it. False, holes untouched,
// where none does.
bool ParentHolesEndingOnNearLine(const std::vector<PartModel::DrawnHole>& drawnHoles, const fold_detail::Piece& parent,
                                 const fold_detail::Piece& child, std::int32_t P, const Point2d& O, const Vector2d& D,
                                 const Vector2d& U, double lo, double hi, double BAo,
                                 std::vector<fold_detail::Loop>* holes) {
    const double tol = Tol();
    std::vector<fold_detail::Loop> candidates;
    for (const PartModel::DrawnHole& drawn : drawnHoles)
        if (drawn.flange == P) candidates.push_back(LoopOfDrawn(drawn));
    if (candidates.empty() && !HolesOfNotches(parent, O, D, U, 0, lo, hi, &candidates) &&
        !HolesOfNotches(child, O, D, U, BAo, lo, hi, &candidates))
        return false;
    std::vector<fold_detail::Loop> crossing;
    bool onNear = false;
    for (fold_detail::Loop& hole : candidates) {
        double acrossLo = 0, acrossHi = 0, toNear = 0;
        if (!ReachOverSpan(hole, O, D, U, lo, hi, &acrossLo, &acrossHi) || acrossLo > tol || acrossHi <= tol) continue;
        onNear = onNear || CutOutEndsOnNearLine(hole, O, D, U, lo, hi, BAo, &toNear);
        crossing.push_back(std::move(hole));
    }
    if (!onNear) return false;
    *holes = std::move(crossing);
    return true;
}

// Whether a hole of the child across the far line (width BAo beyond the
// near line through O along D, U towards it), whole again from its notches
// there, ends within the tolerance of the near line and meets it at a
// point there, the end of its cap: the strip's first build parted the
// strip there, P's line beside it. Or will once moved with the child by
// shift along U, on the new near line through E1 (the strip BAn wide). The
// strip's cuts along the line would meet the hole there only, and the
// joins of the parted strip would close round it: the strip is cut without
// it and the hole cut out again after, as the strip's first build does.
// (One ending on the line along a straight side is a side of the cuts,
// which they take.)
bool ChildHoleTouchesNewNearLine(const fold_detail::Piece& strip, const fold_detail::Piece& child, const Point2d& O,
                                 const Vector2d& D, const Vector2d& U, double BAo, double shift, const Point2d& E1,
                                 double BAn) {
    const double tol = Tol();
    double lo = 0, hi = 0;
    std::vector<fold_detail::Loop> holes;
    if (!AlongSpan(strip, O, D, &lo, &hi) || !HolesOfNotches(child, O, D, U, BAo, lo, hi, &holes)) return false;
    auto touches = [&](const fold_detail::Loop& hole, const Point2d& o, double width) {
        double onLine = 0;
        if (!CutOutEndsOnNearLine(hole, o, D, U, lo, hi, width, &onLine)) return false;
        for (const fold_detail::Edge& e : hole)
            if (e.IsLine() && std::fabs(Across(e.S(), o, U) + onLine) <= tol &&
                std::fabs(Across(e.E(), o, U) + onLine) <= tol &&
                std::fabs(Across(e.S(), o, D) - Across(e.E(), o, D)) > tol)
                return false;
        return true;
    };
    for (const fold_detail::Loop& hole : holes) {
        fold_detail::Loop moved = hole;
        for (fold_detail::Edge& e : moved) e.geom = e.geom.Translated(U * shift);
        if (touches(hole, O, BAo) || touches(moved, E1, BAn)) return true;
    }
    return false;
}

// Whether the loop lies wholly in the strip: past its near line (through O
// along D, U towards it) by more than the tolerance, to within the
// tolerance of its far line BAo deep, inside its span lo..hi along it. Its
// reach across and along the strip, where asked for.
bool LoopWhollyInStrip(const fold_detail::Loop& loop, const Point2d& O, const Vector2d& D, const Vector2d& U,
                       double BAo, double lo, double hi, double* nearestOut = nullptr, double* farthestOut = nullptr,
                       double* firstOut = nullptr, double* lastOut = nullptr) {
    const double tol = Tol();
    double nearest = 1e300, farthest = -1e300, first = 1e300, last = -1e300;
    for (const fold_detail::Edge& e : loop) {
        ReachAcross(e, O, U, &nearest, &farthest);
        ReachAcross(e, O, D, &first, &last);
    }
    if (nearestOut) *nearestOut = nearest;
    if (farthestOut) *farthestOut = farthest;
    if (firstOut) *firstOut = first;
    if (lastOut) *lastOut = last;
    return !(nearest <= tol || farthest > BAo + tol || first <= lo + tol || last >= hi - tol);
}

// Whether the strip holds no material at some point inside the loop
// (sampled over its reach along D and across U from O).
bool LoopOpensStrip(const fold_detail::Loop& loop, const fold_detail::Piece& strip, const Point2d& O,
                    const Vector2d& D, const Vector2d& U) {
    double nearest = 1e300, farthest = -1e300, first = 1e300, last = -1e300;
    for (const fold_detail::Edge& e : loop) {
        ReachAcross(e, O, U, &nearest, &farthest);
        ReachAcross(e, O, D, &first, &last);
    }
    for (int i = 1; i < 8; ++i)
        for (int k = 1; k < 8; ++k) {
            const Point2d q = O + D * (first + (last - first) * i / 8) + U * (nearest + (farthest - nearest) * k / 8);
            if (fold_detail::PointInLoop(loop, q) && !fold_detail::PieceHolds(strip, q)) return true;
        }
    return false;
}

// The child's holes as drawn (drawn: each flange's holes at their flat
// place) lying wholly in the strip (from its near line through O along D,
// U towards it, BAo deep; lo..hi along it) that meet one of P's holes given
// and leave the strip open where they lie: laid flat from the child's
// run-on, the two make one opening, a notch of P's edge the strip shares.
// The strip's cuts take that notch for P's, and the child's part of it
// would keep its place on the strip where the child moves. So does one
// whose cap ends on the far line (within the tolerance of it either way):
// the child's edge there keeps no notch of it, which would tell the hole.
std::vector<fold_detail::Loop> ChildHolesMeetingParentHolesInStrip(const std::vector<PartModel::DrawnHole>& drawn,
                                                                   const fold_detail::Piece& strip,
                                                                   const std::vector<fold_detail::Loop>& parentHoles,
                                                                   std::int32_t K, const Point2d& O, const Vector2d& D,
                                                                   const Vector2d& U, double BAo, double lo, double hi) {
    std::vector<fold_detail::Loop> met;
    for (const PartModel::DrawnHole& h : drawn) {
        if (!K || h.flange != K || h.edges.empty()) continue;
        const fold_detail::Loop hole = LoopOfDrawn(h);
        if (!LoopWhollyInStrip(hole, O, D, U, BAo, lo, hi)) continue;
        if (std::none_of(parentHoles.begin(), parentHoles.end(), [&](const fold_detail::Loop& p) {
                return !fold_detail::LoopCrossings(hole, p).empty();
            }))
            continue;
        if (LoopOpensStrip(hole, strip, O, D, U)) met.push_back(hole);
    }
    return met;
}

// P's holes as drawn lying wholly in the strip (from its near line through
// O along D, U towards it, BAo deep, to within the tolerance of its far
// line; lo..hi along it) that meet one of the child's holes given: the two
// make one opening of the strip, and the hole of P keeps its place on P
// while the child's moves with the child. So does one whose back ends
// within the tolerance of the near line, on either side of it: the strip's
// first build brought it onto the line, which leaves P's edge unnotched,
// so no notch of P tells it.
std::vector<fold_detail::Loop> ParentHolesMeetingChildHolesInStrip(const std::vector<PartModel::DrawnHole>& drawn,
                                                                   const std::vector<fold_detail::Loop>& childHoles,
                                                                   std::int32_t P, const Point2d& O, const Vector2d& D,
                                                                   const Vector2d& U, double BAo, double lo, double hi) {
    const double tol = Tol();
    std::vector<fold_detail::Loop> met;
    for (const PartModel::DrawnHole& h : drawn) {
        if (h.flange != P || h.edges.empty()) continue;
        const fold_detail::Loop hole = LoopOfDrawn(h);
        double nearest = 1e300;
        if (!LoopWhollyInStrip(hole, O, D, U, BAo, lo, hi, &nearest) &&
            !(std::fabs(nearest) <= tol && LoopWhollyInStrip(hole, O - U * (2 * tol), D, U, BAo + 2 * tol, lo, hi)))
            continue;
        if (std::any_of(childHoles.begin(), childHoles.end(), [&](const fold_detail::Loop& c) {
                return !fold_detail::LoopCrossings(hole, c).empty();
            }))
            met.push_back(hole);
    }
    return met;
}

// Whether a hole P draws lies across the far line (width BAo beyond the
// near line through O along D, U towards it) within the strip's span,
// whole again from the notch it left in the child's edge there: P's part
// of the bend zone as drawn lies past its flat edge, so a hole drawn near
// the bend sits over the strip and the child in the flat pattern. It stays
// with P while the child moves: no cut across the strip keeps it whole, as
// the part of it past any such cut goes with the child.
bool ParentHoleAcrossFarLine(const fold_detail::Piece& strip, const fold_detail::Piece& child,
                             const std::vector<PartModel::DrawnHole>& drawnHoles, std::int32_t P, std::int32_t K,
                             const Point2d& O, const Vector2d& D, const Vector2d& U, double BAo) {
    double lo = 0, hi = 0;
    std::vector<fold_detail::Loop> holes;
    if (!AlongSpan(strip, O, D, &lo, &hi) || !HolesOfNotches(child, O, D, U, BAo, lo, hi, &holes)) return false;
    return std::any_of(holes.begin(), holes.end(),
                       [&](const fold_detail::Loop& hole) { return DrawnOwner(drawnHoles, hole, P, K) == P; });
}

// P's cut-outs lying wholly in the band beyond the near line under the
// strip (inside lo..hi, short of the far line width beyond it) added to
// the strip (AddOpeningToStrip) where the cuts and joins left the strip
// whole over them: joined over the band, the strip's material fills them.
// Such a hole a hair short of the far line leaves no room for the line
// between it and the far line that shares it on the records. Nothing
// written unless the strip loses each one's own area.
bool GiveFilledBandCutOutsToStrip(ModelDb* flat, std::int32_t B, const fold_detail::Piece& pieceP,
                                  const fold_detail::CutLine& near, double lo, double hi, double width) {
    const double tol = Tol();
    fold_detail::Piece strip;
    if (!fold_detail::ReadPiece(flat, B, &strip) || strip.subs.size() != 1) return false;
    const double before = fold_detail::PieceArea(strip);
    double taken = 0;
    fold_detail::Piece given = strip;
    for (const fold_detail::Sub& sub : pieceP.subs)
        for (const fold_detail::Loop& c : sub.cutouts) {
            double deepest = 0;
            if (!LoopBeyondLine(c, near, lo, hi, &deepest) || deepest >= width - tol) continue;
            // Filled where the strip holds material at points inside it.
            double xLo = 1e300, xHi = -1e300, yLo = 1e300, yHi = -1e300;
            for (const fold_detail::Edge& e : c) {
                ReachAcross(e, Point2d(0, 0), Vector2d(1, 0), &xLo, &xHi);
                ReachAcross(e, Point2d(0, 0), Vector2d(0, 1), &yLo, &yHi);
            }
            bool filled = false;
            for (int i = 1; i < 8 && !filled; ++i)
                for (int k = 1; k < 8 && !filled; ++k) {
                    const Point2d q(xLo + (xHi - xLo) * i / 8, yLo + (yHi - yLo) * k / 8);
                    filled = fold_detail::PointInLoop(c, q) && fold_detail::PieceHolds(strip, q);
                }
            if (!filled) continue;
            if (!AddOpeningToStrip(&given, BandCutOutOfStrip(c, near))) return false;
            taken += std::fabs(fold_detail::LoopArea(c));
        }
    if (taken == 0) return false;
    const double after = fold_detail::PieceArea(given);
    if (std::fabs(before - after - taken) > tol * (1 + taken)) return false;
    return fold_detail::WritePiece(flat, B, &given, 0);
}

}  // namespace

bool OperationVisitor::Escaped(int what) {
    EscapeChecker* esc = GlobalToleranceSet ? GlobalToleranceSet->AbortCheck() : nullptr;
    return esc && esc->Check(0, 27) && esc->ConfirmAbort(what, 1);
}

int OperationVisitor::BuildFlat() {
    if (!target_ || !target_->ModelDb()) return -1;
    target_->SetFlatDb(nullptr);
    DudevuProcessor dudevu(target_);
    // The generation's own failure reports -1: a part that has no flat
    // pattern must not read as done.
    failure_.clear();
    if (!dudevu.Dudevu(0)) {
        failure_ = "the flat pattern could not be developed from the folded part";
        return -1;
    }
    ModelDb* flat = target_->FlatDb();
    // Generated, every flange of the pattern holds the holes it draws.
    std::vector<PartModel::DrawnHole>& drawnHoles = target_->DrawnHoles();
    drawnHoles.clear();
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        {
            FlangeHandle f(flat, id);
            if (f.RawId() <= 0 || f.Buffer().Type() != kFlangeType) continue;
        }
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, id, &piece)) continue;
        for (const fold_detail::Sub& sub : piece.subs)
            for (const fold_detail::Loop& hole : sub.cutouts) {
                PartModel::DrawnHole drawn;
                drawn.flange = id;
                for (const fold_detail::Edge& e : hole) drawn.edges.push_back(e.geom);
                drawnHoles.push_back(std::move(drawn));
            }
    }
    mode_ = 0;
    status_ = 0;
    exportPieces_.clear();
    Reset(kBeginFlange);
    if (!flat->WalkFlange(this, 1, 0, 2)) {
        if (status_ == 9) return -2;
        failure_ = "the flat pattern's flanges could not be walked";
        return -1;
    }
    if (!ReshapeAll()) return -1;
    target_->ModelDb()->Reset(7);
    FoldProcessor fold(target_);
    if (!fold.Fold()) {
        failure_ = "the part could not be folded again from its flat pattern";
        return -1;
    }
    return 0;
}

bool OperationVisitor::RebuildFlat() {
    ModelDb* flat = target_->FlatDb();
    flat->Reset(7);
    DudevuProcessor dudevu(target_);
    if (!dudevu.Dudevu(0)) return false;
    exportPieces_.clear();
    mode_ = 0;
    Reset(kBeginFlange);
    for (std::int32_t id = 2; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        FlangeHandle f(flat, id);
        if (f.RawId() > 0 && f.Buffer().Type() == kFlangeType && f.Buffer().Parent() != 0) exportPieces_.push_back(id);
    }
    return ReshapeAll();
}

bool OperationVisitor::ReshapeAll() {
    ModelDb* flat = target_->FlatDb();
    // The flanges met by the walk are reshaped after it, so that the walk
    // never runs over records being rewritten.
    const std::vector<std::int32_t> flanges = exportPieces_;
    exportPieces_.clear();
    for (std::int32_t id : flanges) {
        double R = 0, A = 0, NA = 0, r = 0, a = 0, na = 0;
        std::uint32_t parent = 0;
        {
            FlangeHandle f(flat, id);
            if (f.Id() <= 0) continue;
            f.Buffer().GetBendValues(&r, &a, &na);
            A = a;
            parent = f.Buffer().Parent();
        }
        {
            FlangeHandle b(flat, static_cast<std::int32_t>(parent));
            if (b.Id() <= 0 || b.Buffer().Type() != kBendType) continue;
            b.Buffer().GetBendValues(&R, &a, &NA);
        }
        status_ = ReshapeBend(id, R, A, NA, 1, 0);
        if (status_ != 0) {
            // Named by the folded part's records, which follow the part's
            // own flanges.
            std::int32_t ref = 0, parentRef = 0;
            {
                FlangeHandle f(flat, id);
                if (f.Id() > 0) ref = f.Buffer().Ref();
            }
            {
                FlangeHandle b(flat, static_cast<std::int32_t>(parent));
                const std::int32_t grand = b.Id() > 0 ? static_cast<std::int32_t>(b.Buffer().Parent()) : 0;
                FlangeHandle g(flat, grand);
                if (grand > 0 && g.Id() > 0) parentRef = g.Buffer().Ref();
            }
            const char* why = status_ == 3   ? "a bend line misses the flange it lies on"
                              : status_ == 8 ? "the strip shares no bend line with its flanges"
                              : status_ == 7 ? "its outside radius is below the thickness"
                              : status_ == 6 ? "a cut of its pieces left a loop open or lost material"
                              : status_ == kOpenedHoleAcrossNearLine
                                  ? "a hole of its parent crosses its near line and another bend's too"
                              : status_ == kHolesMeetInStrip
                                  ? "holes across its two bend lines meet in it where it cannot be parted"
                              : status_ == kHoleAcrossWholeStrip
                                  ? "a hole of one of its flanges runs right across it into the other, parting it"
                              : status_ == kRunOnLost
                                  ? "a hole of its parent across its near line at its end would cut off the parent's "
                                    "material beside it"
                              : status_ == kParentWithinZone
                                  ? "its parent is thinner than the bend's setback under it, so the bend zone would "
                                    "take all of the parent's material there"
                              : status_ == kHoleFilledByStrip
                                  ? "a hole of its parent across its near line reaches beside it or to its far line "
                                    "where it cannot be cut out of it"
                              : status_ == kHoleCutsCornerOff
                                  ? "a hole at its end across its far line cuts a corner of it or of the flange beyond "
                                    "off from the rest, and such a corner cannot be laid flat as a piece of its own"
                                             : "its records could not be written";
            failure_ = "the bend zone of the flange at part record " + std::to_string(ref) +
                       " (on the flange at part record " + std::to_string(parentRef) + ") could not be laid flat: " +
                       why;
            return false;
        }
    }
    // A parent with several strips is cut once for each: lines mated by an
    // earlier strip's build may have been written anew by a later one.
    for (std::int32_t id : flanges) {
        std::int32_t B = 0, P = 0;
        {
            FlangeHandle f(flat, id);
            if (f.Id() <= 0) continue;
            B = static_cast<std::int32_t>(f.Buffer().Parent());
        }
        {
            FlangeHandle b(flat, B);
            if (b.Id() <= 0 || b.Buffer().Type() != kBendType) continue;
            P = static_cast<std::int32_t>(b.Buffer().Parent());
        }
        MateLooseLines(flat, B, P, id);
    }
    return true;
}

void OperationVisitor::Report() {
    if (progress_) progress_->Progress(6, counter_);
}

int OperationVisitor::BeginFlange(::ModelDb* db, std::int32_t id, FlangeRecord* record) {
    if (mode_ == 1) {
        FinishBend(db);
        // Only the flange tree of the part: loose records after the root
        // (earlier exports, the collecting record) are not part of it.
        if (id != 1 && record->Parent() == 0) return 1;
        if (id == 1) {
            // Flange 1 and its first join are counted before the first bend.
            counter_ = 2;
            const bool alone = record->Child() == 0;
            exportFlange_ = static_cast<std::uint32_t>(fold_detail::AppendLooseFlange(db, kFlangeType));
            db->Read(4, 1);
            if (!exportFlange_) return 0;
            status_ = 0;
            if (alone) {
                // A part of one flange: its outline is the whole flat.
                FoldWorkSet ws(db);
                const int code = ws.SpliceFlange(static_cast<std::int32_t>(exportFlange_), 1, joins_.get());
                rootJoined_ = true;
                db->Read(4, 1);
                status_ = code == 2 || code == 0 ? 0 : code;
            }
            return status_ == 0 ? 2 : 0;
        }
        if (record->Type() == kBendType) {
            status_ = JoinBend(db, id, record);
            // The joins read other records through the model's own buffers:
            // the walk goes on from this bend.
            db->Read(4, id);
            if (status_ != 0) return 0;
            walkedBend_ = id;
            walkedBendLines_ = false;
            walkedMiddle_ = false;
            zoneLines_.clear();
        }
        return 2;
    }
    status_ = 0;
    if (record->Type() == kFlangeType && id != 1 && record->Parent() != 0) exportPieces_.push_back(id);
    if (Escaped(3)) {
        status_ = 9;
        return 0;
    }
    return 2;
}

int OperationVisitor::JoinBend(::ModelDb* flat, std::int32_t id, FlangeRecord* record) {
    const std::int32_t P = static_cast<std::int32_t>(record->Parent());
    const std::int32_t Q = static_cast<std::int32_t>(record->Child());
    const std::int32_t into = static_cast<std::int32_t>(exportFlange_);
    if (!into || !joins_) return 1;
    FoldWorkSet ws(flat);
    // A piece without material adds nothing (2); one that shares no line
    // with what is collected stays an outline of its own (8) and the export
    // goes on with it.
    auto join = [&](std::int32_t b) {
        const int code = ws.SpliceFlange(into, b, joins_.get());
        return code == 2 || code == 8 ? 0 : code;
    };
    // One report per join, counted as the joins go: the first bend of
    // flange 1 joins flange 1 (counted at the start), every other bend is
    // one more, and its child flange another, so the count ends at the
    // number of flange records and the export shows 100 %.
    if (P != 1) ++counter_;
    Report();
    int result = 0;
    if (!rootJoined_) {
        // The walk's first bend is flange 1's first child.
        rootJoined_ = true;
        result = join(1);
    }
    if (result == 0) result = join(id);
    if (result == 0 && Q) {
        ++counter_;
        Report();
        result = join(Q);
    }
    return result;
}

int OperationVisitor::VisitElement(::ModelDb*, std::int32_t id, ElementRecord* record, void*, int) {
    if (mode_ != 1 || !walkedBend_ || !exportBendLines_ || !record) return 2;
    const int pm = record->PointMode();
    if (pm == 2 || pm == 3) zoneLines_.push_back(id);
    return 2;
}

int OperationVisitor::EndFigure(::ModelDb* db, std::int32_t, FigureRecord* record, int) {
    constexpr int kBorderOuter = 14;
    if (mode_ != 1 || !walkedBend_ || walkedBendLines_ || !record || record->Type() != kBorderOuter) return 2;
    if (!exportMoldLines_ && !exportMiddleLine_ && !exportBendLines_) return 2;
    walkedBendLines_ = true;
    ModelCursor c(1);
    if (db->Read(4, walkedBend_, &c) != walkedBend_) return 2;
    FlangeRecord r;
    r.Load(c.GetFlangeBuffer()->Data());
    walkedMiddle_ = ExportBend(db, walkedBend_, &r);
    return 2;
}

int OperationVisitor::EndFlange(::ModelDb* db, std::int32_t, FlangeRecord*) {
    if (mode_ == 1) FinishBend(db);
    return 2;
}

void OperationVisitor::FinishBend(::ModelDb* db) {
    if (!walkedBend_) return;
    const std::int32_t id = walkedBend_;
    walkedBend_ = 0;
    if (!walkedBendLines_ && (exportMoldLines_ || exportMiddleLine_ || exportBendLines_)) {
        // A bend whose outline is no outer border still has its lines.
        ModelCursor c(1);
        if (db->Read(4, id, &c) == id) {
            FlangeRecord r;
            r.Load(c.GetFlangeBuffer()->Data());
            walkedMiddle_ = ExportBend(db, id, &r);
        }
    }
    walkedBendLines_ = false;
    if (exportBendLines_ && walkedMiddle_ && !zoneLines_.empty()) {
        // The bend-zone lines of the outlines, each running as its outline
        // runs counterclockwise.
        std::sort(zoneLines_.begin(), zoneLines_.end());
        fold_detail::Piece pb;
        fold_detail::ReadPiece(db, id, &pb);
        for (const fold_detail::Sub& s : pb.subs)
            for (const fold_detail::Edge& e : s.outline)
                if (e.IsBendLine() && std::binary_search(zoneLines_.begin(), zoneLines_.end(), e.source)) {
                    ExportLine l;
                    l.line = e.geom;
                    l.line.SetStyle(2);
                    l.pointMode = e.pointMode;
                    exportLines_.push_back(l);
                }
    }
    walkedMiddle_ = false;
    zoneLines_.clear();
}

void OperationVisitor::MoveSubtree(std::int32_t flange, double dx, double dy) {
    ModelDb* flat = target_->FlatDb();
    std::vector<std::int32_t> todo{flange};
    const Vector2d v(dx, dy);
    for (std::size_t k = 0; k < todo.size() && k <= flat->Count(4); ++k) {
        const std::int32_t id = todo[k];
        Point2d o(0, 0);
        Vector2d x(1, 0);
        {
            FlangeHandle h(flat, id);
            if (h.Id() <= 0) continue;
            h.GetFrame2d(nullptr, nullptr, &o, &x);
            for (auto c = static_cast<std::int32_t>(h.Buffer().Child()); c > 0;) {
                todo.push_back(c);
                FlangeHandle ch(flat, c);
                if (ch.Id() <= 0) break;
                c = static_cast<std::int32_t>(ch.Buffer().Brother());
            }
        }
        // One at a time, so that partners across the moved records follow.
        fold_detail::Piece p;
        if (!fold_detail::ReadPiece(flat, id, &p)) continue;
        fold_detail::Translate(&p, v);
        fold_detail::WritePiece(flat, id, &p, 0);
        for (PartModel::DrawnHole& drawn : target_->DrawnHoles())
            if (drawn.flange == id)
                for (Entity2d& e : drawn.edges) e = e.Translated(v);
        FlangeHandle h(flat, id);
        const Point2d n(o.x() + dx, o.y() + dy);
        h.SetFrame2d(&n, &x, nullptr);
    }
}

int OperationVisitor::BuildStrip(std::int32_t P, std::int32_t B, std::int32_t K, const Vector2d& D, const Vector2d& U,
                                  double width, Point2d* E1, Point2d* E2) {
    ModelDb* flat = target_->FlatDb();
    FoldWorkSet ws(flat);
    auto lineAt = [&](const Point2d& at) {
        Entity2d l;
        l.SetLine(at, at + D);
        return l;
    };
    auto hasFigures = [&](std::int32_t id) {
        FlangeHandle h(flat, id);
        if (h.RawId() <= 0) return false;
        FlangeRecord r;
        r.Load(h.Buffer().Data());
        return r.FirstFigure().Index() != 0;
    };
    Entity2d L1 = lineAt(*E1), L2 = lineAt(*E2);
    const Point2d nearAt = *E1;
    const std::int32_t N1 = fold_detail::AppendLooseFlange(flat, kFlangeType);
    const std::int32_t N2 = fold_detail::AppendLooseFlange(flat, kFlangeType);
    if (!N1 || !N2) {
        fold_detail::DropFlange(flat, N1);
        fold_detail::DropFlange(flat, N2);
        return 1;
    }
    // Where the strip meets P along the near line: P gives up its run-on
    // there only. A strip narrower than P's edge cuts a notch out of P
    // where P holds material beside the strip's ends.
    double lo = 0, hi = 0;
    fold_detail::Piece pieceP, pieceB;
    const bool spanKnown = fold_detail::ReadPiece(flat, P, &pieceP) && fold_detail::ReadPiece(flat, B, &pieceB) &&
                           AlongSpan(pieceB, *E1, D, &lo, &hi);
    if (spanKnown) {
        // A hole of P reaching past the far line into the child (running
        // right across the strip, or drawn in P's run-on) lies, laid flat,
        // in the child beyond the line as well: the strip is built without
        // it and the hole cut out of the three flanges after. A hole of the
        // child it crosses in the flat (one across the far line) is taken
        // out of the child too and cut out with it, the two one opening.
        // Where it meets another hole (of P or the strip), the shares of
        // meeting holes below take it.
        fold_detail::Piece without = pieceP, pieceK;
        if (K) fold_detail::ReadPiece(flat, K, &pieceK);
        std::vector<fold_detail::Loop> across =
            TakeHolesPastOtherLine(&without, *E1, D, U, lo, hi, width, false, &pieceK);
        std::vector<fold_detail::Loop> aside = across;
        fold_detail::Piece childWithout = pieceK;
        if (K) ReachOnNearLineForHolesInStrip(&across, &childWithout, *E1, D, U, lo, hi, width);
        bool apart = K && (aside.empty() || UniteChildCutOutsWith(&aside, &childWithout));
        bool takenFromChild = false;
        if (apart) {
            // So does a hole of the child reaching past the near line: one
            // across the far line whose part before it is deeper than the
            // strip (a sharp bend's setback is more than its allowance), or
            // one drawn in the child's run-on: laid flat, it runs on into
            // P. The cut along the far line would drop it with the child's
            // part there, leaving the strip and P whole over it.
            const std::vector<fold_detail::Loop> childAcross =
                TakeHolesPastOtherLine(&childWithout, *E1, D, U, lo, hi, width, true, &without);
            // Such a hole meeting a hole of P across the near line in the
            // flat (P's slot reaching into the strip where the child's hole
            // runs on into P): the two one opening, P's taken out of P as
            // well and the union cut out at the flat place. The strip is
            // parted where the child's own hole spans it.
            std::vector<fold_detail::Loop> opened = childAcross;
            if (!opened.empty() && !UniteChildCutOutsWith(&opened, &without)) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                return kHoleAcrossWholeStrip;
            }
            aside.insert(aside.end(), opened.begin(), opened.end());
            across.insert(across.end(), childAcross.begin(), childAcross.end());
            takenFromChild = !childAcross.empty();
        }
        apart = apart && !aside.empty();
        for (const fold_detail::Loop& hole : aside)
            apart = apart && !MeetsCutOuts(hole, {&without, &pieceB, &childWithout});
        if (!apart && takenFromChild) {
            // A hole of the child laid across the whole strip that cannot be
            // taken aside (it meets another hole no union takes): the cut
            // along the far line would leave the strip whole over its part
            // there. Refused by name, not a flat with the hole filled.
            fold_detail::DropFlange(flat, N1);
            fold_detail::DropFlange(flat, N2);
            return kHoleAcrossWholeStrip;
        }
        if (apart) {
            fold_detail::DropFlange(flat, N1);
            fold_detail::DropFlange(flat, N2);
            std::size_t childHoles = 0, leftHoles = 0;
            for (const fold_detail::Sub& sub : pieceK.subs) childHoles += sub.cutouts.size();
            for (const fold_detail::Sub& sub : childWithout.subs) leftHoles += sub.cutouts.size();
            bool cornerOff = false;
            if (!fold_detail::WritePiece(flat, P, &without, 0) ||
                (leftHoles != childHoles && !fold_detail::WritePiece(flat, K, &childWithout, 0)) ||
                BuildStrip(P, B, K, D, U, width, E1, E2) != 0 ||
                !OpenHolesAcrossStrip(flat, P, B, K, aside, across, *E1, D, U, width, &cornerOff))
                return cornerOff ? kHoleCutsCornerOff : kHoleAcrossWholeStrip;
            return 0;
        }
    }
    // The near line running past P's far side under the whole strip (P
    // thinner than the setback there): no flat of P is left for the strip
    // to meet. Refused by name, not a flat that keeps P's material in the
    // zone.
    if (spanKnown && !ReachesLineWithin(pieceP, *E1, D, U, lo, hi)) {
        fold_detail::DropFlange(flat, N1);
        fold_detail::DropFlange(flat, N2);
        return kParentWithinZone;
    }
    if (spanKnown) {
        const fold_detail::CutLine near{*E1, D};
        // P is sampled this far past the near line: inside its run-on over
        // the strip (or beside it, where P already ends on the line under
        // the strip), which a bend of a few degrees with a sharp inside
        // corner keeps shallower than the usual depth. Sampled past it, P
        // read as ending on the near line: the strip was refused, or the
        // far line's cut of a reloaded part handed both sides the child.
        double d = NotchDepth();
        for (double a : {(lo + hi) / 2, lo - NotchDepth(), hi + NotchDepth()}) {
            const double runOn = RunOnFrom(pieceP, *E1 + D * a, U);
            if (runOn > 0 && runOn <= NotchDepth()) d = std::min(d, runOn / 2);
        }
        // A hole of P meeting the near line at a joint just off it: the
        // joint put on the line, or the cut along it would end the hole's
        // elements short of the strip's new edge. So is a corner of P's
        // outline just off the line (a relief slot's bottom a hair short of
        // it or past it): the cut would end P's edge at the corner and start
        // the new one on the line beside it, the piece between too short to
        // be an element, and P's loop would stay open by it.
        fold_detail::Piece onLine = pieceP;
        const int band = BandCutOutsOntoNearLine(&onLine, near, lo, hi, width);
        const int joints = fold_detail::PutCutOutJointsOnLine(&onLine, near);
        const int corners = fold_detail::PutOutlineCornersOnLine(&onLine, near, lo, hi);
        if (band + joints + corners > 0 && fold_detail::WritePiece(flat, P, &onLine, 0))
            fold_detail::ReadPiece(flat, P, &pieceP);
        // P's shape is asked, not its material: a hole of P reaching over
        // the near line must not read as P ending there.
        auto holds = [&](double a) { return OutlineHolds(pieceP, *E1 + D * a + U * d); };
        const double mid = (lo + hi) / 2;
        if (holds(mid) && ShareCutOutsAcrossNearLine(&ws, flat, P, B, pieceP, pieceB, L1, *E1, D, U, lo, hi, width)) {
            fold_detail::DropFlange(flat, N1);
            fold_detail::DropFlange(flat, N2);
            return FinishStrip(&ws, P, B, K, L1, L2, false);
        }
        if (!holds(mid) && NearLinePieces(pieceP, near) > 1 &&
            NearLinePieces(pieceB, near) > 1) {
            // P and the strip already meet on the near line round the two
            // parts of a cut-out reaching over it (a pattern folded from
            // its own flat; P may run on beside the strip with its own
            // material, a tab's parent without relief slots): joined and
            // cut again there, the cut would run through the cut-out where
            // its parts meet. The child already ends on the far line too,
            // which a cut there would meet at the corners where it and the
            // strip meet.
            fold_detail::DropFlange(flat, N1);
            fold_detail::DropFlange(flat, N2);
            // The cut-out's part in the strip comes from the bend as a
            // polyline: made the arc it was again.
            fold_detail::Piece fitted = pieceB;
            if (fold_detail::FitPolylines(flat, &fitted) > 0) fold_detail::WritePiece(flat, B, &fitted, 0);
            const int finished = FinishStrip(&ws, P, B, 0, L1, L2, false);
            if (K) {
                MateLooseLines(flat, B, P, K);
                ModelWalker owners(flat, nullptr);
                owners.WalkWithOwnerTypes(EntityRef(EntityRef::Kind::Flange, K, 0),
                                          EntityRef(EntityRef::Kind::Flange, K, 0));
            }
            return finished;
        }
        if (!holds(mid) && RunsOnBeside(pieceP, near) && HoldsBeyondLineWithin(pieceP, *E1, D, U, lo, hi, d) &&
            !HoleCornersBeyondLine(pieceP, *E1, D, U, lo, hi)) {
            // P ends on the near line over part of the span only, where a
            // hole across this line and another strip's was opened onto
            // P's edge by that strip: the rest of the span is P's material
            // under the strip, which mating cannot lay flat. Where the hole
            // also crosses a side line of the strip, P is cut across through
            // it and the band under the strip handed to the strip, P's
            // material beside the strip left a face of its own where it
            // meets the rest only round the strip; otherwise refused, not a
            // flat with the strip lying over P.
            fold_detail::DropFlange(flat, N1);
            fold_detail::DropFlange(flat, N2);
            if (ShareHolesAcrossSides(&ws, flat, P, B, L1, *E1, D, U, lo, hi, width,
                                      HoldsBesideEnd(pieceP, *E1, D, U, lo - d, width),
                                      HoldsBesideEnd(pieceP, *E1, D, U, hi + d, width), true))
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            return kOpenedHoleAcrossNearLine;
        }
        if (!holds(mid) && (RunsOnBeside(pieceP, near) || CornerKeptBeside(pieceP, *E1, D, U, lo, hi))) {
            // P already ends on the near line where the strip meets it (a
            // pattern folded from its own flat): only its run-on beside the
            // strip, or a corner's sliver there, lies beyond the line, and
            // that is P's own material.
            MateNearLine(flat, pieceP, pieceB, near, lo, hi);
            fold_detail::DropFlange(flat, N1);
            fold_detail::DropFlange(flat, N2);
            // A cut-out's part in the strip comes from the bend as a
            // polyline: made the arc it was again before the far line's
            // cut, which misses the child joined with a strip holding it.
            {
                fold_detail::Piece fitted;
                if (fold_detail::ReadPiece(flat, B, &fitted) && fold_detail::FitPolylines(flat, &fitted) > 0)
                    fold_detail::WritePiece(flat, B, &fitted, 0);
            }
            return FinishStrip(&ws, P, B, K, L1, L2, false);
        }
        // A corner of P narrower than a right angle beside an end of the
        // strip where it holds nothing near the line on either side (its
        // edge cuts across the band there), and nothing beside the strip
        // near the line at the other end: P keeps the corner's sliver beside
        // the band, which a cut along the near line would hand the strip.
        // The notch cut out of P's outline in one step.
        if (!((holds(lo + d) || holds(hi - d)) && (holds(lo - d) || holds(hi + d))) &&
            CornerBesideSpan(pieceP, near, lo, hi)) {
            fold_detail::Piece holding = pieceB, notched, pieceK;
            if (K) fold_detail::ReadPiece(flat, K, &pieceK);
            // On the records first: cut across where what the near line
            // cuts off runs on past an end of the strip, the corner beyond
            // that cut stays a face of P of its own.
            if (GiveBandCutOutsTo(pieceP, near, lo, hi, width, &holding) &&
                CutNotch(&ws, flat, P, pieceB, pieceK, L1, *E1, D, U, lo, hi, width, holds(lo - d), holds(hi + d),
                         NotchCut{}.HoldingBandHoles(holding.subs[0].cutouts.size() -
                                                     pieceB.subs[0].cutouts.size())) &&
                (holding.subs[0].cutouts.size() == pieceB.subs[0].cutouts.size() ||
                 fold_detail::WritePiece(flat, B, &holding, 0))) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                CutLineToFace(flat, B, P, L1);
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            }
            // A hole of P across the near line between corners of P at both
            // ends: shared and notched on the records, the strip cut across
            // between the holes and each corner.
            holding = pieceB;
            if (GiveBandCutOutsTo(pieceP, near, lo, hi, width, &holding) &&
                holding.subs[0].cutouts.size() == pieceB.subs[0].cutouts.size() &&
                ShareCutOutsBesideCorner(&ws, flat, P, B, pieceP, pieceB, pieceK, L1, *E1, D, U, lo, hi, width,
                                         holds(lo - d), holds(hi + d), holds(lo + d), holds(hi - d))) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                CutLineToFace(flat, B, P, L1);
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            }
            holding = pieceB;
            if (GiveBandCutOutsTo(pieceP, near, lo, hi, width, &holding) &&
                fold_detail::NotchPiece(pieceP, near, lo, hi, 3, NearLineOf(pieceB, near, lo, hi), &notched) &&
                (holding.subs[0].cutouts.size() == pieceB.subs[0].cutouts.size() ||
                 fold_detail::WritePiece(flat, B, &holding, 0)) &&
                fold_detail::WritePiece(flat, P, &notched, 0)) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                CutLineToFace(flat, B, P, L1);
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            }
        }
        // P holds material under the strip at one of its ends (at both
        // unless a corner of P cuts across the band beside the other) and
        // beside it: the strip's notch is cut out of P.
        // Holes of P wholly in the notch stay in the strip at their place.
        fold_detail::Piece holding = pieceB;
        // P's material beside an end of the strip, narrower than the probes'
        // depth (the strip ending a few hundredths short of P's corner), is
        // found a few tolerances beside the end.
        const double near3 = 3 * Tol();
        // A relief slot beside an end ending a hair short of the near line
        // leaves P's material there just past the line only.
        auto pastLine = [&](double a) { return !holds(a) && OutlineHolds(pieceP, *E1 + D * a - U * d); };
        // Thinner than that (P's side parallel to the end, a few thousandths
        // beyond it), it is found by how far P runs on from the end.
        const bool besideLo = holds(lo - d) || holds(lo - near3) || pastLine(lo - d) ||
                              ThinRunOnBeside(pieceP, *E1, D, U, lo, D * -1.0, d) > 0,
                   besideHi = holds(hi + d) || holds(hi + near3) || pastLine(hi + d) ||
                              ThinRunOnBeside(pieceP, *E1, D, U, hi, D, d) > 0;
        if ((holds(lo + d) || holds(hi - d)) && (besideLo || besideHi) &&
            GiveBandCutOutsTo(pieceP, near, lo, hi, width, &holding)) {
            const std::size_t given = holding.subs[0].cutouts.size() - pieceB.subs[0].cutouts.size();
            const bool gave = given > 0;
            fold_detail::Piece pieceK;
            if (K) fold_detail::ReadPiece(flat, K, &pieceK);
            // The cuts and joins drop what lies under the strip with the
            // band: holes of P wholly in it, which the strip has taken at
            // their place, go with it.
            if (CutNotch(&ws, flat, P, pieceB, pieceK, L1, *E1, D, U, lo, hi, width, besideLo, besideHi,
                         NotchCut{}.HoldingBandHoles(given)) &&
                (!gave || fold_detail::WritePiece(flat, B, &holding, 0))) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                // Where P's edge leaves the near line before the strip ends
                // (a corner of P beside the strip's end), the strip's near
                // edge beyond it faces nothing: a plain edge.
                CutLineToFace(flat, B, P, L1);
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            }
            // A hole of P reaching over the near line under the strip: its
            // near part a notch of P's new edge, its far part one of the
            // strip's near edge, on the records where they take the shape.
            if (!gave &&
                ShareCutOutsUnderTab(&ws, flat, P, B, L1, *E1, D, U, lo, hi, width, holds(lo - d), holds(hi + d))) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            }
            // A side running on through P past the band into another
            // strip's notch or an opened hole: the band cut off first. The
            // sides are cut where P holds material beside the ends as found
            // above, a run-on thinner than the probes' depth included, or it
            // would go with the band.
            // P's side crossing the strip's end line inside the band a few
            // thousandths past the end: the wedge between them goes with
            // the band, as the cut along the band leaves it (the notch tried
            // again without faces lying wholly beside the strip's ends).
            fold_detail::Piece notched, trimmed;
            auto cutInBand = [&](const fold_detail::Piece& notch) {
                return CutNotchInBand(&ws, flat, P, pieceP, pieceB, pieceK, L1, *E1, D, U, lo, hi, width, besideLo,
                                      besideHi, given, notch) &&
                       (!gave || fold_detail::WritePiece(flat, B, &holding, 0));
            };
            if (fold_detail::NotchPiece(pieceP, near, lo, hi, 3, NearLineOf(pieceB, near, lo, hi), &notched) &&
                (cutInBand(notched) ||
                 (WithoutSliversBesideEnds(notched, pieceP, *E1, D, lo, hi, &trimmed) && cutInBand(trimmed)))) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                CutLineToFace(flat, B, P, L1);
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            }
            // The shapes the cuts and joins cannot leave as they were (a side
            // of the strip running across another strip's bend line or a hole
            // of P reaching to the near line, a corner of P beside the strip
            // beyond the near line): the notch cut out of P's outline in one
            // step.
            if (fold_detail::NotchPiece(pieceP, near, lo, hi, 3, NearLineOf(pieceB, near, lo, hi), &notched) &&
                (!gave || fold_detail::WritePiece(flat, B, &holding, 0)) && fold_detail::WritePiece(flat, P, &notched, 0)) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                CutLineToFace(flat, B, P, L1);
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            }
            // A hole of P reaching over the near line under the strip: its
            // near part a notch of P's new edge, its far part one of the
            // strip's near edge (the band of P beyond the line, which held
            // it, is dropped); the cut-out is whole again where the two
            // edges meet.
            // On the records where the cuts and joins can take it; the notch
            // cut round the cut-out in memory where they cannot.
            if ((gave && ShareCutOutsUnderTab(&ws, flat, P, B, L1, *E1, D, U, lo, hi, width, holds(lo - d),
                                              holds(hi + d))) ||
                (SideOpensHoleAcrossNearLine(pieceP, *E1, D, U, lo, hi, width, holds(lo - d), holds(hi + d)) &&
                 ShareCutOutsUnderTab(&ws, flat, P, B, L1, *E1, D, U, lo, hi, width, holds(lo - d), holds(hi + d),
                                      true))) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            }
            // A strip running past a corner of P at one end over a hole of P
            // across the near line away from it: shared and notched on the
            // records, the strip's part over the hole apart from the corner's.
            if (!gave && ShareCutOutsBesideCorner(&ws, flat, P, B, pieceP, pieceB, pieceK, L1, *E1, D, U, lo, hi, width,
                                                  holds(lo - d), holds(hi + d), holds(lo + d), holds(hi - d))) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                CutLineToFace(flat, B, P, L1);
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            }
            // Such a hole shared on the records where a side runs on
            // through P past the band: the band cut off first.
            {
                fold_detail::Piece aroundP, aroundB = holding;
                if (fold_detail::NotchAroundCutOuts(pieceP, near, lo, hi, width, 3, &aroundP, &aroundB) &&
                    ShareCutOutsInBand(&ws, flat, P, B, pieceP, L1, *E1, D, U, lo, hi, width, holds(lo - d),
                                       holds(hi + d), aroundP, aroundB)) {
                    fold_detail::DropFlange(flat, N1);
                    fold_detail::DropFlange(flat, N2);
                    return FinishStrip(&ws, P, B, K, L1, L2, false);
                }
            }
            fold_detail::Piece strip = holding;
            if (fold_detail::NotchAroundCutOuts(pieceP, near, lo, hi, width, 3, &notched, &strip) &&
                (NotchRoundCutOutsOnRecords(&ws, flat, P, pieceP, pieceB, pieceK, L1, *E1, D, U, lo, hi, width,
                                            besideLo, besideHi, notched) ||
                 fold_detail::WritePiece(flat, P, &notched, 0)) &&
                fold_detail::WritePiece(flat, B, &strip, 0)) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                // Where P's edge leaves the near line before the strip ends
                // (a corner of P cutting across the band), the strip's near
                // edge beyond it faces nothing.
                CutLineToFace(flat, B, P, L1);
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            }
            // A hole of P across a side line of the strip and past the
            // near line: P cut across through the hole on the records.
            if (ShareHolesAcrossSides(&ws, flat, P, B, L1, *E1, D, U, lo, hi, width,
                                      HoldsBesideEnd(pieceP, *E1, D, U, lo - d, width),
                                      HoldsBesideEnd(pieceP, *E1, D, U, hi + d, width))) {
                fold_detail::DropFlange(flat, N1);
                fold_detail::DropFlange(flat, N2);
                return FinishStrip(&ws, P, B, K, L1, L2, false);
            }
        }
        // A corner of P a hair narrower than a right angle beside an end of
        // the strip ending a hair short of it, more than the tolerance: P's
        // side runs out through the band past the strip's end, P holds
        // nothing beside that end at the near line, and the sliver the
        // corner leaves beside the end meets P only through the band, which
        // takes it. The notch as the band cut off first shapes it, the
        // sliver with the notch.
        {
            const double sliverLo = besideLo ? 0 : SliverPastEnd(pieceP, *E1, D, U, lo, -1),
                         sliverHi = besideHi ? 0 : SliverPastEnd(pieceP, *E1, D, U, hi, 1);
            fold_detail::Piece holding = pieceB, notched, pieceK;
            if ((sliverLo > 0 || sliverHi > 0) && (besideLo || besideHi) && (holds(lo + d) || holds(hi - d)) &&
                GiveBandCutOutsTo(pieceP, near, lo, hi, width, &holding)) {
                const std::size_t given = holding.subs[0].cutouts.size() - pieceB.subs[0].cutouts.size();
                if (K) fold_detail::ReadPiece(flat, K, &pieceK);
                const double from = sliverLo > 0 ? lo - sliverLo - Tol() : lo,
                             to = sliverHi > 0 ? hi + sliverHi + Tol() : hi;
                if (fold_detail::NotchPiece(pieceP, near, from, to, 3, NearLineOf(pieceB, near, lo, hi), &notched) &&
                    CutNotchInBand(&ws, flat, P, pieceP, pieceB, pieceK, L1, *E1, D, U, lo, hi, width, besideLo,
                                   besideHi, given, notched) &&
                    (given == 0 || fold_detail::WritePiece(flat, B, &holding, 0))) {
                    fold_detail::DropFlange(flat, N1);
                    fold_detail::DropFlange(flat, N2);
                    CutLineToFace(flat, B, P, L1);
                    return FinishStrip(&ws, P, B, K, L1, L2, false);
                }
            }
        }
    }
    // The split below cuts P only over the spans of its material that meet
    // the strip where they can be told apart; elsewhere along the whole line.
    const bool spansKept = spanKnown && KeepCrossingsIn(&ws, flat, P, L1, *E1, D, lo, hi);
    if (spanKnown) {
        // A hole across this near line and another strip's, opened onto P's
        // edge by that strip where P holds material at the middle of the
        // span: the band's cut would leave P's material between the two
        // lines in two faces, joined only through the strips, which the
        // split and join below cannot build; they left P lying under the
        // strip. Refused, not a flat that lost the band's material. Only
        // what the split cuts is looked at: such a hole crossing the line
        // beside the strip, past a relief slot, parts nothing there.
        std::vector<Point2d> cut;
        for (int i = 1; spansKept && i <= ws.PointList()->Count(); ++i) {
            Point2d at(0, 0);
            ws.PointList()->Read(&at, i);
            cut.push_back(at);
        }
        fold_detail::Piece now;
        if (fold_detail::ReadPiece(flat, P, &now) &&
            FacesBehindLine(now, fold_detail::CutLine{*E1, D}, U, spansKept ? &cut : nullptr) > FacesOf(now)) {
            fold_detail::DropFlange(flat, N1);
            fold_detail::DropFlange(flat, N2);
            return kOpenedHoleAcrossNearLine;
        }
    }
    int code = 0;
    if (spansKept)
        code = ws.SplitFlange(&L1, P, N1, 0, 2, 0);
    else
        code = ws.SplitFlange(&L1, P, N1, 0, 2, 1);
    // The near line missing P (the generated flange ends on it) forces the
    // join: the strip has to be joined to P before it can be cut off again.
    bool forced = code == 3;
    if (!forced) ws.SetFlag(P);
    int join = ws.JoinFlanges(N1, B, N2, 1, forced ? 1 : 0, 0);
    if (join == 2) {
        // N1 had nothing: the strip alone stands in N2 and P is joined to it.
        if (!hasFigures(N2)) {
            ModelCursor at(1);
            if (flat->Read(4, N2, &at) == N2) {
                ModelWalker copier(flat, &at);
                copier.Copy(EntityRef(EntityRef::Kind::Flange, B, 0), EntityRef(EntityRef::Kind::Flange, B, 0), 1, 0);
                flat->Read(4, N2, &at);
                flat->Flush(4, &at);
            }
        }
        join = ws.JoinFlanges(P, N2, N1, 1, 1, 0);
        if (join == 0) {
            const Entity2d Lm = lineAt(Point2d((E1->x() + E2->x()) / 2, (E1->y() + E2->y()) / 2));
            FoldWorkSet middle(flat);
            middle.SplitFlange(&Lm, P, P, N2, 2, 1);
        }
    }
    code = join;
    fold_detail::DropFlange(flat, N2);
    if (join == 8) {
        // Nothing shared: the strip is cut where the join found P's edge,
        // and the bend lines P shares with it take the strip's point modes.
        fold_detail::DropFlange(flat, N1);
        *E1 = *ws.Point();
        L1 = lineAt(*E1);
        code = ws.SplitFlange(&L1, B, 0, B, 2, 1);
        if (code == 3) {
            ws.JoinFlanges(P, B, P, 1, 1, 0);
            code = ws.SplitFlange(&L1, P, P, B, 2, 1);
        } else {
            Entity2d scratch;
            ModelCursor local(1);
            SplitLineVisitor marks(flat, &ws, nullptr, nullptr, P, 0, &scratch, &local,
                                   SplitLineVisitor::Mode::GivePartnerModes);
            flat->WalkFlange(&marks, B, B, 2);
        }
        *E2 = *E1 + U * width;
        L2 = lineAt(*E2);
        forced = true;
    } else if (!forced) {
        fold_detail::GiveFigures(flat, N1, P, true);
        fold_detail::DropFlange(flat, N1);
    } else {
        code = ws.SplitFlange(&L1, N1, P, B, 2, 1);
        fold_detail::DropFlange(flat, N1);
    }
    if (spanKnown && join != 8) {
        // A hole of P left filled under the strip is not a flat: named.
        if (OpenNearCutOutsOntoStrip(flat, B, pieceP, fold_detail::CutLine{*E1, D}, U, lo, hi, width) < 0)
            return kHoleFilledByStrip;
        GiveFilledBandCutOutsToStrip(flat, B, pieceP, fold_detail::CutLine{*E1, D}, lo, hi, width);
    }
    const int last = FinishStrip(&ws, P, B, K, L1, L2, forced);
    // A hole of P running right across the strip into the child parts the
    // strip, which no cut along the two lines lays: named, not left to the
    // cut that missed.
    if ((K ? last : code) != 0 && spanKnown && HoleAcrossWholeStrip(pieceP, nearAt, D, U, lo, hi, width))
        return kHoleAcrossWholeStrip;
    // So is a strip the cuts laid whole past such a hole (one meeting a
    // hole of the child): the hole's part across it would be lost.
    if ((K ? last : code) == 0 && spanKnown && K) {
        fold_detail::Piece laid;
        if (fold_detail::ReadPiece(flat, B, &laid) &&
            StripHoldsHoleAcrossIt(laid, pieceP, nearAt, D, U, lo, hi, width))
            return kHoleAcrossWholeStrip;
    }
    // The cut along the whole near line keeps P's run-on beside the strip
    // by the crossings it keeps; where a hole of P across the line at an
    // end of the strip leads it astray, the run-on is lost: named, not a
    // flat short of P's material.
    if ((K ? last : code) == 0 && spanKnown) {
        fold_detail::Piece now;
        if (fold_detail::ReadPiece(flat, P, &now) && LostBesideStrip(pieceP, now, nearAt, D, U, lo, hi))
            return kRunOnLost;
    }
    return K ? last : code;
}

int OperationVisitor::FinishStrip(FoldWorkSet* ws, std::int32_t P, std::int32_t B, std::int32_t K,
                                  const Entity2d& L1, const Entity2d& L2, bool forced) {
    ModelDb* flat = target_->FlatDb();
    int code = 0;
    // Set where the child gave the strip cut-outs touching the far line: one
    // meeting the notch of a hole of P parts the strip there, its far line
    // with it, which the cut along that line does not see in the child.
    bool given = false;
    if (K) {
        const bool ends = EndsOnLineInPieces(flat, K, B, L2);
        if (!ends) {
            given = GiveChildCutOutsToStrip(flat, B, K, L1, L2);
            JointsOntoLine(flat, K, L2);
            // The cut meets the child where the strip lies along the line:
            // a corner of the child beside the line's carrier past the
            // strip's end (a notch beside the tab) stays where it is.
            fold_detail::Piece strip;
            fold_detail::CutLine far;
            double lo = 0, hi = 0;
            const bool spanned = fold_detail::MakeCutLine(L2, &far) && fold_detail::ReadPiece(flat, B, &strip) &&
                                 AlongSpan(strip, far.origin, far.dir, &lo, &hi);
            OutlineCornersOntoLine(flat, K, L2, far.origin, spanned ? lo : -1e300, spanned ? hi : 1e300);
        }
        // On the records where the cuts and joins can take it; the notch
        // cut round the cut-out in memory where they cannot.
        const bool shared = !ends && (ShareChildCutOutsAcrossFarLine(ws, flat, B, K, L1, L2) ||
                                      ShareMeetingCutOutsAlongChord(ws, flat, P, B, K, L1, L2) ||
                                      ShareMeetingCutOutsAlongSlantChord(ws, flat, P, B, K, L1, L2) ||
                                      ShareHolePartsOfBothEdgesAcrossStrip(ws, flat, P, B, K, L1, L2));
        const bool opened = !ends && !shared && OpenChildCutOuts(flat, B, K, L1, L2);
        if (shared || opened) {
            code = 0;
        } else if (ends) {
            // The child already ends on the far line round a cut-out opened
            // onto it (a pattern folded from its own flat): a cut or a join
            // there would trace the opened cut-out as material. Its part in
            // the strip, which comes from the bend as a polyline, is made
            // the arc it was again.
            code = 0;
            fold_detail::Piece fitted;
            if (fold_detail::ReadPiece(flat, B, &fitted) && fold_detail::FitPolylines(flat, &fitted) > 0)
                fold_detail::WritePiece(flat, B, &fitted, 0);
        } else {
            code = ws->SplitFlange(&L2, K, 0, K, 3, 1);
        }
        if (!ends && !opened && (code == 3 || forced)) {
            ws->JoinFlanges(K, B, K, 1, 1, 0);
            // A hole whose parts in the strip and the child met on the far
            // line a hair beside it (a pattern folded from its own flat, cut
            // there through the circle's joint) is one arc either side of
            // that joint once joined: turned onto the line, the cut meets
            // both arcs where they end.
            {
                fold_detail::Piece joined;
                fold_detail::CutLine far;
                if (fold_detail::MakeCutLine(L2, &far) && fold_detail::ReadPiece(flat, K, &joined) &&
                    fold_detail::PutOutlineCircleJointsOnLine(&joined, far) > 0)
                    fold_detail::WritePiece(flat, K, &joined, 0);
            }
            code = ws->SplitFlange(&L2, K, B, K, 3, 1);
        }
    }
    BridgeStripPoints(flat, B);
    {
        // A hole wholly inside the bend zone comes from the bend as a closed
        // polyline: made the arc it was again.
        fold_detail::Piece fitted;
        if (fold_detail::ReadPiece(flat, B, &fitted) && fold_detail::FitPolylines(flat, &fitted) > 0)
            fold_detail::WritePiece(flat, B, &fitted, 0);
    }
    {
        std::int32_t child = K;
        if (!child) {
            FlangeHandle h(flat, B);
            if (h.RawId() > 0) child = static_cast<std::int32_t>(h.Buffer().Child());
        }
        ChordsBackOntoHoleCircles(flat, B, {P, child});
    }
    {
        // A hole's part in the strip may come as two arcs of its circle
        // (the circle's seam lies in it, and another strip's cut along the
        // same line cut the circle at its crossings first): made one arc,
        // or the bend gives the shorter back as too few chords to be made
        // an arc again.
        fold_detail::Piece merged;
        if (fold_detail::ReadPiece(flat, B, &merged)) {
            int count = 0;
            for (fold_detail::Sub& sub : merged.subs) {
                count += fold_detail::MergeSplitArcs(&sub.outline);
                for (fold_detail::Loop& c : sub.cutouts) count += fold_detail::MergeSplitArcs(&c);
            }
            if (count > 0) fold_detail::WritePiece(flat, B, &merged, 0);
        }
    }
    {
        // A hole of the parent across the near line and one of the child
        // across the far line meeting in the strip: its two notches overlap
        // and its outline runs across itself. The strip keeps only the
        // material beside them, in as many pieces as they leave it (one
        // either side where they meet right across it).
        fold_detail::Piece parted;
        if (K && fold_detail::ReadPiece(flat, B, &parted)) {
            const int added = fold_detail::PartSelfCrossingOutlines(&parted);
            if (added > 0)
                fold_detail::WritePiece(flat, B, &parted, 0);
            else if (added < 0)
                code = kHolesMeetInStrip;
        }
    }
    // A hole of the parent wholly in the band the strip took meeting the
    // notch of a child's hole across the far line. The opening they make
    // runs right across the strip; where its back touches the near line at
    // a point, it parts the strip's line there, and P's line is parted at
    // the same point so that each part of the strip meets P along a line
    // of its own.
    if (K && code == 0 && OpenCutOutsOntoStripNotches(flat, B)) CutLineToFace(flat, P, B, L1);
    // A thickness point on a bend line is no corner of the part: the cuts
    // and joins leave those of the strip's corners behind.
    Entity2d lines[2] = {L1, L2};
    for (std::int32_t id : {P, B, K})
        for (Entity2d& on : lines)
            if (id) {
                SplitLineVisitor drop(flat, ws, nullptr, nullptr, 0, 0, &on, nullptr,
                                      SplitLineVisitor::Mode::DeleteThicknessPoints);
                flat->WalkFlange(&drop, id, id, 2);
            }
    // The child's line cut where the strip's parts end on it, a plain edge
    // across the opening between them, each part mated with a line of its
    // own.
    if (given) CutLineToFace(flat, K, B, L2);
    MateLooseLines(flat, B, P, K);
    if (TrimStripLineToChild(flat, B, K, L2)) MateLooseLines(flat, B, P, K);
    if (MatchNearLineEndsToStrip(flat, P, B, L1)) MateLooseLines(flat, B, P, K);
    if (CloseParentCornerBesideStrip(flat, P, B)) MateLooseLines(flat, B, P, K);
    ModelWalker owners(flat, nullptr);
    for (std::int32_t id : {P, B, K})
        if (id)
            owners.WalkWithOwnerTypes(EntityRef(EntityRef::Kind::Flange, id, 0),
                                      EntityRef(EntityRef::Kind::Flange, id, 0));
    return code;
}

int OperationVisitor::ModifyStrip(std::int32_t P, std::int32_t B, std::int32_t K, const Point2d& O, const Vector2d& D,
                                  const Vector2d& U, double BAo, double BAn, double shift, const Point2d& newNear,
                                  const Point2d& newFar) {
    ModelDb* flat = target_->FlatDb();
    const double tol = Tol();
    Point2d E1 = newNear, E2 = newFar;
    if (std::fabs(Across(E1, O, U)) <= tol) {
        // A near line moving by no more than the tolerance, P running on
        // beside the strip: the band between the lines is too thin to be
        // cut out of P (or given to it) as a notch, whose sides would be
        // shorter than an element, so the near line stays where it is. The
        // strip keeps its new width from there, the far line taking the
        // near line's move with its own: P and the child each lie within
        // the tolerance of their new places, and the flat keeps the area
        // the new values give it. Left at its own new place, the far line
        // made the strip narrower by the near line's move.
        fold_detail::Piece p, b;
        double lo = 0, hi = 0;
        if (fold_detail::ReadPiece(flat, P, &p) && fold_detail::ReadPiece(flat, B, &b) && AlongSpan(b, O, D, &lo, &hi)) {
            const double d = NotchDepth();
            double beside = d;
            for (double a : {lo - d, hi + d}) {
                const double runOn = RunOnFrom(p, O + D * a, U);
                if (runOn > 0 && runOn <= d) beside = std::min(beside, runOn / 2);
            }
            if (fold_detail::PieceHolds(p, O + D * (lo - d) + U * beside) ||
                fold_detail::PieceHolds(p, O + D * (hi + d) + U * beside) ||
                ThinRunOnBeside(p, O, D, U, lo, D * -1.0, beside) > 0 || ThinRunOnBeside(p, O, D, U, hi, D, beside) > 0) {
                E1 = O;
                E2 = O + U * BAn;
            }
        }
    }
    auto lineAt = [&](const Point2d& at) {
        Entity2d l;
        l.SetLine(at, at + D);
        return l;
    };
    Layers layersP, layersB, layersK;
    {
        fold_detail::Piece p, b, k;
        fold_detail::ReadPiece(flat, P, &p);
        fold_detail::ReadPiece(flat, B, &b);
        if (K) fold_detail::ReadPiece(flat, K, &k);
        layersP = LayersOf(p);
        layersB = LayersOf(b);
        layersK = LayersOf(k);
    }
    std::int32_t N1 = 0, N2 = 0, N3 = 0;
    bool moved = false;
    // Where the strip lies along its bend lines: the middle line stands
    // for the strip there only, not for the flanges it runs on through.
    double lo = 0, hi = 0;
    bool spanKnown = false;
    // A strip wider than P's edge: the span of that edge along the line.
    bool wide = false;
    double wingLo = 0, wingHi = 0;
    // Set once the child has given up a band of its own to the strip: a
    // refusal after it makes the flat pattern again from the part.
    bool childCut = false;
    // Set once P has given its band up to the new near line to the strip
    // ahead of a narrowing: the strip then begins on that line, and a
    // refusal makes the flat pattern again from the part.
    bool parentCut = false, bandJoined = false;
    // Set once corners of P just off the new near line are put on it: a
    // refusal after it makes the flat pattern again from the part.
    bool cornersOnLine = false;
    auto fail = [&](int code) {
        fold_detail::DropFlange(flat, N3);
        fold_detail::DropFlange(flat, N2);
        fold_detail::DropFlange(flat, N1);
        if (moved) MoveSubtree(K, -U.x() * shift, -U.y() * shift);
        // The joins mated P's and K's lines with the dropped copies; the
        // strip's own lines name them still.
        for (std::int32_t id : {B, P, K}) RemateBendLines(flat, id);
        if (childCut || parentCut || cornersOnLine) RebuildFlat();
        return code;
    };
    {
        // A strip running on past P's edge (a flange wider than the edge it
        // hangs on): P gives or takes the band between the lines over its
        // own edge only. Where a corner of P cuts across the strip beside
        // it, or the strip is turned over, it is refused as a bend
        // exceeding the flange it is connected with, the part left as it
        // was.
        fold_detail::Piece p, b;
        double a0 = 0, a1 = 0;
        if (fold_detail::ReadPiece(flat, P, &p) && fold_detail::ReadPiece(flat, B, &b) && AlongSpan(b, O, D, &a0, &a1)) {
            const double d = NotchDepth();
            auto pastP = [&](double a) {
                for (double depth : {d, 1.0, 3.0}) {
                    const Point2d q = O + D * a - U * depth;
                    if (OutlineHolds(p, q)) return false;
                    for (const fold_detail::Sub& sub : p.subs)
                        for (const fold_detail::Edge& e : sub.outline)
                            if (e.IsBendLine() && std::fabs(Across(e.S(), O, U)) > tol && e.geom.Distance(q) < BAo + 3 &&
                                !OnOwnSideOf(p, e, q))
                                return false;
                }
                return true;
            };
            // Where P runs on beside the strip's other end the strip is no
            // wider than P's edge: a corner of P cuts across its band. The
            // edit would trim P by its new band without that corner: refused
            // as well, by its own reason.
            auto besideP = [&](double a) { return OutlineHolds(p, O + D * a - U * d); };
            // A hole of P across the near line opened at the strip's end,
            // P running on beside it: P's edge does not end there.
            const fold_detail::CutLine probes{O - U * d, D};
            const bool pastLo = pastP(ProbeInsideEnd(p, probes, a0, 1)) && !HoleOpenedAtStripEnd(p, O, D, U, a0, -1),
                       pastHi = pastP(ProbeInsideEnd(p, probes, a1, -1)) && !HoleOpenedAtStripEnd(p, O, D, U, a1, 1);
            if (OutlineHolds(p, O + D * ((a0 + a1) / 2) - U * d) && (pastLo || pastHi)) {
                // So is a strip past P at both ends beside corners whose
                // slivers P kept.
                const bool corner = (pastLo && besideP(a1 + d)) || (pastHi && besideP(a0 - d)) ||
                                    CornerKeptBeside(p, O, D, U, a0, a1);
                // A strip wider than the edge it hangs on: its parts past
                // the edge (its wings) take the new near line as a free edge
                // of their own, reshaped after the cuts. One turned over
                // keeps its bend values.
                const bool turnedOver = std::fabs(shift) > tol && BAo + shift < 2 * NotchDepth();
                if (corner || turnedOver || !EdgeSpanOn(p, O, D, U, &wingLo, &wingHi)) {
                    failure_ = corner ? "a corner of the flange the bend's strip hangs on cuts across the strip "
                                        "beside its end, and such a strip keeps its bend values"
                                      : "the bend's strip runs on past the edge of the flange it hangs on, and a "
                                        "strip wider than that edge turned over keeps its bend values";
                    return 3;
                }
                wide = true;
            }
        }
    }
    // Set where the child's far edge has a notch running into the band the
    // strip takes of it, or its sides slant into or out of that band: the
    // strip is laid whole up to the new far line, and its line there is cut
    // where the child's lines on it end, the notch's mouth (or the part of
    // the line past a narrowing child's sides) a plain edge of the strip,
    // the child's edge past the strip's ends one of the child.
    bool notchedChild = false;
    {
        // A strip growing into its flanges takes the band between each old
        // edge and its new line from them over its whole span: that band has
        // to be material of the flange's outline (a taper, a rounded corner
        // or a notch beside the edge ending short of the new line leaves the
        // new bend edge hanging past the flange). A hole in the band is the
        // hole-across-a-line case and is not looked at here.
        const double grow = -Across(E1, O, U);
        fold_detail::Piece b, p, k;
        double a0 = 0, a1 = 0;
        if (grow > tol && fold_detail::ReadPiece(flat, B, &b) && AlongSpan(b, O, D, &a0, &a1) &&
            fold_detail::ReadPiece(flat, P, &p) && (!K || fold_detail::ReadPiece(flat, K, &k))) {
            // P gives its band over its own edge under the strip only (a
            // strip wider than that edge runs on past it).
            double p0 = 0, p1 = 0;
            if (!EdgeSpanOn(p, O, D, U, &p0, &p1)) p0 = a0, p1 = a1;
            // A band reaching another bend's line of the flange runs into
            // that bend, which the cuts below tell by its own code.
            auto otherBendIn = [&](const fold_detail::Piece& piece, double w0, double w1) {
                for (const fold_detail::Sub& sub : piece.subs)
                    for (const fold_detail::Edge& e : sub.outline)
                        if (e.IsBendLine())
                            for (const Point2d& q : {e.S(), e.E()}) {
                                const double w = Across(q, O, U);
                                if (w > w0 + tol && w < w1 + tol) return true;
                            }
                return false;
            };
            // A hole of P opened at an end of the strip holds the band's
            // end there: the band is looked at past the hole's circle.
            double b0 = std::max(a0, p0), b1 = std::min(a1, p1);
            {
                Point2d c;
                double r = 0;
                if (HoleOpenedAtStripEnd(p, O, D, U, a0, -1, &c, &r)) b0 = std::max(b0, Across(c, O, D) + r);
                if (HoleOpenedAtStripEnd(p, O, D, U, a1, 1, &c, &r)) b1 = std::min(b1, Across(c, O, D) - r);
            }
            // A notch of the child's far edge running into its band: the
            // new far line crosses the notch as a plain edge of the strip,
            // which is laid whole up to it, and the child keeps what lies
            // past the line, as the part drawn with the new values loads.
            const char* leaves = nullptr;
            if (!otherBendIn(p, -grow - 2 * tol, -2 * tol) && !BandInOutline(p, O, D, U, b0, b1, -grow, 0))
                leaves = "the bend's new near line runs past the edge of the flange the strip hangs on";
            else if (K && !otherBendIn(k, BAo, BAo + grow)) {
                // A child narrowing inside the band (its sides slanting in
                // past a square run shorter than the new setback) still
                // runs on past the new far line: its sides cross that line,
                // and it is cut back to it like a notched one, the strip
                // laid whole up to the line, as the part drawn with the new
                // values loads. Only a line past the child's far edge
                // leaves no child beyond it.
                if (BandInOutline(k, O, D, U, a0, a1, BAo, BAo + grow) ||
                    HoldsBeyondLineWithin(k, O + U * (BAo + grow), D, U, a0, a1, NotchDepth()))
                {
                    // Sides coming in by only a few thousandths at the line
                    // (a long shallow taper just past its stub) beside a
                    // hole of the child reaching into the band: the cut back
                    // to the line cannot lead round the hole, and the strip
                    // takes the band as for a square child, the hole shared
                    // across the new far line.
                    const bool runs = OutlineRunsIntoBand(k, O, D, U, a0, a1, BAo, BAo + grow);
                    const bool deep = runs && OutlineRunsIntoBand(k, O, D, U, a0, a1, BAo, BAo + grow, false);
                    notchedChild = deep || (runs && !CutOutEntersBand(k, O, D, U, a0, a1, BAo, BAo + grow)) ||
                                   WidensBesideStripInBand(k, O, D, U, a0, a1, BAo, BAo + grow);
                } else
                    leaves = "the bend's new far line runs past the edge of the flange hanging on the strip";
            }
            if (leaves) {
                failure_ = leaves;
                return 3;
            }
        }
    }
    if (K) {
        fold_detail::Piece strip, child;
        if (fold_detail::ReadPiece(flat, B, &strip) && fold_detail::ReadPiece(flat, K, &child) &&
            (ChildHoleTouchesNewNearLine(strip, child, O, D, U, BAo, shift, E1, BAn) ||
             (std::fabs(shift) > tol &&
              ParentHoleAcrossFarLine(strip, child, target_->DrawnHoles(), P, K, O, D, U, BAo))))
            return ModifyStripWithOpeningsAside(P, B, K, O, D, U, BAo, BAn, shift, E1, E2);
    }
    // So where a hole of the child laid in the strip meets one of P there
    // and the child moves: their one opening is a notch of P's edge to the
    // strip's cuts, which would leave the child's part of it behind. And
    // the other way round, a hole of P laid wholly in the strip that a hole
    // of the child across the far line meets there: their one opening is a
    // notch of the child's edge to the cuts, which would carry P's part of
    // it off with the child.
    if (K && std::fabs(shift) > tol) {
        fold_detail::Piece strip, child;
        double a0 = 0, a1 = 0;
        std::vector<fold_detail::Loop> ofP;
        for (const PartModel::DrawnHole& drawn : target_->DrawnHoles())
            if (drawn.flange == P && !drawn.edges.empty()) ofP.push_back(LoopOfDrawn(drawn));
        const bool spanned =
            !ofP.empty() && fold_detail::ReadPiece(flat, B, &strip) && AlongSpan(strip, O, D, &a0, &a1);
        if (spanned &&
            !ChildHolesMeetingParentHolesInStrip(target_->DrawnHoles(), strip, ofP, K, O, D, U, BAo, a0, a1).empty())
            return ModifyStripWithOpeningsAside(P, B, K, O, D, U, BAo, BAn, shift, E1, E2);
        std::vector<fold_detail::Loop> childAcross;
        if (spanned && fold_detail::ReadPiece(flat, K, &child))
            ChildHolesAcrossFarLine(target_->DrawnHoles(), child, K, O, D, U, a0, a1, BAo, &childAcross);
        if (!childAcross.empty()) {
            const std::vector<fold_detail::Loop> laid =
                ParentHolesMeetingChildHolesInStrip(target_->DrawnHoles(), childAcross, P, O, D, U, BAo, a0, a1);
            if (std::any_of(laid.begin(), laid.end(),
                            [&](const fold_detail::Loop& hole) { return LoopOpensStrip(hole, strip, O, D, U); }))
                return ModifyStripWithOpeningsAside(P, B, K, O, D, U, BAo, BAn, shift, E1, E2);
        }
    }
    // A hole of P across the near line whose round cap the strip's first
    // build brought onto the far line parted the strip at the cap's point,
    // and the child's line there. Joined and cut along the same lines
    // again, the cut would meet the cap at that point only and lay the
    // strip whole through it. So does one running right across the strip
    // that the first build brought onto the near line: the cut along that
    // line runs along the hole's side, gives P the whole line and leaves
    // the strip one piece round a slit. Given its own values, the strip is made
    // without P's holes across the near line (P's notches along the line
    // filled, the child's line one again) and they are cut out of the three
    // flanges after, as the first build does.
    // So is one whose near edge holds a notch of a hole of P ending just
    // short of the far line, closer than the far cut can find a line clear
    // of it: cut through the notch, the strip would keep a hole of the
    // child across the far line whole in the child, past its outline over
    // the strip.
    // Any other change of such a strip holding a hole of P whose side lies
    // along its far edge is made the same way: joined and cut along the new
    // lines, the hole would be carried off its place on P. The strip is laid
    // whole, changed, and the holes cut out again at their places against
    // the new lines: P's where the first build cut them (P does not move
    // with the strip's side of it), the child's moved with the child. Where
    // the strip cannot be laid whole so, such a change is refused by name,
    // not a flat with the hole moved.
    if (K) {
        const bool ownValues =
            std::fabs(shift) <= tol && std::fabs(BAn - BAo) <= 2 * tol && std::fabs(Across(E1, O, U)) <= tol;
        fold_detail::Piece p, b, k;
        double a0 = 0, a1 = 0;
        std::vector<fold_detail::Loop> holes;
        bool alongSide = false;
        // A cap touching the far line at a point is no side along it: the
        // usual cuts keep it at its place. Not so where a hole of the
        // child, moved with the child, meets it in the new strip (the far
        // line moving into the child past the hole's back): no line across
        // the strip clears the opening they make. Such holes of the child
        // are set aside with P's (kAside: the child without them).
        fold_detail::Piece kAside;
        std::vector<fold_detail::Loop> meetingOfK;
        const bool read = fold_detail::ReadPiece(flat, P, &p) && fold_detail::ReadPiece(flat, B, &b) &&
                          fold_detail::ReadPiece(flat, K, &k) && AlongSpan(b, O, D, &a0, &a1);
        const bool plainStrip =
            !b.subs.empty() &&
            std::all_of(b.subs.begin(), b.subs.end(), [](const fold_detail::Sub& s) { return s.cutouts.empty(); });
        auto meetsChildHoles = [&] {
            kAside = k;
            return std::fabs(shift) > tol && ChildHolesMeetingParentHolesOnceMoved(target_->DrawnHoles(), holes,
                                                                                   &kAside, K, U, shift, &meetingOfK);
        };
        std::vector<fold_detail::Loop> childAcross;
        if (read && ownValues) ChildHolesAcrossFarLine(target_->DrawnHoles(), k, K, O, D, U, a0, a1, BAo, &childAcross);
        const bool found =
            read && (ownValues ? plainStrip && (ParentHolesWithCapOnFarLine(target_->DrawnHoles(), p, k, P, O, D, U, a0,
                                                                            a1, BAo, &holes, nullptr, &childAcross) ||
                                                ParentHolesEndingOnNearLine(target_->DrawnHoles(), p, k, P, O, D, U, a0,
                                                                            a1, BAo, &holes) ||
                                                ParentHolesEndingJustShortOfFarLine(target_->DrawnHoles(), p, P, O, D,
                                                                                    U, a0, a1, BAo, &holes))
                               : ParentHolesWithCapOnFarLine(target_->DrawnHoles(), p, k, P, O, D, U, a0, a1, BAo,
                                                             &holes, &alongSide) &&
                                     (alongSide || meetsChildHoles()));
        if (found) {
            // The child's holes across the far line notch the strip's far
            // edge too: the whole band laid would hold their parts, and the
            // child cut back to the line would keep them whole past its
            // outline, over the strip. They are set aside and cut out again
            // with P's.
            const std::size_t ofP = holes.size();
            ChildHolesAcrossFarLine(target_->DrawnHoles(), k, K, O, D, U, a0, a1, BAo, &holes);
            double reachLo = 0, reachHi = BAo, holesArea = 0;
            for (const fold_detail::Loop& hole : holes) {
                for (const fold_detail::Edge& e : hole) ReachAcross(e, O, U, &reachLo, &reachHi);
                holesArea += std::fabs(fold_detail::LoopArea(hole));
            }
            // Whole in the child, they notch no line: only their area.
            for (fold_detail::Loop& hole : meetingOfK) {
                holesArea += std::fabs(fold_detail::LoopArea(hole));
                holes.push_back(std::move(hole));
            }
            // Holes of P and of the child meeting in the strip make one
            // opening: the filled notches held their common part once.
            std::vector<fold_detail::Loop> openings;
            {
                fold_detail::Piece united;
                united.subs.resize(1);
                united.subs[0].cutouts = holes;
                if (fold_detail::UniteMeetingCutOuts(&united) > 0) {
                    openings = united.subs[0].cutouts;
                    holesArea = 0;
                    for (const fold_detail::Loop& hole : openings) holesArea += std::fabs(fold_detail::LoopArea(hole));
                }
            }
            fold_detail::Piece fP = p, fK = meetingOfK.empty() ? k : kAside, fB;
            const bool whole = plainStrip && WholeStripBand(b, O, D, U, a0, a1, BAo, &fB);
            // Filled, the three hold what they held and the holes' area:
            // else the notches were not these holes' alone (a hole of the
            // child's in the strip, say), and the own values go the usual
            // way; a change is refused below.
            const double before = fold_detail::PieceArea(p) + fold_detail::PieceArea(b) + fold_detail::PieceArea(k);
            if (whole && FillNotchesOfBendLine(&fP, O, U, 0, -reachLo) &&
                FillNotchesOfBendLine(&fK, O, U, BAo, BAo - reachHi) &&
                std::fabs(fold_detail::PieceArea(fP) + fold_detail::PieceArea(fB) + fold_detail::PieceArea(fK) - before -
                          holesArea) <= tol * (1 + holesArea)) {
                // From here the records change: a failure makes the flat
                // pattern again from the part as it was.
                auto failAside = [&](int code) {
                    RebuildFlat();
                    return code == 0 ? 3 : code;
                };
                if (!fold_detail::WritePiece(flat, P, &fP, 0) || !fold_detail::WritePiece(flat, B, &fB, 0) ||
                    !fold_detail::WritePiece(flat, K, &fK, 0))
                    return failAside(1);
                for (std::int32_t id : {B, P, K}) RemateBendLines(flat, id);
                MateLooseLines(flat, B, P, K);
                if (!BendLinesMated(flat, P) || !BendLinesMated(flat, B) || !BendLinesMated(flat, K)) return failAside(3);
                if (const int code = ModifyStrip(P, B, K, O, D, U, BAo, BAn, shift, E1, E2)) return failAside(code);
                for (std::size_t i = ofP; i < holes.size(); ++i)
                    for (fold_detail::Edge& e : holes[i]) e.geom = e.geom.Translated(U * shift);
                // A far line moved by less than the cuts can tell (the near
                // line staying) lies within the tolerance of where the holes
                // of P reaching it ended: brought onto it, as the strip's
                // first build brings them, they leave the strip no sliver
                // along it and the child no nick.
                for (std::size_t i = 0; ownValues && i < ofP; ++i) {
                    double acrossLo = 0, acrossHi = 0, onto = 0;
                    if (ReachOverSpan(holes[i], E1, D, U, a0, a1, &acrossLo, &acrossHi) &&
                        std::fabs(acrossHi - BAn) <= tol &&
                        CutOutPastOtherLine(holes[i], E1, D, U, a0, a1, BAn, false, &onto))
                        for (fold_detail::Edge& e : holes[i]) e.geom = e.geom.Translated(U * onto);
                }
                // Given its own values, meeting holes are cut out as the one
                // opening they make: cut one after the other, the second
                // met the first's cap where it touches the far line, a
                // point off the line by less than the tolerance, and laid
                // the cap's arc through the line's point instead, its
                // radius changed and the loop left open there.
                if (ownValues && !openings.empty()) holes = openings;
                if (!OpenHolesAcrossStrip(flat, P, B, K, holes, holes, E1, D, U, BAn) ||
                    !BendLinesMated(flat, P) || !BendLinesMated(flat, B) || !BendLinesMated(flat, K))
                    return failAside(kHoleAcrossWholeStrip);
                ModelWalker owners(flat, nullptr);
                for (std::int32_t id : {P, B, K})
                    owners.WalkWithOwnerTypes(EntityRef(EntityRef::Kind::Flange, id, 0),
                                              EntityRef(EntityRef::Kind::Flange, id, 0));
                return 0;
            }
            if (!ownValues) {
                failure_ = "the bend's strip holds a hole of the flange it hangs on whose side lies along the strip's "
                           "far edge, and a change of the strip would carry the hole off its place on that flange";
                return 3;
            }
        }
    }
    if (K && std::fabs(shift) > tol) {
        // A hole of the child's run-on the strip holds touching its near
        // line (its back brought onto it by the strip's first build), or
        // ending nearer to it than a cut keeps clear of an edge: the change
        // of length is made along a line before the child's holes, and none
        // runs before this one. So is one of P's run-on whose cap lies on
        // the far line or as near to it: the line runs past P's holes, and
        // none runs past this one. The strip is changed without such holes
        // and they are cut out again after, as the strip's first build cuts
        // them at their flat places: the child's moved with the child, P's
        // where they were (P does not move with the strip's side of it).
        const double beforeHole = NarrowingEdgeClearance() + 2 * NotchDepth();
        fold_detail::Piece strip;
        std::vector<fold_detail::Loop> touching;
        std::vector<bool> ofChild;
        if (fold_detail::ReadPiece(flat, B, &strip))
            for (fold_detail::Sub& sub : strip.subs)
                for (std::size_t i = 0; i < sub.cutouts.size();) {
                    double nearest = 1e300, farthest = -1e300;
                    for (const fold_detail::Edge& e : sub.cutouts[i]) ReachAcross(e, O, U, &nearest, &farthest);
                    const std::int32_t owner = DrawnOwner(target_->DrawnHoles(), sub.cutouts[i], P, K);
                    const bool childNear =
                        owner == K && nearest >= -tol && nearest < beforeHole + tol && farthest < BAo - tol;
                    const bool parentFar =
                        owner == P && farthest <= BAo + tol && farthest > BAo - beforeHole - tol && nearest > tol;
                    if (childNear || parentFar) {
                        // Where its flange draws it, not where the first
                        // build brought it: moved on, it lies off the line.
                        const std::int32_t of = childNear ? K : P;
                        fold_detail::Loop drawnAt = sub.cutouts[i];
                        for (const PartModel::DrawnHole& drawn : target_->DrawnHoles())
                            if (drawn.flange == of && DrawnOwner({drawn}, sub.cutouts[i], of, of) == of)
                                drawnAt = LoopOfDrawn(drawn);
                        touching.push_back(std::move(drawnAt));
                        ofChild.push_back(childNear);
                        sub.cutouts.erase(sub.cutouts.begin() + static_cast<std::ptrdiff_t>(i));
                    } else {
                        ++i;
                    }
                }
        if (!touching.empty()) {
            if (!fold_detail::WritePiece(flat, B, &strip, 0)) {
                RebuildFlat();
                return 1;
            }
            int code = ModifyStrip(P, B, K, O, D, U, BAo, BAn, shift, E1, E2);
            for (std::size_t i = 0; i < touching.size(); ++i) {
                fold_detail::Loop& hole = touching[i];
                double nearest = 1e300, farthest = -1e300;
                if (ofChild[i])
                    for (fold_detail::Edge& e : hole) e.geom = e.geom.Translated(U * shift);
                for (const fold_detail::Edge& e : hole) ReachAcross(e, E1, U, &nearest, &farthest);
                // One ending within the tolerance of the new near line, or
                // of the new far line, on it.
                if (ofChild[i] && std::fabs(nearest) <= tol)
                    for (fold_detail::Edge& e : hole) e.geom = e.geom.Translated(U * -nearest);
                if (!ofChild[i] && std::fabs(farthest - BAn) <= tol)
                    for (fold_detail::Edge& e : hole) e.geom = e.geom.Translated(U * (BAn - farthest));
            }
            if (code == 0 && (!OpenHolesAcrossStrip(flat, P, B, K, touching, touching, E1, D, U, BAn) ||
                              !BendLinesMated(flat, P) || !BendLinesMated(flat, B) || !BendLinesMated(flat, K)))
                code = 3;
            if (code != 0) RebuildFlat();
            return code;
        }
    }
    // A corner of P's outline just off a near line moved into P (a relief
    // slot's bottom a hair short of the line or past it) is put on the line,
    // as the strip's first build does: the cuts along the line would end
    // P's edge at the corner and start the new one on the line beside it,
    // the piece between too short to be an element, and P's loop would
    // stay open by it. Only over the strip's span, which the edit keeps:
    // the cuts run along the line there alone.
    if (Across(E1, O, U) < -tol) {
        fold_detail::Piece strip;
        double a0 = 0, a1 = 0;
        const bool spanned = fold_detail::ReadPiece(flat, B, &strip) && AlongSpan(strip, O, D, &a0, &a1);
        cornersOnLine = OutlineCornersOntoLine(flat, P, lineAt(E1), O, spanned ? a0 : -1e300, spanned ? a1 : 1e300);
    }
    N1 = fold_detail::AppendLooseFlange(flat, kBendType);
    N2 = fold_detail::AppendLooseFlange(flat, kFlangeType);
    if (!N1 || !N2) return fail(1);
    CopyFlangeTo(flat, B, N1);
    FoldWorkSet ws(flat);
    // A band cut off in memory joins the strip N1 through a work record of
    // its own: 0, or the code the edit fails with (8 when no bend line was
    // shared).
    auto joinBand = [&](fold_detail::Piece* band) {
        const std::int32_t NB = fold_detail::AppendLooseFlange(flat, kBendType);
        if (!NB) return 1;
        fold_detail::WritePiece(flat, NB, band, kBendType);
        const int joined = ws.JoinFlanges(NB, N1, N1, 1, 1, 0);
        fold_detail::DropFlange(flat, NB);
        return joined == 0 ? 0 : joined == 8 ? 8 : 1;
    };
    // The flange positions kept while the radius grows so much that the
    // strip would have to narrow past nothing (the flanges beside it would
    // overlap in the flat): it is turned over, laid at its new width.
    // So is a strip narrowing to less than twice the notch depth: the
    // cuts of the narrowing would leave two slivers thinner than a cut can
    // tell from the band's edges.
    const bool turned = std::fabs(shift) > tol && BAo + shift < 2 * NotchDepth();
    // Where across the strip its change of length was made (none: -1).
    double resizedAt = -1;
    // Set where the narrowing was taken off the child instead: its edge,
    // moved up to the strip, lies on the strip's old far line.
    bool narrowedOffChild = false;
    // Set once the strip is laid anew between parts of holes of both its
    // edges: P, the strip and K are written, the child moved.
    bool laidBetween = false;
    if (std::fabs(shift) > tol && !turned) {
        // The flange positions kept: the strip takes the change of the flat
        // length in its middle and keeps its near edge, and the child with
        // everything below it moves by that change, so that the three still
        // meet along their bend lines.
        // The change is made along a line that crosses the strip's sides
        // only: one crossing a hole's part in the strip (a hole reaching
        // over the middle from a bend line) would pull that part apart,
        // where it moves with the flange whose hole it is. The middle line
        // where it is clear, else the clear line nearest to it. A narrowing
        // takes what lies within |shift| / 2 of the line: all of that band
        // has to be clear strip, else it cuts a sliver off the hole's part.
        double at = BAo / 2;
        bool fits = true, noClearLine = false;
        // The holes the strip holds whole: what lies past the line moves
        // with the child, so the line runs before each of the child's and
        // past each of P's, whose the part's drawing tells (the narrowing's
        // band clear of them both).
        std::vector<double> childHolesFrom, parentHolesTo;
        // Their reach across (nearest, farthest), for a strip laid anew to
        // give each to its own flange's piece.
        std::vector<std::pair<double, double>> childHoleSpans, parentHoleSpans;
        {
            fold_detail::Piece strip;
            if (!fold_detail::ReadPiece(flat, N1, &strip)) return fail(1);
            for (const fold_detail::Sub& sub : strip.subs)
                for (const fold_detail::Loop& hole : sub.cutouts) {
                    double nearest = 1e300, farthest = -1e300;
                    for (const fold_detail::Edge& e : hole) ReachAcross(e, O, U, &nearest, &farthest);
                    const std::int32_t owner = DrawnOwner(target_->DrawnHoles(), hole, P, K);
                    if (owner == K && K) {
                        childHolesFrom.push_back(nearest);
                        childHoleSpans.emplace_back(nearest, farthest);
                    } else if (owner == P) {
                        parentHolesTo.push_back(farthest);
                        parentHoleSpans.emplace_back(nearest, farthest);
                    } else {
                        failure_ = "the bend's strip holds a hole drawn by neither of its flanges (as it lies in "
                                   "the flat pattern), so whether it stays with the flange the bend hangs on or "
                                   "moves with the one hanging on it cannot be told";
                        return fail(3);
                    }
                }
        }
        auto ownersSides = [&](double u, double inner) {
            for (double from : childHolesFrom)
                if (u + inner > from - tol) return false;
            for (double to : parentHolesTo)
                if (u - inner < to + tol) return false;
            return true;
        };
        {
            fold_detail::Piece strip;
            if (fold_detail::ReadPiece(flat, N1, &strip)) {
                auto clear = [&](double u) {
                    return fold_detail::Crossings(strip, fold_detail::CutLine{O + U * u, D}).size() == 2;
                };
                // The cuts keep clear of the strip's other edges by twice
                // the notch depth: nearer, a cut runs along an edge (a
                // hole's part opened onto the near edge) that it cannot
                // tell from its own.
                // The strip's own near and far edges are no such edges:
                // the band keeps the narrowing's clearance from them.
                const double margin = 2 * NotchDepth();
                auto bandClear = [&](double u) {
                    const double inner = shift < 0 ? -shift / 2 : 0.0, half = inner + margin;
                    const double edge = NarrowingEdgeClearance();
                    if (u - inner <= edge || u + inner >= BAo - edge || !ownersSides(u, inner)) return false;
                    for (int i = 0; i <= 16; ++i) {
                        const double v = u - half + 2 * half * i / 16;
                        if (v > tol && v < BAo - tol && !clear(v)) return false;
                    }
                    return true;
                };
                if (!bandClear(at)) {
                    double best = -1, bestClear = -1;
                    // A clear band only a little wider than the narrowing
                    // can lie between two places of the coarse search: a
                    // finer one looks for it there.
                    for (int steps : {64, 1024}) {
                        if (best > 0) break;
                        for (int i = 1; i < steps; ++i) {
                            const double u = BAo * i / steps;
                            auto nearer = [&](double b) {
                                return b < 0 || std::fabs(u - BAo / 2) < std::fabs(b - BAo / 2);
                            };
                            if (steps == 64 && clear(u) && ownersSides(u, 0) && nearer(bestClear)) bestClear = u;
                            if (bandClear(u) && nearer(best)) best = u;
                        }
                    }
                    fits = best > 0;
                    noClearLine = !fits && bestClear < 0;
                    if (fits)
                        at = best;
                    else if (bestClear > 0)
                        at = bestClear;
                }
            }
        }
        // Parts of holes opened onto both edges of the strip with no line
        // across it clear of them all: no cut across it can change its
        // length, so it is laid anew between the new lines, each flange
        // with its holes whole notched along its own (the child moved).
        // The strip laid anew between parts of holes of both its edges
        // (or of one edge, where no band clear of them is as wide as the
        // narrowing): 1 laid, 0 not this shape (nothing changed), -1 the
        // records could not be written.
        auto layBetween = [&]() {
            fold_detail::Piece parent, oldStrip, child, laid, newP, newB, newK;
            double s0 = 0, s1 = 0;
            bool throughHoles = false;
            std::vector<fold_detail::Loop> childHoles;
            if (fold_detail::ReadPiece(flat, P, &parent) && fold_detail::ReadPiece(flat, B, &oldStrip) &&
                fold_detail::ReadPiece(flat, N1, &laid) && AlongSpan(laid, O, D, &s0, &s1)) {
                // A strip in pieces where holes of its two edges meet in it:
                // each edge's strip with its own flange's holes alone.
                fold_detail::Piece nearOf, farOf;
                const bool parted = oldStrip.subs.size() > 1 &&
                                    StripsOfMeetingHoles(parent, oldStrip, flat, target_->DrawnHoles(), P, K, O, D,
                                                         U, BAo, layersB.outline, &nearOf, &farOf);
                MoveSubtree(K, U.x() * shift, U.y() * shift);
                if (fold_detail::ReadPiece(flat, K, &child) &&
                    LayStripBetweenHolePartsOfBothEdges(parent, oldStrip, child, laid, O, D, U, BAo, shift, E1, E2, s0,
                                                        s1, layersB.outline, &newP, &newB, &newK,
                                                        parted ? &nearOf : nullptr, parted ? &farOf : nullptr,
                                                        &throughHoles, &childHoles, notchedChild, &parentHoleSpans,
                                                        &childHoleSpans)) {
                    moved = parentCut = childCut = true;
                    // The flanges cut back to their new lines on their own
                    // records where that gives the pieces laid out here;
                    // the strip between them is new material. The parent's
                    // holes running on into the child notch the child's
                    // edge, which is written as laid out; the parent is
                    // notched round its own holes as on its records. Where
                    // the child's holes cut the parent's edge in turn, the
                    // parent's band along its edge is cut off on its
                    // records and takes those notches (the check of the
                    // other records path, area and holes, cannot tell the
                    // shallow notch such a hole cuts).
                    fold_detail::Piece bandP, bandK;
                    const bool recordsP =
                        childHoles.empty()
                            ? FlangeBesideLaidStripOnRecords(&ws, flat, P, parent, newP, E1, O, D, U, s0, s1, 3, B,
                                                             Vector2d(0, 0), &bandP)
                            : ParentNotchedByChildHolesOnRecords(&ws, flat, P, parent, newP, childHoles, E1, D, U,
                                                                 s0, s1);
                    const bool recordsK =
                        !throughHoles && FlangeBesideLaidStripOnRecords(&ws, flat, K, child, newK, E2,
                                                                        O + U * (BAo + shift), D * -1.0, U * -1.0,
                                                                        -s1, -s0, 2, B, U * shift, &bandK);
                    // The strip itself from the old one's records and the
                    // bands the flanges gave up on theirs.
                    const bool recordsB =
                        !parted && StripBetweenPartsOfBothEdgesOnRecords(
                                       &ws, flat, B, oldStrip, newB, O, D, U, BAo, shift, Across(E1, O, U),
                                       Across(E2, O, U), recordsP ? &bandP : nullptr, recordsK ? &bandK : nullptr);
                    if ((!recordsP && !fold_detail::WritePiece(flat, P, &newP, kFlangeType)) ||
                        (!recordsB && !fold_detail::WritePiece(flat, B, &newB, kBendType)) ||
                        (!recordsK && !fold_detail::WritePiece(flat, K, &newK, kFlangeType)))
                        return -1;
                    fold_detail::DropFlange(flat, N2);
                    fold_detail::DropFlange(flat, N1);
                    N1 = N2 = 0;
                    laidBetween = true;
                } else {
                    MoveSubtree(K, -U.x() * shift, -U.y() * shift);
                }
            }
            return laidBetween ? 1 : 0;
        };
        if (noClearLine && K && !wide) {
            const int laid = layBetween();
            if (laid < 0) return fail(1);
            if (laid > 0) {
                fits = true;
            } else {
                // Holes across the two bend lines meeting in the strip, or
                // their parts meeting once the child has moved.
                failure_ = shift > tol
                               ? "the bend's strip grows, and every line across it runs through the part of a hole it "
                                 "holds (holes across its two bend lines meet in it), so no line of it can take the "
                                 "growth"
                               : "the bend's strip holds parts of holes opened onto both of its edges that meet "
                                 "across it, and no line across it is clear of them to change its length along";
                return fail(kHoleAcrossWholeStrip);
            }
        } else if (noClearLine && shift > tol) {
            // Every line across the strip runs through a hole's part, which a
            // growth along it would pull apart.
            failure_ = "the bend's strip grows, and every line across it runs through the part of a hole it holds "
                       "(holes across its two bend lines meet in it), so no line of it can take the growth";
            return fail(kHoleAcrossWholeStrip);
        }
        // A strip narrowing round the part of a hole of P it holds, with no
        // clear band for the narrowing (the part reaches too deep): where the
        // strip is clear up to its far edge and the child plain material over
        // as deep a band beyond it, the band is taken off the child instead,
        // which then moves up to the strip. The same material goes: the
        // strip's end and the child's edge are one plain band either way.
        bool fromChild = false;
        if (!fits && shift < -tol && K && childHolesFrom.empty()) {
            fold_detail::Piece strip, child;
            const double cut = BAo - shift;
            double lo0 = 0, hi0 = 0;
            if (fold_detail::ReadPiece(flat, N1, &strip) && fold_detail::ReadPiece(flat, K, &child) &&
                AlongSpan(strip, O, D, &lo0, &hi0) &&
                fold_detail::Crossings(strip, fold_detail::CutLine{O + U * (BAo - 10 * tol), D}).size() == 2 &&
                BandInOutline(child, O, D, U, lo0, hi0, BAo, cut)) {
                bool plain = true;
                int mode = 0;
                for (const fold_detail::Sub& sub : child.subs) {
                    for (const fold_detail::Edge& e : sub.outline) {
                        const double s0 = Across(e.S(), O, U), s1 = Across(e.E(), O, U);
                        if (e.IsBendLine() && std::fabs(s0 - BAo) < tol && std::fabs(s1 - BAo) < tol)
                            mode = e.pointMode;
                        else if (e.IsBendLine() && std::min(s0, s1) < cut + tol)
                            plain = false;  // another bend's line in the band
                        // A hole opened onto the child's edge (one across the
                        // far line, its other part a notch of the strip): the
                        // band taken off the child would take the hole's part
                        // in it, and the strip's part would stay where it is
                        // while the child's rest of the hole moves on.
                        if (!e.IsBendLine())
                            for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                                const Point2d q = f == 0.0 ? e.S() : f == 1.0 ? e.E() : e.geom.PointAt(f);
                                const double w = Across(q, O, U), a = Across(q, O, D);
                                if (w > BAo - tol && w < cut + tol && a > lo0 + tol && a < hi0 - tol) plain = false;
                            }
                    }
                    for (const fold_detail::Loop& c : sub.cutouts)
                        for (const fold_detail::Edge& e : c)
                            for (double f : {0.0, 0.25, 0.5, 0.75, 1.0})
                                if (Across(f == 0.0 ? e.S() : f == 1.0 ? e.E() : e.geom.PointAt(f), O, U) < cut + tol)
                                    plain = false;
                }
                fold_detail::Piece band, rest;
                int tags = 0;
                if (plain && mode &&
                    fold_detail::SplitPiece(child, fold_detail::CutLine{O + U * cut, D}, nullptr, mode, mode, &tags,
                                            &band, &rest) > 0 &&
                    !rest.Empty()) {
                    for (fold_detail::Sub& sub : rest.subs)
                        for (fold_detail::Edge& e : sub.outline)
                            if (e.IsBendLine() && std::fabs(Across(e.S(), O, U) - cut) < tol &&
                                std::fabs(Across(e.E(), O, U) - cut) < tol)
                                e.partner = 0;
                    childCut = true;
                    if (!fold_detail::WritePiece(flat, K, &rest, kFlangeType)) return fail(1);
                    fromChild = narrowedOffChild = true;
                }
            }
        }
        // A strip with no clear band for the narrowing whose near line moves
        // into P: the band between the new and the old near line is P's
        // plain material, strip material once the bend takes it. Cut off P
        // (as a notch where P runs on beside the strip) and joined to the
        // strip first, it gives the narrowing the room the strip's own
        // clear part lacks, the part of a child's hole in the strip moving
        // with the child as a whole. Where even then no clear band is wide
        // enough, the narrowing would cut into the hole: refused.
        if (!fits && !fromChild && shift < -tol) {
            const double u1 = Across(E1, O, U);
            fold_detail::Piece strip, pieceP;
            double s0 = 0, s1 = 0;
            // The narrowing made in that band moves everything past it with
            // the child: a part of P's own hole in the strip may not be among
            // it (P's hole keeps its place on P).
            if (u1 < -tol && fold_detail::ReadPiece(flat, N1, &strip) && AlongSpan(strip, O, D, &s0, &s1) &&
                !HoldsNearHolePart(strip, O, D, U) && fold_detail::ReadPiece(flat, P, &pieceP) &&
                BandInOutline(pieceP, O, D, U, s0, s1, u1, 0)) {
                fold_detail::Piece cut, band = BandPiece(E1, O, D, U, s0, s1, layersB.outline);
                bool plain = true;
                for (const fold_detail::Sub& sub : pieceP.subs) {
                    for (const fold_detail::Edge& e : sub.outline)
                        if (e.IsBendLine() && (std::fabs(Across(e.S(), O, U)) > tol || std::fabs(Across(e.E(), O, U)) > tol))
                            for (const Point2d& q : {e.S(), e.E()}) {
                                const double w = Across(q, O, U), a = Across(q, O, D);
                                if (w > u1 - tol && w < tol && a > s0 - tol && a < s1 + tol) plain = false;
                            }
                    for (const fold_detail::Loop& c : sub.cutouts)
                        for (const fold_detail::Edge& e : c)
                            for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                                const Point2d q = f == 0.0 ? e.S() : f == 1.0 ? e.E() : e.geom.PointAt(f);
                                const double w = Across(q, O, U), a = Across(q, O, D);
                                if (w > u1 - tol && w < tol && a > s0 - tol && a < s1 + tol) plain = false;
                            }
                }
                const double d = NotchDepth();
                // A hole of P opened onto the side of its notch at an end of
                // the strip leaves nothing just past that end, where P runs
                // on beside the strip all the same.
                const bool lowP = fold_detail::PieceHolds(pieceP, E1 + D * (s0 - d) + U * d) ||
                                  HoleOpenedAtStripEnd(pieceP, O, D, U, s0, -1),
                           highP = fold_detail::PieceHolds(pieceP, E1 + D * (s1 + d) + U * d) ||
                                   HoleOpenedAtStripEnd(pieceP, O, D, U, s1, 1);
                bool onRecords =
                    plain && TakeBandOnRecords(&ws, flat, P, E1, O, D, U, s0, s1, lowP, highP, layersB.outline, 3, &band);
                // The strip's sides along relief walls deeper than the new
                // line: P is cut across there as well, the line running on
                // through it past the slots.
                if (plain && !onRecords) {
                    const bool lowPast = lowP || LineRunsOnPast(pieceP, E1, D, s0, -1),
                               highPast = highP || LineRunsOnPast(pieceP, E1, D, s1, 1);
                    if (lowPast != lowP || highPast != highP)
                        onRecords = TakeBandOnRecords(&ws, flat, P, E1, O, D, U, s0, s1, lowPast, highPast,
                                                      layersB.outline, 3, &band);
                }
                if (onRecords) parentCut = true;
                // A hole of P opened onto its edge under the strip leads P's
                // edge out of the band and in again: the band is then what P
                // holds in it, a piece for each run, and all of them join the
                // strip along P's old edge.
                const fold_detail::CutLine newNear{E1, D};
                bool inPieces = false;
                const bool notchedP =
                    !onRecords && plain &&
                    (NotchTakesBand(pieceP, newNear, s0, s1, band, &cut) ||
                     (inPieces = fold_detail::CutBandOff(pieceP, newNear, s0, s1, -u1, &cut, &band)));
                if (onRecords || notchedP) {
                    double before = 0;
                    if (inPieces) {
                        if (!fold_detail::ReadPiece(flat, N1, &strip)) return fail(1);
                        before = fold_detail::PieceArea(strip) + fold_detail::PieceArea(band);
                    }
                    if (const int joined = joinBand(&band)) return fail(joined);
                    parentCut = true;
                    if (inPieces) {
                        fold_detail::Piece joined;
                        if (!fold_detail::ReadPiece(flat, N1, &joined) || joined.subs.size() != 1 ||
                            std::fabs(fold_detail::PieceArea(joined) - before) > tol * std::max(1.0, before)) {
                            failure_ = "the band the bend's strip takes from the flange it hangs on, round a hole of "
                                       "that flange, does not join the strip as one piece";
                            return fail(3);
                        }
                    }
                    if (!onRecords && !fold_detail::WritePiece(flat, P, &cut, kFlangeType)) return fail(1);
                    bandJoined = true;
                    fold_detail::Piece grown;
                    if (!fold_detail::ReadPiece(flat, N1, &grown)) return fail(1);
                    auto clearIn = [&](double u) {
                        return u <= u1 + tol || u >= BAo - tol ||
                               fold_detail::Crossings(grown, fold_detail::CutLine{O + U * u, D}).size() == 2;
                    };
                    const int steps = 64;
                    const double mid = (u1 + BAo) / 2, inner = -shift / 2, half = inner + 2 * NotchDepth();
                    double best = 0;
                    bool found = false;
                    for (int i = 1; i < steps; ++i) {
                        const double u = u1 + (BAo - u1) * i / steps;
                        const double edge = NarrowingEdgeClearance();
                        bool ok = u - inner > u1 + edge && u + inner < BAo - edge && ownersSides(u, inner);
                        for (int j = 0; ok && j <= 16; ++j) ok = clearIn(u - half + 2 * half * j / 16);
                        if (ok && (!found || std::fabs(u - mid) < std::fabs(best - mid))) best = u, found = true;
                    }
                    if (found) {
                        at = best, fits = true;
                    } else if (K && !wide) {
                        // Even the grown strip has no clear band as wide as
                        // the narrowing: P and the strip are given back as
                        // they were, and the strip is laid anew between the
                        // new lines below.
                        if (!fold_detail::WritePiece(flat, P, &pieceP, kFlangeType) ||
                            !fold_detail::WritePiece(flat, N1, &strip, 0))
                            return fail(1);
                        bandJoined = false;
                    }
                }
            }
            if (!fits && !bandJoined && K && !wide) {
                const int laid = layBetween();
                if (laid < 0) return fail(1);
                fits = laid > 0;
            }
            // Where nothing else takes the narrowing, a part of the child's
            // hole the strip holds that would reach past the near line once
            // the child has moved runs right across the narrowed strip into
            // P, as where the part is drawn with the new values: no cut of
            // the strip carries it there, the hole is taken aside and cut
            // out of the three flanges at its new place.
            if (!fits && !bandJoined && K && !wide && shift < -tol) {
                fold_detail::Piece strip;
                if (fold_detail::ReadPiece(flat, N1, &strip) && strip.subs.size() == 1 &&
                    FillFarHolePartsPast(&strip.subs[0].outline, O, U, BAo, -shift) > 0) {
                    failure_ = "the bend's strip narrows, and a hole of the flange hanging on it across its far "
                               "line would run right across the narrowed strip into the flange it hangs on, "
                               "parting the strip";
                    return fail(kHoleAcrossWholeStrip);
                }
            }
            if (!fits) {
                failure_ = "the bend's strip narrows across the part of a hole it holds, and no band of it clear of "
                           "the hole is as wide as the narrowing";
                return fail(3);
            }
        }
        if (!fromChild && !laidBetween) {
            const Entity2d middle = lineAt(O + U * at);
            if (ws.ResizeBendStrip(N1, &middle, shift, 0) != 0) return fail(ws.Status());
            resizedAt = at;
            fold_detail::Piece strip;
            if (!fold_detail::ReadPiece(flat, N1, &strip)) return fail(1);
            fold_detail::Translate(&strip, U * (shift / 2));
            fold_detail::WritePiece(flat, N1, &strip, 0);
        }
        if (K && !laidBetween) {
            MoveSubtree(K, U.x() * shift, U.y() * shift);
            moved = true;
        }
    } else if (K && !turned && std::fabs(shift) > 1e-9) {
        // A change of length too small for the strip to take in its
        // middle: the child still moves by it, the cut along the new far
        // line giving the strip its new width.
        MoveSubtree(K, U.x() * shift, U.y() * shift);
        moved = true;
    }
    {
        // The strip laid anew between the new lines is written on B's own
        // records already (N1 dropped).
        fold_detail::Piece strip;
        spanKnown = fold_detail::ReadPiece(flat, laidBetween ? B : N1, &strip) && AlongSpan(strip, O, D, &lo, &hi);
    }
    // The new strip keeps the middle of the one it is cut from.
    const Point2d M((E1.x() + E2.x()) / 2, (E1.y() + E2.y()) / 2);
    const Entity2d L1 = lineAt(E1), L2 = lineAt(E2), Lm = lineAt(M);
    // The holes of the child opened onto the new far line by cutting it
    // back to that line: the strip is whole along the line but for them.
    std::vector<fold_detail::Loop> farHoles;
    // The records written: types, layers, the outlines' collinear pieces
    // made one element again, the thickness points on the new lines
    // dropped, and every bend line mated.
    auto finish = [&](bool nearMated) {
        if (wide && !ReshapeWings(flat, P, B, O, D, U, Across(E1, O, U), wingLo, wingHi)) {
            // The cuts are made: the flat pattern is made again from the
            // part as it was.
            failure_ = "the bend's strip runs on past the edge of the flange it hangs on, and its parts past "
                       "that edge could not be given the new near line";
            RebuildFlat();
            return 3;
        }
        {
            const std::int32_t types[3] = {kFlangeType, kBendType, kFlangeType};
            const std::int32_t ids[3] = {P, B, K};
            for (int i = 0; i < 3; ++i)
                if (ids[i]) {
                    FlangeHandle h(flat, ids[i]);
                    h.Buffer().SetFields(nullptr, &types[i]);
                }
        }
        PutOnLayers(flat, P, layersP);
        PutOnLayers(flat, B, layersB);
        if (K) PutOnLayers(flat, K, layersK);
        if (K) OpenCutOutsOntoStripNotches(flat, B);
        {
            // Collinear pieces of the outlines made one element again.
            Entity2d scratch;
            ModelCursor local(1);
            SplitLineVisitor merge(flat, nullptr, nullptr, nullptr, 0, 0, &scratch, &local,
                                   SplitLineVisitor::Mode::MergeRuns);
            for (std::int32_t id : {P, K, B})
                if (id) merge.WalkFlanges(id, id);
        }
        Entity2d lines[2] = {L1, L2};
        for (std::int32_t id : {P, B, K})
            for (Entity2d& on : lines)
                if (id) {
                    SplitLineVisitor drop(flat, &ws, nullptr, nullptr, 0, 0, &on, nullptr,
                                          SplitLineVisitor::Mode::DeleteThicknessPoints);
                    flat->WalkFlange(&drop, id, id, 2);
                }
        if (nearMated) {
            // P's new edge on the near line and the strip's, mated.
            fold_detail::Piece strip, parent;
            const fold_detail::CutLine near{E1, D};
            if (fold_detail::ReadPiece(flat, B, &strip) && fold_detail::ReadPiece(flat, P, &parent))
                MateNearLine(flat, parent, strip, near, lo, hi);
        }
        if (notchedChild) {
            // The strip has to be whole along its far line: a path that
            // carried the notch into it would give the bend material the
            // child never had. The flat pattern is then made again from the
            // part as it was.
            fold_detail::Piece laid;
            bool whole = fold_detail::ReadPiece(flat, B, &laid) && hi - lo > 4 * NotchDepth();
            const double depth = NotchDepth();
            for (int j = 0; whole && j <= 64; ++j) {
                const Point2d q = E2 + D * (lo + 2 * depth + (hi - lo - 4 * depth) * j / 64) - U * depth;
                whole = OutlineHolds(laid, q) || std::any_of(farHoles.begin(), farHoles.end(), [&](const auto& h) {
                            return fold_detail::PointInLoop(h, q);
                        });
            }
            if (!whole) {
                failure_ = "the bend's new far line runs past the edge of the flange hanging on the strip";
                RebuildFlat();
                return 3;
            }
            CutLineToFace(flat, B, K, L2);
            // A child widening past the strip's ends: its edge on the line
            // is cut where the strip's ends meet it, a plain edge past them.
            CutLineToFace(flat, K, B, L2);
            StripCornersOntoFaceEnds(flat, B, K, L2);
        }
        // An opening of holes meeting across the strip that touches the new
        // far line at a point parts the strip's line there, the child's
        // line with it, as the strip's first build lays them; so does one
        // touching the new near line, P's line with it.
        if (K && PartLineAtOutlineTouch(flat, B, L2)) CutLineToFace(flat, K, B, L2);
        if (K && PartLineAtOutlineTouch(flat, B, L1)) CutLineToFace(flat, P, B, L1);
        for (std::int32_t id : {P, B, K}) RemateBendLines(flat, id);
        MateLooseLines(flat, B, P, K);
        ModelWalker owners(flat, nullptr);
        for (std::int32_t id : {P, B, K})
            if (id)
                owners.WalkWithOwnerTypes(EntityRef(EntityRef::Kind::Flange, id, 0),
                                          EntityRef(EntityRef::Kind::Flange, id, 0));
        return 0;
    };
    if (laidBetween) {
        const int code = finish(false);
        if (code != 0 || (BendLinesMated(flat, P) && BendLinesMated(flat, B) && BendLinesMated(flat, K))) return code;
        // The records are written: the flat pattern is made again from
        // the part as it was.
        failure_ = "the bend's strip laid anew between the parts of holes it holds could not be mated along its new "
                   "lines with the flanges beside it";
        RebuildFlat();
        return 3;
    }
    if (turned) {
        // Laid at its new width between the new bend lines; the child with
        // everything below it moves by the change of the flat length, and
        // the flanges beside the strip give up what lies past the new lines
        // over its span, as a notch where they hold material beside it. A
        // hole of theirs across a new line is opened onto it, its far part
        // a notch of the strip.
        if (!spanKnown) return fail(1);
        const double u1 = Across(E1, O, U), u2 = Across(E2, O, U), kEdge = BAo + shift;
        // A hole's part the old strip holds reaching past the line where
        // the other flange now begins (a parent's hole past the new far
        // line, a child's, moved with it, past the new near line): the hole
        // would run across the whole new strip into that flange and part
        // the strip, which no cut along the new lines lays.
        if (K) {
            fold_detail::Piece old;
            std::vector<StripHolePart> parts;
            fold_detail::Piece parent;
            bool known = fold_detail::ReadPiece(flat, B, &old) && HolePartsOfStrip(old, O, D, U, BAo, &parts);
            if (known && parts.empty() && old.subs.size() > 1 && fold_detail::ReadPiece(flat, P, &parent))
                known = HolePartsOfStripInPieces(parent, old, flat, target_->DrawnHoles(), P, K, O, D, U, BAo,
                                                 layersB.outline, &parts);
            if (known)
                for (const StripHolePart& part : parts)
                    if ((part.nearEdge && part.u1 > u2 + tol) || (!part.nearEdge && part.u0 + shift < u1 - tol)) {
                        failure_ = "the bend's strip would narrow past nothing and is laid anew at its new width, "
                                   "and a hole across one of its bend lines would run right across the new strip "
                                   "into the flange beyond it, parting the strip";
                        return fail(kHoleAcrossWholeStrip);
                    }
        }
        // The strip's length is changed along a line clear of the parts of
        // holes it holds (the part of a child's hole across the far line
        // moves with the far edge, as the child does).
        double at = BAo / 2;
        {
            fold_detail::Piece laid;
            if (fold_detail::ReadPiece(flat, N1, &laid)) {
                const double clearAt = ClearResizeLine(laid, O, D, U, BAo, BAn - BAo, 2 * NotchDepth());
                if (clearAt > 0) at = clearAt;
            }
        }
        const Entity2d middle = lineAt(O + U * at);
        if (ws.ResizeBendStrip(N1, &middle, BAn - BAo, 0) != 0) return fail(ws.Status());
        fold_detail::Piece strip, parent, child;
        if (!fold_detail::ReadPiece(flat, N1, &strip) || !fold_detail::ReadPiece(flat, P, &parent)) return fail(1);
        fold_detail::Translate(&strip, U * (u1 + (BAn - BAo) / 2));
        if (K) {
            MoveSubtree(K, U.x() * shift, U.y() * shift);
            moved = true;
            if (!fold_detail::ReadPiece(flat, K, &child)) return fail(1);
        }
        // Another bend's line between a flange's old edge and the new line
        // is in the way (4); a new line past the flange leaves nothing the
        // notch could cut (3).
        if (BendLineBetween(parent, O, D, U, u1, 0, lo, hi) || (K && BendLineBetween(child, O, D, U, kEdge, u2, lo, hi)))
            return fail(4);
        fold_detail::Piece cutP, cutK, dropped;
        const fold_detail::CutLine nearLine{E1, D}, farLine{E2, D * -1.0};
        // What lies past the new lines is cut off on the records where it
        // is plain material of the flange; a refusal after such a cut makes
        // the flat pattern again from the part.
        const double d = NotchDepth();
        const bool lowP = fold_detail::PieceHolds(parent, E1 + D * (lo - d) + U * d),
                   highP = fold_detail::PieceHolds(parent, E1 + D * (hi + d) + U * d);
        bool parentOnRecords = TakeBandOnRecords(&ws, flat, P, E1, O, D, U, lo, hi, lowP, highP, -1, 3, &dropped);
        // The strip's sides along relief walls deeper than the new line: P
        // is cut across there as well, the line running on through it past
        // the slots.
        const bool lowPast = lowP || LineRunsOnPast(parent, E1, D, lo, -1),
                   highPast = highP || LineRunsOnPast(parent, E1, D, hi, 1);
        if (!parentOnRecords) {
            if (lowPast != lowP || highPast != highP)
                parentOnRecords =
                    TakeBandOnRecords(&ws, flat, P, E1, O, D, U, lo, hi, lowPast, highPast, -1, 3, &dropped);
        }
        if (parentOnRecords) parentCut = true;
        const bool childOnRecords =
            K && TakeBandOnRecords(&ws, flat, K, E2, O + U * kEdge, D * -1.0, U * -1.0, -hi, -lo,
                                   fold_detail::PieceHolds(child, E2 + D * (hi + d) - U * d),
                                   fold_detail::PieceHolds(child, E2 + D * (lo - d) - U * d), -1, 2, &dropped);
        if (childOnRecords) childCut = true;
        // A hole opened onto the edge a new line has to cross: the three
        // joined and cut again along the new lines.
        auto layAcross = [&]() {
            fold_detail::Piece oldStrip, newP, newB, newK;
            if (!K || !fold_detail::ReadPiece(flat, B, &oldStrip)) return -1;
            // Without a clear line across the old strip each flange takes
            // the whole of it (negative `at`).
            const double clearAt = ClearResizeLine(oldStrip, O, D, U, BAo, 0, 2 * NotchDepth());
            if (!LayStripAcrossOpenedHoles(parent, oldStrip, child, strip, O, D, U, BAo, shift, clearAt, E1, E2, lo,
                                           hi, layersB.outline, &newP, &newB, &newK))
                return -1;
            // P gives up its band on the records (unless it already has), in
            // pieces where the parts of holes opened onto its edge break it:
            // what is left is the notch laid out here, or P is written as
            // laid out.
            const bool taken = !parentOnRecords &&
                               TakeBandOnRecords(&ws, flat, P, E1, O, D, U, lo, hi, lowPast, highPast, -1, 3, &dropped,
                                                 BandBrokenByOutline(parent, E1, D, U, lo, hi, -u1));
            if (taken) parentCut = true;
            // The earlier tries left P's records as they were but made anew:
            // the other strips' lines of P named again as P was read.
            if (taken) NameOtherStripsLinesAgain(flat, P, parent);
            const bool recordsP = (taken || parentOnRecords) && SameMaterial(flat, P, newP, tol * (hi - lo - u1));
            // K gives up its band between its moved edge and the new far
            // line the same way: the old strip's far part, joined to K in
            // the layout, lies wholly inside that band, so what the cut
            // leaves of K is the notch laid out here; K is written as laid
            // out only where its records do not hold that material.
            bool takenK = false;
            const bool recordsK = TakeChildBandAcrossOpenedHoles(&ws, flat, K, child, newK, E2, O, D, U, kEdge, lo, hi,
                                                                 d, childOnRecords, &dropped, &takenK);
            if (takenK) childCut = true;
            if ((!recordsP && !fold_detail::WritePiece(flat, P, &newP, kFlangeType)) ||
                !fold_detail::WritePiece(flat, B, &newB, kBendType) ||
                (!recordsK && !fold_detail::WritePiece(flat, K, &newK, kFlangeType)))
                return fail(1);
            fold_detail::DropFlange(flat, N2);
            fold_detail::DropFlange(flat, N1);
            return finish(false);
        };
        // P's edge leaving the band and entering it again round the part of
        // a hole opened onto it: a notch led round that part would take it
        // for material, and the laid strip would not hold the hole.
        fold_detail::Piece outlinesP = parent;
        for (fold_detail::Sub& sub : outlinesP.subs) sub.cutouts.clear();
        const bool edgeBroken = BandBrokenByOutline(outlinesP, E1, D, U, lo, hi, -u1);
        if (!parentOnRecords && (edgeBroken || (!fold_detail::NotchPiece(parent, nearLine, lo, hi, 3, 0, &cutP) &&
                                                !fold_detail::NotchAroundCutOuts(parent, nearLine, lo, hi, BAn, 3,
                                                                                 &cutP, &strip)))) {
            if (const int laid = layAcross(); laid >= 0) return laid;
            failure_ = "the bend's strip would narrow past nothing and is laid anew at its new width, and the flange "
                       "it hangs on is not one plain edge along the new near line under it (a hole across the bend "
                       "line is opened onto it there), so that line cannot be cut";
            return fail(kHoleAcrossWholeStrip);
        }
        // A hole of P across the new near line, opened onto it by the notch
        // laid out above (its far part a notch of the laid strip): P gives
        // up its band on the records in pieces, kept where what the cut
        // leaves of P is that notch, else P is written as laid out.
        if (!parentOnRecords && !edgeBroken && HolesAcrossLineWithin(parent, E1, D, lo, hi) > 0 &&
            TakeBandOnRecords(&ws, flat, P, E1, O, D, U, lo, hi, lowPast, highPast, -1, 3, &dropped, true)) {
            parentCut = true;
            NameOtherStripsLinesAgain(flat, P, parent);
            parentOnRecords = SameMaterial(flat, P, cutP, tol * (hi - lo - u1));
        }
        // A notch of K's far edge running past the new far line that no
        // notch along the line is led round (its end rounded, an arc inside
        // the band): K is cut back to the line on its records, as the
        // strip's first build cuts it, the notch's part inside the zone
        // gone with the band, and the laid strip is whole up to the line.
        bool childCutToLine = false;
        const bool notchK = K && !childOnRecords && !fold_detail::NotchPiece(child, farLine, -hi, -lo, 2, 0, &cutK) &&
                            !fold_detail::NotchAroundCutOuts(child, farLine, -hi, -lo, BAn, 2, &cutK, &strip);
        if (notchK && notchedChild) {
            int cut = 0;
            childCutToLine = ChildCutToFarLine(&ws, flat, K, E2, O + U * kEdge, D, U, lo, hi, &cut);
            if (childCutToLine || cut != 0) childCut = true;
            if (cut != 0) return fail(cut);
        }
        if (notchK && !childCutToLine) {
            if (const int laid = layAcross(); laid >= 0) return laid;
            // Not cut back (a hole of K reaching to the line, material of K
            // beside the strip's ends), or K's edge not one plain edge along
            // the line: the line cannot be cut there.
            failure_ = notchedChild ? "the bend's new far line runs past the edge of the flange hanging on the strip"
                                    : "the bend's strip would narrow past nothing and is laid anew at its new width, "
                                      "and the flange hanging on it is not one plain edge along the new far line (a "
                                      "hole across the bend line is opened onto it there), so that line cannot be cut";
            return fail(3);
        }
        // A hole of K lying wholly between its moved edge and the new far
        // line goes with the band the cut takes off K; the laid strip holds
        // that part of the flat now and keeps the hole as a cut-out of its
        // own at its place (one brought onto K's old edge by the first build
        // may reach a hair past the moved edge: the strip runs on there).
        // One it cannot take as one opening with what the strip has there
        // is refused rather than lost.
        if (K && !childOnRecords) {
            bool inBand = false;
            for (const fold_detail::Sub& sub : child.subs)
                for (const fold_detail::Loop& c : sub.cutouts) {
                    double deepest = 0;
                    inBand = inBand || LoopBeyondLine(c, farLine, -hi, -lo, &deepest);
                }
            if (inBand && !GiveBandCutOutsTo(child, farLine, -hi, -lo, std::fabs(u2 - u1), &strip)) {
                failure_ = "the bend's strip would narrow past nothing and is laid anew at its new width, and a hole "
                           "of the flange hanging on it that the new strip takes in cannot be kept as an opening of "
                           "the strip";
                return fail(3);
            }
        }
        if ((!parentOnRecords && !fold_detail::WritePiece(flat, P, &cutP, kFlangeType)) ||
            !fold_detail::WritePiece(flat, B, &strip, kBendType) ||
            (K && !childOnRecords && !childCutToLine && !fold_detail::WritePiece(flat, K, &cutK, kFlangeType)))
            return fail(1);
        fold_detail::DropFlange(flat, N2);
        fold_detail::DropFlange(flat, N1);
        return finish(false);
    }
    // A new line that misses the joined piece because it lies past another
    // bend's line of the flange (that bend's strip is a record of its own):
    // the strip would run into that bend.
    auto ReachesOtherBend = [&](std::int32_t flange, const Point2d& at) {
        if (!flange) return false;
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, flange, &piece)) return false;
        const double reach = Across(at, M, U), old = (BAo + shift) / 2;
        for (const fold_detail::Sub& sub : piece.subs)
            for (const fold_detail::Edge& e : sub.outline) {
                if (!e.IsBendLine()) continue;
                for (const Point2d& q : {e.S(), e.E()}) {
                    // The strip's own lines lie on its old edges.
                    const double u = Across(q, M, U);
                    if (u * reach > 0 && std::fabs(u) > old + tol && std::fabs(u) < std::fabs(reach) - tol) return true;
                }
            }
        return false;
    };
    // A new line lying on another bend's line of the flange: the flange
    // would keep no flat between the two bends (it is exactly as long as
    // their two setbacks), and the cut along that line finds no material.
    auto MeetsOtherBend = [&](std::int32_t flange, const Point2d& at) {
        if (!flange) return false;
        fold_detail::Piece piece;
        if (!fold_detail::ReadPiece(flat, flange, &piece)) return false;
        const double reach = Across(at, M, U), old = (BAo + shift) / 2;
        if (std::fabs(reach) <= old + tol) return false;
        for (const fold_detail::Sub& sub : piece.subs)
            for (const fold_detail::Edge& e : sub.outline)
                if (e.IsBendLine() && std::fabs(Across(e.S(), M, U) - reach) <= tol &&
                    std::fabs(Across(e.E(), M, U) - reach) <= tol)
                    return true;
        return false;
    };
    auto noFlatBetween = [&](const char* which) {
        if (failure_.empty()) failure_ = which;
        return fail(4);
    };
    // P holding material beyond its edge beside the strip (a tab without
    // relief slots): the strip meets P in a notch. Cutting the joined piece
    // along the new near line would hand the strip P's material beside it
    // (or P the strip's), so P is reshaped where the strip meets it only:
    // a near line moved into P cuts the band between the new and the old
    // line out of P, led round it as a notch, and the band joins the strip;
    // a near line moved into the strip cuts the band off the strip and P
    // takes it.
    bool notched = false;
    fold_detail::Piece pieceP;
    const double u1 = Across(E1, O, U);
    // A relief slot beside an end of the strip that the new near line
    // passes by a hair: P's material beside that end lies just past the
    // line only (a look inside the band finds the slot), and P runs on
    // beside the strip there as it does without the slot.
    auto slotEndsInBand = [&](const fold_detail::Piece& p, double a0, double a1) {
        const double d = NotchDepth();
        for (double a : {a0, a1})
            if (u1 < -tol && !fold_detail::PieceHolds(p, E1 + D * a + U * d) &&
                fold_detail::PieceHolds(p, E1 + D * a - U * d))
                return true;
        return false;
    };
    if (bandJoined) {
        notched = true;
    } else if (spanKnown && fold_detail::ReadPiece(flat, P, &pieceP)) {
        const double d = NotchDepth();
        const Point2d edge = u1 < 0 ? E1 : O;
        auto holds = [&](double a, double depth) {
            return fold_detail::PieceHolds(pieceP, edge + D * a + U * depth);
        };
        // Beside the strip P runs on past the near line by the bend's
        // setback, which a bend of a few degrees with a sharp inside corner
        // keeps below d: sampled within it.
        double beside = d;
        for (double a : {lo - d, hi + d}) {
            const double runOn = RunOnFrom(pieceP, edge + D * a, U);
            if (runOn > 0 && runOn <= d) beside = std::min(beside, runOn / 2);
        }
        // The band a near line moved into P takes lies between the new line
        // and the old one: looked for there however little it moved.
        // A run-on thinner than d (the strip ending a few thousandths short
        // of P's corner) is found by how far P runs on from the end.
        // A hole of P opened at the strip's low end holds that end of the
        // band: looked for at the other end. A line that moved by less than
        // the tolerance (an edit keeping the setback, whose recomputed
        // value differs by rounding only) takes no band: the look would
        // land on the line itself.
        notched = (u1 >= -tol || holds(lo + d, std::min(d, -u1 / 2)) ||
                   (HoleOpenedAtStripEnd(pieceP, O, D, U, lo, -1) && holds(hi - d, std::min(d, -u1 / 2)))) &&
                  (holds(lo - d, beside) || holds(hi + d, beside) || slotEndsInBand(pieceP, lo - d, hi + d) ||
                   ThinRunOnBeside(pieceP, edge, D, U, lo, D * -1.0, beside) > 0 ||
                   ThinRunOnBeside(pieceP, edge, D, U, hi, D, beside) > 0);
    }
    if (bandJoined) {
        // The strip already begins on the new near line, P's edge on it.
    } else if (notched && u1 < -tol) {
        fold_detail::Piece cut, band = BandPiece(E1, O, D, U, lo, hi, layersB.outline);
        const fold_detail::CutLine newNear{E1, D};
        // A hole of P reaching over the new near line inside the band: its
        // near part a notch of P's new edge, its far part one of the band's
        // edge there, so that the strip takes it with the band. Any other
        // band that is not one run of plain edges of P cannot be notched
        // here; cutting the joined piece instead would give the strip P's
        // material beside it, so the edit is refused.
        // A hole of P already opened onto its edge under the strip (its far
        // part a notch of the strip's near edge) leads P's edge out of the
        // band and in again: the band is what P holds in it, a piece for
        // each run, the hole's part in it going with it.
        bool inPieces = false;
        // The strip's part of the hole is kept only where the strip's
        // change of length left it whole: a hole reaching over the line
        // where that change was made is not.
        auto holeLeftWhole = [&]() {
            if (resizedAt < 0) return true;
            int across = 0;
            fold_detail::Piece old;
            if (fold_detail::ReadPiece(flat, B, &old))
                for (const fold_detail::Sub& sub : old.subs)
                    for (const fold_detail::Edge& e : sub.outline) {
                        double s0 = 1e300, s1 = -1e300;
                        for (const Point2d& q : {e.S(), e.E(), e.geom.PointAt(0.25), e.geom.PointAt(0.5), e.geom.PointAt(0.75)}) {
                            s0 = std::min(s0, Across(q, O, U) - resizedAt);
                            s1 = std::max(s1, Across(q, O, U) - resizedAt);
                        }
                        if (s0 < -tol && s1 > tol) ++across;
                    }
            return across == 2;
        };
        // P's band taken on the records: P is written once cut, and a
        // refusal after it makes the flat pattern again from the part. A
        // band P's edge leaves and enters again (the part of a hole opened
        // onto it) is taken in pieces, where the hole stays whole, one a
        // hole of P crosses with a notch; their sides may run across holes
        // of P beside the strip, which the joins close again. A hole opened
        // onto the side of P's notch at an end of the strip leaves nothing
        // just past that end, where P runs on beside the strip all the
        // same: cut across there too.
        const double d = NotchDepth();
        const bool broken = BandBrokenByOutline(pieceP, E1, D, U, lo, hi, -u1);
        // Where P's own edge leaves the band and enters it again, the band
        // is no run of plain edges for a notch led round it: cut so, it
        // would take the hole's part in the band for material.
        fold_detail::Piece outlinesP = pieceP;
        for (fold_detail::Sub& sub : outlinesP.subs) sub.cutouts.clear();
        const bool edgeBroken = BandBrokenByOutline(outlinesP, E1, D, U, lo, hi, -u1);
        bool onRecords = (!broken || holeLeftWhole()) &&
                         TakeBandOnRecords(&ws, flat, P, E1, O, D, U, lo, hi,
                                           fold_detail::PieceHolds(pieceP, E1 + D * (lo - d) + U * d) ||
                                               slotEndsInBand(pieceP, lo - d, lo - d) ||
                                               HoleOpenedAtStripEnd(pieceP, O, D, U, lo, -1),
                                           fold_detail::PieceHolds(pieceP, E1 + D * (hi + d) + U * d) ||
                                               slotEndsInBand(pieceP, hi + d, hi + d) ||
                                               HoleOpenedAtStripEnd(pieceP, O, D, U, hi, 1),
                                           layersB.outline, 3, &band, broken);
        if (onRecords) parentCut = true;
        if (onRecords) inPieces = broken;
        if (!onRecords && (edgeBroken || !NotchTakesBand(pieceP, newNear, lo, hi, band, &cut)) &&
            (edgeBroken || !fold_detail::NotchAroundCutOuts(pieceP, newNear, lo, hi, -u1, 3, &cut, &band))) {
            if (!holeLeftWhole() || !fold_detail::CutBandOff(pieceP, newNear, lo, hi, -u1, &cut, &band)) return fail(3);
            inPieces = true;
        }
        double before = 0;
        // A strip that holes meeting across it leave in pieces stays in as
        // many.
        std::size_t pieces = 1;
        {
            fold_detail::Piece strip;
            if (!fold_detail::ReadPiece(flat, N1, &strip)) return fail(1);
            before = fold_detail::PieceArea(strip) + fold_detail::PieceArea(band);
            pieces = std::max<std::size_t>(1, strip.subs.size());
        }
        if (const int joined = joinBand(&band)) return fail(joined);
        if (inPieces) {
            // The band's pieces all joined the strip along P's old edge,
            // the strip one piece of their area and its own; a piece left
            // beside it would be material of P handed to the bend. A band
            // running whole along a strip that holes meeting across it had
            // left in pieces joins them: the strip is then in fewer.
            fold_detail::Piece strip;
            if (!fold_detail::ReadPiece(flat, N1, &strip) || strip.subs.size() > pieces ||
                std::fabs(fold_detail::PieceArea(strip) - before) > tol * std::max(1.0, before))
                return fail(3);
        }
        if (!onRecords && !fold_detail::WritePiece(flat, P, &cut, kFlangeType)) return fail(1);
    } else if (notched && u1 > tol) {
        const std::int32_t NB = fold_detail::AppendLooseFlange(flat, kFlangeType);
        if (!NB) return fail(1);
        // The joint the change of length left on the strip's sides lies
        // within the tolerance of the new near line where that line falls
        // on the strip's middle: the cut would end the sides at the joint
        // and the new edges on the line, both loops open by the offset.
        // Put on the line first, as the far line's corners are.
        JointsOntoLine(flat, N1, L1);
        OutlineCornersOntoLine(flat, N1, L1, O, spanKnown ? lo : -1e300, spanKnown ? hi : 1e300);
        const int prepared = ws.PrepareLineCrossings(&L1, N1);
        const int split = prepared == 0 ? ws.SplitFlange(&L1, N1, NB, N1, 2, 0) : prepared;
        const int joined = split == 0 ? ws.JoinFlanges(P, NB, P, 1, 1, 0) : split;
        fold_detail::DropFlange(flat, NB);
        if (joined != 0) return fail(joined == 8 ? 8 : joined);
        // The band's sides continue P's sides of the notch, which the join
        // leaves as slits beside them: one edge each.
        fold_detail::Piece grown;
        if (fold_detail::ReadPiece(flat, P, &grown)) {
            for (fold_detail::Sub& sub : grown.subs) {
                DropSlits(&sub.outline);
                fold_detail::MergeNeighbours(&sub.outline);
            }
            fold_detail::WritePiece(flat, P, &grown, kFlangeType);
        }
    }
    int code = notched ? 0 : ws.JoinFlanges(P, N1, N1, 1, 1, 0);
    if (code != 0) return fail(code == 8 ? 8 : 1);
    // The new far line lying on the child's edge, where the child has the
    // part of a hole opened onto that edge and the strip's far edge runs
    // straight across it: the child keeps its records as they are (its
    // hole's part whole), and the strip ends on that line as it does now.
    bool childKept = false;
    if (K) {
        fold_detail::Piece strip, child;
        const fold_detail::CutLine far{E2, D};
        auto onFar = [&](const fold_detail::Edge& e) {
            return e.IsLine() && e.IsBendLine() && std::fabs(far.Side(e.S())) < tol && std::fabs(far.Side(e.E())) < tol;
        };
        if (fold_detail::ReadPiece(flat, N1, &strip) && fold_detail::ReadPiece(flat, K, &child))
            for (const fold_detail::Sub& sub : child.subs)
                for (const fold_detail::Edge& e : sub.outline)
                    childKept = childKept || onFar(e);
        childKept = childKept && ChildNotchUnderStripEdge(strip, child, E2, D, U);
    }
    // A notch of the child's far edge running into the band the strip takes
    // of it: joined to the strip, the child would carry the notch's part
    // inside the zone into it. The child is cut back to the new far line on
    // its records instead, as the strip's first build cuts it, and the
    // strip is laid whole up to that line.
    bool farLaid = false;
    if (K && notchedChild && !childKept && spanKnown &&
        (resizedAt >= 0 || narrowedOffChild || std::fabs(shift) <= tol)) {
        int cut = 0;
        const double edge = BAo + (resizedAt >= 0 ? shift : 0.0);
        fold_detail::Piece band = FarBandPiece(E2, O + U * edge, D, U, lo, hi, layersB.outline);
        bool cutBack = ChildCutToFarLine(&ws, flat, K, E2, O + U * edge, D, U, lo, hi, &cut);
        bool holeTouched = false;
        if (!cutBack && cut == 0) {
            // Holes of K opened onto its edge (their parts in the old strip
            // notches of its far edge): the band is laid less their parts
            // in it, in pieces where a hole crosses the new far line too,
            // and K cut back to the line keeps the rest of each as a notch
            // of its new edge, as the part drawn with the new values loads.
            fold_detail::Piece child;
            farHoles.clear();
            if (fold_detail::ReadPiece(flat, K, &child) &&
                HolesOfNotches(child, O, D, U, edge, lo, hi, &farHoles) && !farHoles.empty() &&
                FarBandLessHoles(E2, O + U * edge, D, U, lo, hi, layersB.outline, farHoles, &band))
                cutBack = ChildCutToFarLine(&ws, flat, K, E2, O + U * edge, D, U, lo, hi, &cut, true);
            if (!cutBack) farHoles.clear();
            // A hole of K touching its edge at a point (no notch there)
            // which the new far line crosses: cut back with K, it becomes
            // a hole across that line, its part in the band a notch of the
            // band's pieces, the rest one of K's new edge.
            std::vector<fold_detail::Loop> touching;
            if (!cutBack && cut == 0 && fold_detail::ReadPiece(flat, K, &child) &&
                HolesTouchingFarLine(child, E2, O + U * edge, D, U, lo, hi, &touching) &&
                FarBandLessHoles(E2, O + U * edge, D, U, lo, hi, layersB.outline, touching, &band)) {
                cutBack = ChildCutToFarLine(&ws, flat, K, E2, O + U * edge, D, U, lo, hi, &cut, false, &touching);
                if (cutBack) farHoles = touching;
                holeTouched = cutBack;
            }
        }
        if (cutBack) {
            childCut = true;
            double before = 0;
            std::size_t pieces = 1;
            if (!farHoles.empty()) {
                fold_detail::Piece strip;
                if (!fold_detail::ReadPiece(flat, N1, &strip)) return fail(1);
                before = fold_detail::PieceArea(strip) + fold_detail::PieceArea(band);
                pieces = std::max<std::size_t>(1, strip.subs.size());
            }
            if (holeTouched) {
                // The pieces meet at the point where the hole touched K's
                // edge: joined at once, the join would take the arc ending
                // there for a straight edge. One at a time they meet the
                // strip along its edge only.
                for (const fold_detail::Sub& sub : band.subs) {
                    fold_detail::Piece one = band;
                    one.subs.assign(1, sub);
                    if (const int joined = joinBand(&one)) return fail(joined);
                }
            } else if (const int joined = joinBand(&band)) {
                return fail(joined);
            }
            if (!farHoles.empty()) {
                // The band's pieces all joined the strip along K's old
                // edge, the strip one piece of their area and its own.
                fold_detail::Piece strip;
                if (!fold_detail::ReadPiece(flat, N1, &strip) || strip.subs.size() > pieces ||
                    std::fabs(fold_detail::PieceArea(strip) - before) > tol * std::max(1.0, before)) {
                    failure_ = "the bend's new far line runs past the edge of the flange hanging on the strip";
                    return fail(3);
                }
            }
            farLaid = true;
        } else if (cut != 0) {
            childCut = true;
            return fail(cut);
        } else {
            // Not cut back (a hole of K reaching to the line, material of K
            // beside the strip's ends): the join below would carry the
            // notch's part inside the zone into the strip, and a hole of K
            // the grown band covers with it would be lost.
            failure_ = "the bend's new far line runs past the edge of the flange hanging on the strip";
            childCut = true;
            return fail(3);
        }
    }
    if (K && !childKept && !farLaid) {
        code = ws.JoinFlanges(N1, K, N1, 1, 1, 0);
        if (code != 0) return fail(code == 8 ? 8 : 1);
    }
    {
        // The joined outline's sides made one element each, so that the new
        // lines cross them between two corners (a line through the corner
        // where two pieces met would be seen twice or not at all), and
        // unmarked where the middle line crosses them: the strip
        // preparation counts only those.
        Entity2d scratch;
        ModelCursor local(1);
        SplitLineVisitor merge(flat, nullptr, nullptr, nullptr, 0, 0, &scratch, &local,
                               SplitLineVisitor::Mode::MergeRuns);
        merge.WalkFlanges(N1, N1);
        // A cut-out closed again by the join (its two parts met on the old
        // near line) is one circle starting where they met: on the line the
        // strip is cut along again, where the cut would meet it at its
        // start and its end. Such a circle starts off both new lines.
        fold_detail::Piece joined;
        if (fold_detail::ReadPiece(flat, N1, &joined)) {
            bool restarted = false;
            for (fold_detail::Sub& sub : joined.subs)
                for (fold_detail::Loop& c : sub.cutouts) {
                    if (c.size() != 1 || !Entity2d::IsArc(c[0].geom.Type()) || !c[0].geom.Center()) continue;
                    const Point2d s0 = c[0].S(), e0 = c[0].E();
                    if (std::hypot(s0.x() - e0.x(), s0.y() - e0.y()) > tol) continue;
                    auto offLines = [&](const Point2d& q) {
                        return std::min(std::fabs(Across(q, E1, U)), std::fabs(Across(q, E2, U)));
                    };
                    if (offLines(s0) > 10 * tol) continue;
                    const Point2d ctr = *c[0].geom.Center();
                    const double r = std::hypot(s0.x() - ctr.x(), s0.y() - ctr.y());
                    const double sweep = c[0].geom.Angle();
                    if (r <= tol || std::fabs(sweep) < 1e-9) continue;
                    Point2d best = s0;
                    for (int k = 1; k < 8; ++k) {
                        const double a = std::atan2(s0.y() - ctr.y(), s0.x() - ctr.x()) + k * 3.14159265358979323846 / 4;
                        const Point2d q(ctr.x() + r * std::cos(a), ctr.y() + r * std::sin(a));
                        if (offLines(q) > offLines(best)) best = q;
                    }
                    c[0].geom.SetArcByAngle(best, ctr, sweep);
                    c[0].source = c[0].partner = 0;
                    restarted = true;
                }
            if (restarted) fold_detail::WritePiece(flat, N1, &joined, 0);
        }
        FoldWorkSet crossed(flat);
        SplitLineVisitor all(flat, &crossed, nullptr, nullptr, 0, 0, nullptr, nullptr,
                             SplitLineVisitor::Mode::CollectCrossings);
        ModelWalker walker(flat, nullptr);
        walker.IntersectFlangeLine2d(&all, N1, &Lm, 0);
        for (int i = 1; i <= crossed.IndexList()->Count(); ++i) {
            std::int32_t e = 0;
            Point2d at(0, 0);
            crossed.IndexList()->Read(&e, i);
            crossed.PointList()->Read(&at, i);
            const double a = Across(at, O, D);
            if (!spanKnown || a < lo - tol || a > hi + tol) continue;
            ElementHandle h(flat, e);
            if (h.Id() > 0 && h.Buffer().PointMode() != 2 && h.Buffer().PointMode() != 3) h.Buffer().SetPointMode(0);
        }
    }
    if (notched) {
        // The strip already begins on the new near line.
        fold_detail::GiveFigures(flat, N1, N2, true);
    } else {
        code = ws.PrepareStripCrossings(&L1, &Lm, N1, 0);
        if (code != 0 && MeetsOtherBend(P, E1))
            return noFlatBetween("the bend's new near line lies on the line of another bend of the flange it hangs "
                                 "on, which would keep no flat between the two bends");
        if (code != 0) return fail(code == 3 && ReachesOtherBend(P, E1) ? 4 : code);
        code = ws.SplitFlange(&L1, N1, N1, N2, 2, 0);
        if (code != 0) return fail(code);
    }
    if (K) {
        JointsOntoLine(flat, N2, L2);
        OutlineCornersOntoLine(flat, N2, L2, O, spanKnown ? lo : -1e300, spanKnown ? hi : 1e300);
    }
    Entity2d farMiddle = Lm;
    {
        fold_detail::Piece rest;
        if (spanKnown && fold_detail::ReadPiece(flat, N2, &rest)) farMiddle = lineAt(ClearMiddle(rest, E1, E2, D, U, lo, hi));
    }
    if (childKept || farLaid) {
        // The strip's far edge is cut where the child's lines on it end:
        // across the hole's opening (or the notch's mouth) it is a plain
        // edge.
        {
            SplitLineVisitor mark(flat, &ws, nullptr, nullptr, 1, 0, nullptr, nullptr,
                                  SplitLineVisitor::Mode::ResetPointModes);
            flat->WalkFlange(&mark, N1, N1, 2);
            flat->WalkFlange(&mark, N2, N2, 2);
        }
        if (!notched) fold_detail::GiveFigures(flat, N1, P, true);
        fold_detail::GiveFigures(flat, N2, B, true);
        fold_detail::DropFlange(flat, N2);
        fold_detail::DropFlange(flat, N1);
        CutLineToFace(flat, B, K, L2);
        return finish(notched);
    }
    code = ws.PrepareStripCrossings(&L2, &farMiddle, N2, 1);
    if (code != 0 && K && MeetsOtherBend(K, E2))
        return noFlatBetween("the bend's new far line lies on the line of another bend of the flange hanging on it, "
                             "which would keep no flat between the two bends");
    if (code != 0) return fail(!K ? 10 : code == 3 && ReachesOtherBend(K, E2) ? 4 : code);
    N3 = fold_detail::AppendLooseFlange(flat, kBendType);
    if (!N3) return fail(1);
    code = ws.SplitFlange(&L2, N2, N3, N2, 3, 0);
    if (code != 0) return fail(code);
    {
        SplitLineVisitor mark(flat, &ws, nullptr, nullptr, 1, 0, nullptr, nullptr,
                              SplitLineVisitor::Mode::ResetPointModes);
        flat->WalkFlange(&mark, N1, N1, 2);
        flat->WalkFlange(&mark, N3, N3, 2);
        if (K) flat->WalkFlange(&mark, N2, N2, 2);
    }
    if (!notched) fold_detail::GiveFigures(flat, N1, P, true);
    fold_detail::GiveFigures(flat, N3, B, true);
    if (K) fold_detail::GiveFigures(flat, N2, K, true);
    fold_detail::DropFlange(flat, N3);
    fold_detail::DropFlange(flat, N2);
    fold_detail::DropFlange(flat, N1);
    return finish(notched);
}

int OperationVisitor::ModifyStripWithOpeningsAside(std::int32_t P, std::int32_t B, std::int32_t K, const Point2d& O,
                                                   const Vector2d& D, const Vector2d& U, double BAo, double BAn,
                                                   double shift, const Point2d& E1, const Point2d& E2) {
    ModelDb* flat = target_->FlatDb();
    const double tol = Tol();
    fold_detail::Piece pieceP, pieceB, pieceK;
    double lo = 0, hi = 0;
    if (!K || !fold_detail::ReadPiece(flat, P, &pieceP) || !fold_detail::ReadPiece(flat, B, &pieceB) ||
        !fold_detail::ReadPiece(flat, K, &pieceK) || pieceB.subs.empty() || !AlongSpan(pieceB, O, D, &lo, &hi))
        return 3;
    // A cut-out of the strip is one opening made by holes of P and of the
    // child laid in the strip and meeting there: the holes each drawing
    // holds within it, set aside with the others (the band filled below
    // holds them again). One that is not so is refused.
    std::vector<fold_detail::Loop> cutOutOfP, cutOutOfK;
    for (const fold_detail::Sub& sub : pieceB.subs)
        for (const fold_detail::Loop& cut : sub.cutouts) {
            bool ofP = false, ofK = false;
            for (const PartModel::DrawnHole& drawn : target_->DrawnHoles()) {
                if ((drawn.flange != P && drawn.flange != K) || drawn.edges.empty()) continue;
                fold_detail::Loop hole = LoopOfDrawn(drawn);
                if (!LoopWithinOpening(hole, cut)) continue;
                (drawn.flange == P ? ofP : ofK) = true;
                (drawn.flange == P ? cutOutOfP : cutOutOfK).push_back(std::move(hole));
            }
            if (!ofP || !ofK) return 3;
        }
    // The parent's holes whole again from its notches on the near line,
    // the child's beside them (or, where the parent has none, all of
    // them) from its notches on the far line.
    std::vector<fold_detail::Loop> parentHoles, childHoles;
    if (!HolesOfNotches(pieceP, O, D, U, 0, lo, hi, &parentHoles) ||
        !ChildHolesBesideParentHoles(pieceK, parentHoles, O, D, U, BAo, lo, hi, &childHoles))
        return 3;
    parentHoles.insert(parentHoles.end(), cutOutOfP.begin(), cutOutOfP.end());
    childHoles.insert(childHoles.end(), cutOutOfK.begin(), cutOutOfK.end());
    if (parentHoles.empty() && childHoles.empty()) return 3;
    // The child's holes laid in the strip meeting P's there: their part of
    // the opening moves with the child.
    const std::vector<fold_detail::Loop> meetingInStrip =
        ChildHolesMeetingParentHolesInStrip(target_->DrawnHoles(), pieceB, parentHoles, K, O, D, U, BAo, lo, hi);
    childHoles.insert(childHoles.end(), meetingInStrip.begin(), meetingInStrip.end());
    // And P's holes drawn in its run-on, laid wholly in the strip, that the
    // child's holes meet there: the opening they make together left P's
    // edge whole, so no notch of P tells them.
    const std::vector<fold_detail::Loop> parentInStrip =
        ParentHolesMeetingChildHolesInStrip(target_->DrawnHoles(), childHoles, P, O, D, U, BAo, lo, hi);
    parentHoles.insert(parentHoles.end(), parentInStrip.begin(), parentInStrip.end());
    // Which flange's each hole is, the part's drawing tells, not the flange
    // whose edge it opens: a hole of the child drawn over its part of the
    // strip can run on into P, and P's over its own into the child. One
    // that neither flange draws is left out of the edit, which is refused
    // below where it needs the hole, not a flat with it at a guessed place.
    bool ownerUnknown = false;
    // Whether every hole of the child is one its drawing holds, not one
    // made whole from the notch it left and given to the child by its reach.
    bool childHolesAsDrawn = true;
    {
        // P's own edge as drawn lies its outside setback (the strip's old
        // values) past the near line, the child's as far short of the far
        // line, and a hole lies within its own flange as drawn: one reaching
        // past P's edge and not before the child's is the child's, one
        // reaching before the child's edge and not past P's is P's, where
        // the drawing is not at hand (the flat made again from the folded
        // part).
        double R0 = 0, A0 = 0, NA0 = 0;
        {
            FlangeHandle b(flat, B);
            if (b.Id() <= 0) return 3;
            b.Buffer().GetBendValues(&R0, &A0, &NA0);
        }
        const double setback = Bend(A0, R0, A0 <= 0 ? 1 : 0, NA0).OutsideSetback(target_->Thickness());
        auto ownerByReach = [&](const fold_detail::Loop& hole) -> std::int32_t {
            double nearest = 1e300, farthest = -1e300;
            for (const fold_detail::Edge& e : hole) ReachAcross(e, O, U, &nearest, &farthest);
            const bool pastP = farthest > setback + tol, beforeK = nearest < BAo - setback - tol;
            return pastP == beforeK ? 0 : pastP ? K : P;
        };
        std::vector<fold_detail::Loop> ofP, ofK;
        auto known = [&](const fold_detail::Loop& whole, std::int32_t owner) {
            const std::vector<fold_detail::Loop>& have = owner == P ? ofP : ofK;
            return std::any_of(have.begin(), have.end(), [&](const fold_detail::Loop& h) {
                return DrawnOwner({PartModel::DrawnHole{owner, EdgesOf(h)}}, whole, owner, owner) == owner;
            });
        };
        for (const std::vector<fold_detail::Loop>* list : {&parentHoles, &childHoles})
            for (const fold_detail::Loop& hole : *list) {
                fold_detail::Loop whole = hole;
                std::int32_t owner = DrawnOwner(target_->DrawnHoles(), hole, P, K);
                // The hole as drawn: the first build brings a hole ending
                // within the tolerance of a line onto it, which the edit
                // moves off it again (the part drawn with the new values
                // has it where it was drawn).
                if (owner)
                    for (const PartModel::DrawnHole& drawn : target_->DrawnHoles())
                        if (drawn.flange == owner && DrawnOwner({drawn}, hole, owner, owner) == owner)
                            whole = LoopOfDrawn(drawn);
                // A hole made whole from the notch one end of a longer hole
                // left (a slot running across the strip, its sides in it):
                // that hole, once.
                if (!owner) owner = DrawnHoleHolding(target_->DrawnHoles(), hole, P, K, &whole);
                const bool asDrawn = owner != 0;
                if (!owner) owner = ownerByReach(hole);
                if (!owner) {
                    ownerUnknown = true;
                    continue;
                }
                // The child's hole opening P's edge reaches no further along
                // the line than the strip's span: beside it lies P's own
                // material, which the child's hole moving on would leave
                // cut where the hole no longer is.
                double first = 1e300, last = -1e300;
                for (const fold_detail::Edge& e : whole) ReachAcross(e, O, D, &first, &last);
                if (list == &parentHoles && owner == K && (first < lo - tol || last > hi + tol)) return 3;
                if (known(whole, owner)) continue;
                (owner == P ? ofP : ofK).push_back(whole);
                if (owner == K && !asDrawn) childHolesAsDrawn = false;
            }
        parentHoles = std::move(ofP);
        childHoles = std::move(ofK);
    }
    // Only where a hole of P runs right across the strip, before the edit
    // or after it, or a hole of the child will once it has moved (its part
    // the strip holds reaching past the new near line), as the strip's
    // first build opens such holes across the three flanges; holes meeting
    // in the strip otherwise are the shares its first build gives each
    // flange, which the cuts of the strip keep. So does a hole of the child
    // the first build brought onto the near line (ending within the
    // tolerance of it), which parted the strip.
    // So does a hole of P laid wholly in the strip that a hole of the child
    // meets there, the child moving: the cuts would take their opening for
    // the child's notch and move P's part of it with the child.
    bool across = !meetingInStrip.empty() || (!parentInStrip.empty() && std::fabs(shift) > tol);
    for (const fold_detail::Loop& hole : childHoles) {
        double onLine = 0;
        across = across || CutOutEndsOnNearLine(hole, O, D, U, lo, hi, BAo, &onLine);
    }
    // So does a hole of P across the near line whose part in the strip
    // ends a hair either side of the far line: the strip's cuts keep
    // clear of its edges by twice the notch depth, so no line across the
    // strip can take the change beside that part, and the part drawn with
    // the new values holds the hole at its place on P.
    for (const fold_detail::Loop& hole : parentHoles)
        across = across || CutOutAcrossWholeStrip(hole, O, D, U, lo, hi, BAo - 2 * NotchDepth()) ||
                 CutOutAcrossWholeStrip(hole, E1, D, U, lo, hi, BAn);
    // So does a hole of the child running right across the strip before the
    // edit, wherever it moves to.
    for (const fold_detail::Loop& hole : childHoles)
        across = across || CutOutAcrossWholeStrip(hole, O, D, U, lo, hi, BAo);
    // So do a hole of P lying in the strip (its back on the near line at
    // most) and one of the child meeting it there whose one opening reaches
    // from the near line to the far line: every line across the strip runs
    // through it, and no cut can carry the child's part of it off P's.
    for (const fold_detail::Loop& ofP : parentInStrip)
        for (const fold_detail::Loop& ofK : childHoles) {
            double pLo = 0, pHi = 0, kLo = 0, kHi = 0;
            across = across || (ReachOverSpan(ofP, O, D, U, lo, hi, &pLo, &pHi) &&
                                ReachOverSpan(ofK, O, D, U, lo, hi, &kLo, &kHi) &&
                                std::min(pLo, kLo) <= tol && std::max(pHi, kHi) >= BAo - tol &&
                                !fold_detail::LoopCrossings(ofP, ofK).empty());
        }
    // So does a hole of P reaching past the far line before the edit: the
    // first build opened it onto the strip and the child, and its part in
    // the child would move with the child.
    for (const fold_detail::Loop& hole : parentHoles) {
        double nearest = 0, farthest = 0;
        across = across || (ReachOverSpan(hole, O, D, U, lo, hi, &nearest, &farthest) && farthest > BAo + tol);
    }
    {
        fold_detail::Piece moved;
        moved.subs.resize(1);
        moved.subs[0].cutouts = childHoles;
        fold_detail::Translate(&moved, U * shift);
        // Or one ending within the tolerance of the new near line, which
        // reaches it.
        for (const fold_detail::Loop& hole : moved.subs[0].cutouts) {
            double onLine = 0;
            across = across || CutOutAcrossWholeStrip(hole, E1, D, U, lo, hi, BAn) ||
                     CutOutEndsOnNearLine(hole, E1, D, U, lo, hi, BAn, &onLine);
        }
    }
    if (!across) return 3;
    if (ownerUnknown) {
        failure_ = "a hole across the bend's strip is drawn by neither of its flanges (as it lies in the flat "
                   "pattern), so whether it stays with the flange the bend hangs on or moves with the one hanging "
                   "on it cannot be told";
        return kHoleOwnerUnknown;
    }
    auto unite = [](const std::vector<fold_detail::Loop>& loops, std::vector<fold_detail::Loop>* out) {
        fold_detail::Piece scratch;
        scratch.subs.resize(1);
        scratch.subs[0].cutouts = loops;
        if (fold_detail::UniteMeetingCutOuts(&scratch) < 0) return false;
        // A hole lying wholly inside another opening (a hole of the child
        // moved into one of P's running past the new far line) opens
        // nothing of its own: the other's cut takes its material.
        std::vector<fold_detail::Loop>& cut = scratch.subs[0].cutouts;
        for (std::size_t i = 0; i < cut.size();) {
            const Point2d q = cut[i][0].geom.PointAt(0.5);
            bool inside = false;
            for (std::size_t j = 0; j < cut.size() && !inside; ++j)
                inside = j != i && fold_detail::LoopCrossings(cut[i], cut[j]).empty() &&
                         fold_detail::PointInLoop(cut[j], q);
            if (inside)
                cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
        *out = std::move(cut);
        return true;
    };
    std::vector<fold_detail::Loop> all = parentHoles, was;
    all.insert(all.end(), childHoles.begin(), childHoles.end());
    if (!unite(all, &was)) return 3;
    double reachLo = 0, reachHi = BAo;
    for (const fold_detail::Loop& hole : all)
        for (const fold_detail::Edge& e : hole) ReachAcross(e, O, U, &reachLo, &reachHi);
    // The three flanges as they would be without the openings: the
    // notches along the two lines filled, the strip whole between them.
    fold_detail::Piece fP = pieceP, fK = pieceK;
    if (!FillNotchesOfBendLine(&fP, O, U, 0, -reachLo) || !FillNotchesOfBendLine(&fK, O, U, BAo, BAo - reachHi))
        return 3;
    fold_detail::Piece fB;
    if (!WholeStripBand(pieceB, O, D, U, lo, hi, BAo, &fB)) return 3;
    // Filled, they hold what they held and the openings' area: else the
    // openings were not these holes, or the strip's ends are not straight
    // across.
    double wasArea = 0;
    for (const fold_detail::Loop& hole : was) wasArea += std::fabs(fold_detail::LoopArea(hole));
    const double before = fold_detail::PieceArea(pieceP) + fold_detail::PieceArea(pieceB) + fold_detail::PieceArea(pieceK),
                 filled = fold_detail::PieceArea(fP) + fold_detail::PieceArea(fB) + fold_detail::PieceArea(fK);
    if (std::fabs(filled - before - wasArea) > tol * (1 + wasArea)) return 3;
    // From here the records change: a failure makes the flat pattern
    // again from the part as it was.
    auto fail = [&](int code) {
        RebuildFlat();
        return code == 0 ? 3 : code;
    };
    if (!fold_detail::WritePiece(flat, P, &fP, 0) || !fold_detail::WritePiece(flat, B, &fB, 0) ||
        !fold_detail::WritePiece(flat, K, &fK, 0))
        return fail(1);
    for (std::int32_t id : {B, P, K}) RemateBendLines(flat, id);
    MateLooseLines(flat, B, P, K);
    if (!BendLinesMated(flat, P) || !BendLinesMated(flat, B) || !BendLinesMated(flat, K)) return fail(3);
    if (const int code = ModifyStrip(P, B, K, O, D, U, BAo, BAn, shift, E1, E2)) return fail(code);
    // The parent's holes keep their place on it, the child's moved with
    // the child; where they meet, one opening.
    fold_detail::Piece moved;
    moved.subs.resize(1);
    moved.subs[0].cutouts = childHoles;
    fold_detail::Translate(&moved, U * shift);
    // One ending within the tolerance of the new near line, on it, unless
    // its back lies inside a hole of P there, as the first build keeps it.
    fold_detail::Piece ofP;
    ofP.subs.resize(1);
    ofP.subs[0].cutouts = parentHoles;
    for (fold_detail::Loop& hole : moved.subs[0].cutouts) {
        double onLine = 0;
        if (CutOutEndsOnNearLine(hole, E1, D, U, lo, hi, BAn, &onLine) && !BackInsideCutOutOf(hole, E1, D, U, ofP))
            for (fold_detail::Edge& e : hole) e.geom = e.geom.Translated(U * onLine);
    }
    std::vector<fold_detail::Loop> now = parentHoles, openings;
    // P's holes, taken as drawn, ending within the tolerance of one of the
    // new lines are brought onto it, as the strip's first build does with
    // the part drawn with these values (with its own values again, a hole
    // the first build brought onto a line comes back onto it).
    // So is one lying in the new strip whose back lies within the
    // tolerance of the near line, either side of it: left there, it would
    // notch P, or leave the strip, by a sliver thinner than the tolerance.
    for (fold_detail::Loop& hole : now) {
        double onto = 0, acrossLo = 0, acrossHi = 0;
        if (!(CutOutPastOtherLine(hole, E1, D, U, lo, hi, BAn, false, &onto) && std::fabs(onto) <= tol) &&
            ReachOverSpan(hole, E1, D, U, lo, hi, &acrossLo, &acrossHi) && std::fabs(acrossLo) <= tol &&
            acrossHi < BAn - tol)
            onto = -acrossLo;
        if (onto != 0 && std::fabs(onto) <= tol)
            for (fold_detail::Edge& e : hole) e.geom = e.geom.Translated(U * onto);
    }
    now.insert(now.end(), moved.subs[0].cutouts.begin(), moved.subs[0].cutouts.end());
    // A hole left wholly inside the new strip is its own cut-out, as the
    // part drawn with the new values has it: P's, and the child's where
    // each of them is one the child draws, laid in the strip or reaching
    // past its far line (one found only by its notch is not told so
    // surely: its shape past the notch is a guess).
    const bool ownCutOuts =
        childHolesAsDrawn ||
        std::all_of(childHoles.begin(), childHoles.end(), [&](const fold_detail::Loop& hole) {
            return std::any_of(meetingInStrip.begin(), meetingInStrip.end(), [&](const fold_detail::Loop& laid) {
                return DrawnOwner({PartModel::DrawnHole{K, EdgesOf(laid)}}, hole, K, K) == K;
            });
        });
    if (!unite(now, &openings) ||
        !CutOpeningsAcrossStrip(flat, P, B, K, openings, E1, D, U, BAn, ownCutOuts, moved.subs[0].cutouts))
        return fail(3);
    ModelWalker owners(flat, nullptr);
    for (std::int32_t id : {P, B, K})
        owners.WalkWithOwnerTypes(EntityRef(EntityRef::Kind::Flange, id, 0), EntityRef(EntityRef::Kind::Flange, id, 0));
    return 0;
}

int OperationVisitor::ReshapeBend(std::int32_t F, double R, double A, double NA, int build, int keep) {
    ModelDb* flat = target_ ? target_->FlatDb() : nullptr;
    if (!flat) return 1;
    const double T = target_->Thickness();
    const double Ro = A <= 0 ? R + T : R;
    if (Ro < T - 1e-12) return 7;
    std::int32_t el = 0, fig = 0, fl = 0;
    flat->GetCurrent(&el, &fig, &fl, 1);
    auto done = [&](int code) {
        flat->SetCurrent(&el, &fig, &fl);
        return code;
    };
    std::int32_t B = 0, K = 0, P = 0;
    {
        FlangeHandle f(flat, F);
        if (f.Id() <= 0) return done(1);
        if (f.Buffer().Type() == kBendType) {
            B = F;
        } else {
            K = F;
            B = static_cast<std::int32_t>(f.Buffer().Parent());
        }
    }
    double R0 = 0, A0 = 0, NA0 = 0;
    Point2d O(0, 0);
    Vector2d X(1, 0);
    {
        FlangeHandle b(flat, B);
        if (b.Id() <= 0 || b.Buffer().Type() != kBendType) return done(1);
        P = static_cast<std::int32_t>(b.Buffer().Parent());
        b.Buffer().GetBendValues(&R0, &A0, &NA0);
        b.GetFrame2d(nullptr, nullptr, &O, &X);
    }
    if (P <= 0) return done(1);
    if (K) {
        FlangeHandle k(flat, K);
        A0 = k.Buffer().Angle();
    }
    const int kind = A <= 0 ? 1 : 0;
    const double BAn = Bend(A, R, kind, NA).Allowance(T);
    const double BAo = Bend(A0, R0, kind, NA0).Allowance(T);
    Vector2d D = UnitOf(X);
    if (A <= 0) D = D * -1.0;
    const Vector2d U = D.Perpendicular();
    // The bend's frame at the new near edge point with its old directions,
    // and its new values; the child's origin (the one it had, unless given)
    // onto the new far bend line, where it was along it, with the new angle.
    auto PlaceFrames = [&](const Point2d& near, const Point2d& far, const Point2d* ko, const Vector2d* kx) {
        {
            FlangeHandle b(flat, B);
            b.SetFrame2d(&near, &X, nullptr);
            b.Buffer().SetBendValues(A, R, NA);
        }
        if (!K) return;
        FlangeHandle k(flat, K);
        Point2d o(0, 0);
        Vector2d x(1, 0);
        k.GetFrame2d(nullptr, nullptr, &o, &x);
        if (ko) o = *ko;
        if (kx) x = *kx;
        const Point2d kn = o + U * (Across(far, O, U) - Across(o, O, U));
        k.SetFrame2d(&kn, &x, nullptr);
        k.Buffer().SetBendValues(A, 0.0, 0.0);
    };

    if (build) {
        Point2d E1 = O + U * ((BAo - BAn) / 2), E2 = E1 + U * BAn;
        std::int32_t refP = 0, refB = 0, refK = 0;
        Point2d oP(0, 0), oK(0, 0);
        Vector2d xP(1, 0), xK(1, 0);
        double angleP = 0;
        {
            FlangeHandle h(flat, P);
            refP = h.Buffer().Ref();
            angleP = h.Buffer().Angle();
            h.GetFrame2d(nullptr, nullptr, &oP, &xP);
        }
        {
            FlangeHandle h(flat, B);
            refB = h.Buffer().Ref();
        }
        if (K) {
            FlangeHandle h(flat, K);
            refK = h.Buffer().Ref();
            h.GetFrame2d(nullptr, nullptr, &oK, &xK);
        }
        // Where each outline of the three records starts: the cuts trace
        // the outlines from their crossings, and the folded part's elements
        // are numbered in outline order.
        std::vector<std::vector<Point2d>> starts;
        for (std::int32_t id : {P, B, K}) {
            std::vector<Point2d> at;
            fold_detail::Piece piece;
            if (id && fold_detail::ReadPiece(flat, id, &piece))
                for (const fold_detail::Sub& s : piece.subs)
                    if (!s.outline.empty()) at.push_back(s.outline.front().S());
            starts.push_back(at);
        }
        // P's corners beside the strip's span, parted from P's material
        // there, are set aside over the build and written back after.
        std::vector<fold_detail::Sub> beside;
        {
            fold_detail::Piece pieceP, pieceB;
            double lo = 0, hi = 0;
            if (fold_detail::ReadPiece(flat, P, &pieceP) && fold_detail::ReadPiece(flat, B, &pieceB) &&
                AlongSpan(pieceB, E1, D, &lo, &hi)) {
                beside = TakeSubsBesideSpan(&pieceP, E1, D, lo, hi);
                if (!beside.empty() && !fold_detail::WritePiece(flat, P, &pieceP, 0)) return done(1);
            }
        }
        const int code = BuildStrip(P, B, K, D, U, BAn, &E1, &E2);
        if (!beside.empty()) {
            fold_detail::Piece pieceP;
            if (!fold_detail::ReadPiece(flat, P, &pieceP)) return done(code != 0 ? code : 1);
            for (fold_detail::Sub& sub : beside) pieceP.subs.push_back(std::move(sub));
            if (!fold_detail::WritePiece(flat, P, &pieceP, 0)) return done(code != 0 ? code : 1);
        }
        if (code != 0) return done(code);
        {
            const std::int32_t ids[3] = {P, B, K};
            for (int k = 0; k < 3; ++k) {
                fold_detail::Piece piece;
                if (!ids[k] || !fold_detail::ReadPiece(flat, ids[k], &piece)) continue;
                bool turned = false;
                for (fold_detail::Sub& s : piece.subs) {
                    if (s.outline.empty()) continue;
                    // The first edge that starts where one of the old
                    // outlines started, else the one nearest to such a
                    // point; the strip's outline starts after its near bend
                    // line, as a generated strip does.
                    std::vector<Point2d> from = starts[static_cast<std::size_t>(k)];
                    if (ids[k] == B) {
                        from.clear();
                        for (const fold_detail::Edge& e : s.outline)
                            if (e.IsBendLine() && e.IsLine() && std::fabs(Across(e.S(), E1, U)) < fold_detail::Tol() &&
                                std::fabs(Across(e.E(), E1, U)) < fold_detail::Tol())
                                from.push_back(e.E());
                    }
                    std::size_t best = 0;
                    double bestD = 1e300;
                    for (std::size_t i = 0; i < s.outline.size(); ++i)
                        for (const Point2d& q : from) {
                            const Point2d a = s.outline[i].S();
                            const double d = std::hypot(a.x() - q.x(), a.y() - q.y());
                            if (d < bestD - fold_detail::Tol()) {
                                bestD = d;
                                best = i;
                            }
                        }
                    if (best != 0) {
                        std::rotate(s.outline.begin(), s.outline.begin() + static_cast<std::ptrdiff_t>(best),
                                    s.outline.end());
                        turned = true;
                    }
                }
                if (turned) fold_detail::WritePiece(flat, ids[k], &piece, 0);
            }
        }
        {
            FlangeHandle h(flat, P);
            h.Buffer().SetFields(nullptr, &kFlangeType);
            h.SetFrame2d(&oP, &xP, nullptr);
            h.Buffer().SetBendValues(angleP, 0.0, 0.0);
            h.Buffer().SetRef(refP);
        }
        {
            FlangeHandle h(flat, B);
            h.Buffer().SetFields(nullptr, &kBendType);
            h.Buffer().SetRef(refB);
        }
        if (K) {
            FlangeHandle h(flat, K);
            h.Buffer().SetFields(nullptr, &kFlangeType);
            h.Buffer().SetRef(refK);
        }
        PlaceFrames(E1, E2, &oK, &xK);
        return done(0);
    }

    if (!StripMatedAround(flat, P, B, K)) {
        // A pattern as generated (its flanges run on over the strip, as
        // after a thickness change) is first made one of strips bounded by
        // mated bend lines, with the values it has.
        const int code = ReshapeBend(F, R0, A0, NA0, 1, 0);
        if (code != 0) return done(code);
        FlangeHandle b(flat, B);
        b.GetFrame2d(nullptr, nullptr, &O, &X);
    }
    {
        Point2d E1 = O + U * ((BAo - BAn) / 2);
        double shift = 0.0;
        if (keep) {
            // The change of the outside setback: the bend lines move by it
            // inside the outer faces, which stay where they are. Past a right
            // angle the setback is held at the outside radius, and an angle
            // change moves it too.
            const double delta = Bend(A, R, kind, NA).OutsideSetback(T) - Bend(A0, R0, kind, NA0).OutsideSetback(T);
            shift = (BAn - BAo) - 2 * delta;
            E1 = O - U * delta;
        }
        const Point2d E2 = E1 + U * BAn;
        // The near line moved into P: the zone the bend takes of P grows,
        // and may reach material another bend's zone takes, or the zone of
        // the bend P hangs on. Where K's edge on the bend (the far line,
        // less K's own shift) moves into K, the zone it takes of K grows
        // and may reach material the zone of a bend hanging on K takes (a
        // flange shorter than its two setbacks has no flat). The strip's
        // own cuts refuse most such edits with a reason of their own, kept;
        // an edit they let through is taken back.
        fold_detail::Piece strip;
        double lo = 0, hi = 0;
        std::int32_t runsInto = 0;
        std::string metWhy;
        if (Across(E1, O, U) < -Tol() && fold_detail::ReadPiece(flat, B, &strip) && AlongSpan(strip, O, D, &lo, &hi)) {
            const double setback = Bend(A, R, kind, NA).OutsideSetback(T);
            const std::vector<Point2d> zone = ZoneBand(E1, D, U, lo, hi, setback);
            if (const std::int32_t met = ZoneMetBy(flat, P, B, zone, T)) {
                failure_ = ZonesMeet(flat, B, met,
                                     "the flange it hangs on that the zone of another of its bends takes");
                return done(3);
            }
            if (const std::int32_t met = ParentZoneMetBy(flat, P, zone, T)) {
                runsInto = met;
                metWhy = ZonesMeet(flat, B, met,
                                   "the flange it hangs on that the zone of the bend that flange hangs on takes");
            }
        }
        if (K && !runsInto) {
            const Point2d F = E2 - U * shift;
            fold_detail::Piece laid;
            double a0 = 0, a1 = 0;
            if (Across(F, O, U) > BAo + Tol() && fold_detail::ReadPiece(flat, B, &laid) &&
                AlongSpan(laid, O, D, &a0, &a1)) {
                const double setback = Bend(A, R, kind, NA).OutsideSetback(T);
                runsInto = ZoneMetBy(flat, K, B, ZoneBand(F - U * setback, D, U, a0, a1, setback), T);
                if (runsInto)
                    metWhy = ZonesMeet(flat, B, runsInto,
                                       "the flange hanging on it that the zone of another bend of that flange takes");
            }
        }
        int code = ModifyStrip(P, B, K, O, D, U, BAo, BAn, shift, E1, E2);
        if (code == kHoleAcrossWholeStrip) {
            // Holes across the strip's lines that no cut of the strip can
            // carry to their new places: the strip is made without them
            // and they are cut out again where the edit leaves them, as
            // the strip's first build does. Refused for its reason where
            // they cannot be taken aside so.
            const std::string why = failure_;
            code = keep ? ModifyStripWithOpeningsAside(P, B, K, O, D, U, BAo, BAn, shift, E1, E2) : 3;
            if (code == kHoleOwnerUnknown) {
                // Its own reason: the hole this route needs has no owner.
                code = 3;
            } else if (code != 0) {
                failure_ = why;
                code = 3;
            } else {
                // Done that way: the first route's reason is no failure.
                failure_.clear();
            }
        }
        if (code != 0 && runsInto && failure_.empty()) {
            // The strip could not be rebuilt (the part left as it was) for
            // no reason of its own, and no flat exists anyway: the reason
            // is the zones that meet.
            failure_ = metWhy;
            return done(4);
        }
        if (code != 0) return done(code);
        if (runsInto) {
            // The flat pattern is made again from the part, which the edit
            // has not changed; the code of a bend running into another.
            RebuildFlat();
            failure_ = metWhy;
            return done(4);
        }
        {
            // The strip laid again has to meet its flanges along mated
            // lines, and be one loop per piece, not two joined by a slit
            // of no width: a result that is not is taken back (the flat
            // pattern made again from the unchanged part) and the edit
            // refused, never folded.
            bool sound = true;
            for (std::int32_t id : {P, B, K}) {
                if (!id) continue;
                fold_detail::Piece piece;
                sound = sound && BendLinesMated(flat, id) && fold_detail::ReadPiece(flat, id, &piece) &&
                        !OutlineRunsBackOverItself(piece);
            }
            if (!sound) {
                RebuildFlat();
                failure_ = "the bend's strip could not be laid again along its bend lines with these values";
                return done(3);
            }
        }
        PlaceFrames(E1, E2, nullptr, nullptr);
        return done(0);
    }
}

int OperationVisitor::ModifyBend(std::int32_t bend, double radius, int radiusIsInside, double angle, double factor,
                                 int keep, int others, int sameRadius, int sameAngle, int sameFactor) {
    status_ = 1;
    failure_.clear();
    if (!target_ || !target_->ModelDb() || !target_->FlatDb()) return status_;
    ModelDb* model = target_->ModelDb();
    ModelDb* flat = target_->FlatDb();
    if (!model->Table(4) || bend <= 1) return status_;
    // Export records outside the flange tree would be folded with it.
    for (std::int32_t id = 2; id <= static_cast<std::int32_t>(flat->Count(4)); ++id) {
        FlangeHandle f(flat, id);
        if (f.RawId() <= 0 || f.Buffer().Parent() != 0) continue;
        f.Release(0);
        fold_detail::DropFlange(flat, id);
    }
    const double T = target_->Thickness();
    const double tolC = Tol();
    const double tolA = GlobalToleranceSet ? GlobalToleranceSet->Angle() : 1e-6;
    double R0 = 0, A0 = 0, NA0 = 0;
    {
        FlangeHandle b(model, bend);
        if (b.Id() <= 0 || b.Buffer().Type() != kBendType) return status_;
        b.Buffer().GetBendValues(&R0, &A0, &NA0);
        if (b.Buffer().Child() != 0) {
            FlangeHandle c(model, static_cast<std::int32_t>(b.Buffer().Child()));
            if (c.Id() > 0) A0 = c.Buffer().Angle();
        }
    }
    const std::int32_t first = others ? 2 : bend;
    const std::int32_t last = others ? static_cast<std::int32_t>(model->Count(4)) : bend;
    // A refused or dropped edit leaves the pattern as it was, and the drawn
    // holes where they were with it.
    const std::vector<PartModel::DrawnHole> drawnBefore = target_->DrawnHoles();
    int reshaped = 0;
    std::int32_t lastBend = 0, lastChild = 0;
    const double Rs = A0 < 0 ? R0 + T : R0;
    for (std::int32_t i = first; i <= last; ++i) {
        std::int32_t twin = 0;
        {
            FlangeHandle h(model, i);
            if (h.Id() <= 0 || h.Buffer().Type() != kBendType) continue;
            twin = h.Buffer().Ref();
        }
        std::int32_t Q = 0;
        double Rf = 0, Af = 0, NAf = 0;
        {
            FlangeHandle f(flat, twin);
            if (f.Id() <= 0 || f.Buffer().Type() != kBendType) continue;
            Q = static_cast<std::int32_t>(f.Buffer().Child());
            f.Buffer().GetBendValues(&Rf, &Af, &NAf);
        }
        if (Q) {
            FlangeHandle q(flat, Q);
            if (q.Id() > 0) Af = q.Buffer().Angle();
        }
        const double Rc = Af < 0 ? Rf + T : Rf;
        if (sameRadius && !(std::fabs(Rs - Rc) < tolC)) continue;
        if (sameFactor && !(std::fabs(NAf - NA0) < tolC)) continue;
        if (sameAngle && !(std::fabs(std::fabs(Af) - std::fabs(A0)) < tolA)) continue;
        double Rn = radius, An = angle, NAn = factor;
        if (Af > 0) {
            if (radiusIsInside) Rn = radius + T;
        } else {
            An = -angle;
            if (!radiusIsInside) Rn = radius - T;
        }
        if (i != bend) {
            if (std::fabs(Rs - (Af > 0 ? Rn : Rn + T)) < tolC) Rn = Rf;
            if (std::fabs(std::fabs(An) - std::fabs(A0)) < tolA) An = Af;
            if (std::fabs(NA0 - NAn) < tolC) NAn = NAf;
        }
        status_ = ReshapeBend(Q ? Q : twin, Rn, An, NAn, 0, keep);
        if (status_ != 0) break;
        ++reshaped;
        lastBend = twin;
        lastChild = Q;
        if (Escaped(4)) {
            // The edit is dropped: the flat pattern is made again from the
            // unchanged part.
            RebuildFlat();
            target_->DrawnHoles() = drawnBefore;
            status_ = 9;
            return status_;
        }
    }
    if (status_ == 0) {
        std::int32_t P = 0;
        if (!others && lastBend) {
            FlangeHandle b(flat, lastBend);
            if (b.Id() > 0) P = static_cast<std::int32_t>(b.Buffer().Parent());
        }
        FoldProcessor fold(target_);
        if (P > 0) {
            // One bend changed: only the flange it hangs on and what hangs
            // below it are folded again; the rest of the part stays as it is.
            // A refold that fails half way is taken back through the 3D
            // model's journal (switched on for it when it was off), and the
            // flat pattern is made again from the part as it was.
            const bool journalled = model->Step() != 0;
            if (!journalled) {
                model->EnableJournal(1);
                model->NewStep(1);
            }
            const int folded = keep ? fold.FoldFrom(P, lastChild ? lastChild : 0) : fold.FoldFrom(P, 0);
            if (!folded) model->Undo();
            if (!journalled) model->EnableJournal(0);
            if (!folded) {
                RebuildFlat();
                status_ = 1;
            }
        } else {
            model->Reset(7);
            if (!fold.Fold()) status_ = 1;
        }
    } else if (reshaped > 0) {
        // A refused reshape changes nothing itself; bends already reshaped
        // in this call are undone by making the pattern again. The rebuild
        // reshapes every bend afresh and leaves its own status: the refusal
        // and its reason are what the caller gets.
        const int refused = status_;
        const std::string why = failure_;
        RebuildFlat();
        status_ = refused;
        failure_ = why;
    }
    if (status_ != 0) target_->DrawnHoles() = drawnBefore;
    return status_;
}

bool OperationVisitor::ExportBend(::ModelDb* flat, std::int32_t id, FlangeRecord* record) {
    const std::int32_t P = static_cast<std::int32_t>(record->Parent());
    const std::int32_t K = static_cast<std::int32_t>(record->Child());
    double R = 0, A = 0, NA = 0;
    record->GetBendValues(&R, &A, &NA);
    if (K) {
        FlangeHandle k(flat, K);
        if (k.Id() > 0) A = k.Buffer().Angle();
    }
    const double T = target_->Thickness();
    const Bend b(A, R, A <= 0 ? 1 : 0, NA);
    const double BA = b.Allowance(T), BD = b.Deduction(T);
    Point2d p(0, 0);
    Vector2d x(1, 0);
    {
        FlangeHandle h(flat, id);
        h.GetFrame2d(nullptr, nullptr, &p, &x);
    }
    Vector2d d = UnitOf(x);
    if (A <= 0) d = d * -1.0;
    const Vector2d u = d.Perpendicular();
    const Point2d m1 = p + u * ((BA - BD) / 2), m2 = p + u * ((BA + BD) / 2);
    const Point2d mm((m1.x() + m2.x()) / 2, (m1.y() + m2.y()) / 2);
    fold_detail::Piece pb, pp, pk;
    fold_detail::ReadPiece(flat, id, &pb);
    auto segments = [&](const fold_detail::Piece& piece, const Point2d& at, double* t0, double* t1) {
        const fold_detail::CutLine l{at, d};
        std::vector<std::pair<double, double>> out;
        std::vector<fold_detail::Crossing> c = fold_detail::Crossings(piece, l);
        std::vector<double> ts;
        for (const auto& k : c)
            if (ts.empty() || k.t - ts.back() > Tol()) ts.push_back(k.t);
        for (std::size_t i = 0; i + 1 < ts.size(); i += 2) out.push_back({ts[i], ts[i + 1]});
        if (t0 && !ts.empty()) {
            *t0 = ts.front();
            *t1 = ts.back();
        }
        return out;
    };
    auto add = [&](const Point2d& at, double a, double bb, int pm) {
        ExportLine l;
        l.line.SetLine(at + d * a, at + d * bb);
        l.line.SetStyle(2);
        l.pointMode = pm;
        exportLines_.push_back(l);
    };
    double e0 = 0, e1 = 0;
    const auto middle = segments(pb, mm, &e0, &e1);
    if (middle.empty()) return false;
    if (exportMiddleLine_)
        for (const auto& s : middle) add(mm, s.first, s.second, 1);
    if (exportMoldLines_) {
        auto mold = [&](const Point2d& at, std::int32_t other) {
            auto segs = segments(pb, at, nullptr, nullptr);
            bool clip = false;
            if (segs.empty() && other > 0) {
                fold_detail::Piece po;
                fold_detail::ReadPiece(flat, other, &po);
                segs = segments(po, at, nullptr, nullptr);
                clip = true;
            }
            for (auto s : segs) {
                if (clip) {
                    s.first = std::max(s.first, e0);
                    s.second = std::min(s.second, e1);
                    if (s.second - s.first < Tol()) continue;
                }
                add(at, s.first, s.second, 1);
            }
        };
        mold(m1, P);
        mold(m2, K);
    }
    return true;
}

std::uint32_t OperationVisitor::CollectFlatLoops(int moldLines, int bendLines, int middleLine, int groupPatterns) {
    exportMoldLines_ = moldLines;
    exportBendLines_ = bendLines;
    exportMiddleLine_ = middleLine;
    groupPatterns_ = groupPatterns;
    ModelDb* flat = target_ ? target_->FlatDb() : nullptr;
    if (!flat || !flat->HasRecords(4)) return 0;
    std::int32_t el = 0, fig = 0, fl = 0;
    flat->GetCurrent(&el, &fig, &fl, 1);
    const int oldMode = mode_;
    mode_ = 1;
    exportFlange_ = 0;
    exportFigure_ = 0;
    status_ = 1;
    // Flange 1 and its first join are counted before the first bend.
    counter_ = 2;
    exportPieces_.clear();
    exportLines_.clear();
    joins_ = std::make_unique<fold_detail::JoinIndex>();
    rootJoined_ = false;
    walkedBend_ = 0;
    walkedBendLines_ = walkedMiddle_ = false;
    zoneLines_.clear();
    Reset(kElements | kEndFigure | kBeginFlange | kEndFlange);
    const int walked = flat->WalkFlange(this, 1, 0, 2);
    FinishBend(flat);
    Reset(kBeginFlange);
    groupPatterns_ = 0;
    mode_ = oldMode;
    const auto collected = static_cast<std::int32_t>(exportFlange_);
    exportFlange_ = 0;
    // The collecting record takes the joined outline as the join of all
    // pieces at once lists it: from where flange 1's edges begin, the
    // pieces that share nothing as outlines of their own; a pattern of
    // several pieces of which none shares a line with another has failed.
    fold_detail::Piece joined;
    bool ok = walked && status_ == 0 && collected && !joins_->pieces.empty();
    if (ok && joins_->pieces.size() == 1)
        joined = joins_->pieces.front();
    else if (ok)
        ok = joins_->shared > 0 && FoldWorkSet::SplicedPiece(*joins_, &joined);
    joins_.reset();
    if (!ok) {
        if (collected) fold_detail::DropFlange(flat, collected);
        exportLines_.clear();
        flat->SetCurrent(&el, &fig, &fl);
        return 0;
    }
    // Pieces that could not be joined stay sub-figures of their own: the
    // export goes on with them rather than failing the whole part.
    for (fold_detail::Sub& s : joined.subs) {
        s.type = 10;
        s.mark = 0;
        // The export outline has no bend lines left: plain elements, merged.
        for (fold_detail::Edge& e : s.outline) {
            e.partner = e.tag = 0;
            if (e.IsBendLine()) e.pointMode = 1;
        }
        for (fold_detail::Loop& h : s.cutouts)
            for (fold_detail::Edge& e : h) e.partner = e.tag = 0;
    }
    status_ = 0;
    std::int32_t id = collected;
    if (!fold_detail::WritePiece(flat, id, &joined, kFlangeType)) {
        fold_detail::DropFlange(flat, id);
        flat->SetCurrent(&el, &fig, &fl);
        return 0;
    }
    if (groupPatterns) {
        // Grouped patterns: a copy of the outline in which every polyline
        // figure is the one line or arc it fits (those that fit none stay).
        const std::int32_t fitted = fold_detail::AppendLooseFlange(flat, kFlangeType);
        bool copied = false;
        if (fitted) {
            ModelCursor at(1);
            if (flat->Read(4, fitted, &at) == fitted) {
                ModelWalker copier(flat, &at);
                copied = copier.Copy(EntityRef(EntityRef::Kind::Flange, id, 0),
                                     EntityRef(EntityRef::Kind::Flange, id, 0), 1, 1) != 0;
                flat->Read(4, fitted, &at);
                flat->Flush(4, &at);
            }
        }
        if (copied) {
            fold_detail::DropFlange(flat, id);
            id = fitted;
        } else if (fitted) {
            fold_detail::DropFlange(flat, fitted);
        }
    }
    {
        // Collinear pieces of the joined outline become one element.
        Entity2d scratch;
        ModelCursor local(1);
        SplitLineVisitor merge(flat, nullptr, nullptr, nullptr, 0, 0, &scratch, &local,
                               SplitLineVisitor::Mode::MergeRuns);
        merge.WalkFlanges(id, id);
    }
    // The export lines in one figure after the outline.
    flat->Read(4, id);
    {
        FlangeRecord r;
        r.Load(flat->Cursor()->GetFlangeBuffer()->Data());
        const EntityRef lastFigure = r.LastFigure();
        if (lastFigure.Index() != 0) {
            flat->Read(2, static_cast<std::int32_t>(lastFigure.Index()));
            flat->Flush(2);
        }
    }
    const std::int32_t f = flat->Append(2);
    if (f) {
        // A plain FIGURE, as appended: no contour kind of its own.
        const int plain = 7;
        flat->Cursor()->GetFigureBuffer()->SetFields(nullptr, &plain, nullptr, nullptr);
        for (const ExportLine& l : exportLines_) flat->AddElement2d(l.line, l.pointMode, 1);
        flat->Flush(2);
    }
    flat->Read(4, id);
    flat->Flush(4);
    exportFlange_ = static_cast<std::uint32_t>(id);
    exportFigure_ = static_cast<std::uint32_t>(f);
    exportLines_.clear();
    flat->SetCurrent(&el, &fig, &fl);
    return exportFlange_;
}

int OperationVisitor::ChangeThickness(double thickness, std::int32_t* bend) {
    if (!target_ || !target_->ModelDb() || !target_->ModelDb()->Table(4)) return 1;
    ModelDb* model = target_->ModelDb();
    for (std::uint32_t i = 2; i <= model->Count(4); ++i) {
        FlangeHandle f(model, static_cast<std::int32_t>(i));
        if (f.Id() <= 0 || f.Buffer().Type() != 9 || f.Buffer().Parent() == 0) continue;
        FlangeHandle parent(model, static_cast<std::int32_t>(f.Buffer().Parent()));
        double r = parent.Buffer().Radius();
        if (f.Buffer().Angle() > 0) r -= thickness;
        if (r < 0) {
            if (bend) *bend = static_cast<std::int32_t>(f.Buffer().Parent());
            return 7;
        }
    }
    if (!target_->FlatDb()) target_->SetFlatDb(nullptr);
    target_->FlatDb()->Reset(7);
    // The flanges move in the new pattern, and the folded part no longer
    // tells whose each hole the strips share out is.
    target_->DrawnHoles().clear();
    target_->SetThickness(thickness);
    DudevuProcessor dudevu(target_);
    if (!dudevu.Dudevu(0)) return 1;
    model->Reset(7);
    FoldProcessor fold(target_);
    return fold.Fold() ? 0 : 1;
}

int OperationVisitor::ComputeBendValues(int kind, double radius, int radiusIsInside, double angle, double* factor,
                                        double* deduction, double* allowance, double* minimum,
                                        double* maximum) const {
    const double T = target_ ? target_->Thickness() : 0.0;
    const double a = std::fabs(angle);
    double r = std::fabs(radius);
    if (!radiusIsInside) r -= T;
    const double t = (a > 0 && a < 1.5707963267948966) ? std::tan(a / 2) : 1.0;
    const double baMin = r * a, baMax = (r + T) * a, os2 = 2 * (r + T) * t;
    auto put = [](double* p, double v) {
        if (p) *p = v;
    };
    switch (kind) {
    case 0: {
        put(minimum, 0.0);
        put(maximum, 1.0);
        const double na = factor ? *factor : -1.0;
        if (!(na >= 0.0 && na <= 1.0)) return 0;
        const Bend b(a, radius, radiusIsInside ? 1 : 0, na);
        const double bd = b.Deduction(T);
        put(deduction, bd);
        put(allowance, os2 - bd);
        return 1;
    }
    case 1: {
        put(minimum, os2 - baMax);
        put(maximum, os2 - baMin);
        if (!deduction) return 0;
        const double ba = os2 - *deduction;
        if (!(ba >= baMin && ba <= baMax) || T == 0 || a == 0) return 0;
        put(allowance, ba);
        put(factor, (ba / a - r) / T);
        return 1;
    }
    case 3: {
        put(minimum, baMin);
        put(maximum, baMax);
        if (!allowance) return 0;
        const double ba = *allowance;
        if (!(ba >= baMin && ba <= baMax) || T == 0 || a == 0) return 0;
        put(deduction, os2 - ba);
        put(factor, (ba / a - r) / T);
        return 1;
    }
    default: return 0;
    }
}
