// Overlap minimisation in a shrinking strip (see StripSeparation.h).
#include "nesting/tessala/general/detail/StripSeparation.h"

#include "nesting/tessala/general/detail/CoreGate.h"
#include "nesting/tessala/general/detail/NoFit.h"
#include "nesting/tessala/general/detail/SeededRandom.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace tsl::general {
namespace {

// Tables per pair of copies and per pair of orientations are kept: beyond
// these sizes the phase does not run.
constexpr std::size_t kMostOrientations = 1024;
constexpr std::size_t kMostCopies = 600;
// No-fit polygons held by one separation beyond the shared cache's own
// bound (corners); past it the held ones are let go.
constexpr std::size_t kHeldPointLimit = std::size_t{4} << 20;
// The first cut below the best length, and the least one: a strip that
// cannot be cleared is tried again with half the cut, down to the least.
constexpr double kFirstCut = 0.01;
constexpr double kLeastCut = 0.001;
// Positions tried for one copy: anywhere in the strip, and around where it
// lies; then a descent from the best of them.
constexpr int kStripSamples = 24;
constexpr int kNearSamples = 24;
constexpr int kDescentSteps = 48;
// A strip is given up after this many rounds (every copy in overlap moved
// once) without less overlap, or this many rounds in all. Weights build up
// over many rounds: a strip given up early throws that work away.
constexpr int kPatience = 3000;
// The first strips are given up sooner: a quick retry from the best layout
// after a smaller cut often clears it, and each failure doubles the
// patience up to the full one (a success halves it again).
constexpr int kFirstPatience = 50;
constexpr int kMostRounds = 20000;
// Rounds between two bottom-left settlings of a strip being cleared.
constexpr int kSettleEvery = 20;
// Beside other runs, a run goes on from the shortest strip any of them has
// cleared once its own is this much longer: runs that stay close keep
// their own layouts, and with them the chance that one finds a way out of
// a layout the others are stuck in.
constexpr double kShareMargin = 0.01;
// Overlap with an obstacle (parts already on the sheet) weighs this much
// more than overlap between the copies, which can all give way.
constexpr double kObstacleWeight = 10;
// More than what the clearance of slanted edges adds to a no-fit polygon
// beyond the boxes of its two outlines.
constexpr double kReach = 0.05;
// In a shrinking strip any overlap weighs at least half of this share of
// the copies' mean size (the root of their area). A strip cut just below a
// tight layout otherwise settles into many slight overlaps that cost almost
// nothing, spread over pairs that take turns, so no pair's weight grows
// enough to move a copy out of the way; with the floor, each overlapping
// pair counts, and fewer of them is better.
constexpr double kOverlapFloor = 0.03;

struct Copy {
    int orientation = 0;
    double x = 0, y = 0;
    const std::vector<int>* allowed = nullptr;  // the orientations it may take
};

struct Spot {
    int orientation = 0;
    double x = 0, y = 0;
    double value = 0;  // weighted overlap there
};

class Separator {
public:
    // `floored`: overlaps weigh at least the floor (the strip's own runs).
    Separator(const Problem& pr, const Trial& start, const SeparationLimits& lim, const std::atomic<bool>& stop,
              bool floored)
        : pr_(pr), lim_(lim), stop_(stop), rng_{Mix(lim.seed ^ 0x5eb0a7a7ull)} {
        PrepareNoFit(pr, lim.deadline);
        if (floored && !pr.orientations.empty()) {
            double size = 0;
            for (const Orientation& o : pr.orientations) size += std::sqrt(std::max(0.0, o.poly.area));
            floor_ = kOverlapFloor * size / static_cast<double>(pr.orientations.size());
        }
        nOrient_ = static_cast<int>(pr.orientations.size());
        nObst_ = static_cast<int>(pr.obstacles.size());
        fits_.resize(static_cast<std::size_t>(nOrient_ + nObst_) * static_cast<std::size_t>(nOrient_));
        const double scale = std::max({1.0, pr.width, pr.length});
        tol_ = std::max(kContact, 1e-11 * scale);
        for (const Placed& q : start.placed) best_.push_back(CopyOf(q));
        n_ = static_cast<int>(best_.size());
        bestLength_ = start.usedLength;
        out_.best = start;
        strip_ = pr;
    }

    SeparationOutcome Run() {
        double cut = kFirstCut;
        std::vector<Placed> shared;
        while (!Spent()) {
            double sharedLength = 0;
            const double margin = lim_.takeAnyShorter ? 0 : kShareMargin;
            if (lim_.shared && lim_.takeShared && lim_.shared->Take(bestLength_ * (1 - margin), shared, sharedLength)) {
                // Another run's layout may group the copies otherwise (a
                // pair where this one has two copies): its own count.
                best_.clear();
                for (const Placed& q : shared) best_.push_back(CopyOf(q));
                n_ = static_cast<int>(best_.size());
                bestLength_ = sharedLength;
                out_.improved = true;
            }
            length_ = bestLength_ * (1 - cut);
            copies_ = best_;
            // The strip loses a band at a place drawn anew each time: the
            // copies above it come down by its height, so the overlap to
            // clear lies across the strip there (not always among the top
            // copies, which a failed try has shown to be stuck), and the
            // copies that still stick out come inside.
            const double split = rng_.Unit() * bestLength_, drop = bestLength_ - length_;
            for (Copy& c : copies_) {
                const Poly& p = pr_.orientations[c.orientation].poly;
                if (c.y + 0.5 * (p.minY + p.maxY) > split) c.y -= drop;
            }
            bool fits = true;
            for (Copy& c : copies_) {
                double x0, x1, y0, y1;
                Range(c.orientation, x0, x1, y0, y1);
                if (y1 < y0 - tol_) fits = false;
                c.y = std::max(y0, std::min(c.y, y1));
            }
            bool cleared = fits && Separate();
            // The copies laid again bottom-left in the order they lie from
            // the bottom: that settles a cleared layout into contacts, and
            // clears one that is left with small overlaps.
            if (fits && !Spent()) {
                const double used = cleared ? UsedLength(copies_) : length_;
                if (Settle(used)) {
                    if (cleared && UsedLength(copies_) >= used) copies_ = cleared_;
                    cleared = true;
                }
            }
            if (cleared) {
                best_ = copies_;
                bestLength_ = UsedLength(best_);
                ++out_.strips;
                out_.improved = true;
                if (lim_.shared) {
                    shared.clear();
                    for (const Copy& c : best_) shared.push_back({c.orientation, c.x, c.y});
                    lim_.shared->Offer(shared, bestLength_);
                }
                patience_ = std::max(kFirstPatience, patience_ / 2);
                // A cut that clears is tried a little larger next time.
                cut = std::min(kFirstCut, cut * 1.5);
                continue;
            }
            if (cut <= kLeastCut && !fits) break;
            patience_ = std::min(kPatience, patience_ * 2);
            cut = std::max(kLeastCut, cut * 0.5);
        }
        if (out_.improved) {
            Trial t;
            for (const Copy& c : best_) t.placed.push_back({c.orientation, c.x, c.y});
            t.complete = true;
            MeasureTrial(pr_, t);
            out_.best = t;
        }
        out_.moves = moves_;
        return out_;
    }

    // The sheet fill's use of the separator (see SheetSeparator): the
    // copies of `placed` moved apart in the problem's whole sheet, the last
    // `fresh` of them first to where they overlap the rest least. True,
    // with the cleared layout in `placed`, when no overlap is left within
    // `patience` rounds without progress and `moves` moves.
    bool ClearSheet(std::vector<Placed>& placed, int fresh, int patience, int64_t moves) {
        // The sheet itself: the trials lay copies up to its edge (within
        // their tolerance, which the exact test allows as well).
        length_ = pr_.length;
        copies_.clear();
        for (const Placed& q : placed) copies_.push_back(CopyOf(q));
        n_ = static_cast<int>(copies_.size());
        moveCap_ = moves_ + std::max<int64_t>(1, moves);
        bool cleared = false;
        if (!Spent()) {
            overlap_.assign(static_cast<std::size_t>(n_) * n_, 0);
            obstacle_.assign(static_cast<std::size_t>(n_), 0);
            weight_.assign(static_cast<std::size_t>(n_) * n_, 1);
            for (int i = 0; i < n_; ++i) UpdateRow(i);
            for (int i = std::max(0, n_ - fresh); i < n_; ++i)
                for (int k = 0; k < kFreshMoves && !Spent(); ++k) Move(i);
            patience_ = patience;
            cleared = !Spent() && Separate();
        }
        moveCap_ = 0;
        // The bottom-left settling lays copies in a strip a tolerance
        // longer than it is given: none may end beyond the sheet by more
        // than the trials' own tolerance.
        if (cleared)
            for (const Copy& c : copies_)
                if (c.y + pr_.orientations[c.orientation].poly.maxY > pr_.length + tol_) cleared = false;
        if (!cleared) return false;
        placed.clear();
        for (const Copy& c : copies_) placed.push_back({c.orientation, c.x, c.y});
        return true;
    }

    int64_t Moves() const { return moves_; }
    bool Done() { return Spent(); }

private:
    // A copy new to the sheet is moved this often before the others give
    // way: each move looks at fresh samples of the whole sheet.
    static constexpr int kFreshMoves = 4;

    Copy CopyOf(const Placed& q) const {
        Copy c;
        c.orientation = q.orientation;
        c.x = q.x;
        c.y = q.y;
        const Orientation& o = pr_.orientations[q.orientation];
        const TypeInfo& ti = pr_.types[o.type];
        c.allowed = o.copies == 2 ? &ti.pairs : &ti.orientations;
        if (c.allowed->empty()) c.allowed = nullptr;
        return c;
    }

    double UsedLength(const std::vector<Copy>& copies) const {
        double used = 0;
        for (const Copy& c : copies) used = std::max(used, c.y + pr_.orientations[c.orientation].poly.maxY);
        return used;
    }

    // Lays the copies bottom-left in a strip `length` long, in the order
    // of their lowest points as they lie now, each in its orientation. On
    // success (every copy laid) the copies take the new places; the old
    // ones are kept in cleared_.
    bool Settle(double length) {
        std::vector<int> by(static_cast<std::size_t>(n_));
        for (int i = 0; i < n_; ++i) by[static_cast<std::size_t>(i)] = i;
        auto low = [&](int i) {
            const Copy& c = copies_[static_cast<std::size_t>(i)];
            const Poly& p = pr_.orientations[c.orientation].poly;
            return std::make_pair(c.y + p.minY, c.x + p.minX);
        };
        std::stable_sort(by.begin(), by.end(), [&](int a, int b) { return low(a) < low(b); });
        Genome g;
        for (int i : by) {
            const Copy& c = copies_[static_cast<std::size_t>(i)];
            const Orientation& o = pr_.orientations[c.orientation];
            const TypeInfo& ti = pr_.types[o.type];
            if (o.copies == 2) {
                // A pair: two copies of the type, the first laid as a pair.
                g.order.push_back(o.type);
                g.orientation.push_back(-1);
                g.pair.push_back(1);
                g.order.push_back(o.type);
                g.orientation.push_back(-1);
                g.pair.push_back(0);
                continue;
            }
            const auto at = std::find(ti.orientations.begin(), ti.orientations.end(), c.orientation);
            g.order.push_back(o.type);
            g.orientation.push_back(at == ti.orientations.end() ? -1 : static_cast<int>(at - ti.orientations.begin()));
            g.pair.push_back(0);
        }
        strip_.length = length + tol_;
        const Trial t = RunTrial(strip_, g, stop_);
        if (!t.complete || static_cast<int>(t.placed.size()) != n_) return false;
        int want = 0, laid = 0;
        for (int i = 0; i < n_; ++i) {
            want += pr_.orientations[copies_[static_cast<std::size_t>(i)].orientation].copies;
            laid += pr_.orientations[t.placed[static_cast<std::size_t>(i)].orientation].copies;
        }
        if (laid != want) return false;
        cleared_ = copies_;
        for (int i = 0; i < n_; ++i) {
            const Placed& q = t.placed[static_cast<std::size_t>(i)];
            Copy& c = copies_[static_cast<std::size_t>(i)];
            const Orientation& o = pr_.orientations[q.orientation];
            const TypeInfo& ti = pr_.types[o.type];
            c.orientation = q.orientation;
            c.x = q.x;
            c.y = q.y;
            c.allowed = o.copies == 2 ? &ti.pairs : &ti.orientations;
            if (c.allowed->empty()) c.allowed = nullptr;
        }
        return true;
    }

    bool Spent() {
        YieldToLead();
        if (stop_.load(std::memory_order_relaxed)) return true;
        if (lim_.moves > 0 && moves_ >= lim_.moves) return true;
        if (moveCap_ > 0 && moves_ >= moveCap_) return true;
        return lim_.deadline > 0 && Now() > lim_.deadline;
    }

    // The no-fit polygon of `moving` about orientation (or obstacle) `fixed`.
    // A move asks for many of them, and arc-rich outlines at many angles
    // make each one dear: once the time is spent no more are made, and the
    // empty one given instead counts no overlap (the bound on moves stays as
    // it was, so a run by moves alone goes as before). The run is given up
    // at the next look at the clock; nothing it lays is taken without the exact
    // test of the outlines (Exact, or a trial's own placement).
    const NoFit& Fit(int fixed, int moving) {
        std::shared_ptr<const NoFit>& slot = fits_[static_cast<std::size_t>(fixed) * nOrient_ + moving];
        if (!slot) {
            if (stop_.load(std::memory_order_relaxed) || (lim_.deadline > 0 && Now() > lim_.deadline)) {
                static const NoFit none;
                return none;
            }
            slot = ProblemNoFit(pr_, fixed, moving);
            held_ += slot->Points();
        }
        return *slot;
    }

    // How deep (x, y) lies inside the no-fit polygon: the deepest of its
    // pieces, 0 when no piece holds it by more than the tolerance (the
    // placer's own clear test). With `ex`, also the shortest way out of
    // that piece.
    struct Hit {
        double ex = 0, ey = 0;          // the shortest way out of the piece
        const Convex* piece = nullptr;  // the deepest piece
    };

    double Depth(const NoFit& f, double x, double y, Hit* hit = nullptr) const {
        const double t = tol_;
        if (x <= f.minX + t || x >= f.maxX - t || y <= f.minY + t || y >= f.maxY - t) return 0;
        double best = 0;
        for (const Convex& c : f.pieces) {
            if (x <= c.minX + t || x >= c.maxX - t || y <= c.minY + t || y >= c.maxY - t) continue;
            const std::size_t n = c.v.size();
            const bool known = c.length.size() == n;
            auto len = [&](std::size_t k, const Pt& a, const Pt& b) { return known ? c.length[k] : std::hypot(b.x - a.x, b.y - a.y); };
            double least = kFar;
            std::size_t edge = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const Pt& a = c.v[i];
                const Pt& b = c.v[i + 1 < n ? i + 1 : 0];
                const double d = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / len(i, a, b);
                if (d < least) {
                    least = d, edge = i;
                    if (least <= best) break;
                }
            }
            if (least > best) {
                best = least;
                if (hit) {
                    const Pt& a = c.v[edge];
                    const Pt& b = c.v[edge + 1 < n ? edge + 1 : 0];
                    // Out through the nearest edge: to its right.
                    const double l = len(edge, a, b);
                    hit->ex = (b.y - a.y) / l * least;
                    hit->ey = -(b.x - a.x) / l * least;
                    hit->piece = &c;
                }
            }
        }
        return best > t ? best : 0;
    }

    // What an overlap `d` deep weighs: itself, or with the floor, from half
    // the floor for the slightest up to itself at the floor's depth.
    double Weighed(double d) const {
        if (d <= 0 || d >= floor_) return d;
        return floor_ * floor_ / (2 * floor_ - d);
    }

    void Range(int o, double& x0, double& x1, double& y0, double& y1) const {
        const Poly& p = pr_.orientations[o].poly;
        x0 = -p.minX, x1 = pr_.width - p.maxX;
        y0 = -p.minY, y1 = length_ - p.maxY;
    }

    double& Weight(int i, int j) { return weight_[static_cast<std::size_t>(i) * n_ + j]; }
    double& Pair(int i, int j) { return overlap_[static_cast<std::size_t>(i) * n_ + j]; }

    // Weighted overlap of copy i at (x, y) in orientation o with everything
    // else; stops summing past `cutoff`.
    double Eval(int i, int o, double x, double y, double cutoff) {
        double s = 0;
        for (int k = 0; k < nObst_; ++k) {
            s += kObstacleWeight * Weighed(Depth(Fit(nOrient_ + k, o), x, y));
            if (s >= cutoff) return s;
        }
        const Poly& p = pr_.orientations[o].poly;
        const double x0 = x + p.minX - kReach, x1 = x + p.maxX + kReach;
        const double y0 = y + p.minY - kReach, y1 = y + p.maxY + kReach;
        for (int j = 0; j < n_; ++j) {
            if (j == i) continue;
            const Copy& c = copies_[j];
            // Apart by their boxes: no overlap, and no no-fit polygon to fetch.
            const Poly& q = pr_.orientations[c.orientation].poly;
            if (c.x + q.minX > x1 || c.x + q.maxX < x0 || c.y + q.minY > y1 || c.y + q.maxY < y0) continue;
            const double d = Weighed(Depth(Fit(c.orientation, o), x - c.x, y - c.y));
            if (d <= 0) continue;
            s += Weight(i, j) * d;
            if (s >= cutoff) return s;
        }
        return s;
    }

    // The copy's overlap with each other copy and the obstacles, as it lies.
    void UpdateRow(int i) {
        const Copy& c = copies_[i];
        double obst = 0;
        for (int k = 0; k < nObst_; ++k) obst += Weighed(Depth(Fit(nOrient_ + k, c.orientation), c.x, c.y));
        obstacle_[i] = obst;
        for (int j = 0; j < n_; ++j) {
            if (j == i) continue;
            const Copy& d = copies_[j];
            Pair(i, j) = Pair(j, i) = Weighed(Depth(Fit(d.orientation, c.orientation), c.x - d.x, c.y - d.y));
        }
    }

    double OverlapOf(int i) {
        double s = obstacle_[i];
        for (int j = 0; j < n_; ++j) s += Pair(i, j);
        return s;
    }

    double Total() {
        double s = 0;
        for (int i = 0; i < n_; ++i) {
            s += obstacle_[i];
            for (int j = i + 1; j < n_; ++j) s += Pair(i, j);
        }
        return s;
    }

    // Pairs still in overlap weigh more, the deeper the more; the others
    // fall back toward 1.
    void UpdateWeights() {
        double most = 0;
        for (double d : overlap_) most = std::max(most, d);
        if (most <= 0) return;
        for (int i = 0; i < n_; ++i)
            for (int j = i + 1; j < n_; ++j) {
                double& w = Weight(i, j);
                const double d = Pair(i, j);
                if (d > 0) w = std::min(1e12, w * (1.2 + 0.8 * d / most));
                else w = std::max(1.0, w * 0.95);
                Weight(j, i) = w;
            }
    }

    int Pick(const Copy& c) {
        if (!c.allowed) return c.orientation;
        return (*c.allowed)[static_cast<std::size_t>(rng_.Below(static_cast<int>(c.allowed->size())))];
    }

    void Clamp(int o, double& x, double& y) const {
        double x0, x1, y0, y1;
        Range(o, x0, x1, y0, y1);
        x = std::max(x0, std::min(x, x1));
        y = std::max(y0, std::min(y, y1));
    }

    void Try(int i, int o, double x, double y, Spot& best) {
        Clamp(o, x, y);
        const double v = Eval(i, o, x, y, best.value);
        if (v < best.value) best = {o, x, y, v};
    }

    // The best place for the copy in orientation o on the line through
    // (x, y) along x (alongX) or along y. Along the line the overlap with
    // one other copy starts and ends where the line crosses the boundary of
    // their no-fit polygon, so those crossings (and the ends of the strip)
    // hold every place where the copy comes clear of one more copy, and
    // every exact contact on the line.
    void Line(int i, int o, double x, double y, bool alongX, Spot& best) {
        double x0, x1, y0, y1;
        Range(o, x0, x1, y0, y1);
        if (x1 < x0 || y1 < y0) return;
        Clamp(o, x, y);
        const double lo = alongX ? x0 : y0, hi = alongX ? x1 : y1;
        line_.clear();
        line_.push_back(lo);
        line_.push_back(hi);
        auto collect = [&](const NoFit& f, double ox, double oy) {
            // In the no-fit polygon's frame the line is where the other
            // coordinate equals `across`.
            const double across = alongX ? y - oy : x - ox;
            const double shift = alongX ? ox : oy;
            if (alongX ? (across <= f.minY || across >= f.maxY) : (across <= f.minX || across >= f.maxX)) return;
            for (const Segment& s : f.boundary) {
                const double ua = alongX ? s.a.y : s.a.x, ub = alongX ? s.b.y : s.b.x;
                if ((ua < across) == (ub < across)) continue;
                const double va = alongX ? s.a.x : s.a.y, vb = alongX ? s.b.x : s.b.y;
                const double v = va + (across - ua) / (ub - ua) * (vb - va) + shift;
                if (v > lo && v < hi) line_.push_back(v);
            }
        };
        for (int k = 0; k < nObst_; ++k) collect(Fit(nOrient_ + k, o), 0, 0);
        const Poly& p = pr_.orientations[o].poly;
        for (int j = 0; j < n_; ++j) {
            if (j == i) continue;
            const Copy& c = copies_[j];
            const Poly& q = pr_.orientations[c.orientation].poly;
            // Only the copies whose no-fit polygon the line can cross.
            if (alongX ? (y - c.y <= q.minY - p.maxY - kReach || y - c.y >= q.maxY - p.minY + kReach)
                       : (x - c.x <= q.minX - p.maxX - kReach || x - c.x >= q.maxX - p.minX + kReach))
                continue;
            collect(Fit(c.orientation, o), c.x, c.y);
        }
        std::sort(line_.begin(), line_.end());
        double last = -kFar;
        for (double v : line_) {
            if (v - last <= tol_) continue;
            last = v;
            Try(i, o, alongX ? v : x, alongX ? y : v, best);
            if (best.value <= 0) return;
        }
    }

    // From `best`, steps along the axes (halved when none helps) and pushes
    // out of the deepest overlaps, which end exactly at a contact.
    void Descend(int i, Spot& best) {
        const Poly& p = pr_.orientations[best.orientation].poly;
        const double size = std::min(p.maxX - p.minX, p.maxY - p.minY);
        double step = 0.25 * size;
        const double least = 1e-4 * size;
        for (int k = 0; k < kDescentSteps && best.value > 0; ++k) {
            const int o = best.orientation;
            // The way out of the overlap that weighs most, and of all.
            double sx = 0, sy = 0, heaviest = 0;
            Hit most;
            double atX = 0, atY = 0;  // where the heaviest one's no-fit polygon lies
            for (int j = 0; j < n_; ++j) {
                if (j == i) continue;
                const Copy& c = copies_[j];
                Hit h;
                const double d = Depth(Fit(c.orientation, o), best.x - c.x, best.y - c.y, &h);
                if (d <= 0) continue;
                sx += h.ex, sy += h.ey;
                if (Weight(i, j) * d > heaviest) heaviest = Weight(i, j) * d, most = h, atX = c.x, atY = c.y;
            }
            for (int q = 0; q < nObst_; ++q) {
                Hit h;
                const double d = Depth(Fit(nOrient_ + q, o), best.x, best.y, &h);
                if (d <= 0) continue;
                sx += h.ex, sy += h.ey;
                if (kObstacleWeight * d > heaviest) heaviest = kObstacleWeight * d, most = h, atX = 0, atY = 0;
            }
            const Spot was = best;
            Try(i, o, was.x + most.ex, was.y + most.ey, best);
            Try(i, o, was.x + sx, was.y + sy, best);
            // The corners of that piece: places where the two touch and
            // line up exactly, which steps would only come near.
            if (most.piece && most.piece->v.size() <= 16)
                for (const Pt& v : most.piece->v) Try(i, o, atX + v.x, atY + v.y, best);
            Try(i, o, was.x + step, was.y, best);
            Try(i, o, was.x - step, was.y, best);
            Try(i, o, was.x, was.y + step, best);
            Try(i, o, was.x, was.y - step, best);
            if (best.value < was.value) continue;
            step *= 0.5;
            if (step < least) break;
        }
    }

    // Moves copy i where it overlaps the rest least, if that is less than
    // where it lies.
    void Move(int i) {
        ++moves_;
        if (held_ > kHeldPointLimit) {
            std::fill(fits_.begin(), fits_.end(), nullptr);
            held_ = 0;
        }
        Copy& c = copies_[i];
        const double now = Eval(i, c.orientation, c.x, c.y, kFar);
        if (now <= 0) return;
        Spot best{c.orientation, c.x, c.y, now};
        const Poly& p = pr_.orientations[c.orientation].poly;
        const double cx = c.x + 0.5 * (p.minX + p.maxX), cy = c.y + 0.5 * (p.minY + p.maxY);
        const double w = p.maxX - p.minX, h = p.maxY - p.minY;
        for (int k = 0; k < kStripSamples; ++k) {
            const int o = Pick(c);
            double x0, x1, y0, y1;
            Range(o, x0, x1, y0, y1);
            if (x1 < x0 || y1 < y0) continue;
            Try(i, o, x0 + rng_.Unit() * (x1 - x0), y0 + rng_.Unit() * (y1 - y0), best);
        }
        for (int k = 0; k < kNearSamples; ++k) {
            const int o = rng_.Below(4) == 0 ? Pick(c) : c.orientation;
            const Poly& q = pr_.orientations[o].poly;
            const double reach = k < kNearSamples / 2 ? 0.5 : 0.05;
            const double x = cx + (2 * rng_.Unit() - 1) * reach * w - 0.5 * (q.minX + q.maxX);
            const double y = cy + (2 * rng_.Unit() - 1) * reach * h - 0.5 * (q.minY + q.maxY);
            Try(i, o, x, y, best);
        }
        // Along both axes through where it lies, in its orientation and in
        // another of its list, and through the best place found.
        Line(i, c.orientation, c.x, c.y, true, best);
        Line(i, c.orientation, c.x, c.y, false, best);
        if (c.allowed && best.value > 0) {
            const int o = Pick(c);
            if (o != c.orientation) {
                const Poly& q = pr_.orientations[o].poly;
                const double x = cx - 0.5 * (q.minX + q.maxX), y = cy - 0.5 * (q.minY + q.maxY);
                Line(i, o, x, y, true, best);
                Line(i, o, x, y, false, best);
            }
        }
        if (best.value > 0) {
            const Spot at = best;
            Line(i, at.orientation, at.x, at.y, true, best);
            Line(i, at.orientation, at.x, at.y, false, best);
        }
        Descend(i, best);
        if (best.value < now) {
            c.orientation = best.orientation;
            c.x = best.x;
            c.y = best.y;
            UpdateRow(i);
        }
    }

    // The outlines themselves, as laid: inside the strip, clear of the
    // obstacles and of each other.
    bool Exact() const {
        std::vector<Poly> laid;
        laid.reserve(copies_.size());
        for (const Copy& c : copies_) {
            double x0, x1, y0, y1;
            Range(c.orientation, x0, x1, y0, y1);
            if (c.x < x0 - tol_ || c.x > x1 + tol_ || c.y < y0 - tol_ || c.y > y1 + tol_) return false;
            const Poly& p = pr_.orientations[c.orientation].poly;
            for (const Poly& q : pr_.obstacles)
                if (Overlaps(q, p, c.x, c.y)) return false;
            laid.push_back(Translated(p, c.x, c.y));
        }
        for (int i = 0; i < n_; ++i)
            for (int j = i + 1; j < n_; ++j)
                if (Overlaps(laid[i], pr_.orientations[copies_[j].orientation].poly, copies_[j].x, copies_[j].y))
                    return false;
        return true;
    }

    // Moves copies until none overlaps (true) or the strip is given up.
    bool Separate() {
        overlap_.assign(static_cast<std::size_t>(n_) * n_, 0);
        obstacle_.assign(static_cast<std::size_t>(n_), 0);
        weight_.assign(static_cast<std::size_t>(n_) * n_, 1);
        for (int i = 0; i < n_; ++i) UpdateRow(i);
        double least = Total();
        std::vector<int> order;
        int settled = 0;
        for (int round = 0, still = 0; round < kMostRounds && still < patience_; ++round) {
            order.clear();
            for (int i = 0; i < n_; ++i)
                if (OverlapOf(i) > 0) order.push_back(i);
            if (order.empty()) return Exact();
            for (std::size_t k = order.size(); k > 1; --k)
                std::swap(order[k - 1], order[static_cast<std::size_t>(rng_.Below(static_cast<int>(k)))]);
            for (int i : order) {
                if (Spent()) return false;
                if (OverlapOf(i) > 0) Move(i);
            }
            const double total = Total();
            if (total <= 0) continue;
            if (total < least * (1 - 1e-6)) {
                least = total, still = 0;
                // Less overlap than ever in this strip: laid again
                // bottom-left in the order they now lie, the copies may
                // fit (now and then: that costs a whole trial).
                if (round >= settled + kSettleEvery) {
                    settled = round;
                    if (Settle(length_)) return true;
                }
            } else {
                ++still;
            }
            UpdateWeights();
        }
        return false;
    }

    const Problem& pr_;
    const SeparationLimits& lim_;
    const std::atomic<bool>& stop_;
    Rng rng_;
    int nOrient_ = 0, nObst_ = 0, n_ = 0;
    double tol_ = kContact;
    double floor_ = 0;  // see kOverlapFloor; 0: none
    std::vector<std::shared_ptr<const NoFit>> fits_;
    std::size_t held_ = 0;
    std::vector<Copy> best_, copies_, cleared_;
    Problem strip_;  // the problem in the strip being cleared
    double bestLength_ = 0, length_ = 0;
    std::vector<double> overlap_, obstacle_, weight_;
    std::vector<double> line_;  // places along a line, for Line
    int64_t moves_ = 0;
    int64_t moveCap_ = 0;  // the sheet fill's bound on one clearing; 0: none
    int patience_ = kFirstPatience;
    SeparationOutcome out_;
};

}  // namespace

void SharedStrip::Offer(const std::vector<Placed>& placed, double length) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!placed_.empty() && length >= length_) return;
    placed_ = placed;
    length_ = length;
}

bool SharedStrip::Take(double length, std::vector<Placed>& placed, double& itsLength) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (placed_.empty() || length_ >= length) return false;
    placed = placed_;
    itsLength = length_;
    return true;
}

bool CanSeparate(const Problem& pr, const Trial& start) {
    if (!start.complete || start.placed.size() < 2 || start.placed.size() > kMostCopies) return false;
    if (pr.orientations.size() > kMostOrientations || start.usedLength <= 0) return false;
    for (const Orientation& o : pr.orientations)
        if (o.poly.v.size() < 3) return false;
    return true;
}

SeparationOutcome SeparateStrip(const Problem& pr, const Trial& start, const SeparationLimits& lim,
                                const std::atomic<bool>& stop) {
    if (!CanSeparate(pr, start) || (lim.moves <= 0 && lim.deadline <= 0)) {
        SeparationOutcome out;
        out.best = start;
        return out;
    }
    Separator s(pr, start, lim, stop, true);
    return s.Run();
}

struct SheetSeparator::Core {
    Core(const Problem& pr, const SeparationLimits& l, const std::atomic<bool>& stop) : lim(l), s(pr, Trial{}, lim, stop, false) {}
    SeparationLimits lim;  // before the separator, which keeps a reference
    Separator s;
};

SheetSeparator::SheetSeparator(const Problem& problem, const SeparationLimits& limits, const std::atomic<bool>& stop)
    : core_(std::make_unique<Core>(problem, limits, stop)) {}

SheetSeparator::~SheetSeparator() = default;

bool SheetSeparator::Clear(std::vector<Placed>& placed, int fresh, int patience, int64_t moves) {
    return core_->s.ClearSheet(placed, fresh, patience, moves);
}

int64_t SheetSeparator::Moves() const { return core_->s.Moves(); }

bool SheetSeparator::Spent() { return core_->s.Done(); }

bool CanSeparateInSheet(const Problem& pr, std::size_t copies) {
    if (copies < 1 || copies > kMostCopies || pr.orientations.size() > kMostOrientations) return false;
    for (const Orientation& o : pr.orientations)
        if (o.poly.v.size() < 3) return false;
    return pr.width > 0 && pr.length > 0;
}

}  // namespace tsl::general
