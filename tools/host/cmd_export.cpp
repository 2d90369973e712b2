// export-drawing: the exporter's export without its window. Loads a CAD/CAM
// part (.prt), a wireframe (.imp) or a text part (.3d, unfolded unless
// --folded, with the sheet thickness by --thickness), joins half circles
// and writes IGES
// (.igs), DXF (.dxf) or CADL (.cdl), chosen by the output's extension; a
// part exported as DXF goes through the converter library CadReaderWrapper.
//
//   export-drawing INPUT OUTPUT [--metric|--inch] [--folded|--unfolded] [--thickness]
//                  [--dimensions FILE]
//
// --dimensions reads a file holding one dimension section (the records of
// a part file's dimensions); a DXF output then carries them as blocks and
// DIMENSION entities.
//
// Millimetres or inches come from UNITS in [Morvalen] of WIN.INI, as the
// exporter's part load reads it, unless an option says otherwise. On
// failure nothing is written and an existing output is left as it was.
#include <ostream>
#include <string>

#include "exchange/outwriter/DimList.h"
#include "exchange/outwriter/ExportDriver.h"
#include "tools/host/Command.h"

namespace {

int Run(host::Context& ctx, const host::Args& args) {
    int metric = outwriter::MetricFromProfile();
    outwriter::LoadOptions options;
    std::string dimensionFile;
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--metric") {
            metric = 1;
        } else if (args[i] == "--inch") {
            metric = 0;
        } else if (args[i] == "--folded") {
            options.folded = 1;
        } else if (args[i] == "--unfolded") {
            options.folded = 0;
        } else if (args[i] == "--thickness") {
            options.thickness = 1;
        } else if (args[i] == "--dimensions" && i + 1 < args.size()) {
            dimensionFile = args[++i];
        } else {
            ctx.err << "error: unknown option " << args[i]
                    << " (--metric, --inch, --folded, --unfolded, --thickness or --dimensions FILE)\n";
            return host::kUsage;
        }
    }
    const std::string& input = args[0];
    const std::string& output = args[1];
    outwriter::ExportContext job;
    job.metric = metric;
    outwriter::DimList dimensions;
    if (!dimensionFile.empty()) {
        std::string error;
        if (!dimensions.ReadFile(dimensionFile, 0, &error)) {
            ctx.err << "error: " << error << "\n";
            return host::kFailed;
        }
        job.dimensions = &dimensions;
    }
    const bool converter = outwriter::InputKindOf(input) == outwriter::InputKind::Part &&
                           outwriter::OutputKindOf(output) == outwriter::OutputKind::Dxf;
    if (!outwriter::ExportFile(input, output, options, job)) {
        ctx.err << "error: " << job.error << "\n";
        return host::kFailed;
    }
    if (!job.note.empty()) ctx.err << "warning: " << job.note << "\n";
    ctx.out << "output: " << output << "\n";
    ctx.out << "units: " << (metric == 1 ? "mm" : "inch") << "\n";
    if (converter)
        ctx.out << "route: converter\n";
    else
        ctx.out << "entities: " << job.entities << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"export-drawing",
                                  "INPUT(.prt|.imp|.3d) OUTPUT(.dxf|.igs|.cdl) [--metric|--inch] "
                                  "[--folded|--unfolded] [--thickness] [--dimensions FILE]",
                                  "exports a part, wireframe or text part as DXF, IGES or CADL", 2, 8, Run});

}  // namespace
