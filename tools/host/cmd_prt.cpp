// prt-dump: lists a CAD/CAM part file or a binary import file, header and
// records. A damaged file is an error.
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

#include "lib/prtfile/CamPartFile.h"
#include "platform/core/Paths.h"
#include "tools/host/Command.h"

namespace {

std::string Real(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

int Run(host::Context& ctx, const host::Args& args) {
    prt::CamPartFile f;
    std::string error;
    if (!prt::LoadCamPart(plat::MapPath(args[0]), f, &error)) {
        ctx.err << "error: " << error << "\n";
        return host::kFailed;
    }
    std::ostringstream s;
    s << "file: " << (f.layout == prt::Layout::Import ? "import" : "cadcam") << "\n"
      << "width: " << Real(f.header.width) << "\n"
      << "height: " << Real(f.header.height) << "\n"
      << "records: " << f.header.recordCount << "\n"
      << "indexA: " << f.header.indexATotal << "\n"
      << "indexB: " << f.header.indexBTotal << "\n";
    for (std::size_t i = 0; i < f.records.size(); ++i) {
        const prt::CamPartRecord& r = f.records[i];
        s << "record " << i + 1 << ": kind=" << int(r.kind) << " indexA=" << r.indexA << " link=" << r.link
          << " indexB=" << r.indexB << " attr=" << r.attr << " x=" << Real(r.x) << " y=" << Real(r.y) << " values=";
        for (std::size_t k = 0; k < r.values.size(); ++k) s << (k ? "," : "") << Real(r.values[k]);
        s << "\n";
    }
    ctx.out << s.str();
    return host::kOk;
}

const host::CommandRegistrar reg({"prt-dump", "FILE", "list the header and records of a part file (.prt)", 1, 1,
                                  Run});

}  // namespace
