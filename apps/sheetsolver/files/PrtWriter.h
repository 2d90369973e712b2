// PrtWriter: writes one flange of a flat pattern as a CAD/CAM part file.
// The records come from a walk over the flange (border and contour figures
// recognised as patterns when grouping is on) and then from the flange's
// layer-0 elements the walk left unwritten. The file is written through a
// temporary renamed over the target, so a failed write keeps the old file.
#pragma once

#include <cstdint>
#include <string>

class ModelDb;

namespace sheetfiles {

class PrtWriter {
public:
    PrtWriter(ModelDb* model, std::string fileName, int groupPatterns, int metric);

    // 0 written, 1 failed (the caller shows its message). Flange 0 or no
    // model writes an empty pattern. A pattern whose records or running
    // indexes would pass the file's 16-bit counts is refused.
    int Write(std::int32_t flangeId);

    std::uint32_t RecordCount() const { return recordCount_; }
    std::uint32_t IndexATotal() const { return indexATotal_; }
    std::uint32_t IndexBTotal() const { return indexBTotal_; }
    const std::string& Error() const { return errorText_; }

private:
    ModelDb* model_;
    std::string fileName_;
    int group_;
    int metric_;
    int error_ = 0;
    std::string errorText_;
    std::uint32_t recordCount_ = 0;
    std::uint32_t indexATotal_ = 0;
    std::uint32_t indexBTotal_ = 0;
};

}  // namespace sheetfiles
