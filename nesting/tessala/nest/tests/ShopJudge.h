// The judge of the shop jobs (ShopJobs.h), independent of the engine's
// geometry: it places the shapes the job was made of by the host's
// placement rule and checks them with the Boost.Geometry oracle.
// Arcs are judged exactly where that is plain (disc to disc by their
// centres, a disc to any outline by its centre's distance) and elsewhere by
// polygons that bound the true shape from the safe side: a part's outline
// from outside, its holes from inside, a stock's outline from inside and
// its holes from outside, within a sagitta of 0.0005 (allowed for in the
// spacing). Overlaps thinner than 0.001 (twice their area over their
// perimeter) count as touching, as gaps short of the spacing by less do.
// A run that ends with an error, a part outside its stock or in
// a clamp, two parts overlapping or closer than the spacing, a refused
// angle, more copies of a part type than ordered, or counts that differ
// from what the engine reports, are each a violation.
#pragma once

#include <string>

#include "nesting/tessala/nest/tests/JobRunner.h"
#include "nesting/tessala/nest/tests/ShopJobs.h"

namespace tsltest {

// Empty when the run and its layouts are sound, else what is wrong.
std::string JudgeShopJob(const ShopJob& job, const JobOutcome& r);

}  // namespace tsltest
