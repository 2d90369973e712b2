// The CADL writer: a geometry list as CADL statements, one per line (LINE,
// ARC, CIRCLE, POINT), with a VIEW statement defining the plane of arcs
// before the first arc of each new normal. No header, no closing statement.
#pragma once

#include <cstdio>

#include "exchange/outwriter/ExportContext.h"
#include "lib/importgeom/GeomList.h"

namespace outwriter {

// 1 on success, also after a stop; 0 with ctx.error when a write fails.
int WriteCadl(imp::GeomList& list, std::FILE* out, int start, int count, ExportContext& ctx);

}  // namespace outwriter
