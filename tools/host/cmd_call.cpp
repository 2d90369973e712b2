// call: call an exported C function that takes and returns ints.
#include <ostream>

#include "tools/host/Command.h"

namespace {

// The argument count picks the function type: the C calling convention
// needs the exact arity, so only the forms below can be called.
int Invoke(void* fn, const std::vector<int>& v) {
    switch (v.size()) {
        case 0: return reinterpret_cast<int (*)()>(fn)();
        case 1: return reinterpret_cast<int (*)(int)>(fn)(v[0]);
        case 2: return reinterpret_cast<int (*)(int, int)>(fn)(v[0], v[1]);
        case 3: return reinterpret_cast<int (*)(int, int, int)>(fn)(v[0], v[1], v[2]);
        default: return reinterpret_cast<int (*)(int, int, int, int)>(fn)(v[0], v[1], v[2], v[3]);
    }
}

int Run(host::Context& ctx, const host::Args& args) {
    std::vector<int> values;
    for (std::size_t i = 2; i < args.size(); ++i) {
        int v = 0;
        if (!host::ParseIntArg(args[i], v)) {
            ctx.err << "error: '" << args[i] << "' is not an int\n";
            return host::kUsage;
        }
        values.push_back(v);
    }
    win::HMODULE h = ctx.Library(args[0]);
    if (!h) return host::kFailed;
    void* fn = win::GetProcAddress(h, args[1].c_str());
    if (!fn) {
        ctx.err << "error: " << args[1] << " not found in " << args[0] << "\n";
        return host::kFailed;
    }
    const int result = Invoke(fn, values);
    ctx.out << args[1] << "(";
    for (std::size_t i = 0; i < values.size(); ++i) ctx.out << (i ? ", " : "") << values[i];
    ctx.out << ") = " << result << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"call", "LIB SYMBOL [INT ...]",
                                  "call SYMBOL of LIB with up to four int arguments and print its int result", 2,
                                  6, Run});

}  // namespace
