// The shapes of the CAD/CAM part file's records turned into plain lines and
// arcs, written against a small segment sink so that every reader of part
// files (the exporter's loader, the part fetch of other programs) shares
// them with its own container. Positions are computed in single floats, as
// the files hold them; the sink widens them.
#pragma once

#include <cstdint>

namespace outwriter {

class SegmentSink {
public:
    virtual ~SegmentSink() = default;
    // False ends the load (the sink has said why).
    virtual bool Line(double x1, double y1, double x2, double y2) = 0;
    // An arc about (cx, cy) of radius r from angle start (radians) sweeping
    // sweep (signed, counter-clockwise positive).
    virtual bool Arc(double cx, double cy, double r, double start, double sweep) = 0;
    // The arc through three points (an ellipse piece), worked out by the
    // sink's own geometry: by default the kernel's Arc2d in doubles.
    virtual bool ArcThrough(float x1, float y1, float x2, float y2, float x3, float y3);
};

// Flag word bits of a record.
inline constexpr std::uint16_t kFlagSkip = 0x8000, kFlagMarkedLine = 0x40, kFlagRoundEnds = 0x400,
                               kFlagSlotRadius = 0x1800, kFlagSlotOuter = 0x1000, kFlagSlotInner = 0x0800;

inline constexpr float kPiF = 3.1415927f;

// The record's own values: its position and payload. A set rotate flag
// replaces the record's angle by `angle` (repeats that turn their copies).
struct ShapeArgs {
    float x = 0, y = 0;
    const float* p = nullptr;  // the payload floats
    std::uint16_t flags = 0;
    bool rotate = false;
    float angle = 0;
};

bool AddCircleRecord(SegmentSink& s, const ShapeArgs& a);
bool AddArcSlot(SegmentSink& s, const ShapeArgs& a);
bool AddRectangle(SegmentSink& s, const ShapeArgs& a);
bool AddArcRecord(SegmentSink& s, const ShapeArgs& a);
bool AddObround(SegmentSink& s, const ShapeArgs& a);
bool AddCorner(SegmentSink& s, const ShapeArgs& a);
bool AddVee(SegmentSink& s, const ShapeArgs& a);
bool AddCentredRectangle(SegmentSink& s, const ShapeArgs& a);
bool AddSingleD(SegmentSink& s, const ShapeArgs& a);
bool AddDoubleD(SegmentSink& s, const ShapeArgs& a);
bool AddRoundedRectangle(SegmentSink& s, const ShapeArgs& a);
bool AddTriangle(SegmentSink& s, const ShapeArgs& a);
// The piece count p3 must be a finite number above 0 and at most
// kMostEllipsePieces; the caller checks it (IsEllipsePieceCount).
bool AddEllipse(SegmentSink& s, const ShapeArgs& a);
inline constexpr float kMostEllipsePieces = 1000000.0f;
bool IsEllipsePieceCount(float n);

}  // namespace outwriter
