#include "nesting/packwise/engine/ArrayPatterns.h"

#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {
// a is at least as large as b in all four measures (1e-9 slack).
bool NoSmaller(const CQXBaseGrid& a, const CQXBaseGrid& b) {
  return a.width + kEqualTol > b.width && a.height + kEqualTol > b.height && a.pitchX + kEqualTol > b.pitchX &&
         a.pitchY + kEqualTol > b.pitchY;
}
}  // namespace

bool CQXGoodObjList<CQXBaseGrid>::Add(const CQXBaseGrid& v) {
  for (auto it = begin(); it != end();) {
    if (NoSmaller(v, *it)) return false;
    if (NoSmaller(*it, v))
      it = erase(it);
    else
      ++it;
  }
  push_back(v);
  return true;
}

}  // namespace packwise
