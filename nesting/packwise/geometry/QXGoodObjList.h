// CQXGoodObjList<T>: an owning list that keeps only values no other value
// in it dominates. Each instance has its own dominance rule in Add: the
// first element that dominates the newcomer refuses it (elements it erased
// before stay erased); elements the newcomer dominates are erased; else the
// newcomer goes to the back. Equal values never enter twice.
//
// The rectangle instance keeps a sheet's free area as maximal, possibly
// overlapping free rectangles: obstacles are cut out by Subtract, and the
// placer picks one rectangle by its start corner. CQXRectOverlap also
// refuses rectangles thinner than a minimum side.
#pragma once

#include <list>

#include "nesting/packwise/geometry/QXRectangle.h"
#include "nesting/packwise/geometry/RayIntervals.h"

namespace packwise {

template <class T>
class CQXGoodObjList : public std::list<T> {
 public:
  // Defined by each instance.
  virtual bool Add(const T& v);
};

// Pitch pairs (first along x, second along y): only pairs no other pair
// beats in both directions stay.
template <>
class CQXGoodObjList<CDoublePair> : public std::list<CDoublePair> {
 public:
  virtual bool Add(const CDoublePair& v);
};

template <>
class CQXGoodObjList<CQXRectangle> : public std::list<CQXRectangle> {
 public:
  using Position = std::list<CQXRectangle>::iterator;

  // Refused when an element contains v; elements v contains are erased.
  virtual bool Add(const CQXRectangle& v);
  // The maximal-rectangle cut: every element overlapping o is replaced by
  // its parts left, right, below and above o, each offered to Add.
  void Subtract(const CQXRectangle& o);
  double LargestArea() const;
  // On non-empty sets; ties keep the earlier element (see each rule).
  Position SelectLargest();
  Position SelectLeftmost();
  Position SelectRightmost();
  Position SelectLowest();
  Position SelectHighest();
  // corner 0: the largest; direction 1: leftmost for an odd corner,
  // rightmost for an even one; direction 2: highest for a corner above 2,
  // lowest otherwise; any other direction: the largest.
  Position SelectStart(int corner, int direction);
  void MoveAll(double dx, double dy);
  // The point reflection through (x, y).
  void ReflectAllThrough(double x, double y);
  void Erase(Position p) { erase(p); }
};

class CQXRectOverlap : public CQXGoodObjList<CQXRectangle> {
 public:
  double minSide = 0.0;
  // Refuses a rectangle not wider or not higher than minSide - 0.0001.
  bool Add(const CQXRectangle& v) override;
};

// Cuts the strip of u that lies beyond a share `keep` of it, seen from the
// start corner (full height for direction 1, full width otherwise), out of
// the set: the final compaction of a sheet.
void RemoveFarStrip(int corner, int direction, double keep, const CQXRectangle& u,
                    CQXGoodObjList<CQXRectangle>& set);

}  // namespace packwise
