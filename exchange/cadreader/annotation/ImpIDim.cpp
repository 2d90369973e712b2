#include "exchange/cadreader/annotation/ImpIDim.h"

namespace cadreader {

ImpIDim::~ImpIDim() = default;

int ImpIDim::Convert() { return 0; }

ImpDrawing* NewIgesDrawing() { return nullptr; }
void FreeIgesDrawing(ImpDrawing*) {}
void MoveIgesAnnotations(ImpDrawing&, ImpDrawing&, const floatgeom::Transform3d*, float) {}

}  // namespace cadreader
