/*
 * Converts a part file to a DXF drawing behind plain C functions that are looked up by name.
 * ConvertPrtDxfDwg checks the request, loads the part into a geometry list, joins half circles and
 * writes the list through an AtomicFile that is committed only after a complete write. The
 * functions for the other formats just refuse. Failures detected here go through Refuse, which
 * prints the reason and supplies the 0 to return.
 */
#include "exchange/cadreaderwrapper/CadReaderWrapper.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <memory>
#include <string>

#include "exchange/outwriter/CamPartLoader.h"
#include "exchange/outwriter/DxfWriter.h"
#include "exchange/outwriter/ExportDriver.h"
#include "exchange/outwriter/MergeHalfCircles.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Paths.h"

namespace {

int Refuse(const std::string& why) {
    std::fprintf(stderr, "CadReaderWrapper: %s\n", why.c_str());
    return 0;
}

// Only the last extension counts, in any case: "a.DWG" matches, "a.dwg.dxf" does not. The cast is
// needed because tolower is undefined for negative char values.
bool IsDwg(const char* path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".dwg";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ConvertPrtDxfDwg(const char* part, const char* out,
                                                                       const char* option, const char* version,
                                                                       int metric) {
    // The null tests come first, so the first characters are read only from real strings.
    if (part == nullptr || out == nullptr || option == nullptr || version == nullptr || *part == '\0' ||
        *out == '\0')
        return Refuse("a part path, an output path, an option and a version are needed");
    if (strcasecmp(option, "pd") != 0 && strcasecmp(option, "pdd") != 0)  // as the user typed it
        return Refuse(std::string("unknown option \"") + option + "\" (pd or pdd)");
    // Unlike the option, the version must match in case: "PDD" passes, "acad2000" does not.
    if (std::strcmp(version, "ACAD2000") != 0 && std::strcmp(version, "ACAD2004") != 0)
        return Refuse(std::string("unknown version \"") + version + "\" (ACAD2000 or ACAD2004)");
    if (IsDwg(out)) return Refuse("DWG cannot be written on this system");

    // The exporter's fixed tolerances, so that the drawing is the one its
    // own writer would give.
    outwriter::UseExporterTolerances();
    // JoinHalfCircles takes the owning pointer itself, so use *list afresh after that call, as
    // WriteDxf does, and keep no earlier reference to it.
    auto list = std::make_unique<imp::GeomList>();
    outwriter::CamPartLoader loader(part, *list, 0);
    if (!loader.Load()) return Refuse(loader.Message());
    loader.ToGeomList();
    // Parts left out are only a warning; the conversion goes on and can still return 1.
    if (const std::string note = loader.LeftOutNote(); !note.empty())
        std::fprintf(stderr, "CadReaderWrapper: warning: %s\n", note.c_str());
    outwriter::JoinHalfCircles(list);

    outwriter::ExportContext ctx;
    // Any value other than 1, such as 2 or -1, counts as not metric.
    ctx.metric = metric == 1 ? 1 : 0;
    ctx.coordTolerance = outwriter::kExportTolerance;
    ctx.angleTolerance = outwriter::kExportTolerance;
    // A Windows path, drive letter and all, names a file under the platform's
    // root, as the part's own path does.
    plat::AtomicFile file{plat::MapPath(out)};
    std::string why;
    if (!file.Open(&why)) return Refuse(std::string(out) + ": cannot be written (" + why + ")");
    // A failed write is abandoned before returning, so that the incomplete drawing is never
    // committed.
    if (!outwriter::WriteDxf(*list, file.Stream(), 1, 0, ctx)) {
        file.Abandon();
        return Refuse(std::string(out) + ": " + ctx.error);
    }
    if (!file.Commit(&why)) return Refuse(std::string(out) + ": cannot be written (" + why + ")");
    return 1;
}

extern "C" __attribute__((visibility("default"))) int ConvertDxfIga(const char* in, const char* out, const char* option) {
    (void)in;
    (void)out;
    // A null option is replaced by an empty text, since appending a null pointer to a string is
    // undefined.
    return Refuse(std::string("the IGA format (option \"") + (option ? option : "") + "\") cannot be converted here");
}

extern "C" __attribute__((visibility("default"))) int ConvertSheetDxfDwg(const char* in, const char* out,
                                                                         const char* version) {
    (void)in;
    (void)out;
    (void)version;
    // No argument is read, so null pointers do no harm here.
    return Refuse("sheet files (.sht) cannot be converted here");
}
