// The module state of the placement search: the candidate lists and trial
// angles of the part type being placed, the pass and progress bookkeeping,
// and the best-array record that every trial compares with and the layouts
// read. One instance; the search runs on the nesting thread only.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// Per block of a repeat array: copies along y and x in the main grid and one
// partial line (a column of partialRows copies when partialColumns is 1 with
// direction 2; a row of partialColumns copies when partialRows is 1 with
// direction 1).
struct ArrayCounts {
    int32_t rows[4] = {};
    int32_t columns[4] = {};
    int32_t partialRows[4] = {};
    int32_t partialColumns[4] = {};
};

struct PlaceModuleState {
    StockSheet* sheet = nullptr;           // sheet of the running PlacePartType call
    NestPlacement* arrayOrigin = nullptr;  // origin of the repeat array (x, y)
    PlaceCandidate* candidates = nullptr;  // candidate shapes (cached in the part type)
    PartType* candidatesPartType = nullptr;
    ValueNode* candidateAngles = nullptr;  // two leading slots, trial angles, fit angles
    ValueNode* fitAngles = nullptr;        // the tail of candidateAngles (same nodes)
    ValueNode* gridAngles = nullptr;
    int32_t candidateAngleCount = 0, fitAngleCount = 0;
    int32_t candidateShapeCount = 0, latticeShapeCount = 0;
    int32_t convex = 0;  // the part type's outline is convex

    int32_t currentPass = 1;
    int32_t passCount = 1;
    int32_t passFullShapes[7] = {};
    int32_t progressTotal = 0;
    int32_t progressTotalNarrow = 0;
    int32_t progressBudget = 0;
    double progressBase = 0;
    double progressScale = 0;
    int32_t stockNumber = 0;

    // Best-array record.
    int32_t bestArrayFound = 0;
    PlaceCandidate* bestCandidate = nullptr;
    ValueNode* bestAngleNode = nullptr;
    int32_t bestPartCount = 0;
    int32_t bestBlockKind = 0;  // 0 one block, 2 two, 8 four
    int32_t blockCols[4] = {}, blockRows[4] = {};
    double blockOffsetX[4] = {}, blockOffsetY[4] = {};
    double bestPitchX = 0, bestPitchY = 0;
    double bestExtentX = 0, bestExtentY = 0;
    double bestAreaPerPart = 0;
    double trimTieDir1 = 0, trimTieDir2 = 0, trimTieDir3 = 0;
    NestBox blockBox[4];
    NestBox repeatUnitBox;
    // Grid mode: the same boxes on the cut outlines (A) and on the spaced
    // outlines (B), and the counts the lattice trial cut to the quantity.
    NestBox blockBoxA[4], blockBoxB[4];
    NestBox repeatUnitBoxA, repeatUnitBoxB;
    ArrayCounts gridSplit;
    int32_t trialVariant = 1, bestVariant = 0;
    int32_t bestAtRightAngle = 0;
    int32_t bestRowFirst = 0;
    PlaceCandidate* trialCandidate = nullptr;
    int64_t trialCount = 0;  // array trials run (kept for the benchmark)
};

PlaceModuleState& PlaceModule();

}  // namespace tsl
