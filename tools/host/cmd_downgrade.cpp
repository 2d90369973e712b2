// downgrade: a part file of the newer layout (version word 52 and up, as
// CadReader writes them) to the older layout the part loaders read, through
// PartDowngrade.dll (libPartDowngrade.so, opened by name).
//
//   downgrade IN.prt OUT.prt
//
// Prints "converted: OUT" and exits 0 when the library returned 1; else
// prints "error: ..." and exits 1 (no output file is left).
#include <cstdint>
#include <ostream>

#include "tools/host/Command.h"

namespace {

int Run(host::Context& ctx, const host::Args& args) {
    win::HMODULE h = ctx.Library("PartDowngrade.dll");
    if (h == nullptr) return host::kFailed;
    auto convert = plat::GetProc<std::int16_t (*)(const char*, const char*)>(h, "ConvertPartFrom52To51");
    if (convert == nullptr) {
        ctx.err << "error: PartDowngrade has no ConvertPartFrom52To51\n";
        return host::kFailed;
    }
    if (convert(args[0].c_str(), args[1].c_str()) != 1) {
        ctx.err << "error: " << args[0] << " could not be converted (not a readable part of the newer layout)\n";
        return host::kFailed;
    }
    ctx.out << "converted: " << args[1] << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"downgrade", "IN.prt OUT.prt",
                                  "converts a part file of the newer layout to the older one (PartDowngrade)", 2, 2,
                                  Run});

}  // namespace
