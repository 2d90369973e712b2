// The Boost.Geometry oracle of the nesting tests, behind a light header.
//
// Boost.Geometry's algorithms are header templates: a test source that
// includes boost/geometry.hpp parses all of it and instantiates the overlay
// (intersection, union, difference, buffer) for every geometry type it
// uses, which under the sanitizers costs minutes of compile time a source.
// Here the model types come from their own small headers and the algorithms
// are only declared, with Boost.Geometry's names and argument order, so a
// test switches with `namespace bg = tsltest::oracle;` and reads as before.
// They are defined once, in the test library tessala_test_oracle
// (GeometryOracle.cpp for the measures and predicates,
// GeometryOracleOverlay.cpp for the overlay and buffer), which instantiates
// them explicitly for the geometry types the tests use: a call with
// another combination fails to link, naming it, and gets a line there.
#pragma once

#include <cstddef>
#include <string>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/ring.hpp>

namespace tsltest::oracle {

namespace model = boost::geometry::model;

// The strategies of the calls that take them: the parameters Boost.Geometry's
// strategies of these names take, handed to those by the definitions.
namespace strategy {
namespace buffer {
template <typename T>
struct distance_symmetric {
    explicit distance_symmetric(T d) : distance(d) {}
    T distance;
};
struct side_straight {};
struct join_miter {
    explicit join_miter(double limit = 5.0) : miterLimit(limit) {}
    double miterLimit;
};
struct end_flat {};
struct point_square {};
}  // namespace buffer
namespace transform {
template <typename T, std::size_t D1, std::size_t D2>
struct translate_transformer {
    translate_transformer(T x, T y) : dx(x), dy(y) {}
    T dx, dy;
};
}  // namespace transform
}  // namespace strategy

// ---- Measures and predicates (GeometryOracle.cpp) ----------------------------------------

template <typename Geometry>
double area(const Geometry& g);
template <typename Geometry>
double length(const Geometry& g);
template <typename G1, typename G2>
double distance(const G1& a, const G2& b);
template <typename G1, typename G2>
bool within(const G1& a, const G2& b);
template <typename G1, typename G2>
bool covered_by(const G1& a, const G2& b);
template <typename G1, typename G2>
bool intersects(const G1& a, const G2& b);
template <typename Geometry>
bool is_valid(const Geometry& g);
// Closes the rings and turns them to the orientation of the type.
template <typename Geometry>
void correct(Geometry& g);
template <typename Geometry, typename Box>
void envelope(const Geometry& g, Box& box);
template <typename Box, typename Geometry>
void expand(Box& box, const Geometry& g);
template <typename G1, typename G2, typename T, std::size_t D1, std::size_t D2>
bool transform(const G1& in, G2& out, const strategy::transform::translate_transformer<T, D1, D2>& by);
// The well-known text of the geometry (what streaming Boost.Geometry's wkt() writes).
template <typename Geometry>
std::string wkt(const Geometry& g);

// A point added at the end of a ring or linestring, as Boost.Geometry's
// append does for them.
template <typename Range, typename Point>
void append(Range& range, const Point& p) {
    range.push_back(p);
}

// ---- Overlay (GeometryOracleOverlay.cpp) -------------------------------------------------

template <typename G1, typename G2, typename Out>
bool intersection(const G1& a, const G2& b, Out& out);
template <typename G1, typename G2, typename Out>
void union_(const G1& a, const G2& b, Out& out);
template <typename G1, typename G2, typename Out>
void difference(const G1& a, const G2& b, Out& out);
template <typename G1, typename G2, typename Out>
void sym_difference(const G1& a, const G2& b, Out& out);
template <typename In, typename Out, typename T>
void buffer(const In& in, Out& out, const strategy::buffer::distance_symmetric<T>& distance,
            const strategy::buffer::side_straight& side, const strategy::buffer::join_miter& join,
            const strategy::buffer::end_flat& end, const strategy::buffer::point_square& point);

// The geometry types the tests use, with the names the definitions
// instantiate them for.
using Point = model::d2::point_xy<double>;
using PolygonCcw = model::polygon<Point, false>;  // counter-clockwise outer rings
using PolygonCw = model::polygon<Point>;          // clockwise outer rings

}  // namespace tsltest::oracle
