// An output device that records what it is asked to draw, for the drawing
// and display tests.
#pragma once

#include <cmath>
#include <vector>

#include "lib/window/OutputDevice.h"

namespace displaytest {

// Drawing calls are stored as plain coordinates in one list per kind, in call order, and each
// reports success with 1, so a test can draw first and inspect afterwards. Pen calls are only
// counted, with the last width kept; pen codes and colours are dropped.
struct ArcCall {
    double cx, cy, sx, sy, ex, ey, ax, ay, minor, major;
    // Angles of the ends about the centre, in degrees 0 to 360.
    double StartDeg() const { return Deg(sy - cy, sx - cx); }
    double EndDeg() const { return Deg(ey - cy, ex - cx); }
    // atan2 gives -180 to 180, and negative results are moved up a turn: an end at (0, -1) from
    // the centre gives -90, so 270.
    static double Deg(double y, double x) {
        double d = std::atan2(y, x) * 180.0 / 3.141592653589793;
        return d < 0 ? d + 360.0 : d;
    }
};

struct LineCall {
    int x1, y1, x2, y2;
};

class RecordingDevice : public OutputDevice {
public:
    int SetPenByCode(std::int16_t, double width, std::int32_t) override { return ++pens, lastWidth = width, 1; }
    int SetPenByColor(std::int16_t, double width, std::uint32_t) override { return ++pens, lastWidth = width, 1; }
    // A marker is kept as a line of zero length, both ends at its position.
    int DrawMarker(std::int32_t x, std::int32_t y, std::uint32_t) override {
        markers.push_back({x, y, x, y});
        return 1;
    }
    int DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t) override {
        lines.push_back({x1, y1, x2, y2});
        return 1;
    }
    int DrawArc(double cx, double cy, double sx, double sy, double ex, double ey, double ax, double ay, double minor,
                double major, std::uint32_t) override {
        arcs.push_back({cx, cy, sx, sy, ex, ey, ax, ay, minor, major});
        return 1;
    }
    // The one point given on the curve is stored as both start and end, so StartDeg and EndDeg
    // agree for an ellipse.
    int DrawEllipse(double cx, double cy, double px, double py, double ax, double ay, double minor, double major,
                    std::uint32_t) override {
        ellipses.push_back({cx, cy, px, py, px, py, ax, ay, minor, major});
        return 1;
    }
    // lastWidth survives a Clear; only the lists and the pen count start afresh.
    void Clear() {
        markers.clear();
        lines.clear();
        arcs.clear();
        ellipses.clear();
        pens = 0;
    }
    // Pen changes are not counted, so 0 means that nothing was drawn even if pens were set.
    std::size_t Calls() const { return markers.size() + lines.size() + arcs.size() + ellipses.size(); }

    std::vector<LineCall> markers, lines;
    std::vector<ArcCall> arcs, ellipses;
    int pens = 0;
    double lastWidth = 0.0;
};

}  // namespace displaytest
