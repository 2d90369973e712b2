// Adding left-over copies to a sheet by insertion and separation (see
// SheetFill.h).
#include "nesting/tessala/general/detail/SheetFill.h"

#include "nesting/tessala/general/detail/SeededRandom.h"

#include <algorithm>
#include <cmath>

namespace tsl::general {
namespace {

// Rounds without less overlap before a try is given up: the first tries
// are quick (most copies that fit at all clear soon), and each time every
// left-over type has failed the patience doubles, up to the most.
constexpr int kFirstPatience = 40;
constexpr int kMostPatience = 2000;
// Moves of one try per round of its patience (a round moves every copy in
// overlap, usually a handful).
constexpr int64_t kMovesPerRound = 8;

class Filler {
public:
    Filler(const Problem& pr, const Trial& start, const FillLimits& lim, const std::atomic<bool>& stop)
        : pr_(pr), lim_(lim), rng_{Mix(lim.seed ^ 0xf1115ee7ull)}, sep_(pr, Separation(lim), stop) {
        placed_ = start.placed;
        out_.best = start;
        const double sheet = pr.width * pr.length;
        double blocked = 0;
        // Obstacles count where they lie inside the sheet whole (clamp
        // strips may reach beyond it): the free area is then never taken
        // too small, and no copy that could fit is passed over.
        for (const Poly& q : pr.obstacles)
            if (q.minX >= 0 && q.minY >= 0 && q.maxX <= pr.width && q.maxY <= pr.length) blocked += q.area;
        open_ = sheet - blocked;
        tie_ = 1e-9 * std::max(1.0, sheet);
        for (std::size_t t = 0; t < pr.types.size(); ++t) {
            const TypeInfo& ti = pr.types[t];
            for (int o : ti.orientations) {
                const Poly& p = pr.orientations[o].poly;
                if (p.maxX - p.minX <= pr.width && p.maxY - p.minY <= pr.length) {
                    order_.push_back(static_cast<int>(t));
                    break;
                }
            }
        }
        // Largest first within a priority, as the trials lay them.
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const TypeInfo& x = pr.types[a];
            const TypeInfo& y = pr.types[b];
            if (x.priority != y.priority) return x.priority < y.priority;
            return x.area > y.area + tie_;
        });
        Recount();
    }

    FillOutcome Run() {
        int patience = std::clamp(lim_.patience, kFirstPatience, kMostPatience);
        std::vector<char> failed(pr_.types.size(), 0);
        int64_t cycleStart = sep_.Moves();
        while (!sep_.Spent()) {
            if (lim_.shared) {
                std::vector<Placed> other;
                double itsArea = 0;
                if (lim_.shared->Take(area_ + tie_, other, itsArea)) {
                    placed_ = std::move(other);
                    Recount();
                    out_.improved = true;
                    std::fill(failed.begin(), failed.end(), 0);
                }
            }
            int type = -1;
            for (int t : order_)
                if (left_[t] > 0 && !failed[t] && Fits(t, 0)) {
                    type = t;
                    break;
                }
            // The separator's tables bound the copies it moves.
            if (type >= 0 && !CanSeparateInSheet(pr_, placed_.size() + 1)) break;
            if (type >= 0) {
                std::vector<Placed> trial = placed_;
                trial.push_back(Fresh(type, nullptr));
                if (sep_.Clear(trial, 1, patience, patience * kMovesPerRound)) Accept(trial, failed, 1);
                else failed[type] = 1;
                continue;
            }
            if (std::none_of(order_.begin(), order_.end(), [&](int t) { return left_[t] > 0 && Fits(t, 0); }) &&
                !Exchange(patience, failed, true))
                break;  // nothing left that could fit, even for a smaller copy
            if (Exchange(patience, failed, false)) continue;
            // Every left-over type failed at this budget: the next round of
            // tries gets more. A whole round without a move (every try
            // ended before it began) would only repeat itself.
            if (sep_.Moves() == cycleStart) break;
            cycleStart = sep_.Moves();
            patience = std::min(kMostPatience, patience * 2);
            std::fill(failed.begin(), failed.end(), 0);
        }
        if (out_.improved) {
            Trial t;
            t.placed = placed_;
            t.complete = true;
            MeasureTrial(pr_, t);
            out_.best = t;
        }
        out_.moves = sep_.Moves();
        out_.patience = patience;
        return out_;
    }

private:
    static SeparationLimits Separation(const FillLimits& lim) {
        SeparationLimits s;
        s.deadline = lim.deadline;
        s.moves = lim.moves;
        s.seed = Mix(lim.seed + 0x51ee7ull);
        return s;
    }

    // Copies left per type and the placed area, from the layout.
    void Recount() {
        left_.assign(pr_.types.size(), 0);
        for (std::size_t t = 0; t < pr_.types.size(); ++t) left_[t] = pr_.types[t].count;
        area_ = 0;
        for (const Placed& q : placed_) {
            const Orientation& o = pr_.orientations[q.orientation];
            left_[o.type] -= o.copies;
            area_ += pr_.types[o.type].area * o.copies;
        }
    }

    // A copy of the type could fit by area with `freed` more room.
    bool Fits(int t, double freed) const { return pr_.types[t].area <= open_ - area_ + freed + tie_; }

    // A new copy of the type in one of its orientations that fit the sheet,
    // centred on `at` when given, else anywhere (the separator moves it to
    // where it overlaps least first).
    Placed Fresh(int t, const Placed* at) {
        std::vector<int> fit;
        for (int o : pr_.types[t].orientations) {
            const Poly& p = pr_.orientations[o].poly;
            if (p.maxX - p.minX <= pr_.width && p.maxY - p.minY <= pr_.length) fit.push_back(o);
        }
        const int o = fit[static_cast<std::size_t>(rng_.Below(static_cast<int>(fit.size())))];
        const Poly& p = pr_.orientations[o].poly;
        const double x0 = -p.minX, x1 = pr_.width - p.maxX, y0 = -p.minY, y1 = pr_.length - p.maxY;
        double x = x0 + rng_.Unit() * (x1 - x0), y = y0 + rng_.Unit() * (y1 - y0);
        if (at) {
            const Poly& q = pr_.orientations[at->orientation].poly;
            x = at->x + 0.5 * (q.minX + q.maxX - p.minX - p.maxX);
            y = at->y + 0.5 * (q.minY + q.maxY - p.minY - p.maxY);
            x = std::max(x0, std::min(x, x1));
            y = std::max(y0, std::min(y, y1));
        }
        return {o, x, y};
    }

    // One exchange of a laid single copy for a larger left-over one of no
    // lower priority that the room it frees lets fit by area, the
    // left-over type the first in the order tried, the laid copy drawn at
    // random. With `probe`, only whether
    // there is such a pair.
    bool Exchange(int patience, std::vector<char>& failed, bool probe) {
        std::vector<int> smaller;
        for (int t : order_) {
            if (left_[t] <= 0) continue;
            smaller.clear();
            for (std::size_t j = 0; j < placed_.size(); ++j) {
                const Orientation& o = pr_.orientations[placed_[j].orientation];
                const double a = pr_.types[o.type].area;
                // Never a copy more urgent than the one that takes its place.
                if (o.copies == 1 && o.type != t && a < pr_.types[t].area - tie_ && Fits(t, a) &&
                    pr_.types[o.type].priority >= pr_.types[t].priority)
                    smaller.push_back(static_cast<int>(j));
            }
            if (smaller.empty()) continue;
            if (probe) return true;
            const std::size_t j = static_cast<std::size_t>(smaller[static_cast<std::size_t>(rng_.Below(static_cast<int>(smaller.size())))]);
            std::vector<Placed> trial = placed_;
            const Placed out = trial[j];
            trial.erase(trial.begin() + static_cast<std::ptrdiff_t>(j));
            trial.push_back(Fresh(t, &out));
            if (sep_.Clear(trial, 1, patience, patience * kMovesPerRound)) {
                Accept(trial, failed, 0);
                return true;
            }
            return false;
        }
        return false;
    }

    void Accept(std::vector<Placed>& trial, std::vector<char>& failed, int added) {
        placed_ = std::move(trial);
        Recount();
        out_.improved = true;
        out_.added += added;
        std::fill(failed.begin(), failed.end(), 0);
        if (lim_.shared) lim_.shared->Offer(placed_, area_);
    }

    const Problem& pr_;
    const FillLimits& lim_;
    Rng rng_;
    SheetSeparator sep_;
    std::vector<Placed> placed_;
    std::vector<int> left_;
    std::vector<int> order_;  // the types with an orientation that fits, in the order tried
    double area_ = 0, open_ = 0, tie_ = 0;
    FillOutcome out_;
};

}  // namespace

void SharedFill::Offer(const std::vector<Placed>& placed, double area) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!placed_.empty() && area <= area_) return;
    placed_ = placed;
    area_ = area;
}

bool SharedFill::Take(double area, std::vector<Placed>& placed, double& itsArea) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (placed_.empty() || area_ <= area) return false;
    placed = placed_;
    itsArea = area_;
    return true;
}

bool CanFill(const Problem& pr, const Trial& start) {
    if (!start.complete) return false;
    int left = 0;
    for (const TypeInfo& ti : pr.types) left += ti.count;
    for (const Placed& q : start.placed) left -= pr.orientations[q.orientation].copies;
    return left > 0 && CanSeparateInSheet(pr, start.placed.size() + 1);
}

FillOutcome FillSheet(const Problem& pr, const Trial& start, const FillLimits& lim, const std::atomic<bool>& stop) {
    if (!CanFill(pr, start) || (lim.moves <= 0 && lim.deadline <= 0)) {
        FillOutcome out;
        out.best = start;
        return out;
    }
    Filler f(pr, start, lim, stop);
    return f.Run();
}

}  // namespace tsl::general
