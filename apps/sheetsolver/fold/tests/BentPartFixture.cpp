/*
 * Builds rectangular flanges joined by cylindrical bends as 3D records, so that tests have parts
 * whose flat length can be worked out by hand. The shape functions return a plain spec; BuildPart
 * writes the root flange, then walks the children depth-first, writing the bend and then the
 * flange for each. The frames kept in BuiltPart drive the walk: each child is computed from its
 * parent's origin, x axis and normal, so those must be stored before its outline or its own
 * children are written. The database cursor is shared state too, which is why records are reopened
 * by id before something is hung on them.
 */
#include "apps/sheetsolver/fold/tests/BentPartFixture.h"

#include <cmath>
#include <functional>

#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/FigureRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity3d.h"

namespace foldtest {

namespace {

constexpr int kFlange = 9, kSubFlange = 10, kBend = 11, kSubBend = 12;
constexpr int kWidth = 13, kBorOt = 14, kBorIn = 15, kCutOt = 16, kCutIn = 17;

// Rodrigues' formula, right-handed about the axis. The axis is normalised first, so its length
// does not scale the result: (0,0,1) turned by +90 degrees about (1,0,0) gives (0,-1,0).
Vector3d Rotate(const Vector3d& v, const Vector3d& axis, double a) {
    const double c = std::cos(a), s = std::sin(a);
    const Vector3d k = Unit3d(axis);
    const Vector3d kxv = Cross3d(k, v);
    const double kd = Dot3d(k, v);
    return v * c + kxv * s + k * (kd * (1 - c));
}

// The ok flag only ever goes from true to false, so a single check at the end covers the whole
// build.
struct Writer {
    ModelDb& db;
    bool ok = true;

    void Figure(int type) {
        if (!db.Append(2)) ok = false;
        db.Cursor()->GetFigureBuffer()->SetFields(nullptr, &type, nullptr, nullptr);
    }
    void Close() { db.Flush(2); }
    void Line(const Point3d& a, const Point3d& b, int pointMode = 1) {
        Entity3d e;
        e.SetLine(a, b);
        if (!db.AddElement3d(e, pointMode, 1)) ok = false;
    }
    // The vector's direction is the axis and its length the sweep in radians. When no arc can be
    // set, as with radius 0, a point at the centre stands in, so the border keeps its element
    // count.
    void Arc(const Point3d& s, const Point3d& c, const Vector3d& axisTimesSweep) {
        Entity3d e;
        if (!e.SetArcByAxis(s, c, axisTimesSweep)) e.SetPoint(c);
        if (!db.AddElement3d(e, 1, 1)) ok = false;
    }
    void Frame(const Point3d& o, const Vector3d& z, const Vector3d& x) { db.SetFrame(&o, &z, &x, nullptr); }
};

}  // namespace

// The arrays in out are indexed like spec.flanges and are reset before the empty check. A failed
// write does not undo records already written.
bool BuildPart(ModelDb& db, const PartSpec& spec, BuiltPart* out) {
    BuiltPart local;
    BuiltPart& b = out ? *out : local;
    const std::size_t n = spec.flanges.size();
    b.flange.assign(n, 0);
    b.bend.assign(n, 0);
    b.origin.assign(n, Point3d(0, 0, 0));
    b.xAxis.assign(n, Vector3d(1, 0, 0));
    b.normal.assign(n, Vector3d(0, 0, 1));
    if (n == 0) return false;
    const double W = spec.width, t = spec.thickness;
    Writer w{db};

    // Corners run from the origin along the bend line, then away from the parent. The second face
    // lies at +N * t.
    auto outline = [&](std::size_t i) {
        const Vector3d X = b.xAxis[i], N = b.normal[i], Y = Cross3d(N, X);
        const Point3d O = b.origin[i];
        const double len = spec.flanges[i].length;
        const Point3d c[4] = {O, O + X * W, O + X * W + Y * len, O + Y * len};
        const Vector3d off = N * t;
        w.Figure(kSubFlange);
        w.Figure(kBorOt);
        for (int k = 0; k < 4; ++k) w.Line(c[k], c[(k + 1) % 4]);
        w.Close();
        w.Figure(kBorIn);
        for (int k = 0; k < 4; ++k) w.Line(c[k] + off, c[(k + 1) % 4] + off);
        w.Close();
        w.Figure(kWidth);
        for (int k = 0; k < 4; ++k) w.Line(c[k], c[k] + off);
        w.Close();
        w.Figure(kCutOt);
        w.Close();
        w.Figure(kCutIn);
        w.Close();
        db.Flush(2);  // out of the sub-flange
        db.Flush(2);
    };

    // Root.
    if (!db.Append(4)) return false;
    b.flange[0] = db.Cursor()->FlangeId();
    {
        const int type = kFlange;
        db.Cursor()->GetFlangeBuffer()->SetFields(nullptr, &type);
        const Vector3d Y = Cross3d(b.normal[0], b.xAxis[0]);
        const Vector3d lastDir = Y * -1.0;  // the outline's last edge runs back to the origin
        w.Frame(b.origin[0], b.normal[0], lastDir);
        outline(0);
    }

    // An L therefore gets ids 1 (root), 2 (bend) and 3 (flange) in an empty database.
    std::function<void(std::size_t)> children = [&](std::size_t p) {
        for (std::size_t i = 1; i < n && w.ok; ++i) {
            const FlangeSpec& f = spec.flanges[i];
            if (f.parent != static_cast<int>(p)) continue;
            const Vector3d Xp = b.xAxis[p], Np = b.normal[p], Yp = Cross3d(Np, Xp);
            const Point3d Op = b.origin[p];
            const double lenP = spec.flanges[p].length;
            const Point3d K1 = f.farEdge ? Op + Yp * lenP : Op + Xp * W;
            // Reversed on the near edge so that normal x uD points away from the parent on either
            // edge.
            const Vector3d uD = f.farEdge ? Xp : Xp * -1.0;
            const Vector3d D = uD * W;
            const double A = f.angle, R = f.radius;
            const Vector3d nrm = Rotate(Np, uD, A);
            Point3d B, K2;
            // B is the bend centre, on the normal's side for positive angles. With K1 at (0,30,0),
            // R 2 and +90 degrees, B is (0,30,2) and K2 (0,32,2); at -90 degrees they are
            // (0,30,-2) and (0,32,-2).
            if (A >= 0) {
                B = K1 + Np * R;
                K2 = B - nrm * R;
            } else {
                B = K1 - Np * R;
                K2 = B + nrm * R;
            }
            b.origin[i] = K2;
            b.xAxis[i] = uD;
            b.normal[i] = nrm;
            // The zone turns from the parent's side (K1) to the flange's (K2)
            // by the signed bend angle about the edge direction.
            const double sweep = A;
            // The parent open again, so the bend hangs on it.
            db.Read(4, b.flange[p]);
            if (!db.Append(4)) {
                w.ok = false;
                return;
            }
            b.bend[i] = db.Cursor()->FlangeId();
            const int bendType = kBend;
            db.Cursor()->GetFlangeBuffer()->SetFields(nullptr, &bendType);
            db.Cursor()->GetFlangeBuffer()->SetBendValues(A, R, f.factor);
            // The frame's x points from the centre to K1, and flipping z makes the turn to K2
            // positive for both signs.
            if (A >= 0)
                w.Frame(B, uD, Np * -1.0);
            else
                w.Frame(B, uD * -1.0, Np);
            const Vector3d np = Np * t, nt = nrm * t;
            w.Figure(kSubBend);
            w.Figure(kBorOt);
            w.Line(K1, K1 + D, 2);
            w.Arc(K1 + D, B + D, uD * sweep);
            w.Line(K2 + D, K2, 3);
            w.Arc(K2, B, uD * -sweep);
            w.Close();
            // Same centre as the first face, but the radius is R - t for positive angles and R + t
            // for negative ones.
            w.Figure(kBorIn);
            w.Line(K1 + np, K1 + D + np, 3);
            w.Arc(K1 + D + np, B + D, uD * sweep);
            w.Line(K2 + D + nt, K2 + nt, 2);
            w.Arc(K2 + nt, B, uD * -sweep);
            w.Close();
            w.Figure(kWidth);
            w.Line(K2, K2 + nt);
            w.Line(K1, K1 + np);
            w.Line(K1 + D, K1 + D + np);
            w.Line(K2 + D, K2 + D + nt);
            w.Close();
            db.Flush(2);
            db.Flush(2);
            if (!db.Append(4)) {
                w.ok = false;
                return;
            }
            b.flange[i] = db.Cursor()->FlangeId();
            const int flangeType = kFlange;
            db.Cursor()->GetFlangeBuffer()->SetFields(nullptr, &flangeType);
            db.Cursor()->GetFlangeBuffer()->SetBendValues(A, 0.0, 0.0);
            w.Frame(K2, nrm, uD);
            outline(i);
            children(i);
            // The recursion may have moved the cursor to a descendant, so this flange is reopened
            // before it is flushed.
            db.Read(4, b.flange[i]);
            db.Flush(4);
        }
    };
    children(0);
    db.Read(4, b.flange[0]);
    db.Flush(4);
    return w.ok;
}

bool BuildPart(PartModel& part, const PartSpec& spec, BuiltPart* out) {
    part.SetThickness(spec.thickness);
    return BuildPart(*part.ModelDb(), spec, out);
}

// Lengths a and b exclude the bend: 30, 40, +90 degrees, r 2, t 1, k 0.5 unfolds to 70 + 1.5 *
// pi/2, about 72.356.
PartSpec LBracket(double a, double b, double angle, double r, double t, double k) {
    PartSpec s;
    s.width = 20.0;
    s.thickness = t;
    s.flanges.push_back({-1, true, 0, 0, 0, a});
    s.flanges.push_back({0, true, angle, r, k, b});
    return s;
}

// The base is the root; a stands on its far edge, c on its near edge, both towards the normal.
PartSpec UChannel(double a, double base, double c, double r, double t, double k) {
    const double half = 1.5707963267948966;
    PartSpec s;
    s.width = 20.0;
    s.thickness = t;
    s.flanges.push_back({-1, true, 0, 0, 0, base});
    s.flanges.push_back({0, true, half, r, k, a});
    s.flanges.push_back({0, false, half, r, k, c});
    return s;
}

// Signs alternate from +90 degrees, so after an even number of bends the normal is the root's
// again. There are bends + 1 flanges.
PartSpec ZStair(int bends, double step, double r, double t, double k) {
    const double half = 1.5707963267948966;
    PartSpec s;
    s.width = 20.0;
    s.thickness = t;
    s.flanges.push_back({-1, true, 0, 0, 0, step});
    for (int i = 1; i <= bends; ++i) s.flanges.push_back({i - 1, true, (i % 2) ? half : -half, r, k, step});
    return s;
}

}  // namespace foldtest
