/*
 * Runs an export from file name to file name. ExportFile chooses the route by the two extensions,
 * sets the kernel tolerances, loads the input into a geometry list and refuses an empty one; the
 * list then has its half circles joined and is written, or, for a part going to DXF, is dropped in
 * favour of the converter library. Failures come back as false with a message. The kernel
 * tolerances and the converter library's name are shared by the whole process.
 */
#include "exchange/outwriter/ExportDriver.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "exchange/outwriter/CadlWriter.h"
#include "exchange/outwriter/CamPartLoader.h"
#include "exchange/outwriter/DxfWriter.h"
#include "exchange/outwriter/IgesWriter.h"
#include "exchange/outwriter/MergeHalfCircles.h"
#include "exchange/outwriter/TextPartLoader.h"
#include "lib/geometry/GlobalTolerance.h"
#include "lib/importgeom/WireframeReader.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Module.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace outwriter {

namespace {

std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The unsigned char parameter matters: tolower is undefined for a negative char other than
    // EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// The name is built on first use, so it is ready whatever the order in which static objects are
// initialised.
std::string& ConverterLibrary() {
    static std::string name = "CadReaderWrapper.dll";
    return name;
}

}  // namespace

// Takes effect at the next ConvertPartToDxf, which loads the library by this name on each call.
void SetConverterLibrary(std::string name) { ConverterLibrary() = std::move(name); }

InputKind InputKindOf(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext == ".prt") return InputKind::Part;
    if (ext == ".imp") return InputKind::Wireframe;
    if (ext == ".3d") return InputKind::TextPart;
    return InputKind::Unknown;
}

OutputKind OutputKindOf(const std::string& path) {
    const std::string ext = LowerExtension(path);
    if (ext == ".igs") return OutputKind::Iges;
    if (ext == ".dxf") return OutputKind::Dxf;
    if (ext == ".cdl") return OutputKind::Cadl;
    return OutputKind::Unknown;
}

void UseExporterTolerances() { SetGlobalTolerance(kKernelCoordTolerance, kKernelAngleTolerance); }

int MetricFromProfile() {
    const std::string units = win::GetProfileString("Morvalen", "UNITS", "");
    // The empty test decides a case of its own: without it a missing entry would not begin with
    // "1" and would count as millimetres. "1" gives 0, "2" gives 1.
    return units.empty() || units[0] == '1' ? 0 : 1;
}

bool LoadDrawing(const std::string& path, InputKind kind, imp::GeomList& list, std::string* error) {
    // The context is a throwaway: this overload has no stop poll, and a note on what the load left
    // out is lost.
    ExportContext ctx;
    return LoadDrawing(path, kind, list, LoadOptions{}, ctx, error);
}

bool LoadDrawing(const std::string& path, InputKind kind, imp::GeomList& list, const LoadOptions& options,
                 ExportContext& ctx, std::string* error) {
    if (kind == InputKind::TextPart) {
        if (!EnsureRecordStores()) {
            if (error) *error = path + ": no memory for the part's outlines";
            return false;
        }
        std::FILE* f = std::fopen(plat::MapPath(path).string().c_str(), "r");
        if (!f) {
            if (error) *error = path + ": the file cannot be opened";
            return false;
        }
        Part part;
        // Cleared first because the message below uses it to tell a stopped load from a wrong
        // format; a value left from an earlier run would give the wrong reason.
        ctx.interrupted = false;
        const int read = ExpRPart(&part, f, options.folded, ctx);
        // Closed before the result is looked at, so that success and failure both release the
        // file.
        std::fclose(f);
        if (!read) {
            if (error) *error = path + (ctx.interrupted ? ": the load was stopped" : ": File is in the wrong format.");
            return false;
        }
        // Here 0 means success, the opposite of ExpRPart above.
        if (MdGPart(&part, list, part.Root(), options.thickness, ctx) != 0) {
            if (error) *error = path + ": the conversion was stopped";
            return false;
        }
        return true;
    }
    if (kind == InputKind::Part) {
        CamPartLoader loader(path, list, 0);
        int code = 0;
        if (!loader.Load(&code)) {
            if (error) *error = loader.Message();
            return false;
        }
        loader.ToGeomList();
        ctx.note = loader.LeftOutNote();
        return true;
    }
    if (kind == InputKind::Wireframe) {
        imp::WireframeLoad result;
        if (!imp::LoadWireframeFile(plat::MapPath(path).string(), list, imp::WireframeRule::Exporter, &result)) {
            if (error) *error = path + ": " + result.error;
            return false;
        }
        return true;
    }
    if (error) *error = path + ": not a part (.prt), wireframe (.imp) or text part (.3d) file";
    return false;
}

void JoinHalfCircles(std::unique_ptr<imp::GeomList>& list) {
    // A null result means nothing was joined and the list stays. Otherwise the old list is
    // destroyed, so references into it taken before the call no longer hold.
    if (auto joined = MergeHalfCircles(*list, kExportTolerance, kExportTolerance)) list = std::move(joined);
}

bool WriteDrawing(imp::GeomList& list, OutputKind kind, const std::string& outputPath, ExportContext& ctx) {
    // Refused before the file is opened, so an unknown kind leaves nothing on disk.
    if (kind == OutputKind::Unknown) {
        ctx.error = outputPath + ": the output must be .dxf, .igs or .cdl";
        return false;
    }
    const std::filesystem::path target = plat::MapPath(outputPath);
    plat::AtomicFile file(target);
    std::string why;
    if (!file.Open(&why)) {
        ctx.error = outputPath + ": cannot be written (" + why + ")";
        return false;
    }
    int ok = 0;
    switch (kind) {
        // The arguments 1 and 0 ask for the whole list: from element 1, with no limit on records.
        // IGES also gets the target's name without folder and extension.
        case OutputKind::Iges: ok = WriteIges(list, file.Stream(), target.stem().string(), 1, 0, ctx); break;
        case OutputKind::Dxf: ok = WriteDxf(list, file.Stream(), 1, 0, ctx, ctx.dimensions); break;
        // Only Cadl can arrive here, as Unknown was refused above.
        default: ok = WriteCadl(list, file.Stream(), 1, 0, ctx); break;
    }
    // A stopped DXF run returns 1 too, so its shortened file is committed and only ctx.interrupted
    // tells.
    if (!ok) {
        ctx.exported = 0;
        ctx.error = outputPath + ": " + (ctx.error.empty() ? "write failed" : ctx.error);
        file.Abandon();
        return false;
    }
    if (!file.Commit(&why)) {
        // The writer may already have set exported to 1, which must not stand when the finished
        // file cannot take the target's place.
        ctx.exported = 0;
        ctx.error = outputPath + ": cannot be written (" + why + ")";
        return false;
    }
    return true;
}

bool ConvertPartToDxf(const std::string& partPath, const std::string& outputPath, ExportContext& ctx) {
    win::HMODULE h = win::LoadLibrary(ConverterLibrary());
    if (h == nullptr) {
        ctx.error = "the converter library CadReaderWrapper cannot be loaded (" + plat::LastModuleError() + ")";
        return false;
    }
    using Convert = int (*)(const char*, const char*, const char*, const char*, int);
    // The library is found at run time, so the compiler cannot check the Convert type against it;
    // the two must be kept in step by hand.
    auto convert = plat::GetProc<Convert>(h, "ConvertPrtDxfDwg");
    if (convert == nullptr) {
        win::FreeLibrary(h);
        ctx.error = "the converter library CadReaderWrapper has no ConvertPrtDxfDwg";
        return false;
    }
    // The path strings are temporaries that live until the end of this statement, so their
    // pointers hold for the call only. The last argument is 1 for millimetres and 0 for inches.
    const int result = convert(plat::MapPath(partPath).string().c_str(), plat::MapPath(outputPath).string().c_str(),
                               "pdd", "ACAD2000", ctx.metric == 1 ? 1 : 0);
    win::FreeLibrary(h);
    if (result == 0) {
        ctx.error = outputPath + ": the converter could not write " + partPath + " as DXF";
        return false;
    }
    return true;
}

bool ExportFile(const std::string& inputPath, const std::string& outputPath, ExportContext& ctx) {
    return ExportFile(inputPath, outputPath, LoadOptions{}, ctx);
}

bool ExportFile(const std::string& inputPath, const std::string& outputPath, const LoadOptions& options,
                ExportContext& ctx) {
    // Both names are checked before the tolerances are set or a file is read, so a wrong extension
    // changes nothing but ctx.error.
    const OutputKind out = OutputKindOf(outputPath);
    if (out == OutputKind::Unknown) {
        ctx.error = outputPath + ": the output must be .dxf, .igs or .cdl";
        return false;
    }
    const InputKind in = InputKindOf(inputPath);
    if (in == InputKind::Unknown) {
        ctx.error = inputPath + ": not a part (.prt), wireframe (.imp) or text part (.3d) file";
        return false;
    }
    UseExporterTolerances();
    auto list = std::make_unique<imp::GeomList>();
    if (!LoadDrawing(inputPath, in, *list, options, ctx, &ctx.error)) return false;
    // As the exporter's window refuses it: an empty drawing is no export.
    if (list->GetCount() == 0) {
        ctx.error = inputPath + ": No relevant data was found within the exported file";
        return false;
    }
    // This test comes after the load on purpose of the checks above: a part that cannot be read or
    // is empty is refused here too, although the converter reads the file itself.
    if (in == InputKind::Part && out == OutputKind::Dxf) {
        ctx.note.clear();  // the converter library says it itself
        return ConvertPartToDxf(inputPath, outputPath, ctx);
    }
    // May replace the list, so it is dereferenced for writing only afterwards.
    JoinHalfCircles(list);
    return WriteDrawing(*list, out, outputPath, ctx);
}

}  // namespace outwriter
