// Call round trips of the sample object: across the socket to the local
// server (goal: 20,000 Add calls per second or more on one core) and in
// process. Runs in a temporary root with the sample servers registered.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/com/Com.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/com/sample/ComSample.h"
#include "platform/com/sample/SampleObject.h"

namespace {

namespace fs = std::filesystem;
using namespace win;

// Prepares the temporary root once for the whole run and deletes it at exit.
struct Setup {
    fs::path root;
    Setup() {
        // mkdtemp replaces the trailing X characters in place, so t holds the real folder name
        // only after the call and root is assigned afterwards.
        std::string t = (fs::temp_directory_path() / "com-bench-XXXXXX").string();
        ::mkdtemp(t.data());
        root = t;
        ::setenv("KORVEN_ROOT", t.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", t.c_str(), 1);
        ::setenv("KORVEN_COM_IDLE_MS", "500", 1);
        CoInitialize(nullptr);
        const fs::path bin = plat::ExecutableFolder().parent_path() / "bin";
        plat::WaitProgram(plat::StartProgram({(bin / "ComSample").string(), "-RegServer"}));
        // The library is loaded only to run its registration function and is closed again. If it
        // cannot be loaded, this registration step is skipped.
        void* h = ::dlopen((bin / "libComSampleInproc.so").c_str(), RTLD_NOW);
        if (h) {
            reinterpret_cast<HRESULT (*)()>(::dlsym(h, "DllRegisterServer"))();
            ::dlclose(h);
        }
    }
    ~Setup() {
        std::error_code ec;
        // The error_code overload reports failure without throwing a filesystem exception out of
        // the destructor.
        fs::remove_all(root, ec);
    }
};

void AddCalls(benchmark::State& state, const CLSID& clsid, DWORD context) {
    // Being a function-local static, the setup is shared by both benchmarks and built on the first
    // call, outside the timed loop.
    static Setup setup;
    comsample::IComSample* s = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, context, comsample::IID_IComSample, reinterpret_cast<void**>(&s)))) {
        state.SkipWithError("cannot create the sample object");
        return;
    }
    LONG r = 0;
    // The object is created before the loop and released after it, so only the Add calls are
    // timed.
    for (auto _ : state) {
        s->Add(1, 2, &r);
        benchmark::DoNotOptimize(r);
    }
    // Counting one item per iteration makes the report show calls per second.
    state.SetItemsProcessed(state.iterations());
    s->Release();
}

void BM_AddAcrossTheSocket(benchmark::State& state) {
    AddCalls(state, comsample::CLSID_ComSample, CLSCTX_LOCAL_SERVER);
}
void BM_AddInProcess(benchmark::State& state) {
    AddCalls(state, comsample::CLSID_ComSampleInproc, CLSCTX_INPROC_SERVER);
}

BENCHMARK(BM_AddAcrossTheSocket);
BENCHMARK(BM_AddInProcess);

}  // namespace

BENCHMARK_MAIN();
