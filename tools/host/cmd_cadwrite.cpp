// cadwrite: a CAD/CAM part file (.prt, older or newer layout) exported to a
// DXF, IGES or DWG drawing by the output's extension, through CadWriter.dll
// (libCadWriter.so, opened by name).
//
//   cadwrite PART.prt OUTPUT
//
// The library's message boxes are printed to stderr ("message: TEXT") and
// answered OK. Prints "exported: OUTPUT" and exits 0 when the export returned
// 1; else exits 1.
#include <ostream>

#include "platform/win/Dialog.h"
#include "tools/host/Command.h"

namespace {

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
        ctx.err << "error: " << args[0] << " was not exported to " << args[1] << "\n";
        return host::kFailed;
    }
    ctx.out << "exported: " << args[1] << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"cadwrite", "PART.prt OUTPUT",
                                  "exports a part file to DXF, IGES or DWG by the output extension (CadWriter)", 2, 2,
                                  Run});

}  // namespace
