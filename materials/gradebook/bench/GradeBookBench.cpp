// 10,000 bend deductions on a material file of 7 angles x 18 thicknesses x
// 18 V-widths, every cell filled (goal: below 0.5 ms per call on one core),
// and the material check against 5,000 material names through JobStore
// (ms per call reported).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "materials/gradebook/Material.h"
#include "platform/com/Com.h"
#include "platform/core/Crt.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/win/Dialog.h"

namespace {

namespace fs = std::filesystem;

// Builds a throwaway application folder with one generated material file. Each benchmark declares
// it first, so the environment is set before Material is constructed and the folder is removed
// after Material is gone.
struct Root {
    fs::path dir;
    Root() {
        // mkdtemp replaces the six X characters in place, so t holds the real folder name only
        // after the call.
        std::string t = (fs::temp_directory_path() / "gradebook-bench-XXXXXX").string();
        ::mkdtemp(t.data());
        dir = t;
        ::setenv("KORVEN_ROOT", t.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", t.c_str(), 1);
        std::ofstream(dir / "win.ini") << "[Morvalen]\nQXZ_DEFAULT_APP_PATH=c:\\App\\\n";
        win::SetUnattended(true);
        const int angles[] = {30, 45, 60, 90, 120, 135, 150};
        const double ts[] = {0.5, 0.8, 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10, 12, 15, 20, 25, 30};
        const int vs[] = {4, 6, 7, 8, 10, 12, 14, 16, 18, 20, 25, 32, 40, 50, 63, 80, 100, 125};
        std::string fel = "(DEFINE ((TYPE MATERIAL_V1.0 )\r\n\t(MATERIAL_TYPE \"CRS-1\")\r\n"
                          "\t(TENSILE_STRENGTH 32.0003)\r\n\t(COLUMNS ( \"ANGLE\" \"THICKNESS\"";
        for (int v : vs) fel += " \"" + std::to_string(v) + "\"";
        fel += " ))\r\n\t(ENTRIES (\r\n";
        for (int a : angles) {
            for (double t : ts) {
                fel += plat::FormatC("\t\t(%d %.2f", a, t);
                // Deductions grow with thickness and V-width and shrink as the angle opens: 90
                // degrees, thickness 1 and V 10 give 1 * (1.5 + 0.05) * 90 / 90, written as
                // 1.5500.
                for (int v : vs) fel += plat::FormatC(" %.4f", t * (1.5 + v / 200.0) * (180 - a) / 90);
                fel += ")\r\n";
            }
            fel += "\r\n";
        }
        fel += "))))";
        const fs::path file = dir / "c" / "App" / "MaterialType" / "CRS-1" / "Air" / "CRS-1.FEL";
        fs::create_directories(file.parent_path());
        // Binary mode keeps the \r\n line ends as written, and the temporary stream closes the
        // file at the end of this statement.
        std::ofstream(file, std::ios::binary) << fel;
    }
    ~Root() {
        // With an error code remove_all reports failure without throwing a filesystem error out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_GetBendDeduction(benchmark::State& state) {
    Root root;
    Material m;
    char type[] = "CRS-1";
    int i = 0;
    for (auto _ : state) {
        // The inputs stay inside the table: angles 40 to 139, thicknesses 0.6 to 14.6, V-widths 5
        // to 102.2. The periods 100, 29 and 37 share no factor, so no combination repeats within
        // the 10,000 calls.
        const double angle = 40 + (i % 100);
        const double t = 0.6 + (i % 29) * 0.5;
        const double v = 5 + (i % 37) * 2.7;
        benchmark::DoNotOptimize(m.GetBendDeduction(type, angle, t, v, t * 1.2, 2));
        ++i;
    }
    // The rate is thousands of calls per second, and inverting it gives milliseconds per call:
    // 10,000 calls in 2 s make 10 / 2 = 5, inverted 0.2 ms.
    state.counters["ms_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3, benchmark::Counter::kIsRate |
                                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetBendDeduction)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_CheckMaterialData(benchmark::State& state) {
    Root root;
    win::CoInitialize(nullptr);
    // Registration has to finish before the first check asks COM for the server's objects, hence
    // the wait.
    plat::WaitProgram(plat::StartProgram({(plat::ExecutableFolder().parent_path() / "bin" / "JobStore").string(),
                                          "-RegServer"}));
    const fs::path mdb = root.dir / "c" / "App" / "VexTemp" / "Material.mdb";
    fs::create_directories(mdb.parent_path());
    sqlite3* db = nullptr;
    sqlite3_open(mdb.c_str(), &db);
    std::ifstream sql(GRADEBOOK_SQL);
    const std::string script((std::istreambuf_iterator<char>(sql)), std::istreambuf_iterator<char>());
    sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
    // The recursive query counts x from 1 to 5000 and inserts one row for each, BULK-1 to
    // BULK-5000, on top of whatever the script put in.
    sqlite3_exec(db,
                 "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5000) "
                 "INSERT INTO TB_RAWMA SELECT 'BULK-' || x, 'CRS-2', x * 0.01, 0, 0, 'NONE' FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Material m;
    for (auto _ : state) {
        // The arguments are writable buffers and pointers, so they are set afresh in each pass and
        // every call starts from the same input.
        char name[31] = "", type[11] = "CRS-1";
        double t = 1.5, s = 0;
        benchmark::DoNotOptimize(m.CheckMaterialData(name, type, &t, &s, 1));
    }
    state.counters["ms_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    win::CoUninitialize();
}
BENCHMARK(BM_CheckMaterialData)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
