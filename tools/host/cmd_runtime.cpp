// runtime-estimate: the run-time estimate of an NC program, as the CAD/CAM
// host asks CycleTimer for it. CycleTimer exports a class, not functions, so
// this host links it; the command still opens it by name to say which
// library file answered.
//
// The optional preferences file is an .ini file:
//   [Machine]      Name (the specification's machine; "RQ" when absent),
//                  Type (machine type: 0 punch, 1 laser, 4 combination ...),
//                  UnitMode (1 millimetres, 0 inches), StartEnd (1: add the
//                  program start and end time)
//   [Preferences]  Thickness, MultiTapType, HeadControl, AxisSpeed,
//                  OuterDecSetting
//   [Stations]     TABLE/STATION=SIZE,SIZE RANGE,ANGLE, one line per station
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <ostream>
#include <string>

#include "platform/core/AtomicFile.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "tools/host/Command.h"

#ifdef HOST_HAS_CYCLETIMER
#include "runtime/cycletimer/RunTimeEstimateServer.h"
#endif

namespace {

#ifdef HOST_HAS_CYCLETIMER

// Values that Run hands to the server as call arguments, unlike the other preferences, which are
// set on the server itself. The initial values hold when there is no preferences file or a key is
// absent.
struct Settings {
    int machineType = 0;
    int unitMode = 1;
    bool startEnd = true;
};

// True only when the number takes up the whole text: "1.5mm" stops after 3 of its 5 characters and
// is refused. out may have been written even when the result is false.
bool ReadNumber(const std::string& text, double& out) {
    std::size_t used = 0;
    return plat::ParseDouble(text, out, &used) && used == text.size();
}

// Applies a preferences file to the server; false with a message naming the
// file and the entry that is wrong. code is 2 when the file holds nothing to
// apply (empty, or cut short before its first section).
bool ApplyPreferences(host::Context& ctx, const std::string& file, RunTimeEstimateServer& server, Settings& s,
                      int& code) {
    // The path is made absolute because the Windows profile functions look for a bare file name in
    // the Windows directory, not in the current one.
    const std::filesystem::path path = std::filesystem::absolute(plat::MapPath(file));
    std::error_code ec;
    // Set first so that every later return of false carries a failure code; the two cases with
    // nothing to apply change it to 2. It keeps this value on success too, so the caller may read
    // it only after false.
    code = host::kFailed;
    if (!std::filesystem::is_regular_file(path, ec)) {
        ctx.err << "error: cannot read preferences file '" << file << "'\n";
        return false;
    }
    // Taken before the section check, since both the error for a file without sections and the
    // later warning use it.
    const std::string cut = plat::ProfileCutLine(path);
    if (std::filesystem::file_size(path, ec) == 0 && !ec) {
        ctx.err << "error: the preferences file '" << file << "' is empty\n";
        code = 2;
        return false;
    }
    // (A file past the settings bar reads as no sections: that is not this.)
    if (plat::ListProfileSections(path).empty() && plat::WithinReadLimit(path, std::uint64_t{8} << 20)) {
        ctx.err << "error: " << file << ": the preferences file holds no [section]"
                << (cut.empty() ? "" : " (it ends inside a line: it is cut short)") << "\n";
        code = 2;
        return false;
    }
    // A cut last line is only a warning when the file still has sections: the complete entries
    // before it are applied. At most 80 characters of the line are quoted.
    if (!cut.empty())
        ctx.err << "warning: " << file << ": the last line \"" << cut.substr(0, 80)
                << "\" ends without a line end inside a section header or a key: it is cut short and ignored\n";
    const std::string p = path.string();
    // With the empty default, a missing key and a key with an empty value look the same, and both
    // count as not given.
    auto get = [&](const char* section, const char* key) {
        return win::GetPrivateProfileString(section, key, "", p);
    };
    // Returns false in every case, so that callers can report a bad entry and fail in one return
    // statement.
    auto bad = [&](const char* section, const std::string& key, const std::string& value) {
        ctx.err << "error: " << file << ": [" << section << "] " << key << "=" << value << " is not valid\n";
        return false;
    };
    // An absent key succeeds and leaves out untouched, so the caller's initial value acts as the
    // default. Only text that is present and not an integer is an error.
    auto integer = [&](const char* section, const char* key, int& out) {
        const std::string v = get(section, key);
        if (v.empty()) return true;
        return host::ParseIntArg(v, out) ? true : bad(section, key, v);
    };

    const std::string name = get("Machine", "Name");
    if (!name.empty()) server.m_preference.SetMachineName(name);
    int startEnd = 1;
    // The chain stops at the first bad entry, so one message is printed even when several are
    // wrong.
    if (!integer("Machine", "Type", s.machineType) || !integer("Machine", "UnitMode", s.unitMode) ||
        !integer("Machine", "StartEnd", startEnd)) {
        return false;
    }
    // Any number other than 0 turns the start and end time on.
    s.startEnd = startEnd != 0;

    // From here on each setter is called only for a key that is given, so the server keeps its own
    // value for the others. Settings reach the server as they are read; a later bad entry does not
    // undo them, and the caller drops the server in that case.
    const std::string thickness = get("Preferences", "Thickness");
    if (!thickness.empty()) {
        double t = 0;
        if (!ReadNumber(thickness, t)) return bad("Preferences", "Thickness", thickness);
        server.m_preference.SetThickness(t);
    }
    const std::string tapType = get("Preferences", "MultiTapType");
    if (!tapType.empty()) server.m_preference.SetMutiTapType(tapType);
    int value = 0;
    // The test for an empty value is needed although integer() accepts one: value is shared by the
    // three keys below, and an absent AxisSpeed would otherwise be set to the number read for
    // HeadControl.
    if (!get("Preferences", "HeadControl").empty()) {
        if (!integer("Preferences", "HeadControl", value)) return false;
        server.m_preference.SetHeadControl(value);
    }
    if (!get("Preferences", "AxisSpeed").empty()) {
        if (!integer("Preferences", "AxisSpeed", value)) return false;
        server.m_preference.SetAxisSpeed(value);
    }
    if (!get("Preferences", "OuterDecSetting").empty()) {
        if (!integer("Preferences", "OuterDecSetting", value)) return false;
        server.m_preference.SetOuterDecSetting(value);
    }

    for (const std::string& key : plat::ListProfileKeys(path, "Stations")) {
        const std::string v = get("Stations", key.c_str());
        // For example A/12=0.5,B,90 has its slash at 1 and its commas at 3 and 5, which gives
        // table A, station 12, size 0.5, size range B and angle 90.
        const std::size_t slash = key.find('/');
        const std::size_t c1 = v.find(',');
        // Without a first comma c2 becomes npos as well, so testing c2 alone covers both commas.
        const std::size_t c2 = c1 == std::string::npos ? c1 : v.find(',', c1 + 1);
        int station = 0;
        double size = 0, angle = 0;
        // The order of the tests matters: a missing slash must be caught before the station is cut
        // out, because npos + 1 wraps to 0 and the whole key would be parsed. Likewise c2 is
        // tested before the size and angle are cut out. A slash at 0 means an empty table name.
        if (slash == std::string::npos || slash == 0 || !host::ParseIntArg(key.substr(slash + 1), station) ||
            c2 == std::string::npos || !ReadNumber(v.substr(0, c1), size) || !ReadNumber(v.substr(c2 + 1), angle)) {
            return bad("Stations", key, v);
        }
        // The size range is passed on as text; only station, size and angle are checked as
        // numbers.
        server.m_turretDB.SetStationInfo(key.substr(0, slash), station, size, v.substr(c1 + 1, c2 - c1 - 1), angle);
    }
    return true;
}

// Preferences are applied before the specification is loaded, because they supply the machine type
// that LoadMachineSpecs takes, and the estimate comes last. Errors in the input files end the
// command before any result is printed.
int Run(host::Context& ctx, const host::Args& args) {
    win::HMODULE lib = ctx.Library("CycleTimer.dll");
    if (!lib) return host::kFailed;
    char libPath[4096];
    win::GetModuleFileName(lib, libPath, sizeof libPath);

    RunTimeEstimateServer server;
    Settings settings;
    int code = host::kOk;
    if (args.size() > 2 && !ApplyPreferences(ctx, args[2], server, settings, code)) return code;
    const std::string specPath = plat::MapPath(args[0]).string();
    if (!server.LoadMachineSpecs(settings.machineType, specPath)) {
        // The server's own messages are printed when it has some; the general one is added only
        // when its list is empty, so a failure is never silent.
        for (const std::string& e : server.GetErrors()) ctx.err << "error: " << e << "\n";
        if (server.GetErrors().empty()) ctx.err << "error: cannot load machine specification '" << args[0] << "'\n";
        return host::kFailed;
    }
    // An empty file holds no program: bad input, code 2.
    {
        std::error_code ec;
        // If the size cannot be read, this check lets the file pass and leaves the failure to the
        // estimate.
        if (std::filesystem::file_size(plat::MapPath(args[1]), ec) == 0 && !ec) {
            ctx.err << "error: the NC program '" << args[1] << "' is empty\n";
            return 2;
        }
    }
    double t[9] = {};
    const bool ok = server.RuntimeEstimate(nullptr, args[1], settings.unitMode, t[0], t[1], t[2], t[3], t[4], t[5],
                                           t[6], t[7], t[8], settings.startEnd);
    // The same list serves both outcomes: after a successful estimate its entries are warnings,
    // otherwise errors.
    for (const std::string& e : server.GetErrors()) ctx.err << (ok ? "warning: " : "error: ") << e << "\n";
    // A program that is cut short is bad input and exits with 2, like an empty one; other failures
    // use the general code.
    if (!ok) return server.ProgramCutShort() ? 2 : host::kFailed;

    std::string machine = "RQ";
    server.m_preference.GetMachineName(machine);
    ctx.out << "CycleTimer: " << libPath << "\n";
    ctx.out << "machine " << machine << " (type " << settings.machineType << "), program " << args[1]
            << ", unit mode " << settings.unitMode << "\n";
    // The names follow the order in which t[0] to t[8] are passed to RuntimeEstimate, with the
    // total last. Changing one order without the other would mislabel the times.
    const char* names[9] = {"punch time",  "nibbling time",     "tool exchange time", "reposition time",
                            "move time",   "cutting move time", "pierce time",        "other time",
                            "total time"};
    for (int i = 0; i < 9; ++i) ctx.out << plat::FormatC("  %-20s %12.4f", names[i], t[i]) << "\n";
    ctx.out << "tool exchanges " << server.GetToolExCount() << ", repositions " << server.GetRepoCount() << "\n";
    std::list<int> tools;
    server.GetTools(tools);
    for (int tool : tools) {
        int count = 0;
        double time = 0;
        server.GetToolDetails(tool, count, time);
        ctx.out << plat::FormatC("  tool %-6d %6d hits %12.4f", tool, count, time) << "\n";
    }
    // Totals that leave out failed formulas are not an estimate.
    if (server.FormulaFailures() > 0) {
        // The totals and tool lines are already on the output at this point, so a caller has to go
        // by the exit code to know that they are incomplete.
        ctx.err << "error: the totals are incomplete: time formulas failed at " << server.FormulaFailures()
                << " action(s) of the program (see the warnings)\n";
        return host::kFailed;
    }
    return host::kOk;
}

#else

// Stands in when CycleTimer is not built in, so the command stays registered and explains why it
// fails.
int Run(host::Context& ctx, const host::Args&) {
    ctx.err << "error: this host was built without CycleTimer\n";
    return host::kFailed;
}

#endif

// Shared by both variants of Run. The lower bound of 2 is what lets Run use args[0] and args[1]
// unchecked; only the third argument is tested for.
const host::CommandRegistrar reg({"runtime-estimate", "SPEC.xml PROGRAM.nc [PREFS.ini]",
                                  "estimate the run time of an NC program with a machine specification and print "
                                  "the nine totals",
                                  2, 3, Run});

}  // namespace
