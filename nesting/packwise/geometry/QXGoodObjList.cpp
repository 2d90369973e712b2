/*
 * Both Add methods hand their dominance rule to one walk, AddDominant. Subtract carves an obstacle
 * out of the rectangle set and feeds the remains back through Add, so the set stays free of
 * contained rectangles. The selectors share one scan, Select, where a candidate must win by more
 * than 1e-9 to displace the current choice. MoveAll and ReflectAllThrough change the elements in
 * place without Add.
 */
#include "nesting/packwise/geometry/QXGoodObjList.h"

#include <vector>

#include "nesting/packwise/geometry/Tolerances.h"

namespace packwise {

namespace {

// Walks the list: a dominating element refuses v, dominated ones go.
template <class List, class T, class Refuses, class Erases>
bool AddDominant(List& list, const T& v, Refuses refuses, Erases erases) {
  for (auto it = list.begin(); it != list.end();) {
    // Refusal is tested before erasure: an equal value satisfies both rules, and this order keeps
    // the element already there.
    if (refuses(*it)) return false;
    if (erases(*it))
      it = list.erase(it);
    else
      ++it;
  }
  list.push_back(v);
  return true;
}

// A later element replaces the choice when `better` says so; the first
// element is the starting choice.
template <class It, class Better>
It Select(It begin, It end, Better better) {
  // An empty range gives back its end, which must not be dereferenced.
  It best = begin;
  for (It it = begin; it != end; ++it)
    if (it != best && better(*it, *best)) best = it;
  return best;
}

// The extreme coordinate decides; within 1e-9 a larger area by more than
// 1e-9 wins.
template <class Key>
bool ByExtreme(const CQXRectangle& a, const CQXRectangle& b, Key key) {
  // The smaller key wins, so selectors looking for a maximum pass the negated coordinate.
  const double ka = key(a), kb = key(b);
  if (ka < kb - kEqualTol) return true;
  if (ka > kb + kEqualTol) return false;
  return a.BoxArea() > b.BoxArea() + kEqualTol;
}

}  // namespace

bool CQXGoodObjList<CDoublePair>::Add(const CDoublePair& v) {
  // Smaller is better in both members: (3, 5) refuses (4, 5), is erased by (2, 5), and lives
  // beside (4, 2).
  return AddDominant(
      *this, v, [&](const CDoublePair& e) { return e.first < v.first + kEqualTol && e.second < v.second + kEqualTol; },
      [&](const CDoublePair& e) { return v.first < e.first + kEqualTol && v.second < e.second + kEqualTol; });
}

bool CQXGoodObjList<CQXRectangle>::Add(const CQXRectangle& v) {
  return AddDominant(
      *this, v, [&](const CQXRectangle& e) { return e.ContainsBox(v); },
      [&](const CQXRectangle& e) { return v.ContainsBox(e); });
}

void CQXGoodObjList<CQXRectangle>::Subtract(const CQXRectangle& o) {
  // Hit elements are set aside until the walk ends, because Add may erase the element the iterator
  // stands on, and pieces appended during the walk would be visited too.
  std::vector<CQXRectangle> removed;
  for (auto it = begin(); it != end();) {
    const CQXRectangle& r = *it;
    // Overlap must exceed 1e-9 along both axes, so a rectangle that merely touches o stays whole.
    if (r.maxX - kEqualTol > o.minX && r.minX + kEqualTol < o.maxX && r.maxY - kEqualTol > o.minY &&
        r.minY + kEqualTol < o.maxY) {
      // r refers into the list, so it must be copied before the erase.
      removed.push_back(r);
      it = erase(it);
    } else {
      ++it;
    }
  }
  for (const CQXRectangle& r : removed) {
    // Pieces span the full height or width of r and overlap at its corners. With r from (0, 0) to
    // (10, 10) and o from (4, 4) to (6, 6), the left piece is 4 by 10 and the lower one 10 by 4.
    // Add is virtual, so a CQXRectOverlap drops pieces that are too thin here.
    CQXRectangle piece;
    if (r.minX + kEqualTol < o.minX) piece.SetBox(r.minX, r.minY, o.minX, r.maxY), Add(piece);
    if (r.maxX - kEqualTol > o.maxX) piece.SetBox(o.maxX, r.minY, r.maxX, r.maxY), Add(piece);
    if (r.minY + kEqualTol < o.minY) piece.SetBox(r.minX, r.minY, r.maxX, o.minY), Add(piece);
    if (r.maxY - kEqualTol > o.maxY) piece.SetBox(r.minX, o.maxY, r.maxX, r.maxY), Add(piece);
  }
}

double CQXGoodObjList<CQXRectangle>::LargestArea() const {
  // An empty set gives 0.
  double best = 0.0;
  for (const CQXRectangle& r : *this)
    if (best < r.BoxArea() - kEqualTol) best = r.BoxArea();
  return best;
}

CQXGoodObjList<CQXRectangle>::Position CQXGoodObjList<CQXRectangle>::SelectLargest() {
  return Select(begin(), end(), [](const CQXRectangle& a, const CQXRectangle& b) {
    return a.BoxArea() > b.BoxArea() + kEqualTol;
  });
}

CQXGoodObjList<CQXRectangle>::Position CQXGoodObjList<CQXRectangle>::SelectLeftmost() {
  return Select(begin(), end(), [](const CQXRectangle& a, const CQXRectangle& b) {
    return ByExtreme(a, b, [](const CQXRectangle& r) { return r.minX; });
  });
}

CQXGoodObjList<CQXRectangle>::Position CQXGoodObjList<CQXRectangle>::SelectRightmost() {
  return Select(begin(), end(), [](const CQXRectangle& a, const CQXRectangle& b) {
    return ByExtreme(a, b, [](const CQXRectangle& r) { return -r.maxX; });
  });
}

CQXGoodObjList<CQXRectangle>::Position CQXGoodObjList<CQXRectangle>::SelectLowest() {
  return Select(begin(), end(), [](const CQXRectangle& a, const CQXRectangle& b) {
    return ByExtreme(a, b, [](const CQXRectangle& r) { return r.minY; });
  });
}

CQXGoodObjList<CQXRectangle>::Position CQXGoodObjList<CQXRectangle>::SelectHighest() {
  return Select(begin(), end(), [](const CQXRectangle& a, const CQXRectangle& b) {
    return ByExtreme(a, b, [](const CQXRectangle& r) { return -r.maxY; });
  });
}

CQXGoodObjList<CQXRectangle>::Position CQXGoodObjList<CQXRectangle>::SelectStart(int corner, int direction) {
  // Corners 1 and 2 are the low ones, 3 and 4 the high ones; odd is left, even right. Corner 3
  // thus starts leftmost for direction 1 and highest for direction 2.
  if (corner == 0) return SelectLargest();
  if (direction == 1) return corner % 2 == 1 ? SelectLeftmost() : SelectRightmost();
  if (direction == 2) return corner > 2 ? SelectHighest() : SelectLowest();
  return SelectLargest();
}

void CQXGoodObjList<CQXRectangle>::MoveAll(double dx, double dy) {
  for (CQXRectangle& r : *this) r.Move(dx, dy);
}

void CQXGoodObjList<CQXRectangle>::ReflectAllThrough(double x, double y) {
  // A coordinate p must become 2x - p: negated first, then shifted. Shifting first would give -p -
  // 2x.
  for (CQXRectangle& r : *this) {
    r.Mirror(-1, -1);
    r.Move(2 * x, 2 * y);
  }
}

bool CQXRectOverlap::Add(const CQXRectangle& v) {
  // Negated comparisons also refuse NaN sides. The limit applies on entry only: raising minSide
  // later leaves earlier elements in the set.
  if (!(v.Width() > minSide - kOrderTol) || !(v.Height() > minSide - kOrderTol)) return false;
  return CQXGoodObjList<CQXRectangle>::Add(v);
}

void RemoveFarStrip(int corner, int direction, double keep, const CQXRectangle& u,
                    CQXGoodObjList<CQXRectangle>& set) {
  double w = u.Width(), h = u.Height();
  if (direction == 1)
    w = (1 - keep) * w;
  else
    h = (1 - keep) * h;
  CQXRectangle strip = u;
  // 5 - corner is the diagonally opposite corner (1 and 4, 2 and 3). With u 100 by 50, direction 1
  // and keep 0.7, the strip is 30 by 50 at the far end.
  strip.SetSizeFromCorner(5 - corner, w, h);
  set.Subtract(strip);
}

}  // namespace packwise
