// The own reader of CADL drawings. The input is first copied into a work
// file, a unique file in the user's private temporary folder that is
// removed with the reader (on failure too), with a line of thirty commas
// in front of every statement and at the end, so that a statement asking
// for more fields than it has meets empty ones. Each step reads one line
// of the work file: a statement is converted, anything else passed over;
// at the end the geometry is regrouped by the statements' groups.
#pragma once

#include <memory>
#include <string>

#include "exchange/cadreader/readers/CadlState.h"
#include "exchange/cadreader/readers/Imptask.h"
#include "lib/cadlformat/CadlFormat.h"

namespace cadreader {

class ImpBlocks;
class LevelMap;

class ImpCadl : public Imptask {
public:
    // Fails with ("ImpCadl", 2) when the first line begins with no keyword,
    // ("ImpCadl", 4) when the work file cannot be written or read again.
    // The dimension flag enables LABEL, LEADER, WITNESS and GENDIM, the text
    // flag NOTE and TEXT.
    ImpCadl(Impfile* file, int dimensions, int texts);
    ~ImpCadl() override;

    int Read() override;
    int ItemName(char* buffer) override;

    // Empty once the work file is gone.
    const std::string& WorkFile() const { return workFile_; }

private:
    int MakeWorkFile();

    floatgeom::Transform3d transform_;
    std::unique_ptr<cadlformat::CadlFields> fields_;
    std::unique_ptr<CadlState> state_;
    std::unique_ptr<LevelMap> levels_;
    std::unique_ptr<ImpBlocks> blocks_;
    std::string keyword_;
    int class_ = 0;
    std::string workFile_;
    bool done_ = false;
    // The statement the file was cut in (it ends without a line end), left
    // out; empty when the file ends whole.
    std::string cutStatement_;
};

}  // namespace cadreader
