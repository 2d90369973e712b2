// Invariant checks that stay on in release builds: a broken invariant is a
// bug, and stopping beats going on with a wrong model.
#pragma once

namespace plat {
[[noreturn]] void AssertFailed(const char* expr, const char* file, int line, const char* message);
}

#define PLAT_ASSERT(cond) \
    ((cond) ? static_cast<void>(0) : ::plat::AssertFailed(#cond, __FILE__, __LINE__, nullptr))
#define PLAT_ASSERT_MSG(cond, message) \
    ((cond) ? static_cast<void>(0) : ::plat::AssertFailed(#cond, __FILE__, __LINE__, (message)))
