// The own DXF reader's layer-name table: layer names turned into small
// indices (1-based positions) for the level list of the reader output.
// Names compare with case; longer names are cut to 99 characters.
#pragma once

#include <string>
#include <unordered_map>

#include "exchange/floatgeom/ImpGlist.h"

namespace cadreader {

class ImpXLayl : public floatgeom::ImpGlist {
public:
    static constexpr int kRecord = 100;  // a name of up to 99 characters and its terminator
    ImpXLayl() : floatgeom::ImpGlist(kRecord) {}
    // The index of the name, added when new; 0 when the store is full.
    int LayerIndex(const char* name);

private:
    // Names to positions, so that a drawing of many layers does not walk
    // the table for every entity.
    std::unordered_map<std::string, int> index_;
};

}  // namespace cadreader
