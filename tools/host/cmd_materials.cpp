// The material commands: bend deductions and the material check through
// GradeBook's Material class, one value through GradeLookup.
//
//   bend-deduction TYPE KIND ANGLE THICKNESS VWIDTH RADIUS [inch]
//   grade-lookup TYPE KIND THICKNESS VWIDTH ANGLE
//   material-check NAME TYPE THICKNESS STRENGTH UNIT
//   material-sheet TYPE KIND ANGLE THICKNESS VWIDTH UNIT OUT.png
//
// material-sheet opens the material property sheet on the type (KIND 0-4 as
// its bend-kind list: COINING, AIR, RR, FR, Hemming; UNIT 1 millimetres, 0
// inches), saves pictures of both pages (OUT.png and OUT with "-types"
// before the extension) and ends it with Cancel, saving nothing.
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
#include "materials/gradebook/MaterialPropSheet.h"
#include "platform/com/Com.h"
#include "platform/core/Crt.h"
#include "platform/win/Dialog.h"
#include "platform/win/Message.h"
#include "platform/win/Input.h"
#include "platform/win/Screenshot.h"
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

struct Com {
    Com() { win::CoInitialize(nullptr); }
    ~Com() { win::CoUninitialize(); }
};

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

int Check(host::Context& ctx, const host::Args& a) {
    double t, s, unit;
    if (!Number(a[2], &t) || !Number(a[3], &s) || !Number(a[4], &unit)) {
        ctx.err << "material-check: expected NAME TYPE THICKNESS STRENGTH UNIT\n";
        return host::kUsage;
    }
    win::SetUnattended(true);
    Com com;
    char name[31] = {}, type[11] = {};
    std::snprintf(name, sizeof name, "%s", a[0].c_str());
    std::snprintf(type, sizeof type, "%s", a[1].c_str());
    Material m;
    const int result = m.CheckMaterialData(name, type, &t, &s, static_cast<int>(unit));
    ctx.out << plat::FormatC("result=%d\nname=%s\ntype=%s\nthickness=%.17g\nstrength=%.17g\n", result, name, type, t,
                             s);
    return result ? host::kOk : host::kFailed;
}

int Sheet(host::Context& ctx, const host::Args& a) {
    double kind, angle, t, v, unit;
    if (!Number(a[1], &kind) || !Number(a[2], &angle) || !Number(a[3], &t) || !Number(a[4], &v) ||
        !Number(a[5], &unit)) {
        ctx.err << "material-sheet: expected TYPE KIND ANGLE THICKNESS VWIDTH UNIT OUT.png\n";
        return host::kUsage;
    }
    win::SetUnattended(true);
    Com com;
    std::string type = a[0], reserved;
    long decimals[5] = {0, 2, 2, 2, 2};
    CMaterialPropSheet sheet(static_cast<int>(kind), reserved.data(), t, type.data(), decimals,
                             static_cast<int>(unit), nullptr, angle, v);
    sheet.SetNoHelpButton();
    const std::string out = a[6];
    std::string types = out;
    const std::size_t dot = types.rfind('.');
    types.insert(dot == std::string::npos ? types.size() : dot, "-types");
    bool saved = false;
    std::string error;
    win::SetModalHook([&](win::HWND h) {
        win::SetModalHook(nullptr);
        for (int i = 0; i < 4; ++i) win::PumpPendingMessages();
        saved = win::SaveWindowImage(h, out, &error);
        sheet.SetActivePage(1);
        for (int i = 0; i < 4; ++i) win::PumpPendingMessages();
        saved = saved && win::SaveWindowImage(h, types, &error);
        // Cancel asks whether to save; unattended, its default answer is No.
        win::PostMessage(h, win::WM_COMMAND, win::IDCANCEL, 0);
    });
    const auto result = sheet.DoModal();
    if (!saved) {
        ctx.err << "error: no screenshot: " << error << "\n";
        return host::kFailed;
    }
    ctx.out << "tabs=" << sheet.TablePage().TabCount() << " types=" << sheet.m_typeCount << " result=" << result
            << "\nscreenshot: " << out << "\nscreenshot: " << types << "\n";
    return host::kOk;
}

const host::CommandRegistrar sheetCmd({"material-sheet", "TYPE KIND ANGLE THICKNESS VWIDTH UNIT OUT.png",
                                       "opens the material property sheet and saves pictures of its pages", 7, 7,
                                       Sheet});
const host::CommandRegistrar bend({"bend-deduction", "TYPE KIND ANGLE THICKNESS VWIDTH RADIUS [inch]",
                                   "bend deduction from the material files (GradeBook)", 6, 7, BendDeduction});
const host::CommandRegistrar grade({"grade-lookup", "TYPE KIND THICKNESS VWIDTH ANGLE",
                                    "one value of GradeLookup's own material files", 5, 5, Lookup});
const host::CommandRegistrar check({"material-check", "NAME TYPE THICKNESS STRENGTH UNIT",
                                    "checks and completes a material in the material database (GradeBook)", 5, 5,
                                    Check});

}  // namespace

#endif
