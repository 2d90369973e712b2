// The oracle's measures and predicates, instantiated for the geometry types
// the tests use (a call with another combination fails to link: add it here).
#include "nesting/tessala/tests/detail/GeometryOracleDefinitions.h"

namespace tsltest::oracle {

using Box = model::box<Point>;
using Line = model::linestring<Point>;
using MultiCw = model::multi_polygon<PolygonCw>;

// Orientation is part of the polygon type, so a measure needed for both clockwise and
// counter-clockwise polygons takes two lines.
template double area(const PolygonCcw&);
template double area(const PolygonCw&);
template double area(const MultiCw&);
template double length(const Line&);

// Argument order counts as well: distance from a Point to a PolygonCw does not provide the call
// with the two swapped.
template double distance(const PolygonCcw&, const PolygonCcw&);
template double distance(const PolygonCcw&, const Line&);
template double distance(const PolygonCw&, const PolygonCw&);
template double distance(const Point&, const PolygonCw&);
template double distance(const Line&, const Line&);

// For within and covered_by the first argument is the inner geometry; covered_by also accepts
// contact with the boundary.
template bool within(const Point&, const PolygonCcw&);
template bool within(const PolygonCw&, const PolygonCw&);
template bool within(const PolygonCw&, const MultiCw&);
template bool covered_by(const PolygonCcw&, const PolygonCcw&);
template bool covered_by(const PolygonCw&, const PolygonCw&);
template bool intersects(const Box&, const Box&);
template bool is_valid(const PolygonCcw&);

// These write to a reference: correct changes its argument in place, envelope overwrites the box,
// and expand grows its first box to take in the second.
template void correct(PolygonCcw&);
template void correct(PolygonCw&);
template void envelope(const PolygonCcw&, Box&);
template void envelope(const PolygonCw&, Box&);
template void expand(Box&, const Box&);
template bool transform(const PolygonCw&, PolygonCw&, const strategy::transform::translate_transformer<double, 2, 2>&);

template std::string wkt(const Box&);
template std::string wkt(const PolygonCw&);

}  // namespace tsltest::oracle
