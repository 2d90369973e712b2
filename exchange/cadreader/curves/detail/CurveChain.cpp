/*
 * Turns curves into list elements: chords found by bisection and strung into chains, and single
 * arcs built from three points. A chord chain needs Start, then its interior points in order, then
 * Finish; bisection yields the interior points of a piece and its caller supplies the ends. The
 * remaining code reads a finished list back, as chains of vertices or as its first point.
 */
#include "exchange/cadreader/curves/detail/CurveChain.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace cadreader::curves::detail {

using floatgeom::GeomElem;

// A link outside 0 to 3 is treated as 3. The attributes are held by reference and must outlive the
// writer.
ChainWriter::ChainWriter(GeomList& list, const Gbase& attributes, int link)
    : list_(list), attributes_(attributes), link_(link < 0 || link > 3 ? 3 : link) {}

void ChainWriter::Start(const Point3d& p) {
    previous_ = p;
    segments_ = 0;
    hasPending_ = false;
}

bool ChainWriter::Segment(const Point3d& to, bool last) {
    const bool first = segments_ == 0;
    int mode = floatgeom::CHAIN_INTERIOR;
    // A curve of one segment is both first and last, so it has its own table: link 0 only opens
    // the chain, 1 does neither, 2 only closes it, 3 does both.
    if (first && last) {
        static const int modes[4] = {floatgeom::CHAIN_FIRST, floatgeom::CHAIN_INTERIOR, floatgeom::CHAIN_LAST,
                                     floatgeom::CHAIN_SINGLE};
        mode = modes[link_];
    } else if (first) {
        mode = (link_ == 0 || link_ == 3) ? floatgeom::CHAIN_FIRST : floatgeom::CHAIN_INTERIOR;
    } else if (last) {
        mode = (link_ == 2 || link_ == 3) ? floatgeom::CHAIN_LAST : floatgeom::CHAIN_INTERIOR;
    }
    GeomElem e(previous_.x, previous_.y, previous_.z, to.x, to.y, to.z);
    e.Set(attributes_.Width(), attributes_.Style(), attributes_.Layer(), attributes_.ScaleX(), attributes_.Matrix());
    previous_ = to;
    ++segments_;
    return list_.AddLine(e, mode) != 0;
}

// The last segment needs its own mode, so each point waits until a successor arrives. Start A, Add
// B, Add C, Finish D writes A-B on the second Add, then B-C and C-D; were D equal to C, B-D would
// end the chain instead.
bool ChainWriter::Add(const Point3d& p) {
    if (p == (hasPending_ ? pending_ : previous_)) return true;
    bool ok = true;
    if (hasPending_) ok = Segment(pending_, false);
    pending_ = p;
    hasPending_ = true;
    return ok;
}

bool ChainWriter::Finish(const Point3d& end) {
    // The last interior point on the end gives way to the end itself.
    if (hasPending_ && !(end == pending_) && !Segment(pending_, false)) return false;
    hasPending_ = false;
    return Segment(end, true);
}

bool ChainWriter::Lone() {
    list_.EndChain();
    const std::uint32_t a =
        list_.SetAttributes(attributes_.Width() * attributes_.ScaleX(), attributes_.Style(), attributes_.Layer());
    return list_.AddPoint(attributes_.PointToWorld(previous_), 3, 1, a) != 0;
}

namespace {

constexpr int kMaxDepth = 40;
constexpr long kMaxPoints = 200000;

// The distance of m from the chord a-b (the segment), in double.
double Deviation(const Point3d& m, const Point3d& a, const Point3d& b) {
    const double ax = a.x, ay = a.y, az = a.z;
    const double bx = double(b.x) - ax, by = double(b.y) - ay, bz = double(b.z) - az;
    const double mx = double(m.x) - ax, my = double(m.y) - ay, mz = double(m.z) - az;
    const double l2 = bx * bx + by * by + bz * bz;
    double t = l2 > 0 ? (mx * bx + my * by + mz * bz) / l2 : 0;
    // Clamping measures to the segment, not to its line: for a (0,0,0), b (1,0,0) and m (2,0,0), t
    // drops from 2 to 1 and the distance is 1, not 0.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double x = mx - t * bx, y = my - t * by, z = mz - t * bz;
    return std::sqrt(x * x + y * y + z * z);
}

}  // namespace

bool Bisect(const std::function<Point3d(double)>& at, double u0, const Point3d& p0, double u1, const Point3d& p1,
            double tolerance, const std::function<bool(const Point3d&)>& emit) {
    struct End {
        double u;
        Point3d p;
        int depth;
    };
    // The top of the stack is the end of the piece in hand, so left halves finish first and points
    // come out in order. Over 0 to 1, a failure pushes 0.5; once 0 to 0.5 passes, 0.5 is emitted
    // and 0.5 to 1 is tested.
    std::vector<End> stack{{u1, p1, 0}};
    double cu = u0;
    Point3d cp = p0;
    long points = 0;
    const double within = 0.9 * tolerance;
    while (!stack.empty()) {
        const End e = stack.back();
        const double um = 0.5 * (cu + e.u);
        const Point3d pm = at(um);
        bool pass = !(Deviation(pm, cp, e.p) > within);
        for (int j = 1; j < 8 && pass; ++j)
            if (j != 4) pass = !(Deviation(at(cu + (e.u - cu) * j / 8.0), cp, e.p) > within);
        // At either limit the piece is accepted as it stands, so the loop ends even for a curve
        // that never meets the tolerance.
        if (!pass && e.depth < kMaxDepth && points < kMaxPoints) {
            stack.push_back(End{um, pm, e.depth + 1});
            continue;
        }
        stack.pop_back();
        cu = e.u;
        cp = e.p;
        if (!stack.empty()) {
            ++points;
            if (!emit(e.p)) return false;
        }
    }
    return true;
}

bool AppendArc(GeomList& list, float width, int style, int layer, const Point3d& s, const Point3d& q,
               const Point3d& h, float sweep) {
    const Vector3d a = q - s, b = h - s;
    // The order start, quarter, half gives n the sense of the sweep. The arc's end would not do as
    // a third point, since on a full circle it repeats the start.
    const Vector3d n = floatgeom::Cross3dT<float, floatgeom::ImportPolicy>(a, b);
    const double nn = n.SquaredLength();
    if (!(nn > 0) || !std::isfinite(nn)) return false;
    const Vector3d t1 = floatgeom::Cross3dT<float, floatgeom::ImportPolicy>(b, n) * a.SquaredLength();
    const Vector3d t2 = floatgeom::Cross3dT<float, floatgeom::ImportPolicy>(n, a) * b.SquaredLength();
    const Vector3d offset = (t1 + t2) / static_cast<float>(2 * nn);
    const Point3d centre = s + offset;
    const Vector3d axis = n / static_cast<float>(std::sqrt(nn));
    list.EndChain();
    const std::uint32_t attr = list.SetAttributes(width, style, layer);
    floatgeom::GeomRecord v;
    // One vector carries both values: its direction is the axis and its length the sweep.
    v.AssignV(axis * sweep, 0);
    int ok = list.AddPoint(s, 0, 0, attr);
    ok &= list.AddVRecord(v);
    ok &= list.AddPoint(centre, 2, 1, 0);
    return ok != 0;
}

double ArcStep(double r, double tolerance) {
    const double coord = floatgeom::ImportCoordTolerance;
    double step = std::numbers::pi / 2;
    // A chord over the angle step strays r (1 - cos(step / 2)) from the circle, solved here for
    // step: r = 10 and tolerance 0.1 give 2 acos(0.99), about 0.283. The guards keep out small
    // radii, for which the argument of acos could fall below -1.
    if (!(r < tolerance) && !(std::fabs(r - tolerance) < coord) && tolerance > 0) step = 2 * std::acos(1 - tolerance / r);
    const double least = 2 * std::numbers::pi / 100000;
    if (!(step >= least)) step = least;
    return step;
}

void WalkVertices(GeomList& profile, float tolerance,
                  const std::function<void(const std::vector<Point3d>& chain)>& eachChain) {
    std::vector<Point3d> chain;
    auto flush = [&] {
        // The vector is reused for the next chain, so a callback must copy whatever it wants to
        // keep.
        if (!chain.empty()) eachChain(chain);
        chain.clear();
    };
    profile.Rewind();
    for (int kind = profile.NextElement(); kind != floatgeom::GDONE; kind = profile.NextElement()) {
        if (kind == floatgeom::GSINGLE_ELEMENT) {
            flush();
        } else if (kind == floatgeom::GLINE) {
            // A line's start is stored only when it opens a chain; otherwise the previous
            // element's end already stands for it.
            if (chain.empty()) chain.push_back(profile.GetPoint());
            chain.push_back(profile.GetSecondPoint());
        } else if (kind == floatgeom::GARC) {
            std::unique_ptr<floatgeom::Arc3d> a(profile.MakeArc3d());
            if (chain.empty()) chain.push_back(a->StartPoint());
            const double step = ArcStep(a->StartVect().Length(), tolerance);
            for (double phi = step; phi < a->Angle; phi += step) chain.push_back(a->PointAt(static_cast<float>(phi)));
            chain.push_back(a->EndPoint());
        }
    }
    flush();
}

bool FirstPoint(GeomList& list, Point3d& p) {
    list.Rewind();
    int kind = list.NextElement();
    // A leading GSINGLE_ELEMENT only marks a chain boundary, so the geometry starts one step
    // later.
    if (kind == floatgeom::GSINGLE_ELEMENT) kind = list.NextElement();
    if (kind == floatgeom::GDONE) return false;
    p = list.GetPoint();
    return true;
}

}  // namespace cadreader::curves::detail
