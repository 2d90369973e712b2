// cadread: a drawing to a part file through CadReader.dll
// (libCadReader.so, opened by name, with the drawing library under it).
//
//   cadread [--type 0|1|2] DRAWING OUT.prt
//   cadread --own [--type 0|1|2] DRAWING
//
// The type (0 IGES, 1 DXF, 2 CADL) defaults from the extension (.igs and
// .iges 0, .cdl and .cadl 2, others 1). Types 0 and 2 go through
// ConvertIGSDXFToPart, 1 through ConvertDXFToPart (the drawing library).
// --own reads every type with the library's own readers
// (Load3DToZentrova) into the default part folder and prints "part: PATH".
// Prints "records: N", "<kind>: COUNT" for each record kind present and
// "extents: W H"; a failure prints "error: TEXT" (the drawing library's
// reason) and exits 1.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "exchange/drawport/DrawPort.h"
#include "lib/cadlformat/CadlFormat.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Crt.h"
#include "platform/core/Resources.h"
#include "tools/host/Command.h"

namespace {

// The reader error texts CadReader takes from its calling program.
const plat::StringEntry kReaderTexts[] = {
    {1842, "The drawing file cannot be opened."},
    {1843, "The drawing file cannot be read to its end."},
    {1844, "The drawing holds a value that cannot be read."},
    {1845, "The drawing holds an entity that cannot be read."},
    {1846, "The drawing holds a block that cannot be read."},
    {1847, "The drawing cannot be imported."},
    {1848, "A text of the drawing cannot be read."},
    {1849, "A square root of a negative value was asked for."},
    {1850, "A direction of zero length was asked for."},
    {1851, "The drawing holds a view that cannot be read."},
    {1852, "The drawing holds a dimension that cannot be read."},
    {1853, "The drawing holds an arc that cannot be read."},
};
const plat::StringTableRegistrar kTexts("", kReaderTexts);

const char* KindName(int kind) {
    switch (kind) {
    case 17: return "points";
    case 4: return "lines";
    case 5: return "arcs";
    case 1: return "circles";
    case 3: return "rectangles";
    case 25: return "ellipses";
    default: return "other";
    }
}

int TypeOf(const std::string& path) {
    std::string ext;
    const size_t dot = path.find_last_of('.');
    if (dot != std::string::npos) ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "igs" || ext == "iges") return 0;
    if (ext == "cdl" || ext == "cadl") return 2;
    return 1;
}

// The default part folder's file for a drawing, as the library names it.
std::string DefaultPart(const std::string& drawing) {
    std::string folder = win::GetProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_PART_PATH", "");
    if (folder.empty()) folder = "C:\\MORVALEN\\PARTS\\";
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    std::string base = drawing.substr(drawing.find_last_of("\\/") + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return folder + base + ".prt";
}

int Run(host::Context& ctx, const host::Args& all) {
    bool own = false;
    int type = -1;
    std::vector<std::string> args;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "--own") {
            own = true;
        } else if (all[i] == "--type" && i + 1 < all.size()) {
            const std::string& t = all[++i];
            if (t != "0" && t != "1" && t != "2") {
                ctx.err << "error: --type takes 0, 1 or 2\n";
                return host::kUsage;
            }
            type = t[0] - '0';
        } else {
            args.push_back(all[i]);
        }
    }
    if (args.size() != (own ? 1u : 2u)) {
        ctx.err << "usage: cadread [--type N] DRAWING OUT.prt | cadread --own [--type N] DRAWING\n";
        return host::kUsage;
    }
    if (type < 0) type = TypeOf(args[0]);
    // An empty file holds no drawing of any format: bad input, code 2.
    {
        std::error_code ec;
        if (std::filesystem::file_size(plat::MapPath(args[0]), ec) == 0 && !ec) {
            ctx.err << "error: the drawing '" << args[0] << "' is empty\n";
            return 2;
        }
    }
    // A CADL file that ends inside its last statement (no line end after a
    // statement that lacks fields) was cut short, and one the reader
    // refuses is bad input (code 2).
    bool cutCadl = false;
    if (type == 2) {
        std::ifstream in(plat::MapPath(args[0]), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!text.empty() && text.back() != '\n') {
            // The last statement: from the last line with a statement code
            // on, as the reader takes it.
            std::size_t start = text.rfind('\n');
            start = start == std::string::npos ? 0 : start + 1;
            int kind = 0;
            while (start > 0 && cadlformat::Classify(text.substr(start, 16), kind) == 0) {
                const std::size_t nl = start < 2 ? std::string::npos : text.rfind('\n', start - 2);
                start = nl == std::string::npos ? 0 : nl + 1;
            }
            cutCadl = !cadlformat::StatementIsWhole(text.substr(start));
        }
    }
    const int refused = cutCadl ? 2 : host::kFailed;
    win::HMODULE h = ctx.Library("CadReader.dll");
    if (!h) return host::kFailed;
    auto convert = plat::GetProc<int (*)(const char*, const char*, int)>(h, "ConvertDXFToPart");
    auto convertOwn = plat::GetProc<int (*)(int, const char*, const char*)>(h, "ConvertIGSDXFToPart");
    auto load = plat::GetProc<int (*)(int, const char*)>(h, "Load3DToZentrova");
    if (!convert || !convertOwn || !load) {
        ctx.err << "error: the conversions are not found in CadReader.dll\n";
        return host::kFailed;
    }
    if (own) {
        const std::string part = DefaultPart(args[0]);
        // The library writes into the default part folder and cannot make
        // it: a missing folder is no fault of the drawing.
        const std::string folder = part.substr(0, part.find_last_of("\\/") + 1);
        std::error_code ec;
        if (!std::filesystem::is_directory(plat::MapPath(folder), ec)) {
            ctx.err << "error: the part folder '" << folder << "' does not exist (" << plat::MapPath(folder).string()
                    << ")\n";
            return host::kFailed;
        }
        if (load(type, args[0].c_str()) != 1) {
            ctx.err << "error: the drawing '" << args[0] << "' cannot be converted\n";
            return refused;
        }
        ctx.out << "part: " << part << "\n";
        args.push_back(part);
    } else if (type != 1) {
        if (convertOwn(type, args[0].c_str(), args[1].c_str()) != 1) {
            ctx.err << "error: the drawing '" << args[0] << "' cannot be converted" << (cutCadl ? ": it is cut short" : "")
                    << "\n";
            return refused;
        }
    } else if (convert(args[0].c_str(), args[1].c_str(), 0) != 1) {
        // The drawing library says why it could not read the drawing; when
        // it read it, the part file could not be written.
        std::string why = "the part file '" + args[1] + "' cannot be written";
        if (win::HMODULE dp = ctx.Library("DrawPort.dll")) {
            auto reason = plat::GetProc<drawport::DrawPortLastErrorFn>(dp, "DrawPortLastError");
            if (reason && *reason()) why = reason();
        }
        ctx.err << "error: " << why << "\n";
        return host::kFailed;
    }
    // The head, then each record's kind byte: the part file is read as it
    // goes, not held whole beside what the conversion left. A part written
    // into a FIFO or a device is gone once written: opening it again would
    // wait for a writer that never comes.
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(plat::MapPath(args[1]), ec)) {
            ctx.out << "part written to '" << args[1] << "', which is not a regular file: not read back\n";
            return host::kOk;
        }
    }
    std::ifstream in(plat::MapPath(args[1]), std::ios::binary);
    std::vector<uint8_t> b(101);
    if (!in.read(reinterpret_cast<char*>(b.data()), 101)) {
        ctx.err << "error: '" << args[1] << "' is not a part file\n";
        return host::kFailed;
    }
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
    };
    auto f32 = [&](size_t at) {
        uint32_t v = u32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    };
    uint32_t n = u32(97);
    std::map<int, size_t> counts;
    char record[93];
    for (uint32_t i = 0; i < n && in.read(record, sizeof record); ++i) ++counts[static_cast<uint8_t>(record[0])];
    ctx.out << "records: " << n << "\n";
    for (int kind : {17, 4, 5, 1, 3, 25})
        if (counts.count(kind)) ctx.out << KindName(kind) << ": " << counts[kind] << "\n";
    ctx.out << "extents: " << f32(2) << " " << f32(6) << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"cadread", "[--own] [--type 0|1|2] DRAWING [OUT.prt]",
                                  "convert a drawing to a part file through CadReader.dll", 1, 5, Run});

}  // namespace
