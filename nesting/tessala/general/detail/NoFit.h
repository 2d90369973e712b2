// No-fit polygons of the general placement, on plain data and re-entrant.
//
// The no-fit polygon of a moving polygon b about a fixed polygon a is the
// set of translations of b at which the two overlap. It is kept as the union
// of convex pieces: a and b are split into convex pieces, and every piece of
// a summed with every piece of b turned through a half turn is one convex
// piece of the union (concavities and holes of the result come out exact,
// no hull is taken). The boundary of the union is kept as segments: its
// corners and the crossings of the boundaries of different no-fit polygons
// are where a bottom-left placement can end.
//
// Edges of a piece that lie slanted are pushed out by a small clearance, so
// parts that meet at slanted edges or corners stay that far apart and no
// rounding of a later transformation can make them cross; edges along the
// axes keep exact contact, so rows of rectangles still fit exactly.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <atomic>
#include <mutex>
#include <vector>

#include "nesting/tessala/general/detail/FlatGeometry.h"

namespace tsl::general {

// A convex polygon, counter-clockwise, with its box.
struct Convex {
    std::vector<Pt> v;
    // Per edge (corner k to k + 1): it lies on the polygon's outline, not on
    // an inner diagonal (kept on the pieces of an outline only).
    std::vector<char> outer;
    // Per edge its length, set with the box (the inside test meets every
    // piece many times).
    std::vector<double> length;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

struct Segment {
    Pt a, b;
};

struct NoFit {
    std::vector<Convex> pieces;
    std::vector<Segment> boundary;  // of the union of the pieces
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::size_t Points() const;
};

// The polygon split into convex pieces (ear cutting, then every diagonal
// whose removal leaves a convex piece is removed).
std::vector<Convex> ConvexPieces(const Poly& p);

// At most `most` convex pieces that cover `pieces`: while there are more,
// the two whose convex hull adds least area to theirs are replaced by that
// hull. A no-fit polygon costs about the square of the product of its
// polygons' piece counts, so outlines of many arcs (toothed wheels, filleted
// stars) are placed by pieces that cover them: their no-fit polygons hold
// the true ones, and a placement against them never overlaps. Pieces kept
// as they were keep their edge flags; a hull's edges all count as outline.
// Once `late` says the run's time is spent, the rest of the merging joins
// neighbours in the list two by two: a looser cover, found at once.
std::vector<Convex> BoundPieces(std::vector<Convex> pieces, std::size_t most,
                                const std::function<bool()>& late = {});

// The no-fit polygon of b (given by its convex pieces) moving about a.
NoFit MakeNoFit(const std::vector<Convex>& a, const std::vector<Convex>& b, double clearance);

// True when (x, y) lies inside c by more than tol.
bool InsideConvex(const Convex& c, double x, double y, double tol);

// The no-fit polygons of one placement problem, made on first use by any
// trial thread and shared by all. Bounded: once it holds `pointLimit`
// corners, new polygons are made for the caller and not kept.
class NoFitCache {
public:
    NoFitCache(int fixedCount, int movingCount, std::size_t pointLimit);
    std::shared_ptr<const NoFit> Get(int fixed, int moving, const std::function<NoFit()>& make);
    // The kept polygon, or null when it is not (yet) kept: no lock and no
    // count of owners, so trials on many threads do not queue for the
    // cache or share a counter; the polygon lives as long as the cache.
    const NoFit* Find(int fixed, int moving) const {
        const std::size_t at = static_cast<std::size_t>(fixed) * static_cast<std::size_t>(moving_) + static_cast<std::size_t>(moving);
        return at < known_.size() ? known_[at].load(std::memory_order_acquire) : nullptr;
    }
    std::size_t Points() const;

private:
    mutable std::mutex lock_;
    int moving_ = 0;
    std::vector<std::shared_ptr<const NoFit>> slots_;
    // slots_' polygons, published once each is kept.
    std::vector<std::atomic<const NoFit*>> known_;
    std::size_t points_ = 0, limit_ = 0;
};

}  // namespace tsl::general
