/*
 * Flattens a parsed DXF drawing into plain plan geometry: lines, points, circles, arcs, ellipses
 * and dimensions. Run walks the model-space records and hands each to Entity, which works out
 * layer and line type and passes the record to a handler for its kind; Insert calls Entity again
 * for a block's contents under a combined transform. Curves end in Conic or Sampled, and chords in
 * Line. The current layer, line type, element count and stack of open blocks are shared state, so
 * Entity must set layer and line type before a handler emits anything. A false return stops the
 * whole walk, and the first error is kept.
 */
#include "exchange/drawport/detail/Exploder.h"

#include "lib/dxfformat/DxfSplineFit.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <strings.h>

namespace drawport::detail {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Mul(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }
// A zero vector has no direction and becomes the Z axis, so an extrusion written as 0,0,0 acts
// like the default one.
Vec3 Unit(const Vec3& a) {
    double n = Norm(a);
    return n > 0 ? Mul(a, 1.0 / n) : Vec3{0, 0, 1};
}

// Compares without regard to case. The sizes are compared first because the views are not
// zero-terminated and strncasecmp needs a length that holds for both.
bool Same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The groups of one record with typed lookups (first occurrence wins).
class Fields {
public:
    // Holds a bare pointer into the drawing's group array, so the drawing must not grow or go away
    // while a Fields is in use.
    Fields(const DxfDrawing& d, const Record& r) : g_(d.GroupsOf(r)), n_(r.count) {}
    // A linear scan that returns the first match. Codes that repeat within a record, such as the
    // vertices of an LWPOLYLINE, have to be read by iterating over begin() to end() instead.
    const Group* Find(int code) const {
        // Asking for a code that KeptCode drops would look the same as a group missing from the
        // drawing, so a new lookup needs its code added there too.
        assert(KeptCode(code) && "a record keeps only the codes KeptCode lists");
        for (uint32_t i = 0; i < n_; ++i)
            if (g_[i].code == code) return &g_[i];
        return nullptr;
    }
    bool Has(int code) const { return Find(code) != nullptr; }
    // Numbers were checked and converted as the record was read.
    double Real(int code, double fallback = 0) const {
        const Group* g = Find(code);
        if (!g) return fallback;
        // Only groups of a real-valued code carry a converted number in real; for other codes the
        // text is parsed here, and the fallback stands if that fails.
        if (KindOfCode(code) == NumberKind::Real) return g->real;
        double v = fallback;
        return ParseReal(g->value(), v) ? v : fallback;
    }
    int64_t Integer(int code, int64_t fallback = 0) const {
        const Group* g = Find(code);
        if (!g) return fallback;
        if (KindOfCode(code) == NumberKind::Integer) return g->integer;
        int64_t v = fallback;
        return ParseInteger(g->value(), v) ? v : fallback;
    }
    std::string_view Text(int code) const {
        const Group* g = Find(code);
        return g ? g->value() : std::string_view();
    }
    // The format spreads a point over three codes ten apart: 10, 20, 30 or 210, 220, 230. Each
    // coordinate falls back on its own, so a point written without Z keeps its X and Y.
    Vec3 Point(int code, Vec3 fallback = {}) const {
        return {Real(code, fallback.x), Real(code + 10, fallback.y), Real(code + 20, fallback.z)};
    }
    Vec3 Extrusion() const { return Point(210, {0, 0, 1}); }
    const Group* begin() const { return g_; }
    const Group* end() const { return g_ + n_; }

private:
    const Group* g_;
    uint32_t n_;
};

}  // namespace

Vec3 Affine::Apply(const Vec3& p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Applies the matrix without its translation, for directions and axis vectors, which must not move
// with the origin.
Vec3 Affine::Linear(const Vec3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Gives the product this * b, so b acts on a point first and this one second: a.Then(b).Apply(p)
// equals a.Apply(b.Apply(p)). Chains of Then are therefore read from right to left.
Affine Affine::Then(const Affine& b) const {
    Affine r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The translation column of this matrix is added only to the last column of the
            // result, as b has an implied bottom row of 0 0 0 1.
            double s = j == 3 ? m[i][3] : 0.0;
            for (int k = 0; k < 3; ++k) s += m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    }
    return r;
}

// Sets the last column alone, so it depends on a default Affine being the identity; Scale and
// RotateZ build on the same start.
Affine Affine::Translate(double x, double y, double z) {
    Affine a;
    a.m[0][3] = x, a.m[1][3] = y, a.m[2][3] = z;
    return a;
}

Affine Affine::Scale(double x, double y, double z) {
    Affine a;
    a.m[0][0] = x, a.m[1][1] = y, a.m[2][2] = z;
    return a;
}

// The angle is in radians and turns counter-clockwise; callers convert the degrees of the drawing
// with kDeg.
Affine Affine::RotateZ(double r) {
    Affine a;
    double c = std::cos(r), s = std::sin(r);
    a.m[0][0] = c, a.m[0][1] = -s, a.m[1][0] = s, a.m[1][1] = c;
    return a;
}

// Builds the map from an entity's own coordinate system to the one around it, with the two derived
// axes and the normal as columns. Extrusion 0,0,1 gives the identity; 0,0,-1 gives axes (-1,0,0)
// and (0,1,0), so the point (5,2,0) lands at (-5,2,0), a mirror image.
Affine Affine::Ocs(const Vec3& extrusion) {
    Vec3 n = Unit(extrusion);
    // The arbitrary axis rule of the format.
    Vec3 ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? Cross({0, 1, 0}, n) : Cross({0, 0, 1}, n);
    ax = Unit(ax);
    Vec3 ay = Unit(Cross(n, ax));
    Affine a;
    a.m[0][0] = ax.x, a.m[1][0] = ax.y, a.m[2][0] = ax.z;
    a.m[0][1] = ay.x, a.m[1][1] = ay.y, a.m[2][1] = ay.z;
    a.m[0][2] = n.x, a.m[1][2] = n.y, a.m[2][2] = n.z;
    return a;
}

// With no splines collection the chords of splines go to out with the other lines; with no dims
// collection dimensions are skipped.
Exploder::Exploder(const DxfDrawing& drawing, CPatternCollection& out, CPatternCollection* splines,
                   CDimCollection* dims, const ExplodeLimits& limits)
    : d_(drawing), out_(out), splines_(splines), dims_(dims), limits_(limits) {}

// Keeps the first message, the one nearest the cause, and returns false so that callers can write
// return Fail(...).
bool Exploder::Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
}

// Called before an element is stored, so the output does not pass the limit. Reaching the limit
// exactly is still allowed.
bool Exploder::Count(size_t n) {
    elements_ += n;
    if (elements_ > limits_.elements)
        return Fail("the drawing gives more than " + std::to_string(limits_.elements) + " elements");
    return true;
}

bool Exploder::Run() {
    Context ctx;
    // Reserves room for one line per entity as a first guess; blocks and curves can give far more.
    out_.lines.reserve(out_.lines.size() + d_.modelSpace.size());
    for (uint32_t index : d_.modelSpace) {
        const Record& r = d_.records[index];
        Fields f(d_, r);
        if (f.Integer(67, 0) == 1) continue;  // paper space
        // A failure ends the run at once, and what earlier entities produced stays in the output
        // collections.
        if (!Entity(r, ctx)) return false;
    }
    return true;
}

// Projects onto the plan by dropping Z and stores the start point with the offset to the end, not
// the end itself. A null into means the main output.
bool Exploder::Line(const Vec3& a, const Vec3& b, CPatternCollection* into) {
    if (!Count()) return false;
    DrawLine& l = (into ? into : &out_)->lines.emplace_back();
    l.layer = layer_;
    l.lineType = lineType_;
    l.x = a.x, l.y = a.y, l.dx = b.x - a.x, l.dy = b.y - a.y;
    return true;
}

bool Exploder::Sampled(const Curve& world, double t0, double t1, int pieces, CPatternCollection* into) {
    // Chords within the curve tolerance: each piece is halved until seven
    // points of the curve inside it lie within nine tenths of the tolerance
    // of its chord (the rest kept for the curve between them), so that a
    // piece whose middle happens to lie near its chord is tested through.
    struct Span {
        double a, b;
        Vec3 pa, pb;
        int depth;
    };
    std::vector<Span> todo;
    pieces = std::max(pieces, 1);
    std::vector<Vec3> starts;
    // Pushed last piece first, because the vector is used as a stack: the chords then come out in
    // order from t0 to t1.
    for (int i = pieces; i >= 1; --i) {
        double a = t0 + (t1 - t0) * (i - 1) / pieces, b = t0 + (t1 - t0) * i / pieces;
        todo.push_back({a, b, world(a), world(b), 0});
    }
    const double within = 0.9 * limits_.curveTolerance;
    while (!todo.empty()) {
        Span s = todo.back();
        todo.pop_back();
        Vec3 chord = Sub(s.pb, s.pa);
        // Closeness is judged in plan only, since Line drops Z; a bend purely in height needs no
        // extra chords.
        chord.z = 0;
        const double l2 = chord.x * chord.x + chord.y * chord.y;
        bool near = true;
        for (int j = 1; j < 8 && near; ++j) {
            Vec3 off = Sub(world(s.a + (s.b - s.a) * j / 8.0), s.pa);
            off.z = 0;
            // The foot of the perpendicular is clamped to the chord, so a curve running past an
            // end is measured to that end. A chord of zero length, as on a closed loop, measures
            // to its start point and still gets split.
            const double u = l2 > 0 ? std::clamp((off.x * chord.x + off.y * chord.y) / l2, 0.0, 1.0) : 0.0;
            near = std::hypot(off.x - u * chord.x, off.y - u * chord.y) <= within;
        }
        // The depth cap ends the halving where the tolerance cannot be met, for example at a jump;
        // one starting piece can give at most 2^18 chords.
        if (!near && s.depth < 18) {
            double m = 0.5 * (s.a + s.b);
            Vec3 pm = world(m);
            // The second half is pushed first so that the first half is handled next, which keeps
            // the chords in order along the curve.
            todo.push_back({m, s.b, pm, s.pb, s.depth + 1});
            todo.push_back({s.a, m, s.pa, pm, s.depth + 1});
            continue;
        }
        if (!Line(s.pa, s.pb, into)) return false;
    }
    return true;
}

// Draws c + u cos s + v sin s for s from t0 over sweep, after mapping by t. The result is a circle
// or arc if the image is round and lies flat in plan, an ellipse if it is flat and whole, and
// chords otherwise.
bool Exploder::Conic(const Affine& t, const Vec3& c, const Vec3& u, const Vec3& v, double t0, double sweep,
                     bool full) {
    Vec3 cw = t.Apply(c), uw = t.Linear(u), vw = t.Linear(v);
    Vec3 n = Cross(uw, vw);
    double nn = Norm(n);
    // The mapped curve is flat when its normal is parallel to Z. The test is relative to the
    // normal's length, so it works the same at any drawing scale.
    bool flat = nn > 0 && std::fabs(n.x) <= 1e-9 * nn && std::fabs(n.y) <= 1e-9 * nn;
    double lu = std::hypot(uw.x, uw.y), lv = std::hypot(vw.x, vw.y);
    double scale = std::max(lu, lv);
    // Round means that the two mapped radii are equally long and at right angles; unequal scaling
    // or shear breaks one or the other.
    bool round = flat && std::fabs(lu - lv) <= 1e-9 * scale && std::fabs(uw.x * vw.x + uw.y * vw.y) <= 1e-9 * scale * scale;
    if (round) {
        if (!Count()) return false;
        if (full) {
            DrawCircle k;
            k.layer = layer_, k.lineType = lineType_;
            k.cx = cw.x, k.cy = cw.y, k.radius = lu;
            out_.circles.push_back(std::move(k));
            return true;
        }
        double phi = std::atan2(uw.y, uw.x);
        // A negative cross product means the map mirrors the curve, so that growing parameters run
        // clockwise.
        bool ccw = uw.x * vw.y - uw.y * vw.x > 0;
        DrawArc a;
        a.layer = layer_, a.lineType = lineType_;
        a.cx = cw.x, a.cy = cw.y, a.radius = lu;
        // Stored arcs run counter-clockwise, so a mirrored one starts at its far end. With phi at
        // 180 degrees, t0 at 0 and a sweep of 90, a mirrored arc covers 180 down to 90 and is
        // stored as start 90, sweep 90.
        a.start = ccw ? phi + t0 : phi - (t0 + sweep);
        a.sweep = sweep;
        // Brings the start angle into the range from -pi to pi.
        a.start = std::remainder(a.start, 2 * kPi);
        out_.arcs.push_back(std::move(a));
        return true;
    }
    if (flat && full) {
        // The image of the unit circle under [u v]: its axes from M M^T.
        double a = uw.x * uw.x + vw.x * vw.x, b = uw.x * uw.y + vw.x * vw.y, d = uw.y * uw.y + vw.y * vw.y;
        double mean = 0.5 * (a + d), r = std::hypot(0.5 * (a - d), b);
        if (!Count()) return false;
        DrawEllipse e;
        e.layer = layer_, e.lineType = lineType_;
        e.cx = cw.x, e.cy = cw.y;
        // The roots of the eigenvalues are the half axes, doubled to whole lengths. For uw = (2,0)
        // and vw = (0,1) the mean is 2.5 and r is 1.5, which gives axes 4 and 2 at angle 0.
        e.axis1 = 2 * std::sqrt(std::max(0.0, mean + r));
        // Rounding can push mean - r slightly below zero for a very thin ellipse, and the square
        // root would then be NaN.
        e.axis2 = 2 * std::sqrt(std::max(0.0, mean - r));
        e.angle = 0.5 * std::atan2(2 * b, a - d);
        out_.ellipses.push_back(std::move(e));
        return true;
    }
    // Elliptic arcs and curves seen edge-on or slanted: chords.
    auto world = [&](double s) { return Add(cw, Add(Mul(uw, std::cos(s)), Mul(vw, std::sin(s)))); };
    // One starting piece for each 22.5 degrees, so a full turn starts with 16 pieces before
    // Sampled refines them.
    int pieces = static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 8)));
    return Sampled(world, t0, t0 + sweep, pieces);
}

bool Exploder::Entity(const Record& r, const Context& ctx) {
    Fields f(d_, r);
    std::string_view layer = f.Has(8) ? f.Text(8) : std::string_view("0");
    // Inside a block, layer "0" stands for the layer of the insert: a line on "0" in a block
    // inserted on WALLS is drawn on WALLS. At the top level ctx.layer is empty and "0" stays as it
    // is.
    if (!ctx.layer.empty() && layer == "0") layer = ctx.layer;
    std::string_view lineType = f.Has(6) ? f.Text(6) : std::string_view("ByLayer");
    if (!ctx.layer.empty() && Same(lineType, "ByBlock")) lineType = ctx.lineType;
    layer_.assign(layer);
    lineType_.assign(lineType);
    std::string_view type = r.type;

    if (type == "INSERT") return Insert(r, ctx);
    // Lines and points are given in world coordinates and take only the context's transform, while
    // circles, arcs and solids also go through their extrusion.
    if (type == "LINE") return Line(ctx.t.Apply(f.Point(10)), ctx.t.Apply(f.Point(11)));
    if (type == "POINT") {
        if (!Count()) return false;
        Vec3 p = ctx.t.Apply(f.Point(10));
        DrawPoint k;
        k.layer = layer_, k.lineType = lineType_;
        k.x = p.x, k.y = p.y;
        out_.points.push_back(std::move(k));
        return true;
    }
    if (type == "CIRCLE" || type == "ARC") {
        Affine t = ctx.t.Then(Affine::Ocs(f.Extrusion()));
        double radius = std::fabs(f.Real(40));
        Vec3 c = f.Point(10);
        if (type == "CIRCLE") return Conic(t, c, {radius, 0, 0}, {0, radius, 0}, 0, 2 * kPi, true);
        double a0 = f.Real(50) * kDeg, a1 = f.Real(51) * kDeg;
        // Arcs run counter-clockwise from start to end. From 350 to 10 degrees the difference is
        // -340, and adding a turn gives a sweep of 20.
        double sweep = std::fmod(a1 - a0, 2 * kPi);
        if (sweep <= 1e-12) sweep += 2 * kPi;  // equal angles: the whole round
        return Conic(t, c, {radius, 0, 0}, {0, radius, 0}, a0, sweep, false);
    }
    if (type == "ELLIPSE") {
        Vec3 c = f.Point(10), major = f.Point(11);
        Vec3 n = Unit(f.Extrusion());
        double ratio = f.Real(40, 1);
        // The minor axis is not stored: it is at right angles to the major axis within the
        // ellipse's plane, and its length is the ratio times the major one.
        Vec3 minor = Mul(Cross(n, major), ratio);
        double p0 = f.Real(41, 0), p1 = f.Real(42, 2 * kPi);
        double sweep = std::fmod(p1 - p0, 2 * kPi);
        if (sweep <= 1e-12) sweep += 2 * kPi;
        // The margin takes in end parameters written with few digits: 6.283185307 falls about
        // 2e-10 short of a full turn and still counts as whole.
        bool full = std::fabs(sweep - 2 * kPi) < 1e-9;
        if (Norm(major) == 0) return true;
        if (full) {
            // A whole ellipse stays one; a round one under the map is a circle.
            Vec3 cw = ctx.t.Apply(c), uw = ctx.t.Linear(major), vw = ctx.t.Linear(minor);
            Vec3 nw = Cross(uw, vw);
            double nn = Norm(nw);
            bool flat = nn > 0 && std::fabs(nw.x) <= 1e-9 * nn && std::fabs(nw.y) <= 1e-9 * nn;
            if (flat) {
                double lu = std::hypot(uw.x, uw.y), lv = std::hypot(vw.x, vw.y);
                // Handles just the axes that stay perpendicular and of unequal length. Equal ones
                // go on to Conic, which makes a circle, and sheared ones go there to have their
                // true axes worked out.
                if (std::fabs(uw.x * vw.x + uw.y * vw.y) <= 1e-9 * lu * lu && lu > 0 && lv > 0 &&
                    std::fabs(lu - lv) > 1e-9 * lu) {
                    if (!Count()) return false;
                    DrawEllipse e;
                    e.layer = layer_, e.lineType = lineType_;
                    e.cx = cw.x, e.cy = cw.y;
                    bool uMajor = lu >= lv;
                    e.axis1 = 2 * (uMajor ? lu : lv);
                    e.axis2 = 2 * (uMajor ? lv : lu);
                    const Vec3& ax = uMajor ? uw : vw;
                    e.angle = std::atan2(ax.y, ax.x);
                    out_.ellipses.push_back(std::move(e));
                    return true;
                }
            }
        }
        return Conic(ctx.t, c, major, minor, p0, sweep, full);
    }
    if (type == "LWPOLYLINE") return LwPolyline(r, ctx);
    if (type == "POLYLINE") return Polyline(r, ctx);
    if (type == "SPLINE") return Spline(r, ctx);
    if (type == "SOLID" || type == "TRACE" || type == "3DFACE") {
        bool face = type == "3DFACE";
        Affine t = face ? ctx.t : ctx.t.Then(Affine::Ocs(f.Extrusion()));
        // A missing fourth corner takes the place of the third, which makes a triangle; the edge
        // between the two equal corners is skipped below.
        Vec3 p[4] = {f.Point(10), f.Point(11), f.Point(12), f.Point(13, f.Point(12))};
        if (!face) {
            for (Vec3& q : p) q.z = p[0].z;   // one elevation
            std::swap(p[2], p[3]);           // drawn 1-2-4-3
        }
        // Bit i hides the edge that starts at corner i, so a value of 5 hides the first and third
        // edges of a face.
        int hidden = face ? static_cast<int>(f.Integer(70, 0)) : 0;
        for (int i = 0; i < 4; ++i) {
            const Vec3 &a = p[i], &b = p[(i + 1) % 4];
            if (hidden & (1 << i)) continue;
            if (a.x == b.x && a.y == b.y && a.z == b.z) continue;
            if (!Line(t.Apply(a), t.Apply(b))) return false;
        }
        return true;
    }
    if (type == "DIMENSION") return Dimension(r, ctx);
    return true;  // texts, hatches, images, viewports...: nothing
}

// Finds a block as Insert does, by full name and then by its first 19 characters, so that the
// count made by Least concerns the same blocks that get drawn.
const Block* Exploder::Resolve(std::string name) const {
    auto it = d_.blocks.find(name);
    if (it == d_.blocks.end()) {
        const auto shortName = d_.shortNames.find(name.substr(0, 19));
        if (shortName != d_.shortNames.end()) it = d_.blocks.find(shortName->second);
    }
    return it == d_.blocks.end() ? nullptr : &it->second;
}

// Gives a lower bound on the elements of one block: only lines, points, circles, arcs and nested
// inserts are counted. The sum is a double, so that multiplied arrays cannot overflow an integer.
double Exploder::Least(const Block& block, int depth, std::vector<const Block*>& chain, bool& cut) {
    // Too deep a nesting or a block that contains itself counts as zero here; Insert reports those
    // errors when it reaches them.
    if (depth > limits_.nesting || std::find(chain.begin(), chain.end(), &block) != chain.end()) {
        cut = true;
        return 0;
    }
    // Each finished count is remembered, so a block used by many others is walked once and not
    // again for every path that leads to it.
    if (const auto it = least_.find(&block); it != least_.end()) return it->second;
    double n = 0;
    bool cutHere = false;
    chain.push_back(&block);
    for (uint32_t index : block.entities) {
        const Record& r = d_.records[index];
        std::string_view type = r.type;
        Fields f(d_, r);
        if (type == "LINE" || type == "POINT") {
            n += 1;
        } else if (type == "CIRCLE" || type == "ARC") {
            if (std::fabs(f.Real(40)) > 0) n += 1;
        } else if (type == "INSERT") {
            if (f.Integer(67, 0) == 1) continue;
            const Block* inner = Resolve(Upper(f.Text(2)));
            if (inner == nullptr) continue;
            const double cells = static_cast<double>(std::max<int64_t>(1, f.Integer(70, 1))) *
                                 static_cast<double>(std::max<int64_t>(1, f.Integer(71, 1)));
            n += cells * Least(*inner, depth + 1, chain, cutHere);
        }
        if (n > static_cast<double>(limits_.elements)) break;  // how far past does not matter
    }
    chain.pop_back();
    // Inner blocks finish before the ones that hold them, so the name kept is that of the first
    // block to exceed the limit by itself, not the outermost one.
    if (n > static_cast<double>(limits_.elements) && overLimit_.empty()) overLimit_ = block.name;
    // A count cut short depends on the chain that led here, so it is not remembered, and the
    // caller is told that its own count is incomplete as well.
    if (cutHere) cut = true;
    else least_.emplace(&block, n);
    return n;
}

bool Exploder::Insert(const Record& r, const Context& ctx) {
    Fields f(d_, r);
    std::string name = Upper(f.Text(2));
    if (name.rfind("*PAPER_SPACE", 0) == 0) return true;
    auto it = d_.blocks.find(name);
    if (it == d_.blocks.end()) {
        // No block has the full name: the first 19 characters decide (older
        // writers cut names there).
        const auto shortName = d_.shortNames.find(name.substr(0, 19));
        if (shortName != d_.shortNames.end()) name = shortName->second, it = d_.blocks.find(name);
    }
    if (it == d_.blocks.end()) return true;  // an undefined block draws nothing
    // The stack holds the blocks being expanded right now, so using a block twice side by side is
    // fine and only true recursion is refused.
    if (std::find(stack_.begin(), stack_.end(), name) != stack_.end())
        return Fail("block \"" + it->second.name + "\" inserts itself");
    if (ctx.depth + 1 > limits_.nesting)
        return Fail("blocks nested deeper than " + std::to_string(limits_.nesting));
    int64_t cols = std::max<int64_t>(1, f.Integer(70, 1)), rows = std::max<int64_t>(1, f.Integer(71, 1));
    // Capping both counts at 65535 keeps cols * rows well inside 64 bits. Copies multiply through
    // the levels: a 10 x 10 array inside a 20 x 20 one makes 40000.
    if (cols > 65535 || rows > 65535 ||
        static_cast<double>(cols) * static_cast<double>(rows) * static_cast<double>(ctx.copies) >
            static_cast<double>(limits_.arrayCopies))
        return Fail("block arrays give more than " + std::to_string(limits_.arrayCopies) + " copies");
    const Block& b = it->second;
    // Done for top-level inserts only, as the count already includes everything nested below them.
    if (ctx.depth == 0) {
        // Counted before anything is made, so that a tree of blocks that
        // multiplies past the limit is refused at once.
        std::vector<const Block*> chain;
        bool cut = false;
        const double least = static_cast<double>(cols) * static_cast<double>(rows) * Least(b, 1, chain, cut);
        if (static_cast<double>(elements_) + least > static_cast<double>(limits_.elements))
            return Fail("block \"" + (overLimit_.empty() ? b.name : overLimit_).substr(0, 255) + "\" gives more than " +
                        std::to_string(limits_.elements) + " elements (its nested inserts and arrays counted)");
    }
    double sx = f.Real(41, 1), sy = f.Real(42, 1), sz = f.Real(43, 1);
    double rot = f.Real(50, 0) * kDeg;
    double cs = f.Real(44, 0), rs = f.Real(45, 0);
    Vec3 ins = f.Point(10);
    Affine outer = ctx.t.Then(Affine::Ocs(f.Extrusion()));
    // Read from the right: the block's base point moves to the origin, then scaling, then
    // rotation. It is the same for the whole array, so it is built once.
    Affine inner = Affine::RotateZ(rot).Then(Affine::Scale(sx, sy, sz)).Then(Affine::Translate(-b.baseX, -b.baseY, -b.baseZ));
    Context sub;
    sub.layer = f.Has(8) ? f.Text(8) : std::string_view("0");
    if (!ctx.layer.empty() && sub.layer == "0") sub.layer = ctx.layer;
    sub.lineType = f.Has(6) ? f.Text(6) : std::string_view("ByLayer");
    if (!ctx.layer.empty() && Same(sub.lineType, "ByBlock")) sub.lineType = ctx.lineType;
    sub.depth = ctx.depth + 1;
    // Passed down so that nested arrays are checked against the total number of copies and not
    // just their own.
    sub.copies = ctx.copies * static_cast<size_t>(cols * rows);
    stack_.push_back(name);
    double c = std::cos(rot), s = std::sin(rot);
    for (int64_t row = 0; row < rows; ++row) {
        for (int64_t col = 0; col < cols; ++col) {
            double ox = col * cs, oy = row * rs;
            // The spacing turns with the insert but is not scaled by it. At a rotation of 90
            // degrees and a column spacing of 10, the second column lies 10 above the first.
            Vec3 at{ins.x + c * ox - s * oy, ins.y + s * ox + c * oy, ins.z};
            sub.t = outer.Then(Affine::Translate(at.x, at.y, at.z)).Then(inner);
            for (uint32_t index : b.entities)
                if (!Entity(d_.records[index], sub)) return false;
        }
    }
    // Reached only on success; a failure leaves the name on the stack, but it also ends the run.
    stack_.pop_back();
    return true;
}

bool Exploder::LwPolyline(const Record& r, const Context& ctx) {
    Fields f(d_, r);
    struct V {
        double x, y, bulge;
    };
    std::vector<V> v;
    // Vertices are built from the order of the groups: a 10 opens a new vertex, and the 20 and 42
    // that follow belong to it. A 42 before the first vertex is ignored.
    for (const Group& g : f) {
        if (g.code == 10) v.push_back({g.real, 0, 0});
        else if (!v.empty() && (g.code == 20 || g.code == 42)) (g.code == 20 ? v.back().y : v.back().bulge) = g.real;
    }
    Affine t = ctx.t.Then(Affine::Ocs(f.Extrusion()));
    double z = f.Real(38, 0);
    bool closed = f.Integer(70, 0) & 1;
    // A closed polyline has one more segment, from the last vertex back to the first: four
    // vertices give four segments closed and three open.
    size_t n = v.size(), segments = closed ? n : (n ? n - 1 : 0);
    if (n < 2) return true;
    for (size_t i = 0; i < segments; ++i) {
        const V &a = v[i], &b = v[(i + 1) % n];
        if (!Segment(t, {a.x, a.y, z}, {b.x, b.y, z}, a.bulge)) return false;
    }
    return true;
}

// Draws one polyline piece, where the bulge belongs to the vertex it starts from. From (0,0) to
// (2,0) with bulge 1, theta is pi, k is 0, the centre is (1,0) and the radius 1: a half circle
// passing below the chord.
bool Exploder::Segment(const Affine& t, const Vec3& pa, const Vec3& pb, double bulge) {
    // An almost zero bulge is straight, and k below would divide by it.
    if (std::fabs(bulge) < 1e-12) return Line(t.Apply(pa), t.Apply(pb));
    double dx = pb.x - pa.x, dy = pb.y - pa.y, chord = std::hypot(dx, dy);
    if (chord == 0) return true;
    // The bulge is the tangent of a quarter of the sweep; negative runs
    // clockwise, so the arc is kept from the other end.
    double theta = 4 * std::atan(bulge);
    // The distance from the chord's midpoint to the centre, as a fraction of the chord. Its sign
    // puts the centre to the left or right of the direction of travel.
    double k = (1 - bulge * bulge) / (4 * bulge);
    Vec3 c{pa.x + dx / 2 - dy * k, pa.y + dy / 2 + dx * k, pa.z};
    double radius = chord / (2 * std::fabs(std::sin(theta / 2)));
    const Vec3& from = theta > 0 ? pa : pb;
    double start = std::atan2(from.y - c.y, from.x - c.x);
    return Conic(t, c, {radius, 0, 0}, {0, radius, 0}, start, std::fabs(theta), false);
}

bool Exploder::Polyline(const Record& r, const Context& ctx) {
    Fields f(d_, r);
    int64_t flags = f.Integer(70, 0);
    struct V {
        Vec3 p;
        double bulge;
        int64_t flags;
        int64_t index[4];
    };
    std::vector<V> v;
    for (uint32_t i = 0; i < r.childCount; ++i) {
        Fields vf(d_, d_.children[r.childFirst + i]);
        V x{vf.Point(10), vf.Real(42, 0), vf.Integer(70, 0),
            {vf.Integer(71, 0), vf.Integer(72, 0), vf.Integer(73, 0), vf.Integer(74, 0)}};
        v.push_back(x);
    }
    if (flags & 64) {  // polyface mesh: vertices, then faces by index
        std::vector<Vec3> points;
        // Vertices with both bits 128 and 64 are positions; those with 128 alone are faces. The
        // positions are collected first because the faces refer to them by number.
        for (const V& x : v)
            if ((x.flags & 128) && (x.flags & 64)) points.push_back(ctx.t.Apply(x.p));
        for (const V& x : v) {
            if (!(x.flags & 128) || (x.flags & 64)) continue;
            int64_t idx[4];
            int count = 0;
            for (int64_t k : x.index)
                if (k != 0) idx[count++] = k;
            // Indices count from 1, and a negative one hides the edge that starts there: 1, -2, 3,
            // 0 draws 1-2 and 3-1 but not 2-3. The zero is an unused slot.
            for (int e = 0; e < count && count >= 2; ++e) {
                int64_t a = idx[e], b = idx[(e + 1) % count];
                if (a < 0) continue;  // invisible edge
                int64_t ia = std::llabs(a) - 1, ib = std::llabs(b) - 1;
                if (ia >= static_cast<int64_t>(points.size()) || ib >= static_cast<int64_t>(points.size())) continue;
                // A face of two indices is a single edge, and going round would draw it a second
                // time backwards.
                if (count == 2 && e == 1) break;
                if (!Line(points[ia], points[ib])) return false;
            }
        }
        return true;
    }
    if (flags & 16) {  // polygon mesh of m x n vertices
        int64_t m = f.Integer(71, 0), n = f.Integer(72, 0);
        // A mesh that claims more vertices than it has draws nothing, which keeps the index in
        // at() within the list.
        if (m < 1 || n < 1 || static_cast<size_t>(m) * static_cast<size_t>(n) > v.size()) return true;
        auto at = [&](int64_t i, int64_t j) { return ctx.t.Apply(v[static_cast<size_t>(i * n + j)].p); };
        bool mClosed = flags & 1, nClosed = flags & 32;
        for (int64_t i = 0; i < m; ++i)
            for (int64_t j = 0; j < n; ++j) {
                // A vertex joins only its next neighbour in each direction, so that shared edges
                // are not repeated. An open 3 x 4 mesh gives 3*3 + 2*4 = 17 lines.
                if (j + 1 < n || nClosed)
                    if (n > 1 && !Line(at(i, j), at(i, (j + 1) % n))) return false;
                if (i + 1 < m || mClosed)
                    if (m > 1 && !Line(at(i, j), at((i + 1) % m, j))) return false;
            }
        return true;
    }
    // Frame control points of a spline-fit polyline are not drawn.
    std::vector<V> drawn;
    for (const V& x : v)
        if (!(x.flags & 16)) drawn.push_back(x);
    bool closed = flags & 1;
    size_t n = drawn.size(), segments = closed ? n : (n ? n - 1 : 0);
    if (n < 2) return true;
    if (flags & 8) {  // 3-D polyline: world points, straight pieces
        for (size_t i = 0; i < segments; ++i)
            if (!Line(ctx.t.Apply(drawn[i].p), ctx.t.Apply(drawn[(i + 1) % n].p))) return false;
        return true;
    }
    Affine t = ctx.t.Then(Affine::Ocs(f.Extrusion()));
    // A flat polyline has one elevation, its own group 30; the Z values of its vertices are not
    // used.
    double z = f.Real(30, 0);
    for (size_t i = 0; i < segments; ++i) {
        const V &a = drawn[i], &b = drawn[(i + 1) % n];
        if (!Segment(t, {a.p.x, a.p.y, z}, {b.p.x, b.p.y, z}, a.bulge)) return false;
    }
    return true;
}

bool Exploder::Spline(const Record& r, const Context& ctx) {
    Fields f(d_, r);
    std::vector<double> knots, weights;
    std::vector<Vec3> control, fit;
    double tangents[2][3] = {{0, 0, 0}, {0, 0, 0}};
    bool haveTangent[2] = {false, false};
    for (const Group& g : f) {
        switch (g.code) {
        case 12: case 22: case 32: case 13: case 23: case 33:
            // The last digit of the code selects the end and the tens select the axis: 23 gives
            // end 1 and axis 1, the Y of the end tangent.
            tangents[g.code % 10 - 2][g.code / 10 - 1] = g.real;
            haveTangent[g.code % 10 - 2] = true;
            break;
        case 40: knots.push_back(g.real); break;
        case 41: weights.push_back(g.real); break;
        case 10: control.push_back({g.real, 0, 0}); break;
        case 20: if (!control.empty()) control.back().y = g.real; break;
        case 30: if (!control.empty()) control.back().z = g.real; break;
        case 11: fit.push_back({g.real, 0, 0}); break;
        case 21: if (!fit.empty()) fit.back().y = g.real; break;
        case 31: if (!fit.empty()) fit.back().z = g.real; break;
        default: break;
        }
    }
    CPatternCollection* into = splines_;
    int64_t degree = f.Integer(71, 3);
    if (control.size() < 2 && fit.size() >= 2) {
        // Only fit points: the cubic through them, as the format builds it
        // (with the given end tangents when both ends have one).
        std::vector<dxfformat::FitPoint> through;
        for (const Vec3& v : fit)
            if (through.empty() || v.x != through.back()[0] || v.y != through.back()[1] || v.z != through.back()[2])
                through.push_back({v.x, v.y, v.z});
        const bool given = haveTangent[0] && haveTangent[1];
        const dxfformat::FitPoint start{tangents[0][0], tangents[0][1], tangents[0][2]};
        const dxfformat::FitPoint end{tangents[1][0], tangents[1][1], tangents[1][2]};
        const dxfformat::FitSpline curve =
            dxfformat::SplineThroughFitPoints(through, given ? &start : nullptr, given ? &end : nullptr);
        control.clear();
        for (const auto& q : curve.control) control.push_back({q[0], q[1], q[2]});
        knots = curve.knots;
        // Weights read from the record belong to other control points; an empty list becomes all
        // ones further down.
        weights.clear();
        degree = 3;
    }
    size_t n = control.size();
    if (n < 2 || degree < 1) return true;
    // A degree needs at least one more control point than its number, so three points allow 2 at
    // most. A knot list written for the higher degree then has the wrong length and is replaced.
    size_t p = static_cast<size_t>(std::min<int64_t>(degree, static_cast<int64_t>(n) - 1));
    p = std::min<size_t>(p, 25);
    bool knotsOk = knots.size() == n + p + 1;
    for (size_t i = 1; knotsOk && i < knots.size(); ++i)
        if (knots[i] < knots[i - 1]) knotsOk = false;
    // The curve is defined between knots p and n; if these are equal there is nothing to evaluate.
    if (knotsOk && !(knots[n] > knots[p])) knotsOk = false;
    if (!knotsOk) {  // a clamped uniform vector
        knots.assign(n + p + 1, 0);
        // For 5 points of degree 3 this gives 0 0 0 0 1 2 2 2 2, so that the curve starts at the
        // first control point and ends at the last.
        for (size_t i = 0; i < knots.size(); ++i)
            knots[i] = static_cast<double>(std::clamp<size_t>(i, p, n) - p);
    }
    // Written as !(w > 0) so that NaN is caught along with zero and negative weights.
    if (weights.size() != n || std::any_of(weights.begin(), weights.end(), [](double w) { return !(w > 0); }))
        weights.assign(n, 1.0);
    std::vector<Vec3> cw(n);
    // An affine map may be applied to the control points instead of the curve, and doing it first
    // lets Sampled measure its tolerance in output units.
    for (size_t i = 0; i < n; ++i) cw[i] = ctx.t.Apply(control[i]);
    // de Boor on homogeneous points.
    std::vector<double> hx(p + 1), hy(p + 1), hz(p + 1), hw(p + 1);
    auto eval = [&](double u) {
        // Finds the knot span that holds u. Stopping at n - 1 keeps the end of the curve, where u
        // equals the last knot, in the final span.
        size_t k = p;
        while (k + 1 < n && u >= knots[k + 1]) ++k;
        for (size_t j = 0; j <= p; ++j) {
            size_t i = k - p + j;
            hw[j] = weights[i], hx[j] = cw[i].x * hw[j], hy[j] = cw[i].y * hw[j], hz[j] = cw[i].z * hw[j];
        }
        for (size_t level = 1; level <= p; ++level) {
            // Runs downwards because each step needs the value of j - 1 from the level before,
            // which an upward loop would already have overwritten.
            for (size_t j = p; j >= level; --j) {
                size_t i = k - p + j;
                double den = knots[i + p + 1 - level] - knots[i];
                // Repeated knots can make the interval empty, and the factor 0 avoids dividing by
                // zero.
                double a = den > 0 ? (u - knots[i]) / den : 0;
                hx[j] = (1 - a) * hx[j - 1] + a * hx[j];
                hy[j] = (1 - a) * hy[j - 1] + a * hy[j];
                hz[j] = (1 - a) * hz[j - 1] + a * hz[j];
                hw[j] = (1 - a) * hw[j - 1] + a * hw[j];
            }
        }
        double w = hw[p] != 0 ? hw[p] : 1;
        return Vec3{hx[p] / w, hy[p] / w, hz[p] / w};
    };
    double u0 = knots[p], u1 = knots[n];
    // Each curved knot span starts with a few pieces so that a flat-looking
    // middle never hides a bend; a straight one is one chord.
    for (size_t k = p; k < n; ++k) {
        double a = std::max(u0, knots[k]), b = std::min(u1, knots[k + 1]);
        // Repeated knots also leave spans of zero length, which draw nothing.
        if (!(b > a)) continue;
        if (!Sampled(eval, a, b, p == 1 ? 1 : 4, into)) return false;
    }
    return true;
}

bool Exploder::Dimension(const Record& r, const Context& ctx) {
    if (!dims_) return true;
    Fields f(d_, r);
    // The low three bits hold the kind and the higher ones are flags: 33 is kind 1 with the 32
    // flag set.
    int64_t kind = f.Integer(70, 0) & 7;
    Dim d;
    switch (kind) {
    case 0: case 1: d.type = 1; break;
    case 2: case 5: d.type = 4; break;
    case 3: case 4: d.type = 13; break;
    case 6: d.type = 11; break;
    default: return true;
    }
    Vec3 p10 = ctx.t.Apply(f.Point(10)), p13 = ctx.t.Apply(f.Point(13)), p14 = ctx.t.Apply(f.Point(14)),
         p15 = ctx.t.Apply(f.Point(15));
    // The text position is in the dimension's own coordinate system and goes through the
    // extrusion, unlike the definition points above, which are world points.
    Vec3 text = ctx.t.Then(Affine::Ocs(f.Extrusion())).Apply(f.Point(11));
    Vec3 a, b, c;
    switch (kind) {
    case 0: case 1: case 6: a = p13, b = p14, c = p10; break;
    case 2: case 5: a = p13, b = p14, c = p15; break;
    default: a = p10, b = p15, c = {}; break;
    }
    d.x1 = a.x, d.y1 = a.y, d.x2 = b.x, d.y2 = b.y, d.x3 = c.x, d.y3 = c.y;
    d.textX = text.x, d.textY = text.y;
    double measured = f.Real(42, 0);
    // Without a stored measurement the plan distance is used: (0,0) to (3,4) gives 5. The angular
    // kinds 2 and 5 are left out, as a length is no substitute for an angle.
    if (measured == 0 && kind != 2 && kind != 5) measured = std::hypot(b.x - a.x, b.y - a.y);
    d.distance = measured;
    d.flags = static_cast<uint8_t>(f.Integer(70, 0) & 0xFF);
    // The default 256 is the format's value for a colour taken from the layer.
    d.colour = static_cast<int32_t>(f.Integer(62, 256));
    // Style names are keyed in upper case, so the name is converted first. A dimension that names
    // no style uses STANDARD, and one whose style is not in the table gets the text height 2.5.
    auto style = d_.dimStyles.find(Upper(f.Has(3) ? f.Text(3) : std::string_view("STANDARD")));
    if (style != d_.dimStyles.end()) {
        d.textHeight = style->second.textHeight;
        d.tolerancePlus = style->second.tolerancePlus;
        d.toleranceMinus = style->second.toleranceMinus;
    } else {
        d.textHeight = 2.5;
    }
    d.text = std::string(f.Text(1));
    d.layer = layer_;
    dims_->GetList().push_back(std::move(d));
    return true;
}

}  // namespace drawport::detail
