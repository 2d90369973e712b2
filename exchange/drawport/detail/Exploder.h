// Turns the model space of a parsed drawing into the seven lists: blocks
// exploded, object coordinate systems resolved, everything projected onto
// the xy plane.
#pragma once

#include "exchange/drawport/DrawPort.h"
#include "exchange/drawport/detail/DxfDrawing.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace drawport::detail {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// x' = m * (x, 1): a 3 x 4 affine map.
struct Affine {
    double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    Vec3 Apply(const Vec3& p) const;
    Vec3 Linear(const Vec3& v) const;
    Affine Then(const Affine& inner) const;  // this * inner
    static Affine Translate(double x, double y, double z);
    static Affine Scale(double x, double y, double z);
    static Affine RotateZ(double radians);
    // The object coordinate system of an extrusion direction.
    static Affine Ocs(const Vec3& extrusion);
};

struct ExplodeLimits {
    // List entries of one drawing. Each costs about 230 bytes by the time
    // the reader has joined and written it, so that a drawing within the
    // bound reads within about 700 MB.
    size_t elements = 3'000'000;
    size_t arrayCopies = 10'000'000;  // copies of one entity by nested arrays
    int nesting = 32;
    double curveTolerance = 0.05;  // chord deviation of curves given as lines
};

class Exploder {
public:
    Exploder(const DxfDrawing& drawing, CPatternCollection& out, CPatternCollection* splines, CDimCollection* dims,
             const ExplodeLimits& limits);
    bool Run();
    const std::string& Error() const { return error_; }

private:
    struct Context {
        Affine t;
        std::string_view layer;     // empty in model space
        std::string_view lineType;  // of the innermost insert
        int depth = 0;
        size_t copies = 1;
    };
    using Curve = std::function<Vec3(double)>;

    bool Entity(const Record& r, const Context& ctx);
    bool Insert(const Record& r, const Context& ctx);
    bool Polyline(const Record& r, const Context& ctx);
    bool LwPolyline(const Record& r, const Context& ctx);
    bool Spline(const Record& r, const Context& ctx);
    bool Dimension(const Record& r, const Context& ctx);

    // A conic c + u cos t + v sin t for t from t0 over sweep (local
    // coordinates, mapped by t); full: the whole curve.
    bool Conic(const Affine& t, const Vec3& c, const Vec3& u, const Vec3& v, double t0, double sweep, bool full);
    bool Line(const Vec3& a, const Vec3& b, CPatternCollection* into = nullptr);
    // A polyline piece: straight, or the arc its bulge gives (object coordinates).
    bool Segment(const Affine& t, const Vec3& a, const Vec3& b, double bulge);
    bool Sampled(const Curve& world, double t0, double t1, int pieces, CPatternCollection* into = nullptr);
    bool Count(size_t n = 1);
    // The fewest elements one insert of the block gives (its lines, points,
    // arcs and nested inserts times their cells), each block counted once;
    // cut: a cycle or the nesting limit cut the count, so it is not kept.
    double Least(const Block& block, int depth, std::vector<const Block*>& chain, bool& cut);
    const Block* Resolve(std::string name) const;
    bool Fail(std::string message);

    const DxfDrawing& d_;
    CPatternCollection& out_;
    CPatternCollection* splines_;
    CDimCollection* dims_;
    ExplodeLimits limits_;
    size_t elements_ = 0;
    std::vector<std::string> stack_;  // blocks being inserted
    std::unordered_map<const Block*, double> least_;
    std::string overLimit_;  // the first block that alone passes the element limit
    // Attributes of the entity being exploded.
    std::string layer_, lineType_;
    std::string error_;
};

}  // namespace drawport::detail
