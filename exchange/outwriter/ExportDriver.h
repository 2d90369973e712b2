// The exporter's load and export route without its window: load a part
// (.prt) or a wireframe (.imp) into a geometry list, join half circles,
// and write the list as IGES, DXF or CADL through a temporary beside the
// target, renamed on success. A part exported as DXF goes through the
// converter library CadReaderWrapper instead, loaded when it is needed.
#pragma once

#include <memory>
#include <string>

#include "exchange/outwriter/ExportContext.h"
#include "lib/importgeom/GeomList.h"

namespace outwriter {

enum class InputKind { Part, Wireframe, TextPart, Unknown };
enum class OutputKind { Iges = 0, Dxf = 1, Cadl = 2, Unknown = 3 };

// By extension, without regard to case.
InputKind InputKindOf(const std::string& path);
OutputKind OutputKindOf(const std::string& path);

// The exporter's own fixed tolerances (1e-5 for coordinates and angles), the
// ones its window and writers compare with.
inline constexpr double kExportTolerance = 1e-5;
// The kernel's tolerances the exporter runs with, the kernel's start values:
// 0.0001 for coordinates, 0.001 degree for angles.
inline constexpr double kKernelCoordTolerance = 0.0001;
inline constexpr double kKernelAngleTolerance = 1.7453292519943296e-05;
// Sets the kernel's tolerances of this process to those.
void UseExporterTolerances();

// The metric flag as the part load reads it: UNITS of [Morvalen] missing,
// empty or beginning with "1" is inches (0), anything else millimetres (1).
int MetricFromProfile();

// How a text part (.3d) is loaded: folded as stored or unfolded, and with
// the sheet thickness (each outline twice, joined across the thickness).
struct LoadOptions {
    int folded = 0;
    int thickness = 0;
};

// Loads a part, a wireframe or a text part into the list; false with a
// message naming the file and the reason.
bool LoadDrawing(const std::string& path, InputKind kind, imp::GeomList& list, std::string* error);
bool LoadDrawing(const std::string& path, InputKind kind, imp::GeomList& list, const LoadOptions& options,
                 ExportContext& ctx, std::string* error);

// Joins half circles in place (the list is replaced when any were joined).
void JoinHalfCircles(std::unique_ptr<imp::GeomList>& list);

// Writes the list as `kind` to outputPath. False with ctx.error; an
// existing output is then left as it was.
bool WriteDrawing(imp::GeomList& list, OutputKind kind, const std::string& outputPath, ExportContext& ctx);

// The converter library ConvertPartToDxf loads: "CadReaderWrapper.dll" (found
// beside the program) unless a test names another; a name with a folder is
// loaded from that folder only.
void SetConverterLibrary(std::string name);

// The route of a part exported as DXF: CadReaderWrapper's ConvertPrtDxfDwg
// with "pdd" and "ACAD2000". False with ctx.error when the library or its
// function is missing or the conversion fails.
bool ConvertPartToDxf(const std::string& partPath, const std::string& outputPath, ExportContext& ctx);

// The whole export: load, join, write (or convert). False with ctx.error.
bool ExportFile(const std::string& inputPath, const std::string& outputPath, ExportContext& ctx);
bool ExportFile(const std::string& inputPath, const std::string& outputPath, const LoadOptions& options,
                ExportContext& ctx);

}  // namespace outwriter
