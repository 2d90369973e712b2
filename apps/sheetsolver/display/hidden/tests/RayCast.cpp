/*
 * Turns a model database into plain slabs, boxes and point chains, and finds by sampling what a
 * ray meets first in them. SolidOf does all the database reading: Loops gathers a face's outline
 * by layer, and a local lambda flattens it into the slab's own axes. Cast then works on the Solid
 * alone and does not change it, so one SolidOf call serves any number of rays. Both sides share
 * one convention: a slab fills the heights 0 to t along its normal n, measured from its origin.
 */
#include "apps/sheetsolver/display/hidden/tests/RayCast.h"

#include <cmath>
#include <limits>

#include "apps/sheetsolver/model/ElementRecord.h"
#include "apps/sheetsolver/model/FlangeRecord.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "apps/sheetsolver/model/RecordHandle.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/Space.h"

namespace hiddentest {

namespace {

using Loop = std::vector<std::pair<double, double>>;

bool InLoop(const Loop& l, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = l.size() - 1; i < l.size(); j = i++) {
        const auto [xi, yi] = l[i];
        const auto [xj, yj] = l[j];
        // Comparing with > at both ends counts a corner lying exactly at y once, not twice. It
        // also skips horizontal edges and repeated points, so yj - yi is not zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// A type 2 element gives its two ends, types 3 to 6 give 65 points at even parameter steps, and
// other types give an empty chain.
std::vector<Point3d> Chain(const Entity3d& e) {
    std::vector<Point3d> pts;
    if (e.Type() == 2) {
        pts = {*e.StartPoint(), *e.EndPoint()};
    } else if (e.Type() >= 3 && e.Type() <= 6) {
        for (int k = 0; k <= 64; ++k) pts.push_back(e.PointAt(k / 64.0));
    }
    return pts;
}

// The element chains of one face's figures of the given layer, joined into loops.
std::vector<std::vector<Point3d>> Loops(ModelDb& db, std::int32_t flange, int layer) {
    std::vector<std::vector<Point3d>> loops;
    const std::uint32_t n = db.Count(1);
    std::int32_t lastFigure = -1;
    for (std::uint32_t i = 1; i <= n; ++i) {
        ElementHandle h(&db, static_cast<std::int32_t>(i));
        if (h.Id() <= 0 || h.Buffer().Layer() != layer) continue;
        if (db.OwningFlange(1, h.Id(), nullptr) != flange) continue;
        Entity3d e;
        if (!h.GetEntity(&e, 0)) continue;
        const std::int32_t figure = static_cast<std::int32_t>(h.Buffer().Parent().Index());
        // A new loop starts when the parent figure changes, so the elements of one figure must
        // follow each other in record order. Chains are appended as stored, without reversing, so
        // they must also run head to tail.
        if (figure != lastFigure) loops.emplace_back();
        lastFigure = figure;
        for (const Point3d& p : Chain(e)) loops.back().push_back(p);
    }
    return loops;
}

}  // namespace

Solid SolidOf(ModelDb& db, double thickness) {
    Solid s;
    const std::uint32_t n = db.Count(4);
    for (std::uint32_t i = 1; i <= n; ++i) {
        FlangeHandle h(&db, static_cast<std::int32_t>(i));
        if (h.Id() <= 0) continue;
        // Type 11 records are bends: only the box round their outlines on layers 6 and 7 is kept.
        if (h.Buffer().Type() == 11) {
            Box3d box;
            for (const auto& loop : Loops(db, h.Id(), 6))
                for (const Point3d& p : loop) box.IncludePoint(p);
            for (const auto& loop : Loops(db, h.Id(), 7))
                for (const Point3d& p : loop) box.IncludePoint(p);
            s.bends.push_back(box);
            continue;
        }
        if (h.Buffer().Type() != 9) continue;
        Slab slab;
        Space sp;
        Vector3d z, x;
        h.GetFrame(&sp, nullptr, &slab.origin, &z, &x);
        slab.n = Unit3d(z);
        // Taking out the part of x along n makes the axes perpendicular, so the dot products in
        // `local` are true distances in the plane.
        slab.x = Unit3d(x - slab.n * Dot3d(x, slab.n));
        slab.y = Cross3d(slab.n, slab.x);
        slab.t = thickness;
        auto local = [&](const std::vector<Point3d>& loop) {
            Loop l;
            for (const Point3d& p : loop) {
                const Vector3d d(p.x() - slab.origin.x(), p.y() - slab.origin.y(), p.z() - slab.origin.z());
                l.emplace_back(Dot3d(d, slab.x), Dot3d(d, slab.y));
            }
            return l;
        };
        // Layer 1 holds the outline of a flange and layer 4 its holes.
        for (const auto& loop : Loops(db, h.Id(), 1)) slab.outer.push_back(local(loop));
        for (const auto& loop : Loops(db, h.Id(), 4)) slab.holes.push_back(local(loop));
        s.slabs.push_back(slab);
    }
    for (std::uint32_t i = 1; i <= db.Count(1); ++i) {
        ElementHandle h(&db, static_cast<std::int32_t>(i));
        if (h.Id() <= 0) continue;
        Entity3d e;
        if (h.GetEntity(&e, 0)) s.edges.push_back(Chain(e));
    }
    return s;
}

// Each slab and bend box competes for the smallest ray parameter. Slab parameters are not cut off
// at 0, so the ray's origin must lie outside the part on the viewer's side.
Hit Cast(const Solid& solid, const Ray& ray, double* sOut) {
    double best = std::numeric_limits<double>::infinity();
    Hit hit = Hit::kNone;
    for (const Slab& slab : solid.slabs) {
        const Vector3d o(ray.origin.x() - slab.origin.x(), ray.origin.y() - slab.origin.y(),
                         ray.origin.z() - slab.origin.z());
        const double h0 = Dot3d(o, slab.n), dh = Dot3d(ray.d, slab.n);
        // A ray running along the sheet never crosses its two planes, and dividing by dh would
        // blow up.
        if (std::fabs(dh) < 1e-9) continue;
        // Parameters where the ray crosses heights 0 and t. With h0 = 100, dh = -1 and t = 1.5
        // they are 100 and 98.5, so after the swap the ray enters at 98.5 through the plane at t.
        double sa = (0 - h0) / dh, sb = (slab.t - h0) / dh;
        if (sa > sb) std::swap(sa, sb);
        // Returns 1 in material, -1 in a hole and 0 outside the outline.
        auto inside = [&](double s) {
            const Vector3d p = o + ray.d * s;
            const double u = Dot3d(p, slab.x), v = Dot3d(p, slab.y);
            bool in = false;
            for (const Loop& l : slab.outer) in = in || InLoop(l, u, v);
            if (!in) return 0;
            for (const Loop& l : slab.holes)
                if (InLoop(l, u, v)) return -1;
            return 1;
        };
        const int steps = 400;
        int before = inside(sa);
        if (before == 1) {
            // A ray going against n enters through the plane at t, which counts as the front.
            if (sa < best) best = sa, hit = dh < 0 ? Hit::kFront : Hit::kBack;
            continue;
        }
        // The ray entered beside the material or over a hole, so it can only meet a cut wall on
        // its way through. The hit is the first sample in material, up to one step past the wall:
        // 1.5 / 400 = 0.00375 for a sheet 1.5 thick met squarely.
        for (int k = 1; k <= steps; ++k) {
            const double s = sa + (sb - sa) * k / steps;
            const int now = inside(s);
            if (now == 1) {
                // The sample just before the hit tells a hole's wall from the outer edge.
                if (s < best) best = s, hit = before == -1 ? Hit::kHoleSide : Hit::kSide;
                break;
            }
            before = now;
        }
    }
    // A bend met first makes the pixel one the test does not judge.
    for (const Box3d& b : solid.bends) {
        // Narrows the stretch lo..hi of the ray inside the box one axis at a time; it misses when
        // the stretch becomes empty. The box is grown by 0.5 on each side, so surfaces right next
        // to a bend are left unjudged too.
        double lo = 0, hi = std::numeric_limits<double>::infinity();
        const double p[3] = {ray.origin.x(), ray.origin.y(), ray.origin.z()};
        const double d[3] = {ray.d.x(), ray.d.y(), ray.d.z()};
        const double mn[3] = {b.minX - 0.5, b.minY - 0.5, b.minZ - 0.5};
        const double mx[3] = {b.maxX + 0.5, b.maxY + 0.5, b.maxZ + 0.5};
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i) {
            // Along this axis the ray does not move, so it hits only if it already starts between
            // the two planes.
            if (std::fabs(d[i]) < 1e-12) {
                miss = p[i] < mn[i] || p[i] > mx[i];
                continue;
            }
            double t1 = (mn[i] - p[i]) / d[i], t2 = (mx[i] - p[i]) / d[i];
            if (t1 > t2) std::swap(t1, t2);
            lo = std::max(lo, t1);
            hi = std::min(hi, t2);
            miss = lo > hi;
        }
        if (!miss && lo <= best) {
            best = lo;
            hit = Hit::kUnknown;
        }
    }
    // With no hit the parameter stays infinite.
    if (sOut) *sOut = best;
    return hit;
}

}  // namespace hiddentest
