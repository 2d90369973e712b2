// prt-dump: lists a CAD/CAM part file or a binary import file, header and
// records. A part file of the newer layout (version word 52 and up, as
// CadReader writes them) is listed as PartDowngrade turns it into the older
// one. A damaged file is an error.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

// The version word of a file; -1 when it has none.
int VersionWord(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[2];
    if (!in.read(reinterpret_cast<char*>(b), 2)) return -1;
    return b[0] | b[1] << 8;
}

int Run(host::Context& ctx, const host::Args& args) {
    prt::CamPartFile f;
    std::string error;
    std::filesystem::path path = plat::MapPath(args[0]);
    const int version = VersionWord(path);
    std::string origin;
    struct Scratch {
        std::filesystem::path dir;
        ~Scratch() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } scratch;
    if (version >= 52) {
        // The newer layout (CadReader writes version word 80) is listed
        // through its conversion to the layout the part loaders read.
        win::HMODULE h = ctx.Library("PartDowngrade.dll");
        auto convert = h ? plat::GetProc<std::int16_t (*)(const char*, const char*)>(h, "ConvertPartFrom52To51")
                         : nullptr;
        if (!convert) {
            ctx.err << "error: " << args[0] << " has the newer part layout (version word " << version
                    << "), which is listed only through PartDowngrade, and that cannot be loaded\n";
            return host::kFailed;
        }
        std::error_code ec;
        scratch.dir = std::filesystem::temp_directory_path(ec) / ("prt-dump-" + std::to_string(::getpid()));
        std::filesystem::create_directories(scratch.dir, ec);
        const std::filesystem::path older = scratch.dir / "older.prt";
        if (convert(path.string().c_str(), older.string().c_str()) != 1) {
            ctx.err << "error: " << args[0] << ": a part file of the newer layout (version word " << version
                    << ") that cannot be read\n";
            return host::kFailed;
        }
        path = older;
        origin = " (newer layout, version word " + std::to_string(version) + ")";
    }
    if (!prt::LoadCamPart(path, f, &error)) {
        ctx.err << "error: " << error << "\n";
        return host::kFailed;
    }
    std::ostringstream s;
    s << "file: " << (f.layout == prt::Layout::Import ? "import" : "cadcam") << origin << "\n"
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
