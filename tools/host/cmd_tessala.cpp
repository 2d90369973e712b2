// tessala: replay a nesting job from a .tsl file through Tessala.dll
// (libTessala.so, opened by name) and print what the inquiries answer.
//
//   tessala JOB.tsl [SYSTEM_DIR [WORK_DIR]]
//
// SYSTEM_DIR holds the engine's control and message files and receives its
// log quill.err; by default the tessala/ folder beside this program, where
// the build installs them. WORK_DIR receives setting.dat and input.dat; by
// default the current folder.
//
// Then every nested sheet n is drawn from the part outlines of the .tsl
// itself: WORK_DIR/<job>-<n>.svg and WORK_DIR/<job>-<n>.dxf, with a line
// per sheet and a total line giving the net part area placed over the area
// of the sheets used (repeats counted).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>
#include <ostream>
#include <string>

#include "nesting/tessala/Tessala.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "tools/host/Command.h"
#include "tools/host/layout/TslOutlines.h"

namespace {

// NStartNest takes a plain function, so the callback has no context to write to and leaves its
// code in this variable. Run clears it before the nest and reads it afterwards. If the callback
// fires more than once, the last code is kept.
int32_t g_reportedError = 0;
void OnNestError(int32_t code) { g_reportedError = code; }

// The entry points of the library, looked up by name at run time. The decltype takes each
// signature from Tessala.h, so a changed declaration shows up at compile time where a call no
// longer fits. The pointers are to be used only after ResolveAll has returned true.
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

// F is deduced from the field passed in, and the cast trusts it: nothing checks that the name and
// the field belong together, so each pair in ResolveAll has to be matched by hand.
template <class F>
bool Resolve(host::Context& ctx, win::HMODULE h, const char* name, F& out) {
    out = reinterpret_cast<F>(win::GetProcAddress(h, name));
    if (!out) ctx.err << "error: " << name << " not found in Tessala.dll\n";
    return out != nullptr;
}

// The && chain stops at the first name that is missing, so one error is printed and the later
// pointers stay null.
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

// Asks the engine for its results and prints them, so it has to run between NStartNest and
// NEndNest. Sheets, parts and grids are numbered from 1 in these calls, while the zones come back
// in an ordinary array counted from 0.
void PrintResults(host::Context& ctx, const Api& a) {
    const int32_t sheets = a.totalSheets();
    ctx.out << "nested sheets: " << sheets << "\n";
    for (int32_t n = 1; n <= sheets; ++n) {
        // The buffers and numbers are set afresh for every sheet, so nothing from the sheet before
        // can be printed again. A stock name that is still empty after the call is shown as
        // "(rectangular)".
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
            // An inquiry that returns zero is passed over without a message, and the numbering of
            // the others is unaffected.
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
        // The first value carries the label and the later ones a blank, so a sheet with no zones
        // prints no line at all.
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

// The pictures of every nested sheet and the utilisation lines.
bool WriteLayouts(host::Context& ctx, const Api& a, const hostlayout::OutlineMap& outlines, const std::string& job,
                  const std::string& work) {
    const int32_t sheets = a.totalSheets();
    // The pictures of all sheets are written together or not at all: a run
    // that cannot write its last picture leaves no new picture beside the
    // old ones of an earlier run.
    std::vector<plat::FileOutput> files;
    // The report lines are collected here and printed only after the files have been written, so a
    // failed write does not leave a report of pictures that do not exist.
    std::string lines;
    int64_t sheetsUsed = 0, partsPlaced = 0;
    double partArea = 0, sheetArea = 0;
    for (int32_t n = 1; n <= sheets; ++n) {
        char stock[TSL_TEXT_BUFFER_SIZE] = "";
        double x = 0, y = 0, area = 0, net = 0, w = 0, h = 0;
        int32_t types = 0;
        a.sheet(n, stock, &x, &y, &types, &area, &net, &w, &h);
        hostlayout::SheetPicture picture;
        picture.width = x;
        picture.height = y;
        const int32_t grids = a.gridCount(n);
        for (int32_t g = 1; g <= grids; ++g) {
            char text[TSL_TEXT_BUFFER_SIZE] = "";
            // A grid the engine does not return is skipped, but a text that cannot be expanded
            // ends the function. No picture has been written at that point, since files is handed
            // over only after the loop.
            if (a.grid(n, g, text) && !hostlayout::ExpandGridText(text, picture.placements)) {
                ctx.err << "error: layout " << n << ": unreadable grid '" << text << "'\n";
                return false;
            }
        }
        double placedArea = 0;
        for (const hostlayout::Placement& p : picture.placements) {
            auto it = outlines.find(p.name);
            // The full name is tried first, then the name without its first two characters: if
            // "AB12" has no outline, "12" is looked up. The length test makes sure something is
            // left to look up. A part found under neither name adds no area, yet still counts as a
            // placed part below.
            if (it == outlines.end() && p.name.size() > 2) it = outlines.find(p.name.substr(2));
            if (it != outlines.end()) placedArea += it->second.netArea;
        }
        const std::string base = (std::filesystem::path(work) / (job + "-" + std::to_string(n))).string();
        files.push_back({base + ".svg", hostlayout::SvgText(picture, outlines)});
        files.push_back({base + ".dxf", hostlayout::DxfText(picture, outlines)});
        const int32_t r = a.repeat(n);
        // Net part area over the full sheet: 1,500,000 placed on 1000 x 2000 gives 75 %. A sheet
        // without area gives 0 instead of a division by zero.
        const double u = x * y > 0 ? 100 * placedArea / (x * y) : 0;
        char line[160];
        std::snprintf(line, sizeof line, "layout %d: %d sheets, %zu parts, utilisation %.2f %%", n, r,
                      picture.placements.size(), u);
        lines += line;
        lines += "\n";
        // The totals count each layout as often as it is repeated: 10 placements with a repeat of
        // 3 add 3 sheets and 30 parts. Areas are weighted the same way, so for two layouts of
        // equal sheet size, one at 90 % used once and one at 60 % used three times, the total is
        // 270 / 4 = 67.5 %, not the plain mean of 75 %.
        sheetsUsed += r;
        partsPlaced += int64_t{r} * static_cast<int64_t>(picture.placements.size());
        partArea += r * placedArea;
        sheetArea += r * x * y;
    }
    std::string error;
    // All pictures go out in this one call; writing them inside the loop would lose the
    // all-or-nothing rule stated above.
    if (!plat::WriteFilesAtomic(files, &error)) {
        ctx.err << "error: " << error << "\n";
        return false;
    }
    ctx.out << lines;
    // The required count is taken from the job, not from the sheets, so parts that found no place
    // are included and the total line shows the shortfall.
    int64_t required = 0;
    const int32_t types = a.totalParts();
    for (int32_t j = 1; j <= types; ++j) {
        char name[TSL_TEXT_BUFFER_SIZE] = "";
        int32_t nested = 0, need = 0;
        if (a.jobPart(j, &nested, &need, name)) required += need;
    }
    char total[200];
    // The casts match %lld on platforms where int64_t is long rather than long long.
    std::snprintf(total, sizeof total, "total: %lld sheets, %lld of %lld parts nested, utilisation %.2f %%",
                  static_cast<long long>(sheetsUsed), static_cast<long long>(partsPlaced),
                  static_cast<long long>(required), sheetArea > 0 ? 100 * partArea / sheetArea : 0.0);
    ctx.out << total << "\n";
    return true;
}

// Follows the order the engine calls build on: init, read the job, start, inquire, end. Once
// NInitNest has been called, every way out goes through NEndNest, and a new early return must do
// the same.
int Run(host::Context& ctx, const host::Args& args) {
    win::HMODULE h = ctx.Library("Tessala.dll");
    if (!h) return host::kFailed;
    Api a;
    if (!ResolveAll(ctx, h, a)) return host::kFailed;
    // The default folder ends in a slash because the messages below append the file names directly
    // to it.
    const std::string sys =
        args.size() > 1 ? args[1] : (plat::ExecutableFolder() / "tessala").string() + "/";
    const std::string work = args.size() > 2 ? args[2] : std::string(".");
    char version[8] = "";
    a.version(version);
    ctx.out << "Tessala " << version << ", system directory " << sys << "\n";

    int32_t rc = a.init(sys.c_str(), work.c_str());
    // These calls report success as -1, so the usual test against zero would be wrong here.
    if (rc != -1) {
        ctx.err << "error: NInitNest failed with error " << rc << " (see " << sys << "quill.err)\n";
        a.end();
        return host::kFailed;
    }
    // A job file past any real job's size is refused before it is read.
    if (std::string why; !plat::WithinReadLimit(args[0], std::uint64_t{64} << 20, &why)) {
        // The limit of 64 << 20 is 67,108,864 bytes, that is 64 MiB.
        ctx.err << "error: " << why << "\n";
        a.end();
        return 2;
    }
    rc = a.readTsl(args[0].c_str());
    if (rc != -1) {
        ctx.err << "error: NReadTsl of '" << args[0] << "' failed with error " << rc << "\n";
        a.end();
        return host::kFailed;
    }
    // The host knows its parts: their outlines come from the job file itself.
    hostlayout::OutlineMap outlines;
    std::string outlineError;
    // The job file is read a second time, by the host's own reader, because the drawings and the
    // net areas need the outlines. It is done before the nest, so an unreadable outline fails
    // without waiting for the nesting.
    if (!hostlayout::ReadTslOutlineFile(args[0], outlines, outlineError)) {
        ctx.err << "error: the part outlines of '" << args[0] << "' cannot be read: " << outlineError << "\n";
        a.end();
        return host::kFailed;
    }
    // A script can run this command more than once in one process, and a code from an earlier run
    // would otherwise be printed again.
    g_reportedError = 0;
    rc = a.start(OnNestError, 0);
    ctx.out << "NStartNest: " << rc
            << (rc == -1 ? " (completed)" : rc == 0 ? " (stopped)" : " (error)") << "\n";
    if (g_reportedError) ctx.out << "error callback: " << g_reportedError << "\n";
    // Runs whatever NStartNest returned, so the sheets the engine reports after a stop or an error
    // are still listed and drawn.
    PrintResults(ctx, a);
    const std::string job = std::filesystem::path(args[0]).stem().string();
    // No nested sheets is not a drawing failure: WriteLayouts is then not called, so there are no
    // pictures and no total line.
    const bool drawn = a.totalSheets() == 0 || WriteLayouts(ctx, a, outlines, job, work);
    // Must stay after the drawing, because WriteLayouts still asks the engine for sheets, grids
    // and parts.
    a.end();
    if (!drawn) return host::kFailed;
    // A stopped nest, rc 0, counts as success like a completed one; a positive code fails the
    // command, but only after its results have been printed and drawn.
    if (rc > 0) {
        ctx.err << "error: the nest ended with error " << rc << " (texts in " << sys << "error.msg)\n";
        return host::kFailed;
    }
    return host::kOk;
}

const host::CommandRegistrar reg({"tessala", "JOB.tsl [SYSTEM_DIR [WORK_DIR]]",
                                  "replay a nesting job through Tessala.dll, print the inquiries and draw each layout",
                                  1, 3, Run});

}  // namespace
