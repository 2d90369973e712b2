// The bottom-left placer of the general placement and the search over
// orderings and angles around it, on plain data: the engine turns its part
// types and sheet into a Problem before the search and books the winning
// Trial afterwards. Trials run on worker threads; nothing here touches
// engine state.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "nesting/tessala/general/detail/FlatGeometry.h"

namespace tsl::general {

// One way a part type can lie: its gap outline turned (and mirrored).
struct Orientation {
    int type = 0;
    double angle = 0;
    int mirrored = 0;
    int copies = 1;  // 2: a pair of the type's copies laid as one
    Poly poly;       // in the placer's frame
};

struct TypeInfo {
    std::vector<int> orientations;  // indices into Problem::orientations
    std::vector<int> pairs;         // orientations of two copies as one
    double area = 0;                // of the gap outline
    int priority = 0;
    int count = 0;  // copies to place at most
};

// The no-fit polygons of a problem (made on first use, shared by its trials).
struct NoFitContext;

// The placer's frame has rows along x: a part goes to the lowest y, then
// the lowest x (the engine exchanges x and y for a sheet nested along x).
struct Problem {
    double width = 0, length = 0;
    std::vector<Poly> obstacles;  // already placed, clamp strips
    std::vector<Orientation> orientations;
    std::vector<TypeInfo> types;
    // Made by PrepareNoFit (or the first trial); shared by every trial of
    // the problem.
    mutable std::shared_ptr<NoFitContext> noFit;
    // The search may move laid-out copies apart in a shorter strip (see
    // StripSeparation.h): only where outlines alone decide the layout.
    bool separate = false;
};

// Splits the problem's polygons into convex pieces and sets up its no-fit
// cache; call before trials run on several threads.
// Past `deadline` (on the Now() clock; 0: none) the pieces of outlines with
// many arcs are bounded the quick way (see BoundPieces).
void PrepareNoFit(const Problem& problem, double deadline = 0);
// Corners held by the problem's no-fit cache.
std::size_t NoFitPoints(const Problem& problem);

struct NoFit;
// The no-fit polygon of orientation `moving` about `fixed`: an orientation
// index, or the problem's obstacle fixed - orientations.size() (which lies
// where it is, not translated). Made on first use, kept in the cache.
std::shared_ptr<const NoFit> ProblemNoFit(const Problem& problem, int fixed, int moving);

struct Placed {
    int orientation = 0;
    double x = 0, y = 0;  // translation of the orientation's polygon
};

struct Trial {
    std::vector<Placed> placed;
    double placedArea = 0;
    double usedLength = 0;  // highest y reached
    double boxArea = 0;     // of the placed parts' box from the origin
    // The placed area times the height of each part's top: of two layouts
    // of one length, the one lower down leaves more room above; it guides
    // the search across layouts the winning rule cannot tell apart.
    double gravity = 0;
    bool complete = false;  // false: stopped before the end
};

// The better of two trials: more placed area, then a shorter used length,
// then a smaller box.
bool Better(const Trial& a, const Trial& b);

// One trial's choices: the copies in placing order (type indices) and, per
// copy, the orientation to use (-1: every orientation of the type, the
// lowest position wins).
struct Genome {
    std::vector<int> order;
    std::vector<int> orientation;
    // Per copy: 1 lays it and the next copy of its type as one of the
    // type's pairs, where a pair fits.
    std::vector<char> pair;
    int rule = 0;  // positions judged by the part's bottom (0) or top (1)
};

Genome BaseGenome(const Problem& problem);

struct SearchLimits {
    double seconds = 0;   // 0: none
    int32_t trials = 0;   // 0: none; both 0: the base trial only
    int32_t threads = 1;  // at least 1
    uint64_t seed = 1;
    // Under a time limit alone: the steady search ends after this many of
    // its steps (trial batches and slices of fill, separation and refill)
    // in place of its deadline, and the time limit only sizes its slices;
    // 0: at the deadline. Ends it at a point of its road, not of the clock.
    int32_t steps = 0;
    // Under a trial limit alone (no seconds): the clock time (on the Now()
    // clock) at which its moves of fill and separation end all the same,
    // since a move among outlines of many arcs at many angles may cost
    // whole seconds; 0: none.
    double finishBy = 0;
    // The clock time (on the Now() clock) past which even the base trial
    // ends, with the copies it laid by then; 0: it always completes.
    double baseBy = 0;
};

struct SearchOutcome {
    Trial best;
    int32_t trials = 0;
    bool stopped = false;
};

// Sets the trial's placed area, used length, box and gravity from its
// placements.
void MeasureTrial(const Problem& problem, Trial& trial);

// Places the genome's copies one by one at their lowest feasible position.
// `stop` is polled between placements; a set flag ends the trial (not
// complete).
Trial RunTrial(const Problem& problem, const Genome& genome, const std::atomic<bool>& stop,
               double deadline = 0);

// Base trial, then seeded variations in fixed batches; the batch winners
// decide the next batch, so with a trial limit and no time limit the result
// depends only on the problem and the seed. Under a time limit alone the
// search is steady: its schedule counts its own work (batches that did not
// better the best, moves of a fixed number of runs a slice) and the clock
// only ends it, so a seed takes one road whatever the threads' count and
// speed, and more threads only go further along it; its best layout so far
// never gets worse along the road. `poll` is called on the calling thread
// while trials run; it returns true when the run must stop.
// With several threads under a time limit alone, the threads run
// SearchLanes instead: the steady search on all of them, and a helper lane
// on what it leaves idle.
SearchOutcome Search(const Problem& problem, const SearchLimits& limits, const std::function<bool()>& poll);

// Whole searches side by side, one per entry of `threads` (the threads it
// runs on), with no waiting on each other: lane k searches from
// LaneSeed(limits.seed, k). Lane 0 is the steady search (under a time
// limit alone); the lanes beside it take the processor only where lane 0
// leaves it idle, and run the schedule of the clock: under a time limit a
// thread that is done takes the next variation at once, and their time
// goes by shares of the limit. The lanes' separations go on from the
// shortest strip any lane has cleared, except lane 0's, which only offers
// its strips, so lane 0 takes the road a single thread takes. The best
// lane's layout wins, of equal ones the lowest lane, so it is never worse
// than lane 0's; `trials` counts every lane's.
SearchOutcome SearchLanes(const Problem& problem, const SearchLimits& limits, const std::vector<int>& threads,
                          const std::function<bool()>& poll);
uint64_t LaneSeed(uint64_t seed, int lane);

// Seconds on a monotonic clock.
double Now();

}  // namespace tsl::general
