// The plane sweep over the vertices of two polygons that the relation test,
// the slide distances and the narrow-gap simplification share. A NestSweep
// holds one event per vertex of both operands in sweep order (pointing at
// the operands' own vertices, so moving an operand in place moves its
// events and only their order needs repair), the edges that the sweep line
// currently crosses per operand, and the two edges of the current event.
// Each client installs its three operations right before it runs the sweep.
//
// Mode 1 (y-sweep) orders the events by y, then x, and serves shifts along
// x; mode 2 (x-sweep) orders by x, then y, and serves shifts along y.
#pragma once

#include <cstdint>

#include "nesting/tessala/engine/Records.h"

namespace tsl {

struct NestSweep {
    int32_t mode = 0;
    int32_t stop = 0;
    // Per operand, indexed by operand number 1 and 2 (element 0 unused).
    int32_t processed[3] = {};
    int32_t vertexCount[3] = {};
    SweepEdge* newEdge[3] = {};      // [1] previous -> vertex, [2] vertex -> next
    int32_t newEdgeClass[3] = {};
    SweepEdge* active[3] = {};       // newest first
    SweepEvent* current = nullptr;
    SweepEvent* events = nullptr;
    // A full re-sort asked for and not made yet (see ResortSweepX).
    int32_t resortPending = 0;
    // The events' operand numbers are to be exchanged (SwapSweepOperands).
    int32_t swapPending = 0;
};

NestSweep* NewSweep();
void FreeSweep(NestSweep* sweep);

// The installed client.
using ClassifyEdgeFn = int (*)(NestSweep*, SweepEdge*);
using ProcessEventFn = void (*)(NestSweep*);
using FinishFn = void (*)();
void InstallSweepClient(ClassifyEdgeFn classify, ProcessEventFn process, FinishFn finish);

// Runs the installed client over the event list; between events the
// worker's messages are pumped, so a stop request ends the run there.
void RunSweep(NestSweep* sweep);
void StopSweep(NestSweep* sweep);
void SweepCountsReached(NestSweep* sweep);
void IncSweepCounter(NestSweep* sweep);
void SeedSweepEdges(NestSweep* sweep, PolyVertex* vertex);
void InsertActiveEdge(NestSweep* sweep, SweepEdge* edge);
// Removes from the current operand's active list the first edge with the
// same ends, frees it, and frees `edge`.
void RemoveActiveEdge(NestSweep* sweep, SweepEdge* edge);
// Frees a list of edges made by SeedSweepEdges (kept for reuse while a
// sweep runs).
void DropSweepEdges(SweepEdge* list);
// Exchanges the roles of the operands. The vertex counts change at once;
// the events take their new operand numbers when they are next read (run,
// repaired, refreshed, loaded or settled), so a swap and a swap back, as
// around a slide that reads no events, cost nothing.
void SwapSweepOperands(NestSweep* sweep);
void ClearSweepEdges(NestSweep* sweep);
int SameEdge(const SweepEdge* a, const SweepEdge* b);

// Event list upkeep.
NestPolygon* LoadSweep(int mode, NestSweep* sweep, NestPolygon* a, NestPolygon* b);
void RefreshSweep(NestSweep* sweep);
// A full re-sort into mode 1 (2) order. It is made when the sweep is next
// run, repaired, refreshed or loaded (many callers re-sort before slides
// that no longer read the events); SettleSweepOrder makes it at once, and
// any operand swap still pending.
void ResortSweepX(NestSweep* sweep);
void ResortSweepY(NestSweep* sweep);
void SettleSweepOrder(NestSweep* sweep);
void PruneSweepEdgesX(NestSweep* sweep);
void PruneSweepEdgesY(NestSweep* sweep);

// The sweep coordinate of a vertex (y in mode 1, x in mode 2) and the cross one.
inline double SweepCoord(const NestSweep* s, const PolyVertex* v) { return s->mode == 1 ? v->y : v->x; }
inline double CrossCoord(const NestSweep* s, const PolyVertex* v) { return s->mode == 1 ? v->x : v->y; }

}  // namespace tsl
