// The arc-rich jobs of the nesting soak: parametric parts whose outlines
// are mostly arcs, as a CAD drawing gives them. Rounded and slotted plates
// (corner radii down to a hundredth of a millimetre), rings and ring
// segments, L, T and U shapes filleted at every corner (concave fillets
// too), combs, filleted stars, toothed wheels with every tooth corner
// filleted, flanges with a bore and bolt holes, tiny parts beside plates
// that nearly fill the sheet, hundreds of copies of small parts, sheets
// barely wider than the parts, spacings up to 45 mm and lists of angles; in
// true shape, grid option 0 and 1, strips as long as the parts and group
// packing. The jobs are ShopJobs, so the shop judge weighs them with arcs
// bounded from the safe side.
#pragma once

#include <string>
#include <vector>

#include "nesting/tessala/nest/tests/ShopJobs.h"

namespace tsltest {

// The kinds of arc-rich job, each seed making one: kind (seed - 1) % count.
int ArcShopKindCount();
ShopJob MakeArcShopJob(unsigned seed);

// A run may take its search limit and this much more to finish (seconds,
// for the slowest tree the tests run in: sanitized, little optimised).
inline constexpr double kArcFinishSeconds = 60;

// The arc-rich job of `seed` run from its .tsl text (kept as
// keepDir/arc_SEED.tsl when keepDir is given) with search limit `time`,
// and judged by the shop judge; a run past its limit and the finish is a
// fault too. Prints a line per job (per faulty job when quiet); true when
// sound.
bool RunArcShopSeed(unsigned seed, double time, bool quiet, const std::string& keepDir);

// The seeds the soak runs by default: every kind a few times, cheap enough
// for the test run.
const std::vector<unsigned>& ArcShopSeeds();

}  // namespace tsltest
