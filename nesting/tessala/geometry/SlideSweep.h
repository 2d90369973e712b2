// Slide distances: the sweep client that lists the distances at which one
// polygon, moved along x or y, comes into contact with another, and the
// searches built on it that step through those candidates with the
// relation test (how far one polygon slides toward -x or -y before it
// touches the other, and how far it can go on while it stays in contact).
// Also two direct edge-to-vertex gap measures without the sweep.
//
// Candidates are distances by which operand 1 moves in +x (mode 1) or +y
// (mode 2) to touch operand 2, the same as operand 2 moving toward -x / -y.
#pragma once

#include <cstdint>
#include <memory>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Sweep.h"
#include "nesting/tessala/geometry/Utilities.h"

namespace tsl {

// One pass (pass = mode): the sides of the operands that face each other.
void ResetSweep(NestSweep* sweep);
// Both passes; the candidates of both.
void RunSweepBothPasses(NestSweep* sweep);
// The candidates of the last run, ascending without near duplicates (1e-6).
// The caller owns the list (FreeAngleList).
ValueNode* TakeSweepCandidates();
ValueNode* InsertValueSorted(ValueNode* list, ValueNode* node);
void SortValueNodes(ValueNode** list, ValueNode* nodes);
void ResetSweepPass();

// A moves B: B is moved in place during the searches and always restored.
// ClearanceShiftX/Y, SlideDistanceX/Y and SlideToContactX/Y find the
// contacts directly (geometry/detail/DirectSlide.h) and leave the sweep
// alone; it is still taken so that callers keep their shape.
int ClearanceShiftX(NestPolygon* a, NestPolygon* b, double* d);
int ClearanceShiftY(NestPolygon* a, NestPolygon* b, double* d);
int ClearanceShiftXLimited(NestPolygon* a, NestPolygon* b, double limit, double* d);
int ClearanceShiftYLimited(NestPolygon* a, NestPolygon* b, double limit, double* d);
// The sweep holds a as operand 1 and b as operand 2; d: the signed offset
// along x (y) from b to its contact with a (0 when none within reach).
void SlideDistanceX(NestSweep* sweep, NestPolygon* a, NestPolygon* b, double* d);
void SlideDistanceY(NestSweep* sweep, NestPolygon* a, NestPolygon* b, double* d);
void SlideToContactX(NestSweep* sweep, NestPolygon* a, NestPolygon* b, double limit, double* d);
void SlideToContactY(NestSweep* sweep, NestPolygon* a, NestPolygon* b, double limit, double* d);
// The slides above as the candidate sweep and the relation test make them
// (each candidate contact tried in turn): the slides above compute the
// contacts directly, and these are kept to check them against.
int ClearanceShiftBySweepX(NestPolygon* a, NestPolygon* b, double* d);
int ClearanceShiftBySweepY(NestPolygon* a, NestPolygon* b, double* d);
void SlideDistanceBySweepX(NestSweep* sweep, NestPolygon* a, NestPolygon* b, double* d);
void SlideDistanceBySweepY(NestSweep* sweep, NestPolygon* a, NestPolygon* b, double* d);
// SlideDistanceX/Y of two outlines given as coordinate arrays of `corners`
// corners each (elements 1..corners); no polygon is needed.
double SlideDistanceArraysX(const CoordArrays& a, const CoordArrays& b, int32_t corners);
double SlideDistanceArraysY(const CoordArrays& a, const CoordArrays& b, int32_t corners);

// An outline prepared once for many slides against outlines of the same
// kind while only their translations change (the pair searches slide two
// copies of one outline again and again): its corners turned into the
// frame of each motion and a grid of its edges are kept.
class SlideOutline {
public:
    SlideOutline();
    ~SlideOutline();
    SlideOutline(SlideOutline&&) noexcept;
    SlideOutline& operator=(SlideOutline&&) noexcept;
    // Elements 1..count of the arrays (the corners, either orientation).
    void Assign(const CoordArrays& a, int32_t count);
    int32_t Corners() const { return corners_; }
    // The box of the corners moved by (dx, dy).
    NestBox BoxAt(double dx, double dy) const;

private:
    struct Frames;
    friend double SlideDistanceBetween(const SlideOutline&, double, double, const SlideOutline&, double, double,
                                       bool, double);
    std::unique_ptr<Frames> frames_;
    NestBox box_;
    int32_t corners_ = 0;
};
// SlideDistanceX (alongX) or SlideDistanceY of a moved by (ax, ay) and b
// moved by (bx, by). A caller that treats every slide of at most `settle`
// alike (no move) may pass it: such a slide may then come back as any
// distance of at most `settle` (the search stops at the first contact that
// proves it); longer slides are exact either way.
double SlideDistanceBetween(const SlideOutline& a, double ax, double ay, const SlideOutline& b, double bx, double by,
                            bool alongX, double settle = 0);

// ResetSweep with the candidates cut at the limit (the first above it
// becomes the limit).
ValueNode* ClipShiftCandidates(NestSweep* sweep, double limit);

// Least distance along x (y) that b, on a's +x (+y) side, can move before a
// vertex of one reaches an edge of the other; 1e32 when none lies across.
void EdgeGapX(const NestPolygon* a, const NestPolygon* b, double* d);
void EdgeGapY(const NestPolygon* a, const NestPolygon* b, double* d);

NestBox* OffsetBox(NestBox* box, double dx, double dy);
NestBox* OffsetBoxX(NestBox* box, double dx);
NestBox* OffsetBoxY(NestBox* box, double dy);
double PolygonPerimeter(const NestPolygon* polygon);

}  // namespace tsl
