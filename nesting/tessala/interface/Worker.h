// The export boundary: where engine bodies run (a worker thread for the job
// calls and inquiries, the caller's thread for the input calls), how a fatal
// error or a stop that unwound the engine is turned into the call's result,
// and the interface state between calls.
#pragma once

#include <cstdint>
#include <functional>

namespace tsl {

// -1 no fatal error and no stop, 0 the user stopped, >0 the error number.
int32_t ApiResult();
void SetApiResult(int32_t code);

// After a fatal error or a stop the engine is reset: only NEndNest and
// NInitNest are taken until one of them runs.
bool EngineAborted();
int32_t AbortedCode();
void ClearAborted();

// Runs `body` with the C locale; an EngineAbort (or any other exception) is
// caught here, the abort path runs, and the code becomes ApiResult.
void RunGuarded(const std::function<void()>& body);
// ApiResult := -1, then RunGuarded(body) on a new worker thread, joined.
int32_t RunOnWorkerThread(const std::function<void()>& body);
// ApiResult := -1, then RunGuarded(body) on this thread.
int32_t RunOnCaller(const std::function<void()>& body);

}  // namespace tsl
