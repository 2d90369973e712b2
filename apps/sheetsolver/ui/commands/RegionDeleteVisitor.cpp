/*
 * Gathers the ids of elements whose test points all project into a box, then deletes them in a
 * second step. Collect sets the window and box that Inside reads, so it has to run before the
 * Visit methods are used.
 */
#include "apps/sheetsolver/ui/commands/RegionDeleteVisitor.h"

#include <algorithm>

#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/ui/windows/WorkWindow.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace commands {

bool RegionDeleteVisitor::Inside(const Point3d& p) const {
    const Point3d q = window_->ProjectPoint(p);
    // The box may have been drawn from any corner, so its sides are sorted first. Points on the
    // border count as inside.
    const double x1 = std::min(box_.X1(), box_.X2()), x2 = std::max(box_.X1(), box_.X2());
    const double y1 = std::min(box_.Y1(), box_.Y2()), y2 = std::max(box_.Y1(), box_.Y2());
    return q.x() >= x1 && q.x() <= x2 && q.y() >= y1 && q.y() <= y2;
}

void RegionDeleteVisitor::Collect(WorkWindow* window, const Rect2d& box) {
    ids_.clear();
    window_ = window;
    box_ = box;
    if (!db_ || !window_) return;
    const auto n = static_cast<std::int32_t>(db_->Count(1));
    for (std::int32_t id = 1; id <= n; ++id) {
        Entity3d e;
        if (!GetElementEntity3d(db_, id, &e)) continue;
        VisitEntity3d(db_, id, &e, 0);
    }
}

int RegionDeleteVisitor::VisitEntity3d(ModelDb*, std::int32_t id, const Entity3d* entity, int) {
    if (!entity) return 1;
    bool in = true;
    // Ends and middle; a circle by four quarter points.
    for (int k : {1, 3, 4}) in = in && Inside(entity->Point(k));
    if (entity->Type() == Entity3d::CIRCLE)
        for (double t : {0.25, 0.5, 0.75}) in = in && Inside(entity->PointAt(t));
    if (in) ids_.push_back(id);
    return 1;
}

int RegionDeleteVisitor::VisitEntity2d(ModelDb* db, std::int32_t id, const Entity2d* entity, int code) {
    if (!entity) return 1;
    // Converted to 3D so that both kinds of entity go through the same test; one that cannot be
    // converted is left out.
    Entity3d e;
    if (!e.FromEntity2d(entity, nullptr)) return 1;
    return VisitEntity3d(db, id, &e, code);
}

int RegionDeleteVisitor::DeleteCollected() {
    int ok = 1;
    // A failed deletion turns the result to 0, but the remaining ids are still tried. ids_ is not
    // emptied here.
    for (std::int32_t id : ids_)
        if (!db_->DeleteEntity(id, 1)) ok = 0;
    return ok;
}

}  // namespace commands
