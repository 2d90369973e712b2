// What one import hands to the part file writer: the units, the geometry
// of the own readers and the patterns of the drawing.
#pragma once

#include <cstdint>

namespace floatgeom {
template <class T, class P>
class GeomListT;
struct ImportPolicy;
using GeomList = GeomListT<float, ImportPolicy>;
}  // namespace floatgeom

namespace cadreader {

class PatternRecogniser;
class ImpDrawing;
class LevelMap;
class ImpBlocks;

// Geometry that ends in patterns before the part file is written (the own
// readers' geometry list); the DXF road hands an empty one.
class GeometrySource {
public:
    virtual ~GeometrySource() = default;
    virtual void AppendTo(PatternRecogniser& patterns) const = 0;
};

class EmptyGeometry : public GeometrySource {
public:
    void AppendTo(PatternRecogniser&) const override {}
};

// The own readers fill the list, the annotation store, the level map and
// the block list; whoever releases the stores owns them (the import
// driver), the record itself owns nothing.
struct ImpStores {
    int32_t units = 0;
    const GeometrySource* geometry = nullptr;  // none: nothing is moved
    PatternRecogniser* patterns = nullptr;     // none: the writer makes an empty one
    floatgeom::GeomList* list = nullptr;
    ImpDrawing* drawing = nullptr;
    LevelMap* levels = nullptr;
    ImpBlocks* blocks = nullptr;
};

}  // namespace cadreader
