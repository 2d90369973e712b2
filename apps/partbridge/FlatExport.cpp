/*
 * Turns a tree of flanges into two flat rings of segments and hands them, with the holes, to the
 * file writer. Flatten fills flanges_ parent first. The marking pass then splits crossing outlines
 * in place and gathers the bend zone pieces in construction_, and only when it has covered every
 * flange does the collecting pass build boundary_ from what is left. constructionCounter_ feeds
 * the progress prompts and also tells SplitAgainst whether anything was marked. CommitFlatPart
 * wraps the run in a temporary file, so a failed export leaves the target alone.
 */
#include "apps/partbridge/FlatExport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "apps/partbridge/CommitText.h"
#include "apps/partbridge/PartStore.h"
#include "apps/partbridge/SegRingGeometry.h"
#include "lib/geometry/Loop2d.h"
#include "lib/geometry/MultiLoop2d.h"
#include "lib/geometry/Part.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"

namespace partbridge {

namespace {

constexpr double kTwoPi = 6.283185307179586;

const plat::StringEntry kTexts[] = {
    {kTxtTitle, "Export To VORDA CAD/CAM"},
    {kTxtNoPart3d, "Part.3d does not exist !"},
    {kTxtSaveFailed, "Error saving VORDA CAD/CAM file !"},
    {kTxtOpenFailed, "Error opening VORDA CAD/CAM file !"},
    {kTxtWriting, "Writing entities to VORDA CAD/CAM file, please wait..."},
    {kTxtCreatingDialog, "Creating save dialog box, please wait..."},
    {kTxtRemoving, "Removing duplicated entities. Entity # "},
    {kTxtRemoved, "Removed # "},
    {kTxtConstruction, "Generating construction lines. Line # "},
    {kTxtBoundary, "Generating boundary entities. Entity # "},
    {kTxtGenerating, "Generating VORDA CAD/CAM file, please wait..."},
};

using Placement = FlatExport::Placement;

// The placement that applies b first and a second. The rotations combine by the angle sum
// formulas, and b's shift has to go through a because it is measured in a's source plane.
Placement Compose(const Placement& a, const Placement& b) {
    Placement r;
    r.c = a.c * b.c - a.s * b.s;
    r.s = a.s * b.c + a.c * b.s;
    const Point2d t = a.Apply(Point2d(b.tx, b.ty));
    r.tx = t.x();
    r.ty = t.y();
    return r;
}

// X -> R (X - P1) + P2 - d perp(V2), R turning V1 onto V2.
Placement Step(const Flange& f, double d) {
    // Point1 and Vector1 are in the child's own coordinates, Point2 and Vector2 in the parent's,
    // so the result takes the child into its parent's plane only. Flatten composes the steps up to
    // the root.
    const Point2d p1 = f.Point1(), p2 = f.Point2();
    const Vector2d v1 = f.Vector1(), v2 = f.Vector2();
    const double turn = std::atan2(v2.y(), v2.x()) - std::atan2(v1.y(), v1.x());
    Placement m;
    m.c = std::cos(turn);
    m.s = std::sin(turn);
    const double l = std::hypot(v2.x(), v2.y());
    // A zero-length V2 has no direction, so the deduction shift is dropped instead of dividing by
    // zero.
    const double ux = l > 0 ? v2.x() / l : 0.0, uy = l > 0 ? v2.y() / l : 0.0;
    // perp(V2) is V2 turned +90 degrees: (-y, x).
    m.tx = p2.x() - (m.c * p1.x() - m.s * p1.y()) - d * -uy;
    // With V2 = (1, 0) and d = 2 the shift is (0, -2): the flange moves two units against the +90
    // degree normal of V2.
    m.ty = p2.y() - (m.s * p1.x() + m.c * p1.y()) - d * ux;
    return m;
}

// A placement only turns and shifts, so an arc keeps its radius and signed sweep and just its
// start angle grows by the turn. A mirroring placement would also need the sweep reversed.
std::unique_ptr<Seg2d> Place(const Seg2d& s, const Placement& m) {
    if (IsArc(s)) {
        const Arc2d& a = AsArc(s);
        return std::make_unique<Arc2d>(m.Apply(a.Loc()), a.Radius(), a.StartAng() + std::atan2(m.s, m.c),
                                       a.MoveAng());
    }
    return std::make_unique<Line2d>(m.Apply(s.StartPoint()), m.Apply(s.EndPoint()));
}

// The format adds its own space after the text, so an entry ending in "# " shows two before the
// number.
std::string Counted(int id, int n) { return plat::FormatC("%s %d", CommitText(id), n); }

// x is on the segment when the detour over x is no longer than the segment itself, within the
// default tolerance. This covers the end points too and needs no division, so vertical lines are
// no special case.
bool PointOnLineSeg(const Point2d& s, const Point2d& e, const Point2d& x) {
    return Near(Dist(s, e), Dist(s, x) + Dist(x, e));
}

// Where the infinite lines of two segments cross; false when parallel.
bool LineCrossing(const Line2d& l, const Line2d& d, Point2d& x) {
    // Solved through slopes, so near-vertical lines, whose slope would blow up, are taken out
    // first and use their x directly. For (0,0)-(4,4) and (0,4)-(4,0) the slopes are 1 and -1 and
    // the intercepts 0 and 4, giving cx = 4 / 2 = 2 and the point (2, 2). The caller must still
    // check that the point lies on both segments.
    const Vector2d v1 = l.Vector(), v2 = d.Vector();
    if (Parallel(v1, v2)) return false;
    const Point2d a = l.StartPoint(), b = d.StartPoint();
    const bool vert1 = std::fabs(v1.x()) < kCoordTol, vert2 = std::fabs(v2.x()) < kCoordTol;
    if (vert1 && vert2) return false;
    if (vert1) {
        const double m2 = v2.y() / v2.x();
        x = Point2d(a.x(), m2 * (a.x() - b.x()) + b.y());
        return true;
    }
    if (vert2) {
        const double m1 = v1.y() / v1.x();
        x = Point2d(b.x(), m1 * (b.x() - a.x()) + a.y());
        return true;
    }
    const double m1 = v1.y() / v1.x(), m2 = v2.y() / v2.x();
    if (std::fabs(m1 - m2) < kCoordTol) return false;
    const double b1 = a.y() - m1 * a.x(), b2 = b.y() - m2 * b.x();
    const double cx = (b2 - b1) / (m1 - m2);
    x = Point2d(cx, m1 * cx + b1);
    return true;
}

int PointTest(const FlatLoop& loop, const Point2d& p) { return PointOutsideLoop(loop.segs, p); }

// Every line's end point gives `want` (arcs are not tested).
bool AllLineEnds(const FlatLoop& a, const FlatLoop& b, int want) {
    for (const auto& s : a.segs)
        if (IsLine(*s) && PointTest(b, s->EndPoint()) != want) return false;
    return true;
}

bool PointOnArc(const Arc2d& a, const Point2d& p) {
    if (!Near(Dist(a.Loc(), p), a.Radius())) return false;
    // The ends count whatever the rounding of their angles.
    if (SamePoint(p, a.StartPoint()) || SamePoint(p, a.EndPoint())) return true;
    // ContainsAngle gets the angle as atan2 gives it, in -pi to pi, whatever range the arc's own
    // angles use.
    return a.ContainsAngle(std::atan2(p.y() - a.Loc().y(), p.x() - a.Loc().x())) != 0;
}

// The arc covering both e and f, in e's direction.
Arc2d CoverArcs(const Arc2d& e, const Arc2d& f) {
    // Everything is measured from e's start along e's direction, so e itself covers 0 to eLen. An
    // f running the other way is first restated from its far end, with the same points and the
    // opposite sweep.
    const double sign = e.MoveAng() < 0 ? -1.0 : 1.0;
    double fStart = f.StartAng(), fSweep = f.MoveAng();
    if ((fSweep < 0) != (sign < 0)) {
        fStart += fSweep;
        fSweep = -fSweep;
    }
    const double eLen = std::fabs(e.MoveAng()), fLen = std::fabs(fSweep);
    double a = std::fmod(sign * (fStart - e.StartAng()), kTwoPi);
    if (a < 0) a += kTwoPi;
    double lo = 0.0, hi = eLen;
    const double tol = 1e-9;
    // f may begin before e's start, which shows as a value of a just under a full turn. With e
    // from 0 sweeping 2 and f from -0.5 sweeping 1, a is about 5.78, so lo becomes -0.5 and the
    // cover runs 2.5 from there.
    if (a - kTwoPi + fLen >= -tol) {
        lo = std::min(lo, a - kTwoPi);
        hi = std::max(hi, a - kTwoPi + fLen);
    }
    // f begins within e or at its end and may stretch hi. With e from 0 sweeping 2 and f from 1.5
    // sweeping 1, hi becomes 2.5.
    if (a <= eLen + tol) hi = std::max(hi, a + fLen);
    const double len = std::min(hi - lo, kTwoPi);
    return Arc2d(e.Loc(), e.Radius(), e.StartAng() + sign * lo, sign * len);
}

// Merges later lines into ring[i]; the number removed.
int MergeLine(FlatSegs& ring, std::size_t i) {
    int removed = 0;
    for (std::size_t j = i + 1; j < ring.size();) {
        if (!IsLine(*ring[j])) {
            ++j;
            continue;
        }
        // e is a copy because ring[i] may be replaced below, while f stays a reference and is
        // valid until the erase.
        const Line2d e = AsLine(*ring[i]);
        const Line2d& f = AsLine(*ring[j]);
        if (!Parallel(e.Vector(), f.Vector())) {
            ++j;
            continue;
        }
        const Point2d p = e.StartPoint(), r = e.EndPoint(), q = f.StartPoint(), s = f.EndPoint();
        // Parallel lines that share a point within tolerance are collinear here, so one end of
        // either lying on the other is enough. Parallel lines that are apart, or collinear ones
        // with a gap, stay separate.
        const bool touch = PointOnLineSeg(q, s, p) || PointOnLineSeg(q, s, r) || PointOnLineSeg(p, r, q) ||
                           PointOnLineSeg(p, r, s);
        if (!touch) {
            ++j;
            continue;
        }
        const bool same = (SamePoint(p, q) && SamePoint(r, s)) || (SamePoint(p, s) && SamePoint(r, q));
        if (!same) {
            // The two end points farthest apart span the union of both lines. For e from 0 to 4
            // and f from 2 to 6 on one axis the distances are 2, 6, 2, 2, 4, 4, so k = 1 and the
            // merged line runs from p to s, 0 to 6. k = 5 means e already covers f and ring[i]
            // stays.
            const double d[6] = {Dist(p, q), Dist(p, s), Dist(r, q), Dist(r, s), Dist(q, s), Dist(p, r)};
            const double most = *std::max_element(d, d + 6);
            int k = 0;
            while (k < 5 && !Near(d[k], most)) ++k;
            std::unique_ptr<Line2d> merged;
            switch (k) {
            case 0: merged = std::make_unique<Line2d>(p, q); break;
            case 1: merged = std::make_unique<Line2d>(p, s); break;
            case 2: merged = std::make_unique<Line2d>(q, r); break;
            case 3: {
                const Vector2d rs = Vector2d(r - s), rp = Vector2d(r - p);
                merged = rs.x() * rp.x() + rs.y() * rp.y() > 0 ? std::make_unique<Line2d>(r, s)
                                                                : std::make_unique<Line2d>(s, r);
                break;
            }
            case 4: merged = std::make_unique<Line2d>(q, s); break;
            default: break;
            }
            if (merged) ring[i] = std::move(merged);
        }
        // j is not advanced after an erase, as the next segment has moved into its place.
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(j));
        ++removed;
    }
    return removed;
}

// The arc counterpart of MergeLine: later arcs on the same circle are absorbed into ring[i], and
// the number removed tells RemoveDuplicates whether another pass is needed.
int MergeArc(FlatSegs& ring, std::size_t i) {
    int removed = 0;
    for (std::size_t j = i + 1; j < ring.size();) {
        if (!IsArc(*ring[j])) {
            ++j;
            continue;
        }
        const Arc2d e = AsArc(*ring[i]);
        const Arc2d& f = AsArc(*ring[j]);
        if (!SamePoint(e.Loc(), f.Loc()) || !Near(e.Radius(), f.Radius())) {
            ++j;
            continue;
        }
        const Point2d e1 = e.StartPoint(), e2 = e.EndPoint(), f1 = f.StartPoint(), f2 = f.EndPoint();
        // Arcs of equal sweep that touch at both ends are kept apart by this: two half circles
        // making up a full circle stay two entities.
        const bool sweepsDiffer = std::fabs(e.MoveAng() - f.MoveAng()) >= kSweepTol;
        const bool e1OnF = PointOnArc(f, e1), e2OnF = PointOnArc(f, e2);
        bool remove = false;
        if (SamePoint(e1, f1) && SamePoint(e2, f2)) {
            remove = true;
        } else if (SamePoint(e1, f2) && SamePoint(e2, f1) && (e.MoveAng() < 0) != (f.MoveAng() < 0)) {
            remove = true;
        } else if (e1OnF && e2OnF && sweepsDiffer) {
            ring[i] = std::make_unique<Arc2d>(CoverArcs(e, f));
            remove = true;
        } else if (PointOnArc(e, f1) && PointOnArc(e, f2) && sweepsDiffer) {
            // f lies on e with both ends, so e stands unchanged and f is dropped.
            remove = true;
        } else if (e1OnF != e2OnF) {
            // Exactly one end of e lies on f, so the arcs overlap or meet there and one longer arc
            // replaces both.
            ring[i] = std::make_unique<Arc2d>(CoverArcs(e, f));
            remove = true;
        }
        if (remove) {
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(j));
            ++removed;
        } else {
            ++j;
        }
    }
    return removed;
}

}  // namespace

// An unknown id gives an empty text, not null, so the result can go straight into a format.
const char* CommitText(int id) {
    for (const auto& e : kTexts)
        if (static_cast<int>(e.id) == id) return e.text;
    return "";
}

std::span<const plat::StringEntry> CommitTexts() { return kTexts; }

// Coinciding segments count as equal in either direction, and the first one stored keeps its place
// and its direction.
void AddUnique(FlatSegs& ring, const Seg2d& s) {
    for (const auto& r : ring)
        if (SegmentsCoincide(*r, s)) return;
    ring.push_back(CloneSeg(s));
}

bool FlatExport::Flatten() {
    flanges_.clear();
    // index gives a flange's position in flanges_ and placements, so the two vectors must grow
    // together.
    std::unordered_map<const Flange*, int> index;
    std::vector<Placement> placements;
    const double thickness = part_.Thickness();
    Part::WalkCallback(part_.Root(), [&](Flange* f) -> int {
        FlatFlange ff;
        Placement m;
        if (f != part_.Root()) {
            const auto it = index.find(f->Parent());
            // A child needs its parent's placement, so the walk must reach parents before
            // children; a flange whose parent is not indexed is not stored. The first stored entry
            // is therefore the root, with the identity placement and parent -1.
            if (it == index.end()) return 1;
            ff.parent = it->second;
            ff.deduction = f->Bend().Deduction(thickness);
            m = Compose(placements[static_cast<std::size_t>(ff.parent)], Step(*f, ff.deduction));
        }
        if (const auto* outline = dynamic_cast<const MultiLoop2d*>(f->Outline())) {
            StoreHandle h = outline->Head();
            for (int n = 0; n < outline->Count(); ++n, h = outline->Next(h)) {
                const auto member = outline->At(h);
                const auto* loop = dynamic_cast<const Loop2d*>(member.get());
                if (!loop) continue;
                FlatLoop fl;
                fl.kind = loop->Kind();
                // From here on all segments are in the root's plane, so loops of different flanges
                // can be compared directly.
                for (auto& s : LoopSegments(*loop)) fl.segs.push_back(Place(*s, m));
                ff.loops.push_back(std::move(fl));
            }
        }
        index[f] = static_cast<int>(flanges_.size());
        placements.push_back(m);
        flanges_.push_back(std::move(ff));
        return 0;
    });
    return !flanges_.empty() && flanges_.size() == placements.size();
}

void FlatExport::AddConstructionLine(const Line2d& l, const FlatLoop& b, int mode) {
    // The piece has already been cut at its crossings with b's lines, so its midpoint speaks for
    // the whole piece. Mode 1 keeps a midpoint that tests 0 and mode 0 one that tests 1.
    const int where = PointTest(b, l.MidPoint());
    if (!((mode == 1 && where == 0) || (mode == 0 && where == 1))) return;
    view_.Prompt(Counted(kTxtConstruction, constructionCounter_));
    // Counts accepted pieces, even those AddUnique then finds already stored. SplitAgainst relies
    // on this to see that something was marked.
    ++constructionCounter_;
    AddUnique(construction_, l);
    view_.Draw(l, ExportPen::Erase);
    view_.Draw(l, ExportPen::Construction);
}

// Cuts l at the first crossing with b's lines from index `from` on and recurses on both halves. It
// returns 0 without touching the list when nothing crosses, and the caller then stores the uncut
// line. For l from x = 0 to 10 and edges crossing at 3 and 7, the list gets 0-3, 3-7 and 7-10, in
// that order.
int FlatExport::SplitLine(const Line2d& l, const FlatLoop& b, std::size_t from, FlatSegs& list, int mode) {
    for (std::size_t j = from; j < b.segs.size(); ++j) {
        if (!IsLine(*b.segs[j])) continue;
        const Line2d& d = AsLine(*b.segs[j]);
        Point2d x;
        if (!LineCrossing(l, d, x)) continue;
        if (!PointOnLineSeg(l.StartPoint(), l.EndPoint(), x) || !PointOnLineSeg(d.StartPoint(), d.EndPoint(), x))
            continue;
        // A crossing at an end of l would give a piece of no length.
        if (SamePoint(x, l.StartPoint()) || SamePoint(x, l.EndPoint())) continue;
        for (const Line2d& piece : {Line2d(l.StartPoint(), x), Line2d(x, l.EndPoint())}) {
            // Only edges after j are tried: those before it did not cut the whole line, so they
            // cannot cut a part of it.
            if (!SplitLine(piece, b, j + 1, list, mode)) {
                list.push_back(CloneSeg(piece));
                AddConstructionLine(piece, b, mode);
            }
        }
        return 1;
    }
    return 0;
}

int FlatExport::SplitAgainst(FlatLoop& a, const FlatLoop& b, int mode) {
    if (mode == 1 && AllLineEnds(a, b, 0)) return 0;
    if (mode == 0 && AllLineEnds(a, b, 1)) return 0;
    // The pieces go into a separate list, and a takes them over only if the counter moved.
    // Otherwise a keeps its uncut segments, and the 0 tells the caller that these loops share no
    // bend zone.
    const int before = constructionCounter_;
    FlatSegs list;
    for (const auto& s : a.segs) {
        if (IsArc(*s)) {
            AddUnique(list, *s);
        } else if (IsLine(*s)) {
            const Line2d& l = AsLine(*s);
            if (!SplitLine(l, b, 0, list, mode)) {
                list.push_back(CloneSeg(l));
                AddConstructionLine(l, b, mode);
            }
        }
    }
    if (constructionCounter_ == before) return 0;
    a.segs = std::move(list);
    return 1;
}

// Used when the outer contours gave no bend zone: the flange's first outer loop is tried against
// each hole of the parent, and the first hole that yields a piece ends the search. The hole is
// then split against the outline in turn, in the other mode.
void FlatExport::MarkHoleEdges(FlatFlange& f, FlatFlange& parent) {
    FlatLoop* k = nullptr;
    for (auto& l : f.loops)
        if (l.kind == 0) {
            k = &l;
            break;
        }
    if (!k) return;
    for (auto& p : parent.loops) {
        if (p.kind == 0) continue;
        if (SplitAgainst(*k, p, 0)) {
            SplitAgainst(p, *k, 1);
            return;
        }
    }
}

void FlatExport::MarkBendEdges(std::size_t i) {
    FlatFlange& f = flanges_[i];
    for (const auto& loop : f.loops)
        for (const auto& s : loop.segs) view_.Draw(*s, ExportPen::Outline);
    if (f.parent < 0) {
        // The root comes first, so this restarts the count for the whole run; Export itself does
        // not reset it.
        constructionCounter_ = 1;
        return;
    }
    if (f.deduction < 0) return;
    FlatFlange& parent = flanges_[static_cast<std::size_t>(f.parent)];
    // Holds the result of the latest pair tested, or -1 when there was no pair of outer loops. The
    // break leaves only the inner loop, so later outer loops of the parent are still tried.
    int last = -1;
    for (auto& p : parent.loops) {
        if (p.kind != 0) continue;
        for (auto& k : f.loops) {
            if (k.kind != 0) continue;
            last = SplitAgainst(k, p, 1);
            if (last == 0) break;
            SplitAgainst(p, k, 1);
        }
    }
    if (last <= 0) MarkHoleEdges(f, parent);
}

bool FlatExport::OnConstructionLine(const Line2d& l) const {
    for (const auto& c : construction_) {
        if (SegmentsCoincide(*c, l)) return true;
        // A shorter line lying along a longer construction line matches here, though its ends do
        // not pair up with that line's.
        if (c->DistanceSquared(l.StartPoint()) < kZeroTol && c->DistanceSquared(l.EndPoint()) < kZeroTol) return true;
    }
    return false;
}

void FlatExport::CollectBoundary(std::size_t i) {
    FlatFlange& f = flanges_[i];
    if (f.parent < 0) boundaryCounter_ = 0;
    for (const auto& loop : f.loops) {
        if (loop.kind != 0) continue;
        for (const auto& s : loop.segs) {
            // Prompts only when the number has changed, since skipped segments leave the counter
            // as it is. Export sets boundaryShown_ to -1 so that the first 0 is shown.
            if (boundaryCounter_ != boundaryShown_) {
                view_.Prompt(Counted(kTxtBoundary, boundaryCounter_));
                boundaryShown_ = boundaryCounter_;
            }
            if (IsLine(*s) && OnConstructionLine(AsLine(*s))) continue;
            view_.Draw(*s, ExportPen::Erase);
            view_.Draw(*s, ExportPen::Boundary);
            AddUnique(boundary_, *s);
            ++boundaryCounter_;
        }
    }
}

int FlatExport::RemoveDuplicates(FlatSegs& ring, ExportView* view) {
    if (ring.size() < 2) return 0;
    int removed = 0;
    for (std::size_t i = 0; i < ring.size();) {
        if (view) {
            const std::string head = plat::FormatC("%s %d...", CommitText(kTxtRemoving), static_cast<int>(i + 1));
            view->Prompt(plat::FormatC("%s %s %d", head.c_str(), CommitText(kTxtRemoved), removed));
        }
        const int n = IsLine(*ring[i]) ? MergeLine(ring, i) : IsArc(*ring[i]) ? MergeArc(ring, i) : 0;
        removed += n;
        // A segment that has just grown may now reach ones it passed over earlier, so i moves on
        // only after a pass that removes nothing. Each repeat has shortened the ring, so the loop
        // ends.
        if (n == 0) ++i;
    }
    return removed;
}

int FlatExport::Export(std::FILE* f) {
    if (!f || !part_.Root()) return 0;
    view_.Prompt(CommitText(kTxtGenerating));
    construction_.clear();
    boundary_.clear();
    boundaryShown_ = -1;
    if (!Flatten()) return 0;

    bool any = false;
    Rect2d box;
    for (const auto& fl : flanges_)
        for (const auto& loop : fl.loops) {
            if (loop.kind != 0) continue;
            for (const auto& s : loop.segs) {
                const Rect2d b = s->Box();
                if (!any) box = b;
                else ExtendRect2d(box, b);
                any = true;
            }
        }
    // Taken from the outer loops before any splitting. extent_ keeps the true size, and only the
    // copy shown on the view is enlarged.
    extent_ = box;
    const double x0 = box.X1(), y0 = box.Y1();
    const double width = std::fabs(box.X2() - box.X1()), height = std::fabs(box.Y2() - box.Y1());
    FlatPrtWriter writer(x0, y0);
    Rect2d shown = box;
    shown.Scale(1.2);
    view_.ShowExtent(shown);
    if (!writer.WriteHeader(f, width, height) || !writer.WriteCounts(f)) return 0;

    // Two full passes are needed: a child flange also splits its parent's loops, so collecting a
    // flange before its children are marked would put their bend zone lines into the boundary.
    for (std::size_t i = 0; i < flanges_.size(); ++i) MarkBendEdges(i);
    for (std::size_t i = 0; i < flanges_.size(); ++i) CollectBoundary(i);
    RemoveDuplicates(boundary_, &view_);

    view_.Prompt(CommitText(kTxtWriting));
    // These point into flanges_, which must not change until WriteHoles has returned.
    std::vector<const FlatLoop*> holes;
    for (const auto& fl : flanges_)
        for (const auto& loop : fl.loops)
            if (loop.kind != 0) holes.push_back(&loop);
    if (!holes.empty() && !writer.WriteHoles(f, holes, construction_, boundary_, true)) return 0;
    if (!boundary_.empty() && !writer.WriteRing(f, boundary_, false)) return 0;
    if (!construction_.empty() && !writer.WriteRing(f, construction_, true)) return 0;
    if (!writer.WriteEnd(f) || !writer.WriteCounts(f)) return 0;
    // Flushing here turns a write error still held in the buffer into a failed export, before the
    // caller commits the file.
    return std::fflush(f) == 0 ? 1 : 0;
}

int CommitFlatPart(Part& part, bool partRead, const std::string& target, ExportView& view, std::string* why) {
    // The target is opened first: one that cannot be written (a folder, or
    // a folder that is not there) is an open failure whatever the part.
    const std::filesystem::path path = plat::MapPath(target);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        if (why) *why = target + " is a folder";
        return kTxtOpenFailed;
    }
    plat::AtomicFile file(path);
    std::string error;
    if (!file.Open(&error)) {
        if (why) *why = error;
        return kTxtOpenFailed;
    }
    view.Opened(target);
    if (!partRead || !part.Root()) {
        // Each failure after the open abandons the temporary, so the target keeps its old content.
        file.Abandon();
        if (why) *why = "the part was not read whole";
        return kTxtSaveFailed;
    }
    FlatExport exporter(part, view);
    if (!exporter.Export(file.Stream())) {
        file.Abandon();
        if (why) *why = "the export failed";
        return kTxtSaveFailed;
    }
    if (!file.Commit(&error)) {
        if (why) *why = error;
        return kTxtSaveFailed;
    }
    // The hand-over names only a part that is there; when it cannot be
    // written the save still stands.
    WriteCurrentFile(BaseName(target));
    return 0;
}

}  // namespace partbridge
