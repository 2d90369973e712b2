// Fuzz entry point over the exporter's way from a file to a drawing: the
// bytes are loaded as a CAD/CAM part (.prt) and read as a wireframe (.imp)
// with the exporter's rule; whatever loads is joined and written as DXF,
// IGES and CADL. A refused part must say why; a write to a sink that takes
// everything must succeed and count every entity the same in all formats.
// Built into the seeded-mutation test and the replay of the seeds; the
// libFuzzer build links the same function.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "exchange/outwriter/CadlWriter.h"
#include "exchange/outwriter/CamPartLoader.h"
#include "exchange/outwriter/DxfWriter.h"
#include "exchange/outwriter/ExportDriver.h"
#include "exchange/outwriter/IgesWriter.h"
#include "fuzz/FuzzSupport.h"
#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/WireframeReader.h"

namespace {

void Require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "export fuzz: %s\n", what);
        std::abort();
    }
}

void WriteAll(std::unique_ptr<imp::GeomList>& list) {
    outwriter::JoinHalfCircles(list);
    std::FILE* sink = std::fopen("/dev/null", "w");
    Require(sink != nullptr, "no /dev/null");
    long entities[3] = {};
    for (int kind = 0; kind < 3; ++kind) {
        outwriter::ExportContext ctx;
        ctx.clock = [] { return std::time_t(0); };
        ctx.metric = kind == 1;
        int ok = 0;
        switch (kind) {
            case 0: ok = outwriter::WriteDxf(*list, sink, 1, 0, ctx); break;
            case 1: ok = outwriter::WriteIges(*list, sink, "FUZZ", 1, 0, ctx); break;
            default: ok = outwriter::WriteCadl(*list, sink, 1, 0, ctx); break;
        }
        Require(ok == 1 && ctx.exported == 1, "a write to /dev/null failed");
        entities[kind] = ctx.entities;
    }
    Require(entities[0] == entities[1] && entities[1] == entities[2], "the formats counted different entities");
    std::fclose(sink);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    outwriter::UseExporterTolerances();
    {
        const auto path = fuzzsupport::WriteInput("input.prt", data, size);
        auto list = std::make_unique<imp::GeomList>();
        outwriter::CamPartLoader loader(path.string(), *list, 0);
        // Lower bounds keep one input quick; the shipped ones are tested apart.
        loader.SetLimits(200000, 400000);
        int code = 0;
        if (loader.Load(&code)) {
            loader.ToGeomList();
            WriteAll(list);
        } else {
            Require(!loader.Message().empty(), "a refused part without a message");
        }
    }
    {
        imp::SetErrorReporter([](const char*, int, const std::string&, bool) {});
        auto list = std::make_unique<imp::GeomList>();
        imp::WireframeLoad load;
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        if (imp::LoadWireframeText(text, *list, imp::WireframeRule::Exporter, &load)) WriteAll(list);
        imp::ClearImportFatal();
        imp::SetErrorReporter({});
    }
    return 0;
}
