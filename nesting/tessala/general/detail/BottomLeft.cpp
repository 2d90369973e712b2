// The bottom-left placer and its search (see BottomLeft.h).
#include "nesting/tessala/general/detail/BottomLeft.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

namespace tsl::general {
namespace {

constexpr double kTie = 1e-6;
// Parts that would touch at slanted edges or corners are left this far
// apart: no rounding of a later transformation can then make the outlines
// cross, and outside judges need not decide near-collinear contacts. Edges
// lying flat against each other across the motion (rows of rectangles)
// touch exactly, so exact fits stay exact.
constexpr double kClear = 1e-3;

struct Interval {
    double lo, hi;  // the clearance already added where it applies
};

uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

struct Rng {
    uint64_t s;
    uint64_t Next() { return s = Mix(s); }
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
};

// The lowest y at which p, moved by x, is clear of every obstacle that
// shares its columns: every obstacle bars the open band between the
// positions where p, coming from above and from below, first touches it.
// Those bands hold every overlapping position, so any y outside them is free.
bool LowestClearY(const std::vector<const Poly*>& obstacles, const Poly& p, double x, double floorY,
                  double ceilY, double* y) {
    std::vector<Interval> bands;
    const double lo = p.minX + x, hi = p.maxX + x;
    for (const Poly* q : obstacles) {
        if (q->maxX <= lo + kContact || q->minX >= hi - kContact) continue;
        const double above = q->maxY - p.minY + 1;
        bool flatTop = false, flatBottom = false;
        const double down = SlideDistance(*q, p, x, above, false, &flatTop);
        if (down >= kFar) continue;
        const double below = q->minY - p.maxY - 1;
        const double up = SlideDistanceUp(*q, p, x, below, false, &flatBottom);
        if (up >= kFar) continue;
        const double bandLo = below + up - (flatBottom ? 0 : kClear), bandHi = above - down + (flatTop ? 0 : kClear);
        if (bandHi - bandLo > kContact) bands.push_back({bandLo, bandHi});
    }
    std::sort(bands.begin(), bands.end(), [](const Interval& a, const Interval& b) { return a.lo < b.lo; });
    double at = floorY;
    // Sorted by their starts: once a band starts at or above the position,
    // so do all after it, and the bands passed all end at or below it.
    for (const Interval& b : bands) {
        if (b.lo >= at - kContact) break;
        if (b.hi > at) at = b.hi;
    }
    *y = at;
    return at <= ceilY + kContact;
}

double SlideAll(const std::vector<const Poly*>& obstacles, const Poly& p, double x, double y, bool alongX,
                double floor) {
    double d = (alongX ? x + p.minX : y + p.minY) - floor;
    if (d <= kContact) return 0;
    for (const Poly* q : obstacles) {
        if (alongX) {
            if (q->maxY <= p.minY + y + kContact || q->minY >= p.maxY + y - kContact) continue;
            if (q->minX >= p.maxX + x - kContact || q->maxX <= p.minX + x - d) continue;
        } else {
            if (q->maxX <= p.minX + x + kContact || q->minX >= p.maxX + x - kContact) continue;
            if (q->minY >= p.maxY + y - kContact || q->maxY <= p.minY + y - d) continue;
        }
        bool flat = false;
        const double s = SlideDistance(*q, p, x, y, alongX, &flat);
        d = std::min(d, flat ? s : s - kClear);
        if (d <= kContact) return 0;
    }
    return std::max(0.0, d);
}

bool Clear(const std::vector<const Poly*>& obstacles, const Poly& p, double x, double y) {
    for (const Poly* q : obstacles)
        if (Overlaps(*q, p, x, y)) return false;
    return true;
}

struct Spot {
    double x = 0, y = 0;
    bool found = false;
};

bool Lower(double ay, double ax, double by, double bx) {
    if (ay < by - kTie) return true;
    if (ay > by + kTie) return false;
    return ax < bx - kTie;
}

// The height a position is judged by: rule 0 the part's bottom, 1 its top
// (which favours lying flat).
double Level(const Poly& p, double y, int rule) { return rule == 1 ? y + p.maxY : y + p.minY; }

// The lowest, then leftmost, clear position of p on the sheet.
Spot FindSpot(const Problem& pr, const std::vector<const Poly*>& obstacles, const Poly& p, int rule) {
    Spot best;
    const double floorX = -p.minX, ceilX = pr.width - p.maxX;
    const double floorY = -p.minY, ceilY = pr.length - p.maxY;
    if (ceilX < floorX - kContact || ceilY < floorY - kContact) return best;
    std::vector<double> xs;
    xs.reserve(2 * obstacles.size() + 2);
    xs.push_back(floorX);
    xs.push_back(ceilX);
    for (const Poly* q : obstacles) {
        xs.push_back(q->maxX - p.minX);
        xs.push_back(q->minX - p.maxX);
        // Pockets: the part's sides against the obstacle's corners.
        if (q->v.size() > 4)
            for (const Pt& c : q->v) {
                xs.push_back(c.x - p.minX);
                xs.push_back(c.x - p.maxX);
            }
    }
    std::sort(xs.begin(), xs.end());
    double last = -kFar;
    for (double x : xs) {
        if (x < floorX - kContact || x > ceilX + kContact) continue;
        x = std::clamp(x, floorX, std::max(floorX, ceilX));
        if (x - last <= kTie) continue;
        last = x;
        double y;
        if (!LowestClearY(obstacles, p, x, floorY, ceilY, &y)) continue;
        // Bottom and left in turn while either still moves the part.
        double px = x, py = y;
        for (int k = 0; k < 4; ++k) {
            const double dx = SlideAll(obstacles, p, px, py, true, 0);
            px -= dx;
            const double dy = SlideAll(obstacles, p, px, py, false, 0);
            py -= dy;
            if (dx <= kContact && dy <= kContact) break;
        }
        if (best.found && !Lower(Level(p, py, rule), px + p.minX, Level(p, best.y, rule), best.x + p.minX)) continue;
        if (px < floorX - kContact || py < floorY - kContact || py > ceilY + kContact) continue;
        if (!Clear(obstacles, p, px, py)) continue;
        best = {px, py, true};
    }
    return best;
}

void Measure(const Problem& pr, Trial& t) {
    t.placedArea = 0;
    double maxX = 0, maxY = 0;
    for (const Placed& q : t.placed) {
        const Orientation& o = pr.orientations[q.orientation];
        t.placedArea += pr.types[o.type].area;
        maxX = std::max(maxX, o.poly.maxX + q.x);
        maxY = std::max(maxY, o.poly.maxY + q.y);
    }
    t.usedLength = maxY;
    t.boxArea = maxX * maxY;
}

}  // namespace

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool Better(const Trial& a, const Trial& b) {
    const double areaTie = 1e-9 * std::max(1.0, std::max(a.placedArea, b.placedArea));
    if (a.placedArea > b.placedArea + areaTie) return true;
    if (a.placedArea < b.placedArea - areaTie) return false;
    if (a.usedLength < b.usedLength - kTie) return true;
    if (a.usedLength > b.usedLength + kTie) return false;
    return a.boxArea < b.boxArea - kTie;
}

namespace {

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
        }
    return g;
}

}  // namespace

Genome BaseGenome(const Problem& pr) { return SortedGenome(pr, 0); }

Trial RunTrial(const Problem& pr, const Genome& g, const std::atomic<bool>& stop, double deadline) {
    Trial t;
    std::vector<Poly> placedPolys;
    placedPolys.reserve(g.order.size());
    std::vector<const Poly*> obstacles;
    for (const Poly& q : pr.obstacles) obstacles.push_back(&q);
    std::vector<char> failed(pr.types.size(), 0);
    std::vector<int> tried;
    for (std::size_t i = 0; i < g.order.size(); ++i) {
        if (stop.load(std::memory_order_relaxed) || (deadline > 0 && Now() > deadline)) return t;
        const int type = g.order[i];
        if (failed[type]) continue;
        const TypeInfo& ti = pr.types[type];
        tried.clear();
        const int n = static_cast<int>(ti.orientations.size());
        if (g.orientation[i] >= 0 && g.orientation[i] < n) {
            tried.push_back(ti.orientations[g.orientation[i]]);
        } else if (n <= 8) {
            tried = ti.orientations;
        } else {
            for (int k = 0; k < 8; ++k) tried.push_back(ti.orientations[k * n / 8]);
        }
        Spot best;
        int bestO = -1;
        for (int o : tried) {
            const Poly& p = pr.orientations[o].poly;
            const Spot s = FindSpot(pr, obstacles, p, g.rule);
            if (!s.found) continue;
            const Poly& bp = pr.orientations[std::max(bestO, 0)].poly;
            if (!best.found || Lower(Level(p, s.y, g.rule), s.x + p.minX, Level(bp, best.y, g.rule), best.x + bp.minX)) {
                best = s;
                bestO = o;
            }
        }
        if (!best.found) {
            failed[type] = 1;
            continue;
        }
        t.placed.push_back({bestO, best.x, best.y});
        // Reserved above: the pointers into placedPolys stay valid.
        placedPolys.push_back(Translated(pr.orientations[bestO].poly, best.x, best.y));
        obstacles.push_back(&placedPolys.back());
    }
    t.complete = true;
    Measure(pr, t);
    return t;
}

namespace {

Genome Mutate(const Problem& pr, const Genome& from, Rng& rng) {
    Genome g = from;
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
        } else if (kind < 7 && n > 1) {
            // Move one copy to another place of its priority.
            const int j = rng.Below(n);
            if (j == i || pr.types[g.order[i]].priority != pr.types[g.order[j]].priority) continue;
            const int type = g.order[i], orient = g.orientation[i];
            g.order.erase(g.order.begin() + i);
            g.orientation.erase(g.orientation.begin() + i);
            g.order.insert(g.order.begin() + j, type);
            g.orientation.insert(g.orientation.begin() + j, orient);
        } else if (kind < 9) {
            const int count = static_cast<int>(pr.types[g.order[i]].orientations.size());
            if (count > 1) g.orientation[i] = rng.Below(count);
        } else if (rng.Below(3) == 0) {
            g.rule = 1 - g.rule;
        } else {
            g.orientation[i] = -1;
        }
    }
    return g;
}

}  // namespace

SearchOutcome Search(const Problem& pr, const SearchLimits& lim, const std::function<bool()>& poll) {
    SearchOutcome out;
    std::atomic<bool> stop{false};
    const double start = Now();
    const double deadline = lim.seconds > 0 ? start + lim.seconds : 0;
    const int threads = std::max(1, lim.threads);
    std::exception_ptr failure;
    std::mutex failureLock;

    // Runs the genomes on the worker threads; the calling thread polls.
    auto runBatch = [&](const std::vector<Genome>& batch, double until) {
        std::vector<Trial> results(batch.size());
        std::atomic<std::size_t> next{0};
        auto work = [&]() {
            try {
                for (std::size_t k; (k = next.fetch_add(1)) < batch.size();)
                    results[k] = RunTrial(pr, batch[k], stop, until);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) failure = std::current_exception();
                stop = true;
            }
        };
        const int n = std::min<int>(threads, static_cast<int>(batch.size()));
        std::vector<std::thread> pool;
        std::atomic<int> running{n};
        for (int k = 0; k < n; ++k)
            pool.emplace_back([&]() {
                work();
                --running;
            });
        while (running.load() > 0) {
            if (!stop.load() && poll && poll()) stop = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (std::thread& t : pool) t.join();
        return results;
    };

    Genome current = BaseGenome(pr);
    {
        // The base trial always completes unless the user stops the run.
        std::vector<Trial> r = runBatch({current}, 0);
        if (failure) std::rethrow_exception(failure);
        out.best = r[0];
        out.trials = 1;
    }
    if (stop) {
        out.stopped = true;
        return out;
    }
    if (lim.seconds <= 0 && lim.trials <= 0) return out;
    constexpr int kBatch = 8;
    uint64_t generation = 0;
    while (true) {
        if (lim.trials > 0 && out.trials >= lim.trials) break;
        if (deadline > 0 && Now() >= deadline) break;
        int size = kBatch;
        if (lim.trials > 0) size = std::min(size, lim.trials - out.trials);
        std::vector<Genome> batch;
        // The first batch starts from other size orders as well.
        if (generation == 0)
            for (int key = 0; key <= 3 && static_cast<int>(batch.size()) < size; ++key) {
                Genome seed = SortedGenome(pr, key);
                if (key == 0) seed.rule = 1;
                batch.push_back(seed);
            }
        for (int k = static_cast<int>(batch.size()); k < size; ++k) {
            Rng rng{Mix(lim.seed * 0x100000001b3ull ^ Mix(generation * 131 + static_cast<uint64_t>(k)))};
            batch.push_back(Mutate(pr, current, rng));
        }
        std::vector<Trial> r = runBatch(batch, deadline);
        if (failure) std::rethrow_exception(failure);
        if (stop) {
            out.stopped = true;
            return out;
        }
        int winner = -1;
        for (int k = 0; k < size; ++k) {
            if (!r[k].complete) continue;
            if (winner < 0 || Better(r[k], r[winner])) winner = k;
        }
        for (int k = 0; k < size; ++k)
            if (r[k].complete) ++out.trials;
        if (winner >= 0 && Better(r[winner], out.best)) {
            out.best = r[winner];
            current = batch[winner];
        }
        ++generation;
        if (lim.trials > 0 && std::none_of(r.begin(), r.end(), [](const Trial& t) { return t.complete; })) break;
    }
    return out;
}

}  // namespace tsl::general
