// The definitions of the oracle's algorithms: Boost.Geometry's own, whole.
// Included only by the two sources of tessala_test_oracle, which
// instantiate them for the types the tests use.
#pragma once

#include <sstream>

#include <boost/geometry.hpp>

#include "nesting/tessala/tests/GeometryOracle.h"

namespace tsltest::oracle {

namespace detail {
namespace bg = boost::geometry;

// Carries the distance over into Boost's strategy of the same name, so that buffer below can take
// the oracle's own type in its signature.
template <typename T>
bg::strategy::buffer::distance_symmetric<T> Boost(const strategy::buffer::distance_symmetric<T>& s) {
    return bg::strategy::buffer::distance_symmetric<T>(s.distance);
}
inline bg::strategy::buffer::join_miter Boost(const strategy::buffer::join_miter& s) {
    return bg::strategy::buffer::join_miter(s.miterLimit);
}
}  // namespace detail

// The result becomes a double whatever the coordinate type is. Boost's area is signed: a ring
// whose points run against its declared order gives a negative value, so it needs correct before
// areas are compared.
template <typename Geometry>
double area(const Geometry& g) {
    return boost::geometry::area(g);
}
template <typename Geometry>
double length(const Geometry& g) {
    return boost::geometry::length(g);
}
template <typename G1, typename G2>
double distance(const G1& a, const G2& b) {
    return boost::geometry::distance(a, b);
}
template <typename G1, typename G2>
bool within(const G1& a, const G2& b) {
    return boost::geometry::within(a, b);
}
// Differs from within on the border: a point lying exactly on an edge of a polygon is covered by
// it but is not within it.
template <typename G1, typename G2>
bool covered_by(const G1& a, const G2& b) {
    return boost::geometry::covered_by(a, b);
}
template <typename G1, typename G2>
bool intersects(const G1& a, const G2& b) {
    return boost::geometry::intersects(a, b);
}
template <typename Geometry>
bool is_valid(const Geometry& g) {
    return boost::geometry::is_valid(g);
}
template <typename Geometry>
void correct(Geometry& g) {
    boost::geometry::correct(g);
}
template <typename Geometry, typename Box>
void envelope(const Geometry& g, Box& box) {
    boost::geometry::envelope(g, box);
}
template <typename Box, typename Geometry>
void expand(Box& box, const Geometry& g) {
    boost::geometry::expand(box, g);
}
// Just dx and dy are taken over, so the shift is planar whatever D1 and D2 say.
template <typename G1, typename G2, typename T, std::size_t D1, std::size_t D2>
bool transform(const G1& in, G2& out, const strategy::transform::translate_transformer<T, D1, D2>& by) {
    return boost::geometry::transform(in, out,
                                      boost::geometry::strategy::transform::translate_transformer<T, D1, D2>(by.dx, by.dy));
}
template <typename Geometry>
std::string wkt(const Geometry& g) {
    // A fresh stream writes six significant digits, so a floating-point coordinate of 1234.5678
    // comes out as 1234.57, and shapes with equal text may still differ slightly.
    std::ostringstream s;
    s << boost::geometry::wkt(g);
    return s.str();
}

// out is handed on as the caller gave it; nothing here empties it first, and the same holds for
// the three operations below.
template <typename G1, typename G2, typename Out>
bool intersection(const G1& a, const G2& b, Out& out) {
    return boost::geometry::intersection(a, b, out);
}
template <typename G1, typename G2, typename Out>
void union_(const G1& a, const G2& b, Out& out) {
    boost::geometry::union_(a, b, out);
}
template <typename G1, typename G2, typename Out>
void difference(const G1& a, const G2& b, Out& out) {
    boost::geometry::difference(a, b, out);
}
template <typename G1, typename G2, typename Out>
void sym_difference(const G1& a, const G2& b, Out& out) {
    boost::geometry::sym_difference(a, b, out);
}
// Distance and join carry a number and go through detail::Boost. The side, end and point arguments
// are not read: they select the overload, and Boost's matching strategies are built afresh.
template <typename In, typename Out, typename T>
void buffer(const In& in, Out& out, const strategy::buffer::distance_symmetric<T>& distance,
            const strategy::buffer::side_straight&, const strategy::buffer::join_miter& join,
            const strategy::buffer::end_flat&, const strategy::buffer::point_square&) {
    boost::geometry::buffer(in, out, detail::Boost(distance), boost::geometry::strategy::buffer::side_straight(),
                            detail::Boost(join), boost::geometry::strategy::buffer::end_flat(),
                            boost::geometry::strategy::buffer::point_square());
}

}  // namespace tsltest::oracle
