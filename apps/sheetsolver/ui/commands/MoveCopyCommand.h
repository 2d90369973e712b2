// MoveCopyCommand: Move Geometry (14063) and Copy Geometry (14064). The
// geometry is picked (or a selected figure, contour or flange is taken as
// it is), then a reference point for the origin and one for the
// destination; the geometry is translated by their difference, or a
// translated copy is added, in one undo step.
#pragma once

#include <cstdint>

#include "apps/sheetsolver/model/EntityRef.h"
#include "lib/geometry/Point3d.h"
#include "lib/window/IntPair.h"

class ModelDb;
class WorkWindow;
namespace sheetfiles {
class PartDocument;
}

namespace commands {

class MoveCopyCommand {
public:
    explicit MoveCopyCommand(sheetfiles::PartDocument* document);
    ~MoveCopyCommand();
    MoveCopyCommand(const MoveCopyCommand&) = delete;
    MoveCopyCommand& operator=(const MoveCopyCommand&) = delete;

    void Reset(bool unhighlight);
    void Preselect(const EntityRef& selection);
    int PromptId(int mode);
    void Pick(ModelDb* db, WorkWindow* window, IntPoint pixel);
    bool Apply();
    void Highlight();
    void ClearHighlight();

    int Stage() const { return stage_; }
    const EntityRef& Selection() const { return selection_; }

private:
    ModelDb* database_ = nullptr;
    EntityRef selection_{7, 0, 0};
    int mode_ = 0;
    int stage_ = 0;
    bool preselected_ = false;
    sheetfiles::PartDocument* document_;
    Point3d origin_{0, 0, 0};
    Point3d destination_{0, 0, 0};
};

}  // namespace commands
