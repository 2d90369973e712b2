// bend-lookup: neutral-axis factors from SheetSolver's bend tables, the way
// the flat-pattern generation asks for them: one settings object and one
// lookup for all queries, so repeated bends are answered from the lookup's
// remembered result.
//
//   bend-lookup T,RO,ANGLE[,material=M][,punch=P][,die=D][,vwidth=W][,vangle=A][,units=U] ...
//
// T and RO in model units, ANGLE in degrees, W in display units, U the unit
// factor (display value = model value x U). Criteria not given are "any"
// (texts) or 0 (V opening). Prints "factor K table NAME" or "no bend table
// matches" per query.
#ifdef HOST_HAS_FOLD

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/sheetsolver/fold/BendLookup.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "tools/host/Command.h"

namespace {

bool Number(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

int Run(host::Context& ctx, const host::Args& args) {
    AppSettings settings;
    const double defaultUnits = settings.UnitsFactor();
    BendLookup lookup(&settings);
    for (const std::string& query : args) {
        std::vector<std::string> parts;
        std::stringstream in(query);
        for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
        double t = 0, ro = 0, angle = 0;
        if (parts.size() < 3 || !Number(parts[0], &t) || !Number(parts[1], &ro) || !Number(parts[2], &angle)) {
            ctx.err << "bend-lookup: " << query << ": expected T,RO,ANGLE\n";
            return host::kUsage;
        }
        std::string material, punch, die;
        double vwidth = 0, vangle = 0, units = defaultUnits;
        for (std::size_t i = 3; i < parts.size(); ++i) {
            const std::size_t eq = parts[i].find('=');
            const std::string key = parts[i].substr(0, eq);
            const std::string value = eq == std::string::npos ? std::string() : parts[i].substr(eq + 1);
            bool ok = eq != std::string::npos;
            if (key == "material")
                material = value;
            else if (key == "punch")
                punch = value;
            else if (key == "die")
                die = value;
            else if (key == "vwidth")
                ok = ok && Number(value, &vwidth);
            else if (key == "vangle")
                ok = ok && Number(value, &vangle);
            else if (key == "units")
                ok = ok && Number(value, &units);
            else
                ok = false;
            if (!ok) {
                ctx.err << "bend-lookup: " << query << ": bad criterion \"" << parts[i] << "\"\n";
                return host::kUsage;
            }
        }
        settings.SetMaterialName(material.c_str());
        settings.SetPunchId(punch.c_str());
        settings.SetDieId(die.c_str());
        settings.SetVOpeningWidth(vwidth);
        settings.SetVOpeningAngle(vangle);
        settings.SetUnitsFactor(units);
        double k = 0;
        if (lookup.Lookup(t, ro, angle * 3.141592653589793 / 180.0, &k)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.9g", k);
            ctx.out << "factor " << buf << " table " << lookup.TableName() << "\n";
        } else {
            ctx.out << "no bend table matches\n";
        }
    }
    return host::kOk;
}

const host::CommandRegistrar reg({"bend-lookup", "T,RO,ANGLE[,material=M][,punch=P][,die=D][,vwidth=W][,vangle=A][,units=U] ...",
                                  "neutral-axis factors from the bend tables of the bending folder", 1, -1, Run});

}  // namespace

#endif
