/*
 * Walks a geometry list once and passes its lines, arcs and lone points to a recogniser in that
 * recogniser's own shapes. The list's cursor is the shared state: the walk steps it, and the
 * conversion then reads the records at that position, so nothing may move it in between.
 */
#include "exchange/cadreader/geometry/GeomListPatterns.h"

#include <cmath>
#include <memory>

#include "exchange/cadreader/geometry/PatternRecogniser.h"

namespace cadreader {

using floatgeom::GeomList;

namespace {

void AddElement(GeomList& list, int kind, PatternRecogniser& recogniser) {
    if (kind == floatgeom::GLINE) {
        const auto& a = list.CurrentRecord();
        const auto& b = list.SecondRecord();
        pattern_space::pattern_line line;
        line.start = ComparablePoint2d(a.x, a.y);
        line.dx = b.x - a.x;
        line.dy = b.y - a.y;
        // Style 1 gives kind 0 and the rest kind 1; the line map joins only pieces of equal kind.
        line.kind = list.CurrentAttributes().style == 1 ? 0 : 1;
        recogniser.AddLine(line);
    } else if (kind == floatgeom::GARC) {
        const auto& axis = list.VRecord();
        // The record's length is the sweep and the sign of its z the direction: (0, 0, -1.5) gives
        // a sweep of -1.5.
        const float sweepLength = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        const bool counterClockwise = axis.z > 0;
        std::unique_ptr<floatgeom::Arc3d> arc(list.MakeArc3d());
        const floatgeom::Point2d centre(arc->location.x, arc->location.y);
        const floatgeom::Point2d start(centre.x + arc->StartVect().x, centre.y + arc->StartVect().y);
        const float radius = floatgeom::Distance2d(centre, start);
        // Written negated so that a NaN radius is dropped too.
        if (!(radius > 1e-6f)) return;
        pattern_space::pattern_arc p;
        p.centre = ComparablePoint2d(centre.x, centre.y);
        p.radius = radius;
        p.start = floatgeom::GuardedAtan2<float>(start.y - centre.y, start.x - centre.x);
        p.sweep = counterClockwise ? sweepLength : -sweepLength;
        p.kind = 0;
        recogniser.AddArc(p);
    } else if (kind == floatgeom::GSINGLE_POINT) {
        const auto& a = list.CurrentRecord();
        pattern_space::pattern_point point;
        point.point = ComparablePoint2d(a.x, a.y);
        recogniser.AddPoint(point);
    }
}

}  // namespace

void AppendGeomListToPatterns(GeomList& list, PatternRecogniser& recogniser) {
    list.Rewind();
    const int count = list.GetCount();
    list.NextElement();  // the start of the first chain
    do {
        int kind = list.NextElement();
        if (kind == floatgeom::GSINGLE_ELEMENT) {
            kind = list.NextElement();
            if (kind == floatgeom::GDONE) return;
            // A second marker in a row is already consumed, so the next pass reads the element
            // after it.
            if (kind == floatgeom::GSINGLE_ELEMENT) continue;
        }
        // In a do-while, continue still tests the position, so this ends the walk only once the
        // count is reached.
        if (kind == floatgeom::GDONE) continue;
        AddElement(list, kind, recogniser);
    } while (list.Position() < count);
}

}  // namespace cadreader
