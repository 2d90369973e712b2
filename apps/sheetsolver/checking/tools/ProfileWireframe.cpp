/*
 * Turns the cross section of a bent sheet part into a list of 3D lines and arcs, and hands that
 * list on as text or as model elements. Build walks the flanges in order with a start point and a
 * direction in the y-z plane, appends edges through Writer and turns both at each bend. An edge's
 * position in the list is its record number, so ImpText and Load keep the order and the base line
 * numbers hold for both. FlatLength and HoleArea work from the same inputs without reading any
 * edges.
 */
#include "apps/sheetsolver/checking/tools/ProfileWireframe.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity3d.h"

namespace unfoldprofile {

namespace {
constexpr double kPi = 3.14159265358979323846;

struct P2 {
    double y = 0, z = 0;
};
P2 operator+(P2 a, P2 b) { return {a.y + b.y, a.z + b.z}; }
P2 operator-(P2 a, P2 b) { return {a.y - b.y, a.z - b.z}; }
P2 operator*(P2 a, double k) { return {a.y * k, a.z * k}; }
// A positive angle turns +y towards +z, the sense of a right-handed turn about +x, so Build can
// give a bend arc the axis (angle, 0, 0).
P2 Rotate(P2 v, double a) { return {v.y * std::cos(a) - v.z * std::sin(a), v.y * std::sin(a) + v.z * std::cos(a)}; }
Point3d At(double x, P2 p) { return Point3d(x, p.y, p.z); }

class Writer {
public:
    explicit Writer(Wireframe& w) : w_(w) {}
    int Line(const Point3d& a, const Point3d& b) {
        Edge e;
        e.start = a, e.end = b;
        w_.edges.push_back(e);
        // The size after the push is the 1-based number of the edge just added.
        return static_cast<int>(w_.edges.size());
    }
    void Arc(const Point3d& start, const Point3d& centre, const Vector3d& axis, const Point3d& end) {
        Edge e;
        e.arc = true;
        e.start = start, e.centre = centre, e.axis = axis, e.end = end;
        w_.edges.push_back(e);
    }

private:
    Wireframe& w_;
};
}  // namespace

// Lengths 10 and 20 with a 90 degree bend of radius 2, thickness 1 and k 0.44 give 30 + 1.5708 *
// 2.44 = 33.833. The bend's sign drops out because its radius is the inside one either way.
double Wireframe::FlatLength(const Profile& p, double k) const {
    double length = 0;
    for (double l : p.lengths) length += l;
    for (const auto& b : p.bends) length += std::fabs(b.angle) * (b.radius + k * p.thickness);
    return length;
}

// Needs a bend entry for each flange but the last. A hole whose flange index matches no flange is
// not drawn.
Wireframe Build(const Profile& p) {
    Wireframe w;
    Writer out(w);
    const double W = p.width, t = p.thickness;
    // The outer face's running start point and direction. d is only ever rotated, so it stays a
    // unit vector and lengths can scale it directly.
    P2 s{0, 0}, d{1, 0};
    const std::size_t n = p.lengths.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Points from the outer face to the inner one, so an offset of 0 is the outer face and t
        // the inner.
        const P2 nrm{-d.z, d.y};
        const P2 e = s + d * p.lengths[i];
        const P2 si = s + nrm * t, ei = e + nrm * t;
        // Outline of both faces: side lines, the edge at the start (a free
        // edge or the tangent line of the bend before) and at the end.
        const int startOuter = out.Line(At(0, s), At(W, s));
        const int startInner = out.Line(At(0, si), At(W, si));
        if (i == 0 && !p.closed) w.baseOuter = startOuter, w.baseInner = startInner;
        const int sideOuter = out.Line(At(0, s), At(0, e));
        out.Line(At(W, s), At(W, e));
        const int sideInner = out.Line(At(0, si), At(0, ei));
        if (i == 0 && p.closed) w.baseOuter = sideOuter, w.baseInner = sideInner;
        out.Line(At(W, si), At(W, ei));
        out.Line(At(0, e), At(W, e));
        out.Line(At(0, ei), At(W, ei));
        if (i == 0 && !p.closed) {
            out.Line(At(0, s), At(0, si));
            out.Line(At(W, s), At(W, si));
        }
        if (i + 1 == n && !p.closed) {
            out.Line(At(0, e), At(0, ei));
            out.Line(At(W, e), At(W, ei));
        }
        for (const Hole& h : p.holes) {
            if (h.flange != static_cast<int>(i)) continue;
            auto face = [&](double u, double v, double off) {
                const P2 q = s + d * v + nrm * off;
                return At(u, q);
            };
            const Vector3d normal(0, nrm.y, nrm.z);
            // The faces the hole is drawn on: a hole with thickness lines
            // always has both.
            std::vector<double> offsets{0.0, t};
            // The choice of face counts only for thin holes.
            if (h.thin && h.face == 1) offsets = {0.0};
            if (h.thin && h.face == 2) offsets = {t};
            if (h.round) {
                for (double off : offsets) {
                    const Point3d c = face(h.u, h.v, off);
                    const Point3d a = face(h.u + h.a, h.v, off), b = face(h.u - h.a, h.v, off);
                    out.Arc(a, c, normal * kPi, b);
                    out.Arc(b, c, normal * kPi, a);
                }
                if (!h.thin) {
                    out.Line(face(h.u + h.a, h.v, 0), face(h.u + h.a, h.v, t));
                    out.Line(face(h.u - h.a, h.v, 0), face(h.u - h.a, h.v, t));
                }
            } else if (h.shape == Hole::Shape::Slot) {
                // Straight sides along the width, half circles at the ends
                // turning about the face normal (u x v).
                const double u0 = h.u - h.b / 2, u1 = h.u + h.b / 2;
                // Here a is a radius and b excludes the round ends, so the slot is b + 2a long
                // overall.
                for (double off : offsets) {
                    out.Line(face(u0, h.v - h.a, off), face(u1, h.v - h.a, off));
                    out.Arc(face(u1, h.v - h.a, off), face(u1, h.v, off), normal * kPi, face(u1, h.v + h.a, off));
                    out.Line(face(u1, h.v + h.a, off), face(u0, h.v + h.a, off));
                    out.Arc(face(u0, h.v + h.a, off), face(u0, h.v, off), normal * kPi, face(u0, h.v - h.a, off));
                }
                if (!h.thin)
                    for (double u : {u0, u1})
                        for (double v : {h.v - h.a, h.v + h.a}) out.Line(face(u, v, 0), face(u, v, t));
            } else if (h.shape == Hole::Shape::Hexagon) {
                double us[6], vs[6];
                for (int k = 0; k < 6; ++k) {
                    us[k] = h.u + h.a * std::cos(k * kPi / 3);
                    vs[k] = h.v + h.a * std::sin(k * kPi / 3);
                }
                for (double off : offsets)
                    for (int k = 0; k < 6; ++k)
                        out.Line(face(us[k], vs[k], off), face(us[(k + 1) % 6], vs[(k + 1) % 6], off));
                if (!h.thin)
                    for (int k = 0; k < 6; ++k) out.Line(face(us[k], vs[k], 0), face(us[k], vs[k], t));
            } else {
                // Rectangle sides are full lengths, unlike the radii of the other shapes, hence
                // the halves.
                const double us[4] = {h.u - h.a / 2, h.u + h.a / 2, h.u + h.a / 2, h.u - h.a / 2};
                const double vs[4] = {h.v - h.b / 2, h.v - h.b / 2, h.v + h.b / 2, h.v + h.b / 2};
                for (double off : offsets)
                    for (int k = 0; k < 4; ++k)
                        out.Line(face(us[k], vs[k], off), face(us[(k + 1) % 4], vs[(k + 1) % 4], off));
                if (!h.thin)
                    for (int k = 0; k < 4; ++k) out.Line(face(us[k], vs[k], 0), face(us[k], vs[k], t));
            }
        }
        // A ring given fewer bends than flanges also ends here, without closing arcs.
        if (i + 1 == n && (!p.closed || p.bends.size() < n)) break;
        const Profile::Bend& b = p.bends[i];
        // The centre lies on the side the sheet turns to, so the inside face gets the bend's
        // radius and the other radius + t. With e = (10, 0), radius 2, thickness 1 and +90
        // degrees, c is (10, 3) and the next flange starts at (13, 3) outside and (12, 3) inside.
        const P2 c = b.angle > 0 ? e + nrm * (b.radius + t) : e - nrm * b.radius;
        P2 s2 = c + Rotate(e - c, b.angle);
        P2 s2i = c + Rotate(ei - c, b.angle);
        if (i + 1 == n) {
            // The ring closes on the first flange's start: its points exactly.
            s2 = {0, 0};
            s2i = {0, t};
        }
        const Vector3d axis(b.angle, 0, 0);
        for (double x : {0.0, W}) {
            out.Arc(At(x, e), At(x, c), axis, At(x, s2));
            out.Arc(At(x, ei), At(x, c), axis, At(x, s2i));
        }
        s = s2;
        d = Rotate(d, b.angle);
    }
    return w;
}

std::string ImpText(const Wireframe& w) {
    std::string text;
    char buf[256];
    for (const Edge& e : w.edges) {
        if (!e.arc) {
            std::snprintf(buf, sizeof buf, "1 %.9g %.9g %.9g %.9g %.9g %.9g\n", e.start.x(), e.start.y(), e.start.z(),
                          e.end.x() - e.start.x(), e.end.y() - e.start.y(), e.end.z() - e.start.z());
        } else {
            // The length is never negative, so a bend's sign moves into the normal: -90 degrees is
            // written as normal -x with sweep +1.5708. The arc's end is not written; it follows
            // from start vector, normal and sweep.
            const double sweep = e.axis.Length();
            const Vector3d nrm = e.axis * (1.0 / sweep);
            const Vector3d sv = e.start - e.centre;
            std::snprintf(buf, sizeof buf, "2 %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.12g\n", e.centre.x(),
                          e.centre.y(), e.centre.z(), nrm.x(), nrm.y(), nrm.z(), sv.x(), sv.y(), sv.z(), sv.Length(),
                          sweep);
        }
        text += buf;
    }
    return text;
}

// Stops at the first edge refused, leaving the earlier ones in db and their ids in the list. Ids
// are appended, so the list must come in empty for ids[baseOuter - 1] to be the outer base line.
bool Load(ModelDb& db, const Wireframe& w, std::vector<std::int32_t>* ids) {
    std::int32_t none = 0;
    db.SetCurrent(&none, &none, &none);
    for (const Edge& edge : w.edges) {
        Entity3d e;
        if (edge.arc) {
            if (!e.SetArcByAxis(edge.start, edge.centre, edge.axis)) return false;
        } else {
            e.SetLine(edge.start, edge.end);
        }
        db.SetCurrent(&none, &none, &none);
        const std::int32_t id = db.AddElement3d(e, 1, 1);
        if (id <= 0) return false;
        if (ids) ids->push_back(id);
    }
    db.SetCurrent(&none, &none, &none);
    return true;
}

Profile LProfile(double a, double b, double angle, double r, double t) {
    Profile p;
    p.thickness = t;
    p.lengths = {a, b};
    p.bends = {{angle, r}};
    return p;
}

Profile UProfile(double a, double base, double c, double angle, double r, double t) {
    Profile p;
    p.thickness = t;
    p.lengths = {a, base, c};
    p.bends = {{angle, r}, {angle, r}};
    return p;
}

// The opposite angles cancel, so the third flange runs parallel to the first.
Profile ZProfile(double a, double b, double c, double angle, double r, double t) {
    Profile p;
    p.thickness = t;
    p.lengths = {a, b, c};
    p.bends = {{angle, r}, {-angle, r}};
    return p;
}

// Four quarter turns with equal opposite sides bring the section back to its start, as a ring
// requires.
Profile TubeProfile(double a, double b, double r, double t) {
    const double q = kPi / 2;
    Profile p;
    p.thickness = t;
    p.lengths = {a, b, a, b};
    p.bends = {{q, r}, {q, r}, {q, r}, {q, r}};
    p.closed = true;
    return p;
}

// The turns sum to zero and both sides are equal, so the two brims lie level. The first turn is
// negative, which puts the top at z = -(side + 2r + t).
Profile HatProfile(double brim, double side, double top, double r, double t) {
    const double q = kPi / 2;
    Profile p;
    p.thickness = t;
    p.lengths = {brim, side, top, side, brim};
    p.bends = {{-q, r}, {q, r}, {q, r}, {-q, r}};
    return p;
}

Profile StairProfile(int bends, int cutoutsPerFlange) {
    Profile p;
    p.width = 100;
    p.thickness = 1;
    for (int i = 0; i <= bends; ++i) {
        p.lengths.push_back(40);
        if (i < bends) p.bends.push_back({(i % 2 ? -1 : 1) * kPi / 2, 2});
        // The cap of 7 keeps the row on the flange: the last centre is at 8 + 14 * 6 = 92, so that
        // cut-out spans 89 to 95 of the 100 width.
        for (int h = 0; h < cutoutsPerFlange && h < 7; ++h) p.holes.push_back({i, false, 8.0 + 14.0 * h, 20, 6, 10});
    }
    return p;
}

// Tests round before shape, as Build does, so a round hole's shape is ignored.
double HoleArea(const Hole& h) {
    if (h.round) return kPi * h.a * h.a;
    switch (h.shape) {
    // A 2a by b rectangle plus two half circles; a = 3 and b = 10 give 60 + 28.27 = 88.27.
    case Hole::Shape::Slot: return 2 * h.a * h.b + kPi * h.a * h.a;
    // Six equilateral triangles of side a.
    case Hole::Shape::Hexagon: return 1.5 * std::sqrt(3.0) * h.a * h.a;
    default: return h.a * h.b;
    }
}

}  // namespace unfoldprofile
