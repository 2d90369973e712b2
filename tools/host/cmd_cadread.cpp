// cadread: a DXF drawing to a part file through CadReader.dll
// (libCadReader.so, opened by name, with the drawing library under it).
//
//   cadread DRAWING OUT.prt
//
// Prints "records: N", "<kind>: COUNT" for each record kind present and
// "extents: W H"; a failure prints "error: TEXT" (the drawing library's
// reason) and exits 1.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "exchange/drawport/DrawPort.h"
#include "platform/core/Paths.h"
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

int Run(host::Context& ctx, const host::Args& args) {
    win::HMODULE h = ctx.Library("CadReader.dll");
    if (!h) return host::kFailed;
    auto convert = plat::GetProc<int (*)(const char*, const char*, int)>(h, "ConvertDXFToPart");
    if (!convert) {
        ctx.err << "error: ConvertDXFToPart not found in CadReader.dll\n";
        return host::kFailed;
    }
    if (convert(args[0].c_str(), args[1].c_str(), 0) != 1) {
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
    std::ifstream in(plat::MapPath(args[1]), std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 101) {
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
    for (uint32_t i = 0; i < n && 101 + 93 * (static_cast<size_t>(i) + 1) <= b.size(); ++i)
        ++counts[b[101 + 93 * static_cast<size_t>(i)]];
    ctx.out << "records: " << n << "\n";
    for (int kind : {17, 4, 5, 1, 3, 25})
        if (counts.count(kind)) ctx.out << KindName(kind) << ": " << counts[kind] << "\n";
    ctx.out << "extents: " << f32(2) << " " << f32(6) << "\n";
    return host::kOk;
}

const host::CommandRegistrar reg({"cadread", "DRAWING OUT.prt",
                                  "convert a DXF drawing to a part file through CadReader.dll", 2, 2, Run});

}  // namespace
