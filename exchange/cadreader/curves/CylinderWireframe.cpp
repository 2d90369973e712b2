/*
 * Draws a tabulated cylinder as straight rulings from chosen directrix vertices, followed by
 * shifted copies of the directrix itself. The constructor fixes the offset that both parts of
 * Convert use. The directrix is borrowed, so it must outlive the object.
 */
#include "exchange/cadreader/curves/CylinderWireframe.h"

#include "exchange/cadreader/curves/detail/CurveChain.h"

namespace cadreader::curves {

using floatgeom::Point3d;
using floatgeom::Transform3d;

bool DrawsConnection(int vertex, int last, int s) {
    if (vertex == 0 || vertex == last) return true;
    // Testing s first avoids a remainder by zero.
    if (s < 1 || vertex % s != 0) return false;
    // Integer division does the rounding down. With s = 4 and last = 10 the margin is 2, so vertex
    // 8 is dropped and 0, 4 and 10 are drawn.
    return last - vertex > (3 * s) / 2 - s;
}

CylinderWireframe::CylinderWireframe(const Point3d& terminate, floatgeom::GeomList* directrix) : directrix_(directrix) {
    Point3d first;
    if (directrix_ && detail::FirstPoint(*directrix_, first)) offset_ = terminate - first;
}

CylinderWireframe::~CylinderWireframe() = default;

bool CylinderWireframe::Convert(floatgeom::GeomList& list, float tolerance, int s, int n) {
    if (!directrix_ || directrix_->GetCount() == 0) return false;
    bool ok = true;
    detail::WalkVertices(*directrix_, tolerance, [&](const std::vector<Point3d>& chain) {
        const int last = static_cast<int>(chain.size()) - 1;
        for (int v = 0; v <= last && ok; ++v) {
            if (!DrawsConnection(v, last, s)) continue;
            const Point3d a = chain[static_cast<std::size_t>(v)], b = a + offset_;
            floatgeom::GeomElem ruling(a.x, a.y, a.z, b.x, b.y, b.z);
            ruling.Set(Width(), Style(), Layer(), ScaleX(), Matrix());
            ok = list.AddLine(ruling, floatgeom::CHAIN_SINGLE) != 0;
        }
    });
    // Nothing is rolled back: rulings added before a refusal stay in the list.
    if (!ok) return false;
    // The directrix at the start and at the far end of the generatrix.
    const int copies = n < 2 ? 2 : n;
    for (int k = 0; k < copies; ++k) {
        // Runs from 0 to 1, so three copies lie at 0, 0.5 and 1. The minimum of two copies keeps
        // the divisor above zero.
        const float f = static_cast<float>(k) / static_cast<float>(copies - 1);
        Transform3d t(1, 0, 0, 0, 1, 0, 0, 0, 1, offset_.x * f, offset_.y * f, offset_.z * f, 0);
        if (Matrix()) {
            const float sc = ScaleX();
            t.AppendCopy(Transform3d(sc, 0, 0, 0, sc, 0, 0, 0, sc, 0, 0, 0, 0));
            t.AppendCopy(*Matrix());
        }
        if (!directrix_->AppendTransformed(list, 0, t.Type() == floatgeom::kVoidAll ? nullptr : &t, 1)) return false;
    }
    return true;
}

}  // namespace cadreader::curves
