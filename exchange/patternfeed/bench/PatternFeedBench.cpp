// IPatEnum::Open of a 1000 x 1000 grid of rectangles (four million lines):
// the time of one open and the process's peak resident memory (goal: under
// 2 s and 400 MB on one core).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include "exchange/patternfeed/PatEnum.h"
#include "exchange/patternfeed/tests/SptBuilder.h"
#include "platform/com/Com.h"

namespace {

using namespace win;

void OpenGrid(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "patternfeed-grid.spt";
    {
        using sptbuild::Make;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Open reads it. Record 1 is a grid array linked to record 2, a 10 by 6
        // base-only rectangle; steps of 12 and 8 leave gaps of 2.
        std::ofstream(path, std::ios::binary)
            << sptbuild::File({Make(11, 0, 0, {12, 8, 1000, 1000, 0}, 0x1, 2), Make(14, 0, 0, {10, 6, 0}, 0x2)});
    }
    void* lib = ::dlopen(PATTERNFEED_LIB, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        state.SkipWithError("libPatternFeed.so not found");
        return;
    }
    // Taking the class factory straight from the library's export needs no registry entry.
    auto getClass = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(::dlsym(lib, "DllGetClassObject"));
    IClassFactory* cf = nullptr;
    getClass(patternfeed::CLSID_PatEnum, IID_IClassFactory, reinterpret_cast<void**>(&cf));
    patternfeed::IPatEnum* e = nullptr;
    cf->CreateInstance(nullptr, patternfeed::IID_IPatEnum, reinterpret_cast<void**>(&e));
    const std::u16string wide = plat::com::Utf16(path.string());
    std::int32_t count = 0;
    for (auto _ : state) {
        if (e->Open(wide.c_str()) != S_OK) {
            state.SkipWithError("open failed");
            break;
        }
        e->GetCount(&count);
        // Closing inside the loop makes each pass start with nothing open; its cost and GetCount's
        // are part of the measured time.
        e->Close();
    }
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    state.counters["elements"] = count;
    // Linux reports ru_maxrss in kilobytes. It is a high-water mark for the whole process, so it
    // covers both passes.
    state.counters["peak_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    e->Release();
    cf->Release();
    std::filesystem::remove(path);
}
BENCHMARK(OpenGrid)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
