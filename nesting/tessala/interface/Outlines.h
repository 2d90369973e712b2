// Outline building: the host's loose streams of line and arc elements
// become the engine's geometry. Elements are joined into closed loops, the
// loops into exact contours with arcs and into straight-edged polygons; the
// part's cut contour adds what cutting removes (the beam's kerf, the tool's
// path along the outline, the tool hits); lead-ins are united with the cut
// outline or with the holes they start in; irregular stocks get their
// outline shrunk by the edge allowance and their holes grown.
//
// Everything a malformed outline can cause ends as a numbered error or
// warning (Errors.h): 306 no usable outline, 307 crossing edges, 308 a
// doubled corner, 204 too many vertices, 315 a reduction that failed, 401 /
// 403 warnings on boundary codes and dropped loops.
#pragma once

#include <cstdint>
#include <string>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

// The distance within which two element ends join: the working tolerance,
// never less than 0.001.
double ConnectionTolerance();

// Start and end point of an element (line or arc).
void ElementStart(const ProfileElement* e, double* x, double* y);
void ElementEnd(const ProfileElement* e, double* x, double* y);
bool IsFullCircle(const ProfileElement* e);
void ReverseElement(ProfileElement* e);

// Each tool's elements chained into one piece and its contour built.
void ProcessTools(NestTool* tools);
// The record's outline becomes the list of its closed loops (loop numbers
// set, the largest loop outside); the elements with boundary code -1 are
// moved into `loose`. `owner` names the record in messages.
void ChainLoops(ProfileSet*& outline, ProfileSet*& loose);
// The contour of one loop, or none (a code-0 loop that is not closed, a
// lone line); fatal 306 where the loop is an outside boundary.
NestContour* LoopToContour(const ProfileSet* loop);
// Box of every element and every placed tool hit, stored in the first loop.
void ComputeProfileBox(ProfileSet* loops, const NestTool* tools);
// Tool-hit blocks split into runs along a line or on one radius of an arc.
void SplitToolhitRuns(ProfileSet* loops);
// 0 no tool, 1 beam on some elements, 2 tools only, 3 beam and tools,
// 4 beam on every element.
int32_t ClassifyOutlineKind(const ProfileSet* loop);
// A closed counter-clockwise contour around the element, width |w|; with
// `extend` reaching |w|/2 beyond both ends. None for an element shorter
// than 0.001.
NestContour* MakeSlot(const ProfileElement* e, double w, int extend);

// Every outline, hole and area field of the part type.
void BuildPartGeometry(InputPart* part, const NestTool* tools, PartType* pt);
// Contours, outline and obstacle polygons and the box of one stock.
void BuildIrStockGeometry(IrStockInput* input, IrStock* stock);

// The mirrored copy of a part's profile (outside contour, then its holes):
// every point reflected about the vertical line through the pivot, or for a
// grain-locked part about the line through it at `mirrorAngle`, bulges
// negated, circle radii kept.
NestContour* MirrorContourList(const PartType* pt, double mirrorAngle);

// Input debug files (the intermediate-file flag).
void WriteToolsFile(const NestTool* tools);
void WritePartLoopsFile(const InputPart* part, bool write);
// Writes the task file of the job from the input store.
void FillJobRecord();

// Host numbers that are not finite anywhere in an element list.
bool ElementsFinite(const ProfileElement* list);

}  // namespace tsl
