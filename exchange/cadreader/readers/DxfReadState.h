// The state of one own-reader DXF import, shared by the item handlers:
// the block table and the layer name table, the block being defined, the
// defaults every entity starts from, the current section, the look-ahead
// group code and the line-type selection.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "lib/dxfformat/DxfInsertScales.h"
#include "exchange/cadreader/readers/ImpXBl.h"
#include "exchange/cadreader/readers/ImpXLayl.h"

namespace cadreader {

struct DxfReadState {
    static constexpr int kBlocks = 88;
    static constexpr int kEntities = 89;

    ImpXBl blocks;
    ImpXLayl layers;
    std::unique_ptr<DxfBlockRecord> block;  // the block being defined
    float basePoint[3] = {kBaseMarker[0], kBaseMarker[1], kBaseMarker[2]};
    int32_t defaultLayer = 1;
    int32_t defaultStyle = 1;
    float defaultThickness = 0;
    int section = 0;
    int lastCode = 0;
    float curveTolerance = 0.05f;
    // The largest scale each block (by name in lower case) is drawn at
    // through the drawing's inserts, nested ones multiplied.
    std::unordered_map<std::string, double> blockScale;
    // The chord tolerance of a curve read now, in the coordinates it is read
    // in: inside a block, that of the drawing divided by the block's scale.
    float CurveTolerance() const {
        if (!InBlock()) return curveTolerance;
        const auto it = blockScale.find(dxfformat::FoldedName(block->name));
        if (it == blockScale.end() || !(it->second > 0)) return curveTolerance;
        return static_cast<float>(curveTolerance / it->second);
    }
    std::vector<std::string> selected, unselected;
    // The same, for lookups per entity.
    std::unordered_set<std::string> selectedSet, unselectedSet;
    bool otherSelected = false;  // "Other..." is selected

    // Where entities go: inside a block definition of the BLOCKS section.
    bool InBlock() const { return section == kBlocks && block != nullptr; }
    void SetSelection(std::vector<std::string> sel, std::vector<std::string> unsel);
};

}  // namespace cadreader
