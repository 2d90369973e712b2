// Definition, saving and projection of local 2D frames.
#include "lib/geometry/Space2d.h"

#include <cmath>

#include "lib/geometry/DebugFile.h"
#include "lib/geometry/ToleranceSet.h"

// Keeps a 2D frame as a global-to-local and a local-to-global matrix, which Define, Push and Pop
// change as a pair. The projections and measurements convert their input with translate_, handle
// the local x and y separately, and convert projected results back with return_. Only
// ProjectAlongDirection depends on the current tolerance set, which must be installed before it
// runs.
Space2d::Space2d() = default;

Space2d::Space2d(const Point2d* origin, const Vector2d* x) {
    if (origin || x) Define(origin, x);
}

Space2d::Space2d(const Space2d& other) : translate_(other.translate_), return_(other.return_) {
    if (other.saved_) saved_ = std::make_unique<Space2d>(*other.saved_);
}

Space2d& Space2d::operator=(const Space2d& other) {
    if (this == &other) return *this;
    translate_ = other.translate_;
    return_ = other.return_;
    saved_ = other.saved_ ? std::make_unique<Space2d>(*other.saved_) : nullptr;
    return *this;
}

Space2d::~Space2d() = default;

Space2d& Space2d::Set(const Space2d& other) {
    // Done before the self test, so setting a frame to itself also drops its saved frame.
    saved_.reset();
    if (this == &other) return *this;
    translate_ = other.translate_;
    return_ = other.return_;
    return *this;
}

int Space2d::Define(const Point2d* origin, const Vector2d* x) {
    return_.SetAxes(origin, x);
    return return_.InvertRigid(&translate_);
}

// The origin and x are read in current local coordinates, which fixes the order of both products.
// With the current origin at (10, 0) and local x along global y, a nested origin (5, 0) ends up at
// global (10, 5).
void Space2d::Push(const Point2d* origin, const Vector2d* x) {
    auto copy = std::make_unique<Space2d>();
    // Set leaves out the saved frame, so the stored copy holds matrices only and the nesting stays
    // one level deep.
    copy->Set(*this);
    const Space2d nested(origin, x);
    translate_ = nested.translate_ * translate_;
    return_ = return_ * nested.return_;
    saved_ = std::move(copy);
}

void Space2d::PushDirection(const Vector2d& x) { Push(nullptr, &x); }

void Space2d::Pop() {
    if (!saved_) return;
    std::unique_ptr<Space2d> saved = std::move(saved_);
    translate_ = saved->translate_;
    return_ = saved->return_;
}

Point2d Space2d::ProjectPoint(const Point2d& p, int code) const {
    Point2d l = ToLocal(p);
    if (code == X_AXIS) {
        l.SetY(0.0);
    } else if (code == Y_AXIS) {
        l.SetX(0.0);
    } else {
        return p;
    }
    return ToGlobal(l);
}

Vector2d Space2d::ProjectVector(const Vector2d& v, int code) const {
    Vector2d l = VectorToLocal(v);
    if (code == X_AXIS) {
        l.SetY(0.0);
    } else if (code == Y_AXIS) {
        l.SetX(0.0);
    } else {
        return v;
    }
    return VectorToGlobal(l);
}

// The step is the local coordinate to be removed divided by the same component of the unit
// direction. In an identity frame with code 0, p = (1, 4) and d = (3, 4) give 4 / 0.8 = 5, so p
// moves by -5 * (0.6, 0.8) to (-2, 0).
Point2d Space2d::ProjectAlongDirection(const Vector2d& d, const Point2d& p, int code) const {
    const ToleranceSet& tol = CurrentToleranceSet();
    const Vector2d dl = Unit2d(VectorToLocal(d));
    const Point2d pl = ToLocal(p);
    // The two codes test the direction against different tolerances (and,
    // unlike the 3D twin, neither bounds the quotient): kept, so flat parts
    // project the same as they always have.
    if (code == X_AXIS) {
        if (tol.EqualCoord(dl.y(), 0.0)) return ToGlobal(Point2d(pl.x(), 0.0));
        return ToGlobal(pl - dl * (pl.y() / dl.y()));
    }
    if (code == Y_AXIS) {
        if (tol.EqualScale(dl.x(), 0.0)) return ToGlobal(Point2d(0.0, pl.y()));
        return ToGlobal(pl - dl * (pl.x() / dl.x()));
    }
    return p;
}

// Swapping p and q flips the sign for codes 0 and 1 only. Local points (5, 1) and (2, 5) give 3,
// -4 and, for other codes, 5.
double Space2d::CoordinateDifference(const Point2d& p, const Point2d& q, int code) const {
    const Point2d a = ToLocal(p);
    const Point2d b = ToLocal(q);
    if (code == X_AXIS) return a.x() - b.x();
    if (code == Y_AXIS) return a.y() - b.y();
    return Distance2d(a, b);
}

double Space2d::LocalCoordinate(const Point2d& p, int code) const {
    const Point2d l = ToLocal(p);
    if (code == X_AXIS) return l.x();
    if (code == Y_AXIS) return l.y();
    return std::sqrt(l.x() * l.x() + l.y() * l.y());
}

void Space2d::Dump() const {
    DebugPrintf("\n Space    Translate:");
    translate_.Dump();
    DebugPrintf("\n          Return   :");
    return_.Dump();
    // The saved frame prints under the same heading, so a second block in the output is the one
    // Pop would restore.
    if (saved_) saved_->Dump();
}
