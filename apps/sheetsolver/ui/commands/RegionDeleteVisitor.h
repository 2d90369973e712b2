// RegionDeleteVisitor: the elements that lie wholly inside a box drawn in
// a work window, found first and deleted afterwards, so no deletion edits
// the element chains while they are being walked.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/sheetsolver/model/ModelVisitor.h"
#include "lib/geometry/Rect2d.h"

class ModelDb;
class WorkWindow;

namespace commands {

class RegionDeleteVisitor : public ModelVisitor {
public:
    explicit RegionDeleteVisitor(ModelDb* db) : db_(db) {}

    // Every live element whose key points (ends, middle, centre of a full
    // circle) project into the box of the window's view plane.
    void Collect(WorkWindow* window, const Rect2d& box);
    // 1 when every collected element was deleted (also when none was found).
    int DeleteCollected();
    const std::vector<std::int32_t>& Collected() const { return ids_; }

    int VisitEntity3d(ModelDb* db, std::int32_t id, const Entity3d* entity, int code) override;
    int VisitEntity2d(ModelDb* db, std::int32_t id, const Entity2d* entity, int code) override;

private:
    bool Inside(const Point3d& p) const;

    ModelDb* db_;
    WorkWindow* window_ = nullptr;
    Rect2d box_;
    std::vector<std::int32_t> ids_;
};

}  // namespace commands
