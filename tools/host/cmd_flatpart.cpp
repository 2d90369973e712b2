// flat-part: writes the flat pattern of a text part (.3d) as PartCommit
// does into a CAD/CAM part file; prints the record count and the two sums
// of its header and the figures written.
#ifdef HOST_HAS_PARTBRIDGE
#include <cstdio>
#include <map>
#include <string>

#include "exchange/outwriter/TextPartLoader.h"
#include "apps/partbridge/FlatExport.h"
#include "apps/partbridge/PartTextFile.h"
#include "lib/geometry/Part.h"
#include "lib/prtfile/CamPartFile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"
#include "tools/host/Command.h"

namespace {

// Works in two passes: the text part is read and its flat pattern exported to args[1], then that
// file is loaded again and the printed figures are taken from the loaded copy. Both arguments are
// indexed unchecked, so the caller must supply them.
int Run(host::Context& ctx, const host::Args& args) {
    if (!outwriter::EnsureRecordStores()) {
        ctx.err << "error: the record stores cannot be made\n";
        return host::kFailed;
    }
    std::FILE* f = std::fopen(plat::MapPath(args[0]).string().c_str(), "r");
    if (!f) {
        ctx.err << "error: " << args[0] << ": cannot be opened\n";
        return host::kFailed;
    }
    Part part;
    std::string why;
    const int read = partbridge::ReadPartFile(&part, f, &why);
    std::fclose(f);
    // A read that returns 1 but leaves the part without a root is refused too; why may then be
    // empty, and the message falls back to "no flange".
    if (read != 1 || !part.Root()) {
        ctx.err << "error: " << args[0] << ": " << (why.empty() ? "no flange" : why) << "\n";
        return host::kFailed;
    }
    plat::AtomicFile out(plat::MapPath(args[1]));
    std::string error;
    if (!out.Open(&error)) {
        ctx.err << "error: " << args[1] << ": " << error << "\n";
        return host::kFailed;
    }
    partbridge::ExportView view;
    partbridge::FlatExport exporter(part, view);
    // A failed export ends in Abandon and a good one goes on to Commit, which can fail as well and
    // has its own message.
    if (!exporter.Export(out.Stream())) {
        out.Abandon();
        ctx.err << "error: " << args[1] << ": the export failed\n";
        return host::kFailed;
    }
    if (!out.Commit(&error)) {
        ctx.err << "error: " << args[1] << ": " << error << "\n";
        return host::kFailed;
    }
    // The output is already committed here, so a load failure returns kFailed with the file left
    // in place.
    prt::CamPartFile file;
    if (!prt::LoadCamPart(plat::MapPath(args[1]), file, &error)) {
        ctx.err << "error: " << args[1] << ": " << error << "\n";
        return host::kFailed;
    }
    // The map keeps the kinds in ascending order: records of kinds 2, 1, 2 print as " 1x1 2x2".
    std::map<int, int> kinds;
    int construction = 0;
    for (const auto& r : file.records) {
        ++kinds[r.kind];
        // The comparison adds 1 or 0. It tests the whole attr value, so a record with further bits
        // set beside 0x0040 is not counted.
        construction += r.attr == 0x0040;
    }
    ctx.out << "records: " << file.header.recordCount << " sums: " << file.header.indexATotal << " "
            << file.header.indexBTotal << "\nkinds:";
    for (const auto& [k, n] : kinds) ctx.out << " " << k << "x" << n;
    ctx.out << "\nconstruction lines: " << construction << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"flat-part", "PART.3d OUT.prt",
                                  "write the flat pattern of a text part as PartCommit does", 2, 2, Run});

}  // namespace
#endif
