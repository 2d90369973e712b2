// CylPoint: a point in cylindrical coordinates of a bend's local frame,
// whose z axis is the bend axis: radius R, angle ALFA about z measured from
// x towards y, and height Z. Bends are cylinders, so the checker and the
// fold engine compare positions round a bend and lay its curves out flat in
// these coordinates.
#pragma once

class Entity3d;
class Point3d;

class CylPoint {
public:
    CylPoint() = default;
    CylPoint(double r, double alfa, double z) : r_(r), alfa_(alfa), z_(z) {}
    // From a point given in the local frame. ALFA is 0 on the axis (R within
    // the coordinate tolerance of 0); an angle below minus the angle
    // tolerance has 2 pi added, so ALFA lies in [-angle tol, 2 pi - angle tol).
    explicit CylPoint(const Point3d& p);

    CylPoint FromPoint(const Point3d& p);
    CylPoint Set(double r, double alfa, double z);

    double R() const { return r_; }
    double Alfa() const { return alfa_; }
    double Theta() const { return alfa_; }
    double Z() const { return z_; }

    // (R cos ALFA, R sin ALFA, Z) in the local frame.
    Point3d ToPoint() const;
    Point3d ToCartesian() const;
    // Laid out flat: (R x ALFA, 0, Z), x the arc length from the x axis.
    Point3d Developed() const;
    // Shortest distance to a point, line or arc (circle) entity given in the
    // same frame; a large value for an empty entity.
    double DistanceTo(const Entity3d& entity) const;

    // " R  %lf   ALFA  %lf   Z  %lf\n" to the debug output.
    void Dump() const;

private:
    double r_ = 0.0, alfa_ = 0.0, z_ = 0.0;
};
