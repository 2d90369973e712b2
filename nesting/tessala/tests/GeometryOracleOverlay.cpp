// The oracle's overlay (intersection, union, difference) and buffer,
// instantiated for the geometry types the tests use; the heaviest templates
// of Boost.Geometry, in a translation unit of their own so that the two
// halves of the oracle compile side by side.
#include <vector>

#include "nesting/tessala/tests/detail/GeometryOracleDefinitions.h"

namespace tsltest::oracle {

using Line = model::linestring<Point>;
using MultiCw = model::multi_polygon<PolygonCw>;
using RingCw = PolygonCw::ring_type;

template bool intersection(const PolygonCcw&, const PolygonCcw&, std::vector<PolygonCcw>&);
template bool intersection(const PolygonCw&, const PolygonCw&, std::vector<PolygonCw>&);
template bool intersection(const RingCw&, const RingCw&, std::vector<Line>&);

template void union_(const PolygonCcw&, const PolygonCcw&, std::vector<PolygonCcw>&);
template void union_(const MultiCw&, const PolygonCw&, MultiCw&);

template void difference(const PolygonCcw&, const PolygonCcw&, std::vector<PolygonCcw>&);
template void difference(const PolygonCw&, const PolygonCw&, std::vector<PolygonCw>&);
template void difference(const MultiCw&, const PolygonCw&, MultiCw&);

template void sym_difference(const PolygonCw&, const PolygonCw&, std::vector<PolygonCw>&);
template void sym_difference(const MultiCw&, const MultiCw&, MultiCw&);

template void buffer(const PolygonCw&, MultiCw&, const strategy::buffer::distance_symmetric<double>&,
                     const strategy::buffer::side_straight&, const strategy::buffer::join_miter&,
                     const strategy::buffer::end_flat&, const strategy::buffer::point_square&);

}  // namespace tsltest::oracle
