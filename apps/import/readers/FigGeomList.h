// FigGeomList: the flat drawing of the 2-D output regrouped into figures.
// Chains whose ends meet are joined into runs, collinear lines and co-
// circular arcs of a run are merged, and each closed run is recognised as
// one of the punching figures (circle, single-D, double-D, rectangle,
// obround slot, radius slot), a polyline, or left as single elements. The
// list holds the merged elements, one chain per run; the figures say where
// each run starts, its kind, centre, normal (length = sweep) and sizes.
#pragma once

#include <memory>
#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Vector3d.h"
#include "lib/importgeom/GeomList.h"

namespace imp {

struct ImpFigure {
    int start = 0;  // first point in the list; negative when a chain was reversed
    int kind = 0;
    Point3d centre;
    Vector3d normal;  // length = the sweep
    double firstSize = 0.0;
    double secondSize = 0.0;
    double third = 0.0;
    int count = 0;  // the run's merged elements
};

// Figure kinds.
inline constexpr int kFigDone = 0, kFigPoint = 1, kFigElements = 2, kFigPolyLine = 3, kFigCircle = 4,
                     kFigSingleD = 5, kFigDoubleD = 6, kFigRectangle = 7, kFigObround = 8, kFigRadiusSlot = 9;

// The ray of the orientation test: crossings of a half line with lines and arcs.
class CrossingRay {
public:
    CrossingRay(const Point3d& origin, const Vector3d& direction) : o_(origin), d_(direction) {}
    // 1 a proper crossing, 3 touching at an end, 0 none.
    int WithLine(const Point3d& a, const Point3d& b) const;
    // The number of accepted crossings with an arc (start, axis, centre).
    int WithArc(const Point3d& start, const Vector3d& axis, const Point3d& centre) const;

private:
    bool Accepts(double t) const { return t > 1e-9; }
    Point3d o_;
    Vector3d d_;
};

class FigGeomList : public GeomList {
public:
    struct Piece {
        int kind;  // GLINE, GARC, GSINGLE_POINT
        Point3d start, end, centre;
        Vector3d axis;  // arcs: unit normal times sweep, along the travel
        double width;
        int s, layer;
    };

    FigGeomList() = default;
    // Joins, merges and (with figures) classifies; false for an empty source.
    bool BuildFigures(GeomList& source, bool withFigures = true);
    int FigureCount() const { return static_cast<int>(figures_.size()); }
    // The n-th figure (1-based), or the next one for 0; its kind, 0 when none.
    int NextFigure(int n = 0);
    void RewindFigures() { cursor_ = 0; }
    const ImpFigure& Current() const { return current_; }
    const std::vector<Piece>& CurrentPieces() const { return pieces_[static_cast<std::size_t>(cursorIndex_)]; }
    double FirstSize() const { return current_.firstSize; }
    double SecondSize() const { return current_.secondSize; }
    Point3d Centre() const { return PointToWorld(current_.centre); }
    double Sweep() const { return current_.normal.Length(); }
    double Angle() const;
    // 1 when the current figure runs clockwise about the reference normal.
    int IsClockwise(const Vector3d& reference = Vector3d(0, 0, 1)) const;

private:
    void Merge(std::vector<Piece>& run, ImpFigure& fig) const;
    void Classify(ImpFigure& fig, const std::vector<Piece>& run) const;
    void WriteRun(const std::vector<Piece>& run);

    std::vector<ImpFigure> figures_;
    std::vector<std::vector<Piece>> pieces_;
    ImpFigure current_;
    int cursor_ = 0;
    int cursorIndex_ = 0;
};

}  // namespace imp
