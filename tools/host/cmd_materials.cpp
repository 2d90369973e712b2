// The material commands that open no window: bend deductions through
// GradeBook's Material class, one value through GradeLookup.
//
//   bend-deduction TYPE KIND ANGLE THICKNESS VWIDTH RADIUS [inch]
//   grade-lookup TYPE KIND THICKNESS VWIDTH ANGLE
//
// material-check and material-sheet, which open GradeBook's dialogs, are in
// cmd_materialdialogs.cpp.
//
// KIND is a number (1 Coining, 2 Air, 3 RR, 5 Hemming, others FR) or the
// folder name. The application folder is QXZ_DEFAULT_APP_PATH in WIN.INI.
// Nobody answers message boxes here: they are written to stderr.
#ifdef HOST_HAS_GRADEBOOK

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "materials/gradebook/Material.h"
#include "platform/core/Crt.h"
#include "platform/win/Dialog.h"
#include "tools/host/Command.h"

namespace {

bool Number(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

int Kind(const std::string& text) {
    static const struct {
        const char* name;
        int kind;
    } kNames[] = {{"coining", 1}, {"air", 2}, {"rr", 3}, {"fr", 4}, {"hemming", 5}};
    for (const auto& k : kNames)
        if (CString(text).CompareNoCase(k.name) == 0) return k.kind;
    double v = 0;
    return Number(text, &v) ? static_cast<int>(v) : -1;
}

int BendDeduction(host::Context& ctx, const host::Args& a) {
    double angle, t, v, r;
    const int kind = Kind(a[1]);
    if (kind < 0 || !Number(a[2], &angle) || !Number(a[3], &t) || !Number(a[4], &v) || !Number(a[5], &r) ||
        (a.size() == 7 && a[6] != "inch")) {
        ctx.err << "bend-deduction: expected TYPE KIND ANGLE THICKNESS VWIDTH RADIUS [inch]\n";
        return host::kUsage;
    }
    win::SetUnattended(true);
    Material m;
    m.SetUnit(a.size() == 7 ? 0 : 1);
    std::string type = a[0];
    const double d = m.GetUnitBendDeduction(type.data(), angle, t, v, r, kind);
    ctx.out << plat::FormatC("deduction=%.17g\n", d);
    return host::kOk;
}

int Lookup(host::Context& ctx, const host::Args& a) {
    double t, v, angle;
    if (!Number(a[2], &t) || !Number(a[3], &v) || !Number(a[4], &angle)) {
        ctx.err << "grade-lookup: expected TYPE KIND THICKNESS VWIDTH ANGLE\n";
        return host::kUsage;
    }
    win::HMODULE h = ctx.Library("GradeLookup.dll");
    if (h == nullptr) return host::kFailed;
    auto lookup = plat::GetProc<int (*)(const char*, const char*, double, int, double, double*)>(h, "GradeLookup");
    if (lookup == nullptr) {
        ctx.err << "error: GradeLookup has no GradeLookup\n";
        return host::kFailed;
    }
    double value = 0;
    const int code = lookup(a[0].c_str(), a[1].c_str(), t, static_cast<int>(v), angle, &value);
    ctx.out << plat::FormatC("code=%d value=%.17g\n", code, value);
    return host::kOk;
}

const host::CommandRegistrar bend({"bend-deduction", "TYPE KIND ANGLE THICKNESS VWIDTH RADIUS [inch]",
                                   "bend deduction from the material files (GradeBook)", 6, 7, BendDeduction});
const host::CommandRegistrar grade({"grade-lookup", "TYPE KIND THICKNESS VWIDTH ANGLE",
                                    "one value of GradeLookup's own material files", 5, 5, Lookup});
}  // namespace

#endif
