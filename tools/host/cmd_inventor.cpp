// inventor-capture: has a running Inventor write the flat pattern of its
// active sheet-metal part as DXF (libinventor.so, opened by name). No such
// program runs on Linux, so this answers "no capture" unless an automation
// application of that name is running in the process.
//
//   inventor-capture
#include <ostream>

#include "platform/com/Com.h"
#include "tools/host/Command.h"

namespace {

int Run(host::Context& ctx, const host::Args&) {
    static const bool initialised = (win::CoInitialize(nullptr), true);
    (void)initialised;
    win::HMODULE h = ctx.Library("inventor");
    if (h == nullptr) return host::kFailed;
    auto capture = plat::GetProc<int (*)(int, char*)>(h, "Inventor_Capture");
    if (capture == nullptr) {
        ctx.err << "error: libinventor.so has no Inventor_Capture\n";
        return host::kFailed;
    }
    char path[260] = {};
    if (capture(0, path) != 0) {
        ctx.err << "error: no capture (no running Inventor with a sheet-metal part)\n";
        return host::kFailed;
    }
    ctx.out << "dxf: " << path << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"inventor-capture", "",
                                  "the flat pattern of a running Inventor's sheet-metal part as DXF (inventor)", 0, 0,
                                  Run});

}  // namespace
