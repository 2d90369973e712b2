// The own readers' geometry list turned into patterns before a part file
// is written: lines and arcs go through the recogniser's joining maps.
#pragma once

#include "exchange/cadreader/readers/ImpStores.h"
#include "exchange/floatgeom/GeomList.h"

namespace cadreader {

// Every line, arc and lone point of `list` added to `recogniser` (the
// records' x and y; z is dropped). Arcs of radius 1e-6 and less add nothing.
void AppendGeomListToPatterns(floatgeom::GeomList& list, PatternRecogniser& recogniser);

// The geometry list handed to the part file writer.
class GeomListGeometry : public GeometrySource {
public:
    explicit GeomListGeometry(floatgeom::GeomList& list) : list_(&list) {}
    void AppendTo(PatternRecogniser& patterns) const override { AppendGeomListToPatterns(*list_, patterns); }

private:
    floatgeom::GeomList* list_;
};

}  // namespace cadreader
