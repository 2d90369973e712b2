// load: open a library by name and check the symbols a host would call.
#include <ostream>

#include "tools/host/Command.h"

namespace {

// Opens the library named by the first argument through the context, then looks up every further
// argument in it as a symbol. Each lookup is reported before the missing ones are counted up into
// a failure.
int Run(host::Context& ctx, const host::Args& args) {
    win::HMODULE h = ctx.Library(args[0]);
    if (!h) return host::kFailed;
    char path[4096];
    win::GetModuleFileName(h, path, sizeof path);
    ctx.out << "loaded " << args[0] << " from " << path << "\n";
    int missing = 0;
    // Index 0 is the library's own name. With no symbols given the loop does not run and the
    // command succeeds.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const bool found = win::GetProcAddress(h, args[i].c_str()) != nullptr;
        ctx.out << "  " << args[i] << ": " << (found ? "found" : "missing") << "\n";
        missing += found ? 0 : 1;
    }
    if (missing) {
        ctx.err << "error: " << missing << " symbol" << (missing > 1 ? "s" : "") << " missing in " << args[0] << "\n";
        return host::kFailed;
    }
    return host::kOk;
}

const host::CommandRegistrar reg({"load", "LIB [SYMBOL ...]",
                                  "load a library (\"X.dll\" is libX.so) and report each symbol found or missing",
                                  1, -1, Run});

}  // namespace
