/*
 * Collects one nesting job from a sequence of host calls. Irregular stock, tools and parts are
 * opened by an Add call, filled through AddLine and AddArc, and turned into polygons by the
 * matching End call. They share one segment list, so two of these records cannot be filled in
 * turns; lead-in segments have a list of their own. Tools must be finished before hits use them,
 * and hits and lead-ins are attached to the part still open. EndNest empties the job.
 */
#include "nesting/packwise/engine/NestManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "nesting/packwise/engine/GridSettings.h"
#include "nesting/packwise/geometry/ArcFlattening.h"
#include "nesting/packwise/geometry/Offsetting.h"
#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/SweptArea.h"
#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

constexpr std::size_t kNameMax = 255;

// Null gives an empty name. The length search stops at kNameMax, so a longer or unterminated name
// is cut there and not read beyond it.
std::string CutName(const char* name) {
  if (!name) return {};
  return std::string(name, strnlen(name, kNameMax));
}

// Both values are fetched from the settings on each call, so a changed setting counts from the
// next outline on.
double ArcAccuracy() { return CQXGridSettings::Instance().arcAccuate.value; }
double SmoothRate() { return CQXGridSettings::Instance().polygonSmoothRate.value; }

}  // namespace

// Angles are in radians: 0 gives 1 and a quarter turn gives 2, each within 0.0001. The marker -999
// and any other angle, even a half turn, give 0.
int32_t GrainCode(double g) {
  if (std::fabs(g + 999.0) <= 0.0001) return 0;
  if (std::fabs(g) <= 0.0001) return 1;
  if (std::fabs(g - 1.570796) <= 0.0001) return 2;
  return 0;
}

CQXNestManager& CQXNestManager::Instance() {
  static CQXNestManager manager;  // freed when the library is unloaded
  return manager;
}

int32_t CQXNestManager::AddStockSheet(int32_t q, double sy, double sx, int32_t n, double grain) {
  // A quantity outside 1 to 32767 becomes 32767, so 0 acts as a practically unlimited stock.
  if (q < 1 || q > 32767) q = 32767;
  stockSheets.push_back({q, sy, sx, n, grain});
  lastStockGrain = GrainCode(grain);
  return lastStockGrain;
}

int32_t CQXNestManager::AddIrStockSheet(const char* name, int32_t q, int32_t n, double grain) {
  openIrStock = std::make_unique<CQXIrStock>();
  openIrStock->name = CutName(name);
  openIrStock->quantity = q;
  openIrStock->unused = n;
  openIrStock->grainAngle = grain;
  // AddLine and AddArc refuse everything while no list is open; a fresh one also drops segments
  // left from an earlier record.
  segments = std::make_unique<std::vector<CQXLineArc>>();
  lastStockGrain = GrainCode(grain);
  return lastStockGrain;
}

void CQXNestManager::EndIrStockSheet() {
  if (!openIrStock) return;
  std::vector<CQXPolygon> loops;
  if (segments) ChainLoops(*segments, loops, tolerance + kContactTol, ArcAccuracy());
  // The stock outline is the largest loop; the others are its holes.
  if (!loops.empty()) {
    // Areas may be signed, so their sizes are compared. The tolerance keeps the earlier loop when
    // two are practically equal.
    std::size_t outer = 0;
    for (std::size_t i = 1; i < loops.size(); ++i)
      if (std::fabs(loops[i].Area()) > std::fabs(loops[outer].Area()) + kEqualTol) outer = i;
    // Rotating just this range moves the outline to the front and keeps the holes in their order.
    // With loops A, B, C and outer = 2 the result is C, A, B.
    std::rotate(loops.begin(), loops.begin() + static_cast<std::ptrdiff_t>(outer),
                loops.begin() + static_cast<std::ptrdiff_t>(outer) + 1);
    for (CQXPolygon& p : loops) p.Normalise();
    openIrStock->shape = CQXShape(loops[0]);
    openIrStock->shape.polygons = loops;
    irStocks.push_back(*openIrStock);
  }
  segments.reset();
  openIrStock.reset();
}

void CQXNestManager::AddClamp(double x1, double y1, double x2, double y2) {
  CQXRectangle r;
  r.SetBox(x1, y1, x2, y2);
  r.valid = 1;
  clamps.push_back(r);
}

void CQXNestManager::AddTool(int32_t t) {
  currentTool = t;
  segments = std::make_unique<std::vector<CQXLineArc>>();
}

void CQXNestManager::EndTool() {
  if (!segments) return;
  CQXPolygon outline;
  if (!segments->empty()) ChainOutline(*segments, outline, kContactTol, ArcAccuracy());
  if (!toolLibrary) toolLibrary = std::make_unique<CQXToolLibrary>();
  // emplace does not replace an entry, so a tool number defined twice keeps its first outline.
  toolLibrary->tools.emplace(currentTool, outline);
  segments.reset();
  currentTool = 0;
}

void CQXNestManager::AddPart(const char* name, int32_t q, int32_t q2, int32_t angleCount, const double* angles,
                             int32_t commonCutType, int32_t priority, double grain, int32_t mirror) {
  auto part = std::make_unique<CQXPart>();
  part->name = CutName(name);
  part->quantity = q;
  part->secondQuantity = q2;
  part->priority = priority;
  part->grainAngle = grain;
  part->commonCutType = commonCutType;
  part->mirror = mirror == 1 ? 1 : 0;
  const int32_t code = GrainCode(grain);
  // Grain on both sides overrides the caller's angles: equal codes allow 0 and 180 degrees,
  // different ones 90 and 270. The code compared is that of the stock added last, so stock has to
  // be added before the parts.
  if (code != 0 && lastStockGrain != 0) {
    if (code == lastStockGrain)
      part->angles = {0.0, kPi};
    else
      part->angles = {kPi / 2, 3 * kPi / 2};
  } else if (angleCount != 0) {
    // A negative count or a null array leaves the angle set empty.
    if (angleCount > 0 && angles)
      for (int32_t i = 0; i < angleCount; ++i) part->angles.insert(angles[i]);
  } else {
    // The flag lets Prepare add edge-aligned angles later.
    part->freeRotation = 1;
    part->angles = {0.0, kPi / 2, kPi, 3 * kPi / 2};
    const double s = CQXGridSettings::Instance().rotateAngleStep.value;
    // Steps fill 10 to 80 and 100 to 170 degrees, and each angle also gets its half turn. With a
    // step of 0.5 that is 141 angles per range, so 564 in all besides the four axis directions.
    // The 0.0001 keeps the end values 80 and 170 in despite rounding.
    for (int k = 1; k * s < 170.0001; ++k) {
      const double d = k * s;
      if ((d >= 10 && d < 80.0001) || (d >= 100 && d < 170.0001)) {
        const double a = DegreesToRadians(d);
        part->angles.insert(a);
        part->angles.insert(a + kPi);
      }
    }
  }
  openPart = std::move(part);
  segments = std::make_unique<std::vector<CQXLineArc>>();
}

void CQXNestManager::EndPart() {
  if (!openPart) return;  // nothing open: ignored
  // Both records are moved out before completion, so no part is open any more whatever
  // CompletePart decides.
  std::unique_ptr<CQXPart> part = std::move(openPart);
  std::unique_ptr<std::vector<CQXLineArc>> segs = std::move(segments);
  std::vector<CQXLineArc> none;
  CompletePart(*this, *part, segs ? *segs : none);
}

void CQXNestManager::AddToolhit(int32_t t) {
  if (t < 1) return;
  if (toolLibrary) {
    // Locations of an earlier hit must not join this one, since the sweep runs from the first to
    // the last of the list.
    toolLibrary->locations.clear();
    toolLibrary->hitTool = t;
  }
  currentTool = t;
}

void CQXNestManager::AddToolLocation(double x, double y, double a) {
  if (toolLibrary) toolLibrary->locations.push_back({x, y, a});
}

void CQXNestManager::EndToolhit() {
  if (toolLibrary && segments && !segments->empty() && currentTool > 0) {
    CQXToolLibrary& lib = *toolLibrary;
    // The last segment only tells whether the path is an arc; its course comes from the locations.
    const CQXLineArc seg = segments->back();
    CQXPolygon area;
    if (!lib.locations.empty()) {
      auto it = lib.tools.find(lib.hitTool);
      CQXPolygon tool = it == lib.tools.end() ? CQXPolygon() : it->second;
      const CQXHitLocation& first = lib.locations.front();
      const CQXHitLocation& last = lib.locations.back();
      // The tool is a copy, so the library outline stays unturned. The angle of the first location
      // holds for the whole sweep.
      tool.Rotate(CQXPoint(0, 0), first.angle);
      const CQXPoint S(first.x, first.y), T(last.x, last.y);
      bool swept = false;
      if (lib.locations.size() >= 3 && std::fabs(seg.q) > kEqualTol) {
        double lo = 0, hi = 0;
        for (std::size_t i = 1; i + 1 < lib.locations.size(); ++i) {
          const CQXPoint P(lib.locations[i].x, lib.locations[i].y);
          // From any point of one arc the ends S and T are seen under the same angle, so the
          // estimates agree but for rounding. The middle of the lowest and highest is used.
          const double est = (kPi - NormaliseAngle(DirectionAngle(P, T) - DirectionAngle(P, S))) / 2;
          if (i == 1 || est < lo) lo = est;
          if (i == 1 || est > hi) hi = est;
        }
        const double m = (lo + hi) / 2;
        // A value near zero means that the locations lie on a straight line, and the straight
        // sweep below takes over.
        if (std::fabs(m) >= kEqualTol) {
          if (!tool.empty()) SweptAlongArc(tool, S, T, m, area, ArcAccuracy(), SmoothRate());
          swept = true;
        }
      }
      if (!swept && !tool.empty()) SweptAlongLine(tool, S, T, area, SmoothRate());
    }
    lib.locations.clear();
    if (!area.empty() && openPart) openPart->toolHits.push_back(area);
  }
  currentTool = 0;
}

void CQXNestManager::AddLeadin() {
  if (leadinSegments)
    leadinSegments->clear();
  else
    leadinSegments = std::make_unique<std::vector<CQXLineArc>>();
}

void CQXNestManager::EndLeadin() {
  if (!leadinSegments || leadinSegments->empty()) return;
  std::vector<CQXLineArc>& segs = *leadinSegments;
  const double k = includeBeamWidth ? beamWidth : 0.0;
  // Half the beam width goes to each side. The floor of 0.0001 gives a lead-in some area even
  // without a beam: w is then 0.00005.
  const double w = std::max(k, 0.0001) / 2;
  auto shifted = [](CQXLineArc s, double d) {
    s.ShiftLeft(d);
    return s;
  };
  CQXPolygon area;
  if (segs.size() == 1 && segs[0].IsStraight() && segs[0].Length() > kOrderTol) {
    // The copies shifted to both sides are the long sides of a rectangle 2w wide, so a beam of 0.2
    // gives a strip of 0.2.
    HullOfSegments({shifted(segs[0], w), shifted(segs[0], -w)}, area, ArcAccuracy());
  } else if (segs.size() == 2 && segs[0].IsStraight() && segs[1].IsStraight() &&
             std::fabs(segs[0].dx * segs[1].dy - segs[0].dy * segs[1].dx) <= kOrderTol) {
    // The cross product above is near zero for parallel directions, so both segments can share one
    // straight strip.
    HullOfSegments({segs[0], segs[1], shifted(segs[0], w), shifted(segs[0], -w), shifted(segs[1], w),
                    shifted(segs[1], -w)},
                   area, ArcAccuracy());
  } else {
    // Arcs and bent lead-ins take the hull of the path first and are then widened by w; a hull
    // below three points cannot be widened and is dropped.
    HullOfSegments(segs, area, ArcAccuracy());
    if (area.size() >= 3) ExpandPolygon(w, area, ArcAccuracy(), SmoothRate());
  }
  if (openPart && area.size() >= 3) openPart->leadins.push_back(area);
  // The list is emptied but stays open, so further lead-in segments are accepted.
  segs.clear();
}

int32_t CQXNestManager::AddLine(double x, double y, double dx, double dy, int32_t type) {
  if (!segments) return 0;
  if (!(std::fabs(dx) >= 0.0001 || std::fabs(dy) >= 0.0001)) return 0;  // also refuses NaN
  x = SnapValue(x);
  y = SnapValue(y);
  dx = SnapValue(dx);
  dy = SnapValue(dy);
  std::vector<CQXLineArc>* list = segments.get();
  // Types above 1 belong to the lead-in. They need the lead-in list as well as an open outline
  // list, which was tested above.
  if (type > 1) {
    if (!leadinSegments) return 0;
    list = leadinSegments.get();
  }
  list->emplace_back(x, y, dx, dy, 0.0, type);
  return 1;
}

int32_t CQXNestManager::AddArc(double cx, double cy, double r, double start, double sweep, int32_t type) {
  if (!segments) return 0;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(start) ||
      !std::isfinite(sweep))
    return 0;
  cx = SnapValue(cx);
  cy = SnapValue(cy);
  r = SnapValue(r);
  const CQXPoint c(cx, cy);
  if (type > 1) {
    if (!leadinSegments) return 0;
    // A full circle ends where it starts, so its chord would have no length; two half arcs keep
    // distinct ends. The halves carry the sign of the sweep.
    if (std::fabs(sweep) >= kTwoPi - kEqualTol) {
      leadinSegments->push_back(CQXLineArc::FromCentre(c, r, start, sweep / 2, type));
      leadinSegments->push_back(CQXLineArc::FromCentre(c, r, start + sweep / 2, sweep / 2, type));
    } else {
      leadinSegments->push_back(CQXLineArc::FromCentre(c, r, start, sweep, type));
    }
    return 1;
  }
  if (std::fabs(sweep) > kTwoPi - kContactTol) {
    segments->push_back(CQXLineArc::FromCentre(c, r, start, kPi, type));
    segments->push_back(CQXLineArc::FromCentre(c, r, start + kPi, kPi, type));
  } else {
    segments->push_back(CQXLineArc::FromCentre(c, r, start, sweep, type));
  }
  return 1;
}

// Clears the stock, parts, results and every open record. Settings such as the sheet values, beam
// width and tolerance stay for the next job.
void CQXNestManager::EndNest() {
  stockSheets.clear();
  irStocks.clear();
  clamps.clear();
  parts.clear();
  angleBoxes.clear();
  pairGrids.clear();
  singleGrids.clear();
  nestedSheets.clear();
  openPart.reset();
  toolLibrary.reset();
  segments.reset();
  leadinSegments.reset();
  openIrStock.reset();
  currentTool = 0;
}

}  // namespace packwise
