// The segment ring drawn in a view window, apart from its geometry, which
// programs without windows (a flat part written to a file) use alone.
#include "apps/partbridge/SegRingGeometry.h"

#include <memory>

#include "lib/geometry/Arc2d.h"
#include "lib/viewkit/PollStopRequest.h"
#include "lib/viewkit/ViewDraw.h"
#include "lib/window/ViewWindow.h"

namespace partbridge {

void DrawArc2d(ViewWindow& w, const Point2d& centre, double start, double sweep, double radius) {
    const auto pts = ArcChordPoints(w.GetWorldWindow(), viewkit::PixelsPerUnit(w), centre, start, sweep, radius);
    // No points come back for an arc that is too small to show or lies outside the window; the
    // drawing position then stays where it was.
    if (pts.empty()) return;
    viewkit::ViewMoveTo(w, pts.front());
    for (std::size_t i = 1; i < pts.size(); ++i) viewkit::ViewLineTo(w, pts[i]);
}

// A segment that is neither line nor arc draws nothing.
void PrintSeg2d(ViewWindow& w, const Seg2d& s) {
    if (s.Type() == Seg2d::LineType) {
        viewkit::ViewMoveTo(w, s.StartPoint());
        viewkit::ViewLineTo(w, s.EndPoint());
    } else if (s.Type() == Seg2d::ArcType) {
        const auto& a = static_cast<const Arc2d&>(s);
        DrawArc2d(w, a.Loc(), a.StartAng(), a.MoveAng(), a.Radius());
    }
}

int PrintSegRing(ViewWindow& w, viewkit::Seg2dRing& ring) {
    ring.First();
    // Each segment from Next is owned here and freed after its turn; a null one ends the ring.
    while (std::unique_ptr<Seg2d> s{ring.Next()}) {
        PrintSeg2d(w, *s);
        if (viewkit::PollStopRequest(&w, viewkit::kPollDisplay)) {
            // Rewound so that the next pass does not start in the middle of the ring.
            ring.First();
            return 0;
        }
    }
    return 1;
}

bool FitViewToRing(ViewWindow& w, viewkit::Seg2dRing& ring) {
    Rect2d r;
    // A ring without extent, under 0.0001 both ways, leaves the window's view unchanged.
    if (!RingFitRect(ring, r)) return false;
    w.SetWorldWindow(r);
    return true;
}

}  // namespace partbridge
