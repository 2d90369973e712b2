// The strip crossing preparation of the work set: before a piece is cut
// along a new bend line (line 1) parallel to an existing one (line 2), only
// the crossings of line 1 that border the strip between the two lines are
// kept, found by walking the piece's contours between each pair of line 2's
// crossings; a bend line met in the strip refuses the cut. A cut of a whole
// piece along a line takes every crossing, those where the contour runs
// along the line and on across it at an end of that stretch.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "apps/sheetsolver/fold/FoldWorkSet.h"
#include "apps/sheetsolver/fold/SplitLineVisitor.h"
#include "apps/sheetsolver/fold/detail/ContourStep.h"
#include "apps/sheetsolver/fold/detail/FlatPieces.h"
#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/ModelCursor.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/ModelWalker.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

constexpr int kBorOt = 14, kContur = 18;

struct Hit {
    std::int32_t element;
    Point2d point;
};

std::vector<Hit> ListOf(FoldWorkSet* ws) {
    std::vector<Hit> out;
    const int n = ws->IndexList()->Count();
    for (int i = 1; i <= n; ++i) {
        Hit h{0, Point2d(0, 0)};
        ws->IndexList()->Read(&h.element, i);
        ws->PointList()->Read(&h.point, i);
        out.push_back(h);
    }
    return out;
}

// The outline or cut-out an element runs in (above any polyline) and its
// type; 0 for an element in neither.
std::int32_t ContourOf(ModelDb* db, std::int32_t element, int* type) {
    EntityRef up;
    db->GetParent(&up, EntityRef(EntityRef::Kind::Element, element, 0));
    for (std::uint32_t guard = 0; guard <= db->Count(2) && up.Table() == 2 && up.Index() != 0; ++guard) {
        const auto f = static_cast<std::int32_t>(up.Index());
        FigureHandle h(db, f);
        if (h.Id() <= 0) break;
        const int t = h.Buffer().Type();
        if (!fold_detail::IsPolylineType(t)) {
            if (t != kBorOt && t != kContur) break;
            if (type) *type = t;
            return f;
        }
        up = h.Buffer().Parent();
    }
    if (type) *type = 0;
    return 0;
}

// One step along a contour, wrapping at its ends.
std::int32_t Step(ModelDb* db, std::int32_t contour, std::int32_t x, bool forward) {
    ModelCursor w(1);
    return fold_detail::ContourStep(db, contour, x, forward, &w);
}

// A cut line as the run walk sees it: how far a point lies to its left,
// and where along it.
struct AlongLine {
    Point2d s;
    Vector2d d;  // unit
    double Side(const Point2d& p) const { return d.x() * (p.y() - s.y()) - d.y() * (p.x() - s.x()); }
    double At(const Point2d& p) const { return (p.x() - s.x()) * d.x() + (p.y() - s.y()) * d.y(); }
};

// The stretch of a contour lying along a line that element x, coming from
// off the line, meets at its end (walking forward) or its start (walking
// back). The elements along it lie on the line to the tolerance or end on
// it both ways (a hole of the other flange meeting a slot along the line,
// its part beyond the line ending on it); the first element off the line
// again leaves it, for the side x came from (back) or the other one.
struct LineRun {
    std::vector<std::int32_t> elements;  // x, those along the line, the one leaving it
    Point2d met{0, 0}, left{0, 0};       // where x meets the line and where the contour leaves it
    bool back = false;
};

bool RunAlongLine(ModelDb* db, std::int32_t contour, std::int32_t x, bool forward, const AlongLine& line, double tol,
                  LineRun* out) {
    Entity2d g;
    if (db->ReadElementEntity2d(&g, x, 0, nullptr) <= 0 || !g.StartPoint() || !g.EndPoint()) return false;
    const Point2d at = forward ? *g.EndPoint() : *g.StartPoint(), from = forward ? *g.StartPoint() : *g.EndPoint();
    if (std::fabs(line.Side(at)) > tol || std::fabs(line.Side(from)) <= tol) return false;
    std::vector<std::int32_t> run{x};
    bool along = false;
    std::int32_t y = x;
    for (int guard = 0; guard < 16; ++guard) {
        y = Step(db, contour, y, forward);
        Entity2d h;
        if (y <= 0 || y == x || db->ReadElementEntity2d(&h, y, 0, nullptr) <= 0 || !h.StartPoint() || !h.EndPoint())
            return false;
        if (std::fabs(line.Side(*h.StartPoint())) <= tol && std::fabs(line.Side(*h.EndPoint())) <= tol) {
            along = true;
            run.push_back(y);
            continue;
        }
        if (!along) return false;
        run.push_back(y);
        const Point2d away = forward ? *h.EndPoint() : *h.StartPoint();
        out->elements = std::move(run);
        out->met = at;
        out->left = forward ? *h.StartPoint() : *h.EndPoint();
        out->back = line.Side(away) * line.Side(from) > 0;
        return true;
    }
    return false;
}

}  // namespace

int FoldWorkSet::PrepareStripCrossings(const Entity2d* line1, const Entity2d* line2, std::int32_t F, int mark) {
    status_ = 0;
    successors_->Clear();
    elements_->Clear();
    points_->Clear();
    if (!line1 || !line2 || line1->Type() != Entity2d::LINE || line2->Type() != Entity2d::LINE ||
        !line1->StartPoint() || !line1->EndPoint() || !line2->StartPoint() || !line2->EndPoint())
        return status_ = 5;
    const Point2d s1 = *line1->StartPoint(), s2 = *line2->StartPoint();
    Vector2d d1(line1->EndPoint()->x() - s1.x(), line1->EndPoint()->y() - s1.y());
    Vector2d d2(line2->EndPoint()->x() - s2.x(), line2->EndPoint()->y() - s2.y());
    const double l1 = std::hypot(d1.x(), d1.y()), l2 = std::hypot(d2.x(), d2.y());
    if (l1 == 0 || l2 == 0) return status_ = 5;
    d1 = Vector2d(d1.x() / l1, d1.y() / l1);
    d2 = Vector2d(d2.x() / l2, d2.y() / l2);
    fold_detail::KeptCurrent current(model_);
    auto done = [&](int code) {
        current.Restore();
        return status_ = code;
    };
    const double tol = fold_detail::Tol();
    const Vector2d n = d2.Perpendicular();
    const double d = std::fabs(n.x() * (s1.x() - s2.x()) + n.y() * (s1.y() - s2.y()));
    const double limit = d - tol;
    const double toward1 = n.x() * (s1.x() - s2.x()) + n.y() * (s1.y() - s2.y()) > 0 ? 1.0 : -1.0;
    auto towardLine1 = [&](const Point2d& p) {
        return toward1 * (n.x() * (p.x() - s2.x()) + n.y() * (p.y() - s2.y()));
    };
    auto abscissa = [&](const Point2d& p) { return (p.x() - s1.x()) * d1.x() + (p.y() - s1.y()) * d1.y(); };
    ModelWalker walker(model_, nullptr);
    // A side of the strip ending right on line 1 where the contour runs on
    // along the line and then back to the strip's side of it (the bottom of
    // a relief slot lying on the line): line 1 meets the side at that end
    // only, which the crossing search does not report, and the cut has to
    // end there. Taken otherwise, the next crossing along the contour lies
    // past the slot, and the cut would run on along the whole line through
    // the flange's material beside the slot.
    // The contour may leave the line for its other side and come back to it
    // within the run (a hole of the other flange meeting the slot along the
    // line, its part beyond the line ending on it): such an element, both
    // ends on the line, goes on with the run, judged by no end of its own.
    // The run's elements (those it is met by and left by among them) and
    // its span along the line are kept for the crossings the search
    // reports on them.
    struct Run {
        std::vector<std::int32_t> elements;
        double lo, hi;
    };
    std::vector<Hit> touches;
    std::vector<Run> runs;
    const AlongLine along1{s1, d1};
    auto touchOf = [&](std::int32_t contour, std::int32_t x, bool forward, Hit* out) {
        LineRun run;
        if (!RunAlongLine(model_, contour, x, forward, along1, tol, &run) || !run.back) return false;
        *out = Hit{x, run.met};
        touches.push_back(*out);
        const double a0 = abscissa(run.met), a1 = abscissa(run.left);
        runs.push_back(Run{std::move(run.elements), std::min(a0, a1), std::max(a0, a1)});
        return true;
    };

    // The crossings of line 2 with elements not marked yet, in order along it.
    {
        SplitLineVisitor collect(model_, this, nullptr, nullptr, mark ? 1 : 0, 0, nullptr, nullptr,
                                 SplitLineVisitor::Mode::CollectUnmarked);
        walker.IntersectFlangeLine2d(&collect, F, line2, 0);
    }
    if (elements_->Count() < 2) return done(1);
    SortCrossings(*line2);
    std::vector<std::int32_t> l2x;
    std::vector<Point2d> l2p;
    for (const Hit& h : ListOf(this)) {
        l2x.push_back(h.element);
        l2p.push_back(h.point);
    }
    auto along2 = [&](const Point2d& p) { return (p.x() - s2.x()) * d2.x() + (p.y() - s2.y()) * d2.y(); };
    // The stretch of line 2 between the two crossings that close the strip
    // being walked: a bend line beside it (another strip's line ending
    // where the walk passes a corner of the piece) is not in the way.
    double spanLo = 0, spanHi = 0;
    successors_->Clear();
    elements_->Clear();
    points_->Clear();

    // Every crossing of line 1, in report order.
    {
        SplitLineVisitor collect(model_, this, nullptr, nullptr, 0, 0, nullptr, nullptr,
                                 SplitLineVisitor::Mode::CollectCrossings);
        walker.IntersectFlangeLine2d(&collect, F, line1, 0);
    }
    const std::vector<Hit> all = ListOf(this);
    elements_->Clear();
    points_->Clear();
    {
        // A line that only touches the piece (at a corner, where two edges
        // report the same point) does not cross it twice.
        int distinct = 0;
        for (std::size_t i = 0; i < all.size() && distinct < 2; ++i) {
            bool seen = false;
            for (std::size_t k = 0; k < i && !seen; ++k) seen = all[k].point == all[i].point;
            if (!seen) ++distinct;
        }
        if (distinct < 2) return done(3);
    }
    auto crossingOf = [&](std::int32_t e, const Point2d* other) -> const Hit* {
        const Hit* first = nullptr;
        for (const Hit& h : all) {
            if (h.element != e) continue;
            if (!other) return &h;
            if (!(h.point == *other)) return &h;
            if (!first) first = &h;
        }
        return other ? nullptr : first;
    };
    std::vector<Hit> chosen;
    auto isChosen = [&](std::int32_t e) {
        for (const Hit& h : chosen)
            if (h.element == e) return true;
        return false;
    };
    // A bend line with an end between the lines, nearer to line 2 than line
    // 1, lies in the strip. One past line 2 does not: line 2 taken off the
    // strip's middle (clear of a hole's notch at a side) can lie nearer to
    // the strip's other bend line, beyond it, than to line 1, and a walk
    // starting the wrong way round meets that line first.
    auto bendInStrip = [&](std::int32_t e, bool parallelAllowed) {
        int pm = 0;
        {
            ElementHandle h(model_, e);
            if (h.Id() <= 0) return false;
            pm = h.Buffer().PointMode();
        }
        if (pm != 2 && pm != 3) return false;
        Entity2d g;
        if (model_->ReadElementEntity2d(&g, e, 0, nullptr) <= 0 || !g.StartPoint()) return false;
        const Point2d a = *g.StartPoint(), b = g.EndPoint() ? *g.EndPoint() : a;
        auto between = [&](const Point2d& q) {
            const double w = towardLine1(q);
            return w > -tol && w < limit;
        };
        if (!between(a) && !between(b)) return false;
        if (std::max(along2(a), along2(b)) < spanLo + tol || std::min(along2(a), along2(b)) > spanHi - tol) return false;
        if (parallelAllowed && g.Type() == Entity2d::LINE) {
            const double l = std::hypot(b.x() - a.x(), b.y() - a.y());
            const bool parallel = l > 0 && (GlobalToleranceSet ? GlobalToleranceSet->Parallel2d(
                                                                      Vector2d((b.x() - a.x()) / l, (b.y() - a.y()) / l), d2) != 0
                                                                : std::fabs((b.x() - a.x()) / l * d2.y() -
                                                                            (b.y() - a.y()) / l * d2.x()) < 1e-9);
            if (parallel) return false;
        }
        return true;
    };
    const std::uint32_t bound = model_->Count(1) + 2;
    // Each pair of line 2's crossings is walked along the contour's stretch
    // between them that runs toward line 1. Which stretch that is follows
    // from the contour's direction; where line 1 crosses no element next to
    // line 2's (a side bending away between the lines) and that stretch
    // finds no crossing at all, the other one is walked instead.
    for (int pass = 0; pass < 2; ++pass) {
        const bool otherWay = pass == 1;
        if (otherWay) {
            if (status_ != 0 || chosen.size() >= 2) break;
            chosen.clear();
        }
        for (std::size_t ia = 0; ia < l2x.size() && status_ == 0; ++ia) {
            std::int32_t a = l2x[ia];
            int kindA = 0;
            const std::int32_t contourA = ContourOf(model_, a, &kindA);
            if (!contourA) continue;
            // The next crossing of line 2 on a contour of the same kind (the
            // same cut-out for one).
            std::int32_t b = 0, contour = 0;
            std::size_t ib = ia + 1;
            for (; ib < l2x.size(); ++ib) {
                int kindB = 0;
                const std::int32_t cb = ContourOf(model_, l2x[ib], &kindB);
                if (kindB == kindA && (kindA != kContur || cb == contourA)) {
                    b = l2x[ib];
                    contour = cb;
                    break;
                }
            }
            // Nothing later on line 2 closes the strip from here. For the
            // outline that is its last crossing, but a cut-out's last one (a
            // hole crossing line 2 in the strip) can come before outline
            // pairs that are strip still: the walk goes on past it.
            if (!b) continue;
            spanLo = std::min(along2(l2p[ia]), along2(l2p[ib]));
            spanHi = std::max(along2(l2p[ia]), along2(l2p[ib]));
            if (otherWay) std::swap(a, b);
            // Backwards from b up to the first element line 1 crosses.
            std::int32_t remembered = 0;
            double hi = 0;
            bool haveHi = false;
            std::int32_t x = b;
            for (std::uint32_t guard = 0; x > 0 && guard < bound; ++guard) {
                if (bendInStrip(x, false)) {
                    status_ = 4;
                    break;
                }
                Hit touch{0, Point2d(0, 0)};
                const Hit* h = crossingOf(x, nullptr);
                if (!h && x != a && touchOf(contour, x, false, &touch)) h = &touch;
                if (h) {
                    remembered = x;
                    hi = abscissa(h->point);
                    haveHi = true;
                    break;
                }
                if (x == a) break;
                x = Step(model_, contour, x, false);
                if (x == b) break;
            }
            if (status_ != 0) break;
            // Forwards from a up to b: the crossings of line 1 in the span.
            double lo = 0;
            bool haveLo = false;
            x = a;
            for (std::uint32_t guard = 0; x > 0 && guard < bound; ++guard) {
                if (bendInStrip(x, true)) {
                    status_ = 4;
                    break;
                }
                Hit touch{0, Point2d(0, 0)};
                const Hit* h = crossingOf(x, nullptr);
                if (!h && x != b && touchOf(contour, x, true, &touch)) h = &touch;
                if (h) {
                    const Hit* use = h;
                    if (!haveLo) {
                        if (x == remembered) {
                            const Point2d hp = h->point;
                            if (const Hit* other = crossingOf(x, &hp)) use = other;
                        }
                        lo = abscissa(use->point);
                        haveLo = true;
                        if (!haveHi) {
                            hi = lo;
                            haveHi = true;
                        }
                        if (lo > hi) std::swap(lo, hi);
                    }
                    const double at = abscissa(use->point);
                    if (!isChosen(x) && at > lo - tol && at < hi + tol) chosen.push_back(Hit{x, use->point});
                }
                if (x == b) break;
                x = Step(model_, contour, x, true);
                if (x == a) break;
            }
            if (status_ != 0 || !haveLo) continue;
            // Every crossing of line 1 within the span, the ends of the
            // strip's sides met on it among them.
            std::vector<Hit> within = all;
            within.insert(within.end(), touches.begin(), touches.end());
            for (const Hit& h : within) {
                const double at = abscissa(h.point);
                if (!(at > lo - tol && at < hi + tol)) continue;
                bool same = false;
                for (const Hit& c : chosen) same = same || (c.element == h.element && c.point == h.point);
                if (!same) chosen.push_back(h);
            }
        }
        if (otherWay && (status_ != 0 || chosen.size() < 2)) {
            // Nothing the other way either: the refusal of the first walk.
            status_ = 0;
            chosen.clear();
        }
    }
    if (status_ != 0) return done(status_);
    {
        // Cut-outs that line 2 does not reach are walked by nothing above:
        // a bend line of theirs in the strip refuses the cut too.
        double lo = 0, hi = 0;
        bool any = false;
        for (const Hit& c : chosen) {
            const double t = (c.point.x() - s2.x()) * d2.x() + (c.point.y() - s2.y()) * d2.y();
            lo = any ? std::min(lo, t) : t;
            hi = any ? std::max(hi, t) : t;
            any = true;
        }
        fold_detail::Piece p;
        if (any && fold_detail::ReadPiece(model_, F, &p)) {
            for (const fold_detail::Sub& s : p.subs)
                for (const fold_detail::Loop& loop : s.cutouts) {
                    bool walked = false;
                    for (const fold_detail::Edge& e : loop)
                        for (std::int32_t k : l2x) walked = walked || e.source == k;
                    if (walked) continue;
                    for (const fold_detail::Edge& e : loop) {
                        if (!e.IsBendLine()) continue;
                        for (const Point2d& q : {e.S(), e.E()}) {
                            const double t = (q.x() - s2.x()) * d2.x() + (q.y() - s2.y()) * d2.y();
                            const double side = n.x() * (q.x() - s2.x()) + n.y() * (q.y() - s2.y());
                            const double toward = n.x() * (s1.x() - s2.x()) + n.y() * (s1.y() - s2.y());
                            if (side * toward > 0 && std::fabs(side) < limit && t > lo + tol && t < hi - tol)
                                return done(4);
                        }
                    }
                }
        }
    }
    if (!runs.empty()) {
        // The search reports the contour's leaving a touched run for the
        // other side of the line and its coming back as crossings on the
        // run's elements, in pairs along the line. A pair round no material
        // (the mouth of the hole that meets the slot there) ends no cut: the
        // line runs along the contour between the run's touches, the slot
        // on one side and the hole on the other, and the cut ends at those
        // touches. Taken as a cut of its own, it would hand the hole's part
        // beyond the line to both sides as material.
        fold_detail::Piece piece;
        const bool read = fold_detail::ReadPiece(model_, F, &piece);
        auto isTouch = [&](const Hit& h) {
            for (const Hit& t : touches)
                if (t.element == h.element && t.point == h.point) return true;
            return false;
        };
        for (const Run& run : runs) {
            std::vector<std::size_t> on;
            for (std::size_t i = 0; i < chosen.size(); ++i) {
                const double at = abscissa(chosen[i].point);
                if (std::find(run.elements.begin(), run.elements.end(), chosen[i].element) != run.elements.end() &&
                    at > run.lo - tol && at < run.hi + tol && !isTouch(chosen[i]))
                    on.push_back(i);
            }
            if (!read || on.empty() || on.size() % 2 != 0) continue;
            std::sort(on.begin(), on.end(),
                      [&](std::size_t a, std::size_t b) { return abscissa(chosen[a].point) < abscissa(chosen[b].point); });
            std::vector<std::size_t> drop;
            for (std::size_t k = 0; k + 1 < on.size(); k += 2) {
                const Point2d p = chosen[on[k]].point, q = chosen[on[k + 1]].point;
                if (!fold_detail::PieceHolds(piece, Point2d((p.x() + q.x()) / 2, (p.y() + q.y()) / 2))) {
                    drop.push_back(on[k]);
                    drop.push_back(on[k + 1]);
                }
            }
            std::sort(drop.rbegin(), drop.rend());
            for (std::size_t i : drop) chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (Hit& h : chosen) {
        elements_->Append(&h.element);
        points_->Append(&h.point);
    }
    successors_->Clear();
    if (elements_->Count() < 2) return done(3);
    return done(0);
}

int FoldWorkSet::PrepareLineCrossings(const Entity2d* line, std::int32_t F) {
    status_ = 0;
    successors_->Clear();
    elements_->Clear();
    points_->Clear();
    if (!line || line->Type() != Entity2d::LINE || !line->StartPoint() || !line->EndPoint()) return status_ = 5;
    const Point2d s = *line->StartPoint();
    const double l = std::hypot(line->EndPoint()->x() - s.x(), line->EndPoint()->y() - s.y());
    if (l == 0) return status_ = 5;
    const AlongLine along{s, Vector2d((line->EndPoint()->x() - s.x()) / l, (line->EndPoint()->y() - s.y()) / l)};
    fold_detail::KeptCurrent current(model_);
    auto done = [&](int code) {
        current.Restore();
        return status_ = code;
    };
    const double tol = fold_detail::Tol();
    {
        SplitLineVisitor collect(model_, this, nullptr, nullptr, 0, 0, nullptr, nullptr,
                                 SplitLineVisitor::Mode::CollectCrossings);
        ModelWalker walker(model_, nullptr);
        walker.IntersectFlangeLine2d(&collect, F, line, 0);
    }
    std::vector<Hit> hits = ListOf(this);
    elements_->Clear();
    points_->Clear();
    // Where the contour runs along the line (a slot's side lying within the
    // tolerance of it) and goes on to the line's other side, the search
    // reports its crossing there on an element at an end of that stretch,
    // projected onto the line, off the element's end: the cut's pieces would
    // end apart from the contour by that offset, their loops left open. The
    // material along the line ends where the stretch begins, seen from the
    // cut's other end: the crossing is taken at that end of the stretch
    // itself, on the element the contour meets or leaves the line by there.
    fold_detail::Piece piece;
    if (fold_detail::ReadPiece(model_, F, &piece)) {
        // Each such stretch found once, walking on from the element the
        // contour meets it by.
        std::vector<LineRun> across;
        auto scan = [&](const fold_detail::Loop& loop) {
            for (const fold_detail::Edge& e : loop) {
                const std::int32_t x = std::abs(e.source);
                const std::int32_t contour = x ? ContourOf(model_, x, nullptr) : 0;
                LineRun run;
                if (contour && RunAlongLine(model_, contour, x, true, along, tol, &run) && !run.back)
                    across.push_back(std::move(run));
            }
        };
        for (const fold_detail::Sub& sub : piece.subs) {
            scan(sub.outline);
            for (const fold_detail::Loop& c : sub.cutouts) scan(c);
        }
        for (const LineRun& run : across) {
            const double a0 = along.At(run.met), a1 = along.At(run.left);
            const double lo = std::min(a0, a1), hi = std::max(a0, a1);
            // The crossings the search reported on the stretch, and the rest.
            std::size_t on = 0;
            std::vector<Hit> others;
            for (const Hit& h : hits) {
                const double at = along.At(h.point);
                const bool ofRun = std::find(run.elements.begin(), run.elements.end(), h.element) != run.elements.end();
                if (ofRun && at > lo - tol && at < hi + tol)
                    ++on;
                else
                    others.push_back(h);
            }
            if (on == 0) continue;
            // The end of the stretch with material between it and the
            // nearest crossing past it.
            auto materialPast = [&](const Point2d& end, double sign) {
                const Hit* nearest = nullptr;
                for (const Hit& h : others) {
                    const double gap = (along.At(h.point) - along.At(end)) * sign;
                    if (gap > tol && (!nearest || gap < (along.At(nearest->point) - along.At(end)) * sign)) nearest = &h;
                }
                return nearest && fold_detail::PieceHolds(piece, Point2d((end.x() + nearest->point.x()) / 2,
                                                                         (end.y() + nearest->point.y()) / 2));
            };
            const bool atMet = materialPast(run.met, a0 < a1 ? -1.0 : 1.0),
                       atLeft = materialPast(run.left, a0 < a1 ? 1.0 : -1.0);
            if (atMet == atLeft) continue;
            others.push_back(atMet ? Hit{run.elements.front(), run.met} : Hit{run.elements.back(), run.left});
            hits = std::move(others);
        }
    }
    for (Hit& h : hits) {
        elements_->Append(&h.element);
        points_->Append(&h.point);
    }
    if (elements_->Count() < 2) return done(3);
    return done(0);
}
