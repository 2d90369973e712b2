// The importer's matrix rules and its local frames. A frame is built as
// azimuth (turn about z), tilt (turn about y) and spin (turn about z again),
// then the origin; Translate is assembled from the reversed steps, so it is
// the exact inverse of Return without a general matrix inversion.
#include "lib/importgeom/Space.h"

#include <cmath>
#include <cstdio>

#include "lib/importgeom/ImpError.h"
#include "lib/importgeom/ImpTypes.h"

namespace imp {

// Builds and stacks local coordinate frames, and prints or scales the matrices behind them. A
// Space holds a matched pair, translate_ from global to local and return_ back, and both must
// change together to stay inverses. Build makes such a pair from an origin, a z direction and an x
// direction; Define replaces the current pair, while Push combines a new one with it and saves the
// old for Pop. The projections go to local coordinates, clear one and come back.
MatrixT ScaleRotation(const MatrixT& m, double s) {
    MatrixT r = m;
    ScaleRotationInPlace(r, s);
    return r;
}

// The translation T1 to T3 is left as it is.
void ScaleRotationInPlace(MatrixT& m, double s) {
    m.R11 *= s, m.R12 *= s, m.R13 *= s;
    m.R21 *= s, m.R22 *= s, m.R23 *= s;
    m.R31 *= s, m.R32 *= s, m.R33 *= s;
}

MatrixT Rotation(double angle, int axis) {
    MatrixT m;
    // A turn smaller than the angle tolerance is dropped, so many tiny turns applied one by one
    // add up to nothing.
    if (Near(angle, 0.0, AngleTolerance())) return m;
    const double c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
        case 0: m.SetRotationValues(1, 0, 0, 0, c, -s, 0, s, c); break;
        case 1: m.SetRotationValues(c, 0, s, 0, 1, 0, -s, 0, c); break;
        case 2: m.SetRotationValues(c, -s, 0, s, c, 0, 0, 0, 1); break;
        default: break;
    }
    return m;
}

namespace {

void PrintRotation(const MatrixT& m) {
    std::printf("\n\n  R11=%lf R12=%lf R13=%lf\n", m.R11, m.R12, m.R13);
    std::printf("\n  R21=%lf R22=%lf R23=%lf\n", m.R21, m.R22, m.R23);
    std::printf("\n  R31=%lf R32=%lf R33=%lf\n", m.R31, m.R32, m.R33);
}

void PrintTranslation(const MatrixT& m) { std::printf("\n\n  T1 =%lf T2 =%lf T3 =%lf\n", m.T1, m.T2, m.T3); }

// Turn about z (cosine c, sine s) as a matrix.
MatrixT TurnZ(double c, double s) { return MatrixT(c, -s, 0, s, c, 0, 0, 0, 1, 0, 0, 0); }
MatrixT TurnY(double c, double s) { return MatrixT(c, 0, s, 0, 1, 0, -s, 0, c, 0, 0, 0); }
// The transpose of a pure rotation is its inverse. The translation is set to 0 and has to be
// worked out separately, as Build does.
MatrixT Transposed(const MatrixT& m) { return MatrixT(m.R11, m.R21, m.R31, m.R12, m.R22, m.R32, m.R13, m.R23, m.R33, 0, 0, 0); }

bool Zero(double v) { return std::fabs(v) < Space::kSpaceTolerance; }

}  // namespace

void DumpMatrix(const MatrixT& m) {
    std::printf("\n\n MatrixT:");
    PrintRotation(m);
    PrintTranslation(m);
}

void DumpChain(const Transform3d* chain) {
    for (const Transform3d* t = chain; t; t = t->Next()) {
        const MatrixT m = t->Matrix();
        switch (t->Type()) {
            case VOIDALL_TM: std::printf("\n\n VOIDALL_TM:"); break;
            case VOIDTRAN_TM: std::printf("\n\n VOIDTRAN_TM:"); break;
            case TRANSLATION_TM:
                std::printf("\n\n TRANSLATION_TM:");
                PrintTranslation(m);
                break;
            case ROTATION_TM:
                std::printf("\n\n ROTATION_TM:    (Form=%d)", t->Form());
                PrintRotation(m);
                break;
            default:
                std::printf("\n\n TRANSFORMATION_TM:    (Form=%d)", t->Form());
                PrintRotation(m);
                PrintTranslation(m);
                break;
        }
    }
}

// The sign flips wherever the form differs from the one before, counting from 0: forms 1, 1, 0
// flip at the first and the last and give 1. An empty chain gives 1.
int ChainSign(const Transform3d* chain) {
    int sign = 1;
    int previous = 0;
    for (const Transform3d* t = chain; t; t = t->Next()) {
        if (t->Form() != previous) sign = -sign;
        previous = t->Form();
    }
    return sign;
}

void Space::Build(const Point3d* origin, const Vector3d* zdir, const Vector3d* xdir, MatrixT* translate,
                  MatrixT* ret) {
    *translate = MatrixT();
    *ret = MatrixT();
    if (!origin && !zdir && !xdir) return;
    const Vector3d n = zdir ? *zdir : Vector3d(0, 0, 1);
    const double x = n.x(), y = n.y(), z = n.z();
    const double rxy = std::sqrt(x * x + y * y);
    const double len = std::sqrt(rxy * rxy + z * z);
    // A z direction without length leaves both results at their defaults, even when an origin was
    // given.
    if (Zero(len)) return;
    MatrixT rot;  // local to global rotation
    // Azimuth: turns x towards the horizontal part of n. It is skipped when n has no such part,
    // where the division would fail, or already points along +x.
    if (!(Zero(rxy) || (Zero(y) && x >= 0.0))) rot = TurnZ(x / rxy, y / rxy);
    // Tilt: brings z down onto n. For n = (0, 3, 4) the azimuth is a quarter turn, the tilt has
    // cosine 0.8 and sine 0.6, and local z maps to (0, 0.6, 0.8). Straight down becomes a half
    // turn about y.
    if (!(Zero(rxy) && z >= 0.0)) rot = rot * TurnY(z / len, rxy / len);
    if (xdir) {
        // Seen from the tilted frame, the part of xdir along z drops out, so xdir need not be
        // square to z. If nothing remains, the spin is skipped.
        const Vector3d u = Transposed(rot).TransformVector(*xdir);
        const double r = std::sqrt(u.x() * u.x() + u.y() * u.y());
        if (!Zero(r) && !(Zero(u.y()) && u.x() >= 0.0)) rot = rot * TurnZ(u.x() / r, u.y() / r);
    }
    MatrixT back = Transposed(rot);
    if (origin && !(Zero(origin->x()) && Zero(origin->y()) && Zero(origin->z()))) {
        rot.T1 = origin->x(), rot.T2 = origin->y(), rot.T3 = origin->z();
        // The way back must undo the shift after turning, so its translation is the negated origin
        // in local axes. Origin (1, 2, 0) with x along global y gives (-2, 1, 0), which takes the
        // origin to 0.
        const Vector3d t = back.TransformVector(Vector3d(origin->x(), origin->y(), origin->z()));
        back.T1 = -t.x(), back.T2 = -t.y(), back.T3 = -t.z();
    }
    *ret = rot;
    *translate = back;
}

Space::Space(const Point3d* origin, const Vector3d* z, const Vector3d* x) { Build(origin, z, x, &translate_, &return_); }

Space::Space(const Point3d& origin, const Vector3d& z) {
    // The x direction must not be parallel to z, so global y is used when z runs along global x.
    // Build uses just the direction of this vector, not its length.
    const Vector3d x = (Zero(z.y()) && Zero(z.z())) ? Vector3d(0, 0.05, 0) : Vector3d(0.05, 0, 0);
    Build(&origin, &z, &x, &translate_, &return_);
}

Space::Space(const Space& other)
    : translate_(other.translate_),
      return_(other.return_),
      stacked_(other.stacked_ ? std::make_unique<Space>(*other.stacked_) : nullptr) {}

Space& Space::operator=(const Space& other) {
    if (this != &other) {
        translate_ = other.translate_;
        return_ = other.return_;
        // Copies the whole stack of saved frames, so the two objects can Pop independently.
        stacked_ = other.stacked_ ? std::make_unique<Space>(*other.stacked_) : nullptr;
    }
    return *this;
}

Space::~Space() {
    // Unwind iteratively: a deep stack must not recurse in destructors.
    while (stacked_) {
        // The rest of the stack is detached before its node is destroyed, so that node's own
        // destructor finds nothing to unwind.
        std::unique_ptr<Space> next = std::move(stacked_->stacked_);
        stacked_ = std::move(next);
    }
}

// Replaces the current frame and leaves the saved ones alone, so a later Pop still returns to the
// frame before the last Push.
void Space::Define(const Point3d* origin, const Vector3d* z, const Vector3d* x) {
    Build(origin, z, x, &translate_, &return_);
}

// The arguments are in the coordinates of the current frame, not global ones.
void Space::Push(const Point3d* origin, const Vector3d* z, const Vector3d* x) {
    auto saved = std::make_unique<Space>();
    saved->translate_ = translate_;
    saved->return_ = return_;
    saved->stacked_ = std::move(stacked_);
    MatrixT ft, fr;
    Build(origin, z, x, &ft, &fr);
    // Going in, the old frame applies first and the new one second; coming out, the order is
    // reversed. With an outer origin at x = 10 and a pushed one at 1, global 12 becomes 2 and then
    // 1. Swapping either product would break the pair.
    translate_ = ft * translate_;
    return_ = return_ * fr;
    stacked_ = std::move(saved);
}

// Without an origin and a z direction Build falls back to (0, 0, 1), so the frame just spins about
// its own z axis.
void Space::PushXDirection(const Vector3d& x) { Push(nullptr, nullptr, &x); }

void Space::Pop() {
    // With nothing saved the current frame stays as it is, so a surplus Pop does no harm to it.
    if (!stacked_) return;
    std::unique_ptr<Space> top = std::move(stacked_);
    translate_ = top->translate_;
    return_ = top->return_;
    stacked_ = std::move(top->stacked_);
}

// The plane is that of the current frame, through its origin: the point drops along local z and
// the result is global again.
Point3d Space::ProjectPointXY(const Point3d& p) const {
    Point3d l = ToLocal(p);
    l.SetZ(0.0);
    return ToGlobal(l);
}
Vector3d Space::ProjectVectorXY(const Vector3d& v) const {
    Vector3d l = VectorToLocal(v);
    l.SetZ(0.0);
    return VectorToGlobal(l);
}
Point3d Space::ProjectPointYZ(const Point3d& p) const {
    Point3d l = ToLocal(p);
    l.SetX(0.0);
    return ToGlobal(l);
}
Vector3d Space::ProjectVectorYZ(const Vector3d& v) const {
    Vector3d l = VectorToLocal(v);
    l.SetX(0.0);
    return VectorToGlobal(l);
}
Point3d Space::ProjectPointXZ(const Point3d& p) const {
    Point3d l = ToLocal(p);
    l.SetY(0.0);
    return ToGlobal(l);
}
Vector3d Space::ProjectVectorXZ(const Vector3d& v) const {
    Vector3d l = VectorToLocal(v);
    l.SetY(0.0);
    return VectorToGlobal(l);
}

void Space::Dump() const {
    std::printf("\n\n Spase    Translate:");
    DumpMatrix(translate_);
    std::printf("\n\n          Return   :");
    DumpMatrix(return_);
    // Goes on to the saved frames, so the output runs from the current frame to the outermost.
    if (stacked_) stacked_->Dump();
}

}  // namespace imp
