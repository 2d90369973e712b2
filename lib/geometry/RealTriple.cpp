// The one RealTriple operation that needs the segment classes.
#include "lib/geometry/RealTriple.h"

#include "lib/geometry/Seg3d.h"

void RealTriple::Copy(const Seg3d& segment, RealTriple* result) {
    if (result) *result = segment.Loc();
}
