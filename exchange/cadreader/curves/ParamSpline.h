// A parametric spline of cubic pieces (x, y, z each A + B s + C s² + D s³
// over s = u - T(i)), approximated by chords.
#pragma once

#include <array>
#include <vector>

#include "exchange/floatgeom/GeomList.h"

namespace cadreader::curves {

class ParamSpline : public floatgeom::GeomBase {
public:
    using Coefficients = std::array<float, 12>;  // AX BX CX DX AY BY CY DY AZ BZ CZ DZ

    // n coefficient records (the pieces and the terminal record) and the
    // last breakpoint.
    ParamSpline(int n, float lastBreakpoint, int ctype, int h, int ndim);
    // Record i (counting calls) with its breakpoint; false (nothing stored,
    // the count still advances) after the n-th call, for a breakpoint below
    // the previous one, and for records NDIM 0 or 1 cannot hold.
    bool AddSegment(float t, const Coefficients& c);
    // Appends the chords by the link rule; false when the list refused a
    // point, or when a record was refused (the spline is then skipped).
    bool Convert(floatgeom::GeomList& list, int link, float tolerance);
    int Records() const { return n_; }

private:
    floatgeom::Point3d Evaluate(int record, double s) const;

    int n_;
    int ctype_, h_, ndim_;
    int last_ = -1;
    bool refused_ = false;
    std::vector<float> t_;
    std::vector<Coefficients> c_;
};

}  // namespace cadreader::curves
