// The own reader of ASCII DXF drawings: one item per step (an entity, a
// section or block marker, an INSERT), geometric entities through the
// entity conversion, blocks kept and every INSERT outside the BLOCKS
// section expanded into plain geometry; texts, attributes and dimensions
// are passed over. Used by Load3DToZentrova (the DrawPort road reads DXF
// for the other exports).
#pragma once

#include <memory>
#include <string>

#include "exchange/cadreader/readers/DxfGroupReader.h"
#include "exchange/cadreader/readers/DxfReadState.h"
#include "exchange/cadreader/readers/Imptask.h"

namespace cadreader {

class ImpBlocks;
class LevelMap;

class ImpDxf : public Imptask {
public:
    // A file that is not DXF leaves the reader with the error of
    // ("Impfile", 2) and nothing else built. The reader creates the
    // geometry list, the annotation store and the pattern recogniser of its
    // output and hands them over (the import driver frees them); it keeps
    // the level list and the block list.
    ImpDxf(Impfile* file, int dimensions, int texts);
    ~ImpDxf() override;

    // One step; 1 at the end of the file, and after a failure (a group
    // code out of range, a read error: ("Impfile", 3)). Throws
    // DxfFormatError for an insert the block table refuses, and for a
    // drawing that ends without 0/EOF before anything in it is drawn.
    int Read() override;
    int ItemName(char* buffer) override;

    const DxfReadState* State() const { return state_.get(); }

private:
    void Section();
    void BlockHead();
    void EndBlock();
    void Insert();
    // No geometry read so far.
    bool NothingRead() const;

    floatgeom::Transform3d transform_;
    std::unique_ptr<DxfGroupReader> groups_;
    std::unique_ptr<DxfReadState> state_;
    std::unique_ptr<LevelMap> levels_;
    std::unique_ptr<ImpBlocks> blocks_;
    std::string keyword_;
    int dispatch_ = 0;
    bool sawEof_ = false;
    std::string cutShort_;  // the message of a drawing cut short with nothing drawn
};

// The user's line-type selection from the layer list's settings file:
// empty lists unless the option is "SELECT".
void ReadLineTypeSelection(std::vector<std::string>& selected, std::vector<std::string>& unselected);

}  // namespace cadreader
