// The exporter's writers and part loader at size, one core:
// - each writer on 10^6 elements (two lines to one arc), MB/s of output;
// - the DXF writer against python3-ezdxf writing the same entities in the
//   same run (counter ezdxf_ratio, the goal is 20 or more);
// - IGES, with its temporary parameter copy, per entity against DXF
//   (counter iges_per_dxf, the goal is 1.5 or less);
// - loading a part of 10^6 segments (goal: 2 M segments/s or more).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exchange/outwriter/CadlWriter.h"
#include "exchange/outwriter/CamPartLoader.h"
#include "exchange/outwriter/DxfWriter.h"
#include "exchange/outwriter/ExportDriver.h"
#include "exchange/outwriter/IgesWriter.h"
#include "lib/prtfile/CamPartFile.h"

namespace {

namespace fs = std::filesystem;
constexpr int kElements = 1000000;
constexpr int kEzdxfElements = 200000;  // ezdxf keeps every entity as an object

fs::path Scratch(const std::string& name) {
    return fs::temp_directory_path() / ("outwriter-bench-" + std::to_string(::getpid()) + "-" + name);
}

// Two lines to one arc, as the ezdxf script builds them.
std::unique_ptr<imp::GeomList> Drawing(int n) {
    outwriter::UseExporterTolerances();
    auto list = std::make_unique<imp::GeomList>();
    for (int i = 0; i < n; ++i) {
        const double x = i * 0.001;
        if (i % 3 == 2) {
            const double r = 1 + (i % 7) / 10.0, a = (i % 360) * M_PI / 180;
            const Point3d c(x, 5, 0);
            const std::uint32_t attr = list->SetAttributes(0.0, 1, 1);
            list->AddArcAxis(Point3d(x + r * std::cos(a), 5 + r * std::sin(a), 0), Vector3d(0, 0, 1.0), c, 3, attr);
        } else {
            imp::GeomElem e(Point3d(x, 0, 0), Point3d(x + 1, 2, 0));
            e.Set(0.0, 1, 1, 1.0, nullptr);
            list->AddLine(e, 3);
        }
    }
    return list;
}

enum Kind { kDxf, kIges, kCadl };

// One run of a writer into a real file; bytes written.
std::uintmax_t WriteOnce(imp::GeomList& list, Kind kind, const fs::path& out) {
    std::FILE* f = std::fopen(out.c_str(), "wb");
    outwriter::ExportContext ctx;
    int ok = 0;
    switch (kind) {
        case kDxf: ok = outwriter::WriteDxf(list, f, 1, 0, ctx); break;
        case kIges: ok = outwriter::WriteIges(list, f, "BENCH", 1, 0, ctx); break;
        case kCadl: ok = outwriter::WriteCadl(list, f, 1, 0, ctx); break;
    }
    std::fclose(f);
    if (!ok) return 0;
    return fs::file_size(out);
}

void BM_Writer(benchmark::State& state, Kind kind) {
    auto list = Drawing(kElements);
    const fs::path out = Scratch("writer");
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        bytes = WriteOnce(*list, kind, out);
        if (bytes == 0) state.SkipWithError("the write failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(kElements) * state.iterations());
    fs::remove(out);
}
BENCHMARK_CAPTURE(BM_Writer, dxf, kDxf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Writer, iges, kIges)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Writer, cadl, kCadl)->Unit(benchmark::kMillisecond)->UseRealTime();

double Seconds(const std::function<void()>& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Building the list and writing it, against ezdxf building and saving.
void BM_DxfAgainstEzdxf(benchmark::State& state) {
    const fs::path ours = Scratch("ours.dxf"), theirs = Scratch("ezdxf.dxf");
    double mine = 0, python = 0;
    for (auto _ : state) {
        mine = Seconds([&] {
            auto list = Drawing(kEzdxfElements);
            WriteOnce(*list, kDxf, ours);
        });
        const std::string cmd = "/usr/bin/python3 " OUTWRITER_BENCH_DIR "/ezdxf_write.py " +
                                std::to_string(kEzdxfElements) + " " + theirs.string();
        std::FILE* p = ::popen(cmd.c_str(), "r");
        if (p == nullptr || std::fscanf(p, "%lf", &python) != 1) state.SkipWithError("ezdxf did not run");
        if (p) ::pclose(p);
    }
    state.counters["ezdxf_ratio"] = mine > 0 ? python / mine : 0;
    state.counters["ours_s"] = mine;
    state.counters["ezdxf_s"] = python;
    fs::remove(ours);
    fs::remove(theirs);
}
BENCHMARK(BM_DxfAgainstEzdxf)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IgesAgainstDxf(benchmark::State& state) {
    auto list = Drawing(kElements);
    const fs::path out = Scratch("ratio");
    double dxf = 0, iges = 0;
    for (auto _ : state) {
        dxf += Seconds([&] { WriteOnce(*list, kDxf, out); });
        iges += Seconds([&] { WriteOnce(*list, kIges, out); });
    }
    state.counters["iges_per_dxf"] = dxf > 0 ? iges / dxf : 0;
    fs::remove(out);
}
BENCHMARK(BM_IgesAgainstDxf)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A rectangle repeated 250,000 times: 10^6 lines.
void BM_LoadPart(benchmark::State& state) {
    const fs::path part = Scratch("big.prt");
    {
        prt::CamPartWriter w;
        w.SetExtents(1000.0f, 1000.0f);
        const float repeat[] = {5.0f, 0.0f, 250000.0f}, rectangle[] = {4.0f, 3.0f, 0.0f};
        w.Add(10, 0, 0, 0, repeat);
        w.Add(3, 0, 0, 0, rectangle);
        std::vector<std::uint8_t> bytes;
        w.Pack(bytes, nullptr);
        std::FILE* f = std::fopen(part.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::int64_t segments = 0;
    for (auto _ : state) {
        imp::GeomList list;
        outwriter::CamPartLoader loader(part.string(), list, 0);
        if (!loader.Load()) state.SkipWithError(loader.Message().c_str());
        segments = loader.Ring().Count();
        loader.ToGeomList();
    }
    state.SetItemsProcessed(segments * state.iterations());
    state.counters["segments"] = static_cast<double>(segments);
    fs::remove(part);
}
BENCHMARK(BM_LoadPart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
