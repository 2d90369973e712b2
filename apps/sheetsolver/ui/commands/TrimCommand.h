// TrimCommand: Trim / Extend (14058) moves one end of a picked line or arc
// to where it meets a second picked geometry; Tangent Line (14059) moves one
// end of a picked line to a tangent point of a picked arc, the other end
// (picked as the fixed one) staying where it is. Two candidate points ask
// for a pick between them; an intersection inside the first geometry asks
// which side of it is to change.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/window/IntPair.h"

class Entity3d;
class ModelDb;
class WorkWindow;
namespace sheetfiles {
class PartDocument;
}

namespace commands {

class TrimCommand {
public:
    explicit TrimCommand(sheetfiles::PartDocument* document);
    ~TrimCommand();
    TrimCommand(const TrimCommand&) = delete;
    TrimCommand& operator=(const TrimCommand&) = delete;

    void Reset(bool unhighlight);
    int PromptId(int mode);
    void Pick(ModelDb* db, WorkWindow* window, IntPoint pixel);
    bool IsComplete() const;
    // The candidate points; false when none can be had.
    bool Apply();
    void Highlight();
    void ClearHighlight(bool keepFirstErased);

    std::int32_t FirstElement() const { return firstElement_; }
    std::int32_t SecondElement() const { return secondElement_; }
    const std::vector<Point3d>& Candidates() const { return candidates_; }

private:
    bool ChooseFixedEnd(IntPoint pixel);
    void ChooseCandidate(IntPoint pixel);
    void DecideEnd();
    void EndBySide(IntPoint pixel);
    void MoveEnd(bool start);
    Point2d InViewPlane(const Point3d& p) const;

    ModelDb* database_ = nullptr;
    std::int32_t firstElement_ = 0;
    std::int32_t secondElement_ = 0;
    int mode_ = 0;
    int promptOverride_ = 0;
    sheetfiles::PartDocument* document_;
    std::vector<Point3d> candidates_;
    Point3d fixedPoint_{0, 0, 0};
    WorkWindow* window_ = nullptr;
};

}  // namespace commands
