// Bend-table lookup: 100 bends over a folder of 200 tables of 100 rows,
// where only the last listed table matches. The bends come in runs of ten
// equal bends, as a part's parallel bends do; the remembered result must
// answer the repeats, which shows as about 20 table reads per bend (200 per
// distinct bend) rather than 200.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "apps/sheetsolver/fold/BendLookup.h"
#include "apps/sheetsolver/setup/AppSettings.h"
#include "platform/core/Profile.h"

namespace {

namespace fs = std::filesystem;

fs::path MakeFolder() {
    std::string pattern = (fs::temp_directory_path() / "fold-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    const fs::path root = pattern;
    ::setenv("KORVEN_ROOT", root.c_str(), 1);
    const fs::path folder = root / "c" / "bend";
    fs::create_directories(folder);
    win::WriteProfileString(plat::kMorvalenSection, "QXZ_DEFAULT_BENDING_PATH", "C:\\BEND\\");
    std::string dir;
    for (int t = 0; t < 200; ++t) {
        char fileText[16], nameText[16];
        std::snprintf(fileText, sizeof fileText, "t%d.tab", t);
        std::snprintf(nameText, sizeof nameText, "TABLE%d", t);
        const std::string file = fileText, name = nameText;
        std::ofstream out(folder / file, std::ios::binary);
        // Every table but the last is for another thickness.
        out << "@T" << t << "\r\nP\r\n3\r\nD\r\n0\r\n0\r\nSTEEL\r\n" << (t == 199 ? "1" : "2") << "\r\n";
        for (int r = 0; r < 100; ++r) out << (r + 1) << "@@@" << (r + 1) * 3.14159265 / 180 * 2.3 << "@@@\r\n";
        char rec[34];
        std::memset(rec, ' ', sizeof rec);
        std::memcpy(rec, name.c_str(), name.size() + 1);
        std::memcpy(rec + 21, file.c_str(), file.size() + 1);
        dir.append(rec, sizeof rec);
    }
    std::ofstream(folder / "VIRTUAL.DIR", std::ios::binary) << dir;
    return root;
}

void BM_LookupHundredBends(benchmark::State& state) {
    const fs::path root = MakeFolder();
    AppSettings settings;
    settings.SetUnitsFactor(1.0);
    std::uint64_t reads = 0, bends = 0;
    for (auto _ : state) {
        BendLookup lookup(&settings);
        for (int b = 0; b < 100; ++b) {
            double k = 0;
            const double degrees = 10 + (b / 10) * 7;
            benchmark::DoNotOptimize(lookup.Lookup(1, 3, degrees * 3.141592653589793 / 180, &k));
        }
        reads += lookup.TablesRead();
        bends += 100;
    }
    state.counters["reads_per_bend"] = static_cast<double>(reads) / static_cast<double>(bends);
    fs::remove_all(root);
}
BENCHMARK(BM_LookupHundredBends)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
