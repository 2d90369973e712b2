// The pick location search over a sheet of 500 parts with two arms of
// eight cups each and a cheap host: milliseconds per part and host calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "tooling/pickarm/TkManager.h"
#include "tooling/pickarm/TkUnloader.h"

namespace {
using namespace pickarm;

// Host whose only real work is the rectangle test in CupOnPart, so little of the measured time is
// the host's. The counter covers CupOnPart alone; PartToSheet calls are not counted.
class CheapClient : public TkClient {
public:
    bool CupOnPart(const TkCircle& c) override {
        ++calls;
        const TkPoint& p = c.GetCenter();
        const float r = c.GetRadius();
        // The circle must lie wholly inside, edges included: radius 20 at x 20 still holds on a
        // part that starts at 0.
        return p.x - r >= part.Left() && p.x + r <= part.Right() && p.y - r >= part.Bottom() && p.y + r <= part.Top();
    }
    int PollKey() override { return 0; }
    void GetPartLocation(const TkPartInstId&, TkPoint&) override {}
    void DrawPart(const TkPartInstId&, const TkPoint&, int) override {}
    void DrawPartRb(const TkPartInstId&, const TkPoint&) override {}
    void BeginRbDraw(int&, int&) override {}
    void EndRbDraw(int&, int&) override {}
    void PartToSheet(const TkPartInstId& id, TkPoint& p) override {
        p += TkPoint(id.PartRect().Left(), id.PartRect().Bottom());
    }
    void SheetToPart(const TkPartInstId&, TkPoint&) override {}
    void MapStackLocation(TkPoint&) override {}
    void LoadData() override {}
    bool IsPartShown(const TkPartInstId&) override { return true; }
    TkRect part;
    long calls = 0;
};

void PickSearch500Parts(benchmark::State& state) {
    TkManager* m = TkManager::GetSingleton();
    auto* client = new CheapClient;
    m->SetClient(client);
    auto* u = new TkUnloader(0);
    u->SetMinDist(100);
    u->SetMaxDist(600);
    u->SetDist(200);
    for (int a = 1; a <= 2; ++a) {
        auto* arm = new TkArm(a);
        arm->SetLength(1200);
        arm->SetWidth(60);
        for (int c = 1; c <= 8; ++c) {
            auto* cup = new TkCup(c);
            // Centres run from x 75 to 985 and alternate between y 10 and 50, which gives two
            // staggered rows.
            cup->SetCenter(TkPoint(75.0f + 130.0f * (c - 1), c % 2 ? 10.0f : 50.0f));
            cup->SetRadius(20);
            // Cups 7 and 8 form group 1 and count only together; group 0 leaves the first six
            // independent.
            cup->SetGroupId(c > 6 ? 1 : 0);
            arm->AddAndAttachCup(cup);
        }
        u->AddAndAttachArm(arm);
    }
    m->AttachUnloader(u);
    // Parts of many shapes: some hold every cup at once, others make the
    // arms climb to their top.
    std::vector<TkPartInstId> parts;
    for (int i = 0; i < 500; ++i) {
        // Widths fall in 300 to 1199 and heights in 120 to 519, the same on each run; part 25 is
        // 325 by 245.
        const float w = 300.0f + static_cast<float>((i * 37) % 900);
        const float h = 120.0f + static_cast<float>((i * 53) % 400);
        TkPartInstId p(i, 0, 0, i);
        p.SetPartRect(0, 0, w, h);
        parts.push_back(p);
    }
    std::unique_ptr<TkUnloaderState> base(u->CreateState(0, 0));
    base->SetLastHitLocation(TkPoint(0, -40));
    long found = 0;
    for (auto _ : state) {
        for (const TkPartInstId& p : parts) {
            // Set before the search, since CupOnPart compares with this rectangle and is not told
            // the part.
            client->part = p.PartRect();
            std::unique_ptr<TkUnloaderState> s(m->ComputeDefaultTkLocation(p, *base, p.PartRect().Top(), 3, 0));
            // A null result means that no position was found.
            found += s != nullptr;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["host_calls_per_part"] = static_cast<double>(client->calls) / runs / 500.0;
    // An inverted rate turns the number of parts searched into seconds per part.
    state.counters["time_per_part"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 500.0, benchmark::Counter::kIsRate |
                                                                                  benchmark::Counter::kInvert);
    state.counters["found"] = static_cast<double>(found) / runs;
    // Comes last because the counters still read client; the next call of this function sets up a
    // new client and unloader.
    TkManager::Release();
}
BENCHMARK(PickSearch500Parts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
