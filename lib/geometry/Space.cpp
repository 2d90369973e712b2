// Definition, saving, projection and comparison of local 3D frames.
#include "lib/geometry/Space.h"

#include <cmath>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/Space2d.h"
#include "lib/geometry/ToleranceSet.h"

// Keeps a 3D frame as two matrices that must stay inverse to each other: Define builds return_
// from the axes and inverts it into translate_, and Push and Pop change both together. Projections
// and distances take their points through translate_, work on the local components, where a plane
// is just one coordinate being 0, and send resulting points back through return_. Parallelism and
// near-zero decisions use the current tolerance set, so one must be installed before SamePlane or
// ProjectAlongDirection is called.
Space::Space() = default;

Space::Space(const Point3d* origin, const Vector3d* z, const Vector3d* x) {
    if (origin || z || x) Define(origin, z, x);
}

Space::Space(const Space& other) : translate_(other.translate_), return_(other.return_) {
    // Recursion ends after one step, because Push stores a frame that has no saved frame of its
    // own.
    if (other.saved_) saved_ = std::make_unique<Space>(*other.saved_);
}

Space& Space::operator=(const Space& other) {
    if (this == &other) return *this;
    translate_ = other.translate_;
    return_ = other.return_;
    saved_ = other.saved_ ? std::make_unique<Space>(*other.saved_) : nullptr;
    return *this;
}

Space::~Space() = default;

Space& Space::Set(const Space& other) {
    if (this == &other) {
        // Setting a frame to itself still has an effect: the matrices stay, but a later Pop finds
        // nothing to restore.
        saved_.reset();
        return *this;
    }
    saved_.reset();
    translate_ = other.translate_;
    return_ = other.return_;
    return *this;
}

int Space::Define(const Point3d* origin, const Vector3d* z, const Vector3d* x) {
    return_.SetAxes(origin, z, x);
    // Callers need the result: on 0 return_ already holds the new axes while translate_ still
    // belongs to the old ones.
    return return_.InvertRigid(&translate_);
}

Point3d Space::Origin() const { return {return_.T1, return_.T2, return_.T3}; }
// An axis is the triple sharing the second index. The triple sharing the first index would be an
// axis of the inverse rotation.
Vector3d Space::XAxis() const { return {return_.R11, return_.R21, return_.R31}; }
Vector3d Space::YAxis() const { return {return_.R12, return_.R22, return_.R32}; }
Vector3d Space::ZAxis() const { return {return_.R13, return_.R23, return_.R33}; }

// The two products run in opposite orders because a global point passes the old frame first and
// the nested one second, while the way back starts with the nested one. With the current origin at
// (10, 0, 0), unturned, and a nested origin (5, 0, 0), the new origin is global (15, 0, 0).
void Space::Push(const Point3d* origin, const Vector3d* z, const Vector3d* x) {
    auto copy = std::make_unique<Space>();
    copy->Set(*this);
    const Space nested(origin, z, x);
    translate_ = nested.translate_ * translate_;
    return_ = return_ * nested.return_;
    // One level only: an earlier saved frame is dropped here.
    saved_ = std::move(copy);
}

void Space::PushDirection(const Vector3d& x) { Push(nullptr, nullptr, &x); }

void Space::Pop() {
    if (!saved_) return;
    // Moving the saved frame out empties saved_, so a second Pop without a new Push changes
    // nothing.
    std::unique_ptr<Space> saved = std::move(saved_);
    translate_ = saved->translate_;
    return_ = saved->return_;
}

namespace {

// Sets the coordinate named by the plane code to 0; false for other codes.
bool ZeroPlaneCoordinate(RealTriple& t, int plane) {
    switch (plane) {
        case Space::XY_PLANE: t.SetZ(0.0); return true;
        case Space::YZ_PLANE: t.SetX(0.0); return true;
        case Space::XZ_PLANE: t.SetY(0.0); return true;
        default: return false;
    }
}

// Codes outside the enum fall to y here, so the caller has to check the plane code first.
double PlaneCoordinate(const RealTriple& t, int plane) {
    switch (plane) {
        case Space::XY_PLANE: return t.z();
        case Space::YZ_PLANE: return t.x();
        default: return t.y();
    }
}

}  // namespace

Point3d Space::ProjectPoint(const Point3d& p, int plane) const {
    Point3d local = ToLocal(p);
    // Returning p itself, not its round trip through local coordinates, keeps it free of rounding
    // for unknown codes.
    if (!ZeroPlaneCoordinate(local, plane)) return p;
    return ToGlobal(local);
}

Vector3d Space::ProjectVector(const Vector3d& v, int plane) const {
    Vector3d local = VectorToLocal(v);
    if (!ZeroPlaneCoordinate(local, plane)) return v;
    return VectorToGlobal(local);
}

// Slides p along the unit direction until its plane coordinate is 0. In an identity frame with the
// XY plane, p = (0, 0, 4) and d = (0, 3, -4) give dn = -0.8 and a quotient of -5, hence (0, 3, 0).
// Reversing d changes both signs and gives the same point.
Point3d Space::ProjectAlongDirection(const Vector3d& d, const Point3d& p, int plane) const {
    if (plane < XY_PLANE || plane > XZ_PLANE) return p;
    const ToleranceSet& tol = CurrentToleranceSet();
    const Vector3d dl = Unit3d(VectorToLocal(d));
    Point3d pl = ToLocal(p);
    const double a = tol.Angle();
    const double dn = PlaneCoordinate(dl, plane);
    const double pn = PlaneCoordinate(pl, plane);
    // The bound keeps the quotient pn / dn from overflowing.
    if (std::fabs(dn) >= a && !tol.EqualCoord(pn, 0.0) && std::fabs(pn) <= a * 1e308) {
        return ToGlobal(pl - dl * (pn / dn));
    }
    // Also reached when p already lies within the coordinate tolerance of the plane; the leftover
    // offset is then simply set to 0.
    ZeroPlaneCoordinate(pl, plane);
    return ToGlobal(pl);
}

double Space::PlaneDistance(const Point3d& p, const Point3d& q, int plane) const {
    const Point3d a = ToLocal(p);
    const Point3d b = ToLocal(q);
    const double dx = b.x() - a.x(), dy = b.y() - a.y(), dz = b.z() - a.z();
    switch (plane) {
        case XY_PLANE: return std::sqrt(dx * dx + dy * dy);
        case YZ_PLANE: return std::sqrt(dy * dy + dz * dz);
        case XZ_PLANE: return std::sqrt(dx * dx + dz * dz);
        default: return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
}

double Space::AxisDistance(const Point3d& p, int plane) const {
    const Point3d l = ToLocal(p);
    const double x = l.x(), y = l.y(), z = l.z();
    switch (plane) {
        case XY_PLANE: return std::sqrt(x * x + y * y);
        case YZ_PLANE: return std::sqrt(y * y + z * z);
        case XZ_PLANE: return std::sqrt(x * x + z * z);
        default: return std::sqrt(x * x + y * y + z * z);
    }
}

// A result of 1 means parallel planes, not one shared plane; the caller must check the offset for
// that. Against an identity frame, a parallel frame with origin (3, 4, 2) gives offset 2 and
// distance 5. On 0 neither output is written.
int Space::SamePlane(const Space* other, double* offset, double* distance) const {
    if (other == nullptr) return 0;
    const Vector3d zs = VectorToGlobal(Vector3d(0, 0, 1));
    const Vector3d zo = other->VectorToGlobal(Vector3d(0, 0, 1));
    // Compared with 0 because opposite z axes give -1, which counts as parallel here.
    if (CurrentToleranceSet().Parallel3d(zs, zo) == 0) return 0;
    const Point3d q = ToLocal(other->ToGlobal(Point3d(0, 0, 0)));
    if (offset) *offset = q.z();
    if (distance) *distance = std::sqrt(q.x() * q.x() + q.y() * q.y());
    return 1;
}

// The 2D matrices are inverse to each other only if the local z axis is parallel to the global
// one; a tilted frame loses part of its rotation in the upper-left block.
Space2d Space::ToSpace2d() const {
    Space2d s;
    s.SetTranslate(translate_.ToMatrixP());
    s.SetReturn(return_.ToMatrixP());
    return s;
}

void Space::Dump() const {
    DebugPrintf("\n Space    Translate:");
    translate_.Dump();
    DebugPrintf("\n          Return   :");
    return_.Dump();
    if (saved_) saved_->Dump();
}
