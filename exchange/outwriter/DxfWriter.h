// The DXF writer: a geometry list as an ASCII DXF drawing of LINE, ARC,
// CIRCLE and POINT entities on layer 0, CR LF line ends. Without dimensions
// the file is one ENTITIES section and EOF (no header or blocks); when it
// holds dashed lines a TABLES section with the line-type table that defines
// DASHED comes first, so that every line type used is defined.
#pragma once

#include <cstdio>

#include "exchange/outwriter/ExportContext.h"
#include "lib/importgeom/GeomList.h"

namespace outwriter {

// Dimension output, supplied by the dimension machinery when it has
// records: the header template and the blocks go before the entities, the
// DIMENSION entities after them. Without a source neither is written.
class DxfDimensionSource {
public:
    virtual ~DxfDimensionSource() = default;
    virtual bool HasDimensions() const = 0;
    virtual bool CopyDxfHeader(std::FILE* out) = 0;
    virtual bool WriteBlocks(std::FILE* out) = 0;
    virtual bool WriteDimensions(std::FILE* out) = 0;
};

// The lines of the TABLES section that defines the line types the writers
// use (CONTINUOUS and DASHED, as the header template has them), each to
// be followed by a line end; ends with a null.
extern const char* const kLineTypeTables[];

// Writes the whole stream from element `start` through `count` records
// (0: all). 1 on success, also after a stop (the file then ends after the
// last entity written, with ENDSEC and EOF); 0 when a write fails, with
// ctx.error. Sets ctx.exported after a complete run.
int WriteDxf(imp::GeomList& list, std::FILE* out, int start, int count, ExportContext& ctx,
             DxfDimensionSource* dimensions = nullptr);

}  // namespace outwriter
