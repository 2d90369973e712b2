// One sheet of the single-part-type placement search per iteration, on one
// core: rectangles, a swim piece at 0/180, a slender part of any angle and
// an any-angle parallelogram, each without (arg 0) and with (arg 8) the
// nest extension. Counters: the array trials, the parts placed and the
// internal checks (error 652) that fired, which must stay 0. The goal is
// under 1 s per sheet without the extension and under 5 s with it.
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "nesting/tessala/engine/EngineState.h"
#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/engine/Pool.h"
#include "nesting/tessala/geometry/GeometryState.h"
#include "nesting/tessala/geometry/PartLists.h"
#include "nesting/tessala/geometry/Primitives.h"
#include "nesting/tessala/interface/InputStore.h"
#include "nesting/tessala/interface/Settings.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "nesting/tessala/nest/PlacedItems.h"
#include "nesting/tessala/nest/Shapes.h"
#include "nesting/tessala/place/PlaceSearch.h"
#include "nesting/tessala/place/PlaceState.h"

namespace {

using namespace tsl;

// Times the placement search on one sheet for four fixed part shapes. Each benchmark describes its
// part and sheet as a Job, and Run passes it to NestOne for every iteration and turns the totals
// into counters. NestOne builds the part and the sheet directly in the engine's records, then
// drives the placement passes itself. The engine keeps its state in globals, so everything is
// reset before each job and once more after the last.
struct Pt {
    double x, y;
};

// The count is set by hand from the points, before the area is computed.
NestPolygon* Polygon(const std::vector<Pt>& pts) {
    NestPolygon* p = NewPolygon();
    for (const Pt& q : pts) {
        PolyVertex* v = NewVertex();
        v->x = q.x;
        v->y = q.y;
        AppendVertex(p, v);
    }
    p->count = static_cast<int32_t>(pts.size());
    ComputePolygonArea(p);
    return p;
}

void Reset() {
    FreeHeapList();
    ResetEngine();
    ResetSettings();
    ResetInputStore();
    ResetNestModules();
    ResetPlacementGlobals();
}

// Angles are in radians; an empty list selects angle mode 8 in NestOne.
struct Job {
    std::vector<Pt> outline;
    std::vector<double> angles;  // none: any angle
    double width, length;
};

// Returns the parts placed; counts trials and internal checks.
int32_t NestOne(const Job& job, int32_t extension, int64_t* trials, int64_t* checks) {
    Reset();
    PartType* pt = NewPartType();
    pt->outline = Polygon(job.outline);
    // All three outlines have the same shape, so the job adds no spacing around the part, but each
    // is a polygon of its own.
    pt->cutOutline = CopyPolygon(pt->outline);
    pt->spacedOutline = CopyPolygon(pt->outline);
    // More than any sheet here can hold: the smallest part, 10 by 100, fits at most 4500 times by
    // area on 3000 by 1500. The sheet, not the quantity, ends the nest.
    pt->quantity = pt->quantityLeft = 100000;
    pt->angleMode = job.angles.empty() ? 8 : 0;
    for (double a : job.angles) {
        ValueNode* v = NewValueNode();
        v->value = a;
        AppendAngleNode(&pt->angles, v);
    }
    PartRef* ref = NewPartRef();
    ref->partType = pt;
    EngineState& e = Engine();
    // The one reference serves as the full part list, the run list and the sheet's list.
    e.allParts = e.runPartList = ref;
    PlaceRun().sheetPartList = ref;
    PlaceRun().quietProgress = 1;
    // The shape must exist before the next steps, which test it and read its box.
    MakeSingleShape(pt);
    pt->BoxLike = ShapeFillsBox(pt);
    const NestBox& b = pt->shapesByKind[0]->box;
    // The shorter box side, 50 for the 100 by 50 rectangle.
    Geo().limits.smallestPartWidth = std::fmin(b.width, b.height);
    StockSheet* sheet = NewStockSheet();
    sheet->width = sheet->usableX = job.width;
    sheet->length = sheet->usableY = job.length;
    e.singlePartType = 1;
    e.params.searchStage = 2;
    e.params.strategyCount = extension;
    SheetNest* nest = NewSheetNest();
    // An abort skips the remaining passes, so a job adds at most one to the checks; codes other
    // than 652 end it without being counted.
    try {
        InitPlacePasses();
        NextStockNumber();
        for (int32_t pass = 1; pass <= PlacePassCount(); ++pass) {
            SetPlacePass(pass);
            ResetPlaceState();
            UsedExtent() = NestBox();
            // Each pass starts on an empty sheet, so the parts returned are those of the last pass
            // run, not a sum.
            FreePlacedItemList(nest->items);
            nest->items = nullptr;
            PlacePartType(sheet, nest);
        }
    } catch (const EngineAbort& a) {
        if (a.code == 652) ++*checks;
    }
    *trials += PlaceModule().trialCount;
    return CountPlacedParts(nest->items);
}

void Run(benchmark::State& state, const Job& job) {
    int64_t trials = 0, checks = 0, parts = 0, runs = 0;
    for (auto _ : state) {
        parts += NestOne(job, static_cast<int32_t>(state.range(0)), &trials, &checks);
        ++runs;
    }
    // Trials and parts are averages per iteration, with the divisor held at 1 or more; the checks
    // stay a plain total so that a single one shows.
    state.counters["trials"] = benchmark::Counter(static_cast<double>(trials) / std::max<int64_t>(runs, 1));
    state.counters["parts"] = benchmark::Counter(static_cast<double>(parts) / std::max<int64_t>(runs, 1));
    state.counters["checks652"] = benchmark::Counter(static_cast<double>(checks));
    Reset();
}

void BM_Rectangles(benchmark::State& s) { Run(s, {{{0, 0}, {100, 0}, {100, 50}, {0, 50}}, {0, M_PI / 2}, 3000, 1500}); }
void BM_SwimPiece(benchmark::State& s) {
    std::vector<Pt> swim = {{0, 0}, {30, 0}, {38, 6}, {40, 20}, {34, 28}, {26, 24}, {20, 32}, {12, 26}, {4, 30}, {-2, 16}};
    // Scaled by three, the piece measures 126 by 96.
    for (Pt& p : swim) p = {p.x * 3, p.y * 3};
    Run(s, {swim, {0, M_PI}, 3000, 1500});
}
// No angles are listed here or for the parallelogram, which leaves the turn free.
void BM_SlenderPart(benchmark::State& s) { Run(s, {{{0, 0}, {10, 0}, {10, 100}, {0, 100}}, {}, 3000, 1500}); }
void BM_Parallelogram(benchmark::State& s) { Run(s, {{{0, 0}, {120, 0}, {180, 80}, {60, 80}}, {}, 3000, 1500}); }

// The argument reaches NestOne as the extension and becomes strategyCount. With one iteration, the
// reported time is that of a single sheet.
BENCHMARK(BM_Rectangles)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SwimPiece)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SlenderPart)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Parallelogram)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
