// part-views: reads a CAD/CAM part file as PartFetch does and writes its
// views file for ViewLifter; prints the record counts.
#ifdef HOST_HAS_PARTBRIDGE
#include <string>

#include "apps/partbridge/CamPartReader.h"
#include "apps/partbridge/ViewsFile.h"
#include "platform/core/Paths.h"
#include "tools/host/Command.h"

namespace {

// The segment ring is declared before the reader that works on it, and the writer is given both,
// so the two must stay alive until the counts are printed.
int Run(host::Context& ctx, const host::Args& args) {
    viewkit::Seg2dRing ring;
    partbridge::CamPartReader reader(ring);
    reader.SetPath(args[0]);
    int code = 0;
    if (!reader.Read(code)) {
        // The reader's own reason is preferred; when it left none, the message falls back to the
        // file argument.
        ctx.err << "error: " << (reader.Why().empty() ? args[0] + ": cannot be read" : reader.Why()) << "\n";
        return host::kFailed;
    }
    std::string error;
    if (!partbridge::WriteViewsFile(ring, &reader, plat::MapPath(args[1]), &error)) {
        ctx.err << "error: " << args[1] << ": " << error << "\n";
        return host::kFailed;
    }
    const std::string text = partbridge::ViewsFileText(ring, &reader);
    // The text is built again in memory, not read back from OUT.imp. Only its first line is
    // printed, cut at the carriage return; without one, find gives npos and the whole text is
    // printed.
    ctx.out << "segments: " << ring.Count() << "\ncounts: " << text.substr(0, text.find('\r')) << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"part-views", "FILE.prt OUT.imp",
                                  "read a part file as PartFetch does and write its views file", 2, 2, Run});

}  // namespace
#endif
