// The nest driver: the bodies of the three lifecycle calls (initialisation,
// the nesting run, the end of a job), the progress plan of a run, and the
// input preparation at the start of a run.
//
// The run is built up in stages: this driver performs the settings copy,
// the input preparation's dumps, the progress and timing bookkeeping and
// the result check; the conversion of the input, the shapes, the sheet loop
// and the final layouts join it where marked. Until they do, a run places
// nothing, records no layout, and ends as every run without a layout ends:
// with error 201.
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

void SetProgressWindow(ProgressSink* sink);
// Kind 1 plans the steps of a nest and sends the total; other kinds send 0.
void ProgressPlan(int32_t kind, int32_t stage);
void ProgressStep(int32_t step);

// The start of the run's input preparation: closes the open input records,
// adapts the part gap for irregular stocks, writes input.dat, reads
// quill.sys and quill.tol, writes setting.dat, and turns the packing
// direction for quarter-turn corners.
void PrepareNestInput();

// The result check after the layouts: no layout at all is error 205 when a
// stock size was rejected for a low utilisation, else 201.
void FinishResults();

}  // namespace tsl
