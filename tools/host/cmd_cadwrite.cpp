// cadwrite: a CAD/CAM part file (.prt, older or newer layout) exported to a
// DXF, IGES or DWG drawing by the output's extension, through CadWriter.dll
// (libCadWriter.so, opened by name).
//
//   cadwrite PART.prt OUTPUT
//
// The library's message boxes are printed to stderr ("message: TEXT") and
// answered OK. Prints "exported: OUTPUT" and exits 0 when the export returned
// 1; else exits 1 with the reason when it is known (an output of another
// kind, or the part as the library's loader reads it), 2 when the part ends
// inside its head or its records before anything it draws. A part cut later is exported
// as far as it goes, with a warning saying so.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>

#include "exchange/outwriter/CamPartLoader.h"
#include "lib/importgeom/GeomList.h"
#include "platform/core/Paths.h"
#include "platform/win/Dialog.h"
#include "tools/host/Command.h"

namespace {

// Why the library could not export: the library's message only says that
// the save failed, so the reason is found again here, by the rules of the
// library's part loader (PartDowngrade from the program's folder).
std::string WhyNotExported(const std::string& part, const std::string& output) {
    std::string ext = std::filesystem::path(output).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".dxf" && ext != ".igs" && ext != ".dwg") return output + ": not a .dxf, .dwg or .igs output";
    imp::GeomList unused;
    outwriter::CamPartLoader loader(part, unused, 0);
    loader.SetRules(outwriter::LoaderRules{true, true});
    loader.SetDowngradeFolder(plat::ExecutableFolder());
    int code = 0;
    if (!loader.Load(&code)) return loader.Message().empty() ? part + ": the part cannot be loaded" : loader.Message();
    if (loader.Ring().Count() == 0 && !loader.CutNote().empty()) return loader.CutNote() + ", and nothing before the cut is drawn";
    if (loader.Ring().Count() == 0) return part + ": the part holds no geometry";
    if (ext == ".dwg") return "the drawing library wrote no DWG";
    return "";
}

int Run(host::Context& ctx, const host::Args& args) {
    win::HMODULE h = ctx.Library("CadWriter.dll");
    if (h == nullptr) return host::kFailed;
    auto cadWriter = plat::GetProc<int (*)(const char*, const char*)>(h, "CadWriter");
    if (cadWriter == nullptr) {
        ctx.err << "error: CadWriter has no CadWriter export\n";
        return host::kFailed;
    }
    win::SetMessageBoxHook([&ctx](win::HWND, const std::string& text, const std::string&, unsigned) {
        ctx.err << "message: " << text << "\n";
        return win::IDOK;
    });
    const int result = cadWriter(args[0].c_str(), args[1].c_str());
    win::SetMessageBoxHook(nullptr);
    if (result != 1) {
        const std::string why = WhyNotExported(args[0], args[1]);
        ctx.err << "error: " << args[0] << " was not exported to " << args[1] << (why.empty() ? "" : ": " + why)
                << "\n";
        // A part cut short before anything it draws is bad input, as a
        // damaged one: code 2.
        const bool cut = why.find("the file is cut short") != std::string::npos ||
                         why.find("not a part file (too short)") != std::string::npos;
        return cut ? 2 : host::kFailed;
    }
    ctx.out << "exported: " << args[1] << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"cadwrite", "PART.prt OUTPUT",
                                  "exports a part file to DXF, IGES or DWG by the output extension (CadWriter)", 2, 2,
                                  Run});

}  // namespace
