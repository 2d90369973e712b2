// Point3dList: an ImpGlist of Point3d values (three doubles, 24 bytes), the
// point chains of the dimension and note lines.
#pragma once

#include "lib/geometry/ImpGlist.h"
#include "lib/geometry/Point3d.h"
#include "lib/geometry/Transform3d.h"

class Point3dList : public ImpGlist {
public:
    Point3dList();
    ~Point3dList() override = default;

    // Every point p becomes t.TransformPoint(p) times s, in list order.
    void Transform(double s, const Transform3d& t);
};
