// Size limits of a job: the narrowest and longest part sides, the smallest
// part area and the narrow-gap width the simplifications use, computed
// over the main quantities (set A) or over main and second quantities
// (set B), with the switch between the two stored sets.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

struct SizeLimitSet {
    double smallestPartArea = 0;
    double narrowLimit = 0;
    double halfNarrowLimit = 0;
    double largestPartSide = 0;
    double smallestPartSide = 0;
    const PartType* lastSizedPart = nullptr;
};

struct NestSizeLimits {
    double largestPartSide = 0;   // only ever grows
    double smallestGapSide = 1e32;  // grid mode; only ever shrinks
    double smallestMainPartSide = 0;
    const PartType* lastSizedPart = nullptr;
    SizeLimitSet setA, setB;
    int32_t activeSet = 0;  // 0 A, 1 B
    int32_t capture = 1;    // both sets to be captured again
};

// The limits beside the ones the geometry code reads (Geo().limits:
// smallest part area and side, narrow limit and its half).
NestSizeLimits& NestLimits();
void ResetNestLimits();

// Least box side over the unturned outline and the outline laid on each of
// its edges (the smaller of width and height each time).
double MinEdgeWidth(const PartType* pt);
double MinGapEdgeWidth(const PartType* pt);
// Greatest box side over the same orientations.
double MaxEdgeLength(const PartType* pt);
void SmallestMainPartSideOf(const PartRef* mainList);
void ComputeSizeLimits(const PartRef* runList);
void ExtendSizeLimits(const PartRef* runList);
// 2: clear both sets and capture again; 1: set B active; 0: set A active.
void SaveRestoreState(int mode, const PartRef* runList);

}  // namespace tsl
