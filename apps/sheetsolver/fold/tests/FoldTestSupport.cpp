#include "apps/sheetsolver/fold/tests/FoldTestSupport.h"

#include <algorithm>

#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity2d.h"
#include "lib/geometry/Entity3d.h"

namespace foldtest {

void Extent::Add(double x, double y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
    ++count;
}

Extent FlatExtent(ModelDb& flat, std::int32_t flange) {
    Extent e;
    for (std::uint32_t id = 1; id <= flat.Count(1); ++id) {
        Entity2d en;
        if (flat.ReadElementEntity2d(&en, static_cast<std::int32_t>(id), 0, nullptr) <= 0) continue;
        if (flange && flat.OwningFlange(1, static_cast<std::int32_t>(id), nullptr) != flange) continue;
        if (const Point2d* s = en.StartPoint()) e.Add(s->x(), s->y());
        if (const Point2d* p = en.EndPoint()) e.Add(p->x(), p->y());
    }
    return e;
}

Box ModelBox(ModelDb& model) {
    Box b;
    for (std::uint32_t id = 1; id <= model.Count(1); ++id) {
        Entity3d en;
        if (model.ReadElementEntity3d(&en, static_cast<std::int32_t>(id), 0, nullptr) <= 0) continue;
        for (const Point3d* p : {en.StartPoint(), en.EndPoint()}) {
            if (!p) continue;
            const double v[3] = {p->x(), p->y(), p->z()};
            for (int k = 0; k < 3; ++k) {
                b.lo[k] = std::min(b.lo[k], v[k]);
                b.hi[k] = std::max(b.hi[k], v[k]);
            }
        }
    }
    return b;
}

}  // namespace foldtest
