// sheet-settings: SheetSolver's stored settings as its start-up builds them
// (the profile, then colors.cfg and datai.cfg, each written when it cannot
// be read), with NAME=VALUE assignments applied through the setters and
// saved as a setup dialog's Save does.
//
//   sheet-settings [NAME=VALUE ...]
//
// Prints "NAME: VALUE" for every member (reals "%.9g"), then the sixteen
// colours "color N: R G B".
#ifdef HOST_HAS_SHEETSETUP

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "apps/sheetsolver/setup/AppSettings.h"
#include "apps/sheetsolver/setup/ColorTable.h"
#include "platform/core/Crt.h"
#include "tools/host/Command.h"

namespace {

// Kind says which pair of pointers in a Member is filled and how Assign and Print treat the value.
// Both switch on it and then call through that pair, so a new kind needs a builder function and a
// case in both switches.
enum class Kind { Real, Int, Text };

// One row of the settings table. The builder functions below fill just the pair that fits the kind
// and leave the other pointers null, so kind, and severity for an Int, must be looked at before
// any pointer is called.
struct Member {
    const char* name;
    Kind kind;
    double (AppSettings::*getReal)() const = nullptr;
    void (AppSettings::*setReal)(double) = nullptr;
    std::int32_t (AppSettings::*getInt)() const = nullptr;
    void (AppSettings::*setInt)(std::int32_t) = nullptr;
    const char* (AppSettings::*getText)() const = nullptr;
    void (AppSettings::*setText)(const char*) = nullptr;
    // At -1 an Int row goes through its own getInt and setInt. From 0 up it is passed to
    // ReportErrors and SetReportErrors instead, and the row's pointers stay null.
    int severity = -1;  // the report flags share one getter and setter
};

Member Real(const char* n, double (AppSettings::*g)() const, void (AppSettings::*s)(double)) {
    Member m{n, Kind::Real};
    m.getReal = g;
    m.setReal = s;
    return m;
}
Member Int(const char* n, std::int32_t (AppSettings::*g)() const, void (AppSettings::*s)(std::int32_t)) {
    Member m{n, Kind::Int};
    m.getInt = g;
    m.setInt = s;
    return m;
}
// Builds an Int row without accessors. Assign and Print test severity first, which keeps them from
// calling the null pointers.
Member Report(const char* n, int severity) {
    Member m{n, Kind::Int};
    m.severity = severity;
    return m;
}
Member Text(const char* n, const char* (AppSettings::*g)() const, void (AppSettings::*s)(const char*)) {
    Member m{n, Kind::Text};
    m.getText = g;
    m.setText = s;
    return m;
}

// In declaration order.
const std::vector<Member>& Members() {
    using A = AppSettings;
    // Built at the first call and kept for the life of the process, so the pointers FindMember
    // returns stay valid. The order of the rows is the order Print writes them in.
    static const std::vector<Member> members = {
        Real("coordTolerance", &A::CoordTolerance, &A::SetCoordTolerance),
        Real("angleTolerance", &A::AngleTolerance, &A::SetAngleTolerance),
        Real("unitsFactor", &A::UnitsFactor, &A::SetUnitsFactor),
        Real("bulgeFactor", &A::BulgeFactor, &A::SetBulgeFactor),
        Real("neutralAxisFactor", &A::NeutralAxisFactor, &A::SetNeutralAxisFactor),
        Report("reportMinorErrors", 0),
        Report("reportSeriousErrors", 1),
        Report("reportCriticalErrors", 2),
        Int("processCutOuts", &A::ProcessCutOuts, &A::SetProcessCutOuts),
        Int("cutOutsIncludeThickness", &A::CutOutsIncludeThickness, &A::SetCutOutsIncludeThickness),
        Int("autoSave", &A::AutoSave, &A::SetAutoSave),
        Int("groupPatterns", &A::GroupPatterns, &A::SetGroupPatterns),
        Int("exportMoldLines", &A::ExportMoldLines, &A::SetExportMoldLines),
        Int("exportBendLines", &A::ExportBendLines, &A::SetExportBendLines),
        Int("exportMiddleLine", &A::ExportMiddleLine, &A::SetExportMiddleLine),
        Int("displayThickness", &A::DisplayThickness, &A::SetDisplayThickness),
        Int("displayCutOuts", &A::DisplayCutOuts, &A::SetDisplayCutOuts),
        Int("displayColors", &A::DisplayColors, &A::SetDisplayColors),
        Int("considerBendTables", &A::ConsiderBendTables, &A::SetConsiderBendTables),
        Text("materialName", &A::MaterialName, &A::SetMaterialName),
        Text("punchId", &A::PunchId, &A::SetPunchId),
        Text("dieId", &A::DieId, &A::SetDieId),
        Real("vOpeningWidth", &A::VOpeningWidth, &A::SetVOpeningWidth),
        Real("vOpeningAngle", &A::VOpeningAngle, &A::SetVOpeningAngle),
    };
    return members;
}

// A linear search by exact, case-sensitive name; null means the name is not in the table, which
// Assign reports as an unknown setting.
const Member* FindMember(const std::string& name) {
    for (const Member& m : Members())
        if (name == m.name) return &m;
    return nullptr;
}

// Applies one NAME=VALUE; false with the reason.
bool Assign(AppSettings& s, const std::string& word, std::string& error) {
    // The split is at the first '=', so a value may hold more of them: "materialName=A=B" sets
    // materialName to "A=B". With nothing after the '=' the value is empty, which passes the
    // length check of a text member.
    const std::size_t eq = word.find('=');
    if (eq == std::string::npos) {
        error = "'" + word + "' is not NAME=VALUE";
        return false;
    }
    const std::string name = word.substr(0, eq), value = word.substr(eq + 1);
    const Member* m = FindMember(name);
    if (!m) {
        error = "unknown setting '" + name + "'";
        return false;
    }
    switch (m->kind) {
    case Kind::Real: {
        double v = 0.0;
        std::size_t used = 0;
        // The whole value must be consumed: "0.5mm" is refused rather than taken as 0.5.
        if (!plat::ParseDouble(value, v, &used) || used != value.size()) {
            error = name + ": '" + value + "' is not a number";
            return false;
        }
        (s.*m->setReal)(v);
        return true;
    }
    case Kind::Int: {
        int v = 0;
        if (!host::ParseIntArg(value, v)) {
            error = name + ": '" + value + "' is not a whole number";
            return false;
        }
        // Report flags have no setter of their own, so this test must come before the call through
        // setInt.
        if (m->severity >= 0)
            s.SetReportErrors(m->severity, v);
        else
            (s.*m->setInt)(v);
        return true;
    }
    case Kind::Text:
        // A length equal to kTextSize is already too long, because one place is kept for the
        // terminating zero. Longer text is refused here, not cut short.
        if (value.size() >= AppSettings::kTextSize) {
            error = name + ": at most " + std::to_string(AppSettings::kTextSize - 1) + " characters";
            return false;
        }
        (s.*m->setText)(value.c_str());
        return true;
    }
    // Every case above returns, so this is reached only with a kind outside the enum.
    return false;
}

// Reads the values back through the getters, so it shows what the settings object holds after the
// setters have run, not the words that were typed.
void Print(host::Context& ctx, const AppSettings& s) {
    for (const Member& m : Members()) {
        ctx.out << m.name << ": ";
        switch (m.kind) {
        case Kind::Real: ctx.out << plat::FormatC("%.9g", (s.*m.getReal)()); break;
        case Kind::Int: ctx.out << (m.severity >= 0 ? s.ReportErrors(m.severity) : (s.*m.getInt)()); break;
        case Kind::Text: ctx.out << (s.*m.getText)(); break;
        }
        ctx.out << "\n";
    }
    for (int n = 0; n < 16; ++n) {
        // The n-th colour printed sits at index 3 * n of the table: color 0 reads index 0, color 5
        // reads 15 and color 15 reads 45.
        const Color c = s.ColorTable()->GetColor(3 * n);
        // The int casts make the stream write numbers; a component of a character type would come
        // out as a character.
        ctx.out << "color " << n << ": " << int(c.Red()) << " " << int(c.Green()) << " " << int(c.Blue()) << "\n";
    }
}

// Works in three steps: bring the settings up, apply all assignments, then save and print. A
// failure in a step returns before the next, so the listing appears only when everything before it
// succeeded.
int Run(host::Context& ctx, const host::Args& args) {
    AppSettings settings;
    // As SheetSolver starts: a file that cannot be read is written from the
    // values in force, without a word to the user.
    if (!settings.LoadColors()) settings.SaveColors();
    if (!settings.Load()) settings.Save();

    // Assignments take effect from left to right, so the last one wins when a name is given twice.
    // A bad word returns before the Save below, and the earlier assignments are then not saved by
    // it.
    for (const std::string& word : args) {
        std::string error;
        if (!Assign(settings, word, error)) {
            ctx.err << "error: " << error << "\n";
            return host::kUsage;
        }
    }
    // Without arguments the command only shows the settings, and this Save is skipped.
    if (!args.empty() && !settings.Save()) {
        ctx.err << "error: Failed to save setup to disk. Please check the problem! (datai.cfg and colors.cfg in "
                   "the folder of [Morvalen] PCHECK_PATH)\n";
        return host::kFailed;
    }
    Print(ctx, settings);
    return host::kOk;
}

const host::CommandRegistrar reg({"sheet-settings", "[NAME=VALUE ...]",
                                  "show SheetSolver's stored settings; assignments are saved to datai.cfg", 0, -1,
                                  Run});

}  // namespace

#endif  // HOST_HAS_SHEETSETUP
