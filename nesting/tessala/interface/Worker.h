// The export boundary: where engine bodies run (a worker thread for the job
// calls and inquiries, the caller's thread for the input calls), how a fatal
// error or a stop that unwound the engine is turned into the call's result,
// and the interface state between calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "nesting/tessala/interface/Progress.h"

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

// True on a thread that runs engine code for the host while the host's
// thread waits (the job and inquiry workers, the progress dialog's worker).
bool OnEngineWorker();

// The nest of NStartNest as a progress front end runs it: `body` behind
// the export boundary, reporting to the front end's sink from the worker,
// which asks the dialog to close when the body returns.
class GuardedNestRun final : public NestRun {
public:
    explicit GuardedNestRun(std::function<void()> body) : body_(std::move(body)) {}
    ~GuardedNestRun() override { Wait(); }
    GuardedNestRun(const GuardedNestRun&) = delete;
    GuardedNestRun& operator=(const GuardedNestRun&) = delete;

    void Start(ProgressSink& sink) override;
    void RunHere(ProgressSink& sink) override;
    bool RequestStop() override { return PostStopRequest(); }
    void Wait() override;
    bool Started() const override { return ProgressTotalSent(); }
    bool Begun() const override { return begun_; }

private:
    void Run(ProgressSink& sink);

    std::function<void()> body_;
    std::thread worker_;
    std::atomic<bool> begun_{false};
};

}  // namespace tsl
