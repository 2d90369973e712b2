// The runtime folder of a session that gives none. Without
// $XDG_RUNTIME_DIR, plat::RuntimeFolder() is /tmp/korven-<uid>/korven
// (~/.cache/korven-run/korven when someone else owns /tmp/korven-<uid>), the
// same folder it is once EnsureRuntimeDir() has set the variable.
#pragma once

namespace plat {

// Sets $XDG_RUNTIME_DIR to /tmp/korven-<uid> (mode 0700, ours) when the
// session gives none, so that libraries asking for the runtime folder (Qt)
// find a private one without a warning. Once per process, at start-up,
// before threads start. (In Paths.cpp, beside RuntimeFolder.)
void EnsureRuntimeDir();

}  // namespace plat
