/*
 * Holds the process-wide tolerance values and an error count that both report functions raise
 * before they call the hook, if one is set.
 */
#include "exchange/floatgeom/MathGuard.h"
#include "exchange/floatgeom/Tolerances.h"

namespace floatgeom {

float KernelCoordTolerance = 0.0001f;
float KernelCoordToleranceSquared = 1e-8f;
float KernelAngleTolerance = 1.7453292e-5f;
float ImportCoordTolerance = 0.001f;
float ImportAngleTolerance = 0.001047f;
float ImportCurveTolerance = 0.05f;
float SpaceTolerance = 1e-17f;

// Repeats the initializers above value for value, so a changed default must be changed in both
// places.
void ResetTolerances() {
    KernelCoordTolerance = 0.0001f;
    KernelCoordToleranceSquared = 1e-8f;
    KernelAngleTolerance = 1.7453292e-5f;
    ImportCoordTolerance = 0.001f;
    ImportAngleTolerance = 0.001047f;
    ImportCurveTolerance = 0.05f;
    SpaceTolerance = 1e-17f;
}

namespace {
MathErrorHook g_hook = nullptr;
int g_count = 0;
}  // namespace

void SetMathErrorHook(MathErrorHook hook) { g_hook = hook; }
int MathErrorCount() { return g_count; }
void ResetMathErrors() { g_count = 0; }

// Passes the module name "Math" and a true end flag, both of which ReportGeomError leaves to its
// caller.
void ReportMathError(int code) {
    ++g_count;
    if (g_hook) g_hook("Math", code, true);
}

void ReportGeomError(const char* module, int code, bool end) {
    ++g_count;
    if (g_hook) g_hook(module, code, end);
}

}  // namespace floatgeom
