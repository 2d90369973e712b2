// patterns: the elements of an SPT pattern file through PatternFeed's COM
// class PatEnum, created by class id. The class is registered first when the
// class registry does not have it (libPatternFeed.so beside the host).
//
//   patterns FILE.spt
//
// Prints "count N", then one line per element: "line x1 y1 x2 y2",
// "arc cx cy sx sy ex ey start sweep" or "circle cx cy r" ("%.6f"). On a
// failure prints the COM error information and exits 1.
#include <ostream>
#include <string>

#include "exchange/patternfeed/PatEnum.h"
#include "platform/com/Com.h"
#include "platform/com/Registry.h"
#include "platform/core/Crt.h"
#include "tools/host/Command.h"

namespace {

using namespace win;

int Report(host::Context& ctx, const char* what, HRESULT hr) {
    const plat::com::ErrorTexts err = plat::com::TakeError();
    ctx.err << "error: " << what << " (" << plat::com::HrText(hr) << ")";
    if (err.present) ctx.err << ": " << err.source << ": " << err.description;
    ctx.err << "\n";
    return host::kFailed;
}

int Run(host::Context& ctx, const host::Args& args) {
    static const bool initialised = (CoInitialize(nullptr), true);
    (void)initialised;
    const std::string key = "CLSID\\" + plat::com::GuidText(patternfeed::CLSID_PatEnum) + "\\InprocServer32";
    bool loaded = true;
    const HRESULT registered = plat::com::RegisterUnlessPresent(key, [&]() -> HRESULT {
        win::HMODULE h = ctx.Library("PatternFeed");
        if (h == nullptr) return loaded = false, E_FAIL;
        auto reg = plat::GetProc<HRESULT (*)()>(h, "DllRegisterServer");
        return reg ? reg() : E_FAIL;
    });
    if (!loaded) return host::kFailed;
    if (FAILED(registered)) return Report(ctx, "PatternFeed could not be registered", registered);
    plat::com::ComPtr<patternfeed::IPatEnum> e;
    HRESULT hr = CoCreateInstance(patternfeed::CLSID_PatEnum, nullptr, CLSCTX_INPROC_SERVER, patternfeed::IID_IPatEnum,
                                  e.PutVoid());
    if (FAILED(hr)) return Report(ctx, "PatEnum could not be created", hr);
    const std::u16string path = plat::com::Utf16(args[0]);
    if (FAILED(hr = e->Open(path.c_str()))) return Report(ctx, "cannot open the pattern file", hr);
    std::int32_t count = 0;
    if (FAILED(hr = e->GetCount(&count))) return Report(ctx, "cannot count the elements", hr);
    ctx.out << "count " << count << "\n";
    patternfeed::PatternElement batch[64];
    for (;;) {
        std::int32_t got = 0;
        hr = e->Next(64, batch, &got);
        if (FAILED(hr)) return Report(ctx, "cannot fetch the elements", hr);
        for (std::int32_t i = 0; i < got; ++i) {
            const patternfeed::PatternElement& el = batch[i];
            const double* d = el.coords;
            std::string line;
            if (el.kind == patternfeed::kElementLine)
                line = plat::FormatC("line %.6f %.6f %.6f %.6f", d[0], d[1], d[2], d[3]);
            else if (el.kind == patternfeed::kElementArc)
                line = plat::FormatC("arc %.6f %.6f %.6f %.6f %.6f %.6f %.6f %.6f", d[0], d[1], d[2], d[3], d[4],
                                     d[5], d[6], d[7]);
            else
                line = plat::FormatC("circle %.6f %.6f %.6f", d[0], d[1], d[2]);
            ctx.out << line << "\n";
            CoTaskMemFree(el.coords);
        }
        if (hr != S_OK) break;
    }
    e->Close();
    return host::kOk;
}

const host::CommandRegistrar reg({"patterns", "FILE.spt",
                                  "lists the lines, arcs and circles of an SPT pattern file (PatternFeed)", 1, 1, Run});

}  // namespace
