// The bridge to the Vexa product (VexaLink) from the command line:
//
//   vexa-macinfo NAME [FIELD=VALUE[,VALUE...]]...
//       without assignments: downloads machine NAME from the product and
//       prints its fields, one "field values" line each. With assignments
//       (the product's machine, or a new record when it has none, changed
//       field by field) the machine is sent to the product first, then
//       downloaded again and printed. Fields: macType, pdcFlag,
//       macroMemoryFlag, macroMemory, tableSize (x,y), autoRepositionFlag,
//       minYForRep, maxReposition, clampCount, clampLocations (up to 8),
//       clampSize (x,y), clampMaxPos, clampMinDist, holderShape, holderSize
//       (x,y), workChuteCount, workChute0 and workChute1 (4 values each),
//       workChuteDropSide. Exit 1 when the product refuses or lacks it.
//   vexa-tools
//       downloads the product's tool inventory and prints a line per tool:
//       "ID NAME size SIZE type TYPE shape SHAPE angles A... comment TEXT".
//   vexa-layout NAME
//       downloads the turret layout NAME and prints "turret NAME STATIONS",
//       then a line per station: "station ID size SIZE type TYPE tool NAME
//       angle ANGLE". Exit 1 when the product has no such layout.
#ifdef HOST_HAS_VEXALINK

#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/Dialog.h"
#include "tools/host/Command.h"
#include "tooling/vexalink/VexaAPI40Imp.h"

namespace {

using vexa::VexaAPI40Imp;

// "1.5,2" -> {1.5, 2}; false on anything else.
bool Numbers(const std::string& text, std::vector<float>& out) {
    // Items are appended to out, so the caller passes an empty vector, as RunMacInfo does. A
    // failure part-way leaves the earlier values behind: "1.5,x" returns false with 1.5 already in
    // out.
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        char* end = nullptr;
        const float v = std::strtof(item.c_str(), &end);
        // strtof stops at the first character it cannot use, so *end is non-zero for "3mm". The
        // empty item in "1,,2" would convert to 0 with *end already at the terminator, which is
        // why it needs a test of its own.
        if (item.empty() || *end) return false;
        out.push_back(v);
    }
    // Empty text yields no item at all, so "FIELD=" with nothing after it is refused here.
    return !out.empty();
}

using Setter = std::function<void(VexaAPI40Imp&, const std::vector<float>&)>;
// How one assignable field is checked and applied. RunMacInfo compares the number of values with
// minValues and maxValues, both inclusive, before it keeps a change, so set may index v up to
// minValues - 1 without checking the size again.
struct Field {
    std::size_t minValues, maxValues;
    Setter set;
};

// The table is built on the first call and lives until the program ends, so the Field pointers
// that RunMacInfo stores stay valid. Names are matched exactly, case included.
const std::map<std::string, Field>& Fields() {
    // Drops the fraction, so clampCount=3.9 sets 3. The setters that need it capture it by value,
    // because the static table outlives this local.
    auto i = [](float v) { return static_cast<int>(v); };
    static const std::map<std::string, Field> fields = {
        {"macType", {1, 1, [=](VexaAPI40Imp& a, const auto& v) { a.SetMacType(i(v[0])); }}},
        {"pdcFlag", {1, 1, [](VexaAPI40Imp& a, const auto& v) { a.SetPDCFlag(v[0] != 0); }}},
        {"macroMemoryFlag", {1, 1, [](VexaAPI40Imp& a, const auto& v) { a.SetMacroMemoryFlag(v[0] != 0); }}},
        {"macroMemory", {1, 1, [=](VexaAPI40Imp& a, const auto& v) { a.SetMacroMemory(i(v[0])); }}},
        {"tableSize", {2, 2, [](VexaAPI40Imp& a, const auto& v) { a.SetTableSize(v[0], v[1]); }}},
        {"autoRepositionFlag", {1, 1, [](VexaAPI40Imp& a, const auto& v) { a.SetAutoRepositionFlag(v[0] != 0); }}},
        {"minYForRep", {1, 1, [](VexaAPI40Imp& a, const auto& v) { a.SetMinYForRep(v[0]); }}},
        {"maxReposition", {1, 1, [](VexaAPI40Imp& a, const auto& v) { a.SetMaxReposition(v[0]); }}},
        {"clampCount", {1, 1, [=](VexaAPI40Imp& a, const auto& v) { a.SetClampCount(i(v[0])); }}},
        {"clampLocations", {1, 8,
                            [](VexaAPI40Imp& a, const auto& v) {
                                // Only the positions given are set: clampLocations=10,20 calls the
                                // setter for indexes 0 and 1 and not for the other six. The
                                // maximum of 8 above matches the eight positions that Print reads.
                                for (std::size_t k = 0; k < v.size(); ++k) a.SetClampLocation(static_cast<int>(k), v[k]);
                            }}},
        {"clampSize", {2, 2, [](VexaAPI40Imp& a, const auto& v) { a.SetClampSize(v[0], v[1]); }}},
        {"clampMaxPos", {1, 1, [](VexaAPI40Imp& a, const auto& v) { a.SetClampMaxPos(v[0]); }}},
        {"clampMinDist", {1, 1, [](VexaAPI40Imp& a, const auto& v) { a.SetClampMinDist(v[0]); }}},
        {"holderShape", {1, 1, [=](VexaAPI40Imp& a, const auto& v) { a.SetHolderShape(i(v[0])); }}},
        {"holderSize", {2, 2, [](VexaAPI40Imp& a, const auto& v) { a.SetHolderSize(v[0], v[1]); }}},
        {"workChuteCount", {1, 1, [=](VexaAPI40Imp& a, const auto& v) { a.SetWorkChuteCount(i(v[0])); }}},
        {"workChute0", {4, 4, [](VexaAPI40Imp& a, const auto& v) { a.SetWorkChuteSize(0, v[0], v[1], v[2], v[3]); }}},
        {"workChute1", {4, 4, [](VexaAPI40Imp& a, const auto& v) { a.SetWorkChuteSize(1, v[0], v[1], v[2], v[3]); }}},
        {"workChuteDropSide", {1, 1, [=](VexaAPI40Imp& a, const auto& v) { a.SetWorkChuteDropSide(i(v[0])); }}},
    };
    return fields;
}

// Reads the record the api currently holds, so RunMacInfo calls it only after a successful
// download. cuttingOT, punchOT, clampDZ and the two holder distances are printed although Fields
// has no entry to assign them.
void Print(std::ostream& out, VexaAPI40Imp& a) {
    // Room for 19 characters and the terminator, the same limit RunMacInfo puts on NAME.
    char name[20];
    a.GetMacName(name);
    float p, q, r, s;
    // Captures p, q, r and s by reference and prints what they hold at the time of the call, so
    // each use must follow the getter that fills them. They have no value before the first getter.
    auto four = [&](const char* key) { out << key << " " << p << " " << q << " " << r << " " << s << "\n"; };
    out << "name " << name << "\n";
    out << "macType " << a.GetMacType() << "\n";
    out << "pdcFlag " << a.GetPDCFlag() << "\n";
    out << "macroMemoryFlag " << a.GetMacMacroMemoryFlag() << "\n";
    out << "macroMemory " << a.GetMacMacroMemory() << "\n";
    out << "tableSize " << a.GetTableSizeX() << " " << a.GetTableSizeY() << "\n";
    a.GetCuttingOT(p, q, r, s);
    four("cuttingOT");
    a.GetPunchOT(p, q, r, s);
    four("punchOT");
    out << "minYForRep " << a.GetMacMinYForRep() << "\n";
    out << "maxReposition " << a.GetMacMaxReposition() << "\n";
    out << "clampCount " << a.GetClampCount() << "\n";
    out << "clampLocations";
    // Eight positions are printed whatever clampCount says, so the line keeps the same number of
    // values for each machine.
    for (int k = 0; k < 8; ++k) out << " " << a.GetClampLocation(k);
    out << "\n";
    out << "clampSize " << a.GetClampSizeX() << " " << a.GetClampSizeY() << "\n";
    out << "clampMaxPos " << a.GetClampMaxPos() << "\n";
    out << "clampMinDist " << a.GetClampMinDist() << "\n";
    out << "clampDZ " << a.GetClampDZX() << " " << a.GetClampDZY() << "\n";
    out << "holderShape " << a.GetHolderShape() << "\n";
    out << "holderSize " << a.GetHolderSizeX() << " " << a.GetHolderSizeY() << "\n";
    out << "leftHolderDis " << a.GetLeftHolderDis() << "\n";
    out << "rightHolderDis " << a.GetRightHolderDis() << "\n";
    out << "workChuteCount " << a.GetWorkChuteCount() << "\n";
    a.GetWorkChuteRect(0, p, q, r, s);
    four("workChute0");
    a.GetWorkChuteRect(1, p, q, r, s);
    four("workChute1");
    out << "workChuteDropSide " << a.GetWorkChuteDropSide() << "\n";
}

// The whole command line is checked before the bridge is touched, so a mistyped assignment cannot
// follow changes that were already sent. After that the order is download, change, upload,
// download again and print.
int RunMacInfo(host::Context& ctx, const host::Args& args) {
    const std::string& name = args[0];
    if (name.empty() || name.size() > 19) {
        ctx.err << "error: a machine name has 1 to 19 characters\n";
        return host::kUsage;
    }
    // Kept in command-line order. When a field is given twice, both setters run and the later
    // value is applied last.
    std::vector<std::pair<const Field*, std::vector<float>>> changes;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::size_t eq = args[k].find('=');
        // Without '=' the lookup is replaced by end(), and the test below then stops before it
        // evaluates eq + 1 or field->second.
        const auto field = eq == std::string::npos ? Fields().end() : Fields().find(args[k].substr(0, eq));
        std::vector<float> values;
        if (field == Fields().end() || !Numbers(args[k].substr(eq + 1), values) ||
            values.size() < field->second.minValues || values.size() > field->second.maxValues) {
            ctx.err << "error: expected FIELD=VALUE[,VALUE...] with a machine field, got " << args[k] << "\n";
            return host::kUsage;
        }
        changes.emplace_back(&field->second, values);
    }

    win::SetUnattended(true);  // the bridge's messages go to stderr
    VexaAPI40Imp api;
    api.ZqVexaCreateMacInfo();
    // A result of 1 means success. A failed download is an error only when there is nothing to
    // change; with assignments it means that a new record is started.
    const bool known = api.ZqVexaMacInfoDownward(name.c_str(), 0) == 1;
    if (changes.empty() && !known) {
        ctx.err << "error: the Vexa product has no machine " << name << "\n";
        return host::kFailed;
    }
    if (!changes.empty()) {
        // An unknown name starts from a newly created record. A known machine keeps its downloaded
        // record, so the assignments are applied on top of the product's own values.
        if (!known) api.ZqVexaCreateMacInfo();
        api.SetMacName(name.c_str());
        for (const auto& [field, values] : changes) field->set(api, values);
        if (api.ZqVexaMacInfoUpward() != 1) {
            ctx.err << "error: the Vexa product did not take machine " << name << "\n";
            return host::kFailed;
        }
        // The record is created anew and downloaded again so that Print shows what the product now
        // holds rather than the values set above.
        api.ZqVexaCreateMacInfo();
        if (api.ZqVexaMacInfoDownward(name.c_str(), 0) != 1) {
            ctx.err << "error: the Vexa product did not give machine " << name << " back\n";
            return host::kFailed;
        }
    }
    Print(ctx.out, api);
    return host::kOk;
}

// The current tool record (the product's list being read) as one line.
void PrintTool(std::ostream& out, VexaAPI40Imp& a) {
    char name[8], comment[256];
    a.GetToolInfo_ToolName(name);
    a.GetToolInfo_ToolComment(comment);
    out << a.GetToolInfo_ToolID() << " " << name << " size " << a.GetToolInfo_ToolSize() << " type "
        << a.GetToolInfo_ToolType() << " shape " << a.GetToolInfo_ShapeID() << " angles";
    const int angles = a.GetToolInfo_ToolAngleCount();
    // At most six angles are read whatever the count: with a count of 8, indexes 0 to 5 are
    // printed.
    for (int k = 0; k < angles && k < 6; ++k) out << " " << a.GetToolInfo_ToolAngle(k);
    // The comment goes last because free text may contain spaces; a reader of the line can take
    // everything after the word "comment" as one value.
    out << " comment " << comment << "\n";
}

int RunTools(host::Context& ctx, const host::Args&) {
    win::SetUnattended(true);
    VexaAPI40Imp api;
    api.ZqVexaCreateZqToolInv();
    api.ZqVexaCreateResToolInv();
    if (api.ZqVexaToolInvDownward() != 1) {
        ctx.err << "error: the Vexa product gave no tool inventory\n";
        return host::kFailed;
    }
    // The reset also tells whether there is a first record, so an empty inventory prints nothing.
    // PrintTool reads the record the iterator stands on and therefore has to run before the next
    // step.
    for (bool more = api.ResetResToolItrator(); more; more = api.NextResToolInfo()) PrintTool(ctx.out, api);
    api.ReleaseToolInv();
    return host::kOk;
}

int RunLayout(host::Context& ctx, const host::Args& args) {
    win::SetUnattended(true);
    VexaAPI40Imp api;
    api.ZqVexaCreateZqTurret();
    api.ZqVexaCreateResTurret();
    api.ZqVexaCreateZqToolInv();
    api.ZqVexaCreateResToolInv();
    // The outcome is kept in ok so that the turret and the tool inventory are released on both
    // paths before the exit code is chosen.
    const bool ok = api.ZqVexaToolLayoutDownward(args[0].c_str()) == 1;
    if (ok) {
        // One buffer serves the turret name and then each station's tool name, so the turret line
        // must be written before the loop overwrites it.
        char name[256];
        api.GetResTurretName(name);
        ctx.out << "turret " << name << " " << api.GetResStationCount() << "\n";
        for (bool more = api.ResetResStationItrator(); more; more = api.NextResStationInfo()) {
            api.GetStation_VKToolToolName(name);
            ctx.out << "station " << api.GetStation_StationID() << " size " << api.GetStation_Size() << " type "
                    << api.GetStation_Type() << " tool " << name << " angle " << api.GetStation_ToolAngle() << "\n";
        }
    } else {
        ctx.err << "error: the Vexa product has no turret layout " << args[0] << "\n";
    }
    api.ReleaseTurret();
    api.ReleaseToolInv();
    return ok ? host::kOk : host::kFailed;
}

// The registrars are namespace-scope objects, so their constructors run during static
// initialisation and nothing here has to call them.
const host::CommandRegistrar regTools({"vexa-tools", "", "prints the Vexa product's tool inventory (through VexaLink)",
                                       0, 0, RunTools});
// The minimum of one argument is what lets RunLayout read args[0] without testing the size.
const host::CommandRegistrar regLayout({"vexa-layout", "NAME",
                                        "prints a turret layout of the Vexa product (through VexaLink)", 1, 1,
                                        RunLayout});

// One argument is the minimum because RunMacInfo reads args[0] untested; the -1 goes with
// assignments that may be repeated freely.
const host::CommandRegistrar regMacInfo({"vexa-macinfo", "NAME [FIELD=VALUE[,VALUE...]]...",
                                         "downloads (after sending the changes given) a machine of the Vexa product "
                                         "through VexaLink and prints its fields",
                                         1, -1, RunMacInfo});

}  // namespace

#endif
