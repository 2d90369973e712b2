// Curves that a geometry list cannot hold directly, written into it as
// chains of chords within a tolerance: piecewise cubic parametric splines and
// conic arcs (ellipse, parabola and hyperbola pieces of a general conic).
// Both join the chain the list is building as GeomList::AddLine does.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "lib/geometry/Point3d.h"
#include "lib/geometry/Transform3d.h"
#include "lib/importgeom/Gbase.h"

namespace imp {

class GeomList;

class SplineCurve : public Gbase {
public:
    // N pieces ending at T(N); the two codes are kept for the reader; the
    // check mode is stored (no piece is refused for its coefficients).
    SplineCurve(int segments, double lastBreak, int firstCode, int secondCode, int checkMode);

    // The next piece from breakpoint t with AX, BX, CX, DX, AY ... DZ.
    // Refused (0) beyond N pieces and for a breakpoint below the previous one.
    int AddSegment(double t, const double coefficients[12]);
    double FirstBreak() const { return breaks_.empty() ? 0.0 : breaks_[0]; }
    double LastBreak() const { return breaks_.empty() ? 0.0 : breaks_.back(); }
    int SegmentCount() const { return segments_; }
    int FilledCount() const { return fill_ + 1; }
    int FirstCode() const { return firstCode_; }
    int SecondCode() const { return secondCode_; }
    int CheckMode() const { return checkMode_; }
    // The point at t in piece i (1-based; 0 finds the piece).
    Point3d Evaluate(double t, int piece = 0) const;
    // Writes the chords into the list; 0 when a piece is missing or a write fails.
    int AddToList(GeomList& list, int mode, double tolerance);

private:
    int segments_;
    int firstCode_, secondCode_, checkMode_;
    std::vector<double> breaks_;                  // T(0) .. T(N)
    std::vector<std::array<double, 12>> coeffs_;  // per piece
    int fill_ = -1;
};

class ConicArc : public GeomBase {
public:
    // Kinds after classification.
    static constexpr int kUnusable = 0, kEllipse = 1, kParabolaX = 2, kParabolaY = 3, kHyperbolaX = 4,
                         kHyperbolaY = 5;

    ConicArc(double a, double b, double c, double d, double e, double f, int form);
    ~ConicArc();

    int Kind() const { return kind_; }
    // Into standard position; fills the parameter block. 0 (reported) for
    // illegal parameters.
    int Prepare(double tolerance);
    Point3d Evaluate(double t) const;
    double StartParameter() const { return block_ ? block_[6] : 0.0; }
    double EndParameter() const { return block_ ? block_[7] : 0.0; }
    const Transform3d* StandardTransform() const { return standard_.get(); }
    int AddToList(GeomList& list, int mode, double tolerance);

private:
    double a_, b_, c_, d_, e_, f_;
    int kind_ = kUnusable;
    std::unique_ptr<double[]> block_;  // p0 p1 p2 g3 g4 g5 start end tolerance
    std::unique_ptr<Transform3d> standard_;
};

}  // namespace imp
