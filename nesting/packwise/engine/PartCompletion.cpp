// Completion of a part: outer outline and holes from the segments, the
// self-crossing check, growth by kerf and half gap per machine type, lead-ins
// and tool hits merged in, and the boundary the run nests.
#include <cmath>
#include <string>

#include "nesting/packwise/engine/GridSettings.h"
#include "nesting/packwise/engine/NestManager.h"
#include "nesting/packwise/geometry/ArcFlattening.h"
#include "nesting/packwise/geometry/LineArrangement.h"
#include "nesting/packwise/geometry/NoFit.h"
#include "nesting/packwise/geometry/Offsetting.h"
#include "nesting/packwise/geometry/Simplification.h"
#include "nesting/packwise/geometry/Tolerances.h"
#include "platform/win/Dialog.h"

namespace packwise {

void ShowPartMessage(const std::string& text) { win::MessageBox(nullptr, text.c_str(), "PackWise", win::MB_OK); }

namespace {

// The host's names end in a four-character extension, which the messages
// leave out.
std::string ShownName(const std::string& name) { return name.size() > 4 ? name.substr(0, name.size() - 4) : ""; }

// The hole minus the area a, traced from the hole's vertex `start`; empty
// when nothing can be traced.
CQXPolygon CutFromHole(const CQXPolygon& hole, const CQXPolygon& a, int start) {
  std::vector<CQXLine> lines;
  hole.AppendEdgeLines(lines);
  CQXPolygon cw = a;
  // With both inputs counterclockwise, the reversed edges of a run clockwise. Once noding has
  // split the lines where they meet, a trace along the hole can turn onto a's edge and back with
  // the remaining area on the same side throughout.
  cw.Reverse();
  cw.AppendEdgeLines(lines);
  NodeLines(lines);
  CQXPolygon out;
  // A negative start means the caller found no hole vertex outside a. The hole then becomes empty,
  // as it does after a failed trace, and CompletePart drops empty holes afterwards.
  if (start < 0 || !TraceLoopFrom(lines, hole[static_cast<std::size_t>(start)], out) || out.size() < 3) return {};
  return out;
}

void MakeCounterclockwise(CQXPolygon& p) {
  if (p.Area() < 0) p.Reverse();
}

}  // namespace

// leadins and toolHits are both input and output: they arrive as separate areas and, where the
// machine type uses them, end as one grown polygon in element 0. The part joins data.parts only at
// the very end, so an early return keeps it out of the run although its fields may already have
// changed.
void CompletePart(CQXNestData& data, CQXPart& part, std::vector<CQXLineArc>& segments) {
  const CQXGridSettings& set = CQXGridSettings::Instance();
  const double rate = set.polygonSmoothRate.value, arc = set.arcAccuate.value;
  if (segments.empty()) return;
  std::vector<CQXPolygon> loops;
  ChainLoops(segments, loops, data.tolerance + kContactTol, arc);
  if (loops.empty()) {
    ShowPartMessage("The part \"" + ShownName(part.name) + "\" which boundary occur unknown error.");
    return;
  }
  // The largest loop is the outline; of equal ones the first.
  double best = -1;
  std::size_t outer = 0;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    const double a = std::fabs(loops[i].Area());
    // A loop of practically no area scores zero or just below. Starting from -1 still lets the
    // first such loop through, so a real loop beats it but outer stays valid without one. Areas
    // 40, 100 and 100 select index 1.
    const double v = a <= kEqualTol ? -a : a;
    if (v > best + kEqualTol) {
      best = v;
      outer = i;
    }
  }
  CQXPolygon outline = loops[outer];
  loops.erase(loops.begin() + static_cast<std::ptrdiff_t>(outer));
  std::vector<CQXPolygon>& holes = loops;
  for (CQXPolygon& h : holes) MakeCounterclockwise(h);
  MakeCounterclockwise(outline);
  SimplifyPolygon(rate, outline, true);
  part.shapes.assign(1, CQXShape(outline));
  part.boundary = outline;
  part.area = outline.Area();

  const double k = data.machineType == 2 ? 0.0
                   : (part.commonCutType == 1 || data.includeBeamWidth) ? data.beamWidth
                                                                         : 0.0;
  // Two neighbours carry half the gap each: with a gap of 4 both grow by 2 and stay 4 apart.
  const double h = data.sheet.gap / 2;
  const bool pip = data.sheet.partInPart == 1;
  if (pip) {
    for (auto it = part.leadins.begin(); it != part.leadins.end();) {
      bool merged = false;
      for (CQXPolygon& hole : holes) {
        if (hole.size() < 3 || !hole.EdgesCross(*it)) continue;
        int start = -1;
        // The trace has to begin on a stretch of the hole that survives the cut, so the start is
        // the first hole vertex outside the lead-in.
        for (std::size_t v = 0; v < hole.size() && start < 0; ++v)
          if (it->Contains(hole[v]) == 0) start = static_cast<int>(v);
        hole = CutFromHole(hole, *it, start);
        merged = true;
        break;
      }
      // A lead-in cut out of a hole leaves the list, so it is not united with the outer outline
      // later on.
      it = merged ? part.leadins.erase(it) : it + 1;
    }
    for (auto it = part.toolHits.begin(); it != part.toolHits.end();) {
      CQXPolygon grown = *it;
      ExpandPolygon(0.0001, grown, arc, rate);
      bool merged = false;
      for (CQXPolygon& hole : holes) {
        if (hole.size() < 3 || !hole.EdgesCross(grown)) continue;
        int start = -1;
        double far = -1;
        for (std::size_t v = 0; v < hole.size(); ++v) {
          const double d = grown.NearestEdgeLineDistance(hole[v]);
          if (d > far) {
            far = d;
            start = static_cast<int>(v);
          }
        }
        hole = CutFromHole(hole, grown, start);
        merged = true;
        break;
      }
      it = merged ? part.toolHits.erase(it) : it + 1;
    }
    std::vector<CQXPolygon> kept;
    for (CQXPolygon& hole : holes)
      if (!hole.empty()) kept.push_back(hole);
    holes.swap(kept);
  }
  part.netArea = part.area;
  for (const CQXPolygon& hole : holes) part.netArea -= std::fabs(hole.Area());
  if (pip) {
    for (CQXPolygon hole : holes) {
      // The loop works on a copy, so part.holes below keeps the unsimplified hole. A hole shrinks
      // by kerf plus half gap, for instance 2.2 with a gap of 4 and a kerf of 0.2, and may fall
      // into several pieces or vanish. The placer's FillHoles reads the pieces from shapes[0].
      SimplifyPolygon(rate, hole, false);
      std::vector<CQXPolygon> shrunk;
      ShrinkPolygon(h + k, hole, shrunk);
      for (CQXPolygon& c : shrunk)
        if (c.size() > 2) part.shapes[0].polygons.push_back(c);
    }
  }
  part.holes = holes;

  // The boundary is still the ungrown outline here, so this tests the part itself before kerf,
  // lead-ins or tool hits are added.
  if (part.boundary.SelfIntersects()) {
    ShowPartMessage("The part \"" + ShownName(part.name) + "\" which boundary intersect  itself will not be nested.");
    return;
  }

  const bool commonPunch = data.CommonPunchMode();
  CQXShape& shape = part.shapes[0];
  auto laser = [&](bool growByGap) {
    if (part.commonCutType == 1) {
      // The shape itself grows by half the kerf, so two such parts lie one kerf apart. Punch sees
      // the grown shape too, which is why laser runs first for machine type 3.
      ExpandPolygon(k / 2, shape, arc, rate);
      part.leadins.assign(1, CQXPolygon(shape));
      return;
    }
    CQXPolygon grown = shape;
    ExpandPolygon(std::max(k, kContactTol), grown, arc, rate);
    CQXPolygon merged;
    if (!part.leadins.empty()) {
      std::vector<CQXPolygon> list{grown};
      list.insert(list.end(), part.leadins.begin(), part.leadins.end());
      UnionOfMany(list, merged);
      part.hasLeadins = 1;
    } else {
      merged = grown;
      part.hasLeadins = 0;
    }
    part.leadins.assign(1, merged);
    if (growByGap) ExpandPolygon(h, part.leadins[0], arc, rate);
  };
  auto punch = [&]() {
    CQXPolygon merged;
    if (!part.toolHits.empty()) {
      std::vector<CQXPolygon> list{CQXPolygon(shape)};
      list.insert(list.end(), part.toolHits.begin(), part.toolHits.end());
      UnionOfMany(list, merged);
      part.hasToolHits = 1;
    } else {
      merged = shape;
      part.hasToolHits = 0;
    }
    part.toolHits.assign(1, merged);
    // In common punch mode the half gap stays out, because BuildCommonPunchPatterns adds it to its
    // own copy.
    if (!commonPunch) ExpandPolygon(h, part.toolHits[0], arc, rate);
  };
  switch (data.machineType) {
    case 1: laser(true); break;
    case 2: punch(); break;
    case 3:
      laser(!commonPunch);
      punch();
      break;
    default: break;  // no growth; such parts get no patterns
  }
  const std::vector<CQXPolygon>& L = part.leadins;
  const std::vector<CQXPolygon>& T = part.toolHits;
  if (data.machineType == 2) {
    // A punch merges no lead-ins: an unmerged lead-in area is no boundary.
    part.boundary = T[0];
  } else if (data.machineType == 1 || data.machineType == 3) {
    // Machine type 3 arrives with both lists filled: without tool hits the laser polygon becomes
    // the boundary, with hits and lead-ins the union of both, with hits alone the punch polygon.
    if (T.empty() || (!part.hasToolHits && !L.empty())) {
      part.boundary = L.empty() ? CQXPolygon(shape) : L[0];
    } else if (!L.empty() && part.hasLeadins) {
      UnionOfTwo(L[0], T[0], part.boundary);
    } else {
      part.boundary = T[0];
    }
  } else {
    part.boundary = shape;
  }
  SimplifyToLimit(part.boundary, rate);
  MakeCounterclockwise(part.boundary);
  // The grown boundary is what copies keep apart by: one that leaves part
  // of the outline outside, or crosses itself, would let copies overlap.
  bool holds = part.boundary.Count() >= 3 && !part.boundary.SelfIntersects();
  for (const CQXPoint& v : outline)
    if (holds && part.boundary.Contains(v) == 0) holds = false;
  if (!holds) {
    ShowPartMessage("The part \"" + ShownName(part.name) + "\" whose grown boundary does not hold its outline will not be nested.");
    return;
  }
  if (set.makePartRectangle.value == 1) {
    // The box encloses the boundary just checked, so it holds the outline as well and needs no
    // second check.
    CQXRectangle box;
    part.boundary.GetBoundingBox(box);
    part.boundary = ToPolygon(box);
  }
  data.parts.push_back(part);
}

}  // namespace packwise
