/*
 * Wraps the GEOS C library so that tests can build shapes from polygons and segments, combine them
 * and measure the results. Operations that yield a geometry pass it through Wrap, which turns a
 * null result into an exception and otherwise hands ownership to a shared Shape. Shapes keep the
 * context handle of the Geos object that made them, so they must be released before that object is
 * destroyed.
 */
#include "nesting/packwise/geometry/tests/GeosOracle.h"

#include <geos_c.h>

#include <stdexcept>

namespace packwise::test {

// Owns g and destroys it with its last shared pointer. A copied Shape would destroy g twice, so it
// is passed around by pointer only.
class Geos::Shape {
 public:
  Shape(GEOSContextHandle_t ctx, GEOSGeometry* g) : ctx(ctx), g(g) {}
  ~Shape() { GEOSGeom_destroy_r(ctx, g); }
  GEOSContextHandle_t ctx;
  GEOSGeometry* g;
};

namespace {
GEOSContextHandle_t C(void* p) { return static_cast<GEOSContextHandle_t>(p); }
}  // namespace

Geos::Geos() : ctx_(GEOS_init_r()) {}
Geos::~Geos() { GEOS_finish_r(C(ctx_)); }

Geos::ShapePtr Geos::Wrap(void* g) {
  if (!g) throw std::runtime_error("GEOS operation failed");
  return std::make_shared<Shape>(C(ctx_), static_cast<GEOSGeometry*>(g));
}

Geos::ShapePtr Geos::Polygon(const CQXPolygon& p) {
  const unsigned n = static_cast<unsigned>(p.size());
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(C(ctx_), n + 1, 2);
  for (unsigned i = 0; i <= n; ++i) {
    // GEOS rings repeat their first point: for 4 vertices, i = 4 wraps to p[0] as the fifth
    // coordinate. p must not be empty.
    const CQXPoint& v = p[i % n];
    GEOSCoordSeq_setXY_r(C(ctx_), seq, i, v.x, v.y);
  }
  GEOSGeometry* ring = GEOSGeom_createLinearRing_r(C(ctx_), seq);
  // The ring took over seq and the polygon takes over the ring, so neither is destroyed here.
  return Wrap(GEOSGeom_createPolygon_r(C(ctx_), ring, nullptr, 0));
}

Geos::ShapePtr Geos::Segment(const CQXPoint& a, const CQXPoint& b) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(C(ctx_), 2, 2);
  GEOSCoordSeq_setXY_r(C(ctx_), seq, 0, a.x, a.y);
  GEOSCoordSeq_setXY_r(C(ctx_), seq, 1, b.x, b.y);
  return Wrap(GEOSGeom_createLineString_r(C(ctx_), seq));
}

Geos::ShapePtr Geos::Union(const ShapePtr& a, const ShapePtr& b) { return Wrap(GEOSUnion_r(C(ctx_), a->g, b->g)); }

Geos::ShapePtr Geos::UnionAll(const std::vector<ShapePtr>& shapes) {
  std::vector<GEOSGeometry*> parts;
  // The collection takes ownership of its parts, while the callers' shapes still own theirs, hence
  // the clones.
  for (const ShapePtr& s : shapes) parts.push_back(GEOSGeom_clone_r(C(ctx_), s->g));
  ShapePtr all = Wrap(GEOSGeom_createCollection_r(C(ctx_), GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                  static_cast<unsigned>(parts.size())));
  return Wrap(GEOSUnaryUnion_r(C(ctx_), all->g));
}

Geos::ShapePtr Geos::Intersection(const ShapePtr& a, const ShapePtr& b) {
  return Wrap(GEOSIntersection_r(C(ctx_), a->g, b->g));
}

Geos::ShapePtr Geos::Difference(const ShapePtr& a, const ShapePtr& b) {
  return Wrap(GEOSDifference_r(C(ctx_), a->g, b->g));
}

Geos::ShapePtr Geos::Buffer(const ShapePtr& a, double width, int quadSegs) {
  // quadSegs is the number of segments per quarter circle, so 8 gives 32 for a full round; a
  // negative width shrinks a polygon.
  return Wrap(GEOSBuffer_r(C(ctx_), a->g, width, quadSegs));
}

// Rebuilds each polygon part from its outer ring alone, so a 10 x 10 square with a 4 x 4 hole goes
// from area 84 to 100. Lines and points are dropped.
Geos::ShapePtr Geos::Filled(const ShapePtr& a) {
  const int n = GEOSGetNumGeometries_r(C(ctx_), a->g);
  std::vector<ShapePtr> shells;
  for (int i = 0; i < n; ++i) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(C(ctx_), a->g, i);
    if (GEOSGeomTypeId_r(C(ctx_), part) != GEOS_POLYGON) continue;
    const GEOSGeometry* ring = GEOSGetExteriorRing_r(C(ctx_), part);
    // The ring still belongs to a, so its coordinates are cloned for the new shell.
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(
        C(ctx_), GEOSCoordSeq_clone_r(C(ctx_), GEOSGeom_getCoordSeq_r(C(ctx_), ring)));
    shells.push_back(Wrap(GEOSGeom_createPolygon_r(C(ctx_), shell, nullptr, 0)));
  }
  return UnionAll(shells);
}

double Geos::Area(const ShapePtr& a) {
  double v = 0;
  GEOSArea_r(C(ctx_), a->g, &v);
  return v;
}

double Geos::Distance(const ShapePtr& a, const ShapePtr& b) {
  double v = 0;
  GEOSDistance_r(C(ctx_), a->g, b->g, &v);
  return v;
}

// Measures to the outline, so inside points count too: for a box from 0 to 10, (5, 5) gives 5,
// where PointDistance gives 0.
double Geos::BoundaryDistance(const ShapePtr& a, const CQXPoint& p) {
  ShapePtr boundary = Wrap(GEOSBoundary_r(C(ctx_), a->g));
  ShapePtr point = Wrap(GEOSGeom_createPointFromXY_r(C(ctx_), p.x, p.y));
  return Distance(boundary, point);
}

Geos::ShapePtr Geos::Boundary(const ShapePtr& a) { return Wrap(GEOSBoundary_r(C(ctx_), a->g)); }

double Geos::PointDistance(const ShapePtr& a, const CQXPoint& p) {
  ShapePtr point = Wrap(GEOSGeom_createPointFromXY_r(C(ctx_), p.x, p.y));
  return Distance(a, point);
}

// GEOS answers 2 on an exception, which counts as not valid here.
bool Geos::IsValid(const ShapePtr& a) { return GEOSisValid_r(C(ctx_), a->g) == 1; }

}  // namespace packwise::test
