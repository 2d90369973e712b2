// Picking: element distances in the view plane, the first full pass that
// builds the tree, and the growing-circle search over the tree.
#include "lib/importgeom/ElementPicker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace imp {

namespace {

// Finds the element nearest to a pick point as seen along the view direction. FindNearest stores
// the pick state; without a tree it calls MakeTree and IndexAll, which measures elements while
// indexing their chains, and with one it passes NearestInNode to VisitNear for growing circles.
// Both routes go through Measure, which reads the element the list currently stands on, and both
// lower the shared nearestDistance_ and set the chain and element beside it. The pointer below
// names the picker last made current and is cleared when that picker is destroyed.
ElementPicker* g_current = nullptr;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Dist2d(const Point3d& a, const Point3d& b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Distance from x to the segment a-b, in the x-y plane.
double SegmentDistance2d(const Point3d& x, const Point3d& a, const Point3d& b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double ll = dx * dx + dy * dy;
    if (ll == 0.0) return Dist2d(x, a);
    // t is the foot of the perpendicular as a fraction of the segment, clamped so that points
    // beyond an end measure to that end: from (0,0) to (10,0) with x at (13,4), t is 1.3, becomes
    // 1, and the distance is 5.
    double t = ((x.x() - a.x()) * dx + (x.y() - a.y()) * dy) / ll;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x.x() - (a.x() + t * dx), x.y() - (a.y() + t * dy));
}

}  // namespace

ElementPicker* CurrentPicker() { return g_current; }

namespace detail {
void SetCurrentPicker(ElementPicker* p) { g_current = p; }
}  // namespace detail

ElementPicker::ElementPicker(GeomList* list) : list_(list) {}

ElementPicker::~ElementPicker() {
    if (g_current == this) g_current = nullptr;
}

void ElementPicker::SetList(GeomList* list) {
    if (list) list_ = list;
}

void ElementPicker::SetViewDirection(const Vector3d& v) {
    viewDirection_ = v;
    const Point3d origin;
    if (!viewSpace_) {
        viewSpace_ = std::make_unique<Space>(&origin, &v, nullptr);
    } else {
        viewSpace_->Define(&origin, &v, nullptr);
    }
}

// Drops the depth along the view, so FromViewPlane gives back a point in the plane and not the
// original p. Until a view direction is set, the world x-y plane serves.
Point3d ElementPicker::ToViewPlane(const Point3d& p) const {
    Point3d l = viewSpace_ ? viewSpace_->ToLocal(p) : p;
    l.SetZ(0.0);
    return l;
}

Point3d ElementPicker::FromViewPlane(const Point3d& p) const { return viewSpace_ ? viewSpace_->ToGlobal(p) : p; }

double ElementPicker::PlanarDistance(const ImpElement& e, const Point3d& x) {
    return Distance3d(x, PlanarNearestPoint(e, x));
}

Point3d ElementPicker::PlanarNearestPoint(const ImpElement& e, const Point3d& x) {
    const double tol = CoordTolerance();
    if (e.Kind() == GARC && e.Frame()) {
        // The arc's frame has its centre as origin and measures angles from the start, so the arc
        // covers 0 to the sweep. At the centre no direction is nearer than another, and the start
        // is returned.
        const Space& f = *e.Frame();
        Point3d l = f.ToLocal(x);
        l.SetZ(0.0);
        const double d = std::hypot(l.x(), l.y());
        if (d < tol) return e.Start();
        double a = std::atan2(l.y(), l.x());
        if (a < 0.0) a += kTwoPi;
        const double w = e.Sweep();
        if (a > 0.0 && a < w) {
            const double r = e.Radius();
            return f.ToGlobal(Point3d(r * l.x() / d, r * l.y() / d, 0.0));
        }
        // Outside the sweep: the nearer end, told apart by the middle of the
        // missing part of the circle.
        return a > w / 2.0 + std::numbers::pi || a == 0.0 ? e.Start() : e.EndPoint();
    }
    // The line's frame has its origin at the start and z along the line, so local z is the
    // distance travelled and is limited to 0 and the length.
    if (e.Kind() == GLINE && e.Frame()) {
        const Point3d l = e.Frame()->ToLocal(x);
        const double length = e.Vector().Length();
        if (l.z() < 0.0) return e.Start();
        if (l.z() > length) return e.Third();
        return e.Frame()->ToGlobal(Point3d(0.0, 0.0, l.z()));
    }
    if (e.Kind() == GSINGLE_POINT) return e.Start();
    return x;
}

double ElementPicker::DistanceAlongView(const ImpElement& e, const Point3d& x, const Vector3d& view, double tolerance) {
    const Point3d origin;
    const Space sp(&origin, &view, nullptr);
    const Point3d lx = sp.ToLocal(x);
    const double tol = CoordTolerance();
    if (e.Kind() == GLINE || e.Kind() == GSINGLE_POINT) {
        const Point3d a = sp.ToLocal(e.Start());
        const Point3d b = e.Kind() == GLINE ? sp.ToLocal(e.Third()) : a;
        // A line seen end-on shrinks to a point in the view plane.
        if (Dist2d(a, b) < tol) return Dist2d(lx, a);
        return SegmentDistance2d(lx, a, b);
    }
    if (e.Kind() != GARC) return 0.0;
    // The arc projects to an ellipse arc in the view plane: the distance is
    // minimised over the sweep by sampling, then refined by golden section
    // in the best sample's bracket. Face-on and edge-on arcs need no case of
    // their own (a circle and a segment are ellipses too).
    const Point3d c = sp.ToLocal(e.Third());
    const Vector3d sv(e.Start().x() - e.Third().x(), e.Start().y() - e.Third().y(), e.Start().z() - e.Third().z());
    const double r = sv.Length(), sweep = e.Sweep();
    // Keeps the divisions by the sweep and the radius below from dividing by zero; such an arc is
    // just its start point.
    if (r == 0.0 || sweep == 0.0) return Dist2d(lx, sp.ToLocal(e.Start()));
    const Vector3d n = e.Vector() / sweep;
    const Vector3d ux = sv / r, uy = Cross3d(n, ux);
    // U and W are the projected radius vectors at angle 0 and a quarter turn, so c + cos(t) U +
    // sin(t) W runs along the projected arc from its start at t = 0.
    const Vector3d U = sp.VectorToLocal(ux * r), W = sp.VectorToLocal(uy * r);
    auto f = [&](double t) {
        const double px = c.x() + std::cos(t) * U.x() + std::sin(t) * W.x();
        const double py = c.y() + std::cos(t) * U.y() + std::sin(t) * W.y();
        return std::hypot(lx.x() - px, lx.y() - py);
    };
    // A full circle gets 64 samples, a quarter circle 16, and a short arc no fewer than 8.
    const int samples = std::max(8, static_cast<int>(std::ceil(std::min(sweep, kTwoPi) / kTwoPi * 64.0)));
    int best = 0;
    double bestValue = f(0.0);
    for (int i = 1; i <= samples; ++i) {
        const double v = f(sweep * i / samples);
        if (v < bestValue) bestValue = v, best = i;
    }
    double lo = sweep * std::max(0, best - 1) / samples, hi = sweep * std::min(samples, best + 1) / samples;
    // Dividing a length by the radius gives an angle: with tolerance 0.01 and radius 10 the search
    // stops once the bracket is a millionth of a radian, a thousandth of the tolerance along the
    // arc.
    const double stop = std::max(tolerance > tol ? tolerance : tol, 1e-12) / r * 1e-3;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double t1 = hi - g * (hi - lo), t2 = lo + g * (hi - lo);
    double f1 = f(t1), f2 = f(t2);
    // Each step keeps one inner point and its value, so f is evaluated only once more. The limit
    // of 100 ends the loop when rounding stops the bracket from shrinking.
    for (int it = 0; it < 100 && hi - lo > stop; ++it) {
        if (f1 < f2) {
            hi = t2, t2 = t1, f2 = f1, t1 = hi - g * (hi - lo), f1 = f(t1);
        } else {
            lo = t1, t1 = t2, f1 = f2, t2 = lo + g * (hi - lo), f2 = f(t2);
        }
    }
    // The best sample stays in the running because t1 and t2 lie inside the bracket, while the
    // nearest point may be an end of the arc.
    return std::min({bestValue, f1, f2});
}

// Arcs are measured from the world pick point, since DistanceAlongView projects by itself; lines
// and points use the point already projected. Other kinds give infinity and so can never be the
// nearest.
double ElementPicker::Measure(int kind) {
    GeomList& l = *list_;
    if (kind == GARC) {
        const Point3d c = l.GetSecondPoint();
        const Vector3d a = l.ArcAxis();
        const ImpElement e(l.GetPoint(), a, c);
        return DistanceAlongView(e, pickWorld_, viewDirection_, tolerance_);
    }
    if (kind == GLINE) {
        const Point3d s = ToViewPlane(l.GetPoint()), e = ToViewPlane(l.GetSecondPoint());
        if (Dist2d(s, e) < CoordTolerance()) return Dist2d(pickPoint_, s);
        return SegmentDistance2d(pickPoint_, s, e);
    }
    if (kind == GSINGLE_POINT) return Dist2d(pickPoint_, ToViewPlane(l.GetPoint()));
    return std::numeric_limits<double>::infinity();
}

void ElementPicker::MakeTree(int maxLevel) {
    GeomList& l = *list_;
    if (Distance3d(l.GetLocation(), l.GetEnd()) < CoordTolerance()) l.ComputeExtents(0);
    // Equal z at both corners of the extents makes the drawing flat, and the tree then divides
    // into four instead of eight.
    l.Set3D(Near(l.GetLocation().z(), l.GetEnd().z(), CoordTolerance()) ? 0 : 1);
    tree_ = std::make_unique<BoxTree>(l.GetLocation(), l.GetEnd(), l.Is3D(), maxLevel);
}

// Makes one tree item per chain, with the box of all its elements and a record range that ends
// just past its last record. With measure set, the same walk also finds the nearest element, so
// the list is read only once.
void ElementPicker::IndexAll(bool measure) {
    GeomList& l = *list_;
    l.Rewind();
    ImpBox box;
    int first = 0, counter = 0;
    bool open = false;
    auto insert = [&] {
        tree_->Insert(first, l.Position() + 1, box.Min(), box.Max());
        box.Clear();
        open = false;
    };
    for (int kind = l.NextElement(0); kind != GDONE; kind = l.NextElement(0)) {
        if (kind == GSINGLE_ELEMENT) {
            if (open) insert();  // a chain left open still gets its node
            continue;
        }
        double d = std::numeric_limits<double>::infinity();
        if (kind == GARC) {
            const Point3d c = l.GetSecondPoint();
            if (measure) {
                d = Measure(kind);  // runs ArcAxis
            } else {
                l.ArcAxis();
            }
            // After ArcAxis the second point is the arc's end; the box needs
            // start, axis and centre.
            box.AddArc(l.GetPoint(), l.VectorToWorld(l.VRecord().Vector() * static_cast<double>(l.OrientationSign())),
                       c);
        } else if (kind == GLINE) {
            if (measure) d = Measure(kind);
            box.AddLine(l.GetPoint(), l.GetSecondPoint());
        } else {
            if (measure) d = Measure(kind);
            box.AddPoint(l.GetPoint());
        }
        const int pos = kind == GSINGLE_POINT ? CHAIN_SINGLE : l.ChainPosition();
        if (!open) {
            first = l.ChainStartNumber();
            counter = 0;
            open = true;
        }
        ++counter;
        // A strict comparison keeps the earlier element when two are equally near.
        if (measure && d < nearestDistance_) {
            nearestDistance_ = d;
            nearestChain_ = first;
            nearestElement_ = counter;
        }
        if (pos == CHAIN_LAST || pos == CHAIN_SINGLE) insert();
    }
    if (open) insert();
}

double ElementPicker::FindNearest(const Point3d& p, double tolerance, const Point3d& q, double searchLimit,
                                  int maxLevel) {
    g_current = this;
    nearestChain_ = 0;
    nearestElement_ = 0;
    GeomList& l = *list_;
    double diagonal = Distance3d(l.GetLocation(), l.GetEnd());
    if (diagonal < CoordTolerance()) {
        l.ComputeExtents(0);
        diagonal = Distance3d(l.GetLocation(), l.GetEnd());
    }
    // A drawing of one point has no diagonal; any distance then counts.
    nearestDistance_ = diagonal < CoordTolerance() ? std::numeric_limits<double>::infinity() : diagonal;
    pickWorld_ = p;
    pickPoint_ = ToViewPlane(p);
    secondPoint_ = ToViewPlane(q);
    tolerance_ = tolerance;
    searchLimit_ = searchLimit;
    if (!tree_) {
        MakeTree(maxLevel);
        IndexAll(true);
        return nearestDistance_;
    }
    const Space identity;
    const Space& view = viewSpace_ ? *viewSpace_ : identity;
    const double d0 = Dist2d(pickPoint_, secondPoint_);
    // Starts at a quarter of the diagonal of a deepest cell: a drawing with diagonal 1024 and 6
    // levels starts at 1024 / 256 = 4.
    double r = diagonal / std::pow(2.0, tree_->MaxLevel() + 2);
    if (!(r > 0.0)) r = searchLimit > 0.0 ? searchLimit : 1.0;
    double previous = 0.0;
    Point3d previousCentre = p;
    Point3d centre = p;
    auto callback = [this](TreeNode& node) { return NearestInNode(node); };
    // The guard bounds the doubling when the search limit is huge or infinite.
    for (int guard = 0; guard < 64; ++guard) {
        if (r >= searchLimit) {
            tree_->VisitNear(view, q, searchLimit, previousCentre, previous, callback);
            return nearestDistance_;
        }
        if (searchLimit - r < d0) {
            // Keep the circle inside the circle of radius R about q.
            const double k = (searchLimit - r) / d0;
            const Point3d local(secondPoint_.x() + (pickPoint_.x() - secondPoint_.x()) * k,
                                secondPoint_.y() + (pickPoint_.y() - secondPoint_.y()) * k, 0.0);
            centre = FromViewPlane(local);
        }
        tree_->VisitNear(view, centre, r, previousCentre, previous, callback);
        // While the circle is centred on the pick point, whatever lies outside it is farther than
        // r, so a nearest distance below r is final.
        if (Near(nearestDistance_, 0.0, tolerance_) || nearestDistance_ < r) return nearestDistance_;
        previous = r;
        previousCentre = centre;
        r *= 2.0;
    }
    return nearestDistance_;
}

// Follows the node's items through Next until 0. Returns 2 as soon as an element lies within the
// tolerance of the pick, otherwise 0.
int ElementPicker::NearestInNode(TreeNode& node) {
    GeomList& l = *list_;
    for (int k = node.S; k > 0;) {
        const TopRecord* item = tree_->Item(k);
        if (!item) break;
        const TopRecord it = *item;
        int start = it.adress, count = 0;
        int kind = l.NextElement(it.adress);
        while (kind != GDONE) {
            if (kind == GSINGLE_ELEMENT) {
                start = l.ChainStartNumber();
                count = 0;
            } else {
                ++count;
                const double d = Measure(kind);
                if (d < nearestDistance_) {
                    nearestDistance_ = d;
                    nearestChain_ = start;
                    nearestElement_ = count;
                    if (Near(d, 0.0, tolerance_)) return 2;
                }
            }
            // A deletion can split a chain inside an item's range, so a closing S of 2 alone does
            // not end the item; the range must be used up as well. Headers met on the way restart
            // the chain number and the count.
            if (l.Position() + 1 >= it.end_adress && l.GetSecondS() == 2) break;
            kind = l.NextElement(0);
        }
        k = it.Next;
    }
    return 0;
}

}  // namespace imp
