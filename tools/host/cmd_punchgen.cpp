// The punch program generator adapter (SpoRelay) from the command line:
//
//   punchgen-spo CONTOUR OUT.spo UNIT
//       writes the SPO file of a part contour through SpoRelay. CONTOUR is
//       a text file of lines "LINE X1 Y1 X2 Y2", "ARC X1 Y1 X2 Y2 CX CY DIR"
//       (DIR > 0 counter-clockwise) and "CIRCLE CX CY R" ('#' starts a
//       comment); UNIT is the unit text, e.g. SENGL or SMETR. The part is
//       named after the contour file. Exit 1 with PunchGen's message when an
//       element or the file is refused.
#ifdef HOST_HAS_SPORELAY

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/core/AtomicFile.h"
#include "tools/host/Command.h"
#include "tooling/sporelay/SpoRelay.h"

namespace {

int RunSpo(host::Context& ctx, const host::Args& args) {
    // A contour file is a few lines: a huge one is refused before a line of
    // it is held.
    if (std::string why; !plat::WithinReadLimit(plat::MapPath(args[0]), std::uint64_t{64} << 20, &why)) {
        ctx.err << "error: " << why << "\n";
        return 2;
    }
    std::ifstream in(plat::MapPath(args[0]));
    if (!in) {
        ctx.err << "error: cannot open " << args[0] << "\n";
        return host::kFailed;
    }
    punchGenDeleteContents();
    punchGenSetUnit(args[2].c_str());
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        std::vector<double> v;
        double d;
        while (words >> d) v.push_back(d);
        const bool clean = words.eof();
        int ok = 0;
        if (clean && kind == "LINE" && v.size() == 4) ok = punchGenAddLine(v[0], v[1], v[2], v[3]);
        else if (clean && kind == "ARC" && v.size() == 7) ok = punchGenAddArc(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        else if (clean && kind == "CIRCLE" && v.size() == 3) ok = punchGenAddCircle(v[0], v[1], v[2]);
        else {
            ctx.err << "error: " << args[0] << ":" << lineNo << ": expected LINE with 4, ARC with 7 or CIRCLE with 3 numbers\n";
            return host::kFailed;
        }
        if (!ok) {
            ctx.err << "error: " << args[0] << ":" << lineNo << ": " << punchGenSptGetLastErrorMsg().GetString()
                    << punchGenGetLastErrorMsg().GetString() << "\n";
            return host::kFailed;
        }
    }
    const int count = punchGenCount();
    const std::string part = std::filesystem::path(args[0]).stem().string();
    if (!punchGenCreateSpo(args[1].c_str(), part.c_str())) {
        ctx.err << "error: " << punchGenSptGetLastErrorMsg().GetString() << punchGenGetLastErrorMsg().GetString()
                << "\n";
        return host::kFailed;
    }
    ctx.out << "wrote " << args[1] << " with " << count << " elements\n";
    return host::kOk;
}

const host::CommandRegistrar regSpo({"punchgen-spo", "CONTOUR OUT.spo UNIT",
                                     "writes a part contour's SPO file through the punch program generator (SpoRelay)",
                                     3, 3, RunSpo});

}  // namespace

#endif
