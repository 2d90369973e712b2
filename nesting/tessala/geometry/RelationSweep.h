// The relation test of two straight-edged polygons by the plane sweep:
// overlapping (1), touching (2) or apart (0). In its collecting mode the
// test also records where the two boundaries touch: it works on copies of
// both operands, inserts every contact point into both copies and pairs the
// contact vertices, so that the union of two touching polygons can be built
// from them (SweepUnion.h).
//
// Contacts are judged locally: an edge pair crossing properly is an overlap;
// a vertex on an edge or two vertices at one point overlap when the
// boundaries pass through each other there (TestVertexOnEdge,
// TestVertexMeeting), else they only touch. Containment without any contact
// is decided afterwards from the vertices.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"
#include "nesting/tessala/geometry/Sweep.h"

namespace tsl {

// Module state of the relation client. Pair nodes are SweepEdge records:
// `from` is the vertex of operand 1 (of copy A), `to` that of operand 2.
struct RelationSweepState {
    int32_t outcome = 0;  // 0 nothing yet, 1 overlap, 2 touching
    int32_t collect = 0;
    SweepEdge* checkedPairs = nullptr;
    SweepEdge* crossings = nullptr;  // newest first
    NestPolygon* copyA = nullptr;
    NestPolygon* copyB = nullptr;
    SweepEdge* keptCrossings = nullptr;
    NestPolygon* keptA = nullptr;
    NestPolygon* keptB = nullptr;
};

RelationSweepState& RelationState();

// The sweep must hold a as operand 1 and b as operand 2 (either mode).
// collect 0: 1 overlap, 2 touching, 0 apart. collect 1: the same, with the
// contacts of a touching pair kept for SweepResultPolygon.
//
// collect 0 does not read the sweep (it may be null; a loaded one is left
// as it is, a re-sort asked for still pending): the same judges look at every pair of edges
// whose boxes meet, found through buckets (detail/DirectRelation.h), a
// superset of the pairs the sweep holds at one time, and the first overlap
// ends the test. Where the sweep misses a contact at its tolerances the
// answer can be touching instead of apart, or overlap instead of either.
int TestPolygonRelation(int collect, NestSweep* sweep, NestPolygon* a, NestPolygon* b);
// Both modes on the sweep (collect 0 kept to compare with).
int TestPolygonRelationBySweep(int collect, NestSweep* sweep, NestPolygon* a, NestPolygon* b);
// Relation tests made since the process started, either way (for the
// benchmarks).
uint64_t& RelationSweepCalls();
void ResetSweepState();
void MarkSweepTouch();
void InstallRelationClient();

// Support of the collecting mode.
int IsNewCrossingPair(const PolyVertex* va, const PolyVertex* vb);
void AddCrossingPair(PolyVertex* va, PolyVertex* vb);
PolyVertex* FindOperandVertexA(const PolyVertex* point);  // none: 652 "PY1"
PolyVertex* FindOperandVertexB(const PolyVertex* point);  // none: 652 "PY2"
void IncOperandCountA();
void IncOperandCountB();
int IsUncheckedVertexPair(const PolyVertex* v, const PolyVertex* w);
void MarkVertexPairChecked(PolyVertex* v, PolyVertex* w);
// Frees the kept crossing list and copies (and clears them).
void FreeSweepResult();

// The local judges (o and t of different operands; for TestVertexMeeting the
// first vertex is always operand 1's). 1 when the boundaries cross there.
int TestEdgePair(int collect, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r);
int TestVertexMeeting(PolyVertex* o, PolyVertex* t, PolyVertex* oP, PolyVertex* oN, PolyVertex* tP,
                      PolyVertex* tN);
// o (neighbours oP, oN) on the edge p-q of the other operand; side 1 when o
// belongs to operand 2. out: 1 at p, 2 at q, 0 inside the edge.
int TestVertexOnEdge(PolyVertex* o, PolyVertex* p, PolyVertex* q, PolyVertex* oP, PolyVertex* oN,
                     int side, int* out);
// The T contacts: a vertex of one edge lying on the other edge. Edge A is
// P->Q of operand 1, edge B S->R of operand 2. mode 0 test, 1 collect.
int EdgeBStartOnEdgeA(int mode, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r);
int EdgeBEndOnEdgeA(int mode, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r);
int EdgeAStartOnEdgeB(int mode, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r);
int EdgeAEndOnEdgeB(int mode, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r);
int CollinearEdgePair(int mode, PolyVertex* p, PolyVertex* q, PolyVertex* s, PolyVertex* r);

}  // namespace tsl
