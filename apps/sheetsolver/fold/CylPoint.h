// CylPoint: a point in cylindrical coordinates (r, theta, z) of a bend
// frame, whose z axis is the bend axis. Theta lies in [0, 2 pi): a bend's
// faces are compared by where they lie round the axis.
#pragma once

class Entity3d;
class Point3d;

class CylPoint {
public:
    CylPoint(double r, double theta, double z) : r_(r), theta_(theta), z_(z) {}
    // From frame coordinates: theta 0 on the axis (r within the coordinate
    // tolerance of 0), 2 pi added below minus the angle tolerance.
    explicit CylPoint(const Point3d& p);

    double R() const { return r_; }
    double Theta() const { return theta_; }
    double Z() const { return z_; }
    Point3d ToCartesian() const;
    // Shortest distance to a point, line or arc (circle) entity given in the
    // same frame; a large value for an empty entity.
    double DistanceTo(const Entity3d& entity) const;

private:
    double r_, theta_, z_;
};
