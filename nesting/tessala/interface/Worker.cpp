// Export boundary and worker threads (see Worker.h).
#include "nesting/tessala/interface/Worker.h"

#include <atomic>
#include <exception>
#include <new>
#include <string>
#include <thread>

#include "nesting/tessala/engine/Errors.h"
#include "nesting/tessala/interface/Progress.h"
#include "nesting/tessala/nest/NestDriver.h"
#include "platform/core/Crt.h"

namespace tsl {
namespace {

// Written by the worker before it ends and read by the host's thread after
// the join (or by the dialog's thread after its wait).
std::atomic<int32_t> g_apiResult{0};
bool g_aborted = false;
int32_t g_abortedCode = 0;
thread_local bool t_engineWorker = false;

// Marks the calling thread as an engine worker for the scope.
class WorkerScope {
public:
    WorkerScope() : saved_(t_engineWorker) { t_engineWorker = true; }
    ~WorkerScope() { t_engineWorker = saved_; }
    WorkerScope(const WorkerScope&) = delete;
    WorkerScope& operator=(const WorkerScope&) = delete;

private:
    bool saved_;
};

void Abort(int32_t code) {
    AbortNest(code);
    g_apiResult = code;
    g_aborted = true;
    g_abortedCode = code;
}

// An exception the engine does not raise itself is an internal error: it is
// logged like one (when the log can be written) before the abort path.
int32_t LogUnexpected(const char* what) {
    try {
        ReportError(652, std::string("EXC ") + what);
    } catch (const EngineAbort& a) {
        return a.code;
    } catch (...) {
    }
    return 652;
}

}  // namespace

int32_t ApiResult() { return g_apiResult; }
void SetApiResult(int32_t code) { g_apiResult = code; }
bool EngineAborted() { return g_aborted; }
int32_t AbortedCode() { return g_abortedCode; }

void ClearAborted() {
    g_aborted = false;
    g_abortedCode = 0;
}

void RunGuarded(const std::function<void()>& body) {
    try {
        plat::ScopedCLocale cLocale;
        body();
    } catch (const EngineAbort& a) {
        Abort(a.code);
    } catch (const std::bad_alloc&) {
        // Nothing can be logged without memory.
        Abort(500);
    } catch (const std::exception& ex) {
        Abort(LogUnexpected(ex.what()));
    } catch (...) {
        Abort(LogUnexpected("unknown"));
    }
}

int32_t RunOnWorkerThread(const std::function<void()>& body) {
    g_apiResult = -1;
    std::thread worker([&body] {
        WorkerScope scope;
        RunGuarded(body);
    });
    worker.join();
    return g_apiResult;
}

int32_t RunOnCaller(const std::function<void()>& body) {
    g_apiResult = -1;
    RunGuarded(body);
    return g_apiResult;
}

bool OnEngineWorker() { return t_engineWorker; }

void GuardedNestRun::Start(ProgressSink& sink) {
    if (begun_.exchange(true)) return;
    worker_ = std::thread([this, &sink] { Run(sink); });
}

void GuardedNestRun::RunHere(ProgressSink& sink) {
    if (begun_.exchange(true)) return;
    Run(sink);
}

void GuardedNestRun::Run(ProgressSink& sink) {
    SetApiResult(-1);
    WorkerScope scope;
    RunGuarded([this, &sink] {
        SetProgressWindow(&sink);
        body_();
        // The dialog goes when NStartNest returns: the engine must not keep
        // its address.
        SetProgressWindow(nullptr);
        sink.OnRunEnded();
    });
}

void GuardedNestRun::Wait() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace tsl
