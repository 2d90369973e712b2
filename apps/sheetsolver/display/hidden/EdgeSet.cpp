/*
 * Computes a bounding box over stored edges and gives back lines and arcs run the other way. Both
 * work on copies or read only, so the stored edges keep their order and direction.
 */
#include "apps/sheetsolver/display/hidden/EdgeSet.h"

namespace sheetdisplay {

Box3d EdgeSet::Box() const {
    Box3d box;
    for (const Edge& e : edges_) {
        const Entity3d& en = e.entity;
        if (en.StartPoint()) box.IncludePoint(*en.StartPoint());
        if (en.EndPoint()) box.IncludePoint(*en.EndPoint());
        // Length() serves as the radius here, so a centre at 10 with radius 2 widens the box to 8
        // and 12 on all three axes.
        if (en.Type() >= 3 && en.Type() <= 6 && en.Center()) {
            const double r = en.Length();
            const Point3d& c = *en.Center();
            box.IncludePoint(Point3d(c.x() - r, c.y() - r, c.z() - r));
            box.IncludePoint(Point3d(c.x() + r, c.y() + r, c.z() + r));
        }
    }
    return box;
}

Entity3d Reversed(const Entity3d& e) {
    Entity3d r(e);
    const int type = e.Type();
    if (type == 2 && e.StartPoint() && e.EndPoint()) {
        const Point3d s = *e.StartPoint(), t = *e.EndPoint();
        r.SetLine(t, s);
    } else if (type >= 3 && type <= 5 && e.Direction() && e.Center() && e.EndPoint()) {
        const Point3d t = *e.EndPoint(), c = *e.Center();
        const Vector3d axis = *e.Direction();
        // The axis is negated as the start moves to the old end; with the old axis the arc would
        // run onward instead of back.
        r.SetArcByAxis(t, c, axis * -1.0);
    }
    r.SetLayer(e.Layer());
    return r;
}

}  // namespace sheetdisplay
