// What one import hands to the part file writer: the units, the geometry
// of the own readers and the patterns of the drawing.
#pragma once

#include <cstdint>

namespace cadreader {

class PatternRecogniser;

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

struct ImpStores {
    int32_t units = 0;
    const GeometrySource* geometry = nullptr;  // none: nothing is moved
    PatternRecogniser* patterns = nullptr;     // none: the writer makes an empty one
};

}  // namespace cadreader
