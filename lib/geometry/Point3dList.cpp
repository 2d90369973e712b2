// Point3dList: the item is the three coordinates, nothing else.
#include "lib/geometry/Point3dList.h"

static_assert(sizeof(Point3d) == 24, "a Point3d item is three doubles");

Point3dList::Point3dList() : ImpGlist(sizeof(Point3d)) {}

void Point3dList::Transform(double s, const Transform3d& t) {
    Rewind();
    Point3d p;
    while (ReadNext(&p)) {
        const Point3d q = t.TransformPoint(p) * s;
        Update(&q);
    }
}
