// The annotation items and the two outlines the display derives from them.
#include "apps/import/readers/ImpItems.h"

#include <cmath>

#include "apps/import/readers/CrossingElem.h"

namespace imp {

// Maps annotation geometry into drawing coordinates and derives the point runs for arrowheads and
// flag outlines. Constructors and AddPoint send each point through MapPoint, so stored geometry is
// already placed and scaled; the later Transform calls map it again in place and add up. Notes
// differ: they can keep their own coordinates and carry a matrix, built here by multiplying each
// node on the left so that the head acts first. A VOIDALL_TM node ends the walk, and nodes behind
// it do not count.
MatrixT ChainMatrix(const Transform3d* chain) {
    MatrixT m;  // identity
    // Head first, as the chain maps points.
    for (const Transform3d* n = chain; n != nullptr; n = n->Next(n)) {
        if (n->Type(n) == VOIDALL_TM) break;
        m = n->Matrix(n) * m;
    }
    return m;
}

// The scale also multiplies any shift in the chain: x = 1 with a shift of 2 and scale 10 gives 30,
// not 12.
Point3d MapPoint(const Point3d& p, double scale, const Transform3d* chain) {
    const Point3d q = chain ? chain->TransformPoint(p) : p;
    return q * scale;
}

DimFrame::DimFrame() = default;

DimFrame DimFrame::Build(const Point3d& start, double width, double height, double rotation, int mirror,
                         int rotateInternal, int font, double scale, const Transform3d* placement, int level) {
    DimFrame f;
    f.angle_ = rotation;
    f.direction_ = Vector3d(std::cos(rotation), std::sin(rotation), 0);
    f.mirror_ = mirror;
    f.rotateInternal_ = rotateInternal;
    f.font_ = font;
    f.level_ = level;
    // The scale goes into either the matrix or the start point and box, not both, or the note
    // would be scaled twice. In the other branch the placement stays at its default.
    if (placement != nullptr && placement->Type() != VOIDALL_TM) {
        f.start_ = start;
        f.width_ = width;
        f.height_ = height;
        f.placement_ = ChainMatrix(placement).Scaled(scale);
    } else {
        f.start_ = start * scale;
        f.width_ = width * scale;
        f.height_ = height * scale;
    }
    return f;
}

// Start point, box and angle stay in the note's own coordinates; only the matrix changes, so
// repeated calls accumulate.
void DimFrame::Place(const Transform3d* chain, double scale) {
    // The instance acts on the drawing the note is already placed in, so its
    // transform follows the old placement, and the scale follows both.
    placement_ = ChainMatrix(chain) * placement_;
    placement_ = MatrixT().Scaled(scale) * placement_;
}

void Polyline3d::AddPoint(double x, double y, double z, double scale, const Transform3d* chain) {
    points_.push_back(MapPoint(Point3d(x, y, z), scale, chain));
}

void Polyline3d::Transform(double scale, const Transform3d* chain) {
    for (Point3d& p : points_) p = MapPoint(p, scale, chain);
}

// The arrowhead sizes take the scale alone; a scaling inside the chain moves the head point but
// leaves them as they are.
PlacedPolyline3d::PlacedPolyline3d(const Point3d& head, int kind, double width, double height, double scale,
                                   const Transform3d* chain, int level)
    : kind_(kind), width_(width * scale), height_(height * scale), head_(MapPoint(head, scale, chain)),
      level_(level) {}

void PlacedPolyline3d::AddPoint(double x, double y, double z, double scale, const Transform3d* chain) {
    points_.push_back(MapPoint(Point3d(x, y, z), scale, chain));
}

void PlacedPolyline3d::Transform(double scale, const Transform3d* chain) {
    head_ = MapPoint(head_, scale, chain);
    width_ *= scale;
    height_ *= scale;
    for (Point3d& p : points_) p = MapPoint(p, scale, chain);
}

void PlacedPolyline3d::ArrowOutline(std::vector<Point3d>& out, const CrossingElem* arc) const {
    int k = kind_;
    // Along an arc, forms 3 and 11 are drawn as the open form 1.
    if (arc != nullptr && (k == 3 || k == 11)) k = 1;
    if (points_.empty()) return;
    Point3d p = points_.front();
    const Point3d& h = head_;
    const double w = width_, ht = height_;
    if (k == 4) out.push_back(h);
    if (arc != nullptr) {
        // The search runs on a copy because the arc is const and the crossings are read back from
        // the object searched.
        CrossingElem c = *arc;
        if (c.CrossCircle(Point3d(h.x(), h.y(), 0), Point3d(h.x() + w, h.y(), 0)) > 0) {
            const Point3d& tail = points_.front();
            Point3d best = c.Crossings().front();
            // The circle can cut the arc on both sides of the head; the crossing nearest the first
            // tail point lies on the leader's side.
            for (const Point3d& q : c.Crossings())
                if (Distance3d(q, tail) < Distance3d(best, tail)) best = q;
            p = best;
        }
    }
    const double dx = p.x() - h.x(), dy = p.y() - h.y();
    const double d = std::sqrt(dx * dx + dy * dy);
    // Without a direction the division below would fail. Form 4 is complete with the head point
    // pushed above.
    if (d < 0.00001 || k == 4) return;
    const double ux = dx / d, uy = dy / d, nx = -uy, ny = ux;
    const bool back = k >= 5 && k <= 9;
    // Forms 5 to 9 are centred on the head point: with w = 4 the shape runs from -2 to 2 along the
    // leader, so M lies 2 from the head. Other forms start at the head and reach back by w.
    const double ox = back ? h.x() - w / 2 * ux : h.x(), oy = back ? h.y() - w / 2 * uy : h.y();
    const double z = h.z();
    auto at = [&](double along, double across) {
        return Point3d(ox + along * ux + across * nx, oy + along * uy + across * ny, z);
    };
    const Point3d A = at(w, ht / 2), B = at(w, -ht / 2), M = at(w, 0), D = at(0, ht / 2), E = at(0, -ht / 2);
    switch (k) {
        case 1: out.insert(out.end(), {A, h, B, h}); break;
        case 2: out.insert(out.end(), {A, h, B, A, h}); break;
        case 3:
        case 11: out.insert(out.end(), {A, h, B, A, M}); break;
        case 5:
        case 6: out.insert(out.end(), {h, M}); break;
        case 7:
        case 8: out.insert(out.end(), {A, D, E, B, A, M}); break;
        case 9: out.insert(out.end(), {A, E, h}); break;
        // Forms without a case, such as 10 and 12, add no points.
        default: break;
    }
}

void ImpCentreLine::AddPoint(double x, double y, double z, double scale, const Transform3d* chain) {
    points.push_back(MapPoint(Point3d(x, y, z), scale, chain));
}

ImpFlagNote::ImpFlagNote(const Point3d& anchorPoint, NoteList noteList, double angle, double scale,
                         const Transform3d* chain, int kindValue)
    : kind(kindValue), anchor(MapPoint(anchorPoint, scale, chain)), rotation(angle), notes(std::move(noteList)) {}

void ImpFlagNote::Outline(std::vector<Point3d>& out) const {
    double th = 0.0, tw = 0.0;
    for (const DimFrame& n : notes) {
        if (th == 0.0 && n.Height() != 0.0) th = n.Height();
        tw += n.Width();
    }
    // With a text height of 1 and widths adding up to 3, the flag is 2 high, its straight edge 3.4
    // long, and the tip lies about 1.43 further on at half height. Without notes all six points
    // fall on the anchor.
    const double fh = 2 * th, fl = 0.4 * th + tw;
    const double t = (fh / 2) / std::tan(0.6108652330066892);
    const double ux = std::cos(rotation), uy = std::sin(rotation), nx = -uy, ny = ux;
    const Point3d& q = anchor;
    auto at = [&](double along, double across) {
        return Point3d(q.x() + along * ux + across * nx, q.y() + along * uy + across * ny, q.z());
    };
    out.insert(out.end(), {q, at(fl, 0), at(fl + t, fh / 2), at(fl, fh), at(0, fh), q});
}

// Only the centre is mapped here; the leaders are taken over as they come, so they must already be
// placed and scaled.
ImpRadialDim::ImpRadialDim(const Point3d& c, NoteList noteList, std::unique_ptr<PlacedPolyline3d> a,
                           std::unique_ptr<PlacedPolyline3d> b, double scale, const Transform3d* chain, int k)
    : kind(k), notes(std::move(noteList)), first(std::move(a)), second(std::move(b)),
      centre(MapPoint(c, scale, chain)) {}

ImpAngularDim::ImpAngularDim(const Point3d& v, NoteList noteList, std::unique_ptr<Polyline3d> w1,
                             std::unique_ptr<Polyline3d> w2, double r, std::unique_ptr<PlacedPolyline3d> a,
                             std::unique_ptr<PlacedPolyline3d> b, double scale, const Transform3d* chain, int k)
    : kind(k), notes(std::move(noteList)), firstWitness(std::move(w1)), secondWitness(std::move(w2)),
      vertex(MapPoint(v, scale, chain)), radius(r * scale), first(std::move(a)), second(std::move(b)) {
    if (chain != nullptr) {
        const Vector3d n = chain->TransformVector(Vector3d(0, 0, 1));
        // Dividing by the length removes any scaling in the chain; a zero vector leaves the
        // default normal (0, 0, 1).
        if (n.Length() > 0) normal = n * (1.0 / n.Length());
    }
}

}  // namespace imp
