// The material commands that open GradeBook's dialogs:
//
//   material-check NAME TYPE THICKNESS STRENGTH UNIT
//   material-sheet TYPE KIND ANGLE THICKNESS VWIDTH UNIT OUT.png
//
// material-check checks and completes a material in the material database;
// a type the database lacks is made through the create-material dialog,
// answered OK at once (nobody can choose here). material-sheet opens the
// sheet on the type (KIND 0-4 as its bend-kind list: COINING, AIR,
// RR, FR, Hemming; UNIT 1 millimetres, 0 inches), saves pictures of both
// pages (OUT.png and OUT with "-types" before the extension) and ends it
// with Cancel, saving nothing.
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
#include "platform/win/Input.h"
#include "platform/win/Message.h"
#include "platform/win/Screenshot.h"
#include "tools/host/Command.h"
#include "tools/host/detail/WindowCommandText.h"

namespace {

bool SheetNumber(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

struct SheetCom {
    SheetCom() { win::CoInitialize(nullptr); }
    ~SheetCom() { win::CoUninitialize(); }
};

int Check(host::Context& ctx, const host::Args& a) {
    double t, s, unit;
    if (!SheetNumber(a[2], &t) || !SheetNumber(a[3], &s) || !SheetNumber(a[4], &unit)) {
        ctx.err << "material-check: expected NAME TYPE THICKNESS STRENGTH UNIT\n";
        return host::kUsage;
    }
    win::SetUnattended(true);
    SheetCom com;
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
    if (!SheetNumber(a[1], &kind) || !SheetNumber(a[2], &angle) || !SheetNumber(a[3], &t) || !SheetNumber(a[4], &v) ||
        !SheetNumber(a[5], &unit)) {
        ctx.err << "material-sheet: expected TYPE KIND ANGLE THICKNESS VWIDTH UNIT OUT.png\n";
        return host::kUsage;
    }
    win::SetUnattended(true);
    SheetCom com;
    std::string type = a[0], reserved;
    long decimals[5] = {0, 2, 2, 2, 2};
    CMaterialPropSheet sheet(static_cast<int>(kind), reserved.data(), t, type.data(), decimals,
                             static_cast<int>(unit), nullptr, angle, v);
    sheet.SetNoHelpButton();
    const std::string out = a[6];
    // The second picture beside the first: "-types" before the name's own
    // extension (a dot in a folder's name is not one).
    std::string types = out;
    const std::size_t slash = types.find_last_of('/');
    const std::size_t dot = types.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    types.insert(hasExtension ? dot : types.size(), "-types");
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

const host::CommandRegistrar sheetCmd(host::detail::WithRun(host::detail::kMaterialSheetText, Sheet));
const host::CommandRegistrar check(host::detail::WithRun(host::detail::kMaterialCheckText, Check));

}  // namespace

#endif
