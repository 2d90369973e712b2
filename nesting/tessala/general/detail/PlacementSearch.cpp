// The search over orderings, angles and pairs around the bottom-left
// trials (see BottomLeft.h): seeded batches of variations, deterministic for
// a seed under a trial limit.
//
// The words this file uses:
// - trial: one bottom-left layout of a genome (an order of the copies with
//   an orientation and a pair choice per copy); the best trial so far is
//   the search's result.
// - batch: kBatch genomes judged together, variations of the current
//   genome; their results decide which genome the next batch varies.
// - slice: a share of the time limit (or, in a steady search, a count of
//   moves) given to one round of sheet fill, separation or refill, run by a
//   few seeded runs side by side.
// - fill: the sheet fill, which adds the copies the trials left over.
// - separation: moving laid-out copies apart in a strip shorter than the
//   best layout until they clear each other.
// - refill: a strip shorter than the best by a cut, laid bottom-left anew
//   and filled, for when the separation is stuck.
// - steady search: a search under a time limit alone, not a helper lane,
//   whose schedule counts its work (batches, slices of so many moves) and
//   the clock only ends: one seed takes one road however fast it runs.
// - lane: one of the searches SearchLanes runs side by side from different
//   seeds; lane 0, the lead, is the search one thread would make, the
//   helper lanes beside it go on from the shortest strip any lane cleared.
// - core gate: what keeps the lanes to the cores lane 0 was given (see
//   CoreGate.h): the lead takes them whenever it has work, the helpers only
//   what it leaves idle.
#include "nesting/tessala/general/detail/BottomLeft.h"

#include "nesting/tessala/general/detail/CoreGate.h"
#include "nesting/tessala/general/detail/SeededRandom.h"
#include "nesting/tessala/general/detail/SheetFill.h"
#include "nesting/tessala/general/detail/StripSeparation.h"
#include "platform/core/Process.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <thread>

namespace tsl::general {
namespace {

constexpr double kTie = 1e-6;
// How much shorter than the best layout the strip is made once every copy
// is laid.
constexpr double kShortenStep = 0.005;
// The shares of the time limit below make the clock's schedule, which the
// helper lanes run (see SearchLanes).
// Under a time limit, the share of it left to the sheet fill or the
// separation once the trials have used theirs. Before the separation the
// trials' share is divided by the root of the thread count: a batch runs
// one trial per thread, so with more threads the bottom-left search gets
// as far sooner, and the separation, which shortens the strip in rare
// steps, makes more of the time.
constexpr double kSeparationShare = 0.7;
// The share of the time limit the separation runs at a time.
constexpr double kSeparationSlice = 0.1;
// How much shorter than the best layout the strip of a refill is, taken
// in turn: the first a cut the separation could not clear, the second one
// larger, the third a smaller one (any shorter strip is a new start).
constexpr double kRefillCuts[] = {0.02, 0.03, 0.01};
// The share of the time limit a refill runs: half a slice of separation,
// which a refill that lays every copy seldom needs and one that cannot
// would spend to no end.
constexpr double kRefillSlice = 0.05;
// Under a trial limit, the moves of one copy the separation may make per
// copy and trial of the limit (its budget then depends on the limit and the
// job alone, not on the clock).
constexpr int64_t kMovesPerCopyTrial = 5;
// The same for the sheet fill, whose tries each start from a cleared
// layout and so spend more moves to clear one more copy.
constexpr int64_t kFillMovesPerCopyTrial = 10;
// A steady search (a time limit alone, and not a helper lane): the schedule
// counts its work and the clock only ends it, so a seed takes one road
// however fast its threads run, and more threads only go further along it
// (see Search). Its separations, fills and refills run this many seeded
// runs a slice side by side, which one thread runs in turn.
constexpr int kSteadyRuns = 2;
// The moves of one separation run per second of the time limit (a fill's
// run twice as many, a refill's half): a slice of a few tenths of a second
// to a few seconds in ten, by the job.
constexpr int64_t kSteadyMovesPerSecond = 1000;
// The trial batches in a row that do not better the best layout before the
// trials hand over to the fill or the separation (half that between fills).
constexpr int kSteadyPatience = 20;
// How many levels of the processor the lanes beside lane 0 give up (see
// SearchLanes): all there are, so that they run on what lane 0 leaves idle.
constexpr int kHelperLanePriority = 19;

}  // namespace

namespace {

// The search's own order: the winning rule, then the lower layout.
bool Guides(const Trial& a, const Trial& b) {
    if (Better(a, b)) return true;
    if (Better(b, a)) return false;
    return a.gravity < b.gravity - 1e-9 * std::max(1.0, std::fabs(b.gravity));
}

// The copies by priority, then by a size key (largest first).
Genome SortedGenome(const Problem& pr, int key) {
    Genome g;
    std::vector<int> types(pr.types.size());
    for (std::size_t i = 0; i < types.size(); ++i) types[i] = static_cast<int>(i);
    auto size = [&](int t) {
        const TypeInfo& ti = pr.types[t];
        if (key == 0 || ti.orientations.empty()) return ti.area;
        const Poly& p = pr.orientations[ti.orientations[0]].poly;
        const double w = p.maxX - p.minX, h = p.maxY - p.minY;
        if (key == 1) return std::max(w, h);
        if (key == 2) return w * h;
        return std::min(w, h);
    };
    std::stable_sort(types.begin(), types.end(), [&](int a, int b) {
        const TypeInfo& x = pr.types[a];
        const TypeInfo& y = pr.types[b];
        if (x.priority != y.priority) return x.priority < y.priority;
        return size(a) > size(b) + 1e-9;
    });
    for (int t : types)
        for (int k = 0; k < pr.types[t].count; ++k) {
            g.order.push_back(t);
            g.orientation.push_back(-1);
            g.pair.push_back(0);
        }
    return g;
}

}  // namespace

Genome BaseGenome(const Problem& pr) { return SortedGenome(pr, 0); }

namespace {

Genome Mutate(const Problem& pr, const Genome& from, Rng& rng) {
    Genome g = from;
    g.pair.resize(g.order.size(), 0);
    const int n = static_cast<int>(g.order.size());
    if (n == 0) return g;
    const int changes = 1 + rng.Below(3);
    for (int c = 0; c < changes; ++c) {
        const int kind = rng.Below(10);
        const int i = rng.Below(n);
        if (kind < 5 && n > 1) {
            // Exchange with a near or any copy of the same priority.
            const int j = kind < 4 ? std::min(n - 1, i + 1 + rng.Below(4)) : rng.Below(n);
            if (j == i) continue;
            if (pr.types[g.order[i]].priority != pr.types[g.order[j]].priority) continue;
            std::swap(g.order[i], g.order[j]);
            std::swap(g.orientation[i], g.orientation[j]);
            std::swap(g.pair[i], g.pair[j]);
        } else if (kind < 7 && n > 1) {
            // Move one copy to another place of its priority.
            const int j = rng.Below(n);
            if (j == i || pr.types[g.order[i]].priority != pr.types[g.order[j]].priority) continue;
            const int type = g.order[i], orient = g.orientation[i];
            const char pair = g.pair[i];
            g.order.erase(g.order.begin() + i);
            g.orientation.erase(g.orientation.begin() + i);
            g.pair.erase(g.pair.begin() + i);
            g.order.insert(g.order.begin() + j, type);
            g.orientation.insert(g.orientation.begin() + j, orient);
            g.pair.insert(g.pair.begin() + j, pair);
        } else if (kind < 9) {
            const TypeInfo& ti = pr.types[g.order[i]];
            if (!ti.pairs.empty() && rng.Below(4) == 0) {
                g.pair[i] = !g.pair[i];
                continue;
            }
            const int count = static_cast<int>(ti.orientations.size());
            if (count > 1) g.orientation[i] = rng.Below(count);
        } else if (rng.Below(3) == 0) {
            g.rule = 1 - g.rule;
        } else {
            g.orientation[i] = -1;
        }
    }
    return g;
}

// Runs body(0) .. body(n - 1) on n threads while the calling thread polls
// for a stop. The last worker to finish wakes the polling thread: a batch
// of quick work does not wait out the polling interval.
template <class Body>
void RunOnWorkers(int n, Body body, std::atomic<bool>& stop, const std::function<bool()>& poll) {
    std::mutex doneLock;
    std::condition_variable done;
    int running = n;
    std::vector<std::thread> pool;
    for (int k = 0; k < n; ++k)
        pool.emplace_back([&, k]() {
            body(k);
            std::lock_guard<std::mutex> hold(doneLock);
            if (--running == 0) done.notify_all();
        });
    std::unique_lock<std::mutex> hold(doneLock);
    while (running > 0) {
        hold.unlock();
        if (!stop.load() && poll && poll()) stop = true;
        hold.lock();
        done.wait_for(hold, std::chrono::milliseconds(20), [&]() { return running == 0; });
    }
    hold.unlock();
    for (std::thread& t : pool) t.join();
}

// Worker threads kept for a whole search: every step of it runs on the
// same threads, which the system leaves on their cores with their caches
// warm; a thread started anew for each batch lands on whichever core is
// idlest at that moment and starts there with cold caches.
class WorkerPool {
public:
    explicit WorkerPool(int n) {
        try {
            for (int k = 0; k < n; ++k) threads_.emplace_back([this, k]() { Loop(k); });
        } catch (...) {
            // No thread to be had: the ones started end before the failure
            // goes on.
            Quit();
            throw;
        }
    }
    ~WorkerPool() { Quit(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Size() const { return static_cast<int>(threads_.size()); }

    // Runs body(0) .. body(runs - 1), runs at most Size(), on the pool's
    // threads while the calling thread polls for a stop; `body` must not
    // throw. The last one to finish wakes the polling thread.
    void Run(int runs, const std::function<void(int)>& body, std::atomic<bool>& stop,
             const std::function<bool()>& poll) {
        std::unique_lock<std::mutex> hold(lock_);
        body_ = &body;
        runs_ = runs;
        running_ = runs;
        ++round_;
        wake_.notify_all();
        while (running_ > 0) {
            hold.unlock();
            if (!stop.load() && poll && poll()) stop = true;
            hold.lock();
            done_.wait_for(hold, std::chrono::milliseconds(20), [&]() { return running_ == 0; });
        }
        body_ = nullptr;
    }

private:
    void Quit() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    void Loop(int k) {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> hold(lock_);
        while (true) {
            wake_.wait(hold, [&]() { return quit_ || round_ != seen; });
            if (quit_) return;
            seen = round_;
            if (k >= runs_) continue;
            const std::function<void(int)>* body = body_;
            hold.unlock();
            (*body)(k);
            hold.lock();
            if (--running_ == 0) done_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* body_ = nullptr;
    int runs_ = 0, running_ = 0;
    uint64_t round_ = 0;
    bool quit_ = false;
};

// Lanes side by side (see SearchLanes) share the shortest strip their
// separations have cleared; the lead lane only offers to it. They share
// the cores by the gate: the lead lane takes them, the others what it
// leaves.
struct LaneShare {
    SharedStrip* strip = nullptr;
    bool lead = false;
    CoreGate* gate = nullptr;
};

// A lane's piece of work on the gate's cores, for its duration.
class GateTurn {
public:
    GateTurn(CoreGate* gate, bool lead) : gate_(gate), lead_(lead), outer_(tHelperGate) {
        if (!gate_) return;
        if (lead_) {
            gate_->LeadBegin();
        } else {
            gate_->HelperBegin();
            tHelperGate = gate_;
        }
    }
    ~GateTurn() {
        if (!gate_) return;
        if (lead_) {
            gate_->LeadEnd();
        } else {
            tHelperGate = outer_;
            gate_->HelperEnd();
        }
    }
    GateTurn(const GateTurn&) = delete;
    GateTurn& operator=(const GateTurn&) = delete;

private:
    CoreGate* gate_;
    bool lead_;
    CoreGate* outer_;
};

// The genomes of a batch.
constexpr int kBatch = 8;

// One search on the calling thread's schedule: its trial batches, fills and
// separations spread over `lim.threads` worker threads where the schedule
// allows it (see Search for the thread count's effect). Run goes through
// its phases in turn: the base trial, the trials, the sheet fill and the
// separation (with its refills); each phase hands the best layout so far
// to the next.
class LaneSearch {
public:
    // `sizeSeconds`: the time limit as the caller gave it, which sizes the
    // steady search's slices; `lim.seconds` is what is left of it here.
    LaneSearch(const Problem& pr, const SearchLimits& lim, const std::function<bool()>& poll, const LaneShare& lane,
               double sizeSeconds)
        : pr_(pr),
          lim_(lim),
          poll_(poll),
          lane_(lane),
          start_(Now()),
          deadline_(lim.seconds > 0 ? start_ + lim.seconds : 0),
          threads_(std::max(1, lim.threads)),
          steady_(deadline_ > 0 && lim.trials <= 0 && (!lane.strip || lane.lead)),
          // The moves of a steady separation run (a limit past 30 years
          // counts as 30 years), from the limit the caller gave: the time
          // the pieces and the lanes' start took, which a busy machine
          // lengthens, must not change the road.
          steadyMoves_(std::max<int64_t>(1, static_cast<int64_t>(kSteadyMovesPerSecond * std::min(sizeSeconds, 1e9)))),
          steadyCut_(lim.steps > 0 ? 0 : deadline_),
          pool_(threads_) {}
    LaneSearch(const LaneSearch&) = delete;
    LaneSearch& operator=(const LaneSearch&) = delete;

    SearchOutcome Run();

private:
    // The phases.
    void LayBaseTrial();
    bool RunTrialPhase();
    void FillSteadily();
    void FillInSlices();
    void SeparateSteadily();
    void SeparateInSlices();

    // The work they share.
    bool SteadyOver() const { return lim_.steps > 0 ? steps_ >= lim_.steps : Now() >= deadline_; }
    void FanOut(int runs, const std::function<void(int)>& body);
    std::vector<Trial> RunBatch(const Problem& on, const std::vector<Genome>& batch, double until);
    bool LaysAll(const Trial& t) const;
    bool Fills(const Trial& t) const { return pr_.separate && CanFill(pr_, t); }
    bool HandsOver(const Trial& t) const { return Fills(t) || (pr_.separate && LaysAll(t) && CanSeparate(pr_, t)); }
    void Shorten();
    Genome GenomeOf(uint64_t gen, int k) const;
    std::vector<Genome> BatchOf(int size) const;
    bool Decide(const std::vector<Genome>& batch, const std::vector<Trial>& r);
    bool TrialsOver(double untilLaid, double untilFill) const;
    bool RunTrials(double untilLaid, double untilFill);
    bool RunTrialsAsTheyFinish(double untilLaid, double untilFill);
    bool RunSteadyTrials(int patience);
    bool RunSeparation(double until);
    std::vector<FillOutcome> FillEach(const Problem& on, const std::vector<Trial>& from, const FillLimits& fl,
                                      uint64_t base);
    bool RunFill(double until);
    bool RunRefill(double until, double cut);

    const Problem& pr_;
    const SearchLimits& lim_;
    const std::function<bool()>& poll_;
    const LaneShare& lane_;
    std::atomic<bool> stop_{false};
    const double start_;
    const double deadline_;
    const int threads_;
    const bool steady_;
    const int64_t steadyMoves_;
    // A steady search's steps so far (its trial batches and slices); it ends
    // at its deadline, which cuts the step under way, or after `lim.steps`
    // whole steps.
    int64_t steps_ = 0;
    const double steadyCut_;
    std::exception_ptr failure_;
    std::mutex failureLock_;
    WorkerPool pool_;

    SearchOutcome out_;
    Genome current_;
    Trial currentTrial_;
    // Once a trial lays every copy, the rest of its length is slack that the
    // winning rule sees only in whole steps of the layout. The search goes
    // on in a strip shortened below the best length: there a change that
    // leaves a copy out loses placed area, a measure every change moves,
    // and a layout that lays them all again is the new best, shorter still.
    int copies_ = 0;
    Problem shorter_;
    const Problem* target_ = nullptr;
    bool fresh_ = false;  // the current genome is not yet judged on the target
    // Under a time limit the trials hand over to the sheet fill once it can
    // take over and they have used their share of the time, and to the
    // separation once they have laid every copy and used their (smaller
    // with more threads) share.
    double fillTrialsEnd_ = 0, laidTrialsEnd_ = 0;
    // The first batch starts from other size orders as well, and from every
    // copy that can go in a pair laid so.
    std::vector<Genome> firstSeeds_;
    uint64_t generation_ = 0;
    int stale_ = 0;  // batches in a row that did not better the best
    // The slices of fill, separation and refill so far: a slice's seeds.
    uint64_t round_ = 0;
    // A steady separation slice whose runs all ended before their moves were
    // spent: no shorter strip can hold the copies.
    bool separationEnded_ = false;
    int fillPatience_ = 0;
};

SearchOutcome LaneSearch::Run() {
    LayBaseTrial();
    if (stop_) {
        out_.stopped = true;
        return std::move(out_);
    }
    if (lim_.seconds <= 0 && lim_.trials <= 0) return std::move(out_);
    if (!RunTrialPhase()) {
        out_.stopped = true;
        return std::move(out_);
    }
    // Copies left over once the trials' share of the time is used are
    // added by the sheet fill, where the separation may run.
    if (Fills(out_.best)) {
        if (deadline_ <= 0) {
            RunFill(0);
        } else if (steady_) {
            FillSteadily();
        } else {
            FillInSlices();
        }
        if (stop_) {
            out_.stopped = true;
            return std::move(out_);
        }
        if (LaysAll(out_.best)) Shorten();
    }
    if (!pr_.separate || !LaysAll(out_.best) || !CanSeparate(pr_, out_.best)) return std::move(out_);
    if (deadline_ <= 0) {
        RunSeparation(0);
    } else if (steady_) {
        SeparateSteadily();
    } else {
        SeparateInSlices();
    }
    if (stop_) out_.stopped = true;
    return std::move(out_);
}

// The base genome's trial, the first best layout; the search goes on in
// the strip shortened below it when it lays every copy.
void LaneSearch::LayBaseTrial() {
    current_ = BaseGenome(pr_);
    {
        // The base trial completes unless the user stops the run or the
        // run's time and its grace are spent; then it keeps what it laid.
        std::vector<Trial> r = RunBatch(pr_, {current_}, lim_.baseBy);
        out_.best = r[0];
        if (!out_.best.complete) MeasureTrial(pr_, out_.best);
        out_.trials = 1;
    }
    currentTrial_ = out_.best;
    for (const TypeInfo& ti : pr_.types) copies_ += ti.count;
    shorter_ = pr_;
    target_ = &pr_;
    fresh_ = false;
    Shorten();
}

// The bottom-left trials until they hand over; false when stopped.
bool LaneSearch::RunTrialPhase() {
    fillTrialsEnd_ = pr_.separate && deadline_ > 0 ? start_ + lim_.seconds * (1 - kSeparationShare) : deadline_;
    laidTrialsEnd_ =
        pr_.separate && deadline_ > 0 ? start_ + lim_.seconds * (1 - kSeparationShare) / std::sqrt(threads_) : deadline_;
    for (int key = 0; key <= 3; ++key) {
        Genome seed = SortedGenome(pr_, key);
        if (key == 0) seed.rule = 1;
        firstSeeds_.push_back(seed);
    }
    if (std::any_of(pr_.types.begin(), pr_.types.end(), [](const TypeInfo& t) { return !t.pairs.empty(); })) {
        Genome seed = SortedGenome(pr_, 0);
        std::fill(seed.pair.begin(), seed.pair.end(), 1);
        firstSeeds_.push_back(seed);
    }
    return steady_ ? RunSteadyTrials(kSteadyPatience) : RunTrials(laidTrialsEnd_, fillTrialsEnd_);
}

// A steady search's fill: slices of fill while they lay more; after one
// that does not, trial batches until half the patience has passed.
void LaneSearch::FillSteadily() {
    bool filling = true;
    while (!stop_ && !SteadyOver() && Fills(out_.best)) {
        if (filling) {
            ++steps_;
            if (!RunFill(steadyCut_)) filling = false;
        } else {
            if (!RunSteadyTrials(std::max(1, kSteadyPatience / 2))) break;
            filling = true;
        }
    }
}

// Slices of fill while they lay more; after one that does not, a shorter
// slice of trials (whose better layout, if any, the next slice goes on
// from): where the fill cannot add a copy, other bottom-left orders still
// may.
void LaneSearch::FillInSlices() {
    const double slice = kSeparationSlice * lim_.seconds;
    bool filling = true;
    while (!stop_ && Now() < deadline_ && Fills(out_.best)) {
        const double until = std::min(deadline_, Now() + (filling ? slice : 0.5 * slice));
        if (filling) {
            if (!RunFill(until)) filling = false;
        } else {
            if (!RunTrials(until, until)) break;
            filling = true;
        }
    }
}

// A steady search's separation: slices of separation; after one that
// shortens nothing, a refill, unless it ended early (no shorter strip can
// hold the copies), when the trials have the rest.
void LaneSearch::SeparateSteadily() {
    bool refill = false;
    std::size_t refills = 0;
    while (!stop_ && !SteadyOver()) {
        ++steps_;
        if (refill) {
            if (RunRefill(steadyCut_, kRefillCuts[refills++ % std::size(kRefillCuts)])) Shorten();
            refill = false;
        } else if (RunSeparation(steadyCut_)) {
            Shorten();
        } else if (separationEnded_) {
            RunSteadyTrials(0);
            break;
        } else {
            refill = true;
        }
    }
}

// Slices of separation to the deadline, each from the shortest strip so far
// with fresh seeds. Trials between them would only repeat the bottom-left
// lengths the separation has long left behind: a slice that shortens
// nothing is followed by a slice of refill and then by separation again,
// unless it ended early (no shorter strip can hold the copies), when the
// trials have the rest.
void LaneSearch::SeparateInSlices() {
    const double slice = kSeparationSlice * lim_.seconds;
    bool refill = false;
    std::size_t refills = 0;
    while (!stop_ && Now() < deadline_) {
        const double until = std::min(deadline_, Now() + slice);
        if (refill) {
            const double refillUntil = std::min(deadline_, Now() + kRefillSlice * lim_.seconds);
            if (RunRefill(refillUntil, kRefillCuts[refills++ % std::size(kRefillCuts)])) Shorten();
            refill = false;
        } else if (RunSeparation(until)) {
            Shorten();
        } else if (Now() < until - 0.05 * slice) {
            RunTrials(deadline_, deadline_);
            break;
        } else {
            refill = true;
        }
    }
}

// Runs body(0) .. body(runs - 1) on worker threads while this thread polls;
// the first failure stops every run and is thrown here.
void LaneSearch::FanOut(int runs, const std::function<void(int)>& body) {
    const std::function<void(int)> guarded = [&](int k) {
        const GateTurn turn(lane_.gate, lane_.lead);
        try {
            body(k);
        } catch (...) {
            std::lock_guard<std::mutex> lock(failureLock_);
            if (!failure_) failure_ = std::current_exception();
            stop_ = true;
        }
    };
    // More runs than threads take turns on them: a search of one thread
    // keeps to one thread.
    const int size = pool_.Size();
    if (runs <= size) {
        pool_.Run(runs, guarded, stop_, poll_);
    } else {
        const std::function<void(int)> inTurn = [&](int w) {
            for (int k = w; k < runs && !stop_; k += size) guarded(k);
        };
        pool_.Run(size, inTurn, stop_, poll_);
    }
    if (failure_) std::rethrow_exception(failure_);
}

// Runs the genomes on the worker threads.
std::vector<Trial> LaneSearch::RunBatch(const Problem& on, const std::vector<Genome>& batch, double until) {
    std::vector<Trial> results(batch.size());
    std::atomic<std::size_t> next{0};
    FanOut(std::min<int>(threads_, static_cast<int>(batch.size())), [&](int) {
        for (std::size_t k; (k = next.fetch_add(1)) < batch.size();) results[k] = RunTrial(on, batch[k], stop_, until);
    });
    return results;
}

bool LaneSearch::LaysAll(const Trial& t) const {
    int n = 0;
    for (const Placed& q : t.placed) n += pr_.orientations[q.orientation].copies;
    return t.complete && n >= copies_;
}

void LaneSearch::Shorten() {
    if (!LaysAll(out_.best) || out_.best.usedLength <= 0) return;
    shorter_.length = out_.best.usedLength * (1 - kShortenStep);
    target_ = &shorter_;
    fresh_ = true;
}

// The k-th genome of the batch `gen`: the first batch starts from the first
// seeds; the rest are variations of the current genome.
Genome LaneSearch::GenomeOf(uint64_t gen, int k) const {
    if (gen == 0 && k < static_cast<int>(firstSeeds_.size())) return firstSeeds_[static_cast<std::size_t>(k)];
    Rng rng{Mix(lim_.seed * 0x100000001b3ull ^ Mix(gen * 131 + static_cast<uint64_t>(k)))};
    return Mutate(pr_, current_, rng);
}

// The next batch of `size` genomes, judged together.
std::vector<Genome> LaneSearch::BatchOf(int size) const {
    std::vector<Genome> batch;
    for (int k = 0; k < size; ++k) batch.push_back(GenomeOf(generation_, k));
    return batch;
}

// A batch's results decide the next genome: its best goes on unless it is
// worse; moves across a level stretch of equal layouts keep the search from
// stalling there. A somewhat longer layout of the same placed area goes on
// now and then as well (annealing), less often as the budget is used up,
// so the search leaves the layouts it cannot improve by small changes.
// True when the strip was shortened.
bool LaneSearch::Decide(const std::vector<Genome>& batch, const std::vector<Trial>& r) {
    const int size = static_cast<int>(r.size());
    int winner = -1, improved = -1;
    for (int k = 0; k < size; ++k) {
        if (!r[k].complete) continue;
        if (winner < 0 || Guides(r[k], r[winner])) winner = k;
        if (Better(r[k], out_.best)) out_.best = r[k], improved = k;
    }
    for (int k = 0; k < size; ++k)
        if (r[k].complete) ++out_.trials;
    bool accept = winner >= 0 && (fresh_ || !Guides(currentTrial_, r[winner]));
    if (winner >= 0 && !accept) {
        const Trial& w = r[winner];
        const double areaTie = 1e-9 * std::max(1.0, currentTrial_.placedArea);
        if (std::fabs(w.placedArea - currentTrial_.placedArea) <= areaTie && currentTrial_.usedLength > 0) {
            double used = 0;
            if (steady_) used = static_cast<double>(stale_) / kSteadyPatience;
            else if (lim_.trials > 0) used = static_cast<double>(out_.trials) / lim_.trials;
            else if (lim_.seconds > 0) used = (Now() - start_) / lim_.seconds;
            const double heat = 0.004 * std::pow(0.05, std::clamp(used, 0.0, 1.0));
            const double worse = (w.usedLength - currentTrial_.usedLength) / currentTrial_.usedLength;
            Rng rng{Mix(lim_.seed ^ Mix(generation_ * 7919 + 17))};
            const double u = static_cast<double>(rng.Next() >> 11) / 9007199254740992.0;
            accept = u < std::exp(-worse / heat);
        }
    }
    if (accept) {
        currentTrial_ = r[winner];
        current_ = batch[winner];
        fresh_ = false;
    }
    stale_ = improved >= 0 ? 0 : stale_ + 1;
    bool shortened = false;
    if (improved >= 0 && LaysAll(out_.best)) {
        // Go on from the layout that laid everything, in a shorter strip.
        current_ = batch[improved];
        Shorten();
        shortened = true;
    }
    ++generation_;
    return shortened;
}

bool LaneSearch::TrialsOver(double untilLaid, double untilFill) const {
    if (lim_.trials > 0 && out_.trials >= lim_.trials) return true;
    const double now = Now();
    if (deadline_ > 0 && now >= deadline_) return true;
    if (untilLaid < deadline_ && now >= untilLaid && LaysAll(out_.best)) return true;
    return untilFill < deadline_ && now >= untilFill && Fills(out_.best);
}

// Batches of trials until `untilLaid` once every copy is laid, until
// `untilFill` once the sheet fill can take over (the deadline in any case)
// or the trial limit; false when stopped. Under a trial limit each batch
// waits for its last trial, so the layout depends on the seed alone; under
// a time limit alone a thread that is done takes the next genome at once,
// and a batch is the next results to come in.
bool LaneSearch::RunTrials(double untilLaid, double untilFill) {
    if (lim_.trials <= 0 && deadline_ > 0 && threads_ > 1 && !steady_) return RunTrialsAsTheyFinish(untilLaid, untilFill);
    while (true) {
        if (TrialsOver(untilLaid, untilFill)) break;
        int size = kBatch;
        if (lim_.trials > 0) size = std::min(size, lim_.trials - out_.trials);
        const std::vector<Genome> batch = BatchOf(size);
        std::vector<Trial> r = RunBatch(*target_, batch, deadline_);
        if (stop_) return false;
        Decide(batch, r);
        if (lim_.trials > 0 && std::none_of(r.begin(), r.end(), [](const Trial& t) { return t.complete; })) break;
    }
    return true;
}

// RunTrials under a time limit on several threads: each thread takes the
// next genome as soon as its trial is done.
bool LaneSearch::RunTrialsAsTheyFinish(double untilLaid, double untilFill) {
    std::mutex lock;
    uint64_t issued = 0, epoch = 0;
    // The strip the trials are laid in: shortening it must not change the
    // one a running trial uses.
    auto on = std::make_shared<const Problem>(*target_);
    std::vector<Genome> batch;
    std::vector<Trial> results;
    bool over = false;
    FanOut(threads_, [&](int) {
        while (true) {
            Genome g;
            std::shared_ptr<const Problem> strip;
            uint64_t mine = 0;
            {
                std::lock_guard<std::mutex> hold(lock);
                if (over || stop_ || TrialsOver(untilLaid, untilFill)) {
                    over = true;
                    return;
                }
                g = GenomeOf(generation_ + issued / kBatch, static_cast<int>(issued % kBatch));
                ++issued;
                strip = on;
                mine = epoch;
            }
            Trial t = RunTrial(*strip, g, stop_, deadline_);
            std::lock_guard<std::mutex> hold(lock);
            if (stop_) return;
            // Trials laid in a longer strip than the current one do not
            // guide the search; one of them that lays every copy shorter
            // than the best is still the new best.
            bool shortened = false;
            if (mine != epoch) {
                if (t.complete) ++out_.trials;
                if (!t.complete || !LaysAll(t) || !Better(t, out_.best)) continue;
                out_.best = std::move(t);
                current_ = std::move(g);
                Shorten();
                shortened = true;
            } else {
                batch.push_back(std::move(g));
                results.push_back(std::move(t));
                if (static_cast<int>(results.size()) < kBatch) continue;
                shortened = Decide(batch, results);
                batch.clear();
                results.clear();
                // The genomes issued beyond this batch open the next.
                issued = issued > kBatch ? issued - kBatch : 0;
            }
            if (shortened) {
                ++epoch;
                on = std::make_shared<const Problem>(*target_);
                batch.clear();
                results.clear();
            }
        }
    });
    if (stop_) return false;
    if (!results.empty()) Decide(batch, results);
    return true;
}

// A steady search's batches, each run whole: until `patience` batches in a
// row have not bettered the best layout once the fill or the separation can
// take over from it (0: to the end); false when stopped.
bool LaneSearch::RunSteadyTrials(int patience) {
    stale_ = 0;
    while (!stop_ && !SteadyOver()) {
        if (patience > 0 && stale_ >= patience && HandsOver(out_.best)) break;
        ++steps_;
        const std::vector<Genome> batch = BatchOf(kBatch);
        std::vector<Trial> r = RunBatch(*target_, batch, steadyCut_);
        if (stop_) return false;
        Decide(batch, r);
    }
    return !stop_;
}

// Separation: under a time limit one seeded run per thread until `until`;
// under a trial limit alone one run with a budget of moves from the limit,
// so the layout does not depend on the thread count. True when it found a
// shorter layout.
bool LaneSearch::RunSeparation(double until) {
    SeparationLimits sl;
    sl.deadline = until > 0 ? until : lim_.finishBy;
    if (lim_.trials > 0) sl.moves = static_cast<int64_t>(lim_.trials) * copies_ * kMovesPerCopyTrial;
    if (steady_) sl.moves = steadyMoves_;
    const int runs = steady_ ? kSteadyRuns : until > 0 && lim_.trials <= 0 ? threads_ : 1;
    std::vector<SeparationOutcome> sep(static_cast<std::size_t>(runs));
    // Side by side, a run that falls well behind goes on from the shortest
    // strip any of them has cleared.
    SharedStrip shared;
    if (lane_.strip) {
        sl.shared = lane_.strip;
        sl.takeShared = !lane_.lead;
        // A helper lane's last slice goes on from the lead's layout when
        // that is shorter at all: its threads then spend the time left on
        // the shortest layout either lane has, where the lead alone would
        // have one thread for it.
        sl.takeAnyShorter = !lane_.lead && deadline_ > 0 && until >= deadline_;
    } else if (runs > 1 && !steady_) {
        sl.shared = &shared;
    }
    ++round_;
    FanOut(runs, [&](int k) {
        SeparationLimits mine = sl;
        mine.seed = Mix(lim_.seed * 0x2545f4914f6cdd1dull + round_ * 977 + static_cast<uint64_t>(k));
        sep[static_cast<std::size_t>(k)] = SeparateStrip(pr_, out_.best, mine, stop_);
    });
    // The best run wins; of equal ones the first.
    bool improved = false;
    separationEnded_ = steady_ && !stop_ && (steadyCut_ <= 0 || Now() < steadyCut_);
    for (const SeparationOutcome& s : sep) {
        if (s.improved && Better(s.best, out_.best)) out_.best = s.best, improved = true;
        if (s.moves >= sl.moves) separationEnded_ = false;
    }
    return improved;
}

// One sheet fill per start, side by side on the problem `on`, run k seeded
// from `base` + k.
std::vector<FillOutcome> LaneSearch::FillEach(const Problem& on, const std::vector<Trial>& from, const FillLimits& fl,
                                              uint64_t base) {
    std::vector<FillOutcome> fill(from.size());
    FanOut(static_cast<int>(from.size()), [&](int k) {
        FillLimits mine = fl;
        mine.seed = Mix(base + static_cast<uint64_t>(k));
        fill[static_cast<std::size_t>(k)] = FillSheet(on, from[static_cast<std::size_t>(k)], mine, stop_);
    });
    return fill;
}

// The sheet fill: under a time limit one seeded run per thread until
// `until`, sharing the fullest layout; under a trial limit alone one run
// with a budget of moves from the limit, so the layout does not depend on
// the thread count. True when it laid more.
bool LaneSearch::RunFill(double until) {
    FillLimits fl;
    fl.deadline = until > 0 ? until : lim_.finishBy;
    fl.patience = fillPatience_;
    if (lim_.trials > 0) fl.moves = static_cast<int64_t>(lim_.trials) * copies_ * kFillMovesPerCopyTrial;
    if (steady_) fl.moves = 2 * steadyMoves_;
    const int runs = steady_ ? kSteadyRuns : until > 0 && lim_.trials <= 0 ? threads_ : 1;
    SharedFill shared;
    if (runs > 1 && !steady_) fl.shared = &shared;
    ++round_;
    const std::vector<FillOutcome> fill = FillEach(pr_, std::vector<Trial>(static_cast<std::size_t>(runs), out_.best),
                                                   fl, lim_.seed * 0x9e3779b97f4a7c15ull + round_ * 613);
    // The best run wins; of equal ones the first.
    bool improved = false;
    for (const FillOutcome& f : fill) {
        fillPatience_ = std::max(fillPatience_, f.patience);
        if (f.improved && Better(f.best, out_.best)) out_.best = f.best, improved = true;
    }
    return improved;
}

// The refill: a strip shorter than the best by `cut`, laid bottom-left once
// per thread, in the current order and in variations of it, and the copies
// each layout leaves over added by the sheet fill on its thread until
// `until` (each on its own: their left-over copies differ, and one that
// takes another's fuller layout gives that up). True when some run laid
// every copy. Where the separation is stuck below a layout whose rows all
// end together (rows of equally long copies), cutting that layout keeps its
// rows; a layout built anew in the shorter strip has others.
bool LaneSearch::RunRefill(double until, double cut) {
    Problem tight = pr_;
    tight.length = out_.best.usedLength * (1 - cut);
    ++round_;
    std::vector<Genome> starts{current_};
    for (int k = 1; k < (steady_ ? kSteadyRuns : threads_); ++k) {
        Rng rng{Mix(lim_.seed * 0x51ed27c5ull + round_ * 131 + static_cast<uint64_t>(k))};
        starts.push_back(Mutate(pr_, current_, rng));
    }
    const std::vector<Trial> laid = RunBatch(tight, starts, until);
    if (stop_) return false;
    FillLimits fl;
    fl.deadline = until > 0 ? until : lim_.finishBy;
    if (steady_) fl.moves = std::max<int64_t>(1, steadyMoves_ / 2);
    const std::vector<FillOutcome> fill = FillEach(tight, laid, fl, lim_.seed * 0x7f4a7c159e3779b9ull + round_ * 389);
    // The best layout of every copy wins (a bottom-left one may already lay
    // them all); of equal ones the first.
    bool improved = false;
    auto offer = [&](Trial t) {
        MeasureTrial(pr_, t);
        if (LaysAll(t) && Better(t, out_.best)) out_.best = t, improved = true;
    };
    for (std::size_t k = 0; k < fill.size(); ++k) {
        if (laid[k].complete) offer(laid[k]);
        if (fill[k].improved) offer(fill[k].best);
    }
    return improved;
}

// The limits of a search whose outlines' pieces took from `began` until
// now: its time counts from `began`, so the pieces do not lengthen it. A
// search by time keeps a time limit, however little is left of it.
SearchLimits AfterPieces(const SearchLimits& lim, double began) {
    SearchLimits out = lim;
    if (lim.seconds > 0) out.seconds = std::max(1e-6, lim.seconds - (Now() - began));
    return out;
}

// `sizeSeconds` < 0: the slices sized from `lim.seconds`.
SearchOutcome SearchOne(const Problem& pr, const SearchLimits& lim, const std::function<bool()>& poll,
                        const LaneShare& lane = {}, double sizeSeconds = -1) {
    // Made here, on one thread: the trials share the pieces and the cache.
    const double began = Now();
    PrepareNoFit(pr, lim.finishBy);
    const SearchLimits mine = AfterPieces(lim, began);
    LaneSearch search(pr, mine, poll, lane, sizeSeconds >= 0 ? sizeSeconds : lim.seconds);
    return search.Run();
}

}  // namespace

uint64_t LaneSeed(uint64_t seed, int lane) {
    return lane == 0 ? seed : Mix(seed ^ Mix(0x6a09e667f3bcc909ull + static_cast<uint64_t>(lane)));
}

SearchOutcome SearchLanes(const Problem& pr, const SearchLimits& lim, const std::vector<int>& threads,
                          const std::function<bool()>& poll) {
    const int lanes = std::max<int>(1, static_cast<int>(threads.size()));
    // Made here, on one thread: the lanes share the pieces and the cache.
    const double began = Now();
    PrepareNoFit(pr, lim.finishBy);
    std::vector<SearchOutcome> outcomes(static_cast<std::size_t>(lanes));
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(lanes));
    std::atomic<bool> stop{false};
    const std::function<bool()> stopped = [&stop]() { return stop.load(); };
    SharedStrip strip;
    // Lane 0's threads are the cores the lanes keep busy.
    CoreGate gate(std::max(1, threads.empty() ? 1 : threads[0]));
    RunOnWorkers(
        lanes,
        [&](int k) {
            SearchLimits mine = AfterPieces(lim, began);
            mine.threads = k < static_cast<int>(threads.size()) ? std::max(1, threads[static_cast<std::size_t>(k)]) : 1;
            mine.seed = LaneSeed(lim.seed, k);
            // The lanes beside lane 0 run on what it leaves idle (between
            // its batches, beside its slices' runs): lane 0 goes along its
            // road as fast as its threads allow, whatever they do.
            if (k > 0) plat::LowerThreadPriority(kHelperLanePriority);
            try {
                outcomes[static_cast<std::size_t>(k)] =
                    SearchOne(pr, mine, stopped, LaneShare{&strip, k == 0, &gate}, lim.seconds);
            } catch (...) {
                failures[static_cast<std::size_t>(k)] = std::current_exception();
                stop = true;
            }
        },
        stop, poll);
    for (const std::exception_ptr& f : failures)
        if (f) std::rethrow_exception(f);
    // The best lane wins; of equal ones the first, so lane 0, the search
    // one thread makes, is only ever replaced by a better layout.
    SearchOutcome out = std::move(outcomes[0]);
    for (std::size_t k = 1; k < outcomes.size(); ++k) {
        SearchOutcome& o = outcomes[k];
        out.trials += o.trials;
        out.stopped = out.stopped || o.stopped;
        if (Better(o.best, out.best)) out.best = std::move(o.best);
    }
    return out;
}

SearchOutcome Search(const Problem& pr, const SearchLimits& lim, const std::function<bool()>& poll) {
    // Under a time limit alone, all the threads run the steady search, the
    // road one thread takes, only further, and a second search from another
    // seed runs on what it leaves idle, going on from its shorter strips;
    // the better of the two wins, so more threads never end below one.
    // Under a trial limit the threads share one search, whose layout then
    // does not depend on their count.
    if (lim.threads > 1 && lim.seconds > 0 && lim.trials <= 0)
        return SearchLanes(pr, lim, {lim.threads, lim.threads - 1}, poll);
    return SearchOne(pr, lim, poll);
}

}  // namespace tsl::general
