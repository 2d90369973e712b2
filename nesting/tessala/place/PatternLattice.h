// The lattice trial of grid mode: a candidate's members (one, two or four
// placed copies of the part) repeated in rows and columns at pitches found
// by sliding copies of the pattern against each other, in two orders (the
// row pitch first, then the column pitch of a stacked column; the column
// pitch first, then the row pitch of a strip), cut to the quantity left and
// ranked against the best array so far.
//
// A member has three outline sets: P the outline, Q the spaced outline (the
// ordinary clearance between copies), R what copies that share a common
// cut keep apart: the cut outline of a common-cut part, else the spaced
// outline again. Boxes of P go to the plain best-array
// boxes, those of Q to the B boxes and those of R to the A boxes.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

struct PatternOutlines {
    int32_t kind = 0;     // 0 one member, 2 two, 8 four
    int32_t members = 0;  // 1, 2 or 4
    NestPolygon* p[4] = {};
    NestPolygon* q[4] = {};
    NestPolygon* r[4] = {};
    NestBox unionP, unionQ, unionR;
    NestBox boxP[4], boxQ[4], boxR[4];
};

// The candidate's member outlines at the trial angle, turned about the
// first corner of member 1's placed outline, with their boxes.
void BuildPatternOutlines(const PartType* pt, const PlaceCandidate* c, double angle, PatternOutlines* out);
void FreePatternOutlines(PatternOutlines* out);
// The members of a candidate of several copies moved apart until their
// spaced outlines no longer overlap (the lattice keeps the spacing only
// between copies of the pattern, so the pattern must keep it within).
void SeparateCandidateMembers(const PartType* pt, PlaceCandidate* c);

// One order's figures.
struct LatticeCounts {
    double pitch = 0;
    int32_t count[4] = {};
    double offset[4] = {};
    double used = 0;
};

// The pattern with one copy a pitch above (row pitch) or beside (column
// pitch); the second routine of an order extends it. Owned lists.
struct PatternStack {
    NestPolygon* q = nullptr;
    NestPolygon* r = nullptr;
};
void FreePatternStack(PatternStack* s);

void LatticeRowPitch(const PartType* pt, const PatternOutlines& o, double extentY, LatticeCounts* out,
                     PatternStack* stack);
void LatticeColumnPitch(const PartType* pt, const PatternOutlines& o, double extentX, int32_t sizeMark,
                        LatticeCounts* out, PatternStack* stack);
void StackColumnPitch(const PartType* pt, const PatternOutlines& o, const PatternStack& stack,
                      const LatticeCounts& rows, double extentX, int32_t sizeMark, LatticeCounts* out);
void StripRowPitch(const PartType* pt, const PatternOutlines& o, const PatternStack& stack,
                   const LatticeCounts& columns, double extentY, int32_t sizeMark, LatticeCounts* out);

// 1 when the trial of the module's trial candidate at this angle became the
// new best array.
int TryPatternLattice(double extentX, double extentY, int32_t sizeMark, PartType* pt, PlaceCandidate* c,
                      double angle);

}  // namespace tsl
