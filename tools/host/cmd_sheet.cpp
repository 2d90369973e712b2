// sheet-export: SheetSolver's Export to CAD/CAM without its dialogs.
//
//   sheet-export PART OUT.prt
//
// The settings are built as SheetSolver's start-up builds them (datai.cfg
// and colors.cfg read, or written when missing; the tolerance set from
// them), the part (.3d or .mdl) is loaded as Load File loads it, and the
// export runs as the command does: the flat pattern when missing, the loops
// of all flanges collected with the export settings of datai.cfg, the file
// written by the part file writer. Prints "records: N" and the records of
// each kind; a failure prints "error: TEXT", exits 1 and leaves no file. A
// model image of a wireframe that was never unfolded (no flange) is refused
// before the export, with the way to unfold it.
#ifdef HOST_HAS_SHEETFILES

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "apps/sheetsolver/files/CadCamExport.h"
#include "apps/sheetsolver/files/PartFiles.h"
#include "apps/sheetsolver/fold/OperationVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/geometry/ToleranceSet.h"
#include "lib/prtfile/CamPartFile.h"
#include "platform/core/Paths.h"
#include "platform/core/Resources.h"
#include "platform/win/Dialog.h"
#include "tools/host/Command.h"

namespace {

int Run(host::Context& ctx, const host::Args& args) {
    const std::string part = args[0];
    const std::string out = plat::MapPath(args[1]).string();
    const std::string ext = plat::SplitPath(part).ext;
    int format = 0;
    if (ext == ".3d" || ext == ".3D") format = sheetfiles::PartFiles::kPartText;
    if (ext == ".mdl" || ext == ".MDL") format = sheetfiles::PartFiles::kModelImage;
    if (!format) {
        ctx.err << "error: " << part << " is neither a .3d nor a .mdl part\n";
        return host::kFailed;
    }

    AppSettings settings;
    if (!settings.Load()) settings.Save();
    if (!settings.LoadColors()) settings.SaveColors();
    ToleranceSet tolerances(settings.CoordTolerance(), settings.AngleTolerance(), 1e-6, 1e-6,
                            settings.BulgeFactor());
    ToleranceSet* previous = GlobalToleranceSet;
    SetToleranceSet(&tolerances);
    struct Restore {
        ToleranceSet* p;
        ~Restore() {
            SetToleranceSet(p);
            win::SetMessageBoxHook(nullptr);
        }
    } restore{previous};
    // The boxes the loads and the export would show become the error text.
    std::string shown;
    win::SetMessageBoxHook([&](win::HWND, const std::string& text, const std::string&, unsigned) {
        if (shown.empty()) shown = text;
        return 1;
    });

    PartModel model(nullptr, nullptr);
    sheetfiles::PartFiles files(&settings, &model, nullptr);
    files.SetFile(format, part.c_str());
    if (!files.Open()) {
        ctx.err << "error: " << (shown.empty() ? "the part cannot be loaded" : shown) << "\n";
        return host::kFailed;
    }
    // A model image saved from an imported wireframe before its unfold has
    // elements but no flange: nothing can be unfolded automatically (the
    // export would only fail "due internal software error").
    const bool flanges = model.ModelDb()->HasRecords(4) || (model.FlatDb() && model.FlatDb()->HasRecords(4));
    if (!flanges) {
        ctx.err << "error: " << part
                << " holds a wireframe without flanges, not a part: unfold it from its base lines first "
                   "(sheetsolver-unfold WIREFRAME.imp --base I,J --save PART.mdl)\n";
        return host::kFailed;
    }

    sheetfiles::CadCamExport x;
    x.model = &model;
    x.settings = &settings;
    x.ask = [](std::uint32_t) { return true; };
    x.chooseFile = [&](const std::string&) { return out; };
    x.collectLoops = [&](EscapeChecker* progress, int mold, int bend, int middle, int group) {
        OperationVisitor op(&model, progress);
        return static_cast<std::int32_t>(op.CollectFlatLoops(mold, bend, middle, group));
    };
    std::uint32_t message = 0;
    x.showMessage = [&](std::uint32_t id) { message = id; };
    if (!sheetfiles::ExportToCadCam(x)) {
        ctx.err << "error: " << win::LoadString(nullptr, message) << "\n";
        return host::kFailed;
    }

    // A part written into a FIFO or a device cannot be read back: opening it
    // again would wait for a writer that never comes.
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(plat::MapPath(out), ec)) {
            ctx.out << "part written to '" << out << "', which is not a regular file: not read back\n";
            return host::kOk;
        }
    }
    prt::CamPartFile written;
    std::string error;
    if (!prt::LoadCamPart(out, written, &error)) {
        ctx.err << "error: " << error << "\n";
        return host::kFailed;
    }
    std::map<int, int> kinds;
    for (const prt::CamPartRecord& r : written.records) ++kinds[r.kind];
    ctx.out << "records: " << written.header.recordCount << "\n";
    for (const auto& [kind, count] : kinds) ctx.out << "kind " << kind << ": " << count << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"sheet-export", "PART OUT.prt",
                                  "export a .3d or .mdl part's flat pattern as a CAD/CAM part file", 2, 2, Run});

}  // namespace

#endif  // HOST_HAS_SHEETFILES
