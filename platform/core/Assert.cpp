// Reporting of failed invariants.
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace plat {

// Prints the place, the expression and any message to stderr, then aborts, so control never
// returns to the failed check.
void AssertFailed(const char* expr, const char* file, int line, const char* message) {
    std::fprintf(stderr, "%s:%d: invariant failed: %s%s%s\n", file, line, expr, message ? ": " : "",
                 message ? message : "");
    std::fflush(stderr);
    std::abort();
}

}  // namespace plat
