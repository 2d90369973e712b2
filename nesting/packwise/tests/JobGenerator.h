// Generated grid jobs in the job text of SendJob: one to four part types
// from the families rect, L, T, U, comb, star, convex, triangle, disc and
// holed, each turned by a random angle about a random reference point and
// sent as shuffled, partly reversed lines; free rotation with steps of 1-90
// degrees or fixed angle lists (pairs at 0 and pi, the four axes, one
// angle); 2-400 copies; gaps, kerfs, margins, corners, directions,
// part in part and the leftover fill on or off at random.
#pragma once

#include <string>

namespace packwise::test {

std::string GenerateJob(unsigned seed);

}  // namespace packwise::test
