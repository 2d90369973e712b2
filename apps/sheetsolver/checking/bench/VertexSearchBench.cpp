// Vertex searches on a synthetic wireframe of 10,000 elements: a 50 x 50
// grid of sheet vertices one thickness apart, each with an outer and an
// inner face line, a second outer line and a thickness line. 1,000
// searches at vertices taken in a fixed random order; reported per search:
// the time, the bin elements looked at ("visited") and their share of the
// model ("visited_share", goal under 2 %). With a fresh stamp per search
// every bin near the vertex is walked whole; with one stamp for the run a
// bin walked before is walked only in its back part. The elements that
// cross the middle planes of the root bin are looked at by every search;
// the grid lies so that none does (lines crossing them would add their
// number to every search: about 150, 1.5 %, for this grid shifted by 10).
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "apps/sheetsolver/checking/PartChecker.h"
#include "apps/sheetsolver/checking/PlaneVisitor.h"
#include "apps/sheetsolver/fold/PartModel.h"
#include "apps/sheetsolver/model/ModelDb.h"
#include "lib/geometry/Entity3d.h"
#include "lib/geometry/ToleranceSet.h"

namespace {

struct Wireframe {
    ToleranceSet tolerances{0.001, 1e-6, 1e-6, 1e-6, 0.05};
    std::unique_ptr<ModelDb> db;
    std::unique_ptr<ModelDb> flat;
    std::unique_ptr<PartModel> model;
    std::unique_ptr<PartChecker> checker;
    std::vector<Point3d> vertices;

    Wireframe() {
        SetToleranceSet(&tolerances);
        db = std::make_unique<ModelDb>(8, 7, 0.02);
        db->GetTable(5, 1);
        Box3d root;
        root.Set(Point3d(0, 0, 0), Point3d(1024, 1024, 1024));
        db->SetRootBox(&root);
        flat = std::make_unique<ModelDb>(4, 5, 0.02);
        model = std::make_unique<PartModel>(db.get(), flat.get());
        model->SetThickness(1.0);
        db->Append(4);
        db->Append(2);
        auto line = [&](const Point3d& a, const Point3d& b) {
            Entity3d e;
            e.SetLine(a, b);
            db->AddElement3d(e, 1, 1);
        };
        for (int i = 0; i < 50; ++i) {
            for (int j = 0; j < 50; ++j) {
                const double x = 13 + 20.0 * i, y = 13 + 20.0 * j;
                line(Point3d(x, y, 0), Point3d(x + 10, y, 0));
                line(Point3d(x, y, 1), Point3d(x + 10, y, 1));
                line(Point3d(x, y, 0), Point3d(x, y + 10, 0));
                line(Point3d(x, y, 0), Point3d(x, y, 1));
                vertices.emplace_back(x, y, 0);
            }
        }
        db->Flush(2);
        checker = std::make_unique<PartChecker>(model.get(), nullptr, "");
        const Vector3d up(0, 0, 1);
        const Point3d origin(0, 0, 0);
        checker->Plane()->SetFrame(&up, &origin, nullptr);
        std::mt19937 rng(20261215u);
        std::shuffle(vertices.begin(), vertices.end(), rng);
        vertices.resize(1000);
    }
};

void Search(benchmark::State& state, bool freshStamp) {
    Wireframe w;
    PartChecker& c = *w.checker;
    c.NewSearchStamp();
    std::uint64_t searches = 0, members = 0;
    const std::uint64_t before = c.ElementsVisited();
    for (auto _ : state) {
        for (const Point3d& v : w.vertices) {
            if (freshStamp) c.NewSearchStamp();
            c.EdgeEnd(0) = v;
            c.EdgeEnd(1) = Point3d(v.x(), v.y(), 1);
            c.ClearRow(nullptr);
            benchmark::DoNotOptimize(c.SearchVertex(9));
            members += static_cast<std::uint64_t>(c.Member(0, 1, 0));
            ++searches;
        }
    }
    const double visited = static_cast<double>(c.ElementsVisited() - before) / static_cast<double>(searches);
    state.counters["us_per_search"] =
        benchmark::Counter(static_cast<double>(searches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    state.counters["visited"] = visited;
    state.counters["visited_share"] = visited / static_cast<double>(w.db->Count(1));
    state.counters["outer_members"] = static_cast<double>(members) / static_cast<double>(searches);
    state.SetItemsProcessed(static_cast<std::int64_t>(searches));
}

void BM_VertexSearchFreshStamp(benchmark::State& state) { Search(state, true); }
void BM_VertexSearchOneStamp(benchmark::State& state) { Search(state, false); }

BENCHMARK(BM_VertexSearchFreshStamp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertexSearchOneStamp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
