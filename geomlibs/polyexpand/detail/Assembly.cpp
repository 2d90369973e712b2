#include "geomlibs/polyexpand/detail/Assembly.h"

#include <algorithm>
#include <stdexcept>

#include "nesting/packwise/geometry/LineArrangement.h"
#include "nesting/packwise/geometry/Predicates.h"
#include "nesting/packwise/geometry/Simplification.h"

namespace polyexpand::detail {

using packwise::CQXLine;

namespace {

// Both lines have the other's ends strictly on opposite sides (0.0001) and
// their boxes overlap with 0.0001 slack.
bool StrictlyCross(const CQXLine& a, const CQXLine& b) {
  const double slack = 0.0001;
  if (std::max(a.x0, a.GetEndX()) < std::min(b.x0, b.GetEndX()) - slack ||
      std::max(b.x0, b.GetEndX()) < std::min(a.x0, a.GetEndX()) - slack ||
      std::max(a.y0, a.GetEndY()) < std::min(b.y0, b.GetEndY()) - slack ||
      std::max(b.y0, b.GetEndY()) < std::min(a.y0, a.GetEndY()) - slack)
    return false;
  auto opposite = [&](const CQXLine& l, const CQXLine& o) {
    const int s1 = packwise::SideOfPointToLine(l, o.GetStart(), slack);
    const int s2 = packwise::SideOfPointToLine(l, o.GetEnd(), slack);
    return s1 != 0 && s2 != 0 && s1 != s2;
  };
  return opposite(a, b) && opposite(b, a);
}

void Fail() { throw std::runtime_error("the outline trace cannot go on"); }

}  // namespace

void AssembleOutline(JoinedLines& joined, packwise::CQXPolygon& result) {
  std::vector<CQXLine>& L = joined.lines;
  for (const TaggedLine& t : joined.side) {
    for (size_t k = 0; k < L.size(); ++k) {
      if (static_cast<int>(k) == t.before || static_cast<int>(k) == t.after) continue;
      if (StrictlyCross(t.line, L[k])) {
        L.push_back(t.line);
        break;
      }
    }
  }
  packwise::NodeLines(L);
  if (L.size() >= 3 && packwise::TraceOuter(L, result, packwise::kPolyExpandTrace) == packwise::TraceOutcome::DeadEnd)
    Fail();
  if (packwise::SimplifyPolygon(1e-9, result, true, packwise::kPolyExpandTrace) == packwise::TraceOutcome::DeadEnd)
    Fail();
}

}  // namespace polyexpand::detail
