// SplitCommand: Split Geometry (14071) cuts a picked line, arc or circle at
// a picked point into two elements, both made in one undo step.
#pragma once

#include <cstdint>

#include "lib/geometry/Point3d.h"
#include "lib/window/IntPair.h"

class ModelDb;
class WorkWindow;
namespace sheetfiles {
class PartDocument;
}

namespace commands {

class SplitCommand {
public:
    explicit SplitCommand(sheetfiles::PartDocument* document);
    ~SplitCommand();
    SplitCommand(const SplitCommand&) = delete;
    SplitCommand& operator=(const SplitCommand&) = delete;

    void Reset(bool unhighlight);
    int PromptId() const;
    void Pick(ModelDb* db, WorkWindow* window, IntPoint pixel);
    bool IsComplete() const { return element_ != 0 && hasPoint_; }
    bool Apply();
    void Highlight();
    void ClearHighlight(bool keepErased);

    std::int32_t Element() const { return element_; }
    // The element the last split added (0 before one).
    std::int32_t LastPiece() const { return lastPiece_; }

private:
    ModelDb* database_ = nullptr;
    std::int32_t element_ = 0;
    Point3d splitPoint_{0, 0, 0};
    bool hasPoint_ = false;
    int promptOverride_ = 0;
    sheetfiles::PartDocument* document_;
    std::int32_t lastPiece_ = 0;
};

}  // namespace commands
