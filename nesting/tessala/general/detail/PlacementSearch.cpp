// The search over orderings, angles and pairs around the bottom-left
// trials (see BottomLeft.h): seeded batches of variations, deterministic for
// a seed under a trial limit.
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

// One search on the calling thread's schedule: its trial batches, fills and
// separations spread over `lim.threads` worker threads where the schedule
// allows it (see Search for the thread count's effect).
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

SearchOutcome SearchOne(const Problem& pr, const SearchLimits& lim, const std::function<bool()>& poll,
                        const LaneShare& lane = {}) {
    SearchOutcome out;
    // Made here, on one thread: the trials share the pieces and the cache.
    PrepareNoFit(pr);
    std::atomic<bool> stop{false};
    const double start = Now();
    const double deadline = lim.seconds > 0 ? start + lim.seconds : 0;
    const int threads = std::max(1, lim.threads);
    const bool steady = deadline > 0 && lim.trials <= 0 && (!lane.strip || lane.lead);
    // The moves of a steady separation run (a limit past 30 years counts as
    // 30 years).
    const int64_t steadyMoves =
        std::max<int64_t>(1, static_cast<int64_t>(kSteadyMovesPerSecond * std::min(lim.seconds, 1e9)));
    // A steady search's steps so far (its trial batches and slices); it ends
    // at its deadline, which cuts the step under way, or after `lim.steps`
    // whole steps.
    int64_t steps = 0;
    const double steadyCut = lim.steps > 0 ? 0 : deadline;
    auto steadyOver = [&]() { return lim.steps > 0 ? steps >= lim.steps : Now() >= deadline; };
    std::exception_ptr failure;
    std::mutex failureLock;

    // Runs body(0) .. body(runs - 1) on worker threads while this thread
    // polls; the first failure stops every run and is thrown here.
    WorkerPool pool(threads);
    auto fanOut = [&](int runs, const std::function<void(int)>& body) {
        const std::function<void(int)> guarded = [&](int k) {
            const GateTurn turn(lane.gate, lane.lead);
            try {
                body(k);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) failure = std::current_exception();
                stop = true;
            }
        };
        // More runs than threads take turns on them: a search of one thread
        // keeps to one thread.
        const int size = pool.Size();
        if (runs <= size) {
            pool.Run(runs, guarded, stop, poll);
        } else {
            const std::function<void(int)> inTurn = [&](int w) {
                for (int k = w; k < runs && !stop; k += size) guarded(k);
            };
            pool.Run(size, inTurn, stop, poll);
        }
        if (failure) std::rethrow_exception(failure);
    };

    // Runs the genomes on the worker threads.
    auto runBatch = [&](const Problem& on, const std::vector<Genome>& batch, double until) {
        std::vector<Trial> results(batch.size());
        std::atomic<std::size_t> next{0};
        fanOut(std::min<int>(threads, static_cast<int>(batch.size())), [&](int) {
            for (std::size_t k; (k = next.fetch_add(1)) < batch.size();) results[k] = RunTrial(on, batch[k], stop, until);
        });
        return results;
    };

    Genome current = BaseGenome(pr);
    {
        // The base trial always completes unless the user stops the run.
        std::vector<Trial> r = runBatch(pr, {current}, 0);
        out.best = r[0];
        out.trials = 1;
    }
    Trial currentTrial = out.best;
    // Once a trial lays every copy, the rest of its length is slack that the
    // winning rule sees only in whole steps of the layout. The search goes
    // on in a strip shortened below the best length: there a change that
    // leaves a copy out loses placed area, a measure every change moves,
    // and a layout that lays them all again is the new best, shorter still.
    int copies = 0;
    for (const TypeInfo& ti : pr.types) copies += ti.count;
    auto laysAll = [&](const Trial& t) {
        int n = 0;
        for (const Placed& q : t.placed) n += pr.orientations[q.orientation].copies;
        return t.complete && n >= copies;
    };
    // Copies left over once the trials' share of the time is used are
    // added by the sheet fill, where the separation may run.
    auto fills = [&](const Trial& t) { return pr.separate && CanFill(pr, t); };
    Problem shorter = pr;
    const Problem* target = &pr;
    bool fresh = false;  // the current genome is not yet judged on the target
    auto shorten = [&]() {
        if (!laysAll(out.best) || out.best.usedLength <= 0) return;
        shorter.length = out.best.usedLength * (1 - kShortenStep);
        target = &shorter;
        fresh = true;
    };
    shorten();
    if (stop) {
        out.stopped = true;
        return out;
    }
    if (lim.seconds <= 0 && lim.trials <= 0) return out;
    // Under a time limit the trials hand over to the sheet fill once it can
    // take over and they have used their share of the time, and to the
    // separation once they have laid every copy and used their (smaller
    // with more threads) share.
    const double fillTrialsEnd = pr.separate && deadline > 0 ? start + lim.seconds * (1 - kSeparationShare) : deadline;
    const double laidTrialsEnd =
        pr.separate && deadline > 0 ? start + lim.seconds * (1 - kSeparationShare) / std::sqrt(threads) : deadline;
    constexpr int kBatch = 8;
    uint64_t generation = 0;
    // The k-th genome of the batch `gen`: the first batch starts from other
    // size orders as well, and from every copy that can go in a pair laid
    // so; the rest are variations of the current genome.
    std::vector<Genome> firstSeeds;
    for (int key = 0; key <= 3; ++key) {
        Genome seed = SortedGenome(pr, key);
        if (key == 0) seed.rule = 1;
        firstSeeds.push_back(seed);
    }
    if (std::any_of(pr.types.begin(), pr.types.end(), [](const TypeInfo& t) { return !t.pairs.empty(); })) {
        Genome seed = SortedGenome(pr, 0);
        std::fill(seed.pair.begin(), seed.pair.end(), 1);
        firstSeeds.push_back(seed);
    }
    auto genomeOf = [&](uint64_t gen, int k) {
        if (gen == 0 && k < static_cast<int>(firstSeeds.size())) return firstSeeds[static_cast<std::size_t>(k)];
        Rng rng{Mix(lim.seed * 0x100000001b3ull ^ Mix(gen * 131 + static_cast<uint64_t>(k)))};
        return Mutate(pr, current, rng);
    };
    // The next batch of `size` genomes, judged together.
    auto batchOf = [&](int size) {
        std::vector<Genome> batch;
        for (int k = 0; k < size; ++k) batch.push_back(genomeOf(generation, k));
        return batch;
    };
    // A batch's results decide the next genome: its best goes on unless it
    // is worse; moves across a level stretch of equal layouts keep the
    // search from stalling there. A somewhat longer layout of the same
    // placed area goes on now and then as well (annealing), less often as
    // the budget is used up, so the search leaves the layouts it cannot
    // improve by small changes.
    int stale = 0;  // batches in a row that did not better the best
    auto decide = [&](const std::vector<Genome>& batch, const std::vector<Trial>& r) {
        const int size = static_cast<int>(r.size());
        int winner = -1, improved = -1;
        for (int k = 0; k < size; ++k) {
            if (!r[k].complete) continue;
            if (winner < 0 || Guides(r[k], r[winner])) winner = k;
            if (Better(r[k], out.best)) out.best = r[k], improved = k;
        }
        for (int k = 0; k < size; ++k)
            if (r[k].complete) ++out.trials;
        bool accept = winner >= 0 && (fresh || !Guides(currentTrial, r[winner]));
        if (winner >= 0 && !accept) {
            const Trial& w = r[winner];
            const double areaTie = 1e-9 * std::max(1.0, currentTrial.placedArea);
            if (std::fabs(w.placedArea - currentTrial.placedArea) <= areaTie && currentTrial.usedLength > 0) {
                double used = 0;
                if (steady) used = static_cast<double>(stale) / kSteadyPatience;
                else if (lim.trials > 0) used = static_cast<double>(out.trials) / lim.trials;
                else if (lim.seconds > 0) used = (Now() - start) / lim.seconds;
                const double heat = 0.004 * std::pow(0.05, std::clamp(used, 0.0, 1.0));
                const double worse = (w.usedLength - currentTrial.usedLength) / currentTrial.usedLength;
                Rng rng{Mix(lim.seed ^ Mix(generation * 7919 + 17))};
                const double u = static_cast<double>(rng.Next() >> 11) / 9007199254740992.0;
                accept = u < std::exp(-worse / heat);
            }
        }
        if (accept) {
            currentTrial = r[winner];
            current = batch[winner];
            fresh = false;
        }
        stale = improved >= 0 ? 0 : stale + 1;
        bool shortened = false;
        if (improved >= 0 && laysAll(out.best)) {
            // Go on from the layout that laid everything, in a shorter strip.
            current = batch[improved];
            shorten();
            shortened = true;
        }
        ++generation;
        return shortened;
    };
    auto trialsOver = [&](double untilLaid, double untilFill) {
        if (lim.trials > 0 && out.trials >= lim.trials) return true;
        const double now = Now();
        if (deadline > 0 && now >= deadline) return true;
        if (untilLaid < deadline && now >= untilLaid && laysAll(out.best)) return true;
        return untilFill < deadline && now >= untilFill && fills(out.best);
    };
    // Batches of trials until `untilLaid` once every copy is laid, until
    // `untilFill` once the sheet fill can take over (the deadline in any
    // case) or the trial limit; false when stopped. Under a trial limit
    // each batch waits for its last trial, so the layout depends on the
    // seed alone; under a time limit alone a thread that is done takes the
    // next genome at once, and a batch is the next results to come in.
    auto runTrials = [&](double untilLaid, double untilFill) {
        if (lim.trials <= 0 && deadline > 0 && threads > 1 && !steady) {
            std::mutex lock;
            uint64_t issued = 0, epoch = 0;
            // The strip the trials are laid in: shortening it must not
            // change the one a running trial uses.
            auto on = std::make_shared<const Problem>(*target);
            std::vector<Genome> batch;
            std::vector<Trial> results;
            bool over = false;
            fanOut(threads, [&](int) {
                while (true) {
                    Genome g;
                    std::shared_ptr<const Problem> strip;
                    uint64_t mine = 0;
                    {
                        std::lock_guard<std::mutex> hold(lock);
                        if (over || stop || trialsOver(untilLaid, untilFill)) {
                            over = true;
                            return;
                        }
                        g = genomeOf(generation + issued / kBatch, static_cast<int>(issued % kBatch));
                        ++issued;
                        strip = on;
                        mine = epoch;
                    }
                    Trial t = RunTrial(*strip, g, stop, deadline);
                    std::lock_guard<std::mutex> hold(lock);
                    if (stop) return;
                    // Trials laid in a longer strip than the current one
                    // do not guide the search; one of them that lays every
                    // copy shorter than the best is still the new best.
                    bool shortened = false;
                    if (mine != epoch) {
                        if (t.complete) ++out.trials;
                        if (!t.complete || !laysAll(t) || !Better(t, out.best)) continue;
                        out.best = std::move(t);
                        current = std::move(g);
                        shorten();
                        shortened = true;
                    } else {
                        batch.push_back(std::move(g));
                        results.push_back(std::move(t));
                        if (static_cast<int>(results.size()) < kBatch) continue;
                        shortened = decide(batch, results);
                        batch.clear();
                        results.clear();
                        // The genomes issued beyond this batch open the next.
                        issued = issued > kBatch ? issued - kBatch : 0;
                    }
                    if (shortened) {
                        ++epoch;
                        on = std::make_shared<const Problem>(*target);
                        batch.clear();
                        results.clear();
                    }
                }
            });
            if (stop) return false;
            if (!results.empty()) decide(batch, results);
            return true;
        }
        while (true) {
            if (trialsOver(untilLaid, untilFill)) break;
            int size = kBatch;
            if (lim.trials > 0) size = std::min(size, lim.trials - out.trials);
            const std::vector<Genome> batch = batchOf(size);
            std::vector<Trial> r = runBatch(*target, batch, deadline);
            if (stop) return false;
            decide(batch, r);
            if (lim.trials > 0 && std::none_of(r.begin(), r.end(), [](const Trial& t) { return t.complete; })) break;
        }
        return true;
    };
    // A steady search's batches, each run whole: until `patience` batches in
    // a row have not bettered the best layout once the fill or the
    // separation can take over from it (0: to the end); false when stopped.
    auto handsOver = [&](const Trial& t) { return fills(t) || (pr.separate && laysAll(t) && CanSeparate(pr, t)); };
    auto runSteadyTrials = [&](int patience) {
        stale = 0;
        while (!stop && !steadyOver()) {
            if (patience > 0 && stale >= patience && handsOver(out.best)) break;
            ++steps;
            const std::vector<Genome> batch = batchOf(kBatch);
            std::vector<Trial> r = runBatch(*target, batch, steadyCut);
            if (stop) return false;
            decide(batch, r);
        }
        return !stop;
    };
    if (!(steady ? runSteadyTrials(kSteadyPatience) : runTrials(laidTrialsEnd, fillTrialsEnd))) {
        out.stopped = true;
        return out;
    }
    // Separation: under a time limit one seeded run per thread until
    // `until`; under a trial limit alone one run with a budget of moves
    // from the limit, so the layout does not depend on the thread count.
    // True when it found a shorter layout.
    uint64_t round = 0;
    // A steady separation slice whose runs all ended before their moves were
    // spent: no shorter strip can hold the copies.
    bool separationEnded = false;
    auto runSeparation = [&](double until) {
        SeparationLimits sl;
        sl.deadline = until > 0 ? until : lim.finishBy;
        if (lim.trials > 0) sl.moves = static_cast<int64_t>(lim.trials) * copies * kMovesPerCopyTrial;
        if (steady) sl.moves = steadyMoves;
        const int runs = steady ? kSteadyRuns : until > 0 && lim.trials <= 0 ? threads : 1;
        std::vector<SeparationOutcome> sep(static_cast<std::size_t>(runs));
        // Side by side, a run that falls well behind goes on from the
        // shortest strip any of them has cleared.
        SharedStrip shared;
        if (lane.strip) {
            sl.shared = lane.strip;
            sl.takeShared = !lane.lead;
            // A helper lane's last slice goes on from the lead's layout when
            // that is shorter at all: its threads then spend the time left
            // on the shortest layout either lane has, where the lead alone
            // would have one thread for it.
            sl.takeAnyShorter = !lane.lead && deadline > 0 && until >= deadline;
        } else if (runs > 1 && !steady) {
            sl.shared = &shared;
        }
        ++round;
        fanOut(runs, [&](int k) {
            SeparationLimits mine = sl;
            mine.seed = Mix(lim.seed * 0x2545f4914f6cdd1dull + round * 977 + static_cast<uint64_t>(k));
            sep[static_cast<std::size_t>(k)] = SeparateStrip(pr, out.best, mine, stop);
        });
        // The best run wins; of equal ones the first.
        bool improved = false;
        separationEnded = steady && !stop && (steadyCut <= 0 || Now() < steadyCut);
        for (const SeparationOutcome& s : sep) {
            if (s.improved && Better(s.best, out.best)) out.best = s.best, improved = true;
            if (s.moves >= sl.moves) separationEnded = false;
        }
        return improved;
    };
    // One sheet fill per start, side by side on the problem `on`, run k
    // seeded from `base` + k.
    auto fillEach = [&](const Problem& on, const std::vector<Trial>& from, const FillLimits& fl, uint64_t base) {
        std::vector<FillOutcome> fill(from.size());
        fanOut(static_cast<int>(from.size()), [&](int k) {
            FillLimits mine = fl;
            mine.seed = Mix(base + static_cast<uint64_t>(k));
            fill[static_cast<std::size_t>(k)] = FillSheet(on, from[static_cast<std::size_t>(k)], mine, stop);
        });
        return fill;
    };
    // The sheet fill: under a time limit one seeded run per thread until
    // `until`, sharing the fullest layout; under a trial limit alone one
    // run with a budget of moves from the limit, so the layout does not
    // depend on the thread count. True when it laid more.
    int fillPatience = 0;
    auto runFill = [&](double until) {
        FillLimits fl;
        fl.deadline = until > 0 ? until : lim.finishBy;
        fl.patience = fillPatience;
        if (lim.trials > 0) fl.moves = static_cast<int64_t>(lim.trials) * copies * kFillMovesPerCopyTrial;
        if (steady) fl.moves = 2 * steadyMoves;
        const int runs = steady ? kSteadyRuns : until > 0 && lim.trials <= 0 ? threads : 1;
        SharedFill shared;
        if (runs > 1 && !steady) fl.shared = &shared;
        ++round;
        const std::vector<FillOutcome> fill = fillEach(pr, std::vector<Trial>(static_cast<std::size_t>(runs), out.best), fl,
                                                       lim.seed * 0x9e3779b97f4a7c15ull + round * 613);
        // The best run wins; of equal ones the first.
        bool improved = false;
        for (const FillOutcome& f : fill) {
            fillPatience = std::max(fillPatience, f.patience);
            if (f.improved && Better(f.best, out.best)) out.best = f.best, improved = true;
        }
        return improved;
    };
    // The refill: a strip shorter than the best by `cut`, laid bottom-left
    // once per thread, in the current order and in variations of it, and
    // the copies each layout leaves over added by the sheet fill on its
    // thread until `until` (each on its own: their left-over copies differ,
    // and one that takes another's fuller layout gives that up). True when
    // some run laid every copy. Where the separation is stuck below a
    // layout whose rows all end together (rows of equally long copies),
    // cutting that layout keeps its rows; a layout built anew in the
    // shorter strip has others.
    auto runRefill = [&](double until, double cut) {
        Problem tight = pr;
        tight.length = out.best.usedLength * (1 - cut);
        ++round;
        std::vector<Genome> starts{current};
        for (int k = 1; k < (steady ? kSteadyRuns : threads); ++k) {
            Rng rng{Mix(lim.seed * 0x51ed27c5ull + round * 131 + static_cast<uint64_t>(k))};
            starts.push_back(Mutate(pr, current, rng));
        }
        const std::vector<Trial> laid = runBatch(tight, starts, until);
        if (stop) return false;
        FillLimits fl;
        fl.deadline = until > 0 ? until : lim.finishBy;
        if (steady) fl.moves = std::max<int64_t>(1, steadyMoves / 2);
        const std::vector<FillOutcome> fill = fillEach(tight, laid, fl, lim.seed * 0x7f4a7c159e3779b9ull + round * 389);
        // The best layout of every copy wins (a bottom-left one may already
        // lay them all); of equal ones the first.
        bool improved = false;
        auto offer = [&](Trial t) {
            MeasureTrial(pr, t);
            if (laysAll(t) && Better(t, out.best)) out.best = t, improved = true;
        };
        for (std::size_t k = 0; k < fill.size(); ++k) {
            if (laid[k].complete) offer(laid[k]);
            if (fill[k].improved) offer(fill[k].best);
        }
        return improved;
    };
    if (fills(out.best)) {
        if (deadline <= 0) {
            runFill(0);
        } else if (steady) {
            bool filling = true;
            while (!stop && !steadyOver() && fills(out.best)) {
                if (filling) {
                    ++steps;
                    if (!runFill(steadyCut)) filling = false;
                } else {
                    if (!runSteadyTrials(std::max(1, kSteadyPatience / 2))) break;
                    filling = true;
                }
            }
        } else {
            // Slices of fill while they lay more; after one that does not,
            // a shorter slice of trials (whose better layout, if any, the
            // next slice goes on from): where the fill cannot add a copy,
            // other bottom-left orders still may.
            const double slice = kSeparationSlice * lim.seconds;
            bool filling = true;
            while (!stop && Now() < deadline && fills(out.best)) {
                const double until = std::min(deadline, Now() + (filling ? slice : 0.5 * slice));
                if (filling) {
                    if (!runFill(until)) filling = false;
                } else {
                    if (!runTrials(until, until)) break;
                    filling = true;
                }
            }
        }
        if (stop) {
            out.stopped = true;
            return out;
        }
        if (laysAll(out.best)) shorten();
    }
    if (!pr.separate || !laysAll(out.best) || !CanSeparate(pr, out.best)) return out;
    if (deadline <= 0) {
        runSeparation(0);
    } else if (steady) {
        bool refill = false;
        std::size_t refills = 0;
        while (!stop && !steadyOver()) {
            ++steps;
            if (refill) {
                if (runRefill(steadyCut, kRefillCuts[refills++ % std::size(kRefillCuts)])) shorten();
                refill = false;
            } else if (runSeparation(steadyCut)) {
                shorten();
            } else if (separationEnded) {
                runSteadyTrials(0);
                break;
            } else {
                refill = true;
            }
        }
    } else {
        // Slices of separation to the deadline, each from the shortest strip
        // so far with fresh seeds. Trials between them would only repeat
        // the bottom-left lengths the separation has long left behind: a
        // slice that shortens nothing is followed by a slice of refill and
        // then by separation again, unless it ended early (no shorter strip
        // can hold the copies), when the trials have the rest.
        const double slice = kSeparationSlice * lim.seconds;
        bool refill = false;
        std::size_t refills = 0;
        while (!stop && Now() < deadline) {
            const double until = std::min(deadline, Now() + slice);
            if (refill) {
                const double refillUntil = std::min(deadline, Now() + kRefillSlice * lim.seconds);
                if (runRefill(refillUntil, kRefillCuts[refills++ % std::size(kRefillCuts)])) shorten();
                refill = false;
            } else if (runSeparation(until)) {
                shorten();
            } else if (Now() < until - 0.05 * slice) {
                runTrials(deadline, deadline);
                break;
            } else {
                refill = true;
            }
        }
    }
    if (stop) out.stopped = true;
    return out;
}

}  // namespace

uint64_t LaneSeed(uint64_t seed, int lane) {
    return lane == 0 ? seed : Mix(seed ^ Mix(0x6a09e667f3bcc909ull + static_cast<uint64_t>(lane)));
}

SearchOutcome SearchLanes(const Problem& pr, const SearchLimits& lim, const std::vector<int>& threads,
                          const std::function<bool()>& poll) {
    const int lanes = std::max<int>(1, static_cast<int>(threads.size()));
    // Made here, on one thread: the lanes share the pieces and the cache.
    PrepareNoFit(pr);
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
            SearchLimits mine = lim;
            mine.threads = k < static_cast<int>(threads.size()) ? std::max(1, threads[static_cast<std::size_t>(k)]) : 1;
            mine.seed = LaneSeed(lim.seed, k);
            // The lanes beside lane 0 run on what it leaves idle (between
            // its batches, beside its slices' runs): lane 0 goes along its
            // road as fast as its threads allow, whatever they do.
            if (k > 0) plat::LowerThreadPriority(kHelperLanePriority);
            try {
                outcomes[static_cast<std::size_t>(k)] = SearchOne(pr, mine, stopped, LaneShare{&strip, k == 0, &gate});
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
