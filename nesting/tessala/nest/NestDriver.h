// The nest driver: the bodies of the three lifecycle calls (initialisation,
// the nesting run, the end of a job), the progress plan of a run, and the
// input preparation at the start of a run.
//
// A run applies the settings, converts the input, derives the working
// outlines and shapes, orders the parts, runs the sheet loop, builds the
// final layouts, turns them into the host's frame and writes the reports.
#pragma once

#include <cstdint>
#include <string>

namespace tsl {

class ProgressSink;

// Body of NInitNest. Returns 1; fatal errors end it by EngineAbort.
int32_t InitNestWorker(const std::string& systemDirectory, const std::string& workDirectory);
// Body of NStartNest: the result code of the run (-1, or a warning that
// counts). A second call on the same job returns the stored result.
int32_t RunNest();
// Body of NEndNest.
void EndNestWorker();
// Forgets the work lists and settings that the geometry modules keep
// between calls (arc memory, corner expansion, simplification lists, slide
// sweep, keyed points, relation sweep). Their records are pool blocks, so
// this follows every FreeHeapList: at NInitNest, at NEndNest and on the
// abort path.
void ResetNestModules();

// Called once per run with the run's part list when its shapes are final,
// just before the sheet loop (a test probe; null: nothing is called).
using ShapesReadyHook = void (*)(struct PartRef* runPartList);
void SetShapesReadyHook(ShapesReadyHook hook);

void SetProgressWindow(ProgressSink* sink);
// Kind 1 plans the steps of a nest and sends the total; other kinds send 0.
void ProgressPlan(int32_t kind, int32_t stage);
void ProgressStep(int32_t step);

// The start of the run's input preparation: closes the open input records,
// adapts the part gap for irregular stocks, writes input.dat, reads
// quill.sys and quill.tol, writes setting.dat, and turns the packing
// direction for quarter-turn corners.
void PrepareNestInput();

// The layout steps after the sheet loop, in their fixed order.
void BuildLayouts();
// The counters and lists of the layout expansion and the cluster part types.
void ResetLayoutCounters();

}  // namespace tsl
