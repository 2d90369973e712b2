// Process-wide settings and limits that the geometry code reads: the arc and
// corner-expansion values of quill.tol, the SHP_APPROX block and the control
// sections of quill.sys, and the size limits of the job that the driver
// computes from its part types (smallest part area, narrow-gap width).
//
// One thread runs engine code at a time, so the state carries no lock.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The most vertices a polygon may keep once it has passed the vertex
// reduction, the offset loop removal or an envelope update. The stages used
// to disagree by one or two (354, 355, 356); every stage now uses this one
// limit, and the work arrays are sized to their input, never to it.
inline constexpr int32_t kVertexLimit = 354;

// Separator point between the loops of a multi-loop result in coordinate
// arrays (both coordinates equal to it within 1e-6).
inline constexpr double kLoopMarker = 999999.0;

struct ArcSettings {
    int32_t toleranceSwitch = 1;  // ArcToleranceSwitch
    double tolerance = 0.001;     // ArcTolerance
    int32_t arc90Count = 4;       // Arc90Count (survives ResetArcApprox)
    int32_t quarterSegments = 4;  // ArcQuarterSegments
    // Arc count memory (grid mode): bulge, radius and chord count, in
    // arrival order.
    ValueNode* cachedBulges = nullptr;
    ValueNode* cachedRadii = nullptr;
    ValueNode* cachedCounts = nullptr;  // counts stored as doubles
};

struct ExpandSettings {
    double cornerFactor = 0;  // ExpandCornerFactor (mitre limit)
    double bevelFactor = 0;   // ExpandBevelFactor
};

// SHP_APPROX block of quill.sys.
struct ApproxSettings {
    int32_t vertexLimit = 10;  // ApproxVertexLimit
    int32_t passCount = 5;     // ApproxPassCount
    double ratioA = 0.25;      // ApproxRatioA (not used)
    double ratioB = 0.08;      // ApproxRatioB
    double ratioC = 0.02;      // ApproxRatioC (not used)
    double valueD = 0.08;      // ApproxValueD
    double valueE = 3.0;       // ApproxValueE
    double valueF = 0;         // ApproxValueF: the long-edge share of the self-pair edges
};

// The control sections of quill.sys.
struct SystemControl {
    // GroupPacking itself is the engine's run flag (EngineState::groupPacking).
    int32_t groupPackingMode = 0;  // the NEST_CONTROL mode line as last read
    int32_t groupPackingForced = 0;
    int32_t groupPackingExtra = 0;
    int32_t groupLimit = 30;
    double groupRatio = 2.5;
    double groupStretch = 0;
    int32_t groupOption = 0;
    int32_t groupFlag = 0;
    double flatEndRatio = 0.1;
    int32_t simplifyVertexLimit = 50;
    double simplifyRatio = 0.05;
    double bridgeWidth = 10.0;
    double bridgeGap = 0;
    double bridgeAngle = 0.7853981633975;
    int32_t bridgeCount = 4;
    double bridgeLength = 10.0;
    int32_t otherReportOption = 0;
    int32_t otherReportDetail = 0;
    int32_t otherSheetOption = 1;
    int32_t otherSpare = 0;
    // PLACE_CONTROL: the general placement's search of a run.
    double placeTimeLimit = 10;  // seconds for the run's search; 0 none
    int32_t placeTrialLimit = 0; // trials per sheet; 0 none (both 0: one trial)
    int32_t placeThreads = 0;    // 0 all cores
    int32_t placeSeed = 1;
};

// Size limits of the job and the run flags the simplification reads. The
// driver's size-limit pass fills them; until it runs they keep start values
// under which nothing counts as small.
struct SizeLimits {
    double smallestPartArea = 0;   // SmallestPartArea
    double smallestPartSide = 0;   // SmallestPartSide
    double smallestPartWidth = 0;  // SmallestPartWidth (envelope bounds)
    double smallestPartWidthAtStart = 0;
    double narrowLimit = 0;        // NarrowLimit: the narrow-gap width W
    double halfNarrowLimit = 0;    // HalfNarrowLimit
    double narrowLimitAll = 0;     // NarrowLimitAll
    int32_t nestIntoAreaRunning = 0;  // set while the area nesting runs
    int32_t leftoverStripRunning = 0; // set around the leftover-strip / part-list runs
};

struct GeometryState {
    ArcSettings arc;
    ExpandSettings expand;
    ApproxSettings approx;
    SystemControl control;
    SizeLimits limits;
};

GeometryState& Geo();

// Every value above back to its start (Arc90Count included). Part of
// ResetEngine, so it runs at the start and end of every job and on the
// abort path.
void ResetGeometryState();

}  // namespace tsl
