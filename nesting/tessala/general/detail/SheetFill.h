// Filling a sheet further once the bottom-left trials leave copies over.
//
// Reordering bottom-left trials cannot lay a copy where no order leaves a
// free place for it. This phase works on the best layout itself: it adds a
// left-over copy (of the largest type that could still fit by area) at the
// place where it overlaps the laid copies least and moves the copies apart
// with the strip separation's machinery, in the fixed sheet (SheetSeparator).
// A layout that clears, confirmed by the exact outline test, holds more
// placed area and is kept; a copy that cannot be cleared within its budget
// is dropped for the next smaller type. Once no type fits, a laid copy is
// exchanged for a larger left-over one, and the budget of a try grows.
//
// Runs on plain data and is re-entrant: several seeded fills may run on
// threads of their own over one problem.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "nesting/tessala/general/detail/StripSeparation.h"

namespace tsl::general {

// The layout with the most placed area any of several fills running side
// by side has cleared: one that falls behind goes on from it.
class SharedFill {
public:
    // Keeps the layout when it holds more placed area.
    void Offer(const std::vector<Placed>& placed, double area);
    // The kept layout, when it holds more than `area`.
    bool Take(double area, std::vector<Placed>& placed, double& itsArea) const;

private:
    mutable std::mutex lock_;
    std::vector<Placed> placed_;
    double area_ = 0;
};

struct FillLimits {
    double deadline = 0;  // on the Now() clock; 0: none
    int64_t moves = 0;    // copies moved at most; 0: none (then a deadline)
    uint64_t seed = 1;
    // Shared with the fills running beside this one; none: alone (the
    // layout then depends on the seed and the moves only).
    SharedFill* shared = nullptr;
    // The patience of the first tries (0: the least); a fill that goes on
    // from where one ended starts from that one's.
    int patience = 0;
};

struct FillOutcome {
    Trial best;  // the start, or an exact layout with more placed area
    bool improved = false;
    int64_t moves = 0;
    int32_t added = 0;  // copies added (an exchange counts as none)
    int patience = 0;   // of the last tries
};

// True when the phase can work on the problem from `start`: some copy is
// left over, and the copies are few enough for the separator.
bool CanFill(const Problem& problem, const Trial& start);

// Starting from `start`, an exact layout in the problem's sheet, adds
// left-over copies until none fits, the limits are spent or `stop` is set.
// Deterministic for the seed when only `moves` bounds it.
FillOutcome FillSheet(const Problem& problem, const Trial& start, const FillLimits& limits,
                      const std::atomic<bool>& stop);

}  // namespace tsl::general
