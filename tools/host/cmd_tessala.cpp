// tessala: replay a nesting job from a .tsl file through Tessala.dll
// (libTessala.so, opened by name) and print what the inquiries answer.
//
//   tessala JOB.tsl [SYSTEM_DIR [WORK_DIR]]
//
// SYSTEM_DIR holds the engine's control and message files and receives its
// log quill.err; by default the tessala/ folder beside this program, where
// the build installs them. WORK_DIR receives setting.dat and input.dat; by
// default the current folder.
#include <cstdint>
#include <ostream>
#include <string>

#include "nesting/tessala/Tessala.h"
#include "platform/core/Paths.h"
#include "tools/host/Command.h"

namespace {

int32_t g_reportedError = 0;
void OnNestError(int32_t code) { g_reportedError = code; }

struct Api {
    decltype(&NInitNest) init = nullptr;
    decltype(&NReadTsl) readTsl = nullptr;
    decltype(&NStartNest) start = nullptr;
    decltype(&NEndNest) end = nullptr;
    decltype(&NGetVersion) version = nullptr;
    decltype(&NGetTotalSheetNo) totalSheets = nullptr;
    decltype(&NGetSheetRepeatNo) repeat = nullptr;
    decltype(&NGetTotalZone) zones = nullptr;
    decltype(&NGetTotalGridNo) gridCount = nullptr;
    decltype(&NGetGridData) grid = nullptr;
    decltype(&NInqNestedSheet) sheet = nullptr;
    decltype(&NInqNestedPart) part = nullptr;
    decltype(&NInqTotalPartNoInJob) totalParts = nullptr;
    decltype(&NInqTotalNestedPartNoInJob) jobPart = nullptr;
};

template <class F>
bool Resolve(host::Context& ctx, win::HMODULE h, const char* name, F& out) {
    out = reinterpret_cast<F>(win::GetProcAddress(h, name));
    if (!out) ctx.err << "error: " << name << " not found in Tessala.dll\n";
    return out != nullptr;
}

bool ResolveAll(host::Context& ctx, win::HMODULE h, Api& a) {
    return Resolve(ctx, h, "NInitNest", a.init) && Resolve(ctx, h, "NReadTsl", a.readTsl) &&
           Resolve(ctx, h, "NStartNest", a.start) && Resolve(ctx, h, "NEndNest", a.end) &&
           Resolve(ctx, h, "NGetVersion", a.version) &&
           Resolve(ctx, h, "NGetTotalSheetNo", a.totalSheets) &&
           Resolve(ctx, h, "NGetSheetRepeatNo", a.repeat) && Resolve(ctx, h, "NGetTotalZone", a.zones) &&
           Resolve(ctx, h, "NGetTotalGridNo", a.gridCount) && Resolve(ctx, h, "NGetGridData", a.grid) &&
           Resolve(ctx, h, "NInqNestedSheet", a.sheet) && Resolve(ctx, h, "NInqNestedPart", a.part) &&
           Resolve(ctx, h, "NInqTotalPartNoInJob", a.totalParts) &&
           Resolve(ctx, h, "NInqTotalNestedPartNoInJob", a.jobPart);
}

void PrintResults(host::Context& ctx, const Api& a) {
    const int32_t sheets = a.totalSheets();
    ctx.out << "nested sheets: " << sheets << "\n";
    for (int32_t n = 1; n <= sheets; ++n) {
        char stock[TSL_TEXT_BUFFER_SIZE] = "";
        double x = 0, y = 0, area = 0, net = 0, w = 0, h = 0;
        int32_t parts = 0;
        a.sheet(n, stock, &x, &y, &parts, &area, &net, &w, &h);
        ctx.out << "sheet " << n << ": repeat " << a.repeat(n) << ", stock "
                << (stock[0] ? stock : "(rectangular)") << " " << x << " x " << y << ", used " << w
                << " x " << h << ", " << parts << " part types, contour area " << area << " (net "
                << net << ")\n";
        for (int32_t j = 1; j <= parts; ++j) {
            char name[TSL_TEXT_BUFFER_SIZE] = "";
            int32_t count = 0, required = 0;
            if (a.part(n, j, &count, &required, name))
                ctx.out << "  part " << name << ": " << count << " placed, " << required << " required\n";
        }
        const int32_t grids = a.gridCount(n);
        for (int32_t g = 1; g <= grids; ++g) {
            char text[TSL_TEXT_BUFFER_SIZE] = "";
            if (a.grid(n, g, text)) ctx.out << "  grid " << g << ": " << text << "\n";
        }
        double zones[TSL_ZONE_MAX];
        const int32_t z = a.zones(n, zones, TSL_ZONE_MAX);
        for (int32_t i = 0; i < z; ++i) ctx.out << (i ? " " : "  zones: ") << zones[i];
        if (z) ctx.out << "\n";
    }
    const int32_t types = a.totalParts();
    ctx.out << "part types in the job: " << types << "\n";
    for (int32_t j = 1; j <= types; ++j) {
        char name[TSL_TEXT_BUFFER_SIZE] = "";
        int32_t nested = 0, required = 0;
        if (a.jobPart(j, &nested, &required, name))
            ctx.out << "  " << name << ": " << nested << " of " << required << " nested\n";
    }
}

int Run(host::Context& ctx, const host::Args& args) {
    win::HMODULE h = ctx.Library("Tessala.dll");
    if (!h) return host::kFailed;
    Api a;
    if (!ResolveAll(ctx, h, a)) return host::kFailed;
    const std::string sys =
        args.size() > 1 ? args[1] : (plat::ExecutableFolder() / "tessala").string() + "/";
    const std::string work = args.size() > 2 ? args[2] : std::string(".");
    char version[8] = "";
    a.version(version);
    ctx.out << "Tessala " << version << ", system directory " << sys << "\n";

    int32_t rc = a.init(sys.c_str(), work.c_str());
    if (rc != -1) {
        ctx.err << "error: NInitNest failed with error " << rc << " (see " << sys << "quill.err)\n";
        a.end();
        return host::kFailed;
    }
    rc = a.readTsl(args[0].c_str());
    if (rc != -1) {
        ctx.err << "error: NReadTsl of '" << args[0] << "' failed with error " << rc << "\n";
        a.end();
        return host::kFailed;
    }
    g_reportedError = 0;
    rc = a.start(OnNestError, 0);
    ctx.out << "NStartNest: " << rc
            << (rc == -1 ? " (completed)" : rc == 0 ? " (stopped)" : " (error)") << "\n";
    if (g_reportedError) ctx.out << "error callback: " << g_reportedError << "\n";
    PrintResults(ctx, a);
    a.end();
    if (rc > 0) {
        ctx.err << "error: the nest ended with error " << rc << " (texts in " << sys << "error.msg)\n";
        return host::kFailed;
    }
    return host::kOk;
}

const host::CommandRegistrar reg({"tessala", "JOB.tsl [SYSTEM_DIR [WORK_DIR]]",
                                  "replay a nesting job through Tessala.dll and print the inquiries",
                                  1, 3, Run});

}  // namespace
