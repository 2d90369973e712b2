// PrtUnitConverter: lengths and positions of one CAD/CAM part file write.
// Positions are taken relative to the pattern's lower-left corner; the
// factor converts millimetres to inches when the writer was asked to.
#pragma once

#include "lib/geometry/Point2d.h"

class PrtUnitConverter {
public:
    enum Unit : int { Inch = 0, Millimetre = 1 };

    void SetUnits(int source, int target) { factor_ = PerUnit(source) / PerUnit(target); }
    void SetOrigin(const Point2d& p) { origin_ = p; }
    double Factor() const { return factor_; }
    double Scale(double value) const { return value * factor_; }
    Point2d ToFile(const Point2d& p) const {
        return {(p.x() - origin_.x()) * factor_, (p.y() - origin_.y()) * factor_};
    }

private:
    static double PerUnit(int unit) { return unit == Millimetre ? 1.0 : 25.4; }
    double factor_ = 1.0;
    Point2d origin_{0.0, 0.0};
};
