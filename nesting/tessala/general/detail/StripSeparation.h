// Shortening a laid-out strip by overlap minimisation.
//
// Bottom-left trials end where their order puts the last copy, and small
// changes of the order rarely move that end. This phase works on the
// layout itself: it cuts the strip a little below the best length (a band
// taken out at a place drawn anew each time, the copies above it coming
// down), and then moves one overlapping copy at a time to the position and
// angle (from its type's list) where it overlaps the others least, looked
// for by samples, along lines through the copy and by a descent. Overlap is the depth of the copy's reference
// point inside the exact no-fit polygons the placer uses (the deepest of
// their convex pieces; in the strip, any overlap counts at least a small
// floor), weighted per pair; pairs that stay in overlap
// weigh more and more (guided local search), so the copies that block a
// fit are the ones that give way. A strip with no overlap left, confirmed
// by the exact outline test, is the new best and is cut again; a strip
// that cannot be cleared within its budget is given up for the best so far
// and a smaller cut is tried.
//
// Runs on plain data and is re-entrant: several seeded separations may run
// on threads of their own over one problem.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "nesting/tessala/general/detail/BottomLeft.h"

namespace tsl::general {

// The shortest layout any of several separations running side by side
// has cleared: one that falls behind goes on from it rather than spend its
// time on a longer strip.
class SharedStrip {
public:
    // Keeps the layout (of every copy, `length` long) when it is shorter.
    void Offer(const std::vector<Placed>& placed, double length);
    // The kept layout, when it is shorter than `length`.
    bool Take(double length, std::vector<Placed>& placed, double& itsLength) const;

private:
    mutable std::mutex lock_;
    std::vector<Placed> placed_;
    double length_ = 0;
};

struct SeparationLimits {
    double deadline = 0;  // on the Now() clock; 0: none
    int64_t moves = 0;    // copies moved at most; 0: none (then a deadline)
    uint64_t seed = 1;
    // Shared with the separations running beside this one; none: alone
    // (the layout then depends on the seed and the moves only).
    SharedStrip* shared = nullptr;
    // False: this separation only offers its layouts to the shared strip and
    // never goes on from another's, so it runs as it would alone.
    bool takeShared = true;
    // True: goes on from any shorter shared strip, not only one well ahead
    // (near the deadline, where a run has no time left to catch up).
    bool takeAnyShorter = false;
};

struct SeparationOutcome {
    Trial best;            // the start, or a shorter exact layout of every copy
    bool improved = false;
    int64_t moves = 0;     // copies moved
    int32_t strips = 0;    // shorter strips cleared
};

// True when the phase can work on the problem: its orientations and copies
// are few enough for the pair tables it keeps.
bool CanSeparate(const Problem& problem, const Trial& start);

// Starting from `start`, a complete layout of every copy, looks for shorter
// ones until the limits are spent or `stop` is set. Deterministic for the
// seed when only `moves` bounds it.
SeparationOutcome SeparateStrip(const Problem& problem, const Trial& start, const SeparationLimits& limits,
                                const std::atomic<bool>& stop);

// The separator's core for layouts in the problem's fixed sheet (its whole
// width and length), used by the sheet fill (SheetFill.h). One instance
// keeps its no-fit polygons and its random stream across calls; the limits
// bound all its calls together.
class SheetSeparator {
public:
    SheetSeparator(const Problem& problem, const SeparationLimits& limits, const std::atomic<bool>& stop);
    ~SheetSeparator();
    SheetSeparator(const SheetSeparator&) = delete;
    SheetSeparator& operator=(const SheetSeparator&) = delete;

    // Moves the copies of `placed` (which may overlap) apart, the last
    // `fresh` first to where they overlap the rest least. True, with the
    // cleared layout (confirmed on the outlines) in `placed`, when no overlap
    // is left within `patience` rounds without progress and `moves` moves;
    // false leaves `placed` as it was.
    bool Clear(std::vector<Placed>& placed, int fresh, int patience, int64_t moves);
    int64_t Moves() const;
    // The limits are spent or the stop is set.
    bool Spent();

private:
    struct Core;
    std::unique_ptr<Core> core_;
};

// True when the separator can work on `copies` copies in the problem's sheet.
bool CanSeparateInSheet(const Problem& problem, std::size_t copies);

}  // namespace tsl::general
