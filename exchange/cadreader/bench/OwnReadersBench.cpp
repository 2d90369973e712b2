// The own readers: a 50 MB DXF of 1,000,000 entities on 2,000 layers with
// 10,000 inserts through Load3DToZentrova beside the drawing-library road
// (ConvertDXFToPart) on the same file in the same run, a SPLINE of 1,000
// control points, and a CADL drawing of 100,000 statements.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "exchange/cadreader/CadReader.h"
#include "exchange/cadreader/ImportDriver.h"
#include "exchange/cadreader/annotation/ImpDrawing.h"
#include "exchange/cadreader/geometry/PatternRecogniser.h"
#include "exchange/cadreader/readers/ImpDxf.h"
#include "platform/core/Profile.h"

namespace {

namespace fs = std::filesystem;

// Removed when the run ends.
struct TempDir {
    fs::path path;
    // The error_code overload keeps a failed removal from throwing, since an exception leaving a
    // destructor would end the program.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The first call runs the lambda, which makes the folders and sets the environment variable and
// the profile entry; later calls only return the path. The static lives until normal exit, so
// benchmarks can share the files in it.
fs::path Dir() {
    static const TempDir dir{[] {
        // The process id keeps runs going on at the same time out of each other's directory.
        fs::path d = fs::temp_directory_path() / ("cadreader-own-bench-" + std::to_string(::getpid()));
        fs::create_directories(d / "parts");
        ::setenv("KORVEN_ROOT", d.c_str(), 1);
        win::WriteProfileString("Morvalen", "QXZ_DEFAULT_PART_PATH", (d / "parts").string().append("/").c_str());
        return d;
    }()};
    return dir.path;
}

// Four fixed decimals, so 2415 is written as 2415.0000. The largest value passed is 6997, nine
// characters, well within the buffer.
std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", v);
    return b;
}

// 1,000,000 entities: lines, arcs, circles and closed polylines on 2,000
// layers, 50 blocks and 10,000 inserts of them (a tenth of them arrays).
const std::string& LargeDxf() {
    // Written on the first call and then shared by both DXF benchmarks. The stream is closed when
    // the lambda returns, so the file is complete before a caller gets its path.
    static const std::string path = [] {
        const std::string p = (Dir() / "large.dxf").string();
        std::ofstream o(p, std::ios::binary);
        o << "0\nSECTION\n2\nBLOCKS\n";
        for (int b = 0; b < 50; ++b) {
            o << "0\nBLOCK\n2\nB" << b << "\n8\n0\n10\n0\n20\n0\n";
            for (int k = 0; k < 5; ++k)
                o << "0\nLINE\n8\n0\n10\n" << k << "\n20\n0\n11\n" << k + 1 << "\n21\n" << b % 7 << "\n";
            o << "0\nENDBLK\n";
        }
        o << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
        // Entities sit on a grid 1000 wide with a spacing of 7: i = 2345 gives x = 2415, y = 14
        // and layer L345.
        for (int i = 0; i < 1000000; ++i) {
            const std::string layer = "L" + std::to_string(i % 2000);
            const double x = (i % 1000) * 7.0, y = (i / 1000) * 7.0;
            // Every hundredth entity is an insert, and the blocks are taken in turn: i = 1200
            // places B12 on layer L1200, turned by 120 degrees.
            if (i % 100 == 0) {
                o << "0\nINSERT\n2\nB" << (i / 100) % 50 << "\n8\n" << layer << "\n10\n" << Num(x) << "\n20\n" << Num(y)
                  << "\n50\n" << (i % 360) << "\n";
                if (i % 1000 == 0) o << "70\n2\n71\n2\n44\n10\n45\n10\n";
                continue;
            }
            // The inserts are all multiples of 4, so they come out of the LINE share: 240,000
            // lines remain beside 250,000 each of arcs, circles and polylines.
            switch (i % 4) {
                case 0:
                    o << "0\nLINE\n8\n" << layer << "\n10\n" << Num(x) << "\n20\n" << Num(y) << "\n11\n" << Num(x + 3)
                      << "\n21\n" << Num(y + 1) << "\n";
                    break;
                case 1:
                    o << "0\nARC\n8\n" << layer << "\n10\n" << Num(x) << "\n20\n" << Num(y) << "\n40\n2\n50\n10\n51\n"
                      << 100 + i % 200 << "\n";
                    break;
                case 2:
                    o << "0\nCIRCLE\n8\n" << layer << "\n10\n" << Num(x) << "\n20\n" << Num(y) << "\n40\n1.5\n";
                    break;
                default:
                    // Flag 1 closes the three vertices, and the bulge 0.4 follows the second
                    // vertex, so it curves the side from the second to the third.
                    o << "0\nLWPOLYLINE\n8\n" << layer << "\n90\n3\n70\n1\n10\n" << Num(x) << "\n20\n" << Num(y)
                      << "\n10\n" << Num(x + 4) << "\n20\n" << Num(y) << "\n42\n0.4\n10\n" << Num(x + 2) << "\n20\n"
                      << Num(y + 3) << "\n";
            }
        }
        o << "0\nENDSEC\n0\nEOF\n";
        return p;
    }();
    return path;
}

void BM_LargeDxfOwnRoad(benchmark::State& state) {
    // Fetched before the loop, so writing the file is not timed, whichever of the two benchmarks
    // runs first.
    const std::string& in = LargeDxf();
    for (auto _ : state) benchmark::DoNotOptimize(Load3DToZentrova(1, in.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(in)));
}
// One fixed iteration keeps the library from repeating this long run to fill its minimum time.
BENCHMARK(BM_LargeDxfOwnRoad)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LargeDxfDrawingLibraryRoad(benchmark::State& state) {
    const std::string& in = LargeDxf();
    const std::string out = (Dir() / "large-dp.prt").string();
    for (auto _ : state) benchmark::DoNotOptimize(ConvertDXFToPart(in.c_str(), out.c_str(), 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(in)));
}
BENCHMARK(BM_LargeDxfDrawingLibraryRoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// One SPLINE of n control points read by the own reader.
void BM_Spline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string p = (Dir() / "spline.dxf").string();
    {
        std::ofstream o(p, std::ios::binary);
        o << "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n71\n3\n";
        // A clamped cubic needs n + 4 knots with four equal ones at each end. For n = 1000 they
        // run 0, 0, 0, 0, 1, 2 and so on to 996, then 997 four times.
        for (int k = 0; k < n + 4; ++k) o << "40\n" << (k < 4 ? 0 : k > n - 1 ? n - 3 : k - 3) << "\n";
        for (int k = 0; k < n; ++k)
            o << "10\n" << k << "\n20\n" << ((k * 37) % 11) << "\n30\n0\n";
        o << "0\nENDSEC\n0\nEOF\n";
    }
    for (auto _ : state) {
        cadreader::Impfile file;
        file.Open(p.c_str());
        cadreader::ImpDxf reader(&file, 0, 0);
        // The three stores are owned here so that each iteration frees them. Being declared after
        // the reader and the file, they are destroyed before both.
        std::unique_ptr<floatgeom::GeomList> list(reader.Stores().list);
        std::unique_ptr<cadreader::ImpDrawing> drawing(reader.Stores().drawing);
        std::unique_ptr<cadreader::PatternRecogniser> patterns(reader.Stores().patterns);
        while (!reader.Read()) {
        }
        benchmark::DoNotOptimize(patterns->Count());
    }
}
BENCHMARK(BM_Spline)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Cadl(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string p = (Dir() / "drawing.cdl").string();
    {
        std::ofstream o(p, std::ios::binary);
        for (int i = 0; i < n; ++i) {
            const double x = (i % 300) * 5.0, y = (i / 300) * 5.0;
            // Odd statements are lines and even ones circles, 50,000 of each for n = 100,000. For
            // i = 301 the line runs from 5,5 to 8,6.
            if (i % 2) o << "LINE," << x << "," << y << ",0," << x + 3 << "," << y + 1 << ",0,,1,1," << i % 7 << ",1\n";
            else o << "CIRCLE," << x << "," << y << ",0,1.5\n";
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(Load3DToZentrova(2, p.c_str()));
}
BENCHMARK(BM_Cadl)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
