// The 3-D text part (.3d) into exportable geometry: ExpRPart reads the file
// into a part tree, folded as stored or unfolding each flange; MdGPart maps
// every flange's outline through the flange's plane frame into a geometry
// list, and with the sheet thickness writes each outline twice (the second
// copy moved along the flange normal) joined by one edge across the
// thickness at every vertex.
#pragma once

#include <cstdio>

#include "exchange/outwriter/ExportContext.h"
#include "lib/geometry/Frame2d.h"
#include "lib/geometry/Part.h"
#include "lib/geometry/Pattern2d.h"
#include "lib/geometry/PlaneFrame3d.h"
#include "lib/geometry/Seg2d.h"
#include "lib/importgeom/GeomList.h"

namespace outwriter {

// The kernel's two record stores that outlines live in (the pattern record
// store, then the loop segment store), made when missing; false when either
// cannot be made.
bool EnsureRecordStores();

// 1 when the whole file was read into the part, 0 on any fault (not a part
// text, a bad record, more than 100 flanges, a parent id naming no earlier
// flange, a flange the part refuses) or a stop (ctx.stop after a flange);
// on 0 the part is left empty. folded 0 unfolds every flange as it is
// added. ctx.status gets "Processed flange %ld" after every flange.
int ExpRPart(Part* part, std::FILE* file, int folded, ExportContext& ctx);

// 0 when every flange from the root down was converted (or there is no
// root), 1 when ctx.stop asked to stop. includeThickness 1 doubles the
// outlines by the part's thickness.
int MdGPart(Part* part, imp::GeomList& list, Flange* root, int includeThickness, ExportContext& ctx);

void MdGFlange(imp::GeomList& list, Part& part, Flange* flange, int includeThickness);
// The pattern on the plane frame (placed by q when given); with a
// thickness above the coordinate tolerance, the edges across it, the moved
// copy and the pattern.
void MakeDouble(imp::GeomList& list, const Pattern2d& pattern, const Frame2d* q, const PlaneFrame3d& frame,
                double thickness);
void MdGPat2dOnPlane(imp::GeomList& list, const Pattern2d& pattern, const Frame2d* q, const PlaneFrame3d& frame);
// One segment as a chain of its own (lines and arcs; other kinds nothing).
void Seg2dOnPlane(imp::GeomList& list, const Seg2d& segment, const PlaneFrame3d& frame);

}  // namespace outwriter
