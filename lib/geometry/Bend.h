// Bend: the parameters of one sheet-metal bend (angle, radius and which
// radius is meant, neutral-axis factor) and the lengths unfolding needs:
// bend allowance, outside setback and bend deduction, with the neutral-axis
// factor solved back from a given allowance or deduction.
#pragma once

class Bend {
public:
    Bend() = default;
    Bend(double angle, double radius, int radiusKind, double neutralAxis);

    void Set(double angle, double radius, int radiusKind, double neutralAxis);
    void Get(double* angle, double* radius, int* radiusKind, double* neutralAxis) const;

    // Length of the neutral fibre through the bend.
    double Allowance(double thickness) const;
    // Solves the neutral-axis factor so that Allowance(thickness) == allowance.
    double SetAllowance(double thickness, double allowance);
    double OutsideSetback(double thickness) const;
    double Deduction(double thickness) const;
    double SetDeduction(double thickness, double deduction);

    double Angle() const { return angle_; }
    double SetAngle(double angle) { return angle_ = angle; }
    double Radius() const { return radius_; }
    // Radius and radius kind together (0: outside radius, else inside).
    double SetRadius(double radius, int radiusKind);
    int RadiusKind() const { return radiusKind_; }
    int SetRadiusKind(int radiusKind) { return radiusKind_ = radiusKind; }
    double NeutralAxis() const { return neutralAxis_; }
    double SetNeutralAxis(double k) { return neutralAxis_ = k; }

    double InsideRadius(double thickness) const;

private:
    double angle_ = 0.0;   // radians, signed; the arithmetic uses its magnitude
    double radius_ = 0.0;
    int radiusKind_ = 0;
    double neutralAxis_ = 0.44;
};
