// Figure grouping of the 2-D output: runs of chains, merging, recognition,
// angle and orientation of the figures.
#include "apps/import/readers/FigGeomList.h"

#include <cmath>
#include <numbers>

#include "lib/importgeom/FigureList.h"
#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/ImpTypes.h"

namespace imp {

namespace {

constexpr double kPi = std::numbers::pi;

double T() { return CoordTolerance(); }
double A() { return AngleTolerance(); }
double T2() {
    const double t = T();
    return t <= 1.0 ? t * t : std::sqrt(t);
}
// A zero vector comes back unchanged, so there is no division by zero and its dot product with any
// direction is 0.
Vector3d Unit(const Vector3d& v) {
    const double l = v.Length();
    return l > 0 ? v * (1.0 / l) : v;
}
Point3d Mid(const Point3d& a, const Point3d& b) { return (a + b) * 0.5; }
bool Same(const Point3d& a, const Point3d& b) { return Distance3d(a, b) < T(); }
double Len(const Point3d& a, const Point3d& b) { return Distance3d(a, b); }
// Accepts both senses, since the absolute cosine is compared; the slack is the coordinate
// tolerance, not the angle tolerance.
bool Parallel(const Vector3d& a, const Vector3d& b) {
    return Near(std::fabs(Dot3d(Unit(a), Unit(b))), 1.0, T());
}
bool Opposite(const Vector3d& a, const Vector3d& b) { return Near(Dot3d(Unit(a), Unit(b)), -1.0, T()); }

bool EqualAttributes(const FigGeomList::Piece& a, const FigGeomList::Piece& b) {
    return std::fabs(a.width - b.width) < T() && a.s == b.s && a.layer == b.layer;
}
// The axes must point the same way, so an arc that turns back over its neighbour is kept apart.
bool ArcsMerge(const FigGeomList::Piece& p, const FigGeomList::Piece& c) {
    return p.kind == GARC && c.kind == GARC && EqualAttributes(p, c) &&
           Near(Dot3d(Unit(p.axis), Unit(c.axis)), 1.0, T()) && Same(p.centre, c.centre);
}
// Measures how far the end of c strays from the carrier of p. For p from (0,0) to (10,0) and c
// ending at (20,0.001), the unit vectors differ by 0.00005, and times 20 that is 0.001, which is
// compared with the tolerance. The length check refuses a line that doubles back.
bool LinesMerge(const FigGeomList::Piece& p, const FigGeomList::Piece& c) {
    if (p.kind != GLINE || c.kind != GLINE || !EqualAttributes(p, c)) return false;
    const Vector3d a = p.end - p.start, b = c.end - p.start;
    if (!(a.Length() < b.Length())) return false;
    return b.Length() * (Unit(b) - Unit(a)).Length() < T();
}

}  // namespace

// The ray.

int CrossingRay::WithLine(const Point3d& a, const Point3d& b) const {
    const double ex = b.x() - a.x(), ey = b.y() - a.y();
    const double den = d_.x() * ey - d_.y() * ex;
    if (std::fabs(den) < 1e-15) return 0;
    const double wx = a.x() - o_.x(), wy = a.y() - o_.y();
    // Solves o + t*d = a + u*e by cross products. A ray from (0,0) along (1,0) against (2,-1) to
    // (2,3) has den 4, t = 2 and u = 0.25, a crossing inside the segment.
    const double t = (wx * ey - wy * ex) / den;
    const double u = (wx * d_.y() - wy * d_.x()) / den;
    if (!Accepts(t)) return 0;
    if (u > 1e-9 && u < 1 - 1e-9) return 1;
    // An end touched: counted once, at the segment's start.
    if (std::fabs(u) <= 1e-9) return 3;
    // A hit at the far end also lands here; a following line that starts at that corner reports it
    // with 3, so the corner is not counted twice.
    return 0;
}

int CrossingRay::WithArc(const Point3d& start, const Vector3d& axis, const Point3d& centre) const {
    const double r = std::hypot(start.x() - centre.x(), start.y() - centre.y());
    const double fx = o_.x() - centre.x(), fy = o_.y() - centre.y();
    const double a = d_.x() * d_.x() + d_.y() * d_.y();
    const double b = 2 * (fx * d_.x() + fy * d_.y());
    const double c = fx * fx + fy * fy - r * r;
    const double disc = b * b - 4 * a * c;
    // A ray without direction would divide by zero below; a negative discriminant means the ray's
    // line misses the circle.
    if (a == 0.0 || disc < 0) return 0;
    // The work is done in the XY plane, so the axis is reduced to a signed sweep: positive is
    // counter-clockwise.
    const double sweep = axis.z() >= 0 ? axis.Length() : -axis.Length();
    const double a0 = std::atan2(start.y() - centre.y(), start.x() - centre.x());
    int count = 0;
    // A tangent ray yields the same root twice and adds 0 or 2, which leaves the parity
    // IsClockwise relies on unchanged.
    const double roots[2] = {(-b - std::sqrt(disc)) / (2 * a), (-b + std::sqrt(disc)) / (2 * a)};
    for (double t : roots) {
        if (!Accepts(t)) continue;
        const double px = o_.x() + t * d_.x() - centre.x(), py = o_.y() + t * d_.y() - centre.y();
        double rel = std::atan2(py, px) - a0;
        // Brings the hit's angle into the direction of the sweep before comparing. With a start at
        // 170 degrees and a hit at -170, rel is -340 and becomes 20, which lies inside a sweep of
        // 30.
        if (sweep >= 0) {
            while (rel < 0) rel += 2 * kPi;
            if (rel <= sweep + 1e-12) ++count;
        } else {
            while (rel > 0) rel -= 2 * kPi;
            if (rel >= sweep - 1e-12) ++count;
        }
    }
    return count;
}

// Building.

namespace {

// The pieces of the chain that starts at record n of the list.
std::vector<FigGeomList::Piece> ChainAt(GeomList& g, int n) {
    std::vector<FigGeomList::Piece> out;
    int kind = g.NextElement(n);
    // This answer is no piece by itself, so the element after it is taken as the chain's first.
    if (kind == GSINGLE_ELEMENT) kind = g.NextElement(0);
    while (kind == GLINE || kind == GARC || kind == GSINGLE_POINT) {
        FigGeomList::Piece p{};
        p.kind = kind;
        p.width = g.ScaledCurrentWidth();
        p.s = g.GetS();
        p.layer = g.GetL();
        p.start = g.GetPoint();
        if (kind == GARC) {
            p.centre = g.GetSecondPoint();
            p.axis = g.ArcAxis();
            p.end = g.GetSecondPoint();
        } else if (kind == GLINE) {
            p.end = g.GetSecondPoint();
        } else {
            p.end = p.start;
        }
        out.push_back(p);
        const int pos = g.ChainPosition();
        // A point is a chain of its own. Stopping on the last element, without reading past it,
        // lets the caller's NextElement(0) go on with the next chain.
        if (kind == GSINGLE_POINT || pos == CHAIN_LAST || pos == CHAIN_SINGLE) break;
        kind = g.NextElement(0);
    }
    return out;
}

}  // namespace

// Works in two passes: the first registers the source's chains in the link table, the second
// follows the links to form runs, then merges, writes and classifies them. figures_ and pieces_
// grow together, so one index serves both. An empty source returns false, with earlier figures
// already cleared.
bool FigGeomList::BuildFigures(GeomList& source, bool withFigures) {
    figures_.clear();
    pieces_.clear();
    if (source.GetCount() == 0) return false;
    source.ComputeExtents(0);
    const Point3d lo = source.GetLocation(), hi = source.GetEnd();
    SetPlacement(lo, hi);
    // Every chain of the source with its box, ends, width and key.
    struct Chain {
        int first;
        std::vector<Piece> pieces;
    };
    std::vector<Chain> chains;
    FigureList table(lo, hi, 5, 0);
    source.Rewind();
    for (int k = source.NextElement(0); k != GDONE; k = source.NextElement(0)) {
        if (k == GSINGLE_ELEMENT) continue;
        const int first = source.CurrentRecordNumber();
        std::vector<Piece> ps = ChainAt(source, first);
        if (ps.empty()) break;
        // Continue after the chain just read.
        Point3d bmin = ps.front().start, bmax = ps.front().start;
        auto grow = [&](const Point3d& p) {
            bmin = Point3d(std::min(bmin.x(), p.x()), std::min(bmin.y(), p.y()), std::min(bmin.z(), p.z()));
            bmax = Point3d(std::max(bmax.x(), p.x()), std::max(bmax.y(), p.y()), std::max(bmax.z(), p.z()));
        };
        for (const Piece& p : ps) {
            grow(p.start);
            grow(p.end);
            // Grows by the box of the whole circle, whatever the sweep: centre (5,5) and radius 2
            // give (3,3) to (7,7) even for a quarter turn. The box may be too large but covers the
            // arc in the plane.
            if (p.kind == GARC) {
                const double r = Distance3d(p.start, p.centre);
                grow(p.centre + Vector3d(r, r, 0));
                grow(p.centre - Vector3d(r, r, 0));
            }
        }
        int key = ps.front().layer;
        const bool closed = Same(ps.back().end, ps.front().start);
        // Points, closed chains and full turns are complete by themselves, so they get -1 instead
        // of their layer as key.
        if (ps.front().kind == GSINGLE_POINT || closed ||
            (ps.size() == 1 && ps[0].kind == GARC && ps[0].axis.Length() > 2 * kPi - A()))
            key = -1;
        // Chains are numbered from 1, so that a link can use its sign for direction and 0 for no
        // neighbour; chain n sits at chains[n - 1].
        table.AddFigure(static_cast<int>(chains.size()) + 1, bmin, bmax, ps.front().start, ps.back().end,
                        ps.front().width, key);
        chains.push_back({first, std::move(ps)});
    }
    const int count = static_cast<int>(chains.size());
    std::vector<bool> used(static_cast<std::size_t>(count) + 1, false);
    // Gives the signed neighbour at the end or the start of chain n. A positive number is a
    // neighbour touched at its start, a negative one a neighbour touched at its end.
    auto link = [&](int n, bool atEnd) {
        const FigureLink* l = table.Link(n);
        return l ? (atEnd ? l->f : l->s) : 0;
    };
    for (int n = 1; n <= count; ++n) {
        if (used[static_cast<std::size_t>(n)]) continue;
        // Back to the first chain of the run.
        int cur = n;
        bool rev = false;
        // Walks against the run's direction. A link of 4 means chain 4 is touched at its start, so
        // it must be run reversed to lead into this one; -4 leaves it forward. The guard bounds
        // the walk should links form a ring that bypasses n.
        for (int guard = 0; guard <= count; ++guard) {
            const int prev = link(cur, rev);
            if (prev == 0) break;
            const int k = std::abs(prev);
            if (k == n || used[static_cast<std::size_t>(k)]) {
                // Back at n the chains form a ring, which has no first chain, so the run starts at
                // n in its own direction.
                if (k == n) cur = n, rev = false;
                break;
            }
            cur = k;
            rev = prev > 0;
        }
        std::vector<Piece> run;
        bool reversed = false;
        for (int guard = 0; guard <= count; ++guard) {
            // Marked before the next link is followed, so a ring ends when it comes back to its
            // first chain.
            used[static_cast<std::size_t>(cur)] = true;
            std::vector<Piece> ps = chains[static_cast<std::size_t>(cur - 1)].pieces;
            // Running a chain backwards takes three changes: the order of the pieces, the ends of
            // each, and the sign of the axis, since an arc traversed from its other end turns the
            // other way.
            if (rev) {
                reversed = true;
                std::reverse(ps.begin(), ps.end());
                for (Piece& p : ps) {
                    std::swap(p.start, p.end);
                    p.axis = p.axis * -1.0;
                }
            }
            run.insert(run.end(), ps.begin(), ps.end());
            // Leaves by the side opposite to the one entered: the end of a forward chain, the
            // start of a reversed one.
            const int next = link(cur, !rev);
            if (next == 0) break;
            const int k = std::abs(next);
            if (used[static_cast<std::size_t>(k)]) break;
            cur = k;
            rev = next < 0;
        }
        ImpFigure fig;
        Merge(run, fig);
        // Taken before WriteRun adds records, so it is the number of the run's first record. A
        // negative sign marks a run with at least one reversed chain, which Classify leaves as
        // plain elements.
        fig.start = GetCount() + 1;
        if (reversed) fig.start = -fig.start;
        // Follows Merge, which replaces the run, so the written records and fig.count describe the
        // merged pieces.
        WriteRun(run);
        fig.count = static_cast<int>(run.size());
        if (withFigures) Classify(fig, run);
        figures_.push_back(fig);
        pieces_.push_back(std::move(run));
    }
    return true;
}

void FigGeomList::WriteRun(const std::vector<Piece>& run) {
    const std::size_t n = run.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Piece& p = run[i];
        const std::uint32_t attr = SetAttributes(p.width, p.s, p.layer);
        if (p.kind == GSINGLE_POINT) {
            // A point is not a chain member, so an open chain is closed before it is added.
            EndChain();
            AddPoint(p.start, 3, 1, attr);
            continue;
        }
        // Three pieces are written as first, interior, last; a lone piece is single.
        const int mode = n == 1 ? CHAIN_SINGLE : (i == 0 ? CHAIN_FIRST : (i + 1 == n ? CHAIN_LAST : CHAIN_INTERIOR));
        if (p.kind == GLINE)
            AddLinePoints(p.start, p.end, mode, attr);
        else
            AddArcAxis(p.start, p.axis, p.centre, mode, attr);
    }
    EndChain();
}

// Joins mergeable neighbours and passes a summary to Classify in borrowed fields: kind is 65000
// plus a state, firstSize the corner count n, secondSize the line count m. State 0 means no plane
// found, 1 planar, 2 mixed attributes, 3 not planar; a closed run negates it. A closed rectangle
// of four equal-attribute lines gives 64999, n = 5 and m = 4.
void FigGeomList::Merge(std::vector<Piece>& run, ImpFigure& fig) const {
    if (run.size() == 1 && run[0].kind == GSINGLE_POINT) {
        fig.kind = 65000;
        fig.centre = run[0].start;
        fig.firstSize = 1;
        fig.secondSize = 0;
        return;
    }
    int state = 0, n = 0, m = 0, countedLines = 0;
    bool plane = false;
    Vector3d normal;
    Point3d centre;
    Vector3d firstLineDir;
    const Point3d origin = run.front().start;
    std::vector<Piece> out;
    for (const Piece& c : run) {
        if (c.kind == GSINGLE_POINT) continue;
        // The check for state < 2 keeps a run already found non-planar at 3.
        if (!out.empty() && !EqualAttributes(out.back(), c) && state < 2) state = 2;
        if (!out.empty() && ArcsMerge(out.back(), c)) {
            out.back().axis = out.back().axis + c.axis;
            out.back().end = c.end;
        } else if (!out.empty() && LinesMerge(out.back(), c)) {
            out.back().end = c.end;
        } else {
            out.push_back(c);
            ++n;
            if (c.kind == GLINE) {
                ++m;
                ++countedLines;
                if (!plane && countedLines == 1) firstLineDir = c.end - c.start;
                if (!plane && countedLines >= 2) {
                    const Vector3d x = Cross3d(firstLineDir, c.end - c.start);
                    // Collinear lines give a cross product near zero and fix no plane, so the
                    // search goes on with later lines, still against the first one's direction.
                    if (x.Length() > T2()) {
                        plane = true;
                        normal = x;
                        centre = origin;
                        if (state < 1) state = 1;
                    }
                }
            }
        }
        // A single arc is enough to fix the plane, by its axis; its centre then becomes the
        // figure's centre.
        if (!plane && c.kind == GARC) {
            plane = true;
            centre = c.centre;
            normal = c.axis;
            if (state < 1) state = 1;
        }
        if (plane && state != 3) {
            if (c.kind == GARC && !Parallel(c.axis, normal)) state = 3;
            const Vector3d un = Unit(normal);
            // The dot product is the height above the plane through the run's first point. One end
            // off by the tolerance makes the run non-planar, and that state is not left again in
            // this loop.
            if (std::fabs(Dot3d(c.end - origin, un)) >= T() || std::fabs(Dot3d(c.start - origin, un)) >= T())
                state = 3;
        }
    }
    if (out.empty()) {
        fig.kind = 65000;
        return;
    }
    const bool closed = Same(out.back().end, out.front().start);
    if (!closed) {
        ++n;
    } else {
        state = -state;
        Piece& last = out.back();
        Piece& first = out.front();
        bool merged = false;
        // The seam of a closed run may lie inside an element, for example halfway along a side.
        // The last piece is then folded into the first, which takes over its start.
        if (out.size() >= 2 && last.kind == first.kind) {
            if (ArcsMerge(last, first)) {
                first.axis = last.axis + first.axis;
                first.start = last.start;
                merged = true;
            } else if (LinesMerge(last, first)) {
                first.start = last.start;
                // Two counted lines became one. A rectangle begun in mid-side has five lines, so n
                // = 5 and m drops from 5 to 4, the same counts as one begun at a corner.
                --m;
                merged = true;
            } else if (!EqualAttributes(last, first)) {
                state = -2;
            }
        }
        if (merged) {
            out.pop_back();
            // The run now starts where the merged element starts.
        } else {
            // Counts the return to the start as one more corner, as an open run counts its free
            // end.
            ++n;
        }
    }
    run = std::move(out);
    fig.kind = 65000 + state;
    fig.centre = centre;
    fig.normal = normal;
    fig.firstSize = n;
    fig.secondSize = m;
}

void FigGeomList::Classify(ImpFigure& fig, const std::vector<Piece>& run) const {
    // Merge's state and counts must be read before the next lines overwrite those fields. The
    // defaults that follow stay when no shape matches: firstSize -1 for a closed run and 1
    // otherwise, secondSize -1 for a reversed run and 1 otherwise.
    const int state = fig.kind - 65000;
    const int n = static_cast<int>(std::lround(fig.firstSize)), m = static_cast<int>(std::lround(fig.secondSize));
    fig.kind = kFigElements;
    fig.firstSize = state < 0 ? -1 : 1;
    fig.secondSize = fig.start < 0 ? -1 : 1;
    if (fig.start < 0) return;
    // The normal is rescaled to exactly one turn, although the arc may fall short of it by the
    // angle tolerance.
    auto circleTest = [&]() {
        const Piece& a = run[0];
        if (a.kind == GARC && a.axis.Length() > 2 * kPi - A()) {
            fig.kind = kFigCircle;
            fig.normal = Unit(a.axis) * (2 * kPi);
            fig.centre = a.centre;
            fig.firstSize = Len(a.start, a.centre);
            return true;
        }
        return false;
    };
    if (state == -1) {
        if (n == 1) {
            fig.kind = kFigPoint;
        } else if (n == 2 && m == 0) {
            circleTest();
        } else if (n == 3 && m == 1) {
            const bool lineFirst = run[0].kind == GLINE;
            const Piece& arc = lineFirst ? run[1] : run[0];
            const double r = Len(arc.start, arc.centre), sweep = arc.axis.Length();
            fig.kind = kFigSingleD;
            fig.centre = arc.centre;
            // The sign depends on which piece comes first, so that in Angle the start direction
            // plus half the normal's length, signed, points at the middle of the arc in both
            // cases.
            fig.normal = lineFirst ? arc.axis * -1.0 : arc.axis;
            fig.firstSize = r;
            // Signed distance from the centre to the flat. With radius 10, a sweep of 270 degrees
            // gives 7.07, and one of 90 degrees gives -7.07 because the centre then lies beyond
            // the flat, outside the figure.
            fig.secondSize = -r * std::cos(sweep / 2);
        } else if (n == 3 && m == 2) {
            fig.kind = kFigPolyLine;
        } else if (n == 5 && m == 0) {
            const Piece *A1 = &run[0], *A2 = &run[1], *A3 = &run[2], *A4 = &run[3];
            const Point3d P0 = run[0].start;
            // Two of the four arcs must share a centre and the other two are the round ends. The
            // run may begin on either sort, so both readings are tried; meet is the round end that
            // touches the start point.
            bool firstReading = Same(A1->centre, A3->centre);
            const Piece *c1 = A1, *c2 = A3, *e1 = A2, *e2 = A4, *meet = A4;
            if (!firstReading) {
                if (!Same(A2->centre, A4->centre)) return;
                c1 = A2, c2 = A4, e1 = A1, e2 = A3, meet = A1;
            }
            const Point3d C = c1->centre;
            const bool concentricOk = Opposite(c1->axis, c2->axis) && Near(c1->axis.Length(), c2->axis.Length(), A());
            const bool endsOk = !Opposite(e1->axis, e2->axis) && Near(e1->axis.Length(), kPi, A()) &&
                                Near(e2->axis.Length(), kPi, A());
            const Vector3d toP0 = P0 - C, toEnd = meet->centre - C;
            const bool lined = toP0.Length() > 0 && toEnd.Length() > 0 && Parallel(toP0, toEnd);
            const double dp = Len(P0, C), de = Len(meet->centre, C);
            const bool nearer = firstReading ? dp <= de : dp < de;
            // Beginning at the inner concentric arc, that arc and the adjoining round end turn in
            // opposite senses; at the outer arc they turn alike. Any other combination is not a
            // slot outline.
            const bool sense = Opposite(A1->axis, A4->axis) == nearer;
            if (concentricOk && endsOk && lined && sense) {
                fig.kind = kFigRadiusSlot;
                fig.centre = C;
                // The centre of a round end lies on the slot's middle line, so its distance from C
                // is the middle radius; the width is twice the round end's radius.
                fig.firstSize = de;
                fig.secondSize = 2 * Len(P0, meet->centre);
                fig.normal = firstReading ? A1->axis : A4->axis * -1.0;
            }
        } else if (n == 5 && m == 2) {
            const bool arcFirst = run[0].kind == GARC;
            const bool alternating = run.size() == 4 && run[0].kind != run[1].kind && run[1].kind != run[2].kind &&
                                     run[2].kind != run[3].kind;
            if (!alternating) return;
            const Piece& a1 = arcFirst ? run[0] : run[1];
            const Piece& a2 = arcFirst ? run[2] : run[3];
            const Point3d Q1 = a1.start, Q2 = a1.end, Q3 = a2.start, Q4 = a2.end;
            const Point3d M = Mid(Q1, Q3);
            // Equal diagonals with a common midpoint make the four corners a rectangle, whichever
            // of line or arc begins the run.
            if (!Near(Len(Q1, Q3), Len(Q2, Q4), T()) || !Same(M, Mid(Q2, Q4))) return;
            const Vector3d x = Cross3d(Q1 - M, Q2 - M);
            // Both arcs must have the same sweep, and the first must not turn against the order of
            // the corners.
            if (Opposite(a1.axis, x) || !Near(a1.axis.Length(), a2.axis.Length(), A())) return;
            double first = Len(Q1, Q4), second = Len(Q3, Q4);
            if (!(first > 0)) return;
            // The length is the angle that the side second spans as seen from M. The sign tells
            // whether the start corner begins or ends an arc, which Angle needs to find the arc's
            // middle.
            Vector3d nv = Unit(x) * (2 * std::atan(second / first) * (arcFirst ? 1.0 : -1.0));
            fig.centre = M;
            fig.normal = nv;
            if (Near(a1.axis.Length(), kPi, A())) {
                fig.kind = kFigObround;
                // Half-turn ends add half their diameter at each side: a straight part of 10 with
                // ends of 4 gives 14 by 4.
                fig.firstSize = first + second;
                fig.secondSize = second;
            } else if (Near(nv.Length(), a1.axis.Length(), A())) {
                fig.kind = kFigDoubleD;
                fig.firstSize = Len(Q1, M);
                fig.secondSize = second;
            } else {
                fig.kind = kFigElements;
                fig.firstSize = -1;
                fig.secondSize = 1;
            }
        } else if (n == 5 && m == 4) {
            const Point3d Q1 = run[0].start, Q2 = run[1].start, Q3 = run[2].start, Q4 = run[3].start;
            const Point3d M = Mid(Q1, Q3);
            if (Near(Len(Q1, Q3), Len(Q2, Q4), T()) && Same(Mid(Q2, Q4), M)) {
                const double first = Len(Q1, Q2), second = Len(Q2, Q3);
                fig.kind = kFigRectangle;
                fig.centre = M;
                fig.firstSize = first;
                fig.secondSize = second;
                // For sides 4 and 3 the length is 2 * atan(0.75), about 1.287. The minus sign
                // makes Angle turn from the start corner back to the direction of the first side's
                // axis.
                fig.normal = Unit(fig.normal) * (-2 * std::atan(first > 0 ? second / first : 0.0));
            } else {
                fig.kind = kFigPolyLine;
            }
        } else if ((n == 4 || n > 5) && m == n - 1) {
            fig.kind = kFigPolyLine;
        }
    } else if (state == 1) {
        if (n == 1) fig.kind = kFigPoint;
        else if (n == 2 && m == 0) circleTest();
        else if (n > 2 && m == n - 1) fig.kind = kFigPolyLine;
    } else if (n == 1) {
        fig.kind = kFigPoint;
    }
}

// A positive n selects that figure, counted from 1; otherwise the walk goes on after the last one
// returned. At the end it returns 0 and leaves the current figure as it was. Angle and IsClockwise
// work on the figure selected here.
int FigGeomList::NextFigure(int n) {
    const int index = n > 0 ? n - 1 : cursor_;
    if (index < 0 || index >= FigureCount() || figures_[static_cast<std::size_t>(index)].start == 0) return 0;
    cursor_ = index + 1;
    cursorIndex_ = index;
    current_ = figures_[static_cast<std::size_t>(index)];
    return current_.kind;
}

double FigGeomList::Angle() const {
    const int k = current_.kind;
    // The range test depends on the order of the kind values from kFigSingleD to kFigRadiusSlot.
    if (k < kFigSingleD || k > kFigRadiusSlot) return 0.0;
    const Vector3d n = current_.normal;
    if (!Parallel(n, Vector3d(0, 0, 1))) return 0.0;
    const bool down = n.z() < 0;
    const std::vector<Piece>& run = CurrentPieces();
    const Point3d p = run.front().start - current_.centre;
    double h = n.Length() / 2;
    if (down) h = -h;
    const double a = CheckedAtan2(p.y(), p.x());
    switch (k) {
        case kFigSingleD: return a - kPi / 2 + h;
        // The start corner is at one end of the slot. When the normal points down, the sweep is
        // taken off, so the result is the end from which the slot runs counter-clockwise.
        case kFigRadiusSlot: return down ? a - n.Length() : a;
        default: return a + h;
    }
}

// For a first piece that is a line, casts a ray from its middle to its left as seen along the
// reference, and counts the crossings with the run. An even count puts that side outside and gives
// 1; an odd count gives 0, as does a normal that is zero or not parallel to the reference.
int FigGeomList::IsClockwise(const Vector3d& reference) const {
    const Vector3d n = current_.normal;
    if (n.Length() == 0.0 || !Parallel(n, reference)) return 0;
    const std::vector<Piece>& run = CurrentPieces();
    if (run.empty()) return 0;
    const Piece& e = run.front();
    Point3d at;
    Vector3d dir;
    if (e.kind == GARC) {
        if (e.axis.Length() > 2 * kPi - A()) return Opposite(e.axis, reference) ? 0 : 1;
        const double half = (e.axis.z() >= 0 ? 1 : -1) * e.axis.Length() / 2;
        // Rotates the start radius by half the signed sweep about z, which puts the ray's origin
        // at the middle of the arc.
        const double c = std::cos(half), s = std::sin(half);
        const Vector3d v = e.start - e.centre;
        at = e.centre + Vector3d(v.x() * c - v.y() * s, v.x() * s + v.y() * c, v.z());
        dir = Cross3d(e.axis, e.centre - e.start);
    } else if (e.kind == GLINE) {
        at = Mid(e.start, e.end);
        dir = Cross3d(reference, e.end - e.start);
    } else {
        return 0;
    }
    const CrossingRay ray(at, dir);
    int count = 0;
    for (const Piece& p : run) {
        if (p.kind == GLINE) {
            const int r = ray.WithLine(p.start, p.end);
            if (r == 1 || r == 3) ++count;
        } else if (p.kind == GARC) {
            count += ray.WithArc(p.start, p.axis, p.centre);
        }
    }
    return count % 2 == 0 ? 1 : 0;
}

}  // namespace imp
