// The fixed colours of layer numbers 1 to 30; 0 and numbers above 30 are
// white, the views' background.
#pragma once

#include <cstdint>

namespace importer {

struct Rgb {
    std::uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Rgb&) const = default;
};

class LayerColorTable {
public:
    Rgb Color(unsigned layerNumber) const;
};

}  // namespace importer
