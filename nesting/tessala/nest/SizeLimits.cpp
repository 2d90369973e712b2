// Size limits of a job (see SizeLimits.h).
#include "nesting/tessala/nest/SizeLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/Utilities.h"
#include "nesting/tessala/geometry/VertexReduction.h"

namespace tsl {
namespace {

// Holds only part of the limits. The smallest part area and side and the narrow limits live in
// Geo().limits, so Store and Load have to touch both places to move a complete set.
NestSizeLimits gLimits;

// The sides of the outlines measured in this job, by their corners: the
// size limits, the size classing and the grid runs measure the same
// outlines again. A hash of the corners finds them; the corners themselves
// decide.
struct MeasuredSides {
    std::vector<double> xs, ys;
    double least = 0, most = 0;
};
constexpr std::size_t kMeasuredKept = 2048;
// A multimap, because different outlines can share a hash; EdgeSides compares the corners of each
// match before it uses one.
std::unordered_multimap<std::uint64_t, MeasuredSides> gMeasured;

// Hashes the bit patterns in corner order, so the same outline listed from another start corner is
// measured anew. The shift brings high bits down, which the multiplication alone only carries
// upwards.
std::uint64_t CornerHash(const std::vector<double>& xs, const std::vector<double>& ys) {
    std::uint64_t h = 1469598103934665603ull ^ xs.size();
    for (std::size_t i = 0; i < xs.size(); ++i)
        for (const double d : {xs[i], ys[i]}) {
            std::uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
            h ^= h >> 29;
        }
    return h;
}

// min and max box side over the orientations (unturned and each edge on x).
void EdgeSides(const NestPolygon* p, double* least, double* most) {
    *least = 1e32;
    *most = 0;
    // Without corners the results stay at 1e32 and 0, which change nothing when Measure folds them
    // in with min and max.
    if (!p || p->count < 1) return;
    std::vector<double> xs, ys;
    const PolyVertex* v = p->head;
    for (int32_t i = 0; i < p->count; ++i, v = v->next) {
        xs.push_back(v->x);
        ys.push_back(v->y);
    }
    const std::uint64_t key = CornerHash(xs, ys);
    for (auto [at, end] = gMeasured.equal_range(key); at != end; ++at)
        if (at->second.xs == xs && at->second.ys == ys) {
            *least = at->second.least;
            *most = at->second.most;
            return;
        }
    const std::size_t n = xs.size();
    // Every orientation is measured on the points that can be extreme.
    std::vector<XY> pts(n);
    for (std::size_t i = 0; i < n; ++i) pts[i] = {xs[i], ys[i]};
    const std::vector<XY> ext = ExtremePointCandidates(pts);
    // Takes the direction (c, s) of an edge and measures the box with that edge laid on x. For a
    // right triangle with legs 3 and 4 the unturned box is 3 by 4 and the one on the hypotenuse 5
    // by 2.4, so least ends at 2.4 and most at 5.
    auto measure = [&](double c, double s) {
        // x c + y s and y c - x s are the turn by -s to the bit.
        const TurnedBox b = TurnedPointsBox(ext.data(), ext.size(), c, -s);
        const double w = b.maxX - b.minX, h = b.maxY - b.minY;
        *least = std::min(*least, std::min(w, h));
        *most = std::max(*most, std::max(w, h));
    };
    measure(1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const double dx = xs[(i + 1) % n] - xs[i], dy = ys[(i + 1) % n] - ys[i];
        const double len = std::hypot(dx, dy);
        // Coinciding neighbour corners give no direction, and dividing by their length would spoil
        // the turn.
        if (len < 1e-12) continue;
        measure(dx / len, dy / len);
    }
    // The store is emptied whole when full; a dropped outline is simply measured again.
    if (gMeasured.size() >= kMeasuredKept) gMeasured.clear();
    // Moves the corner lists away, so this has to stay after the last use of xs and ys.
    gMeasured.emplace(key, MeasuredSides{std::move(xs), std::move(ys), *least, *most});
}

void Store(SizeLimitSet& s) {
    const SizeLimits& g = Geo().limits;
    s.smallestPartArea = g.smallestPartArea;
    s.narrowLimit = g.narrowLimit;
    s.halfNarrowLimit = g.halfNarrowLimit;
    s.smallestPartSide = g.smallestPartSide;
    s.largestPartSide = gLimits.largestPartSide;
    s.lastSizedPart = gLimits.lastSizedPart;
}

// The smallest gap side and smallest main part side belong to neither set and keep their values
// across a switch.
void Load(const SizeLimitSet& s) {
    SizeLimits& g = Geo().limits;
    g.smallestPartArea = s.smallestPartArea;
    g.narrowLimit = s.narrowLimit;
    g.halfNarrowLimit = s.halfNarrowLimit;
    g.smallestPartSide = s.smallestPartSide;
    gLimits.largestPartSide = s.largestPartSide;
    gLimits.lastSizedPart = s.lastSizedPart;
}

// Folds the listed part types into the current limits without resetting them; `second` selects
// which remaining quantity must be above zero for a type to count.
void Measure(const PartRef* list, bool second) {
    SizeLimits& g = Geo().limits;
    for (const PartRef* r = list; r; r = r->next) {
        const PartType* pt = r->partType;
        if (!pt || (second ? pt->extraLeft : pt->quantityLeft) <= 0) continue;
        double least, most;
        EdgeSides(pt->outline, &least, &most);
        gLimits.largestPartSide = std::max(gLimits.largestPartSide, most);
        g.smallestPartSide = std::min(g.smallestPartSide, least);
        if (Engine().gridNesting) gLimits.smallestGapSide = std::min(gLimits.smallestGapSide, MinGapEdgeWidth(pt));
        g.smallestPartArea = std::min(g.smallestPartArea, pt->outlineArea);
        gLimits.lastSizedPart = pt;
    }
    // Derived again after each pass, so both follow the smallest side: a side of 10 gives limits
    // of 10 and 5.
    g.narrowLimit = g.smallestPartSide;
    g.halfNarrowLimit = g.smallestPartSide / 2;
}

}  // namespace

NestSizeLimits& NestLimits() { return gLimits; }
// Fresh limits also have capture set, so the next SaveRestoreState call with mode 0 or 1 fills
// both sets.
void ResetNestLimits() {
    gLimits = NestSizeLimits{};
    gMeasured.clear();
}

double MinEdgeWidth(const PartType* pt) {
    double least, most;
    EdgeSides(pt->outline, &least, &most);
    return least;
}

double MinGapEdgeWidth(const PartType* pt) {
    double least, most;
    EdgeSides(pt->spacedOutline ? pt->spacedOutline : pt->outline, &least, &most);
    return least;
}

double MaxEdgeLength(const PartType* pt) {
    double least, most;
    EdgeSides(pt->outline, &least, &most);
    return most;
}

void SmallestMainPartSideOf(const PartRef* mainList) {
    double least = 1e32;
    bool any = false;
    for (const PartRef* r = mainList; r; r = r->next)
        if (r->partType && r->partType->quantityLeft > 0) {
            least = std::min(least, MinEdgeWidth(r->partType));
            any = true;
        }
    // With no main quantity left the result is 0, not the 1e32 start value.
    gLimits.smallestMainPartSide = any ? least : 0;
}

// Restarts only the smallest area and side; the largest side and the smallest gap side carry on
// from earlier calls.
void ComputeSizeLimits(const PartRef* runList) {
    SizeLimits& g = Geo().limits;
    g.smallestPartArea = 1e32;
    g.smallestPartSide = 1e32;
    Measure(runList, false);
}

void ExtendSizeLimits(const PartRef* runList) { Measure(runList, true); }

// Set A is taken from whatever limits are current at the first call after a capture request, so
// ComputeSizeLimits has to run before it. The run list is read only during that capture.
void SaveRestoreState(int mode, const PartRef* runList) {
    if (mode == 2) {
        gLimits.setA = gLimits.setB = SizeLimitSet{};
        gLimits.capture = 1;
        return;
    }
    if (gLimits.capture) {
        Store(gLimits.setA);
        ExtendSizeLimits(runList);
        Store(gLimits.setB);
        gLimits.capture = 0;
        // The limits now include the second quantities, so set B is the active one; a mode 0 call
        // goes on below to switch back to A.
        gLimits.activeSet = 1;
    }
    if (mode == 1 && gLimits.activeSet == 0) {
        // The outgoing set is stored before the other is loaded, so changes made while it was
        // active survive the switch.
        Store(gLimits.setA);
        Load(gLimits.setB);
        gLimits.activeSet = 1;
    } else if (mode == 0 && gLimits.activeSet == 1) {
        Store(gLimits.setB);
        Load(gLimits.setA);
        gLimits.activeSet = 0;
    }
}

}  // namespace tsl
