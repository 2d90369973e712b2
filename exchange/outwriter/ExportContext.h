// What the three drawing writers need of the exporter around them, so that
// they run without its window: units, tolerances, progress and the stop
// poll, the clock of the IGES date, and what a run reports back.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace outwriter {

class DxfDimensionSource;

struct ExportContext {
    int metric = 0;                 // 1: millimetres (every length times 25.4)
    double coordTolerance = 1e-5;   // decides the decimals of lengths
    double angleTolerance = 1e-5;   // decides the decimals of angles (radians)
    // Called after every entity with the running count.
    std::function<void(long count)> progress;
    // Progress texts of the loaders ("Processed flange %ld").
    std::function<void(const std::string& text)> status;
    // Polled after every entity; true ends the run (the file is completed).
    std::function<bool()> stop;
    // The dimensions a DXF export writes (none when null).
    DxfDimensionSource* dimensions = nullptr;
    // The IGES date and time; the system clock when empty.
    std::function<std::time_t()> clock;

    // Set by a writer.
    int exported = 0;       // 1 after a complete export
    long entities = 0;      // entities written
    bool interrupted = false;
    std::string error;      // why a run failed
    std::string note;       // what a load left out, for the caller to say

    double Scale() const { return metric == 1 ? 25.4 : 1.0; }
};

// Decimals for a tolerance: 1, plus one for every tenfold step while the
// tolerance is below 0.9. A tolerance that is not above 0 or not finite
// gives 10, and the rule never gives more than 10.
int PrecisionFor(double tolerance);

// The progress text of every writer, "Processed entity %ld".
std::string ProgressText(long count);
// The progress text of the text part loader, "Processed flange %ld".
std::string ProgressFlangeText(long count);

}  // namespace outwriter
