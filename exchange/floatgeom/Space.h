// The importer's local frame: Translate takes global coordinates into the
// frame whose z axis is a chosen direction, Return brings them back, and a
// frame can be stacked on another. Built as a turn about z (azimuth), about
// y (tilt) and about z again (the x direction), so Translate is the exact
// transpose of Return and needs no inversion.
#pragma once

#include <cmath>
#include <memory>

#include "exchange/floatgeom/Kernel.h"

namespace floatgeom {

template <class T, class P>
class SpaceT {
public:
    using Pt = Point3dT<T, P>;
    using Vec = Vector3dT<T, P>;
    using Mat = MatrixTT<T, P>;

    SpaceT(const Pt* origin = nullptr, const Vec* z = nullptr, const Vec* x = nullptr) {
        SpaceTolerance = 1e-17f;
        Build(origin, z, x, &Translate, &Return);
    }
    // The x direction (0.05, 0, 0), or (0, 0.05, 0) when z lies on the x axis.
    SpaceT(const Pt& origin, const Vec& z) {
        SpaceTolerance = 1e-17f;
        const Vec x = (Zero(z.y) && Zero(z.z)) ? Vec(0, 0.05f, 0) : Vec(0.05f, 0, 0);
        Build(&origin, &z, &x, &Translate, &Return);
    }
    SpaceT(const SpaceT& o)
        : Translate(o.Translate), Return(o.Return), stacked_(o.stacked_ ? std::make_unique<SpaceT>(*o.stacked_) : nullptr) {}
    SpaceT& operator=(const SpaceT& o) {
        if (this != &o) {
            Translate = o.Translate, Return = o.Return;
            stacked_ = o.stacked_ ? std::make_unique<SpaceT>(*o.stacked_) : nullptr;
        }
        return *this;
    }

    // Saves this frame and nests one given in its local coordinates.
    void Push(const Pt* origin, const Vec* z, const Vec* x) {
        auto saved = std::make_unique<SpaceT>();
        saved->Translate = Translate, saved->Return = Return;
        saved->stacked_ = std::move(stacked_);
        Mat t, r;
        Build(origin, z, x, &t, &r);
        Translate = t.Times(Translate);
        Return = Return.Times(r);
        stacked_ = std::move(saved);
    }
    void Pop() {
        if (!stacked_) return;
        std::unique_ptr<SpaceT> s = std::move(stacked_);
        Translate = s->Translate, Return = s->Return;
        stacked_ = std::move(s->stacked_);
    }
    bool Stacked() const { return stacked_ != nullptr; }

    Pt ToLocal(const Pt& p) const { return Translate.TransformPoint(p); }
    Pt ToGlobal(const Pt& p) const { return Return.TransformPoint(p); }
    Vec VectorToLocal(const Vec& v) const { return Rotate(Translate, v); }
    Vec VectorToGlobal(const Vec& v) const { return Rotate(Return, v); }

    Mat Translate;
    Mat Return;

private:
    static bool Zero(T v) { return std::fabs(v) < static_cast<T>(SpaceTolerance); }
    static Vec Rotate(const Mat& m, const Vec& v) {
        return {m.R11 * v.x + m.R12 * v.y + m.R13 * v.z, m.R21 * v.x + m.R22 * v.y + m.R23 * v.z,
                m.R31 * v.x + m.R32 * v.y + m.R33 * v.z};
    }
    static Mat TurnZ(T c, T s) { return Mat(c, -s, 0, s, c, 0, 0, 0, 1, 0, 0, 0); }
    static Mat TurnY(T c, T s) { return Mat(c, 0, s, 0, 1, 0, -s, 0, c, 0, 0, 0); }
    static Mat Transposed(const Mat& m) { return Mat(m.R11, m.R21, m.R31, m.R12, m.R22, m.R32, m.R13, m.R23, m.R33, 0, 0, 0); }

    static void Build(const Pt* origin, const Vec* zdir, const Vec* xdir, Mat* translate, Mat* ret) {
        *translate = Mat();
        *ret = Mat();
        if (!origin && !zdir && !xdir) return;
        const Vec n = zdir ? *zdir : Vec(0, 0, 1);
        const T x = n.x, y = n.y, z = n.z;
        const T rxy = std::sqrt(x * x + y * y);
        const T len = std::sqrt(rxy * rxy + z * z);
        if (Zero(len)) return;
        Mat rot;
        if (!(Zero(rxy) || (Zero(y) && x >= 0))) rot = TurnZ(x / rxy, y / rxy);
        if (!(Zero(rxy) && z >= 0)) rot = rot.Times(TurnY(z / len, rxy / len));
        if (xdir) {
            const Vec u = Rotate(Transposed(rot), *xdir);
            const T r = std::sqrt(u.x * u.x + u.y * u.y);
            if (!Zero(r) && !(Zero(u.y) && u.x >= 0)) rot = rot.Times(TurnZ(u.x / r, u.y / r));
        }
        Mat back = Transposed(rot);
        if (origin && !(Zero(origin->x) && Zero(origin->y) && Zero(origin->z))) {
            rot.T1 = origin->x, rot.T2 = origin->y, rot.T3 = origin->z;
            const Vec t = Rotate(back, Vec(origin->x, origin->y, origin->z));
            back.T1 = -t.x, back.T2 = -t.y, back.T3 = -t.z;
        }
        *ret = rot;
        *translate = back;
    }

    std::unique_ptr<SpaceT> stacked_;
};

using Space = SpaceT<float, ImportPolicy>;

}  // namespace floatgeom
